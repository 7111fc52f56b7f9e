// A TIN of 100,000 random points made into a lattice of 1000 by 1000 nodes:
// our virtual surface (vokdev surface grid, linear and quintic) beside
// gdal_grid's linear interpolation on the same points and nodes, in the
// same run. The TIN is built once, outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = std::string(VOK_BIN_DIR) + "/vokdev";

struct Points {
  testkit::TempDir dir{"vok-bench-"};
  Points() {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 10000);
    std::ofstream xyz(dir / "p.xyz"), csv(dir / "p.csv");
    csv << "x,y,z\n";
    char line[128];
    for (int i = 0; i < 100000; ++i) {
      const double x = u(rng), y = u(rng);
      const double z = 0.01 * x + 0.02 * y + 50 * std::fmod(x / 1000, 3.0);
      std::snprintf(line, sizeof line, "%.6f %.6f %.4f\n", x, y, z);
      xyz << line;
      std::snprintf(line, sizeof line, "%.6f,%.6f,%.4f\n", x, y, z);
      csv << line;
    }
    std::ofstream(dir / "p.vrt") << "<OGRVRTDataSource><OGRVRTLayer name=\"p\"><SrcDataSource>" << (dir / "p.csv")
                                 << "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
                                    "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
                                    "</OGRVRTLayer></OGRVRTDataSource>\n";
    const std::string build = kVokdev + " tin insert " + (dir / "p.xyz") + " " + (dir / "t") + " > /dev/null";
    ok = std::system(build.c_str()) == 0;
  }
  bool ok = false;
};

Points& points() {
  static Points p;
  return p;
}

void BM_SurfaceGrid(benchmark::State& state) {
  Points& p = points();
  if (!p.ok) {
    state.SkipWithError("the TIN could not be built");
    return;
  }
  const std::string method = std::to_string(state.range(0));
  for (auto _ : state) {
    std::filesystem::remove_all(p.dir / "lat");
    const std::string line = kVokdev + " surface grid " + (p.dir / "t") + " tin " + method + " 10 " + (p.dir / "lat") +
                             " --window 0 0 9990 9990 2> /dev/null";
    if (std::system(line.c_str()) != 0) state.SkipWithError(("failed: " + line).c_str());
  }
}

void BM_GdalGridLinear(benchmark::State& state) {
  if (std::system("command -v gdal_grid > /dev/null") != 0) {
    state.SkipWithError("gdal_grid is not installed");
    return;
  }
  Points& p = points();
  for (auto _ : state) {
    const std::string line =
        "gdal_grid -q -a linear:radius=0:nodata=-9999 -zfield z -txe -5 9995 -tye 9995 -5 "
        "-outsize 1000 1000 -ot Float32 " +
        (p.dir / "p.vrt") + " " + (p.dir / "g.tif");
    if (std::system(line.c_str()) != 0) state.SkipWithError(("failed: " + line).c_str());
  }
}

}  // namespace

BENCHMARK(BM_SurfaceGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GdalGridLinear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
