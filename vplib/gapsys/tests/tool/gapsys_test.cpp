// Gap lines: the stretches of each line inside a polygon, against exact
// sums and against GEOS's intersection lengths (through GDAL's SQLite
// dialect).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/gapsys/gapsys.hpp"

namespace {

using testkit::have_gdal;

bool write_shape(const testkit::TempDir& d, const std::string& name, const std::string& csv) {
  testkit::spit(d / (name + ".csv"), csv);
  return testkit::run_shell("cd '" + d.path() + "' && ogr2ogr -q " + name + ".shp " + name +
                            ".csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>&1")
             .code == 0;
}

// Line position -> summed gap length, from the layer tool.
std::map<double, double> gaps(const testkit::TempDir& d, const std::string& script, std::string& out) {
  testkit::spit(d / "script", script);
  const auto r = testkit::run_shell("cd '" + d.path() + "' && " + testkit::vokdev() + " lyr script 2>&1");
  out = r.out;
  std::map<double, double> sums;
  std::istringstream in(r.out);
  for (std::string w; in >> w;) {
    if (w != "gap") continue;
    double y = 0, x1 = 0, x2 = 0;
    in >> y >> x1 >> x2;
    sums[y] += x2 - x1;
  }
  return sums;
}

double total(const std::map<double, double>& m) {
  double s = 0;
  for (const auto& [y, len] : m) s += len;
  return s;
}

}  // namespace

TEST(GapLines, SquaresAndHoles) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr) is not installed";
  testkit::TempDir d;
  ASSERT_TRUE(write_shape(d, "sq",
                          "WKT,ID\n\"POLYGON ((0 0,0 100,100 100,100 0,0 0))\",1\n"
                          "\"POLYGON ((0 0,0 100,100 100,100 0,0 0),(30 30,70 30,70 70,30 70,30 30))\",2\n"));
  std::string out;
  const auto plain = gaps(d, "create sq 2 sq.shp polygon\ngaps sq 1 10 0 0\n", out);
  EXPECT_EQ(plain.size(), 10u) << out;
  EXPECT_NEAR(total(plain), 1000, 1e-9) << out;
  const auto holed = gaps(d, "create sq 2 sq.shp polygon\ngaps sq 2 10 0 0\n", out);
  EXPECT_NEAR(total(holed), 840, 1e-9) << out;
  // Turned by 90 degrees the lines are vertical in the map: the same sums.
  EXPECT_NEAR(total(gaps(d, "create sq 2 sq.shp polygon\ngaps sq 2 10 0 90\n", out)), 840, 1e-6) << out;
  // Shifted lines: 10 lines still meet the square, 4 of them the hole.
  EXPECT_NEAR(total(gaps(d, "create sq 2 sq.shp polygon\ngaps sq 2 10 5 0\n", out)), 840, 1e-9) << out;
}

TEST(GapLines, RandomPolygonsAtRandomAnglesAgreeWithGeos) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr, ogrinfo) is not installed";
  testkit::TempDir d;
  std::mt19937 rng(2024);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::ostringstream csv;
  csv.precision(17);
  csv << "WKT,ID\n";
  const int n = 12;
  std::vector<std::vector<double>> vertices(n);
  for (int i = 0; i < n; ++i) {
    const double cx = uni(-50, 50), cy = uni(-50, 50);
    const int k = 5 + static_cast<int>(uni(0, 12));
    std::vector<double> a;
    for (int j = 0; j < k; ++j) a.push_back(uni(0, 6.283185307179586));
    std::sort(a.begin(), a.end());
    csv << "\"POLYGON ((";
    std::ostringstream first;
    first.precision(17);
    for (int j = 0; j < k; ++j) {
      const double r = uni(3, 30);
      std::ostringstream p;
      p.precision(17);
      p << cx + r * std::cos(a[j]) << " " << cy + r * std::sin(a[j]);
      vertices[static_cast<std::size_t>(i)].insert(vertices[static_cast<std::size_t>(i)].end(),
                                                   {cx + r * std::cos(a[j]), cy + r * std::sin(a[j])});
      if (j == 0) first << p.str();
      csv << (j ? "," : "") << p.str();
    }
    csv << "," << first.str() << "))\"," << i + 1 << "\n";
  }
  ASSERT_TRUE(write_shape(d, "poly", csv.str()));
  for (int i = 1; i <= n; ++i) {
    const double angle = uni(-180, 180), ysep = uni(0.7, 4), yoff = uni(0, ysep);
    char line[160];
    std::snprintf(line, sizeof line, "create poly 2 poly.shp polygon\ngaps poly %d %.17g %.17g %.17g\n", i, ysep, yoff,
                  angle);
    std::string out;
    const auto ours = gaps(d, line, out);
    ASSERT_FALSE(ours.empty()) << out;
    // Each line y' = Y of the line frame as a long map segment, cut by GEOS.
    const double c = std::cos(angle * 0.017453292), s = std::sin(angle * 0.017453292);
    // No line that meets the polygon is left out: the lines are YSEP apart
    // and reach to within YSEP of the polygon's extent across them.
    double lo = 1e300, hi = -1e300;
    const auto& v = vertices[static_cast<std::size_t>(i - 1)];
    for (std::size_t j = 0; j + 1 < v.size(); j += 2) {
      lo = std::min(lo, v[j + 1] * c - v[j] * s);
      hi = std::max(hi, v[j + 1] * c - v[j] * s);
    }
    EXPECT_LT(ours.begin()->first - lo, ysep + 1e-9);
    EXPECT_LT(hi - ours.rbegin()->first, ysep + 1e-9);
    EXPECT_NEAR((ours.rbegin()->first - ours.begin()->first) / ysep, static_cast<double>(ours.size() - 1), 1e-6);
    std::ostringstream lines;
    lines.precision(17);
    lines << "WKT,Y\n";
    for (const auto& [y, len] : ours) {
      const double x0 = -1000, x1 = 1000;
      lines << "\"LINESTRING (" << x0 * c - y * s << " " << x0 * s + y * c << "," << x1 * c - y * s << " "
            << x1 * s + y * c << ")\"," << y << "\n";
    }
    ASSERT_TRUE(write_shape(d, "lines", lines.str()));
    const auto r = testkit::run_shell("cd '" + d.path() +
                                      "' && ogrinfo -ro -q -dialect sqlite -sql \"SELECT l.Y AS y, "
                                      "ST_Length(ST_Intersection(p.geometry, l.geometry)) AS len FROM lines l, poly p "
                                      "WHERE p.ID = '" +
                                      std::to_string(i) + "' ORDER BY CAST(l.Y AS REAL)\" . 2>&1");
    std::vector<double> geos;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
      const auto at = l.find("len (Real) = ");
      if (at != std::string::npos) geos.push_back(std::atof(l.substr(at + 13).c_str()));
    }
    ASSERT_EQ(geos.size(), ours.size()) << r.out;
    std::size_t k = 0;
    for (const auto& [y, len] : ours) {
      EXPECT_NEAR(len, geos[k], 1e-6 * std::max(1.0, geos[k])) << "polygon " << i << " line " << y;
      ++k;
    }
  }
}
