// Reading glyph outlines written as text and scanning them (path_glyphs.hpp).
#include "vplib/rasterizer/path_glyphs.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "vplib/rasterizer/engine.hpp"
#include "scan.hpp"

namespace vp::fr {
namespace {

// Turns text lines into glyph outlines and scans an outline into a bitmap, with 64 outline units
// to a pixel. read_path_glyphs cuts lines into words here, treating a carriage return as a blank,
// and stores checked steps. scan_path_glyph sizes the frame from those steps and gives the scan
// converter emit, which replays them into the sink. For winding, a counting replay runs first to
// size the run storage. Sink and current point live in the single fs_state, so two scans must not
// overlap.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

// The whole word must be a 32-bit decimal integer: -12 passes, while 12x, 1.5, +5 and an
// overflowing number fail.
bool number(std::string_view w, std::int32_t& v) {
  const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  return ec == std::errc{} && p == w.data() + w.size();
}

// The replay of one glyph's outline into the engine's sink, moved by the
// origin the scan converter hands over.
struct Replay {
  const PathGlyph* glyph;
  std::int32_t dx, dy;
};

// Called back by the scan converter, and directly by count_lines. The first nonzero status from
// the sink ends the replay and is returned.
int emit(void* context, std::int32_t x_origin, std::int32_t y_origin) {
  const Replay& r = *static_cast<const Replay*>(context);
  const OutlineSink& sink = fs_state.sink;
  const auto X = [&](std::int32_t v) { return static_cast<std::int32_t>(std::int64_t{v} + r.dx + x_origin); };
  const auto Y = [&](std::int32_t v) { return static_cast<std::int32_t>(std::int64_t{v} + r.dy + y_origin); };
  if (int st = sink.begin_char(CharRequest{})) return st;
  bool open = false;
  std::int32_t sx = 0, sy = 0;
  const auto close = [&]() -> int {
    if (!open) return 0;
    int st = 0;
    // The closing line is sent only when the current point is away from the contour's start, so an
    // outline that already returns there gets no zero-length line. This depends on the sink's
    // hooks keeping cur_x and cur_y up to date.
    if (fs_state.cur_x != sx || fs_state.cur_y != sy) st = sink.line_to(sx, sy);
    sink.end_contour();
    open = false;
    return st;
  };
  int contours = 0;
  for (const PathStep& s : r.glyph->steps) {
    int st = 0;
    switch (s.op) {
      case 'M':
        // A new M ends the contour before it; the last contour has no M after it and is closed
        // behind the loop.
        if ((st = close())) return st;
        sink.begin_contour(0);
        sx = X(s.v[0]);
        sy = Y(s.v[1]);
        st = sink.move_to(sx, sy);
        open = true;
        ++contours;
        break;
      case 'L': st = sink.line_to(X(s.v[0]), Y(s.v[1])); break;
      case 'Q': st = sink.quad_to(X(s.v[0]), Y(s.v[1]), X(s.v[2]), Y(s.v[3])); break;
      // The default can stand for C because read_path_glyphs stores no operations besides M, L, Q
      // and C.
      default: st = sink.cubic_to(X(s.v[0]), Y(s.v[1]), X(s.v[2]), Y(s.v[3]), X(s.v[4]), Y(s.v[5])); break;
    }
    if (st) return st;
  }
  if (int st = close()) return st;
  return sink.end_char(contours);
}

// The counting pass: how many lines the outline becomes, so that the
// winding mode's runs (at most one a line, one more a contour) suffice.
std::int32_t counted_lines = 0;
int count_begin(const CharRequest&) { return 0; }
int count_end(int) { return 0; }
void count_contour(int) {}
void count_end_contour() {}
// Keeps the current point, which emit compares with the contour's start; without it the closing
// lines would be counted wrongly.
int count_move(std::int32_t x, std::int32_t y) {
  fs_state.cur_x = x;
  fs_state.cur_y = y;
  return 0;
}
int count_line(std::int32_t x, std::int32_t y) {
  ++counted_lines;
  return count_move(x, y);
}
// Curves go to the engine's flattening routines, whose count is picked up from
// fs_state.line_total.
int count_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return fs_flatten_quad(x1, y1, x2, y2);
}
int count_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  return fs_flatten_cubic(x1, y1, x2, y2, x3, y3);
}

std::int64_t count_lines(const PathGlyph& glyph) {
  fs_state.sink = OutlineSink{count_begin, count_end,  count_contour, count_end_contour,
                              count_move,  count_line, count_quad,    count_cubic};
  fs_state.counting = true;
  // Both counters are reset because they outlive a call. The result is their sum: straight and
  // closing lines from one, flattened curves from the other.
  fs_state.line_total = 0;
  counted_lines = 0;
  Replay replay{&glyph, 0, 0};
  emit(&replay, 0, 0);
  fs_state.counting = false;
  return std::int64_t{counted_lines} + fs_state.line_total;
}

// Plain division rounds toward zero, so negatives need their own branch: -1 gives -1, -64 gives -1
// and -65 gives -2. ceil64 mirrors it, so 65 gives 2.
std::int64_t floor64(std::int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
std::int64_t ceil64(std::int64_t v) { return -floor64(-v); }

}  // namespace

// Glyphs are appended to what the vector already holds. At a bad line reading stops with error
// set, and the glyphs and steps read before it stay in the vector.
bool read_path_glyphs(std::string_view text, std::vector<PathGlyph>& glyphs, std::string& error) {
  std::size_t at = 0;
  int line_no = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // For a last line without a newline this passes the end of the text, which ends the loop.
    at = end + 1;
    // Counted before blank and # lines are skipped, so the number in an error matches the text,
    // starting from 1.
    ++line_no;
    const auto w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    const auto bad = [&] {
      error = "line " + std::to_string(line_no) + ": not a glyph outline line: " + std::string(line);
      return false;
    };
    if (w[0] == "glyph") {
      if (w.size() < 2) return bad();
      glyphs.push_back(PathGlyph{std::string(w[1]), {}});
      continue;
    }
    // A step needs a glyph line before it, and its operation must be a single character.
    if (glyphs.empty() || w[0].size() != 1) return bad();
    PathStep s;
    s.op = w[0][0];
    const std::size_t n = s.op == 'M' || s.op == 'L' ? 2 : s.op == 'Q' ? 4 : s.op == 'C' ? 6 : 0;
    // An unknown letter gives n = 0. Otherwise the count must be exact: Q takes five words, the
    // letter and four numbers.
    if (n == 0 || w.size() != n + 1) return bad();
    // The first step of a glyph must be M, so emit never draws outside an open contour.
    if (s.op != 'M' && (glyphs.back().steps.empty())) return bad();
    for (std::size_t i = 0; i < n; ++i)
      if (!number(w[i + 1], s.v[i])) return bad();
    glyphs.back().steps.push_back(s);
  }
  return true;
}

// Returns 0 on success, -1 for a frame over kMaxGlyphFrame, or the scan converter's status. A
// glyph without steps or without area succeeds with no bits.
int scan_path_glyph(const PathGlyph& glyph, bool dropout, bool winding, GlyphImage& image) {
  image = GlyphImage{};
  if (glyph.steps.empty()) return 0;
  std::int64_t xmin = std::numeric_limits<std::int64_t>::max(), ymin = xmin;
  std::int64_t xmax = std::numeric_limits<std::int64_t>::min(), ymax = xmax;
  std::size_t contours = 0;
  for (const PathStep& s : glyph.steps) {
    const int n = s.op == 'M' || s.op == 'L' ? 2 : s.op == 'Q' ? 4 : 6;
    // Control points count toward the box too. A Bezier curve stays within the hull of its points,
    // so the frame holds it, if at times with room to spare.
    for (int i = 0; i < n; i += 2) {
      xmin = std::min<std::int64_t>(xmin, s.v[i]);
      xmax = std::max<std::int64_t>(xmax, s.v[i]);
      ymin = std::min<std::int64_t>(ymin, s.v[i + 1]);
      ymax = std::max<std::int64_t>(ymax, s.v[i + 1]);
    }
    if (s.op == 'M') ++contours;
  }
  // Widened outward to whole pixels: x from -10 to 130 gives columns -1 to 3, a width of 4.
  const std::int64_t fx0 = floor64(xmin), fx1 = ceil64(xmax), fy0 = floor64(ymin), fy1 = ceil64(ymax);
  const std::int64_t width = fx1 - fx0, rows = fy1 - fy0;
  image.left = static_cast<int>(std::clamp<std::int64_t>(fx0, INT32_MIN, INT32_MAX));
  image.top = static_cast<int>(std::clamp<std::int64_t>(fy1, INT32_MIN, INT32_MAX));
  if (width > kMaxGlyphFrame || rows > kMaxGlyphFrame) return -1;
  if (width <= 0 || rows <= 0) return 0;
  image.width = static_cast<int>(width);
  image.rows = static_cast<int>(rows);
  const int bpr = image.bpr();
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(bpr) * image.rows, 0);
  std::vector<std::uint8_t> drop;
  // The dropout buffer has two rows more than the image.
  if (dropout) drop.assign(static_cast<std::size_t>(bpr) * (image.rows + 2), 0);
  ScanRuns runs;
  fs_state.precision = 6;
  fs_state.font_kind = 0x2000;
  if (winding) {
    // One run a line at most, within a budget of 16 million column entries.
    const std::int64_t wanted = count_lines(glyph) + 2 * static_cast<std::int64_t>(contours) + 1;
    // The budget is shared over the rows: with 1024 rows a row gets at most 16384 entries, however
    // many lines were counted.
    const std::int64_t budget = (std::int64_t{1} << 24) / image.rows;
    runs.reserve(static_cast<int>(std::clamp<std::int64_t>(wanted, 1, budget)), image.rows);
  }
  ScanTarget t{marks, drop, winding ? &runs : nullptr, bpr, image.rows, false};
  // Moves the frame's lower left corner to 0: with fx0 = -1 the shift is 64, and x = -10 becomes
  // 54.
  Replay replay{&glyph, static_cast<std::int32_t>(-fx0 * 64), static_cast<std::int32_t>(-fy0 * 64)};
  const int st = fs_scan_glyph(t, emit, &replay, 0, 0);
  // Sized before the status check, so a failed scan leaves an image of the right size with all
  // bits clear.
  image.bits.assign(marks.size(), 0);
  if (st != 0) return st;
  fs_scan_finish(marks, image.bits, bpr, image.rows, drop);
  if (dropout) fs_scan_keep_thin(image.bits, bpr, image.rows, image.width);
  return 0;
}

}  // namespace vp::fr
