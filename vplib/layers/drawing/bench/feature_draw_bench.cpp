// Drawing a coverage of random arcs (ten vertices each) with a dashed line
// symbol on the kernel's test device with the display capture on, as
// "vokdev draw cover COVERAGE --symbol 2 --capture" does, beside GDAL's
// ogr2ogr reading a shape file of the same arcs and writing them as CSV to
// nowhere (-f CSV /vsistdout/, the output dropped: this GDAL refuses
// /dev/null as a CSV name), in the same run. For 10,000, 100,000 and
// 1,000,000 arcs it prints both times and peak memories, then the growth of
// each from the smallest to the largest size as an exponent of n.
//
//   feature_draw_bench [--sizes N,N,...] [--repeat R]
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kVertices = 10;

// The coverage "ws/arcs" and the shape file "arcs.shp" of the same COUNT
// random arcs in a 1000 by 1000 square; false when either cannot be made.
bool make_data(const testkit::TempDir& dir, int count) {
  const fs::path ws = fs::path(dir.path()) / "ws";
  fs::create_directories(ws);
  if (!vm::feat::create_mero_dir(ws)) return false;
  const std::string cov = (ws / "arcs").string();
  int st = 0, unit = 0, n = 0;
  vm::CCREAT(vm::CFStr(cov), 2, st);
  if (st != 0) return false;
  vm::ARCCRE(unit, vm::CFStr(cov), st);
  if (st != 0) return false;
  SHPHandle shp = SHPCreate(dir.file("arcs.shp").c_str(), SHPT_ARC);
  DBFHandle dbf = DBFCreate(dir.file("arcs.dbf").c_str());
  if (shp == nullptr || dbf == nullptr || DBFAddField(dbf, "ID", FTInteger, 10, 0) < 0) return false;
  auto arc = std::make_unique<vm::ArcRecord>();
  std::memset(arc.get(), 0, sizeof *arc);
  arc->n = kVertices;
  std::mt19937 rng(1085);
  std::uniform_real_distribution<double> start(0, 990), step(-5, 5);
  double x[kVertices], y[kVertices];
  for (int id = 1; id <= count; ++id) {
    x[0] = start(rng);
    y[0] = start(rng);
    for (int k = 1; k < kVertices; ++k) {
      x[k] = std::clamp(x[k - 1] + step(rng), 0.0, 1000.0);
      y[k] = std::clamp(y[k - 1] + step(rng), 0.0, 1000.0);
    }
    arc->id = id;
    arc->fnode = 2 * id - 1;
    arc->tnode = 2 * id;
    for (int k = 0; k < kVertices; ++k) {
      arc->xy[2 * k] = x[k];
      arc->xy[2 * k + 1] = y[k];
    }
    vm::ARCWT(unit, n, *arc);
    SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, kVertices, x, y, nullptr);
    const int rec = SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
    if (rec < 0 || !DBFWriteIntegerAttribute(dbf, rec, 0, id)) return false;
  }
  vm::ARCCLS(unit);
  SHPClose(shp);
  DBFClose(dbf);
  return true;
}

struct Sample {
  double ours = 0, anchor = 0;
  long ours_kb = 0, anchor_kb = 0;
};

// A run whose output is read: every arc captured as a feature and the
// drawing's status 0 (the timed runs drop their output).
bool drew_every_arc(const testkit::TempDir& dir, const std::string& vokdev, int count) {
  const std::string log = dir.file("draw.log");
  const testkit::Measured d =
      testkit::run_measured({vokdev, "draw", "cover", "ws/arcs", "--symbol", "2", "--capture"}, dir.path(), log);
  int features = 0;
  bool status = false;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("feature ", 0) == 0) ++features;
    if (line == "status 0") status = true;
  }
  if (d.code == 0 && status && features == count) return true;
  std::fprintf(stderr, "vokdev draw cover drew %d of %d arcs (exit %d)\n", features, count, d.code);
  return false;
}

std::vector<int> sizes_from(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    const int v = std::atoi(item.c_str());
    if (v > 0) out.push_back(v);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes{10000, 100000, 1000000};
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sizes" && i + 1 < argc) sizes = sizes_from(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: feature_draw_bench [--sizes N,N,...] [--repeat R]\n");
      return 2;
    }
  }
  if (sizes.empty()) return 2;
  const std::string vokdev = std::string(VOK_BIN_DIR) + "/vokdev";
  const bool have_ogr = std::system("command -v ogr2ogr >/dev/null 2>&1") == 0;
  if (!have_ogr) std::printf("ogr2ogr is not installed: its column stays 0\n");
  std::printf("%10s %12s %10s %12s %10s\n", "arcs", "draw s", "draw MiB", "ogr2ogr s", "ogr MiB");
  std::vector<Sample> best;
  for (const int count : sizes) {
    testkit::TempDir dir("draw-bench-");
    if (!make_data(dir, count)) {
      std::fprintf(stderr, "the data of %d arcs could not be made\n", count);
      return 1;
    }
    if (count <= 10000 && !drew_every_arc(dir, vokdev, count)) return 1;
    Sample b{1e30, have_ogr ? 1e30 : 0, 0, 0};
    // The two in turn, each keeping its best, so that a busy machine weighs
    // on both alike.
    for (int r = 0; r < repeat; ++r) {
      const testkit::Measured d = testkit::run_measured(
          {vokdev, "draw", "cover", "ws/arcs", "--symbol", "2", "--capture"}, dir.path(), "/dev/null");
      if (d.code != 0) {
        std::fprintf(stderr, "vokdev draw cover failed (%d) on %d arcs\n", d.code, count);
        return 1;
      }
      b.ours = std::min(b.ours, d.seconds);
      b.ours_kb = std::max(b.ours_kb, d.peak_kb);
      if (have_ogr) {
        const testkit::Measured o = testkit::run_measured(
            {"ogr2ogr", "-f", "CSV", "/vsistdout/", "arcs.shp", "-lco", "GEOMETRY=AS_WKT"}, dir.path(), "/dev/null");
        if (o.code != 0) {
          std::fprintf(stderr, "ogr2ogr failed (%d) on %d arcs\n", o.code, count);
          return 1;
        }
        b.anchor = std::min(b.anchor, o.seconds);
        b.anchor_kb = std::max(b.anchor_kb, o.peak_kb);
      }
    }
    std::printf("%10d %12.3f %10.1f %12.3f %10.1f\n", count, b.ours, b.ours_kb / 1024.0, b.anchor,
                b.anchor_kb / 1024.0);
    std::fflush(stdout);
    best.push_back(b);
  }
  if (sizes.size() >= 2) {
    const double span = std::log(static_cast<double>(sizes.back()) / sizes.front());
    std::printf("growth %d to %d arcs: draw n^%.2f", sizes.front(), sizes.back(),
                std::log(best.back().ours / best.front().ours) / span);
    if (have_ogr) std::printf(", ogr2ogr n^%.2f", std::log(best.back().anchor / best.front().anchor) / span);
    std::printf("\n");
  }
  if (have_ogr) std::printf("ratio draw-%d ours/anchor %.3f\n", sizes.back(), best.back().ours / best.back().anchor);
  return 0;
}
