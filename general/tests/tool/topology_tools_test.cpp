// The vokdev commands of the topology library, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

std::string vokdev(const testkit::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{testkit::vokdev()};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::run_program(argv, dir).out;
}

TEST(TopologyTools, NodeTablesAndMeasureTest) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(R"(workspace ws
coverage ws/loop precision=double
  tic 1 0 0
  arc 1 from=1 to=1 left=1 right=2 : 0 0, 0 1, 1 1, 1 0, 0 0
  arc 2 from=3 to=3 left=2 right=2 : 0.5 0.5
coverage ws/none precision=double
  tic 1 0 0
)",
                           dir.path(), error))
      << error;
  EXPECT_EQ(vokdev(dir, {"nat", dir / "ws/loop"}),
            "NNODES 2 NDAHGH 3 NXAHGH 2 PTNHGH 3 status 0\nnode 1 0 0: 1 -1\nnode 3 0.5 0.5: 2 -2\n");
  EXPECT_EQ(vokdev(dir, {"nat", dir / "ws/none"}), "NNODES 0 NDAHGH 0 NXAHGH 0 PTNHGH 0 status 0\n");
  EXPECT_EQ(vokdev(dir, {"measure", dir / "ws/loop", "1"}), "area 1 perimeter 4 sx 3 sy 3 box 0 0 1 1\n");
  EXPECT_EQ(vokdev(dir, {"measure", dir / "ws/loop", "2"}), "area 0 perimeter 0 sx 0.5 sy 0.5 box 0.5 0.5 0.5 0.5\n");
}

// A polygon report whose work array cannot hold a polygon's labels ends
// with the array's limit, never writing outside it: three labels of a
// polygon without cross-references, in work arrays of 1 and 2 words, and a
// coverage's report (a cross-reference entry before its labels) in 5.
TEST(TopologyTools, PolygonReportWithinItsWorkArray) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(R"(workspace ws
coverage ws/sq precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=1 right=2 : 0 0, 0 10
  arc 2 from=2 to=3 left=1 right=2 : 0 10, 10 10
  arc 3 from=3 to=4 left=1 right=2 : 10 10, 10 0
  arc 4 from=4 to=1 left=1 right=2 : 10 0, 0 0
  label 1 : 5 5
)",
                           dir.path(), error))
      << error;
  const std::string labels =
      "CCREAT \"ws/out\" 2\nPOLCRE \"ws/out\"\nPOLARC 2 1 1 1 1 100 40 0 0 [0 0 10 10]\n"
      "POLLAB 2 1\nPOLLAB 2 2\nPOLLAB 2 3\nPOLCLS\nPOLREP \"ws/sq\" \"\" \"ws/out\" 1 1 1 1 1 ";
  for (const std::string& script : {labels + "1", labels + "2", std::string("COVPAL \"ws/sq\" 5")}) {
    SCOPED_TRACE(script);
    testkit::spit(dir / "s.txt", script + "\n");
    const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "tin", "run", dir / "s.txt"}, dir);
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find("Statistics array limit (POLSCN)"), std::string::npos) << r.out << r.err;
    std::filesystem::remove_all(dir / "ws/out");
  }
}

// Labels filtered by the polygon's key (label mode 2): only the first
// label of the list sets the label user id when it is written; a later one
// written leaves the id of the look-up (0 under KXREF 2), and every label
// read gives the source polygon.
TEST(TopologyTools, LabelsFilteredByTheKey) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(R"(workspace ws
coverage ws/in precision=double
  tic 1 0 0
  label 11 poly=5 : 1 1
  label 12 poly=3 : 2 2
coverage ws/out precision=double
  tic 1 0 0
)",
                           dir.path(), error))
      << error;
  testkit::spit(dir / "s.txt",
                "RECINI \"ws/in\" \"\" \"ws/out\" 2 2 1 1\n"
                "RECLAB 2 5 5 [1 2] 2 3 0 [0 0 0 0]\n"
                "RECLAB 3 5 5 [1 2] 2 5 0 [0 0 0 0]\n"
                "RECLAB 4 5 5 [1 2] 2 7 0 [0 0 0 0]\n"
                "RECEND\n");
  EXPECT_EQ(vokdev(dir, {"tin", "run", dir / "s.txt"}),
            "RECINI\n"
            "RECLAB 0 3 [0 0 2 2]\n"   // label 1 skipped, label 2 written second
            "RECLAB 11 3 [0 0 1 1]\n"  // label 1 written first, label 2 read after it
            "RECLAB 0 3 [0 0 0 0]\n"   // neither written
            "RECEND\n");
}

TEST(TopologyTools, ArcpalTest) {
  testkit::TempDir dir;
  struct Case {
    const char* name;
    const char* file;
    bool fatal;
    const char* expect;
  } cases[] = {
      {"island", "polygon 2\n1 1 1 -1 4.0\n2 2 2 3 -1.0\n", false, "1 1 1\n0 0 0\n-2 2 3\ncount 3 status 0\n"},
      {"interlaced chains", "polygon 2\n1 1 2 -1 1\n2 2 1 -1 1\n3 1 2 -1 1\n4 2 1 -1 1\n", false,
       "count 0 status -6\n"},
      {"no arcs", "polygon 2\n", false, "count 0 status -1\n"},
      {"no arcs, fatal", "polygon 2\n", true, "BAD NARCS ARGUMENT (ARCPAL)"},
  };
  for (const Case& c : cases) {
    testkit::spit(dir / "arcs.txt", c.file);
    std::vector<std::string> args{"arcpal", dir / "arcs.txt"};
    if (c.fatal) args.push_back("--fatal");
    const std::string out = vokdev(dir, args);
    if (c.fatal) EXPECT_NE(out.find(c.expect), std::string::npos) << c.name << ": " << out;
    else EXPECT_EQ(out, c.expect) << c.name;
  }
}

// Run without $VOKHOME: the datum file is found in the installation beside
// the program.
std::string describe(const testkit::TempDir& dir, const std::string& file) {
  return testkit::run_shell("cd '" + dir.path() + "' && env -u VOKHOME '" + testkit::vokdev() + "' prj describe '" +
                            file + "' 2>&1")
      .out;
}

TEST(TopologyTools, ProjectionDescriptionTest) {
  testkit::TempDir dir;
  const std::string head =
      "\n"
      "                         COORDINATE SYSTEM DESCRIPTION\n"
      "\n";
  const struct {
    const char* what;
    const char* file;
    std::string shown;
  } cases[] = {
      {"a named datum", "Projection UTM\nZone 17\nDatum NAD83\nUnits METERS\nSpheroid GRS1980\nParameters\n",
       head + "  Projection UTM\n"
              "        Zone 17\n"
              "       Datum NAD83\n"
              "       Units METERS                             Spheroid GRS1980\n"
              "Parameters:\n"
              "status 0\n"},
      {"a user datum's seven values",
       "Projection UTM\nZone 31\nDatum USER_DEFINED 1.5 -2 3 0.1 0.2 0.3 1.25\nSpheroid INT1924\nUnits "
       "METERS\nParameters\n",
       head + "  Projection UTM\n"
              "        Zone 31\n"
              "       Datum USER_DEFINED\n"
              "                   1.500 -2.000 3.000 0.1000 0.2000 0.3000 1.2500\n"
              "       Units METERS                             Spheroid INTERNATIONAL1909\n"
              "Parameters:\n"
              "status 0\n"},
      {"a datum of the datum file", "Projection UTM\nZone 31\nDatum ED50\nUnits METERS\nParameters\n",
       head + "  Projection UTM\n"
              "        Zone 31\n"
              "       Datum ED50\n"
              "       Units METERS                             Spheroid INTERNATIONAL1909\n"
              "Parameters:\n"
              "status 0\n"},
  };
  for (const auto& c : cases) {
    testkit::spit(dir / "p.prj", c.file);
    EXPECT_EQ(describe(dir, dir / "p.prj"), c.shown) << c.what;
  }
  EXPECT_EQ(describe(dir, dir / "none.prj"), "\n                          NO COORDINATE SYSTEM DEFINED\nstatus 0\n");
}

// The TIN script's PRJDSC reads a coverage's projection file.
TEST(TopologyTools, TinScriptDescribesACoveragesProjection) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build("workspace ws\ncoverage ws/geo precision=double\n  tic 1 0 0\n", dir.path(), error))
      << error;
  testkit::spit(dir / "ws/geo/prj.adf", "Projection GEOGRAPHIC\nUnits DD\nParameters\n");
  testkit::spit(dir / "s.txt", "PRJDSC \"ws/geo\" 1 1\n");
  const std::string out = vokdev(dir, {"tin", "run", dir / "s.txt"});
  EXPECT_NE(out.find("  Projection GEOGRAPHIC\n"), std::string::npos) << out;
  EXPECT_NE(out.find("PRJDSC 0"), std::string::npos) << out;
}

TEST(TopologyTools, RegrepTest) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(R"(workspace ws
coverage ws/in precision=double
  tic 1 0 0
  bnd 0 0 10 10
  arc 1 from=1 to=2 left=2 right=3 : 5 0, 5 10
  arc 2 from=2 to=1 left=2 right=1 : 5 10, 0 10, 0 0, 5 0
  arc 3 from=2 to=1 left=1 right=3 : 5 10, 10 10, 10 0, 5 0
  rxp r 4 2
  rxp r 4 3
  table regionpat r
    rec AREA=0 PERIMETER=0 R#=1 R-ID=1
    rec AREA=0 PERIMETER=0 R#=2 R-ID=2
    rec AREA=0 PERIMETER=0 R#=3 R-ID=3
    rec AREA=0 PERIMETER=0 R#=4 R-ID=44
coverage ws/out precision=double
  tic 1 0 0
  bnd 0 0 10 10
)",
                           dir.path(), error))
      << error;
  ASSERT_NE(vokdev(dir, {"build", dir / "ws/in", "POLY"}).find("status 0"), std::string::npos);
  for (const char* f : {"arc.adf", "pal.adf", "r.rxp"})
    std::filesystem::copy_file(dir / (std::string("ws/in/") + f), dir / (std::string("ws/out/") + f));
  EXPECT_EQ(vokdev(dir, {"regrep", dir / "ws/in", "-", dir / "ws/out", "2"}), "status 0\n");
  const std::string dump = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir).out;
  EXPECT_NE(dump.find("rxp r 1 2\n  rxp r 1 3\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("rec AREA=100 PERIMETER=40 R#=1 R-ID=44"), std::string::npos) << dump;
}

// The topology programs are started dozens of times in an import; what they
// load comes with each start. The link's RPC library (and the Kerberos
// libraries behind it) is opened only by a program that calls into it.
TEST(TopologyTools, ProgramsStartWithoutTheLinkLibrary) {
#ifdef VMRPC_TIRPC_AT_START
  GTEST_SKIP() << "a sanitizer build links the library from the start";
#endif
  testkit::TempDir dir;
  for (const char* prog : {"build", "arf", "pntprf", "renode", "buildtat", "regionerrors"}) {
    // The dynamic loader lists what it loads and ends before the program runs.
    const testkit::Outcome o = testkit::run_program({testkit::built(prog)}, dir, {"LD_TRACE_LOADED_OBJECTS=1"});
    ASSERT_EQ(o.code, 0) << prog << ": " << o.err;
    EXPECT_NE(o.out.find("libc.so"), std::string::npos) << prog << ": " << o.out;
    EXPECT_EQ(o.out.find("libtirpc"), std::string::npos) << prog << ": " << o.out;
  }
}

}  // namespace
