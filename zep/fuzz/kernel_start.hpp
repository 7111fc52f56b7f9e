// The start of the macro-language kernel that the fuzzers share: once per
// process, with a scratch folder of its own that is removed at exit (or
// without one), no terminal output, and fatal ends thrown as `Ended` instead
// of ending the process.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "vmbase/msg.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"

namespace zep::fuzzing {

struct Ended {};

// The scratch folder; empty when it could not be made.
inline std::string& scratch() {
  static std::string dir;
  return dir;
}

inline void remove_scratch() {
  std::error_code ec;
  if (!scratch().empty()) std::filesystem::remove_all(scratch(), ec);
}

// Starts the kernel on the first call, without a scratch folder.
inline void start_kernel() {
  static bool started = false;
  if (started) return;
  started = true;
  vm::base::set_stdout_enabled(false);
  vm::base::set_exit_hook([](int) { throw Ended{}; });
  zep::zep_record_init();
  zep::ZEPINI();
}

// Starts the kernel on the first call; `prefix` names the scratch folder.
inline void start(const char* prefix) {
  static bool started = false;
  if (started) return;
  started = true;
  std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
  if (::mkdtemp(tmpl.data())) scratch() = tmpl;
  std::atexit(remove_scratch);
  start_kernel();
}

}  // namespace zep::fuzzing
