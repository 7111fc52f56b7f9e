// The text environment: how the next text is drawn (whole device strings,
// device characters placed by the kernel, or software strokes), the device
// text settings sent for it, and the saved text block.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vplib/kernel.hpp"
#include "kernel_internal.hpp"

namespace vp {

namespace {

constexpr float kTwoDegrees = 0.0349065f;

bool stroke_font(int font) { return font >= 0 && font <= stroke_font_highest(); }

void send_real(int function, float v) {
  const float rv[1] = {v};
  DDOUT(function, 1, {}, rv);
}

}  // namespace

namespace {
const OutlineText* g_outline = nullptr;
}  // namespace

void set_outline_text(const OutlineText* entries) { g_outline = entries; }
const OutlineText* outline_text() { return g_outline; }

void OFEXIS(int font, int& result) {
  result = 1;
  if (g_outline && g_outline->exists) g_outline->exists(font, result);
}

bool outline_font(int font) {
  int result = 1;
  OFEXIS(font, result);
  return result == 0;
}

bool marker_geometry_font(int font) { return outline_font(font) || (font >= 0 && font <= 19); }

void OFSALN(int direction) {
  if (g_outline && g_outline->direction) g_outline->direction(direction);
}

namespace kof {

bool installed() { return g_outline != nullptr; }

void OFFNTS(int font, int& status) {
  status = 1;
  if (g_outline && g_outline->select) g_outline->select(font, status);
}

void OFLDFN(int font, std::string_view name, int& status) {
  status = 0;
  if (g_outline && g_outline->load) g_outline->load(font, name, status);
}

void OFSSTA(int mode, float width, float r1, float r2, const Colour& background, const Colour& text, float resolution,
            float raster_height, float device) {
  if (g_outline && g_outline->state)
    g_outline->state(mode, width, r1, r2, background, text, resolution, raster_height, device);
}

void OFMEAS(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float slant,
            float angle, float gap, float& length, int& status) {
  length = 0.0f;
  status = 1;
  if (g_outline && g_outline->measure)
    g_outline->measure(codes, n, spacing, height, width, slant, angle, gap, length, status);
}

void OFTEXT(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float angle,
            float slant, float gap, float x, float y, float resolution, int& status) {
  status = 1;
  if (g_outline && g_outline->text)
    g_outline->text(codes, n, spacing, height, width, angle, slant, gap, x, y, resolution, status);
}

void OFTXRT(int code, float height, float width, float angle, float x, float y, int& status) {
  status = 1;
  if (g_outline && g_outline->symbol) g_outline->symbol(code, height, width, angle, x, y, status);
}

void OFSSYM(int flag) {
  if (g_outline && g_outline->symbol_mode) g_outline->symbol_mode(flag);
}

}  // namespace kof

void TXENVT() {
  IglSta& s = iglsta;
  const int q = s.text_quality;
  const float w = s.text_size[0], h = s.text_size[1], a = s.text_angle, sl = s.text_slant;
  int p = 1;
  if (q == 4) {
    p = 3;
    if (!outline_font(s.text_font) && !stroke_font(s.text_font)) {
      IGLERR(308, 22);
      s.error_origin = 0;
      s.text_font = 0;
    }
  } else if (q == 2 || q == 3) {
    // Size.
    if (std::fabs(w - s.device_cell[0]) > s.epsilon || std::fabs(h - s.device_cell[1]) > s.epsilon) {
      const int e0 = IERRNM(1);
      if (s.device_scales_text != 0) {
        const float rv[2] = {w, h};
        DDOUT(5, 2, {}, rv);
        if (IERRNM(1) != 0) p = 3;
      } else {
        int best = 0;
        float dist = 10000.0f;
        const int count = std::min(s.hardware_size_count, 4);
        for (int k = 1; k <= count; ++k) {
          const float d = std::fabs(w - s.device_factors[static_cast<std::size_t>(k - 1)] * s.character_metrics[0]);
          if (d < dist) {
            dist = d;
            best = k;
          }
        }
        if (count == 0 || dist > s.epsilon) p = q == 2 ? 2 : 3;
        if (best != s.sent_hardware_size && p < 3 && best > 0) {
          DDOUT(5, best, {}, {});
          s.sent_hardware_size = best;
        }
      }
      s.error_number = e0;
    }
    // Angle.
    if (p < 3) {
      const bool changed = std::fabs(s.sent_text_angle - a) > kTwoDegrees;
      if (changed) s.sent_text_angle = a;
      if (s.device_rotates_text != 0 && changed) send_real(3, a);
      if (s.device_rotates_text == 0 && std::fabs(a) > s.epsilon) p = q == 3 ? 3 : 2;
    }
    // Slant.
    if (p < 3) {
      const bool changed = std::fabs(s.sent_text_slant - sl) > kTwoDegrees;
      if (changed) s.sent_text_slant = sl;
      if (s.device_slants_text != 0 && changed) send_real(4, sl);
      if (s.device_slants_text == 0 && std::fabs(sl) > s.epsilon && q == 3) p = 3;
    }
    // Font.
    if (p < 3) {
      const bool outline = outline_font(s.text_font);
      int dev = 0;
      bool changed = false;
      bool send = true;
      if (outline) {
        dev = s.text_font;
        changed = true;
      } else {
        dev = s.text_font >= 0 && s.text_font <= 40 ? s.device_font_map[static_cast<std::size_t>(s.text_font)] : -1;
        if (dev >= 0 && dev <= s.highest_device_font) {
          changed = dev != s.sent_device_font;
        } else if (q == 3) {
          p = 3;
          send = false;
        } else {
          IGLERR(308, 22);
          s.error_origin = 0;
          dev = 0;
          changed = s.sent_device_font != 0;
        }
      }
      if (send && changed) {
        const int e0 = IERRNM(1);
        DDOUT(6, dev, {}, {});
        if (IERRNM(1) == 0) {
          s.error_number = e0;
          s.sent_device_font = dev;
        } else if (q == 3 && stroke_font(s.text_font)) {
          p = 3;
          s.error_number = e0;
        } else if (outline) {
          s.text_quality = 3;
          p = 3;
          s.error_number = e0;
        } else {
          s.error_number = e0;
          IGLERR(308, 22);
          s.error_origin = 0;
          DDOUT(6, 0, {}, {});
          s.sent_device_font = 0;
        }
      }
    }
    if (p == 3 && !stroke_font(s.text_font) && !outline_font(s.text_font)) {
      IGLERR(308, 22);
      s.error_origin = 0;
      s.text_font = 0;
    }
    // Gap and spacing.
    if (p == 1) {
      const float gap = s.text_gaps[0] * w;
      if (std::fabs(s.device_cell[2] - gap) > s.epsilon) {
        if (s.device_text_gaps != 0) {
          const float rv[3] = {w, h, gap};
          DDOUT(5, 3, {}, rv);
        } else {
          p = 2;
        }
      }
    }
    if (q == 2) s.text_spacing = 1;
    if (q == 3 && s.text_spacing >= 2 && p == 2) p = 3;
  }
  s.text_precision = p;
  const int e0 = IERRNM(1);
  DDOUT(7, 3, s.text_colour, {});
  OFSALN(s.text_direction);
  s.error_number = e0;
  s.text_changed = 0;
}

void SVETXT(int n, std::span<float> a) {
  journal(164, {}, {});
  JournalScope scope(164);
  const IglSta& s = iglsta;
  auto r = [](int v) { return static_cast<float>(v); };
  std::vector<float> v{r(s.text_font), r(s.text_font_cursor), r(s.text_cursor_mode)};
  for (int c : s.text_colour) v.push_back(r(c));
  v.push_back(r(s.text_quality));
  v.push_back(r(s.text_size_number));
  v.insert(v.end(), {s.text_reserved[0], s.text_angle, s.text_reserved[1], s.text_cursor_fractions[0],
                     s.text_cursor_fractions[1], s.text_slant});
  v.insert(v.end(), {r(s.text_escape), r(s.pen_type), s.pen_type_value, r(s.text_spacing)});
  v.insert(v.end(), {s.text_gaps[0], s.text_gaps[1], s.text_margin[0], s.text_margin[1], s.text_margin_width});
  v.insert(v.end(), {s.text_size[0], s.text_size[1], r(s.script_depth), r(s.typeset_count)});
  v.push_back(r(s.text_justification));
  v.push_back(s.text_transformed != 0 ? 1.0f : 0.0f);
  v.insert(v.end(), s.tab_stops.begin(), s.tab_stops.end());
  v.push_back(r(s.text_mask_mode));
  v.push_back(s.text_mask_width);
  for (int c : s.text_mask_colour) v.push_back(r(c));
  v.push_back(r(s.text_direction));
  v.push_back(r(s.marker_mask_mode));
  v.push_back(s.marker_mask_width);
  for (int c : s.marker_mask_colour) v.push_back(r(c));
  save_block(164, 4.0f, v, n, a);
}

}  // namespace vp
