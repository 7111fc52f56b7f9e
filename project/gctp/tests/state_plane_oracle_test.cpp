// Every state-plane zone that PROJ's zone files define, for both datums,
// against PROJ over a grid of points around the zone. The transverse
// Mercator zones are held to the series tolerance (2 mm, 1e-8 degrees) within
// 2 degrees of their central meridian.
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "compare.hpp"
#include "gctp/spdata.hpp"
#include "vmbase/msg.hpp"

namespace {

using gctptest::Box;

// FIPS number -> PROJ string of a zone file ("<101> proj=tmerc ... <>").
std::map<int, std::string> zone_file(const std::string& path) {
  std::ifstream in(path);
  std::map<int, std::string> zones;
  int fips = -1;
  std::string body;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    for (std::string w; words >> w;) {
      if (w == "<>") {
        if (fips >= 0) zones[fips] = body;
        fips = -1;
      } else if (w.size() > 2 && w.front() == '<' && w.back() == '>') {
        const std::string key = w.substr(1, w.size() - 2);
        fips = key.find_first_not_of("0123456789") == std::string::npos ? std::stoi(key) : -1;
        body.clear();
      } else if (fips >= 0) {
        body += " +" + w;
      }
    }
  }
  return zones;
}

double deg(double packed) {
  int st = 0;
  double d = 0;
  vm::CNVUZ0(packed, gctp::kPackedDms, 0.0, d, gctp::kDegrees, 0.0, st);
  return d;
}

// The area each kind's zone covers, around its constants.
Box area(int kind, const std::array<double, 9>& v) {
  switch (kind) {
    case 2: {
      const double lo = std::min(deg(v[4]), deg(v[5])), hi = std::max(deg(v[4]), deg(v[5]));
      return {deg(v[2]) - 3, deg(v[2]) + 3, lo - 1, hi + 1};
    }
    case 3: return {deg(v[2]) - 0.5, deg(v[2]) + 0.5, deg(v[3]) - 0.5, deg(v[3]) + 0.5};
    case 4: return {deg(v[2]) - 6, deg(v[2]) + 6, deg(v[6]) - 3, deg(v[6]) + 3};
    default: return {deg(v[2]) - 2, deg(v[2]) + 2, deg(v[6]) + 0.5, deg(v[6]) + 5};
  }
}

struct Datum {
  const char* file;
  int code;  // datum code of the routines: 1 NAD27, 2 NAD83
  int expected_zones;
};

void PrintTo(const Datum& d, std::ostream* os) { *os << d.file; }

class StatePlaneAgainstProj : public ::testing::TestWithParam<Datum> {};

TEST_P(StatePlaneAgainstProj, EveryZoneOfTheFile) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed: no outside comparison";
  const Datum& d = GetParam();
  const auto zones = zone_file(std::string("/usr/share/proj/") + d.file);
  if (zones.empty()) GTEST_SKIP() << "PROJ's zone file " << d.file << " is not installed";
  EXPECT_EQ(static_cast<int>(zones.size()), d.expected_zones);
  int michigan = 0;
  for (const auto& [fips, definition] : zones) {
    int zone = 10000 + fips, kind = 0, status = 0;
    std::array<double, 9> v{};
    vm::SPDATA(zone, d.code - 1, kind, v, status);
    ASSERT_EQ(status, 0) << "zone " << fips << " is missing from the table";
    std::string def = definition;
    // The 1927 Michigan Lambert zones: the table holds them on Clarke 1866
    // as every 1927 row; PROJ's file on the enlarged Michigan figure. Compared
    // on the table's figure, and the difference asserted.
    const std::string michigan_axis = "+a=6378450.047";
    if (const auto at = def.find(michigan_axis); at != std::string::npos) {
      ++michigan;
      oracle::Proj theirs(def);
      def.replace(at, michigan_axis.size(), "+a=6378206.4");
      double px = 0, py = 0, x = 0, y = 0;
      const Box b = area(kind, v);
      const double lon = (b.lon_min + 1) * gctptest::kDeg, lat = b.lat_max * gctptest::kDeg;
      ASSERT_TRUE(theirs.forward(lon, lat, px, py));
      gctptest::Routines run(2, 10000 + fips, {}, d.code);
      ASSERT_EQ(run.forward(lon, lat, x, y), 0);
      EXPECT_GT(std::hypot(x - px, y - py), 1.0) << "zone " << fips << ": the figures differ";
    }
    oracle::Proj proj(def);
    ASSERT_TRUE(proj.ok()) << def;
    gctptest::Routines run(2, 10000 + fips, {}, d.code);
    const bool tm = kind == 1;
    const int n = gctptest::compare(run, proj, area(kind, v), tm ? 2e-3 : 1e-3, tm ? 1e-8 : 1e-9,
                                    std::string(d.file) + " zone " + std::to_string(fips), 5);
    EXPECT_EQ(n, 25) << "zone " << fips;
  }
  EXPECT_EQ(michigan, d.code == 1 ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Datums, StatePlaneAgainstProj,
                         ::testing::Values(Datum{"nad27", 1, 134}, Datum{"nad83", 2, 123}),
                         [](const auto& param_info) { return std::string(param_info.param.file); });

}  // namespace
