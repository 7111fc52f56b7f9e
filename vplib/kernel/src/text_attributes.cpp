// Text attributes: font, size, angle, slant, gaps, spacing, colour, mask,
// cursor mode, writing direction and the type-setting margin. Each setter
// journals itself and marks the text environment for the next text.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

// Holds the current text attributes in iglsta, where the text output and measuring code reads
// them. Setters for font, size, angle, slant, gaps, spacing, colour and direction raise
// text_changed, while mask, cursor mode and margin only store their values. Under a
// transformation, size, angle and slant depend on each other, so changing one takes the stored set
// back to world terms through TX2GDU, replaces that part and converts the whole set again. The
// helper here calls REVTRN with relative mode off and then restores it, so that results are
// absolute positions.
void raw_revtrn(float dx, float dy, float& x, float& y) {
  const int keep = iglsta.relative_mode;
  iglsta.relative_mode = 0;
  REVTRN(dx, dy, x, y);
  iglsta.relative_mode = keep;
}

}  // namespace

// Carries a character cell through the 2 by 2 matrix, forward for idir 1 and by the inverse
// otherwise. The cell becomes two vectors, baseline and slanted upright, and the new size, angle
// and slant are read off their images. Inputs are taken by value and outputs written last, so a
// caller may pass the same variables for both. Doubling x for w 1, h 1, angle 0 and slant 45
// degrees turns upright (1,1) into (2,1): width 2, height 1, slant about 63.4 degrees.
void TX2GDU(int idir, float w, float h, float a, float s, float& wo, float& ho, float& ao, float& so) {
  const IglSta& g = iglsta;
  // (1,1), (2,1), (1,2), (2,2)
  const float m11 = idir == 1 ? g.device_matrix[0] : g.inverse_matrix[0];
  const float m21 = idir == 1 ? g.device_matrix[1] : g.inverse_matrix[1];
  const float m12 = idir == 1 ? g.device_matrix[2] : g.inverse_matrix[2];
  const float m22 = idir == 1 ? g.device_matrix[3] : g.inverse_matrix[3];
  const double ux = w * std::cos(a), uy = w * std::sin(a);
  const double c = std::fabs(std::cos(static_cast<double>(s)));
  const double up = a + std::numbers::pi / 2.0 - s;
  // Height is measured square to the baseline, so the slanted upright is longer by 1/cos of the
  // slant; an exact zero cosine gives a zero vector instead of a division.
  const double vx = c > 0.0 ? h * std::cos(up) / c : 0.0, vy = c > 0.0 ? h * std::sin(up) / c : 0.0;
  const double ux2 = m11 * ux + m12 * uy, uy2 = m21 * ux + m22 * uy;
  const double vx2 = m11 * vx + m12 * vy, vy2 = m21 * vx + m22 * vy;
  wo = static_cast<float>(std::hypot(ux2, uy2));
  double ang = 0.0, sl = 0.0;
  if (ux2 != 0.0 || uy2 != 0.0) ang = std::atan2(uy2, ux2);
  if (vx2 != 0.0 || vy2 != 0.0) sl = (std::numbers::pi / 2.0 + ang) - std::atan2(vy2, vx2);
  sl = std::fmod(sl, 2.0 * std::numbers::pi);
  // The remainder keeps its sign and can end just short of a full turn either way, which means no
  // slant at all.
  if (std::fabs(2.0 * std::numbers::pi - std::fabs(sl)) <= g.epsilon) sl = 0.0;
  ao = static_cast<float>(ang);
  so = static_cast<float>(sl);
  ho = static_cast<float>(std::fabs(std::cos(sl)) * std::hypot(vx2, vy2));
}

void TXFONT(int font) {
  const std::int32_t iv[1] = {font};
  journal(137, iv, {});
  JournalScope scope(137);
  // The font is fetched before it becomes current.
  FNTGET(font, 1);
  iglsta.text_font = font;
  iglsta.text_changed = 1;
}

// A positive k picks a size by number, k 0 takes w and h, and a negative k is refused after being
// journalled.
void TXSIZE(int k, float w, float h) {
  const std::int32_t iv[1] = {k};
  const float rv[2] = {w, h};
  journal(141, iv, rv);
  JournalScope scope(141);
  IglSta& s = iglsta;
  if (k < 0) {
    kernel_error(141, 1);
    return;
  }
  int n = k;
  // With no size given at all, size 1 is used; past this point a size of 0 has at least one
  // nonzero dimension.
  if (k == 0 && w == 0.0f && h == 0.0f) n = 1;
  const float cw = s.character_metrics[0], ch = s.character_metrics[1];
  float nw = 0.0f, nh = 0.0f;
  if (n > 0) {
    // Numbers within the hardware table use its factor; higher ones are plain multiples, so with
    // no table size 3 is three times the reference cell.
    const float f = n <= std::min(s.hardware_size_count, 4) ? s.device_factors[static_cast<std::size_t>(n - 1)]
                                                            : static_cast<float>(n);
    nw = f * cw;
    nh = f * ch;
  } else {
    nw = w;
    nh = h;
    if (s.text_transformed == 0) {
      nw *= s.page_units;
      nh *= s.page_units;
    }
    // A missing dimension follows the reference proportions: height 2 with a cell of 1.4102564 by
    // 1.7948718 gives a width of about 1.571.
    if (nw == 0.0f) nw = cw * nh / ch;
    else if (nh == 0.0f) nh = ch * nw / cw;
    if (s.text_transformed != 0) {
      float ww = 0, wh = 0, wa = 0, ws = 0;
      // Only the world angle and slant are wanted from this call; the new size is then converted
      // with them, which rewrites the stored angle and slant too.
      TX2GDU(0, s.text_size[0], s.text_size[1], s.text_angle, s.text_slant, ww, wh, wa, ws);
      TX2GDU(1, nw, nh, wa, ws, nw, nh, s.text_angle, s.text_slant);
    }
  }
  const bool differs = n != s.text_size_number || nw != s.text_size[0] || nh != s.text_size[1];
  // A change still pending from another setter is kept even when the size is the same.
  s.text_changed = (s.text_changed == 1 || differs) ? 1 : 0;
  s.text_size_number = n;
  s.text_size = {nw, nh};
}

void TXANGL(float ang) {
  const float rv[1] = {ang};
  journal(133, {}, rv);
  JournalScope scope(133);
  IglSta& s = iglsta;
  float ww = 0, wh = 0, wa = 0, ws = 0;
  // Must come before text_angle is overwritten, because the old angle is needed to recover the
  // world size and slant.
  if (s.text_transformed != 0) TX2GDU(0, s.text_size[0], s.text_size[1], s.text_angle, s.text_slant, ww, wh, wa, ws);
  const float a = ang * s.angle_factor;
  s.text_angle = a;
  if (s.text_transformed != 0) TX2GDU(1, ww, wh, a, ws, s.text_size[0], s.text_size[1], s.text_angle, s.text_slant);
  s.text_changed = 1;
}

void TXSLNT(float sl) {
  const float rv[1] = {sl};
  journal(132, {}, rv);
  JournalScope scope(132);
  IglSta& s = iglsta;
  const float v = sl * s.angle_factor;
  if (v == s.text_slant) return;
  // An upright lying along the baseline has no usable height, and TX2GDU divides by this cosine.
  if (std::fabs(std::cos(v)) < s.epsilon) {
    kernel_error(132, 1);
    return;
  }
  if (s.text_transformed != 0) {
    float ww = 0, wh = 0, wa = 0, ws = 0;
    TX2GDU(0, s.text_size[0], s.text_size[1], s.text_angle, s.text_slant, ww, wh, wa, ws);
    s.text_slant = v;
    TX2GDU(1, ww, wh, wa, v, s.text_size[0], s.text_size[1], s.text_angle, s.text_slant);
  } else {
    s.text_slant = v;
  }
  s.text_changed = 1;
}

void TXGAP(float xg, float yg) {
  const float rv[2] = {xg, yg};
  journal(144, {}, rv);
  JournalScope scope(144);
  IglSta& s = iglsta;
  const auto& m = s.character_metrics;
  // The argument is a pitch in character widths, stored as the extra beyond one character: 1.5
  // leaves a gap of 0.5. Values of -99 or less take the gap from the character metrics.
  s.text_gaps[0] = xg > -99.0f ? xg - 1.0f : m[2] / m[0];
  s.text_gaps[1] = yg > -99.0f ? yg - 1.0f : m[3] / m[1];
  s.text_changed = 1;
}

namespace {
// Mode 1 makes measure use one width for all characters; the other modes measure by the font.
void spacing(int opcode, int mode) {
  journal(opcode, {}, {});
  JournalScope scope(opcode);
  iglsta.text_spacing = mode;
  iglsta.text_changed = 1;
}
}  // namespace

void TXCONS() { spacing(122, 1); }
void TXPROP() { spacing(123, 2); }
void TXKRN1() { spacing(910, 3); }
void TXKRN2() { spacing(911, 4); }

void TXTCLR(const Colour& colour) {
  IglSta& s = iglsta;
  // Leaves before journalling, so a call in erase mode or with the current colour makes no record.
  if (s.erase_mode != 0 || colour == s.text_colour) return;
  journal(136, colour, {});
  JournalScope scope(136);
  s.text_colour = colour;
  s.text_changed = 1;
}

void TXTMSK(int mode, float width, const Colour& colour) {
  IglSta& s = iglsta;
  if (mode == s.text_mask_mode && width == s.text_mask_width && colour == s.text_mask_colour) return;
  const std::int32_t iv[4] = {mode, colour[0], colour[1], colour[2]};
  const float rv[1] = {width};
  journal(929, iv, rv);
  JournalScope scope(929);
  s.text_mask_mode = mode;
  s.text_mask_width = width;
  s.text_mask_colour = colour;
}

void TXICUR(int mode) {
  const std::int32_t iv[1] = {mode};
  journal(134, iv, {});
  JournalScope scope(134);
  if (mode < 1 || mode > 9) {
    kernel_error(134, 1);
    return;
  }
  iglsta.text_cursor_mode = mode;
  // Modes run in rows of three, giving fractions 0, 0.5 or 1 across and up: mode 5 gives 0.5 and
  // 0.5, mode 9 gives 1 and 1.
  iglsta.text_cursor_fractions = {0.5f * static_cast<float>((mode - 1) % 3), 0.5f * static_cast<float>((mode - 1) / 3)};
}

void TXTDIR(int direction) {
  const std::int32_t iv[1] = {direction};
  journal(947, iv, {});
  JournalScope scope(947);
  iglsta.text_direction = direction;
  iglsta.text_changed = 1;
}

void MARGIN(float width) {
  const float rv[1] = {width};
  journal(129, {}, rv);
  JournalScope scope(129);
  IglSta& s = iglsta;
  // The margin starts at the current position, so move there before calling.
  s.text_margin = {s.current_x(), s.current_y()};
  s.line_feed_count = 1.0f;
  if (s.text_transformed == 0) {
    s.text_margin_width = width * s.page_units;
    return;
  }
  float x1 = 0, y1 = 0, x0 = 0, y0 = 0;
  // Maps a unit step along the text direction and the origin back to world terms; subtracting the
  // two cancels any shift and leaves world length per unit. If that is 0.5, a width of 10 is
  // stored as 20.
  raw_revtrn(std::cos(s.text_angle), std::sin(s.text_angle), x1, y1);
  raw_revtrn(0.0f, 0.0f, x0, y0);
  const float d = std::hypot(x1 - x0, y1 - y0);
  s.text_margin_width = d > 0.0f ? width / d : 0.0f;
}

}  // namespace vp
