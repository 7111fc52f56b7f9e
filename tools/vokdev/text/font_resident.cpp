// The resident-font subcommands of "vokdev font":
//   mkres TTF DIR [--form plain|packed] [--typeface N] [--fallbacks]
//       writes a resident font file and DIR/if.fnt from a TrueType font: the
//       Latin-1 characters at their character numbers, quadratics as
//       resident arcs, advances, space widths and a font header, no hints;
//       --fallbacks adds typefaces 5720, 5721 and 5719 of the same font.
//   bitmap FONT PPEM hint|nohint DEG CODE... [--stats]
//   path FONT PPEM CODE... [--mode 1|2|3]
//   advance FONT CODE...
//   bench FONT PPEM FIRST LAST REPEAT
//       builds the codes' bitmaps uncached REPEAT times: "glyphs N seconds S
//       per_second R"; a font file is timed beside the outside rasterizer
//       (hinted, one bit; the two take turns, each keeping its best of five
//       passes): "anchor glyphs N seconds S per_second R" and "ratio Q"
//       (our rate over its).
// FONT is DIR:TYPEFACE (resident) or a font file (.pfb, .pfa, .t1: Type 1;
// .ttf: TrueType); CODE a Unicode value, mapped through the installed code
// set.
#include "font_resident.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "vplib/fontidx/fontidx.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/glyph_names.hpp"
#include "vplib/rasterizer/hints.hpp"
#include "vplib/rasterizer/transform.hpp"
#include "vmbase/text.hpp"

#ifdef VOKDEV_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#endif

namespace vokdev_font {
namespace {

// ---- writing resident fonts --------------------------------------------------------

struct Point {
  // Coordinates from Builder lie in 0 to 16383, so they take 14 bits and leave bits 0x4000 and
  // 0x8000 of a 16-bit word free for the flags the writers below add.
  int x = 0, y = 0;
  bool arc = false;    // an arc begins here (its correction follows)
  int cx = 0, cy = 0;  // the arc's correction
  // Set when the segment that ends at this point is straight. On a contour's first point it
  // describes the closing segment, because that one ends there.
  bool line_before = false;
};
using Contour = std::vector<Point>;

// A character without contours is a blank; both writers give it a short record of its own.
struct Glyph {
  std::uint16_t number = 0;
  int advance = 0;
  std::vector<Contour> contours;
};

// Writes the low byte first and keeps only the low 16 bits of v, so -1 and 0xFFFF both come out as
// FF FF.
void put16(std::vector<std::uint8_t>& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}
// Overwrites two bytes that must already exist. It fills in offsets and single fields after their
// space has been reserved.
void set16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Counter-clockwise contours (y up) carry orientation 1.
bool counter_clockwise(const Contour& c) {
  // The sum is twice the signed area over the points alone; arc corrections are left out. (0,0),
  // (10,0), (10,10) gives 0 + 100 + 0 = 100, so counter-clockwise. A contour of zero area counts
  // as clockwise.
  long long a = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Point& p = c[i];
    const Point& q = c[(i + 1) % c.size()];
    a += static_cast<long long>(p.x) * q.y - static_cast<long long>(q.x) * p.y;
  }
  return a > 0;
}

std::vector<std::uint8_t> plain_data(const Glyph& g, const int box[4]) {
  std::vector<std::uint8_t> d;
  const int n = static_cast<int>(g.contours.size());
  put16(d, 0);
  put16(d, 10);
  put16(d, -1);
  // The five words here, the four of the box and the four after it make 26 bytes, so 26 is where
  // the contour count is written. A blank has no such part and stores 0xFFFF.
  put16(d, n ? 26 : 0xFFFF);
  put16(d, 0);
  for (int i = 0; i < 4; ++i) put16(d, box[i]);
  // Two points on the base line: the format's origin (2980, 5380), then the same point moved right
  // by the advance.
  put16(d, 2980);
  put16(d, 5380);
  put16(d, 2980 + g.advance);
  put16(d, 5380);
  if (!n) return d;
  put16(d, n);
  put16(d, 4 | 0x100);
  // One 4-byte slot per contour is reserved first, since a contour's offset is known only once
  // those before it are written. Bytes 0 and 1 of a slot receive the offset from the start of this
  // record, byte 3 the orientation; byte 2 stays zero.
  const std::size_t table = d.size();
  for (int i = 0; i < n; ++i) put32(d, 0);
  for (int i = 0; i < n; ++i) {
    const Contour& c = g.contours[static_cast<std::size_t>(i)];
    set16(d, table + 4 * static_cast<std::size_t>(i), static_cast<int>(d.size()));
    d[table + 4 * static_cast<std::size_t>(i) + 3] = counter_clockwise(c) ? 1 : 0;
    // The number of arcs is also the length of each of the two correction arrays that end the
    // contour, so it must match the p.arc tests below.
    int k = 0;
    for (const Point& p : c) k += p.arc;
    put16(d, static_cast<int>(c.size()));
    put16(d, k);
    // 0x4000 means that no arc begins at the point, 0x8000 that a line leads to it. For x 2980
    // (0x0BA4) with a line before and no arc the word is 0xCBA4.
    for (const Point& p : c) put16(d, p.x | (p.arc ? 0 : 0x4000) | (p.line_before ? 0x8000 : 0));
    for (const Point& p : c) put16(d, p.y);
    // All x corrections come first, then all y corrections, one signed byte each in point order.
    // Builder holds them within -127 to 127, so the narrowing loses nothing.
    for (const Point& p : c)
      if (p.arc) d.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.cx)));
    for (const Point& p : c)
      if (p.arc) d.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.cy)));
    if (d.size() & 1) d.push_back(0);
  }
  return d;
}

// Appends bit fields to d, highest bit first. Starting with used at 8 makes the first bit open a
// new byte, and the bits left over in the last byte stay zero.
struct Bits {
  std::vector<std::uint8_t>& d;
  int used = 8;  // bits used in the last byte
  void put(std::uint32_t v, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) {
        d.push_back(0);
        used = 0;
      }
      if ((v >> i) & 1) d.back() = static_cast<std::uint8_t>(d.back() | (0x80 >> used));
      ++used;
    }
  }
};

// Holds the same contours as plain_data, but only the first point of each is written in full
// words; the later ones become bit fields chosen by their distance from the previous point.
std::vector<std::uint8_t> packed_data(const Glyph& g) {
  std::vector<std::uint8_t> d;
  put16(d, 0x8000 | 0x2000);
  put16(d, g.advance);
  // The contour list carries no count: the top bit of the last contour's word ends it. A blank has
  // no contour to carry that bit, so it returns here with a record of its own.
  if (g.contours.empty()) {
    for (int v : {0, 0, 0, 0x80, 0, 0}) d.push_back(static_cast<std::uint8_t>(v));
    put16(d, 0);
    return d;
  }
  for (int i = 0; i < 6; ++i) d.push_back(0);
  put16(d, 0);
  for (std::size_t ci = 0; ci < g.contours.size(); ++ci) {
    const Contour& c = g.contours[ci];
    const bool last = ci + 1 == g.contours.size();
    // The low 14 bits hold the number of points. A last, counter-clockwise contour of 12 points
    // gives 0xC00C.
    put16(d, (last ? 0x8000 : 0) | (counter_clockwise(c) ? 0x4000 : 0) | static_cast<int>(c.size()));
    // This needs a contour with at least one point; Builder::close drops those with fewer than
    // two.
    put16(d, c[0].x | (c[0].arc ? 0 : 0x4000) | (c[0].line_before ? 0x8000 : 0));
    put16(d, c[0].y);
    // A new writer for each contour makes its bits start on a byte boundary, after the whole words
    // above.
    Bits b{d};
    for (std::size_t i = 1; i < c.size(); ++i) {
      const Point& p = c[i];
      const Point& q = c[i - 1];
      // No arc flag is written for these points. In contours from Builder each segment is either a
      // line or an arc, so a clear line_before on the next point tells that an arc begins here.
      const int unit_hi = p.line_before ? 1 : 0;  // flag bit 1; bits 2 and 3 (hints) stay clear
      const int dx = p.x - q.x, dy = p.y - q.y;
      if (dx >= -512 && dx <= 511 && dy >= -512 && dy <= 511) {
        // The short form, 24 bits: four flag bits with the lowest clear, then both distances in
        // 10-bit two's complement. A dx of -5 is stored as 0x3FB.
        b.put(static_cast<std::uint32_t>(unit_hi << 1), 4);
        b.put(static_cast<std::uint32_t>(dx) & 0x3FF, 10);
        b.put(static_cast<std::uint32_t>(dy) & 0x3FF, 10);
      } else if (dy == 0) {
        // A longer horizontal step, 20 bits: the lowest flag bit is set, selector 0 follows, then
        // the new x itself and not the distance. y stays that of the previous point.
        b.put(static_cast<std::uint32_t>(unit_hi << 1 | 1), 4);
        b.put(0, 2);
        b.put(static_cast<std::uint32_t>(p.x), 14);
      } else if (dx == 0) {
        // The vertical counterpart with selector 1: the new y is stored in full and x is
        // unchanged.
        b.put(static_cast<std::uint32_t>(unit_hi << 1 | 1), 4);
        b.put(1, 2);
        b.put(static_cast<std::uint32_t>(p.y), 14);
      } else if (dx >= -1024 && dx <= 1023 && dy >= -1024 && dy <= 1023) {
        // Selector 2, 28 bits: both distances in 11-bit two's complement, for steps from -1024 to
        // 1023.
        b.put(static_cast<std::uint32_t>(unit_hi << 1 | 1), 4);
        b.put(2, 2);
        b.put(static_cast<std::uint32_t>(dx) & 0x7FF, 11);
        b.put(static_cast<std::uint32_t>(dy) & 0x7FF, 11);
      } else {
        // Selector 3, 36 bits: both coordinates in full, with two zero bits between them. It takes
        // whatever the shorter forms cannot hold.
        b.put(static_cast<std::uint32_t>(unit_hi << 1 | 1), 4);
        b.put(3, 2);
        b.put(static_cast<std::uint32_t>(p.x), 14);
        b.put(0, 2);
        b.put(static_cast<std::uint32_t>(p.y), 14);
      }
    }
    // The corrections are pushed as whole bytes straight into d. They begin on a new byte because
    // the unused bits of the last one were already zero; b must not be used after this.
    for (const Point& p : c)
      if (p.arc) d.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.cx)));
    for (const Point& p : c)
      if (p.arc) d.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.cy)));
  }
  return d;
}

// Integer division gives 731, the design units one pixel covers at 12 pixels per em.
constexpr int kSmallSize = 8782 / 12;

// The width of the space is kept apart because the space is not written as a character. The
// character entries in the file follow the order of glyphs.
struct FontData {
  std::vector<Glyph> glyphs;  // sorted by number
  int space = 0;
};

// Writes DIR/file as header, font data block and characters, then DIR/if.fnt naming that file. The
// characters are built first, because the header needs their sizes. DIR must already exist; false
// means a file could not be opened or written.
bool write_font(const FontData& f, const std::string& dir, const std::string& file, bool packed, std::int32_t typeface,
                bool fallbacks) {
  const int count = static_cast<int>(f.glyphs.size());
  std::vector<std::vector<std::uint8_t>> chars;
  for (const Glyph& g : f.glyphs) {
    // The box starts inside out, with the largest coordinate as its minimum, so that the first
    // point sets all four sides. A blank never sets them and is put to zeros below.
    int box[4] = {16383, 16383, 0, 0};
    for (const Contour& c : g.contours)
      for (const Point& p : c) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
      }
    if (g.contours.empty()) box[0] = box[1] = box[2] = box[3] = 0;
    chars.push_back(packed ? packed_data(g) : plain_data(g, box));
  }
  // The first 6 bytes are the data block's offset and size; then come 8 bytes per character and 8
  // for the end entry. Two characters give 6 + 24 = 30.
  const std::uint32_t header_size = 6 + 8 * static_cast<std::uint32_t>(count + 1);
  // The font data block: 6 bytes, the segment directory, the segments.
  std::vector<std::uint8_t> data(6, 0);
  // Pairs of segment code and body. Each body begins with 6 zero bytes, which is why the field
  // positions below are written as 6 plus something.
  std::vector<std::pair<int, std::vector<std::uint8_t>>> segs;
  {
    std::vector<std::uint8_t> s(6, 0);
    // One advance and one zero word per character, in the same order as the character entries of
    // the header.
    for (const Glyph& g : f.glyphs) {
      put16(s, g.advance);
      put16(s, 0);
    }
    segs.emplace_back(104, s);
  }
  {
    std::vector<std::uint8_t> s(6 + 60, 0);
    // The space width goes into three words in a row, at bytes 12, 14 and 16 of the body, and
    // again into the last word.
    for (int k = 0; k < 3; ++k) set16(s, 6 + 6 + 2 * static_cast<std::size_t>(k), f.space);
    set16(s, 6 + 58, f.space);
    segs.emplace_back(105, s);
  }
  {
    // The small-size threshold: the edge pixels are kept (dropout
    // control) below 12 pixels per em.
    std::vector<std::uint8_t> s(6 + 4, 0);
    set16(s, 6, kSmallSize);
    segs.emplace_back(106, s);
  }
  {
    std::vector<std::uint8_t> s(6 + 58, 0);
    set16(s, 6 + 46, 80);
    set16(s, 6 + 54, 63500);
    set16(s, 6 + 56, 63500);
    segs.emplace_back(109, s);
  }
  // Segment offsets count from the start of the data block. With four segments the bodies begin at
  // 6 + 8 * 5 = 46, the extra entry being the end mark.
  std::size_t at = 6 + 8 * (segs.size() + 1);
  for (auto& [code, body] : segs) {
    put16(data, code);
    put32(data, static_cast<std::uint32_t>(at));
    put16(data, static_cast<int>(body.size()));
    at += body.size();
  }
  // The end mark of the segment directory; the + 1 in the starting offset above allows for its 8
  // bytes.
  put16(data, -1);
  put32(data, 0);
  put16(data, 0);
  for (auto& [code, body] : segs) data.insert(data.end(), body.begin(), body.end());
  std::vector<std::uint8_t> header;
  put32(header, header_size);
  put16(header, static_cast<int>(data.size()));
  // Character offsets count from the start of the file, so the first one follows the header and
  // the data block. They are right only while chars is written last and in this order.
  std::uint32_t offset = header_size + static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < count; ++i) {
    put16(header, f.glyphs[static_cast<std::size_t>(i)].number);
    put32(header, offset);
    put16(header, static_cast<int>(chars[static_cast<std::size_t>(i)].size()));
    offset += static_cast<std::uint32_t>(chars[static_cast<std::size_t>(i)].size());
  }
  // The end entry has number 0xFFFF and size 0; its offset has by now reached the end of the file.
  put16(header, 0xFFFF);
  put32(header, offset);
  put16(header, 0);
  std::ofstream out(dir + "/" + file, std::ios::binary);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  for (const auto& c : chars)
    out.write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
  if (!out) return false;
  // The font directory.
  std::vector<std::int32_t> faces{typeface};
  // The extra typefaces get entries like the first one, and all of them share the single file name
  // written after the table.
  if (fallbacks) faces.insert(faces.end(), {5720, 5721, 5719});
  std::vector<std::uint8_t> d;
  put16(d, static_cast<int>(faces.size()));
  put16(d, 0);
  for (std::int32_t t : faces) {
    // An entry takes 16 bytes after a 4-byte start, the layout that font_index steps through in
    // the built typeface table. With the three fallbacks the name begins at 4 + 4 * 16 = 68.
    put32(d, static_cast<std::uint32_t>(t));
    put32(d, 0);
    put32(d, 0);
    put16(d, static_cast<int>(header_size));
    put16(d, 0);
  }
  for (char ch : file) d.push_back(static_cast<std::uint8_t>(ch));
  d.push_back(0);
  std::ofstream dirf(dir + "/if.fnt", std::ios::binary);
  dirf.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
  return static_cast<bool>(dirf);
}

#ifdef VOKDEV_FREETYPE
// The source's origin goes to the design point nearest the format's origin
// (2980, 5380) that lies on whole pixels at every multiple of 24 pixels
// per em, so that unhinted characters are scanned there in the phase the
// source font has (its origin on a pixel corner).
constexpr double kGrid = 8782.0 / 24.0;
// 2980 / 365.92 rounds to 8 and 5380 / 365.92 to 15, so the origin lands at about (2927.33,
// 5488.75). It stays a fraction here; clampx and clampy round only after adding the scaled
// coordinate.
const double kOriginX = std::round(2980 / kGrid) * kGrid, kOriginY = std::round(5380 / kGrid) * kGrid;

// Arcs are split until their correction fits a byte, and finer, so that
// the chords drawn at small sizes (where inserted points are left out) stay
// within a tenth of a pixel at 24 pixels.
constexpr long kMaxCorrection = 32;

// Turns one character's outline, in the font's own units, into contours in design units. start
// must come first, as line, quad and close work on the last contour.
struct Builder {
  double scale = 1;
  std::vector<Contour> contours;
  Point last;
  // For a font of 2048 units per em the scale is 8782 / 2048, and x 1024 becomes 2927.33 + 4391 =
  // 7318. The limits keep the value in the 14 bits the file has for it.
  int clampx(double v) const { return std::clamp(static_cast<int>(std::lround(kOriginX + v * scale)), 0, 16383); }
  int clampy(double v) const { return std::clamp(static_cast<int>(std::lround(kOriginY + v * scale)), 0, 16383); }
  void start(double x, double y) {
    contours.emplace_back();
    Point p;
    p.x = clampx(x);
    p.y = clampy(y);
    contours.back().push_back(p);
  }
  void line(double x, double y) {
    Point p;
    p.x = clampx(x);
    p.y = clampy(y);
    Contour& c = contours.back();
    // A segment whose ends round to the same design point is dropped, so two equal points never
    // follow each other here.
    if (p.x == c.back().x && p.y == c.back().y) return;
    p.line_before = true;
    c.push_back(p);
  }
  // A quadratic from the contour's last point, in design units, as arcs
  // whose corrections fit a byte.
  void quad(double x0, double y0, double cx, double cy, double x2, double y2, int depth = 0) {
    Contour& c = contours.back();
    // This reference points into the contour's vector. It must not be used after a push_back,
    // which may move the points, so the arc's fields are set before the new point is added.
    Point& a = c.back();
    const int ex = clampx(x2), ey = clampy(y2);
    // The curve at its middle, (start + 2 * control + end) / 4. The correction is its distance
    // from the middle of the chord: from (1000,1000) over (1050,1040) to (1100,1000) the middles
    // are (1050,1020) and (1050,1000), giving (0,20).
    const double bx = kOriginX + scale * (x0 + 2 * cx + x2) / 4, by = kOriginY + scale * (y0 + 2 * cy + y2) / 4;
    const int mx = (a.x + ex) >> 1, my = (a.y + ey) >> 1;
    const long dx = std::lround(bx) - mx, dy = std::lround(by) - my;
    // Halving a quadratic divides its distance from the chord by about four, so a correction of
    // 100 falls to 25 after one split. The depth limit ends the recursion when the limits on the
    // coordinates keep the correction large.
    if ((std::labs(dx) > kMaxCorrection || std::labs(dy) > kMaxCorrection) && depth < 8) {
      const double ax1 = (x0 + cx) / 2, ay1 = (y0 + cy) / 2, bx1 = (cx + x2) / 2, by1 = (cy + y2) / 2;
      const double mx1 = (ax1 + bx1) / 2, my1 = (ay1 + by1) / 2;
      // The first half has to go first: it appends the point from which the second half starts.
      quad(x0, y0, ax1, ay1, mx1, my1, depth + 1);
      quad(mx1, my1, bx1, by1, x2, y2, depth + 1);
      return;
    }
    if (ex == a.x && ey == a.y) return;
    // A curve that rounds to its chord is stored as a line, which saves the correction bytes and
    // sets line_before.
    if (dx == 0 && dy == 0) {
      line(x2, y2);
      return;
    }
    a.arc = true;
    // The limits matter only when the splitting stopped at its depth limit; otherwise the
    // correction is already within kMaxCorrection.
    a.cx = static_cast<int>(std::clamp<long>(dx, -127, 127));
    a.cy = static_cast<int>(std::clamp<long>(dy, -127, 127));
    Point p;
    p.x = ex;
    p.y = ey;
    c.push_back(p);
  }
  void close() {
    Contour& c = contours.back();
    // The closing segment runs from the last point to the first.
    if (c.size() > 1 && c.back().x == c[0].x && c.back().y == c[0].y && !c.back().arc) {
      // The repeated last point goes, and its flag moves to the first point, where that segment
      // now ends. If the segment was an arc the flag is clear, and the new last point keeps the
      // arc with its correction.
      c[0].line_before = c.back().line_before;
      c.pop_back();
      // An arc into the first point is kept by its beginning.
    } else if (!c.back().arc) {
      // The outline did not return to its first point, so a straight closing segment is implied.
      c[0].line_before = true;
    }
    // A contour that shrank to a single point is removed here, so the writers only see contours of
    // two points or more.
    if (c.size() < 2) contours.pop_back();
  }
};

// The state FreeType hands to each callback. x and y are the current position in the font's units,
// unrounded, because quad needs the true start of the curve and not the rounded point in the
// contour.
struct Walk {
  Builder* b;
  double x = 0, y = 0;
  bool open = false;
};
int w_move(const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  // FreeType reports no end of a contour, so the next move closes the one before it; mkres closes
  // the last. The callbacks return 0 because any other value stops the decomposition.
  if (w->open) w->b->close();
  w->b->start(static_cast<double>(to->x), static_cast<double>(to->y));
  w->open = true;
  w->x = static_cast<double>(to->x);
  w->y = static_cast<double>(to->y);
  return 0;
}
int w_line(const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  w->b->line(static_cast<double>(to->x), static_cast<double>(to->y));
  // The position moves on even when line dropped the segment as too short, so rounding does not
  // add up along the outline.
  w->x = static_cast<double>(to->x);
  w->y = static_cast<double>(to->y);
  return 0;
}
int w_conic(const FT_Vector* c, const FT_Vector* to, void* u) {
  auto* w = static_cast<Walk*>(u);
  w->b->quad(w->x, w->y, static_cast<double>(c->x), static_cast<double>(c->y), static_cast<double>(to->x),
             static_cast<double>(to->y));
  w->x = static_cast<double>(to->x);
  w->y = static_cast<double>(to->y);
  return 0;
}
int w_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  // TrueType outlines have no cubics; a cubic is taken as the quadratic
  // through its mean control point.
  FT_Vector c{(c1->x + c2->x) / 2, (c1->y + c2->y) / 2};
  return w_conic(&c, to, u);
}
#endif

}  // namespace

// ---- the Unicode mapping -------------------------------------------------------------

// The kind of the font the tool opened last (0x2000: its codes are the
// Unicode values of its character map).
static int opened_kind = 0;

// Gives the character number to ask the rasterizer for, or 0 when there is none. It depends on
// opened_kind, so open_font has to run before a TrueType font's codes are mapped.
std::uint16_t char_number(std::uint32_t unicode) {
  if (opened_kind == 0x2000) return unicode <= 0xFFFE ? static_cast<std::uint16_t>(unicode) : 0;
  // The code set is read at most once per run, and a failed read is remembered too.
  static int state = 0;  // 0 unread, 1 read, -1 not available
  if (state == 0) state = vp::codeset_read(vp::installed_codeset_path()) == 0 ? 1 : -1;
  // A value the code set does not map falls through to the glyph names below, just as when the set
  // could not be read.
  if (state == 1)
    if (const std::int32_t c = vp::codeset_code1_for_unicode(unicode); c > 0) return static_cast<std::uint16_t>(c);
  // Without the installed code set, the standard glyph name of the
  // Latin-1 character gives its number.
  if (unicode > 0xFF) return 0;
  const auto name = vp::latin1_glyph_name(static_cast<std::uint8_t>(unicode));
  return name ? vp::fr::fs_glyph_char_number(*name) : 0;
}

// Returns 0 on success, 1 when the font cannot be read or written, and 2 for arguments it does not
// accept.
int mkres(const std::vector<std::string>& a) {
#ifndef VOKDEV_FREETYPE
  (void)a;
  std::fprintf(stderr, "vokdev font mkres: built without FreeType\n");
  return 1;
#else
  if (a.size() < 3) return 2;
  bool packed = false, fallbacks = false;
  std::int32_t typeface = 1000;
  for (std::size_t i = 3; i < a.size(); ++i) {
    if (a[i] == "--form" && i + 1 < a.size()) {
      packed = a[++i] == "packed";
      if (!packed && a[i] != "plain") return 2;
    } else if (a[i] == "--typeface" && i + 1 < a.size()) {
      typeface = static_cast<std::int32_t>(std::strtol(a[++i].c_str(), nullptr, 10));
    } else if (a[i] == "--fallbacks") {
      fallbacks = true;
    } else {
      return 2;
    }
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, a[1].c_str(), 0, &face)) {
    std::fprintf(stderr, "vokdev font mkres: cannot read %s\n", a[1].c_str());
    return 1;
  }
  const double scale = 8782.0 / face->units_per_EM;
  FontData font;
  // Keyed by character number, which both sorts the characters and finds duplicates.
  std::map<std::uint16_t, Glyph> glyphs;
  for (std::uint32_t u = 0x20; u <= 0xFF; ++u) {
    // Leaves out 0x7F to 0x9F, the control characters between the two printable ranges.
    if (u > 0x7E && u < 0xA0) continue;
    const FT_UInt gi = FT_Get_Char_Index(face, u);
    if (gi == 0) continue;
    char name[64] = {};
    std::uint16_t number = 0;
    // The font's own glyph name decides the number first; the mapping from Unicode is used only
    // when the name is missing or gives 0.
    if (FT_HAS_GLYPH_NAMES(face) && FT_Get_Glyph_Name(face, gi, name, sizeof name) == 0)
      number = vp::fr::fs_glyph_char_number(name);
    if (number == 0) number = char_number(u);
    // Unscaled loading gives the outline and the advance in the font's units, which scale then
    // converts to design units.
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
    const int advance = static_cast<int>(std::lround(static_cast<double>(face->glyph->advance.x) * scale));
    // Blanks do not become characters of the file. Only U+0020 sets the space width; the no-break
    // space is skipped without a trace.
    if (number == 812 || u == 0x20 || u == 0xA0) {
      if (u == 0x20) font.space = advance;
      continue;
    }
    // When two Unicode values lead to the same number, the lower one, met first, keeps it.
    if (number == 0 || glyphs.count(number)) continue;
    Builder b;
    b.scale = scale;
    Walk w{&b};
    FT_Outline_Funcs funcs{w_move, w_line, w_conic, w_cubic, 0, 0};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
    if (w.open) b.close();
    Glyph g;
    g.number = number;
    g.advance = advance;
    g.contours = std::move(b.contours);
    glyphs[number] = std::move(g);
  }
  // The map is walked in rising order, which gives FontData its sorted list.
  for (auto& [n, g] : glyphs) font.glyphs.push_back(std::move(g));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  const std::string file = "f" + std::to_string(typeface) + ".fnt";
  if (!write_font(font, a[2], file, packed, typeface, fallbacks)) {
    std::fprintf(stderr, "vokdev font mkres: cannot write into %s\n", a[2].c_str());
    return 1;
  }
  std::printf("characters %zu file %s\n", font.glyphs.size(), file.c_str());
  return 0;
#endif
}

// ---- the rasterizer's requests ----------------------------------------------------------

namespace {

struct Session {
  std::int32_t left0 = 0, left1 = 0;
  bool ok = false;
};

// The kind bits of a font file by its name's ending (0 when none fits).
int file_kind(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // The ending is compared in lower case, so "A.TTF" is taken like "a.ttf". A name without a dot
  // has no kind.
  const std::string ext = dot == std::string::npos ? "" : vm::base::lower(name.substr(dot + 1));
  if (ext == "pfb" || ext == "pfa" || ext == "t1") return 0x1000;
  if (ext == "ttf") return 0x2000;
  return 0;
}

// Opens the rasterizer on DIR (DIR:TYPEFACE) or on the folder of a font
// file and makes the request current.
int open_font(const std::string& spec, int ppem, double degrees, int mode, Session& s) {
  // The request points at the characters of file, so the strings are static to outlast this call.
  // A second call overwrites them.
  static std::string dir, file;
  int kind = 0;
  std::int32_t typeface = 0;
  struct stat st_buf {};
  if (::stat(spec.c_str(), &st_buf) == 0 && S_ISREG(st_buf.st_mode) && (kind = file_kind(spec)) != 0) {
    opened_kind = kind;
    const std::size_t slash = spec.rfind('/');
    dir = slash == std::string::npos ? "." : spec.substr(0, slash);
    file = slash == std::string::npos ? spec : spec.substr(slash + 1);
  } else {
    // The last colon divides the two parts, so the folder name may itself contain colons.
    const std::size_t colon = spec.rfind(':');
    if (colon == std::string::npos) {
      std::fprintf(stderr, "vokdev font: FONT is DIR:TYPEFACE or a .pfb, .pfa, .t1 or .ttf file\n");
      return -1;
    }
    dir = spec.substr(0, colon);
    typeface = static_cast<std::int32_t>(std::strtol(spec.c_str() + colon + 1, nullptr, 10));
  }
  vp::fr::fri_init();
  // Taken before the font is set, so the use that bitmap reports includes what selecting the font
  // took from the pools.
  s.left0 = vp::fr::fr_pool_left(0);
  s.left1 = vp::fr::fr_pool_left(1);
  vp::fr::RasterConfig c;
  c.directory_dir = dir;
  c.font_dir = dir;
  if (int st = vp::fr::fri_configure(c)) return st;
  if (int st = vp::fr::fri_enter()) return st;
  vp::fr::FontRequest r;
  r.typeface = typeface;
  if (kind != 0) r.source = file.c_str();
  // The request's size for PPEM pixels at 72 dpi: eighths of a point for a
  // font file; for a resident font, the size at which its em of 8782
  // design units spans PPEM pixels.
  const auto size = static_cast<std::int16_t>(kind != 0 ? 8 * ppem : std::lround(ppem * 5080000.0 / (72.0 * 8782.0)));
  // For 24 pixels a font file asks for 8 * 24 = 192, a resident font for 192.82 rounded to 193.
  r.vsize = r.hsize = size;
  const double rad = degrees * M_PI / 180.0;
  // Fixed point with 65536 as 1: 90 degrees gives cosine 0 and sine 65536.
  r.rot_cos = static_cast<std::int32_t>(std::lround(std::cos(rad) * 65536));
  r.rot_sin = static_cast<std::int32_t>(std::lround(std::sin(rad) * 65536));
  r.xres = r.yres = 72;
  r.symset = 0;
  // The kind bits from file_kind share this word with the mode, which is cut to its low four bits
  // so that it cannot touch them.
  r.flags = static_cast<std::uint16_t>(0x80 | kind | (mode & 0xF));
  if (int st = vp::fr::fri_set_font(r)) return st;
  if (int st = vp::fr::fr_font_changed(r)) return st;
  s.ok = true;
  return 0;
}

void print_bitmap(std::uint32_t code, vp::fr::BitmapRecord& b) {
  // The record stores the width less one and so cannot express zero; an image without rows is
  // printed with width 0.
  const int width = b.head.rows ? b.width_minus_1 + 1 : 0, rows = b.head.rows;
  // Sixteenths of a pixel to whole pixels, halves upward. Flooring keeps this even below zero: 24
  // gives 2, -8 gives 0, -9 gives -1.
  const auto div16 = [](std::int32_t v) { return static_cast<int>(std::floor((v + 8) / 16.0)); };
  std::printf("glyph %u left %d top %d width %d rows %d\n", code, div16(b.x_origin), div16(b.y_origin), width, rows);
  std::string row;
  for (int y = 0; y < rows; ++y) {
    row.assign(static_cast<std::size_t>(width), '0');
    // Rows lie bpr bytes apart, whatever the width, and the leftmost pixel is the highest bit: x
    // 10 is bit 0x20 of byte 1.
    const std::uint8_t* r = b.bits() + static_cast<std::size_t>(y) * b.head.bpr;
    for (int x = 0; x < width; ++x)
      if (r[x >> 3] & (0x80 >> (x & 7))) row[static_cast<std::size_t>(x)] = '1';
    std::printf("%s\n", row.c_str());
  }
}

// Converts the arguments from "from" up to but not including "to". Base 0 takes 65 and 0x41 alike,
// and reads a leading 0 as octal.
std::vector<std::uint32_t> codes_of(const std::vector<std::string>& a, std::size_t from, std::size_t to) {
  std::vector<std::uint32_t> v;
  for (std::size_t i = from; i < to; ++i)
    v.push_back(static_cast<std::uint32_t>(std::strtoul(a[i].c_str(), nullptr, 0)));
  return v;
}

}  // namespace

int bitmap(const std::vector<std::string>& a) {
  if (a.size() < 6) return 2;
  std::size_t end = a.size();
  bool stats = false;
  // --stats is recognised only as the last argument, and end then keeps it out of the codes.
  if (a.back() == "--stats") stats = true, --end;
  if (a[3] != "hint" && a[3] != "nohint") return 2;
  vp::fr::fs_hints_enabled = a[3] == "hint";
  Session s;
  char* past = nullptr;
  const long ppem = std::strtol(a[2].c_str(), &past, 10);
  if (past == a[2].c_str() || *past || ppem < 1 || ppem > 10000) {
    std::fprintf(stderr, "vokdev font bitmap: PPEM %s is not a size from 1 to 10000\n", a[2].c_str());
    return 2;
  }
  if (int st = open_font(a[1], static_cast<int>(ppem), std::atof(a[4].c_str()), 0, s)) {
    std::printf("status %d\n", st);
    return 1;
  }
  int rc = 0;
  for (std::uint32_t u : codes_of(a, 5, end)) {
    vp::fr::CharImage* img = nullptr;
    const int st = vp::fr::fri_get_char(char_number(u), img, 0);
    if (st != 0) {
      std::printf("glyph %u status %d\n", u, st);
      // A blank is reported like any other status but does not make the command fail, and the
      // remaining codes are still tried.
      if (st != vp::fr::kBlankChar) rc = 1;
      continue;
    }
    // The record type follows from the mode given to open_font: this command passes 0 and reads a
    // bitmap, while path passes 1 by default and reads an outline.
    print_bitmap(u, *reinterpret_cast<vp::fr::BitmapRecord*>(img));
  }
  if (stats)
    std::printf("pool0 %d pool1 %d builds %ld hits %ld\n", s.left0 - vp::fr::fr_pool_left(0),
                s.left1 - vp::fr::fr_pool_left(1), vp::fr::fri_counters.builds, vp::fr::fri_counters.hits);
  vp::fr::fri_exit();
  return rc;
}

int path(const std::vector<std::string>& a) {
  if (a.size() < 4) return 2;
  std::size_t end = a.size();
  int mode = 1;
  // Six arguments are the least that leave one CODE beside FONT, PPEM and the option with its
  // value.
  if (a.size() >= 6 && a[a.size() - 2] == "--mode") {
    mode = std::atoi(a.back().c_str());
    end -= 2;
  }
  Session s;
  if (int st = open_font(a[1], std::atoi(a[2].c_str()), 0, mode, s)) {
    std::printf("status %d\n", st);
    return 1;
  }
  int rc = 0;
  for (std::uint32_t u : codes_of(a, 3, end)) {
    vp::fr::CharImage* img = nullptr;
    const int st = vp::fr::fri_get_char(char_number(u), img, 0);
    if (st != 0) {
      std::printf("glyph %u status %d\n", u, st);
      if (st != vp::fr::kBlankChar) rc = 1;
      continue;
    }
    auto& o = *reinterpret_cast<vp::fr::OutlineRecord*>(img);
    const int n = vp::fr::fs_outline_contours(o);
    std::printf("glyph %u adv %d contours %d\n", u, o.advance, n);
    // Converts to 64ths of the record's unit, halves upward: 24 with a unit of 16 gives 96.
    const auto v = [&](std::int32_t value, int unit) {
      return static_cast<long>(std::floor(static_cast<double>(value) * 64.0 / unit + 0.5));
    };
    for (int i = 0; i < n; ++i) {
      const vp::fr::OutlineContour c = vp::fr::fs_outline_contour(o, i);
      const std::int32_t* p = c.xy;
      for (int k = 0; k < c.steps; ++k) {
        const int code = c.codes[k];
        // Codes 0 and 1 (M and L) take one point, 2 (Q) two and 3 (C) three; p must advance by the
        // same count to reach the next step.
        const int np = code == 0 || code == 1 ? 1 : code;
        std::printf("%c", "MLQC"[code & 3]);
        for (int j = 0; j < np; ++j) std::printf(" %ld %ld", v(p[2 * j], o.x_unit), v(p[2 * j + 1], o.y_unit));
        std::printf("\n");
        p += 2 * np;
      }
    }
  }
  vp::fr::fri_exit();
  return rc;
}

int advance(const std::vector<std::string>& a) {
  if (a.size() < 3) return 2;
  Session s;
  if (int st = open_font(a[1], 24, 0, 0, s)) {
    std::printf("status %d\n", st);
    return 1;
  }
  for (std::uint32_t u : codes_of(a, 2, a.size()))
    std::printf("glyph %u adv %d\n", u, vp::fr::fr_char_width(char_number(u)));
  vp::fr::fri_exit();
  return 0;
}

namespace {

// The outside rasterizer on the same font file and codes: the glyphs
// loaded hinted (TrueType by its classic interpreter) and rendered to one
// bit.
class Anchor {
 public:
  Anchor(const std::string& path, int ppem) {
#ifdef VOKDEV_FREETYPE
    // On either early return ok_ stays false, and bench then times only its own side.
    if (FT_Init_FreeType(&lib_)) return;
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(lib_, "truetype", "interpreter-version", &interpreter);
    if (FT_New_Face(lib_, path.c_str(), 0, &face_)) return;
    // A width of 0 makes FreeType use the height for both.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem));
    ok_ = true;
#else
    (void)path, (void)ppem;
#endif
  }
  ~Anchor() {
#ifdef VOKDEV_FREETYPE
    // The face goes before the library, since closing the library also frees the faces opened from
    // it.
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
#endif
  }
  // A copy would free the same FreeType handles a second time.
  Anchor(const Anchor&) = delete;
  Anchor& operator=(const Anchor&) = delete;
  bool ok() const { return ok_; }
  void run(const std::vector<std::uint32_t>& codes, long repeat) {
#ifdef VOKDEV_FREETYPE
    for (long r = 0; r < repeat; ++r)
      for (std::uint32_t u : codes)
        if (FT_Load_Char(face_, u, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT) == 0)
          FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO);
#else
    (void)codes, (void)repeat;
#endif
  }

 private:
  bool ok_ = false;
#ifdef VOKDEV_FREETYPE
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
#endif
};

template <class F>
double seconds_of(F&& f) {
  // The steady clock cannot be set back during a run, so a span is never negative.
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int bench(const std::vector<std::string>& a) {
  if (a.size() != 6) return 2;
  Session s;
  const int ppem = std::atoi(a[2].c_str());
  if (int st = open_font(a[1], ppem, 0, 0, s)) {
    std::printf("status %d\n", st);
    return 1;
  }
  const std::uint32_t first = static_cast<std::uint32_t>(std::strtoul(a[3].c_str(), nullptr, 0));
  const std::uint32_t last = static_cast<std::uint32_t>(std::strtoul(a[4].c_str(), nullptr, 0));
  const long repeat = std::strtol(a[5].c_str(), nullptr, 10);
  std::vector<std::uint16_t> numbers;
  std::vector<std::uint32_t> codes;
  // Both ends are included. The mapping is done here so that the timed loops do not pay for it:
  // numbers serve our side, codes the outside one.
  for (std::uint32_t u = first; u <= last; ++u) numbers.push_back(char_number(u)), codes.push_back(u);
  const long n = repeat * static_cast<long>(numbers.size());
  const auto ours = [&] {
    for (long r = 0; r < repeat; ++r)
      for (std::uint16_t c : numbers) {
        vp::fr::CharImage* img = nullptr;
        vp::fr::fri_make_char(c, img, 0);
        // Each image is freed as soon as it is built, so repeated passes do not fill the cache.
        // img stays null when nothing was built.
        if (img) vp::fr::fr_cache_free(img);
      }
  };
  // A font file is timed beside the outside rasterizer in the same run,
  // the two taking turns, each keeping its best of five passes.
  Anchor anchor(file_kind(a[1]) != 0 ? a[1] : std::string(), ppem);
  const int passes = anchor.ok() ? 5 : 1;
  // Larger than any real time, so the first pass always replaces them.
  double sec = 1e300, other = 1e300;
  for (int p = 0; p < passes; ++p) {
    sec = std::min(sec, seconds_of(ours));
    if (anchor.ok()) other = std::min(other, seconds_of([&] { anchor.run(codes, repeat); }));
  }
  const auto rate = [&](double t) { return t > 0 ? static_cast<double>(n) / t : 0.0; };
  std::printf("glyphs %ld seconds %.6f per_second %.0f\n", n, sec, rate(sec));
  if (anchor.ok()) {
    std::printf("anchor glyphs %ld seconds %.6f per_second %.0f\n", n, other, rate(other));
    // Both sides ran the same n, so the ratio of rates is the inverse ratio of times: 0.2 s here
    // against 0.5 s there gives 2.5.
    std::printf("ratio %.3f\n", sec > 0 ? other / sec : 0.0);
  }
  vp::fr::fri_exit();
  return 0;
}

}  // namespace vokdev_font
