// Font request and transformation set-up (transform.hpp).
#include "vplib/rasterizer/transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vplib/rasterizer/engine.hpp"
#include "resident.hpp"

namespace vp::fr {

// The current transformation, shared by all set-up steps. fr_set_font leads to fr_build_matrix,
// which writes the matrix, and then to fr_setup_transform, which derives orientation, axis records
// and precision from it. orientation_code is read here but not set, so it must be in place
// beforehand.
Transform fr_transform;
// A 16.16 slant that overrides the request's. The value 0x20000 means no override; as a slant it
// would be 2.0, outside the accepted -1 to 1, so it can't clash with a real one.
std::int32_t fr_slant_word = 0x20000;
int fr_composite_part = -1;

namespace {

// The last request that was set up successfully, with the font values it depended on. valid stays
// false after a failure, so the next call builds everything again.
struct Remembered {
  bool valid = false;
  FontRequest request;
  double divisor = 0, xdesign = 0, ydesign = 0;
  int orientation_code = 0;
};
Remembered remembered;

std::int16_t last_snapped = 0, last_pixel = 0;

bool resident(const OpenFont& f) { return f.kind == 0; }

}  // namespace

void fr_forget_selection() { remembered = Remembered{}; }

// A shorter test than fr_set_font's: only certain flags, the sizes and the resolutions count. A
// request that differs elsewhere, say in rotation, keeps the present set-up unless
// fr_forget_selection came first.
int fr_select_font(const FontRequest& r, OpenFont& font) {
  const FontRequest& m = remembered.request;
  if (!remembered.valid || ((r.flags ^ m.flags) & 0x3380) != 0 || r.vsize != m.vsize || r.hsize != m.hsize ||
      r.xres != m.xres || r.yres != m.yres)
    return fr_set_font(r, font);
  return 0;
}

int fr_set_font(const FontRequest& r, OpenFont& font) {
  const bool same = remembered.valid && same_request(r, remembered.request);
  // Fonts that aren't resident get the fixed divisor and design values below, so an equal request
  // is enough. For a resident font these values and the orientation may have changed since, and
  // are compared too.
  if (!resident(font)) {
    if (same) return 0;
  } else if (same && remembered.divisor == font.divisor && remembered.xdesign == font.xdesign &&
             remembered.ydesign == font.ydesign && remembered.orientation_code == fr_transform.orientation_code) {
    return 0;
  }
  // Forgotten before the work starts, so an error return can't leave the old request looking
  // current over a half-changed transform.
  remembered = Remembered{};
  if (!resident(font)) {
    font.divisor = 8;
    font.xdesign = 72;
    font.ydesign = 72;
  }
  fs_state.pending_error = 0;
  fr_composite_part = -1;
  double d = font.divisor;
  // A value of 1 in flag bits 8 and 9 doubles the divisor and so halves both sizes.
  if (((r.flags >> 8) & 3) == 1) d *= 2;
  if (int st = fr_build_matrix(r, d, font)) return st;
  remembered.valid = true;
  fr_request_copy(remembered.request, r);
  remembered.divisor = font.divisor;
  remembered.xdesign = font.xdesign;
  remembered.ydesign = font.ydesign;
  remembered.orientation_code = fr_transform.orientation_code;
  return 0;
}

int fr_build_matrix(const FontRequest& r, double d, OpenFont& font) {
  Transform& t = fr_transform;
  t.mirrored = r.hsize < 0;
  double xres = r.xres, yres = r.yres;
  if (!(r.flags & 0x80)) {
    // Multiplies by 0.0254, the metres in an inch: 11811 becomes about 300.
    xres = xres * 254 / 10000;
    yres = yres * 254 / 10000;
  }
  if (fs_state.pending_error) return kBadSlant;
  const double h = fs_safe_div(r.hsize, d), v = fs_safe_div(r.vsize, d);
  const double slant = fr_slant_word == 0x20000 ? fs_safe_div(r.slant_num, r.slant_den) : fr_slant_word / 65536.0;
  if (slant < -1 || slant > 1) return kBadSlant;
  const double c = r.rot_cos / 65536.0, s = r.rot_sin / 65536.0;
  const double px = fs_safe_div(xres, font.xdesign), py = fs_safe_div(yres, font.ydesign);
  // Size, slant and rotation are combined with the device's scale. Unrotated and unslanted, a size
  // of 96 with divisor 8 at 300 to 72 gives m11 = 12 x 300 / 72 = 50.
  t.m11 = c * h * px;
  t.m12 = s * h * py;
  t.m21 = (slant * c - s) * v * px;
  t.m22 = (slant * s + c) * v * py;
  if (fs_state.pending_error) return fs_state.pending_error;
  return fr_setup_transform(r, font);
}

int fr_setup_transform(const FontRequest& r, OpenFont& font) {
  Transform& t = fr_transform;
  if (t.orientation_code != 0) fr_reorient(t);
  if (font.kind == 0x1000) {
    const double* f = font.font_matrix;
    // R = F x M.
    const double r11 = f[0] * t.m11 + f[1] * t.m21, r12 = f[0] * t.m12 + f[1] * t.m22;
    const double r21 = f[2] * t.m11 + f[3] * t.m21, r22 = f[2] * t.m12 + f[3] * t.m22;
    // This kind takes the matrix with 15 fraction bits and in column order, r21 before r12; kind
    // 0x2000 below takes 16 fraction bits in row order.
    if (font.ops && font.ops->set_transform)
      if (int st = font.ops->set_transform(font, fs_trunc_long(r11 * 32768), fs_trunc_long(r21 * 32768),
                                           fs_trunc_long(r12 * 32768), fs_trunc_long(r22 * 32768)))
        return st & 0xffff;
  } else if (font.kind == 0x2000) {
    font.xweight = r.xweight;
    if (font.ops && font.ops->set_transform)
      if (int st = font.ops->set_transform(font, fs_trunc_long(t.m11 * 65536), fs_trunc_long(t.m12 * 65536),
                                           fs_trunc_long(t.m21 * 65536), fs_trunc_long(t.m22 * 65536)))
        return st & 0xffff;
  }
  double det = t.m22 * t.m11 - t.m21 * t.m12;
  // Must come before the divisions by det below.
  if (det == 0) return kSingular;
  t.mirrored = det < 0;
  det = std::fabs(det);
  // 1 is upright, 3 upside down, 2 and 4 are quarter turns and 0 is any other angle; a mirrored
  // matrix gets the negative. So m11 = -50 with m22 = 50 gives -1.
  if (t.m12 == 0 && t.m21 == 0) t.orientation = t.m22 >= 0 ? 1 : 3;
  else if (t.m11 == 0 && t.m22 == 0) t.orientation = t.m21 >= 0 ? 4 : 2;
  else t.orientation = 0;
  if (t.mirrored) t.orientation = -t.orientation;
  const double a11 = std::fabs(t.m11), a12 = std::fabs(t.m12), a21 = std::fabs(t.m21), a22 = std::fabs(t.m22);
  // Character units per pixel on each axis. For outline fonts the matrix is per 1000 units: with
  // m11 = m22 = 50, ux is 0.02 and x.units 20.
  const double ux = 1 / (a11 + a12), uy = (a11 + a12) / det;
  if (font.kind != 0) {
    t.x.units = fs_trunc_short(1000 * ux);
    t.y.units = fs_trunc_short(1000 * uy);
    t.small_threshold = 13;
  } else {
    const double wx = r.xweight / 65536.0 - 1.0, wy = r.yweight / 65536.0 - 1.0;
    const double gx = (a22 * wx + a21 * wy) / det, gy = (a12 * wx + a11 * wy) / det;
    if (int st = fr_setup_axis(t.x, ux, gx - r.xthick)) return st;
    if (int st = fr_setup_axis(t.y, uy, gy - r.ythick)) return st;
    t.vref = fs_scale_coord(font.vref, t.y, 0);
    // The font's own small-size threshold (its hint data, set up when its
    // character was found).
    if (fs_globals.typeface == font.typeface && fs_globals.typeface != 0)
      t.small_threshold = fs_globals.small_threshold;
    // A quality in the flags wins; otherwise the finer axis decides. 20 units per pixel gives 3,
    // 100 gives 2 and 250 gives 1.
    t.quality = r.flags >> 14;
    if (t.quality == 0) {
      const int m = std::min(t.x.units, t.y.units);
      t.quality = m < 66 ? 3 : m < 211 ? 2 : 1;
    }
    // Also bounds the products below to 16383, which is 14 bits, so the precision shift can't turn
    // negative.
    if (a21 + a11 > 1 || a22 + a12 > 1) return kMatrixTooLarge;
    const int s = std::min(fr_precision_shift(fs_trunc_long(16383 * (a21 + a11))),
                           fr_precision_shift(fs_trunc_long(16383 * (a22 + a12))));
    // Needs the shifts from both fr_setup_axis calls. The smaller shift serves both axes, and the
    // matrix is scaled to match.
    const std::int32_t k = fr_setup_precision(s);
    t.m11 *= k;
    t.m12 *= k;
    t.m21 *= k;
    t.m22 *= k;
  }
  t.thickening_given = r.xthick != 0 || r.ythick != 0;
  t.thickening_applied = t.thickening_given || (r.flags & 0x10) != 0;
  t.above_small_threshold = t.small_threshold < t.x.units || t.small_threshold < t.y.units;
  return fs_state.pending_error;
}

// Swaps and negates rows: code 6 is a half turn, code 4 flips the second row. An unknown code
// clears the matrix, which makes the determinant 0.
void fr_reorient(Transform& t) {
  const double a = t.m11, b = t.m12, c = t.m21, d = t.m22;
  const auto set = [&](double r11, double r12, double r21, double r22) {
    t.m11 = r11;
    t.m12 = r12;
    t.m21 = r21;
    t.m22 = r22;
  };
  switch (t.orientation_code) {
    case 0: break;
    case 1: set(c, d, -a, -b); break;
    case 2: set(-a, -b, c, d); break;
    case 3: set(-c, -d, -a, -b); break;
    case 4: set(a, b, -c, -d); break;
    case 5: set(c, d, a, b); break;
    case 6: set(-a, -b, -c, -d); break;
    case 7: set(-c, -d, a, b); break;
    default: set(0, 0, 0, 0); break;
  }
}

int fr_setup_axis(AxisRecord& axis, double u, double g) {
  axis.units = fs_trunc_short(u);
  axis.twice = fs_trunc_short(2 * u);
  std::int16_t shift = 0;
  axis.mantissa = fs_float_to_fixed(u, shift);
  // Later code shifts by this amount, so a scale outside 0 to 14 is refused.
  if (shift < 0 || shift > 14) return kAxisShift;
  axis.shift = shift;
  axis.thickening = fs_trunc_long(std::ldexp(g, shift));
  axis.half = static_cast<std::int16_t>(axis.mantissa >> 1);
  // The rounding terms fs_scale_coord adds: plain half rounds to nearest, while entries 0 and 1
  // move the result down or up by the thickening.
  axis.bias[0] = axis.half - axis.thickening;
  axis.bias[1] = axis.half + axis.thickening;
  axis.bias[2] = axis.half;
  axis.bias[3] = axis.half;
  axis.spare = 0;
  return 0;
}

std::int32_t fr_setup_precision(int s) {
  Transform& t = fr_transform;
  s = std::clamp(s, 0, 14);
  t.precision = s;
  t.unit = std::int32_t{1} << s;
  t.half = t.unit >> 1;
  t.mask = -t.unit;
  t.round_shift_x = 16 - t.x.shift - s;
  t.round_shift_y = 16 - t.y.shift - s;
  // Half of the last bit kept, for rounding before a shift; 0 where the shift is outside 1 to 31.
  t.round_bit_x = t.round_shift_x >= 1 && t.round_shift_x < 32 ? std::int32_t{1} << (t.round_shift_x - 1) : 0;
  t.round_bit_y = t.round_shift_y >= 1 && t.round_shift_y < 32 ? std::int32_t{1} << (t.round_shift_y - 1) : 0;
  return t.unit;
}

// Half the bits left free below 14: 819 needs 10 bits, so the shift is 2 and the unit 4.
int fr_precision_shift(std::int32_t v) {
  int n = 0;
  if (v > 0)
    for (std::uint32_t u = static_cast<std::uint32_t>(v); u; u >>= 1) ++n;
  return (14 - n) >> 1;
}

// Converts character units to whole pixels, rounding the magnitude so that v and -v mirror each
// other. With mantissa 20, shift 0 and bias 10, 50 gives (10 + 50) / 20 = 3 pixels, snapped back
// to 60 units. A zero mantissa returns 0 and leaves the last results alone.
std::int32_t fs_scale_coord(std::int16_t v, const AxisRecord& a, int bias) {
  bias = std::clamp(bias, 0, 3);
  if (a.mantissa == 0) return 0;
  const std::int64_t mag = std::abs(static_cast<std::int64_t>(v));
  std::int64_t r = (a.bias[bias] + (mag << a.shift)) / a.mantissa;
  if (v < 0) r = -r;
  last_snapped = static_cast<std::int16_t>((a.mantissa * r) >> a.shift);
  last_pixel = static_cast<std::int16_t>(r);
  return static_cast<std::int32_t>(r);
}

std::int32_t fs_scale_coord_std(std::int16_t v, const AxisRecord& a, int bias) {
  bias = std::clamp(bias, 0, 3);
  const std::int32_t h = (a.mantissa / 2) >> a.shift;
  const std::int32_t mag = std::abs(static_cast<std::int32_t>(v));
  // A width within half a pixel of the standard one takes the prepared standard result, so
  // near-equal stems come out equal. With h = 10 and a standard of 50, this covers 40 to 60.
  if (mag > h && h >= std::abs(mag - a.standard)) {
    last_snapped = static_cast<std::int16_t>(v < 0 ? -a.std_snapped[bias] : a.std_snapped[bias]);
    last_pixel = static_cast<std::int16_t>(v < 0 ? -a.std_pixel[bias] : a.std_pixel[bias]);
    return last_pixel;
  }
  return fs_scale_coord(v, a, bias);
}

// Refers to the latest scaling on either axis, so it must be read before the next call.
std::int16_t fs_last_snapped() { return last_snapped; }
std::int16_t fs_last_pixel() { return last_pixel; }

}  // namespace vp::fr
