// &SYSTEM [command]: runs the rest of the line as an operating-system
// command, exactly as written.
#include "handler_words.hpp"
#include "vmbase/process.hpp"

namespace zep {
namespace {

SystemRunnerFn& runner() {
  static SystemRunnerFn fn = nullptr;
  return fn;
}

}  // namespace

void set_system_runner(SystemRunnerFn fn) { runner() = fn; }

void ADSYST(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const std::string command = words::rest();
  if (command.empty()) {
    vm::OPRSYS(" ");
    return;
  }
  if (runner()) {
    runner()(command, status);
    return;
  }
  // Without the host's runner the command goes to the command interpreter;
  // the status says whether it could be started.
  status = vm::base::run_shell(command, "", "") == -1 ? -1 : 0;
}

}  // namespace zep
