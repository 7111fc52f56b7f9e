// The scan converter (see scan.hpp): crossings of edges with scan lines,
// the dropout marks along edges, the winding mode's runs and sweep, the
// exclusive-or fill and composing of component bitmaps.
#include "scan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace vp::fr {
namespace {

// Each byte's prefix parity: bit i (from the most significant one) is the
// exclusive-or of the byte's bits down to bit i; and each byte's parity.
constexpr std::array<std::uint8_t, 256> kPrefixParity = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int run = 0, out = 0;
    for (int bit = 7; bit >= 0; --bit) {
      run ^= (b >> bit) & 1;
      out |= run << bit;
    }
    t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(out);
  }
  return t;
}();
constexpr std::array<std::uint8_t, 256> kParity = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(__builtin_parity(b));
  return t;
}();

struct Saved {
  int dir = 0, col = 0, scan = 0;
  bool mark = false;
};

struct Scan {
  std::uint8_t* bits = nullptr;
  std::uint8_t* drop = nullptr;  // null: dropout off
  ScanRuns* runs = nullptr;      // null: even-odd mode
  int bpr = 0, rows = 0, width = 0;
  int s = 6;
  std::int64_t h = 64, half = 32;
  bool mirrored = false;
  // Edge state.
  std::int64_t x0 = 0, y0 = 0;
  int dir = -1;
  bool orient = false;
  int col = 0, prev_col = 0;
  bool mark = false, prev_mark = false;
  bool first_pending = false;
  Saved saved;
  bool have_saved = false;
  int contour_flag = 0;
  // Winding mode: the run being filled and the finished runs.
  int run = 0;         // index of the current run
  int run_count = 0;   // columns in it
  int run_low = 0;     // lowest scan line in it
  int run_dir_up = 0;  // +1 while its crossings rise, -1 falling
  int finished = -1;   // finished list ordered by first row
  bool exhausted = false, overflow = false;
  // Every edge of the character as it came (x0, y0, x1, y1), for the
  // dropout pass of a character that marked nothing (fs_scan_keep_thin).
  std::vector<std::array<std::int64_t, 4>> edges;
};
Scan sc;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t scan_of(std::int64_t y) { return floor_div(y, sc.h); }

void toggle(std::uint8_t* row, int c) {
  if (c < 0) c = 0;  // a crossing left of the bitmap starts the row inside
  if (c >= sc.width) return;
  row[c >> 3] ^= static_cast<std::uint8_t>(128 >> (c & 7));
}

// Dropout bitmap rows: scan line k's row, with the guard rows at 0 and
// rows + 1.
std::uint8_t* drop_row(int k) {
  const int r = sc.rows - k + 1;
  if (r < 0 || r > sc.rows + 1) return nullptr;
  return sc.drop + static_cast<std::ptrdiff_t>(r) * sc.bpr;
}

void drop_toggle(int k, int c) {
  if (std::uint8_t* row = drop_row(k)) toggle(row, c);
}

void drop_range(int k, int a, int b) {
  std::uint8_t* row = drop_row(k);
  if (!row) return;
  a = std::max(a, 0);
  b = std::min(b, sc.width - 1);
  for (int c = a; c <= b; ++c) row[c >> 3] ^= static_cast<std::uint8_t>(128 >> (c & 7));
}

// The row above a crossing: the previous scan line's for a downward edge,
// the current one for an upward edge.
int upper(int k, int dir) { return dir < 0 ? k + 1 : k; }

// The first crossing of an edge that follows another edge: F this edge's
// marking flag, G the previous edge's, p the previous crossing.
void dropout_join(int k, int dir, int c, int p, bool f, bool g) {
  if (f && !g) {
    drop_toggle(k, c);
    if (p == c) drop_toggle(k, c);
    if (dir > 0) drop_range(k, c + 1, p - 1);
    else drop_range(upper(k, dir), p, c - 1);
  } else if (f && g) {
    drop_toggle(k, c);
    if (dir > 0) drop_range(k, c + 1, p - 1);
    else drop_range(upper(k, dir), p + 1, c - 1);
  } else if (!f && g) {
    if (p == c) drop_toggle(k, c);
    if (dir > 0) drop_range(k, p + 1, c - 1);
    else drop_range(upper(k, dir), c, p - 1);
  } else {
    if (dir > 0) drop_range(k, p, c - 1);
    else drop_range(upper(k, dir), c, p - 1);
  }
}

// A following crossing within one edge.
void dropout_follow(int k, int c, int p) {
  if (sc.mark) {
    drop_toggle(k, c);
    if (sc.dir > 0) drop_range(k, c + 1, p - 1);
    else drop_range(upper(k, sc.dir), p + 1, c - 1);
  } else {
    if (sc.dir > 0) drop_range(k, p, c - 1);
    else drop_range(upper(k, sc.dir), c, p - 1);
  }
}

void dropout_first(int k, int c) {
  if (sc.first_pending) {
    sc.saved = Saved{sc.dir, c, k, sc.mark};
    sc.have_saved = true;
    sc.first_pending = false;
    return;
  }
  dropout_join(k, sc.dir, c, sc.prev_col, sc.mark, sc.prev_mark);
}

ScanRun& current_run() { return sc.runs->runs[static_cast<std::size_t>(sc.run)]; }
std::int32_t* run_columns(int r) { return sc.runs->columns.data() + static_cast<std::ptrdiff_t>(r) * sc.runs->rows; }

// Marks the crossing of scan line k at column c.
void mark(int k, int c) {
  if (k < 1 || k > sc.rows) return;
  if (!sc.runs) {
    toggle(sc.bits + static_cast<std::ptrdiff_t>(sc.rows - k) * sc.bpr, c);
    return;
  }
  if (sc.exhausted) {
    sc.overflow = true;
    return;
  }
  if (sc.run_count >= sc.runs->rows) return;  // a monotonic run crosses each row once
  run_columns(sc.run)[sc.run_count] = c;
  if (sc.run_count == 0 || k < sc.run_low) sc.run_low = k;
  ++sc.run_count;
}

// Ends the current run at a reversal or a contour's end: it joins the
// finished runs by its first row, with its columns bottom row first.
void finish_run() {
  if (!sc.runs || sc.exhausted || sc.run_count == 0) {
    sc.run_count = 0;
    return;
  }
  ScanRun& r = current_run();
  std::int32_t* cols = run_columns(sc.run);
  if (sc.run_dir_up < 0) std::reverse(cols, cols + sc.run_count);
  r.count = sc.run_count;
  r.first_row = sc.run_low - 1;
  r.dir = sc.orient ? -1 : 1;
  r.cursor = 0;
  int* link = &sc.finished;
  while (*link >= 0 && sc.runs->runs[static_cast<std::size_t>(*link)].first_row < r.first_row)
    link = &sc.runs->runs[static_cast<std::size_t>(*link)].next;
  r.next = *link;
  *link = sc.run;
  ++sc.run;
  sc.run_count = 0;
  if (sc.run >= static_cast<int>(sc.runs->runs.size())) sc.exhausted = true;
}

void reverse_direction() {
  sc.dir = -sc.dir;
  sc.orient = !sc.orient;
  finish_run();
  sc.run_dir_up = sc.dir;
}

int op_begin_char(const CharRequest&) { return 0; }

int sweep() {
  if (sc.overflow) return kStatusRunsExhausted;
  std::vector<int>& active = sc.runs->active_scratch;
  active.clear();
  int next = sc.finished;
  for (int row = 0; row < sc.rows; ++row) {
    while (next >= 0 && sc.runs->runs[static_cast<std::size_t>(next)].first_row <= row) {
      const ScanRun& r = sc.runs->runs[static_cast<std::size_t>(next)];
      if (r.first_row + r.count > row) active.push_back(next);
      next = r.next;
    }
    if (active.empty()) continue;
    const auto column = [&](int i) {
      const ScanRun& r = sc.runs->runs[static_cast<std::size_t>(i)];
      return run_columns(i)[row - r.first_row];
    };
    std::stable_sort(active.begin(), active.end(), [&](int a, int b) { return column(a) < column(b); });
    std::uint8_t* bits = sc.bits + static_cast<std::ptrdiff_t>(sc.rows - 1 - row) * sc.bpr;
    int w = 0;
    bool inside = false;
    int e = column(active.front());
    for (int i : active) {
      const int g = column(i);
      if (g > e && inside != (w != 0)) {
        toggle(bits, e);
        inside = !inside;
      }
      e = g;
      w += sc.runs->runs[static_cast<std::size_t>(i)].dir;
    }
    if (inside != (w > 0)) toggle(bits, e);
    std::erase_if(active, [&](int i) {
      const ScanRun& r = sc.runs->runs[static_cast<std::size_t>(i)];
      return r.first_row + r.count <= row + 1;
    });
  }
  return 0;
}

int op_end_char(int) { return sc.runs ? sweep() : 0; }

void op_begin_contour(int flag) { sc.contour_flag = flag; }

void op_end_contour() {
  reverse_direction();
  if (sc.drop && sc.have_saved) {
    const Saved s = sc.saved;
    sc.have_saved = false;
    sc.dir = s.dir;
    dropout_join(s.scan, s.dir, s.col, sc.prev_col, s.mark, sc.prev_mark);
  }
}

int op_move(std::int32_t x, std::int32_t y) {
  sc.x0 = x;
  sc.y0 = y;
  sc.first_pending = true;
  sc.have_saved = false;
  sc.dir = -1;
  sc.orient = (sc.contour_flag == 1) != sc.mirrored;
  sc.run_count = 0;
  sc.run_dir_up = -1;
  fs_state.cur_x = x;
  fs_state.cur_y = y;
  return 0;
}

int op_line(std::int32_t x, std::int32_t y) {
  const std::int64_t x0 = sc.x0, y0 = sc.y0;
  if (x != x0 || y != y0) sc.edges.push_back({x0, y0, x, y});
  sc.x0 = x;
  sc.y0 = y;
  fs_state.cur_x = x;
  fs_state.cur_y = y;
  if (y == y0) return 0;
  const int sign = y > y0 ? 1 : -1;
  if (sign != sc.dir) reverse_direction();
  // Scan lines k with y0 < k h <= y (upward) or y < k h <= y0 (downward).
  std::int64_t first = 0, last = 0;
  if (sign > 0) {
    first = scan_of(y0) + 1;
    last = scan_of(y);
    if (last < first) return 0;
  } else {
    first = scan_of(y0);
    last = scan_of(y) + 1;
    if (first < last) return 0;
  }
  sc.mark = sc.drop && sc.orient;
  const std::int64_t dx = x - x0, dy = sign > 0 ? y - y0 : y0 - y;
  const std::int64_t n = (sign > 0 ? last - first : first - last) + 1;
  // The exact crossing on the i-th scan line k: h/2 + x0 + floor(dx |k h - y0| / dy).
  const auto column_at = [&](std::int64_t i) {
    if (dx == 0) return static_cast<int>(std::clamp<std::int64_t>((x0 + sc.half) >> sc.s, -1, sc.width));
    const std::int64_t k = first + sign * i;
    const std::int64_t dy_k = sign > 0 ? k * sc.h - y0 : y0 - k * sc.h;
    // Products of 32-bit values need no wider arithmetic.
    constexpr std::int64_t kNarrow = std::int64_t{1} << 31;
    if (dx > -kNarrow && dx < kNarrow && dy_k > -kNarrow && dy_k < kNarrow) {
      const std::int64_t product = dx * dy_k;
      std::int64_t q = product / dy;
      if (product % dy != 0 && product < 0) --q;
      return static_cast<int>(std::clamp<std::int64_t>((sc.half + x0 + q) >> sc.s, -1, sc.width));
    }
    const __int128 num = static_cast<__int128>(dx) * dy_k;
    __int128 q = num / dy;
    if (num % dy != 0 && num < 0) --q;
    const __int128 xc = sc.half + x0 + q;
    return static_cast<int>(std::clamp<__int128>(xc >> sc.s, -1, sc.width));
  };
  // Only the bitmap's scan lines and the guard lines around them are
  // marked; an edge reaching far beyond them is walked only there.
  const std::int64_t lo = 0, hi = sc.rows + 1;
  const std::int64_t i0 = std::max<std::int64_t>(0, sign > 0 ? lo - first : first - hi);
  const std::int64_t i1 = std::min<std::int64_t>(n - 1, sign > 0 ? hi - first : first - lo);
  // The last crossing and the one before the first marked serve only the
  // dropout rules.
  const int c = sc.drop ? column_at(n - 1) : 0;
  if (i0 <= i1) {
    int p = sc.drop && i0 > 0 ? column_at(i0 - 1) : 0;
    std::int64_t k = first + sign * i0;
    // From one scan line to the next the crossing moves by dx h / dy, the
    // remainder carried in an error term.
    const std::int64_t dy0 = sign > 0 ? k * sc.h - y0 : y0 - k * sc.h;
    std::int64_t xq = 0, xr = 0;
    constexpr std::int64_t kNarrow = std::int64_t{1} << 31;
    if (dx > -kNarrow && dx < kNarrow && dy0 > -kNarrow && dy0 < kNarrow) {
      // Products of 32-bit values need no wider arithmetic.
      const std::int64_t num0 = dx * dy0;
      xq = num0 / dy;
      if (num0 % dy != 0 && num0 < 0) --xq;
      xr = num0 - xq * dy;
    } else {
      const __int128 num0 = static_cast<__int128>(dx) * dy0;
      __int128 q0 = num0 / dy;
      if (num0 % dy != 0 && num0 < 0) --q0;
      xq = static_cast<std::int64_t>(q0);
      xr = static_cast<std::int64_t>(num0 - q0 * dy);
    }
    const std::int64_t step = dx * sc.h;
    const std::int64_t sq = floor_div(step, dy), sr = step - sq * dy;
    for (std::int64_t i = i0; i <= i1; ++i) {
      const std::int64_t xc = dx == 0 ? x0 + sc.half : sc.half + x0 + xq;
      const int ci = static_cast<int>(std::clamp<std::int64_t>(xc >> sc.s, -1, sc.width));
      mark(static_cast<int>(k), ci);
      if (sc.drop) {
        if (i == 0) dropout_first(static_cast<int>(k), ci);
        else dropout_follow(static_cast<int>(k), ci, p);
      }
      p = ci;
      k += sign;
      xq += sq;
      xr += sr;
      if (xr >= dy) {
        xr -= dy;
        ++xq;
      }
    }
  }
  sc.prev_mark = sc.mark;
  sc.prev_col = c;
  return 0;
}

int op_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return fs_flatten_quad(x1, y1, x2, y2);
}
int op_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  return fs_flatten_cubic(x1, y1, x2, y2, x3, y3);
}

}  // namespace

int fs_scan_glyph(const ScanTarget& t, EmitOutline emit, void* context, std::int32_t x_origin, std::int32_t y_origin) {
  sc = Scan{};
  sc.bits = t.bitmap.data();
  sc.bpr = t.bpr;
  sc.rows = t.rows;
  sc.width = t.bpr * 8;
  sc.drop = t.dropout.empty() ? nullptr : t.dropout.data();
  sc.runs = t.runs;
  sc.mirrored = t.mirrored;
  sc.s = fs_state.precision;
  sc.h = std::int64_t{1} << sc.s;
  sc.half = sc.h >> 1;
  if (t.bpr <= 0 || t.rows <= 0 ||
      t.bitmap.size() < static_cast<std::size_t>(t.bpr) * static_cast<std::size_t>(t.rows) ||
      (sc.drop && t.dropout.size() < static_cast<std::size_t>(t.bpr) * static_cast<std::size_t>(t.rows + 2)))
    return 0;
  if (sc.runs) {
    if (sc.runs->rows < t.rows || sc.runs->runs.empty()) sc.exhausted = true;
    for (ScanRun& r : sc.runs->runs) r = ScanRun{};
  }
  fs_state.sink =
      OutlineSink{op_begin_char, op_end_char, op_begin_contour, op_end_contour, op_move, op_line, op_quad, op_cubic};
  return emit(context, x_origin, static_cast<std::int32_t>(y_origin + sc.half));
}

int fs_scan_finish(std::span<std::uint8_t> bitmap, std::span<std::uint8_t> output, int bpr, int rows,
                   std::span<std::uint8_t> dropout) {
  if (bpr <= 0 || rows <= 0) return 0;
  const std::size_t size = static_cast<std::size_t>(bpr) * static_cast<std::size_t>(rows);
  if (bitmap.size() < size || output.size() < size) return 0;
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* in = bitmap.data() + static_cast<std::ptrdiff_t>(r) * bpr;
    std::uint8_t* out = output.data() + static_cast<std::ptrdiff_t>(r) * bpr;
    unsigned run = 0;
    for (int i = 0; i < bpr; ++i) {
      const std::uint8_t b = in[i];
      out[i] = static_cast<std::uint8_t>(run ? ~kPrefixParity[b] : kPrefixParity[b]);
      run ^= kParity[b];
    }
  }
  if (dropout.size() < size + 2 * static_cast<std::size_t>(bpr)) return 0;
  std::uint8_t* d = dropout.data();
  for (int i = 0; i < bpr; ++i) {
    d[bpr + i] |= d[i];
    d[static_cast<std::size_t>(rows) * bpr + i] |= d[static_cast<std::size_t>(rows + 1) * bpr + i];
  }
  for (std::size_t i = 0; i < size; ++i) output[i] |= d[bpr + i];
  return static_cast<int>(size);
}

bool fs_scan_keep_thin(std::span<std::uint8_t> output, int bpr, int rows, int width) {
  if (bpr <= 0 || rows <= 0 || width <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(bpr) * static_cast<std::size_t>(rows);
  if (output.size() < size || sc.edges.empty()) return false;
  if (std::any_of(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(size),
                  [](std::uint8_t b) { return b != 0; }))
    return false;
  width = std::min(width, bpr * 8);
  const double h = static_cast<double>(sc.h);
  bool set = false;
  const auto put = [&](int k, int c) {
    k = std::clamp(k, 1, rows);
    c = std::clamp(c, 0, width - 1);
    output[static_cast<std::size_t>(rows - k) * static_cast<std::size_t>(bpr) + static_cast<std::size_t>(c >> 3)] |=
        static_cast<std::uint8_t>(128 >> (c & 7));
    set = true;
  };
  // Pixel (k, c) samples the point (c h + h/2, k h): a crossing at x marks
  // column (x + h/2) >> s and scan line k lies at y = k h. Along each line
  // of sample points (a column's x = c h + h/2, or scan line k's y = k h):
  // the crossings of the edges with their winding steps, and every inside
  // span that holds no sample point sets the pixel nearest its middle.
  std::vector<std::pair<double, int>> cuts;
  for (const bool across_columns : {true, false}) {
    const int lines = across_columns ? width : rows;
    // The sample points along the line lie at whole multiples of h, less
    // `off`.
    const double off = across_columns ? 0.0 : h / 2;
    for (int line = across_columns ? 0 : 1; line <= (across_columns ? lines - 1 : lines); ++line) {
      const double at = static_cast<double>(line) * h + (across_columns ? h / 2 : 0.0);
      cuts.clear();
      for (const auto& e : sc.edges) {
        // u runs along the centre line's own axis, v across it.
        const double v0 = static_cast<double>(across_columns ? e[0] : e[1]);
        const double v1 = static_cast<double>(across_columns ? e[2] : e[3]);
        const double u0 = static_cast<double>(across_columns ? e[1] : e[0]);
        const double u1 = static_cast<double>(across_columns ? e[3] : e[2]);
        if (v0 == v1) continue;
        const bool rising = v1 > v0;
        if (rising ? !(v0 < at && at <= v1) : !(v1 < at && at <= v0)) continue;
        cuts.emplace_back(u0 + (at - v0) * (u1 - u0) / (v1 - v0), rising ? 1 : -1);
      }
      std::sort(cuts.begin(), cuts.end());
      int winding = 0;
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        winding += cuts[i].second;
        const double a = cuts[i].first, b = cuts[i + 1].first;
        if (winding == 0 || b <= a) continue;
        if (std::floor((b - off) / h) > std::floor((a - off) / h)) continue;
        const int middle = static_cast<int>(std::lround(((a + b) / 2 - off) / h));
        if (across_columns) put(middle, line);
        else put(line, middle);
      }
    }
  }
  if (set) return true;
  // A speck that holds no line of sample points either way: the pixel
  // nearest the middle of its edges, when they enclose an area.
  double area = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool first = true;
  for (const auto& e : sc.edges) {
    const double x0 = static_cast<double>(e[0]), y0 = static_cast<double>(e[1]);
    const double x1 = static_cast<double>(e[2]), y1 = static_cast<double>(e[3]);
    area += x0 * y1 - x1 * y0;
    xmin = first ? std::min(x0, x1) : std::min({xmin, x0, x1});
    xmax = first ? std::max(x0, x1) : std::max({xmax, x0, x1});
    ymin = first ? std::min(y0, y1) : std::min({ymin, y0, y1});
    ymax = first ? std::max(y0, y1) : std::max({ymax, y0, y1});
    first = false;
  }
  if (area == 0) return false;
  put(static_cast<int>(std::lround((ymin + ymax) / 2 / h)),
      static_cast<int>(std::lround(((xmin + xmax) / 2 - h / 2) / h)));
  return true;
}

void fs_bitmap_compose(const BitmapHeader& s, std::span<const std::uint8_t> s_bits, const BitmapHeader& d,
                       std::span<std::uint8_t> d_bits, int x, int y) {
  // Pixel by pixel within both images' bounds: the component's image rows
  // go into D from row (D rows - S height - y), starting at bit x.
  const int top = d.rows - s.height - y;
  for (int r = 0; r < s.height; ++r) {
    const int sr = s.first_row + r, dr = top + r;
    if (sr < 0 || sr >= s.rows || dr < 0 || dr >= d.rows) continue;
    for (int c = 0; c < s.width; ++c) {
      const int sx = s.x_bit + c, dx = x + c;
      if (sx < 0 || sx >= s.bpr * 8 || dx < 0 || dx >= d.bpr * 8) continue;
      const std::size_t si = static_cast<std::size_t>(sr) * s.bpr + (sx >> 3);
      const std::size_t di = static_cast<std::size_t>(dr) * d.bpr + (dx >> 3);
      if (si >= s_bits.size() || di >= d_bits.size()) continue;
      if (s_bits[si] & (128 >> (sx & 7))) d_bits[di] |= static_cast<std::uint8_t>(128 >> (dx & 7));
    }
  }
}

}  // namespace vp::fr
