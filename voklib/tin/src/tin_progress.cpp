#include "voklib/tin_progress.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "voklib/tin_handles.hpp"

namespace vok {

PrgState prgstate;

void TOLTIN(const double& tolerance) {
  double box[4];
  GetTinParam(6, box);
  const double r = std::max({box[2], box[3], box[2] - box[0], box[3] - box[1]});
  const double t = std::max(tolerance, r * 1e-15);
  SetTinItemReal(7, t);
  vm::MESDBL(t, 7);
  vm::informC("Proximal tolerance set to %1%...");
}

void PRGINI(const int& total, const int& interval) {
  PrgState& p = prgstate;
  p.interval = interval;
  p.textLength = 0;
  int v9 = 0, v4 = 0;
  vm::VALMES(9, v9);
  vm::VALMES(4, v4);
  // Nothing to count: no report (and no division by the count).
  p.shown = v9 == -1 && v4 < 2 && total > 0;
  if (!p.shown) return;
  int step = std::clamp(static_cast<int>(100LL * interval / total), 1, 10);
  if (step >= 8) step = 10;
  else if (step >= 4) step = 5;
  else if (step == 3) step = 2;
  p.percentStep = step;
  const long long per = static_cast<long long>(static_cast<double>(step) * total * 0.01);
  p.itemsPerStep = per <= 1 ? total + 1 : static_cast<int>(per);
  p.percent = 0;
  p.lastStep = -999;
}

namespace {

void show(const char* tmpl, int value) {
  PrgState& p = prgstate;
  int off = 0;
  vm::VALMES(4, off);
  if (off != 0) vm::MESON();
  if (p.textLength > 0) vm::MESBAK(p.textLength);
  vm::MESINT(value);
  vm::MESSUB(vm::CFStr(std::string_view(tmpl)), vm::FStr(p.text, static_cast<int>(sizeof p.text)));
  p.textLength = vm::LENCHR(vm::CFStr(p.text, static_cast<int>(sizeof p.text)));
  vm::MESSTR(vm::CFStr(p.text, static_cast<int>(sizeof p.text)), p.textLength);
  if (off != 0) vm::MESOFF(off);
}

}  // namespace

void PRGRPT(const int& item) {
  PrgState& p = prgstate;
  if (!p.shown) return;
  const int k = item / p.itemsPerStep;
  if (k == p.lastStep) return;
  p.lastStep = k;
  p.percent = p.percentStep * k;
  if (p.percent > 0 && p.percent < 100) show("%1%% done...", p.percent);
}

void PRGCNT(const int& item) {
  PrgState& p = prgstate;
  if (!p.shown || p.interval <= 0 || item % p.interval != 0) return;
  show("%1%", item);
}

void PRGEND() {
  PrgState& p = prgstate;
  if (!p.shown || p.textLength <= 0) return;
  int off = 0;
  vm::VALMES(4, off);
  if (off != 0) vm::MESON();
  vm::MESBAK(p.textLength);
  p.textLength = 0;
  if (off != 0) vm::MESOFF(off);
}

void EXPVAL(vm::CFStr name, const int& kind, const int& cls, vm::CFStr expr, int& type, int& status) {
  char dir[128], user[8], table[32];
  int st = 0;
  if (kind == 2) {
    vm::MERPTH(name, dir, user, table, st);
  } else if (kind == 1) {
    char stem[32];
    vm::MERARC(name, dir, user, stem, st);
    if (st == 0) vm::MERNAM(stem, cls, table, st);
  } else {
    vm::fatalC("Bad KIND argument (EXPVAL).");
  }
  int ch = 0, nrec = 0, reclen = 0;
  if (st == 0) vm::MEROPN(table, dir, user, 1, ch, nrec, reclen);
  if (st != 0 || ch < 1) {
    vm::MESCHR(name);
    vm::nonftlC("Unable to open table %1%.");
    status = -1;
    return;
  }
  int h = 0;
  vm::MERTRN(ch, expr, type, h);
  status = h > 0 ? 0 : -2;
  if (h > 0) vm::MERCLE(h);
  vm::MERCLS(ch);
}

void EXPVRB(vm::CFStr expr, int& verb, int& pos, int& status) {
  status = 0;
  verb = 0;
  pos = 0;
  std::string e(expr.view().substr(0, std::min<std::size_t>(expr.view().size(), 320)));
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t first = e.find_first_not_of(' ');
  const std::string_view rest = first == std::string::npos ? std::string_view() : std::string_view(e).substr(first);
  if (rest.starts_with("RES")) verb = 1;
  else if (rest.starts_with("ASEL")) verb = 2;
  else if (rest.starts_with("NSEL")) verb = 3;
  if (verb == 0) {
    vm::nonftlC("An expression must start with RES, ASEL or NSEL.");
    status = -1;
    return;
  }
  const std::size_t blank = rest.find(' ');
  pos = static_cast<int>(blank == std::string_view::npos ? rest.size() : blank) + 2;
}

}  // namespace vok
