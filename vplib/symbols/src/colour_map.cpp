// The display colour map: layout of the slot ranges, definition and
// allocation of colours, and matching a colour to its nearest slot.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vplib/symbols/colour.hpp"

namespace vp {

ColourMapLayout& colour_map() {
  static ColourMapLayout map;
  return map;
}

namespace {

void build_defaults(ColourMapLayout& m) {
  if (m.defaults_built) return;
  static constexpr int kFirst[16][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                        {0, 0, 255},   {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
                                        {255, 76, 0},  {51, 255, 0},    {178, 255, 0},   {76, 0, 255},
                                        {178, 0, 255}, {255, 0, 127},   {102, 102, 102}, {153, 153, 153}};
  for (std::size_t i = 0; i < 16; ++i) m.defaults[i] = {kFirst[i][0], kFirst[i][1], kFirst[i][2]};
  static constexpr int kSteps[4] = {0, 85, 170, 255};
  std::size_t i = 16;
  for (int r = 1; r < 4; ++r)
    for (int g = 0; g < 4; ++g)
      for (int b = 0; b < 4; ++b) m.defaults[i++] = {kSteps[r], kSteps[g], kSteps[b]};
  m.defaults_built = true;
}

void set_slot(ColourMapLayout& m, int i, int r, int g, int b, int state) {
  const auto k = static_cast<std::size_t>(i);
  m.r[k] = r;
  m.g[k] = g;
  m.b[k] = b;
  rgb_to_hsv(r, g, b, m.h[k], m.s[k], m.v[k]);
  m.state[k] = state;
}

// Hue part of the HSV distances: 0 for equal hues, e (the shorter way round)
// when both are defined, 0.5 when one is a grey.
double hue_gap(float ht, float hs) {
  if (ht == hs) return 0.0;
  if (ht < 0.0f || hs < 0.0f) return 0.5;
  double e = std::fabs(static_cast<double>(ht) - hs);
  if (e >= 0.5) e = 1.0 - e;
  return e;
}

struct Target {
  int r, g, b;
  float h = 0, s = 0, v = 0;
};

float distance_to(int space, const Target& t, const ColourMapLayout& m, std::size_t k) {
  switch (space) {
    case 0: {
      const double hh = t.h == m.h[k] ? 0.0 : (t.h < 0.0f || m.h[k] < 0.0f) ? 0.5 : 2.0 * hue_gap(t.h, m.h[k]);
      return static_cast<float>(2.0 * hh + std::fabs(static_cast<double>(t.v) - m.v[k]) +
                                std::fabs(static_cast<double>(t.s) - m.s[k]));
    }
    case 1: {
      const double hh = hue_gap(t.h, m.h[k]);
      const double dv = static_cast<double>(t.v) - m.v[k], ds = static_cast<double>(t.s) - m.s[k];
      return static_cast<float>(dv * dv + ds * ds + hh * hh);
    }
    case 2: {
      const long db = t.b - m.b[k], dg = t.g - m.g[k], dr = t.r - m.r[k];
      return static_cast<float>(db * db + dg * dg + dr * dr);
    }
    default: return static_cast<float>(360.0 * hue_gap(t.h, m.h[k]));
  }
}

Target target_of(int r, int g, int b) {
  Target t{r, g, b};
  rgb_to_hsv(r, g, b, t.h, t.s, t.v);
  return t;
}

int nearest(int space, int r, int g, int b, float& distance) {
  const ColourMapLayout& m = colour_map();
  const Target t = target_of(r, g, b);
  int best = -1;
  float best_d = 10000.0f;
  for (int i = std::max(0, m.match_start); i <= m.match_end && i < m.total; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (m.state[k] == -1) continue;
    const float d = distance_to(space, t, m, k);
    if (best < 0 || d < best_d) best = i, best_d = d;
  }
  const int c = clrm_cube_slot(r, g, b);
  if (c >= 0) {
    const float d = distance_to(space, t, m, static_cast<std::size_t>(c));
    if (best < 0 || d <= best_d) best = c, best_d = d;
  }
  distance = best_d;
  return best;
}

int near_enough(int space, int r, int g, int b, float& distance) {
  const ColourMapLayout& m = colour_map();
  const Target t = target_of(r, g, b);
  const int c = clrm_cube_slot(r, g, b);
  float cube_d = 0.0f;
  if (c >= 0) {
    cube_d = distance_to(space, t, m, static_cast<std::size_t>(c));
    if (cube_d < m.threshold) {
      distance = cube_d;
      return c;
    }
  }
  int best = -1;
  float best_d = 10000.0f;
  for (int i = std::max(0, m.match_start); i <= m.match_end && i < m.total; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (m.state[k] == -1) continue;
    const float d = distance_to(space, t, m, k);
    if (d < m.threshold) {
      distance = d;
      return i;
    }
    if (best < 0 || d < best_d) best = i, best_d = d;
  }
  if (c >= 0 && (best < 0 || cube_d <= best_d)) best = c, best_d = cube_d;
  distance = best_d;
  return best;
}

}  // namespace

int cube_root_floor(int a) {
  if (a <= 0) return 0;
  int n = static_cast<int>(std::cbrt(static_cast<double>(a)));
  while (static_cast<long long>(n + 1) * (n + 1) * (n + 1) <= a) ++n;
  while (n > 0 && static_cast<long long>(n) * n * n > a) --n;
  return n;
}

int int_log2(int a) {
  int n = 0;
  while (a > 1) a /= 2, ++n;
  return n;
}

void rgb_to_hsv(int r, int g, int b, float& h, float& s, float& v) {
  const double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
  const double mx = std::max({rr, gg, bb}), mn = std::min({rr, gg, bb});
  v = static_cast<float>(mx);
  const double sat = mx != 0.0 ? (mx - mn) / mx : 0.0;
  s = static_cast<float>(sat);
  if (sat == 0.0) {
    h = -1.0f;
    return;
  }
  const double span = mx - mn;
  const double rc = (mx - rr) / span, gc = (mx - gg) / span, bc = (mx - bb) / span;
  double hue = rr == mx ? bc - gc : gg == mx ? 2.0 + rc - bc : 4.0 + gc - rc;
  hue *= 60.0;
  if (hue < 0.0) hue += 360.0;
  h = static_cast<float>(hue / 360.0);
}

void cmyk_to_rgb(int c, int m, int y, int k, int& r, int& g, int& b) {
  c = std::max(c, 0), m = std::max(m, 0), y = std::max(y, 0), k = std::max(k, 0);
  const auto one = [k](int ch) {
    const int v = static_cast<int>((32000 - std::max(ch, k)) / 125.4902 + 0.0001);
    return v >= 256 ? 255 : v;
  };
  r = one(c);
  g = one(m);
  b = one(y);
}

void rgb_to_cmy(float r, float g, float b, float& c, float& m, float& y) {
  c = 1.0f - r;
  m = 1.0f - g;
  y = 1.0f - b;
}

int clrm_layout(int& fixed, int& grey, int& cube, int& total, int& reserved, int max) {
  ColourMapLayout& m = colour_map();
  if (fixed < 0 || fixed > max) fixed = 0;
  if (reserved < 0 || reserved > max) reserved = 0;
  if (total <= 0 || total > max) total = max;
  if (total > ColourMapLayout::kMaxSlots) total = ColourMapLayout::kMaxSlots;
  if (total < 0) total = 0;
  // The fixed and reserved slots never reach past the table.
  fixed = std::min(fixed, total);
  reserved = std::min(reserved, total - fixed);
  const int room = total - fixed - reserved;
  // A cube that does not fit in the room left is cut to the largest that does.
  if (cube > room) cube = room;
  if (cube < 0) cube = 0;
  if (grey < 2) grey = 0;
  if (room < cube + grey) grey = room - cube;
  int n = 0;
  if (total <= 8 || cube <= 7) {
    cube = 0;
  } else {
    n = cube_root_floor(cube);
    cube = n * n * n;
  }
  const int free = std::max(0, total - cube - grey - fixed - reserved);

  m.initialised = false;
  const auto slots = static_cast<std::size_t>(total);
  m.r.assign(slots, 0);
  m.g.assign(slots, 0);
  m.b.assign(slots, 0);
  m.h.assign(slots, 0.0f);
  m.s.assign(slots, 0.0f);
  m.v.assign(slots, 0.0f);
  m.state.assign(slots, -1);
  m.in_use.assign(slots, 0);
  m.total = total;
  m.fixed = fixed;
  m.free = free;
  m.grey = grey;
  m.cube = cube;
  m.cube_side = n;
  m.free_start = fixed;
  m.grey_start = fixed + free;
  m.cube_start = m.grey_start + grey;

  build_defaults(m);
  for (int i = 0; i < fixed; ++i) {
    const auto& d = m.defaults[static_cast<std::size_t>(i % 64)];
    clrm_define(i, d[0], d[1], d[2]);
  }
  if (grey >= 2)
    for (int j = 0; j < grey; ++j) {
      const int level = static_cast<int>(j * 255.0 / (grey - 1));
      set_slot(m, m.grey_start + j, level, level, level, 2);
    }
  if (n > 0) {
    const double d = 255.0 / (n - 1);
    int slot = m.cube_start;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
          set_slot(m, slot++, static_cast<int>(i * d), static_cast<int>(j * d), static_cast<int>(k * d), 1);
    for (std::size_t val = 0; val < 256; ++val) {
      const int step = static_cast<int>(static_cast<double>(val) / d + 0.5);
      m.cube_lookup[0][val] = n * n * step;
      m.cube_lookup[1][val] = n * step;
      m.cube_lookup[2][val] = step;
    }
  }
  m.match_start = n > 0 ? m.free_start : 0;
  m.match_end = m.cube_start - 1;
  m.initialised = true;
  return 1;
}

int clrm_init(int fixed, int cube, int total, int reserved, int max) {
  int grey = 0;
  return clrm_layout(fixed, grey, cube, total, reserved, max);
}

int clrm_cube_count() { return colour_map().cube; }
int clrm_free_count() { return colour_map().free; }
int clrm_level_count() {
  const ColourMapLayout& m = colour_map();
  return m.grey + (m.cube > 0 ? m.cube_side : 0);
}

int clrm_define(int i, int r, int g, int b) {
  ColourMapLayout& m = colour_map();
  if (i < 0 || i >= m.fixed + m.free || i >= m.total) return -1;
  set_slot(m, i, r, g, b, 2);
  return 1;
}

int clrm_define_slot0(int r, int g, int b) { return clrm_define(0, r, g, b); }

void CLRZRO(int& r, int& g, int& b) {
  const ColourMapLayout& m = colour_map();
  if (m.total <= 0) {
    r = g = b = 0;
    return;
  }
  r = m.r[0];
  g = m.g[0];
  b = m.b[0];
}

int clrm_alloc(int r, int g, int b) {
  ColourMapLayout& m = colour_map();
  for (int i = m.free_start; i < m.free_start + m.free && i < m.total; ++i)
    if (m.state[static_cast<std::size_t>(i)] == -1) {
      set_slot(m, i, r, g, b, 2);
      return i;
    }
  return -1;
}

int clrm_alloc_many(int count, std::span<int> indices, std::span<const std::uint8_t> rs,
                    std::span<const std::uint8_t> gs, std::span<const std::uint8_t> bs) {
  const std::size_t limit =
      std::min({static_cast<std::size_t>(std::max(count, 0)), indices.size(), rs.size(), gs.size(), bs.size()});
  int done = 0;
  for (std::size_t i = 0; i < limit; ++i) {
    const int slot = clrm_alloc(rs[i], gs[i], bs[i]);
    if (slot < 0) break;
    indices[i] = slot;
    ++done;
  }
  return done;
}

void clrm_release_unused() {
  ColourMapLayout& m = colour_map();
  for (int i = m.free_start; i < m.free_start + m.free && i < m.total; ++i)
    if (m.in_use[static_cast<std::size_t>(i)] == 0) m.state[static_cast<std::size_t>(i)] = -1;
}

void clrm_release_all() {
  ColourMapLayout& m = colour_map();
  for (int i = m.free_start; i < m.free_start + m.free && i < m.total; ++i) {
    m.state[static_cast<std::size_t>(i)] = -1;
    m.in_use[static_cast<std::size_t>(i)] = 0;
  }
}

void clrm_get_default(int i, int& r, int& g, int& b) {
  ColourMapLayout& m = colour_map();
  r = g = b = 0;
  if (!m.initialised) {
    build_defaults(m);
    if (i >= 0 && i < m.default_fixed_count) {
      const auto& d = m.defaults[static_cast<std::size_t>(i)];
      r = d[0], g = d[1], b = d[2];
    }
    return;
  }
  if (i >= 0 && i < m.total) {
    const auto k = static_cast<std::size_t>(i);
    r = m.r[k], g = m.g[k], b = m.b[k];
  }
}

void CLRDFL(int& i, int& r, int& g, int& b) { clrm_get_default(i, r, g, b); }

int clrm_cube_slot(int r, int g, int b) {
  const ColourMapLayout& m = colour_map();
  if (m.cube <= 0) return -1;
  const auto at = [](int v) { return static_cast<std::size_t>(std::clamp(v, 0, 255)); };
  return m.cube_start + m.cube_lookup[0][at(r)] + m.cube_lookup[1][at(g)] + m.cube_lookup[2][at(b)];
}

float clrm_distance(int space, int r, int g, int b, int slot) {
  const ColourMapLayout& m = colour_map();
  if (slot < 0 || slot >= m.total) return 10000.0f;
  return distance_to(space, target_of(r, g, b), m, static_cast<std::size_t>(slot));
}

int clrm_match_2hsv(int r, int g, int b, float& d) { return nearest(0, r, g, b, d); }
int clrm_match_hsv(int r, int g, int b, float& d) { return nearest(1, r, g, b, d); }
int clrm_match_rgb(int r, int g, int b, float& d) { return nearest(2, r, g, b, d); }
int clrm_match_hue(int r, int g, int b, float& d) { return nearest(3, r, g, b, d); }
int clrm_near_2hsv(int r, int g, int b, float& d) { return near_enough(0, r, g, b, d); }
int clrm_near_hsv(int r, int g, int b, float& d) { return near_enough(1, r, g, b, d); }
int clrm_near_rgb(int r, int g, int b, float& d) { return near_enough(2, r, g, b, d); }
int clrm_near_hue(int r, int g, int b, float& d) { return near_enough(3, r, g, b, d); }

int clrm_match(int r, int g, int b, float& distance) {
  const int space = colour_map().match_space;
  if (space < 0 || space > 3) return 1;
  return nearest(space, r, g, b, distance);
}

int clrm_match_near(int r, int g, int b, float& distance) {
  const int space = colour_map().match_space;
  if (space < 0 || space > 3) return 1;
  return near_enough(space, r, g, b, distance);
}

void clrm_prompt_space() {
  std::fputs("enter match space, 0 == 2HSV, 1 == HSV, 2 == RGB 3 == HUE\n", stdout);
  std::fflush(stdout);
  int space = 0;
  if (std::scanf("%d", &space) == 1) colour_map().match_space = space;
}

}  // namespace vp
