#include "coverage_references.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export_common.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

namespace {

std::string text_of(int field, const vpf::vpf_row& row, const vpf::vpf_table_rec& t) {
  std::int32_t count = 0;
  char one = ' ';
  std::vector<unsigned char> v = vpf::get_table_element(field, &row, t, &one, count);
  std::string s = v.empty() ? std::string(1, one) : std::string(v.begin(), v.end());
  s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
  return vm::base::lower(vm::base::trim(s, " \t\r\n"));
}

// A table name of the schema: a file of the coverage or of its tile, with
// no folder in it.
bool plain(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// One table that the schema names, opened once and read whole once.
struct table_seen {
  std::string path;
  vpf::table_handle t;
  bool opened = false;
  bool whole = false;  // every row read, with its row number as its id
  int tile_field = -1;
};

class reference_check {
 public:
  reference_check(std::string cov_path, std::string prim_dir, std::int32_t tile)
      : cov_path_(std::move(cov_path)), prim_dir_(std::move(prim_dir)), tile_(tile) {}

  int damage() const { return damage_; }

  // The table of the schema by its name; null for a table that is not
  // there (which the tables' own check has judged already).
  table_seen* table(const std::string& name) {
    auto [at, added] = tables_.try_emplace(name);
    table_seen& s = at->second;
    if (!added) return s.opened ? &s : nullptr;
    s.path = xp::joined(vpf::is_primitive_table(name) != 0 ? prim_dir_ : cov_path_, name);
    if (!vpf::vpfexist(s.path)) return nullptr;
    s.t = vpf::vpf_open_table(s.path, vpf::DISK, "rb", "");
    if (!s.t.fp) {
      vm::meschrC(s.path.c_str());
      vm::informC(" Cannot read VPF table <%1%>, which the coverage refers to.");
      ++damage_;
      return nullptr;
    }
    s.opened = true;
    s.tile_field = vpf::find_column("TILE_ID", s.t);
    s.whole = rows_whole(s);
    return &s;
  }

  // Rows of table1 whose key1 names a row of table2 (by key2) that is not
  // there.
  void join(const std::string& fcs_path, const std::string& table1, const std::string& key1, const std::string& table2,
            const std::string& key2) {
    table_seen* from = table(table1);
    table_seen* to = table(table2);
    // The keys of a table that is not there name nothing; one of a table
    // not whole is not looked at (its rows were reported).
    const int f1 = from ? column(*from, key1, fcs_path) : -1;
    const int f2 = to ? column(*to, key2, fcs_path) : -1;
    if (!from || !to || f1 == -1 || f2 == -1 || !from->whole || !to->whole) return;
    // A key column's own id names every row of its table; such a join is
    // followed the other way. A join to another key than the id (of a
    // related attribute table) names values, which need not all be there.
    if (f1 == kIdKey || f2 != kIdKey) return;
    if (!is_key_type(*from, f1)) return;
    const bool primitive_from = vpf::is_primitive_table(table1) != 0;
    const bool texts = vm::base::lower(table2) == "txt" && table1.ends_with(".tft");
    if (texts) texts_named_.resize(static_cast<std::size_t>(to->t.nrows) + 1);
    std::int32_t twice = 0, second = 0;
    const bool universe = vm::base::lower(table1) == "fac" || vm::base::lower(table1) == "fac.";
    // Row ids start at 1: a feature's key of 0 names no row, like one past
    // the end. A primitive's 0 names no feature, and a null key names
    // nothing: the feature is skipped.
    const char key_type = from->t.header[static_cast<std::size_t>(f1)].type;
    const bool zero_names_none = primitive_from || key_type == 'K';
    const bool feature_to_primitive = !primitive_from && vpf::is_primitive_table(table2) != 0;
    std::int32_t bad = 0, highest = INT32_MIN, nulls = 0;
    for (std::int32_t r = 1; r <= from->t.nrows; ++r) {
      // The universe face is of no feature.
      if (r == 1 && universe) continue;
      if (!vpf::read_row_at_into(r, from->t, row_)) continue;
      // A feature row of another tile names primitives of that tile.
      if (tile_ != 0 && !primitive_from && from->tile_field >= 0 &&
          vpf::table_element_as_int(from->tile_field, &row_, from->t, 0) != tile_)
        continue;
      bool other_tile = false;
      const std::int32_t v = key(*from, f1, row_, &other_tile);
      if (other_tile) continue;
      if (v == kNullKey) {
        nulls += feature_to_primitive ? 1 : 0;
        continue;
      }
      if (v == 0 && zero_names_none) continue;
      if (v > 0 && v <= to->t.nrows) {
        // A text is the place of one text feature: one named twice would
        // take the place of another.
        if (texts) {
          const auto at = static_cast<std::size_t>(v);
          if (texts_named_[at]) {
            ++twice;
            second = v;
          }
          texts_named_[at] = true;
        }
        continue;
      }
      ++bad;
      highest = std::max(highest, v);
    }
    if (twice > 0) {
      damage_ += twice;
      vm::meschrC(from->path.c_str());
      vm::mesintC(twice);
      vm::meschrC(to->path.c_str());
      vm::mesintC(second);
      vm::informC(
          " VPF table <%1%> is damaged: %2% of its rows name a text of <%3%> that another text feature names (text "
          "%4%).");
    }
    if (nulls > 0) {
      vm::mesintC(nulls);
      vm::meschrC(from->path.c_str());
      vm::meschrC(key1.c_str());
      vm::informC(" %1% features of <%2%> have no %3% and are skipped.");
    }
    if (bad == 0) return;
    damage_ += bad;
    vm::meschrC(to->path.c_str());
    vm::mesintC(to->t.nrows);
    vm::mesintC(bad);
    vm::meschrC(from->path.c_str());
    vm::meschrC(key1.c_str());
    vm::mesintC(highest);
    vm::informC(" VPF table <%1%> has %2% rows: %3% rows of <%4%> name in %5% rows it does not have (up to row %6%).");
  }

  void count() { ++damage_; }

  void fault(const char* tmpl, const std::string& a, std::int32_t n) {
    vm::meschrC(a.c_str());
    vm::mesintC(n);
    vm::informC(tmpl);
    ++damage_;
  }

 private:
  static constexpr int kIdKey = -2;
  static constexpr std::int32_t kNullKey = INT32_MIN;

  // The key column `name` of a table, kIdKey for its row id; -1 after a
  // report when the table has no such column.
  int column(table_seen& s, const std::string& name, const std::string& fcs_path) {
    if (vm::base::lower(name) == "id") return kIdKey;
    const int f = vpf::find_column(name, s.t);
    if (f >= 0) return f;
    vm::meschrC(s.path.c_str());
    vm::meschrC(name.c_str());
    vm::meschrC(fcs_path.c_str());
    vm::informC(" VPF table <%1%> has no column <%2%>, which <%3%> joins it by.");
    ++damage_;
    return -1;
  }

  // Keys are integers or triplets; a column of text keys is not followed,
  // and one of any other type holds no key.
  bool is_key_type(const table_seen& s, int f) {
    const vpf::vpf_column_def& c = s.t.header[static_cast<std::size_t>(f)];
    if (c.type == 'I' || c.type == 'S' || c.type == 'K') return true;
    if (c.type == 'T') return false;
    vm::meschrC(s.path.c_str());
    vm::meschrC(c.name.c_str());
    vm::meschrC(std::string(1, c.type).c_str());
    vm::informC(" VPF table <%1%> is damaged: its key column <%2%> is of type %3%, which holds no key.");
    ++damage_;
    return false;
  }

  // The key of a row, kNullKey for the null value.
  std::int32_t key(const table_seen& s, int f, const vpf::vpf_row& row, bool* other_tile) const {
    const char type = s.t.header[static_cast<std::size_t>(f)].type;
    if (type == 'K') {
      if (other_tile) *other_tile = vpf::table_element_as_int(f, &row, s.t, 1) != tile_;
      return vpf::table_element_as_int(f, &row, s.t, 2);
    }
    return vpf::table_element_as_int(f, &row, s.t, 0);
  }

  // Every table has its row ids, and every row reads whole and holds its
  // row number as its id: a row cut, one its index places wrongly, or one
  // repeated is damage.
  bool rows_whole(table_seen& s) {
    const int id = vpf::find_column("ID", s.t);
    if (id < 0) {
      vm::meschrC(s.path.c_str());
      vm::informC(" VPF table <%1%> is damaged: it has no column <id>.");
      ++damage_;
      return false;
    }
    for (std::int32_t r = 1; r <= s.t.nrows; ++r) {
      if (!vpf::read_row_at_into(r, s.t, row_)) {
        fault(" VPF table <%1%> is damaged: its row %2% cannot be read.", s.path, r);
        return false;
      }
      if (const std::int32_t v = vpf::table_element_as_int(id, &row_, s.t, 0); v != r) {
        vm::meschrC(s.path.c_str());
        vm::mesintC(r);
        vm::mesintC(v);
        vm::informC(" VPF table <%1%> is damaged: its row %2% has the id %3%.");
        ++damage_;
        return false;
      }
    }
    return true;
  }

  std::string cov_path_, prim_dir_;
  std::int32_t tile_ = 0;
  std::map<std::string, table_seen> tables_;
  vpf::vpf_row row_;
  std::vector<bool> texts_named_;  // by text id: named by a text feature
  int damage_ = 0;
};

}  // namespace

int check_coverage_references(const std::string& vpf_path, const std::string& cov_path, const std::string& prim_dir,
                              std::int32_t tile) {
  const std::string fcs_path = xp::joined(cov_path, "fcs");
  if (!vpf::vpfexist(fcs_path)) return 0;
  reference_check check(cov_path, prim_dir, tile);
  {
    vpf::table_handle fcs = vpf::vpf_open_table(fcs_path, vpf::DISK, "rb", "");
    if (!fcs.fp) return 0;  // reported by the tables' own check
    const char* const names[] = {"TABLE1", "TABLE1_KEY", "TABLE2", "TABLE2_KEY"};
    int col[4];
    for (int i = 0; i < 4; ++i)
      if ((col[i] = vpf::find_column(names[i], fcs)) < 0) {
        vm::meschrC(fcs_path.c_str());
        vm::meschrC(names[i]);
        vm::informC(" VPF table <%1%> is damaged: it has no column <%2%>.");
        check.count();
      }
    std::vector<std::array<std::string, 4>> joins;
    vpf::vpf_row row;
    for (std::int32_t r = 1; check.damage() == 0 && r <= fcs.nrows; ++r) {
      if (!vpf::read_row_at_into(r, fcs, row)) {
        check.fault(" VPF table <%1%> is damaged: its row %2% cannot be read.", fcs_path, r);
        break;
      }
      std::array<std::string, 4> j;
      for (int i = 0; i < 4; ++i) j[static_cast<std::size_t>(i)] = text_of(col[i], row, fcs);
      if (!plain(j[0]) || !plain(j[2]) || j[1].empty() || j[3].empty()) {
        check.fault(" VPF table <%1%> is damaged: its row %2% names no table or key column of the coverage.", fcs_path,
                    r);
        continue;
      }
      if (std::find(joins.begin(), joins.end(), j) == joins.end()) joins.push_back(std::move(j));
    }
    for (const auto& j : joins) check.join(fcs_path, j[0], j[1], j[2], j[3]);
  }
  if (check.damage() == 0) return 0;
  vm::meschrC(vpf_path.c_str());
  vm::mesintC(check.damage());
  vm::nonftlC(" The VPF coverage <%1%> is damaged: %2% of its features and primitives cannot be imported.");
  return -1;
}

}  // namespace plx
