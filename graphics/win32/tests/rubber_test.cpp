#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "driver/rubber.hpp"
#include "driver/shapes.hpp"
#include "tests/canvas_fixture.hpp"

namespace {

using namespace wsys;
using namespace wsys::drawtest;

class Rubber : public CanvasFixture {
 protected:
  // A canvas of w x h with the identity kernel transformation: input (x, y)
  // is pixel (x * scale, h - y * scale).
  void open_identity(int w, int h) {
    open(w, h);
    set_identity();
  }
  static void set_identity() {
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    CanvasSetKernelTransform(identity, identity);
  }
  CanvasRecord& record(std::int16_t id = 1) {
    CanvasRecord* r = nullptr;
    EXPECT_EQ(CanvasFindById(id, r), 1);
    return *r;
  }
  std::int16_t query(double* size = nullptr, std::int16_t id = 1) {
    std::int16_t flags = -1;
    double s = -1;
    EXPECT_EQ(RubberBandQuery(id, flags, s), 1);
    if (size) *size = s;
    return flags;
  }
};

TEST_F(Rubber, ArmingFollowsTheCrosshairAndBoxRules) {
  struct Case {
    std::vector<std::int16_t> arms;
    std::int16_t want;
  } cases[] = {
      {{2, 4}, 2},    // the box is not armed while the cross-hair is active
      {{6}, 2},       // both at once: the cross-hair wins
      {{4, 2}, 4},    // and the other way round
      {{2, 32}, 2},   // nor the fixed-ratio box
      {{2, 256}, 2},  // nor the parallel lines
      {{1 | 8 | 16}, 25}, {{32}, 4 | 32}, {{8, 64}, 8 | 64},
  };
  for (const Case& c : cases) {
    SetUp();
    open_identity(200, 100);
    for (std::int16_t f : c.arms) RubberBandArm(f, 2.5);
    EXPECT_EQ(query(), c.want) << c.arms.front();
    TearDown();
    window = nullptr;
  }
}

TEST_F(Rubber, CancelWithAllResetsEveryKind) {
  open_identity(200, 100);
  RubberBandArm(1 | 4 | 8 | 16 | 32 | 64 | 256, 3);
  RubberBandSetAnchor(window, 10, 10);
  RubberBandUpdate(window, 50, 60);
  EXPECT_EQ(query(), 1 | 4 | 8 | 16 | 32 | 64 | 256);
  ASSERT_EQ(RubberBandCancel(128), 1);
  const CanvasRecord& r = record();
  EXPECT_EQ(query(), 0);
  EXPECT_EQ(r.boxBand.fixed_ratio, 0);
  EXPECT_EQ(r.boxBand.ratio, 0);
  EXPECT_EQ(r.boxBand.anchor.x, 0);
  EXPECT_EQ(r.polygonBand.started, 0);
  EXPECT_EQ(r.parallelBand.first_set, 0);
  EXPECT_EQ(r.fixedCircleBand.radius, 0);
  EXPECT_TRUE(marked(screen(), 200, 100).empty());
}

TEST_F(Rubber, SuspendedCrosshairComesBackWhenReArmed) {
  open_identity(200, 100);
  RubberBandArm(2 | 8, 0);
  RubberBandSetAnchor(window, 10, 10);
  RubberBandUpdate(window, 40, 70);
  const std::int16_t kinds = query();
  EXPECT_EQ(kinds, 10);
  ASSERT_EQ(RubberBandSuspend(2), 1);
  EXPECT_EQ(query(), 8);
  EXPECT_TRUE(marked(screen(), 200, 100).empty());  // every band erased
  EXPECT_EQ(record().lineBand.anchor.x, 10);        // the line keeps its anchor
  RubberBandArm(kinds, 0);
  RubberBandUpdate(window, 60, 50);
  EXPECT_EQ(record().crosshairBand.vertical[0].x, 60);
  EXPECT_EQ(record().lineBand.last[0].x, 10);
  EXPECT_EQ(record().lineBand.last[1].x, 60);
  RubberBandCancel(128);
  EXPECT_TRUE(marked(screen(), 200, 100).empty());
}

TEST_F(Rubber, RedrawTakesTheBandsOffAndKeepsTheirSizes) {
  open(200, 200);  // scale 2: one input unit is two pixels
  set_identity();
  RubberBandArm(2 | 64, 10);
  EXPECT_EQ(record().fixedCircleBand.radius, 20);
  RubberBandUpdate(window, 50, 50);
  std::vector<std::size_t> seen;
  ASSERT_EQ(CanvasSetRedrawCallback(1,
                                    [](int&) {
                                      // The graphics code redraws on a window without bands.
                                      CanvasRecord* r = nullptr;
                                      CanvasFindById(1, r);
                                      EXPECT_EQ(r->crosshairBand.active, 0);
                                      EXPECT_TRUE(marked(screen(), 200, 200).empty());
                                    }),
            1);
  ASSERT_EQ(CanvasRedraw(1), 1);
  double size = 0;
  EXPECT_EQ(query(&size), 2 | 64);
  EXPECT_EQ(size, 10);  // in input units, so that re-arming keeps the radius
  EXPECT_EQ(record().fixedCircleBand.radius, 20);
  // A box of fixed ratio beside the fixed circle keeps its ratio too.
  RubberBandCancel(2);
  RubberBandArm(32, 1.5);
  ASSERT_EQ(CanvasRedraw(1), 1);
  EXPECT_EQ(query(&size), 4 | 32 | 64);
  EXPECT_EQ(record().boxBand.ratio, 1.5);
  EXPECT_EQ(record().fixedCircleBand.radius, 20);
  RubberBandCancel(64);
  EXPECT_EQ(query(&size), 4 | 32);
  EXPECT_EQ(size, 1.5);
}

TEST_F(Rubber, UpdatesReportTheirKindAndCallTheHooks) {
  open_identity(200, 100);
  static std::vector<int> kinds;
  static std::vector<float> xs;
  kinds.clear();
  xs.clear();
  ASSERT_EQ(CanvasSetReadoutCallback(window,
                                     [](HWND, float x, float, int kind) {
                                       kinds.push_back(kind);
                                       xs.push_back(x);
                                     }),
            1);
  struct Case {
    std::int16_t flags;
    int kind;
  } cases[] = {{0, 4}, {4 | 8, 0}, {4, 1}, {1, 2}, {16, 3}, {256, 3}, {2, 4}, {64, 4}, {1 | 4, 1}};
  for (const Case& c : cases) {
    RubberBandCancel(128);
    RubberBandArm(c.flags, 5);
    RubberBandUpdate(window, 12.5, 40);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), c.kind) << c.flags;
  }
  EXPECT_EQ(xs.back(), 12.5f);
  double x = 0, y = 0;
  RubberBandLastUpdate(x, y);
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, 40);
  // Without any band the track hook and the read-out still hear of it.
  RubberBandCancel(128);
  TrackModeFlag() = 1;
  const std::size_t before = kinds.size();
  RubberBandUpdate(window, 12.5, 40);
  TrackModeFlag() = 0;
  EXPECT_EQ(kinds.size(), before + 1);
  const auto& calls = RecordedCallbacks();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "cb_edtcur 12.5 40"), calls.end());
  EXPECT_EQ(RubberBandUpdate(nullptr, 1, 1), 0);
  EXPECT_EQ(RubberBandErase(nullptr), 0);
}

TEST_F(Rubber, PolygonAndParallelBandsTakeTheirFirstPointOnce) {
  open_identity(200, 100);
  static float anchored_x = 0;
  CanvasSetMotionCallback(window, [](float x, float) { anchored_x = x; });
  float x = -1, y = -1;
  EXPECT_EQ(CanvasPolygonStart(x, y), 0);  // no polygon band: its start is 0
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  RubberBandArm(16 | 256, 0);
  RubberBandSetAnchor(window, 10, 20);
  RubberBandSetAnchor(window, 30, 40);
  RubberBandSetAnchor(window, 50, 60);
  const CanvasRecord& r = record();
  EXPECT_EQ(r.polygonBand.first.x, 10);
  EXPECT_EQ(r.polygonBand.first.y, 80);
  EXPECT_EQ(r.polygonBand.current.x, 50);
  EXPECT_EQ(r.polygonBand.current.y, 40);
  EXPECT_EQ(r.parallelBand.first.x, 10);
  EXPECT_EQ(r.parallelBand.second.x, 50);
  EXPECT_EQ(anchored_x, 50);
  double ax = 0, ay = 0;
  RubberBandLastAnchor(ax, ay);
  EXPECT_EQ(ax, 50);
  EXPECT_EQ(ay, 60);
  EXPECT_EQ(CanvasPolygonStart(x, y), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  // Through pixels: the anchor comes back in input coordinates.
  RubberBandCancel(128);
  RubberBandArm(8, 0);
  EXPECT_EQ(CanvasSetAnchorAtPixel(window, 70, 30), 1);
  EXPECT_EQ(r.lineBand.anchor_x, 70);
  EXPECT_EQ(r.lineBand.anchor_y, 70);
  EXPECT_EQ(CanvasTrackPixel(window, 90, 30), 1);
  EXPECT_EQ(r.lineBand.last[1].x, 90);
  EXPECT_EQ(CanvasPositionCursor(1, 20, 20, 1), 1);
  EXPECT_EQ(r.lineBand.anchor.x, 20);
  EXPECT_EQ(CanvasPositionCursor(9, 20, 20, 1), 0);
}

TEST_F(Rubber, ReprojectFollowsANewTransformation) {
  open_identity(200, 100);
  RubberBandArm(1 | 4 | 8, 0);
  RubberBandSetAnchor(window, 10, 10);
  const float shifted[6] = {1, 0, 0, 1, 20, 5};  // column by column: x + 20, y + 5
  CanvasSetKernelTransform(shifted, shifted);
  ASSERT_EQ(RubberBandReproject(), 1);
  const CanvasRecord& r = record();
  EXPECT_EQ(r.boxBand.anchor.x, 30);
  EXPECT_EQ(r.boxBand.anchor.y, 85);
  EXPECT_EQ(r.circleBand.centre.x, 30);
  EXPECT_EQ(r.lineBand.anchor.y, 85);
}

TEST_F(Rubber, ClearingTakesTheBandsOff) {
  open_identity(100, 100);
  RubberBandArm(2, 0);
  RubberBandUpdate(window, 50, 50);
  EXPECT_FALSE(marked(screen(), 100, 100).empty());
  ASSERT_EQ(CanvasClear(), 1);
  EXPECT_TRUE(marked(screen(), 100, 100).empty());
  RubberBandUpdate(window, 30, 30);  // nothing of the old cross-hair is drawn back
  RubberBandCancel(2);
  EXPECT_TRUE(marked(screen(), 100, 100).empty());
  RubberBandArm(4, 0);
  RubberBandSetAnchor(window, 10, 10);
  RubberBandUpdate(window, 60, 60);
  ASSERT_EQ(CanvasClearRect(0, 0, 5, 5), 1);
  EXPECT_TRUE(marked(screen(), 100, 100).empty());
  RubberBandCancel(128);
  EXPECT_TRUE(marked(screen(), 100, 100).empty());
}

// Bands of every kind on two canvases, armed, anchored, moved, suspended,
// erased and cancelled in random order over a drawing: once all are
// cancelled, the windows are as they were and the backing bitmaps never
// changed.
TEST_F(Rubber, AnyOrderOfBandOperationsLeavesTheWindowsAsTheyWere) {
  open_identity(200, 100);
  HWND second = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 300, 0, 150, 120, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(CanvasCreate(second, 2, 0, 0), 1);
  ASSERT_EQ(CanvasSelect(2), 1);
  set_identity();
  // A drawing under the bands, on both canvases.
  for (std::int16_t id : {1, 2}) {
    CanvasSelect(id);
    CanvasSetFillColor(win32::RGB(0, 128, 255));
    const float area[8] = {20, 20, 90, 30, 70, 80, 30, 60};
    CanvasPolygon(4, area, 0);
    const float lines[8] = {0, 0, 150, 95, 10, 95, 140, 5};
    CanvasPolyline(4, lines, 1);
    CanvasBox(5, 5, 60, 45);
    CanvasDot(100, 50, 6);
  }
  LineBufferFlush();
  HWND windows[2] = {window, second};
  const Pixels drawing = screen();
  const Pixels bitmaps[2] = {of_bitmap(record(1).backingBitmap), of_bitmap(record(2).backingBitmap)};
  ASSERT_FALSE(marked(drawing, 200, 100).empty());

  std::mt19937 random(20261227);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto coordinate = [&] { return pick(2600) / 10.0 - 30; };
  const std::int16_t kinds[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};
  auto some_kinds = [&] {
    std::int16_t f = 0;
    for (int k = pick(3) + 1; k > 0; --k) f = static_cast<std::int16_t>(f | kinds[pick(9)]);
    return f;
  };
  const double sizes[] = {0.5, 1, 1.5, 2, 4, 12, 25};
  std::string trail;
  for (int round = 0; round < 150; ++round) {
    trail.clear();
    for (int step = 0; step < 30; ++step) {
      const int op = pick(9);
      HWND w = windows[pick(2)];
      trail += std::to_string(op) + " ";
      switch (op) {
        case 0: RubberBandArm(some_kinds(), sizes[pick(7)]); break;
        case 1: RubberBandSetAnchor(w, coordinate(), coordinate()); break;
        case 2:
        case 3: RubberBandUpdate(w, coordinate(), coordinate()); break;
        case 4: RubberBandSuspend(some_kinds()); break;
        case 5: RubberBandCancel(some_kinds()); break;
        case 6: RubberBandErase(w); break;
        case 7: CanvasRedraw(static_cast<std::int16_t>(pick(2) + 1)); break;
        case 8:
          CanvasPositionCursor(static_cast<std::int16_t>(pick(2) + 1), coordinate(), coordinate(), pick(2));
          break;
      }
    }
    RubberBandCancel(128);
    ASSERT_EQ(screen().rgb, drawing.rgb) << "round " << round << ": " << trail;
    ASSERT_EQ(query(nullptr, 1), 0);
    ASSERT_EQ(query(nullptr, 2), 0);
  }
  EXPECT_EQ(of_bitmap(record(1).backingBitmap).rgb, bitmaps[0].rgb);
  EXPECT_EQ(of_bitmap(record(2).backingBitmap).rgb, bitmaps[1].rgb);
  CanvasDestroyByWindow(second);
  win32::DestroyWindow(second);
}

}  // namespace
