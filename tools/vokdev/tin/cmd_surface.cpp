// vokdev lattice, grid, surface and resample: lattices and grids to and from
// "x y z" text (one node or cell centre a line, top row first), values,
// items and virtual lattices of surface sessions, and resampled grid blocks.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "general/resample.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/nodata.hpp"
#include "vokdev.hpp"
#include "voklib/surface_session.hpp"

namespace {

// Results go here; status-line texts of the session go to standard error.
std::FILE* results = nullptr;
std::FILE* out() { return results != nullptr ? results : stdout; }

// Keeps standard output for results while the session runs.
struct ResultsOnly {
  int saved = -1;
  ResultsOnly() {
    std::fflush(stdout);
    saved = ::dup(1);
    if (saved >= 0) {
      results = ::fdopen(::dup(saved), "w");
      ::dup2(2, 1);
    }
  }
  ~ResultsOnly() {
    if (results != nullptr) std::fclose(results);
    results = nullptr;
    std::fflush(stdout);
    if (saved >= 0) {
      ::dup2(saved, 1);
      ::close(saved);
    }
  }
};

bool number(const std::string& s, double& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && *end == '\0' && errno != ERANGE && std::isfinite(v);
}

bool integer(const std::string& s, long& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtol(s.c_str(), &end, 10);
  return end != s.c_str() && *end == '\0' && errno != ERANGE;
}

// The geometry of an "x y z" file: columns, rows, the top-left point and
// the spacing, checked line by line.
struct XyzGeometry {
  long ncols = 0, nrows = 0;
  double x0 = 0, ytop = 0, cx = 0, cy = 0;
};

bool parse_line(const std::string& line, double& x, double& y, double& z) {
  std::istringstream ls(line);
  std::string a, b, c, extra;
  if (!(ls >> a >> b >> c) || (ls >> extra)) return false;
  char* end = nullptr;
  z = std::strtod(c.c_str(), &end);
  if (end == c.c_str() || *end != '\0') return false;
  return number(a, x) && number(b, y);
}

bool skip(const std::string& line) {
  const auto p = line.find_first_not_of(" \t\r");
  return p == std::string::npos || line[p] == '#';
}

// First pass over the file.
bool xyz_geometry(const char* path, XyzGeometry& g) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "vokdev: cannot read %s\n", path);
    return false;
  }
  std::string line;
  long n = 0, lineNo = 0;
  double firstX = 0, firstY = 0, secondX = 0, secondRowY = 0;
  bool haveSecondRow = false;
  std::vector<double> lineXs;
  while (std::getline(in, line)) {
    ++lineNo;
    if (skip(line)) continue;
    double x, y, z;
    if (!parse_line(line, x, y, z)) {
      std::fprintf(stderr, "vokdev: %s line %ld is not \"x y z\"\n", path, lineNo);
      return false;
    }
    if (n == 0) {
      firstX = x;
      firstY = y;
    } else if (g.ncols == 0 && y != firstY) {
      g.ncols = n;
      secondRowY = y;
      haveSecondRow = true;
    } else if (n == 1) {
      secondX = x;
    }
    ++n;
  }
  if (n == 0) {
    std::fprintf(stderr, "vokdev: %s holds no points\n", path);
    return false;
  }
  if (g.ncols == 0) g.ncols = n;
  if (n % g.ncols != 0 || g.ncols < 1) {
    std::fprintf(stderr, "vokdev: %s is not a whole number of rows\n", path);
    return false;
  }
  g.nrows = n / g.ncols;
  g.x0 = firstX;
  g.ytop = firstY;
  g.cx = g.ncols > 1 ? secondX - firstX : 0;
  g.cy = haveSecondRow ? firstY - secondRowY : 0;
  if (g.cx == 0) g.cx = g.cy;
  if (g.cy == 0) g.cy = g.cx;
  if (!(g.cx > 0) || !(g.cy > 0)) {
    std::fprintf(stderr, "vokdev: %s has no spacing (x rising, rows falling)\n", path);
    return false;
  }
  return true;
}

// Second pass: calls `row` with each row's values after checking that every
// point lies on its node.
template <typename RowFn>
bool xyz_rows(const char* path, const XyzGeometry& g, RowFn row) {
  std::ifstream in(path);
  std::string line;
  std::vector<double> values(static_cast<std::size_t>(g.ncols));
  long k = 0;
  while (std::getline(in, line)) {
    if (skip(line)) continue;
    double x, y, z;
    if (!parse_line(line, x, y, z)) return false;
    const long r = k / g.ncols, c = k % g.ncols;
    const double ex = g.x0 + static_cast<double>(c) * g.cx, ey = g.ytop - static_cast<double>(r) * g.cy;
    if (std::fabs(x - ex) > 1e-6 * g.cx || std::fabs(y - ey) > 1e-6 * g.cy) {
      std::fprintf(stderr, "vokdev: %s point %ld (%.17g %.17g) is off the regular spacing\n", path, k + 1, x, y);
      return false;
    }
    values[static_cast<std::size_t>(c)] = z;
    ++k;
    if (c == g.ncols - 1) row(values);
  }
  return true;
}

void print_float(float v) {
  if (v == vm::kMissingFloat) {
    std::fprintf(out(), "-3.4028235e38");
  } else {
    std::fprintf(out(), "%.9g", static_cast<double>(v));
  }
}

int lattice_from_xyz(const std::vector<std::string>& a) {
  if (a.size() != 3 && a.size() != 5) return 2;
  double nodata = vm::kMissingFloat;
  bool haveNodata = false;
  if (a.size() == 5) {
    if (a[3] != "--nodata" || !number(a[4], nodata)) return 2;
    haveNodata = true;
  }
  XyzGeometry g;
  if (!xyz_geometry(a[1].c_str(), g)) return 1;
  int ch = 0, st = 0;
  const double y0 = g.ytop - static_cast<double>(g.nrows - 1) * g.cy;
  vm::LATCRE(vm::CFStr(a[2]), static_cast<int>(g.ncols), static_cast<int>(g.nrows), g.x0, y0, g.cx, g.cy, ch, st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev: cannot create lattice %s\n", a[2].c_str());
    return 1;
  }
  std::vector<float> row(static_cast<std::size_t>(g.ncols));
  const bool ok = xyz_rows(a[1].c_str(), g, [&](const std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      row[i] = (haveNodata && v[i] == nodata) || std::isnan(v[i]) ? vm::kMissingFloat : static_cast<float>(v[i]);
    }
    const int unused = 0;
    vm::LATWT(ch, unused, row.data(), static_cast<int>(row.size()));
  });
  vm::LATCLS(ch, st);
  if (!ok || st != 0) {
    vm::LATDEL(vm::CFStr(a[2]), st);
    return 1;
  }
  return 0;
}

int lattice_xyz(const std::vector<std::string>& a) {
  if (a.size() != 2) return 2;
  int ch = 0, st = 0, ncols = 0;
  vm::LATOPR(vm::CFStr(a[1]), 128, ch, ncols, st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev: cannot open lattice %s\n", a[1].c_str());
    return 1;
  }
  int nc = 0, nr = 0;
  double x0, y0, cx, cy;
  float zmin, zmax;
  vm::LATHDR(ch, nc, nr, x0, y0, cx, cy, zmin, zmax);
  for (int r = 1; r <= nr; ++r) {
    const double y = y0 + (nr - r) * cy;
    for (int c = 1; c <= nc; ++c) {
      float v = 0;
      vm::LATGET(ch, c, r, v);
      std::fprintf(out(), "%.17g %.17g ", x0 + (c - 1) * cx, y);
      print_float(v);
      std::fprintf(out(), "\n");
    }
  }
  vm::LATCLS(ch, st);
  return 0;
}

int grid_from_xyz(const std::vector<std::string>& a) {
  if (a.size() != 3 && !(a.size() == 4 && a[3] == "--int")) return 2;
  const bool isInt = a.size() == 4;
  XyzGeometry g;
  if (!xyz_geometry(a[1].c_str(), g)) return 1;
  const double xmin = g.x0 - g.cx / 2;
  const double ymin = g.ytop - static_cast<double>(g.nrows - 1) * g.cy - g.cy / 2;
  const int layer = vm::CellLayerCreate(a[2], isInt ? vm::kCellInt : vm::kCellFloat, static_cast<int>(g.ncols),
                                        static_cast<int>(g.nrows), xmin, ymin, g.cx, g.cy);
  if (layer < 0) {
    std::fprintf(stderr, "vokdev: cannot create grid %s\n", a[2].c_str());
    return 1;
  }
  int r = 0;
  const bool ok = xyz_rows(a[1].c_str(), g, [&](const std::vector<double>& v) {
    for (std::size_t c = 0; c < v.size(); ++c) {
      vok::CellValue cell{};
      if (isInt) {
        cell.i = std::isfinite(v[c]) && std::fabs(v[c]) < 2147483647.0 ? static_cast<std::int32_t>(std::lround(v[c]))
                                                                       : vm::kMissingInt;
      } else {
        cell.f = std::isnan(v[c]) ? vm::kMissingFloat : static_cast<float>(v[c]);
      }
      vm::PutWindowCell(layer, static_cast<int>(c), r, &cell);
    }
    ++r;
  });
  const bool closed = vm::CellLayerClose(layer);
  return ok && closed ? 0 : 1;
}

void print_cell(bool isInt, vok::CellValue v) {
  if (isInt) {
    std::fprintf(out(), "%d", v.i);
  } else {
    print_float(v.f);
  }
}

int grid_xyz(const std::vector<std::string>& a) {
  if (a.size() != 2) return 2;
  const int layer = vm::CellLayerOpen(a[1], false);
  if (layer < 0) {
    std::fprintf(stderr, "vokdev: cannot open grid %s\n", a[1].c_str());
    return 1;
  }
  double box[4], cx, cy;
  vm::PrivateWindowBox(layer, box);
  vm::CellLyrCellSize(layer, cx, cy);
  const bool isInt = vm::CellLyrEvalType(layer) == vm::kCellInt;
  for (int r = 0; r < vm::PrivateWindowRows(layer); ++r) {
    for (int c = 0; c < vm::PrivateWindowCols(layer); ++c) {
      vok::CellValue v{};
      vm::GetWindowCell(layer, c, r, &v);
      std::fprintf(out(), "%.17g %.17g ", box[0] + (c + 0.5) * cx, box[3] - (r + 0.5) * cy);
      print_cell(isInt, v);
      std::fprintf(out(), "\n");
    }
  }
  vm::CellLayerClose(layer);
  return 0;
}

// SURFACE tin|lattice METHOD, then options; opens the session.
struct SurfaceArgs {
  std::string surface;
  int kind = 0, method = 0;
  float zfactor = 1.0f;
  bool window = false;
  double box[4] = {0, 0, 0, 0};
  bool near = false;
  double nearDistance = 0;
  std::vector<std::string> rest;
};

bool surface_args(const std::vector<std::string>& a, std::size_t from, SurfaceArgs& s) {
  if (a.size() < from + 3) return false;
  s.surface = a[from];
  if (a[from + 1] == "tin") {
    s.kind = 1;
  } else if (a[from + 1] == "lattice") {
    s.kind = 2;
  } else {
    return false;
  }
  long m = 0;
  if (!integer(a[from + 2], m) || m < -4 || m > 4 || m == 0) return false;
  s.method = static_cast<int>(m);
  for (std::size_t i = from + 3; i < a.size(); ++i) {
    double v = 0;
    if (a[i] == "--zfactor" && i + 1 < a.size() && number(a[i + 1], v)) {
      s.zfactor = static_cast<float>(v);
      ++i;
    } else if (a[i] == "--window" && i + 4 < a.size()) {
      for (int k = 0; k < 4; ++k)
        if (!number(a[i + 1 + k], s.box[k])) return false;
      s.window = true;
      i += 4;
    } else if (a[i] == "--near" && i + 1 < a.size() && number(a[i + 1], v)) {
      s.near = true;
      s.nearDistance = v;
      ++i;
    } else {
      s.rest.push_back(a[i]);
    }
  }
  return true;
}

bool open_session(SurfaceArgs& s) {
  vok::ZRESET();
  int st = 0;
  vok::ZINI(vm::CFStr(s.surface), s.kind, s.method, s.zfactor, st);
  if (st != 0) {
    std::fprintf(stderr, "vokdev: surface %s cannot be opened (%d)\n", s.surface.c_str(), st);
    return false;
  }
  if (s.window) vok::ZEXTNT(s.box);
  if (s.near) vok::ZNBRON(s.nearDistance);
  return true;
}

int surface_value(const SurfaceArgs& s0) {
  SurfaceArgs s = s0;
  if (!s.rest.empty()) return 2;
  if (!open_session(s)) return 1;
  std::string line;
  long lineNo = 0;
  int rc = 0;
  while (std::getline(std::cin, line)) {
    ++lineNo;
    if (skip(line)) continue;
    std::istringstream ls(line);
    std::string a, b;
    double x = 0, y = 0;
    if (!(ls >> a >> b) || !number(a, x) || !number(b, y)) {
      std::fprintf(stderr, "vokdev: input line %ld is not \"x y\"\n", lineNo);
      rc = 1;
      break;
    }
    float z = 0;
    vok::ZINTR(x, y, z);
    if (z == vm::GetMissingFloat()) {
      std::fprintf(out(), "NODATA\n");
    } else {
      std::fprintf(out(), "%.9g\n", static_cast<double>(z));
    }
  }
  vok::ZEND();
  return rc;
}

int surface_info(const SurfaceArgs& s0) {
  SurfaceArgs s = s0;
  if (!s.rest.empty()) return 2;
  if (!open_session(s)) return 1;
  for (int k = 1; k <= 29; ++k) std::fprintf(out(), "item %d %.17g\n", k, vok::ZINFO(k));
  vok::ZEND();
  return 0;
}

int surface_grid(const SurfaceArgs& s0) {
  SurfaceArgs s = s0;
  double cell = 0;
  if (s.rest.size() != 2 || !number(s.rest[0], cell) || cell < 0) return 2;
  const std::string out = s.rest[1];
  if (std::filesystem::exists(out)) {
    std::fprintf(stderr, "vokdev: %s exists already\n", out.c_str());
    return 1;
  }
  if (!open_session(s)) return 1;
  int st = 0;
  vok::ZGEINI(cell, st);
  int rc = 0;
  if (st != 0 || vok::ZINFO(14) != 1.0) {
    std::fprintf(stderr, "vokdev: no virtual surface was made (%d)\n", st);
    rc = 1;
  } else {
    // The temporary lattice is kept under the name asked for.
    std::error_code ec;
    const std::filesystem::path tmp = vok::ZINTMP();
    std::filesystem::create_directory(out, ec);
    for (const char* f : {"hdr", "cells"}) {
      if (!ec) std::filesystem::copy_file(tmp / f, std::filesystem::path(out) / f, ec);
    }
    if (ec) {
      std::fprintf(stderr, "vokdev: cannot keep the lattice as %s: %s\n", out.c_str(), ec.message().c_str());
      rc = 1;
    }
  }
  vok::ZEND();
  return rc;
}

int run_lattice(const std::vector<std::string>& a) {
  int rc = 2;
  if (!a.empty() && a[0] == "from-xyz") rc = lattice_from_xyz(a);
  if (!a.empty() && a[0] == "xyz") rc = lattice_xyz(a);
  if (rc == 2) std::fprintf(stderr, "usage: vokdev lattice from-xyz FILE OUT [--nodata V] | lattice xyz LATTICE\n");
  return rc;
}

int run_grid(const std::vector<std::string>& a) {
  int rc = 2;
  if (!a.empty() && a[0] == "from-xyz") rc = grid_from_xyz(a);
  if (!a.empty() && a[0] == "xyz") rc = grid_xyz(a);
  if (rc == 2) std::fprintf(stderr, "usage: vokdev grid from-xyz FILE OUT [--int] | grid xyz GRID\n");
  return rc;
}

}  // namespace

namespace vokdev::surface_script {
int run(const std::string& path);
}

namespace {

int run_surface(const std::vector<std::string>& a) {
  if (a.size() == 2 && a[0] == "run") return vokdev::surface_script::run(a[1]);
  ResultsOnly keep;
  SurfaceArgs s;
  int rc = 2;
  if (a.size() >= 4 && surface_args(a, 1, s)) {
    if (a[0] == "value") rc = surface_value(s);
    if (a[0] == "info") rc = surface_info(s);
    if (a[0] == "grid") rc = surface_grid(s);
  }
  if (rc == 2) {
    std::fprintf(stderr,
                 "usage: vokdev surface value SURFACE tin|lattice METHOD [--zfactor F] [--window X0 Y0 X1 Y1] "
                 "[--near D] < POINTS\n"
                 "       vokdev surface info SURFACE tin|lattice METHOD\n"
                 "       vokdev surface grid SURFACE tin|lattice METHOD CELL OUT [--window X0 Y0 X1 Y1]\n");
  }
  return rc;
}

int run_resample(const std::vector<std::string>& a) {
  long method = 0, ncols = 0, nrows = 0;
  double cell = 0, x0 = 0, y0 = 0;
  if (a.size() != 7 || !integer(a[1], method) || !number(a[2], cell) || !number(a[3], x0) || !number(a[4], y0) ||
      !integer(a[5], ncols) || !integer(a[6], nrows) || ncols < 1 || nrows < 1 || ncols > 1000000 || nrows > 1000000 ||
      !(cell > 0)) {
    std::fprintf(stderr, "usage: vokdev resample GRID METHOD CELL X0 Y0 NCOLS NROWS\n");
    return 2;
  }
  const int layer = vm::CellLayerOpen(a[0], false);
  if (layer < 0) {
    std::fprintf(stderr, "vokdev: cannot open grid %s\n", a[0].c_str());
    return 1;
  }
  const bool isInt = vm::CellLyrEvalType(layer) == vm::kCellInt;
  if (vok::InterpSetAll(&layer, 1, static_cast<int>(method), cell) != 0) {
    vm::CellLayerClose(layer);
    return 1;
  }
  std::vector<vok::CellValue> row(static_cast<std::size_t>(ncols));
  vok::CellValue* rows[1] = {row.data()};
  for (long i = 0; i < nrows; ++i) {
    vok::InterpBlock(static_cast<int>(ncols), 1, cell, x0, y0 - static_cast<double>(i) * cell, nullptr, rows);
    for (long j = 0; j < ncols; ++j) {
      if (j) std::fprintf(out(), " ");
      print_cell(isInt, row[static_cast<std::size_t>(j)]);
    }
    std::fprintf(out(), "\n");
  }
  vm::CellLayerClose(layer);
  return 0;
}

}  // namespace

VOKDEV_COMMAND("lattice", run_lattice, "from-xyz FILE OUT [--nodata V] | xyz LATTICE");
VOKDEV_COMMAND("grid", run_grid, "from-xyz FILE OUT [--int] | xyz GRID");
VOKDEV_COMMAND("surface", run_surface, "value|info|grid SURFACE tin|lattice METHOD ... | run SCRIPT");
VOKDEV_COMMAND("resample", run_resample, "GRID METHOD CELL X0 Y0 NCOLS NROWS");
