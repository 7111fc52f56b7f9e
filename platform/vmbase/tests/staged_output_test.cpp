// Outputs made under a name of their own and put in place last, what killed
// runs left of them, and requests to end a run.
#include "vmbase/staged_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/msg.hpp"

namespace fs = std::filesystem;
using vm::base::StagedKind;
using vm::base::StagedOutput;

namespace {

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A process that has ended (reaped): its number names no running run.
long ended_pid() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  int st = 0;
  ::waitpid(p, &st, 0);
  return p;
}

// Whether `name` is `prefix` and six characters of [A-Za-z0-9].
bool is_stage_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", prefix.size()) ==
         std::string::npos;
}

// Makes the calling process be killed at its first rename, as a run killed
// at the very moment it puts its output in place: false where the kernel
// takes no such filter.
bool killed_at_rename() {
#if defined(__x86_64__)
  constexpr __u32 arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr __u32 arch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
#ifdef __NR_rename
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 3, 0),
#endif
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  struct sock_fprog prog = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// A process that holds `path` locked (as a run holds its stage) until
// killed.
pid_t lock_holder(const fs::path& path) {
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return -1;
  const pid_t p = ::fork();
  if (p == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    if (::write(pipe_fd[1], &ok, 1) < 0) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(pipe_fd[1]);
  char ok = 'n';
  if (::read(pipe_fd[0], &ok, 1) != 1) ok = 'n';
  ::close(pipe_fd[0]);
  if (ok != 'y') {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
    return -1;
  }
  return p;
}

TEST(StagedOutput, AFileIsWrittenBesideItsTargetAndPutInPlaceWithoutReplacingAnything) {
  testkit::TempDir dir{"staged-"};
  const fs::path target = dir / "out.dfad";
  {
    StagedOutput out(target, StagedKind::file, "q");
    ASSERT_TRUE(out.ready()) << out.why();
    EXPECT_TRUE(is_stage_name(out.path().filename().string(), ".out.dfad.q")) << out.path();
    EXPECT_EQ(out.path().parent_path(), dir.path());
    EXPECT_EQ(mode_of(out.path()), 0600u) << "no one else may read it while it is made";
    EXPECT_FALSE(fs::exists(target));
    // Written through the descriptor that made it: a name put at the
    // stage's place meanwhile is not what is put in place.
    ASSERT_EQ(::write(out.fd(), "whole", 5), 5);
    ASSERT_TRUE(out.put_in_place()) << out.why();
  }
  EXPECT_EQ(testkit::slurp(target), "whole");
  EXPECT_EQ(mode_of(target), static_cast<mode_t>(0666 & ~vm::base::creation_mask()));
  // A target that is there by the time the output is put in place stays.
  {
    StagedOutput out(target, StagedKind::file, "q");
    ASSERT_TRUE(out.ready());
    testkit::spit(out.path(), "second");
    EXPECT_FALSE(out.put_in_place());
    EXPECT_EQ(out.why(), std::strerror(EEXIST));
    EXPECT_FALSE(fs::exists(out.path()));
  }
  EXPECT_EQ(testkit::slurp(target), "whole");
  // Not put in place: nothing is left.
  { StagedOutput out(dir / "other.dfad", StagedKind::file, "q"); }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StagedOutput, AFolderIsPutInPlaceWholeOrOverAnEmptyFolderOnly) {
  testkit::TempDir dir{"staged-"};
  const fs::path target = dir / "ws";
  const auto make = [&](const char* content) {
    auto out = std::make_unique<StagedOutput>(target, StagedKind::folder, "q");
    EXPECT_TRUE(out->ready()) << out->why();
    EXPECT_EQ(mode_of(out->path()), 0700u);
    EXPECT_TRUE(fs::exists(out->path() / ".owner"));
    fs::create_directories(out->path() / "mero");
    testkit::spit(out->path() / "mero/vok.dir", content);
    return out;
  };
  ASSERT_TRUE(make("one")->put_in_place());
  EXPECT_EQ(testkit::slurp(target / "mero/vok.dir"), "one");
  EXPECT_FALSE(fs::exists(target / ".owner")) << "the marker is the stage's, not the output's";
  EXPECT_EQ(mode_of(target), vm::base::safe::new_folder_mode());
  // A workspace that is there is not replaced; an empty folder is, with
  // its permissions, when asked.
  EXPECT_FALSE(make("two")->put_in_place(true));
  EXPECT_EQ(testkit::slurp(target / "mero/vok.dir"), "one");
  fs::remove_all(target);
  fs::create_directory(target);
  ::chmod(target.c_str(), 0750);
  EXPECT_FALSE(make("three")->put_in_place()) << "not asked to replace the empty folder";
  EXPECT_TRUE(fs::is_empty(target));
  ASSERT_TRUE(make("four")->put_in_place(true));
  EXPECT_EQ(testkit::slurp(target / "mero/vok.dir"), "four");
  EXPECT_EQ(mode_of(target), 0750u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// What killed runs left: removed when certainly a stage of this user's own
// that no run holds locked, left alone (and said) when it may be anyone
// else's, left when its run still runs (holds its lock).
TEST(StagedOutput, KilledRunsStagesAreClearedWhenCertainlyTheirOwn) {
  testkit::TempDir dir{"staged-"};
  const fs::path target = dir / "ws";
  const std::string dead_marker = std::to_string(ended_pid()) + " 1\n";
  struct Case {
    std::string name;
    StagedKind kind;
    const char* what;  // "file", "folder", "empty folder", "link", "open file", "open folder"
    bool marker;
    bool locked;  // a run holds it
    bool removed;
    bool warned;
  };
  const Case cases[] = {
      {".ws.qAb12Cd", StagedKind::file, "file", false, false, true, false},
      {".ws.qAb12Cd", StagedKind::file, "file", false, true, false, false},
      {".ws.qAb12Cd", StagedKind::file, "open file", false, false, false, true},
      {".ws.qAb12Cd", StagedKind::file, "link", false, false, false, true},
      {".qz9Y8x7", StagedKind::folder, "empty folder", false, false, true, false},
      {".qz9Y8x7", StagedKind::folder, "empty folder", false, true, false, false},
      {".qz9Y8x7", StagedKind::folder, "folder", false, false, false, true},
      {".qz9Y8x7", StagedKind::folder, "folder", true, false, true, false},
      {".qz9Y8x7", StagedKind::folder, "folder", true, true, false, false},
      {".qz9Y8x7", StagedKind::folder, "open folder", true, false, false, true},
      {".qz9Y8x7", StagedKind::folder, "file", false, false, false, true},
      {".qz9Y8x7", StagedKind::folder, "link", false, false, false, true},
      // Names that are no stage of the target.
      {".WS.qAb12Cd", StagedKind::file, "file", false, false, false, false},
      {".ws.qAb12Cde", StagedKind::file, "file", false, false, false, false},
      {".ws.qAb12C", StagedKind::file, "file", false, false, false, false},
      {".ws.qAb12C-", StagedKind::file, "file", false, false, false, false},
      {".rz9Y8x7", StagedKind::folder, "folder", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.what + (c.marker ? " marker" : "") + (c.locked ? " locked" : ""));
    const fs::path p = dir / c.name;
    const std::string what = c.what;
    if (what == "link") {
      fs::create_symlink(dir / "elsewhere", p);
    } else if (what == "file" || what == "open file") {
      testkit::spit(p, "half");
      ::chmod(p.c_str(), what == "file" ? 0600 : 0644);
    } else {
      fs::create_directory(p);
      ::chmod(p.c_str(), what == "open folder" ? 0755 : 0700);
      if (what != "empty folder") {
        testkit::spit(p / "arc.adf", "half");
        fs::create_symlink(dir / "keep", p / "link");
      }
    }
    if (c.marker) testkit::spit(p / ".owner", dead_marker);
    testkit::spit(dir / "keep", "kept");
    const pid_t holder = c.locked ? lock_holder(p) : -1;
    if (c.locked) {
      ASSERT_GT(holder, 0);
    }
    vm::base::testing::MessageCapture messages;
    vm::base::clear_killed_stages(target, c.kind, "q");
    EXPECT_EQ(!fs::exists(fs::symlink_status(p)), c.removed);
    EXPECT_EQ(messages.contains("is left alone"), c.warned) << messages.text();
    EXPECT_EQ(testkit::slurp(dir / "keep"), "kept") << "a link inside is not followed";
    if (holder > 0) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(p, ec);
  }
}

// A run killed at the very moment it puts its output in place leaves its
// stage as it made it, this user's own and private: the next run clears it
// and says nothing of it.
TEST(StagedOutput, ARunKilledAsItPutsItsOutputInPlaceLeavesAStageTheNextRunClears) {
  for (const StagedKind kind : {StagedKind::file, StagedKind::folder}) {
    const bool folder = kind == StagedKind::folder;
    SCOPED_TRACE(folder ? "folder" : "file");
    testkit::TempDir dir{"staged-"};
    const fs::path target = dir / (folder ? "ws" : "out.dfad");
    const pid_t run = ::fork();
    if (run == 0) {
      StagedOutput out(target, kind, "q");
      if (!out.ready()) ::_exit(2);
      if (folder) testkit::spit(out.path() / "arc.adf", "whole");
      else if (::write(out.fd(), "whole", 5) != 5) ::_exit(2);
      if (!killed_at_rename()) ::_exit(3);
      out.put_in_place();
      ::_exit(0);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(run, &st, 0), run);
    if (WIFEXITED(st) && WEXITSTATUS(st) == 3) GTEST_SKIP() << "the kernel takes no system call filter";
    ASSERT_TRUE(WIFSIGNALED(st)) << "the run was not killed as it put its output in place";
    EXPECT_FALSE(fs::exists(target));
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(mode_of(left.front()), folder ? 0700u : 0600u) << "private until it is in place";
    vm::base::testing::MessageCapture messages;
    {
      StagedOutput next(target, kind, "q");
      ASSERT_TRUE(next.ready()) << next.why();
      EXPECT_FALSE(fs::exists(fs::symlink_status(left.front()))) << "the killed run's stage is cleared";
      EXPECT_FALSE(messages.contains("is left alone")) << messages.text();
      if (folder) testkit::spit(next.path() / "arc.adf", "again");
      else ASSERT_EQ(::write(next.fd(), "again", 5), 5);
      ASSERT_TRUE(next.put_in_place()) << next.why();
    }
    EXPECT_EQ(testkit::slurp(folder ? target / "arc.adf" : target), "again");
    EXPECT_EQ(mode_of(target),
              folder ? vm::base::safe::new_folder_mode() : static_cast<mode_t>(0666 & ~vm::base::creation_mask()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

// Stage names no one can make beforehand, found again by the next run once
// their run is gone.
TEST(StagedOutput, StagesHaveNamesOfTheirOwnAndAreClearedOnceTheirRunIsGone) {
  testkit::TempDir dir{"staged-"};
  const fs::path target = dir / "ws";
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    StagedOutput out(target, StagedKind::folder, "q");
    ASSERT_TRUE(out.ready()) << out.why();
    EXPECT_TRUE(is_stage_name(out.path().filename().string(), ".q")) << out.path();
    names.insert(out.path().filename().string());
  }
  EXPECT_EQ(names.size(), 20u) << "a name of its own each time";
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // A run killed with its stage made: the next run finds it and takes it
  // away; a stage of a run that goes on stays.
  // The child says through a pipe when its stage is made whole (locked and
  // marked): until then an empty folder that no run holds yet is no one's,
  // and the next run may take it away. No wait is timed, so a loaded
  // machine changes nothing.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t killed = ::fork();
  if (killed == 0) {
    ::close(ready[0]);
    StagedOutput out(target, StagedKind::folder, "q");
    const char ok = out.ready() ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char ok = 'n';
  if (::read(ready[0], &ok, 1) != 1) ok = 'n';
  ::close(ready[0]);
  if (ok != 'y') {
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
  }
  ASSERT_EQ(ok, 'y') << "the child's stage was not made";
  {
    StagedOutput alive(dir / "other", StagedKind::folder, "q");
    ASSERT_TRUE(alive.ready());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "a live run's stage stays";
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    StagedOutput next(target, StagedKind::folder, "q");
    ASSERT_TRUE(next.ready());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "the killed run's stage went, the new one is there";
    ASSERT_TRUE(next.put_in_place()) << next.why();
    EXPECT_EQ(mode_of(target), vm::base::safe::new_folder_mode());
    EXPECT_EQ(mode_of(target) & S_IWOTH, 0u) << "never writable by every user";
  }
}

// A stage made in a folder the run works in (not beside a target): the end
// of the run calls its owner's action, a kept stage stays, and a rule for
// what killed runs left finishes a stage before it goes. A stage that a run
// holds locked is that run's, whatever its marker says; a rule may take a
// stage without a marker as one, and a live marker as its run's.
TEST(Stage, TheEndOfTheRunTakesAStageAwayUnlessItIsKept) {
  testkit::TempDir dir{"staged-"};
  const vm::base::safe::Fd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder);
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "not kept");
    vm::base::testing::ExitTrap trap;
    vm::base::Stage stage;
    int ended = 0;
    ASSERT_TRUE(stage.make(folder.get(), dir.path(), ".work-", StagedKind::folder, [&] {
      ++ended;
      stage.remove();
    }));
    EXPECT_TRUE(is_stage_name(stage.name(), ".work-")) << stage.name();
    EXPECT_EQ(stage.path(), dir / stage.name());
    EXPECT_EQ(mode_of(stage.path()), 0700u);
    EXPECT_TRUE(fs::exists(stage.path() / ".owner"));
    {
      const vm::base::safe::Fd other(::open(stage.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      EXPECT_NE(::flock(other.get(), LOCK_EX | LOCK_NB), 0) << "held locked by its run";
    }
    if (kept) stage.keep();
    EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
    EXPECT_EQ(ended, kept ? 0 : 1);
    EXPECT_EQ(fs::exists(stage.path()), kept);
    stage.remove();
    EXPECT_EQ(fs::exists(stage.path()), kept) << "a kept stage is not the run's to take away";
    fs::remove_all(stage.path());
  }
}

TEST(Stage, ARuleFinishesWhatAKilledRunLeftBeforeItsStageGoes) {
  testkit::TempDir dir{"staged-"};
  const vm::base::safe::Fd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder);
  const std::string dead = std::to_string(ended_pid()) + " 1\n", live = vm::base::batch::marker_text();
  struct Case {
    const char* what;
    const char* marker;  // nullptr: none
    bool locked, marker_needed, live_marker_holds;
    bool finished;  // finished and removed
    bool warned;
  };
  const Case cases[] = {
      {"a killed run's stage", "dead", false, true, false, true, false},
      {"a locked stage with a dead marker", "dead", true, true, true, false, false},
      {"a stage with a live marker, lock asked only", "live", false, true, false, true, false},
      {"a stage with a live marker, marker trusted", "live", false, true, true, false, false},
      {"no marker, marker needed", nullptr, false, true, false, false, true},
      {"no marker, not needed", nullptr, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir / ".work-Ab12Cd";
    fs::create_directory(p);
    ::chmod(p.c_str(), 0700);
    testkit::spit(p / "half", "half");
    if (c.marker != nullptr) testkit::spit(p / ".owner", std::string(c.marker) == "dead" ? dead : live);
    const pid_t holder = c.locked ? lock_holder(p) : -1;
    if (c.locked) {
      ASSERT_GT(holder, 0);
    }
    vm::base::StageRule rule;
    rule.named = [](const std::string& n) { return is_stage_name(n, ".work-"); };
    rule.marker_needed = c.marker_needed;
    rule.live_marker_holds = c.live_marker_holds;
    std::string seen;
    rule.finish = [&](int stage) { EXPECT_TRUE(vm::base::safe::read_at(stage, "half", seen, 16)); };
    vm::base::testing::MessageCapture messages;
    vm::base::clear_killed_stages_at(folder.get(), dir.path(), rule);
    EXPECT_EQ(seen == "half", c.finished);
    EXPECT_EQ(!fs::exists(p), c.finished);
    EXPECT_EQ(messages.contains("is left alone"), c.warned) << messages.text();
    if (holder > 0) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(p, ec);
  }
}

TEST(EndRequest, SigtermAndSigintAreNotedWhileAScopeLives) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    vm::base::EndRequestScope outer;
    EXPECT_FALSE(vm::base::end_requested());
    {
      vm::base::EndRequestScope inner;
      ::raise(SIGINT);
      EXPECT_TRUE(vm::base::end_requested());
    }
    EXPECT_TRUE(vm::base::end_requested()) << "noted for the outer scope too";
    ::raise(SIGTERM);
  }
  {
    vm::base::EndRequestScope next;
    EXPECT_FALSE(vm::base::end_requested()) << "a new run starts unasked";
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
