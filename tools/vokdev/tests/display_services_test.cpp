// What the window system asks of the programs, through the routines every
// program joins at its start: the cross-hair's colour named in the colour
// file, and the tile patterns of the display workstation's pattern store.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

std::map<std::uint32_t, int> colours_in(const win32_test::Image& img, int x0, int y0, int x1, int y1) {
  std::map<std::uint32_t, int> n;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ++n[img.at(x, y)];
  return n;
}

}  // namespace

// The cross-hair band is drawn by exclusive-or in CROSSHAIRCOLOR, looked up
// in the colour file: over the white of a window a red cross-hair shows
// cyan; a white one (CROSSHAIRCOLOR empty, or a name the file does not have)
// shows black.
TEST(DisplayServices, TheCrosshairTakesItsColourFromTheColourFile) {
  testkit::TempDir dir("display-services-");
  testkit::spit(dir / "colors", "0 100 100 0 red\n100 0 0 0 cyan\n");
  struct Case {
    const char* colour;
    std::uint32_t shown;
  } cases[] = {{"", 0x000000}, {"red", 0x00FFFF}, {"cyan", 0xFF0000}, {"nosuchcolour", 0x000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const std::string png = dir / "cross.png";
    testkit::spit(dir / "s.txt",
                  "VMWININIT 4 ?\nwindow 200 100\nCrosshairBandMove W 50 50 ? ?\nsnap \"" + png + "\"\n");
    std::vector<std::string> env{"VMCOLORFILE=" + (dir / "colors"), "VMW32_MSGBOX=yes"};
    env.push_back(std::string("CROSSHAIRCOLOR=") + c.colour);
    const testkit::Outcome r = testkit::run_program({kVokdev, "win", "run", dir / "s.txt"}, dir, env);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    win32_test::Image img;
    ASSERT_TRUE(win32_test::read_png(png, img));
    // The vertical line at column 50 and the horizontal one at row 50 of
    // the window, away from where they cross.
    EXPECT_EQ(img.at(50, 20), c.shown);
    EXPECT_EQ(img.at(120, 50), c.shown);
    EXPECT_EQ(img.at(120, 20), 0xFFFFFFu) << "the window's white beside them";
  }
}

// A tile loaded into the display (TILDLD) fills a tile panel with its own
// pixels: a checkerboard of set bits in the shade colour and clear bits in
// the tile background, half each.
TEST(DisplayServices, TilePanelsShowTheTilesPixels) {
  testkit::TempDir dir("display-services-");
  const std::string png = dir / "tile.png";
  // Red set bits, white clear bits; rows 0xAA and 0x55 by turns, one byte
  // of each word.
  testkit::spit(dir / "t.txt",
                "SHDCLR [-65536 2097184000 0]\nTILBCL [-65536 0 0]\n"
                "TILDLD 7 8 8 8 [170 85 170 85 170 85 170 85]\nFILPAN 0 0\nTILPAN 7 0\n"
                "PANEL 5 [1 3 3 1 1] [1 1 3 3 1]\n");
  const testkit::Outcome r = testkit::run_program(
      {kVokdev, "gk", "run", "--device", "9999", "--canvas", "400x300", "--snap", png, dir / "t.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  win32_test::Image img;
  ASSERT_TRUE(win32_test::read_png(png, img));
  // The inner part of the panel (from 1 to 3 inches on a canvas of about 81
  // pixels an inch).
  const auto inside = colours_in(img, 100, 100, 179, 179);
  ASSERT_EQ(inside.size(), 2u) << "a solid fill instead of the tile";
  EXPECT_EQ(inside.count(0xFF0000), 1u);
  EXPECT_EQ(inside.count(0xFFFFFF), 1u);
  EXPECT_NEAR(inside.at(0xFF0000), 80 * 80 / 2, 80);
  // Neighbours differ: the tile's checkerboard, not stripes of it.
  EXPECT_NE(img.at(140, 140), img.at(141, 140));
  EXPECT_NE(img.at(140, 140), img.at(140, 141));
}
