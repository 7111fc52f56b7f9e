#include "vmbase/sfile.hpp"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"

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
};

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

std::string run_dir(std::string& reason) {
  const char* t = std::getenv("TMPDIR");
  std::string base = (t && *t == '/') ? t : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string dir = base + "/vok-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = "it cannot be created";
    return {};
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reason = "it is not a directory";
    return {};
  }
  if (st.st_uid != ::getuid()) {
    reason = "another user owns it";
    return {};
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    reason = "others may write it";
    return {};
  }
  return dir;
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

void reset_sfile() {
  S().file.reset();
  S().name.clear();
  S().writing = false;
}

}  // namespace base

void SSETFIL(CFStr name) {
  base::S().file.reset();
  base::S().name = std::string(name.trimmed());
}

void SCREAT() {
  auto& s = base::S();
  s.file.reset();
  // The file is made anew: an old one of this name goes first, and the new
  // one is created exclusively, never through a symbolic link.
  ::unlink(s.name.c_str());
  const int fd = ::open(s.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    MESCHR(s.name);
    MESRTN("SCREAT");
    FATAL("Cannot create argument file %1%");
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
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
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
  auto failed = [&] {
    MESCHR(s.name);
    MESRTN("SWRITE");
    NONFTL("Cannot write argument file %1%");
  };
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
  if (s.file && s.writing) std::fflush(s.file.get());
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
