// A small file system for the tests of runs that fill their disk: a tmpfs
// mounted on a folder of the test's (which needs root), resized between
// runs and taken away when the test ends.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testkit {

class SmallDisk {
 public:
  // Mounts a tmpfs of `kib` KB on `at` (made if missing); mounted() tells
  // whether it worked, why() why not.
  SmallDisk(const std::filesystem::path& at, long kib) : at_(at.string()) {
    std::error_code ec;
    std::filesystem::create_directories(at, ec);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, size_option(kib).c_str()) == 0) mounted_ = true;
    else why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Gives the file system `kib` KB (what it holds stays); false with the
  // system's reason in why() when it cannot.
  bool resize(long kib) {
    if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT, size_option(kib).c_str()) == 0) return true;
    why_ = std::string("cannot resize the tmpfs: ") + std::strerror(errno);
    return false;
  }

 private:
  static std::string size_option(long kib) { return "size=" + std::to_string(kib) + "k"; }
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testkit
