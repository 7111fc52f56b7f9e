// The kernel's text in an outline font of the installed font index on the
// hardcopy workstation (`vokdev gk run --device 1041 --hardcopy`): the
// metafiles of types 7 and 8 hold the outline text engine's filled
// characters, read back record by record and by libwmf and emf2svg;
// PostScript draws them where ghostscript's bbox device finds them; the
// display's canvas shows them filled. And the kernel's font answers once
// the engine is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();
constexpr const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

using testkit::have;

// "Hello" in font 57 (NimbusSans), half an inch, black, at (1, 5) inches;
// QUALITY 0 (none set) leaves the text to the device, 3 lets the kernel
// draw it when the device has no such font.
std::string hello(int font, int quality) {
  return (quality != 0 ? "TXQUAL " + std::to_string(quality) + "\n" : std::string()) + "TXTCLR [65536 0 0]\nTXFONT " +
         std::to_string(font) + "\nTXPROP\nTXSIZE 0 0.5 0.5\nMOVE 1 5\nTEXT 5 \"Hello\"\n";
}

struct Box {
  int n = 0;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
  return at + 4 <= b.size() ? b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24
                            : 0;
}
int s16(const std::vector<unsigned char>& b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::int16_t>(b[at] | b[at + 1] << 8) : 0;
}

// The polygons of a placeable Windows metafile (META_POLYGON records) with
// their point counts and boxes, and whether any polygon set is there.
std::vector<Box> wmf_polygons(const std::vector<unsigned char>& b, bool& sets) {
  std::vector<Box> out;
  sets = false;
  for (std::size_t at = 22 + 18; at + 6 <= b.size();) {
    const std::uint32_t words = u32(b, at);
    const int function = s16(b, at + 4) & 0xFFFF;
    if (words < 3) break;
    if (function == 0x0538) sets = true;
    if (function == 0x0324) {
      Box box;
      box.n = s16(b, at + 6);
      box.x0 = box.y0 = 1 << 20;
      box.x1 = box.y1 = -(1 << 20);
      for (int i = 0; i < box.n; ++i) {
        const int x = s16(b, at + 8 + 4 * i), y = s16(b, at + 10 + 4 * i);
        box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
      }
      out.push_back(box);
    }
    at += 2 * static_cast<std::size_t>(words);
  }
  return out;
}

// The record types of an enhanced metafile, in order.
std::vector<std::uint32_t> emf_records(const std::vector<unsigned char>& b) {
  std::vector<std::uint32_t> out;
  for (std::size_t at = 0; at + 8 <= b.size();) {
    const std::uint32_t type = u32(b, at), size = u32(b, at + 4);
    if (size < 8) break;
    out.push_back(type);
    at += size;
  }
  return out;
}

class GkOutlineText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNimbusSans, R_OK) != 0) GTEST_SKIP() << "NimbusSans (fonts-urw-base35) is not installed";
  }
  testkit::Outcome run(const std::string& script, const std::vector<std::string>& options) {
    testkit::spit(dir / "script.txt", script);
    std::string line = "cd '" + dir.path() + "' && '" + kVokdev + "' gk run";
    for (const std::string& o : options) line += " '" + o + "'";
    line += " script.txt 2>&1";
    return testkit::run_shell(line);
  }
  // The engine's polygons of each character of TEXT in FONT.
  int loops(int font, const std::string& text) {
    int n = 0;
    for (char c : text) {
      const testkit::Outcome r =
          testkit::run_program({kVokdev, "text", "loops", std::to_string(font), "100", std::string(1, c)}, dir);
      std::istringstream in(r.out);
      for (std::string l; std::getline(in, l);) n += l.rfind("polygon ", 0) == 0;
    }
    return n;
  }
  testkit::TempDir dir{"vokdev-gk-outline-"};
};

TEST_F(GkOutlineText, TheKernelAnswersForTheFontIndex) {
  const testkit::Outcome r =
      run("OFEXIS 57\nOFEXIS 0\nOFEXIS 9999\nFNTGET 57 0\nFNTGET 41 0\nFNTGET 9999 1\nTXFONT 77\n", {});
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string expected[] = {"OFEXIS 0\n",  "OFEXIS 1\n", "OFEXIS 1\n", "FNTGET 57\n",
                                  "FNTGET 41\n", "FNTGET 0\n", "TXFONT 77\n"};
  std::size_t at = 0;
  for (const std::string& e : expected) {
    at = r.out.find(e, at);
    ASSERT_NE(at, std::string::npos) << e << r.out;
  }
  EXPECT_NE(r.out.find("Illegal font number 9999"), std::string::npos) << r.out;
}

TEST_F(GkOutlineText, MetafilesHoldTheEnginesFilledCharacters) {
  const int expected = loops(57, "Hello");
  ASSERT_EQ(expected, 5);  // H, e and o with their holes joined, l, l
  for (int quality : {0, 3}) {
    SCOPED_TRACE(quality);
    const testkit::Outcome r = run(hello(57, quality), {"--device", "1041,1", "--hardcopy", "7", dir / "t.wmf"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    bool sets = false;
    const auto polys = wmf_polygons(testkit::read_bytes(dir / "t.wmf"), sets);
    ASSERT_EQ(static_cast<int>(polys.size()), expected);
    EXPECT_FALSE(sets);
    // 500 units an inch, y down from the top of the letter page: the H
    // stands on the line 6 inches from the top, its capital 0.729 of the
    // half-inch size, from just right of 1 inch on.
    EXPECT_NEAR(polys[0].y1, 3000, 2);
    EXPECT_NEAR(polys[0].y1 - polys[0].y0, 0.729 * 250, 6);
    EXPECT_GT(polys[0].x0, 500);
    EXPECT_LT(polys[0].x0, 530);
    // "Hello" is 2.278 ems wide: the o ends before 1 + 1.139 inches.
    EXPECT_NEAR(polys.back().x1, 500 + 2.278 * 250, 12);
    if (have("wmf2svg")) {
      const testkit::Outcome svg = testkit::run_shell("wmf2svg -o '" + (dir / "t.svg") + "' '" + (dir / "t.wmf") + "'");
      EXPECT_EQ(svg.code, 0) << svg.out;
      const std::string s = testkit::slurp(dir / "t.svg");
      std::size_t n = 0;
      for (std::size_t at = 0; (at = s.find("<polygon", at)) != std::string::npos; ++at) ++n;
      EXPECT_EQ(static_cast<int>(n), expected);
    }
  }
  // In the stroke font 0 the same text is lines alone.
  ASSERT_EQ(run(hello(0, 3), {"--device", "1041,1", "--hardcopy", "7", dir / "s.wmf"}).code, 0);
  bool sets = false;
  EXPECT_TRUE(wmf_polygons(testkit::read_bytes(dir / "s.wmf"), sets).empty());

  const testkit::Outcome r = run(hello(57, 3), {"--device", "1041,1", "--hardcopy", "8", dir / "t.emf"});
  ASSERT_EQ(r.code, 0) << r.out;
  const auto records = emf_records(testkit::read_bytes(dir / "t.emf"));
  EXPECT_EQ(std::count(records.begin(), records.end(), 86u), expected);  // EMR_POLYGON16
  if (have("emf2svg-conv")) {
    const testkit::Outcome svg =
        testkit::run_shell("emf2svg-conv -i '" + (dir / "t.emf") + "' -o '" + (dir / "e.svg") + "' 2>&1");
    EXPECT_EQ(svg.code, 0) << svg.out;
    const std::string s = testkit::slurp(dir / "e.svg");
    std::size_t n = 0;
    for (std::size_t at = 0; (at = s.find("<path", at)) != std::string::npos; ++at) ++n;
    EXPECT_EQ(static_cast<int>(n), expected);
  }
}

TEST_F(GkOutlineText, PostScriptDrawsTheTextWhereTheKernelPlacesIt) {
  if (!have("gs")) GTEST_SKIP() << "ghostscript is not installed";
  const testkit::Outcome r = run(hello(57, 3), {"--device", "1041,1", "--hardcopy", "2", dir / "t.ps"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  const testkit::Outcome bbox =
      testkit::run_shell("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=bbox '" + (dir / "t.ps") + "' 2>&1");
  ASSERT_EQ(bbox.code, 0) << bbox.out;
  std::vector<double> b;
  std::istringstream in(bbox.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("%%HiResBoundingBox:", 0) != 0) continue;
    std::istringstream w(line.substr(19));
    for (double v; w >> v;) b.push_back(v);
  }
  ASSERT_EQ(b.size(), 4u) << bbox.out;
  // In points: from just right of 1 inch on the baseline 5 inches up, the
  // capitals' height of 36 points and 2.278 ems long.
  EXPECT_GT(b[0], 72);
  EXPECT_LT(b[0], 78);
  EXPECT_NEAR(b[1], 360, 1.5);
  EXPECT_NEAR(b[3] - 360, 0.729 * 36, 1.5);
  EXPECT_NEAR(b[2], 72 + 2.278 * 36, 3);
  // Device text (no quality asked for) is written as its five characters.
  ASSERT_EQ(run(hello(57, 0), {"--device", "1041,1", "--hardcopy", "2", dir / "d.ps"}).code, 0);
  EXPECT_NE(testkit::slurp(dir / "d.ps").find(" 5 (Hello) t T"), std::string::npos);
}

// The box of the pixels of a PNG unlike its top left pixel, through
// netpbm's pngtopnm; false when it cannot be read.
bool ink_box(const std::string& png, const std::string& ppm, Box& box) {
  if (testkit::run_shell("pngtopnm '" + png + "' > '" + ppm + "'").code != 0) return false;
  const std::vector<unsigned char> b = testkit::read_bytes(ppm);
  std::istringstream in(std::string(b.begin(), b.begin() + std::min<std::size_t>(b.size(), 40)));
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  const std::size_t data = static_cast<std::size_t>(in.tellg()) + 1;
  if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0 || b.size() < data + 3u * w * h) return false;
  auto at = [&](int x, int y) { return data + 3 * (static_cast<std::size_t>(y) * w + x); };
  box = {0, w, -1, h, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!std::equal(b.begin() + at(x, y), b.begin() + at(x, y) + 3, b.begin() + data)) {
        ++box.n;
        box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
      }
  return true;
}

TEST_F(GkOutlineText, TheDisplayFillsTheCharactersOnItsCanvas) {
  if (!have("pngtopnm")) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  const std::vector<std::string> canvas{"--device", "9999", "--canvas", "400x300", "--snap"};
  auto with = [&](std::vector<std::string> v, const std::string& png) {
    v.push_back(dir / png);
    return v;
  };
  // A line of two inches on the baseline gives the canvas's pixels an inch.
  ASSERT_EQ(run("LINCLR [65536 0 0]\nMOVE 0.5 1\nDRAW 2.5 1\n", with(canvas, "line.png")).code, 0);
  Box line;
  ASSERT_TRUE(ink_box(dir / "line.png", dir / "line.ppm", line));
  ASSERT_GT(line.x1 - line.x0, 100);
  const double ppi = (line.x1 - line.x0) / 2.0, left = line.x0;
  std::string script = hello(57, 3);
  script.replace(script.find("MOVE 1 5"), 8, "MOVE 0.5 1");
  const testkit::Outcome r = run(script, with(canvas, "text.png"));
  ASSERT_EQ(r.code, 0) << r.out;
  Box text;
  ASSERT_TRUE(ink_box(dir / "text.png", dir / "text.ppm", text));
  // Filled capitals 0.729 of half an inch high on the line, from the H's
  // side bearing (0.088 em) to the o's (0.029 em) of 2.278 ems.
  EXPECT_NEAR(text.y1, line.y1, 1);
  EXPECT_NEAR(text.y1 - text.y0, 0.729 * 0.5 * ppi, 2);
  EXPECT_NEAR(text.x0, left + 0.088 * 0.5 * ppi, 2);
  EXPECT_NEAR(text.x1, left + (2.278 - 0.029) * 0.5 * ppi, 4);
  // Far more pixels than the stroked outlines of the same box would have.
  EXPECT_GT(text.n, 3 * (text.x1 - text.x0));
}

// A half-inch "H" is as tall on the canvas as the font's cap height makes it
// at the canvas's own resolution, whether the kernel draws it (quality 3) or
// the display's own text does (quality 2: the outline font engine's
// character bitmaps, at the resolution the display gives the engine).
TEST_F(GkOutlineText, TheDisplaysTextIsAsTallAsTheFontMakesIt) {
  if (!have("pngtopnm")) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  const std::vector<std::string> canvas{"--device", "9999", "--canvas", "400x300", "--snap"};
  auto with = [&](std::vector<std::string> v, const std::string& png) {
    v.push_back(dir / png);
    return v;
  };
  ASSERT_EQ(run("LINCLR [65536 0 0]\nMOVE 0.5 1\nDRAW 2.5 1\n", with(canvas, "line.png")).code, 0);
  Box line;
  ASSERT_TRUE(ink_box(dir / "line.png", dir / "line.ppm", line));
  const double ppi = (line.x1 - line.x0) / 2.0;
  ASSERT_GT(ppi, 50);
  for (int quality : {3, 2}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    const std::string script = "TXQUAL " + std::to_string(quality) +
                               "\nTXTCLR [65536 0 0]\nTXFONT 57\nTXPROP\nTXSIZE 0 0.5 0.5\nMOVE 0.5 1\nTEXT 1 \"H\"\n";
    const std::string png = "h" + std::to_string(quality) + ".png";
    const testkit::Outcome r = run(script, with(canvas, png));
    ASSERT_EQ(r.code, 0) << r.out;
    Box h;
    ASSERT_TRUE(ink_box(dir / png, dir / (png + ".ppm"), h));
    ASSERT_GT(h.n, 0) << "nothing drawn";
    EXPECT_NEAR(h.y1 - h.y0 + 1, 0.729 * 0.5 * ppi, 0.1 * 0.729 * 0.5 * ppi);
    EXPECT_NEAR(h.y1, line.y1, 3) << "on the baseline";
  }
}

}  // namespace
