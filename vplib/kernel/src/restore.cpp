// Restoring a saved drawing environment: the whole environment or a single
// graphics, transformation or text block. Every block carries its length
// and an end marker; newer values at the end of a block may be missing.
#include <cmath>
#include <algorithm>
#include <limits>

#include "kernel_internal.hpp"
#include "vplib/kernel.hpp"

namespace vp {

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Infinities and NaN become 0, and values
// beyond the int range stop at its limits, because casting them directly would be undefined
// behaviour.
int saved_int(float v) {
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= 2147483647.0) return std::numeric_limits<int>::max();
  if (t <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

namespace {

constexpr float kEndMarker = -9999.0f;

// Reads the values of one block at P (origin 1); any read outside the
// array fails the whole restore.
struct Reader {
  std::span<const float> a;
  int cursor = 0;  // origin 1
  bool ok = true;

  // Positions count from 1, so element i lives at a[i - 1]. at() peeks and gives 0 outside the
  // array without touching ok, whereas next() clears ok there and leaves the cursor where it was.
  bool inside(int i) const { return i >= 1 && i <= static_cast<int>(a.size()); }
  float at(int i) const { return inside(i) ? a[static_cast<std::size_t>(i - 1)] : 0.0f; }
  float next() {
    if (!inside(cursor)) {
      ok = false;
      return 0.0f;
    }
    return a[static_cast<std::size_t>(cursor++ - 1)];
  }
  int next_int() { return saved_int(next()); }
  bool next_flag() { return next() > 0.5f; }
  Colour next_colour() {
    const int r = next_int(), g = next_int();
    return {r, g, next_int()};
  }
  // True while the element at the cursor is a value of the optional tail.
  bool more() const { return inside(cursor) && a[static_cast<std::size_t>(cursor - 1)] != kEndMarker; }
  // Leaves v untouched at the end marker or the end of the array, so callers must store the
  // default first. It never clears ok.
  void optional(float& v) {
    if (more()) v = next();
  }
  void optional(int& v) {
    if (more()) v = next_int();
  }
};

// Checks the block at P; its end marker is at P + L - 1.
bool enter(Reader& r, int p, int& end) {
  const float l = r.at(p + 1);
  // The range is tested in double before the length is converted, so a huge length cannot overflow
  // the int sum below.
  if (!r.inside(p + 1) || !std::isfinite(l) || l < 2.0f ||
      static_cast<double>(p) + l - 1.0 > static_cast<double>(r.a.size())) {
    kernel_error(151, 1);
    return false;
  }
  // The length counts every element from the one at p through the marker: p = 3 with length 29
  // ends at 31.
  end = p + saved_int(l) - 1;
  if (r.at(end) != kEndMarker) {
    kernel_error(151, 1);
    return false;
  }
  r.cursor = p + 2;
  return true;
}

bool leave(Reader& r, int end) {
  if (!r.ok) {
    kernel_error(151, 1);
    return false;
  }
  // Values left unread before the end are skipped, and a cursor that ran past the end is brought
  // back to it.
  if (r.at(r.cursor) != kEndMarker || r.cursor > end) r.cursor = end;
  if (r.at(r.cursor) != kEndMarker) {
    kernel_error(151, 11);
    return false;
  }
  // Steps past the marker, which is where the next block of a whole environment starts.
  ++r.cursor;
  return true;
}

bool graphics(Reader& r, int p) {
  int end = 0;
  if (!enter(r, p, end)) return false;
  IglSta& s = iglsta;
  s.grain = r.next();
  s.clip_on = r.next_flag() ? 1 : 0;
  const int dash = r.next_int();
  s.angle_factor = r.next();
  s.relative_mode = r.next_flag() ? 1 : 0;
  const Colour line = r.next_colour();
  const Colour marker = r.next_colour();
  const int marker_font = r.next_int();
  const float marker_size = r.next();
  const float marker_angle = r.next();
  // These eight values are not restored, but must be consumed to keep the following reads aligned.
  for (int i = 0; i < 8; ++i) r.next();
  const int panels = r.next_int();
  const Colour shade = r.next_colour();
  // leave() reports the failed read. The setters below run only once all 26 fixed values have been
  // read.
  if (!r.ok) return leave(r, end);
  DASHPT(dash);
  LINCLR(line);
  MRKCLR(marker);
  s.marker_font = marker_font;
  s.marker_size[0] = marker_size;
  s.marker_angle = marker_angle;
  s.device_panels = panels;
  SHDCLR(shade);
  // Defaults for the optional tail, set before it is read. A block of length 29 has its marker
  // right after the fixed values and keeps them all; a longer one overrides them in order until
  // its values run out.
  s.marker_size[1] = s.marker_size[0];
  s.fill_tile = s.tile_outline = 0;
  s.tile_size = {0.0f, 0.0f};
  s.tile_background = {0, 0, 0};
  s.pen_widths = {-1.0f, -1.0f};
  s.pen_cap = s.pen_join = -1.0f;
  r.optional(s.marker_size[0]);
  r.optional(s.marker_size[1]);
  r.optional(s.fill_tile);
  if (r.more()) s.tile_outline = r.next_flag() ? 1 : 0;
  r.optional(s.tile_size[0]);
  r.optional(s.tile_size[1]);
  for (int& w : s.tile_background) r.optional(w);
  // The tail holds element 1 ahead of element 0, so the order of these two reads matters.
  r.optional(s.pen_widths[1]);
  r.optional(s.pen_widths[0]);
  r.optional(s.pen_cap);
  r.optional(s.pen_join);
  return leave(r, end);
}

bool transformation(Reader& r, int p) {
  int end = 0;
  if (!enter(r, p, end)) return false;
  float v[8];
  for (float& x : v) x = r.next();
  if (r.ok) {
    IglSta& s = iglsta;
    s.pivot = {v[0], v[1]};
    // The six values are saved as two rows of three but stored in column pairs: 1 0 10 0 1 20
    // becomes {1, 0, 0, 1, 10, 20}.
    s.ctm = {v[2], v[5], v[3], v[6], v[4], v[7]};
    NEWTRN();
  }
  return leave(r, end);
}

// Reads the 49 fixed values into locals first, so a read outside the array leaves the text state
// as it was.
bool text(Reader& r, int p) {
  int end = 0;
  if (!enter(r, p, end)) return false;
  IglSta& s = iglsta;
  const int font = r.next_int(), font_cursor = r.next_int(), cursor_mode = r.next_int();
  const Colour colour = r.next_colour();
  const int quality = r.next_int(), size_number = r.next_int();
  float v[20];
  // Only the first six elements of v are filled and used.
  for (int i = 0; i < 6; ++i) v[i] = r.next();
  const int escape = r.next_int(), pen_type = r.next_int();
  const float pen_value = r.next();
  const int spacing = r.next_int();
  float g[7];
  for (float& x : g) x = r.next();
  const int depth = r.next_int(), count = r.next_int(), justification = r.next_int();
  const bool transformed = r.next_flag();
  float tabs[20];
  for (float& x : tabs) x = r.next();
  if (!r.ok) return leave(r, end);
  s.text_font = font;
  s.text_font_cursor = font_cursor;
  s.text_cursor_mode = cursor_mode;
  TXTCLR(colour);
  s.text_quality = quality;
  s.text_size_number = size_number;
  s.text_reserved[0] = v[0];
  s.text_angle = v[1];
  s.text_reserved[1] = v[2];
  s.text_cursor_fractions = {v[3], v[4]};
  s.text_slant = v[5];
  s.text_escape = escape;
  s.pen_type = pen_type;
  s.pen_type_value = pen_value;
  s.text_spacing = spacing;
  s.text_gaps = {g[0], g[1]};
  s.text_margin = {g[2], g[3]};
  s.text_margin_width = g[4];
  s.text_size = {g[5], g[6]};
  // Depth and count index the type-setting records: kept inside them.
  s.script_depth = std::clamp(depth, 0, 9);
  s.typeset_count = std::clamp(count, 0, 320);
  s.text_justification = justification;
  s.text_transformed = transformed ? 1 : 0;
  std::copy(std::begin(tabs), std::end(tabs), s.tab_stops.begin());
  // Defaults for values that the tail may omit; they must precede the optional reads.
  s.text_mask_mode = 0;
  s.text_mask_width = -1.0f;
  s.text_mask_colour = {0, 0, 0};
  s.text_direction = 0;
  s.marker_mask_mode = 0;
  s.marker_mask_width = -1.0f;
  s.marker_mask_colour = {0, 0, 0};
  r.optional(s.text_mask_mode);
  r.optional(s.text_mask_width);
  for (int& w : s.text_mask_colour) r.optional(w);
  r.optional(s.text_direction);
  r.optional(s.marker_mask_mode);
  r.optional(s.marker_mask_width);
  for (int& w : s.marker_mask_colour) r.optional(w);
  // Called once the tail has been applied, so that it runs with the complete text state in place.
  TXENVT();
  return leave(r, end);
}

}  // namespace

void RESTOR(std::span<const float> a) {
  // The call is journalled before the array is examined, so even an empty one is recorded unless a
  // replay is running.
  if (iglsta.replaying == 0) journal(151, {}, {});
  JournalScope scope(151);
  if (a.empty()) return;
  Reader r{a};
  const float kind = a[0];
  if (kind == 1.0f) {
    int end = 0;
    // The outer block holds three inner ones, each starting where leave() put the cursor. With no
    // optional values, graphics takes elements 3 to 31, transformation 32 to 42 and text 43 to 94,
    // with the outer marker at 95. A failure stops the sequence, but blocks already restored stay
    // in force.
    if (!enter(r, 1, end)) return;
    if (!graphics(r, 3)) return;
    if (!transformation(r, r.cursor)) return;
    text(r, r.cursor);
  } else if (kind == 2.0f) {
    graphics(r, 1);
  } else if (kind == 3.0f) {
    transformation(r, 1);
  } else if (kind == 4.0f) {
    text(r, 1);
  }
}

}  // namespace vp
