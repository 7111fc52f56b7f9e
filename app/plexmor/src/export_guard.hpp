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

#include "vmbase/msg.hpp"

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

 private:
  std::vector<int> fds_;
  bool held_ = false;
  void release();
};

// Undoes what killed exports left beside `dir` or the directories above it
// (a guard does so as it starts; an export calls it first when it looks at
// its target before the guard).
void undo_killed_exports_near(const std::string& dir);

class export_guard {
 public:
  // `dirs`: the directories the export writes into, outermost first.
  explicit export_guard(const std::vector<std::string>& dirs);
  ~export_guard();
  export_guard(const export_guard&) = delete;
  export_guard& operator=(const export_guard&) = delete;

  // False when the copies could not be made (nothing has been written yet).
  bool ready() const { return ready_; }
  void commit();
  void rollback();
  // While the guard is ready, SIGTERM and SIGINT do not end the program at
  // once: they are noted, and the export asks here between its steps, then
  // ends as a failed export, whose target the guard puts back.
  static bool interrupted();

 private:
  struct tracked {
    std::filesystem::path dir;
    std::vector<std::string> files;  // as they were, copied into the backup
    std::filesystem::path backup;
  };
  std::vector<tracked> existing_;
  std::filesystem::path created_;  // the outermost directory the export creates
  std::filesystem::path backup_root_;
  // A fatal report puts the target back on its way out; the hook goes with
  // the guard, whichever way it ends.
  std::optional<vm::base::ExitHookScope> at_exit_;
  struct signal_scope;
  std::unique_ptr<signal_scope> signals_;
  bool ready_ = false, done_ = false;
  void restore();
};

}  // namespace plx
