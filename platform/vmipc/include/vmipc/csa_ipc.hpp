// Kernel objects of the database segment on POSIX: named semaphores with a
// largest count of 1, named shared memory, and server processes.
//
// Every object is created exclusively with mode 0600, and an object that
// another user owns is refused when it is opened. The names hold a random
// key besides the owner id (see csa_layout.hpp), chosen again when a name
// is taken already; the key of an owner id is kept in the user's private run
// directory ($TMPDIR/vok-<uid>, "csa-<id in hexadecimal>"), where every
// process of the channel finds it. The key file is made exclusively: it is
// the one claim of an owner id, so all processes make the objects of one
// owner under one key. Named objects outlive their
// last user here (there is no handle count that removes them), so the owner
// removes them at its end, its servers remove them when the owner has died,
// and an owner removes those that owners no longer running have left.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace csa {

// Semaphores "SEM_%x_%x" of one owner id.
struct SemSet;
using SemSetPtr = std::unique_ptr<SemSet, void (*)(SemSet*)>;

// Makes the set under the id's key (claiming the id, with a new key, when
// nothing was made for it yet); empty when any cannot be made, and `why`,
// when given, then names what could not be made and the system's reason.
SemSetPtr SemCreateSet(int id, int count, std::string* why = nullptr);
SemSetPtr SemOpenSet(int id, int count);  // empty when any cannot be opened
int SemCloseSet(SemSetPtr& set);          // 0
// What a wait gives: signalled, failed, or timed out (also a poll that
// found the count 0).
inline constexpr int kSemSignalled = 0;
inline constexpr int kSemFailed = -1;
inline constexpr int kSemTimedOut = 100;
// kSemSignalled, kSemFailed or kSemTimedOut; seconds -1 waits without
// limit, 0 only polls.
int SemWait(SemSet& set, int index, int seconds);
// The same with a limit in milliseconds.
int SemWaitMs(SemSet& set, int index, int ms);
// 0, also when the count is already 1; -1 otherwise.
int SemRelease(SemSet& set, int index);

// Shared memory "SHM_%x".
struct Shm {
  int fd = -1;
};
// Created exclusively, 0600, sized, under the key of the id's semaphores
// (claiming the id when no set was made); fd -1 when it cannot be made.
// `why` as for SemCreateSet.
Shm ShmCreate(int id, int size, std::string* why = nullptr);
// The key of an owner id ("" when the id is not claimed).
std::string ObjectKey(int id);
int ShmExists(int id);             // 1 exists (and can be opened for writing), 0 not
Shm ShmOpen(int id);               // fd -1 when it is absent, not ours or too small
void* ShmMapView(const Shm& shm);  // nullptr on failure
int ShmUnmapView(void* address);   // 1 or 0
int ShmClose(Shm& shm);            // 1 or 0

// Removes the segment and the semaphores of an owner id (those that exist,
// under any key) and its key file.
void RemoveObjects(int id);
void RemoveSemaphores(int id);
// Removes the objects of owner ids whose process no longer runs, where this
// user owns them. The number of owner ids cleared.
int RemoveStaleObjects();

// Processes.
bool process_alive(pid_t pid);  // runs and has not ended (a zombie has ended)

// A started server process.
struct ServerProcess {
  pid_t pid = -1;
  bool ended = false;
  int exit_code = 0;
};
// Starts argv[0] (a path) with argv, without a shell. Descriptors other than
// 0 to 2 are not passed on. pid -1 on failure.
ServerProcess ProcStart(const std::vector<std::string>& argv);
// The exit code: 259 while it runs, the program's code, 128 + the signal
// for a killed one; -1 when it cannot be read.
int ProcExitCode(ServerProcess& p);
// For a process that is not ours: 259 while it runs, 0 once it has ended.
int ProcExitCodeOther(pid_t pid);
// Waits up to ms milliseconds for the end: true when it has ended.
bool ProcWait(ServerProcess& p, int ms);
bool ProcWaitOther(pid_t pid, int ms);
// Ends it with exit code 1 (SIGKILL on POSIX); true on success.
bool ProcTerminate(pid_t pid);

}  // namespace csa
