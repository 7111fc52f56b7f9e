// Text drawing: a run of character codes placed at the current position by
// the cursor fractions, drawn by the device (whole, or character by
// character) or in software, device text cut at the clipping rectangle by
// whole characters, and the current position left where the font cursor
// says.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kernel_internal.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kMaxCodes = 320;

// The length of a run of codes with the gap only between its characters
// (what the clipping drops).
float run_length(std::span<const std::int32_t> codes) {
  int nfit = 0;
  float len = 0.0f;
  LINSIZ2(static_cast<int>(codes.size()), codes, -1.0f, nfit, len);
  return len;
}

// The length of the text as it is placed: the gap after every character.
float text_length(std::span<const std::int32_t> codes) {
  int nfit = 0;
  float len = 0.0f;
  LINSIZ(static_cast<int>(codes.size()), codes, -1.0f, nfit, len);
  return len;
}

// Moves by (dx, dy) GDU from the current position while relative mode is on.
void move_by(float dx, float dy) { MOVE(dx, dy); }

}  // namespace

void ATEXT(int n, std::span<const std::int32_t> codes) {
  IglSta& s = iglsta;
  const std::size_t shown = std::min({static_cast<std::size_t>(std::max(n, 0)), codes.size(), std::size_t{kMaxCodes}});
  journal(561, codes.first(shown), {});
  JournalScope scope(561);
  if (n < 0) return kernel_error(561, 1);
  if (n > kMaxCodes) {
    n = kMaxCodes;
    kernel_warning(561, 21);
  }
  n = std::min<int>(n, static_cast<int>(codes.size()));
  FNTGET(s.text_font, 0);
  const bool stroke_file_font = !outline_font(s.text_font) && s.text_font != 0;
  const bool marker_geometry = s.marker_drawing != 0 && marker_geometry_font(s.marker_font);
  std::vector<std::int32_t> c(codes.begin(), codes.begin() + n);
  if (s.marker_drawing == 0 && stroke_file_font)
    for (std::int32_t& v : c)
      if ((v >= 1 && v <= 31) || (v >= -127 && v <= -96)) v = 32;
  if (s.text_quality == 1) {
    DDOUT(2, n, c, {});
    return;
  }
  if (s.text_transformed != 0 && s.transform_changed != 0) NEWTRN();
  if (s.text_changed != 0) TXENVT();
  const float w = s.text_size[0], h = s.text_size[1], a = s.text_angle, sl = s.text_slant;
  const float ca = std::cos(a), sa = std::sin(a);
  const float xf = s.text_cursor_fractions[0], yf = s.text_cursor_fractions[1];
  const float p0x = s.current_x(), p0y = s.current_y();
  const int relative = s.relative_mode;
  s.relative_mode = 1;
  // The up vector: perpendicular to the baseline in world units, so that
  // text follows a sheared transformation.
  float ux = -sa, uy = ca;
  if (s.text_transformed != 0) {
    const auto keep = s.positions;
    s.positions[1] = s.positions[3] = 0.0f;
    float dx = 0, dy = 0, gx = 0, gy = 0;
    REVTRN(ca, sa, dx, dy);
    TRAN2(-dy, dx, gx, gy);
    s.positions = keep;
    const float len = std::hypot(gx, gy);
    if (len > s.epsilon) {
      ux = gx / len;
      uy = gy / len;
    }
  }
  const int transformed = s.text_transformed;
  s.text_transformed = 0;
  std::array<float, 20> transformation{};
  SVETRN(20, transformation);
  const auto window = s.window_rect;
  const bool own_geometry = !(s.marker_drawing != 0 && !marker_geometry);
  if (own_geometry) {
    TRIDNT(0);
    const auto& v = s.viewport_rect;
    WINDOW(v[1], v[0], v[3], v[2]);
  }
  const float e = w * s.text_gaps[0];
  const float len = text_length(c);
  const float tan_s = std::cos(sl) != 0.0f ? std::sin(sl) / std::cos(sl) : 0.0f;
  {
    const float dx = xf * len + yf * h * tan_s, dy = yf * h;
    move_by(-(dx * ca - dy * sa), -(dx * sa + dy * ca));
  }
  // The outline text engine's background and colours for this text.
  if (kof::installed())
    kof::OFSSTA(s.text_mask_mode, s.text_mask_width * static_cast<float>(vok::VALPGE(1)), 0.0f, 0.0f,
                s.text_mask_colour, s.text_colour, s.device_resolution, s.device_resolution / 100.0f * s.device_height,
                VALOF(1));
  // Device text is cut at the clipping rectangle by whole characters.
  bool outside = false;
  std::size_t first = 0, last = c.size();
  if (s.text_precision < 3 && s.clip_on != 0) {
    const float q0x = s.current_x(), q0y = s.current_y();
    const float q1x = q0x - h * sa, q1y = q0y + h * ca;
    const float q2x = q0x + len * ca, q2y = q0y + len * sa;
    const float q3x = q2x - h * sa, q3y = q2y + h * ca;
    const float bx0 = std::min({q0x, q1x, q2x, q3x}), bx1 = std::max({q0x, q1x, q2x, q3x});
    const float by0 = std::min({q0y, q1y, q2y, q3y}), by1 = std::max({q0y, q1y, q2y, q3y});
    if (bx1 < s.clip_xmin() || bx0 > s.clip_xmax() || by1 < s.clip_ymin() || by0 > s.clip_ymax()) {
      outside = true;
    } else if (s.device_clips == 0) {
      auto cut = [&](float ex, float ey, float sx, float sy, float& c_start, float& c_end) {
        float x1 = ex, y1 = ey, x2 = sx, y2 = sy;
        int in1 = 0, in2 = 0, out = 0;
        CLIP2(x1, y1, x2, y2, in1, in2, out);
        if (out != 0) return false;
        c_end = std::max(c_end, std::hypot(x1 - ex, y1 - ey));
        c_start = std::max(c_start, std::hypot(x2 - sx, y2 - sy));
        return true;
      };
      float c1 = 0.0f, c2 = 0.0f;
      if (!cut(q2x, q2y, q0x, q0y, c1, c2) || !cut(q3x, q3y, q1x, q1y, c1, c2)) outside = true;
      if (!outside && c1 > 0.0f) {
        std::size_t k = 1;
        for (; k <= c.size(); ++k)
          if (run_length(std::span<const std::int32_t>(c).first(k)) >= c1) break;
        if (k > c.size()) {
          outside = true;
        } else {
          // The remaining characters keep their places: the start moves by
          // the dropped characters' advance.
          const float step = run_length(std::span<const std::int32_t>(c).first(k)) + e;
          move_by(step * ca, step * sa);
          first = k;
        }
      }
      if (!outside && c2 > 0.0f) {
        std::size_t k = 1;
        const std::size_t left = last - first;
        for (; k <= left; ++k)
          if (run_length(std::span<const std::int32_t>(c).subspan(last - k, k)) >= c2) break;
        last = k > left ? first : last - k;
      }
    }
  }
  const std::span<const std::int32_t> run = std::span<const std::int32_t>(c).subspan(first, last - first);
  if (!outside && !run.empty()) {
    if (s.text_precision == 2) {
      for (const std::int32_t code : run) {
        s.relative_mode = 0;
        DDOUT(1, 1, std::span<const std::int32_t>(&code, 1), {});
        s.relative_mode = 1;
        move_by((w + e) * ca, (w + e) * sa);
      }
    } else if (s.text_precision == 3) {
      const int spacing = s.text_spacing;
      if (s.marker_drawing != 0) s.text_spacing = 1;
      EMTEXT(static_cast<int>(run.size()), run);
      s.text_spacing = spacing;
    } else {
      s.relative_mode = 0;
      DDOUT(1, static_cast<int>(run.size()), run, {});
      s.relative_mode = 1;
    }
  }
  // The end position, from the start point P0.
  float bx = 0, by = 0;
  s.relative_mode = 1;
  REVTRN(p0x, p0y, bx, by);
  const float gap = s.text_gaps[1];
  if (s.text_font_cursor == 2) {
    bx += (1.0f - xf) * (len + e) * ca + yf * h * sa;
    by += (1.0f - xf) * (len + e) * sa - yf * h * ca;
  } else if (s.text_font_cursor != 3) {
    const float un = ux * -sa + uy * ca;
    const float step = std::fabs(un) > s.epsilon ? (1.0f + gap) * h / un : (1.0f + gap) * h;
    bx -= ux * step;
    by -= uy * step;
  }
  move_by(bx, by);
  if (own_geometry) WINDOW(window[1], window[0], window[3], window[2]);
  RESTOR(transformation);
  s.relative_mode = relative;
  NEWTRN();
  s.text_transformed = transformed;
}

}  // namespace vp
