// The grid sets of the datum shifts, on small synthetic grids written in the
// documented layout: bilinear shifts, the strict area test and the CNT edge
// rules, the inverse by iteration, chained sets, and missing or damaged files.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "prj_test_util.hpp"
#include "driver/driver.hpp"

namespace {

struct Area {
  std::string name;
  int offset;
  float west, south, east, north;
  int columns, rows;
};

void put_be(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xff));
}
void put_be(std::string& out, float f) { put_be(out, std::bit_cast<std::uint32_t>(f)); }

// Shifts in arc seconds at node (i, j) of an area: longitude (positive west)
// and latitude. Bilinear in i and j, so the interpolation reproduces them.
using Field = std::function<std::array<double, 2>(double i, double j)>;

class GridTest : public prjtest::PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    const char* old = std::getenv("VOKHOME");
    old_home_ = old ? old : "";
    ::setenv("VOKHOME", dir_.c_str(), 1);
    std::filesystem::create_directories(dir_ + "/lib/prj");
    prj::reset_grid_sets();
  }
  void TearDown() override {
    prj::reset_grid_sets();
    if (old_home_.empty()) ::unsetenv("VOKHOME");
    else ::setenv("VOKHOME", old_home_.c_str(), 1);
    PrjTest::TearDown();
  }
  // Writes the set `base` with its areas; each area's nodes from the field.
  void write_set(const std::string& base, const std::vector<Area>& areas, const Field& field) {
    std::string def, dat;
    for (const Area& a : areas) {
      std::string name = a.name;
      name.resize(16, ' ');
      def += name;
      put_be(def, static_cast<std::uint32_t>(a.offset));
      put_be(def, a.west);
      put_be(def, a.south);
      put_be(def, a.east);
      put_be(def, a.north);
      put_be(def, static_cast<std::uint32_t>(a.columns));
      put_be(def, static_cast<std::uint32_t>(a.rows));
      if (a.offset >= 1) dat.resize(static_cast<std::size_t>(a.offset - 1) * 8);
      for (int j = 0; j < a.rows; ++j) {
        for (int i = 0; i < a.columns; ++i) {
          const auto v = field(i, j);
          put_be(dat, static_cast<float>(v[0]));
          put_be(dat, static_cast<float>(v[1]));
        }
      }
    }
    write_file(dir_ + "/lib/prj/" + base + ".def", def);
    write_file(dir_ + "/lib/prj/" + base + ".dat", dat);
  }
  // The expected shift of a point of an area, degrees.
  static std::array<double, 2> expected(const Area& a, const Field& f, double lon, double lat) {
    const double dx = (a.east - a.west) / (a.columns - 1.0), dy = (a.north - a.south) / (a.rows - 1.0);
    const auto v = f((lon - a.west) / dx, (lat - a.south) / dy);
    return {lon - v[0] / 3600, lat + v[1] / 3600};
  }

  std::string old_home_;
};

const Field kField = [](double i, double j) { return std::array<double, 2>{1 + i + 10 * j + 0.5 * i * j, 2 * i - j}; };
const Area kArea{"TEST AREA", 1, -100, 30, -98, 32, 3, 3};

TEST_F(GridTest, ShiftIsBilinearInsideTheAreaAndNoneOutside) {
  write_set("nadcon", {kArea}, kField);
  struct Case {
    double lon, lat;
    bool inside;
  };
  const std::vector<Case> cases{
      {-99.25, 30.5, true},       {-98.5, 31.75, true},
      {-99.0, 31.0, true},    // a node
      {-100.0, 31.0, false},  // on the west bound: outside for this set
      {-101.0, 31.0, false},      {-99.0, 32.0, false},
      {-98.0 - 1e-9, 31.2, true},  // rounds onto the last column in single precision
      {-99.3, 32.0 - 1e-9, true},
  };
  for (const Case& c : cases) {
    std::array<double, 2> p{c.lon, c.lat};
    int st = 1;
    prj::DTU(1, p, st);
    ASSERT_EQ(st, 0) << messages_.text();
    const auto e = c.inside ? expected(kArea, kField, c.lon, c.lat) : std::array<double, 2>{c.lon, c.lat};
    EXPECT_NEAR(p[0], e[0], 1e-9) << c.lon << " " << c.lat;
    EXPECT_NEAR(p[1], e[1], 1e-9) << c.lon << " " << c.lat;
  }
}

TEST_F(GridTest, SecondAreaAndItsOffset) {
  const Area second{"SECOND", 10, 10, 50, 14, 52, 5, 2};
  const Field f = [](double i, double j) { return std::array<double, 2>{-3 + 2 * i, 4 * j + i}; };
  // Both areas hold the same field in their own node numbering.
  write_set("nadcon", {kArea, second}, f);
  std::array<double, 2> p{12.5, 51.5};
  int st = 0;
  prj::DTU(1, p, st);
  ASSERT_EQ(st, 0);
  const auto e = expected(second, f, 12.5, 51.5);
  EXPECT_NEAR(p[0], e[0], 1e-9);
  EXPECT_NEAR(p[1], e[1], 1e-9);
}

TEST_F(GridTest, InverseFindsThePointAgain) {
  write_set("nadcon", {kArea}, kField);
  for (const auto& q : std::vector<std::array<double, 2>>{{-99.25, 30.5}, {-98.1, 31.9}, {-120, 10}}) {
    std::array<double, 2> p = q;
    int st = 0;
    prj::DTU(1, p, st);
    prj::DTUINV(p, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(p[0], q[0], 1e-9);
    EXPECT_NEAR(p[1], q[1], 1e-9);
  }
}

TEST_F(GridTest, CntGridsTakePointsOnTheirEdges) {
  write_set("cnt", {kArea}, kField);
  // On the west bound: nudged inside and shifted.
  std::array<double, 2> p{-100.0, 31.0};
  int st = 0;
  prj::DTU3(1, p, st);
  ASSERT_EQ(st, 0);
  const auto e = expected(kArea, kField, -100.0, 31.0);
  EXPECT_NEAR(p[0], e[0], 1e-9);
  EXPECT_NEAR(p[1], e[1], 1e-9);
  // On the east bound: its nodes come from the last column itself.
  p = {-98.0, 31.0};
  prj::DTU3(1, p, st);
  ASSERT_EQ(st, 0);
  const auto east = expected(kArea, kField, -98.0, 31.0);
  EXPECT_NEAR(p[0], east[0], 1e-9);
  EXPECT_NEAR(p[1], east[1], 1e-9);
}

// The datum rules of the shift, through the driver's geographic sides.
TEST_F(GridTest, DatumRulesChainTheSets) {
  write_set("nadcon", {kArea}, kField);
  const Field hpgn = [](double i, double j) { return std::array<double, 2>{0.25 * i, 0.5 + j}; };
  write_set("hpgn", {kArea}, hpgn);
  constexpr double d = std::numbers::pi / 180;
  struct Case {
    int source, target;
    std::function<std::array<double, 2>(double, double)> expect;
  };
  const auto nad = [&](double x, double y) { return expected(kArea, kField, x, y); };
  const auto both = [&](double x, double y) {
    const auto a = nad(x, y);
    return expected(kArea, hpgn, a[0], a[1]);
  };
  const std::vector<Case> cases{
      {1, 2, nad}, {4, 2, nad}, {1, 3, both}, {2, 3, [&](double x, double y) { return expected(kArea, hpgn, x, y); }}};
  for (const Case& c : cases) {
    std::array<double, 2> p{-99.4 * d, 31.3 * d};
    int st = 0;
    prj::DATSHT(c.source, c.target, p, st);
    EXPECT_EQ(st, 0);
    const auto e = c.expect(-99.4, 31.3);
    EXPECT_NEAR(p[0] / d, e[0], 1e-9) << c.source << " " << c.target;
    EXPECT_NEAR(p[1] / d, e[1], 1e-9) << c.source << " " << c.target;
    // The reverse rule brings it back.
    prj::DATSHT(c.target, c.source, p, st);
    EXPECT_NEAR(p[0] / d, -99.4, 1e-9);
    EXPECT_NEAR(p[1] / d, 31.3, 1e-9);
  }
}

TEST_F(GridTest, DriverShiftsBetweenGeographicNad27AndNad83) {
  write_set("nadcon", {kArea}, kField);
  for (int side : {1, 2}) {
    prj::PRJDIR(side);
    vm::PRJ_SET_CMD1(side);
    prj::ProjectionDefinition def;
    ASSERT_EQ(parse(std::string("PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM ") + (side == 1 ? "NAD27" : "NAD83") +
                        "\nPARAMETERS\n",
                    def),
              0);
    int st = 0;
    prj::PRJINI(def, side, st);
  }
  prj::PRJDIR(1);
  std::array<double, 2> p{-98.7, 30.2};
  int st = 0;
  prj::PRJPNT(p, st);
  ASSERT_EQ(st, 0);
  const auto e = expected(kArea, kField, -98.7, 30.2);
  EXPECT_NEAR(p[0], e[0], 1e-9);
  EXPECT_NEAR(p[1], e[1], 1e-9);
}

TEST_F(GridTest, MissingGridsFailTheShiftAndAreReportedOnce) {
  std::array<double, 2> p{-1.7, 0.5};
  int st = 0;
  prj::DATSHT(1, 2, p, st);
  EXPECT_EQ(st, 1);
  prj::DATSHT(1, 2, p, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(p, (std::array<double, 2>{-1.7, 0.5}));
  const std::string text = messages_.text();
  const auto first = text.find("DTUOPN: DEF-file open error (nadcon).");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("DTUOPN", first + 1), std::string::npos) << text;
  // Through the driver the point fails rather than passing unshifted.
  std::array<double, 15> pin{}, pio{};
  std::array<double, 2> in{-1.7, 0.5}, out{};
  prj::GTRNZ0(in, 0, 61, pin, 0, 0, 0, out, 0, 61, pio, 0, 0, 0, 1, 2, st);
  EXPECT_EQ(st, prj::kDatumShiftFailed);
  // A definition file without its data file.
  write_set("hpgn", {kArea}, kField);
  std::filesystem::remove(dir_ + "/lib/prj/hpgn.dat");
  messages_.clear();
  prj::DTU2(0, p, st);
  EXPECT_EQ(st, -1);
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("DTUOPN: DAT-file open error (hpgn)."));
}

TEST_F(GridTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    Area area;
    std::size_t dat_cut;  // bytes left in the data file, 0 for all
    const char* message;
  };
  const std::vector<Case> cases{
      {"one column", {"BAD", 1, -100, 30, -98, 32, 1, 3}, 0, "DTUDEF: DEF-file read error."},
      {"bounds reversed", {"BAD", 1, -98, 30, -100, 32, 3, 3}, 0, "DTUDEF: DEF-file read error."},
      {"offset 0", {"BAD", 0, -100, 30, -98, 32, 3, 3}, 0, "DTUDEF: DEF-file read error."},
      {"data cut short", kArea, 20, "DTURDD: DAT-file read error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prj::reset_grid_sets();
    messages_.clear();
    write_set("nadcon", {c.area}, kField);
    if (c.dat_cut) std::filesystem::resize_file(dir_ + "/lib/prj/nadcon.dat", c.dat_cut);
    std::array<double, 2> p{-99.5, 31.5};
    int st = 0;
    prj::DTU(1, p, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(p, (std::array<double, 2>{-99.5, 31.5}));
    EXPECT_THAT(messages_.text(), ::testing::HasSubstr(c.message));
  }
  // A partial record at the end of the definition file is no area.
  prj::reset_grid_sets();
  write_set("nadcon", {kArea}, kField);
  {
    std::ofstream out(dir_ + "/lib/prj/nadcon.def", std::ios::app | std::ios::binary);
    out << "short";
  }
  std::array<double, 2> p{-99.5, 31.5};
  int st = 0;
  prj::DTU(1, p, st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(p[0], -99.5);
}

TEST_F(GridTest, ClosingASetLetsItOpenAgain) {
  write_set("nadcon", {kArea}, kField);
  std::array<double, 2> p{-99.5, 31.5};
  int st = 0;
  prj::DTU(0, p, st);
  ASSERT_EQ(st, 0);
  prj::DTU(-1, p, st);
  const Field other = [](double, double) { return std::array<double, 2>{3600, 0}; };
  write_set("nadcon", {kArea}, other);
  prj::DTU(1, p, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(p[0], -100.5, 1e-9);
  // Other modes do nothing.
  prj::DTU(7, p, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(p[0], -100.5, 1e-9);
}

}  // namespace
