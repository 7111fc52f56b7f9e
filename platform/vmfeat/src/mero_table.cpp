// The MERO directory and its tables: registry records, item files, data
// files, channels and the records and items on a channel.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "mero_internal.hpp"
#include "vmbase/atomic.hpp"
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

std::string upper(std::string_view s) { return base::upper(s); }
std::string lower(std::string_view s) { return base::lower(s); }
std::string trim(std::string_view s) { return base::trim_start(base::trim_end(s, std::string_view(" \t\0\n", 4)), " \t"); }

void report_file(std::string_view routine, std::string_view what, const fs::path& file) {
  MESCHR(CFStr(std::string(what)));
  MESCHR(CFStr(file.string()));
  MESRTN(CFStr(std::string(routine)));
  NONFTL("%1%: %2%");
}

bool inside(const fs::path& base, const fs::path& p) {
  std::error_code ec;
  const fs::path b = fs::weakly_canonical(fs::absolute(base, ec), ec);
  const fs::path q = fs::weakly_canonical(fs::absolute(p, ec), ec);
  if (ec) return false;
  auto bi = b.begin(), qi = q.begin();
  for (; bi != b.end(); ++bi, ++qi) {
    if (bi->empty()) continue;
    if (qi == q.end() || *bi != *qi) return false;
  }
  return true;
}

// ---------------------------------------------------------------- items

std::array<char, kItemRecord> encode_item(const ItemDef& d) {
  std::array<char, kItemRecord> r;
  r.fill(' ');
  auto* u = reinterpret_cast<unsigned char*>(r.data());
  std::memcpy(r.data(), padded(d.name, 16).data(), 16);
  put_be16(u + 16, d.width);
  put_be16(u + 18, d.keytype);
  put_be16(u + 20, d.position);
  put_be16(u + 22, d.protect);
  put_be16(u + 24, 0);
  put_be16(u + 26, d.outwidth);
  put_be16(u + 28, d.dec);
  put_be16(u + 30, d.type);
  put_be16(u + 32, d.access);
  put_be16(u + 34, d.keylvl);
  put_be16(u + 36, d.index);
  put_be16(u + 38, d.occ);
  put_be16(u + 40, 0);
  std::memcpy(r.data() + 42, padded(d.altname, 32).data(), 32);
  for (int off : {74, 76, 110, 112, 114, 116}) put_be16(u + off, 0);
  return r;
}

ItemDef decode_item(const char* rec) {
  const auto* u = reinterpret_cast<const unsigned char*>(rec);
  ItemDef d;
  d.name = trim(std::string_view(rec, 16));
  d.width = get_be16(u + 16);
  d.keytype = get_be16(u + 18);
  d.position = get_be16(u + 20);
  d.protect = get_be16(u + 22);
  d.outwidth = get_be16(u + 26);
  d.dec = get_be16(u + 28);
  d.type = get_be16(u + 30);
  d.access = get_be16(u + 32);
  d.keylvl = get_be16(u + 34);
  d.index = get_be16(u + 36);
  d.occ = get_be16(u + 38);
  d.altname = trim(std::string_view(rec + 42, 32));
  return d;
}

bool width_ok(int type, int width) {
  switch (type) {
    case kDate: return width == 8;
    case kChar: return width >= 1 && width <= 320;
    case kInt:
    case kNum: return width >= 1 && width <= 16;
    case kBin: return width == 2 || width == 4;
    case kFloat: return width == 4 || width == 8;
    default: return false;
  }
}

// ---------------------------------------------------------------- names

fs::path mero_dir_of(const fs::path& workspace) { return workspace / "mero"; }

fs::path dir_file(const fs::path& merodir, std::string_view user) {
  return merodir / (lower(user.empty() ? "vok" : user) + ".dir");
}

fs::path table_file(const fs::path& merodir, std::string_view user, int number, std::string_view ext) {
  char num[8];
  std::snprintf(num, sizeof num, "%04d", number);
  return merodir / (lower(user.empty() ? "vok" : user) + num + "." + std::string(ext));
}

bool is_workspace(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_regular_file(dir / "mero" / "vok.dir", ec);
}

fs::path resolve_mero_dir(const std::string& dir) {
  const fs::path d = dir.empty() ? fs::path(".") : fs::path(dir);
  std::error_code ec;
  const std::string leaf = lower(d.filename().string());
  if (fs::is_regular_file(d / "vok.dir", ec)) return d;
  // A directory named for a MERO directory that is itself a workspace (a
  // library's "access" directory built as one) keeps its tables in mero/.
  if (fs::is_regular_file(d / "mero" / "vok.dir", ec)) return d / "mero";
  if (leaf == "mero" || leaf == "access" || leaf == "monitor") return d;
  return d / "mero";
}

namespace detail {

// ---------------------------------------------------------------- directory


bool load_raw(const fs::path& dirfile, std::vector<RawRec>& recs, int* tail) {
  std::ifstream in(dirfile, std::ios::binary);
  if (!in) return false;
  recs.clear();
  RawRec r;
  while (in.read(r.data(), kDirRecord)) {
    recs.push_back(r);
    if (recs.size() > static_cast<std::size_t>(kMaxTables)) break;
  }
  if (tail) *tail = static_cast<int>(in.gcount());
  return true;
}

bool save_raw(const fs::path& dirfile, const std::vector<RawRec>& recs) {
  std::string all;
  all.reserve(recs.size() * kDirRecord);
  for (const RawRec& r : recs) all.append(r.data(), kDirRecord);
  return base::commit_file(dirfile, all);
}

DirEntry decode_dir(const RawRec& r, int number) {
  const auto* u = reinterpret_cast<const unsigned char*>(r.data());
  DirEntry e;
  e.name = trim(std::string_view(r.data(), 32));
  e.number = number;
  e.free = get_be16(u + 62) == 1 || e.name.empty();
  e.external = r[78] == 'X' && r[79] == 'X';
  e.nitems = get_be16(u + 40);
  e.total = get_be16(u + 42);
  e.reclen = get_be32(u + 44);
  return e;
}

RawRec encode_dir(const std::string& name, std::string_view user, int number, bool external, int nitems,
                  int total, int reclen, int count) {
  RawRec r;
  r.fill(' ');
  auto* u = reinterpret_cast<unsigned char*>(r.data());
  std::memcpy(r.data(), padded(upper(name), 32).data(), 32);
  std::memcpy(r.data() + 32, padded(upper(user.empty() ? "VOK" : user), 3).data(), 3);
  char num[8];
  std::snprintf(num, sizeof num, "%04d ", number);
  std::memcpy(r.data() + 35, num, 5);
  put_be16(u + 40, nitems);
  put_be16(u + 42, total);
  put_be32(u + 44, reclen);
  put_be32(u + 48, count);
  put_be16(u + 62, 0);
  put_be16(u + 70, 0);
  if (external) r[78] = r[79] = 'X';
  return r;
}

RawRec free_dir() {
  RawRec r;
  r.fill(' ');
  put_be16(reinterpret_cast<unsigned char*>(r.data()) + 62, 1);
  return r;
}

int find_entry(const std::vector<RawRec>& recs, const std::string& name) {
  const std::string want = upper(name);
  for (std::size_t i = 0; i < recs.size(); ++i) {
    DirEntry e = decode_dir(recs[i], static_cast<int>(i));
    if (!e.free && e.name == want) return static_cast<int>(i);
  }
  return -1;
}

int free_slot(std::vector<RawRec>& recs, int avoid = -1) {
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (static_cast<int>(i) != avoid && decode_dir(recs[i], static_cast<int>(i)).free) return static_cast<int>(i);
  if (recs.size() >= static_cast<std::size_t>(kMaxTables)) return -1;
  recs.push_back(free_dir());
  return static_cast<int>(recs.size() - 1);
}

std::string item_file_bytes(const std::vector<ItemDef>& items) {
  std::string s;
  for (const ItemDef& d : items) {
    auto r = encode_item(d);
    s.append(r.data(), r.size());
  }
  return s;
}

int record_length(const std::vector<ItemDef>& items) {
  int L = 0;
  for (const ItemDef& d : items)
    if (!d.redefined) L = std::max(L, d.position + d.width - 1);
  return L;
}

// Reads an item file; false when damaged.
bool load_items(const fs::path& nit, std::vector<ItemDef>& items, int& nitems, int& reclen) {
  std::ifstream in(nit, std::ios::binary);
  if (!in) return false;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.size() % kItemRecord != 0 || all.size() / kItemRecord > 4096) return false;
  items.clear();
  nitems = 0;
  reclen = 0;
  // Ordinary items come first: each starts after the ones before it or
  // extends the record; the first item that lies wholly inside the record
  // so far starts the redefined items.
  bool redefs = false;
  for (std::size_t i = 0; i < all.size() / kItemRecord; ++i) {
    ItemDef d = decode_item(all.data() + i * kItemRecord);
    if (d.name.empty() || !width_ok(d.type, d.width) || d.position < 1) return false;
    if (!redefs && d.position + d.width - 1 <= reclen && d.position <= reclen) redefs = true;
    if (redefs) {
      if (d.position + d.width - 1 > reclen) return false;
      d.redefined = true;
    } else {
      reclen = d.position + d.width - 1;
      ++nitems;
    }
    items.push_back(std::move(d));
  }
  return true;
}

bool load_deleted(const fs::path& set, std::vector<int>& out) {
  out.clear();
  std::error_code ec;
  if (!fs::exists(set, ec)) return true;
  std::ifstream in(set, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < all.size(); i += 4) {
    const int v = get_be32(reinterpret_cast<const unsigned char*>(all.data() + i));
    if (v < 1 || (!out.empty() && v <= out.back())) return false;
    out.push_back(v);
  }
  return true;
}

bool save_deleted(const fs::path& set, const std::vector<int>& del) {
  std::error_code ec;
  if (del.empty()) {
    fs::remove(set, ec);
    return true;
  }
  std::string s(del.size() * 4, '\0');
  for (std::size_t i = 0; i < del.size(); ++i) put_be32(reinterpret_cast<unsigned char*>(s.data() + i * 4), del[i]);
  return base::commit_file(set, s);
}

std::string external_text(const fs::path& data) {
  std::string s = data.string();
  s.resize(std::max<std::size_t>(s.size(), kPathWidth), ' ');
  return s;
}

// ---------------------------------------------------------------- channels

std::map<int, std::unique_ptr<Table>>& channels() {
  static std::map<int, std::unique_ptr<Table>> c;
  return c;
}

int add_channel(std::unique_ptr<Table> t) {
  for (int ch = 1; ch <= kMaxChannels; ++ch) {
    if (!channels().count(ch)) {
      channels().emplace(ch, std::move(t));
      return ch;
    }
  }
  return -4;
}

bool valid_name(std::string_view name, std::size_t width) {
  if (name.empty() || name.size() > width) return false;
  for (char c : name)
    if (c == '/' || c == '!' || c == ' ' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

int write_new_table_files(const fs::path& merodir, const std::string& user, int number,
                          const std::vector<ItemDef>& items, bool external, const fs::path& extdata) {
  if (!base::commit_file(table_file(merodir, user, number, "nit"), item_file_bytes(items))) return -1;
  std::error_code ec;
  fs::remove(table_file(merodir, user, number, "set"), ec);
  if (external) {
    if (!base::commit_file(table_file(merodir, user, number, "dat"), external_text(extdata))) return -1;
    if (!fs::exists(extdata, ec) && !base::commit_file(extdata, "")) return -1;
  } else if (!base::commit_file(table_file(merodir, user, number, "dat"), "")) {
    return -1;
  }
  return 0;
}

}  // namespace detail
using namespace detail;

bool read_directory(const fs::path& dirfile, std::vector<DirEntry>& out, int* tail) {
  std::vector<RawRec> recs;
  if (!load_raw(dirfile, recs, tail)) return false;
  out.clear();
  for (std::size_t i = 0; i < recs.size(); ++i) out.push_back(decode_dir(recs[i], static_cast<int>(i)));
  return true;
}

bool create_mero_dir(const fs::path& workspace) {
  std::error_code ec;
  const fs::path md = mero_dir_of(workspace);
  fs::create_directories(md, ec);
  if (!fs::is_directory(md, ec)) return false;
  DirLock lock(md, "vok", true);
  if (fs::exists(md / "vok.dir", ec)) return true;
  return base::commit_file(md / "vok.dir", "");
}

int split_table_path(std::string_view name_in, TablePath& out) {
  const std::string name = trim(name_in);
  if (name.empty()) return -1;
  const std::size_t b1 = name.find('!');
  if (b1 != std::string::npos) {
    const std::size_t b2 = name.find('!', b1 + 1);
    out.dir = name.substr(0, b1);
    if (b2 == std::string::npos) {
      out.user = "VOK";
      out.table = upper(name.substr(b1 + 1));
    } else {
      out.user = upper(name.substr(b1 + 1, b2 - b1 - 1));
      out.table = upper(name.substr(b2 + 1));
    }
  } else {
    const fs::path p(name);
    out.dir = p.parent_path().string();
    out.user = "VOK";
    out.table = upper(p.filename().string());
  }
  if (out.user.empty()) out.user = "VOK";
  if (out.dir.size() > kPathWidth || out.user.size() > kUserWidth || !valid_name(out.table, kTableWidth) ||
      out.table.find('/') != std::string::npos)
    return -1;
  return 0;
}

Table* table_of(int ch) {
  auto it = channels().find(ch);
  return it == channels().end() ? nullptr : it->second.get();
}

const std::vector<ItemDef>& table_items(int ch) {
  static const std::vector<ItemDef> none;
  Table* t = table_of(ch);
  return t ? t->items : none;
}

fs::path table_data_path(int ch) {
  Table* t = table_of(ch);
  return t ? t->data : fs::path();
}

int table_count(int ch) {
  Table* t = table_of(ch);
  if (!t) return 0;
  return t->reclen > 0 ? static_cast<int>(t->file.count()) : t->opened_count;
}
int table_reclen(int ch) {
  Table* t = table_of(ch);
  return t ? t->reclen : 0;
}
bool table_external(int ch) {
  Table* t = table_of(ch);
  return t && t->external;
}
std::vector<int> table_deleted(int ch) {
  Table* t = table_of(ch);
  return t ? t->deleted : std::vector<int>{};
}

fs::path external_target(const fs::path& merodir, const fs::path& datfile) {
  std::ifstream in(datfile, std::ios::binary);
  if (!in) return {};
  std::string s(4096, '\0');
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  s.resize(static_cast<std::size_t>(in.gcount()));
  const std::string text = trim(s);
  if (text.empty() || text.size() > kPathWidth || text.find('\0') != std::string::npos) return {};
  const fs::path ws = merodir.parent_path();
  fs::path p(text);
  if (p.is_relative()) p = ws / p;
  if (!inside(ws, p)) return {};
  std::error_code ec;
  if (p.extension() == ".new" && !fs::exists(p, ec)) p.replace_extension();
  return p;
}

std::vector<DirEntry> list_tables(const fs::path& merodir, std::string_view user, std::string_view prefix) {
  std::vector<DirEntry> all, out;
  DirLock lock(merodir, user, false);
  if (!read_directory(dir_file(merodir, user), all)) return out;
  const std::string pre = upper(prefix);
  for (DirEntry& e : all)
    if (!e.free && e.name.compare(0, pre.size(), pre) == 0) out.push_back(std::move(e));
  return out;
}

namespace detail {

int create_impl(const std::string& dir, const std::string& user_in, const std::string& name_in,
                const std::vector<ItemDef>& items_in, bool external, const fs::path& extdata, int& ch) {
  ch = 0;
  const std::string user = user_in.empty() ? "VOK" : upper(user_in);
  const std::string name = upper(name_in);
  if (!valid_name(name, kTableWidth) || user.size() > kUserWidth) return -1;
  const fs::path md = resolve_mero_dir(dir);
  const fs::path df = dir_file(md, user);
  std::error_code ec;
  if (!fs::is_regular_file(df, ec)) return -2;
  std::vector<ItemDef> items = items_in;
  for (ItemDef& d : items) {
    if (!valid_name(d.name, kItemWidth) || !width_ok(d.type, d.width)) return -1;
  }
  if (external) {
    if (extdata.string().size() > kPathWidth || !inside(md.parent_path(), extdata)) {
      report_file("MERDEF", "External data outside the workspace", extdata);
      return -1;
    }
  }
  {
    DirLock lock(md, user, true);
    std::vector<RawRec> recs;
    if (!load_raw(df, recs, nullptr)) return -2;
    if (find_entry(recs, name) >= 0) return 1;
    const int slot = free_slot(recs);
    if (slot < 0) return -1;
    if (write_new_table_files(md, user, slot, items, external, extdata) != 0) return -1;
    int nitems = 0;
    for (const ItemDef& d : items) nitems += d.redefined ? 0 : 1;
    recs[static_cast<std::size_t>(slot)] = encode_dir(name, user, slot, external, nitems,
                                                      static_cast<int>(items.size()), record_length(items), 0);
    if (!save_raw(df, recs)) return -1;
  }
  int nrec = 0, reclen = 0;
  return table_open(dir, user, name, 2, ch, nrec, reclen) == 0 ? 0 : -1;
}

// Replaces the entry of an open table by a new one under a fresh file
// A table's data file is read and written through its channel's buffers
// while that channel is the only one on the file in this process; a second
// channel on the same file turns them off on both, so each sees the other's
// records at once.
void choose_buffering(Table& t) {
  bool shared = false;
  std::error_code ec;
  for (auto& [ch, other] : channels()) {
    if (other.get() == &t || !other->file.is_open()) continue;
    if (other->data == t.data || fs::equivalent(other->data, t.data, ec)) {
      other->file.set_buffered(false);
      shared = true;
    }
  }
  t.file.set_buffered(!shared);
}

// Writes out every open table's buffered records (before a table is opened,
// so that what another channel wrote is on disk).
void flush_tables() {
  for (auto& [ch, t] : channels()) t->file.flush();
}

// number, whose files are written completely before the directory names
// them. A crash at any point leaves either the old or the new table.
int replace_table(Table& t, const std::vector<ItemDef>& items, bool external, const fs::path& extdata,
                  const std::function<bool(base::IndexedFile&, int newlen)>& fill) {
  const fs::path df = dir_file(t.merodir, t.user);
  // The records gathered on the channel are part of what is rewritten.
  if (!t.file.flush()) return -1;
  DirLock lock(t.merodir, t.user, true);
  std::vector<RawRec> recs;
  if (!load_raw(df, recs, nullptr)) return -2;
  const int old = find_entry(recs, t.name);
  if (old < 0) return -1;
  const int slot = free_slot(recs, old);
  if (slot < 0) return -1;
  const int newlen = record_length(items);
  const fs::path newdata = external ? extdata : table_file(t.merodir, t.user, slot, "dat");
  fs::path staged = newdata;
  if (external) staged += ".new";
  if (staged.string().size() > static_cast<std::size_t>(kPathWidth)) return -1;
  // Internal: data under the new number. External: a staged file renamed
  // onto the data path once the directory names the new entry.
  {
    base::IndexedFile nf;
    if (!nf.create(staged, std::max(newlen, 1)) || !fill(nf, newlen)) return -1;
    if (::fsync(nf.fd()) != 0) return -1;
  }
  if (!base::commit_file(table_file(t.merodir, t.user, slot, "nit"), item_file_bytes(items))) return -1;
  // An external table's new entry names the staged data until it is renamed
  // into place (and a staged name that is gone means the rename was done).
  if (external && !base::commit_file(table_file(t.merodir, t.user, slot, "dat"), external_text(staged))) return -1;
  int nitems = 0;
  for (const ItemDef& d : items) nitems += d.redefined ? 0 : 1;
  const std::vector<int> keep_deleted = t.deleted;
  if (!save_deleted(table_file(t.merodir, t.user, slot, "set"), keep_deleted)) return -1;
  recs[static_cast<std::size_t>(slot)] =
      encode_dir(t.name, t.user, slot, external, nitems, static_cast<int>(items.size()), newlen, 0);
  recs[static_cast<std::size_t>(old)] = free_dir();
  if (!save_raw(df, recs)) return -1;
  std::error_code ec;
  if (external) {
    fs::rename(staged, newdata, ec);
    base::sync_directory(newdata.parent_path());
    if (ec || !base::commit_file(table_file(t.merodir, t.user, slot, "dat"), external_text(newdata))) return -1;
  }
  // The old files are no longer named by the directory.
  for (const char* ext : {"nit", "set"}) fs::remove(table_file(t.merodir, t.user, old, ext), ec);
  if (!t.external) fs::remove(table_file(t.merodir, t.user, old, "dat"), ec);
  else {
    fs::remove(table_file(t.merodir, t.user, old, "dat"), ec);
    if (!external || t.data != newdata) {
      if (!external) fs::remove(t.data, ec);
    }
  }
  t.number = slot;
  t.external = external;
  t.data = newdata;
  t.items = items;
  t.nitems = nitems;
  t.reclen = newlen;
  t.deleted_dirty = false;
  if (!t.file.open(t.data, std::max(newlen, 1), t.mode)) return -3;
  choose_buffering(t);
  return 0;
}

}  // namespace detail
using namespace detail;

// Item-file-only change (no records to rewrite): the item file is the
// authority, the directory's counts follow it.
int update_items(Table& t, const std::vector<ItemDef>& items) {
  const fs::path df = dir_file(t.merodir, t.user);
  DirLock lock(t.merodir, t.user, true);
  if (!base::commit_file(table_file(t.merodir, t.user, t.number, "nit"), item_file_bytes(items))) return -1;
  std::vector<RawRec> recs;
  int nitems = 0;
  for (const ItemDef& d : items) nitems += d.redefined ? 0 : 1;
  t.items = items;
  t.nitems = nitems;
  const int newlen = record_length(items);
  const bool reopen = newlen != t.reclen;
  t.reclen = newlen;
  if (reopen && t.file.open(t.data, std::max(newlen, 1), t.mode)) choose_buffering(t);
  if (load_raw(df, recs, nullptr) && t.number < static_cast<int>(recs.size())) {
    recs[static_cast<std::size_t>(t.number)] = encode_dir(t.name, t.user, t.number, t.external, nitems,
                                                          static_cast<int>(items.size()), newlen, 0);
    if (!save_raw(df, recs)) return -1;
  }
  return 0;
}


int table_create(const std::string& dir, const std::string& user, const std::string& name,
                 const std::vector<ItemDef>& items, int& ch) {
  return create_impl(dir, user, name, items, false, {}, ch);
}

int table_create_external(const std::string& dir, const std::string& user, const std::string& name,
                          const std::vector<ItemDef>& items, const fs::path& data, int& ch) {
  return create_impl(dir, user, name, items, true, data, ch);
}

int table_open(const std::string& dir, const std::string& user_in, const std::string& name, int mode, int& ch,
               int& nrec, int& reclen) {
  ch = 0;
  nrec = reclen = 0;
  const std::string user = user_in.empty() ? "VOK" : upper(user_in);
  const fs::path md = resolve_mero_dir(dir);
  const fs::path df = dir_file(md, user);
  std::error_code ec;
  if (!fs::is_regular_file(df, ec)) return ch = -2;
  flush_tables();
  auto t = std::make_unique<Table>();
  {
    DirLock lock(md, user, false);
    std::vector<RawRec> recs;
    if (!load_raw(df, recs, nullptr)) {
      report_file("MEROPN", "Cannot read the table directory", df);
      return ch = -2;
    }
    const int i = find_entry(recs, name);
    if (i < 0) return ch = -1;
    const DirEntry e = decode_dir(recs[static_cast<std::size_t>(i)], i);
    t->merodir = md;
    t->workspace = md.parent_path();
    t->user = user;
    t->name = e.name;
    t->number = i;
    t->external = e.external;
    // Mode 12 deletes records and can roll the deletions back (MERRBK).
    t->mode = mode == 2 || mode == 12 ? mode : 1;
    const fs::path nit = table_file(md, user, i, "nit");
    // The item file holds every definition the directory entry counts.
    if (!load_items(nit, t->items, t->nitems, t->reclen) || static_cast<int>(t->items.size()) < e.total) {
      report_file("MEROPN", "Damaged item file", nit);
      return ch = -3;
    }
    const fs::path dat = table_file(md, user, i, "dat");
    if (t->external) {
      t->data = external_target(md, dat);
      if (t->data.empty()) {
        report_file("MEROPN", "Bad external data path in", dat);
        return ch = -3;
      }
    } else {
      t->data = dat;
    }
    if (!t->file.open(t->data, std::max(t->reclen, 1), t->mode == 2 ? 2 : 1)) {
      report_file("MEROPN", "Cannot open data file", t->data);
      return ch = -3;
    }
    const std::uintmax_t size = fs::file_size(t->data, ec);
    if (ec || (t->reclen > 0 && size % static_cast<std::uintmax_t>(t->reclen) != 0) ||
        (t->reclen == 0 && size != 0)) {
      report_file("MEROPN", "Data file size does not match the record length", t->data);
      return ch = -3;
    }
    if (!load_deleted(table_file(md, user, i, "set"), t->deleted)) {
      report_file("MEROPN", "Damaged deleted-record list", table_file(md, user, i, "set"));
      return ch = -3;
    }
    t->deleted_at_open = t->deleted;
  }
  if (t->external && t->data.extension() == ".new") {
    // A rewrite stopped after its directory entry was committed: finish it
    // by moving the staged data into place.
    DirLock lock(md, user, true);
    fs::path final = t->data;
    final.replace_extension();
    fs::rename(t->data, final, ec);
    if (!ec) {
      base::sync_directory(final.parent_path());
      t->data = final;
      base::commit_file(table_file(md, user, t->number, "dat"), external_text(final));
    }
  }
  reclen = t->reclen;
  nrec = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  t->opened_count = nrec;
  if (t->file.is_open()) choose_buffering(*t);
  ch = add_channel(std::move(t));
  if (ch < 0) nrec = reclen = 0;
  return ch > 0 ? 0 : ch;
}

int table_close(int ch) {
  Table* t = table_of(ch);
  if (!t) return -1;
  int st = 0;
  // The records first, then the deleted list that refers to them.
  if (t->file.is_open() && !t->file.flush()) st = -1;
  if ((t->mode == 2 || t->mode == 12) && t->deleted_dirty) {
    DirLock lock(t->merodir, t->user, true);
    if (!save_deleted(table_file(t->merodir, t->user, t->number, "set"), t->deleted)) st = -1;
  }
  if (t->mode == 2 && t->file.is_open()) ::fsync(t->file.fd());
  channels().erase(ch);
  return st;
}

int table_erase(const std::string& dir, const std::string& user_in, const std::string& name, bool keep_external) {
  const std::string user = user_in.empty() ? "VOK" : upper(user_in);
  const fs::path md = resolve_mero_dir(dir);
  const fs::path df = dir_file(md, user);
  std::error_code ec;
  if (!fs::is_regular_file(df, ec)) return -2;
  fs::path extdata;
  int slot = -1;
  {
    DirLock lock(md, user, true);
    std::vector<RawRec> recs;
    if (!load_raw(df, recs, nullptr)) return -2;
    slot = find_entry(recs, name);
    if (slot < 0) return -1;
    const DirEntry e = decode_dir(recs[static_cast<std::size_t>(slot)], slot);
    if (e.external && !keep_external) extdata = external_target(md, table_file(md, user, slot, "dat"));
    recs[static_cast<std::size_t>(slot)] = free_dir();
    if (!save_raw(df, recs)) return -1;
  }
  for (const char* ext : {"dat", "nit", "set"}) fs::remove(table_file(md, user, slot, ext), ec);
  char stem[32];
  std::snprintf(stem, sizeof stem, "%s%04dr.", lower(user).c_str(), slot);
  std::vector<fs::path> idx;
  for (const auto& de : fs::directory_iterator(md, ec))
    if (de.path().filename().string().rfind(stem, 0) == 0) idx.push_back(de.path());
  for (const fs::path& x : idx) fs::remove(x, ec);
  if (!extdata.empty()) fs::remove(extdata, ec);
  return 0;
}

int register_external(const fs::path& workspace, const std::string& name, const std::vector<ItemDef>& items,
                      const fs::path& data, bool replace) {
  if (replace) table_erase(workspace.string(), "VOK", name, true);
  int ch = 0;
  const int st = table_create_external(workspace.string(), "VOK", name, items, data, ch);
  if (st == 0) table_close(ch);
  return st;
}

// ---------------------------------------------------------------- values

int encode_value(char* rec, int reclen, int start, int width, int type, int dec, double value,
                 std::string_view text) {
  if (start < 1 || width < 1 || start + width - 1 > reclen || !width_ok(type, width)) return -1;
  char* f = rec + start - 1;
  const auto stars = [&] {
    std::memset(f, '*', static_cast<std::size_t>(width));
    return -2;
  };
  char buf[400];
  switch (type) {
    case kChar: {
      std::string_view t = text;
      const std::size_t k = std::min(t.size(), static_cast<std::size_t>(width));
      std::memcpy(f, t.data(), k);
      std::memset(f + k, ' ', static_cast<std::size_t>(width) - k);
      return 0;
    }
    case kDate: {
      if (!std::isfinite(value) || value < 0 || value > 99991231) return stars();
      const long long v = std::llround(value);
      if (v == 0) {
        std::memset(f, ' ', 8);
        return 0;
      }
      std::snprintf(buf, sizeof buf, "%08lld", v);
      std::memcpy(f, buf, 8);
      return 0;
    }
    case kInt: {
      if (!std::isfinite(value) || std::fabs(value) > 9.2e18) return stars();
      const long long v = std::llround(value);
      const int n = std::snprintf(buf, sizeof buf, "%*lld", width, v);
      if (n > width) return stars();
      std::memcpy(f, buf, static_cast<std::size_t>(width));
      return 0;
    }
    case kNum: {
      if (!std::isfinite(value) || std::fabs(value) > 1e300) return stars();
      const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, std::max(dec, 0), value);
      if (n > width) return stars();
      std::memcpy(f, buf, static_cast<std::size_t>(width));
      return 0;
    }
    case kBin: {
      if (!std::isfinite(value)) return stars();
      const double r = std::round(value);
      auto* u = reinterpret_cast<unsigned char*>(f);
      if (width == 2) {
        if (r < -32768 || r > 32767) return stars();
        put_be16(u, static_cast<int>(r));
      } else {
        if (r < -2147483648.0 || r > 2147483647.0) return stars();
        put_be32(u, static_cast<std::int32_t>(r));
      }
      return 0;
    }
    case kFloat: {
      auto* u = reinterpret_cast<unsigned char*>(f);
      if (width == 4) {
        if (std::isfinite(value) && std::fabs(value) > 3.4028234663852886e38) return stars();
        base::put_bef32(u, static_cast<float>(value));
      } else {
        base::put_bef64(u, value);
      }
      return 0;
    }
    default: return -1;
  }
}

int decode_value(const char* rec, int reclen, int start, int width, int type, int dec, double& value,
                 std::string& text, int outwidth) {
  value = 0;
  text.clear();
  if (start < 1 || width < 1 || start + width - 1 > reclen || !width_ok(type, width)) return -1;
  const char* f = rec + start - 1;
  const auto* u = reinterpret_cast<const unsigned char*>(f);
  const std::string raw(f, static_cast<std::size_t>(width));
  switch (type) {
    case kChar: text = trim(raw); return 0;
    case kDate:
    case kInt:
    case kNum: {
      const std::string t = trim(raw);
      if (t.empty()) {
        value = 0;
      } else {
        char* end = nullptr;
        value = std::strtod(t.c_str(), &end);
        if (end == t.c_str() || *end != '\0' || !std::isfinite(value)) {
          value = 0;
          text = t;
          return -2;
        }
      }
      break;
    }
    case kBin: value = width == 2 ? get_be16(u) : get_be32(u); break;
    case kFloat: value = width == 4 ? base::get_bef32(u) : base::get_bef64(u); break;
    default: return -1;
  }
  if (type == kDate) {
    text = trim(raw);
    return 0;
  }
  const int w = outwidth > 0 ? outwidth : (type == kInt || type == kNum ? width : 3 * width);
  char buf[512];
  if (dec > 0) std::snprintf(buf, sizeof buf, "%*.*f", std::min(w, 320), std::min(dec, 30), value);
  else if (value == std::floor(value) && std::fabs(value) < 1e18) std::snprintf(buf, sizeof buf, "%*lld", std::min(w, 320), static_cast<long long>(value));
  else std::snprintf(buf, sizeof buf, "%*.17g", std::min(w, 320), value);
  text = buf;
  if (text.size() > 320) text.resize(320);
  return 0;
}

void blank_record(const std::vector<ItemDef>& items, char* rec, int reclen) {
  if (reclen <= 0) return;
  std::memset(rec, ' ', static_cast<std::size_t>(reclen));
  for (const ItemDef& d : items) {
    if (d.redefined || d.position + d.width - 1 > reclen) continue;
    char* f = rec + d.position - 1;
    switch (d.type) {
      case kInt:
      case kNum: f[d.width - 1] = '0'; break;
      case kBin:
      case kFloat: std::memset(f, 0, static_cast<std::size_t>(d.width)); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------- records and items on a channel

namespace detail {

bool is_deleted(const Table& t, int n) { return std::binary_search(t.deleted.begin(), t.deleted.end(), n); }

int get_record(Table& t, int n, char* buf) {
  if (n < 1 || t.reclen <= 0 || n > t.file.count()) return -1;
  if (is_deleted(t, n)) return -2;
  return t.file.read(n, {buf, static_cast<std::size_t>(t.reclen)}) == 0 ? 0 : -3;
}

int put_record(Table& t, int n, const char* buf) {
  if (t.mode != 2 || t.reclen <= 0) return -3;
  const std::int64_t count = t.file.count();
  if (n < 1 || n > base::kMaxRecordNumber || n - count > kMaxGrowth) {
    MESINT(n);
    MESCHR(CFStr(t.name));
    MESRTN("MERPUT");
    NONFTL("Record %1% is too far past the end of %2%");
    return -3;
  }
  if (n > count + 1) {
    // Blank records fill the gap, written in blocks.
    std::vector<char> blank(static_cast<std::size_t>(t.reclen));
    blank_record(t.items, blank.data(), t.reclen);
    std::string block;
    for (std::int64_t k = count + 1; k < n;) {
      const std::int64_t m = std::min<std::int64_t>(n - k, 4096);
      block.clear();
      for (std::int64_t j = 0; j < m; ++j) block.append(blank.data(), blank.size());
      if (::pwrite(t.file.fd(), block.data(), block.size(), static_cast<off_t>((k - 1) * t.reclen)) !=
          static_cast<ssize_t>(block.size()))
        return -3;
      k += m;
    }
  }
  if (t.file.write(n, {buf, static_cast<std::size_t>(t.reclen)}) != 0) return -3;
  auto it = std::lower_bound(t.deleted.begin(), t.deleted.end(), n);
  if (it != t.deleted.end() && *it == n) {
    t.deleted.erase(it);
    t.deleted_dirty = true;
  }
  return 0;
}

const ItemDef* find_item(const Table& t, std::string_view name, int* order) {
  const std::string want = upper(trim(name));
  for (std::size_t i = 0; i < t.items.size(); ++i) {
    if (upper(t.items[i].name) == want) {
      if (order) *order = static_cast<int>(i) + 1;
      return &t.items[i];
    }
  }
  return nullptr;
}

fs::path index_file(const Table& t, int k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04dr.%03x", lower(t.user).c_str(), t.number, k);
  return t.merodir / buf;
}

std::string cstr(const char* s) { return s ? std::string(s) : std::string(); }

void copy_out(char* dst, std::size_t cap, const std::string& s) {
  if (!dst) return;
  const std::size_t k = std::min(cap - 1, s.size());
  std::memcpy(dst, s.data(), k);
  dst[k] = '\0';
}

}  // namespace detail
using namespace detail;

int table_get_raw(int ch, int n, char* buf) {
  Table* t = table_of(ch);
  if (!t) return -3;
  if (n < 1 || t->reclen <= 0 || n > t->file.count()) return -1;
  return t->file.read(n, {buf, static_cast<std::size_t>(t->reclen)}) == 0 ? 0 : -3;
}

// Record copy helpers for the table-level routines below.
int table_get(int ch, int n, char* buf) {
  Table* t = table_of(ch);
  return t ? get_record(*t, n, buf) : -3;
}

}  // namespace vm::feat
<<<<<<< HEAD
=======

// ================================================================ the routines

namespace vm {

using namespace vm::feat;

int WRKEXI(CFStr path, int& flag) {
  flag = is_workspace(fs::path(std::string(path.trimmed()))) ? 1 : 0;
  return flag;
}
int wrkexiC(const char* path) { return is_workspace(fs::path(cstr(path))) ? 1 : 0; }

void CREIFT(CFStr name, int& st) {
  const std::string n = trim(name.view());
  if (n.empty() || n.size() > kPathWidth) {
    st = -1;
    return;
  }
  fs::path ws = fs::path(n).parent_path();
  if (ws.empty()) ws = ".";
  std::error_code ec;
  st = fs::is_directory(ws, ec) && create_mero_dir(ws) ? 0 : -1;
}
int creiftC(const char* name) {
  int st = 0;
  CREIFT(CFStr(cstr(name)), st);
  return st;
}

void MERPTH(CFStr name, FStr dir, FStr user, FStr table, int& st) {
  TablePath p;
  st = split_table_path(name.view(), p);
  if (st != 0 || static_cast<int>(p.dir.size()) > dir.n || static_cast<int>(p.user.size()) > user.n ||
      static_cast<int>(p.table.size()) > table.n) {
    st = -1;
    dir.blank();
    user.blank();
    table.blank();
    return;
  }
  dir.assign(p.dir);
  user.assign(p.user);
  table.assign(p.table);
}
int merpthC(const char* name, char* dir, char* user, char* table) {
  TablePath p;
  if (split_table_path(cstr(name), p) != 0) return -1;
  copy_out(dir, kPathWidth + 1, p.dir);
  copy_out(user, kUserWidth + 1, p.user);
  copy_out(table, kTableWidth + 1, p.table);
  return 0;
}
int VS_MERPTH_F(CFStr name, FStr dir, FStr user, FStr table) {
  int st = 0;
  MERPTH(name, dir, user, table, st);
  return st;
}

void MERFUL(CFStr dir, CFStr user, CFStr table, FStr full, int& st) {
  const std::string s = trim(dir.view()) + "!" + trim(user.view()) + "!" + upper(trim(table.view()));
  st = static_cast<int>(s.size()) <= full.n ? 0 : -1;
  if (st == 0) full.assign(s);
  else full.blank();
}

void MERARC(CFStr cov, FStr dir, FStr user, FStr stem, int& st) {
  const fs::path p(trim(cov.view()));
  std::string d = p.parent_path().string();
  if (d.empty()) d = ".";
  const std::string s = upper(p.filename().string());
  st = (!s.empty() && static_cast<int>(d.size()) <= dir.n && static_cast<int>(s.size()) <= stem.n &&
        user.n >= 3)
           ? 0
           : -1;
  if (st != 0) return;
  dir.assign(d);
  user.assign("VOK");
  stem.assign(s);
}
int merarcC(const char* cov, char* dir, char* user, char* stem) {
  char d[kPathWidth], u[kUserWidth], s[kTableWidth];
  int st = 0;
  MERARC(CFStr(cstr(cov)), FStr(d), FStr(u), FStr(s), st);
  if (st != 0) return st;
  copy_out(dir, kPathWidth + 1, FStr(d).str());
  copy_out(user, kUserWidth + 1, FStr(u).str());
  copy_out(stem, kTableWidth + 1, FStr(s).str());
  return 0;
}

namespace {
const char* nam_suffix(int code) {
  switch (code) {
    case 1: return "PAT";
    case 2: return "AAT";
    case 4: return "NAT";
    case 5: return "TIC";
    case 10: return "TRN";
    case 11: return "ADD";
    case 12: return "BND";
    default: return nullptr;
  }
}
}  // namespace

void MERNAM(CFStr stem, const int& code, FStr table, int& st) {
  const char* suf = nam_suffix(code);
  const std::string s = upper(trim(stem.view())) + "." + (suf ? suf : "");
  st = (suf && static_cast<int>(s.size()) <= std::min(table.n, kTableWidth)) ? 0 : -1;
  if (st == 0) table.assign(s);
  else table.blank();
}
int mernamC(const char* stem, int code, char* table) {
  char t[kTableWidth];
  int st = 0;
  MERNAM(CFStr(cstr(stem)), code, FStr(t), st);
  if (st == 0) copy_out(table, kTableWidth + 1, FStr(t).str());
  return st;
}

void MERBD0(CFStr dir, CFStr user, FStr dirfile, int& st) {
  const std::string u = trim(user.view());
  const fs::path f = dir_file(resolve_mero_dir(trim(dir.view())), u.empty() ? "vok" : u);
  st = static_cast<int>(f.string().size()) <= dirfile.n ? 0 : -1;
  if (st == 0) dirfile.assign(f.string());
  else dirfile.blank();
}
int merbd0C(const char* dir, const char* user, char* dirfile) {
  const std::string u = cstr(user);
  const fs::path f = dir_file(resolve_mero_dir(cstr(dir)), u.empty() ? "vok" : u);
  if (f.string().size() > kPathWidth) return -1;
  copy_out(dirfile, kPathWidth + 1, f.string());
  return 0;
}

void MERTMP(CFStr dir, CFStr prefix, FStr name, int& st) {
  const std::string pre = upper(trim(prefix.view()));
  const fs::path md = resolve_mero_dir(trim(dir.view()));
  std::vector<DirEntry> all;
  read_directory(dir_file(md, "vok"), all);
  for (int k = 1; k < 100000; ++k) {
    const std::string cand = pre + std::to_string(k);
    if (cand.size() > static_cast<std::size_t>(std::min(name.n, kTableWidth))) break;
    bool used = false;
    for (const DirEntry& e : all) used = used || (!e.free && e.name == cand);
    if (!used) {
      name.assign(cand);
      st = 0;
      return;
    }
  }
  name.blank();
  st = -1;
}
int mertmpC(const char* dir, const char* prefix, char* name) {
  char n[kTableWidth];
  int st = 0;
  MERTMP(CFStr(cstr(dir)), CFStr(cstr(prefix)), FStr(n), st);
  if (st == 0) copy_out(name, kTableWidth + 1, FStr(n).str());
  return st;
}

void MERLOC(CFStr table, CFStr dir, CFStr user, FStr datafile, int& st) {
  int ch = 0, n = 0, l = 0;
  st = table_open(trim(dir.view()), trim(user.view()), trim(table.view()), 1, ch, n, l);
  if (st != 0) {
    datafile.blank();
    st = -1;
    return;
  }
  const std::string p = table_data_path(ch).string();
  table_close(ch);
  st = static_cast<int>(p.size()) <= datafile.n ? 0 : -1;
  if (st == 0) datafile.assign(p);
}

int MEREXF(CFStr table, CFStr dir, CFStr user) {
  const std::string u = trim(user.view());
  const fs::path md = resolve_mero_dir(trim(dir.view()));
  std::vector<DirEntry> all;
  std::error_code ec;
  const fs::path df = dir_file(md, u.empty() ? "VOK" : u);
  if (!fs::exists(df, ec)) return 0;
  if (!read_directory(df, all)) return -1;
  const std::string want = upper(trim(table.view()));
  for (const DirEntry& e : all)
    if (!e.free && e.name == want) return e.external ? 2 : 1;
  return 0;
}
int merexfC(const char* table, const char* dir, const char* user) {
  return MEREXF(CFStr(cstr(table)), CFStr(cstr(dir)), CFStr(cstr(user)));
}

void MEROPN(CFStr table, CFStr dir, CFStr user, const int& mode, int& ch, int& nrec, int& reclen) {
  table_open(trim(dir.view()), trim(user.view()), trim(table.view()), mode, ch, nrec, reclen);
}
int meropnC(const char* table, const char* dir, const char* user, int mode, int* ch, int* nrec, int* reclen) {
  int c = 0, n = 0, l = 0;
  table_open(cstr(dir), cstr(user), cstr(table), mode, c, n, l);
  if (ch) *ch = c;
  if (nrec) *nrec = n;
  if (reclen) *reclen = l;
  return c;
}
void MERCLS(const int& ch) { table_close(ch); }
void merclsC(int ch) { table_close(ch); }

int MERDEF(CFStr table, CFStr dir, CFStr user, const int& model, int& ch) {
  std::vector<ItemDef> items;
  if (model > 0) {
    Table* m = table_of(model);
    if (!m) return -1;
    items = m->items;
  }
  const int st = table_create(trim(dir.view()), trim(user.view()), trim(table.view()), items, ch);
  if (st != 0) ch = 0;
  return st;
}
int merdefC(const char* table, const char* dir, const char* user, int model, int* ch) {
  int c = 0;
  const int st = MERDEF(CFStr(cstr(table)), CFStr(cstr(dir)), CFStr(cstr(user)), model, c);
  if (ch) *ch = c;
  return st;
}

int MERADI(const int& ch, const int& pos, CFStr name, CFStr altname, CFStr /*txt*/, const int& type,
           const int& width, const int& outwidth, const int& dec, const int& prot, const int& access,
           const int& keylvl, const int& keytype, const int& /*index*/, const int& occ, const int& /*position*/) {
  Table* t = table_of(ch);
  const std::string n = trim(name.view());
  const std::string alt = trim(altname.view());
  if (!t || t->mode != 2 || n.empty() || n.size() > kItemWidth || alt.size() > 32 || !width_ok(type, width) ||
      find_item(*t, n) || t->items.size() >= 4096) {
    MESCHR(CFStr(n));
    MESRTN("MERADI");
    NONFTL("Cannot add item %1%");
    return -1;
  }
  ItemDef d;
  d.name = n;
  d.altname = alt;
  d.type = type;
  d.width = width;
  d.outwidth = outwidth > 0 ? outwidth : (type == kBin || type == kFloat ? 3 * width : width);
  d.dec = dec;
  d.protect = prot;
  d.access = access;
  d.keylvl = keylvl;
  d.keytype = keytype;
  d.index = 0;  // an index exists only once INXITM has built it
  d.occ = occ;
  std::vector<ItemDef> items = t->items;
  const int L = t->reclen;
  if (pos > 0 && pos + width - 1 <= L) {
    d.position = pos;
    d.redefined = true;
    items.push_back(d);
  } else {
    d.position = pos > 0 ? pos : L + 1;
    if (d.position + width - 1 > 32767) return -1;
    items.insert(items.begin() + t->nitems, d);
  }
  const int newlen = record_length(items);
  const int count = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  if (newlen == L || count == 0) return update_items(*t, items) == 0 ? 0 : -1;
  // The records grow: every record is rewritten with the new item blank.
  const int oldlen = L;
  base::IndexedFile& src = t->file;
  const int st = replace_table(*t, items, t->external, t->data, [&](base::IndexedFile& out, int len) {
    std::string block;
    std::vector<char> rec(static_cast<std::size_t>(std::max(oldlen, 1)));
    std::vector<char> nb(static_cast<std::size_t>(len));
    blank_record(items, nb.data(), len);
    for (int r = 1; r <= count; ++r) {
      if (src.read(r, rec) != 0) return false;
      std::vector<char> o = nb;
      std::memcpy(o.data(), rec.data(), static_cast<std::size_t>(oldlen));
      block.append(o.data(), o.size());
      if (block.size() > (1u << 20) || r == count) {
        if (::pwrite(out.fd(), block.data(), block.size(),
                     static_cast<off_t>(static_cast<std::int64_t>(r) * len - static_cast<std::int64_t>(block.size()))) !=
            static_cast<ssize_t>(block.size()))
          return false;
        block.clear();
      }
    }
    return true;
  });
  return st == 0 ? 0 : -1;
}
int meradiC(int ch, int pos, const char* name, const char* altname, const char* txt, int type, int width,
            int outwidth, int dec, int prot, int access, int keylvl, int keytype, int index, int occ,
            int position) {
  return MERADI(ch, pos, CFStr(cstr(name)), CFStr(cstr(altname)), CFStr(cstr(txt)), type, width, outwidth, dec,
                prot, access, keylvl, keytype, index, occ, position);
}

void MERERS(CFStr table, CFStr dir, CFStr user, int& st) {
  st = table_erase(trim(dir.view()), trim(user.view()), trim(table.view()), false);
}
int merersC(const char* table, const char* dir, const char* user) {
  return table_erase(cstr(dir), cstr(user), cstr(table), false);
}

void MERRNF(CFStr oldname, CFStr newname, CFStr dir, CFStr user, int& st) {
  const std::string u = trim(user.view()).empty() ? "VOK" : upper(trim(user.view()));
  const std::string nn = upper(trim(newname.view()));
  const fs::path md = resolve_mero_dir(trim(dir.view()));
  if (!valid_name(nn, kTableWidth)) {
    st = -1;
    return;
  }
  DirLock lock(md, u, true);
  std::vector<RawRec> recs;
  const fs::path df = dir_file(md, u);
  if (!load_raw(df, recs, nullptr)) {
    st = -2;
    return;
  }
  const int i = find_entry(recs, trim(oldname.view()));
  if (i < 0 || find_entry(recs, nn) >= 0) {
    st = -1;
    return;
  }
  std::memcpy(recs[static_cast<std::size_t>(i)].data(), padded(nn, 32).data(), 32);
  st = save_raw(df, recs) ? 0 : -1;
}

void CPYMER(CFStr from, CFStr fromdir, CFStr to, CFStr todir, CFStr user, int& st) {
  int src = 0, n = 0, L = 0;
  const std::string u = trim(user.view());
  if (table_open(trim(fromdir.view()), u, trim(from.view()), 1, src, n, L) != 0) {
    st = -1;
    return;
  }
  int dst = 0;
  const int c = table_create(trim(todir.view()), u, trim(to.view()), table_of(src)->items, dst);
  if (c != 0) {
    table_close(src);
    st = c == 1 ? -2 : -1;
    return;
  }
  std::vector<char> rec(static_cast<std::size_t>(std::max(L, 1)));
  st = 0;
  for (int r = 1; r <= n && st == 0; ++r) {
    const int g = table_get(src, r, rec.data());
    if (g == -2) {
      MERIBF(dst, rec.data(), L);
      MERPUT(dst, r, rec.data(), st);
      MERDEL(dst, r, st);
      continue;
    }
    if (g != 0) st = -1;
    else MERPUT(dst, r, rec.data(), st);
  }
  table_close(src);
  table_close(dst);
}

void MERCPY(const int& from, const int& to, int& st) {
  Table* a = table_of(from);
  Table* b = table_of(to);
  st = -1;
  if (!a || !b || b->mode != 2) return;
  struct Map {
    const ItemDef* s;
    const ItemDef* d;
  };
  std::vector<Map> maps;
  for (const ItemDef& d : b->items) {
    if (d.redefined) continue;
    if (const ItemDef* s = find_item(*a, d.name)) maps.push_back({s, &d});
  }
  std::vector<char> in(static_cast<std::size_t>(std::max(a->reclen, 1))), out(static_cast<std::size_t>(std::max(b->reclen, 1)));
  int next = static_cast<int>(b->file.count());
  const int n = static_cast<int>(a->file.count());
  std::string txt;
  double v = 0;
  for (int r = 1; r <= n; ++r) {
    const int g = get_record(*a, r, in.data());
    if (g == -2) continue;
    if (g != 0) return;
    blank_record(b->items, out.data(), b->reclen);
    for (const Map& m : maps) {
      if (m.s->type == m.d->type && m.s->width == m.d->width) {
        std::memcpy(out.data() + m.d->position - 1, in.data() + m.s->position - 1, static_cast<std::size_t>(m.s->width));
      } else {
        decode_value(in.data(), a->reclen, m.s->position, m.s->width, m.s->type, m.s->dec, v, txt);
        if (m.s->type == kChar && m.d->type != kChar) v = std::strtod(txt.c_str(), nullptr);
        encode_value(out.data(), b->reclen, m.d->position, m.d->width, m.d->type, m.d->dec, v, txt);
      }
    }
    if (put_record(*b, ++next, out.data()) != 0) return;
  }
  st = 0;
}
int mercpyC(int from, int to) {
  int st = 0;
  MERCPY(from, to, st);
  return st;
}

namespace {
struct SortKey {
  double num;
  std::string text;
  int recno;
};
}  // namespace

void MERSRT(const int& from, CFStr to, CFStr todir, CFStr user, CFStr key, int& st) {
  Table* a = table_of(from);
  st = -1;
  if (!a) return;
  const ItemDef* k = find_item(*a, key.view());
  if (!k) return;
  const int n = static_cast<int>(a->reclen > 0 ? a->file.count() : 0);
  std::vector<char> all(static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(a->reclen, 1)));
  std::vector<SortKey> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    char* rec = all.data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(a->reclen);
    const int g = get_record(*a, r, rec);
    if (g == -2) continue;
    if (g != 0) return;
    SortKey sk{0, {}, r};
    decode_value(rec, a->reclen, k->position, k->width, k->type, k->dec, sk.num, sk.text);
    if (k->type != kChar) sk.text.clear();
    keys.push_back(std::move(sk));
  }
  const bool chr = k->type == kChar;
  std::stable_sort(keys.begin(), keys.end(), [chr](const SortKey& x, const SortKey& y) {
    return chr ? x.text < y.text : x.num < y.num;
  });
  int dst = 0;
  const int c = table_create(trim(todir.view()), trim(user.view()), trim(to.view()), a->items, dst);
  if (c != 0) {
    st = c == 1 ? -2 : -1;
    return;
  }
  Table* b = table_of(dst);
  std::string block;
  for (const SortKey& sk : keys)
    block.append(all.data() + static_cast<std::size_t>(sk.recno - 1) * static_cast<std::size_t>(a->reclen),
                 static_cast<std::size_t>(a->reclen));
  st = 0;
  if (!block.empty() && ::pwrite(b->file.fd(), block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()))
    st = -1;
  b->file.grown(static_cast<std::int64_t>(block.size()));
  table_close(dst);
}
int mersrtC(int from, const char* to, const char* todir, const char* user, const char* key) {
  int st = 0;
  MERSRT(from, CFStr(cstr(to)), CFStr(cstr(todir)), CFStr(cstr(user)), CFStr(cstr(key)), st);
  return st;
}

void MERXTN(const int& ch, CFStr path, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || t->mode != 2) return;
  fs::path p(trim(path.view()));
  if (p.is_relative()) p = t->workspace / p;
  if (p.string().size() > kPathWidth || !inside(t->workspace, p)) {
    report_file("MERXTN", "External data outside the workspace", p);
    return;
  }
  const int count = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  const int L = t->reclen;
  base::IndexedFile& src = t->file;
  st = replace_table(*t, t->items, true, p, [&](base::IndexedFile& out, int len) {
    std::vector<char> rec(static_cast<std::size_t>(std::max(L, 1)));
    for (int r = 1; r <= count; ++r)
      if (src.read(r, rec) != 0 || out.write(r, {rec.data(), static_cast<std::size_t>(len)}) != 0) return false;
    return true;
  });
}
int merxtnC(int ch, const char* path) {
  int st = 0;
  MERXTN(ch, CFStr(cstr(path)), st);
  return st;
}

void MEREXI(const int& ch, CFStr name, int (&def)[4], int& ans) {
  int d5[5] = {};
  MEREX2(ch, name, d5, ans);
  for (int i = 0; i < 4; ++i) def[i] = d5[i];
}
void MEREX2(const int& ch, CFStr name, int (&def)[5], int& ans) {
  Table* t = table_of(ch);
  ans = 0;
  for (int& d : def) d = 0;
  if (!t || name.trimmed().size() > 42) return;
  int k = 0;
  const ItemDef* d = find_item(*t, name.view(), &k);
  if (!d) return;
  def[0] = d->position;
  def[1] = d->width;
  def[2] = d->type;
  def[3] = d->dec;
  def[4] = d->outwidth;
  ans = d->redefined ? 2 : 1;
  std::error_code ec;
  if (d->index > 0 && fs::exists(index_file(*t, k), ec)) ans += 100;
}
int merexiC(int ch, const char* name, int* def5) {
  int d[5] = {}, ans = 0;
  MEREX2(ch, CFStr(cstr(name)), d, ans);
  if (def5) std::memcpy(def5, d, sizeof d);
  return ans;
}
int merex2C(int ch, const char* name, int* def5) { return merexiC(ch, name, def5); }

int MERORD(const int& ch, CFStr item) {
  Table* t = table_of(ch);
  int k = 0;
  if (t) find_item(*t, item.view(), &k);
  return k;
}
int merordC(int ch, const char* item) { return MERORD(ch, CFStr(cstr(item))); }

int MERINF(const int& ch, const int& code) {
  Table* t = table_of(ch);
  if (!t) return ch == 0 && code == 16 ? 0 : -1;
  switch (code) {
    case 2: return t->reclen;
    case 4: return t->nitems;
    case 6: return t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
    case 16: return 0;
    default: return -1;
  }
}

void MERFTI(const int& ch, int& unit, int& nitems, int& reclen, int& st) {
  Table* t = table_of(ch);
  unit = nitems = reclen = 0;
  st = -1;
  if (!t) return;
  unit = iopenC(table_file(t->merodir, t->user, t->number, "nit").c_str(), kItemRecord, 1);
  if (unit < 1) return;
  nitems = t->nitems;
  reclen = kItemRecord;
  st = 0;
}
int merftiC(int ch, int* unit, int* nitems, int* reclen) {
  int u = 0, n = 0, l = 0, st = 0;
  MERFTI(ch, u, n, l, st);
  if (unit) *unit = u;
  if (nitems) *nitems = n;
  if (reclen) *reclen = l;
  return st;
}
void IRDITM(const int& ch, const int& i, char* rec144, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || i < 1 || i > static_cast<int>(t->items.size())) return;
  const auto r = encode_item(t->items[static_cast<std::size_t>(i - 1)]);
  std::memcpy(rec144, r.data(), r.size());
  st = 0;
}
int irditmC(int ch, int i, char* rec144) {
  int st = 0;
  IRDITM(ch, i, rec144, st);
  return st;
}

void MERCNM(const int& ch, const int& k, FStr idxname, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || k < 1 || k > static_cast<int>(t->items.size())) return;
  const std::string p = index_file(*t, k).string();
  st = static_cast<int>(p.size()) <= idxname.n ? 0 : -1;
  if (st == 0) idxname.assign(p);
}
void MERXNM(const int& ch, const int& k, FStr idxname, int& st) { MERCNM(ch, k, idxname, st); }
int merxnmC(int ch, int k, char* idxname) {
  char n[kPathWidth];
  int st = 0;
  MERCNM(ch, k, FStr(n), st);
  if (st == 0) copy_out(idxname, kPathWidth + 1, FStr(n).str());
  return st;
}
int merxxfC(const char* idxname) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(cstr(idxname)), ec) ? 1 : 0;
}

void MERGET(const int& ch, const int& n, char* buf, int& st) {
  Table* t = table_of(ch);
  st = t ? get_record(*t, n, buf) : -3;
}
int mergetC(int ch, int n, char* buf) {
  int st = 0;
  MERGET(ch, n, buf, st);
  return st;
}
void MERPUT(const int& ch, const int& n, const char* buf, int& st) {
  Table* t = table_of(ch);
  st = t ? put_record(*t, n, buf) : -3;
}
int merputC(int ch, int n, const char* buf) {
  int st = 0;
  MERPUT(ch, n, buf, st);
  return st;
}
void MERDEL(const int& ch, const int& n, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || (t->mode != 2 && t->mode != 12) || n < 1 || t->reclen <= 0 || n > t->file.count()) return;
  auto it = std::lower_bound(t->deleted.begin(), t->deleted.end(), n);
  if (it == t->deleted.end() || *it != n) {
    t->deleted.insert(it, n);
    t->deleted_dirty = true;
  }
  st = 0;
}
void MERIBF(const int& ch, char* buf, const int& len) {
  Table* t = table_of(ch);
  if (!t || len <= 0) return;
  std::memset(buf, ' ', static_cast<std::size_t>(len));
  blank_record(t->items, buf, std::min(len, t->reclen));
}
void meribfC(int ch, char* buf, int len) { MERIBF(ch, buf, len); }

void MERENC(const int& start, const int& width, const int& type, const int& dec, const double& value, CFStr txt,
            const int& reclen, char* buf, int& st) {
  st = encode_value(buf, reclen, start, width, type, dec, value, txt.view());
}
int merencC(int start, int width, int type, int dec, double value, const char* txt, int reclen, char* buf) {
  return encode_value(buf, reclen, start, width, type, dec, value, cstr(txt));
}
void MERDEC(const char* buf, const int& reclen, const int& start, const int& width, const int& type,
            const int& dec, double& value, FStr txt320, int& st) {
  std::string t;
  if (start <= 0) {
    // A related item without a record to come from.
    value = 0;
    txt320.blank();
    st = -3;
    return;
  }
  st = decode_value(buf, reclen, start, width, type, dec, value, t);
  txt320.assign(t);
}
int merdecC(const char* buf, int reclen, int start, int width, int type, int dec, double* value, char* txt321) {
  double v = 0;
  std::string t;
  const int st = start <= 0 ? -3 : decode_value(buf, reclen, start, width, type, dec, v, t);
  if (value) *value = v;
  copy_out(txt321, 321, t);
  return st;
}

void MERBIN(const int& ch, const int (&keydef)[4], const int& n, const double& value, CFStr text, int& found,
            int& recno) {
  Table* t = table_of(ch);
  found = 0;
  recno = 0;
  if (!t || t->reclen <= 0) return;
  const int count = std::min<int>(n > 0 ? n : static_cast<int>(t->file.count()), static_cast<int>(t->file.count()));
  std::vector<char> rec(static_cast<std::size_t>(t->reclen));
  const bool chr = keydef[2] == kChar;
  const std::string want = trim(text.view());
  int lo = 1, hi = count;
  std::string txt;
  double v = 0;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (t->file.read(mid, rec) != 0) return;
    decode_value(rec.data(), t->reclen, keydef[0], keydef[1], keydef[2], keydef[3], v, txt);
    const int cmp = chr ? txt.compare(want) : (v < value ? -1 : (v > value ? 1 : 0));
    if (cmp == 0) {
      found = 1;
      recno = mid;
      return;
    }
    if (cmp < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  recno = lo;
}

void INXITM(CFStr name, const int& ch, int (&def)[4], int& st) {
  Table* t = table_of(ch);
  st = -1;
  int k = 0;
  if (!t) return;
  const ItemDef* d = find_item(*t, name.view(), &k);
  if (!d) return;
  def[0] = d->position;
  def[1] = d->width;
  def[2] = d->type;
  def[3] = d->dec;
  const int n = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  std::vector<char> rec(static_cast<std::size_t>(std::max(t->reclen, 1)));
  struct E {
    std::string key;
    double num;
    int recno;
  };
  std::vector<E> es;
  es.reserve(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    if (get_record(*t, r, rec.data()) != 0) continue;
    E e{std::string(rec.data() + d->position - 1, static_cast<std::size_t>(d->width)), 0, r};
    std::string tx;
    decode_value(rec.data(), t->reclen, d->position, d->width, d->type, d->dec, e.num, tx);
    es.push_back(std::move(e));
  }
  const bool chr = d->type == kChar || d->type == kDate;
  std::stable_sort(es.begin(), es.end(), [chr](const E& a, const E& b) { return chr ? a.key < b.key : a.num < b.num; });
  base::RecordFile f;
  if (!f.create(index_file(*t, k), 120, {d->type, d->width, d->position, d->dec})) return;
  unsigned char hdr[8];
  base::put_be32(hdr, d->type);
  base::put_be32(hdr + 4, d->width);
  f.append({reinterpret_cast<const char*>(hdr), 8});
  for (const E& e : es) {
    std::string p = e.key;
    p.resize((p.size() + 3) / 4 * 4, ' ');
    unsigned char rn[4];
    base::put_be32(rn, e.recno);
    p.append(reinterpret_cast<const char*>(rn), 4);
    f.append({p.data(), p.size()});
  }
  if (!f.close()) return;
  std::vector<ItemDef> items = t->items;
  items[static_cast<std::size_t>(k - 1)].index = 1;
  st = update_items(*t, items);
}
int inxitmC(const char* name, int ch, int* def) {
  int d[4] = {}, st = 0;
  INXITM(CFStr(cstr(name)), ch, d, st);
  if (def) std::memcpy(def, d, sizeof d);
  return st;
}

void MEROD0(CFStr dirfile, const int& mode, int& unit, int& st) {
  unit = iopenC(std::string(dirfile.trimmed()).c_str(), kDirRecord, mode);
  st = unit > 0 ? 0 : -1;
}
int merod0C(const char* dirfile, int mode) { return iopenC(cstr(dirfile).c_str(), kDirRecord, mode); }
void IRDDIR(const int& unit, const int& n, char* rec380, int& st) { IREAD(unit, rec380, kDirRecord, n, st); }
int irddirC(int unit, int n, char* rec380) { return ireadC(unit, rec380, kDirRecord, n); }

void EXMERO(CFStr path, int& st) {
  const fs::path cov(trim(path.view()));
  const fs::path ws = cov.parent_path().empty() ? fs::path(".") : cov.parent_path();
  const fs::path md = mero_dir_of(ws);
  const std::string stem = upper(cov.filename().string()) + ".";
  st = -1;
  std::error_code ec;
  if (!fs::is_regular_file(md / "vok.dir", ec)) return;
  st = 0;
  DirLock lock(md, "vok", true);
  std::vector<RawRec> recs;
  if (!load_raw(md / "vok.dir", recs, nullptr)) {
    st = -1;
    return;
  }
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const DirEntry e = decode_dir(recs[i], static_cast<int>(i));
    if (e.free || !e.external || e.name.compare(0, stem.size(), stem) != 0) continue;
    const fs::path dat = table_file(md, "vok", static_cast<int>(i), "dat");
    std::ifstream in(dat, std::ios::binary);
    std::string s(4096, '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    s.resize(static_cast<std::size_t>(in.gcount()));
    const fs::path now = cov / fs::path(trim(s)).filename();
    if (now.string().size() > kPathWidth || !base::commit_file(dat, external_text(now))) st = -1;
  }
}

void KLMERO(CFStr cov, const int& code, int& st) {
  const fs::path c(trim(cov.view()));
  const fs::path ws = c.parent_path().empty() ? fs::path(".") : c.parent_path();
  const std::string stem = upper(c.filename().string()) + ".";
  st = 0;
  for (const DirEntry& e : list_tables(mero_dir_of(ws), "vok", stem))
    if (table_erase(ws.string(), "VOK", e.name, code == 2) != 0) st = -1;
}

// Drops an ordinary item of a table open in mode 2: the later items move
// up and every record is rewritten without the item's columns. Redefined
// items inside the dropped columns go with it. 0, or -1.
int DROPIT(const int& ch, CFStr name) {
  Table* t = table_of(ch);
  const std::string n = upper(trim(name.view()));
  if (!t || t->mode != 2 || n.empty()) return -1;
  const auto it = std::find_if(t->items.begin(), t->items.end(),
                               [&](const ItemDef& d) { return !d.redefined && upper(d.name) == n; });
  if (it == t->items.end()) return -1;
  const int from = it->position, width = it->width;
  const int to = from + width - 1;
  std::vector<ItemDef> items;
  for (const ItemDef& d : t->items) {
    if (&d == &*it) continue;
    if (d.redefined && d.position >= from && d.position + d.width - 1 <= to) continue;
    if (d.redefined && d.position <= to && d.position + d.width - 1 >= from) return -1;
    ItemDef e = d;
    if (e.position > to) e.position -= width;
    items.push_back(e);
  }
  const int oldlen = t->reclen;
  const int count = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  if (count == 0) return update_items(*t, items) == 0 ? 0 : -1;
  base::IndexedFile& src = t->file;
  const int st = replace_table(*t, items, t->external, t->data, [&](base::IndexedFile& out, int len) {
    std::string block;
    std::vector<char> rec(static_cast<std::size_t>(std::max(oldlen, 1)));
    for (int r = 1; r <= count; ++r) {
      if (src.read(r, rec) != 0) return false;
      std::string o(rec.data(), static_cast<std::size_t>(from - 1));
      o.append(rec.data() + to, static_cast<std::size_t>(oldlen - to));
      o.resize(static_cast<std::size_t>(len), ' ');
      block += o;
      if (block.size() > (1u << 20) || r == count) {
        if (::pwrite(out.fd(), block.data(), block.size(),
                     static_cast<off_t>(static_cast<std::int64_t>(r) * len - static_cast<std::int64_t>(block.size()))) !=
            static_cast<ssize_t>(block.size()))
          return false;
        block.clear();
      }
    }
    return true;
  });
  return st == 0 ? 0 : -1;
}

}  // namespace vm

// ---------------------------------------------------------------- roll-back and key searches

namespace vm {

using namespace vm::feat;

void MERRBK(const int& ch, int& st) {
  Table* t = table_of(ch);
  st = -1;
  if (!t || t->mode != 12) return;
  t->deleted = t->deleted_at_open;
  t->deleted_dirty = false;
  st = 0;
}

namespace {

bool key_matches(const Table& t, const char* rec, const int (&d)[4], double value, const std::string& want) {
  double v = 0;
  std::string txt;
  if (decode_value(rec, t.reclen, d[0], d[1], d[2], d[3], v, txt) != 0) return false;
  if (d[2] == kChar || d[2] == kDate) return trim(txt) == want;
  return v == value;
}

bool key_def_ok(const Table& t, const int (&d)[4]) {
  return d[0] >= 1 && d[1] >= 1 && d[0] - 1 + d[1] <= t.reclen;
}

}  // namespace

void MERLIN(const int& ch, const int (&keydef)[4], const int& from, const double& value, CFStr text, int& found,
            int& recno) {
  Table* t = table_of(ch);
  found = 0;
  recno = 0;
  if (!t || t->reclen <= 0 || !key_def_ok(*t, keydef)) return;
  const std::string want = trim(text.view());
  std::vector<char> rec(static_cast<std::size_t>(t->reclen));
  const int n = static_cast<int>(t->file.count());
  for (int r = std::max(from, 1); r <= n; ++r) {
    if (get_record(*t, r, rec.data()) != 0) continue;
    if (key_matches(*t, rec.data(), keydef, value, want)) {
      found = 1;
      recno = r;
      return;
    }
  }
}

void MERSIX(const int& ch, const int (&keydef)[4], const double& value, CFStr text, int& found, int& recno) {
  Table* t = table_of(ch);
  found = 0;
  recno = 0;
  if (!t || t->reclen <= 0 || !key_def_ok(*t, keydef)) return;
  // The index of the item that starts where the key does.
  int k = 0;
  for (std::size_t i = 0; i < t->items.size(); ++i)
    if (t->items[i].position == keydef[0] && t->items[i].width == keydef[1]) {
      k = static_cast<int>(i) + 1;
      break;
    }
  base::RecordFile f;
  std::error_code ec;
  const bool chr = keydef[2] == kChar || keydef[2] == kDate;
  const std::string want = trim(text.view());
  if (k == 0 || !fs::exists(index_file(*t, k), ec) || !f.open(index_file(*t, k), 1) || f.count() < 1) {
    MERLIN(ch, keydef, 1, value, text, found, recno);
    return;
  }
  const std::size_t keylen = (static_cast<std::size_t>(keydef[1]) + 3) / 4 * 4;
  std::vector<char> entry;
  // Entry e (1 based, after the header record): its key and record number;
  // false when the entry is damaged.
  auto read_entry = [&](std::int64_t e, int& cmp, int& rn) {
    if (f.read(e + 1, entry) != 0 || entry.size() != keylen + 4) return false;
    rn = base::get_be32(reinterpret_cast<const unsigned char*>(entry.data() + keylen));
    std::vector<char> fake(static_cast<std::size_t>(keydef[1]));
    std::memcpy(fake.data(), entry.data(), fake.size());
    double v = 0;
    std::string txt;
    if (decode_value(fake.data(), keydef[1], 1, keydef[1], keydef[2], keydef[3], v, txt) != 0) return false;
    if (chr) {
      // The index holds the raw text of the field, sorted as bytes.
      std::string raw(fake.data(), fake.size());
      std::string w = want;
      w.resize(raw.size(), ' ');
      cmp = raw.compare(w);
    } else {
      cmp = v < value ? -1 : (v > value ? 1 : 0);
    }
    return true;
  };
  const std::int64_t entries = f.count() - 1;
  std::int64_t lo = 1, hi = entries;
  int cmp = 0, rn = 0;
  // The first entry not below the key.
  while (lo <= hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (!read_entry(mid, cmp, rn)) {
      MERLIN(ch, keydef, 1, value, text, found, recno);
      return;
    }
    if (cmp < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  std::vector<char> rec(static_cast<std::size_t>(t->reclen));
  for (std::int64_t e = lo; e <= entries; ++e) {
    if (!read_entry(e, cmp, rn)) break;
    if (cmp != 0) break;
    // An index built before later changes may name a deleted or changed record.
    if (get_record(*t, rn, rec.data()) == 0 && key_matches(*t, rec.data(), keydef, value, want)) {
      found = 1;
      recno = rn;
      return;
    }
  }
  // Nothing current under the key. An index that counts other records than
  // the table now holds is stale, and the records themselves decide.
  const std::int64_t live = t->file.count() - static_cast<std::int64_t>(t->deleted.size());
  if (entries != live) MERLIN(ch, keydef, 1, value, text, found, recno);
}

}  // namespace vm
>>>>>>> library-access
