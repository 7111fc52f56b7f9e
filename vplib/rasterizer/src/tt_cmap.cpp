// Character codes to glyph indices through the chosen cmap subtable.
#include "vplib/rasterizer/tt_cmap.hpp"

namespace vp::fr {

namespace {

// A big-endian 16-bit value at `at` in the table, or false past its end.
bool read16(std::span<const std::uint8_t> t, std::uint64_t at, std::uint32_t& v) {
  if (at + 2 > t.size()) return false;
  v = static_cast<std::uint32_t>(t[at] << 8 | t[at + 1]);
  return true;
}

std::uint32_t get16(std::span<const std::uint8_t> t, std::uint64_t at, bool& ok) {
  std::uint32_t v = 0;
  if (!read16(t, at, v)) ok = false;
  return v;
}

// The glyph of a range entry: a non-zero entry plus the delta, modulo 65536.
std::uint16_t range_entry(std::span<const std::uint8_t> t, std::uint64_t at, std::uint32_t delta) {
  std::uint32_t entry = 0;
  if (!read16(t, at, entry) || entry == 0) return 0;
  return static_cast<std::uint16_t>(entry + delta);
}

std::uint16_t format0(const TtCmap& c, std::uint32_t code) {
  if (code > 255 || c.data + code >= c.table.size()) return 0;
  return c.table[c.data + code];
}

std::uint16_t format2(TtCmap& c, std::uint32_t code) {
  c.value = 1;
  const auto& t = c.table;
  bool ok = true;
  const std::uint32_t high = code >> 8 & 0xFF, low = code & 0xFF;
  const std::uint32_t key = get16(t, c.data + 2 * high, ok);
  const std::uint32_t byte = key == 0 ? high : low;
  const std::uint64_t sub = c.data + 512 + 8 * static_cast<std::uint64_t>(key / 8);
  const std::uint32_t first = get16(t, sub, ok), count = get16(t, sub + 2, ok);
  const std::uint32_t delta = get16(t, sub + 4, ok), range = get16(t, sub + 6, ok);
  if (!ok) return 0;
  const std::uint32_t index = (byte - first) & 0xFFFF;
  if (index >= count) return 0;
  return range_entry(t, sub + 6 + range + 2 * static_cast<std::uint64_t>(index), delta);
}

std::uint16_t format4(const TtCmap& c, std::uint32_t code) {
  const auto& t = c.table;
  bool ok = true;
  const std::uint32_t seg_x2 = get16(t, c.data, ok), search = get16(t, c.data + 2, ok);
  const std::uint32_t selector = get16(t, c.data + 4, ok), shift = get16(t, c.data + 6, ok);
  if (!ok) return 0;
  const std::uint32_t segs = seg_x2 / 2;
  const std::uint64_t ends = c.data + 8;
  auto end_at = [&](std::uint32_t i) { return get16(t, ends + 2 * static_cast<std::uint64_t>(i), ok); };
  std::uint32_t at = 0;
  if (seg_x2 >= 16) {
    // Binary steps over the end codes, then a linear scan.
    std::uint32_t step = search / 2;
    if (step >= 1 && step <= segs && code > end_at(step - 1)) at = shift / 2 < segs ? shift / 2 : 0;
    for (std::uint32_t i = 3; i < selector && i < 19 && step > 1; ++i) {
      step >>= 1;
      if (at + step <= segs && code > end_at(at + step - 1)) at += step;
    }
  }
  while (ok && at < segs && code > end_at(at)) ++at;
  if (!ok || at >= segs) return 0;
  const std::uint64_t starts = ends + seg_x2 + 2, deltas = starts + seg_x2, ranges = deltas + seg_x2;
  const std::uint64_t slot = 2 * static_cast<std::uint64_t>(at);
  const std::uint32_t start = get16(t, starts + slot, ok), delta = get16(t, deltas + slot, ok);
  const std::uint32_t range = get16(t, ranges + slot, ok);
  if (!ok || code < start) return 0;
  if (range == 0) return static_cast<std::uint16_t>(code + delta);
  return range_entry(t, ranges + slot + range + 2 * static_cast<std::uint64_t>(code - start), delta);
}

std::uint16_t format6(const TtCmap& c, std::uint32_t code) {
  bool ok = true;
  const std::uint32_t first = get16(c.table, c.data, ok), count = get16(c.table, c.data + 2, ok);
  const std::uint32_t index = (code - first) & 0xFFFF;
  if (!ok || index >= count) return 0;
  std::uint32_t glyph = 0;
  read16(c.table, c.data + 4 + 2 * static_cast<std::uint64_t>(index), glyph);
  return static_cast<std::uint16_t>(glyph);
}

}  // namespace

int fs_tt_select_cmap(TtCmap& cmap, std::span<const std::uint8_t> table, int platform, int encoding) {
  cmap = TtCmap{};
  cmap.table = table;
  cmap.value = 2;
  if ((platform & 0xFFFF) == 0xFFFF) return 0;
  bool ok = true;
  const std::uint32_t version = get16(table, 0, ok), count = get16(table, 2, ok);
  if (!ok || version != 0) return kTtNoCmap;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t r = 4 + 8 * static_cast<std::uint64_t>(i);
    const std::uint32_t p = get16(table, r, ok), e = get16(table, r + 2, ok);
    const std::uint32_t hi = get16(table, r + 4, ok), lo = get16(table, r + 6, ok);
    if (!ok) break;
    if (p != static_cast<std::uint32_t>(platform & 0xFFFF) || e != static_cast<std::uint32_t>(encoding & 0xFFFF))
      continue;
    const std::uint64_t offset = static_cast<std::uint64_t>(hi) << 16 | lo;
    std::uint32_t format = 0;
    if (offset + 6 > table.size() || !read16(table, offset, format)) return kTtCmapFormat;
    if (format != 0 && format != 2 && format != 4 && format != 6) return kTtCmapFormat;
    cmap.data = static_cast<std::uint32_t>(offset + 6);
    cmap.format = static_cast<int>(format);
    return 0;
  }
  return kTtNoCmap;
}

std::uint16_t fs_tt_cmap_lookup(TtCmap& cmap, std::uint32_t code) {
  code &= 0xFFFF;
  switch (cmap.format) {
    case 0: return format0(cmap, code);
    case 2: return format2(cmap, code);
    case 4: return format4(cmap, code);
    case 6: return format6(cmap, code);
    default: return 0;
  }
}

}  // namespace vp::fr
