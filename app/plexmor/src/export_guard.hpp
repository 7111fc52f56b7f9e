// Keeps a failed coverage export from changing its target: the files of
// the directories the export writes into are copied aside first, and
// directories it creates are noted. Unless the export is committed, the
// copies go back, files it added go away and new directories are removed,
// also when the run ends through a fatal report.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"

namespace plx {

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
  bool ready_ = false, done_ = false;
  void restore();
};

}  // namespace plx
