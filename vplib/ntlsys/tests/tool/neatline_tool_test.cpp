// The neatline rectangle through "vokdev ntl" beside a computation by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

struct Pt {
  double x, y;
  int side;
};

std::vector<Pt> by_hand(double x1, double y1, double x2, double y2, double o) {
  if (o < 0) x1 -= o, y1 -= o, x2 += o, y2 += o;
  const double dx = x2 - x1, dy = y2 - y1, step = (2 * dx + 2 * dy) / 485;
  const int nx = static_cast<int>(dx / step), ny = static_cast<int>(dy / step);
  std::vector<Pt> v{{x1, y1, 4}};
  for (int k = 1; k <= ny; ++k) v.push_back({x1, y1 + k * step, 1});
  v.push_back({x1, y2, 1});
  for (int k = 1; k <= nx; ++k) v.push_back({x1 + k * step, y2, 3});
  v.push_back({x2, y2, 3});
  for (int k = 1; k <= ny; ++k) v.push_back({x2, y2 - k * step, 2});
  v.push_back({x2, y1, 2});
  for (int k = 1; k <= nx; ++k) v.push_back({x2 - k * step, y1, 4});
  v.push_back({x1, y1, 4});
  return v;
}

TEST(Neatline, RectanglesBesideTheHandComputation) {
  testkit::TempDir dir;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> c(-500, 500), s(5, 800);
  for (int round = 0; round < 12; ++round) {
    const double x1 = round == 0 ? 0 : c(rng), y1 = round == 0 ? 0 : c(rng);
    const double x2 = x1 + (round == 0 ? 100 : s(rng)), y2 = y1 + (round == 0 ? 100 : s(rng));
    for (const double o : {0.0, -2.0}) {
      std::ostringstream a[5];
      const double vals[] = {x1, y1, x2, y2, o};
      std::vector<std::string> args{testkit::vokdev(), "ntl"};
      for (int i = 0; i < 4; ++i) {
        a[i].precision(17);
        a[i] << vals[i];
        args.push_back(a[i].str());
      }
      if (o != 0) args.insert(args.end(), {"--offset", "-2"});
      const auto out = testkit::run_program(args, dir);
      ASSERT_EQ(out.code, 0) << out.err;
      const std::vector<Pt> want = by_hand(x1, y1, x2, y2, o);
      std::istringstream in(out.out);
      std::string word;
      int count = 0;
      in >> word >> count;
      ASSERT_EQ(count, static_cast<int>(want.size()));
      EXPECT_LE(count, 489);
      if (round == 0) {
        EXPECT_EQ(count, 489);
      }
      for (const Pt& p : want) {
        double x = 0, y = 0;
        int side = 0;
        in >> x >> y >> side;
        ASSERT_NEAR(x, p.x, 1e-9 * (1 + std::abs(p.x)));
        ASSERT_NEAR(y, p.y, 1e-9 * (1 + std::abs(p.y)));
        ASSERT_EQ(side, p.side);
      }
    }
  }
}

}  // namespace
