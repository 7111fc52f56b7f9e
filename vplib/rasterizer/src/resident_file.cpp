// Resident font files: opening a typeface (header block, font data block,
// segment directory), the character index, composite characters, the
// global hint data and the loading of a character's data.
#include <type_traits>
#include <algorithm>
#include <cstring>
#include <new>

#include "byte_reader.hpp"
#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {

GlobalHints fs_globals;
CompositeState fs_composite;

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

ResidentFont* res(const OpenFont& f) { return static_cast<ResidentFont*>(f.kind_data); }

using Reader = ByteReader;

void release(OpenFont& font) {
  ResidentFont* r = res(font);
  if (!r) return;
  if (r->header) fr_buffer_free(r->header);
  if (r->data) fr_buffer_free(r->data);
  fr_buffer_free(r);
  font.kind_data = nullptr;
}

// The index entry i: its code, data offset and size.
struct IndexEntry {
  std::uint16_t code = 0xFFFF;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

IndexEntry index_entry(const ResidentFont& r, int i) {
  const std::size_t step = r.short_index ? 6 : 8;
  const std::size_t at = 6 + step * static_cast<std::size_t>(i);
  IndexEntry e;
  if (i < 0 || i >= r.count || at + step > r.header_size) return e;
  const std::uint8_t* p = r.header + at;
  e.code = u16(p);
  e.offset = u32(p + 2);
  if (!r.short_index) {
    e.size = u16(p + 6);
  } else if (at + step + 6 <= r.header_size) {
    const std::uint32_t next = u32(p + step + 2);
    e.size = next >= e.offset ? next - e.offset : 0;
  }
  return e;
}

}  // namespace

// ---- opening and closing ---------------------------------------------------

int fs_res_open(const void*, OpenFont& font) {
  const DirEntry e = fr_entry(font.entry);
  font.typeface = e.typeface;
  font.entry_flags = e.flags;
  font.kind_data = nullptr;
  void* slot = fr_buffer_alloc(sizeof(ResidentFont));
  if (!slot) return kNoFontMemory;
  static_assert(std::is_trivially_destructible_v<ResidentFont>, "a record in a memory block is never destroyed");
  auto* r = new (slot) ResidentFont{};
  font.kind_data = r;
  r->flags = e.flags;
  r->short_index = (e.flags & 0x3000) == 0x2000;
  if (int st = fr_file_open(font.entry, font)) {
    release(font);
    return st;
  }
  r->header = static_cast<std::uint8_t*>(fs_load_block(font.fd, e.header_size, e.header_offset));
  if (!r->header || e.header_size < 6) {
    fr_file_close(font);
    release(font);
    return kNoHeaderBlock;
  }
  r->header_size = e.header_size;
  const std::size_t step = r->short_index ? 6 : 8;
  for (std::size_t at = 6; at + 2 <= r->header_size && u16(r->header + at) != 0xFFFF; at += step) {
    if (at + step > r->header_size) break;  // a cut entry ends the index
    ++r->count;
  }
  const std::uint32_t data_offset = u32(r->header);
  const std::uint16_t data_size = u16(r->header + 4);
  r->data = static_cast<std::uint8_t*>(fs_load_block(font.fd, data_size, data_offset));
  if (!r->data) {
    fr_file_close(font);
    release(font);
    return kNoDataBlock;
  }
  r->data_size = data_size;
  std::fill(std::begin(r->seg_offset), std::end(r->seg_offset), kSegmentAbsent);
  std::fill(std::begin(r->seg_size), std::end(r->seg_size), kSegmentAbsent);
  for (std::size_t at = 6; at + 8 <= data_size; at += 8) {
    const std::int16_t code = s16(r->data + at);
    if (code == -1) break;
    if (code < 100 || code > 111) continue;
    std::uint32_t off = u32(r->data + at + 2);
    std::uint32_t size = u16(r->data + at + 6);
    if (code != 100 && code != 111) {
      if (size < 6) continue;
      off += 6;
      size -= 6;
    }
    // A segment that does not lie inside the block stays absent.
    if (off > data_size || size > data_size - off || off >= kSegmentAbsent) continue;
    r->seg_offset[code - 100] = static_cast<std::uint16_t>(off);
    r->seg_size[code - 100] = static_cast<std::uint16_t>(size);
  }
  // The design parameters of the font header.
  const auto h = fs_res_segment(font, 109);
  if (h.size() >= 58 && u16(h.data() + 46) != 0 && u16(h.data() + 54) != 0 && u16(h.data() + 56) != 0) {
    font.vref = s16(h.data() + 32);
    font.divisor = u16(h.data() + 46);
    font.ydesign = u16(h.data() + 54);
    font.xdesign = u16(h.data() + 56);
  }
  return 0;
}

int fs_res_close(OpenFont& font) {
  if (fs_globals.typeface == font.typeface) fs_globals.typeface = 0;
  fr_file_close(font);
  if (!(font.entry_flags & 0x800)) release(font);
  return 0;
}

std::span<const std::uint8_t> fs_res_segment(const OpenFont& font, int number) {
  const ResidentFont* r = res(font);
  if (!r || !r->data || number < 100 || number > 111) return {};
  const std::uint16_t off = r->seg_offset[number - 100];
  if (off == kSegmentAbsent) return {};
  return {r->data + off, r->seg_size[number - 100]};
}

std::int64_t fs_res_unit_product(const OpenFont& font) {
  const auto h = fs_res_segment(font, 109);
  if (h.size() < 58) return 5080000;
  return std::int64_t{u16(h.data() + 46)} * u16(h.data() + 56);
}

bool fs_res_metrics(const OpenFont& font, int index, std::int16_t& advance, std::uint16_t& flags) {
  const auto m = fs_res_segment(font, 104);
  const std::size_t at = 4 * static_cast<std::size_t>(index);
  if (index < 0 || at + 4 > m.size()) return false;
  advance = s16(m.data() + at);
  flags = u16(m.data() + at + 2);
  return true;
}

int fs_res_advance(OpenFont& font) {
  std::int32_t advance = 0;
  if (fs_composite.composite) {
    advance = fs_composite.advance[0];
  } else {
    std::int16_t a = 0;
    std::uint16_t f = 0;
    if (!fs_res_metrics(font, fs_composite.part0_index, a, f)) {
      fs_metrics.advance = 0;
      fs_metrics.units_x = fs_metrics.units_y = 0;
      return 0;
    }
    advance = a;
  }
  fs_metrics.units_x = fs_metrics.units_y = 8782;
  const std::int64_t p = fs_res_unit_product(font);
  if (p != 5080000 && p > 0) advance = static_cast<std::int32_t>(std::int64_t{advance} * 5080000 / p);
  fs_metrics.advance = static_cast<std::int16_t>(advance);
  return advance;
}

// ---- lookup --------------------------------------------------------------------

int fs_res_find_index(const OpenFont& font, std::uint32_t code) {
  const ResidentFont* r = res(font);
  if (!r) return -1;
  int low = 0, high = r->count - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const std::uint16_t c = index_entry(*r, mid).code;
    if (c == code) return mid;
    if (c < code) low = mid + 1;
    else high = mid - 1;
  }
  return -1;
}

int fs_res_lookup(OpenFont& font, std::uint32_t code, CharParts& parts, int font_index) {
  fs_composite.override_set = false;
  fs_composite.missing = false;
  code = fr_map_code(code, font.symset);
  const std::int32_t t = font.typeface;
  if ((t > 93708 && t < 93717) || (t > 93725 && t < 93730)) {
    if (code == 7249) code = 1710;
    else if (code == 7250) code = 1782;
    else if (code == 7251) code = 1783;
  }
  parts = CharParts{};
  const int found = fs_res_find_index(font, code);
  if (found >= 0) {
    fs_composite.composite = false;
    fs_composite.part0_index = found;
    parts.part[0] = CharPart{code, font_index, found, 0, 0};
    parts.count = 1;
    return 0;
  }
  fs_composite.composite = true;
  const auto table = fs_res_segment(font, 108);
  if (table.empty()) return kNoComposites;
  const ResidentFont* rf = res(font);
  Reader rd{table};
  const int n_entries = rd.w();
  for (int e = 0; e < n_entries && !rd.bad; ++e) {
    const std::uint16_t c = rd.w();
    const std::int16_t ax = static_cast<std::int16_t>(rd.w());
    const std::int16_t ay = rf->short_index ? 0 : static_cast<std::int16_t>(rd.w());
    const std::uint16_t n = rd.w();
    int orientation = 0, count = n;
    if (n & 0x7000) {
      orientation = (n >> 12) & 7;
      count = n & 0x7FF;
    }
    if (rd.bad) break;
    if (c != code) {
      rd.skip(6 * static_cast<std::size_t>(count));
      continue;
    }
    if (count > 10) return kTooManyParts;
    if (!rd.need(6 * static_cast<std::size_t>(count))) break;
    fs_composite.advance[0] = ax;
    fs_composite.advance[1] = ay;
    fr_transform.orientation_code = orientation;
    parts.composite = true;
    parts.count = count;
    for (int i = 0; i < count; ++i) {
      CharPart& p = parts.part[i];
      p.code = rd.w();
      p.dx = static_cast<std::int16_t>(rd.w());
      p.dy = static_cast<std::int16_t>(rd.w());
      if (orientation & 2) p.dx = static_cast<std::int16_t>(-p.dx);
      if (orientation & 4) p.dy = static_cast<std::int16_t>(-p.dy);
      p.font = font_index;
      p.index = fs_res_find_index(font, p.code);
      if (p.index < 0) {
        fs_composite.missing = true;
        p.font = font_index + 1;
      }
    }
    fs_composite.part0_index = parts.part[0].index;
    if (!fs_composite.missing) return 0;
    // Components missing here are sought in the fonts after this one.
    for (int i = 0; i < count; ++i) {
      CharPart& p = parts.part[i];
      if (p.index >= 0) continue;
      for (;;) {
        if (p.font >= fr_fonts_to_search()) return kCompositeFailed;
        if (fr_fallback_list()[std::max(0, p.font - 1)] == -1) return kCompositeFailed;
        OpenFont* other = nullptr;
        if (fr_load_font(p.font, false, other) || !other || other->kind != 0) return kCompositeFailed;
        const int k = fs_res_find_index(*other, p.code);
        if (k < 0) {
          ++p.font;
          continue;
        }
        p.index = k;
        std::int16_t a = 0;
        std::uint16_t f = 0;
        if (fs_res_metrics(*other, k, a, f)) {
          fs_composite.override_set = true;
          fs_composite.override_advance = a;
          fs_composite.override_flags = f;
        }
        break;
      }
    }
    OpenFont* back = nullptr;
    return fr_load_font(font_index, false, back);
  }
  fr_transform.orientation_code = 0;
  return 0xFFFF;
}

// ---- global hints --------------------------------------------------------------

int fs_res_hints_setup(OpenFont& font) {
  GlobalHints& g = fs_globals;
  if (g.typeface != 0 && g.typeface == font.typeface) return 1;
  g.typeface = 0;
  const auto s106 = fs_res_segment(font, 106);
  g.small_threshold = s106.size() >= 2 ? s16(s106.data()) : 0;
  g.second = s106.size() >= 4 ? s16(s106.data() + 2) : 0;
  if (fs_res_segment(font, 109).empty() || fs_res_segment(font, 105).empty()) return 0;
  const auto s100 = fs_res_segment(font, 100);
  g.use_global = !s100.empty();
  std::fill(std::begin(g.values), std::end(g.values), std::int16_t{0});
  g.zone[0].n = g.zone[1].n = 0;
  g.zone[0].standard = g.zone[1].standard = 255;
  g.c = g.d = 0;
  g.first = 0;
  if (!g.use_global) {
    if (g.small_threshold == 0) g.small_threshold = 210;
  } else {
    Reader rd{s100};
    g.c = std::min<int>(rd.w(), 256);
    for (int i = 0; i < g.c; ++i) g.cvalues[i] = static_cast<std::int16_t>(rd.w());
    g.d = std::min<int>(rd.w(), 256);
    for (int l = 0; l < 2; ++l)
      for (int i = 0; i < g.d; ++i) g.dlist[l][i] = rd.b();
    for (auto& z : g.zone) {
      if (rd.at & 1) rd.skip(1);
      z.n = rd.w() & 0xFF;
      for (int i = 0; i < z.n; ++i) z.width[i] = static_cast<std::int16_t>(rd.w());
      for (int i = 0; i < z.n; ++i) z.flag[i] = rd.b();
      z.standard = 255;
      for (int i = 0; i < z.n; ++i)
        if (z.flag[i] & 0x4) {
          z.standard = i;
          break;
        }
    }
    if (rd.at & 1) rd.skip(1);
    std::int16_t rec[9] = {};
    for (auto& v : rec) v = static_cast<std::int16_t>(rd.w());
    g.first = rec[0];
    if (g.small_threshold == 0) g.small_threshold = rec[0] != 0 ? rec[0] : 210;
    g.values[0] = rec[1];
    g.values[1] = rec[2];
    g.values[2] = rec[3];
    g.values[3] = rec[8];
    if (g.values[0] == 0 || g.values[2] == 0) g.values[0] = g.values[2] = 0x7FFF;
  }
  g.typeface = font.typeface;
  return 1;
}

// ---- loading character data ----------------------------------------------------

int fs_res_load_char(const CharPart& part) {
  OpenFont* font = nullptr;
  if (int st = fr_load_font(part.font, false, font)) return st;
  if (int st = fr_file_open(font->entry, *font)) return st;
  if (!fs_res_hints_setup(*font)) return kNoFontHeader;
  const ResidentFont* r = res(*font);
  const IndexEntry e = index_entry(*r, part.index);
  if (!r || part.index < 0 || part.index >= r->count) return kCharUnreadable;
  std::uint8_t* buffer = fr_char_buffer();
  if (!buffer) return kNoCharBuffer;
  if (e.size > kCharBufferSize) return kCharTooLarge;
  const std::uint32_t work_at = (e.size + 3) & ~3u;
  const std::uint32_t work_size = work_at <= kCharBufferSize ? kCharBufferSize - work_at : 0;
  if (!fs_read_block(font->fd, e.offset, static_cast<std::uint16_t>(e.size), buffer)) return kCharUnreadable;
  return fs_res_decode({buffer, e.size}, {buffer + work_at, work_size});
}

int fs_res_load_char_hq(const CharPart& part) {
  int st = fs_res_load_char(part);
  if (st != kUnsupportedData) return st;
  std::int32_t t = 0;
  if (part.font == 0) {
    OpenFont* f = nullptr;
    if (fr_load_font(0, false, f) == 0 && f) t = f->typeface;
  } else {
    t = fr_entry(fr_fallback_entry(part.font - 1)).typeface;
  }
  t = -t;
  fr_directory_push();
  st = kUnsupportedData;
  if (fr_directory_load("hq3.fnt") == 0) {
    // The high-quality typefaces carry the negated numbers, so that they
    // are never taken for the open fonts of the ordinary ones.
    FontRequest q;
    q.typeface = t;
    q.flags = 0;
    OpenFont* f = nullptr;
    if (fr_font_changed(q) == 0 && fr_load_font(0, false, f) == 0 && f) {
      const int k = fs_res_find_index(*f, part.code);
      if (k >= 0 && fs_res_load_char(CharPart{part.code, 0, k, part.dx, part.dy}) == 0) st = 0;
      // The font belongs to the directory that goes now.
      OpenFont* gone = nullptr;
      fr_load_font(0, true, gone);
    }
  }
  fr_directory_pop();
  return st;
}

// ---- hooks -----------------------------------------------------------------------

namespace {
int noop_transform(OpenFont&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
int noop_select(OpenFont&, std::uint32_t) { return 0; }
std::span<const std::uint8_t> segment_hook(OpenFont& f, int n) { return fs_res_segment(f, n); }
std::int64_t product_hook(OpenFont& f) { return fs_res_unit_product(f); }
}  // namespace

const FontKindOps fs_res_ops{fs_res_open,       fs_res_close,        noop_transform, noop_select,
                             fs_res_build_char, fs_res_emit_outline, fs_res_advance};

void fs_res_install() {
  fr_kind_ops[0] = &fs_res_ops;
  fs_resident.lookup = fs_res_lookup;
  fs_resident.segment = segment_hook;
  fs_resident.unit_product = product_hook;
}

const std::uint8_t* fs_font_header(const OpenFont& font) {
  const ResidentFont* r = font.kind == 0 ? res(font) : nullptr;
  return r ? r->data : nullptr;
}

const std::uint8_t* fs_char_index(const OpenFont& font) {
  const ResidentFont* r = font.kind == 0 ? res(font) : nullptr;
  return r && r->header && r->header_size >= 6 ? r->header + 6 : nullptr;
}

}  // namespace vp::fr
