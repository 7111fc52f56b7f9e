// The channels of MERO tables: tables opened, made, listed, closed and
// erased, and their data files.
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
#include "vmbase/safe_path.hpp"
#include "vmbase/vfile.hpp"
#include "vmbase/text.hpp"
#include <functional>

namespace fs = std::filesystem;

namespace vm::feat {

using base::get_be16;
using base::get_be32;
using base::put_be16;
using base::put_be32;

namespace detail {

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

// `set_gone` tells whether the number's deleted-record list is known to be
// gone (removed, or not there).
int write_new_table_files(const fs::path& merodir, const std::string& user, int number,
                          const std::vector<ItemDef>& items, bool external, const fs::path& extdata, bool& set_gone) {
  // The files of the new number are flushed one by one and their names
  // together, once, before the directory names the table.
  constexpr base::EntrySync later = base::EntrySync::later;
  const fs::path nit = table_file(merodir, user, number, "nit"), dat = table_file(merodir, user, number, "dat");
  // A file that cannot be written is reported with the system's reason, and
  // what was written under the number goes again: no entry names it.
  const auto fail = [&](const fs::path& file) {
    const int why = errno;
    report_file("MERO table", std::string("cannot write: ") + std::strerror(why != 0 ? why : ENOSPC), file);
    std::error_code gone;
    fs::remove(nit, gone);
    fs::remove(dat, gone);
    return -1;
  };
  errno = 0;
  if (!base::commit_file(nit, item_file_bytes(items), later)) return fail(nit);
  std::error_code ec;
  fs::remove(table_file(merodir, user, number, "set"), ec);
  set_gone = !ec;
  errno = 0;
  if (external) {
    if (!base::commit_file(dat, external_text(merodir, extdata), later)) return fail(dat);
    errno = 0;
    if (!fs::exists(extdata, ec) && !base::commit_file(extdata, "")) return fail(extdata);
  } else if (!base::commit_file(dat, "", later)) {
    return fail(dat);
  }
  // In an import batch the directory names them only after the batch's
  // flush of everything it wrote.
  if (!base::batch::open()) base::sync_directory(merodir);
  return 0;
}

}  // namespace detail
using namespace detail;

bool read_directory(const fs::path& dirfile, std::vector<DirEntry>& out, int* tail) {
  DirRecords recs;
  if (!recs.load(dirfile, tail)) return false;
  out.clear();
  out.reserve(recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) out.push_back(decode_dir(recs[i], static_cast<int>(i)));
  return true;
}

bool create_mero_dir(const fs::path& workspace) {
  std::error_code ec;
  const fs::path md = mero_dir_of(workspace);
  // The directory was there or is made (anything else there is an error),
  // never writable by others. One found there is used only when it is this
  // user's or root's: in a sticky workspace another user may have made the
  // name first, or put a link at it (the tables would go where she wants).
  if (::mkdir(md.c_str(), base::safe::new_folder_mode()) != 0) {
    if (errno != EEXIST) return false;
    if (const auto r = base::safe::own_entry_refused(md.string())) {
      base::safe::report_refusal(*r);
      return false;
    }
  }
  if (!fs::is_directory(md, ec) || base::safe::refused_link(md.string())) return false;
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

namespace detail {

// external_target() of an external data file holding `s` (at most its
// first 4096 bytes read). `checked` (when given) is a path already found
// inside the workspace: a stored path that is it is not looked at again.
fs::path external_target_of(const fs::path& merodir, const std::string& s, const fs::path* checked = nullptr) {
  const std::string text = trim(s);
  if (text.empty() || text.size() > kPathWidth || text.find('\0') != std::string::npos) return {};
  const fs::path ws = merodir.parent_path();
  fs::path p(text);
  if (p.is_relative()) p = ws / p;
  if (!(checked && p == *checked) && !inside(ws, p)) return {};
  std::error_code ec;
  if (p.extension() == ".new" && !fs::exists(p, ec)) p.replace_extension();
  return p;
}

}  // namespace detail

fs::path external_target(const fs::path& merodir, const fs::path& datfile) {
  // Read straight through a descriptor: every external table of a workspace
  // is looked at when a coverage's tables are listed.
  const int fd = base::safe::open_input(datfile.string()).fd.release();
  if (fd < 0) return {};
  std::string s(4096, '\0');
  std::size_t got = 0;
  while (got < s.size()) {
    const ssize_t n = ::read(fd, s.data() + got, s.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  s.resize(got);
  return external_target_of(merodir, s);
}

void remove_orphan_tables(const fs::path& workspace) {
  const fs::path md = mero_dir_of(workspace);
  DirLock lock(md, "vok", true);
  DirRecords recs;
  if (!recs.load(dir_file(md, "VOK"))) return;
  std::vector<char> used(recs.size(), 0);
  for (std::size_t i = 0; i < recs.size(); ++i) used[i] = dir_free(recs[i]) ? 0 : 1;
  std::error_code ec;
  std::vector<fs::path> orphans;
  for (const auto& e : fs::directory_iterator(md, ec)) {
    const std::string f = e.path().filename().string();
    const std::size_t dot = f.find('.');
    if (f.rfind("vok", 0) != 0 || dot == std::string::npos || dot < 7 || dot > 8) continue;
    std::size_t n = 0;
    bool digits = true;
    for (std::size_t k = 3; k < dot; ++k) {
      digits = digits && f[k] >= '0' && f[k] <= '9';
      n = n * 10 + static_cast<std::size_t>(f[k] - '0');
    }
    // Only a file of this user's own: one another user put there is no
    // table a run of this user's left.
    struct stat st {};
    if (digits && (n >= used.size() || !used[n]) && ::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      orphans.push_back(e.path());
  }
  for (const fs::path& p : orphans) fs::remove(p, ec);
}

std::vector<DirEntry> list_tables(const fs::path& merodir, std::string_view user, std::string_view prefix) {
  std::vector<DirEntry> out;
  DirLock lock(merodir, user, false);
  DirRecords recs;
  if (!recs.load(dir_file(merodir, user))) return out;
  const std::string pre = upper(prefix);
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (!dir_free(recs[i]) && dir_name(recs[i]).substr(0, pre.size()) == pre)
      out.push_back(decode_dir(recs[i], static_cast<int>(i)));
  return out;
}

namespace {

// coverage_tables(), and with `by_name` false only the external tables
// whose data lies in the coverage's directory.
std::vector<DirEntry> tables_of_coverage(const fs::path& merodir, std::string_view user, const fs::path& coverage,
                                         bool by_name) {
  const std::string stem = upper(coverage.filename().string()) + ".";
  std::vector<DirEntry> out;
  // Whether a directory is the coverage's, each asked once: the external
  // tables of a workspace lie in a few coverage directories.
  struct stat cov {};
  const bool cov_found = ::stat(coverage.c_str(), &cov) == 0;
  std::map<std::string, bool> is_coverage;
  const auto same_as_coverage = [&](const fs::path& dir) {
    const auto [it, fresh] = is_coverage.try_emplace(dir.native(), false);
    if (fresh) {
      struct stat st {};
      it->second = cov_found && ::stat(dir.c_str(), &st) == 0 && st.st_dev == cov.st_dev && st.st_ino == cov.st_ino;
    }
    return it->second;
  };
  for (DirEntry& e : list_tables(merodir, user)) {
    bool of_cov = by_name && e.name.compare(0, stem.size(), stem) == 0;
    if (!of_cov && e.external) {
      const fs::path data = external_target(merodir, table_file(merodir, user, e.number, "dat"));
      of_cov = !data.empty() && same_as_coverage(data.parent_path());
    }
    if (of_cov) out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::vector<DirEntry> coverage_tables(const fs::path& merodir, std::string_view user, const fs::path& coverage) {
  return tables_of_coverage(merodir, user, coverage, true);
}

std::vector<DirEntry> tables_kept_in(const fs::path& merodir, std::string_view user, const fs::path& dir) {
  return tables_of_coverage(merodir, user, dir, false);
}

namespace detail {

int open_in(const fs::path& md, bool has_vok_dir, const std::string& user, const std::string& name, int mode, int& ch,
            int& nrec, int& reclen);
int open_made(const fs::path& md, const std::string& user, int slot, const RawRec& entry, const std::string& item_bytes,
              const fs::path& extdata, bool set_gone, int& ch);
void flush_tables();

int create_impl(const std::string& dir, const std::string& user_in, const std::string& name_in,
                const std::vector<ItemDef>& items_in, bool external, const fs::path& extdata, int& ch) {
  const std::string user = user_in.empty() ? "VOK" : upper(user_in);
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(dir, has_vok_dir);
  return create_in(md, has_vok_dir, user, name_in, items_in, external, extdata, ch);
}

int create_in(const fs::path& md, bool has_vok_dir, const std::string& user, const std::string& name_in,
              const std::vector<ItemDef>& items_in, bool external, const fs::path& extdata, int& ch) {
  ch = 0;
  const std::string name = upper(name_in);
  if (!valid_name(name, kTableWidth) || user.size() > kUserWidth) return -1;
  // No more items than the item file is read back with.
  if (items_in.size() > static_cast<std::size_t>(kMaxItems)) return -1;
  const fs::path df = dir_file(md, user);
  if (!has_dir_file(md, user, has_vok_dir)) return -2;
  std::vector<ItemDef> items = items_in;
  for (ItemDef& d : items) {
    if (!valid_name(d.name, kItemWidth) || !width_ok(d.type, d.width) || !decimals_ok(d.dec)) return -1;
  }
  if (external) {
    if (extdata.string().size() > kPathWidth || !inside(md.parent_path(), extdata)) {
      report_file("MERDEF", "External data outside the workspace", extdata);
      return -1;
    }
  }
  // What the open below writes first is written before the directory is
  // locked: items another channel holds back take their own lock, which
  // must not wait on this one.
  flush_tables();
  {
    DirLock lock(md, user, true);
    DirRecords recs;
    if (!recs.load(df)) return -2;
    if (recs.find(name) >= 0) return 1;
    const int slot = recs.free_slot();
    if (slot < 0) return -1;
    bool set_gone = false;
    if (write_new_table_files(md, user, slot, items, external, extdata, set_gone) != 0) return -1;
    int nitems = 0;
    for (const ItemDef& d : items) nitems += d.redefined ? 0 : 1;
    const RawRec entry = encode_dir(name, user, slot, external, nitems, static_cast<int>(items.size()),
                                    record_length(items), external ? -1 : 0);
    recs.put(static_cast<std::size_t>(slot), entry);
    if (!recs.save()) return -1;
    // Opened for writing as the directory and the files just written name
    // it (under the lock they were written with).
    return open_made(md, user, slot, entry, item_file_bytes(items), extdata, set_gone, ch) == 0 ? 0 : -1;
  }
}

// Replaces the entry of an open table by a new one under a fresh file
// A table's data file is read and written through its channel's buffers
// while that channel is the only one on the file in this process; a second
// channel on the same file turns them off on both, so each sees the other's
// records at once.
void choose_buffering(Table& t) {
  bool shared = false;
  for (auto& [ch, other] : channels()) {
    if (other.get() == &t || !other->file.is_open()) continue;
    if (other->data == t.data || other->file.same_file(t.file)) {
      other->file.set_buffered(false);
      shared = true;
    }
  }
  t.file.set_buffered(!shared);
}

// Writes out every open table's buffered records (before a table is opened,
// so that what another channel wrote is on disk).
void flush_tables() {
  commit_all_pending_items();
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
  // A copy: `fill` may do anything before the directory is written.
  DirRecords recs;
  if (!recs.load(df, nullptr, true)) return -2;
  const int old = recs.find(t.name);
  if (old < 0) return -1;
  const int slot = recs.free_slot(old);
  if (slot < 0) return -1;
  const int newlen = record_length(items);
  const fs::path newdata = external ? extdata : table_file(t.merodir, t.user, slot, "dat");
  fs::path staged = newdata;
  if (external) staged += ".new";
  if (staged.string().size() > static_cast<std::size_t>(kPathWidth)) return -1;
  // A rewrite that fails before the directory is saved leaves none of the
  // new number's files behind (no directory names them).
  auto unmade = [&] {
    std::error_code ec;
    fs::remove(staged, ec);
    for (const char* ext : {"nit", "dat", "set"}) fs::remove(table_file(t.merodir, t.user, slot, ext), ec);
    return -1;
  };
  // Internal: data under the new number. External: a staged file renamed
  // onto the data path once the directory names the new entry.
  int count = -1;
  {
    base::IndexedFile nf;
    const bool in_batch = base::batch::adopt_if_new(staged);
    if (!nf.create(staged, std::max(newlen, 1)) || !fill(nf, newlen)) return unmade();
    if (!in_batch && ::fsync(nf.fd()) != 0) return unmade();
    // `fill` may write through the descriptor: the file's size tells.
    struct stat st {};
    if (!external && newlen > 0) {
      if (::fstat(nf.fd(), &st) != 0) return unmade();
      count = static_cast<int>(st.st_size / newlen);
    } else if (!external) {
      count = 0;
    }
  }
  if (!base::commit_file(table_file(t.merodir, t.user, slot, "nit"), item_file_bytes(items))) return unmade();
  // An external table's new entry names the staged data until it is renamed
  // into place (and a staged name that is gone means the rename was done).
  if (external && !base::commit_file(table_file(t.merodir, t.user, slot, "dat"), external_text(t.merodir, staged)))
    return unmade();
  int nitems = 0;
  for (const ItemDef& d : items) nitems += d.redefined ? 0 : 1;
  const std::vector<int> keep_deleted = t.deleted;
  if (!save_deleted(table_file(t.merodir, t.user, slot, "set"), keep_deleted)) return unmade();
  recs.put(static_cast<std::size_t>(slot),
           encode_dir(t.name, t.user, slot, external, nitems, static_cast<int>(items.size()), newlen, count));
  recs.put(static_cast<std::size_t>(old), free_dir());
  // (A directory not saved may name the new number all the same: held in
  // an import batch, or renamed in before a later step failed.)
  if (!recs.save()) return -1;
  std::error_code ec;
  if (external) {
    fs::rename(staged, newdata, ec);
    base::sync_directory(newdata.parent_path());
    if (ec || !base::commit_file(table_file(t.merodir, t.user, slot, "dat"), external_text(t.merodir, newdata)))
      return -1;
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
  t.items_pending = false;
  t.counted = count;
  if (!t.file.open(t.data, std::max(newlen, 1), t.mode)) return -3;
  lock_for_writing(t);
  choose_buffering(t);
  return 0;
}

}  // namespace detail
using namespace detail;

int table_create(const std::string& dir, const std::string& user, const std::string& name,
                 const std::vector<ItemDef>& items, int& ch) {
  return create_impl(dir, user, name, items, false, {}, ch);
}

int table_create_external(const std::string& dir, const std::string& user, const std::string& name,
                          const std::vector<ItemDef>& items, const fs::path& data, int& ch) {
  return create_impl(dir, user, name, items, true, data, ch);
}

namespace detail {

int finish_open(const fs::path& md, const std::string& user, std::unique_ptr<Table> t, int& ch, int& nrec, int& reclen);

// The open table `t` names the entry `e` (number `number`) of the MERO
// directory `md` for `user`, opened in `mode`.
void describe_table(Table& t, const fs::path& md, const std::string& user, const DirEntry& e, int number, int mode) {
  t.merodir = md;
  t.workspace = md.parent_path();
  t.user = user;
  t.name = e.name;
  t.number = number;
  t.external = e.external;
  t.mode = mode;
  t.counted = e.external ? -1 : e.count;
}

namespace {

// The bytes of `count` records of `reclen` bytes.
std::uintmax_t counted_size(int count, int reclen) {
  return static_cast<std::uintmax_t>(std::max(count, 0)) * static_cast<std::uintmax_t>(std::max(reclen, 0));
}

// What a data file of `size` bytes is beside the records it should hold.
std::string size_words(std::uintmax_t size, int count, int reclen) {
  return "is " + std::to_string(size) + " bytes, not the " + std::to_string(counted_size(count, reclen)) + " of its " +
         std::to_string(count) + " records of " + std::to_string(reclen) + " bytes";
}

// Whether a channel (of this process or another) holds the data file open
// for writing: it counts the records it wrote only at its close.
bool being_written(const Table& t) {
  const int fd = t.file.fd();
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

}  // namespace

void lock_for_writing(Table& t) {
  // A file system without locks leaves every longer file taken for damage.
  if (t.mode == 2 && t.file.is_open()) ::flock(t.file.fd(), LOCK_SH);
}

// Opens the data file of `t` (IndexedFile mode `file_mode`) and checks its
// size against the record length and against the records the directory
// entry counts; false, with the message, when either fails. A file longer
// than the entry counts is damaged unless a channel writes it.
bool open_data_file(Table& t, int file_mode) {
  if (!t.file.open(t.data, std::max(t.reclen, 1), file_mode)) {
    report_file("MEROPN", "Cannot open data file", t.data);
    return false;
  }
  // The size the open found (the file is not written between).
  const std::uintmax_t size = static_cast<std::uintmax_t>(t.file.size());
  if ((t.reclen > 0 && size % static_cast<std::uintmax_t>(t.reclen) != 0) || (t.reclen == 0 && size != 0)) {
    report_file("MEROPN", "Data file size does not match the record length", t.data);
    return false;
  }
  const std::uintmax_t counted = counted_size(t.counted, t.reclen);
  if (t.counted >= 0 && size != counted && (size < counted || !being_written(t))) {
    report_file("MEROPN", "Data file of table " + t.name + " " + size_words(size, t.counted, t.reclen), t.data);
    return false;
  }
  if (file_mode == 2) lock_for_writing(t);
  return true;
}

// table_open() in the MERO directory `md` that resolve_mero_dir() named
// (`has_vok_dir` what it found there), for `user` in capitals.
int open_in(const fs::path& md, bool has_vok_dir, const std::string& user, const std::string& name, int mode, int& ch,
            int& nrec, int& reclen) {
  ch = 0;
  nrec = reclen = 0;
  const fs::path df = dir_file(md, user);
  if (!has_dir_file(md, user, has_vok_dir)) return ch = -2;
  flush_tables();
  auto t = std::make_unique<Table>();
  {
    DirLock lock(md, user, false);
    DirRecords recs;
    if (!recs.load(df)) {
      report_file("MEROPN", "Cannot read the table directory", df);
      return ch = -2;
    }
    const int i = recs.find(name);
    if (i < 0) return ch = -1;
    const DirEntry e = decode_dir(recs[static_cast<std::size_t>(i)], i);
    // Mode 12 deletes records and can roll the deletions back (MERRBK).
    describe_table(*t, md, user, e, i, mode == 2 || mode == 12 ? mode : 1);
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
    if (!open_data_file(*t, t->mode == 2 ? 2 : 1)) return ch = -3;
    if (!load_deleted(table_file(md, user, i, "set"), t->deleted)) {
      report_file("MEROPN", "Damaged deleted-record list", table_file(md, user, i, "set"));
      return ch = -3;
    }
    t->deleted_at_open = t->deleted;
  }
  return finish_open(md, user, std::move(t), ch, nrec, reclen);
}

// open_in() in mode 2 of the table just made in slot `slot` (the directory
// entry `entry`, the item file `item_bytes`, the external data `extdata`)
// under the directory's lock: what open_in() would read back from the
// directory, the item file and the external data file is taken from what
// was written, and the deleted-record list is read only when it could not
// be removed. The open tables were flushed before the lock was taken.
int open_made(const fs::path& md, const std::string& user, int slot, const RawRec& entry, const std::string& item_bytes,
              const fs::path& extdata, bool set_gone, int& ch) {
  ch = 0;
  int nrec = 0, reclen = 0;
  auto t = std::make_unique<Table>();
  const DirEntry e = decode_dir(entry, slot);
  describe_table(*t, md, user, e, slot, 2);
  const fs::path nit = table_file(md, user, slot, "nit");
  if (!parse_items(item_bytes, t->items, t->nitems, t->reclen) || static_cast<int>(t->items.size()) < e.total) {
    report_file("MEROPN", "Damaged item file", nit);
    return ch = -3;
  }
  const fs::path dat = table_file(md, user, slot, "dat");
  if (t->external) {
    // create_in() found `extdata` inside the workspace.
    t->data = external_target_of(md, external_text(md, extdata), &extdata);
    if (t->data.empty()) {
      report_file("MEROPN", "Bad external data path in", dat);
      return ch = -3;
    }
  } else {
    t->data = dat;
  }
  if (!open_data_file(*t, 2)) return ch = -3;
  if (!set_gone && !load_deleted(table_file(md, user, slot, "set"), t->deleted)) {
    report_file("MEROPN", "Damaged deleted-record list", table_file(md, user, slot, "set"));
    return ch = -3;
  }
  t->deleted_at_open = t->deleted;
  return finish_open(md, user, std::move(t), ch, nrec, reclen);
}

}  // namespace detail

std::string data_file_fault(const fs::path& merodir, std::string_view user, const DirEntry& e) {
  if (e.free || e.external || e.count < 0) return {};
  const fs::path dat = table_file(merodir, user, e.number, "dat");
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(dat, ec);
  if (ec || size == counted_size(e.count, e.reclen)) return {};
  return e.name + ": data file " + dat.string() + " " + size_words(size, e.count, e.reclen);
}

namespace detail {

int records_on_disk(Table& t) {
  if (!t.file.is_open()) return -1;
  if (t.reclen <= 0) return 0;
  // The descriptor writes out what the channel gathered.
  const int fd = t.file.fd();
  struct stat st {};
  if (fd < 0 || !t.file.flush() || ::fstat(fd, &st) != 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(st.st_size / t.reclen, base::kMaxRecordNumber));
}

bool record_count(Table& t, int count) {
  if (count < 0 || t.external) return false;
  DirLock lock(t.merodir, t.user, true);
  DirRecords recs;
  if (!recs.load(dir_file(t.merodir, t.user))) return false;
  // Another run may have erased the table and taken its number since.
  if (t.number < 0 || recs.find(t.name) != t.number) return true;
  RawRec r;
  std::memcpy(r.data(), recs[static_cast<std::size_t>(t.number)], kDirRecord);
  if (decode_dir(r, t.number).count == count) return true;
  put_be32(reinterpret_cast<unsigned char*>(r.data()) + dir_field::kCount, count);
  std::memcpy(r.data() + dir_field::kCounted, "RC", dir_field::kCountedWidth);
  recs.put(static_cast<std::size_t>(t.number), r);
  if (!recs.save()) return false;
  t.counted = count;
  return true;
}

// The end of an open, once the table's files are read: a staged external
// rewrite finished, and the channel taken.
int finish_open(const fs::path& md, const std::string& user, std::unique_ptr<Table> t, int& ch, int& nrec,
                int& reclen) {
  std::error_code ec;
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
      base::commit_file(table_file(md, user, t->number, "dat"), external_text(md, final));
    }
  }
  reclen = t->reclen;
  nrec = t->reclen > 0 ? static_cast<int>(t->file.count()) : 0;
  t->opened_count = nrec;
  t->serial = next_serial();
  if (t->file.is_open()) choose_buffering(*t);
  ch = add_channel(std::move(t));
  if (ch < 0) nrec = reclen = 0;
  return ch > 0 ? 0 : ch;
}

}  // namespace detail

int table_open(const std::string& dir, const std::string& user_in, const std::string& name, int mode, int& ch,
               int& nrec, int& reclen) {
  const std::string user = user_in.empty() ? "VOK" : upper(user_in);
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(dir, has_vok_dir);
  return open_in(md, has_vok_dir, user, name, mode, ch, nrec, reclen);
}

int table_close(int ch) {
  Table* t = table_of(ch);
  if (!t) return -1;
  int st = 0;
  t->item_batch = 0;
  if (commit_pending_items(*t) != 0) st = -1;
  // The records first, then the deleted list that refers to them.
  if (t->file.is_open() && !t->file.flush()) {
    // The records gathered on the channel reach the file only here.
    const std::string& why = t->file.error();
    report_file("MERO table", why.empty() ? std::string_view("cannot write") : std::string_view(why), t->data);
    st = -1;
  }
  if ((t->mode == 2 || t->mode == 12) && t->deleted_dirty) {
    DirLock lock(t->merodir, t->user, true);
    if (!save_deleted(table_file(t->merodir, t->user, t->number, "set"), t->deleted)) st = -1;
  }
  if (t->mode == 2 && t->wrote && t->file.is_open() && !base::batch::owns_file(t->data)) ::fsync(t->file.fd());
  // The directory entry counts the records written, once they are on disk:
  // a data file found shorter or longer than that is damaged.
  if (st == 0 && t->mode == 2 && t->wrote && !t->external) {
    const int n = records_on_disk(*t);
    if (n >= 0 && n != t->counted && !record_count(*t, n)) st = -1;
  }
  channels().erase(ch);
  return st;
}

int table_erase(const std::string& dir, const std::string& user_in, const std::string& name, bool keep_external) {
  const std::string user = user_in.empty() ? "VOK" : upper(user_in);
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(dir, has_vok_dir);
  return erase_in(md, has_vok_dir, user, name, keep_external);
}

namespace detail {

int erase_in(const fs::path& md, bool has_vok_dir, const std::string& user, const std::string& name, bool keep_external,
             const std::vector<std::string>* listing) {
  const fs::path df = dir_file(md, user);
  std::error_code ec;
  if (!has_dir_file(md, user, has_vok_dir)) return -2;
  fs::path extdata;
  int slot = -1;
  {
    DirLock lock(md, user, true);
    DirRecords recs;
    if (!recs.load(df)) return -2;
    slot = recs.find(name);
    if (slot < 0) return -1;
    const DirEntry e = decode_dir(recs[static_cast<std::size_t>(slot)], slot);
    if (e.external && !keep_external) extdata = external_target(md, table_file(md, user, slot, "dat"));
    recs.put(static_cast<std::size_t>(slot), free_dir());
    if (!recs.save()) return -1;
  }
  for (const char* ext : {"dat", "nit", "set"}) fs::remove(table_file(md, user, slot, ext), ec);
  char stem[32];
  std::snprintf(stem, sizeof stem, "%s%04dr.", lower(user).c_str(), slot);
  std::vector<fs::path> idx;
  if (listing) {
    for (const std::string& f : *listing)
      if (f.rfind(stem, 0) == 0) idx.push_back(md / f);
  } else {
    for (const auto& de : fs::directory_iterator(md, ec))
      if (de.path().filename().string().rfind(stem, 0) == 0) idx.push_back(de.path());
  }
  for (const fs::path& x : idx) fs::remove(x, ec);
  if (!extdata.empty()) fs::remove(extdata, ec);
  return 0;
}

}  // namespace detail

int register_external(const fs::path& workspace, const std::string& name, const std::vector<ItemDef>& items,
                      const fs::path& data, bool replace) {
  // The MERO directory is located once for both.
  bool has_vok_dir = false;
  const fs::path md = resolve_mero_dir(workspace.string(), has_vok_dir);
  if (replace) erase_in(md, has_vok_dir, "VOK", name, true);
  int ch = 0;
  const int st = create_in(md, has_vok_dir, "VOK", name, items, true, data, ch);
  if (st == 0) table_close(ch);
  return st;
}

}  // namespace vm::feat
