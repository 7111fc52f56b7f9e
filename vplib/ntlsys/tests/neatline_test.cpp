// The neatline settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vplib/ntlsys/neatline.hpp"

namespace {

TEST(Neatline, NudgeAndSettings) {
  EXPECT_DOUBLE_EQ(vp::NTLNUD(0, 1), 1e-6);
  EXPECT_NEAR(vp::NTLNUD(1234.5, 1), 1234.5 + 1e-3, 1e-12);
  EXPECT_NEAR(vp::NTLNUD(-1234.5, -1), -1234.5 - 1e-3, 1e-12);
  EXPECT_NEAR(vp::NTLNUD(0.05, 1), 0.05 + 1e-8, 1e-15);  // log10 -1.3 less 1, truncated: -2
  vp::NtlCmn& c = vp::ntlcmn;
  c.mode = -1;
  int st = 0;
  vp::NTLSET(st);
  EXPECT_EQ(st, -1);
  c.mode = 1;
  c.box = {10, 20, 30, 40};
  std::vector<double> pts(1000);
  std::vector<int> sides(500);
  int n = 0;
  vp::NTLBLD(1.0f, n, pts, sides, st);
  EXPECT_NEAR(pts[0], 10 - 1e-5, 1e-12);
  EXPECT_NEAR(pts[1], 20 - 1e-5, 1e-12);
  // The room given bounds what is written.
  std::vector<double> few(10);
  std::vector<int> fs(5);
  vp::NTLBLD(0.0f, n, few, fs, st);
  EXPECT_EQ(n, 5);
}

}  // namespace
