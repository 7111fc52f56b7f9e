// The line-symbol table and its upkeep, the five symbol drawers, the layer
// dispatcher and line drawing with the current symbol.
#include "vplib/symbols/line_symbols.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/geometry.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/pattern.hpp"

namespace vp {

namespace {
// When set, this hook takes over CLINE entirely, including the status it reports; null means the
// built-in drawing runs.
LineEntryFn* line_entry = nullptr;
GeneratorTapFn* generator_tap = nullptr;
void tap(std::string_view name, std::span<const float> p, int n) {
  if (generator_tap != nullptr) generator_tap(name, p, n);
}
}  // namespace

void set_line_entry(LineEntryFn* fn) { line_entry = fn; }
void set_generator_tap(GeneratorTapFn* fn) { generator_tap = fn; }

Clncmn clncmn;

// Closes the gaps left by rows of type 0 or less, in place and in order; the write index never
// passes the read index, so no unread row is lost. First-row entries are rebuilt: rows for symbols
// 5, 5 (deleted) and 7 become rows 1 and 2, with 5 starting at 1 and 7 at 2.
void CLNFIX() {
  Clncmn& t = clncmn;
  t.first_row.fill(0);
  int kept = 0, previous = 0;
  for (int r = 1; r <= t.row_count; ++r) {
    if (t.row(r).record.type <= 0) continue;
    ++kept;
    if (kept != r) t.row(kept) = t.row(r);
    const int sym = t.row(kept).symbol;
    if (kept == 1 || sym != previous) {
      if (sym >= 1 && sym <= kLineSymbols) t.first(sym) = kept;
    }
    previous = sym;
  }
  t.row_count = kept;
}

// Deletes by setting type 0 and clearing the first-row entry; the rows still take up space until
// CLNFIX packs the table.
void CLNDEL(int sym) {
  Clncmn& t = clncmn;
  if (sym < 1 || sym > kLineSymbols || t.first(sym) == 0) return;
  for (int r = t.first(sym); r <= t.row_count && t.row(r).symbol == sym; ++r) t.row(r).record.type = 0;
  t.first(sym) = 0;
  SYWMRK(1, sym);  // line-symbol windows showing it draw again
  if (t.batched == sym) t.batched = 0;
}

// Leaves colour untouched when the current symbol is out of range or undefined. With selector 0
// every layer matches, so the last layer's colour wins.
void CLNGCL(Colour& colour) {
  const Clncmn& t = clncmn;
  const int sym = t.current;
  if (sym < 1 || sym > kLineSymbols) return;
  const int first = t.first_row[static_cast<std::size_t>(sym - 1)];
  if (first == 0) return;
  for (int r = first; r <= t.row_count && t.row(r).symbol == sym; ++r)
    if (t.layer_selector == 0 || t.row(r).layer == t.layer_selector) colour = t.row(r).record.colour;
}

void CLNWED(int flag) { clncmn.weed = flag; }

// A number out of range selects 0, which the built-in CLINE answers with status 1 and no drawing.
void CLNSYM(int sym) { clncmn.current = sym >= 0 && sym <= kLineSymbols ? sym : 0; }

// Returns 0 when stored, 1 for a bad symbol number or no layers, and 2 when the rows do not fit.
// kLineSymbols limits both the symbol numbers and the rows in the table.
int define_line_symbol(int sym, std::span<const LayerRecord> layers) {
  Clncmn& t = clncmn;
  if (sym < 1 || sym > kLineSymbols || layers.empty()) return 1;
  const int need = static_cast<int>(std::min<std::size_t>(layers.size(), kLineSymbols + 1));
  if (need > kLineSymbols) return 2;
  // Old rows are released first, so CLNFIX can reclaim their space if the table is full.
  CLNDEL(sym);
  if (t.row_count + need > kLineSymbols) CLNFIX();
  if (t.row_count + need > kLineSymbols) return 2;
  // New rows form one unbroken run, because readers start at the first row and stop at the first
  // other symbol.
  for (int k = 0; k < need; ++k) {
    LineSymbolRow& row = t.row(t.row_count + 1 + k);
    row.symbol = sym;
    row.layer = k + 1;
    row.record = layers[static_cast<std::size_t>(k)];
  }
  t.first(sym) = t.row_count + 1;
  t.row_count += need;
  if (t.batched == sym) t.batched = 0;
  return 0;
}

namespace {

// Parameter numbers are 1-based, and a missing one reads as 0.
float param(std::span<const float> p, std::size_t i) { return i <= p.size() && i >= 1 ? p[i - 1] : 0.0f; }
int rounded(float v) { return static_cast<int>(v + 0.5f); }

// Steps 4 and 5 of every drawer: the pattern (one "on" unit when it is
// empty), then the interval fitted to the line. A character below "0" (a
// blank inside the pattern) counts no units, so no run steps backwards.
void read_pattern(Dlscmn& st, std::string_view pattern) {
  set_pattern(st, pattern.substr(0, std::min<std::size_t>(pattern.size(), 16)));
  // The total from set_pattern still includes negative counts, so it is summed again: "5 21" gives
  // 5, -16, 2 and 1, or -8, which becomes 8 once the blank counts as 0.
  st.total = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    st.on[i] = std::max(st.on[i], 0);
    st.off[i] = std::max(st.off[i], 0);
    st.total += st.on[i] + st.off[i];
  }
  if (st.total == 0) {
    st.on[0] = 1;
    st.total = 1;
  }
}

void fit(Dlscmn& st, int n, std::span<const double> xy) {
  if (st.tolerance >= 0.0) INTADJ(st.interval, st.total, st.tolerance, n, xy);
}

// Steps 1 and 3: pen, corner angle, offset style, tolerance and interval.
void common(Dlscmn& st, float pen, float interval, float angle, float style, float tolerance) {
  st.pen = pen;
  st.corner_angle = angle;
  st.offset_style = style;
  st.tolerance = tolerance;
  // A negative tolerance keeps the interval already in the shared state, and later makes fit skip
  // the adjustment.
  if (tolerance >= 0.0f) st.interval = interval;
}

}  // namespace

// Ends up with one of the kinds 1 to 4, all of which keep the input vertices in GENLIN: 1 or 3
// depending on whether the interval exceeds the pen, plus one when parameter 5 rounds to 1.
void DBLLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy) {
  if (n < 2) return;
  Dlscmn& st = dlscmn;
  st.pen = pen;
  // The pen thickness comes off the outer width and is added to the inner one: width 1.0, inner
  // 0.6 and pen 0.1 give 0.9 and 0.7.
  st.band_width = param(p, 1) - pen;
  st.inner_width = param(p, 2) + pen;
  st.offset = param(p, 3);
  st.side_swap = 0;
  common(st, pen, param(p, 4), param(p, 6), param(p, 7), param(p, 8));
  read_pattern(st, pattern);
  // Fewer than two units cannot alternate, so interval 0 makes GENLIN break at the vertices
  // instead; INTADJ then leaves the 0 alone.
  if (st.total < 2) st.interval = 0.0;
  fit(st, n, xy);
  st.kind = st.interval > pen ? 3 : 1;
  if (rounded(param(p, 5)) == 1) ++st.kind;
  GENLIN(n, xy);
}

void HZDLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy) {
  if (n < 2) return;
  static constexpr int kKinds[] = {0, 9, 5, 6, 10, 7, 8};
  const int style = rounded(param(p, 1));
  if (style < 1 || style > 6) return;
  Dlscmn& st = dlscmn;
  st.pen = pen;
  st.band_width = param(p, 2) - pen;
  if (!(st.band_width > pen)) st.band_width = 4.0 * pen;
  st.inner_width = param(p, 6) + pen;
  st.offset = param(p, 3);
  st.side_swap = rounded(param(p, 5)) > 0 ? 1 : 0;
  common(st, pen, param(p, 4), param(p, 7), param(p, 8), param(p, 9));
  // This fallback must come before fit, since INTADJ ignores an interval that is not positive.
  if (!(st.interval > pen)) st.interval = 0.04;
  read_pattern(st, pattern);
  fit(st, n, xy);
  st.kind = kKinds[style];
  GENLIN(n, xy);
}

void DOTLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy) {
  if (n < 2) return;
  Dlscmn& st = dlscmn;
  st.pen = pen;
  st.band_width = param(p, 1) - pen;
  if (!(st.band_width > pen)) st.band_width = 3.0 * pen;
  st.inner_width = param(p, 2) + pen;
  st.offset = param(p, 3);
  st.side_swap = 0;
  common(st, pen, param(p, 4), param(p, 5), param(p, 6), param(p, 7));
  if (!(st.interval > pen)) st.interval = 0.04;
  read_pattern(st, pattern);
  fit(st, n, xy);
  st.kind = 11;
  GENLIN(n, xy);
}

void MRKLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy) {
  if (n < 2) return;
  Dlscmn& st = dlscmn;
  st.pen = pen;
  st.corner_angle = param(p, 8);
  st.offset_style = param(p, 9);
  st.tolerance = param(p, 10);
  const int m = static_cast<int>(param(p, 1));
  if (m <= 0) return;
  MRKSIZ(param(p, 5), param(p, 5));
  // The marker number packs two values: 30045 gives font 3 and marker 45.
  int font = m / 10000;
  FNTGET(font, 1);
  MRKFNT(font);
  st.marker = m % 10000;
  st.offset = param(p, 3);
  st.side_swap = 0;
  if (st.tolerance >= 0.0) st.interval = param(p, 4);
  const double page = vok::VALPGE(1);
  st.marker_along = param(p, 6) * page;
  st.marker_across = param(p, 7) * page;
  // An interval of -1 is kept as it is: it skips this fallback and the fit, and GENLIN then makes
  // every vertex a break.
  if (!(st.interval > pen) && st.interval != -1.0) st.interval = 0.04;
  read_pattern(st, pattern);
  if (st.interval != -1.0) fit(st, n, xy);
  st.kind = 12;
  GENLIN(n, xy);
}

void HRDLIN(std::span<const float> p, std::string_view pattern, float pen, int n, std::span<const double> xy,
            int dash_pattern) {
  if (n < 2) return;
  Dlscmn& st = dlscmn;
  st.offset = param(p, 1);
  st.band_width = 0.0;
  st.inner_width = 0.0;
  st.side_swap = 0;
  common(st, pen, param(p, 2), param(p, 3), param(p, 4), param(p, 5));
  read_pattern(st, pattern);
  fit(st, n, xy);
  st.kind = 13;
  DASHPT(dash_pattern);
  if (st.total < 2) st.interval = 0.0;
  const int count = std::min<int>(n, static_cast<int>(xy.size() / 2));
  if (st.interval < pen && std::fabs(st.offset) <= pen / 100.0) {
    // One piece from point 1 to the last point; the minus sign marks an end that is not a pattern
    // break, as in GENLIN.
    std::array<int, 2> whole{1, -count};
    GENOUT(2, whole, xy);
  } else {
    GENLIN(count, xy);
  }
  DASHPT(0);
}

// Sets the pen state, then packs the layer into the array its drawer reads. Drawers find values by
// position alone, so the order in each array must match their param numbers. A type without a case
// draws nothing.
void CLNDRW(const LayerRecord& r, int n, std::span<const double> xy) {
  LINCLR(r.colour);
  DASHPT(0);
  PENSIZ(r.width, r.pen);
  PENCAP(r.cap);
  PENLJN(r.join);
  // These types end up as kinds 6, 7 and 8, whose flush period GENLIN doubles; an interval of 0.2
  // is passed as 0.1.
  const float interval = r.type == 4 || r.type == 9 || r.type == 10 ? r.interval / 2.0f : r.interval;
  // Degrees become radians and the sign is dropped: -90 gives about 1.571.
  const float angle = std::fabs(r.corner_angle) / 57.29577951f;
  const std::string_view pattern(r.pattern.data(), r.pattern.size());
  const float integer = static_cast<float>(r.parameter);
  switch (r.type) {
    case 1: {
      const float p[] = {r.width, r.inner, r.offset, interval, integer, angle, r.offset_style, r.tolerance};
      tap("DBLLIN", p, n);
      DBLLIN(p, pattern, r.pen, n, xy);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 9: {
      // Indexed by type: 2, 3, 4, 5 and 9 give styles 1, 4, 3, 2 and 5, which HZDLIN maps to kinds
      // 9, 10, 6, 5 and 7.
      static constexpr float kStyle[] = {0, 0, 1.0f, 4.0f, 3.0f, 2.0f, 0, 0, 0, 5.0f};
      const float p[] = {kStyle[r.type], r.width, r.offset,       interval,   integer,
                         0.0f,           angle,   r.offset_style, r.tolerance};
      tap("HZDLIN", p, n);
      HZDLIN(p, pattern, r.pen, n, xy);
      break;
    }
    case 10: {
      const float p[] = {6.0f, r.width, r.offset, interval, integer, r.inner, angle, r.offset_style, r.tolerance};
      tap("HZDLIN", p, n);
      HZDLIN(p, pattern, r.pen, n, xy);
      break;
    }
    case 6: {
      const float p[] = {r.width, r.inner, r.offset, interval, angle, r.offset_style, r.tolerance};
      tap("DOTLIN", p, n);
      DOTLIN(p, pattern, r.pen, n, xy);
      break;
    }
    case 7:
    case 11: {
      MRKCLR(r.colour);
      const float p[] = {integer,
                         r.width,
                         r.offset,
                         r.type == 11 ? -1.0f : interval,
                         r.width - r.pen,
                         r.marker_offset[0],
                         r.marker_offset[1],
                         angle,
                         r.offset_style,
                         r.tolerance};
      tap("MRKLIN", p, n);
      MRKLIN(p, pattern, r.pen, n, xy);
      break;
    }
    case 8: {
      const float p[] = {r.offset, interval, angle, r.offset_style, r.tolerance};
      // Replaces the pen size set above, with the larger of width and pen for both values; HRDLIN
      // sets no band width, so the stroke itself carries the line's width.
      PENSIZ(std::max(r.width, r.pen), std::max(r.width, r.pen));
      tap("HRDLIN", p, n);
      HRDLIN(p, pattern, r.pen, n, xy, r.parameter);
      break;
    }
    default: break;
  }
}

float SYMSCL(float size) {
  if (size >= 0.0f) return size;
  // Map units: the map scale of this system's single map is 1.
  return -size;
}

float PENGET() { return std::max(iglsta.pen_widths[1], 0.0f); }

// Draws the line once per layer of the current symbol, in row order; a negative n reverses the
// points first. Without a hook, status is 1 when no defined symbol is selected and 0 otherwise,
// even if fewer than two points leave nothing to draw.
void CLINE(int n, std::span<const double> xy, int& status) {
  if (line_entry != nullptr) return line_entry(n, xy, status);
  status = 1;
  const Clncmn& t = clncmn;
  const int sym = t.current;
  if (sym < 1 || sym > kLineSymbols) return;
  const int first = t.first_row[static_cast<std::size_t>(sym - 1)];
  if (first == 0) return;
  status = 0;
  int count = std::min<int>(std::abs(n), static_cast<int>(xy.size() / 2));
  if (count < 2) return;
  std::vector<double> pts(xy.begin(), xy.begin() + 2 * count);
  if (n < 0) {
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
      std::swap(pts[2 * i], pts[2 * j]);
      std::swap(pts[2 * i + 1], pts[2 * j + 1]);
    }
  }
  if (t.weed != 0) {
    // A negative weed tolerance stands for the current pen width.
    const double tol = t.weed_tolerance < 0.0f ? PENGET() : t.weed_tolerance;
    std::vector<int> kept(static_cast<std::size_t>(count));
    if (t.weed_method == 2) vm::REDBND(pts.data(), count, tol, kept.data());
    else vm::REDUCE(pts.data(), count, tol, kept.data());
    pts.resize(2 * static_cast<std::size_t>(count));
  }
  const float f = SYMSCL(t.scale);
  const float current_pen = PENGET();  // before the layers set their own
  for (int r = first; r <= t.row_count && t.row(r).symbol == sym; ++r) {
    // Works on a copy, so scaling does not build up in the table from call to call. The pen width
    // and the tolerance, a percentage, are not scaled.
    LayerRecord rec = t.row(r).record;
    if (rec.type <= 0) continue;
    rec.offset *= f;
    rec.width *= f;
    rec.inner *= f;
    rec.interval *= f;
    rec.marker_offset[0] *= f;
    rec.marker_offset[1] *= f;
    if (rec.pen <= 0.0f) rec.pen = current_pen;
    CLNDRW(rec, count, pts);
  }
}

// Codes 11 to 15 describe the whole table and work without a current symbol. The other valid codes
// return 0 when none is selected; code 3 needs only the selection, not a definition.
float VALCLN(int code) {
  if (code < 1 || code > 30) vm::FATAL("BAD ITYPE (VALCLN)");
  const Clncmn& t = clncmn;
  switch (code) {
    case 11: return t.weed_tolerance;
    case 12: return t.weed != 0 ? 1.0f : 0.0f;
    case 13: return t.scale;
    case 14: return static_cast<float>(t.layer_selector);
    case 15: {
      int live = 0;
      for (int r = 1; r <= t.row_count; ++r) live += t.row(r).record.type >= 0;
      return static_cast<float>(8 + 20 * live);
    }
    default: break;
  }
  if (t.current < 1 || t.current > kLineSymbols) return 0.0f;
  if (code == 3) return static_cast<float>(t.current);
  if (code >= 16 && code <= 21) return 0.0f;
  const int first = t.first_row[static_cast<std::size_t>(t.current - 1)];
  const LineSymbolRow* row = nullptr;
  // The search stops at the first match, so the answers describe the symbol's first layer,
  // whatever the layer selector says.
  for (int r = std::max(first, 1); first > 0 && r <= t.row_count; ++r)
    if (t.row(r).symbol == t.current) {
      row = &t.row(r);
      break;
    }
  if (row == nullptr) return 0.0f;
  const LayerRecord& l = row->record;
  switch (code) {
    case 1: {
      int index = -1, status = 0;
      CLRHDW(l.colour, index, status);
      return status == 0 ? static_cast<float>(index) : -1.0f;
    }
    case 2: return static_cast<float>(l.parameter);
    case 4:
    case 26: return l.pen;
    case 5: return l.width;
    case 6: return l.inner;
    case 7: return l.interval;
    case 8: return static_cast<float>(row->layer);
    case 9: return l.offset;
    case 10: return static_cast<float>(l.type);
    case 22: return l.marker_offset[0];
    case 23: return l.marker_offset[1];
    case 24: return static_cast<float>(l.cap);
    case 25: return static_cast<float>(l.join);
    case 27: return l.corner_angle;
    case 28: return l.offset_style;
    case 29: return l.tolerance;
    case 30: return static_cast<float>(t.weed_method);
    default: return 0.0f;
  }
}

}  // namespace vp
