// The current symbols, their sample extents, the queries by code, the font
// check and the editing interface that fills the tables.
#include "mapcomp/current_symbols.hpp"

#include <cmath>
#include <functional>
#include <tuple>

#include "mapcomp_fixture.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace {

class CurrentSymbols : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    vp::ctxcmn = vp::CtxCmn{};
    vp::clncmn = vp::Clncmn{};
    vp::CSHINI();
    mc::cmkcmn = mc::CmkCmn{};
    mc::install();
  }
  void TearDown() override { vp::set_text_hooks({}); }

  void define(std::string_view kind, int n, std::string_view fields) {
    ASSERT_EQ(mc::symbol_define(kind, n, fields), "") << kind << " " << fields;
  }
};

TEST_F(CurrentSymbols, SelectionAndExistenceOfEveryKind) {
  define("line", 4, "width=0.1");
  define("MARKER", 5, "size-pair=1,1");
  define("shade", 26, "type=2");
  define("text", 7, "font-number=3");
  struct Case {
    void (*exists)(const int&, int&);
    int defined;
  };
  for (const Case& c : {Case{&mc::CLNEXI, 4}, Case{&mc::CMKEXI, 5}, Case{&vp::CSHEXI, 26}, Case{&vp::CTXEXI, 7}}) {
    for (const int n : {0, -1, 1061, c.defined + 1}) {
      int e = 9;
      c.exists(n, e);
      EXPECT_EQ(e, 0) << n;
    }
    int e = 0;
    c.exists(c.defined, e);
    EXPECT_EQ(e, 1) << c.defined;
  }
  for (const int n : {1061, -1, 0}) {
    mc::CMKSYM(5);
    mc::CMKSYM(n);
    EXPECT_EQ(mc::VALCMK(6), 0.0f) << n;
    vp::CLNSYM(4);
    vp::CLNSYM(n);
    EXPECT_EQ(vp::VALCLN(3), 0.0f) << n;
  }
  EXPECT_TRUE(messages.text().empty());
}

TEST_F(CurrentSymbols, SampleExtents) {
  std::array<float, 2> ext{};
  int st = 9;
  define("text", 2, "size-pair=0.5,0");
  define("text", 3, "size-pair=0,0");
  mc::CTXGSZ(2, ext, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(ext[0], -0.2222, 1e-4);
  EXPECT_NEAR(ext[1], 0.66665, 1e-4);
  mc::CTXGSZ(3, ext, st);
  EXPECT_NEAR(ext[0], -0.06666, 1e-4);
  EXPECT_NEAR(ext[1], 0.2, 1e-6);

  define("shade", 24, "size-pair=0,1 gap-pair=0,0.5 offset-pair=0,0.25");
  define("shade", 24, "size-pair=0,0.2 gap-pair=0,0 offset-pair=0,-1");
  mc::CSHGSZ(24, ext, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(ext[0], -1.1f);
  EXPECT_FLOAT_EQ(ext[1], 1.0f);

  define("line", 5, "width=0.2 offset=0.3");
  define("line", 5, "width=0.1 offset=-0.1");
  mc::CLNGSZ(5, ext, st);
  EXPECT_FLOAT_EQ(ext[0], -0.15f);
  EXPECT_FLOAT_EQ(ext[1], 0.4f);

  // The marker's vertical offset is the context's, not the row's.
  define("marker", 6, "size-pair=2,1 offset-pair=5,5");
  define("marker", 6, "size-pair=1,3");
  mc::cmkcmn.offset_y = 0.5f;
  mc::CMKGSZ(6, ext, st);
  EXPECT_FLOAT_EQ(ext[0], -0.5f);
  EXPECT_FLOAT_EQ(ext[1], 2.0f);

  using Gsz = void (*)(const int&, std::array<float, 2>&, int&);
  for (const Gsz f : {Gsz{&mc::CSHGSZ}, Gsz{&mc::CMKGSZ}, Gsz{&mc::CLNGSZ}})
    for (const int n : {999, 0, 1061}) {
      ext = {0, 0};
      f(n, ext, st);
      EXPECT_EQ(st, -1);
      EXPECT_FLOAT_EQ(ext[0], 9.99E27f);
      EXPECT_FLOAT_EQ(ext[1], -9.99E27f);
    }
  mc::CTXGSZ(9, ext, st);
  EXPECT_EQ(st, -1);
}

TEST_F(CurrentSymbols, LineQueries) {
  define("line", 3,
         "type=4 colour=5 width=0.2 second-width=0.1 offset=0.05 pen-width=0.01 interval=2 pattern-number=7 "
         "marker-offset-pair=0.3,0.4 line-cap=1 line-join=2 angle=45 offset-generator-value=3 "
         "interval-adjustment-tolerance=10");
  define("line", 3, "type=8 width=9");
  vp::clncmn.weed_method = 2;
  // No current symbol: only the context codes answer.
  EXPECT_EQ(vp::VALCLN(30), 0.0f);
  EXPECT_EQ(vp::VALCLN(5), 0.0f);
  vp::CLNFIX();  // the replaced first definition's row counts until then
  EXPECT_EQ(vp::VALCLN(15), 8.0f + 2 * 20.0f);
  vp::CLNSYM(3);
  const std::pair<int, float> cases[] = {{1, 5},      {2, 7},     {3, 3},  {4, 0.01f}, {5, 0.2f},  {6, 0.1f}, {7, 2},
                                         {8, 1},      {9, 0.05f}, {10, 4}, {22, 0.3f}, {23, 0.4f}, {24, 1},   {25, 2},
                                         {26, 0.01f}, {27, 45},   {28, 3}, {29, 10},   {30, 2},    {16, 0},   {21, 0}};
  for (const auto& [code, want] : cases) EXPECT_FLOAT_EQ(vp::VALCLN(code), want) << code;
  float v = 0;
  mc::VALCNS(5, v);
  EXPECT_FLOAT_EQ(v, 0.2f);
}

TEST_F(CurrentSymbols, ShadeQueries) {
  define("shade", 30, "type=2 layer-number=2 colour=4 angle=30 gap-pair=0,0.25");
  define("shade", 30, "type=1 layer-number=5 colour=6 second-colour=2 pen-width=0.02");
  vp::CSHSYM(30);
  EXPECT_EQ(vp::VALCSH(3), 2.0f);
  EXPECT_EQ(vp::VALCSH(5), 4.0f);
  EXPECT_EQ(vp::VALCSH(11), 0.25f);
  vp::CSHLAY(5);
  EXPECT_EQ(vp::VALCSH(3), 1.0f);
  EXPECT_EQ(vp::VALCSH(29), 2.0f);
  EXPECT_FLOAT_EQ(vp::VALCSH(27), 0.02f);
  vp::cshcmn.curlay = 3;  // a layer the symbol lacks
  EXPECT_EQ(vp::VALCSH(3), 0.0f);
  // The context codes answer without a current symbol.
  vp::CSHSYM(0);
  vp::cshcmn.aux_real = 12.5f;
  vp::cshcmn.drape = 1;
  EXPECT_EQ(vp::VALCSH(14), 12.5f);
  EXPECT_EQ(vp::VALCSH(28), 1.0f);
  // A CMYK colour holds no device index.
  vp::Colour cmyk{};
  int st = 0;
  vp::CMYKCLR(0.0f, 100.0f, 0.0f, 0.0f, 100.0f, cmyk, st);
  ASSERT_EQ(st, 0);
  vp::CSHSYM(30);
  vp::CSHLAY(0);
  vp::CSHTRU(cmyk);
  EXPECT_EQ(vp::VALCSH(5), -1.0f);
}

TEST_F(CurrentSymbols, MarkerQueries) {
  define("marker", 2,
         "size-pair=0.1,0.2 angle=15 colour=3 font-number=1 character=9 pen-width=0.01 mask-type=1 "
         "mask-size=0.05 mask-colour=7 line-cap=2 line-join=1");
  define("marker", 2, "font-number=-1");
  define("marker", 3, "font-number=0");
  EXPECT_EQ(mc::VALCMK(12), 9.0f + 2 * 14.0f);
  EXPECT_EQ(mc::VALCMK(4), 0.0f);
  mc::CMKSYM(2);
  mc::CMKSCL(1.5f);
  mc::CMKROT(40.0f);
  const std::pair<int, float> cases[] = {{1, 3},  {2, 9},     {3, 1},     {4, 0.1f},   {5, 15},     {6, 2},
                                         {7, 40}, {8, 1.5f},  {23, 1.5f}, {11, 0},     {19, 0.01f}, {20, 2},
                                         {21, 1}, {22, 0.2f}, {24, 1},    {25, 0.05f}, {26, 7},     {13, 0}};
  for (const auto& [code, want] : cases) EXPECT_FLOAT_EQ(mc::VALCMK(code), want) << code;
  float v = 0;
  mc::VALCKS(22, v);
  EXPECT_FLOAT_EQ(v, 0.2f);
}

TEST_F(CurrentSymbols, CodesOutsideTheRangesEndTheRun) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { vp::VALCTX(31); }, "BAD ITYPE "},
      {[] { vp::VALCSH(0); }, "BAD ITYPE "},
      {[] { mc::VALCMK(27); }, "BAD ITYPE "},
      {[] { vp::VALCLN(31); }, "BAD ITYPE (VALCLN)"},
      {[] {
         float v;
         mc::VALCTS(0, v);
       },
       "BAD ITYPE "},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_THROW(c.call(), vm::base::ProcessExit);
    EXPECT_NE(messages.text().find(c.message), std::string::npos) << messages.text();
  }
  EXPECT_EQ(vp::VALCTX(17), 0.0);
}

TEST_F(CurrentSymbols, FontCheckAndFontSetter) {
  const std::pair<int, int> checks[] = {{0, 1}, {1, 1}, {40, 1}, {41, 0}, {-2, 0}};
  for (const auto& [font, want] : checks) {
    int ok = 9;
    mc::FNTCHK(font, ok);
    EXPECT_EQ(ok, want) << font;
  }
  define("text", 4, "font-number=2");
  vp::CTXSYM(4);
  mc::CTXFNT(12);
  EXPECT_EQ(vp::VALCTX(8), 12.0);
  EXPECT_TRUE(messages.text().empty()) << messages.text();
  // A number above 40 that the font index lacks is refused.
  mc::CTXFNT(99);
  EXPECT_EQ(vp::VALCTX(8), 12.0);
  EXPECT_NE(messages.text().find("99"), std::string::npos) << messages.text();
}

TEST_F(CurrentSymbols, TextWrittenWithTheCurrentSymbol) {
  define("text", 2, "drawing-mode=1 size-pair=0.1,0.1");
  define("text", 3, "drawing-mode=-1");
  define("text", 4, "drawing-mode=0");
  struct Case {
    int symbol, n;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {2, 5, {"TYPSET 22 !LIN-1;abcde!BAK9!LIN;"}},
      {4, 3, {"TEXT 3 abc"}},
      {4, 0, {}},
      {3, 5, {}},             // not written by this routine
      {1061, 5, {}},          // no current symbol
      {9, 2, {"TEXT 2 ab"}},  // undefined: the kernel's attributes as they are
  };
  for (const Case& c : cases) {
    vp::CTXSYM(c.symbol);
    mc::record_calls(true);
    mc::CTEXT3(c.n, "abcdefgh");
    EXPECT_EQ(mc::recorded_calls(), c.calls) << c.symbol << " " << c.n;
  }
  mc::record_calls(false);
}

TEST_F(CurrentSymbols, ShadeTileReset) {
  vp::cshtil.in_use = 7;
  vp::cshtil.not_found = 1;
  vp::cshtil.name[50].fill('X');
  mc::CSHTCL();
  EXPECT_EQ(vp::cshtil.in_use, 1);
  EXPECT_EQ(vp::cshtil.next_slot, 2);
  EXPECT_EQ(vp::cshtil.not_found, 0);
  for (std::size_t i : {0u, 50u, 99u}) {
    EXPECT_EQ(std::string(vp::cshtil.name[i].data(), 4), "NONE");
    EXPECT_EQ(vp::cshtil.length[i], 4);
  }
  // The kernel's colour and context reset resets the table too.
  vp::cshtil.in_use = 7;
  vp::cshtil.next_slot = 8;
  vp::GRANUL();
  EXPECT_EQ(vp::cshtil.in_use, 1);
  EXPECT_EQ(vp::cshtil.next_slot, 2);
}

TEST_F(CurrentSymbols, EditingRefusesBadWords) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"LINE", 0, "width=1"},       {"CIRCLE", 2, "width=1"},
      {"LINE", 2, "colour"},        {"LINE", 2, "thickness=1"},
      {"MARKER", 2, "size-pair=1"}, {"SHADE", 2, "type=x"},
      {"TEXT", 2, "size-pair=1,b"}, {"LINE", 2, "template=12345678901234567"},
  };
  for (const auto& [kind, n, fields] : cases) EXPECT_NE(mc::symbol_define(kind, n, fields), "") << fields;
  int e = 1;
  mc::CLNEXI(2, e);
  EXPECT_EQ(e, 0);
  // Marker rows stay contiguous when a symbol defined earlier grows.
  define("marker", 1, "character=1");
  define("marker", 2, "character=2");
  define("marker", 1, "character=3");
  mc::CMKSYM(2);
  EXPECT_EQ(mc::VALCMK(2), 2.0f);
  EXPECT_EQ(mc::cmkcmn.first[2], 3);
  EXPECT_EQ(mc::cmkcmn.owner[2], 1);
}

}  // namespace
