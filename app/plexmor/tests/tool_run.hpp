// Running a program of the build from a test's directory, and the status
// line a converter ends with.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace tooltest {

// Runs build/bin/`tool` with `words` in `dir`, standard input empty and
// standard error joined to standard output.
inline testkit::Outcome run(const testkit::TempDir& dir, const std::string& tool,
                            const std::vector<std::string>& words) {
  std::string line = "cd '" + dir.path() + "' && '" + testkit::built(tool) + "'";
  for (const std::string& w : words) line += " '" + w + "'";
  return testkit::run_shell(line + " </dev/null 2>&1");
}

// From the last "status:" on, or all of `out` when there is none.
inline std::string last_line(const std::string& out) {
  const auto at = out.rfind("status:");
  return at == std::string::npos ? out : out.substr(at);
}

// Every file under a directory with its bytes ("<dir>" for a directory).
inline std::map<std::string, std::string> tree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(root, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[fs::relative(e.path(), root).string()] = e.is_regular_file() ? testkit::slurp(e.path().string()) : "<dir>";
  return out;
}

}  // namespace tooltest
