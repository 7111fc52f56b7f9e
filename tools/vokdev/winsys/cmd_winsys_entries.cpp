// "vokdev win run": the routines behind the entry layer by their names: the
// callbacks into the graphics code, the numberings and classes of canvases,
// the display options, the feature capture and the drawing batch, the raster
// block, the canvas records' pens and brushes, the canvas input's message
// handlers, the Pan/Zoom menu's interaction and the measure read-out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "driver/input.hpp"
#include "driver/line.hpp"
#include "driver/rubber.hpp"
#include "driver/shapes.hpp"
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;

constexpr long long kMaxPoints = 1 << 16;

std::string num(long long v) { return std::to_string(v); }

void add_callbacks(Table& t) {
  t["cb_canclr"] = bound(wsys::cb_canclr);
  t["cb_iglresize"] = bound(wsys::cb_iglresize);
  t["cb_cmap"] = bound(wsys::cb_cmap);
  t["cb_cangzm"] = bound(wsys::cb_cangzm);
  t["cb_cangui"] = bound(wsys::cb_cangui);
  t["cb_canpn2"] = bound(wsys::cb_canpn2);
  t["cb_canzm2"] = bound(wsys::cb_canzm2);
  t["cb_gtobnd"] = bound(wsys::cb_gtobnd);
  t["cb_cans12"] = bound(wsys::cb_cans12);
  t["cb_sywkur"] = bound(wsys::cb_sywkur);
  t["cb_sywcls"] = bound(wsys::cb_sywcls);
  t["cb_sywpck"] = bound(wsys::cb_sywpck);
  t["cb_sywdrp"] = bound(wsys::cb_sywdrp);
  t["cb_edthk1"] = bound(wsys::cb_edthk1);
  t["cb_edtcur"] = bound(wsys::cb_edtcur);
  t["cb_edthk3"] = bound(wsys::cb_edthk3);
  t["cb_edthk4"] = bound(wsys::cb_edthk4);
  t["set_color_device"] = bound(wsys::set_color_device);
  t["REDRAW"] = bound(wsys::REDRAW);
  // cb_dvisiz ? ?: the saved size (kind,width,height) and its count;
  // cb_dvipos ?: the saved placement of seven integers.
  t["cb_dvisiz"] = {2, [](HWND, A& a) {
                      int size[3] = {0, 0, 0}, count = 0;
                      wsys::cb_dvisiz(size, count);
                      a[0].set_list({double(size[0]), double(size[1]), double(size[2])});
                      a[1].set_int(count);
                      return std::string("0");
                    }};
  t["cb_dvipos"] = {1, [](HWND, A& a) {
                      int place[7] = {0, 0, 0, 0, 0, 0, 0};
                      wsys::cb_dvipos(place);
                      a[0].set_list(std::vector<double>(place, place + 7));
                      return std::string("0");
                    }};
}

void add_numbering_and_options(Table& t) {
  t["GetMainCanvas"] = bound(wsys::GetMainCanvas);
  t["SetMainCanvas"] = bound(wsys::SetMainCanvas);
  t["WindowNumberOfCanvas"] = bound(wsys::WindowNumberOfCanvas);
  t["CanvasIdOfWindowNumber"] = bound(wsys::CanvasIdOfWindowNumber);
  t["ClassToCanvasKind"] = bound(wsys::ClassToCanvasKind);
  t["CanvasKindToClass"] = bound(wsys::CanvasKindToClass);
  t["CoordModeToFlag"] = bound(wsys::CoordModeToFlag);
  t["GetCanvasColorOption"] = bound(wsys::GetCanvasColorOption);
  t["GetBackingStoreOption"] = bound(wsys::GetBackingStoreOption);
  t["GetDrawBufferOption"] = bound(wsys::GetDrawBufferOption);
  t["GetMaxBufPointsOption"] = bound(wsys::GetMaxBufPointsOption);
  t["GetMaxBufArcsOption"] = bound(wsys::GetMaxBufArcsOption);
  t["GetMdiAppOption"] = bound(wsys::GetMdiAppOption);
  t["GetPenOption"] = bound(wsys::GetPenOption);
  t["GetDynamicPanOption"] = bound(wsys::GetDynamicPanOption);
  t["GetCrosshairColorOption"] = bound(wsys::GetCrosshairColorOption);
  t["GetPanZoomOption"] = bound(wsys::GetPanZoomOption);
  t["GetWindowStatsOption"] = bound(wsys::GetWindowStatsOption);
  t["SetEmbeddedCanvasColor"] = bound(wsys::SetEmbeddedCanvasColor);
  t["StartRubberBand"] = bound(wsys::StartRubberBand);
}

// NAME N x1,y1,x2,y2...: N points of the list, zero-filled to N.
template <class F>
Entry with_xy(F f) {
  return Entry{2, [f](HWND, A& a) {
                 const long long n = a[0].as_int();
                 if (n < 0 || n > kMaxPoints) return std::string("refused");
                 std::vector<float> xy = a[1].floats();
                 xy.resize(2 * static_cast<std::size_t>(n));
                 f(static_cast<int>(n), xy.data());
                 return std::string("0");
               }};
}

void add_capture_and_batch(Table& t) {
  t["CaptureLine"] = bound(wsys::CaptureLine);
  t["CapturePolyline"] = with_xy(wsys::CapturePolyline);
  t["CapturePolygon"] = with_xy(wsys::CapturePolygon);
  t["BeginDrawBatch"] = bound(wsys::BeginDrawBatch);
  t["EndDrawBatch"] = bound(wsys::EndDrawBatch);
  t["IsDrawBatchActive"] = bound(wsys::IsDrawBatchActive);
  // GetDrawBatch ? ?: the batch's window and its backing-store flag.
  t["GetDrawBatch"] = {2, [](HWND, A& a) {
                         wsys::DrawBatchState s;
                         const auto v = wsys::GetDrawBatch(s);
                         a[0].set_handle(s.window);
                         a[1].set_int(s.backingStore);
                         return num(v);
                       }};
  // rasdsp WORDS WIDTH HEIGHT F0,...,F5 X Y RESERVED: HEIGHT rows of WIDTH
  // 16-bit words, zero-filled; the colour as its six fields in order.
  t["rasdsp"] = {7, [](HWND, A& a) {
                   const long long width = a[1].as_int(), height = a[2].as_int();
                   if (width < 0 || height < 0 || width * height > kMaxPoints) return std::string("refused");
                   const auto bits = numbers<std::uint16_t>(a[0], static_cast<std::size_t>(width * height) + 1);
                   const auto colour = numbers<std::int16_t>(a[3], 6);
                   return num(wsys::rasdsp(bits.data(), int(width), int(height), colour.data(), int(a[4].as_int()),
                                           int(a[5].as_int()), int(a[6].as_int())));
                 }};
  // SwapColorWordHalves W1,W2,W3: the word comes back swapped.
  t["SwapColorWordHalves"] = {1, [](HWND, A& a) {
                                auto word = numbers<std::int32_t>(a[0], 3);
                                wsys::SwapColorWordHalves(word.data());
                                a[0].set_list({double(word[0]), double(word[1]), double(word[2])});
                                return std::string("0");
                              }};
  // CreateDisplayPalette: what the display holds is freed first, as the
  // set-up does.
  t["CreateDisplayPalette"] = {0, [](HWND, A&) {
                                 wsys::FreeDisplayPalette();
                                 wsys::CreateDisplayPalette();
                                 return std::string("0");
                               }};
}

// NAME ID ...: the canvas record of canvas ID.
template <class F>
Entry on_record(std::size_t count, F f) {
  return Entry{count, [f](HWND w, A& a) {
                 wsys::CanvasRecord* r = nullptr;
                 if (wsys::CanvasFindById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r)
                   return std::string("0");
                 return num(f(w, *r, a));
               }};
}

void add_records_and_input(Table& t) {
  t["CanvasGetCurrentBitmap"] = bound(wsys::CanvasGetCurrentBitmap);
  t["GetDisplayDepth"] = bound(wsys::GetDisplayDepth);
  t["IsCanvasBlack"] = bound(wsys::IsCanvasBlack);
  t["CanvasMakePen"] = on_record(1, [](HWND, wsys::CanvasRecord& r, A&) { return wsys::CanvasMakePen(r); });
  t["CanvasMakeFillBrush"] = on_record(1, [](HWND, wsys::CanvasRecord& r, A&) { return wsys::CanvasMakeFillBrush(r); });
  // CanvasMakePatternBrush ID BITMAP
  t["CanvasMakePatternBrush"] = on_record(2, [](HWND w, wsys::CanvasRecord& r, A& a) {
    return wsys::CanvasMakePatternBrush(r, bind_detail::Val<HBITMAP>::get(w, a[1]));
  });
  t["CanvasSubclassProc"] = bound(wsys::CanvasSubclassProc);
  t["CanvasOnMouseMove"] = bound(wsys::CanvasOnMouseMove);
  t["CanvasOnButtonDown"] = bound(wsys::CanvasOnButtonDown);
  t["CanvasOnButtonUp"] = bound(wsys::CanvasOnButtonUp);
  t["CanvasOnChar"] = bound(wsys::CanvasOnChar);
  t["CanvasOnSetFocus"] = bound(wsys::CanvasOnSetFocus);
  t["CanvasOnKillFocus"] = bound(wsys::CanvasOnKillFocus);
  t["CanvasOnSetCursor"] = bound(wsys::CanvasOnSetCursor);
  // DirtyRect ?: the area drawn since the last flush.
  t["DirtyRect"] = {1, [](HWND, A& a) {
                      a[0].set_rect(wsys::DirtyRect());
                      return std::string("0");
                    }};
  // LineBandDraw WINDOW X1,Y1,X2,Y2 X1,Y1,X2,Y2: the old and the new segment.
  t["LineBandDraw"] = {
      3, [](HWND w, A& a) {
        const std::vector<POINT> old_segment = a[1].points(2), new_segment = a[2].points(2);
        return num(wsys::LineBandDraw(bind_detail::Val<HWND>::get(w, a[0]), old_segment.data(), new_segment.data()));
      }};
  // The other shapes' draw routines, WINDOW OLD NEW: PolygonBandDraw with
  // three points each, BoxBandDraw four corners, ParallelBandDraw five
  // points, CrosshairBandDraw the vertical then the horizontal line (four
  // points), CircleBandDraw two rectangles.
  auto points_draw = [](std::size_t n, wsys::Status (*f)(HWND, const POINT*, const POINT*)) {
    return Entry{3, [n, f](HWND w, A& a) {
                   const std::vector<POINT> old_points = a[1].points(n), new_points = a[2].points(n);
                   return num(f(bind_detail::Val<HWND>::get(w, a[0]), old_points.data(), new_points.data()));
                 }};
  };
  t["PolygonBandDraw"] = points_draw(3, wsys::PolygonBandDraw);
  t["BoxBandDraw"] = points_draw(4, wsys::BoxBandDraw);
  t["ParallelBandDraw"] = points_draw(5, wsys::ParallelBandDraw);
  t["CrosshairBandDraw"] = points_draw(4, wsys::CrosshairBandDraw);
  t["CircleBandDraw"] = {
      3, [](HWND w, A& a) {
        return num(wsys::CircleBandDraw(bind_detail::Val<HWND>::get(w, a[0]), a[1].rect(), a[2].rect()));
      }};
}

// NAME FRAME ...: the canvas window record of the frame window.
template <class F>
Entry on_window_record(std::size_t count, F f) {
  return Entry{count, [f](HWND w, A& a) {
                 wsys::CanvasWindowRecord* r = nullptr;
                 if (wsys::FindCanvasWindowByFrame(bind_detail::Val<HWND>::get(w, a[0]), r) != 1 || !r)
                   return std::string("0");
                 f(*r);
                 return std::string("1");
               }};
}

void add_canvas_window_routines(Table& t) {
  t["CanvasWndProc"] = bound(wsys::CanvasWndProc);
  t["LayoutCanvasWindow"] = bound(wsys::LayoutCanvasWindow);
  t["ActivateCanvasWindow"] = bound(wsys::ActivateCanvasWindow);
  t["DeactivateCanvasWindow"] = bound(wsys::DeactivateCanvasWindow);
  t["GetMeasureAnchor"] = bound(wsys::GetMeasureAnchor);
  t["SetPolygonMeasure"] = bound(wsys::SetPolygonMeasure);
  t["RecordMeasureVertex"] = bound(wsys::RecordMeasureVertex);
  t["MeasurePolygonArea"] = bound(wsys::MeasurePolygonArea);
  t["WaitForCanvasPick"] = bound(wsys::WaitForCanvasPick);
  // BeginMenuInteraction FRAME, then EndMenuInteraction FRAME with what it
  // parked: the run keeps one save.
  auto saved = std::make_shared<wsys::InteractionSave>();
  t["BeginMenuInteraction"] =
      on_window_record(1, [saved](const wsys::CanvasWindowRecord& r) { *saved = wsys::BeginMenuInteraction(r); });
  t["EndMenuInteraction"] =
      on_window_record(1, [saved](const wsys::CanvasWindowRecord& r) { wsys::EndMenuInteraction(r, *saved); });
}

}  // namespace

void add_entry_routines(Table& t) {
  add_callbacks(t);
  add_numbering_and_options(t);
  add_capture_and_batch(t);
  add_records_and_input(t);
  add_canvas_window_routines(t);
}

}  // namespace vokdev::winsys::script
