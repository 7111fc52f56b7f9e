// Running a program of the build from a test's directory, and the status
// line a converter ends with.
#pragma once

#include <filesystem>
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

using testkit::tree;

}  // namespace tooltest
