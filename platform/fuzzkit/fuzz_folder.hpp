// The temporary folder of one fuzz run: made on first use, removed with all
// it holds when the run ends normally.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzing {

class Folder {
 public:
  explicit Folder(const char* prefix) {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(t.data())) std::abort();
    path_ = t;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One input worked in a run's folder: the directory the fuzzer started in is
// put back after it (the fuzzer's corpus paths are relative to it).
class InFolder {
 public:
  explicit InFolder(const Folder& folder) : back_(std::filesystem::current_path()) {
    if (::chdir(folder.path().c_str()) != 0) std::abort();
  }
  ~InFolder() {
    if (::chdir(back_.c_str()) != 0) std::abort();
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path back_;
};

// The input's bytes as the whole of the file PATH.
inline void write_input(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzing
