// The items of a MERO table: the item record, and an open table's items
// changed, defined and committed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "mero_internal.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmbase/text.hpp"
#include <functional>

namespace fs = std::filesystem;

namespace vm::feat {

using base::get_be16;
using base::get_be32;
using base::put_be16;
using base::put_be32;

// ---------------------------------------------------------------- items

std::array<char, kItemRecord> encode_item(const ItemDef& d) {
  namespace f = item_field;
  std::array<char, kItemRecord> r;
  r.fill(' ');
  auto* u = reinterpret_cast<unsigned char*>(r.data());
  std::memcpy(r.data() + f::kName, padded(d.name, f::kNameWidth).data(), f::kNameWidth);
  put_be16(u + f::kWidth, d.width);
  put_be16(u + f::kKeyType, d.keytype);
  put_be16(u + f::kPosition, d.position);
  put_be16(u + f::kProtect, d.protect);
  put_be16(u + f::kSpare, 0);
  put_be16(u + f::kOutput, d.outwidth);
  put_be16(u + f::kDecimals, d.dec);
  put_be16(u + f::kType, d.type);
  put_be16(u + f::kAccess, d.access);
  put_be16(u + f::kKeyLevel, d.keylvl);
  put_be16(u + f::kIndex, d.index);
  put_be16(u + f::kOccurrence, d.occ);
  put_be16(u + f::kSpare2, 0);
  std::memcpy(r.data() + f::kAltName, padded(d.altname, f::kAltNameWidth).data(), f::kAltNameWidth);
  for (int off : {f::kConcordance, f::kAltRule, f::kConcordCase, f::kConcordNumber, f::kLogicalIndex, f::kKeyCount})
    put_be16(u + off, 0);
  return r;
}

ItemDef decode_item(const char* rec) {
  namespace f = item_field;
  const auto* u = reinterpret_cast<const unsigned char*>(rec);
  ItemDef d;
  d.name = trim(std::string_view(rec + f::kName, f::kNameWidth));
  d.width = get_be16(u + f::kWidth);
  d.keytype = get_be16(u + f::kKeyType);
  d.position = get_be16(u + f::kPosition);
  d.protect = get_be16(u + f::kProtect);
  d.outwidth = get_be16(u + f::kOutput);
  d.dec = get_be16(u + f::kDecimals);
  d.type = get_be16(u + f::kType);
  d.access = get_be16(u + f::kAccess);
  d.keylvl = get_be16(u + f::kKeyLevel);
  d.index = get_be16(u + f::kIndex);
  d.occ = get_be16(u + f::kOccurrence);
  d.altname = trim(std::string_view(rec + f::kAltName, f::kAltNameWidth));
  return d;
}

using namespace detail;

// The open table takes a new item list (its data file reopened when the
// record length changes).
void apply_items(Table& t, const std::vector<ItemDef>& items) {
  int nitems = 0;
  for (const ItemDef& d : items) nitems += d.redefined ? 0 : 1;
  t.items = items;
  t.nitems = nitems;
  const int newlen = record_length(items);
  const bool reopen = newlen != t.reclen;
  t.reclen = newlen;
  if (!reopen) return;
  // The open file is the table's data (a table given other data reopens
  // its handle there): it takes the new length without a new open, at
  // every item an import adds.
  if (t.file.is_open() && t.file.path() == t.data && t.file.set_reclen(std::max(newlen, 1))) return;
  if (!t.file.open(t.data, std::max(newlen, 1), t.mode)) return;
  choose_buffering(t);
  lock_for_writing(t);
}

// Item-file-only change (no records to rewrite): the item file is the
// authority, the directory's counts follow it.
int update_items(Table& t, const std::vector<ItemDef>& items) {
  const fs::path df = dir_file(t.merodir, t.user);
  DirLock lock(t.merodir, t.user, true);
  const fs::path nit = table_file(t.merodir, t.user, t.number, "nit");
  errno = 0;
  if (!base::commit_file(nit, item_file_bytes(items))) {
    const int why = errno;
    report_file("MERO table", std::string("cannot write: ") + std::strerror(why != 0 ? why : ENOSPC), nit);
    return -1;
  }
  DirRecords recs;
  apply_items(t, items);
  // The item file holds the whole list, also what a batch had kept back.
  t.items_pending = false;
  if (recs.load(df) && t.number < static_cast<int>(recs.size())) {
    // The records stay as they were (a record length changes only while
    // there are none): the entry counts what the file holds.
    const int count = t.external ? -1 : records_on_disk(t);
    recs.put(static_cast<std::size_t>(t.number), encode_dir(t.name, t.user, t.number, t.external, t.nitems,
                                                            static_cast<int>(items.size()), t.reclen, count));
    if (!recs.save()) return -1;
    t.counted = count;
  }
  return 0;
}

int define_items(Table& t, const std::vector<ItemDef>& items) {
  if (t.item_batch <= 0) return update_items(t, items);
  apply_items(t, items);
  t.items_pending = true;
  return 0;
}

int commit_pending_items(Table& t) {
  if (!t.items_pending) return 0;
  const std::vector<ItemDef> items = t.items;
  return update_items(t, items);
}

void commit_all_pending_items() {
  for (auto& [ch, t] : channels())
    if (t->items_pending) commit_pending_items(*t);
}

namespace detail {
std::uint64_t next_serial() {
  static std::uint64_t serial = 0;
  return ++serial;
}
}  // namespace detail

ItemBatch::ItemBatch(int ch) : ch_(ch) {
  if (Table* t = table_of(ch)) {
    ++t->item_batch;
    serial_ = t->serial;
  }
}

ItemBatch::~ItemBatch() { commit(); }

int ItemBatch::commit() {
  Table* t = table_of(ch_);
  // The channel closed (and its items written) or taken by another table.
  if (serial_ == 0 || !t || t->serial != serial_) {
    serial_ = 0;
    return 0;
  }
  serial_ = 0;
  if (--t->item_batch > 0) return 0;
  t->item_batch = 0;
  return commit_pending_items(*t) == 0 ? 0 : -1;
}

}  // namespace vm::feat
