// The coverage attribute table of a library an export writes straight
// into, held back until the coverage is whole.
#pragma once

#include <string>
#include <vector>

namespace plx {

// Where an export writes straight into the library (no stage to put in
// place whole), the library's coverage attribute table names the coverage
// only once the coverage is whole: the table as the export wrote it is
// held back until the export's end, and meanwhile the library keeps the
// table as it was before the export (a new coverage), or its header alone
// (a coverage written again, or a table the export made): the table is
// there, as the feature index step asks, naming no coverage that is not
// whole. A run killed in between leaves it so; the next export puts the
// library back as it was before the killed one.
class held_back_cat {
 public:
  // Before the export writes the table: what it is, and whether it names
  // `coverage`. False, after a report, when it cannot be read.
  bool note(const std::string& library, const std::string& coverage);
  // Once the export has written it: the table as written is held back.
  // False, after a report, when that fails.
  bool hold();
  // Puts the table back as the export wrote it; false after a report when
  // it could not be.
  bool put_back();

 private:
  struct held {
    std::string path, bytes;
  };
  std::string table_;
  std::vector<held> before_, after_;
  bool named_ = false;
  // The table and its index (when there is one), whole.
  bool read(std::vector<held>& files) const;
  static bool unreadable(const std::string& path);
  static bool put_all(const std::vector<held>& files, bool flush);
};

}  // namespace plx
