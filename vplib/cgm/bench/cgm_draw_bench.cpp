// A plot of 10,000 and of 100,000 markers written by plotutils as a binary
// metafile (about as many elements), interpreted and drawn through the
// graphics kernel onto a 400 x 400 framebuffer, beside plotutils turning
// the same plot into a PNG.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/cgm_canvas.hpp"

namespace {

bool have_plotutils() {
  return testkit::run_shell("command -v graph >/dev/null 2>&1 && command -v plot >/dev/null 2>&1").code == 0;
}

const testkit::TempDir& dir() {
  static testkit::TempDir d("cgm-bench-");
  return d;
}

// The plotutils metafile and the binary CGM of a plot of n markers.
const std::string& plot(int n) {
  static std::map<int, std::string> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  const std::string base = dir() / ("p" + std::to_string(n));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 10);
  std::string data;
  for (int k = 0; k < n; ++k) data += std::to_string(u(rng)) + " " + std::to_string(u(rng)) + "\n";
  testkit::spit(base + ".txt", data);
  testkit::run_shell("graph -T meta -F HersheySerif -m 0 -S 3 " + base + ".txt > " + base + ".meta");
  testkit::run_shell("CGM_MAX_VERSION=2 plot -T cgm " + base + ".meta > " + base + ".cgm");
  return made[n] = base;
}

void ours(benchmark::State& state) {
  if (!have_plotutils()) {
    state.SkipWithError("plotutils (graph, plot) not installed");
    return;
  }
  const std::string base = plot(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const vp::cgm::CanvasResult r = vp::cgm::cgm_draw_canvas(base + ".cgm", 400, 400, false, base + ".ours.png");
    if (r.code != 0) state.SkipWithError("drawing failed");
  }
  state.counters["bytes"] = static_cast<double>(testkit::read_bytes(base + ".cgm").size());
}

void plotutils(benchmark::State& state) {
  if (!have_plotutils()) {
    state.SkipWithError("plotutils (graph, plot) not installed");
    return;
  }
  const std::string base = plot(static_cast<int>(state.range(0)));
  for (auto _ : state)
    testkit::run_shell("plot -T png --bitmap-size 400x400 " + base + ".meta > " + base + ".theirs.png");
}

BENCHMARK(ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plotutils)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
