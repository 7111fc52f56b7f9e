// Text written with the current text symbol through CTEXT: placed by the
// position code, offsets and line justification, stacked and upright
// characters, moved or refused by overposting with a leader to a moved
// text. Read back from the text boxes the test device receives.
#include "text_plot_fixture.hpp"

namespace {

using textplottest::Box;
using textplottest::TextPlot;

TEST_F(TextPlot, PositionCodesAndOffsetsPlaceTheBox) {
  const auto [w, h] = size_of("ABC");
  for (int code = 1; code <= 9; ++code) {
    vp::CTXPOS(code);
    lines.clear();
    write(5, 4, "ABC");
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << code;
    EXPECT_NEAR(b[0][0], 5 - w * ((code - 1) % 3) / 2, 1e-3) << code;
    EXPECT_NEAR(b[0][1], 4 - h * ((code - 1) / 3) / 2, 1e-3) << code;
  }
  // The symbol's offsets (page units; the map is drawn at page scale).
  vp::CTXPOS(1);
  vp::ctxcmn.offset_x = 0.5f;
  vp::ctxcmn.offset_y = -0.25f;
  lines.clear();
  write(5, 4, "ABC");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NEAR(boxes()[0][0], 5.5, 1e-3);
  EXPECT_NEAR(boxes()[0][1], 3.75, 1e-3);
}

TEST_F(TextPlot, LinesAreJustifiedInTheBoxWidth) {
  const std::string text = "AB\\ABCD";
  const auto [w, h] = size_of("ABCD");
  for (int j : {1, 2, 3}) {
    vp::CTXALN(j);
    lines.clear();
    write(2, 2, text);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u) << j;
    // The first line above the second, one line pitch up; the box's foot at
    // the point.
    EXPECT_GT(b[0][1], b[1][1]) << j;
    EXPECT_NEAR(b[1][0], 2, 1e-3) << j;
    EXPECT_NEAR(b[1][1], 2, 1e-3) << j;
    const double left = b[0][0] - b[1][0], right = b[0][2] - b[1][2];
    EXPECT_NEAR(j == 1 ? left : j == 2 ? right : left + right, 0, 1e-3) << j;
    EXPECT_NEAR(b[1][2] - b[1][0], w, 0.05 * w);
  }
  (void)h;
}

// Upright characters along a vector: a column up the page at 90 degrees.
TEST_F(TextPlot, UprightTextAtNinetyDegreesStandsInAColumn) {
  vp::CtxCmn& t = vp::ctxcmn;
  t.direction[static_cast<std::size_t>(vp::current_text_slot())] = 4;
  vp::CTXANG(90.0f);
  write(3, 3, "ABC");
  const auto b = boxes();
  ASSERT_EQ(b.size(), 3u);
  const double w = size_of("A")[0];
  for (std::size_t i = 1; i < b.size(); ++i) {
    EXPECT_NEAR(b[i][0], b[0][0], 1e-3) << i;
    EXPECT_NEAR(b[i][1] - b[i - 1][1], w, 1e-3) << i;
  }
}

// Stacked characters: each turned a quarter turn from the text angle, one
// line pitch apart along it.
TEST_F(TextPlot, StackedCharactersFollowEachOtherAtTheLinePitch) {
  vp::CtxCmn& t = vp::ctxcmn;
  t.direction[static_cast<std::size_t>(vp::current_text_slot())] = 2;
  write(3, 3, "ABC");
  const auto b = boxes();
  ASSERT_EQ(b.size(), 3u);
  const double pitch = vp::VALOF(47) * size_of("A")[1];
  for (std::size_t i = 1; i < b.size(); ++i) {
    EXPECT_NEAR(b[i][1], b[0][1], 1e-3) << i;
    EXPECT_NEAR(b[i][0] - b[i - 1][0], pitch, 1e-3) << i;
  }
  // Turned: each box is as wide as a character is high.
  EXPECT_NEAR(b[0][2] - b[0][0], size_of("A")[1], 0.05);
}

// On a turned map the text is written with the map's angle taken off, and
// the angle and clipping come back, also when overposting refuses it.
TEST_F(TextPlot, ATurnedMapGetsItsAngleAndClippingBack) {
  vp::MAPANG(30.0);
  mc::MAPCLP(1);
  write(5, 4, "TEXT");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_NEAR(prj::VALMAP(6), 30.0, 1e-9);
  EXPECT_GT(prj::VALMAP(16), 0.0);
  overposting_class();
  vp::ovpcmn.text_shift = 0;
  vp::ovpcmn.text_refuse = 1;
  lines.clear();
  write(5, 4, "TEXT");
  write(5, 4, "TEXT");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_NEAR(prj::VALMAP(6), 30.0, 1e-9);
  EXPECT_GT(prj::VALMAP(16), 0.0);
  EXPECT_EQ(prj::VALMAP(5), 2.0);
}

// A type-set symbol's text goes through the type-setting buffer and comes
// out at the point; a line break alone writes no character.
TEST_F(TextPlot, TypeSetTextIsWrittenThroughTheTypeSettingBuffer) {
  vp::CtxCmn& t = vp::ctxcmn;
  t.typesetting[static_cast<std::size_t>(vp::current_text_slot())] = 1;
  vp::ATXESC('!');
  const auto written = [&] {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.starts_with("DEV O 1 ")) out.push_back(l);
    return out;
  };
  write(2, 2, "AB");
  EXPECT_EQ(written(), std::vector<std::string>{"DEV O 1 2 65 66"});
  lines.clear();
  write(2, 2, "!LIN;");
  EXPECT_TRUE(written().empty());
}

// In graph units the text is written in page units at the graph point, and
// the map goes back to graph units.
TEST_F(TextPlot, GraphUnitsAreLeftForPageUnitsAndComeBack) {
  mc::gracmn.w[1].extent = {0, 0, 10, 10};
  int status = 1;
  mc::GRASET(status);
  ASSERT_EQ(status, 0) << messages.text();
  mc::CUNITS(4, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(prj::VALMAP(5), 4.0);
  double px = 0, py = 0;
  mc::TRNPGE(5, 5, px, py, 0);
  ASSERT_GT(std::fabs(px - 5) + std::fabs(py - 5), 0.1);  // the graph is not the page
  write(5, 5, "T");
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0][0], px, 1e-3);
  EXPECT_NEAR(b[0][1], py, 1e-3);
  EXPECT_EQ(prj::VALMAP(5), 4.0);
}

// A map projected from geographic degrees to UTM zone 11: the text is placed
// at the projected point in projected map units (not in degrees), keeps its
// size in inches, and the map is left in its own units again.
TEST_F(TextPlot, AProjectedMapIsWrittenInProjectedUnits) {
  const auto [w, h] = size_of("ABC");  // inches, on the fixture's map of scale 1
  prj::ProjectionDefinition geo;
  geo.Sys = 0;
  geo.Iunit = 4;
  int st = 1;
  prj::PRJINI(geo, 1, st);
  prj::PRJSET(vm::CFStr("geo.prj"), 1);
  prj::ProjectionDefinition utm;
  utm.Sys = 1;
  utm.Zone = 11;
  utm.Sphere = 8;
  prj::PRJINI(utm, 2, st);
  prj::PRJSET(vm::CFStr("utm.prj"), 2);
  ASSERT_EQ(prj::VALPRJ(1, 1), 0);  // geographic in, UTM out: the pair is on
  ASSERT_EQ(prj::VALPRJ(2, 1), 1);
  std::array<double, 2> p{-117.0, 34.0};
  int parts = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(p, 1, 2, 1, parts, pieces, st);
  ASSERT_EQ(st, 0);
  // 20 by 15 km around the point on the 10 by 7.5 inch map.
  map_of({p[0] - 10000, p[1] - 7500, p[0] + 10000, p[1] + 7500}, {0, 0, 10, 7.5});
  ASSERT_EQ(prj::VALMAP(5), 2.0);
  // Centred on the point: the half box is a distance in map units.
  vp::CTXPOS(5);
  write(-117.0, 34.0, "ABC");
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0][0] + b[0][2], 10.0, 1e-3);
  EXPECT_NEAR(b[0][1] + b[0][3], 7.5, 1e-3);
  EXPECT_NEAR(b[0][2] - b[0][0], w, 1e-3);  // inches, as on an unprojected map
  EXPECT_NEAR(b[0][3] - b[0][1], h, 1e-3);
  EXPECT_EQ(prj::VALMAP(5), 2.0);
  prj::PRJOFF(1);
  prj::PRJOFF(2);
}

TEST_F(TextPlot, NothingForNoTextOrNoSymbol) {
  write(5, 4, "");
  vp::CTXSYM(0);
  write(5, 4, "TEXT");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(TextPlot, OverpostingMovesOrRefusesATextOverAnEarlierOne) {
  overposting_class();
  ASSERT_NE(mc::QOVPST(), 0);
  write(5, 4, "TEXT");
  write(5, 4, "TEXT");
  auto b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_FALSE(overlap(b[0], b[1])) << b[1][0] << " " << b[1][1];
  // Refused, not moved: nothing is written and the map is as it was.
  vp::ovpcmn.text_shift = 0;
  vp::ovpcmn.text_refuse = 1;
  lines.clear();
  write(5, 4, "TEXT");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(prj::VALMAP(5), 2.0);
  // Elsewhere it is written.
  write(1, 1, "TEXT");
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(TextPlot, AMovedTextGetsALeaderFromItsBoxWithAnArrowHead) {
  vp::install_leader_drawing();
  vp::LayerRecord solid;
  solid.type = 8;
  solid.pen = 0.01f;
  ASSERT_EQ(vp::define_line_symbol(1, std::vector<vp::LayerRecord>{solid}), 0);
  vp::LdrCmn& l = vp::ldrcmn;
  l.on = 1;
  l.symbol = 1;
  l.arrows = 1;
  l.arrow_length = 0.1f;
  l.arrow_angle = 30;
  l.arrow_position = 1;  // the head at the leader's first point, the box
  overposting_class();
  write(5, 4, "TEXT");
  lines.clear();
  write(5, 4, "TEXT");
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  // The leader runs from the middle of the moved box's left side (facing
  // the point) to the point, its head at the box: the head's two sides meet
  // there. The test device counts 100 units an inch.
  ASSERT_GT(b[0][0], 5.0);
  const double ax = 100 * b[0][0], ay = 100 * (b[0][1] + b[0][3]) / 2;
  const auto drawn = drawn_polylines(lines);
  int at_box = 0, at_point = 0;
  for (const auto& p : drawn)
    for (const auto& end : {p.front(), p.back()}) {
      if (std::hypot(end.first - ax, end.second - ay) < 0.5) ++at_box;
      if (std::hypot(end.first - 500, end.second - 400) < 0.5) ++at_point;
    }
  EXPECT_GE(at_box, 2) << drawn.size();
  EXPECT_EQ(at_point, 1) << drawn.size();
  // Without a move there is no leader.
  lines.clear();
  write(2, 2, "TEXT");
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_TRUE(drawn_polylines(lines).empty());
}

// The characters of curved text mark their boxes: a text written there
// later is moved clear of them.
TEST_F(TextPlot, CurvedTextMarksItsCharactersForOverposting) {
  overposting_class();
  const std::vector<double> line{3, 3, 4, 3, 5, 3};
  vp::TXTPLT("CURVE", 5, 3, line);
  const auto curve = boxes();
  ASSERT_EQ(curve.size(), 5u);
  lines.clear();
  write(3.3, 3, "X");
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  for (const Box& c : curve) EXPECT_FALSE(overlap(b[0], c)) << b[0][0] << " " << b[0][1];
}

}  // namespace
