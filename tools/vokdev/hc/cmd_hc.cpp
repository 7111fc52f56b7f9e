// Hardcopy drivers:
//   vokdev hc plot SCENE OUT --type T [--options FILE] [--page W H]
//                  [--png FILE --dpi D]
// reads the option file into the option table, opens device type T on OUT
// ("-": no name, the filter mode on the standard output), begins the page,
// runs the scene and ends. A scene line is a switch operation without its
// "UPD" and its arguments in order: lengths in inches (times the device's
// units per inch, rounded), colours "c:C,M,Y,K,T" (per cent, -1 absent) or
// "i:N" (a device colour index), image pixels and tile rows in hexadecimal;
// "#" begins a comment. TXT takes its text in double quotes:
//   TXT "TEXT" SPACING SIZE HEIGHT ROTATION SLANT RATIO COLOUR X Y
// (rotation and slant in radians). EPD takes the rest of its line as the EPS line, ESC
// its code and the rest of the line. --page gives the page in inches (the
// default 8.5 by 11); --png also draws the whole page at D dots an inch
// through the window system's graphics calls.
//   vokdev hc run SCRIPT
// runs the drivers' routines by their names (cmd_hc_run.cpp).
//   vokdev hc opt FILE QUERY...
// reads the option file and prints "status S" and then, per query, one line:
// KEYWORD[:KIND] (text, int or real; text without a kind), PEN:N (N -1 the
// first line, -2 the next, -3 the count), PASS, or FONT:N.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "voklib/page_state.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/colour.hpp"
#include "win32/gdi.hpp"

namespace vokdev_hc {

// A colour "c:C,M,Y,K[,T]" (per cent, -1 absent) or "i:N" (a device colour
// index) as a colour word; false for any other text or a bad colour.
bool scene_colour(const std::string& s, vp::Colour& word) {
  // The index is clamped to 0..32767 so that it fits the signed 16-bit first value of the colour
  // word: "i:40000" becomes 32767 and "i:-5" becomes 0.
  if (s.rfind("i:", 0) == 0) {
    const long n = std::strtol(s.c_str() + 2, nullptr, 10);
    word = vp::colour_word_pack({static_cast<std::int16_t>(std::clamp<long>(n, 0, 32767)), 0, 0, 0, 0, 0});
    return true;
  }
  if (s.rfind("c:", 0) != 0) return false;
  float v[5] = {0, 0, 0, 0, 0};
  // At least the four inks must be read; a missing fifth number leaves the tint at the 0 it was
  // set to, so "c:10,20,30,40" is accepted with tint 0.
  if (std::sscanf(s.c_str() + 2, "%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4]) < 4) return false;
  // Tints outside 0..100 (knockout, mask) are packed as they are.
  int status = 0;
  // CMYKCLR gets a tint held to 0..100, so that an odd tint does not decide its status; the real
  // value is put back below.
  vp::CMYKCLR(v[0], v[1], v[2], v[3], std::clamp(v[4], 0.0f, 100.0f), word, status);
  if (status != 0) return false;
  if (v[4] < 0 || v[4] > 100) {
    auto vals = vp::colour_word_values(word);
    // The sixth value of the word holds the tint in 320ths of a per cent: -1 becomes -320 and 101
    // becomes 32320. The clamp keeps large tints within 16 bits, so 200 ends at 32767.
    vals[5] = static_cast<std::int16_t>(std::clamp(std::lround(v[4] * 320), -32000L, 32767L));
    word = vp::colour_word_pack(vals);
  }
  return true;
}

}  // namespace vokdev_hc

namespace {

using namespace win32;

// Carries the message of a bad scene line or a missing option value up to hc_plot, which prints it
// and returns 2. It does not derive from std::exception and needs its own catch clause.
struct SceneError {
  std::string text;
};

// ---- the page drawn through the window system ----

// Mirrors what the PostScript document paints, on a memory bitmap of the
// page: the same device-unit to point rules, then points to pixels.
class Painter {
 public:
  // s_ is pixels per point, so 144 dots an inch gives 2. The bitmap sides are rounded to whole
  // pixels and are at least 1, since a bitmap of no size cannot be drawn on.
  Painter(double width_in, double height_in, int dpi) : s_(dpi / 72.0) {
    w_ = std::max(1, static_cast<int>(std::lround(width_in * dpi)));
    h_ = std::max(1, static_cast<int>(std::lround(height_in * dpi)));
    HDC screen = GetDC(nullptr);
    // Both bitmaps are made from the screen's context: a fresh memory context holds a monochrome
    // bitmap, and one made compatible with it would lose the colours.
    bm_ = CreateCompatibleBitmap(screen, w_, h_);
    dc_ = CreateCompatibleDC(screen);
    mask_bm_ = CreateCompatibleBitmap(screen, w_, h_);
    mask_dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bm_);
    mask_old_ = SelectObject(mask_dc_, mask_bm_);
    // White paper for the page. The mask needs no clearing here because polygon() blackens it
    // before each use.
    PatBlt(dc_, 0, 0, w_, h_, WHITENESS);
    // The even-odd rule must hold in both contexts: chained() relies on it for holes and for its
    // links, and the mask has to cover the same pixels as a solid fill.
    SetPolyFillMode(dc_, ALTERNATE);
    SetPolyFillMode(mask_dc_, ALTERNATE);
  }
  ~Painter() {
    // The first objects go back in before anything is deleted, because GDI does not delete a
    // bitmap that is still selected into a context.
    SelectObject(dc_, old_);
    SelectObject(mask_dc_, mask_old_);
    DeleteDC(dc_);
    DeleteDC(mask_dc_);
    DeleteObject(bm_);
    DeleteObject(mask_bm_);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Called by hc_plot after UPDBGN and before the first scene line. The coordinate conversions
  // below depend on the step and margins set here.
  void begin() { vp::ps_page_geometry(step_, mx_, my_, type_); }
  bool save(const std::string& path, std::string& error) { return SavePng(dc_, path, error); }

  // Points to pixels.
  POINT px(double x, double y) const {
    // Points run upwards from the lower left corner and pixels downwards from the top, hence the
    // flip: on an 11 inch page at 72 dots an inch, y 0 gives row 792 and y 792 gives row 0.
    return {static_cast<LONG>(std::lround(x * s_)), static_cast<LONG>(std::lround(h_ - y * s_))};
  }
  // Lines and polygons are scaled by 0.013889, a rounded 1/72, while ox and oy use 72 itself. At
  // 300 units an inch, 300 units give about 71.9994 points here and exactly 72 there. Margins are
  // added in points in both.
  double lx(int v) const { return v / step_ / 0.013889 + mx_; }
  double ly(int v) const { return v / step_ / 0.013889 + my_; }
  // The exact scale, used for clips, dots, images and the origin of an EPS.
  double ox(int v) const { return v / step_ * 72.0 + mx_; }
  double oy(int v) const { return v / step_ * 72.0 + my_; }

  // Black is added to each ink and the sum held to 0..1; negative inks count as 0. Cyan 0.6 with
  // black 0.2 makes 0.8, so red is 51.
  static COLORREF rgb_of(const vp::PsColour& c) {
    auto ch = [&](float v) {
      const float k = std::max(0.0f, c.k);
      const double a = std::clamp(static_cast<double>(std::max(0.0f, v) + k), 0.0, 1.0);
      return static_cast<int>(std::lround(255 * (1 - a)));
    };
    return RGB(ch(c.c), ch(c.m), ch(c.y));
  }
  static COLORREF rgb_of(const vp::Colour& word) {
    vp::PsColour pc;
    int status = 0;
    vp::PSTCOL(word, pc, status);
    return rgb_of(pc);
  }

  // A colour may bring its own pen width in inches, negative when it has none. Such a width (0.01
  // gives 0.72 points) takes precedence: width() does nothing while pen_width_ is set, until the
  // next polyline clears it.
  void line_colour(const vp::Colour& c) {
    line_ = rgb_of(c);
    vp::PsColour pc;
    int st = 0;
    vp::PSTCOL(c, pc, st);
    if (pc.pen_width >= 0) {
      width_ = pc.pen_width * 72.0;
      pen_width_ = true;
    }
  }
  // Setting a plain fill colour also ends tile mode, so callers that want a tile must set the mode
  // after this call.
  void fill_colour(const vp::Colour& c) {
    fill_ = rgb_of(c);
    tile_mode_ = false;
  }
  // Width 0 is drawn as one device unit, the thinnest line: at 300 units an inch that is about
  // 0.24 points.
  void width(int w) {
    if (pen_width_) return;
    width_ = (w == 0 ? 1 : w) / step_ / 0.013889;
  }
  void cap(int c) { cap_ = c; }
  void join(int j) { join_ = j; }

  void polyline(const std::vector<std::int32_t>& v) {
    // The precedence of a colour's own width ends with this line; width_ itself stays until it is
    // set again.
    pen_width_ = false;
    std::vector<POINT> pts;
    std::vector<std::int32_t> u = v;
    // A two-point line with equal ends has no length or direction, so its end moves one unit each
    // way: 5,5 to 5,5 becomes 5,5 to 6,6 and leaves a mark.
    if (u.size() == 4 && u[0] == u[2] && u[1] == u[3]) {
      u[2] += 1;
      u[3] += 1;
    }
    for (std::size_t i = 0; i + 1 < u.size(); i += 2) pts.push_back(px(lx(u[i]), ly(u[i + 1])));
    stroke(pts);
  }

  void stroke(const std::vector<POINT>& pts) { stroke(pts, line_, width_ * s_); }
  // Draws with the page's current cap and join but a colour and a pixel width of the caller's
  // choice, which lets the EPS strokes share it.
  void stroke(const std::vector<POINT>& pts, COLORREF colour, double width_px) {
    if (pts.empty()) return;
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = colour;
    const int caps[3] = {PS_ENDCAP_FLAT, PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE};
    const int joins[3] = {PS_JOIN_MITER, PS_JOIN_ROUND, PS_JOIN_BEVEL};
    // A line thinner than a pixel still gets a pen one pixel wide, so that it does not vanish at
    // low resolutions.
    const int w = std::max(1, static_cast<int>(std::lround(width_px)));
    // Caps and joins use PostScript's numbering (0 butt, 1 round, 2 square; 0 miter, 1 round, 2
    // bevel). The clamp keeps other numbers inside the two tables.
    HPEN pen =
        ExtCreatePen(static_cast<DWORD>(PS_GEOMETRIC | caps[std::clamp(cap_, 0, 2)] | joins[std::clamp(join_, 0, 2)]),
                     static_cast<DWORD>(w), &lb, 0, nullptr);
    HGDIOBJ old = SelectObject(dc_, pen);
    std::vector<POINT> p = pts;
    // Polyline needs two points, so a single one is doubled.
    if (p.size() == 1) p.push_back(p[0]);
    // The last pixel of a line is left out here and painted by PostScript.
    Polyline(dc_, p.data(), static_cast<int>(p.size()));
    if (w == 1) SetPixel(dc_, p.back().x, p.back().y, colour);
    SelectObject(dc_, old);
    DeleteObject(pen);
  }

  // Rings chained into one outline: the links cancel under the even-odd rule.
  static std::vector<POINT> chained(const std::vector<std::vector<POINT>>& rings) {
    // Each ring is closed and then led back to the first point of the first ring. Rings a and b
    // come out as a..., a0, a0, b..., b0, a0: the way from a0 to b0 is walked once out and once
    // back and encloses nothing. Empty rings are skipped.
    std::vector<POINT> out;
    for (const auto& r : rings) {
      if (r.empty()) continue;
      out.insert(out.end(), r.begin(), r.end());
      out.push_back(r.front());
      if (!rings.empty() && !rings.front().empty()) out.push_back(rings.front().front());
    }
    return out;
  }

  void fill_outline(HDC dc, const std::vector<POINT>& pts, COLORREF colour) {
    // Fewer than three points enclose no area.
    if (pts.size() < 3) return;
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ ob = SelectObject(dc, brush);
    // Without the null pen Polygon would also draw an outline with the context's current pen. It
    // is a stock object and is not deleted, unlike the brush.
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(brush);
  }

  // Splits the flat x, y list into rings, joins them into one outline and fills it, either solid
  // or through the selected tile.
  void polygon(const std::vector<std::int32_t>& v) {
    std::vector<std::vector<POINT>> rings(1);
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
      rings.back().push_back(px(lx(v[i]), ly(v[i + 1])));
      // A ring ends where it returns to its first point.
      if (i > start && v[i] == v[start] && v[i + 1] == v[start + 1]) {
        rings.emplace_back();
        start = i + 2;
      }
    }
    const auto outline = chained(rings);
    if (!tile_mode_) {
      fill_outline(dc_, outline, fill_);
      return;
    }
    // An opaque tile first gets its background in the fill colour; a transparent one leaves what
    // lies beneath.
    if (!tile_transparent_) fill_outline(dc_, outline, fill_);
    // The tile's set bits, where the polygon covers the pixel centre.
    PatBlt(mask_dc_, 0, 0, w_, h_, BLACKNESS);
    // Drawing the shape in white on the black mask lets GDI decide which pixels belong to it,
    // holes included, by the same rule as the solid fill.
    fill_outline(mask_dc_, outline, RGB(255, 255, 255));
    const auto it = std::find_if(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.number == tile_; });
    // With an undefined tile number only the background, if opaque, is painted.
    if (it == tiles_.end() || it->w <= 0 || it->h <= 0) return;
    // The tile's size on the page in points, independent of its number of bits; the bits are
    // stretched to fill it.
    const double tw = tile_w_ / step_ * 72.0, th = tile_h_ / step_ * 72.0;
    if (tw <= 0 || th <= 0) return;
    // The box starts inside out so that the outline's points set it; the loops then hold it to the
    // page.
    LONG x0 = w_, y0 = h_, x1 = 0, y1 = 0;
    for (const auto& p : outline) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    for (LONG y = std::max<LONG>(0, y0); y <= std::min<LONG>(h_ - 1, y1); ++y)
      for (LONG x = std::max<LONG>(0, x0); x <= std::min<LONG>(w_ - 1, x1); ++x) {
        if (GetPixel(mask_dc_, x, y) == 0) continue;
        // The pixel's centre goes back to points, the inverse of px(). The tile is laid from the
        // page's origin, not from the polygon, so the pattern runs on unbroken across neighbouring
        // polygons of the same tile.
        const double X = (x + 0.5) / s_, Y = (h_ - y - 0.5) / s_;
        const double fu = X / tw - std::floor(X / tw), fv = Y / th - std::floor(Y / th);
        const int col = std::min(it->w - 1, static_cast<int>(fu * it->w));
        // Row 0 is the top of the tile while fv grows upwards. With 8 rows, fv 0.9 gives row 0; fv
        // 0 gives 8, which the minimum brings back to row 7.
        const int row = std::min(it->h - 1, static_cast<int>((1.0 - fv) * it->h));
        if (it->bit(col, row)) SetPixel(dc_, x, y, line_);
      }
  }

  // A bit pattern as TLD hands it over: rows from the top, the leftmost pixel in the highest bit.
  struct Tile {
    int number = 0, w = 0, h = 0;
    std::vector<std::uint8_t> bits;
    bool bit(int x, int y) const {
      // Rows are padded to a multiple of 4 bytes: 9 pixels need 2 bytes and take 4, 33 need 5 and
      // take 8. The TLD branch of Scene::run lays rows out the same way, and the two must change
      // together. A bit beyond the data reads as clear.
      const std::size_t stride = ((static_cast<std::size_t>(w) + 7) / 8 + 3) / 4 * 4;
      const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / 8;
      return at < bits.size() && (bits[at] & (0x80 >> (x & 7)));
    }
  };
  void tile_define(int n, int w, int h, const std::vector<std::uint8_t>& bits) {
    // A number defined again replaces its former pattern, so the search in polygon() finds at most
    // one.
    tiles_.erase(std::remove_if(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.number == n; }),
                 tiles_.end());
    tiles_.push_back({n, w, h, bits});
    // The size becomes one device unit per bit until an STL gives another.
    tile_w_ = w;
    tile_h_ = h;
  }
  // The tile's line colour paints the set bits and its fill colour the background. The previous
  // line colour is kept for after_polygon() to bring back.
  void tile_select(int n, int w, int h, const vp::Colour& line, const vp::Colour& fill) {
    saved_line_ = line_;
    // This has to come before tile_mode_ is set below, because fill_colour() turns the mode off.
    fill_colour(fill);
    line_ = rgb_of(line);
    // Width and height both 0 keep the size left by the last TLD or STL.
    if (w != 0 || h != 0) {
      tile_w_ = w;
      tile_h_ = h;
    }
    // The sign only chooses transparency: -3 is tile 3 without its background.
    tile_ = std::abs(n);
    tile_transparent_ = n < 0;
    tile_mode_ = true;
    restore_line_ = true;
  }
  // Run after each PLG; it does something only for the first polygon after an STL. Tile mode
  // itself stays on until fill_colour() ends it.
  void after_polygon() {
    if (restore_line_) line_ = saved_line_;
    restore_line_ = false;
  }

  // The new rectangle replaces the previous clip and its corners may come in any order. Type 3
  // pages are drawn without clips, as they are without images.
  void clip(int x1, int y1, int x2, int y2) {
    if (type_ == 3) return;
    const POINT a = px(ox(x1), oy(y1)), b = px(ox(x2), oy(y2));
    HRGN r = CreateRectRgn(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    // SelectClipRgn works on a copy of the region, so the handle can be deleted at once.
    SelectClipRgn(dc_, r);
    DeleteObject(r);
  }

  // The centre is x, y and d is the diameter, all in device units. The colour stays as the fill
  // colour afterwards, and any tile mode ends.
  void dot(int x, int y, int d, const vp::Colour& colour) {
    fill_colour(colour);
    const double cx = ox(x), cy = oy(y), r = d / step_ * 72.0 / 2;
    const POINT a = px(cx - r, cy + r), b = px(cx + r, cy - r);
    HBRUSH brush = CreateSolidBrush(fill_);
    HGDIOBJ ob = SelectObject(dc_, brush);
    HGDIOBJ op = SelectObject(dc_, GetStockObject(NULL_PEN));
    // GDI leaves out the right and lower edges of the box, so one pixel is added on each.
    Ellipse(dc_, a.x, a.y, b.x + 1, b.y + 1);
    SelectObject(dc_, op);
    SelectObject(dc_, ob);
    DeleteObject(brush);
  }

  // Images: each pixel a rectangle, the colour the document's data gives it.
  struct Image {
    int mode = 0, cols = 0, rows = 0, done = 0;
    double x = 0, y = 0, w = 0, h = 0;
  };
  // Sets the frame that image_rows() fills. The three options are read anew for each image; the
  // values before the calls stand as defaults.
  void image_begin(int mode, int cols, int rows, int w, int h, int x, int y) {
    if (type_ == 3) return;
    img_ = {mode, cols, rows, 0, ox(x), oy(y), w / step_ * 72.0, h / step_ * 72.0};
    int compress = 1, bits = 8, thresh = 1;
    vp::opt_get_int("COMPRESS", compress);
    vp::opt_get_int("IMGBITS", bits);
    vp::opt_get_int("MONOTHRESH", thresh);
    // A reduced depth applies only with COMPRESS 0 or 2; any other combination paints at the full
    // 8 bits.
    bits_ = (compress == 0 || compress == 2) && (bits == 1 || bits == 2 || bits == 4) ? bits : 8;
    // The threshold is a percentage down from white, in whole numbers: 1 gives 255 - 2 = 253, 50
    // gives 255 - 127 = 128. Greys at or above the level turn white.
    level_ = 255 - std::clamp(thresh, 0, 100) * 255 / 100;
  }
  // Keeps the top bits and spreads them over 0..255 again: at 2 bits, 100 keeps 1 and becomes 85,
  // and 200 keeps 3 and becomes 255.
  int quant(int v) const {
    if (bits_ == 8) return v;
    const int top = v >> (8 - bits_), max = (1 << bits_) - 1;
    return top * 255 / max;
  }
  // An image may arrive in several calls, each continuing at row img_.done. Rows beyond the
  // announced number are dropped, a call whose column count differs from the announced one is
  // ignored, and too few pixel values end the painting.
  void image_rows(int cols, int rows, const std::vector<std::uint32_t>& px_values) {
    if (type_ == 3 || cols != img_.cols || cols <= 0) return;
    for (int r = 0; r < rows && img_.done < img_.rows; ++r, ++img_.done) {
      for (int c = 0; c < cols; ++c) {
        const std::size_t i =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
        if (i >= px_values.size()) return;
        const std::uint32_t p = px_values[i];
        // The three upper bytes are amounts of cyan, magenta and yellow, and the lowest is not
        // used: FF000000 is full cyan and comes out as red 0, green 255, blue 255.
        const int b3 = static_cast<int>(p >> 24), b2 = static_cast<int>((p >> 16) & 255),
                  b1 = static_cast<int>((p >> 8) & 255);
        // Weighted inks taken from white, in hundredths. No ink gives 25501 / 100 = 255; full ink
        // leaves 1 / 100 = 0.
        const int grey = std::clamp((25501 - 30 * b3 - 59 * b2 - 11 * b1) / 100, 0, 255);
        COLORREF colour;
        // Mode 0 is colour, a positive mode grey, and a negative one black and white by the
        // threshold.
        if (img_.mode == 0) colour = RGB(quant(255 - b3), quant(255 - b2), quant(255 - b1));
        else if (img_.mode > 0) colour = RGB(quant(grey), quant(grey), quant(grey));
        else colour = grey >= level_ ? RGB(255, 255, 255) : RGB(0, 0, 0);
        // Edges are computed from the column and row numbers rather than by adding up a pixel
        // size. Neighbours therefore round their common edge to the same pixel and leave no gaps.
        const double x0 = img_.x + img_.w * c / img_.cols, x1 = img_.x + img_.w * (c + 1) / img_.cols;
        // The first row lies at the top of the image, so the row count is taken down from its
        // upper edge.
        const double y0 = img_.y + img_.h - img_.h * (img_.done + 1) / img_.rows;
        const double y1 = img_.y + img_.h - img_.h * img_.done / img_.rows;
        const POINT a = px(x0, y1), b = px(x1, y0);
        RECT rc{a.x, a.y, b.x, b.y};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &rc, brush);
        DeleteObject(brush);
      }
    }
  }

  // Embedded EPS: the simple path subset (moveto, lineto, rlineto, closepath,
  // newpath, fill, eofill, stroke, setgray, setrgbcolor, setcmykcolor,
  // setlinewidth, gsave, grestore) in the EPS's own units.
  void eps_begin(int x, int y, float scale) {
    eps_ = true;
    // The origin is cut to whole points, so an EPS can sit up to a point away from where ox and oy
    // put it.
    eps_x_ = std::trunc(ox(x));
    eps_y_ = std::trunc(oy(y));
    eps_s_ = scale;
    eps_stack_.clear();
    eps_path_.clear();
    eps_colour_ = RGB(0, 0, 0);
    eps_width_ = 1;
    eps_saved_.clear();
  }
  // Interprets one line as a small stack machine. Operands, path and colour live in members, so an
  // operator may take numbers that stood on an earlier line. Outside an EPB and EPE pair the line
  // is ignored.
  void eps_line(const std::string& line) {
    if (!eps_) return;
    std::istringstream in(line);
    std::string t;
    while (in >> t) {
      if (t[0] == '%') break;
      char* end = nullptr;
      const double v = std::strtod(t.c_str(), &end);
      // Only a word that is a number to its last character is an operand; "10pt" falls through to
      // the operators, where an unknown word does nothing.
      if (end && *end == '\0') {
        eps_stack_.push_back(v);
        continue;
      }
      auto pop = [&]() {
        // An operator short of operands gets 0 for the missing ones.
        if (eps_stack_.empty()) return 0.0;
        const double r = eps_stack_.back();
        eps_stack_.pop_back();
        return r;
      };
      auto here = [&]() -> POINT& {
        if (eps_path_.empty() || eps_path_.back().empty()) eps_path_.push_back({POINT{}});
        return eps_path_.back().back();
      };
      auto to_px = [&](double a, double b) { return px(eps_x_ + a * eps_s_, eps_y_ + b * eps_s_); };
      if (t == "moveto") {
        // Operands come off in reverse: "10 20 moveto" yields y 20 first, then x 10. Separate
        // declarators fix the order of the two pops.
        const double b = pop(), a = pop();
        eps_path_.push_back({to_px(a, b)});
        // The path holds pixels, but the current point stays in EPS units, since rlineto adds its
        // offsets in them.
        eps_cur_ = {a, b};
      } else if (t == "lineto" || t == "rlineto") {
        double b = pop(), a = pop();
        if (t == "rlineto") {
          a += eps_cur_[0];
          b += eps_cur_[1];
        }
        // A lineto without a moveto starts a path of its own.
        if (eps_path_.empty()) eps_path_.push_back({});
        eps_path_.back().push_back(to_px(a, b));
        eps_cur_ = {a, b};
        (void)here;
      } else if (t == "closepath") {
        if (!eps_path_.empty() && !eps_path_.back().empty()) eps_path_.back().push_back(eps_path_.back().front());
      } else if (t == "newpath") {
        eps_path_.clear();
      } else if (t == "fill" || t == "eofill") {
        fill_outline(dc_, chained(eps_path_), eps_colour_);
        eps_path_.clear();
      } else if (t == "stroke") {
        // Each subpath is stroked by itself; the width goes from EPS units through the scale to
        // points and then to pixels.
        for (const auto& p : eps_path_) stroke(p, eps_colour_, eps_width_ * eps_s_ * s_);
        eps_path_.clear();
      } else if (t == "setgray") {
        const int g = static_cast<int>(std::lround(255 * std::clamp(pop(), 0.0, 1.0)));
        eps_colour_ = RGB(g, g, g);
      } else if (t == "setrgbcolor") {
        const double b = pop(), g = pop(), r = pop();
        auto c = [](double level) { return static_cast<int>(std::lround(255 * std::clamp(level, 0.0, 1.0))); };
        eps_colour_ = RGB(c(r), c(g), c(b));
      } else if (t == "setcmykcolor") {
        const double k = pop(), y = pop(), m = pop(), c = pop();
        // The same rule as in rgb_of: "0 0.4 0 0.6 setcmykcolor" gives red 102, green 0 and blue
        // 102.
        auto ch = [&](double level) {
          return static_cast<int>(std::lround(255 * (1 - std::clamp(level + k, 0.0, 1.0))));
        };
        eps_colour_ = RGB(ch(c), ch(m), ch(y));
      } else if (t == "setlinewidth") {
        eps_width_ = pop();
      } else if (t == "gsave") {
        // Only colour and line width are saved; path and current point are left as they are. A
        // grestore without its gsave does nothing.
        eps_saved_.push_back({eps_colour_, eps_width_});
      } else if (t == "grestore") {
        if (!eps_saved_.empty()) {
          eps_colour_ = eps_saved_.back().first;
          eps_width_ = eps_saved_.back().second;
          eps_saved_.pop_back();
        }
      }
    }
  }
  void eps_end() { eps_ = false; }

 private:
  double s_;
  int w_ = 0, h_ = 0;
  HBITMAP bm_ = nullptr, mask_bm_ = nullptr;
  HDC dc_ = nullptr, mask_dc_ = nullptr;
  HGDIOBJ old_ = nullptr, mask_old_ = nullptr;
  // Device units per inch; until begin() runs these defaults apply.
  double step_ = 300;
  int mx_ = 0, my_ = 0, type_ = 2;
  COLORREF line_ = RGB(0, 0, 0), fill_ = RGB(0, 0, 0), saved_line_ = RGB(0, 0, 0);
  // Line width in points; 0.72 is three units at 300 an inch.
  double width_ = 0.72;
  bool pen_width_ = false;
  int cap_ = 0, join_ = 0;
  std::vector<Tile> tiles_;
  int tile_ = 0;
  double tile_w_ = 0, tile_h_ = 0;
  bool tile_mode_ = false, tile_transparent_ = false, restore_line_ = false;
  Image img_;
  // The values image_begin() arrives at for bit depth 8 and threshold 1.
  int bits_ = 8, level_ = 253;
  bool eps_ = false;
  double eps_x_ = 0, eps_y_ = 0, eps_s_ = 1, eps_width_ = 1;
  std::array<double, 2> eps_cur_{0, 0};
  std::vector<double> eps_stack_;
  // Subpaths already converted to pixels by eps_line().
  std::vector<std::vector<POINT>> eps_path_;
  COLORREF eps_colour_ = 0;
  std::vector<std::pair<COLORREF, double>> eps_saved_;
};

// ---- scenes ----

struct Scene {
  double step = 300;
  Painter* painter = nullptr;
  int line_no = 0;
  int type = 0;
  int font = 0;  // the last FNT

  // Being noreturn, it lets the readers in Args use their values right after a check.
  [[noreturn]] void fail(const std::string& what) const {
    throw SceneError{"line " + std::to_string(line_no) + ": " + what};
  }

  // The metafile driver has no fonts (its UPDFNT says -1), so the kernel
  // draws a text in an outline font itself, as the engine's filled
  // character polygons in the text colour: in device units here, through
  // the engine's metafile entry and the switch's UPDPLG. False when the
  // font is no outline font of the index (the switch's UPDTXT then has it).
  bool metafile_outline_text(const std::string& text, int spacing, int size, int height, float rotation, float slant,
                             float ratio, const vp::Colour& colour, int x, int y) const {
    int status = 1;
    if (font <= 0) return false;
    // The engine's answer, as the kernel's OFEXIS gives it once installed.
    if (vp::of_name_usable(std::to_string(font)) != 0) return false;
    vp::OFFNTS(font, status);
    if (status != 0) return false;
    // Four values per character, "ABC" taking 12, and room for one character even when the text is
    // empty.
    std::vector<std::int32_t> values(std::max<std::size_t>(text.size(), 1) * 4, 0);
    int count = 0;
    vp::FIXMAP(static_cast<int>(text.size()), vm::CFStr(text), count, values);
    // With nothing to draw the text still counts as handled, and the caller does not send it to
    // UPDTXT.
    if (count <= 0) return true;
    vp::UPDFCL(colour);
    vp::OFWMTX(values, count, spacing, size, height, rotation, slant, ratio, x, y, status);
    return true;
  }

  // A "#" opens a comment only at the start of a word; inside a word it is kept.
  static std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t) {
      if (t[0] == '#') break;
      out.push_back(t);
    }
    return out;
  }

  // A cursor over one line's words. It starts at 1, past the operation's name, and each reader
  // takes the next word or fails with the line number.
  struct Args {
    const Scene& scene;
    std::vector<std::string> t;
    std::size_t at = 1;
    const std::string& next() {
      if (at >= t.size()) scene.fail("missing argument of " + t[0]);
      return t[at++];
    }
    int integer() {
      const std::string& s = next();
      char* end = nullptr;
      const long v = std::strtol(s.c_str(), &end, 10);
      // The whole word must be a number: "12x" is an error, not 12.
      if (!end || *end) scene.fail("not an integer: " + s);
      return static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    }
    double real() {
      const std::string& s = next();
      char* end = nullptr;
      const double v = std::strtod(s.c_str(), &end);
      if (!end || *end || !std::isfinite(v)) scene.fail("not a number: " + s);
      return v;
    }
    // Inches to device units: 1.5 at 300 units an inch is 450. The limit is tested before
    // rounding, so the result fits an int.
    int length() {
      const double v = real() * scene.step;
      if (std::fabs(v) > 2.0e9) scene.fail("length out of range");
      return static_cast<int>(std::lround(v));
    }
    vp::Colour colour() {
      const std::string& s = next();
      vp::Colour word{};
      if (!vokdev_hc::scene_colour(s, word)) scene.fail("bad colour: " + s);
      return word;
    }
    std::vector<std::int32_t> vertices(int n) {
      // The count is bounded before anything is read; n points take 2n lengths, x and y in turn.
      if (n < 0 || n > 1000000) scene.fail("bad vertex count");
      std::vector<std::int32_t> v;
      for (int i = 0; i < 2 * n; ++i) v.push_back(length());
      return v;
    }
    std::uint64_t hex() {
      const std::string& s = next();
      char* end = nullptr;
      const unsigned long long v = std::strtoull(s.c_str(), &end, 16);
      if (!end || *end) scene.fail("not hexadecimal: " + s);
      return v;
    }
  };

  // Runs one line: the operation goes to the driver and, where there is a counterpart and a PNG is
  // wanted, to the painter with the same device units.
  void run(const std::string& raw) {
    std::string line = raw;
    // Drops the carriage return of a line ended by CR LF, which would otherwise end up in the EPD
    // and ESC texts taken from the raw line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto t = tokens(line);
    if (t.empty()) return;
    const std::string& op = t[0];
    Args a{*this, t};
    Painter* p = painter;
    if (op == "EPD") {
      // The text is taken from the raw line, not from the words, so "#" and repeated blanks
      // survive; just one blank after the name is removed.
      const auto pos = line.find("EPD");
      std::string text = line.substr(pos + 3);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      const auto words = vp::eps_words(text);
      vp::UPDEPD(static_cast<int>(words.size()), words);
      if (p) p->eps_line(text);
    } else if (op == "ESC") {
      // The code is read first: it fails when the word is missing, and t[1] below needs that word.
      // In "ESC 5 a b" the search ends behind the 5, and skipping one separator leaves "a b".
      const int code = a.integer();
      const auto pos = line.find(t[1], line.find("ESC") + 3) + t[1].size();
      vp::UPDESC(code, pos < line.size() ? line.substr(pos + 1) : std::string());
    } else if (op == "GRB") {
      vp::UPDGRB();
    } else if (op == "GRE") {
      vp::UPDGRE();
    } else if (op == "FLS") {
      vp::UPDFLS();
    } else if (op == "CLR") {
      vp::UPDCLR();
    } else if (op == "CLT") {
      // The index is read in a statement of its own, since the order in which a call's arguments
      // are evaluated is not fixed and both come from the same cursor.
      const int i = a.integer();
      vp::UPDCLT(i, a.colour());
    } else if (op == "LIN" || op == "PLG") {
      const int n = a.integer();
      const auto v = a.vertices(n);
      if (op == "LIN") {
        vp::UPDLIN(n, v);
        if (p) p->polyline(v);
      } else {
        vp::UPDPLG(n, v);
        if (p) {
          p->polygon(v);
          p->after_polygon();
        }
      }
    } else if (op == "LCL") {
      const auto c = a.colour();
      vp::UPDLCL(c);
      if (p) p->line_colour(c);
    } else if (op == "FCL") {
      const auto c = a.colour();
      vp::UPDFCL(c);
      if (p) p->fill_colour(c);
    } else if (op == "DSH") {
      vp::UPDDSH(a.integer());
    } else if (op == "LWD") {
      const int w = a.length();
      vp::UPDLWD(w);
      if (p) p->width(w);
    } else if (op == "CAP") {
      const int s = a.integer();
      vp::UPDCAP(s);
      if (p) p->cap(s);
    } else if (op == "JON") {
      const int s = a.integer();
      vp::UPDJON(s);
      if (p) p->join(s);
    } else if (op == "FPT") {
      const int n = a.integer();
      vp::UPDFPT(n);
      // The painter shows a pattern as a solid fill in the device colour whose index is the
      // pattern number without its sign.
      if (p)
        p->fill_colour(vp::colour_word_pack({static_cast<std::int16_t>(std::min(std::abs(n), 32767)), 0, 0, 0, 0, 0}));
    } else if (op == "STL") {
      // Declarators in one declaration are evaluated from left to right, so the words are taken in
      // the scene's order.
      const int n = a.integer(), w = a.length(), h = a.length();
      const auto lc = a.colour(), fc = a.colour();
      vp::UPDSTL(n, w, h, lc, fc);
      if (p) p->tile_select(n, w, h, lc, fc);
    } else if (op == "PNB") {
      vp::UPDPNB(a.integer());
    } else if (op == "TLD") {
      const int n = a.integer(), w = a.integer(), h = a.integer();
      if (w <= 0 || h <= 0 || w > 4096 || h > 4096) fail("bad tile size");
      // A scene row has just the bytes its pixels need; in memory it is padded with zeros to a
      // multiple of 4. At 12 pixels a row is 4 hexadecimal digits and fills 2 of its 4 bytes.
      const std::size_t per = (static_cast<std::size_t>(w) + 7) / 8, stride = (per + 3) / 4 * 4;
      std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(h), 0);
      for (int r = 0; r < h; ++r) {
        const std::string& s = a.next();
        if (s.size() != 2 * per) fail("tile row of " + std::to_string(per) + " bytes expected: " + s);
        for (std::size_t i = 0; i < per; ++i) {
          const unsigned long b = std::strtoul(s.substr(2 * i, 2).c_str(), nullptr, 16);
          bits[static_cast<std::size_t>(r) * stride + i] = static_cast<std::uint8_t>(b);
        }
      }
      vp::UPDTLD(n, w, h, bits);
      if (p) p->tile_define(n, w, h, bits);
    } else if (op == "TXT") {
      // The text between double quotes (a doubled quote stands for one),
      // then the numbers.
      const std::size_t open = line.find('"');
      if (open == std::string::npos) fail("TXT needs its text in double quotes");
      std::string text;
      std::size_t at = open + 1;
      for (;; ++at) {
        if (at >= line.size()) fail("TXT text without its closing quote");
        if (line[at] == '"') {
          // The text "say ""hi""" is read as say "hi": the first of two quotes is kept and the
          // second skipped.
          if (at + 1 < line.size() && line[at + 1] == '"') {
            text += '"';
            ++at;
            continue;
          }
          break;
        }
        text += line[at];
      }
      // The numbers are split only after the closing quote, so blanks or "#" in the text do no
      // harm. The name is put back in front because Args starts reading at the second word.
      Args rest{*this, tokens("TXT " + line.substr(at + 1))};
      const int spacing = rest.integer();
      const int size = rest.length(), height = rest.length();
      const auto rotation = static_cast<float>(rest.real()), slant = static_cast<float>(rest.real());
      const auto ratio = static_cast<float>(rest.real());
      const auto colour = rest.colour();
      const int x = rest.length(), y = rest.length();
      // Types 7 and 8 first try the outline font set by the last FNT; UPDTXT gets the text only
      // when that declines.
      if ((type == 7 || type == 8) &&
          metafile_outline_text(text, spacing, size, height, rotation, slant, ratio, colour, x, y))
        return;
      vp::UPDTXT(text, static_cast<int>(text.size()), spacing, static_cast<float>(size), static_cast<float>(height),
                 rotation, slant, ratio, colour, x, y);
    } else if (op == "FNT") {
      int status = 0;
      // The number is kept whatever status UPDFNT gives, because metafile_outline_text() needs it
      // even when the driver has no fonts.
      font = a.integer();
      vp::UPDFNT(font, status);
    } else if (op == "MRK") {
      const int x = a.length(), y = a.length(), m = a.integer(), a1 = a.integer(), a2 = a.integer();
      vp::UPDMRK(x, y, m, a1, a2);
    } else if (op == "CLP" || op == "HTX") {
      const int x1 = a.length(), y1 = a.length(), x2 = a.length(), y2 = a.length();
      if (op == "CLP") {
        vp::UPDCLP(x1, y1, x2, y2);
        if (p) p->clip(x1, y1, x2, y2);
      } else {
        // The hardware text box comes in tenths of a device unit.
        auto tenths = [&](int v) { return static_cast<int>(std::clamp(10LL * v, -2147483647LL, 2147483647LL)); };
        vp::UPDHTX(tenths(x1), tenths(y1), tenths(x2), tenths(y2));
      }
    } else if (op == "IMB") {
      const int m = a.integer(), c = a.integer(), r = a.integer();
      const int w = a.length(), h = a.length(), x = a.length(), y = a.length();
      vp::UPDIMB(m, c, r, w, h, x, y);
      if (p) p->image_begin(m, c, r, w, h, x, y);
    } else if (op == "IMG") {
      // X, Y, WIDTH and HEIGHT of the image (the CGM and metafile drivers
      // place it by them; PostScript takes its place from IMB).
      int v[4];
      for (int& x : v) x = a.length();
      const int c = a.integer(), r = a.integer();
      // Tested in 64 bits and before the reserve, which limits one IMG to 2^26 pixels.
      if (c <= 0 || r <= 0 || static_cast<long long>(c) * r > (1LL << 26)) fail("bad image row size");
      std::vector<std::uint32_t> px;
      px.reserve(static_cast<std::size_t>(c) * static_cast<std::size_t>(r));
      for (long long i = 0; i < static_cast<long long>(c) * r; ++i) px.push_back(static_cast<std::uint32_t>(a.hex()));
      vp::UPDIMG(v[0], v[1], v[2], v[3], c, r, px);
      if (p) p->image_rows(c, r, px);
    } else if (op == "DOT") {
      const int x = a.length(), y = a.length(), d = a.length();
      const auto c = a.colour();
      vp::UPDDOT(x, y, d, c);
      if (p) p->dot(x, y, d, c);
    } else if (op == "EPB") {
      const int x = a.length(), y = a.length();
      const float s = static_cast<float>(a.real());
      // The fourth argument is optional and counts as 0 when left out.
      const int v = a.at < t.size() ? a.integer() : 0;
      vp::UPDEPB(x, y, s, v);
      if (p) p->eps_begin(x, y, s);
    } else if (op == "EPE") {
      vp::UPDEPE();
      if (p) p->eps_end();
    } else if (op == "FLG") {
      vp::UPDFLG(a.integer());
    } else if (op == "BOX") {
      vp::UPDBOX(a.integer());
    } else {
      fail("unknown operation " + op);
    }
  }
};

int usage_plot() {
  std::cerr << "usage: vokdev hc plot SCENE OUT --type T [--options FILE] [--page W H] [--png FILE --dpi D]\n";
  return 2;
}

int hc_plot(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage_plot();
  const std::string scene_path = args[0], out = args[1];
  int type = 0, dpi = 72;
  std::string options, png;
  double page_w = 8.5, page_h = 11;
  for (std::size_t i = 2; i < args.size(); ++i) {
    // Steps i on to the option's value, so the loop does not take it for an option. --page calls
    // it twice, in two statements, to get width before height.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw SceneError{"missing value of " + args[i]};
      return args[++i];
    };
    try {
      if (args[i] == "--type") type = std::stoi(value());
      else if (args[i] == "--options") options = value();
      else if (args[i] == "--png") png = value();
      else if (args[i] == "--dpi") dpi = std::stoi(value());
      else if (args[i] == "--page") {
        page_w = std::stod(value());
        page_h = std::stod(value());
      } else return usage_plot();
    } catch (const SceneError& e) {
      std::cerr << "vokdev hc plot: " << e.text << "\n";
      return 2;
    } catch (const std::exception&) {
      return usage_plot();
    }
  }
  // Type 0 stands for a missing --type. The other limits keep the page and its resolution positive
  // and bounded.
  if (type == 0 || dpi <= 0 || dpi > 2400 || page_w <= 0 || page_h <= 0 || page_w > 200 || page_h > 200)
    return usage_plot();
  std::ifstream in(scene_path);
  if (!in) {
    std::cerr << "vokdev hc plot: cannot open " << scene_path << "\n";
    return 1;
  }
  // Entries left in the option table would otherwise mix with those of this file. The scene and
  // the options are both read before UPDOPN, so a wrong path is reported without opening OUT.
  vp::opt_clear();
  if (!options.empty()) {
    const int status = vp::opt_read_file(options.c_str());
    if (status != 0) {
      std::cerr << "vokdev hc plot: option file " << options << ": status " << status << "\n";
      return 1;
    }
  }
  // The page: letter unless --page names another (the metafile driver has
  // no page of its own to fall back on).
  {
    vok::pgecmn.values[3] = 1;  // page units per inch
    vok::pgecmn.values[8] = 0;
    vok::pgecmn.values[9] = 0;
    // With one page unit per inch, the sizes of --page go in unconverted.
    vok::pgecmn.values[10] = page_w;
    vok::pgecmn.values[11] = page_h;
  }
  std::unique_ptr<Painter> painter;
  if (!png.empty()) painter = std::make_unique<Painter>(page_w, page_h, dpi);
  int status = 0;
  vp::UPDOPN(type, vm::CFStr(out == "-" ? std::string() : out), status);
  if (status != 0) {
    std::cerr << "vokdev hc plot: cannot create " << out << "\n";
    return 1;
  }
  vp::DeviceValues values{};
  vp::UPDBGN(values);
  Scene scene;
  // The third device value is the units per inch that scale the scene's lengths; 300 stands in
  // when the driver gives none.
  scene.step = values[2] > 0 ? values[2] : 300;
  scene.type = type;
  scene.painter = painter.get();
  if (painter) painter->begin();
  std::string line;
  try {
    while (std::getline(in, line)) {
      ++scene.line_no;
      scene.run(line);
    }
  } catch (const SceneError& e) {
    // The device is ended on a bad line too, so OUT is closed with what was drawn so far; no PNG
    // is written.
    vp::UPDEND();
    std::cerr << "vokdev hc plot: " << scene_path << " " << e.text << "\n";
    return 2;
  }
  // OUT is complete before the PNG is saved; a failed save returns 1 but does not undo it.
  vp::UPDEND();
  if (painter) {
    std::string error;
    if (!painter->save(png, error)) {
      std::cerr << "vokdev hc plot: " << error << "\n";
      return 1;
    }
  }
  return 0;
}

int hc_opt(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << "usage: vokdev hc opt FILE QUERY...\n";
    return 2;
  }
  vp::opt_clear();
  // The status is printed, not acted on: the queries are still answered, and the command returns
  // 0.
  std::printf("status %d\n", vp::opt_read_file(args[0].c_str()));
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& q = args[i];
    const auto colon = q.find(':');
    // Without a colon find gives npos, so the key is the whole query and the kind is empty.
    const std::string key = q.substr(0, colon), arg = colon == std::string::npos ? "" : q.substr(colon + 1);
    if (key == "PEN") {
      // PEN without a number asks for -1. The number printed is the variable as it stands after
      // the call.
      int pen = arg.empty() ? -1 : std::atoi(arg.c_str()), c = 0, m = 0, y = 0, k = 0;
      float tint = 0;
      std::string name;
      const int st = vp::opt_get_pen(pen, c, m, y, k, tint, name);
      std::printf("PEN status %d pen %d cmyk %d %d %d %d tint %.3f name '%s'\n", st, pen, c, m, y, k,
                  static_cast<double>(tint), name.c_str());
    } else if (key == "PASS") {
      int pass = 0;
      std::string spot;
      std::array<float, 8> angles{};
      std::array<std::string, 8> inc;
      vp::opt_get_pass(pass, spot, angles, inc);
      std::printf("PASS %d spot '%s' angles", pass, spot.c_str());
      for (float a : angles) std::printf(" %.3f", static_cast<double>(a));
      std::printf(" include");
      for (const auto& s : inc) std::printf(" '%s'", s.c_str());
      std::printf("\n");
    } else if (key == "FONT") {
      std::printf("FONT %s kind %d\n", arg.c_str(), vp::opt_get_font_kind(std::atoi(arg.c_str())));
    } else if (arg == "int") {
      int v = 0;
      const int st = vp::opt_get_int(key.c_str(), v);
      std::printf("%s status %d int %d\n", key.c_str(), st, v);
    } else if (arg == "real") {
      float v = 0;
      const int st = vp::opt_get_real(key.c_str(), v);
      std::printf("%s status %d real %.6f\n", key.c_str(), st, static_cast<double>(v));
    } else {
      std::string v;
      const int st = vp::opt_get_text(key.c_str(), v);
      std::printf("%s status %d text '%s'\n", key.c_str(), st, v.c_str());
    }
  }
  return 0;
}

}  // namespace

namespace vokdev::hc_script {
int run(const std::string& path);
}

namespace vokdev_hc {
int hc_tek(const std::vector<std::string>& args);
int hc_devcl(const std::vector<std::string>& args);
}  // namespace vokdev_hc

namespace {

// Passes on the arguments after the subcommand's name. run takes exactly one script; with any
// other number of arguments it falls through to the usage text.
int hc(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "tek") return vokdev_hc::hc_tek({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "devcl") return vokdev_hc::hc_devcl({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "plot") return hc_plot({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "opt") return hc_opt({args.begin() + 1, args.end()});
  if (args.size() == 2 && args[0] == "run") return vokdev::hc_script::run(args[1]);
  std::cerr << "usage: vokdev hc plot|opt|tek|devcl|run ...\n";
  return 2;
}

}  // namespace

VOKDEV_COMMAND("hc", hc,
               "plot SCENE OUT --type T [--options FILE] [--page W H] [--png FILE --dpi D] | opt FILE QUERY... | "
               "tek SCRIPT OUT [--model 4010|4014] [--rate R] [--input BYTES|@FILE] | devcl SCRIPT | run SCRIPT");
