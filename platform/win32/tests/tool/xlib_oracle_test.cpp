// Our drawing beside Xlib drawing the same scripts into an Xvfb pixmap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using win32_test::Image;

// Every test here turns a script into two pictures, one by our program and one by the oracle on
// the suite's X server, and compares them pixel by pixel. Scripts whose result is fully determined
// must match exactly; for the rest a test says how far the two may drift apart. The server is
// shared by the suite, while the files go to a directory held by the single test.
class XlibOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<win32_test::XServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies may rely on both an oracle
    // and a display.
    if (win32_test::oracle_path().empty()) GTEST_SKIP() << "the Xlib oracle was not built (libx11-dev missing)";
    if (server_->display().empty()) GTEST_SKIP() << "no X server for the oracle: " << server_->why();
  }

  // Draws the script both ways.
  void both(const std::string& script, Image& ours, Image& theirs) {
    testkit::spit(dir_ / "s.txt", script);
    const auto a = testkit::run_program({testkit::vokdev(), "win", "draw", dir_ / "s.txt", dir_ / "ours.png"}, dir_);
    // An ASSERT leaves only this function, not the test that called it, so every caller looks at
    // HasFatalFailure before it touches the images.
    ASSERT_EQ(a.code, 0) << a.err;
    const auto b = testkit::run_program({win32_test::oracle_path(), dir_ / "s.txt", dir_ / "x.ppm"}, dir_,
                                        {"DISPLAY=" + server_->display()});
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_TRUE(win32_test::read_png(dir_ / "ours.png", ours));
    ASSERT_TRUE(win32_test::read_ppm(dir_ / "x.ppm", theirs));
    // Equal sizes are a precondition of the comparisons below, which index both images with the
    // bounds of one.
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
  }

  static int differing(const Image& a, const Image& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
  }

  // True when pixel (x, y) of `img` lies on an edge: a neighbour differs.
  static bool on_edge(const Image& img, int x, int y) {
    // The pixel itself is among the nine visited but never differs from itself. Places outside the
    // image are skipped, so a corner has three neighbours to compare.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < img.width && v < img.height && img.at(u, v) != img.at(x, y)) return true;
      }
    return false;
  }

  static std::unique_ptr<win32_test::XServer> server_;
  testkit::TempDir dir_;
};

std::unique_ptr<win32_test::XServer> XlibOracle::server_;

// Destination colours, then every call of the exact class under one mode.
std::string exact_script(int mode) {
  // Overlapping fills give the destination several colours, so that modes which mix in the old
  // pixel have something to act on.
  std::ostringstream s;
  s << "size 100 70\n"
       "brush 200 30 90\npatblt 0 0 100 70 F00021\n"
       "brush 10 220 140\npatblt 0 0 50 35 F00021\n"
       "brush 90 90 255\npatblt 30 20 60 40 F00021\n"
       "textcolor 255 255 0\nbkcolor 0 60 0\n";
  s << "rop2 " << mode << "\n";
  // All edges are horizontal or vertical and all slanted lines run at 45 degrees, which leaves no
  // rounding to choose. The polygon under fillmode 2 crosses itself: a ray going right from
  // (80,15) meets the edges at x 82 and x 92, both running down. That makes a winding of 2, so the
  // point is filled, where the even-odd rule would leave it empty.
  s << "pen 250 250 0\nbrush 0 80 255\nfillmode 1\n"
       "polygon 5 5 40 5 40 20 20 20 20 40 5 40\n"
       "polygon 60 35 90 35 90 55 75 55 75 40 80 40 80 60 60 60\n"
       "fillmode 2\npolygon 62 2 92 2 92 22 77 22 77 7 82 7 82 27 62 27\n"
       "brush pattern AA 55 F0 0F 81 42 24 18\n"
       "polygon 42 42 58 42 58 66 42 66\n"
       "fillmode 1\npolygon 3 45 33 45 33 65 18 65 18 50 23 50 23 68 3 68\n"
       "pen null\npolygon 44 4 56 4 56 16 44 16\n"
       "pen 255 128 1\n"
       "polyline 2 2 98 2\npolyline 97 68 1 68\npolyline 95 1 95 69\npolyline 4 66 4 3\n"
       "polyline 10 10 40 40 40 10 70 40 99 11\npolyline 90 60 60 30 60 60 30 30\n"
       "polyline 12 12 30 12 30 30 12 30 12 12\n";
  // The rectangles stay the same for all eight operations, so each one works on what the previous
  // one left. The 23 x 17 area is no multiple of the 8 x 8 pattern, which is therefore cut off
  // within a tile.
  for (const char* rop : {"F00021", "5A0049", "550009", "000042", "FF0062", "0A0329", "0F0001", "A000C9"}) {
    s << "brush 40 160 220\npatblt 6 50 20 12 " << rop << "\n";
    s << "brush pattern 11 22 44 88 FF 00 C3 3C\npatblt 70 10 23 17 " << rop << "\n";
  }
  return s.str();
}

TEST_F(XlibOracle, SameAreasAxisLinesAndDiagonalsUnderEveryRasterMode) {
  for (int mode = 1; mode <= 16; ++mode) {
    Image ours, theirs;
    both(exact_script(mode), ours, theirs);
    if (HasFatalFailure()) return;
    EXPECT_EQ(differing(ours, theirs), 0) << "raster mode " << mode;
  }
}

TEST_F(XlibOracle, SameMonochromeCopies) {
  for (const char* rop : {"CC0020", "8800C6", "EE0086", "660046"}) {
    std::ostringstream s;
    s << "size 40 12\nbrush 120 40 200\npatblt 0 0 40 12 F00021\nbrush 0 200 0\npatblt 0 0 20 12 F00021\n"
         "textcolor 255 0 0\nbkcolor 0 0 255\n";
    // 19 x 3: two words a row.
    s << "mono 19 3 5 2 " << rop << " F0 0F A5 00 00 FF 5A 00 81 7E C3 00\n";
    // A row of 8 pixels still fills a 16-bit word, so the second byte of each pair is padding.
    s << "mono 8 2 30 8 " << rop << " 3C 00 C3 00\n";
    Image ours, theirs;
    both(s.str(), ours, theirs);
    if (HasFatalFailure()) return;
    EXPECT_EQ(differing(ours, theirs), 0) << "operation " << rop;
  }
}

TEST_F(XlibOracle, OtherThinLinesHaveTheSameCountAndStayWithinAPixel) {
  // The fixed seed repeats the same lines on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 63);
  for (int i = 0; i < 24; ++i) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    std::ostringstream s;
    s << "size 64 64\npen 255 255 255\npolyline " << x0 << " " << y0 << " " << x1 << " " << y1 << "\n";
    Image ours, theirs;
    both(s.str(), ours, theirs);
    if (HasFatalFailure()) return;
    SCOPED_TRACE(s.str());
    auto lit = [](const Image& img) {
      std::vector<std::pair<int, int>> v;
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
          if (img.at(x, y)) v.push_back({x, y});
      return v;
    };
    const auto a = lit(ours), b = lit(theirs);
    // Rounding may move a pixel sideways, but both sides should take the same number of steps
    // along the line.
    EXPECT_EQ(a.size(), b.size());
    auto near = [](const Image& img, int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < img.width && v < img.height && img.at(u, v)) return true;
        }
      return false;
    };
    // Both directions are needed: one alone would miss stray pixels that only the other picture
    // has.
    for (auto [x, y] : a) EXPECT_TRUE(near(theirs, x, y)) << x << "," << y;
    for (auto [x, y] : b) EXPECT_TRUE(near(ours, x, y)) << x << "," << y;
  }
}

TEST_F(XlibOracle, OtherAreasAndWideLinesDifferOnlyOnTheirEdges) {
  std::vector<std::string> scripts;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(2, 77);
  for (int i = 0; i < 8; ++i) {
    std::ostringstream s;
    s << "size 80 80\npen null\nbrush 255 255 255\nfillmode " << (i % 2 + 1) << "\npolygon";
    // The polygons grow from 3 points to 10, while the fill mode alternates between 1 and 2.
    for (int k = 0; k < 3 + i; ++k) s << " " << coord(rng) << " " << coord(rng);
    s << "\n";
    scripts.push_back(s.str());
  }
  for (const char* cap : {"round", "square", "flat"})
    for (const char* join : {"round", "bevel", "miter"}) {
      std::ostringstream s;
      s << "size 80 80\npen 255 255 255 7 " << cap << " " << join << "\npolyline 10 10 60 20 20 60 70 70\n";
      scripts.push_back(s.str());
    }
  for (const auto& script : scripts) {
    Image ours, theirs;
    both(script, ours, theirs);
    if (HasFatalFailure()) return;
    int inner = 0;
    // A pixel counts when it differs and lies on no edge in either picture. An outline shifted by
    // one pixel passes, but a 3 x 3 hole in a filled area leaves its centre as one inner
    // difference.
    for (int y = 0; y < ours.height; ++y)
      for (int x = 0; x < ours.width; ++x)
        if (ours.at(x, y) != theirs.at(x, y) && !on_edge(theirs, x, y) && !on_edge(ours, x, y)) ++inner;
    EXPECT_EQ(inner, 0) << script;
    // Scattered specks are their own edges and would pass the check above, so the total is bounded
    // as well, here below 6400 / 10 = 640.
    EXPECT_LT(differing(ours, theirs), ours.width * ours.height / 10) << script;
  }
}

}  // namespace
