// Markers: the marker primitive and the marker attributes. Each routine is
// journalled first, then applied.
#include <array>
#include <cstdint>
#include <span>

#include "voklib/capture_files.hpp"
#include "kernel_internal.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kExtentOnly = -9999;

// Draws character NUMBER of the current text font at the current position
// with the software text, as a marker (the text routine then centres the
// character's cell and keeps the marker's transformation).
void marker_character(int number) {
  const std::int32_t code = number;
  iglsta.marker_drawing = 1;
  ATEXT(1, std::span<const std::int32_t>(&code, 1));
  iglsta.marker_drawing = 0;
}

}  // namespace

void MRKFNT(int font) {
  journal(131, std::array<std::int32_t, 1>{font}, {});
  JournalScope scope(131);
  if (font < 0) {
    kernel_error(131, 1);
    return;
  }
  iglsta.marker_font = font;
}

void MRKSIZ(float width, float height) {
  journal(628, {}, std::array<float, 2>{width, height});
  JournalScope scope(628);
  iglsta.marker_size = {width, height};
}

void MRKANG(float angle) {
  journal(627, {}, std::array<float, 1>{angle});
  JournalScope scope(627);
  iglsta.marker_angle = angle;
}

void GRAIN(float g) {
  journal(116, {}, std::array<float, 1>{g});
  JournalScope scope(116);
  if (g < 0.0f || g > 1.0f) {
    iglsta.error_origin = 0;
    IGLERR(116, 1);
  }
  iglsta.grain = (0.8f * g + 0.8f) * g + 0.2f;
}

void MRKMSK(int mode, float size, const Colour& colour) {
  IglSta& s = iglsta;
  if (mode == s.marker_mask_mode && size == s.marker_mask_width && colour == s.marker_mask_colour) return;
  journal(942, std::array<std::int32_t, 4>{mode, colour[0], colour[1], colour[2]}, std::array<float, 1>{size});
  JournalScope scope(942);
  s.marker_mask_mode = mode;
  s.marker_mask_width = size;
  s.marker_mask_colour = colour;
}

void MARKER(float x, float y, int number) {
  IglSta& s = iglsta;
  float wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
  REVTRN(s.clip_xmin(), s.clip_ymin(), wx1, wy1);
  REVTRN(s.clip_xmax(), s.clip_ymax(), wx2, wy2);
  float bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  vok::CPBNDC(bx1, by1, bx2, by2);
  // A marker of a font of the outline engine or of a stroke font 0..19 is
  // journalled; the others are drawn in the marker's transformation and
  // the clip edges are put back afterwards.
  const bool journalled = marker_geometry_font(s.marker_font);
  if (journalled) journal(27, std::array<std::int32_t, 1>{number}, std::array<float, 2>{x, y});
  JournalScope scope(27);
  float dx = 0, dy = 0;
  TRAN2(x, y, dx, dy);
  float cx1 = dx, cy1 = dy, cx2 = dx, cy2 = dy;
  int in1 = 0, in2 = 0, out = 0;
  CLIP2(cx1, cy1, cx2, cy2, in1, in2, out);
  if (out != 0) return;
  // The character is set as text in the marker's font, colour, mask, size
  // and angle, centred, and the text environment is put back afterwards.
  std::array<float, 128> saved{};
  SVETXT(static_cast<int>(saved.size()), saved);
  TXFONT(s.marker_font);
  TILPAN(0, 0);
  TXTCLR(s.marker_colour);
  TXTMSK(s.marker_mask_mode, s.marker_mask_width, s.marker_mask_colour);
  const bool sized = s.marker_size[0] != 0.0f;
  float tw = sized ? s.marker_size[0] : s.character_metrics[1];
  float th = sized ? s.marker_size[1] : s.character_metrics[1];
  if (sized == journalled) {
    float ta = 0, ts = 0;
    TX2GDU(1, tw, th, s.marker_angle * s.angle_factor, 0.0f, tw, th, ta, ts);
  }
  s.text_size = {tw, th};
  // The marker's box: its own size, or the default text size as set above.
  const float w = sized ? s.marker_size[0] : tw;
  const float h = sized ? s.marker_size[1] : th;
  s.text_changed = 1;
  TXANGL(s.marker_angle);
  const int justification = s.text_justification;
  s.text_justification = 4;
  MOVE(x, y);
  marker_character(number);
  s.text_justification = justification;
  RESTOR(saved);
  vok::CPBNDN(bx1, by1, bx2, by2);
  journal(kExtentOnly, {}, std::array<float, 4>{x - w / 2, y - h / 2, x + w / 2, y + h / 2});
  if (!journalled) EDGE(wx1, wx2, wy1, wy2);
}

}  // namespace vp
