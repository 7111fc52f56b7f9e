// Helpers of the tests: a temporary directory that is also the run
// directory's parent, running programs of the build, the start of a parent
// program, and sending the environment sections into an open argument file.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/in_directory.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "vmbase/sfile.hpp"
#include "vmfeat/featenv.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace vok::testing {

// A temporary directory made the current one and $TMPDIR (so the private run
// directory lies inside it) for the test's life.
class TempDir {
 public:
  TempDir() : dir_("vokproc"), in_(dir_.path()) {
    const char* t = std::getenv("TMPDIR");
    had_tmp_ = t != nullptr;
    if (t) old_tmp_ = t;
    ::setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  // The directory itself is removed after the old current one and $TMPDIR
  // are back.
  ~TempDir() {
    if (had_tmp_) ::setenv("TMPDIR", old_tmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return dir_.path(); }
  std::string run_dir() const { return path() + "/vok-" + std::to_string(::getuid()); }
  // Files left in the run directory.
  std::vector<std::string> run_files() const {
    std::vector<std::string> r;
    if (std::filesystem::exists(run_dir()))
      for (const auto& e : std::filesystem::directory_iterator(run_dir())) r.push_back(e.path().filename().string());
    return r;
  }

 private:
  testkit::TempDir dir_;
  testkit::InDirectory in_;
  std::string old_tmp_;
  bool had_tmp_ = false;
};

using Run = testkit::Outcome;

// Runs a shell line (only the tests do this); `out` holds its standard
// output and error together.
inline Run run(const std::string& line) { return testkit::run_shell(line + " 2>&1"); }

// Sends every environment section after what is already in the open
// argument file, and closes it.
inline void send_environment_and_close() {
  vm::MESSND();
  vm::WRKSND();
  vm::CSND();
  vm::PRJSND();
  vm::ISPSND();
  vm::LOGSND(2);
  vm::CPGSND();
  vm::SCLOSE();
}

// The start of a parent of the scripted child: no exit handler (no status file), the program named TESTPARENT and no debug
// assignments for the child.
struct Parent {
  Parent() {
    vok::AENTER();
    vm::BASE_Call().clear(vm::kExitSlot);
    vm::MESIAM("TESTPARENT");
    vok::adebug = vok::DebugAssignments{};
  }
};

// The start of a program with the macro language, for tests that run its
// routines in this process: no exit handler (no status file), the program
// named TESTPARENT and the macro language started.
inline void start_macro_program() {
  vok::link_subsystems();
  vok::AENTER();
  vm::BASE_Call().clear(vm::kExitSlot);
  vm::MESIAM("TESTPARENT");
  zep::zep_record_init();
  int st = 0;
  zep::ZEPREG(st);
  vm::ZEPINI();
}

}  // namespace vok::testing
