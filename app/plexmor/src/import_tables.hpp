// Small helpers of the coverage import's readers of VPF tables: paths in a
// directory, tables opened for reading and closed by their handles, and
// a coverage's short name for the reports.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/cforms.hpp"
#include "vpf/vpf_table.hpp"

namespace plx::import_tables {

inline std::string join(std::string_view dir, std::string_view name) {
  std::string p(dir);
  if (!p.empty() && p.back() != '/') p += '/';
  return p + std::string(name);
}

inline std::string join(const char* dir, std::string_view name) { return join(std::string_view(dir ? dir : ""), name); }

// A table opened for reading, closed when its handle ends.
inline vpf::table_handle open_read(const std::string& path) { return vpf::vpf_open_table(path, vpf::DISK, "rb", ""); }

inline bool is_open(const vpf::vpf_table_rec& t) { return t.status == 1 && t.fp; }

inline std::string short_name(const char* cov) {
  char name[130] = {};
  vm::efileC(cov ? cov : "", name);
  return name;
}

}  // namespace plx::import_tables
