// Route systems:
//   vokdev route seek COVERAGE SYSTEM ROUTE          the record numbers of
//                                                     the route's sections
//   vokdev route extent COVERAGE SYSTEM ROUTE        "LOW HIGH"
//   vokdev route interval COVERAGE SYSTEM ROUTE [FROM TO [GAP]]
//                                                     "LOW HIGH" per range
//   vokdev route points COVERAGE SYSTEM ROUTE [FROM TO [JOIN TOL]]
//                                                     "MLO MHI N LENGTH" per
//                                                     line, then "X Y" per point
//   vokdev route run SCRIPT                          the route routines by
//                                                     their names
// Numbers print with %.17g. A failure prints "status S".
#include <cstdio>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"
#include "vokdev.hpp"
#include "voklib/route_sections.hpp"

namespace vokdev::route_script {
int run(const std::string& path);
}

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev route seek|extent COVERAGE SYSTEM ROUTE |\n"
               "       interval COVERAGE SYSTEM ROUTE [FROM TO [GAP]] |\n"
               "       points COVERAGE SYSTEM ROUTE [FROM TO [JOIN TOL]] | run SCRIPT\n");
  return 2;
}

int route(const std::vector<std::string>& a) {
  if (a.size() == 2 && a[0] == "run") return vokdev::route_script::run(a[1]);
  if (a.size() < 4) return usage();
  const std::string& op = a[0];
  const int rte = std::stoi(a[3]);
  const bool ranged = a.size() >= 6;
  const float from = ranged ? std::stof(a[4]) : -1.0e35f;
  const float to = ranged ? std::stof(a[5]) : 1.0e35f;
  int chan = 0, st = 0;
  vok::SECOPN(chan, vm::CFStr(a[1]), vm::CFStr(a[2]), 1, st);
  if (st != 0) {
    std::printf("status %d\n", st);
    return 1;
  }
  if (op == "seek" && a.size() == 4) {
    int first = 0, rec = 0;
    vok::RTESEK(chan, rte, first, st);
    vok::SecRecord r;
    if (st == 0)
      for (vok::SECRD(chan, rec, r, st); st == 0; vok::SECRD(chan, rec, r, st)) std::printf("%d\n", rec);
    else std::printf("status %d\n", st);
  } else if (op == "extent" && a.size() == 4) {
    float lo = 0, hi = 0;
    vok::SECEX2(chan, rte, lo, hi, st);
    std::printf("%.17g %.17g\n", lo, hi);
  } else if (op == "interval" && (a.size() == 4 || a.size() == 6 || a.size() == 7)) {
    const float gap = a.size() == 7 ? std::stof(a[6]) : 0.0f;
    vok::EVTRST();
    for (;;) {
      float lo = 0, hi = 0;
      vok::EVTINT(chan, rte, from, to, gap, 0, lo, hi, st);
      if (st != 0) break;
      std::printf("%.17g %.17g\n", lo, hi);
    }
    if (st != 1) std::printf("status %d\n", st);
  } else if (op == "points" && (a.size() == 4 || a.size() == 6 || a.size() == 8)) {
    const int join = a.size() == 8 ? std::stoi(a[6]) : 0;
    const double tol = a.size() == 8 ? std::stod(a[7]) : 0.0;
    int arcs = 0;
    vm::ARCOPN(arcs, vm::CFStr(a[1]), 1, 1, st);
    if (st != 0 || arcs < 1) {
      std::printf("status %d\n", st != 0 ? st : -1);
      vok::SECCLS(chan);
      return 0;
    }
    vok::RTERST();
    std::vector<double> xy(2 * vok::kRoutePiecePoints);
    for (;;) {
      float mlo = 0, mhi = 0;
      int n = 0;
      double length = 0;
      vok::EVTPTS(chan, arcs, rte, from, to, join, tol, 0, mlo, mhi, xy, n, length, st);
      if (st != 0) break;
      std::printf("%.17g %.17g %d %.17g\n", mlo, mhi, n, length);
      for (int i = 0; i < n; ++i)
        std::printf("%.17g %.17g\n", xy[static_cast<std::size_t>(2 * i)], xy[static_cast<std::size_t>(2 * i + 1)]);
    }
    if (st != 1) std::printf("status %d\n", st);
    vm::ARCCLS(arcs);
  } else {
    vok::SECCLS(chan);
    return usage();
  }
  vok::SECCLS(chan);
  return 0;
}

}  // namespace

VOKDEV_COMMAND("route", route,
               "seek|extent|interval|points COVERAGE SYSTEM ROUTE [FROM TO [GAP | JOIN TOL]] | run SCRIPT");
