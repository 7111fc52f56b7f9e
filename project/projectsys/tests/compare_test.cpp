#include <gmock/gmock.h>

#include <cstdio>

#include "prj_test_util.hpp"
#include "vmbase/path.hpp"

namespace {

using prj::ProjectionDefinition;
using prjtest::PrjTest;

class CompareTest : public PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    int st = 1;
    prj::PRJREG(st);
  }
  std::string file(const std::string& name, const std::string& text) {
    write_file(path(name), text);
    return path(name);
  }
  int compare(const std::string& a, const std::string& b, int level) {
    vm::PRJ_SET_CMPLVL(level);
    int st = 0;
    prj::PRJCMP(a, 5, b, 5, st);
    return st;
  }
};

constexpr const char* kLambert =
    "Projection LAMBERT\nUnits METERS\nParameters\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n";

TEST_F(CompareTest, LevelsAndSettingsThatCount) {
  const std::string a = file("a.prj", kLambert);
  const std::string same_but_spheroid =
      file("s.prj", std::string("Spheroid GRS80\nQuadrant SW\nFlip YES\nDensify 5\n") + kLambert);
  const std::string feet =
      file("f.prj", "Projection LAMBERT\nUnits FEET\nParameters\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n");
  const std::string other_parallel =
      file("p.prj", "Projection LAMBERT\nUnits METERS\nParameters\n34 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n");
  const std::string u1 = file("u1.prj", "Projection UTM\nZone 11\nUnits 0.3048\nParameters\n");
  const std::string u2 = file("u2.prj", "Projection UTM\nZone 11\nUnits 0.3048006\nParameters\n");
  const std::string unknown = path("no-projection-file");
  const std::string broken = file("b.prj", "Projection LAMBERT\n");
  struct Case {
    std::string a, b;
    int level, status;
  } cases[] = {
      {a, a, 2, 0},
      {a, " ", 2, 0},
      {a, same_but_spheroid, 2, 0},
      {a, feet, 2, -1},
      {a, other_parallel, 3, -1},
      {a, other_parallel, 1, 0},
      {u1, u2, 2, -1},
      {a, unknown, 2, 0},
      {unknown, a, 2, 0},
      {a, unknown, 3, -1},
      {unknown, a, 3, -1},
      {unknown, unknown, 3, 0},
      {a, unknown, 4, -1},
      {a, broken, 2, -1},
  };
  for (const Case& c : cases) {
    messages_.clear();
    EXPECT_EQ(compare(c.a, c.b, c.level), c.status) << c.a << " " << c.b << " level " << c.level;
    if (c.status != 0) {
      EXPECT_TRUE(messages_.contains("Projections for FILE       " + c.a + " and FILE       " + c.b + " do NOT match."))
          << messages_.text();
    }
  }
}

TEST_F(CompareTest, RunningComparisonRemembersTheFirstKnownProjection) {
  vm::PRJ_SET_CMPLVL(2);
  const std::string unknown = path("none");
  const std::string a = file("a.prj", kLambert);
  const std::string b = file("b.prj", "Projection UTM\nZone 11\nParameters\n");
  int st = 1;
  prj::PRJCM1(unknown, 5, st);
  EXPECT_EQ(st, 0);
  prj::PRJCM1(a, 5, st);  // the UNKNOWN first dataset is replaced
  EXPECT_EQ(st, 0);
  char name[128];
  int kind = 0, code = 0;
  vm::PRJ_GET_CMP1(name, kind, code);
  EXPECT_EQ(vm::CFStr(name).str(), a);
  EXPECT_EQ(code, 4);
  prj::PRJCM1(b, 5, st);
  EXPECT_EQ(st, -1);
  vm::PRJ_GET_CMP1(name, kind, code);
  EXPECT_EQ(vm::CFStr(name).str(), a);

  prj::PRJCP1(path("copy.prj"), 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(slurp(path("copy.prj")), kLambert);
  prj::PRJCP1(a, 5, st);  // the same file
  EXPECT_EQ(st, 0);
  prj::PRJIN1();
  prj::PRJCP1(path("copy2.prj"), 5, st);
  EXPECT_EQ(st, -1);
  EXPECT_FALSE(std::filesystem::exists(path("copy2.prj")));
}

TEST_F(CompareTest, ExistenceCheckAndUnits) {
  const std::string a = file("a.prj", "Projection UTM\nZone 11\nUnits FEET\nZunits METERS\nParameters\n");
  const std::string unk = file("k.prj", "Projection UNKNOWN\nParameters\n");
  int st = 1;
  prj::PRJEXI(a, 5, st);
  EXPECT_EQ(st, 0);
  prj::PRJEXI(path("none"), 5, st);
  EXPECT_EQ(st, vm::kNotFound);  // the existence test's own status

  prj::PRJOFF(1);
  const prj::Prjcmn before = prj::prjcmn;
  prj::PRJCHECK(a, 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(prj::prjcmn.Sys[1], before.Sys[1]);  // side 1 is left as it was
  EXPECT_EQ(prj::prjcmn.Namfil[1], "OFF");
  prj::PRJCHECK(unk, 5, st);
  EXPECT_EQ(st, -2);
  prj::PRJCHECK(file("b.prj", "junk\n"), 5, st);
  EXPECT_EQ(st, -1);

  int iu = 0, izu = 0;
  double ru = 0, rzu = 0;
  char cz[40];
  prj::PRJUNT(a, 5, iu, ru, izu, rzu, cz, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(iu, 1);
  EXPECT_EQ(izu, 2);
}

TEST_F(CompareTest, ShowAnswersForTheSideBeingDefined) {
  ProjectionDefinition d;
  d.Sys = 2;
  d.Zone = 13301;
  d.Iunit = 7;
  d.Runit = 3.2808;
  d.Izunit = 9;
  d.Czunit = "Fathoms";
  d.Sphere = -8;
  d.Idat = 2;
  d.Quadrant = 4;
  d.Ideni = 1;
  d.Densif = 2.5;
  d.flip = 1;
  int st = 0;
  prj::PRJINI(d, 1, st);
  prj::prjcmn.Xshift[1] = 12.0;
  prj::prjcmn.Format[1] = "(2F10.2)";
  const std::pair<const char*, const char*> answers[] = {
      {"PROJECTION", "STATEPLANE"}, {"UNITS", "3.28080"},   {"ZUNITS", "Fathoms"},
      {"SPHEROID", "GRS1980"},      {"ZONE", "13301"},      {"FIPSZONE", "3301"},
      {"XSHIFT", "12.00000"},       {"YSHIFT", "0.00000"},  {"DATUM", "NAD83"},
      {"QUADRANT", "NW"},           {"FORMAT", "(2F10.2)"}, {"DENSIFY", "2.50000"},
      {"GENERALIZE", "NO"},         {"FLIP", "YES"},        {"proj", "STATEPLANE"},
  };
  for (const auto& [keyword, expected] : answers) {
    std::string answer(128, '?');
    prj::PRJSHOW(vm::FStr(answer, 128), std::string_view(keyword), st);
    EXPECT_EQ(st, 0) << keyword;
    EXPECT_EQ(vm::CFStr(answer).str(), expected) << keyword;
  }
  std::string answer(20, '?');
  prj::PRJSHOW(vm::FStr(answer, 20), "ELLIPSOID", st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(vm::CFStr(answer).str(), "");
  // A code without keyword text: the answer stays as it was.
  prj::prjcmn.Sphere[1] = 28;
  answer.assign(20, 'x');
  prj::PRJSHOW(vm::FStr(answer, 20), "SPHEROID", st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(answer, std::string(20, 'x'));
  // The flip answer follows the side's own option, whatever the direction.
  d.flip = 2;
  prj::PRJINI(d, 2, st);
  std::string a2(8, ' ');
  prj::PRJSHOW(vm::FStr(a2, 8), "FLIP", st);
  EXPECT_EQ(vm::CFStr(a2).str(), "NO");
  EXPECT_EQ(vok::CURVOC(), 1);
}

TEST_F(CompareTest, DumpPrintsThePair) {
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  prj::PRJDMP();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::StartsWith(" ------------------------\n Flip   1\n Dirty  0 0\n Namfil OFF OFF\n"
                                         " Sys    -1 -1\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("\n Idat  0 0\n Pparm 1 0 0\n Pparm 2 0 0\n Pparm 3 1 1\n"));
  EXPECT_THAT(out, ::testing::EndsWith(" Pparm 15 0 0\n ------------------------\n"));
}

TEST_F(CompareTest, DatasetUnits) {
  struct Factor {
    int iu;
    double ru;
    int izu;
    double rzu;
    float factor;
  } factors[] = {{1, 0, 2, 0, 3.2808f}, {2, 0, 1, 0, 1.0f / 3.2808f}, {4, 0, 2, 0, 1.0f},
                 {2, 0, 0, 0, 1.0f},    {7, 2.0, 2, 0, 2.0f},         {2, 0, 7, 4.0, 0.25f}};
  for (const Factor& f : factors) {
    float z = 0;
    prj::UNIZFC(f.iu, f.ru, f.izu, f.rzu, z);
    EXPECT_FLOAT_EQ(z, f.factor) << f.iu << " " << f.izu;
  }

  const std::string feet = file("f.prj", "Projection UTM\nZone 11\nUnits FEET\nZunits METERS\nParameters\n");
  const std::string meters = file("m.prj", "Projection UTM\nZone 11\nUnits METERS\nZunits METERS\nParameters\n");
  float factor = 2.5f;
  int st = 1;
  prj::UNIPRJ(feet, 5, factor, st);
  EXPECT_EQ(factor, 2.5f);
  factor = 0;
  vm::PRJ_SET_CMPLVL(3);
  prj::UNIPRJ(feet, 5, factor, st);
  EXPECT_FLOAT_EQ(factor, 3.2808f);
  factor = 0;
  prj::UNIPRJ(path("none"), 5, factor, st);  // no file: UNKNOWN in meters, no z units
  EXPECT_EQ(factor, 1.0f);
  vm::PRJ_SET_CMPLVL(2);
  factor = 0;
  prj::UNIPRJ(feet, 5, factor, st);
  EXPECT_EQ(factor, 1.0f);

  messages_.clear();
  prj::UNICHK(feet, 5, 0.0f);
  EXPECT_TRUE(messages_.contains("WARNING: XY and Z units of " + feet + " are incompatible."));
  messages_.clear();
  prj::UNICHK(meters, 5, 0.0f);
  EXPECT_TRUE(messages_.messages().empty());

  prj::UNICMP(feet, 5, meters, 5, st);
  EXPECT_EQ(st, -1);
  // z units count for surfaces, not for coverages (kind 1).
  std::filesystem::create_directory(path("t1"));
  std::filesystem::create_directory(path("t2"));
  write_file(path("t1/prj.adf"), "Projection UTM\nZone 11\nZunits FEET\nParameters\n");
  write_file(path("t2/prj.adf"), "Projection UTM\nZone 11\nZunits METERS\nParameters\n");
  prj::UNICMP(path("t1"), 2, path("t2"), 2, st);
  EXPECT_EQ(st, -2);
  prj::UNICMP(path("t1"), 1, path("t2"), 1, st);
  EXPECT_EQ(st, 0);
  prj::UNICMP(file("b.prj", "junk\n"), 5, meters, 5, st);
  EXPECT_EQ(st, -4);

  prj::UNISET(meters, 5, 1, 0.0, 9, 0.0, "Fathoms", st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(messages_.contains("Z units set to Fathoms..."));
  int iu = 0, izu = 0;
  double ru = 0, rzu = 0;
  char cz[40];
  prj::UNIRD(meters, 5, iu, ru, izu, rzu, cz, st);
  EXPECT_EQ(iu, 1);
  EXPECT_EQ(izu, 9);
  EXPECT_EQ(vm::CFStr(cz).str(), "Fathoms");
  messages_.clear();
  prj::UNIRD(path("b.prj"), 5, iu, ru, izu, rzu, cz, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(iu, 2);
  EXPECT_EQ(izu, 2);
  EXPECT_TRUE(messages_.contains("Units defaulting to meters."));

  vm::PRJ_SET_CMPLVL(3);
  factor = 0;
  prj::UNICPY(feet, 5, path("t.prj"), 5, factor, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(factor, 3.2808f);
  prj::UNIRD(path("t.prj"), 5, iu, ru, izu, rzu, cz, st);
  EXPECT_EQ(izu, 1);  // the copy's z units follow its x,y units
  factor = 0;
  prj::UNICPY(path("none"), 5, path("t2.prj"), 5, factor, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(factor, 1.0f);
  EXPECT_FALSE(std::filesystem::exists(path("t2.prj")));
}

}  // namespace
