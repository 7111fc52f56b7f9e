// The front's character, width and fit requests, and the rasterizer's
// interface entries over them.
#include <algorithm>
#include <cstring>

#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"
#include "vplib/rasterizer/truetype.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace vp::fr {

// Serves characters, widths and fit values for one selected font, held in the file-wide layer that
// the entries share. Control runs fri_configure, fri_enter, fri_set_font, then the character
// calls, and fri_exit at the end. fri_get_char looks in the cache and builds through fr_make_char
// on a miss, while fri_make_char builds directly. The builders read the request from layer and
// leave their measures in fs_metrics, so the order of calls matters and one request is active at a
// time.
FriCounters fri_counters;

namespace {

struct Layer {
  FontRequest request;
  bool have_request = false;
  char name[kFontNameBytes] = {};
  std::int16_t override = 0;
  FrontConfig config;
};
Layer layer;

// The font kinds of the front's table.
void install_kinds() {
  fs_res_install();
  fs_t1_install();
  fs_tt_install();
}

bool is_space(std::uint32_t code) {
  return code == 812 || code == 813 || code == 814 || code == 1751 || code == 1752 || code == 1753;
}

}  // namespace

// ---- requests ----------------------------------------------------------------------

void fr_empty_result(const FontRequest& request, CharImage* result) {
  // A null result is allowed, since a renderer may report a blank character without handing back a
  // record. The casts below rely on the head lying at the very start of both record types. The
  // measures come from fs_metrics, so this must run right after the request for the same
  // character.
  if (!result) return;
  const int mode = request.flags & 0xF;
  if (mode == 0) {
    auto* b = reinterpret_cast<BitmapRecord*>(result);
    b->head.bpr = b->head.rows = 0;
    b->x_origin = b->y_origin = 0;
    b->advance = fs_metrics.advance;
    b->units_x = fs_metrics.units_x;
    b->units_y = fs_metrics.units_y;
  } else {
    auto* o = reinterpret_cast<OutlineRecord*>(result);
    o->head.bpr = o->head.rows = 0;
    o->xmin = o->ymin = o->xmax = o->ymax = 0;
    o->advance = fs_metrics.advance;
    o->units_x = fs_metrics.units_x;
    o->units_y = fs_metrics.units_y;
  }
}

int fr_make_char(const FontRequest& request, std::uint32_t code, CharImage*& result) {
  result = nullptr;
  CharFrame frame;
  int st = fs_make_char(request, code, frame);
  // A blank character does not end the call: with no contours it still goes to the renderer, whose
  // status replaces this one. Other failures return here with a null result.
  if (st == kBlankChar) fs_request.contours = 0;
  else if (st) return st;
  const int mode = request.flags & 0xF;
  if (mode == 0) {
    BitmapRecord* b = nullptr;
    st = fs_render_bitmap(b);
    result = b ? &b->head : nullptr;
  } else {
    // Modes 1 to 3 pass. Mode 4 has neither low bit and mode 5 has a high bit, so both are
    // refused, like the rest up to 15.
    if (!(mode & 3) || (mode & 0xC)) return kModeUnsupported;
    OutlineRecord* o = nullptr;
    st = fs_render_outline(o);
    result = o ? &o->head : nullptr;
  }
  if (st == kBlankChar) fr_empty_result(request, result);
  return st;
}

// Returns 0 on failure, so a caller cannot tell an error from a true width of 0. A blank character
// still has its advance, taken from fs_metrics.
std::int32_t fr_char_width(std::uint32_t code) {
  CharParts parts;
  OpenFont* f = nullptr;
  const int st = fs_char_request(code, parts, f);
  if (st == kBlankChar) return fs_metrics.advance;
  if (st || !f || !f->ops || !f->ops->advance) return 0;
  return f->ops->advance(*f);
}

// Returns 1 with four values a side filled in, or 0 with both arrays untouched. Composites and
// fonts of a kind other than 0 give 0.
int fr_char_fit(int side, std::uint32_t code, std::uint8_t* left, std::uint8_t* right) {
  CharParts parts;
  OpenFont* f = nullptr;
  if (fs_char_request(code, parts, f) || !f || parts.composite || f->kind != 0) return 0;
  const auto seg = fs_res_segment(*f, side == 0 ? 102 : 103);
  // Entries of four bytes start at byte 6: index 5 begins at 26 and needs a segment of at least 30
  // bytes. A negative index wraps here but is rejected before the offset is used.
  const std::size_t at = 6 + 4 * static_cast<std::size_t>(parts.part[0].index);
  if (seg.empty() || parts.part[0].index < 0 || at + 4 > seg.size()) return 0;
  for (int i = 0; i < 4; ++i) {
    // One byte packs both sides: 0x3A gives left 3 and right 10.
    left[i] = static_cast<std::uint8_t>(seg[at + i] >> 4);
    right[i] = static_cast<std::uint8_t>(seg[at + i] & 0xF);
  }
  return 1;
}

std::int32_t fr_pair_fit(int side, std::uint32_t first, std::uint32_t second) {
  std::uint8_t h1[4], l1[4], h2[4], l2[4];
  if (!fr_char_fit(side, first, h1, l1) || !fr_char_fit(side, second, h2, l2)) return 0;
  // Two four-bit values add up to at most 30, so the starting 256 is always replaced. The smallest
  // sum of the first character's right and the second's left decides the pair.
  int m = 256;
  for (int i = 0; i < 4; ++i) m = std::min(m, h2[i] + l1[i]);
  // Adding 27, half of 54, rounds to nearest: a gap of 3 gives 26373 / 54 = 488. A gap of 0 gives
  // 0, the same value as a pair without fit data.
  return (8782 * m + 27) / 54;
}

// ---- interface entries -------------------------------------------------------------------

int fri_init() {
  fr_pool_init();
  install_kinds();
  return 0;
}

int fri_configure(const RasterConfig& c) {
  // Both unit checks come before any store, so a refused call leaves the earlier configuration in
  // place.
  if (c.bitmap_unit == 0) return kNoUnit;
  if (c.bitmap_unit > 4) return kBadUnit;
  layer.config.bitmap_unit_bytes = c.bitmap_unit;
  layer.config.file_limit = c.file_limit;
  // The front keeps the first directory of the directory files it is given.
  layer.config.directory_dir = std::string(c.directory_dir.substr(0, 63));
  // Both directories are cut to 63 characters, and a longer one is no error.
  layer.config.font_dir = std::string(c.font_dir.substr(0, 63));
  layer.config.size_threshold = c.size_threshold;
  fr_configure(layer.config);
  return 0;
}

int fri_enter() {
  install_kinds();
  if (int st = fr_front_open()) return st;
  // If the cache cannot start, the front opened just above is closed again, so a failed entry
  // leaves nothing for fri_exit to undo.
  if (int st = fr_cache_init()) {
    fr_front_close();
    return st;
  }
  fr_forget_selection();
  layer.have_request = false;
  return 0;
}

int fri_exit() {
  fr_cache_exit();
  fr_front_close();
  layer.have_request = false;
  return 0;
}

int fri_set_font(const FontRequest& in) {
  FontRequest r;
  fr_request_copy(r, in);
  if ((r.flags & 0x3000) == 0 && (fr_module_flags() & 0x10)) return kNoDirectory;
  // With a 0x3000 bit set and 0x400 clear, the typeface is zeroed, which sends the request through
  // the name handling below.
  if ((r.flags & 0x3000) != 0 && !(r.flags & 0x400)) r.typeface = 0;
  if (!(r.flags & 0x400) && r.typeface == 0) {
    const char* s = static_cast<const char*>(r.source);
    const std::size_t n = s ? strnlen(s, kFontNameBytes) : 0;
    // strnlen returns the full limit when it meets no terminator, so the longest accepted name is
    // kFontNameBytes - 1 characters. The check precedes the copy into layer, so a refused name
    // leaves the stored request as it was.
    if (n >= kFontNameBytes) return kNameTooLong;
  }
  fr_request_copy(layer.request, r);
  if (int st = fr_cache_select_font(layer.request)) return st;
  if (!(r.flags & 0x400) && r.typeface == 0) {
    const char* s = static_cast<const char*>(r.source);
    // The name is copied so that the stored request does not depend on the caller's buffer after
    // this call. Clearing first and copying at most kFontNameBytes - 1 bytes keeps it terminated.
    std::memset(layer.name, 0, sizeof layer.name);
    if (s) std::memcpy(layer.name, s, strnlen(s, kFontNameBytes - 1));
    layer.request.source = layer.name;
  }
  layer.have_request = true;
  // A negative symset skips the selection. On failure the font itself stays selected and stored.
  if (r.symset >= 0 && fr_symset_select(r.symset, r.flags) == 0) return kSymsetUnselectable;
  return 0;
}

int fri_get_char(std::uint32_t code, CharImage*& image, std::int16_t override) {
  image = nullptr;
  if (!fr_cache_current()) return kNoCacheFont;
  if (CharImage* c = fr_cache_find(static_cast<std::uint16_t>(code))) {
    ++fri_counters.hits;
    image = c;
    // An empty cached image counts as blank just for the codes of is_space; for another code the
    // hit returns 0.
    return c->bpr == 0 && c->rows == 0 && is_space(code) ? kBlankChar : 0;
  }
  layer.override = override;
  ++fri_counters.builds;
  CharImage* made = nullptr;
  const int st = fr_make_char(layer.request, code, made);
  if (st != 0 && st != kBlankChar) {
    // An image that came with an error never enters the cache, so it is released here. A blank one
    // is kept like a normal image.
    if (made) fr_cache_free(made);
    return st;
  }
  if (!made) return st;
  fr_cache_add_char(made, static_cast<std::uint16_t>(code));
  image = made;
  return st;
}

int fri_make_char(std::uint32_t code, CharImage*& result, std::int16_t override) {
  layer.override = override;
  return fr_make_char(layer.request, code, result);
}

int fri_pair_kerning(int side, int count, KernPair* pairs) {
  if ((layer.request.flags & 0x3000) != 0) return kNoFitData;
  if (side != 0 && side != 1) return kBadSide;
  if (int st = fr_font_changed(layer.request)) return st;
  for (int i = 0; i < count; ++i) pairs[i].value = fr_pair_fit(side, pairs[i].first, pairs[i].second);
  return 0;
}

int fri_char_widths(std::uint32_t first, int count, int capacity, std::int16_t* out) {
  if (int st = fr_font_changed(layer.request)) return st;
  // Two 16-bit values go out per code, so capacity is in bytes: 10 codes need 40.
  if (capacity < 4 * count) return kWidthBuffer;
  int low = 0, high = 0;
  fr_symset_range(layer.request.flags, low, high);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t code = first + static_cast<std::uint32_t>(i);
    if (code < static_cast<std::uint32_t>(low) || code > static_cast<std::uint32_t>(high)) {
      // A code outside the symbol set has no width.
      out[2 * i] = out[2 * i + 1] = 0;
      continue;
    }
    const std::int32_t w = fr_char_width(code);
    out[2 * i] = static_cast<std::int16_t>(w);
    out[2 * i + 1] = fs_metrics.units_x;
  }
  return 0;
}

int fri_drop_font(FontRequest& request) {
  if (int st = fr_cache_drop_font(request)) return st;
  if (int st = fr_font_changed(request)) return st;
  OpenFont* f = nullptr;
  const int st = fr_load_font(0, true, f);
  // The caller's request is cleared even when the load returned an error, so it no longer names
  // the dropped font.
  request.typeface = -1;
  fr_forget_selection();
  request.source = nullptr;
  return st;
}

int fri_configure_entry(const RasterConfig& c) { return fri_configure(c); }
int fri_set_font_entry(const FontRequest& r) { return fri_set_font(r); }
int fri_make_char_entry(std::uint32_t code, CharImage*& result, std::int16_t override) {
  return fri_make_char(code, result, override);
}
int fri_pair_kerning_entry(int side, int count, KernPair* pairs) { return fri_pair_kerning(side, count, pairs); }

}  // namespace vp::fr
