// Coverages a step of the import made, deleted again when it fails: by the
// step's own failure path (remove) or by a fatal report that ends the run
// (the exit hook, which runs before the process ends). With them go the
// tables the import made in the workspace under names of the VPF coverage
// rather than of the coverage (which go with the coverage): lookup tables
// from the value description tables (<feature table>.<item>) and join
// tables (<feature class>.AJOIN and the like). Tables of those names that
// the workspace held before the import stay: the import's lookup tables
// (lookups()) replace them only once it has ended well.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field_items.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {

class created_coverages {
 public:
  created_coverages() : at_exit_([this] { remove(); }) {}
  created_coverages(const created_coverages&) = delete;
  created_coverages& operator=(const created_coverages&) = delete;
  void add(const std::string& cov) { list_.push_back(cov); }
  // The coverages made, in order (none after remove()).
  const std::vector<std::string>& coverages() const { return list_; }
  // The lookup tables the import makes, taken away with the rest by
  // remove().
  lookup_tables& lookups() { return lookups_; }
  // Notes the tables of `workspace` before the import of `vpf_coverage`
  // and its feature classes.
  void watch_tables(const std::string& workspace, const std::string& vpf_coverage,
                    const std::vector<std::string>& classes) {
    workspace_ = workspace;
    vpf_coverage_ = vpf_coverage;
    classes_.clear();
    for (const std::string& c : classes) classes_.push_back(vm::base::upper(c));
    std::sort(classes_.begin(), classes_.end());
    before_.clear();
    for (const vm::feat::DirEntry& e : vm::feat::list_tables(vm::feat::resolve_mero_dir(workspace), "VOK"))
      before_.push_back(e.name);
    std::sort(before_.begin(), before_.end());
  }
  void remove() {
    lookups_.discard();
    for (const std::string& c : list_)
      if (vm::cexistC(c.c_str())) vm::cdeletC(c.c_str());
    list_.clear();
    remove_tables();
  }

 private:
  // A lookup table: <name>.<ext>.<item> for a file <name>.<ext> of the VPF
  // coverage; a join table: <class>.<kind>JOIN for one of its classes.
  bool made_for_coverage(const std::string& table) const {
    const std::size_t first = table.find('.'), last = table.rfind('.');
    if (first == std::string::npos || first == 0) return false;
    if (first == last) {
      const std::string kind = table.substr(first + 1);
      return kind.size() == 5 && std::string_view("APTXN").find(kind[0]) != std::string_view::npos &&
             kind.compare(1, 4, "JOIN") == 0 &&
             std::binary_search(classes_.begin(), classes_.end(), table.substr(0, first));
    }
    return vpf::vpfexist_in(vpf_coverage_, vm::base::lower(table.substr(0, last)));
  }
  void remove_tables() {
    if (workspace_.empty()) return;
    for (const vm::feat::DirEntry& e : vm::feat::list_tables(vm::feat::resolve_mero_dir(workspace_), "VOK"))
      if (!std::binary_search(before_.begin(), before_.end(), e.name) && made_for_coverage(e.name))
        vm::feat::table_erase(workspace_, "VOK", e.name, false);
    workspace_.clear();
  }

  std::vector<std::string> list_;
  std::string workspace_, vpf_coverage_;
  std::vector<std::string> classes_;  // upper case, sorted
  std::vector<std::string> before_;   // sorted
  lookup_tables lookups_;
  vm::base::ExitHookScope at_exit_;
};

}  // namespace plx
