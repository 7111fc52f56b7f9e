// A second local user, for the tests of what another user of the machine
// may and may not do to the runs of this one (links, records and locks
// planted in folders that others may write, a server on a freed port).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace testkit {

struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
};

// A second user of this process's own, "vokt-<pid>-<six letters>", made
// (useradd, no home, no login shell) the first time it is asked for and
// removed when the process ends, however its tests went; users that killed
// test processes left are removed then too. Nothing when this process is
// not root or the user cannot be made: `why` then says so, for the test's
// skip message.
std::optional<OtherUser> other_user(std::string& why);

// Runs `fn` in a child process as `user` (its groups, group and user id all
// changed, so nothing of root's is left to it) and waits for it at most
// `seconds`: fn's result as the child's exit code, -1 when the child could
// not change its ids, did not end in time (it is killed) or was killed.
int run_as(const OtherUser& user, const std::function<int()>& fn, double seconds = 30);

// Makes `path` a folder that every user may write, as the system's
// temporary folder is (mode 1777, owned by root); the folders above it are
// opened for traversal (o+x) up to the first one that already allows it.
// False when it cannot be made.
bool make_shared_folder(const std::string& path);

// The kernel's link protections (fs.protected_symlinks, _hardlinks,
// _regular, _fifos) set to 0 while the object lives, as on a machine that
// has them off, and put back as they were when the last such object of
// all test processes goes (tests side by side share them): a case of
// another user's hard link to a file she may not read needs
// fs.protected_hardlinks off. `ok()` is false when they cannot be set (not
// root, no /proc/sys).
class LinkProtectionsOff {
 public:
  LinkProtectionsOff();
  ~LinkProtectionsOff();
  LinkProtectionsOff(const LinkProtectionsOff&) = delete;
  LinkProtectionsOff& operator=(const LinkProtectionsOff&) = delete;
  bool ok() const { return ok_; }

 private:
  bool held_ = false;
  bool ok_ = true;
};

}  // namespace testkit
