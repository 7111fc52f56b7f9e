// "vokdev win run": the canvas records and their drawing surface, canvas
// input, the polyline buffer, filled shapes, the display colours and
// palette, the driver's message pumps, window placement, the canvas
// windows, the display list of captured features and the bitmap-scroll
// control.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/bmscroll.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/colour.hpp"
#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "driver/input.hpp"
#include "driver/line.hpp"
#include "driver/placement.hpp"
#include "driver/pump.hpp"
#include "driver/shapes.hpp"
#include "vplib/displaylist/window_capture.hpp"
#include "win32/gdi.hpp"
#include "xlib/keyedlist.hpp"
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;
using bind_detail::Val;

constexpr long long kMaxPoints = 1 << 16;

std::string num(long long v) { return std::to_string(v); }

void put_numbers(Arg& a, const std::int32_t* v, std::size_t n) { a.set_list(std::vector<double>(v, v + n)); }

// A point count as the script gives it (refused beyond the limit) and the
// points of the list, zero-filled to it.
bool point_count(const Arg& a, int& count) {
  const long long n = a.as_int();
  if (n < 0 || n > kMaxPoints) return false;
  count = static_cast<int>(n);
  return true;
}

// NAME ... POINTS COUNT ...: the routine gets the window's handle words
// and the points; `draw` calls it.
template <class F>
Entry with_points(std::size_t count, std::size_t points_at, std::size_t count_at, F draw) {
  return Entry{count, [=](HWND w, A& a) {
                 int n = 0;
                 if (!point_count(a[count_at], n)) return std::string("refused");
                 const std::vector<POINT> pts = a[points_at].points(static_cast<std::size_t>(n));
                 return num(draw(w, a, pts.data(), n));
               }};
}

template <class T>
T get(HWND w, const Arg& a) {
  return Val<T>::get(w, a);
}

void add_records(Table& t) {
  t["CanvasOpen"] = bound(wsys::CanvasOpen);
  t["CanvasDestroyByWindow"] = bound(wsys::CanvasDestroyByWindow);
  t["CanvasClose"] = bound(wsys::CanvasClose);
  t["CanvasFindByWindow"] = bound(wsys::CanvasFindByWindow);
  t["CanvasFindById"] = bound(wsys::CanvasFindById);
  t["CanvasRemove"] = bound(wsys::CanvasRemove);
  t["CanvasGetCurrent"] = bound(wsys::CanvasGetCurrent);
  t["CanvasGetCurrentId"] = bound(wsys::CanvasGetCurrentId);
  t["CanvasGetWindow"] = bound(wsys::CanvasGetWindow);
  t["CanvasGetBitmap"] = bound(wsys::CanvasGetBitmap);
  t["CanvasGetPrevProc"] = bound(wsys::CanvasGetPrevProc);
  t["CanvasGetRedrawCallback"] = bound(wsys::CanvasGetRedrawCallback);
  t["CanvasSetLineCap"] = bound(wsys::CanvasSetLineCap);
  t["CanvasSetLineJoin"] = bound(wsys::CanvasSetLineJoin);
  t["CanvasGetLineColor"] = bound(wsys::CanvasGetLineColor);
  t["CanvasGetFillColor"] = bound(wsys::CanvasGetFillColor);
  t["CanvasGetLineWidth"] = bound(wsys::CanvasGetLineWidth);
  t["CanvasGetLineCap"] = bound(wsys::CanvasGetLineCap);
  t["CanvasGetLineJoin"] = bound(wsys::CanvasGetLineJoin);
  t["CanvasGetScale"] = bound(wsys::CanvasGetScale);
  t["CanvasHeightToPixels"] = bound(wsys::CanvasHeightToPixels);
  t["CanvasSetWindowHeight"] = bound(wsys::CanvasSetWindowHeight);
  t["CanvasEnableAll"] = bound(wsys::CanvasEnableAll);
  t["CanvasFindByTitle"] = bound(wsys::CanvasFindByTitle);
  t["CanvasSetClassMode"] = bound(wsys::CanvasSetClassMode);
  t["CanvasBeginBatch"] = bound(wsys::CanvasBeginBatch);
  t["CanvasEndBatch"] = bound(wsys::CanvasEndBatch);
  // The record of canvas ID: a script names records by their ids.
  t["CanvasDestroy"] = {1, [](HWND, A& a) {
                          wsys::CanvasRecord* r = nullptr;
                          if (wsys::CanvasFindById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r)
                            return std::string("0");
                          return num(wsys::CanvasDestroy(r));
                        }};
  // The callbacks a script can set are none: setting one clears it.
  t["CanvasSetReadoutCallback"] = {
      1, [](HWND w, A& a) { return num(wsys::CanvasSetReadoutCallback(get<HWND>(w, a[0]), nullptr)); }};
  t["CanvasSetMotionCallback"] = {
      1, [](HWND w, A& a) { return num(wsys::CanvasSetMotionCallback(get<HWND>(w, a[0]), nullptr)); }};
  t["CanvasSetCursorCallback"] = {
      1, [](HWND w, A& a) { return num(wsys::CanvasSetCursorCallback(get<HWND>(w, a[0]), nullptr)); }};
  t["CanvasSetRedrawCallback"] = {
      1,
      [](HWND, A& a) { return num(wsys::CanvasSetRedrawCallback(static_cast<std::int16_t>(a[0].as_int()), nullptr)); }};
}

void add_surface(Table& t) {
  t["CanvasPaint"] = bound(wsys::CanvasPaint);
  t["CanvasResize"] = bound(wsys::CanvasResize);
  t["CanvasSaveRegion"] = bound(wsys::CanvasSaveRegion);
  t["CanvasRestoreRegion"] = bound(wsys::CanvasRestoreRegion);
  t["CanvasPointToPixels"] = bound(wsys::CanvasPointToPixels);
  t["CanvasPutSavedRegion"] = bound(wsys::CanvasPutSavedRegion);
  t["CanvasEraseXorLinesAll"] = bound(wsys::CanvasEraseXorLinesAll);
  t["CanvasInputToPixels"] = bound(wsys::CanvasInputToPixels);
  t["CanvasPixelsToInput"] = bound(wsys::CanvasPixelsToInput);
  t["CanvasDistanceToPixels"] = bound(wsys::CanvasDistanceToPixels);
  // CanvasMakeBackingBitmap ID; CanvasCopyRegion ID RECT ?
  t["CanvasMakeBackingBitmap"] = {1, [](HWND, A& a) {
                                    wsys::CanvasRecord* r = nullptr;
                                    if (wsys::CanvasFindById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r)
                                      return std::string("0");
                                    return bind_detail::result(wsys::CanvasMakeBackingBitmap(*r));
                                  }};
  t["CanvasCopyRegion"] = {3, [](HWND, A& a) {
                             wsys::CanvasRecord* r = nullptr;
                             if (wsys::CanvasFindById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r)
                               return std::string("0");
                             HBITMAP b = nullptr;
                             const auto v = wsys::CanvasCopyRegion(*r, a[1].rect(), b);
                             a[2].set_handle(b);
                             return num(v);
                           }};
  // CanvasDrawMonoBitmap WORDS WIDTHWORDS HEIGHT X Y COLOUR: the rows of
  // 16-bit words as a comma list.
  t["CanvasDrawMonoBitmap"] = {
      6, [](HWND, A& a) {
        const long long ww = a[1].as_int(), h = a[2].as_int();
        if (ww < 0 || h < 0 || ww > 4096 || h > 4096) return std::string("refused");
        const auto words = numbers<std::uint16_t>(a[0], static_cast<std::size_t>(ww * h));
        return num(wsys::CanvasDrawMonoBitmap(words.data(), int(ww), int(h), int(a[3].as_int()), int(a[4].as_int()),
                                              static_cast<COLORREF>(a[5].as_int())));
      }};
  // SwapWordBytes WORDS: the list comes back with each word's bytes swapped.
  t["SwapWordBytes"] = {1, [](HWND, A& a) {
                          auto words = numbers<std::uint16_t>(a[0], a[0].list.size());
                          wsys::SwapWordBytes(words.data(), int(words.size()));
                          a[0].set_list(std::vector<double>(words.begin(), words.end()));
                          return std::string("0");
                        }};
  // The pick area of the entry points: BOX is x1,y1,x2,y2; POINT x,y.
  t["SaveAreaUnderBox"] = {2, [](HWND, A& a) {
                             const auto box = numbers<double>(a[0], 4);
                             int size[2] = {0, 0};
                             const int v = wsys::SaveAreaUnderBox(box.data(), size);
                             a[1].set_list({double(size[0]), double(size[1])});
                             return num(v);
                           }};
  t["RestoreAreaAtPoint"] = {1, [](HWND, A& a) {
                               const auto p = numbers<double>(a[0], 2);
                               return num(wsys::RestoreAreaAtPoint(p.data()));
                             }};
  t["PointToPixelsAndRoom"] = {5, [](HWND, A& a) {
                                 const auto p = numbers<double>(a[0], 2);
                                 int x = 0, y = 0, right = 0, below = 0;
                                 const int v = wsys::PointToPixelsAndRoom(p.data(), x, y, right, below);
                                 a[1].set_int(x), a[2].set_int(y), a[3].set_int(right), a[4].set_int(below);
                                 return num(v);
                               }};
}

void add_input_and_pumps(Table& t) {
  t["CanvasReportPick"] = bound(wsys::CanvasReportPick);
  t["CanvasResendMouse"] = bound(wsys::CanvasResendMouse);
  t["TakeLastKey"] = bound(wsys::TakeLastKey);
  t["DragBegin"] = bound(wsys::DragBegin);
  t["DragMove"] = bound(wsys::DragMove);
  t["DragEnd"] = bound(wsys::DragEnd);
  t["PanMove"] = bound(wsys::PanMove);
  t["PanShow"] = bound(wsys::PanShow);
  t["PanEnd"] = bound(wsys::PanEnd);
  t["BrushAddPoint"] = bound(wsys::BrushAddPoint);
  t["BrushEnd"] = bound(wsys::BrushEnd);
  // BrushMakePen: the pen is made, its width in pixels given back (0 when
  // none was made) and the pen deleted.
  t["BrushMakePen"] = {0, [](HWND, A&) {
                         win32::HPEN pen = wsys::BrushMakePen();
                         win32::LOGPEN lp{};
                         const bool read = pen && win32::GetObject(pen, sizeof lp, &lp) != 0;
                         if (pen) win32::DeleteObject(pen);
                         return num(read ? lp.lopnWidth.x : 0);
                       }};
  t["DriverMessageLoop"] = bound(wsys::DriverMessageLoop);
  t["EndPick"] = bound(wsys::EndPick);
  t["PumpMessages"] = bound(wsys::PumpMessages);
  t["DiscardMouseMessages"] = bound(wsys::DiscardMouseMessages);
  t["ClampWindowSize"] = bound(wsys::ClampWindowSize);
  t["PlaceWindowOrigin"] = bound(wsys::PlaceWindowOrigin);
  t["NextCascadeOffset"] = bound(wsys::NextCascadeOffset);
  t["ReferencePoint"] = bound(wsys::ReferencePoint);
  t["AnchorWindow"] = bound(wsys::AnchorWindow);
}

void add_lines_and_shapes(Table& t) {
  t["LineBufferFlushOwn"] = bound(wsys::LineBufferFlushOwn);
  t["LineBufferDiscard"] = bound(wsys::LineBufferDiscard);
  t["LineBufferFree"] = bound(wsys::LineBufferFree);
  t["XorLineDraw"] = bound(wsys::XorLineDraw);
  t["RectangleOutline"] = bound(wsys::RectangleOutline);
  t["DotDraw"] = bound(wsys::DotDraw);
  t["WindowBlitBitmap"] = bound(wsys::WindowBlitBitmap);
  auto i = [](const Arg& a) { return static_cast<int>(a.as_int()); };
  auto c = [](const Arg& a) { return static_cast<COLORREF>(a.as_int()); };
  // LineBufferAdd COUNT POINTS; PolylineDrawHeld POINTS COUNT
  t["LineBufferAdd"] = with_points(2, 1, 0, [](HWND, A&, const POINT* p, int n) { return wsys::LineBufferAdd(n, p); });
  t["PolylineDrawHeld"] =
      with_points(2, 0, 1, [](HWND, A&, const POINT* p, int n) { return wsys::PolylineDrawHeld(p, n); });
  // DrawPointList DC POINTS COUNT
  t["DrawPointList"] = with_points(
      3, 1, 2, [](HWND w, A& a, const POINT* p, int n) { return wsys::DrawPointList(get<HDC>(w, a[0]), p, n); });
  // PolylineDraw WINDOW POINTS COUNT PEN COLOUR XOR BACKING BITMAP SCROLL ID
  t["PolylineDraw"] = with_points(10, 1, 2, [=](HWND w, A& a, const POINT* p, int n) {
    return wsys::PolylineDraw(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), c(a[4]), i(a[5]), i(a[6]),
                              get<HBITMAP>(w, a[7]), i(a[8]), i(a[9]));
  });
  // PolylineDrawNow WINDOW POINTS COUNT PEN XOR BACKING BITMAP SCROLL ID
  t["PolylineDrawNow"] = with_points(9, 1, 2, [=](HWND w, A& a, const POINT* p, int n) {
    return wsys::PolylineDrawNow(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), i(a[4]), i(a[5]), get<HBITMAP>(w, a[6]),
                                 i(a[7]), i(a[8]));
  });
  // PolygonFill WINDOW POINTS COUNT PEN BRUSH XOR BACKING BITMAP TILE TEXT BACK
  t["PolygonFill"] = with_points(11, 1, 2, [=](HWND w, A& a, const POINT* p, int n) {
    return wsys::PolygonFill(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), get<HBRUSH>(w, a[4]), i(a[5]), i(a[6]),
                             get<HBITMAP>(w, a[7]), i(a[8]), c(a[9]), c(a[10]));
  });
  // PolygonFillBatch POINTS COUNT TILE TEXT BACK
  t["PolygonFillBatch"] = with_points(5, 0, 1, [=](HWND, A& a, const POINT* p, int n) {
    return wsys::PolygonFillBatch(p, n, i(a[2]), c(a[3]), c(a[4]));
  });
  // PolygonFillMasked WINDOW POINTS COUNT PEN BRUSH XOR BACKING BITMAP COLOUR
  t["PolygonFillMasked"] = with_points(9, 1, 2, [=](HWND w, A& a, const POINT* p, int n) {
    return wsys::PolygonFillMasked(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), get<HBRUSH>(w, a[4]), i(a[5]), i(a[6]),
                                   get<HBITMAP>(w, a[7]), c(a[8]));
  });
}

void add_colours(Table& t) {
  t["get_9999_index_rgb"] = bound(wsys::get_9999_index_rgb);
  t["SetupDisplayPalette"] = bound(wsys::SetupDisplayPalette);
  t["RealizeDisplayPalette"] = bound(wsys::RealizeDisplayPalette);
  t["SelectDisplayPalette"] = bound(wsys::SelectDisplayPalette);
  t["RestoreDisplayPalette"] = bound(wsys::RestoreDisplayPalette);
  t["FreeDisplayPalette"] = bound(wsys::FreeDisplayPalette);
  t["NoDisplayPalette"] = bound(wsys::NoDisplayPalette);
  t["NearestPaletteIndex"] = bound(wsys::NearestPaletteIndex);
  t["AnimatePaletteEntry"] = bound(wsys::AnimatePaletteEntry);
  t["get_9999_color_model"] = bound(wsys::get_9999_color_model);
  t["GetDeviceDepth"] = bound(wsys::GetDeviceDepth);
  t["CubeSide"] = bound(wsys::CubeSide);
  t["ConvertCmykToRgb"] = bound(wsys::ConvertCmykToRgb);
  // RESETCMAP INDEX COLOUR: the colour word of three integers.
  t["RESETCMAP"] = {2, [](HWND, A& a) {
                      const int index = static_cast<int>(a[0].as_int());
                      auto colour = numbers<std::int32_t>(a[1], 3);
                      wsys::RESETCMAP(index, colour.data());
                      return std::string("0");
                    }};
  // GetPaletteTables ? ?: the flag and the size of the tables.
  t["GetPaletteTables"] = {2, [](HWND, A& a) {
                             int flag = 0, size = 0;
                             const int *red = nullptr, *green = nullptr, *blue = nullptr;
                             const int v = wsys::GetPaletteTables(flag, size, red, green, blue);
                             a[0].set_int(flag), a[1].set_int(size);
                             return num(v);
                           }};
  // NAME COUNT VALUES: the values come back mapped.
  using Mapper = int (*)(int, std::int32_t*);
  auto mapper = [](Mapper f) {
    return Entry{2, [f](HWND, A& a) {
                   const long long n = a[0].as_int();
                   if (n < 0 || n > kMaxPoints) return std::string("refused");
                   auto values = numbers<std::int32_t>(a[1], static_cast<std::size_t>(n));
                   const int v = f(int(n), values.data());
                   put_numbers(a[1], values.data(), values.size());
                   return num(v);
                 }};
  };
  t["map_9999_palette_indices"] = mapper(wsys::map_9999_palette_indices);
  t["strip_9999_color_flags"] = mapper(wsys::strip_9999_color_flags);
  // allocate_9999_image_colors COUNT ? REDS GREENS BLUES
  t["allocate_9999_image_colors"] = {5, [](HWND, A& a) {
                                       const long long n = a[0].as_int();
                                       if (n < 0 || n > kMaxPoints) return std::string("refused");
                                       const auto count = static_cast<std::size_t>(n);
                                       std::vector<std::int32_t> values(count);
                                       const auto r = numbers<std::uint8_t>(a[2], count);
                                       const auto g = numbers<std::uint8_t>(a[3], count);
                                       const auto b = numbers<std::uint8_t>(a[4], count);
                                       const int v = wsys::allocate_9999_image_colors(int(n), values.data(), r.data(),
                                                                                      g.data(), b.data());
                                       put_numbers(a[1], values.data(), count);
                                       return num(v);
                                     }};
}

void add_canvas_windows(Table& t) {
  t["CreateCanvasWindow"] = bound(wsys::CreateCanvasWindow);
  t["RegisterCanvasDialogClass"] = bound(wsys::RegisterCanvasDialogClass);
  t["RegisterCanvasClass"] = bound(wsys::RegisterCanvasClass);
  t["BuildPanZoomMenu"] = bound(wsys::BuildPanZoomMenu);
  t["HandleCanvasCommand"] = bound(wsys::HandleCanvasCommand);
  t["RegisterCanvasWindow"] = bound(wsys::RegisterCanvasWindow);
  t["FindCanvasWindowByFrame"] = bound(wsys::FindCanvasWindowByFrame);
  t["FindCanvasWindowById"] = bound(wsys::FindCanvasWindowById);
  t["SetPanZoomMenuState"] = bound(wsys::SetPanZoomMenuState);
  t["SetCanvasWindowHeight"] = bound(wsys::SetCanvasWindowHeight);
  t["GetCanvasFrameWindow"] = bound(wsys::GetCanvasFrameWindow);
  t["GetActiveCanvasWindow"] = bound(wsys::GetActiveCanvasWindow);
  t["GetCanvasCursorId"] = bound(wsys::GetCanvasCursorId);
  t["CanvasCursorCallback"] = bound(wsys::CanvasCursorCallback);
  // FreeCanvasWindowRecord ID: the record of canvas window ID.
  t["FreeCanvasWindowRecord"] = {
      1, [](HWND, A& a) {
        wsys::CanvasWindowRecord* r = nullptr;
        if (wsys::FindCanvasWindowById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r) return std::string("0");
        return num(wsys::FreeCanvasWindowRecord(r));
      }};
}

void add_display_list(Table& t) {
  t["DrawCapturedFeature"] = bound(wsys::DrawCapturedFeature);
  t["MarkDisplayListsDirty"] = bound(wsys::MarkDisplayListsDirty);
  t["ResetDisplayListFlags"] = bound(wsys::ResetDisplayListFlags);
  t["PrintCovers"] = bound(wsys::PrintCovers);
  t["PrintDisplayedCovers"] = bound(wsys::PrintDisplayedCovers);
  t["SetAllCoversDisplayed"] = bound(wsys::SetAllCoversDisplayed);
  t["SetCoverDisplayed"] = bound(wsys::SetCoverDisplayed);
  t["CoverExists"] = bound(wsys::CoverExists);
  t["SetThinResolution"] = bound(wsys::SetThinResolution);
  t["GetThinResolution"] = bound(wsys::GetThinResolution);
  t["SelectAllCapturedFeatures"] = bound(wsys::SelectAllCapturedFeatures);
  t["SelectClassFeatures"] = bound(wsys::SelectClassFeatures);
  t["SyncAllSelections"] = bound(wsys::SyncAllSelections);
  t["SyncCoverSelection"] = bound(wsys::SyncCoverSelection);
  // DrawDisplayWindow WINDOW BOX UNUSED CLEAR; RequeryDisplayWindow WINDOW BOX
  t["DrawDisplayWindow"] = {
      4, [](HWND, A& a) {
        const auto box = numbers<double>(a[1], 4);
        return num(wsys::DrawDisplayWindow(int(a[0].as_int()), box.data(), int(a[2].as_int()), int(a[3].as_int())));
      }};
  t["RequeryDisplayWindow"] = {2, [](HWND, A& a) {
                                 const auto box = numbers<double>(a[1], 4);
                                 wsys::RequeryDisplayWindow(int(a[0].as_int()), box.data());
                                 return std::string("0");
                               }};
  // ListCoversText ? SIZE, ListDisplayedCoversText ? SIZE
  using Lister = void (*)(char*, std::size_t);
  auto lister = [](Lister f) {
    return Entry{2, [f](HWND, A& a) {
                   std::vector<char> buf = text_buffer(a[1]);
                   f(buf.data(), buf.size() - 1);
                   a[0].set_text(buffer_text(buf));
                   return std::string("0");
                 }};
  };
  t["ListCoversText"] = lister(wsys::ListCoversText);
  t["ListDisplayedCoversText"] = lister(wsys::ListDisplayedCoversText);
  // The traversal of a display window's features and the drawing of a
  // feature tree: CaptureDisplayList ENTRY COVER ? hands out the display list
  // of cover COVER of cover list entry ENTRY (both from 0), 0 when there is
  // none; CaptureWindowTree LIST WINDOW ? the root of display window WINDOW's
  // tree. InitTraverseFeatures LIST WINDOW, NextFeature (the next feature, 0
  // at the end) and DrawFeatureTree TREE KIND UNUSED take them.
  t["CaptureDisplayList"] = {3, [](HWND, A& a) {
                               wsys::CaptureView& v = vp::window_capture_view();
                               wsys::CaptureDisplayList* list = nullptr;
                               const long long e = a[0].as_int(), k = a[1].as_int();
                               if (e >= 0 && static_cast<std::size_t>(e) < v.entry_count() && k >= 0 &&
                                   static_cast<std::size_t>(k) < v.entry(static_cast<std::size_t>(e)).coverCount)
                                 list = v.cover(static_cast<std::size_t>(e), static_cast<std::size_t>(k)).list;
                               a[2].set_handle(list);
                               return num(list ? 1 : 0);
                             }};
  t["CaptureWindowTree"] = {3, [](HWND, A& a) {
                              const auto* list = a[0].handle<const wsys::CaptureDisplayList*>();
                              const wsys::CaptureView& v = vp::window_capture_view();
                              const int w = int(a[1].as_int());
                              const wsys::CaptureTreeNode* tree =
                                  list && w >= 1 && w <= v.window_count(list) ? v.window_tree(list, w) : nullptr;
                              a[2].set_handle(tree);
                              return num(tree ? 1 : 0);
                            }};
  t["InitTraverseFeatures"] = {
      2, [](HWND, A& a) {
        return num(wsys::InitTraverseFeatures(a[0].handle<const wsys::CaptureDisplayList*>(), int(a[1].as_int())));
      }};
  t["NextFeature"] = {0, [](HWND, A&) { return handle_result(wsys::NextFeature()); }};
  // DrawFeatures M P F CX0 CY0 SX0 SY1 KIND: the running traversal drawn.
  t["DrawFeatures"] = {8, [](HWND, A& a) {
                         auto r = [&](int k) { return static_cast<float>(a[static_cast<std::size_t>(k)].as_real()); };
                         wsys::DrawFeatures(r(0), r(1), r(2), r(3), r(4), r(5), r(6), int(a[7].as_int()));
                         return std::string("0");
                       }};
  // SetDisplayListCovers FLAG: 1 the capture module's list, 0 none.
  t["SetDisplayListCovers"] = {1, [](HWND, A& a) {
                                 wsys::SetDisplayListCovers(a[0].as_int() ? &vp::window_capture_view() : nullptr);
                                 return std::string("0");
                               }};
  t["DrawFeatureTree"] = {3, [](HWND, A& a) {
                            return num(wsys::DrawFeatureTree(a[0].handle<const wsys::CaptureTreeNode*>(),
                                                             int(a[1].as_int()), int(a[2].as_int())));
                          }};
}

void add_bitmap_scroll(Table& t) {
  t["BmScrollCreate"] = bound(wsys::BmScrollCreate);
  t["BmScrollCanvasId"] = bound(wsys::BmScrollCanvasId);
  t["BmScrollCheck"] = bound(wsys::BmScrollCheck);
  t["BmScrollFitCanvas"] = bound(wsys::BmScrollFitCanvas);
  t["BmScrollSetBitmap"] = bound(wsys::BmScrollSetBitmap);
  t["BmScrollRefresh"] = bound(wsys::BmScrollRefresh);
  t["BmScrollDestroy"] = bound(wsys::BmScrollDestroy);
  t["BmScrollDestroyAll"] = bound(wsys::BmScrollDestroyAll);
  t["BmScrollExtent"] = bound(wsys::BmScrollExtent);
  t["BmScrollRegisterClass"] = bound(wsys::BmScrollRegisterClass);
  t["ScrollCanvasRegisterClass"] = bound(wsys::ScrollCanvasRegisterClass);
  t["BmScrollFind"] = bound(wsys::BmScrollFind);
  t["BmScrollFindByWindow"] = bound(wsys::BmScrollFindByWindow);
  t["BmScrollFindByCanvas"] = bound(wsys::BmScrollFindByCanvas);
  t["BmScrollAddRecord"] = bound(wsys::BmScrollAddRecord);
  t["BmScrollUnlink"] = bound(wsys::BmScrollUnlink);
  t["BmScrollWndProc"] = bound(wsys::BmScrollWndProc);
  t["BmScrollOnKey"] = bound(wsys::BmScrollOnKey);
  t["BmScrollOnVScroll"] = bound(wsys::BmScrollOnVScroll);
  t["BmScrollOnButton"] = bound(wsys::BmScrollOnButton);
  t["BmScrollPaint"] = bound(wsys::BmScrollPaint);
  t["ScrollCanvasCreate"] = bound(wsys::ScrollCanvasCreate);
  // BmScrollUpdateRange RECORD: a record a finder handed out (@N), while it
  // is still in the registry.
  t["BmScrollUpdateRange"] = {1, [](HWND, A& a) {
                                auto* record = a[0].handle<wsys::BmScrollRecord*>();
                                bool known = false;
                                if (record && wsys::KeyedListFirst(wsys::kBitmapScrollList) == 1)
                                  for (void* p; !known && (p = wsys::KeyedListCurrent(wsys::kBitmapScrollList));) {
                                    known = p == record;
                                    if (wsys::KeyedListStep(wsys::kBitmapScrollList, 0) == 2) break;
                                  }
                                if (!known) return std::string("refused");
                                return num(wsys::BmScrollUpdateRange(*record));
                              }};
  // BmScrollSymbolText OWNER ID ? LENGTH
  t["BmScrollSymbolText"] = {4, [](HWND w, A& a) {
                               std::vector<char> buf = text_buffer(a[3]);
                               const auto v = wsys::BmScrollSymbolText(get<HWND>(w, a[0]),
                                                                       static_cast<std::int16_t>(a[1].as_int()),
                                                                       buf.data(), int(buf.size() - 1));
                               a[2].set_text(buffer_text(buf));
                               return num(v);
                             }};
}

}  // namespace

void add_canvas_records(Table& t) {
  add_records(t);
  add_surface(t);
  add_input_and_pumps(t);
  add_lines_and_shapes(t);
  add_colours(t);
  add_canvas_windows(t);
  add_display_list(t);
  add_bitmap_scroll(t);
}

}  // namespace vokdev::winsys::script
