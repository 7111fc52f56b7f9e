// The annotation of coverages drawn on a page whose map units are page
// inches: which texts reach the text routines, from the annotation or its
// text attribute table, filtered by level and the map window, with an
// override symbol and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/selected_sets.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/anndraw/coverage_annotation.hpp"
#include "vplib/annplot/annotation_plot.hpp"
#include "selsys/accelerator.hpp"
#include "vmbase/datetext.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/ctxbox/text_page.hpp"
#include "vplib/kernel.hpp"

namespace {

struct Drawn {
  std::string text;
  double x = 0, y = 0;
  int font = 0;
};
std::vector<Drawn> g_drawn;

void record(std::string_view text, int, int npts, std::span<const double> points) {
  Drawn d;
  d.text = std::string(text);
  while (!d.text.empty() && d.text.back() == ' ') d.text.pop_back();
  if (npts > 0) d.x = points[0], d.y = points[1];
  d.font = static_cast<int>(vp::VALCTX(8));
  g_drawn.push_back(d);
  // What a drawing device gives the capture while a feature is open.
  vp::CaptureTwoPointCommand(vp::kOpSegment, static_cast<int>(d.x * 100), static_cast<int>(d.y * 100),
                             static_cast<int>(d.x * 100) + 10, static_cast<int>(d.y * 100));
}

const char* kCoverage =
    "workspace w\n"
    "coverage w/c precision=double\n"
    "  tic 1 0 0\n"
    "  anno streets level=1 height=0.2 \"One\" : 0 0, 1 1\n"
    "  anno streets level=2 height=0.2 \"Two\" : 0 0, 2 2\n"
    "  anno streets level=3 height=0.2 \"Three\" : 0 0, 3 3\n"
    "  anno streets level=5 height=0.2 \"Five\" : 0 0, 4 4\n"
    "  anno streets level=2 height=0.2 \"Far\" : 0 0, 50 50\n"
    "  anno rivers level=1 height=0.2 \"Nile\" : 0 0, 5 5\n";

class CoverageText : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::start_text_page();
    mc::MAPEXT(0, 0, 10, 7.5);
    mc::MAPLMT(0.0f, 0.0f, 10.0f, 7.5f);
    int st = 0;
    mc::CUNITS(2, st);
    for (int n : {1, 12}) vp::ctx_define_template(n, st);
    vp::ctxcmn.font[static_cast<std::size_t>(vp::ctxcmn.slot_of[12])] = 7;
    vp::CTXSYM(1);
    vp::CTXSCL(1.0f);
    sel::SELINI();
    vp::set_text_along({record, record});
    g_drawn.clear();
  }
  void TearDown() override { vp::set_text_along({}); }

  std::vector<std::string> draw(const std::string& sub, std::vector<int> levels = {}, const std::string& item = "",
                                int& status = dummy, int symbol = 0, int colour_flag = 0) {
    g_drawn.clear();
    vp::ANNTXT(vm::CFStr(cov), vm::CFStr(sub), vm::CFStr(item), levels, 0, 0.0f, symbol, colour_flag, {10, 20, 30},
               status);
    std::vector<std::string> t;
    for (const Drawn& d : g_drawn) t.push_back(d.text);
    return t;
  }

  // Built once: making a workspace flushes every table it writes.
  static vmfix::TempWorkspace& shared() {
    static vmfix::TempWorkspace w{kCoverage};
    return w;
  }
  static inline int dummy = 0;
  vmfix::TempWorkspace& ws = shared();
  std::string cov = ws / "w/c";
};

using Texts = std::vector<std::string>;

TEST_F(CoverageText, LevelsAndTheMapWindowChooseWhatIsDrawn) {
  ASSERT_TRUE(ws.ok()) << ws.error();
  int status = 1;
  EXPECT_EQ(draw("streets", {2, 5}, "", status), (Texts{"Two", "Five"}));
  EXPECT_EQ(status, 0);
  // All levels; the annotation outside the window is not drawn.
  EXPECT_EQ(draw("streets"), (Texts{"One", "Two", "Three", "Five"}));
  // Every subclass.
  Texts all = draw("*");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (Texts{"Five", "Nile", "One", "Three", "Two"}));
  // A two-point piece with code 1 and no offsets starts at its anchor.
  draw("streets", {3});
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_NEAR(g_drawn[0].x, 3, 1e-9);
  EXPECT_NEAR(g_drawn[0].y, 3, 1e-9);
}

TEST_F(CoverageText, MissingCoveragesSubclassesAndItems) {
  int status = 0;
  cov = ws / "w/none";
  EXPECT_TRUE(draw("streets", {}, "", status).empty());
  EXPECT_EQ(status, -2);
  vmfix::TempWorkspace bare{"workspace w\ncoverage w/c precision=double\n  tic 1 0 0\n"};
  cov = bare / "w/c";
  EXPECT_TRUE(draw("*", {}, "", status).empty());
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(draw("streets", {}, "", status).empty());
  EXPECT_NE(status, 0);
}

TEST_F(CoverageText, TextsFromTheTextAttributeTable) {
  vmfix::TempWorkspace t{
      "workspace w\n"
      "coverage w/c precision=double\n"
      "  tic 1 0 0\n"
      "  anno s level=1 height=0.2 \"A\" : 0 0, 1 1\n"
      "  anno s level=1 height=0.2 \"B\" : 0 0, 2 2\n"
      "  anno s level=1 height=0.2 \"C\" : 0 0, 3 3\n"
      "  table tat s\n"
      "    item NAME C 12\n"
      "    item VAL N 10 10 2\n"
      "    item VM_ANNO_ITEM C 16\n"
      "    item DAY D 8\n"
      "    rec NAME=Alpha VAL=3.14159 VM_ANNO_ITEM=NAME DAY=20240315\n"
      "    rec NAME=Beta VAL=2 VM_ANNO_ITEM=NOPE DAY=19991231\n"
      "    rec NAME=Gamma VAL=-1.5 DAY=20000101\n"};
  ASSERT_TRUE(t.ok()) << t.error();
  cov = t / "w/c";
  int status = 1;
  EXPECT_EQ(draw("s", {}, "VAL", status), (Texts{"3.14", "2.00", "-1.50"}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(draw("s", {}, "NAME"), (Texts{"Alpha", "Beta", "Gamma"}));
  // VM_ANNO_ITEM names each annotation's item; a missing or blank name
  // keeps the annotation's own text.
  EXPECT_EQ(draw("s"), (Texts{"Alpha", "B", "C"}));
  EXPECT_TRUE(draw("s", {}, "NOPE", status).empty());
  EXPECT_EQ(status, -1);
  // A date in the message date format.
  char format[6];
  vm::MESRDF(format);
  Texts dates;
  for (double d : {20240315.0, 19991231.0, 20000101.0}) {
    std::string text(10, ' ');
    vm::DTECHR(d, vm::CFStr(format, 6), 10, vm::FStr(text, 10));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    dates.push_back(text);
  }
  EXPECT_EQ(draw("s", {}, "DAY"), dates);
  EXPECT_NE(dates[0].find("15"), std::string::npos) << dates[0];
}

TEST_F(CoverageText, OverrideSymbolAndColour) {
  draw("streets", {2}, "", dummy, 12);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].font, 7);
  draw("streets", {2}, "", dummy, 12, 1);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].font, 7);
  int exists = 0;
  vp::CTXEXI(1002, exists);
  ASSERT_NE(exists, 0);
  vp::CTXSYM(1002);
  vp::TextColour c{};
  vp::CTXGCL(c);
  EXPECT_EQ(c, (vp::TextColour{10, 20, 30}));
}

TEST_F(CoverageText, CapturedAsFeaturesOfTheCapturedCoverage) {
  vp::capture_host() = {};
  vp::cap_init(1, {0, 0, 10, 7.5});
  int number = 0, st = 0;
  vp::cap_clist_init(cov, 6, 6, "STREETS", number, st);
  ASSERT_EQ(st, 0);
  sel::VXSCAP(1);
  int status = 1;
  draw("streets", {2, 5}, "", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sel::VXQCAP(), 1);
  sel::VXSCAP(0);
  const vp::CaptureState& cs = vp::capture_state();
  ASSERT_EQ(cs.list.size(), 1u);
  ASSERT_EQ(cs.list[0]->covers.size(), 1u);
  const vp::CoverEntry& c = *cs.list[0]->covers[0];
  EXPECT_EQ(c.subclass, "STREETS");
  EXPECT_NE(c.coverage.find("w/c"), std::string::npos) << c.coverage;
  EXPECT_NE(vp::AVLfind(c.list->avl.get(), 2), nullptr);
  EXPECT_NE(vp::AVLfind(c.list->avl.get(), 4), nullptr);
  EXPECT_EQ(vp::AVLfind(c.list->avl.get(), 1), nullptr);
  EXPECT_EQ(vp::AVLfind(c.list->avl.get(), 5), nullptr);  // outside the window
  vp::cap_clist_free();
}

}  // namespace
