// VPF paths and tiles: a user's path split into coverage and tile, the tile
// reference coverage, and the feature classes of a coverage by primitive.
#include <sys/stat.h>

#include <cctype>
#include <cfloat>
#include <string>

#include "vmbase/msg.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

bool path_exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

bool dir_exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string strip_slashes(std::string_view path) {
  std::string s(path);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

const char* kPrimitiveNames[] = {"", "EDG", "FAC", "TXT", "END", "CND"};

}  // namespace

bool is_vpf_database(std::string_view directory) {
  const std::string d(directory);
  return dir_exists(d) && file_exists(join(d, "dht")) && file_exists(join(d, "lat"));
}

int parse_vpf_path(std::string_view path, std::string& coverage, std::string& tile) {
  coverage.clear();
  tile.clear();
  if (path.empty()) return -1;
  std::string work = strip_slashes(path);
  std::vector<std::string> parts;
  parts.reserve(10);
  int level = 0, db_level = -1;
  for (;;) {
    const std::string comp = work == "/" ? std::string() : file_part(work);
    if (!work.empty() && !path_exists(work)) {
      vpf_error_printf(" File or directory %s doesn't exist.", comp.c_str());
      return -1;
    }
    if (!work.empty() && is_vpf_database(work)) {
      if (level < 2) {
        vpf_error_print("Insufficient VPF path name <vpf_database/lib/cover{/tile}>");
        vpf_error_printf("\t %s", std::string(path).c_str());
        return -2;
      }
      db_level = level;
      parts.push_back(work);
      break;
    }
    if (comp.empty() || work.find('/') == std::string::npos) {
      parts.push_back(work);
      break;
    }
    parts.push_back(comp);
    work = dir_part(work);
    ++level;
  }
  if (db_level < 0) {
    vpf_error_printf("Failed to locate VPF database: %s", std::string(path).c_str());
    return -3;
  }
  const auto L = static_cast<std::size_t>(db_level);
  coverage = join(join(parts[L], parts[L - 1]), parts[L - 2]);
  for (std::size_t k = L - 2; k-- > 0;) tile = tile.empty() ? parts[k] : join(tile, parts[k]);
  return 0;
}

std::string tile_name_key(std::string_view tile_name) {
  std::string key(tile_name);
  for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

int tileref_id(std::string_view library_path, std::string_view tile_name, int32_t& tile, extent_type& extent) {
  tile = 0;
  extent = {0, 0, 0, 0};
  if (tile_name.empty()) return 0;
  const std::string tileref = join(library_path, "tileref");
  if (!dir_exists(tileref)) {
    vpf_error_print("tileref_id: TILEREF coverage don't exist.");
    return -1;
  }
  const std::string aft = primitive_feature_table(tileref, FACE);
  if (aft.empty()) return 0;
  {
    const table_reader tiles(aft);
    if (!tiles.ok()) return -1;
    const vpf_table_rec& t = tiles.t;
    const int f = find_column("TILE_NAME", t);
    if (f < 0) {
      vpf_error_print("tileref_id: Missing TILE_NAME field in TILEREF/TILEREF.AFT");
      return -2;
    }
    const std::string key = tile_name_key(tile_name);
    for (int32_t r = 1; r <= t.nrows && tile == 0; ++r) {
      row_type row = read_row_at(r, t);
      if (!row) break;
      const std::string name = text_value(t, row.get(), f);
      if (iequal(name, key)) {
        tile = r;
      } else if (iequal(name, tile_name)) {
        vm::meschrC(name.c_str());
        vm::informC(" Incorrect separator in tileref.aft, eg %1%, backslash should be used.");
        tile = r;
      }
    }
  }
  if (tile == 0) return 0;
  const table_reader boxes(join(tileref, "fbr"));
  if (!boxes.ok()) return -1;
  const vpf_table_rec& fbr = boxes.t;
  row_type row = fetch_row(tile, fbr);
  const char* cols[4] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  const int xmin = find_column("XMIN", fbr);
  const char type = xmin >= 0 ? fbr.header[static_cast<std::size_t>(xmin)].type : 0;
  if (type == 'F' || type == 'R') {
    for (std::size_t i = 0; i < 4; ++i) {
      const int f = find_column(cols[i], fbr);
      if (f < 0) continue;
      const double v = table_element_as_double(f, row.get(), fbr, 0);
      extent[i] = v == DBL_MAX ? 0.0 : v;
    }
  } else {
    vpf_error_print("tileref_id: XMIN, YMIN, XMAX, YMAX must be field type F or R");
  }
  return 0;
}

namespace {

// The feature classes of a coverage built on one primitive kind.
std::vector<std::string> classes_on(std::string_view coverage_path, int kind, bool report) {
  const std::string cov = strip_slashes(coverage_path);
  const std::string lib = dir_part(cov), name = file_part(cov);
  if (kind > 2200) kind -= 2200;
  if (report && (kind < 1 || kind > 5)) vpf_error_printf("Feature class <%d> not supported.", kind);
  int32_t n = 0;
  std::vector<std::string> out;
  for (const std::string& fc : coverage_feature_class_names(lib, name, n)) {
    const feature_class_prims p = feature_class_primitive_type(lib, name, fc);
    if (kind < 1 || kind > 5) {
      if (report) vpf_error_printf("Feature class <%s> not supported.", fc.c_str());
      continue;
    }
    if (!p.flag(kind)) continue;
    bool seen = false;
    for (const std::string& o : out) seen = seen || iequal(o, fc);
    if (!seen || report) out.push_back(fc);
  }
  return out;
}

}  // namespace

std::string primitive_feature_table(std::string_view coverage_path, int kind) {
  const std::vector<std::string> classes = classes_on(coverage_path, kind, true);
  if (classes.empty()) return {};
  if (kind > 2200) kind -= 2200;
  if (classes.size() > 1)
    vpf_error_printf("More than one feature class in coverage related to %s.", kPrimitiveNames[kind]);
  const std::string cov = strip_slashes(coverage_path);
  return feature_class_table_by_type(dir_part(cov), file_part(cov), kind, classes.front());
}

std::vector<std::string> coverage_subclass_names(std::string_view coverage_path, int kind, int32_t& count) {
  std::vector<std::string> out = classes_on(coverage_path, kind, false);
  count = static_cast<int32_t>(out.size());
  return out;
}

}  // namespace vpf
