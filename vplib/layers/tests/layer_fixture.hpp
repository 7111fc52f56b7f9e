// Shape files written by an outside writer from random WKT, and the
// outside reader's view of them, for the layer tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace layertest {

using testkit::have_gdal;

// Writes DIR/NAME.shp from CSV rows with a WKT column.
inline bool write_shape(const testkit::TempDir& dir, const std::string& name, const std::string& csv) {
  testkit::spit(dir / (name + ".csv"), csv);
  return testkit::run_shell("cd '" + dir.path() + "' && ogr2ogr -q " + name + ".shp " + name +
                            ".csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES "
                            "2>&1")
             .code == 0;
}

struct Feature {
  int number = 0;  // from 1
  std::vector<std::pair<std::string, std::string>> values;
  std::string wkt;
};

// The features of an ogrinfo listing (numbers: the FID plus 1).
inline std::vector<Feature> parse_ogr_features(const std::string& listing) {
  std::vector<Feature> out;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      out.emplace_back();
      out.back().number = std::atoi(line.substr(line.find("):") + 2).c_str()) + 1;
      continue;
    }
    if (out.empty() || line.size() < 3 || line[0] != ' ') continue;
    const std::string body = line.substr(2);
    const auto eq = body.find(") = ");
    const auto paren = body.find(" (");
    if (eq != std::string::npos && paren != std::string::npos && paren < eq)
      out.back().values.push_back({body.substr(0, paren), body.substr(eq + 4)});
    else if (body.find('(') != std::string::npos) out.back().wkt = body;
  }
  return out;
}

// What `ogrinfo -al` lists of a file, or of a -where selection.
inline std::vector<Feature> ogr_features(const std::string& file, const std::string& where = "") {
  std::string cmd = "ogrinfo -ro -q -al '" + file + "'";
  if (!where.empty()) cmd += " -where \"" + where + "\"";
  return parse_ogr_features(testkit::run_shell(cmd + " 2>&1").out);
}

// Record numbers (from 1) that a SQLite-dialect condition selects.
inline std::vector<int> ogr_rows(const std::string& file, const std::string& layer, const std::string& condition) {
  const auto r = testkit::run_shell("ogrinfo -ro -q -dialect sqlite -sql \"SELECT rowid AS r FROM " + layer +
                                    " WHERE " + condition + "\" '" + file + "' 2>&1");
  std::vector<int> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find("r (Integer) = ");
    if (at != std::string::npos) out.push_back(std::atoi(line.substr(at + 14).c_str()) + 1);
  }
  return out;
}

// The numbers of a WKT text, in order.
inline std::vector<double> numbers(const std::string& wkt) {
  std::vector<double> out;
  const char* p = wkt.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      char* end = nullptr;
      out.push_back(std::strtod(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

// Random features: points, lines and star-shaped polygons with a text, an
// integer and a real column.
inline std::string random_csv(int kind, int count, unsigned seed) {
  std::mt19937 rng(seed);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  static const char* const names[] = {"alpha", "beta", "gamma", "delta"};
  std::ostringstream o;
  o.precision(12);
  o << "WKT,NAME,CODE,RATE\n";
  for (int i = 0; i < count; ++i) {
    const double cx = uni(0, 100), cy = uni(0, 100);
    o << "\"";
    if (kind == 1) {
      o << "POINT (" << cx << " " << cy << ")";
    } else if (kind == 2) {
      const int n = 2 + static_cast<int>(uni(0, 4));
      o << "LINESTRING (";
      for (int k = 0; k < n; ++k) o << (k ? "," : "") << cx + uni(-8, 8) << " " << cy + uni(-8, 8);
      o << ")";
    } else {
      const int n = 3 + static_cast<int>(uni(0, 5));
      std::vector<double> a;
      for (int k = 0; k < n; ++k) a.push_back(uni(0, 6.283185307179586));
      std::sort(a.begin(), a.end());
      o << "POLYGON ((";
      std::string first;
      for (int k = 0; k < n; ++k) {
        const double r = uni(2, 8);
        std::ostringstream pt;
        pt.precision(12);
        pt << cx + r * std::cos(a[k]) << " " << cy + r * std::sin(a[k]);
        if (k == 0) first = pt.str();
        o << (k ? "," : "") << pt.str();
      }
      o << "," << first << "))";
    }
    o << "\"," << names[static_cast<int>(uni(0, 4))] << "," << static_cast<int>(uni(0, 100)) << "," << uni(-50, 50)
      << "\n";
  }
  return o.str();
}

}  // namespace layertest
