#include "voklib/selection_sets.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"

namespace vok {

namespace {

struct Selection {
  bool active = false;
  std::string name;
  int cls = 0;
  std::string subclass;
  int records = 0;
  int selected = 0;
  std::vector<unsigned char> bits;  // record r at bit (r-1) % 8 of byte (r-1) / 8
  int walk = 0;                     // the last record SELNXT gave
} sel;

SelectionRoutines routines;

bool bit(int r) { return (sel.bits[static_cast<std::size_t>((r - 1) / 8)] >> ((r - 1) % 8)) & 1; }
void set_all(bool on) {
  std::fill(sel.bits.begin(), sel.bits.end(), on ? 0xFF : 0x00);
  if (on && sel.records % 8 != 0 && !sel.bits.empty())
    sel.bits.back() = static_cast<unsigned char>((1u << (sel.records % 8)) - 1);
  sel.selected = on ? sel.records : 0;
}
int count() {
  int n = 0;
  for (int r = 1; r <= sel.records; ++r) n += bit(r) ? 1 : 0;
  return n;
}

int open_data(vm::CFStr name, int cls, vm::CFStr subclass, int& nrec) {
  int ch = 0, reclen = 0;
  nrec = 0;
  if (cls == 0) {
    char dir[128], user[8], table[32];
    int st = 0;
    vm::MERPTH(name, dir, user, table, st);
    if (st != 0) return 0;
    vm::MEROPN(table, dir, user, 1, ch, nrec, reclen);
  } else {
    vm::MEROAT(name, cls, subclass, 1, ch, nrec, reclen);
  }
  return ch > 0 ? ch : 0;
}

}  // namespace

void set_selection_routines(const SelectionRoutines& r) { routines = r; }

void SELSEL(vm::CFStr name, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expr, int& selected,
            int& records, int& status) {
  if (routines.selsel) return routines.selsel(name, cls, subclass, mode, expr, selected, records, status);
  status = 0;
  int nrec = 0;
  const int ch = open_data(name, cls, subclass, nrec);
  if (ch == 0) {
    status = -1;
    return;
  }
  const bool same =
      sel.active && sel.name == name.str() && sel.cls == cls && sel.subclass == subclass.str() && sel.records == nrec;
  if (!same) {
    sel.active = true;
    sel.name = name.str();
    sel.cls = cls;
    sel.subclass = subclass.str();
    sel.records = nrec;
    sel.bits.assign(static_cast<std::size_t>((nrec + 7) / 8), 0);
    set_all(true);
  }
  sel.walk = 0;
  const bool blank = expr.trimmed().empty();
  auto apply = [&](int op) {
    int nsel = 0, st = 0;
    vm::MERRES(ch, expr, op, sel.records, sel.bits.data(), nsel, st);
    if (st == -2) status = -3;
    else if (st != 0) status = -2;
    else sel.selected = nsel;
  };
  if (mode == 2) {
    if (blank) set_all(false);
    else apply(2);
  } else if (mode == 1) {
    if (blank) set_all(true);
    else apply(3);
  } else if (mode == 3) {
    for (auto& b : sel.bits) b = static_cast<unsigned char>(~b);
    if (sel.records % 8 != 0 && !sel.bits.empty())
      sel.bits.back() &= static_cast<unsigned char>((1u << (sel.records % 8)) - 1);
    sel.selected = count();
  } else if (mode == 4) {
    if (blank) set_all(false);
    else apply(4);
  }
  vm::MERCLS(ch);
  selected = sel.selected;
  records = sel.records;
}

void SELCLR() {
  if (routines.selclr) return routines.selclr();
  sel = Selection{};
}

int QSELCT(const int& record) {
  if (routines.qselct) return routines.qselct(record);
  if (!sel.active) return 1;
  if (record < 1 || record > sel.records) return 0;
  return bit(record) ? 1 : 0;
}

void SELNXT(int& feature) {
  if (routines.selnxt) return routines.selnxt(feature);
  feature = 0;
  if (!sel.active) return;
  for (int r = sel.walk + 1; r <= sel.records; ++r) {
    if (bit(r)) {
      feature = r;
      sel.walk = r;
      return;
    }
  }
  sel.walk = sel.records;
}

void SELGET(vm::CFStr coverage, const int& cls, int& selected, int& records) {
  if (routines.selget) return routines.selget(coverage, cls, selected, records);
  // Sets read from selection files are not held yet.
  selected = 0;
  records = 0;
}

void SELRDF(vm::CFStr file, const int& mode) {
  if (routines.selrdf) return routines.selrdf(file, mode);
  vm::MESCHR(file);
  vm::nonftlC("Selection files such as %1% cannot be read yet (SELRDF).");
}

}  // namespace vok
