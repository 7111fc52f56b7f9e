// Elevations from a TIN into the three-dimensional coordinates of exported
// VPF primitive tables.
#include "tin_coupling.hpp"

#include <cfloat>
#include <cmath>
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

// False when the table could not be opened or its rows written back
// (reported).
bool update_table_z(const std::string& path, int verbose, float missing) {
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
  if (t.status != 1) return false;
  int col = -1;
  for (const char* name : {"COORDINATES", "COORDINATE", "SHAPE_LINE"}) {
    col = vpf::find_column(name, t);
    if (col >= 0) break;
  }
  const char type = col >= 0 ? t.header[static_cast<std::size_t>(col)].type : 'X';
  if (type != 'Z' && type != 'Y') return true;
  if (verbose) {
    vm::meschrC(path.c_str());
    vm::informC(" Updating Z values for %1%...");
  }
  const std::size_t step = type == 'Z' ? 3 * sizeof(float) : 3 * sizeof(double);
  for (std::int32_t j = 1; j <= t.nrows; ++j) {
    vpf::row_type row = vpf::fetch_row(j, t);
    if (!row || col >= static_cast<int>(row->size())) continue;
    vpf::row_field& f = (*row)[static_cast<std::size_t>(col)];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(f.count, 0)), f.value.size() / step);
    for (std::size_t k = 0; k < n; ++k) {
      unsigned char* at = f.value.data() + k * step;
      if (type == 'Z') {
        float c[3];
        std::memcpy(c, at, sizeof c);
        const double z = vok::zvalueC(c[0], c[1]);
        c[2] = is_missing_z(z, missing) ? 3.4028235e38f : static_cast<float>(z);
        std::memcpy(at, c, sizeof c);
      } else {
        double c[3];
        std::memcpy(c, at, sizeof c);
        const double z = vok::zvalueC(c[0], c[1]);
        c[2] = is_missing_z(z, missing) ? DBL_MAX : z;
        std::memcpy(at, c, sizeof c);
      }
    }
    if (vpf::write_row(j, row.get(), t) < 0) return false;
  }
  return t.close();
}

}  // namespace

int export_tin_z(std::string_view primitive_directory, std::string_view tin_in, int verbose) {
  const float missing = vm::GetMissingFloat();
  // The control file reader keeps the TIN name in upper case: the TIN is
  // found without regard to case.
  const std::string tin = vm::base::resolve(tin_in), dir(primitive_directory);
  bool exists = false;
  vok::TINEXI(vm::CFStr(tin), exists);
  if (!exists) {
    vm::meschrC(tin.c_str());
    vm::informC(" TIN %1% does not exist.");
    return -1;
  }
  char full[512] = {};
  const std::string path = vm::anameC(tin.c_str(), full, 0) == 0 ? std::string(full) : tin;
  vok::zresetC();
  if (vok::ziniC(path.c_str(), 1, 1, 1.0) != 0) {
    vm::meschrC(path.c_str());
    vm::informC(" Unable to open TIN %1%");
    return -1;
  }
  for (const char* name : {"edg", "end", "cnd", "txt"}) {
    const std::string p = import_tables::join(dir, name);
    if (vpf::vpfexist(p) && !update_table_z(p, verbose, missing)) {
      vok::zendC();
      return -1;
    }
  }
  vok::zendC();
  return 0;
}

}  // namespace plx
