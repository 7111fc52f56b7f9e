// Polygon topology of an N x N grid of unit squares (2N(N+1) arcs, one label
// per square): our POLY build (vokdev build, which runs the build
// sub-program) beside GEOS polygonize of the same arcs through GDAL's SQLite
// dialect, in the same run. N = 70 gives 9,940 arcs, N = 224 gives 100,800.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string& s) { return "'" + s + "'"; }

struct Grid {
  testkit::TempDir dir{"vok-bench-"};
  std::string master, geojson;
  int arcs = 0;

  explicit Grid(int n) {
    const std::string ws = dir / "ws";
    fs::create_directories(ws);
    master = ws + "/grid";
    int st = 0;
    vm::CCREAT(master, 2, st);
    int au = 0, lu = 0;
    vm::ARCCRE(au, master, st);
    vm::LABCRE(lu, master, st);
    std::ofstream g(dir / "grid.geojson");
    g << "{\"type\":\"FeatureCollection\",\"features\":[";
    auto node = [n](int i, int j) { return i * (n + 1) + j + 1; };
    auto poly = [n](int i, int j) { return i < 0 || j < 0 || i >= n || j >= n ? 1 : 2 + i * n + j; };
    auto rec = std::make_unique<vm::ArcRecord>();
    auto put = [&](int f, int t, int l, int r, double x0, double y0, double x1, double y1) {
      rec->id = ++arcs;
      rec->fnode = f, rec->tnode = t, rec->lpoly = l, rec->rpoly = r, rec->n = 2;
      rec->xy[0] = x0, rec->xy[1] = y0, rec->xy[2] = x1, rec->xy[3] = y1;
      int k = 0;
      vm::ARCWT(au, k, *rec);
      g << (arcs > 1 ? "," : "") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\","
        << "\"coordinates\":[[" << x0 << "," << y0 << "],[" << x1 << "," << y1 << "]]}}";
    };
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        if (i < n) put(node(i, j), node(i + 1, j), poly(i, j), poly(i, j - 1), i, j, i + 1, j);
        if (j < n) put(node(i, j), node(i, j + 1), poly(i - 1, j), poly(i, j), i, j, i, j + 1);
      }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        vm::LabRecord lab{};
        lab.id = poly(i, j);
        lab.poly = poly(i, j);
        lab.d[0] = i + 0.5, lab.d[1] = j + 0.5;
        int k = 0;
        vm::LABWT(lu, k, lab);
      }
    vm::ARCCLS(au);
    vm::LABCLS(lu);
    g << "]}\n";
    geojson = dir / "grid.geojson";
  }
};

void run_or_skip(benchmark::State& state, const std::string& line) {
  if (std::system(line.c_str()) != 0) state.SkipWithError(("failed: " + line).c_str());
}

void BM_OurPolyBuild(benchmark::State& state) {
  Grid grid(static_cast<int>(state.range(0)));
  const std::string vokdev = std::string(VOK_BIN_DIR) + "/vokdev";
  const std::string work = grid.dir / "ws/work";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::copy(grid.master, work, fs::copy_options::recursive, ec);
    state.ResumeTiming();
    run_or_skip(state, quote(vokdev) + " build " + quote(work) + " POLY > " + quote(grid.dir / "out.txt"));
  }
  std::ifstream in(grid.dir / "out.txt");
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (out.find("status 0") == std::string::npos) state.SkipWithError(("build failed: " + out).c_str());
  state.counters["arcs"] = grid.arcs;
}

void BM_GeosPolygonize(benchmark::State& state) {
  if (std::system("command -v ogrinfo > /dev/null") != 0) {
    state.SkipWithError("ogrinfo (gdal-bin) is not installed");
    return;
  }
  Grid grid(static_cast<int>(state.range(0)));
  const std::string sql = "SELECT ST_NumGeometries(ST_Polygonize(geometry)) FROM grid";
  for (auto _ : state)
    run_or_skip(state, "ogrinfo -q -dialect sqlite -sql " + quote(sql) + " " + quote(grid.geojson) + " > /dev/null");
  state.counters["arcs"] = grid.arcs;
}

}  // namespace

BENCHMARK(BM_OurPolyBuild)->Arg(70)->Arg(224)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeosPolygonize)->Arg(70)->Arg(224)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
