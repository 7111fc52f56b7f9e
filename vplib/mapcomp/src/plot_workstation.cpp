// The plot-file workstation (device switch 102, device model 1039): the
// drawing becomes plot-file records in inches. While plot copying is on the
// device switch also sends every request of another device here first.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "mapcomp/mapcomp.hpp"
#include "vplib/kernel.hpp"
#include "voklib/page_state.hpp"
#include "vplib/workstations.hpp"

namespace mc {

namespace {

constexpr int kPlotSwitch = 102;

struct PlotPens {
  int line = 0, text = 0, last = 0;
};
PlotPens g_pens;

// Colour words reach the table with the halves of each word swapped.
int colour_index(vp::Colour words) {
  for (std::int32_t& w : words) {
    const auto u = static_cast<std::uint32_t>(w);
    w = static_cast<std::int32_t>((u << 16) | (u >> 16));
  }
  int index = 0;
  DEVCLX(words, index);
  return index;
}

vp::Colour colour_of(vp::Words v, std::size_t at) {
  auto w = [&](std::size_t i) { return i < v.size() ? static_cast<std::int32_t>(v[i]) : 0; };
  return {w(at), w(at + 1), w(at + 2)};
}

double value(vp::Words v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

float inches(double gdu) { return static_cast<float>(vp::iglsta.device_cm / 254.0 * gdu); }

bool held() {
  int flag = 0;
  return vok::PLTQHL(flag) != 0;
}

void use_pen(int pen) {
  if (pen != g_pens.last && !held()) {
    PLTPEN(pen);
    g_pens.last = pen;
  }
}

void refuse(int f, int e) {
  vp::iglsta.error_origin = 1;
  vp::IGLERR(f, e);
}

}  // namespace

namespace {

void open(int variant) {
  vp::IglSta& s = vp::iglsta;
  vp::WorkstationFields& w = vp::wsfields;
  vp::DUMTRM();
  int table = 0;
  DEVCLI(table);
  vp::Colour zero{};
  int st = 0;
  vp::HDWCLR(0, zero, st);
  s.line_colour = s.text_colour = s.shade_colour = zero;
  s.highest_device_font = 1;
  s.text_quality_words = {1, 2, 3, 4};
  int count = 0;
  std::array<int, 3> size{};
  vp::DVISIZ(count, size);
  const float width = static_cast<float>(size[1]), height = static_cast<float>(size[2]);
  const float resolution = count > 0 ? static_cast<float>(count) : 1.0f;
  if (width > 0.0f && height > 0.0f) {
    if (width < height) {
      s.device_resolution = width;
      s.device_cm = width / resolution * 2.54f;
      s.device_width = 100.0f;
      s.device_height = height / width * 100.0f;
    } else {
      s.device_resolution = height;
      s.device_cm = height / resolution * 2.54f;
      s.device_height = 100.0f;
      s.device_width = width / height * 100.0f;
    }
    s.device_fills = variant % 4 == 2 ? 1 : 0;
    s.polygon_limit = s.device_fills == 1 ? 5000 : 0;
    s.device_panels = 1;
  } else {
    s.device_height = 100.0f;
    const int r = variant % 4;
    if (variant > 4) {
      s.device_width = 370.37f;
      s.device_resolution = 27000.0f;
      s.device_cm = 137.16f;
    } else if (r == 1 || r == 2) {
      s.device_width = 310.3f;
      s.device_resolution = 17400.0f;
      s.device_cm = 88.392f;
    }
    if (r == 2) {
      s.device_fills = 1;
      s.polygon_limit = 5000;
      s.device_panels = 1;
    }
  }
  s.device_extent = {s.device_width, s.device_height};
  const float h = 0.07f / (s.device_cm / 254.0f);
  s.character_metrics = {0.6f * h, h, 0.4f * h, 0.4f * h};
  s.device_cell = s.character_metrics;
  g_pens = PlotPens{};
  w.text_capabilities[0] = w.text_capabilities[1] = 1;
  w.pen_moved = 0;
  w.graph_mode = 0;
  s.transform_changed = 1;
  PLTBEG();
  PLTPLT(0.0f, 0.0f, 3);
}

}  // namespace

void DC1039(int icode, int n, vp::Words v) {
  vp::IglSta& s = vp::iglsta;
  if (icode < 1 || icode > 36) {
    refuse(613, 1);
    return;
  }
  vp::wsfields.last_function = icode;
  if (icode == 7) {
    DEVCLD(n, colour_of(v, 0));
  } else if (icode == 15) {
    PLTPLT(0.0f, 0.0f, 999);
  } else if (icode == 16 || icode == 1) {
    const double home[2] = {s.viewport_rect[1], s.viewport_rect[2] - (s.device_cell[3] + s.device_cell[1])};
    DG1039(1, 2, home);
    s.positions[1] = static_cast<float>(home[0]);
    s.positions[3] = static_cast<float>(home[1]);
    vp::wsfields.polar_move = 0;
  } else if (icode == 17) {
    open(s.device_qualifier);
  }
}

namespace {

void panel_pen(vp::Words v) {
  if (value(v, 3) == 1.0 && g_pens.line != g_pens.last) use_pen(g_pens.line);
}

}  // namespace

void DG1039(int icode, int n, vp::Words v) {
  vp::IglSta& s = vp::iglsta;
  vp::WorkstationFields& w = vp::wsfields;
  // The device clip box that every viewport change sends: the kernel has
  // clipped the drawing already and a plot file keeps no clip box.
  if (icode == 54) {
    w.last_function = icode;
    return;
  }
  if (icode < 1 || icode > 42) {
    refuse(614, 1);
    return;
  }
  if ((icode >= 3 && icode <= 6) || icode == 8 || icode == 9 || (icode >= 11 && icode <= 41)) {
    refuse(614, 11);
    return;
  }
  w.last_function = icode;
  switch (icode) {
    case 1:
      s.positions[0] = static_cast<float>(value(v, 0));
      s.positions[2] = static_cast<float>(value(v, 1));
      w.pen_moved = 1;
      return;
    case 2:
      if (w.pen_moved != 0) {
        use_pen(g_pens.line);
        PLTPLT(inches(s.positions[0]), inches(s.positions[2]), 3);
        w.pen_moved = 0;
      }
      PLTPLT(inches(value(v, 0)), inches(value(v, 1)), 2);
      s.positions[0] = static_cast<float>(value(v, 0));
      s.positions[2] = static_cast<float>(value(v, 1));
      return;
    case 7: {
      const int pen = colour_index(colour_of(v, 0));
      g_pens.line = pen == 0 ? 1 : pen;
      return;
    }
    case 10:
      if (n == 0) {
        panel_pen(v);
        PLTPLT(static_cast<float>(colour_index(colour_of(v, 4))), static_cast<float>(value(v, 3)), 10);
        PLTPLT(inches(value(v, 0)), inches(value(v, 1)), 11);
      } else if (n == 1) {
        panel_pen(v);
        PLTPLT(static_cast<float>(value(v, 2)), static_cast<float>(value(v, 3)), 10);
        PLTPLT(inches(value(v, 0)), inches(value(v, 1)), 11);
      } else if (n == 2) {
        PLTPLT(inches(value(v, 0)), inches(value(v, 1)), 11);
      } else if (n == 3) {
        PLTPLT(inches(value(v, 0)), inches(value(v, 1)), 12);
      }
      return;
    case 42: {
      const std::size_t points = std::min<std::size_t>(n > 0 ? static_cast<std::size_t>(n) / 2 : 0, v.size() / 2);
      if (points == 0) return;
      use_pen(g_pens.line);
      PLTPLT(inches(v[0]), inches(v[1]), 3);
      for (std::size_t i = 1; i < points; ++i) PLTPLT(inches(v[2 * i]), inches(v[2 * i + 1]), 2);
      s.positions[0] = static_cast<float>(v[2 * points - 2]);
      s.positions[2] = static_cast<float>(v[2 * points - 1]);
      w.pen_moved = 0;
      return;
    }
    default: return;
  }
}

void DO1039(int function, int n, std::span<const std::int32_t> ints, std::span<const float> reals) {
  vp::IglSta& s = vp::iglsta;
  if (function < 1 || function > 7) {
    refuse(615, 1);
    return;
  }
  if (n < 0) {
    refuse(615, 2);
    return;
  }
  vp::wsfields.last_function = function;
  const float r1 = reals.size() > 0 ? reals[0] : 0.0f, r2 = reals.size() > 1 ? reals[1] : 0.0f;
  switch (function) {
    case 1: {
      use_pen(g_pens.text);
      if (n >= 1) {
        std::string text;
        const int count = std::min<int>(n, static_cast<int>(ints.size()));
        vp::UIOITS(std::min(count, 128), ints, text);
        PLTSYM(inches(s.positions[1]), inches(s.positions[3]), inches(s.device_cell[1]), text,
               s.text_angle * 180.0f / 3.14159265f, std::min(count, 128));
      }
      return;
    }
    case 2: vp::COMMOT(n, ints); return;
    case 3: s.text_angle = r1; return;
    case 4:
      s.error_origin = 0;
      vp::IGLERR(615, 11);
      return;
    case 5: {
      const std::array<float, 4>& h = s.character_metrics;
      s.device_cell[0] = r1;
      s.device_cell[1] = r2;
      s.device_cell[3] = h[1] != 0.0f ? h[3] / h[1] * r2 : 0.0f;
      if (n == 2) s.device_cell[2] = h[0] != 0.0f ? h[2] / h[0] * r1 : 0.0f;
      else s.error_number = 1;
      if (h[1] != 0.0f && std::fabs(r1 - h[0] / h[1] * r2) > s.epsilon) s.error_number = 1;
      return;
    }
    case 6:
      if (s.text_font < 0 || s.text_font > s.highest_device_font) refuse(615, 21);
      return;
    case 7: {
      const vp::Colour c{ints.size() > 0 ? ints[0] : 0, ints.size() > 1 ? ints[1] : 0, ints.size() > 2 ? ints[2] : 0};
      const int pen = colour_index(c);
      g_pens.text = pen == 0 ? 1 : pen;
      return;
    }
  }
}

namespace {

const vp::WorkstationDriver kPlotDriver{DC1039, DG1039, DO1039, nullptr};

}  // namespace

void install_plot_workstation() { vp::set_workstation(kPlotSwitch, &kPlotDriver); }

}  // namespace mc
