// The hardcopy workstation: the kernel's control codes, primitives and text
// handed to the update-driver switch in the driver's raster units, with the
// colours of the 1041 colour module.
#include "vplib/hardcopy/update_workstation.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mapcomp/device_colours.hpp"
#include "polydice/polydice.hpp"
#include "vmbase/codepage.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr int kHardcopySwitch = 107;
constexpr int kPanelPoints = 5000;

// The panel being built: x, y pairs of pixels.
std::vector<std::int32_t> g_panel;

double value(Words v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }
float real(Words v, std::size_t i) { return static_cast<float>(value(v, i)); }
float pixel_scale() { return iglsta.device_resolution / 100.0f; }
int p(double v) { return static_cast<int>(pixel_scale() * static_cast<float>(v)); }

Colour words_at(Words v, std::size_t i) {
  return {static_cast<std::int32_t>(value(v, i)), static_cast<std::int32_t>(value(v, i + 1)),
          static_cast<std::int32_t>(value(v, i + 2))};
}

Colour colour_index(int i) {
  Colour c{};
  int st = 0;
  HDWCLR(i, c, st);
  return c;
}

bool held() {
  int flag = 0;
  return vok::PLTQHL(flag) != 0;
}

// The words of a bitmap as the bytes they hold.
std::vector<std::uint8_t> word_bytes(Words v, std::size_t from, int count) {
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), v.size() > from ? v.size() - from : 0);
  std::vector<std::int32_t> words(n);
  for (std::size_t k = 0; k < n; ++k) words[k] = static_cast<std::int32_t>(v[from + k]);
  std::vector<std::uint8_t> bytes(4 * n);
  if (n > 0) std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

void open() {
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  DUMTRM();
  DeviceValues v{};
  UPDBGN(v);
  const float width = v[0], height = v[1], resolution = v[2];
  s.device_resolution = width <= height ? width : height;
  if (!(s.device_resolution > 0.0f)) s.device_resolution = 1.0f;  // a driver without a page
  s.shade_colour = colour_index(1);
  w.graphic_input = static_cast<int>(v[3]);
  w.pen_moved = w.polar_move = 0;
  s.device_groups = 1;
  s.device_fills = static_cast<int>(v[4]);
  s.fill_outline = 0;
  s.fill_pattern = s.device_pattern = 24;
  s.device_panels = 1;
  s.polygon_limit = static_cast<int>(v[15]);
  s.device_tiles = static_cast<int>(v[16]);
  s.tile_outline = 0;
  s.fill_tile = 0;
  s.tile_background = colour_index(0);
  s.device_polylines = 1;
  s.pen_widths = {0.0f, 0.0f};
  s.device_width = width / s.device_resolution * 100.0f;
  s.device_height = height / s.device_resolution * 100.0f;
  s.device_extent = {s.device_width, s.device_height};
  s.hardware_dashes = v[5] != 0.0f ? 999999999 : 0;
  const bool text = v[7] != 0.0f;
  s.text_quality_words = text ? std::array<int, 4>{1, 2, 3, 3} : std::array<int, 4>{1, 4, 4, 4};
  s.line_colour = s.text_colour = colour_index(0);
  int st = 0;
  mc::COLOR1041OPEN(v[10] != 0.0f ? 2 : 1, static_cast<int>(v[11]), static_cast<int>(v[12]), static_cast<int>(v[13]),
                    st);
  s.device_cm = resolution > 0.0f ? s.device_resolution / resolution * 2.54f : 2.54f;
  const float h = 0.07f / (s.device_cm / 254.0f);
  s.character_metrics = {0.6f * h, h, 0.4f * h, 0.4f * h};
  s.device_cell = s.character_metrics;
  const int flag = text ? 1 : 0;
  w.text_capabilities = {flag, flag, flag};
  w.text_device_words = {flag, flag};
  s.device_rotates_text = s.device_scales_text = s.device_slants_text = flag;
  s.highest_device_font = 1;
  s.marker_colour = colour_index(0);
  s.device_fills = static_cast<int>(v[4]);
  s.device_dots = static_cast<int>(v[8]);
  s.device_pictures = static_cast<int>(v[9]);
}

void restart(Words v) { g_panel.assign({p(value(v, 0)), p(value(v, 1))}); }

void append(Words v) {
  if (g_panel.size() >= 2 * static_cast<std::size_t>(kPanelPoints)) return;
  g_panel.push_back(p(value(v, 0)));
  g_panel.push_back(p(value(v, 1)));
}

void panel(int n, Words v) {
  switch (n) {
    case -1:
      UPDSTL(static_cast<int>(value(v, 2)), p(value(v, 11)), p(value(v, 10)), words_at(v, 4), words_at(v, 7));
      restart(v);
      return;
    case 0:
      UPDFCL(words_at(v, 4));
      UPDPNB(static_cast<int>(value(v, 3)));
      restart(v);
      return;
    case 1:
      UPDFPT(static_cast<int>(value(v, 2)));
      UPDPNB(static_cast<int>(value(v, 3)));
      restart(v);
      return;
    case 2: append(v); return;
    case 3:
      append(v);
      if (!held()) UPDPLG(static_cast<int>(g_panel.size() / 2), g_panel);
      return;
    default: return;
  }
}

void dicer(int code, Words v) {
  int st = 0;
  switch (code) {
    case 46: polydice_begin(st); return;
    case 47: polydice_addpt(real(v, 0), real(v, 1), st); return;
    case 48:
      polydice_output(iglsta.polygon_limit, st);
      polydice_end();
      return;
    default: polydice_close(st); return;
  }
}

void text(int n, std::span<const std::int32_t> ints) {
  const IglSta& s = iglsta;
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), ints.size());
  if (k < 1 || (k == 1 && ints[0] == 32)) return;
  const float x = s.device_clips != 0 ? s.positions[1] : s.positions[0];
  const float y = s.device_clips != 0 ? s.positions[3] : s.positions[2];
  const float height = pixel_scale() * s.device_cell[1], width = pixel_scale() * s.device_cell[0];
  const float ratio = s.device_cell[0] != 0.0f ? s.device_cell[2] / s.device_cell[0] : 0.0f;
  const Colour colour = s.erase_mode != 0 ? Colour{0, 0, 0} : s.text_colour;
  std::string chars;
  UIOITS(static_cast<int>(std::min<std::size_t>(k, 320)), ints, chars);
  chars.resize(320, ' ');
  int count = 0;
  vm::CPGCNVTUN(chars, static_cast<int>(std::min<std::size_t>(k, 320)), count);
  // The driver gets the characters of the text, not the blanks that fill
  // the work text to its length.
  const std::size_t shown = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(chars.size())));
  UPDTXT(std::string_view(chars).substr(0, shown), count, s.text_spacing, height, width, s.text_angle, s.text_slant,
         ratio, colour, p(x), p(y));
}

void control_entry(int code, int n, Words data) { DCUPDD(code, n, data); }
void graphics_entry(int code, int n, Words values) { DGUPDD(code, n, values); }

const WorkstationDriver kHardcopy{control_entry, graphics_entry, DOUPDD, DSUPDD};

}  // namespace

void DCUPDD(int code, int n, Words data) {
  wsfields.last_function = code;
  if (code == 2) UPDCLR();
  else if (code == 7) mc::COLOR1041DEFINE(n, words_at(data, 0));
  else if (code == 15) UPDEND();
  else if (code == 17) open();
  else if (code == 1 || code < 1 || code > 36) UPDFLS();
}

void DIUPDD(int code, int n, int& count, std::span<int> buttons, std::span<float> points, int& status) {
  const IglSta& s = iglsta;
  wsfields.last_function = code;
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
    int button = 0, x = 0, y = 0;
    UPDINQ(button, x, y);
    buttons[static_cast<std::size_t>(i)] = button;
    points[2 * static_cast<std::size_t>(i)] = k != 0.0f ? static_cast<float>(x) / k : 0.0f;
    points[2 * static_cast<std::size_t>(i) + 1] = k != 0.0f ? static_cast<float>(y) / k : 0.0f;
  }
  count = picks;
}

void DGUPDD(int code, int n, Words values) {
  IglSta& s = iglsta;
  WorkstationFields& w = wsfields;
  w.last_function = code;
  if (code < 1 || code > 57) code = 1;
  const float x = real(values, 0), y = real(values, 1);
  switch (code) {
    case 1:
      s.positions[0] = x;
      s.positions[2] = y;
      w.pen_moved = 1;
      return;
    case 2: {
      const std::int32_t xy[4] = {p(s.positions[0]), p(s.positions[2]), p(x), p(y)};
      UPDLIN(2, xy);
      if (!held()) w.pen_moved = 0;
      s.positions[0] = x;
      s.positions[2] = y;
      return;
    }
    case 4: UPDDSH(n); return;
    case 5:
      if (!held()) UPDMRK(p(x), p(y), n, p(s.device_cell[1]), static_cast<int>(s.text_angle));
      s.positions[0] = x;
      s.positions[2] = y;
      return;
    case 7: UPDLCL(words_at(values, 0)); return;
    case 10: panel(n, values); return;
    case 40: UPDGRB(); return;
    case 41: UPDGRE(); return;
    case 42: {
      const int points = std::min(n / 2, static_cast<int>(values.size() / 2));
      if (points < 1) return;
      std::vector<std::int32_t> xy(2 * static_cast<std::size_t>(points));
      for (std::size_t k = 0; k < xy.size(); ++k) xy[k] = p(values[k]);
      if (!held()) UPDLIN(points, xy);
      s.positions[0] = static_cast<float>(values[xy.size() - 2]);
      s.positions[2] = static_cast<float>(values[xy.size() - 1]);
      return;
    }
    case 44: UPDLWD(p(value(values, 1))); return;
    case 45: UPDDOT(p(x), p(y), p(value(values, 2)), words_at(values, 3)); return;
    case 46:
    case 47:
    case 48:
    case 55: dicer(code, values); return;
    case 49: UPDEPB(p(x), p(y), real(values, 2), p(value(values, 3))); return;
    case 50: {
      const int count = std::clamp(n, 0, static_cast<int>(values.size()));
      std::vector<std::int32_t> words(static_cast<std::size_t>(count));
      for (std::size_t k = 0; k < words.size(); ++k) words[k] = static_cast<std::int32_t>(values[k]);
      UPDEPD(count, words);
      return;
    }
    case 51: UPDEPE(); return;
    case 52: UPDCAP(static_cast<int>(value(values, 0))); return;
    case 53: UPDJON(static_cast<int>(value(values, 0))); return;
    case 54: UPDCLP(p(value(values, 0)), p(value(values, 2)), p(value(values, 1)), p(value(values, 3))); return;
    case 56: {
      int number = std::abs(static_cast<int>(value(values, 0)));
      if (number > 10000) number -= 10000;
      const std::vector<std::uint8_t> bits = word_bytes(values, 4, static_cast<int>(value(values, 3)));
      UPDTLD(number, static_cast<int>(value(values, 2)), static_cast<int>(value(values, 1)), bits);
      return;
    }
    case 57: UPDHTX(p(value(values, 0)), p(value(values, 1)), p(value(values, 2)), p(value(values, 3))); return;
    default: return;  // 3, 6, 8, 9, 11 to 39, 43
  }
}

void DOUPDD(int code, int n, std::span<const std::int32_t> ints, std::span<const float> reals) {
  IglSta& s = iglsta;
  wsfields.last_function = code;
  const float r1 = reals.empty() ? 0.0f : reals[0];
  if (code < 1 || code > 14) code = 1;
  switch (code) {
    case 1: text(n, ints); return;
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
      int st = 0;
      UPDFNT(n, st);
      if (st != 0) s.error_number = 1;
      return;
    }
    case 7:
      if (ints.size() >= 3) s.text_colour = {ints[0], ints[1], ints[2]};
      return;
    default: return;
  }
}

void DSUPDD() {}

void install_hardcopy_workstation() {
  set_workstation(kHardcopySwitch, &kHardcopy);
  set_device_escape(&UPDESC);
}

}  // namespace vp
