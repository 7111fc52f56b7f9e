// The window display workstation: what the graphics kernel sends to the
// screen canvas, drawn through the window system's drawing entries, and the
// display's picture hooks.
#include "mapcomp/display_workstation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "mapcomp/current_symbols.hpp"
#include "polydice/polydice.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/text.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"
#include "vplib/workstations.hpp"

namespace mc {

namespace {

constexpr int kDisplaySwitch = 100;
constexpr int kPanelPoints = 5000;
constexpr int kLinePoints = 510;  // the window system's polyline limit

// The panel being built: x, y pairs in pixels.
struct PanelBuffer {
  std::vector<float> xy;
  int tile = 0;
};
PanelBuffer g_panel;

double value(vp::Words v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }
float real(vp::Words v, std::size_t i) { return static_cast<float>(value(v, i)); }

float pixel_scale() { return vp::iglsta.device_resolution / 100.0f; }
int p(double v) { return static_cast<int>(pixel_scale() * static_cast<float>(v)); }

vp::Colour words_at(vp::Words v, std::size_t i) {
  return {static_cast<std::int32_t>(value(v, i)), static_cast<std::int32_t>(value(v, i + 1)),
          static_cast<std::int32_t>(value(v, i + 2))};
}
// Black while erasing.
vp::Colour shown(const vp::Colour& c) { return vp::iglsta.erase_mode != 0 ? vp::Colour{0, 0, 0} : c; }

// The window system takes the kernel's colour words as they are: each
// integer holds its first 16-bit field in the high half.
void set_line_colour(vp::Colour c) { wsys::SETLINECOLOR(c.data()); }
void set_fill_colour(vp::Colour c) { wsys::SETFILLCOLOR(c.data()); }
void set_tile_colours(vp::Colour set, vp::Colour clear) { wsys::SETTILEFILLLCOLOR(set.data(), clear.data()); }

vp::Colour colour_index(int i) {
  vp::Colour c{};
  int st = 0;
  vp::HDWCLR(i, c, st);
  return c;
}

// Hardware text is the outline font engine's: a font it cannot make
// current is refused (the text is then drawn as strokes), and the text of
// a font it took is drawn as its character bitmaps on the canvas.
int OFFNTS(int font) {
  if (!vp::of_ready()) return 1;
  int status = 0;
  vp::OFFNTS(font, status);
  return status;
}
void OFBMTX(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float angle,
            float slant, float gap, const vp::Colour& colour, int x, int y) {
  if (!vp::of_ready()) return;
  vp::Colour c = colour;
  int status = 0;
  vp::OFBMTX(codes, n, spacing, height, width, angle, slant, gap, c, x, y, status);
}

// The outline font engine makes the display's text at the canvas's own
// resolution in pixels per inch (its default is a printer's), as a resize
// of the canvas gives it.
void set_text_resolution() {
  const vp::IglSta& s = vp::iglsta;
  if (!(s.device_cm > 0.0f) || !(s.device_resolution > 0.0f)) return;
  const long k = std::lround(2.54f * s.device_resolution / s.device_cm);
  if (k < 1 || k > 100000) return;
  int status = 0;
  vp::OFSRES(static_cast<int>(k), static_cast<int>(k), status);
}

// ---- control ----

// False when the window system cannot start.
bool open() {
  vp::IglSta& s = vp::iglsta;
  vp::WorkstationFields& w = vp::wsfields;
  if (vp::VALHC(4) == 9999) {
    s.device_number = vp::VALHC(5);
    s.device_qualifier = vp::VALHC(6);
  } else {
    vp::DUMTRM();
    int kind = s.device_qualifier, st = 0;
    wsys::VMWININIT(kind, st);
    if (st != 0) {
      s.error_origin = 1;
      vp::IGLERR(223, 99);
      return false;
    }
  }
  int st = 0;
  wsys::RASINI(st);
  if (st != 0) {
    s.error_origin = 1;
    vp::IGLERR(223, 99);
    return false;
  }
  w.graphic_input = 1;
  w.pen_moved = w.polar_move = 0;
  s.device_fills = 1;
  s.fill_outline = 1;
  s.fill_pattern = s.device_pattern = 24;
  s.device_panels = 1;
  s.polygon_limit = kPanelPoints;
  s.device_tiles = 1;
  s.tile_outline = 0;
  s.fill_tile = 0;
  s.device_polylines = 1;
  s.pen_widths = {-1.0f, -1.0f};
  s.pen_cap = s.pen_join = -1.0f;
  s.hardware_dashes = 0;
  s.text_quality_words = {1, 2, 3, 3};
  const vp::Colour zero = colour_index(0), one = colour_index(1);
  s.tile_background = zero;
  s.line_colour = s.text_colour = s.shade_colour = one;
  set_line_colour(s.line_colour);
  set_fill_colour(s.shade_colour);
  set_tile_colours(s.shade_colour, s.tile_background);
  w.text_capabilities = {1, 1, 1};
  s.device_rotates_text = s.device_scales_text = s.device_slants_text = 1;
  s.highest_device_font = -1;
  w.text_device_words = {0, 1};
  s.marker_colour = one;
  s.device_fills = 1;
  s.device_clips = 0;
  s.device_dots = 1;
  int pictures = 0;
  picture_query(pictures);
  s.device_pictures = pictures;
  // The tiles the kernel loads are kept in the pattern store, from which
  // the window system fills tile panels: a display opened before any shade
  // tile was named makes the store with an empty tile table.
  if (!vp::patbm_exists()) CSHTCL();
  return true;
}

void resize(vp::Words data) {
  vp::IglSta& s = vp::iglsta;
  const float width = real(data, 0), height = real(data, 1);
  if (!(width > 0.0f) || !(height > 0.0f)) return;  // no canvas to measure
  s.device_resolution = width < height ? width : height;
  s.device_width = width / s.device_resolution * 100.0f;
  s.device_height = height / s.device_resolution * 100.0f;
  s.device_extent = {s.device_width, s.device_height};
  const float d = 100.0f / s.device_resolution;
  s.character_metrics = {6.0f * d, 10.0f * d, 4.0f * d, 4.0f * d};
  s.device_cell = s.character_metrics;
  s.device_cm = s.device_resolution / 32.0f;
  set_text_resolution();
}

// ---- graphics ----

void draw_lines(int n, vp::Words values) {
  // Pieces of the window system's limit that share their end points.
  const int points = std::min(n / 2, static_cast<int>(values.size() / 2));
  std::vector<float> xy;
  int from = 0;
  do {
    const int count = std::min(kLinePoints, points - from);
    if (count < 1) return;
    xy.assign(static_cast<std::size_t>(2 * count), 0.0f);
    for (int k = 0; k < 2 * count; ++k)
      xy[static_cast<std::size_t>(k)] = static_cast<float>(values[static_cast<std::size_t>(2 * from + k)]);
    int c = count;
    wsys::DRAWLINES(c, xy.data());
    from += kLinePoints - 1;
  } while (from < points - 1);
}

void panel_vertex(vp::Words v) {
  if (g_panel.xy.size() >= 2 * static_cast<std::size_t>(kPanelPoints)) return;
  g_panel.xy.push_back(pixel_scale() * real(v, 0));
  g_panel.xy.push_back(pixel_scale() * real(v, 1));
}

void panel(int n, vp::Words v) {
  const vp::IglSta& s = vp::iglsta;
  switch (n) {
    case -1: {
      set_tile_colours(shown(words_at(v, 4)), shown(words_at(v, 7)));
      int tile = static_cast<int>(value(v, 2)), x = p(value(v, 10)), y = p(value(v, 11));
      wsys::SETTILEPAT(tile, x, y);
      g_panel.tile = 1;
      g_panel.xy.clear();
      panel_vertex(v);
      return;
    }
    case 0:
      set_fill_colour(shown(words_at(v, 4)));
      g_panel.tile = 0;
      g_panel.xy.clear();
      panel_vertex(v);
      return;
    case 1: {
      int pattern = s.erase_mode != 0 ? 0 : std::abs(static_cast<int>(value(v, 2)));
      wsys::SETFILLPAT(pattern);
      g_panel.tile = 0;
      g_panel.xy.clear();
      panel_vertex(v);
      return;
    }
    case 2: panel_vertex(v); return;
    case 3: {
      panel_vertex(v);
      int count = static_cast<int>(g_panel.xy.size() / 2);
      if (g_panel.tile == 1) wsys::TILEPOLYGON(count, g_panel.xy.data());
      else wsys::FILLPOLYGON(count, g_panel.xy.data());
      return;
    }
    default: return;
  }
}

void tile_load(vp::Words v) {
  int number = std::abs(static_cast<int>(value(v, 0)));
  if (number > 10000) number -= 10000;
  const int m = std::clamp(static_cast<int>(value(v, 3)), 0, static_cast<int>(v.size() > 4 ? v.size() - 4 : 0));
  const int a = static_cast<int>(value(v, 2)), b = static_cast<int>(value(v, 1));
  std::vector<std::int32_t> words(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k)
    words[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(v[4 + static_cast<std::size_t>(k)]);
  // The store reads whole padded rows: what the words do not cover is 0.
  const std::size_t need = a > 0 && b > 0 && a <= 4096 && b <= 4096
                               ? static_cast<std::size_t>(vp::pattern_row_bytes(a)) * static_cast<std::size_t>(b)
                               : 0;
  std::vector<unsigned char> bytes(std::max(need, words.size() * 4), 0);
  if (!words.empty()) std::memcpy(bytes.data(), words.data(), words.size() * 4);
  int st = 0;
  vp::PATSET(number, a, b, bytes.data(), st);
}

void pictures(int code, int n, vp::Words v) {
  if (code == 49) {
    const int x = p(value(v, 0)), y = p(value(v, 1));
    const std::array<int, 4> box{p(value(v, 3)), p(value(v, 4)), p(value(v, 5)), p(value(v, 6))};
    const float r = real(v, 2), s = vp::VALOF(6), res = vp::iglsta.device_resolution, dev = vp::VALOF(1);
    picture_begin(x, y, r, box, s, res, dev);
  } else if (code == 50) {
    const int count = std::clamp(n, 0, static_cast<int>(v.size()));
    std::vector<std::int32_t> words(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
      words[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(v[static_cast<std::size_t>(k)]);
    picture_data(count, words);
  } else {
    picture_end();
  }
}

void dicer(int code, vp::Words v) {
  int st = 0;
  switch (code) {
    case 46: vp::polydice_begin(st); return;
    case 47: vp::polydice_addpt(real(v, 0), real(v, 1), st); return;
    case 48:
      vp::polydice_output(vp::iglsta.polygon_limit, st);
      vp::polydice_end();
      return;
    default: vp::polydice_close(st); return;
  }
}

// ---- the switch entries ----

void control_entry(int code, int n, vp::Words data) { DCXXXX(code, n, data); }
void graphics_entry(int code, int n, vp::Words values) { DGXXXX(code, n, values); }

const vp::WorkstationDriver kDisplay{control_entry, graphics_entry, DOXXXX, DSXXXX};

const PictureHooks* g_hooks = nullptr;

}  // namespace

void DCXXXX(int code, int n, vp::Words data) {
  vp::IglSta& s = vp::iglsta;
  vp::wsfields.last_function = code;
  switch (code) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16: break;
    case 3:
      std::fputc(7, stderr);
      std::fflush(stderr);
      break;
    case 7: {
      vp::Colour c = words_at(data, 0);
      wsys::RESETCMAP(n, c.data());
      break;
    }
    case 15:
      if (vp::VALHC(4) != 9999) {
        int flag = s.device_qualifier != 0 ? 1 : 0;
        wsys::VMWINCLOSE(flag);
      }
      break;
    case 17:
      if (!open()) return;  // the error stays pending
      break;
    case 35: resize(data); break;
    case 36: wsys::GRACONTEXTRESET(); break;
    default:
      if (code >= 18 && code <= 34) break;
      wsys::CLEARVIEW();
      break;
  }
  vp::IERRNM(1);
}

void DIXXXX(int code, int n, int& count, std::span<int> buttons, std::span<float> points, int& status) {
  vp::IglSta& s = vp::iglsta;
  vp::wsfields.last_function = code;
  count = 0;
  status = 0;
  if (code == 3 || code == 7) {
    if (points.size() >= 2) {
      points[0] = s.positions[0];
      points[1] = s.positions[2];
      count = 1;
    }
    return;
  }
  if (code != 4) return;
  const float k = pixel_scale();
  const int picks = std::clamp(n, 0, static_cast<int>(std::min(buttons.size(), points.size() / 2)));
  for (int i = 0; i < picks; ++i) {
    int button = 0, window = 0;
    float x = 0, y = 0;
    wsys::GETPICKLOCATION(button, x, y, window);
    buttons[static_cast<std::size_t>(i)] = button;
    points[2 * static_cast<std::size_t>(i)] = k != 0.0f ? x / k : 0.0f;
    points[2 * static_cast<std::size_t>(i) + 1] = k != 0.0f ? y / k : 0.0f;
  }
  count = picks;
}

void DGXXXX(int code, int n, vp::Words values) {
  vp::IglSta& s = vp::iglsta;
  vp::WorkstationFields& w = vp::wsfields;
  if (vp::VALHC(1) == 1 && vp::VALHC(2) == 0) return;
  if (code == 42) {
    draw_lines(n, values);
    return;
  }
  w.last_function = code;
  if (code < 1 || code > 57) code = 1;
  switch (code) {
    case 1:
      s.positions[0] = real(values, 0);
      s.positions[2] = real(values, 1);
      w.pen_moved = 1;
      return;
    case 2: {
      int x1 = p(s.positions[0]), y1 = p(s.positions[2]), x2 = p(value(values, 0)), y2 = p(value(values, 1));
      wsys::DRAWLINE(x1, y1, x2, y2);
      w.pen_moved = 0;
      s.positions[0] = real(values, 0);
      s.positions[2] = real(values, 1);
      return;
    }
    case 3: set_line_colour(shown(s.line_colour)); return;
    case 4: return;  // a dash selection changes nothing on the canvas
    case 5:
    case 40:
    case 41:
    case 43:
    case 57: return;
    case 7: set_line_colour(words_at(values, 0)); return;
    case 10: panel(n, values); return;
    case 44: {
      int width = p(value(values, 1));
      wsys::SETLINEWIDTH(width);
      return;
    }
    case 45: {
      int x = p(value(values, 0)), y = p(value(values, 1)), size = p(value(values, 2));
      vp::Colour c = shown(words_at(values, 3));
      wsys::DRAWDOT(x, y, size, c.data());
      return;
    }
    case 46:
    case 47:
    case 48:
    case 55: dicer(code, values); return;
    case 49:
    case 50:
    case 51: pictures(code, n, values); return;
    case 52: {
      int cap = static_cast<int>(value(values, 0));
      wsys::SETVMLINECAP(cap);
      s.pen_cap = static_cast<float>(cap);
      return;
    }
    case 53: {
      int join = static_cast<int>(value(values, 0));
      wsys::SETVMLINEJOIN(join);
      s.pen_join = static_cast<float>(join);
      return;
    }
    case 54: {
      int a = p(value(values, 0)), b = p(value(values, 1)), c = p(value(values, 2)), d = p(value(values, 3));
      wsys::SETCLIPEDGE(a, b, c, d);
      return;
    }
    case 56: tile_load(values); return;
    default:  // 6, 8, 9, 11 to 39
      s.error_origin = 1;
      vp::IGLERR(220, 21);
      return;
  }
}

void DOXXXX(int code, int n, std::span<const std::int32_t> ints, std::span<const float> reals) {
  vp::IglSta& s = vp::iglsta;
  vp::wsfields.last_function = code;
  const float r1 = reals.empty() ? 0.0f : reals[0];
  if (code < 1 || code > 14) code = 1;
  switch (code) {
    case 1: {
      const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), ints.size());
      const float inch = s.device_cm / 254.0f;
      const float gap = s.device_cell[0] != 0.0f ? s.device_cell[2] / s.device_cell[0] : 0.0f;
      const int x = p(s.positions[1]);
      const int y = static_cast<int>(pixel_scale() * (s.device_height - s.positions[3]));
      OFBMTX(ints.first(k), static_cast<int>(k), s.text_spacing, inch * s.device_cell[1], inch * s.device_cell[0],
             s.text_angle, s.text_slant, gap, shown(s.text_colour), x, y);
      return;
    }
    case 3: s.text_angle = r1; return;
    case 4: s.text_slant = r1; return;
    case 5: {
      const float width = r1, height = reals.size() > 1 ? reals[1] : 0.0f;
      const std::array<float, 4>& h = s.character_metrics;
      s.device_cell[0] = width;
      s.device_cell[1] = height;
      s.device_cell[3] = h[1] != 0.0f ? h[3] / h[1] * height : 0.0f;
      if (n == 2) s.device_cell[2] = h[0] != 0.0f ? h[2] / h[0] * width : 0.0f;
      else s.device_cell[2] = reals.size() > 2 ? reals[2] : 0.0f;
      return;
    }
    case 6: {
      int drag = 0;
      wsys::GETDRAGMODE(drag);
      if (vm::ceucchk() > 0 || drag == 1 || OFFNTS(n) != 0) s.error_number = 1;
      return;
    }
    case 7:
      if (ints.size() >= 3) s.text_colour = {ints[0], ints[1], ints[2]};
      return;
    default: return;  // 2, 8 to 14
  }
}

void DSXXXX() { wsys::MAKECURRENT(); }

namespace {

// The marker-recording workstation's window is the display's.
const vp::MarkerWindow kMarkerWindow{[](int qualifier) {
                                       int kind = qualifier, st = 0;
                                       wsys::VMWININIT(kind, st);
                                       if (st == 0) wsys::RASINI(st);
                                       return st;
                                     },
                                     [](const vp::Colour& line, const vp::Colour& fill) {
                                       set_line_colour(line);
                                       set_fill_colour(fill);
                                     }};

}  // namespace

void install_display_workstation() {
  vp::set_workstation(kDisplaySwitch, &kDisplay);
  vp::set_marker_window(&kMarkerWindow);
  // The tiles the window system fills with are the ones this workstation
  // loaded into the pattern store.
  wsys::graphics_callbacks().patbm_get = [](int n, int flags, int& columns, int& rows, unsigned char* buffer) {
    return vp::patbm_get(n, flags, columns, rows,
                         std::span<unsigned char>(buffer, buffer != nullptr ? wsys::kPatternBufferBytes : 0));
  };
}

bool display_current() {
  const int sw = vp::iglsta.device_switch;
  return sw == kDisplaySwitch || sw > 109;
}

// ---- picture hooks ----

void set_picture_hooks(const PictureHooks* hooks) { g_hooks = hooks; }

void picture_query(int& flag) { flag = g_hooks != nullptr && g_hooks->query != nullptr ? g_hooks->query() : 0; }

void picture_begin(const int& x, const int& y, const float& r, const std::array<int, 4>& box, const float& s,
                   const float& res, const float& dev) {
  if (g_hooks != nullptr && g_hooks->begin != nullptr)
    g_hooks->begin(x, y, static_cast<double>(r), box.data(), static_cast<double>(s), static_cast<double>(res),
                   static_cast<double>(dev));
}

void picture_data(const int& n, std::span<const std::int32_t> words) {
  constexpr int kRoom = 4096;
  std::string field(kRoom, ' ');
  // No more words are read than were given; what passes the buffer is cut.
  const int count = std::clamp(n, 0, static_cast<int>(std::min<std::size_t>(words.size(), kRoom / 4)));
  vm::STRCH(words.data(), 4 * count, vm::FStr(field.data(), kRoom));
  std::array<char, kRoom + 1> text{};
  vm::f772c(field.data(), kRoom, text.data(), kRoom + 1);
  if (g_hooks != nullptr && g_hooks->data != nullptr) g_hooks->data(text.data());
}

void picture_end() {
  if (g_hooks != nullptr && g_hooks->end != nullptr) g_hooks->end();
}

}  // namespace mc
