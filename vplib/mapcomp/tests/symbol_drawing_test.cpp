// Markers and lines drawn with the current symbols: what reaches the kernel
// and the line generators.
#include "mapcomp/symbol_drawing.hpp"

#include <algorithm>
#include <functional>
#include <sstream>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp_fixture.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/shade.hpp"

namespace {

using Calls = std::vector<std::string>;

class SymbolDrawing : public MapComp {
 protected:
  // The current line and marker settings are globals that outlive a test, so they are put back to
  // their defaults first. Recording starts last and leaves the setup's own calls out.
  void SetUp() override {
    MapComp::SetUp();
    vp::clncmn = vp::Clncmn{};
    mc::cmkcmn = mc::CmkCmn{};
    mc::line_drawing() = mc::LineDrawing{};
    mc::install();
    // Map units are page inches.
    map_of({0, 0, 10, 7.5}, {0, 0, 10, 7.5});
    mc::record_calls(true);
  }
  void TearDown() override {
    mc::record_calls(false);
    vp::set_text_hooks({});
  }

  // A second definition under the same number adds a row and does not replace the first. A failed
  // assertion here ends only this helper, and the test goes on.
  void define(std::string_view kind, int n, std::string_view fields) {
    ASSERT_EQ(mc::symbol_define(kind, n, fields), "") << kind << " " << fields;
  }

  // The recorded calls whose name is NAME.
  static Calls named(std::string_view name) {
    // Accepts the bare name as well as name and blank, because calls such as GRPBEG carry no
    // arguments.
    Calls out;
    for (const std::string& c : mc::recorded_calls())
      if (c.starts_with(std::string(name) + " ") || c == name) out.push_back(c);
    return out;
  }
  // Index of the first call that begins with NAME, or -1. This is a plain prefix match, so
  // arguments may be part of NAME.
  static long position(std::string_view name) {
    const Calls& c = mc::recorded_calls();
    const auto it = std::find_if(c.begin(), c.end(), [&](const std::string& s) { return s.starts_with(name); });
    return it == c.end() ? -1 : it - c.begin();
  }

  // With N zero the count comes from the coordinates; a negative N draws the points in reverse.
  // The status starts at 9, so a result that was never written cannot pass for 0 or -1.
  int line(std::initializer_list<double> xy, int n = 0) {
    const std::vector<double> v(xy);
    int status = 9;
    mc::CLINE(n != 0 ? n : static_cast<int>(v.size() / 2), v, status);
    return status;
  }
};

TEST_F(SymbolDrawing, LineRowsReachTheirGenerators) {
  struct Case {
    const char* row;
    const char* expect;  // the first call that draws
    const char* absent;
  };
  // LINE2 records the point count, then the first and last point. A plain type 8 row goes straight
  // there, while the same type with an offset goes through HRDLIN instead.
  const Case cases[] = {
      {"type=8 offset=0 interval=0 width=0.02", "LINE2 3 1 1 3 1", "CLNDRW"},
      {"type=8 offset=0.01", "HRDLIN 0.01 0", "LINE2"},
      {"type=4 interval=2 width=0.1", "HZDLIN 3 0.1 0 1 ", "LINE2"},
      {"type=7 pattern-number=7 width=0.2 interval=1", "MRKLIN 7 0.2 0 1 ", "LINE2"},
      {"type=12", "CLNDRW 12", "LINE2"},
  };
  int n = 1;
  for (const Case& c : cases) {
    // Each row gets its own symbol number; under one number the rows would pile up and be drawn
    // together.
    define("line", n, c.row);
    vp::CLNSYM(n++);
    mc::record_calls(true);
    EXPECT_EQ(line({1, 1, 2, 1, 3, 1}), 0) << c.row;
    const Calls& calls = mc::recorded_calls();
    const bool found =
        std::any_of(calls.begin(), calls.end(), [&](const std::string& s) { return s.starts_with(c.expect); });
    EXPECT_TRUE(found) << c.row << "\n" << testing::PrintToString(calls);
    EXPECT_EQ(position(c.absent), -1) << c.row;
    // Whatever the generator, the group must enclose the whole drawing, so its calls are the first
    // and the last.
    EXPECT_EQ(calls.front(), "GRPBEG") << c.row;
    EXPECT_EQ(calls.back(), "GRPEND") << c.row;
  }
  // Type 12 has no generator.
  for (const char* g : {"HRDLIN", "HZDLIN", "DBLLIN", "DOTLIN", "MRKLIN"}) EXPECT_EQ(position(g), -1) << g;
}

TEST_F(SymbolDrawing, LineDirectionPartsAndStatus) {
  define("line", 3, "type=8");
  vp::CLNSYM(3);
  // Count -3 starts at (3, 3) and ends at (1, 1), as the recorded call shows.
  EXPECT_EQ(line({1, 1, 2, 2, 3, 3}, -3), 0);
  EXPECT_EQ(named("LINE2"), Calls{"LINE2 3 3 3 1 1"});
  // Too few points, an undefined or no current symbol.
  mc::record_calls(true);
  EXPECT_EQ(line({1, 1}), -1);
  EXPECT_TRUE(named("LINE2").empty());
  // Symbol 4 was never defined and gives -1, whereas 0 means no current symbol: nothing is drawn,
  // but the status is 0.
  vp::CLNSYM(4);
  EXPECT_EQ(line({1, 1, 2, 2}), -1);
  vp::CLNSYM(0);
  EXPECT_EQ(line({1, 1, 2, 2}), 0);
  EXPECT_TRUE(named("LINE2").empty());
  // A two-point line of equal points off the fast path is one polyline.
  define("line", 5, "type=2 width=0.1");
  define("line", 5, "type=8 offset=0.2");
  vp::CLNSYM(5);
  mc::record_calls(true);
  EXPECT_EQ(line({4, 4, 4, 4}), 0);
  EXPECT_EQ(named("LINE2"), Calls{"LINE2 2 4 4 4 4"});
  EXPECT_TRUE(named("CLNDRW").empty());
  // The symbol-library entry reaches the same back end.
  mc::record_calls(true);
  int status = 9;
  const double xy[] = {1, 1, 2, 2};
  // The same symbol with distinct end points now reaches CLNDRW, once for each of its two rows.
  vp::CLINE(2, xy, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(named("CLNDRW").size(), 2u);
}

TEST_F(SymbolDrawing, BatchingSetsFastPathAttributesOnce) {
  define("line", 1, "type=8 pattern-number=3");
  define("line", 2, "type=8 pattern-number=4");
  mc::BATDRW(1);
  // While batching, the pattern is sent only when it changes: 1 sends 3, the second 1 sends
  // nothing, 2 sends 4, and going back to 1 sends 3 again.
  for (const int sym : {1, 1, 2, 1}) {
    vp::CLNSYM(sym);
    EXPECT_EQ(line({1, 1, 2, 2}), 0);
  }
  EXPECT_EQ(named("DASHPT"), (Calls{"DASHPT 3", "DASHPT 4", "DASHPT 3"}));
  // With batching off, each line sends its pattern and opens and closes a group of its own, even
  // when the symbol stays the same.
  mc::BATDRW(0);
  mc::record_calls(true);
  vp::CLNSYM(1);
  line({1, 1, 2, 2});
  line({1, 1, 2, 2});
  EXPECT_EQ(named("DASHPT").size(), 2u);
  EXPECT_EQ(named("GRPBEG").size(), 2u);
  EXPECT_EQ(named("GRPEND").size(), 2u);
}

TEST_F(SymbolDrawing, MarkerRowsAndTheirCharacter) {
  define("marker", 4, "size-pair=2,1 angle=10 character=3 font-number=1");
  define("marker", 4, "size-pair=1,3 angle=20 character=5 font-number=1");
  // The row with font -1 draws no marker, so character 6 does not appear in the results below.
  define("marker", 4, "size-pair=1,1 character=6 font-number=-1");
  mc::CMKSYM(4);
  mc::CMKSCL(1.0f);
  struct Case {
    int k;
    Calls characters;
  };
  // A positive argument replaces the character of both drawn rows; 0 and -1 leave each row its
  // own, 3 and 5.
  for (const Case& c : {Case{7, {"7", "7"}}, Case{0, {"3", "5"}}, Case{-1, {"3", "5"}}}) {
    mc::record_calls(true);
    mc::CMARK(2, 3, c.k);
    Calls got;
    for (const std::string& m : named("MARKER")) {
      std::istringstream in(m);
      std::string name, x, y, ch;
      in >> name >> x >> y >> ch;
      EXPECT_EQ(x + " " + y, "2 3") << m;
      got.push_back(ch);
    }
    EXPECT_EQ(got, c.characters) << c.k;
    // The box of the largest sizes at the angle of the last row holding one.
    EXPECT_EQ(named("OVPMRK"), Calls{"OVPMRK 2 3 20"});
    // A group opens before the one the marker closes.
    ASSERT_NE(position("GRPBEG"), -1);
    EXPECT_LT(position("GRPBEG"), position("GRPEND"));
    EXPECT_EQ(named("GRPBEG").size(), 1u);
    EXPECT_EQ(named("GRPEND").size(), 1u);
  }
  // Pen 0 falls back to the current pen, 0.
  const Calls markers = named("MARKER");
  EXPECT_TRUE(markers.back().ends_with(" 0")) << markers.back();
  // A symbol without rows draws nothing, not even a group.
  mc::CMKSYM(9);
  mc::record_calls(true);
  mc::CMARK(1, 1, 0);
  EXPECT_TRUE(mc::recorded_calls().empty());
}

TEST_F(SymbolDrawing, MarkerFontIsTheOneTheFontLookupLeaves) {
  define("marker", 5, "size-pair=1,1 font-number=2 character=1");
  define("marker", 6, "size-pair=1,1 font-number=99 character=1");
  mc::CMKSCL(1.0f);
  mc::CMKSYM(5);
  mc::CMARK(1, 2, 0);
  EXPECT_EQ(vp::iglsta.marker_font, 2);
  // A number that no font answers to is refused and the row drawn in font 0.
  messages.clear();
  // Cleared so that the message looked for below must come from the second marker.
  mc::CMKSYM(6);
  mc::CMARK(1, 2, 0);
  EXPECT_EQ(vp::iglsta.marker_font, 0);
  EXPECT_NE(messages.text().find("Illegal font number 99"), std::string::npos) << messages.text();
}

TEST_F(SymbolDrawing, MarkerOffsetMovesThePointAndTheLeaderJoinsBoth) {
  define("marker", 2, "size-pair=1,1 font-number=1 character=1");
  mc::CMKSYM(2);
  mc::CMKSCL(1.0f);
  mc::CMARK(1, 2, 0);
  // Without an offset both ends of the leader are the marker's own point.
  EXPECT_EQ(named("LDRPNT"), Calls{"LDRPNT 1 2 1 2"});
  mc::cmkcmn.offset_x = 0.1f;
  mc::record_calls(true);
  mc::CMARK(1, 2, 0);
  const Calls ldr = named("LDRPNT");
  ASSERT_EQ(ldr.size(), 1u);
  std::istringstream in(ldr[0]);
  std::string name;
  double x0, y0, x1, y1;
  in >> name >> x0 >> y0 >> x1 >> y1;
  EXPECT_DOUBLE_EQ(x0, 1.0);
  // The offset is a page distance and is converted to map units before it is added. The tolerance
  // covers the offset being stored as a float. Only x moves.
  EXPECT_NEAR(x1, 1.0 + mc::TRNDIS(0.1), 1e-6);
  EXPECT_DOUBLE_EQ(y1, 2.0);
}

TEST_F(SymbolDrawing, DrapedKindsGoToTheirHooks) {
  define("marker", 2, "size-pair=1,1 font-number=1");
  define("line", 2, "type=8");
  mc::CMKSYM(2);
  vp::CLNSYM(2);
  // With draping on, markers and lines leave the normal path, so nothing is recorded. The marker
  // call also clears the pending flag, and a line with a single point is still refused with -1.
  mc::cmkcmn.drape = 1;
  mc::cmkcmn.drape_pending = 1;
  mc::line_drawing().drape = 1;
  mc::CMARK(1, 1, 0);
  EXPECT_EQ(mc::cmkcmn.drape_pending, 0);
  EXPECT_EQ(line({1, 1, 2, 2}), 0);
  EXPECT_EQ(line({1, 1}), -1);
  EXPECT_TRUE(mc::recorded_calls().empty()) << testing::PrintToString(mc::recorded_calls());
  vm::MESON();
}

}  // namespace

namespace {

// The second canvas needs a redraw callback. This one does nothing, so it adds no calls to the
// recording.
void no_redraw(int) {}

// Every symbol kind with two class-1 canvases open and linked: both are
// drawn, only the first is recorded, and the current canvas and the linked
// flag are as they were.
TEST_F(SymbolDrawing, LinkedCanvasesAreEachDrawnAndOnlyTheFirstRecorded) {
  define("MARKER", 4, "size-pair=0.1,0.1");
  define("LINE", 4, "type=8 width=0.01");
  ASSERT_EQ(mc::symbol_define("SHADE", 4, "type=8 colour=2"), "");
  int second = 0, status = 1;
  mc::CANCRE("", 0, mc::CanvasPlace{}, 1, no_redraw, second, status);
  ASSERT_EQ(status, 0) << messages.text();
  // Canvas 1 is made current before the linked drawing, since the checks expect it to be drawn
  // first and to be current again afterwards.
  mc::CANKUR(1, status);
  mc::CANDRW(1);
  // Two canvases must take part; with one, the order checks below would have nothing to compare.
  ASSERT_EQ(vp::VALCAN(4), 2);
  struct Case {
    const char* kind;
    std::function<void()> draw;
    const char* drawn;  // the call each pass makes
  };
  const std::vector<double> sq_x{1, 2, 2, 1, 1}, sq_y{1, 1, 2, 2, 1};
  const Case cases[] = {
      {"polygon",
       [&] {
         vp::CSHSYM(4);
         mc::CPOLY(5, sq_x.data(), sq_y.data());
       },
       "FILL 8"},
      {"marker",
       [&] {
         mc::CMKSYM(4);
         mc::CMARK(3, 3, 0);
       },
       "MARKER"},
      {"line",
       [&] {
         vp::CLNSYM(4);
         line({1, 1, 4, 4});
       },
       "LINE2"},
  };
  for (const Case& c : cases) {
    // Empties the list in place while recording stays on, so each kind is judged by its own calls.
    mc::recorded_calls().clear();
    c.draw();
    const Calls& calls = mc::recorded_calls();
    std::vector<std::string> seq;
    // Keeps only canvas changes, holds and the drawing call, cut to their first two words: "LINE2
    // 2 1 1 4 4" becomes "LINE2 2". What remains is the order of the passes.
    for (const std::string& s : calls)
      if (s.starts_with("CANVAS ") || s.starts_with("PLTHLD") || s.starts_with(c.drawn))
        seq.push_back(s.substr(0, s.find(' ', s.find(' ') + 1)));
    // Gives the length of the list when nothing matches, so a missing left-hand call fails the
    // comparisons below.
    const auto at = [&](std::string_view prefix) {
      return std::find_if(seq.begin(), seq.end(), [&](const std::string& s) { return s.starts_with(prefix); }) -
             seq.begin();
    };
    ASSERT_LT(at("CANVAS 1"), at("CANVAS 2")) << c.kind;
    EXPECT_LT(at("CANVAS 2"), at("PLTHLD 1")) << c.kind;
    EXPECT_EQ(std::count_if(seq.begin(), seq.end(), [&](const std::string& s) { return s.starts_with(c.drawn); }), 2)
        << c.kind;
    // The hold comes before the second drawing and is released at the end.
    EXPECT_LT(at("PLTHLD 1"), static_cast<long>(seq.size()) - 1) << c.kind;
    EXPECT_EQ(seq.back(), "PLTHLD 0") << c.kind;
    EXPECT_EQ(vp::VALCAN(2), 1) << c.kind;
    EXPECT_EQ(vp::VALCAN(3), 1) << c.kind;
    // A hold left behind would keep later drawings out of the recording.
    EXPECT_EQ(mc::metafl.holds, 0) << c.kind;
  }
}

}  // namespace
