// "vokdev img query" against gdalinfo on images that GDAL and netpbm write:
// size, bands, depth, colour map and the extent of georeferenced images;
// compression texts and image classes; "vokdev img describe" against its
// golden reports; damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "img_tool.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using img_tool::have;
using img_tool::sh;

// VOK_SOURCE_DIR is set at compile time, so the golden reports come from the source tree whatever
// directory the test runs in.
const std::string kGolden = std::string(VOK_SOURCE_DIR) + "/tests/data/img_describe";

// A 16 x 8 grey image, a 3-band one, and a paletted one through a VRT.
void make_sources(const testkit::TempDir& dir) {
  // The grey header is 12 bytes and its pixels the last 128 (16 x 8); the colour pixels are the
  // last 384. Two fixtures below cut raw rasters out with tail -c, so changing the size here means
  // changing those counts and the .hdr files too.
  std::string pgm = "P5\n16 8\n255\n", ppm = "P6\n16 8\n255\n";
  for (int i = 0; i < 128; ++i) {
    // 7 and 256 have no common factor, so the 128 grey values all differ: pixel 37 gives 259 % 256
    // = 3.
    pgm += static_cast<char>((i * 7) % 256);
    // The three bands step by 3, 4 and 5 per pixel, so swapped bands or a wrong interleave would
    // change the data.
    for (int k = 0; k < 3; ++k) ppm += static_cast<char>((i * (k + 3)) % 256);
  }
  testkit::spit(dir / "a.pgm", pgm);
  testkit::spit(dir / "c.ppm", ppm);
  // The origin and cell size are fractions on purpose of the check: 16 cells of 10.5 reach from
  // 500000.25 to 500168.25, which a reader that rounds would miss. The source name is relative to
  // the VRT, so the two files must stay in one directory.
  testkit::spit(dir / "pal.vrt",
                "<VRTDataset rasterXSize=\"16\" rasterYSize=\"8\"><GeoTransform>500000.25, 10.5, 0, 4200000.75, 0, "
                "-10.5</GeoTransform><VRTRasterBand dataType=\"Byte\" band=\"1\"><ColorInterp>Palette</ColorInterp>"
                "<ColorTable><Entry c1=\"0\" c2=\"0\" c3=\"0\" c4=\"255\"/><Entry c1=\"255\" c2=\"0\" c3=\"0\" "
                "c4=\"255\"/><Entry c1=\"0\" c2=\"128\" c3=\"255\" c4=\"255\"/></ColorTable><SimpleSource>"
                "<SourceFilename relativeToVRT=\"1\">a.pgm</SourceFilename><SourceBand>1</SourceBand>"
                "</SimpleSource></VRTRasterBand></VRTDataset>");
}

// The lines of "img query" by their first word.
std::map<std::string, std::vector<std::string>> query(const std::string& name) {
  // A key with no words after it gets no entry, and a key that comes twice has its words joined in
  // one list. Values are split at white space, so a path with a space in it would not come back as
  // one word.
  std::map<std::string, std::vector<std::string>> out;
  // The exit code is dropped, so a failed query shows only through its "-1" words or absent keys.
  std::istringstream in(sh(testkit::vokdev() + " img query " + name + " 2>/dev/null").out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, w;
    words >> key;
    while (words >> w) out[key].push_back(w);
  }
  return out;
}

// std::stod throws on a word that is no number. A failed line, "-1", becomes a list of one, which
// the callers' size checks then reject.
std::vector<double> numbers(const std::vector<std::string>& words) {
  std::vector<double> v;
  for (const std::string& w : words) v.push_back(std::stod(w));
  return v;
}

// What gdalinfo says of a file.
struct Theirs {
  // depth is in bits per sample of the first band, or -1 for a type that gdalinfo() has no width
  // for.
  int columns = 0, rows = 0, bands = 0, depth = 0;
  bool colour_table = false;
  std::vector<double> geotransform;  // empty when there is none
};

bool gdalinfo(const std::string& file, Theirs& t) {
  // jq puts the answers on one line, such as "16 8 1 Byte - false 1000,10,0,2000,0,-10". The "-"
  // for an absent NBITS keeps the later words in their places. The filter goes to the shell in
  // single quotes, so it must not contain one.
  const std::string filter =
      "[.size[0], .size[1], (.bands|length), .bands[0].type, (.bands[0].metadata.IMAGE_STRUCTURE.NBITS // \"-\"),"
      " (.bands[0].colorTable != null), ((.geoTransform // []) | map(tostring) | join(\",\"))] | map(tostring) | "
      "join(\" \")";
  const testkit::Outcome o = sh("gdalinfo -json " + file + " 2>/dev/null | jq -r '" + filter + "'");
  std::istringstream in(o.out);
  std::string type, nbits, table, gt;
  // The first six words are required, and a missing tool or unreadable file ends here with false.
  // The geotransform comes last because it may be empty: reading it then fails and leaves gt
  // empty, which is no error.
  if (!(in >> t.columns >> t.rows >> t.bands >> type >> nbits >> table)) return false;
  in >> gt;
  static const std::map<std::string, int> kBits = {{"Byte", 8},   {"UInt16", 16},  {"Int16", 16},  {"UInt32", 32},
                                                   {"Int32", 32}, {"Float32", 32}, {"Float64", 64}};
  // NBITS wins over the type: a 4-bit TIFF is a Byte band with NBITS 4, so its depth is 4 and not
  // 8.
  t.depth = nbits != "-" ? std::stoi(nbits) : kBits.count(type) ? kBits.at(type) : -1;
  t.colour_table = table == "true";
  t.geotransform.clear();
  std::istringstream g(gt);
  for (std::string v; std::getline(g, v, ',');) t.geotransform.push_back(std::stod(v));
  return true;
}

// The box of GDAL's geotransform (its origin is a pixel corner).
std::vector<double> gdal_extent(const Theirs& t) {
  // The six coefficients must be there, so callers need an image with a geotransform.
  const std::vector<double>& g = t.geotransform;
  // Starting from infinities lets the first corner set all four limits. Taking the minimum and
  // maximum over the corners is needed because g[5] is negative in north-up images: origin 1000,
  // 2000 with cells of 10 over 16 x 8 gives 1000, 1920, 1160, 2000.
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int i : {0, t.columns})
    for (int j : {0, t.rows}) {
      const double x = g[0] + g[1] * i + g[2] * j, y = g[3] + g[4] * i + g[5] * j;
      box[0] = std::min(box[0], x);
      box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x);
      box[3] = std::max(box[3], y);
    }
  return {box[0], box[1], box[2], box[3]};
}

TEST(ImgQuery, AgreesWithGdalinfo) {
  IMG_TOOL_NEED("gdal_translate");
  if (!have("gdalinfo") || !have("jq")) GTEST_SKIP() << "gdalinfo or jq is not installed";
  testkit::TempDir dir("imgquery-");
  make_sources(dir);
  ASSERT_EQ(sh("mkdir -p " + dir / "bip" + " " + dir / "bsq" + " " + dir / "adrg").code, 0);
  // The entries below are filled by position, so a new field belongs at the end with a default. An
  // empty oracle means both tools read the same file.
  struct Fixture {
    std::string make;         // gdal_translate arguments, or a shell line after "!"
    const char* name;         // what is queried
    const char* oracle;       // what gdalinfo reads, when not the name
    const char* compression;  // the "compression" line's words
    const char* image_class;
    int depth = 0;            // when not gdalinfo's: GDAL widens bits to bytes
    int colour_map = -1;      // when not gdalinfo's: GDAL makes up one for 1-bit images
    double tolerance = 1e-9;  // of a cell
  };
  // ULXMAP and ULYMAP give the centre of the upper left cell. With cells of 10 the corner is 1005
  // - 5 = 1000 and 1995 + 5 = 2000, the same box as the images made with -a_ullr 1000 2000 1160
  // 1920.
  testkit::spit(dir / "bip/m.hdr",
                "BYTEORDER I\nLAYOUT BIP\nNROWS 8\nNCOLS 16\nNBANDS 3\nNBITS 8\nULXMAP 1005\nULYMAP 1995\n"
                "XDIM 10\nYDIM 10\n");
  // This header gives neither position nor cell size, only the layout.
  testkit::spit(dir / "bsq/m.hdr", "LAYOUT BSQ\nNROWS 8\nNCOLS 16\nNBANDS 1\nNBITS 8\n");
  // The order matters: down.bmp is a copy of g8.bmp, so g8.bmp must be made first. The four octal
  // bytes that dd writes at offset 22, the height field of a BMP header, are -8 in little-endian
  // order, and conv=notrunc keeps the rest of the file. The AREA_OR_POINT=Point image ties its
  // position to a pixel centre, yet must answer with the same extent as geo.tif.
  const std::vector<Fixture> fixtures = {
      {"-of GTiff -a_ullr 1000 2000 1160 1920 a.pgm geo.tif", "geo.tif", "", "0", "2 GRAYSCALE"},
      {"-of GTiff -mo AREA_OR_POINT=Point -a_ullr 1000 2000 1160 1920 a.pgm point.tif", "point.tif", "", "0",
       "2 GRAYSCALE"},
      {"-of GTiff -co TFW=YES -a_ullr 0 80 160 0 a.pgm world.tif", "world.tif", "", "0", "2 GRAYSCALE"},
      {"-of GTiff pal.vrt pal.tif", "pal.tif", "", "0", "3 PSEUDOCOLOR"},
      {"-of GTiff -co NBITS=1 -a_ullr 0 8 16 0 a.pgm bit1.tif", "bit1.tif", "", "0", "1 MONOCHROME", 0, 0},
      {"-of GTiff -scale 0 255 0 15 -co NBITS=4 a.pgm bit4.tif", "bit4.tif", "", "0", "2 GRAYSCALE"},
      {"-of GTiff -ot UInt16 -co COMPRESS=LZW a.pgm u16.tif", "u16.tif", "", "1 TIFF-5", "2 GRAYSCALE"},
      {"-of GTiff -ot Float32 -co COMPRESS=PACKBITS a.pgm f32.tif", "f32.tif", "", "1 Pack-Bits", "2 GRAYSCALE"},
      {"-of GTiff -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 c.ppm rgb.tif", "rgb.tif", "", "0", "4 MULTIBAND"},
      {"-of BMP a.pgm g8.bmp", "g8.bmp", "", "0", "3 PSEUDOCOLOR"},
      // GDAL names its world file .wld; ours is .bpw.
      {"!gdal_translate -q -of BMP -co WORLDFILE=YES -a_ullr 0 80 160 0 c.ppm c24.bmp && mv c24.wld c24.bpw", "c24.bmp",
       "", "0", "4 MULTIBAND"},
      {"!pgmtopbm a.pgm | ppmtobmp -bpp 1 > b1.bmp 2>/dev/null", "b1.bmp", "", "0", "3 PSEUDOCOLOR", 1},
      {"!pnmquant 16 c.ppm 2>/dev/null | ppmtobmp -bpp 4 > b4.bmp 2>/dev/null", "b4.bmp", "", "0", "3 PSEUDOCOLOR", 4},
      // Rows stored top first: the height is negative in the file.
      {"!cp g8.bmp down.bmp && printf '\\370\\377\\377\\377' | dd of=down.bmp bs=1 seek=22 conv=notrunc 2>/dev/null",
       "down.bmp", "", "0", "3 PSEUDOCOLOR"},
      {"-of JPEG a.pgm g.jpg", "g.jpg", "", "1 JPEG compression", "2 GRAYSCALE"},
      {"-of JPEG c.ppm c.jpg", "c.jpg", "", "1 JPEG compression", "4 MULTIBAND"},
      {"-of LAN -a_srs EPSG:32633 -a_ullr 1000 2000 1160 1920 c.ppm s.lan", "s.lan", "", "0", "4 MULTIBAND"},
      {"-of EHdr -a_ullr 1000 2000 1160 1920 c.ppm m.bil", "m.bil", "", "0", "4 MULTIBAND"},
      {"!tail -c 384 c.ppm > bip/m.bip", "bip/m.bip", "", "0", "4 MULTIBAND"},
      {"!tail -c 128 a.pgm > bsq/m.bsq", "bsq/m.bsq", "", "0", "2 GRAYSCALE"},
      // ADRG places pixel centres on whole seconds of arc where GDAL has
      // the corners: the extents agree within a cell.
      {"!cd adrg && gdal_create -q -of GTiff -outsize 300 200 -bands 3 -ot Byte -a_srs EPSG:4326 -a_ullr 10 50 10.5 "
       "49.7 src.tif && gdal_translate -q -of ADRG src.tif ABCDEF01.GEN",
       "adrg/ABCDEF01.IMG", "adrg/ABCDEF01.GEN", "0", "4 MULTIBAND", 0, -1, 1.0},
  };
  for (Fixture f : fixtures) {
    const std::string& make = f.make;
    if (make[0] == '!') {
      const std::string line = make.substr(1);
      // A line whose tool is absent is passed over and the remaining fixtures still run. No later
      // fixture may depend on a file made by such a line.
      if ((line.find("ppmtobmp") != std::string::npos && !have("ppmtobmp")) ||
          (line.find("gdal_create") != std::string::npos && !have("gdal_create")))
        continue;
      // A fixture that cannot be made ends the whole test, whereas a wrong answer further down is
      // recorded and the loop goes on.
      ASSERT_EQ(sh("cd " + dir.path() + " && " + line).code, 0) << line;
    } else {
      ASSERT_EQ(sh("cd " + dir.path() + " && gdal_translate -q " + make + " >/dev/null 2>&1").code, 0) << make;
    }
    const std::string name = dir / f.name;
    Theirs t;
    // For ADRG gdalinfo reads the .GEN file while the query gets the .IMG, so the two paths can
    // differ.
    ASSERT_TRUE(gdalinfo(dir / (*f.oracle ? f.oracle : f.name), t)) << f.name;
    // The map is not const because operator[] is used on it: a missing key gives an empty list,
    // which fails the comparison instead of throwing.
    auto q = query(name);
    ASSERT_EQ(q["found"], std::vector<std::string>{name}) << f.name;
    EXPECT_EQ(q["size"], (std::vector<std::string>{std::to_string(t.columns), std::to_string(t.rows)})) << f.name;
    EXPECT_EQ(q["bands"], std::vector<std::string>{std::to_string(t.bands)}) << f.name;
    // b4.bmp shows why the override exists: its samples are 4 bits, so the fixture's 4 replaces
    // gdalinfo's figure. A 0 leaves gdalinfo's depth in force.
    EXPECT_EQ(q["depth"], std::vector<std::string>{std::to_string(f.depth ? f.depth : t.depth)}) << f.name;
    // 0 is a real answer here, so the "not set" mark is -1: bit1.tif asks for 0 even if gdalinfo
    // reports a table.
    const int map = f.colour_map >= 0 ? f.colour_map : t.colour_table ? 1 : 0;
    EXPECT_EQ(q["colourmap"], std::vector<std::string>{std::to_string(map)}) << f.name;
    // The words are joined again with single blanks to compare with texts such as "1 TIFF-5".
    std::string words;
    for (const std::string& w : q["compression"]) words += (words.empty() ? "" : " ") + w;
    EXPECT_EQ(words, f.compression) << f.name;
    words.clear();
    for (const std::string& w : q["class"]) words += (words.empty() ? "" : " ") + w;
    EXPECT_EQ(words, f.image_class) << f.name;
    EXPECT_EQ(q["statistics"], std::vector<std::string>{"0"}) << f.name;
    // Images without a position, such as bit4.tif, end here, and gdal_extent() needs the six
    // numbers.
    if (t.geotransform.empty()) continue;
    // Extents: GDAL's in degrees for ADRG, ours in seconds of arc.
    const double unit = std::string(f.name).find("adrg/") == 0 ? 3600.0 : 1.0;
    std::vector<double> theirs = gdal_extent(t);
    for (double& v : theirs) v *= unit;
    const std::vector<double> ours = numbers(q["extent"]);
    ASSERT_EQ(ours.size(), 4u) << f.name;
    // For the ADRG image a cell is 0.5 degrees / 300 x 3600, about 6 seconds of arc, so its
    // tolerance of 1.0 allows about 6 seconds. The other images must agree to a thousand-millionth
    // of a cell.
    const double cell = std::fabs(t.geotransform[1]) * unit;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ours[i], theirs[i], f.tolerance * cell) << f.name << " extent " << i;
    const std::vector<double> c = numbers(q["cell"]);
    ASSERT_EQ(c.size(), 2u) << f.name;
    // Cell sizes keep the tight tolerance for ADRG too, as half a cell of shift moves the extent
    // but not the spacing. The signs are dropped because GDAL's row step is negative.
    EXPECT_NEAR(c[0], std::fabs(t.geotransform[1]) * unit, 1e-9 * cell) << f.name;
    EXPECT_NEAR(c[1], std::fabs(t.geotransform[5]) * unit, 1e-9 * cell) << f.name;
    EXPECT_EQ(q["rotated"], std::vector<std::string>{"0"}) << f.name;
  }
}

TEST(ImgQuery, FailuresPrintMinusOne) {
  // Only the shell and vokdev are needed here, since no image is converted.
  IMG_TOOL_NEED("true");
  testkit::TempDir dir("imgquery-");
  std::string out = sh(testkit::vokdev() + " img query " + dir / "missing" + " 2>&1").out;
  // The query's own message comes before its class line.
  const std::string message = "Unable to identify image " + dir / "missing" + "\n";
  // The message is cut out once, wherever it stands in the joined output, and the rest must then
  // match exactly. A repeated message or an extra line fails the test.
  const std::size_t at = out.find(message);
  ASSERT_NE(at, std::string::npos) << out;
  out.erase(at, message.size());
  EXPECT_EQ(out,
            "type -1\nfound -1\nsize -1\nbands -1\ndepth -1\ncompression -1\ncolourmap -1\nstatistics -1\n"
            "transform -1\nextent -1\ncell -1\nrotated -1\nclass -1\n");
  // A damaged TIFF header is identified by its name but answers nothing.
  testkit::spit(dir / "cut.tif", "II*\0");
  // A const map is read with at(), which throws when a key is absent, so each line has to be
  // printed even on failure.
  const auto q = query(dir / "cut.tif");
  EXPECT_EQ(q.at("type"), (std::vector<std::string>{"7", "TIFF"}));
  EXPECT_EQ(q.at("size"), std::vector<std::string>{"-1"});
  EXPECT_EQ(q.at("class"), std::vector<std::string>{"-1"});
  const testkit::Outcome d = sh(testkit::vokdev() + " img describe " + dir / "cut.tif" + " 2>&1");
  EXPECT_NE(d.code, 0);
  EXPECT_NE(d.out.find("Unable to get image to map transformation"), std::string::npos) << d.out;
}

// A GRASS map imported by GRASS itself answers with the size and extent of
// the image it was made from.
TEST(ImgQuery, GrassImportHasItsSourcesExtent) {
  IMG_TOOL_NEED("gdal_translate");
  if (!have("grass") || !have("gdalinfo") || !have("jq")) GTEST_SKIP() << "grass, gdalinfo or jq is not installed";
  testkit::TempDir dir("imgquery-");
  make_sources(dir);
  // The cells are 0.16 / 16 = 0.01 degrees wide. The location is created first, because the import
  // runs inside its PERMANENT mapset, and GRASS_COMPRESSOR=RLE selects run-length compression for
  // the new map.
  ASSERT_EQ(sh("cd " + dir.path() +
               " && gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr 10 50 10.16 49.92 "
               "a.pgm src.tif && grass -c EPSG:4326 -e " +
               dir / "ll" + " >/dev/null 2>&1 && GRASS_COMPRESSOR=RLE grass " + dir / "ll/PERMANENT" +
               " --exec r.in.gdal input=src.tif output=grey >/dev/null 2>&1")
                .code,
            0);
  Theirs t;
  ASSERT_TRUE(gdalinfo(dir / "src.tif", t));
  // The map is named as location:mapset:map, with GISDBASE giving the directory above the
  // location. query() puts nothing before the program name, so it cannot set that variable and the
  // output is split here.
  const testkit::Outcome o = sh("GISDBASE=" + dir.path() + " " + testkit::vokdev() + " img query ll:PERMANENT:grey");
  std::istringstream in(o.out);
  std::map<std::string, std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key, v;
    w >> key;
    while (w >> v) lines[key].push_back(v);
  }
  EXPECT_EQ(lines["type"], (std::vector<std::string>{"4", "GRASS"}));
  EXPECT_EQ(lines["size"], (std::vector<std::string>{std::to_string(t.columns), std::to_string(t.rows)}));
  EXPECT_EQ(lines["depth"], std::vector<std::string>{"8"});
  // Unlike ADRG, a GRASS map in degrees answers in degrees, so no factor of 3600 is applied.
  const std::vector<double> ours = numbers(lines["extent"]), theirs = gdal_extent(t);
  ASSERT_EQ(ours.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-9 * std::fabs(t.geotransform[1])) << i;
}

TEST(ImgDescribe, ReportsEqualTheirGoldenFiles) {
  IMG_TOOL_NEED("gdal_translate");
  testkit::TempDir dir("imgdescribe-");
  make_sources(dir);
  ASSERT_EQ(sh("cd " + dir.path() +
               " && gdal_translate -q -of GTiff pal.vrt pal.tif && gdal_translate -q -of EHdr "
               "-a_ullr 1000 2000 1160 1920 c.ppm m.bil && gdal_translate -q -of EHdr a.pgm g.bil")
                .code,
            0);
  // Each line holds band, minimum, maximum, mean and standard deviation. The figures are made up,
  // not measured: band 1 really reaches 255 (pixel 85 x 3) where the file says 252. Band 3 has no
  // line at all.
  testkit::spit(dir / "m.stx", "1 0 252 121.5 73.25\n2 0 255 100 50\n");
  testkit::spit(dir / "g.stx", "1 0 254 126.5 74.125\n");
  for (const char* f : {"pal.tif", "m.bil", "g.bil"}) {
    // The tool runs inside the directory and gets a bare file name, which keeps the changing
    // temporary path out of the command's arguments.
    const testkit::Outcome o = sh("cd " + dir.path() + " && " + testkit::vokdev() + " img describe " + f);
    EXPECT_EQ(o.code, 0) << f;
    // The report is named after the part before the dot: pal.tif is compared with pal.report. The
    // match is byte for byte, so a change in the report's wording needs new golden files.
    const std::string golden = kGolden + "/" + std::string(f).substr(0, std::string(f).find('.')) + ".report";
    EXPECT_EQ(o.out, testkit::slurp(golden)) << f;
  }
}

}  // namespace
