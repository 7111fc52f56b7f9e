// "vokdev img nitf" against gdalinfo on NITF files that GDAL writes (made
// NITF 2.0 by their header tag: the two layouts agree for these files),
// copies through the writers, and damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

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

// The "name value" lines of the tool; the value is the rest of the line.
std::map<std::string, std::string> fields(const std::string& text) {
  // The first line of a name wins, so a name repeated further down leaves the earlier value in
  // place. A line without a space becomes a name with an empty value: find gives npos, and
  // substr(0, npos) is the whole line.
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t sp = line.find(' ');
    const std::string key = line.substr(0, sp);
    if (!out.count(key)) out[key] = sp == std::string::npos ? "" : line.substr(sp + 1);
  }
  return out;
}

// Sources: a grey and a three-band image, a paletted one, through GDAL.
void make_sources(const testkit::TempDir& dir) {
  // 16 x 8 gives the 128 pixels of the loop below. The values wrap at 256: grey pixel 37 is 259 %
  // 256 = 3, and colour pixel 10 is 30, 40, 50, so the three bands differ and a swap of bands
  // would show.
  std::string pgm = "P5\n16 8\n255\n", ppm = "P6\n16 8\n255\n";
  for (int i = 0; i < 128; ++i) {
    pgm += static_cast<char>((i * 7) % 256);
    for (int k = 0; k < 3; ++k) ppm += static_cast<char>((i * (k + 3)) % 256);
  }
  testkit::spit(dir / "a.pgm", pgm);
  testkit::spit(dir / "c.ppm", ppm);
  // The palette image takes its pixels from a.pgm by a relative name, so both must stay in one
  // directory. It carries its own coordinate system and position, which is why its fixture does
  // without kGeo.
  testkit::spit(dir / "pal.vrt",
                "<VRTDataset rasterXSize=\"16\" rasterYSize=\"8\"><SRS>EPSG:4326</SRS><GeoTransform>10, 0.01, 0, 50, "
                "0, -0.01</GeoTransform><VRTRasterBand dataType=\"Byte\" band=\"1\"><ColorInterp>Palette</ColorInterp>"
                "<ColorTable><Entry c1=\"0\" c2=\"0\" c3=\"0\" c4=\"255\"/><Entry c1=\"255\" c2=\"0\" c3=\"0\" "
                "c4=\"255\"/><Entry c1=\"0\" c2=\"128\" c3=\"255\" c4=\"255\"/></ColorTable><SimpleSource>"
                "<SourceFilename relativeToVRT=\"1\">a.pgm</SourceFilename><SourceBand>1</SourceBand>"
                "</SimpleSource></VRTRasterBand></VRTDataset>");
}

// The corners give cells of 0.01 degree: 0.16 over 16 columns and 0.08 over 8 rows, the same grid
// as in pal.vrt.
const char* const kGeo = "-a_srs EPSG:4326 -a_ullr 10 50 10.16 49.92 -co ICORDS=G";

// `make` holds the gdal_translate arguments up to and including the source; the output name is
// appended when the command is built.
struct Fixture {
  std::string name, make;
};

std::vector<Fixture> make_fixtures(const testkit::TempDir& dir) {
  make_sources(dir);
  const std::vector<Fixture> all = {
      {"nc.ntf", std::string("-of NITF ") + kGeo + " c.ppm"},
      {"grey16.ntf", std::string("-of NITF -ot UInt16 ") + kGeo + " a.pgm"},
      {"c3.ntf", std::string("-of NITF -co IC=C3 -co BLOCKXSIZE=8 -co BLOCKYSIZE=8 ") + kGeo + " a.pgm"},
      {"c3rgb.ntf", std::string("-of NITF -co IC=C3 ") + kGeo + " c.ppm"},
      {"lut.ntf", "-of NITF -co ICORDS=G pal.vrt"},
      {"blocks.ntf", std::string("-of NITF -co BLOCKXSIZE=8 -co BLOCKYSIZE=4 ") + kGeo + " c.ppm"},
  };
  for (const Fixture& f : all) {
    // The tag is nine bytes written over nine, so no later header field moves; without
    // conv=notrunc dd would cut the file down to the tag. The names are relative, hence the cd. A
    // failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(sh("cd " + dir.path() + " && gdal_translate -q " + f.make + " " + f.name +
                 " >/dev/null 2>&1 && printf "
                 "NITF02.00 | dd of=" +
                 f.name + " bs=1 conv=notrunc 2>/dev/null && rm -f " + f.name + ".aux.xml")
                  .code,
              0)
        << f.make;
  }
  return all;
}

TEST(ImgNitf, HeadersAgreeWithGdalinfoAndCopiesReadTheSame) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  testkit::TempDir dir("imgnitf-");
  for (const Fixture& f : make_fixtures(dir)) {
    const std::string file = dir / f.name;
    const testkit::Outcome o = sh(testkit::vokdev() + " img nitf " + file);
    ASSERT_EQ(o.code, 0) << f.name << o.err;
    auto ours = fields(o.out);
    // The order of this list must match the order of the reads below. tostring turns an absent
    // item into the word "null", so it still fills its place and the later values do not shift.
    const std::string theirs =
        sh("gdalinfo -json " + file +
           " | jq -r '[.size[0], .size[1], (.bands|length), .metadata[\"\"].NITF_IC, .metadata[\"\"].NITF_ABPP, "
           ".metadata[\"\"].NITF_IMODE, .metadata[\"\"].NITF_ICORDS, .metadata[\"\"].NITF_IREP, "
           ".metadata[\"\"].NITF_FHDR] | map(tostring) | join(\" \")'")
            .out;
    std::istringstream in(theirs);
    std::string cols, rows, bands, ic, abpp, imode, icords, irep, fhdr;
    ASSERT_TRUE(in >> cols >> rows >> bands >> ic >> abpp >> imode >> icords >> irep >> fhdr) << f.name << theirs;
    // Indexing a name the tool did not print yields an empty string, so a missing line shows up as
    // a mismatch.
    EXPECT_EQ(ours["fhdr"], fhdr) << f.name;
    EXPECT_EQ(ours["ncols"], cols) << f.name;
    EXPECT_EQ(ours["nrows"], rows) << f.name;
    EXPECT_EQ(ours["ic"], ic) << f.name;
    // Compared as numbers, so that "08" and "8" agree.
    EXPECT_EQ(std::stoi(ours["abpp"]), std::stoi(abpp)) << f.name;
    EXPECT_EQ(ours["imode"], imode) << f.name;
    EXPECT_EQ(ours["icords"], icords) << f.name;
    EXPECT_EQ(ours["irep"], irep) << f.name;
    // GDAL shows a LUT image as one palette band.
    if (irep != "RGB/LUT") {
      EXPECT_EQ(ours["nbands"], bands) << f.name;
    }
    EXPECT_EQ(ours["image_count"], "1") << f.name;
    EXPECT_EQ(ours["image"].rfind("0 subheader ", 0), 0u) << ours["image"];
    // Four corners of 15 characters each.
    EXPECT_EQ(ours["igeolo"].size(), 60u) << f.name;

    const std::string copy = dir / ("copy-" + f.name);
    ASSERT_EQ(sh(testkit::vokdev() + " img nitf copy " + file + " " + copy).code, 0) << f.name;
    // The copy must match byte for byte, header included, not just in its pixels.
    EXPECT_EQ(testkit::slurp(copy), testkit::slurp(file)) << f.name;
    EXPECT_EQ(sh("gdalinfo -checksum " + copy + " | grep Checksum").out,
              sh("gdalinfo -checksum " + file + " | grep Checksum").out)
        << f.name;
  }
}

TEST(ImgNitf, DamagedFilesFailWithoutACrash) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  testkit::TempDir dir("imgnitf-");
  make_fixtures(dir);
  const std::string whole = testkit::slurp(dir / "nc.ntf");
  // Cut anywhere: the header, the segment table, the image subheader.
  for (std::size_t cut : {std::size_t(5), std::size_t(200), std::size_t(362), std::size_t(380), std::size_t(500)}) {
    // A cut at 5 leaves only "NITF0", less than the tag itself; a cut at 380 keeps the image
    // length at 369 to 378 but almost nothing after it.
    testkit::spit(dir / "cut.ntf", whole.substr(0, cut));
    const testkit::Outcome o = sh(testkit::vokdev() + " img nitf " + dir / "cut.ntf" + " 2>&1");
    EXPECT_EQ(o.code, 1) << cut << o.out;
    EXPECT_EQ(sh(testkit::vokdev() + " img nitf copy " + dir / "cut.ntf" + " " + dir / "out.ntf" + " 2>/dev/null").code,
              1)
        << cut;
  }
  // The image's length past the end of the file: the header reads, the copy fails.
  std::string wild = whole;
  // Ten digits replace ten, so every other field keeps its offset. The number is also too large
  // for 32 bits.
  wild.replace(369, 10, "9999999999");
  testkit::spit(dir / "wild.ntf", wild);
  EXPECT_EQ(sh(testkit::vokdev() + " img nitf " + dir / "wild.ntf").code, 0);
  EXPECT_EQ(sh(testkit::vokdev() + " img nitf copy " + dir / "wild.ntf" + " " + dir / "out.ntf" + " 2>/dev/null").code,
            1);
}

}  // namespace
