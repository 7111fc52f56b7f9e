// Selection by box of labels and arcs, with and without bin files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "projectsys/prjcmn.hpp"
#include "general/bincov.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"

using namespace sel;
using vm::CFStr;

namespace {

constexpr int kSide = 10;

// Labels on a grid 1 apart; arc k from (k-1, 0) rising to (k-1, 5) then
// across to (k + 1, 5).
std::string description() {
  std::string d = "workspace ws\ncoverage ws/c precision=double\n  tic 1 0 0\n  bnd 0 0 12 12\n";
  int id = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      d +=
          "  label " + std::to_string(++id) + " poly=0 : " + std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0\n";
  for (int k = 1; k <= kSide; ++k)
    d += "  arc " + std::to_string(k) + " from=" + std::to_string(2 * k) + " to=" + std::to_string(2 * k + 1) +
         " left=0 right=0 : " + std::to_string(k - 1) + " 0, " + std::to_string(k - 1) + " 5, " +
         std::to_string(k + 1) + " 5\n";
  return d;
}

struct Box {
  double b[4];
};

bool label_in(int f, const Box& box) {
  const int x = (f - 1) % kSide, y = (f - 1) / kSide;
  return x >= box.b[0] && x <= box.b[2] && y >= box.b[1] && y <= box.b[3];
}
// Arc k: a vertical leg at x = k-1 (y 0..5) and a horizontal leg at y = 5
// (x k-1..k+1).
bool arc_in(int k, const Box& box, bool within) {
  const double x0 = k - 1, x1 = k + 1;
  const bool holds = box.b[0] <= x0 && box.b[2] >= x1 && box.b[1] <= 0 && box.b[3] >= 5;
  if (within) return holds;
  const bool vertical = x0 >= box.b[0] && x0 <= box.b[2] && box.b[1] <= 5 && box.b[3] >= 0;
  const bool horizontal = 5 >= box.b[1] && 5 <= box.b[3] && box.b[0] <= x1 && box.b[2] >= x0;
  return vertical || horizontal;
}

class BoxSelection : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    if (GetParam()) {
      int st = 0;
      gen::BINCOV(CFStr(cov_), 0, st);
      ASSERT_EQ(st, 0);
    }
    SELINI();
    SELGAG(1);
  }
  void TearDown() override {
    SELCLR();
    SELEND();
  }
  std::set<int> members(int cls) {
    int nsel = 0, ntot = 0;
    SELGET(CFStr(cov_), cls, nsel, ntot);
    std::set<int> got;
    for (int f = 0, guard = 0; guard < 200; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.insert(f);
    }
    EXPECT_EQ(nsel, static_cast<int>(got.size()));
    return got;
  }
  vmfix::TempWorkspace w_{description()};
  std::string cov_ = w_ / "ws/c";
};

}  // namespace

TEST_P(BoxSelection, ModesOnLabelsAndArcs) {
  const Box boxes[] = {{{2, 2, 5, 6}}, {{0, 0, 3.5, 9}}, {{6.5, 4, 20, 20}}, {{-1, -1, 4, 6}}, {{3, 3, 3, 3}}};
  for (int cls : {1, 2}) {
    for (bool within : {false, true}) {
      if (cls == 1 && within) continue;  // labels ignore the flag
      SELCLR();
      const int n = cls == 1 ? kSide * kSide : kSide;
      std::vector<bool> want(n + 1, false);
      // Start from nothing, then add, reselect and unselect in turn.
      int nsel = 0, ntot = 0, st = 0;
      SELBOX(CFStr(cov_), cls, CFStr(""), 2, Box{{100, 100, 101, 101}}.b, nsel, ntot, st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(nsel, 0);
      EXPECT_EQ(ntot, n);
      const int modes[] = {1, 1, 2, 4, 1};
      for (int i = 0; i < 5; ++i) {
        const Box& box = boxes[i];
        const int mode = within ? -modes[i] : modes[i];
        for (int f = 1; f <= n; ++f) {
          const bool in = cls == 1 ? label_in(f, box) : arc_in(f, box, within);
          if (modes[i] == 1) want[f] = want[f] || in;
          else if (modes[i] == 2) want[f] = want[f] && in;
          else want[f] = want[f] && !in;
        }
        SELBOX(CFStr(cov_), cls, CFStr(""), mode, box.b, nsel, ntot, st);
        ASSERT_EQ(st, 0);
        std::set<int> expected;
        for (int f = 1; f <= n; ++f)
          if (want[f]) expected.insert(f);
        EXPECT_EQ(members(cls), expected) << "class " << cls << " step " << i << " mode " << mode;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBins, BoxSelection, ::testing::Bool());

TEST(BoxSelectionFailures, MissingFilesAndOtherClasses) {
  vmfix::TempWorkspace w("workspace ws\n");
  SELINI();
  int nsel = 0, ntot = 0, st = 0;
  const double box[4] = {0, 0, 1, 1};
  SELGAG(1);
  SELBOX(CFStr(w / "ws/none"), 1, CFStr(""), 1, box, nsel, ntot, st);
  EXPECT_EQ(st, -1);
  SELBOX(CFStr(w / "ws/none"), 2, CFStr(""), 1, box, nsel, ntot, st);
  EXPECT_EQ(st, -1);
  SELCLR();
  SELEND();
}

namespace {

// Two polygons side by side (2 west of x = 5, 3 east of it) inside the
// outside polygon 1; nodes 1 at (5, 0) and 2 at (5, 10); two annotation
// texts; sections 1 (all of arc 3), 2 (the first half of arc 2) and 3 (all
// of arc 1) in routes 1 (sections 1 and 2) and 2 (section 3); regions of
// subclass g: 1 over polygon 2, 2 over both.
constexpr const char* kPolygons = R"(workspace ws
coverage ws/p precision=double
  tic 1 0 0
  bnd 0 0 10 10
  arc 1 from=1 to=2 left=1 right=2 : 5 0, 0 0, 0 10, 5 10
  arc 2 from=2 to=1 left=1 right=3 : 5 10, 10 10, 10 0, 5 0
  arc 3 from=1 to=2 left=2 right=3 : 5 0, 5 10
  pal box=0,0,10,10 : -1 1 2, -2 2 3
  pal box=0,0,5,10 : 1 1 1, 3 2 3
  pal box=5,0,10,10 : 2 2 1, -3 1 2
  table nat
    rec ARC#=1
    rec ARC#=1
  anno - id=1 level=1 symbol=1 gap=-100 height=1 offx=0 offy=0 word=0 ppw=1 "A" : 1 1, 3 1
  anno - id=2 level=1 symbol=1 gap=-100 height=1 offx=0 offy=0 word=0 ppw=1 "B" : 7 7, 9 9
  table sec r
    rec ROUTELINK#=1 ARCLINK#=3 F-MEAS=0 T-MEAS=10 F-POS=0 T-POS=100
    rec ROUTELINK#=1 ARCLINK#=2 F-MEAS=10 T-MEAS=20 F-POS=0 T-POS=50
    rec ROUTELINK#=2 ARCLINK#=1 F-MEAS=0 T-MEAS=20 F-POS=0 T-POS=100
  table rat r
    rec R#=1 R-ID=1
    rec R#=2 R-ID=2
  rxp g 1 2
  rxp g 2 2
  rxp g 2 3
)";

void write_regions(const std::string& cov) {
  int unit = 0, st = 0, n = 0;
  vm::PALCRE3(unit, CFStr(cov), CFStr("g"), st);
  ASSERT_EQ(st, 0);
  auto rec = std::make_unique<vm::PalRecord>();
  const std::vector<std::vector<int>> regions = {{1, 1, 0, 3, 2, 0}, {1, 1, 0, 2, 2, 0}};
  const double boxes[2][4] = {{0, 0, 5, 10}, {0, 0, 10, 10}};
  for (std::size_t r = 0; r < regions.size(); ++r) {
    std::copy_n(boxes[r], 4, rec->box);
    rec->n = static_cast<int>(regions[r].size() / 3);
    std::copy(regions[r].begin(), regions[r].end(), rec->e);
    vm::PALWT(unit, n, *rec);
  }
  vm::PALCLS(unit);
}

struct Step {
  int mode;
  Box box;
  std::set<int> want;
};
struct ClassCase {
  int cls;
  std::string_view sub;
  std::vector<Step> steps;
};

const Box kFar{{20, 20, 30, 30}};

class BoxSelectionClasses : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    write_regions(cov_);
    if (GetParam()) {
      int st = 0;
      gen::BINCOV(CFStr(cov_), 0, st);
      ASSERT_EQ(st, 0);
    }
    SELINI();
    SELGAG(1);
  }
  void TearDown() override {
    SELCLR();
    SELEND();
  }
  std::set<int> members(int cls, std::string_view sub) {
    int nsel = 0, ntot = 0;
    SELMEM(CFStr(cov_), cls, CFStr(sub), nsel, ntot);
    std::set<int> got;
    for (int f = 0, guard = 0; guard < 50; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.insert(f);
    }
    EXPECT_EQ(nsel, static_cast<int>(got.size()));
    return got;
  }
  vmfix::TempWorkspace w_{kPolygons};
  std::string cov_ = w_ / "ws/p";
};

}  // namespace

// Each case starts from an empty set (mode 2 with a box away from
// everything) and runs its steps in turn.
namespace {
std::vector<ClassCase> class_cases() {
  return {
      // Polygons: the corner test for a box inside a polygon; the outside
      // polygon never joins; a box missing the extent changes nothing in
      // mode 1 and empties the set in mode 2.
      {3,
       " ",
       {{1, {{1, 1, 2, 2}}, {2}},
        {1, {{4, 4, 6, 6}}, {2, 3}},
        {2, {{6, 1, 7, 2}}, {3}},
        {-1, {{-1, -1, 5.5, 11}}, {2, 3}},
        {-2, {{-1, -1, 5.5, 11}}, {2}},
        {1, kFar, {2}},
        {4, {{1, 1, 2, 2}}, {}}}},
      // Regions: no polygon is the outside one.
      {11,
       "g",
       {{1, {{1, 1, 2, 2}}, {1, 2}},
        {2, {{6, 1, 7, 2}}, {2}},
        {-1, {{-1, -1, 5.5, 11}}, {1, 2}},
        {4, kFar, {1, 2}},
        {2, kFar, {}}}},
      // Nodes ignore the within flag; a node on the border is inside.
      {4, " ", {{1, {{4, -1, 6, 1}}, {1}}, {-1, {{4, 9, 6, 11}}, {1, 2}}, {4, {{5, 10, 5, 10}}, {1}}}},
      // Annotation by the outline of its text.
      {6,
       " ",
       {{1, {{2, 0, 4, 2}}, {1}}, {-1, {{6, 6, 8, 8}}, {1}}, {1, {{6, 6, 8, 8}}, {1, 2}}, {-2, {{0, 0, 2.5, 2}}, {}}}},
      // Sections on their part of the arc (section 2 ends at (10, 5)).
      {7,
       "r",
       {{1, {{9, 1, 11, 3}}, {}},
        {1, {{9, 4, 11, 6}}, {2}},
        {-1, {{4, -1, 11, 11}}, {1, 2}},
        {1, {{-1, -1, 1, 1}}, {1, 2, 3}},
        {4, {{4, 4, 6, 6}}, {2, 3}}}},
      // Routes: any section meets, or with the flag every section within.
      {8,
       "r",
       {{-1, {{4, 4, 6, 6}}, {}},
        {1, {{4, 4, 6, 6}}, {1}},
        {-1, {{-1, -1, 11, 11}}, {1, 2}},
        {-2, {{4, -1, 11, 11}}, {1}}}},
  };
}
}  // namespace

// Each case starts from an empty set (mode 2 with a box away from
// everything) and runs its steps in turn.
TEST_P(BoxSelectionClasses, ModesOnEachClass) {
  const std::vector<ClassCase> cases = class_cases();
  for (const ClassCase& c : cases) {
    int nsel = 0, ntot = 0, st = 0;
    SELBOX(CFStr(cov_), c.cls, CFStr(c.sub), 2, kFar.b, nsel, ntot, st);
    ASSERT_EQ(st, 0) << "class " << c.cls;
    EXPECT_EQ(nsel, 0) << "class " << c.cls;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SELBOX(CFStr(cov_), c.cls, CFStr(c.sub), s.mode, s.box.b, nsel, ntot, st);
      ASSERT_EQ(st, 0) << "class " << c.cls << " step " << i;
      EXPECT_EQ(members(c.cls, c.sub), s.want) << "class " << c.cls << " step " << i;
    }
  }
}

// The class routines on the expanded cover name do what SELBOX does for
// their class, and so do the restriction routines for SELBX2.
TEST_P(BoxSelectionClasses, ClassRoutinesOnTheirOwn) {
  const std::string full = vm::base::aname(cov_, 0);
  const CFStr cov(full);
  auto select = [&](int cls, std::string_view sub, int mode, const Box& box, int& nsel, int& ntot, int& st) {
    switch (cls) {
      case 3: return SLPBOX(cov, mode, box.b, nsel, ntot, st);
      case 4: return SLNBOX(cov, mode, box.b, nsel, ntot, st);
      case 6: return SLTBOX(cov, mode, CFStr(sub), box.b, nsel, ntot, st);
      case 7: return SLSBOX(cov, mode, CFStr(sub), box.b, nsel, ntot, st);
      case 8: return SLRBOX(cov, mode, CFStr(sub), box.b, nsel, ntot, st);
      default: return SLPBOX2(cov, cls, mode, CFStr(sub), box.b, nsel, ntot, st);
    }
  };
  for (const ClassCase& c : class_cases()) {
    int nsel = 0, ntot = 0, st = 0;
    select(c.cls, c.sub, 2, kFar, nsel, ntot, st);
    ASSERT_EQ(st, 0) << "class " << c.cls;
    EXPECT_EQ(nsel, 0) << "class " << c.cls;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      select(c.cls, c.sub, s.mode, s.box, nsel, ntot, st);
      ASSERT_EQ(st, 0) << "class " << c.cls << " step " << i;
      EXPECT_EQ(members(c.cls, c.sub), s.want) << "class " << c.cls << " step " << i;
    }
  }
  const struct {
    int cls;
    Box box;
    std::vector<int> bits;
  } restrictions[] = {{3, {{1, 1, 2, 2}}, {2}}, {4, {{4, -1, 6, 1}}, {1}}, {7, {{9, 4, 11, 6}}, {2}}, {11, kFar, {}}};
  for (const auto& c : restrictions) {
    SELCLR();
    int map = 0, nin = -1, ntot = 0, st = 0;
    vm::BITCRE(map);
    switch (c.cls) {
      case 3: SLPBX2(cov, 2, c.box.b, map, nin, ntot, st); break;
      case 4: SLNBX2(cov, 2, c.box.b, map, nin, ntot, st); break;
      case 7: SLSBX2(cov, 2, CFStr("r"), c.box.b, map, nin, ntot, st); break;
      default: SLPBX22(cov, 11, 2, CFStr("g"), c.box.b, map, nin, ntot, st); break;
    }
    ASSERT_EQ(st, 0) << "class " << c.cls;
    std::vector<int> bits;
    for (int f = 0; vm::BITNXT(f + 1, f, map) != 0;) bits.push_back(f);
    vm::BITCLS(map);
    EXPECT_EQ(bits, c.bits) << "class " << c.cls;
    EXPECT_EQ(nin, static_cast<int>(c.bits.size())) << "class " << c.cls;
  }
}

// On a set that no selection touched (every polygon, the outside one too),
// a box inside polygon 3: reselecting keeps polygon 2 out and drops the
// outside polygon; unselecting drops the outside polygon without bins,
// while with them it is tested and stays.
TEST_P(BoxSelectionClasses, OutsidePolygonOnAFreshSet) {
  const Box box{{9, 9, 9.5, 9.5}};
  int nsel = 0, ntot = 0, st = 0;
  SELBOX(CFStr(cov_), 3, CFStr(" "), 2, box.b, nsel, ntot, st);
  EXPECT_EQ(members(3, " "), std::set<int>{3});
  SELCLR();
  SELBOX(CFStr(cov_), 3, CFStr(" "), 4, box.b, nsel, ntot, st);
  EXPECT_EQ(ntot, 3);
  EXPECT_EQ(members(3, " "), GetParam() ? std::set<int>({1, 2}) : std::set<int>({2}));
}

// The restriction leaves the set alone and hands back the selected
// features inside.
TEST_P(BoxSelectionClasses, RestrictionMapOfSelectedFeaturesInside) {
  const struct {
    int cls;
    std::string_view sub;
    Box box;
    std::vector<int> bits;
  } cases[] = {
      {4, " ", {{4, -1, 6, 1}}, {1}},
      {7, "r", {{9, 4, 11, 6}}, {2}},
      {3, " ", {{1, 1, 2, 2}}, {2}},
      {3, " ", kFar, {}},
  };
  for (const auto& c : cases) {
    SELCLR();
    int map = 0, nin = -1, ntot = 0, st = 0;
    vm::BITCRE(map);
    SELBX2(CFStr(cov_), c.cls, CFStr(c.sub), 2, c.box.b, map, nin, ntot, st);
    ASSERT_EQ(st, 0);
    std::vector<int> bits;
    for (int f = 0; vm::BITNXT(f + 1, f, map) != 0;) bits.push_back(f);
    vm::BITCLS(map);
    EXPECT_EQ(bits, c.bits) << "class " << c.cls;
    EXPECT_EQ(nin, static_cast<int>(c.bits.size()));
    int nsel = 0, total = 0;
    SELMEM(CFStr(cov_), c.cls, CFStr(c.sub), nsel, total);
    EXPECT_EQ(nsel, total) << "the set itself is unchanged";
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBins, BoxSelectionClasses, ::testing::Bool());

TEST(BoxSelectionFailures, FilesOfTheOtherClasses) {
  vmfix::TempWorkspace w(kPolygons);
  ASSERT_TRUE(w.ok()) << w.error();
  SELINI();
  SELGAG(1);
  const double box[4] = {0, 0, 1, 1};
  const struct {
    std::string_view cover;
    int cls;
    std::string_view sub;
    int status;
  } cases[] = {
      {"ws/none", 3, " ", -2},  // no polygon file
      {"ws/p", 6, "other", -1}, {"ws/none", 4, " ", -1}, {"ws/p", 7, "none", -1}, {"ws/p", 8, "none", -1},
  };
  for (const auto& c : cases) {
    int nsel = 0, ntot = 0, st = 0;
    SELBOX(CFStr(w / c.cover), c.cls, CFStr(c.sub), 1, box, nsel, ntot, st);
    EXPECT_EQ(st, c.status) << c.cover << " class " << c.cls;
    int map = 0;
    vm::BITCRE(map);
    SELBX2(CFStr(w / c.cover), c.cls, CFStr(c.sub), 2, box, map, nsel, ntot, st);
    EXPECT_EQ(st, c.status) << c.cover << " class " << c.cls;
    vm::BITCLS(map);
  }
  SELCLR();
  SELEND();
}

// A region whose polygon file is missing cannot be selected from: the
// program ends, from the selection and from the restriction alike.
TEST(BoxSelectionFailures, ARegionWithoutItsPolygonFileEndsTheProgram) {
  vmfix::TempWorkspace w(kPolygons);
  ASSERT_TRUE(w.ok()) << w.error();
  SELINI();
  SELGAG(1);
  const double box[4] = {0, 0, 1, 1};
  for (const bool restriction : {false, true}) {
    SCOPED_TRACE(restriction ? "SELBX2" : "SELBOX");
    vm::base::testing::MessageCapture cap;
    vm::base::testing::ExitTrap trap;
    int nsel = 0, ntot = 0, st = 0, map = 0;
    vm::BITCRE(map);
    if (restriction)
      EXPECT_THROW(SELBX2(CFStr(w / "ws/p"), 11, CFStr("g"), 2, box, map, nsel, ntot, st), vm::base::ProcessExit);
    else EXPECT_THROW(SELBOX(CFStr(w / "ws/p"), 11, CFStr("g"), 1, box, nsel, ntot, st), vm::base::ProcessExit);
    vm::BITCLS(map);
    ASSERT_FALSE(cap.messages().empty());
    EXPECT_EQ(cap.messages().front().severity, vm::base::Severity::Fatal) << cap.text();
    EXPECT_EQ(cap.messages().front().routine, restriction ? "SLPBX22" : "SELBOX");
    EXPECT_TRUE(cap.contains(restriction ? "Could not open region PAL file" : "Could not open RPL file")) << cap.text();
    vm::base::reset_messages();
  }
  SELCLR();
  SELEND();
}

namespace {

struct MapExtent {
  MapExtent(int type, const Box& b) {
    // No projection pair: the extent is in the coverage's coordinates.
    prj::PRJOFF(1);
    prj::PRJOFF(2);
    prj::set_map_setting(5, type);
    for (int i = 0; i < 4; ++i) prj::set_map_setting(23 + i, b.b[i]);
  }
  ~MapExtent() {
    for (int code : {5, 23, 24, 25, 26}) prj::set_map_setting(code, 0);
  }
};

std::set<int> walk_current() {
  std::set<int> got;
  for (int f = 0, guard = 0; guard < 200; ++guard) {
    SELNXT(f);
    if (f == 0) break;
    got.insert(f);
  }
  return got;
}

}  // namespace

// A negative class code gives the set restricted to the current map's
// extent: nodes tested one by one, labels through their bins; a code of 0
// or more gives the set back as it is saved.
TEST(MapExtentRestriction, NegativeCodesRestrictToTheMap) {
  vmfix::TempWorkspace polys(kPolygons), labels(description());
  ASSERT_TRUE(polys.ok() && labels.ok());
  const std::string p = polys / "ws/p", c = labels / "ws/c";
  int st = 0;
  gen::BINCOV(CFStr(p), 0, st);
  gen::BINCOV(CFStr(c), 0, st);
  SELINI();
  SELGAG(1);
  int nsel = -1, ntot = -1;
  {
    MapExtent map(0, Box{{4, -1, 6, 1}});
    SELMEM(CFStr(p), -4, CFStr(" "), nsel, ntot);
    EXPECT_EQ(nsel, 1);
    EXPECT_EQ(ntot, 2);
    EXPECT_EQ(walk_current(), std::set<int>{1});
    // Asked again for the same extent, the restricted set is kept.
    SELMEM(CFStr(p), -4, CFStr(" "), nsel, ntot);
    EXPECT_EQ(walk_current(), std::set<int>{1});
    // Unrestricted, the set no selection touched: every node.
    SELMEM(CFStr(p), 4, CFStr(" "), nsel, ntot);
    EXPECT_EQ(nsel, 0);
    EXPECT_EQ(ntot, 0);
  }
  {
    MapExtent map(0, Box{{0, 0, 2, 2}});
    SELMEM(CFStr(c), -1, CFStr(" "), nsel, ntot);
    const std::set<int> got = walk_current();
    for (int f : {1, 2, 3, 11, 12, 13, 21, 22, 23}) EXPECT_TRUE(got.count(f)) << f;
    EXPECT_FALSE(got.count(100));
    EXPECT_EQ(nsel, static_cast<int>(got.size()));
    EXPECT_EQ(ntot, kSide * kSide);
    // A saved set is cut to the extent: the labels of the bottom row.
    SELBOX(CFStr(c), 1, CFStr(" "), 2, Box{{0, 0, 9, 0}}.b, nsel, ntot, st);
    ASSERT_EQ(nsel, kSide);
    SELMEM(CFStr(c), -1, CFStr(" "), nsel, ntot);
    const std::set<int> row = walk_current();
    for (int f : {1, 2, 3}) EXPECT_TRUE(row.count(f)) << f;
    EXPECT_FALSE(row.count(10));
    EXPECT_GE(nsel, 3);
    SELMEM(CFStr(c), 1, CFStr(" "), nsel, ntot);
    EXPECT_EQ(nsel, kSide);
    EXPECT_EQ(walk_current().size(), static_cast<std::size_t>(kSide));
  }
  {
    // Another map type gives the set unrestricted.
    MapExtent map(1, Box{{0, 0, 2, 2}});
    SELMEM(CFStr(c), -1, CFStr(" "), nsel, ntot);
    EXPECT_EQ(nsel, kSide);
  }
  SELCLR();
  SELEND();
}
