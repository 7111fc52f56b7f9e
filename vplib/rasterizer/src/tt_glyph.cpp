// TrueType glyph building: simple and composite glyphs of the glyf table
// unpacked into the glyph element, four phantom points, scaling to 26.6,
// the origin on the grid when hinting, component placement, the
// transformation, the published outline, and the metrics.
#include <cstring>
#include <functional>

#include "tt_fixed.hpp"
#include "vplib/rasterizer/tt_glyph.hpp"
#include "tt_interp.hpp"

namespace vp::fr {

namespace {

[[noreturn]] void fail(int code) { fs_tt_fail(code); }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1] << 16 | p[2] << 8 | p[3]);
}

// Component flags.
enum : std::uint16_t {
  kArgWords = 0x0001,
  kArgsXY = 0x0002,
  kRoundXY = 0x0004,
  kScale = 0x0008,
  kMore = 0x0020,
  kXYScale = 0x0040,
  kTwoByTwo = 0x0080,
  kInstructions = 0x0100,
  kMyMetrics = 0x0200,
};

// Bounds of composites: nesting and the number of parts of one glyph.
constexpr int kMaxDepth = 8;
constexpr int kMaxParts = 1024;

// A table's bytes through the client, or the error 5128.
const std::uint8_t* table_part(TtScalerKey& key, int table, std::uint32_t part, std::uint32_t length) {
  if (static_cast<std::uint64_t>(part) + length > key.table_length[table]) fail(kTtTableData);
  const std::uint8_t* p = key.table_access(key.user, key.table_offset[table] + part, length);
  if (!p) fail(kTtTableData);
  return p;
}

// A reader over one glyph's bytes: a read past them is the error 5129.
struct Bytes {
  const std::uint8_t* p;
  std::uint32_t size, at = 0;
  std::uint8_t u8() {
    if (at + 1 > size) fail(kTtTableAbsent);
    return p[at++];
  }
  std::uint16_t u16() {
    if (at + 2 > size) fail(kTtTableAbsent);
    at += 2;
    return be16(p + at - 2);
  }
  std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
};

struct Builder {
  TtScalerKey& key;
  TtGlobalState& gs;
  TtElement& el;
  bool hinting;
  // Composite bookkeeping.
  bool composite = false;
  std::uint16_t comp_flags = 0x0010;
  std::int32_t arg1 = 0, arg2 = 0;
  std::uint32_t points = 0, contours = 0;  // appended so far
  int parts = 0;
  bool saved_metrics = false;
  std::int32_t saved_x[2] = {}, saved_y[2] = {}, saved_ox[2] = {}, saved_oy[2] = {};
  std::uint64_t data_sum = 0;
  std::int32_t top_x_stretch = 0x10000, top_y_stretch = 0x10000;
  bool top_identity = true;
  std::uint16_t advance = 0;  // of the glyph built
  std::int16_t lsb = 0;

  void fs_tt_read_hmtx(std::uint32_t glyph, std::uint16_t& aw, std::int16_t& sb) {
    const std::uint32_t n = key.number_of_hmetrics;
    if (n == 0) fail(kTtTableData);
    if (glyph < n) {
      const std::uint8_t* e = table_part(key, kTtHmtx, 4 * glyph, 4);
      aw = be16(e);
      sb = static_cast<std::int16_t>(be16(e + 2));
    } else {
      aw = be16(table_part(key, kTtHmtx, 4 * (n - 1), 2));
      sb = static_cast<std::int16_t>(be16(table_part(key, kTtHmtx, 2 * (glyph + n), 2)));
    }
  }

  void fs_tt_read_loca(std::uint32_t glyph, std::uint32_t& offset, std::uint32_t& length) {
    std::uint32_t a, b;
    if (key.loca_format != 0) {
      const std::uint8_t* p = table_part(key, kTtLoca, 4 * glyph, 8);
      a = be32(p), b = be32(p + 4);
    } else {
      const std::uint8_t* p = table_part(key, kTtLoca, 2 * glyph, 4);
      a = 2u * be16(p), b = 2u * be16(p + 2);
    }
    if (b < a) fail(kTtTableAbsent);
    offset = a;
    length = b - a;
  }

  std::int32_t scale_x(std::int32_t v) const {
    if (key.x_stretch != 0x10000) v = fs_tt_fixmul(v, key.x_stretch);
    return fs_tt_scale(gs.scaling, v);
  }
  std::int32_t scale_y(std::int32_t v) const {
    if (key.y_stretch != 0x10000) v = fs_tt_fixmul(v, key.y_stretch);
    return fs_tt_scale(gs.scaling, v);
  }

  // A glyph's data as the client hands it out, given back to the client
  // when done with (also when the build fails part way).
  struct GlyphData {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    void* block = nullptr;
    void (*release)(void*) = nullptr;
    GlyphData() = default;
    GlyphData(const GlyphData&) = delete;
    GlyphData& operator=(const GlyphData&) = delete;
    ~GlyphData() {
      if (block && release) release(block);
    }
  };

  // The glyph's metrics and its data, through hmtx, loca and the client.
  void read_glyph(std::uint32_t glyph, std::uint16_t& aw, std::int16_t& sb, GlyphData& out) {
    fs_tt_read_hmtx(glyph, aw, sb);
    std::uint32_t offset = 0;
    fs_tt_read_loca(glyph, offset, out.length);
    if (out.length > 0) {
      out.release = key.release_glyph_data;
      out.data = key.read_glyph_data
                     ? key.read_glyph_data(key.user, static_cast<int>(glyph), offset, out.length, &out.block)
                     : nullptr;
      if (!out.data) fail(kTtTableAbsent);
    }
  }

  void fs_tt_load_glyph(std::uint32_t glyph, int depth) {
    if (depth > kMaxDepth || ++parts > kMaxParts) fail(kTtCompositeLimit);
    std::uint16_t aw = 0;
    std::int16_t sb = 0;
    GlyphData d;
    read_glyph(glyph, aw, sb, d);
    load_data(Bytes{d.data, d.length}, glyph, aw, sb, depth);
  }

  // A simple or empty glyph alone, its data read as fs_tt_load_glyph does.
  void load_simple_alone(std::uint32_t glyph) {
    std::uint16_t aw = 0;
    std::int16_t sb = 0;
    GlyphData d;
    read_glyph(glyph, aw, sb, d);
    Bytes g{d.data, d.length};
    if (g.size == 0) {
      simple_empty(aw, sb);
      return;
    }
    const std::int16_t n_contours = g.s16();
    const std::int16_t xmin = g.s16();
    g.s16(), g.s16(), g.s16();
    if (n_contours < 0) fail(kTtBadContourCount);
    fs_tt_load_simple(g, n_contours, xmin, aw, sb);
  }

  void load_data(Bytes g, std::uint32_t glyph, std::uint16_t aw, std::int16_t sb, int depth) {
    if (g.size == 0) {
      simple_empty(aw, sb);
      return;
    }
    const std::int16_t n_contours = g.s16();
    const std::int16_t xmin = g.s16();
    g.s16(), g.s16(), g.s16();
    if (n_contours >= 0) {
      fs_tt_load_simple(g, n_contours, xmin, aw, sb);
    } else if (n_contours == -1) {
      load_composite(g, glyph, xmin, depth);
    } else {
      fail(kTtBadContourCount);
    }
  }

  // Room for a part of p points (and its phantoms) and c contours.
  void need(std::uint32_t p, std::uint32_t c) {
    if (points + p + 4 > el.point_capacity) fail(kTtTooManyPoints);
    if (contours + c > el.contour_capacity) fail(kTtContourCount);
  }

  std::uint8_t orientation() const {
    const std::int32_t* m = key.transform;
    const bool negative = static_cast<std::int64_t>(fs_tt_fixmul(m[0], m[4])) - fs_tt_fixmul(m[1], m[3]) < 0;
    return static_cast<std::uint8_t>(key.flip != negative);
  }

  void simple_empty(std::uint16_t aw, std::int16_t sb) {
    need(1, 1);
    const std::uint32_t s = points, c0 = contours;
    el.starts[c0] = 0;
    el.ends[c0] = 0;
    el.orientation[c0] = orientation();
    ++contours;
    el.ox_unscaled[s] = el.oy_unscaled[s] = 0;
    el.on_curve[s] = 1;
    fs_tt_finish_glyph(s, 1, c0, 1, 0, aw, sb, {});
  }

  void fs_tt_load_simple(Bytes& g, int c, std::int16_t xmin, std::uint16_t aw, std::int16_t sb) {
    if (c > key.maxp.contours) fail(kTtContourCount);
    std::uint32_t n = 0;
    const std::uint32_t c0 = contours, s = points;
    if (contours + static_cast<std::uint32_t>(c) > el.contour_capacity) fail(kTtContourCount);
    std::int32_t last = -1;
    for (int i = 0; i < c; ++i) {
      const std::int32_t end = g.u16();
      if (end <= last) fail(kTtTooManyPoints);  // end points must rise
      // Numbered within the part until the part is placed.
      el.starts[c0 + i] = static_cast<std::uint16_t>(last + 1);
      last = end;
      if (s + static_cast<std::uint32_t>(end) + 1 + 4 > el.point_capacity) fail(kTtTooManyPoints);
      el.ends[c0 + i] = static_cast<std::uint16_t>(end);
      el.orientation[c0 + i] = orientation();
    }
    n = static_cast<std::uint32_t>(last + 1);
    if (n > key.maxp.points) fail(kTtTooManyPoints);
    need(n, static_cast<std::uint32_t>(c));
    contours += static_cast<std::uint32_t>(c);
    const std::uint16_t ilen = g.u16();
    if (ilen > key.maxp.instruction_size) fail(kTtInstructionsTooLong);
    if (g.at + ilen > g.size) fail(kTtTableAbsent);
    std::span<const std::uint8_t> instructions(g.p + g.at, ilen);
    g.at += ilen;
    data_sum += g.size;
    // Flags, then x and y deltas.
    std::uint8_t* flags = el.on_curve + s;
    for (std::uint32_t i = 0; i < n;) {
      const std::uint8_t f = g.u8();
      flags[i++] = f;
      if (f & 0x08) {
        const std::uint8_t r = g.u8();
        for (std::uint32_t k = 0; k < r; ++k) {
          if (i >= n) fail(kTtTooManyPoints);
          flags[i++] = f;
        }
      }
    }
    std::int32_t v = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t f = flags[i];
      if (f & 0x02) v += (f & 0x10) ? g.u8() : -static_cast<std::int32_t>(g.u8());
      else if (!(f & 0x10)) v += g.s16();
      el.ox_unscaled[s + i] = v;
    }
    v = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t f = flags[i];
      if (f & 0x04) v += (f & 0x20) ? g.u8() : -static_cast<std::int32_t>(g.u8());
      else if (!(f & 0x20)) v += g.s16();
      el.oy_unscaled[s + i] = v;
    }
    for (std::uint32_t i = 0; i < n; ++i) flags[i] &= 1;
    if (n && !(comp_flags & 0x0010)) flags[0] |= 2;
    fs_tt_finish_glyph(s, n, c0, static_cast<std::uint32_t>(c), xmin, aw, sb, instructions);
  }

  void set_phantoms(std::uint32_t at, std::int16_t xmin, std::uint16_t aw, std::int16_t sb) {
    const std::int32_t o = xmin - sb;
    const std::int32_t xs[4] = {o, o + aw, o, xmin};
    for (int k = 0; k < 4; ++k) {
      el.ox_unscaled[at + k] = xs[k];
      el.oy_unscaled[at + k] = 0;
      el.on_curve[at + k] = 1;
    }
  }

  void scale_points(std::uint32_t from, std::uint32_t count) {
    for (std::uint32_t i = from; i < from + count; ++i) {
      el.ox[i] = el.x[i] = scale_x(el.ox_unscaled[i]);
      el.oy[i] = el.y[i] = scale_y(el.oy_unscaled[i]);
      el.touch[i] = 0;
    }
  }

  // The origin on the grid and the advance rounded from the exact scaled
  // advance; a simple part's points move with the origin.
  void grid_origin(std::uint32_t first, std::uint32_t n, std::uint16_t aw, bool simple) {
    const std::uint32_t ph = first + n;
    const std::int32_t x = el.x[ph];
    const std::int32_t f = (x + 32) & ~63;
    if (simple)
      for (std::uint32_t i = first; i < ph + 4; ++i) el.x[i] += f - x;
    for (std::uint32_t i = first; i < ph + 4; ++i) el.ox[i] = el.x[i], el.oy[i] = el.y[i], el.touch[i] = 0;
    // Only the current positions: the originals keep the unrounded
    // origin and advance, so that a program sees how far they moved.
    el.x[ph] = f;
    const std::int32_t a = fs_tt_muldiv(aw, key.ppem_used, key.units_per_em ? key.units_per_em : 1);
    el.x[ph + 1] =
        static_cast<std::int32_t>((((static_cast<std::int64_t>(a) + 512) >> 10) + f + 32) & ~std::int64_t{63});
  }

  // Runs a glyph program over the points [s, s + n + 4) and the contours
  // [c0, c0 + c), numbered from s.
  void run_program(std::uint32_t s, std::uint32_t n, std::uint32_t c0, std::uint32_t c,
                   std::span<const std::uint8_t> code) {
    if (!hinting || code.empty()) return;
    TtElement zones[2] = {key.elements[0], el};
    TtElement& z = zones[1];
    z.touch += s, z.ox_unscaled += s, z.oy_unscaled += s, z.ox += s, z.oy += s, z.x += s, z.y += s;
    z.on_curve += s;
    z.starts += c0, z.ends += c0, z.orientation += c0;
    z.contours = static_cast<std::int32_t>(c);
    z.points = n + 4;
    z.point_capacity -= s;
    z.contour_capacity -= c0;
    gs.context = 0;
    gs.gs = gs.default_gs;
    if (int st = fs_tt_execute(zones, code.data(), code.data() + code.size(), gs)) fail(st);
  }

  void fs_tt_finish_glyph(std::uint32_t s, std::uint32_t n, std::uint32_t c0, std::uint32_t c, std::int16_t xmin,
                          std::uint16_t aw, std::int16_t sb, std::span<const std::uint8_t> code) {
    set_phantoms(s + n, xmin, aw, sb);
    scale_points(s, n + 4);
    if (hinting) grid_origin(s, n, aw, true);
    advance = aw;
    lsb = sb;
    run_program(s, n, c0, c, code);
    if (composite) place_part(s, n);
    for (std::uint32_t k = c0; k < c0 + c; ++k) {
      el.starts[k] = static_cast<std::uint16_t>(el.starts[k] + s);
      el.ends[k] = static_cast<std::uint16_t>(el.ends[k] + s);
    }
    points = s + n;
  }

  void place_part(std::uint32_t s, std::uint32_t n) {
    const std::int32_t* c = key.component_transform;
    const bool plain = c[0] >= 0 && c[4] >= 0 && c[1] == 0 && c[3] == 0 && c[2] == 0 && c[5] == 0;
    if (!plain) {
      const std::int32_t sx = key.x_stretch ? key.x_stretch : 1, sy = key.y_stretch ? key.y_stretch : 1;
      for (std::uint32_t i = s; i < s + n + 4; ++i) {
        const std::int32_t x = fs_tt_fixdiv(el.x[i], sx), y = fs_tt_fixdiv(el.y[i], sy);
        std::int32_t tx = fs_tt_fixmul(x, c[0]) + fs_tt_fixmul(y, c[3]);
        std::int32_t ty = fs_tt_fixmul(x, c[1]) + fs_tt_fixmul(y, c[4]);
        el.ox[i] = el.x[i] = fs_tt_fixmul(tx, top_x_stretch);
        el.oy[i] = el.y[i] = fs_tt_fixmul(ty, top_y_stretch);
        const std::int32_t ux = el.ox_unscaled[i], uy = el.oy_unscaled[i];
        el.ox_unscaled[i] = fs_tt_fixmul(ux, c[0]) + fs_tt_fixmul(uy, c[3]);
        el.oy_unscaled[i] = fs_tt_fixmul(ux, c[1]) + fs_tt_fixmul(uy, c[4]);
      }
    }
    std::int32_t dx, dy;
    if (comp_flags & kArgsXY) {
      dx = fs_tt_scale(gs.scaling, arg1);
      dy = fs_tt_scale(gs.scaling, arg2);
      if (!top_identity) dx = fs_tt_fixmul(dx, top_x_stretch), dy = fs_tt_fixmul(dy, top_y_stretch);
      if (hinting && (comp_flags & kRoundXY)) dx = (dx + 32) & ~63, dy = (dy + 32) & ~63;
    } else {
      // Point matching: the composite's point arg1 and the part's point arg2.
      const auto p1 = static_cast<std::uint32_t>(arg1), p2 = static_cast<std::uint32_t>(arg2);
      if (p1 >= s || p2 >= n) fail(kTtCompositeLimit);
      dx = el.x[p1] - el.x[s + p2];
      dy = el.y[p1] - el.y[s + p2];
    }
    for (std::uint32_t i = s; i < s + n + 4; ++i) {
      el.x[i] += dx, el.y[i] += dy;
      el.ox[i] += dx, el.oy[i] += dy;
    }
    if (comp_flags & kMyMetrics) {
      saved_metrics = true;
      for (int k = 0; k < 2; ++k)
        saved_x[k] = el.x[s + n + k], saved_y[k] = el.y[s + n + k], saved_ox[k] = el.ox[s + n + k],
        saved_oy[k] = el.oy[s + n + k];
    }
  }

  void load_composite(Bytes& g, std::uint32_t self, std::int16_t xmin, int depth) {
    const bool was_composite = composite;
    composite = true;
    std::uint16_t flags = 0;
    const std::uint32_t first = points, first_contour = contours;
    do {
      flags = g.u16();
      const std::uint16_t glyph = g.u16();
      std::int32_t a1, a2;
      if (flags & kArgWords) {
        a1 = g.s16(), a2 = g.s16();
      } else if (flags & kArgsXY) {
        a1 = static_cast<std::int8_t>(g.u8()), a2 = static_cast<std::int8_t>(g.u8());
      } else {
        a1 = g.u8(), a2 = g.u8();
      }
      // When the arguments are point numbers, they are unsigned.
      if (!(flags & kArgsXY) && (flags & kArgWords)) a1 &= 0xFFFF, a2 &= 0xFFFF;
      std::int32_t saved_key[9], saved_comp[9];
      const std::int32_t saved_xs = key.x_stretch, saved_ys = key.y_stretch;
      const bool saved_identity = key.identity;
      const bool scaled = flags & (kScale | kXYScale | kTwoByTwo);
      if (scaled) {
        std::memcpy(saved_key, key.transform, sizeof saved_key);
        std::memcpy(saved_comp, key.component_transform, sizeof saved_comp);
        auto f2 = [&] { return static_cast<std::int32_t>(g.s16()) * 4; };
        std::int32_t a = 0x10000, b = 0, c = 0, d = 0x10000;
        if (flags & kTwoByTwo) {
          a = f2(), b = f2(), c = f2(), d = f2();
        } else if (flags & kXYScale) {
          a = f2(), d = f2();
        } else {
          a = d = f2();
        }
        for (std::int32_t* m : {key.transform, key.component_transform}) {
          const std::int32_t m00 = m[0], m01 = m[1], m10 = m[3], m11 = m[4];
          m[0] = fs_tt_fixmul(a, m00) + fs_tt_fixmul(b, m10);
          m[1] = fs_tt_fixmul(a, m01) + fs_tt_fixmul(b, m11);
          m[3] = fs_tt_fixmul(c, m00) + fs_tt_fixmul(d, m10);
          m[4] = fs_tt_fixmul(c, m01) + fs_tt_fixmul(d, m11);
        }
        fs_tt_set_stretch(key, key.transform);
      }
      comp_flags = flags;
      arg1 = a1, arg2 = a2;
      fs_tt_load_glyph(glyph, depth + 1);
      if (scaled) {
        std::memcpy(key.transform, saved_key, sizeof saved_key);
        std::memcpy(key.component_transform, saved_comp, sizeof saved_comp);
        key.x_stretch = saved_xs, key.y_stretch = saved_ys, key.identity = saved_identity;
      }
    } while (flags & kMore);
    std::span<const std::uint8_t> code;
    if (flags & kInstructions) {
      const std::uint16_t ilen = g.u16();
      if (ilen > key.maxp.instruction_size) fail(kTtInstructionsTooLong);
      if (g.at + ilen > g.size) fail(kTtTableAbsent);
      code = {g.p + g.at, ilen};
    }
    composite = was_composite;
    // The composite's own phantom points follow all its parts' points.
    std::uint16_t aw = 0;
    std::int16_t sb = 0;
    fs_tt_read_hmtx(self, aw, sb);
    need(0, 0);
    const std::uint32_t ph = points;
    set_phantoms(ph, xmin, aw, sb);
    scale_points(ph, 4);
    if (hinting) grid_origin(ph, 0, aw, false);
    if (hinting && !code.empty()) {
      // The composite's program sees its assembled points as their
      // originals, in font units too.
      const std::int32_t ppem = key.ppem_used ? key.ppem_used : 1;
      const std::int32_t units = static_cast<std::int32_t>(key.units_per_em) * 1024;
      for (std::uint32_t i = first; i < ph + 4; ++i) {
        el.ox[i] = el.x[i], el.oy[i] = el.y[i], el.touch[i] = 0;
        el.ox_unscaled[i] = fs_tt_muldiv(el.x[i], units, ppem);
        el.oy_unscaled[i] = fs_tt_muldiv(el.y[i], units, ppem);
      }
      for (std::uint32_t k = first_contour; k < contours; ++k) {
        el.starts[k] = static_cast<std::uint16_t>(el.starts[k] - first);
        el.ends[k] = static_cast<std::uint16_t>(el.ends[k] - first);
      }
      try {
        run_program(first, ph - first, first_contour, contours - first_contour, code);
      } catch (...) {
        renumber(first_contour, first);
        throw;
      }
      renumber(first_contour, first);
    }
    if (saved_metrics) {
      for (int k = 0; k < 2; ++k)
        el.x[ph + k] = saved_x[k], el.y[ph + k] = saved_y[k], el.ox[ph + k] = saved_ox[k], el.oy[ph + k] = saved_oy[k];
      saved_metrics = false;
    } else {
      advance = aw;
      lsb = sb;
    }
  }

  void renumber(std::uint32_t from_contour, std::uint32_t by) {
    for (std::uint32_t k = from_contour; k < contours; ++k) {
      el.starts[k] = static_cast<std::uint16_t>(el.starts[k] + by);
      el.ends[k] = static_cast<std::uint16_t>(el.ends[k] + by);
    }
  }
};

void fs_tt_transform_points(TtScalerKey& key, TtElement& el, std::uint32_t count) {
  if (key.identity) return;
  const std::int32_t* m = key.transform;
  if (key.x_stretch == 0 || key.y_stretch == 0) {
    for (std::uint32_t i = 0; i < count; ++i) el.x[i] = el.y[i] = 0;
    return;
  }
  const std::int32_t a = fs_tt_fixdiv(m[0], key.x_stretch), b = fs_tt_fixdiv(m[3], key.y_stretch);
  const std::int32_t c = fs_tt_fixdiv(m[1], key.x_stretch), d = fs_tt_fixdiv(m[4], key.y_stretch);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t x = el.x[i], y = el.y[i];
    el.x[i] = fs_tt_fixmul(x, a) + fs_tt_fixmul(y, b);
    el.y[i] = fs_tt_fixmul(x, c) + fs_tt_fixmul(y, d);
  }
}

// The 26.6 difference a - b as a 16.16 value, computed in 64 bits: a
// vector past the 16.16 range (a damaged font's phantom points far apart,
// or a size far past what the font's units allow) refuses the metrics.
std::int32_t to_fixed(std::int64_t a, std::int64_t b) {
  const std::int64_t v = (a - b) * 1024;
  if (v > kTtSatPos || v < kTtSatNeg) fail(kTtMetricsRange);
  return static_cast<std::int32_t>(v);
}
std::int32_t checked_add(std::int64_t a, std::int64_t b) {
  const std::int64_t v = a + b;
  if (v > kTtSatPos || v < kTtSatNeg) fail(kTtMetricsRange);
  return static_cast<std::int32_t>(v);
}

// What the build and each of its steps begin with: the pre-program run
// when it is pending (the report handed to the key first, where given), the
// client's glyph data readers, the glyph element, and the builder at the
// top glyph's transformation.
Builder start_builder(TtClientRecord* client, TtScalerKey& key, bool hinting, TtScalerReport* report = nullptr) {
  if (report) key.report = report;
  if (key.pre_program_pending)
    if (int st = fs_tt_run_pre_program(key)) fail(st);
  TtGlobalState* gs = fs_tt_global_state(key);
  if (!gs) fail(kTtTableData);
  if (gs->gs.instruct_control & 1) hinting = false;
  key.read_glyph_data = client->read_glyph_data;
  key.release_glyph_data = client->release_glyph_data;
  fs_tt_point_elements(key);
  TtElement& el = key.elements[1];
  if (!el.touch) fail(kTtTableData);
  Builder b{key, *gs, el, hinting};
  b.top_x_stretch = key.x_stretch;
  b.top_y_stretch = key.y_stretch;
  b.top_identity = key.identity;
  static constexpr std::int32_t kIdentity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000};
  std::memcpy(key.component_transform, kIdentity, sizeof kIdentity);
  return b;
}

// A step of a build on its own: set up as fs_tt_build_glyph sets up, the
// step run, the glyph left not built.
int glyph_step(TtClientRecord* client, TtScalerReport* report, bool hinting, TtGlyphLoad* out,
               const std::function<void(Builder&)>& step) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen | kTtSizeSet, [&](TtScalerKey& key, TtScalerReport&) {
    Builder b = start_builder(client, key, hinting);
    TtElement& el = b.el;
    key.state &= ~static_cast<std::uint32_t>(kTtGlyphBuilt);
    step(b);
    if (out) {
      out->points = b.points;
      out->contours = b.contours;
      out->advance = b.advance;
      out->lsb = b.lsb;
      out->outline = b.data_sum != 0;
      out->x = el.x;
      out->y = el.y;
    }
  });
}

// Glyph indexes are 16 bits: a wider one handed in is no glyph of the font.
void check_glyph(std::uint32_t glyph) {
  if (glyph > 0xFFFF) fail(kTtTableData);
}

}  // namespace

int fs_tt_read_hmtx(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, std::uint16_t& advance,
                    std::int16_t& lsb) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen | kTtSizeSet, [&](TtScalerKey& key, TtScalerReport&) {
    TtGlobalState* gs = fs_tt_global_state(key);
    if (!gs) fail(kTtTableData);
    Builder b{key, *gs, key.elements[1], false};
    check_glyph(glyph);
    b.fs_tt_read_hmtx(glyph, advance, lsb);
  });
}

int fs_tt_read_loca(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, std::uint32_t& offset,
                    std::uint32_t& length) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen | kTtSizeSet, [&](TtScalerKey& key, TtScalerReport&) {
    TtGlobalState* gs = fs_tt_global_state(key);
    if (!gs) fail(kTtTableData);
    Builder b{key, *gs, key.elements[1], false};
    check_glyph(glyph);
    b.fs_tt_read_loca(glyph, offset, length);
  });
}

int fs_tt_load_glyph(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, bool hinting,
                     TtGlyphLoad& out) {
  return glyph_step(client, report, hinting, &out, [&](Builder& b) {
    check_glyph(glyph);
    b.key.glyph_loading = glyph;
    b.fs_tt_load_glyph(glyph, 0);
    b.el.contours = static_cast<std::int32_t>(b.contours);
  });
}

int fs_tt_load_simple(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, bool hinting,
                      TtGlyphLoad& out) {
  return glyph_step(client, report, hinting, &out, [&](Builder& b) {
    check_glyph(glyph);
    b.key.glyph_loading = glyph;
    b.load_simple_alone(glyph);
    b.el.contours = static_cast<std::int32_t>(b.contours);
  });
}

int fs_tt_finish_glyph(TtClientRecord* client, TtScalerReport* report, std::uint32_t points, std::int16_t xmin,
                       std::uint16_t advance, std::int16_t lsb, bool hinting, TtGlyphLoad& out) {
  return glyph_step(client, report, hinting, &out, [&](Builder& b) {
    if (static_cast<std::uint64_t>(points) + 4 > b.el.point_capacity) fail(kTtTooManyPoints);
    b.fs_tt_finish_glyph(0, points, 0, 0, xmin, advance, lsb, {});
  });
}

int fs_tt_transform_points(TtClientRecord* client, TtScalerReport* report, std::uint32_t count, TtGlyphLoad& out) {
  return glyph_step(client, report, false, &out, [&](Builder& b) {
    if (count > b.el.point_capacity) fail(kTtTooManyPoints);
    fs_tt_transform_points(b.key, b.el, count);
    b.points = count;
  });
}

int fs_tt_build_glyph(TtClientRecord* client, TtScalerReport* report, bool hinting) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen | kTtSizeSet,
                     [&](TtScalerKey& key, TtScalerReport& rep) {
                       // The report is the key's before the pre-program runs.
                       Builder b = start_builder(client, key, hinting, &rep);
                       TtGlobalState* gs = &b.gs;
                       TtElement& el = b.el;
                       key.glyph_loading = key.glyph;
                       b.fs_tt_load_glyph(key.glyph, 0);
                       el.contours = static_cast<std::int32_t>(b.contours);
                       key.glyph_points = b.points;
                       key.glyph_advance = b.advance;
                       fs_tt_transform_points(key, el, b.points + 4);
                       rep.x = el.x;
                       rep.y = el.y;
                       rep.starts = el.starts;
                       rep.ends = el.ends;
                       rep.on_curve = el.on_curve;
                       rep.orientation = el.orientation;
                       rep.contours = static_cast<std::int16_t>(b.contours);
                       rep.cvt = gs->cvt;
                       rep.outline = b.data_sum != 0;
                       rep.advance_width = b.advance;
                       key.scan_control = gs->gs.scan_control;
                       key.state |= kTtGlyphBuilt;
                     });
}

int fs_tt_glyph_metrics(TtClientRecord* client, TtScalerReport* report) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen | kTtSizeSet | kTtGlyphBuilt,
                     [&](TtScalerKey& key, TtScalerReport& rep) {
                       const TtElement& el = key.elements[1];
                       const std::uint32_t n = key.glyph_points;
                       for (int i = 0; i < 4; ++i) key.box[i] = rep.box[i];
                       rep.advance[0] = to_fixed(el.x[n + 1], el.x[n]);
                       rep.advance[1] = to_fixed(el.y[n + 1], el.y[n]);
                       rep.side_bearing[0] = to_fixed(el.x[n + 3], el.x[n]);
                       rep.side_bearing[1] = to_fixed(el.y[n + 3], el.y[n]);
                       std::int32_t lx =
                           fs_tt_muldiv(key.glyph_advance, key.ppem_exact, key.units_per_em ? key.units_per_em : 1);
                       std::int32_t ly = 0;
                       if (!key.identity) {
                         const std::int32_t* m = key.transform;
                         const std::int32_t x = lx;
                         lx = fs_tt_fixmul(x, m[0]);
                         ly = fs_tt_fixmul(x, m[1]);
                       }
                       rep.linear_advance[0] = lx;
                       rep.linear_advance[1] = ly;
                       rep.origin_to_box[0] = to_fixed(el.x[n + 3], el.x[n + 2]);
                       rep.origin_to_box[1] = to_fixed(el.y[n + 3], el.y[n + 2]);
                       const std::int32_t cx = to_fixed(rep.box[0], el.x[n + 3]);
                       const std::int32_t cy = to_fixed(rep.box[3], el.y[n + 3]);
                       rep.origin_to_box_corrected[0] = checked_add(rep.origin_to_box[0], cx);
                       rep.origin_to_box_corrected[1] = checked_add(rep.origin_to_box[1], cy);
                       rep.side_bearing_corrected[0] = checked_add(rep.side_bearing[0], cx);
                       rep.side_bearing_corrected[1] = checked_add(rep.side_bearing[1], cy);
                     });
}

}  // namespace vp::fr
