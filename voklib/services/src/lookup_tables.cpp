#include "voklib/lookup_tables.hpp"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

namespace vok {

namespace {

struct TblChannel {
  int handle = 0;  // the table's channel; 0: free
  int records = 0;
  int descriptor = 0;  // the record length
  int item1[4] = {0, 0, 0, 0};
  int item2[4] = {0, 0, 0, 0};
  int indexed = 0;
};
std::array<TblChannel, kLookupChannels> tblcmn;

TblChannel* open_channel(int chan) {
  if (chan < 1 || chan > kLookupChannels) return nullptr;
  TblChannel& t = tblcmn[static_cast<std::size_t>(chan - 1)];
  return t.handle != 0 ? &t : nullptr;
}

bool decode(const TblChannel& t, const std::vector<char>& row, const int (&d)[4], double& value, vm::FStr text) {
  char buf[320];
  int st = 0;
  vm::MERDEC(row.data(), t.descriptor, d[0], d[1], d[2], d[3], value, buf, st);
  if (st != 0) return false;
  const vm::CFStr got(buf);
  text.assign(got.trimmed());
  if (d[2] == vm::feat::kChar) {
    const std::string s(got.trimmed());
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    value = !s.empty() && end != nullptr && *end == '\0' ? v : 0.0;
  }
  return true;
}

}  // namespace

void OPNTBL(int& chan, vm::CFStr table, vm::CFStr item1, vm::CFStr item2, int& status) {
  chan = 0;
  int free = 0;
  for (int i = 1; i <= kLookupChannels && free == 0; ++i)
    if (tblcmn[static_cast<std::size_t>(i - 1)].handle == 0) free = i;
  if (free == 0) {
    vm::NONFTL("No more channels available (OPNTBL).");
    status = -1;
    return;
  }
  char dir[128], user[8], name[32];
  int st = 0, h = 0;
  TblChannel t;
  vm::MERPTH(table, dir, user, name, st);
  if (st == 0) vm::MEROPN(name, dir, user, 1, h, t.records, t.descriptor);
  if (st != 0 || h < 1) {
    vm::MESCHR(table);
    vm::NONFTL("Unable to open table %1% (OPNTBL).");
    status = -2;
    return;
  }
  int ans = 0;
  vm::MEREXI(h, item1, t.item1, ans);
  if (ans == 0) {
    vm::MERCLS(h);
    vm::MESCHR(item1);
    vm::NONFTL("Item1 %1% does not exist in table (OPNTBL).");
    status = -3;
    return;
  }
  t.indexed = ans == 101 ? 1 : 0;  // an ordinary item with an index
  vm::MEREXI(h, item2, t.item2, ans);
  if (ans == 0) {
    vm::MERCLS(h);
    vm::MESCHR(item2);
    vm::NONFTL("Item2 %1% does not exist in table (OPNTBL).");
    status = -4;
    return;
  }
  t.handle = h;
  tblcmn[static_cast<std::size_t>(free - 1)] = t;
  chan = free;
  status = 0;
}

void GETTBL(const int& chan, const int& rec, double& value1, vm::FStr text1, double& value2, vm::FStr text2,
            int& status) {
  const TblChannel* t = open_channel(chan);
  std::vector<char> row(static_cast<std::size_t>(t ? std::max(t->descriptor, 1) : 1));
  int st = -1;
  if (t) vm::MERGET(t->handle, rec, row.data(), st);
  if (st != 0) {
    vm::NONFTL("Unable to read table (GETTBL).");
    status = -1;
    return;
  }
  if (!decode(*t, row, t->item1, value1, text1)) {
    vm::NONFTL("Error decoding item1 (GETTBL).");
    status = -2;
    return;
  }
  if (!decode(*t, row, t->item2, value2, text2)) {
    vm::NONFTL("Error decoding item2 (GETTBL).");
    status = -3;
    return;
  }
  status = 0;
}

void SEATBL(const int& chan, const double& keyvalue, vm::CFStr keytext, double& value, vm::FStr text, int& rec,
            int& status) {
  const TblChannel* t = open_channel(chan);
  int found = 0;
  rec = 0;
  if (t) {
    if (t->indexed == 1) vm::MERSIX(t->handle, t->item1, keyvalue, keytext, found, rec);
    else vm::MERLIN(t->handle, t->item1, 1, keyvalue, keytext, found, rec);
  }
  if (found == 0) {
    rec = 0;
    vm::NONFTL("No match found in search (SEATBL).");
    status = -1;
    return;
  }
  std::vector<char> row(static_cast<std::size_t>(std::max(t->descriptor, 1)));
  int st = 0;
  vm::MERGET(t->handle, rec, row.data(), st);
  if (st != 0 || !decode(*t, row, t->item2, value, text)) {
    vm::NONFTL("Error decoding item2 in table (SEATBL).");
    status = -2;
    return;
  }
  status = 0;
}

void CLSTBL(const int& chan) {
  TblChannel* t = open_channel(chan);
  if (t == nullptr) return;
  vm::MERCLS(t->handle);
  *t = TblChannel{};
}

int MERTBL(const int& chan, const int& code) {
  const TblChannel* t = open_channel(chan);
  if (t != nullptr) {
    switch (code) {
      case 1: return t->records;
      case 2: return t->descriptor;
      case 3: return t->item1[2];
      case 4: return t->item2[2];
      case 5: return t->indexed;
      default: break;
    }
  }
  vm::NONFTL("Invalid information request (MERTBL).");
  return -1;
}

}  // namespace vok
