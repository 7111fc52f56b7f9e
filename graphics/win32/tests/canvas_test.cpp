#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/line.hpp"
#include "win32/kernel.hpp"

namespace {

using namespace wsys;

class Canvases : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::kernel::reset_for_test();
    CanvasResetForTest();
    KeyedListResetForTest();
    ResetGraphicsCallbacks();
  }
  void TearDown() override {
    CanvasResetForTest();
    for (HWND w : windows) win32::DestroyWindow(w);
  }
  HWND make(int width, int height, const char* title = "") {
    HWND frame = win32::CreateWindowEx(0, "STATIC", title, win32::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                       nullptr, nullptr);
    HWND w =
        win32::CreateWindowEx(0, "STATIC", "", win32::WS_CHILD, 0, 0, width, height, frame, nullptr, nullptr, nullptr);
    windows.push_back(w);
    windows.push_back(frame);
    return w;
  }
  std::vector<HWND> windows;
};

TEST_F(Canvases, CreationTakesTheOptionsAndClientSize) {
  HWND w = make(400, 300);
  ASSERT_EQ(CanvasCreate(w, 3, 0, 1), 1);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(3, r), 1);
  EXPECT_EQ(r->window, w);
  EXPECT_FLOAT_EQ(r->scale, 3.0f);
  EXPECT_EQ(r->clientHeight, 300);
  EXPECT_EQ(r->lineCap, 512);
  EXPECT_EQ(r->lineJoin, 8192);
  EXPECT_EQ(r->pen, nullptr);  // drawn with the context's default pen until set
  EXPECT_NE(r->backingBitmap, nullptr);
  EXPECT_EQ(r->redrawCallback, &REDRAW);
  EXPECT_EQ(CanvasGetPrevProc(w), r->prevWndProc);
  EXPECT_NE(r->prevWndProc, nullptr);

  canvas_options().geometricPens = 0;
  HWND w2 = make(10, 10);
  ASSERT_EQ(CanvasCreate(w2, 4, 0, 0), 1);
  ASSERT_EQ(CanvasFindById(4, r), 1);
  EXPECT_EQ(r->lineCap, 0);
  EXPECT_EQ(r->lineJoin, 0);
  // Geometric styles off: cap and join requests change nothing.
  ASSERT_EQ(CanvasSelect(4), 1);
  EXPECT_EQ(CanvasSetLineCap(256), 1);
  EXPECT_EQ(CanvasSetLineJoin(4096), 1);
  EXPECT_EQ(r->lineCap, 0);
  EXPECT_EQ(r->pen, nullptr);
}

TEST_F(Canvases, LookupsRunNewestFirstAndDestroyReportsTheId) {
  HWND w = make(50, 50);
  ASSERT_EQ(CanvasCreate(w, 1, 0, 0), 1);
  ASSERT_EQ(CanvasCreate(w, 2, 0, 0), 1);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindByWindow(w, r), 1);
  EXPECT_EQ(r->id, 2);
  CanvasRecord* older = nullptr;
  ASSERT_EQ(CanvasFindById(1, older), 1);
  // Destroying the older record leaves the newer one with the same window.
  EXPECT_EQ(CanvasDestroy(older), 1);
  EXPECT_EQ(CanvasFindById(1, older), 0);
  ASSERT_EQ(CanvasFindById(2, r), 1);
  EXPECT_EQ(CanvasDestroy(r), 1);
  EXPECT_EQ(CanvasFindByWindow(w, r), 0);
  EXPECT_EQ(RecordedCallbacks(), (std::vector<std::string>{"cb_canclr 1", "cb_canclr 2"}));
  EXPECT_EQ(CanvasDestroy(nullptr), 0);
}

TEST_F(Canvases, SelectCallsResizeOnlyForAClientArea) {
  HWND big = make(400, 300), empty = make(0, 0);
  ASSERT_EQ(CanvasCreate(big, 5, 0, 0), 1);
  ASSERT_EQ(CanvasCreate(empty, 6, 0, 0), 1);
  SetMainCanvasId(5);
  EXPECT_EQ(CanvasSelect(5), 1);
  EXPECT_EQ(CanvasSelect(6), 1);
  HWND current = nullptr;
  CanvasGetCurrent(current);
  EXPECT_EQ(current, empty);
  EXPECT_EQ(CanvasSelect(7), 0);
  EXPECT_EQ(RecordedCallbacks(), (std::vector<std::string>{"cb_iglresize 400 300 9999", "cb_cmap"}));
  std::int16_t id = 0;
  EXPECT_EQ(CanvasGetCurrentId(id), 1);
  EXPECT_EQ(id, 6);
}

TEST_F(Canvases, TransformsAreStoredInTheirOrders) {
  HWND w = make(100, 100);
  ASSERT_EQ(CanvasCreate(w, 1, 0, 0), 1);
  const float k[6] = {1, 2, 3, 4, 5, 6}, ki[6] = {7, 8, 9, 10, 11, 12};
  const double m[6] = {1, 2, 3, 4, 5, 6}, mi[6] = {6, 5, 4, 3, 2, 1};
  EXPECT_EQ(CanvasSetKernelTransform(k, ki), 0);  // no current canvas yet
  ASSERT_EQ(CanvasSelect(1), 1);
  ASSERT_EQ(CanvasSetKernelTransform(k, ki), 1);
  ASSERT_EQ(CanvasSetMapTransform(m, mi), 1);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(1, r), 1);
  const float kernel[6] = {1, 3, 5, 2, 4, 6};
  const float inverse[6] = {7, 9, 11, 8, 10, 12};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(r->kernelMatrix[i], kernel[i]) << i;
    EXPECT_FLOAT_EQ(r->kernelInverse[i], inverse[i]) << i;
    EXPECT_DOUBLE_EQ(r->mapMatrix[i], m[i]);
    EXPECT_DOUBLE_EQ(r->mapInverse[i], mi[i]);
  }
  std::int16_t px = 0;
  ASSERT_EQ(CanvasHeightToPixels(1, 10, px), 1);
  EXPECT_EQ(px, 46);  // (4 * 10 + 6) * 100 / 100
}

TEST_F(Canvases, AttributesReachEveryCanvasOrTheCurrentOne) {
  HWND a = make(20, 20), b = make(30, 30);
  ASSERT_EQ(CanvasCreate(a, 1, 0, 0), 1);
  ASSERT_EQ(CanvasCreate(b, 2, 0, 0), 1);
  ASSERT_EQ(CanvasSelect(1), 1);
  EXPECT_EQ(CanvasSetLineColor(0x0000FF), 1);
  EXPECT_EQ(CanvasSetFillColor(0x00FF00), 1);
  COLORREF c = 0;
  for (std::int16_t id : {1, 2}) {
    EXPECT_EQ(CanvasGetLineColor(id, c), 1);
    EXPECT_EQ(c, 0x0000FFu);
    EXPECT_EQ(CanvasGetFillColor(id, c), 1);
    EXPECT_EQ(c, 0x00FF00u);
  }
  EXPECT_EQ(CanvasGetLineColor(9, c), 0);
  EXPECT_EQ(c, 0u);
  CanvasRecord* r1 = nullptr;
  CanvasFindById(1, r1);
  EXPECT_NE(r1->pen, nullptr);
  EXPECT_NE(r1->fillBrush, nullptr);

  // The width goes to the current canvas only; its current value does
  // nothing at all.
  EXPECT_EQ(CanvasSetLineWidth(3), 1);
  std::int16_t width = 0;
  CanvasGetLineWidth(1, width);
  EXPECT_EQ(width, 3);
  CanvasGetLineWidth(2, width);
  EXPECT_EQ(width, 0);
  win32::HPEN pen = r1->pen;
  const long flushes = LineBufferFlushCount();
  EXPECT_EQ(CanvasSetLineWidth(3), 1);
  EXPECT_EQ(r1->pen, pen);
  EXPECT_EQ(LineBufferFlushCount(), flushes);

  // An open batch is closed around the change and opened again.
  CanvasBeginBatch();
  EXPECT_EQ(CanvasSetLineColor(0), 1);
  EXPECT_EQ(CanvasBatchOpen(), 1);
  CanvasEndBatch();

  EXPECT_EQ(CanvasSetLineCap(256), 1);
  std::int32_t cap = 0;
  CanvasGetLineCap(1, cap);
  EXPECT_EQ(cap, 256);
  CanvasGetLineCap(2, cap);
  EXPECT_EQ(cap, 512);
}

TEST_F(Canvases, TitlesMatchWholeAndCallbacksNeedAProcedure) {
  HWND a = make(20, 20, "Map view"), b = make(20, 20, "Map");
  ASSERT_EQ(CanvasCreate(a, 1, 0, 0), 1);
  ASSERT_EQ(CanvasCreate(b, 2, 0, 0), 1);
  std::int16_t id = 0;
  EXPECT_EQ(CanvasFindByTitle("Map", id), 1);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(CanvasFindByTitle("Map view", id), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(CanvasFindByTitle("Ma", id), 0);

  EXPECT_EQ(CanvasSetRedrawCallback(1, nullptr), 0);
  static int redrawn = 0;
  ASSERT_EQ(CanvasSetRedrawCallback(1, [](int& n) { redrawn = n; }), 1);
  EXPECT_EQ(CanvasRedraw(1), 1);
  EXPECT_EQ(redrawn, 1);
  EXPECT_EQ(CanvasRedraw(3), 0);
  EXPECT_EQ(CanvasGetRedrawCallback(3), nullptr);
  EXPECT_EQ(CanvasSetReadoutCallback(a, nullptr), 0);

  CanvasSetClassMode(1, 0);
  CanvasRecord* r = nullptr;
  CanvasFindById(2, r);
  EXPECT_EQ(r->coordMode, 1);
}

}  // namespace
