// Reads a SpatiaLite layer of 100,000 lines (geometry and three attribute
// columns) through the layer source, beside GDAL's ogr2ogr copying the same
// layer to a GeoPackage in the same run; prints both times and their ratio.
//
//   vplayers_database_benchmark [FEATURES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/manager.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (testkit::run_shell("ogr2ogr --version >/dev/null 2>&1").code != 0) {
    std::printf("ogr2ogr is not installed: nothing to compare with\n");
    return 0;
  }
  testkit::TempDir dir("vok-dbbench-");
  std::ostringstream csv;
  csv.precision(10);
  csv << "WKT,NAME,CODE,RATE\n";
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < n; ++i) {
    const double x = -100 + u(rng) * 4, y = 30 + u(rng) * 4;
    csv << "\"LINESTRING (" << x << " " << y << "," << x + u(rng) * 0.01 << " " << y + u(rng) * 0.01 << ","
        << x + u(rng) * 0.02 << " " << y + u(rng) * 0.02 << ")\",road " << i % 97 << "," << i % 1000 << ","
        << u(rng) * 100 << "\n";
  }
  testkit::spit(dir / "lines.csv", csv.str());
  const std::string db = dir / "lines.sqlite";
  if (testkit::run_shell("cd '" + dir.path() + "' && ogr2ogr -f SQLite -dsco SPATIALITE=YES -nln lines lines.sqlite " +
                         "lines.csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES 2>&1")
          .code != 0) {
    std::printf("the SpatiaLite layer could not be written\n");
    return 1;
  }

  // The layer source: every feature's shape and its three values.
  vp::lyr_init();
  auto t = std::chrono::steady_clock::now();
  if (vp::kivrasrc_connect("spatialite", db, "-", "-") != 0 ||
      vp::lyr_create("lines", vp::kKivraSource, "lines", "", "line") != 0) {
    std::printf("cannot connect to %s\n", db.c_str());
    return 1;
  }
  int index = 0, f = 0, count = 0;
  double sum = 0;
  const std::vector<std::string> items = {"NAME", "CODE", "RATE"};
  vp::lyr_search_open("lines", items, index);
  for (int r = vp::lyr_search_first(index, f); r == 0; r = vp::lyr_search_next(index, f)) {
    vp::ShapeRef s;
    vp::lyr_search_shape(index, s);
    if (s) sum += s->points[0];
    for (const std::string& it : items) {
      vp::ItemValue v;
      vp::lyr_search_get(index, it, v);
      sum += v.number;
    }
    ++count;
  }
  vp::lyr_search_close(index);
  vp::kivrasrc_disconnect("");
  vp::lyr_term();
  const double ours = seconds_since(t);

  t = std::chrono::steady_clock::now();
  testkit::run_shell("ogr2ogr -f GPKG '" + dir.path() + "/lines.gpkg' '" + db + "' lines 2>&1");
  const double gdal = seconds_since(t);
  std::printf("read %d features through the layer source: %.3f s (check %.0f)\n", count, ours, sum);
  std::printf("ogr2ogr of the same layer to a GeoPackage: %.3f s\n", gdal);
  std::printf("ratio ogr2ogr / layer source: %.2f (%s)\n", gdal / ours, gdal >= ours ? "at least as fast" : "slower");
  return count == n ? 0 : 1;
}
