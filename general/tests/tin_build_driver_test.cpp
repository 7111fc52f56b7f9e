// The TIN building driver: insertion orders, the frame and three-node
// starts, duplicate removal with typed nodes, and the session bindings.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "general/tin_build_driver.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

struct Node {
  double x, y;
  float z;
  int type = 1;
};

// A scratch TIN reset and loaded with the nodes, as the loaders leave it.
void load(const std::vector<Node>& nodes) {
  EndTin(0);
  INIWRK();
  TINCLR();
  int handle = 0, st = 0;
  OpenScratchTin(handle, 1, st);
  ASSERT_EQ(st, 0);
  TINRNG();
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  int n = 0;
  for (const Node& p : nodes) {
    ++n;
    SetTinNodeXY(p.x, p.y, n);
    SetTinNodeZ(p.z, n);
    const std::int32_t aux[2] = {p.type, 0};
    PutTinAuxRecord(aux, n);
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  }
  SetTinItemInt(3, n);
  SetTinParam(box, 6);
}

void build(int frame, int typed, int order, double tolerance = 0) {
  BLDTIN(vm::CFStr(std::string_view("t")), tolerance, 1.0f, frame, 1, 1, typed, order);
}

TEST(TinBuildDriver, InsertionOrders) {
  EXPECT_EQ(TinInsertionOrder(10, false), (std::vector<int>{8, 4, 2, 6, 10, 1, 3, 5, 7, 9}));
  EXPECT_EQ(TinInsertionOrder(4, true), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(TinInsertionOrder(0, false).empty());
  // Every node exactly once, the multiples of 2048 first.
  for (int n : {1, 2, 3, 2047, 2048, 5000}) {
    auto o = TinInsertionOrder(n, false);
    ASSERT_EQ(static_cast<int>(o.size()), n);
    if (n >= 4096) {
      EXPECT_EQ(o[0], 2048);
      EXPECT_EQ(o[1], 4096);
    }
    std::sort(o.begin(), o.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(o[static_cast<std::size_t>(i)], i + 1);
  }
  // The box index has a cell for every twenty nodes, at most 5000.
  for (const auto& [n, density] :
       std::vector<std::pair<int, int>>{{1999, 99}, {3000, 150}, {100000, 5000}, {1000000, 5000}})
    EXPECT_EQ(TinBuildIndexDensity(n), density) << n;
}

TEST(TinBuildDriver, FrameStartMasksTheFrameAndCountsTheData) {
  std::vector<Node> nodes;
  for (int i = 0; i < 30; ++i) nodes.push_back({std::fmod(i * 7.3, 10.0), std::fmod(i * 3.1, 9.0), float(i)});
  load(nodes);
  build(1, 0, 0);
  EXPECT_EQ(TinItemInt(3), 34);
  EXPECT_EQ(TinItemInt(14), 30);
  const int triangles = TinItemInt(4);
  int unmasked = 0;
  for (int t = 1; t <= triangles; ++t) {
    std::int32_t v[3];
    GetTinRecord(v, t);
    const bool frame = std::max({v[0], v[1], v[2]}) > 30;
    EXPECT_EQ(TinMasked(t), frame) << t;
    unmasked += TinMasked(t) ? 0 : 1;
  }
  EXPECT_EQ(TinItemInt(13), unmasked);
  EXPECT_TRUE(TIN_CheckTriangulation(CurrentTin()).ok());
  // A box of height 0: the frame stands 2000 times the width away on all
  // sides.
  load({{0, 5, 1}, {40, 5, 2}, {100, 5, 3}});
  int start = kFrameRequest;
  TINGEN(3, start);
  EXPECT_EQ(start, 4);
  const double expect[4][2] = {{-200000, 5}, {50, 200005}, {200100, 5}, {50, -199995}};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    GetTinNodeXY(x, y, 4 + i);
    EXPECT_EQ(x, expect[i][0]);
    EXPECT_EQ(y, expect[i][1]);
    EXPECT_EQ(TINNDZ(4 + i), ZNODAT);
  }
  std::int32_t a[3];
  GetTinRecord2(a, 1);
  EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{5, 0, 0}));
}

TEST(TinBuildDriver, ThreeNodeStartAndItsFailures) {
  // Nodes 1 and 2 coincide: node 3 takes the second place.
  load({{0, 0, 1}, {0, 0, 2}, {1, 0, 3}, {0, 1, 4}});
  int start = 0;
  TINGEN(4, start);
  EXPECT_EQ(start, 0);
  std::int32_t v[3];
  GetTinRecord(v, 1);
  std::vector<int> t(v, v + 3);
  std::sort(t.begin(), t.end());
  EXPECT_EQ(t, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(TinItemInt(4), 1);
  struct Case {
    std::vector<Node> nodes;
    int frame;
    const char* message;
  } cases[] = {{{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}, 0, "Cannot create Tin: All points are colinear."},
               {{{0, 0, 1}, {1, 1, 1}}, 0, "Cannot create Tin: All points are colinear."},
               {{{3, 3, 1}, {3, 3, 2}}, 1, "Cannot create Tin: Single point."},
               {{}, 1, "Cannot create Tin: No points were loaded."},
               {{}, 0, "Cannot create Tin: No points were loaded."}};
  for (const Case& c : cases) {
    load(c.nodes);
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(build(c.frame, 0, 0), ProcessExit);
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
  }
}

TEST(TinBuildDriver, TypedNodesKeepNearBreakLineVertices) {
  // Tolerance 1: the second of each pair lies within it of the first.
  load({{0, 0, 1, 1}, {10, 0, 2, 2}, {10.5, 0, 3, 2}, {0.5, 0, 4, 1}, {10, 0, 5, 2}, {5, 8, 6, 1}});
  MessageCapture cap;
  build(1, 1, 1, 1.0);
  EXPECT_TRUE(cap.contains("Within tolerance 2. Remaining 4...")) << cap.text();
  EXPECT_EQ(TinItemInt(14), 4);
  std::int32_t aux[2];
  GetTinAuxRecord(aux, 3);
  EXPECT_EQ(aux[0], 2);
  double x, y;
  GetTinNodeXY(x, y, 3);
  EXPECT_EQ(x, 10.5);
  // Without types every near duplicate goes, and the aux records keep the
  // numbers the nodes had when loaded.
  load({{0, 0, 1, 1}, {10, 0, 2, 2}, {10.5, 0, 3, 2}, {0.5, 0, 4, 1}, {5, 8, 6, 1}});
  cap.clear();
  build(0, 0, 0, 1.0);
  EXPECT_TRUE(cap.contains("Within tolerance 2. Remaining 3...")) << cap.text();
  GetTinAuxRecord(aux, 3);
  EXPECT_EQ(aux[0], 5);
}

TEST(TinBuildDriver, WorkspacesOfTheBuildAndTheSessionBindings) {
  INIWRK();
  TBIACT();
  for (int w : tbiwrk.workspace) EXPECT_GT(w, 0);
  TBIEND();
  for (int w : tbiwrk.workspace) EXPECT_EQ(w, 0);
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(TBIEND(), ProcessExit);
    EXPECT_TRUE(cap.contains("Workspace 0 is not active (RELWRK)."));
  }
  MessageCapture cap;
  zresetC();
  EXPECT_NE(ziniC("some_tin", 1, 1, 2.0), 0);
  EXPECT_TRUE(cap.contains("TIN some_tin does not exist.")) << cap.text();
  EXPECT_EQ(zvalueC(1, 2), ZNODAT);
  zendC();
}

}  // namespace
