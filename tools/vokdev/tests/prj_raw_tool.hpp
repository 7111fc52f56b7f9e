// Runs `vokdev prj raw` from a shell, as a user does, on the given input.
#pragma once

#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"

namespace prjtool {

// `input` is given to printf's %b (so a backslash and n end a line); the tool's
// standard output and error together.
inline std::string run(const std::string& input, const std::string& args) {
  const std::string tool = testkit::vokdev();
  return testkit::run_shell("printf '%b' '" + input + "' | " + tool + " prj raw " + args + " 2>&1").out;
}

}  // namespace prjtool
