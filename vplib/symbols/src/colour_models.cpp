// Conversions between hue-lightness-saturation, hue-saturation-value,
// red-green-blue, cyan-magenta-yellow and the colour word. The HLS and HSV
// formulas are those of Foley and van Dam, "Fundamentals of Interactive
// Computer Graphics" (1982), section 17.4.
#include <algorithm>
#include <cmath>

#include "vplib/symbols/colour.hpp"

namespace vp {

std::array<std::int16_t, 6> colour_word_values(const ColourWord& word) {
  std::array<std::int16_t, 6> out{};
  for (int i = 0; i < 3; ++i) {
    const auto u = static_cast<std::uint32_t>(word[static_cast<std::size_t>(i)]);
    out[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(u >> 16));
    out[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(u & 0xffffu));
  }
  return out;
}

ColourWord colour_word_pack(const std::array<std::int16_t, 6>& values) {
  ColourWord w{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint32_t hi = static_cast<std::uint16_t>(values[2 * i]);
    const std::uint32_t lo = static_cast<std::uint16_t>(values[2 * i + 1]);
    w[i] = static_cast<std::int32_t>((hi << 16) | lo);
  }
  return w;
}

float HLSVAL(float m1, float m2, float hue) {
  float h = hue;
  if (h > 360.0f) h -= 360.0f;
  if (h < 0.0f) h += 360.0f;
  const int k = static_cast<int>(h / 60.0f);
  switch (k) {
    case 0: return m1 + (m2 - m1) * h / 60.0f;
    case 1:
    case 2: return m2;
    case 3: return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    default: return m1;
  }
}

namespace {

void hls_m(float l, float s, float& m1, float& m2) {
  m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  m1 = 2.0f * l - m2;
}

// Hue in degrees of a colour with max > min.
float hue_of(float r, float g, float b, float mx, float mn) {
  const float span = mx - mn;
  const float rc = (mx - r) / span, gc = (mx - g) / span, bc = (mx - b) / span;
  float h;
  if (r == mx) h = bc - gc;
  else if (g == mx) h = 2.0f + rc - bc;
  else h = 4.0f + gc - rc;
  h *= 60.0f;
  if (h < 0.0f) h += 360.0f;
  return h;
}

// The sextant rule of the HSV routines; false for a sextant outside 0..5.
bool hsv_sextant(float hue, float s, float v, float& r, float& g, float& b) {
  const float h = std::trunc(hue) == 360.0f ? 0.0f : hue;
  const float d = h / 60.0f;
  // Hues of colour texts can be anything: a sextant outside 0..5 (or no
  // number at all) is refused before it is made an integer.
  if (!(d > -1.0f && d < 6.0f)) return false;
  const int k = static_cast<int>(d);
  const float f = d - static_cast<float>(k);
  const float p = v - v * s, q = v - f * v * s, t = f * v * s + p;
  switch (k) {
    case 0: r = v, g = t, b = p; return true;
    case 1: r = q, g = v, b = p; return true;
    case 2: r = p, g = v, b = t; return true;
    case 3: r = p, g = q, b = v; return true;
    case 4: r = t, g = p, b = v; return true;
    case 5: r = v, g = p, b = q; return true;
    default: return false;
  }
}

}  // namespace

void HLSRGB(float h, float l, float s, float& r, float& g, float& b) {
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  float m1, m2;
  hls_m(l, s, m1, m2);
  r = HLSVAL(m1, m2, h + 120.0f);
  g = HLSVAL(m1, m2, h);
  b = HLSVAL(m1, m2, h - 120.0f);
}

void HLSCMY(float h, float l, float s, float& c, float& m, float& y) {
  if (s == 0.0f) {
    c = m = y = 1.0f - l;
    return;
  }
  float m1, m2;
  hls_m(l, s, m1, m2);
  c = 1.0f - HLSVAL(m1, m2, h + 120.0f);
  m = 1.0f - HLSVAL(m1, m2, h);
  y = 1.0f - HLSVAL(m1, m2, h - 120.0f);
}

void RGBHLS(float r, float g, float b, float& h, float& l, float& s) {
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2.0f;
  if (mx == mn) {
    s = 0.0f;
    h = -1.0f;
    return;
  }
  s = l > 0.5f ? (mx - mn) / (2.0f - mx - mn) : (mx - mn) / (mx + mn);
  h = hue_of(r, g, b, mx, mn);
}

void RGBHSV(float r, float g, float b, float& h, float& s, float& v) {
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx;
  s = mx > 1e-6f ? (mx - mn) / mx : 0.0f;
  if (!(s > 1e-6f)) {
    h = -1.0f;
    return;
  }
  h = hue_of(r, g, b, mx, mn);
}

void HSVRGB(float h, float s, float v, float& r, float& g, float& b) {
  if (!(s > 1e-6f) || h < 0.0f) {
    r = g = b = v;
    return;
  }
  if (!hsv_sextant(h, s, v, r, g, b)) r = g = b = 0.0f;
}

void HSVCMY(float h, float s, float v, float& c, float& m, float& y) {
  if (s == 0.0f) {
    c = m = y = 1.0f - v;
    return;
  }
  float r, g, b;
  if (!hsv_sextant(h, s, v, r, g, b)) {
    c = m = y = 1.0f;
    return;
  }
  c = 1.0f - r;
  m = 1.0f - g;
  y = 1.0f - b;
}

namespace {

// C, M, Y with K folded in and the tint, in 1/320 percent; false for a
// device colour index.
bool process_colour(const ColourWord& word, float& c, float& m, float& y, float& tint) {
  const auto v = colour_word_values(word);
  if (v[0] >= 0) return false;
  const int cc = v[1], mm = v[2], yy = v[3];
  int k = v[4];
  const int mx = std::max({cc, mm, yy});
  if (mx == 32000) k = 0;
  else if (k + mx > 32000) k = 32000 - mx;
  c = static_cast<float>(cc + k);
  m = static_cast<float>(mm + k);
  y = static_cast<float>(yy + k);
  tint = static_cast<float>(v[5]);
  return true;
}

}  // namespace

void CLRCMY(const ColourWord& word, float& c, float& m, float& y, float& tint, std::int32_t& status) {
  float pc, pm, py, pt;
  if (!process_colour(word, pc, pm, py, pt)) {
    status = -1;
    return;
  }
  c = pc / 320.0f;
  m = pm / 320.0f;
  y = py / 320.0f;
  tint = pt / 320.0f;
  status = 0;
}

void CLRRGB(const ColourWord& word, float& r, float& g, float& b, float& tint, std::int32_t& status) {
  float pc, pm, py, pt;
  if (!process_colour(word, pc, pm, py, pt)) {
    status = -1;
    return;
  }
  r = (1.0f - pc / 32000.0f) * 255.0f;
  g = (1.0f - pm / 32000.0f) * 255.0f;
  b = (1.0f - py / 32000.0f) * 255.0f;
  tint = pt / 320.0f;
  status = 0;
}

void CMYCLR(float c, float m, float y, float tint, ColourWord& word, std::int32_t& status) {
  const auto bad = [](float p) { return std::isnan(p) || p < 0.0f || p > 100.0f; };
  status = 0;
  if (bad(c)) status = -1;
  if (bad(m)) status = -2;
  if (bad(y)) status = -3;
  if (bad(tint)) status = -10;
  if (status != 0) return;
  const auto units = [](float p) { return static_cast<std::int16_t>(std::trunc(p * 320.0f)); };
  word = colour_word_pack({-1, units(c), units(m), units(y), 0, units(tint)});
}

}  // namespace vp
