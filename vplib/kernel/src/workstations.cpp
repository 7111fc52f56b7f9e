// Workstations without output of their own: the capture workstation keeps
// the device description while the journal writes the capture file, the
// marker-recording workstation stores a marker symbol's primitives, and the
// drawing-detection workstation only notes that something visible arrived.
#include "vplib/tektronix.hpp"
#include "vplib/workstations.hpp"

#include <algorithm>
#include <cmath>

#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "voklib/page_state.hpp"

namespace vp {

// The single definition of the state that the drivers below share, such as the last function code
// and the pen-moved flag.
WorkstationFields wsfields;

namespace {

// These switch values are the keys under which the drivers are registered. MRKCPON also writes the
// marker value straight into iglsta, so both uses must stay the same number.
constexpr int kCaptureSwitch = 106;
constexpr int kDetectSwitch = 108;
constexpr int kMarkerSwitch = 109;

// Holds 0 or 1 only. A draw sets it, and it stays set until somebody calls PICMCH(0).
int g_drawn = 0;
DisplaySizeSource* g_display_size = nullptr;
// Receives marker primitives only while no record sink is set.
std::vector<MarkerPrimitive> g_mrkbuf;
int g_saved_number = 0, g_saved_switch = 0;
const MarkerWindow* g_marker_window = nullptr;

// A word missing from a short request reads as 0, so callers may index without checking the
// length.
double value(Words v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

// x goes to element 0 and y to element 2; the elements between and after them are left alone.
void set_position(Words v) {
  iglsta.positions[0] = static_cast<float>(value(v, 0));
  iglsta.positions[2] = static_cast<float>(value(v, 1));
}

// ---- capture workstation ----

void capture_open() {
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  int count = 0;
  std::array<int, 3> size{0, 0, 0};
  DVISIZ(count, size);
  float width = static_cast<float>(size[1]), height = static_cast<float>(size[2]);
  float resolution = static_cast<float>(count);
  // DVISIZ reports zeros when no size source is set, so these defaults also keep the divisions
  // below away from zero.
  if (width < 1.0f) width = 50000.0f;
  if (height < 1.0f) height = 50000.0f;
  if (resolution < 1.0f) resolution = 500.0f;
  // The shorter side becomes 100 units. A 3000 by 2000 raster gives a resolution of 2000, a width
  // of 150 and a height of 100.
  s.device_resolution = std::min(width, height);
  DUMTRM();
  w.graphic_input = 0;
  w.pen_moved = w.polar_move = 0;
  s.device_fills = 1;
  s.polygon_limit = -1;
  s.fill_outline = 1;
  s.fill_pattern = s.device_pattern = 1;
  s.device_panels = 1;
  s.device_width = width / s.device_resolution * 100.0f;
  s.device_height = height / s.device_resolution * 100.0f;
  s.device_extent = {s.device_width, s.device_height};
  s.hardware_dashes = 999999999;
  s.text_quality_words = {1, 2, 3, 3};
  s.line_colour = s.text_colour = kColourOne;
  // Units per raster step. With a resolution of 2000, d is 0.05 and the 6 by 10 cell becomes 0.3
  // by 0.5.
  const float d = 100.0f / s.device_resolution;
  s.character_metrics = {6.0f * d, 10.0f * d, 4.0f * d, 4.0f * d};
  s.device_cell = s.character_metrics;
  // The shorter side in centimetres, taking the reported count as steps per inch: 2000 / 500 *
  // 2.54 = 10.16.
  s.device_cm = s.device_resolution / resolution * 2.54f;
  w.text_capabilities = {1, 1, 1};
  s.highest_device_font = 1;
  // Only cell width and height go back to raster steps (0.3 * 20 = 6). This must follow the copy
  // above, since character_metrics has to stay in units for set_current_cell to take its ratios.
  s.device_cell[0] *= s.device_resolution / 100.0f;
  s.device_cell[1] *= s.device_resolution / 100.0f;
  w.text_device_words[1] = 1;
  s.marker_colour = kColourOne;
  w.text_device_words[0] = 1;
  s.device_fills = 1;
}

void capture_control(int icode, int, Words) {
  wsfields.last_function = icode;
  // The close is skipped when no capture is open, so a repeated code 15 does nothing more than
  // record itself.
  if (icode == 15 && iglsta.capture_open != 0) capture_close();
  else if (icode == 17) capture_open();
}

void capture_graphics(int icode, int, Words v) {
  wsfields.last_function = icode;
  if (icode == 2) {
    wsfields.pen_moved = 0;
    set_position(v);
  } else if (icode < 1 || icode > 29 || icode == 1) {
    // Code 1 and codes outside 1 to 29 count as moves. Codes 3 to 29 leave both the position and
    // the pen flag as they were.
    set_position(v);
    wsfields.pen_moved = 1;
  }
}

// The current cell from an output code 5 request, as the window display
// sets it.
void set_current_cell(int n, std::span<const float> reals) {
  IglSta& s = iglsta;
  const float width = reals.size() > 0 ? reals[0] : 0.0f, height = reals.size() > 1 ? reals[1] : 0.0f;
  const std::array<float, 4>& h = s.character_metrics;
  s.device_cell[0] = width;
  s.device_cell[1] = height;
  // The remaining elements keep the proportions of character_metrics, with 0 where the base is 0.
  // Metrics {0.3, 0.5, 0.2, 0.2} and a request of 0.6 by 1.0 with n = 2 give {0.6, 1.0, 0.4, 0.4};
  // for other n the third real is taken as it is.
  s.device_cell[3] = h[1] != 0.0f ? h[3] / h[1] * height : 0.0f;
  if (n == 2) s.device_cell[2] = h[0] != 0.0f ? h[2] / h[0] * width : 0.0f;
  else s.device_cell[2] = reals.size() > 2 ? reals[2] : 0.0f;
}

void capture_output(int function, int n, std::span<const std::int32_t> ints, std::span<const float> reals) {
  IglSta& s = iglsta;
  wsfields.last_function = function;
  const float r1 = reals.empty() ? 0.0f : reals[0];
  if (function == 3) s.text_angle = r1;
  else if (function == 4) s.text_slant = r1;
  else if (function == 5) {
    set_current_cell(n, reals);
    // The same raster scaling as in capture_open, applied last because the ratios above need the
    // unscaled width and height.
    s.device_cell[0] *= s.device_resolution / 100.0f;
    s.device_cell[1] *= s.device_resolution / 100.0f;
  } else if (function == 7 && ints.size() >= 3) {
    s.text_colour = {ints[0], ints[1], ints[2]};
  }
}

// ---- marker-recording workstation ----

// GDU to page units: f x (device_cm / 254) x v with f = page value 4 /
// page value 1 (1 while the page has no value 1).
float page_factor() {
  // With page value 1 = 2, page value 4 = 1 and device_cm = 25.4 the factor is 0.5 * 25.4 / 254 =
  // 0.05.
  const double v1 = vok::VALPGE(1), v4 = vok::VALPGE(4);
  const double f = v1 != 0.0 ? v4 / v1 : 1.0;
  return static_cast<float>(f * iglsta.device_cm / 254.0);
}

// Collects a polygon that arrives one point per request, as flat x, y pairs. Once 5000 points are
// held, append ignores further ones.
struct PointBuffer {
  static constexpr std::size_t kMax = 5000;
  std::vector<float> xy;  // at most kMax points
  void restart(float x, float y) { xy.assign({x, y}); }
  void append(float x, float y) {
    if (xy.size() / 2 < kMax) {
      xy.push_back(x);
      xy.push_back(y);
    }
  }
};
// Lives outside marker_graphics because a polygon spans several calls of it.
PointBuffer g_points;

void marker_control(int icode, int, Words) {
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  w.last_function = icode;
  if (icode == 17) {
    DUMTRM();
    // The window with the device's qualifier and its raster set-up.
    const MarkerWindow* window = g_marker_window;
    // A missing window, a missing open hook and a nonzero result from the hook all count as
    // failure. The return comes before any capability is written, so the fields below keep their
    // earlier values.
    if (window == nullptr || window->open == nullptr || window->open(s.device_qualifier) != 0) {
      s.error_origin = 1;
      IGLERR(223, 99);
      return;
    }
    w.graphic_input = 1;
    w.pen_moved = w.polar_move = 0;
    s.device_fills = 1;
    s.fill_outline = 1;
    s.fill_pattern = s.device_pattern = 1;
    s.device_panels = 1;
    s.device_polylines = 1;
    s.pen_widths = {0.0f, 0.0f};
    s.hardware_dashes = 0;
    s.text_quality_words = {1, 2, 3, 3};
    Colour one{};
    int st = 0;
    HDWCLR(1, one, st);
    s.line_colour = s.text_colour = s.shade_colour = one;
    // The hook is optional and is handed only the line and shade colours; the text and marker
    // colours keep the value from HDWCLR.
    if (window->colours != nullptr) window->colours(s.line_colour, s.shade_colour);
    w.text_capabilities = {1, 1, 1};
    s.highest_device_font = 0;
    w.text_device_words[1] = 1;
    s.marker_colour = one;
    w.text_device_words[0] = 0;
    s.device_fills = 1;
    s.device_clips = 0;
    s.device_dots = 1;
  }
  IERRNM(1);
}

void marker_graphics(int icode, int n, Words v) {
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  w.last_function = icode;
  // Positions are stored unscaled and multiplied at the time of use, so a changed page factor
  // applies to the next request without touching the stored position.
  const float f = page_factor();
  auto page = [&](std::size_t i) { return static_cast<float>(value(v, i)) * f; };
  auto unsupported = [&] {
    s.error_origin = 1;
    IGLERR(220, 21);
  };
  if (icode < 1 || icode > 53 || icode == 1) {
    set_position(v);
    w.pen_moved = 1;
    return;
  }
  switch (icode) {
    case 2: {
      // Each draw is recorded as its own two-point polyline starting at the stored position, which
      // is why set_position may only run after the line has been recorded.
      const float line[4] = {s.positions[0] * f, s.positions[2] * f, page(0), page(1)};
      ws_marker_add_polyline(line);
      w.pen_moved = 0;
      set_position(v);
      return;
    }
    // These codes are accepted silently: nothing is recorded and, unlike the default branch, no
    // error is raised.
    case 3:
    case 5:
    case 40:
    case 41:
    case 45:
    case 4: return;
    case 7:
      ws_marker_set_linecolor({static_cast<std::int32_t>(value(v, 0)), static_cast<std::int32_t>(value(v, 1)),
                               static_cast<std::int32_t>(value(v, 2))});
      return;
    case 10:
      // Here n is the phase of a polygon, not a word count: 0 starts with a colour in words 4 to
      // 6, 1 starts with a pattern in word 2, 2 adds a point, and 3 adds the last point and
      // records the polygon.
      if (n == 0) {
        Colour c{static_cast<std::int32_t>(value(v, 4)), static_cast<std::int32_t>(value(v, 5)),
                 static_cast<std::int32_t>(value(v, 6))};
        if (s.erase_mode != 0) c = {0, 0, 0};
        ws_marker_set_fillcolor(c);
        g_points.restart(page(0), page(1));
      } else if (n == 1) {
        const double p = value(v, 2);
        // The sign and fraction are dropped, so -3.7 selects pattern 3. Erase mode forces pattern
        // 0, as it forces a zero colour in phase 0.
        ws_marker_set_fillpattern(s.erase_mode != 0 ? 0 : static_cast<int>(std::fabs(std::trunc(p))));
        g_points.restart(page(0), page(1));
      } else if (n == 2) {
        g_points.append(page(0), page(1));
      } else if (n == 3) {
        g_points.append(page(0), page(1));
        ws_marker_add_polygon(g_points.xy);
      }
      return;
    case 42: {
      // Bounded by both the announced count and the words present, with an odd word left out: n =
      // 7 with 5 words gives min(3, 2) = 2 points.
      const std::size_t pts = std::min<std::size_t>(n > 0 ? static_cast<std::size_t>(n) / 2 : 0, v.size() / 2);
      std::vector<float> xy(2 * pts);
      for (std::size_t i = 0; i < 2 * pts; ++i) xy[i] = page(i);
      ws_marker_add_polyline(xy);
      return;
    }
    case 43: ws_marker_set_size(page(0)); return;
    case 44: ws_marker_set_pensize(page(0)); return;
    case 52: ws_marker_set_linecap(static_cast<int>(std::trunc(value(v, 0)))); return;
    case 53: ws_marker_set_linejoin(static_cast<int>(std::trunc(value(v, 0)))); return;
    default: unsupported();
  }
}

void none_output(int function, int, std::span<const std::int32_t>, std::span<const float>) {
  wsfields.last_function = function;
}

// ---- drawing-detection workstation ----

void detect_control(int icode, int, Words) { wsfields.last_function = icode; }

void detect_graphics(int icode, int, Words v) {
  wsfields.last_function = icode;
  if (icode == 2) {
    PICMCH(1);
    wsfields.pen_moved = 0;
    set_position(v);
  } else if (icode == 5) {
    PICMCH(1);
    set_position(v);
  } else if (icode == 10 || icode == 42 || icode == 45) {
    // Areas and polylines mark the picture as drawn but do not update the position. Code 45 has to
    // be tested here, because the quiet range below ends at 44 and it would otherwise count as a
    // move.
    PICMCH(1);
  } else if (icode >= 3 && icode <= 44) {
    // nothing
  } else {
    set_position(v);
    wsfields.pen_moved = 1;
  }
}

void detect_output(int function, int, std::span<const std::int32_t>, std::span<const float>) {
  wsfields.last_function = function;
  if (function == 1) PICMCH(1);
  else if (function == 6) iglsta.error_number = 1;  // refuse hardware text: it comes back as strokes
}

// These have static storage duration, so the addresses given to set_workstation stay valid for the
// whole run.
const WorkstationDriver kCapture{capture_control, capture_graphics, capture_output, nullptr};
const WorkstationDriver kMarker{marker_control, marker_graphics, none_output, nullptr};
const WorkstationDriver kDetect{detect_control, detect_graphics, detect_output, nullptr};

}  // namespace

void install_builtin_workstations() {
  install_terminal_workstations();
  set_workstation(kCaptureSwitch, &kCapture);
  set_workstation(kDetectSwitch, &kDetect);
  set_workstation(kMarkerSwitch, &kMarker);
}

void PICMCH(int drawn) { g_drawn = drawn != 0 ? 1 : 0; }
float VALPIC(int code) {
  // Codes outside 1 to 8 end the run instead of returning a value.
  if (code < 1 || code > 8) vm::FATAL("BAD KINFO (VALPIC)");
  if (code == 6) return 999.0f;
  if (code == 7) return g_drawn != 0 ? 1.0f : 0.0f;
  // The picture system's integer item (1) and five real items (2..5, 8):
  // nothing in this system sets them.
  return 0.0f;
}

void DVISIZ(int& count, std::array<int, 3>& values) {
  // Cleared before the source is asked, so callers get zeros, never stale values, when no source
  // is set.
  count = 0;
  values = {0, 0, 0};
  if (g_display_size) g_display_size(count, values);
}
void set_display_size_source(DisplaySizeSource* source) { g_display_size = source; }
DisplaySizeSource* display_size_source() { return g_display_size; }

namespace {
DisplayColourSource* g_display_colours = nullptr;
}  // namespace
void set_display_colour_source(DisplayColourSource* source) { g_display_colours = source; }
DisplayColourSource* display_colour_source() { return g_display_colours; }
void DVICLR(int& first, int& second) {
  // -1 in both tells the caller that no colour source has answered.
  first = second = -1;
  if (g_display_colours) g_display_colours(first, second);
}

std::vector<MarkerPrimitive>& ws_marker_buffer() { return g_mrkbuf; }

namespace {
const MarkerRecordSink* g_marker_sink = nullptr;
// A primitive goes either to the sink or to the buffer, not to both, so ws_marker_buffer stays
// unchanged while a sink is set.
void record(MarkerPrimitive&& p) {
  if (g_marker_sink != nullptr) g_marker_sink->add(p);
  else g_mrkbuf.push_back(std::move(p));
}
}  // namespace

void set_marker_record_sink(const MarkerRecordSink* sink) { g_marker_sink = sink; }
void set_marker_window(const MarkerWindow* window) { g_marker_window = window; }
const MarkerWindow* marker_window() { return g_marker_window; }
void ws_marker_clear() {
  // The buffer is emptied even when a sink is set, as it may still hold primitives from before the
  // sink was installed.
  g_mrkbuf.clear();
  if (g_marker_sink != nullptr) g_marker_sink->clear();
}
void ws_marker_add_polyline(std::span<const float> xy) {
  // The points are copied, so callers may pass a local array or reuse g_points straight
  // afterwards.
  record({MarkerPrimitive::kPolyline, std::vector<float>(xy.begin(), xy.end()), {}, 0.0f});
}
void ws_marker_add_polygon(std::span<const float> xy) {
  record({MarkerPrimitive::kPolygon, std::vector<float>(xy.begin(), xy.end()), {}, 0.0f});
}
void ws_marker_set_linecolor(const Colour& c) { record({MarkerPrimitive::kLineColour, {}, c, 0.0f}); }
void ws_marker_set_fillcolor(const Colour& c) { record({MarkerPrimitive::kFillColour, {}, c, 0.0f}); }
// Pattern, cap and join numbers travel in the first element of the colour field; sizes use the
// float field.
void ws_marker_set_fillpattern(int p) { record({MarkerPrimitive::kFillPattern, {}, {p, 0, 0}, 0.0f}); }
void ws_marker_set_size(float v) { record({MarkerPrimitive::kSize, {}, {}, v}); }
void ws_marker_set_pensize(float v) { record({MarkerPrimitive::kPenSize, {}, {}, v}); }
void ws_marker_set_linecap(int c) { record({MarkerPrimitive::kLineCap, {}, {c, 0, 0}, 0.0f}); }
void ws_marker_set_linejoin(int j) { record({MarkerPrimitive::kLineJoin, {}, {j, 0, 0}, 0.0f}); }

void MRKCPON() {
  // There is one saved level, so calls must pair with MRKCPOF and not nest: a second call would
  // save the marker switch itself. Only the switch changes here; no open request is sent.
  g_saved_number = iglsta.device_number;
  g_saved_switch = iglsta.device_switch;
  iglsta.device_number = iglsta.device_switch = kMarkerSwitch;
  ws_marker_clear();
}

void MRKCPOF() {
  // The recorded primitives are kept, so they can be read after the former device is back.
  iglsta.device_number = g_saved_number;
  iglsta.device_switch = g_saved_switch;
}

}  // namespace vp
