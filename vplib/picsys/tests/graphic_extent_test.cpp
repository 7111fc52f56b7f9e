// The extent of input graphics and the page window of the page options.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/picsys.hpp"

namespace {

TEST(GraphicExtent, EpsBoxesAndFilesWithoutOne) {
  testkit::TempDir dir;
  testkit::spit(dir / "a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 72 36 10 300\n");
  testkit::spit(dir / "b.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\nshowpage\n%%BoundingBox: 1 2 3 4\n");
  testkit::spit(dir / "c.eps", "%!PS\nno box\n");
  testkit::spit(dir / "d.txt", "%%BoundingBox: 1 2 3 4\n");
  int kind = -1;
  vp::GRAEXI(dir / "a.eps", kind);
  EXPECT_EQ(kind, 4);
  // Any other existing file is taken for EPS or CGM.
  vp::GRAEXI(dir / "d.txt", kind);
  EXPECT_EQ(kind, 4);
  float x1, y1, x2, y2;
  std::array<float, 2> scale{};
  int status = -1;
  // The box as the file gives it, corners not put in order.
  vp::GRAEXT(dir / "a.eps", x1, y1, x2, y2, scale, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ((std::array<float, 4>{x1, y1, x2, y2}), (std::array<float, 4>{72, 36, 10, 300}));
  EXPECT_EQ(scale[1], 72.0f);
  vp::GRAEXT(dir / "b.eps", x1, y1, x2, y2, scale, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x2, 3.0f);
  vp::GRAEXT(dir / "d.txt", x1, y1, x2, y2, scale, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x2, 3.0f);
  vm::MESOFF(2);
  for (const char* name : {"c.eps", "absent.eps"}) {
    vp::GRAEXT(dir / name, x1, y1, x2, y2, scale, status);
    EXPECT_NE(status, 0) << name;
    EXPECT_EQ(x1, 9.9e9f) << name;
    EXPECT_EQ(x2, -9.9e9f) << name;
  }
  vm::MESON();
}

TEST(GraphicExtent, PageOptionsGiveTheWindowAndClipTheExtent) {
  vp::opt_clear();
  float w = 0, h = 0;
  vp::GRAPLM(1, w, h, 1);
  EXPECT_EQ(w, 99999.0f);
  EXPECT_EQ(h, 99999.0f);
  float x1 = -1, y1 = 2, x2 = 30, y2 = 40;
  vp::GRAPL2(x1, y1, x2, y2, 1);
  EXPECT_EQ(x2, 30.0f);
  for (const char* line : {"PAGX1 10", "PAGY1 0", "PAGX2 2", "PAGY2 20"}) ASSERT_EQ(vp::opt_add_line(line), 0);
  // x2 below x1: the pair is put in order; a divisor of 2 halves the size.
  vp::GRAPLM(0, w, h, 2);
  EXPECT_EQ(w, 4.0f);
  EXPECT_EQ(h, 10.0f);
  vp::GRAPLM(3, w, h, 2);
  EXPECT_EQ(w, 12.0f);
  x1 = -1;
  y1 = 2;
  x2 = 30;
  y2 = 40;
  vp::GRAPL2(x1, y1, x2, y2, 2);
  EXPECT_EQ((std::array<float, 4>{x1, y1, x2, y2}), (std::array<float, 4>{0, 0, 4, 8}));
  vp::opt_clear();
}

}  // namespace
