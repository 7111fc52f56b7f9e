// The MERO directory: its names, the locks of a directory, and its
// records read, found and written.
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
#include <unordered_set>

#include "mero_internal.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/lock_file.hpp"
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
  // (A directory named without links is the one found: looked at once.)
  if (!last.found.empty() && a == last.asked && same_inode(a, last.st) &&
      (last.found == a || same_inode(last.found, last.st))) {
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

namespace {

// The paths inside() found inside a workspace while the open import batch
// holds the workspace's lock (asked about at every open of a table): no
// process of the system moves or links anything there meanwhile, so the
// answer holds until the lock goes (the batch's term of it changes). Paths
// are kept as asked (absolute, not made normal: a ".." after a link is
// the link's parent).
struct InsideMemo {
  std::uint64_t term = 0;
  std::string base;
  std::unordered_set<std::string> found;
};

// The memo for checks against `base`, or nullptr when the batch does not
// hold its lock (or `base` is not named as the batch names it).
InsideMemo* inside_memo(const fs::path& base) {
  std::error_code ec;
  const fs::path a = fs::absolute(base, ec);
  if (ec) return nullptr;
  const std::uint64_t term = base::batch::lock_term(a / base::batch::kWorkspaceLock);
  if (term == 0) return nullptr;
  thread_local InsideMemo memo;
  if (memo.term != term || memo.base != a.native()) memo = InsideMemo{term, a.native(), {}};
  return &memo;
}

bool inside_now(const fs::path& base, const fs::path& p);

}  // namespace

bool inside(const fs::path& base, const fs::path& p) {
  InsideMemo* memo = inside_memo(base.empty() ? fs::path(".") : base);
  if (!memo) return inside_now(base, p);
  std::error_code ec;
  std::string key = fs::absolute(p, ec).native();
  if (ec) return false;
  if (memo->found.count(key) != 0) return true;
  if (!inside_now(base, p)) return false;
  memo->found.insert(std::move(key));
  return true;
}

namespace {

bool inside_now(const fs::path& base, const fs::path& p) {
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

}  // namespace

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
  const int fd = base::open_lock_file(path);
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
  if (fd >= 0 && !base::take_folder_lock(fd, exclusive ? LOCK_EX : LOCK_SH, merodir.string())) {
    // Not locked (flock refused): nothing to let go at the end.
    if (!kept_lock_file(key, fd)) ::close(fd);
    fd = -1;
  }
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

// A folder at a directory file's name reads as an empty file, as a stream
// reads one; nothing else that is no regular file is read (an input).
bool folder_at(const fs::path& file) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(file, ec));
}

bool read_whole(const fs::path& file, std::string& out) {
  if (base::safe::read_input(file.string(), out)) return true;
  out.clear();
  return folder_at(file);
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
  // A directory that cannot be written (a full disk) is named with the
  // system's reason.
  const auto committed = [&dirfile](const std::string& bytes) {
    errno = 0;
    if (base::commit_file(dirfile, bytes)) return true;
    const int why = errno;
    report_file("MERO table", std::string("cannot write: ") + std::strerror(why != 0 ? why : ENOSPC), dirfile);
    return false;
  };
  std::string disk;
  std::error_code ec;
  if (fs::exists(dirfile, ec) && !read_whole(dirfile, disk)) {
    report_file("MERO table", std::string("cannot read: ") + std::strerror(errno != 0 ? errno : EIO), dirfile);
    return false;
  }
  if (disk == before) return committed(now);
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
  return committed(out);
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

}  // namespace

// The name of an entry as trim leaves it, without a copy.
std::string_view dir_name(const char* r) {
  std::size_t end = std::size_t{dir_field::kNameWidth}, start = 0;
  while (end > 0 && (r[end - 1] == ' ' || r[end - 1] == '\t' || r[end - 1] == '\0' || r[end - 1] == '\n')) --end;
  while (start < end && (r[start] == ' ' || r[start] == '\t')) ++start;
  return std::string_view(r + start, end - start);
}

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
  // A directory is read at every look-up of a table: through its
  // descriptor, in large blocks, into room made for the whole file at once
  // (up to the most records a directory holds). What a failing read left
  // unread is not there, as with a stream.
  base::safe::Walk in = base::safe::open_input(dirfile.string());
  if (!in && !folder_at(dirfile)) return false;
  if (in) {
    const int fd = in.fd.get();
    if (in.st.st_size > 0)
      own_.reserve(static_cast<std::size_t>(std::min<long long>(in.st.st_size, (kMaxTables + 2LL) * kDirRecord)));
    char block[65536];
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      own_.append(block, static_cast<std::size_t>(n));
    }
  }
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
  return get_be16(reinterpret_cast<const unsigned char*>(r) + dir_field::kFree) != 1;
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
  // A directory that cannot be written is reported with the system's reason.
  errno = 0;
  if (base::commit_file(file_, own_)) return true;
  const int why = errno;
  report_file("MERO table", std::string("cannot write: ") + std::strerror(why != 0 ? why : ENOSPC), file_);
  return false;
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
  namespace f = dir_field;
  if (get_be16(reinterpret_cast<const unsigned char*>(r) + f::kFree) == 1) return true;
  // No name: trim leaves nothing only of blanks, tabs, NULs and newlines.
  for (int i = 0; i < f::kNameWidth; ++i)
    if (r[i] != ' ' && r[i] != '\t' && r[i] != '\0' && r[i] != '\n') return false;
  return true;
}

DirEntry decode_dir(const char* r, int number) {
  namespace f = dir_field;
  const auto* u = reinterpret_cast<const unsigned char*>(r);
  DirEntry e;
  e.name = std::string(dir_name(r));
  e.number = number;
  e.free = dir_free(r);
  e.external = dir_record_external(r);
  e.nitems = get_be16(u + f::kItems);
  e.total = get_be16(u + f::kTotal);
  e.reclen = get_be32(u + f::kRecordLength);
  if (r[f::kCounted] == 'R' && r[f::kCounted + 1] == 'C') e.count = std::max(get_be32(u + f::kCount), 0);
  return e;
}

RawRec encode_dir(const std::string& name, std::string_view user, int number, bool external, int nitems, int total,
                  int reclen, int count) {
  namespace f = dir_field;
  RawRec r;
  r.fill(' ');
  auto* u = reinterpret_cast<unsigned char*>(r.data());
  std::memcpy(r.data() + f::kName, padded(upper(name), f::kNameWidth).data(), f::kNameWidth);
  std::memcpy(r.data() + f::kUser, padded(upper(user.empty() ? "VOK" : user), f::kUserWidth).data(), f::kUserWidth);
  char num[8];
  std::snprintf(num, sizeof num, "%04d ", number);
  std::memcpy(r.data() + f::kNumber, num, f::kNumberWidth);
  put_be16(u + f::kItems, nitems);
  put_be16(u + f::kTotal, total);
  put_be32(u + f::kRecordLength, reclen);
  put_be32(u + f::kCount, std::max(count, 0));
  if (count >= 0) std::memcpy(r.data() + f::kCounted, "RC", f::kCountedWidth);
  put_be16(u + f::kFree, 0);
  put_be16(u + f::kSpare, 0);
  if (external) r[f::kExternal] = r[f::kExternal + 1] = 'X';
  return r;
}

RawRec free_dir() {
  RawRec r;
  r.fill(' ');
  put_be16(reinterpret_cast<unsigned char*>(r.data()) + dir_field::kFree, 1);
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
  if (all.size() % kItemRecord != 0 || all.size() / kItemRecord > static_cast<std::size_t>(kMaxItems)) return false;
  items.clear();
  nitems = 0;
  reclen = 0;
  // Ordinary items come first: each starts after the ones before it or
  // extends the record; the first item that lies wholly inside the record
  // so far starts the redefined items.
  bool redefs = false;
  for (std::size_t i = 0; i < all.size() / kItemRecord; ++i) {
    ItemDef d = decode_item(all.data() + i * kItemRecord);
    if (d.name.empty() || !width_ok(d.type, d.width) || !decimals_ok(d.dec) || d.position < 1) return false;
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
  std::string all;
  if (!base::safe::read_input(nit.string(), all)) return false;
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

}  // namespace detail

bool dir_record_free(const char* rec) { return detail::dir_free(rec); }
std::string_view dir_record_name(const char* rec) { return detail::dir_name(rec); }
std::string_view dir_record_number(const char* rec) {
  return std::string_view(rec + dir_field::kNumber, dir_field::kNumberWidth);
}
void set_dir_record_number(char* rec, std::string_view owner, std::string_view number) {
  std::memcpy(rec + dir_field::kUser, padded(owner, dir_field::kUserWidth).data(), dir_field::kUserWidth);
  std::memcpy(rec + dir_field::kNumber, padded(number, dir_field::kNumberWidth).data(), dir_field::kNumberWidth);
}
bool dir_record_external(const char* rec) {
  return rec[dir_field::kExternal] == 'X' && rec[dir_field::kExternal + 1] == 'X';
}
int dir_record_spare(const char* rec) {
  return get_be16(reinterpret_cast<const unsigned char*>(rec) + dir_field::kSpare);
}

}  // namespace vm::feat
