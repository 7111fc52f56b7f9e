// Building a TIN point by point beside the outside Delaunay triangulation on
// the same random points. After the benchmarks proper, runs of ours and of
// the outside insertion of a range alternate in one process: the growth of
// both orders of insertion from 10,000 to 1,000,000 points, then, as the
// last line, the ratio of the spatial-order build to the outside one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string_view>

#include "oracle.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"

namespace {

const std::vector<vok::TinPoint>& points(int n) {
  static std::map<int, std::vector<vok::TinPoint>> cache;
  auto& p = cache[n];
  if (p.empty()) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    p.resize(static_cast<std::size_t>(n));
    for (auto& q : p) {
      q.x = u(rng);
      q.y = u(rng);
      q.z = static_cast<float>(u(rng));
    }
  }
  return p;
}

void BM_TinInsert(benchmark::State& state) {
  const auto& p = points(static_cast<int>(state.range(0)));
  vok::TinBuildSettings s;
  s.nodesPerCell = static_cast<int>(state.range(1));
  for (auto _ : state) {
    vok::TIN_Object* tin = vok::TIN_BuildFromPoints(p, s);
    benchmark::DoNotOptimize(tin->triangleCount);
    vok::TIN_CloseTin(tin);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The points inserted one by one in their own order.
void BM_TinInsertFileOrder(benchmark::State& state) {
  const auto& p = points(static_cast<int>(state.range(0)));
  vok::TinBuildSettings s;
  s.nodesPerCell = static_cast<int>(state.range(1));
  s.order = vok::TinBuildOrder::File;
  for (auto _ : state) {
    vok::TIN_Object* tin = vok::TIN_BuildFromPoints(p, s);
    benchmark::DoNotOptimize(tin->triangleCount);
    vok::TIN_CloseTin(tin);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same points in the order of a Morton curve over a 2^16 grid: what a
// caller gains by feeding the points in spatial order.
std::uint64_t morton(double x, double y) {
  auto spread = [](std::uint64_t v) {
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
  };
  return spread(static_cast<std::uint64_t>(x * 65535)) | (spread(static_cast<std::uint64_t>(y * 65535)) << 1);
}

void BM_TinInsertSpatialOrder(benchmark::State& state) {
  auto p = points(static_cast<int>(state.range(0)));
  std::sort(p.begin(), p.end(),
            [](const vok::TinPoint& a, const vok::TinPoint& b) { return morton(a.x, a.y) < morton(b.x, b.y); });
  vok::TinBuildSettings s;
  s.nodesPerCell = static_cast<int>(state.range(1));
  for (auto _ : state) {
    vok::TIN_Object* tin = vok::TIN_BuildFromPoints(p, s);
    benchmark::DoNotOptimize(tin->triangleCount);
    vok::TIN_CloseTin(tin);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OracleInsertRange(benchmark::State& state) {
  const auto& p = points(static_cast<int>(state.range(0)));
  std::vector<std::pair<double, double>> xy;
  for (const auto& q : p) xy.emplace_back(q.x, q.y);
  for (auto _ : state) {
    oracle::DT dt;
    oracle::build(dt, xy);
    benchmark::DoNotOptimize(dt.number_of_faces());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OracleInsertInOrder(benchmark::State& state) {
  const auto& p = points(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    oracle::DT dt;
    oracle::DT::Face_handle hint;
    for (std::size_t i = 0; i < p.size(); ++i) {
      auto v = dt.insert(oracle::K::Point_2(p[i].x, p[i].y), hint);
      v->info() = static_cast<int>(i) + 1;
      hint = v->face();
    }
    benchmark::DoNotOptimize(dt.number_of_faces());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of `runs` builds of n points in the given order.
double ours(int n, vok::TinBuildOrder order, int runs) {
  const auto& p = points(n);
  vok::TinBuildSettings s;
  s.nodesPerCell = 8;
  s.order = order;
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    best = std::min(best, seconds([&] {
                      vok::TIN_Object* tin = vok::TIN_BuildFromPoints(p, s);
                      benchmark::DoNotOptimize(tin->triangleCount);
                      vok::TIN_CloseTin(tin);
                    }));
  }
  return best;
}

double anchor(int n, int runs) {
  const auto& p = points(n);
  std::vector<std::pair<double, double>> xy;
  for (const auto& q : p) xy.emplace_back(q.x, q.y);
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    best = std::min(best, seconds([&] {
                      oracle::DT dt;
                      oracle::build(dt, xy);
                      benchmark::DoNotOptimize(dt.number_of_faces());
                    }));
  }
  return best;
}

void summary() {
  constexpr int kSmall = 10000, kLarge = 1000000;
  double spatial_small = 1e30, file_small = 1e30, spatial_large = 1e30, file_large = 1e30, cgal_large = 1e30;
  for (int round = 0; round < 3; ++round) {
    spatial_small = std::min(spatial_small, ours(kSmall, vok::TinBuildOrder::Spatial, 10));
    file_small = std::min(file_small, ours(kSmall, vok::TinBuildOrder::File, 10));
    spatial_large = std::min(spatial_large, ours(kLarge, vok::TinBuildOrder::Spatial, 1));
    cgal_large = std::min(cgal_large, anchor(kLarge, 1));
    if (round == 0) file_large = ours(kLarge, vok::TinBuildOrder::File, 1);
  }
  const auto growth = [](double small, double large) { return std::log(large / small) / std::log(100.0); };
  std::printf("spatial order: %.1f ms for 10,000 points, %.0f ms for 1,000,000\n", 1e3 * spatial_small,
              1e3 * spatial_large);
  std::printf("file order: %.1f ms for 10,000 points, %.0f ms for 1,000,000\n", 1e3 * file_small, 1e3 * file_large);
  std::printf("outside insert(range): %.0f ms for 1,000,000 points\n", 1e3 * cgal_large);
  std::printf("growth spatial n^%.3f\n", growth(spatial_small, spatial_large));
  std::printf("growth file n^%.3f\n", growth(file_small, file_large));
  std::printf("ratio tin-1m ours/anchor %.3f\n", spatial_large / cgal_large);
}

}  // namespace

BENCHMARK(BM_TinInsert)->ArgsProduct({{10000, 100000, 1000000}, {8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinInsertFileOrder)->ArgsProduct({{10000, 100000}, {8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinInsertSpatialOrder)->ArgsProduct({{10000, 100000}, {8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleInsertRange)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleInsertInOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// "--no-summary" leaves out the interleaved runs.
int main(int argc, char** argv) {
  bool with_summary = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--no-summary") {
      with_summary = false;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  if (with_summary) summary();
  return 0;
}
