// Geometry routines, degree conversions and the table listing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;

TEST(VpfGeometry, GreatCircleDistances) {
  const double quarter = 6370.997 * 3.141592654 / 2;
  EXPECT_NEAR(great_circle_distance(0, 0, 90, 0, 5), quarter, 1e-6);
  EXPECT_NEAR(great_circle_distance(0, 0, 0, 90, 5), quarter, 1e-6);
  EXPECT_NEAR(great_circle_distance(0, 0, 0, 90, 3), 3.141592654 / 2, 1e-9);
  EXPECT_NEAR(great_circle_distance(0, 0, 0, 90, 9), great_circle_distance(0, 0, 0, 90, 0), 1e-9);
  EXPECT_NEAR(great_circle_distance(0, 0, 0, 90, 0), 3958.754 * 3.141592654 / 2, 1e-6);
  // A latitude above 90 is taken 180 lower.
  EXPECT_NEAR(great_circle_distance(100, 0, -80, 0, 1), 0, 1e-6);
}

TEST(VpfGeometry, BoxesAndSegments) {
  EXPECT_TRUE(boxes_overlap(0, 0, 2, 2, 2, 2, 3, 3));
  EXPECT_TRUE(boxes_overlap(0, 0, 10, 10, 2, 2, 3, 3));
  EXPECT_FALSE(boxes_overlap(0, 0, 1, 1, 1.5, 0, 2, 1));
  EXPECT_TRUE(box_within_box(1, 1, 2, 2, 0, 0, 2, 2));
  EXPECT_FALSE(box_within_box(1, 1, 3, 2, 0, 0, 2, 2));
  EXPECT_TRUE(point_in_box(2, 2, 0, 0, 2, 2));
  EXPECT_FALSE(point_in_box(2.1, 2, 0, 0, 2, 2));
  struct Case {
    double s[8];
    bool intersect, meet;
    double x, y;
  };
  const Case cases[] = {
      {{0, 0, 2, 2, 0, 2, 2, 0}, true, true, 1, 1},    // crossing
      {{0, 0, 1, 1, 1, 1, 2, 0}, true, true, 1, 1},    // touching at an end
      {{0, 0, 2, 0, 1, 0, 3, 0}, false, true, 2, 0},   // collinear and overlapping
      {{0, 0, 1, 0, 0, 1, 1, 1}, false, false, 0, 0},  // parallel
      {{1, -1, 1, 1, 0, 0, 2, 0}, true, true, 1, 0},   // vertical across horizontal
      {{0, 0, 1, 1, 3, 0, 3, 5}, false, false, 0, 0},  // apart
  };
  for (const Case& c : cases) {
    double x = -9, y = -9;
    EXPECT_EQ(segment_intersect(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], x, y), c.intersect);
    if (c.intersect) {
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
    }
    x = y = -9;
    EXPECT_EQ(segments_meet(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], x, y), c.meet);
    if (c.meet) {
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
    }
  }
  double x, y;
  EXPECT_TRUE(perpendicular_foot(0, 0, 4, 4, 0, 4, x, y));
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_TRUE(perpendicular_foot(0, 1, 4, 1, 2, 5, x, y));
  EXPECT_DOUBLE_EQ(y, 1);
  EXPECT_FALSE(perpendicular_foot(0, 0, 4, 4, 10, 10.5, x, y));
  EXPECT_FALSE(perpendicular_foot(0, 0, 1e7, 1, 5, 5, x, y));  // slope below 1e-6
}

TEST(VpfGeometry, DegreesMinutesSeconds) {
  struct Case {
    double value;
    int d, m;
    float s;
  };
  const Case cases[] = {{-0.5, 0, -30, 0}, {-1.5, -1, 30, 0}, {10.25, 10, 15, 0}, {30.5125, 30, 30, 45}};
  for (const Case& c : cases) {
    int d, m;
    float s;
    degrees_to_dms(c.value, d, m, s);
    EXPECT_EQ(d, c.d) << c.value;
    EXPECT_EQ(m, c.m) << c.value;
    EXPECT_NEAR(s, c.s, 1e-3) << c.value;
  }
  EXPECT_DOUBLE_EQ(dms_to_degrees(-1, 30, 0), -1.5);
  EXPECT_DOUBLE_EQ(dms_to_degrees(30, 30, 45), 30.5125);
}

TEST(VpfGeometry, TableListing) {
  vpftest::TempDir d;
  vpftest::make_table(d / "roadl.lft", vpftest::header("Road Lines", {vpftest::col("f_code", "T,5", "f_code.lti")}),
                      {{"1", "AP030"}});
  vpf_table_rec t = vpf_open_table(d / "roadl.lft", DISK, "rb", "");
  std::FILE* f = std::tmpfile();
  EXPECT_EQ(table_description_print(f, d / "roadl.lft", t), 0);
  std::rewind(f);
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  std::fclose(f);
  vpf_close_table(t);
  EXPECT_NE(text.find("\nVPF table name :    roadl.lft \n"), std::string::npos) << text;
  EXPECT_NE(text.find("Number of records : 1 "), std::string::npos);
  EXPECT_NE(text.find("\n\nColumn Name\t Type/Count/KeyType"), std::string::npos);
  EXPECT_NE(text.find("\nid               I   1 P - Row Identifier \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nf_code           T   5 N - f_code - ()(f_code.lti)()\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n---------------- ----"), std::string::npos);
}

}  // namespace
