// The lock file of a folder that runs of the system take turns in (a
// workspace's table folder: mero/vok.lck). Runs of one user wait for each
// other as long as it takes: one may import for hours. Another user's run
// may hold such a lock too (a folder that others may use, a lock file of
// before that others could open): that one is waited for a bounded time
// only (safe::lock_bounded), then the run ends in error naming the folder.
#pragma once

#include <filesystem>
#include <string>

namespace vm::base {

// Opens (makes) the lock file `path` for locking: never through a link, a
// new one with mode 0600 so that no other user can open it (and hold it);
// one of this user's that other users may open is made 0600 now. Only a
// regular file of this user's own with one link is taken (or root's, in a
// folder of root's that the user reads: opened when the user may): anything
// else at the name (a link, a folder, a FIFO, another user's file, a file
// of several links) ends the run (ERROR " Refused to take the lock file
// <%1%>: %2%."). -1 when it cannot be opened (errno says why).
int open_lock_file(const std::filesystem::path& path);
// The same for the lock file `name` in the folder `dir` (held open),
// `shown` naming it in the report.
int open_lock_file_at(int dir, const std::string& name, const std::string& shown);

// Whether every process that holds a lock on the file `fd` has open (the
// kernel's table of locks) runs as this user or as the system's
// administrator: false when one runs as another user, or when that cannot
// be told (no table, a process gone).
bool lock_held_by_own(int fd);

// Takes flock `how` (LOCK_SH, LOCK_EX) on the lock file `fd` of the folder
// `what`: waits as long as only this user's runs hold it, a bounded time
// for another user's (saying so), then ERROR " Gave up waiting for the
// lock on <what>...". False when the lock cannot be taken otherwise
// (errno).
bool take_folder_lock(int fd, int how, const std::string& what);

}  // namespace vm::base
