#include "zep/encoded.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "text_files.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

// Kind 1: a marker in front. Kinds 2 and 3: the characters of each group of
// five change places; kind 3 also shifts every printable character other
// than the blank through the other 93 by an amount that depends on its
// position. Blanks stay blanks and no line end can appear, so a scrambled
// line survives a text file and the loss of its trailing blanks.
constexpr char kMarker = '}';
constexpr int kGroup = 5;
constexpr std::array<int, kGroup> kOrder{3, 0, 4, 1, 2};  // out[j] = in[kOrder[j]]
constexpr int kFirst = 33;                                // '!'
constexpr int kRange = 94;                                // '!' to '~'

int shift_at(int pos) { return (pos * 37 + 11) % kRange; }

char shift(char c, int pos, bool forward) {
  const int u = static_cast<unsigned char>(c);
  if (u < kFirst || u >= kFirst + kRange) return c;
  const int k = shift_at(pos);
  const int v = forward ? (u - kFirst + k) % kRange : (u - kFirst - k + kRange) % kRange;
  return static_cast<char>(kFirst + v);
}

void check_kind(int kind, const char* routine) {
  if (kind < 1 || kind > 3) ZEPMSG(kFatal, std::string_view(routine));
}

void groups(int kind, vm::FStr line, int& length, bool forward) {
  int len = std::clamp(length, 0, line.n);
  int m = (len + kGroup - 1) / kGroup * kGroup;
  if (m > line.n) {
    m = line.n / kGroup * kGroup;
    len = std::min(len, m);
  }
  if (len < m) std::memset(line.p + len, ' ', static_cast<std::size_t>(m - len));
  std::array<char, kGroup> g{};
  for (int at = 0; at < m; at += kGroup) {
    char* p = line.p + at;
    if (forward) {
      if (kind == 3)
        for (int j = 0; j < kGroup; ++j) p[j] = shift(p[j], at + j, true);
      for (int j = 0; j < kGroup; ++j) g[static_cast<std::size_t>(j)] = p[kOrder[static_cast<std::size_t>(j)]];
      std::memcpy(p, g.data(), kGroup);
    } else {
      for (int j = 0; j < kGroup; ++j) g[static_cast<std::size_t>(kOrder[static_cast<std::size_t>(j)])] = p[j];
      std::memcpy(p, g.data(), kGroup);
      if (kind == 3)
        for (int j = 0; j < kGroup; ++j) p[j] = shift(p[j], at + j, false);
    }
  }
  length = vm::LENCHR(vm::CFStr(line.p, m));
}

// The first record of an open unit, unscrambled, into 128 characters (a
// longer record is cut there; the rest of it is dropped with it). False
// when there is none, and when the file ends inside it, before its line end.
bool header_of(int unit, std::string& head) {
  std::string rec;
  bool ended = false;
  if (!files::read_line(unit, rec, &ended)) return false;
  if (!ended) return false;
  if (rec.size() > static_cast<std::size_t>(kEncodedHeader)) rec.resize(static_cast<std::size_t>(kEncodedHeader));
  std::array<char, kEncodedHeader> buf{};
  vm::FStr f(buf.data(), kEncodedHeader);
  f.assign(rec);
  int len = vm::LENCHR(f);
  ENCDEC(3, f, len);
  head.assign(buf.data(), static_cast<std::size_t>(std::clamp(len, 0, kEncodedHeader)));
  return true;
}

}  // namespace

void ENCENC(const int& kind, vm::FStr line, int& length) {
  check_kind(kind, "Invalid ENCTYP (ENCENC)");
  if (kind == 1) {
    if (line.n < 1) return;
    const int len = std::clamp(length, 0, line.n - 1);
    std::memmove(line.p + 1, line.p, static_cast<std::size_t>(len));
    line.p[0] = kMarker;
    length = len + 1;
    return;
  }
  groups(kind, line, length, true);
}

void ENCDEC(const int& kind, vm::FStr line, int& length) {
  check_kind(kind, "Invalid ENCTYP (ENCDEC)");
  if (kind == 1) {
    const int len = std::clamp(length, 0, line.n);
    if (len < 1) {
      length = 0;
      return;
    }
    std::memmove(line.p, line.p + 1, static_cast<std::size_t>(len - 1));
    line.p[len - 1] = ' ';
    length = len - 1;
    return;
  }
  groups(kind, line, length, false);
}

void ENCFIL(vm::CFStr source_file, vm::CFStr target, vm::CFStr comment, int& status) {
  int in = 0, out = 0;
  if (files::open_read(source_file, in) != 0) {
    status = -1;
    return;
  }
  if (files::create(target, out) != 0) {
    files::close(in);
    status = -2;
    return;
  }
  std::string text(comment.trimmed());
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  if (text.empty()) {
    char when[64];
    int n = 0, st = 0;
    FUNDAT(5, when, static_cast<int>(sizeof when), n, st);
    text = std::string(source_file.trimmed()) + " " + std::string(when, static_cast<std::size_t>(std::max(n, 0)));
  }
  vm::MESCHR(text);
  vm::MESINT(3);
  char head[kEncodedHeader + 8];
  vm::MESSUB("%2% %1%", vm::FStr(head, kEncodedHeader));
  // The header is read back into 128 characters: keep it to whole groups.
  int hlen = std::min(vm::LENCHR(vm::CFStr(head, kEncodedHeader)), kEncodedHeader - 3);
  ENCENC(3, vm::FStr(head, kEncodedHeader), hlen);
  bool ok = files::write_line(out, std::string_view(head, static_cast<std::size_t>(hlen)));
  std::array<char, 1031> buf{};
  std::string rec;
  while (ok && files::read_line(in, rec)) {
    if (rec.size() > 1024) rec.resize(1024);
    vm::FStr f(buf.data(), static_cast<int>(buf.size()));
    f.assign(rec);
    int len = vm::LENCHR(vm::CFStr(buf.data(), 1024));
    ENCENC(3, f, len);
    ok = files::write_line(out, std::string_view(buf.data(), static_cast<std::size_t>(len)));
  }
  // The loop also ends on a read error of the source.
  if (vm::base::unit_read_failed(in)) ok = false;
  files::close(in);
  files::close(out);
  status = 0;
  if (!ok) {
    int st = 0;
    vm::ADELET(target, st);
    status = -3;
  }
}

void ENCCHK(vm::CFStr name, vm::FStr comment, int& status) {
  comment.blank();
  int unit = 0;
  if (files::open_read(name, unit) != 0) {
    status = -1;
    return;
  }
  std::string head;
  if (!header_of(unit, head)) {
    files::close(unit);
    status = -2;
    return;
  }
  files::close(unit);
  if (!head.empty()) head[0] = ' ';
  const auto first = head.find_first_not_of(' ');
  comment.assign(first == std::string::npos ? std::string() : head.substr(first));
  status = 0;
}

void ENCOPN(vm::CFStr name, const int& mode, const int& unit, int& kind, int& status) {
  kind = 0;
  status = 0;
  if (mode != 0) {
    char ext[16];
    vm::EEXTSN(name, ext);
    char want[8];
    int n = 0;
    ZEPREX(want, n, -mode);
    if (vm::base::lower(vm::CFStr(ext).trimmed()) != std::string_view(want, static_cast<std::size_t>(n))) return;
  }
  int u = unit;
  if (u == 0) {
    if (files::open_read(name, u) != 0) {
      status = -1;
      return;
    }
  } else if (!files::rewind(u)) {
    status = -1;
    return;
  }
  std::string head;
  const bool got = header_of(u, head);
  if (unit == 0 || !got) files::close(u);
  if (!got) {
    status = -2;
    return;
  }
  if (head.empty() || !std::isdigit(static_cast<unsigned char>(head[0]))) {
    status = -3;
    return;
  }
  const int k = head[0] - '0';
  if (k < 1 || k > 3) {
    status = -4;
    return;
  }
  kind = k;
}

void ENCRWD(const int& unit) {
  std::string head;
  if (!files::rewind(unit) || !files::read_line(unit, head)) ZEPMSG(kFatal, "Cannot rewind encoded file");
}

bool ZEPOKT(int& status) {
  if (zepcmn.m.w.termset) {
    status = 0;
    return true;
  }
  ZEPMSG(kError, "Terminal type has not been set with the &TERMINAL directive");
  status = -1;
  return false;
}

}  // namespace zep
