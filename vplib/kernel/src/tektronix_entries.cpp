// Control and graphics entries of the storage-tube terminals: device switch
// 2 (4014 family, 12-bit addresses and line styles) and switch 1 (4010
// family, 10-bit addresses).
#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr std::int32_t kESC = 27, kUS = 31;

void refuse(int f, int e) {
  iglsta.error_origin = 1;
  IGLERR(f, e);
}

void queue(std::initializer_list<std::int32_t> bytes) {
  const std::vector<std::int32_t> v(bytes);
  DDBUFF(static_cast<int>(v.size()), v, 0);
}

void send_style() {
  const int d = iglsta.dash_pattern;
  queue({kESC, 96 + (d >= 1 && d <= 4 ? d : 0)});
}

// Sends a pending move as a dark vector, then leaves vector mode.
void leave_vector_mode(bool twelve) {
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  if (w.pen_moved != 0) {
    if (twelve) XY014(s.positions[0], s.positions[2], 1);
    else XY010(s.positions[0], s.positions[2], 1);
    w.pen_moved = 0;
    w.graph_mode = 1;
  }
  if (w.graph_mode != 0) {
    DDELAY(twelve ? 0.00325f : 0.0035f, 1);
    queue({kUS});
    w.graph_mode = 0;
  }
}

void home(bool twelve, bool top_line) {
  IglSta& s = iglsta;
  const float x = s.viewport_rect[1];
  const float y = s.viewport_rect[2] - (s.device_cell[3] + s.text_size[1]);
  const double p[2] = {x, y};
  if (twelve) DG014(1, 2, p);
  else DG010(1, 2, p);
  s.positions[1] = x;
  s.positions[3] = y;
  wsfields.polar_move = 0;
  if (top_line) tekfields.text_line = 100.0f - (s.device_cell[3] + s.device_cell[1]);
}

void set_usable() { tekfields.usable = iglsta.terminal_buffer - (tekfields.restore_after_send != 0 ? 1 : 0); }

void set_cells(const std::array<float, 4>& cell) {
  iglsta.character_metrics = cell;
  iglsta.device_cell = cell;
}

void finish_open() {
  IglSta& s = iglsta;
  tekfields.text_line = 100.0f - (s.device_cell[3] + s.device_cell[1]);
  s.text_quality_words = {1, 2, 3, 4};
  wsfields.graphic_input = 1;
}

void open_4014() {
  IglSta& s = iglsta;
  const int m = s.device_number;
  s.device_width = 131.25f;
  s.device_height = 100.0f;
  s.device_extent = {131.25f, 100.0f};
  s.device_resolution = 3120.0f;
  tekfields.page_side = 3120.0f;
  set_usable();
  const float d = 100.0f / (3120.0f / 4.0f);
  set_cells({11 * d, 14 * d, 3 * d, 8 * d});
  if (m == 4016) s.device_cm = 33.528f;
  else if (m != 240) s.device_cm = 27.67f;
  DUMTRM();
  if (m == 4015) s.highest_device_font = 1;
  s.hardware_dashes = 4;
  const bool small = m == 4016 && s.device_qualifier == 1;
  s.device_factors = {1.0f, 0.91f, small ? 0.55f : 0.607f, small ? 0.413f : 0.55f};
  s.hardware_size_count = 4;
  DO014(5, 1, {}, {});
  finish_open();
}

void open_4010() {
  IglSta& s = iglsta;
  const int m = s.device_number;
  s.device_width = 131.15384f;
  s.device_height = 100.0f;
  s.device_extent = {131.15384f, 100.0f};
  s.device_resolution = 780.0f;
  tekfields.page_side = 780.0f;
  set_usable();
  set_cells({1.4102564f, 1.7948718f, 0.384615f, 1.025641f});
  if ((m >= 4006 && m <= 4013) || m == 4051 || m == 4052) s.device_cm = 14.76f;
  else if (m == 4014 || m == 4015) s.device_cm = 27.67f;
  DUMTRM();
  s.device_factors[0] = 1.0f;
  if (m == 4014 || m == 4015) {
    s.hardware_size_count = 4;
    s.device_factors = {1.0f, 0.91f, 0.607f, 0.55f};
    DO010(5, 1, {}, {});
  } else if ((m == 4012 || m == 4013) && s.device_qualifier == 2) {
    s.hardware_size_count = 2;
    s.device_factors[1] = 0.57f;
    DO010(5, 1, {}, {});
  }
  if (m == 4013 || m == 4015) s.highest_device_font = 1;
  finish_open();
}

void control(bool twelve, int code) {
  const int f = twelve ? 273 : 243;
  if (code < 1 || code > 17 || code == 11) return refuse(f, 1);
  if ((code >= 4 && code <= 8) || code == 10 || (code >= 12 && code <= 14)) return refuse(f, 11);
  wsfields.last_function = code;
  switch (code) {
    case 1:
      leave_vector_mode(twelve);
      queue({kESC, 12});
      DDELAY(twelve ? 1.12f : 1.0f, 2);
      home(twelve, true);
      return;
    case 2:
      leave_vector_mode(twelve);
      queue({kESC, 23});
      DDELAY(18.0f, 2);
      return;
    case 3:
      leave_vector_mode(twelve);
      queue({7});
      DDELAY(0.1f, 1);
      return;
    case 9: leave_vector_mode(twelve); return;
    case 15:
      leave_vector_mode(twelve);
      DDBUFF(0, {}, 1);
      return;
    case 16: home(twelve, false); return;
    case 17: twelve ? open_4014() : open_4010(); return;
    default: return;
  }
}

void graphics(bool twelve, int code, Words values) {
  const int f = twelve ? 270 : 240;
  if (code < 1 || code > 11) return refuse(f, 1);
  if (code >= (twelve ? 5 : 3)) return refuse(f, 11);
  wsfields.last_function = code;
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  const float x = values.size() > 0 ? static_cast<float>(values[0]) : 0.0f;
  const float y = values.size() > 1 ? static_cast<float>(values[1]) : 0.0f;
  switch (code) {
    case 1:
      s.positions[0] = x;
      s.positions[2] = y;
      w.pen_moved = 1;
      return;
    case 2:
      if (twelve && w.graph_mode == 0) send_style();
      if (w.graph_mode == 0 || w.pen_moved != 0) {
        if (twelve) XY014(s.positions[0], s.positions[2], 1);
        else XY010(s.positions[0], s.positions[2], 1);
        w.pen_moved = 0;
      }
      w.graph_mode = 1;
      if (twelve) XY014(x, y, 0);
      else XY010(x, y, 0);
      s.positions[0] = x;
      s.positions[2] = y;
      return;
    default: send_style(); return;  // 3 and 4 on the 4014: the line style again
  }
}

void control_014(int code, int n, Words data) { DC014(code, n, data); }
void control_010(int code, int n, Words data) { DC010(code, n, data); }
void graphics_014(int code, int n, Words values) { DG014(code, n, values); }
void graphics_010(int code, int n, Words values) { DG010(code, n, values); }

const WorkstationDriver kTek4014{control_014, graphics_014, DO014, DS014};
const WorkstationDriver kTek4010{control_010, graphics_010, DO010, DS010};

}  // namespace

void DC014(int code, int, Words) { control(true, code); }
void DC010(int code, int, Words) { control(false, code); }
void DG014(int code, int, Words values) { graphics(true, code, values); }
void DG010(int code, int, Words values) { graphics(false, code, values); }

void install_table_terminal();

void install_terminal_workstations() {
  set_workstation(1, &kTek4010);
  set_workstation(2, &kTek4014);
  install_table_terminal();
}

}  // namespace vp
