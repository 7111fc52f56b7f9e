#include "vmbase/staged_output.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/safe_path.hpp"

namespace vm::base {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = ".owner";

// What the stages of the target are named, with six characters of their
// own that no one can know beforehand (as mkdtemp names): a file
// ".NAME.TAG" (beside its target only), a folder ".TAG", which makes the
// paths of the files it holds longer than the target's by little.
std::string stage_prefix(const fs::path& target, StagedKind kind, std::string_view tag) {
  return kind == StagedKind::file ? "." + target.filename().string() + "." + std::string(tag) : "." + std::string(tag);
}
constexpr std::size_t kSuffix = 6;

// Whether `name` is exactly a stage's name of that prefix.
bool stage_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffix || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether `fd` is still what `name` in `dir` names (not removed or
// replaced meanwhile).
bool still_named(int dir, const std::string& name, int fd) {
  struct stat at {
  }, held{};
  return safe::stat_at(dir, name, at) && ::fstat(fd, &held) == 0 && held.st_nlink > 0 && at.st_dev == held.st_dev &&
         at.st_ino == held.st_ino;
}

fs::path parent_of(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// A run holds its stage locked (flock) from just after making it to its
// end: a stage that can be locked is a killed run's. A folder is a stage
// when it holds its run's marker or nothing at all (its run was killed
// before it wrote the marker); `why` says why it is not.
enum class Found { live, stale, not_a_stage };
Found stage_state(int held, StagedKind kind, std::string& why) {
  if (kind == StagedKind::folder) {
    std::vector<std::string> names;
    if (!safe::list_at(held, names)) {
      why = std::strerror(errno);
      return Found::not_a_stage;
    }
    std::string text;
    if (!names.empty() && !safe::read_at(held, kMarker, text, 128)) {
      why = "no marker of its run";
      return Found::not_a_stage;
    }
  }
  while (::flock(held, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Found::live;
    why = std::strerror(errno);
    return Found::not_a_stage;
  }
  return Found::stale;
}

// Removes the stages of killed runs in the folder open on `dir`.
void clear_stages_in(int dir, const fs::path& parent, const std::string& prefix, StagedKind kind) {
  std::vector<std::string> names;
  if (!safe::list_at(dir, names)) return;
  const bool folder = kind == StagedKind::folder;
  for (const std::string& n : names) {
    if (!stage_name(n, prefix)) continue;
    std::string why;
    Found found = Found::not_a_stage;
    if (safe::own_private(dir, n, folder, &why)) {
      const safe::Fd held = safe::open_at(dir, n, (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NONBLOCK);
      if (!held) why = std::strerror(errno);
      else if (!safe::own_private(held.get(), folder, &why)) found = Found::not_a_stage;
      else found = stage_state(held.get(), kind, why);
      // Removed while its lock is held: a run making it just now finds it
      // gone once it has the lock, and makes another.
      if (found == Found::stale && still_named(dir, n, held.get())) safe::remove_tree_at(dir, n);
    }
    if (found == Found::not_a_stage) {
      MESCHR((parent / n).string());
      MESCHR(why);
      WARN("%1% is left alone: it is not certainly a stage of this user's own (%2%).");
    }
  }
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& target, StagedKind kind, std::string_view tag)
    : target_(target), kind_(kind) {
  const std::string prefix = stage_prefix(target_, kind_, tag);
  // The folder of the target, reached without another user's links; the
  // stage is made, put in place and removed through it. (The run checked
  // before that no one else may change it: check_write_place.)
  safe::Walk parent = safe::open_dir(parent_of(target_).string());
  if (!parent) {
    why_ = parent.reason();
    return;
  }
  parent_ = std::move(parent.fd);
  clear_stages_in(parent_.get(), parent_of(target_), prefix, kind_);
  // From before the stage is made: a request to end and the end of the run
  // take it away.
  signals_.emplace();
  at_exit_.emplace([this] { remove(); });
  // A name taken (by anyone) is no reason to fail: another is drawn.
  std::string name;
  for (int attempt = 0; attempt < 100 && !held_; ++attempt) {
    name = prefix + safe::random_name(kSuffix);
    held_ = kind_ == StagedKind::file ? safe::open_at(parent_.get(), name, O_RDWR | O_CREAT | O_EXCL, 0600)
                                      : safe::make_dir_at(parent_.get(), name, 0700);
    if (!held_) {
      if (errno == EEXIST) continue;
      why_ = std::strerror(errno);
      return;
    }
    // Locked for as long as the run lives; one that another run of this
    // user's cleared before the lock was had is left, and another made.
    while (::flock(held_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!still_named(parent_.get(), name, held_.get())) held_ = safe::Fd();
  }
  if (!held_) {
    why_ = std::strerror(EEXIST);
    return;
  }
  stage_ = parent_of(target_) / name;
  made_ = true;
  if (kind_ == StagedKind::folder && !safe::write_new_at(held_.get(), kMarker, batch::marker_text(), 0600)) {
    why_ = std::strerror(errno);
    remove();
    return;
  }
  ready_ = true;
  alias_.emplace(stage_.string(), target_.string());
}

StagedOutput::~StagedOutput() { remove(); }

void StagedOutput::remove() {
  alias_.reset();
  if (made_ && !placed_) safe::remove_tree_at(parent_.get(), stage_.filename().string());
  made_ = ready_ = false;
  held_ = safe::Fd();
  at_exit_.reset();
  signals_.reset();
}

bool StagedOutput::put_in_place(bool over_empty_folder) {
  if (!ready_ || placed_) return false;
  const auto fail = [&](int e) {
    why_ = std::strerror(e);
    remove();
    return false;
  };
  const int dir = parent_.get();
  const std::string name = stage_.filename().string(), to = target_.filename().string();
  const bool folder = kind_ == StagedKind::folder;
  // A file follows the umask; a folder never is one that every user may
  // write (safe::new_folder_mode).
  mode_t mode = folder ? safe::new_folder_mode() : static_cast<mode_t>(0666 & ~creation_mask());
  struct stat there {};
  const bool replacing = folder && over_empty_folder && safe::stat_at(dir, to, there) && S_ISDIR(there.st_mode);
  if (replacing) mode = there.st_mode & 07777;
  // Through what made the stage, never its name again.
  if (folder) {
    if (!sync_tree(stage_) || ::fchmod(held_.get(), mode) != 0) return fail(errno);
  } else {
    if (::fsync(held_.get()) != 0 || ::fchmod(held_.get(), mode) != 0) return fail(errno);
  }
  // Nothing at the target is replaced: an empty folder (when asked) in one
  // step, as long as it is still empty.
  bool moved = safe::rename_at(dir, name, dir, to, replacing ? 0 : RENAME_NOREPLACE);
  if (!moved && !replacing && errno == EINVAL) {
    // A file system whose rename cannot refuse to replace.
    struct stat st {};
    if (folder) {
      if (safe::stat_at(dir, to, st)) errno = EEXIST;
      else moved = safe::rename_at(dir, name, dir, to);
    } else {
      moved = ::linkat(dir, name.c_str(), dir, to.c_str(), 0) == 0;
      if (moved) ::unlinkat(dir, name.c_str(), 0);
    }
  }
  if (!moved) return fail(errno);
  placed_ = true;
  alias_.reset();
  if (folder) {
    // The marker goes once the output is in place: until then a kill leaves
    // a stage that the next run knows for this run's. (A kill just here
    // leaves it in the output, named as a marker of a run that has ended.)
    ::unlinkat(held_.get(), kMarker, 0);
  }
  ::fsync(dir);
  at_exit_.reset();
  signals_.reset();
  return true;
}

void clear_killed_stages(const fs::path& target, StagedKind kind, std::string_view tag) {
  const safe::Walk parent = safe::open_dir(parent_of(target).string());
  if (parent) clear_stages_in(parent.fd.get(), parent_of(target), stage_prefix(target, kind, tag), kind);
}

}  // namespace vm::base
