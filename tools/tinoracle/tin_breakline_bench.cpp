// Breaklines forced into a TIN of random points in swapping mode, beside the
// outside constrained Delaunay triangulation of the same points and segments
// in the same run. The last line gives the ratio of the two times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "cdt_oracle.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_breakline.hpp"
#include "voklib/tin_build.hpp"

namespace {

struct Input {
  std::vector<vok::TinPoint> points;
  std::vector<oracle::Segment> segments;
};

// n random points in a square of 100 km and m segments, each inside a grid
// cell of its own (so that none cross).
constexpr double kSide = 100000.0;
Input input(int n, int m) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0.0, kSide);
  Input in;
  in.points.resize(static_cast<std::size_t>(n));
  for (auto& q : in.points) {
    q.x = u(rng);
    q.y = u(rng);
    q.z = static_cast<float>(u(rng) / 1000);
  }
  const int g = static_cast<int>(std::ceil(std::sqrt(2.0 * m)));
  std::vector<int> cells(static_cast<std::size_t>(g * g));
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
  std::shuffle(cells.begin(), cells.end(), rng);
  for (int i = 0; i < m; ++i) {
    const int cx = cells[static_cast<std::size_t>(i)] % g, cy = cells[static_cast<std::size_t>(i)] / g;
    auto at = [&](int k) { return (k + 0.1 + 0.8 * u(rng) / kSide) * kSide / g; };
    in.segments.push_back(oracle::Segment{at(cx), at(cy), at(cx), at(cy)});
  }
  return in;
}

void ours(const Input& in) {
  vok::TinBuildSettings s;
  s.nodesPerCell = 8;
  vok::TIN_Object* tin = vok::TIN_BuildFromPoints(in.points, s);
  const vok::TinOption swap{12, 1};
  vok::TIN_SetOptions(tin, &swap, 1);
  const vok::TinLineKind hard = vok::TIN_LineKindOf(1, 0);
  for (const auto& g : in.segments) {
    int a = 0, b = 0;
    vok::TIN_AddLine(tin, vok::TinPoint{g.x1, g.y1, 1}, vok::TinPoint{g.x2, g.y2, 1}, hard, &a, &b);
  }
  benchmark::DoNotOptimize(tin->triangleCount);
  vok::TIN_CloseTin(tin);
}

void anchor(const Input& in) {
  std::vector<std::pair<double, double>> xy;
  xy.reserve(in.points.size());
  for (const auto& q : in.points) xy.emplace_back(q.x, q.y);
  oracle::CDT cdt;
  oracle::build_cdt(cdt, xy, in.segments);
  benchmark::DoNotOptimize(cdt.number_of_faces());
}

const Input& cached(int n, int m) {
  static int cn = -1, cm = -1;
  static Input in;
  if (n != cn || m != cm) {
    in = input(n, m);
    cn = n;
    cm = m;
  }
  return in;
}

void BM_TinBreaklinesSwap(benchmark::State& state) {
  const Input& in = cached(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) ours(in);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OracleConstrained(benchmark::State& state) {
  const Input& in = cached(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) anchor(in);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs of both alternate; the best of three each.
void summary() {
  constexpr int kPoints = 1000000, kLines = 10000;
  const Input& in = cached(kPoints, kLines);
  double mine = 1e30, theirs = 1e30;
  for (int round = 0; round < 3; ++round) {
    mine = std::min(mine, seconds([&] { ours(in); }));
    theirs = std::min(theirs, seconds([&] { anchor(in); }));
  }
  std::printf("breaklines: %.0f ms for 1,000,000 points and 10,000 segments (swapping mode)\n", 1e3 * mine);
  std::printf("outside constrained triangulation: %.0f ms\n", 1e3 * theirs);
  std::printf("ratio tin-breaklines-1m ours/anchor %.3f\n", mine / theirs);
}

}  // namespace

BENCHMARK(BM_TinBreaklinesSwap)->Args({100000, 1000})->Args({1000000, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleConstrained)->Args({100000, 1000})->Args({1000000, 10000})->Unit(benchmark::kMillisecond);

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
