// The line-symbol table, the drawers' pattern state, the figures they draw
// and line drawing with the current symbol.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel_fixture.hpp"
#include "drawn.hpp"
#include "vmbase/msg.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/pattern.hpp"

namespace {

vp::LayerRecord layer(int type, float width, float interval, const std::string& pattern, float pen = 0.01f) {
  vp::LayerRecord r;
  r.type = type;
  r.width = width;
  r.interval = interval;
  r.pen = pen;
  r.tolerance = 0.0f;
  for (std::size_t i = 0; i < pattern.size() && i < 16; ++i) r.pattern[i] = pattern[i];
  return r;
}

class LineSymbols : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vp::clncmn = vp::Clncmn{};
    vp::dlscmn = vp::Dlscmn{};
    vok::pgecmn.values[0] = 1.0;
  }
  std::vector<Polyline> drawn() const { return drawn_polylines(lines); }
};

TEST_F(LineSymbols, DeletedRowsStayUntilCompactionWhichRenumbersTheFirstRows) {
  vp::Clncmn& t = vp::clncmn;
  const std::vector<vp::LayerRecord> two{layer(1, 0.1f, 0, ""), layer(6, 0.2f, 0, "")};
  const std::vector<vp::LayerRecord> one{layer(8, 0.3f, 0, "")};
  const std::vector<vp::LayerRecord> three{layer(2, 0.4f, 0, ""), layer(3, 0.5f, 0, ""), layer(9, 0.6f, 0, "")};
  ASSERT_EQ(vp::define_line_symbol(5, two), 0);
  ASSERT_EQ(vp::define_line_symbol(7, one), 0);
  ASSERT_EQ(vp::define_line_symbol(9, three), 0);
  EXPECT_EQ(t.row_count, 6);
  t.batched = 7;
  static std::vector<std::pair<int, int>> marks;
  marks.clear();
  vp::set_sywmrk([](int kind, int symbol) { marks.emplace_back(kind, symbol); });
  for (const int ignored : {0, -3, 1061, 8}) vp::CLNDEL(ignored);
  EXPECT_EQ(t.row_count, 6);
  EXPECT_TRUE(marks.empty());
  vp::CLNDEL(7);
  vp::set_sywmrk(nullptr);
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{1, 7}}));  // the windows showing it redraw
  EXPECT_EQ(t.first(7), 0);
  EXPECT_EQ(t.batched, 0);
  EXPECT_EQ(t.row_count, 6);
  EXPECT_EQ(t.row(3).record.type, 0);  // kept in place
  EXPECT_EQ(t.row(4).record.width, 0.4f);
  vp::CLNFIX();
  EXPECT_EQ(t.row_count, 5);
  EXPECT_EQ(t.first(5), 1);
  EXPECT_EQ(t.first(9), 3);
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(t.row(r).symbol, 9);
    EXPECT_EQ(t.row(r).layer, r - 2);
    EXPECT_FLOAT_EQ(t.row(r).record.width, 0.1f * static_cast<float>(r + 1));
  }
  // Redefining a symbol replaces its rows; a full table is compacted first.
  ASSERT_EQ(vp::define_line_symbol(5, one), 0);
  EXPECT_EQ(t.first(5), 6);
  std::vector<vp::LayerRecord> many(1060 - 4, layer(1, 0.1f, 0, ""));
  EXPECT_EQ(vp::define_line_symbol(20, many), 0);  // the two dead rows of 5 make room
  EXPECT_EQ(t.row_count, 1060);
  EXPECT_EQ(t.first(5), 4);
  EXPECT_EQ(vp::define_line_symbol(21, one), 2);
  EXPECT_EQ(vp::define_line_symbol(0, one), 1);
  EXPECT_EQ(vp::define_line_symbol(1061, one), 1);
}

TEST_F(LineSymbols, ColourQueryFollowsTheLayerSelector) {
  std::vector<vp::LayerRecord> layers{layer(1, 0.1f, 0, ""), layer(6, 0.1f, 0, ""), layer(8, 0.1f, 0, "")};
  for (int k = 0; k < 3; ++k) layers[static_cast<std::size_t>(k)].colour = {k, 10 + k, 20 + k};
  ASSERT_EQ(vp::define_line_symbol(4, layers), 0);
  vp::Colour c{-7, -7, -7};
  vp::CLNSYM(3);  // undefined: unchanged
  vp::CLNGCL(c);
  EXPECT_EQ(c, (vp::Colour{-7, -7, -7}));
  vp::CLNSYM(4);
  vp::CLNGCL(c);
  EXPECT_EQ(c, (vp::Colour{2, 12, 22}));  // selector 0: the last layer
  vp::clncmn.layer_selector = 2;
  vp::CLNGCL(c);
  EXPECT_EQ(c, (vp::Colour{1, 11, 21}));
  vp::CLNSYM(2000);
  EXPECT_EQ(vp::clncmn.current, 0);
}

TEST_F(LineSymbols, ValuesOfTheCurrentSymbol) {
  ASSERT_EQ(vp::define_line_symbol(4, std::vector{layer(1, 0.25f, 0, "")}), 0);
  vp::CLNSYM(4);
  vp::CLNWED(1);
  vp::clncmn.scale = 2.0f;
  EXPECT_EQ(vp::VALCLN(3), 4.0f);
  EXPECT_EQ(vp::VALCLN(5), 0.25f);
  EXPECT_EQ(vp::VALCLN(11), -1.0f);
  EXPECT_EQ(vp::VALCLN(12), 1.0f);
  EXPECT_EQ(vp::VALCLN(13), 2.0f);
  EXPECT_EQ(vp::VALCLN(30), 1.0f);
  EXPECT_EQ(vp::VALCLN(20), 0.0f);
  vm::base::testing::ExitTrap trap;
  for (const int code : {0, 31, -1}) EXPECT_THROW(vp::VALCLN(code), vm::base::ProcessExit) << code;
}

TEST_F(LineSymbols, DrawersTurnLayersIntoThePatternState) {
  const std::vector<double> line{10, 10, 35, 10};  // 25 long
  struct Case {
    const char* what;
    vp::LayerRecord r;
    int kind;
    double band, inner, interval;
    int total, swap;
  };
  vp::LayerRecord closed = layer(1, 0.1f, 0.5f, "4222");
  closed.parameter = 1;
  closed.inner = 0.02f;
  vp::LayerRecord open_ends = closed;
  open_ends.parameter = 2;
  vp::LayerRecord solid = layer(1, 0.1f, 0.5f, "1");
  vp::LayerRecord narrow = layer(2, 0.01f, 0.005f, "");
  narrow.parameter = 1;
  vp::LayerRecord slanted = layer(3, 0.2f, 1.0f, "11");
  vp::LayerRecord dots = layer(6, 0.02f, 0.3f, "   ");
  vp::LayerRecord fitted = layer(4, 0.2f, 2.0f, "4222");  // the interval is halved
  fitted.tolerance = 20.0f;
  const std::vector<Case> cases{
      {"double line, closed ends, dashed", closed, 4, 0.09, 0.03, 0.5, 10, 0},
      {"double line, open ends", open_ends, 3, 0.09, 0.03, 0.5, 10, 0},
      {"a pattern of one unit draws solid", solid, 1, 0.09, 0.01, 0.0, 1, 0},
      {"hatch no wider than the pen: 4 pens; short interval: 0.04", narrow, 9, 0.04, 0.01, 0.04, 1, 1},
      {"slanted ticks", slanted, 10, 0.19, 0.01, 1.0, 2, 0},
      {"blank pattern: one on unit; dots at least 3 pens", dots, 11, 0.03, 0.01, 0.3, 1, 0},
      {"diamond chain, interval fitted to three periods", fitted, 6, 0.19, 0.01, 25.0 / 30, 10, 0},
  };
  for (const Case& c : cases) {
    vp::CLNDRW(c.r, 2, line);
    const vp::Dlscmn& st = vp::dlscmn;
    EXPECT_EQ(st.kind, c.kind) << c.what;
    EXPECT_NEAR(st.band_width, c.band, 1e-6) << c.what;
    EXPECT_NEAR(st.inner_width, c.inner, 1e-6) << c.what;
    EXPECT_NEAR(st.interval, c.interval, 1e-6) << c.what;
    EXPECT_EQ(st.total, c.total) << c.what;
    EXPECT_EQ(st.side_swap, c.swap) << c.what;
  }
  // A negative tolerance keeps the previous line's interval; the next layer
  // with a tolerance takes its own again.
  vp::LayerRecord keep = layer(5, 0.2f, 3.0f, "11");
  keep.tolerance = -1.0f;
  vp::CLNDRW(keep, 2, line);
  EXPECT_NEAR(vp::dlscmn.interval, 25.0 / 30, 1e-6);
  keep.tolerance = 0.0f;
  vp::CLNDRW(keep, 2, line);
  EXPECT_NEAR(vp::dlscmn.interval, 3.0, 1e-6);
  // Styles and markers that draw nothing.
  lines.clear();
  vp::HZDLIN(std::vector<float>{7.0f, 0.2f, 0, 0.5f, 0, 0, 0, 0, 0}, "11", 0.01f, 2, line);
  vp::MRKLIN(std::vector<float>{0, 0.2f, 0, 0.5f, 0.1f, 0, 0, 0, 0, 0}, "11", 0.01f, 2, line);
  vp::DBLLIN(std::vector<float>{0.2f, 0, 0, 0.5f, 0, 0, 0, 0}, "11", 0.01f, 1, line);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(LineSymbols, ABlankInsideThePatternCountsNoUnits) {
  // " " is 16 below "0": counts no units instead of stepping backwards.
  const std::vector<double> line{10, 10, 30, 10};
  vp::LayerRecord r = layer(8, 0.0f, 1.0f, "2 31");
  vp::CLNDRW(r, 2, line);
  const vp::Dlscmn& st = vp::dlscmn;
  EXPECT_EQ(st.off[0], 0);
  EXPECT_EQ(st.total, 6);
  EXPECT_FALSE(drawn().empty());
}

// The distance of a point from a polyline.
double distance_to(const std::vector<double>& xy, double x, double y) {
  double best = 1e30;
  for (std::size_t i = 2; i < xy.size(); i += 2) {
    const double ax = xy[i - 2], ay = xy[i - 1], dx = xy[i] - ax, dy = xy[i + 1] - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

TEST_F(LineSymbols, EveryFigureKindDrawsABentLineOfFiveHundredPointsWithinItsBand) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> xy{20, 50};
  double heading = 0;
  for (int i = 1; i < 500; ++i) {
    heading += u(rng) * 0.6;
    xy.push_back(xy[xy.size() - 2] + 0.12 * std::cos(heading));
    xy.push_back(xy[xy.size() - 2] + 0.12 * std::sin(heading));
  }
  struct Case {
    int type;
    const char* pattern;
    float width, inner, offset;
    int parameter = 0;  // closed ends of double lines
  };
  const std::vector<Case> cases{
      {1, "", 0.3f, 0.05f, 0}, {1, "", 0.3f, 0.05f, 0.4f}, {1, "4222", 0.3f, 0.29f, 0}, {1, "31", 0.3f, 0.1f, 0, 1},
      {5, "11", 0.3f, 0, 0},   {3, "21", 0.3f, 0, -0.3f},  {9, "1", 0.3f, 0, 0},        {2, "12", 0.3f, 0, 0},
      {4, "11", 0.3f, 0, 0},   {10, "31", 0.3f, 0.1f, 0},  {6, "11", 0.2f, 0.05f, 0},   {8, "4222", 0, 0, 0.2f},
      {7, "1", 0.4f, 0, 0},    {11, "", 0.4f, 0, 0},
  };
  for (const Case& c : cases) {
    lines.clear();
    vp::LayerRecord r = layer(c.type, c.width, 0.35f, c.pattern, 0.02f);
    r.inner = c.inner;
    r.offset = c.offset;
    r.parameter = c.type == 7 || c.type == 11 ? 1 : c.parameter;
    r.corner_angle = 60.0f;
    r.tolerance = 10.0f;
    const float rotation = vp::iglsta.marker_angle;
    vp::CLNDRW(r, 500, xy);
    EXPECT_EQ(vp::IERRNM(1), 0) << "type " << c.type;
    const std::vector<Polyline> got = drawn();
    if (c.type == 7 || c.type == 11) {
      EXPECT_EQ(vp::iglsta.marker_angle, rotation) << "type " << c.type;
      continue;
    }
    ASSERT_FALSE(got.empty()) << "type " << c.type;
    // Every point lies within the band about the offset line (tufts reach
    // one band width beyond the far track).
    const double reach = std::fabs(c.offset) + c.width + 0.05;
    for (const Polyline& p : got)
      for (const auto& [x, y] : p)
        ASSERT_LE(distance_to(xy, x, y), c.type == 9 ? reach + c.width : reach) << "type " << c.type;
  }
}

TEST_F(LineSymbols, FiguresOnAStraightLine) {
  // Along x from 10 to 14 at y = 20, interval 1, pen 0.01, band 0.5.
  const std::vector<double> line{10, 20, 14, 20};
  const auto draw = [&](int type, const char* pattern, float width, float inner = 0.0f) {
    lines.clear();
    vp::LayerRecord r = layer(type, width, 1.0f, pattern);
    r.inner = inner;
    vp::CLNDRW(r, 2, line);
    return drawn();
  };
  {
    // Square ticks at each "on" break across the band.
    const auto got = draw(2, "11", 0.51f);
    ASSERT_EQ(got.size(), 3u);  // breaks 1, 3, 5 of x = 10..14
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k].front().first, 10 + 2.0 * k, 1e-5);
      EXPECT_NEAR(got[k].back().first, 10 + 2.0 * k, 1e-5);
      EXPECT_NEAR(std::fabs(got[k].front().second - got[k].back().second), 0.5, 1e-5);
    }
  }
  {
    // Slanted ticks run to the next break.
    const auto got = draw(3, "1", 0.51f);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0].back().first - got[0].front().first, 1.0, 1e-5);
  }
  {
    // A zigzag alternates between the two edges.
    const auto got = draw(5, "1", 0.51f);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 5u);
    for (std::size_t k = 1; k < 5; ++k) EXPECT_NEAR(got[0][k].second + got[0][k - 1].second, 40.0, 1e-5);
  }
  {
    // Dots: the 29-point outline of radius band / 2 about each break, then rings.
    const auto got = draw(6, "1", 0.41f, 0.19f);
    ASSERT_GE(got.size(), 5u);
    for (const auto& [x, y] : got[0]) EXPECT_NEAR(std::hypot(x - 10, y - 20), 0.2, 0.2 * 0.011);
  }
  {
    // A double line: two edges at half of (band - pen / 2), filled inwards.
    const auto got = draw(1, "", 0.11f, 0.09f);
    ASSERT_GE(got.size(), 2u);
    EXPECT_NEAR(got[0].front().second, 20 + (0.1 - 0.005) / 2, 1e-5);
    EXPECT_NEAR(got[1].front().second, 20 - (0.1 - 0.005) / 2, 1e-5);
    // No wider than the pen: the line itself.
    const auto single = draw(1, "", 0.015f);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0].front().second, 20, 1e-6);
  }
  {
    // Closed ends: each edge starts at the line's first point.
    lines.clear();
    vp::LayerRecord r = layer(1, 0.21f, 0, "");
    r.parameter = 1;
    r.inner = 0.19f;
    vp::CLNDRW(r, 2, line);
    const auto got = drawn();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].front(), std::make_pair(10.0, 20.0));
    EXPECT_EQ(got[0].back(), std::make_pair(14.0, 20.0));
  }
}

TEST_F(LineSymbols, ABandDrawsItsInnerEdgesEvenWhenNoFillLineFitsBetween) {
  // Band 0.75, pen 0.25, inner width 0.5: no fill line fits (count 0), so
  // the inner edges at +-(0.5 + 0.125) / 2 follow the outer edges at
  // +-(0.75 - 0.125) / 2.
  const auto band = [&](double inner) {
    lines.clear();
    vp::dlscmn.kind = 1;
    vp::dlscmn.band_width = 0.75;
    vp::dlscmn.pen = 0.25;
    vp::dlscmn.inner_width = inner;
    vp::DBLLER(2, std::vector<double>{10, 20, 14, 20});
    std::vector<double> ys;
    for (const Polyline& p : drawn()) ys.push_back(p.front().second - 20);
    return ys;
  };
  const auto got = band(0.5);
  ASSERT_EQ(got.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(std::fabs(got[k]), 0.3125, 1e-6) << k;
  // A fill line on the inner edge (w = e = 0.375) is not drawn twice; an
  // inner width of the pen adds the centre line.
  const auto filled = band(0.25);
  ASSERT_EQ(filled.size(), 5u);
  EXPECT_NEAR(std::fabs(filled[2]), 0.1875, 1e-6);
  EXPECT_NEAR(filled[4], 0.0, 1e-6);
}

TEST_F(LineSymbols, ADiamondChainWhosePatternRunsPastTheBreaksStopsThere) {
  // "1919": one diamond, then a gap of 18 breaks; the second diamond would
  // start past the 15 breaks of the line.
  vp::LayerRecord r = layer(4, 0.3f, 1.0f, "1919");  // interval halved: 0.5
  vp::CLNDRW(r, 2, std::vector<double>{10, 20, 17, 20});
  const auto got = drawn();
  ASSERT_EQ(got.size(), 2u);
  for (const Polyline& p : got) {
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p.front(), std::make_pair(10.0, 20.0));
    EXPECT_NEAR(p.back().first, 11.0, 1e-5);
  }
}

TEST_F(LineSymbols, ScallopsBecomeStraightOnSharpBends) {
  // Scallops span two breaks: an arc on a straight stretch, a straight
  // segment where the chord is shorter than 1.95 intervals.
  const auto count_points = [&](const std::vector<double>& xy) {
    lines.clear();
    vp::LayerRecord r = layer(9, 0.31f, 1.0f, "1");  // interval halved: 0.5
    vp::CLNDRW(r, static_cast<int>(xy.size() / 2), xy);
    std::size_t most = 0;
    for (const Polyline& p : drawn()) most = std::max(most, p.size());
    return most;
  };
  EXPECT_GT(count_points({10, 20, 14, 20}), 2u);
  EXPECT_EQ(count_points({10, 20, 10.5, 20, 10.5, 20.5}), 2u);
}

TEST_F(LineSymbols, MarkersAreTurnedAlongTheLineAndTheAngleSetBack) {
  vp::MRKANG(33.0f);
  const std::vector<double> line{10, 10, 10, 10, 12, 10, 12, 13};
  lines.clear();
  vp::LayerRecord r = layer(11, 0.2f, 0, "1");
  r.parameter = 5;
  vp::CLNDRW(r, 4, line);
  EXPECT_EQ(vp::iglsta.marker_angle, 33.0f);
  // With the map composition's query the angle goes back to the marker
  // symbol's rotation, whatever the kernel's angle was before the line.
  vp::set_marker_rotation([] { return 12.5f; });
  lines.clear();
  vp::CLNDRW(r, 4, line);
  vp::set_marker_rotation(nullptr);
  EXPECT_EQ(vp::iglsta.marker_angle, 12.5f);
  vp::MRKANG(33.0f);
  lines.clear();
  vp::CLNDRW(r, 4, line);
  EXPECT_EQ(vp::dlscmn.marker, 5);
  // One marker per distinct vertex: the repeated first vertex gives one.
  const auto moves = [&] {
    int n = 0;
    for (const std::string& l : lines)
      if (l.rfind("DEV G 1 ", 0) == 0) ++n;
    return n;
  };
  const int three = moves();
  lines.clear();
  vp::CLNDRW(r, 2, std::vector<double>{10, 10, 10, 10});
  const int one = moves();  // the moves of one marker and its character's strokes
  ASSERT_GT(one, 0);
  EXPECT_EQ(three, 3 * one);
}

TEST_F(LineSymbols, DeviceDashedLayersSetTheirPatternAndPutItBack) {
  open("dashes=9");
  gdu_world();
  const std::vector<double> line{10, 10, 20, 10};
  vp::LayerRecord r = layer(8, 0.0f, 0.0f, "");
  r.parameter = 3;
  vp::CLNDRW(r, 2, line);
  std::vector<std::string> dashes;
  for (const std::string& l : lines)
    if (l.rfind("DEV G 4 ", 0) == 0) dashes.push_back(l);
  EXPECT_EQ(dashes, (std::vector<std::string>{"DEV G 4 3", "DEV G 4 0"}));
  EXPECT_EQ(vp::iglsta.dash_pattern, 0);
  const auto got = drawn();
  ASSERT_EQ(got.size(), 1u);  // the whole line as one piece
  EXPECT_EQ(got[0], (Polyline{{10, 10}, {20, 10}}));
}

TEST_F(LineSymbols, ClineDrawsEachLayerScaledAndBackwards) {
  std::vector<vp::LayerRecord> layers{layer(8, 0, 0, ""), layer(8, 0, 0, "")};
  layers[1].offset = 0.5f;
  layers[1].pen = 0.0f;  // the current pen
  ASSERT_EQ(vp::define_line_symbol(3, layers), 0);
  int status = -1;
  vp::CLNSYM(0);
  vp::CLINE(2, std::vector<double>{10, 10, 20, 10}, status);
  EXPECT_EQ(status, 1);
  vp::CLNSYM(3);
  vp::clncmn.scale = 2.0f;
  vp::PENSIZ(0.3f, 0.2f);
  lines.clear();
  vp::CLINE(-2, std::vector<double>{10, 10, 20, 10}, status);
  EXPECT_EQ(status, 0);
  const auto got = drawn();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Polyline{{20, 10}, {10, 10}}));
  // Backwards, the left side is below; the offset is doubled.
  EXPECT_NEAR(got[1].front().second, 9.0, 1e-6);
  EXPECT_EQ(vp::iglsta.pen_widths[1], 0.2f);
  // Weeding drops the points on the straight stretch.
  vp::CLNWED(1);
  vp::clncmn.weed_tolerance = 0.1f;
  lines.clear();
  vp::CLINE(4, std::vector<double>{10, 10, 12, 10.01, 14, 10, 20, 10}, status);
  EXPECT_EQ(drawn()[0], (Polyline{{10, 10}, {20, 10}}));
}

}  // namespace
