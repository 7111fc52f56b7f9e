// Faces and edge loops: point-in-face tests with holes and vertices on the
// ray, bounded walks on broken topology, distances, clipping and table
// replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using namespace vpftest;

std::string edge_header() {
  return header("Edges",
                {col("start_node", "I,1"), col("end_node", "I,1"), col("right_face", "I,1"), col("left_face", "I,1"),
                 col("right_edge", "I,1"), col("left_edge", "I,1"), col("coordinates", "C,*")});
}

// Face 2 is a 10 x 10 square with a 2 x 2 hole, face 3, in its middle.
// Edge 3 onward form a ring of face 4 whose pointers never close.
void square_with_hole(const TempDir& d) {
  make_table(d / "edg", edge_header(),
             {{"1", "1", "1", "1", "2", "1", "1", "0^0|10^0|10^10|0^10|0^0"},
              {"2", "2", "2", "2", "3", "2", "2", "4^4|6^4|6^6|4^6|4^4"},
              {"3", "3", "4", "1", "4", "4", "4", "20^0|30^0"},
              {"4", "4", "5", "1", "4", "5", "5", "30^0|30^10"},
              {"5", "5", "4", "1", "4", "4", "4", "30^10|30^0"}});
  make_table(d / "fac", header("Faces", {col("ring_ptr", "I,1")}), {{"1", "1"}, {"2", "2"}, {"3", "4"}, {"4", "5"}});
  make_table(d / "rng", header("Rings", {col("face_id", "I,1"), col("start_edge", "I,1")}),
             {{"1", "1", "1"}, {"2", "2", "1"}, {"3", "2", "2"}, {"4", "3", "2"}, {"5", "4", "3"}});
}

TEST(VpfFaces, PointsInFacesWithHoles) {
  TempDir d;
  square_with_hole(d);
  struct Case {
    double x, y;
    int32_t face;
    int want;
  };
  const Case cases[] = {
      {2, 5, 2, 1},
      {5, 5, 2, 0},
      {5, 5, 3, 1},
      {20, 5, 2, 0},
      {2, 5, 3, 0},
      // The ray passes through the hole's corners (4,4) and (6,4): counted
      // for neither of the segments above the ray.
      {2, 4, 2, 1},
      {2, 6, 2, 1},
      {5, 0.5, 2, 1},
      {-1, 5, 2, 0},
      {5, 5, 99, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(face_table_contains_point(c.x, c.y, c.face, d / "fac", nullptr), c.want)
        << c.x << " " << c.y << " face " << c.face;
}

TEST(VpfFaces, RingWalksEndOnBrokenTopology) {
  TempDir d;
  square_with_hole(d);
  const std::string err =
      vpftest::stderr_of([&] { EXPECT_EQ(face_table_contains_point(25, 5, 4, d / "fac", nullptr), 0); });
  EXPECT_NE(err.find("does not close"), std::string::npos);
}

TEST(VpfFaces, NextRingEdgeFollowsTheFaceSide) {
  edge_rec e;
  e.start = 1;
  e.end = 2;
  e.right = 5;
  e.left = 6;
  e.rightfwd = 10;
  e.leftfwd = 20;
  int32_t node = 1;
  EXPECT_EQ(next_ring_edge(e, node, 5), 10);
  EXPECT_EQ(node, 2);
  EXPECT_EQ(e.dir, '+');
  EXPECT_EQ(next_ring_edge(e, node, 6), 20);
  EXPECT_EQ(node, 1);
  EXPECT_EQ(e.dir, '-');
  EXPECT_EQ(next_ring_edge(e, node, 7), -1);
  // A dangling edge inside a face is walked in both directions.
  e.left = 5;
  node = 2;
  EXPECT_EQ(next_ring_edge(e, node, 5), 20);
  EXPECT_EQ(node, 1);
  node = 9;
  EXPECT_EQ(next_ring_edge(e, node, 5), -1);
}

TEST(VpfFaces, DistancesFromAPointToAnEdge) {
  TempDir d;
  square_with_hole(d);
  const double degree = 6370997.0 * 3.141592654 / 180.0;
  EXPECT_NEAR(point_edge_table_distance(5, -1, 1, d / "edg", nullptr, 1), degree, 1e-6);
  EXPECT_NEAR(point_edge_table_distance(-1, 0, 1, d / "edg", nullptr, 5), degree / 1000, 1e-9);
  edge_rec e;
  e.npts = 3;
  e.coord = {{0, 0}, {3, 0}, {3, 4}};
  EXPECT_DOUBLE_EQ(point_polyline_distance(6, 8, e, 0, 0), 5.0);
  EXPECT_DOUBLE_EQ(point_polyline_distance(1, 1, e, 0, 0), 1.0);
}

TEST(VpfFaces, ClippingCutsEdgesLeavingAndReenteringTheBox) {
  TempDir src, dst;
  make_table(src / "edg", edge_header(),
             {{"1", "1", "2", "1", "1", "0", "0", "0^5|5^5|5^15|6^15|6^5|8^5"},
              {"2", "2", "3", "1", "1", "0", "0", "20^20|30^30"}});
  clip_edge_table(src.path() + "/", 9, 9, 1, 1, dst.path() + "/");
  vpf_table_rec t = vpf_open_table(dst / "edg", DISK, "rb", "");
  ASSERT_EQ(t.nrows, 2);
  const std::vector<std::vector<coord_xy>> want = {{{1, 5}, {5, 5}, {5, 9}}, {{6, 9}, {6, 5}, {8, 5}}};
  for (int32_t r = 1; r <= 2; ++r) {
    edge_rec e = get_edge_rec(t, r, nullptr);
    EXPECT_EQ(e.id, r);
    EXPECT_EQ(e.start, 1);
    ASSERT_EQ(e.npts, 3);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(e.coord[static_cast<std::size_t>(i)].x,
                       want[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(i)].x);
      EXPECT_DOUBLE_EQ(e.coord[static_cast<std::size_t>(i)].y,
                       want[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(i)].y);
    }
  }
  vpf_close_table(t);
  coord_xy c{};
  EXPECT_EQ(segment_box_crossing(0, 5, 5, 5, 1, 1, 9, 9, c), 1);
  EXPECT_DOUBLE_EQ(c.x, 1);
  EXPECT_EQ(segment_box_crossing(2, 2, 3, 3, 1, 1, 9, 9, c), 0);
}

TEST(VpfFaces, ACopyReplacesTheTableByRename) {
  TempDir d;
  const std::string p = d / "roadl.lft";
  make_table(p, header("Roads", {col("nam", "T,*")}), {{"1", "old"}});
  vpf_table_rec t = vpf_open_table(p, DISK, "rb", "");
  std::string copy;
  vpf_table_rec c = open_table_copy(t, copy);
  vpf_close_table(t);
  EXPECT_EQ(copy, p + "$");
  ASSERT_EQ(c.status, 1);
  row_type row = row_malloc_init(c);
  init_vpf_field(c, row.get(), 0, "1");
  init_vpf_field(c, row.get(), 1, "a new name");
  write_next_row(row.get(), c);
  vpf_close_table(c);
  EXPECT_EQ(replace_table(p, copy, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(d / "roadl.lftx"));
  vpf_table_rec n = vpf_open_table(p, DISK, "rb", "");
  ASSERT_EQ(n.nrows, 1);
  row_type r = read_row_at(1, n);
  int32_t count = 0;
  EXPECT_STREQ(reinterpret_cast<const char*>(get_table_element(1, r.get(), n, nullptr, count).data()), "a new name");
  vpf_close_table(n);
  // A failed rename keeps the table as it was.
  const auto before = vpftest::read_bytes(p);
  const std::string err = vpftest::stderr_of([&] { EXPECT_EQ(replace_table(p, p + "$", 1), -1); });
  EXPECT_NE(err.find("Rename <"), std::string::npos);
  EXPECT_EQ(vpftest::read_bytes(p), before);
  EXPECT_TRUE(std::filesystem::exists(d / "roadl.lfx"));
}

TEST(VpfFaces, CutToDirectory) {
  struct Case {
    const char* path;
    const char* want;
  };
  const Case cases[] = {{"cov/fac", "cov/"}, {"/a/b/fac", "/a/b/"}, {"fac", ""}, {"/fac", "/"}};
  for (const Case& c : cases) {
    std::string p = c.path;
    cut_to_directory(p);
    EXPECT_EQ(p, c.want);
  }
}

}  // namespace
