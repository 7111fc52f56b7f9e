// Drawing and listing the selected features of a library layer tile by
// tile, group-by listing, and grouped annotation text.
#include "seldraw/layer_drawing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing_fixture.hpp"
#include "mapcomp/overposting.hpp"
#include "vmbase/cliaids.hpp"
#include "vplib/featdraw/feature_drawing.hpp"
#include "seldraw/group_drawing.hpp"
#include "selsys/group_by.hpp"
#include "selsys/key_file_selection.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/sorted_ids.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vmbase/bitmap.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/workspaces.hpp"

namespace {

using vm::CFStr;

// LIB1: tiles t01 (code P), t02 (N) and t03 (P) of layer ROADS, points
// with CODE and NUM; t01 and the layer's template have the annotation
// subclass STREETS.
std::string description(const std::string& root) {
  std::string d =
      "workspace maplibs\n"
      "table maplibs!LIBRARIES\n"
      "  item NAME C 32 32 -1\n"
      "  item LOCATION C 128 128 -1\n"
      "  rec NAME=\"LIB1\" LOCATION=\"" +
      root +
      "/lib1\"\n"
      "workspace scratch\n"
      "workspace lib1\n"
      "coverage lib1/index precision=single\n"
      "  bnd 0 0 100 100\n"
      "  table pat\n"
      "    item ROADS C 1 1 -1\n"
      "    item LOCATION C 128 128 -1\n"
      "    rec ROADS=\"P\" LOCATION=\"outside\"\n"
      "    rec ROADS=\"P\" LOCATION=\"t01\"\n"
      "    rec ROADS=\"N\" LOCATION=\"t02\"\n"
      "    rec ROADS=\"P\" LOCATION=\"t03\"\n"
      "table lib1!LAYERS\n"
      "  item NAME C 16 16 -1\n"
      "  item COVERAGE C 32 32 -1\n"
      "  rec NAME=\"ROADS\" COVERAGE=\"roads\"\n";
  auto coverage = [&](const std::string& path, const std::vector<std::array<int, 2>>& feats, bool anno) {
    d += "coverage " + path + " precision=single\n";
    for (std::size_t i = 0; i < feats.size(); ++i) {
      const std::string n = std::to_string(i + 1), x = std::to_string(10 * (i + 1));
      d += "  label " + n + " poly=0 : " + x + " 50 0 0 0 0\n";
    }
    if (anno) d += "  anno streets id=1 level=1 symbol=1 height=2.5 \"Main St\" : 10 10, 20 10\n";
    d += "  table pat\n    item CODE I 4 4 -1\n    item NUM I 4 4 -1\n";
    for (const auto& f : feats) d += "    rec CODE=" + std::to_string(f[0]) + " NUM=" + std::to_string(f[1]) + "\n";
  };
  coverage("lib1/roads", {{0, 0}}, true);
  d += "workspace lib1/t01\n";
  coverage("lib1/t01/roads", {{5, 1}, {5, 2}, {7, 3}, {8, 4}}, true);
  d += "workspace lib1/t02\n";
  coverage("lib1/t02/roads", {{5, 1}}, false);
  d += "workspace lib1/t03\n";
  coverage("lib1/t03/roads", {{7, 1}, {5, 2}, {9, 3}}, false);
  return d;
}

class LayerDrawing : public drawing_test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_TRUE(root.ok()) << root.error();
    saved_dir = std::filesystem::current_path();
    const char* old = std::getenv("VOKHOME");
    had_home = old != nullptr;
    if (old) saved_home = old;
    ::setenv("VOKHOME", root.path().c_str(), 1);
    std::string err;
    ASSERT_TRUE(vmfix::build(description(root.path().string()), root.path(), err)) << err;
    int st = 0;
    vok::WRKSET(CFStr(root / "scratch"), st);
    sel::LIBINI();
    ASSERT_EQ(sel::liballC("lib1"), 0);
    map_and_symbols();
    t01 = root / "lib1/t01/roads";
    t02 = root / "lib1/t02/roads";
    t03 = root / "lib1/t03/roads";
  }
  void TearDown() override {
    sel::lslfinC();
    sel::GBYCLR();
    sel::LIBFIN();
    std::filesystem::current_path(saved_dir);
    if (had_home) ::setenv("VOKHOME", saved_home.c_str(), 1);
    else ::unsetenv("VOKHOME");
    DrawingTest::TearDown();
  }
  // The recorded calls of NAME, the leading name left off.
  std::vector<std::string> recorded(std::string_view name) const {
    std::vector<std::string> out;
    for (const std::string& c : calls(std::string(name) + " ")) out.push_back(c.substr(name.size() + 1));
    return out;
  }
  void select(const std::string& expression, int mode = 2) {
    int st = 0;
    sel::LEQSEL(CFStr("LIB1.ROADS"), 1, CFStr(" "), mode, CFStr(expression), st);
    ASSERT_EQ(st, 0) << expression;
  }
  static std::vector<int> selected(const std::string& cov) {
    int nsel = 0, ntot = 0;
    sel::selmemC(cov.c_str(), 1, "", &nsel, &ntot);
    std::vector<int> got;
    for (int f = 0;;) {
      sel::selnxtC(&f);
      if (f <= 0) break;
      got.push_back(f);
    }
    return got;
  }

  vmfix::TempWorkspace root;
  std::string saved_home;
  bool had_home = false;
  std::filesystem::path saved_dir;
  std::string t01, t02, t03;
};

TEST_F(LayerDrawing, EachVisitedTileIsDrawnOnceAndACoverageAsItself) {
  mc::record_calls(true);
  int st = -1;
  sel::LDWPNT(CFStr("LIB1.ROADS"), 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(recorded("FDWPNT"), (std::vector<std::string>{t01 + " 1", t03 + " 1"}));
  EXPECT_FALSE(lines().empty() && requests.empty()) << "nothing reached the device";
  // No scan is left open.
  char name[256];
  EXPECT_EQ(sel::lslnxtC(name), 1);

  mc::recorded_calls().clear();
  sel::LDWPNT(CFStr(t03), 0, st);
  EXPECT_EQ(recorded("FDWPNT"), std::vector<std::string>{t03 + " 0"});

  // Nodes with their item; a class the layer lacks draws nothing.
  mc::recorded_calls().clear();
  sel::LDWNOD(CFStr("LIB1.ROADS"), -1, CFStr("ANGLE"), st);
  sel::LDWARC(CFStr("LIB1.ROADS"), 0, st);
  EXPECT_TRUE(recorded("FDWARC").empty());
  EXPECT_EQ(sel::lslnxtC(name), 1);
}

void no_redraw(int) {}

TEST_F(LayerDrawing, LinkedCanvasesAreEachDrawn) {
  // A workstation, where canvases can be opened.
  open_device(9999);
  map_and_symbols();
  int second = 0, st = 1;
  mc::CANCRE("", 0, mc::CanvasPlace{}, 1, no_redraw, second, st);
  ASSERT_EQ(st, 0) << messages.text();
  mc::CANKUR(1, st);
  mc::CANDRW(1);
  mc::record_calls(true);
  sel::LDWPOL(CFStr("LIB1.ROADS"), st);
  sel::LDWPNT(CFStr("LIB1.ROADS"), 0, st);
  // Without an overflow listing the canvas loop makes one pass: each tile
  // is drawn once, and its markers reach both canvases.
  std::vector<std::string> tiles;
  int first = 0, second_drawn = 0;
  for (const std::string& c : mc::recorded_calls()) {
    if (c.starts_with("FDWPNT")) tiles.push_back(c);
    first += c == "CANVAS 1";
    second_drawn += c == "CANVAS 2";
  }
  EXPECT_EQ(tiles, (std::vector<std::string>{"FDWPNT " + t01 + " 0", "FDWPNT " + t03 + " 0"}));
  EXPECT_GT(first, 0);
  EXPECT_EQ(first, second_drawn);
  EXPECT_EQ(vp::VALCAN(2), 1);
}

TEST_F(LayerDrawing, ARegionSubclassThatACoverageLacks) {
  mc::record_calls(true);
  int st = 0;
  sel::LDWREG(CFStr(t01), CFStr("lakes"), st);
  const auto regions = recorded("FDWREG");
  if (!regions.empty()) {
    EXPECT_EQ(st, -6);
    EXPECT_TRUE(messages.contains("Region subclass lakes does not exist")) << messages.text();
    EXPECT_TRUE(messages.contains("within the specified cover"));
    EXPECT_TRUE(messages.contains("or has incomplete topology."));
  }
  // A reference that names no library draws nothing.
  mc::recorded_calls().clear();
  sel::LDWREG(CFStr("NOLIB.ROADS"), CFStr("lakes"), st);
  EXPECT_TRUE(recorded("FDWREG").empty());
}

TEST_F(LayerDrawing, AnnotationOfOneSubclassOrEveryOne) {
  mc::record_calls(true);
  sel::TextValues v;
  v.levels = 2;
  v.symbol = 3;
  int st = -1;
  sel::LANTXT(CFStr("LIB1.ROADS"), CFStr("streets"), v, st);
  EXPECT_EQ(st, 0);
  // Only the tile that has the subclass.
  EXPECT_EQ(recorded("ANNTXT"), std::vector<std::string>{t01 + " streets  2 0 3 0"});
  mc::recorded_calls().clear();
  sel::LANTXT(CFStr("LIB1.ROADS"), CFStr("*"), v, st);
  EXPECT_EQ(recorded("ANNTXT"), (std::vector<std::string>{t01 + " *  2 0 3 0", t03 + " *  2 0 3 0"}));
  // A coverage: the text reader runs on it once.
  mc::recorded_calls().clear();
  sel::LANTXT(CFStr(t01), CFStr("streets"), v, st);
  EXPECT_EQ(recorded("ANNTXT"), std::vector<std::string>{t01 + " streets  2 0 3 0"});
  char name[256];
  EXPECT_EQ(sel::lslnxtC(name), 1);
}

// With capture on the text is captured in one pass under a captured cover
// record of its own; a capture that cannot take the record is switched off.
TEST_F(LayerDrawing, AnnotationCapturedInOnePass) {
  sel::TextValues v;
  int st = -1;
  mc::record_calls(true);
  vp::capture_host() = {};
  vp::cap_init(1, {0, 0, 100, 100});
  sel::VXSCAP(1);
  sel::LANTXT(CFStr("LIB1.ROADS"), CFStr("streets"), v, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(recorded("ANNTXT").size(), 1u);
  EXPECT_TRUE(messages.contains("Element 1")) << messages.text();
  ASSERT_FALSE(vp::capture_state().list.empty());
  EXPECT_EQ(vp::capture_state().list.back()->className, "STREETS");
  EXPECT_EQ(sel::VXQCAP(), 1);
  vp::cap_clist_free();

  // No capture started: refused, and capture goes off.
  vp::capture_state_mutable().started = false;
  mc::recorded_calls().clear();
  sel::LANTXT(CFStr("LIB1.ROADS"), CFStr("streets"), v, st);
  EXPECT_TRUE(messages.contains("Error in cap_clist_init"));
  EXPECT_EQ(sel::VXQCAP(), 0);
  EXPECT_TRUE(recorded("ANNTXT").empty());
  char name[256];
  EXPECT_EQ(sel::lslnxtC(name), 1);
}

TEST_F(LayerDrawing, ListingGoesThroughEveryTilesSelectedSet) {
  select("CODE = 5");
  mc::record_calls(true);
  int listed = 0, wrote = 0, st = -1;
  std::vector<std::string> report;
  const auto sink = vm::base::set_report_sink([&](std::string_view line) {
    report.emplace_back(line);
    return 0;
  });
  sel::LLISTI(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr("CODE NUM"), 2, 1, listed, wrote, st);
  vm::base::set_report_sink(sink);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(recorded("ILISTI"),
            (std::vector<std::string>{t01 + " 1  CODE NUM 2 1 : 1 2", t03 + " 1  CODE NUM 2 1 : 2"}));
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(wrote, 1);
  // Each tile's header, then its selected records with their values.
  const std::string header = "$RECNO   CODE NUM";
  EXPECT_EQ(report,
            (std::vector<std::string>{header, "       1 5    1", "       2 5    2", header, "       2 5    2"}));
  // An item the table lacks: no header, no listing.
  sel::LLISTI(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr("NOPE"), 1, 1, listed, wrote, st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(wrote, 0);
  EXPECT_TRUE(messages.contains("Item NOPE not found")) << messages.text();

  // The second feature alone; a reader that asks to stop.
  report.clear();
  int stop = 0;
  const auto keep = vm::base::set_report_sink([&](std::string_view line) {
    report.emplace_back(line);
    return stop;
  });
  int started = 0;
  vp::ILISTI(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr("CODE"), 1, 1, 2, 2, started, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(report, (std::vector<std::string>{"$RECNO   CODE", "       2 5"}));
  stop = 1;
  vp::ILISTI(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr("CODE"), 1, 1, 0, 0, started, st);
  EXPECT_EQ(st, -3);
  vm::base::set_report_sink(keep);
  vm::P23END();
}

TEST_F(LayerDrawing, GroupListingWithAndWithoutARule) {
  int map = 0;
  vm::BITCRE(map);
  vm::BITSET(1, 1, map);
  vm::BITSET(3, 1, map);
  mc::record_calls(true);
  int st = -1;
  // No rule: the records of the tile that the bit map holds.
  sel::GBYLST(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr(t01), CFStr("CODE"), 1, 0, map, st);
  EXPECT_EQ(st, 0);
  const auto plain = recorded("MERLST2");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NE(plain[0].find("CODE 1 0 : 1 3"), std::string::npos) << plain[0];

  // A rule on CODE: features 1 (CODE 5) and 3 (CODE 7) of t01 take every
  // feature of codes 5 and 7 in every tile; the caller's selection is back
  // afterwards.
  select("NUM = 3");
  const std::vector<int> before1 = selected(t01), before3 = selected(t03);
  sel::GBYADD(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr("CODE"), 0, st);
  ASSERT_EQ(st, 0);
  mc::recorded_calls().clear();
  sel::GBYLST(CFStr("LIB1.ROADS"), 1, CFStr(" "), CFStr(t01), CFStr("CODE"), 1, 0, map, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(recorded("ILISTI"), (std::vector<std::string>{t01 + " 1  CODE 1 0 : 1 2 3", t03 + " 1  CODE 1 0 : 1 2"}));
  // Erased and drawn again: two passes over the visited tiles.
  EXPECT_EQ(recorded("FDWPNT").size(), 4u);
  EXPECT_EQ(selected(t01), before1);
  EXPECT_EQ(selected(t03), before3);
  vm::BITCLS(map);
}

TEST_F(LayerDrawing, GroupedTextKeepsTheFirstTextOfAGroup) {
  mc::ovfcmn.mode = 1;
  int st = -1;
  // Classes 0 and 8 never start grouped text; nor does a class without a rule.
  sel::GBYTXT(CFStr(t01), 8, CFStr(" "), st);
  EXPECT_EQ(sel::grouped_text().active, 0);
  sel::GBYTXT(CFStr(t01), 1, CFStr(" "), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(sel::grouped_text().active, 0);

  sel::GBYADD(CFStr(t01), 1, CFStr(" "), CFStr("CODE"), 0, st);
  ASSERT_EQ(st, 0);
  sel::GBYTXT(CFStr(t01), 1, CFStr(" "), st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(sel::grouped_text().active, 1);
  sel::GBYTXA(CFStr(t01));
  ASSERT_GT(sel::grouped_text().table, 0);
  // Features 1 and 2 are of group 5, 3 of 7, 4 of 8.
  EXPECT_EQ(sel::GBYTXQ(1), 1);
  sel::GBYTXS(1, 1.5, 2.5, 1, CFStr("A"), st);
  EXPECT_EQ(st, 0);
  sel::GBYTXS(2, 3.0, 4.0, 1, CFStr("B"), st);
  EXPECT_EQ(sel::GBYTXQ(2), 1);
  sel::GBYTXD(3);
  EXPECT_EQ(sel::GBYTXQ(3), 0);
  sel::GBYTXS(4, 5.0, 6.0, 1, CFStr("D"), st);
  sel::GBYTXD(4);
  EXPECT_EQ(sel::GBYTXQ(4), 0);
  sel::GBYTXS(4, 5.0, 6.0, 1, CFStr("E"), st);
  mc::record_calls(true);
  sel::GBYTXE();
  EXPECT_EQ(recorded("OVFTXT"), std::vector<std::string>{"1 1.5 2.5 A"});
  EXPECT_EQ(sel::grouped_text().active, 0);
  // Inactive: every text may be drawn, none is deferred.
  EXPECT_EQ(sel::GBYTXQ(3), 1);
  sel::GBYTXS(3, 0, 0, 1, CFStr("C"), st);
  EXPECT_EQ(st, -1);
  // Starting the rules anew ends grouped text.
  sel::GBYTXT(CFStr(t01), 1, CFStr(" "), st);
  ASSERT_EQ(sel::grouped_text().active, 1);
  sel::GBYINI();
  EXPECT_EQ(sel::grouped_text().active, 0);
  EXPECT_TRUE(sel::group_rules().empty());
}

TEST(SortedListing, TheSwitchAndTheEntriesByValue) {
  sel::APSINI();
  sel::APSLST(1);
  EXPECT_EQ(sel::apsrt.listing, 1);
  sel::APSLST(0);
  EXPECT_EQ(sel::apsrt.listing, 0);
  int count = -1;
  EXPECT_EQ(sel::apssekC("nosuch", 1, "", &count), 0);
  EXPECT_EQ(count, 0);
  int f = 0;
  EXPECT_EQ(sel::apsgetC(&f), 1);
  EXPECT_EQ(f, -1);
  sel::APSEND();
}

}  // namespace

namespace {

// Route 1 along arcs 1 and 2, routes 2 and 3 on the halves of arc 3.
std::string routes() {
  using drawing_test::arc_line;
  std::string d = "workspace ws\ncoverage ws/rt precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  d += arc_line({1, 1, 2, 0, 0, {{10, 10}, {30, 10}}});
  d += arc_line({2, 2, 3, 0, 0, {{30, 10}, {50, 10}}});
  d += arc_line({3, 4, 5, 0, 0, {{10, 50}, {90, 50}}});
  d += "  table sec hwy\n"
       "    rec ROUTELINK#=1 ARCLINK#=1 F-MEAS=0 T-MEAS=10 F-POS=0 T-POS=100\n"
       "    rec ROUTELINK#=1 ARCLINK#=2 F-MEAS=10 T-MEAS=20 F-POS=0 T-POS=100\n"
       "    rec ROUTELINK#=2 ARCLINK#=3 F-MEAS=0 T-MEAS=5 F-POS=0 T-POS=50\n"
       "    rec ROUTELINK#=3 ARCLINK#=3 F-MEAS=40 T-MEAS=60 F-POS=50 T-POS=100\n";
  d += "  table rat hwy\n    item SYM I 4 4 -1\n"
       "    rec HWY#=1 HWY-ID=30 SYM=5\n"
       "    rec HWY#=2 HWY-ID=10 SYM=1\n"
       "    rec HWY#=3 HWY-ID=20 SYM=5\n";
  return d;
}

class LayerRoutes : public drawing_test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_TRUE(w.ok()) << w.error();
    map_and_symbols();
    sel::lsliniC();
  }
  void TearDown() override {
    sel::lslfinC();
    DrawingTest::TearDown();
  }
  vmfix::TempWorkspace w{routes()};
  std::string cov = w / "ws/rt";
};

TEST_F(LayerRoutes, RoutesAndSectionsOfACoverage) {
  mc::record_calls(true);
  int st = -1;
  sel::LDWRLN(CFStr(cov), CFStr("hwy"), CFStr("SYM"), CFStr(" "), CFStr(" "), CFStr(" "), st);
  EXPECT_EQ(st, 0) << messages.text();
  EXPECT_EQ(calls("CDWRLN "), std::vector<std::string>{"CDWRLN " + cov + " hwy SYM   "});
  const std::size_t routes_drawn = lines().size();
  EXPECT_GE(routes_drawn, 3u);
  requests.clear();
  sel::LDWSLN(CFStr(cov), CFStr("hwy"), CFStr(" "), CFStr(" "), CFStr(" "), CFStr(" "), st);
  EXPECT_EQ(st, 0) << messages.text();
  EXPECT_EQ(calls("CDWSLN ").size(), 1u);
  EXPECT_GE(lines().size(), 4u) << "every section";
  // A route system the coverage lacks: nothing is drawn.
  mc::recorded_calls().clear();
  requests.clear();
  sel::LDWRLN(CFStr(cov), CFStr("nosuch"), CFStr(" "), CFStr(" "), CFStr(" "), CFStr(" "), st);
  EXPECT_TRUE(calls("CDWRLN ").empty());
  EXPECT_TRUE(lines().empty());
  char name[256];
  EXPECT_EQ(sel::lslnxtC(name), 1);
}

}  // namespace
