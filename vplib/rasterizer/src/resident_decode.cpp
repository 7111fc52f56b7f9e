// Decoding of resident character data, plain and compressed, into the
// character buffer's work area.
//
// Decoded layout (16-bit words), per contour: the point count n; the
// orientation in bit 15 with the number k of inserted points; n flag bytes
// padded to even; the walked points (x, y) and a closing copy of the first.
// At quality levels 2 and 3 each point whose flag bit 0 is clear is
// followed by an inserted point (the midpoint to the next point plus the
// stored correction). After the contours: the y and x list counts of each
// contour (a byte each), the y and x lists of point positions and the
// corner list of (contour, position) pairs ending with contour -1.
#include <algorithm>
#include <cstring>

#include "byte_reader.hpp"
#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {

ResidentChar fs_rchar;

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The raw character data is read through a bounded reader: damaged data never
// leads outside the raw part.
using Raw = ByteReader;

// The work area being written, in 16-bit words.
struct Work {
  std::span<std::uint8_t> area;
  std::size_t words() const { return area.size() / 2; }
  std::int16_t* at(std::size_t w) { return reinterpret_cast<std::int16_t*>(area.data()) + w; }
};

Work work;

int quality() { return fr_transform.quality; }

// The plain hint table.
void parse_table(Raw& r, HintTable& t) {
  const std::size_t start = r.at;
  t.flagged = r.b();
  t.m = r.b();
  t.g1 = r.b();
  t.entries[0] = r.list(t.g1);
  t.entries[1] = r.list(t.g1);
  t.g2 = r.b();
  for (auto& g : t.groups) g = r.list(t.g2);
  t.g3 = r.b();
  t.list3 = r.list(t.g3);
  if ((r.at - start) & 1) r.b();
}

// The compressed hint table: its counts come from the header.
void parse_packed_table(Raw& r, HintTable& t, int m, int g1, int g2) {
  t.flagged = 0;
  t.m = m;
  t.g1 = g1;
  t.g2 = g2;
  t.entries[0] = r.list(g1);
  t.entries[1] = r.list(g1);
  for (auto& g : t.groups) g = r.list(g2);
  t.g3 = 0;
  if (t.groups[2])
    for (int i = 0; i < g2; ++i) t.g3 += t.groups[2][i];
  t.list3 = r.list(t.g3);
}

void parse_hints(Raw& r, std::size_t block) {
  ResidentChar& c = fs_rchar;
  r.at = block;
  parse_table(r, c.y);
  c.y_first = static_cast<std::int16_t>(r.w());
  c.j = r.b();
  c.ylists[0] = r.list(c.j);
  c.ylists[1] = r.list(c.y.m);
  c.ylists[2] = r.list(c.j);
  c.h = r.b();
  c.hlists[0] = r.list(c.h);
  c.hlists[1] = r.list(c.h);
  if ((r.at - block) & 1) r.b();
  c.b = r.w();
  c.bvalues = r.list(2 * static_cast<std::size_t>(c.b));
  parse_table(r, c.x);
  c.x_first = static_cast<std::int16_t>(r.w());
  c.x_flag = static_cast<std::int16_t>(r.w());
  c.x.last = r.b();
  c.y.last = r.b();
}

// Room for a contour of n stored and k inserted points from word w on.
bool contour_fits(std::size_t w, int n, int inserted) {
  const std::size_t need = 2 + (static_cast<std::size_t>(n) + 1) / 2 + 2 * (static_cast<std::size_t>(n) + inserted + 1);
  return w + need <= work.words();
}

// Writes the points of one contour from its stored values; `corr` gives
// the x and y corrections of the inserted points in order.
void put_points(std::size_t w, int n, int k, bool orient, const std::int16_t* xs, const std::int16_t* ys,
                const std::uint8_t* flags, const std::int8_t* xc, const std::int8_t* yc, int corrections,
                std::size_t& next) {
  const bool insert = quality() >= 2;
  int inserted = 0;
  if (insert)
    for (int i = 0; i < n; ++i) inserted += (flags[i] & 1) == 0;
  *work.at(w) = static_cast<std::int16_t>(n);
  *work.at(w + 1) = static_cast<std::int16_t>((orient ? 0x8000 : 0) | (k & 0x7FFF));
  auto* f = reinterpret_cast<std::uint8_t*>(work.at(w + 2));
  std::memcpy(f, flags, static_cast<std::size_t>(n));
  if (n & 1) f[n] = 0;
  std::int16_t* p = work.at(w + 2 + (static_cast<std::size_t>(n) + 1) / 2);
  int used = 0;
  for (int i = 0; i < n; ++i) {
    *p++ = xs[i];
    *p++ = ys[i];
    if (insert && (flags[i] & 1) == 0) {
      const int nx = i + 1 < n ? xs[i + 1] : xs[0], ny = i + 1 < n ? ys[i + 1] : ys[0];
      const int cx = used < corrections ? xc[used] : 0, cy = used < corrections ? yc[used] : 0;
      ++used;
      *p++ = static_cast<std::int16_t>(((xs[i] + nx) >> 1) + cx);
      *p++ = static_cast<std::int16_t>(((ys[i] + ny) >> 1) + cy);
    }
  }
  *p++ = xs[0];
  *p++ = ys[0];
  next = static_cast<std::size_t>(p - work.at(0));
}

int decode_plain(Raw& r, std::size_t table, std::size_t& cursor) {
  ResidentChar& c = fs_rchar;
  r.at = table;
  c.contours = r.w();
  c.format = r.w();
  if (r.bad) return kUnsupportedData;
  if ((((c.format >> 1) & 3) + 1) != 3) return kUnsupportedData;
  c.second_flag = (c.format & 0x100) != 0;
  if (c.contours > kMaxContours) return kTooManyContours;
  std::int16_t xs[1024], ys[1024];
  std::uint8_t flags[1024];
  for (int i = 0; i < c.contours; ++i) {
    r.at = table + 4 + 4 * static_cast<std::size_t>(i);
    const std::size_t off = r.w();
    r.b();
    const bool orient = r.b() == 1;
    if (r.bad) return kUnsupportedData;
    r.at = off;
    const int n = r.w(), k = r.w();
    if (r.bad || n < 1 || n > 1023) return kUnsupportedData;
    for (int j = 0; j < n; ++j) {
      const std::uint16_t v = r.w();
      xs[j] = static_cast<std::int16_t>(v & 0x3FFF);
      flags[j] = static_cast<std::uint8_t>(v >> 14);
    }
    for (int j = 0; j < n; ++j) {
      const std::uint16_t v = r.w();
      ys[j] = static_cast<std::int16_t>(v & 0x3FFF);
      flags[j] = static_cast<std::uint8_t>(flags[j] | (v >> 14) << 2);
    }
    const auto* xc = reinterpret_cast<const std::int8_t*>(r.list(static_cast<std::size_t>(k)));
    const auto* yc = reinterpret_cast<const std::int8_t*>(r.list(static_cast<std::size_t>(k)));
    if (r.bad) return kUnsupportedData;
    int inserted = 0;
    if (quality() >= 2)
      for (int j = 0; j < n; ++j) inserted += (flags[j] & 1) == 0;
    if (!contour_fits(cursor, n, inserted)) return kCharTooLarge;
    c.contour_at[i] = static_cast<std::uint32_t>(cursor);
    put_points(cursor, n, k, orient, xs, ys, flags, xc, yc, k, cursor);
  }
  return 0;
}

// The 4-bit unit stream of a compressed contour, read from the most
// significant bit of each byte on; it starts on a whole byte.
struct Nibbles {
  Raw* r;
  std::size_t pos;  // bit position in the data
  explicit Nibbles(Raw* raw) : r(raw), pos(raw->at * 8) {}
  std::uint32_t bits(int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++pos) {
      if ((pos >> 3) >= r->d.size()) {
        r->bad = true;
        return 0;
      }
      v = v << 1 | ((r->d[pos >> 3] >> (7 - (pos & 7))) & 1u);
    }
    return v;
  }
  // A stream that ends inside a byte skips the rest of it.
  void finish() { r->at = std::min(r->d.size(), (pos + 7) / 8); }
};

std::int32_t sign_extend(std::uint32_t v, int bits) {
  const std::uint32_t m = 1u << (bits - 1);
  return static_cast<std::int32_t>((v ^ m) - m);
}

int decode_packed(Raw& r, std::size_t& cursor) {
  ResidentChar& c = fs_rchar;
  r.at = 0;
  const std::uint16_t head = r.w();
  const std::int16_t advance = static_cast<std::int16_t>(r.w());
  const int b4 = r.b(), b5 = r.b(), b6 = r.b(), b7 = r.b(), b8 = r.b(), b9 = r.b();
  const std::int16_t slant = static_cast<std::int16_t>(r.w());
  if (r.bad) return kUnsupportedData;
  c.origin[0] = 2980;
  c.origin[1] = 5380;
  c.advance_point[0] = static_cast<std::int16_t>(2980 + advance);
  c.advance_point[1] = 5380;
  if (b4 == 0 && b5 == 0 && b6 == 0 && b7 == 0x80) {
    c.contours = 0;
    std::fill(std::begin(c.box), std::end(c.box), std::int16_t{0});
    return 0;
  }
  c.format = 4;
  c.second_flag = (head & 0x2000) != 0;
  if (b4 != 0 || b5 != 0) {
    c.hints = true;
    c.y_first = b9 < fs_globals.c ? fs_globals.cvalues[b9] : 0;
    c.x_first = slant;
    c.x_flag = (head & 0x4000) ? 1 : 0;
    parse_packed_table(r, c.y, b4, b5, b6 & 0xF);
    c.j = b7;
    c.ylists[0] = r.list(c.j);
    c.ylists[1] = r.list(static_cast<std::size_t>(b4));
    c.ylists[2] = r.list(c.j);
    c.h = c.b = 0;
    parse_packed_table(r, c.x, 1, b8, b6 >> 4);
    c.x.last = r.b();
    c.y.last = r.b();
    if (r.bad) return kUnsupportedData;
  }
  std::int16_t xs[1024], ys[1024];
  std::uint8_t flags[1024];
  c.contours = 0;
  for (bool last = false; !last;) {
    if (c.contours == kMaxContours) return kTooManyContours;
    const std::uint16_t w = r.w();
    const std::uint16_t x0 = r.w(), y0 = r.w();
    if (r.bad) return kUnsupportedData;
    last = (w & 0x8000) != 0;
    const bool orient = (w & 0x4000) != 0;
    const int n = w & 0x3FF;
    if (n < 1) return kUnsupportedData;
    xs[0] = static_cast<std::int16_t>(x0 & 0x3FFF);
    ys[0] = static_cast<std::int16_t>(y0 & 0x3FFF);
    flags[0] = static_cast<std::uint8_t>((x0 >> 14) | (y0 >> 14) << 2);
    Nibbles s(&r);
    for (int i = 1; i < n; ++i) {
      const std::uint32_t unit = s.bits(4);
      std::int32_t x = xs[i - 1], y = ys[i - 1];
      if ((unit & 1) == 0) {
        x += sign_extend(s.bits(10), 10);
        y += sign_extend(s.bits(10), 10);
      } else {
        switch (s.bits(2)) {
          case 0: x = static_cast<std::int32_t>(s.bits(14)); break;
          case 1: y = static_cast<std::int32_t>(s.bits(14)); break;
          case 2:
            x += sign_extend(s.bits(11), 11);
            y += sign_extend(s.bits(11), 11);
            break;
          default:
            x = static_cast<std::int32_t>(s.bits(14));
            s.bits(2);
            y = static_cast<std::int32_t>(s.bits(14));
            break;
        }
      }
      if (r.bad) return kUnsupportedData;
      xs[i] = static_cast<std::int16_t>(x & 0x3FFF);
      ys[i] = static_cast<std::int16_t>(y & 0x3FFF);
      flags[i] = static_cast<std::uint8_t>((unit >> 1) << 1);
    }
    s.finish();
    for (int i = 1; i < n; ++i)
      if (flags[i] & 2) flags[i - 1] |= 1;
    if (flags[0] & 2) flags[n - 1] |= 1;
    int k = 0;
    for (int i = 0; i < n; ++i) k += (flags[i] & 2) == 0;
    const auto* xc = reinterpret_cast<const std::int8_t*>(r.list(static_cast<std::size_t>(k)));
    const auto* yc = reinterpret_cast<const std::int8_t*>(r.list(static_cast<std::size_t>(k)));
    if (r.bad) return kUnsupportedData;
    int inserted = 0;
    if (quality() >= 2)
      for (int j = 0; j < n; ++j) inserted += (flags[j] & 1) == 0;
    if (!contour_fits(cursor, n, inserted)) return kCharTooLarge;
    c.contour_at[c.contours++] = static_cast<std::uint32_t>(cursor);
    put_points(cursor, n, k, orient, xs, ys, flags, xc, yc, k, cursor);
  }
  // The box of all decoded points.
  std::int16_t box[4] = {0x4000, 0x4000, 0, 0};
  fs_res_contour_reset();
  ContourView v;
  while (fs_res_contour_next(v))
    for (int i = 0; i <= v.walk; ++i) {
      box[0] = std::min(box[0], v.points[2 * i]);
      box[1] = std::min(box[1], v.points[2 * i + 1]);
      box[2] = std::max(box[2], v.points[2 * i]);
      box[3] = std::max(box[3], v.points[2 * i + 1]);
    }
  std::copy(box, box + 4, c.box);
  return 0;
}

// The y and x point lists and the corner list after the contours.
int index_points(std::size_t cursor) {
  ResidentChar& c = fs_rchar;
  c.lists_at = static_cast<std::uint32_t>(cursor);
  c.y_total = c.x_total = c.corner_count = 0;
  // First count, then check the room, then write.
  fs_res_contour_reset();
  ContourView v;
  while (fs_res_contour_next(v))
    for (int i = 0; i < v.n; ++i) {
      c.y_total += (v.flags[i] & 8) != 0;
      c.x_total += (v.flags[i] & 4) != 0;
    }
  const std::size_t counts = (2 * static_cast<std::size_t>(c.contours) + 1) / 2;
  const std::size_t need = counts + static_cast<std::size_t>(c.y_total + c.x_total);
  if (cursor + need > work.words()) return kCharTooLarge;
  auto* cnt = reinterpret_cast<std::uint8_t*>(work.at(cursor));
  std::int16_t* ylist = work.at(cursor + counts);
  std::int16_t* xlist = ylist + c.y_total;
  int yi = 0, xi = 0, ci = 0;
  fs_res_contour_reset();
  const bool insert = quality() >= 2;
  while (fs_res_contour_next(v)) {
    int ny = 0, nx = 0, pos = 0;
    for (int i = 0; i < v.n; ++i) {
      if (v.flags[i] & 8) ylist[yi++] = static_cast<std::int16_t>(pos), ++ny;
      if (v.flags[i] & 4) xlist[xi++] = static_cast<std::int16_t>(pos), ++nx;
      pos += insert && (v.flags[i] & 1) == 0 ? 2 : 1;
    }
    cnt[ci] = static_cast<std::uint8_t>(std::min(ny, 255));
    cnt[c.contours + ci] = static_cast<std::uint8_t>(std::min(nx, 255));
    ++ci;
  }
  // Corners: a point equal to its predecessor (the first to the last).
  std::size_t at = cursor + need;
  c.corners_at = static_cast<std::uint32_t>(at);
  fs_res_contour_reset();
  int contour = 0;
  while (fs_res_contour_next(v)) {
    for (int i = 0; i < v.walk; ++i) {
      const int prev = i == 0 ? v.walk - 1 : i - 1;
      if (v.points[2 * i] != v.points[2 * prev] || v.points[2 * i + 1] != v.points[2 * prev + 1]) continue;
      if (c.corner_count == kMaxCorners) return kTooManyCorners;
      if (at + 3 > work.words()) return kCharTooLarge;
      *work.at(at++) = static_cast<std::int16_t>(contour);
      *work.at(at++) = static_cast<std::int16_t>(i);
      ++c.corner_count;
    }
    ++contour;
  }
  if (at + 1 > work.words()) return kCharTooLarge;
  *work.at(at) = -1;
  return 0;
}

int walk_contour = 0;

// The raw data of the character being decoded and its contour table's
// offset, for the decoding steps below.
Raw raw_in;
std::size_t table_at = 0;

}  // namespace

int fs_res_decode_plain(std::size_t& cursor) { return decode_plain(raw_in, table_at, cursor); }

int fs_res_decode_packed(std::size_t& cursor) { return decode_packed(raw_in, cursor); }

std::size_t fs_res_parse_hints(std::size_t hint_offset) {
  parse_hints(raw_in, hint_offset);
  return raw_in.at;
}

std::size_t fs_res_parse_table(std::size_t at, HintTable& table) {
  raw_in.at = at;
  parse_table(raw_in, table);
  return raw_in.at;
}

std::size_t fs_res_parse_packed_table(HintTable& table, std::size_t at, int m, int g1, int g2) {
  raw_in.at = at;
  parse_packed_table(raw_in, table, m, g1, g2);
  return raw_in.at;
}

int fs_res_index_points(std::size_t cursor) { return index_points(cursor); }

void fs_res_contour_reset() { walk_contour = 0; }

std::int16_t* fs_res_work_word(std::uint32_t w) { return work.at(w); }

bool fs_res_contour_next(ContourView& v) {
  if (walk_contour >= fs_rchar.contours) return false;
  const std::size_t w = fs_rchar.contour_at[walk_contour++];
  v.n = *work.at(w);
  const auto ok = static_cast<std::uint16_t>(*work.at(w + 1));
  v.orientation = (ok & 0x8000) != 0;
  v.k = ok & 0x7FFF;
  v.flags = reinterpret_cast<const std::uint8_t*>(work.at(w + 2));
  v.points = work.at(w + 2 + (static_cast<std::size_t>(v.n) + 1) / 2);
  int inserted = 0;
  if (quality() >= 2)
    for (int i = 0; i < v.n; ++i) inserted += (v.flags[i] & 1) == 0;
  v.walk = v.n + inserted;
  return true;
}

int fs_res_decode(std::span<const std::uint8_t> raw, std::span<std::uint8_t> area) {
  ResidentChar& c = fs_rchar;
  c = ResidentChar{};
  work = Work{area};
  raw_in = Raw{raw};
  table_at = 0;
  Raw& r = raw_in;
  std::size_t cursor = 0;
  if (raw.size() < 2) return kUnsupportedData;
  if (static_cast<std::int16_t>(u16(raw.data())) < 0) {
    if (int st = fs_res_decode_packed(cursor)) return st;
    if (c.contours == 0) return 0;
    return fs_res_index_points(cursor);
  }
  bool fail = false;
  const std::size_t box = r.w_at(2, fail);
  const auto hint = static_cast<std::int16_t>(r.w_at(4, fail));
  const std::size_t table = r.w_at(6, fail);
  if (fail) return kUnsupportedData;
  if (table != 0xFFFF) {
    table_at = table;
    if (int st = fs_res_decode_plain(cursor)) return st;
  } else {
    c.contours = 0;
  }
  r.at = box;
  for (auto& v : c.box) v = static_cast<std::int16_t>(r.w());
  c.origin[0] = static_cast<std::int16_t>(r.w());
  c.origin[1] = static_cast<std::int16_t>(r.w());
  c.advance_point[0] = static_cast<std::int16_t>(r.w());
  c.advance_point[1] = static_cast<std::int16_t>(r.w());
  if (r.bad) return kUnsupportedData;
  if (hint != -1) {
    c.hints = true;
    fs_res_parse_hints(static_cast<std::size_t>(static_cast<std::uint16_t>(hint)));
    if (r.bad) return kUnsupportedData;
  }
  if (c.contours == 0) return 0;
  return fs_res_index_points(cursor);
}

int fs_res_count_steps(CharRequest& r) {
  r.contours = static_cast<std::int16_t>(r.contours + fs_rchar.contours);
  fs_res_contour_reset();
  ContourView v;
  const int q = quality();
  while (fs_res_contour_next(v)) {
    int arcs = 0;
    for (int i = 0; i < v.n; ++i) arcs += (v.flags[i] & 1) == 0;
    if (q == 1) r.lines += v.n;
    else if (q == 2) r.lines += v.n + arcs;
    else {
      r.lines += v.n - arcs;
      r.curves += 2 * arcs;
    }
  }
  return 0;
}

}  // namespace vp::fr
