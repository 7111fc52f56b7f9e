// The point-in-polygon test beside an exact one, and text boxes in the
// occupancy grid of the overposting area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "projectsys/prjcmn.hpp"
#include "vplib/kernel.hpp"
#include "vplib/ovpsys/ovptxt.hpp"
#include "vplib/symbols/overposting.hpp"

namespace {

struct IP {
  long long x, y;
};

// 1 inside, 2 outside, 3 vertex, 4 edge, in integers.
int exact(const std::vector<IP>& v, IP p) {
  const std::size_t n = v.size();
  for (const IP& q : v)
    if (q.x == p.x && q.y == p.y) return 3;
  bool in = false;
  for (std::size_t i = 0; i < n; ++i) {
    const IP a = v[i], b = v[(i + 1) % n];
    const long long cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
        p.y <= std::max(a.y, b.y))
      return 4;
    if ((a.y > p.y) != (b.y > p.y)) {
      // p.x < a.x + (p.y - a.y) (b.x - a.x) / (b.y - a.y)
      const long long lhs = (p.x - a.x) * (b.y - a.y), rhs = (p.y - a.y) * (b.x - a.x);
      if (b.y > a.y ? lhs < rhs : lhs > rhs) in = !in;
    }
  }
  return in ? 1 : 2;
}

int pntply(const std::vector<IP>& v, IP p, bool closed = false) {
  std::vector<float> x, y;
  for (const IP& q : v) x.push_back(static_cast<float>(q.x)), y.push_back(static_cast<float>(q.y));
  if (closed) x.push_back(x[0]), y.push_back(y[0]);
  int r = 0;
  vp::PNTPLY(x.data(), y.data(), static_cast<int>(x.size()), static_cast<float>(p.x), static_cast<float>(p.y), r);
  return r;
}

TEST(PointInPolygon, UnitSquareAndDegenerates) {
  const std::vector<IP> sq{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  for (bool closed : {false, true}) {
    EXPECT_EQ(pntply(sq, {1, 1}, closed), 1);
    EXPECT_EQ(pntply(sq, {4, 1}, closed), 2);
    EXPECT_EQ(pntply(sq, {2, 2}, closed), 3);
    EXPECT_EQ(pntply(sq, {1, 0}, closed), 4);
    EXPECT_EQ(pntply(sq, {0, 1}, closed), 4);
    EXPECT_EQ(pntply(sq, {0, -3}, closed), 2);  // below a vertical edge
  }
  EXPECT_EQ(pntply({{0, 0}, {1, 1}, {0, 0}}, {0, 1}), 99);
  EXPECT_EQ(pntply({{0, 0}, {1, 1}}, {0, 1}), 99);
  // The boundary touches the vertical line through the point and turns back.
  const std::vector<IP> notch{{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}};
  EXPECT_EQ(pntply(notch, {2, 1}), 1);
  EXPECT_EQ(pntply(notch, {2, 3}), 2);
  float big[] = {0, 3e20f, 3e20f};
  float small[] = {0, 0, 1};
  int r = 0;
  vp::PNTPLY(big, small, 3, 1.0f, 0.5f, r);
  EXPECT_EQ(r, 99);
}

TEST(PointInPolygon, AgreesWithAnExactTestOnRandomSimplePolygons) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> c(0, 20), k(3, 14);
  int seen[5] = {};
  for (int round = 0; round < 300; ++round) {
    // Star-shaped about a centre no vertex lies on a ray with another.
    const double cx = 10.37, cy = 9.71;
    std::vector<IP> v;
    const int n = k(rng);
    for (int i = 0; i < n; ++i) v.push_back({c(rng), c(rng)});
    std::sort(v.begin(), v.end(),
              [&](IP a, IP b) { return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx); });
    bool bad = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const IP a = v[i], b = v[(i + 1) % v.size()];
      if (std::abs(std::atan2(a.y - cy, a.x - cx) - std::atan2(b.y - cy, b.x - cx)) < 1e-12) bad = true;
    }
    if (bad) continue;
    // A vertex may lie on the segment between its neighbours; that is still
    // a simple polygon.
    for (int py = -1; py <= 21; py += 2)
      for (int px = -1; px <= 21; ++px) {
        const IP p{px, py};
        const int want = exact(v, p);
        ASSERT_EQ(pntply(v, p), want) << "round " << round << " point " << px << ' ' << py;
        ++seen[want];
      }
    const IP on = v[0];
    ASSERT_EQ(pntply(v, on), 3);
  }
  for (int r = 1; r <= 4; ++r) EXPECT_GT(seen[r], 0) << r;
}

class OverpostedText : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::iglsta = vp::IglSta{};
    vp::UIOINI();
    vp::test_device_configure("cm=2.54,width=1000,height=750");
    vp::test_device_sink(nullptr, nullptr);
    vp::test_device_open();
    vp::INCHES();
    vp::TRIDNT(1);
    prj::PRJOFF(1);
    prj::PRJOFF(2);
    mc::PGEINI();
    mc::MAPINI();
    mc::MAPEXT(0, 0, 10, 7.5);
    mc::MAPLMT(0.0f, 0.0f, 10.0f, 7.5f);
    int st = 0;
    mc::CUNITS(2, st);
    mc::OVPGRDINIT();
    mc::OVPGRDCREATE(vm::CFStr("AREA"), 0, 0, 10, 7.5, 0.05f, st);
    ASSERT_EQ(st, 0);
    vp::OVPINI();
    vp::Ovpcmn& o = vp::ovpcmn;
    o.count = 1;
    o.classes[0].name.fill(' ');
    std::memcpy(o.classes[0].name.data(), "AREA", 4);
    o.classes[0].box = {0, 0, 10, 7.5};
    o.classes[0].active = 1;
    o.search = {2, 2};
    o.text_shift = 0;
    o.text_refuse = 1;
  }
  std::array<double, 5> x{1, 2, 2, 1, 1}, y{1, 1, 1.5, 1.5, 1};
};

TEST_F(OverpostedText, MarksTestsAndPlaces) {
  int st = 0;
  vp::OVPTXT(5, x.data(), y.data(), st);
  EXPECT_EQ(st, 0);
  vp::OVPTXT(5, x.data(), y.data(), st);
  EXPECT_NE(st, 0);  // now occupied
  auto px = x, py = y;
  vp::ovpcmn.text_shift = 1;
  vp::OVPTX2(5, px.data(), py.data(), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(px != x || py != y);  // moved clear of the first box
  EXPECT_NEAR(px[1] - px[0], 1, 1e-5);
  // More than five points are refused; overposting off leaves all alone.
  std::array<double, 6> bx{}, by{};
  vp::OVPTXT(6, bx.data(), by.data(), st);
  EXPECT_EQ(st, -1);
  vp::ovpcmn.count = 0;
  auto qx = x;
  vp::OVPTXT(5, qx.data(), y.data(), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(qx, x);
}

TEST_F(OverpostedText, OutsideTheAreaNothingIsMarked) {
  vp::ovpcmn.classes[0].box = {5, 5, 10, 7.5};
  int st = 0;
  vp::OVPTXT(5, x.data(), y.data(), st);
  vp::OVPTXT(5, x.data(), y.data(), st);
  EXPECT_EQ(st, 0);
  vp::ovpcmn.classes[0].box = {0, 0, 10, 7.5};
  vp::OVPTXT(5, x.data(), y.data(), st);
  EXPECT_EQ(st, 0);  // the first mark in the area
}

}  // namespace
