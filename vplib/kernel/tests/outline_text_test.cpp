// The kernel's calls to an installed outline text engine, recorded by a
// stand-in engine that knows one font: what the text drawing, the measure
// and the text environment hand over, and that nothing reaches it once it
// is taken away again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "vplib/kernel.hpp"

namespace {

constexpr int kFont = 99;

struct Call {
  std::string what;
  std::vector<int> codes;
  std::vector<float> v;
};
std::vector<Call> g_calls;

const vp::OutlineText kRecorder{
    [](int font, int& result) { result = font == kFont ? 0 : 1; },
    [](int direction) {
      g_calls.push_back({"direction", {}, {static_cast<float>(direction)}});
    },
    [](int font, int& status) {
      g_calls.push_back({"select", {}, {static_cast<float>(font)}});
      status = 0;
    },
    [](int font, std::string_view, int& status) {
      g_calls.push_back({"load", {}, {static_cast<float>(font)}});
      status = 0;
    },
    [](int mode, float width, float, float, const vp::Colour&, const vp::Colour& text, float resolution,
       float raster_height, float device) {
      g_calls.push_back({"state", {text[0]}, {static_cast<float>(mode), width, resolution, raster_height, device}});
    },
    [](std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float slant, float angle,
       float gap, float& length, int& status) {
      g_calls.push_back({"measure",
                         {codes.begin(), codes.begin() + n},
                         {static_cast<float>(spacing), height, width, slant, angle, gap}});
      length = 0.5f * static_cast<float>(n) * width;  // half the width a character, in inches
      status = 0;
    },
    [](std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float angle, float slant,
       float gap, float x, float y, float resolution, int& status) {
      g_calls.push_back({"text",
                         {codes.begin(), codes.begin() + n},
                         {static_cast<float>(spacing), height, width, angle, slant, gap, x, y, resolution}});
      status = 0;
    },
    [](int code, float height, float width, float angle, float x, float y, int& status) {
      g_calls.push_back({"symbol", {code}, {height, width, angle, x, y}});
      status = 0;
    },
};

std::vector<Call> named(const std::string& what) {
  std::vector<Call> out;
  for (const Call& c : g_calls)
    if (c.what == what) out.push_back(c);
  return out;
}

class OutlineText : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    g_calls.clear();
    open("polylines=1,fills=1");
    gdu_world();
    vp::set_outline_text(&kRecorder);
  }
  void TearDown() override {
    vp::set_outline_text(nullptr);
    KernelTest::TearDown();
  }
  void text(const std::string& s) {
    vp::TXQUAL(4);
    vp::TXFONT(kFont);
    vp::TXSIZE(0, 4, 6);
    vp::MOVE(10, 20);
    g_calls.clear();
    vp::TEXT(static_cast<int>(s.size()), s);
  }
};

TEST_F(OutlineText, AProportionalTextGoesWholeFromItsBaselineStart) {
  vp::TXPROP();
  vp::TXICUR(5);  // centred on the current position
  text("abc");
  ASSERT_EQ(vp::iglsta.text_font, kFont);
  const auto measures = named("measure");
  ASSERT_FALSE(measures.empty());
  const float f = vp::iglsta.device_cm / 254.0f;
  EXPECT_EQ(measures[0].codes, (std::vector<int>{'a', 'b', 'c'}));
  EXPECT_FLOAT_EQ(measures[0].v[1], 6 * f);  // height, then width, in inches
  EXPECT_FLOAT_EQ(measures[0].v[2], 4 * f);
  const auto texts = named("text");
  ASSERT_EQ(texts.size(), 1u);
  const Call& t = texts[0];
  EXPECT_EQ(t.codes, (std::vector<int>{'a', 'b', 'c'}));
  EXPECT_EQ(t.v[0], 2.0f);
  EXPECT_FLOAT_EQ(t.v[1], 6);
  EXPECT_FLOAT_EQ(t.v[2], 4);
  // The length the engine measured (3 * 0.5 * 4 GDU) centres the text.
  const float len = 0.5f * 3 * 4 * f / f;
  const float xf = vp::iglsta.text_cursor_fractions[0], yf = vp::iglsta.text_cursor_fractions[1];
  EXPECT_NEAR(t.v[6], 10 - xf * len, 1e-4);
  EXPECT_NEAR(t.v[7], 20 - yf * 6, 1e-4);
  EXPECT_FLOAT_EQ(t.v[8], vp::iglsta.device_resolution);
  // Selected before drawing; told the text's colour and the device first.
  const auto states = named("state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].codes[0], vp::iglsta.text_colour[0]);
  EXPECT_FLOAT_EQ(states[0].v[2], vp::iglsta.device_resolution);
  EXPECT_FLOAT_EQ(states[0].v[3], vp::iglsta.device_resolution / 100 * vp::iglsta.device_height);
  EXPECT_FALSE(named("select").empty());
}

TEST_F(OutlineText, ConstantWidthDrawsCharacterByCharacterAlongTheAngle) {
  vp::TXCONS();
  vp::TXGAP(1.5f, 0);
  vp::TXANGL(0.5f);
  const float g = vp::iglsta.text_gaps[0], a = vp::iglsta.text_angle;
  text("xyz");
  const auto texts = named("text");
  ASSERT_EQ(texts.size(), 3u);
  // The kernel measures constant width itself.
  EXPECT_TRUE(named("measure").empty());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i].codes, std::vector<int>{"xyz"[i]});
    EXPECT_NEAR(texts[i].v[6], texts[0].v[6] + i * 4 * (1 + g) * std::cos(a), 1e-4);
    EXPECT_NEAR(texts[i].v[7], texts[0].v[7] + i * 4 * (1 + g) * std::sin(a), 1e-4);
    EXPECT_FLOAT_EQ(texts[i].v[3], a);
  }
}

TEST_F(OutlineText, AMarkerIsOneSymbolAtThePosition) {
  vp::TXFONT(kFont);
  vp::TXSIZE(0, 4, 6);
  vp::TXANGL(0.25f);
  vp::MOVE(30, 40);
  vp::iglsta.marker_drawing = 1;
  const std::vector<std::int32_t> codes{'Q', 'R'};
  g_calls.clear();
  vp::EMTEXT(2, codes);
  vp::iglsta.marker_drawing = 0;
  ASSERT_EQ(named("symbol").size(), 1u);
  const Call c = named("symbol")[0];
  EXPECT_EQ(c.codes[0], 'Q');
  EXPECT_EQ(c.v, (std::vector<float>{6, 4, vp::iglsta.text_angle, 30, 40}));
  EXPECT_TRUE(named("text").empty());
}

TEST_F(OutlineText, TheDirectionGoesToTheEngineAndNothingOnceTakenAway) {
  vp::TXTDIR(2);
  vp::TXENVT();
  ASSERT_FALSE(named("direction").empty());
  EXPECT_EQ(named("direction").back().v[0], 2.0f);
  // A font number the engine does not know stays the kernel's.
  int font = 123;
  vp::FNTGET(font, 0);
  EXPECT_EQ(font, 0);
  vp::set_outline_text(nullptr);
  g_calls.clear();
  int result = 0;
  vp::OFEXIS(kFont, result);
  EXPECT_EQ(result, 1);
  vp::OFSALN(1);
  vp::TXFONT(kFont);
  EXPECT_EQ(vp::iglsta.text_font, 0);
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
