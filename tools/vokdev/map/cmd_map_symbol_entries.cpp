// The routines of "vokdev map run" of line symbols, leaders, markers, graph
// limits, route classes, shade setters, overposting blocks, the figure
// generator, colour models, marker primitive buffers and clipping, pattern
// bitmaps and the colour map. Points are [X Y ...] arrays; a colour is
// three numbers or an [array] of three. A pattern bitmap is a handle
// (bitmap_alloc hands it back as @N).
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "map_script.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/kernel.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/picdir.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/marker_buffer.hpp"
#include "vplib/symbols/marker_clip.hpp"
#include "vplib/symbols/overposting.hpp"
#include "vplib/symbols/pattern.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"
#include "vplib/symdraw/graph_limits.hpp"
#include "vplib/symdraw/route_class.hpp"

namespace {

using gkscript::Call;

using mapscript::half;
using mapscript::pairs;
std::vector<float> floats(Call& c) {
  std::vector<float> v = c.reals();
  return v;
}
// Two [arrays] of the same length: xs and ys.
void coordinates(Call& c, std::vector<float>& xs, std::vector<float>& ys) {
  xs = c.reals();
  ys = c.reals();
  if (xs.size() != ys.size()) throw std::runtime_error("as many ys as xs were expected");
}
void out_colour(Call& c, const vp::Colour& w) { c.out_array(std::vector<std::int32_t>(w.begin(), w.end())); }

// A colour search of one match space: R G B: index distance.
template <int (*Search)(int, int, int, float&)>
void colour_search(Call& c) {
  const vp::Colour w = c.colour();
  float d = 0;
  c.out(Search(w[0], w[1], w[2], d));
  c.out(d);
}

// Three reals in, three out (the colour models).
template <void (*F)(float, float, float, float&, float&, float&)>
void model(Call& c) {
  const float a = c.real(), b = c.real(), d = c.real();
  float x = 0, y = 0, z = 0;
  F(a, b, d, x, y, z);
  c.out(x);
  c.out(y);
  c.out(z);
}
// A colour word to three components and a tint.
template <void (*F)(const vp::ColourWord&, float&, float&, float&, float&, std::int32_t&)>
void components(Call& c) {
  const vp::Colour w = c.colour();
  float x = 0, y = 0, z = 0, tint = 0;
  std::int32_t st = 0;
  F(w, x, y, z, tint, st);
  c.out(x);
  c.out(y);
  c.out(z);
  c.out(tint);
  c.out(st);
}

// The pattern bitmaps the script made, kept for the run.
std::deque<vp::Bitmap>& bitmaps() {
  static std::deque<vp::Bitmap> kept;
  return kept;
}
void out_bytes(Call& c, const vp::Bitmap& b) {
  const std::size_t n = static_cast<std::size_t>(std::max(b.bytes_per_row, 0) * std::max(b.height, 0));
  c.out_array(b.data ? std::vector<int>(b.data, b.data + n) : std::vector<int>{});
}
std::vector<unsigned char> bytes(Call& c) {
  std::vector<unsigned char> out;
  for (double v : c.array()) out.push_back(static_cast<unsigned char>(static_cast<int>(v) & 0xff));
  return out;
}
// BITMAP INVERTED ...: the four margins after the call.
void out_margins(Call& c, int r, int l, int rt, int t, int b) {
  c.out(r);
  c.out(l);
  c.out(rt);
  c.out(t);
  c.out(b);
}

vp::CrossingList& crossing_list() {
  static vp::CrossingList list;
  return list;
}
void out_crossing(Call& c, const vp::PolylineCrossing& e) {
  c.out(e.segment);
  c.out(e.parameter);
  c.out(e.kind);
  c.out(e.x);
  c.out(e.y);
}
vp::XYList xy_list(Call& c) {
  const std::vector<float> p = c.reals();
  if (p.size() % 2 != 0 || p.size() / 2 > static_cast<std::size_t>(vp::XYList::kMax))
    throw std::runtime_error("up to 500 points as [X Y ...] were expected");
  vp::XYList l;
  for (std::size_t i = 0; i < p.size(); i += 2) vp::XY_Insert(l, p[i], p[i + 1]);
  return l;
}
void out_xy(Call& c, const vp::XYList& l) {
  std::vector<float> p;
  for (int i = 0; i < l.count(); ++i) {
    p.push_back(l.x[static_cast<std::size_t>(i)]);
    p.push_back(l.y[static_cast<std::size_t>(i)]);
  }
  c.out_array(p);
}
std::vector<vp::RingRange> ring_ranges(Call& c, int n) {
  const std::vector<std::int32_t> r = c.ints();
  std::vector<vp::RingRange> rings;
  for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
    if (r[i] < 1 || r[i + 1] < r[i] || r[i + 1] > n) throw std::runtime_error("a ring outside the points");
    rings.push_back({r[i], r[i + 1]});
  }
  return rings;
}
// A line-symbol drawer: its parameter vector, pattern, pen and line.
template <void (*F)(std::span<const float>, std::string_view, float, int, std::span<const double>)>
void drawer(Call& c) {
  const std::vector<float> p = c.reals();
  const std::string pattern = c.text();
  const float pen = c.real();
  const std::vector<double> xy = pairs(c);
  F(p, pattern, pen, half(xy), xy);
  c.out(0);
}
vp::Bitmap* bitmap_of(Call& c) {
  vp::Bitmap* b = c.handle<vp::Bitmap>();
  if (!b) throw std::runtime_error("a bitmap (@N) was expected");
  return b;
}

}  // namespace

namespace {

// Line symbols, leaders, markers, graph limits, route classes, shade
// setters and overposting blocks.
gkscript::Table symbol_entries() {
  // clang-format off
  return {
      {"CLNDEL", [](Call& c) { vp::CLNDEL(c.integer()); c.out(0); }},
      {"CLNFIX", [](Call& c) { vp::CLNFIX(); c.out(0); }},
      {"CLNGCL", [](Call& c) { vp::Colour w{}; vp::CLNGCL(w); out_colour(c, w); }},
      {"CLNWED", [](Call& c) { vp::CLNWED(c.integer()); c.out(0); }},
      // DBLLIN [P ...] "PATTERN" PEN [X Y ...], and the same for the other
      // drawers; HRDLIN takes its device dash pattern last.
      {"DBLLIN", drawer<vp::DBLLIN>},
      {"HZDLIN", drawer<vp::HZDLIN>},
      {"DOTLIN", drawer<vp::DOTLIN>},
      {"MRKLIN", drawer<vp::MRKLIN>},
      {"HRDLIN", [](Call& c) {
         const std::vector<float> p = c.reals();
         const std::string pattern = c.text();
         const float pen = c.real();
         const std::vector<double> xy = pairs(c);
         vp::HRDLIN(p, pattern, pen, half(xy), xy, c.integer());
         c.out(0);
       }},
      // ---- leaders ----
      // DRWARW [X Y ...] LENGTH ANGLE STYLE FILL POSITION
      {"DRWARW", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         const float length = c.real(), angle = c.real();
         const int style = c.integer(), fill = c.integer(), position = c.integer();
         vp::DRWARW(half(xy), xy, length, angle, style, fill, position);
         c.out(0);
       }},
      // LDRLIN [X Y ...]: status [points]
      {"LDRLIN", [](Call& c) {
         std::vector<double> xy = pairs(c);
         int st = 0;
         vp::LDRLIN(half(xy), xy, st);
         c.out(st);
         c.out_array(xy);
       }},
      // ---- markers and kernel utilities ----
      {"GRAIN", [](Call& c) { vp::GRAIN(c.real()); c.out(0); }},
      {"MARKER", [](Call& c) {
         const float x = c.real(), y = c.real();
         vp::MARKER(x, y, c.integer());
         c.out(0);
       }},
      {"MRKANG", [](Call& c) { vp::MRKANG(c.real()); c.out(0); }},
      {"MRKFNT", [](Call& c) { vp::MRKFNT(c.integer()); c.out(0); }},
      // MRKMSK MODE SIZE [COLOUR]
      {"MRKMSK", [](Call& c) {
         const int mode = c.integer();
         const float size = c.real();
         vp::MRKMSK(mode, size, c.colour());
         c.out(0);
       }},
      {"MRKSIZ", [](Call& c) {
         const float w = c.real();
         vp::MRKSIZ(w, c.real());
         c.out(0);
       }},
      // COMMOT [CODES]: the codes as one terminal line
      {"COMMOT", [](Call& c) {
         const std::vector<std::int32_t> codes = c.ints();
         vp::COMMOT(static_cast<int>(codes.size()), codes);
         c.out(0);
       }},
      // The terminal line: ASYOPN NAME: STATUS; ASYINP N: COUNT [CODES];
      // ASYOUT TEXT
      {"ASYOPN", [](Call& c) {
         int status = -1;
         vp::ASYOPN(c.text(), status);
         c.out(status);
       }},
      {"ASYINP", [](Call& c) {
         const int n = c.integer();
         if (n < 0 || n > 132) throw std::runtime_error("0 to 132 codes were expected");
         std::vector<std::int32_t> codes(static_cast<std::size_t>(n));
         int count = 0;
         vp::ASYINP(n, codes, count);
         c.out(count);
         c.out_array(std::vector<std::int32_t>(codes.begin(), codes.begin() + std::clamp(count, 0, n)));
       }},
      {"ASYOUT", [](Call& c) {
         const std::string t = c.text();
         vp::ASYOUT(static_cast<int>(t.size()), t);
         c.out(0);
       }},
      // HFENQ UNIT: [the twelve values]
      {"HFENQ", [](Call& c) {
         std::array<std::int32_t, 12> v{};
         vp::HFENQ(c.integer(), v);
         c.out_array(v);
       }},
      {"GARBC", [](Call& c) { vp::GARBC(); c.out(0); }},
      // ---- graph limits and picture names ----
      {"GRACLP", [](Call& c) { vp::GRACLP(c.integer()); c.out(0); }},
      {"GRAXTN", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         vp::GRAXTN(v[0], v[1], v[2], v[3]);
         c.out(0);
       }},
      {"VALGRA", [](Call& c) { c.out(vp::VALGRA(c.integer())); }},
      {"PIENAM", [](Call& c) {
         const int kind = c.integer(), number = c.integer();
         std::string name;
         int st = 0;
         vp::PIENAM(kind, number, name, st);
         c.out_text(name);
         c.out(st);
       }},
      // ---- route classes ----
      // AMIDPT [X Y ...]: segment x y
      {"AMIDPT", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         int seg = 0;
         double x = 0, y = 0;
         vp::AMIDPT(half(xy), xy, seg, x, y);
         c.out(seg);
         c.out(x);
         c.out(y);
       }},
      {"CLAGET", [](Call& c) { int cls = 0; vp::CLAGET(c.num(), cls); c.out(cls); }},
      {"SEGCLP", [](Call& c) {
         const float from = c.real(), to = c.real();
         float cf = 0, ct = 0;
         vp::SEGCLP(from, to, cf, ct);
         c.out(cf);
         c.out(ct);
       }},
      {"TRNDIS2", [](Call& c) {
         const double d = c.num(), x = c.num(), y = c.num();
         c.out(vp::TRNDIS2(d, x, y));
       }},
      // WEDPTS [X Y ...]: count [points kept]
      {"WEDPTS", [](Call& c) {
         std::vector<double> xy = pairs(c);
         int n = half(xy);
         vp::WEDPTS(xy, n);
         c.out(n);
         xy.resize(2 * static_cast<std::size_t>(std::clamp(n, 0, half(xy))));
         c.out_array(xy);
       }},
      // ---- shade setters and overposting blocks ----
      {"CSHPAT", [](Call& c) { vp::CSHPAT(c.integer()); c.out(0); }},
      {"CSHTRU", [](Call& c) { vp::CSHTRU(c.colour()); c.out(0); }},
      {"CSHTYP", [](Call& c) { vp::CSHTYP(c.integer()); c.out(0); }},
      // OVPBLK [XS] [YS] (at most five points)
      {"OVPBLK", [](Call& c) {
         const std::vector<double> xs = c.array(), ys = c.array();
         if (xs.size() != ys.size() || xs.size() > 5) throw std::runtime_error("up to five xs and as many ys");
         vp::OVPBLK(static_cast<int>(xs.size()), xs.data(), ys.data());
         c.out(0);
       }},
  };
  // clang-format on
}

// The figure generator and the colour models.
gkscript::Table figure_entries() {
  // clang-format off
  return {
      // DASHER [BREAKS] [X Y ...] [MAP]
      {"DASHER", [](Call& c) {
         const std::vector<std::int32_t> b = c.ints();
         const std::vector<double> xy = pairs(c);
         const std::vector<std::int32_t> m = c.ints();
         const std::vector<int> ib(b.begin(), b.end()), map(m.begin(), m.end());
         for (int i : ib)
           if (i < 1 || i > half(xy)) throw std::runtime_error("a break outside the points");
         vp::DASHER(static_cast<int>(ib.size()), ib, xy, map);
         c.out(0);
       }},
      {"DBLLER", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         vp::DBLLER(half(xy), xy);
         c.out(0);
       }},
      // TRACKS [BREAKS] [X Y ...] BAND OFFSET PEN KIND STYLE: count [a] [b]
      {"TRACKS", [](Call& c) {
         const std::vector<std::int32_t> b = c.ints();
         const std::vector<double> xy = pairs(c);
         const double band = c.num(), offset = c.num(), pen = c.num();
         const int kind = c.integer();
         const double style = c.num();
         const std::vector<int> ib(b.begin(), b.end());
         for (int i : ib)
           if (i < 1 || i > half(xy)) throw std::runtime_error("a break outside the points");
         std::vector<double> ea, eb;
         int nt = 0;
         vp::TRACKS(static_cast<int>(ib.size()), ib, xy, band, offset, pen, kind, style, ea, eb, nt);
         c.out(nt);
         c.out_array(ea);
         c.out_array(eb);
       }},
      {"CTXPLT", [](Call& c) {
         const std::string t = c.text();
         vp::CTXPLT(static_cast<int>(t.size()), t);
         c.out(0);
       }},
      // ---- colour models ----
      {"HLSVAL", [](Call& c) {
         const float a = c.real(), b = c.real();
         c.out(vp::HLSVAL(a, b, c.real()));
       }},
      {"HLSRGB", model<vp::HLSRGB>},
      {"HLSCMY", model<vp::HLSCMY>},
      {"RGBHLS", model<vp::RGBHLS>},
      {"HSVRGB", model<vp::HSVRGB>},
      {"HSVCMY", model<vp::HSVCMY>},
      {"RGBHSV", model<vp::RGBHSV>},
      {"CLRCMY", components<vp::CLRCMY>},
      {"CLRRGB", components<vp::CLRRGB>},
      // CMYCLR C M Y TINT: [word] status
      {"CMYCLR", [](Call& c) {
         const float cy = c.real(), m = c.real(), y = c.real(), tint = c.real();
         vp::Colour w{};
         std::int32_t st = 0;
         vp::CMYCLR(cy, m, y, tint, w, st);
         out_colour(c, w);
         c.out(st);
       }},
  };
  // clang-format on
}

// The marker primitive buffer and marker clipping.
gkscript::Table marker_entries() {
  // clang-format off
  return {
      {"MRKCPON", [](Call& c) {
         int d1 = 0, d2 = 0;
         vp::MRKCPON(d1, d2);
         c.out(d1);
         c.out(d2);
       }},
      // MRKCPOF DEV1 DEV2: the two device numbers put back
      {"MRKCPOF", [](Call& c) {
         const int d1 = c.integer(), d2 = c.integer();
         vp::MRKCPOF(d1, d2);
         c.out(0);
       }},
      // DRWDOT X Y SIZE COLOUR
      {"DRWDOT", [](Call& c) {
         const float x = c.real(), y = c.real(), size = c.real();
         vp::DRWDOT(x, y, size, c.colour());
         c.out(0);
       }},
      // GENDOT X Y SIZE: the size drawn
      {"GENDOT", [](Call& c) {
         const float x = c.real(), y = c.real();
         float size = c.real();
         vp::GENDOT(x, y, size);
         c.out(size);
       }},
      // CLOCAP: the kernel error number it left (15921 without a capture file)
      {"CLOCAP", [](Call& c) {
         vp::CLOCAP();
         c.out(vp::IERRNM(1));
       }},
      {"mrkbuf_set_origin", [](Call& c) {
         const double x = c.num();
         vp::mrkbuf_set_origin(x, c.num());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_add_polyline", [](Call& c) {
         const std::vector<float> p = floats(c);
         vp::mrkbuf_add_polyline(static_cast<int>(p.size() / 2), p);
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_add_polygon", [](Call& c) {
         const std::vector<float> p = floats(c);
         vp::mrkbuf_add_polygon(static_cast<int>(p.size() / 2), p);
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_add_circle", [](Call& c) {
         const float size = c.real();
         vp::mrkbuf_add_circle(size, c.colour());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_fillcolor", [](Call& c) {
         vp::mrkbuf_set_fillcolor(c.colour());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_linecolor", [](Call& c) {
         vp::mrkbuf_set_linecolor(c.colour());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_pensize", [](Call& c) {
         vp::mrkbuf_set_pensize(c.real());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_linecap", [](Call& c) {
         vp::mrkbuf_set_linecap(c.integer());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_fillpattern", [](Call& c) {
         vp::mrkbuf_set_fillpattern(c.integer());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_size", [](Call& c) {
         vp::mrkbuf_set_size(c.real());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_set_linejoin", [](Call& c) {
         vp::mrkbuf_set_linejoin(c.integer());
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      {"mrkbuf_free", [](Call& c) {
         vp::mrkbuf_free();
         c.out(static_cast<int>(vp::mrkbuf().items.size()));
       }},
      // mrkbuf_overlaps [XS] [YS] PX PY: result
      {"mrkbuf_overlaps", [](Call& c) {
         std::vector<float> xs, ys;
         coordinates(c, xs, ys);
         const float px = c.real(), py = c.real();
         int r = 0;
         vp::mrkbuf_overlaps(static_cast<int>(xs.size()), xs, ys, px, py, r);
         c.out(r);
       }},
      // mrkbuf_draw [XS] [YS] PX PY [FIRST LAST ...]: status (the polygon's
      // rings by their first and last point numbers)
      {"mrkbuf_draw", [](Call& c) {
         std::vector<float> xs, ys;
         coordinates(c, xs, ys);
         const float px = c.real(), py = c.real();
         const std::vector<vp::RingRange> rings = ring_ranges(c, static_cast<int>(xs.size()));
         int st = 0;
         vp::mrkbuf_draw(static_cast<int>(xs.size()), xs, ys, px, py, rings, static_cast<int>(rings.size()), st);
         c.out(st);
       }},
      // ---- marker clipping ----
      // mrkclip_segments_cross [AX1 AY1 AX2 AY2] [BX1 BY1 BX2 BY2]: result [x y] ta tb
      {"mrkclip_segments_cross", [](Call& c) {
         const std::vector<double> a = c.numbers(4), b = c.numbers(4);
         std::array<double, 2> p{};
         double ta = 0, tb = 0;
         c.out(vp::mrkclip_segments_cross({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, p, ta, tb));
         c.out_array(p);
         c.out(ta);
         c.out(tb);
       }},
      // mrkclip_point_inside [XS] [YS] X Y
      {"mrkclip_point_inside", [](Call& c) {
         std::vector<float> xs, ys;
         coordinates(c, xs, ys);
         const double x = c.num(), y = c.num();
         c.out(vp::mrkclip_point_inside(static_cast<int>(xs.size()), xs, ys, x, y));
       }},
      {"mrkclip_rotate_ring", [](Call& c) {
         std::vector<float> xs, ys;
         coordinates(c, xs, ys);
         vp::mrkclip_rotate_ring(static_cast<int>(xs.size()), xs, ys);
         c.out_array(xs);
         c.out_array(ys);
       }},
      {"mrkclip_kernel_value", [](Call& c) { c.out(vp::mrkclip_kernel_value(c.integer())); }},
      // mrkclip_list_init, _insert SEGMENT PARAMETER KIND X Y, _first,
      // _next, _after K: the run's one crossing list
      {"mrkclip_list_init", [](Call& c) { vp::mrkclip_list_init(crossing_list()); c.out(crossing_list().count); }},
      {"mrkclip_list_insert", [](Call& c) {
         vp::PolylineCrossing e;
         e.segment = c.integer();
         e.parameter = c.real();
         e.kind = static_cast<std::int16_t>(c.integer());
         e.x = c.real();
         e.y = c.real();
         vp::mrkclip_list_insert(crossing_list(), e);
         c.out(crossing_list().count);
       }},
      {"mrkclip_list_first", [](Call& c) {
         vp::PolylineCrossing e;
         c.out(vp::mrkclip_list_first(crossing_list(), e));
         out_crossing(c, e);
       }},
      {"mrkclip_list_next", [](Call& c) {
         vp::PolylineCrossing e;
         c.out(vp::mrkclip_list_next(crossing_list(), e));
         out_crossing(c, e);
       }},
      {"mrkclip_list_after", [](Call& c) {
         const int k = c.integer();
         if (k < 0 || k >= vp::CrossingList::kMax) throw std::runtime_error("an entry of the list was expected");
         c.out(vp::mrkclip_list_after(crossing_list(), k));
       }},
      // mrkclip_cross_polyline [LINE X Y ...] [X1 Y1 X2 Y2]: the crossing
      // list's count, the polygon edge's crossings with the line inserted
      {"mrkclip_cross_polyline", [](Call& c) {
         const vp::XYList line = xy_list(c);
         const std::vector<double> e = c.numbers(4);
         vp::mrkclip_cross_polyline(line, {e[0], e[1], e[2], e[3]}, crossing_list());
         c.out(crossing_list().count);
       }},
      // mrkclip_polyline [LINE X Y ...] [XS] [YS]: result [the line's points]
      {"mrkclip_polyline", [](Call& c) {
         vp::XYList line = xy_list(c);
         std::vector<float> xs, ys;
         coordinates(c, xs, ys);
         c.out(vp::mrkclip_polyline(crossing_list(), line, static_cast<int>(xs.size()), xs, ys));
         out_xy(c, line);
       }},
      // mrkclip_polygon [RING X Y ...] [XS] [YS] [FIRST LAST ...]
      {"mrkclip_polygon", [](Call& c) {
         const vp::XYList ring = xy_list(c);
         std::vector<float> xs, ys;
         coordinates(c, xs, ys);
         const std::vector<vp::RingRange> rings = ring_ranges(c, static_cast<int>(xs.size()));
         c.out(vp::mrkclip_polygon(ring, static_cast<int>(xs.size()), xs, ys, rings, static_cast<int>(rings.size())));
       }},
  };
  // clang-format on
}

// Pattern bitmaps and the colour map.
gkscript::Table bitmap_entries() {
  // clang-format off
  return {
      // bitmap_alloc WIDTH HEIGHT UNIT [BYTES]: result @bitmap
      {"bitmap_alloc", [](Call& c) {
         const int w = c.integer(), h = c.integer(), unit = c.integer();
         std::vector<unsigned char> data = c.next_is_text() ? std::vector<unsigned char>{} : bytes(c);
         vp::Bitmap& b = bitmaps().emplace_back();
         const int r = vp::bitmap_alloc(b, w, h, unit, nullptr);
         if (r == 0 && b.data) {
           const std::size_t n = static_cast<std::size_t>(std::max(b.bytes_per_row, 0) * std::max(b.height, 0));
           std::copy_n(data.begin(), std::min(n, data.size()), b.data);
         }
         c.out(r);
         c.out_handle(&b);
       }},
      {"bitmap_free", [](Call& c) { c.out(vp::bitmap_free(*bitmap_of(c))); }},
      {"bitmap_invert", [](Call& c) {
         vp::Bitmap& b = *bitmap_of(c);
         vp::bitmap_invert(b);
         out_bytes(c, b);
       }},
      // bitmap_margins @B INVERTED: result left right top bottom
      {"bitmap_margins", [](Call& c) {
         const vp::Bitmap& b = *bitmap_of(c);
         int l = 0, rt = 0, t = 0, bo = 0;
         const int r = vp::bitmap_margins(b, c.integer(), l, rt, t, bo);
         out_margins(c, r, l, rt, t, bo);
       }},
      // bitmap_pad @B INVERTED M: result left right top bottom [bytes]
      {"bitmap_pad", [](Call& c) {
         vp::Bitmap& b = *bitmap_of(c);
         const int inv = c.integer(), m = c.integer();
         int l = 0, rt = 0, t = 0, bo = 0;
         const int r = vp::bitmap_pad(b, inv, m, l, rt, t, bo);
         out_margins(c, r, l, rt, t, bo);
         out_bytes(c, b);
       }},
      {"bitmap_thicken", [](Call& c) {
         vp::Bitmap& b = *bitmap_of(c);
         const int inv = c.integer();
         c.out(vp::bitmap_thicken(b, inv, c.integer()));
         out_bytes(c, b);
       }},
      // bitmap_resize @B OLD-WIDTH NEW-WIDTH NEW-HEIGHT
      {"bitmap_resize", [](Call& c) {
         vp::Bitmap& b = *bitmap_of(c);
         const int ow = c.integer(), nw = c.integer(), nh = c.integer();
         c.out(vp::bitmap_resize(b, ow, nw, nh));
         out_bytes(c, b);
       }},
      {"patbm_alloc", [](Call& c) { c.out(vp::patbm_alloc(c.integer())); }},
      {"patbm_free", [](Call& c) { c.out(vp::patbm_free()); }},
      // patbm_set N WIDTH HEIGHT [BYTES]
      {"patbm_set", [](Call& c) {
         const int n = c.integer(), w = c.integer(), h = c.integer();
         const std::vector<unsigned char> data = bytes(c);
         if (w < 0 || h < 0 || data.size() < static_cast<std::size_t>(vp::pattern_row_bytes(w) * h))
           throw std::runtime_error("fewer bytes than the pattern's rows");
         c.out(vp::patbm_set(n, w, h, data));
       }},
      // patbm_get N FLAGS: result width height [bytes]
      {"patbm_get", [](Call& c) {
         const int n = c.integer(), flags = c.integer();
         std::vector<unsigned char> out(65536);
         int w = 0, h = 0;
         const int r = vp::patbm_get(n, flags, w, h, out);
         c.out(r);
         c.out(w);
         c.out(h);
         out.resize(r == 0 ? std::min(out.size(), static_cast<std::size_t>(vp::pattern_row_bytes(w) * std::max(h, 0)))
                           : 0);
         c.out_array(std::vector<int>(out.begin(), out.end()));
       }},
      // patbm_read_file PATH: result height width count
      {"patbm_read_file", [](Call& c) {
         std::vector<unsigned char> out(1 << 20);
         int h = 0, w = 0, count = 0;
         c.out(vp::patbm_read_file(c.text(), h, w, count, out));
         c.out(h);
         c.out(w);
         c.out(count);
       }},
      // The fixed-width-text forms: PATALC N, PATFRE, PATSET N WIDTH HEIGHT
      // [BYTES]: status, PATGET N FLAGS: status width height [bytes], PATRDF
      // "PATH" (blank-padded as a caller's field): status height width words.
      {"PATALC", [](Call& c) {
         vp::PATALC(c.integer());
         c.out(0);
       }},
      {"PATFRE", [](Call& c) {
         vp::PATFRE();
         c.out(0);
       }},
      {"PATSET", [](Call& c) {
         const int n = c.integer(), w = c.integer(), h = c.integer();
         const std::vector<unsigned char> data = bytes(c);
         if (w < 0 || h < 0 || data.size() < static_cast<std::size_t>(vp::pattern_row_bytes(w) * h))
           throw std::runtime_error("fewer bytes than the pattern's rows");
         int status = 0;
         vp::PATSET(n, w, h, data.data(), status);
         c.out(status);
       }},
      {"PATGET", [](Call& c) {
         const int n = c.integer(), flags = c.integer();
         std::vector<unsigned char> out(4096 * 4096 / 8);
         int w = 0, h = 0, status = 0;
         vp::PATGET(n, flags, w, h, out.data(), status);
         c.out(status);
         c.out(w);
         c.out(h);
         out.resize(status == 0 ? std::min(out.size(), static_cast<std::size_t>(vp::pattern_row_bytes(w) * std::max(h, 0)))
                                : 0);
         c.out_array(std::vector<int>(out.begin(), out.end()));
       }},
      {"PATRDF", [](Call& c) {
         const std::string path = c.text() + std::string(8, ' ');
         std::vector<std::int32_t> out(2048);
         int h = 0, w = 0, count = 0, status = 0;
         vp::PATRDF(vm::CFStr(path), h, w, count, out.data(), status);
         for (int v : {status, h, w, count}) c.out(v);
       }},
      // ---- the colour map ----
      // clrm_layout FIXED GREY CUBE TOTAL RESERVED MAX: result fixed grey cube total reserved
      {"clrm_layout", [](Call& c) {
         int f = c.integer(), g = c.integer(), cu = c.integer(), t = c.integer(), r = c.integer();
         const int m = c.integer();
         c.out(vp::clrm_layout(f, g, cu, t, r, m));
         for (int v : {f, g, cu, t, r}) c.out(v);
       }},
      // clrm_init FIXED CUBE TOTAL RESERVED MAX
      {"clrm_init", [](Call& c) {
         const int f = c.integer(), cu = c.integer(), t = c.integer(), r = c.integer(), m = c.integer();
         c.out(vp::clrm_init(f, cu, t, r, m));
       }},
      {"clrm_cube_count", [](Call& c) { c.out(vp::clrm_cube_count()); }},
      {"clrm_define", [](Call& c) {
         const int i = c.integer();
         const vp::Colour w = c.colour();
         c.out(vp::clrm_define(i, w[0], w[1], w[2]));
       }},
      {"clrm_define_slot0", [](Call& c) {
         const vp::Colour w = c.colour();
         c.out(vp::clrm_define_slot0(w[0], w[1], w[2]));
       }},
      {"clrm_alloc", [](Call& c) {
         const vp::Colour w = c.colour();
         c.out(vp::clrm_alloc(w[0], w[1], w[2]));
       }},
      {"clrm_release_unused", [](Call& c) { vp::clrm_release_unused(); c.out(0); }},
      {"clrm_get_default", [](Call& c) {
         int r = 0, g = 0, b = 0;
         vp::clrm_get_default(c.integer(), r, g, b);
         out_colour(c, {r, g, b});
       }},
      // clrm_match R G B, clrm_match_near R G B: index distance
      {"clrm_match", [](Call& c) {
         const vp::Colour w = c.colour();
         float d = 0;
         c.out(vp::clrm_match(w[0], w[1], w[2], d));
         c.out(d);
       }},
      {"clrm_match_near", [](Call& c) {
         const vp::Colour w = c.colour();
         float d = 0;
         c.out(vp::clrm_match_near(w[0], w[1], w[2], d));
         c.out(d);
       }},
      {"clrm_free_count", [](Call& c) { c.out(vp::clrm_free_count()); }},
      {"clrm_level_count", [](Call& c) { c.out(vp::clrm_level_count()); }},
      // clrm_alloc_many COUNT [R ...] [G ...] [B ...]: allocated [slots]
      {"clrm_alloc_many", [](Call& c) {
         const int count = c.integer();
         const auto bytes = [&c] {
           std::vector<std::uint8_t> v;
           for (std::int32_t x : c.ints()) v.push_back(static_cast<std::uint8_t>(std::clamp(x, 0, 255)));
           return v;
         };
         const std::vector<std::uint8_t> rs = bytes(), gs = bytes(), bs = bytes();
         std::vector<int> slots(std::min({rs.size(), gs.size(), bs.size()}), -1);
         const int n = vp::clrm_alloc_many(count, slots, rs, gs, bs);
         c.out(n);
         slots.resize(static_cast<std::size_t>(std::max(n, 0)));
         c.out_array(slots);
       }},
      {"clrm_release_all", [](Call& c) { vp::clrm_release_all(); c.out(0); }},
      {"CLRZRO", [](Call& c) {
         int r = 0, g = 0, b = 0;
         vp::CLRZRO(r, g, b);
         out_colour(c, {r, g, b});
       }},
      {"CLRDFL", [](Call& c) {
         int i = c.integer(), r = 0, g = 0, b = 0;
         vp::CLRDFL(i, r, g, b);
         out_colour(c, {r, g, b});
       }},
      // The searches of one match space: R G B: index distance
      {"clrm_match_2hsv", colour_search<vp::clrm_match_2hsv>},
      {"clrm_match_hsv", colour_search<vp::clrm_match_hsv>},
      {"clrm_match_rgb", colour_search<vp::clrm_match_rgb>},
      {"clrm_match_hue", colour_search<vp::clrm_match_hue>},
      {"clrm_near_2hsv", colour_search<vp::clrm_near_2hsv>},
      {"clrm_near_hsv", colour_search<vp::clrm_near_hsv>},
      {"clrm_near_rgb", colour_search<vp::clrm_near_rgb>},
      {"clrm_near_hue", colour_search<vp::clrm_near_hue>},
      {"clrm_prompt_space", [](Call& c) { vp::clrm_prompt_space(); c.out(vp::colour_map().match_space); }},
      {"int_log2", [](Call& c) { c.out(vp::int_log2(c.integer())); }},
      {"cube_root_floor", [](Call& c) { c.out(vp::cube_root_floor(c.integer())); }},
      // cmyk_to_rgb C M Y K: r g b
      {"cmyk_to_rgb", [](Call& c) {
         const int cy = c.integer(), m = c.integer(), y = c.integer(), k = c.integer();
         int r = 0, g = 0, b = 0;
         vp::cmyk_to_rgb(cy, m, y, k, r, g, b);
         c.out(r);
         c.out(g);
         c.out(b);
       }},
      // rgb_to_cmy R G B (reals 0..1): c m y
      {"rgb_to_cmy", [](Call& c) {
         const float r = c.real(), g = c.real(), b = c.real();
         float cy = 0, m = 0, y = 0;
         vp::rgb_to_cmy(r, g, b, cy, m, y);
         c.out(cy);
         c.out(m);
         c.out(y);
       }},
      // rgb_to_hsv R G B: h s v
      {"rgb_to_hsv", [](Call& c) {
         const vp::Colour w = c.colour();
         float h = 0, sa = 0, v = 0;
         vp::rgb_to_hsv(w[0], w[1], w[2], h, sa, v);
         c.out(h);
         c.out(sa);
         c.out(v);
       }},
  };
  // clang-format on
}

}  // namespace

const gkscript::Table& symbol_entry_routines() {
  static const gkscript::Table table =
      gkscript::joined({symbol_entries(), figure_entries(), marker_entries(), bitmap_entries()});
  return table;
}
