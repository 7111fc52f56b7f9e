// Writing and reading back a million arcs of ten vertices, and a table of a
// million records. After the benchmarks proper, one more timed run of each
// is set beside the figures of the unbuffered record input and output this
// layer had before (3.0 s for the arcs, 4.35 s for the table, on the machine
// they were taken on); the last lines are those ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace fs = std::filesystem;
using namespace vm;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string t = (fs::temp_directory_path() / "vmbench-XXXXXX").string();
    dir = ::mkdtemp(t.data());
    vm::feat::create_mero_dir(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Writes `count` arcs and reads them back; the number read.
int arcs(int count) {
  Scratch s;
  const std::string cov = (s.dir / "big").string();
  int st = 0, u = 0, n = 0;
  CCREAT(CFStr(cov), 2, st);
  auto a = std::make_unique<ArcRecord>();
  std::memset(a.get(), 0, sizeof *a);
  a->n = 10;
  ARCCRE(u, CFStr(cov), st);
  for (int i = 1; i <= count; ++i) {
    a->id = i;
    for (int k = 0; k < 20; ++k) a->xy[k] = i + k * 0.5;
    ARCWT(u, n, *a);
  }
  ARCCLS(u);
  ARCOPN(u, CFStr(cov), 1, 1, st);
  double sum = 0;
  int got = 0;
  for (ARCRD(u, n, *a, st); st == 0; ARCRD(u, n, *a, st)) {
    sum += a->xy[19];
    ++got;
  }
  ARCCLS(u);
  benchmark::DoNotOptimize(sum);
  return got;
}

void BM_Arcs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (arcs(count) != count) state.SkipWithError("arcs lost");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Arcs)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Writes a table of `count` records and reads it back; the number read.
int table(int count) {
  Scratch s;
  int ch = 0, n = 0, L = 0, st = 0;
  vm::feat::table_create(s.dir.string(), "VOK", "BIG", {}, ch);
  MERADI(ch, 0, CFStr("ID"), CFStr(""), CFStr(""), 5, 4, 12, -1, 0, 0, 0, 0, 0, 0, 0);
  MERADI(ch, 0, CFStr("NAME"), CFStr(""), CFStr(""), 2, 16, 16, -1, 0, 0, 0, 0, 0, 0, 0);
  MERADI(ch, 0, CFStr("VALUE"), CFStr(""), CFStr(""), 6, 8, 24, 3, 0, 0, 0, 0, 0, 0, 0);
  L = MERINF(ch, 2);
  std::vector<char> rec(static_cast<std::size_t>(L));
  for (int i = 1; i <= count; ++i) {
    MERIBF(ch, rec.data(), L);
    MERENC(1, 4, 5, -1, i, CFStr(""), L, rec.data(), st);
    MERENC(5, 16, 2, -1, 0, CFStr("feature"), L, rec.data(), st);
    MERENC(21, 8, 6, 3, i * 0.5, CFStr(""), L, rec.data(), st);
    MERPUT(ch, i, rec.data(), st);
  }
  MERCLS(ch);
  MEROPN(CFStr("BIG"), CFStr(s.dir.string()), CFStr(""), 1, ch, n, L);
  double sum = 0, v = 0;
  char txt[320];
  int got = 0;
  for (int i = 1; i <= n; ++i) {
    MERGET(ch, i, rec.data(), st);
    MERDEC(rec.data(), L, 21, 8, 6, 3, v, FStr(txt), st);
    sum += v;
    got += st == 0;
  }
  MERCLS(ch);
  benchmark::DoNotOptimize(sum);
  return got;
}

void BM_Table(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (table(count) != count) state.SkipWithError("records lost");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Table)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  constexpr int kCount = 1000000;
  int arcs_read = 0, records_read = 0;
  const double t_arcs = seconds([&] { arcs_read = arcs(kCount); });
  const double t_table = seconds([&] { records_read = table(kCount); });
  std::printf("1,000,000 arcs of 10 vertices written and read back: %.2f s (%d read)\n", t_arcs, arcs_read);
  std::printf("1,000,000 table records written and read back: %.2f s (%d read)\n", t_table, records_read);
  std::printf("ratio arcs-1m ours/anchor %.3f\n", t_arcs / 3.0);
  std::printf("ratio table-1m ours/anchor %.3f\n", t_table / 4.35);
  return arcs_read == kCount && records_read == kCount ? 0 : 1;
}
