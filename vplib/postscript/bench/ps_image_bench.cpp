// A 300-dpi colour image of a letter page written as PostScript (each image
// encoding), beside ghostscript rendering the same document at the image's
// own resolution (300 dpi) in the same run. The writer's goal: a tenth of
// ghostscript's time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"

namespace {

constexpr int kCols = 2550, kRows = 3300, kBand = 100;

// The procedure sets come from the build's installation place.
const bool kHome = [] {
  if (!std::getenv("VOKHOME")) ::setenv("VOKHOME", VOK_SHARE_DIR, 1);
  return true;
}();

testkit::TempDir& dir() {
  static testkit::TempDir d("vok-psbench-");
  return d;
}

// A band of rows: smooth colour with noise, as a scanned map has.
std::vector<std::uint32_t> band(int first) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kCols) * kBand);
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(first);
  for (int r = 0; r < kBand; ++r)
    for (int c = 0; c < kCols; ++c) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t n = (seed >> 24) & 15;
      const std::uint32_t cy = (static_cast<std::uint32_t>(c) * 255 / kCols + n) & 255;
      const std::uint32_t mg = (static_cast<std::uint32_t>(first + r) * 255 / kRows + n) & 255;
      const std::uint32_t ye = ((cy + mg) / 2) & 255;
      px[static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(c)] = (cy << 24) | (mg << 16) | (ye << 8);
    }
  return px;
}

std::string document(int compress) { return dir() / ("page" + std::to_string(compress) + ".ps"); }

void write_page(int compress, const std::vector<std::vector<std::uint32_t>>& bands) {
  vp::opt_clear();
  vp::opt_add_line(("COMPRESS " + std::to_string(compress)).c_str());
  int status = 0;
  vp::UPDOPN(2, vm::CFStr(document(compress)), status);
  vp::DeviceValues v{};
  vp::UPDBGN(v);
  vp::UPDIMB(0, kCols, kRows, kCols, kRows, 0, 0);
  for (int b = 0; b < kRows / kBand; ++b) vp::UPDIMG(0, 0, 0, 0, kCols, kBand, bands[static_cast<std::size_t>(b)]);
  vp::UPDEND();
}

const std::vector<std::vector<std::uint32_t>>& bands() {
  static std::vector<std::vector<std::uint32_t>> all = [] {
    std::vector<std::vector<std::uint32_t>> b;
    for (int first = 0; first < kRows; first += kBand) b.push_back(band(first));
    return b;
  }();
  return all;
}

void BM_WriteColourPage(benchmark::State& state) {
  const int compress = static_cast<int>(state.range(0));
  const auto& b = bands();
  for (auto _ : state) {
    // Each page is written as a new document: the previous run's file goes
    // outside the timing (freeing its 51 MB is not part of writing a page).
    state.PauseTiming();
    std::filesystem::remove(document(compress));
    state.ResumeTiming();
    write_page(compress, b);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kCols) * kRows * 3);
  state.counters["document_MB"] = static_cast<double>(std::filesystem::file_size(document(compress))) / 1e6;
}
BENCHMARK(BM_WriteColourPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptRender(benchmark::State& state) {
  const int compress = static_cast<int>(state.range(0));
  if (std::system("command -v gs >/dev/null 2>&1") != 0) {
    state.SkipWithError("ghostscript (gs) is not installed");
    return;
  }
  if (!std::filesystem::exists(document(compress))) write_page(compress, bands());
  const std::string line = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r300 -sOutputFile=/dev/null '" +
                           document(compress) + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (testkit::run_shell(line).code != 0) {
      state.SkipWithError("gs failed");
      return;
    }
  }
}
BENCHMARK(BM_GhostscriptRender)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
