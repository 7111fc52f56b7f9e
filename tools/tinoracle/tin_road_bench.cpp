// The TIN import's road (reset, load, build with duplicate removal, the
// frame start and coarse-to-fine insertion, hull) beside the outside
// Delaunay triangulation on the same random points.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "general/tin_build_driver.hpp"
#include "oracle.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace {

struct P {
  double x, y;
  float z;
};

const std::vector<P>& points(int n) {
  static std::map<int, std::vector<P>> cache;
  auto& p = cache[n];
  if (p.empty()) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    p.resize(static_cast<std::size_t>(n));
    for (auto& q : p) q = {u(rng), u(rng), static_cast<float>(u(rng))};
  }
  return p;
}

void BM_TinRoad(benchmark::State& state) {
  const auto& p = points(static_cast<int>(state.range(0)));
  vm::MESOFF(1);
  for (auto _ : state) {
    vok::INIWRK();
    vok::TINCLR();
    int handle = 0, st = 0;
    vok::OpenScratchTin(handle, 1, st);
    vok::TINRNG();
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    int n = 0;
    for (const P& q : p) {
      ++n;
      vok::SetTinNodeXY(q.x, q.y, n);
      vok::SetTinNodeZ(q.z, n);
      const std::int32_t aux[2] = {1, 0};
      vok::PutTinAuxRecord(aux, n);
      box[0] = std::min(box[0], q.x);
      box[1] = std::min(box[1], q.y);
      box[2] = std::max(box[2], q.x);
      box[3] = std::max(box[3], q.y);
    }
    vok::SetTinItemInt(3, n);
    vok::SetTinParam(box, 6);
    vok::TBIACT();
    vok::BLDTIN(vm::CFStr(std::string_view("bench")), 0.0, 1.0f, 1, 1, 1, 0, 0);
    int unused = 0;
    vok::TINHUL(unused);
    benchmark::DoNotOptimize(vok::TinItemInt(13));
    vok::ENDWRK();
    vok::TINCLO();
  }
  vm::MESON();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OracleInsert(benchmark::State& state) {
  const auto& p = points(static_cast<int>(state.range(0)));
  std::vector<std::pair<double, double>> xy;
  for (const P& q : p) xy.emplace_back(q.x, q.y);
  for (auto _ : state) {
    oracle::DT dt;
    oracle::build(dt, xy);
    benchmark::DoNotOptimize(dt.number_of_faces());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_TinRoad)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleInsert)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
