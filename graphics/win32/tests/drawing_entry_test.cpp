// The drawing entry points: feature capture, attributes, the tile pattern
// and the drawing batch.
#include <array>
#include <cstring>

#include "driver/colour.hpp"
#include "driver/line.hpp"
#include "driver/shapes.hpp"
#include "capture_view_fixture.hpp"
#include "entry_fixture.hpp"

namespace wsys {
namespace {

class Drawing : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    ASSERT_EQ(init(4), 0);
    capture.install();
    feature = &capture.add_feature(capture.add_cover(capture.add_entry("ROADS", "", 2, 2), "ROADS", ""), 1);
  }
  // The commands after the size word, without the end word.
  std::vector<std::int32_t> stream() const { return feature->stream(); }
  entrytest::TestCapture capture;
  entrytest::TestCapture::Feature* feature = nullptr;
};

TEST_F(Drawing, CaptureRecordsLinesWithTheirHeaderOnce) {
  int w = 3;
  SETLINEWIDTH(w);
  int cap = 2, join = 2;
  SETVMLINECAP(cap);
  SETVMLINEJOIN(join);
  COLORREF colour = 0;
  CanvasGetLineColor(0, colour);
  SetCaptureMode(1);
  SetCaptureFeature(1);
  SetCaptureExtent(800, 600);
  const long flushes = LineBufferFlushCount();
  float xy[4] = {50, 25, 10, 0};
  int n = 2;
  DRAWLINES(n, xy);
  DRAWLINES(n, xy);
  int x1 = 1, y1 = 2, x2 = 3, y2 = 4;
  DRAWLINE(x1, y1, x2, y2);
  const std::vector<std::int32_t> expected = {1,   static_cast<std::int32_t>(colour),
                                              4,   3,
                                              8,   256,
                                              9,   4096,
                                              7,   2,
                                              300, 150,
                                              60,  0,
                                              7,   2,
                                              300, 150,
                                              60,  0,
                                              6,   1,
                                              2,   3,
                                              4};
  EXPECT_EQ(stream(), expected);
  EXPECT_EQ(drawing_state().newFeature, 0);
  EXPECT_EQ(LineBufferLineCount(), 0);  // nothing went to the screen
  EXPECT_EQ(LineBufferFlushCount(), flushes);
}

TEST_F(Drawing, CapturedAttributesAndTheirStyles) {
  SetCaptureMode(1);
  struct Case {
    void (*entry)(int&);
    int value, code, captured;
  };
  const Case cases[] = {{SETLINEWIDTH, 0, 4, 0},     {SETVMLINECAP, 1, 8, 0},    {SETVMLINECAP, 3, 8, 512},
                        {SETVMLINECAP, 0, 8, 512},   {SETVMLINECAP, 2, 8, 256},  {SETVMLINEJOIN, 1, 9, 0},
                        {SETVMLINEJOIN, 2, 9, 4096}, {SETVMLINEJOIN, 7, 9, 8192}};
  for (const Case& c : cases) {
    feature->commands = {2, 0};
    int v = c.value;
    c.entry(v);
    EXPECT_EQ(stream(), (std::vector<std::int32_t>{c.code, c.captured})) << c.code << " " << c.value;
  }
  // a width of 0 is captured as 0 but drawn as 1
  std::int16_t width = 0;
  CanvasGetLineWidth(0, width);
  EXPECT_EQ(width, 1);
}

TEST_F(Drawing, PolygonsTakeTheFillColourFirstAndAFailedCaptureDrawsAgain) {
  SetCaptureMode(1);
  SetCaptureFeature(1);
  COLORREF fill = 0;
  CanvasGetFillColor(0, fill);
  float xy[6] = {1.9f, 2.2f, 10.7f, 3.1f, 5, 9};
  int n = 3;
  FILLPOLYGON(n, xy);
  EXPECT_EQ(stream(), (std::vector<std::int32_t>{3, static_cast<std::int32_t>(fill), 10, 3, 1, 2, 10, 3, 5, 9}));
  // no feature to append to: capture goes off and the primitives draw
  capture.current = nullptr;
  SetCaptureFeature(1);
  DRAWLINES(n, xy);
  EXPECT_EQ(drawing_state().capture, 0);
  EXPECT_EQ(drawing_state().newFeature, 1);
  DRAWLINES(n, xy);
  EXPECT_GT(LineBufferLineCount(), 0);
}

TEST_F(Drawing, TilePatternsAskTheStoreOnceAndRepackRows) {
  struct Asked {
    int pattern, columns, rows;
  };
  std::vector<Asked> asked;
  graphics_callbacks().patbm_get = [&](int n, int, int& columns, int& rows, unsigned char* buffer) {
    asked.push_back({n, columns, rows});
    if (columns == 10) {
      columns = 10, rows = 2;
      // rows of 4 bytes: 0xAA 0x80 then padding; 0x55 0x40 then padding
      const unsigned char bits[8] = {0xAA, 0x80, 0xEE, 0xEE, 0x55, 0x40, 0xEE, 0xEE};
      std::memcpy(buffer, bits, sizeof bits);
    }
    return 0;
  };
  struct Case {
    int pattern, rows, columns;
    Asked expected;
    int mode;
  };
  const Case cases[] = {{-5, 8, 8, {5, 8, 8}, 1},
                        {10005, 8, 8, {5, 8, 8}, 0},
                        {7, 300, 300, {7, 256, 256}, 0},
                        {3, 2, 10, {3, 10, 2}, 0}};
  for (const Case& c : cases) {
    asked.clear();
    int p = c.pattern, r = c.rows, k = c.columns;
    SETTILEPAT(p, r, k);
    ASSERT_EQ(asked.size(), 1u) << c.pattern;
    EXPECT_EQ(asked[0].pattern, c.expected.pattern);
    EXPECT_EQ(asked[0].columns, c.expected.columns);
    EXPECT_EQ(asked[0].rows, c.expected.rows);
    EXPECT_EQ(drawing_state().tileMode, c.mode) << c.pattern;
    SETTILEPAT(p, r, k);  // the same again: nothing
    EXPECT_EQ(asked.size(), 1u);
  }
  // the 10-pixel pattern reached the canvas with rows of 2 bytes
  CanvasRecord* rec = nullptr;
  ASSERT_EQ(CanvasFindById(0, rec), 1);
  ASSERT_NE(rec->patternBrush, nullptr);
  GRACONTEXTRESET();
  int p = 3, r = 2, k = 10;
  asked.clear();
  SETTILEPAT(p, r, k);
  EXPECT_EQ(asked.size(), 1u);
  // a pattern the store cannot give leaves the mode as it was
  graphics_callbacks().patbm_get = [](int, int, int&, int&, unsigned char*) { return 2; };
  int q = -9;
  SETTILEPAT(q, r, k);
  EXPECT_EQ(drawing_state().tileMode, 0);
}

TEST_F(Drawing, FillPatternIsTheColourOfItsIndex) {
  int index = 4;
  SETFILLPAT(index);
  COLORREF fill = 0;
  CanvasGetFillColor(0, fill);
  const std::int16_t fields[6] = {4, 0, 0, 0, 0, 0};
  COLORREF expected = 0;
  ConvertColorWord(fields, expected);
  EXPECT_EQ(fill, expected);
  EXPECT_NE(canvas_options().restoreFillColour, fill);  // not changed by a pattern
}

// The colour entries take the graphics code's colour words, the first field
// of each integer in its high half, and hand them back as they came.
TEST_F(Drawing, ColourEntriesTakeTheGraphicsCodesWords) {
  auto word = [](int f0, int f1, int f2, int f3, int f4) {
    auto pack = [](int hi, int lo) {
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(hi & 0xFFFF) << 16 |
                                       static_cast<std::uint32_t>(lo & 0xFFFF));
    };
    return std::array<std::int32_t, 3>{pack(f0, f1), pack(f2, f3), pack(f4, 0)};
  };
  struct Case {
    std::array<std::int32_t, 3> colour;
    COLORREF device;
  } cases[] = {{word(5, 0, 0, 0, 0), 0x02FFFF00u},       // colour index 5, cyan
               {word(2, 0, 0, 0, 0), 0x020000FFu},       // index 2, red
               {word(-1, 0, 32000, 0, 0), 0x00FF00FFu},  // CMYK magenta
               {word(-1, 0, 0, 0, 0), 0x00FFFFFFu}};     // CMYK white
  for (Case c : cases) {
    const auto before = c.colour;
    COLORREF line = 0, fill = 0;
    SETLINECOLOR(c.colour.data());
    CanvasGetLineColor(0, line);
    EXPECT_EQ(line, c.device);
    SETFILLCOLOR(c.colour.data());
    CanvasGetFillColor(0, fill);
    EXPECT_EQ(fill, c.device);
    SETBRUSHCOLOR(c.colour.data());
    EXPECT_EQ(input_state().brushColour, c.device);
    EXPECT_EQ(c.colour, before);
  }
}

TEST_F(Drawing, BatchKeepsContextsAndFillsDrawIntoThem) {
  int on = 1, off = 0;
  DRAWBATCHING(on);
  ASSERT_EQ(IsDrawBatchActive(), 1);
  DrawBatchState first;
  ASSERT_EQ(GetDrawBatch(first), 1);
  EXPECT_NE(first.windowDC, nullptr);
  EXPECT_NE(first.memoryDC, nullptr);  // backing store
  DRAWBATCHING(on);                    // a second start keeps the first batch
  DrawBatchState again;
  GetDrawBatch(again);
  EXPECT_EQ(again.windowDC, first.windowDC);
  // a fill during the batch is drawn with the batch's contexts
  const POINT square[4] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  EXPECT_EQ(PolygonFillBatch(square, 4, 0, 0, 0), 1);
  int n = 4;
  float xy[8] = {10, 10, 40, 10, 40, 40, 10, 40};
  int index = 3;
  SETFILLPAT(index);
  FILLPOLYGON(n, xy);
  EXPECT_EQ(IsDrawBatchActive(), 1);  // reopened around the fill colour change
  DRAWBATCHING(off);
  EXPECT_EQ(IsDrawBatchActive(), 0);
  EXPECT_EQ(PolygonFillBatch(square, 4, 0, 0, 0), 0);
  DRAWBATCHING(off);  // without a batch: nothing
  EXPECT_EQ(EndDrawBatch(), 0);
  // the polygon reached the backing bitmap
  CanvasRecord* rec = nullptr;
  ASSERT_EQ(CanvasFindById(0, rec), 1);
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  win32::SnapshotPixels(rec->backingBitmap, w, h, px);
  const int cy = rec->clientHeight - 25;
  ASSERT_GT(h, cy);
  EXPECT_NE(px[static_cast<std::size_t>(cy * w + 25)] & 0xFFFFFF, 0u);
}

TEST_F(Drawing, CaptureStillDrawsTilesBoxesAndDots) {
  SetCaptureMode(1);
  SetCaptureFeature(1);
  int x1 = 5, y1 = 5, x2 = 30, y2 = 30, size = 3;
  DRAWBOX(x1, y1, x2, y2);
  std::int32_t white[3] = {0, 0, 0};
  DRAWDOT(x1, y1, size, white);
  EXPECT_TRUE(stream().empty());
  EXPECT_EQ(drawing_state().newFeature, 1);
  int status = 0;
  EXPECT_EQ(RASINI(status), 1);
  EXPECT_EQ(CanvasBackgroundRGB(), 0u);
}

}  // namespace
}  // namespace wsys
