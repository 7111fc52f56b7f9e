// Elevations from a TIN into the three-dimensional coordinates of exported
// VPF primitive tables.
#include "tin_coupling.hpp"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

#include "general/tin_build_driver.hpp"
#include "import_tables.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmgridio/nodata.hpp"
#include "voklib/tin_sessions.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

namespace {

constexpr double kFloatLimit = 3.4028234663852886e38;

bool is_missing_z(double z, float missing) {
  const float f = static_cast<float>(z);
  return f == missing || f == -missing || z < -kFloatLimit || z > kFloatLimit;
}

std::size_t coordinate_size(char type) { return type == 'Z' ? 3 * sizeof(float) : 3 * sizeof(double); }

}  // namespace

bool open_surface(std::string_view tin) {
  vok::zresetC();
  return vok::ziniC(std::string(tin).c_str(), 1, 1, 1.0) == 0;
}

double surface_value(double x, double y) { return vok::zvalueC(x, y); }

void close_surface() { vok::zendC(); }

bool open_coordinate_table(const std::string& path, coordinate_cursor& c) {
  c = coordinate_cursor{};
  c.table = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  if (c.table.status != 1) return false;
  for (const char* name : {"COORDINATES", "COORDINATE", "SHAPE_LINE"}) {
    c.column = vpf::find_column(name, c.table);
    if (c.column >= 0) break;
  }
  if (c.column < 0) return false;
  const vpf::vpf_column_def& h = c.table.header[static_cast<std::size_t>(c.column)];
  c.type = h.type;
  c.count = h.count;
  return c.type == 'Z' || c.type == 'Y';
}

bool next_coordinate_row(coordinate_cursor& c) {
  free_coordinate_row(c);
  while (c.row_number < c.table.nrows) {
    ++c.row_number;
    c.row = vpf::fetch_row(c.row_number, c.table);
    if (!c.row || c.column >= static_cast<int>(c.row->size())) continue;
    const vpf::row_field& f = (*c.row)[static_cast<std::size_t>(c.column)];
    // A column of count 1 holds one coordinate; the length never goes past
    // what the row's field holds.
    const std::size_t held = f.value.size() / coordinate_size(c.type);
    c.length = std::min<std::size_t>(static_cast<std::size_t>(std::max(f.count, 0)), held);
    c.coordinates.assign(f.value.begin(),
                         f.value.begin() + static_cast<std::ptrdiff_t>(c.length * coordinate_size(c.type)));
    return true;
  }
  return false;
}

namespace {

// The next coordinate of the current row when the column is of `type`.
template <typename T>
std::optional<std::array<T, 3>> next_coordinate(coordinate_cursor& c, char type) {
  if (c.type != type || c.next >= c.length) return std::nullopt;
  std::array<T, 3> v;
  std::memcpy(v.data(), c.coordinates.data() + c.next++ * coordinate_size(type), sizeof v);
  return v;
}

}  // namespace

std::optional<std::array<float, 3>> next_z_coordinate(coordinate_cursor& c) { return next_coordinate<float>(c, 'Z'); }

std::optional<std::array<double, 3>> next_y_coordinate(coordinate_cursor& c) { return next_coordinate<double>(c, 'Y'); }

void set_coordinate_z(coordinate_cursor& c, double z) {
  if (c.next == 0 || c.next > c.length) return;
  unsigned char* at = c.coordinates.data() + (c.next - 1) * coordinate_size(c.type);
  if (c.type == 'Z') {
    const float f = static_cast<float>(z);
    std::memcpy(at + 2 * sizeof(float), &f, sizeof f);
  } else {
    std::memcpy(at + 2 * sizeof(double), &z, sizeof z);
  }
}

bool write_coordinate_row(coordinate_cursor& c) {
  if (!c.row) return false;
  vpf::row_field& f = (*c.row)[static_cast<std::size_t>(c.column)];
  std::copy(c.coordinates.begin(), c.coordinates.end(), f.value.begin());
  const bool written = vpf::write_row(c.row_number, c.row.get(), c.table) >= 0;
  free_coordinate_row(c);
  return written;
}

void free_coordinate_row(coordinate_cursor& c) {
  c.row.reset();
  c.coordinates.clear();
  c.length = c.next = 0;
}

bool close_coordinate_table(coordinate_cursor& c) {
  free_coordinate_row(c);
  return c.table.close();
}

namespace {

// False when the table could not be opened or its rows written back
// (reported).
bool update_table_z(const std::string& path, int verbose, float missing) {
  coordinate_cursor c;
  if (!open_coordinate_table(path, c)) return c.table.status == 1;
  if (verbose) {
    vm::meschrC(path.c_str());
    vm::informC(" Updating Z values for %1%...");
  }
  // Every row is visited, whatever its coordinate count.
  while (next_coordinate_row(c)) {
    if (c.type == 'Z') {
      while (const auto v = next_z_coordinate(c)) {
        const double z = surface_value((*v)[0], (*v)[1]);
        set_coordinate_z(c, is_missing_z(z, missing) ? 3.4028235e38f : z);
      }
    } else {
      while (const auto v = next_y_coordinate(c)) {
        const double z = surface_value((*v)[0], (*v)[1]);
        set_coordinate_z(c, is_missing_z(z, missing) ? DBL_MAX : z);
      }
    }
    if (!write_coordinate_row(c)) return false;
  }
  return close_coordinate_table(c);
}

}  // namespace

int export_tin_z(std::string_view primitive_directory, std::string_view tin_in, int verbose) {
  const float missing = vm::GetMissingFloat();
  // The control file reader keeps the TIN name in upper case: the TIN is
  // found without regard to case.
  const std::string tin = vm::base::resolve(tin_in), dir(primitive_directory);
  if (!tin_exists(tin)) {
    vm::meschrC(tin.c_str());
    vm::informC(" TIN %1% does not exist.");
    return -1;
  }
  char full[512] = {};
  const std::string path = vm::anameC(tin.c_str(), full, 0) == 0 ? std::string(full) : tin;
  if (!open_surface(path)) {
    vm::meschrC(path.c_str());
    vm::informC(" Unable to open TIN %1%");
    return -1;
  }
  for (const char* name : {"edg", "end", "cnd", "txt"}) {
    const std::string p = import_tables::join(dir, name);
    if (vpf::vpfexist(p) && !update_table_z(p, verbose, missing)) {
      close_surface();
      return -1;
    }
  }
  close_surface();
  return 0;
}

}  // namespace plx
