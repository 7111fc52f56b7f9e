// The shared records of surface interpolation: the session's surface
// description (zinter), the lattice window (zinlat), and the state of the
// TIN interpolators (intenv, partcm, bccenv, lstri, idpi). One of each for
// the whole run.
#pragma once

#include <array>
#include <string>

namespace vok {

struct ZInter {
  // The surface description.
  float zmin = 0, zmax = 0;
  int channel = 0;
  int nrows = 0, ncols = 0;
  double cellx = 0, celly = 0;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  // Neighbour search.
  std::array<double, 8> dx{}, dy{};
  int searchArmed = 0;
  // The TIN's virtual-grid description while a temporary lattice stands in.
  struct Saved {
    int ncols = 0, nrows = 0;
    float zmin = 0, zmax = 0;
    std::array<double, 4> extent{};
    double cellx = 0, celly = 0;
  } saved;
  double prevCell = -1.0;
  std::array<double, 4> prevWindow{};
  std::array<double, 4> fullExtent{};
  std::string surface;    // full path name, lower case; empty when none
  std::string temporary;  // scratch lattice name; empty when none
  int xyUnits = 0, zUnits = 0;
  double xyFactor = 0, zFileFactor = 0;
  int compat = 0;
  std::array<double, 4> window{};
  int windowSet = 0;
  int method = 0;
  int latticeMethod = 0;
  int tinFlag = 0, latticeFlag = 0;
  int tempExists = 0, tempInUse = 0;
  int zfactorFlag = 0;
  float zfactor = 1.0f;
};
extern ZInter zinter;

struct ZInLat {
  int rows = 0, cols = 0;
  float halfx = 0, halfy = 0;
  double nodata = 0;
  double wxmin = 0, wymin = 0, wxmax = 0, wymax = 0;
};
extern ZInLat zinlat;

struct IntEnv {
  int setUp = 0;
  int triangles = 0;
  double nodata = 0;
  int derivMap = 0;  // bit map of finished derivative records
};
extern IntEnv intenv;

// The fan list holds at most this many (triangle, vertex) slots.
inline constexpr int kFanList = 1000;
struct PartCm {
  int workspace = 0;
  std::array<int, kFanList> fan{};
  int fanCount = 0;
};
extern PartCm partcm;

struct BccEnv {
  double planar = 0;
  double z1 = 0, z2 = 0, z3 = 0;
  double zlow = 0, zhigh = 0;
  int triangle = 0;
  int vertex = 0;
};
extern BccEnv bccenv;

struct LsTri {
  int last = -1;
  int current = 0;
};
extern LsTri lstri;

// Origin, transformation and the 21 coefficients p00 .. p50 of the cached
// triangle's polynomial.
struct Idpi {
  double x0 = 0, y0 = 0, ap = 0, bp = 0, cp = 0, dp = 0;
  std::array<double, 21> p{};
};
extern Idpi idpi;

// The z limits of the quintic from a z range: zmin - m and zmax + m with
// m = 0.03·(zmax - zmin) in single precision.
void SetSurfaceZLimits(float zmin, float zmax);

}  // namespace vok
