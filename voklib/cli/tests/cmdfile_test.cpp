#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "line_source.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/units.hpp"

namespace {

using voktest::CliTest;
using voktest::LineSource;

class CommandFileTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    scratch_.emplace("voklib-cmdfile-");
    dir_ = scratch_->path();
  }
  void TearDown() override {
    CliTest::TearDown();
    scratch_.reset();
  }
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // The first token of the next command and its text.
  std::pair<int, std::string> next_command() {
    char text[64];
    int kind = 0, len = 0, iv = 0;
    double rv = 0;
    vok::LINTRP(0, kind, text, len, iv, rv);
    return {kind, std::string(text, static_cast<std::size_t>(len))};
  }
  std::optional<testkit::TempDir> scratch_;
  std::string dir_;
};

TEST_F(CommandFileTest, LinesComeFromTheFileThenEnd) {
  LineSource src({"w"});
  const std::string path = write("cmds.txt", "q one\r\nEXPORT\n");
  int st = -5;
  vok::LINOPN(path, st);
  ASSERT_EQ(st, 0);
  int open = 0;
  char name[vok::kCmdFileNameLen];
  vok::LINCFQ(open, name);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(vm::CFStr(name).str(), path);

  EXPECT_EQ(next_command(), (std::pair<int, std::string>{0, "q"}));
  EXPECT_EQ(next_command(), (std::pair<int, std::string>{1, "EXPORT"}));
  EXPECT_TRUE(messages.messages().empty());
  for (int i = 0; i < 2; ++i) {
    messages.clear();
    EXPECT_EQ(next_command(), (std::pair<int, std::string>{2401, "END"}));
    EXPECT_TRUE(messages.contains("Unexpected End-Of-File Encountered while reading INPUT file."));
    EXPECT_EQ(messages.messages().back().severity, vm::base::Severity::Nonftl);
  }
  EXPECT_TRUE(src.slots_used().empty());

  // Forgotten, the file is no longer read; the macro language's reader is.
  const int unit = vok::filtrp.unit;
  vok::LINOFF();
  EXPECT_EQ(next_command(), (std::pair<int, std::string>{0, "w"}));
  vok::cmdfile_close_unit(unit);
}

TEST_F(CommandFileTest, FilesThatCannotBeOpened) {
  for (const std::string& name : {dir_ + "/missing.txt", dir_, std::string()}) {
    messages.clear();
    int st = 0;
    vok::LINOPN(name, st);
    EXPECT_EQ(st, -1) << name;
    EXPECT_EQ(vok::filtrp.open, 0);
    EXPECT_EQ(vok::filtrp.unit, 0);
    EXPECT_TRUE(messages.contains("Unable to open command file.")) << name;
  }
}

TEST_F(CommandFileTest, ReopeningClosesTheFirstFile) {
  const int before = vm::base::open_file_count();
  int st = 0;
  vok::LINOPN(write("a.txt", "q\n"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm::base::open_file_count(), before + 1);
  vok::LINOPN(write("b.txt", "EXPORT\n"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm::base::open_file_count(), before + 1);  // the first one was closed
  EXPECT_EQ(next_command().first, 1);
  vok::LINCLS();
  EXPECT_EQ(vok::filtrp.open, 0);
  EXPECT_EQ(vok::filtrp.unit, 0);
  EXPECT_EQ(vm::base::open_file_count(), before);
}

// The command file is a sequential text unit of the base library: its name
// is made a full, lower-cased path, which finds the file whatever the case
// in which it was written.
TEST_F(CommandFileTest, OpenedAsATextUnitWhateverTheCaseOfItsName) {
  write("MixedCase.txt", "EXPORT\n");
  int st = -5;
  vok::LINOPN(dir_ + "/MIXEDCASE.TXT", st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(vm::base::unit_is_open(vok::filtrp.unit));
  EXPECT_EQ(next_command().first, 1);
  vok::LINCLS();
  EXPECT_FALSE(messages.contains("Unable to open command file."));
}

TEST_F(CommandFileTest, LongRecordsAreCutWithAMessage) {
  int st = 0;
  vok::LINOPN(write("long.txt", std::string(2000, 'x') + "\nEXPORT\n"), st);
  const auto first = next_command();
  EXPECT_EQ(first.first, 0);
  EXPECT_TRUE(messages.contains("Command line longer than 1024 characters"));
  EXPECT_EQ(next_command().first, 1);  // the next record is intact
}

TEST_F(CommandFileTest, RestOfLineReadsOnlyThroughTheMacroReader) {
  LineSource src({"free text \\\r", "  joined"});
  int st = 0, len = 0;
  vok::LINOPN(write("c.txt", "EXPORT\n"), st);
  char rest[64];
  vok::LINRST(0, rest, len, st);
  EXPECT_EQ(st, 0);
  // The carriage return is not cut here, so no continuation either.
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(len)), "free text \\\r");
  vok::LINRST(1, rest, len, st);
  EXPECT_EQ(st, 1);
  vok::LINRST(2, rest, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(next_command().first, 1);  // the scanner still reads the file
}

TEST_F(CommandFileTest, RestOfLineAtTheEndOfInputIsFatal) {
  LineSource src;
  vm::base::testing::ExitTrap trap;
  char rest[16];
  int len = 0, st = 0;
  EXPECT_THROW(vok::LINRST(0, rest, len, st), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("END OF COMMAND FILE (LINRST)"));
}

}  // namespace
