// The graphics kernel's state record. Every kernel routine works on the one
// record `iglsta`; integers are 32-bit, reals single precision, flags 0 or 1.
// Colours are three 32-bit colour words (HDWCLR).
#pragma once

#include <array>
#include <cstdint>

namespace vp {

using Colour = std::array<std::int32_t, 3>;
// A 2x3 matrix stored column by column: (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
using Matrix = std::array<float, 6>;

inline constexpr Colour kColourOne{1, 0, 0};

struct IglSta {
  // Areas.
  int device_fills = 0;
  int fill_outline = 1;
  int tile_outline = 0;
  int device_tiles = 0;
  int fill_pattern = 0;
  int device_pattern = 0;
  int device_panels = 0;
  Colour shade_colour = kColourOne;
  int polygon_limit = 0;
  Colour tile_background = kColourOne;
  int fill_tile = 0;
  std::array<float, 2> tile_size{0.0f, 0.0f};
  // Hatch line angle (radians) and spacing (GDU) of fill patterns 0..24.
  std::array<float, 25> hatch_angle{};
  std::array<float, 25> hatch_spacing{};
  int device_polylines = 0;
  // Pens.
  std::array<float, 2> pen_widths{-1.0f, -1.0f};
  float pen_cap = -1.0f;
  float pen_join = -1.0f;
  // Text and markers.
  int text_transformed = 0;
  int text_escape = 0;
  Colour marker_colour{0, 0, 0};
  int marker_font = 0;
  int pen_type = 0;
  int text_justification = 1;
  int text_spacing = 1;
  std::array<float, 2> text_margin{0.0f, 0.0f};
  std::array<float, 2> text_gaps{0.0f, 0.0f};
  float text_margin_width = 0.0f;
  float marker_angle = 0.0f;
  std::array<float, 2> marker_size{0.0f, 0.0f};
  float pen_type_value = 0.0f;
  float angle_factor = 1.0f;
  float grain = 0.2f;
  float device_cm = 1.0f;
  std::array<float, 4> character_metrics{1.4102564f, 1.7948718f, 0.384615f, 1.025641f};
  std::array<float, 4> device_factors{1.0f, 1.0f, 1.0f, 1.0f};
  float dash_remaining = 0.0f;
  float epsilon = 1.0e-5f;
  std::array<float, 4> clip_rect{100.0f, 0.0f, 100.0f, 0.0f};  // xmax, xmin, ymax, ymin
  std::array<float, 2> pivot{0.0f, 0.0f};
  float device_resolution = 780.0f;
  std::array<float, 4> inverse_matrix{1.0f, 0.0f, 0.0f, 1.0f};  // (1,1), (2,1), (1,2), (2,2)
  float page_units = 1.0f;
  float device_width = 100.0f;
  float device_height = 100.0f;
  std::array<float, 2> device_extent{100.0f, 100.0f};
  Matrix ctm{1, 0, 0, 1, 0, 0};
  Matrix device_matrix{1, 0, 0, 1, 0, 0};
  // Text vectors: the parts of them the inquiry reports.
  float text_angle = 0.0f;
  float text_slant = 0.0f;
  std::array<float, 2> text_size{1.0f, 1.0f};
  std::array<float, 4> viewport_rect{100.0f, 0.0f, 100.0f, 0.0f};  // x2, x1, y2, y1
  std::array<float, 4> window_rect{100.0f, 0.0f, 100.0f, 0.0f};    // x2, x1, y2, y1
  // Device x, current x, device y, current y (GDU).
  std::array<float, 4> positions{0.0f, 0.0f, 0.0f, 0.0f};
  int error_number = 0;
  int journal_owner = 0;
  Colour current_colour{0, 0, 0};
  Colour line_colour = kColourOne;
  int dash_pattern = 0;
  std::array<int, 10> dash_elements{};
  int device_switch = 0;
  int device_number = 0;
  int device_qualifier = 0;
  std::array<int, 6> device_name{32, 32, 32, 32, 32, 32};
  int dash_element = 0;
  std::array<int, 9> dash_presets{};
  int hardware_dashes = -1;
  int dash_count = 0;
  int text_font = 0;
  int significant_digits = 75;
  int largest_integer = 2147483647;
  int text_font_cursor = 0;
  int text_cursor_mode = 0;
  Colour text_colour = kColourOne;
  int text_quality = 0;
  std::array<int, 4> text_quality_words{1, 1, 1, 1};
  int replaying = 0;
  int clip_on = 0;
  int dash_gap = 0;
  int post_multiply = 0;
  int capture_on = 0;
  int capture_open = 0;
  int relative_mode = 0;
  int erase_mode = 0;
  int pen_up = 1;
  int transform_changed = 1;
  int text_changed = 0;
  int output_enabled = 1;
  int plot_copy = 0;
  int device_clips = 0;
  int device_groups = 0;
  int device_dots = 0;
  int device_pictures = 0;
  int error_origin = 0;
  int error_converted = 0;
  // Kept by the neighbours of the line path and the text state.
  int polar_valid = 0;
  // The current position about the pivot (radians, world units) while
  // polar_valid is set.
  float polar_angle = 0.0f;
  float polar_radius = 0.0f;
  Colour text_mask_colour{0, 0, 0};
  Colour marker_mask_colour{0, 0, 0};
  int buffer_preamble = 0;
  // Terminal driver words set by UIOINI: buffer size, line rate, the
  // runtime's terminal input and output units.
  int terminal_buffer = 0;
  int terminal_rate = 0;
  int terminal_in = 0;
  int terminal_out = 0;
  // Text state kept beside the attributes above (GDU and radians).
  int text_direction = 0;
  std::array<float, 2> text_cursor_fractions{0.0f, 0.0f};
  int text_size_number = 0;
  int text_mask_mode = 0;
  float text_mask_width = -1.0f;
  int marker_mask_mode = 0;
  float marker_mask_width = -1.0f;
  float line_feed_count = 1.0f;
  std::array<std::int32_t, 320> typeset_buffer{};
  int typeset_count = 0;
  int typeset_line_break = 0;
  int script_depth = 0;
  std::array<int, 9> script_stack{};
  float script_ratio = 0.5f;
  float base_line_step = 0.0f;
  std::array<float, 20> tab_stops{};
  int text_precision = 1;
  // Character width, height, gap and line gap the device is set to (GDU).
  std::array<float, 4> device_cell{0.0f, 0.0f, 0.0f, 0.0f};
  int hardware_size_count = 0;
  int device_rotates_text = 0;
  int device_scales_text = 0;
  int device_slants_text = 0;
  int device_text_gaps = 0;
  // Device font of each kernel font 0..40.
  std::array<int, 41> device_font_map{};
  int highest_device_font = 0;
  float sent_text_angle = 0.0f;
  float sent_text_slant = 0.0f;
  int sent_device_font = 0;
  int sent_hardware_size = 0;
  int marker_drawing = 0;
  std::array<float, 2> text_reserved{0.0f, 0.0f};
  float pi = 3.1415927f;

  float device_x() const { return positions[0]; }
  float device_y() const { return positions[2]; }
  float current_x() const { return positions[1]; }
  float current_y() const { return positions[3]; }
  float clip_xmax() const { return clip_rect[0]; }
  float clip_xmin() const { return clip_rect[1]; }
  float clip_ymax() const { return clip_rect[2]; }
  float clip_ymin() const { return clip_rect[3]; }
};

extern IglSta iglsta;

// One entry of the pen table: a colour index and two reals.
struct PenEntry {
  int colour = 0;
  float a = 100.0f;
  float b = 100.0f;
};
extern std::array<PenEntry, 16> pen_table;

}  // namespace vp
