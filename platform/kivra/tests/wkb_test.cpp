// Features to well-known binary geometry and back.
#include <gtest/gtest.h>

#include <vector>

#include "wkb.hpp"

namespace {

kivra::Feature feature(int entity, std::vector<kivra::Point> pts) {
  kivra::Feature f;
  f.entity = static_cast<std::int16_t>(entity);
  f.points = std::move(pts);
  f.count = static_cast<std::int32_t>(f.points.size());
  return f;
}

}  // namespace

TEST(Wkb, FeaturesGoThroughGeometryAndBack) {
  struct Case {
    const char* what;
    kivra::Feature in;
    int entity;  // read back
    int type;    // the geometry's type code
  };
  const std::vector<kivra::Point> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  std::vector<kivra::Point> holed = square;
  for (kivra::Point p : {kivra::Point{40, 40}, {40, 60}, {60, 60}, {60, 40}, {40, 40}}) holed.push_back(p);
  std::vector<kivra::Point> apart = square;
  for (kivra::Point p : {kivra::Point{200, 200}, {300, 200}, {300, 300}, {200, 200}}) apart.push_back(p);
  const Case cases[] = {
      {"point", feature(1, {{5, -7}}), 1, 1},
      {"points", feature(7, {{1, 2}, {3, 4}}), 1, 4},
      {"line", feature(3, {{0, 0}, {10, 5}, {20, 0}}), 3, 2},
      {"area", feature(5, square), 5, 3},
      {"area with a hole", feature(5, holed), 6, 3},
      {"two areas apart", feature(6, apart), 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = kivra::wkb::encode(c.in, 1000.0);
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes[1], c.type);
    kivra::Feature out;
    ASSERT_TRUE(kivra::wkb::decode(bytes.data(), bytes.size(), 1000.0, out));
    EXPECT_EQ(out.entity, c.entity);
    ASSERT_EQ(out.points.size(), c.in.points.size());
    for (std::size_t i = 0; i < out.points.size(); ++i) {
      EXPECT_EQ(out.points[i].x, c.in.points[i].x);
      EXPECT_EQ(out.points[i].y, c.in.points[i].y);
    }
  }
}

TEST(Wkb, BadFeaturesAndDamagedGeometryAreRefused) {
  EXPECT_TRUE(kivra::wkb::encode(feature(5, {{0, 0}, {1, 0}, {1, 1}}), 1.0).empty()) << "a ring not closed";
  EXPECT_TRUE(kivra::wkb::encode(feature(3, {{0, 0}}), 1.0).empty()) << "a line of one point";
  const auto line = kivra::wkb::encode(feature(3, {{0, 0}, {10, 5}}), 1.0);
  kivra::Feature out;
  for (std::size_t n = 0; n < line.size(); ++n) EXPECT_FALSE(kivra::wkb::decode(line.data(), n, 1.0, out)) << n;
  auto huge = line;
  huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0xFF, huge[8] = 0x7F;  // a count beyond the data
  EXPECT_FALSE(kivra::wkb::decode(huge.data(), huge.size(), 1.0, out));
  // A coordinate beyond the client's 32-bit grid.
  EXPECT_FALSE(kivra::wkb::decode(line.data(), line.size(), 1e9, out));
}
