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
#include "vmbase/staged_output.hpp"

namespace plx {

// Exports into one VPF database one at a time: an exclusive lock held from
// before the export looks at the database until it has committed or rolled
// back, so that the library's tables are never written by two exports at
// once and a second export of the same coverage finds the first one whole.
// The locks are lock files of this user's own (mode 0600), never folders:
// one in the user's private run folder for the database's path (which
// also orders the exports that make a database), and ".vpfexport.lck"
// inside the database when it is there (which orders exports that reach it
// by other paths, and another user's). A run of this user's that holds one
// is waited for as long as it takes; another user's process that has one
// open is waited for VOK_LOCK_WAIT seconds. A lock file is removed by the
// run that holds it, as it ends.
class export_lock {
 public:
  explicit export_lock(const std::string& database);
  ~export_lock();
  export_lock(const export_lock&) = delete;
  export_lock& operator=(const export_lock&) = delete;
  bool held() const { return held_; }
  // Whether the database is still the one locked, or still missing when it
  // was (undoing a killed export removes the database that export made).
  bool still_at_path() const;

 private:
  struct lock_file {
    vm::base::safe::Fd dir, fd;
    std::string name;
  };
  std::vector<lock_file> locks_;
  std::filesystem::path db_;
  unsigned long long dev_ = 0, ino_ = 0;
  bool exists_ = false, held_ = false;
  // A run that ends through a fatal report takes its lock files away too
  // (after the guards, whose hooks come later, have put the target back).
  std::optional<vm::base::ExitHookScope> at_exit_;
  void release();
};

// Undoes what killed exports into `dir` left where their guards put it
// (beside `dir`, or beside a folder above it that such an export made): a
// guard does so as it starts; an export calls it first when it looks at its
// target before the guard. Only this user's own records that name `dir`
// are acted on; another user's, or one that is not whole, is left alone
// with a warning.
void undo_killed_exports_near(const std::string& dir);

// The record that an export into `library` (or into its database) left
// when it was killed after it began to write in place, which the next
// export puts back; empty when there is none of this user's. Until then
// the library holds what that export wrote of its coverage (which its
// coverage attribute table does not name).
std::string killed_export_record(const std::string& library);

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

// A folder as the file system knows it, and one of another user's that a
// stage takes in as it is (its path below the library).
namespace stage_detail {
struct folder_id {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const folder_id&) const = default;
};
struct taken_in {
  std::filesystem::path rel;
  folder_id id;
};
}  // namespace stage_detail

// The place where a coverage export does its work, a folder of its own
// inside the database (".vpfexport-stage-" and six characters that no one
// can know beforehand, mode 0700, which no reader of the database looks
// into), made and filled through descriptors: a whole view of the
// database's tables (this user's, and the database header tables) and the
// library. The files of the library, coverage and primitive folders the
// export writes into are copies; the library's other folders (other
// coverages and tiles) hold links to the library's own files, which the
// export only reads. The export writes there, and the user's tree is not
// touched until the stage is published: the library folder exchanged with
// the staged one in one step, then the database tables renamed over theirs.
// Unless it is published, the stage goes, whichever way the run ends.
//
// Nothing of another user's is taken over: a folder of hers beside those
// the export writes into is exchanged with its view in the stage just
// before the library is (the very folder, hers, goes into the new library);
// a file of hers that the export leaves as it was stays the same file;
// one that the export would change, or a folder of hers that it would
// write into, stops the export with a report naming it.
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
  // True after a report that a folder the export would write into belongs
  // to another user: the export goes no further (nothing has been made).
  bool refused() const { return refused_; }
  // The stage's folder name, and the database as the export writes it
  // (the stage, in the form `database` was given in).
  const std::string& name() const { return name_; }
  const std::string& database() const { return staged_; }
  // Flushes the stage and puts it in place; false after a report when that
  // failed (the user's tree as it was, unless the report says the next
  // export finishes the publishing).
  bool publish();

 private:
  std::filesystem::path db_;
  std::string library_, name_, staged_;
  // The database and the stage, held open: the stage is put in place in
  // the database that was looked at, by names in it, whatever is put at
  // their paths meanwhile.
  vm::base::safe::Fd db_fd_;
  vm::base::Stage stage_;
  std::optional<vm::base::PathAlias> alias_;
  // The folders the export writes into (below the library); what the
  // stage found of another user's (database tables, files in the folders
  // written, folders beside them, each below the library); the folders of
  // hers exchanged into the stage so far.
  std::vector<std::filesystem::path> written_, their_folders_, their_files_;
  std::vector<std::string> their_tables_;
  std::vector<stage_detail::taken_in> taken_;
  bool ready_ = false, published_ = false, refused_ = false;
  void remove();
};

}  // namespace plx
