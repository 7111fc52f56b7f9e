// An output that a run makes whole or not at all, a new file or a new
// folder: it is written under a name of its own beside its target, in a
// stage only this user may enter, and put in place last by one rename that
// replaces nothing. A run that fails, ends through a fatal report or is
// asked to end (SIGTERM, SIGINT) leaves the target as it was; what a
// killed run left is cleared by the next run for the same target, when it
// is certainly this user's own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"
#include "vmbase/safe_path.hpp"

namespace vm::base {

enum class StagedKind { file, folder };

class StagedOutput {
 public:
  // `target`: the path the output is to have; `tag`: a word of the
  // program's own in the stage's name, beside the target: ".NAME.TAGXXXXXX"
  // for a file, ".TAGXXXXXX" for a folder, XXXXXX six characters no one
  // can know beforehand, drawn again when the name is taken (so that the
  // paths of what it holds are not much longer than they will be in
  // place). The run holds its stage locked (flock) until it ends.
  // The target's folder is reached without another user's links in a
  // folder that others may write (not ready() when one is on the way),
  // then held open: the stage is made, put in place and removed in it,
  // never through a link. The stage is made at once (a file of mode 0600,
  // a folder of mode 0700 holding the run's marker ".owner"); from then on
  // reports name the target where they would name the stage, and SIGTERM
  // and SIGINT are noted for end_requested() instead of ending the process.
  StagedOutput(const std::filesystem::path& target, StagedKind kind, std::string_view tag);
  ~StagedOutput();  // the stage goes unless it was put in place
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  bool ready() const { return ready_; }
  // Where the run writes: the stage.
  const std::filesystem::path& path() const { return stage_; }
  // The stage as it was made (the file open for reading and writing, or
  // the folder): what the run writes into a file stage it writes through
  // this descriptor (or a dup of it), never through path() again.
  int fd() const { return held_.get(); }
  const std::filesystem::path& target() const { return target_; }
  // Why making the stage or putting it in place failed: the system's reason.
  const std::string& why() const { return why_; }

  // Flushes the stage, gives it the permissions a new file or folder gets
  // and renames it to the target. The target must not exist then; with
  // `over_empty_folder` it may be an empty folder, which the output
  // replaces, keeping its permissions. False with why() when that failed:
  // the stage is removed and the target is as it was.
  bool put_in_place(bool over_empty_folder = false);
  // Takes the stage away now (nothing when it was put in place).
  void remove();

 private:
  std::filesystem::path target_, stage_;
  StagedKind kind_;
  std::string why_;
  safe::Fd parent_;  // the target's folder, held open
  safe::Fd held_;    // the stage, as made
  bool made_ = false, ready_ = false, placed_ = false;
  std::optional<EndRequestScope> signals_;
  std::optional<ExitHookScope> at_exit_;
  std::optional<PathAlias> alias_;
};

// Removes what killed runs left beside `target`: the stages of `tag` of
// its kind (for a file, named for it) that no run holds locked. Only a
// stage that is certainly this user's own is removed: exactly a stage's
// name, a record of this user's own (safe::own_private) of the kind asked,
// a folder holding its run's marker (or nothing at all); it is removed
// without following any link inside it. Any other entry of a stage's name is left alone and
// named in a warning. A StagedOutput does this as it is made.
void clear_killed_stages(const std::filesystem::path& target, StagedKind kind, std::string_view tag);

}  // namespace vm::base
