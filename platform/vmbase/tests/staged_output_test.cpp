// Outputs made under a name of their own and put in place last, what killed
// runs left of them, and requests to end a run.
#include "vmbase/staged_output.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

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

TEST(StagedOutput, AFileIsWrittenBesideItsTargetAndPutInPlaceWithoutReplacingAnything) {
  testkit::TempDir dir{"staged-"};
  const fs::path target = dir / "out.dfad";
  {
    StagedOutput out(target, StagedKind::file, "q");
    ASSERT_TRUE(out.ready()) << out.why();
    EXPECT_EQ(out.path(), dir / (".out.dfad.q" + std::to_string(::getpid())));
    EXPECT_EQ(mode_of(out.path()), 0600u) << "no one else may read it while it is made";
    EXPECT_FALSE(fs::exists(target));
    testkit::spit(out.path(), "whole");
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
  EXPECT_EQ(mode_of(target), static_cast<mode_t>(0777 & ~vm::base::creation_mask()));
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
// whose run has ended, left alone (and said) when it may be anyone else's,
// left when its run still runs.
TEST(StagedOutput, KilledRunsStagesAreClearedWhenCertainlyTheirOwn) {
  testkit::TempDir dir{"staged-"};
  // A run that goes on while the stages are looked at: its process and its
  // marker.
  int pipe_fd[2];
  ASSERT_EQ(::pipe(pipe_fd), 0);
  const pid_t runner = ::fork();
  if (runner == 0) {
    const std::string text = vm::base::batch::marker_text();
    if (::write(pipe_fd[1], text.data(), text.size()) < 0) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(pipe_fd[1]);
  char buf[128] = {};
  ASSERT_GT(::read(pipe_fd[0], buf, sizeof buf - 1), 0);
  ::close(pipe_fd[0]);
  const std::string live_marker = buf;
  const std::string dead = std::to_string(ended_pid()), live = std::to_string(runner);
  const fs::path target = dir / "ws";
  struct Case {
    std::string name;
    StagedKind kind;
    const char* what;  // "file", "folder", "empty folder", "link", "open file", "open folder"
    const char* marker;
    bool removed;
    bool warned;
  };
  const Case cases[] = {
      {".ws.q" + dead, StagedKind::file, "file", nullptr, true, false},
      {".ws.q" + live, StagedKind::file, "file", nullptr, false, false},
      {".ws.q" + dead, StagedKind::file, "open file", nullptr, false, true},
      {".ws.q" + dead, StagedKind::file, "link", nullptr, false, true},
      {".q" + dead, StagedKind::folder, "empty folder", nullptr, true, false},
      {".q" + dead, StagedKind::folder, "folder", nullptr, false, true},
      {".q" + dead, StagedKind::folder, "folder", "stale", true, false},
      {".q" + dead, StagedKind::folder, "folder", "another run's", false, true},
      {".q" + live, StagedKind::folder, "folder", "live", false, false},
      {".q" + dead, StagedKind::folder, "open folder", "stale", false, true},
      {".q" + dead, StagedKind::folder, "file", nullptr, false, true},
      {".q" + dead, StagedKind::folder, "link", nullptr, false, true},
      // Names that are no stage of the target.
      {".WS.q" + dead, StagedKind::file, "file", nullptr, false, false},
      {".ws.q" + dead + "x", StagedKind::file, "file", nullptr, false, false},
      {".ws.q0" + dead, StagedKind::file, "file", nullptr, false, false},
      {".r" + dead, StagedKind::folder, "folder", "stale", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.what + (c.marker ? std::string(" ") + c.marker : ""));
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
    if (c.marker) {
      const std::string m = c.marker;
      const std::string text = m == "live" ? live_marker : m == "stale" ? dead + " 1\n" : live + " 1\n";
      testkit::spit(p / ".owner", text);
    }
    testkit::spit(dir / "keep", "kept");
    vm::base::testing::MessageCapture messages;
    vm::base::clear_killed_stages(target, c.kind, "q");
    EXPECT_EQ(!fs::exists(fs::symlink_status(p)), c.removed);
    EXPECT_EQ(messages.contains("is left alone"), c.warned) << messages.text();
    EXPECT_EQ(testkit::slurp(dir / "keep"), "kept") << "a link inside is not followed";
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  ::kill(runner, SIGKILL);
  int st = 0;
  ::waitpid(runner, &st, 0);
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
