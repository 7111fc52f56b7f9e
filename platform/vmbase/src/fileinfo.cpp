#include "vmbase/fileinfo.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <string>

#include "vmbase/path.hpp"
#include "vmbase/text.hpp"

namespace vm {
namespace {

int to_word(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The last component of a path.
std::string_view last_component(std::string_view p) {
  const auto slash = p.rfind('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

namespace base {

bool file_stamp(std::string_view path, FileStamp& stamp) {
  struct stat st {};
  const std::string p(path);
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return false;
  stamp.device = static_cast<std::int64_t>(st.st_dev);
  stamp.inode = static_cast<std::int64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  stamp.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return true;
}

bool is_plain_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace base

void STATF(CFStr name, std::span<int, kStatWords> info, int& status) {
  std::fill(info.begin(), info.end(), 0);
  status = -1;
  struct stat st {};
  const std::string p = base::resolve(name.trimmed());
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return;
  info[kStatDevice - 1] = to_word(static_cast<std::int64_t>(st.st_dev));
  info[kStatInode - 1] = to_word(static_cast<std::int64_t>(st.st_ino));
  info[kStatMode - 1] = to_word(st.st_mode);
  info[kStatLinks - 1] = to_word(static_cast<std::int64_t>(st.st_nlink));
  info[kStatUser - 1] = to_word(st.st_uid);
  info[kStatGroup - 1] = to_word(st.st_gid);
  info[kStatRdev - 1] = to_word(static_cast<std::int64_t>(st.st_rdev));
  info[kStatSize - 1] = to_word(st.st_size);
  info[kStatAccessed - 1] = to_word(st.st_atim.tv_sec);
  info[kStatModified - 1] = to_word(st.st_mtim.tv_sec);
  info[kStatChanged - 1] = to_word(st.st_ctim.tv_sec);
  info[kStatBlockSize - 1] = to_word(st.st_blksize);
  info[kStatBlocks - 1] = to_word(st.st_blocks);
  status = 0;
}

void EEXTSN(CFStr path, FStr ext) {
  const std::string_view last = last_component(path.trimmed());
  const auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) {
    ext.blank();
    return;
  }
  ext.assign(last.substr(dot));
}

void CHRFLW(FStr text) { CHRLOW(text); }

}  // namespace vm
