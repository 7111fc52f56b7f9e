// Exports generated grid coverages (every cell a polygon, every inner node
// of four arcs) of about n arcs as VPF coverages; reports arcs per second
// and the growth of the time with n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plexmor/drivers.hpp"
#include "projectsys/prjcall.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;

// A k by k grid of nodes: arcs between neighbours, cells as polygons.
std::string grid(int k) {
  const int cells = k - 1;
  auto node = [&](int i, int j) { return i * k + j + 1; };
  auto cell = [&](int i, int j) { return i < 0 || j < 0 || i >= cells || j >= cells ? 1 : 2 + i * cells + j; };
  std::string d = "workspace ws\ncoverage ws/g precision=double\n";
  d += "  bnd 0 0 " + std::to_string(k - 1) + " " + std::to_string(k - 1) + "\n  tic 1 0 0\n";
  int arc = 0;
  std::vector<std::vector<int>> rings(static_cast<std::size_t>(cells * cells + 2));
  char line[200];
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      if (j + 1 < k) {  // east: the cell above on the left
        ++arc;
        std::snprintf(line, sizeof line, "  arc %d from=%d to=%d left=%d right=%d : %d %d, %d %d\n", arc, node(i, j),
                      node(i, j + 1), cell(i, j), cell(i - 1, j), j, i, j + 1, i);
        d += line;
        rings[static_cast<std::size_t>(cell(i, j))].push_back(-arc);
        rings[static_cast<std::size_t>(cell(i - 1, j))].push_back(arc);
      }
      if (i + 1 < k) {  // north: the cell to the west on the left
        ++arc;
        std::snprintf(line, sizeof line, "  arc %d from=%d to=%d left=%d right=%d : %d %d, %d %d\n", arc, node(i, j),
                      node(i + 1, j), cell(i, j - 1), cell(i, j), j, i, j, i + 1);
        d += line;
        rings[static_cast<std::size_t>(cell(i, j))].push_back(arc);
        rings[static_cast<std::size_t>(cell(i, j - 1))].push_back(-arc);
      }
    }
  for (std::size_t p = 1; p < rings.size(); ++p) {
    d += "  pal box=0,0," + std::to_string(k - 1) + "," + std::to_string(k - 1) + " :";
    for (std::size_t e = 0; e < rings[p].size(); ++e) d += (e ? ", " : " ") + std::to_string(rings[p][e]) + " 0 0";
    d += "\n";
  }
  d += "  table pat\n";
  for (std::size_t p = 1; p < rings.size(); ++p)
    d += "    rec AREA=" + std::string(p == 1 ? "-1" : "1") + " PERIMETER=4 G#=" + std::to_string(p) +
         " G-ID=" + std::to_string(p) + "\n";
  return d;
}

void BM_CoverageExport(benchmark::State& state) {
  const int k = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)) / 2.0))) + 1;
  testkit::TempDir dir("plx-xbench-");
  std::string error;
  if (!vmfix::build(grid(k), dir.path(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  testkit::spit(dir / "ws/g/prj.adf", testkit::slurp(std::string(PLX_SOURCE_DIR) + "/tests/data/export/geo.prj"));
  int st = 0;
  prj::PRJREG(st);
  vm::base::set_stdout_enabled(false);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  int round = 0;
  for (auto _ : state) {
    const std::string out = dir.path() + "/db" + std::to_string(round++) + "/lib/g";
    if (plx::vxcoveC("ws/g", out.c_str(), "", "", 0, 0) != 0) {
      state.SkipWithError("export failed");
      break;
    }
  }
  fs::current_path(cwd);
  vm::base::set_stdout_enabled(true);
  const double arcs = 2.0 * k * (k - 1);
  state.SetComplexityN(static_cast<std::int64_t>(arcs));
  state.counters["arcs_per_second"] = benchmark::Counter(arcs, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_CoverageExport)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
