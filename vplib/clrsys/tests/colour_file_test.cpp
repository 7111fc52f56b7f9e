// CMYK colour words and the named-colour file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

// Packs a CMYK word: the -1 in the first slot marks it as CMYK, where 0 or more there is a device
// colour index. Values are in 1/320 of a percent, so 32000 is 100%.
vp::Colour word(std::int16_t c, std::int16_t m, std::int16_t y, std::int16_t k, std::int16_t t) {
  return vp::colour_word_pack({-1, c, m, y, k, t});
}

// Each test gets its own directory with a four-line colour file and VMCOLORFILE naming it. The
// variable is unset afterwards, so tests that redirect it need not put it back.
class ColourFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two well-formed entries, one quoted each way, then a line short of numbers and a line with
    // letters where the numbers belong.
    testkit::spit(dir_ / "colors", "0 100 100 0 'Fire Red'\n100 0 0 0 \"Sky\"\n1 2 3\nA B C D name\n");
    ::setenv("VMCOLORFILE", (dir_ / "colors").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("VMCOLORFILE"); }
  testkit::TempDir dir_;
};

TEST_F(ColourFile, NamesFindColoursInAnySpelling) {
  for (const char* name : {"FIRERED", "fire-red", "Fire_Red", "fire red"}) {
    vp::Colour w{};
    ASSERT_EQ(vp::clrfile_cmyk_by_name(name, 50, w), 0) << name;
    // The tint of 50 is stored as 50 * 320 = 16000, while the ink values stay at the file's full
    // 100%, 32000.
    EXPECT_EQ(vp::colour_word_values(w), (std::array<std::int16_t, 6>{-1, 0, 32000, 32000, 0, 16000})) << name;
  }
  vp::Colour w{};
  // Status 2 means that a file was read but holds no such name; status 1 below means that no file
  // could be opened.
  EXPECT_EQ(vp::clrfile_cmyk_by_name("Blue", 0, w), 2);
  ::setenv("VMCOLORFILE", (dir_ / "absent").c_str(), 1);
  const char* home = std::getenv("VOKHOME");
  // The value is copied because setenv may invalidate the pointer that getenv returned; afterwards
  // home serves only to tell unset from empty.
  const std::string saved = home ? home : "";
  ::setenv("VOKHOME", dir_.path().c_str(), 1);
  // "Sky" is in the fixture's file, but VMCOLORFILE names an absent file and VOKHOME a directory
  // without an installation file.
  EXPECT_EQ(vp::clrfile_cmyk_by_name("Sky", 0, w), 1);
  if (home) ::setenv("VOKHOME", saved.c_str(), 1);
  else ::unsetenv("VOKHOME");
  vm::MESOFF(2);
  // The failed lookup above may already have left messages, so they are cleared and the text read
  // below comes from clrfile_check_env alone.
  vm::MESCLR();
  EXPECT_EQ(vp::clrfile_check_env(), 0);
  std::string text(400, ' ');
  int n = 0;
  vm::MESLST(vm::FStr(text, 400), n);
  vm::MESON();
  EXPECT_NE(text.find("Cannot open VMCOLORFILE " + (dir_ / "absent")), std::string::npos) << text;
  EXPECT_NE(text.find("Default colorfile will be used."), std::string::npos) << text;
}

// The colour file opened: the named one; when that cannot be opened, the
// installation's after the two messages (none here: no installation file).
TEST_F(ColourFile, OpenTakesTheNamedFileElseTheInstallations) {
  {
    // The inner block ends this handle's life before the environment is switched to the absent
    // file.
    const vp::ColourFile f = vp::clrfile_open();
    ASSERT_TRUE(f);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
    EXPECT_EQ(std::string(line), "0 100 100 0 'Fire Red'\n");
  }
  ::setenv("VMCOLORFILE", (dir_ / "absent").c_str(), 1);
  const char* home = std::getenv("VOKHOME");
  const std::string saved = home ? home : "";
  ::setenv("VOKHOME", dir_.path().c_str(), 1);
  vm::MESOFF(2);
  vm::MESCLR();
  EXPECT_FALSE(vp::clrfile_open());
  std::string text(400, ' ');
  int n = 0;
  vm::MESLST(vm::FStr(text, 400), n);
  vm::MESON();
  if (home) ::setenv("VOKHOME", saved.c_str(), 1);
  else ::unsetenv("VOKHOME");
  EXPECT_NE(text.find("Cannot open VMCOLORFILE " + (dir_ / "absent")), std::string::npos) << text;
  EXPECT_NE(text.find("Default colorfile will be used."), std::string::npos) << text;
}

TEST_F(ColourFile, NamesSpecificationsAndDescriptions) {
  struct Case {
    vp::Colour w;
    const char* name;
    float tint;
    const char* spec;
    const char* describe;
  };
  // The name uses the stored inks, while the specification and description first divide them by
  // the tint: 16000 is 50%, and at tint 50% that gives 100%, which matches Fire Red. A negative
  // tint adds MASK and reports 100 as the name's tint. 4064 / 320 = 12.7 is cut to C12 in the
  // name, and 32320 / 320 = 101 is the tint that reads as KNOCKOUT.
  const Case cases[] = {
      {vp::colour_word_pack({7, 0, 0, 0, 0, 0}), "HARDWARE7", 100, "7", "Color: Device color index 7"},
      {word(0, 32000, 32000, 0, 0), "Fire Red", 100, "'Fire Red'",
       "Color: C-0.000% M-100.000% Y-100.000% K-0.000% (Fire Red)"},
      {word(3200, 6400, 9600, 12800, 0), "C10_M20_Y30_K40", 100, "'CMYK,10.000,20.000,30.000,40.000'",
       "Color: C-10.000% M-20.000% Y-30.000% K-40.000%"},
      {word(0, 16000, 16000, 0, 16000), "C0_M50_Y50_K0", 50, "''Fire Red',SPOT,50.000'",
       "Color: C-0.000% M-100.000% Y-100.000% K-0.000% (Fire Red) SPOT 50%"},
      {word(0, 16000, 16000, 0, -16000), "C0_M50_Y50_K0", 100, "''Fire Red',SPOT,50.000,MASK'",
       "Color: C-0.000% M-100.000% Y-100.000% K-0.000% (Fire Red) SPOT 50% MASK"},
      {word(4064, 0, 0, 0, 32320), "C12_M0_Y0_K0", 101, "'CMYK,12.700,0.000,0.000,0.000,SPOT,KNOCKOUT'",
       "Color: C-12.700% M-0.000% Y-0.000% K-0.000% SPOT KNOCKOUT"},
  };
  for (const auto& c : cases) {
    std::string name, spec, describe;
    float tint = 0;
    EXPECT_EQ(vp::clrfile_color_name(c.w, name, tint), 0);
    EXPECT_EQ(name, c.name);
    EXPECT_NEAR(tint, c.tint, 0.01) << c.name;
    vp::clrfile_color_spec(c.w, spec);
    EXPECT_EQ(spec, c.spec);
    vp::clrfile_color_describe(c.w, describe);
    EXPECT_EQ(describe, c.describe);
  }
}

TEST(ColourWords, PackingChecksEachValue) {
  vp::Colour w{};
  int status = 0;
  // Magenta -1 is accepted and stored as -1 * 320 = -320, although -2 is refused below.
  vp::CMYKCLR(10, -1, 100, 0, 50, w, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vp::colour_word_values(w), (std::array<std::int16_t, 6>{-1, 3200, -320, 32000, 0, 16000}));
  float c, m, y, k, t;
  vp::CLRCMYK(w, c, m, y, k, t, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(m, -1);
  EXPECT_FLOAT_EQ(t, 50);
  // Codes -1 to -4 give the position of the failing ink, and -10 stands for the tint. Black is
  // refused at -0.5.
  const std::pair<std::array<float, 5>, int> bad[] = {{{101, 0, 0, 0, 0}, -1},
                                                      {{0, -2, 0, 0, 0}, -2},
                                                      {{0, 0, 200, 0, 0}, -3},
                                                      {{0, 0, 0, -0.5f, 0}, -4},
                                                      {{0, 0, 0, 0, 100.5f}, -10}};
  for (const auto& [v, code] : bad) {
    // A word with non-zero parts shows that a refused call leaves its output untouched.
    vp::Colour before{1, 2, 3};
    vp::CMYKCLR(v[0], v[1], v[2], v[3], v[4], before, status);
    EXPECT_EQ(status, code);
    EXPECT_EQ(before, (vp::Colour{1, 2, 3}));
  }
  // The 3 in the first slot makes this a device colour, which has no CMYK values to return.
  vp::CLRCMYK(vp::colour_word_pack({3, 0, 0, 0, 0, 0}), c, m, y, k, t, status);
  EXPECT_EQ(status, -1);
}

TEST(ColourWords, HardwareAndRgbWordsAndTheLastFailingCheck) {
  vp::Colour w{};
  // Starting from 9 proves that the call itself writes the 0.
  int err = 9;
  vp::HDWCLR(5, w, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(w, (vp::Colour{5 * 65536, 0, 0}));  // index 5 in the high half
  int index = -7;
  vp::CLRHDW(w, index, err);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(err, 0);
  vp::CLRHDW(vp::colour_word_pack({-1, 0, 0, 0, 0, 0}), index, err);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(index, 5) << "a CMYK word leaves the index as it was";

  // Each ink is the complement of its RGB part: 255 gives 0%, 0 gives 100% and 127.5 gives 50%,
  // stored as 0, 32000 and 16000.
  vp::RGBCLR(255, 0, 127.5f, 0, w, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(vp::colour_word_values(w), (std::array<std::int16_t, 6>{-1, 0, 32000, 16000, 0, 0}));

  // Each failing check overwrites the one before it.
  const struct {
    std::array<float, 4> rgbt;
    int err;
  } rgb_bad[] = {{{300, -1, 0, 50}, -2}, {{300, 0, 0, 0}, -1}, {{0, 0, 256, 0}, -3}, {{-1, 0, 0, 101}, -10}};
  // In the first case red 300 sets -1 and green -1 then replaces it with -2; in the last, the
  // tint's -10 replaces red's -1.
  for (const auto& c : rgb_bad) {
    vp::Colour kept{1, 2, 3};
    vp::RGBCLR(c.rgbt[0], c.rgbt[1], c.rgbt[2], c.rgbt[3], kept, err);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(kept, (vp::Colour{1, 2, 3}));
  }
  vp::Colour kept{1, 2, 3};
  // Cyan 101 fails first with -1, then black -3 overwrites that with -4.
  vp::CMYKCLR(101, 0, 0, -3, 0, kept, err);
  EXPECT_EQ(err, -4);
  EXPECT_EQ(kept, (vp::Colour{1, 2, 3}));

  // Percentages are rounded into a CMYK word, RGB tints truncated.
  vp::CMYKCLR(12.3456f, 0, 0, 0, 0, w, err);
  EXPECT_EQ(vp::colour_word_values(w)[1], 3951);
  vp::RGBCLR(0, 0, 0, 12.3456f, w, err);
  EXPECT_EQ(vp::colour_word_values(w)[5], 3950);
  vp::CMYKCLR(-1, 0, 0, 100, 0, w, err);
  EXPECT_EQ(vp::colour_word_values(w)[1], -320);
  EXPECT_EQ(vp::colour_word_values(w)[4], 32000);
  float c, m, y, k, t;
  vp::CLRCMYK(w, c, m, y, k, t, err);
  EXPECT_FLOAT_EQ(c, -1.0f);
  // A negative tint keeps its sign on the way back: -16000 / 320 = -50.
  vp::CLRCMYK(vp::colour_word_pack({-1, 0, 0, 0, 0, -50 * 320}), c, m, y, k, t, err);
  EXPECT_FLOAT_EQ(t, -50.0f);
}

// The C entries take their inputs by value and return results through pointers. Colours go through
// one routine and back through its inverse, so a swapped argument would show.
TEST(ColourWords, ValueEntriesReachTheSameRoutines) {
  vp::Colour w{};
  int err = 9;
  vp::hdwclrC(7, &w, &err);
  EXPECT_EQ(w, (vp::Colour{7 * 65536, 0, 0}));
  vp::rgbclrC(255.0, 0.0, 127.5, 0.0f, &w, &err);
  EXPECT_EQ(err, 0);
  float c = 0, m = 0, y = 0, k = 0, t = 0;
  vp::clrcmykC(&w, &c, &m, &y, &k, &t, &err);
  EXPECT_FLOAT_EQ(m, 100.0f);
  EXPECT_FLOAT_EQ(y, 50.0f);
  float r = 0, g = 0, b = 0;
  // Starts from the word that rgbclrC packed, so red and blue must come back within half a step of
  // 255 and 127.5.
  vp::clrrgbC(&w, &r, &g, &b, &t, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(r, 255.0f, 0.5f);
  EXPECT_NEAR(b, 127.5f, 0.5f);
  float h = 0, l = 0, s = 0;
  vp::rgbhlsC(1.0, 0.0, 0.0, &h, &l, &s);
  vp::hlsrgbC(h, l, s, &r, &g, &b);
  EXPECT_NEAR(r, 1.0f, 1e-5f);
  EXPECT_NEAR(g, 0.0f, 1e-5f);
  // HSV returns its parts in the order h, s, v, so the variable l carries the value here, not a
  // lightness.
  vp::rgbhsvC(0.0, 0.0, 1.0, &h, &s, &l);
  vp::hsvrgbC(h, s, l, &r, &g, &b);
  EXPECT_NEAR(b, 1.0f, 1e-5f);
  // The same HSV triple is still pure blue, whose complement has full cyan and no yellow.
  vp::hsvcmyC(h, s, l, &c, &m, &y);
  EXPECT_NEAR(c, 1.0f, 1e-5f);
  EXPECT_NEAR(y, 0.0f, 1e-5f);
  vp::cmyclrC(10.0, 20.0, 30.0, 0.0f, &w, &err);
  EXPECT_EQ(err, 0);
  vp::clrcmyC(&w, &c, &m, &y, &t, &err);
  EXPECT_NEAR(m, 20.0f, 0.01f);
}

}  // namespace
