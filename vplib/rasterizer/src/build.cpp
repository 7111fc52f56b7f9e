// Character build: per-character selection, the frame, outline records and
// bitmap records.
#include "vplib/rasterizer/build.hpp"

#include <type_traits>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vmbase/datenum.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "resident.hpp"
#include "scan.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {

CharRequest fs_request;

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

struct Build {
  OpenFont* font = nullptr;
  int kind = 0;
  int mode = 0;
  bool blank = false;
  CharFrame frame;
  std::int32_t shift_x = 0, shift_y = 0;  // the offsets the outline is scanned with
  // The outline sink's record.
  OutlineRecord* record = nullptr;
  bool into_existing = false;
  CharRequest copy;
  int contour = -1;
  int steps = 0, points = 0;
  std::uint32_t points_at = 0, codes_at = 0;  // from the body start
  // Scratch of the bitmap renderer.
  std::vector<std::uint8_t> part_bits, dropout;
  ScanRuns runs;
};
Build bd;

int bitmap_unit_bits() { return 8 * std::clamp(fr_bitmap_unit_bytes(), 1, 4); }

// The bounds sink of the sizing pass.
int bs_begin(const CharRequest&) { return 0; }
int bs_end(int) { return 0; }
void bs_contour(int) {}
void bs_contour_end() {}
int bs_point(std::int32_t x, std::int32_t y) {
  fs_state.cur_x = x;
  fs_state.cur_y = y;
  return 0;
}

void set_clamp_outline() {
  const std::int32_t u8 = fr_transform.unit * 8;
  fs_state.clamp[0] = fs_request.bounds[0] - u8;
  fs_state.clamp[1] = fs_request.bounds[1] - u8;
  fs_state.clamp[2] = fs_request.bounds[2] + u8;
  fs_state.clamp[3] = fs_request.bounds[3] + u8;
}

std::uint8_t* dir_entry(int i) { return bd.record->body() + 8 + 10 * static_cast<std::size_t>(i); }

}  // namespace

// ---- outline record access -----------------------------------------------------

int fs_outline_contours(OutlineRecord& r) { return u16(r.body() + 6); }

OutlineContour fs_outline_contour(OutlineRecord& r, int i) {
  const std::uint8_t* e = r.body() + 8 + 10 * static_cast<std::size_t>(i);
  OutlineContour c;
  c.steps = u16(e);
  c.points = u16(e + 2);
  c.orientation = u16(e + 4);
  c.codes = r.body() + 8 + u16(e + 6);
  c.xy = reinterpret_cast<const std::int32_t*>(r.body() + 8 + u16(e + 8));
  return c;
}

// ---- per-character selection ---------------------------------------------------

int fs_select_char(const FontRequest& R, std::uint32_t code) {
  if (int st = fr_font_changed(R)) return st;
  CharParts parts;
  OpenFont* f = nullptr;
  int st = fs_char_request(code, parts, f);
  if (st) return st;
  if (!f) return kNoMetrics;
  if (f->kind == 0 && !fs_res_hints_setup(*f)) return kNoMetrics;
  fs_geom.parts = parts;
  FontRequest W;
  fr_request_copy(W, R);
  W.flags = static_cast<std::uint16_t>((W.flags & ~0x3000) | f->kind);
  bool have_entry = false;
  std::int16_t width = 0;
  std::uint16_t mflags = 0;
  if (f->kind == 0) {
    if (fs_composite.override_set) {
      have_entry = true;
      width = fs_composite.override_advance;
      mflags = fs_composite.override_flags;
    } else {
      have_entry = fs_res_metrics(*f, parts.part[0].index, width, mflags);
    }
    if (have_entry && (mflags & 0x40)) W.xthick = W.ythick = 0;
    if (have_entry && (mflags & 0x80)) {
      W.slant_num = 0;
      W.slant_den = 0x10000;
    }
  }
  fr_slant_word = 0x20000;
  fs_geom.width_override = 0;
  if ((R.flags & 0x3000) != 0) return fr_set_font(W, *f);
  if ((st = fr_select_font(W, *f))) return st;
  const Transform& t = fr_transform;
  const std::int16_t small = fs_globals.values[2];
  if (fr_substitute_count() == 2 && parts.part[0].font == 0 && R.typeface != 5500 && R.typeface != 5501 && small != 0 &&
      (small < t.x.units || small < t.y.units) && fs_globals.values[1] != 0 && have_entry) {
    const int style = fr_entry(f->entry).flags;
    const int euc = vm::ceucchk();
    if (euc >= -299 && euc <= -100) W.typeface = (style & 2) ? 5501 : 5500;
    if ((style & 1) && !(mflags & 0x40) && R.xthick == 0 && R.ythick == 0) {
      W.xthick = 496;
      W.ythick = 330;
    }
    if ((style & 4) && !(mflags & 0x80)) {
      std::int32_t v = fs_globals.second != 0 ? 2 * fs_globals.second : 2 * fs_rchar.x_first;
      if (v >= 0x10000) v |= static_cast<std::int32_t>(0xFFFF0000u);
      fr_slant_word = v;
    }
    if (fs_geom.width_override == 0) fs_geom.width_override = width;
    if ((st = fr_font_changed(W))) return st;
    if ((st = fs_char_request(code, parts, f))) return st;
    fs_geom.parts = parts;
    return fr_set_font(W, *f);
  }
  return fr_set_font(W, *f);
}

// ---- the build -----------------------------------------------------------------

int fs_make_char(const FontRequest& R, std::uint32_t code, CharFrame& frame) {
  fs_request = CharRequest{};
  bd.blank = false;
  int st = fs_select_char(R, code);
  bd.font = fr_current_font();
  bd.mode = R.flags & 0xF;
  fs_request.mode = static_cast<std::uint16_t>(bd.mode);
  if (st == kBlankChar) {
    bd.blank = true;
    bd.frame = CharFrame{};
    bd.frame.advance = fs_metrics.advance;
    bd.frame.units_x = fs_metrics.units_x;
    bd.frame.units_y = fs_metrics.units_y;
    fs_request.advance = fs_metrics.advance;
    frame = bd.frame;
    return st;
  }
  if (st) return st;
  if (!bd.font || !bd.font->ops || !bd.font->ops->build_char) return kUnknownKind;
  bd.kind = bd.font->kind;
  if (bd.kind == 0x1000 && bd.mode == 2) return kModeUnsupported;
  Transform& t = fr_transform;
  if (bd.kind != 0) {
    t.quality = 3;
    fr_setup_precision(bd.kind == 0x1000 ? 4 : 6);
  }
  fs_state.precision = t.precision;
  fs_state.font_kind = bd.kind;
  if ((st = bd.font->ops->build_char(*bd.font, fs_request))) return st;
  std::int32_t advance = fs_request.advance;
  if (bd.kind == 0) {
    const std::int64_t p = fs_res_unit_product(*bd.font);
    if (p != 5080000 && p > 0) advance = static_cast<std::int32_t>(std::int64_t{advance} * 5080000 / p);
  } else {
    advance = (advance * 12500 + 6223) / 12447;
  }
  fs_request.advance = static_cast<std::int16_t>(advance);
  // The frame.
  const std::int32_t* fr = fs_request.frame;  // xmin, xmax, ymin, ymax
  const std::int32_t X = -((t.half + fr[0]) & t.mask), Y = (t.half - fr[2]) & t.mask;
  const std::int32_t xe = fr[1] + X, ye = t.half + Y + fr[3];
  bd.shift_x = X;
  bd.shift_y = Y;
  CharFrame& f = bd.frame;
  f = CharFrame{};
  f.pixel_xmax = static_cast<std::int16_t>((t.half + xe) >> t.precision);
  f.pixel_ymax = static_cast<std::int16_t>(ye >> t.precision);
  // An outline that lies between two scan lines keeps one row, so that its
  // dropout pixels have a place (fs_scan_keep_thin; an outline without area
  // sets none).
  if (f.pixel_ymax < 1 && (fr[1] > fr[0] || fr[3] > fr[2])) f.pixel_ymax = 1;
  if (bd.mode != 0) {
    if (bd.kind != 0) {
      fs_request.bounds[0] = fr[0];
      fs_request.bounds[1] = fr[2];
      fs_request.bounds[2] = fr[1];
      fs_request.bounds[3] = fr[3];
    }
    if ((st = fs_size_outline())) return st;
  }
  const int unit = bitmap_unit_bits();
  f.bpr = static_cast<std::int16_t>((f.pixel_xmax / unit + 1) * (unit / 8));
  f.rows = f.pixel_ymax;
  fs_res_frame(f);
  frame = f;
  return 0;
}

int fs_size_outline() {
  CharRequest& r = fs_request;
  const int m = r.mode;
  if (m == 1) {
    const OutlineSink keep = fs_state.sink;
    fs_state.sink = OutlineSink{bs_begin, bs_end,   bs_contour,      bs_contour_end,
                                bs_point, bs_point, fs_flatten_quad, fs_flatten_cubic};
    fs_state.counting = true;
    fs_state.line_total = 0;
    fs_state.quad_count = r.curves;
    fs_state.cubic_count = r.thirds;
    const std::int32_t lines = r.lines, contours = r.contours;
    set_clamp_outline();
    const int st = fs_emit_char();
    fs_state.counting = false;
    fs_state.sink = keep;
    if (st) return st;
    r.lines = lines + fs_state.line_total;
    r.contours = static_cast<std::int16_t>(contours);
    r.curves = 0;
    r.thirds = 0;
  }
  const std::int64_t f = std::int64_t{r.contours} + r.lines + r.curves + r.thirds;
  std::int64_t points = f;
  if (m == 2) points = f + r.curves;
  if (m == 3) points = f + 2 * std::int64_t{r.curves} + 5 * std::int64_t{r.thirds};
  if (f > 0xFFFF || points > 0xFFFF) return kNoOutlineMemory;
  r.step_capacity = static_cast<std::uint16_t>(f);
  r.point_capacity = static_cast<std::uint16_t>(points);
  r.body_size = static_cast<std::int32_t>(f + 8 * points + (10 * std::int64_t{r.contours} + 3) + 10);
  return 0;
}

// ---- the outline sink ------------------------------------------------------------

int fs_out_begin_char(const CharRequest& req) {
  bd.copy = req;
  if (!bd.into_existing) {
    // The body's first 8 bytes (size and contour count) are there even
    // for a character without contours.
    const auto body = static_cast<std::uint32_t>(std::max<std::int32_t>(req.body_size, 8));
    void* p = fr_cache_alloc(body + sizeof(OutlineRecord));
    if (!p) return kNoOutlineMemory;
    static_assert(std::is_trivially_destructible_v<OutlineRecord>, "a record in a memory block is never destroyed");
    bd.record = new (p) OutlineRecord{};
  }
  OutlineRecord& o = *bd.record;
  o.body_size = req.body_size;
  o.one = 1;
  o.xmin = req.bounds[0];
  o.ymin = req.bounds[1];
  o.xmax = req.bounds[2];
  o.ymax = req.bounds[3];
  o.x_unit = req.x_unit;
  o.y_unit = req.y_unit;
  o.advance = req.advance;
  o.units_x = req.units_per_em[0];
  o.units_y = req.units_per_em[1];
  std::uint8_t* b = o.body();
  std::memcpy(b, &o.body_size, 4);
  put16(b + 4, 0);
  put16(b + 6, req.contours > 0 ? static_cast<std::uint32_t>(req.contours) : 0);
  bd.points_at = (10 * static_cast<std::uint32_t>(std::max<int>(req.contours, 0)) + 10 + 3) & ~3u;
  bd.codes_at = bd.points_at + 8 * static_cast<std::uint32_t>(req.point_capacity);
  bd.steps = bd.points = 0;
  bd.contour = -1;
  if (req.contours <= 0) return kBlankChar;
  return 0;
}

void fs_out_begin_contour(int orientation) {
  if (!bd.record || bd.contour + 1 >= bd.copy.contours) {
    bd.contour = bd.copy.contours;  // past the directory: later steps fail
    return;
  }
  ++bd.contour;
  std::uint8_t* e = dir_entry(bd.contour);
  put16(e, 0);
  put16(e + 2, 0);
  put16(e + 4, static_cast<std::uint32_t>(orientation));
  put16(e + 6, bd.codes_at + static_cast<std::uint32_t>(bd.steps) - 8);
  put16(e + 8, bd.points_at + 8 * static_cast<std::uint32_t>(bd.points) - 8);
}

void fs_out_end_contour() {}

namespace {
int add_step(int code, int n, const std::int32_t* xy) {
  if (!bd.record || bd.contour < 0 || bd.contour >= bd.copy.contours) return kNoOutlineMemory;
  if (bd.steps + 1 > bd.copy.step_capacity || bd.points + n > bd.copy.point_capacity) return kNoOutlineMemory;
  std::uint8_t* body = bd.record->body();
  body[bd.codes_at + static_cast<std::uint32_t>(bd.steps)] = static_cast<std::uint8_t>(code);
  auto* pts = reinterpret_cast<std::int32_t*>(body + bd.points_at) + 2 * bd.points;
  std::memcpy(pts, xy, sizeof(std::int32_t) * 2 * static_cast<std::size_t>(n));
  ++bd.steps;
  bd.points += n;
  std::uint8_t* e = dir_entry(bd.contour);
  put16(e, u16(e) + 1u);
  put16(e + 2, u16(e + 2) + static_cast<std::uint32_t>(n));
  fs_state.cur_x = xy[2 * n - 2];
  fs_state.cur_y = xy[2 * n - 1];
  return 0;
}
}  // namespace

int fs_out_move(std::int32_t x, std::int32_t y) {
  const std::int32_t v[2] = {x, y};
  return add_step(0, 1, v);
}
int fs_out_line(std::int32_t x, std::int32_t y) {
  const std::int32_t v[2] = {x, y};
  return add_step(1, 1, v);
}
int fs_out_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int32_t v[4] = {x1, y1, x2, y2};
  return add_step(2, 2, v);
}
int fs_out_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  const std::int32_t v[6] = {x1, y1, x2, y2, x3, y3};
  return add_step(3, 3, v);
}

int fs_out_end_char(int) {
  if (!bd.record) return 0;
  OutlineRecord& o = *bd.record;
  std::uint8_t* body = o.body();
  const int contours = std::min<int>(bd.copy.contours, bd.contour + 1);
  if (bd.copy.mode == 3) {
    for (int i = 0; i < contours; ++i) {
      std::uint8_t* e = dir_entry(i);
      if (u16(e + 4) != 0) continue;
      put16(e + 4, 1);
      const int steps = u16(e), points = u16(e + 2);
      std::uint8_t* codes = body + 8 + u16(e + 6);
      auto* xy = reinterpret_cast<std::int32_t*>(body + 8 + u16(e + 8));
      if (steps > 1) std::reverse(codes + 1, codes + steps);
      for (int a = 0, b = points - 1; a < b; ++a, --b) {
        std::swap(xy[2 * a], xy[2 * b]);
        std::swap(xy[2 * a + 1], xy[2 * b + 1]);
      }
    }
  }
  if (!bd.into_existing && fr_transform.quality == 3 && (bd.copy.mode == 1 || bd.copy.mode == 3)) {
    const std::int32_t h = (bd.copy.point_capacity - bd.points) * 8;
    const std::int32_t u = (bd.copy.step_capacity - bd.steps) + h;
    if (u > 0) {
      void* p = fr_cache_alloc(static_cast<std::uint32_t>(o.body_size - u) + sizeof(OutlineRecord));
      if (p && p != bd.record) {
        auto* n = static_cast<OutlineRecord*>(p);
        const std::uint32_t codes_from = bd.codes_at;
        std::memcpy(static_cast<void*>(n), bd.record,
                    sizeof(OutlineRecord) + codes_from - static_cast<std::uint32_t>(h));
        std::memcpy(n->body() + codes_from - h, body + codes_from, static_cast<std::size_t>(bd.steps));
        for (int i = 0; i < contours; ++i) {
          std::uint8_t* e = n->body() + 8 + 10 * static_cast<std::size_t>(i);
          put16(e + 6, u16(e + 6) - static_cast<std::uint32_t>(h));
        }
        n->body_size = o.body_size - u;
        std::memcpy(n->body(), &n->body_size, 4);
        fr_cache_free(bd.record);
        bd.record = n;
        bd.codes_at -= static_cast<std::uint32_t>(h);
      }
    }
  }
  return 0;
}

OutlineRecord* fs_out_record() { return bd.record; }

void fs_out_release() {
  if (bd.record && !bd.into_existing) fr_cache_free(bd.record);
  bd.record = nullptr;
}

int fs_quad_to_cubic(std::int32_t cx, std::int32_t cy, std::int32_t ex, std::int32_t ey) {
  const std::int32_t x0 = fs_state.cur_x, y0 = fs_state.cur_y;
  if (!fs_state.sink.cubic_to) return 0;
  return fs_state.sink.cubic_to((x0 + 2 * cx) / 3, (y0 + 2 * cy) / 3, (ex + 2 * cx) / 3, (ey + 2 * cy) / 3, ex, ey);
}

// ---- emission ----------------------------------------------------------------------

int fs_emit_char() {
  OutlineSink& k = fs_state.sink;
  const int mode = fs_request.mode;
  if (mode == 1 && !fs_state.counting) {
    k.quad_to = fs_flatten_quad;
    k.cubic_to = fs_flatten_cubic;
  }
  if (bd.kind == 0x2000 && mode == 3) k.quad_to = fs_quad_to_cubic;
  if (bd.kind != 0) return bd.font && bd.font->ops->emit_outline ? bd.font->ops->emit_outline(*bd.font, 0, 0) : 0;
  int st = k.begin_char ? k.begin_char(fs_request) & 0xffff : 0;
  if (st) return st;
  for (int i = 0; i < fs_geom.parts.count; ++i)
    if ((st = fs_res_emit_part(i, mode))) return st;
  return k.end_char ? k.end_char(fs_geom.parts.count) & 0xffff : 0;
}

int fs_render_outline(OutlineRecord*& result) {
  result = nullptr;
  bd.into_existing = false;
  bd.record = nullptr;
  fs_state.sink = OutlineSink{fs_out_begin_char, fs_out_end_char, fs_out_begin_contour, fs_out_end_contour,
                              fs_out_move,       fs_out_line,     fs_out_quad,          fs_out_cubic};
  set_clamp_outline();
  int st = 0;
  if (bd.blank) st = fs_out_begin_char(fs_request) == kNoOutlineMemory ? int{kNoOutlineMemory} : int{kBlankChar};
  else st = fs_emit_char();
  if (st == kBlankChar) {
    result = bd.record;
    return st;
  }
  if (st) {
    if (bd.record) fr_cache_free(bd.record);
    bd.record = nullptr;
    return st;
  }
  result = bd.record;
  return 0;
}

int fs_render_outline_into(OutlineRecord& record) {
  bd.into_existing = true;
  bd.record = &record;
  fs_state.sink = OutlineSink{fs_out_begin_char, fs_out_end_char, fs_out_begin_contour, fs_out_end_contour,
                              fs_out_move,       fs_out_line,     fs_out_quad,          fs_out_cubic};
  set_clamp_outline();
  const int st = fs_emit_char();
  bd.into_existing = false;
  return st;
}

// ---- bitmaps -----------------------------------------------------------------------------

namespace {

struct ScanCall {
  std::int32_t ax = 0, by = 0;
};

int emit_scan(void* ctx, std::int32_t x, std::int32_t y) {
  (void)ctx;
  return fs_res_emit_contours(x, y);
}

// A kind that delivers outlines replays its whole character through the
// scan converter's sink, moved by the frame's offsets.
int emit_kind(void* ctx, std::int32_t x, std::int32_t y) {
  auto* font = static_cast<OpenFont*>(ctx);
  return font->ops->emit_outline(*font, x, y) & 0xFFFF;
}

// The scan converter's dropout bitmap and, with thickening, its runs.
void scan_storage(int bpr, int rows, ScanRuns*& runs) {
  const Transform& t = fr_transform;
  if (t.above_small_threshold) bd.dropout.assign(static_cast<std::size_t>(bpr) * (rows + 2), 0);
  else bd.dropout.clear();
  runs = nullptr;
  if (t.thickening_applied) {
    bd.runs.reserve(std::max(1, fs_request.extrema), rows);
    runs = &bd.runs;
  }
}

// Scans the decoded part into `bits` (bpr x rows, cleared), its points
// moved by (ax, ay) sub-pixel units.
int scan_part(std::span<std::uint8_t> bits, int bpr, int rows, std::int32_t ax, std::int32_t ay) {
  const Transform& t = fr_transform;
  const int s = t.precision;
  // The crossings are marked in the (cleared) bitmap itself, which is then
  // filled in place.
  ScanRuns* runs = nullptr;
  scan_storage(bpr, rows, runs);
  fs_state.precision = s + 3;
  fs_state.x_shift = s + 3;
  fs_state.font_kind = 0;
  const std::int32_t u8 = t.unit * 8;
  fs_state.clamp[0] = -u8;
  fs_state.clamp[1] = -u8;
  fs_state.clamp[2] = (bpr * 8 + 1) * u8;
  fs_state.clamp[3] = (rows + 1) * u8;
  ScanTarget target{bits, bd.dropout, runs, bpr, rows, t.mirrored};
  ScanCall call{ax * 8, ay * 8};
  const int st = fs_scan_glyph(target, emit_scan, &call, call.ax, call.by);
  fs_state.precision = s;
  if (st) return st;
  fs_scan_finish(bits, bits, bpr, rows, bd.dropout);
  fs_scan_keep_thin(bits, bpr, rows, bpr * 8);
  return 0;
}

// Scans the whole character of a kind that delivers outlines (Type 1,
// TrueType) into `bits` at the kind's own precision, moved by the frame's
// shifts so that its lowest point lies on the first scan line.
int scan_kind(std::span<std::uint8_t> bits, int bpr, int rows) {
  ScanRuns* runs = nullptr;
  scan_storage(bpr, rows, runs);
  fs_state.precision = fr_transform.precision;
  fs_state.font_kind = bd.kind;
  ScanTarget target{bits, bd.dropout, runs, bpr, rows, fr_transform.mirrored};
  const int st = fs_scan_glyph(target, emit_kind, bd.font, bd.shift_x, bd.shift_y);
  if (st) return st;
  fs_scan_finish(bits, bits, bpr, rows, bd.dropout);
  fs_scan_keep_thin(bits, bpr, rows, bpr * 8);
  return 0;
}

}  // namespace

int fs_render_bitmap(BitmapRecord*& result) {
  result = nullptr;
  const CharFrame& f = bd.frame;
  const bool has = !bd.blank && fs_request.contours > 0;
  const int width = has ? f.pixel_xmax + 1 : 0, height = has ? f.pixel_ymax : 0;
  const std::uint64_t b = has ? static_cast<std::uint64_t>(std::max<int>(f.bpr, 0)) * std::max<int>(f.rows, 0) : 0;
  if (b > kMaxBitmapBytes) return kBitmapTooLarge;
  void* p = fr_cache_alloc(static_cast<std::uint32_t>(b) + sizeof(BitmapRecord));
  if (!p) return kNoBitmapMemory;
  static_assert(std::is_trivially_destructible_v<BitmapRecord>, "a record in a memory block is never destroyed");
  auto* r = new (p) BitmapRecord{};
  r->advance = f.advance;
  r->units_x = f.units_x;
  r->units_y = f.units_y;
  if (!has) {
    result = r;
    return kBlankChar;
  }
  if (width <= 0 || height <= 0) {
    fr_cache_free(r);
    return kEmptyBitmap;
  }
  r->head.bpr = static_cast<std::uint16_t>(f.bpr);
  r->head.rows = static_cast<std::uint16_t>(f.rows);
  r->width_minus_1 = static_cast<std::int16_t>(width - 1);
  r->rows = f.rows;
  r->x_origin = f.x_origin;
  r->y_origin = f.y_origin;
  const Transform& t = fr_transform;
  std::span<std::uint8_t> bits(r->bits(), static_cast<std::size_t>(b));
  if (bd.kind != 0) {
    const int st =
        bd.font && bd.font->ops && bd.font->ops->emit_outline ? scan_kind(bits, f.bpr, f.rows) : int{kUnknownKind};
    if (st) {
      fr_cache_free(r);
      return st;
    }
    result = r;
    return 0;
  }
  for (int i = 0; i < fs_geom.parts.count; ++i) {
    int st = fs_res_part_setup(i, fs_geom.parts.part[i]);
    const std::int32_t ax = fs_geom.emit0[i][0] + fs_geom.pos[i][0] * t.unit;
    const std::int32_t ay = fs_geom.emit0[i][1] + fs_geom.pos[i][1] * t.unit;
    if (!st) {
      if (i == 0) {
        st = scan_part(bits, f.bpr, f.rows, ax, ay);
      } else {
        // A further part is scanned by itself and merged in, so that
        // overlapping parts do not cancel.
        bd.part_bits.assign(bits.size(), 0);
        st = scan_part(bd.part_bits, f.bpr, f.rows, ax, ay);
        for (std::size_t k = 0; k < bits.size(); ++k) bits[k] |= bd.part_bits[k];
      }
    }
    if (st) {
      fr_cache_free(r);
      return st;
    }
  }
  result = r;
  return 0;
}

// ---- the frame -----------------------------------------------------------------------------

std::uint32_t fs_res_frame(CharFrame& f) {
  ResidentGeometry& g = fs_geom;
  const Transform& t = fr_transform;
  std::int32_t A = fs_request.advance;
  std::int16_t ox = g.origin_offset[0], oy = g.origin_offset[1];
  if (g.width_override > 0) {
    const std::int32_t d = (g.width_override - A) / 2;
    ox = static_cast<std::int16_t>(ox - d);
    A = g.width_override;
  }
  f.advance = static_cast<std::int16_t>(A);
  f.units_x = f.units_y = 8782;
  const int s = t.precision;
  const auto Q = [&](std::int32_t v) {
    const std::int32_t q = (t.half + 16 * std::abs(v)) >> s;
    return v < 0 ? -q : q;
  };
  if (bd.kind != 0) {
    f.x_origin = -Q(bd.shift_x);
    f.y_origin = Q((f.rows << s) - bd.shift_y);
    return 0;
  }
  const std::int16_t keep[2] = {g.part_offset[0], g.part_offset[1]};
  g.part_offset[0] = static_cast<std::int16_t>(g.pixel_origin[0]);
  g.part_offset[1] = static_cast<std::int16_t>(g.pixel_origin[1]);
  std::uint32_t o = 0;
  if (t.orientation == 0) {
    o = fs_res_to_device_general(ox, oy);
  } else {
    std::int16_t nx = 0;
    if (g.second_flag) {
      fs_scale_coord(ox, t.x, 2);
      nx = fs_last_snapped();
    } else {
      // The ink's extent across the character's x axis, back in design
      // units: the character sits in the middle of its advance.
      const int w = f.pixel_xmax + 1;
      const std::uint32_t l = fs_res_from_device(static_cast<std::int16_t>(g.pixel_origin[0] - g.pixel_origin[0]), 0);
      const std::uint32_t rr = fs_res_from_device(static_cast<std::int16_t>((w << s)), 0);
      const std::int32_t L = static_cast<std::int16_t>(l & 0xFFFF), Rr = static_cast<std::int16_t>(rr & 0xFFFF);
      const std::int32_t r = (g.origin[0] - ox) + ((g.advance_point[0] - g.origin[0]) - (Rr - L)) / 2;
      nx = static_cast<std::int16_t>(L - r);
    }
    o = fs_res_to_device(nx, oy);
  }
  g.part_offset[0] = keep[0];
  g.part_offset[1] = keep[1];
  const std::int32_t dx = static_cast<std::int16_t>(o & 0xFFFF), dy = static_cast<std::int16_t>(o >> 16);
  f.x_origin = -Q(dx);
  f.y_origin = Q((f.rows << s) - dy);
  if (g.centred) f.y_origin = f.rows * 16 - f.y_origin;
  return o;
}

}  // namespace vp::fr
