// The parent's side: running the scripted child of the build.
#include <gtest/gtest.h>

#include <fstream>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "testkit/files.hpp"
#include "vmbase/vmbase.h"
#include "vmfeat/featenv.hpp"

namespace {

using vm::base::testing::MessageCapture;
using vok::testing::Parent;
using vok::testing::send_environment_and_close;
using vok::testing::TempDir;

// Sends the script: the end wanted, then the records.
void send_script(int end, const std::vector<std::pair<int, std::string>>& texts) {
  vok::ARGSND();
  vok::ARGSIN(end);
  vok::ARGSIN(static_cast<int>(texts.size()));
  for (const auto& [width, text] : texts) {
    vok::ARGSIN(3);
    vok::ARGSIN(width);
    vok::ARGSCH(text);
  }
}

TEST(Parent, StatusesOfTheChildAndNoFilesLeft) {
  struct Case {
    int end;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {1, -1, "Bailing out of"},
      {2, -1, "Bailing out of"},
      {3, -2, "Program failed to start or was killed"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    Parent p;
    MessageCapture cap;
    testing::internal::CaptureStdout();
    send_script(c.end, {{8, "abc"}});
    int status = 99;
    vok::ARGEXE(testkit::built("vokchild"), status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << c.end;
    if (c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    }
    if (c.end != 3) {
      EXPECT_NE(out.find("text 8 [abc     ]"), std::string::npos) << out;
    }
    EXPECT_TRUE(tmp.run_files().empty()) << c.end;
  }
}

TEST(Parent, TheChildsEnvironmentComesBack) {
  TempDir tmp;
  Parent p;
  std::filesystem::create_directory("inner");
  const std::string inner = std::filesystem::canonical("inner").string();
  vm::feat::coverage_env().precision = 1;
  testing::internal::CaptureStdout();
  send_script(5, {{128, inner}});
  int status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  // The child entered a directory: the parent is there now. The coverage
  // state went there and back.
  EXPECT_EQ(std::filesystem::current_path().string(), inner);
  EXPECT_EQ(vm::feat::coverage_env().precision, 1);
}

TEST(Parent, AMissingProgramIsReportedAndItsFileGoes) {
  TempDir tmp;
  Parent p;
  MessageCapture cap;
  send_script(0, {});
  int status = 0;
  vok::ARGEXE(tmp.path() + "/none/vokchild", status);
  EXPECT_EQ(status, vm::kNotFound);
  EXPECT_TRUE(cap.contains("vokchild does not exist.")) << cap.text();
  send_script(0, {});
  vok::ARGEXE("NOTINSTALLED", status);
  EXPECT_EQ(status, vm::kNotFound);
  EXPECT_TRUE(cap.contains("NOTINSTALLED is not installed at this time.")) << cap.text();
  EXPECT_TRUE(tmp.run_files().empty());
}

TEST(Parent, ADebugAssignmentHandsTheTagOverThroughTheFile) {
  TempDir tmp;
  Parent p;
  // The activation line carries no tag: the child finds it in the file.
  vok::adebug.count = 1;
  vok::adebug.entries[0] = {"VOKCHILD", testkit::built("vokchild")};
  testing::internal::CaptureStdout();
  send_script(0, {{4, "dbg"}});
  int status = 99;
  vok::ARGEXE("vokchild", status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("text 4 [dbg ]"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("DEBUG_BRAMBLE"));
  EXPECT_TRUE(tmp.run_files().empty());
}

TEST(Parent, RealsAndIntegersReachTheChild) {
  TempDir tmp;
  Parent p;
  vok::ARGSND();
  vok::ARGSIN(0);
  vok::ARGSIN(2);
  vok::ARGSIN(1);
  vok::ARGSIN(-17);
  vok::ARGSIN(2);
  vok::ARGSRL(0.25f);
  testing::internal::CaptureStdout();
  int status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("int -17\nreal 0.25\n"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(Parent, TextsOfEveryLengthReachTheChildCutOrPadded) {
  TempDir tmp;
  Parent p;
  std::string t129;
  for (int i = 0; i < 129; ++i) t129 += static_cast<char>('a' + i % 26);
  const std::vector<std::pair<int, std::string>> texts{
      {5, ""},     {5, "abc"}, {4, "abcd"}, {128, t129.substr(0, 127)}, {128, t129.substr(0, 128)},
      {130, t129}, {2, "abcd"}};
  testing::internal::CaptureStdout();
  send_script(0, texts);
  int status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  const std::string expected = "text 5 [     ]\ntext 5 [abc  ]\ntext 4 [abcd]\ntext 128 [" + t129.substr(0, 127) +
                               " ]\ntext 128 [" + t129.substr(0, 128) + "]\ntext 130 [" + t129.substr(0, 128) +
                               "  ]\ntext 2 [ab]\n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST(Parent, TheChildDeletesAStaleStatusFileBeforeItRuns) {
  TempDir tmp;
  Parent p;
  send_script(3, {});  // the child is killed before it writes a status
  send_environment_and_close();
  const std::string tag(vm::CFStr(vok::argcmn.tag_sent).trimmed());
  const std::string sts = tmp.run_dir() + "/" + tag + ".sts";
  std::ofstream(sts) << "AOK\n";
  vm::base::run_program({testkit::built("vokchild"), tag}, 1, "", "");
  EXPECT_FALSE(std::filesystem::exists(sts));
}

TEST(Parent, RunFilesStayInTheExactCaseRunDirectory) {
  // $TMPDIR holds capitals, and a lower-case twin that anyone may write sits
  // beside it with a status planted for this parent's tag.
  TempDir tmp;
  const std::string exact = tmp.path() + "/TmpCaps", twin = tmp.path() + "/tmpcaps";
  std::filesystem::create_directories(exact);
  std::filesystem::create_directories(twin + "/vok-" + std::to_string(::getuid()));
  std::filesystem::permissions(twin, std::filesystem::perms::all);
  const std::string planted = twin + "/vok-" + std::to_string(::getuid()) + "/" + std::to_string(::getpid()) + ".sts";
  std::ofstream(planted) << "AOK\n";
  ::setenv("TMPDIR", exact.c_str(), 1);
  Parent p;
  MessageCapture cap;
  testing::internal::CaptureStdout();
  send_script(1, {});
  int status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, -1);
  EXPECT_EQ(vok::last_child_status(), "ERROR");
  EXPECT_EQ(testkit::slurp(planted), "AOK\n");
  int in_twin = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(twin)) in_twin += e.is_regular_file();
  EXPECT_EQ(in_twin, 1);
  EXPECT_TRUE(std::filesystem::is_empty(exact + "/vok-" + std::to_string(::getuid())));
}

TEST(Parent, AChildWithoutItsArgumentFileLeavesNothingForTheNextRun) {
  TempDir tmp;
  const auto r = vm::base::run_program({testkit::built("vokchild"), "lost7"}, 1, "", "");
  (void)r;
  EXPECT_TRUE(tmp.run_files().empty());
}

}  // namespace
