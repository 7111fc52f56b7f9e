#include "vmbase/staged_output.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
// What a run's marker holds: its process (batch::marker_text), no more.
constexpr std::size_t kMarkerBytes = 256;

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
// before it wrote the marker), or whatever it holds when the rule does
// not ask for the marker; `why` says why it is not.
enum class Found { live, stale, not_a_stage };
Found stage_state(int held, const StageRule& rule, std::string& why) {
  if (rule.kind == StagedKind::folder) {
    std::vector<std::string> names;
    if (!safe::list_at(held, names)) {
      why = std::strerror(errno);
      return Found::not_a_stage;
    }
    std::string text;
    const bool marked = !names.empty() && safe::read_at(held, kMarker, text, kMarkerBytes);
    if (rule.marker_needed && !names.empty() && !marked) {
      why = "no marker of its run";
      return Found::not_a_stage;
    }
    if (rule.live_marker_holds && marked && batch::marker_state_of(text) == batch::MarkerState::live)
      return Found::live;
  }
  while (::flock(held, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Found::live;
    why = std::strerror(errno);
    return Found::not_a_stage;
  }
  return Found::stale;
}

void say_left_alone(const fs::path& entry, const std::string& why) {
  MESCHR(entry.string());
  MESCHR(why);
  WARN("%1% is left alone: it is not certainly a stage of this user's own (%2%).");
}

// The rule for the stages of StagedOutput: exactly a stage's name.
StageRule output_rule(const std::string& prefix, StagedKind kind) {
  StageRule rule;
  rule.kind = kind;
  rule.named = [prefix](const std::string& name) { return stage_name(name, prefix); };
  return rule;
}

}  // namespace

void clear_killed_stages_at(int dir, const fs::path& where, const StageRule& rule) {
  std::vector<std::string> names;
  if (!safe::list_at(dir, names)) return;
  std::sort(names.begin(), names.end());
  const bool folder = rule.kind == StagedKind::folder;
  for (const std::string& n : names) {
    if (!rule.named || !rule.named(n)) continue;
    std::string why;
    Found found = Found::not_a_stage;
    if (safe::own_private(dir, n, folder, &why)) {
      const safe::Fd held = safe::open_at(dir, n, (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NONBLOCK);
      if (!held) why = std::strerror(errno);
      else if (!safe::own_private(held.get(), folder, &why)) found = Found::not_a_stage;
      else found = stage_state(held.get(), rule, why);
      // Removed while its lock is held: a run making it just now finds it
      // gone once it has the lock, and makes another.
      if (found == Found::stale && still_named(dir, n, held.get())) {
        if (rule.finish) rule.finish(held.get());
        safe::remove_tree_at(dir, n);
      }
    }
    if (found == Found::not_a_stage) (rule.left_alone ? rule.left_alone : say_left_alone)(where / n, why);
  }
}

bool Stage::make(int dir, const fs::path& where, std::string_view prefix, StagedKind kind,
                 std::function<void()> at_end) {
  remove();
  kept_ = false;
  dir_ = safe::Fd(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (!dir_) return false;
  at_end_ = std::move(at_end);
  // From before the stage is made: a request to end and the end of the run
  // take it away.
  signals_.emplace();
  at_exit_.emplace([this] {
    if (at_end_) at_end_();
    else remove();
  });
  const auto fail = [&](int e) {
    remove();
    errno = e;
    return false;
  };
  // A name taken (by anyone) is no reason to fail: another is drawn.
  std::string name;
  for (int attempt = 0; attempt < 100 && !held_; ++attempt) {
    name = std::string(prefix) + safe::random_name(kSuffix);
    held_ = kind == StagedKind::file ? safe::open_at(dir, name, O_RDWR | O_CREAT | O_EXCL, 0600)
                                     : safe::make_dir_at(dir, name, 0700);
    if (!held_) {
      if (errno == EEXIST) continue;
      return fail(errno);
    }
    // Locked for as long as the run lives; one that another run of this
    // user's cleared before the lock was had is left, and another made.
    while (::flock(held_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!still_named(dir, name, held_.get())) held_ = safe::Fd();
  }
  if (!held_) return fail(EEXIST);
  name_ = name;
  path_ = where / name;
  made_ = true;
  if (kind == StagedKind::folder && !safe::write_new_at(held_.get(), kMarker, batch::marker_text(), 0600))
    return fail(errno);
  return true;
}

void Stage::keep() {
  kept_ = true;
  at_exit_.reset();
}

void Stage::remove() {
  if (made_ && !kept_) safe::remove_tree_at(dir_.get(), name_);
  made_ = false;
  held_ = safe::Fd();
  at_exit_.reset();
  signals_.reset();
}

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
  clear_killed_stages_at(parent_.get(), parent_of(target_), output_rule(prefix, kind_));
  if (!stage_.make(parent_.get(), parent_of(target_), prefix, kind_, [this] { remove(); })) {
    why_ = std::strerror(errno);
    return;
  }
  ready_ = true;
  alias_.emplace(path().string(), target_.string());
}

StagedOutput::~StagedOutput() { remove(); }

void StagedOutput::remove() {
  alias_.reset();
  stage_.remove();
  ready_ = false;
}

bool StagedOutput::put_in_place(bool over_empty_folder) {
  if (!ready_ || placed_) return false;
  const auto fail = [&](int e) {
    why_ = std::strerror(e);
    remove();
    return false;
  };
  const int dir = parent_.get(), held = stage_.fd();
  const std::string name = stage_.name(), to = target_.filename().string();
  const bool folder = kind_ == StagedKind::folder;
  // A file follows the umask; a folder never is one that every user may
  // write (safe::new_folder_mode).
  mode_t mode = folder ? safe::new_folder_mode() : static_cast<mode_t>(0666 & ~creation_mask());
  struct stat there {};
  const bool replacing = folder && over_empty_folder && safe::stat_at(dir, to, there) && S_ISDIR(there.st_mode);
  if (replacing) mode = there.st_mode & 07777;
  // Through what made the stage, never its name again. It keeps its
  // private mode until it is in place: a run killed before that leaves a
  // stage that the next run knows for one of this user's own and clears.
  if (folder) {
    if (!sync_tree(path())) return fail(errno);
  } else {
    if (::fsync(held) != 0) return fail(errno);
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
  // Its own mode once in place (a kill just before leaves it whole and
  // private). Should that fail, the output is taken back as it came.
  if (::fchmod(held, mode) != 0 || ::fsync(held) != 0) {
    const int e = errno;
    if (still_named(dir, to, held)) safe::rename_at(dir, to, dir, name, RENAME_NOREPLACE);
    return fail(e);
  }
  placed_ = true;
  stage_.keep();
  alias_.reset();
  if (folder) {
    // The marker goes once the output is in place: until then a kill leaves
    // a stage that the next run knows for this run's. (A kill just here
    // leaves it in the output, named as a marker of a run that has ended.)
    ::unlinkat(held, kMarker, 0);
  }
  ::fsync(dir);
  stage_.remove();
  return true;
}

void clear_killed_stages(const fs::path& target, StagedKind kind, std::string_view tag) {
  const safe::Walk parent = safe::open_dir(parent_of(target).string());
  if (parent)
    clear_killed_stages_at(parent.fd.get(), parent_of(target), output_rule(stage_prefix(target, kind, tag), kind));
}

}  // namespace vm::base
