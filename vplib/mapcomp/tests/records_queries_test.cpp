#include <gmock/gmock.h>

#include "mapcomp_fixture.hpp"
#include "driver/driver.hpp"
#include "voklib/page_state.hpp"

namespace {

using ::testing::HasSubstr;

TEST_F(MapComp, StartUpHasOnlyTheDisplayCanvasAndUndefinedExtents) {
  EXPECT_EQ(vp::VALCAN(1), 20);
  EXPECT_EQ(vp::VALCAN(2), 1);
  EXPECT_EQ(vp::VALCAN(3), 1);
  EXPECT_EQ(vp::VALCAN(4), 1);
  EXPECT_EQ(vp::VALCAN(5), 9999);
  EXPECT_EQ(vp::VALCAN(6), 1);
  EXPECT_EQ(vp::VALCAN(7), 2);
  for (int code : {9, 10}) EXPECT_EQ(mc::map_value(code), 9.99e35) << code;
  for (int code : {11, 12}) EXPECT_EQ(mc::map_value(code), -9.99e35) << code;
  EXPECT_EQ(mc::gracmn.w[1].extent, mc::kUndefinedBox);
  // Class 2 is the symbol windows' page canvas class.
  int type = 0;
  mc::CANGUI(2, type);
  EXPECT_EQ(type, 1);
  // The other libraries' entries answer from these records.
  EXPECT_EQ(prj::VALMAP(13), mc::map_value(13));
  int status = 1;
  mc::PGECHK(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(vok::VALPGE(2), 10.0);
  EXPECT_EQ(vok::VALPGE(3), 7.5);
}

TEST_F(MapComp, WithoutADisplayTheDisplayCanvasIsNotCounted) {
  open_device("cm=2.54,width=1000,height=750,number=1");
  EXPECT_EQ(vp::VALCAN(4), 0);
}

TEST_F(MapComp, FlagsReadAsOneAndPageSizeModeHasTwoCodes) {
  map().clipping = 5;
  map().image = 5;
  EXPECT_EQ(mc::map_value(16), 1.0);
  EXPECT_EQ(mc::map_value(22), 1.0);
  int status = 1;
  mc::PGECHK(status);
  page().size_mode = 2;
  EXPECT_EQ(mc::page_value(21), mc::page_value(15));
  float v = 0;
  mc::VALPGS(2, v);
  EXPECT_EQ(v, 10.0f);
}

TEST_F(MapComp, VisibleExtentIsTheMapLimitsInMapUnitsWithoutClipping) {
  map_of({0, 0, 1000, 500}, {0, 0, 7, 7}, 4);
  const double clipped = mc::map_value(12);
  EXPECT_DOUBLE_EQ(clipped, 500.0);
  mc::MAPCLP(0);
  // The limits are square, the extent is not.
  EXPECT_NEAR(mc::map_value(12), 1000.0, 1e-9);
  EXPECT_NEAR(mc::map_value(9), 0.0, 1e-9);
}

struct BadCode {
  const char* what;
  int code;
  const char* message;
};

class BadCodes : public MapComp, public ::testing::WithParamInterface<BadCode> {};

TEST_P(BadCodes, EndTheProgramWithTheRoutinesMessage) {
  const BadCode& c = GetParam();
  const std::string what = c.what;
  EXPECT_THROW(
      {
        if (what == "VALMAP") prj::VALMAP(c.code);
        else if (what == "VALPGE") vok::VALPGE(c.code);
        else if (what == "VALCAN") vp::VALCAN(c.code);
        else vp::VALHC(c.code);
      },
      vm::base::ProcessExit);
  EXPECT_THAT(messages.text(), HasSubstr(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Queries, BadCodes,
    ::testing::Values(BadCode{"VALMAP", 0, "BAD KINFO (VALMAP)"}, BadCode{"VALMAP", 43, "BAD KINFO (VALMAP)"},
                      BadCode{"VALPGE", 22, "BAD KINFO (VALPGE)"}, BadCode{"VALCAN", 8, "BAD KINFO (VALCAN)"},
                      BadCode{"VALHC", 0, "Bad option code"}, BadCode{"VALHC", 7, "Bad option code"}));

TEST_F(MapComp, HardcopyValuesReadTheirWords) {
  mc::hccmn = {11, 9999, 33, 44, 0, 6};
  const int want[] = {1, 0, 11, 9999, 33, 44};
  for (int o = 1; o <= 6; ++o) EXPECT_EQ(vp::VALHC(o), want[o - 1]) << o;
  mc::hccmn = {};
}

TEST_F(MapComp, NewCanvasTakesTheHighestNumberedCanvasOfItsClass) {
  mc::cancmn.cls[3] = 5;
  mc::cancmn.cls[7] = 5;
  mc::cancmn.cls[9] = 5;
  mc::mapcmn.w[3].scale = 100;
  mc::mapcmn.w[7].scale = 700;
  mc::mapcmn.w[7].drawing_units = 4;
  mc::pgecmn.w[7].size_mode = 1;
  mc::pgecmn.w[9].extent = {1, 2, 3, 4};
  mc::TRNCPY(9);
  EXPECT_EQ(mc::mapcmn.w[9].scale, 700);
  EXPECT_EQ(mc::mapcmn.w[9].drawing_units, 1);  // not copied
  EXPECT_EQ(mc::pgecmn.w[9].extent, (mc::BoxF{1, 2, 3, 4}));
  EXPECT_EQ(mc::pgecmn.w[9].size_mode, 1);  // a map canvas class copies it
  mc::CANUNI(5, 1);
  mc::TRNCPY(9);
  EXPECT_EQ(mc::pgecmn.w[9].size_mode, 2);  // a page canvas class sets it explicit
  // A class with no other canvas changes nothing; a free canvas neither.
  mc::cancmn.cls[12] = 6;
  mc::mapcmn.w[12].scale = 5;
  mc::TRNCPY(12);
  EXPECT_EQ(mc::mapcmn.w[12].scale, 5);
  mc::TRNCPY(13);
  EXPECT_EQ(mc::mapcmn.w[13].scale, 1.0);
}

TEST_F(MapComp, ClearingAWindowKeepsItsDeviceSizeAndMapIniKeepsOtherMatrices) {
  mc::pgecmn.w[4].device = {3, 4};
  mc::pgecmn.w[4].size = {1, 1};
  mc::mapcmn.w[4].scale = 9;
  mc::mapcmn.w[4].clip_override_flag = 1;
  mc::TRNCLR(4);
  EXPECT_EQ(mc::pgecmn.w[4].device, (std::array<float, 2>{3, 4}));
  EXPECT_EQ(mc::pgecmn.w[4].size, (std::array<float, 2>{0, 0}));
  EXPECT_EQ(mc::mapcmn.w[4].scale, 1.0);
  EXPECT_EQ(mc::mapcmn.w[4].clip_override_flag, 1);
  mc::trncmn.forward[5] = {2, 0, 0, 2, 1, 1};
  mc::trncmn.forward[1] = {3, 0, 0, 3, 1, 1};
  mc::MAPINI();
  EXPECT_EQ(mc::trncmn.forward[5], (mc::Matrix{2, 0, 0, 2, 1, 1}));
  EXPECT_EQ(mc::trncmn.forward[1], mc::kIdentity);
  EXPECT_EQ(mc::mapcmn.w[4].clip_override_flag, 0);
}

TEST_F(MapComp, RecordingHoldsNestAndReachTheJournalWriter) {
  int held = 0;
  vp::PLTHLD(1);
  vp::PLTHLD(7);
  vp::PLTHLD(0);
  EXPECT_EQ(vok::PLTQHL(held), 1);
  vp::PLTHLD(0);
  EXPECT_EQ(vok::PLTQHL(held), 0);
  vp::PLTHLD(0);  // not below zero
  EXPECT_EQ(mc::metafl.holds, 0);
  vp::PLTHLD(1);
  vp::PLTHLD(1);
  vp::PLTRHL();
  EXPECT_EQ(vok::PLTQHL(held), 0);
  mc::metafl.name = "/tmp/plotfile";
  std::string name;
  mc::PLTGNM(name, 4);
  EXPECT_EQ(name, "/tmp");
  mc::PLTGNM(name, 20);
  EXPECT_EQ(name, "/tmp/plotfile       ");
  mc::metafl.drawn = 1;
  int drawn = 0;
  mc::PLTQD2(drawn);
  EXPECT_EQ(drawn, 1);
}

}  // namespace
