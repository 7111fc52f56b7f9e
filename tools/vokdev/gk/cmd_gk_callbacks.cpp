// "vokdev gk run": the C interfaces behind the kernel's polygon and picture
// calls. The dicer (polydice_*) on its shared buffer; the rectangle clipper
// (rectclip_*) on polygons given as [x y x y ...] pairs, rings as pairs and
// [ring starts ... end]; the trapezoid decomposition (trapezoids_*) with each
// trapezoid's corners collected; the display's picture entries (picture_*).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/display_workstation.hpp"
#include "polydice/polydice.hpp"

namespace gkscript {
namespace {

// The script's [x y ...] pairs as a dicer polygon.
vp::DicePolygon dice_polygon(const std::vector<double>& pairs) {
  vp::DicePolygon p;
  p.count = static_cast<int>(pairs.size() / 2);
  p.capacity = p.count;
  for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
    p.pairs.push_back(static_cast<float>(pairs[k]));
    p.pairs.push_back(static_cast<float>(pairs[k + 1]));
  }
  return p;
}
void out_polygon(Call& c, const vp::DicePolygon& p) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(p.count, 0)) * 2, p.pairs.size());
  c.out(p.count);
  c.out_array(std::vector<float>(p.pairs.begin(), p.pairs.begin() + static_cast<std::ptrdiff_t>(n)));
}
vp::ClipBox clip_box(Call& c) {
  const std::vector<double> b = c.numbers(4);
  return vp::ClipBox{b[0], b[1], b[2], b[3]};
}
// Rings: the pairs and the start of each ring with the end last; starts
// out of order or beyond the points are refused.
vp::RingPolygon ring_polygon(Call& c) {
  vp::RingPolygon r;
  r.pts = c.array();
  for (double v : c.array()) r.starts.push_back(static_cast<int>(v));
  int last = 0;
  for (int s : r.starts) {
    if (s < last || s > r.points()) throw std::runtime_error("ring starts out of order or beyond the points");
    last = s;
  }
  return r;
}

// The corners of every trapezoid the decomposition hands over.
struct Corners {
  std::vector<std::int32_t> xs, ys;
  int count = 0;
};
// The rings of a clean-up: the count, the lengths used, then the x and y
// coordinates of the points kept.
template <class T>
void ring_result(Call& c, int r, const std::vector<int>& lens, const std::vector<T>& x, const std::vector<T>& y) {
  const std::size_t rings = static_cast<std::size_t>(std::max(r, 0));
  std::size_t points = 0;
  for (std::size_t k = 0; k < rings && k < lens.size(); ++k) points += static_cast<std::size_t>(std::max(lens[k], 0));
  points = std::min(points, x.size());
  c.out(r);
  c.out_array(std::vector<int>(lens.begin(), lens.begin() + static_cast<std::ptrdiff_t>(std::min(rings, lens.size()))));
  c.out_array(std::vector<T>(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(points)));
  c.out_array(std::vector<T>(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(points)));
}

template <class T, class F, class Read>
Routine clean_rings(F f, Read read) {
  return [f, read](Call& c) {
    std::vector<T> xy = (c.*read)(0);
    const int n = static_cast<int>(xy.size() / 2);
    std::array<int, 4> sw{};
    for (int& v : sw) v = c.integer();
    int r = 0;
    std::vector<int> lens(static_cast<std::size_t>(n / 3 + 1), 0);
    std::vector<T> x(static_cast<std::size_t>(n + n / 3 + 1), T{}), y(x);
    f(n, xy, r, lens, x, y, sw[0], sw[1], sw[2], sw[3]);
    ring_result(c, r, lens, x, y);
  };
}

void collect(int count, const std::int32_t* xs, const std::int32_t* ys, void* data) {
  auto* c = static_cast<Corners*>(data);
  ++c->count;
  c->xs.insert(c->xs.end(), xs, xs + count);
  c->ys.insert(c->ys.end(), ys, ys + count);
}
// NAME R [COUNTS] [X] [Y]: the counts must add up to the points given.
template <class F>
Routine trapezoids(F decompose) {
  return [decompose](Call& c) {
    const int r = c.integer();
    const std::vector<std::int32_t> counts = c.ints(), x = c.ints(), y = c.ints();
    long long total = 0;
    for (int k = 0; k < r && k < static_cast<int>(counts.size()); ++k) total += counts[static_cast<std::size_t>(k)];
    if (r < 0 || r > static_cast<int>(counts.size()) || total > static_cast<long long>(x.size()) ||
        total > static_cast<long long>(y.size()))
      throw std::runtime_error("the ring counts do not match the points");
    const std::vector<int> n(counts.begin(), counts.end());
    Corners corners;
    c.out(decompose(r, n, x, y, collect, &corners));
    c.out(corners.count);
    c.out_array(corners.xs);
    c.out_array(corners.ys);
  };
}

}  // namespace

const Table& callback_routines() {
  // clang-format off
  static const Table table{
      {"polydice_begin", [](Call& c) { int st = 0; vp::polydice_begin(st); c.out(st); }},
      {"polydice_addpt", [](Call& c) {
         const float x = c.real(), y = c.real();
         int st = 0;
         vp::polydice_addpt(x, y, st);
         c.out(st);
       }},
      {"polydice_close", [](Call& c) { int st = 0; vp::polydice_close(st); c.out(st); }},
      {"polydice_output", [](Call& c) {
         const int limit = c.integer();
         int st = 0;
         vp::polydice_output(limit, st);
         c.out(st);
       }},
      {"polydice_end", [](Call&) { vp::polydice_end(); }},
      // ARG: the caller's word handed on to the shade drawing.
      {"polydice_shade", [](Call& c) {
         int arg = c.integer(), st = 0;
         vp::polydice_shade(&arg, st);
         c.out(st);
       }},
      // ringclean_int [PAIRS] DEDUP KEEPCLOSE OUTERFIRST ORIENT (and
      // ringclean_real): the ring count, the lengths, the x and y arrays.
      {"ringclean_int", clean_rings<std::int32_t>(vp::ringclean_int, &Call::ints)},
      {"ringclean_real", clean_rings<float>(vp::ringclean_real, &Call::reals)},
      // rectclip_polygon [PAIRS] BOX REUSE: the clipped polygon, or "null".
      {"rectclip_polygon", [](Call& c) {
         vp::DicePolygon p = dice_polygon(c.array());
         const vp::ClipBox box = clip_box(c);
         const bool reuse = c.integer() != 0;
         vp::DicePolygon out;
         const vp::DicePolygon* got = vp::rectclip_polygon(p, box, reuse, out);
         if (!got) return c.out_text("null");
         out_polygon(c, *got);
       }},
      // rectclip_rings [PAIRS] [STARTS] BOX: the clipped rings, or "null".
      {"rectclip_rings", [](Call& c) {
         vp::RingPolygon r = ring_polygon(c);
         const vp::ClipBox box = clip_box(c);
         vp::RingPolygon out;
         const vp::RingPolygon* got = vp::rectclip_rings(r, box, out);
         if (!got) return c.out_text("null");
         c.out(got->rings());
         c.out_array(got->pts);
         c.out_array(got->starts);
       }},
      // rectclip_point_inside [PAIRS] [STARTS] X Y
      {"rectclip_point_inside", [](Call& c) {
         const vp::RingPolygon r = ring_polygon(c);
         const double x = c.num(), y = c.num();
         c.out(vp::rectclip_point_inside(r, x, y) ? 1 : 0);
       }},
      // rectclip_copy_bounds [PAIRS]: the copy and its enlarged box.
      {"rectclip_copy_bounds", [](Call& c) {
         const vp::DicePolygon p = dice_polygon(c.array());
         vp::DicePolygon copy;
         vp::ClipBox box;
         vp::rectclip_copy_bounds(p, copy, box);
         out_polygon(c, copy);
         c.out_array(std::vector<double>{box.xmin, box.ymin, box.xmax, box.ymax});
       }},
      {"trapezoids_from_deltas", trapezoids(vp::trapezoids_from_deltas)},
      {"trapezoids_from_rings", trapezoids(vp::trapezoids_from_rings)},
      {"picture_query", [](Call& c) { int flag = 0; mc::picture_query(flag); c.out(flag); }},
      // picture_begin X Y R BOX S RES DEV
      {"picture_begin", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         const float r = c.real();
         const std::vector<std::int32_t> b = c.ints(4);
         const std::array<int, 4> box{b[0], b[1], b[2], b[3]};
         const float s = c.real(), res = c.real(), dev = c.real();
         mc::picture_begin(x, y, r, box, s, res, dev);
       }},
      // picture_data N [WORDS]: at most the words given are read.
      {"picture_data", [](Call& c) {
         const int n = c.integer();
         const std::vector<std::int32_t> words = c.ints();
         if (n < 0 || n > static_cast<int>(words.size())) throw std::runtime_error("N is more than the words given");
         mc::picture_data(n, words);
       }},
      {"picture_end", [](Call&) { mc::picture_end(); }},
  };
  // clang-format on
  return table;
}

}  // namespace gkscript
