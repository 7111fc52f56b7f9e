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

bool bit(int r) { return (sel.bits[static_cast<std::size_t>((r - 1) / 8)] >> ((r - 1) % 8)) & 1; }
void set_all(bool on) {
  std::fill(sel.bits.begin(), sel.bits.end(), on ? 0xFF : 0x00);
  if (on && sel.records % 8 != 0 && !sel.bits.empty()) sel.bits.back() = static_cast<unsigned char>((1u << (sel.records % 8)) - 1);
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

void SELSEL(vm::CFStr name, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expr, int& selected,
            int& records, int& status) {
  status = 0;
  int nrec = 0;
  const int ch = open_data(name, cls, subclass, nrec);
  if (ch == 0) {
    status = -1;
    return;
  }
  const bool same = sel.active && sel.name == name.str() && sel.cls == cls && sel.subclass == subclass.str() &&
                    sel.records == nrec;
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
    if (sel.records % 8 != 0 && !sel.bits.empty()) sel.bits.back() &= static_cast<unsigned char>((1u << (sel.records % 8)) - 1);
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
  sel = Selection{};
}

int QSELCT(const int& record) {
  if (!sel.active) return 1;
  if (record < 1 || record > sel.records) return 0;
  return bit(record) ? 1 : 0;
}

void SELNXT(int& feature) {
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

void SELGET(vm::CFStr /*coverage*/, const int& /*cls*/, int& selected, int& records) {
  // Sets read from selection files are not held yet.
  selected = 0;
  records = 0;
}

void SELRDF(vm::CFStr file, const int& /*mode*/) {
  vm::MESCHR(file);
  vm::nonftlC("Selection files such as %1% cannot be read yet (SELRDF).");
}

// ---------------------------------------------------------------- lookup tables

namespace {

struct LookupTable {
  int channel = 0;  // MERO channel, 0 free
  int key[4] = {0, 0, 0, 0};
  int value[4] = {0, 0, 0, 0};
  int reclen = 0;
  int records = 0;
};
std::array<LookupTable, 10> lookups;

}  // namespace

void OPNTBL(int& channel, vm::CFStr table, vm::CFStr keyItem, vm::CFStr valueItem, int& status) {
  status = 0;
  channel = 0;
  int free = -1;
  for (int i = 0; i < 10; ++i) {
    if (lookups[static_cast<std::size_t>(i)].channel == 0) {
      free = i;
      break;
    }
  }
  if (free < 0) {
    vm::nonftlC("No more channels available (OPNTBL).");
    status = -1;
    return;
  }
  char dir[128], user[8], name[32];
  int st = 0, ch = 0, nrec = 0, reclen = 0;
  vm::MERPTH(table, dir, user, name, st);
  if (st == 0) vm::MEROPN(name, dir, user, 1, ch, nrec, reclen);
  if (st != 0 || ch < 1) {
    vm::MESCHR(table);
    vm::nonftlC("Unable to open table %1% (OPNTBL).");
    status = -2;
    return;
  }
  LookupTable& t = lookups[static_cast<std::size_t>(free)];
  int ans = 0;
  vm::MEREXI(ch, keyItem, t.key, ans);
  if (ans == 0) {
    vm::MERCLS(ch);
    vm::MESCHR(keyItem);
    vm::nonftlC("Item1 %1% does not exist in table (OPNTBL).");
    status = -3;
    return;
  }
  vm::MEREXI(ch, valueItem, t.value, ans);
  if (ans == 0) {
    vm::MERCLS(ch);
    vm::MESCHR(valueItem);
    vm::nonftlC("Item2 %1% does not exist in table (OPNTBL).");
    status = -4;
    return;
  }
  t.channel = ch;
  t.reclen = reclen;
  t.records = nrec;
  channel = free + 1;
}

void SEATBL(const int& channel, const double& key, vm::CFStr keyText, double& value, vm::FStr valueText,
            int& record, int& status) {
  status = 0;
  record = 0;
  value = 0;
  valueText.blank();
  if (channel < 1 || channel > 10 || lookups[static_cast<std::size_t>(channel - 1)].channel == 0) {
    vm::nonftlC("No match found in search (SEATBL).");
    status = -1;
    return;
  }
  const LookupTable& t = lookups[static_cast<std::size_t>(channel - 1)];
  std::vector<char> buf(static_cast<std::size_t>(t.reclen) + 1, ' ');
  const bool text = t.key[2] == vm::feat::kChar;
  const std::string wanted(keyText.trimmed());
  // The code tables are small: a plain scan in record order finds the first.
  for (int r = 1; r <= t.records; ++r) {
    if (vm::feat::table_get(t.channel, r, buf.data()) != 0) continue;
    double k = 0;
    std::string kt;
    if (vm::feat::decode_value(buf.data(), t.reclen, t.key[0], t.key[1], t.key[2], t.key[3], k, kt) != 0) continue;
    while (!kt.empty() && kt.back() == ' ') kt.pop_back();
    const bool match = text ? kt == wanted : k == key;
    if (!match) continue;
    record = r;
    std::string vt;
    if (vm::feat::decode_value(buf.data(), t.reclen, t.value[0], t.value[1], t.value[2], t.value[3], value, vt) != 0) {
      vm::nonftlC("Error decoding item2 in table (SEATBL).");
      status = -2;
      return;
    }
    if (t.value[2] == vm::feat::kChar) {
      // A character item holds the value as its text.
      std::string v = vt;
      while (!v.empty() && v.back() == ' ') v.pop_back();
      char* end = nullptr;
      value = std::strtod(v.c_str(), &end);
      if (v.empty() || end == nullptr || *end != '\0') {
        vm::nonftlC("Error decoding item2 in table (SEATBL).");
        status = -2;
        valueText.assign(vt);
        return;
      }
    }
    valueText.assign(vt);
    return;
  }
  vm::nonftlC("No match found in search (SEATBL).");
  status = -1;
}

void CLSTBL(const int& channel) {
  if (channel < 1 || channel > 10) return;
  LookupTable& t = lookups[static_cast<std::size_t>(channel - 1)];
  if (t.channel != 0) vm::MERCLS(t.channel);
  t = LookupTable{};
}

}  // namespace vok
