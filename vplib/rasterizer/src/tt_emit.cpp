// A built TrueType glyph's contours through the engine's outline sink:
// lines between on-curve points, quadratic curves through off-curve
// points, with the implied on-curve midpoints of two off-curve points.
#include "tt_emit.hpp"

namespace vp::fr {

int fs_tt_emit_contours(const TtScalerReport& report, const CharRequest& request, std::int32_t a, std::int32_t b) {
  if (request.mode == 2) return kTtOutlineMode;
  const OutlineSink& sink = fs_state.sink;
  if (sink.begin_char)
    if (int st = sink.begin_char(request)) return st;
  for (int c = 0; c < report.contours; ++c) {
    const int first = report.starts[c], last = report.ends[c];
    if (last - first < 1) continue;
    auto px = [&](int i) { return report.x[i] + a; };
    auto py = [&](int i) { return report.y[i] + b; };
    auto on = [&](int i) { return (report.on_curve[i] & 1) != 0; };
    if (sink.begin_contour) sink.begin_contour(report.orientation[c] != 0 ? 1 : 0);
    // The start: the first point on the curve, else the second, else the
    // midpoint of the two.
    int next = first + 1;
    std::int32_t sx, sy;
    if (on(first)) {
      sx = px(first), sy = py(first);
    } else if (on(first + 1)) {
      sx = px(first + 1), sy = py(first + 1);
      next = first + 2;
    } else {
      sx = (px(first) + px(first + 1)) >> 1, sy = (py(first) + py(first + 1)) >> 1;
    }
    int st = sink.move_to ? sink.move_to(sx, sy) : 0;
    bool have_control = false;
    std::int32_t cx = 0, cy = 0;
    for (int i = next; st == 0 && i <= last; ++i) {
      if (on(i)) {
        st = have_control ? (sink.quad_to ? sink.quad_to(cx, cy, px(i), py(i)) : 0)
                          : (sink.line_to ? sink.line_to(px(i), py(i)) : 0);
        have_control = false;
      } else {
        if (have_control && sink.quad_to) st = sink.quad_to(cx, cy, (cx + px(i)) >> 1, (cy + py(i)) >> 1);
        cx = px(i), cy = py(i);
        have_control = true;
      }
    }
    // The close.
    if (st == 0) {
      if (on(first)) {
        st = have_control ? (sink.quad_to ? sink.quad_to(cx, cy, sx, sy) : 0)
                          : (sink.line_to ? sink.line_to(sx, sy) : 0);
      } else {
        if (have_control && sink.quad_to) st = sink.quad_to(cx, cy, (cx + px(first)) >> 1, (cy + py(first)) >> 1);
        if (st == 0 && sink.quad_to) st = sink.quad_to(px(first), py(first), sx, sy);
      }
    }
    if (st) return st;
    if (sink.end_contour) sink.end_contour();
  }
  return sink.end_char ? sink.end_char(report.contours) : 0;
}

}  // namespace vp::fr
