// Loading label points, arcs, polygons and generate files into a TIN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "general/tin_build_driver.hpp"
#include "general/tin_load.hpp"
#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/selection_sets.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

constexpr const char* kCoverages = R"(workspace ws
coverage ws/hills precision=double
  tic 1 0 0
  bnd 0 0 100 100
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 20 80 0 0 0 0
  label 3 poly=0 : 50 50 0 0 0 0
  label 4 poly=0 : 90 20 0 0 0 0
  label 5 poly=0 : 70 70 0 0 0 0
  label 6 poly=0 : 30 40 0 0 0 0
  table pat
    item ELEV F 8 12 3
    item CLASS I 4 4 -1
    rec ELEV=12.5 CLASS=1
    rec ELEV=30 CLASS=2
    rec ELEV=-9998.9 CLASS=1
    rec ELEV=44 CLASS=1
    rec ELEV=7.25 CLASS=2
    rec ELEV=18 CLASS=1
coverage ws/holes precision=double
  tic 1 0 0
  bnd 0 0 100 100
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 20 20 0 0 0 0
  table pat
    item ELEV F 8 12 3
    rec ELEV=5
    rec ELEV=-9999.4
coverage ws/lines precision=double
  tic 1 0 0
  bnd 0 0 5000 2000
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1000 0, 1001 0, 5000 2000
  arc 2 from=2 to=3 left=0 right=0 : 0 100, 0 2000
  table aat
    item ELEV F 8 12 3
    rec ELEV=10
    rec ELEV=-9999
coverage ws/lake precision=double
  tic 1 0 0
  bnd 0 0 10 10
  arc 1 from=1 to=1 left=1 right=2 : 0 0, 0 10, 10 10, 10 0, 0 0
  arc 2 from=2 to=2 left=2 right=3 : 1 1, 1 2, 2 2, 2 1, 1 1
  arc 3 from=3 to=3 left=2 right=4 : 5 5, 5 6, 6 6, 6 5, 5 5
  pal box=0,0,10,10 : -1 1 2
  pal box=0,0,10,10 : 1 1 1, 0 0 0, -2 2 3, 0 0 0, -3 3 4
  pal box=1,1,2,2 : 2 2 2
  pal box=5,5,6,6 : 3 3 2
  table pat
    item ELEV F 8 12 3
    item KIND I 4 4 -1
    rec ELEV=0 KIND=0
    rec ELEV=100 KIND=8
    rec ELEV=1 KIND=0
    rec ELEV=1 KIND=0
)";

class TinLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws_.ok()) << ws_.error();
    EndTin(0);
    INIWRK();
    SELCLR();
    TINCLR();
    int handle = 0, st = 0;
    OpenScratchTin(handle, 1, st);
    ASSERT_EQ(st, 0);
    TINRNG();
  }
  void TearDown() override {
    SELCLR();
    EndTin(0);
  }
  // Loads one source; the break outputs land in the members.
  void load(const std::string& cov, int cls, const char* z, const char* sftype, const char* select,
            const std::string& file = "", double weed = 0, int breakUnit = 0) {
    std::string type(sftype);
    type.resize(128, ' ');
    const double clip[4] = {0, 0, 0, 0};
    LODXYZ(vm::CFStr(cov), cls, vm::CFStr(std::string_view(z)), vm::FStr(type, 128), weed, 0.0, clip, 0,
           vm::CFStr(std::string_view(select)), breakUnit, vm::CFStr(file), box_, z_, count_, barrier_);
    sftype_ = type;
  }
  std::string fatal_of(const std::function<void()>& f) {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(f(), ProcessExit);
    return cap.text();
  }
  vmfix::TempWorkspace ws_{kCoverages};
  double box_[4] = {0, 0, 0, 0};
  float z_[2] = {0, 0};
  int count_ = 0, barrier_ = 0;
  std::string sftype_;
};

TEST_F(TinLoad, ASelectionLoadsExactlyTheSelectedLabels) {
  load(ws_ / "ws/hills", 3, "ELEV", "", "CLASS = 1");
  ASSERT_EQ(TinItemInt(3), 4);
  EXPECT_FLOAT_EQ(TinItemFloat(9), -9998.9f);
  EXPECT_FLOAT_EQ(TinItemFloat(10), 44.0f);
  double box[4];
  GetTinParam(6, box);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{10, 10, 90, 50}));
  // Each node carries its type in its aux record: mass points.
  std::int32_t aux[2];
  GetTinAuxRecord(aux, 4);
  EXPECT_EQ(aux[0], 1);
  double x, y;
  GetTinNodeXY(x, y, 4);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  // The selection is cleared at the end: a second load takes every label.
  load(ws_ / "ws/hills", 3, "ELEV", "", "");
  EXPECT_EQ(TinItemInt(3), 10);
}

TEST_F(TinLoad, BadPointLoadsEndTheRun) {
  struct Case {
    std::string cov;
    const char *sftype, *select, *message;
  } cases[] = {
      {ws_ / "ws/holes", "", "", "Point feature with NODATA (LODPNT)."},
      {ws_ / "ws/hills", "NOSUCH", "", "Unable to get item NOSUCH from "},
      {ws_ / "ws/hills", "", "nosuch.sel", "Bad selection file name nosuch.sel (LODXYZ)."},
      {ws_ / "ws/hills", "", "CLASS = 9", "No features selected (LODXYZ)."},
      {ws_ / "ws/hills", "", "ELEV + 1 > ", "Bad selection file name ELEV + 1 > (LODXYZ)."},
      {ws_ / "ws/hills", "", "ELEV + 1", "Expression ELEV + 1 is not logical (LODXYZ)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string text = fatal_of([&] { load(c.cov, 3, "ELEV", c.sftype, c.select); });
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    SELCLR();
  }
  // A selection file that exists is read with the files' routine: nothing
  // is held from it yet, so nothing is selected.
  testkit::spit(ws_ / "old.sel", "x");
  const std::string text = fatal_of([&] { load(ws_ / "ws/hills", 3, "ELEV", "", (ws_ / "old.sel").c_str()); });
  EXPECT_NE(text.find("No features selected (LODXYZ)."), std::string::npos) << text;
}

// Arcs and label points together: both parts are opened before either is
// loaded, so a coverage without labels ends the load before any arc.
TEST_F(TinLoad, ArcsAndPointsAreOpenedBeforeTheFirstLoad) {
  const std::string text = fatal_of([&] { load(ws_ / "ws/lines", 4, "ELEV", "", ""); });
  EXPECT_NE(text.find("Unable to open LAB file for "), std::string::npos) << text;
  EXPECT_EQ(text.find("Loading arcs from coverage"), std::string::npos) << text;
  EXPECT_EQ(TinItemInt(3), 0);
}

TEST_F(TinLoad, ArcsOfBreakLinesGoToTheBreakRecordFile) {
  const std::string rec = ws_ / "breaks.rec";
  int unit = 0, st = 0;
  vm::VCREAT(vm::CFStr(rec), 2, 1, 2, 0, 0, unit, st);
  ASSERT_EQ(st, 0);
  MessageCapture cap;
  // Weed tolerance -1: a thousandth of the larger side of the box (5000).
  load(ws_ / "ws/lines", 2, "ELEV", "3", "", "", -1.0, unit);
  vm::VCLOSE(unit, st);
  EXPECT_TRUE(cap.contains("Weed tolerance set to 5.0000000..."));
  EXPECT_EQ(sftype_.substr(0, 9), "HARDLINE ");
  // Arc 2 has no z: written with its type negated and no nodes; the count
  // comes back negative.
  EXPECT_EQ(count_, -2);
  // Arc 1 keeps 3 of its 4 vertices (1001 0 lies within 5 of 1000 0).
  EXPECT_EQ(TinItemInt(3), 3);
  int type = 0, info[4];
  vm::VOPEN(vm::CFStr(rec), 1, 0, unit, type, info, st);
  ASSERT_EQ(st, 0);
  std::vector<std::int32_t> words(100);
  int recno = 0, len = 0;
  vm::VREAD(unit, recno, words.data(), 100, len, st);
  EXPECT_EQ(std::vector<std::int32_t>(words.begin(), words.begin() + 4), (std::vector<std::int32_t>{3, 3, 0, 0}));
  EXPECT_EQ(len, 4 + 4 * 3);
  vm::VREAD(unit, recno, words.data(), 100, len, st);
  EXPECT_EQ(len, 3);
  vm::VREAD(unit, recno, words.data(), 100, len, st);
  EXPECT_EQ(std::vector<std::int32_t>(words.begin(), words.begin() + 4), (std::vector<std::int32_t>{-3, 2, 0, 1}));
  vm::VCLOSE(unit, st);
  EXPECT_EQ(box_[0], 0);
  EXPECT_EQ(box_[2], 5000);
  EXPECT_EQ(z_[0], 10);
  EXPECT_EQ(z_[1], 10);
}

TEST_F(TinLoad, LinesWithoutBreakRecordFileBecomeNodes) {
  load(ws_ / "ws/lines", 2, "ELEV", "SOFTLINE", "");
  // Every vertex is a node; those of the arc without z carry -9999.
  EXPECT_EQ(TinItemInt(3), 6);
  EXPECT_EQ(TINNDZ(5), -9999.0f);
  std::int32_t aux[2];
  GetTinAuxRecord(aux, 5);
  EXPECT_EQ(aux[0], -2);
  EXPECT_EQ(TinItemFloat(9), 10.0f);
  const std::string text = fatal_of([&] { load(ws_ / "ws/lines", 2, "ELEV", "MASS", ""); });
  EXPECT_NE(text.find("Line feature 2 type 1 (MASS or REPLACE) has NODATA (LODLIN)."), std::string::npos) << text;
  const std::string poly = fatal_of([&] { load(ws_ / "ws/lines", 2, "ELEV", "HARDCLIP", ""); });
  EXPECT_NE(poly.find("Line feature 1 has invalid sftype 7 (LODLIN)."), std::string::npos) << poly;
}

TEST_F(TinLoad, GenerateFilesOfPointsAndLines) {
  testkit::spit(ws_ / "p.gen", "1 1 1 5\n1 2 1 6\n0 3 3 9\n1 2 2 7\nEND\n");
  load("", 3, "", "", "", ws_ / "p.gen");
  EXPECT_EQ(TinItemInt(3), 3);
  EXPECT_EQ(TinItemFloat(10), 7.0f);
  testkit::spit(ws_ / "l.gen", "10\n0 0\n1 1\nEND\n3\n5 5 1\n6 6 2\nEND\nEND\n");
  const std::string rec = ws_ / "b.rec";
  int unit = 0, st = 0;
  vm::VCREAT(vm::CFStr(rec), 2, 1, 2, 0, 0, unit, st);
  load("", 2, "", "", "", ws_ / "l.gen", 0, unit);
  vm::VCLOSE(unit, st);
  // The barrier goes to the file only; the hard line also becomes nodes.
  EXPECT_EQ(barrier_, 1);
  EXPECT_EQ(count_, 2);
  EXPECT_EQ(TinItemInt(3), 5);
  EXPECT_EQ(z_[0], 1.0f);
  EXPECT_EQ(z_[1], 2.0f);
}

TEST_F(TinLoad, AClipBoxKeepsLabelsOnItsEdge) {
  std::string type(128, ' ');
  const double clip[4] = {10, 10, 50, 50};
  LODXYZ(vm::CFStr(ws_ / "ws/hills"), 3, vm::CFStr("ELEV"), vm::FStr(type, 128), 0.0, 0.0, clip, 1, vm::CFStr(""), 0,
         vm::CFStr(""), box_, z_, count_, barrier_);
  EXPECT_EQ(TinItemInt(3), 3);  // (10,10) and (50,50) on the edge, (30,40) inside
}

TEST_F(TinLoad, APolygonWithTwoHolesGivesThreeClosedRings) {
  const std::string rec = ws_ / "rings.rec";
  int unit = 0, st = 0;
  vm::VCREAT(vm::CFStr(rec), 2, 1, 2, 0, 0, unit, st);
  load(ws_ / "ws/lake", 1, "ELEV", "KIND", "", "", 0, unit);
  vm::VCLOSE(unit, st);
  EXPECT_EQ(count_, 3);
  int type = 0, info[4];
  vm::VOPEN(vm::CFStr(rec), 1, 0, unit, type, info, st);
  ASSERT_EQ(st, 0);
  std::vector<std::int32_t> words(200);
  for (int ring = 2; ring >= 0; --ring) {
    int recno = 0, len = 0;
    vm::VREAD(unit, recno, words.data(), 200, len, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(words[0], 8);
    EXPECT_EQ(words[2], ring);
    const int n = words[1];
    double first[2], last[2];
    std::memcpy(first, words.data() + 4, sizeof first);
    std::memcpy(last, words.data() + 4 + 4 * (n - 1), sizeof last);
    EXPECT_EQ(first[0], last[0]);
    EXPECT_EQ(first[1], last[1]);
    vm::VREAD(unit, recno, words.data(), 200, len, st);
    EXPECT_EQ(len, n);
  }
  vm::VCLOSE(unit, st);
  // The erase polygon's vertices are nodes too, with the polygon's z.
  EXPECT_EQ(TinItemFloat(10), 100.0f);
}

TEST_F(TinLoad, NoPointsAndNoTinEndTheBuild) {
  const std::string text = fatal_of([&] {
    TBIACT();
    BLDTIN(vm::CFStr(std::string_view("x")), 0.0, 1.0f, 1, 1, 1, 0, 0);
  });
  EXPECT_NE(text.find("Cannot create Tin: No points were loaded."), std::string::npos) << text;
  EndTin(0);
  int st = 0;
  WriteTin(vm::CFStr(ws_ / "none"), st);
  EXPECT_EQ(st, -1);
}

}  // namespace
