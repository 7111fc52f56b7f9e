#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/placement.hpp"
#include "driver/statline2.hpp"
#include "widgets/mdidlg.hpp"
#include "driver/line.hpp"
#include "driver/rubber.hpp"
#include "driver/shapes.hpp"
#include "winsys_script.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace vokdev::winsys {
namespace {

using namespace win32;

struct Arg {
  enum Kind { Int, Real, Text, List, Out, Window } kind = Int;
  long long i = 0;
  double r = 0;
  std::string text;
  std::vector<double> list;
  bool is_out = false;

  long long as_int() const { return kind == Real ? static_cast<long long>(r) : i; }
  double as_real() const { return kind == Int ? static_cast<double>(i) : r; }
  template <class H>
  H handle() const {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(i));
  }
  template <class H>
  void set_handle(H h) {
    kind = Int;
    i = static_cast<long long>(reinterpret_cast<std::uintptr_t>(h));
  }
  void set_int(long long v) {
    kind = Int;
    i = v;
  }
  void set_real(double v) {
    kind = Real;
    r = v;
  }
  void set_list(std::vector<double> v) {
    kind = List;
    list = std::move(v);
  }
  void set_text(std::string v) {
    kind = Text;
    text = std::move(v);
  }
  RECT rect() const {
    RECT out{};
    if (list.size() >= 4)
      out = RECT{static_cast<LONG>(list[0]), static_cast<LONG>(list[1]), static_cast<LONG>(list[2]),
                 static_cast<LONG>(list[3])};
    return out;
  }
  void set_rect(const RECT& rc) {
    kind = List;
    list = {double(rc.left), double(rc.top), double(rc.right), double(rc.bottom)};
  }
  wsys::PageTransform page() const {
    wsys::PageTransform p;
    if (list.size() >= 6) {
      p.a = float(list[0]), p.b = float(list[1]), p.c = float(list[2]);
      p.d = float(list[3]), p.e = float(list[4]), p.f = float(list[5]);
    }
    return p;
  }
  std::vector<float> floats() const {
    std::vector<float> out;
    for (double v : list) out.push_back(static_cast<float>(v));
    return out;
  }
  // A list of x, y pairs as points; `count` points at least, zero-filled.
  std::vector<POINT> points(std::size_t count) const {
    std::vector<POINT> out(count);
    for (std::size_t k = 0; k < count && 2 * k + 1 < list.size(); ++k)
      out[k] = POINT{static_cast<LONG>(list[2 * k]), static_cast<LONG>(list[2 * k + 1])};
    return out;
  }
  void set_points(const POINT* p, std::size_t count) {
    kind = List;
    list.clear();
    for (std::size_t k = 0; k < count; ++k) {
      list.push_back(p[k].x);
      list.push_back(p[k].y);
    }
  }
  POINT point() const { return points(1)[0]; }
  wsys::WorldTransform world() const {
    wsys::WorldTransform w;
    if (list.size() >= 6) w = wsys::WorldTransform{list[0], list[1], list[2], list[3], list[4], list[5]};
    return w;
  }
};

std::string show(const Arg& a) {
  char buf[64];
  switch (a.kind) {
    case Arg::Int: std::snprintf(buf, sizeof buf, "%lld", a.i); return buf;
    case Arg::Real: std::snprintf(buf, sizeof buf, "%g", a.r); return buf;
    case Arg::Text: return "\"" + a.text + "\"";
    case Arg::List: {
      std::string s;
      for (std::size_t k = 0; k < a.list.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%s%g", k ? "," : "", a.list[k]);
        s += buf;
      }
      return s;
    }
    case Arg::Out: return "?";
    case Arg::Window: return "W";
  }
  return "";
}

bool parse_number(const std::string& w, Arg& a) {
  char* end = nullptr;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    a.set_int(static_cast<long long>(std::strtoull(w.c_str() + 2, &end, 16)));
    return *end == '\0';
  }
  const long long v = std::strtoll(w.c_str(), &end, 10);
  if (*end == '\0' && end != w.c_str()) {
    a.set_int(v);
    return true;
  }
  const double d = std::strtod(w.c_str(), &end);
  if (*end == '\0' && end != w.c_str()) {
    a.set_real(d);
    return true;
  }
  return false;
}

bool split(const std::string& line, std::string& name, std::vector<Arg>& args, std::string& why) {
  std::size_t p = 0;
  auto skip = [&] {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  };
  skip();
  while (p < line.size() && line[p] != ' ' && line[p] != '\t') name += line[p++];
  for (skip(); p < line.size(); skip()) {
    Arg a;
    if (line[p] == '"') {
      const std::size_t close = line.find('"', p + 1);
      if (close == std::string::npos) {
        why = "unclosed text";
        return false;
      }
      a.kind = Arg::Text;
      a.text = line.substr(p + 1, close - p - 1);
      p = close + 1;
    } else {
      std::string w;
      while (p < line.size() && line[p] != ' ' && line[p] != '\t') w += line[p++];
      if (w == "?") {
        a.kind = Arg::Out;
        a.is_out = true;
      } else if (w == "W") {
        a.kind = Arg::Window;
      } else if (w.find(',') != std::string::npos) {
        a.kind = Arg::List;
        std::size_t from = 0;
        while (from <= w.size()) {
          const std::size_t comma = std::min(w.find(',', from), w.size());
          Arg item;
          if (!parse_number(w.substr(from, comma - from), item)) {
            why = "not a number list: " + w;
            return false;
          }
          a.list.push_back(item.as_real());
          from = comma + 1;
        }
      } else if (!parse_number(w, a)) {
        why = "not an argument: " + w;
        return false;
      }
    }
    args.push_back(std::move(a));
  }
  return true;
}

struct Runner {
  HWND window = nullptr;
  std::vector<int> payloads = std::vector<int>(4096);
  std::size_t next_payload = 0;

  HWND w(const Arg& a) const { return a.kind == Arg::Window ? window : a.handle<HWND>(); }

  using Fn = std::function<std::string(Runner&, std::vector<Arg>&)>;
  struct Routine {
    std::size_t count;
    Fn fn;
  };

  static std::string num(long long v) { return std::to_string(v); }

  static const std::map<std::string, Routine>& table() {
    static const std::map<std::string, Routine> t = [] {
      std::map<std::string, Routine> all = base_routines();
      add_drawing(all);
      add_windows(all);
      return all;
    }();
    return t;
  }

  // The frame window, drawing status lines, canvas windows and placement.
  static void add_windows(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto i32 = [](const Arg& a) { return static_cast<std::int32_t>(a.as_int()); };
    auto frame_of = [](const Arg& a) {
      HWND f = nullptr;
      wsys::GetCanvasFrameWindow(static_cast<std::int16_t>(a.as_int()), f);
      return f;
    };
    t["CreateMdiFrame"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::CreateMdiFrame()); }};
    t["DestroyMdiFrame"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::DestroyMdiFrame()); }};
    t["RestoreFrameMenu"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::RestoreFrameMenu()); }};
    t["DrawingStatusLineCreate"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                                      return st(wsys::DrawingStatusLineCreate(r.w(a[0]), i16(a[1]), a[2].text.c_str(),
                                                                              int(a[3].as_int()), a[4].text.c_str()));
                                    }};
    t["DrawingStatusLineSetText"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                                       return st(wsys::DrawingStatusLineSetText(r.w(a[0]), a[1].text.c_str()));
                                     }};
    t["DrawingStatusLinePlace"] = {
        1, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::DrawingStatusLinePlace(r.w(a[0]))); }};
    t["DrawingStatusLineHeight"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                                      std::int16_t h = 0;
                                      const auto v = wsys::DrawingStatusLineHeight(r.w(a[0]), h);
                                      a[1].set_int(h);
                                      return st(v);
                                    }};
    t["DrawingStatusLineClose"] = {
        1, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::DrawingStatusLineClose(r.w(a[0]))); }};
    // OpenCanvas "TITLE" left,top,right,bottom CLASS COORD PANZOOM ?id
    t["OpenCanvas"] = {6, [=](Runner&, std::vector<Arg>& a) {
                         std::int16_t id = -1;
                         const auto v = wsys::OpenCanvas(a[0].text.c_str(), a[1].rect(), i32(a[2]), i32(a[3]),
                                                         int(a[4].as_int()), id);
                         a[5].set_int(id);
                         return st(v);
                       }};
    t["CloseCanvasWindow"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CloseCanvasWindow(frame_of(a[0]))); }};
    t["CloseAllCanvasWindows"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::CloseAllCanvasWindows()); }};
    t["ResetCanvasIds"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::ResetCanvasIds()); }};
    t["NextCanvasId"] = {0, [=](Runner&, std::vector<Arg>&) { return num(wsys::NextCanvasId()); }};
    t["SetNextCanvasOnTop"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::SetNextCanvasOnTop(int(a[0].as_int()))); }};
    t["SetPanZoomMenuByClass"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                    return st(wsys::SetPanZoomMenuByClass(i32(a[0]), int(a[1].as_int())));
                                  }};
    t["EnablePanZoomPopupByClass"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                        return st(wsys::EnablePanZoomPopupByClass(i32(a[0]), int(a[1].as_int())));
                                      }};
    t["RaiseCanvasWindow"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RaiseCanvasWindow(i16(a[0]))); }};
    t["ProtectMainCanvasWindow"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::ProtectMainCanvasWindow(i16(a[0]))); }};
    t["ShowCanvasWindow"] = {
        2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::ShowCanvasWindow(i16(a[0]), int(a[1].as_int()))); }};
    t["SetCanvasCursorId"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::SetCanvasCursorId(i16(a[0]))); }};
    t["MeasureAnchorCallback"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                    wsys::MeasureAnchorCallback(float(a[0].as_real()), float(a[1].as_real()));
                                    return std::string("0");
                                  }};
    // ShowMeasure ID X Y TYPE ?text
    t["ShowMeasure"] = {5, [=](Runner&, std::vector<Arg>& a) {
                          wsys::CanvasWindowRecord* rec = nullptr;
                          wsys::FindCanvasWindowById(i16(a[0]), rec);
                          wsys::ShowMeasure(rec ? rec->area : nullptr, float(a[1].as_real()), float(a[2].as_real()),
                                            int(a[3].as_int()));
                          a[4].set_text(wsys::measure_state().text);
                          return std::string("0");
                        }};
    // PlaceWindowRect kind,x,y,reference,anchor,ox,oy kind,width,height ?rect
    t["PlaceWindowRect"] = {3, [=](Runner&, std::vector<Arg>& a) {
                              const auto& p = a[0].list;
                              const auto& s = a[1].list;
                              if (p.size() != 7 || s.size() != 3) return std::string("0");
                              wsys::WindowPlacement wp{int(p[0]), int(p[1]), int(p[2]), int(p[3]),
                                                       int(p[4]), int(p[5]), int(p[6])};
                              wsys::WindowSize ws{int(s[0]), int(s[1]), int(s[2])};
                              RECT r{};
                              const auto v = wsys::PlaceWindowRect(wp, ws, r);
                              a[1].set_list({double(ws.kind), double(ws.width), double(ws.height)});
                              a[2].set_list({double(r.left), double(r.top), double(r.right), double(r.bottom)});
                              return num(v);
                            }};
    t["DefaultWindowRect"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                wsys::WindowSize ws{};
                                const auto v = wsys::DefaultWindowRect(int(a[0].as_int()), ws);
                                a[1].set_list({double(ws.kind), double(ws.width), double(ws.height)});
                                return num(v);
                              }};
  }

  // The canvas, drawing-surface, shape and rubber-band routines.
  static void add_drawing(std::map<std::string, Routine>& t) {
    auto st = [](wsys::Status v) { return num(v); };
    auto i16 = [](const Arg& a) { return static_cast<std::int16_t>(a.as_int()); };
    auto f32 = [](const Arg& a) { return static_cast<float>(a.as_real()); };
    t["CanvasCreate"] = {
        4, [=](Runner& r, std::vector<Arg>& a) {
          return st(wsys::CanvasCreate(r.w(a[0]), i16(a[1]), std::int32_t(a[2].as_int()), std::int32_t(a[3].as_int())));
        }};
    t["CanvasSelect"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSelect(i16(a[0]))); }};
    t["CanvasRedraw"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasRedraw(i16(a[0]))); }};
    t["CanvasSetKernelTransform"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                       const std::vector<float> m = a[0].floats(), q = a[1].floats();
                                       if (m.size() != 6 || q.size() != 6) return std::string("refused");
                                       return st(wsys::CanvasSetKernelTransform(m.data(), q.data()));
                                     }};
    t["CanvasSetMapTransform"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                    if (a[0].list.size() != 6 || a[1].list.size() != 6) return std::string("refused");
                                    return st(wsys::CanvasSetMapTransform(a[0].list.data(), a[1].list.data()));
                                  }};
    t["CanvasSetLineColor"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetLineColor(COLORREF(a[0].as_int()))); }};
    t["CanvasSetFillColor"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetFillColor(COLORREF(a[0].as_int()))); }};
    t["CanvasSetTileColors"] = {
        2, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasSetTileColors(COLORREF(a[0].as_int()), COLORREF(a[1].as_int())));
        }};
    t["CanvasSetTilePattern"] = {
        1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetTilePattern(a[0].handle<HBITMAP>())); }};
    t["CanvasSetLineWidth"] = {1,
                               [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetLineWidth(i16(a[0]))); }};
    t["CanvasClear"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::CanvasClear()); }};
    t["CanvasClearRect"] = {4, [=](Runner&, std::vector<Arg>& a) {
                              return st(wsys::CanvasClearRect(int(a[0].as_int()), int(a[1].as_int()),
                                                              int(a[2].as_int()), int(a[3].as_int())));
                            }};
    // count, x,y list, mode (1 upward pixels, 0 kernel coordinates)
    t["CanvasPolyline"] = {3, [=](Runner&, std::vector<Arg>& a) {
                             const std::vector<float> xy = a[1].floats();
                             const long long n = a[0].as_int();
                             if (n < 0 || static_cast<std::size_t>(n) * 2 > xy.size()) return std::string("refused");
                             return st(wsys::CanvasPolyline(int(n), xy.data(), int(a[2].as_int())));
                           }};
    t["LineBufferFlush"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::LineBufferFlush()); }};
    t["CanvasPolygon"] = {3, [=](Runner&, std::vector<Arg>& a) {
                            const std::vector<float> xy = a[1].floats();
                            const long long n = a[0].as_int();
                            if (n < 0 || static_cast<std::size_t>(n) * 2 > xy.size()) return std::string("refused");
                            return st(wsys::CanvasPolygon(int(n), xy.data(), int(a[2].as_int())));
                          }};
    t["CanvasBox"] = {4, [=](Runner&, std::vector<Arg>& a) {
                        return st(wsys::CanvasBox(f32(a[0]), f32(a[1]), f32(a[2]), f32(a[3])));
                      }};
    t["CanvasDot"] = {
        3, [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasDot(f32(a[0]), f32(a[1]), i16(a[2]))); }};
    t["CanvasBlitBitmap"] = {8, [=](Runner&, std::vector<Arg>& a) {
                               return st(wsys::CanvasBlitBitmap(a[0].handle<HBITMAP>(), i16(a[1]), i16(a[2]), i16(a[3]),
                                                                i16(a[4]), i16(a[5]), i16(a[6]), DWORD(a[7].as_int())));
                             }};
    t["CanvasXorBox"] = {
        6, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasXorBox(i16(a[0]), int(a[1].as_int()), f32(a[2]), f32(a[3]), f32(a[4]), f32(a[5])));
        }};
    t["CanvasSetClipRect"] = {1,
                              [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasSetClipRect(a[0].rect())); }};
    t["CanvasCopyRegionById"] = {7, [=](Runner&, std::vector<Arg>& a) {
                                   HBITMAP b = nullptr;
                                   const auto v =
                                       wsys::CanvasCopyRegionById(i16(a[0]), int(a[1].as_int()), a[2].as_real(),
                                                                  a[3].as_real(), a[4].as_real(), a[5].as_real(), b);
                                   a[6].set_handle(b);
                                   return st(v);
                                 }};
    t["CanvasPolygonStart"] = {2, [=](Runner&, std::vector<Arg>& a) {
                                 float x = 0, y = 0;
                                 const auto v = wsys::CanvasPolygonStart(x, y);
                                 a[0].set_real(x);
                                 a[1].set_real(y);
                                 return st(v);
                               }};
    t["CanvasXorLine"] = {
        4, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasXorLine(a[0].as_real(), a[1].as_real(), a[2].as_real(), a[3].as_real()));
        }};
    t["CanvasEraseXorLines"] = {1,
                                [=](Runner&, std::vector<Arg>& a) { return st(wsys::CanvasEraseXorLines(i16(a[0]))); }};
    t["XorRectangle"] = {7, [=](Runner& r, std::vector<Arg>& a) {
                           return st(wsys::XorRectangle(r.w(a[0]), i16(a[1]), i16(a[2]), i16(a[3]), i16(a[4]),
                                                        int(a[5].as_int()), a[6].handle<HBITMAP>()));
                         }};
    t["RubberBandArm"] = {
        2, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RubberBandArm(i16(a[0]), a[1].as_real())); }};
    t["RubberBandCancel"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RubberBandCancel(i16(a[0]))); }};
    t["RubberBandSuspend"] = {1, [=](Runner&, std::vector<Arg>& a) { return st(wsys::RubberBandSuspend(i16(a[0]))); }};
    t["RubberBandQuery"] = {3, [=](Runner&, std::vector<Arg>& a) {
                              std::int16_t flags = 0;
                              double size = 0;
                              const auto v = wsys::RubberBandQuery(i16(a[0]), flags, size);
                              a[1].set_int(flags);
                              a[2].set_real(size);
                              return st(v);
                            }};
    t["RubberBandSetAnchor"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                                  return st(wsys::RubberBandSetAnchor(r.w(a[0]), a[1].as_real(), a[2].as_real()));
                                }};
    t["RubberBandUpdate"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                               return st(wsys::RubberBandUpdate(r.w(a[0]), a[1].as_real(), a[2].as_real()));
                             }};
    t["RubberBandErase"] = {1, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::RubberBandErase(r.w(a[0]))); }};
    t["RubberBandReproject"] = {0, [=](Runner&, std::vector<Arg>&) { return st(wsys::RubberBandReproject()); }};
    t["CanvasPositionCursor"] = {
        4, [=](Runner&, std::vector<Arg>& a) {
          return st(wsys::CanvasPositionCursor(i16(a[0]), a[1].as_real(), a[2].as_real(), int(a[3].as_int())));
        }};
    t["CanvasTrackPixel"] = {
        3, [=](Runner& r, std::vector<Arg>& a) { return st(wsys::CanvasTrackPixel(r.w(a[0]), i16(a[1]), i16(a[2]))); }};
    t["CanvasSetAnchorAtPixel"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                                     return st(wsys::CanvasSetAnchorAtPixel(r.w(a[0]), i16(a[1]), i16(a[2])));
                                   }};
    // The band shapes: pixel arguments, the last-drawn points in and out.
    t["BoxBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                          std::vector<POINT> last = a[4].points(4);
                          const auto v = wsys::BoxBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(), last.data());
                          a[4].set_points(last.data(), 4);
                          return st(v);
                        }};
    t["RatioBoxBandMove"] = {6, [=](Runner& r, std::vector<Arg>& a) {
                               std::vector<POINT> last = a[5].points(4);
                               const auto v = wsys::RatioBoxBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].as_real(),
                                                                     a[4].point(), last.data());
                               a[5].set_points(last.data(), 4);
                               return st(v);
                             }};
    t["BoxBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                           std::vector<POINT> last = a[1].points(4);
                           const auto v = wsys::BoxBandErase(r.w(a[0]), last.data());
                           a[1].set_points(last.data(), 4);
                           return st(v);
                         }};
    t["CircleBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                             RECT last = a[4].rect();
                             const auto v = wsys::CircleBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(), last);
                             a[4].set_rect(last);
                             return st(v);
                           }};
    t["FixedCircleBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                                  RECT last = a[4].rect();
                                  const auto v =
                                      wsys::FixedCircleBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), i16(a[3]), last);
                                  a[4].set_rect(last);
                                  return st(v);
                                }};
    t["CircleBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                              RECT last = a[1].rect();
                              const auto v = wsys::CircleBandErase(r.w(a[0]), last);
                              a[1].set_rect(last);
                              return st(v);
                            }};
    t["PolygonBandMove"] = {6, [=](Runner& r, std::vector<Arg>& a) {
                              std::vector<POINT> last = a[5].points(3);
                              const auto v = wsys::PolygonBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(),
                                                                   a[4].point(), last.data());
                              a[5].set_points(last.data(), 3);
                              return st(v);
                            }};
    t["PolygonBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                               std::vector<POINT> last = a[1].points(3);
                               const auto v = wsys::PolygonBandErase(r.w(a[0]), last.data());
                               a[1].set_points(last.data(), 3);
                               return st(v);
                             }};
    t["ParallelBandMove"] = {6, [=](Runner& r, std::vector<Arg>& a) {
                               std::vector<POINT> last = a[5].points(5);
                               const auto v = wsys::ParallelBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(),
                                                                     a[4].point(), last.data());
                               a[5].set_points(last.data(), 5);
                               return st(v);
                             }};
    t["ParallelBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                                std::vector<POINT> last = a[1].points(5);
                                const auto v = wsys::ParallelBandErase(r.w(a[0]), last.data());
                                a[1].set_points(last.data(), 5);
                                return st(v);
                              }};
    t["CrosshairBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                                std::vector<POINT> v2 = a[3].points(2), h2 = a[4].points(2);
                                const auto v =
                                    wsys::CrosshairBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), v2.data(), h2.data());
                                a[3].set_points(v2.data(), 2);
                                a[4].set_points(h2.data(), 2);
                                return st(v);
                              }};
    t["CrosshairBandErase"] = {3, [=](Runner& r, std::vector<Arg>& a) {
                                 std::vector<POINT> v2 = a[1].points(2), h2 = a[2].points(2);
                                 const auto v = wsys::CrosshairBandErase(r.w(a[0]), v2.data(), h2.data());
                                 a[1].set_points(v2.data(), 2);
                                 a[2].set_points(h2.data(), 2);
                                 return st(v);
                               }};
    t["LineBandMove"] = {5, [=](Runner& r, std::vector<Arg>& a) {
                           std::vector<POINT> seg = a[4].points(2);
                           const auto v = wsys::LineBandMove(r.w(a[0]), i16(a[1]), i16(a[2]), a[3].point(), seg.data());
                           a[4].set_points(seg.data(), 2);
                           return st(v);
                         }};
    t["LineBandErase"] = {2, [=](Runner& r, std::vector<Arg>& a) {
                            std::vector<POINT> seg = a[1].points(2);
                            const auto v = wsys::LineBandErase(r.w(a[0]), seg.data());
                            a[1].set_points(seg.data(), 2);
                            return st(v);
                          }};
  }

  static std::map<std::string, Routine> base_routines() {
    return {
        {"KeyedList",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedList(std::int16_t(a[0].as_int()))); }}},
        {"KeyedListFirst",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedListFirst(std::int16_t(a[0].as_int()))); }}},
        {"KeyedListLast",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedListLast(std::int16_t(a[0].as_int()))); }}},
        {"KeyedListStep",
         {2,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::KeyedListStep(std::int16_t(a[0].as_int()), int(a[1].as_int())));
          }}},
        {"KeyedListAdd",
         {3,
          [](Runner& r, std::vector<Arg>& a) {
            // The payload is a number; KeyedListCurrent gives it back.
            if (r.next_payload >= r.payloads.size()) return std::string("0");
            int* p = &r.payloads[r.next_payload++];
            *p = int(a[2].as_int());
            return num(wsys::KeyedListAdd(std::int16_t(a[0].as_int()), int(a[1].as_int()), p));
          }}},
        {"KeyedListCurrent",
         {1,
          [](Runner&, std::vector<Arg>& a) {
            void* p = wsys::KeyedListCurrent(std::int16_t(a[0].as_int()));
            return p ? num(*static_cast<int*>(p)) : std::string("null");
          }}},
        {"KeyedListDeleteCurrent",
         {1,
          [](Runner&, std::vector<Arg>& a) { return num(wsys::KeyedListDeleteCurrent(std::int16_t(a[0].as_int()))); }}},
        {"NewListId", {0, [](Runner&, std::vector<Arg>&) { return num(wsys::NewListId()); }}},
        {"AssertFailed",
         {2,
          [](Runner&, std::vector<Arg>& a) {
            wsys::AssertFailed(a[0].text.c_str(), int(a[1].as_int()));
            return std::string("none");
          }}},
        {"ReportWin32Error",
         {4,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::ReportWin32Error(a[0].text.c_str(), int(a[1].as_int()), a[2].text.c_str(),
                                              std::int32_t(a[3].as_int())));
          }}},
        {"CheckedGetDC",
         {2,
          [](Runner& r, std::vector<Arg>& a) {
            HDC dc = nullptr;
            const auto st = wsys::CheckedGetDC(r.w(a[0]), dc);
            a[1].set_handle(dc);
            return num(st);
          }}},
        {"CheckedReleaseDC",
         {2,
          [](Runner& r, std::vector<Arg>& a) { return num(wsys::CheckedReleaseDC(r.w(a[0]), a[1].handle<HDC>())); }}},
        {"CheckedGetClientRect",
         {2,
          [](Runner& r, std::vector<Arg>& a) {
            RECT rc{};
            const auto st = wsys::CheckedGetClientRect(r.w(a[0]), rc);
            a[1].set_rect(rc);
            return num(st);
          }}},
        {"GetClientUnitScale",
         {3,
          [](Runner& r, std::vector<Arg>& a) {
            float s = 0;
            std::int16_t h = 0;
            const auto st = wsys::GetClientUnitScale(r.w(a[0]), s, h);
            a[1].set_real(s);
            a[2].set_int(h);
            return num(st);
          }}},
        {"PageToPixels",
         {6,
          [](Runner& r, std::vector<Arg>& a) {
            std::int16_t x = 0, y = 0;
            const auto st =
                wsys::PageToPixels(r.w(a[0]), float(a[1].as_real()), float(a[2].as_real()), a[3].page(), x, y);
            a[4].set_int(x);
            a[5].set_int(y);
            return num(st);
          }}},
        {"PixelsToPage",
         {7,
          [](Runner& r, std::vector<Arg>& a) {
            float x = 0, y = 0;
            const auto st = wsys::PixelsToPage(r.w(a[0]), std::int16_t(a[1].as_int()), std::int16_t(a[2].as_int()),
                                               a[3].page(), a[4].page(), x, y);
            a[5].set_real(x);
            a[6].set_real(y);
            return num(st);
          }}},
        {"WorldToPixels",
         {7,
          [](Runner& r, std::vector<Arg>& a) {
            std::int16_t x = 0, y = 0;
            const auto st =
                wsys::WorldToPixels(r.w(a[0]), a[1].as_real(), a[2].as_real(), a[3].world(), a[4].page(), x, y);
            a[5].set_int(x);
            a[6].set_int(y);
            return num(st);
          }}},
        {"LengthToPixels",
         {6,
          [](Runner& r, std::vector<Arg>& a) {
            std::int16_t n = 0;
            const auto st = wsys::LengthToPixels(r.w(a[0]), int(a[1].as_int()), float(a[2].as_real()), a[3].world(),
                                                 a[4].page(), n);
            a[5].set_int(n);
            return num(st);
          }}},
        {"ExposedStrips",
         {4,
          [](Runner&, std::vector<Arg>& a) {
            RECT v{}, h{};
            const auto st = wsys::ExposedStrips(a[0].rect(), a[1].rect(), v, h);
            a[2].set_rect(v);
            a[3].set_rect(h);
            return num(st);
          }}},
        {"CentreWindow",
         {1,
          [](Runner& r, std::vector<Arg>& a) {
            wsys::CentreWindow(r.w(a[0]));
            return std::string("none");
          }}},
        {"SetWindowTopmost",
         {2,
          [](Runner& r, std::vector<Arg>& a) { return num(wsys::SetWindowTopmost(r.w(a[0]), int(a[1].as_int()))); }}},
        {"JustifyString",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            std::string buf = a[0].text;
            const int width = int(a[2].as_int());
            if (width < 0 || width > 1000) return std::string("refused");
            buf.resize(std::max<std::size_t>(buf.size(), std::size_t(width)) + 256, '\0');
            wsys::JustifyString(buf.data(), int(a[1].as_int()), std::int16_t(width));
            a[0].text = buf.c_str();
            return std::string("none");
          }}},
        {"TrimmedLength",
         {1, [](Runner&, std::vector<Arg>& a) { return num(wsys::TrimmedLength(a[0].text.c_str())); }}},
        {"HasNewShell", {0, [](Runner&, std::vector<Arg>&) { return num(wsys::HasNewShell()); }}},
        {"GetScreenSize",
         {2,
          [](Runner&, std::vector<Arg>& a) {
            std::int16_t x = 0, y = 0;
            const auto st = wsys::GetScreenSize(x, y);
            a[0].set_int(x);
            a[1].set_int(y);
            return num(st);
          }}},
        {"LoadBitmapTextFile",
         {4,
          [](Runner&, std::vector<Arg>& a) {
            HBITMAP b = nullptr;
            std::int32_t w = 0, h = 0;
            const auto st = wsys::LoadBitmapTextFile(a[0].text.c_str(), b, w, h);
            a[1].set_handle(b);
            a[2].set_int(w);
            a[3].set_int(h);
            return num(st);
          }}},
        {"LoadBmpFile",
         {5,
          [](Runner&, std::vector<Arg>& a) {
            HBITMAP b = nullptr;
            std::int32_t w = 0, h = 0;
            const auto st = wsys::LoadBmpFile(a[0].handle<HDC>(), a[1].text.c_str(), b, w, h);
            a[2].set_handle(b);
            a[3].set_int(w);
            a[4].set_int(h);
            return num(st);
          }}},
        {"DrawBitmapAt",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::DrawBitmapAt(a[0].handle<HDC>(), a[1].handle<HBITMAP>(), a[2].rect()));
          }}},
        {"GetBitmapSize",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            std::int16_t h = 0, w = 0;
            const auto st = wsys::GetBitmapSize(a[0].handle<HBITMAP>(), h, w);
            a[1].set_int(h);
            a[2].set_int(w);
            return num(st);
          }}},
        {"FillRectColor",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::FillRectColor(a[0].handle<HDC>(), a[1].rect(), COLORREF(a[2].as_int())));
          }}},
        {"DrawButtonFace",
         {3,
          [](Runner&, std::vector<Arg>& a) {
            return num(wsys::DrawButtonFace(a[0].handle<HDC>(), a[1].rect(), int(a[2].as_int())));
          }}},
        {"DrawFocusFrame",
         {2, [](Runner&, std::vector<Arg>& a) { return num(wsys::DrawFocusFrame(a[0].handle<HDC>(), a[1].rect())); }}},
    };
  }

  static LRESULT proc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

  bool make_window(int width, int height) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = "WinRunWindow";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      if (!RegisterClass(&wc)) return false;
      registered = true;
    }
    window = CreateWindowEx(0, "WinRunWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                            nullptr, nullptr);
    if (!window) return false;
    UpdateWindow(window);
    return true;
  }

  bool line(const std::string& text) {
    std::string name, why;
    std::vector<Arg> args;
    if (!split(text, name, args, why)) {
      std::fprintf(stderr, "vokdev win run: %s: %s\n", text.c_str(), why.c_str());
      return false;
    }
    if (name.empty() || name[0] == '#') return true;
    if (name == "window") {
      if (args.size() != 2 || !make_window(int(args[0].as_int()), int(args[1].as_int()))) {
        std::fprintf(stderr, "vokdev win run: %s: no window\n", text.c_str());
        return false;
      }
      std::printf("window -> W\n");
      return true;
    }
    if (name == "snap") {
      if (args.size() != 1 || args[0].kind != Arg::Text) {
        std::fprintf(stderr, "vokdev win run: snap takes a \"FILE\"\n");
        return false;
      }
      HDC dc = GetDC(nullptr);
      std::string error;
      const bool ok = SavePng(dc, args[0].text, error);
      ReleaseDC(nullptr, dc);
      if (!ok) std::fprintf(stderr, "vokdev win run: %s\n", error.c_str());
      return ok;
    }
    const auto& t = table();
    const auto it = t.find(name);
    if (it == t.end()) {
      std::fprintf(stderr, "vokdev win run: unknown routine %s\n", name.c_str());
      return false;
    }
    if (args.size() != it->second.count) {
      std::fprintf(stderr, "vokdev win run: %s takes %zu arguments\n", name.c_str(), it->second.count);
      return false;
    }
    const std::string result = it->second.fn(*this, args);
    std::string out = name + " -> " + result;
    for (const Arg& a : args) out += " " + show(a);
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
    return true;
  }
};

}  // namespace

bool run_script(std::istream& in) {
  Runner r;
  // the multiple-document mode, as the start-up entry reads it
  if (const char* v = std::getenv("VOKMDIAPP"); v && std::strncmp(v, "on", 2) == 0)
    wsys::canvas_options().mdiApplication = 1;
  std::string text;
  while (std::getline(in, text))
    if (!r.line(text)) return false;
  return true;
}

}  // namespace vokdev::winsys
