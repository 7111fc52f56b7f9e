// The feature class schema table of a VPF coverage.
#include <string>

#include "export_common.hpp"
#include "feature_tables.hpp"
#include "vpf_tree.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {
namespace {

std::string cell(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  if (col < 0) return {};
  const auto& v = (*row)[static_cast<std::size_t>(col)].value;
  std::string s(v.begin(), v.end());
  while (!s.empty() && s.back() == '\0') s.pop_back();
  s = xp::rtrim(s);
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r')) ++b;
  (void)t;
  return s.substr(b);
}

struct fcs_cols {
  int fc, t1, k1, t2, k2;
  explicit fcs_cols(const vpf::vpf_table_rec& t)
      : fc(vpf::find_column("FEATURE_CLASS", t)),
        t1(vpf::find_column("TABLE1", t)),
        k1(vpf::find_column("TABLE1_KEY", t)),
        t2(vpf::find_column("TABLE2", t)),
        k2(vpf::find_column("TABLE2_KEY", t)) {}
  bool complete() const { return fc >= 0 && t1 >= 0 && k1 >= 0 && t2 >= 0 && k2 >= 0; }
};

}  // namespace

vpf::vpf_table_rec open_fcs(std::string_view vpf_coverage, const ConvCtrl* cc) {
  const std::string path = xp::joined(std::string(vpf_coverage), "fcs");
  if (vpf::vpfexist(path)) return vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  int status = 0;
  const std::string defs = header_def_str("FCS", status);
  if (status != 0) return {};
  return vpf::vpf_open_table(path, vpf::DISK, "w+b", xp::header_start("fcs", "Feature Class Schema Table", cc) + defs);
}

int add_fcs_row(vpf::vpf_table_rec& t, const std::string (&v)[5]) {
  const fcs_cols c(t);
  if (!c.complete()) return -1;
  const int cols[5] = {c.fc, c.t1, c.k1, c.t2, c.k2};
  for (std::int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) continue;
    bool same = true;
    for (int i = 0; i < 5 && same; ++i) same = xp::iequal(cell(t, row.get(), cols[i]), v[i]);
    if (same) return 0;
  }
  vpf::row_type row = vpf::row_malloc_init(t);
  xp::null_row(t, row.get());
  xp::put_int(t, row.get(), 0, t.nrows + 1);
  for (int i = 0; i < 5; ++i) xp::put_text(t, row.get(), cols[i], v[i]);
  return vpf::write_next_row(row.get(), t) < 0 ? -1 : 0;
}

int register_fcs_row(std::string_view vpf_coverage, std::string feature_class, std::string table1, std::string key1,
                     std::string table2, std::string key2, const ConvCtrl* cc) {
  const std::string v[5] = {xp::lower(feature_class.substr(0, 8)), xp::lower(table1.substr(0, 12)), xp::lower(key1),
                            xp::lower(table2.substr(0, 12)), xp::lower(key2)};
  vpf::table_handle t = open_fcs(vpf_coverage, cc);
  if (!t.fp) return -1;
  const int st = add_fcs_row(t, v);
  return t.close() ? st : -1;
}

int update_complex_fcs(std::string_view vpf_coverage, std::string_view complex_class, std::string_view component) {
  const std::string path = xp::joined(std::string(vpf_coverage), "fcs");
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  if (!t.fp) return -1;
  const fcs_cols c(t);
  const char* names[] = {"FEATURE_CLASS", "TABLE1", "TABLE1_KEY", "TABLE2", "TABLE2_KEY"};
  const int cols[5] = {c.fc, c.t1, c.k1, c.t2, c.k2};
  bool missing = false;
  for (int i = 0; i < 5; ++i)
    if (cols[i] < 0) {
      xp::inform((std::string("  update_complex_fcs()::") + names[i] + " column does not exist in FCS.").c_str());
      missing = true;
    }
  if (missing) return -1;
  const std::int32_t rows = t.nrows;
  for (std::int32_t r = 1; r <= rows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row || !xp::iequal(cell(t, row.get(), c.fc), component)) continue;
    const std::string v[5] = {xp::lower(std::string(complex_class).substr(0, 8)), cell(t, row.get(), c.t1),
                              cell(t, row.get(), c.k1), cell(t, row.get(), c.t2), cell(t, row.get(), c.k2)};
    if (add_fcs_row(t, v) != 0) return -1;
  }
  return t.close() ? 0 : -1;
}

}  // namespace plx
