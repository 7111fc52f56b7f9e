// The records of the argument file and the child's start: texts, the stale
// status file, the tag checks and the debug hand-over file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "vmbase/vmbase.h"
#include "vmfeat/featenv.hpp"

namespace {

using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using vok::testing::send_environment_and_close;
using vok::testing::TempDir;

// The SFILE's size in words.
long words_in(const std::string& path) { return static_cast<long>(std::filesystem::file_size(path) / 4); }

TEST(ArgumentFile, TextsTravelWithLengthWordAndPadding) {
  TempDir tmp;
  struct Case {
    std::size_t length;
    int words;  // the length word and the packed characters
    std::size_t arrives;
  };
  const Case cases[] = {{0, 2, 0}, {3, 2, 3}, {4, 3, 4}, {127, 33, 127}, {128, 34, 128}, {129, 34, 128}};
  for (const auto& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    const std::string file = tmp.path() + "/t.arg";
    vm::SSETFIL(file);
    vm::SCREAT();
    vok::ARGSCH(text);
    vm::SCLOSE();
    EXPECT_EQ(words_in(file), c.words) << c.length;
    int st = 0;
    vm::SOPEN(st);
    int n = -1;
    vm::SREAD(1, &n, st);
    EXPECT_EQ(n, static_cast<int>(c.arrives));
    vm::SCLOSE();
    vm::SOPEN(st);
    std::string got;
    vok::ARGRCH(vm::FStr(got, 200));
    vm::SCLOSE();
    EXPECT_EQ(got, vm::padded(text.substr(0, c.arrives), 200)) << c.length;
  }
}

TEST(ArgumentFile, RecordsArriveCutOrPaddedToTheVariable) {
  TempDir tmp;
  vm::SSETFIL(tmp.path() + "/r.arg");
  vm::SCREAT();
  vok::ARGSIN(-42);
  vok::ARGSRL(2.5f);
  vok::ARGSCH("abcdefgh");
  vok::ARGSCH("xyz");
  vm::SCLOSE();
  int st = 0;
  vm::SOPEN(st);
  int i = 0;
  float r = 0;
  char shorter[5], longer[12];
  vok::ARGRIN(i);
  vok::ARGRRL(r);
  vok::ARGRCH(shorter);
  vok::ARGRCH(longer);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(r, 2.5f);
  EXPECT_EQ(std::string(shorter, 5), "abcde");
  EXPECT_EQ(std::string(longer, 12), "xyz         ");
  // Past the end every kind of read is fatal, naming the routine.
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(vok::ARGRIN(i), ProcessExit);
  EXPECT_TRUE(cap.contains("Cannot read argument (ARGRIN)"));
  vm::SCLOSE();
}

TEST(ArgumentFile, ALengthWordAboveTheLimitIsRefused) {
  TempDir tmp;
  vm::SSETFIL(tmp.path() + "/bad.arg");
  vm::SCREAT();
  const int words[3] = {5000, 0, 0};
  vm::SWRITE(3, words);
  vm::SCLOSE();
  int st = 0;
  vm::SOPEN(st);
  MessageCapture cap;
  ExitTrap trap;
  char text[128];
  EXPECT_THROW(vok::ARGRCH(text), ProcessExit);
  EXPECT_TRUE(cap.contains("Cannot read argument (ARGRCH)"));
  vm::SCLOSE();
}

// Makes an argument file for `tag` holding one integer and the environment.
void make_argument_file(const std::string& tag, int value) {
  char arg[128], sts[128];
  vm::GENSFN(arg, sts, tag);
  vm::SSETFIL(arg);
  vm::SCREAT();
  vok::ARGSIN(value);
  send_environment_and_close();
}

TEST(ChildStart, AStaleStatusFileIsDeletedBeforeTheRun) {
  TempDir tmp;
  vok::AENTER();
  make_argument_file("stale7", 7);
  const std::string sts = tmp.run_dir() + "/stale7.sts";
  std::ofstream(sts) << "AOK\n";
  const std::vector<std::string> args{"stale7"};
  vm::base::set_command_arguments_for_testing(&args);
  vok::ARGRCV();
  vm::base::set_command_arguments_for_testing(nullptr);
  EXPECT_FALSE(std::filesystem::exists(sts));
  int v = 0;
  vok::ARGRIN(v);
  EXPECT_EQ(v, 7);
  vok::ARGEND();
}

TEST(ChildStart, TagsThatCannotBeFileNamesAreFatal) {
  struct Case {
    std::string tag;
    const char* reason;
  };
  const Case cases[] = {
      {"../etc", "a character other than"},
      {"a/b", "a character other than"},
      {"tag;rm", "a character other than"},
      {std::string(129, 'a'), "longer than 128 characters"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    vok::AENTER();
    const std::vector<std::string> args{c.tag};
    vm::base::set_command_arguments_for_testing(&args);
    MessageCapture cap;
    {
      ExitTrap trap;
      EXPECT_THROW(vok::ARGRCV(), ProcessExit) << c.tag;
    }
    vm::base::set_command_arguments_for_testing(nullptr);
    EXPECT_TRUE(cap.contains("Invalid argument tag")) << cap.text();
    EXPECT_TRUE(cap.contains(c.reason)) << cap.text();
    EXPECT_TRUE(tmp.run_files().empty());
  }
  std::string reason;
  EXPECT_TRUE(vm::base::check_tag(std::string(128, 'Z'), reason));
  EXPECT_TRUE(vm::base::check_tag("A-z_09", reason));
  EXPECT_FALSE(vm::base::check_tag("", reason));
}

TEST(ChildStart, TheHandOverFileGivesTheTagAndGoes) {
  TempDir tmp;
  vok::AENTER();
  make_argument_file("handed", 11);
  std::ofstream("DEBUG_BRAMBLE") << vm::padded("handed", 128) << "\n";
  const std::vector<std::string> args{"wrongtag"};
  vm::base::set_command_arguments_for_testing(&args);
  vok::ARGRCV();
  vm::base::set_command_arguments_for_testing(nullptr);
  EXPECT_FALSE(std::filesystem::exists("DEBUG_BRAMBLE"));
  EXPECT_EQ(vm::CFStr(vok::argcmn.tag_received).str(), "handed");
  int v = 0;
  vok::ARGRIN(v);
  EXPECT_EQ(v, 11);
  vm::SCLOSE();
}

TEST(ChildStart, AHandOverFileThatIsNotOursIsLeftAloneWithAWarning) {
  TempDir tmp;
  vok::AENTER();
  make_argument_file("fromline", 5);
  std::ofstream("elsewhere") << "othertag\n";
  std::filesystem::create_symlink("elsewhere", "DEBUG_BRAMBLE");
  const std::vector<std::string> args{"fromline"};
  vm::base::set_command_arguments_for_testing(&args);
  MessageCapture cap;
  vok::ARGRCV();
  vm::base::set_command_arguments_for_testing(nullptr);
  EXPECT_TRUE(cap.contains("The file DEBUG_BRAMBLE is ignored: it is not a regular file")) << cap.text();
  EXPECT_TRUE(std::filesystem::is_symlink("DEBUG_BRAMBLE"));
  EXPECT_EQ(vm::CFStr(vok::argcmn.tag_received).str(), "fromline");
  vm::SCLOSE();
}

}  // namespace

#include "bindings.hpp"

namespace {

TEST(ArgumentFile, ValuePassingFormsEndTextsWithANul) {
  TempDir tmp;
  vm::SSETFIL(tmp.path() + "/c.arg");
  vm::SCREAT();
  vok::argsinC(5);
  vok::argsrlC(-1.5f);
  vok::argschC("name  x");
  vm::SCLOSE();
  int st = 0;
  vm::SOPEN(st);
  int i = 0;
  float r = 0;
  char buf[21];
  std::memset(buf, '#', sizeof buf);
  vok::argrinC(&i);
  vok::argrrlC(&r);
  vok::argrchC(buf, 20);
  vm::SCLOSE();
  EXPECT_EQ(i, 5);
  EXPECT_EQ(r, -1.5f);
  EXPECT_STREQ(buf, "name  x");
}

}  // namespace
