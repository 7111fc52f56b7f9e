// "vokdev font run SCRIPT": the font index and code set routines, the
// outline text engine's routines and entries, the rasterizer front's font
// transformation set-up and the scaler's number conversions and TrueType
// character mapping by their names, one call a line as "gk run" takes them.
// Character values are a "text" (its characters' codes) or an [array].
// fs_tt_select_cmap takes the cmap table as an [array] of its bytes or the
// "path" of a TrueType font file whose cmap table is read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "font_run.hpp"
#include "gk_script.hpp"
#include "vmbase/ftext.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/transform.hpp"
#include "resident.hpp"
#include "vplib/rasterizer/tt_cmap.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace vokdev {

namespace {

using gkscript::Call;

std::vector<std::uint32_t> values_of(Call& c) {
  std::vector<std::uint32_t> v;
  if (c.next_is_text()) {
    for (unsigned char ch : c.text()) v.push_back(ch);
  } else {
    for (std::int32_t x : c.ints()) v.push_back(static_cast<std::uint32_t>(x));
  }
  if (v.size() > static_cast<std::size_t>(vp::kOfMaxChars)) throw std::runtime_error("more than 1024 characters");
  return v;
}
std::vector<std::int32_t> words_of(Call& c) {
  const std::vector<std::uint32_t> v = values_of(c);
  return std::vector<std::int32_t>(v.begin(), v.end());
}
int count_of(const auto& v) { return static_cast<int>(v.size()); }
// A fixed-width text output.
struct Out {
  explicit Out(int width) : text(static_cast<std::size_t>(width), ' ') {}
  vm::FStr f() { return vm::FStr(text.data(), static_cast<int>(text.size())); }
  std::string str() { return f().str(); }
  std::string text;
};
// FONT-NUMBER KIND FILE, the answers of a font look-up.
void out_font(Call& c, int r, int kind, const std::string& file, int number) {
  c.out(r);
  c.out(kind);
  c.out_text(file);
  c.out(number);
}
std::vector<std::string> names_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    const std::string n = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!n.empty()) out.push_back(n);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// The cmap table of a TrueType file, read defensively: none when the file
// or its table directory does not hold one.
std::vector<std::uint8_t> cmap_of_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return at + 2 <= f.size() ? (f[at] << 8) | f[at + 1] : -1; };
  auto u32 = [&](std::size_t at) -> std::int64_t {
    if (at + 4 > f.size()) return -1;
    return (std::int64_t{f[at]} << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) | f[at + 3];
  };
  const int tables = u16(4);
  for (int i = 0; i < tables; ++i) {
    const std::size_t e = 12 + 16 * static_cast<std::size_t>(i);
    if (e + 16 > f.size()) break;
    if (f[e] != 'c' || f[e + 1] != 'm' || f[e + 2] != 'a' || f[e + 3] != 'p') continue;
    const std::int64_t off = u32(e + 8), len = u32(e + 12);
    if (off < 0 || len < 0 || static_cast<std::uint64_t>(off) + static_cast<std::uint64_t>(len) > f.size()) break;
    return std::vector<std::uint8_t>(f.begin() + off, f.begin() + off + len);
  }
  return {};
}
struct Cmap {
  std::vector<std::uint8_t> table;
  vp::fr::TtCmap cmap;
};
Cmap& kept_cmap() {
  static Cmap k;
  return k;
}

// The outline text entries of a text: VALUES KIND SIZE1 SIZE2 ...
struct TextCall {
  explicit TextCall(Call& c) : values(words_of(c)), kind(c.integer()) {}
  std::vector<std::int32_t> values;
  int kind;
};

// V UNITS THICKENING BIAS: a design value scaled on an axis of its own.
void scale_coord(Call& c, std::int32_t (*f)(std::int16_t, const vp::fr::AxisRecord&, int)) {
  const int v = c.integer();
  const double units = c.num(), thick = c.num();
  const int bias = c.integer();
  if (bias < 0 || bias > 3) throw std::runtime_error("a bias from 0 to 3 was expected");
  vp::fr::AxisRecord axis;
  vp::fr::fr_setup_axis(axis, units, thick);
  c.out(f(static_cast<std::int16_t>(v), axis, bias));
}
// The transformation set up: [m11 m12 m21 m22] orientation
void out_transform(Call& c) {
  const vp::fr::Transform& t = vp::fr::fr_transform;
  c.out_array(std::vector<double>{t.m11, t.m12, t.m21, t.m22});
  c.out(t.orientation);
}

// The points the engine hands its sink while a curve is flattened or
// turned, the current point set first; the engine's own sink and state are
// put back after the call.
std::vector<std::int32_t>& sunk() {
  static std::vector<std::int32_t> points;
  return points;
}
int sink_line(std::int32_t x, std::int32_t y) {
  sunk().insert(sunk().end(), {x, y});
  return 0;
}
int sink_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  sunk().insert(sunk().end(), {x1, y1, x2, y2, x3, y3});
  return 0;
}
template <class F>
void through_sink(Call& c, F call) {
  const vp::fr::EngineState saved = vp::fr::fs_state;
  vp::fr::fs_state.sink = {};
  vp::fr::fs_state.sink.line_to = &sink_line;
  vp::fr::fs_state.sink.cubic_to = &sink_cubic;
  vp::fr::fs_state.counting = false;
  vp::fr::fs_state.cur_x = c.integer();
  vp::fr::fs_state.cur_y = c.integer();
  sunk().clear();
  const int r = call();
  vp::fr::fs_state = saved;
  c.out(r);
  c.out_array(sunk());
}

// The font index and the code set.
gkscript::Table font_index_entries() {
  // clang-format off
  return {
      {"fontidx_read", [](Call& c) { c.out(vp::fontidx_read(c.text())); }},
      {"codeset_read", [](Call& c) { c.out(vp::codeset_read(c.text())); }},
      // fontidx_clear, codeset_clear: the number of fonts or code-set
      // entries left (0)
      {"fontidx_clear", [](Call& c) {
         vp::fontidx_clear();
         c.out(static_cast<double>(vp::fontidx_font_count()));
       }},
      {"codeset_clear", [](Call& c) {
         vp::codeset_clear();
         c.out(static_cast<double>(vp::codeset_size()));
       }},
      {"fontidx_build_typeface_table", [](Call& c) {
         std::size_t size = 0;
         const std::vector<std::uint8_t> t = vp::fontidx_build_typeface_table(size);
         c.out(static_cast<double>(size));
         c.out(static_cast<double>(t.size()));
       }},
      // fontidx_add_font KIND "NAME" "FILE" TYPEFACE ("" FILE: none)
      {"fontidx_add_font", [](Call& c) {
         const int kind = c.integer();
         const std::string name = c.text(), file = c.text();
         const int typeface = c.integer();
         c.out(vp::fontidx_add_font(kind, name, file.empty() ? nullptr : &file, static_cast<std::uint32_t>(typeface)));
       }},
      {"fontidx_add_variable", [](Call& c) {
         const std::string key = c.text();
         c.out(vp::fontidx_add_variable(key, c.text()));
       }},
      // fontidx_add_fontset "SET" "FONT" ("" : none)
      {"fontidx_add_fontset", [](Call& c) {
         const std::string set = c.text(), font = c.text();
         c.out(vp::fontidx_add_fontset(set.empty() ? nullptr : &set, font.empty() ? nullptr : &font));
       }},
      {"fontidx_find_font", [](Call& c) {
         int kind = 0, number = 0;
         std::string file;
         const int r = vp::fontidx_find_font(c.text(), kind, file, number);
         out_font(c, r, kind, file, number);
       }},
      {"fontidx_get_variable", [](Call& c) {
         const std::string font = c.text(), key = c.text();
         std::string value;
         c.out(vp::fontidx_get_variable(font, key, value));
         c.out_text(value);
       }},
      {"fontidx_font_at", [](Call& c) {
         std::string name, file;
         int kind = 0, number = 0;
         const int r = vp::fontidx_font_at(c.integer(), name, kind, file, number);
         out_font(c, r, kind, file, number);
         c.out_text(name);
       }},
      {"fontidx_font_variable_at", [](Call& c) {
         const int index = c.integer();
         std::string value;
         c.out(vp::fontidx_font_variable_at(index, c.text(), value));
         c.out_text(value);
       }},
      {"fontidx_name_defined", [](Call& c) { c.out(vp::fontidx_name_defined(c.text())); }},
      // fontidx_font_number INDEX: the number of the font at that place
      {"fontidx_font_number", [](Call& c) {
         const vp::FontEntry* f = vp::fontidx_font(static_cast<std::size_t>(std::max(c.integer(), 0)));
         if (!f) throw std::runtime_error("no font at that place");
         c.out(vp::fontidx_font_number(*f));
       }},
      {"fontidx_select_fontset", [](Call& c) {
         const std::vector<std::string> n = names_of(c.text());
         c.out(vp::fontidx_select_fontset(count_of(n), n));
       }},
      {"fontidx_fontset_member", [](Call& c) {
         int kind = 0, number = 0;
         std::string file;
         const int r = vp::fontidx_fontset_member(c.integer(), kind, file, number);
         out_font(c, r, kind, file, number);
       }},
      // codeset_add [BYTES] MEMBER CODE1 CODE2 COUNT
      {"codeset_add", [](Call& c) {
         std::vector<std::uint8_t> bytes;
         for (std::int32_t b : c.ints()) bytes.push_back(static_cast<std::uint8_t>(b & 0xff));
         const int member = c.integer(), code1 = c.integer(), code2 = c.integer(), count = c.integer();
         c.out(vp::codeset_add(bytes, member, code1, code2, count));
       }},
      // codeset_search "BYTES" | VALUE: the entry's place, -1 none
      {"codeset_search", [](Call& c) {
         if (c.next_is_text()) {
           const std::string t = c.text();
           const std::vector<std::uint8_t> b(t.begin(), t.end());
           c.out(static_cast<double>(vp::codeset_search_bytes(b)));
         } else {
           c.out(static_cast<double>(vp::codeset_search_value(static_cast<std::uint32_t>(c.integer()))));
         }
       }},
      {"codeset_member", [](Call& c) { c.out(vp::codeset_member(static_cast<std::uint32_t>(c.integer()))); }},
      {"codeset_font_code", [](Call& c) { c.out(vp::codeset_font_code(static_cast<std::uint32_t>(c.integer()))); }},
      {"fontidx_map_string", [](Call& c) {
         std::vector<std::uint32_t> v;
         c.out(vp::fontidx_map_string(c.text(), v));
         c.out_array(v);
       }},
      {"fontidx_unmap_string", [](Call& c) {
         const std::vector<std::uint32_t> v = values_of(c);
         std::string t;
         c.out(vp::fontidx_unmap_string(v, t));
         c.out_text(t);
       }},
      {"FIXNAM", [](Call& c) { Out t(64); int st = 0; vp::FIXNAM(c.integer(), t.f(), st); c.out(st); c.out_text(t.str()); }},
      {"FIXLBL", [](Call& c) { Out t(64); int st = 0; vp::FIXLBL(c.integer(), t.f(), st); c.out(st); c.out_text(t.str()); }},
      {"FIXPSN", [](Call& c) { Out t(64); int st = 0; vp::FIXPSN(c.integer(), t.f(), st); c.out(st); c.out_text(t.str()); }},
      {"FIXNUM", [](Call& c) { int n = 0, st = 0; vp::FIXNUM(c.text(), n, st); c.out(st); c.out(n); }},
      // FIXUNM [VALUES]: length "text"
      {"FIXUNM", [](Call& c) {
         const std::vector<std::int32_t> v = words_of(c);
         Out t(4 * vp::kOfMaxChars);
         int length = 0;
         vp::FIXUNM(count_of(v), v, length, t.f());
         c.out(length);
         c.out_text(t.str());
       }},
  };
  // clang-format on
}

// The outline text engine's state, metrics and outlines.
gkscript::Table outline_text_entries() {
  // clang-format off
  return {
      {"of_open", [](Call& c) { c.out(vp::of_open(c.integer())); }},
      {"of_set_resolution", [](Call& c) {
         const int x = c.integer();
         vp::of_set_resolution(x, c.integer());
         int rx = 0, ry = 0;
         vp::of_resolution(rx, ry);
         c.out(rx);
         c.out(ry);
       }},
      // of_get_state: codeset vsize hsize slant rotation spacing direction
      // point-mode expansion gap
      {"of_get_state", [](Call& c) {
         vp::OutlineTextState s;
         vp::of_get_state(s);
         for (double v : {double(s.codeset), double(s.vsize), double(s.hsize), double(s.slant), double(s.rotation),
                          double(s.spacing), double(s.direction), double(s.point_mode), double(s.expansion),
                          double(s.gap)})
           c.out(v);
       }},
      // of_put_state CODESET VSIZE HSIZE SLANT ROTATION SPACING DIRECTION
      // POINT-MODE EXPANSION GAP, in the order of_get_state gives them
      {"of_put_state", [](Call& c) {
         const std::vector<double> v = c.numbers(10);
         vp::OutlineTextState s;
         s.codeset = static_cast<std::int32_t>(v[0]);
         s.vsize = static_cast<float>(v[1]);
         s.hsize = static_cast<float>(v[2]);
         s.slant = static_cast<float>(v[3]);
         s.rotation = static_cast<float>(v[4]);
         s.spacing = static_cast<std::int32_t>(v[5]);
         s.direction = static_cast<std::int32_t>(v[6]);
         s.point_mode = static_cast<std::int32_t>(v[7]);
         s.expansion = static_cast<float>(v[8]);
         s.gap = static_cast<float>(v[9]);
         vp::of_put_state(s);
         c.out(0);
       }},
      {"of_close", [](Call& c) { c.out(vp::of_close()); }},
      {"of_select_fontset", [](Call& c) { c.out(vp::of_select_fontset(c.text())); }},
      // of_select_fonts "NAME" ... (up to 8 names; "" ends the list)
      {"of_select_fonts", [](Call& c) {
         std::vector<std::string> names;
         while (c.next_is_text() && names.size() < 8) names.push_back(c.text());
         c.out(vp::of_select_fonts(names));
       }},
      {"of_name_usable", [](Call& c) { c.out(vp::of_name_usable(c.text())); }},
      {"of_set_request", [](Call& c) {
         const int member = c.integer();
         c.out(vp::of_set_request(member, c.integer() != 0));
       }},
      // of_char_metrics VALUE: advance extent minimum
      {"of_char_metrics", [](Call& c) {
         double extent = 0, minimum = 0;
         c.out(vp::of_char_metrics(static_cast<std::uint32_t>(c.integer()), extent, minimum));
         c.out(extent);
         c.out(minimum);
       }},
      {"of_pair_kerns", [](Call& c) {
         const std::vector<std::uint32_t> v = values_of(c);
         std::vector<double> k(v.size() + 1);
         c.out(vp::of_pair_kerns(count_of(v), v, k));
         k.resize(v.size());
         c.out_array(k);
       }},
      // of_advances VALUES: result [positions] [offsets]
      {"of_advances", [](Call& c) {
         const std::vector<std::uint32_t> v = values_of(c);
         std::vector<double> pos(v.size() + 1), off(v.size() + 1);
         c.out(vp::of_advances(count_of(v), v, pos, off));
         c.out_array(pos);
         c.out_array(off);
       }},
      // of_fit WIDTH [POSITIONS]: result [positions]
      {"of_fit", [](Call& c) {
         const double width = c.num();
         std::vector<double> pos = c.array();
         if (pos.empty() || pos.size() > static_cast<std::size_t>(vp::kOfMaxChars) + 1)
           throw std::runtime_error("the count's positions and the end were expected");
         c.out(vp::of_fit(count_of(pos) - 1, width, pos));
         c.out_array(pos);
       }},
      // of_rotate [XS] [YS]
      {"of_rotate", [](Call& c) {
         std::vector<double> xs = c.array(), ys = c.array();
         if (xs.size() != ys.size()) throw std::runtime_error("as many ys as xs were expected");
         c.out(vp::of_rotate(count_of(xs), xs, ys));
         c.out_array(xs);
         c.out_array(ys);
       }},
      // of_char_positions VALUES WIDTH X0 Y0: result [xs] [ys]
      {"of_char_positions", [](Call& c) {
         const std::vector<std::uint32_t> v = values_of(c);
         const double w = c.num(), x0 = c.num(), y0 = c.num();
         std::vector<double> xs(v.size() + 1), ys(v.size() + 1);
         c.out(vp::of_char_positions(count_of(v), v, w, x0, y0, xs, ys));
         c.out_array(xs);
         c.out_array(ys);
       }},
      // of_text_extent VALUES WIDTH: result [xmin ymin xmax ymax]
      {"of_text_extent", [](Call& c) {
         const std::vector<std::uint32_t> v = values_of(c);
         const double w = c.num();
         std::array<double, 4> e{};
         c.out(vp::of_text_extent(count_of(v), v, w, e[0], e[1], e[2], e[3]));
         c.out_array(e);
       }},
      {"of_char_exists", [](Call& c) { c.out(vp::of_char_exists(static_cast<std::uint32_t>(c.integer()))); }},
      // of_replace_text "PATH" "OLD" "NEW": the path with OLD replaced
      {"of_replace_text", [](Call& c) {
         const std::string p = c.text(), o = c.text(), n = c.text();
         c.out_text(vp::of_replace_text(p, o, n));
       }},
      // of_char_loops MODE VALUE X Y: result count [points of each loop]
      {"of_char_loops", [](Call& c) {
         const int mode = c.integer();
         const auto value = static_cast<std::uint32_t>(c.integer());
         const double x = c.num(), y = c.num();
         std::vector<vp::GlyphPolygon> polys(vp::kOfMaxLoops);
         int count = 0;
         c.out(vp::of_char_loops(mode, value, x, y, count, polys));
         c.out(count);
         std::vector<int> points;
         for (int i = 0; i < std::clamp(count, 0, vp::kOfMaxLoops); ++i)
           points.push_back(polys[static_cast<std::size_t>(i)].points);
         c.out_array(points);
       }},
      {"of_char_box", [](Call& c) {
         const auto value = static_cast<std::uint32_t>(c.integer());
         const double x = c.num(), y = c.num();
         std::array<double, 4> b{};
         c.out(vp::of_char_box(value, x, y, b[0], b[1], b[2], b[3]));
         c.out_array(b);
       }},
      // of_box_outline VALUES WIDTH X0 Y0 STEPPED MARGIN: result [xs] [ys]
      {"of_box_outline", [](Call& c) {
         const std::vector<std::uint32_t> v = values_of(c);
         const double w = c.num(), x0 = c.num(), y0 = c.num();
         const bool stepped = c.integer() != 0;
         const double margin = c.num();
         std::vector<double> xs(vp::kOfMaxBoxPoints), ys(vp::kOfMaxBoxPoints);
         int n = 0;
         c.out(vp::of_box_outline(count_of(v), v, w, x0, y0, stepped, margin, n, xs, ys));
         xs.resize(static_cast<std::size_t>(std::clamp(n, 0, vp::kOfMaxBoxPoints)));
         ys.resize(xs.size());
         c.out_array(xs);
         c.out_array(ys);
       }},
      // of_char_bitmap VALUE X Y HALO: result left right top bottom
      {"of_char_bitmap", [](Call& c) {
         const auto value = static_cast<std::uint32_t>(c.integer());
         const double x = c.num(), y = c.num();
         vp::CharBitmap b;
         c.out(vp::of_char_bitmap(value, x, y, c.integer(), b));
         for (int v : {b.left, b.right, b.top, b.bottom}) c.out(v);
       }},
  };
  // clang-format on
}

// The outline text engine's entries.
gkscript::Table outline_engine_entries() {
  // clang-format off
  return {
      // The engine's entries.
      {"OFOPEN", [](Call& c) { int st = 0; vp::OFOPEN(st); c.out(st); }},
      {"OFCLOS", [](Call& c) { int st = 0; vp::OFCLOS(st); c.out(st); }},
      {"OFSRES", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         int st = 0;
         vp::OFSRES(x, y, st);
         c.out(st);
       }},
      {"OFSSYM", [](Call& c) { vp::OFSSYM(c.integer()); c.out(0); }},
      {"OFSALN", [](Call& c) { vp::OFSALN(c.integer()); c.out(0); }},
      {"OFFNTS", [](Call& c) { int st = 0; vp::OFFNTS(c.integer(), st); c.out(st); }},
      {"OFLDFN", [](Call& c) {
         const int n = c.integer();
         int st = 0;
         vp::OFLDFN(n, c.text(), st);
         c.out(st);
       }},
      {"OFSYEX", [](Call& c) { int r = 0; vp::OFSYEX(c.integer(), r); c.out(r); }},
      {"OFSDEV", [](Call& c) { vp::OFSDEV(c.integer()); c.out(vp::of_background().driver); }},
      {"OFSHOL", [](Call& c) { vp::OFSHOL(c.integer()); c.out(vp::of_background().hollow); }},
      // OFMEAS VALUES KIND SIZE1 SIZE2 SLANT ROTATION EXPANSION: status width
      {"OFMEAS", [](Call& c) {
         const TextCall t(c);
         const float s1 = c.real(), s2 = c.real(), slant = c.real(), rot = c.real(), exp = c.real();
         float width = 0;
         int st = 0;
         vp::OFMEAS(t.values, count_of(t.values), t.kind, s1, s2, slant, rot, exp, width, st);
         c.out(st);
         c.out(width);
       }},
      // OFCWID FIRST SECOND KIND SIZE1 SIZE2 SLANT EXPANSION: status width
      {"OFCWID", [](Call& c) {
         const int first = c.integer(), second = c.integer(), kind = c.integer();
         const float s1 = c.real(), s2 = c.real(), slant = c.real(), exp = c.real();
         float width = 0;
         int st = 0;
         vp::OFCWID(first, second, kind, s1, s2, slant, exp, width, st);
         c.out(st);
         c.out(width);
       }},
      // OFTEXT VALUES KIND SIZE1 SIZE2 ROTATION SLANT EXPANSION X Y UNIT: status
      {"OFTEXT", [](Call& c) {
         const TextCall t(c);
         const float s1 = c.real(), s2 = c.real(), rot = c.real(), slant = c.real(), exp = c.real();
         const float x = c.real(), y = c.real(), unit = c.real();
         int st = 0;
         vp::OFTEXT(t.values, count_of(t.values), t.kind, s1, s2, rot, slant, exp, x, y, unit, st);
         c.out(st);
       }},
      // OFTXRT VALUE SIZE1 SIZE2 ANGLE X Y: status
      {"OFTXRT", [](Call& c) {
         const int v = c.integer();
         const float s1 = c.real(), s2 = c.real(), angle = c.real(), x = c.real(), y = c.real();
         int st = 0;
         vp::OFTXRT(v, s1, s2, angle, x, y, st);
         c.out(st);
       }},
      // OFOUTL VALUES KIND SIZE1 SIZE2 ROTATION SLANT EXPANSION X Y
      {"OFOUTL", [](Call& c) {
         const TextCall t(c);
         const float s1 = c.real(), s2 = c.real(), rot = c.real(), slant = c.real(), exp = c.real();
         const float x = c.real(), y = c.real();
         vp::OFOUTL(t.values, count_of(t.values), t.kind, s1, s2, rot, slant, exp, x, y);
         c.out(0);
       }},
      // OFBMTX VALUES KIND SIZE1 SIZE2 ROTATION SLANT EXPANSION [COLOUR] X Y: status [colour]
      {"OFBMTX", [](Call& c) {
         const TextCall t(c);
         const float s1 = c.real(), s2 = c.real(), rot = c.real(), slant = c.real(), exp = c.real();
         vp::Colour colour = c.colour();
         const int x = c.integer(), y = c.integer();
         int st = 0;
         vp::OFBMTX(t.values, count_of(t.values), t.kind, s1, s2, rot, slant, exp, colour, x, y, st);
         c.out(st);
         c.out_array(colour);
       }},
      // OFWMTX VALUES KIND SIZE1 SIZE2 ROTATION SLANT EXPANSION X Y: status
      {"OFWMTX", [](Call& c) {
         const TextCall t(c);
         const int s1 = c.integer(), s2 = c.integer();
         const float rot = c.real(), slant = c.real(), exp = c.real();
         const int x = c.integer(), y = c.integer();
         int st = 0;
         vp::OFWMTX(t.values, count_of(t.values), t.kind, s1, s2, rot, slant, exp, x, y, st);
         c.out(st);
       }},
      // OFPSGL VALUES KIND SIZE1 SIZE2 ROTATION SLANT EXPANSION X Y WHAT: status
      {"OFPSGL", [](Call& c) {
         const TextCall t(c);
         const int s1 = c.integer(), s2 = c.integer();
         const float rot = c.real(), slant = c.real(), exp = c.real();
         const int x = c.integer(), y = c.integer(), what = c.integer();
         int st = 0;
         vp::OFPSGL(t.values, count_of(t.values), t.kind, s1, s2, rot, slant, exp, x, y, what, st);
         c.out(st);
       }},
      // OFBMPS VALUES KIND SIZE1 SIZE2 ROTATION SLANT EXPANSION [COLOUR] X Y DRIVER: status
      {"OFBMPS", [](Call& c) {
         const TextCall t(c);
         const int s1 = c.integer(), s2 = c.integer();
         const float rot = c.real(), slant = c.real(), exp = c.real();
         const vp::Colour colour = c.colour();
         const int x = c.integer(), y = c.integer(), driver = c.integer();
         int st = 0;
         vp::OFBMPS(t.values, count_of(t.values), t.kind, s1, s2, rot, slant, exp, colour, x, y, driver, st);
         c.out(st);
       }},
      // OFSSTA MODE HALO A1 A2 [BACKGROUND] [TEXT] UNIT CANVAS-HEIGHT DEVICE
      {"OFSSTA", [](Call& c) {
         const int mode = c.integer();
         const float halo = c.real(), a1 = c.real(), a2 = c.real();
         const vp::Colour back = c.colour(), text = c.colour();
         const float unit = c.real(), height = c.real(), device = c.real();
         vp::OFSSTA(mode, halo, a1, a2, back, text, unit, height, device);
         c.out(vp::of_background().mode);
       }},
  };
  // clang-format on
}

// The font transformation set-up, the scaler's numbers and the TrueType
// character map.
gkscript::Table transformation_entries() {
  // clang-format off
  return {
      // fr_setup_axis UNITS THICKENING: result units shift mantissa half
      {"fr_setup_axis", [](Call& c) {
         const double units = c.num(), thick = c.num();
         vp::fr::AxisRecord a;
         c.out(vp::fr::fr_setup_axis(a, units, thick));
         for (int v : {int(a.units), int(a.shift), int(a.mantissa), int(a.half)}) c.out(v);
       }},
      {"fr_setup_precision", [](Call& c) { c.out(vp::fr::fr_setup_precision(c.integer())); }},
      {"fr_precision_shift", [](Call& c) { c.out(vp::fr::fr_precision_shift(c.integer())); }},
      // fr_reorient CODE M11 M12 M21 M22: [the matrix turned for a
      // composite part's orientation code]
      {"fr_reorient", [](Call& c) {
         vp::fr::Transform t;
         t.orientation_code = c.integer();
         const std::vector<double> m = c.numbers(4);
         t.m11 = m[0];
         t.m12 = m[1];
         t.m21 = m[2];
         t.m22 = m[3];
         vp::fr::fr_reorient(t);
         c.out_array(std::vector<double>{t.m11, t.m12, t.m21, t.m22});
       }},
      // The font request TYPEFACE VSIZE HSIZE XRES YRES, over a font of no
      // kind of its own: result [matrix] orientation
      {"fr_build_matrix", [](Call& c) {
         vp::fr::FontRequest r = font_request(c);
         const double divisor = c.num();
         vp::fr::OpenFont f{};
         c.out(vp::fr::fr_build_matrix(r, divisor, f));
         out_transform(c);
       }},
      {"fr_setup_transform", [](Call& c) {
         vp::fr::FontRequest r = font_request(c);
         vp::fr::OpenFont f{};
         c.out(vp::fr::fr_setup_transform(r, f));
         out_transform(c);
       }},
      {"fr_select_font", [](Call& c) {
         vp::fr::FontRequest r = font_request(c);
         vp::fr::OpenFont f{};
         c.out(vp::fr::fr_select_font(r, f));
       }},
      {"fr_set_font", [](Call& c) {
         vp::fr::FontRequest r = font_request(c);
         vp::fr::OpenFont f{};
         c.out(vp::fr::fr_set_font(r, f));
       }},

      // ---- the scaler's numbers and the TrueType character map ----
      {"fs_fixed_to_float", [](Call& c) {
         const int v = c.integer();
         c.out(vp::fr::fs_fixed_to_float(v, static_cast<std::int16_t>(c.integer())));
       }},
      {"fs_float_to_fixed", [](Call& c) {
         std::int16_t shift = 0;
         c.out(vp::fr::fs_float_to_fixed(c.num(), shift));
         c.out(shift);
       }},
      // fs_flatten_quad X0 Y0 X1 Y1 X2 Y2, fs_flatten_cubic X0 Y0 X1 Y1 X2
      // Y2 X3 Y3, fs_resident_arc X0 Y0 AX AY BX BY ZX ZY: result [the
      // line ends handed on]; fs_quad_to_cubic X0 Y0 CX CY EX EY: result
      // [the cubic's two controls and end]
      {"fs_flatten_quad", [](Call& c) {
         through_sink(c, [&c] {
           const std::vector<double> v = c.numbers(4);
           return vp::fr::fs_flatten_quad(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
         });
       }},
      {"fs_flatten_cubic", [](Call& c) {
         through_sink(c, [&c] {
           const std::vector<double> v = c.numbers(6);
           return vp::fr::fs_flatten_cubic(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]));
         });
       }},
      {"fs_resident_arc", [](Call& c) {
         through_sink(c, [&c] {
           const std::vector<double> v = c.numbers(6);
           return vp::fr::fs_resident_arc(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]));
         });
       }},
      {"fs_quad_to_cubic", [](Call& c) {
         through_sink(c, [&c] {
           const std::vector<double> v = c.numbers(4);
           return vp::fr::fs_quad_to_cubic(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
         });
       }},
      // fs_t1_decrypt_charstring [BYTES]: [the bytes decrypted]
      {"fs_t1_decrypt_charstring", [](Call& c) {
         std::vector<std::uint8_t> b;
         for (std::int32_t v : c.ints()) b.push_back(static_cast<std::uint8_t>(v & 0xff));
         vp::fr::fs_t1_decrypt_charstring(b.data(), static_cast<std::uint32_t>(b.size()));
         c.out_array(b);
       }},
      // fs_scale_coord V UNITS THICKENING BIAS (and _std): the design value
      // scaled through the axis fr_setup_axis makes of UNITS and THICKENING
      {"fs_scale_coord", [](Call& c) { scale_coord(c, vp::fr::fs_scale_coord); }},
      {"fs_scale_coord_std", [](Call& c) { scale_coord(c, vp::fr::fs_scale_coord_std); }},
      {"fs_scale_product", [](Call& c) {
         const int a = c.integer(), b = c.integer(), d = c.integer();
         c.out(vp::fr::fs_scale_product(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                        static_cast<std::int16_t>(d)));
       }},
      // fs_res_box_merge [XMIN YMIN XMAX YMAX] [OTHER] DX DY: [the box grown
      // by OTHER moved by DX, DY]
      {"fs_res_box_merge", [](Call& c) {
         const std::vector<std::int32_t> b = c.ints(), o = c.ints();
         if (b.size() != 4 || o.size() != 4) throw std::runtime_error("two boxes of four values were expected");
         const int dx = c.integer(), dy = c.integer();
         std::array<std::int16_t, 4> box{}, other{};
         for (std::size_t i = 0; i < 4; ++i) {
           box[i] = static_cast<std::int16_t>(b[i]);
           other[i] = static_cast<std::int16_t>(o[i]);
         }
         vp::fr::fs_res_box_merge(box.data(), other.data(), static_cast<std::int16_t>(dx),
                                  static_cast<std::int16_t>(dy));
         c.out_array(box);
       }},
      {"fs_res_part_offset", [](Call& c) {
         const std::vector<std::int32_t> v = c.ints(4);
         c.out(vp::fr::fs_res_part_offset(static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1]),
                                          static_cast<std::int16_t>(v[2]), static_cast<std::int16_t>(v[3])));
       }},
      {"fs_res_to_device", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         c.out(vp::fr::fs_res_to_device(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
       }},
      // fs_res_to_device_general X Y: the packed device point by the matrix
      {"fs_res_to_device_general", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         c.out(vp::fr::fs_res_to_device_general(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
       }},
      // fs_res_from_device X Y: the packed design point
      {"fs_res_from_device", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         c.out(vp::fr::fs_res_from_device(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
       }},
      // fs_mul_shift A B: MANTISSA SHIFT
      {"fs_mul_shift", [](Call& c) {
         const int a = c.integer(), b = c.integer();
         const vp::fr::MulShift m = vp::fr::fs_mul_shift(a, static_cast<std::int16_t>(b));
         c.out(m.mantissa);
         c.out(m.shift);
       }},
      {"fs_trunc_short", [](Call& c) { c.out(vp::fr::fs_trunc_short(c.num())); }},
      {"fs_trunc_long", [](Call& c) { c.out(vp::fr::fs_trunc_long(c.num())); }},
      {"fs_safe_div", [](Call& c) {
         const double a = c.num();
         c.out(vp::fr::fs_safe_div(a, c.num()));
       }},
      // fs_tt_select_cmap "FONT.ttf" | [CMAP BYTES] PLATFORM ENCODING:
      // result format (the map kept for fs_tt_cmap_lookup)
      {"fs_tt_select_cmap", [](Call& c) {
         Cmap& k = kept_cmap();
         if (c.next_is_text()) {
           k.table = cmap_of_file(c.text());
         } else {
           k.table.clear();
           for (std::int32_t b : c.ints()) k.table.push_back(static_cast<std::uint8_t>(b & 0xff));
         }
         const int platform = c.integer(), encoding = c.integer();
         k.cmap = {};
         c.out(vp::fr::fs_tt_select_cmap(k.cmap, k.table, platform, encoding));
         c.out(k.cmap.format);
       }},
      // fs_tt_cmap_lookup CODE: the glyph index
      {"fs_tt_cmap_lookup", [](Call& c) {
         c.out(vp::fr::fs_tt_cmap_lookup(kept_cmap().cmap, static_cast<std::uint32_t>(c.integer())));
       }},
  };
  // clang-format on
}

const gkscript::Table& font_routines() {
  static const gkscript::Table table = gkscript::joined(
      {font_index_entries(), outline_text_entries(), outline_engine_entries(), transformation_entries()});
  return table;
}

}  // namespace

int font_run(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fputs("usage: vokdev font run SCRIPT\n", stderr);
    return 2;
  }
  return gkscript::run_file(args[1], "font", {&font_routines(), &font_front_routines(), &font_scaler_routines()});
}

}  // namespace vokdev
