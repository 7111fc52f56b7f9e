// The graphics kernel's text in the outline fonts of the installed font
// index, once the engine's entries are installed in the kernel: the
// kernel's font test, font numbers of the index, measures and the drawn
// characters on the recording test device; and the kernel's own answers
// while no engine is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"

namespace {

// The kernel's and the engine's entries of the same name.
int kernel_exists(int font) {
  int r = -1;
  static_cast<void (*)(int, int&)> (&vp::OFEXIS)(font, r);
  return r;
}
int engine_exists(int font) {
  int r = -1;
  static_cast<void (*)(const int&, int&)> (&vp::OFEXIS)(font, r);
  return r;
}

struct Panel {
  std::vector<float> x, y;
};

// Panels of the test device: a first point (sub-code 0, or 1 with a
// pattern), then further points (sub-code 2).
std::vector<Panel> panels(const std::vector<std::string>& lines) {
  std::vector<Panel> out;
  for (const auto& l : lines) {
    int sub = 0;
    float x = 0, y = 0;
    if (std::sscanf(l.c_str(), "DEV G 10 %d %f %f", &sub, &x, &y) == 3 && (sub == 0 || sub == 1)) {
      out.push_back({{x}, {y}});
    } else if (!out.empty() && std::sscanf(l.c_str(), "DEV G 10 %d %f %f", &sub, &x, &y) == 3 && sub == 2) {
      out.back().x.push_back(x);
      out.back().y.push_back(y);
    }
  }
  return out;
}

constexpr int kNimbusSans = 57;  // POSTSCRIPT NimbusSans-Regular
constexpr int kDejaVu = 77;      // a TrueType font of the index

class KernelOutline : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    if (access("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", R_OK) != 0)
      GTEST_SKIP() << "NimbusSans is not installed";
    int status = -1;
    vp::OFOPEN(status);
    ASSERT_EQ(status, 0);
    vp::OFSRES(300, 300, status);
    vp::OFSHOL(0);
    open("polylines=1,fills=1");
    gdu_world();
  }
  void TearDown() override {
    vp::set_outline_text(nullptr);
    vp::of_close();
    KernelTest::TearDown();
  }
  // TEXT in FONT at (10, 20) GDU, 5 GDU high, software text.
  std::vector<Panel> text(int font, const std::string& s) {
    vp::TXQUAL(4);
    vp::TXFONT(font);
    vp::TXSIZE(0, 5, 5);
    vp::MOVE(10, 20);
    lines.clear();
    vp::TEXT(static_cast<int>(s.size()), s);
    return panels(lines);
  }
  // The polygons the engine makes of each character of S at this size.
  int loops(const std::string& s) {
    int total = 0;
    vp::GlyphPolygon polys[vp::kOfMaxLoops];
    for (char c : s) {
      int n = 0;
      if (vp::of_char_loops(0, static_cast<unsigned char>(c), 0, 0, n, polys) == 0) total += n;
    }
    return total;
  }
};

TEST_F(KernelOutline, TheKernelsFontTestIsTheEnginesOnceInstalled) {
  const int fonts[] = {0, 5, 40, 41, kNimbusSans, kDejaVu, 9999, -3};
  for (int f : fonts) EXPECT_EQ(kernel_exists(f), 1) << f;
  vp::install_outline_text();
  for (int f : fonts) EXPECT_EQ(kernel_exists(f), engine_exists(f)) << f;
  EXPECT_EQ(kernel_exists(kNimbusSans), 0);
  EXPECT_EQ(kernel_exists(9999), 1);
  vp::set_outline_text(nullptr);
  for (int f : fonts) EXPECT_EQ(kernel_exists(f), 1) << f;
}

TEST_F(KernelOutline, FontIndexNumbersStayUsableWithTheEngine) {
  struct Case {
    int font, without, with;
  } cases[] = {
      {kNimbusSans, 0, kNimbusSans},  // an outline font of the index
      {41, 0, 41},                    // the index's first font, through its file name
      {9999, 0, 0},                   // no font of the index
      {-3, 0, 0},
  };
  for (const Case& c : cases) {
    int f = c.font;
    vp::FNTGET(f, 0);
    EXPECT_EQ(f, c.without) << c.font;
  }
  vp::install_outline_text();
  for (const Case& c : cases) {
    int f = c.font;
    vp::FNTGET(f, 0);
    EXPECT_EQ(f, c.with) << c.font;
  }
  vp::TXFONT(kNimbusSans);
  EXPECT_EQ(vp::iglsta.text_font, kNimbusSans);
}

TEST_F(KernelOutline, TextInAnOutlineFontIsTheEnginesFilledCharacters) {
  // Without the engine the font is refused and the text is stroked in font 0.
  EXPECT_TRUE(text(kNimbusSans, "Hi o").empty());
  EXPECT_EQ(vp::iglsta.text_font, 0);
  vp::install_outline_text();
  vp::TXPROP();
  const auto drawn = text(kNimbusSans, "Hi o");
  int status = 0;
  vp::OFFNTS(kNimbusSans, status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(loops("Hi o"), 0);
  EXPECT_EQ(static_cast<int>(drawn.size()), loops("Hi o"));
  EXPECT_EQ(vp::IERRNM(1), 0);
  // The characters stand on the baseline from the start point on, within
  // the length the kernel measures for them, 5 GDU high.
  std::vector<std::int32_t> codes;
  for (char c : std::string("Hi o")) codes.push_back(c);
  int nfit = 0;
  float len = 0;
  vp::LINSIZ(static_cast<int>(codes.size()), codes, -1.0f, nfit, len);
  // The font's advances: H 722, i 222, blank 278, o 556 thousandths of an em.
  EXPECT_NEAR(len, 5 * 1.778f, 0.15f);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const auto& p : drawn)
    for (std::size_t i = 0; i < p.x.size(); ++i) {
      x0 = std::min(x0, p.x[i]);
      x1 = std::max(x1, p.x[i]);
      y0 = std::min(y0, p.y[i]);
      y1 = std::max(y1, p.y[i]);
    }
  EXPECT_GE(x0, 10.0f);
  EXPECT_LT(x0, 11.0f);
  EXPECT_LE(x1, 10.0f + len);
  EXPECT_NEAR(y0, 20.0f, 0.2f);
  EXPECT_NEAR(y1 - y0, 5.0f * 0.73f, 0.5f);  // the capital's height of a 5 GDU em
}

TEST_F(KernelOutline, ConstantWidthPlacesEachCharacterAtItsCell) {
  vp::install_outline_text();
  vp::TXCONS();
  vp::TXGAP(1.5f, 0);
  const float g = vp::iglsta.text_gaps[0];
  ASSERT_GT(g, 0.0f);
  const auto drawn = text(kNimbusSans, "II");
  ASSERT_EQ(drawn.size(), 2u);
  // Each I is drawn alone, the second one cell and gap further.
  const float a = *std::min_element(drawn[0].x.begin(), drawn[0].x.end());
  const float b = *std::min_element(drawn[1].x.begin(), drawn[1].x.end());
  EXPECT_NEAR(b - a, 5 * (1 + g), 0.05f);
  // And the kernel measures constant width itself: two cells and gaps.
  std::vector<std::int32_t> codes{'I', 'I'};
  int nfit = 0;
  float len = 0;
  vp::LINSIZ(2, codes, -1.0f, nfit, len);
  EXPECT_FLOAT_EQ(len, 2 * 5 * (1 + g));
}

TEST_F(KernelOutline, ProportionalLengthsAddUpLikeTheEnginesAdvances) {
  vp::install_outline_text();
  vp::TXFONT(kNimbusSans);
  vp::TXPROP();
  vp::TXSIZE(0, 5, 5);
  auto length = [](const std::string& s) {
    std::vector<std::int32_t> codes(s.begin(), s.end());
    int nfit = 0;
    float len = 0;
    vp::LINSIZ(static_cast<int>(codes.size()), codes, -1.0f, nfit, len);
    return len;
  };
  const float h = length("H"), i = length("i");
  EXPECT_GT(h, i);
  EXPECT_NEAR(length("HiH"), 2 * h + i, 0.02f);
  // Without the engine the font is no outline font: the stroke store has
  // no font 57 and the measure is the kernel's error.
  vp::set_outline_text(nullptr);
  EXPECT_EQ(length("H"), 0.0f);
  EXPECT_EQ(vp::IERRNM(1), 1721);
}

}  // namespace
