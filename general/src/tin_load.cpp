/*
 * Loads nodes and break lines into the current TIN from coverages and break files. LODXYZ picks
 * the sources, opens the coverage files and items, and hands over to LODBF, LODLIN and LODPNT,
 * which turn features into nodes and, for lines, into record pairs on the break unit. These three
 * read the node count, box and z range into a NodeState, append nodes and write the state back, so
 * successive loads add up. LODLIN and LODBF also share one static line buffer. Break box, z range,
 * count and barrier flag return to the caller through references.
 */
#include "general/tin_load.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "general/tin_break_files.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/line_weeding.hpp"
#include "voklib/selection_sets.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_progress.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

namespace {

constexpr int kPieceVertices = 20000;

// The break-line buffer: the line being handled, with a z per vertex.
struct BreakLine {
  int type = 0;
  int n = 0;
  int word3 = 0;
  int word4 = 0;
  std::vector<double> xy = std::vector<double>(2 * kPieceVertices + 2);
  std::vector<float> z = std::vector<float>(kPieceVertices + 1);
};
// One buffer for the whole program: its contents last until the next line is read, and LODLIN and
// LODBF must not run inside each other.
BreakLine& brklin() {
  static BreakLine b;
  return b;
}

// An argument counts as not given when it is blank or a lone "#", leading blanks ignored.
bool absent(vm::CFStr text) {
  const std::string_view t = text.trimmed();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const std::string_view s = t.substr(i);
  return s.empty() || s == "#";
}

// The items that a load keeps up to date.
struct NodeState {
  int n = 0;
  double box[4] = {0, 0, 0, 0};
  float zmin = 0, zmax = 0;
  void read() {
    n = TinItemInt(3);
    GetTinParam(6, box);
    zmin = TinItemFloat(9);
    zmax = TinItemFloat(10);
  }
  // Until this runs, the TIN's items still show the state from before the load, although add has
  // already stored node records. A loader must therefore call it before another loader reads the
  // items.
  void write() const {
    SetTinItemInt(3, n);
    SetTinItemFloat(9, zmin);
    SetTinItemFloat(10, zmax);
    SetTinParam(box, 6);
  }
  void widen_box(double x, double y) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  void widen_z(float z) {
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  }
  // Appends a node under the next number and widens the box, but not the z range. Callers widen
  // that themselves, because a node stored with -9999 must not pull the minimum down.
  void add(double x, double y, float z, int type) {
    ++n;
    SetTinNodeXY(x, y, n);
    SetTinNodeZ(z, n);
    const std::int32_t aux[2] = {type, 0};
    PutTinAuxRecord(aux, n);
    widen_box(x, y);
  }
};

// A line's record pair of the break record file: the header with the
// vertices, then the z values.
void write_break_pair(int unit, int type, int n, int word3, int word4, const double* xy, const float* z) {
  // Counted in 4-byte words: four for the header and four per vertex, as x and y are 8-byte
  // doubles. A line of 3 vertices gives 16 words, followed by a record of 3 z values.
  std::vector<std::int32_t> words(4 + 4 * static_cast<std::size_t>(n));
  words[0] = type;
  words[1] = n;
  words[2] = word3;
  words[3] = word4;
  std::memcpy(words.data() + 4, xy, sizeof(double) * 2 * static_cast<std::size_t>(n));
  int rec = 0;
  vm::VWRITE(unit, words.data(), static_cast<int>(words.size()), rec);
  vm::VWRITE(unit, z, n, rec);
}

// Truncates toward zero, so -9999.7 matches -9999 while -10000 does not.
bool integer_part_is(double v, double target) { return std::trunc(v) == target; }

}  // namespace

// Points on the border count as inside.
bool PNTBOX(const double& x, const double& y, const double& xmin, const double& ymin, const double& xmax,
            const double& ymax) {
  return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
}

// Widens the ranges it is given and never resets them, so the caller must seed them first. A
// vertex with ZNODAT still widens the box but leaves the z range alone.
void BRKBOX(const double* xy, const float* z, const int& n, double (&box)[4], float (&zrange)[2]) {
  for (int i = 0; i < n; ++i) {
    const double x = xy[2 * i], y = xy[2 * i + 1];
    if (x < box[0]) box[0] = x;
    if (x > box[2]) box[2] = x;
    if (y < box[1]) box[1] = y;
    if (y > box[3]) box[3] = y;
    if (z[i] != ZNODAT) {
      zrange[0] = std::min(zrange[0], z[i]);
      zrange[1] = std::max(zrange[1], z[i]);
    }
  }
}

// Recomputes the box from the stored nodes instead of relying on the one kept during loading. The
// final test is for zero width or zero height, so points on a line parallel to an axis are
// refused.
void BOXTIN() {
  const int n = TinItemInt(3);
  if (n < 3) vm::fatalC("Insufficient points to construct TIN (BOXTIN).");
  double x, y;
  GetTinNodeXY(x, y, 1);
  double box[4] = {x, y, x, y};
  for (int i = 2; i <= n; ++i) {
    if (TINNDZ(i) == ZNODAT) continue;
    GetTinNodeXY(x, y, i);
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  if (box[2] == box[0] || box[3] == box[1]) vm::fatalC("All input points are on a line or a point (BOXTIN).");
  SetTinParam(box, 6);
}

// Appends label points as nodes of type 1. With a selection, SELNXT supplies feature numbers until
// it returns 0; otherwise the file is read in sequence until the status is nonzero. The surface
// value is fetched before the type, so a failed read is fatal even for a point that type 0 would
// skip.
void LODPNT(const int& labChannel, const int& zChannel, const int& typeChannel, const int& typeItem,
            const double (&clip)[4], const int& clipFlag, const int& selectionFlag) {
  NodeState s;
  s.read();
  vm::LabRecord rec{};
  for (;;) {
    int feature = 0, st = 0;
    if (selectionFlag != 0) {
      SELNXT(feature);
      if (feature == 0) break;
      vm::LABRDR(labChannel, feature, rec, st);
    } else {
      vm::LABRD(labChannel, feature, rec, st);
    }
    if (st != 0) break;
    double zv = 0;
    GETVAL(zChannel, feature, zv, st);
    if (st != 0) {
      vm::MESINT(feature);
      vm::fatalC("Unable to read surface value for point record %1% (LODPNT).");
    }
    int type = 1;
    if (typeItem != 0) {
      double t = 0;
      GETVAL(typeChannel, feature, t, st);
      // Written as a negated comparison so that NaN fails too; the limit keeps the cast to int in
      // range.
      if (st != 0 || !(std::fabs(t) < 2.0e9)) {
        vm::MESINT(feature);
        vm::fatalC("Unable to read surface feature type for point  record %1% (LODPNT).");
      }
      type = static_cast<int>(t);
    }
    if (type == 0) continue;
    if (type != 1) {
      vm::MESINT(type);
      vm::MESINT(feature);
      vm::fatalC("Bad surface feature type [%1%] for point  %2% (LODPNT).");
    }
    // Tested before the clip box, so a point with this value stops the load even when it lies
    // outside.
    if (integer_part_is(zv, -9999.0)) vm::fatalC("Point feature with NODATA (LODPNT).");
    const float z = static_cast<float>(zv);
    const double x = rec.d[0], y = rec.d[1];
    if (clipFlag != 0 && !PNTBOX(x, y, clip[0], clip[1], clip[2], clip[3])) continue;
    s.add(x, y, z, 1);
    s.widen_z(z);
  }
  s.write();
}

// Takes each arc or polygon through the same steps: geometry, type, z, then ring by ring densify
// or weed, break record and nodes. A type turned negative marks a feature without z. The break
// count comes back negative if such a feature was met, so callers need its absolute value for the
// number of lines.
void LODLIN(const int& arcChannel, const int& palChannel, const int& zChannel, const int& typeChannel,
            const int& breakUnit, const int& zItem, const int& typeItem, const int& fixedType, const double& weed,
            const double& densify, const double (&clip)[4], const int& clipFlag, const int& selectionFlag,
            double (&breakBox)[4], float (&breakZ)[2], int& breakCount, int& barrier) {
  // The type comes from an item or from a fixed value, never both; with neither it is 1.
  if (typeItem != 0 && fixedType != 0) vm::fatalC("Bad QSF and KSF parameters (LODLIN).");
  breakCount = 0;
  NodeState s;
  s.read();
  long long arcIn = 0, arcOut = 0, polyRemoved = 0, polyKept = 0;
  int densifyBefore = 0, densifyAfter = 0;
  bool noZLine = false;
  const bool polygons = palChannel != 0;
  auto arc = std::make_unique<vm::ArcRecord>();
  std::vector<double> ringXY(2 * static_cast<std::size_t>(kPieceVertices) + 2);
  std::vector<int> ringEnd(kPieceVertices / 5 + 1);
  std::vector<double> dense(2 * static_cast<std::size_t>(kPieceVertices) + 2);
  // Incremented before use, so reading starts at polygon 2. Polygon 1 of a coverage is the outside
  // area, and the selection loop passes over it as well.
  int nextPolygon = 1;
  BreakLine& b = brklin();
  for (;;) {
    int feature = 0, st = 0, nring = 0;
    if (!polygons) {
      if (selectionFlag != 0) {
        SELNXT(feature);
        if (feature == 0) break;
        vm::ARCRDR(arcChannel, feature, *arc, st);
      } else {
        vm::ARCRD(arcChannel, feature, *arc, st);
      }
      if (st != 0) break;
      b.n = std::clamp(arc->n, 0, vm::kArcMaxVertices);
      std::copy_n(arc->xy, 2 * b.n, b.xy.begin());
      nring = 0;
    } else {
      if (selectionFlag != 0) {
        do {
          SELNXT(feature);
        } while (feature == 1);
        if (feature == 0) break;
      } else {
        feature = ++nextPolygon;
      }
      int npts = 0, nweed = 0;
      PALPLY(palChannel, arcChannel, feature, ringXY, npts, nring, ringEnd, kPieceVertices, weed, nweed, st);
      // A status of -1 ends the loop as the normal end of the polygons. Other nonzero values are
      // fatal, with -3 reported as too many vertices.
      if (st != 0 && st != -1) {
        vm::MESINT(feature);
        if (st == -3) {
          vm::nonftlC("Too many vertices in polygon %1%.");
          vm::MESINT(kPieceVertices);
          vm::fatalC("Weed polygon boundary below %1% vertices (LODLIN).");
        }
        vm::fatalC("Unable to process polygon number %1% (LODLIN).");
      }
      if (st != 0) break;
      polyRemoved += nweed;
      polyKept += npts;
      b.n = npts;
      // Points without a ring list are treated as one ring that ends at the last point.
      if (nring == 0 && npts > 0) {
        nring = 1;
        ringEnd[0] = npts;
      }
    }
    int type = 1;
    if (typeItem != 0) {
      double t = 0;
      GETVAL(typeChannel, feature, t, st);
      if (st != 0 || !(std::fabs(t) < 2.0e9)) {
        vm::MESINT(feature);
        vm::fatalC("Unable to read surface feature type for arc record %1% (LODLIN).");
      }
      type = static_cast<int>(t);
    } else if (fixedType != 0) {
      type = fixedType;
    }
    float zf = ZNODAT;
    // Type 10 needs no surface value: zf stays ZNODAT and the caller is told that barriers exist.
    if (type == 10) {
      barrier = 1;
    } else {
      double zv = 0;
      GETVAL(zChannel, feature, zv, st);
      if (st != 0) {
        vm::MESINT(feature);
        vm::fatalC("Unable to read surface value for arc record %1% (LODLIN).");
      }
      zf = static_cast<float>(zv);
    }
    if (type < 0 || type > 10) {
      vm::MESINT(feature);
      vm::MESINT(type);
      vm::fatalC("Feature %1% has invalid SFTYPE %2% (LODLIN).");
    }
    if (type == 0) continue;
    // Types 4 to 9 are accepted for polygons alone.
    if (!polygons && type >= 4 && type <= 9) {
      vm::MESINT(feature);
      vm::MESINT(type);
      vm::fatalC("Line feature %1% has invalid sftype %2% (LODLIN).");
    }
    bool noZ = false;
    // A surface value of -9999 means the feature has no z. Types 1, 4 and 5 cannot do without one;
    // the others go on with the sign reversed, so type 3 becomes -3.
    if (type != 10 && integer_part_is(zf, -9999.0)) {
      if (type == 1 || type == 4 || type == 5) {
        vm::MESINT(feature);
        vm::MESINT(type);
        vm::fatalC("Line feature %1% type %2% (MASS or REPLACE) has NODATA (LODLIN).");
      }
      zf = ZNODAT;
      noZ = true;
      noZLine = true;
      type = -type;
    }
    // The rings of a polygon (a line is one ring).
    std::vector<double> all;
    if (polygons) all.assign(ringXY.begin(), ringXY.begin() + 2 * b.n);
    else all.assign(b.xy.begin(), b.xy.begin() + 2 * b.n);
    const int rings = polygons ? nring : 1;
    for (int r = 1; r <= rings; ++r) {
      int from = 1, to = b.n;
      if (polygons) {
        // Vertex numbers start at 1. From the third ring on, one vertex between rings is left out:
        // with ends 5, 10 and 16 the rings are 1 to 5, 6 to 10 and 12 to 16.
        from = r == 1 ? 1 : r == 2 ? ringEnd[0] + 1 : ringEnd[static_cast<std::size_t>(r - 2)] + 2;
        to = ringEnd[static_cast<std::size_t>(r - 1)];
      }
      int n = to - from + 1;
      if (polygons && n < 3) continue;
      if (n < 1) continue;
      std::copy(all.begin() + 2 * (from - 1), all.begin() + 2 * to, b.xy.begin());
      // The number of rings still to follow: 2, 1, 0 for a polygon of three rings, and 0 for a
      // line.
      b.type = type;
      b.word3 = rings - r;
      // Coverage lines carry no z of their own.
      std::fill_n(b.z.begin(), n, zf);
      // Densifying is for features without z, weeding for those with one; type 10 is never weeded,
      // but no feature gets both here.
      if (noZ && densify > 0) {
        // Carries the buffer's capacity in and the resulting vertex count out.
        int max = kPieceVertices;
        FILPNT(std::span<const double>(b.xy.data(), 2 * static_cast<std::size_t>(n)), n, dense, max, densify, st);
        if (st != 0) vm::fatalC("Break line buffer space exceeded (LODLIN).");
        densifyBefore = n;
        densifyAfter = max;
        n = max;
        std::copy_n(dense.begin(), 2 * n, b.xy.begin());
        std::fill_n(b.z.begin(), n, zf);
      } else if (weed > 0 && std::abs(type) != 10) {
        arcIn += n;
        const int n0 = n;
        WEDLIN(n, n0, b.xy, b.z, weed);
        arcOut += n;
      }
      const int t = std::abs(type);
      // Type 1 is mass points: its vertices become nodes but leave no break record.
      if (t != 1) {
        for (int i = 0; i < n; ++i) {
          if (zItem == 0 && t != 10 && b.z[static_cast<std::size_t>(i)] == ZNODAT && !noZ) {
            vm::MESINT(feature);
            vm::fatalC("Feature number %1% has NODATA (LODLIN).");
          }
        }
        if (breakUnit != 0) {
          // Closes an open polygon ring by repeating its first vertex. The increased n also
          // applies to the node loop below, so the repeated vertex can become a node; BLDTIN
          // removes duplicates before triangulating.
          if (polygons && (b.xy[0] != b.xy[2 * (n - 1)] || b.xy[1] != b.xy[2 * (n - 1) + 1]) && n < kPieceVertices) {
            b.xy[2 * n] = b.xy[0];
            b.xy[2 * n + 1] = b.xy[1];
            b.z[static_cast<std::size_t>(n)] = b.z[0];
            ++n;
          }
          b.word4 = noZ ? 1 : 0;
          // Clipping does not cut a break line. Vertices outside keep their place and lose their
          // z, so they add nothing to breakZ and yield no node.
          if (clipFlag != 0) {
            for (int i = 0; i < n; ++i) {
              if (b.z[static_cast<std::size_t>(i)] != ZNODAT &&
                  !PNTBOX(b.xy[2 * i], b.xy[2 * i + 1], clip[0], clip[1], clip[2], clip[3])) {
                b.z[static_cast<std::size_t>(i)] = ZNODAT;
              }
            }
          }
          write_break_pair(breakUnit, type, n, b.word3, b.word4, b.xy.data(), b.z.data());
          BRKBOX(b.xy.data(), b.z.data(), n, breakBox, breakZ);
          ++breakCount;
        }
      }
      // Barriers written to the break unit supply no nodes, but the TIN's box must still cover
      // them, hence the two corners of the break box.
      if (t == 10 && breakUnit != 0) {
        s.widen_box(breakBox[0], breakBox[1]);
        s.widen_box(breakBox[2], breakBox[3]);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        float z = b.z[static_cast<std::size_t>(i)];
        // With a break unit, a vertex without z is already held in the break record and is
        // skipped. Without one it is kept as a node with -9999, outside the z range.
        if (z == ZNODAT && breakUnit != 0) continue;
        const double x = b.xy[2 * i], y = b.xy[2 * i + 1];
        if (clipFlag != 0 && !PNTBOX(x, y, clip[0], clip[1], clip[2], clip[3])) continue;
        if (z == ZNODAT) {
          z = -9999.0f;
        } else {
          s.widen_z(z);
        }
        s.add(x, y, z, type);
      }
    }
  }
  if (polyRemoved == 0 && arcIn != arcOut) {
    vm::MESDBL(weed, 4);
    vm::MESINT(static_cast<int>(arcIn));
    vm::MESINT(static_cast<int>(arcOut));
    vm::informC("Weed tolerance %1%, input arc points %2%,  remaining %3%...");
  } else if (polyRemoved != 0) {
    vm::MESDBL(weed, 4);
    // Joins two weeding passes. If PALPLY removes 40 and keeps 160, and WEDLIN cuts those 160 to
    // 150, the message gives 50 removed and 150 remaining.
    vm::MESINT(static_cast<int>(polyRemoved + arcIn - arcOut));
    vm::MESINT(static_cast<int>(polyKept - arcIn + arcOut));
    vm::informC("Weed tolerance %1%, removed %2% vertices from polygon(s), remaining %3%...");
  }
  if (densifyBefore != densifyAfter) {
    vm::MESINT(densifyAfter - densifyBefore);
    vm::MESINT(densifyBefore);
    vm::MESDBL(densify, 4);
    vm::informC("%1% points added to %2% by densify interval of %3%...");
  }
  s.write();
  // The sign tells the caller that at least one line had no z: -3 stands for three lines.
  if (noZLine) breakCount = -breakCount;
}

// Loads a break file in two passes: the first record seeds the break box and z range, then the
// file is reopened and read from the start. Kind 1 holds lines and kind 2 points.
void LODBF(const int& breakUnit, vm::CFStr file, const int& kind, vm::CFStr sftype, vm::CFStr selection,
           const double& weed, const double (&clip)[4], const int& clipFlag, double (&breakBox)[4], float (&breakZ)[2],
           int& breakCount, int& barrier) {
  breakCount = 0;
  NodeState s;
  s.read();
  BreakLine& b = brklin();
  std::string type(sftype.trimmed());
  // The text is handed over as a fixed field of 128 characters, so the string must be at least
  // that long.
  type.resize(std::max<std::size_t>(type.size(), 128), ' ');
  int ch = 0, st = 0, id = 0, npts = 0;
  BFOPEN(ch, file, kind, vm::FStr(type, 128), selection, st);
  if (st != 0) {
    vm::MESCHR(file);
    vm::fatalC("[1] Unable to open break file %1% (LODBF).");
  }
  BFREAD(ch, id, b.xy, b.z, npts, st);
  if (st != 0) {
    vm::MESCHR(file);
    vm::fatalC("Unable to read break file %1% (LODBF).");
  }
  breakBox[0] = breakBox[2] = b.xy[0];
  breakBox[1] = breakBox[3] = b.xy[1];
  // A barrier has no z to seed the range with, so breakZ keeps the caller's values.
  if (std::abs(id) % 100000 == 10) {
    barrier = 1;
  } else {
    breakZ[0] = breakZ[1] = b.z[0];
  }
  BFCLOS(ch);
  BFOPEN(ch, file, kind, vm::FStr(type, 128), selection, st);
  if (st != 0) {
    vm::MESCHR(file);
    vm::fatalC("[2] Unable to open break file %1% (LODBF).");
  }
  vm::MESCHR(vm::CFStr(std::string_view(kind == 1 ? "lines" : "points")));
  vm::MESCHR(file);
  vm::informC("Loading %1% from generate file %2%...");
  // A negative weed means no weeding here; LODXYZ derives a tolerance from it for coverage lines
  // alone.
  const double w = std::max(weed, 0.0);
  long long before = 0, after = 0, lines = 0;
  bool noZLine = false;
  for (;;) {
    BFREAD(ch, id, b.xy, b.z, npts, st);
    if (st != 0) break;
    // The id packs two values and a sign: -200003 gives word3 = 2 and t = -3.
    const int word3 = std::abs(id) / 100000;
    int t = std::abs(id) % 100000;
    if (id < 0) t = -t;
    int n = npts;
    bool nodes = true;
    if (kind == 1) {
      if (n == 1) vm::fatalC("Break line with one point (LODBF).");
      before += n;
      const int n0 = n;
      WEDLIN(n, n0, b.xy, b.z, w);
      after += n;
      ++lines;
      if (t == 0) continue;
      // A negative type is a line without z: it gets a break record with the fourth word at 1 and
      // no nodes. Types 2 and up get a record and nodes, except type 10, which gets just the
      // record; type 1 gets nodes alone.
      if (t < 0) {
        BRKBOX(b.xy.data(), b.z.data(), n, breakBox, breakZ);
        if (breakUnit != 0) write_break_pair(breakUnit, t, n, word3, 1, b.xy.data(), b.z.data());
        ++breakCount;
        noZLine = true;
        nodes = false;
      } else if (t >= 2) {
        BRKBOX(b.xy.data(), b.z.data(), n, breakBox, breakZ);
        if (breakUnit != 0) write_break_pair(breakUnit, t, n, word3, 0, b.xy.data(), b.z.data());
        ++breakCount;
        if (t == 10) {
          barrier = 1;
          nodes = false;
        }
      }
    } else if (kind == 2) {
      if (t == 0) continue;
      BRKBOX(b.xy.data(), b.z.data(), 1, breakBox, breakZ);
      n = 1;
    } else {
      vm::fatalC("Bad KBF parameter (LODBF).");
    }
    if (!nodes) continue;
    for (int i = 0; i < n; ++i) {
      const float z = b.z[static_cast<std::size_t>(i)];
      const double x = b.xy[2 * i], y = b.xy[2 * i + 1];
      if (z == ZNODAT) continue;
      if (clipFlag != 0 && !PNTBOX(x, y, clip[0], clip[1], clip[2], clip[3])) continue;
      s.add(x, y, z, t);
      s.widen_z(z);
    }
  }
  BFCLOS(ch);
  s.write();
  if (kind == 1 && lines > 0 && before != after) {
    vm::MESDBL(w, 4);
    vm::MESINT(static_cast<int>(before));
    vm::MESINT(static_cast<int>(after));
    vm::informC("Weed tolerance %1%, input break line points %2%,  remaining %3%...");
  }
  if (noZLine) breakCount = -breakCount;
}

// Feature class 1 loads polygons, 2 arcs, 3 points, and 4 arcs followed by points. A break file,
// if given, is loaded first, and the coverage may then be absent.
void LODXYZ(vm::CFStr coverage, const int& cls, vm::CFStr zItem, vm::FStr sftype, const double& weed,
            const double& densify, const double (&clip)[4], const int& clipFlag, vm::CFStr selection,
            const int& breakUnit, vm::CFStr breakFile, double (&breakBox)[4], float (&breakZ)[2], int& breakCount,
            int& barrier) {
  // Inside-out ranges, so that the first vertex passed to BRKBOX sets both ends.
  breakBox[0] = breakBox[1] = -static_cast<double>(ZNODAT);
  breakBox[2] = breakBox[3] = static_cast<double>(ZNODAT);
  breakZ[0] = -ZNODAT;
  breakZ[1] = ZNODAT;
  breakCount = 0;
  barrier = 0;
  const int code = BFSFCD(sftype);
  // Code 9999 means sftype names an item to read per feature. 9998 leaves both settings off, so
  // the loaders fall back to type 1. Other codes are the type itself.
  bool typeItem = false;
  int fixedType = 0;
  if (code == 9999) typeItem = true;
  else if (code != 9998) fixedType = code;
  if (!absent(breakFile)) {
    if (cls == 4) vm::fatalC("A break-line file is loaded with feature class 1, 2 or 3 only (LODXYZ).");
    LODBF(breakUnit, breakFile, cls == 3 ? 2 : 1, sftype, selection, weed, clip, clipFlag, breakBox, breakZ, breakCount,
          barrier);
    if (absent(coverage)) return;
  }
  bool selected = false;
  const std::string sel(selection.trimmed());
  if (!absent(selection)) {
    static constexpr const char* kOps[] = {" > ",  " < ",  " = ",  " <> ", " EQ ", " LE ",
                                           " NE ", " GT ", " GE ", " LT ", " CN ", " NC "};
    // The selection may be a logical expression or the name of a selection file. Text without a
    // spaced operator is probably a name, so messages are turned off while EXPVAL tries it, and
    // the saved severity is put back afterwards.
    const bool looksLikeExpression = std::any_of(std::begin(kOps), std::end(kOps),
                                                 [&](const char* op) { return sel.find(op) != std::string::npos; });
    int severity = 0;
    if (!looksLikeExpression) {
      vm::MESSEV(severity);
      vm::MESOFF(1);
    }
    int type = 0, st = 0;
    EXPVAL(coverage, 1, cls == 2 ? 2 : 1, selection, type, st);
    if (!looksLikeExpression) {
      vm::MESSET(severity);
      vm::MESON();
    }
    // The selection classes count points 1 and polygons 3.
    const int selClass = cls == 1 ? 3 : cls == 3 ? 1 : cls == 4 ? 1 : 2;
    if (st != 0) {
      int exists = 1;
      vm::AEXIST(selection, exists);
      // A nonzero answer from AEXIST is handled as file not found.
      if (exists != 0) {
        vm::MESCHR(selection);
        vm::fatalC("Bad selection file name %1% (LODXYZ).");
      }
      SELRDF(selection, 1);
      int nsel = 0, nrec = 0;
      SELGET(coverage, selClass, nsel, nrec);
      if (nsel == 0) vm::fatalC("No features selected (LODXYZ).");
    } else if (type == 2) {
      int nsel = 0, nrec = 0;
      SELSEL(coverage, selClass, vm::CFStr(""), 2, selection, nsel, nrec, st);
      if (st != 0) {
        vm::MESCHR(selection);
        vm::fatalC("Can not apply selection logic [%1%] (LODXYZ).");
      }
      if (nsel == 0) vm::fatalC("No features selected (LODXYZ).");
    } else {
      vm::MESCHR(selection);
      vm::fatalC("Expression %1% is not logical (LODXYZ).");
    }
    selected = true;
  }
  const std::string cov(coverage.trimmed());
  // Opens the z item and, when types come from an item, the type item. Otherwise tch stays 0,
  // which the loaders never read from and the closing code skips.
  auto open_items = [&](int featureClass, int& zch, int& tch) {
    int st = 0;
    GETOPN(zch, coverage, featureClass, zItem, vm::CFStr(""), vm::CFStr(""), st);
    if (st != 0) vm::fatalC("Unable to open Z (LODXYZ).");
    tch = 0;
    if (typeItem) {
      GETOPN(tch, coverage, featureClass, vm::CFStr(sftype), vm::CFStr(""), vm::CFStr(""), st);
      if (st != 0) {
        vm::MESCHR(sftype);
        vm::MESCHR(coverage);
        vm::MESCHR(vm::CFStr(std::string_view(featureClass == 2 ? "AAT" : "PAT")));
        vm::fatalC("Unable to get item %1% from %2%.%3% (LODXYZ).");
      }
    }
  };
  // Everything the load reads is opened before the first feature is loaded:
  // the line part (ARC file, items, PAL file), then the point part.
  const bool lines = cls == 1 || cls == 2 || cls == 4, points = cls == 3 || cls == 4;
  double w = weed;
  int arc = 0, pal = 0, lineZ = 0, lineType = 0;
  if (lines) {
    // A negative weed asks for a default of one thousandth of the longer side: a coverage of 5000
    // by 3000 gives 5.
    if (w < 0) {
      double box[4];
      int st = 0;
      vm::BOXGET(coverage, box, st);
      if (st != 0) {
        vm::MESCHR(coverage);
        vm::fatalC("Cannot get input BND for %1% (LODXYZ).");
      }
      w = 0.001 * std::max(box[2] - box[0], box[3] - box[1]);
    }
    vm::MESDBL(w, 7);
    vm::informC("Weed tolerance set to %1%...");
    int st = 0;
    vm::ARCOPN(arc, coverage, 1, 1, st);
    if (st != 0 || arc < 1) {
      vm::MESCHR(coverage);
      vm::fatalC("Unable to open ARC file for %1% (LODXYZ).");
    }
    open_items(cls == 4 ? 2 : cls, lineZ, lineType);
    if (cls == 1) {
      vm::PALOPN(pal, coverage, 1, 1, st);
      if (st != 0 || pal < 1) {
        vm::MESCHR(coverage);
        vm::fatalC("Unable to open PAL file for %1% (LODXYZ).");
      }
    }
  }
  int lab = 0, pointZ = 0, pointType = 0;
  if (points) {
    int st = 0;
    vm::LABOPN(lab, coverage, 1, 1, st);
    if (st != 0 || lab < 1) {
      vm::MESCHR(coverage);
      vm::fatalC("Unable to open LAB file for %1% (LODXYZ).");
    }
    open_items(3, pointZ, pointType);
  }
  // Each loader writes its state back before the next reads it, so the points are numbered on from
  // the last line node.
  if (lines) {
    vm::MESCHR(coverage);
    vm::informC(cls == 1 ? "Loading polygons from coverage %1%..." : "Loading arcs from coverage %1%...");
    LODLIN(arc, pal, lineZ, lineType, breakUnit, absent(zItem) ? 0 : 1, typeItem ? 1 : 0, fixedType, w, densify, clip,
           clipFlag, selected ? 1 : 0, breakBox, breakZ, breakCount, barrier);
  }
  if (points) {
    vm::MESCHR(coverage);
    vm::informC("Loading points from coverage %1%...");
    LODPNT(lab, pointZ, pointType, typeItem ? 1 : 0, clip, clipFlag, selected ? 1 : 0);
  }
  // The channels opened above are closed here, after both loaders are done; pal and the type
  // channels are 0 when they were not opened.
  if (lines) {
    vm::ARCCLS(arc);
    GETCLS(lineZ);
    if (lineType != 0) GETCLS(lineType);
    if (pal != 0) vm::PALCLS(pal);
  }
  if (points) {
    vm::LABCLS(lab);
    GETCLS(pointZ);
    if (pointType != 0) GETCLS(pointType);
  }
  if (selected) SELCLR();
}

}  // namespace vok
