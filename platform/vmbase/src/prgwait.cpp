#include "vmbase/prgwait.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "vmbase/calltable.hpp"

namespace vm::base {

int wait_serving_callbacks(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return 0;
    if (r < 0 && errno != EINTR) return -1;
    if (auto* check = BASE_Call().get<void()>(kCallbackCheckSlot)) check();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace vm::base
