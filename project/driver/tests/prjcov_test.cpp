// Projecting a coverage's arcs: output arcs cut at the horizon and around
// failed points, runs of 500 points that join without a gap, densifying in
// the input units, and the attribute records that follow the new numbers.
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "prj_test_util.hpp"
#include "driver/driver.hpp"
#include "driver/prjcov.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmbase/vfile.hpp"
#include "vmfix/vmfix.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

constexpr const char* kFixture = R"(
workspace ws
coverage ws/geo precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 10 10, 20 10, 30 10
  arc 2 from=2 to=3 left=0 right=0 : 170 10, 175 10, 185 10, 190 10
  arc 3 from=3 to=4 left=0 right=0 : 10 10, 11 10, 12 95, 13 10, 14 10
  arc 4 from=4 to=5 left=0 right=0 : 0 0, 11.99 0
  table aat
    item NAME C 10 10 -1
    rec FNODE#=1 TNODE#=2 LENGTH=20.5 NAME="first"
    rec FNODE#=2 TNODE#=3 LENGTH=20 NAME="second"
    rec FNODE#=3 TNODE#=4 LENGTH=4 NAME="third"
    rec FNODE#=4 TNODE#=5 LENGTH=11.99 NAME="fourth"
coverage ws/merc precision=single
  tic 1 0 0
)";

class CoverageTest : public prjtest::PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    ws_ = std::make_unique<vmfix::TempWorkspace>(kFixture);
    ASSERT_TRUE(ws_->ok()) << ws_->error();
    for (int side : {1, 2}) {
      prj::PRJDIR(side);
      vm::PRJ_SET_CMD1(side);
      prj::ProjectionDefinition def;
      ASSERT_EQ(parse(side == 1 ? "PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n"
                                : "PROJECTION MERCATOR\nPARAMETERS\n0 0 0\n0 0 0\n0\n0\n",
                      def),
                0);
      int st = 0;
      prj::PRJINI(def, side, st);
    }
    vm::PRJ_SET_CMD1(1);
    prj::PRJDIR(1);
    prj::reset_output_arcs();
    int st = 0;
    vm::ARCOPN(in_, vm::CFStr(ws_->operator/("ws/geo")), 1, 1, st);
    ASSERT_EQ(st, 0);
    vm::ARCCRE(out_, vm::CFStr(ws_->operator/("ws/merc")), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    prj::PRJAAC();
    if (in_ > 0) vm::ARCCLS(in_);
    if (out_ > 0) vm::ARCCLS(out_);
    ws_.reset();
    PrjTest::TearDown();
  }
  // Output arc n as its points.
  std::vector<std::array<double, 2>> output_arc(int n) {
    auto rec = std::make_unique<vm::ArcRecord>();
    int st = 0;
    vm::ARCRDR(out_, n, *rec, st);
    EXPECT_EQ(st, 0) << n;
    std::vector<std::array<double, 2>> pts;
    for (int i = 0; st == 0 && i < rec->n; ++i) pts.push_back({rec->xy[2 * i], rec->xy[2 * i + 1]});
    return pts;
  }
  static double merc_x(double lon) { return 6378206.4 * lon * kDeg; }

  std::unique_ptr<vmfix::TempWorkspace> ws_;
  int in_ = 0, out_ = 0;
};

TEST_F(CoverageTest, ArcsAreCutAtTheHorizonAndAroundFailedPoints) {
  struct Case {
    int status;
    std::vector<int> counts;  // points of the output arcs this input arc gives
  };
  const std::vector<Case> cases{{0, {3}}, {0, {2, 2}}, {-1, {2, 2}}};
  int next = 1;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    std::array<double, 4> extent{};
    int st = 99;
    prj::PRJCOV(in_, out_, -1, -1, extent, st);
    EXPECT_EQ(st, cases[k].status) << "arc " << k + 1;
    ASSERT_EQ(prj::output_arcs(), next - 1 + static_cast<int>(cases[k].counts.size())) << "arc " << k + 1;
    for (int count : cases[k].counts) EXPECT_EQ(output_arc(next++).size(), static_cast<std::size_t>(count));
    if (k == 0) {
      EXPECT_NEAR(extent[0], merc_x(10), 1e-3);
      EXPECT_NEAR(extent[2], merc_x(30), 1e-3);
    }
  }
  // The seam arc: the second piece starts on the other side of the map.
  EXPECT_NEAR(output_arc(2)[0][0], merc_x(170), 2.0);  // stored in single precision
  EXPECT_NEAR(output_arc(3)[0][0], merc_x(-175), 2.0);
}

TEST_F(CoverageTest, LongArcsAreWrittenInRunsThatJoin) {
  // Densified in the input units to 1200 points.
  prj::prjcmn.Ideni[1] = 1;
  prj::prjcmn.Densif[1] = 0.01;
  std::array<double, 4> extent{};
  int st = 0;
  auto skip = std::make_unique<vm::ArcRecord>();
  for (int k = 0; k < 3; ++k) vm::ARCRD(in_, st, *skip, st);
  prj::PRJCOV(in_, out_, -1, -1, extent, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(prj::output_arcs(), 3);
  const auto a = output_arc(1), b = output_arc(2), c = output_arc(3);
  EXPECT_EQ(a.size(), 500u);
  EXPECT_EQ(b.size(), 500u);
  EXPECT_EQ(c.size(), 202u);  // 1200 points, two of them shared
  // Each arc begins where the one before ended: no segment is lost.
  EXPECT_EQ(a.back(), b.front());
  EXPECT_EQ(b.back(), c.front());
  EXPECT_NEAR(c.back()[0], static_cast<float>(merc_x(11.99)), 1.0);
  EXPECT_NEAR(extent[2], merc_x(11.99), 1e-3);
}

TEST_F(CoverageTest, AttributesFollowTheNewArcNumbers) {
  int st = 0;
  prj::PRJAAT(vm::CFStr(ws_->operator/("ws/geo")), vm::CFStr(ws_->operator/("ws/merc")), st);
  ASSERT_EQ(st, 0) << messages_.text();
  std::array<double, 4> extent{};
  prj::PRJCOV(in_, out_, -1, -1, extent, st);  // one output arc
  prj::PRJCOV(in_, out_, -1, -1, extent, st);  // two output arcs
  prj::PRJAAC();
  int ch = 0;
  vm::MERCAT(vm::CFStr(ws_->operator/("ws/merc")), 2, vm::CFStr(""), 0, ch, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm::MERINF(ch, 6), 3);
  int len[4], name[4], id[4], ans = 0;
  vm::MEREXI(ch, vm::CFStr("LENGTH"), len, ans);
  EXPECT_EQ(len[1], 4) << "LENGTH in single precision";
  vm::MEREXI(ch, vm::CFStr("NAME"), name, ans);
  vm::MEREXI(ch, vm::CFStr("GEO#"), id, ans);  // copied from the input table
  ASSERT_EQ(ans, 1);
  const int reclen = vm::MERINF(ch, 2);
  struct Want {
    int rec;
    double length;
    const char* name;
  };
  for (const Want& w : {Want{1, 20.5, "first"}, Want{2, 20, "second"}, Want{3, 20, "second"}}) {
    std::vector<char> buf(static_cast<std::size_t>(reclen));
    vm::MERGET(ch, w.rec, buf.data(), st);
    ASSERT_EQ(st, 0);
    double v = 0;
    char txt[321];
    vm::FStr t(txt, 320);
    vm::MERDEC(buf.data(), reclen, len[0], len[1], len[2], len[3], v, t, st);
    EXPECT_NEAR(v, w.length, 1e-3) << w.rec;
    vm::MERDEC(buf.data(), reclen, name[0], name[1], name[2], name[3], v, t, st);
    EXPECT_EQ(std::string(t.trimmed()), w.name) << w.rec;
    vm::MERDEC(buf.data(), reclen, id[0], id[1], id[2], id[3], v, t, st);
    EXPECT_EQ(v, w.rec);
  }
  vm::MERCLS(ch);
}

TEST_F(CoverageTest, MeasuresArePercentagesAlongTheInputArc) {
  int m1 = 0, m2 = 0, st = 0;
  vm::VCREAT(vm::CFStr(dir_ + "/m1"), 0, 0, 0, 0, 0, m1, st);
  ASSERT_EQ(st, 0);
  vm::VCREAT(vm::CFStr(dir_ + "/m2"), 0, 0, 0, 0, 0, m2, st);
  ASSERT_EQ(st, 0);
  std::array<double, 4> extent{};
  prj::PRJCOV(in_, out_, m1, m2, extent, st);  // 10 10, 20 10, 30 10
  ASSERT_EQ(st, 0);
  std::array<std::int32_t, 2> head{};
  int len = 0;
  vm::VREADR(m1, 1, head.data(), 2, len, st);
  EXPECT_EQ(head, (std::array<std::int32_t, 2>{1, 1}));
  std::array<float, 3> m{};
  vm::VREADR(m2, 1, m.data(), 3, len, st);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(m, (std::array<float, 3>{0, 50, 100}));
  vm::VCLOSE(m1, st);
  vm::VCLOSE(m2, st);
}

TEST_F(CoverageTest, MissingTablesAndUnreadableArcs) {
  int st = 0;
  prj::PRJAAT(vm::CFStr(ws_->operator/("ws/none")), vm::CFStr(ws_->operator/("ws/merc")), st);
  EXPECT_EQ(st, -1);
  std::array<double, 4> extent{};
  auto skip = std::make_unique<vm::ArcRecord>();
  for (int k = 0; k < 4; ++k) vm::ARCRD(in_, st, *skip, st);
  prj::PRJCOV(in_, out_, -1, -1, extent, st);
  EXPECT_EQ(st, -2);
}

TEST_F(CoverageTest, SixtiethsOfTheOutputAxesBecomeOne) {
  prj::prjcmn.Affine[2] = {60.004, 0, 0.0166, 0, 59.5, 1};
  prj::prjcmn.Affinv[2] = {0.016666666666666666, 0, 0, 0, 0.1, 0};
  prj::PRJU60();
  EXPECT_EQ(prj::prjcmn.Affine[2], (std::array<double, 6>{1, 0, 1, 0, 59.5, 1}));
  EXPECT_EQ(prj::prjcmn.Affinv[2], (std::array<double, 6>{1, 0, 0, 0, 0.1, 0}));
}

}  // namespace
