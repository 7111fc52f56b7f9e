// Changing built TINs with break polygons, the point-in-polygon test, the
// node filter, the boundary arcs and the node-triangle index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "general/tin_modify.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "tin_modify_fixture.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/triangle_search.hpp"

namespace {

using namespace vok;
using tintest::inside;
using tintest::Ring;
using tintest::Tri;
using tintest::unmasked;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

// The point-in-polygon record on a square with a hole, joined as the
// modification joins rings: outer ring, bridge point, inner ring.
TEST(TinModify, PointInPolygonCountsBoundariesInAndHolesOut) {
  const std::vector<double> poly = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 5, 0,  // outer, bridge (5, 0)
                                    3, 3, 3,  7, 7,  7,  7, 3,  3, 3};       // the hole
  int st = 0;
  PIPINI(poly.data(), static_cast<int>(poly.size() / 2), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(pipcmn.m, 5) << "the ring ends before the first return to the bridge point";
  struct Probe {
    double x, y;
    bool in;
  };
  const Probe probes[] = {
      {1, 1, true},   {9, 5, true},   {5, 5, false},  {4, 5, false},   // inside, in the hole
      {5, 0, true},   {5, 10, true},  {0, 5, true},   {10, 5, true},   // on each outer edge
      {0, 0, true},   {10, 10, true}, {3, 5, true},   {5, 3, true},    // vertices, the hole's edges
      {-1, 5, false}, {11, 5, false}, {5, -1, false}, {5, 1.5, true},  // outside; below the hole
  };
  for (const auto& p : probes) EXPECT_EQ(PIPTST(p.x, p.y), p.in) << p.x << ' ' << p.y;
  double b[4];
  PIPBOX(b[0], b[1], b[2], b[3]);
  EXPECT_EQ(b[2], 10);
  EXPECT_TRUE(PIPINB(10, 10));
  EXPECT_FALSE(PIPINB(10.5, 10));

  MessageCapture cap;
  const std::vector<double> big(2 * (kPipVertices + 1), 1.0);
  PIPINI(big.data(), kPipVertices + 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Number of vertices 20001 exceeds workspace of 20000 (PIPINI)."));
}

// A TIN of random points saved, opened for update as the current TIN.
class TinOnHandle : public ::testing::Test {
 protected:
  void open(std::vector<TinPoint> pts) {
    TIN_Object* tin = TIN_BuildFromPoints(pts);
    ASSERT_GE(TIN_SaveTin(tin, path_, nullptr, 0), 0);
    TIN_CloseTin(tin);
    INIWRK();
    int st = 0;
    OpenTinUpdate(vm::CFStr(path_), handle_, 1, st);
    ASSERT_EQ(st, 0);
    TINNDV();
  }
  void TearDown() override {
    if (handle_ != 0) CloseTin(handle_);
    ENDWRK();
  }
  static std::vector<TinPoint> random(int n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<TinPoint> p(static_cast<std::size_t>(n));
    for (auto& q : p) q = TinPoint{u(rng), u(rng), static_cast<float>(u(rng))};
    return p;
  }
  // Writes polygons as record pairs of a break record file: rings of one
  // polygon count down in word 3.
  std::string break_file(const std::vector<std::pair<int, std::vector<Ring>>>& polygons) {
    const std::string name = tmp_ / ("brk" + std::to_string(++files_));
    int unit = 0, st = 0;
    vm::VCREAT(vm::CFStr(name), 2, 1, 2, 0, 0, unit, st);
    EXPECT_EQ(st, 0);
    for (const auto& [type, rings] : polygons) {
      for (std::size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        std::vector<std::int32_t> words(4 + 4 * ring.size());
        words[0] = type;
        words[1] = static_cast<std::int32_t>(ring.size());
        words[2] = static_cast<std::int32_t>(rings.size() - 1 - r);
        std::vector<double> xy;
        for (const auto& [x, y] : ring) {
          xy.push_back(x);
          xy.push_back(y);
        }
        std::memcpy(words.data() + 4, xy.data(), xy.size() * sizeof(double));
        const std::vector<float> z(ring.size(), 77.0f);
        int rec = 0;
        vm::VWRITE(unit, words.data(), static_cast<int>(words.size()), rec);
        vm::VWRITE(unit, z.data(), static_cast<int>(z.size()), rec);
      }
    }
    vm::VCLOSE(unit, st);
    return name;
  }
  std::vector<Tri> kept() { return unmasked(vok::CurrentTin()); }

  testkit::TempDir tmp_{"tin_modify_"};
  std::string path_ = tmp_ / "t";
  int handle_ = 0;
  int files_ = 0;
};

TEST_F(TinOnHandle, ErasingFollowsClippingAndRingsCloseOnEitherCoordinate) {
  open(random(2000, 9));
  const auto all = kept();
  // The clip ring's last vertex shares its x with the first: it is still
  // closed. The erase polygon comes first in the file and has a hole.
  const Ring clip = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  const Ring outer = {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}};
  const Ring hole = {{40, 40}, {40, 60}, {60, 60}, {60, 40}, {40, 40}};
  const std::string brk = break_file({{9, {outer, hole}}, {7, {clip}}});
  MessageCapture cap;
  const int option = 1, unused = 0;
  double none[2] = {0, 0};
  MODTIN(unused, unused, option, vm::CFStr(brk), 0, none, 0);
  std::vector<Tri> expected;
  for (const Tri& r : all) {
    if (inside({clip}, r.cx, r.cy) && !inside({outer, hole}, r.cx, r.cy)) expected.push_back(r);
  }
  const auto got = kept();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].nodes, expected[i].nodes);
  EXPECT_EQ(TinItemInt(13), static_cast<int>(expected.size()));

  // A polygon of two rings does not hide the polygon after it: replace
  // values inside the ring with a hole, then clip to the left half.
  const Ring left = {{0, 0}, {50, 0}, {50, 100}, {0, 100}};
  const std::string more = break_file({{5, {outer, hole}}, {6, {left}}});
  MODTIN(unused, unused, option, vm::CFStr(more), 0, none, 0);
  for (const Tri& r : kept()) EXPECT_LE(r.cx, 50);
  for (int i = 1; i <= TinItemInt(3); ++i) {
    double x, y;
    GetTinNodeXY(x, y, i);
    float z;
    GetTinNodeZ(i, z);
    if (inside({outer, hole}, x, y)) {
      EXPECT_EQ(z, 77.0f);
    } else {
      EXPECT_NE(z, 77.0f);
    }
  }

  ExitTrap trap;
  const std::string line = break_file({{3, {clip}}});
  EXPECT_THROW(MODTIN(unused, unused, option, vm::CFStr(line), 0, none, 0), ProcessExit);
  EXPECT_TRUE(cap.contains("Not an exclusion break line type 3 (MODTIN)."));
  EXPECT_THROW(MODTIN(unused, unused, 2, vm::CFStr(brk), 0, none, 0), ProcessExit);
  EXPECT_TRUE(cap.contains("Bad KOPT parameter (MODTIN)."));
  EXPECT_THROW(MODTIN(unused, unused, option, vm::CFStr(tmp_ / "none"), 0, none, 0), ProcessExit);
  EXPECT_TRUE(cap.contains("Unable to open break file"));
}

// A node without z with a fan of 600 triangles outside the hull polygon:
// the whole fan is flagged and masked (the fan list grows as it needs).
TEST_F(TinOnHandle, HullCutMasksTheWholeFanOfANodeWithoutZ) {
  std::vector<TinPoint> pts;
  pts.push_back(TinPoint{0, 0, 0});
  for (int i = 0; i < 600; ++i) {
    const double a = 2 * M_PI * i / 600;
    pts.push_back(TinPoint{1000 * std::cos(a), 1000 * std::sin(a), 5});
  }
  pts.push_back(TinPoint{5000, 0, 5});
  open(pts);
  UpdateTinNodeZ(ZNODAT, 1);
  int W = 0;
  ACTWRK(1, W);
  for (int t = 1; t <= TinItemInt(4); ++t) {
    const std::int32_t zero = 0;
    PUTWRK(&zero, t, W);
  }
  // A small hull far from the centre: every fan triangle lies outside it.
  std::vector<double> hull = {4000, -10, 4000, 10, 4500, 10, 4500, -10, 0, 0};
  HULCUT(W, hull.data(), 4);
  int fan = 0;
  for (int t = 1; t <= TinItemInt(4); ++t) fan += GETWRK(t, W) == 3 ? 1 : 0;
  EXPECT_EQ(fan, 600);
  const int unused = 0;
  FLGMSK(unused, unused, W);
  for (const Tri& r : kept()) EXPECT_NE(r.nodes[0], 1);
  RELWRK(W);
  ExitTrap trap;
  MessageCapture cap;
  EXPECT_THROW(FLGTRI(W, 2, 0), ProcessExit);
  EXPECT_TRUE(cap.contains("Invalid KACT argument (FLGTRI)."));
}

TEST_F(TinOnHandle, NodeTriangleIndexListsEveryFanWhateverItsSize) {
  std::vector<TinPoint> pts;
  pts.push_back(TinPoint{0, 0, 0});
  for (int i = 0; i < 6000; ++i) {
    const double a = 2 * M_PI * i / 6000;
    pts.push_back(TinPoint{1000 * std::cos(a), 1000 * std::sin(a), 5});
  }
  open(pts);
  int st = 0;
  const int unused = 0;
  const std::string name = tmp_ / "n";
  NODTRI(vm::CFStr(name), unused, st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists(name + "IDX."));
  std::vector<int> list;
  int count = 0;
  IDXNOD(1, list, count);
  EXPECT_EQ(count, 6000) << "the centre's fan";
  for (const int node : {2, 3001, 6001}) {
    IDXNOD(node, list, count);
    std::vector<int> fan;
    int n = 0;
    std::int32_t aux[2];
    GetTinAuxRecord(aux, node);
    LSTTRI(node, aux[1], 0, fan, n);
    EXPECT_EQ(list, fan) << node;
    for (const int t : list) {
      std::int32_t v[3];
      GetTinRecord(v, t);
      EXPECT_TRUE(v[0] == node || v[1] == node || v[2] == node);
    }
  }
  {
    ExitTrap trap;
    MessageCapture cap;
    EXPECT_THROW(IDXNOD(0, list, count), ProcessExit);
    EXPECT_TRUE(cap.contains("Invalid NODE number (IDXNOD)"));
  }
  IDXEND();
  EXPECT_FALSE(std::filesystem::exists(name + "IDX."));
}

TEST_F(TinOnHandle, KeptNodesMoveToTheFrontAndBoundaryEdgesBecomeArcs) {
  open(random(20, 3));
  // Boundary edges: one arc each for the hull sides, none for inner ones.
  const std::string cov = tmp_ / "arcs";
  int st = 0;
  vm::CCREAT(vm::CFStr(cov), st);
  ASSERT_EQ(st, 0);
  int unit = 0;
  vm::ARCCRE(unit, vm::CFStr(cov), st);
  ASSERT_EQ(st, 0);
  int hullSides = 0;
  for (int t = 1; t <= TinItemInt(4); ++t) {
    std::int32_t n[3], e[3];
    GetTinRecord(n, t);
    GetTinRecord2(e, t);
    for (int k = 1; k <= 3; ++k) {
      hullSides += e[k - 1] == 0 ? 1 : 0;
      HULWRT(unit, n[k - 1], n[TIN_PrevSide(k) - 1], 0, e[k - 1]);
    }
  }
  int arcs = 0;
  vm::ARCREC(unit, arcs);
  EXPECT_EQ(arcs, hullSides);
  vm::ArcRecord rec{};
  vm::ARCRDR(unit, 1, rec, st);
  EXPECT_EQ(rec.n, 2);
  EXPECT_EQ(rec.lpoly, 2);
  EXPECT_EQ(rec.rpoly, 1);
  vm::ARCCLS(unit);

  for (int i = 1; i <= 20; ++i) {
    const std::int32_t aux[2] = {i % 2 == 0 ? 3 : 1, 0};
    PutTinAuxRecord(aux, i);
  }
  std::vector<std::array<double, 2>> odd;
  for (int i = 1; i <= 20; i += 2) {
    double x, y;
    GetTinNodeXY(x, y, i);
    odd.push_back({x, y});
  }
  int ok = 0;
  KEPNOD(0, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(TinItemInt(3), 10);
  for (int i = 1; i <= 10; ++i) {
    double x, y;
    GetTinNodeXY(x, y, i);
    EXPECT_EQ(x, odd[static_cast<std::size_t>(i - 1)][0]);
    EXPECT_EQ(y, odd[static_cast<std::size_t>(i - 1)][1]);
  }
}

}  // namespace
