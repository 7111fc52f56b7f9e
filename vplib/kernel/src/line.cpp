// The line path: moves and draws in world coordinates, clipped and dashed;
// line and marker colours, pen widths, caps, joins and groups.
#include <cmath>
#include <cstdlib>

#include "vplib/kernel.hpp"

namespace vp {

namespace {

float element_length(int i) {
  const IglSta& s = iglsta;
  if (i < 1 || i > static_cast<int>(s.dash_elements.size())) return 0.0f;
  return static_cast<float>(s.dash_elements[static_cast<std::size_t>(i - 1)]) * 10.0f / s.device_cm;
}

void send_point(int code, float x, float y) {
  const double p[2] = {x, y};
  DDGRPH(code, 2, p);
}

}  // namespace

void SKIP() {
  journal(110, {}, {});
  JournalScope scope(110);
  iglsta.pen_up = 1;
}

void MOVE(float x, float y) {
  SKIP();
  DRAW(x, y);
}

void DRAW(float x, float y) {
  journal(2, {}, std::array<float, 2>{x, y});
  JournalScope scope(2);
  IglSta& s = iglsta;
  float ex = 0, ey = 0;
  TRAN2(x, y, ex, ey);
  float sx = s.pen_up != 0 ? ex : s.current_x();
  float sy = s.pen_up != 0 ? ey : s.current_y();
  float cx = ex, cy = ey;
  int in1 = 0, in2 = 0, out = 0;
  if (s.clip_on != 0) CLIP2(sx, sy, cx, cy, in1, in2, out);
  if (out == 0) {
    const bool was_up = s.pen_up != 0;
    if (was_up || in1 != 0) {
      send_point(1, sx, sy);
      s.dash_gap = 1;
      s.dash_element = 1;
      s.dash_remaining = 0.0f;
    }
    if (!was_up) {
      if (s.dash_pattern != 0 && (s.dash_pattern < 0 || s.dash_pattern > s.hardware_dashes)) EMDASH(sx, sy, cx, cy);
      else send_point(2, cx, cy);
    }
  }
  s.positions[1] = ex;
  s.positions[3] = ey;
  s.polar_valid = 0;
  s.pen_up = 0;
}

void EMDASH(float x1, float y1, float x2, float y2) {
  IglSta& s = iglsta;
  // A pattern without elements, or one too short to measure, is solid.
  float total = 0.0f;
  for (int i = 1; i <= s.dash_count; ++i) total += element_length(i);
  if (s.dash_count < 1 || !(total >= s.epsilon) || !std::isfinite(total)) {
    send_point(2, x2, y2);
    return;
  }
  float px = x1, py = y1;
  for (;;) {
    const float len = std::hypot(x2 - px, y2 - py);
    if (!(len >= s.epsilon)) break;
    const float step = std::min(len, s.dash_remaining);
    const float qx = px + (x2 - px) * step / len, qy = py + (y2 - py) * step / len;
    if (step >= s.epsilon && qx == px && qy == py) {
      // The step is below the precision of the coordinates: no dash can be
      // told apart any more, so the rest goes as one piece.
      send_point(s.dash_gap != 0 ? 1 : 2, x2, y2);
      break;
    }
    send_point(s.dash_gap != 0 ? 1 : 2, qx, qy);
    px = qx;
    py = qy;
    s.dash_remaining -= step;
    if (s.dash_remaining < s.epsilon) {
      s.dash_element -= 1;
      s.dash_gap = s.dash_gap != 0 ? 0 : 1;
      if (s.dash_element <= 0) {
        s.dash_element = s.dash_count;
        s.dash_gap = 0;
      }
      s.dash_remaining = element_length(s.dash_element);
    }
  }
}

void DASHPT(int n) {
  IglSta& s = iglsta;
  const long long mag = std::llabs(static_cast<long long>(n));
  if (n != 0 && mag >= 1000000000LL) {
    kernel_error(114, 1);
    return;
  }
  if (n == s.dash_pattern) return;
  journal(114, std::array<std::int32_t, 1>{n}, {});
  JournalScope scope(114);
  s.dash_pattern = n;
  if (n != 0) {
    s.dash_gap = 0;
    s.dash_count = 0;
    long long k = n >= 1 && n <= 9 ? s.dash_presets[static_cast<std::size_t>(n - 1)] : n;
    const bool negative = k < 0;
    if (negative) k = -k;
    while (k > 0 && s.dash_count < 10) {
      s.dash_elements[static_cast<std::size_t>(s.dash_count++)] = static_cast<int>(k % 10);
      k /= 10;
    }
    if (negative && s.dash_count < 10) s.dash_elements[static_cast<std::size_t>(s.dash_count++)] = 0;
    s.dash_element = s.dash_count;
    s.dash_remaining = element_length(s.dash_count);
  }
  if (n >= 0 && n <= s.hardware_dashes) DDGRPH(4, n);
  else if (s.hardware_dashes != -1) DDGRPH(4, 0);
}

void LINCLR(const Colour& colour) {
  IglSta& s = iglsta;
  if (s.erase_mode != 0 || colour == s.line_colour) return;
  journal(120, colour, {});
  JournalScope scope(120);
  s.line_colour = colour;
  const double w[3] = {static_cast<double>(colour[0]), static_cast<double>(colour[1]), static_cast<double>(colour[2])};
  DDGRPH(7, 3, w);
}

void MRKCLR(const Colour& colour) {
  IglSta& s = iglsta;
  if (s.erase_mode != 0 || colour == s.marker_colour) return;
  journal(124, colour, {});
  JournalScope scope(124);
  s.marker_colour = colour;
}

void PENSIZ(float w1, float w2) {
  journal(925, {}, std::array<float, 2>{w1, w2});
  JournalScope scope(925);
  iglsta.pen_widths = {w1, w2};
  float g1 = 0, g2 = 0;
  DS2GDU(w1, g1);
  DS2GDU(w2, g2);
  const double g[2] = {g1, g2};
  DDGRPH(44, 2, g);
}

namespace {

// PENCAP and PENLJN: a style 0..2 sent as primitive CODE.
void pen_style(int f, int code, float& field, int i) {
  if (i < 0 || i > 2) {
    kernel_error(f, 1);
    return;
  }
  if (static_cast<float>(i) == field) return;
  journal(f, std::array<std::int32_t, 1>{i}, {});
  JournalScope scope(f);
  field = static_cast<float>(i);
  const double v[1] = {field};
  DDGRPH(code, 1, v);
}

}  // namespace

void PENCAP(int i) { pen_style(949, 52, iglsta.pen_cap, i); }
void PENLJN(int i) { pen_style(946, 53, iglsta.pen_join, i); }

void GRPBEG() {
  journal(912, {}, {});
  JournalScope scope(912);
  if (iglsta.device_groups != 0) DDGRPH(40, 0);
}

void GRPEND() {
  journal(913, {}, {});
  JournalScope scope(913);
  if (iglsta.device_groups != 0) DDGRPH(41, 0);
}

}  // namespace vp
