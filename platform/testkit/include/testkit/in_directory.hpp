// A current directory for the life of the object.
#pragma once

#include <filesystem>

namespace testkit {

// Makes `dir` the process's current directory and the one before current
// again when it goes (even when that one has gone meanwhile: then the error
// is dropped).
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

  const std::filesystem::path& previous() const { return previous_; }

 private:
  std::filesystem::path previous_;
};

}  // namespace testkit
