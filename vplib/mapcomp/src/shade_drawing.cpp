// Shade drawing: the polygon back end, device pattern, solid and tile fills,
// hatching with full and dashed lines, and patterns of dots and markers.
#include "mapcomp/shade_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing_passes.hpp"
#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "projectsys/prjcmn.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/marker_buffer.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/random.hpp"

namespace mc {
namespace {

int g_plot_hold = 1;  // 1 while no pass holds plot recording

}  // namespace

ShadeRow shade_row_record(const vp::ShadeRecord& r, float s) {
  ShadeRow row;
  row.type = r.w[vp::kShType];
  row.pattern = r.w[vp::kShPattern];
  row.colour = vp::shade_colour_words(r, vp::kShColour);
  row.dash = r.w[vp::kShInt1];
  row.marker = r.w[vp::kShInt2];
  row.angle = vp::shade_real(r, vp::kShReal1);
  row.size = {s * vp::shade_real(r, vp::kShDist1), s * vp::shade_real(r, vp::kShDist1 + 1)};
  row.gap = {s * vp::shade_real(r, vp::kShDist1 + 2), s * vp::shade_real(r, vp::kShDist1 + 3)};
  row.offset = {s * vp::shade_real(r, vp::kShDist1 + 4), s * vp::shade_real(r, vp::kShDist1 + 5)};
  row.marker_angle = vp::shade_real(r, vp::kShReal2);
  row.marker_offset = {s * vp::shade_real(r, vp::kShDist7), s * vp::shade_real(r, vp::kShDist7 + 1)};
  row.pen = vp::shade_real(r, vp::kShPen);
  row.cap = r.w[vp::kShInt3];
  row.join = r.w[vp::kShInt4];
  row.background = vp::shade_colour_words(r, vp::kShColour2);
  row.tile = r.tile;
  return row;
}

namespace {

void fill_polygon(int n, std::span<const float> x, std::span<const float> y) {
  if (n < 1000) {
    vp::PANEL(n, x, y);
    return;
  }
  vp::POLSTR();
  for (int i = 0; i < n; ++i) vp::POLEDG(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
  vp::POLEND();
}

void segment(float x0, float y0, float x1, float y1) {
  record_call("HATCH " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
              std::to_string(y1));
  vp::MOVE(x0, y0);
  vp::DRAW(x1, y1);
}

// The most crossings one hatch line may have.
constexpr std::size_t kMaxSlices = 2000;

// The crossings of the line v = VL with the polygon's segments, in
// descending order, with pairs closer than 1e-4 dropped (a line through a
// vertex, and the island connections, which are passed twice). More than
// kMaxSlices crossings end the run.
void slices(std::span<const double> u, std::span<const double> v, double vl, std::vector<double>& kept,
            std::vector<double>& work) {
  work.clear();
  for (std::size_t i = 0; i + 1 < u.size(); ++i) {
    const double ua = u[i], va = v[i], ub = u[i + 1], vb = v[i + 1];
    if (!((va <= vl && vl < vb) || (vb <= vl && vl < va))) continue;
    if (work.size() == kMaxSlices) vm::FATAL("Slice array overflow");
    work.push_back(va == vb ? (ua + ub) / 2.0 : ua - (va - vl) * (ua - ub) / (va - vb));
  }
  std::stable_sort(work.begin(), work.end(), std::greater<>());
  kept.clear();
  for (std::size_t i = 0; i < work.size();) {
    if (i + 1 < work.size() && work[i] - work[i + 1] <= 1.0E-4) {
      i += 2;
      continue;
    }
    kept.push_back(work[i++]);
  }
}

void hatch(int n, std::span<const float> x, std::span<const float> y, const ShadeRow& row, double c, double s,
           double w1, double w2, double pw, double p1, double p2) {
  // Thick lines: as few strokes as cover the width, overlapping by a
  // quarter of the pen width scaled by the angle.
  double step = 0.0;
  int strokes = 1;
  if (w2 > pw) {
    const double cm = std::max(std::fabs(s), std::fabs(c));
    step = cm * cm * pw * 0.75;
    if (step > 0.0) {
      strokes = static_cast<int>(w2 / step) + 1;
      step = w2 / strokes;
    }
  }
  std::vector<double> u(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
  double umin = 1.0E32, vmin = 1.0E32, vmax = -1.0E32;
  for (std::size_t i = 0; i < u.size(); ++i) {
    u[i] = x[i] * c + y[i] * s;
    v[i] = -x[i] * s + y[i] * c;
    umin = std::min(umin, u[i]);
    vmin = std::min(vmin, v[i]);
    vmax = std::max(vmax, v[i]);
  }
  vmin -= p2;
  vmax += p2;
  double v0 = std::trunc(vmin / p2) * p2 + row.offset[1];
  const double u0 = p1 > 0.0 ? std::trunc(umin / p1) * p1 + row.offset[0] : 0.0;
  while (v0 < vmin) v0 += p2;
  const auto page = [&](double uu, double vv) {
    return std::pair<float, float>{static_cast<float>(uu * c - vv * s), static_cast<float>(uu * s + vv * c)};
  };
  const auto draw = [&](double a, double b, double vl) {
    const auto [xa, ya] = page(a, vl);
    const auto [xb, yb] = page(b, vl);
    segment(xa, ya, xb, yb);
  };
  std::vector<double> kept, work;
  int direction = 0;
  const long lines = static_cast<long>(std::floor((vmax - v0) / p2)) + 1;
  for (long line = 0; line < lines; ++line) {
    const double vline = v0 + static_cast<double>(line) * p2;
    for (int k = 0; k < strokes; ++k) {
      const double vl = vline + k * step;
      slices(u, v, vl, kept, work);
      const std::size_t m = kept.size();
      for (std::size_t j = 0; j + 1 < m; j += 2) {
        const double a = direction == 0 ? kept[j] : kept[m - j - 1];
        const double b = direction == 0 ? kept[j + 1] : kept[m - j - 2];
        if (row.type == 2) {
          draw(a, b, vl);
          continue;
        }
        // Dashes of length W1 every P1 from U0, so that they line up
        // across lines.
        const double ph = (a - u0) - p1 * std::floor((a - u0) / p1);
        if (direction == 1) {
          if (w1 > ph) draw(a, std::min(a + w1 - ph, b), vl);
          const double t0 = a + p1 - ph;
          const long count = static_cast<long>((b - t0 + p1) / p1);
          for (long i = 0; i < count; ++i) {
            const double t = t0 + static_cast<double>(i) * p1;
            if (t < b) draw(t, std::min(t + w1, b), vl);
          }
        } else {
          double t = 0.0, e = 0.0;
          if (w1 > ph) {
            t = a;
            e = a - ph;
          } else {
            t = a - (ph - w1);
            e = t - w1;
          }
          if (b > t) continue;
          draw(t, std::max(e, b), vl);
          const double g1 = p1 - w1;
          const double t0 = e - g1;
          const long count = static_cast<long>((b - t0 - p1) / -p1);
          for (long i = 0; i < count; ++i) {
            const double tt = t0 - static_cast<double>(i) * p1;
            if (tt > b) draw(tt, std::max(tt - w1, b), vl);
          }
        }
      }
      direction = 1 - direction;
    }
  }
}

// The dot and marker patterns: the marker is recorded once, relative to an
// origin, and stamped at every cell of the rotated lattice; a stamp wholly
// inside is drawn as it is, one across the outline is clipped to the rings.
void draw_pattern(int n, std::span<const float> x, std::span<const float> y,
                  const std::vector<std::array<int, 2>>& rings, const ShadeRow& row, double c, double s, double w1,
                  double w2, double wm, float pw, double p1, double p2, int& status) {
  double umin = 1.0E32, umax = -1.0E32, vmin = 1.0E32, vmax = -1.0E32;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const double u = x[i] * c + y[i] * s, v = -x[i] * s + y[i] * c;
    umin = std::min(umin, u);
    umax = std::max(umax, u);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  const double px = (static_cast<double>(page_value(9)) + page_value(11)) / 2.0;
  const double py = (static_cast<double>(page_value(10)) + page_value(12)) / 2.0;
  MarkerRecord marker;
  marker.font = row.marker;
  marker.character = row.pattern;
  marker.colour = row.colour;
  marker.size_x = static_cast<float>(w1);
  marker.size_y = static_cast<float>(w2);
  marker.angle = row.marker_angle;
  marker.offset_x = row.marker_offset[0];
  marker.offset_y = row.marker_offset[1];
  marker.pen = pw;
  marker.cap = row.cap;
  marker.join = row.join;
  const bool dots = row.type == 4 || row.type == 5;
  const bool jitter = row.type == 5 || row.type == 7;

  // The marker's primitives, recorded once.
  vp::PLTHLD(1);
  int dev1 = 0, dev2 = 0;
  vp::MRKCPON(dev1, dev2);
  vp::mrkbuf_set_origin(px - page_value(9), py - page_value(10));
  int st = 0;
  if (dots) vp::mrkbuf_add_circle(static_cast<float>(wm), row.colour);
  else CMKDRW(px, py, marker, st);
  vp::MRKCPOF(dev1, dev2);
  vp::Colour zero{};
  vp::HDWCLR(0, zero, st);
  vp::MRKCLR(zero);
  vp::PLTHLD(0);

  vmin -= p2;
  vmax += p2;
  umin -= p1;
  umax += p1;
  const double v0 = std::trunc(vmin / p2) * p2 + row.offset[1];
  const double u0 = std::trunc(umin / p1) * p1 + row.offset[0];
  if (jitter) vm::ERAND(static_cast<int>(u0 * 10.0) + 1);
  const long lines = static_cast<long>((vmax - v0 + p2) / p2);
  const long cells = static_cast<long>((umax - u0 + p1) / p1);
  std::vector<vp::RingRange> ranges(rings.begin(), rings.end());
  for (long iv = 0; iv < lines; ++iv) {
    const double v = v0 + static_cast<double>(iv) * p2;
    for (long iu = 0; iu < cells; ++iu) {
      const double u = u0 + static_cast<double>(iu) * p1;
      double xp = u * c - v * s, yp = u * s + v * c;
      if (jitter) {
        xp += (vm::ERAND(0) - 0.5) * p1 * 0.75;
        yp += (vm::ERAND(0) - 0.5) * p2 * 0.75;
      }
      const auto fx = static_cast<float>(xp), fy = static_cast<float>(yp);
      int where = -1;
      vp::mrkbuf_overlaps(n, x, y, fx, fy, where);
      if (where == 1) {
        record_call("STAMP " + std::to_string(fx) + " " + std::to_string(fy));
        if (dots) vp::DRWDOT(fx, fy, static_cast<float>(wm), row.colour);
        else CMKDRW(xp, yp, marker, st);
      } else if (where == 0) {
        record_call("CLIPPED " + std::to_string(fx) + " " + std::to_string(fy));
        vp::TILPAN(0, 0);
        vp::SHDCLR(row.colour);
        vp::FILPAN(0, 0);
        vp::mrkbuf_draw(n, x, y, fx, fy, ranges, static_cast<int>(ranges.size()), status);
        if (status == -1) {
          vp::mrkbuf_free();
          return;
        }
      }
    }
  }
  vp::mrkbuf_free();
}

}  // namespace

void CSHDRW(int n, std::span<float> x, std::span<float> y, const ShadeRow& row, int& status) {
  n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  if (n < 4 || (n == 4 && x[1] == x[2] && y[1] == y[2]) || row.type == 0) return;
  const bool pattern = row.type >= 4 && row.type <= 7;
  std::vector<std::array<int, 2>> rings;
  if (pattern) rings = repair_rings(n, x, y);
  const auto xs = x.first(static_cast<std::size_t>(n));
  const auto ys = y.first(static_cast<std::size_t>(n));
  if (row.type == 1 || row.type == 8) {
    vp::TILPAN(0, 0);
    vp::Colour colour = row.colour;
    int st = 0;
    if (row.type == 1) vp::HDWCLR(0, colour, st);
    vp::SHDCLR(colour);
    vp::FILPAN(row.type == 1 ? row.pattern : 0, 0);
    record_call("FILL " + std::to_string(row.type) + " " + std::to_string(n));
    fill_polygon(n, xs, ys);
    return;
  }
  if (row.type >= 9 && row.type <= 11) {
    std::array<char, 16> name = row.tile;
    int slot = 0;
    CSHTLD(name, slot);
    vp::SHDCLR(row.colour);
    vp::TILBCL(row.background);
    vp::FILPAN(0, 0);
    const int number = row.type == 9 ? -slot : row.type == 10 ? slot : slot + 10000;
    vp::TILPAN(number, 0);
    vp::TILSIZ(row.size[0], row.size[1]);
    record_call("FILL " + std::to_string(row.type) + " " + std::to_string(n) + " TILE " + std::to_string(number));
    fill_polygon(n, xs, ys);
    return;
  }
  if (row.size[1] + row.gap[1] <= 0.0f || row.size[0] + row.gap[0] < 0.0f) return;
  const double rotation = static_cast<int>(map_value(5)) == 2 ? map_value(6) : 0.0;
  vp::LINCLR(row.colour);
  vp::DASHPT(row.dash);
  const double angle = (row.angle + vp::VALCSH(14) + rotation) * 0.0174533;
  const double c = std::cos(angle), s = std::sin(angle);
  const float current = vp::PENGET();
  const double w1 = row.size[0] > 0.0f ? row.size[0] : current;
  const double w2 = row.size[1] > 0.0f ? row.size[1] : current;
  const double wm = std::max(w1, w2);
  const double p1 = pattern ? row.gap[0] + wm : row.gap[0] + w1;
  const double p2 = pattern ? row.gap[1] + wm : row.gap[1] + w2;
  const float pw = row.pen > 0.0f ? row.pen : current;
  vp::PENSIZ(pw, pw);
  vp::PENCAP(row.cap);
  vp::PENLJN(row.join);
  // A zero period has no layout: nothing is drawn.
  if (p2 <= 0.0 || (row.type == 3 && p1 <= 0.0)) return;
  if (row.type == 2 || row.type == 3) hatch(n, xs, ys, row, c, s, w1, w2, pw, p1, p2);
  if (pattern && p1 > 0.0) draw_pattern(n, xs, ys, rings, row, c, s, w1, w2, wm, pw, p1, p2, status);
}

void CPOLY2(int n, const double* x, const double* y) {
  const vp::ShadeTable& t = vp::cshcmn;
  const int sym = t.cursym;
  if (sym <= 0 || sym > vp::kShadeMax || n <= 0 || x == nullptr || y == nullptr) return;
  const auto count = static_cast<std::size_t>(n);
  std::vector<double> mx(x, x + n), my(y, y + n);
  const int units = static_cast<int>(map_value(5));
  if ((units <= 0 || units == 2) && prj::VALPRJ(1, 1) != -1) {
    // Projected in chunks of 500 points, written back in place.
    std::vector<double> work;
    for (std::size_t at = 0; at < count; at += 500) {
      const std::size_t k = std::min<std::size_t>(500, count - at);
      work.assign(2 * k, 0.0);
      for (std::size_t i = 0; i < k; ++i) {
        work[2 * i] = mx[at + i];
        work[2 * i + 1] = my[at + i];
      }
      int parts = 0, st = 0;
      prj::Pieces pieces{};
      prj::TRNPRJ(work, static_cast<int>(k), 1, 1, parts, pieces, st);
      const std::size_t back = std::min<std::size_t>(k, static_cast<std::size_t>(std::max(pieces[0][1], 0)));
      for (std::size_t i = 0; i < back; ++i) {
        mx[at + i] = work[2 * i];
        my[at + i] = work[2 * i + 1];
      }
    }
  }
  const auto hold = [](int flag) {
    record_call("PLTHLD " + std::to_string(flag));
    vp::PLTHLD(flag);
  };
  const int linked = vp::VALCAN(3);
  const bool loop = !(vp::VALCAN(4) == 1 || linked == 0);
  if (loop) CANDRW(0);
  std::vector<float> px(count), py(count);
  const float scale = SYMSCL(t.scale);
  const int last = each_canvas(loop, [&](int pass) {
    if (pass > 1 && g_plot_hold == 1) {
      hold(1);
      g_plot_hold = 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
      double ox = mx[i], oy = my[i];
      if (units != 1) TRNPGE(mx[i], my[i], ox, oy, 0);
      px[i] = static_cast<float>(ox);
      py[i] = static_cast<float>(oy);
    }
    const int first = t.first[static_cast<std::size_t>(sym)];
    if (first <= 0) return false;
    vp::GRPBEG();
    for (int r = first; r <= t.count && t.entry[static_cast<std::size_t>(r)].symbol == sym; ++r) {
      int st = 0;
      CSHDRW(n, px, py, shade_row_record(t.entry[static_cast<std::size_t>(r)].rec, scale), st);
    }
    vp::GRPEND();
    return true;
  });
  if (loop) CANDRW(linked);
  if (last > 1 && g_plot_hold == 0) {
    hold(0);
    g_plot_hold = 1;
  }
  vp::record_shade_polygon(n, x, y);
}

}  // namespace mc
