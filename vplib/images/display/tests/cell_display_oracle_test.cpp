// "vokdev img show --cells": grids, grid stacks and ADRG images drawn tile by
// tile through the cell-layer entries, beside an independent rendering of
// GDAL's cell values (oracle/cell_render.py) and beside the row road of the
// same tool on the same image and window; transparency over a filled
// canvas, the user interrupt after a number of tiles, the IMAGINE entries
// and a cut ADRG image.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();
const std::string kRender = std::string(VOK_SOURCE_DIR) + "/images/display/tests/oracle/cell_render.py";

bool have_gdal() { return testkit::have_gdal() && testkit::have("python3"); }

constexpr int kCols = 300, kRows = 260;
constexpr double kZooms[] = {1, 2, 0.5, 0.375, 1.75};
constexpr double kStartCol = 3.3, kStartRow = 2.7;

double stat(const std::string& info, const std::string& key) {
  const std::size_t at = info.find(key + "=");
  return at == std::string::npos ? NAN : std::stod(info.substr(at + key.size() + 1));
}

// A grid of integers written by GDAL and made into a grid by the tool; its
// values as GDAL gives them (a text file for the rendering) and GDAL's
// statistics.
struct GdalGrid {
  std::string name, values;
  double mean = NAN, sd = NAN;
};

GdalGrid make_grid(const testkit::TempDir& t, const std::string& name, const std::function<int(int, int)>& cell) {
  std::ostringstream asc;
  asc << "ncols " << kCols << "\nnrows " << kRows << "\nxllcorner 0\nyllcorner 0\ncellsize 10\n";
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) asc << cell(c, r) << (c == kCols - 1 ? "\n" : " ");
  testkit::spit(t / (name + ".asc"), asc.str());
  const auto made = testkit::run_shell(
      "cd " + t.path() + " && gdal_translate -q -of XYZ " + name + ".asc " + name + ".xyz && " + kVokdev +
      " grid from-xyz " + name + ".xyz " + name + " --int >/dev/null && gdalinfo -stats " + name + ".asc > " + name +
      ".info && rm -f " + name + ".asc.aux.xml && awk '{print $3}' " + name + ".xyz > " + name + ".values");
  EXPECT_EQ(made.code, 0) << made.err;
  GdalGrid g;
  g.name = name;
  g.values = t / (name + ".values");
  const std::string info = testkit::slurp(t / (name + ".info"));
  g.mean = stat(info, "STATISTICS_MEAN");
  g.sd = stat(info, "STATISTICS_STDDEV");
  return g;
}

std::string num(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// The window arguments of both roads: the rectangle, the zoom and a start
// inside a cell.
std::string window_args(double zoom, int width, int height) {
  return " --rect 0 0 " + std::to_string(width) + " " + std::to_string(height) + " --scale " + num(zoom) + " " +
         num(zoom) + " --start " + num(kStartCol) + " " + num(kStartRow);
}

win32_test::Image show(const testkit::TempDir& t, const std::string& args, const std::string& png,
                       std::string* out = nullptr) {
  const auto run = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img show " + args + " " + png);
  EXPECT_EQ(run.code, 0) << args << run.err;
  EXPECT_NE(run.out.find("result 1"), std::string::npos) << args << run.out;
  if (out) *out = run.out;
  win32_test::Image im;
  EXPECT_TRUE(win32_test::read_png(t / png, im)) << args;
  return im;
}

// Every pixel of the rendering equals the screen's at the same place.
void expect_rendering(const testkit::TempDir& t, const std::string& values, const std::string& kind, double mean,
                      double sd, double zoom, int width, int height, const win32_test::Image& screen,
                      const std::string& what) {
  const auto run = testkit::run_shell(
      "cd " + t.path() + " && python3 " + kRender + " " + values + " " + std::to_string(kCols) + " " +
      std::to_string(kRows) + " " + kind + " " + num(mean) + " " + num(sd) + " " + num(zoom) + " " + num(kStartCol) +
      " " + num(kStartRow) + " " + std::to_string(width) + " " + std::to_string(height) + " want.ppm");
  ASSERT_EQ(run.code, 0) << what << run.err;
  win32_test::Image want;
  ASSERT_TRUE(win32_test::read_ppm(t / "want.ppm", want)) << what;
  ASSERT_GT(want.width, 0) << what;
  ASSERT_LE(want.width, screen.width) << what;
  ASSERT_LE(want.height, screen.height) << what;
  int wrong = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (screen.at(x, y) != want.at(x, y) && wrong++ < 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << screen.at(x, y) << " not "
                      << want.at(x, y);
  EXPECT_EQ(wrong, 0) << what;
}

struct Size {
  int width, height;
};
// Rectangles of several tiles at every zoom (blocks of 256 cells).
Size rect_for(double zoom) {
  return {std::min(560, static_cast<int>(kCols * zoom)), std::min(300, static_cast<int>(kRows * zoom))};
}

TEST(CellDisplayOracle, OneBandGridsEqualTheRenderingAndTheRowRoad) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL or python3 is not installed";
  testkit::TempDir t;
  struct Grid {
    const char* what;
    std::function<int(int, int)> cell;
    std::vector<std::pair<std::string, std::string>> kinds;  // remap and colours, rendering kind
  };
  const std::vector<Grid> grids = {
      {"32-bit, plainly", [](int c, int r) { return (r * 37 + c * c * 11) % 301 - 20; }, {}},
      {"32-bit, by runs", [](int c, int r) { return ((c / 7) * 13 + (r / 5) * 3) % 280 - 10; }, {}},
      {"8-bit, plainly", [](int c, int r) { return (r * 3 + c * 7) % 200; }, {}},
      {"8-bit, by runs", [](int c, int r) { return ((c / 6) * 11 + (r / 4) * 5) % 200; }, {}},
  };
  int n = 0;
  for (const Grid& grid : grids) {
    const GdalGrid g = make_grid(t, "g" + std::to_string(n++), grid.cell);
    const bool bytes = std::string(grid.what).rfind("8-bit", 0) == 0;
    struct Kind {
      const char *remap, *colours, *rendering;
    };
    std::vector<Kind> kinds = {{"IDENTITY WRAP", "NOMINAL", "wrap-nominal"}};
    kinds.push_back(bytes ? Kind{"LINEAR", "GRAY", "stretch-gray"} : Kind{"LINEAR", "GRAY", "linear-gray"});
    for (const Kind& k : kinds) {
      for (double zoom : kZooms) {
        const Size s = rect_for(zoom);
        const std::string args = g.name + " --type 10 --remap '" + k.remap + "' --option " + k.colours +
                                 window_args(zoom, s.width, s.height);
        const std::string what = std::string(grid.what) + " " + k.remap + " at " + num(zoom);
        const win32_test::Image cells = show(t, args + " --cells", "cells.png");
        const win32_test::Image rows = show(t, args, "rows.png");
        EXPECT_EQ(cells.rgb, rows.rgb) << what;
        expect_rendering(t, g.values, k.rendering, g.mean, g.sd, zoom, s.width, s.height, cells, what);
      }
    }
  }
}

void write_grid(const testkit::TempDir& t, const std::string& name, const std::function<int(int, int)>& cell) {
  std::vector<double> cells;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) cells.push_back(cell(c, r));
  std::string reason;
  ASSERT_TRUE(vm::GridWrite(t / name, vm::kCellInt, kCols, kRows, 0, 0, 10, 10, cells,
                            std::vector<bool>(cells.size(), false), reason))
      << reason;
}

TEST(CellDisplayOracle, StacksEqualTheRenderingAndTheRowRoad) {
  if (!have_gdal()) GTEST_SKIP() << "python3 is not installed";
  testkit::TempDir t;
  const auto red = [](int c, int r) { return (c * 3 + r) % 256; };
  const auto green = [](int c, int r) { return (r * 5 + c / 3) % 256; };
  const auto blue = [](int c, int r) { return ((c / 9) * 40 + (r / 7) * 17) % 256; };
  write_grid(t, "red", red);
  write_grid(t, "green", green);
  write_grid(t, "blue", blue);
  // Hue 0..359, saturation and value 0..100.
  write_grid(t, "hue", [](int c, int r) { return (c * 7 + r * 3) % 360; });
  write_grid(t, "sat", [](int c, int r) { return 40 + (c + r) % 61; });
  write_grid(t, "val", [](int c, int r) { return 30 + (c * r) % 71; });
  write_grid(t, "wide", [](int c, int r) { return (c * 11 + r * 13) % 700 - 100; });
  std::string reason;
  ASSERT_TRUE(vm::StackWrite(t / "rgb", {"red", "green", "blue", "wide"}, reason)) << reason;
  ASSERT_TRUE(vm::StackWrite(t / "hsv", {"hue", "sat", "val"}, reason)) << reason;
  std::ostringstream values;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) values << red(c, r) << ' ' << green(c, r) << ' ' << blue(c, r) << '\n';
  testkit::spit(t / "rgb.values", values.str());
  struct Case {
    const char* what;
    std::string args;
    bool rendered;
  };
  const std::vector<Case> cases = {
      {"RGB stack of 8-bit grids, their own values", "rgb --type 10 --rgb 1 2 3 --remap IDENTITY --option RGB", true},
      {"RGB stack, a 32-bit band, LINEAR", "rgb --type 10 --rgb 4 2 3 --remap LINEAR --option RGB", false},
      {"HSV stack", "hsv --type 10 --rgb 1 2 3 --remap IDENTITY --option HSV", false},
  };
  for (const Case& k : cases) {
    for (double zoom : kZooms) {
      const Size s = rect_for(zoom);
      const std::string args = k.args + window_args(zoom, s.width, s.height);
      const std::string what = std::string(k.what) + " at " + num(zoom);
      const win32_test::Image cells = show(t, args + " --cells", "cells.png");
      const win32_test::Image rows = show(t, args, "rows.png");
      EXPECT_EQ(cells.rgb, rows.rgb) << what;
      if (k.rendered) expect_rendering(t, "rgb.values", "rgb", 0, 0, zoom, s.width, s.height, cells, what);
    }
  }
}

// An ADRG image GDAL wrote from a picture of 300 x 260 pixels (3 x 3 tiles),
// and GDAL's pixels as the rendering's values, one band and three.
TEST(CellDisplayOracle, AdrgEqualsGdalPixelsAndTheRowRoad) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL or python3 is not installed";
  testkit::TempDir t;
  std::string ppm = "P6\n" + std::to_string(kCols) + " " + std::to_string(kRows) + "\n255\n";
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      ppm += static_cast<char>((r * 5 + c) & 0xff);
      ppm += static_cast<char>((r * c) & 0xff);
      ppm += static_cast<char>((255 - c) & 0xff);
    }
  testkit::spit(t / "src.ppm", ppm);
  ASSERT_EQ(
      testkit::run_shell("cd " + t.path() +
                         " && gdal_translate -q -of ADRG -a_srs EPSG:4326 -a_ullr 10 50 10.5 49.7 src.ppm ABCDEF01.GEN"
                         " && gdal_translate -q -of ENVI -co INTERLEAVE=BIP ABCDEF01.GEN bip.bin")
          .code,
      0);
  // GDAL's image is padded to whole tiles: its pixels as values.
  const std::vector<unsigned char> bip = testkit::read_bytes(t / "bip.bin");
  const int cols = 384, rows = 384;
  ASSERT_EQ(bip.size(), static_cast<std::size_t>(cols) * rows * 3);
  std::ostringstream all, green;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::size_t at = (static_cast<std::size_t>(r) * cols + c) * 3;
      all << int(bip[at]) << ' ' << int(bip[at + 1]) << ' ' << int(bip[at + 2]) << '\n';
      green << int(bip[at + 1]) << '\n';
    }
  }
  testkit::spit(t / "adrg.values", all.str());
  testkit::spit(t / "green.values", green.str());
  for (double zoom : kZooms) {
    const Size s = rect_for(zoom);
    const std::string w = window_args(zoom, s.width, s.height);
    const std::string what = "ADRG at " + num(zoom);
    const win32_test::Image cells = show(t, "ABCDEF01.IMG --type 13 --rgb 1 2 3" + w + " --cells", "cells.png");
    const win32_test::Image by_rows = show(t, "ABCDEF01.IMG --type 13 --rgb 1 2 3" + w, "rows.png");
    EXPECT_EQ(cells.rgb, by_rows.rgb) << what;
    expect_rendering(t, "adrg.values", "rgb", 0, 0, zoom, s.width, s.height, cells, what);
    const win32_test::Image band = show(t, "ABCDEF01.IMG --type 13 --band 2" + w + " --cells", "band.png");
    const win32_test::Image band_rows = show(t, "ABCDEF01.IMG --type 13 --band 2" + w, "band_rows.png");
    EXPECT_EQ(band.rgb, band_rows.rgb) << what << " band 2";
    expect_rendering(t, "green.values", "grey", 0, 0, zoom, s.width, s.height, band, what + " band 2");
  }
}

// TRANSPARENT over a filled canvas: cells of entry 0 (value 0) leave the
// canvas, the others take the option's colour; the first tile holds only
// zeros.
TEST(CellDisplayOracle, TransparentCellsLeaveTheFilledCanvas) {
  testkit::TempDir t;
  const auto cell = [](int c, int r) { return (c < 256 && r < 256) || (c + r) % 3 == 0 ? 0 : 1 + (c * r) % 5; };
  write_grid(t, "mask", cell);
  const std::string args = "mask --type 10 --mode 1 --option 'MONO_TRN RGB 255 0 0' --fill 10 20 30";
  // (The row road draws only one-bit images transparent.)
  for (const char* road : {" --cells"}) {
    const win32_test::Image im = show(t, args + road, "t.png");
    ASSERT_EQ(im.width, kCols);
    ASSERT_EQ(im.height, kRows);
    int wrong = 0;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        const std::uint32_t want = cell(x, y) == 0 ? 0x0a141eu : 0xff0000u;
        if (im.at(x, y) != want && wrong++ < 3)
          ADD_FAILURE() << road << " at " << x << "," << y << std::hex << " " << im.at(x, y);
      }
    EXPECT_EQ(wrong, 0) << road;
  }
}

// "--interrupt 2" stops after the second of the four tiles: result 1, the
// first row of tiles drawn, the second left as filled.
TEST(CellDisplayOracle, TheInterruptStopsAfterTheSecondTile) {
  testkit::TempDir t;
  write_grid(t, "g", [](int c, int r) { return 1 + (c + r) % 7; });
  std::string out;
  const win32_test::Image im =
      show(t, "g --type 10 --remap IDENTITY --option NOMINAL --fill 10 20 30 --cells --interrupt 2", "i.png", &out);
  EXPECT_NE(out.find("tiles 2\n"), std::string::npos) << out;
  ASSERT_EQ(im.height, kRows);
  for (int y : {0, 100, 255}) EXPECT_NE(im.at(10, y), 0x0a141eu) << y;
  for (int y : {256, 259}) EXPECT_EQ(im.at(10, y), 0x0a141eu) << y;
  EXPECT_NE(im.at(280, 10), 0x0a141eu);
}

TEST(CellDisplayOracle, ImagineDrawsNothingAndAdrgCutShortFails) {
  testkit::TempDir t;
  for (const char* bands : {"", " --rgb 1 2 3"}) {
    const auto run = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img show none.img --type 12" + bands +
                                        " --rect 0 0 20 20 --cells --fill 10 20 30 i.png");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("result 1"), std::string::npos) << run.out;
    win32_test::Image im;
    ASSERT_TRUE(win32_test::read_png(t / "i.png", im));
    for (std::uint32_t p : im.rgb) ASSERT_EQ(p, 0x0a141eu);
  }
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  std::string ppm = "P6\n300 260\n255\n";
  for (int i = 0; i < 300 * 260; ++i) ppm += std::string(3, static_cast<char>(i & 0xff));
  testkit::spit(t / "src.ppm", ppm);
  ASSERT_EQ(
      testkit::run_shell("cd " + t.path() +
                         " && gdal_translate -q -of ADRG -a_srs EPSG:4326 -a_ullr 10 50 10.5 49.7 src.ppm ABCDEF01.GEN"
                         " && truncate -s 200000 ABCDEF01.IMG")
          .code,
      0);
  for (const char* bands : {" --band 1", " --rgb 1 2 3"}) {
    const auto run = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img show ABCDEF01.IMG --type 13" +
                                        bands + " --rect 0 0 384 384 --cells c.png");
    EXPECT_EQ(run.code, 1) << bands << run.out << run.err;
    EXPECT_NE(run.out.find("Error in cell layer data"), std::string::npos) << bands << run.out;
    EXPECT_NE(run.out.find("result -1"), std::string::npos) << bands << run.out;
  }
}

}  // namespace
