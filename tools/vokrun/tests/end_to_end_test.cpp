// The programs of the build, run through vokrun as the command processor
// would run them.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "test_support.hpp"
#include "testkit/files.hpp"
#include "testkit/other_user.hpp"

namespace {

using vok::testing::run;
using vok::testing::TempDir;

struct Request {
  const char* args;
  const char* message;
  const char* status;
  int code;
};

TEST(EndToEnd, PlexmorRequestsEndWithTheirMessageAndStatus) {
  TempDir tmp;
  const Request cases[] = {
      {"3 1", "Error: Invalid action code (PLEXMOR)", "status: ERROR", 1},
      {"2 3", "Error: Invalid option code (VPFEXPORT)", "status: ERROR", 1},
      {"1 0", "Error: Invalid option code (VPFIMPORT)", "status: ERROR", 1},
      // Valid requests reach their driver, which turns the missing data away.
      {"VPFEXPORT COVER ws/roads out/db/lib/roads '' ctl.ccf 0 0", "  Coverage does not exist.", "status: ERROR", 1},
      {"VPFIMPORT MERO vpf/lib/tab ws!T.DAT ''  1", "vpf_open_table: error opening <vpf/lib/tab>", "status: ERROR", 1},
      // Records missing: the read fails, fatally.
      {"2 1 a b", "Fatal error: Cannot read argument (ARGRCH)", "status: FATAL", 2},
      // A record too many, or an integer too few: named as such.
      {"VPFIMPORT MERO vpf/lib/tab ws!T.DAT '' 1 2", "Error: Wrong number of arguments (PLEXMOR)", "status: ERROR", 1},
      {"VPFEXPORT MERO ws!T.DAT vpf/lib/tab x '' 1", "Error: Wrong number of arguments (PLEXMOR)", "status: ERROR", 1},
  };
  for (const auto& c : cases) {
    const auto r = run(testkit::built("vokrun") + " plexmor " + c.args);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    // The status is the last line.
    EXPECT_EQ(r.out.substr(r.out.rfind("status:")), std::string(c.status) + "\n") << c.args << "\n" << r.out;
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_TRUE(tmp.run_files().empty()) << c.args;
  }
}

// The README with each run of white space one blank.
std::string readme_text() {
  std::ifstream in(std::string(VOK_SOURCE_DIR) + "/../../README.md");
  std::string out, word;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The README's paragraph on the arguments that do not fit PLEXMOR's lists
// names exactly the messages that such requests print, and each request
// ends with the status that paragraph gives it.
TEST(EndToEnd, TheReadmesArgumentMessagesAreWhatPlexmorPrints) {
  TempDir tmp;
  const std::string readme = readme_text();
  const std::size_t at = readme.find("Arguments that do not fit these lists");
  ASSERT_NE(at, std::string::npos) << "the README lost its paragraph on PLEXMOR's argument messages";
  const std::string paragraph = readme.substr(at, readme.find("CCF is the conversion control file", at) - at);
  std::set<std::string> named;
  for (std::size_t b = paragraph.find('`'); b != std::string::npos; b = paragraph.find('`', b + 1)) {
    const std::size_t e = paragraph.find('`', b + 1);
    ASSERT_NE(e, std::string::npos) << paragraph;
    named.insert(paragraph.substr(b + 1, e - b - 1));
    b = e;
  }
  const std::string long_text(130, 'a');
  const Request cases[] = {
      {"COVERS COVER a b c 0", "Error: Invalid action code (PLEXMOR)", "status: ERROR", 1},
      {"VPFIMPORT COVERS a b c 0", "Error: Invalid option code (VPFIMPORT)", "status: ERROR", 1},
      {"VPFEXPORT COVERS a b c d 0 0", "Error: Invalid option code (VPFEXPORT)", "status: ERROR", 1},
      {"VPFIMPORT COVER a b c", "Error: Wrong number of arguments (PLEXMOR)", "status: ERROR", 1},
      {"VPFEXPORT MERO a b c d 0", "Error: Wrong number of arguments (PLEXMOR)", "status: ERROR", 1},
      {"VPFIMPORT MERO a b c 0 0", "Error: Wrong number of arguments (PLEXMOR)", "status: ERROR", 1},
      {"VPFEXPORT COVER a b c d 0 0 0", "Error: Wrong number of arguments (PLEXMOR)", "status: ERROR", 1},
      {"VPFIMPORT COVER a b", "Fatal error: Cannot read argument (ARGRCH)", "status: FATAL", 2},
      {"VPFEXPORT MERO a b c", "Fatal error: Cannot read argument (ARGRCH)", "status: FATAL", 2},
      {"VPFIMPORT COVER", "Fatal error: Cannot read argument (ARGRCH)", "status: FATAL", 2},
  };
  std::set<std::string> printed;
  const auto check = [&](const std::string& args, const Request& c) {
    const auto r = run(testkit::built("vokrun") + " plexmor " + args);
    EXPECT_NE(r.out.find(std::string(c.message) + "\n"), std::string::npos) << args << "\n" << r.out;
    EXPECT_EQ(r.out.substr(r.out.rfind("status:")), std::string(c.status) + "\n") << args << "\n" << r.out;
    EXPECT_EQ(r.code, c.code) << args;
    printed.insert(c.message);
  };
  for (const Request& c : cases) check(c.args, c);
  check("VPFIMPORT COVER " + long_text + " b c 0",
        {"", "Error: Argument value too long (PLEXMOR)", "status: ERROR", 1});
  EXPECT_EQ(named, printed) << paragraph;
  EXPECT_NE(paragraph.find("status ERROR"), std::string::npos);
  EXPECT_NE(paragraph.find("status FATAL"), std::string::npos);
  EXPECT_TRUE(tmp.run_files().empty());
}

TEST(EndToEnd, ProgramsStartedWithoutATagSaySo) {
  TempDir tmp;
  for (const char* program : {"plexmor", "vokchild"}) {
    const auto r = run(testkit::built(program));
    EXPECT_NE(r.out.find("Fatal error: No command line argument (ARGRCV)"), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 0) << r.out;
  }
}

TEST(EndToEnd, VokrunReportsAProgramWithoutStatusAndAMissingProgram) {
  TempDir tmp;
  auto r = run("VOKCHILD_MACRO=1 " + testkit::built("vokrun") + " vokchild 3 0");
  EXPECT_NE(r.out.find("Bailing out of vokchild"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Program failed to start or was killed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: NONE\n");
  EXPECT_EQ(r.code, 3);
  r = run(testkit::built("vokrun") + " nosuchprogram 1");
  EXPECT_NE(r.out.find("nosuchprogram is not installed at this time."), std::string::npos) << r.out;
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(tmp.run_files().empty());
}

// Another user who makes the plain run folder of this one first stops no
// run: parent and child meet in a folder of the user's own; a temporary
// folder without room is named with the file that cannot be written.
TEST(EndToEnd, VokrunRunsPastAnotherUsersRunFolderAndNamesAFullOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder to another user and mount a small disk";
  TempDir tmp;
  const std::filesystem::path home = tmp.path() + "/home";
  std::filesystem::create_directory(home);
  ::chmod(home.c_str(), 0700);
  const std::string env = "HOME='" + home.string() + "' XDG_RUNTIME_DIR= ";
  ASSERT_EQ(::mkdir(tmp.run_dir().c_str(), 0755), 0);
  ASSERT_EQ(::chown(tmp.run_dir().c_str(), 54321, 54321), 0);
  auto r = run(env + testkit::built("vokrun") + " plexmor 3 1");
  EXPECT_NE(r.out.find("Error: Invalid action code (PLEXMOR)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: ERROR\n") << r.out;
  EXPECT_TRUE(tmp.run_files().empty());
  for (const auto& e : std::filesystem::recursive_directory_iterator(home))
    EXPECT_TRUE(e.is_directory()) << "left: " << e.path();

  const std::string small = tmp.path() + "/small";
  std::filesystem::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  ASSERT_EQ(::mkdir((small + "/vok-" + std::to_string(::getuid())).c_str(), 0700), 0);
  r = run("head -c 1048576 /dev/zero > '" + small + "/fill'; TMPDIR='" + small + "' " + testkit::built("vokrun") +
          " plexmor 3 1");
  ::umount2(small.c_str(), MNT_DETACH);
  EXPECT_NE(r.out.find("Cannot write argument file " + small + "/vok-"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": No space left on device"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Cannot read argument"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: NONE\n") << r.out;
}

// A program of the home that someone else may change is not run: not one
// that others may write, not one of another user, though its folders are
// safe.
TEST(EndToEnd, VokrunRunsNoProgramFileThatSomeoneElseMayChange) {
  TempDir tmp;
  std::string why;
  const auto other = testkit::other_user(why);
  const std::string home = tmp.path() + "/home", mark = tmp.path() + "/ran";
  std::filesystem::create_directories(home + "/bin");
  const std::string prog = home + "/bin/planted";
  struct Case {
    mode_t mode;
    bool others;
    const char* refusal;  // "" when it runs
  };
  for (const Case& c :
       {Case{0755, false, ""}, Case{0757, false, "others may write "}, Case{0755, true, " belongs to another user"}}) {
    if (c.others && !other) {
      std::printf("another user's program skipped: %s\n", why.c_str());
      continue;
    }
    std::filesystem::remove(mark);
    std::filesystem::remove(prog);
    testkit::spit(prog, "#!/bin/sh\ntouch " + mark + "\n");
    ASSERT_EQ(::chmod(prog.c_str(), c.mode), 0);
    if (c.others) {
      ASSERT_EQ(::chown(prog.c_str(), other->uid, other->gid), 0);
    }
    const auto r = run("VOKHOME=" + home + " " + testkit::built("vokrun") + " planted 1");
    if (!*c.refusal) {
      EXPECT_TRUE(std::filesystem::exists(mark)) << r.out;
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the program ran";
    EXPECT_NE(r.out.find("Program " + prog + " is not run: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.refusal + (c.others ? "" : prog)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: NONE\n");
    EXPECT_EQ(r.code, 3);
  }
}

TEST(EndToEnd, ASecondErrorWhileEndingDoesNotLoop) {
  TempDir tmp;
  const auto r = run("VOKCHILD_MACRO=1 " + testkit::built("vokrun") + " vokchild 4 0");
  EXPECT_NE(r.out.find("First error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Second error while ending"), std::string::npos) << r.out;
  // The status file was written before the second error: the parent sees the
  // first, and the child's broken hand-back is refused, not misread.
  EXPECT_EQ(r.out.find("Second error while ending"), r.out.rfind("Second error while ending")) << r.out;
  // vokrun reads the macro state first, and refuses the broken one there.
  EXPECT_NE(r.out.find("End of SFILE (ZEPRCV)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: ERROR\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(tmp.run_files().empty());
}

TEST(EndToEnd, DemoScriptRunsAndSucceeds) {
  TempDir tmp;
  const std::string build = std::string(VOK_BIN_DIR) + "/..", png = build + "/demo/map.png";
  std::remove(png.c_str());
  const auto r = run(std::string(VOK_SOURCE_DIR) + "/../demo.sh " + build);
  // Every round trip's counts agree, and the picture is there.
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("\ndemo: every count agrees\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("differs"), std::string::npos) << r.out;
  for (const char* line : {"   bldgs   points             2400     2400", "   point        120      120      120",
                           "== the imported coverages drawn: "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  std::FILE* f = std::fopen(png.c_str(), "rb");
  ASSERT_NE(f, nullptr) << png;
  unsigned char head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  EXPECT_EQ(got, sizeof head);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
  // An empty map of that size compresses to about 4 KB; the drawn one to
  // some 50 KB.
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(png, ec), 20000u) << png;
}

TEST(EndToEnd, TheMacroStateTravelsToTheChildAndBack) {
  TempDir tmp;
  const auto r = run("VOKCHILD_MACRO=1 VOKCHILD_SHOW=.X VOKCHILD_SET=.X=2 " + testkit::built("vokrun") +
                     " --set .X=1 --set .KEEP=k --show .X --show .KEEP vokchild 0 0");
  // The child sees the parent's variable; the parent sees the child's change
  // and keeps what the child did not touch.
  EXPECT_NE(r.out.find("child .X=1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".X=2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".KEEP=k\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: AOK\n") << r.out;
  EXPECT_TRUE(tmp.run_files().empty());
}

TEST(EndToEnd, PlexmorTakesTheMacroStateBeforeItsCodes) {
  TempDir tmp;
  // The codes are read after the state: a valid action still meets its own check.
  const auto r = run(testkit::built("vokrun") + " --set .X=1 --show .X plexmor 3 1");
  EXPECT_NE(r.out.find("Error: Invalid action code (PLEXMOR)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".X=1\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind("status:")), "status: ERROR\n") << r.out;
}

}  // namespace
