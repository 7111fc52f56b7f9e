// PostScript drawing primitives and colour: polylines, polygons with rings,
// dots, width, cap and join, groups, clipping, tile fills and the colour
// words as process, spot or separation colours.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "polydice/polydice.hpp"
#include "vmbase/msg.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/symbols/colour.hpp"
#include "pstcmn.hpp"

namespace vp {
namespace {

// Turns drawing calls in device units into PostScript operator lines, with the state between calls
// held in the shared pstcmn. A stroked path stays open after PSTLIN so the next polyline can
// continue it, and code that must not fall inside that path calls ps_end_stroke first. PSTCOL
// resolves a colour word into a PsColour, and colour_line writes it or reports that nothing is
// drawn, which sets the suppressed flags that PSTLIN, PSTPLG and PSTDOT test. Clip boxes are
// recorded by PSTCLP and written later by PSTCLA, just before something is drawn.
constexpr int kMaxVertices = 5000;
constexpr int kMaxRings = 512;

void token(const char* t) { psline_token(t); }

void write_line(const char* op) {
  psline_reset();
  psline_token(op);
  ps_emit();
}

// Appends the pair without an operator, so a caller can add m or l, or gather several corners
// before one F3 or F4.
void point(double x, double y) {
  psline_real(x, 2);
  psline_real(y, 2);
  PSTBPT(x, y);
}

// A point of a stroked path: the box takes the ink half a line width round
// it, or a box drawn from the centre lines alone would cut the strokes.
void stroke_point(double x, double y) {
  point(x, y);
  // A width not above zero still counts as 0.72 points of ink.
  const double w = pstcmn.line_width > 0 ? pstcmn.line_width : 0.72;
  PSTBPT(x - w / 2, y - w / 2);
  PSTBPT(x + w / 2, y + w / 2);
}

// Built-in colours of device indices 1 to 7 without a PEN line.
constexpr float kBuiltin[8][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0},
                                  {1, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// Sets p only when it returns true; a negative pass number means the one held in pass_memory.
bool exclusive_pass(int& p) {
  const auto& d = pstcmn;
  if (!d.exclusive || d.pass == 0) return false;
  p = d.pass < 0 ? d.pass_memory : d.pass;
  return true;
}

// Writes a colour line (stroke when LINE, else fill). Returns false when the
// colour is suppressed by an exclusive separation.
bool colour_line(const PsColour& pc, bool line) {
  const auto& d = pstcmn;
  // A tint of -1 from PSTCOL marks a process colour; zero or more marks a spot colour.
  const bool spot = pc.tint >= 0;
  psline_reset();
  int p = 0;
  if (!exclusive_pass(p)) {
    for (float v : {pc.c, pc.m, pc.y, pc.k}) psline_real(v, 3);
    if (spot) {
      psline_token(ps_string(pc.spot));
      // Type 2 takes the tint as it is, the others its complement: a tint of 0.3 is written as
      // 0.300 or 0.700.
      psline_real(d.type == 2 ? pc.tint : 1.0 - pc.tint, 3);
      if (d.type == 2 && pc.mask < 0) psline_int(-1);
      token(line ? "X" : "x");
    } else {
      token(line ? "K" : "k");
    }
    ps_emit();
    return true;
  }
  auto& seen = line ? pstcmn.line_spot_seen : pstcmn.fill_spot_seen;
  bool drawn = false;
  // Passes 1 to 4 pick one component of c, m, y, k; a higher pass carries the spot colours.
  if (p > 4) {
    if (spot) {
      psline_real(1.0 - pc.tint, 3);
      psline_token(ps_string(pc.spot));
      if (pc.mask < 0) psline_int(-1);
      seen = 1;
      drawn = true;
    } else if (pstcmn.line_spot_seen || pstcmn.fill_spot_seen) {
      // A process colour on a spot pass is written at 1.0, but only once a spot colour has been
      // set for lines or fills.
      psline_real(1.0, 3);
      psline_token("()");
      psline_int(-1);
      drawn = true;
    }
  } else if (p >= 1) {
    const float comp[4] = {pc.c, pc.m, pc.y, pc.k};
    if (!spot && comp[p - 1] >= 0) {
      // The value written is the complement of the component: 0.25 gives 0.750.
      psline_real(1.0 - comp[p - 1], 3);
      drawn = true;
    } else if (pc.mask < 0) {
      psline_real(1.0, 3);
      drawn = true;
    }
  }
  // Nothing has been sent yet; the tokens gathered so far go with the next psline_reset.
  if (!drawn) return false;
  token(line ? "G" : "g");
  ps_emit();
  return true;
}

}  // namespace

void ps_emit() { PSTWRT(0, psline_get()); }

void ps_end_stroke() {
  auto& d = pstcmn;
  // A path_x of -10000 means no path is open, so repeated calls write a single S.
  if (d.path_x == -10000) return;
  write_line("S");
  d.path_x = -10000;
}

void PSTGRB() {
  // An open path is stroked first, so that it stays outside the group.
  ps_end_stroke();
  write_line("u");
  pstcmn.group_open = 1;
}

void PSTGRE() {
  ps_end_stroke();
  write_line("U");
  pstcmn.group_open = 0;
}

void PSTLIN(int n, Vertices xy) {
  auto& d = pstcmn;
  if (d.line_suppressed) return;
  n = std::clamp(n, 0, static_cast<int>(xy.size() / 2));
  if (n < 1) return;
  // Ends the hold a pen's own width has on PSTLWD, which lasts until a line is drawn.
  d.width_from_pen = 0;
  std::vector<std::int32_t> v(xy.begin(), xy.begin() + 2 * n);
  // A polyline that starts where the open path ended is joined to it, giving a real line join;
  // otherwise the old path is stroked now.
  if (d.path_x != -10000 && (v[0] != d.path_x || v[1] != d.path_y)) ps_end_stroke();
  PSTCLA();
  // A line of no length is stretched by one device unit each way so that it leaves a mark:
  // (100,200) twice ends at (101,201).
  if (n == 2 && v[0] == v[2] && v[1] == v[3]) {
    v[2] += 1;
    v[3] += 1;
  }
  int start = 0;
  if (d.path_x == -10000) {
    psline_reset();
    stroke_point(ps_line_x(v[0]), ps_line_y(v[1]));
    token("m");
    ps_emit();
  }
  // The first vertex is already the current point, either from the m above or from the path being
  // continued.
  start = 1;
  for (int i = start; i < n; ++i) {
    psline_reset();
    stroke_point(ps_line_x(v[2 * i]), ps_line_y(v[2 * i + 1]));
    token("l");
    ps_emit();
  }
  // Kept in device units, so the test for continuation compares integers and not rounded points.
  d.path_x = v[2 * (n - 1)];
  d.path_y = v[2 * (n - 1) + 1];
}

void PSTLWD(int width) {
  auto& d = pstcmn;
  ps_end_stroke();
  if (d.width_from_pen) return;
  if (width == 0) width = 1;
  // Device units to points, 0.013889 being 1/72 inch: width 10 at a stepr of 1000 gives 0.72.
  const double w = width / d.stepr / 0.013889;
  // Half of the last printed decimal; a smaller change would not be worth a new w line.
  if (std::fabs(w - d.line_width) < 0.005) return;
  d.line_width = w;
  psline_reset();
  psline_real(w, 2);
  token("w");
  ps_emit();
}

void PSTCAP(int style) {
  ps_end_stroke();
  write_line(style == 1 ? "1 J" : style == 2 ? "2 J" : "0 J");
}

void PSTJON(int style) {
  ps_end_stroke();
  write_line(style == 1 ? "1 j" : style == 2 ? "2 j" : "0 j");
}

void PSTCEQ(const Colour& a, const Colour& b, int& result) { result = a == b ? 0 : 1; }

// The sign of the first value chooses the case: zero is an empty colour, negative a CMYK word that
// may carry a tint, positive a pen index. Results are fractions, with -1 for an absent component.
void PSTCOL(const Colour& colour, PsColour& out, int& status) {
  const auto& d = pstcmn;
  out = PsColour{};
  status = -1;
  const auto v = colour_word_values(colour);
  float c = 0, m = 0, y = 0, k = 0;
  bool spot = false;
  if (v[0] == 0) {
    out.c = out.m = out.y = out.k = 0;
    out.tint = -1;
    status = 0;
    return;
  }
  if (v[0] < 0) {
    float tint = 0;
    int st = 0;
    CLRCMYK(colour, c, m, y, k, tint, st);
    auto frac = [](float p) { return p < 0 ? -1.0f : p / 100.0f; };
    c = frac(c);
    m = frac(m);
    y = frac(y);
    k = frac(k);
    bool knockout = false;
    // The sign of the tint carries the mask flag, and its magnitude is the strength.
    if (tint < 0) {
      out.mask = -1;
      tint = -tint;
    }
    // A tint above 100 looks up the name at full strength, but the colour itself goes out with
    // tint 0.
    if (tint > 100) {
      tint = 100;
      knockout = true;
    }
    if (tint > 0) {
      spot = true;
      // Scales a component back to what it would be at full tint, since the name is looked up by
      // the full colour: 0.2 at a tint of 50 becomes 40 percent.
      auto full = [&](float f) { return f < 0 ? -1.0f : std::min(100.0f, f * 100.0f * 100.0f / tint); };
      Colour word{};
      int cs = 0;
      CMYKCLR(full(c), full(m), full(y), full(k), tint, word, cs);
      std::string name;
      float named_tint = tint;
      if (cs == 0) clrfile_color_name(word, name, named_tint);
      clrfile_normalize_name(name, out.spot);
      out.tint = knockout ? 0.0f : named_tint / 100.0f;
    } else {
      out.tint = -1;
    }
    out.pen_width = -1;
  } else {
    int index = v[0];
    bool found = false;
    // The pen number is handed back in the same variable, so it is set to -1 for the first call
    // and to -2 before each later one.
    int pen = -1;
    for (;;) {
      int pc = 0, pm = 0, py = 0, pk = 0;
      float ptint = -1;
      std::string name;
      const int st = opt_get_pen(pen, pc, pm, py, pk, ptint, name);
      if (st != 0) break;
      if (pen == index) {
        auto frac = [](int p) { return p < 0 ? -1.0f : static_cast<float>(p) / 100.0f; };
        c = frac(pc);
        m = frac(pm);
        y = frac(py);
        k = frac(pk);
        out.pen_width = ptint;
        out.pen_name = name;
        found = true;
        break;
      }
      pen = -2;
    }
    if (!found) {
      // Indices past the built-in table fall back to entry 1.
      if (index >= 8) index = 1;
      c = kBuiltin[index][0];
      m = kBuiltin[index][1];
      y = kBuiltin[index][2];
      k = kBuiltin[index][3];
      out.pen_width = -1;
    }
    out.tint = -1;
  }
  status = 0;
  float u = 0;
  // Under colour removal applies to equal c, m and y without a spot: 0.4, 0.4, 0.4, 0.1 becomes 0,
  // 0, 0, 0.5.
  if (d.ucr && !spot && c >= 0 && m >= 0 && c == m && m == y) u = c;
  float pct[4] = {c, m, y, k};
  for (int i = 0; i < 4; ++i) {
    // An absent component must stay negative, or the test after calibration could not tell it from
    // zero.
    if (pct[i] < 0) continue;
    pct[i] *= 100.0f;
    pct[i] += i < 3 ? -u * 100.0f : u * 100.0f;
  }
  float cal[4];
  CALCMY(pct[0], pct[1], pct[2], pct[3], cal[0], cal[1], cal[2], cal[3]);
  float* outs[4] = {&out.c, &out.m, &out.y, &out.k};
  for (int i = 0; i < 4; ++i) {
    if (pct[i] < 0 && d.type == 2) *outs[i] = -1;
    else *outs[i] = cal[i] / 100.0f;
  }
}

void PSTLCL(const Colour& colour) {
  auto& d = pstcmn;
  ps_end_stroke();
  PsColour pc;
  int status = 0;
  PSTCOL(colour, pc, status);
  if (status != 0) return;
  // An unchanged colour writes nothing and leaves the suppressed flag as the earlier call set it.
  if (colour == d.line_colour) return;
  d.line_colour = colour;
  // The pen width is in inches, hence the 72. Setting width_from_pen makes PSTLWD leave it alone
  // until the next polyline.
  if (pc.pen_width >= 0 && std::fabs(pc.pen_width * 72.0 - d.line_width) >= 0.005) {
    d.line_width = pc.pen_width * 72.0;
    psline_reset();
    psline_real(d.line_width, 2);
    token("w");
    ps_emit();
    d.width_from_pen = 1;
  }
  d.line_suppressed = colour_line(pc, true) ? 0 : 1;
}

void PSTFCL(const Colour& colour) {
  auto& d = pstcmn;
  ps_end_stroke();
  // A plain fill colour ends tile filling, which is why PSTSTL turns tile_mode on after calling
  // this.
  d.tile_mode = 0;
  PsColour pc;
  int status = 0;
  PSTCOL(colour, pc, status);
  if (status != 0) return;
  if (colour == d.fill_colour) return;
  d.fill_colour = colour;
  d.fill_suppressed = colour_line(pc, false) ? 0 : 1;
}

void PSTFPT(int pattern) {
  // The smallest int has no positive counterpart, so it is taken as 0 before abs; the cap keeps
  // the index within 16 bits.
  const int index = std::min(std::abs(pattern == INT32_MIN ? 0 : pattern), 32767);
  PSTFCL(colour_word_pack({static_cast<std::int16_t>(index), 0, 0, 0, 0, 0}));
}

void PSTPNB(int) { ps_end_stroke(); }

// Builds the path of one ring and leaves the filling to the caller, so several rings can share one
// fill.
void PSTRNG(int n, std::span<const std::int32_t> x, std::span<const std::int32_t> y) {
  n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  for (int i = 0; i < n; ++i) {
    psline_reset();
    point(ps_line_x(x[static_cast<std::size_t>(i)]), ps_line_y(y[static_cast<std::size_t>(i)]));
    token(i == 0 ? "m" : "l");
    ps_emit();
  }
}

void PSTPLG(int n, Vertices xy) {
  auto& d = pstcmn;
  if (d.fill_suppressed) return;
  ps_end_stroke();
  PSTCLA();
  n = std::clamp(n, 0, static_cast<int>(xy.size() / 2));
  if (n > kMaxVertices) {
    vm::mesintC(n);
    vm::nonftlC("Polygon of %1% vertices: only the first 5000 are drawn");
    n = kMaxVertices;
  }
  std::vector<std::int32_t> v(xy.begin(), xy.begin() + 2 * n);
  if (static_cast<std::size_t>(n) * 2 < xy.size() && n > 0) {
    // The ring the cut ran through is closed at its start.
    std::size_t start = 0;
    for (std::size_t i = 2; i < v.size(); i += 2)
      if (v[i] == v[start] && v[i + 1] == v[start + 1]) start = i + 2;
    if (start < v.size()) {
      v.push_back(v[start]);
      v.push_back(v[start + 1]);
      ++n;
    }
  }
  // Triangles and quadrilaterals of type 2 take a short form. Up to two repeats of the first
  // vertex at the end are dropped, so A B C A counts as three corners; four corners and two
  // repeats explain the limit of 6.
  if (d.type == 2 && !d.tile_mode && n <= 6) {
    int m = n;
    for (int pass = 0; pass < 2 && m > 1; ++pass)
      if (v[0] == v[2 * (m - 1)] && v[1] == v[2 * (m - 1) + 1]) --m;
    if (m == 3 || m == 4) {
      psline_reset();
      for (int i = 0; i < m; ++i) point(ps_line_x(v[2 * i]), ps_line_y(v[2 * i + 1]));
      token(m == 3 ? "F3" : "F4");
      ps_emit();
      if (d.restore_line) {
        d.restore_line = 0;
        if (d.saved_line_colour != Colour{-1, -1, -1}) PSTLCL(d.saved_line_colour);
      }
      return;
    }
  }
  int rings = 0;
  std::vector<int> lens(static_cast<std::size_t>(n / 3 + 2));
  // Rings in a row that share their closing point each add that point
  // again: N + N/3 + 1 points hold every ring.
  const std::size_t room = static_cast<std::size_t>(n) + static_cast<std::size_t>(n) / 3 + 1;
  std::vector<std::int32_t> xs(room), ys(room);
  if (n > 0) ringclean_int(n, v, rings, lens, xs, ys, 1, 1, 1, 0);
  if (rings > kMaxRings) {
    vm::mesintC(rings);
    vm::nonftlC("Polygon of %1% rings: only the first 512 are drawn");
    rings = kMaxRings;
  }
  if (rings > 0) {
    // Type 3 fills ring by ring, bracketed as one compound object; type 2 gathers the rings into
    // one path with a single fill.
    const bool compound = d.type == 3 && rings > 1;
    if (compound) write_line("*u");
    std::size_t at = 0;
    for (int r = 0; r < rings; ++r) {
      const int len = lens[static_cast<std::size_t>(r)];
      PSTRNG(len, std::span<const std::int32_t>(xs).subspan(at), std::span<const std::int32_t>(ys).subspan(at));
      // The rings lie end to end in xs and ys, so the lengths add up to the next start.
      at += static_cast<std::size_t>(len);
      if (d.type == 3) write_line("F");
    }
    if (compound) write_line("*U");
    if (d.type == 2) {
      if (d.tile_mode) {
        // A negative tile number asks for the extra line, while the name uses its magnitude: -3
        // refers to /t3.
        if (d.tile < 0) write_line("trTb");
        psline_reset();
        psline_token("/t" + std::to_string(std::abs(d.tile)));
        psline_real(d.tile_width / d.stepr * 72.0, 2);
        psline_real(d.tile_height / d.stepr * 72.0, 2);
        token("TF");
        ps_emit();
      } else {
        write_line("F");
      }
    }
  }
  if (d.restore_line) {
    d.restore_line = 0;
    // Only a colour that was set is put back.
    if (d.saved_line_colour != Colour{-1, -1, -1}) PSTLCL(d.saved_line_colour);
  }
}

void PSTTLD(int tile, int width, int height, std::span<const std::uint8_t> bits) {
  psimg_tile(tile, width, height, bits);
  pstcmn.tile_width = width;
  pstcmn.tile_height = height;
}

void PSTSTL(int tile, int width, int height, const Colour& line, const Colour& fill) {
  auto& d = pstcmn;
  d.restore_line = 1;
  // Saved before PSTLCL replaces it; PSTPLG puts it back after filling.
  d.saved_line_colour = d.line_colour;
  PSTFCL(fill);
  PSTLCL(line);
  // Two zeros keep the size remembered from PSTTLD.
  if (width != 0 || height != 0) {
    d.tile_width = width;
    d.tile_height = height;
  }
  d.tile = tile;
  d.tile_mode = 1;
}

// Only records the box, so a run of clip changes with nothing drawn between them writes just the
// last one.
int PSTCLP(int x1, int y1, int x2, int y2) {
  auto& d = pstcmn;
  ps_end_stroke();
  if (d.type == 3) return 0;
  d.clip[0] = ps_pt_x(x1);
  d.clip[1] = ps_pt_y(y1);
  d.clip[2] = ps_pt_x(x2);
  d.clip[3] = ps_pt_y(y2);
  d.clip_pending = 1;
  return 0;
}

void PSTCLA() {
  auto& d = pstcmn;
  if (!d.clip_pending) return;
  d.clip_pending = 0;
  if (std::equal(d.clip, d.clip + 4, d.clip_applied)) return;
  // A PostScript clip can only shrink, so the saved state is restored before a new box is set.
  write_line("grestore gsave");
  const double x1 = d.clip[0], y1 = d.clip[1], x2 = d.clip[2], y2 = d.clip[3];
  const double pts[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i < 5; ++i) {
    psline_reset();
    psline_real(pts[i][0], 2);
    psline_real(pts[i][1], 2);
    token(i == 0 ? "m" : "l");
    ps_emit();
  }
  // The clip operator leaves its path current; without newpath the box would join the next path
  // painted.
  write_line("clip newpath");
  std::copy(d.clip, d.clip + 4, d.clip_applied);
}

void PSTDOT(int x, int y, int diameter, const Colour& colour) {
  auto& d = pstcmn;
  ps_end_stroke();
  PSTCLA();
  PSTFCL(colour);
  if (d.fill_suppressed) return;
  const double cx = ps_pt_x(x), cy = ps_pt_y(y);
  // With control points 4/3 r above the centre line, a Bezier curve peaks at 3/4 of that, which is
  // r, so two curves make the dot.
  const double r = diameter / d.stepr * 72.0 / 2.0, k = 1.333;
  psline_reset();
  psline_real(cx - r, 2);
  psline_real(cy, 2);
  token("m");
  for (double v : {cx - r, cy + k * r, cx + r, cy + k * r, cx + r, cy}) psline_real(v, 2);
  token("c");
  ps_emit();
  psline_reset();
  for (double v : {cx + r, cy - k * r, cx - r, cy - k * r, cx - r, cy}) psline_real(v, 2);
  token("c");
  token("F");
  ps_emit();
  PSTBPT(cx - r, cy - r);
  PSTBPT(cx + r, cy + r);
}

}  // namespace vp
