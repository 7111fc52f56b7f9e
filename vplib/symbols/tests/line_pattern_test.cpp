#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "kernel_fixture.hpp"
#include "drawn.hpp"
#include "vplib/symbols/pattern.hpp"

namespace {

using Strings = std::vector<std::string>;

TEST(LinePattern, DigitsOfThePatternTextAreTheCounts) {
  struct Case {
    const char* text;
    std::array<int, 16> counts;
  } cases[] = {
      {"4222", {4, 2, 2, 2}},
      {"31   ", {3, 1}},                                                        // trailing blanks dropped
      {"A", {17}},                                                              // no check for digits
      {"12345678123456789", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}},  // 16 at most
      {"", {}},
  };
  for (const Case& c : cases) {
    std::array<int, 16> counts{};
    vp::BRKUP(c.text, counts);
    EXPECT_EQ(counts, c.counts) << c.text;
  }
  vp::Dlscmn st;
  vp::set_pattern(st, "4222");
  EXPECT_EQ(st.total, 10);
  EXPECT_EQ(st.on[1], 2);
  EXPECT_EQ(st.off[1], 2);
}

TEST(LinePattern, IntervalIsFittedWhenTheChangeIsWithinTolerance) {
  struct Case {
    double length, interval, tolerance, want;
  } cases[] = {
      {25, 1.0, 20, 10.0 / 12},                           // shrink 1.67 per period: three periods
      {25, 1.0, 10, 1.0},                                 // 1.0 < 1.67: unchanged
      {8, 1.0, 20, 0.8},                                  // shorter than a period: shrunk to the line
      {8, 1.0, 19, 1.0},        {29, 1.0, 5, 29.0 / 30},  // shrink 0.33 to three periods
      {21, 1.0, 10, 1.05},                                // stretch 0.5 to two periods
      {21, 1.0, 4, 1.0},        {25, 1.0, 0, 1.0},        // no fitting
      {25, -1.0, 20, -1.0},                               // a break at every vertex
  };
  for (const Case& c : cases) {
    // The same length as a bent line of three pieces.
    const std::vector<double> xy{
        0, 0, c.length / 2, 0, c.length / 2, c.length / 4, c.length / 2 + c.length / 4, c.length / 4};
    double interval = c.interval;
    vp::INTADJ(interval, 10, c.tolerance, 4, xy);
    EXPECT_NEAR(interval, c.want, 1e-12) << c.length << " " << c.tolerance;
  }
}

class Pattern : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vp::dlscmn = vp::Dlscmn{};
  }
  std::vector<std::vector<std::pair<double, double>>> polylines() const { return drawn_polylines(lines); }
};

TEST_F(Pattern, WrkoutSendsBatchesOf500JoinedAtTheirEnds) {
  std::vector<double> xy;
  for (int i = 0; i < 1001; ++i) xy.insert(xy.end(), {i * 0.05, (i % 2) * 0.05});
  vp::WRKOUT(-1001, xy);
  const auto drawn = polylines();
  std::size_t points = 0;
  for (const auto& p : drawn) points += p.size();
  // One continuous line of 1001 points however the batches join.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front().front(), std::make_pair(0.0, 0.0));
  EXPECT_NEAR(drawn.back().back().first, 50.0, 1e-4);
  EXPECT_EQ(points - (drawn.size() - 1), 1001u);
  lines.clear();
  vp::WRKOUT(1, xy);
  EXPECT_TRUE(polylines().empty());
}

// The point at arc length S along a polyline.
std::pair<double, double> at_length(const std::vector<double>& xy, double s) {
  for (std::size_t i = 2; i < xy.size(); i += 2) {
    const double len = std::hypot(xy[i] - xy[i - 2], xy[i + 1] - xy[i - 1]);
    if (s <= len || i + 2 == xy.size()) {
      const double f = len > 0 ? std::min(s / len, 1.0) : 0.0;
      return {xy[i - 2] + f * (xy[i] - xy[i - 2]), xy[i - 1] + f * (xy[i + 1] - xy[i - 1])};
    }
    s -= len;
  }
  return {xy[0], xy[1]};
}

TEST_F(Pattern, DeviceDashesLieWhereThePatternPutsThem) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 12; ++trial) {
    lines.clear();
    // Straight lines and bent ones, some with repeated vertices; up to 500 points.
    const int n = trial < 3 ? 2 : trial < 8 ? 2 + static_cast<int>(u(rng) * 30) : 500;
    std::vector<double> xy{10 + u(rng) * 5, 10 + u(rng) * 5};
    double length = 0;
    for (int i = 1; i < n; ++i) {
      const double step = n == 2 ? 60 : n < 40 ? 1 + u(rng) * 6 : 0.05 + u(rng) * 0.3;
      const double a = u(rng) * 2 * 3.14159;
      const double x = xy[xy.size() - 2] + step * std::cos(a), y = xy[xy.size() - 1] + step * std::sin(a);
      xy.insert(xy.end(), {x, y});
      length += step;
      if (trial == 5 && i % 3 == 0) xy.insert(xy.end(), {x, y});  // repeated vertex
    }
    vp::Dlscmn& st = vp::dlscmn;
    vp::set_pattern(st, trial % 2 ? "4222" : "31");
    st.kind = 13;
    st.pen = 0.01;
    st.interval = 0.5 + u(rng);
    const int points = static_cast<int>(xy.size() / 2);
    vp::GENLIN(points, xy);
    // Expected dashes: each on run of each period, cut at the line's end.
    std::vector<std::pair<double, double>> want;  // arc lengths
    for (double p = 0; p < length; p += st.total * st.interval) {
      double s = p;
      for (std::size_t i = 0; i < 8; ++i) {
        if (st.on[i] > 0 && s < length - 1e-9) want.push_back({s, std::min(s + st.on[i] * st.interval, length)});
        s += (st.on[i] + st.off[i]) * st.interval;
      }
    }
    const auto drawn = polylines();
    ASSERT_EQ(drawn.size(), want.size()) << "trial " << trial;
    for (std::size_t d = 0; d < want.size(); ++d) {
      const auto a = at_length(xy, want[d].first), b = at_length(xy, want[d].second);
      EXPECT_NEAR(drawn[d].front().first, a.first, 1e-3) << "trial " << trial << " dash " << d;
      EXPECT_NEAR(drawn[d].front().second, a.second, 1e-3) << "trial " << trial << " dash " << d;
      EXPECT_NEAR(drawn[d].back().first, b.first, 1e-3) << "trial " << trial << " dash " << d;
      EXPECT_NEAR(drawn[d].back().second, b.second, 1e-3) << "trial " << trial << " dash " << d;
    }
  }
}

TEST_F(Pattern, AnIntervalBelowThePenBreaksAtEveryVertex) {
  vp::Dlscmn& st = vp::dlscmn;
  vp::set_pattern(st, "11");
  st.kind = 13;
  st.pen = 0.5;
  st.interval = -1.0;
  const std::vector<double> xy{0, 0, 10, 0, 10, 10, 20, 10, 20, 20};
  vp::GENLIN(5, xy);
  const auto drawn = polylines();
  ASSERT_EQ(drawn.size(), 2u);  // on 1 vertex, off 1 vertex
  EXPECT_EQ(drawn[0], (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}}));
  EXPECT_EQ(drawn[1], (std::vector<std::pair<double, double>>{{10, 10}, {20, 10}}));
}

}  // namespace
