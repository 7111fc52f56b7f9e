// The outline text engine on fonts of the installed index (a Type 1 font)
// and on a resident font of its own: the state and its entries, requests
// without a font set, fitting, long strings, measuring entries, boxes,
// bitmaps and the drawing entries' output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vp {
namespace {

using vm::base::testing::MessageCapture;

constexpr const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

std::vector<std::uint32_t> values_of(const std::string& text) {
  std::vector<std::uint32_t> v;
  fontidx_map_string(text, v);
  return v;
}

// The installed index with NimbusSans (font 57) selected at 300 dpi.
class InstalledText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNimbusSans, R_OK) != 0) GTEST_SKIP() << "NimbusSans is not installed";
    int status = -1;
    OFOPEN(status);
    ASSERT_EQ(status, 0);
    OFSRES(300, 300, status);
    OFFNTS(57, status);
    ASSERT_EQ(status, 0);
    size(50);
  }
  void TearDown() override { of_close(); }
  static void size(float s) {
    OutlineTextState st;
    of_get_state(st);
    st.vsize = st.hsize = s;
    of_put_state(st);
  }
  static OutlineTextState state() {
    OutlineTextState st;
    of_get_state(st);
    return st;
  }
};

TEST_F(InstalledText, OpeningSetsTheStateAndTheSmallEntriesChangeSingleFields) {
  OutlineTextState s = state();
  s.direction = 3;
  s.expansion = 0;
  of_put_state(s);
  int status = 0;
  OFOPEN(status);
  s = state();
  EXPECT_EQ(s.codeset, 1);
  EXPECT_EQ(s.vsize, 12.0f);
  EXPECT_EQ(s.hsize, 12.0f);
  EXPECT_EQ(s.spacing, 0);
  EXPECT_EQ(s.direction, 0);
  EXPECT_EQ(s.point_mode, 1);
  EXPECT_EQ(s.expansion, 1.0f);
  EXPECT_FLOAT_EQ(s.gap, 0.2f);
  for (auto [given, want] : std::vector<std::pair<int, int>>{{1, 1}, {4, 2}, {7, 2}, {-1, 2}, {3, 3}, {0, 0}}) {
    OFSALN(given);
    EXPECT_EQ(state().direction, want) << given;
  }
  OFSSYM(1);
  EXPECT_EQ(state().codeset, 0);
  OFSSYM(0);
  EXPECT_EQ(state().codeset, 1);
}

TEST_F(InstalledText, FontNamesAreUsableUnlessUnknownOrDaz) {
  int result = -1;
  OFEXIS(57, result);
  EXPECT_EQ(result, 0);
  OFEXIS(9999, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(of_name_usable("SANS"), 0);  // a font set
  EXPECT_EQ(of_name_usable("NimbusSans-Regular"), 0);
  int status = -1;
  OFFNTS(9999, status);
  EXPECT_EQ(status, 2);
  OFLDFN(57, vm::CFStr("whatever"), status);
  EXPECT_EQ(status, 0);
}

TEST_F(InstalledText, ABlankAdvancesWithoutTheRasterizerAndWidthsScalePositions) {
  // Proportional "H H": the blank is the quarter-em space code.
  OutlineTextState s = state();
  s.spacing = 1;
  of_put_state(s);
  const auto v = values_of("H H");
  double xs[3], ys[3];
  ASSERT_EQ(of_char_positions(3, v, 0, 0, 0, xs, ys), 0);
  EXPECT_NEAR(xs[2] - xs[1], 50.0 * 2195 * 1.5748121156911865e-06 / 0.01383, 1e-9);
  const double natural = xs[2] + xs[1];  // pos[3] = pos[2] + advance of H
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(of_text_extent(3, v, 0, x0, y0, x1, y1), 0);
  EXPECT_NEAR(x1, natural, 1e-6);
  EXPECT_EQ(y1, 50.0);
  // A width twice the natural end doubles every position; its sign is
  // dropped.
  double fx[3], fy[3];
  ASSERT_EQ(of_char_positions(3, v, -2 * x1, 10, 20, fx, fy), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(fx[i], 10 + 2 * xs[i], 1e-6);
    EXPECT_EQ(fy[i], 20.0);
  }
  // The expansion scales positions when no width is given.
  s.expansion = 1.5f;
  of_put_state(s);
  ASSERT_EQ(of_char_positions(3, v, 0, 0, 0, fx, fy), 0);
  EXPECT_NEAR(fx[2], 1.5 * xs[2], 1e-6);
}

TEST_F(InstalledText, ARotationTurnsPositionsAboutTheOrigin) {
  OutlineTextState s = state();
  s.spacing = 1;
  s.rotation = static_cast<float>(M_PI / 2);
  of_put_state(s);
  const auto v = values_of("Hi");
  double xs[2], ys[2];
  ASSERT_EQ(of_char_positions(2, v, 0, 100, 100, xs, ys), 0);
  EXPECT_NEAR(xs[1], 100, 1e-4);
  EXPECT_GT(ys[1], 130);
}

// The request carries the resolutions in dots per metre, whatever their
// bits: 96 dpi is 3779 (bit 0x80 set), 300 dpi 11811.
TEST_F(InstalledText, RequestsCarryTheResolutionsWhole) {
  for (int dpi : {96, 200, 300, 400}) {
    int status = -1;
    OFSRES(dpi, dpi, status);
    ASSERT_EQ(of_set_request(1, true), 0) << dpi;
    const fr::CacheFont* f = fr::fr_cache_current();
    ASSERT_NE(f, nullptr);
    const auto want = static_cast<std::uint32_t>(dpi / 0.0254);
    EXPECT_EQ(f->request.xres, want) << dpi;
    EXPECT_EQ(f->request.yres, want) << dpi;
  }
}

TEST_F(InstalledText, WithoutAFontSetRequestsFailWithStatusTwo) {
  int status = 0;
  OFOPEN(status);  // a new index: no set current
  double xs[2], ys[2];
  const auto v = values_of("Hi");
  EXPECT_EQ(of_set_request(1, true), 2);
  EXPECT_EQ(of_char_positions(2, v, 0, 0, 0, xs, ys), 3);
  double e = 0, m = 0;
  EXPECT_EQ(of_char_metrics('H', e, m), 0.0);
  int result = -1;
  OFSYEX(72, result);
  EXPECT_EQ(result, 1);
}

TEST_F(InstalledText, AStringWhoseNaturalEndIsItsStartIsNotStretched) {
  // Characters without a code measure 0: the natural end is 0.
  OutlineTextState s = state();
  s.spacing = 1;
  of_put_state(s);
  const std::vector<std::uint32_t> v{0, 0, 0};
  double xs[3], ys[3];
  ASSERT_EQ(of_char_positions(3, v, 500, 0, 0, xs, ys), 0);
  for (double x : xs) EXPECT_EQ(x, 0.0);
  double pos[4] = {0, 0, 0, 0};
  EXPECT_EQ(of_fit(3, 500, pos), 0);
  for (double p : pos) EXPECT_TRUE(std::isfinite(p) && p == 0.0);
}

TEST_F(InstalledText, StringsPastTheArraysAreCutThereWithAMessage) {
  const std::vector<std::uint32_t> v(1100, 'l');
  std::vector<double> xs(1100, -1.0), ys(1100, -1.0);
  MessageCapture cap;
  ASSERT_EQ(of_char_positions(1100, v, 0, 0, 0, xs, ys), 0);
  EXPECT_NE(cap.text().find("Text of 1100 characters: only the first 1024 are drawn"), std::string::npos) << cap.text();
  EXPECT_GT(xs[1023], xs[1022]);
  EXPECT_EQ(xs[1024], -1.0);  // nothing written past the cut
}

TEST_F(InstalledText, MeasuringEntriesFillTheStateFromTheirArguments) {
  const std::vector<std::int32_t> v{'H', 'i'};
  float width = 0;
  int status = -1;
  // Sizes in inches at the by-reference resolution; kind 2 proportional.
  OFMEAS(v, 2, 2, 50.0f / 300, 50.0f / 300, 0, 0, 0, width, status);
  ASSERT_EQ(status, 0);
  double xs[2], ys[2];
  const std::vector<std::uint32_t> u{'H', 'i'};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(of_text_extent(2, u, 0, x0, y0, x1, y1), 0);
  EXPECT_NEAR(width, x1 / 300, 1e-6);
  EXPECT_EQ(state().spacing, 1);
  // OFCWID: fixed pitch is the width times the expansion, a last character
  // its own advance, a pair the second character's position.
  OFCWID('H', 'i', 1, 50, 40, 0, 0.5f, width, status);
  EXPECT_EQ(width, 60.0f);
  OFCWID('H', 0, 2, 50, 50, 0, 0, width, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(of_char_positions(2, u, 0, 0, 0, xs, ys), 0);
  EXPECT_EQ(width, std::trunc(static_cast<float>(xs[1])));
  OFCWID('H', 'i', 2, 50, 50, 0, 0, width, status);
  EXPECT_EQ(width, std::trunc(static_cast<float>(xs[1])));
}

TEST_F(InstalledText, BoxesAroundCharactersAndStrings) {
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(of_char_box(' ', 0, 0, a, b, c, d), 1);
  EXPECT_EQ(of_char_box(0x80, 0, 0, a, b, c, d), -1);  // no code-set entry
  ASSERT_EQ(of_char_box('H', 100, 100, a, b, c, d), 0);
  EXPECT_GT(a, 100);
  EXPECT_LT(a, 110);
  EXPECT_NEAR(b, 100, 1);
  EXPECT_GT(d, 130);
  // A string of blanks has no background.
  double xs[kOfMaxBoxPoints], ys[kOfMaxBoxPoints];
  int n = 0;
  EXPECT_EQ(of_box_outline(3, values_of("   "), 0, 0, 0, false, 2, n, xs, ys), -1);
  // The rectangle holds every character's box and its margin; the stepped
  // outline is closed and holds them too.
  OutlineTextState s = state();
  s.spacing = 1;
  of_put_state(s);
  const auto v = values_of("Hyx a");
  ASSERT_EQ(of_box_outline(5, v, 0, 0, 0, false, 3, n, xs, ys), 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(xs[0], xs[4]);
  EXPECT_EQ(ys[0], ys[4]);
  double px[5], py[5];
  ASSERT_EQ(of_char_positions(5, v, 0, 0, 0, px, py), 0);
  for (int i : {0, 1, 2, 4}) {
    ASSERT_EQ(of_char_box(v[static_cast<std::size_t>(i)], px[i], py[i], a, b, c, d), 0);
    EXPECT_LE(xs[0], a - 3 + 1e-9);
    EXPECT_LE(ys[0], b - 3 + 1e-9);
    EXPECT_GE(xs[2], c + 3 - 1e-9);
    EXPECT_GE(ys[2], d + 3 - 1e-9);
  }
  ASSERT_EQ(of_box_outline(5, v, 0, 0, 0, true, 3, n, xs, ys), 0);
  ASSERT_GT(n, 5);
  EXPECT_EQ(xs[0], xs[n - 1]);
  EXPECT_EQ(ys[0], ys[n - 1]);
  // The descender of y steps the bottom down and back up.
  double lowest = 1e9;
  for (int i = 0; i < n; ++i) lowest = std::min(lowest, ys[i]);
  ASSERT_EQ(of_char_box('y', px[1], py[1], a, b, c, d), 0);
  EXPECT_NEAR(lowest, b - 3, 1e-9);
  int below = 0;
  for (int i = 0; i < n; ++i) below += ys[i] < 0 ? 1 : 0;
  EXPECT_GE(below, 2);
  EXPECT_LT(below, n - 2);
}

TEST_F(InstalledText, BackgroundsPastTheCallersArraysAreCutThere) {
  OutlineTextState s = state();
  s.spacing = 1;
  of_put_state(s);
  // Alternating heights step the outline at every character.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Ay";
  const auto v = values_of(text);
  std::vector<double> xs(kOfMaxBoxPoints + 8, -1.0), ys(xs);
  int n = 0;
  MessageCapture cap;
  ASSERT_EQ(
      of_box_outline(static_cast<int>(v.size()), v, 0, 0, 0, true, 2, n, std::span<double>(xs.data(), kOfMaxBoxPoints),
                     std::span<double>(ys.data(), kOfMaxBoxPoints)),
      0);
  EXPECT_EQ(n, kOfMaxBoxPoints);
  EXPECT_EQ(xs[kOfMaxBoxPoints], -1.0);
  EXPECT_NE(cap.text().find("only the first 512 are drawn"), std::string::npos) << cap.text();
}

TEST_F(InstalledText, CharacterBitmapsAndHalosLeaveTheCachedCharacterAlone) {
  CharBitmap bm;
  EXPECT_EQ(of_char_bitmap(' ', 0, 0, 0, bm), -1);
  EXPECT_EQ(of_char_bitmap(0x80, 0, 0, 0, bm), 0);
  EXPECT_EQ(bm.bitmap.data, nullptr);
  ASSERT_EQ(of_char_bitmap('o', 10, 20, 0, bm), 0);
  ASSERT_NE(bm.bitmap.data, nullptr);
  EXPECT_EQ(bm.bitmap.owns, 0);  // the cache's rows, not a copy
  const std::vector<unsigned char> plain(bm.bitmap.data, bm.bitmap.data + bm.bitmap.bytes_per_row * bm.bitmap.height);
  const int ink = [&] {
    int n = 0;
    for (unsigned char c : plain) n += __builtin_popcount(c);
    return n;
  }();
  CharBitmap halo;
  ASSERT_EQ(of_char_bitmap('o', 10, 20, 2, halo), 0);
  EXPECT_GE(halo.left, 2);
  EXPECT_GE(halo.top, 2);
  int grown = 0;
  for (int i = 0; i < halo.bitmap.bytes_per_row * halo.bitmap.height; ++i)
    grown += __builtin_popcount(halo.bitmap.data[i]);
  EXPECT_GT(grown, ink);
  CharBitmap again;
  ASSERT_EQ(of_char_bitmap('o', 10, 20, 0, again), 0);
  EXPECT_EQ(std::vector<unsigned char>(again.bitmap.data,
                                       again.bitmap.data + again.bitmap.bytes_per_row * again.bitmap.height),
            plain);
  bitmap_free(bm.bitmap);
  bitmap_free(halo.bitmap);
  bitmap_free(again.bitmap);
}

// What the drawing entries hand the drivers.
struct Captured {
  int polygons = 0, glyphs = 0, boxes = 0, fills = 0;
  std::vector<std::int16_t> codes;
};
Captured captured;
const OfDriverHooks capture_hooks{
    [](int, std::span<const std::int32_t>) { ++captured.polygons; },
    [](int, std::span<const std::int32_t>, int, std::span<const std::int16_t> c) {
      ++captured.glyphs;
      captured.codes.insert(captured.codes.end(), c.begin(), c.end());
    },
    [](int, std::span<const std::int32_t>, int, std::span<const std::int16_t>) { ++captured.boxes; },
    [](const std::uint16_t*, int, int, const Colour&, int, int) { ++captured.fills; }, nullptr};

TEST_F(InstalledText, DriverEntriesHandOverPolygonsPathsAndBitmaps) {
  of_set_driver_hooks(&capture_hooks);
  captured = {};
  const std::vector<std::int32_t> v{'o', ' ', 'H'};
  int status = -1;
  OFWMTX(v, 3, 2, 50, 50, 0, 0, 0, 100, 100, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(captured.polygons, 2);  // o with its hole in one, H
  OFPSGL(v, 3, 2, 50, 50, 0, 0, 0, 100, 100, 0, status);
  EXPECT_EQ(captured.boxes, 2);
  EXPECT_EQ(captured.glyphs, 0);
  OFPSGL(v, 3, 2, 50, 50, 0, 0, 0, 100, 100, 1, status);
  EXPECT_EQ(captured.glyphs, 2);
  // Outline form 3: cubic curves in the o.
  EXPECT_NE(std::find(captured.codes.begin(), captured.codes.end(), 3), captured.codes.end());
  // The blank has no bitmap and is skipped.
  OFBMPS(v, 3, 2, 50, 50, 0, 0, 0, Colour{}, 100, 100, 1, status);
  EXPECT_EQ(captured.fills, 2);
  OFBMPS(v, 3, 2, 50, 50, 0, 0, 0, Colour{}, 100, 100, 2, status);
  EXPECT_EQ(captured.fills, 2);  // no metafile writer
  of_set_driver_hooks(nullptr);
}

}  // namespace
}  // namespace vp
