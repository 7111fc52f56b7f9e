// Both conversions on large files: N features in 8 manuscripts (points,
// lines of 4 points, rings of 5) written to a DFAD file, converted into a
// workspace and back through vokrun, beside ogr2ogr writing the same
// features from GeoJSON to GeoPackage. Prints seconds and features per
// second for each size, and the growth of the time per feature from the
// first size to the last.
//
//   conversion_bench [--bin DIR] [N ...]     (default 10000 100000)
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "quandril/dfad_records.hpp"

namespace fs = std::filesystem;
using namespace quandril;

namespace {

constexpr int kManuscripts = 8;

void set(char* field, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Feature k of a manuscript: its offsets from the origin, a 1-degree box
// with a one-minute margin.
std::vector<feature_point> points_of(int type, int k) {
  const int x = 600 + (k * 37) % 35000, y = 600 + (k * 53) % 35000;
  switch (type) {
    case kPointFeature: return {{x, y}};
    case kLineFeature: return {{x, y}, {x + 100, y + 10}, {x + 200, y - 10}, {x + 300, y}};
    default: return {{x, y}, {x + 200, y}, {x + 200, y + 200}, {x, y + 200}, {x, y}};
  }
}

bool write_dfad(const std::string& path, int features, std::string& geojson_path) {
  auto s = dfad_stream_open(path.c_str(), "wb");
  if (!s->file) return false;
  s->paired = 1;
  std::ofstream gj(geojson_path);
  gj << "{\"type\":\"FeatureCollection\",\"features\":[\n";
  bool first_json = true;
  const int per = features / kManuscripts;
  for (int m = 0; m < kManuscripts; ++m) {
    dsh_record dsh;
    dsh.level = 7;
    dsh.wac_number = 100 + m;
    dsh.origin_lat = (45 + m) * 36000 - 600;
    dsh.origin_lon = 10 * 36000 - 600;
    dsh.lat_extent = dsh.lon_extent = 36000;
    dsi_record dsi;
    dsi.SECURITY = 'U';
    set(dsi.SERIES, sizeof dsi.SERIES, "DFAD2");
    set(dsi.DATASETREF, sizeof dsi.DATASETREF, "BENCH0000000001");
    set(dsi.EDITION, sizeof dsi.EDITION, "01");
    set(dsi.COMPDATE, sizeof dsi.COMPDATE, "9001");
    char lat[16];
    std::snprintf(lat, sizeof lat, "%02d5900.0N", 44 + m);
    set(dsi.origin_lat, sizeof dsi.origin_lat, lat);
    set(dsi.origin_lon, sizeof dsi.origin_lon, "0095900.0E");
    std::snprintf(lat, sizeof lat, "%02d0000.0N", 45 + m);
    set(dsi.sw_lat, sizeof dsi.sw_lat, lat);
    set(dsi.sw_lon, sizeof dsi.sw_lon, "0100000.0E");
    std::snprintf(lat, sizeof lat, "%02d0000.0N", 46 + m);
    set(dsi.ne_lat, sizeof dsi.ne_lat, lat);
    set(dsi.ne_lon, sizeof dsi.ne_lon, "0110000.0E");
    write_dsh(dsh, *s);
    write_dsi(dsi, *s);
    write_acc(50, 30, 20, 0, {}, *s);
    s->word_counter = 0;
    word36 sum = 0;
    dfad_feature_record f;
    f.fac_number = 1;
    f.type = kAreaFeature;
    f.fic = 902;
    f.smc = 10;
    f.points = {{600, 600}, {36600, 600}, {36600, 36600}, {600, 36600}};
    f.point_count = 4;
    write_dfad_feature(f, *s, sum);
    // FAC numbers ascending; areas, lines and points in turn.
    for (int k = 0; k < per - 1; ++k) {
      dfad_feature_record g;
      g.fac_number = static_cast<std::int16_t>(k + 2);
      g.type = static_cast<std::int16_t>(2 - k % 3);
      g.fic = static_cast<std::int16_t>(100 + k % 800);
      g.smc = static_cast<std::int16_t>(k % 31);
      g.points = points_of(g.type, k);
      g.point_count = static_cast<std::int16_t>(g.points.size());
      if (write_dfad_feature(g, *s, sum) == 0) return false;
      gj << (first_json ? "" : ",\n") << "{\"type\":\"Feature\",\"properties\":{\"fac\":" << g.fac_number
         << ",\"fic\":" << g.fic << ",\"smc\":" << g.smc << "},\"geometry\":{\"type\":\""
         << (g.type == kPointFeature  ? "Point"
             : g.type == kLineFeature ? "LineString"
                                      : "Polygon")
         << "\",\"coordinates\":";
      first_json = false;
      const auto coord = [&](const feature_point& p) {
        char b[64];
        std::snprintf(b, sizeof b, "[%.7f,%.7f]", (dsh.origin_lon + p.longitude) / 36000.0,
                      (dsh.origin_lat + p.latitude) / 36000.0);
        return std::string(b);
      };
      if (g.type == kPointFeature) {
        gj << coord(g.points[0]);
      } else {
        gj << (g.type == kAreaFeature ? "[[" : "[");
        for (std::size_t i = 0; i < g.points.size(); ++i) gj << (i ? "," : "") << coord(g.points[i]);
        gj << (g.type == kAreaFeature ? "]]" : "]");
      }
      gj << "}}";
    }
    end_manuscript(*s, sum);
  }
  gj << "\n]}\n";
  end_dfad_file(*s);
  return s->status == kStatusOk && dfad_stream_close(std::move(s)) == 0 && gj.good();
}

double timed(const std::string& line) {
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(line.c_str());
  const auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, line.c_str());
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string bin = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin").string();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bin" && i + 1 < argc) bin = argv[++i];
    else sizes.push_back(std::atoi(a.c_str()));
  }
  if (sizes.empty()) sizes = {10000, 100000};
  std::string tmpl = (fs::temp_directory_path() / "quandril-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  const bool have_ogr = std::system("command -v ogr2ogr >/dev/null 2>&1") == 0;
  std::printf("%10s %14s %14s %14s %10s\n", "features", "to coverages", "to DFAD", "ogr2ogr GPKG", "same file");
  std::vector<std::array<double, 3>> per_feature;
  for (int n : sizes) {
    const std::string in = (dir / ("in" + std::to_string(n) + ".dfad")).string();
    const std::string ws = (dir / ("ws" + std::to_string(n))).string();
    const std::string out = (dir / ("out" + std::to_string(n) + ".dfad")).string();
    std::string gj = (dir / ("in" + std::to_string(n) + ".geojson")).string();
    const std::string gpkg = (dir / ("out" + std::to_string(n) + ".gpkg")).string();
    if (!write_dfad(in, n, gj)) {
      std::fprintf(stderr, "cannot write %s\n", in.c_str());
      return 1;
    }
    const std::string run = "cd '" + dir.string() + "' && '" + bin + "/vokrun' quandril ";
    const double a = timed(run + "2 't:" + in + "' 't:" + ws + "' >/dev/null");
    const double b = timed(run + "1 't:" + ws + "' 't:" + out + "' >/dev/null");
    const double c = have_ogr ? timed("ogr2ogr -f GPKG '" + gpkg + "' '" + gj + "' >/dev/null 2>&1") : 0;
    const bool same = std::system(("cmp -s '" + in + "' '" + out + "'").c_str()) == 0;
    std::printf("%10d %8.2f s %4.0fk/s %6.2f s %4.0fk/s %6.2f s %4.0fk/s %6s\n", n, a, n / a / 1000, b, n / b / 1000, c,
                c > 0 ? n / c / 1000 : 0.0, same ? "yes" : "no");
    per_feature.push_back({a / n, b / n, c > 0 ? c / n : 0});
  }
  if (per_feature.size() >= 2) {
    const auto& f = per_feature.front();
    const auto& l = per_feature.back();
    std::printf("growth of the time per feature, %d to %d features: to coverages %.2f, to DFAD %.2f, ogr2ogr %.2f\n",
                sizes.front(), sizes.back(), l[0] / f[0], l[1] / f[1], f[2] > 0 ? l[2] / f[2] : 0.0);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
