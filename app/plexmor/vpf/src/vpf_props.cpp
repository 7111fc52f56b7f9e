// Properties of VPF databases, libraries and coverages.
#include <sys/stat.h>

#include <cfloat>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

const char* cs(const std::string& s) { return s.c_str(); }

// A column value as a double; 0 for a null or a missing value.
double number(const vpf_table_rec& t, const vpf_row* row, int field) {
  const double v = table_element_as_double(field, row, t, 0);
  return v == DBL_MAX ? 0.0 : v;
}

// The rows of a table whose key column matches a name, until the first.
row_type find_row(const vpf_table_rec& t, int key, std::string_view name) {
  std::string wanted(name);
  rtrim_white(wanted);
  for (int32_t r = 1; r <= t.nrows; ++r) {
    row_type row = read_row_at(r, t);
    if (!row) break;
    if (iequal(text_value(t, row.get(), key), wanted)) return row;
  }
  return nullptr;
}

}  // namespace

// The path, or the path with a dot behind it, exists (as vpfexist).
int file_exists(std::string_view path) { return vpfexist(path) ? 1 : 0; }

std::vector<std::string> database_library_names(std::string_view database, int32_t& count) {
  count = 0;
  const std::string path = join(database, "lat");
  if (!file_exists(path)) return {};
  table_reader r(path);
  if (!r.ok()) return {};
  const int f = find_column("LIBRARY_NAME", r.t);
  if (f < 0) {
    vpf_error_print("vpfprop::database_library_names:");
    vpf_error_printf("Invalid LAT (%s) - missing LIBRARY_NAME field", std::string(database).c_str());
    return {};
  }
  std::vector<std::string> names;
  for (int32_t i = 1; i <= r.t.nrows; ++i) {
    row_type row = read_row_at(i, r.t);
    if (!row) break;
    names.push_back(text_value(r.t, row.get(), f));
  }
  count = static_cast<int32_t>(names.size());
  return names;
}

namespace {

// The first row's text of one column of a header table, with the messages
// of the routine.
std::string first_row_text(const std::string& path, const char* column, const char* routine, const char* missing) {
  if (!file_exists(path)) {
    vpf_error_printf("vpfprop::%s: %s not found", routine, cs(path));
    return {};
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("vpfprop::%s: Error opening %s", routine, cs(path));
    return {};
  }
  const int f = find_column(column, r.t);
  if (f < 0) {
    vpf_error_printf(missing, routine, cs(path));
    return {};
  }
  row_type row = read_row_at(1, r.t);
  std::string s = text_value(r.t, row.get(), f);
  return s;
}

}  // namespace

std::string database_producer(std::string_view database) {
  return first_row_text(join(database, "dht"), "ORIGINATOR", "database_producer",
                        "%s: Invalid DHT (%s) - missing ORIGINATOR field");
}

std::string library_description(std::string_view database, std::string_view library) {
  return first_row_text(join(join(database, library), "lht"), "DESCRIPTION", "library_description",
                        "%s: Invalid LHT (%s) - missing DESCRIPTION field");
}

extent_type library_extent(std::string_view database, std::string_view library) {
  extent_type e{0, 0, 0, 0};
  const char* me = "library_extent:";
  const std::string path = join(database, "lat");
  if (!file_exists(path)) {
    vpf_error_printf("library_extent: %s not found", cs(path));
    return e;
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("library_extent: Error opening %s", cs(path));
    return e;
  }
  const int name = find_column("LIBRARY_NAME", r.t);
  if (name < 0) {
    vpf_error_printf("%s Missing LIBRARY_NAME field in %s", me, cs(path));
    return e;
  }
  const char* cols[4] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  int f[4];
  for (int i = 0; i < 4; ++i) {
    f[i] = find_column(cols[i], r.t);
    if (f[i] < 0) {
      vpf_error_printf("%s%s Invalid LAT (%s) - missing %s field", i == 0 ? " " : "", me, cs(path), cols[i]);
      return e;
    }
  }
  row_type row = find_row(r.t, name, library);
  if (!row) {
    vpf_error_printf("%s Library %s not found for database %s", me, std::string(library).c_str(),
                     std::string(database).c_str());
    return e;
  }
  // Read by the column's own type (single or double precision).
  for (int i = 0; i < 4; ++i) e[static_cast<std::size_t>(i)] = number(r.t, row.get(), f[i]);
  return e;
}

int library_security(std::string_view library_path) {
  if (library_path.empty()) {
    vpf_error_print("vpfprop::library_security: no path specified");
    return 0;
  }
  const std::string s = first_row_text(join(library_path, "lht"), "SECURITY_CLASS", "library_security",
                                       "vpfprop::%s: Invalid LHT (%s) - missing SECURITY_CLASS field");
  if (s.empty()) return 0;
  switch (s[0]) {
    case 'U': return 1;
    case 'R': return 2;
    case 'C': return 3;
    case 'S': return 4;
    case 'T': return 5;
    default: return 0;
  }
}

namespace {

std::vector<std::string> cat_column(std::string_view library_path, const char* column, const char* routine,
                                    int32_t& count) {
  count = 0;
  const std::string path = join(library_path, "cat");
  const std::string lib(library_path);
  if (!file_exists(path)) {
    vpf_error_printf("vpfprop::%s:%s", routine, std::strcmp(routine, "library_coverage_names") == 0 ? " " : "");
    vpf_error_printf("Invalid VPF library (%s) - CAT missing", cs(lib));
    return {};
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("vpfprop::%s:", routine);
    vpf_error_printf("Error opening %s%s", cs(path), std::strcmp(routine, "library_coverage_names") == 0 ? "\n" : "");
    return {};
  }
  const int f = find_column(column, r.t);
  if (f < 0) {
    vpf_error_printf("vpfprop::%s:", routine);
    vpf_error_printf("%s - Invalid CAT - missing %s field", cs(lib), column);
    return {};
  }
  std::vector<std::string> out;
  for (int32_t i = 1; i <= r.t.nrows; ++i) {
    row_type row = read_row_at(i, r.t);
    if (!row) break;
    out.push_back(text_value(r.t, row.get(), f));
  }
  count = static_cast<int32_t>(out.size());
  return out;
}

}  // namespace

std::vector<std::string> library_coverage_names(std::string_view library_path, int32_t& count) {
  return cat_column(library_path, "COVERAGE_NAME", "library_coverage_names", count);
}

std::vector<std::string> library_coverage_descriptions(std::string_view library_path, int32_t& count) {
  return cat_column(library_path, "DESCRIPTION", "library_coverage_descriptions", count);
}

double library_tile_height(std::string_view library_path) {
  const std::string path = join(join(library_path, "tileref"), "fbr");
  if (!file_exists(path)) return 0;
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_print("vpfprop::library_tile_height - ");
    vpf_error_printf("Error opening %s", cs(path));
    return 0;
  }
  const int ymin = find_column("YMIN", r.t), ymax = find_column("YMAX", r.t);
  if (ymin < 0 || ymax < 0) {
    vpf_error_print("vpfprop::library_tile_height:");
    vpf_error_printf("Invalid FBR (%s) - missing %s field", cs(path), ymin < 0 ? "YMIN" : "YMAX");
    return 0;
  }
  const bool single =
      r.t.header[static_cast<std::size_t>(ymin)].type == 'F' && r.t.header[static_cast<std::size_t>(ymax)].type == 'F';
  double best = FLT_MAX;
  for (int32_t i = 1; i <= r.t.nrows; ++i) {
    row_type row = read_row_at(i, r.t);
    if (!row) break;
    const double lo = number(r.t, row.get(), ymin), hi = number(r.t, row.get(), ymax);
    const double h = single ? static_cast<double>(static_cast<float>(hi) - static_cast<float>(lo)) : hi - lo;
    if (h < best) best = h;
  }
  return best;
}

library_proj library_projection(std::string_view library_path) {
  library_proj p;
  const std::string path = join(library_path, "grt");
  const char* me = "vpfprop::library_projection:";
  if (!file_exists(path)) {
    vpf_error_print("vpfprop::library_projection: ");
    vpf_error_printf("%s not found", cs(path));
    return p;
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("vpfprop::library_projection: Error opening %s", cs(path));
    return p;
  }
  const int units = find_column("UNITS", r.t);
  if (units < 0) {
    vpf_error_print(me);
    vpf_error_printf("Invalid GRT (%s)- No UNITS field", cs(path));
    return p;
  }
  row_type row = read_row_at(1, r.t);
  const std::string u = text_value(r.t, row.get(), units);
  struct Unit {
    const char* code;
    int number;
  };
  static const Unit kUnits[] = {{"000", 0}, {"001", 1}, {"014", 2}, {"021", 3}, {"022", 4}, {"999", 5}, {"019", 6}};
  bool known = false;
  for (const Unit& k : kUnits)
    if (u == k.code) {
      p.units = k.number;
      known = true;
    }
  if (!known) {
    vpf_error_print(me);
    vpf_error_printf("%s -  Unknown UNITS code (%s)", cs(path), cs(u));
  }
  static const char* kCodes[] = {"  ", "AC", "AK", "AL", "GN", "LE", "LJ", "MC", "OC", "OD", "PG", "TC", "UT"};
  static const char* kNames[] = {"Plate-Carree",
                                 "Albers Equal Area",
                                 "Azimuthal Equal Area",
                                 "Azimuthal Equal Distance",
                                 "Gnomonic",
                                 "Lambert Conformal Conic",
                                 "Lambert Equal Area",
                                 "Mercator",
                                 "Oblique Mercator",
                                 "Orthographic",
                                 "Polar Stereographic",
                                 "Transverse Mercator",
                                 "UTM"};
  const int pc = find_column("PROJECTION_CODE", r.t);
  if (pc < 0) {
    p.code = 0;
    if (p.units == 0) p.units = 6;
  } else {
    // The code as stored, trailing blanks kept: "  " is plate carree.
    std::string code;
    {
      unsigned char one[32] = {};
      int32_t n = 0;
      std::vector<unsigned char> many = get_table_element(pc, row.get(), r.t, one, n);
      if (n > 0) {
        if (r.t.header[static_cast<std::size_t>(pc)].count == 1) code.assign(1, static_cast<char>(one[0]));
        else if (!many.empty()) code.assign(reinterpret_cast<const char*>(many.data()));
      }
    }
    code = upper(code);
    if (code.size() > 2) code.resize(2);
    p.code = -1;
    for (int i = 0; i < 13; ++i)
      if (code == kCodes[i]) p.code = i;
    if (p.code < 0) {
      vpf_error_print(me);
      vpf_error_printf("%s - Unknown projection code (%s)", cs(path), cs(code));
    }
  }
  p.name = p.code >= 0 ? kNames[p.code] : "Unknown";
  if (p.code != 0) {
    const char* cols[6] = {"PARAMETER1", "PARAMETER2", "PARAMETER3", "PARAMETER4", "FALSE_ORIGIN_X", "FALSE_ORIGIN_Y"};
    double* dst[6] = {&p.parm1, &p.parm2, &p.parm3, &p.parm4, &p.false_origin_x, &p.false_origin_y};
    for (int i = 0; i < 6; ++i) {
      const int f = find_column(cols[i], r.t);
      if (f < 0) {
        vpf_error_print(me);
        vpf_error_printf("Invalid GRT (%s)- No %s field", cs(path), cols[i]);
        continue;
      }
      *dst[i] = number(r.t, row.get(), f);
    }
  }
  return p;
}

std::string coverage_description(std::string_view library_path, std::string_view coverage) {
  const std::string path = join(library_path, "cat");
  const char* me = "coverage_description:";
  if (!file_exists(path)) {
    vpf_error_printf("vpfprop::coverage_description: %s not found", cs(path));
    return {};
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("vpfprop::coverage_description: Error opening %s", cs(path));
    return {};
  }
  const int name = find_column("COVERAGE_NAME", r.t), desc = find_column("DESCRIPTION", r.t);
  if (name < 0 || desc < 0) {
    vpf_error_printf(" %s (%s) - missing %s field", me, cs(path), name < 0 ? "COVERAGE_NAME" : "DESCRIPTION");
    return {};
  }
  row_type row = find_row(r.t, name, coverage);
  if (!row) {
    vpf_error_printf("coverage_description: Cover %s not found for library %s", std::string(coverage).c_str(),
                     std::string(library_path).c_str());
    return {};
  }
  return text_value(r.t, row.get(), desc);
}

int coverage_topology_level(std::string_view library_path, std::string_view coverage) {
  const std::string path = join(library_path, "cat");
  const char* me = "coverage_topology_level:";
  if (!file_exists(path)) {
    vpf_error_printf("coverage_topology_level: %s not found", cs(path));
    return 0;
  }
  table_reader r(path);
  if (!r.ok()) {
    vpf_error_printf("coverage_topology_level: Error opening %s", cs(path));
    return 0;
  }
  const int name = find_column("COVERAGE_NAME", r.t);
  if (name < 0) {
    vpf_error_printf("%s Missing COVERAGE_NAME field in %s", me, cs(path));
    return 0;
  }
  const int level = find_column("LEVEL", r.t);
  if (level < 0) {
    vpf_error_printf("%s Invalid CAT (%s) - missing LEVEL field", me, cs(path));
    return 0;
  }
  row_type row = find_row(r.t, name, coverage);
  if (!row) {
    if (iequal(coverage, "TILEREF")) return 3;
    vpf_error_printf("%s Coverage %s not found for library %s", me, std::string(coverage).c_str(),
                     std::string(library_path).c_str());
    return 0;
  }
  const char type = r.t.header[static_cast<std::size_t>(level)].type;
  if (type == 'I') return table_element_as_int(level, row.get(), r.t, 0);
  if (type == 'S') {
    vm::informC(" WARNING: CAT field 'LEVEL' is type S, should be type I");
    return table_element_as_int(level, row.get(), r.t, 0);
  }
  vm::informC("  Illegal CAT field 'LEVEL' type");
  return 0;
}

}  // namespace vpf
