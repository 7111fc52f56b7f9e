// Waits for a process or thread to wait for a file lock, as the kernel's
// table of locks (/proc/locks) shows it: a test that holds a lock sees the
// other side blocked on it, however slowly the machine runs, instead of
// guessing with a fixed sleep.
#pragma once

#include <functional>
#include <string>

namespace testkit {

// Whether the table of locks can be read on this system.
bool lock_table_readable();

// Whether someone waits for a lock (flock or fcntl) now: the process `pid`
// (0: any process) on the file `file` (empty: any file).
bool waits_for_lock(int pid, const std::string& file);

// Waits up to `seconds` for such a wait; false at the deadline, or as soon
// as `ended` (when given) says the other side stopped trying.
bool wait_until_waiting_for_lock(int pid, const std::string& file, double seconds,
                                 const std::function<bool()>& ended = {});

}  // namespace testkit
