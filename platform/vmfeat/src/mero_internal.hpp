// Helpers shared by the table modules.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ifile.hpp"
#include "vmfeat/mero.hpp"

namespace vm::feat {

struct Table {
  std::filesystem::path merodir;
  std::filesystem::path workspace;
  std::string user;
  std::string name;
  int number = -1;
  bool external = false;
  std::filesystem::path data;
  std::vector<ItemDef> items;  // ordinary items first
  int nitems = 0;
  int reclen = 0;
  int mode = 1;
  base::IndexedFile file;
  std::vector<int> deleted;
  bool deleted_dirty = false;
  std::vector<int> deleted_at_open;  // what MERRBK restores in mode 12
  int opened_count = 0;
  int read_set = 0;  // the bit map of the selected set sequential reads follow (MEROPT 3)
};

std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string trim(std::string_view s);
// Reports a damaged or unreadable file through the messages.
void report_file(std::string_view routine, std::string_view what, const std::filesystem::path& file);
// True when `p` lies inside `base` (both made absolute, ".." resolved).
bool inside(const std::filesystem::path& base, const std::filesystem::path& p);

// The external table data path for a registry entry of a coverage.
int register_external(const std::filesystem::path& workspace, const std::string& name,
                      const std::vector<ItemDef>& items, const std::filesystem::path& data, bool replace);

// Writes a changed item list of an open table (no records rewritten).
int update_items(Table& t, const std::vector<ItemDef>& items);

}  // namespace vm::feat
