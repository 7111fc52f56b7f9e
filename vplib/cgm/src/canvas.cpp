// A workstation of the graphics kernel that paints into an in-memory
// framebuffer of the Windows layer: one device unit a pixel, y upwards.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vplib/cgm.hpp"
#include "vplib/cgm_canvas.hpp"
#include "vplib/kernel.hpp"
#include "win32/gdi.hpp"

namespace vp::cgm {

namespace {

using win32::COLORREF;

constexpr int kCanvasSwitch = 98;

struct Canvas {
  win32::HDC dc = nullptr;
  int width = 0, height = 0;
  COLORREF colour = 0;
  int pen_width = 1;
  win32::HPEN pen = nullptr;
  bool pen_dirty = true;
  double x = 0, y = 0;
  std::vector<win32::POINT> ring;
  COLORREF ring_colour = 0;
};
Canvas g_canvas;

// Colour words back to a pixel colour: process colours (C, M, Y, K in
// 1/320 percent), device index 0 white and any other index black.
COLORREF colour_of(double w0, double w1, double w2) {
  const auto word = [](double v) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(v)); };
  const std::uint32_t a = word(w0), b = word(w1), c = word(w2);
  const auto lo = [](std::uint32_t v) { return static_cast<std::int16_t>(v & 0xffff); };
  const auto hi = [](std::uint32_t v) { return static_cast<std::int16_t>(v >> 16); };
  // The kernel's layout: mode and cyan, magenta and yellow, black and the
  // spare value, the first of each pair in the high half.
  const int mode = hi(a);
  if (mode != -1) return mode == 0 ? win32::RGB(255, 255, 255) : win32::RGB(0, 0, 0);
  const int k = hi(c);
  const auto channel = [k](int v) {
    const double f = 1.0 - std::min(32000, v + k) / 32000.0;
    return static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * 255));
  };
  return win32::RGB(channel(lo(a)), channel(hi(b)), channel(lo(b)));
}

// A canvas coordinate as a pixel, held within +-2^30 (a metafile may place
// points anywhere: a cast beyond an int is undefined, and the drawing
// calls add to what they are given; NaN is 0).
int pixel_of(double v) {
  constexpr double kFar = 1 << 30;
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -kFar, kFar)));
}
int px(double x) { return pixel_of(x); }
int py(double y) { return g_canvas.height - 1 - pixel_of(y); }

void select_pen() {
  Canvas& c = g_canvas;
  if (!c.pen_dirty) return;
  win32::HPEN pen = win32::CreatePen(win32::PS_SOLID, c.pen_width, c.colour);
  win32::SelectObject(c.dc, pen);
  if (c.pen) win32::DeleteObject(c.pen);
  c.pen = pen;
  c.pen_dirty = false;
}

void control(int icode, int, Words) {
  if (icode != 17) return;
  DUMTRM();
  IglSta& s = iglsta;
  s.hardware_dashes = -1;
  s.device_polylines = 0;
  s.device_fills = 1;
  s.device_panels = 1;
  s.device_resolution = 100.0f;
  s.device_width = static_cast<float>(g_canvas.width);
  s.device_height = static_cast<float>(g_canvas.height);
  s.device_extent = {s.device_width, s.device_height};
  s.device_cm = 2.54f;
  s.transform_changed = 1;
}

void graphics(int icode, int n, Words a) {
  Canvas& c = g_canvas;
  switch (icode) {
    case 1:
    case 2:
      if (a.size() < 2) return;
      iglsta.positions[0] = static_cast<float>(a[0]);
      iglsta.positions[2] = static_cast<float>(a[1]);
      if (icode == 2) {
        select_pen();
        win32::MoveToEx(c.dc, px(c.x), py(c.y), nullptr);
        win32::LineTo(c.dc, px(a[0]), py(a[1]));
        // The last pixel too: a line includes both its ends here.
        win32::SetPixel(c.dc, px(a[0]), py(a[1]), c.colour);
      }
      c.x = a[0];
      c.y = a[1];
      break;
    case 7:
      if (a.size() < 3) return;
      if (const COLORREF k = colour_of(a[0], a[1], a[2]); k != c.colour) {
        c.colour = k;
        c.pen_dirty = true;
      }
      break;
    case 44:
      if (a.empty()) return;
      if (const int w = std::max(1, static_cast<int>(std::lround(a[0]))); w != c.pen_width) {
        c.pen_width = std::min(w, 1000);
        c.pen_dirty = true;
      }
      break;
    case 10:
      if (a.size() < 7) return;
      if (n == 0) {
        c.ring.clear();
        c.ring_colour = colour_of(a[4], a[5], a[6]);
      }
      c.ring.push_back({px(a[0]), py(a[1])});
      if (n == 3 && c.ring.size() >= 3) {
        win32::HBRUSH brush = win32::CreateSolidBrush(c.ring_colour);
        win32::HGDIOBJ old_brush = win32::SelectObject(c.dc, brush);
        win32::HGDIOBJ old_pen = win32::SelectObject(c.dc, win32::GetStockObject(win32::NULL_PEN));
        win32::Polygon(c.dc, c.ring.data(), static_cast<int>(c.ring.size()));
        win32::SelectObject(c.dc, old_pen);
        win32::SelectObject(c.dc, old_brush);
        win32::DeleteObject(brush);
        c.ring.clear();
      }
      break;
    default: break;
  }
}

void output(int, int, std::span<const std::int32_t>, std::span<const float>) {}
void send() {}

const WorkstationDriver kDriver{control, graphics, output, send};

}  // namespace

CanvasResult cgm_draw_canvas(const std::string& path, int width, int height, bool measure_only, const std::string& png,
                             bool keep_pixels) {
  CanvasResult r;
  Canvas& c = g_canvas;
  c = Canvas{};
  c.width = std::clamp(width, 1, 16384);
  c.height = std::clamp(height, 1, 16384);
  win32::HDC screen = win32::GetDC(nullptr);
  c.dc = win32::CreateCompatibleDC(screen);
  win32::HBITMAP bitmap = win32::CreateCompatibleBitmap(screen, c.width, c.height);
  win32::ReleaseDC(nullptr, screen);
  win32::HGDIOBJ old_bitmap = win32::SelectObject(c.dc, bitmap);
  const win32::RECT all{0, 0, c.width, c.height};
  win32::FillRect(c.dc, &all, static_cast<win32::HBRUSH>(win32::GetStockObject(win32::WHITE_BRUSH)));

  UIOINI();
  set_workstation(kCanvasSwitch, &kDriver);
  iglsta.device_switch = kCanvasSwitch;
  iglsta.device_number = kCanvasSwitch;
  iglsta.device_qualifier = 0;
  DDCNTL(17, 0, {});
  INCHES();
  TRIDNT(1);

  // The first picture's extent gives the transform: its device square
  // fills the smaller side of the image.
  double e[4] = {0, 0, 0, 0};
  r.code = cgmimp_draw(path.c_str(), 1.0, 0.0, 0.0, e[0], e[1], e[2], e[3], true);
  for (int k = 0; k < 4; ++k) r.extent[k] = e[k];
  const double side = std::min(c.width, c.height) / 100.0;
  const bool metric = e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0;
  const double span = metric ? std::max(e[2] - e[0], e[3] - e[1]) : 8.0;
  r.scale = span != 0 ? side / std::fabs(span) : side / 8.0;
  r.xoff = metric ? -r.scale * std::min(e[0], e[2]) : 0.0;
  r.yoff = metric ? -r.scale * std::min(e[1], e[3]) : 0.0;
  if (!measure_only && r.code == 0) {
    r.code = cgmimp_draw(path.c_str(), r.scale, r.xoff, r.yoff, e[0], e[1], e[2], e[3], false);
    for (int k = 0; k < 4; ++k) r.extent[k] = e[k];
  }
  if (!measure_only && !png.empty() && !win32::SavePng(c.dc, png, r.error) && r.error.empty())
    r.error = "cannot write " + png;
  if (keep_pixels) (void)win32::SnapshotPixels(c.dc, r.width, r.height, r.pixels);

  set_workstation(kCanvasSwitch, nullptr);
  iglsta.device_switch = 0;
  win32::SelectObject(c.dc, old_bitmap);
  if (c.pen) win32::DeleteObject(c.pen);
  win32::DeleteObject(bitmap);
  win32::DeleteDC(c.dc);
  c = Canvas{};
  return r;
}

}  // namespace vp::cgm
