// A plot file of 100 MB (about 3.6 million records: polylines, polygons and
// pen changes) drawn with GRAPLT onto the silent recording device, beside
// "vokdev plt dump" of the same file to /dev/null.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/plotfile.hpp"
#include "vplib/kernel.hpp"
#include "vplib/picsys.hpp"

namespace {

constexpr long long kBytes = 100LL * 1000 * 1000;

const std::string& plot_file() {
  static testkit::TempDir dir("plot-bench-");
  static std::string path;
  if (!path.empty()) return path;
  path = dir / "big.plt";
  int ch = 0, st = 0;
  vm::PTCREA(ch, path, st);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> at(0.0f, 20.0f), step(-0.1f, 0.1f), pick(0.0f, 1.0f);
  auto put = [&](int code, float x, float y, int v) { vm::PTWRIT(ch, code, {x, y}, v, " ", 1, st); };
  for (long long n = 0; n < (kBytes - vm::kPlotHeaderBytes) / vm::kPlotRecordBytes;) {
    const float k = pick(rng);
    if (k < 0.02f) {
      put(0, 0, 0, 1 + static_cast<int>(rng() % 4));
      ++n;
    } else if (k < 0.05f) {
      const int m = 3 + static_cast<int>(rng() % 10);
      put(10, static_cast<float>(rng() % 5), 1.0f, 0);
      for (int i = 0; i < m; ++i) put(11, at(rng), at(rng), 0);
      put(12, 0, 0, 0);
      n += m + 2;
    } else {
      const int m = 2 + static_cast<int>(rng() % 199);
      float x = at(rng), y = at(rng);
      put(1, x, y, 0);
      for (int i = 1; i < m; ++i) {
        x = std::clamp(x + step(rng), 0.0f, 20.0f);
        y = std::clamp(y + step(rng), 0.0f, 20.0f);
        put(2, x, y, 0);
      }
      n += m;
    }
  }
  put(5, 0, 0, 0);
  vm::PTCLOS(ch);
  vm::PTBNDW(path, 0, 0, 20, 20, st);
  return path;
}

void draw(benchmark::State& state) {
  const std::string& path = plot_file();
  vp::UIOINI();
  vp::test_device_configure("polylines=1,fills=1");
  vp::test_device_open();
  vp::INCHES();
  vp::TRIDNT(1);
  for (auto _ : state) {
    int st = 0;
    vp::GRAPLT(path, 1.0f, 0.0f, 0.0f, st);
    if (st != 0) state.SkipWithError("drawing failed");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void dump(benchmark::State& state) {
  const std::string& path = plot_file();
  for (auto _ : state)
    if (testkit::run_shell(std::string(VOK_BIN_DIR) + "/vokdev plt dump '" + path + "' > /dev/null").code != 0)
      state.SkipWithError("vokdev plt dump failed");
  state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(draw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(dump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
