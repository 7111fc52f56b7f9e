// "vokdev conv run" from the tests: a script run in a folder of its own,
// and whether its output holds a whole line.
#pragma once

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace convtest {

inline testkit::Outcome conv_run(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "conv", "run", dir / "s.txt"}, dir);
}

inline bool has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

}  // namespace convtest
