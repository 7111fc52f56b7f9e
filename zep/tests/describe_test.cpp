// The description blocks read back through the reserved variables, the
// projection texts, and the getters' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel_fixture.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfix/vmfix.hpp"
#include "zep/records.hpp"
#include "zep/reports.hpp"
#include "zep/menus.hpp"
#include "zep/services.hpp"

namespace zep {
namespace {

class Describe : public testing::Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    reports_reset();
  }
  // The value of a reserved variable: found, text.
  std::pair<int, std::string> value(const std::string& name, int capacity = 1024) {
    std::string buf(1024, '#');
    int len = 0, found = 0;
    ZEPGCM(name, vm::FStr(buf.data(), 1024), capacity, len, found);
    return {found, buf.substr(0, static_cast<std::size_t>(len))};
  }
};

TEST_F(Describe, PackedAnglesAsText) {
  struct Case {
    double packed;
    const char* text;
  };
  const Case cases[] = {
      {-3015.5, "-0 30 15.5000"},
      {-1203015.5, "-120 30 15.5000"},
      {450000, "45 00 00.0000"},
      // Seconds a hair under 60 round up and carry into minutes and degrees.
      {595959.99995, "60 00 00.0000"},
      {12.25, "0 00 12.2500"},
      // Values no projection file gives, as a received block may hold them.
      {std::nan(""), ""},
      {-1e300, ""},
  };
  for (const Case& c : cases) {
    char buf[15];
    RPPDMS(vm::FStr(buf, sizeof buf), c.packed);
    EXPECT_EQ(vm::FStr(buf, sizeof buf).str(), c.text) << c.packed;
  }
}

TEST_F(Describe, ProjectionTextsByProjection) {
  struct Case {
    int sys, zone;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {1, 17, "PRJ$NAME", "UTM"}, {1, 17, "PRJ$ZONE", "17"},      {1, 17, "PRJ$FIPSZONE", ""},
      {1, 17, "PRJ$CM", ""},      {2, 10401, "PRJ$ZONE", ""},     {2, 10401, "PRJ$FIPSZONE", "401"},
      {2, 10000, "PRJ$ZONE", ""}, {2, 10000, "PRJ$FIPSZONE", ""}, {1, 17, "PRJ$QUADRANT", ""},
      {45, 0, "PRJ$NAME", ""},    {45, 0, "PRJ$UNITS", ""},       {1, 17, "PRJ$FLIP", ""},
      {1, 17, "PRJ$FORMAT", ""},
  };
  for (const Case& c : cases) {
    reports_reset();
    rptprj.sys = c.sys;
    rptprj.zone = c.zone;
    const auto [found, text] = value(c.name);
    EXPECT_EQ(found, 1) << c.name;
    EXPECT_EQ(text, c.expected) << c.name << " of projection " << c.sys << " zone " << c.zone;
  }
}

// The binding for NUL-terminated texts ends the value at its length inside
// the caller's buffer, a value that does not fit cut to leave room for the
// terminator, and no value at all as an empty text.
TEST_F(Describe, NulTerminatedBindingEndsTheValueInsideTheBuffer) {
  rptprj.sys = 1;
  rptprj.zone = 17;
  struct Case {
    const char* name;
    int size;
    int found;
    const char* text;
  };
  const Case cases[] = {
      {"PRJ$NAME", 16, 1, "UTM"},
      {"PRJ$NAME", 3, 1, "UT"},
      {"PRJ$ZONE", 1, 1, ""},
      {"ZEP$NOSUCH", 16, 0, ""},
  };
  for (const Case& c : cases) {
    std::string buf(static_cast<std::size_t>(c.size) + 8, '#');
    int len = -1;
    EXPECT_EQ(zepgcmC(c.name, buf.data(), c.size, len), c.found) << c.name;
    const std::size_t end = buf.find('\0');
    ASSERT_LT(end, static_cast<std::size_t>(c.size)) << c.name << " in " << c.size << " bytes: no terminator inside";
    EXPECT_EQ(buf.substr(0, end), c.text) << c.name << " in " << c.size << " bytes";
    EXPECT_EQ(len, static_cast<int>(end)) << c.name;
    EXPECT_EQ(buf[static_cast<std::size_t>(c.size)], '#') << c.name << ": written past the buffer";
  }
}

TEST_F(Describe, ProjectionParametersFollowTheProjection) {
  reports_reset();
  rptprj.sys = 8;  // EQUIDISTANT
  rptprj.p[2] = 330000;
  rptprj.p[3] = 450000;
  rptprj.p[4] = -960000;
  rptprj.p[6] = 500000;
  EXPECT_EQ(value("PRJ$SP1").second, "33 00 00.0000");
  EXPECT_EQ(value("PRJ$SP2").second, "") << "p9 is 0";
  rptprj.p[8] = 1;
  EXPECT_EQ(value("PRJ$SP2").second, "45 00 00.0000");
  EXPECT_EQ(value("PRJ$CM").second, "-96 00 00.0000");
  EXPECT_EQ(value("PRJ$FE").second, "500000");
  EXPECT_EQ(value("PRJ$SCALE").second, "");
  // The quadrant belongs to projection 0 only.
  rptprj.sys = 0;
  rptprj.quadrant = 1;
  EXPECT_NE(value("PRJ$QUADRANT").second, "");
}

TEST_F(Describe, NotSetUnknownAndHidden) {
  // Nothing described yet.
  for (const char* n : {"DSC$ARCS", "GRD$DX", "LAT$XMIN", "STK$NLAYERS", "TIN$NNODES", "IMG$TYPE", "PRJ$NAME"}) {
    cap_.clear();
    EXPECT_EQ(value(n).first, 0) << n;
    EXPECT_NE(text().find("Variable not set by previous &DESCRIBE directive"), std::string::npos) << n;
  }
  cap_.clear();
  EXPECT_EQ(value("PNT$X").first, 0);
  EXPECT_NE(text().find("Variable not set by previous &GETPOINT directive"), std::string::npos);
  // Names in no table: no value and no message, described or not.
  rptcov.described = 1;
  for (const char* n : {"DSC$NOSUCH", "DSC$", "XYZ$ARCS", "DSC$ARCSX", "D"}) {
    cap_.clear();
    EXPECT_EQ(value(n).first, 0) << n;
    EXPECT_EQ(text(), "") << n;
  }
}

TEST_F(Describe, ValueTypesAsText) {
  rptcov.described = 1;
  rptcov.code[10] = 1;  // edited
  rptcov.code[12] = 0;  // no topology
  rptcov.code[15] = 1;  // single precision
  rptcov.code[0] = 12;
  rptcov.real[0] = 0.25;
  rpttin.described = 1;
  rpttin.single[0] = 0.1f;
  rpttin.real[0] = 0.1;
  EXPECT_EQ(value("DSC$QEDIT"), std::make_pair(1, std::string(".TRUE.")));
  EXPECT_EQ(value("DSC$QTOPOLOGY"), std::make_pair(1, std::string(".FALSE.")));
  EXPECT_EQ(value("DSC$PRECISION").second, "SINGLE");
  EXPECT_EQ(value("DSC$ARCS").second, "12");
  EXPECT_EQ(value("DSC$FUZZY").second, "0.25");
  // A single real in its own digits, a double in its own.
  EXPECT_EQ(value("TIN$ZMIN").second, "0.1");
  EXPECT_EQ(value("TIN$XMIN").second, "0.1");
  // Cut to the caller's capacity.
  EXPECT_EQ(value("DSC$QTOPOLOGY", 3), std::make_pair(1, std::string(".FA")));
  EXPECT_EQ(value("DSC$ARCS", 1).second, "1");
}

TEST_F(Describe, LatticeFromTheGridBlockUsesTheXCellSize) {
  rptgrd.described = 1;
  const double reals[10] = {10, 4, 0, 100, 1000, 300, 0, 0, 0, 0};
  std::memcpy(rptgrd.real, reals, sizeof reals);
  EXPECT_EQ(value("LAT$XMIN").second, "5");
  EXPECT_EQ(value("LAT$XMAX").second, "995");
  EXPECT_EQ(value("LAT$YMIN").second, "105");
  EXPECT_EQ(value("LAT$YMAX").second, "295");
}

TEST_F(Describe, ZepVariablesAndTheMenuKey) {
  char k = 'q';
  SM2MKY(1, k);
  EXPECT_EQ(value("ZEP$MENUKEY"), std::make_pair(1, std::string("q")));
  EXPECT_EQ(value("ZEP$SEV").first, 1);
  EXPECT_EQ(value("ZEP$NOSUCH").first, 0);
}

TEST_F(Describe, GettersRefuseCodesOutsideTheirRange) {
  struct Case {
    const char* message;
    void (*call)();
  };
  const Case cases[] = {
      {"Invalid CODE (RPTINT)", [] { RPTINT(17); }},
      {"Invalid CODE (RPTINT)", [] { RPTINT(28); }},
      {"Invalid CODE (RPTDBL)", [] { RPTDBL(7); }},
      {"Invalid CODE (RPTCH2)",
       [] {
         char b[8];
         RPTCH2(vm::FStr(b, 8), 12);
       }},
      {"Invalid CODE (RPGINT)", [] { RPGINT(6); }},
      {"Invalid CODE (RPGDBL)", [] { RPGDBL(0); }},
      {"Invalid CODE (RPKDBL)", [] { RPKDBL(7); }},
      {"Invalid CODE (RTIRL)", [] { RTIRL(3); }},
      {"Invalid CODE (RPICHR)",
       [] {
         char b[8];
         RPICHR(vm::FStr(b, 8), 8);
       }},
  };
  for (const Case& c : cases) {
    cap_.clear();
    EXPECT_THROW(c.call(), vm::base::ProcessExit) << c.message;
    EXPECT_NE(text().find(c.message), std::string::npos) << text();
  }
}

TEST_F(Describe, SubclassListsAreCutAtTheirWidth) {
  // Seventy annotation subclasses of 16 characters: 1,189 characters of names.
  std::string desc = "workspace ws\ncoverage ws/many\n  bnd 0 0 1 1\n";
  for (int i = 10; i < 80; ++i)
    desc += "  anno subclassnumber" + std::to_string(i) +
            " id=1 level=1 symbol=1 gap=-100 height=1 offx=0 offy=0 word=0 ppw=1 \"x\" : 0 0, 1 0\n";
  vmfix::TempWorkspace ws(desc);
  ASSERT_TRUE(ws.ok()) << ws.error();
  int st = 0;
  RPTCOV(vm::CFStr(ws / "ws/many"), 0, st);
  ASSERT_EQ(st, 0) << text();
  EXPECT_EQ(value("DSC$ANNOTATIONSUBCLASSES").second, "70");
  EXPECT_EQ(value("DSC$ANNOS").second, "70");
  const std::string names = value("DSC$ANNOTATIONNAMES").second;
  EXPECT_EQ(names.size(), 1024u);
  EXPECT_EQ(names.substr(0, 34), "SUBCLASSNUMBER10,SUBCLASSNUMBER11,");
  // Counts are short enough to be whole.
  const std::string counts = value("DSC$ANNOTATIONS").second;
  EXPECT_EQ(counts.size(), 70u * 2 - 1);
}

TEST_F(Describe, PolygonsKeptByAnEditSessionCountAsEditedTopology) {
  // No polygon topology file, but the edit session's polygon file (component
  // 29) with three records: the topology is there, preliminary, and edited.
  vmfix::TempWorkspace ws(
      "workspace ws\ncoverage ws/kept\n  bnd 0 0 100 100\n"
      "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 100 100\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/kept";
  int unit = 0, st = 0;
  vm::VCREAT(vm::CFStr(vm::base::aname(cov, 29)), 2, 1, 2, 0, 0, unit, st);
  ASSERT_EQ(st, 0);
  const std::int32_t word = 0;
  for (int r = 0; r < 3; ++r) {
    int recno = 0;
    vm::VWRITE(unit, &word, 1, recno);
  }
  vm::VCLOSE(unit, st);
  RPTCOV(vm::CFStr(cov), 0, st);
  ASSERT_EQ(st, 0) << text();
  EXPECT_EQ(value("DSC$POLYGONS").second, "3");
  EXPECT_EQ(value("DSC$QTOPOLOGY").second, ".TRUE.");
  EXPECT_EQ(value("DSC$QEDIT").second, ".TRUE.");
  EXPECT_EQ(value("DSC$TOPOLOGY_POLYGONS").second, "1");
}

TEST_F(Describe, MenuKeyRefusesAnUnknownDisplayClass) {
  const int saved = smgsys.display_class;
  smgsys.display_class = 7;
  char k[1] = {' '};
  EXPECT_THROW(SMGMKY(0, vm::FStr(k, 1)), vm::base::ProcessExit);
  EXPECT_NE(text().find("Invalid DCLASS 7"), std::string::npos) << text();
  smgsys.display_class = saved;
}

}  // namespace
}  // namespace zep
