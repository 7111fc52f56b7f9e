// Symbol windows without a window system: lists parsed, cells laid out and
// drawn, picks answered, marks for redrawing kept.
#include "mapcomp/symbol_windows.hpp"

#include <algorithm>
#include <set>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp/value_entries.hpp"
#include "mapcomp_fixture.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/shade.hpp"
#include "vmbase/zepaids.hpp"

namespace {

using Calls = std::vector<std::string>;

class SymbolWindows : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    mc::cmkcmn = mc::CmkCmn{};
    mc::install();
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    // Markers 3, 5 and 7 share one size and 9 is larger. Other numbers stay undefined, and the
    // tests use 4 and 99 as missing symbols.
    for (int n : {3, 5, 7}) ASSERT_EQ(mc::symbol_define("MARKER", n, "size-pair=0.2,0.1"), "");
    ASSERT_EQ(mc::symbol_define("MARKER", 9, "size-pair=0.3,0.4"), "");
    messages.clear();
  }
  void TearDown() override {
    mc::record_calls(false);
    vp::set_text_hooks({});
  }

  // Searches the fixed slots by window number. A reference has to be returned even when none
  // matches, so the failure is reported and slot 0 stands in.
  mc::SymbolWindow& window(int id) {
    for (mc::SymbolWindow& w : mc::symcmn.slot)
      if (w.window_id == id) return w;
    ADD_FAILURE() << "no symbol window " << id;
    return mc::symcmn.slot[0];
  }
  // A position of -2 or less marks a symbol that is not in the window. A listed symbol that does
  // not exist has -1, so it still counts as shown.
  std::set<int> shown(int id) {
    std::set<int> out;
    const mc::SymbolWindow& w = window(id);
    for (int k = 0; k < mc::kWindowSymbols; ++k)
      if (w.position[static_cast<std::size_t>(k)] > -2.0f) out.insert(k);
    return out;
  }
  // Counts by plain prefix: "SYWDRW" covers all windows, "SYWDRW 7104" just one.
  static int count(std::string_view prefix) {
    const Calls& c = mc::recorded_calls();
    return static_cast<int>(
        std::count_if(c.begin(), c.end(), [&](const std::string& s) { return s.starts_with(prefix); }));
  }
  static float h() { return mc::page_value(4); }
};

// Both ends are included; A above B gives an empty set.
std::set<int> range(int a, int b) {
  std::set<int> s;
  for (int k = a; k <= b; ++k) s.insert(k);
  return s;
}

TEST_F(SymbolWindows, ListsNameSymbolsAndRanges) {
  ASSERT_EQ(mc::sywopnC(2, "1,5-10,20", 1, 2, 7100), 0);
  std::set<int> want = range(5, 10);
  want.insert(1), want.insert(20);
  EXPECT_EQ(shown(7100), want);
  EXPECT_EQ(window(7100).current, -1);
  struct Case {
    const char* list;
    int status;
    std::set<int> want;
  };
  // A comma starts a new entry, and any of the other separators here joins numbers into a range.
  // So "5 10" is 5 to 10, and "5-10 12" stretches on to 12. A descending range is accepted but
  // names nothing.
  for (const Case& c : {Case{"5 10", 0, range(5, 10)}, Case{"10-5", 0, {}}, Case{"5-10 12", 0, range(5, 12)},
                        Case{"0,3", 0, {0, 3}}, Case{"0", 0, {0}}, Case{"3>7", 0, range(3, 7)}}) {
    EXPECT_EQ(mc::sywsetC(2, c.list, 1, 2, 7100), c.status) << c.list;
    EXPECT_EQ(shown(7100), c.want) << c.list;
  }
  // Refused words leave the window as it was.
  for (const char* bad : {"1036", "4,x", "2-1040"}) {
    // A number that is too high, alone or as the end of a range, and a word that is no number
    // refuse the whole list. The window keeps 3 to 7 from the last good one.
    EXPECT_EQ(mc::sywsetC(2, bad, 1, 2, 7100), -1) << bad;
    EXPECT_EQ(shown(7100), range(3, 7)) << bad;
  }
  EXPECT_EQ(mc::sywsetC(2, "1", 1, 2, 4242), -1);
  // Opening a window with a refused word keeps the ranges read before it.
  EXPECT_EQ(mc::sywopnC(2, "3,5-7,x,9", 1, 2, 7101), -1);
  std::set<int> kept = range(5, 7);
  kept.insert(3);
  EXPECT_EQ(shown(7101), kept);
}

TEST_F(SymbolWindows, CellsStackFromTheBottomAndMissingSymbolsTakeNoRoom) {
  ASSERT_EQ(mc::sywopnC(2, "0,3,5,99", 1, 2, 7101), 0);
  mc::record_calls(true);
  mc::SYWDRW(7101);
  const mc::SymbolWindow& w = window(7101);
  // Symbol 99 is listed but undefined: it has no cell, yet it is still distinguished from one that
  // was not asked for.
  EXPECT_EQ(w.position[99], -1.0f);
  std::array<float, 2> e3{}, e5{};
  int st = 0;
  // Gives the lower and upper extent of the marker about its reference point, so their difference
  // is the height it needs.
  mc::CMKGSZ(3, e3, st);
  mc::CMKGSZ(5, e5, st);
  // Symbol 5 at the bottom, 3 above it, the "None" band on top.
  const float y1 = 0.04f * h() + e5[1] - e5[0] + 0.25f * h();
  // The bottom margin is 0.04 of h() and a cell adds 0.25 to its marker, half of it below. Taking
  // off the lower extent turns the cell's edge into the marker's reference point.
  EXPECT_NEAR(w.position[5], 0.04f * h() + 0.125f * h() - e5[0], 1e-5);
  EXPECT_NEAR(w.position[3], y1 + 0.125f * h() - e3[0], 1e-5);
  // Above the cell of symbol 3 comes its own 0.25 of padding and then the "None" band, another
  // 0.25.
  EXPECT_NEAR(w.height, y1 + e3[1] - e3[0] + 0.25f * h() + 0.25f * h(), 1e-5);
  EXPECT_EQ(w.drawn[0], 1);
  EXPECT_EQ(w.drawn[3], 1);
  EXPECT_EQ(w.drawn[5], 1);
  EXPECT_EQ(w.drawn[99], 0);
  EXPECT_EQ(count("SETCANVASHEIGHT 7101"), 1);
  EXPECT_EQ(count("MARKER"), 2);
}

TEST_F(SymbolWindows, PicksFindTheCellUnderThePoint) {
  ASSERT_EQ(mc::sywopnC(2, "0,3,5", 1, 2, 7102), 0);
  mc::SYWDRW(7102);
  const mc::SymbolWindow& w = window(7102);
  mc::record_calls(true);
  struct Case {
    double y;
    int want;
  };
  // The first point lies in the "None" band at the top, and a point far above the window counts as
  // that band too. A height of 0.01 falls in the bottom margin of 0.04 and picks nothing.
  for (const Case& c : {Case{w.height - 0.1 * h(), 0}, Case{w.position[5], 5}, Case{w.position[3], 3},
                        Case{0.01 * h(), -1}, Case{w.height + 10.0, 0}}) {
    int symbol = 77;
    mc::SYWPCK(7102, 1.0, c.y, symbol);
    EXPECT_EQ(symbol, c.want) << c.y;
    int current = 77;
    mc::SYWKUR(7102, current);
    if (c.want >= 0) {
      EXPECT_EQ(current, c.want) << c.y;
    }
  }
  // Five picks were made, and the one that hit nothing moves no box.
  EXPECT_EQ(count("SETSYMBOLBOX 1 7102"), 4);
  int none = 0;
  mc::SYWKUR(4242, none);
  EXPECT_EQ(none, -1);
}

TEST_F(SymbolWindows, APickWindowShowsOneSymbol) {
  // The third argument, 2, opens a pick window. It keeps the first symbol of the list, which is
  // also its current one.
  ASSERT_EQ(mc::sywopnC(2, "7,3", 2, 2, 7103), 0);
  EXPECT_EQ(shown(7103), std::set<int>{7});
  int current = 0, status = 0;
  mc::SYWKUR(7103, current);
  EXPECT_EQ(current, 7);
  mc::record_calls(true);
  mc::SYWDRW(7103);
  EXPECT_EQ(count("SETWINDOWHEIGHT 7103"), 1);
  EXPECT_EQ(count("MARKER"), 1);
  int picked = 0;
  mc::SYWPCK(7103, 1.0, window(7103).position[7], picked);
  // Pointing at the symbol itself picks nothing in this kind of window; the choice changes through
  // SYWSEL.
  EXPECT_EQ(picked, -1);
  // Chosen: an existing symbol, a missing one, none.
  mc::SYWSEL(7103, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown(7103), std::set<int>{3});
  // An undefined symbol leaves the window without a current one, -1, while 0 is a valid choice
  // meaning none.
  mc::SYWSEL(7103, 99, status);
  mc::SYWKUR(7103, current);
  EXPECT_EQ(current, -1);
  mc::SYWSEL(7103, 0, status);
  mc::SYWKUR(7103, current);
  EXPECT_EQ(current, 0);
  mc::SYWSEL(7103, -2, status);
  EXPECT_EQ(status, -1);
}

TEST_F(SymbolWindows, OnlyChangesRedrawAndMarksFollowTheSymbolsShown) {
  ASSERT_EQ(mc::sywopnC(2, "3,5", 1, 2, 7104), 0);
  ASSERT_EQ(mc::sywopnC(2, "5", 2, 2, 7105), 0);
  ASSERT_EQ(mc::sywopnC(2, "7", 1, 2, 7106), 0);
  ASSERT_EQ(mc::sywopnC(1, "5", 1, 2, 7107), 0);
  // All windows are drawn first, so marks and redraws seen later come from the changes under test.
  for (int id : {7104, 7105, 7106, 7107}) mc::SYWDRW(id);
  mc::record_calls(true);
  // The same symbols in another order: nothing to redraw.
  EXPECT_EQ(mc::sywsetC(2, "5,3", 1, 2, 7104), 0);
  EXPECT_EQ(count("SYWDRW 7104"), 0);
  EXPECT_EQ(mc::sywsetC(2, "5,3,7", 1, 2, 7104), 0);
  EXPECT_EQ(mc::sywsetC(2, "3,5", 1, 2, 7104), 0);
  // Adding 7 and taking it away again are two changes, so two redraws.
  EXPECT_EQ(count("SYWDRW 7104"), 2);
  mc::recorded_calls().clear();
  // Marker 5 changes: the marker windows that show it are marked.
  mc::SYWMRK(2, 5);
  EXPECT_EQ(window(7104).redraw, 1);
  EXPECT_EQ(window(7105).redraw, 1);
  EXPECT_EQ(window(7106).redraw, 0);
  // Window 7107 also shows a 5, but it was opened for lines, so a change to marker 5 does not
  // concern it.
  EXPECT_EQ(window(7107).redraw, 0);
  // Redrawing the line windows clears every mark without drawing the
  // marker windows.
  mc::SYWRDR(1);
  EXPECT_EQ(count("SYWDRW"), 0);
  EXPECT_EQ(window(7104).redraw, 0);
  EXPECT_EQ(window(7105).redraw, 0);
  mc::SYWRDR(2);
  EXPECT_EQ(count("SYWDRW"), 0);
  mc::SYWMRK(2, 5);
  mc::SYWRDR(2);
  // Windows 7104 and 7105 show marker 5 and are redrawn; 7106 has no mark and is left alone.
  EXPECT_EQ(count("SYWDRW"), 2);
  EXPECT_EQ(window(7104).redraw, 0);
  // A marker definition changed through the symbol tables reaches the mark.
  ASSERT_EQ(mc::symbol_define("MARKER", 7, "size-pair=0.1,0.1"), "");
  mc::CMKSYM(7);
  mc::CMKROT(30.0f);
  // The library's entry must end at the same window slots as mc::SYWMRK, and 7106 is the window
  // that shows marker 7.
  vp::SYWMRK(2, 7);
  EXPECT_EQ(window(7106).redraw, 1);
}

TEST_F(SymbolWindows, ScrollingDrawsOnlyTheCellsNotDrawnYet) {
  ASSERT_EQ(mc::sywopnC(2, "3,5,7,9", 1, 2, 7108), 0);
  mc::SYWDRW(7108);
  mc::SymbolWindow& w = window(7108);
  // Clears the drawn flags by hand and keeps the layout, as if no cell had come into view yet.
  w.drawn.fill(0);
  mc::record_calls(true);
  // A strip 0.02 high around the reference point of marker 9 touches that one cell.
  mc::SYWDRP(w.position[9] - 0.01, w.position[9] + 0.01, 7108);
  EXPECT_EQ(w.drawn[9], 1);
  EXPECT_EQ(w.drawn[7], 0);
  EXPECT_EQ(count("MARKER"), 1);
  mc::SYWDRP(w.position[9] - 0.01, w.position[9] + 0.01, 7108);
  EXPECT_EQ(count("MARKER"), 1);
  mc::SYWDRP(0, w.height, 7108);
  // The full height adds the three cells still undrawn to the one already counted.
  EXPECT_EQ(count("MARKER"), 4);
  // What the drawing wrote goes out first: the command channel is closed
  // and opened again.
  vm::CMCLOS();
  // Every cell is drawn by now, so the channel must be opened again even when there is nothing
  // left to draw.
  mc::SYWDRP(0, w.height, 7108);
  EXPECT_TRUE(vm::command_channel_open());
}

TEST_F(SymbolWindows, ClosingFreesTheSlotAndDrawingRestoresTheSymbols) {
  ASSERT_EQ(mc::sywopnC(2, "3,5", 1, 2, 7109), 0);
  // Symbol 9 is not in the window. Drawing has to switch to 3 and 5 and must put back both the
  // current symbol and its scale.
  mc::CMKSYM(9);
  mc::CMKSCL(2.5f);
  mc::SYWDRW(7109);
  EXPECT_EQ(mc::VALCMK(6), 9.0f);
  EXPECT_EQ(mc::VALCMK(8), 2.5f);
  int status = 1;
  mc::SYWCLS(7109, status);
  EXPECT_EQ(status, 0);
  // The first close freed the slot, so the number is no longer known.
  mc::SYWCLS(7109, status);
  EXPECT_EQ(status, -1);
  int e = 5;
  // Symbol 0, the "None" entry, counts as existing although it was never defined.
  mc::SYWEXI(2, 0, e);
  EXPECT_EQ(e, 1);
  mc::SYWEXI(2, 4, e);
  EXPECT_EQ(e, 0);
  mc::SYWEXI(2, 9, e);
  EXPECT_EQ(e, 1);
  mc::SYWEXI(7, 9, e);
  EXPECT_EQ(e, 1);
}

}  // namespace
