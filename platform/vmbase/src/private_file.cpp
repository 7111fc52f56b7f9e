#include "vmbase/private_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <iterator>

#include "vmbase/safe_path.hpp"

namespace vm::base {
namespace {

constexpr std::string_view kMark = ".tmp.";
constexpr std::size_t kRandom = 8;

std::deque<std::string>& drawn_for_tests() {
  static std::deque<std::string> names;
  return names;
}

std::string private_ending() {
  std::deque<std::string>& given = drawn_for_tests();
  if (given.empty()) return safe::random_name(kRandom);
  std::string n = std::move(given.front());
  given.pop_front();
  return n;
}

bool all_digits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool alnum(std::string_view s) {
  for (const char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

long private_name_owner(std::string_view name) {
  const std::size_t at = name.rfind(kMark);
  // NAME.tmp.PID.XXXXXXXX: the last ".tmp." may be inside the random part.
  const std::size_t tail = name.size() >= kRandom + 1 ? name.size() - kRandom - 1 : std::string_view::npos;
  std::string_view pid;
  if (tail != std::string_view::npos && name[tail] == '.' && alnum(name.substr(tail + 1))) {
    const std::size_t mark = name.substr(0, tail).rfind(kMark);
    if (mark != std::string_view::npos) pid = name.substr(mark + kMark.size(), tail - mark - kMark.size());
  }
  // The older form, NAME.tmp.PID.
  if (!all_digits(pid) && at != std::string_view::npos) pid = name.substr(at + kMark.size());
  if (!all_digits(pid)) return 0;
  long n = 0;
  for (const char c : pid) n = n * 10 + (c - '0');
  return n;
}

PrivateFile::PrivateFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::string stem = target_.filename().string() + std::string(kMark) + std::to_string(::getpid()) + ".";
  // Another file at the name (a link put there included) is never opened:
  // a new name is drawn.
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = target_.parent_path() / (stem + private_ending());
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      made_ = true;
      return;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
}

PrivateFile::~PrivateFile() {
  if (fd_ >= 0) ::close(fd_);
  if (made_) ::unlink(path_.c_str());
}

void PrivateFile::fail(int err) {
  if (error_ == 0) error_ = err != 0 ? err : EIO;
}

bool PrivateFile::write(std::string_view bytes) {
  if (!ok()) return false;
  if (!safe::write_all(fd_, bytes.data(), bytes.size())) fail(errno);
  return ok();
}

bool PrivateFile::close(bool flush) {
  if (fd_ < 0) return made_ && error_ == 0;
  if (error_ == 0 && flush && ::fsync(fd_) != 0) fail(errno);
  // A close may report a write that failed late (a full disk on a
  // network file system).
  if (::close(fd_) != 0) fail(errno);
  fd_ = -1;
  return error_ == 0;
}

bool PrivateFile::place() {
  if (fd_ >= 0) close(false);
  if (made_ && error_ == 0 && ::rename(path_.c_str(), target_.c_str()) == 0) {
    made_ = false;
    return true;
  }
  if (made_) {
    fail(errno);
    ::unlink(path_.c_str());
    made_ = false;
  }
  errno = error_;
  return false;
}

void PrivateFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  made_ = false;
}

namespace testing {
void draw_private_names(std::vector<std::string> endings) {
  drawn_for_tests().assign(std::make_move_iterator(endings.begin()), std::make_move_iterator(endings.end()));
}
}  // namespace testing

}  // namespace vm::base
