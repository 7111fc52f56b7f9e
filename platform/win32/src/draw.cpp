// Lines, areas and pixels; block transfers; bitmaps and device-independent
// bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gdi_internal.hpp"
#include "metafile_internal.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

namespace win32::detail {
namespace {

// Callers draw in the DC's logical coordinates; the raster carries the clip and origin that place
// them on the target. The paint starts empty, so each drawing caller has to fill it in before
// writing a pixel.
Raster raster_of(Dc& dc) { return Raster{*dc.target, target_clip(dc), dc.origin, {}}; }

// The pen's paint; false for a null pen.
bool pen_paint(const Dc& dc, Pen*& pen, Paint& out) {
  // A handle that doesn't resolve to a pen is treated like PS_NULL: the caller simply draws no
  // outline.
  pen = handles().get<Pen>(dc.pen, Kind::Pen);
  if (!pen || pen->style == PS_NULL) return false;
  out.tiled = false;
  out.value = device_pixel(dc, pen->color);
  out.rop2 = dc.rop2;
  return true;
}

// Widths 0 and 1 both count as thin and take the one-pixel path.
bool wide(const Pen& p) { return p.width > 1; }

// Shared outline routine for lines, polylines, polygons and rectangles. Wide pens hand the whole
// figure to wide_outline in one call, while thin pens go segment by segment. The null-pen test
// comes first because pen is dereferenced right after it.
void stroke(Dc& dc, const POINT* pts, int n, bool closed) {
  Pen* pen = nullptr;
  Raster r = raster_of(dc);
  if (!pen_paint(dc, pen, r.paint) || n < 1) return;
  if (wide(*pen)) {
    wide_outline(r, pts, n, closed, *pen);
    return;
  }
  for (int i = 0; i + 1 < n; ++i) thin_line(r, pts[i], pts[i + 1]);
  // The closing segment runs from the last point back to the first; callers don't repeat the first
  // point.
  if (closed && n > 1) thin_line(r, pts[n - 1], pts[0]);
}

// Fills the points as a single contour, which is why the list of contour sizes is just {n}.
// Without a usable brush nothing is drawn, and the caller can still stroke the outline. The
// polygon filler works on doubles, hence the conversion.
void fill(Dc& dc, const POINT* pts, int n, bool winding) {
  Raster r = raster_of(dc);
  if (!paint_of_brush(dc, dc.brush, r.paint)) return;
  std::vector<FPoint> f;
  f.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) f.push_back({static_cast<double>(pts[i].x), static_cast<double>(pts[i].y)});
  fill_polygons(r, f, {n}, winding);
}

// Bits 16-23 of the code are a truth table indexed by pattern*4 + source*2 + destination. The
// operation ignores the source when the entries with source 1 equal those with source 0, so the
// former are shifted down by two and compared. PATCOPY has 0xF0: 0x3C & 0x33 = 0x30 and 0xF0 &
// 0x33 = 0x30, so true. SRCCOPY has 0xCC: 0x33 against 0x00, so false.
bool source_free(DWORD rop) {
  const unsigned f = (rop >> 16) & 0xFF;
  return ((f >> 2) & 0x33) == (f & 0x33);
}

// The raster mode that does what a ternary operation without source does.
int rop2_of_rop3(DWORD rop) {
  // Takes the four table entries with source 0 and packs them in the order of the R2_ codes, which
  // start at 1. PATCOPY (0xF0) has both pattern-1 entries set, giving 1 + 8 + 4 = 13, R2_COPYPEN.
  // PATINVERT (0x5A) gives 1 + 4 + 2 = 7, R2_XORPEN. Valid only for codes that pass source_free.
  const unsigned f = (rop >> 16) & 0xFF;
  auto bit = [f](unsigned p, unsigned d) { return (f >> ((p << 2) | d)) & 1u; };
  return 1 + static_cast<int>((bit(1, 1) << 3) | (bit(1, 0) << 2) | (bit(0, 1) << 1) | bit(0, 0));
}

// Source pixels converted to the destination's kind of pixel.
struct SourceImage {
  // Both vectors hold w * h entries, row by row, so pixel (i, j) is at j * w + i. An entry whose
  // valid flag is false was outside the source and must not be written to the destination.
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  std::vector<bool> valid;
};

// Copies the whole source rectangle before transfer writes anything, so a blit within one surface
// never reads a pixel it has already overwritten. Sizes must be positive and have passed
// pixels_fit, since they set the allocation.
SourceImage read_source(const Dc& src, const Dc& dst, int sx, int sy, int w, int h) {
  SourceImage img;
  img.w = w;
  img.h = h;
  img.px.assign(static_cast<std::size_t>(w) * h, 0);
  img.valid.assign(static_cast<std::size_t>(w) * h, false);
  const Surface& s = *src.target;
  const int from = s.bpp, to = dst.target->bpp;
  // Going from 1 bit to a deeper surface uses the destination DC's text and background colours;
  // going down to 1 bit compares with the source DC's background colour instead.
  const std::uint32_t fg = device_pixel(dst, dst.text), bg = device_pixel(dst, dst.bk);
  const std::uint32_t src_bk = device_pixel(src, src.bk);
  for (int j = 0; j < h; ++j) {
    const int ty = sy + j + src.origin.y;
    // A row must lie inside both the DC's bounds and the surface. Skipped rows keep valid at
    // false, as do the columns skipped below.
    if (ty < std::max<LONG>(src.bounds.top, 0) || ty >= std::min<LONG>(src.bounds.bottom, s.height)) continue;
    for (int i = 0; i < w; ++i) {
      const int tx = sx + i + src.origin.x;
      if (tx < std::max<LONG>(src.bounds.left, 0) || tx >= std::min<LONG>(src.bounds.right, s.width)) continue;
      const std::uint32_t v = s.px[static_cast<std::size_t>(ty) * s.width + tx];
      std::uint32_t out;
      // Equal depths pass the raw value through with no colour conversion.
      if (from == to) out = v;
      else if (from == 1) out = v ? bg : fg;          // 1 bits take the background colour, 0 bits the text colour
      else if (to == 1) out = v == src_bk ? 1u : 0u;  // the background colour becomes 1, all else 0
      else out = device_pixel(dst, pixel_colour(s, v));
      const std::size_t k = static_cast<std::size_t>(j) * w + i;
      img.px[k] = out;
      img.valid[k] = true;
    }
  }
  return img;
}

// Writes dst rectangle (x, y, w, h) from the source pixel chosen by `pick`.
template <class Pick>
void transfer(Dc& dst, int x, int y, int w, int h, const SourceImage& img, DWORD rop, Pick pick) {
  Raster r = raster_of(dst);
  Paint pat;
  // With no brush the pattern operand is taken as 0 further down, so operations that don't use the
  // pattern still work.
  const bool has_pattern = paint_of_brush(dst, dst.brush, pat);
  const std::uint32_t mask = dst.target->mask();
  for (const RECT& c : r.clip) {
    // The sums are made in 64 bits, so a rectangle near the end of the int range can't overflow
    // before it is cut to the clip.
    const long long ox = static_cast<long long>(x) + dst.origin.x, oy = static_cast<long long>(y) + dst.origin.y;
    const int y0 = static_cast<int>(std::max<long long>(oy, c.top)),
              y1 = static_cast<int>(std::min<long long>(oy + h, c.bottom));
    const int x0 = static_cast<int>(std::max<long long>(ox, c.left)),
              x1 = static_cast<int>(std::min<long long>(ox + w, c.right));
    for (int ty = y0; ty < y1; ++ty) {
      // i and j count from the rectangle's own corner, without the DC origin, which is what pick
      // expects.
      const int j = ty - dst.origin.y - y;
      std::uint32_t* row = &dst.target->at(0, ty);
      for (int tx = x0; tx < x1; ++tx) {
        const int i = tx - dst.origin.x - x;
        const std::size_t k = pick(i, j);
        if (!img.valid[k]) continue;
        // The 8 by 8 brush tile is anchored at the DC's origin, not at the rectangle, so
        // neighbouring blits continue one pattern. The & 7 also works left of and above the
        // origin: -1 gives 7.
        const int dx = tx - dst.origin.x, dy = ty - dst.origin.y;
        const std::uint32_t p =
            has_pattern ? (pat.tiled ? pat.tile[static_cast<std::size_t>(dy & 7) * 8 + (dx & 7)] : pat.value) : 0;
        // An operation may set bits above the surface's depth (an inversion does), so the result
        // is cut to the mask before it is stored.
        row[tx] = apply_rop3(rop, p, img.px[k], row[tx]) & mask;
      }
    }
  }
}

// Pixels of one cache line.
constexpr long long kPrefetchPixels = 16;

// A plain copy between two surfaces of one depth: what read_source and
// transfer give for SRCCOPY (pixels outside the source's bounds leave the
// destination as it is), row by row without a copy of the whole rectangle.
void copy_rows(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy) {
  // The two surfaces must be different ones: rows are copied straight across, with no provision
  // for overlap. BitBlt checks this, and the equal depth, before calling.
  const Surface& s = *src.target;
  const std::uint32_t mask = dst.target->mask();
  // Source columns and rows that can be read, in source target coordinates.
  const long long sl = std::max<long long>(src.bounds.left, 0), sr = std::min<long long>(src.bounds.right, s.width);
  const long long st = std::max<long long>(src.bounds.top, 0), sb = std::min<long long>(src.bounds.bottom, s.height);
  const long long ox = static_cast<long long>(x) + dst.origin.x, oy = static_cast<long long>(y) + dst.origin.y;
  // Destination column tx reads source column tx - ox + sx + src.origin.x.
  const long long shift_x = static_cast<long long>(sx) + src.origin.x - ox;
  // Both shifts turn a destination coordinate into a source one. With x = 10, sx = 3 and both
  // origins 0, shift_x is -7, so destination column 10 reads source column 3.
  const long long shift_y = static_cast<long long>(sy) + src.origin.y - oy;
  for (const RECT& c : target_clip(dst)) {
    // Subtracting the shift brings the source's limits into destination coordinates. One
    // intersection then covers the rectangle, the clip and the readable source, and the inner loop
    // needs no test per pixel.
    const long long y0 = std::max<long long>({oy, c.top, st - shift_y}),
                    y1 = std::min<long long>({oy + h, c.bottom, sb - shift_y});
    const long long x0 = std::max<long long>({ox, c.left, sl - shift_x}),
                    x1 = std::min<long long>({ox + w, c.right, sr - shift_x});
    // An empty column range is dropped here; an empty row range ends the loop below at once.
    if (x0 >= x1) continue;
    for (long long ty = y0; ty < y1; ++ty) {
      std::uint32_t* out = &dst.target->at(0, static_cast<int>(ty));
      const std::uint32_t* in = &s.px[static_cast<std::size_t>(ty + shift_y) * s.width];
      // The destination's next row is asked for while this one is copied:
      // the rows of a tall rectangle are apart in memory, so the memory
      // system cannot foresee them as it does one long row.
      std::uint32_t* next = ty + 1 < y1 ? &dst.target->at(0, static_cast<int>(ty + 1)) : nullptr;
      for (long long tx = x0; tx < x1; tx += kPrefetchPixels) {
        // The second argument, 1, announces a write. Each block of 16 pixels asks for the same
        // columns one row further down.
        if (next) __builtin_prefetch(next + tx, 1);
        // The last block may be shorter than 16 pixels and must stop at x1.
        const long long end = std::min(tx + kPrefetchPixels, x1);
        for (long long k = tx; k < end; ++k) out[k] = in[k + shift_x] & mask;
      }
    }
  }
}

// The side limits are tested first, so the product stays small. The area limit is 2^26 pixels:
// 8192 by 8192 just fits, 8193 by 8192 does not.
bool pixels_fit(long long w, long long h) { return w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= (1LL << 26); }

// The pixels start at 0 and the handle table takes ownership of the bitmap. A caller that fails
// later has to remove the handle itself.
HBITMAP new_bitmap(int w, int h, int bpp) {
  if (!pixels_fit(w, h)) return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  auto b = std::make_unique<Bitmap>();
  b->surface.width = w;
  b->surface.height = h;
  b->surface.bpp = bpp;
  b->surface.px.assign(static_cast<std::size_t>(w) * h, 0);
  return static_cast<HBITMAP>(handles().add(std::move(b)));
}

// What a device-independent bitmap's header says, once checked.
struct DibLayout {
  // The sign of the header's height is moved into top_down, so the row arithmetic can rely on a
  // positive height.
  int width = 0, height = 0;  // height > 0
  bool top_down = false;
  int bpp = 0;
  // Bytes from one stored row to the next, padding included.
  std::size_t stride = 0;
  std::vector<std::uint32_t> colours;  // device pixels of the colour table
};

// Fills out step by step, so after a false return it may be half written and must be dropped.
// Colours are converted with the given DC, and the same DC has to be passed on to put_dib_rows.
bool read_dib_header(const Dc& dc, const BITMAPINFO* info, UINT usage, DibLayout& out) {
  if (!info) return false;
  // The fixed part of the header must be there before any field is read.
  const auto have = kernel::bytes_from(info);
  if (have && *have < sizeof(BITMAPINFOHEADER)) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Headers longer than BITMAPINFOHEADER are accepted up to 124 bytes, but only the common fields
  // are read. biSize matters again below, where it locates the colour table.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124 || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32)
    return false;
  // The height is widened before it is negated, because the lowest 32-bit value has no positive
  // counterpart. The size check then rejects it.
  const long long w = h.biWidth, ht = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  if (!pixels_fit(w, ht)) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(ht);
  out.top_down = h.biHeight < 0;
  out.bpp = h.biBitCount;
  // Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits make 120 bits: (120 + 31) /
  // 32 = 4 words, so 16 bytes.
  out.stride = ((static_cast<std::size_t>(w) * out.bpp + 31) / 32) * 4;
  // Stays 0 for 24 and 32 bits, whose pixels hold their colour directly, and then no table is
  // read.
  std::size_t ncolours = 0;
  if (out.bpp <= 8) {
    const std::size_t most = std::size_t{1} << out.bpp;
    if (h.biClrUsed > most) return false;
    // A biClrUsed of 0 means a full table, for example 16 entries at 4 bits. A larger count than
    // the depth can address was refused above.
    ncolours = h.biClrUsed ? h.biClrUsed : most;
  }
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  // With DIB_PAL_COLORS the table holds 16-bit palette indices, otherwise four-byte colours.
  const std::size_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
  // Must come before the table is read. A 40-byte header with 256 four-byte colours needs 1064
  // bytes.
  if (have && *have < h.biSize + ncolours * entry) return false;
  const auto* table = reinterpret_cast<const unsigned char*>(info) + h.biSize;
  Palette* pal = handles().get<Palette>(dc.palette, Kind::Palette);
  for (std::size_t i = 0; i < ncolours; ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD index;
      // Copied bytewise, so the table needs no particular alignment.
      std::memcpy(&index, table + i * 2, 2);
      out.colours.push_back(device_pixel(dc, PALETTEINDEX(index)));
      (void)pal;
    } else {
      const unsigned char* q = table + i * 4;  // blue, green, red, reserved
      out.colours.push_back(device_pixel(dc, RGB(q[2], q[1], q[0])));
    }
  }
  return true;
}

// Copies DIB rows [first, first + count) (counted as the DIB stores them)
// into the surface; false when the rows reach past the memory holding them.
bool put_dib_rows(const Dc& dc, Surface& s, const DibLayout& d, const void* bits, int first, int count) {
  // bits points at row `first` itself, not at the start of the whole image, so only count rows are
  // needed and addresses below use r rather than dib_row.
  const std::size_t need = d.stride * static_cast<std::size_t>(count);
  if (auto have = kernel::bytes_from(bits); have && *have < need) return false;
  const auto* base = static_cast<const unsigned char*>(bits);
  for (int r = 0; r < count; ++r) {
    const int dib_row = first + r;
    // A bottom-up DIB stores its lowest row first: with a height of 10, stored row 0 lands on y =
    // 9. The DIB's own height is used, not the surface's.
    const int y = d.top_down ? dib_row : d.height - 1 - dib_row;
    // The DIB and the surface may differ in size; rows and columns without a counterpart are left
    // out.
    if (y < 0 || y >= s.height) continue;
    const unsigned char* q = base + d.stride * static_cast<std::size_t>(r);
    for (int x = 0; x < std::min(d.width, s.width); ++x) {
      std::uint32_t v;
      switch (d.bpp) {
        case 1: {
          // The leftmost pixel is the highest bit of a byte: x = 9 is bit 6 of q[1].
          const unsigned i = (q[x >> 3] >> (7 - (x & 7))) & 1u;
          // A table shortened by biClrUsed may not cover every index a pixel can hold; an index
          // past its end gives 0.
          v = i < d.colours.size() ? d.colours[i] : 0;
          break;
        }
        case 4: {
          // Two pixels share a byte, the even column in the high half.
          const unsigned i = (q[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
          v = i < d.colours.size() ? d.colours[i] : 0;
          break;
        }
        case 8: {
          const unsigned i = q[x];
          v = i < d.colours.size() ? d.colours[i] : 0;
          break;
        }
        // Bytes are stored blue, green, red, so they are swapped round for RGB. The 32-bit case is
        // the same with a fourth byte that is ignored.
        case 24: v = device_pixel(dc, RGB(q[x * 3 + 2], q[x * 3 + 1], q[x * 3])); break;
        default: v = device_pixel(dc, RGB(q[x * 4 + 2], q[x * 4 + 1], q[x * 4])); break;
      }
      // On a 1-bit surface only pure white becomes 1. The value is turned back into a colour
      // through the DC's target because device_pixel made it for that DC.
      if (s.bpp == 1 && d.bpp != 1) v = (pixel_colour(*dc.target, v) & 0xFFFFFF) == 0xFFFFFF ? 1u : 0u;
      s.at(x, y) = v & s.mask();
    }
  }
  return true;
}

}  // namespace
}  // namespace win32::detail

namespace win32 {
using namespace detail;

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  // The old position has to be handed out before it is overwritten.
  if (old) *old = dc->pos;
  dc->pos = {x, y};
  if (dc->meta) meta_move(*dc, x, y);
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  // A metafile DC records the line instead of drawing it, but the current position still moves, so
  // that later calls start from the right place.
  if (dc->meta) {
    meta_line(*dc, x, y);
    dc->pos = {x, y};
    return TRUE;
  }
  const POINT pts[2] = {dc->pos, {x, y}};
  stroke(*dc, pts, 2, false);
  // The position moves to the end point even when a null pen drew nothing.
  dc->pos = {x, y};
  return TRUE;
}

// Neither uses nor changes the current position, unlike LineTo.
BOOL Polyline(HDC h, const POINT* points, int count) {
  if (kernel::injected_failure("Polyline")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (!points || count < 2) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  if (dc->meta) {
    meta_poly(*dc, false, points, count);
    return TRUE;
  }
  stroke(*dc, points, count, false);
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  if (kernel::injected_failure("Polygon")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (!points || count < 2) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  if (dc->meta) {
    meta_poly(*dc, true, points, count);
    return TRUE;
  }
  // The area goes first so that the outline lies on top of its edge. The fill mode matters only
  // for figures that cross or overlap themselves.
  fill(*dc, points, count, dc->fill_mode == WINDING);
  stroke(*dc, points, count, true);
  return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  if (kernel::injected_failure("Rectangle")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  // Corners may come in any order. After the swaps r and b are exclusive: the last column is r - 1
  // and the last row b - 1.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Pen* pen = handles().get<Pen>(dc->pen, Kind::Pen);
  const bool no_pen = !pen || pen->style == PS_NULL;
  Raster ras = raster_of(*dc);
  if (paint_of_brush(*dc, dc->brush, ras.paint)) {
    // Without a pen the area loses its right column and bottom row; a thin
    // pen's frame and the inside never share a pixel.
    const int inset = (no_pen || wide(*pen)) ? 0 : 1;
    const auto [lo, hi] = ras.rows();
    // For l = 0 and r = 10 a thin pen's frame takes columns 0 and 9 and the inside 1 to 8. With no
    // pen the inside is columns 0 to 8. A wide pen also starts at 0, and its frame is then drawn
    // over the fill.
    for (int y = std::max(t + inset, lo); y < std::min(b - 1, hi); ++y) ras.span(y, l + inset, r - 1);
  }
  if (no_pen || r - l < 1 || b - t < 1) return TRUE;
  const POINT pts[4] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
  if (r - l == 1 || b - t == 1) {
    stroke(*dc, pts, 2, false);
    Raster p = raster_of(*dc);
    Pen* q = nullptr;
    if (pen_paint(*dc, q, p.paint)) p.pixel(r - 1, b - 1);
    return TRUE;
  }
  stroke(*dc, pts, 4, true);
  return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  if (kernel::injected_failure("Ellipse")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (dc->meta) {
    meta_ellipse(*dc, l, t, r, b);
    return TRUE;
  }
  Pen* pen = nullptr;
  // Two rasters are kept, one with the pen's paint and one with the brush's, because the outline
  // and the inside are written alternately row by row.
  Raster outline = raster_of(*dc);
  const bool has_pen = pen_paint(*dc, pen, outline.paint);
  Raster inside = raster_of(*dc);
  const bool has_brush = paint_of_brush(*dc, dc->brush, inside.paint);
  // Only the rows that can show are worked out (one more each side for the
  // neighbours a thin outline looks at).
  const auto [lo, hi] = outline.rows();
  if (!has_pen) {
    if (has_brush) {
      // Leaving out the pen shrinks the figure by one column and one row. A row's pair holds its
      // first and last pixel, while span takes an exclusive end, hence the + 1 here and below.
      const auto rows = ellipse_rows(l, t, r - 1, b - 1, lo, hi);
      for (int y = rows.first; rows.has(y); ++y) inside.span(y, rows.at(y).first, rows.at(y).second + 1);
    }
    return TRUE;
  }
  if (wide(*pen)) {
    // A band centred on the figure's edge; each pixel is written once.
    const int a = (pen->width - 1) / 2, z = pen->width - 1 - a;
    const auto outer = ellipse_rows(l - a, t - a, r + a, b + a, lo, hi);
    const auto inner = ellipse_rows(l + 1 + z, t + 1 + z, r - 1 - z, b - 1 - z, lo, hi);
    for (int y = outer.first; outer.has(y); ++y) {
      const auto [o0, o1] = outer.at(y);
      // Rows above and below the hollow have no inner part and are all outline.
      if (inner.has(y)) {
        const auto [i0, i1] = inner.at(y);
        outline.span(y, o0, i0);
        outline.span(y, i1 + 1, o1 + 1);
        if (has_brush) inside.span(y, i0, i1 + 1);
      } else {
        outline.span(y, o0, o1 + 1);
      }
    }
    return TRUE;
  }
  // A thin outline joins each row's ends to its neighbours' so it stays
  // connected; the inside is what lies between.
  const auto rows = ellipse_rows(l, t, r, b, lo - 1, hi + 1);
  for (int y = rows.first; rows.has(y); ++y) {
    const auto [x0, x1] = rows.at(y);
    if (y == t || y == b - 1 || !rows.has(y - 1) || !rows.has(y + 1)) {
      // The top and bottom rows are all outline; a row at the edge of what
      // was worked out is not shown.
      if (y == t || y == b - 1) outline.span(y, x0, x1 + 1);
      continue;
    }
    const auto [p0, p1] = rows.at(y - 1);
    const auto [q0, q1] = rows.at(y + 1);
    const int left_end = std::max(x0, std::min(p0, q0) - 1);
    const int right_start = std::min(x1, std::max(p1, q1) + 1);
    // When the two ends touch or overlap there is no inside. One span then covers the row, since
    // overlapping spans would write some pixels twice, which an XOR mode would undo.
    if (left_end + 1 >= right_start) {
      outline.span(y, x0, x1 + 1);
      continue;
    }
    outline.span(y, x0, left_end + 1);
    outline.span(y, right_start, x1 + 1);
    if (has_brush) inside.span(y, left_end + 1, right_start);
  }
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  Dc* dc = dc_of(h);
  if (!dc) return fail<COLORREF>(ERROR_INVALID_HANDLE, CLR_INVALID);
  if (dc->meta) {
    meta_pixel(*dc, x, y, color);
    return color;
  }
  Raster r = raster_of(*dc);
  r.paint.value = device_pixel(*dc, color);
  // The DC's own raster mode is not applied: the pixel is replaced.
  r.paint.rop2 = R2_COPYPEN;
  r.pixel(x, y);
  // Returns the colour the target can hold for the request, which may differ from the one passed
  // in.
  return pixel_colour(*dc->target, r.paint.value);
}

COLORREF GetPixel(HDC h, int x, int y) {
  Dc* dc = dc_of(h);
  if (!dc) return CLR_INVALID;
  // Only pixels inside the clip can be read; elsewhere the answer is CLR_INVALID.
  for (const RECT& c : target_clip(*dc)) {
    const int tx = x + dc->origin.x, ty = y + dc->origin.y;
    if (tx >= c.left && tx < c.right && ty >= c.top && ty < c.bottom)
      return pixel_colour(*dc->target, dc->target->at(tx, ty));
  }
  return CLR_INVALID;
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  Dc* dc = dc_of(h);
  if (!dc || !rect) return 0;
  Raster r = raster_of(*dc);
  if (!paint_of_brush(*dc, brush, r.paint)) return 0;
  // Set after paint_of_brush so that it replaces any mode left in the paint: FillRect ignores the
  // DC's raster mode.
  r.paint.rop2 = R2_COPYPEN;
  const auto [lo, hi] = r.rows();
  for (int y = std::max<int>(rect->top, lo); y < std::min<int>(rect->bottom, hi); ++y)
    r.span(y, rect->left, rect->right);
  return 1;
}

BOOL DrawFocusRect(HDC h, const RECT* rect) {
  Dc* dc = dc_of(h);
  if (!dc || !rect) return FALSE;
  Raster r = raster_of(*dc);
  r.paint.value = ~0u;
  // XOR with all bits set inverts a pixel, so every pixel must be touched exactly once per call.
  // The tests for b != t and rr != l below exist for this: in a frame one pixel high or wide, a
  // second write would cancel the first.
  r.paint.rop2 = R2_XORPEN;
  // A dotted frame inverted every other pixel; drawing it again removes it.
  const int l = rect->left, t = rect->top, rr = rect->right - 1, b = rect->bottom - 1;
  if (rr < l || b < t) return TRUE;
  for (int x = l; x <= rr; x += 2) {
    r.pixel(x, t);
    if (b != t) r.pixel(x, b);
  }
  // Rows t and b are left to the loop above, corners included. The dots are counted from t, so a
  // frame drawn again with the same rectangle hits the same pixels.
  for (int y = t + 1; y < b; ++y)
    if (((y - t) & 1) == 0) {
      r.pixel(l, y);
      if (rr != l) r.pixel(rr, y);
    }
  return TRUE;
}

BOOL PatBlt(HDC h, int x, int y, int w, int ht, DWORD rop) {
  if (kernel::injected_failure("PatBlt")) return FALSE;
  Dc* dc = dc_of(h);
  if (!dc) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (!source_free(rop)) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  // A negative size extends left or up from the given point: x = 10 with w = -4 becomes x = 6 with
  // w = 4.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (ht < 0) {
    y += ht;
    ht = -ht;
  }
  Raster r = raster_of(*dc);
  if (!paint_of_brush(*dc, dc->brush, r.paint)) {
    r.paint = {};
    const unsigned f = (rop >> 16) & 0xFF;
    // The high half of the table applies where the pattern is 1 and the low half where it is 0. If
    // they are equal, as in BLACKNESS, WHITENESS and DSTINVERT, the operation goes ahead without a
    // brush.
    if ((f & 0xF0) >> 4 != (f & 0x0F)) return TRUE;  // the pattern matters but there is none
  }
  r.paint.rop2 = rop2_of_rop3(rop);
  const auto [lo, hi] = r.rows();
  const long long bottom = std::min<long long>(static_cast<long long>(y) + ht, hi);
  // x + w may exceed the int range, so it is summed in 64 bits and capped.
  const int right = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, INT32_MAX));
  for (int row = std::max(y, lo); row < bottom; ++row) r.span(row, x, right);
  return TRUE;
}

BOOL BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, DWORD rop) {
  if (kernel::injected_failure("BitBlt")) return FALSE;
  // Tested before the handles are looked up, so an operation that needs no source also works with
  // a null source DC.
  if (source_free(rop)) return PatBlt(hd, x, y, w, h, rop);
  Dc* dst = dc_of(hd);
  Dc* src = dc_of(hs);
  if (!dst || !src) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (w <= 0 || h <= 0 || !pixels_fit(w, h)) return TRUE;
  // The direct copy needs SRCCOPY, equal depths and two different surfaces. Anything else,
  // scrolling within one surface included, goes through the intermediate image.
  if (rop == SRCCOPY && src->target != dst->target && src->target->bpp == dst->target->bpp) {
    copy_rows(*dst, x, y, w, h, *src, sx, sy);
    return TRUE;
  }
  const SourceImage img = read_source(*src, *dst, sx, sy, w, h);
  transfer(*dst, x, y, w, h, img, rop, [w](int i, int j) { return static_cast<std::size_t>(j) * w + i; });
  return TRUE;
}

BOOL StretchBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, DWORD rop) {
  if (kernel::injected_failure("StretchBlt")) return FALSE;
  // Equal sizes need no scaling and can use BitBlt's direct copy.
  if (w == sw && h == sh) return BitBlt(hd, x, y, w, h, hs, sx, sy, rop);
  if (source_free(rop)) return PatBlt(hd, x, y, w, h, rop);
  Dc* dst = dc_of(hd);
  Dc* src = dc_of(hs);
  if (!dst || !src) return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  if (!pixels_fit(w, h) || !pixels_fit(sw, sh)) return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const SourceImage img = read_source(*src, *dst, sx, sy, sw, sh);
  // Each destination pixel takes the source pixel under its centre.
  transfer(*dst, x, y, w, h, img, rop, [=](int i, int j) {
    // Doubling keeps the half-pixel centre in whole numbers. Shrinking 4 columns to 2 picks 1 and
    // 3; widening 2 to 4 picks 0, 0, 1, 1. The largest i gives (2w - 1) * sw / 2w, which is below
    // sw, so the index stays inside the image.
    const long long si = (2LL * i + 1) * sw / (2LL * w), sj = (2LL * j + 1) * sh / (2LL * h);
    return static_cast<std::size_t>(sj) * sw + static_cast<std::size_t>(si);
  });
  return TRUE;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (kernel::injected_failure("CreateBitmap")) return nullptr;
  if (planes != 1 || (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32))
    return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  // A depth of 24 is stored as 32; the depth passed in still governs how bits is read.
  HBITMAP hb = new_bitmap(width, height, bpp == 1 ? 1 : bpp == 8 ? 8 : 32);
  if (!hb || !bits) return hb;
  // Rows here are padded to 2 bytes, not 4 as in a DIB: three pixels at 24 bits take 10 bytes,
  // where a DIB row takes 12.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 15) / 16) * 2;
  if (auto have = kernel::bytes_from(bits); have && *have < stride * static_cast<std::size_t>(height)) {
    // The bitmap is already in the handle table, so it is removed before failing or it would stay
    // there with no owner.
    handles().remove(hb);
    return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  }
  Surface& s = handles().get<Bitmap>(hb, Kind::Bitmap)->surface;
  const auto* q = static_cast<const unsigned char*>(bits);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = q + stride * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t v;
      // Values are stored as they come, with no colour table, and the first row in memory is the
      // top one.
      if (bpp == 1) v = (row[x >> 3] >> (7 - (x & 7))) & 1u;
      else if (bpp == 8) v = row[x];
      else if (bpp == 24) v = (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
      else v = ((row[x * 4 + 2] << 16) | (row[x * 4 + 1] << 8) | row[x * 4]) & 0xFFFFFFu;
      s.at(x, y) = v;
    }
  }
  return hb;
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
  if (kernel::injected_failure("CreateCompatibleBitmap")) return nullptr;
  Dc* dc = dc_of(h);
  if (!dc) return fail<HBITMAP>(ERROR_INVALID_HANDLE, nullptr);
  // The depth is that of the surface the DC draws on at the moment.
  return new_bitmap(width, height, dc->target->bpp);
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (kernel::injected_failure("CreateDIBitmap")) return nullptr;
  Dc* dc = dc_of(h);
  if (!dc) return fail<HBITMAP>(ERROR_INVALID_HANDLE, nullptr);
  if (!header) return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  if (auto have = kernel::bytes_from(header); have && *have < sizeof(BITMAPINFOHEADER))
    return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  // The new bitmap's size comes from header, while info describes the layout of bits. The two may
  // disagree; put_dib_rows copies only what fits both.
  const long long w = header->biWidth,
                  ht = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
  if (!pixels_fit(w, ht)) return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  DibLayout layout;
  // Without CBM_INIT, bits and info are not looked at and the bitmap stays all 0. With it, the
  // layout is checked before anything is created.
  if ((init & CBM_INIT) && (!bits || !read_dib_header(*dc, info, usage, layout)))
    return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  HBITMAP hb = new_bitmap(static_cast<int>(w), static_cast<int>(ht), gdi().screen.bpp);
  if (!hb || !(init & CBM_INIT)) return hb;
  Bitmap* bm = handles().get<Bitmap>(hb, Kind::Bitmap);
  if (!put_dib_rows(*dc, bm->surface, layout, bits, 0, layout.height)) {
    handles().remove(hb);
    return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
  }
  return hb;
}

int SetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (kernel::injected_failure("SetDIBits")) return 0;
  Dc* dc = dc_of(h);
  Bitmap* bm = handles().get<Bitmap>(bitmap, Kind::Bitmap);
  if (!dc || !bm) return fail<int>(ERROR_INVALID_HANDLE, 0);
  DibLayout layout;
  if (!bits || !read_dib_header(*dc, info, usage, layout)) return fail<int>(ERROR_INVALID_PARAMETER, 0);
  // Starting past the last row copies nothing and returns 0 without setting an error. The test
  // also keeps the unsigned subtraction below from wrapping.
  if (start >= static_cast<UINT>(layout.height)) return 0;
  // With a height of 10, start 8 and 5 lines, only 2 rows are taken.
  const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(layout.height) - start));
  if (!put_dib_rows(*dc, bm->surface, layout, bits, static_cast<int>(start), count))
    return fail<int>(ERROR_INVALID_PARAMETER, 0);
  // Counts the DIB rows processed, including those that had no counterpart in the bitmap.
  return count;
}

}  // namespace win32
