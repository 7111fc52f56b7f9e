#include "vmbase/safe_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <thread>

#include "vmbase/atomic.hpp"
#include "vmbase/msg.hpp"

namespace vm::base::safe {

namespace {

constexpr int kMaxLinks = 40;
// Folders deeper than this below the one removed are not walked (a tree
// that deep is no record of ours).
constexpr int kMaxDepth = 256;

void close_keep_errno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

std::string join(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

std::string parent_of(const std::string& shown) {
  const auto slash = shown.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return shown.substr(0, slash);
}

void split_into(std::string_view path, std::deque<std::string>& out, bool front) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t j = std::min(path.find('/', i), path.size());
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  if (front) out.insert(out.begin(), parts.begin(), parts.end());
  else out.insert(out.end(), parts.begin(), parts.end());
}

bool read_link_at(int dir, const std::string& name, std::string& target) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlinkat(dir, name.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      target.assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    if (buf.size() >= 65536) {
      errno = ENAMETOOLONG;
      return false;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string random_suffix() { return random_name(6); }

enum class Purpose { open, check, input };

constexpr const char* kLinkOfAnother = "it is a link of another user";
constexpr const char* kNotRegular = "it is not a regular file";
constexpr const char* kNotFolder = "it is not a folder";
constexpr const char* kSeveralLinks = "it is a file of several links in a folder of another user";

// Why the entry `st` of the folder `folder` is no input a run takes (see
// open_input), or nothing. `folder_wanted`: a folder is asked for, not a
// file.
const char* input_entry_refused(const struct stat& st, const struct stat& folder, bool folder_wanted) {
  if (S_ISDIR(st.st_mode)) return folder_wanted ? nullptr : kNotRegular;
  if (!S_ISREG(st.st_mode)) return folder_wanted ? kNotFolder : kNotRegular;
  if (folder_wanted) return kNotFolder;
  if (st.st_nlink > 1 && st.st_uid != folder.st_uid && folder.st_uid != ::geteuid() && folder.st_uid != 0)
    return kSeveralLinks;
  return nullptr;
}

// Opens the entry `name` of `dir` (seen as `seen` a moment ago) as an
// input: see open_input.
Walk take_input(Walk w, int dir, const std::string& name, const struct stat& seen, const std::string& shown,
                bool folder_wanted) {
  // The folder is looked at only for a file of several links (the one
  // case in which its owner counts): an input open is the commonest call
  // of a run, and each look costs a call of the kernel.
  struct stat folder {};
  auto folder_of = [&](const struct stat& entry) -> const struct stat* {
    if (S_ISREG(entry.st_mode) && entry.st_nlink > 1 && folder.st_ino == 0 && ::fstat(dir, &folder) != 0) {
      w.error = errno;
      return nullptr;
    }
    return &folder;
  };
  auto refuse = [&](const char* why) {
    w.fd = Fd();
    w.refused = shown;
    w.why = why;
    w.error = why == kSeveralLinks ? EACCES : EINVAL;
    return std::move(w);
  };
  // Looked at before it is opened: a FIFO or a device is never opened.
  const struct stat* seen_folder = folder_of(seen);
  if (!seen_folder) return w;
  if (const char* why = input_entry_refused(seen, *seen_folder, folder_wanted)) return refuse(why);
  Fd fd(
      ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (folder_wanted ? O_DIRECTORY : 0)));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) {
    w.error = errno == ELOOP || errno == ENOTDIR ? EAGAIN : errno;
    return w;
  }
  // What was opened, should it have been put there since it was looked at.
  const struct stat* opened_folder = folder_of(st);
  if (!opened_folder) return w;
  if (const char* why = input_entry_refused(st, *opened_folder, folder_wanted)) return refuse(why);
  // O_NONBLOCK stays: it changes nothing for a regular file or a folder.
  w.fd = std::move(fd);
  w.st = st;
  return w;
}

// The commonest input, in one call of the kernel: a path with no link on
// it at all, opened as a whole without following one (openat2 with
// RESOLVE_NO_SYMLINKS) and without blocking, that is a regular file of
// one link (a folder, when `folder_wanted`). True when it was taken so;
// false for anything else (a link on the way, a FIFO, a file of several
// links, a kernel without openat2...), which the walk step by step then
// takes or refuses with the same rule.
bool quick_input(std::string_view path, bool folder_wanted, Walk& w) {
  struct open_how how {};
  how.flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (folder_wanted ? O_DIRECTORY : 0);
  how.resolve = RESOLVE_NO_SYMLINKS;
  const std::string p(path);
  const long got = ::syscall(SYS_openat2, AT_FDCWD, p.c_str(), &how, sizeof how);
  if (got < 0) return false;
  Fd fd(static_cast<int>(got));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return false;
  if (folder_wanted ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  w.fd = std::move(fd);
  w.st = st;
  return true;
}

// Whether no one but this user or root can change what `name` names in
// the folder `folder`: the folder is theirs and no one else may write it,
// or it is sticky and the entry (`entry`) is theirs.
bool binding_settled(const struct stat& folder, const struct stat& entry, uid_t me) {
  if (folder.st_uid != me && folder.st_uid != 0) return false;
  if (!others_may_write(folder)) return true;
  return (folder.st_mode & S_ISVTX) != 0 && (entry.st_uid == me || entry.st_uid == 0);
}

// The folders the last walks reached by absolute paths on which no step
// can be changed by another user (each binding settled, no link on the
// way): a run opens hundreds of files in a few folders, and the next walk
// to one of them starts from the folder held here once its path still
// names the same folder, not a link (one lstat: a rename, an exchange or a
// link put there by this user or root since sends the walk the whole way
// again). Only a cache of walks
// already made: what it holds no other user can change.
class SettledFolders {
 public:
  // The descriptor of the folder held for `dir`, or -1: lent to the walk
  // that asked, which ends before the next note() can replace it.
  int find(const std::string& dir) {
    for (Entry& e : entries_) {
      if (!e.fd || e.path != dir) continue;
      struct stat now {};
      if (::lstat(dir.c_str(), &now) != 0 || now.st_dev != e.dev || now.st_ino != e.ino) {
        e = Entry{};
        return -1;
      }
      return e.fd.get();
    }
    return -1;
  }
  void note(const std::string& dir, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    Entry& e = entries_[next_++ % entries_.size()];
    e.fd = Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    e.path = dir;
    e.dev = st.st_dev;
    e.ino = st.st_ino;
  }

 private:
  struct Entry {
    std::string path;
    Fd fd;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  std::array<Entry, 8> entries_;
  std::size_t next_ = 0;
};

// One for each thread (no lock a forked process could inherit held).
SettledFolders& settled_folders() {
  thread_local SettledFolders s;
  return s;
}

// The folder a walk stands in: one it opened, or one the settled folders
// lend it.
class WalkDir {
 public:
  int get() const { return lent_ >= 0 ? lent_ : own_.get(); }
  explicit operator bool() const { return get() >= 0; }
  WalkDir& operator=(Fd&& fd) {
    own_ = std::move(fd);
    lent_ = -1;
    return *this;
  }
  void lend(int fd) {
    own_ = Fd();
    lent_ = fd;
  }

 private:
  Fd own_;
  int lent_ = -1;
};

// Walks `path` as open_path describes. For `check`, nothing is opened at
// the end and a component that is not there ends the walk well.
Walk walk(std::string_view path, int flags, mode_t mode, Purpose purpose) {
  Walk w;
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    w.error = ENOENT;
    return w;
  }
  if (purpose == Purpose::input && quick_input(path, (flags & O_DIRECTORY) != 0, w)) return w;
  const bool absolute = path.front() == '/';
  std::deque<std::string> todo;
  split_into(path, todo, false);
  // The folder of the last component, by an absolute path of plain names:
  // found among the settled folders, or noted there when the walk finds
  // every step of it settled.
  std::string folder_key;
  if (absolute && todo.size() > 1 &&
      std::none_of(todo.begin(), todo.end(), [](const std::string& n) { return n == "." || n == ".."; })) {
    for (std::size_t i = 0; i + 1 < todo.size(); ++i) folder_key += "/" + todo[i];
  }
  WalkDir cur;
  std::string shown;
  std::size_t steps_left = todo.size();  // the folder of the last component reached at 1
  if (!folder_key.empty()) {
    if (const int held = settled_folders().find(folder_key); held >= 0) {
      cur.lend(held);
      shown = folder_key;
      todo.erase(todo.begin(), todo.end() - 1);
      steps_left = 0;  // nothing to note
    }
  }
  bool settled = !folder_key.empty() && steps_left > 0;
  struct stat cur_st {};
  if (!cur) {
    cur = Fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!cur) {
      w.error = errno;
      return w;
    }
    shown = absolute ? "/" : "";
    if (settled && ::fstat(cur.get(), &cur_st) != 0) settled = false;
  }
  // This user, asked of the kernel once, when first needed.
  uid_t me_known = 0;
  bool me_asked = false;
  const auto me = [&] {
    if (!me_asked) me_known = ::geteuid(), me_asked = true;
    return me_known;
  };
  const bool caller_nofollow = (flags & O_NOFOLLOW) != 0;
  const int last_flags = flags | O_NOFOLLOW | O_CLOEXEC;
  int links = 0;
  auto fail = [&](int err) {
    w.fd = Fd();
    w.error = err;
    return std::move(w);
  };
  while (!todo.empty()) {
    const std::string name = todo.front();
    todo.pop_front();
    const bool last = todo.empty();
    if (name == "." || name == "..") {
      if (name == "..") {
        Fd up(::openat(cur.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up) return fail(errno);
        cur = std::move(up);
        shown = parent_of(shown);
      }
      continue;
    }
    struct stat st {};
    if (::fstatat(cur.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int err = errno;
      if (purpose == Purpose::check) return w;
      if (err == ENOENT && last && (flags & O_CREAT)) {
        Fd made(::openat(cur.get(), name.c_str(), last_flags, mode));
        if (!made) return fail(errno);
        w.fd = std::move(made);
        return w;
      }
      return fail(err);
    }
    if (S_ISLNK(st.st_mode)) {
      settled = false;
      struct stat folder {};
      if (::fstat(cur.get(), &folder) != 0) return fail(errno);
      if (!link_may_be_followed(st, folder)) {
        w.link = join(shown, name);
        return fail(EACCES);
      }
      if (purpose == Purpose::open && last && (caller_nofollow || ((flags & O_CREAT) && (flags & O_EXCL))))
        return fail(caller_nofollow ? ELOOP : EEXIST);
      if (++links > kMaxLinks) return fail(ELOOP);
      std::string target;
      if (!read_link_at(cur.get(), name, target)) return fail(errno);
      if (target.empty()) return fail(ENOENT);
      if (target.front() == '/') {
        Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root) return fail(errno);
        cur = std::move(root);
        shown = "/";
      }
      split_into(target, todo, true);
      continue;
    }
    if (last) {
      if (purpose == Purpose::check) return w;
      if (purpose == Purpose::input)
        return take_input(std::move(w), cur.get(), name, st, join(shown, name), (flags & O_DIRECTORY) != 0);
      Fd end(::openat(cur.get(), name.c_str(), last_flags, mode));
      if (!end) return fail(errno);
      w.fd = std::move(end);
      return w;
    }
    Fd next(::openat(cur.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return fail(errno);
    struct stat now {};
    if (::fstat(next.get(), &now) != 0) return fail(errno);
    if (!S_ISDIR(now.st_mode)) {
      // Made a link since it was looked at: looked at again.
      if (++links > kMaxLinks) return fail(ELOOP);
      settled = false;
      todo.push_front(name);
      continue;
    }
    settled = settled && binding_settled(cur_st, now, me());
    cur = std::move(next);
    cur_st = now;
    shown = join(shown, name);
    if (settled && --steps_left == 1) settled_folders().note(folder_key, cur.get());
  }
  // The path names a folder ("/", or one ending in "." or "..").
  if (purpose == Purpose::check) return w;
  if (purpose == Purpose::input && (flags & O_DIRECTORY) == 0) {
    w.refused = shown.empty() ? "." : shown;
    w.why = kNotRegular;
    return fail(EINVAL);
  }
  Fd end(::openat(cur.get(), ".", flags | O_CLOEXEC, mode));
  if (!end) return fail(errno);
  w.fd = std::move(end);
  return w;
}

bool check_name(std::string_view name) {
  if (plain_name(name)) return true;
  errno = EINVAL;
  return false;
}

}  // namespace

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

Fd::~Fd() {
  if (fd_ >= 0) close_keep_errno(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close_keep_errno(fd_);
    fd_ = other.release();
  }
  return *this;
}

bool others_may_write(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool link_may_be_followed(const struct stat& link, const struct stat&, uid_t follower) {
  return link.st_uid == follower || link.st_uid == 0;
}

bool link_may_be_followed(const struct stat& link, const struct stat& folder) {
  return link_may_be_followed(link, folder, ::geteuid());
}

std::string random_name(std::size_t size) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(size, 'x');
  std::vector<unsigned char> bytes(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(bytes.data() + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < size) {
    // No kernel source: the library's, seeded once per thread.
    thread_local std::mt19937_64 gen(std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    for (std::size_t i = got; i < size; ++i) bytes[i] = static_cast<unsigned char>(gen());
  }
  // 62 characters: the few values past the last whole 62 drawn again.
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char b = bytes[i];
    while (b >= 248) {
      if (::getrandom(&b, 1, 0) != 1) b = static_cast<unsigned char>(b - 248);
    }
    s[i] = kChars[b % 62];
  }
  return s;
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string Walk::reason() const {
  if (!link.empty()) return "<" + link + "> is a link of another user";
  if (!refused.empty()) return "<" + refused + "> " + why.substr(why.rfind("it ", 0) == 0 ? 3 : 0);
  return std::strerror(error);
}

Walk open_input(std::string_view path, bool folder) {
  return walk(path, folder ? O_RDONLY | O_DIRECTORY : O_RDONLY, 0, Purpose::input);
}

int open_own_or_input(const std::string& path, bool update, struct stat& st) {
  st = {};
  if (!update) {
    Walk in = open_input(path);
    st = in.st;
    return in.fd.release();
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0 && ::fstat(fd, &st) != 0) st.st_mode = 0;
  return fd;
}

bool read_input(std::string_view path, std::string& text, std::size_t max) {
  text.clear();
  const Walk w = open_input(path);
  if (!w) {
    errno = w.error;
    return false;
  }
  std::vector<char> buf(65536);
  while (text.size() < max) {
    const ssize_t n = ::read(w.fd.get(), buf.data(), std::min(buf.size(), max - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<Refusal> input_refused(std::string_view path) {
  Walk w = walk(path, O_RDONLY | O_DIRECTORY, 0, Purpose::input);
  if (!w.link.empty()) return Refusal{w.link, kLinkOfAnother};
  if (!w.refused.empty() && w.why == kNotFolder) w = open_input(path);
  if (!w.link.empty()) return Refusal{w.link, kLinkOfAnother};
  if (!w.refused.empty()) return Refusal{w.refused, w.why};
  if (!w) return std::nullopt;
  struct stat folder {};
  if (::fstat(w.fd.get(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return std::nullopt;
  // A folder whose files the run reads: what is in it.
  std::vector<std::string> names;
  if (!list_at(w.fd.get(), names)) return std::nullopt;
  std::sort(names.begin(), names.end());
  std::string base(path);
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(w.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string shown = join(base, name);
    if (S_ISLNK(st.st_mode)) {
      if (!link_may_be_followed(st, folder)) return Refusal{shown, kLinkOfAnother};
      continue;
    }
    if (S_ISDIR(st.st_mode)) continue;
    if (const char* why = input_entry_refused(st, folder, false)) return Refusal{shown, why};
  }
  return std::nullopt;
}

void report_input_refusal(const Refusal& refusal) {
  vm::meschrC(refusal.place.c_str());
  if (refusal.why == kLinkOfAnother) {
    vm::nonftlC(" Refused to follow <%1%>: it is a link of another user.");
    return;
  }
  vm::meschrC(refusal.why.c_str());
  vm::nonftlC(" Refused to read <%1%>: %2%.");
}

Walk open_path(std::string_view path, int flags, mode_t mode) { return walk(path, flags, mode, Purpose::open); }

Walk open_dir(std::string_view path) { return open_path(path, O_RDONLY | O_DIRECTORY); }

std::optional<std::string> refused_link(std::string_view path) {
  Walk w = walk(path, O_RDONLY, 0, Purpose::check);
  if (!w.link.empty()) return w.link;
  return std::nullopt;
}

namespace {

// The name of the user `uid`, or nothing when the system knows none.
std::optional<std::string> user_name(uid_t uid) {
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* res = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &res) != 0 || res == nullptr || pw.pw_name == nullptr)
    return std::nullopt;
  return std::string(pw.pw_name);
}

// Whether the only member of the group `gid` is the user `owner` (a user
// private group): no other user listed in it, and no other user who has it
// as primary group. A group the system does not know is not private.
bool group_of_owner_only(gid_t gid, uid_t owner) {
  const std::optional<std::string> name = user_name(owner);
  if (!name) return false;
  std::vector<char> buf(65536);
  struct group gr {};
  struct group* res = nullptr;
  if (::getgrgid_r(gid, &gr, buf.data(), buf.size(), &res) != 0 || res == nullptr) return false;
  for (char** m = gr.gr_mem; m != nullptr && *m != nullptr; ++m)
    if (*name != *m) return false;
  // The user data base walked once with a buffer of this call's own.
  bool alone = true;
  std::vector<char> pbuf(16384);
  struct passwd pw {};
  struct passwd* p = nullptr;
  ::setpwent();
  while (::getpwent_r(&pw, pbuf.data(), pbuf.size(), &p) == 0 && p != nullptr)
    if (pw.pw_gid == gid && pw.pw_uid != owner) {
      alone = false;
      break;
    }
  ::endpwent();
  return alone;
}

// The answers of group_of_owner_only for one walk below a run's top entry,
// which meets one group on many folders (each answer reads the user data
// base).
// The walk's user, asked of the kernel once, goes with them.
struct GroupAnswers {
  std::map<std::pair<gid_t, uid_t>, bool> answers;
  uid_t me = ::geteuid();
};

bool group_of_owner_only(gid_t gid, uid_t owner, GroupAnswers* known) {
  if (known == nullptr) return group_of_owner_only(gid, owner);
  const auto key = std::make_pair(gid, owner);
  if (const auto it = known->answers.find(key); it != known->answers.end()) return it->second;
  return known->answers.emplace(key, group_of_owner_only(gid, owner)).first->second;
}

// Why a run may not write below the folder `st` (at `shown`), or nothing.
std::optional<Refusal> folder_refused(const struct stat& st, const std::string& shown) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me && st.st_uid != 0) return Refusal{shown, "it belongs to another user"};
  if ((st.st_mode & S_ISVTX) != 0) return std::nullopt;
  if ((st.st_mode & S_IWOTH) != 0) return Refusal{shown, "others may write it and it is not sticky"};
  if ((st.st_mode & S_IWGRP) != 0 && !group_of_owner_only(st.st_gid, st.st_uid))
    return Refusal{shown, "users of its group may write it and it is not sticky"};
  return std::nullopt;
}

}  // namespace

namespace {

// What a walk of a place a run writes reached: the folder of the last
// component (every folder on the way checked by folder_refused), the last
// component's name and what is there, the own links on the way followed.
struct Reached {
  std::optional<Refusal> refused;
  Fd dir;              // the folder of the last component; empty when a folder on the way is missing
  std::string shown;   // the last component, as the walk reached it
  std::string name;    // its name in `dir`
  bool there = false;  // something is at the name (then `st`)
  struct stat st {};
  bool sticky = false;  // `dir` is sticky and others may write it
};

std::string absolute_path(std::string_view target, std::optional<Refusal>& refused) {
  std::string path(target);
  if (path.front() == '/') return path;
  std::vector<char> cwd(4096);
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE || cwd.size() >= (1u << 20)) {
      refused = Refusal{".", std::strerror(errno)};
      return {};
    }
    cwd.resize(cwd.size() * 2);
  }
  return join(cwd.data(), path);
}

// Walks `target` from "/": every folder on the way by folder_refused, a
// link of another user refused, the own ones followed (the last
// component's too).
Reached reach_last(std::string_view target) {
  Reached r;
  const std::string path = absolute_path(target, r.refused);
  if (r.refused) return r;
  Fd cur(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!cur || ::fstat(cur.get(), &st) != 0) {
    r.refused = Refusal{"/", std::strerror(errno)};
    return r;
  }
  std::string shown = "/";
  if ((r.refused = folder_refused(st, shown))) return r;
  std::deque<std::string> todo;
  split_into(path, todo, false);
  int links = 0;
  bool sticky = (st.st_mode & S_ISVTX) != 0 && others_may_write(st);
  auto end_at_folder = [&] {
    // The path names a folder already walked ("/", or one ending in ".."):
    // it is the last component, in the folder above it.
    r.shown = shown;
    r.name = ".";
    r.there = true;
    r.st = st;
    r.dir = std::move(cur);
    r.sticky = false;
    return std::move(r);
  };
  while (!todo.empty()) {
    const std::string name = todo.front();
    todo.pop_front();
    if (name == ".") {
      if (todo.empty()) return end_at_folder();
      continue;
    }
    if (name == "..") {
      // Back into a folder the walk has checked on its way here.
      Fd up(::openat(cur.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!up || ::fstat(up.get(), &st) != 0) return r;
      cur = std::move(up);
      shown = parent_of(shown);
      sticky = (st.st_mode & S_ISVTX) != 0 && others_may_write(st);
      if (todo.empty()) return end_at_folder();
      continue;
    }
    const std::string here = join(shown, name);
    if (::fstatat(cur.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // What is not there (yet) the run makes; what cannot be looked at it
      // fails on with the system's reason.
      if (todo.empty()) {
        r.dir = std::move(cur);
        r.shown = here;
        r.name = name;
        r.sticky = sticky;
      }
      return r;
    }
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        r.refused = Refusal{here, "it is a link of another user"};
        return r;
      }
      std::string to;
      if (++links > kMaxLinks || !read_link_at(cur.get(), name, to) || to.empty()) return r;
      if (to.front() == '/') {
        Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root) return r;
        cur = std::move(root);
        shown = "/";
        // "/" itself was checked first.
      }
      split_into(to, todo, true);
      continue;
    }
    if (todo.empty()) {
      r.dir = std::move(cur);
      r.shown = here;
      r.name = name;
      r.there = true;
      r.st = st;
      r.sticky = sticky;
      return r;
    }
    if (!S_ISDIR(st.st_mode)) return r;
    Fd next(::openat(cur.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next || ::fstat(next.get(), &st) != 0) return r;
    if (!S_ISDIR(st.st_mode)) {
      // Changed since it was looked at: looked at again.
      if (++links > kMaxLinks) return r;
      todo.push_front(name);
      continue;
    }
    if ((r.refused = folder_refused(st, here))) return r;
    cur = std::move(next);
    shown = here;
    sticky = (st.st_mode & S_ISVTX) != 0 && others_may_write(st);
  }
  return r;
}

std::optional<Refusal> entry_refused(const struct stat& st, const std::string& shown, GroupAnswers* known);

// The tree below the folder `dir` (at `shown`), `depth` levels of it (0:
// its entries only): every entry by entry_refused.
std::optional<Refusal> tree_refused(int dir, const std::string& shown, int depth, GroupAnswers& known) {
  std::vector<std::string> names;
  if (!list_at(dir, names)) return Refusal{shown, std::strerror(errno)};
  for (const std::string& name : names) {
    struct stat st {};
    if (!stat_at(dir, name, st)) {
      if (errno == ENOENT) continue;
      return Refusal{join(shown, name), std::strerror(errno)};
    }
    const std::string here = join(shown, name);
    if (auto r = entry_refused(st, here, &known)) return r;
    if (!S_ISDIR(st.st_mode) || depth <= 0) continue;
    if (depth > kMaxDepth) return Refusal{here, std::strerror(ELOOP)};
    const Fd sub = open_dir_at(dir, name);
    if (!sub) {
      if (errno == ENOENT) continue;
      return Refusal{here, std::strerror(errno)};
    }
    if (auto r = tree_refused(sub.get(), here, depth - 1, known)) return r;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> entry_refused(const struct stat& st, const std::string& shown) {
  return entry_refused(st, shown, nullptr);
}

namespace {

std::optional<Refusal> entry_refused(const struct stat& st, const std::string& shown, GroupAnswers* known) {
  const uid_t me = known != nullptr ? known->me : ::geteuid();
  const bool at = !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
  if (st.st_uid != me && st.st_uid != 0)
    return Refusal{shown, S_ISLNK(st.st_mode) ? "it is a link of another user" : "it belongs to another user", at};
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  const bool sticky = (st.st_mode & S_ISVTX) != 0;
  if ((st.st_mode & S_IWOTH) != 0)
    return Refusal{shown, sticky ? "others may write it" : "others may write it and it is not sticky"};
  if ((st.st_mode & S_IWGRP) != 0 && !group_of_owner_only(st.st_gid, st.st_uid, known))
    return Refusal{shown,
                   sticky ? "users of its group may write it" : "users of its group may write it and it is not sticky"};
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> check_write_place(std::string_view target) {
  if (target.empty() || target.find('\0') != std::string_view::npos) return std::nullopt;
  const Reached r = reach_last(target);
  if (r.refused || !r.there) return r.refused;
  if (S_ISDIR(r.st.st_mode)) return folder_refused(r.st, r.shown);
  // A file at the target: in a folder others may write (a sticky one), only
  // one of the user's own or root's is used.
  if (r.sticky && r.st.st_uid != ::geteuid() && r.st.st_uid != 0) return Refusal{r.shown, "it belongs to another user"};
  return std::nullopt;
}

std::optional<Refusal> check_run_place(const RunPlace& place) {
  if (place.top.empty() || place.top.find('\0') != std::string::npos) return std::nullopt;
  Reached r = reach_last(place.top);
  if (r.refused || !r.there) return r.refused;
  if (auto no = entry_refused(r.st, r.shown)) return no;
  if (!S_ISDIR(r.st.st_mode)) return std::nullopt;
  Fd top(::openat(r.dir.get(), r.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat now {};
  if (!top || ::fstat(top.get(), &now) != 0) return Refusal{r.shown, std::strerror(errno)};
  if (now.st_dev != r.st.st_dev || now.st_ino != r.st.st_ino) return Refusal{r.shown, "it was changed meanwhile"};
  GroupAnswers known;
  if (auto no = tree_refused(top.get(), r.shown, place.whole ? kMaxDepth : 0, known)) return no;
  if (place.whole) return std::nullopt;
  for (const std::string& rel : place.below) {
    // Each folder on the way was checked with its folder's entries; what is
    // at `rel`, when a folder, is checked whole.
    std::deque<std::string> parts;
    split_into(rel, parts, false);
    Fd cur(::fcntl(top.get(), F_DUPFD_CLOEXEC, 0));
    std::string shown = r.shown;
    while (cur && !parts.empty()) {
      const std::string name = parts.front();
      parts.pop_front();
      if (!plain_name(name)) break;
      struct stat st {};
      if (!stat_at(cur.get(), name, st) || !S_ISDIR(st.st_mode)) break;
      shown = join(shown, name);
      Fd sub = open_dir_at(cur.get(), name);
      if (!sub) return Refusal{shown, std::strerror(errno)};
      if (auto no = tree_refused(sub.get(), shown, parts.empty() ? kMaxDepth : 0, known)) return no;
      cur = std::move(sub);
    }
  }
  return std::nullopt;
}

bool run_place_safe(const RunPlace& place) {
  if (const std::optional<Refusal> r = check_run_place(place)) {
    report_refusal(*r);
    return false;
  }
  return true;
}

Fd make_folders(std::string_view path, bool top, std::optional<Refusal>& refused, std::vector<std::string>& made) {
  refused.reset();
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || p.find('\0') != std::string::npos) {
    errno = ENOENT;
    return Fd();
  }
  // The folder is held once found or made: never a link (her link put at
  // its name is met as such), and its owner and mode checked on what was
  // opened.
  auto checked = [&](Fd fd, const std::string& shown) {
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return Fd();
    refused = top ? entry_refused(st, shown) : folder_refused(st, shown);
    return refused ? Fd() : std::move(fd);
  };
  for (int attempt = 0; attempt < 8; ++attempt) {
    Walk w = open_dir(p);
    if (w) return checked(std::move(w.fd), p);
    if (!w.link.empty()) {
      refused = Refusal{w.link, "it is a link of another user"};
      return Fd();
    }
    if (w.error != ENOENT) {
      errno = w.error;
      return Fd();
    }
    const auto slash = p.find_last_of('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const std::string above = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    if (!plain_name(name)) {
      errno = ENOENT;
      return Fd();
    }
    const Fd parent = make_folders(above, false, refused, made);
    if (!parent) return Fd();
    if (::mkdirat(parent.get(), name.c_str(), new_folder_mode()) == 0) {
      made.push_back(p);
      return checked(open_dir_at(parent.get(), name), p);
    }
    if (errno != EEXIST) return Fd();
    // Made by someone else meanwhile: whose it is decides.
    struct stat st {};
    if (stat_at(parent.get(), name, st)) {
      std::optional<Refusal> no = entry_refused(st, p);
      if (!top && no && (st.st_uid == ::geteuid() || st.st_uid == 0))
        no.reset();  // a folder above: its rule when opened
      if (no) {
        refused = no;
        return Fd();
      }
      if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = ENOTDIR;
        return Fd();
      }
    }
  }
  errno = EAGAIN;
  return Fd();
}

std::string refusal_text(const Refusal& refusal) {
  return std::string(refusal.entry ? "Refused to write at <" : "Refused to write below <") + refusal.place +
         ">: " + refusal.why + ".";
}

void report_refusal(const Refusal& refusal) {
  vm::meschrC(refusal.place.c_str());
  vm::meschrC(refusal.why.c_str());
  if (refusal.entry) vm::nonftlC(" Refused to write at <%1%>: %2%.");
  else vm::nonftlC(" Refused to write below <%1%>: %2%.");
}

std::optional<Refusal> own_entry_refused(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid() || st.st_uid == 0) return std::nullopt;
  return Refusal{path, S_ISLNK(st.st_mode) ? "it is a link of another user" : "it belongs to another user"};
}

bool reached_safely(const std::vector<std::string>& paths, Use use) {
  for (const std::string& p : paths) {
    if (use == Use::write) {
      if (const std::optional<Refusal> r = check_write_place(p)) {
        report_refusal(*r);
        return false;
      }
    } else if (const std::optional<Refusal> r = input_refused(p)) {
      report_input_refusal(*r);
      return false;
    }
  }
  return true;
}

bool reached_safely(std::initializer_list<std::string_view> paths, Use use) {
  std::vector<std::string> all;
  all.reserve(paths.size());
  for (const std::string_view p : paths) all.emplace_back(p);
  return reached_safely(all, use);
}

mode_t new_folder_mode() {
  mode_t mode = static_cast<mode_t>(0777 & ~creation_mask() & ~S_IWOTH);
  // Group write only for a group of this user alone (a user private
  // group): any other group's members could change what the run made.
  if ((mode & S_IWGRP) != 0 && !group_of_owner_only(::getegid(), ::geteuid())) mode &= ~S_IWGRP;
  return mode;
}

Fd open_at(int dir, std::string_view name, int flags, mode_t mode) {
  if (!check_name(name)) return Fd();
  return Fd(::openat(dir, std::string(name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

Fd open_dir_at(int dir, std::string_view name) { return open_at(dir, name, O_RDONLY | O_DIRECTORY); }

Fd open_below(int dir, std::string_view rel, int flags, mode_t mode) {
  std::deque<std::string> parts;
  split_into(rel, parts, false);
  if (parts.empty() || rel.front() == '/') {
    errno = EINVAL;
    return Fd();
  }
  Fd cur;
  int at = dir;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Fd next = open_at(at, parts[i], O_PATH | O_DIRECTORY);
    if (!next) return Fd();
    cur = std::move(next);
    at = cur.get();
  }
  return open_at(at, parts.back(), flags, mode);
}

Fd open_dir_below(int dir, std::string_view rel) { return open_below(dir, rel, O_RDONLY | O_DIRECTORY); }

Fd make_dir_at(int dir, std::string_view name, mode_t mode, bool exist_ok) {
  if (!check_name(name)) return Fd();
  if (::mkdirat(dir, std::string(name).c_str(), mode) != 0 && !(errno == EEXIST && exist_ok)) return Fd();
  return open_dir_at(dir, name);
}

Fd make_temp_dir_at(int dir, std::string_view prefix, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = std::string(prefix) + random_suffix();
    if (!check_name(candidate)) return Fd();
    if (::mkdirat(dir, candidate.c_str(), 0700) == 0) {
      name = candidate;
      return open_dir_at(dir, candidate);
    }
    if (errno != EEXIST) return Fd();
  }
  return Fd();
}

bool stat_at(int dir, std::string_view name, struct stat& st) {
  return check_name(name) && ::fstatat(dir, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool list_at(int dir, std::vector<std::string>& names) {
  names.clear();
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    close_keep_errno(fd);
    return false;
  }
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  errno = err;
  return err == 0;
}

bool remove_at(int dir, std::string_view name) {
  struct stat st {};
  if (!stat_at(dir, name, st)) return errno == ENOENT;
  const int flag = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
  return ::unlinkat(dir, std::string(name).c_str(), flag) == 0 || errno == ENOENT;
}

namespace {

bool remove_tree(int dir, std::string_view name, int depth) {
  struct stat st {};
  if (!stat_at(dir, name, st)) return errno == ENOENT;
  const std::string n(name);
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, n.c_str(), 0) == 0 || errno == ENOENT;
  if (depth > kMaxDepth) {
    errno = ELOOP;
    return false;
  }
  bool ok = true;
  {
    const Fd sub = open_dir_at(dir, name);
    struct stat now {};
    if (!sub || ::fstat(sub.get(), &now) != 0) return errno == ENOENT;
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      errno = EAGAIN;
      return false;
    }
    std::vector<std::string> names;
    ok = list_at(sub.get(), names);
    for (const std::string& e : names) ok = remove_tree(sub.get(), e, depth + 1) && ok;
  }
  return (::unlinkat(dir, n.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

}  // namespace

bool remove_tree_at(int dir, std::string_view name) { return remove_tree(dir, name, 0); }

bool rename_at(int from_dir, std::string_view from, int to_dir, std::string_view to, unsigned flags) {
  return check_name(from) && check_name(to) &&
         ::renameat2(from_dir, std::string(from).c_str(), to_dir, std::string(to).c_str(), flags) == 0;
}

namespace {

// Copies what `src` holds into `out`, with the permissions in `st`.
bool fill_copy(int src, int out, const struct stat& st, bool flush) {
  if (::lseek(src, 0, SEEK_SET) != 0) return false;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::read(src, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!write_all(out, buf.data(), static_cast<std::size_t>(n))) return false;
  }
  // Never the set-id bits: the copy belongs to whoever runs.
  return ::fchmod(out, st.st_mode & 0777) == 0 && (!flush || ::fsync(out) == 0);
}

}  // namespace

bool copy_file_at(int from_dir, std::string_view from, int to_dir, std::string_view to, bool flush) {
  if (!check_name(to)) return false;
  const Fd src = open_at(from_dir, from, O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (!src || ::fstat(src.get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  const std::string target(to);
  std::string tmp;
  Fd out;
  for (int attempt = 0; attempt < 100 && !out; ++attempt) {
    tmp = ".vokcopy-" + random_suffix();
    out = open_at(to_dir, tmp, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!out && errno != EEXIST) break;
  }
  if (out && fill_copy(src.get(), out.get(), st, flush) && ::renameat(to_dir, tmp.c_str(), to_dir, target.c_str()) == 0)
    return true;
  // What is at `to` stays as it was, also on a full disk: a copy that is
  // not whole never takes its place.
  const int err = errno;
  if (out) ::unlinkat(to_dir, tmp.c_str(), 0);
  errno = err;
  return false;
}

bool read_at(int dir, std::string_view name, std::string& text, std::size_t max) {
  const Fd fd = open_at(dir, name, O_RDONLY);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  text.clear();
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (text.size() + static_cast<std::size_t>(n) > max) {
      errno = EFBIG;
      return false;
    }
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
}

bool write_new_at(int dir, std::string_view name, std::string_view text, mode_t mode) {
  const Fd fd = open_at(dir, name, O_WRONLY | O_CREAT | O_EXCL, mode);
  return fd && write_all(fd.get(), text.data(), text.size()) && ::fsync(fd.get()) == 0;
}

namespace {

bool own_private_stat(const struct stat& st, bool folder, std::string* why) {
  auto no = [&](const char* what) {
    if (why != nullptr) *why = what;
    return false;
  };
  if (S_ISLNK(st.st_mode)) return no("a link");
  if (st.st_uid != ::geteuid()) return no("another user's");
  if (folder) {
    if (!S_ISDIR(st.st_mode)) return no("not a folder");
    if ((st.st_mode & 07777) != 0700) return no("not a private folder (mode 0700)");
  } else {
    if (!S_ISREG(st.st_mode)) return no("not a regular file");
    if (st.st_nlink != 1) return no("a file of several names");
    if ((st.st_mode & 077) != 0) return no("open to other users");
  }
  return true;
}

}  // namespace

bool own_place(int dir, std::string* why) {
  struct stat st {};
  if (::fstat(dir, &st) != 0) {
    if (why != nullptr) *why = std::strerror(errno);
    return false;
  }
  // The rule of where a run may write, for the one folder.
  const std::optional<Refusal> no = folder_refused(st, "");
  if (!no) return true;
  if (why != nullptr)
    *why = st.st_uid != ::geteuid() && st.st_uid != 0 ? "in a folder of another user"
                                                      : "in a folder that others may change";
  return false;
}

bool own_private(int dir, std::string_view name, bool folder, std::string* why) {
  if (!own_place(dir, why)) return false;
  struct stat st {};
  if (!stat_at(dir, name, st)) {
    if (why != nullptr) *why = std::strerror(errno);
    return false;
  }
  return own_private_stat(st, folder, why);
}

bool own_private(int fd, bool folder, std::string* why) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (why != nullptr) *why = std::strerror(errno);
    return false;
  }
  return own_private_stat(st, folder, why);
}

double lock_wait_seconds() {
  constexpr double kDefault = 30, kMost = 24 * 3600;
  const char* v = std::getenv(kLockWaitVariable);
  if (v == nullptr || *v == '\0') return kDefault;
  char* end = nullptr;
  const double s = std::strtod(v, &end);
  if (end == v || *end != '\0' || !std::isfinite(s) || s < 0) return kDefault;
  return std::min(s, kMost);
}

LockResult lock_bounded(int fd, int how, const std::string& what) {
  auto try_lock = [&] {
    while (::flock(fd, how | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      return errno == EWOULDBLOCK ? LockResult::timed_out : LockResult::failed;
    }
    return LockResult::locked;
  };
  LockResult r = try_lock();
  if (r != LockResult::timed_out) return r;
  const double limit = lock_wait_seconds();
  if (limit <= 0) return r;
  if (limit == std::floor(limit)) vm::mesintC(static_cast<int>(limit));
  else vm::mesdblC(limit, 1);
  vm::meschrC(what.c_str());
  vm::informC(" Waiting up to %1% s for <%2%>: another run holds its lock.");
  using clock = std::chrono::steady_clock;
  const auto deadline =
      clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(limit));
  auto pause = std::chrono::milliseconds(10);
  for (;;) {
    const auto now = clock::now();
    if (now >= deadline) return LockResult::timed_out;
    std::this_thread::sleep_for(std::min<clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(200));
    r = try_lock();
    if (r != LockResult::timed_out) return r;
  }
}

void lock_timed_out(const std::string& what) {
  vm::meschrC(what.c_str());
  vm::errorC(" Gave up waiting for the lock on <%1%>: another run still holds it.");
}

}  // namespace vm::base::safe
