// Fuzz inputs for readers that take a file name: the bytes written to a
// private temporary file, which goes when the object does.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInputFile {
 public:
  FuzzInputFile(const std::uint8_t* data, std::size_t size, const char* prefix = "vok-fuzz") {
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return;
    bool written = true;
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n <= 0) {
        written = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (written) path_ = name;
    else ::unlink(name.c_str());
  }
  ~FuzzInputFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
