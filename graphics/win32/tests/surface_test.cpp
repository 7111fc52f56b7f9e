/*
 * Draws on a canvas and compares the pixels that reach its window and its backing bitmap. Most
 * tests follow a polyline from CanvasPolyline into the line buffer, where it waits for
 * LineBufferFlush or for a full buffer, and then onto the screen. Inverting lines, brush mode and
 * polylines too long for the buffer skip the wait. Drawing modes and canvas_options() are shared
 * state outside the canvas: options are set before open(), and the tests switch modes back once
 * they are done. The rest covers failure reports, clearing, mono bitmaps, panning and size
 * messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/input.hpp"
#include "driver/line.hpp"
#include "driver/rubber.hpp"
#include "tests/canvas_fixture.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"

namespace {

using namespace wsys;
using namespace wsys::drawtest;

class Surface : public CanvasFixture {
 protected:
  // Needs an open canvas with id 1: a failed lookup is recorded, but the pointer is still
  // followed.
  CanvasRecord& record() {
    CanvasRecord* r = nullptr;
    EXPECT_EQ(CanvasFindById(1, r), 1);
    return *r;
  }
};

TEST_F(Surface, LinesLandInWindowAndBackingBitmap) {
  for (int backing : {0, 1}) {
    SCOPED_TRACE(backing);
    // The fixture is run by hand to get a fresh canvas for each pass. Clearing window after
    // TearDown leaves no stale handle for the framework's own SetUp and TearDown around the body.
    SetUp();
    open(100, 100, backing);
    // With a last argument of 1 the points are pixels with y counted upwards, so y = 10 lands in
    // row 100 - 10 = 90. The end point is not drawn: columns 10 to 19 are.
    const float line[4] = {10, 10, 20, 10};
    ASSERT_EQ(CanvasPolyline(2, line, 1), 1);
    EXPECT_EQ(LineBufferLineCount(), 1);
    EXPECT_TRUE(marked(screen(), 100, 100).empty());  // buffered, not yet drawn
    LineBufferFlush();
    std::vector<std::pair<int, int>> want;
    for (int x = 10; x < 20; ++x) want.emplace_back(x, 90);
    EXPECT_EQ(marked(screen(), 100, 100), want);
    CanvasRecord* r = nullptr;
    ASSERT_EQ(CanvasFindById(1, r), 1);
    if (backing) {
      EXPECT_EQ(marked(of_bitmap(r->backingBitmap), 100, 100), want);
      EXPECT_EQ(DirtyRect().left, 20000);  // reset after the copy
    }
    TearDown();
    window = nullptr;
  }
}

TEST_F(Surface, OnePointAndRepeatedPointsGiveOnePixel) {
  open(50, 50);
  // A wide pen, to show that a lone point still gives one pixel and not a blot of 5.
  CanvasSetLineWidth(5);
  const float one[2] = {5, 5};
  const float same[4] = {7, 7, 7, 7};
  CanvasPolyline(1, one, 1);
  CanvasPolyline(2, same, 1);
  LineBufferFlush();
  const std::vector<std::pair<int, int>> want = {{7, 43}, {5, 45}};
  EXPECT_EQ(marked(screen(), 50, 50), want);
  EXPECT_EQ(screen().at(5, 45), 0xFF0000u);
}

TEST_F(Surface, KernelCoordinatesUseTheScale) {
  open(200, 100);
  // The last argument 0 selects kernel coordinates. As with pixels the end point stays out, so x
  // from 0 to 10 fills columns 0 to 9.
  const float line[4] = {0, 50, 10, 50};  // scale 1: 100 units span 100 pixels
  CanvasPolyline(2, line, 0);
  LineBufferFlush();
  const auto m = marked(screen(), 200, 100);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.front(), (std::pair<int, int>{0, 50}));
  EXPECT_EQ(m.back(), (std::pair<int, int>{9, 50}));
}

TEST_F(Surface, FullBufferFlushesBeforeTakingMore) {
  // A polyline that would bring the lines or the points up to their limit flushes the buffer first
  // and then waits alone. With a limit of 3 lines, two wait and the third leaves a count of 1; the
  // last case stays below both limits and keeps all 4.
  struct Case {
    int lines, points, polylines_added, points_each, waiting_after;
  } cases[] = {
      {3, 100, 3, 2, 1},  // the third polyline flushes the two waiting
      {1500, 12000, 1500, 2, 1},
      {100, 10, 2, 5, 1},  // 5 + 5 would reach 10 points
      {100, 12000, 4, 2, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    canvas_options().bufferPolylines = c.lines;
    canvas_options().bufferPoints = c.points;
    open(60, 60);
    std::vector<float> pts;
    for (int i = 0; i < c.points_each; ++i) {
      pts.push_back(static_cast<float>(1 + i));
      pts.push_back(static_cast<float>(1 + 2 * i));
    }
    for (int i = 0; i < c.polylines_added; ++i) CanvasPolyline(c.points_each, pts.data(), 1);
    EXPECT_EQ(LineBufferLineCount(), c.waiting_after) << c.lines << " " << c.points;
    TearDown();
    window = nullptr;
  }
}

TEST_F(Surface, XorLinesAreDrawnAtOnceAndErasedByRedrawing) {
  open(200, 100);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  ASSERT_EQ(CanvasSetKernelTransform(identity, identity), 1);
  const float plain[4] = {1, 1, 60, 1};
  CanvasPolyline(2, plain, 1);  // waits in the buffer
  XorDrawingFlag() = 1;
  const float dragged[4] = {5, 40, 50, 40};
  CanvasPolyline(2, dragged, 1);
  EXPECT_FALSE(marked(screen(), 200, 100).empty());  // the inverting line is there already
  XorDrawingFlag() = 0;
  CanvasPolyline(2, dragged, 1);
  // The plain line is still waiting beside this one, so drawing the inverting line did not flush
  // the buffer.
  EXPECT_EQ(LineBufferLineCount(), 2);

  // Empties the buffer without drawing, so that no waiting line can change the pixels compared
  // below.
  LineBufferDiscard();
  const Pixels before = screen();
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(1, r), 1);
  // Four numbers are kept per line, so 127 lines give 508. The 128th would make 512; the list
  // restarts with it instead and forgets the others, which puts them out of reach of
  // CanvasEraseXorLines.
  for (int i = 0; i < 127; ++i) CanvasXorLine(i, 10, i, 70);
  EXPECT_EQ(r->xorLineCount, 508);
  CanvasXorLine(150, 5, 150, 60);  // the 128th starts the list again
  EXPECT_EQ(r->xorLineCount, 4);
  EXPECT_EQ(CanvasEraseXorLines(1), 1);
  EXPECT_EQ(r->xorLineCount, 0);
  // Only the 128th line is erased; the earlier ones stay.
  const Pixels after = screen();
  EXPECT_EQ(after.at(150, 50), before.at(150, 50));
  EXPECT_NE(after.at(3, 50), before.at(3, 50));
  // Drawing the same inverting line twice leaves window and bitmap as they were.
  const Pixels bitmap_before = of_bitmap(r->backingBitmap);
  const Pixels window_before = screen();
  XorLineDraw(window, 180, 0, 180, 99, 1, r->backingBitmap);
  // Without this check in between, two calls that draw nothing would pass as well.
  EXPECT_NE(screen().rgb, window_before.rgb);
  XorLineDraw(window, 180, 0, 180, 99, 1, r->backingBitmap);
  EXPECT_EQ(screen().rgb, window_before.rgb);
  EXPECT_EQ(of_bitmap(r->backingBitmap).rgb, bitmap_before.rgb);
}

// An inverting polyline takes the colour of the cross-hair raster mode, but
// while a drag or the tracking runs it inverts what lies under it.
TEST_F(Surface, InvertingPolylinesInvertOutrightWhileDraggingOrTracking) {
  struct Case {
    const char* what;
    int drag, track;
    bool inverted;
  };
  const Case cases[] = {
      {"plain", 0, 0, false},
      {"drag", 1, 0, true},
      {"track", 0, 1, true},
  };
  for (int backing : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (backing ? " with backing store" : ""));
      SetUp();
      open(100, 100, backing);
      // The line at y = 40 runs through row 60, so this pixel lies on it. Black inverted outright
      // is 0xFFFFFF; the plain case must give some other colour that is not black.
      const std::uint32_t black = screen().at(50, 60);
      SetDragMode(c.drag);
      TrackModeFlag() = c.track;
      XorDrawingFlag() = 1;
      const float line[4] = {10, 40, 90, 40};
      ASSERT_EQ(CanvasPolyline(2, line, 1), 1);
      const std::uint32_t drawn = screen().at(50, 60);
      EXPECT_NE(drawn, black);
      EXPECT_EQ(drawn == (~black & 0xFFFFFFu), c.inverted) << std::hex << drawn;
      XorDrawingFlag() = 0;
      SetDragMode(0);
      TrackModeFlag() = 0;
      TearDown();
      window = nullptr;
    }
  }
}

TEST_F(Surface, PolylinesAreDrawnAtOnceInBrushMode) {
  open(100, 100);
  SetBrushMode(1);
  const float line[4] = {10, 10, 20, 10};
  EXPECT_EQ(CanvasPolyline(2, line, 1), 1);
  EXPECT_EQ(LineBufferLineCount(), 0);
  std::vector<std::pair<int, int>> want;
  for (int x = 10; x < 20; ++x) want.emplace_back(x, 90);
  EXPECT_EQ(marked(screen(), 100, 100), want);
  // Back in the normal mode the same call has to wait in the buffer again.
  SetBrushMode(0);
  EXPECT_EQ(CanvasPolyline(2, line, 1), 1);
  EXPECT_EQ(LineBufferLineCount(), 1);
  LineBufferFlush();
}

// Failed drawing calls of the polyline layer are reported with the lines
// that name them: the point list, the inverting line in the window and in
// the backing bitmap, and the copies to the window after drawing at once
// and after a flush.
class FailingSurface : public Surface {
 protected:
  // The variable makes Polyline and BitBlt fail with error 8, and it is set before the base class
  // starts up.
  void SetUp() override {
    ::setenv("VMW32_FAIL", "Polyline:8,BitBlt:8", 1);
    Surface::SetUp();
    std::string answers;
    // Twenty scripted answers stand ready before the first failing call, for reports that ask
    // something.
    for (int i = 0; i < 20; ++i) answers += "answer yes\n";
    win32::input::set_script(answers);
  }
  void TearDown() override {
    Surface::TearDown();
    ::unsetenv("VMW32_FAIL");
    // Comes after the variable is removed, so that the failures do not carry over into later
    // tests.
    win32::kernel::reset_for_test();
  }
};

TEST_F(FailingSurface, FailedCallsAreReportedWithTheirLines) {
  open(60, 60);
  const std::string unit = "Windows API Error: graphics/win32/driver/line: Error 8 from ";
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture anything and get the window and the
    // record as arguments.
    void (*run)(HWND, CanvasRecord&);
    std::vector<std::string> reports;
  } cases[] = {
      {"point list",
       [](HWND w, CanvasRecord&) {
         HDC dc = win32::GetDC(w);
         const POINT pts[3] = {{1, 1}, {5, 5}, {9, 1}};
         DrawPointList(dc, pts, 3);
         win32::ReleaseDC(w, dc);
       },
       {"Polyline on line 965:"}},
      {"inverting line",
       [](HWND w, CanvasRecord& r) { XorLineDraw(w, 1, 1, 5, 5, 1, r.backingBitmap); },
       {"Polyline on line 109:", "Polyline on line 131:"}},
      {"drawn at once",
       [](HWND w, CanvasRecord& r) {
         const POINT pts[2] = {{1, 1}, {9, 9}};
         // PolylineDraw is called directly here, without CanvasPolyline, so the test itself
         // extends the dirty rectangle over both points for the copy to the window.
         ExtendDirtyRect(1, 1);
         ExtendDirtyRect(9, 9);
         PolylineDraw(w, pts, 2, r.pen, r.lineColor, 1, 1, r.backingBitmap, 0, r.id);
       },
       {"BitBlt on line 279:"}},
      {"flushed",
       [](HWND, CanvasRecord&) {
         const float line[4] = {10, 10, 20, 10};
         CanvasPolyline(2, line, 1);
         LineBufferFlush();
       },
       {"BitBlt on line 580:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::internal::CaptureStderr();
    c.run(window, record());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A search and not a comparison: Polyline fails in these cases too and may add reports next to
    // the expected one.
    for (const std::string& report : c.reports) EXPECT_NE(err.find(unit + report), std::string::npos) << err;
  }
}

// Polylines the buffer cannot take are drawn as they come: every one when
// the buffer has no room at all, and one longer than the buffer into the
// open drawing batch.
TEST_F(Surface, PolylinesTheBufferCannotTakeAreDrawnAsTheyCome) {
  std::vector<std::pair<int, int>> want;
  for (int x = 10; x < 20; ++x) want.emplace_back(x, 90);
  const float line[4] = {10, 10, 20, 10};
  for (int backing : {0, 1}) {
    SCOPED_TRACE(backing);
    SetUp();
    // Frees a buffer of an earlier size so that the new limit can take effect at open().
    LineBufferFree();
    canvas_options().bufferPoints = 0;
    open(100, 100, backing);
    EXPECT_EQ(CanvasPolyline(2, line, 1), 1);
    EXPECT_EQ(LineBufferLineCount(), 0);
    EXPECT_EQ(marked(screen(), 100, 100), want);
    TearDown();
    window = nullptr;
  }
  // Paired with the framework's TearDown after the body, so none is called here.
  SetUp();
  LineBufferFree();
  canvas_options().bufferPoints = 3;
  open(100, 100, 0);
  ASSERT_EQ(CanvasBeginBatch(), 1);
  // Four points against room for 3, all at y = 10, so the pixels match those of the short line.
  const float longer[8] = {10, 10, 15, 10, 18, 10, 20, 10};
  EXPECT_EQ(CanvasPolyline(4, longer, 1), 1);
  EXPECT_EQ(LineBufferLineCount(), 0);
  CanvasEndBatch();
  EXPECT_EQ(marked(screen(), 100, 100), want);
  LineBufferFree();
}

TEST_F(Surface, ClearDiscardsBufferedLines) {
  open(40, 40);
  const float line[4] = {1, 1, 30, 30};
  CanvasPolyline(2, line, 1);
  EXPECT_EQ(CanvasClear(), 1);
  // Had the clear wiped only the pixels, this flush would bring the line back.
  LineBufferFlush();
  EXPECT_TRUE(marked(screen(), 40, 40).empty());
}

TEST_F(Surface, MonoBitmapWordsPaintTheirSetBits) {
  open(40, 10);
  // Only the two end bits are set, so a word placed at column 4 paints columns 4 and 4 + 15 = 19.
  // Row 2 counts from the top, unlike the y of polylines.
  const std::uint16_t word = 0x8001;
  ASSERT_EQ(CanvasDrawMonoBitmap(&word, 1, 1, 4, 2, win32::RGB(0, 255, 0)), 1);
  const std::vector<std::pair<int, int>> want = {{4, 2}, {19, 2}};
  EXPECT_EQ(marked(screen(), 40, 10), want);
  EXPECT_EQ(screen().at(4, 2), 0x00FF00u);
  CanvasRecord* r = nullptr;
  CanvasFindById(1, r);
  EXPECT_EQ(marked(of_bitmap(r->backingBitmap), 40, 10), want);
}

TEST_F(Surface, DynamicPanningTriplesTheBackingBitmap) {
  canvas_options().dynamicPanning = 1;
  open(200, 100);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(1, r), 1);
  const Pixels b = of_bitmap(r->backingBitmap);
  EXPECT_EQ(b.width, 600);
  EXPECT_EQ(b.height, 300);
  const float dot[2] = {0, 100};  // window pixel (0, 0)
  CanvasPolyline(1, dot, 1);
  LineBufferFlush();
  const Pixels after = of_bitmap(r->backingBitmap);
  // The window shows the middle third of the bitmap, so its pixel (0, 0) lies one window size in,
  // at (200, 100).
  EXPECT_EQ(after.at(200, 100), 0xFF0000u);
  EXPECT_EQ(screen().at(0, 0), 0xFF0000u);
}

TEST_F(Surface, LongPolylinesAreReportedAndDrawnWhole) {
  open(600, 50);
  std::vector<float> pts;
  for (int i = 0; i < 520; ++i) {
    pts.push_back(static_cast<float>(i));
    pts.push_back(static_cast<float>(i % 2 ? 10 : 20));
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CanvasPolyline(520, pts.data(), 1), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("graphics/win32/driver/canvas, line 543"), std::string::npos);
  LineBufferFlush();
  const Pixels s = screen();
  // Point 518 has y = 20 and so lies in row 50 - 20 = 30. It is the last but one; the end point
  // itself is not drawn.
  EXPECT_NE(s.at(518, 30), 0u);  // a point past the 511th was drawn
}

// At file level because the redraw callback is a lambda without captures and has nowhere else to
// count.
int g_resizes = 0;

TEST_F(Surface, SizeMessagesBelowTwoPixelsResizeNothing) {
  open(60, 40);
  ASSERT_EQ(CanvasSetRedrawCallback(1, [](int&) { ++g_resizes; }), 1);
  // One side below 2 is enough to ignore the message, and a minimized window is ignored at any
  // size. The last case counts again because 60x40 differs from the 80x50 accepted before.
  struct Case {
    int width, height;
    WPARAM kind;
    int resizes;
  } cases[] = {{1, 40, win32::SIZE_RESTORED, 0},   {60, 0, win32::SIZE_RESTORED, 0},  {0, 0, win32::SIZE_MINIMIZED, 0},
               {80, 50, win32::SIZE_MINIMIZED, 0}, {80, 50, win32::SIZE_RESTORED, 1}, {1, 1, win32::SIZE_RESTORED, 0},
               {60, 40, win32::SIZE_RESTORED, 1}};
  for (const Case& c : cases) {
    g_resizes = 0;
    // Calls the procedure directly, so the size it sees is the one packed into lParam and the
    // window itself is not resized first.
    CanvasSubclassProc(window, win32::WM_SIZE, c.kind, win32::MAKELPARAM(c.width, c.height));
    EXPECT_EQ(g_resizes, c.resizes) << c.width << "x" << c.height << " kind " << c.kind;
  }
}

}  // namespace
