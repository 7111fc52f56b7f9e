// The MERO tables of a library's access directory, opened on a channel that
// closes with the object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vok::access {

std::string upper(std::string_view s);

class Table {
 public:
  // dir: the MERO directory's place (a workspace); mode 1, 2 or 12.
  Table(const std::string& dir, std::string_view name, int mode);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  bool ok() const { return ch_ > 0; }
  int records() const { return nrec_; }
  // Reads record r: false when it is absent or deleted.
  bool read(int r);
  // An item of the record read last, without trailing blanks ("" when the
  // table has no such item).
  std::string get(std::string_view item) const;
  // Writes record r (records() + 1 appends) with the given items; false on failure.
  bool write(int r, const std::vector<std::pair<std::string, std::string>>& items);
  bool erase(int r);
  void rollback();

 private:
  int ch_ = 0;
  int nrec_ = 0;
  int reclen_ = 0;
  std::vector<char> row_;
};

// The directory of a library location's access tables, and the catalog's.
std::string access_dir(std::string_view location);
std::string catalog_dir();

}  // namespace vok::access
