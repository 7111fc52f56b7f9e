// CMYK colour words and the named-colour file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

vp::Colour word(std::int16_t c, std::int16_t m, std::int16_t y, std::int16_t k, std::int16_t t) {
  return vp::colour_word_pack({-1, c, m, y, k, t});
}

class ColourFile : public ::testing::Test {
 protected:
  void SetUp() override {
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
    EXPECT_EQ(vp::colour_word_values(w), (std::array<std::int16_t, 6>{-1, 0, 32000, 32000, 0, 16000})) << name;
  }
  vp::Colour w{};
  EXPECT_EQ(vp::clrfile_cmyk_by_name("Blue", 0, w), 2);
  ::setenv("VMCOLORFILE", (dir_ / "absent").c_str(), 1);
  const char* home = std::getenv("VOKHOME");
  const std::string saved = home ? home : "";
  ::setenv("VOKHOME", dir_.path().c_str(), 1);
  EXPECT_EQ(vp::clrfile_cmyk_by_name("Sky", 0, w), 1);
  if (home) ::setenv("VOKHOME", saved.c_str(), 1);
  else ::unsetenv("VOKHOME");
  vm::MESOFF(2);
  vm::MESCLR();
  EXPECT_EQ(vp::clrfile_check_env(), 0);
  std::string text(400, ' ');
  int n = 0;
  vm::MESLST(vm::FStr(text, 400), n);
  vm::MESON();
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
  vp::CMYKCLR(10, -1, 100, 0, 50, w, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vp::colour_word_values(w), (std::array<std::int16_t, 6>{-1, 3200, -320, 32000, 0, 16000}));
  float c, m, y, k, t;
  vp::CLRCMYK(w, c, m, y, k, t, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(m, -1);
  EXPECT_FLOAT_EQ(t, 50);
  const std::pair<std::array<float, 5>, int> bad[] = {{{101, 0, 0, 0, 0}, -1},
                                                      {{0, -2, 0, 0, 0}, -2},
                                                      {{0, 0, 200, 0, 0}, -3},
                                                      {{0, 0, 0, -0.5f, 0}, -4},
                                                      {{0, 0, 0, 0, 100.5f}, -10}};
  for (const auto& [v, code] : bad) {
    vp::Colour before{1, 2, 3};
    vp::CMYKCLR(v[0], v[1], v[2], v[3], v[4], before, status);
    EXPECT_EQ(status, code);
    EXPECT_EQ(before, (vp::Colour{1, 2, 3}));
  }
  vp::CLRCMYK(vp::colour_word_pack({3, 0, 0, 0, 0, 0}), c, m, y, k, t, status);
  EXPECT_EQ(status, -1);
}

}  // namespace
