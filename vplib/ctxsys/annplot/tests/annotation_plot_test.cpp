// Annotation plotting on a page whose map units are page inches: the lines
// each piece's text is handed to, in which direction, in which mode, and
// the leader's arrowhead.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/offset.hpp"
#include "vplib/annplot/annotation_plot.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxbox/text_page.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/uio/uio.hpp"

namespace {

struct Handed {
  bool backwards = false;
  std::string text;
  std::vector<double> pts;
  int erasing = 0;
  float angle = 0;
  int canvas = 0, loop = 0;
};
std::vector<Handed> g_handed;

void record(bool back, std::string_view text, int npts, std::span<const double> points) {
  Handed h;
  h.backwards = back;
  h.text = std::string(text);
  while (!h.text.empty() && h.text.back() == ' ') h.text.pop_back();
  h.pts.assign(points.begin(), points.begin() + 2 * npts);
  h.erasing = vp::iglsta.erase_mode;
  h.angle = static_cast<float>(vp::VALCTX(2));
  h.canvas = vp::VALCAN(2);
  h.loop = vp::ctxcmn.canvas_loop;
  g_handed.push_back(h);
}
void forward(std::string_view t, int, int n, std::span<const double> p) { record(false, t, n, p); }
void backward(std::string_view t, int, int n, std::span<const double> p) { record(true, t, n, p); }

class Plot : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::start_text_page();
    int st = 0;
    vp::ctx_define_template(1, st);
    vp::CTXSYM(1);
    vp::CTXSCL(1.0f);
    vp::set_text_along({forward, backward});
    g_handed.clear();
  }
  void TearDown() override { vp::set_text_along({}); }

  static std::unique_ptr<vm::AnnoRecord> rec(const std::string& text, std::vector<double> pts, int code = 1) {
    auto r = std::make_unique<vm::AnnoRecord>();
    std::memset(r.get(), 0, sizeof *r);
    std::memset(r->text, ' ', sizeof r->text);
    std::memcpy(r->text, text.data(), text.size());
    r->nchar = static_cast<int>(text.size());
    r->symbol = 1;
    r->level = 1;
    r->ppw[0] = static_cast<std::int16_t>(code);
    r->height = 0.2;
    r->npts = static_cast<int>(pts.size() / 2);
    std::copy(pts.begin(), pts.end(), r->pts);
    return r;
  }
  static void plot(const vm::AnnoRecord& r, int mode = 1) { vp::ANNPLT(mode, r, 136 + 4 * r.npts, 0, {0, 0, 0}); }
  // The extent box of TEXT at height 0.2 with symbol 1.
  static std::array<double, 4> extent(const std::string& text) {
    vp::CTXSIZ({0.2f, 0.2f});
    std::array<double, 4> b{};
    mc::CTXIGL();
    vp::CTXENTBLK(static_cast<int>(text.size()), text, b);
    vp::CTXSIZ({1.0f, 1.0f});
    return b;
  }
};

TEST_F(Plot, TwoPointPiecesStartWhereTheirCodeAndOffsetsPutThem) {
  const auto b = extent("Main");
  const double w = b[2] - b[0], h = b[3] - b[1];
  ASSERT_GT(w, 0);
  const double O = 0.5, Q = 0.25;  // along, perpendicular
  struct Case {
    int code;
    double dx, dy;
  };
  const Case cases[] = {{1, -O, -Q},       {2, w / 2, -Q}, {3, w + O, -Q},    {4, -O, h / 2}, {5, w / 2, h / 2},
                        {6, w + O, h / 2}, {7, -O, h + Q}, {9, w + O, h + Q}, {10, -O, -Q},   {11, -O, h / 2},
                        {12, -O, h + Q},   {0, -O, -Q},    {13, -O, -Q},      {-5, -O, -Q}};
  for (const Case& c : cases) {
    auto r = rec("Main", {0, 0, 2, 3}, c.code);
    r->offx = Q;
    r->offy = O;
    g_handed.clear();
    plot(*r);
    ASSERT_EQ(g_handed.size(), 1u) << c.code;
    EXPECT_FALSE(g_handed[0].backwards) << c.code;
    ASSERT_EQ(g_handed[0].pts.size(), 2u) << c.code;
    EXPECT_NEAR(g_handed[0].pts[0], 2 - c.dx, 1e-6) << c.code;
    EXPECT_NEAR(g_handed[0].pts[1], 3 - c.dy, 1e-6) << c.code;
    EXPECT_EQ(g_handed[0].text, "Main");
  }
}

TEST_F(Plot, LinePiecesFollowTheirLineAndEndCodesGoBackwards) {
  // Code 1: the line as given, offset by the perpendicular offset.
  auto r = rec("Elm", {0, 0, 1, 1, 6, 1, 11, 1}, 1);
  plot(*r);
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_FALSE(g_handed[0].backwards);
  EXPECT_EQ(g_handed[0].pts, (std::vector<double>{1, 1, 6, 1, 11, 1}));
  // Code 3 with offset 0: the line reversed, offset by minus the height.
  g_handed.clear();
  r->ppw[0] = 3;
  plot(*r);
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_TRUE(g_handed[0].backwards);
  const std::vector<double> rev{11, 1, 6, 1, 1, 1};
  std::vector<double> want(12);
  std::vector<int> map(3);
  int nout = 0, st = 0;
  vm::OFFGEN(3, rev.data(), -1.0, -0.2, 0.01, want.data(), 6, nout, map.data(), st);
  want.resize(static_cast<std::size_t>(2 * nout));
  ASSERT_EQ(g_handed[0].pts.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(g_handed[0].pts[i], want[i], 1e-9) << i;
  EXPECT_NEAR(g_handed[0].pts[1], 1.2, 1e-9);  // above the line, read from its far end
  // Code 2 centres the text on the line's 10 units; a repeated point is
  // dropped first.
  g_handed.clear();
  auto c = rec("Elm", {0, 0, 1, 1, 1, 1, 6, 1, 11, 1}, 2);
  plot(*c);
  ASSERT_EQ(g_handed.size(), 1u);
  const auto b = extent("Elm");
  EXPECT_NEAR(g_handed[0].pts[0], 1 + (10 - (b[2] - b[0])) / 2, 1e-6);
  EXPECT_EQ(g_handed[0].pts.size(), 6u);  // the point in the first segment, then (6, 1) and (11, 1)
}

TEST_F(Plot, PiecesTakeTheirWordsAndHiddenPiecesAreLeftOut) {
  auto r = rec("North South West", {0, 0, 1, 1, 5, 5, 6, 6, 9, 9, 10, 10}, 1);
  r->nskip = 3;
  r->skip[0] = 1, r->skip[1] = 3, r->skip[2] = -5;
  r->ppw[1] = r->ppw[2] = 1;
  plot(*r);
  ASSERT_EQ(g_handed.size(), 2u);
  EXPECT_EQ(g_handed[0].text, "North");
  EXPECT_EQ(g_handed[1].text, "South");
  EXPECT_NEAR(g_handed[1].pts[0], 6, 1e-9);
}

TEST_F(Plot, ModesEraseThenDraw) {
  auto r = rec("Main", {0, 0, 2, 3});
  plot(*r, 2);
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_EQ(g_handed[0].erasing, 1);
  g_handed.clear();
  plot(*r, 3);
  ASSERT_EQ(g_handed.size(), 2u);
  EXPECT_EQ(g_handed[0].erasing, 1);
  EXPECT_EQ(g_handed[1].erasing, 0);
  EXPECT_EQ(vp::iglsta.erase_mode, 0);
}

TEST_F(Plot, ARotatedMapTurnsTwoPointTextAndIsRestored) {
  mc::MAPEXT(0, 0, 10, 7.5);
  mc::MAPLMT(0.0f, 0.0f, 10.0f, 7.5f);
  int st = 0;
  mc::CUNITS(2, st);
  vp::MAPANG(30.0);
  const double cx = prj::VALMAP(14), cy = prj::VALMAP(15);
  auto r = rec("Main", {0, 0, 2, 3});
  plot(*r);
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_NEAR(g_handed[0].angle, 30.0f, 1e-4);
  const double a = 30 / 57.29578;
  EXPECT_NEAR(g_handed[0].pts[0], cx + std::cos(a) * (2 - cx) - std::sin(a) * (3 - cy), 1e-6);
  EXPECT_NEAR(g_handed[0].pts[1], cy + std::cos(a) * (3 - cy) + std::sin(a) * (2 - cx), 1e-6);
  EXPECT_NEAR(prj::VALMAP(6), 30.0, 1e-9);
  EXPECT_EQ(static_cast<int>(vp::VALCTX(5)), 1);  // the caller's symbol is current again
}

TEST_F(Plot, ReadingAngleChoosesTheDirectionOfSanplt) {
  // The followed line is in reading order (left to right), so it runs
  // against a reading angle of 180 and is laid backwards.
  auto r = rec("West", {0, 0, 9, 1, 5, 1, 1, 1}, 1);
  vp::SANPLT(1, *r, 136 + 4 * r->npts, 180.0f, 0, {0, 0, 0});
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_TRUE(g_handed[0].backwards);
  g_handed.clear();
  // Code 3 lays the line from its far end, right to left: against a
  // reading angle of 0, and inverted for placement "end", so forwards.
  r->ppw[0] = 3;
  vp::SANPLT(1, *r, 136 + 4 * r->npts, 0.0f, 0, {0, 0, 0});
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_FALSE(g_handed[0].backwards);

  struct Case {
    std::vector<double> pts;
    double reading;
    bool against;
  };
  const Case cases[] = {{{0, 0, -1, 0}, 0, true},
                        {{0, 0, 1, 0}, 0, false},
                        {{0, 0, 0, 1}, 0, false},
                        {{0, 0, 0, 1}, 180, false},
                        {{0, 0, -1, -0.1}, 0, true},
                        {{0, 0, 1, 0}, 180, true},
                        {{0, 0, -1, 0, -2, 0, -2, 5}, 0, true},
                        {{0, 0, -1, 0, 0, 0, 1, 0}, 0, false},
                        {{0, 0}, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(vp::runs_against(static_cast<int>(c.pts.size() / 2), c.pts, c.reading), c.against)
        << c.pts.size() << " " << c.reading;
}

void no_redraw(int) {}

TEST_F(Plot, LinkedCanvasesEachGetTheText) {
  vp::iglsta = vp::IglSta{};
  ASSERT_EQ(vp::test_device_configure("cm=2.54,width=1000,height=750,number=9999"), "");
  vp::test_device_open();
  vp::INCHES();
  vp::TRIDNT(1);
  mc::PGEINI();
  mc::MAPINI();
  mc::MAPLMT(0.0f, 0.0f, 10.0f, 7.5f);
  mc::MAPEXT(0, 0, 10, 7.5);
  int second = 0, status = 1;
  mc::CUNITS(2, status);
  mc::CANCRE("", 0, mc::CanvasPlace{}, 1, no_redraw, second, status);
  ASSERT_EQ(status, 0);
  mc::CANKUR(1, status);
  mc::CANDRW(1);
  ASSERT_EQ(vp::VALCAN(4), 2);
  auto r = rec("Main", {0, 0, 2, 3});
  plot(*r);
  ASSERT_EQ(g_handed.size(), 2u);
  EXPECT_EQ(g_handed[0].canvas, 1);
  EXPECT_EQ(g_handed[1].canvas, 2);
  EXPECT_EQ(g_handed[0].loop, 1);
  EXPECT_EQ(vp::ctxcmn.canvas_loop, 0);
  EXPECT_EQ(vp::VALCAN(2), 1);
  EXPECT_EQ(vp::VALCAN(3), 1);
}

TEST_F(Plot, ArrowheadBarbsAndALeaderWithoutDirection) {
  std::array<double, 4> b{};
  const std::vector<double> leader{0, 0, 4, 0};
  ASSERT_TRUE(vp::arrow_barbs(2, leader, 1.0, b));
  // 27 degrees either side of the way back from the tip.
  EXPECT_NEAR(b[0], 4 - std::cos(27 / 57.29578), 1e-6);
  EXPECT_NEAR(std::fabs(b[1]), std::sin(27 / 57.29578), 1e-6);
  EXPECT_NEAR(b[2], b[0], 1e-9);
  EXPECT_NEAR(b[3], -b[1], 1e-9);
  // The nearest earlier point away from the tip gives the direction.
  const std::vector<double> bent{0, 4, 4, 0, 4, 0};
  ASSERT_TRUE(vp::arrow_barbs(3, bent, 1.0, b));
  const double c = std::cos(27 / 57.29578), s = std::sin(27 / 57.29578), u = std::sqrt(0.5);
  EXPECT_NEAR(b[0], 4 - c * u + s * u, 1e-6);
  EXPECT_NEAR(b[1], s * u + c * u, 1e-6);
  // Every point on the tip: no direction, no arrowhead.
  const std::vector<double> flat{4, 0, 4, 0, 4, 1e-9};
  EXPECT_FALSE(vp::arrow_barbs(3, flat, 1.0, b));
}

TEST_F(Plot, EmptyTextAndDamagedRecordsDrawNothing) {
  auto r = rec("   ", {0, 0, 2, 3});
  r->narrow = 2;
  r->arrows[2] = 1;
  plot(*r);
  EXPECT_TRUE(g_handed.empty());
  auto d = rec("Main", {0, 0, 2, 3});
  d->nskip = 21;
  plot(*d);
  d->nskip = 0;
  vp::ANNPLT(1, *d, 0, 0, {0, 0, 0});
  vp::ANNPLT(1, *d, 140, 0, {0, 0, 0});  // shorter than its two points
  EXPECT_TRUE(g_handed.empty());
}

// Random records within the checked limits: every piece drawn is handed a
// line of at least one point, nothing reads past the record.
TEST_F(Plot, RandomRecordsWithinTheLimits) {
  std::mt19937 rng(114);
  std::uniform_int_distribution<int> npts(0, 40), nskip(0, 6), code(-14, 14), lead(-5, 5), word(1, 6);
  std::uniform_real_distribution<double> xy(-5, 15), off(-1, 1);
  std::size_t handed = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int w = word(rng); w > 0; --w) text += std::string(static_cast<std::size_t>(word(rng)), 'a' + w) + " ";
    std::vector<double> pts(static_cast<std::size_t>(2 * npts(rng)));
    for (double& v : pts) v = xy(rng);
    // Some repeated points.
    if (pts.size() >= 6 && round % 4 == 0) pts[2] = pts[4], pts[3] = pts[5];
    auto r = rec(text, pts, code(rng));
    r->nskip = nskip(rng);
    const int n = std::max(r->npts, 1);
    std::uniform_int_distribution<int> start(-n, n);
    for (int i = 0; i < r->nskip; ++i) {
      r->skip[i] = static_cast<std::int16_t>(start(rng));
      r->ppw[i] = static_cast<std::int16_t>(code(rng));
    }
    r->narrow = lead(rng);
    for (double& v : r->arrows) v = xy(rng);
    r->offx = off(rng);
    r->offy = off(rng);
    r->height = round % 5 == 0 ? 0 : 0.1 + off(rng) * 0.05;
    g_handed.clear();
    plot(*r, 1 + round % 3);
    vp::SANPLT(1, *r, 136 + 4 * r->npts, static_cast<float>(xy(rng) * 20), 0, {0, 0, 0});
    handed += g_handed.size();
    for (const Handed& h : g_handed) {
      EXPECT_GE(h.pts.size(), 2u) << round;
      EXPECT_FALSE(h.text.empty()) << round;
      for (double v : h.pts) EXPECT_TRUE(std::isfinite(v)) << round;
    }
  }
  EXPECT_GT(handed, 300u);
  EXPECT_EQ(vp::iglsta.erase_mode, 0);
  EXPECT_EQ(vp::ctxcmn.canvas_loop, 0);
}

}  // namespace
