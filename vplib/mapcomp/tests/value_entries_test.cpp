// The entries that take values, the map boxes of the current canvas and the
// quadtree failure mark.
#include "mapcomp/value_entries.hpp"

#include <memory>

#include "mapcomp_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "vplib/displaylist/display_list.hpp"

namespace {

class ValueEntries : public MapComp {};

TEST_F(ValueEntries, SinglesAreRoundedAndDoublesKept) {
  mc::maplmtC(0.1, 1.1, 8.1, 6.1);
  EXPECT_EQ(map().limits, (mc::BoxF{0.1f, 1.1f, 8.1f, 6.1f}));
  mc::pgesizC(10.1, 7.6);
  EXPECT_EQ(page().size, (std::array<float, 2>{10.1f, 7.6f}));
  mc::pgeextC(0.1, 0.2, 9.1, 7.1);
  EXPECT_EQ(page().extent, (mc::BoxF{0.1f, 0.2f, 9.1f, 7.1f}));
  mc::mapposC(1, 10.1, 20.1, 1, 1.1, 2.1);
  EXPECT_EQ(map().given_anchor, (std::array<double, 2>{10.1, 20.1})) << "the map anchor stays double";
  EXPECT_EQ(map().given_page_anchor, (std::array<float, 2>{1.1f, 2.1f}));
  mc::mapextC(0.1, 0.1, 100.1, 50.1);
  EXPECT_EQ(map().extent, (mc::Box{0.1, 0.1, 100.1, 50.1}));
  mc::mapsclC(0.1);
  EXPECT_EQ(map().scale, 0.1);
}

TEST_F(ValueEntries, ClippingFlagIsOneOrZeroThroughTheEntry) {
  mc::mapclpC(5);
  EXPECT_EQ(map().clipping, 1);
  mc::MAPCLP(5);
  EXPECT_EQ(map().clipping, 5);
  mc::mapclpC(0);
  EXPECT_EQ(map().clipping, 0);
}

TEST_F(ValueEntries, QueriesAndStatusesComeBack) {
  EXPECT_EQ(mc::valcanC(5), vp::VALCAN(5));
  EXPECT_EQ(mc::valpgeC(1), mc::page_value(1));
  map_of({0, 0, 100, 50}, {1, 1, 9, 6});
  EXPECT_EQ(mc::valmapC(1), mc::map_value(1));
  EXPECT_EQ(mc::cankurC(1), 0);
  EXPECT_EQ(mc::cunitsC(2), 0);
  int status = -5;
  mc::pgechkC(&status);
  EXPECT_EQ(status, 0);
  const double m[6] = {2, 0, 0, 2, -19, -39};
  double inverse[6] = {};
  EXPECT_EQ(mc::affinvC(m, inverse), 0);
  double product[6] = {};
  mc::mmultC(m, inverse, product);
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(product[i], identity[i], 1e-12) << i;
  const double singular[6] = {1, 2, 2, 4, 0, 0};
  EXPECT_EQ(mc::affinvC(singular, inverse), 1);
}

TEST_F(ValueEntries, CanvasRedrawReopensTheCommandChannel) {
  for (const int canvas : {1, 0, 7}) {
    vm::CMCLOS();
    mc::rdwcanC(canvas);
    EXPECT_TRUE(vm::command_channel_open()) << "canvas " << canvas;
  }
}

TEST_F(ValueEntries, MapLimitsBoxIsTheExtentAndTheFlagComesBack) {
  map_of({0, 0, 100, 50}, {1, 1, 9, 6});
  mc::MAPCLP(0);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  mc::GETMAPL(x1, y1, x2, y2);
  // The extent itself; the limits taken back to map units would be 62.5 high.
  EXPECT_NEAR(x2 - x1, 100.0, 1e-9);
  EXPECT_NEAR(y2 - y1, 50.0, 1e-9);
  EXPECT_EQ(map().clipping, 0) << "off again afterwards";
  mc::MAPCLP(3);
  mc::GETMAPL(x1, y1, x2, y2);
  EXPECT_EQ(map().clipping, 1) << "any non-zero flag comes back as 1";
}

TEST_F(ValueEntries, DeviceBoxCoversMoreThanTheMapLimits) {
  map_of({0, 0, 100, 50}, {1, 1, 9, 6});
  double box[4] = {};
  mc::GETMAPE(box);
  // The map limits taken back to map units, beside the device area's box.
  const double f = mc::map_value(1), dx = mc::map_value(2), dy = mc::map_value(3);
  const mc::BoxF lim = map().limits;
  EXPECT_LT(box[0], (lim[0] - dx) / f);
  EXPECT_LT(box[1], (lim[1] - dy) / f);
  EXPECT_GT(box[2], (lim[2] - dx) / f);
  EXPECT_GT(box[3], (lim[3] - dy) / f);
}

TEST(QuadtreeMark, AnswersOnceAfterAFailure) {
  EXPECT_EQ(mc::QFailed(), 0);
  mc::QSetFailed();
  EXPECT_EQ(mc::QFailed(), 1);
  EXPECT_EQ(mc::QFailed(), 0);
}

// The mark is the display list's quadtree's own: a quadtree routine called
// with a missing argument raises it for QFailed, and a display-list
// operation after it is no failure for that.
TEST(QuadtreeMark, IsRaisedByTheDisplayListsQuadtreeRoutines) {
  vm::base::testing::MessageCapture messages;
  EXPECT_EQ(mc::QFailed(), 0);
  EXPECT_EQ(vp::QFind(nullptr, 1), nullptr);
  EXPECT_TRUE(messages.contains("QFind: quad argument is NULL pointer")) << messages.text();
  EXPECT_EQ(mc::QFailed(), 1);
  EXPECT_EQ(mc::QFailed(), 0);
  std::unique_ptr<vp::DisplayList> list = vp::CreateDisplayList({0, 0, 100, 100}, 2);
  ASSERT_TRUE(list);
  vp::QSetAllSelections(&list->root, 2);  // neither TRUE nor FALSE
  auto f = std::make_unique<vp::FeatureEntry>();
  f->recno = 1;
  f->ymin = f->xmin = 1;
  f->ymax = f->xmax = 2;
  f->commands = {4, 0};
  EXPECT_EQ(vp::InsertFeature(list.get(), std::move(f)), 1);
  EXPECT_EQ(mc::QFailed(), 1);
  EXPECT_EQ(mc::QFailed(), 0);
  EXPECT_EQ(vp::SelectFeature(list.get(), 1), 1);
  EXPECT_EQ(mc::QFailed(), 0);
}

}  // namespace
