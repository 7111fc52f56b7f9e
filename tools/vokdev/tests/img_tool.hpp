// What the image tool's tests share: the test for outside programs and
// shell lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"

namespace img_tool {

using testkit::have;

inline testkit::Outcome sh(const std::string& line) { return testkit::run_shell(line); }

}  // namespace img_tool

// Skips the test when vokdev is not built or one of the programs is missing.
#define IMG_TOOL_NEED(...)                                                                     \
  do {                                                                                         \
    if (::access(testkit::vokdev().c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built"; \
    for (const char* program : {__VA_ARGS__})                                                  \
      if (!img_tool::have(program)) GTEST_SKIP() << program << " is not installed";            \
  } while (0)
