// Type 1 transformation and hints: the case of the transformation, the
// scaled alignment zones and stem snap classes, and the per-glyph hint maps,
// piecewise-linear maps from font units to device units (1/16 pixel) built
// from the glyph's stems. Coefficients are in units of 1/2048 device unit
// per font unit.
#include <algorithm>
#include <cstdlib>

#include "vplib/rasterizer/hints.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace vp::fr {

namespace {

constexpr int kMapSize = 50;
constexpr std::int32_t kMapLimit = 2047;

struct HintMap {
  std::int32_t font[kMapSize] = {};
  std::int32_t slope[kMapSize] = {};
  std::int32_t dev[kMapSize] = {};
  int count = 0;
  bool finished = false;
};
HintMap x_map, y_map;

std::int32_t scale(std::int64_t coefficient, std::int64_t v) {
  return static_cast<std::int32_t>((coefficient * v + 1024) >> 11);
}
std::int32_t round_px(std::int32_t v) { return (v + 8) & ~15; }
std::int32_t floor_px(std::int32_t v) { return v & ~15; }
std::int32_t ceil_px(std::int32_t v) { return (v + 15) & ~15; }

bool add(HintMap& m, std::int32_t font, std::int32_t dev) {
  m.finished = false;
  for (int i = 0; i < m.count; ++i)
    if (m.font[i] == font) {
      m.dev[i] = dev;
      return true;
    }
  if (m.count >= kMapSize) return false;
  m.font[m.count] = font;
  m.dev[m.count] = dev;
  ++m.count;
  return true;
}

void sort_map(HintMap& m) {
  for (int gap = m.count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < m.count; ++i)
      for (int j = i - gap; j >= 0 && m.font[j] > m.font[j + gap]; j -= gap) {
        std::swap(m.font[j], m.font[j + gap]);
        std::swap(m.dev[j], m.dev[j + gap]);
      }
}

bool in_top_zone(const T1Font& t, std::int32_t v) {
  for (int k = 0; k < t.top_zones; ++k)
    if (v >= t.zones[12 + 2 * k] && v <= t.zones[13 + 2 * k]) return true;
  return false;
}

void prune_y(const T1Font& t) {
  for (;;) {
    int dropped = 0;
    int kept = 0;
    for (int i = 1; i < y_map.count; ++i) {
      const bool conflict = t.y_scale > 0 ? y_map.dev[i] < y_map.dev[kept] : y_map.dev[i] > y_map.dev[kept];
      if (!conflict) {
        kept = i;
        continue;
      }
      if (in_top_zone(t, y_map.font[i]) && !in_top_zone(t, y_map.font[kept])) {
        y_map.font[kept] = 32000;
        kept = i;
      } else {
        y_map.font[i] = 32000;
      }
      ++dropped;
    }
    if (!dropped) return;
    sort_map(y_map);
    y_map.count -= dropped;
    if (y_map.count <= 2) return;
  }
}

void slopes(HintMap& m) {
  for (int i = 0; i + 1 < m.count; ++i) {
    const std::int64_t df = std::int64_t{m.font[i + 1]} - m.font[i];
    m.slope[i] = df ? static_cast<std::int32_t>((std::int64_t{m.dev[i + 1]} - m.dev[i]) * 2048 / df) : 0;
  }
  if (m.count > 0) m.slope[m.count - 1] = m.count > 1 ? m.slope[m.count - 2] : 0;
}

// A coordinate through a finished map; outside the covered range the first
// and last segments are extended.
std::int32_t map(const HintMap& m, std::int32_t scale_of_axis, std::int32_t v) {
  if (m.count == 0) return scale(scale_of_axis, v);
  if (m.count == 1) return m.dev[0] + scale(scale_of_axis, std::int64_t{v} - m.font[0]);
  const std::int32_t* end = m.font + m.count;
  const std::int32_t* at = std::lower_bound(m.font, end, v);
  int i;
  if (at == end) {
    i = m.count - 2;
  } else {
    i = static_cast<int>(at - m.font);
    if (*at == v) return m.dev[i];
    if (i > 0) --i;
  }
  return m.dev[i] + scale(m.slope[i], std::int64_t{v} - m.font[i]);
}

// The first zone of a kind (0 bottom, 1 top) holding v, or -1.
int zone_of(const T1Font& t, int top, std::int32_t v) {
  const int n = top ? t.top_zones : t.bottom_zones;
  const std::int16_t* z = t.zones + (top ? 12 : 0);
  for (int k = 0; k < n; ++k)
    if (v >= z[2 * k] && v <= z[2 * k + 1]) return k;
  return -1;
}

}  // namespace

// The device width of a stem from p0 to p1 along an axis (0 y, 1 x).
std::int32_t fs_t1_stem_width(const T1Font& t, int axis, std::int32_t p0, std::int32_t p1) {
  const std::int32_t w = scale(axis ? t.x_scale : t.y_scale, std::int64_t{p1} - p0);
  const std::int32_t m = std::abs(w);
  std::int32_t width = round_px(m);
  for (int i = 0; i < t.class_count[axis]; ++i) {
    const T1SnapClass& c = t.classes[axis][i];
    if (m > c.low && m < c.high) {
      width = c.width;
      break;
    }
  }
  width = std::max<std::int32_t>(width, t.min_stem);
  return w < 0 ? -width : width;
}

int fs_t1_setup(OpenFont& font, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  T1Font* tp = fs_t1_font(font);
  if (!tp) return 0;
  T1Font& t = *tp;
  t.a = a;
  t.b = b;
  t.c = c;
  t.d = d;
  t.floating = false;
  constexpr std::int32_t kLarge = 0xF0000;
  if (std::abs(std::int64_t{a}) >= kLarge || std::abs(std::int64_t{b}) >= kLarge ||
      std::abs(std::int64_t{c}) >= kLarge || std::abs(std::int64_t{d}) >= kLarge) {
    t.floating = true;
    t.x_scale = t.y_scale = t.flex_x_scale = t.flex_y_scale = 0;
    return 0;
  }
  if (!a && !b && !c && !d) t.a = 1;
  for (std::int32_t* v : {&t.a, &t.b, &t.c, &t.d})
    if (std::abs(*v) < 8) *v = 0;
  int tc = t.a ? (t.b ? 6 : 3) : 0;
  if (t.c) tc += t.d ? 2 : 1;
  t.tcase = static_cast<std::int16_t>(tc);
  t.x_scale = t.y_scale = 0;
  switch (tc) {
    case 1: t.x_scale = t.c, t.y_scale = t.b; break;
    case 2: t.y_scale = t.b; break;
    case 3: t.x_scale = t.a, t.y_scale = t.d; break;
    case 5: t.x_scale = t.a; break;
    case 6: t.y_scale = t.d; break;
    case 7: t.x_scale = t.c; break;
    default: break;
  }
  if (!fs_hints_enabled) {
    // Unhinted rendering: every case by the matrix.
    t.tcase = 0;
    t.x_scale = t.y_scale = 0;
  }
  t.flex_x_scale = t.x_scale;
  t.flex_y_scale = t.y_scale;
  if (t.y_scale) {
    const bool neg = t.y_scale < 0;
    for (int k = 0; k < t.bottom_zones && k < 6; ++k) {
      const std::int32_t v = scale(t.y_scale, t.zones[2 * k + 1]);
      t.zone_pos[k] = neg ? ceil_px(v) : floor_px(v);
    }
    for (int k = 0; k < t.top_zones && k < 6; ++k) {
      const std::int32_t v = scale(t.y_scale, t.zones[12 + 2 * k]);
      t.zone_pos[6 + k] = neg ? floor_px(v) : ceil_px(v);
    }
  }
  if (t.snap_h_count == 0) {
    t.snaps[0] = t.std_hw;
    t.snap_h_count = 1;
  }
  if (t.snap_v_count == 0) {
    t.snaps[12] = t.std_vw;
    t.snap_v_count = 1;
  }
  const std::int64_t M = std::max({std::abs(std::int64_t{t.a}), std::abs(std::int64_t{t.b}),
                                   std::abs(std::int64_t{t.c}), std::abs(std::int64_t{t.d})});
  if (((std::abs(t.std_hw - t.std_vw) * M + 1024) >> 11) > t.merge_threshold) {
    const std::int32_t sh = std::abs(scale(t.y_scale, t.std_hw)), sv = std::abs(scale(t.x_scale, t.std_vw));
    t.std_scaled[0] = static_cast<std::int16_t>(sh);
    t.std_scaled[1] = static_cast<std::int16_t>(sv);
    for (int axis = 0; axis < 2; ++axis) {
      const int n = axis ? t.snap_v_count : t.snap_h_count;
      const std::int32_t s = axis ? sv : sh, sc = axis ? t.x_scale : t.y_scale;
      for (int i = 0; i < n && i < 12; ++i) {
        const std::int32_t w = std::abs(scale(sc, t.snaps[axis * 12 + i]));
        const std::int32_t base = std::abs(w - s) > t.snap_margin ? w : s;
        t.classes[axis][i] = {base - t.snap_margin, base + t.snap_margin, round_px(base)};
      }
      t.class_count[axis] = static_cast<std::int16_t>(std::min(n, 12));
    }
  } else {
    const std::int32_t avg = (t.std_hw + t.std_vw) / 2;
    for (int axis = 0; axis < 2; ++axis) {
      const std::int32_t s = std::abs(scale(axis ? t.x_scale : t.y_scale, avg));
      t.classes[axis][0] = {s - t.snap_margin, s + t.snap_margin, round_px(s)};
      t.class_count[axis] = 1;
    }
  }
  if (t.hinting && t.y_scale) {
    const std::int64_t Y = std::abs(std::int64_t{t.y_scale});
    if (Y < t.blue_scale) t.overshoot = static_cast<std::int16_t>(std::min<std::int64_t>(t.blue_scale * 16 / Y, 32767));
    else t.overshoot = static_cast<std::int16_t>(std::min<std::int64_t>((t.blue_shift * Y + 1024) >> 11, 8));
  }
  x_map.finished = y_map.finished = false;
  return 0;
}

void fs_t1_hints_reset(const T1Font& t) {
  x_map = HintMap{};
  y_map = HintMap{};
  fs_t1_vstem(t, -kMapLimit, kMapLimit);
  fs_t1_hstem(t, -kMapLimit, kMapLimit);
}

int fs_t1_vstem(const T1Font& t, std::int32_t x0, std::int32_t x1) {
  if (!t.x_scale) return 0;
  if (x_map.count >= kMapSize - 1) return kT1HintsFull;
  const std::int32_t d = round_px(scale(t.x_scale, x0));
  if (!add(x_map, x0, d) || !add(x_map, x1, d + fs_t1_stem_width(t, 1, x0, x1))) return kT1HintsFull;
  return 0;
}

int fs_t1_hstem(const T1Font& t, std::int32_t y0, std::int32_t y1) {
  if (!t.y_scale) return 0;
  if (y_map.count >= kMapSize - 1) return kT1HintsFull;
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t ys = t.y_scale;
  const bool neg = ys < 0;
  const std::int32_t T = t.overshoot;
  const bool small = std::abs(std::int64_t{ys}) < t.blue_scale;
  bool ok = true;
  if (int k = zone_of(t, 0, y0); k >= 0) {
    const std::int32_t lo = t.zones[2 * k], hi = t.zones[2 * k + 1], p = t.zone_pos[k];
    std::int32_t edge = hi, at = p;
    if (small) {
      ok = add(y_map, lo, p);
    } else {
      const std::int32_t g = scale(ys, y0);
      if (std::abs(g - p) < T) {
        ok = add(y_map, hi - t.blue_shift, p);
      } else {
        ok = add(y_map, hi, p);
        edge = y0;
        at = round_px(g);
        if (!neg && p - g <= 15) at = p - 16;
        if (neg && g - p <= 15) at = p + 16;
      }
    }
    ok = ok && add(y_map, edge, at);
    if (ok && zone_of(t, 0, y1) < 0) ok = add(y_map, y1, at + fs_t1_stem_width(t, 0, y0, y1));
  } else if (int zone = zone_of(t, 1, y1); zone >= 0) {
    const std::int32_t lo = t.zones[12 + 2 * zone], hi = t.zones[13 + 2 * zone], p = t.zone_pos[6 + zone];
    std::int32_t e = p;
    if (small) {
      ok = add(y_map, lo, p) && add(y_map, hi, p);
    } else {
      const std::int32_t o = scale(ys, std::int64_t{y1} - lo);
      if (std::abs(o) < T) {
        ok = add(y_map, lo, p) && add(y_map, lo + t.blue_shift, p);
      } else {
        const std::int32_t g = scale(ys, y1);
        std::int32_t q = round_px(g);
        if (!neg && g - p <= 15) q = p + 16;
        if (neg && p - g <= 15) q = p - 16;
        ok = add(y_map, lo, p) && add(y_map, y1, q);
        e = q;
      }
    }
    if (ok && zone_of(t, 1, y0) < 0) ok = add(y_map, y0, e + fs_t1_stem_width(t, 0, y1, y0));
  } else {
    const std::int32_t d = round_px(scale(ys, y0));
    ok = add(y_map, y0, d) && add(y_map, y1, d + fs_t1_stem_width(t, 0, y0, y1));
  }
  return ok ? 0 : kT1HintsFull;
}

int fs_t1_hstem3(const T1Font& t, const std::int32_t v[6]) {
  std::int32_t s[6];
  std::copy(v, v + 6, s);
  std::sort(s, s + 6);
  for (int i = 0; i < 6; i += 2)
    if (int st = fs_t1_hstem(t, s[i], s[i + 1])) return st;
  return 0;
}

int fs_t1_vstem3(const T1Font& t, const std::int32_t v[6]) {
  if (!t.x_scale) return 0;
  x_map = HintMap{};
  std::int32_t s[6];
  std::copy(v, v + 6, s);
  std::sort(s, s + 6);
  if (int st = fs_t1_vstem(t, s[0], s[1])) return st;
  if (int st = fs_t1_vstem(t, s[2], s[3])) return st;
  if (s[1] - s[0] == s[5] - s[4] &&
      s[0] + s[4] + (s[1] - s[0]) / 2 + (s[5] - s[4]) / 2 == 2 * ((s[3] - s[2]) / 2 + s[2])) {
    auto dev_of = [](std::int32_t f) {
      for (int i = 0; i < x_map.count; ++i)
        if (x_map.font[i] == f) return x_map.dev[i];
      return 0;
    };
    const std::int32_t W = dev_of(s[1]) - dev_of(s[0]), G = dev_of(s[2]) - dev_of(s[1]);
    if (x_map.count >= kMapSize - 1) return kT1HintsFull;
    const std::int32_t at = dev_of(s[3]) + G;
    if (!add(x_map, s[4], at) || !add(x_map, s[5], at + W)) return kT1HintsFull;
    return 0;
  }
  return fs_t1_vstem(t, s[4], s[5]);
}

void fs_t1_hints_finish(const T1Font& t) {
  if (!x_map.finished) {
    sort_map(x_map);
    slopes(x_map);
    x_map.finished = true;
  }
  if (!y_map.finished) {
    sort_map(y_map);
    prune_y(t);
    slopes(y_map);
    y_map.finished = true;
  }
}

void fs_t1_transform(const T1Font& t, std::int32_t x, std::int32_t y, std::int32_t& ox, std::int32_t& oy) {
  if (t.floating) {
    const double px = static_cast<double>(std::int64_t{t.b} * y) + static_cast<double>(std::int64_t{t.a} * x);
    const double py = static_cast<double>(std::int64_t{t.c} * x) + static_cast<double>(std::int64_t{t.d} * y);
    ox = fs_trunc_long(fs_safe_div(px, 2048));
    oy = fs_trunc_long(fs_safe_div(py, 2048));
    return;
  }
  if (!x_map.finished || !y_map.finished) fs_t1_hints_finish(t);
  const std::int32_t mx = scale(t.a, x) + scale(t.b, y), my = scale(t.c, x) + scale(t.d, y);
  switch (t.tcase) {
    case 1: ox = map(y_map, t.y_scale, y), oy = map(x_map, t.x_scale, x); break;
    case 2: ox = map(y_map, t.y_scale, y), oy = my; break;
    case 3: ox = map(x_map, t.x_scale, x), oy = map(y_map, t.y_scale, y); break;
    case 5: ox = map(x_map, t.x_scale, x), oy = my; break;
    case 6: ox = mx, oy = map(y_map, t.y_scale, y); break;
    case 7: ox = mx, oy = map(x_map, t.x_scale, x); break;
    default: ox = mx, oy = my; break;
  }
}

}  // namespace vp::fr
