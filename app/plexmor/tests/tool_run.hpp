// Running a program of the build from a test's directory, and the status
// line a converter ends with.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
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

// For a failure's text: each entry of the tree `after` that is new or
// differs from `before` as `changed` + name + `end`, then each gone from it
// as `gone` + name + `end`.
inline std::string tree_diff(const std::map<std::string, std::string>& before,
                             const std::map<std::string, std::string>& after,
                             std::string_view changed = "  changed or new: ", std::string_view gone = "  gone: ",
                             std::string_view end = "\n") {
  std::string d;
  for (const auto& [name, bytes] : after)
    if (!before.count(name) || before.at(name) != bytes) ((d += changed) += name) += end;
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) ((d += gone) += name) += end;
  return d;
}

}  // namespace tooltest
