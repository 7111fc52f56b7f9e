// The image tool against files made by outside programs: identification of
// GDAL, libtiff and netpbm fixtures, TIFF dumps against tiffdump, copies
// against tiffcmp, side files and world files read back by gdalinfo, and
// damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::have;

// GTEST_SKIP returns from the function it stands in, so this macro belongs directly in a test
// body; inside a helper it would leave only the helper. The tool is looked for before the outside
// program, and the do/while makes the two checks one statement.
#define NEED(program)                                                                          \
  do {                                                                                         \
    if (::access(testkit::vokdev().c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built"; \
    if (!have(program)) GTEST_SKIP() << program << " is not installed";                        \
  } while (0)

testkit::Outcome sh(const std::string& line) { return testkit::run_shell(line); }

// Folds stderr into the returned text, so messages can be matched like results, and drops the exit
// code. Tests that need the code call sh themselves.
std::string vokdev(const std::string& args) { return sh(testkit::vokdev() + " " + args + " 2>&1").out; }

// A 16 x 8 grey image and a 3-band one in netpbm form.
void make_sources(const testkit::TempDir& dir) {
  // 16 by 8 makes the 128 pixels of the loop below, one byte each in the grey image and three in
  // the colour one.
  std::string pgm = "P5\n16 8\n255\n", ppm = "P6\n16 8\n255\n";
  for (int i = 0; i < 128; ++i) {
    pgm += static_cast<char>((i * 7) % 256);
    // Band k steps by k + 3, so the bands differ and a mix-up of bands shows: pixel 10 is 30, 40,
    // 50.
    for (int k = 0; k < 3; ++k) ppm += static_cast<char>((i * (k + 3)) % 256);
  }
  testkit::spit(dir / "a.pgm", pgm);
  testkit::spit(dir / "c.ppm", ppm);
}

// Runs inside the fixture directory, so the arguments can use bare file names. All output is
// discarded; only success or failure comes back.
bool gdal(const testkit::TempDir& dir, const std::string& args) {
  return sh("cd " + dir.path() + " && gdal_translate -q " + args + " >/dev/null 2>&1").code == 0;
}

TEST(ImgIdentify, OutsideFixturesAndAppendedNames) {
  NEED("gdal_translate");
  testkit::TempDir dir("imgtool-");
  make_sources(dir);
  struct Fixture {
    const char* make;    // gdal_translate arguments, or a shell line after "!"
    const char* name;    // what is identified
    const char* expect;  // code and type name
    const char* found;   // the file named
  };
  // The rows run in order in one directory, and files of earlier rows stay. The last row depends
  // on this: both.bmp must already be there when both.tif is made, so that the bare name has two
  // candidates.
  const std::vector<Fixture> fixtures = {
      {"-of GTiff a.pgm strip.tif", "strip.tif", "7 TIFF", "strip.tif"},
      {"-of GTiff -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 a.pgm tiled.TIF", "tiled", "7 TIFF", "tiled.TIF"},
      {"-of GTiff -co COMPRESS=LZW a.pgm lzw.Tif", "lzw.Tif", "7 TIFF", "lzw.Tif"},
      {"-of BMP a.pgm pic.bmp", "pic", "14 BMP", "pic.bmp"},
      {"-of JPEG a.pgm photo.jpg", "photo.jpg", "15 JFIF", "photo.jpg"},
      {"-of LAN a.pgm scene.lan", "scene", "3 ERDAS", "scene.lan"},
      {"-of EHdr a.pgm band.bil", "band.bil", "8 BIL", "band.bil"},
      {"-of ADRG c.ppm ABCDEF01.GEN", "ABCDEF01.IMG", "13 ADRG", "ABCDEF01.IMG"},
      {"!pnmtorast a.pgm > sunimage", "sunimage", "2 SUNRASTER", "sunimage"},
      // Bare names: BMP comes before TIFF.
      {"-of BMP a.pgm both.bmp", "both", "14 BMP", "both.bmp"},
      {"-of GTiff a.pgm both.tif", "both", "14 BMP", "both.bmp"},
  };
  for (const Fixture& f : fixtures) {
    if (f.make[0] == '!') {
      // Only this row is passed over when the program is absent; the others still run.
      if (!have("pnmtorast")) continue;
      ASSERT_EQ(sh("cd " + dir.path() + " && " + std::string(f.make + 1)).code, 0) << f.make;
    } else {
      ASSERT_TRUE(gdal(dir, f.make)) << f.make;
    }
    // The / of the directory binds tighter than +, so the full path is formed before it is joined
    // to the command.
    EXPECT_EQ(vokdev("img identify " + dir / f.name), std::string(f.expect) + " " + (dir / f.found) + "\n") << f.make;
  }
  // Several names give one line each, in argument order. A file that exists but is of no
  // identified type (the PGM) reads the same as one that is not there.
  EXPECT_EQ(vokdev("img identify " + dir / "missing" + " " + dir / "a.pgm"), "-1 - -\n-1 - -\n");
}

// tiffdump's lines as (tag, type, count, values); values as numbers where
// they are numbers, the text of ASCII values unescaped.
struct Entry {
  // Type 2 (ASCII) fills text and leaves numbers empty; the other types do the reverse. Both
  // fields can therefore be compared without looking at the type.
  int tag = 0, type = 0;
  long count = 0;
  std::vector<double> numbers;
  std::string text;
};
using Dump = std::vector<std::vector<Entry>>;

// Both dumps pass through this, so that two ways of escaping the same character still compare
// equal.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    // \0 stands for a NUL unless a digit follows with at least one more character after it; then
    // it begins a three-digit octal escape, as in \012.
    if (c == '0' && !(i + 2 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) out += '\0';
    else if (c >= '0' && c <= '7') {
      // i is on the first of three octal digits: \101 gives 65, the letter A. Moving on by 2
      // leaves i on the last digit, and the loop's own step passes it.
      out += static_cast<char>(std::stoi(s.substr(i, 3), nullptr, 8));
      i += 2;
    } else if (c == 'n') out += '\n';
    else if (c == 't') out += '\t';
    else if (c == 'r') out += '\r';
    else out += c;
  }
  return out;
}

// Lines ahead of the first directory heading, and lines that match neither pattern, are skipped
// without a message. An entry lost that way shows up later as a difference in size.
Dump parse_tiffdump(const std::string& text) {
  Dump d;
  std::istringstream in(text);
  std::string line;
  const std::regex dir_re("^Directory \\d+:");
  // Takes a tag with a name or a bare number: "ImageWidth (256) SHORT (3) 1<16>" gives tag 256,
  // type 3, count 1, value 16, and "33550 (0x830e) DOUBLE (12) 3<10 10 0>" gives tag 33550. The
  // value group is greedy up to the last >, so a > inside a text is kept.
  const std::regex entry_re("^(?:\\S+ )?\\(?(\\d+)\\)? ?(?:\\(0x[0-9a-f]+\\) )?\\S+ \\((\\d+)\\) (\\d+)<(.*)>$");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, dir_re)) {
      d.emplace_back();
    } else if (!d.empty() && std::regex_match(line, m, entry_re)) {
      Entry e;
      e.tag = std::stoi(m[1]);
      e.type = std::stoi(m[2]);
      e.count = std::stol(m[3]);
      const std::string v = m[4];
      if (e.type == 2) {
        e.text = unescape(v);
      } else {
        // BYTE and UNDEFINED values come in hexadecimal ("0xff", "00").
        std::istringstream vs(v);
        std::string w;
        while (vs >> w) e.numbers.push_back(std::strtod(w.c_str(), nullptr));
      }
      d.back().push_back(e);
    }
  }
  return d;
}

// Reads the tool's own dump into the same form: a line starting "ifd " opens a directory, and each
// line after it is tag, type, count and values.
Dump parse_ours(const std::string& text) {
  Dump d;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("ifd ", 0) == 0) {
      d.emplace_back();
      continue;
    }
    if (d.empty()) continue;
    Entry e;
    std::istringstream ls(line);
    ls >> e.tag >> e.type >> e.count;
    std::string rest;
    std::getline(ls, rest);
    if (e.type == 2) {
      // Searching from both ends keeps quotes that are part of the text. The line must hold its
      // quotes, as the positions are used unchecked.
      const auto a = rest.find('"'), b = rest.rfind('"');
      e.text = unescape(rest.substr(a + 1, b - a - 1));
    } else {
      std::istringstream vs(rest);
      std::string w;
      while (vs >> w) {
        const auto slash = w.find('/');
        // A rational is written as numerator/denominator here and is divided out, 72/1 giving 72,
        // to compare with the single number tiffdump prints.
        e.numbers.push_back(
            slash == std::string::npos ? std::stod(w) : std::stod(w.substr(0, slash)) / std::stod(w.substr(slash + 1)));
      }
    }
    d.back().push_back(e);
  }
  return d;
}

// Entries are compared by position, so their order counts too. The sizes are asserted because the
// indexing below relies on them; a failed assertion leaves this helper only, and the caller goes
// on with its next file.
void expect_same(const Dump& ours, const Dump& theirs, const std::string& what) {
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  for (std::size_t k = 0; k < ours.size(); ++k) {
    ASSERT_EQ(ours[k].size(), theirs[k].size()) << what << " directory " << k;
    for (std::size_t i = 0; i < ours[k].size(); ++i) {
      const Entry &a = ours[k][i], &b = theirs[k][i];
      EXPECT_EQ(a.tag, b.tag) << what;
      EXPECT_EQ(a.type, b.type) << what << " tag " << a.tag;
      EXPECT_EQ(a.count, b.count) << what << " tag " << a.tag;
      EXPECT_EQ(a.text, b.text) << what << " tag " << a.tag;
      ASSERT_EQ(a.numbers.size(), b.numbers.size()) << what << " tag " << a.tag;
      // The tolerance leaves room for rounded decimal output. It is relative above 1 and absolute
      // below: 4000000 may differ by 40, 0.5 by 0.00001.
      for (std::size_t j = 0; j < a.numbers.size(); ++j)
        EXPECT_NEAR(a.numbers[j], b.numbers[j], 1e-5 * std::max(1.0, std::fabs(b.numbers[j])))
            << what << " tag " << a.tag << " value " << j;
    }
  }
}

// Returns the names of the files that could really be made. A failed conversion is left out
// silently, so callers must test how many they got.
std::vector<std::string> tiff_fixtures(const testkit::TempDir& dir) {
  make_sources(dir);
  // File name, then the arguments that make it. The variants cover strips, tiles, separate bands,
  // several compressions and sample sizes from 1 to 32 bits; lzw.tif has two rows to a strip, so
  // its 8 rows take four. The order is kept in the result, and the damage test works on the first
  // file.
  const std::vector<std::pair<std::string, std::string>> made = {
      {"plain.tif", "-of GTiff -a_srs EPSG:32633 -a_ullr 500000 4000000 500160 3999920 a.pgm plain.tif"},
      {"tiled.tif", "-of GTiff -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 c.ppm tiled.tif"},
      {"lzw.tif", "-of GTiff -co COMPRESS=LZW -co BLOCKYSIZE=2 c.ppm lzw.tif"},
      {"deflate.tif", "-of GTiff -co COMPRESS=DEFLATE -co INTERLEAVE=BAND c.ppm deflate.tif"},
      {"packbits.tif", "-of GTiff -co COMPRESS=PACKBITS a.pgm packbits.tif"},
      {"jpeg.tif", "-of GTiff -co COMPRESS=JPEG c.ppm jpeg.tif"},
      {"bit1.tif", "-of GTiff -ot Byte -co NBITS=1 -scale 0 255 0 1 a.pgm bit1.tif"},
      {"u16.tif", "-of GTiff -ot UInt16 a.pgm u16.tif"},
      {"f32.tif", "-of GTiff -ot Float32 -co TFW=YES a.pgm f32.tif"},
      {"i32.tif", "-of GTiff -ot Int32 a.pgm i32.tif"},
  };
  std::vector<std::string> files;
  for (const auto& [name, args] : made)
    if (gdal(dir, args)) files.push_back(name);
  if (have("tiffcp")) {
    // The same image in big-endian and little-endian byte order, so that both are read whatever
    // the machine's own order is.
    for (const auto& [flag, name] : {std::pair{"-B", "big.tif"}, std::pair{"-L", "little.tif"}}) {
      if (sh("cd " + dir.path() + " && tiffcp " + flag + " lzw.tif " + name + " 2>/dev/null").code == 0)
        files.push_back(name);
    }
    // Fax compression takes one-bit samples only, which is why this and the g4 copy start from
    // bit1.tif.
    if (sh("cd " + dir.path() + " && tiffcp -f msb2lsb -c g3 bit1.tif fill2.tif 2>/dev/null").code == 0)
      files.push_back("fill2.tif");
    if (sh("cd " + dir.path() + " && tiffcp -c g4 bit1.tif g4.tif 2>/dev/null").code == 0) files.push_back("g4.tif");
  }
  return files;
}

TEST(ImgTiff, DumpEqualsTiffdump) {
  NEED("gdal_translate");
  if (!have("tiffdump")) GTEST_SKIP() << "tiffdump is not installed";
  testkit::TempDir dir("imgtiff-");
  const auto files = tiff_fixtures(dir);
  // Some GDAL builds lack a codec, so not every fixture is demanded; but with too few files the
  // loop would pass having compared little.
  ASSERT_GE(files.size(), 8u);
  for (const std::string& f : files) {
    const auto ours = sh(testkit::vokdev() + " img tiff dump " + dir / f);
    ASSERT_EQ(ours.code, 0) << f;
    // By default tiffdump cuts long value lists short; the high -m limit makes it print them
    // whole, as the number of values is compared.
    const std::string theirs = sh("tiffdump -m 100000 " + dir / f + " 2>/dev/null").out;
    expect_same(parse_ours(ours.out), parse_tiffdump(theirs), f);
  }
}

TEST(ImgTiff, CopyEqualsItsInputAndSortsEntries) {
  NEED("gdal_translate");
  if (!have("tiffcmp")) GTEST_SKIP() << "tiffcmp is not installed";
  testkit::TempDir dir("imgcopy-");
  const auto files = tiff_fixtures(dir);
  ASSERT_GE(files.size(), 8u);
  for (const std::string& f : files) {
    const std::string out = dir / ("copy-" + f);
    ASSERT_EQ(sh(testkit::vokdev() + " img tiff copy " + dir / f + " " + out).code, 0) << f;
    // tiffcmp reads scanlines only; tiled files are compared by checksum.
    if (sh("tiffcmp " + dir / f + " " + dir / f + " >/dev/null 2>&1").code == 0) {
      const auto cmp = sh("tiffcmp " + dir / f + " " + out + " 2>&1");
      EXPECT_EQ(cmp.code, 0) << f << ": " << cmp.out;
    } else if (have("gdalinfo")) {
      const auto sums = [&](const std::string& file) {
        const std::string info = sh("gdalinfo -checksum " + file + " 2>/dev/null").out;
        std::string s;
        // Collects the checksums in the order gdalinfo prints them, so exchanged bands are noticed
        // as well as changed pixels.
        for (std::size_t p = info.find("Checksum="); p != std::string::npos; p = info.find("Checksum=", p + 1))
          s += info.substr(p, info.find('\n', p) - p) + ";";
        return s;
      };
      // Without this, two runs of gdalinfo that print no checksum would count as equal.
      EXPECT_FALSE(sums(dir / f).empty()) << f;
      EXPECT_EQ(sums(out), sums(dir / f)) << f;
    }
    const Dump d = parse_ours(sh(testkit::vokdev() + " img tiff dump " + out).out);
    // The comparison is strict, so a repeated tag fails as well as one out of order.
    for (const auto& ifd : d)
      for (std::size_t i = 1; i < ifd.size(); ++i) EXPECT_LT(ifd[i - 1].tag, ifd[i].tag) << f;
  }
}

// Keeps only lines that do not depend on the file's name, so the reports on two files can be
// compared as text.
std::string gdalinfo_part(const std::string& file) {
  const std::string out = sh("gdalinfo " + file + " 2>/dev/null").out;
  std::istringstream in(out);
  std::string line, keep;
  bool colours = false;
  while (std::getline(in, line)) {
    if (line.rfind("Size is", 0) == 0 || line.rfind("Origin =", 0) == 0 || line.rfind("Pixel Size", 0) == 0 ||
        line.rfind("Band ", 0) == 0 || line.find("Color Table") != std::string::npos)
      keep += line + "\n";
    if (line.find("Color Table") != std::string::npos) colours = true;
    // Once a colour table has been announced, its entries, such as "1: 255,0,0,255", are known by
    // the colon and the comma. The flag stays set to the end of the report.
    if (colours && line.find(": ") != std::string::npos && line.find(',') != std::string::npos) keep += line + "\n";
  }
  return keep;
}

TEST(ImgSideFiles, EhdrCopyReadsTheSameInGdal) {
  NEED("gdal_translate");
  if (!have("gdalinfo")) GTEST_SKIP() << "gdalinfo is not installed";
  testkit::TempDir dir("imgside-");
  make_sources(dir);
  // A paletted image: the grey values through a small colour table.
  testkit::spit(dir / "pal.vrt",
                "<VRTDataset rasterXSize=\"16\" rasterYSize=\"8\"><GeoTransform>500000.25, 10.5, 0, 4200000.75, 0, "
                "-10.5</GeoTransform><VRTRasterBand dataType=\"Byte\" band=\"1\"><ColorInterp>Palette</ColorInterp>"
                "<ColorTable><Entry c1=\"0\" c2=\"0\" c3=\"0\" c4=\"255\"/><Entry c1=\"255\" c2=\"0\" c3=\"0\" "
                "c4=\"255\"/><Entry c1=\"0\" c2=\"128\" c3=\"255\" c4=\"255\"/></ColorTable><SimpleSource>"
                "<SourceFilename relativeToVRT=\"1\">a.pgm</SourceFilename><SourceBand>1</SourceBand>"
                "</SimpleSource></VRTRasterBand></VRTDataset>");
  ASSERT_TRUE(gdal(dir, "-of EHdr pal.vrt pal.bil"));
  ASSERT_TRUE(testkit::slurp(dir / "pal.clr").size() > 0);
  // Only the pixels are copied here; the header and colour table of copy.bil have to come from the
  // two commands that follow.
  ASSERT_EQ(sh("cp " + dir / "pal.bil" + " " + dir / "copy.bil").code, 0);
  EXPECT_EQ(sh(testkit::vokdev() + " img sidefile copy hdr " + dir / "pal.bil" + " " + dir / "copy.bil").code, 0);
  EXPECT_EQ(sh(testkit::vokdev() + " img sidefile copy clr " + dir / "pal.bil" + " " + dir / "copy.bil").code, 0);
  const std::string theirs = gdalinfo_part(dir / "pal.bil");
  // Shows that GDAL did read the georeference, so the equality below cannot hold between two empty
  // reports.
  ASSERT_NE(theirs.find("Origin = (500000.250000000000000,4200000.750000000000000)"), std::string::npos) << theirs;
  EXPECT_EQ(gdalinfo_part(dir / "copy.bil"), theirs);
  const std::string hdr = vokdev("img header hdr " + dir / "pal.bil");
  // The header names the centre of the upper-left pixel: 500000.25 + 10.5 / 2 = 500005.5.
  EXPECT_NE(hdr.find("ul_x 500005.5\n"), std::string::npos) << hdr;
  EXPECT_NE(hdr.find("layout BIL\n"), std::string::npos) << hdr;
  const std::string clr = vokdev("img header clr " + dir / "pal.bil");
  // The 28 characters end inside the third colour, 0 128 255, one digit short; what follows in the
  // table is left open.
  EXPECT_EQ(clr.substr(0, 28), "0 0 0 0\n1 255 0 0\n2 0 128 25") << clr;

  testkit::spit(dir / "s.stx", "1 0 255 # # 10.0 200.0\n2 3 250 100.5 20.25\n3 1 9\n11 0 1 0.5 0.1\n");
  // Neither s.bil nor t.bil exists: the image names serve only to find the .stx files beside them.
  EXPECT_EQ(sh(testkit::vokdev() + " img sidefile copy stx " + dir / "s.bil" + " " + dir / "t.bil").code, 0);
  const std::string stx = vokdev("img header stx " + dir / "t.bil");
  // The # place holders come back as -1, while the fields after them keep their positions.
  EXPECT_NE(stx.find("band 1 1 0 255 -1 -1 10 200\n"), std::string::npos) << stx;
  EXPECT_NE(stx.find("band 2 1 3 250 100.5 20.2"), std::string::npos) << stx;
  EXPECT_NE(stx.find("band 3 1 1 9 "), std::string::npos) << stx;
}

TEST(ImgHeaders, SunAndErdasShowWhatTheirWritersSet) {
  NEED("gdal_translate");
  testkit::TempDir dir("imghdr-");
  make_sources(dir);
  if (have("pnmtorast")) {
    ASSERT_EQ(sh("cd " + dir.path() + " && pnmtorast a.pgm > a.ras").code, 0);
    const std::string sun = vokdev("img header sun " + dir / "a.ras");
    for (const char* want : {"magic 0x59A66A95\n", "width 16\n", "height 8\n", "depth 8\n"})
      EXPECT_NE(sun.find(want), std::string::npos) << sun;
  }
  // The corners span 160 units over 16 columns, hence the x_cell of 10 expected below.
  ASSERT_TRUE(gdal(dir, "-of LAN -a_ullr 1000 2000 1160 1920 c.ppm c.lan"));
  const std::string lan = vokdev("img header erdas " + dir / "c.lan");
  for (const char* want : {"magic HEAD74\n", "bands 3\n", "columns 16\n", "rows 8\n", "pack_type 0\n", "x_cell 10\n"})
    EXPECT_NE(lan.find(want), std::string::npos) << lan;
  // The magic number and a width of 16, then nothing: 8 bytes of a 32-byte header.
  testkit::write_bytes(dir / "cut.ras", {0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 16});
  EXPECT_NE(vokdev("img header sun " + dir / "cut.ras").find("Cannot read"), std::string::npos);
}

TEST(ImgWorld, WrittenFileIsGdalsGeotransform) {
  NEED("gdal_translate");
  if (!have("gdalinfo")) GTEST_SKIP() << "gdalinfo is not installed";
  testkit::TempDir dir("imgworld-");
  make_sources(dir);
  ASSERT_TRUE(gdal(dir, "-of BMP a.pgm w.bmp"));
  EXPECT_EQ(vokdev("img world read " + dir / "w.bmp"), "none\n");
  ASSERT_EQ(sh(testkit::vokdev() + " img world write " + dir / "w.bmp" + " 2 0 0 -2 1001 1999").code, 0);
  // The world file names the centre of the upper-left pixel; GDAL's origin
  // is its corner, half a pixel away.
  const std::string info = sh("gdalinfo " + dir / "w.bmp" + " 2>/dev/null").out;
  // 1001 - 2 / 2 = 1000 and 1999 + 2 / 2 = 2000.
  EXPECT_NE(info.find("Origin = (1000.000000000000000,2000.000000000000000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pixel Size = (2.000000000000000,-2.000000000000000)"), std::string::npos) << info;
  EXPECT_EQ(vokdev("img world read " + dir / "w.bmp"), "2 0 0 -2 1001 1999 " + dir / "w.bmpw\n");
  // A .tfw written by GDAL comes before any longer name.
  ASSERT_TRUE(gdal(dir, "-of GTiff -co TFW=YES -a_ullr 0 80 160 0 a.pgm g.tif"));
  // Holds other numbers than g.tfw, so the result tells which of the two was read.
  testkit::spit(dir / "g.tifw", "1 0 0 -1 0 0\n");
  // 160 / 16 and 80 / 8 give cells of 10; the first centre lies at 0 + 5 and 80 - 5.
  EXPECT_EQ(vokdev("img world read " + dir / "g.tif"), "10 0 0 -10 5 75 " + dir / "g.tfw\n");
}

TEST(ImgDamaged, CutAndFlippedFilesGiveMessagesNotCrashes) {
  NEED("gdal_translate");
  testkit::TempDir dir("imgbad-");
  const auto files = tiff_fixtures(dir);
  ASSERT_FALSE(files.empty());
  const auto good = testkit::read_bytes(dir / files.front());
  // A fixed seed gives the same damage on each run, so a case number in a failure can be repeated.
  // Unsigned arithmetic wraps by definition.
  unsigned seed = 7;
  for (int k = 0; k < 60; ++k) {
    auto bytes = good;
    seed = seed * 1103515245u + 12345u;
    if (k % 3 == 0) {
      // The remainder is below the size, so at least one byte is lost, and the file may end up
      // empty.
      bytes.resize(seed % bytes.size());
    } else {
      for (int f = 0; f < 4; ++f) {
        seed = seed * 1103515245u + 12345u;
        // Flips one bit within the first 400 bytes, or within the whole of a shorter file. The low
        // three bits of the seed choose the bit and the bits from the fourth up choose the byte.
        bytes[(seed >> 4) % std::min<std::size_t>(bytes.size(), 400)] ^= static_cast<unsigned char>(1u << (seed % 8));
      }
    }
    testkit::write_bytes(dir / "bad.tif", bytes);
    for (const char* cmd : {"img tiff dump ", "img identify ", "img header hdr ", "img header sun "}) {
      const auto r = sh("timeout 20 " + testkit::vokdev() + " " + cmd + dir / "bad.tif" + " >/dev/null 2>&1");
      // Success and a reported failure are both accepted, since some damage does no harm. timeout
      // ends with 124 when the 20 seconds run out, so a hang fails here too.
      EXPECT_TRUE(r.code == 0 || r.code == 1) << cmd << " case " << k << " exit " << r.code;
    }
    const auto c = sh("timeout 20 " + testkit::vokdev() + " img tiff copy " + dir / "bad.tif" + " " + dir / "out.tif" +
                      " >/dev/null 2>&1");
    EXPECT_TRUE(c.code == 0 || c.code == 1) << "copy case " << k << " exit " << c.code;
  }
}

}  // namespace
