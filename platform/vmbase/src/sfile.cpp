#include "vmbase/sfile.hpp"

#include <fcntl.h>
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/safe_path.hpp"

namespace vm {
namespace base {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

struct SFile {
  std::string name;
  std::unique_ptr<std::FILE, FileCloser> file;
  bool writing = false;
  bool write_failed = false;  // a write or the flush of the file open for writing failed
};

// Says once for the file being written that it could not be written, with
// the system's reason.
void write_failed(SFile& s, const char* routine, int error) {
  if (s.write_failed) return;
  s.write_failed = true;
  MESCHR(s.name);
  MESCHR(std::string_view(error ? std::strerror(error) : "the write was cut short"));
  MESRTN(std::string_view(routine));
  NONFTL("Cannot write argument file %1%: %2%");
}

SFile& S() {
  static SFile s;
  return s;
}

std::uint32_t to_le(std::uint32_t w) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(w);
  return w;
}

}  // namespace

bool check_tag(std::string_view tag, std::string& reason) {
  if (tag.empty()) {
    reason = "the tag is empty";
    return false;
  }
  if (tag.size() > kMaxTag) {
    reason = "the tag is longer than 128 characters";
    return false;
  }
  for (char c : tag) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) {
      reason = "the tag holds a character other than letters, digits, '_' and '-'";
      return false;
    }
  }
  return true;
}

namespace {

// Whether every folder from "/" down to `dir` passes the one rule of where
// a run may write (check_write_place); `why` names the first that does not.
bool folder_chain_safe(const std::string& dir, std::string& why) {
  const std::optional<safe::Refusal> no = safe::check_write_place(dir);
  if (!no) return true;
  why = no->place + ": " + no->why;
  return false;
}

// Makes (mode 0700) or finds the run directory `dir`; empty `why` when it
// is one of this user's that no one else may write.
bool usable_run_dir(const std::string& dir, std::string& why) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "it cannot be created: " + std::string(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "it is not a directory";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    why = "another user owns it";
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    why = "others may write it";
    return false;
  }
  return true;
}

std::string trimmed_base(const char* v) {
  std::string base = v;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// A folder of this user's own that only this user and root may change:
// $XDG_RUNTIME_DIR when it is one, else $HOME. Empty when neither is.
std::string private_place(std::string& why) {
  for (const char* name : {"XDG_RUNTIME_DIR", "HOME"}) {
    const char* v = std::getenv(name);
    if (!v || *v != '/') continue;
    const std::string place = trimmed_base(v);
    struct stat st {};
    if (::stat(place.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::string chain;
    if ((st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && folder_chain_safe(place, chain))
      return place;
    why = std::string(name) + " " + place + " is not a private folder of this user";
  }
  if (why.empty()) why = "neither $XDG_RUNTIME_DIR nor $HOME names a folder of this user";
  return {};
}

// FNV-1a: ties the alternative run directory to the temporary folder it
// stands in for.
std::uint64_t name_hash(std::string_view s) {
  std::uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

}  // namespace

std::string run_dir(std::string& reason) {
  const char* t = std::getenv("TMPDIR");
  const std::string base = trimmed_base((t && *t == '/') ? t : "/tmp");
  const std::string uid = std::to_string(::geteuid());
  const std::string plain = (base == "/" ? "" : base) + "/vok-" + uid;
  // Where the plain name is taken by another user, or lies where others
  // could change it, both parent and child use one folder of this user's
  // own instead, in a place no one else can write. Once made it is taken
  // first, so that no later change at the plain name makes the two differ.
  std::string place_why;
  const std::string place = private_place(place_why);
  std::string alt;
  if (!place.empty()) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(name_hash(base)));
    alt = (place == "/" ? "" : place) + "/.vok-run-" + uid + suffix;
    struct stat st {};
    if (::lstat(alt.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) == 0700)
      return alt;
  }
  std::string plain_why;
  if (!folder_chain_safe(base, plain_why)) {
    plain_why = "the folder above it is not safe: " + plain_why;
  } else if (usable_run_dir(plain, plain_why)) {
    return plain;
  }
  std::string alt_why = place_why;
  if (!alt.empty() && usable_run_dir(alt, alt_why)) return alt;
  reason = plain + ": " + plain_why + "; " + (alt.empty() ? alt_why : alt + ": " + alt_why);
  return {};
}

namespace {

// The process id a leftover's name carries: "<pid>.arg", "<pid>.sts" (the
// tag a parent of this system makes is its process id) or
// "vokbatch-<pid>-XXXXXX"; 0 for any other name.
pid_t leftover_owner(std::string_view name, std::string_view& tag) {
  std::string_view digits;
  if (name.starts_with("vokbatch-")) {
    digits = name.substr(9);
    const auto dash = digits.find('-');
    if (dash == std::string_view::npos) return 0;
    digits = digits.substr(0, dash);
  } else if (name.size() > 4 && (name.ends_with(".arg") || name.ends_with(".sts"))) {
    digits = name.substr(0, name.size() - 4);
    tag = digits;
  } else {
    return 0;
  }
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return 0;
  long v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return static_cast<pid_t>(v);
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int clear_leftovers(std::string_view keep_tag) {
  std::string reason;
  const std::string dir = run_dir(reason);
  if (dir.empty()) return 0;
  safe::Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> names;
  if (!d || !safe::list_at(d.get(), names)) return 0;
  int cleared = 0;
  for (const std::string& name : names) {
    std::string_view tag;
    const pid_t pid = leftover_owner(name, tag);
    if (pid <= 0 || pid == ::getpid() || (!keep_tag.empty() && tag == keep_tag) || !process_gone(pid)) continue;
    struct stat st {};
    if (!safe::stat_at(d.get(), name, st) || st.st_uid != ::geteuid()) continue;
    const bool folder = S_ISDIR(st.st_mode);
    if (folder != name.starts_with("vokbatch-")) continue;
    if (folder ? safe::remove_tree_at(d.get(), name) : safe::remove_at(d.get(), name)) ++cleared;
  }
  return cleared;
}

std::string sfile_name() { return S().name; }
bool sfile_open() { return static_cast<bool>(S().file); }

long long sfile_words_left() {
  auto& s = S();
  if (!s.file || s.writing) return 0;
  std::FILE* f = s.file.get();
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end > here ? (end - here) / 4 : 0;
}

bool sfile_peek_word(int& word) {
  auto& s = S();
  word = 0;
  if (!s.file || s.writing) return false;
  std::FILE* f = s.file.get();
  const long here = std::ftell(f);
  std::uint32_t w = 0;
  const bool got = here >= 0 && std::fread(&w, 4, 1, f) == 1;
  if (here >= 0) std::fseek(f, here, SEEK_SET);
  if (got) word = static_cast<int>(to_le(w));
  return got;
}

bool sfile_write_failed() { return S().write_failed; }

void reset_sfile() {
  S().file.reset();
  S().name.clear();
  S().writing = false;
  S().write_failed = false;
}

}  // namespace base

void SSETFIL(CFStr name) {
  base::S().file.reset();
  base::S().write_failed = false;
  base::S().name = std::string(name.trimmed());
}

void SCREAT() {
  auto& s = base::S();
  s.file.reset();
  s.write_failed = false;
  // The file is made anew: an old one of this name goes first, and the new
  // one is created exclusively, never through a symbolic link.
  ::unlink(s.name.c_str());
  const int fd = ::open(s.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    MESCHR(s.name);
    MESCHR(std::string_view(std::strerror(error)));
    MESRTN("SCREAT");
    FATAL("Cannot create argument file %1%: %2%");
  }
  s.file.reset(f);
  s.writing = true;
}

void SOPEN(int& status) {
  auto& s = base::S();
  s.file.reset();
  status = -1;
  const int fd = ::open(s.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return;
  }
  s.file.reset(f);
  s.writing = false;
  status = 0;
}

void SWRITE(const int& count, const int* words) {
  auto& s = base::S();
  if (!s.file || !s.writing || count <= 0) return;
  auto failed = [&] { base::write_failed(s, "SWRITE", errno); };
  // Words in file order already go out as they are; otherwise in pieces
  // through a buffer on the stack, so that a large block costs no allocation.
  if constexpr (std::endian::native == std::endian::little) {
    if (std::fwrite(words, 4, static_cast<std::size_t>(count), s.file.get()) != static_cast<std::size_t>(count))
      failed();
    return;
  }
  std::uint32_t buf[1024];
  for (int first = 0; first < count; first += static_cast<int>(std::size(buf))) {
    const int k = std::min(count - first, static_cast<int>(std::size(buf)));
    for (int i = 0; i < k; ++i) buf[i] = base::to_le(static_cast<std::uint32_t>(words[first + i]));
    if (std::fwrite(buf, 4, static_cast<std::size_t>(k), s.file.get()) != static_cast<std::size_t>(k)) {
      failed();
      return;
    }
  }
}

void SREAD(const int& count, int* words, int& status) {
  auto& s = base::S();
  status = -1;
  if (count <= 0) {
    status = count == 0 && s.file && !s.writing ? 0 : -1;
    return;
  }
  // The words are read in place; a short read leaves them all 0.
  if (!s.file || s.writing) {
    std::fill(words, words + count, 0);
    return;
  }
  if (std::fread(words, 4, static_cast<std::size_t>(count), s.file.get()) != static_cast<std::size_t>(count)) {
    std::fill(words, words + count, 0);
    return;
  }
  for (int i = 0; i < count; ++i) words[i] = static_cast<int>(base::to_le(static_cast<std::uint32_t>(words[i])));
  status = 0;
}

void SCLOSE() {
  auto& s = base::S();
  if (s.file && s.writing) {
    // The words wait in the stream's buffer: a full disk shows here.
    errno = 0;
    if (std::fflush(s.file.get()) != 0) base::write_failed(s, "SCLOSE", errno);
    errno = 0;
    if (std::fclose(s.file.release()) != 0) base::write_failed(s, "SCLOSE", errno);
  }
  s.file.reset();
  s.writing = false;
}

void SDELET(int& status) {
  auto& s = base::S();
  s.file.reset();
  status = ::unlink(s.name.c_str()) == 0 ? 0 : -1;
}

void GENSFN(FStr argfile, FStr stsfile, CFStr tag) {
  const std::string_view t = tag.trimmed();
  std::string reason;
  if (!base::check_tag(t, reason)) {
    MESCHR(reason);
    MESRTN("GENSFN");
    FATAL("Invalid argument tag: %1%");
  }
  const std::string dir = base::run_dir(reason);
  if (dir.empty()) {
    MESCHR(reason);
    MESRTN("GENSFN");
    FATAL("Unsafe run directory: %1%");
  }
  const std::string a = dir + "/" + std::string(t) + ".arg";
  const std::string b = dir + "/" + std::string(t) + ".sts";
  if (a.size() > static_cast<std::size_t>(argfile.n) || b.size() > static_cast<std::size_t>(stsfile.n)) {
    MESINT(argfile.n);
    MESRTN("GENSFN");
    FATAL("Argument file name longer than %1% characters");
  }
  argfile.assign(a);
  stsfile.assign(b);
}

}  // namespace vm
