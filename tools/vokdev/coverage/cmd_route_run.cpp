// "vokdev route run SCRIPT": the route-system routines by their names, one
// a line, their inputs in order as in "gk run" (numbers, "texts", [boxes]);
// the outputs are printed after the name, points as one [x y ...] array.
// ARCOPN COVERAGE ACCESS KIND and ARCCLS CHAN open and close the arc channel
// that the point and visibility routines read.
#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/route_sections.hpp"
#include "voklib/route_state.hpp"

namespace vokdev::route_script {
namespace {

using gkscript::Call;
using gkscript::Table;

void out_record(Call& c, const vok::SecRecord& r) {
  c.out_array(std::vector<double>{double(r.route), double(r.arc), r.fmeas, r.tmeas, r.fpos, r.tpos});
}
// The points of a line: N pairs of the buffer.
void out_points(Call& c, const std::vector<double>& xy, int n) {
  const std::size_t k = std::min(xy.size(), static_cast<std::size_t>(std::max(n, 0)) * 2);
  c.out_array(std::vector<double>(xy.begin(), xy.begin() + static_cast<std::ptrdiff_t>(k)));
}

// A line of a route: MLO MHI POINTS N LENGTH STATUS
void out_line(Call& c, float mlo, float mhi, const std::vector<double>& xy, int n, double length, int st) {
  c.out(mlo);
  c.out(mhi);
  out_points(c, xy, n);
  c.out(n);
  c.out(length);
  c.out(st);
}

// SECOPN and SECOPN2 COVER RTESYS ACCESS: CHAN STATUS
gkscript::Routine section_open(void (*f)(int&, vm::CFStr, vm::CFStr, const int&, int&)) {
  return [f](Call& c) {
    const std::string cover = c.text(), system = c.text();
    const int access = c.integer();
    int chan = 0, st = 0;
    f(chan, vm::CFStr(cover), vm::CFStr(system), access, st);
    c.out(chan);
    c.out(st);
  };
}
// SECRDR and SECRDR2 CHAN REC: [route arc fmeas tmeas fpos tpos] STATUS
gkscript::Routine section_read_at(void (*f)(const int&, const int&, vok::SecRecord&, int&)) {
  return [f](Call& c) {
    const int chan = c.integer(), rec = c.integer();
    vok::SecRecord r;
    int st = 0;
    f(chan, rec, r, st);
    out_record(c, r);
    c.out(st);
  };
}
// SECRD and SECRD2 CHAN: REC [record] STATUS
gkscript::Routine section_read_next(void (*f)(const int&, int&, vok::SecRecord&, int&)) {
  return [f](Call& c) {
    int rec = 0, st = 0;
    vok::SecRecord r;
    f(c.integer(), rec, r, st);
    c.out(rec);
    out_record(c, r);
    c.out(st);
  };
}

const Table& routines() {
  // clang-format off
  static const Table table{
      {"SECOPN", section_open(vok::SECOPN)},
      {"SECOPN2", section_open(vok::SECOPN2)},
      {"SECCLS", [](Call& c) { vok::SECCLS(c.integer()); }},
      {"SECCLS2", [](Call& c) { vok::SECCLS2(c.integer()); }},
      {"SECREC", [](Call& c) { int n = 0; vok::SECREC(c.integer(), n); c.out(n); }},
      {"SECRDR", section_read_at(vok::SECRDR)},
      {"SECRDR2", section_read_at(vok::SECRDR2)},
      {"SECRD", section_read_next(vok::SECRD)},
      {"SECRD2", section_read_next(vok::SECRD2)},
      // SECVIS [route arc fmeas tmeas fpos tpos] ARCCHN ARCMAP MODE [BOX]:
      // RESULT STATUS, one section against the box
      {"SECVIS", [](Call& c) {
         const std::vector<double> v = c.numbers(6);
         vok::SecRecord s;
         s.route = static_cast<std::int32_t>(v[0]);
         s.arc = static_cast<std::int32_t>(v[1]);
         s.fmeas = static_cast<float>(v[2]);
         s.tmeas = static_cast<float>(v[3]);
         s.fpos = static_cast<float>(v[4]);
         s.tpos = static_cast<float>(v[5]);
         const int arcs = c.integer(), map = c.integer(), mode = c.integer();
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         int result = 0, st = 0;
         vok::SECVIS(s, arcs, map, mode, box, result, st);
         c.out(result);
         c.out(st);
       }},
      {"RTESEK", [](Call& c) {
         const int chan = c.integer(), route = c.integer();
         int first = 0, st = 0;
         vok::RTESEK(chan, route, first, st);
         c.out(first);
         c.out(st);
       }},
      // EVTSEC M1 M2 P1 P2 FROM TO: POSA POSB MLO MHI STATUS
      {"EVTSEC", [](Call& c) {
         const float m1 = c.real(), m2 = c.real(), p1 = c.real(), p2 = c.real(), from = c.real(), to = c.real();
         float posa = 0, posb = 0, mlo = 0, mhi = 0;
         int st = 0;
         vok::EVTSEC(m1, m2, p1, p2, from, to, posa, posb, mlo, mhi, st);
         for (double v : {double(posa), double(posb), double(mlo), double(mhi)}) c.out(v);
         c.out(st);
       }},
      // SECPTS ARCCHN ARCID POSA POSB: POINTS N LENGTH STATUS
      {"SECPTS", [](Call& c) {
         const int arcs = c.integer(), arc = c.integer();
         const float posa = c.real(), posb = c.real();
         std::vector<double> xy(2 * vok::kPortionPoints);
         int n = 0, st = 0;
         double length = 0;
         vok::SECPTS(arcs, arc, posa, posb, xy, n, length, st);
         out_points(c, xy, n);
         c.out(n);
         c.out(length);
         c.out(st);
       }},
      {"SECEX2", [](Call& c) {
         const int chan = c.integer(), route = c.integer();
         float lo = 0, hi = 0;
         int st = 0;
         vok::SECEX2(chan, route, lo, hi, st);
         c.out(lo);
         c.out(hi);
         c.out(st);
       }},
      // EVTINT CHAN ROUTE FROM TO GAP BITMAP: LOW HIGH STATUS
      {"EVTINT", [](Call& c) {
         const int chan = c.integer(), route = c.integer();
         const float from = c.real(), to = c.real(), gap = c.real();
         const int bitmap = c.integer();
         float lo = 0, hi = 0;
         int st = 0;
         vok::EVTINT(chan, route, from, to, gap, bitmap, lo, hi, st);
         c.out(lo);
         c.out(hi);
         c.out(st);
       }},
      {"EVTRST", [](Call&) { vok::EVTRST(); }},
      // EVTPTS CHAN ARCCHN ROUTE FROM TO JOIN TOL BITMAP: MLO MHI POINTS N LENGTH STATUS
      {"EVTPTS", [](Call& c) {
         const int chan = c.integer(), arcs = c.integer(), route = c.integer();
         const float from = c.real(), to = c.real();
         const int join = c.integer();
         const double tol = c.num();
         const int bitmap = c.integer();
         float mlo = 0, mhi = 0;
         std::vector<double> xy(2 * vok::kRoutePiecePoints);
         int n = 0, st = 0;
         double length = 0;
         vok::EVTPTS(chan, arcs, route, from, to, join, tol, bitmap, mlo, mhi, xy, n, length, st);
         out_line(c, mlo, mhi, xy, n, length, st);
       }},
      // RTEPTS CHAN ARCCHN ROUTE JOIN TOL BITMAP: as EVTPTS
      {"RTEPTS", [](Call& c) {
         const int chan = c.integer(), arcs = c.integer(), route = c.integer(), join = c.integer();
         const double tol = c.num();
         const int bitmap = c.integer();
         float mlo = 0, mhi = 0;
         std::vector<double> xy(2 * vok::kRoutePiecePoints);
         int n = 0, st = 0;
         double length = 0;
         vok::RTEPTS(chan, arcs, route, join, tol, bitmap, mlo, mhi, xy, n, length, st);
         out_line(c, mlo, mhi, xy, n, length, st);
       }},
      {"RTERST", [](Call&) { vok::RTERST(); }},
      // RTEVIS2 CHAN ARCCHN ARCMAP ROUTE MODE BOX: RESULT STATUS
      {"RTEVIS2", [](Call& c) {
         const int chan = c.integer(), arcs = c.integer(), arcmap = c.integer(), route = c.integer(),
                   mode = c.integer();
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         int result = 0, st = 0;
         vok::RTEVIS2(chan, arcs, arcmap, route, mode, box, result, st);
         c.out(result);
         c.out(st);
       }},
      {"EVTVQG", [](Call& c) { int flag = 0; vok::EVTVQG(flag); c.out(flag); }},
      {"ARCOPN", [](Call& c) {
         const std::string cover = c.text();
         const int access = c.integer(), kind = c.integer();
         int unit = 0, st = 0;
         vm::ARCOPN(unit, vm::CFStr(cover), access, kind, st);
         c.out(unit);
         c.out(st);
       }},
      {"ARCCLS", [](Call& c) { vm::ARCCLS(c.integer()); }},
  };
  // clang-format on
  return table;
}

}  // namespace

int run(const std::string& path) { return gkscript::run_file(path, "route run", {&routines()}); }

}  // namespace vokdev::route_script
