// Lock files that runs take turns with: only a regular file of the user's
// own with one link is taken; anything else another user may have put at
// the name ends the run, naming it, and is left as it is.
#include "vmbase/lock_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "testkit/other_user.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

struct LockCase {
  const char* what;
  std::function<void(const std::string& lock, const std::string& system_file)> make;
  const char* why;  // nullptr: taken
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(LockFile, OnlyARegularFileOfTheUsersOwnWithOneLinkIsTaken) {
  std::string skip;
  const auto other = testkit::other_user(skip);
  const auto hers = [&](const std::string& p) {
    if (other) {
      ASSERT_EQ(::lchown(p.c_str(), other->uid, other->gid), 0);
    }
  };
  const LockCase cases[] = {
      {"none there", [](const std::string&, const std::string&) {}, nullptr},
      {"this user's own, open to others",
       [](const std::string& lock, const std::string&) {
         std::ofstream(lock) << "";
         ::chmod(lock.c_str(), 0666);
       },
       nullptr},
      {"another user's",
       [&](const std::string& lock, const std::string&) {
         std::ofstream(lock) << "";
         ::chmod(lock.c_str(), 0666);
         hers(lock);
       },
       "it belongs to another user"},
      {"this user's file linked at the name",
       [](const std::string& lock, const std::string& system_file) { fs::create_hard_link(system_file, lock); },
       "it has more than one link"},
      {"a link", [](const std::string& lock, const std::string& system_file) { fs::create_symlink(system_file, lock); },
       "it is a link"},
      {"a FIFO", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
       "it is not a regular file"},
      {"a folder", [](const std::string& lock, const std::string&) { fs::create_directory(lock); },
       "it is not a regular file"},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "another user's" && !other) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << skip << '\n';
      continue;
    }
    testkit::TempDir tmp{"vmbase-lockfile"};
    const std::string lock = tmp / "vok.lck", system_file = tmp / "passwd";
    std::ofstream(system_file) << "root:x:0:0\n";
    ::chmod(system_file.c_str(), 0644);
    c.make(lock, system_file);
    const mode_t before = mode_of(lock);
    MessageCapture cap;
    ExitTrap trap;
    if (c.why == nullptr) {
      const int fd = vm::base::open_lock_file(lock);
      ASSERT_GE(fd, 0);
      ::close(fd);
      EXPECT_EQ(mode_of(lock), 0600u);
      continue;
    }
    EXPECT_THROW(vm::base::open_lock_file(lock), ProcessExit);
    EXPECT_TRUE(cap.contains("Refused to take the lock file <" + lock + ">: " + c.why + ".")) << cap.text();
    EXPECT_EQ(mode_of(lock), before) << "left as it was";
    EXPECT_EQ(mode_of(system_file), 0644u);
  }
}

// Root's lock file, as another user's run of a workspace of root's finds it
// (a folder she only reads): no refusal, it is opened when she may (root's
// file open to all), else the run goes on without it (EACCES).
TEST(LockFile, RootsLockFileIsTriedByAnotherUsersRun) {
  std::string skip;
  const auto other = testkit::other_user(skip);
  if (!other) GTEST_SKIP() << skip;
  testkit::TempDir tmp{"vmbase-lockfile"};
  ::chmod(tmp.path().c_str(), 0755);
  const std::string lock = tmp / "vok.lck";
  for (const mode_t mode : {0600, 0666}) {
    SCOPED_TRACE(mode);
    std::ofstream(lock) << "";
    ::chmod(lock.c_str(), mode);
    const int got = testkit::run_as(*other, [&] {
      ExitTrap trap;
      try {
        const int fd = vm::base::open_lock_file(lock);
        if (fd >= 0) return 1;
        return errno == EACCES ? 2 : 3;
      } catch (const ProcessExit&) {
        return 4;
      }
    });
    EXPECT_EQ(got, mode == 0600 ? 2 : 1);
    EXPECT_EQ(mode_of(lock), mode);
  }
}
