// Keeps a failed coverage export from changing its target: the files of
// the directories the export writes into are copied aside first, and
// directories it creates are noted. Unless the export is committed, the
// copies go back, files it added go away and new directories are removed,
// also when the run ends through a fatal report.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/msg_alias.hpp"
#include "vmbase/safe_path.hpp"

namespace plx {

// Exports into one VPF database one at a time: an exclusive lock held from
// before the export looks at the database until it has committed or rolled
// back, so that the library's tables are never written by two exports at
// once and a second export of the same coverage finds the first one whole.
// The lock lies on the database directory itself (on the nearest one above
// it while the database is still to be made), so exports by different users
// wait for each other too.
class export_lock {
 public:
  explicit export_lock(const std::string& database);
  ~export_lock();
  export_lock(const export_lock&) = delete;
  export_lock& operator=(const export_lock&) = delete;
  bool held() const { return held_; }
  // Whether the directory locked is still the one at its path (undoing a
  // killed export removes the database that export made).
  bool still_at_path() const;

 private:
  std::vector<int> fds_;
  std::filesystem::path locked_;
  unsigned long long dev_ = 0, ino_ = 0;
  bool held_ = false;
  void release();
};

// Undoes what killed exports into `dir` left where their guards put it
// (beside `dir`, or beside a folder above it that such an export made): a
// guard does so as it starts; an export calls it first when it looks at its
// target before the guard. Only this user's own records that name `dir`
// are acted on; another user's, or one that is not whole, is left alone
// with a warning.
void undo_killed_exports_near(const std::string& dir);

class export_guard {
 public:
  // `dirs`: the directories the export writes into, outermost first.
  explicit export_guard(const std::vector<std::string>& dirs);
  ~export_guard();
  export_guard(const export_guard&) = delete;
  export_guard& operator=(const export_guard&) = delete;

  // False when the copies could not be made (nothing has been written yet);
  // then the system's reason (an errno value, 0 when none is known).
  bool ready() const { return ready_; }
  int error() const { return error_; }
  void commit();
  void rollback();
  // While the guard is ready, SIGTERM and SIGINT do not end the program at
  // once: they are noted, and the export asks here between its steps, then
  // ends as a failed export, whose target the guard puts back.
  static bool interrupted();

 private:
  // The folders are held open from the start: what is put back goes into
  // the folders that were copied, whatever is put at their paths meanwhile.
  struct tracked {
    std::filesystem::path dir;
    vm::base::safe::Fd fd;
    std::vector<std::string> files;  // as they were, copied into the backup
    std::string backup;              // the copies' folder in the backup
  };
  std::vector<tracked> existing_;
  std::filesystem::path created_;  // the outermost directory the export creates
  vm::base::safe::Fd created_parent_;
  std::filesystem::path backup_root_;
  vm::base::safe::Fd beside_, copies_;  // the folder of the backup, and the backup
  std::string copies_name_;
  // A fatal report puts the target back on its way out; the hook goes with
  // the guard, whichever way it ends.
  std::optional<vm::base::ExitHookScope> at_exit_;
  // While an export may be asked to end (SIGTERM, SIGINT): the request is
  // noted for interrupted(), and the program ends as a failed export
  // between its steps.
  std::optional<vm::base::EndRequestScope> signals_;
  bool ready_ = false, done_ = false;
  int error_ = 0;
  void restore();
  void failed(int why) { error_ = why; }
};

// Finishes or removes the stages that killed exports left in `database`.
// The caller holds the database's lock, so that no stage found there
// belongs to a running export.
void finish_killed_stages(const std::string& database);

// The place where a coverage export does its work, a folder of its own
// inside the database (".vpfexport-stage-PID", mode 0700, which no reader
// of the database looks into): a whole view of the database's tables (this
// user's, and the database header tables) and the library. The files of the library, coverage and primitive folders the
// export writes into are copies; the library's other folders (other
// coverages and tiles) hold links to the library's own files, which the
// export only reads. The export writes there, and the user's tree is not
// touched until the stage is published: the library folder exchanged with
// the staged one in one step, then the database tables renamed over theirs.
// Unless it is published, the stage goes, whichever way the run ends.
class export_stage {
 public:
  // `database` exists; `library` and `coverage` are names, `tile` the
  // primitive folder below the coverage (empty: the coverage itself).
  export_stage(const std::string& database, const std::string& library, const std::string& coverage,
               const std::string& tile);
  ~export_stage();
  export_stage(const export_stage&) = delete;
  export_stage& operator=(const export_stage&) = delete;

  // False where no stage could be made (a file system that cannot exchange
  // two folders, a library that is a link or on another file system, a
  // path too long for its copy): the export then writes in place, under an
  // export_guard. Nothing is left behind then.
  bool ready() const { return ready_; }
  // The stage's folder name, and the database as the export writes it
  // (the stage, in the form `database` was given in).
  const std::string& name() const { return name_; }
  const std::string& database() const { return staged_; }
  // Flushes the stage and puts it in place; false after a report when that
  // failed (the user's tree as it was, unless the report says the next
  // export finishes the publishing).
  bool publish();

 private:
  std::filesystem::path db_, stage_;
  std::string library_, name_, staged_;
  // The database and the stage, held open: the stage is put in place in
  // the database that was looked at, by names in it, whatever is put at
  // their paths meanwhile.
  vm::base::safe::Fd db_fd_, stage_fd_;
  std::optional<vm::base::EndRequestScope> signals_;
  std::optional<vm::base::ExitHookScope> at_exit_;
  std::optional<vm::base::PathAlias> alias_;
  bool made_ = false, ready_ = false, published_ = false;
  void remove();
};

}  // namespace plx
