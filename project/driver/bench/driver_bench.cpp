// 1,000,000 points between two reference systems through the projection
// pair (axis transformations, the driver, the projection routines and the
// units), beside PROJ's C API on the same points in the same run: one call
// per point and one call for the whole array. Two pairs: geographic radians
// to UTM zone 14, and UTM zone 14 to a Lambert conformal conic in feet. The
// runs of ours and of the anchor alternate slice by slice, each side keeping
// its best per slice; the last lines are the ratios, ours over the
// whole-array call.
#include <proj.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "driver/driver.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"

namespace {

constexpr std::size_t kPoints = 1'000'000;
constexpr double kDeg = std::numbers::pi / 180.0;

// One comparison: our pair's two sides, PROJ's definition of the same road,
// and how the points are made.
struct Case {
  const char* name;
  const char* title;
  const char* pipeline;
  bool geographic_input;  // radians in; otherwise UTM zone 14 metres
};

constexpr Case kGeoUtm{"geo-utm", "geographic (radians) -> UTM zone 14", "+proj=utm +approx +zone=14 +ellps=clrk66",
                       true};
// UTM zone 14 to a Lambert conformal conic of the United States in feet,
// both on Clarke 1866.
constexpr Case kUtmLcc{"utm-lcc", "UTM zone 14 -> Lambert (feet)",
                       "+proj=pipeline +step +inv +proj=utm +approx +zone=14 +ellps=clrk66 "
                       "+step +proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=clrk66 +units=us-ft",
                       false};

prj::ProjectionDefinition utm_side() {
  prj::ProjectionDefinition utm;
  utm.Sys = 1;
  utm.Zone = 14;
  utm.Iunit = 2;
  utm.Idat = 1;
  return utm;
}

void install_pair(const Case& c) {
  prj::reset_pair();
  prj::ProjectionDefinition in, out;
  if (c.geographic_input) {
    in.Sys = 0;
    in.Iunit = 0;
    in.Idat = 1;
    out = utm_side();
  } else {
    in = utm_side();
    out.Sys = 4;
    out.Iunit = 1;
    out.Idat = 1;
    out.Pparm[2] = 330000;
    out.Pparm[3] = 450000;
    out.Pparm[4] = -960000;
    out.Pparm[5] = 230000;
  }
  int st = 0;
  prj::PRJINI(in, 1, st);
  prj::PRJINI(out, 2, st);
  prj::PRJDIR(1);
}

struct Points {
  std::vector<double> x, y;
};

// Random points of zone 14: geographic radians, or their UTM coordinates
// from PROJ.
Points make_points(const Case& c) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* utm = proj_create(ctx, "+proj=utm +approx +zone=14 +ellps=clrk66");
  std::mt19937_64 rng(20261221);
  std::uniform_real_distribution<double> lon(-102 * kDeg, -96 * kDeg), lat(25 * kDeg, 49 * kDeg);
  Points p;
  p.x.resize(kPoints);
  p.y.resize(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    const PJ_COORD g = proj_coord(lon(rng), lat(rng), 0, 0);
    const PJ_COORD q = c.geographic_input ? g : proj_trans(utm, PJ_FWD, g);
    p.x[i] = q.v[0];
    p.y[i] = q.v[1];
  }
  proj_destroy(utm);
  proj_context_destroy(ctx);
  return p;
}

int ours(const Points& p, std::vector<double>& x, std::vector<double>& y, std::size_t from = 0,
         std::size_t to = kPoints) {
  int failed = 0;
  for (std::size_t i = from; i < to; ++i) {
    std::array<double, 2> q{p.x[i], p.y[i]};
    int st = 0;
    prj::PRJPNT(q, st);
    failed += st != 0;
    x[i] = q[0];
    y[i] = q[1];
  }
  return failed;
}

struct Proj {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj;
  explicit Proj(const char* definition) : pj(proj_create(ctx, definition)) {}
  ~Proj() {
    proj_destroy(pj);
    proj_context_destroy(ctx);
  }
  Proj(const Proj&) = delete;
  Proj& operator=(const Proj&) = delete;
};

void per_point(PJ* pj, const Points& p, std::vector<double>& x, std::vector<double>& y, std::size_t from = 0,
               std::size_t to = kPoints) {
  for (std::size_t i = from; i < to; ++i) {
    const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p.x[i], p.y[i], 0, 0));
    x[i] = c.v[0];
    y[i] = c.v[1];
  }
}

void whole_array(PJ* pj, const Points& p, std::vector<double>& x, std::vector<double>& y, std::size_t from = 0,
                 std::size_t to = kPoints) {
  std::copy(p.x.begin() + static_cast<std::ptrdiff_t>(from), p.x.begin() + static_cast<std::ptrdiff_t>(to),
            x.begin() + static_cast<std::ptrdiff_t>(from));
  std::copy(p.y.begin() + static_cast<std::ptrdiff_t>(from), p.y.begin() + static_cast<std::ptrdiff_t>(to),
            y.begin() + static_cast<std::ptrdiff_t>(from));
  proj_trans_generic(pj, PJ_FWD, x.data() + from, sizeof(double), to - from, y.data() + from, sizeof(double), to - from,
                     nullptr, 0, 0, nullptr, 0, 0);
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs one comparison; returns ours over the whole-array call. The points
// go in 40 slices of 25,000; on each slice the three runs alternate seven
// times and each keeps its best, so that a burst of other work on the
// machine lands on one try of one side rather than on a whole pass.
double compare(const Case& c) {
  install_pair(c);
  const Points p = make_points(c);
  std::vector<double> x(kPoints), y(kPoints), px(kPoints), py(kPoints), ax(kPoints), ay(kPoints);
  Proj proj(c.pipeline);
  int failed = 0;
  double t_ours = 0, t_point = 0, t_array = 0;
  constexpr std::size_t kSlice = kPoints / 40;
  for (std::size_t from = 0; from < kPoints; from += kSlice) {
    const std::size_t to = std::min(kPoints, from + kSlice);
    double best_ours = 1e30, best_point = 1e30, best_array = 1e30;
    int slice_failed = 0;
    for (int run = 0; run < 7; ++run) {
      best_ours = std::min(best_ours, seconds([&] { slice_failed = ours(p, x, y, from, to); }));
      best_array = std::min(best_array, seconds([&] { whole_array(proj.pj, p, ax, ay, from, to); }));
      best_point = std::min(best_point, seconds([&] { per_point(proj.pj, p, px, py, from, to); }));
    }
    failed += slice_failed;
    t_ours += best_ours;
    t_array += best_array;
    t_point += best_point;
  }
  double worst = 0;
  for (std::size_t i = 0; i < kPoints; ++i) worst = std::max({worst, std::fabs(x[i] - ax[i]), std::fabs(y[i] - ay[i])});
  std::printf("%s, %zu points, %d failed\n", c.title, kPoints, failed);
  std::printf("  pair and driver   %6.1f ns/point\n", 1e9 * t_ours / kPoints);
  std::printf("  PROJ per point    %6.1f ns/point\n", 1e9 * t_point / kPoints);
  std::printf("  PROJ whole array  %6.1f ns/point\n", 1e9 * t_array / kPoints);
  std::printf("  largest difference %.2g (target units)\n", worst);
  return t_ours / t_array;
}

void BM_Pair(benchmark::State& state, const Case* c) {
  install_pair(*c);
  const Points p = make_points(*c);
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) benchmark::DoNotOptimize(ours(p, x, y));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_ProjArray(benchmark::State& state, const Case* c) {
  const Points p = make_points(*c);
  std::vector<double> x(kPoints), y(kPoints);
  Proj proj(c->pipeline);
  for (auto _ : state) {
    whole_array(proj.pj, p, x, y);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

BENCHMARK_CAPTURE(BM_Pair, geo_utm, &kGeoUtm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjArray, geo_utm, &kGeoUtm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pair, utm_lcc, &kUtmLcc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjArray, utm_lcc, &kUtmLcc)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks proper first, then the interleaved comparisons, whose
// ratios are the last lines.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  const double geo_utm = compare(kGeoUtm);
  const double utm_lcc = compare(kUtmLcc);
  std::printf("ratio %s ours/anchor %.3f\n", kGeoUtm.name, geo_utm);
  std::printf("ratio %s ours/anchor %.3f\n", kUtmLcc.name, utm_lcc);
  return 0;
}
