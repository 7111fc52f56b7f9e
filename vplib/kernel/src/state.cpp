// The kernel state record, its errors and the inquiry by number.
#include <cmath>

#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"
#include "vplib/overposting_reset.hpp"
#include "voklib/page_state.hpp"

namespace vp {

IglSta iglsta;
std::array<PenEntry, 16> pen_table;

void IGLERR(int f, int e) { iglsta.error_number = f <= 320 ? f * 100 + e : (f - 320) * 100 + 50 + e; }

void kernel_error(int f, int e) {
  iglsta.error_origin = 1;
  IGLERR(f, e);
}

int IERRNM(int iclear) {
  const int n = iglsta.error_number;
  if (iclear != 0) iglsta.error_number = 0;
  return n;
}

void ERRCNV(int fold, int fnew) {
  iglsta.error_converted = 0;
  const int n = iglsta.error_number;
  if (n == 0) return;
  const int r = n % 100;
  const int g = n / 100;
  const int code = r > 50 ? g + 320 : g;
  const int number = r > 50 ? r - 50 : r;
  if (code != fold) return;
  IGLERR(fnew, number);
  iglsta.error_converted = 1;
}

void DUMTRM() {
  IglSta& s = iglsta;
  pen_table.fill(PenEntry{});
  s.line_colour = s.text_colour = s.shade_colour = s.tile_background = kColourOne;
  s.hardware_dashes = -1;
  s.device_fills = s.device_polylines = 0;
  s.device_clips = s.device_groups = s.device_dots = s.device_pictures = 0;
  s.device_tiles = s.fill_pattern = s.device_pattern = s.device_panels = 0;
  s.polygon_limit = s.tile_outline = s.fill_tile = 0;
  s.tile_size = {0.0f, 0.0f};
  s.fill_outline = 1;
  s.output_enabled = 1;
  s.pen_widths = {-1.0f, -1.0f};
  s.pen_cap = s.pen_join = -1.0f;
  s.text_quality_words = {1, 1, 1, 1};
  s.buffer_preamble = 0;
  wsfields.graphic_input = 0;
  s.marker_colour = {0, 0, 0};
  s.text_direction = 0;
  s.hardware_size_count = 0;
  s.device_rotates_text = s.device_scales_text = s.device_slants_text = s.device_text_gaps = 0;
  s.sent_text_angle = s.sent_text_slant = 0.0f;
  s.sent_device_font = s.sent_hardware_size = 0;
  if (s.device_number == 0) {
    s.device_cm = 1.0f;
    s.device_resolution = 780.0f;
    s.character_metrics = {1.4102564f, 1.7948718f, 0.384615f, 1.025641f};
  }
  s.device_factors = {1.0f, 1.0f, 1.0f, 1.0f};
  if (s.device_width < 100.0f || s.device_height < 100.0f) {
    s.device_width = s.device_height = 100.0f;
    s.device_extent = {100.0f, 100.0f};
  }
}

namespace {

float flag(int v) { return v != 0 ? 1.0f : 0.0f; }

// REVTRN with relative_mode off for the call.
void absolute_revtrn(float dx, float dy, float& x, float& y) {
  const int rel = iglsta.relative_mode;
  iglsta.relative_mode = 0;
  REVTRN(dx, dy, x, y);
  iglsta.relative_mode = rel;
}

}  // namespace

float VALOF(int key) {
  const IglSta& s = iglsta;
  if (key < 1 || key > 121) {
    kernel_error(38, 1);
    return 0.0f;
  }
  // Text values of codes 35 to 51: in world units when the text follows the
  // transformation, else in page units.
  const float pu = s.page_units;
  float width = s.text_size[0] / pu, height = s.text_size[1] / pu, angle = s.text_angle, slant = s.text_slant;
  if (key >= 35 && key <= 51 && s.text_transformed != 0)
    TX2GDU(0, s.text_size[0], s.text_size[1], s.text_angle, s.text_slant, width, height, angle, slant);
  angle /= s.angle_factor;
  slant /= s.angle_factor;
  switch (key) {
    case 1: return static_cast<float>(s.device_number);
    case 2: return static_cast<float>(s.device_qualifier);
    case 3: return static_cast<float>(s.line_colour[0]);
    case 4: return static_cast<float>(s.dash_pattern);
    case 5: return static_cast<float>(s.current_colour[0]);
    case 6: return 100.0f / (s.device_resolution * pu);
    case 7: return static_cast<float>(s.text_cursor_mode);
    case 8: return static_cast<float>(s.text_font_cursor);
    case 9: return static_cast<float>(s.text_colour[0]);
    case 10: return static_cast<float>(s.text_font);
    case 11: return static_cast<float>(s.text_quality);
    case 12: return static_cast<float>(s.hardware_dashes);
    case 13: return flag(s.post_multiply);
    case 14: return flag(s.relative_mode);
    case 15: return flag(s.clip_on);
    case 16: return flag(s.pen_up);
    case 17: return flag(s.erase_mode);
    case 18: return pu;
    case 19: return s.angle_factor;
    case 20: return s.pivot[0];
    case 21: return s.pivot[1];
    case 22: return s.window_rect[1];
    case 23: return s.window_rect[0];
    case 24: return s.window_rect[3];
    case 25: return s.window_rect[2];
    case 26: return s.viewport_rect[1] / pu;
    case 27: return s.viewport_rect[0] / pu;
    case 28: return s.viewport_rect[3] / pu;
    case 29: return s.viewport_rect[2] / pu;
    case 30: return s.clip_xmin() / pu;
    case 31: return s.clip_xmax() / pu;
    case 32: return s.clip_ymin() / pu;
    case 33: return s.clip_ymax() / pu;
    case 34: return (std::sqrt(s.grain / 0.2f) - 1.0f) / 2.0f;
    case 35: return angle;
    case 36: return slant;
    case 37: return width;
    case 38: return height;
    case 39: return static_cast<float>(s.text_spacing - 1);
    case 40: return static_cast<float>(s.text_justification);
    case 41: return static_cast<float>(s.text_escape);
    case 42: return static_cast<float>(s.marker_font);
    case 43: return static_cast<float>(s.marker_colour[0]);
    case 44: return static_cast<float>(s.pen_type);
    case 45: return flag(s.text_transformed);
    case 46: return s.text_gaps[0] + 1.0f;
    case 47: return s.text_gaps[1] + 1.0f;
    case 48:
    case 49: {
      float x = 0, y = 0;
      absolute_revtrn(s.text_margin[0], s.text_margin[1], x, y);
      return key == 48 ? x : y;
    }
    case 50: {
      if (s.text_transformed == 0) return s.text_margin_width / pu;
      float x1 = 0, y1 = 0, x0 = 0, y0 = 0;
      absolute_revtrn(std::cos(s.text_angle), std::sin(s.text_angle), x1, y1);
      absolute_revtrn(0.0f, 0.0f, x0, y0);
      return s.text_margin_width * std::hypot(x1 - x0, y1 - y0);
    }
    case 51: return s.pen_type_value;
    case 54: return static_cast<float>(s.fill_pattern);
    case 55: return flag(s.fill_outline);
    case 56: return flag(s.device_fills);
    case 115: return flag(s.device_polylines);
    case 116: return s.pen_widths[0];
    case 117: return s.pen_widths[1];
    case 118: return static_cast<float>(s.polygon_limit);
    case 119: return s.pen_cap;
    case 120: return s.pen_join;
    case 121: return flag(s.device_groups);
    default: kernel_error(38, 11); return 0.0f;
  }
}

void VALOFS(int key, float& value) { value = VALOF(key); }

// ---- colour words ----
// A colour word is six signed 16-bit halfwords, two to a 32-bit word with the
// first in the high half. A hardware colour has its device index in the first
// halfword and zeros after it; a negative first halfword marks a CMYK colour.

void HDWCLR(int index, Colour& words, int& status) {
  const auto h1 = static_cast<std::uint32_t>(index) & 0xFFFFu;
  words = {static_cast<std::int32_t>(h1 << 16), 0, 0};
  status = 0;
}

void CLRHDW(const Colour& words, int& index, int& status) {
  const auto h1 = static_cast<std::int16_t>(static_cast<std::uint32_t>(words[0]) >> 16);
  status = 0;
  if (h1 < 0) {
    status = -1;
    return;
  }
  index = h1;
}

namespace {
const MapComposition* g_map = nullptr;
}

void set_map_composition(const MapComposition* layer) { g_map = layer; }
const MapComposition* map_composition() { return g_map; }

void map_cmappg() {
  if (g_map != nullptr && g_map->cmappg != nullptr) g_map->cmappg();
}

void map_plot_file_name(std::string& name) {
  name.clear();
  if (g_map != nullptr && g_map->plot_file_name != nullptr) g_map->plot_file_name(name);
}

int map_dynamic_panning() {
  return g_map != nullptr && g_map->dynamic_panning != nullptr ? g_map->dynamic_panning() : 0;
}

void map_device_matrices(const Matrix& forward, const Matrix& inverse) {
  if (g_map != nullptr && g_map->device_matrices != nullptr) g_map->device_matrices(forward, inverse);
}

int VALCAN(int key) {
  if (g_map != nullptr && g_map->valcan != nullptr) return g_map->valcan(key);
  if (key < 1 || key > 7) {
    vm::MESRTN("VALCAN");
    vm::FATAL("Bad option code");
  }
  return key == 2 ? 1 : 0;
}

int VALHC(int code) {
  if (g_map != nullptr && g_map->valhc != nullptr) return g_map->valhc(code);
  if (code < 1 || code > 6) {
    vm::MESRTN("VALHC");
    vm::FATAL("Bad option code");
  }
  return 0;
}

namespace {
OverpostReset* g_overpost_reset = nullptr;
}
void set_overposting_reset(OverpostReset* reset) { g_overpost_reset = reset; }
void OVPRST(int option) {
  if (g_overpost_reset != nullptr) g_overpost_reset(option);
}
void RGLEND() {
  if (g_map != nullptr && g_map->rglend != nullptr) g_map->rglend();
}

namespace {
int g_holds = 0;
}

void PLTHLD(int f) {
  if (g_map != nullptr && g_map->plthld != nullptr) return g_map->plthld(f);
  if (f != 0) ++g_holds;
  else if (g_holds > 0) --g_holds;
  vok::pgecmn.plot_hold = g_holds > 0 ? 1 : 0;
}

void PLTRHL() {
  if (g_map != nullptr && g_map->pltrhl != nullptr) return g_map->pltrhl();
  g_holds = 0;
  vok::pgecmn.plot_hold = 0;
}

void REMOVE() {
  journal(118, {}, {});
  JournalScope scope(118);
  iglsta.erase_mode = 1;
  DDGRPH(3, 0);
}

void APPEAR() {
  journal(119, {}, {});
  JournalScope scope(119);
  iglsta.erase_mode = 0;
  DDGRPH(3, 0);
}

}  // namespace vp
