// Scratch files whose life is the run's: removed when the process that
// named them ends, by a return from main or through EXIT, and only while
// they are still that run's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/unitfile.hpp"
#include "vmbase/vfile.hpp"

namespace {

// The names in the run directory under `base`.
std::vector<std::string> left_in(const testkit::TempDir& base) {
  std::vector<std::string> names;
  const std::filesystem::path dir = base / ("vok-" + std::to_string(::geteuid()));
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  return names;
}

// Runs `body` in a child whose run directory lies under `base`; the body
// ends the child itself. The child's exit status, -1 when it did not exit.
int in_child(const testkit::TempDir& base, const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::setenv("TMPDIR", base.path().c_str(), 1);
    vm::base::set_exit_hook(nullptr);
    vm::base::set_stdout_enabled(false);
    body();
    ::_exit(99);  // the body did not end the child
  }
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return -1;
  return WEXITSTATUS(st);
}

// A scratch file of this run, named for removal at its end.
std::string run_scratch() {
  const std::string name = vm::base::scratch_file();
  if (name.empty()) ::_exit(98);
  vm::base::remove_at_end(name);
  return name;
}

TEST(ScratchEnd, TheRunsFilesGoHoweverItEnds) {
  const struct {
    const char* end;
    int code;
    std::function<void()> body;
  } cases[] = {
      {"a return from main", 0,
       [] {
         run_scratch();
         std::exit(0);
       }},
      {"a fatal error", 3,
       [] {
         const std::string name = run_scratch();
         // A record file open on it when the run ends.
         int ch = 0, st = 0;
         vm::VCREAT(vm::CFStr(name), -1, 2, 1, 2, 0, ch, st);
         const int word = 7;
         int rec = 0;
         vm::VWRITE(ch, &word, 1, rec);
         vm::FATAL("The run cannot go on.");
       }},
      {"a forked copy ending first", 0,
       [] {
         const std::string name = run_scratch();
         const pid_t copy = ::fork();
         if (copy == 0) std::exit(0);
         int st = 0;
         ::waitpid(copy, &st, 0);
         std::exit(std::filesystem::exists(name) ? 0 : 3);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    testkit::TempDir base;
    EXPECT_EQ(in_child(base, c.body), c.code);
    EXPECT_EQ(left_in(base), std::vector<std::string>{});
  }
}

// A file deleted before the end, or given up, is not the run's to remove
// any more: the name another run has taken since stays.
TEST(ScratchEnd, ANameNoLongerTheRunsStays) {
  const struct {
    const char* how;
    std::function<void(const std::string&)> give_up;
  } cases[] = {
      {"VDELET",
       [](const std::string& n) {
         int st = 0;
         vm::VDELET(vm::CFStr(n), st);
       }},
      {"MDELET",
       [](const std::string& n) {
         int st = 0;
         vm::MDELET(vm::CFStr(n), st);
       }},
      {"keep_after_end", [](const std::string& n) { vm::base::keep_after_end(n); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    testkit::TempDir base;
    EXPECT_EQ(in_child(base,
                       [&] {
                         const std::string name = run_scratch();
                         c.give_up(name);
                         std::ofstream(name) << "another run's\n";
                         std::exit(0);
                       }),
              0);
    EXPECT_EQ(left_in(base).size(), 1u);
  }
}

}  // namespace
