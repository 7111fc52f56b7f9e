// What the end-to-end tests of `vokdev db` share: runs of the tool, the
// sqlite3 oracle and the lines of an output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace dbtest {

inline const std::string kVokdev = std::string(VOK_BIN_DIR) + "/vokdev";

inline bool have_sqlite3() { return testkit::run_shell("command -v sqlite3 >/dev/null 2>&1").code == 0; }

inline std::string sqlite3(const std::string& db, const std::string& sql) {
  testkit::spit(db + ".sql", sql);
  return testkit::run_shell("sqlite3 '" + db + "' < '" + db + ".sql' 2>&1").out;
}

// Runs the call lines in `dir` (bounded by `timeout`); `env` is put before
// the command.
inline std::string run(const testkit::TempDir& dir, const std::string& lines, const std::string& env = "") {
  testkit::spit(dir / "calls.txt", lines);
  const auto r =
      testkit::run_shell("cd '" + dir.path() + "' && " + env + " timeout 60 '" + kVokdev + "' db run calls.txt 2>&1");
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out;
}

// The lines of `out` that begin with `prefix`.
inline std::string lines_of(const std::string& out, const std::string& prefix) {
  std::string r;
  std::size_t i = 0;
  while (i < out.size()) {
    std::size_t e = out.find('\n', i);
    if (e == std::string::npos) e = out.size();
    const std::string l = out.substr(i, e - i);
    if (l.rfind(prefix, 0) == 0) r += l + "\n";
    i = e + 1;
  }
  return r;
}

}  // namespace dbtest
