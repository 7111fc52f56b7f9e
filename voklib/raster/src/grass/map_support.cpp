// GRASS 4 map support: the location directory, support file paths, cell
// headers (read, checked and written), reclass tables, value ranges and the
// allocation routines.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "vmbase/msg.hpp"
#include "support_files.hpp"
#include "voklib/grass.hpp"

namespace vok {

using grass_files::File;
using grass_files::inform;
using grass_files::open_support;
using grass_files::read_line;

namespace {

std::string& location_path() {
  static std::string path;
  return path;
}

bool is(const std::string& label, const char* key) { return label.compare(0, 4, key, 4) == 0 && label.size() >= 4; }

bool whole(const std::string& value, int& out) {
  char rest[2];
  return std::sscanf(value.c_str(), "%d%1s", &out, rest) == 1;
}

std::string at_line(int line, const std::string& text) { return "line " + std::to_string(line) + ": " + text; }

}  // namespace

// Splits a line into label and value; 0 skip (comment or empty), 1 split,
// -1 does not split.
int grass_scan_line(const std::string& line, std::string& label, std::string& value) {
  std::size_t p = line.find_first_not_of(" \t\r");
  if (p == std::string::npos || line[p] == '#') return 0;
  const std::size_t colon = line.find(':');
  // "%[^:]:%[^\n]": both sides need at least one character.
  if (colon == 0 || colon == std::string::npos || colon + 1 >= line.size()) return -1;
  label = line.substr(0, colon);
  value = line.substr(colon + 1);
  grass_strip(label);
  grass_strip(value);
  return 1;
}

void grass_set_gisdbase(std::string_view path) { location_path() = std::string(path.substr(0, 255)); }
const std::string& grass_gisdbase() { return location_path(); }

int grass_file_path(std::string_view element, std::string_view name, std::string_view mapset, std::string& path) {
  path = location_path();
  for (std::string_view part : {mapset, element, name}) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
  }
  return path.size() < 4096 ? 0 : -1;
}

int grass_split_path(std::string_view cell_path, std::string& location, std::string& name, std::string& mapset) {
  std::string_view p = cell_path;
  auto last = [&p](std::string_view& part) {
    const std::size_t s = p.rfind('/');
    if (s == std::string_view::npos) return false;
    part = p.substr(s + 1);
    p = p.substr(0, s);
    return true;
  };
  std::string_view n, element, m;
  if (!last(n) || !last(element) || element != "cell" || !last(m)) return -1;
  name = std::string(n);
  mapset = std::string(m);
  location = std::string(p);
  return 0;
}

std::optional<std::string> grass_adjust_cellhd(GrassCellHead& c, bool rows_given, bool cols_given) {
  if (rows_given) {
    if (c.rows <= 0) return "Illegal row value";
  } else if (!(c.ns_res > 0)) {
    return "Illegal n-s resolution value";
  }
  if (cols_given) {
    if (c.cols <= 0) return "Illegal col value";
  } else if (!(c.ew_res > 0)) {
    return "Illegal e-w resolution value";
  }
  if (c.proj == 3) {
    if (c.north > 90) return "Illegal latitude for North";
    if (c.south < -90) return "Illegal latitude for South";
    if (std::isfinite(c.east) && std::isfinite(c.west) && c.west - c.east < 1e6)
      while (c.east <= c.west) c.east += 360;
  }
  if (!(c.north > c.south)) return c.proj == 3 ? "North must be north of South" : "North must be larger than South";
  if (!(c.east > c.west)) return "East must be larger than West";
  // Counts past the 32-bit range are as invalid as negative ones.
  auto count = [](double extent, double res, std::int32_t& out) {
    const double n = (extent + res / 2) / res;
    if (!(n < static_cast<double>(INT32_MAX))) return false;
    out = static_cast<std::int32_t>(n);
    if (out == 0) out = 1;
    return true;
  };
  if (!rows_given && !count(c.north - c.south, c.ns_res, c.rows)) return "Invalid coordinates";
  if (!cols_given && !count(c.east - c.west, c.ew_res, c.cols)) return "Invalid coordinates";
  if (c.rows < 0 || c.cols < 0) return "Invalid coordinates";
  c.ns_res = (c.north - c.south) / c.rows;
  c.ew_res = (c.east - c.west) / c.cols;
  return std::nullopt;
}

std::optional<std::string> grass_parse_cellhd(std::FILE* f, GrassCellHead& c) {
  c = GrassCellHead{};
  // A header without the field does not say (maps of before 3.0).
  c.compressed = -1;
  std::string line, label, value;
  bool have_proj = false, have_zone = false;
  std::rewind(f);
  for (int n = 1; (!have_proj || !have_zone) && read_line(f, line); ++n) {
    const int split = grass_scan_line(line, label, value);
    if (split == 0) continue;
    if (split < 0) return at_line(n, line);
    int v = 0;
    if (is(label, "proj")) {
      if (have_proj) return at_line(n, "duplicate projection field");
      if (!whole(value, v)) return at_line(n, line);
      c.proj = v;
      have_proj = true;
    } else if (is(label, "zone")) {
      if (have_zone) return at_line(n, "duplicate zone field");
      if (!whole(value, v)) return at_line(n, line);
      c.zone = v;
      have_zone = true;
    }
  }
  if (!have_proj) return at_line(0, "projection field missing");
  if (!have_zone) return at_line(0, "zone field missing");

  enum { kNorth, kSouth, kEast, kWest, kEw, kNs, kRows, kCols, kFormat, kComp, kFields };
  static const char* const dup[kFields] = {"duplicate north field",          "duplicate south field",
                                           "duplicate east field",           "duplicate west field",
                                           "duplicate e-w resolution field", "duplicate n-s resolution field",
                                           "duplicate rows field",           "duplicate cols field",
                                           "duplicate format field",         "duplicate compressed field"};
  bool seen[kFields] = {};
  std::rewind(f);
  for (int n = 1; read_line(f, line); ++n) {
    const int split = grass_scan_line(line, label, value);
    if (split == 0) continue;
    if (split < 0) return at_line(n, line);
    if (is(label, "proj") || is(label, "zone")) continue;
    int field = -1;
    bool ok = false;
    int v = 0;
    if (is(label, "nort")) {
      field = kNorth;
      ok = grass_scan_northing(value, c.north, c.proj);
    } else if (is(label, "sout")) {
      field = kSouth;
      ok = grass_scan_northing(value, c.south, c.proj);
    } else if (is(label, "east")) {
      field = kEast;
      ok = grass_scan_easting(value, c.east, c.proj);
    } else if (is(label, "west")) {
      field = kWest;
      ok = grass_scan_easting(value, c.west, c.proj);
    } else if (is(label, "e-w ")) {
      field = kEw;
      ok = grass_scan_resolution(value, c.ew_res, c.proj) && c.ew_res > 0;
    } else if (is(label, "n-s ")) {
      field = kNs;
      ok = grass_scan_resolution(value, c.ns_res, c.proj) && c.ns_res > 0;
    } else if (is(label, "rows")) {
      field = kRows;
      ok = whole(value, v) && v > 0;
      c.rows = v;
    } else if (is(label, "cols")) {
      field = kCols;
      ok = whole(value, v) && v > 0;
      c.cols = v;
    } else if (is(label, "form")) {
      field = kFormat;
      ok = whole(value, v);
      c.format = v;
    } else if (is(label, "comp")) {
      field = kComp;
      ok = whole(value, v);
      c.compressed = v;
    }
    if (field < 0) return at_line(n, line);
    if (seen[field]) return at_line(n, dup[field]);
    if (!ok) return at_line(n, line);
    seen[field] = true;
  }
  if (!seen[kNorth]) return at_line(0, "north field missing");
  if (!seen[kSouth]) return at_line(0, "south field missing");
  if (!seen[kWest]) return at_line(0, "west field missing");
  if (!seen[kEast]) return at_line(0, "east field missing");
  if (!seen[kCols] && !seen[kEw]) return at_line(0, "cols field missing");
  if (!seen[kRows] && !seen[kNs]) return at_line(0, "rows field missing");
  if (auto e = grass_adjust_cellhd(c, seen[kRows], seen[kCols])) return at_line(0, *e);
  return std::nullopt;
}

int grass_cellhd_from_file(std::string& name, std::string& mapset, GrassCellHead& cellhd, bool follow,
                           std::string& why) {
  cellhd = GrassCellHead{};
  File f = open_support("cellhd", name, mapset, "r");
  if (!f) return why = "missing", -1;
  std::string line;
  if (!read_line(f.get(), line)) return why = "invalid", -1;
  if (line.compare(0, 6, "reclas") != 0) {
    if (grass_parse_cellhd(f.get(), cellhd)) return why = "invalid", -1;
    return 1;
  }
  if (!follow) return why = "illegal reclass", -1;
  for (int i = 0; i < 2; ++i) {
    std::string label, value;
    if (!read_line(f.get(), line) || grass_scan_line(line, label, value) != 1) return why = "invalid reclass", -1;
    if (is(label, "maps")) mapset = value;
    else if (is(label, "name")) name = value;
    else return why = "invalid reclass", -1;
  }
  return 0;
}

int grass_get_cellhd(std::string_view name, std::string_view mapset, GrassCellHead& cellhd) {
  std::string n(name), m(mapset), why;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int r = grass_cellhd_from_file(n, m, cellhd, attempt == 0, why);
    if (r == 1) return 1;
    if (r < 0) break;
    why = "illegal reclass";
  }
  inform("cell header for [" + std::string(name) + "] in mapset [" + std::string(mapset) + "] " + why);
  return -1;
}

int grass_check_name(std::string_view cell_path, GrassCellHead& cellhd) {
  std::string location, name, mapset;
  if (grass_split_path(cell_path, location, name, mapset) != 0) {
    vm::informC("Invalid format for GRASS name\n");
    return -1;
  }
  location_path() = location;
  return grass_get_cellhd(name, mapset, cellhd) == 1 ? 1 : -1;
}

int grass_write_cellhd(std::string_view name, std::string_view mapset, int proj, int zone, const double (&window)[4],
                       double ew_res, double ns_res, int format, int compressed) {
  File f = open_support("cellhd", name, mapset, "w");
  if (!f) return -1;
  const double west = window[0], south = window[1], east = window[2], north = window[3];
  std::string tn, ts, te, tw, tew, tns;
  if (proj == 3) {
    grass_format_lat(north, tn);
    grass_format_lat(south, ts);
    grass_format_lon(east, te);
    grass_format_lon(west, tw);
    grass_format_res(ew_res, tew);
    grass_format_res(ns_res, tns);
  } else {
    grass_format_real(north, tn);
    grass_format_real(south, ts);
    grass_format_real(east, te);
    grass_format_real(west, tw);
    grass_format_real(ew_res, tew);
    grass_format_real(ns_res, tns);
  }
  auto count = [](double extent, double res) {
    const double n = extent / res + 0.5;
    return (n >= 0 && n < static_cast<double>(INT32_MAX)) ? static_cast<int>(n) : 0;
  };
  std::FILE* o = f.get();
  std::fprintf(o, "proj:       %d\n", proj);
  std::fprintf(o, "zone:       %d\n", zone);
  std::fprintf(o, "north:      %s\n", tn.c_str());
  std::fprintf(o, "south:      %s\n", ts.c_str());
  std::fprintf(o, "east:       %s\n", te.c_str());
  std::fprintf(o, "west:       %s\n", tw.c_str());
  std::fprintf(o, "cols:       %d\n", count(east - west, ew_res));
  std::fprintf(o, "rows:       %d\n", count(north - south, ns_res));
  std::fprintf(o, "e-w resol:  %s\n", tew.c_str());
  std::fprintf(o, "n-s resol:  %s\n", tns.c_str());
  std::fprintf(o, "format:     %d\n", format);
  std::fprintf(o, "compressed: %d\n", compressed);
  return std::ferror(o) ? -1 : 1;
}

void grass_copy_cellhd(GrassCellHead& to, const GrassCellHead& from, std::size_t length) {
  if (length >= sizeof(GrassCellHead)) to = from;
}

int grass_read_cellhd(std::string_view name, std::string_view mapset, GrassReclass& r) {
  grass_free_reclass(r);
  r = GrassReclass{};
  File f = open_support("cellhd", name, mapset, "r");
  if (!f) return -1;
  std::string line;
  if (!read_line(f.get(), line) || line.compare(0, 6, "reclas") != 0) return 0;
  for (int i = 0; i < 2; ++i) {
    if (!read_line(f.get(), line)) return -1;
    // "%[^:]:%s": the value is its first word.
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) return -1;
    const std::string label = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    grass_strip(value);
    value = value.substr(0, value.find_first_of(" \t"));
    if (value.empty()) return -1;
    if (is(label, "maps")) r.mapset = value;
    else if (is(label, "name")) r.name = value;
    else return -1;
  }
  if (r.name.empty() || r.mapset.empty()) return -1;
  bool first = true;
  while (read_line(f.get(), line)) {
    long v = 0;
    if (first && std::sscanf(line.c_str(), "#%ld", &v) == 1) {
      r.min = static_cast<std::int32_t>(v);
    } else if (std::sscanf(line.c_str(), "%ld", &v) == 1 && r.table.size() < kGrassMaxReclass) {
      r.table.push_back(static_cast<std::int32_t>(v));
    } else {
      inform("Illegal reclass format in cell header for [" + std::string(name) + " in " + std::string(mapset) + "]");
      r.table.clear();
      return -1;
    }
    first = false;
  }
  r.num = static_cast<std::int32_t>(r.table.size());
  r.max = r.min + r.num - 1;
  r.type = 1;
  return 1;
}

void grass_free_reclass(GrassReclass& r) {
  if (r.type == 1) {
    r.table.clear();
    r.table.shrink_to_fit();
    r.num = 0;
  }
}

int grass_read_range(std::string_view name, std::string_view mapset, GrassRange& range) {
  range = GrassRange{};
  File f = open_support("cell_misc", std::string(name) + "/range", mapset, "r");
  if (!f) return 0;
  char buf[201];
  if (!std::fgets(buf, sizeof buf, f.get())) return -1;
  long v[4] = {};
  const int n = std::sscanf(buf, "%ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]);
  if (n <= 0) return -1;
  if (n == 2) {
    // The two-number line of current GRASS versions: the minimum and the
    // maximum. Its negative part goes to nmin and nmax, the rest (zero
    // included, so that category 0 is in range) to pmin and pmax.
    const auto lo = static_cast<std::int32_t>(std::min(v[0], v[1]));
    const auto hi = static_cast<std::int32_t>(std::max(v[0], v[1]));
    if (lo < 0) {
      range.nmin = lo;
      range.nmax = std::min(hi, std::int32_t{-1});
    }
    if (hi >= 0) {
      range.pmin = std::max(lo, std::int32_t{0});
      range.pmax = hi;
    }
    return 1;
  }
  for (int i = n - 1; i >= 0; --i) {
    const auto x = static_cast<std::int32_t>(v[i]);
    std::int32_t *lo = nullptr, *hi = nullptr;
    if (x < 0) {
      lo = &range.nmin;
      hi = &range.nmax;
    } else if (x > 0) {
      lo = &range.pmin;
      hi = &range.pmax;
    } else {
      continue;
    }
    if (*lo == 0 || x < *lo) *lo = x;
    if (*hi == 0 || x > *hi) *hi = x;
  }
  return 1;
}

void* G_malloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) vm::fatalC("G_malloc : out of memory");
  return p;
}

void* G_calloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count ? count : 1, size ? size : 1);
  if (!p) vm::fatalC("G_calloc: out of memory");
  return p;
}

void* G_realloc(void* block, std::size_t size) {
  void* p = block ? std::realloc(block, size ? size : 1) : std::malloc(size ? size : 1);
  if (!p) vm::fatalC("G_realloc: out of memory");
  return p;
}

}  // namespace vok
