// Markers kept apart through the overposting grids, and labels listed in
// the overflow area.
#include "mapcomp/overposting.hpp"

#include <algorithm>
#include <cmath>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp_fixture.hpp"
#include "vmbase/bitmap.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/occupancy_grid.hpp"
#include "vplib/symbols/overposting.hpp"

namespace {

using Calls = std::vector<std::string>;

class Overposting : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    mc::install();
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    mc::ovfcmn = mc::OvfCmn{};
    messages.clear();
  }
  void TearDown() override {
    mc::record_calls(false);
    vp::set_text_hooks({});
    mc::OVPINI();
  }

  // One class over BOX, on, with cells of 0.05; OVPRST makes its grids.
  void define_class(std::array<float, 4> box = {0, 0, 0, 0}) {
    vp::Ovpcmn& o = vp::ovpcmn;
    o.count = 1;
    o.classes[0].name.fill(' ');
    std::copy_n("OVERPOST1", 9, o.classes[0].name.begin());
    o.classes[0].box = box;
    o.classes[0].active = 1;
    o.cell_size = 0.05f;
    int status = 9;
    mc::OVPRST(1, "", status);
  }
  static int marker(double& x, double& y) {
    int status = 9;
    mc::OVPMRK(x, y, 0.2f, 0.2f, 0.0f, status);
    return status;
  }
};

TEST_F(Overposting, WithoutAClassNothingIsActive) {
  EXPECT_EQ(mc::QOVPST(), 0);
  double x = 5, y = 4;
  EXPECT_EQ(marker(x, y), 0);
  EXPECT_EQ(marker(x, y), 0);
  int status = 9;
  mc::OVPRST(0, "OVERPOST1", status);
  EXPECT_EQ(status, 9);
  EXPECT_TRUE(vp::ovpgrid_list().empty());
}

TEST_F(Overposting, MarkersAreMarkedRefusedOrMoved) {
  define_class();
  EXPECT_EQ(mc::QOVPST(), 1);
  ASSERT_EQ(vp::ovpgrid_list().size(), 2u);  // the class grid and the template
  vp::Ovpcmn& o = vp::ovpcmn;
  double x = 5, y = 4;
  EXPECT_EQ(marker(x, y), 0);  // marked
  // A second marker there: refused while the refuse switch is on.
  o.marker_refuse = 1;
  double bx = 5.05, by = 4;
  EXPECT_NE(marker(bx, by), 0);
  // Shifted to a free place within the search distances, and moved.
  o.marker_shift = 1;
  o.search = {1.0f, 1.0f};
  double sx = 5, sy = 4;
  EXPECT_EQ(marker(sx, sy), 0);
  EXPECT_TRUE(sx != 5 || sy != 4);
  EXPECT_LE(std::fabs(sx - 5), 1.0 + 1e-6);
  EXPECT_LE(std::fabs(sy - 4), 1.0 + 1e-6);
  // No room to move: refused with 7, or drawn where it stands.
  o.search = {0.04f, 0.02f};
  double rx = 5, ry = 4;
  EXPECT_EQ(marker(rx, ry), 7);
  o.marker_refuse = 0;
  EXPECT_EQ(marker(rx, ry), 0);
  EXPECT_EQ(rx, 5);
  EXPECT_EQ(ry, 4);
}

TEST_F(Overposting, MarkersOutsideTheClassAreNotTested) {
  // The class covers the right half of the page (its upper corner follows
  // the page size).
  define_class({5, 0, 0, 0});
  vp::ovpcmn.marker_refuse = 1;
  double x = 2, y = 4;
  EXPECT_EQ(marker(x, y), 0);
  EXPECT_EQ(marker(x, y), 0);
  // Inside the class the second one is blocked.
  double a = 8, b = 4;
  EXPECT_EQ(marker(a, b), 0);
  EXPECT_NE(marker(a, b), 0);
}

TEST_F(Overposting, ABlockOfAPlacedSymbolIsMarkedInPageUnits) {
  map_of({0, 0, 20, 15}, {0, 0, 10, 7.5});  // a page unit is two map units
  define_class();
  vp::ovpcmn.marker_refuse = 1;
  const double x[5] = {4, 6, 6, 4, 4}, y[5] = {4, 4, 5, 5, 4};
  vp::OVPBLK(5, x, y);
  // Page 2..3 by 2..2.5 is taken; page 4..6 by 4..5 (the map numbers) is not.
  double ax = 5, ay = 4.5;
  EXPECT_NE(marker(ax, ay), 0);
  double bx = 10, by = 9;
  EXPECT_EQ(marker(bx, by), 0);
}

TEST_F(Overposting, ANewPageClearsTheClassGrid) {
  define_class();
  vp::ovpcmn.marker_refuse = 1;
  double x = 3, y = 3;
  EXPECT_EQ(marker(x, y), 0);
  EXPECT_NE(marker(x, y), 0);
  vp::NEWPAG();
  EXPECT_EQ(marker(x, y), 0);
  int status = 9;
  mc::OVPRST(0, "ELSEWHERE", status);
  EXPECT_EQ(status, -1);
  mc::OVPRST(0, "OVERPOST1", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(marker(x, y), 0);
}

TEST_F(Overposting, LeadersAreDrawnFromTheMovedMarkerBackToItsPointWhileOn) {
  ASSERT_EQ(mc::symbol_define("LINE", 6, "type=8"), "");
  vp::CLNSYM(6);
  mc::record_calls(true);
  mc::LDRPNT(1, 2, 3, 4);
  const auto lines = [] {
    Calls out;
    for (const std::string& c : mc::recorded_calls())
      if (c.starts_with("LINE2 ")) out.push_back(c);
    return out;
  };
  EXPECT_TRUE(lines().empty());
  vp::install_leader_drawing();
  vp::ldrcmn.on = 1;
  vp::ldrcmn.symbol = 6;  // leaders are drawn with the leader settings' line symbol
  mc::LDRPNT(1, 2, 3, 4);
  vp::ldrcmn = vp::LdrCmn{};
  EXPECT_EQ(lines(), Calls{"LINE2 2 3 4 1 2"});
}

TEST_F(Overposting, OverflowValuesAndTheirRange) {
  mc::ovfcmn.mode = 3;
  mc::ovfcmn.line_spacing = 0.25f;
  EXPECT_EQ(mc::VALOVF(7), 3.0);
  EXPECT_EQ(mc::VALOVF(6), 0.25);
  EXPECT_EQ(mc::VALOVF(1), 0.0);
  EXPECT_THROW(mc::VALOVF(8), vm::base::ProcessExit);
  EXPECT_TRUE(messages.contains("BAD KINFO (VALOVF)")) << messages.text();
}

class OverflowText : public Overposting {
 protected:
  void SetUp() override {
    Overposting::SetUp();
    ASSERT_EQ(mc::symbol_define("TEXT", 4, "drawing-mode=0 size-pair=0.1,0.2"), "");
    vp::CTXSYM(4);
    vp::CTXPOS(3);
  }
  static Calls texts() {
    Calls out;
    for (const std::string& c : mc::recorded_calls())
      if (c.starts_with("CTEXT ")) out.push_back(c);
    return out;
  }
  void expect_restored() {
    EXPECT_EQ(vp::VALCTX(5), 4.0);
    EXPECT_EQ(vp::VALCTX(7), 3.0);
    int free = 0, status = 0;
    vp::CTXSCR(free, status);
    EXPECT_EQ(free, vp::kFirstScratchSymbol);
  }
};

TEST_F(OverflowText, WithoutAListAreaTheTextGoesAtTheFeature) {
  mc::record_calls(true);
  mc::OVFTXT(12, 2.0, 3.0, "ROAD", 4);
  EXPECT_EQ(texts(), Calls{"CTEXT 4 ROAD"});
  expect_restored();
  mc::ovfcmn.mode = 1;
  mc::recorded_calls().clear();
  mc::OVFTXT(12, 2.0, 3.0, "ROAD", 4);
  EXPECT_TRUE(texts().empty());
}

TEST_F(OverflowText, ListedLabelsGetANumberAtTheFeatureAndOneListLine) {
  mc::OvfCmn& o = mc::ovfcmn;
  o.column_width = 2.0f;
  o.area_height = 1.0f;
  o.area_top = 7.0f;
  o.number_width = 0.3f;
  o.line_spacing = 0.1f;
  o.position = {0.5f, 7.0f};
  vm::BITCRE(o.listed);
  mc::record_calls(true);
  mc::OVFTXT(5, 2.0, 3.0, "RIVER", 5);
  EXPECT_EQ(texts(), (Calls{"CTEXT 1 5", "CTEXT 1 5", "CTEXT 5 RIVER"}));
  EXPECT_NEAR(o.position[1], 7.0 - 0.2 - 0.1, 1e-5);
  // Listed already: only the number at the feature.
  mc::recorded_calls().clear();
  mc::OVFTXT(5, 2.5, 3.5, "RIVER", 5);
  EXPECT_EQ(texts(), Calls{"CTEXT 1 5"});
  // Lines that would end below the area start the next column.
  for (int id = 6; id <= 9; ++id) mc::OVFTXT(id, 1.0, 1.0, "X", 1);
  EXPECT_FLOAT_EQ(o.position[0], 2.5f);
  expect_restored();
  vm::BITCLS(o.listed);
}

TEST_F(OverflowText, NoFreeScratchSymbolEndsTheRun) {
  for (int s = vp::kFirstScratchSymbol; s <= vp::kLastScratchSymbol; ++s) {
    int status = 0;
    vp::ctx_define_template(s, status);
    ASSERT_EQ(status, 0);
  }
  mc::record_calls(true);
  EXPECT_THROW(mc::OVFTXT(5, 2.0, 3.0, "RIVER", 5), vm::base::ProcessExit);
  EXPECT_TRUE(texts().empty());
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().back().severity, vm::base::Severity::Fatal) << messages.text();
  EXPECT_TRUE(messages.contains("NO FREE SCRATCH TEXT SYMBOLS")) << messages.text();
  EXPECT_EQ(vp::VALCTX(5), 4.0) << "the current symbol is not changed";
  for (int s = vp::kFirstScratchSymbol; s <= vp::kLastScratchSymbol; ++s) vp::CTXDEL(s);
}

}  // namespace
