// Text along lines and curves, and the per-character routines beneath it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/annotation_lines.hpp"
#include "vplib/annput/annput.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/overposting.hpp"
#include "text_plot_internal.hpp"

namespace vp {

namespace plot_detail {

// Places text on a line as whole strings or single characters, each drawn at a point and angle
// worked out from the line's direction. TXTPLT and BTXPLT share one frame, which trims the input,
// forces position code 1, hands over the annotation and runs a drawing pass on the canvases it
// visits. One or two points give straight text; more points go to a walk along a smoothed curve.
// Angles are in degrees, counter-clockwise from the x axis, 0 for a vector without length. The
// routines share the kernel's text angle and position, so the angle has to be set after measuring
// and before drawing.
double vector_angle(double dx, double dy) {
  if (dx == 0.0 && dy == 0.0) return 0.0;
  double a = dx == 0.0 ? 90.0 : std::atan(std::fabs(dy) / std::fabs(dx)) * kDegrees;
  // The arctangent gives 0 to 90 and the signs then mirror it into the right quadrant, in this
  // order. For (-1, -1) it goes from 45 to 180 - 45 = 135 and then to 360 - 135 = 225.
  if (dx < 0.0) a = 180.0 - a;
  if (dy < 0.0) a = 360.0 - a;
  return a;
}

// Types other than 2 and 3, and a scale not above 0, give 1, so that curved can divide by the
// result without a check.
double map_scale() {
  const int type = static_cast<int>(std::lround(prj::VALMAP(5)));
  if (type == 2 || type == 3) {
    const double s = prj::VALMAP(1);
    if (s > 0.0) return s;
  }
  return 1.0;
}

// Any non-zero answer of OFEXIS counts as yes; it picks between the two sets of rules in
// upright_point.
bool indexed_font() {
  int result = 0;
  OFEXIS(static_cast<int>(VALCTX(8)), result);
  return result != 0;
}

// Measures at whatever text angle is in force, so callers set the angle to 0 first.
Extent measure(std::string_view text) {
  std::array<double, 4> b{};
  CTXENT(static_cast<int>(text.size()), text, b);
  return {b[2] - b[0], b[3] - b[1]};
}

// TEXT measured at text angle 0, the angle set back after.
Extent measure_unturned(std::string_view text) {
  // BTXPLTV relies on the angle coming back: it draws each character at the angle its caller chose
  // and measures in between.
  const float kept = VALOF(35);
  TXANGL(0.0f);
  const Extent e = measure(text);
  TXANGL(kept);
  return e;
}

// FIXUNM fills a buffer of kWorkText blanks and reports the length used; the clamp keeps the
// resize inside that buffer.
std::string text_of(std::span<const std::int32_t> codes) {
  std::string s(kWorkText, ' ');
  int length = 0;
  FIXUNM(static_cast<int>(codes.size()), codes, length, vm::FStr(s, kWorkText));
  s.resize(static_cast<std::size_t>(std::clamp(length, 0, kWorkText)));
  return s;
}

// The inverse of text_of, for reaching a text character by character. A negative count gives an
// empty vector.
std::vector<std::int32_t> codes_of(std::string_view text) {
  std::vector<std::int32_t> codes(kWorkText);
  int count = 0;
  FIXMAP(static_cast<int>(text.size()), vm::CFStr(text), count, codes);
  codes.resize(static_cast<std::size_t>(std::max(count, 0)));
  return codes;
}

void draw_text(std::string_view text) {
  const int n = static_cast<int>(text.size());
  if (ctxcmn.draping == 1) CTEXT(n, vm::CFStr(text));
  else OVTEXT(n, text);
}

// Slides the start of an unturned character of w by h round the line point (X, Y) as the direction
// turns. Within each quadrant one coordinate moves in proportion to the angle while the other is
// held.
void upright_point(UprightRules rules, bool indexed, double a, double X, double Y, double w, double h, double& x,
                   double& y) {
  const bool along = rules == UprightRules::kAlong;
  if (indexed) {
    // The second row reaches to 181 degrees: a direction just past 180
    // still takes it.
    if (a <= 0.0 || (a > 0.0 && a < 90.0)) {
      // A direction of exactly 0 has no row of its own; it takes the first
      // row's limit.
      const double f = along ? (90.0 - a) / 90.0 : a / 90.0;
      x = X - w * f;
      y = Y + h;
    } else if (a < 181.0) {
      x = X - w;
      // Counting down from 181 keeps the factor above 0 on the whole row: y rises by 46 / 90 of h
      // at 135 and by 1 / 90 at 180.
      y = Y + h * (181.0 - a) / 90.0;
    } else if (a <= 270.0) {
      x = X - w * (270.0 - a) / 90.0;
      y = Y;
    } else {
      x = X;
      y = Y + h * (a - 270.0) / 90.0;
    }
    return;
  }
  // The other fonts: the along rules step down by the width, those of
  // CTXPLTV by the height.
  const double down = along ? w : h;
  // These four rows join without a jump: (X - w, Y) at 90, (X - w, Y - down) at 180, (X, Y - down)
  // at 270 and (X, Y) again at 360.
  if (a <= 90.0) {
    x = X - w * std::max(a, 0.0) / 90.0;
    y = Y;
  } else if (a <= 180.0) {
    x = X - w;
    y = Y - down * (a - 90.0) / 90.0;
  } else if (a <= 270.0) {
    x = X - w * (270.0 - a) / 90.0;
    y = Y - down;
  } else {
    x = X;
    y = Y - down * (360.0 - a) / 90.0;
  }
}

}  // namespace plot_detail

using namespace plot_detail;

namespace {

enum class Mode { kAlong, kStacked, kUpright };

// A 0 from VALCTX(5) wins over code 29, and direction values not listed here also fall back to
// text along the line.
Mode direction_mode() {
  if (VALCTX(5) == 0.0) return Mode::kAlong;
  const int d = static_cast<int>(std::lround(VALCTX(29)));
  if (d == 2 || d == 3) return Mode::kStacked;
  if (d == 4) return Mode::kUpright;
  return Mode::kAlong;
}

struct Pt {
  double x = 0, y = 0;
};

// Runs PASS on every canvas that shows the current map, or once on the
// current one; PASS gets true on the pass whose text goes to the
// annotation writer.
template <class Pass>
void canvas_passes(Pass pass) {
  CtxCmn& t = ctxcmn;
  const int start = VALCAN(2);
  // The loop flag also guards against nesting: text drawn inside a pass can reach CTXPLT, which
  // would otherwise loop over the canvases itself.
  if (t.canvas_loop == 0 && VALCAN(4) != 1 && VALCAN(3) != 0) {
    t.canvas_loop = 1;
    int passes = 0;
    for (int c = 1; c <= VALCAN(1); ++c) {
      int st = 0;
      mc::CANKUR(c, st);
      // Skipped canvases are not counted, so the pass that gets true is the first one really
      // drawn, which need not be canvas 1.
      if (st != 0 || VALCAN(6) != 1) continue;
      if (passes > 0) PLTHLD(1);
      pass(passes == 0);
      if (passes > 0) PLTHLD(0);
      ++passes;
    }
    t.canvas_loop = 0;
    int st = 0;
    mc::CANKUR(start, st);
    return;
  }
  // Without a canvas of its own (0) the single pass is the map's only one.
  pass(start <= 1);
}

// The common frame of the two routines: the checks, position code 1 for
// the duration, the canvas passes and the annotation of the first one.
template <class Pass>
void along_frame(std::string_view text, int length, int npts, std::span<const double> points, Pass pass) {
  // Blanks are trimmed before the cut to kWorkText, so trailing blanks use up none of the limit.
  const int given = std::clamp(length, 0, static_cast<int>(text.size()));
  std::string_view s = text.substr(0, static_cast<std::size_t>(given));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.size() > static_cast<std::size_t>(kWorkText)) s = s.substr(0, static_cast<std::size_t>(kWorkText));
  // Takes the smaller of the stated count and the pairs present, so a short span is not read past
  // its end: five values hold two points.
  const int n = std::min(npts, static_cast<int>(points.size() / 2));
  if (n <= 0 || s.empty()) return;
  mc::CTXIGL();
  // The early returns all come before CTXPOS(1), so a text that is not drawn leaves the position
  // code untouched.
  if (ctxcmn.current_kind < 0) return;
  const int position = ctxcmn.position;
  CTXPOS(1);
  const std::span<const double> pts = points.first(static_cast<std::size_t>(2 * n));
  canvas_passes([&](bool first) {
    // The whole text goes out with all its points in one call, so the annotation does not depend
    // on how the pass splits the text.
    if (first) ANNPUT(static_cast<int>(s.size()), s, n, pts);
    mc::CTXIGL();
    pass(s, n, pts);
  });
  CTXPOS(position);
  ANNZZZ(0);
}

// The text written whole at the first point (with the segment's angle for
// two points), the annotation writer off around it.
void straight(std::string_view s, int n, std::span<const double> p) {
  // CTXANG has to come before CTXIGL, which loads the symbol with its new angle. A single point
  // has no direction and keeps the symbol's own angle.
  if (n == 2) CTXANG(static_cast<float>(vector_angle(p[2] - p[0], p[3] - p[1])));
  mc::CTXIGL();
  mc::CMOVE(p[0], p[1]);
  // CTEXT can reach CTXPLT, which writes annotation itself when no canvas loop is running;
  // along_frame has already handed this text over.
  ANNZZZ(1);
  CTEXT(static_cast<int>(s.size()), vm::CFStr(s));
  ANNZZZ(0);
}

// The smoothed line for curved text: the given points when smoothing fails
// or gives fewer.
std::vector<Pt> smoothed(int n, std::span<const double> p, double step) {
  // Room for kSmoothLimit x, y pairs. SPLINE is told the same limit, so the two have to change
  // together.
  std::vector<double> out(2 * kSmoothLimit);
  int m = 0, st = 0;
  vm::SPLINE(n, p.data(), step, kSmoothLimit, m, out.data(), st);
  std::vector<Pt> q;
  if (st != 0 || m < n) {
    for (int i = 0; i < n; ++i) q.push_back({p[2 * i], p[2 * i + 1]});
  } else {
    for (int i = 0; i < m; ++i) q.push_back({out[2 * i], out[2 * i + 1]});
  }
  return q;
}

// Whether Q lies beyond E seen along the direction A.
bool beyond(const Pt& q, const Pt& e, double a) {
  // Q and E lie on one ray from the same start, so one coordinate decides. On a vertical ray that
  // must be y, and the exact tests work because vector_angle returns exactly 90 or 270 when dx is
  // 0. A point level with E is not beyond it.
  if (a == 90.0) return q.y > e.y;
  if (a == 270.0) return q.y < e.y;
  if (a < 90.0 || a > 270.0) return q.x > e.x;
  return q.x < e.x;
}

// Curved text: each character follows the smoothed line from its first
// point; BACK lays it backwards from the far corner of its box.
void curved(std::string_view s, int n, std::span<const double> p, bool back) {
  const Mode mode = direction_mode();
  const bool indexed = mode == Mode::kUpright && !back && indexed_font();
  const double height = VALOF(38);
  // Backwards text gets a step twice as coarse: a height of 4 at map scale 2 gives 1 forwards and
  // 2 backwards.
  const double step = (back ? 1.0 : 0.5) * height / map_scale();
  const std::vector<Pt> q = smoothed(n, p, step);
  if (q.size() < 2) {
    mc::CMOVE(q[0].x, q[0].y);
    ANNZZZ(1);
    CTEXT(static_cast<int>(s.size()), vm::CFStr(s));
    ANNZZZ(0);
    return;
  }
  GRPBEG();
  std::vector<std::int32_t> codes = codes_of(s);
  // The last character now comes first and takes the start of the line, so one walk from q[0]
  // serves both directions.
  if (back) std::reverse(codes.begin(), codes.end());
  const int count = static_cast<int>(codes.size());
  const std::size_t m = q.size();
  Pt P = q[0];
  // P is where the next character starts and k the curve point it is aimed at. k only grows, so
  // the walk cannot turn back along the curve.
  std::size_t k = 1;
  double last = 0.0;
  bool any = false;
  int i = 0;
  bool ran_out = false;
  for (; i < count; ++i) {
    const std::string ch = text_of(std::span<const std::int32_t>(&codes[static_cast<std::size_t>(i)], 1));
    TXANGL(0.0f);
    const Extent e = measure(ch);
    const double advance = mode == Mode::kStacked ? VALOF(47) * e.h : e.w;
    double a = 0.0;
    Pt E;
    for (;;) {
      // Aims from P at successive curve points until one lies past the character's end E, so the
      // character spans a chord. With P at (0, 0), an advance of 3 and points at x = 1, 2 and 4 it
      // settles on 4. If the points run out, the character is left for the tail below.
      a = vector_angle(q[k].x - P.x, q[k].y - P.y);
      const double r = a / kDegrees;
      E = {P.x + advance * std::cos(r), P.y + advance * std::sin(r)};
      if (beyond(q[k], E, a)) break;
      if (++k >= m) break;
    }
    if (k >= m) {
      ran_out = true;
      break;
    }
    const double r = a / kDegrees, ca = std::cos(r), sa = std::sin(r);
    // The start is kept because P moves on to E before the bend test needs the corner above the
    // start.
    const Pt S = P;
    if (!back) {
      switch (mode) {
        case Mode::kStacked:
          mc::CMOVE(P.x, P.y);
          TXANGL(static_cast<float>(a + 90.0));
          break;
        case Mode::kUpright: {
          double x = 0, y = 0;
          upright_point(UprightRules::kAlong, indexed, a, P.x, P.y, e.w, e.h, x, y);
          mc::CMOVE(x, y);
          TXANGL(0.0f);
          break;
        }
        case Mode::kAlong:
          mc::CMOVE(P.x, P.y);
          TXANGL(static_cast<float>(a));
          break;
      }
      draw_text(ch);
      // The kernel leaves its position at the start of the next text line:
      // the next character starts one measured width further on.
      P = E;
    } else {
      if (mode == Mode::kAlong) {
        // Starts at the corner of the box diagonally opposite P and writes back towards it. With a
        // = 180, P at (10, 0) and a box 6 by 2 this is (4, -2), and the text reads left to right
        // up to x = 10.
        mc::CMOVE(P.x + e.w * ca - e.h * sa, P.y + e.w * sa + e.h * ca);
        TXANGL(static_cast<float>(a + 180.0));
        OVTEXT(static_cast<int>(ch.size()), ch);
      } else {
        double x = P.x, y = P.y;
        TXANGL(static_cast<float>(mode == Mode::kStacked ? a + 270.0 : 0.0));
        // BTXPLTV counts characters from 1 and draws at the angle set just before. It moves x and
        // y by its own advance, but they are copies: the walk goes on from E.
        BTXPLTV(i + 1, i + 1, codes, a, x, y, mode == Mode::kUpright ? 1 : 0);
      }
      P = E;
    }
    last = a;
    any = true;
    // Past the curve points that the character covers.
    auto skip_close = [&] {
      while (k < m && std::hypot(q[k].x - P.x, q[k].y - P.y) < advance) ++k;
    };
    skip_close();
    if (k >= m) {
      // This character is already drawn and the break skips the loop's own increment; without this
      // step the tail would draw it again.
      ++i;
      ran_out = true;
      break;
    }
    // At a bend towards the characters' tops the next one starts where the
    // top corner of this one falls on the new direction.
    const double b = vector_angle(q[k].x - P.x, q[k].y - P.y);
    // The angle between the way back and the new direction: 180 is straight on, less is a bend to
    // the left, where the tops are. From 0 to 45 it is 135; from 0 to 315 it is -135, brought to
    // 225, and nothing is adjusted.
    double inner = std::fmod(a + 180.0 - b, 360.0);
    if (inner < 0.0) inner += 360.0;
    if (inner < 180.0 && inner > 0.0) {
      const double nx = -sa * e.h, ny = ca * e.h;
      // At 90 or less the line doubles back, and the top corner at the start then reaches at least
      // as far along the new direction as the one at the end.
      const Pt C = inner <= 90.0 ? Pt{S.x + nx, S.y + ny} : Pt{S.x + advance * ca + nx, S.y + advance * sa + ny};
      const double rb = b / kDegrees, ub = std::cos(rb), vb = std::sin(rb);
      // Projects the corner on the new direction. With a = 0, b = 90 and a height of 2 it falls 2
      // from P, so the next character starts 2 higher, clear of this box.
      const double along = (C.x - P.x) * ub + (C.y - P.y) * vb;
      const double to_q = std::hypot(q[k].x - P.x, q[k].y - P.y);
      if (along > 0.0 && along < to_q) {
        P = {P.x + along * ub, P.y + along * vb};
      } else if (++k >= m) {
        ++i;
        ran_out = true;
        break;
      }
    }
  }
  // Characters the line had no room for are still drawn, straight on in the direction of the last
  // one, or towards the last given point if none fitted.
  if (ran_out && i < count) {
    const double a = any ? last : vector_angle(p[2 * (n - 1)] - P.x, p[2 * (n - 1) + 1] - P.y);
    const std::span<const std::int32_t> rest(codes.data() + i, static_cast<std::size_t>(count - i));
    mc::CMOVE(P.x, P.y);
    double x = P.x, y = P.y;
    switch (mode) {
      case Mode::kAlong: {
        // Laid backwards, the codes run against the reading order.
        const std::vector<std::int32_t> ordered(rest.rbegin(), rest.rend());
        const std::string piece = text_of(back ? std::span<const std::int32_t>(ordered) : rest);
        if (!back) {
          TXANGL(static_cast<float>(a));
          draw_text(piece);
        } else {
          TXANGL(0.0f);
          const Extent e = measure(piece);
          const double r = a / kDegrees, ca = std::cos(r), sa = std::sin(r);
          // The whole remainder is placed from its far corner as one box, in the same way as a
          // single character above.
          mc::CMOVE(P.x + e.w * ca - e.h * sa, P.y + e.w * sa + e.h * ca);
          TXANGL(static_cast<float>(a + 180.0));
          OVTEXT(static_cast<int>(piece.size()), piece);
        }
        break;
      }
      case Mode::kUpright:
        TXANGL(0.0f);
        if (back) BTXPLTV(i + 1, count, codes, a, x, y, 1);
        else CTXPLTV(i + 1, count, codes, a, x, y, 1);
        break;
      case Mode::kStacked:
        if (back) {
          TXANGL(static_cast<float>(a + 270.0));
          BTXPLTV(i + 1, count, codes, a, x, y, 0);
        } else {
          TXANGL(static_cast<float>(a + 90.0));
          CTXPLTV(i + 1, count, codes, a, x, y, 0);
        }
        break;
    }
  }
  // The walk is left only by break or by its count, so the group is closed on each path that
  // opened it.
  GRPEND();
}

// Two-point text laid backwards: along from the far corner of the text's
// box, else character by character in reverse order.
void straight_back(std::string_view s, int, std::span<const double> p) {
  const Mode mode = direction_mode();
  const double a = vector_angle(p[2] - p[0], p[3] - p[1]);
  if (mode == Mode::kAlong) {
    TXANGL(0.0f);
    const Extent e = measure(s);
    const double r = a / kDegrees, ca = std::cos(r), sa = std::sin(r);
    // The angle goes into the symbol, not just the kernel, because CTXPLT reads it from there
    // again.
    CTXANG(static_cast<float>(a + 180.0));
    mc::CTXIGL();
    mc::CMOVE(p[0] + e.w * ca - e.h * sa, p[1] + e.w * sa + e.h * ca);
    ANNZZZ(1);
    CTEXT(static_cast<int>(s.size()), vm::CFStr(s));
    ANNZZZ(0);
    return;
  }
  std::vector<std::int32_t> codes = codes_of(s);
  std::reverse(codes.begin(), codes.end());
  double x = p[0], y = p[1];
  mc::CMOVE(x, y);
  if (mode == Mode::kStacked) {
    TXANGL(static_cast<float>(a + 270.0));
    BTXPLTV(1, static_cast<int>(codes.size()), codes, a, x, y, 0);
  } else {
    // BTXPLTV leaves the angle to its caller, so upright characters need the 0 set here.
    TXANGL(0.0f);
    BTXPLTV(1, static_cast<int>(codes.size()), codes, a, x, y, 1);
  }
}

}  // namespace

void TXTPLT(std::string_view text, int length, int npts, std::span<const double> points) {
  along_frame(text, length, npts, points, [](std::string_view s, int n, std::span<const double> p) {
    if (n <= 2) straight(s, n, p);
    else curved(s, n, p, false);
  });
}

void BTXPLT(std::string_view text, int length, int npts, std::span<const double> points) {
  along_frame(text, length, npts, points, [](std::string_view s, int n, std::span<const double> p) {
    // One point has no direction to lay the text against.
    if (n == 1) straight(s, n, p);
    else if (n == 2) straight_back(s, n, p);
    else curved(s, n, p, true);
  });
}

void CTXPLTV(int first, int last, std::span<const std::int32_t> codes, double angle, double& x, double& y,
             int upright) {
  // Wraps by one turn only: -90 becomes 270 and 450 becomes 90. A 0 becomes 360, for which
  // upright_point gives the same place under these rules.
  if (angle <= 0.0) angle += 360.0;
  else if (angle > 360.0) angle -= 360.0;
  const bool indexed = upright == 1 && indexed_font();
  const double r = angle / kDegrees, ca = std::cos(r), sa = std::sin(r);
  const int top = std::min(last, static_cast<int>(codes.size()));
  for (int i = std::max(first, 1); i <= top; ++i) {
    const std::string ch = text_of(codes.subspan(static_cast<std::size_t>(i - 1), 1));
    const Extent e = measure_unturned(ch);
    double advance = 0;
    if (upright == 1) {
      double px = 0, py = 0;
      upright_point(UprightRules::kVector, indexed, angle, x, y, e.w, e.h, px, py);
      mc::CMOVE(px, py);
      TXANGL(0.0f);
      advance = e.w;
    } else {
      mc::CMOVE(x, y);
      TXANGL(static_cast<float>(angle + 90.0));
      advance = VALOF(47) * e.h;
    }
    // TEXT is called directly, so these characters mark no box for overposting, unlike those of
    // draw_text.
    if (ctxcmn.draping == 1) CTEXT(static_cast<int>(ch.size()), vm::CFStr(ch));
    else TEXT(static_cast<int>(ch.size()), std::string_view(ch));
    x += advance * ca;
    y += advance * sa;
  }
}

void BTXPLTV(int first, int last, std::span<const std::int32_t> codes, double angle, double& x, double& y, int along) {
  // The angle is used as given, without the wrap of CTXPLTV, and the comparisons below expect 0 to
  // 360.
  const double r = angle / kDegrees, ca = std::cos(r), sa = std::sin(r);
  const int top = std::min(last, static_cast<int>(codes.size()));
  for (int i = std::max(first, 1); i <= top; ++i) {
    const std::string ch = text_of(codes.subspan(static_cast<std::size_t>(i - 1), 1));
    const Extent e = measure_unturned(ch);
    double advance = 0;
    if (along == 1) {
      // The far end of the character along the line. At 180, from (10, 0) with a box 3 by 2, it is
      // (7, 0), and the move to (7, -2) hangs the character under the line from x = 7 to 10.
      const double px = x + e.w * ca, py = y + e.w * sa;
      advance = VALOF(46) * e.w;
      if (angle == 90.0) mc::CMOVE(x - e.w, y);
      else if (angle < 90.0) mc::CMOVE(px - e.w, py);
      else if (angle < 270.0) mc::CMOVE(px, py - e.h);
      else if (angle == 270.0) mc::CMOVE(px, py);
      else mc::CMOVE(x, y);
    } else {
      advance = VALOF(47) * e.h;
      // Starts one height to the left of the direction; at the a + 270 that callers set, the
      // character runs from there back towards the line.
      mc::CMOVE(x - e.h * sa, y + e.h * ca);
    }
    TEXT(static_cast<int>(ch.size()), std::string_view(ch));
    x += advance * ca;
    y += advance * sa;
  }
}

void OVTEXT(int count, std::string_view text) {
  const int n = std::clamp(count, 0, static_cast<int>(text.size()));
  if (n == 0) return;
  const std::string_view s = text.substr(0, static_cast<std::size_t>(n));
  if (mc::QOVPST() == 0) {
    TEXT(n, s);
    return;
  }
  double x0 = 0, y0 = 0;
  // Read before TEXT, which moves the position on; the box is laid out from where the text began.
  mc::CWHERE(x0, y0);
  const float angle = VALOF(35);
  TEXT(n, s);
  std::array<double, 4> box{};
  int lines = 0;
  LineMap map{};
  CTXBOX(n, s, 1, box, lines, map);
  TXANGL(angle);
  const double r = angle / kDegrees, ca = std::cos(r), sa = std::sin(r);
  const std::array<Pt, 4> corners{Pt{box[0], box[1]}, Pt{box[2], box[1]}, Pt{box[2], box[3]}, Pt{box[0], box[3]}};
  double xs[5], ys[5];
  for (std::size_t i = 0; i < 4; ++i) {
    // Turns each corner about the start of the text: at angle 90 from (1, 1), the corner (4, 0)
    // lands on (1, 5).
    xs[i] = x0 + corners[i].x * ca - corners[i].y * sa;
    ys[i] = y0 + corners[i].x * sa + corners[i].y * ca;
  }
  xs[4] = xs[0];
  ys[4] = ys[0];
  OVPBLK(5, xs, ys);
}

}  // namespace vp
