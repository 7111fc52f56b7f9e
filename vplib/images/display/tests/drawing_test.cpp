// The display arguments of image-to-device transformations, the grid
// tiling, the rotation refusals and the replay of journalled images by
// device mode.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "imgdisp/drawing.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "voklib/capture_files.hpp"
#include "vplib/images.hpp"
#include "vplib/workstations.hpp"

namespace {

using vm::base::testing::MessageCapture;

struct Win {
  float xs = 0, ys = 0, sc = 0, sr = 0;
  int dc = 0, dr = 0, w = 0, h = 0, status = 99;
};

Win win(std::array<double, 6> t, std::array<int, 4> r) {
  Win o;
  vp::IMGWIN(t.data(), r.data(), o.xs, o.ys, o.sc, o.sr, o.dc, o.dr, o.w, o.h, o.status);
  return o;
}

void raw(int opcode, std::vector<std::int32_t> ints, std::vector<float> reals = {}) {
  std::vector<std::int32_t> v = ints;
  for (float r : reals) v.push_back(std::bit_cast<std::int32_t>(r));
  const float limits[4] = {0, 0, 1000, 1000};
  ASSERT_EQ(vok::cpwritC(opcode, int(ints.size()), int(reals.size()), v.empty() ? nullptr : v.data(), limits), 0);
}

}  // namespace

TEST(ImageWindow, RotationScalesAndTheImagesLeftEdge) {
  EXPECT_EQ(win({1, 0.0005, 0, 1, 0, 0}, {0, 0, 9, 9}).status, 0);
  EXPECT_EQ(win({1, 0.01, 0, 1, 0, 0}, {0, 0, 9, 9}).status, -1);
  EXPECT_EQ(win({1, 0, 0.01, 1, 0, 0}, {0, 0, 9, 9}).status, -1);
  // Off-diagonal terms past 0.001 but small against the scale.
  EXPECT_EQ(win({100, 0.002, 0, 100, 0, 0}, {0, 0, 9, 9}).status, 0);
  const Win mirrored = win({2, 0, 0, -2, 10, 100}, {20, 30, 59, 69});
  EXPECT_EQ(mirrored.status, 0);
  EXPECT_FLOAT_EQ(mirrored.xs, 2);
  EXPECT_FLOAT_EQ(mirrored.ys, 2);
  EXPECT_FLOAT_EQ(mirrored.sc, 5);
  EXPECT_FLOAT_EQ(mirrored.sr, 35);
  EXPECT_EQ(mirrored.w, 40);
  EXPECT_EQ(mirrored.h, 40);
  // A rectangle that starts left of the image moves to its edge.
  const Win left = win({2, 0, 0, 2, 100, 50}, {0, 0, 300, 300});
  EXPECT_FLOAT_EQ(left.sc, -0.5f);
  EXPECT_EQ(left.dc, 99);
  EXPECT_EQ(left.w, 202);
  EXPECT_EQ(left.dr, 49);
  EXPECT_EQ(left.h, 252);
  const Win past = win({2, 0, 0, 2, 100, 50}, {0, 0, 50, 300});
  EXPECT_EQ(past.dc, 51);
  EXPECT_EQ(past.w, 0);
}

TEST(ImageWindow, GridTilesAndVisibility) {
  EXPECT_TRUE(vp::grid_tiles(0.05f, 0, 0, 1000, 10).whole);
  const auto g = vp::grid_tiles(0.01f, 5, 7, 1000, 10);
  ASSERT_FALSE(g.whole);
  std::vector<int> widths;
  for (const auto& t : g.tiles) {
    widths.push_back(t[2] - t[0] + 1);
    EXPECT_EQ(t[1], 7);
    EXPECT_EQ(t[3], 16);
  }
  EXPECT_EQ(widths, (std::vector<int>{204, 204, 204, 204, 184}));
  EXPECT_EQ(g.tiles.front()[0], 5);
  EXPECT_EQ(g.tiles.back()[2], 1004);
  EXPECT_TRUE(vp::grid_tiles(0.00001f, 0, 0, 1000, 10).tiles.empty());  // a tile under one pixel

  const double t[6] = {2, 0, 0, -2, 10, 100};
  const int in[4] = {0, 0, 50, 70}, out[4] = {0, 0, 5, 5};
  int visible = -1;
  vp::IMGVIS(t, in, 20, 20, visible);
  EXPECT_EQ(visible, 1);
  vp::IMGVIS(t, out, 20, 20, visible);
  EXPECT_EQ(visible, 0);
}

TEST(ImageWindow, RotatedTransformationsAreRefused) {
  const double t[6] = {1, 0.5, -0.5, 1, 0, 0};
  const int r[4] = {0, 0, 9, 9};
  const std::string blank(128, ' ');
  struct Case {
    void (*draw)(const int&, std::string_view, const int&, const int&, const int&, const int&, const int&,
                 const double*, const int*, std::string_view, std::string_view, int&);
    const char* text;
  };
  const Case cases[] = {
      {vp::ROWDSP, "Cannot display image img.rs because the map transformation involves rotation."},
      {vp::BLKDSP, "Cannot display image img.rs because the map transformation involves rotation."},
      {vp::GRDDSP, "Cannot display grid img.rs because the map transformation involves rotation."},
  };
  for (const auto& c : cases) {
    MessageCapture messages;
    int status = 0;
    c.draw(2, "img.rs    ", 0, 1, 0, 0, 0, t, r, blank, blank, status);
    EXPECT_EQ(status, -2);
    EXPECT_TRUE(messages.contains(c.text)) << messages.text();
  }
  MessageCapture messages;
  int status = 0;
  vp::IMGPLT(2, "img.rs", 0, 1, 0, 0, 0, t, 100, r, blank, blank, status);
  EXPECT_EQ(status, -2);
  EXPECT_TRUE(messages.contains("Cannot plot image img.rs because the map transformation involves rotation."));
}

class ImageReplay : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vok::pgecmn.values[1] = 100.0;
    vok::pgecmn.values[2] = 100.0;
  }
  void TearDown() override {
    for (int c : channels) vok::cpclosC(c);
    KernelTest::TearDown();
  }
  void create(const std::string& name) { ASSERT_EQ(vp::capture_create((dir / name)), 0); }
  int read_channel(const std::string& name) {
    int chan = 0;
    float state[8], block[220];
    EXPECT_EQ(vok::cpopenC(&chan, (dir / name).c_str(), 1, state, block), 0);
    channels.push_back(chan);
    return chan;
  }
  int next_opcode(int chan) {
    std::vector<std::int32_t> v(4096);
    int op = -1, ni = 0, nr = 0;
    vok::cpreadC(chan, &op, &ni, &nr, v.data(), 4096);
    return op;
  }
  // A group after the 930 record, then a record 100.
  void journal_with(bool draped, std::array<double, 6> t = {1, 0, 0, -1, 10, 20}) {
    create("src");
    raw(930, {});
    if (draped) {
      ASSERT_EQ(vp::img_write_drape_marker(), 1);
    } else {
      ASSERT_EQ(vp::img_write_transform(t.data()), 1);
    }
    const double box[4] = {10, 17, 14, 20};
    ASSERT_EQ(vp::img_write_box(box), 1);
    ASSERT_EQ(vp::img_write_size(3, 4), 1);
    ASSERT_EQ(vp::img_write_colour(0, 0), 1);
    for (int r = 0; r < 3; ++r) {
      ASSERT_EQ(vp::img_write_row(std::vector<std::int32_t>{1, 2, 3, 4}), 1);
      if (draped) {
        const float xy[2] = {1, 2};
        ASSERT_EQ(vp::img_write_drape(-1, 1, xy), 1);
      }
    }
    ASSERT_EQ(vp::img_write_end(), 1);
    raw(100, {1});
    vp::capture_close();
  }
  testkit::TempDir dir{"vplib-image-replay-"};
  std::vector<int> channels;
};

TEST_F(ImageReplay, SkipCopyAndTheDrapedImage) {
  const double id[6] = {1, 0, 0, 1, 0, 0};
  for (bool draped : {false, true}) {
    SCOPED_TRACE(draped);
    journal_with(draped);
    // Mode 0 skips, mode 2 copies without drawing: both leave the channel
    // behind the group.
    for (int mode : {0, 2}) {
      const int chan = read_channel("src");
      ASSERT_EQ(next_opcode(chan), 930);
      if (mode == 2) create("copy");
      int status = 99;
      vp::IMGRPL(mode, chan, id, 0, status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(next_opcode(chan), 100);
      if (mode == 2) {
        vp::capture_close();
        const int copy = read_channel("copy");
        // The image-begins record, then the group.
        EXPECT_EQ(next_opcode(copy), 930);
        EXPECT_EQ(next_opcode(copy), 931);
      }
    }
    // A draped image is never drawn: its records are passed over.
    if (draped) {
      const int chan = read_channel("src");
      ASSERT_EQ(next_opcode(chan), 930);
      int status = 99;
      vp::IMGRPL(1, chan, id, 0, status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(next_opcode(chan), 100);
    }
    for (int c : channels) vok::cpclosC(c);
    channels.clear();
  }
}

TEST_F(ImageReplay, NotAnImageAndTheVisibilityTest) {
  journal_with(false);
  const double id[6] = {1, 0, 0, 1, 0, 0};
  int chan = read_channel("src");
  int status = 0;
  // Positioned at the 930: no image transformation, the channel put back.
  vp::IMGRPL(1, chan, id, 0, status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(next_opcode(chan), 930);
  vp::PICMCH(0);
  vp::IMGRPL(5, chan, id, 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(next_opcode(chan), 100);
  EXPECT_EQ(vp::VALPIC(7), 1);
}

// A rotated image is refused before it is opened; the replay goes on behind
// its group, not with its size, colour and row records.
TEST_F(ImageReplay, ARefusedDrawingPassesOverItsGroup) {
  journal_with(false, {1, 0.5, -0.5, -1, 10, 20});
  const double id[6] = {1, 0, 0, 1, 0, 0};
  for (int mode : {1, 4}) {
    SCOPED_TRACE(mode);
    const int chan = read_channel("src");
    ASSERT_EQ(next_opcode(chan), 930);
    MessageCapture messages;
    int status = 0;
    vp::IMGRPL(mode, chan, id, 0, status);
    EXPECT_EQ(status, -3);
    EXPECT_TRUE(messages.contains("because the map transformation involves rotation.")) << messages.text();
    EXPECT_EQ(next_opcode(chan), 100);
  }
}
