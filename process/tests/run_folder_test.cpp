// The run directory of a user: where parent and child find it when another
// user took its plain name first, what killed runs left there, and an
// argument file that cannot be written.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "testkit/files.hpp"
#include "testkit/small_disk.hpp"
#include "vmbase/vmbase.h"

namespace {

namespace fs = std::filesystem;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
using vok::testing::Parent;
using vok::testing::send_environment_and_close;
using vok::testing::TempDir;

// An environment variable set (or unset, for nullopt) for the object's life.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A home of the test's own (mode 0700), and no runtime folder: the place of
// the user's own run directory.
struct PrivateHome {
  testkit::TempDir dir{"vok-home-"};
  EnvVar home{"HOME", dir.path()};
  EnvVar runtime{"XDG_RUNTIME_DIR", std::nullopt};
  // The entries of the home (the own run directory among them).
  std::set<std::string> entries() const {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(dir.path())) r.insert(e.path().filename().string());
    return r;
  }
};

bool is_private_folder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 07777) == 0700;
}

std::string own_prefix(const PrivateHome& h) { return h.dir.path() + "/.vok-run-" + std::to_string(::getuid()) + "-"; }

// How the plain name $TMPDIR/vok-<uid> is spoilt before the run.
struct Plant {
  const char* what;
  bool needs_root;
  void (*make)(const std::string& base, const std::string& plain);
};

const Plant kPlants[] = {
    {"another user's folder", true,
     [](const std::string&, const std::string& plain) {
       fs::create_directory(plain);
       ASSERT_EQ(::chown(plain.c_str(), 54321, 54321), 0);
       ::chmod(plain.c_str(), 0755);
     }},
    {"a folder others may write", false,
     [](const std::string&, const std::string& plain) {
       fs::create_directory(plain);
       ::chmod(plain.c_str(), 0777);
     }},
    {"a file", false, [](const std::string&, const std::string& plain) { testkit::spit(plain, "x"); }},
    {"a link to a folder", false,
     [](const std::string& base, const std::string& plain) {
       fs::create_directory(base + "/elsewhere");
       ::chmod((base + "/elsewhere").c_str(), 0700);
       fs::create_directory_symlink(base + "/elsewhere", plain);
     }},
    {"a temporary folder others may write (not sticky)", false,
     [](const std::string& base, const std::string&) { ::chmod(base.c_str(), 0777); }},
};

TEST(RunDirectory, APlainNameThatCannotBeUsedGivesWayToAFolderOfTheUsersOwn) {
  for (const Plant& p : kPlants) {
    SCOPED_TRACE(p.what);
    if (p.needs_root && ::geteuid() != 0) continue;
    TempDir tmp;
    PrivateHome home;
    const std::string base = tmp.path() + "/t";
    fs::create_directory(base);
    ::chmod(base.c_str(), 0700);
    EnvVar tmpdir{"TMPDIR", base};
    const std::string plain = base + "/vok-" + std::to_string(::getuid());
    p.make(base, plain);
    std::string reason;
    const std::string dir = vm::base::run_dir(reason);
    EXPECT_EQ(dir.rfind(own_prefix(home), 0), 0u) << dir << " " << reason;
    EXPECT_TRUE(is_private_folder(dir)) << dir;
    // The same folder every time, for every process of the user.
    EXPECT_EQ(vm::base::run_dir(reason), dir);
    char a[128], s[128];
    vm::GENSFN(a, s, "4711");
    EXPECT_EQ(vm::CFStr(a).trimmed(), dir + "/4711.arg");
    EXPECT_EQ(vm::CFStr(s).trimmed(), dir + "/4711.sts");
    ::chmod(base.c_str(), 0700);
  }
}

// The run folder follows the one rule of where a run may write: a
// temporary folder of root's that root's own group may write (a group of
// root alone) holds the plain run folder, as every run's write check takes
// it.
TEST(RunDirectory, ATemporaryFolderOfAPrivateGroupHoldsThePlainName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a folder of root's group";
  const struct group* g = ::getgrgid(0);
  if (g == nullptr || (g->gr_mem != nullptr && *g->gr_mem != nullptr))
    GTEST_SKIP() << "root's group has members of its own here";
  TempDir tmp;
  PrivateHome home;
  const std::string base = tmp.path() + "/t";
  fs::create_directory(base);
  ASSERT_EQ(::chown(base.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(base.c_str(), 0775), 0);
  EnvVar tmpdir{"TMPDIR", base};
  std::string reason;
  EXPECT_EQ(vm::base::run_dir(reason), base + "/vok-" + std::to_string(::geteuid())) << reason;
  EXPECT_EQ(home.entries(), std::set<std::string>{});
}

TEST(RunDirectory, TheOwnFolderOnceMadeIsKeptWhenThePlainNameIsFreedAgain) {
  // Another user who takes her folder away between the parent's start and
  // the child's must not part them.
  TempDir tmp;
  PrivateHome home;
  const std::string plain = tmp.run_dir();
  testkit::spit(plain, "taken");
  std::string reason;
  const std::string own = vm::base::run_dir(reason);
  ASSERT_EQ(own.rfind(own_prefix(home), 0), 0u) << reason;
  fs::remove(plain);
  EXPECT_EQ(vm::base::run_dir(reason), own);
  EXPECT_FALSE(fs::exists(plain));
  // Another temporary folder has its own.
  TempDir other;
  const std::string second = vm::base::run_dir(reason);
  EXPECT_EQ(second, other.run_dir());
}

TEST(RunDirectory, IsPrivateAndWithoutAPlaceOfItsOwnRefusedNamingBoth) {
  TempDir tmp;
  EnvVar home{"HOME", std::nullopt};
  EnvVar runtime{"XDG_RUNTIME_DIR", std::nullopt};
  std::string reason;
  const std::string dir = vm::base::run_dir(reason);
  ASSERT_EQ(dir, tmp.run_dir());
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(dir.c_str(), 0777);
  EXPECT_TRUE(vm::base::run_dir(reason).empty());
  EXPECT_EQ(reason, dir + ": others may write it; neither $XDG_RUNTIME_DIR nor $HOME names a folder of this user");
  MessageCapture cap;
  ExitTrap trap;
  char a[128], s[128];
  EXPECT_THROW(vm::GENSFN(a, s, "123"), ProcessExit);
  EXPECT_TRUE(cap.contains("Unsafe run directory: " + dir + ": others may write it; ")) << cap.text();
  EXPECT_TRUE(cap.contains("(GENSFN)")) << cap.text();
}

TEST(RunDirectory, AHomeOthersMayWriteIsNoPlaceOfTheUsersOwn) {
  TempDir tmp;
  testkit::TempDir open_home{"vok-home-"};
  ::chmod(open_home.path().c_str(), 0777);
  EnvVar home{"HOME", open_home.path()};
  EnvVar runtime{"XDG_RUNTIME_DIR", std::nullopt};
  testkit::spit(tmp.run_dir(), "taken");
  std::string reason;
  EXPECT_TRUE(vm::base::run_dir(reason).empty());
  EXPECT_NE(reason.find("HOME " + open_home.path() + " is not a private folder of this user"), std::string::npos)
      << reason;
  EXPECT_TRUE(fs::is_empty(open_home.path()));
}

// Runs the scripted child to a normal end; its status.
int run_child(const std::string& text) {
  vok::ARGSND();
  vok::ARGSIN(0);
  vok::ARGSIN(1);
  vok::ARGSIN(3);
  vok::ARGSIN(8);
  vok::ARGSCH(text);
  int status = 99;
  testing::internal::CaptureStdout();
  vok::ARGEXE(testkit::built("vokchild"), status);
  testing::internal::GetCapturedStdout();
  return status;
}

TEST(RunDirectory, ParentAndChildMeetWhenAnotherUserMadeThePlainFolderFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder to another user";
  TempDir tmp;
  PrivateHome home;
  const std::string plain = tmp.run_dir();
  fs::create_directory(plain);
  ASSERT_EQ(::chown(plain.c_str(), 54321, 54321), 0);
  ::chmod(plain.c_str(), 0755);
  Parent p;
  MessageCapture cap;
  EXPECT_EQ(run_child("abc"), 0) << cap.text();
  EXPECT_EQ(vok::last_child_status(), "AOK");
  EXPECT_TRUE(fs::is_empty(plain));
  // The files of the run went from the user's own folder too.
  std::string reason;
  const std::string own = vm::base::run_dir(reason);
  ASSERT_EQ(own.rfind(own_prefix(home), 0), 0u);
  for (const auto& e : fs::directory_iterator(own)) ADD_FAILURE() << "left: " << e.path();
}

// A process id that no process has now: a child that has ended.
pid_t gone_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(RunDirectory, TheNextRunClearsWhatKilledRunsOfTheUserLeft) {
  TempDir tmp;
  Parent p;
  std::string reason;
  const std::string run = vm::base::run_dir(reason);
  ASSERT_FALSE(run.empty()) << reason;
  const std::string dead = std::to_string(gone_pid()), alive = std::to_string(::getppid());
  struct Entry {
    std::string name;
    bool folder;
    bool cleared;
  };
  const Entry entries[] = {
      {dead + ".arg", false, true},
      {dead + ".sts", false, true},
      {"vokbatch-" + dead + "-Ab12Cd", true, true},
      // A run that still goes on, names of no run's, and what a killed run
      // cannot have made, stay.
      {alive + ".arg", false, false},
      {alive + ".sts", false, false},
      {"vokbatch-" + alive + "-Ef34Gh", true, false},
      {"notes.arg", false, false},
      {dead + ".txt", false, false},
      {"0" + dead + ".arg", false, false},
      {"vokbatch-" + dead + "-file", false, false},
      {dead + ".sts-folder.sts", true, false},
  };
  for (const Entry& e : entries) {
    if (e.folder) {
      fs::create_directory(run + "/" + e.name);
      testkit::spit(run + "/" + e.name + "/batch", "vokbatch 1\n");
    } else {
      testkit::spit(run + "/" + e.name, "left");
    }
  }
  MessageCapture cap;
  EXPECT_EQ(run_child("x"), 0) << cap.text();
  for (const Entry& e : entries) EXPECT_EQ(!fs::exists(run + "/" + e.name), e.cleared) << e.name;
}

TEST(RunDirectory, AnotherUsersLeftoverIsNotTouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  TempDir tmp;
  std::string reason;
  const std::string run = vm::base::run_dir(reason);
  const std::string name = run + "/" + std::to_string(gone_pid()) + ".arg";
  testkit::spit(name, "hers");
  ASSERT_EQ(::chown(name.c_str(), 54321, 54321), 0);
  EXPECT_EQ(vm::base::clear_leftovers(""), 0);
  EXPECT_TRUE(fs::exists(name));
}

TEST(ArgumentFile, AFullDiskIsNamedByTheParentAndNoChildStarts) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small file system";
  TempDir tmp;
  testkit::SmallDisk disk(tmp.path() + "/small", 64);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  EnvVar tmpdir{"TMPDIR", tmp.path() + "/small"};
  std::string reason;
  const std::string run = vm::base::run_dir(reason);
  ASSERT_FALSE(run.empty()) << reason;
  {
    std::ofstream fill(tmp.path() + "/small/fill", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
  }
  Parent p;
  MessageCapture cap;
  EXPECT_EQ(run_child("abc"), -2);
  const std::string arg = run + "/" + std::to_string(::getpid()) + ".arg";
  EXPECT_TRUE(cap.contains("Cannot write argument file " + arg + ": No space left on device")) << cap.text();
  EXPECT_TRUE(cap.contains("Bailing out of")) << cap.text();
  EXPECT_FALSE(cap.contains("Cannot read argument")) << cap.text();
  EXPECT_EQ(vok::last_child_status(), "");
  EXPECT_FALSE(fs::exists(arg));
}

}  // namespace
