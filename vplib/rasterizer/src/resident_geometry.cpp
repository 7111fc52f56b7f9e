// Resident character geometry: the edges of each part, their interpolation
// and the mapping of the points to device units, the part's pixel
// alignment and position, the building of a resident character, and its
// emission as lines and resident arcs or as lines and cubic curves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/hints.hpp"
#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {

// Builds a resident character one part at a time and emits its contours. A part is decoded into
// the shared fs_rchar, its flagged points become edges that may be hinted, and its points are then
// overwritten with device coordinates and measured. fs_res_part_setup derives from that box the
// offsets that align the part to the pixel grid, and fs_res_build_char places the parts relative
// to part 0 and fills the request. fs_res_emit_part relies on the offsets, positions and rounded
// origin that the build left in fs_geom. The other two emitters walk whichever part is decoded at
// the time.
ResidentGeometry fs_geom;

namespace {

// The 16-bit casts keep the sign bits of a negative x out of y's half: pack(-1, 2) is 0x0002FFFF.
// Larger values wrap to 16 bits.
std::uint32_t pack(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint16_t>(x) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16;
}
std::int16_t px(std::uint32_t p) { return static_cast<std::int16_t>(p & 0xFFFF); }
std::int16_t py(std::uint32_t p) { return static_cast<std::int16_t>(p >> 16); }

// Shared scratch: fs_res_fit_part refills these for each part and fs_res_map_points reads them, so
// the two must run for the same decoded part.
HintEdge xedges[kMaxEdges], yedges[kMaxEdges];
int xcount = 0, ycount = 0;
// Non-null only while fs_res_build_char runs, so decoding a part again for emission does not add
// to the extrema count a second time.
CharRequest* current_request = nullptr;

// One dimension's interpolation over a contour's edges.
struct Interp {
  const HintEdge* edges = nullptr;
  const std::int16_t* positions = nullptr;
  int m = 0, passed = 0;
  // Index of the point where the span changes next, or -1 when no change is left.
  int next = -1;
  HintSpan span, first;
  // The contour is closed, so points before the first edge lie between the last edge and the
  // first. With edges at points 2, 5 and 9, points 0 and 1 use the span from edge 2 to edge 0,
  // points 2 to 4 that from 0 to 1, points 5 to 8 that from 1 to 2, and from point 9 on the first
  // span returns. With fewer than two edges there is nothing to interpolate between and the
  // default span stays.
  void start(const HintEdge* e, const std::int16_t* pos, int count) {
    edges = e;
    positions = pos;
    m = count;
    passed = 0;
    if (m < 2) {
      span = HintSpan{};
      next = -1;
      return;
    }
    span = first = fs_hint_edge_span(e[m - 1], e[0]);
    next = pos[0];
  }
  // Must be called for each point in rising order, before map: the change is found by equality, so
  // a skipped index would leave the old span in force for the rest of the contour.
  void at(int j) {
    if (next < 0 || j != next) return;
    if (passed + 1 < m) {
      span = fs_hint_edge_span(edges[passed], edges[passed + 1]);
      ++passed;
      next = positions[passed];
    } else {
      span = first;
      next = -1;
    }
  }
  std::int32_t map(std::int32_t v) const { return span.map(v); }
};

}  // namespace

// The product of two 16-bit values fits in 32 bits, and the division truncates toward zero: 100,
// 7, 3 gives 233 and -7, 1, 2 gives -3. A zero divisor gives 0.
std::int16_t fs_scale_product(std::int16_t a, std::int16_t b, std::int16_t c) {
  if (c == 0) return 0;
  return static_cast<std::int16_t>(static_cast<std::int32_t>(a) * b / c);
}

// ---- device mappings ---------------------------------------------------------

std::uint32_t fs_res_to_device(std::int16_t x, std::int16_t y) {
  const Transform& t = fr_transform;
  // Works on the magnitude and puts the sign back at the end, so v and -v map to opposite values
  // and halves round away from zero. With v = -5, mantissa 32768, bit 2 and shift 2, the quotient
  // is 10, (10 + 2) >> 2 is 3, and the result is -3.
  const auto one = [](std::int16_t v, const AxisRecord& a, std::int32_t bit, int shift) {
    // An axis with no scale collapses to 0, which also keeps the reciprocal below from dividing by
    // zero.
    if (a.mantissa == 0) return std::int32_t{0};
    // |v| * 65536 / M truncated, by the reciprocal: the quotient of two
    // integers below 2^31 is an integer or at least 1/M away from one, so
    // the small bias only mends a product that falls just short of an
    // exact integer.
    const double inv = 1.0 / a.mantissa;
    const std::int64_t q =
        static_cast<std::int64_t>(static_cast<double>(std::abs(static_cast<std::int64_t>(v)) * 65536) * inv + 1e-6) +
        bit;
    std::int32_t r = static_cast<std::int32_t>(shift >= 0 ? q >> shift : q << -shift);
    return v < 0 ? -r : r;
  };
  const std::int32_t X = one(x, t.x, t.round_bit_x, t.round_shift_x);
  const std::int32_t Y = one(y, t.y, t.round_bit_y, t.round_shift_y);
  std::int32_t dx = X, dy = Y;
  // Codes 1 to 4 are quarter turns, with 2 and 4 exchanging the axes; a negative code is the same
  // turn applied after X is negated. fs_res_from_device holds the inverse of each case, so the two
  // switches must change together.
  switch (t.orientation) {
    case 1: dx = X, dy = Y; break;
    case 2: dx = -Y, dy = X; break;
    case 3: dx = -X, dy = -Y; break;
    case 4: dx = Y, dy = -X; break;
    case -1: dx = -X, dy = Y; break;
    case -2: dx = -Y, dy = -X; break;
    case -3: dx = X, dy = -Y; break;
    case -4: dx = Y, dy = X; break;
    default: break;
  }
  return pack(dx + fs_geom.part_offset[0], dy + fs_geom.part_offset[1]);
}

// Each product goes through fs_trunc_short on its own before the sum; adding the products first
// could give a different coordinate.
std::uint32_t fs_res_to_device_general(std::int16_t x, std::int16_t y) {
  const Transform& t = fr_transform;
  const std::int32_t X = fs_trunc_short(x * t.m11) + fs_trunc_short(y * t.m21) + fs_geom.part_offset[0];
  const std::int32_t Y = fs_trunc_short(x * t.m12) + fs_trunc_short(y * t.m22) + fs_geom.part_offset[1];
  return pack(X, Y);
}

// Undoes fs_res_to_device in reverse order: the part offset comes off first, then the turn, then
// the scale. The result is truncated, so a round trip need not return the exact design value.
std::uint32_t fs_res_from_device(std::int16_t x, std::int16_t y) {
  const Transform& t = fr_transform;
  std::int32_t X = x - fs_geom.part_offset[0], Y = y - fs_geom.part_offset[1];
  std::int32_t a = X, b = Y;  // the design axes' device values
  switch (t.orientation) {
    case 2: a = Y, b = -X; break;
    case 3: a = -X, b = -Y; break;
    case 4: a = -Y, b = X; break;
    case -1: a = -X, b = Y; break;
    case -2: a = -Y, b = -X; break;
    case -3: a = X, b = -Y; break;
    case -4: a = Y, b = X; break;
    default: break;
  }
  const auto back = [](std::int32_t v, const AxisRecord& ax, int shift) {
    const std::int64_t m = std::abs(static_cast<std::int64_t>(v)) * ax.mantissa;
    // The shift runs opposite to the forward mapping, in 64 bits. With mantissa 32768 and shift 0,
    // a device value of 200 returns to 100.
    const std::int64_t r = (shift >= 0 ? m << shift : m >> -shift) >> 16;
    return static_cast<std::int32_t>(v < 0 ? -r : r);
  };
  return pack(back(a, t.x, t.round_shift_x), back(b, t.y, t.round_shift_y));
}

// Boxes are stored as least x, least y, greatest x, greatest y. Merging {2, 1, 9, 8} moved by (3,
// -4) into {0, 0, 10, 10} gives {0, -3, 12, 10}.
void fs_res_box_merge(std::int16_t* box, const std::int16_t* other, std::int16_t dx, std::int16_t dy) {
  box[0] = std::min<std::int16_t>(box[0], static_cast<std::int16_t>(other[0] + dx));
  box[1] = std::min<std::int16_t>(box[1], static_cast<std::int16_t>(other[1] + dy));
  box[2] = std::max<std::int16_t>(box[2], static_cast<std::int16_t>(other[2] + dx));
  box[3] = std::max<std::int16_t>(box[3], static_cast<std::int16_t>(other[3] + dy));
}

// ---- fitting and mapping -----------------------------------------------------

int fs_res_fit_part() {
  ResidentChar& c = fs_rchar;
  xcount = ycount = 0;
  if (c.contours > 0) {
    // The edges of each dimension from the flagged points, in contour order.
    const auto* counts = reinterpret_cast<const std::uint8_t*>(fs_res_work_word(c.lists_at));
    // The lists start with one byte per contour for the y edges, then one per contour for the x
    // edges; the y point indices follow on the next word, and the x indices after them. Three
    // contours take 6 bytes, so 3 words. fs_res_map_points reads the same layout.
    const std::size_t counts_words = (2 * static_cast<std::size_t>(c.contours) + 1) / 2;
    const std::int16_t* ylist = fs_res_work_word(c.lists_at + static_cast<std::uint32_t>(counts_words));
    const std::int16_t* xlist = ylist + c.y_total;
    // Both totals are compared with the fixed arrays before the loops fill them; too many y edges
    // reports the same code as too many x edges.
    if (c.y_total > kMaxEdges || c.x_total > kMaxEdges) return kTooManyXEdges;
    static std::int16_t x_other[kMaxEdges];
    int yi = 0, xi = 0;
    fs_res_contour_reset();
    ContourView v;
    int ci = 0;
    while (fs_res_contour_next(v)) {
      for (int e = 0; e < counts[ci]; ++e, ++yi) {
        // Indices are held to 0 to walk, where walk is the closing point.
        const int p = std::clamp<int>(ylist[yi], 0, v.walk);
        const std::int16_t val = v.points[2 * p + 1];
        // All the coordinates of an edge start at the point's own value; when the part has no
        // hints they reach the interpolation unchanged.
        yedges[ycount++] = HintEdge{val, val, val, val, 0};
      }
      for (int e = 0; e < counts[c.contours + ci]; ++e, ++xi) {
        const int p = std::clamp<int>(xlist[xi], 0, v.walk);
        const std::int16_t val = v.points[2 * p];
        // Stored before xcount advances, so that an x edge and the y of its point share one index.
        x_other[xcount] = v.points[2 * p + 1];
        xedges[xcount++] = HintEdge{val, val, val, val, 0};
      }
      ++ci;
    }
    if (c.hints) {
      const HintContours k{c.contours, counts + c.contours, counts, xlist, ylist, x_other};
      if (int st = fs_hint_fit(xedges, xcount, yedges, ycount, k)) return st;
    }
  }
  return fs_res_map_points();
}

int fs_res_map_points() {
  // The points are replaced in place, so this may run only once per decoding; a second run would
  // map device values again.
  ResidentChar& c = fs_rchar;
  std::int32_t* b = fs_geom.scan;
  if (c.contours == 0) {
    b[0] = b[1] = b[2] = b[3] = 0;
    return 0;
  }
  // The box starts inverted so that the points set its limits; a part without contours has
  // returned a box of zeros above instead.
  b[0] = b[1] = 16383;
  b[2] = b[3] = -16383;
  const auto* counts = reinterpret_cast<const std::uint8_t*>(fs_res_work_word(c.lists_at));
  const std::size_t counts_words = (2 * static_cast<std::size_t>(c.contours) + 1) / 2;
  const std::int16_t* ylist = fs_res_work_word(c.lists_at + static_cast<std::uint32_t>(counts_words));
  const std::int16_t* xlist = ylist + c.y_total;
  int yi = 0, xi = 0, ci = 0;
  const bool axis_aligned = fr_transform.orientation != 0;
  fs_res_contour_reset();
  ContourView v;
  while (fs_res_contour_next(v)) {
    const int ny = counts[ci], nx = counts[c.contours + ci];
    Interp ix, iy;
    ix.start(xedges + xi, xlist + xi, nx);
    iy.start(yedges + yi, ylist + yi, ny);
    // Both cursors advance by the contour's own counts, which keeps the edges and the index lists
    // in step for the next contour.
    xi += nx;
    yi += ny;
    // Counts the stretches of the contour that keep one vertical direction; level steps are
    // ignored. Heights 0, 5, 5, 9, 3 give one piece going up and one going down, and the closing
    // line from 3 to 0 continues downward, so the total is 2.
    int pieces = 0, dir = 0;
    std::int16_t prev_y = 0;
    // This branch bypasses the spans, so it agrees with the other one only as long as a default
    // HintSpan leaves a coordinate as it is.
    if (nx < 2 && ny < 2 && fr_transform.orientation == 1 && fr_transform.x.mantissa && fr_transform.y.mantissa) {
      // Upright without edges to follow: the axis-aligned mapping, with
      // its constants taken once.
      const Transform& t = fr_transform;
      const double kx = 65536.0 / t.x.mantissa, ky = 65536.0 / t.y.mantissa;
      const int sx = t.round_shift_x, sy = t.round_shift_y;
      const std::int32_t ox = fs_geom.part_offset[0], oy = fs_geom.part_offset[1];
      // The same arithmetic as in fs_res_to_device, including the bias and the rounding bit; a
      // change to one belongs in both, or parts with and without edges would round differently.
      const auto conv = [](std::int32_t val, double k, std::int32_t bit, int shift) {
        const std::int64_t q = static_cast<std::int64_t>(std::abs(val) * k + 1e-6) + bit;
        const auto r = static_cast<std::int32_t>(shift >= 0 ? q >> shift : q << -shift);
        return val < 0 ? -r : r;
      };
      for (int j = 0; j < v.walk; ++j) {
        const auto X = static_cast<std::int16_t>(conv(v.points[2 * j], kx, t.round_bit_x, sx) + ox);
        const auto Y = static_cast<std::int16_t>(conv(v.points[2 * j + 1], ky, t.round_bit_y, sy) + oy);
        v.points[2 * j] = X;
        v.points[2 * j + 1] = Y;
        b[0] = std::min<std::int32_t>(b[0], X);
        b[1] = std::min<std::int32_t>(b[1], Y);
        b[2] = std::max<std::int32_t>(b[2], X);
        b[3] = std::max<std::int32_t>(b[3], Y);
        if (j > 0 && Y != prev_y) {
          const int nd = Y > prev_y ? 1 : -1;
          if (nd != dir) ++pieces, dir = nd;
        }
        prev_y = Y;
      }
    } else {
      for (int j = 0; j < v.walk; ++j) {
        ix.at(j);
        iy.at(j);
        const std::int32_t x = ix.map(v.points[2 * j]), y = iy.map(v.points[2 * j + 1]);
        const std::uint32_t d =
            axis_aligned ? fs_res_to_device(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))
                         : fs_res_to_device_general(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        v.points[2 * j] = px(d);
        v.points[2 * j + 1] = py(d);
        b[0] = std::min<std::int32_t>(b[0], px(d));
        b[1] = std::min<std::int32_t>(b[1], py(d));
        b[2] = std::max<std::int32_t>(b[2], px(d));
        b[3] = std::max<std::int32_t>(b[3], py(d));
        if (j > 0 && py(d) != prev_y) {
          const int nd = py(d) > prev_y ? 1 : -1;
          if (nd != dir) ++pieces, dir = nd;
        }
        prev_y = py(d);
      }
    }
    // The closing line back to the first point is a segment of the
    // contour too.
    if (v.walk > 0 && dir != 0 && v.points[1] != prev_y && (v.points[1] > prev_y ? 1 : -1) != dir) ++pieces;
    // The closing point is copied from the mapped first point rather than mapped itself, as a
    // different span could apply at the contour's end and leave a gap.
    v.points[2 * v.walk] = v.points[0];
    v.points[2 * v.walk + 1] = v.points[1];
    // A contour with no vertical movement still counts as one piece.
    if (current_request) current_request->extrema += std::max(1, pieces);
    ++ci;
  }
  return 0;
}

// ---- parts -------------------------------------------------------------------

int fs_res_part_setup(int p, const CharPart& part) {
  ResidentGeometry& g = fs_geom;
  // Only part 0 is reused, and only if it was the last part set up, since fs_rchar holds a single
  // decoded part.
  if (p == 0 && g.last_part == 0) return 0;
  // Cleared before anything can fail, so a failed setup is not later taken for a ready part 0.
  g.last_part = -1;
  if (int st = fs_res_load_char_hq(part)) return st;
  // The box has to be measured without an offset, because the offset is derived from it.
  g.part_offset[0] = g.part_offset[1] = 0;
  if (int st = fs_res_fit_part()) return st;
  const Transform& t = fr_transform;
  std::int32_t* b = g.scan;
  // Moves the box by whole pixels so that its low corner lies within half a pixel of 0. With half
  // 4 and mask -8, a low edge of 13 gets -16 in either axis and ends at -3. Ties differ: 12 ends
  // at -4 in x but at 4 in y.
  const std::int32_t ex = -((b[0] + t.half) & t.mask), ey = (t.half - b[1]) & t.mask;
  b[0] += ex, b[2] += ex;
  b[1] += ey, b[3] += ey;
  g.emit_offset[0] = ex;
  g.emit_offset[1] = ey;
  // Only the box has moved; the points stay as mapped, and the emission adds these offsets.
  // part_offset serves later conversions for this part.
  g.part_offset[0] = static_cast<std::int16_t>(ex);
  g.part_offset[1] = static_cast<std::int16_t>(ey);
  // From here the y limits include half a pixel, which is why fs_res_build_char adds half to the x
  // extent but not to the y extent.
  b[1] += t.half;
  b[3] += t.half;
  g.last_part = p;
  return 0;
}

std::uint32_t fs_res_part_offset(std::int16_t dx, std::int16_t dy, std::int16_t base_x, std::int16_t base_y) {
  // The part's design displacement from the character's first part, moved
  // to the pixel grid of each axis, in device units.
  const Transform& t = fr_transform;
  // fs_last_snapped gives the value of the latest scaling, so x has to be read before y is scaled.
  fs_scale_coord(static_cast<std::int16_t>(dx - base_x), t.x, 2);
  const std::int16_t sx = fs_last_snapped();
  fs_scale_coord(static_cast<std::int16_t>(dy - base_y), t.y, 2);
  const std::int16_t sy = fs_last_snapped();
  // A displacement is a difference, so the part's own offset must not enter it; it is set aside
  // and put back afterwards.
  const std::int16_t keep[2] = {fs_geom.part_offset[0], fs_geom.part_offset[1]};
  fs_geom.part_offset[0] = fs_geom.part_offset[1] = 0;
  const std::uint32_t d = t.orientation != 0 ? fs_res_to_device(sx, sy) : fs_res_to_device_general(sx, sy);
  fs_geom.part_offset[0] = keep[0];
  fs_geom.part_offset[1] = keep[1];
  return d;
}

// Part 0 is the reference for all positions. On success the request is filled and fs_geom holds
// what fs_res_emit_part needs; a part that fails ends the build with its status and
// current_request cleared.
int fs_res_build_char(OpenFont&, CharRequest& r) {
  ResidentGeometry& g = fs_geom;
  const Transform& t = fr_transform;
  current_request = &r;
  r.extrema = 0;
  fr_composite_part = -1;
  // Forces part 0 to be decoded, since the shared state may still hold part 0 of another
  // character.
  g.last_part = -1;
  const CharPart& p0 = g.parts.part[0];
  int st = fs_res_part_setup(0, p0);
  if (st) {
    current_request = nullptr;
    return st;
  }
  // A reference to the shared record, which the next part overwrites; everything needed from part
  // 0 is copied before the loop over the other parts.
  const ResidentChar& c = fs_rchar;
  std::copy(c.box, c.box + 4, g.design_box);
  g.origin[0] = c.origin[0];
  g.origin[1] = c.origin[1];
  g.advance_point[0] = c.advance_point[0];
  g.advance_point[1] = c.advance_point[1];
  g.second_flag = c.second_flag;
  const int s = t.precision;
  g.pos[0][0] = g.pos[0][1] = 0;
  g.extent[0][0] = static_cast<std::int16_t>((t.half + g.scan[2]) >> s);
  g.extent[0][1] = static_cast<std::int16_t>(g.scan[3] >> s);
  g.emit0[0][0] = g.emit_offset[0];
  g.emit0[0][1] = g.emit_offset[1];
  std::int16_t part0_dy = p0.dy;
  g.centred = false;
  // The first part's y displacement is dropped when its negative is within 25 design units of the
  // sum of the box's y limits, measured from the origin. With limits 0 and 700, origin 0 and a
  // displacement of -690, the difference is 10 and the part counts as centred.
  if ((t.orientation_code & 4) && r.mode == 0 && t.orientation != 0 &&
      std::abs(-part0_dy - (c.box[3] + c.box[1] - 2 * c.origin[1])) < 25) {
    part0_dy = 0;
    g.centred = true;
  }
  g.origin_offset[0] = static_cast<std::int16_t>(c.origin[0] - p0.dx);
  g.origin_offset[1] = static_cast<std::int16_t>(c.origin[1] - part0_dy);
  if (!g.parts.composite) g.advance = static_cast<std::int16_t>(c.advance_point[0] - c.origin[0]);
  else g.advance = fs_composite.advance[0];
  fs_res_count_steps(r);
  const bool outline = r.mode != 0;
  if (outline) {
    r.x_unit = r.y_unit = static_cast<std::int16_t>(t.unit * 8);
    r.advance = g.advance;
    for (int i = 0; i < 4; ++i) r.bounds[i] = g.scan[i];
  }
  g.pixel_box[0] = g.pixel_box[1] = 0;
  g.pixel_box[2] = g.extent[0][0];
  g.pixel_box[3] = g.extent[0][1];
  for (int i = 1; i < g.parts.count; ++i) {
    const CharPart& pi = g.parts.part[i];
    if ((st = fs_res_part_setup(i, pi))) {
      current_request = nullptr;
      return st;
    }
    fs_res_box_merge(g.design_box, fs_rchar.box, static_cast<std::int16_t>(pi.dx - p0.dx),
                     static_cast<std::int16_t>(pi.dy - p0.dy));
    g.extent[i][0] = static_cast<std::int16_t>((t.half + g.scan[2]) >> s);
    g.extent[i][1] = static_cast<std::int16_t>(g.scan[3] >> s);
    g.emit0[i][0] = g.emit_offset[0];
    g.emit0[i][1] = g.emit_offset[1];
    // Position: the displacement in device units, with the two parts'
    // emission offsets, in whole pixels.
    const std::uint32_t d = fs_res_part_offset(pi.dx, pi.dy, p0.dx, p0.dy);
    // Each part was moved to the grid by its own offset, so the difference of the two offsets
    // corrects the displacement. With half 4 and a shift of 3, a displacement of 21 with offsets
    // -16 for part 0 and -8 for this part gives (21 - 16 + 8 + 4) >> 3 = 2 pixels.
    g.pos[i][0] = static_cast<std::int16_t>((px(d) + g.emit0[0][0] - g.emit0[i][0] + t.half) >> s);
    g.pos[i][1] = static_cast<std::int16_t>((py(d) + g.emit0[0][1] - g.emit0[i][1] + t.half) >> s);
    const std::int16_t rect[4] = {g.pos[i][0], g.pos[i][1], static_cast<std::int16_t>(g.pos[i][0] + g.extent[i][0]),
                                  static_cast<std::int16_t>(g.pos[i][1] + g.extent[i][1])};
    fs_res_box_merge(g.pixel_box, rect, 0, 0);
    fs_res_count_steps(r);
    if (outline) {
      // The scan box already includes the emission offset, so only the position is added, turned
      // from pixels into sub-pixel units.
      r.bounds[0] = std::min(r.bounds[0], g.scan[0] + g.pos[i][0] * t.unit);
      r.bounds[1] = std::min(r.bounds[1], g.scan[1] + g.pos[i][1] * t.unit);
      r.bounds[2] = std::max(r.bounds[2], g.scan[2] + g.pos[i][0] * t.unit);
      r.bounds[3] = std::max(r.bounds[3], g.scan[3] + g.pos[i][1] * t.unit);
    }
  }
  // A pixel box that starts below 0 moves everything up to 0.
  const std::int16_t mx = static_cast<std::int16_t>(std::max(0, -static_cast<int>(g.pixel_box[0])));
  const std::int16_t my = static_cast<std::int16_t>(std::max(0, -static_cast<int>(g.pixel_box[1])));
  if (mx || my) {
    for (int i = 0; i < g.parts.count; ++i) {
      g.pos[i][0] = static_cast<std::int16_t>(g.pos[i][0] + mx);
      g.pos[i][1] = static_cast<std::int16_t>(g.pos[i][1] + my);
    }
    g.pixel_box[0] = static_cast<std::int16_t>(g.pixel_box[0] + mx);
    g.pixel_box[1] = static_cast<std::int16_t>(g.pixel_box[1] + my);
    g.pixel_box[2] = static_cast<std::int16_t>(g.pixel_box[2] + mx);
    g.pixel_box[3] = static_cast<std::int16_t>(g.pixel_box[3] + my);
    if (outline) {
      r.bounds[0] += mx * t.unit, r.bounds[2] += mx * t.unit;
      r.bounds[1] += my * t.unit, r.bounds[3] += my * t.unit;
    }
  }
  // Taken after the shift above, which moves part 0 as well.
  g.pixel_origin[0] = g.emit0[0][0] + g.pos[0][0] * t.unit;
  g.pixel_origin[1] = g.emit0[0][1] + g.pos[0][1] * t.unit;
  g.origin_round[0] = g.origin_round[1] = 0;
  if (outline) {
    // The origin, on whole pixels, becomes the outline's (0, 0).
    fs_geom.part_offset[0] = static_cast<std::int16_t>(g.pixel_origin[0]);
    fs_geom.part_offset[1] = static_cast<std::int16_t>(g.pixel_origin[1]);
    const std::uint32_t o = t.orientation != 0 ? fs_res_to_device(g.origin_offset[0], g.origin_offset[1])
                                               : fs_res_to_device_general(g.origin_offset[0], g.origin_offset[1]);
    const std::int32_t ox = (t.half + px(o)) & t.mask, oy = (t.half + py(o)) & t.mask;
    r.origin_rounding[0] = static_cast<std::int16_t>(ox);
    r.origin_rounding[1] = static_cast<std::int16_t>(oy);
    g.origin_round[0] = ox;
    g.origin_round[1] = oy;
    // Relative to the rounded origin and in eighths of a sub-pixel unit, to match x_unit and the
    // emitted coordinates.
    r.bounds[0] = (r.bounds[0] - ox) * 8;
    r.bounds[1] = (r.bounds[1] - oy) * 8;
    r.bounds[2] = (r.bounds[2] - ox) * 8;
    r.bounds[3] = (r.bounds[3] - oy) * 8;
  }
  r.frame[0] = -g.pixel_origin[0];
  r.frame[2] = -g.pixel_origin[1];
  r.frame[1] = g.pixel_box[2] * t.unit - g.pixel_origin[0];
  r.frame[3] = g.pixel_box[3] * t.unit - g.pixel_origin[1];
  r.units_per_em[0] = r.units_per_em[1] = 8782;
  r.advance = g.advance;
  r.origin[0] = g.origin_offset[0];
  r.origin[1] = g.origin_offset[1];
  // The request orders its box as both x limits, then both y limits, so the middle two entries
  // change places.
  r.design_box[0] = g.design_box[0];
  r.design_box[1] = g.design_box[2];
  r.design_box[2] = g.design_box[1];
  r.design_box[3] = g.design_box[3];
  r.extrema *= 2;
  current_request = nullptr;
  return 0;
}

// ---- emission ------------------------------------------------------------------

namespace {

// The decoded part's contours as lines and resident arcs, each point
// (x << 3) + ax, (y << 3) + by.
int walk_arcs(std::int32_t ax, std::int32_t by, bool arcs_silent) {
  // A step whose flag bit 0 is clear is an arc once quality is 2 or more, and uses two points: the
  // inserted one and the end. Any other step is a line to the next point. Flags 1, 0, 1 take pos
  // from 0 to 1, 3 and 4. At quality 2 the arc becomes two lines through its inserted point.
  const OutlineSink& k = fs_state.sink;
  const bool q3 = fr_transform.quality >= 3;
  fs_res_contour_reset();
  ContourView v;
  while (fs_res_contour_next(v)) {
    if (k.begin_contour) k.begin_contour(v.orientation ? 1 : 0);
    const auto X = [&](int i) { return (static_cast<std::int32_t>(v.points[2 * i]) << 3) + ax; };
    const auto Y = [&](int i) { return (static_cast<std::int32_t>(v.points[2 * i + 1]) << 3) + by; };
    if (k.move_to)
      if (int st = k.move_to(X(0), Y(0)) & 0xffff) return st;
    // The current point is kept up to date even when the sink has no move_to.
    fs_state.cur_x = X(0);
    fs_state.cur_y = Y(0);
    int pos = 0;
    const bool insert = fr_transform.quality >= 2;
    for (int i = 0; i < v.n; ++i) {
      if (insert && (v.flags[i] & 1) == 0) {
        if (q3) {
          if (arcs_silent) {
            // A silent arc still moves the current point, so that what follows starts from its
            // end.
            fs_state.cur_x = X(pos + 2);
            fs_state.cur_y = Y(pos + 2);
          } else if (int st = fs_resident_arc(X(pos), Y(pos), X(pos + 1), Y(pos + 1), X(pos + 2), Y(pos + 2))) {
            return st;
          }
        } else {
          if (k.line_to) {
            if (int st = k.line_to(X(pos + 1), Y(pos + 1)) & 0xffff) return st;
            if (int st = k.line_to(X(pos + 2), Y(pos + 2)) & 0xffff) return st;
          }
          fs_state.cur_x = X(pos + 2);
          fs_state.cur_y = Y(pos + 2);
        }
        pos += 2;
      } else {
        if (k.line_to)
          if (int st = k.line_to(X(pos + 1), Y(pos + 1)) & 0xffff) return st;
        fs_state.cur_x = X(pos + 1);
        fs_state.cur_y = Y(pos + 1);
        pos += 1;
      }
    }
    if (k.end_contour) k.end_contour();
  }
  return 0;
}

}  // namespace

// The offsets are added after the points are shifted, so they are expected in eighths of a
// sub-pixel unit, unlike those of fs_res_emit_outline, which shifts its own.
int fs_res_emit_contours(std::int32_t ax, std::int32_t by) {
  fs_state.font_kind = 0;
  return walk_arcs(ax, by, false);
}

int fs_res_emit_outline(OpenFont&, std::int32_t a, std::int32_t b) {
  const int s = fr_transform.precision;
  const int x_shift = fs_state.x_shift;
  // Emitted coordinates carry three more fraction bits than the mapped points, and the shared
  // state has to say so while the sink is being called.
  fs_state.precision = s + 3;
  fs_state.x_shift = s + 3;
  fs_state.font_kind = 0;
  const OutlineSink& k = fs_state.sink;
  // The sink sees the record of the character being built; in output mode
  // 2 its curves are passed over, their end points becoming current.
  int st = k.begin_char ? k.begin_char(fs_request) & 0xffff : 0;
  // A failed begin_char skips the contours, and any failure skips end_char, but the state is still
  // restored below.
  if (!st) st = walk_arcs(a << 3, b << 3, fs_request.mode == 2);
  if (!st && k.end_char) st = k.end_char(fs_rchar.contours) & 0xffff;
  fs_state.precision = s;
  fs_state.x_shift = x_shift;
  return st;
}

// Needs the offsets, positions and rounded origin of a finished fs_res_build_char. The part is
// decoded again because the build leaves only its last part in fs_rchar.
int fs_res_emit_part(int i, int mode) {
  ResidentGeometry& g = fs_geom;
  const Transform& t = fr_transform;
  if (int st = fs_res_part_setup(i, g.parts.part[i])) return st;
  const int s = t.precision;
  // The part's points, moved by its emission offsets and its position,
  // less the rounded origin, in units of one eighth of a sub-pixel unit.
  const std::int32_t ax = (g.emit0[i][0] + g.pos[i][0] * t.unit - g.origin_round[0]) * 8;
  const std::int32_t by = (g.emit0[i][1] + g.pos[i][1] * t.unit - g.origin_round[1]) * 8;
  fs_state.precision = s + 3;
  fs_state.x_shift = s + 3;
  fs_state.font_kind = 0;
  int st = 0;
  // Mode 1 emits lines and arcs, mode 3 lines and cubics; any other mode is refused only after the
  // part has been set up.
  if (mode == 1) st = walk_arcs(ax, by, false);
  else if (mode == 3) st = fs_res_convert(ax, by);
  else st = kModeUnsupported;
  fs_state.precision = s;
  return st;
}

}  // namespace vp::fr
