// The image tool's GRASS and ADRG subcommands: records printed by name,
// colour lookups, copies that read back as the original, and the oracles
// (GRASS itself, gdal_translate) when they are installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::have;

// Error output is joined to the normal output, so a failed check can show the tool's message. It
// also means that the exact comparisons below fail on any stray warning.
testkit::Outcome vokdev(const std::string& args) {
  return testkit::run_shell(testkit::vokdev() + " " + args + " 2>&1");
}

// A location with one map: a projected cell header, rule colours and a range.
std::string make_map(const testkit::TempDir& d) {
  namespace fs = std::filesystem;
  // The directories follow a GRASS database: location, mapset, then one directory per kind of
  // file, each holding a file named after the map. The path of the cell file is returned, and the
  // tests name the map by it.
  const std::string m = d.path() + "/loc/PERMANENT";
  for (const char* e : {"cellhd", "cell", "colr", "cell_misc/elev"}) fs::create_directories(m + "/" + e);
  // The header has to agree with itself: 609000 - 590000 = 19000 is 190 columns of 100, and
  // 4928000 - 4914000 = 14000 is 140 rows of 100.
  testkit::spit(m + "/cellhd/elev",
                "proj:       1\nzone:       13\nnorth:      4928000\nsouth:      4914000\neast:       609000\n"
                "west:       590000\ncols:       190\nrows:       140\ne-w resol:  100\nn-s resol:  100\n"
                "format:     1\ncompressed: 1\n");
  // The cell file stays empty, as these tests ask only for header, colours and range.
  testkit::spit(m + "/cell/elev", "");
  // The first rule runs from red at 1 to blue at 10. The second gives one number per end, which
  // stands for a grey, from 40 at 11 to 240 at 20.
  testkit::spit(m + "/colr/elev", "% 1 20\n1:255:0:0 10:0:0:255\n11:40 20:240\n");
  testkit::spit(m + "/cell_misc/elev/range", "1 20\n");
  return m + "/cell/elev";
}

TEST(ImgGrassTool, RecordsColoursAndCopies) {
  if (::access(testkit::vokdev().c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  testkit::TempDir d;
  const std::string cell = make_map(d);
  auto hd = vokdev("img grass cellhd " + cell);
  ASSERT_EQ(hd.code, 0) << hd.out;
  for (const char* line : {"rows 140\n", "cols 190\n", "north 4928000\n", "ew_res 100\n", "proj 1\n", "format 1\n"})
    EXPECT_NE(hd.out.find(line), std::string::npos) << line << hd.out;
  auto col = vokdev("img grass colours " + cell + " 5 15 0 30");
  ASSERT_EQ(col.code, 0) << col.out;
  // Category 5 lies 4/9 of the way from 1 to 10. The change of 113.33 is cut to 113 before it is
  // added, so red is 255 - 113 = 142 and blue 113. For 15 the grey is 40 + 88 = 128, though 128.89
  // would round to 129. 0 and 30 are outside the rules: white, with a last column of 0.
  EXPECT_EQ(col.out, "5 142 0 113 1\n15 128 128 128 1\n0 255 255 255 0\n30 255 255 255 0\n");
  auto range = vokdev("img grass range " + cell);
  EXPECT_NE(range.out.find("pmin 1\npmax 20\n"), std::string::npos) << range.out;
  // make_map() creates no fcell directory, so this path must be refused with an error code.
  EXPECT_NE(vokdev("img grass cellhd " + d.path() + "/loc/PERMANENT/fcell/elev").code, 0);

  // Both passes write to the same map name, the second over the first. The check after the loop
  // depends on the forced variant being last.
  for (const char* env : {"", "FORCE_GRASS3_COLORS=1 "}) {
    auto cp = testkit::run_shell(std::string(env) + testkit::vokdev() + " img grass copy " + cell + " copy 2>&1");
    ASSERT_EQ(cp.code, 0) << cp.out;
    // The empty cell file is put there by the test, as in make_map(), so that the copy can be
    // named by its cell path too.
    testkit::spit(d.path() + "/loc/PERMANENT/cell/copy", "");
    const std::string copy = d.path() + "/loc/PERMANENT/cell/copy";
    auto hd2 = vokdev("img grass cellhd " + copy);
    // The copy's header differs only in what was written for it.
    EXPECT_EQ(hd2.out, hd.out) << env;
    std::string values;
    // Category 0 is written grey when the range starts above it.
    for (int v = 1; v <= 21; ++v) values += " " + std::to_string(v);
    // The values run to 21, one past the range, so the copy must also keep a category without a
    // colour. Each output line begins with its category, which lets the two texts be compared
    // whole.
    EXPECT_EQ(vokdev("img grass colours " + copy + values).out, vokdev("img grass colours " + cell + values).out)
        << env;
  }
  auto colr = vokdev("img grass colr " + d.path() + "/loc/PERMANENT/cell/copy");
  EXPECT_NE(colr.out.find("version -1\n"), std::string::npos) << colr.out;  // the list format was written last
}

// A range of current GRASS, "min max" from 0: the copy keeps the colour of
// every category, 0 included.
TEST(ImgGrassTool, ACopyOfARangeFromZeroKeepsEveryCategory) {
  if (::access(testkit::vokdev().c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  testkit::TempDir d;
  const std::string cell = make_map(d);
  const std::string m = d.path() + "/loc/PERMANENT";
  // The rules, their "%" line and the range file all start at 0 here, in place of the 1 that
  // make_map() wrote, and must be changed together.
  testkit::spit(m + "/colr/elev", "% 0 20\n0:10:20:30 10:0:0:255\n11:40 20:240\n");
  testkit::spit(m + "/cell_misc/elev/range", "0 20\n");
  auto cp = vokdev("img grass copy " + cell + " copy");
  ASSERT_EQ(cp.code, 0) << cp.out;
  const std::string copy = m + "/cell/copy";
  testkit::spit(copy, "");
  std::string values;
  for (int v = 0; v <= 20; ++v) values += " " + std::to_string(v);
  const auto theirs = vokdev("img grass colours " + cell + values), ours = vokdev("img grass colours " + copy + values);
  EXPECT_EQ(ours.out, theirs.out);
  // Equality alone would also hold if both lookups were wrong in the same way, so the first line
  // is pinned: 0 is the end point of a rule and gives its colour unchanged, marked as set.
  EXPECT_EQ(theirs.out.substr(0, theirs.out.find('\n')), "0 10 20 30 1");
}

// Maps imported by GRASS: their headers and colours as GRASS gives them.
TEST(ImgGrassOracle, ImportedMapsAndTheirColours) {
  if (::access(testkit::vokdev().c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  if (!have("grass") || !have("gdal_create")) GTEST_SKIP() << "grass is not installed";
  testkit::TempDir d;
  const std::string g = "cd " + d.path() + " && ";
  // The steps are chained because each needs the one before: image, location, import, colour
  // table. The cells are 2 / 40 = 0.05 degrees wide and 1.5 / 30 = 0.05 high, and each holds 7.
  ASSERT_EQ(
      testkit::run_shell(g + "gdal_create -q -of GTiff -outsize 40 30 -bands 1 -ot Byte -burn 7"
                             " -a_srs EPSG:4326 -a_ullr 10 50.5 12 49 src.tif && grass -c EPSG:4326 -e "
                             "gdb/ll && GRASS_COMPRESSOR=RLE grass gdb/ll/PERMANENT --exec r.in.gdal input=src.tif"
                             " output=gray && grass gdb/ll/PERMANENT --exec r.colors map=gray color=elevation")
          .code,
      0);
  const std::string cell = d.path() + "/gdb/ll/PERMANENT/cell/gray";
  auto hd = vokdev("img grass cellhd " + cell);
  ASSERT_EQ(hd.code, 0) << hd.out;
  EXPECT_NE(hd.out.find("rows 30\n"), std::string::npos) << hd.out;
  EXPECT_NE(hd.out.find("cols 40\n"), std::string::npos) << hd.out;
  EXPECT_NE(hd.out.find("north 50.5\n"), std::string::npos) << hd.out;
  // GRASS uses projection code 3 for latitude and longitude.
  EXPECT_NE(hd.out.find("proj 3\n"), std::string::npos) << hd.out;
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so each run
  // asks for the same categories. They lie in 0 to 299, so values that the map does not contain
  // are asked for as well.
  std::mt19937 rng(5);
  std::string values, stdin_values;
  for (int i = 0; i < 20; ++i) {
    const int v = static_cast<int>(rng() % 300);
    values += " " + std::to_string(v);
    stdin_values += std::to_string(v) + "\n";
  }
  // r.what.color reads its values from standard input while our tool takes arguments. Both lists
  // must keep the same order, because the answers are compared line by line.
  testkit::spit(d / "values", stdin_values);
  auto ours = vokdev("img grass colours " + cell + values);
  auto theirs = testkit::run_shell(g +
                                   "grass gdb/ll/PERMANENT --exec r.what.color input=gray format='%d %d %d'"
                                   " < values 2>/dev/null");
  std::istringstream a(ours.out), b(theirs.out);
  std::string la, lb;
  while (std::getline(b, lb)) {
    ASSERT_TRUE(std::getline(a, la));
    // r.what.color: "V: R G B" or "V: *"; ours: "V R G B SET".
    std::istringstream x(la);
    int v, r, gg, bb, set;
    x >> v >> r >> gg >> bb >> set;
    // An asterisk means that GRASS has no colour for the value. Only our last column is compared
    // then, since GRASS gives no red, green and blue to set against ours.
    if (lb.find('*') != std::string::npos) {
      EXPECT_EQ(set, 0) << la;
    } else {
      EXPECT_EQ(lb, std::to_string(v) + ": " + std::to_string(r) + " " + std::to_string(gg) + " " + std::to_string(bb));
    }
  }
}

TEST(ImgAdrgTool, GeometryOfAConvertedImage) {
  if (::access(testkit::vokdev().c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  if (!have("gdal_translate") || !have("gdal_create")) GTEST_SKIP() << "gdal_translate is not installed";
  testkit::TempDir d;
  ASSERT_EQ(testkit::run_shell("cd " + d.path() +
                               " && gdal_create -q -of GTiff -outsize 300 200 -bands 3 -ot Byte -a_srs EPSG:4326"
                               " -a_ullr 10 50 10.5 49.7 src.tif && gdal_translate -q -of ADRG src.tif ABCDEF01.GEN")
                .code,
            0);
  auto out = vokdev("img adrg " + (d / "ABCDEF01.IMG"));
  ASSERT_EQ(out.code, 0) << out.out;
  EXPECT_NE(out.out.find("kind 2\n"), std::string::npos) << out.out;
  // The corner is in seconds of arc: 10 x 3600 = 36000 for the longitude and 50 x 3600 = 180000
  // for the latitude.
  EXPECT_NE(out.out.find("geometry 36000 180000 "), std::string::npos) << out.out;
  // ADRG tiles are 128 pixels square and partly filled ones count: 300 / 128 rounds up to 3 and
  // 200 / 128 to 2.
  EXPECT_NE(out.out.find("tiles 3 2\ntim 1\n"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("row "), std::string::npos) << out.out;
  // No file of this name was made, so the tool must end with an error code.
  EXPECT_NE(vokdev("img adrg " + (d / "ABCDEF01.TIF")).code, 0);
}

}  // namespace
