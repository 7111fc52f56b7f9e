// The grid sets of the North American datum shifts. Each set is a pair of
// files in the installation's projection directory: "<base>.def", records of
// 44 bytes, one per grid area (16-byte name, the data-file record of the
// area's south-west node, west, south, east and north bounds in degrees, the
// number of columns and rows; integers and floats most significant byte
// first), and "<base>.dat", records of 8 bytes, the longitude shift (positive
// west) and the latitude shift in arc seconds at one node as two floats. The
// node in column i and row j of an area is data record offset + j * columns +
// i, records counted from 1.
//
// A set opens itself on the first point it is asked to shift; when its files
// are missing it says so once, and its shifts fail from then on.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"

namespace prj {
namespace {

constexpr int kDefRecord = 44;
constexpr int kDatRecord = 8;

struct GridSet {
  explicit GridSet(const char* b) : base(b) {}
  const char* base;
  int def_unit = 0;
  int dat_unit = 0;
  std::vector<GridArea> areas;
  bool tried = false;   // mode 0 has run (asked for, or on first use)
  bool opened = false;  // and succeeded
};

std::array<GridSet, 4>& sets() {
  static std::array<GridSet, 4> s{GridSet("nadcon"), GridSet("hpgn"), GridSet("cnt"), GridSet("oldisland")};
  return s;
}

void close_units(GridSet& g) {
  if (g.def_unit > 0) vm::ICLOSE(g.def_unit);
  if (g.dat_unit > 0) vm::ICLOSE(g.dat_unit);
  g.def_unit = g.dat_unit = 0;
}

int get_int(const char* p) {
  int v = 0;
  std::memcpy(&v, p, 4);
  vm::SWI4BN(&v, 1);
  return v;
}

float get_float(const char* p) {
  float v = 0;
  std::memcpy(&v, p, 4);
  vm::SWR4BN(&v, 1);
  return v;
}

void open_set(GridSet& g, int& status) {
  close_units(g);
  g.areas.clear();
  g.tried = true;
  g.opened = false;
  DTUOPN(g.def_unit, g.dat_unit, g.base, status);
  if (status != 0) return;
  DTUDEF(g.def_unit, g.areas, status);
  if (status != 0) {
    close_units(g);
    g.areas.clear();
    return;
  }
  g.opened = true;
}

// Mode 1 of a set; `cnt` selects the edge rules of the CNT grids.
void shift(GridSet& g, std::span<double, 2> point, int& status, bool cnt) {
  status = 0;
  if (!g.tried) open_set(g, status);
  if (!g.opened) {
    status = -1;
    return;
  }
  double lon = point[0], lat = point[1];
  if (cnt) {
    constexpr double e = 1e-10;
    for (const GridArea& a : g.areas) {
      bool nudged = false;
      const bool in_lat = a.south - e <= lat && lat <= a.north + e;
      const bool in_lon = a.west - e <= lon && lon <= a.east + e;
      if (std::abs(lon - a.west) <= e && in_lat) lon += e, nudged = true;
      if (std::abs(lon - a.east) <= e && in_lat) lon -= e, nudged = true;
      if (std::abs(lat - a.south) <= e && in_lon) lat += e, nudged = true;
      if (std::abs(lat - a.north) <= e && in_lon) lat -= e, nudged = true;
      if (nudged) break;
    }
  }
  int k = -1;
  DTUDAT(lon, lat, g.areas, k);
  if (k < 0) return;
  const GridArea& a = g.areas[static_cast<std::size_t>(k)];
  int i = 0, j = 0;
  std::array<double, 2> corner{};
  DTUSWP(lon, lat, a, i, j, corner);
  // The four nodes: (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j).
  int i1 = i + 1, j1 = j + 1;
  if (cnt) {
    if (i1 == a.columns) i1 = i;
    if (j1 == a.rows) j1 = j;
  } else if (i1 >= a.columns || j1 >= a.rows) {
    // The single-precision quotient can round a point just inside the east
    // or north bound onto the last node: its cell is the last one, not one
    // in the next row or area.
    if (i1 >= a.columns) i = a.columns - 2;
    if (j1 >= a.rows) j = a.rows - 2;
    i1 = i + 1;
    j1 = j + 1;
    corner = {i * a.dx + a.west, j * a.dy + a.south};
  }
  std::array<double, 4> slon{}, slat{};
  const std::array<std::array<int, 2>, 4> nodes{{{i, j}, {i, j1}, {i1, j1}, {i1, j}}};
  for (std::size_t n = 0; n < 4; ++n) {
    DTURDD(g.dat_unit, a, nodes[n][0], nodes[n][1], slon[n], slat[n], status);
    if (status != 0) {
      close_units(g);
      return;
    }
  }
  const double fx = (lon - corner[0]) / a.dx;
  const double fy = (lat - corner[1]) / a.dy;
  double dlon = 0, dlat = 0;
  DTUINT(slon, fx, fy, dlon);
  DTUINT(slat, fx, fy, dlat);
  point[0] = lon - dlon / 3600.0;
  point[1] = lat + dlat / 3600.0;
}

void grid_routine(GridSet& g, const int& mode, std::span<double, 2> point, int& status, bool cnt) {
  status = 0;
  switch (mode) {
    case 0: open_set(g, status); break;
    case -1:
      close_units(g);
      g.areas.clear();
      g.tried = g.opened = false;
      break;
    case 1: shift(g, point, status, cnt); break;
    default: break;
  }
}

void inverse(void (*forward)(const int&, std::span<double, 2>, int&), std::span<double, 2> point, int& status) {
  status = 0;
  const std::array<double, 2> target{point[0], point[1]};
  std::array<double, 2> e = target;
  for (int step = 0; step < 100; ++step) {
    std::array<double, 2> r = e;
    forward(1, r, status);
    if (status != 0) return;
    const double dl = r[0] - target[0], dp = r[1] - target[1];
    if (std::abs(dl) <= 1e-10 && std::abs(dp) <= 1e-10) break;
    e[0] -= dl;
    e[1] -= dp;
  }
  point[0] = e[0];
  point[1] = e[1];
}

}  // namespace

void reset_grid_sets() {
  for (GridSet& g : sets()) {
    close_units(g);
    g.areas.clear();
    g.tried = g.opened = false;
  }
}

void DTUOPN(int& def_unit, int& dat_unit, const std::string& base, int& status) {
  status = 0;
  def_unit = dat_unit = 0;
  const std::string path = vm::base::aname(base, -36);
  int st = -1;
  if (!path.empty()) vm::IOPEN(def_unit, vm::CFStr(path + ".def"), kDefRecord, 1, st);
  if (st != 0) {
    def_unit = 0;
    vm::MESCHR(vm::CFStr(base));
    vm::INFORM("DTUOPN: DEF-file open error (%1%).");
    status = -1;
    return;
  }
  vm::IOPEN(dat_unit, vm::CFStr(path + ".dat"), kDatRecord, 1, st);
  if (st != 0) {
    dat_unit = 0;
    vm::MESCHR(vm::CFStr(base));
    vm::INFORM("DTUOPN: DAT-file open error (%1%).");
    vm::ICLOSE(def_unit);
    def_unit = 0;
    status = -1;
  }
}

void DTUDEF(const int& def_unit, std::vector<GridArea>& areas, int& status) {
  status = 0;
  areas.clear();
  const int n = vm::IRECS(def_unit, kDefRecord);
  std::array<char, kDefRecord> rec{};
  for (int r = 1; r <= n; ++r) {
    int st = 0;
    vm::IREAD(def_unit, rec.data(), kDefRecord, r, st);
    GridArea a;
    if (st == 0) {
      a.name.assign(rec.data(), 16);
      while (!a.name.empty() && (a.name.back() == ' ' || a.name.back() == '\0')) a.name.pop_back();
      a.offset = get_int(&rec[16]);
      a.west = get_float(&rec[20]);
      a.south = get_float(&rec[24]);
      a.east = get_float(&rec[28]);
      a.north = get_float(&rec[32]);
      a.columns = get_int(&rec[36]);
      a.rows = get_int(&rec[40]);
    }
    // A record that cannot describe a grid is a damaged file.
    const bool sane = st == 0 && a.offset >= 1 && a.columns >= 2 && a.rows >= 2 && std::isfinite(a.west) &&
                      std::isfinite(a.east) && std::isfinite(a.south) && std::isfinite(a.north) && a.east > a.west &&
                      a.north > a.south && static_cast<std::int64_t>(a.columns) * a.rows <= vm::base::kMaxRecordNumber;
    if (!sane) {
      vm::INFORM("DTUDEF: DEF-file read error.");
      vm::ICLOSE(def_unit);
      areas.clear();
      status = -1;
      return;
    }
    a.dx = (a.east - a.west) / (a.columns - 1);
    a.dy = (a.north - a.south) / (a.rows - 1);
    areas.push_back(std::move(a));
  }
}

void DTUDAT(const double& lon, const double& lat, const std::vector<GridArea>& areas, int& area) {
  area = -1;
  for (std::size_t k = 0; k < areas.size(); ++k) {
    const GridArea& a = areas[k];
    if (a.west < lon && lon < a.east && a.south < lat && lat < a.north) {
      area = static_cast<int>(k);
      return;
    }
  }
}

void DTUSWP(const double& lon, const double& lat, const GridArea& area, int& column, int& row,
            std::array<double, 2>& corner) {
  const float qx = static_cast<float>((lon - area.west) / area.dx);
  const float qy = static_cast<float>((lat - area.south) / area.dy);
  column = static_cast<int>(qx);
  row = static_cast<int>(qy);
  corner = {column * area.dx + area.west, row * area.dy + area.south};
}

void DTURDD(const int& dat_unit, const GridArea& area, const int& column, const int& row, double& dlon, double& dlat,
            int& status) {
  status = 0;
  const std::int64_t rec =
      static_cast<std::int64_t>(area.offset) + static_cast<std::int64_t>(row) * area.columns + column;
  std::array<char, kDatRecord> buf{};
  int st = -1;
  if (dat_unit > 0 && rec >= 1 && rec <= vm::base::kMaxRecordNumber)
    vm::IREAD(dat_unit, buf.data(), kDatRecord, static_cast<int>(rec), st);
  if (st != 0) {
    vm::INFORM("DTURDD: DAT-file read error.");
    status = -1;
    return;
  }
  dlon = get_float(&buf[0]);
  dlat = get_float(&buf[4]);
}

void DTUINT(const std::array<double, 4>& c, const double& fx, const double& fy, double& value) {
  value = c[0] + fy * fx * (c[0] + c[2] - c[1] - c[3]) + fy * (c[1] - c[0]) + fx * (c[3] - c[0]);
}

void DTU(const int& mode, std::span<double, 2> point, int& status) {
  grid_routine(sets()[0], mode, point, status, false);
}
void DTU2(const int& mode, std::span<double, 2> point, int& status) {
  grid_routine(sets()[1], mode, point, status, false);
}
void DTU3(const int& mode, std::span<double, 2> point, int& status) {
  grid_routine(sets()[2], mode, point, status, true);
}
void DTU4(const int& mode, std::span<double, 2> point, int& status) {
  grid_routine(sets()[3], mode, point, status, false);
}

void DTUINV(std::span<double, 2> point, int& status) { inverse(DTU, point, status); }
void DTUIN2(std::span<double, 2> point, int& status) { inverse(DTU2, point, status); }
void DTUIN3(std::span<double, 2> point, int& status) { inverse(DTU3, point, status); }
void DTUIN4(std::span<double, 2> point, int& status) { inverse(DTU4, point, status); }

}  // namespace prj
