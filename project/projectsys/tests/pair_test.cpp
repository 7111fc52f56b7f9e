#include <gmock/gmock.h>

#include "prj_test_util.hpp"
#include "vmbase/prjsup.hpp"

namespace {

using prj::prjcmn;
using prj::ProjectionDefinition;
using prjtest::PrjTest;

class PairTest : public PrjTest {};

TEST_F(PairTest, SwitchedOffSidesMakeThePairInactive) {
  EXPECT_EQ(prj::VALPRJ(1, 1), 0);  // an untouched record is geographic on both sides
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  EXPECT_EQ(prj::VALPRJ(1, 1), -1);
  EXPECT_EQ(prj::VALPRJ(1, 5), -1);
  EXPECT_EQ(prj::VALPRJ(2, 2), 0);
  EXPECT_EQ(prjcmn.Namfil[1], "OFF");
  EXPECT_EQ(prjcmn.Pparm[2][2], 1.0);

  ProjectionDefinition utm;
  utm.Sys = 1;
  utm.Zone = 11;
  utm.Sphere = 8;
  int st = 1;
  prj::PRJINI(utm, 1, st);
  ProjectionDefinition geo;
  geo.Sys = 0;
  geo.Iunit = 4;
  prj::PRJINI(geo, 2, st);
  prj::PRJSET("a.prj", 1);
  EXPECT_EQ(prj::VALPRJ(1, 1), -1);  // side 2 is still named OFF
  prj::PRJSET("b.prj", 2);
  EXPECT_EQ(prj::VALPRJ(1, 1), 1);
  EXPECT_EQ(prj::VALPRJ(1, 2), 11);
  EXPECT_EQ(prj::VALPRJ(2, 3), 4);
  EXPECT_EQ(prj::VALPRJ(1, 4), 8);
  geo.Sys = 45;
  prj::PRJINI(geo, 2, st);
  EXPECT_EQ(prj::VALPRJ(1, 1), -1);  // UNKNOWN on one side
}

TEST_F(PairTest, BadCodesEndTheProgram) {
  vm::base::testing::ExitTrap trap;
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { prj::PRJSET("x", 3); }, "Must be 1 or 2 (PRJSET)"},
      {[] {
         char name[8];
         prj::PRJNAM(name, 0);
       },
       "Must be 1 or 2 (PRJNAM)"},
      {[] { prj::VALPRJ(3, 1); }, "BAD IDIR (VALPRJ)"},
      {[] { prj::VALPRJ(1, 6); }, "BAD KINFO (VALPRJ)"},
      {[] {
         int st = 0;
         prj::PRJPSW(1);
         prj::PRJSCM(3, 0, 0, "x", st);
       },
       "Bad IOPT code. Must be 1 OR 2."},
      {[] {
         int st = 0;
         prj::PRJSCM(1, 0, 7, "x", st);
       },
       "Bad ITYPE code."},
      {[] {
         int st = 0;
         prj::PRJINI(ProjectionDefinition{}, 0, st);
       },
       "Bad IOPT code. Must be 1 OR 2."},
  };
  for (const auto& [call, message] : cases) {
    messages_.clear();
    EXPECT_THROW(call(), vm::base::ProcessExit) << message;
    EXPECT_TRUE(messages_.contains(message)) << messages_.text();
  }
}

// A bad kind of definition ends the run after the side was named as the one
// being defined: the direction and the side in the base library (which the
// projection section hands back to the parent) are those of the side.
TEST_F(PairTest, BadDefinitionKindEndsWithTheSideNamed) {
  vm::base::testing::ExitTrap trap;
  prjcmn.Flip = 1;
  vm::PRJ_SET_CMD1(1);
  prj::PRJSDY(1, 7);
  int st = 0;
  EXPECT_THROW(prj::PRJSCM(2, 0, 7, "x", st), vm::base::ProcessExit);
  EXPECT_TRUE(messages_.contains("Bad ITYPE code.")) << messages_.text();
  EXPECT_EQ(prjcmn.Flip, 2);
  EXPECT_EQ(vm::PRJ_GET_CMD1(), 2);
  int v = -1;
  prj::PRJGDY(1, v);
  EXPECT_EQ(v, 0);
}

TEST_F(PairTest, NamesAndDirection) {
  prj::PRJSET("/data/a/very/long/coverage/name/prj.adf", 2);
  char name[16];
  prj::PRJNAM(name, 2);
  EXPECT_EQ(std::string(name, 16), "/data/a/very/lon");

  char cname[129];
  prj::prjnamC(cname, 2);
  EXPECT_EQ(std::string(cname), "/data/a/very/long/coverage/name/prj.adf" + std::string(128 - 39, ' '));
  prj::prjsetC(2);
  prj::prjnamC(cname, 2);
  EXPECT_EQ(std::string(cname, 4), "OFF ");

  prjcmn.Flip = 1;
  prj::PRJSDY(1, 7);
  prj::PRJSDY(2, 8);
  prj::PRJDIR(2);
  int v = -1;
  prj::PRJGDY(1, v);
  EXPECT_EQ(v, 0);
  prj::PRJSDY(1, 9);
  prj::PRJDIR(2);  // no change of direction: the words stay
  prj::PRJGDY(1, v);
  EXPECT_EQ(v, 9);
  prj::PRJDIR(1);
  prj::PRJGDY(1, v);
  EXPECT_EQ(v, 0);
  prj::PRJGDR(v);
  EXPECT_EQ(v, 1);

  prj::crschk.Crsnow = 1;
  prj::PRJHZQ(v);
  EXPECT_EQ(v, 1);
  prj::PRJHZR();
  prj::PRJHZQ(v);
  EXPECT_EQ(v, 0);
  prj::PRJPCM(0.5);
  double cm = 0;
  prj::PRJGCM(cm);
  EXPECT_EQ(cm, 0.5);
}

TEST_F(PairTest, InstallingBuildsZoneAndAxisTransformation) {
  struct Case {
    int sys, zone, side, expected_zone;
  } zones[] = {{0, 0, 1, 61}, {0, 0, 2, 61}, {4, 0, 1, 61}, {4, 0, 2, 62}, {1, 0, 2, 0}, {2, 0, 1, 0}, {5, 70, 2, 70}};
  for (const Case& c : zones) {
    ProjectionDefinition d;
    d.Sys = c.sys;
    d.Zone = c.zone;
    int st = 1;
    prj::PRJINI(d, c.side, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(prjcmn.Zone[static_cast<std::size_t>(c.side)], c.expected_zone) << c.sys << " side " << c.side;
    EXPECT_EQ(prjcmn.Flip, c.side);
  }

  struct Axes {
    int flip, quadrant, iunit, side;
    std::array<double, 6> affine;
  } axes[] = {
      {2, 1, 2, 1, {1, 0, 10, 0, 1, 20}},
      {1, 1, 2, 1, {0, 1, 10, 1, 0, 20}},
      {2, 3, 2, 1, {-1, 0, -10, 0, -1, -20}},
      {2, 2, 2, 1, {1, 0, 10, 0, -1, -20}},
      {2, 4, 2, 1, {-1, 0, -10, 0, 1, 20}},
      {2, 1, 5, 1, {60, 0, 600, 0, 60, 1200}},
      {2, 1, 5, 2, {0.01666666, 0, 0.1666666, 0, 0.01666666, 0.3333332}},
  };
  for (const Axes& a : axes) {
    ProjectionDefinition d;
    d.Sys = 0;
    d.flip = a.flip;
    d.Quadrant = a.quadrant;
    d.Iunit = a.iunit;
    d.Xshift = 10;
    d.Yshift = 20;
    int st = 1;
    prj::PRJINI(d, a.side, st);
    const auto s = static_cast<std::size_t>(a.side);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(prjcmn.Affine[s][k], a.affine[k], 1e-12) << "flip " << a.flip << " quadrant " << a.quadrant;
    if (a.iunit == 5) {
      EXPECT_EQ(prjcmn.Iunit[s], 3);
    }
    // The inverse undoes the forward transformation.
    const auto& f = prjcmn.Affine[s];
    const auto& i = prjcmn.Affinv[s];
    const double x = 3.5, y = -7.25;
    const double xp = f[0] * x + f[1] * y + f[2], yp = f[3] * x + f[4] * y + f[5];
    EXPECT_NEAR(i[0] * xp + i[1] * yp + i[2], x, 1e-9);
    EXPECT_NEAR(i[3] * xp + i[4] * yp + i[5], y, 1e-9);
  }
}

TEST_F(PairTest, SavedSideRestoresEveryField) {
  ProjectionDefinition d;
  d.Sys = 4;
  d.Zone = 3;
  d.flip = 1;
  d.Quadrant = 2;
  d.Xshift = 1.5;
  d.Iunit = 7;
  d.Runit = 3.28;
  d.Izunit = 9;
  d.Czunit = "Fathoms";
  d.Sphere = -9;
  d.Ideni = 1;
  d.Densif = 4;
  d.Igener = 1;
  d.Gener = 2;
  d.Idat = -9999;
  for (std::size_t k = 0; k < 15; ++k) d.Pparm[k] = 1.0 + static_cast<double>(k) / 7.0;
  int st = 0;
  prj::PRJINI(d, 1, st);
  prj::PRJSET("cover", 1);
  prjcmn.Format[1] = "(F8.2)";
  prjcmn.Xshift[1] = 1.5;
  prjcmn.Dirty[1] = 5;
  const prj::Prjcmn before = prjcmn;
  prj::SavedSide saved{};
  prj::PRJSAV(1, saved);

  ProjectionDefinition other;
  other.Sys = 1;
  other.Zone = 30;
  prj::PRJINI(other, 1, st);
  prj::PRJOFF(1);
  prj::PRJINI(other, 2, st);
  const prj::Prjcmn side2 = prjcmn;
  prj::PRJRST(1, saved);

  const prj::Prjcmn& after = prjcmn;
  EXPECT_EQ(after.Affine[1], before.Affine[1]);
  EXPECT_EQ(after.Affinv[1], before.Affinv[1]);
  EXPECT_EQ(after.Pparm[1], before.Pparm[1]);
  EXPECT_EQ(after.Sys[1], 4);
  EXPECT_EQ(after.Zone[1], 3);
  EXPECT_EQ(after.Runit[1], 3.28);
  EXPECT_EQ(after.Czunit[1], "Fathoms");
  EXPECT_EQ(after.Format[1], "(F8.2)");
  EXPECT_EQ(after.Namfil[1], "cover");
  EXPECT_EQ(after.Xshift[1], 1.5);
  EXPECT_EQ(after.Idat[1], -9999);
  EXPECT_EQ(after.Quadrant[1], 2);
  EXPECT_EQ(after.Dirty[1], 0);  // the side's routine initialises itself again
  EXPECT_EQ(after.Sys[2], side2.Sys[2]);
  EXPECT_EQ(after.Affine[2], side2.Affine[2]);
}

TEST_F(PairTest, DefiningASideFromAFileOrTheCommandInput) {
  int st = 1;
  prj::PRJREG(st);
  write_file(path("u.prj"), "Projection UTM\nZone 17\nParameters\n");
  write_file(path("bad.prj"), "Projection UTM\nZone\n");
  write_file(path("unk.prj"), "Projection UNKNOWN\nParameters\n");

  // Mode 1 does nothing while the pair switch is off.
  prj::PRJOFF(1);
  prj::PRJSCM(1, 1, 5, path("u.prj"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(prjcmn.Sys[1], -1);

  prj::PRJSCM(2, 0, 5, path("u.prj"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(prjcmn.Sys[2], 1);
  EXPECT_EQ(prjcmn.Zone[2], 17);
  EXPECT_EQ(prjcmn.Flip, 1);
  EXPECT_EQ(vm::PRJ_GET_CMD1(), 1);

  // A failed or UNKNOWN definition is not installed, but what the parser
  // installed statement by statement before it stopped stays in the side.
  const struct {
    const char* file;
    int sys;
    const char* says;
  } failed[] = {
      {"bad.prj", 1, "Error defining the Projection"},
      {"unk.prj", 45, "Projection is UNKNOWN"},
  };
  for (const auto& f : failed) {
    messages_.clear();
    prj::PRJSCM(2, 0, 5, path("u.prj"), st);
    ASSERT_EQ(prjcmn.Zone[2], 17);
    prj::PRJSCM(2, 0, 5, path(f.file), st);
    EXPECT_EQ(st, -1) << f.file;
    EXPECT_EQ(prjcmn.Sys[2], f.sys) << f.file;
    EXPECT_NE(prjcmn.Zone[2], 17) << f.file;
    EXPECT_EQ(prjcmn.Flip, 1);
    EXPECT_EQ(vm::PRJ_GET_CMD1(), 1);
    EXPECT_TRUE(messages_.contains(f.says)) << f.file;
  }

  // The same from the command input: the input ends after a refused
  // spheroid, with the projection and zone before it in force.
  prjtest::feed("PROJECTION UTM\nZONE 17\nSPHEROID NOSUCH\n");
  prj::PRJSCM(1, 0, 2003, " ", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(prj::VALPRJ(1, 5), 1);
  EXPECT_EQ(prj::VALPRJ(1, 2), 17);

  prjtest::feed("PROJECTION MERCATOR\nPARAMETERS\n0 0 0\n0 0 0\n0\n0\n");
  prj::PRJSCM(1, 0, 2003, " ", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(prjcmn.Sys[1], 5);
  EXPECT_EQ(prjtest::last_prompt().substr(0, 7), "Project");
}

}  // namespace
