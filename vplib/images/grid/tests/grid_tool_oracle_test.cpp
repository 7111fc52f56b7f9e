// "vokdev img decode" of grids made from rasters GDAL wrote, beside entries
// predicted from GDAL's own cell values and statistics; ADRG images beside
// GDAL's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using testkit::have_gdal;

// Joins the bytes of a decoded file into 32-bit entries, lowest byte first, whatever the byte
// order of the machine. The top byte is cast before the shift because a byte of 128 or more moved
// up 24 places does not fit a signed int. One to three bytes left at the end are dropped by the
// division.
std::vector<std::uint32_t> words(const std::string& path) {
  const std::vector<unsigned char> b = testkit::read_bytes(path);
  std::vector<std::uint32_t> w(b.size() / 4);
  for (std::size_t i = 0; i < w.size(); ++i)
    w[i] = b[4 * i] | (b[4 * i + 1] << 8) | (b[4 * i + 2] << 16) | (static_cast<std::uint32_t>(b[4 * i + 3]) << 24);
  return w;
}

// Finds "KEY=" and lets stod read up to the first character that is no part of a number. A missing
// key gives NAN instead of an exception.
double stat(const std::string& info, const std::string& key) {
  const std::size_t at = info.find(key + "=");
  return at == std::string::npos ? NAN : std::stod(info.substr(at + key.size() + 1));
}

// A grid of integers written by GDAL and made into a grid by the tool, with
// GDAL's values (in its own order) and statistics.
struct GdalGrid {
  std::vector<double> values;
  double mean = NAN, sd = NAN;
};

// Writes the grid as text, has GDAL turn it into XYZ points, builds the grid "gr" from those
// points and takes the statistics from gdalinfo. The files stay in the caller's temporary
// directory, where later commands find "gr" by its name. Failures here are not fatal, so callers
// assert that 45 values came back.
GdalGrid make_grid(const testkit::TempDir& t) {
  GdalGrid g;
  std::ostringstream asc;
  asc << "ncols 9\nnrows 5\nxllcorner 0\nyllcorner 0\ncellsize 10\n";
  std::vector<double> cells;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 9; ++c) {
      // The values run from -20 to 267, so they fall below and above both colour ranges, 0 to 255
      // and 0 to 15. Row 0, column 0 gives 0 - 20 = -20; row 3, column 4 gives (111 + 176) % 301 -
      // 20 = 267.
      const int v = (r * 37 + c * c * 11) % 301 - 20;
      cells.push_back(v);
      asc << v << (c == 8 ? "\n" : " ");
    }
  }
  testkit::spit(t / "g.asc", asc.str());
  // The commands are joined with && so that the one exit code covers the whole chain.
  EXPECT_EQ(testkit::run_shell("cd " + t.path() + " && gdal_translate -q -of XYZ g.asc g.xyz && " + kVokdev +
                               " grid from-xyz g.xyz gr --int >/dev/null && gdalinfo -stats g.asc > info.txt")
                .code,
            0);
  std::ifstream xyz(t / "g.xyz");
  double x = 0, y = 0, z = 0;
  while (xyz >> x >> y >> z) g.values.push_back(z);
  // Confirms that GDAL lists the points from the top row down and left to right. The tests rely on
  // that order when they index cell x,y as y * 9 + x.
  EXPECT_EQ(g.values, cells);
  const std::string info = testkit::slurp(t / "info.txt");
  g.mean = stat(info, "STATISTICS_MEAN"), g.sd = stat(info, "STATISTICS_STDDEV");
  return g;
}

struct Case {
  const char* remap;
  const char* colours;
};
const Case kCases[] = {{"LINEAR", "GRAY"},
                       {"LINEAR WRAP", "GRAY"},
                       {"IDENTITY", "NOMINAL"},
                       {"IDENTITY WRAP", "NOMINAL"},
                       {"BINARY", "GRAY"}};

// The colour-map entries the remap and the map's range give GDAL's values.
std::vector<std::uint32_t> predicted(const GdalGrid& g, const Case& k) {
  // The stretch spans two standard deviations on each side of the mean. With mean 100 and
  // deviation 50, lo is 0, hi is 200 and f is 1.275, so value 100 gives 127.5, cut to 127, and
  // entry 128. The clamp uses the truncated bounds while the subtraction uses lo itself; both
  // details affect the exact entry.
  const double lo = g.mean - 2 * g.sd, hi = g.mean + 2 * g.sd, f = 255.0 / (hi - lo);
  const std::string remap = k.remap;
  // Matches the letters anywhere in the text, which is enough as long as the cases mark no
  // wrapping by leaving the word out.
  const bool wrap = remap.find("WRAP") != std::string::npos;
  const int first = 0, last = std::string(k.colours) == "GRAY" ? 255 : 15;
  std::vector<std::uint32_t> expected;
  for (double v : g.values) {
    long e = 0;
    // BINARY gives entries 1 and 0 directly, so it skips both the range handling and the shift by
    // one.
    if (remap.rfind("BINARY", 0) == 0) {
      expected.push_back(v != 0 ? 1 : 0);
      continue;
    }
    if (remap.rfind("LINEAR", 0) == 0)
      e = static_cast<long>(std::trunc((std::clamp(v, std::trunc(lo), std::trunc(hi)) - lo) * f));
    else e = static_cast<long>(v);
    const long n = last - first + 1;
    // With the 16 entries of NOMINAL, 267 wraps to 267 % 16 = 11 and entry 12. Negative values are
    // folded by their distance below first, so -20 gives 20 % 16 = 4 and entry 5, not the 12 of a
    // true modulo. Without wrapping both become entry 0. The LINEAR cases are already clamped into
    // the range, so WRAP changes nothing there.
    if (wrap) {
      if (e > last) e = (e - first) % n + first;
      else if (e < first) e = (first - e) % n + first;
      expected.push_back(static_cast<std::uint32_t>(e - first + 1));
    } else {
      expected.push_back(e < first || e > last ? 0 : static_cast<std::uint32_t>(e - first + 1));
    }
  }
  return expected;
}

TEST(GridToolOracle, LinearWrapNowrapAndNominalFromGdalValues) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  const GdalGrid g = make_grid(t);
  ASSERT_EQ(g.values.size(), 45u);
  for (const Case& k : kCases) {
    // The remap is quoted for the shell because some cases contain a blank and must arrive as one
    // argument.
    const auto run = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img decode gr --type 10 --remap '" +
                                        k.remap + "' --option " + k.colours + " out.bin >/dev/null");
    ASSERT_EQ(run.code, 0) << k.remap;
    // Comparing whole vectors also checks the number of entries, so a short or overlong file fails
    // too.
    EXPECT_EQ(words(t / "out.bin"), predicted(g, k)) << k.remap;
  }
}

// On the screen at scale 1 every cell is the colour of its predicted entry in
// the colour map the grid was opened with.
TEST(GridToolOracle, ShowAtScaleOneIsTheEntriesThroughTheColourMap) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  const GdalGrid g = make_grid(t);
  ASSERT_EQ(g.values.size(), 45u);
  for (const Case& k : kCases) {
    const std::string args = std::string(" gr --type 10 --remap '") + k.remap + "' --option " + k.colours;
    // The decode supplies only the colour map, read from its printed output, while the entries
    // come from the prediction. The screen is thus checked against GDAL's values and not against
    // the tool's own decoding.
    const auto decode =
        testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img decode" + args + " --band 1 --kind 1 out.bin");
    ASSERT_EQ(decode.code, 0) << k.remap << decode.err;
    // The map as "cmap COUNT FIRST LAST" and then "ENTRY RED GREEN BLUE" lines.
    std::istringstream lines(decode.out);
    std::string line;
    std::vector<std::uint32_t> colour;
    while (std::getline(lines, line)) {
      if (line.rfind("cmap ", 0) == 0) {
        const int count = std::stoi(line.substr(5));
        for (int i = 0; i < count && std::getline(lines, line); ++i) {
          std::istringstream e(line);
          int n = 0, r = 0, gr = 0, b = 0;
          e >> n >> r >> gr >> b;
          // Colours are stored in printed order and looked up by position, so the map has to be
          // listed from entry 0 upwards; n is only read past. The packing, red in the high byte,
          // matches what im.at returns.
          colour.push_back(static_cast<std::uint32_t>(r << 16 | gr << 8 | b));
        }
      }
    }
    ASSERT_FALSE(colour.empty()) << k.remap;
    const auto show = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img show" + args + " show.png");
    ASSERT_EQ(show.code, 0) << k.remap << show.err;
    // The exit code alone is not taken as success; the printed result is checked as well.
    EXPECT_NE(show.out.find("result 1"), std::string::npos) << show.out;
    win32_test::Image im;
    ASSERT_TRUE(win32_test::read_png(t / "show.png", im)) << k.remap;
    ASSERT_EQ(im.width, 9);
    ASSERT_EQ(im.height, 5);
    const std::vector<std::uint32_t> entries = predicted(g, k);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const std::uint32_t e = entries[static_cast<std::size_t>(y * 9 + x)];
        // Stops the test before an entry outside the map would index past the end of the vector.
        ASSERT_LT(e, colour.size());
        EXPECT_EQ(im.at(x, y), colour[e]) << k.remap << " at " << x << "," << y << " entry " << e;
      }
  }
}

// The grid handed to the grid held in memory decodes and draws as the same
// grid from its file.
TEST(GridToolOracle, GridInMemoryEqualsTheGridFromItsFile) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  ASSERT_EQ(make_grid(t).values.size(), 45u);
  const std::string opts = " --type 10 --remap '' --option _SHADESET_ ";
  // Four commands, a decode and a picture for each of the two sources, run with the same options
  // so that only the origin of the grid differs.
  const auto run = testkit::run_shell(
      "cd " + t.path() + " && " + kVokdev + " img decode gr" + opts + "f.bin >/dev/null && " + kVokdev +
      " img decode __grdmem__ --memgrid gr" + opts + "m.bin >/dev/null && " + kVokdev + " img show gr" + opts +
      "f.png >/dev/null && " + kVokdev + " img show __grdmem__ --memgrid gr" + opts + "m.png >/dev/null");
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(testkit::read_bytes(t / "m.bin"), testkit::read_bytes(t / "f.bin"));
  win32_test::Image file, memory;
  ASSERT_TRUE(win32_test::read_png(t / "f.png", file));
  ASSERT_TRUE(win32_test::read_png(t / "m.png", memory));
  // The width pins the shape: two pictures with equal pixel bytes could otherwise be laid out in
  // different rows.
  EXPECT_EQ(memory.width, 9);
  EXPECT_EQ(memory.rgb, file.rgb);
}

TEST(GridToolOracle, AdrgCompositeEqualsGdalPixels) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  std::string ppm = "P6\n140 130\n255\n";
  // The source is wider and higher than the 128 by 128 tiles of ADRG, so the image needs several
  // tiles in both directions. Each channel follows a different formula, which makes swapped bands
  // visible.
  for (int r = 0; r < 130; ++r)
    for (int c = 0; c < 140; ++c) {
      ppm += static_cast<char>((r * 5 + c) & 0xff);
      ppm += static_cast<char>((r * c) & 0xff);
      ppm += static_cast<char>((255 - c) & 0xff);
    }
  testkit::spit(t / "src.ppm", ppm);
  // GDAL writes the ADRG image and then reads it back into a raw file interleaved by line. That
  // second file is the reference, so the comparison does not depend on the source picture or its
  // size.
  ASSERT_EQ(
      testkit::run_shell("cd " + t.path() +
                         " && gdal_translate -q -of ADRG -a_srs EPSG:4326 -a_ullr 10 50 10.5 49.7 src.ppm ABCDEF01.GEN"
                         " && gdal_translate -q -of ENVI -co INTERLEAVE=BIL ABCDEF01.GEN bil.bin && " +
                         kVokdev + " img decode ABCDEF01.IMG --type 13 --kind 0 out.bin >/dev/null")
          .code,
      0);
  const std::vector<unsigned char> bil = testkit::read_bytes(t / "bil.bin");
  EXPECT_EQ(testkit::read_bytes(t / "out.bin"), bil);
  // On the screen at scale 1, the three bands as red, green and blue are
  // GDAL's pixels.
  const auto show =
      testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img show ABCDEF01.IMG --type 13 --rgb 1 2 3 show.png");
  ASSERT_EQ(show.code, 0);
  win32_test::Image im;
  ASSERT_TRUE(win32_test::read_png(t / "show.png", im));
  ASSERT_GT(im.width, 0);
  // Must hold before the loops, which index bil by the size of the screen image.
  ASSERT_EQ(bil.size(), static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height) * 3);
  int wrong = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      // Each image row is stored as a line of red, one of green and one of blue. For a width of
      // 256, the pixel x = 2, y = 1 has its red at 768 + 2 = 770, its green at 1026 and its blue
      // at 1282.
      const std::size_t row = static_cast<std::size_t>(y) * im.width * 3;
      const std::uint32_t want =
          static_cast<std::uint32_t>(bil[row + x]) << 16 | bil[row + im.width + x] << 8 | bil[row + 2 * im.width + x];
      // The counter is raised only on a mismatch, so every wrong pixel is counted but just the
      // first five are reported one by one.
      if (im.at(x, y) != want && wrong++ < 5) ADD_FAILURE() << "at " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

// ---- Scales, one-band ADRG, stacks and the hardcopy rows ----

// The canvas a display leaves where the image falls: output column k shows
// image column floor(start + k / scale + 0.5), rows alike. `colour_of`
// gives a cell's colour; pixels outside the drawn part are not compared.
struct View {
  double sx = 1, sy = 1, col = -0.5, row = -0.5;
};

// Computes how many output pixels the image covers from the start to its far edge, rounded to the
// nearest. Start -0.5 at scale 1 with 9 cells gives 9. Start 1.2 at scale 0.75 gives first 1 and
// (9 - 1 - 0.7) * 0.75 + 0.5 = 5.975, cut to 5. Part of the sum passes through float, which can
// decide a result close to a whole number.
int drawn_extent(double start, double scale, int cells) {
  const int first = std::max(static_cast<int>(start + 0.5), 0);
  const float frac = static_cast<float>(start - first);
  return static_cast<int>(static_cast<float>(cells - first - (frac + 0.5)) * scale + 0.5);
}

// Returns the number of mismatched pixels, which the caller must expect to be 0. At scale 2 from
// -0.5, output columns 2 and 3 both show cell 1; at scale 0.75 from 1.2, columns 0 and 1 show
// cells 1 and 3 and skip cell 2. colour_of is called only for cells inside the raster.
template <typename F>
int placed_wrongly(const win32_test::Image& im, const View& v, int cols, int rows, F colour_of,
                   const std::string& what) {
  const int nx = std::min(drawn_extent(v.col, v.sx, cols), im.width);
  const int ny = std::min(drawn_extent(v.row, v.sy, rows), im.height);
  // Without these two checks an empty drawn area would compare nothing and pass with 0 wrong
  // pixels.
  EXPECT_GT(nx, 0) << what;
  EXPECT_GT(ny, 0) << what;
  int wrong = 0;
  for (int j = 0; j < ny; ++j)
    for (int k = 0; k < nx; ++k) {
      const int c = static_cast<int>(std::floor(v.col + k / v.sx + 0.5));
      const int r = static_cast<int>(std::floor(v.row + j / v.sy + 0.5));
      if (c < 0 || r < 0 || c >= cols || r >= rows) continue;
      const std::uint32_t want = colour_of(c, r);
      if (im.at(k, j) != want && wrong++ < 3)
        ADD_FAILURE() << what << " at " << k << "," << j << " (cell " << c << "," << r << "): " << std::hex
                      << im.at(k, j) << " against " << want;
    }
  return wrong;
}

std::string view_args(const View& v) {
  std::ostringstream a;
  a << " --scale " << v.sx << " " << v.sy << " --start " << v.col << " " << v.row;
  return a.str();
}

// Each call overwrites show.png in the same directory, so the exit code and the printed result are
// checked to keep an older picture from being taken for the new one. The checks are EXPECTs
// because ASSERT cannot be used in a function that returns a value.
win32_test::Image show_image(const testkit::TempDir& t, const std::string& args) {
  const auto run = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img show " + args + " show.png");
  EXPECT_EQ(run.code, 0) << args << run.err;
  EXPECT_NE(run.out.find("result 1"), std::string::npos) << args << run.out;
  win32_test::Image im;
  EXPECT_TRUE(win32_test::read_png(t / "show.png", im)) << args;
  return im;
}

// The colour map "img decode" reports for the same opening.
std::vector<std::uint32_t> decoded_map(const testkit::TempDir& t, const std::string& args) {
  const auto decode =
      testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img decode " + args + " --kind 1 out.bin");
  EXPECT_EQ(decode.code, 0) << args << decode.err;
  std::istringstream lines(decode.out);
  std::string line;
  std::vector<std::uint32_t> colour;
  while (std::getline(lines, line)) {
    if (line.rfind("cmap ", 0) != 0) continue;
    const int count = std::stoi(line.substr(5));
    for (int i = 0; i < count && std::getline(lines, line); ++i) {
      std::istringstream e(line);
      int n = 0, r = 0, g = 0, b = 0;
      e >> n >> r >> g >> b;
      colour.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
    }
  }
  return colour;
}

// The views cover enlargement with a different factor each way, shrinking in one direction only,
// and starts inside a cell.
const View kViews[] = {{2, 3, -0.5, -0.5}, {0.75, 1.5, 1.2, 0.7}, {1.75, 0.5, -0.5, 1.6}};

TEST(GridToolOracle, ShowAtOtherScalesPlacesTheEntriesByTheNearestCell) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  const GdalGrid g = make_grid(t);
  ASSERT_EQ(g.values.size(), 45u);
  for (const Case& k : kCases) {
    const std::string args = std::string("gr --type 10 --remap '") + k.remap + "' --option " + k.colours;
    // Read once for each case, since the views change only where cells land and not their colours.
    const std::vector<std::uint32_t> colour = decoded_map(t, args + " --band 1");
    ASSERT_FALSE(colour.empty()) << k.remap;
    const std::vector<std::uint32_t> entries = predicted(g, k);
    for (const View& v : kViews) {
      const win32_test::Image im = show_image(t, args + view_args(v));
      EXPECT_EQ(placed_wrongly(
                    im, v, 9, 5, [&](int c, int r) { return colour.at(entries[static_cast<std::size_t>(r * 9 + c)]); },
                    std::string(k.remap) + view_args(v)),
                0);
    }
  }
}

// Three grids of GDAL's bytes in a stack: with the identity remap the
// screen shows the chosen bands' values as red, green and blue.
TEST(GridToolOracle, StackBandsShowAsRedGreenAndBlue) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  const char* names[3] = {"ga", "gb", "gc"};
  std::vector<std::vector<double>> values(3);
  for (int b = 0; b < 3; ++b) {
    std::ostringstream asc;
    asc << "ncols 9\nnrows 5\nxllcorner 0\nyllcorner 0\ncellsize 10\n";
    // The remainder by 251 keeps every value within 0 to 250, so it fits one colour byte
    // unchanged. The factors differ from band to band: row 1, column 2 holds 57, 72 and 87 in the
    // three grids.
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 9; ++c) asc << (r * (37 + b * 11) + c * c * (5 + b)) % 251 << (c == 8 ? "\n" : " ");
    testkit::spit(t / (std::string(names[b]) + ".asc"), asc.str());
    ASSERT_EQ(testkit::run_shell("cd " + t.path() + " && gdal_translate -q -of XYZ " + names[b] + ".asc " + names[b] +
                                 ".xyz && " + kVokdev + " grid from-xyz " + names[b] + ".xyz " + names[b] +
                                 " --int >/dev/null")
                  .code,
              0);
    std::ifstream xyz(t / (std::string(names[b]) + ".xyz"));
    double x = 0, y = 0, z = 0;
    while (xyz >> x >> y >> z) values[static_cast<std::size_t>(b)].push_back(z);
    ASSERT_EQ(values[static_cast<std::size_t>(b)].size(), 45u);
  }
  ASSERT_EQ(testkit::run_shell("mkdir -p " + t.path() + "/stk").code, 0);
  // The stack is written by hand as a text file naming its layers; their order gives the band
  // numbers used with --rgb.
  testkit::spit(t / "stk/stk.adf", "vok stack 1\nlayer ga\nlayer gb\nlayer gc\n");
  // Must agree with the --rgb 3 1 2 below. For the cell holding 57, 72 and 87, red is 87, green 57
  // and blue 72, so the expected colour is 0x573948.
  const int order[3] = {3, 1, 2};
  const auto colour_of = [&](int c, int r) {
    std::uint32_t rgb = 0;
    for (int k = 0; k < 3; ++k)
      rgb = rgb << 8 | static_cast<std::uint32_t>(
                           values[static_cast<std::size_t>(order[k] - 1)][static_cast<std::size_t>(r * 9 + c)]);
    return rgb;
  };
  for (const View& v : {View{}, kViews[0], kViews[1]}) {
    const std::string args = "stk --type 10 --rgb 3 1 2 --remap IDENTITY" + view_args(v);
    const win32_test::Image im = show_image(t, args);
    EXPECT_EQ(placed_wrongly(im, v, 9, 5, colour_of, args), 0);
  }
}

// ADRG bands one at a time are GDAL's values as grey, at scale 1 and at
// other scales, from starts inside cells.
TEST(GridToolOracle, AdrgOneBandIsGdalsValuesAsGrey) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  std::string ppm = "P6\n140 130\n255\n";
  for (int r = 0; r < 130; ++r)
    for (int c = 0; c < 140; ++c) {
      ppm += static_cast<char>((r * 3 + c * 7) & 0xff);
      ppm += static_cast<char>((r ^ (c * 5)) & 0xff);
      ppm += static_cast<char>((200 - r + c / 3) & 0xff);
    }
  testkit::spit(t / "src.ppm", ppm);
  ASSERT_EQ(testkit::run_shell(
                "cd " + t.path() +
                " && gdal_translate -q -of ADRG -a_srs EPSG:4326 -a_ullr 10 50 10.5 49.7 src.ppm ABCDEF01.GEN"
                " && gdal_translate -q -of ENVI -co INTERLEAVE=BIL ABCDEF01.GEN bil.bin"
                " && gdalinfo ABCDEF01.GEN | sed -n 's/^Size is \\([0-9]*\\), \\([0-9]*\\)/\\1 \\2/p' > size.txt")
                .code,
            0);
  // The size is taken from gdalinfo because the ADRG image need not keep the 140 by 130 of its
  // source.
  int cols = 0, rows = 0;
  std::ifstream(t / "size.txt") >> cols >> rows;
  const std::vector<unsigned char> bil = testkit::read_bytes(t / "bil.bin");
  ASSERT_EQ(bil.size(), static_cast<std::size_t>(cols) * rows * 3);
  for (int band = 1; band <= 3; ++band) {
    const auto grey = [&](int c, int r) {
      // Line r * 3 + band - 1 of the interleaved file holds this band of row r. With 256 columns,
      // row 2, band 3, column 10 is at (6 + 2) * 256 + 10 = 2058.
      const std::uint32_t v = bil[(static_cast<std::size_t>(r) * 3 + band - 1) * cols + c];
      return v << 16 | v << 8 | v;
    };
    for (const View& v : {View{}, View{0.5, 0.5, 10.3, 7.6}, View{1.75, 1.25, -0.5, -0.5}}) {
      // The scaled views run for band 2 only; bands 1 and 3 are checked at scale 1.
      if (band != 2 && v.sx != 1) continue;
      const std::string args = "ABCDEF01.IMG --type 13 --band " + std::to_string(band) + view_args(v);
      const win32_test::Image im = show_image(t, args);
      EXPECT_EQ(placed_wrongly(im, v, cols, rows, grey, args), 0);
    }
  }
}

// "img plot" of grids, stacks and ADRG images through the hardcopy rows
// gives the page the screen shows.
TEST(GridToolOracle, PlotOfGridsAndAdrgEqualsTheScreen) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL is not installed";
  testkit::TempDir t;
  ASSERT_EQ(make_grid(t).values.size(), 45u);
  std::string ppm = "P6\n140 130\n255\n";
  for (int r = 0; r < 130; ++r)
    for (int c = 0; c < 140; ++c) {
      ppm += static_cast<char>((r * 5 + c) & 0xff);
      ppm += static_cast<char>((r * c) & 0xff);
      ppm += static_cast<char>((255 - c) & 0xff);
    }
  testkit::spit(t / "src.ppm", ppm);
  ASSERT_EQ(
      testkit::run_shell("cd " + t.path() +
                         " && gdal_translate -q -of ADRG -a_srs EPSG:4326 -a_ullr 10 50 10.5 49.7 src.ppm ABCDEF01.GEN")
          .code,
      0);
  ASSERT_EQ(testkit::run_shell("mkdir -p " + t.path() + "/stk").code, 0);
  // The same grid three times is enough here, because the test compares two outputs of the tool
  // and not band order. The grid must already have been made in this directory.
  testkit::spit(t / "stk/stk.adf", "vok stack 1\nlayer gr\nlayer gr\nlayer gr\n");
  const std::string cases[] = {
      "gr --type 10 --remap LINEAR --option GRAY",
      "gr --type 10 --remap 'IDENTITY WRAP' --option NOMINAL --scale 2 3",
      "gr --type 10 --remap BINARY --option GRAY --scale 0.75 1.5",
      "stk --type 10 --rgb 1 2 3 --remap LINEAR --scale 2 2",
      "ABCDEF01.IMG --type 13 --band 1",
      "ABCDEF01.IMG --type 13 --rgb 1 2 3 --scale 0.5 0.5",
  };
  // Screen and plot get identical arguments, so any difference comes from the way the rows are
  // delivered.
  for (const std::string& args : cases) {
    const win32_test::Image screen = show_image(t, args);
    const auto plot = testkit::run_shell("cd " + t.path() + " && " + kVokdev + " img plot " + args + " plot.ppm");
    ASSERT_EQ(plot.code, 0) << args << plot.err;
    EXPECT_NE(plot.out.find("result 1"), std::string::npos) << args << plot.out;
    EXPECT_NE(plot.out.find("UPDIMB"), std::string::npos) << args;
    win32_test::Image page;
    ASSERT_TRUE(win32_test::read_ppm(t / "plot.ppm", page)) << args;
    // Both sizes are asserted first, since the loops read the two pictures at the same
    // coordinates.
    ASSERT_EQ(page.width, screen.width) << args;
    ASSERT_EQ(page.height, screen.height) << args;
    int wrong = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.at(x, y) != screen.at(x, y) && wrong++ < 3)
          ADD_FAILURE() << args << " at " << x << "," << y << ": " << std::hex << page.at(x, y) << " against "
                        << screen.at(x, y);
    EXPECT_EQ(wrong, 0) << args;
  }
  // TRANSPARENT cannot be plotted.
  const auto transparent = testkit::run_shell("cd " + t.path() + " && " + kVokdev +
                                              " img plot gr --type 10 --option MONO_TRN --mode 1 plot.ppm");
  EXPECT_NE(transparent.out.find("result -1"), std::string::npos) << transparent.out;
}

}  // namespace
