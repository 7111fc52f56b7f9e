// Drawing speed: 1,000,000 random segments and 100,000 random polygons into
// one 1280 x 1024 bitmap, ours beside the Xlib oracle drawing the same
// script into an Xvfb pixmap in the same run (its clock stops after XSync).
// Both clocks run from the first line read to the last pixel drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "win32/draw_script.hpp"

namespace {

testkit::TempDir& dir() {
  static testkit::TempDir d("vok-win32-bench-");
  return d;
}

const std::string& script_path() {
  static const std::string path = [] {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> x(0, 1279), y(0, 1023), c(0, 255), off(-40, 40), n(3, 7);
    std::ofstream out(dir() / "bench.txt");
    out << "size 1280 1024\n";
    for (int i = 0; i < 1000000; ++i) {
      if (i % 1000 == 0) out << "pen " << c(rng) << " " << c(rng) << " " << c(rng) << "\n";
      out << "polyline " << x(rng) << " " << y(rng) << " " << x(rng) << " " << y(rng) << "\n";
    }
    out << "pen null\n";
    for (int i = 0; i < 100000; ++i) {
      if (i % 100 == 0) out << "brush " << c(rng) << " " << c(rng) << " " << c(rng) << "\n";
      const int cx = x(rng), cy = y(rng);
      out << "polygon";
      for (int k = n(rng); k > 0; --k) out << " " << cx + off(rng) << " " << cy + off(rng);
      out << "\n";
    }
    return dir() / "bench.txt";
  }();
  return path;
}

void BM_OurLayer(benchmark::State& state) {
  const std::string& path = script_path();
  for (auto _ : state) {
    std::ifstream in(path);
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = win32::run_draw_script(
        in, [](win32::HDC, std::string&) { return true; }, error);
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_OurLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XlibOracle(benchmark::State& state) {
  const std::string oracle = win32_test::oracle_path();
  if (oracle.empty()) {
    state.SkipWithError("the Xlib oracle was not built (libx11-dev missing)");
    return;
  }
  win32_test::XServer server;
  if (server.display().empty()) {
    state.SkipWithError(("no X server: " + server.why()).c_str());
    return;
  }
  const std::string& path = script_path();
  for (auto _ : state) {
    const auto r = testkit::run_program({oracle, path, dir() / "x.ppm"}, dir(), {"DISPLAY=" + server.display()});
    const auto at = r.out.find("time_ms ");
    if (r.code != 0 || at == std::string::npos) {
      state.SkipWithError(("the oracle failed: " + r.err).c_str());
      return;
    }
    state.SetIterationTime(std::stod(r.out.substr(at + 8)) / 1000.0);
  }
}
BENCHMARK(BM_XlibOracle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
