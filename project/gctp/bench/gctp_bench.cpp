// Forward projection of 1,000,000 points in UTM and in Lambert conformal
// conic, through the package's routines and through PROJ's C API on the same
// points in the same run. Prints the throughput ratio, then runs the
// benchmarks proper.
#include <proj.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gctp/gctp.hpp"

namespace {

constexpr std::size_t kPoints = 1'000'000;
constexpr double kDeg = std::numbers::pi / 180.0;

struct Workload {
  const char* name;
  int code;
  int zone;
  std::array<double, 15> parm;
  const char* proj;
  double lon_min, lon_max, lat_min, lat_max;
};

const Workload kUtm{"UTM zone 32", 1, 32, {}, "+proj=utm +zone=32 +ellps=clrk66", 6, 12, 0, 80};
const Workload kUtmApprox{
    "UTM zone 32 (PROJ +approx)", 1, 32, {}, "+proj=utm +approx +zone=32 +ellps=clrk66", 6, 12, 0, 80};
const Workload kLcc{"Lambert conformal conic",
                    4,
                    62,
                    {0, 0, 330000, 450000, -960000, 230000},
                    "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=clrk66",
                    -125,
                    -65,
                    20,
                    55};

struct Points {
  std::vector<double> lon, lat;
};

Points make_points(const Workload& w) {
  std::mt19937_64 rng(20261221);
  std::uniform_real_distribution<double> lon(w.lon_min * kDeg, w.lon_max * kDeg),
      lat(w.lat_min * kDeg, w.lat_max * kDeg);
  Points p;
  p.lon.resize(kPoints);
  p.lat.resize(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    p.lon[i] = lon(rng);
    p.lat[i] = lat(rng);
  }
  return p;
}

// The package: one routine call per point, initialised once.
double ours(const Workload& w, const Points& p, std::vector<double>& x, std::vector<double>& y) {
  int sw = 0, zone = w.zone, status = 0;
  std::array<double, 2> xy{}, ll{};
  double check = 0;
  for (std::size_t i = 0; i < kPoints; ++i) {
    ll = {p.lon[i], p.lat[i]};
    gctp::forward(w.code, sw, zone, w.parm, xy, ll, 0, status);
    x[i] = xy[0];
    y[i] = xy[1];
    check += status;
  }
  return check;
}

// PROJ: the whole array in one call, its fastest path.
void theirs(PJ* pj, const Points& p, std::vector<double>& x, std::vector<double>& y) {
  x = p.lon;
  y = p.lat;
  proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, nullptr, 0, 0,
                     nullptr, 0, 0);
}

struct Proj {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj;
  explicit Proj(const char* def) : pj(proj_create(ctx, def)) {}
  ~Proj() {
    proj_destroy(pj);
    proj_context_destroy(ctx);
  }
};

template <class F>
double best_seconds(F&& f) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
  }
  return best;
}

void summary(const Workload& w) {
  const Points p = make_points(w);
  std::vector<double> x(kPoints), y(kPoints), px, py;
  Proj proj(w.proj);
  const double t_ours = best_seconds([&] { benchmark::DoNotOptimize(ours(w, p, x, y)); });
  const double t_proj = best_seconds([&] { theirs(proj.pj, p, px, py); });
  double worst = 0;
  for (std::size_t i = 0; i < kPoints; ++i) worst = std::max({worst, std::fabs(x[i] - px[i]), std::fabs(y[i] - py[i])});
  std::printf("%-28s package %6.1f ns/point, PROJ %6.1f ns/point, throughput ratio %.2f (largest difference %.2g m)\n",
              w.name, 1e9 * t_ours / kPoints, 1e9 * t_proj / kPoints, t_proj / t_ours, worst);
}

void BM_Package(benchmark::State& state, const Workload* w) {
  const Points p = make_points(*w);
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) benchmark::DoNotOptimize(ours(*w, p, x, y));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_Proj(benchmark::State& state, const Workload* w) {
  const Points p = make_points(*w);
  std::vector<double> x, y;
  Proj proj(w->proj);
  for (auto _ : state) {
    theirs(proj.pj, p, x, y);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

BENCHMARK_CAPTURE(BM_Package, utm, &kUtm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Proj, utm, &kUtm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Proj, utm_approx, &kUtmApprox)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Package, lcc, &kLcc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Proj, lcc, &kLcc)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  summary(kUtm);
  summary(kUtmApprox);
  summary(kLcc);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
