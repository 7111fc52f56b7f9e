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
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"
#include "vmbase/safe_path.hpp"

namespace vm::base {

enum class StagedKind { file, folder };

// A stage: a new file or folder that only this run writes, made under a
// name that no one can know beforehand in a folder the caller has reached
// safely and holds open (a dup of it is kept), and taken away unless it is
// kept. StagedOutput is one beside its target; a converter that puts its
// work in place in its own way (exchanging folders, renaming tables) makes
// one in the folder it works in.
class Stage {
 public:
  Stage() = default;
  ~Stage() { remove(); }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Makes the stage in the folder open on `dir` (`where`: its path, for
  // path()): named `prefix` and six characters drawn again when the name
  // is taken (by anyone), a file of mode 0600 open for reading and
  // writing, or a folder of mode 0700 holding the run's marker ".owner",
  // locked (flock) for as long as the run holds it. From before it is
  // made, SIGTERM and SIGINT are noted for end_requested() instead of
  // ending the process, and an end of the run through a fatal report calls
  // `at_end` (remove() when there is none). False, with errno, when it
  // could not be made: then nothing is left and nothing is noted.
  bool make(int dir, const std::filesystem::path& where, std::string_view prefix, StagedKind kind,
            std::function<void()> at_end = {});
  bool made() const { return made_; }
  // Its name in its folder and its path (both known after it is gone).
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }
  // The stage as it was made, and the folder it is in.
  int fd() const { return held_.get(); }
  int dir() const { return dir_.get(); }
  // From now on the stage is not the run's to take away (it was put in
  // place, or is left for the next run to finish): the end of the run no
  // longer calls `at_end`; requests to end stay noted until remove().
  void keep();
  // Takes the stage away now, unless it is kept, and ends what make()
  // began (the lock, the noting of requests to end, the call at the end).
  void remove();

 private:
  safe::Fd dir_, held_;
  std::string name_;
  std::filesystem::path path_;
  bool made_ = false, kept_ = false;
  std::function<void()> at_end_;
  std::optional<EndRequestScope> signals_;
  std::optional<ExitHookScope> at_exit_;
};

// How a run knows the stages that killed runs left in a folder. A run
// holds its stage locked until it ends: one that can be locked is a killed
// run's. Only a stage that is certainly this user's own is acted on: a
// name `named` accepts, a record of this user's own (safe::own_private) of
// the kind asked, for a folder its run's marker (or nothing at all, a run
// killed before it wrote it); any other entry of such a name is left
// alone, and `left_alone` names it with the reason (by default a warning).
struct StageRule {
  StagedKind kind = StagedKind::folder;
  std::function<bool(const std::string&)> named;
  // False: a folder without its run's marker is a stage too (one the
  // caller knows no running run can have made, as under a lock of its own).
  bool marker_needed = true;
  // True: a stage whose marker names a run that still runs is that run's
  // too, locked or not (stages of releases that did not lock them).
  bool live_marker_holds = false;
  // Finishes what the killed run left half done, with its stage held open
  // and locked, just before it is removed.
  std::function<void(int stage)> finish;
  std::function<void(const std::filesystem::path& entry, const std::string& why)> left_alone;
};

// Removes the stages of killed runs from the folder open on `dir` (`where`
// its path, for reports), in the order of their names, without following
// any link inside them.
void clear_killed_stages_at(int dir, const std::filesystem::path& where, const StageRule& rule);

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
  const std::filesystem::path& path() const { return stage_.path(); }
  // The stage as it was made (the file open for reading and writing, or
  // the folder): what the run writes into a file stage it writes through
  // this descriptor (or a dup of it), never through path() again.
  int fd() const { return stage_.fd(); }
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
  std::filesystem::path target_;
  StagedKind kind_;
  std::string why_;
  safe::Fd parent_;  // the target's folder, held open
  Stage stage_;
  bool ready_ = false, placed_ = false;
  std::optional<PathAlias> alias_;
};

// Removes what killed runs left beside `target`: the stages of `tag` of
// its kind (for a file, named for it) that no run holds locked, as
// clear_killed_stages_at knows them (exactly a stage's name, a folder
// holding its run's marker or nothing at all); any other entry of a
// stage's name is left alone and named in a warning. A StagedOutput does
// this as it is made.
void clear_killed_stages(const std::filesystem::path& target, StagedKind kind, std::string_view tag);

}  // namespace vm::base
