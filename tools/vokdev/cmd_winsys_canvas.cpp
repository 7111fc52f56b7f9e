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
#include "winsys_script_bind.hpp"

namespace vokdev::winsys::script {
namespace {

using A = std::vector<Arg>;
using bind_detail::Val;

constexpr long long kMaxPoints = 1 << 16;

std::string num(long long v) { return std::to_string(v); }

// The first N numbers of a comma list, zero-filled.
template <class T>
std::vector<T> numbers(const Arg& a, std::size_t n) {
  std::vector<T> out(n);
  for (std::size_t k = 0; k < n && k < a.list.size(); ++k) out[k] = static_cast<T>(a.list[k]);
  return out;
}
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
  t["CanvasOpen"] = bind(wsys::CanvasOpen);
  t["CanvasDestroyByWindow"] = bind(wsys::CanvasDestroyByWindow);
  t["CanvasClose"] = bind(wsys::CanvasClose);
  t["CanvasFindByWindow"] = bind(wsys::CanvasFindByWindow);
  t["CanvasFindById"] = bind(wsys::CanvasFindById);
  t["CanvasRemove"] = bind(wsys::CanvasRemove);
  t["CanvasGetCurrent"] = bind(wsys::CanvasGetCurrent);
  t["CanvasGetCurrentId"] = bind(wsys::CanvasGetCurrentId);
  t["CanvasGetWindow"] = bind(wsys::CanvasGetWindow);
  t["CanvasGetBitmap"] = bind(wsys::CanvasGetBitmap);
  t["CanvasGetPrevProc"] = bind(wsys::CanvasGetPrevProc);
  t["CanvasGetRedrawCallback"] = bind(wsys::CanvasGetRedrawCallback);
  t["CanvasSetLineCap"] = bind(wsys::CanvasSetLineCap);
  t["CanvasSetLineJoin"] = bind(wsys::CanvasSetLineJoin);
  t["CanvasGetLineColor"] = bind(wsys::CanvasGetLineColor);
  t["CanvasGetFillColor"] = bind(wsys::CanvasGetFillColor);
  t["CanvasGetLineWidth"] = bind(wsys::CanvasGetLineWidth);
  t["CanvasGetLineCap"] = bind(wsys::CanvasGetLineCap);
  t["CanvasGetLineJoin"] = bind(wsys::CanvasGetLineJoin);
  t["CanvasGetScale"] = bind(wsys::CanvasGetScale);
  t["CanvasHeightToPixels"] = bind(wsys::CanvasHeightToPixels);
  t["CanvasSetWindowHeight"] = bind(wsys::CanvasSetWindowHeight);
  t["CanvasEnableAll"] = bind(wsys::CanvasEnableAll);
  t["CanvasFindByTitle"] = bind(wsys::CanvasFindByTitle);
  t["CanvasSetClassMode"] = bind(wsys::CanvasSetClassMode);
  t["CanvasBeginBatch"] = bind(wsys::CanvasBeginBatch);
  t["CanvasEndBatch"] = bind(wsys::CanvasEndBatch);
  // The record of canvas ID: a script names records by their ids.
  t["CanvasDestroy"] = {1, [](HWND, A& a) {
                          wsys::CanvasRecord* r = nullptr;
                          if (wsys::CanvasFindById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r)
                            return std::string("0");
                          return num(wsys::CanvasDestroy(r));
                        }};
  // The callbacks a script can set are none: setting one clears it.
  t["CanvasSetReadoutCallback"] = {1, [](HWND w, A& a) { return num(wsys::CanvasSetReadoutCallback(get<HWND>(w, a[0]), nullptr)); }};
  t["CanvasSetMotionCallback"] = {1, [](HWND w, A& a) { return num(wsys::CanvasSetMotionCallback(get<HWND>(w, a[0]), nullptr)); }};
  t["CanvasSetCursorCallback"] = {1, [](HWND w, A& a) { return num(wsys::CanvasSetCursorCallback(get<HWND>(w, a[0]), nullptr)); }};
  t["CanvasSetRedrawCallback"] = {1, [](HWND, A& a) {
                                    return num(wsys::CanvasSetRedrawCallback(static_cast<std::int16_t>(a[0].as_int()), nullptr));
                                  }};
}

void add_surface(Table& t) {
  t["CanvasPaint"] = bind(wsys::CanvasPaint);
  t["CanvasResize"] = bind(wsys::CanvasResize);
  t["CanvasSaveRegion"] = bind(wsys::CanvasSaveRegion);
  t["CanvasRestoreRegion"] = bind(wsys::CanvasRestoreRegion);
  t["CanvasPointToPixels"] = bind(wsys::CanvasPointToPixels);
  t["CanvasPutSavedRegion"] = bind(wsys::CanvasPutSavedRegion);
  t["CanvasEraseXorLinesAll"] = bind(wsys::CanvasEraseXorLinesAll);
  t["CanvasInputToPixels"] = bind(wsys::CanvasInputToPixels);
  t["CanvasPixelsToInput"] = bind(wsys::CanvasPixelsToInput);
  t["CanvasDistanceToPixels"] = bind(wsys::CanvasDistanceToPixels);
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
  t["CanvasDrawMonoBitmap"] = {6, [](HWND, A& a) {
                                 const long long ww = a[1].as_int(), h = a[2].as_int();
                                 if (ww < 0 || h < 0 || ww > 4096 || h > 4096) return std::string("refused");
                                 const auto words = numbers<std::uint16_t>(a[0], static_cast<std::size_t>(ww * h));
                                 return num(wsys::CanvasDrawMonoBitmap(words.data(), int(ww), int(h), int(a[3].as_int()),
                                                                       int(a[4].as_int()),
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
  t["CanvasReportPick"] = bind(wsys::CanvasReportPick);
  t["CanvasResendMouse"] = bind(wsys::CanvasResendMouse);
  t["TakeLastKey"] = bind(wsys::TakeLastKey);
  t["DragBegin"] = bind(wsys::DragBegin);
  t["DragMove"] = bind(wsys::DragMove);
  t["DragEnd"] = bind(wsys::DragEnd);
  t["PanMove"] = bind(wsys::PanMove);
  t["PanShow"] = bind(wsys::PanShow);
  t["PanEnd"] = bind(wsys::PanEnd);
  t["BrushAddPoint"] = bind(wsys::BrushAddPoint);
  t["BrushEnd"] = bind(wsys::BrushEnd);
  t["DriverMessageLoop"] = bind(wsys::DriverMessageLoop);
  t["EndPick"] = bind(wsys::EndPick);
  t["PumpMessages"] = bind(wsys::PumpMessages);
  t["DiscardMouseMessages"] = bind(wsys::DiscardMouseMessages);
  t["ClampWindowSize"] = bind(wsys::ClampWindowSize);
  t["PlaceWindowOrigin"] = bind(wsys::PlaceWindowOrigin);
  t["NextCascadeOffset"] = bind(wsys::NextCascadeOffset);
  t["ReferencePoint"] = bind(wsys::ReferencePoint);
  t["AnchorWindow"] = bind(wsys::AnchorWindow);
}

void add_lines_and_shapes(Table& t) {
  t["LineBufferFlushOwn"] = bind(wsys::LineBufferFlushOwn);
  t["LineBufferDiscard"] = bind(wsys::LineBufferDiscard);
  t["LineBufferFree"] = bind(wsys::LineBufferFree);
  t["XorLineDraw"] = bind(wsys::XorLineDraw);
  t["RectangleOutline"] = bind(wsys::RectangleOutline);
  t["DotDraw"] = bind(wsys::DotDraw);
  t["WindowBlitBitmap"] = bind(wsys::WindowBlitBitmap);
  auto i = [](const Arg& a) { return static_cast<int>(a.as_int()); };
  auto c = [](const Arg& a) { return static_cast<COLORREF>(a.as_int()); };
  // LineBufferAdd COUNT POINTS; PolylineDrawHeld POINTS COUNT
  t["LineBufferAdd"] = with_points(2, 1, 0, [](HWND, A&, const POINT* p, int n) { return wsys::LineBufferAdd(n, p); });
  t["PolylineDrawHeld"] =
      with_points(2, 0, 1, [](HWND, A&, const POINT* p, int n) { return wsys::PolylineDrawHeld(p, n); });
  // DrawPointList DC POINTS COUNT
  t["DrawPointList"] = with_points(3, 1, 2, [](HWND w, A& a, const POINT* p, int n) {
    return wsys::DrawPointList(get<HDC>(w, a[0]), p, n);
  });
  // PolylineDraw WINDOW POINTS COUNT PEN COLOUR XOR BACKING BITMAP SCROLL ID
  t["PolylineDraw"] = with_points(10, 1, 2, [=](HWND w, A& a, const POINT* p, int n) {
    return wsys::PolylineDraw(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), c(a[4]), i(a[5]), i(a[6]),
                              get<HBITMAP>(w, a[7]), i(a[8]), i(a[9]));
  });
  // PolylineDrawNow WINDOW POINTS COUNT PEN XOR BACKING BITMAP SCROLL ID
  t["PolylineDrawNow"] = with_points(9, 1, 2, [=](HWND w, A& a, const POINT* p, int n) {
    return wsys::PolylineDrawNow(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), i(a[4]), i(a[5]),
                                 get<HBITMAP>(w, a[6]), i(a[7]), i(a[8]));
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
    return wsys::PolygonFillMasked(get<HWND>(w, a[0]), p, n, get<HPEN>(w, a[3]), get<HBRUSH>(w, a[4]), i(a[5]),
                                   i(a[6]), get<HBITMAP>(w, a[7]), c(a[8]));
  });
}

void add_colours(Table& t) {
  t["get_9999_index_rgb"] = bind(wsys::get_9999_index_rgb);
  t["SetupDisplayPalette"] = bind(wsys::SetupDisplayPalette);
  t["RealizeDisplayPalette"] = bind(wsys::RealizeDisplayPalette);
  t["SelectDisplayPalette"] = bind(wsys::SelectDisplayPalette);
  t["RestoreDisplayPalette"] = bind(wsys::RestoreDisplayPalette);
  t["FreeDisplayPalette"] = bind(wsys::FreeDisplayPalette);
  t["NoDisplayPalette"] = bind(wsys::NoDisplayPalette);
  t["NearestPaletteIndex"] = bind(wsys::NearestPaletteIndex);
  t["AnimatePaletteEntry"] = bind(wsys::AnimatePaletteEntry);
  t["get_9999_color_model"] = bind(wsys::get_9999_color_model);
  t["GetDeviceDepth"] = bind(wsys::GetDeviceDepth);
  t["CubeSide"] = bind(wsys::CubeSide);
  t["ConvertCmykToRgb"] = bind(wsys::ConvertCmykToRgb);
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
  t["CreateCanvasWindow"] = bind(wsys::CreateCanvasWindow);
  t["RegisterCanvasDialogClass"] = bind(wsys::RegisterCanvasDialogClass);
  t["RegisterCanvasClass"] = bind(wsys::RegisterCanvasClass);
  t["BuildPanZoomMenu"] = bind(wsys::BuildPanZoomMenu);
  t["HandleCanvasCommand"] = bind(wsys::HandleCanvasCommand);
  t["RegisterCanvasWindow"] = bind(wsys::RegisterCanvasWindow);
  t["FindCanvasWindowByFrame"] = bind(wsys::FindCanvasWindowByFrame);
  t["FindCanvasWindowById"] = bind(wsys::FindCanvasWindowById);
  t["SetPanZoomMenuState"] = bind(wsys::SetPanZoomMenuState);
  t["SetCanvasWindowHeight"] = bind(wsys::SetCanvasWindowHeight);
  t["GetCanvasFrameWindow"] = bind(wsys::GetCanvasFrameWindow);
  t["GetActiveCanvasWindow"] = bind(wsys::GetActiveCanvasWindow);
  t["GetCanvasCursorId"] = bind(wsys::GetCanvasCursorId);
  t["CanvasCursorCallback"] = bind(wsys::CanvasCursorCallback);
  // FreeCanvasWindowRecord ID: the record of canvas window ID.
  t["FreeCanvasWindowRecord"] = {1, [](HWND, A& a) {
                                   wsys::CanvasWindowRecord* r = nullptr;
                                   if (wsys::FindCanvasWindowById(static_cast<std::int16_t>(a[0].as_int()), r) != 1 || !r)
                                     return std::string("0");
                                   return num(wsys::FreeCanvasWindowRecord(r));
                                 }};
}

void add_display_list(Table& t) {
  t["DrawCapturedFeature"] = bind(wsys::DrawCapturedFeature);
  t["MarkDisplayListsDirty"] = bind(wsys::MarkDisplayListsDirty);
  t["ResetDisplayListFlags"] = bind(wsys::ResetDisplayListFlags);
  t["PrintCovers"] = bind(wsys::PrintCovers);
  t["PrintDisplayedCovers"] = bind(wsys::PrintDisplayedCovers);
  t["SetAllCoversDisplayed"] = bind(wsys::SetAllCoversDisplayed);
  t["SetCoverDisplayed"] = bind(wsys::SetCoverDisplayed);
  t["CoverExists"] = bind(wsys::CoverExists);
  t["SetThinResolution"] = bind(wsys::SetThinResolution);
  t["GetThinResolution"] = bind(wsys::GetThinResolution);
  t["SelectAllCapturedFeatures"] = bind(wsys::SelectAllCapturedFeatures);
  t["SelectClassFeatures"] = bind(wsys::SelectClassFeatures);
  t["SyncAllSelections"] = bind(wsys::SyncAllSelections);
  t["SyncCoverSelection"] = bind(wsys::SyncCoverSelection);
  // DrawDisplayWindow WINDOW BOX UNUSED CLEAR; RequeryDisplayWindow WINDOW BOX
  t["DrawDisplayWindow"] = {4, [](HWND, A& a) {
                              const auto box = numbers<double>(a[1], 4);
                              return num(wsys::DrawDisplayWindow(int(a[0].as_int()), box.data(), int(a[2].as_int()),
                                                                 int(a[3].as_int())));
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
}

void add_bitmap_scroll(Table& t) {
  t["BmScrollCreate"] = bind(wsys::BmScrollCreate);
  t["BmScrollCanvasId"] = bind(wsys::BmScrollCanvasId);
  t["BmScrollCheck"] = bind(wsys::BmScrollCheck);
  t["BmScrollFitCanvas"] = bind(wsys::BmScrollFitCanvas);
  t["BmScrollSetBitmap"] = bind(wsys::BmScrollSetBitmap);
  t["BmScrollRefresh"] = bind(wsys::BmScrollRefresh);
  t["BmScrollDestroy"] = bind(wsys::BmScrollDestroy);
  t["BmScrollDestroyAll"] = bind(wsys::BmScrollDestroyAll);
  t["BmScrollExtent"] = bind(wsys::BmScrollExtent);
  t["BmScrollRegisterClass"] = bind(wsys::BmScrollRegisterClass);
  t["ScrollCanvasRegisterClass"] = bind(wsys::ScrollCanvasRegisterClass);
  t["BmScrollFind"] = bind(wsys::BmScrollFind);
  t["BmScrollFindByWindow"] = bind(wsys::BmScrollFindByWindow);
  t["BmScrollFindByCanvas"] = bind(wsys::BmScrollFindByCanvas);
  // BmScrollSymbolText OWNER ID ? LENGTH
  t["BmScrollSymbolText"] = {4, [](HWND w, A& a) {
                               std::vector<char> buf = text_buffer(a[3]);
                               const auto v = wsys::BmScrollSymbolText(get<HWND>(w, a[0]), static_cast<std::int16_t>(a[1].as_int()),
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
