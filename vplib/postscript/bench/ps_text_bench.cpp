// A letter page of 10,000 characters in a Type 1 font of the installed
// index written as outline paths (font kind 0), beside ghostscript
// rendering the same document at 300 dpi in the same run. The writer's
// goal: under ghostscript's time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

// The procedure sets, the code set and the font index come from the
// build's installation place.
const bool kHome = [] {
  if (!std::getenv("VOKHOME")) ::setenv("VOKHOME", VOK_SHARE_DIR, 1);
  return true;
}();

testkit::TempDir& dir() {
  static testkit::TempDir d("vok-pstextbench-");
  return d;
}
std::string document() { return dir() / "text.ps"; }

// 100 lines of 100 characters at 0.1 inch (a 7.2-point text).
void write_page() {
  vp::opt_clear();
  vp::opt_add_line("FONT 57 CONTOUR");
  int status = 0;
  vp::UPDOPN(2, vm::CFStr(document()), status);
  vp::DeviceValues v{};
  vp::UPDBGN(v);
  vp::UPDFNT(57, status);
  const vp::Colour black = vp::colour_word_pack({1, 0, 0, 0, 0, 0});
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('!' + (i * 7) % 94);
  for (int row = 0; row < 100; ++row) {
    line = line.substr(1) + line[0];
    vp::UPDTXT(line, 100, 2, 30, 30, 0, 0, 0, black, 150, 3150 - 30 * row);
  }
  vp::UPDEND();
}

void BM_WriteTextPage(benchmark::State& state) {
  for (auto _ : state) write_page();
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["document_MB"] = static_cast<double>(std::filesystem::file_size(document())) / 1e6;
}
BENCHMARK(BM_WriteTextPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptRenderText(benchmark::State& state) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) {
    state.SkipWithError("ghostscript (gs) is not installed");
    return;
  }
  if (!std::filesystem::exists(document())) write_page();
  const std::string line = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r300 -sOutputFile=/dev/null '" +
                           document() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (testkit::run_shell(line).code != 0) {
      state.SkipWithError("gs failed");
      return;
    }
  }
}
BENCHMARK(BM_GhostscriptRenderText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
