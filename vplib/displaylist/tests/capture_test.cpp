/*
 * Drives the capture through its public calls with a host made of small lambdas, so no window
 * system is needed. The usual path is cap_init, a layer, a coverage, then features opened, fed
 * with drawing commands and closed, after which the tests look at the packed entry in the
 * coverage's number index. The capture state and the host are global to the process, so the
 * fixture sets the host up before each test and clears both afterwards.
 */
#include "vplib/displaylist/capture.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "messages.hpp"

namespace {

class Capture : public ::testing::Test {
 protected:
  // The host is emptied first, so no hook from elsewhere remains. The fixed 500 by 400 window is
  // what the raster sizes in the first test are multiples of.
  void SetUp() override {
    vp::capture_host() = {};
    vp::capture_host().window_size = [](int& w, int& h) { w = 500, h = 400; };
    vp::capture_host().set_capture_mode = [this](int on) { mode.push_back(on); };
    vp::capture_host().set_capture_feature = [this](int on) { started += on; };
  }
  // The hooks hold this fixture's address, so they are removed before the object goes away.
  void TearDown() override {
    vp::cap_clist_free();
    vp::capture_host() = {};
  }
  // A capture with one layer and one coverage open.
  void open(int scale = 2) {
    // The order matters: a layer is refused without a capture, and a coverage without a layer. A
    // failed ASSERT leaves only this helper, not the calling test.
    vp::cap_init(scale, {0, 0, 1000, 1000});
    int number = 0, status = -1;
    vp::cap_clist_init("roads", 2, 2, "ALL", number, status);
    ASSERT_EQ(status, 0);
    vp::cap_cov_start("/data/roads", "", status);
    ASSERT_EQ(status, 0);
  }
  // Borrows the newest coverage of the newest layer; both must exist, so it cannot be used once
  // the capture is released.
  const vp::DisplayList* list() const { return vp::capture_state().list.back()->covers.back()->list.get(); }
  std::vector<int> mode;
  int started = 0;
};

TEST_F(Capture, RasterSizeAndFactorFollowTheWindowAndTheExtent) {
  struct Case {
    int scale;
    std::array<double, 4> extent;
    int width, height;
    double factor;
  } cases[] = {
      {2, {0, 0, 1000, 1000}, 1000, 800, 0.8},   // W / H = 1.25 is not below 1: H / height
      {1, {0, 0, 1000, 100}, 500, 400, 0.5},     // wide extent: W / width
      {3, {10, 20, 110, 420}, 1500, 1200, 3.0},  // tall extent: H / height
  };
  // The raster is the window times the scale, and the factor is the smaller of the two ratios, so
  // the whole extent fits. For the second case, 500 / 1000 = 0.5 is taken over 400 / 100 = 4.
  for (const Case& c : cases) {
    vp::cap_init(c.scale, c.extent);
    EXPECT_EQ(vp::capture_state().width, c.width);
    EXPECT_EQ(vp::capture_state().height, c.height);
    EXPECT_DOUBLE_EQ(vp::capture_state().factor, c.factor);
    std::array<double, 4> back{};
    vp::cap_get_extent(back);
    EXPECT_EQ(back, c.extent);
  }
  int status = 0;
  vp::cap_cov_start("/data/roads", "", status);
  EXPECT_EQ(status, -1);  // no cover list entry yet
}

TEST_F(Capture, AFeatureIsPackedWithItsReservedWordsBoxAndLongestSegment) {
  open();
  int status = -1;
  vp::cap_feat_start(12, 0, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(vp::CaptureSimpleCommand(vp::kOpLineColour, 5 << 16), 1);
  const std::vector<std::int32_t> points{10, 20, 13, 24, 40, 24};
  EXPECT_EQ(vp::CaptureMultiPointCommand(vp::kOpPolyline, 3, points), 1);
  vp::cap_feat_end(status);
  ASSERT_EQ(status, 0);
  const vp::FeatureEntry* f = vp::AVLfind(list()->avl.get(), 12);
  ASSERT_TRUE(f);
  // 4 x (1 + 2 + 13) bytes follow the size word: 68 in all.
  EXPECT_EQ(f->commands[0], 64);
  EXPECT_EQ(f->commands.size() * 4, 68u);
  const std::vector<std::int32_t> packed{64, 1, 5 << 16, 7, 3, 10, 20, 13, 24, 40, 24, 0};
  // The colour takes 2 words and the polyline 8, so the packed data ends at index 10. The twelfth
  // word compared is the first reserved one, which must be zero.
  EXPECT_EQ(std::vector<std::int32_t>(f->commands.begin(), f->commands.begin() + 12), packed);
  EXPECT_TRUE(vp::command_area_valid(f->commands));
  // The segments measure 5, from (10, 20) to (13, 24), and 27, from (13, 24) to (40, 24); the
  // longer is kept.
  EXPECT_EQ(f->maxSegment, 27);
  EXPECT_EQ((std::array{f->ymin, f->xmin, f->ymax, f->xmax}), (std::array{20, 10, 24, 40}));

  // A segment from (0, 0) to (3, 4) is 5 long, times the scale when the
  // feature is scaled; a lone point stays 0; opcodes without operands pack
  // alone.
  struct Case {
    int recno, scale_flag;
    bool segment;
    int longest;
  } cases[] = {{13, 0, true, 5}, {14, 1, true, 10}, {15, 0, false, 0}};
  for (const Case& c : cases) {
    vp::cap_feat_start(c.recno, c.scale_flag, status);
    if (c.segment) {
      EXPECT_EQ(vp::CaptureTwoPointCommand(vp::kOpSegment, 0, 0, 3, 4), 1);
    } else {
      EXPECT_EQ(vp::CaptureMultiPointCommand(vp::kOpPolyline, 1, std::vector<std::int32_t>{7, 7}), 1);
      EXPECT_EQ(vp::CaptureSimpleCommand(vp::kOpNone, 99), 1);
    }
    vp::cap_feat_end(status);
    ASSERT_EQ(status, 0);
    const vp::FeatureEntry* e = vp::AVLfind(list()->avl.get(), c.recno);
    ASSERT_TRUE(e) << c.recno;
    EXPECT_EQ(e->maxSegment, c.longest) << c.recno;
    EXPECT_EQ(e->scaleFlag, c.scale_flag);
    EXPECT_TRUE(vp::command_area_valid(e->commands));
  }
  const vp::FeatureEntry* lone = vp::AVLfind(list()->avl.get(), 15);
  EXPECT_EQ(lone->commands[0], 4 * (1 + 5 + 2));
  // The one-point polyline fills words 1 to 4 with its opcode, count and two coordinates, so the
  // next opcode lands at 5. The 99 passed with it is not stored.
  EXPECT_EQ(lone->commands[5], vp::kOpNone);
  EXPECT_EQ(lone->commands[6], 0);
}

TEST_F(Capture, EmptyFeaturesAreDroppedAndARepeatedNumberReleasesTheCapture) {
  open();
  dltest::Messages messages;
  int status = -1;
  vp::cap_feat_start(3, 0, status);
  // This succeeds because a feature is open, yet it packs nothing, so the feature still counts as
  // empty and ends with status 0.
  EXPECT_EQ(vp::CaptureAddCommand(), 1);
  vp::cap_feat_end(status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(list()->avl);
  // Without an open feature nothing is recorded.
  EXPECT_EQ(vp::CaptureSimpleCommand(vp::kOpLineWidth, 2), 0);
  EXPECT_EQ(vp::CaptureAddCommand(), 0);
  vp::cap_feat_end(status);
  EXPECT_EQ(status, -1);

  // The first pass stores feature 4 and the second is refused by the index. The status checked
  // below is that of the last cap_feat_end, which also gives up the whole capture.
  for (int k = 0; k < 2; ++k) {
    vp::cap_feat_start(4, 0, status);
    vp::CaptureTwoPointCommand(vp::kOpSegment, 1, 1, 2, 2);
    vp::cap_feat_end(status);
  }
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(messages.has("AVLinsert: Already in tree"));
  EXPECT_TRUE(messages.has("InsertFeature failed in cap_feat_end"));
  EXPECT_TRUE(vp::capture_state().list.empty());
  // Released: a new layer needs a new capture.
  int number = 0;
  vp::cap_clist_init("roads", 2, 2, "ALL", number, status);
  EXPECT_EQ(status, -1);
}

TEST_F(Capture, LayersAreNumberedDroppedAndTheirCoversFoundAgain) {
  open();
  int number = 0, status = -1;
  vp::cap_cov_env();
  // mode has collected values since SetUp, so open() and cap_cov_env together switch the mode on
  // once and off once.
  EXPECT_EQ(mode, (std::vector<int>{1, 0}));
  vp::cap_clist_init("rivers", 6, 6, "", number, status);
  EXPECT_EQ(number, 2);
  vp::cap_clist_drop();
  EXPECT_EQ(vp::capture_state().list.size(), 1u);
  vp::cap_clist_drop();  // one level only
  EXPECT_EQ(vp::capture_state().list.size(), 1u);
  // The dropped layer's number is free again, so this one is also 2.
  vp::cap_clist_init("lakes", 3, 3, "ALL", number, status);
  EXPECT_EQ(number, 2);

  vp::cap_cov_exists("/data/roads", 2, "", status);
  EXPECT_EQ(status, 0);
  vp::cap_cov_exists("/data/roads", 3, "", status);
  EXPECT_EQ(status, 1);
  // Reopening makes the roads coverage current although lakes is the newest layer; feature 8 must
  // therefore turn up in the first layer's list.
  vp::cap_cov_reopen("/data/roads", 2, "", status);
  ASSERT_EQ(status, 0);
  vp::cap_feat_start(8, 0, status);
  vp::CaptureTwoPointCommand(vp::kOpSegment, 1, 1, 9, 9);
  vp::cap_feat_end(status);
  EXPECT_EQ(status, 0);
  const vp::DisplayList* roads = vp::capture_state().list.front()->covers.front()->list.get();
  EXPECT_TRUE(vp::AVLfind(roads->avl.get(), 8));

  // Renumbering through the alias channel, then erasing one feature.
  vp::cap_feat_renumber("/data/roads", 2, "", 10, [](int i) { return i == 8 ? 80 : 0; });
  EXPECT_FALSE(vp::AVLfind(roads->avl.get(), 8));
  int drawn = 0;
  // Installed this late so that only drawing done by the deletion is counted, and only for feature
  // 80 with kind 2.
  vp::capture_host().draw_feature_tree = [&](const vp::FeatureTree* t, int kind) {
    drawn += t && t->feature->recno == 80 && kind == 2;
  };
  vp::cap_feat_delete("/data/roads", 2, "", 80);
  EXPECT_EQ(drawn, 1);
  // Feature 80 was the last entry, and an index without entries is a null root.
  EXPECT_FALSE(roads->avl);
}

}  // namespace
