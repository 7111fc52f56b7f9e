#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "driver/rubber.hpp"
#include "driver/shapes.hpp"
#include "tests/canvas_fixture.hpp"
#include "win32/input.hpp"

namespace {

using namespace wsys;
using namespace wsys::drawtest;

class Shapes : public CanvasFixture {
 protected:
  void TearDown() override {
    ::unsetenv("VMW32_FAIL");
    CanvasFixture::TearDown();
  }
  CanvasRecord& record() {
    CanvasRecord* r = nullptr;
    EXPECT_EQ(CanvasFindById(1, r), 1);
    return *r;
  }
};

bool same(const POINT* a, std::initializer_list<POINT> b) {
  int i = 0;
  for (const POINT& p : b) {
    if (a[i].x != p.x || a[i].y != p.y) return false;
    ++i;
  }
  return true;
}
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Shapes, BandMovesComputeTheirPoints) {
  open(200, 100);
  POINT box[4]{};
  BoxBandMove(window, 30, 5, POINT{10, 20}, box);
  EXPECT_TRUE(same(box, {{10, 20}, {30, 20}, {30, 5}, {10, 5}}));

  struct CircleCase {
    POINT centre;
    std::int16_t x, y;
    RECT want;
  } circles[] = {
      {{100, 100}, 103, 104, {95, 95, 105, 105}},
      {{100, 100}, 101, 101, {99, 99, 101, 101}},  // radius 1.41 truncated to 1
      {{50, 50}, 50, 50, {50, 50, 50, 50}},
  };
  for (const CircleCase& c : circles) {
    RECT last{};
    CircleBandMove(window, c.x, c.y, c.centre, last);
    EXPECT_TRUE(same(last, c.want)) << c.x << "," << c.y;
    CircleBandErase(window, last);
  }
  RECT fixed{};
  FixedCircleBandMove(window, 50, 60, 10, fixed);
  EXPECT_TRUE(same(fixed, {40, 50, 60, 70}));

  POINT parallel[5]{};
  ParallelBandMove(window, 12, 5, POINT{0, 0}, POINT{10, 0}, parallel);
  EXPECT_TRUE(same(parallel, {{0, 0}, {10, 0}, {12, 5}, {2, 5}, {0, 0}}));

  POINT vertical[2]{}, horizontal[2]{};
  EXPECT_EQ(CrosshairBandMove(window, 40, 30, vertical, horizontal), 1);
  EXPECT_TRUE(same(vertical, {{40, 0}, {40, 100}}));
  EXPECT_TRUE(same(horizontal, {{0, 30}, {200, 30}}));
}

TEST_F(Shapes, RatioBoxKeepsItsSidesInProportion) {
  open(200, 200);
  struct Case {
    double ratio;
    std::int16_t x, y;
    std::initializer_list<POINT> want;
  } cases[] = {
      // The vertical side is short of twice the horizontal: it follows.
      {2, 110, 105, {{100, 100}, {110, 100}, {110, 120}, {100, 120}}},
      {2, 90, 95, {{100, 100}, {90, 100}, {90, 80}, {100, 80}}},
      // The horizontal side follows: 40 / 2.
      {2, 105, 140, {{100, 100}, {120, 100}, {120, 140}, {100, 140}}},
      // Equal proportions: the horizontal side follows and stays.
      {1, 130, 130, {{100, 100}, {130, 100}, {130, 130}, {100, 130}}},
      {0.5, 80, 101, {{100, 100}, {80, 100}, {80, 110}, {100, 110}}},
  };
  for (const Case& c : cases) {
    POINT last[4]{};
    RatioBoxBandMove(window, c.x, c.y, c.ratio, POINT{100, 100}, last);
    EXPECT_TRUE(same(last, c.want)) << c.ratio << " " << c.x << "," << c.y << ": " << last[2].x << "," << last[2].y;
    BoxBandErase(window, last);
  }
  // A ratio of 0 is reported and the band runs to the cursor.
  POINT last[4]{};
  ::testing::internal::CaptureStderr();
  RatioBoxBandMove(window, 130, 120, 0, POINT{100, 100}, last);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Assertion failed:  graphics/win32/driver/box, line 61"),
            std::string::npos);
  EXPECT_TRUE(same(last, {{100, 100}, {130, 100}, {130, 120}, {100, 120}}));
}

// Every band shape: a move draws, a second move shows only the new shape,
// an erase leaves the window as it was and zeroes the points.
TEST_F(Shapes, BandsEraseCleanlyAndKeepOnlyTheirNewShape) {
  open(120, 90);
  const float line[4] = {0, 0, 119, 89};
  CanvasPolyline(2, line, 1);
  LineBufferFlush();
  struct Band {
    const char* name;
    std::function<void(std::int16_t, std::int16_t)> move;
    std::function<void()> erase;
    std::function<bool()> zero;
  };
  POINT poly[3]{}, box[4]{}, par[5]{}, vert[2]{}, hor[2]{}, seg[2]{};
  RECT circle{};
  auto zero = [](const POINT* p, int n) {
    for (int i = 0; i < n; ++i)
      if (p[i].x || p[i].y) return false;
    return true;
  };
  const Band bands[] = {
      {"polygon one vertex",
       [&](auto x, auto y) {
         PolygonBandMove(window, x, y, {20, 20}, {20, 20}, poly);
       },
       [&] { PolygonBandErase(window, poly); }, [&] { return zero(poly, 3); }},
      {"polygon",
       [&](auto x, auto y) {
         PolygonBandMove(window, x, y, {20, 20}, {60, 25}, poly);
       },
       [&] { PolygonBandErase(window, poly); }, [&] { return zero(poly, 3); }},
      {"box",
       [&](auto x, auto y) {
         BoxBandMove(window, x, y, {30, 40}, box);
       },
       [&] { BoxBandErase(window, box); }, [&] { return zero(box, 4); }},
      {"ratio box",
       [&](auto x, auto y) {
         RatioBoxBandMove(window, x, y, 1.5, {30, 40}, box);
       },
       [&] { BoxBandErase(window, box); }, [&] { return zero(box, 4); }},
      {"circle",
       [&](auto x, auto y) {
         CircleBandMove(window, x, y, {50, 50}, circle);
       },
       [&] { CircleBandErase(window, circle); }, [&] { return same(circle, RECT{}); }},
      {"fixed circle", [&](auto x, auto y) { FixedCircleBandMove(window, x, y, 7, circle); },
       [&] { CircleBandErase(window, circle); }, [&] { return same(circle, RECT{}); }},
      {"parallel",
       [&](auto x, auto y) {
         ParallelBandMove(window, x, y, {10, 10}, {40, 15}, par);
       },
       [&] { ParallelBandErase(window, par); }, [&] { return zero(par, 5); }},
      {"crosshair", [&](auto x, auto y) { CrosshairBandMove(window, x, y, vert, hor); },
       [&] { CrosshairBandErase(window, vert, hor); }, [&] { return zero(vert, 2) && zero(hor, 2); }},
      {"line",
       [&](auto x, auto y) {
         LineBandMove(window, x, y, {5, 80}, seg);
       },
       [&] { LineBandErase(window, seg); }, [&] { return zero(seg, 2); }},
  };
  const Pixels drawing = screen();
  const Pixels bitmap = of_bitmap(record().backingBitmap);
  for (const Band& b : bands) {
    SCOPED_TRACE(b.name);
    b.move(70, 60);
    const Pixels once = screen();
    EXPECT_NE(once.rgb, drawing.rgb);
    b.erase();
    EXPECT_TRUE(b.zero());
    b.move(90, 30);
    const Pixels single = screen();
    b.erase();
    b.move(70, 60);
    b.move(90, 30);
    EXPECT_EQ(screen().rgb, single.rgb);
    b.erase();
    EXPECT_TRUE(b.zero());
    EXPECT_EQ(screen().rgb, drawing.rgb);
    b.erase();  // erasing an erased band changes nothing
    EXPECT_EQ(screen().rgb, drawing.rgb);
  }
  EXPECT_EQ(of_bitmap(record().backingBitmap).rgb, bitmap.rgb);  // bands never reach the backing bitmap
}

TEST_F(Shapes, PolygonBandWithOneVertexIsOneLine) {
  open(100, 100);
  POINT last[3]{};
  PolygonBandMove(window, 60, 20, {20, 20}, {20, 20}, last);
  std::vector<std::pair<int, int>> want;
  for (int x = 20; x < 60; ++x) want.emplace_back(x, 20);
  EXPECT_EQ(marked(screen(), 100, 100), want);
  PolygonBandErase(window, last);
  PolygonBandMove(window, 60, 20, {20, 20}, {20, 60}, last);
  const auto two = marked(screen(), 100, 100);
  EXPECT_NE(std::find(two.begin(), two.end(), std::pair<int, int>{20, 20}), two.end());
  EXPECT_NE(std::find(two.begin(), two.end(), std::pair<int, int>{40, 40}), two.end());  // from the cursor to (20, 60)
}

TEST_F(Shapes, DotsAreAPixelOrAnOutline) {
  open(40, 40);
  CanvasSetLineColor(win32::RGB(0, 0, 255));
  ASSERT_EQ(CanvasDot(5, 35, 1), 1);
  const std::vector<std::pair<int, int>> one = {{5, 5}};
  EXPECT_EQ(marked(screen(), 40, 40), one);
  EXPECT_EQ(screen().at(5, 5), 0x0000FFu);
  CanvasClear();
  ASSERT_EQ(CanvasDot(20, 20, 9), 1);  // square (16, 16, 25, 25)
  const Pixels s = screen();
  EXPECT_EQ(s.at(20, 20), 0u);  // never filled
  EXPECT_NE(s.at(16, 20), 0u);
  EXPECT_NE(s.at(20, 16), 0u);
  for (const auto& [x, y] : marked(s, 40, 40)) {
    EXPECT_GE(x, 16);
    EXPECT_LT(x, 25);
    EXPECT_GE(y, 16);
    EXPECT_LT(y, 25);
  }
  EXPECT_EQ(marked(of_bitmap(record().backingBitmap), 40, 40), marked(s, 40, 40));
}

TEST_F(Shapes, BoxOutlineFlipsUpwardPixels) {
  open(50, 50);
  ASSERT_EQ(CanvasBox(10, 40, 20, 30), 1);  // window rows 10 to 20
  const Pixels s = screen();
  EXPECT_NE(s.at(10, 10), 0u);
  EXPECT_NE(s.at(19, 19), 0u);
  EXPECT_EQ(s.at(15, 15), 0u);  // hollow
  EXPECT_EQ(s.at(20, 20), 0u);
  EXPECT_EQ(marked(of_bitmap(record().backingBitmap), 50, 50), marked(s, 50, 50));
}

TEST_F(Shapes, XorBoxRestoresWhatItCoversAndPansInTheBitmap) {
  canvas_options().dynamicPanning = 1;
  open(200, 100);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  CanvasSetKernelTransform(identity, identity);
  const float line[4] = {0, 20, 199, 80};
  CanvasPolyline(2, line, 1);
  LineBufferFlush();
  const Pixels before = screen();
  const Pixels bitmap_before = of_bitmap(record().backingBitmap);
  ASSERT_EQ(XorRectangle(window, 10, 10, 50, 40, 1, record().backingBitmap), 1);
  const Pixels s = screen(), b = of_bitmap(record().backingBitmap);
  EXPECT_NE(s.at(10, 10), before.at(10, 10));
  EXPECT_NE(b.at(210, 110), bitmap_before.at(210, 110));
  EXPECT_NE(b.at(249, 139), bitmap_before.at(249, 139));
  EXPECT_EQ(b.at(10, 10), bitmap_before.at(10, 10));
  XorRectangle(window, 10, 10, 50, 40, 1, record().backingBitmap);
  EXPECT_EQ(screen().rgb, before.rgb);
  EXPECT_EQ(of_bitmap(record().backingBitmap).rgb, bitmap_before.rgb);

  // SETSYMBOLBOX: a shown box is taken off before the next one is drawn.
  ASSERT_EQ(CanvasXorBox(1, 1, 10, 90, 50, 60), 1);
  EXPECT_EQ(record().xorBox.shown, 1);
  EXPECT_EQ(record().xorBox.x1, 50);
  EXPECT_EQ(record().xorBox.y1, 40);
  ASSERT_EQ(CanvasXorBox(1, 1, 100, 90, 150, 60), 1);
  XorRectangle(window, 100, 10, 150, 40, 0, nullptr);
  EXPECT_EQ(screen().rgb, before.rgb);
  XorRectangle(window, 100, 10, 150, 40, 0, nullptr);
  ASSERT_EQ(CanvasXorBox(1, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(record().xorBox.shown, 0);
  EXPECT_EQ(screen().rgb, before.rgb);
  EXPECT_EQ(CanvasXorBox(7, 1, 0, 0, 1, 1), 0);
}

TEST_F(Shapes, PolygonsAreClosedAndFilled) {
  open(60, 60);
  CanvasSetFillColor(win32::RGB(0, 255, 0));
  const float open_square[8] = {10, 50, 30, 50, 30, 30, 10, 30};
  const float closed_square[10] = {10, 50, 30, 50, 30, 30, 10, 30, 10, 50};
  ASSERT_EQ(CanvasPolygon(4, open_square, 0), 1);
  const Pixels a = screen();
  EXPECT_EQ(a.at(20, 20), 0x00FF00u);
  EXPECT_EQ(a.at(10, 10), 0x00FF00u);
  EXPECT_EQ(a.at(35, 20), 0u);
  CanvasClear();
  ASSERT_EQ(CanvasPolygon(5, closed_square, 0), 1);
  EXPECT_EQ(screen().rgb, a.rgb);
  EXPECT_EQ(marked(of_bitmap(record().backingBitmap), 60, 60), marked(a, 60, 60));
  // Inverting fill: drawn twice, nothing is left.
  CanvasClear();
  const Pixels blank = screen();
  XorDrawingFlag() = 1;
  CanvasPolygon(4, open_square, 0);
  EXPECT_NE(screen().at(20, 20), 0u);
  CanvasPolygon(4, open_square, 0);
  XorDrawingFlag() = 0;
  EXPECT_EQ(screen().rgb, blank.rgb);
}

TEST_F(Shapes, LongPolygonsAreReportedAndDrawnWhole) {
  open(300, 100);
  CanvasSetFillColor(win32::RGB(255, 255, 255));
  std::vector<float> pts;
  const int n = 6000;
  // A comb: up and down along the bottom, then back along the top edge.
  for (int i = 0; i < n - 2; ++i) {
    pts.push_back(static_cast<float>(i * 250.0 / (n - 2)));
    pts.push_back(static_cast<float>(i % 2 ? 10 : 12));
  }
  pts.insert(pts.end(), {250, 90, 0, 90});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CanvasPolygon(n, pts.data(), 0), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("graphics/win32/driver/canvas, line 631"), std::string::npos);
  EXPECT_NE(screen().at(240, 50), 0u);  // the points after the 5011th shape the fill too
}

TEST_F(Shapes, TiledFillsPaintThePattern) {
  open(40, 40);
  // A pattern of one set column in eight (leftmost bit of each row set).
  const std::uint8_t rows[16] = {0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0};
  HBITMAP pattern = win32::CreateBitmap(8, 8, 1, 1, rows);
  ASSERT_NE(pattern, nullptr);
  CanvasSetTilePattern(pattern);
  CanvasSetTileColors(win32::RGB(0, 0, 255), win32::RGB(255, 255, 0));
  const float square[8] = {0, 40, 16, 40, 16, 24, 0, 24};  // window (0, 0) to (16, 16)
  // Kind 1: clear pixels in the text colour, set pixels in the background colour.
  ASSERT_EQ(CanvasPolygon(4, square, 1), 1);
  EXPECT_EQ(screen().at(0, 3), 0xFFFF00u);
  EXPECT_EQ(screen().at(8, 3), 0xFFFF00u);
  EXPECT_EQ(screen().at(3, 3), 0x0000FFu);

  // Kind 2: only the set pixels are painted; the rest keeps what was there.
  for (int xor_flag : {0, 1}) {
    SCOPED_TRACE(xor_flag);
    CanvasClear();
    const float under[4] = {0, 35, 39, 35};  // a red line across row 5
    CanvasPolyline(2, under, 1);
    LineBufferFlush();
    XorDrawingFlag() = xor_flag;
    ASSERT_EQ(CanvasPolygon(4, square, 2), 1);
    XorDrawingFlag() = 0;
    const Pixels s = screen();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t want = x % 8 == 0 ? 0xFFFF00u : (y == 5 ? 0xFF0000u : 0u);
        ASSERT_EQ(s.at(x, y), want) << x << "," << y;
      }
    EXPECT_EQ(of_bitmap(record().backingBitmap).rgb[5 * 40 + 3], 0xFF0000u);
    EXPECT_EQ(of_bitmap(record().backingBitmap).rgb[5 * 40 + 8], 0xFFFF00u);
  }
  // Without a pattern the whole polygon takes the colour.
  CanvasRecord& r = record();
  win32::DeleteObject(r.patternBrush);
  r.patternBrush = nullptr;
  CanvasClear();
  ASSERT_EQ(CanvasPolygon(4, square, 2), 1);
  EXPECT_EQ(screen().at(3, 3), 0xFFFF00u);
  EXPECT_EQ(screen().at(17, 3), 0u);
  win32::DeleteObject(pattern);
}

TEST_F(Shapes, BlitsCopyIntoWindowAndBackingBitmap) {
  open(30, 30);
  HDC dc = win32::GetDC(window);
  HBITMAP picture = win32::CreateCompatibleBitmap(dc, 4, 4);
  HDC mem = win32::CreateCompatibleDC(dc);
  HGDIOBJ old = win32::SelectObject(mem, picture);
  win32::PatBlt(mem, 0, 0, 4, 4, win32::WHITENESS);
  win32::SelectObject(mem, old);
  win32::DeleteDC(mem);
  win32::ReleaseDC(window, dc);
  ASSERT_EQ(CanvasBlitBitmap(picture, 10, 12, 2, 3, 0, 0, win32::SRCCOPY), 1);
  std::vector<std::pair<int, int>> want;
  for (int y = 12; y < 15; ++y)
    for (int x = 10; x < 12; ++x) want.emplace_back(x, y);
  EXPECT_EQ(marked(screen(), 30, 30), want);
  EXPECT_EQ(marked(of_bitmap(record().backingBitmap), 30, 30), want);
  win32::DeleteObject(picture);
}

TEST_F(Shapes, RegionsCopyByIdAndClipLeavesNothingBehind) {
  open(200, 100);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  CanvasSetKernelTransform(identity, identity);
  CanvasSetFillColor(win32::RGB(0, 0, 255));
  const float square[8] = {0, 100, 10, 100, 10, 90, 0, 90};
  CanvasPolygon(4, square, 0);
  struct Case {
    int whole;
    double x0, y0, x1, y1;
    Status status;
    int width, height;
  } cases[] = {
      {1, 0, 0, 0, 0, 1, 200, 100},
      {0, 0, 90, 20, 100, 1, 20, 10},
      {0, -10, 90, 20, 100, 1, 20, 10},  // clamped at the left edge
      {0, 30, 90, 20, 100, 0, 0, 0},     // right left of left: empty
  };
  for (const Case& c : cases) {
    HBITMAP b = nullptr;
    EXPECT_EQ(CanvasCopyRegionById(1, c.whole, c.x0, c.y0, c.x1, c.y1, b), c.status) << c.x0;
    if (c.status != 1) continue;
    const Pixels p = of_bitmap(b);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.at(0, 0), 0x0000FFu);
    win32::DeleteObject(b);
  }
  HBITMAP none = nullptr;
  EXPECT_EQ(CanvasCopyRegionById(5, 1, 0, 0, 0, 0, none), 0);

  EXPECT_EQ(CanvasSetClipRect(RECT{0, 100, 10, 90}), 1);
  CanvasSetLineColor(win32::RGB(255, 255, 255));
  const float line[4] = {50, 75, 90, 75};
  CanvasPolyline(2, line, 1);
  LineBufferFlush();
  EXPECT_NE(screen().at(60, 25), 0u);  // drawing outside the rectangle still shows
}

TEST_F(Shapes, FailingCallsAreReportedWithTheirUnitAndLine) {
  struct Case {
    const char* fail;
    const char* report;
    std::function<void(HWND, HBITMAP)> run;
  } cases[] = {
      {"Polygon:6", "graphics/win32/driver/polygon: Error 6 from Polygon on line 146",
       [](HWND, HBITMAP) {
         const float p[6] = {1, 1, 9, 1, 5, 9};
         CanvasPolygon(3, p, 0);
       }},
      {"Rectangle:6", "graphics/win32/driver/box: Error 6 from Rectangle on line 242",
       [](HWND, HBITMAP) { CanvasBox(1, 1, 5, 5); }},
      // The second rectangle, the one in the backing bitmap, fails.
      {"Rectangle:6:2", "graphics/win32/driver/box: Error 6 from Rectangle on line 202",
       [](HWND w, HBITMAP b) { XorRectangle(w, 1, 1, 5, 5, 1, b); }},
      {"Polygon:6", "graphics/win32/driver/box: Error 6 from Polygon on line 133",
       [](HWND w, HBITMAP) {
         POINT last[4]{};
         BoxBandErase(w, last);
       }},
      {"Ellipse:6", "graphics/win32/driver/circle: Error 6 from Ellipse on line 264",
       [](HWND w, HBITMAP) {
         RECT last{};
         FixedCircleBandMove(w, 20, 20, 3, last);
       }},
      {"Polyline:6", "graphics/win32/driver/parallel: Error 6 from Polyline on line 76",
       [](HWND w, HBITMAP) {
         POINT last[5]{};
         ParallelBandErase(w, last);
       }},
      // The third polyline, the new vertical line, fails.
      {"Polyline:6:3", "graphics/win32/driver/crosshair: Error 6 from Polyline on line 142",
       [](HWND w, HBITMAP) {
         POINT v[2]{}, h[2]{};
         CrosshairBandMove(w, 3, 3, v, h);
       }},
      {"Polyline:6", "graphics/win32/driver/line: Error 6 from Polyline on line 65",
       [](HWND w, HBITMAP) {
         POINT s[2]{};
         LineBandErase(w, s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    ::setenv("VMW32_FAIL", c.fail, 1);
    SetUp();
    open(30, 30);
    win32::input::set_script("answer yes\nanswer yes\nanswer yes\n");
    ::testing::internal::CaptureStderr();
    c.run(window, record().backingBitmap);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(c.report) + ":\n"), std::string::npos) << err;
    ::unsetenv("VMW32_FAIL");
    TearDown();
    window = nullptr;
  }
}

}  // namespace
