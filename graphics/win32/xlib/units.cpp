#include "xlib/units.hpp"

#include <algorithm>

namespace wsys {
namespace {

// s: the shorter side of the client area in pixels; h: its height.
void client_side(HWND window, float& s, std::int16_t& h) {
  RECT r{};
  win32::GetClientRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  s = static_cast<float>(std::min(width, height));
  h = static_cast<std::int16_t>(height);
}

}  // namespace

Status GetClientUnitScale(HWND window, float& scale, std::int16_t& height) {
  float s = 0;
  client_side(window, s, height);
  scale = s / 100.0f;
  return 1;
}

Status GetClientMinSide(HWND window, float& side) {
  std::int16_t h = 0;
  client_side(window, side, h);
  return 1;
}

Status PageToPixels(HWND window, float x, float y, const PageTransform& p, std::int16_t& px, std::int16_t& py) {
  const float u = p.a * x + p.b * y + p.c;
  const float v = p.d * x + p.e * y + p.f;
  float s = 0;
  std::int16_t h = 0;
  client_side(window, s, h);
  const float k = s / 100.0f;
  px = static_cast<std::int16_t>(static_cast<int>(k * u));
  py = static_cast<std::int16_t>(h - static_cast<int>(k * v));
  return 1;
}

Status WorldToPixels(HWND window, double x, double y, const WorldTransform& w, const PageTransform& p, std::int16_t& px,
                     std::int16_t& py) {
  const double X = w.a * x + w.b * y + w.c;
  const double Y = w.d * x + w.e * y + w.f;
  return PageToPixels(window, static_cast<float>(X), static_cast<float>(Y), p, px, py);
}

Status PixelsToPage(HWND window, std::int16_t px, std::int16_t py, const PageTransform& p, const PageTransform& q,
                    float& x, float& y) {
  float s = 0;
  std::int16_t h = 0;
  client_side(window, s, h);
  const float k = s / 100.0f;
  const auto flipped = static_cast<std::int16_t>(h - py);
  // A window without area has no scale: the pixel then adds nothing.
  const float u = (k != 0 ? px / k : 0.0f) - p.c;
  const float v = (k != 0 ? flipped / k : 0.0f) - p.f;
  x = q.a * u + q.b * v;
  y = q.d * u + q.e * v;
  return 1;
}

Status PixelsToWorld(HWND window, std::int16_t px, std::int16_t py, const PageTransform& p, const PageTransform& q,
                     const WorldTransform& w, double& x, double& y) {
  float fx = 0, fy = 0;
  const Status st = PixelsToPage(window, px, py, p, q, fx, fy);
  x = w.a * fx + w.b * fy + w.c;
  y = w.d * fx + w.e * fy + w.f;
  return st;
}

Status ToPixels(HWND window, int mode, double x, double y, const WorldTransform& w, const PageTransform& p,
                std::int16_t& px, std::int16_t& py) {
  if (mode == 1) return WorldToPixels(window, x, y, w, p, px, py);
  return PageToPixels(window, static_cast<float>(x), static_cast<float>(y), p, px, py);
}

Status FromPixels(HWND window, int mode, std::int16_t px, std::int16_t py, const PageTransform& p,
                  const PageTransform& q, const WorldTransform& w, double& x, double& y) {
  if (mode == 1) return PixelsToWorld(window, px, py, p, q, w, x, y);
  float fx = 0, fy = 0;
  const Status st = PixelsToPage(window, px, py, p, q, fx, fy);
  x = fx;
  y = fy;
  return st;
}

Status LengthToPixels(HWND window, int mode, float length, const WorldTransform& w, const PageTransform& p,
                      std::int16_t& pixels) {
  std::int16_t x1 = 0, y1 = 0, x0 = 0, y0 = 0;
  ToPixels(window, mode, length, 0, w, p, x1, y1);
  ToPixels(window, mode, 0, 0, w, p, x0, y0);
  pixels = static_cast<std::int16_t>(x1 - x0);
  return 1;
}

Status PageYToPixels(HWND window, float y, const PageTransform& p, std::int16_t& pixels) {
  float s = 0;
  std::int16_t h = 0;
  client_side(window, s, h);
  pixels = static_cast<std::int16_t>(static_cast<int>((p.e * y + p.f) * s / 100.0f));
  return 1;
}

RECT RectFromXYWH(RECT& rect, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
  rect = RECT{x, y, x + width, y + height};
  return rect;
}

Status RectToXYWH(const RECT& rect, std::int16_t& x, std::int16_t& y, std::int16_t& width, std::int16_t& height) {
  x = static_cast<std::int16_t>(rect.left);
  y = static_cast<std::int16_t>(rect.top);
  width = static_cast<std::int16_t>(rect.right - rect.left);
  height = static_cast<std::int16_t>(rect.bottom - rect.top);
  return 1;
}

POINT MakePoint(std::int16_t x, std::int16_t y) { return POINT{x, y}; }

Status PointToXY(const POINT& point, std::int16_t& x, std::int16_t& y) {
  x = static_cast<std::int16_t>(point.x);
  y = static_cast<std::int16_t>(point.y);
  return 1;
}

int IntersectRectangles(const RECT& a, const RECT& b, RECT& result) { return win32::IntersectRect(&result, &a, &b); }

Status ExposedStrips(const RECT& client, const RECT& moved, RECT& vertical, RECT& horizontal) {
  if (moved.top >= 0) {
    horizontal = RECT{0, 0, client.right, moved.top};
    vertical = moved.left > 0 ? RECT{0, moved.top, moved.left, client.bottom}
                              : RECT{moved.right, moved.top, client.right, client.bottom};
  } else {
    horizontal = RECT{0, moved.bottom, client.right, client.bottom};
    vertical = moved.left > 0 ? RECT{0, 0, moved.left, moved.bottom} : RECT{moved.right, 0, client.right, moved.bottom};
  }
  return 1;
}

}  // namespace wsys
