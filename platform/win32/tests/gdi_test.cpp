// Drawing: pixel rules of lines and areas, raster modes, block transfers,
// bitmaps, clipping, palettes and text.
#include <gtest/gtest.h>

#include <chrono>
#include <stdlib.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/temp_dir.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

using namespace win32;

namespace {

// A memory DC holding a black 32-bit bitmap.
class Canvas {
 public:
  // The colour format comes from the screen DC: a fresh memory DC holds a monochrome bitmap, so a
  // bitmap made compatible with dc_ would be monochrome too. The fill with black gives lit() an
  // empty starting set.
  Canvas(int w, int h) : w_(w), h_(h) {
    HDC screen = GetDC(nullptr);
    bm_ = CreateCompatibleBitmap(screen, w, h);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bm_);
    PatBlt(dc_, 0, 0, w, h, BLACKNESS);
  }
  // The order matters: a bitmap still selected into a DC can't be deleted, so the first bitmap
  // goes back in before the DC and then the canvas bitmap are deleted.
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bm_; }
  // Takes a fresh snapshot, row by row from the top, w_ values to a row. Values read 0xRRGGBB, the
  // reverse byte order of a COLORREF: a pixel set with RGB(255, 0, 0) comes back as 0xFF0000,
  // while GetPixel answers RGB(255, 0, 0).
  std::vector<std::uint32_t> pixels() const {
    int w, h;
    std::vector<std::uint32_t> px;
    SnapshotPixels(bm_, w, h, px);
    return px;
  }
  // Gives the (x, y) of the pixels that are not black. Drawing in black therefore doesn't show
  // here, and tests that count pixels use a colour on the black canvas.
  std::set<std::pair<int, int>> lit() const {
    std::set<std::pair<int, int>> s;
    const auto px = pixels();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (px[static_cast<std::size_t>(y) * w_ + x]) s.insert({x, y});
    return s;
  }

 private:
  int w_, h_;
  HBITMAP bm_;
  HDC dc_;
  HGDIOBJ old_;
};

// Clears the environment and resets the kernel layer on both sides of a test. TearDown also runs
// after a failed ASSERT, so the 8-bit depth that the palette test sets can't leak into the test
// after it.
class Gdi : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VMW32_DEPTH");
    unsetenv("VMW32_FAIL");
    kernel::reset_for_test();
  }
  void TearDown() override {
    unsetenv("VMW32_DEPTH");
    unsetenv("VMW32_FAIL");
    kernel::reset_for_test();
  }
  // Width 0 asks for the thin pen, one pixel wide. The pen stays selected in the DC, and its
  // handle is kept in the fixture.
  void use_pen(HDC dc, COLORREF c, int width = 0) {
    pens_.push_back(CreatePen(PS_SOLID, width, c));
    SelectObject(dc, pens_.back());
  }
  std::vector<HPEN> pens_;
};

TEST_F(Gdi, ThinLinesLeaveOutTheirLastPixel) {
  struct Case {
    POINT a, b;
  } cases[] = {{{2, 3}, {12, 3}}, {{12, 3}, {2, 3}}, {{5, 1}, {5, 14}}, {{1, 1}, {9, 9}},
               {{9, 1}, {1, 9}},  {{0, 0}, {13, 4}}, {{3, 15}, {6, 0}}, {{4, 4}, {4, 4}}};
  for (const auto& c : cases) {
    Canvas cv(16, 16);
    use_pen(cv.dc(), RGB(255, 255, 255));
    MoveToEx(cv.dc(), c.a.x, c.a.y, nullptr);
    LineTo(cv.dc(), c.b.x, c.b.y);
    const auto lit = cv.lit();
    // A thin line lights one pixel per step along its longer axis, the end point left out: (0,0)
    // to (13,4) gives 13 pixels, and (4,4) to (4,4) gives none.
    const int expect = std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y));
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
    EXPECT_EQ(static_cast<int>(lit.size()), expect);
    EXPECT_EQ(lit.count({c.b.x, c.b.y}), 0u);
    // The start point is lit unless the line has no length; then start and end are the same point
    // and it stays black.
    EXPECT_EQ(GetPixel(cv.dc(), c.a.x, c.a.y), expect ? RGB(255, 255, 255) : RGB(0, 0, 0));
  }
}

// A line reaching far outside the picture lights exactly the pixels inside
// it that the whole walk along the line lights (an independent walk over
// every step gives them), at the cost of the pixels inside: lines across
// the whole coordinate range take no time.
TEST_F(Gdi, LinesFarOutsideThePictureDrawOnlyWhatFallsInside) {
  // Walks the line one step at a time along its longer axis, with an error term in doubled units
  // so that halves stay whole numbers. For (-50,10) to (20,17), dx is 70 and dy 7: err starts at
  // -56 and gains 14 a step, so y first moves to 11 at x = -44 and then once every ten pixels.
  auto walk = [](POINT a, POINT b, int w, int h) {
    std::set<std::pair<int, int>> lit;
    // The operands are widened before the subtraction, so the difference of two far-apart
    // coordinates can't overflow an int.
    const long long dx = std::llabs(static_cast<long long>(b.x) - a.x),
                    dy = std::llabs(static_cast<long long>(b.y) - a.y);
    const int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1;
    long long x = a.x, y = a.y;
    const bool xm = dx >= dy;
    long long err = xm ? 2 * dy - dx : 2 * dx - dy;
    for (long long i = 0; i < (xm ? dx : dy); ++i) {
      if (x >= 0 && x < w && y >= 0 && y < h) lit.insert({static_cast<int>(x), static_cast<int>(y)});
      // The test is strict: where the line passes exactly halfway between two pixels, it stays on
      // the one nearer its start in the shorter axis. The rounding thus depends on the direction
      // of drawing.
      if (err > 0) {
        (xm ? y : x) += xm ? sy : sx;
        err -= 2 * (xm ? dx : dy);
      }
      err += 2 * (xm ? dy : dx);
      (xm ? x : y) += xm ? sx : sy;
    }
    return lit;
  };
  // The first two cases are one line drawn both ways. It crosses x = 0 at y = 8.5, a tie inside
  // the picture: drawn forward it lights (0,8), drawn backward (0,9). Swapping the end points to
  // simplify the clipping would break one of them.
  struct Case {
    POINT a, b;
  } cases[] = {{{-100000, -33333}, {100000, 33350}},
               {{100000, 33350}, {-100000, -33333}},
               {{-7, 250000}, {40, -250000}},
               {{63, -90001}, {-90000, 63}},
               {{-50, 10}, {20, 17}},
               {{30, 200}, {31, -200}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
    Canvas cv(64, 64);
    use_pen(cv.dc(), RGB(255, 255, 255));
    MoveToEx(cv.dc(), c.a.x, c.a.y, nullptr);
    LineTo(cv.dc(), c.b.x, c.b.y);
    EXPECT_EQ(cv.lit(), walk(c.a, c.b, 64, 64));
  }
  Canvas cv(64, 64);
  use_pen(cv.dc(), RGB(255, 255, 255));
  const auto t0 = std::chrono::steady_clock::now();
  // These lines span about 4,000,000,000 steps, more than a signed 32-bit difference can hold.
  // Twenty of them walked step by step would be some 80 billion steps, far beyond the one second
  // allowed.
  for (int k = 0; k < 20; ++k) {
    MoveToEx(cv.dc(), -2000000000 + k, -1999999000, nullptr);
    LineTo(cv.dc(), 2000000000, 1999999000 - k);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  // Guards against a fast result gained by dropping the lines: with k = 0 the line's midpoint is
  // (0,0), so something must show.
  EXPECT_FALSE(cv.lit().empty());
}

TEST_F(Gdi, AreasTakeLeftAndTopEdgesButNotRightAndBottom) {
  Canvas cv(12, 12);
  // With the null pen no outline is drawn, so the lit pixels are those of the brush alone. The
  // square from (2,3) to (7,9) must then give columns 2 to 6 and rows 3 to 8, 30 pixels.
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  SelectObject(cv.dc(), GetStockObject(WHITE_BRUSH));
  const POINT square[] = {{2, 3}, {7, 3}, {7, 9}, {2, 9}};
  Polygon(cv.dc(), square, 4);
  std::set<std::pair<int, int>> expect;
  for (int y = 3; y < 9; ++y)
    for (int x = 2; x < 7; ++x) expect.insert({x, y});
  EXPECT_EQ(cv.lit(), expect);
  // A triangle: the point (x, y) inside, or on its left edge, is filled.
  Canvas tri(12, 12);
  SelectObject(tri.dc(), GetStockObject(NULL_PEN));
  SelectObject(tri.dc(), GetStockObject(WHITE_BRUSH));
  const POINT t[] = {{0, 0}, {8, 0}, {0, 8}};
  Polygon(tri.dc(), t, 3);
  // The slanted side is a right edge, so pixels exactly on it stay black: row 0 lights x = 0 to 7,
  // row 7 lights x = 0 alone, and row 8 nothing.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(tri.lit().count({x, y}), (y < 8 && x < 8 - y) ? 1u : 0u) << x << "," << y;
}

TEST_F(Gdi, FillModesDifferOnTwiceWoundAreas) {
  // Two squares, the second wound the same way inside the first: alternate
  // leaves the inner square open, winding fills it.
  const POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}};
  // The ten points form one polygon. The link from (0,0) to (3,3) is walked there and back and so
  // cancels out. A ray from (5,5) crosses two edges, an even count, which alternate leaves open;
  // the winding number there is 2, not zero, so winding fills it.
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas cv(12, 12);
    SelectObject(cv.dc(), GetStockObject(NULL_PEN));
    SelectObject(cv.dc(), GetStockObject(WHITE_BRUSH));
    SetPolyFillMode(cv.dc(), mode);
    Polygon(cv.dc(), pts, 10);
    EXPECT_EQ(GetPixel(cv.dc(), 5, 5), mode == WINDING ? RGB(255, 255, 255) : RGB(0, 0, 0)) << mode;
    EXPECT_EQ(GetPixel(cv.dc(), 1, 1), RGB(255, 255, 255));
    // Column 10 is the right edge of the outer square and stays black in both modes.
    EXPECT_EQ(GetPixel(cv.dc(), 10, 5), RGB(0, 0, 0));
  }
}

TEST_F(Gdi, SixteenRasterModes) {
  // Pen 0x0F0F0F over destination 0x330033, per mode.
  const std::uint32_t P = 0x0F0F0F, D = 0x330033, M = 0xFFFFFF;
  // The R2_ modes number from 1 to 16, so slot 0 is a filler and the mode itself is the index. M
  // cuts the complements back to 24 bits. For R2_XORPEN, slot 7, the result is 0x0F0F0F ^ 0x330033
  // = 0x3C0F3C. Red and blue are equal in both colours, so the byte order of COLORREF plays no
  // part.
  const std::uint32_t expect[17] = {0,
                                    0,
                                    ~(P | D) & M,
                                    ~P & D,
                                    ~P & M,
                                    P & ~D & M,
                                    ~D & M,
                                    P ^ D,
                                    ~(P & D) & M,
                                    P & D,
                                    ~(P ^ D) & M,
                                    D,
                                    (~P | D) & M,
                                    P,
                                    (P | ~D) & M,
                                    P | D,
                                    M};
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    Canvas cv(4, 1);
    SetPixel(cv.dc(), 0, 0, RGB(0x33, 0x00, 0x33));
    use_pen(cv.dc(), RGB(0x0F, 0x0F, 0x0F));
    SetROP2(cv.dc(), mode);
    MoveToEx(cv.dc(), 0, 0, nullptr);
    // The last pixel is left out, so a line to x = 1 touches just pixel 0.
    LineTo(cv.dc(), 1, 0);
    EXPECT_EQ(cv.pixels()[0], expect[mode]) << "mode " << mode;
  }
}

TEST_F(Gdi, EverythingDrawnTwiceWithXorLeavesTheBitmap) {
  Canvas cv(64, 64);
  // A varied background first.
  for (int i = 0; i < 8; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(i * 30, 255 - i * 20, i * 7));
    RECT r{i * 8, 0, i * 8 + 8, 64};
    FillRect(cv.dc(), &r, b);
    DeleteObject(b);
  }
  const auto before = cv.pixels();
  // CreateBitmap takes rows padded to 16 bits, so a row of 8 one-bit pixels fills two bytes and
  // the second is padding.
  unsigned char pattern[16] = {0xAA, 0, 0x55, 0, 0xF0, 0, 0x0F, 0, 0xCC, 0, 0x33, 0, 0xFF, 0, 0x81, 0};
  HBITMAP pb = CreateBitmap(8, 8, 1, 1, pattern);
  HBRUSH pat = CreatePatternBrush(pb);
  HBRUSH solid = CreateSolidBrush(RGB(200, 100, 50));
  LOGBRUSH lb{BS_SOLID, RGB(10, 200, 90), 0};
  HPEN wide_miter = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 7, &lb, 0, nullptr);
  HPEN wide_round = CreatePen(PS_SOLID, 5, RGB(90, 30, 250));
  HPEN thin = CreatePen(PS_SOLID, 0, RGB(255, 128, 1));
  SetROP2(cv.dc(), R2_XORPEN);
  const POINT star[] = {{32, 2}, {50, 60}, {4, 22}, {60, 22}, {14, 60}};
  for (HPEN pen : {thin, wide_miter, wide_round}) {
    for (HBRUSH brush : {solid, pat}) {
      SelectObject(cv.dc(), pen);
      SelectObject(cv.dc(), brush);
      // Two XORs with the same value cancel, p ^ c ^ c = p, provided both passes touch the same
      // pixels with the same colours. A pen or pattern whose result depended on what was already
      // drawn would leave traces.
      for (int pass = 0; pass < 2; ++pass) {
        Polyline(cv.dc(), star, 5);
        Polygon(cv.dc(), star, 5);
        Rectangle(cv.dc(), 5, 7, 40, 33);
        Ellipse(cv.dc(), 9, 3, 58, 47);
        Ellipse(cv.dc(), 20, 20, 23, 50);
      }
      EXPECT_EQ(cv.pixels(), before);
    }
  }
  const RECT focus{3, 4, 30, 21};
  DrawFocusRect(cv.dc(), &focus);
  // Shows that the first call drew something; otherwise a DrawFocusRect without effect would pass
  // the comparison after the second call.
  EXPECT_NE(cv.pixels(), before);
  DrawFocusRect(cv.dc(), &focus);
  EXPECT_EQ(cv.pixels(), before);
  // The stock pen and brush push out the last pair used. DeleteObject refuses an object that is
  // still selected, and the loop below expects success for all six.
  SelectObject(cv.dc(), GetStockObject(BLACK_PEN));
  SelectObject(cv.dc(), GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(pat), static_cast<HGDIOBJ>(pb), static_cast<HGDIOBJ>(solid),
                    static_cast<HGDIOBJ>(wide_miter), static_cast<HGDIOBJ>(wide_round), static_cast<HGDIOBJ>(thin)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(Gdi, FiguresFarBeyondTheBitmapDrawOnlyWhatShows) {
  // Boxes of millions of pixels cost only the rows that show.
  Canvas cv(16, 16);
  SelectObject(cv.dc(), GetStockObject(WHITE_BRUSH));
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  EXPECT_TRUE(Ellipse(cv.dc(), -4000000, -4000000, 4000000, 4000000));
  EXPECT_EQ(cv.lit().size(), 256u);
  PatBlt(cv.dc(), 0, 0, 16, 16, BLACKNESS);
  EXPECT_TRUE(Rectangle(cv.dc(), 4, -2000000000, 8, 2000000000));
  // Without a pen a rectangle loses its last column, so 4 to 8 gives columns 4, 5 and 6 over the
  // 16 visible rows: 48 pixels.
  EXPECT_EQ(cv.lit().size(), 3u * 16u);
  // The right end is -2000000000 + 2147483647 = 147483647, well past the last column, so row 2 is
  // covered in full.
  EXPECT_TRUE(PatBlt(cv.dc(), -2000000000, 2, 2147483647, 1, WHITENESS));
  EXPECT_EQ(GetPixel(cv.dc(), 15, 2), RGB(255, 255, 255));
}

TEST_F(Gdi, RectangleFrameAndInside) {
  struct Case {
    bool pen;
    int frame_right;  // last column of any drawn pixel
    int inside_left;  // first column of the brush
  } cases[] = {{true, 9, 3}, {false, 8, 2}};
  for (const auto& c : cases) {
    Canvas cv(12, 12);
    SelectObject(cv.dc(), c.pen ? GetStockObject(WHITE_PEN) : GetStockObject(NULL_PEN));
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(cv.dc(), b);
    // The box runs from 2 to 10 with the far edge left out. With a pen the frame takes columns 2
    // and 9 and the brush begins at 3; with the null pen the brush begins at 2 and stops at 8, one
    // column short.
    Rectangle(cv.dc(), 2, 2, 10, 10);
    int right = -1;
    for (auto [x, y] : cv.lit()) right = std::max(right, x);
    EXPECT_EQ(right, c.frame_right);
    EXPECT_EQ(GetPixel(cv.dc(), c.inside_left, 5), RGB(0, 0, 255));
    if (c.pen) {
      EXPECT_EQ(GetPixel(cv.dc(), 9, 9), RGB(255, 255, 255));
    }
    // The brush must leave the DC before it is deleted; selecting any other brush does that.
    SelectObject(cv.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
  }
}

TEST_F(Gdi, WidePenCapsReachAsFarAsTheyShould) {
  // The pen is 6 wide, so square and round caps reach 3 pixels past each end: 10 to 30 becomes 7
  // to 33, lit as 7 to 32. The flat cap stops at the ends, 10 to 29. The round cap is at its
  // longest on the centre row, where it equals the square one.
  struct Case {
    int cap;
    int left, right;  // first and last column lit on the centre row
  } cases[] = {{PS_ENDCAP_FLAT, 10, 29}, {PS_ENDCAP_SQUARE, 7, 32}, {PS_ENDCAP_ROUND, 7, 32}};
  for (const auto& c : cases) {
    Canvas cv(40, 20);
    LOGBRUSH lb{BS_SOLID, RGB(255, 255, 255), 0};
    // End caps apply to geometric pens, hence ExtCreatePen with PS_GEOMETRIC here.
    HPEN p = ExtCreatePen(static_cast<DWORD>(PS_GEOMETRIC | c.cap | PS_JOIN_ROUND), 6, &lb, 0, nullptr);
    SelectObject(cv.dc(), p);
    const POINT pts[] = {{10, 10}, {30, 10}};
    Polyline(cv.dc(), pts, 2);
    // The starting values lie outside the 40 columns, so a line that draws nothing fails the
    // checks on both ends.
    int lo = 99, hi = -1, rows = 0;
    std::set<int> ys;
    for (auto [x, y] : cv.lit()) {
      if (y == 10) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      ys.insert(y);
    }
    rows = static_cast<int>(ys.size());
    EXPECT_EQ(lo, c.left) << c.cap;
    EXPECT_EQ(hi, c.right) << c.cap;
    EXPECT_EQ(rows, 6) << c.cap;
    SelectObject(cv.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
}

TEST_F(Gdi, MonochromeToColourAndBack) {
  // 16 x 1 mono: bits 1010 0000 1111 0000.
  const unsigned char bits[2] = {0xA0, 0xF0};
  HBITMAP mono = CreateBitmap(16, 1, 1, 1, bits);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, mono);
  // The bits first become colours and the raster operation then works on those. A set bit is blue,
  // 0x0000FF: SRCAND gives 0x0000FF & 0x808080 = 0x000080, and SRCINVERT gives 0x0000FF ^ 0x808080
  // = 0x80807F.
  struct Case {
    DWORD rop;
    std::uint32_t set, clear;  // expected over a destination of 0x808080
  } cases[] = {{SRCCOPY, 0x0000FF, 0xFF0000},
               {SRCAND, 0x000080, 0x800000},
               {SRCPAINT, 0x8080FF, 0xFF8080},
               {SRCINVERT, 0x80807F, 0x7F8080}};
  for (const auto& c : cases) {
    Canvas cv(16, 1);
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    RECT all{0, 0, 16, 1};
    FillRect(cv.dc(), &all, grey);
    DeleteObject(grey);
    // From mono to colour, the two colours are taken from the destination DC. In the other
    // direction, below, it is the source DC's background colour that counts.
    SetTextColor(cv.dc(), RGB(255, 0, 0));  // 0 bits
    SetBkColor(cv.dc(), RGB(0, 0, 255));    // 1 bits
    BitBlt(cv.dc(), 0, 0, 16, 1, src, 0, 0, c.rop);
    const auto px = cv.pixels();
    EXPECT_EQ(px[0], c.set) << std::hex << c.rop;
    EXPECT_EQ(px[1], c.clear) << std::hex << c.rop;
    EXPECT_EQ(px[8], c.set) << std::hex << c.rop;
    EXPECT_EQ(px[12], c.clear) << std::hex << c.rop;
  }
  // Colour to mono: the source's background colour becomes 1, all else 0.
  Canvas colour(4, 1);
  SetPixel(colour.dc(), 1, 0, RGB(10, 20, 30));
  SetPixel(colour.dc(), 2, 0, RGB(10, 20, 30));
  SetBkColor(colour.dc(), RGB(10, 20, 30));
  HBITMAP back = CreateBitmap(4, 1, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ mold = SelectObject(mdc, back);
  BitBlt(mdc, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
  int w, h;
  std::vector<std::uint32_t> px;
  // A snapshot of a mono bitmap shows 1 bits as white and 0 bits as black, so the two pixels
  // matching the background colour read 0xFFFFFF.
  SnapshotPixels(back, w, h, px);
  EXPECT_EQ(px, (std::vector<std::uint32_t>{0, 0xFFFFFF, 0xFFFFFF, 0}));
  SelectObject(mdc, mold);
  DeleteDC(mdc);
  DeleteObject(back);
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(mono);
}

TEST_F(Gdi, StretchAndOverlappingCopies) {
  Canvas cv(8, 4);
  SetPixel(cv.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(cv.dc(), 1, 0, RGB(0, 255, 0));
  Canvas big(8, 4);
  // Doubling 2 x 1 to 4 x 2 turns one source pixel into a 2 x 2 block. The canvas is 8 wide, so
  // px[8 + 3] is column 3 of the second row.
  EXPECT_TRUE(StretchBlt(big.dc(), 0, 0, 4, 2, cv.dc(), 0, 0, 2, 1, SRCCOPY));
  const auto px = big.pixels();
  EXPECT_EQ(px[0], 0xFF0000u);
  EXPECT_EQ(px[1], 0xFF0000u);
  EXPECT_EQ(px[2], 0x00FF00u);
  EXPECT_EQ(px[8 + 3], 0x00FF00u);
  // A copy onto itself, shifted, reads the source before writing.
  BitBlt(cv.dc(), 1, 0, 7, 1, cv.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(cv.dc(), 1, 0), RGB(255, 0, 0));
  // A copy from left to right that read its own output would carry the red of column 0 on into
  // this pixel.
  EXPECT_EQ(GetPixel(cv.dc(), 2, 0), RGB(0, 255, 0));
}

TEST_F(Gdi, ClipRegionsBoundEveryDrawing) {
  Canvas cv(20, 20);
  HRGN a = CreateRectRgn(2, 2, 8, 8);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn writes into a region that must already exist, so an empty one is made to receive
  // the union.
  HRGN u = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(cv.dc(), u), COMPLEXREGION);
  SetROP2(cv.dc(), R2_XORPEN);
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  RECT box;
  EXPECT_EQ(GetClipBox(cv.dc(), &box), COMPLEXREGION);
  // The clip box is the bounding box of the union, (2,2) to (15,15), though its corners at top
  // right and bottom left lie outside the region.
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 15);
  PatBlt(cv.dc(), 0, 0, 20, 20, PATINVERT);  // white brush
  // Overlapping rectangles of the union are written once (XOR shows it).
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool in = PtInRegion(u, x, y);
      // Pixel (6,6) lies in both squares: inverted once it is white, inverted twice it would be
      // black again and fail here.
      EXPECT_EQ(GetPixel(cv.dc(), x, y) == RGB(255, 255, 255), in) << x << "," << y;
    }
  EXPECT_EQ(SelectClipRgn(cv.dc(), nullptr), SIMPLEREGION);
  for (HRGN r : {a, b, u}) DeleteObject(r);
}

TEST_F(Gdi, ObjectsInUseAreNotDeleted) {
  Canvas cv(2, 2);
  HPEN p = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(cv.dc(), p);
  EXPECT_FALSE(DeleteObject(p));
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  SelectObject(cv.dc(), old);
  EXPECT_TRUE(DeleteObject(p));
  // The handle died with the first successful delete, so a second one must fail. A stock object is
  // different: deleting it reports success and leaves it usable.
  EXPECT_FALSE(DeleteObject(p));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  // A bitmap lives in one memory DC at a time.
  HDC other = CreateCompatibleDC(nullptr);
  // The bitmap is still held by the canvas's DC, so the second DC must refuse it with a null
  // result.
  EXPECT_EQ(SelectObject(other, cv.bitmap()), nullptr);
  DeleteDC(other);
}

// A DIB in one of our memory blocks: header, colour table and rows.
HGLOBAL dib_block(int w, int h, int bpp, std::size_t rows_bytes, std::size_t colours) {
  // The block's real size comes from rows_bytes and colours, apart from the width, height and
  // depth the header claims. That lets a test build a header that promises more than the block
  // holds.
  const std::size_t total = sizeof(BITMAPINFOHEADER) + colours * 4 + rows_bytes;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, total);
  auto* p = static_cast<unsigned char*>(GlobalLock(mem));
  BITMAPINFOHEADER hdr;
  hdr.biWidth = w;
  hdr.biHeight = h;
  hdr.biBitCount = static_cast<WORD>(bpp);
  std::memcpy(p, &hdr, sizeof hdr);
  for (std::size_t i = 0; i < colours; ++i) {
    p[sizeof hdr + i * 4] = static_cast<unsigned char>(i * 40);  // blue
    p[sizeof hdr + i * 4 + 2] = 200;                             // red
  }
  // The block is returned still locked. A caller that locks it again holds two locks, which is why
  // the good case below unlocks twice before freeing.
  return mem;
}

TEST_F(Gdi, DibHeadersAskingForMoreThanTheirDataGetNothing) {
  HDC screen = GetDC(nullptr);
  // Good: 3 x 2 at 24 bits, bottom-up, rows of 12 bytes.
  {
    // Three pixels of 3 bytes make 9, padded to the next multiple of 4: 12 bytes a row, 24 for
    // both.
    HGLOBAL mem = dib_block(3, 2, 24, 24, 0);
    auto* p = static_cast<unsigned char*>(GlobalLock(mem));
    unsigned char* rows = p + sizeof(BITMAPINFOHEADER);
    rows[0] = 0xFF;       // bottom row, first pixel blue
    rows[12 + 2] = 0xFF;  // top row, first pixel red
    const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
    HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, rows, info, DIB_RGB_COLORS);
    ASSERT_NE(bm, nullptr);
    int w, h;
    std::vector<std::uint32_t> px;
    SnapshotPixels(bm, w, h, px);
    // The rows lie bottom first in memory but the snapshot starts at the top, so the second memory
    // row comes out as px[0]. Pixel bytes run blue, green, red, which puts red at offset 2.
    EXPECT_EQ(px[0], 0xFF0000u);
    EXPECT_EQ(px[3], 0x0000FFu);
    DeleteObject(bm);
    GlobalUnlock(mem);
    GlobalUnlock(mem);
    GlobalFree(mem);
  }
  // What the headers ask for: 100 rows of 300 bytes where 300 bytes exist; 256 colours, the
  // meaning of biClrUsed 0 at 8 bits, where 2 exist; 3 colours at 1 bit, which has 2; and 70000 x
  // 70000 = 4,900,000,000 bytes, which would wrap in 32 bits.
  struct Case {
    const char* what;
    int w, h, bpp;
    std::size_t rows_bytes, colours;
    DWORD clr_used;
  } cases[] = {
      {"rows past the block", 100, 100, 24, 300, 0, 0},
      {"colour table past the block", 4, 1, 8, 4, 2, 0},
      {"more colours than the depth has", 4, 1, 1, 4, 2, 3},
      {"height beyond reason", 70000, 70000, 8, 16, 256, 0},
      {"unknown depth", 4, 1, 7, 16, 0, 0},
  };
  for (const auto& c : cases) {
    HGLOBAL mem = dib_block(c.w, c.h, c.bpp, c.rows_bytes, c.colours);
    auto* p = static_cast<unsigned char*>(GlobalLock(mem));
    auto* info = reinterpret_cast<BITMAPINFO*>(p);
    info->bmiHeader.biClrUsed = c.clr_used;
    const unsigned char* rows = p + sizeof(BITMAPINFOHEADER) + c.colours * 4;
    // Cleared first, so that the code read afterwards must come from this call and not from an
    // earlier case.
    SetLastError(0);
    EXPECT_EQ(CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, rows, info, DIB_RGB_COLORS), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    HBITMAP target = CreateCompatibleBitmap(screen, 4, 4);
    // SetDIBits answers with the number of rows it set, so 0 means the header was refused here
    // too.
    EXPECT_EQ(SetDIBits(screen, target, 0, 4, rows, info, DIB_RGB_COLORS), 0) << c.what;
    DeleteObject(target);
    GlobalFree(mem);
  }
  // CreateBitmap's rows are checked the same way.
  HLOCAL small = LocalAlloc(LMEM_FIXED, 3);
  // Two rows of 16 one-bit pixels need 4 bytes and the block has 3.
  EXPECT_EQ(CreateBitmap(16, 2, 1, 1, small), nullptr);
  LocalFree(small);
  ReleaseDC(nullptr, screen);
}

TEST_F(Gdi, PaletteDeviceAnimatesReservedEntries) {
  setenv("VMW32_DEPTH", "8", 1);
  // SetUp has already reset the layer with no depth set. The variable is therefore set first and
  // the layer reset again, before GetDC asks for the screen.
  kernel::reset_for_test();
  HDC screen = GetDC(nullptr);
  EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  // LOGPALETTE declares a single entry; the others lie in the extra bytes behind it and are
  // reached by pointer arithmetic from the first.
  std::vector<unsigned char> store(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {10, 20, 30, PC_RESERVED};
  (&lp->palPalEntry[0])[1] = {200, 100, 0, 0};
  (&lp->palPalEntry[0])[2] = {255, 0, 0, 0};  // a reserved colour: collapses
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  SelectPalette(screen, pal, FALSE);
  // Two entries need a place of their own; pure red finds its match among the system's reserved
  // colours and isn't counted.
  EXPECT_EQ(RealizePalette(screen), 2u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 90, 10)), 1u);
  // This brush names palette entry 0 and follows whatever colour the entry has. The next one is
  // matched by colour: (201, 99, 1) lands on entry 1, (200, 100, 0), and so reads back as
  // 0xC86400.
  HBRUSH animated = CreateSolidBrush(PALETTEINDEX(0));
  HBRUSH fixed = CreateSolidBrush(PALETTERGB(201, 99, 1));
  RECT left{0, 0, 10, 10}, right{10, 0, 20, 10};
  FillRect(screen, &left, animated);
  FillRect(screen, &right, fixed);
  // Reads one pixel from each rectangle, x = 0 and x = 10 of the top row. The screen stores
  // indices, so the colours come from the palette as it stands at the time of the snapshot.
  auto snap = [&] {
    int w, h;
    std::vector<std::uint32_t> px;
    SnapshotPixels(screen, w, h, px);
    return std::pair{px[0], px[10]};
  };
  EXPECT_EQ(snap(), (std::pair<std::uint32_t, std::uint32_t>{0x0A141E, 0xC86400}));
  // Entry 1 was created without PC_RESERVED, so the new colour {1, 2, 3} offered for it must be
  // ignored.
  const PALETTEENTRY now[2] = {{0, 255, 0, PC_RESERVED}, {1, 2, 3, 0}};
  EXPECT_TRUE(AnimatePalette(pal, 0, 2, now));
  // Only the reserved entry moves; its pixels were not touched.
  EXPECT_EQ(snap(), (std::pair<std::uint32_t, std::uint32_t>{0x00FF00, 0xC86400}));
  // Rows of palette indices (DIB_PAL_COLORS): index 1 of the palette.
  {
    // Header, a table of two 16-bit palette indices in place of colours, and one row of 2 pixels
    // padded to 4 bytes.
    std::vector<unsigned char> dib(sizeof(BITMAPINFOHEADER) + 2 * 2 + 4);
    BITMAPINFOHEADER hdr;
    hdr.biWidth = 2;
    hdr.biHeight = -1;
    hdr.biBitCount = 8;
    // Needed because 0 would mean a full table of 256 entries at 8 bits, far more than this buffer
    // holds.
    hdr.biClrUsed = 2;
    std::memcpy(dib.data(), &hdr, sizeof hdr);
    const WORD table[2] = {1, 0};
    std::memcpy(dib.data() + sizeof hdr, table, sizeof table);
    unsigned char* row = dib.data() + sizeof hdr + sizeof table;
    row[0] = 0;  // table slot 0: palette index 1
    row[1] = 1;  // table slot 1: palette index 0, the animated one
    HBITMAP bm = CreateCompatibleBitmap(screen, 2, 1);
    EXPECT_EQ(SetDIBits(screen, bm, 0, 1, row, reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_PAL_COLORS), 1);
    int w, h;
    std::vector<std::uint32_t> px;
    SnapshotPixels(bm, w, h, px);
    // Two lookups per pixel: slot 0 leads to palette index 1, 0xC86400, and slot 1 to index 0,
    // which has been green since the animation.
    EXPECT_EQ(px, (std::vector<std::uint32_t>{0xC86400, 0x00FF00}));
    DeleteObject(bm);
  }
  PALETTEENTRY back[3];
  EXPECT_EQ(GetPaletteEntries(pal, 0, 3, back), 3u);
  // The animation changed the logical palette itself, not just the screen: entry 0 now reads
  // green, while entry 1 keeps its first colour.
  EXPECT_EQ(back[0].peGreen, 255);
  EXPECT_EQ(back[1].peRed, 200);
  // The palette must be out of the DC before the DeleteObject below can succeed.
  SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(animated);
  DeleteObject(fixed);
  EXPECT_TRUE(DeleteObject(pal));
  ReleaseDC(nullptr, screen);
}

TEST_F(Gdi, TextExtentsComeFromTheFontsDesignOnly) {
  HDC screen = GetDC(nullptr);
  struct Case {
    const char* asked;
    const char* face;  // what GetTextFace answers
    LONG height;
    const char* text;
    LONG cx, cy;
  } cases[] = {
      // DejaVu Sans Mono: advance 1233 of 2048 units, ascent 1901, descent 483;
      // each rounded up: 13 px gives 13 + 4.
      {"Courier", "Courier", -13, "Hello", 40, 17},
      {"Courier New", "Courier New", -20, "ab", 24, 24},
      // An unknown face is drawn by the substitute, and says so.
      {"Comic Sans MS", "MS Sans Serif", -13, "", 0, 17},
  };
  for (const auto& c : cases) {
    LOGFONTA lf;
    lf.lfHeight = c.height;
    std::strcpy(lf.lfFaceName, c.asked);
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(screen, f);
    char face[32];
    GetTextFaceA(screen, 32, face);
    EXPECT_STREQ(face, c.face);
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32A(screen, c.text, static_cast<int>(std::strlen(c.text)), &sz)) << c.asked;
    // The advance is rounded per character: 1233 * 13 / 2048 = 7.83 gives 8, and five characters
    // make 40. At 20 pixels it is 12.04, so 12, and "ab" takes 24.
    EXPECT_EQ(sz.cx, c.cx) << c.asked;
    // The height doesn't depend on the text: the empty string has width 0 and still a full line of
    // 17. At 20 pixels, 18.56 and 4.72 round up to 19 + 5 = 24.
    EXPECT_EQ(sz.cy, c.cy) << c.asked;
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(screen, &tm));
    EXPECT_EQ(tm.tmHeight, c.cy);
    SelectObject(screen, old);
    DeleteObject(f);
  }
  ReleaseDC(nullptr, screen);
}

TEST_F(Gdi, TextIsDrawnInsideItsExtentInTheTextColour) {
  Canvas cv(80, 30);
  LOGFONTA lf;
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT f = CreateFontIndirectA(&lf);
  SelectObject(cv.dc(), f);
  SetTextColor(cv.dc(), RGB(255, 255, 0));
  // In the default opaque mode the text's box would be filled with the white background colour,
  // and lit() would return the box instead of the glyphs.
  SetBkMode(cv.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOutA(cv.dc(), 5, 4, "Wg", 2));
  SIZE sz;
  GetTextExtentPoint32A(cv.dc(), "Wg", 2, &sz);
  const auto lit = cv.lit();
  EXPECT_GT(lit.size(), 20u);
  for (auto [x, y] : lit) {
    EXPECT_EQ(GetPixel(cv.dc(), x, y), RGB(255, 255, 0));  // no grey: no anti-aliasing
    // One column beyond the extent is allowed on the right, where a glyph may overhang its
    // advance; the other three sides are strict.
    EXPECT_TRUE(x >= 5 && x < 5 + sz.cx + 1 && y >= 4 && y < 4 + sz.cy) << x << "," << y;
  }
  // ETO_OPAQUE fills the rectangle with the background colour.
  SetBkColor(cv.dc(), RGB(0, 0, 200));
  RECT r{60, 0, 70, 10};
  // No text is passed, so the rectangle is all that gets drawn. Its right edge is left out: column
  // 69 is filled, column 70 stays black.
  ExtTextOutA(cv.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  EXPECT_EQ(GetPixel(cv.dc(), 65, 5), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(cv.dc(), 70, 5), RGB(0, 0, 0));
  SelectObject(cv.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(Gdi, PngSnapshotHoldsThePixels) {
  testkit::TempDir dir;
  Canvas cv(5, 3);
  // Opposite corners with three different channel values: a file with flipped rows, mirrored
  // columns or swapped red and blue would not compare equal.
  SetPixel(cv.dc(), 4, 2, RGB(1, 2, 3));
  SetPixel(cv.dc(), 0, 0, RGB(250, 128, 7));
  std::string error;
  ASSERT_TRUE(SavePng(cv.dc(), dir / "a.png", error)) << error;
  win32_test::Image img;
  ASSERT_TRUE(win32_test::read_png(dir / "a.png", img));
  EXPECT_EQ(img.width, 5);
  EXPECT_EQ(img.height, 3);
  EXPECT_EQ(img.rgb, cv.pixels());
  // The directory "no" doesn't exist, so the file can't be created and the failure must be
  // reported.
  EXPECT_FALSE(SavePng(cv.dc(), dir / "no/b.png", error));
}

}  // namespace

namespace {

// Random pixels for a canvas, drawn one by one.
void scatter(const Canvas& cv, int w, int h, std::mt19937& rng) {
  std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = colour(rng);
      SetPixel(cv.dc(), x, y, RGB(c & 255, (c >> 8) & 255, c >> 16));
    }
}

}  // namespace

// A plain copy between two bitmaps (taken row by row) gives what the same
// copy through the general raster operation gives: rectangles reaching past
// the source, negative positions, and a clip region on the destination.
TEST_F(Gdi, PlainCopiesEqualTheGeneralRasterOperation) {
  // The fixed seed gives the same sequence on each run, so a failing case can be repeated.
  std::mt19937 rng(4711);
  Canvas src(23, 17);
  scatter(src, 23, 17, rng);
  // Positions from -12 to 30 and sizes up to 30, against a 23 x 17 source and a 29 x 19
  // destination, give rectangles that hang over any side or miss a bitmap altogether.
  std::uniform_int_distribution<int> pos(-12, 30), size(1, 30), clip(0, 2);
  constexpr DWORD kSrcCopyByCode = 0x00CC0000;  // SRCCOPY's operation without its encoding word
  for (int k = 0; k < 300; ++k) {
    Canvas a(29, 19), b(29, 19);
    scatter(a, 29, 19, rng);
    // Starts b as an exact copy of a, made through the general path, so any later difference comes
    // from the two copies under test.
    BitBlt(b.dc(), 0, 0, 29, 19, a.dc(), 0, 0, kSrcCopyByCode);
    ASSERT_EQ(a.pixels(), b.pixels());
    const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), sx = pos(rng), sy = pos(rng);
    // About one round in three is clipped, to two overlapping rectangles whose union is not itself
    // a rectangle, so a row can be cut differently from the next.
    if (clip(rng) == 0) {
      HRGN r1 = CreateRectRgn(3, 2, 15, 11), r2 = CreateRectRgn(10, 8, 27, 18), u = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(u, r1, r2, RGN_OR);
      SelectClipRgn(a.dc(), u);
      SelectClipRgn(b.dc(), u);
      // SelectClipRgn works on a copy of the region, so the handles can go at once while both
      // clips stay in force for the copies below.
      for (HRGN r : {r1, r2, u}) DeleteObject(r);
    }
    BitBlt(a.dc(), x, y, w, h, src.dc(), sx, sy, SRCCOPY);
    BitBlt(b.dc(), x, y, w, h, src.dc(), sx, sy, kSrcCopyByCode);
    // Compares whole canvases, so pixels that should have stayed untouched count as well. The
    // message gives the position, size and source offset of the failing round.
    ASSERT_EQ(a.pixels(), b.pixels()) << x << " " << y << " " << w << " " << h << " " << sx << " " << sy;
  }
}
