// Waiting for a sub-program while the base library keeps serving: in run
// modes 4 and 5 the routine in base call slot 78 (the database client's
// callback check) runs every 100 ms until the program ends.
#pragma once

#include <sys/types.h>

namespace vm::base {

inline constexpr int kCallbackCheckSlot = 78;

// Waits for the process; its wait status in `status`. 0, or -1 when the wait
// fails.
int wait_serving_callbacks(pid_t pid, int& status);

}  // namespace vm::base
