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
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/triangle_search.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

using Ring = std::vector<std::pair<double, double>>;

// The reference test: crossing number, and a point on an edge is inside.
bool inside(const std::vector<Ring>& rings, double x, double y) {
  bool in = false;
  for (const Ring& r : rings) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      const auto [x1, y1] = r[i];
      const auto [x2, y2] = r[(i + 1) % r.size()];
      const double cr = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
      if (std::fabs(cr) <= 1e-12 * (std::fabs(x2 - x1) + std::fabs(y2 - y1)) && x >= std::min(x1, x2) &&
          x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2))
        return true;
      if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) in = !in;
    }
  }
  return in;
}

struct Tri {
  double cx, cy;
  std::array<int, 3> nodes;
  bool operator<(const Tri& o) const { return nodes < o.nodes; }
};

// The unmasked triangles of a TIN by their sorted node numbers, with their
// centroids; and every node's z.
std::vector<Tri> unmasked(TIN_Object* tin) {
  std::vector<Tri> out;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    if (!TIN_Unmasked(tin, t)) continue;
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    Tri r{0, 0, {n[0], n[1], n[2]}};
    for (int k = 0; k < 3; ++k) {
      double xy[2];
      TIN_GetNodeXY(tin, n[k], xy);
      r.cx += xy[0] / 3;
      r.cy += xy[1] / 3;
    }
    std::sort(r.nodes.begin(), r.nodes.end());
    out.push_back(r);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::array<double, 3>> nodes_of(TIN_Object* tin) {
  std::vector<std::array<double, 3>> out;
  for (int i = 1; i <= tin->nodeCount; ++i) {
    double xy[2];
    float z;
    TIN_GetNodeXY(tin, i, xy);
    TIN_GetNodeZ(tin, i, &z);
    out.push_back({xy[0], xy[1], z});
  }
  return out;
}

void write_gen(const std::string& path, int id, const Ring& ring, const std::vector<float>& z) {
  std::ofstream f(path);
  f.precision(17);
  f << id << '\n';
  for (std::size_t i = 0; i < ring.size(); ++i) f << ring[i].first << ' ' << ring[i].second << ' ' << z[i] << '\n';
  f << ring.front().first << ' ' << ring.front().second << ' ' << z.front() << "\nEND\nEND\n";
}

// Polygons of a generate file, loaded into a TIN's break record file by the
// TIN build, then applied by the modification; each against the reference.
TEST(TinModify, BreakPolygonsMaskAndRaiseExactlyWhatTheyCover) {
  const std::string vokdev = std::string(VOK_BIN_DIR) + "/vokdev";
  if (!std::filesystem::exists(vokdev)) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir tmp("tin_modify_");
  const std::string& dir = tmp.path();
  {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    std::ofstream f(dir + "/pts.gen");
    f.precision(17);
    for (int i = 0; i < 1500; ++i) f << "1 " << u(rng) << ' ' << u(rng) << ' ' << u(rng) / 10 << '\n';
    f << "END\n";
  }
  // A concave polygon: its vertices become nodes on its boundary.
  const Ring ring = {{20, 20}, {70, 25}, {60, 60}, {40, 45}, {25, 70}};
  const std::vector<float> z = {50, 41, 42, 43, 44};
  enum Kind { Erase = 9, Clip = 7, Replace = 5 };
  for (const Kind kind : {Erase, Clip, Replace}) {
    SCOPED_TRACE(kind);
    const std::string t = dir + "/t" + std::to_string(kind), b = dir + "/b" + std::to_string(kind);
    write_gen(dir + "/poly.gen", kind, ring, z);
    const auto built = testkit::run_shell(vokdev + " tin build '" + t + "' --points '" + dir + "/pts.gen' --lines '" +
                                          dir + "/poly.gen' --sftype '#' --breaks '" + b + "' 2>&1");
    ASSERT_EQ(built.code, 0) << built.out;
    TIN_Object* before = TIN_OpenTin(t, nullptr, 0);
    ASSERT_NE(before, nullptr);
    const auto tris = unmasked(before);
    const auto nodes = nodes_of(before);
    TIN_CloseTin(before);
    const auto changed = testkit::run_shell(vokdev + " tin modify '" + t + "' '" + b + "' 2>&1");
    ASSERT_EQ(changed.code, 0) << changed.out;
    TIN_Object* after = TIN_OpenTin(t, nullptr, 0);
    ASSERT_NE(after, nullptr);
    std::vector<Tri> expected;
    for (const Tri& r : tris) {
      const bool in = inside({ring}, r.cx, r.cy);
      if (kind == Replace || (kind == Erase && !in) || (kind == Clip && in)) expected.push_back(r);
    }
    const auto got = unmasked(after);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].nodes, expected[i].nodes);
    const auto zs = nodes_of(after);
    int raised = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const bool in = inside({ring}, nodes[i][0], nodes[i][1]);
      const double want = kind == Replace && in ? 50.0 : nodes[i][2];
      raised += kind == Replace && in ? 1 : 0;
      EXPECT_EQ(zs[i][2], want) << "node " << i + 1;
    }
    if (kind == Replace) {
      EXPECT_GT(raised, 5);
    }
    TIN_CloseTin(after);
  }
  // The node-triangle index through the tool: a node's fan, and a node
  // out of range refused.
  const auto fan = testkit::run_shell(vokdev + " tin nodtri '" + dir + "/t5' 1 2>&1");
  EXPECT_EQ(fan.code, 0) << fan.out;
  EXPECT_EQ(fan.out.rfind("node 1 triangles ", 0), 0u) << fan.out;
  const auto bad = testkit::run_shell(vokdev + " tin nodtri '" + dir + "/t5' 0 2>&1");
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.out.find("node 0 is not in 1.."), std::string::npos) << bad.out;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/t5")) {
    EXPECT_EQ(e.path().filename().string().find("IDX."), std::string::npos) << "the index goes with the listing";
  }
}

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
