// The MERO directory and its tables: registry records, item files, data
// files, channels and the records and items on a channel.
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

std::string upper(std::string_view s) { return base::upper(s); }
std::string lower(std::string_view s) { return base::lower(s); }
std::string trim(std::string_view s) {
  return base::trim_start(base::trim_end(s, std::string_view(" \t\0\n", 4)), " \t");
}

void report_file(std::string_view routine, std::string_view what, const fs::path& file) {
  MESCHR(CFStr(std::string(what)));
  MESCHR(CFStr(file.string()));
  MESRTN(CFStr(std::string(routine)));
  NONFTL("%1%: %2%");
}

namespace {

// fs::weakly_canonical(fs::absolute(p)), with a few system calls whatever
// the depth: the longest existing leading part of the path is opened
// (following links as the kernel does) and named by its descriptor; the
// rest is appended and the whole made normal. Where the descriptor's name
// cannot be read (no /proc), the library's walk does the work.
fs::path resolved(const fs::path& p, std::error_code& ec) {
  const fs::path a = fs::absolute(p, ec);
  if (ec) return {};
  fs::path head = a;
  std::vector<fs::path> tail;
  for (;;) {
    const int fd = ::open(head.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
      char link[4096];
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      const ssize_t n = ::readlink(self.c_str(), link, sizeof link);
      ::close(fd);
      if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link || link[0] != '/') break;
      fs::path r(std::string(link, static_cast<std::size_t>(n)));
      if (tail.empty()) return r;
      for (auto it = tail.rbegin(); it != tail.rend(); ++it) r /= *it;
      return r.lexically_normal();
    }
    // Only a part that is not there is stepped over; any other failure is
    // left to the library's walk, which reports it.
    if ((errno != ENOENT && errno != ENOTDIR) || !head.has_relative_path()) break;
    tail.push_back(head.filename());
    head = head.parent_path();
  }
  return fs::weakly_canonical(a, ec);
}

bool same_inode(const fs::path& p, const struct stat& known) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && st.st_dev == known.st_dev && st.st_ino == known.st_ino;
}

// The directory a check is against (the workspace of every table a run
// opens, asked about again and again), as resolved() found it the last
// time: kept while both the path asked and the path found name the
// directory found then. `known` tells that it was kept; what it gives
// then may be out of date (a directory moved since), never wrong where it
// is a leading part of a path resolved now (see inside()).
fs::path resolved_base(const fs::path& base, bool& known, std::error_code& ec) {
  struct Last {
    fs::path asked, found;
    struct stat st {};
  };
  thread_local Last last;
  known = false;
  const fs::path a = fs::absolute(base, ec);
  if (ec) return {};
  if (!last.found.empty() && a == last.asked && same_inode(a, last.st) && same_inode(last.found, last.st)) {
    known = true;
    return last.found;
  }
  fs::path r = resolved(a, ec);
  if (ec) return {};
  struct stat st {};
  if (::stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) last = Last{a, r, st};
  return r;
}

bool leads(const fs::path& b, const fs::path& q) {
  auto bi = b.begin(), qi = q.begin();
  for (; bi != b.end(); ++bi, ++qi) {
    if (bi->empty()) continue;
    if (qi == q.end() || *bi != *qi) return false;
  }
  return true;
}

}  // namespace

bool inside(const fs::path& base, const fs::path& p) {
  std::error_code ec;
  const fs::path q = resolved(p, ec);
  if (ec) return false;
  // No path names the working directory (as the parent of a MERO directory
  // named by itself, relative to it).
  const fs::path given = base.empty() ? fs::path(".") : base;
  bool known = false;
  const fs::path b = resolved_base(given, known, ec);
  if (ec) return false;
  // A kept directory that leads `q` is the directory `base` names: `q` has
  // no link in it, so neither has that leading part, which names the
  // directory the kept one was. One that does not lead it may be out of
  // date: the directory is resolved again.
  if (leads(b, q)) return true;
  if (!known) return false;
  const fs::path now = resolved(fs::absolute(given, ec), ec);
  return !ec && leads(now, q);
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

fs::path resolve_mero_dir(const std::string& dir, bool& has_vok_dir) {
  const fs::path d = dir.empty() ? fs::path(".") : fs::path(dir);
  std::error_code ec;
  const std::string leaf = lower(d.filename().string());
  has_vok_dir = true;
  if (fs::is_regular_file(d / "vok.dir", ec)) return d;
  // A directory named for a MERO directory that is itself a workspace (a
  // library's "access" directory built as one) keeps its tables in mero/.
  if (fs::is_regular_file(d / "mero" / "vok.dir", ec)) return d / "mero";
  // Either answer below names a directory whose vok.dir was looked for.
  has_vok_dir = false;
  if (leaf == "mero" || leaf == "access" || leaf == "monitor") return d;
  return d / "mero";
}

fs::path resolve_mero_dir(const std::string& dir) {
  bool has_vok_dir = false;
  return resolve_mero_dir(dir, has_vok_dir);
}

bool has_dir_file(const fs::path& merodir, const std::string& user, bool has_vok_dir) {
  if (user == "VOK") return has_vok_dir;
  std::error_code ec;
  return fs::is_regular_file(dir_file(merodir, user), ec);
}

namespace detail {

// ---------------------------------------------------------------- locks

namespace {

// A lock file this process has open: its descriptor and the file it names.
struct LockFile {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};

// The lock files kept open, by the path they were opened by (at most a few
// MERO directories are worked in at once; past kKeptLockFiles the ones not
// locked now are closed).
constexpr std::size_t kKeptLockFiles = 16;
std::map<std::string, LockFile>& lock_files() {
  static std::map<std::string, LockFile> files;
  return files;
}

// The descriptor of the lock file `path` names now, opened (and made) as
// needed: a kept descriptor serves while the path still names its file, so
// that a directory deleted and made again, renamed, or a changed working
// directory gets the file there as an open would. -1 when it cannot be
// opened.
int lock_file_descriptor(const fs::path& path, const std::string& key) {
  auto& files = lock_files();
  auto it = files.find(key);
  if (it != files.end()) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_dev == it->second.dev && st.st_ino == it->second.ino)
      return it->second.fd;
    ::close(it->second.fd);
    files.erase(it);
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fd;  // used once, closed by its lock
  if (files.size() >= kKeptLockFiles) {
    for (auto k = files.begin(); k != files.end();) {
      if (held_dir_locks().count(k->first) != 0) {
        ++k;
        continue;
      }
      ::close(k->second.fd);
      k = files.erase(k);
    }
  }
  files[key] = LockFile{fd, st.st_dev, st.st_ino};
  return fd;
}

bool kept_lock_file(const std::string& key, int fd) {
  const auto it = lock_files().find(key);
  return it != lock_files().end() && it->second.fd == fd;
}

}  // namespace

DirLock::DirLock(const fs::path& merodir, std::string_view user, bool exclusive) {
  const fs::path lk = merodir / (lower(user.empty() ? "vok" : user) + ".lck");
  key = lk.string();
  if (held_dir_locks()[key]++ > 0) return;
  // An import batch holds the directories of its workspace from the first
  // it takes to its end (in a program handed the batch, the program that
  // handed it holds them): every change of the batch, its end included, is
  // made under the lock, and no other process changes them meanwhile.
  if (base::batch::hold_lock(lk)) return;
  fd = lock_file_descriptor(lk, key);
  if (fd >= 0) ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
}

DirLock::~DirLock() {
  auto it = held_dir_locks().find(key);
  if (it != held_dir_locks().end() && --it->second <= 0) held_dir_locks().erase(it);
  if (fd >= 0) {
    ::flock(fd, LOCK_UN);
    if (!kept_lock_file(key, fd)) ::close(fd);
  }
}

// ---------------------------------------------------------------- directory

RawRec free_dir();

namespace {

bool read_whole(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // In blocks: a directory is read at every change of it in a batch.
  out.clear();
  char block[16384];
  while (in.read(block, sizeof block) || in.gcount() > 0) out.append(block, static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// Record i of a directory's bytes, a free record past its end.
RawRec record_at(const std::string& bytes, std::size_t i) {
  if ((i + 1) * kDirRecord > bytes.size()) return free_dir();
  RawRec r;
  std::memcpy(r.data(), bytes.data() + i * kDirRecord, kDirRecord);
  return r;
}

// The end of an import batch: the directory it held is written as outside
// a batch. Entries another process changed on disk meanwhile stay as it
// left them unless the batch changed the same entry (then nothing is
// written and the batch's changes are lost: its files are orphans); the
// same change made by both is no clash.
bool commit_held_directory(const fs::path& dirfile, const std::string& before, const std::string& now) {
  DirLock lock(dirfile.parent_path(), dirfile.stem().string(), true);
  std::string disk;
  std::error_code ec;
  if (fs::exists(dirfile, ec) && !read_whole(dirfile, disk)) return false;
  if (disk == before) return base::commit_file(dirfile, now);
  const std::size_t n = std::max({before.size(), now.size(), disk.size()}) / kDirRecord;
  std::string out;
  out.reserve(n * kDirRecord);
  for (std::size_t i = 0; i < n; ++i) {
    const RawRec b = record_at(before, i), w = record_at(now, i), d = record_at(disk, i);
    if (w != b && d != b && w != d) {
      MESCHR(CFStr(dirfile.string()));
      NONFTL("Directory %1% changed by another process during the import");
      return false;
    }
    const RawRec& r = w != b ? w : d;
    out.append(r.data(), kDirRecord);
  }
  return base::commit_file(dirfile, out);
}

// Whether record i of `now` changes an entry that existed before the batch
// (`base`: the directory then): such a change is committed at once.
bool changes_old_entry(const std::string& base, const std::string& now, std::size_t i) {
  if ((i + 1) * kDirRecord > base.size()) return false;
  const char* b = base.data() + i * kDirRecord;
  if (dir_free(b)) return false;
  return (i + 1) * kDirRecord > now.size() || std::memcmp(now.data() + i * kDirRecord, b, kDirRecord) != 0;
}

bool changes_any_old_entry(const std::string& base, const std::string& now) {
  for (std::size_t i = 0; i < base.size() / kDirRecord; ++i)
    if (changes_old_entry(base, now, i)) return true;
  return false;
}

// The records of a directory read from `bytes` (as many as are seen).
std::size_t records_seen(const std::string& bytes) {
  return std::min<std::size_t>(bytes.size() / kDirRecord, kMaxTables + 1);
}

// The name of an entry as trim leaves it, without a copy.
std::string_view dir_name(const char* r) {
  std::size_t end = 32, start = 0;
  while (end > 0 && (r[end - 1] == ' ' || r[end - 1] == '\t' || r[end - 1] == '\0' || r[end - 1] == '\n')) --end;
  while (start < end && (r[start] == ' ' || r[start] == '\t')) ++start;
  return std::string_view(r + start, end - start);
}

}  // namespace

bool DirRecords::load(const fs::path& dirfile, int* tail, bool copy) {
  file_ = dirfile;
  own_.clear();
  held_ = nullptr;
  base_ = nullptr;
  settled_ = false;
  changes_.clear();
  // An import batch holds the directories it changed.
  const base::batch::HeldContent h = copy ? base::batch::HeldContent{} : base::batch::held_for_change(dirfile);
  if (h.now) {
    held_ = h.now;
    base_ = h.base;
    settled_ = h.settled;
    loaded_ = count_ = records_seen(*held_);
    if (tail) *tail = static_cast<int>(held_->size() % kDirRecord);
    return true;
  }
  if (const std::string* held = base::batch::held(dirfile)) {
    own_ = *held;
    loaded_ = count_ = records_seen(own_);
    if (tail) *tail = static_cast<int>(own_.size() % kDirRecord);
    return true;
  }
  std::ifstream in(dirfile, std::ios::binary);
  if (!in) return false;
  char block[16384];
  while (in.read(block, sizeof block) || in.gcount() > 0) own_.append(block, static_cast<std::size_t>(in.gcount()));
  loaded_ = count_ = records_seen(own_);
  // What the record-by-record read of the file left: the bytes of its last
  // read, a whole record when it stopped at the most records seen.
  if (tail)
    *tail = loaded_ > static_cast<std::size_t>(kMaxTables) ? kDirRecord : static_cast<int>(own_.size() % kDirRecord);
  return true;
}

const char* DirRecords::operator[](std::size_t i) const {
  for (const auto& [k, r] : changes_)
    if (k == i) return r.data();
  return (held_ ? *held_ : own_).data() + i * kDirRecord;
}

void DirRecords::put(std::size_t i, const RawRec& r) {
  for (auto& [k, c] : changes_)
    if (k == i) {
      c = r;
      return;
    }
  changes_.emplace_back(i, r);
}

namespace {
// Whether `r` is the entry found by the name `want` (upper case): its name
// as trim leaves it is `want` and it is not marked free. Names are compared
// in place: `want` lies at the record's start, after any blanks, and only
// what trim removes follows it.
bool entry_named(const char* r, std::string_view want) {
  std::size_t at = 0;
  while (at < 32 && (r[at] == ' ' || r[at] == '\t')) ++at;
  if (32 - at < want.size() || std::memcmp(r + at, want.data(), want.size()) != 0) return false;
  for (std::size_t k = at + want.size(); k < 32; ++k)
    if (r[k] != ' ' && r[k] != '\t' && r[k] != '\0' && r[k] != '\n') return false;
  return get_be16(reinterpret_cast<const unsigned char*>(r) + 62) != 1;
}
}  // namespace

int DirRecords::find(const std::string& name) const {
  const std::string want = upper(name);
  // A name trim would change is never an entry's: entries are found by
  // their names as trim leaves them.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\n'; };
  if (want.empty() || want.size() > 32 || want.front() == ' ' || want.front() == '\t' || blank(want.back())) return -1;
  for (std::size_t i = 0; i < count_; ++i)
    if (entry_named((*this)[i], want)) return static_cast<int>(i);
  return -1;
}

int DirRecords::free_slot(int avoid) {
  for (std::size_t i = 0; i < count_; ++i)
    if (static_cast<int>(i) != avoid && dir_free((*this)[i])) return static_cast<int>(i);
  if (count_ >= static_cast<std::size_t>(kMaxTables)) return -1;
  put(count_++, free_dir());
  return static_cast<int>(count_ - 1);
}

bool DirRecords::save() {
  std::string* bytes = held_ ? held_ : &own_;
  // The records seen, with the changes.
  bytes->resize(count_ * kDirRecord);
  for (const auto& [i, r] : changes_) std::memcpy(bytes->data() + i * kDirRecord, r.data(), kDirRecord);
  if (held_) {
    // Held in place: an entry of before the batch changed (one changed now,
    // or one left over from a change whose commit failed) is committed at
    // once, with everything the batch wrote so far.
    const std::string& now = *held_;
    bool at_once = false;
    if (!settled_) {
      at_once = changes_any_old_entry(*base_, now);
    } else {
      for (const auto& [i, r] : changes_) at_once = at_once || changes_old_entry(*base_, now, i);
      for (std::size_t i = count_; i < base_->size() / kDirRecord && !at_once; ++i)
        at_once = changes_old_entry(*base_, now, i);
    }
    changes_.clear();
    held_ = nullptr;
    if (!base::batch::held_changed(file_, commit_held_directory, !at_once)) return false;
    return at_once ? base::batch::flush() : true;
  }
  changes_.clear();
  if (base::batch::open()) {
    // Held until the batch ends; the file keeps what it named before.
    std::string disk;
    const std::string* before = base::batch::held_base(file_);
    std::error_code ec;
    if (!before && (!fs::exists(file_, ec) || read_whole(file_, disk))) before = &disk;
    if (before) {
      // An entry that existed before the batch, changed or removed, is
      // committed at once (with everything the batch wrote so far).
      const bool at_once = changes_any_old_entry(*before, own_);
      if (base::batch::hold(file_, *before, std::move(own_), commit_held_directory, !at_once))
        return at_once ? base::batch::flush() : true;
    }
  }
  return base::commit_file(file_, own_);
}

}  // namespace detail

void restore_freed_slots(const std::string& dir) {
  const fs::path dirfile = resolve_mero_dir(dir) / "vok.dir";
  const base::batch::HeldContent h = base::batch::held_for_change(dirfile);
  if (!h.now || !h.base || *h.now == *h.base) return;
  const std::string &now = *h.now, &before = *h.base;
  // The bytes after the last whole record are the file's own: kept only
  // when they are unchanged.
  const std::size_t records = before.size() / kDirRecord;
  if (now.size() < before.size() || now.size() % kDirRecord != before.size() % kDirRecord ||
      now.compare(now.size() - before.size() % kDirRecord, std::string::npos, before, records * kDirRecord,
                  std::string::npos) != 0)
    return;
  for (std::size_t i = 0; i < now.size() / kDirRecord; ++i) {
    const char* r = now.data() + i * kDirRecord;
    if (i < records && std::memcmp(r, before.data() + i * kDirRecord, kDirRecord) == 0) continue;
    if (!detail::dir_free(r) || (i < records && !detail::dir_free(before.data() + i * kDirRecord))) return;
  }
  *h.now = before;
  base::batch::held_changed(dirfile, detail::commit_held_directory, true);
}

namespace detail {

bool dir_free(const char* r) {
  if (get_be16(reinterpret_cast<const unsigned char*>(r) + 62) == 1) return true;
  // No name: trim leaves nothing only of blanks, tabs, NULs and newlines.
  for (std::size_t i = 0; i < 32; ++i)
    if (r[i] != ' ' && r[i] != '\t' && r[i] != '\0' && r[i] != '\n') return false;
  return true;
}

DirEntry decode_dir(const char* r, int number) {
  const auto* u = reinterpret_cast<const unsigned char*>(r);
  DirEntry e;
  e.name = std::string(dir_name(r));
  e.number = number;
  e.free = get_be16(u + 62) == 1 || e.name.empty();
  e.external = r[78] == 'X' && r[79] == 'X';
  e.nitems = get_be16(u + 40);
  e.total = get_be16(u + 42);
  e.reclen = get_be32(u + 44);
  return e;
}

RawRec encode_dir(const std::string& name, std::string_view user, int number, bool external, int nitems, int total,
                  int reclen, int count) {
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

// The items of an item file's bytes; false when damaged.
bool parse_items(const std::string& all, std::vector<ItemDef>& items, int& nitems, int& reclen) {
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

// Reads an item file; false when damaged.
bool load_items(const fs::path& nit, std::vector<ItemDef>& items, int& nitems, int& reclen) {
  std::ifstream in(nit, std::ios::binary);
  if (!in) return false;
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_items(all, items, nitems, reclen);
}

bool load_deleted(const fs::path& set, std::vector<int>& out) {
  out.clear();
  // No list (or none that opens) is no record deleted.
  std::ifstream in(set, std::ios::binary);
  if (!in) return true;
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

std::string external_text(const fs::path& merodir, const fs::path& data) {
  // A data file inside the workspace is named relative to it, so that the
  // workspace can be copied or moved as a directory.
  std::error_code ec;
  const fs::path ws = fs::absolute(merodir.parent_path().empty() ? fs::path(".") : merodir.parent_path(), ec);
  const fs::path abs = fs::absolute(data, ec);
  fs::path named = data;
  if (!ec && inside(ws, abs)) {
    const fs::path rel = abs.lexically_normal().lexically_relative(ws.lexically_normal());
    if (!rel.empty() && *rel.begin() != "..") named = rel;
  }
  std::string s = named.string();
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

// `set_gone` tells whether the number's deleted-record list is known to be
// gone (removed, or not there).
int write_new_table_files(const fs::path& merodir, const std::string& user, int number,
                          const std::vector<ItemDef>& items, bool external, const fs::path& extdata, bool& set_gone) {
  // The files of the new number are flushed one by one and their names
  // together, once, before the directory names the table.
  constexpr base::EntrySync later = base::EntrySync::later;
  if (!base::commit_file(table_file(merodir, user, number, "nit"), item_file_bytes(items), later)) return -1;
  std::error_code ec;
  fs::remove(table_file(merodir, user, number, "set"), ec);
  set_gone = !ec;
  if (external) {
    if (!base::commit_file(table_file(merodir, user, number, "dat"), external_text(merodir, extdata), later)) return -1;
    if (!fs::exists(extdata, ec) && !base::commit_file(extdata, "")) return -1;
  } else if (!base::commit_file(table_file(merodir, user, number, "dat"), "", later)) {
    return -1;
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
  // No error: the directory was there or is made (anything else there is
  // an error).
  fs::create_directories(md, ec);
  if (ec) return false;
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
  std::ifstream in(datfile, std::ios::binary);
  if (!in) return {};
  std::string s(4096, '\0');
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  s.resize(static_cast<std::size_t>(in.gcount()));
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
    if (digits && (n >= used.size() || !used[n]) && e.is_regular_file(ec)) orphans.push_back(e.path());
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

std::vector<DirEntry> coverage_tables(const fs::path& merodir, std::string_view user, const fs::path& coverage) {
  const std::string stem = upper(coverage.filename().string()) + ".";
  std::vector<DirEntry> out;
  std::error_code ec;
  for (DirEntry& e : list_tables(merodir, user)) {
    bool of_cov = e.name.compare(0, stem.size(), stem) == 0;
    if (!of_cov && e.external) {
      const fs::path data = external_target(merodir, table_file(merodir, user, e.number, "dat"));
      of_cov = !data.empty() && fs::equivalent(data.parent_path(), coverage, ec);
    }
    if (of_cov) out.push_back(std::move(e));
  }
  return out;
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
  // The directory entry counts the items in 16 bits.
  if (items_in.size() > static_cast<std::size_t>(kMaxItems)) return -1;
  const fs::path df = dir_file(md, user);
  if (!has_dir_file(md, user, has_vok_dir)) return -2;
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
    const RawRec entry =
        encode_dir(name, user, slot, external, nitems, static_cast<int>(items.size()), record_length(items), 0);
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
  {
    base::IndexedFile nf;
    const bool in_batch = base::batch::adopt_if_new(staged);
    if (!nf.create(staged, std::max(newlen, 1)) || !fill(nf, newlen)) return unmade();
    if (!in_batch && ::fsync(nf.fd()) != 0) return unmade();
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
           encode_dir(t.name, t.user, slot, external, nitems, static_cast<int>(items.size()), newlen, 0));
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
  if (!t.file.open(t.data, std::max(newlen, 1), t.mode)) return -3;
  choose_buffering(t);
  return 0;
}

}  // namespace detail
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
  if (reopen && t.file.open(t.data, std::max(newlen, 1), t.mode)) choose_buffering(t);
}

// Item-file-only change (no records to rewrite): the item file is the
// authority, the directory's counts follow it.
int update_items(Table& t, const std::vector<ItemDef>& items) {
  const fs::path df = dir_file(t.merodir, t.user);
  DirLock lock(t.merodir, t.user, true);
  if (!base::commit_file(table_file(t.merodir, t.user, t.number, "nit"), item_file_bytes(items))) return -1;
  DirRecords recs;
  apply_items(t, items);
  // The item file holds the whole list, also what a batch had kept back.
  t.items_pending = false;
  if (recs.load(df) && t.number < static_cast<int>(recs.size())) {
    recs.put(static_cast<std::size_t>(t.number),
             encode_dir(t.name, t.user, t.number, t.external, t.nitems, static_cast<int>(items.size()), t.reclen, 0));
    if (!recs.save()) return -1;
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

namespace {
std::uint64_t next_serial() {
  static std::uint64_t serial = 0;
  return ++serial;
}
}  // namespace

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
}

// Opens the data file of `t` (IndexedFile mode `file_mode`) and checks its
// size against the record length; false, with the message, when either
// fails.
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
  if (t->file.is_open() && !t->file.flush()) st = -1;
  if ((t->mode == 2 || t->mode == 12) && t->deleted_dirty) {
    DirLock lock(t->merodir, t->user, true);
    if (!save_deleted(table_file(t->merodir, t->user, t->number, "set"), t->deleted)) st = -1;
  }
  if (t->mode == 2 && t->wrote && t->file.is_open() && !base::batch::owns_file(t->data)) ::fsync(t->file.fd());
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

int erase_in(const fs::path& md, bool has_vok_dir, const std::string& user, const std::string& name,
             bool keep_external) {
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
  for (const auto& de : fs::directory_iterator(md, ec))
    if (de.path().filename().string().rfind(stem, 0) == 0) idx.push_back(de.path());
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

// ---------------------------------------------------------------- values

int encode_value(char* rec, int reclen, int start, int width, int type, int dec, double value, std::string_view text) {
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

int decode_value(const char* rec, int reclen, int start, int width, int type, int dec, double& value, std::string& text,
                 int outwidth) {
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
  else if (value == std::floor(value) && std::fabs(value) < 1e18)
    std::snprintf(buf, sizeof buf, "%*lld", std::min(w, 320), static_cast<long long>(value));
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
  // A record is as long as the items on disk say.
  if (t.items_pending && commit_pending_items(t) != 0) return -3;
  t.wrote = true;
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
