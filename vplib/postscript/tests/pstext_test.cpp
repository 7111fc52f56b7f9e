// The PostScript driver's text and fonts, read as text: font selection
// lines, escapes, kerning arrays, downloaded and re-encoded fonts, outline
// pieces, bitmap masks, long texts and the hardware text box.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/hardcopy/update_workstation.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

constexpr const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

vp::Colour black() { return vp::colour_word_pack({1, 0, 0, 0, 0, 0}); }

using testkit::lines_of;
int count_if_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

class PsText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNimbusSans, R_OK) != 0) GTEST_SKIP() << "NimbusSans is not installed";
    vp::opt_clear();
    vok::pgecmn = vok::PageState{};
    vm::MESOFF(2);
    vm::MESCLR();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    vm::MESON();
    unsetenv("VMFONTINDEX");
    vp::of_close();
  }
  void options(const std::string& text) {
    testkit::spit(dir_ / "o.opt", text);
    ASSERT_EQ(vp::opt_read_file((dir_ / "o.opt").c_str()), 0);
  }
  // An index of its own, opened in the engine.
  void index(const std::string& text) {
    testkit::spit(dir_ / "fontindex", text);
    setenv("VMFONTINDEX", (dir_ / "fontindex").c_str(), 1);
    int status = -1;
    vp::OFOPEN(status);
    ASSERT_EQ(status, 0);
  }
  void open(int type) {
    int status = 0;
    vp::UPDOPN(type, vm::CFStr(dir_ / "out.ps"), status);
    ASSERT_EQ(status, 0);
    vp::DeviceValues v{};
    vp::UPDBGN(v);
  }
  std::vector<std::string> close() {
    vp::UPDEND();
    return lines_of(testkit::slurp(dir_ / "out.ps"));
  }
  static int font(int n) {
    int status = 0;
    vp::UPDFNT(n, status);
    return status;
  }
  static void text(const std::string& t, int spacing = 2, float size = 100, float x = 300, float y = 300,
                   float rotation = 0) {
    vp::UPDTXT(t, static_cast<int>(t.size()), spacing, size, size, rotation, 0, 0, black(), static_cast<int>(x),
               static_cast<int>(y));
  }

  testkit::TempDir dir_;
  std::filesystem::path old_dir_;
};

TEST_F(PsText, PrinterFontsAreSelectedOnceAndTextsEscaped) {
  open(2);
  EXPECT_EQ(font(0), 0);
  text("(a)");
  text("b\xe9\\", 1);
  text("c", 1, 200);
  const auto l = close();
  // 100 units at 300 an inch: 24 points.
  EXPECT_EQ(count_if_prefix(l, "/Times-Roman 24.00 0 0 0 z"), 1);
  EXPECT_EQ(count_if_prefix(l, "/Times-Roman 48.00 0 0 0 z"), 1);
  const std::string tail = " 3 (\\050a\\051) t T";
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [&](const std::string& s) {
                            return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
                          }),
            1);
  EXPECT_EQ(count_if_prefix(l, "[ 1.0000 0.0000 "), 3);
  EXPECT_NE(
      std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.find("(b\\351\\134) t T") != s.npos; }),
      l.end());
  EXPECT_EQ(count_if_prefix(l, "save /krnary"), 0);  // printer fonts of font 0 are not kerned
}

TEST_F(PsText, NamesWithBlanksKerningArraysAndADownloadedFontDefinedOnce) {
  index(std::string("POSTSCRIPT 57 \"") + kNimbusSans +
        "\"\n"
        "PS-NAME = My Sans Font\n"
        "POSTSCRIPT 58 \"" +
        kNimbusSans + "\"\nPS-NAME = Other\n");
  options("FONT 57 DOWNLOAD\nFONT 58 RESIDENT\n");
  open(2);
  EXPECT_EQ(font(57), 0);
  // Pair-kerned texts (spacing mode 3) get kerning arrays.
  text("AVAWAVAWAVAWAVAWAVAWAVAWAVAW", 3);  // 28 characters: the array takes lines
  text("Again", 3);
  text(std::string(300, 'W'), 3);  // past the 256 widths of the table
  text("Proportional");
  EXPECT_EQ(font(57), 0);
  text("Once more", 3);
  EXPECT_EQ(font(58), 0);
  text("Named", 3);
  const auto l = close();
  EXPECT_EQ(count_if_prefix(l, "/My-Sans-Font 24.00 0 0 0 z"), 1);  // the selection line, once
  EXPECT_EQ(count_if_prefix(l, "/My-Sans-Font fontdic0 definefont pop"), 1);
  EXPECT_EQ(count_if_prefix(l, "/Other 24.00 0 0 0 z"), 1);
  EXPECT_EQ(count_if_prefix(l, "/fontdic"), 1);
  // The character procedures: 32 to 255 by their decimal numbers.
  for (int c : {32, 65, 255}) EXPECT_EQ(count_if_prefix(l, "    /" + std::to_string(c) + " {"), 1) << c;
  EXPECT_EQ(count_if_prefix(l, "    /31 {"), 0);
  EXPECT_EQ(count_if_prefix(l, "  0 1 31 { Encoding exch /.notdef put } for"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "    } def"), 224 + 1);  // and BuildChar
  // Kerning arrays: n - 1 widths for each kerned text of n characters, in
  // lines of about 70 characters.
  std::vector<int> widths;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i].rfind("save /krnary [", 0) != 0) continue;
    int n = 0;
    for (std::size_t j = i;; ++j) {
      ASSERT_LT(j, l.size());
      std::istringstream in(j == i ? l[j].substr(14) : l[j]);
      std::string w;
      while (in >> w)
        if (w != "]" && w != "def") ++n;
      EXPECT_LE(l[j].size(), 90u);
      if (l[j].find("] def") != std::string::npos) break;
    }
    widths.push_back(n);
  }
  EXPECT_EQ(widths, (std::vector<int>{27, 4, 299, 8, 4}));
  EXPECT_EQ(count_if_prefix(l, "restore"), 5);
}

// A downloaded character's cache box holds the path written for it, also
// on a page with printer's marks, whose margins move the page's drawing but
// not a character's own coordinates.
TEST_F(PsText, DownloadedCharactersLieInTheirCacheBoxesBesideMarks) {
  index(std::string("POSTSCRIPT 57 \"") + kNimbusSans + "\"\nPS-NAME = My Sans Font\n");
  for (const char* marks : {"", "CROP 1\n"}) {
    SCOPED_TRACE(marks);
    options(std::string("FONT 57 DOWNLOAD\n") + marks);
    open(2);
    EXPECT_EQ(font(57), 0);
    text("Hg");
    const auto l = close();
    int checked = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].find("setcachedevice") == std::string::npos ||
          l[i].rfind(" 0 0 0 0 0 setcachedevice") != std::string::npos)
        continue;
      std::istringstream head(l[i]);
      double w = 0, zero = 0, llx = 0, lly = 0, urx = 0, ury = 0;
      head >> w >> zero >> llx >> lly >> urx >> ury;
      double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
      for (std::size_t j = i + 1; j < l.size() && l[j] != "    } def"; ++j) {
        std::istringstream in(l[j]);
        std::vector<double> v;
        for (double x = 0; in >> x;) v.push_back(x);
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
          minx = std::min(minx, v[k]);
          maxx = std::max(maxx, v[k]);
          miny = std::min(miny, v[k + 1]);
          maxy = std::max(maxy, v[k + 1]);
        }
      }
      if (minx > maxx) continue;
      ++checked;
      EXPECT_LE(llx, minx + 0.02) << l[i];
      EXPECT_GE(urx, maxx - 0.02) << l[i];
      EXPECT_LE(lly, miny + 0.02) << l[i];
      EXPECT_GE(ury, maxy - 0.02) << l[i];
    }
    EXPECT_GT(checked, 100);
  }
}

TEST_F(PsText, Type3DocumentsReencodePrinterFonts) {
  open(3);
  EXPECT_EQ(font(57), 0);
  EXPECT_EQ(font(57), 0);
  text("Text");
  const auto l = close();
  ASSERT_EQ(count_if_prefix(l, "%%BeginEncoding: _NimbusSans-Regular NimbusSans-Regular"), 1);
  const auto at = std::find(l.begin(), l.end(), "%%BeginEncoding: _NimbusSans-Regular NimbusSans-Regular");
  ASSERT_GT(l.end() - at, 30);
  EXPECT_EQ(at[1], "[144/dotlessi/grave/acute/circumflex/tilde");
  EXPECT_EQ(at[27], "/thorn/ydieresis]");
  EXPECT_EQ(at[28], "/_NimbusSans-Regular /NimbusSans-Regular 0 Z");
  EXPECT_EQ(at[29], "%%EndEncoding");
  EXPECT_EQ(count_if_prefix(l, "/_NimbusSans-Regular 14.40 0 0 0 z"), 1);  // 500 units an inch
}

TEST_F(PsText, ContourAndBitmapFontsWriteOutlinesAndMasks) {
  options("FONT 57 CONTOUR\nFONT 53 BITMAP\n");
  open(2);
  EXPECT_EQ(font(57), 0);
  text("o H");
  EXPECT_EQ(font(53), 0);
  text("o H");
  const auto l = close();
  // Two characters drawn, the blank not: o (with its hole) and H.
  EXPECT_EQ(std::count(l.begin(), l.end(), "F"), 2);
  EXPECT_GT(count_if_prefix(l, "/IMGSAVE save def"), 1);
  EXPECT_EQ(count_if_prefix(l, "/IMGSAVE save def"), 2);
  const int curves = static_cast<int>(std::count_if(
      l.begin(), l.end(), [](const std::string& s) { return s.size() > 2 && s.compare(s.size() - 2, 2, " c") == 0; }));
  EXPECT_GT(curves, 4);
  EXPECT_EQ(count_if_prefix(l, "/NimbusSans"), 0);  // no font named
}

TEST_F(PsText, OutlinePiecesOfCompoundCharacters) {
  open(3);
  const std::vector<std::int32_t> pts{0, 0, 300, 0, 300, 300, 0, 0, 100, 100, 200, 100, 100, 0, 0, 0};
  const std::vector<std::int16_t> codes{0, 1, 1, 0, 1, 3};
  vp::PSTGLY(8, pts, 6, codes);
  vp::PSTGLY(0, pts, 6, codes);  // nothing
  const auto l = close();
  const auto at = std::find(l.begin(), l.end(), "*u");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(at[1].substr(at[1].size() - 2), " m");
  EXPECT_EQ(at[4], "F");
  EXPECT_EQ(at[5].substr(at[5].size() - 2), " m");
  EXPECT_EQ(at[6].substr(at[6].size() - 2), " l");
  EXPECT_EQ(at[7].substr(at[7].size() - 2), " c");
  EXPECT_EQ(at[8], "F");
  EXPECT_EQ(at[9], "*U");
}

TEST_F(PsText, LongTextsGoOnInContinuedLinesOfOneString) {
  open(2);
  font(0);
  const std::string t(320, '(');  // 320 escapes of 4 characters
  text(t, 1);
  const auto l = close();
  auto first = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.find(" 320 (") != s.npos; });
  ASSERT_NE(first, l.end());
  std::string joined;
  for (auto it = first;; ++it) {
    ASSERT_NE(it, l.end());
    EXPECT_LE(it->size(), 512u);
    if (it->size() >= 5 && it->compare(it->size() - 5, 5, ") t T") == 0) {
      joined += *it;
      break;
    }
    ASSERT_EQ(it->back(), '\\');
    joined += it->substr(0, it->size() - 1);
  }
  std::string want;
  for (int i = 0; i < 320; ++i) want += "\\050";
  EXPECT_NE(joined.find("(" + want + ") t T"), std::string::npos);
}

// The kernel hands its whole text field over with the count of its
// characters: the line carries only those.
TEST_F(PsText, ATextLineCarriesItsCountedCharacters) {
  open(2);
  font(0);
  std::string field = "Hi";
  field.resize(320, ' ');
  vp::UPDTXT(field, 2, 1, 100, 100, 0, 0, 0, black(), 300, 300);
  const auto l = close();
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find(" 2 (Hi) t T") != s.npos; }), 1);
}

TEST_F(PsText, SuppressedColoursWriteNoTextAndTextBoxesOnlyExtendTheBox) {
  options("EXCLUSIVE 1\nPASS Cyan\n");
  open(2);
  font(0);
  // A magenta text on the cyan pass: not even its font selection.
  const vp::Colour magenta = vp::colour_word_pack({-1, -320, 32000, -320, -320, 0});
  vp::UPDTXT("Hidden", 6, 1, 100, 100, 0, 0, 0, magenta, 300, 300);
  // A text box in tenths of a device unit: 3000 is an inch.
  EXPECT_EQ(vp::UPDHTX(3000, 3000, 9000, 7500), 0);
  const auto l = close();
  EXPECT_EQ(count_if_prefix(l, "/Times-Roman"), 0);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("Hidden") != s.npos; }), 0);
  int box[4] = {0, 0, 0, 0};
  const auto at =
      std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("%%BoundingBox:", 0) == 0; });
  ASSERT_NE(at, l.end());
  ASSERT_EQ(std::sscanf(at->c_str(), "%%%%BoundingBox: %d %d %d %d", &box[0], &box[1], &box[2], &box[3]), 4);
  // Two inches by one and a half.
  EXPECT_NEAR(box[2] - box[0], 2 * 72, 1);
  EXPECT_NEAR(box[3] - box[1], 1.5 * 72, 1);
}

TEST_F(PsText, AHaloOfCharacterMasksIsWrittenBehindTheText) {
  options("FONT 57 RESIDENT\n");
  open(2);
  EXPECT_EQ(font(57), 0);
  // Background mode 1: each character's bitmap grown by a halo, in the
  // background colour, before the text itself.
  const vp::Colour white = vp::colour_word_pack({-1, 0, 0, 0, 0, 0});
  vp::OFSSTA(1, 0.01f, 0, 0, white, black(), 100, 0, 0);
  text("H i");
  vp::OFSSTA(0, 0, 0, 0, white, black(), 100, 0, 0);
  text("H i");
  const auto l = close();
  const auto first_text =
      std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.find("(H i) t T") != s.npos; });
  ASSERT_NE(first_text, l.end());
  // Two masks (the blank has none), both before the first text; none for
  // the second text.
  EXPECT_EQ(count_if_prefix(l, "/IMGSAVE save def"), 2);
  EXPECT_EQ(
      std::count_if(l.begin(), first_text, [](const std::string& s) { return s.rfind("/IMGSAVE save def", 0) == 0; }),
      2);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("(H i) t T") != s.npos; }), 2);
}

// Masks behind texts of three sizes, in the three background modes: each
// mask is as big as its own text (the outline engine once built it from the
// text state of the text before). Sizes in device units of 1/300 inch:
// half an inch, an inch and a quarter, each one "A".
TEST_F(PsText, EachMaskFitsItsOwnText) {
  const vp::Colour white = vp::colour_word_pack({-1, 0, 0, 0, 0, 0});
  const float sizes[] = {150, 300, 75};
  for (const char* kind : {"RESIDENT", "CONTOUR"})
    for (int mode : {1, 2, 3}) {
      SCOPED_TRACE(std::string(kind) + " mode " + std::to_string(mode));
      options(std::string("FONT 57 ") + kind + "\n");
      // The boxes of modes 2 and 3 are panels of the graphics kernel: the
      // hardcopy workstation on this driver.
      vp::iglsta = vp::IglSta{};
      vp::UIOINI();
      vp::install_hardcopy_workstation();
      int status = 0;
      vp::UPDOPN(2, vm::CFStr(dir_ / "out.ps"), status);
      ASSERT_EQ(status, 0);
      int model = 1041;
      vp::NEWDEV(model, 1);
      ASSERT_EQ(font(57), 0);
      // The kernel's unit for the engine: its device units (as its text does).
      vp::OFSSTA(mode, 0.01f, 0, 0, white, black(), vp::iglsta.device_resolution, 0, 0);
      for (int i = 0; i < 3; ++i) text("A", 2, sizes[i], 300 + 600 * static_cast<float>(i), 300);
      vp::OFSSTA(0, 0, 0, 0, white, black(), 100, 0, 0);
      vp::DDCNTL(15, 0, {});
      vp::iglsta = vp::IglSta{};
      const auto l = lines_of(testkit::slurp(dir_ / "out.ps"));
      // The masks' widths and heights in points: an image mask's "X Y W H"
      // line, or the four corners of a filled box.
      std::vector<std::pair<double, double>> boxes;
      for (std::size_t k = 0; k + 1 < l.size(); ++k) {
        double v[8];
        if (l[k] == "/IMGSAVE save def" &&
            std::sscanf(l[k + 1].c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) == 4)
          boxes.emplace_back(v[2], v[3]);
        if (l[k].size() > 3 && l[k].compare(l[k].size() - 3, 3, " F4") == 0 &&
            std::sscanf(l[k].c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7]) == 8)
          boxes.emplace_back(std::max({v[0], v[2], v[4], v[6]}) - std::min({v[0], v[2], v[4], v[6]}),
                             std::max({v[1], v[3], v[5], v[7]}) - std::min({v[1], v[3], v[5], v[7]}));
      }
      ASSERT_EQ(boxes.size(), 3u) << testkit::slurp(dir_ / "out.ps");
      for (int i = 0; i < 3; ++i) {
        // The letter's em in points; an A is about 0.67 em wide and 0.73 em
        // tall, the mask a few points more.
        const double em = sizes[i] / 300.0 * 72.0;
        EXPECT_GT(boxes[static_cast<std::size_t>(i)].first, 0.6 * em) << "text " << i;
        // (a mask's rows are whole 16-pixel words: up to 3.84 points more)
        EXPECT_LT(boxes[static_cast<std::size_t>(i)].first, 0.75 * em + 3 + (mode == 1 ? 3.84 : 0)) << "text " << i;
        EXPECT_GT(boxes[static_cast<std::size_t>(i)].second, 0.7 * em) << "text " << i;
        EXPECT_LT(boxes[static_cast<std::size_t>(i)].second, 0.8 * em + 3) << "text " << i;
      }
    }
}

TEST(PsTextMatrix, ProductsAndTheTextMatrix) {
  vp::PsMatrix p;
  vp::ps_matrix_mul({1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, p);
  EXPECT_EQ(p, (vp::PsMatrix{25, 28, 57, 64, 100, 112}));
  vp::ps_text_matrix(std::acos(0.0), 10, 20, 0.5, p);
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[1], 0.5, 1e-12);
  EXPECT_NEAR(p[2], -1, 1e-12);
  EXPECT_NEAR(p[3], 0, 1e-12);
  EXPECT_EQ(p[4], 10);
  EXPECT_EQ(p[5], 20);
  EXPECT_EQ(vp::psout_octal(233), "\\351");
  EXPECT_EQ(vp::psout_octal(7), "\\007");
}

}  // namespace
