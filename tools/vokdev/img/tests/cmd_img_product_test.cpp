// "vokdev img product" against GDAL's pixels: NITF images that GDAL writes
// (made NITF 2.0 by their header tag), the same images laid out anew pixel
// by pixel and band by band, JPEG images of one block and of many, and CIB
// frames of an outside producer; identification and queries of products.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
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

const std::string kFrames = std::string(VOK_SHARED_DIR) + "/data/rpf/ftdrum/rpf";

// GDAL's pixels of a file, band after band, and its sample size.
std::string gdal_pixels(const std::string& file, const testkit::TempDir& dir) {
  const std::string raw = dir / "gdal.raw";
  std::filesystem::remove(raw);
  if (sh("gdal_translate -q -of ENVI " + file + " " + raw + " >/dev/null 2>&1").code != 0) return {};
  return testkit::slurp(raw);
}

struct Product {
  int rows = 0, columns = 0, bands = 0, bits = 0;
  std::string pixels;  // rows, each its planes one after the other
  bool ok = false;
};

Product product(const std::string& file, const testkit::TempDir& dir, const std::string& options = "") {
  Product p;
  const std::string out = dir / "product.raw";
  const testkit::Outcome o = sh(testkit::vokdev() + " img product " + file + " " + options + " " + out);
  std::istringstream in(o.out);
  std::string w;
  in >> w >> w >> w >> p.bits >> w >> p.rows >> w >> p.columns >> w >> p.bands;
  p.ok = o.code == 0 && in;
  if (p.ok) p.pixels = testkit::slurp(out);
  return p;
}

// Band-sequential pixels (GDAL's) as rows of planes (ours), each sample
// divided by `divisor`.
std::string rows_of_planes(const std::string& bsq, int rows, int columns, const std::vector<int>& planes, int size,
                           int divisor = 1) {
  std::string out;
  for (int r = 0; r < rows; ++r)
    for (int b : planes)
      for (int c = 0; c < columns; ++c) {
        const std::size_t at = (std::size_t(b) * rows * columns + std::size_t(r) * columns + c) * size;
        if (size == 1) {
          out += bsq[at];
        } else {
          std::uint16_t v;
          std::memcpy(&v, bsq.data() + at, 2);
          v = static_cast<std::uint16_t>(v / divisor);
          out.append(reinterpret_cast<const char*>(&v), 2);
        }
      }
  return out;
}

void make_sources(const testkit::TempDir& dir) {
  std::string pgm = "P5\n40 24\n255\n", ppm = "P6\n40 24\n255\n", p16 = "P5\n40 24\n65535\n";
  for (int i = 0; i < 40 * 24; ++i) {
    pgm += static_cast<char>((i * 7 + i / 40 * 3) % 256);
    for (int k = 0; k < 3; ++k) ppm += static_cast<char>((i * (k + 3) + k * 40) % 256);
    const int v = (i * 977) % 65536;
    p16 += static_cast<char>(v >> 8);
    p16 += static_cast<char>(v & 255);
  }
  testkit::spit(dir / "a.pgm", pgm);
  testkit::spit(dir / "c.ppm", ppm);
  testkit::spit(dir / "w.pgm", p16);
  testkit::spit(dir / "pal.vrt",
                "<VRTDataset rasterXSize=\"40\" rasterYSize=\"24\"><SRS>EPSG:4326</SRS><GeoTransform>10, 0.01, 0, 50, "
                "0, -0.01</GeoTransform><VRTRasterBand dataType=\"Byte\" band=\"1\"><ColorInterp>Palette</ColorInterp>"
                "<ColorTable><Entry c1=\"0\" c2=\"0\" c3=\"0\" c4=\"255\"/><Entry c1=\"255\" c2=\"0\" c3=\"0\" "
                "c4=\"255\"/><Entry c1=\"0\" c2=\"128\" c3=\"255\" c4=\"255\"/><Entry c1=\"9\" c2=\"99\" c3=\"199\" "
                "c4=\"255\"/></ColorTable><ComplexSource><SourceFilename relativeToVRT=\"1\">a.pgm</SourceFilename>"
                "<SourceBand>1</SourceBand><ScaleRatio>0.01</ScaleRatio></ComplexSource></VRTRasterBand></VRTDataset>");
}

bool nitf(const testkit::TempDir& dir, const std::string& args, const std::string& name) {
  return sh("cd " + dir.path() + " && gdal_translate -q -of NITF -a_srs EPSG:4326 -a_ullr 10 50 10.4 49.76 " +
            "-co ICORDS=G " + args + " " + name + " >/dev/null 2>&1 && printf NITF02.00 | dd of=" + name +
            " bs=1 conv=notrunc 2>/dev/null && rm -f " + name + ".aux.xml")
             .code == 0;
}

TEST(ImgProduct, NitfRowsEqualGdals) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  testkit::TempDir dir("imgproduct-");
  make_sources(dir);
  struct Case {
    const char* name;
    const char* make;
    int bands;                // GDAL's
    int size;                 // bytes a sample
    int divisor;              // ABPP above 8
    std::vector<int> planes;  // the planes of our rows, as GDAL's band numbers
    const char* options;
  } cases[] = {
      {"grey.ntf", "a.pgm", 1, 1, 1, {0}, ""},
      {"rgb.ntf", "c.ppm", 3, 1, 1, {0, 1, 2}, ""},
      {"green.ntf", "c.ppm", 3, 1, 1, {1}, "--band 2"},
      {"bgr.ntf", "c.ppm", 3, 1, 1, {2, 1, 0}, "--rgb 3 2 1"},
      {"blocks.ntf", "-co BLOCKXSIZE=16 -co BLOCKYSIZE=8 c.ppm", 3, 1, 1, {0, 1, 2}, ""},
      {"u16.ntf", "-ot UInt16 w.pgm", 1, 2, 256, {0}, ""},
      {"c3.ntf", "-co IC=C3 a.pgm", 1, 1, 1, {0}, ""},
      {"c3rgb.ntf", "-co IC=C3 c.ppm", 3, 1, 1, {0, 1, 2}, ""},
      {"c3blocks.ntf", "-co IC=C3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 a.pgm", 1, 1, 1, {0}, ""},
      {"c3rgbblocks.ntf", "-co IC=C3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=8 c.ppm", 3, 1, 1, {0, 1, 2}, ""},
      {"c3blue.ntf", "-co IC=C3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=8 c.ppm", 3, 1, 1, {2}, "--band 3"},
      {"m3.ntf", "-co IC=M3 a.pgm", 1, 1, 1, {0}, ""},
      {"m3blocks.ntf", "-co IC=M3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 a.pgm", 1, 1, 1, {0}, ""},
      {"m3rgbblocks.ntf", "-co IC=M3 -co BLOCKXSIZE=16 -co BLOCKYSIZE=8 c.ppm", 3, 1, 1, {0, 1, 2}, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(nitf(dir, c.make, c.name)) << c.make;
    const std::string theirs = gdal_pixels(dir / c.name, dir);
    ASSERT_EQ(theirs.size(), std::size_t(40 * 24 * c.bands * c.size)) << c.name;
    const Product ours = product(dir / c.name, dir, c.options);
    ASSERT_TRUE(ours.ok) << c.name;
    EXPECT_EQ(ours.rows, 24);
    EXPECT_EQ(ours.columns, 40);
    EXPECT_EQ(ours.bits, c.size * 8) << c.name;
    EXPECT_TRUE(ours.pixels == rows_of_planes(theirs, 24, 40, c.planes, c.size, c.divisor)) << c.name;
  }
  // A masked JPEG image whose second block is absent: its blocks are found
  // through the mask table (3 x 2 blocks, no pad pixel code), the absent one
  // is zeros.
  {
    std::string bytes = testkit::slurp(dir / "m3blocks.ntf");
    const std::size_t soi = bytes.find("\xFF\xD8");
    ASSERT_NE(soi, std::string::npos);
    const std::size_t table = soi - 34;
    ASSERT_EQ(bytes.substr(table, 4), std::string("\0\0\0\x22", 4));
    bytes.replace(table + 14, 4, "\xFF\xFF\xFF\xFF");
    testkit::spit(dir / "m3absent.ntf", bytes);
    const std::string theirs = gdal_pixels(dir / "m3absent.ntf", dir);
    const Product ours = product(dir / "m3absent.ntf", dir);
    ASSERT_TRUE(ours.ok);
    EXPECT_TRUE(ours.pixels == theirs);
    ASSERT_EQ(ours.pixels.size(), std::size_t(40 * 24));
    for (int r = 0; r < 16; ++r)
      for (int col = 16; col < 32; ++col) ASSERT_EQ(ours.pixels[std::size_t(r * 40 + col)], '\0') << r << " " << col;
  }
  // A colour look-up table comes out as three planes of its colours.
  ASSERT_TRUE(nitf(dir, "pal.vrt", "lut.ntf"));
  const std::string indices = gdal_pixels(dir / "lut.ntf", dir);
  const Product lut = product(dir / "lut.ntf", dir);
  ASSERT_TRUE(lut.ok);
  EXPECT_EQ(lut.bands, 3);
  const int colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 128, 255}, {9, 99, 199}};
  ASSERT_EQ(lut.pixels.size(), std::size_t(3 * 40 * 24));
  for (int r = 0; r < 24; ++r)
    for (int p = 0; p < 3; ++p)
      for (int col = 0; col < 40; ++col) {
        const int index = static_cast<unsigned char>(indices[std::size_t(r * 40 + col)]);
        ASSERT_LT(index, 4);
        ASSERT_EQ(static_cast<unsigned char>(lut.pixels[std::size_t((r * 3 + p) * 40 + col)]), colours[index][p])
            << r << " " << p << " " << col;
      }
}

// The image data of `file` (one block, band after band) laid out again
// pixel by pixel ("P") or, in blocks, band by band ("S").
TEST(ImgProduct, OtherInterleavingsLaidOutAnew) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  testkit::TempDir dir("imgproduct-");
  make_sources(dir);
  ASSERT_TRUE(nitf(dir, "-co BLOCKXSIZE=16 -co BLOCKYSIZE=8 c.ppm", "b.ntf"));
  const std::string original = testkit::slurp(dir / "b.ntf");
  const std::string theirs = gdal_pixels(dir / "b.ntf", dir);
  // Blocks of 16 x 8: 3 across (the last padded), 3 down; data at the end.
  const int nbpr = 3, nbpc = 3, bw = 16, bh = 8, bands = 3;
  const std::size_t data = original.size() - std::size_t(nbpr * nbpc * bands * bw * bh);
  const std::string marker = "0B" + std::string("0003") + "0003" + "0016" + "0008";
  const std::size_t mode = original.find(marker);
  ASSERT_NE(mode, std::string::npos);
  auto sample = [&](int t, int b, int line, int c) {
    return original[data + std::size_t(((b * bands + t) * bh + line) * bw + c)];
  };
  for (char imode : {'P', 'S'}) {
    std::string laid = original.substr(0, data);
    laid[mode + 1] = imode;
    for (int outer = 0; outer < (imode == 'S' ? bands : 1); ++outer)
      for (int b = 0; b < nbpr * nbpc; ++b)
        for (int line = 0; line < bh; ++line)
          for (int c = 0; c < bw; ++c)
            if (imode == 'S') {
              laid += sample(outer, b, line, c);
            } else {
              for (int t = 0; t < bands; ++t) laid += sample(t, b, line, c);
            }
    const std::string name = dir / (std::string("laid") + imode + ".ntf");
    testkit::spit(name, laid);
    EXPECT_EQ(gdal_pixels(name, dir), theirs) << imode;  // GDAL reads the new layout as the old
    const Product ours = product(name, dir);
    ASSERT_TRUE(ours.ok) << imode;
    EXPECT_TRUE(ours.pixels == rows_of_planes(theirs, 24, 40, {0, 1, 2}, 1)) << imode;
  }
}

// 12-bit samples: a 16-bit image of values below 4096 packed anew, two
// samples in three bytes.
TEST(ImgProduct, TwelveBitSamplesPackedAnew) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  testkit::TempDir dir("imgproduct-");
  make_sources(dir);
  ASSERT_TRUE(nitf(dir, "-ot UInt16 -scale 0 65535 0 4095 w.pgm", "w16.ntf"));
  std::string f = testkit::slurp(dir / "w16.ntf");
  const std::size_t data = f.size() - 40 * 24 * 2;
  const std::size_t abpp = f.find("MONO    VIS     16"), nbpp = f.find("0B0001000100400024");
  ASSERT_NE(abpp, std::string::npos);
  ASSERT_NE(nbpp, std::string::npos);
  f.replace(abpp + 16, 2, "12");
  f.replace(nbpp + 18, 2, "12");
  std::string packed;
  for (std::size_t i = 0; i < 40 * 24; i += 2) {
    auto v = [&](std::size_t k) {
      return (unsigned(static_cast<unsigned char>(f[data + 2 * k])) << 8) |
             static_cast<unsigned char>(f[data + 2 * k + 1]);
    };
    const unsigned a = v(i), b = v(i + 1);
    ASSERT_LT(a, 4096u);
    packed += static_cast<char>(a >> 4);
    packed += static_cast<char>(((a & 15) << 4) | (b >> 8));
    packed += static_cast<char>(b & 255);
  }
  f = f.substr(0, data) + packed;
  char length[16];
  std::snprintf(length, sizeof length, "%012zu", f.size());
  f.replace(342, 12, length);
  std::snprintf(length, sizeof length, "%010zu", packed.size());
  f.replace(369, 10, length);
  testkit::spit(dir / "w12.ntf", f);
  // GDAL takes the bits of two 12-bit samples in another order than the
  // standard's most significant bit first, so the original 16-bit samples
  // are the reference here.
  const std::string theirs = gdal_pixels(dir / "w16.ntf", dir);
  const Product ours = product(dir / "w12.ntf", dir);
  ASSERT_TRUE(ours.ok);
  EXPECT_EQ(ours.bits, 16);
  // ABPP 12: the samples are divided by 16.
  EXPECT_TRUE(ours.pixels == rows_of_planes(theirs, 24, 40, {0}, 2, 16));
}

TEST(ImgProduct, CibFramesOfAnOutsideProducer) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  if (!std::filesystem::exists(kFrames)) GTEST_SKIP() << "the RPF sample is not there";
  testkit::TempDir dir("imgproduct-");
  const std::string frame = kFrames + "/n44w076/004crs36.i12";
  const Product ours = product(frame, dir);
  ASSERT_TRUE(ours.ok);
  EXPECT_EQ(ours.rows, 1536);
  EXPECT_EQ(ours.bands, 1);
  const std::string indices = gdal_pixels(frame, dir);
  std::istringstream in(sh("gdalinfo -json " + frame + " | jq -r '.bands[0].colorTable.entries[][0]'").out);
  std::vector<int> grey;
  for (int v; in >> v;) grey.push_back(v);
  ASSERT_EQ(indices.size(), ours.pixels.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const auto index = static_cast<unsigned char>(indices[i]);
    ASSERT_EQ(static_cast<unsigned char>(ours.pixels[i]), index < grey.size() ? grey[index] : 0) << i;
  }
  // The table of contents is no image; the frame is a CIB product.
  EXPECT_EQ(sh(testkit::vokdev() + " img identify " + kFrames + "/a.toc").out, "-1 - -\n");
  EXPECT_EQ(sh(testkit::vokdev() + " img identify " + frame).out, "1000 CIB " + frame + "\n");
  const std::string q = sh(testkit::vokdev() + " img query " + frame).out;
  EXPECT_NE(q.find("size 1536 1536\nbands 1\ndepth 8\ncompression 0\ncolourmap 0\n"), std::string::npos) << q;
}

TEST(ImgProduct, IdentificationAndQueries) {
  IMG_TOOL_NEED("gdal_translate", "gdalinfo", "jq");
  testkit::TempDir dir("imgproduct-");
  make_sources(dir);
  ASSERT_TRUE(nitf(dir, "c.ppm", "scene.ntf"));
  // A bare name is found with ".ntf" appended.
  EXPECT_EQ(sh(testkit::vokdev() + " img identify " + dir / "scene").out, "1002 NITF " + dir / "scene.ntf" + "\n");
  const std::string q = sh(testkit::vokdev() + " img query " + dir / "scene.ntf").out;
  EXPECT_NE(q.find("size 40 24\nbands 3\ndepth 8\ncompression -1\ncolourmap -1\nstatistics 0\n"), std::string::npos)
      << q;
  // The extent within a cell of GDAL's 10 49.76 10.4 50.
  std::istringstream in(q.substr(q.find("extent ")));
  std::string w;
  double box[4];
  in >> w >> box[0] >> box[1] >> box[2] >> box[3];
  const double want[4] = {10, 49.76, 10.4, 50};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], want[i], 0.01) << i;
  // Damaged products fail without a crash.
  std::string bytes = testkit::slurp(dir / "scene.ntf");
  testkit::spit(dir / "cut.ntf", bytes.substr(0, bytes.size() - 100));
  const testkit::Outcome o = sh(testkit::vokdev() + " img product " + dir / "cut.ntf" + " " + dir / "o.raw" + " 2>&1");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("does not read"), std::string::npos) << o.out;
}

}  // namespace
