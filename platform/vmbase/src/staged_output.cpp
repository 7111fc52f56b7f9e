#include "vmbase/staged_output.hpp"

#include <fcntl.h>
#include <stdio.h>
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

// What the stages of the target are named with their run's process: a
// file ".NAME.TAG" (beside its target only), a folder ".TAG", which makes
// the paths of the files it holds longer than the target's by little.
std::string stage_prefix(const fs::path& target, StagedKind kind, std::string_view tag) {
  return kind == StagedKind::file ? "." + target.filename().string() + "." + std::string(tag) : "." + std::string(tag);
}

// The process a stage's name gives, or 0 when the name is not exactly a
// stage's name of that prefix.
long stage_pid(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 9 || digits[0] == '0') return 0;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

fs::path parent_of(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// What to do with the stage `name`, certainly this user's own, of the run
// `pid`. A file: removed when the run has ended. A folder: removed when its
// marker (read without following a link) is its run's and says the run
// has ended, or when it has no marker and holds nothing (its run was killed
// before it wrote the marker); `why` says why a folder is not a stage.
enum class Found { live, stale, not_a_stage };
Found stage_state(int dir, const std::string& name, long pid, StagedKind kind, std::string& why) {
  if (kind == StagedKind::file) return batch::process_running(pid) ? Found::live : Found::stale;
  const safe::Fd stage = safe::open_dir_at(dir, name);
  std::vector<std::string> names;
  if (!stage || !safe::list_at(stage.get(), names)) {
    why = std::strerror(errno);
    return Found::not_a_stage;
  }
  std::string text;
  if (!safe::read_at(stage.get(), kMarker, text, 128)) {
    if (names.empty()) return batch::process_running(pid) ? Found::live : Found::stale;
    why = "no marker of its run";
    return Found::not_a_stage;
  }
  if (std::strtol(text.c_str(), nullptr, 10) != pid) {
    why = "the marker of another run";
    return Found::not_a_stage;
  }
  return batch::marker_state_of(text) == batch::MarkerState::live ? Found::live : Found::stale;
}

// Removes the stages of killed runs in the folder open on `dir`.
void clear_stages_in(int dir, const fs::path& parent, const std::string& prefix, StagedKind kind) {
  std::vector<std::string> names;
  if (!safe::list_at(dir, names)) return;
  for (const std::string& n : names) {
    const long pid = stage_pid(n, prefix);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    std::string why;
    const bool folder = kind == StagedKind::folder;
    const Found found =
        safe::own_private(dir, n, folder, &why) ? stage_state(dir, n, pid, kind, why) : Found::not_a_stage;
    if (found == Found::not_a_stage) {
      MESCHR((parent / n).string());
      MESCHR(why);
      WARN("%1% is left alone: it is not certainly a stage of this user's own (%2%).");
      continue;
    }
    if (found == Found::stale) safe::remove_tree_at(dir, n);
  }
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& target, StagedKind kind, std::string_view tag)
    : target_(target), kind_(kind) {
  const std::string prefix = stage_prefix(target_, kind_, tag);
  stage_ = parent_of(target_) / (prefix + std::to_string(::getpid()));
  // The folder of the target, reached without another user's links; the
  // stage is made, put in place and removed through it.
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
  const std::string name = stage_.filename().string();
  if (kind_ == StagedKind::file) {
    const safe::Fd f = safe::open_at(parent_.get(), name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!f) {
      why_ = std::strerror(errno);
      return;
    }
  } else {
    const safe::Fd d = safe::make_dir_at(parent_.get(), name, 0700);
    if (!d) {
      why_ = std::strerror(errno);
      return;
    }
    made_ = true;
    if (!safe::write_new_at(d.get(), kMarker, batch::marker_text(), 0600)) {
      why_ = std::strerror(errno);
      remove();
      return;
    }
  }
  made_ = ready_ = true;
  alias_.emplace(stage_.string(), target_.string());
}

StagedOutput::~StagedOutput() { remove(); }

void StagedOutput::remove() {
  alias_.reset();
  if (made_ && !placed_) safe::remove_tree_at(parent_.get(), stage_.filename().string());
  made_ = ready_ = false;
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
  mode_t mode = static_cast<mode_t>((folder ? 0777 : 0666) & ~creation_mask());
  struct stat there {};
  const bool replacing = folder && over_empty_folder && safe::stat_at(dir, to, there) && S_ISDIR(there.st_mode);
  if (replacing) mode = there.st_mode & 07777;
  if (folder) {
    const safe::Fd d = safe::open_dir_at(dir, name);
    if (!d || !sync_tree(stage_) || ::fchmod(d.get(), mode) != 0) return fail(errno);
  } else {
    const safe::Fd f = safe::open_at(dir, name, O_RDONLY);
    if (!f || ::fsync(f.get()) != 0 || ::fchmod(f.get(), mode) != 0) return fail(errno);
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
    const safe::Fd placed = safe::open_dir_at(dir, to);
    if (placed) ::unlinkat(placed.get(), kMarker, 0);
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
