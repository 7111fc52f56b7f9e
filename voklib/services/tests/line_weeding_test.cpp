// Weeding and densifying lines, polygon boundaries from arcs, and triangles
// against boxes.
#include <gtest/gtest.h>

#include "tin_fixture.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/line_weeding.hpp"
#include "voklib/tin_handles.hpp"

namespace {

using namespace vok;

TEST(LineWeeding, WeedingKeepsTheEnds) {
  // Distance is measured from the last kept vertex, and the final vertex stays however close it
  // is. In the first case 0.5 is dropped, 2 is kept, and 2.2 stays as the end although it is only
  // 0.2 further. A tolerance of -1 drops nothing but exact repeats.
  struct Case {
    std::vector<double> xy;
    double tol;
    std::vector<double> kept;
  } cases[] = {
      {{0, 0, 0.5, 0, 2, 0, 2.2, 0}, 1, {0, 0, 2, 0, 2.2, 0}},
      {{0, 0, 0, 0, 0.5, 0, 0.5, 0, 1, 0}, -1, {0, 0, 0.5, 0, 1, 0}},
      {{0, 0, 0.1, 0}, 5, {0, 0, 0.1, 0}},
      {{0, 0, 1, 0, 2, 0, 3, 0}, 1, {0, 0, 2, 0, 3, 0}},  // exactly at the tolerance: dropped
  };
  for (const Case& c : cases) {
    std::vector<double> xy = c.xy;
    std::vector<float> z(xy.size() / 2);
    // Each z is the index of its vertex, so the z values left after weeding tell which vertices
    // they came from.
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<float>(i);
    int n = static_cast<int>(z.size());
    const int n0 = n;
    WEDLIN(n, n0, xy, z, c.tol);
    ASSERT_EQ(n, static_cast<int>(c.kept.size() / 2)) << c.tol;
    EXPECT_EQ(std::vector<double>(xy.begin(), xy.begin() + 2 * n), c.kept);
    EXPECT_EQ(z[static_cast<std::size_t>(n - 1)], static_cast<float>(n0 - 1));  // the last vertex's z
    std::vector<double> xy2 = c.xy;
    // The form without z has to keep the same number of vertices for the same line and tolerance.
    int m = n0;
    WEDXY(m, n0, xy2, c.tol);
    EXPECT_EQ(m, n);
  }
}

TEST(LineWeeding, DensifyingSpacesPointsAlongTheLine) {
  // Spacing runs on across vertices. In the first case the points at 1 and 2 leave 0.5 before the
  // corner, so the next one lies 0.5 past it, at 2.5 0.5, which is 3 along the line. Original
  // vertices stay, but a repeated one is written once.
  struct Case {
    std::vector<double> in;
    double step;
    std::vector<double> out;
  } cases[] = {
      {{0, 0, 2.5, 0, 2.5, 1}, 1, {0, 0, 1, 0, 2, 0, 2.5, 0, 2.5, 0.5, 2.5, 1}},
      // A new point that would fall on a vertex is not added again.
      {{0, 0, 2, 0}, 1, {0, 0, 1, 0, 2, 0}},
      {{0, 0, 0, 0, 0, -2}, 1, {0, 0, 0, -1, 0, -2}},
      {{3, 3, 1, 3}, 5, {3, 3, 1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<double> out(40);
    // max goes in as the room in points and comes back as the number written.
    int max = 20, st = -9;
    FILPNT(c.in, static_cast<int>(c.in.size() / 2), out, max, c.step, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(max, static_cast<int>(c.out.size() / 2));
    for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-12) << i;
  }
  std::vector<double> out(8);
  int max = 4, st = 0;
  // A line of length 10 at step 1 needs 11 points, so room for 4 fails and max keeps its value.
  FILPNT(std::vector<double>{0, 0, 10, 0}, 2, out, max, 1.0, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(max, 4);
}

// Polygon 1 runs arc 1 forward and arc 2 backward (the minus sign), then a 0 separates its second
// ring, arc 3. Polygon 2 has just an arc with itself on both sides, polygon 3 a single open arc,
// and polygon 4 only a separator.
constexpr const char* kPolygons = R"(workspace ws
coverage ws/polys precision=double
  tic 1 0 0
  bnd 0 0 10 10
  arc 1 from=1 to=2 left=1 right=2 : 0 0, 0 0.001, 0 10, 10 10
  arc 2 from=1 to=2 left=2 right=1 : 0 0, 10 0, 10 10
  arc 3 from=3 to=3 left=2 right=3 : 2 2, 2 4, 4 4, 2 2
  arc 4 from=4 to=5 left=2 right=2 : 5 5, 6 6
  pal box=0,0,10,10 : 1 1 1, -2 2 1, 0 0 0, 3 3 3
  pal box=0,0,10,10 : 4 4 2
  pal box=0,0,10,10 : 1 1 1
  pal box=0,0,10,10 : 0 0 0
)";

TEST(LineWeeding, PolygonBoundariesFromArcs) {
  vmfix::TempWorkspace ws(kPolygons);
  ASSERT_TRUE(ws.ok()) << ws.error();
  int pal = 0, arc = 0, st = 0;
  vm::PALOPN(pal, vm::CFStr(ws / "ws/polys"), 1, 1, st);
  ASSERT_EQ(st, 0);
  vm::ARCOPN(arc, vm::CFStr(ws / "ws/polys"), 1, 1, st);
  ASSERT_EQ(st, 0);
  std::vector<double> xy(200);
  std::vector<int> ends(8);
  int npts = 0, nring = 0, nweed = 0;
  // The vertex at 0 0.001 lies within the tolerance of 0.01 and is the one weeded. Arcs 1 and 2
  // share the point 10 10, which is written once, so the rings have 5 and 4 points.
  PALPLY(pal, arc, 1, xy, npts, nring, ends, 40, 0.01, nweed, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nweed, 1);
  ASSERT_EQ(npts, 9);
  EXPECT_EQ(std::vector<double>(xy.begin(), xy.begin() + 18),
            (std::vector<double>{0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 2, 4, 4, 4, 2, 2}));
  EXPECT_EQ(nring, 2);
  // The ring ends are running totals over all points: 5, then 5 + 4 = 9.
  EXPECT_EQ(ends[0], 5);
  EXPECT_EQ(ends[1], 9);
  // Arcs with the same polygon on both sides give nothing.
  PALPLY(pal, arc, 2, xy, npts, nring, ends, 40, 0, nweed, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(npts, 0);
  EXPECT_EQ(nring, 0);
  // One ring without a separator is closed.
  PALPLY(pal, arc, 3, xy, npts, nring, ends, 40, 0, nweed, st);
  // Arc 1 has four vertices and ends at 10 10; the fifth point repeats the first to close the
  // ring.
  EXPECT_EQ(npts, 5);
  EXPECT_EQ(xy[8], 0);
  EXPECT_EQ(xy[9], 0);
  // Polygon 1 yields nine points, yet room for exactly 9 is refused with -4, while room for 6
  // gives -3. The empty polygon 4 also gives -4, and polygon 9 does not exist.
  struct Bad {
    int poly, maxpts, status;
  } bad[] = {{1, 6, -3}, {4, 40, -4}, {9, 40, -1}, {1, 9, -4}};
  for (const Bad& b : bad) {
    PALPLY(pal, arc, b.poly, xy, npts, nring, ends, b.maxpts, 0.01, nweed, st);
    EXPECT_EQ(st, b.status) << b.poly << " " << b.maxpts;
  }
  vm::PALCLS(pal);
  vm::ARCCLS(arc);
}

TEST(LineWeeding, TrianglesWhollyOutsideABox) {
  // Open TIN handles are shared state, so they are closed before the test and again at its end.
  EndTin(0);
  tintest::TempDir tmp;
  TIN_Object* sq = tintest::square();
  ASSERT_GE(TIN_SaveTin(sq, tmp.path + "/sq", nullptr, 0), 0);
  TIN_CloseTin(sq);
  int h = 0, st = 0;
  // TRIBOX takes no handle and works on the TIN opened here, which is why the square is saved to
  // disk and opened again.
  OpenTin(vm::CFStr(tmp.path + "/sq"), h, 1, st);
  // Boxes are given as low x, low y, high x, high y. The tall box from y -1 to 2 has its corners
  // well off the triangle, so corners alone would not show the overlap; the fifth box lies within
  // the triangle's extent, so comparing extents alone would not show that it is outside.
  struct Case {
    int triangle;
    double box[4];
    bool outside;
  } cases[] = {
      {1, {5, 5, 6, 6}, true},           // far away
      {1, {0.9, 0.9, 1.1, 1.1}, false},  // holds a vertex
      {1, {0.1, 0.6, 0.2, 0.7}, false},  // inside the triangle
      {2, {0.55, -1, 0.6, 2}, false},    // crosses it
      {2, {0.1, 0.5, 0.2, 0.6}, true},   // beside its long side, within its extent
      {2, {0.3, 0.3, 0.4, 0.4}, false},  // on the diagonal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TRIBOX(c.triangle, c.box), c.outside) << c.triangle << " " << c.box[0] << " " << c.box[1];
  }
  EndTin(0);
}

}  // namespace
