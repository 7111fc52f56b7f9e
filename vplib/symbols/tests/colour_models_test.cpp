#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vplib/symbols/colour.hpp"

namespace {

struct Triple {
  float a, b, c;
};

void expect_near3(const Triple& got, const Triple& want, const char* what) {
  EXPECT_NEAR(got.a, want.a, 1e-5) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5) << what;
  EXPECT_NEAR(got.c, want.c, 1e-5) << what;
}

TEST(ColourModels, HlsAndHsvConversionsGiveTheKnownColours) {
  struct Case {
    const char* what;
    void (*fn)(float, float, float, float&, float&, float&);
    Triple in, want;
  } cases[] = {
      {"hls red", vp::HLSRGB, {0, 0.5f, 1}, {1, 0, 0}},
      {"hls green", vp::HLSRGB, {120, 0.5f, 1}, {0, 1, 0}},
      {"hls blue", vp::HLSRGB, {240, 0.5f, 1}, {0, 0, 1}},
      {"hls grey keeps lightness", vp::HLSRGB, {-1, 0.3f, 0}, {0.3f, 0.3f, 0.3f}},
      {"hls light", vp::HLSRGB, {60, 0.75f, 1}, {1, 1, 0.5f}},
      {"hls cmy of red", vp::HLSCMY, {0, 0.5f, 1}, {0, 1, 1}},
      {"hls cmy of grey", vp::HLSCMY, {200, 0.25f, 0}, {0.75f, 0.75f, 0.75f}},
      {"rgb grey to hls", vp::RGBHLS, {0.5f, 0.5f, 0.5f}, {-1, 0.5f, 0}},
      {"rgb magenta to hls", vp::RGBHLS, {1, 0, 1}, {300, 0.5f, 1}},
      {"rgb to hls light side", vp::RGBHLS, {1, 1, 0.5f}, {60, 0.75f, 1}},
      {"hsv 360 is red", vp::HSVRGB, {360, 1, 1}, {1, 0, 0}},
      {"hsv 400 is black", vp::HSVRGB, {400, 1, 1}, {0, 0, 0}},
      {"hsv negative hue is grey", vp::HSVRGB, {-1, 1, 0.4f}, {0.4f, 0.4f, 0.4f}},
      {"hsv tiny saturation is grey", vp::HSVRGB, {100, 1e-7f, 0.4f}, {0.4f, 0.4f, 0.4f}},
      {"hsv sextant 4", vp::HSVRGB, {270, 1, 1}, {0.5f, 0, 1}},
      {"rgb black to hsv", vp::RGBHSV, {0, 0, 0}, {-1, 0, 0}},
      {"rgb cyan to hsv", vp::RGBHSV, {0, 1, 1}, {180, 1, 1}},
      {"hsv cmy of grey", vp::HSVCMY, {10, 0, 0.25f}, {0.75f, 0.75f, 0.75f}},
      {"hsv cmy of yellow", vp::HSVCMY, {60, 1, 1}, {0, 0, 1}},
      {"hsv cmy past the sextants", vp::HSVCMY, {400, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Triple got{};
    c.fn(c.in.a, c.in.b, c.in.c, got.a, got.b, got.c);
    expect_near3(got, c.want, c.what);
  }
}

TEST(ColourModels, HueValueWrapsOnceAndPicksItsSextant) {
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, 30), 0.5f);
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, 90), 0.8f);
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, 210), 0.5f);
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, 300), 0.2f);
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, 390), 0.5f);   // 390 - 360
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, -330), 0.5f);  // -330 + 360
  EXPECT_FLOAT_EQ(vp::HLSVAL(0.2f, 0.8f, 800), 0.2f);   // wrapped once only: 440
}

TEST(ColourModels, RoundTripsThroughHlsAndHsvKeepTheColour) {
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 30)
      for (int b = 0; b <= 255; b += 45) {
        const float R = r / 255.0f, G = g / 255.0f, B = b / 255.0f;
        float h, l, s, x, y, z;
        vp::RGBHLS(R, G, B, h, l, s);
        vp::HLSRGB(h, l, s, x, y, z);
        expect_near3({x, y, z}, {R, G, B}, "hls");
        vp::RGBHSV(R, G, B, h, s, l);
        vp::HSVRGB(h, s, l, x, y, z);
        expect_near3({x, y, z}, {R, G, B}, "hsv");
      }
}

// Hues from colour texts can be any number: those past the circle name no
// sextant and give black, whatever their size; negative ones are grey (the
// achromatic case); 360 to 361 is hue 0.
TEST(ColourModels, HsvHuesOutsideTheCircleGiveBlackOrGrey) {
  for (float h : {2.14748e9f, 1e30f, 400.0f, std::nanf("")}) {
    float r = 1, g = 1, b = 1;
    vp::HSVRGB(h, 1.0f, 1.0f, r, g, b);
    EXPECT_EQ(r + g + b, 0.0f) << h;
  }
  for (float h : {-2.14748e9f, -61.0f}) {
    float r = 0, g = 0, b = 0;
    vp::HSVRGB(h, 1.0f, 0.5f, r, g, b);
    expect_near3({r, g, b}, {0.5f, 0.5f, 0.5f}, "negative");
  }
  float r = 0, g = 0, b = 0;
  vp::HSVRGB(360.5f, 1.0f, 1.0f, r, g, b);
  expect_near3({r, g, b}, {1, 0, 0}, "360.5");
}

vp::ColourWord process(int c, int m, int y, int k, int tint) {
  return vp::colour_word_pack({-1, static_cast<std::int16_t>(c), static_cast<std::int16_t>(m),
                               static_cast<std::int16_t>(y), static_cast<std::int16_t>(k),
                               static_cast<std::int16_t>(tint)});
}

TEST(ColourWords, PackPutsTheFirstOfEachPairInTheHighHalf) {
  const vp::ColourWord w = process(20000, 10000, 0, 15000, 320);
  EXPECT_EQ(w[0], static_cast<std::int32_t>(0xffff4e20u));
  EXPECT_EQ(w[1], 10000 << 16);
  EXPECT_EQ(w[2], (15000 << 16) | 320);
  const auto v = vp::colour_word_values(w);
  EXPECT_EQ(v, (std::array<std::int16_t, 6>{-1, 20000, 10000, 0, 15000, 320}));
}

TEST(ColourWords, ProcessColourUnpacksWithBlackFoldedIn) {
  struct Case {
    int c, m, y, k, tint;
    Triple cmy;
    float tint_pct;
  } cases[] = {
      {20000, 10000, 0, 15000, 0, {100, 68.75f, 37.5f}, 0},  // K reduced to 12000
      {32000, 0, 0, 5000, 0, {100, 0, 0}, 0},                // full channel: K dropped
      {3200, 0, 6400, 1600, 16000, {15, 5, 25}, 50},         // K fits
  };
  for (const Case& c : cases) {
    float x, y, z, t;
    std::int32_t status = 1;
    vp::CLRCMY(process(c.c, c.m, c.y, c.k, c.tint), x, y, z, t, status);
    EXPECT_EQ(status, 0);
    expect_near3({x, y, z}, c.cmy, "cmy");
    EXPECT_NEAR(t, c.tint_pct, 1e-5);
    vp::CLRRGB(process(c.c, c.m, c.y, c.k, c.tint), x, y, z, t, status);
    EXPECT_EQ(status, 0);
    expect_near3({x, y, z}, {(1 - c.cmy.a / 100) * 255, (1 - c.cmy.b / 100) * 255, (1 - c.cmy.c / 100) * 255}, "rgb");
  }
}

TEST(ColourWords, DeviceIndexWordsAreNotProcessColours) {
  vp::ColourWord w{};
  int flag = 1;
  vp::HDWCLR(17, w, flag);
  ASSERT_EQ(flag, 0);
  float c = 7, m = 7, y = 7, t = 7;
  std::int32_t status = 0;
  vp::CLRCMY(w, c, m, y, t, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(c, 7);  // nothing written
  vp::CLRRGB(w, c, m, y, t, status);
  EXPECT_EQ(status, -1);
  int index = 0;
  vp::CLRHDW(process(1, 2, 3, 4, 5), index, flag);
  EXPECT_EQ(flag, -1);
}

TEST(ColourWords, PackingChecksEachPercentageAndTheLastFailureHolds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float c, m, y, tint;
    int status;
  } cases[] = {
      {50, 120, 0, -5, -10}, {-1, 0, 0, 0, -1},      {0, 101, 0, 0, -2}, {0, 0, nan, 0, -3},
      {-1, -1, -1, 0, -3},   {0, 0, 0, 100.5f, -10}, {100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    vp::ColourWord w{1, 2, 3};
    std::int32_t status = 99;
    vp::CMYCLR(c.c, c.m, c.y, c.tint, w, status);
    EXPECT_EQ(status, c.status) << c.c << " " << c.m << " " << c.y << " " << c.tint;
    if (status != 0) {
      EXPECT_EQ(w, (vp::ColourWord{1, 2, 3}));
    }
  }
  vp::ColourWord w{};
  std::int32_t status = 1;
  vp::CMYCLR(12.5f, 0.001f, 99.99f, 25, w, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(vp::colour_word_values(w), (std::array<std::int16_t, 6>{-1, 4000, 0, 31996, 0, 8000}));
}

}  // namespace
