/*
 * Keeps a process-wide map of opened related tables and reads items from them by key. LYRROP opens
 * the table and hands out a handle, LYRREX looks up an item's descriptor through that handle,
 * LYRRGT uses both to fetch a value, and LYRRCL closes the table and drops the handle. A handle
 * absent from the map makes LYRREX and LYRRGT return status -1.
 */
#include "relates.hpp"

#include <strings.h>

#include <map>
#include <string>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/relate_lists.hpp"

namespace vp {

namespace {

struct OpenRelate {
  int table = 0;
  int column[5] = {};  // the related column: start, width, type, decimals
  int reclen = 0;
};

std::map<int, OpenRelate>& relates() {
  static std::map<int, OpenRelate> m;
  return m;
}

// Opens the related table: 0, or -1 unknown database, -2 no such table,
// -4 no such column.
int open_related(const vm::RelateEntry& r, int mode, OpenRelate& out) {
  if (strcasecmp(r.database.c_str(), "MERO") != 0) return -1;
  vm::feat::TablePath tp;
  if (vm::feat::split_table_path(r.table, tp) != 0) return -2;
  int ch = 0, nrec = 0, reclen = 0;
  vm::MEROPN(vm::CFStr(tp.table.c_str(), static_cast<int>(tp.table.size())),
             vm::CFStr(tp.dir.c_str(), static_cast<int>(tp.dir.size())),
             vm::CFStr(tp.user.c_str(), static_cast<int>(tp.user.size())), mode, ch, nrec, reclen);
  // A channel below 1 is no open table: -1 is reported as a missing table, other values as one
  // that cannot be opened (-3).
  if (ch < 1) return ch == -1 ? -2 : -3;
  // The table is already open here, so it must be closed before leaving, or its channel would stay
  // in use with no handle to close it by.
  if (vm::merexiC(ch, r.column.c_str(), out.column) <= 0) {
    vm::MERCLS(ch);
    return -4;
  }
  out.table = ch;
  out.reclen = reclen;
  return 0;
}

}  // namespace

void LYRROP(vm::CFStr relate, int& mode, vm::FStr key_item, int& handle, int& status) {
  handle = 0;
  const std::string name = relate.str();
  const vm::RelateEntry* def = nullptr;
  for (const auto& r : vm::relate_list())
    if (strcasecmp(r.name.c_str(), name.c_str()) == 0) def = &r;
  if (!def) {
    status = -1;
    return;
  }
  if (def->access == "RW") mode = 2;
  if (def->access == "RO") mode = 1;
  OpenRelate rel;
  int st = open_related(*def, mode, rel);
  // When opening for writing fails, the table is tried again for reading, and mode becomes 1 so
  // that the caller learns which access it got.
  if (st != 0 && st > -7 && mode == 2) st = open_related(*def, mode = 1, rel);
  if (st != 0 && st > -7) {
    vm::meschrC(name.c_str());
    vm::nonftlC("Relate %1% Failed Test -");
    switch (st) {
      case -1:
        vm::meschrC(def->database.c_str());
        vm::nonftlC("%1% is not a recognized Database.");
        break;
      case -2:
        vm::meschrC(def->table.c_str());
        vm::nonftlC("%1% not found.");
        break;
      case -3:
        vm::meschrC(def->table.c_str());
        vm::nonftlC("Unable to open %1%");
        break;
      case -4:
        vm::meschrC(def->column.c_str());
        vm::meschrC(def->table.c_str());
        vm::nonftlC("%1% is not present in %2%");
        break;
      default: break;
    }
  }
  if (st == 0) {
    // The lowest free number from 1 is taken, so closed handles are reused: with 1 and 3 open the
    // next is 2. Zero is left to mean no relate.
    int h = 1;
    while (relates().count(h)) ++h;
    relates()[h] = rel;
    handle = h;
  }
  // A known relate gives its key item and status 0 even if its table did not open; the handle is
  // then still 0.
  key_item.assign(def->item.substr(0, 16));
  status = 0;
}

// Unknown handles are ignored, and the caller's handle is zeroed in either case, so closing twice
// does no harm.
void LYRRCL(int& handle) {
  auto it = relates().find(handle);
  if (it != relates().end()) {
    vm::MERCLS(it->second.table);
    relates().erase(it);
  }
  handle = 0;
}

void LYRREX(const int& handle, vm::CFStr item, RelateItem& descriptor, int& status) {
  auto it = relates().find(handle);
  status = -1;
  if (it == relates().end()) return;
  if (vm::merexiC(it->second.table, item.str().c_str(), descriptor.def) > 0) status = 0;
}

void LYRRGT(const int& handle, const double& key, vm::CFStr key_text, const RelateItem& descriptor, double& value,
            vm::FStr text, int& length, int& status) {
  value = 0;
  length = 0;
  text.blank();
  auto it = relates().find(handle);
  if (it == relates().end()) {
    status = -1;
    return;
  }
  const OpenRelate& r = it->second;
  // The search takes the column found at opening, without the fifth number of its definition.
  const int keydef[4] = {r.column[0], r.column[1], r.column[2], r.column[3]};
  int found = 0, recno = 0;
  vm::MERLIN(r.table, keydef, 1, key, key_text, found, recno);
  status = 0;
  // A key the related table does not hold gives an empty value.
  if (!found) return;
  std::string rec(static_cast<std::size_t>(std::max(r.reclen, 1)), ' ');
  if (vm::mergetC(r.table, recno, rec.data()) != 0) {
    status = -3;
    return;
  }
  char buf[1025] = {};
  if (vm::merdecC(rec.data(), r.reclen, descriptor.def[0], descriptor.def[1], descriptor.def[2], descriptor.def[3],
                  &value, buf) != 0) {
    status = -15;
    return;
  }
  std::string t(buf);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  text.assign(t);
  // The length leaves out trailing blanks and cannot exceed the field: a text of 12 characters in
  // a field of 8 gives 8.
  length = static_cast<int>(std::min<std::size_t>(t.size(), static_cast<std::size_t>(text.n)));
}

}  // namespace vp
