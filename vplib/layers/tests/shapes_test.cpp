/*
 * Checks how shapes are made, related, reoriented and buffered, using small coordinates whose
 * answers can be worked out by hand. Flat x, y lists go through shape_make, and the tests then
 * read the shape's fields or the 0 or 1 that shape_relate returns. One buffer test takes its
 * expected points straight from vm::OFFGEN and compares them exactly, while another probes the
 * buffers with points just inside and just outside. The tests share no state, so their order does
 * not matter.
 */
#include "vplib/layers/shapes.hpp"

#include <gtest/gtest.h>

#include "vmfeat/offset.hpp"

#include <cmath>
#include <string>
#include <vector>

using namespace vp;

namespace {

// The list alternates x and y, so six numbers make three points. Input that shape_make refuses
// comes back as an empty ShapeRef, which tests as false.
ShapeRef make(int kind, std::vector<double> xy) { return shape_make(kind, static_cast<int>(xy.size() / 2), xy.data()); }

// The order of a and b matters, because several relations are one-sided. With truth 1 the answer
// is 1 when relation r holds; with truth 0 a relation that does not hold gives 1.
int rel(const ShapeRef& a, const ShapeRef& b, int r, double d = 0, int truth = 1) {
  return shape_relate(a.get(), b.get(), r, d, truth);
}

// The feature library's offset of a line of points, tolerance 0.001.
std::vector<double> offgen(const std::vector<double>& xy, double d) {
  const int n = static_cast<int>(xy.size() / 2);
  // n points take 2n doubles, so this is room for 4n + 10 points: a closed square of 5 points gets
  // 60 doubles, passed below as a capacity of 30 points.
  std::vector<double> out(4 * xy.size() + 20);
  std::vector<int> map(static_cast<std::size_t>(n));
  int nout = 0, status = 0;
  vm::OFFGEN(n, xy.data(), -1.0, d, 0.001, out.data(), static_cast<int>(out.size() / 2), nout, map.data(), status);
  // Cut down to the nout points written, so that comparing whole vectors does not trip over the
  // unused tail.
  out.resize(2 * static_cast<std::size_t>(nout));
  return out;
}

// Works on its own copy and appends the first point without looking whether the list already ends
// with it. The list must hold at least one point.
std::vector<double> closed_ring(std::vector<double> xy) {
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  return xy;
}

}  // namespace

TEST(Shapes, MakeClosesRingsAndRefusesBadBoxes) {
  auto open = make(3, {0, 0, 0, 1, 1, 1});
  ASSERT_TRUE(open);
  EXPECT_EQ(open->count, 4);
  // Index 6 is the x of the fourth point, the one added to close the ring.
  EXPECT_EQ(open->points[6], 0);
  auto closed = make(3, {0, 0, 0, 1, 1, 1, 0, 0});
  EXPECT_EQ(closed->count, 4) << "a ring that repeats its first point gets no point added";
  EXPECT_FALSE(make(4, {0, 0, 1, 1, 2, 2})) << "a box of three points";
  auto box = make(4, {0, 0, 2, 3});
  ASSERT_TRUE(box);
  // The kind passed in and the type stored use different numbers: a box is asked for as 4 and kept
  // as 5.
  EXPECT_EQ(box->type, 5);
  EXPECT_EQ(box->xmax, 2);
  EXPECT_EQ(box->ymax, 3);
  EXPECT_FALSE(make(7, {0, 0}));
  EXPECT_FALSE(shape_make(1, 0, nullptr));
  auto point = make(1, {5, 6, 7, 8});
  EXPECT_EQ(point->count, 1);
  int type = 0, count = 0;
  double buf[8];
  // The second argument is the room in points, not doubles. Room for 3 is too little for the
  // closed ring of 4 and gives 1; room for 4 gives 0.
  EXPECT_EQ(shape_points(*open, 3, type, count, buf), 1);
  EXPECT_EQ(shape_points(*open, 4, type, count, buf), 0);
  EXPECT_EQ(count, 4);
}

// The edge cases of the relations, one table.
TEST(Shapes, RelationEdgeCases) {
  std::vector<ShapeRef> kept;
  // Hands out raw pointers while kept owns the shapes. The pointers stay valid when the vector
  // grows, since only the smart pointers move, but kept must outlive the loop over the cases.
  auto keep = [&](ShapeRef s) {
    kept.push_back(std::move(s));
    return kept.back().get();
  };
  const LayerShape* sq = keep(make(3, {0, 0, 0, 10, 10, 10, 10, 0}));
  const LayerShape* inner = keep(make(3, {2, 2, 2, 3, 3, 3, 3, 2}));
  const LayerShape* far_poly = keep(make(3, {50, 50, 50, 51, 51, 51}));
  const LayerShape* l1 = keep(make(2, {0, 0, 5, 5}));
  const LayerShape* l2 = keep(make(2, {5, 5, 9, 0}));  // meets l1 at a shared end
  const LayerShape* l3 = keep(make(2, {0, 5, 5, 0}));  // crosses l1 in the middle
  const LayerShape* l4 = keep(make(2, {1, 1, 3, 3}));  // lies along l1
  const LayerShape* p = keep(make(1, {1, 1}));
  const LayerShape* p_near = keep(make(1, {1.5, 1}));
  const LayerShape* p_far = keep(make(1, {20, 20}));
  // One row is one call of shape_relate: a, b, r, d and truth are its arguments in order, expected
  // its answer.
  struct Case {
    const char* what;
    const LayerShape* a;
    const LayerShape* b;
    int r;
    double d;
    int truth;
    int expected;
  };
  const std::vector<Case> cases = {
      {"truth 0 holds for boxes apart", sq, far_poly, kAreaIntersect, 0, 0, 1},
      {"apart boxes never meet at any distance", p, p_far, kCommonPoint, 100, 1, 0},
      {"common point at distance 0 needs equal points", p, p_near, kCommonPoint, 0, 1, 0},
      {"boxes apart are not widened by the distance", p, p_near, kCommonPoint, 0.6, 1, 0},
      {"vertices farther apart than the distance", p, keep(make(2, {0, 0, 3, 3})), kCommonPoint, 0.6, 1, 0},
      {"vertices within the distance", p, keep(make(2, {0, 0, 3, 3})), kCommonPoint, 1.5, 1, 1},
      {"common point of a line's vertex", keep(make(2, {0, 0, 1.2, 1.1})), keep(make(2, {1, 1, 3, 3})), kCommonPoint,
       0.3, 1, 1},
      {"equal points meet at distance 0", p, keep(make(1, {1, 1})), kCommonPoint, 0, 1, 1},
      {"lines meeting at a shared end do not cross", l1, l2, kLineCross, 0, 1, 0},
      {"lines crossing in the middle cross", l1, l3, kLineCross, 0, 1, 1},
      {"lines along each other share a line", l1, l4, kCommonLine, 0, 1, 1},
      {"crossing lines share no line", l1, l3, kCommonLine, 0, 1, 0},
      {"edge touch of two lines is common point or cross (end)", l1, l2, kEdgeTouchOrAreaIntersect, 0, 1, 1},
      {"edge touch of two crossing lines", l1, l3, kEdgeTouchOrAreaIntersect, 0, 1, 1},
      {"inner polygon: area intersect", sq, inner, kAreaIntersect, 0, 1, 1},
      {"inner polygon: area intersect without edge touch", sq, inner, kAreaIntersectNoEdgeTouch, 0, 1, 1},
      {"inner polygon: contained by, no edge touch", sq, inner, kContainedByNoEdgeTouch, 0, 1, 1},
      {"inner polygon: contained by", sq, inner, kContainedBy, 0, 1, 1},
      {"outer polygon is not contained by the inner", inner, sq, kContainedBy, 0, 1, 0},
      {"inner polygon: containing", inner, sq, kContaining, 0, 1, 1},
      {"crossing line is not contained", sq, keep(make(2, {5, 5, 15, 5})), kContainedBy, 0, 1, 0},
      {"crossing line area-intersects", sq, keep(make(2, {5, 5, 15, 5})), kAreaIntersect, 0, 1, 1},
      {"edge touch without area intersect", sq, keep(make(3, {10, 2, 12, 2, 12, 4, 10, 4})), kAreaIntersectNoEdgeTouch,
       0, 1, 0},
      {"point in polygon", p, sq, kPointInPolygon, 0, 1, 1},
      {"point not in polygon", p_far, sq, kPointInPolygon, 0, 1, 0},
      {"centroid in polygon", sq, inner, kCentroidInPolygon, 0, 1, 1},
      {"identical within the distance", l1, keep(make(2, {0, 0.001, 5, 5})), kIdentical, 0.01, 1, 1},
      {"not identical: other count", l1, keep(make(2, {0, 0, 2, 2, 5, 5})), kIdentical, 0.01, 1, 0},
      {"envelope of overlapping boxes", l3, l1, kEnvelope, 0, 1, 1},
      {"code 0 never holds", sq, inner, 0, 0, 1, 0},
      {"code above 15 never holds", sq, inner, 16, 0, 1, 0},
      {"box against point: near-point search", keep(make(4, {0, 0, 2, 2})), p, kAreaIntersect, 0, 1, 1},
      {"box against a line through it", keep(make(4, {0, 0, 2, 2})), keep(make(2, {-1, 1, 3, 1})), kAreaIntersect, 0, 1,
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(shape_relate(c.a, c.b, c.r, c.d, c.truth), c.expected) << c.what;
}

TEST(Shapes, RingsReorientIntoTheSharedLayout) {
  // Two rings as a caller gives them: the outer square, then the hole.
  // Each is reversed, and the hole is followed by the shape's first point.
  LayerShape s;
  // Filled in by hand so that both rings are present at once. The count is in points: 18 numbers
  // make 9, five for the square and four for the hole.
  s.type = 4;
  s.points = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 3, 2, 3, 3, 2, 2};
  s.count = 9;
  shape_reorient_rings(s);
  EXPECT_EQ(s.count, 10);
  EXPECT_EQ(s.outer_count, 5);
  // The first five pairs are the square walked the other way, the next four the hole reversed, and
  // the last 0, 0 is the added point that raises the count from 9 to 10.
  const std::vector<double> want = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 2, 2, 3, 3, 3, 2, 2, 2, 0, 0};
  EXPECT_EQ(s.points, want);
  // A single ring is reversed.
  auto tri = make(3, {0, 0, 1, 0, 1, 1});
  shape_reorient_rings(*tri);
  EXPECT_EQ(tri->points, (std::vector<double>{0, 0, 1, 1, 1, 0, 0, 0}));
}

// The buffer of a polygon is its first ring offset outwards by the feature
// library's offset-line generator; that of a line, the generator's outline
// 0.002 on either side offset again.
TEST(Shapes, BuffersAreTheOffsetLineGeneratorsOutlines) {
  // Already closed, so shape_make adds no point and the generator gets the same five points as the
  // shape holds.
  const std::vector<double> clockwise{0, 0, 0, 4, 4, 4, 4, 0, 0, 0};
  auto sq = make(3, clockwise);
  auto b = shape_buffer(sq.get(), 1, 0);
  ASSERT_TRUE(b);
  // Compared without a tolerance, so a tolerance argument of 0 has to give the same points as the
  // 0.001 used in offgen.
  EXPECT_EQ(b->points, closed_ring(offgen(clockwise, 1)));
  const std::vector<double> l{0, 0, 10, 0, 10, 5};
  auto line = make(2, l);
  auto lb = shape_buffer(line.get(), 1, 0);
  ASSERT_TRUE(lb);
  std::vector<double> outline = offgen(l, 0.002);
  const std::vector<double> right = offgen(l, -0.002);
  // Walks the right side backwards, so the outline goes out along one side and returns along the
  // other. Stepping by pairs keeps x before y: from a, b, c, d it appends c, d and then a, b. The
  // unsigned index stops at 0 without wrapping.
  for (std::size_t i = right.size(); i >= 2; i -= 2) outline.insert(outline.end(), {right[i - 2], right[i - 1]});
  outline = closed_ring(outline);
  EXPECT_EQ(lb->points, closed_ring(offgen(outline, 1)));
}

TEST(Shapes, BuffersHoldTheirShape) {
  auto p = make(1, {5, 5});
  auto b = shape_buffer(p.get(), 2, 0);
  ASSERT_TRUE(b);
  EXPECT_LE(b->count, 361);
  EXPECT_EQ(b->type, 3);
  EXPECT_NEAR(b->xmax, 7, 1e-9);
  EXPECT_EQ(rel(b, make(1, {6.9, 5}), kPointInPolygon), 0) << "a point is no area";
  // With the point first the test works: 6.9 is 1.9 from the centre at 5, inside the radius of 2,
  // while 7.2 is 2.2 away and outside.
  EXPECT_EQ(rel(make(1, {6.9, 5}), b, kPointInPolygon), 1);
  EXPECT_EQ(rel(make(1, {7.2, 5}), b, kPointInPolygon), 0);
  auto line = make(2, {0, 0, 10, 0});
  auto lb = shape_buffer(line.get(), 1, 0.1);
  ASSERT_TRUE(lb);
  EXPECT_EQ(rel(make(1, {5, 0.9}), lb, kPointInPolygon), 1);
  EXPECT_EQ(rel(make(1, {5, -0.9}), lb, kPointInPolygon), 1);
  EXPECT_EQ(rel(make(1, {5, 1.2}), lb, kPointInPolygon), 0);
  for (int turn = 0; turn < 2; ++turn) {
    // Either orientation of a ring grows outwards.
    auto sq = turn ? make(3, {0, 0, 0, 4, 4, 4, 4, 0}) : make(3, {0, 0, 4, 0, 4, 4, 0, 4});
    auto sb = shape_buffer(sq.get(), 1, 0.01);
    ASSERT_TRUE(sb);
    // The right side of the square moves from x = 4 to x = 5, so 4.5 is inside and 5.5 is not. A
    // ring offset inwards would fail the first check.
    EXPECT_EQ(rel(make(1, {4.5, 2}), sb, kPointInPolygon), 1) << turn;
    EXPECT_EQ(rel(make(1, {5.5, 2}), sb, kPointInPolygon), 0) << turn;
  }
  // A box is a valid shape but gets no buffer, so the result is empty.
  EXPECT_FALSE(shape_buffer(make(4, {0, 0, 1, 1}).get(), 1, 0));
}
