// Edge fitting of resident characters: alignment zones for the y edges,
// the hint tables of both dimensions (roots rounded to the pixel grid,
// dependents placed at snapped or kept distances from their parents,
// interpolation groups) and the slant correction of the x edges.
#include "vplib/rasterizer/hints.hpp"

#include <algorithm>
#include <cstdlib>

#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {

// When this is false, fs_hint_fit returns 0 and leaves the edges as they were, so its result does
// not tell unfitted edges from fitted ones. The other functions here do not test it.
bool fs_hints_enabled = true;

namespace {

// The rounding function leaves its result in shared state, so fs_last_snapped must be read before
// anything else rounds. The clamp keeps the narrowing to 16 bits from wrapping, and the symmetric
// range means a negated value fits too.
std::int16_t snapped(HintFit& f, std::int32_t v, int bias) {
  f.round(static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32767, 32767)), *f.axis, bias);
  return fs_last_snapped();
}

// A null list or an index out of range reads as 0. Used as a count this ends the loop at once, but
// used as an edge index it names edge 0.
std::uint8_t at(const std::uint8_t* list, int n, int i) { return list && i >= 0 && i < n ? list[i] : 0; }

}  // namespace

// Fits q relative to its parent p, whose fitted value must already be final. Bits 0-1 of flags
// select the bias, bit 3 selects a snapped distance instead of a kept one, and bits 2 and 4 refine
// the snapped case. The number of dependents in the upper bits is handled by fs_hint_axis.
void fs_hint_place(HintFit& f, HintEdge& q, const HintEdge& p, int flags) {
  const int bias = flags & 3;
  q.bias = static_cast<std::uint8_t>(bias);
  const AxisRecord& a = *f.axis;
  if (flags & 8) {
    const std::int16_t s = snapped(f, q.working - p.working, bias);
    // With bit 4 set, a snapped distance below a.twice collapses q onto its parent. Otherwise a
    // distance that snapped to 0 is accepted only with bit 2; without it q is pushed a.units away,
    // on the side where it lay before, so the two edges stay distinct.
    if (std::abs(s) < a.twice && (flags & 0x10)) q.fitted = p.fitted;
    else if (s != 0 || (flags & 4)) q.fitted = static_cast<std::int16_t>(p.fitted + s);
    else q.fitted = static_cast<std::int16_t>(q.working >= p.working ? p.fitted + a.units : p.fitted - a.units);
    return;
  }
  // The kept distance runs from the parent's working value to q's current fitted value, so a shift
  // that fs_hint_zones gave q is carried along.
  std::int32_t v = p.fitted + q.fitted - p.working;
  // A bias equal to half the mantissa makes t zero and leaves the distance as it is; other biases
  // widen or narrow it.
  const std::int32_t t = (a.bias[bias] - a.mantissa / 2) >> a.shift;
  std::int32_t e = 0;
  const std::int32_t w = q.unslanted - p.unslanted;
  // Only distances under twice the standard width get the width correction. It is limited so that
  // it cannot take away more than the distance itself: an adjustment of -30 on a distance of 20
  // becomes -20. The distance is taken from the unslanted values, so a slant does not alter the
  // test.
  if (f.snapping && std::abs(w) < 2 * f.c) e = std::max(f.adjust[bias], -std::abs(w));
  // The correction is mirrored when q lies below its parent, so a positive sum widens the gap on
  // either side.
  v += q.working >= p.working ? e + t : -t - e;
  q.fitted = static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32767, 32767));
}

// Places the remaining edges in proportion between two reference edges per group. Groups run in
// table order, so an edge set by one group can be a reference in a later one. Returns 0 when the
// groups ask for more entries than the list holds; edges set before that point keep their new
// values.
int fs_hint_interpolate(const HintTable& h, HintEdge* edges, int n) {
  int used = 0;
  for (int g = 0; g < h.g2; ++g) {
    const int ia = at(h.groups[0], h.g2, g), ib = at(h.groups[1], h.g2, g), count = at(h.groups[2], h.g2, g);
    if (ia >= n || ib >= n) continue;
    // Copies, not references: the group's list may name a reference edge itself, and overwriting
    // it must not change the line used for the rest.
    const HintEdge a = edges[ia], b = edges[ib];
    for (int i = 0; i < count; ++i, ++used) {
      if (used >= h.g3) return 0;
      const int q = at(h.list3, h.g3, used);
      if (q >= n) continue;
      HintEdge& e = edges[q];
      // References at the same original position would divide by zero, so the edge takes the
      // fitted value of b. Otherwise, with a moved from 100 to 110 and b staying at 0, an edge at
      // 50 goes to 110 * 50 / 100 = 55.
      if (a.original == b.original) e.fitted = b.fitted;
      else
        e.fitted = static_cast<std::int16_t>(
            (a.fitted - b.fitted) * (e.original - b.original) / (a.original - b.original) + b.fitted);
    }
  }
  return 1;
}

// Rounds one y value with plain scaling and bias 2, the same bias that roots get. It reads
// fr_transform.y, which must be set up beforehand.
std::int32_t fs_hint_round_y(std::int32_t v) {
  HintFit f;
  f.axis = &fr_transform.y;
  f.round = fs_scale_coord;
  return snapped(f, v, 2);
}

// Fits one dimension: width snapping is prepared first, then roots and dependents are placed, then
// the other edges are interpolated from them. The result is that of fs_hint_interpolate, 0 meaning
// failure.
int fs_hint_axis(const HintTable& h, const GlobalHints::Zone& zone, AxisRecord& axis, HintEdge* edges, int n,
                 std::int32_t offset) {
  HintFit f;
  f.axis = &axis;
  f.round = fs_scale_coord;
  const std::int16_t u = axis.units;
  if (u >= fs_globals.values[0] && h.last < zone.n) {
    f.c = zone.width[h.last];
    // The four snapped widths, one per bias, are kept in the axis and reused for as long as
    // axis.standard equals this width, so they are computed again only when the width changes.
    if (f.c != axis.standard) {
      for (int i = 0; i < 4; ++i) {
        if (zone.standard != 255 && u >= fs_globals.values[3]) {
          fs_scale_coord(zone.width[zone.standard], axis, i);
          f.round = fs_scale_coord_std;
        }
        f.round(f.c, axis, i);
        axis.std_snapped[i] = fs_last_snapped();
        axis.std_pixel[i] = fs_last_pixel();
      }
      axis.standard = f.c;
    }
    // This must come before the switch to fs_scale_coord_std below, because the adjustment is
    // measured with the rounding in force up to here. The value for bias 1 is the exact opposite
    // of that for bias 0.
    f.adjust[0] = snapped(f, f.c, 0) + u / 2 - f.c - (axis.bias[0] >> axis.shift);
    f.adjust[1] = -f.adjust[0];
    f.round = fs_scale_coord_std;
    f.snapping = true;
  }
  // Roots and their dependents.
  bool consumed[256] = {};
  // Limited to the size of consumed, which is indexed by table entry and not by edge.
  const int g1 = std::min(h.g1, 256);
  for (int k = 0; k < g1; ++k) {
    const int e = at(h.entries[0], h.g1, k);
    const int flags = at(h.entries[1], h.g1, k);
    if (e >= n) continue;
    // An entry still unclaimed here is a root: it is rounded on its own and takes the offset.
    // Dependents get the offset only through their parent's fitted value, so it is not added
    // twice.
    if (!consumed[k]) {
      consumed[k] = true;
      edges[e].fitted = snapped(f, offset + edges[e].fitted, 2);
    }
    int next = k + 1;
    // Dependents are the next unclaimed entries, so the table is in breadth-first order. If entry
    // 0 has two dependents and entry 1 has one, entry 0 claims 1 and 2, and entry 1 then skips 2
    // and claims 3. A parent therefore always comes before its dependents.
    for (int d = 0; d < (flags >> 5); ++d) {
      while (next < g1 && consumed[next]) ++next;
      if (next >= g1) break;
      // The entry is claimed even if its edge index is out of range; otherwise later parents would
      // be given the wrong dependents.
      consumed[next] = true;
      const int q = at(h.entries[0], h.g1, next);
      if (q < n) fs_hint_place(f, edges[q], edges[e], at(h.entries[1], h.g1, next));
    }
  }
  // Interpolation groups.
  return fs_hint_interpolate(h, edges, n);
}

// Alignment zones of the y edges.
void fs_hint_zones(HintEdge* y, int n) {
  const ResidentChar& c = fs_rchar;
  const Transform& t = fr_transform;
  const std::int16_t o = c.y_first;
  // The shift that rounding gives to the character's own y start. It is added to every edge mapped
  // below, whichever side of the zone the edge is on.
  const std::int32_t b = o != 0 ? fs_hint_round_y(o) - o : 0;
  const std::int16_t r = static_cast<std::int16_t>(t.vref);
  const std::int32_t R = r ? fs_hint_round_y(r) : 0;
  int edge_at = 0;
  for (int z = 0; z < c.j; ++z) {
    const int count = at(c.ylists[0], c.j, z), id = at(c.ylists[2], c.j, z);
    std::int32_t top = 0, bottom = 0;
    // The zone's two limits come from the character's own index pairs when it has them, otherwise
    // from the global pairs. The character's pairs in turn look in its own values, stored low byte
    // first, or in the global ones.
    if (c.h > 0) {
      const int ti = at(c.hlists[0], c.h, id), bi = at(c.hlists[1], c.h, id);
      const auto value = [&](int i) -> std::int32_t {
        if (c.b > 0) return i < c.b ? static_cast<std::int16_t>(c.bvalues[2 * i] | c.bvalues[2 * i + 1] << 8) : 0;
        return i < fs_globals.c ? fs_globals.cvalues[i] : 0;
      };
      top = value(ti);
      bottom = value(bi);
    } else {
      const int ti = id < fs_globals.d ? fs_globals.dlist[0][id] : 0,
                bi = id < fs_globals.d ? fs_globals.dlist[1][id] : 0;
      top = ti < fs_globals.c ? fs_globals.cvalues[ti] : 0;
      bottom = bi < fs_globals.c ? fs_globals.cvalues[bi] : 0;
    }
    // The limits are rounded as distances from the reference and then added to the rounded
    // reference, so zones keep their relation to it.
    const std::int32_t T = fs_hint_round_y(top - r) + R, B = fs_hint_round_y(bottom - r) + R;
    // edge_at is not reset between zones: the edge list is one run, cut up by the zone counts.
    for (int k = 0; k < count; ++k, ++edge_at) {
      const int e = at(c.ylists[1], c.y.m, edge_at);
      if (e >= n) continue;
      const std::int32_t m = y[e].fitted;
      std::int32_t v = 0;
      // Edges above the zone move with its top, those below with its bottom, and those inside are
      // scaled. With o and b zero, top 700 rounded to 720 and bottom 0 kept, 710 goes to 730, 350
      // to 360 and -10 stays. The pieces meet at the limits, so edges keep their order there.
      if (m - o >= top) v = b + T + (m - top);
      else if (m - o > bottom && top != bottom) v = b + B + (m - o - bottom) * (T - B) / (top - bottom) + o;
      else v = b + B + (m - bottom);
      y[e].fitted = static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32767, 32767));
    }
  }
}

// The order matters: zones move the y edges before the y tables use them, the slant correction
// needs final y fits, the x tables need slanted x values, and corners need both dimensions
// finished. A failure returns at once, with the edges as far as they were changed.
int fs_hint_fit(HintEdge* x, int x_count, HintEdge* y, int y_count, const HintContours& contours) {
  if (!fs_hints_enabled) return 0;
  const ResidentChar& c = fs_rchar;
  fs_hint_zones(y, y_count);
  if (!fs_hint_axis(c.y, fs_globals.zone[0], fr_transform.y, y, y_count, 0)) return kYEdgesUnfit;
  fs_scale_coord(c.origin[0], fr_transform.x, 2);
  // How far rounding moves the character's x origin; the x roots are shifted by it before they are
  // rounded.
  const std::int32_t offset = fs_last_snapped() - c.origin[0];
  if (c.x_first != 0) fs_hint_slant(x, y, contours);
  if (!fs_hint_axis(c.x, fs_globals.zone[1], fr_transform.x, x, x_count, offset)) return kXEdgesUnfit;
  if (fr_transform.thickening_given) fs_hint_corners(x, y, contours);
  return 0;
}

// Finds the edges around the end point j of an incoming segment. Positions must ascend within the
// contour. For positions 2, 5, 9 and j = 5, at is 1, lower 0 and upper 1; for j = 1, at stays
// unset, lower wraps to 2 and upper is 0.
HintBracket fs_hint_edge_before(const HintSide& s, int j) {
  HintBracket b;
  if (s.n == 0) return b;
  for (int i = 0; i < s.n; ++i) {
    if (s.pos[i] == j) b.at = i;
    if (s.pos[i] < j) b.lower = i;
  }
  for (int i = 0; i < s.n; ++i)
    if (s.pos[i] >= j) {
      b.upper = i;
      break;
    }
  // Wrapping from the contour's last edge to its first.
  if (b.lower < 0) b.lower = s.n - 1;
  if (b.upper < 0) b.upper = 0;
  return b;
}

// The counterpart for the start point k of an outgoing segment: an edge exactly at k counts as
// lower here, not upper. For positions 2, 5, 9, k = 5 gives lower 1 and upper 2, and k = 9 gives
// lower 2 with upper wrapping to 0.
HintBracket fs_hint_edge_after(const HintSide& s, int k) {
  HintBracket b;
  if (s.n == 0) return b;
  for (int i = 0; i < s.n; ++i) {
    if (s.pos[i] == k) b.at = i;
    if (s.pos[i] <= k) b.lower = i;
  }
  if (b.lower < 0) b.lower = 0;
  b.upper = (b.lower + 1) % s.n;
  return b;
}

HintSpan fs_hint_edge_span(const HintEdge& lower, const HintEdge& upper) {
  HintSpan s;
  s.o0 = lower.original;
  s.f0 = lower.fitted;
  s.dor = upper.original - lower.original;
  s.df = upper.fitted - lower.fitted;
  // The original distance is made positive because HintSpan::map rounds on the sign of the product
  // alone. Flipping both signs keeps the ratio.
  if (s.dor < 0) {
    s.dor = -s.dor;
    s.df = -s.df;
  }
  // Edges at one position, or a single edge that is both brackets, give no scale. Equal distances
  // turn the map into a plain shift by the lower edge's movement.
  if (s.dor == 0) s.dor = s.df = 1;
  return s;
}

std::int32_t HintSpan::map(std::int32_t v) const {
  if (v == o0) return f0;
  // Equal spans move every point by the same amount (the rounded quotient
  // is exact).
  if (dor == df) return f0 + (v - o0);
  // The product is formed in 64 bits, and the quotient is rounded to nearest with halves away from
  // zero: 1.5 becomes 2 and -1.5 becomes -2.
  const std::int64_t prod = static_cast<std::int64_t>(v - o0) * df;
  const std::int64_t half = dor / 2;
  return f0 + static_cast<std::int32_t>((prod + (prod < 0 ? -half : half)) / dor);
}

// Intersects the infinite lines through a and b, not just the segments, so the point may lie
// beyond their ends. The box limits are inclusive. On failure x and y are left untouched.
bool fs_hint_intersect(const double a[4], const double b[4], const std::int16_t box[4], std::int16_t& x,
                       std::int16_t& y) {
  const double den = (a[2] - a[0]) * (b[3] - b[1]) - (a[3] - a[1]) * (b[2] - b[0]);
  // Errors from the division and the narrowing are gathered here and cleared again afterwards, so
  // a failed corner does not surface as an error of the character. An error pending from before
  // the call is dropped too.
  fs_state.pending_error = 0;
  const double t = fs_safe_div((b[0] - a[0]) * (b[3] - b[1]) - (b[1] - a[1]) * (b[2] - b[0]), den);
  const std::int16_t ix = fs_trunc_short(a[0] + t * (a[2] - a[0])), iy = fs_trunc_short(a[1] + t * (a[3] - a[1]));
  const bool failed = fs_state.pending_error != 0;
  fs_state.pending_error = 0;
  if (failed || ix < box[0] || ix > box[2] || iy < box[1] || iy > box[3]) return false;
  x = ix;
  y = iy;
  return true;
}

// Moves the edges at listed corners onto a common point. Corners are all computed first and stored
// afterwards, so none is computed from a value another corner changed; where two share an edge,
// the later one wins.
void fs_hint_corners(HintEdge* x, HintEdge* y, const HintContours& k) {
  const ResidentChar& c = fs_rchar;
  struct Corner {
    std::int16_t cx = 0, cy = 0;
    int xj = -1, xk = -1, yj = -1, yk = -1;  // edge indices in the arrays
  };
  Corner corners[kMaxCorners];
  int count = 0;
  // The first edge of each contour in each array.
  int xfirst[kMaxContours + 1] = {}, yfirst[kMaxContours + 1] = {};
  for (int i = 0; i < k.contours && i < kMaxContours; ++i) {
    // Running totals: counts of 3 and 2 give starts 0, 3 and 5.
    xfirst[i + 1] = xfirst[i] + k.x_counts[i];
    yfirst[i + 1] = yfirst[i] + k.y_counts[i];
  }
  const std::int16_t* list = fs_res_work_word(c.corners_at);
  for (int q = 0; q < c.corner_count && q < kMaxCorners; ++q) {
    const int ci = list[2 * q], kp = list[2 * q + 1];
    if (ci < 0 || ci >= k.contours || ci >= kMaxContours) continue;
    // The contour's walked points.
    fs_res_contour_reset();
    ContourView v;
    // Contours can only be walked in sequence, so each corner starts again from the reset and
    // steps up to its contour.
    for (int i = 0; i <= ci; ++i) fs_res_contour_next(v);
    if (v.walk < 3 || kp < 0 || kp >= v.walk) continue;
    // Neighbours wrap around the contour: with 5 points and kp = 0, j is 4, jb is 3 and ka is 1.
    const int j = kp == 0 ? v.walk - 1 : kp - 1, jb = j == 0 ? v.walk - 1 : j - 1, ka = (kp + 1) % v.walk;
    const HintSide sx{x + xfirst[ci], k.x_positions + xfirst[ci], k.x_counts[ci]};
    const HintSide sy{y + yfirst[ci], k.y_positions + yfirst[ci], k.y_counts[ci]};
    const HintBracket xin = fs_hint_edge_before(sx, j), yin = fs_hint_edge_before(sy, j);
    const HintBracket xout = fs_hint_edge_after(sx, kp), yout = fs_hint_edge_after(sy, kp);
    const auto px = [&](int i) { return static_cast<std::int32_t>(v.points[2 * i]); };
    const auto py = [&](int i) { return static_cast<std::int32_t>(v.points[2 * i + 1]); };
    Corner cr;
    cr.xj = xin.at >= 0 ? xfirst[ci] + xin.at : -1;
    cr.xk = xout.at >= 0 ? xfirst[ci] + xout.at : -1;
    cr.yj = yin.at >= 0 ? yfirst[ci] + yin.at : -1;
    cr.yk = yout.at >= 0 ? yfirst[ci] + yout.at : -1;
    if (cr.xj < 0 && cr.xk < 0 && cr.yj < 0 && cr.yk < 0) continue;
    // A dimension whose edge at k lies level with both brackets (the
    // incoming lower and the outgoing upper) gives no fit of its own: the
    // corner is then the intersection. Without an edge at k the dimension
    // counts as unconstrained there.
    const auto apart = [](const HintSide& s, const HintBracket& in, const HintBracket& out, int at) {
      if (at < 0 || in.lower < 0 || out.upper < 0) return true;
      const std::int16_t o = s.edges[at].original;
      return o != s.edges[in.lower].original || o != s.edges[out.upper].original;
    };
    if (cr.xj < 0 && cr.xk < 0 && apart(sy, yin, yout, yout.at)) {
      // Only y is constrained (an x edge at neither point): the y fits.
      if (cr.yj < 0 && cr.yk < 0) continue;
      const std::int32_t a = cr.yj >= 0 ? y[cr.yj].fitted : y[cr.yk].fitted;
      const std::int32_t b = cr.yk >= 0 ? y[cr.yk].fitted : a;
      // The mean of the two fits, halves rounded up: 10 and 13 give 12. If only one point has an
      // edge, its fit stands for both.
      cr.cy = static_cast<std::int16_t>((a + b + 1) >> 1);
      cr.cx = static_cast<std::int16_t>(px(kp));
      cr.xj = cr.xk = -1;
    } else if (cr.yj < 0 && cr.yk < 0 && apart(sx, xin, xout, xout.at)) {
      const std::int32_t a = cr.xj >= 0 ? x[cr.xj].fitted : x[cr.xk].fitted;
      const std::int32_t b = cr.xk >= 0 ? x[cr.xk].fitted : a;
      cr.cx = static_cast<std::int16_t>((a + b + 1) >> 1);
      cr.cy = static_cast<std::int16_t>(py(kp));
    } else {
      // The incoming segment (jb, j) and the outgoing one (k, k + 1), each
      // mapped through the spans of its brackets, meet at the corner.
      const auto span = [](const HintSide& sd, const HintBracket& br) {
        return br.lower < 0 ? HintSpan{} : fs_hint_edge_span(sd.edges[br.lower], sd.edges[br.upper]);
      };
      const HintSpan inx = span(sx, xin), iny = span(sy, yin), outx = span(sx, xout), outy = span(sy, yout);
      const double in[4] = {static_cast<double>(inx.map(px(jb))), static_cast<double>(iny.map(py(jb))),
                            static_cast<double>(inx.map(px(j))), static_cast<double>(iny.map(py(j)))};
      const double out[4] = {static_cast<double>(outx.map(px(kp))), static_cast<double>(outy.map(py(kp))),
                             static_cast<double>(outx.map(px(ka))), static_cast<double>(outy.map(py(ka)))};
      // A corner without a usable intersection is dropped, and its edges keep the fits from the
      // tables.
      if (!fs_hint_intersect(in, out, c.box, cr.cx, cr.cy)) continue;
    }
    corners[count++] = cr;
  }
  for (int i = 0; i < count; ++i) {
    const Corner& cr = corners[i];
    for (int e : {cr.xj, cr.xk})
      if (e >= 0) x[e].fitted = cr.cx;
    for (int e : {cr.yj, cr.yk})
      if (e >= 0) y[e].fitted = cr.cy;
  }
}

// Shifts each x edge to follow the movement of the outline in y, since on a slanted character a
// change in height also moves a point sideways. It runs after the y fit and before the x tables,
// and sets both working and fitted, which those tables start from.
void fs_hint_slant(HintEdge* x, const HintEdge* y, const HintContours& k) {
  const std::int32_t s = fs_rchar.x_first;
  int xi = 0, yi = 0;
  for (int ci = 0; ci < k.contours; ++ci) {
    const int nx = k.x_counts[ci], ny = k.y_counts[ci];
    // Without y edges in the contour there is no y fitting to follow: no
    // shift.
    for (int e = 0; e < nx && ny > 0; ++e) {
      HintEdge& q = x[xi + e];
      const int pos = k.x_positions[xi + e];
      const std::int32_t l = k.x_other[xi + e];
      // The y edges before and after the point, the last preceding the first.
      int prev = ny - 1;
      for (int i = 0; i < ny; ++i)
        if (k.y_positions[yi + i] <= pos) prev = i;
      const int next = (prev + 1) % ny;
      const HintEdge& a = y[yi + prev];
      const HintEdge& b = y[yi + next];
      // The fitted height of the edge's point, taken on the line through the neighbouring y edges.
      // If these share one original position, or are the same edge, the point simply moves along
      // with a.
      const std::int32_t m = a.original == b.original
                                 ? l + a.fitted - a.original
                                 : a.fitted + (l - a.original) * (b.fitted - a.fitted) / (b.original - a.original);
      const std::int32_t v = fs_globals.second;
      // Slants are fractions of 32768. With s = 8192, a quarter, a point raised from 200 to 216
      // moves 16 / 4 = 4 in x. In the first case the global slant applies to the fitted height and
      // the character's own slant is taken off the original height.
      const std::int32_t t = v != 0 && fs_rchar.x_flag == 0 ? (v * m - l * s) >> 15 : ((m - l) * s) >> 15;
      q.working = static_cast<std::int16_t>(q.working + t);
      q.fitted = q.working;
      // Removes the slant at the original height, 50 in the same example, so that fs_hint_place
      // compares upright distances with the standard width.
      q.unslanted = static_cast<std::int16_t>(q.unslanted - ((l * s) >> 15));
    }
    xi += nx;
    yi += ny;
  }
}

}  // namespace vp::fr
