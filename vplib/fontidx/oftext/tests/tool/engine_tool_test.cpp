// The resident font made by the developer tool, requested by its typeface
// and as symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oftext_fixture.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"

namespace vp {
namespace {

std::vector<std::uint32_t> values_of(const std::string& text) {
  std::vector<std::uint32_t> v;
  fontidx_map_string(text, v);
  return v;
}

TEST_F(ResidentText, TheResidentFontIsRequestedByItsTypefaceAndSymbolsByMember2) {
  double e = 0, m = 0;
  EXPECT_GT(of_char_metrics('H', e, m), 0);
  EXPECT_GT(e, 0);
  // Symbol mode: the value is the font's own code (29 is H).
  int result = -1;
  OFSYEX(29, result);
  EXPECT_EQ(result, 0);
  OFSYEX(30000, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(of_char_exists(' '), 0);
  // A DAZ font is not usable and cannot be requested.
  OFEXIS(101, result);
  EXPECT_EQ(result, 1);
  // Pair kerning asks the resident font's fit data only with kerning.
  OutlineTextState s;
  of_get_state(s);
  s.spacing = 2;
  of_put_state(s);
  const auto v = values_of("AVA");
  double kerns[3] = {-1, -1, -1};
  ASSERT_EQ(of_set_request(1, true), 0);
  EXPECT_EQ(of_member_kind(), kIntellifont);
  EXPECT_EQ(of_pair_kerns(3, v, kerns), 0);
  EXPECT_EQ(kerns[2], 0.0);  // the last value is 0
}

}  // namespace
}  // namespace vp
