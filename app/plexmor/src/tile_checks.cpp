// The checks of an export's target tile and reference system against the
// library: the tile's name as tileref.aft spells it, the tile's extent,
// the projection of grt.
#include <algorithm>
#include <filesystem>
#include <string>

#include "driver_support.hpp"
#include "plexmor/drivers.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/path.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_grt.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

using drv::inform_text;
using drv::joined;
using drv::key_element;
using drv::text_element;

namespace {

// A tile path compared with the names of tileref.aft: either separator,
// any case, no empty or "." components.
std::string tile_match_key(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return vm::base::lower(
      std::filesystem::path(vm::base::trim(name, " \t\r\n")).lexically_normal().relative_path().string());
}

bool same_tile(const std::string& tileref_name, std::string_view tile_path) {
  std::string a = tile_match_key(tileref_name), b = tile_match_key(std::string(tile_path));
  while (!a.empty() && a.back() == '/') a.pop_back();
  while (!b.empty() && b.back() == '/') b.pop_back();
  return !a.empty() && a == b;
}

}  // namespace

std::string tileref_tile_name(std::string_view library_path, std::string_view tile_path) {
  const std::string aft = joined(joined(std::string(library_path), "tileref"), "tileref.aft");
  if (!vpf::vpfexist(aft)) return {};
  vpf::table_handle t = vpf::vpf_open_table(aft, vpf::DISK, "rb", "");
  if (!t.fp) return {};
  std::string found;
  const int name_col = vpf::find_column("TILE_NAME", t);
  for (std::int32_t r = 1; name_col >= 0 && r <= t.nrows && found.empty(); ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) continue;
    std::string name = vm::base::trim(text_element(name_col, row.get(), t), " \t\r\n");
    if (!same_tile(name, tile_path)) continue;
    std::replace(name.begin(), name.end(), '\\', '/');
    found = name;
  }
  return found;
}

int check_tile(const char* coverage, std::string_view library_path, std::string_view coverage_name,
               std::string_view tile_path) {
  const std::string lib(library_path);
  const std::string target =
      vm::base::absolute(joined(joined(lib, std::string(coverage_name)), std::string(tile_path)));
  if (!vpf::has_tileref(lib)) {
    vm::meschrC(lib.c_str());
    vm::informC(" TILEREF coverage does not exist under <%1%>");
    vm::meschrC(target.c_str());
    vm::informC("   Can not export vpf tiled coverage <%1%>");
    return -1;
  }
  const std::string aft = joined(joined(lib, "tileref"), "tileref.aft");
  vpf::table_handle t = vpf::vpf_open_table(aft, vpf::DISK, "rb", "");
  if (!t.fp) {
    vm::meschrC(aft.c_str());
    vm::informC("Unable to open %1%.");
    return -1;
  }
  const int name_col = vpf::find_column("TILE_NAME", t);
  int face_col = vpf::find_column("FAC_ID", t);
  if (face_col < 0) face_col = vpf::find_column("ID", t);
  if (name_col < 0 || face_col < 0) {
    vm::informC(name_col < 0 ? "Invalid tileref.aft. No TILE_NAME column."
                             : "Invalid tileref.aft. No FAC_ID or ID columns.");
    return -1;
  }
  std::int32_t face = -1;
  for (std::int32_t r = 1; r <= t.nrows && face < 0; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) continue;
    // The tile names of tileref.aft are matched whatever their case and
    // separator: the standard's own spell them with "\\", libraries on
    // other media with "/", in upper or lower case.
    if (same_tile(text_element(name_col, row.get(), t), tile_path)) face = key_element(face_col, row.get(), t);
  }
  t.close();
  if (face < 0) {
    vm::meschrC(std::string(tile_path).c_str());
    vm::informC("Tile <%1%> does not exist in the tileref.aft");
    return -2;
  }
  const std::string fbr_path = joined(joined(lib, "tileref"), "fbr");
  vpf::table_handle fbr = vpf::vpf_open_table(fbr_path, vpf::DISK, "rb", "");
  if (!fbr.fp) {
    vm::meschrC(fbr_path.c_str());
    vm::informC("Unable to open %1%.");
    return -1;
  }
  const char* names[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  int cols[4];
  bool missing = false;
  for (int i = 0; i < 4; ++i) missing |= (cols[i] = vpf::find_column(names[i], fbr)) < 0;
  if (missing) {
    vm::informC("Invalid fbr.");
    for (int i = 0; i < 4; ++i)
      if (cols[i] < 0) inform_text(std::string(" No ") + names[i] + " column.");
    return -1;
  }
  double tile_box[4] = {0, 0, 0, 0};
  if (vpf::row_type row = vpf::read_row_at(face, fbr))
    for (int i = 0; i < 4; ++i) tile_box[i] = vpf::table_element_as_double(cols[i], row.get(), fbr, 0);
  fbr.close();
  double box[4];
  if (vm::bndgetC(coverage, box) != 0) {
    vm::meschrC(coverage);
    vm::informC("Error reading BND for %1%.");
    return -4;
  }
  if (box[0] < tile_box[0] || box[1] < tile_box[1] || box[2] > tile_box[2] || box[3] > tile_box[3]) {
    vm::meschrC(coverage);
    for (double v : box) vm::mesdblC(v, -1);
    vm::informC("Coverage extent for %1% (%2%,%3%,%4%,%5%)");
    vm::meschrC(std::string(tile_path).c_str());
    for (double v : tile_box) vm::mesdblC(v, -1);
    vm::informC("is not within the tile extent <%1%> (%2%,%3%,%4%,%5%)");
  }
  return 0;
}

int check_grt(const char* coverage, std::string_view library_path, int projection, int units) {
  const std::string grt = joined(std::string(library_path), "grt");
  if (!vpf::vpfexist(grt)) return 0;
  std::string code, name;
  auto refuse = [&] {
    vm::meschrC(coverage);
    vm::informC(" Can not export VOK coverage %1%.");
  };
  if (vpf::prj_isys(projection, units, code, name) < 0) {
    refuse();
    return -1;
  }
  while (!code.empty() && code.back() == ' ') code.pop_back();
  if (vm::base::upper(code) == "00" || vm::base::upper(code) == "99") {
    refuse();
    vm::meschrC(code.c_str());
    vm::informC(" Unsupported VPF projection <%1%>.");
    return -1;
  }
  vpf::table_handle t = vpf::vpf_open_table(grt, vpf::DISK, "rb", "");
  if (!t.fp) return -1;
  std::string existing;
  const int col = vpf::find_column("PROJECTION_CODE", t);
  if (col >= 0)
    if (vpf::row_type row = vpf::read_row_at(1, t)) existing = text_element(col, row.get(), t);
  t.close();
  // A grt without the column names no projection the export could contradict.
  if (col < 0) return 0;
  if ((!code.empty() || !existing.empty()) && vm::base::upper(code) != vm::base::upper(existing)) {
    refuse();
    vm::meschrC(code.c_str());
    vm::meschrC(existing.c_str());
    vm::informC(" VOK projection (%1%) does not match existing VPF projection (%2%)");
    return -1;
  }
  return 0;
}

}  // namespace plx
