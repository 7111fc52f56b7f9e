/*
 * Drives the built-in workstations through their device calls and checks what they leave in the
 * shared state or in the marker buffer. Three are covered: one that only tracks the pen, one that
 * records primitives in page units, and one that merely notes whether anything visible was drawn.
 * A device is chosen by its switch and number and started with control code 17, after which
 * graphics and output codes go to it. Display size and marker window come from test hooks that
 * answer from globals.
 */
#include "kernel_fixture.hpp"
#include "vplib/workstations.hpp"
#include <vector>

namespace {

// The hook has no argument for the test's own data, so a test puts its answer here before it
// starts the device. The first number is handed over as the count and the other three as the
// values.
std::array<int, 4> g_size{0, 0, 0, 0};
void saved_size(int& count, std::array<int, 3>& values) {
  count = g_size[0];
  values = {g_size[1], g_size[2], g_size[3]};
}

// The marker recorder's window: what it was opened with and sent.
struct MarkerWindowCalls {
  std::vector<int> opened;
  std::vector<vp::Colour> lines, fills;
  // This is what opening the window returns: 0 lets the recorder start, and the -1 used further
  // down makes it fail.
  int answer = 0;
};
MarkerWindowCalls g_window;
const vp::MarkerWindow kTestWindow{[](int qualifier) {
                                     g_window.opened.push_back(qualifier);
                                     return g_window.answer;
                                   },
                                   [](const vp::Colour& line, const vp::Colour& fill) {
                                     g_window.lines.push_back(line);
                                     g_window.fills.push_back(fill);
                                   }};

}  // namespace

class Workstations : public KernelTest {
 protected:
  // The workstation fields, picture state and marker buffer outlive a test, so they are cleared
  // here. Both hooks are installed anew each time because TearDown removes them.
  void SetUp() override {
    KernelTest::SetUp();
    vp::wsfields = vp::WorkstationFields{};
    vp::PICMCH(0);
    vp::ws_marker_clear();
    g_size = {0, 0, 0, 0};
    vp::set_display_size_source(saved_size);
    g_window = MarkerWindowCalls{};
    vp::set_marker_window(&kTestWindow);
  }
  void TearDown() override {
    vp::set_marker_window(nullptr);
    vp::set_display_size_source(nullptr);
    KernelTest::TearDown();
  }
  // The switch and number must be set before control code 17, which starts whichever device they
  // name.
  void select(int sw, int number) {
    vp::iglsta.device_switch = sw;
    vp::iglsta.device_number = number;
    vp::DDCNTL(17, 0, {});
  }
};

TEST_F(Workstations, CaptureOpenTakesTheSavedDisplaySizeOrItsDefaults) {
  struct Case {
    // The shorter side spans 100 units. For 1000 by 500 at 100 to the inch the resolution is 500,
    // the width 100 * 1000 / 500 = 200, and 500 / 100 = 5 inches make 12.7 cm. Zero or negative
    // entries fall back to 500 to the inch and 50000 a side, hence the height 100 * 50000 / 800 =
    // 6250 in the last case.
    std::array<int, 4> size;  // units per inch, unused, width, height
    float resolution, width, height, cm;
  } cases[] = {
      {{0, 0, 0, 0}, 50000.0f, 100.0f, 100.0f, 254.0f},
      {{100, 0, 1000, 500}, 500.0f, 200.0f, 100.0f, 12.7f},
      {{-3, 0, 800, -1}, 800.0f, 100.0f, 6250.0f, 4.064f},
  };
  for (const Case& c : cases) {
    g_size = c.size;
    select(106, 1040);
    const vp::IglSta& s = vp::iglsta;
    EXPECT_FLOAT_EQ(s.device_resolution, c.resolution);
    EXPECT_FLOAT_EQ(s.device_width, c.width);
    EXPECT_FLOAT_EQ(s.device_height, c.height);
    // The tolerance is a thousandth of the expected value, since the cases run from about 4 to
    // 254.
    EXPECT_NEAR(s.device_cm, c.cm, 1e-3 * c.cm);
    EXPECT_EQ(s.polygon_limit, -1);
    EXPECT_EQ(s.hardware_dashes, 999999999);
    // The current cell is held in raster units: 6 by 10.
    EXPECT_NEAR(s.device_cell[0], 6.0f, 1e-4f);
    EXPECT_NEAR(s.device_cell[1], 10.0f, 1e-4f);
    // The cell's height of 10 raster units is 10 * 100 / resolution in device units, for example 2
    // at a resolution of 500.
    EXPECT_NEAR(s.character_metrics[1], 1000.0f / c.resolution, 1e-4f);
  }
}

TEST_F(Workstations, CapturePrimitivesOnlyMoveThePen) {
  select(106, 1040);
  const double p[4] = {3, 4, 9, 9};
  vp::DDGRPH(42, 4, p);  // a polyline makes its first point the position
  EXPECT_EQ(vp::iglsta.positions[0], 3.0f);
  EXPECT_EQ(vp::iglsta.positions[2], 4.0f);
  // The flag is set while the position has been moved but nothing drawn from it; the draw below
  // clears it.
  EXPECT_EQ(vp::wsfields.pen_moved, 1);
  const double q[2] = {7, 8};
  vp::DDGRPH(2, 2, q);
  EXPECT_EQ(vp::iglsta.positions[0], 7.0f);
  EXPECT_EQ(vp::wsfields.pen_moved, 0);
  vp::DDGRPH(10, 2, p);  // a panel record changes nothing
  EXPECT_EQ(vp::iglsta.positions[0], 7.0f);
  const std::int32_t colour[3] = {5, 0, 0};
  vp::DDOUT(7, 3, colour, {});
  EXPECT_EQ(vp::iglsta.text_colour, (vp::Colour{5, 0, 0}));
  const float cell[2] = {2.0f, 4.0f};
  vp::DDOUT(5, 2, {}, cell);
  // With no saved size the default of 50000 raster units spans 100 device units, so a height of 4
  // is held as 4 * 500.
  EXPECT_NEAR(vp::iglsta.device_cell[1], 4.0f * 500.0f, 1e-2f);
}

TEST_F(Workstations, MarkerRecordingStoresPrimitivesInPageUnits) {
  vp::iglsta.device_cm = 25.4f;  // one GDU is a tenth of a page unit
  vp::MRKCPON();
  EXPECT_EQ(vp::iglsta.device_switch, 109);
  // The qualifier has to be in place before control code 17, because the window is opened with it
  // at that point.
  vp::iglsta.device_qualifier = 3;
  vp::DDCNTL(17, 0, {});
  EXPECT_EQ(vp::iglsta.device_polylines, 1);
  // The window opened with the device's qualifier, colour 1 sent for lines
  // and fills.
  vp::Colour one{};
  int st = 0;
  vp::HDWCLR(1, one, st);
  EXPECT_EQ(g_window.opened, std::vector<int>{3});
  EXPECT_EQ(g_window.lines, std::vector<vp::Colour>{one});
  EXPECT_EQ(g_window.fills, std::vector<vp::Colour>{one});
  const double a[2] = {10, 20}, b[2] = {30, 40};
  // The move and the draw are stored together as one polyline, with 10 and 20 recorded as 1 and 2.
  vp::DDGRPH(1, 2, a);
  vp::DDGRPH(2, 2, b);
  const double line[6] = {0, 0, 10, 0, 10, 10};
  vp::DDGRPH(42, 6, line);
  // A tile panel is not recorded; a shade panel is, with its colour.
  const double tile[3] = {1, 1, 7};
  vp::DDGRPH(10, -1, tile);
  // For code 10 the second argument selects a step and is not a length: 0 starts a panel with its
  // first vertex, 2 adds a vertex, and 3 adds the last and ends it. The fifth number, 3, is the
  // colour that is recorded ahead of the polygon.
  const double start[7] = {0, 0, 0, 1, 3, 0, 0}, v1[2] = {10, 0}, v2[2] = {10, 10};
  vp::DDGRPH(10, 0, start);
  vp::DDGRPH(10, 2, v1);
  vp::DDGRPH(10, 3, v2);
  const double size[1] = {20};
  vp::DDGRPH(43, 1, size);
  vp::DDGRPH(6, 0);  // refused
  EXPECT_EQ(vp::IERRNM(1), 22021);
  vp::MRKCPOF();

  const auto& buf = vp::ws_marker_buffer();
  // The move, the tile panel and the refused code 6 leave no entries of their own.
  ASSERT_EQ(buf.size(), 5u);
  using K = vp::MarkerPrimitive;
  EXPECT_EQ(buf[0].kind, K::kPolyline);
  EXPECT_EQ(buf[0].xy, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(buf[1].kind, K::kPolyline);
  EXPECT_EQ(buf[1].xy, (std::vector<float>{0, 0, 1, 0, 1, 1}));
  EXPECT_EQ(buf[2].kind, K::kFillColour);
  EXPECT_EQ(buf[2].ints, (vp::Colour{3, 0, 0}));
  EXPECT_EQ(buf[3].kind, K::kPolygon);
  // The closing edge is implied; the first vertex is not repeated at the end.
  EXPECT_EQ(buf[3].xy, (std::vector<float>{0, 0, 1, 0, 1, 1}));
  EXPECT_EQ(buf[4].kind, K::kSize);
  EXPECT_FLOAT_EQ(buf[4].value, 2.0f);
}

// A window that does not open leaves the marker recorder closed with error
// 223/99; without a window there is nothing to open.
TEST_F(Workstations, TheMarkerRecorderWithoutItsWindowRecordsWhy) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "a window that refuses" : "no window");
    // The first pass leaves an error and a selected device behind, so the second starts from fresh
    // state.
    vp::iglsta = vp::IglSta{};
    g_window = MarkerWindowCalls{};
    // This must follow the reset above, which would put the answer back to 0.
    g_window.answer = -1;
    vp::set_marker_window(installed ? &kTestWindow : nullptr);
    vp::MRKCPON();
    vp::DDCNTL(17, 0, {});
    EXPECT_EQ(vp::iglsta.error_origin, 1);
    EXPECT_EQ(vp::IERRNM(1), 22399);
    EXPECT_EQ(vp::iglsta.device_polylines, 0);
    EXPECT_TRUE(g_window.lines.empty()) << "no colour sent";
    vp::MRKCPOF();
  }
}

TEST_F(Workstations, MarkerPointBufferHoldsAtMostFiveThousandPoints) {
  vp::iglsta.device_cm = 254.0f;
  vp::MRKCPON();
  const double start[7] = {0, 0, 0, 1, 3, 0, 0};
  vp::DDGRPH(10, 0, start);
  const double v[2] = {1, 1};
  for (int i = 0; i < 6000; ++i) vp::DDGRPH(10, 2, v);
  vp::DDGRPH(10, 3, v);
  vp::MRKCPOF();
  ASSERT_FALSE(vp::ws_marker_buffer().empty());
  // The panel is offered 1 + 6000 + 1 vertices. The first 5000 are kept, two numbers each, and the
  // surplus is dropped without losing the polygon.
  EXPECT_EQ(vp::ws_marker_buffer().back().xy.size(), 10000u);
}

// Moves, sizes and attribute settings are not visible output and must leave the flag at 0.
TEST_F(Workstations, DrawingDetectionSetsTheDrawnFlagForVisibleOutput) {
  struct Case {
    char kind;  // G graphics, O output
    int code;
    int drawn;
  } cases[] = {{'G', 1, 0}, {'G', 2, 1},  {'G', 5, 1}, {'G', 10, 1}, {'G', 42, 1}, {'G', 45, 1},
               {'G', 7, 0}, {'G', 43, 0}, {'O', 1, 1}, {'O', 3, 0},  {'O', 5, 0}};
  for (const Case& c : cases) {
    select(108, 1042);
    // Clearing the flag after the device is started keeps one case from showing up in the next.
    vp::PICMCH(0);
    const double p[2] = {1, 1};
    const std::int32_t codes[1] = {65};
    if (c.kind == 'G') vp::DDGRPH(c.code, 2, p);
    else vp::DDOUT(c.code, 1, codes, {});
    EXPECT_EQ(vp::VALPIC(7), c.drawn) << c.kind << c.code;
  }
  // The font check refuses hardware text so that it arrives as strokes.
  vp::DDOUT(6, 0, {}, {});
  EXPECT_EQ(vp::IERRNM(1), 1);
}

TEST_F(Workstations, TextOnTheDetectionDeviceIsDrawn) {
  select(108, 1042);
  gdu_world();
  vp::PICMCH(0);
  vp::MOVE(10, 10);
  // The count -1 takes the whole string. A move alone does not set the flag, so it must come from
  // the character itself.
  vp::TEXT(-1, std::string_view("A"));
  EXPECT_EQ(vp::VALPIC(7), 1);
}
