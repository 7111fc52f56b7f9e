// The directives where the whole-file table cannot reach: a refused &ELSE
// while errors are ignored, and files named in folders whose names are not
// in lower case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "../src/line_text.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/sources.hpp"

namespace zep {
namespace {

class Directives : public testing::Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    set_terminal_reader([](std::string&) { return false; });
  }
  void TearDown() override {
    set_terminal_reader(nullptr);
    int st = 0;
    vm::MESWAT(1, "", st);
    Kernel::TearDown();
  }
  // The command lines a file hands over until only the terminal is left.
  // ERRORS is the action on errors the file runs with (0 ignore them).
  std::vector<std::string> run(const std::string& path, int errors = -1) {
    int st = 0;
    ZEPFIL(path, "", st);
    EXPECT_EQ(st, 0) << path;
    source.erract = errors;
    std::vector<std::string> out;
    for (int k = 0; k < 100 && source.depth > 1; ++k) {
      char line[1024];
      RDLINE(line, st);
      if (source.depth > 1 || std::string(vm::CFStr(line).trimmed()) != "QUIT") out.emplace_back(vm::CFStr(line).trimmed());
    }
    return out;
  }
  testkit::TempDir dir_{"Zep-Directives-"};
};

TEST_F(Directives, TheStatementOfARefusedElseNeverRuns) {
  const std::string f = dir_ / "m.zep";
  testkit::spit(f, "&IF .TRUE. &THEN first\nstray\n&ELSE must-not-run\nafter\n");
  // With errors ignored the file goes on after the refusal: the statement on
  // the &ELSE line goes with it.
  EXPECT_EQ(run(f, 0), (std::vector<std::string>{"first", "stray", "after"}));
  EXPECT_TRUE(cap_.contains("&ELSE directive must follow &IF statement block")) << text();
  // An accepted &ELSE runs its statement only when the condition was false.
  testkit::spit(f, "&IF .FALSE. &THEN no\n&ELSE yes\n&IF .TRUE. &THEN yes2\n&ELSE no2\nlast\n");
  EXPECT_EQ(run(f), (std::vector<std::string>{"yes", "yes2", "last"}));
}

TEST_F(Directives, FilesInFoldersWithCapitalsAreWrittenWhereTheyAre) {
  std::filesystem::create_directories(dir_ / "Logs");
  const std::string f = dir_ / "m.zep";
  const std::string logs = dir_ / "Logs";
  testkit::spit(f, "&SET a 1\n&WATCH " + logs + "/w.wat\n&TYPE watched\n&WATCH &OFF\n&LISTVAR &FILE " + logs +
                       "/v.txt a\n");
  EXPECT_TRUE(run(f).empty()) << text();
  EXPECT_EQ(testkit::slurp(logs + "/v.txt"), "A 1\n");
  EXPECT_EQ(testkit::slurp(logs + "/w.wat"), "watched\n");
}

// The flag that allows &ARGS: kept by the directives that may stand before
// it, set again when &THREAD makes another thread current.
TEST_F(Directives, ArgsStaysAllowedOnlyAfterItsPermittedDirectives) {
  auto dispatch = [](const std::string& line) {
    text::set_current_line(line);
    int st = 0;
    ZEPDIR(st);
  };
  set_directive_handler(61, [](int& status) {
    thread.current = thread.current == 2 ? 3 : 2;
    status = 0;
  });
  set_directive_handler(43, [](int& status) { status = 0; });
  zepcmn.m.w.argpnd = 1;
  dispatch("&SEVERITY &WARNING &IGNORE");
  EXPECT_EQ(zepcmn.m.w.argpnd, 1);
  dispatch("&TYPE x");
  EXPECT_EQ(zepcmn.m.w.argpnd, 0);
  dispatch("&THREAD &CREATE t &TTY");
  EXPECT_EQ(zepcmn.m.w.argpnd, 1);
  clear_directive_handlers();
}

}  // namespace
}  // namespace zep
