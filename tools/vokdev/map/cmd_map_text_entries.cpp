// The routines of "vokdev map run" that measure, place and plot text and
// annotation: text boxes and extents, text location, the text plotters,
// the user-interface hooks, the annotation lines and plotters, the
// point-in-polygon test, the neatline, leaders to text boxes and the
// graph window copy. Points are [X Y ...] arrays; an
// annotation record is given as its level, symbol, height, "text" and
// [points].
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "map_script.hpp"
#include "mapcomp/overposting.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/annotation_lines.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/offset.hpp"
#include "vplib/anndraw/coverage_annotation.hpp"
#include "vplib/annplot/annotation_plot.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/annput/annput.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/kernel.hpp"
#include "vplib/ldrsys/leader.hpp"
#include "vplib/mapsys/graph_copy.hpp"
#include "vplib/ntlsys/neatline.hpp"
#include "vplib/symbols/occupancy_grid.hpp"
#include "vplib/uio/uio.hpp"

namespace {

using gkscript::Call;

using mapscript::half;
using mapscript::pairs;
// "TEXT": the count and the text.
int count_of(const std::string& t) { return static_cast<int>(t.size()); }
std::vector<std::int32_t> codes_of(const std::string& t) { return std::vector<std::int32_t>(t.begin(), t.end()); }
template <class T>
void out_box(Call& c, const T& box) {
  c.out_array(std::vector<double>(box.begin(), box.end()));
}

// An annotation record: LEVEL SYMBOL HEIGHT "TEXT" [X Y ...].
std::unique_ptr<vm::AnnoRecord> anno_record(Call& c) {
  auto rec = std::make_unique<vm::AnnoRecord>();
  *rec = {};
  rec->level = c.integer();
  rec->symbol = c.integer();
  rec->height = c.num();
  const std::string text = c.text();
  if (text.size() > static_cast<std::size_t>(vm::kAnnoMaxChars)) throw std::runtime_error("a text over 320 characters");
  std::copy(text.begin(), text.end(), rec->text);
  rec->nchar = static_cast<std::int32_t>(text.size());
  const std::vector<double> xy = pairs(c);
  if (xy.size() > 2 * static_cast<std::size_t>(vm::kAnnoMaxPoints)) throw std::runtime_error("more than 520 points");
  std::copy(xy.begin(), xy.end(), rec->pts);
  rec->npts = half(xy);
  return rec;
}
std::array<std::int32_t, 3> colour3(Call& c) {
  const vp::Colour w = c.colour();
  return {w[0], w[1], w[2]};
}

// The room of a neatline's points.
constexpr int kNeatline = 489;

// The bit hooks the script sets print their calls.
int printed_get(int map, int bit) {
  std::printf("HOOK get %d %d\n", map, bit);
  return 0;
}
void printed_set(int map, int bit, int value) { std::printf("HOOK set %d %d %d\n", map, bit, value); }
void printed_not(int map) { std::printf("HOOK not %d\n", map); }

}  // namespace

const gkscript::Table& text_entry_routines() {
  // clang-format off
  static const gkscript::Table table = {
      // ---- text boxes and extents ----
      // CTXBOX "TEXT" MODE: [box] lines [line map words]
      {"CTXBOX", [](Call& c) {
         const std::string t = c.text();
         const int mode = c.integer();
         std::array<double, 4> box{};
         int lines = 0;
         vp::LineMap map{};
         vp::CTXBOX(count_of(t), t, mode, box, lines, map);
         out_box(c, box);
         c.out(lines);
         c.out_array(map);
       }},
      {"CTXENTBLK", [](Call& c) {
         const std::string t = c.text();
         std::array<double, 4> box{};
         vp::CTXENTBLK(count_of(t), t, box);
         out_box(c, box);
       }},
      {"CTXENT", [](Call& c) {
         const std::string t = c.text();
         std::array<double, 4> box{};
         mc::CTXENT(vm::CFStr(t), count_of(t), box);
         out_box(c, box);
       }},
      // CVA2R "DIGITS": value used
      {"CVA2R", [](Call& c) {
         const std::vector<std::int32_t> codes = codes_of(c.text());
         float v = 0;
         int used = 0;
         vp::CVA2R(static_cast<int>(codes.size()), codes, v, used);
         c.out(v);
         c.out(used);
       }},
      {"TYPENT", [](Call& c) {
         const std::string t = c.text();
         float a = 0, b = 0, d = 0, e = 0;
         vp::TYPENT(count_of(t), t, a, b, d, e);
         out_box(c, std::array<float, 4>{a, b, d, e});
       }},
      // TXTENT2 "TEXT" MODE: [x1 y1 x2 y2]
      {"TXTENT2", [](Call& c) {
         const std::string t = c.text();
         const int mode = c.integer();
         float a = 0, b = 0, d = 0, e = 0;
         vp::TXTENT2(count_of(t), t, mode, a, b, d, e);
         out_box(c, std::array<float, 4>{a, b, d, e});
       }},
      // TXTLOC X Y [BOX]: [box placed]
      {"TXTLOC", [](Call& c) {
         const double x = c.num(), y = c.num();
         const std::vector<double> b = c.numbers(4);
         std::array<double, 4> box{b[0], b[1], b[2], b[3]};
         vp::TXTLOC(x, y, box);
         out_box(c, box);
       }},
      // ---- text plotters ----
      {"ANNZZZ", [](Call& c) { vp::ANNZZZ(c.integer()); c.out(0); }},
      // BTXPLTV FIRST LAST "TEXT" ANGLE X Y ALONG: x y (CTXPLTV ... UPRIGHT)
      {"BTXPLTV", [](Call& c) {
         const int first = c.integer(), last = c.integer();
         const std::vector<std::int32_t> codes = codes_of(c.text());
         const double angle = c.num();
         double x = c.num(), y = c.num();
         const int along = c.integer();
         if (first < 1 || last > static_cast<int>(codes.size())) throw std::runtime_error("characters outside the text");
         vp::BTXPLTV(first, last, codes, angle, x, y, along);
         c.out(x);
         c.out(y);
       }},
      {"CTXPLTV", [](Call& c) {
         const int first = c.integer(), last = c.integer();
         const std::vector<std::int32_t> codes = codes_of(c.text());
         const double angle = c.num();
         double x = c.num(), y = c.num();
         const int upright = c.integer();
         if (first < 1 || last > static_cast<int>(codes.size())) throw std::runtime_error("characters outside the text");
         vp::CTXPLTV(first, last, codes, angle, x, y, upright);
         c.out(x);
         c.out(y);
       }},
      {"OVTEXT", [](Call& c) {
         const std::string t = c.text();
         vp::OVTEXT(count_of(t), t);
         c.out(0);
       }},
      // TXTPLT "TEXT" [X Y ...]
      {"TXTPLT", [](Call& c) {
         const std::string t = c.text();
         const std::vector<double> xy = pairs(c);
         vp::TXTPLT(t, count_of(t), half(xy), xy);
         c.out(0);
       }},
      // BTXPLT "TEXT" [X Y ...]: laid against the line's direction
      {"BTXPLT", [](Call& c) {
         const std::string t = c.text();
         const std::vector<double> xy = pairs(c);
         vp::BTXPLT(t, count_of(t), half(xy), xy);
         c.out(0);
       }},
      // ---- user-interface hooks ----
      {"CDRAW", [](Call& c) {
         const double x = c.num();
         vp::CDRAW(x, c.num());
         c.out(0);
       }},
      {"MAPANG", [](Call& c) { vp::MAPANG(c.num()); c.out(0); }},
      {"UIOREG", [](Call& c) { int st = 0; vp::UIOREG(st); c.out(st); }},
      {"UIOSUP", [](Call& c) { vp::UIOSUP(c.text()); c.out(0); }},
      // bithook_set KIND (1 get, 2 set, 3 not): hooks that print their calls;
      // bithook_set KIND 0 takes the hook away
      {"bithook_set", [](Call& c) {
         const int kind = c.integer();
         const bool on = c.integer() != 0;
         if (!on) vp::bithook_set(kind, vp::BitHook(kind, nullptr));
         else if (kind == 1) vp::bithook_set(kind, vp::BitHook(&printed_get));
         else if (kind == 2) vp::bithook_set(kind, vp::BitHook(&printed_set));
         else if (kind == 3) vp::bithook_set(kind, vp::BitHook(&printed_not));
         else throw std::runtime_error("a hook kind of 1, 2 or 3 was expected");
         c.out(0);
       }},
      {"bitget_hook", [](Call& c) {
         const int map = c.integer();
         c.out(vp::bitget_hook(map, c.integer()));
       }},
      {"bitset_hook", [](Call& c) {
         const int map = c.integer(), bit = c.integer();
         vp::bitset_hook(map, bit, c.integer());
         c.out(0);
       }},
      {"bitnot_hook", [](Call& c) { vp::bitnot_hook(c.integer()); c.out(0); }},
      // ---- annotation lines ----
      // ALONG [X Y ...] DISTANCE: index x y
      {"ALONG", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         const double d = c.num();
         int index = 0;
         double x = 0, y = 0;
         vm::ALONG(half(xy), xy.data(), d, index, x, y);
         c.out(index);
         c.out(x);
         c.out(y);
       }},
      {"AZMUTH", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         c.out(vm::AZMUTH(v[0], v[1], v[2], v[3]));
       }},
      // ANNFLP X0 Y0 [X Y ...]: [flipped points]
      {"ANNFLP", [](Call& c) {
         const double x0 = c.num(), y0 = c.num();
         const std::vector<double> xy = pairs(c);
         std::vector<double> out(xy.size() + 4);
         int m = 0;
         vm::ANNFLP(x0, y0, xy.data(), half(xy), out.data(), m);
         out.resize(2 * static_cast<std::size_t>(std::clamp(m, 0, static_cast<int>(out.size() / 2))));
         c.out_array(out);
       }},
      // ANNPLA [X Y ...] X0 Y0 "TEXT": status [points]
      {"ANNPLA", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         const double x0 = c.num(), y0 = c.num();
         const std::string t = c.text();
         std::vector<double> out(2 * (t.size() + 2) + xy.size() + 8);
         int m = 0, st = 0;
         vm::ANNPLA(xy.data(), half(xy), x0, y0, t, count_of(t), out.data(), m, st);
         c.out(st);
         out.resize(2 * static_cast<std::size_t>(std::clamp(m, 0, static_cast<int>(out.size() / 2))));
         c.out_array(out);
       }},
      // OFFGEN [X Y ...] STYLE DISTANCE PEN: status [points]
      {"OFFGEN", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         const double style = c.num(), d = c.num(), pen = c.num();
         const int room = 4 * half(xy) + 64;
         std::vector<double> out(2 * static_cast<std::size_t>(room));
         std::vector<int> map(static_cast<std::size_t>(room));
         int n = 0, st = 0;
         vm::OFFGEN(half(xy), xy.data(), style, d, pen, out.data(), room, n, map.data(), st);
         c.out(st);
         out.resize(2 * static_cast<std::size_t>(std::clamp(n, 0, room)));
         c.out_array(out);
       }},
      // SPLINE [X Y ...] STEP LIMIT: status [points]
      {"SPLINE", [](Call& c) {
         const std::vector<double> xy = pairs(c);
         const double step = c.num();
         const int limit = c.integer();
         if (limit < 0 || limit > 100000) throw std::runtime_error("a limit from 0 to 100000 was expected");
         std::vector<double> out(2 * static_cast<std::size_t>(limit) + 2);
         int m = 0, st = 0;
         vm::SPLINE(half(xy), xy.data(), step, limit, m, out.data(), st);
         c.out(st);
         out.resize(2 * static_cast<std::size_t>(std::clamp(m, 0, limit)));
         c.out_array(out);
       }},
      // ANNPLT MODE LEVEL SYMBOL HEIGHT "TEXT" [X Y ...] COLOUR-FLAG [COLOUR];
      // SANPLT ... with the reading angle before the colour flag
      {"ANNPLT", [](Call& c) {
         const int mode = c.integer();
         const auto rec = anno_record(c);
         const int flag = c.integer();
         vp::ANNPLT(mode, *rec, vp::annotation_words(rec->npts), flag, colour3(c));
         c.out(0);
       }},
      {"SANPLT", [](Call& c) {
         const int mode = c.integer();
         const auto rec = anno_record(c);
         const float reading = c.real();
         const int flag = c.integer();
         vp::SANPLT(mode, *rec, vp::annotation_words(rec->npts), reading, flag, colour3(c));
         c.out(0);
       }},
      // ANNCPL LEVEL SYMBOL HEIGHT "TEXT" [X Y ...] MARGIN PIECE: count
      // [outline points] [box]
      {"ANNCPL", [](Call& c) {
         const auto rec = anno_record(c);
         const double margin = c.num();
         const int piece = c.integer();
         std::vector<double> points(2 * 1010);
         std::array<double, 4> box{};
         int count = 0;
         vp::ANNCPL(*rec, margin, piece, count, points, box);
         points.resize(2 * static_cast<std::size_t>(std::clamp(count, 0, 1010)));
         c.out(count);
         c.out_array(points);
         c.out_array(box);
       }},
      // ANNTXT "COVERAGE" "SUBCLASS" "ITEM" [LEVELS] CHOICE READING SYMBOL
      // COLOUR-FLAG [COLOUR]: status
      {"ANNTXT", [](Call& c) {
         const std::string cover = c.text(), sub = c.text(), item = c.text();
         const std::vector<std::int32_t> levels = c.ints();
         const int choice = c.integer();
         const float reading = c.real();
         const int symbol = c.integer(), flag = c.integer();
         const std::array<std::int32_t, 3> colour = colour3(c);
         const std::vector<int> lv(levels.begin(), levels.end());
         int st = 0;
         vp::ANNTXT(vm::CFStr(cover), vm::CFStr(sub), vm::CFStr(item), lv, choice, reading, symbol, flag, colour, st);
         c.out(st);
       }},
      // PNTPLY [XS] [YS] PX PY: result
      {"PNTPLY", [](Call& c) {
         const std::vector<float> xs = c.reals(), ys = c.reals();
         if (xs.size() != ys.size()) throw std::runtime_error("as many ys as xs were expected");
         const float px = c.real(), py = c.real();
         int r = 0;
         vp::PNTPLY(xs, ys, static_cast<int>(xs.size()), px, py, r);
         c.out(r);
       }},
      // ---- the neatline ----
      {"NTLSET", [](Call& c) { int st = 0; vp::NTLSET(st); c.out(st); }},
      {"NTLNUD", [](Call& c) {
         const double v = c.num();
         c.out(vp::NTLNUD(v, c.integer()));
       }},
      // NTLBLD OFFSET: status [points] [sides]
      {"NTLBLD", [](Call& c) {
         const float offset = c.real();
         std::vector<double> pts(2 * kNeatline);
         std::vector<int> sides(kNeatline);
         int count = 0, st = 0;
         vp::NTLBLD(offset, count, pts, sides, st);
         c.out(st);
         const std::size_t n = static_cast<std::size_t>(std::clamp(count, 0, kNeatline));
         pts.resize(2 * n);
         sides.resize(n);
         c.out_array(pts);
         c.out_array(sides);
       }},
      // NTLPOL: status [xs] [ys]
      {"NTLPOL", [](Call& c) {
         std::vector<float> xs(kNeatline), ys(kNeatline);
         int n = kNeatline, st = 0;
         mc::NTLPOL(n, xs, ys, st);
         c.out(st);
         const std::size_t k = static_cast<std::size_t>(std::clamp(n, 0, kNeatline));
         xs.resize(k);
         ys.resize(k);
         c.out_array(xs);
         c.out_array(ys);
       }},
      // ---- leaders to text boxes and linked graph windows ----
      // LDRPOL X Y [XS] [YS]
      {"LDRPOL", [](Call& c) {
         const double x = c.num(), y = c.num();
         const std::vector<double> xs = c.array(), ys = c.array();
         if (xs.size() != ys.size()) throw std::runtime_error("as many ys as xs were expected");
         vp::LDRPOL(x, y, static_cast<int>(xs.size()), xs, ys);
         c.out(0);
       }},
      {"GRACPY", [](Call& c) { vp::GRACPY(); c.out(0); }},
  };
  // clang-format on
  return table;
}
