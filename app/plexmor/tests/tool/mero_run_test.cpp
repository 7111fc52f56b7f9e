// MERO table requests of PLEXMOR run through vokrun as the command processor
// runs them: export to one VPF table with the extra item table, import back
// with and without it, and the requests the drivers turn away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "tool_run.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;
using tooltest::run;

const char* const kTables = R"(workspace ws
workspace ws2
table ws!T
  item DAY D 8 10 -1
  item NAME C 12 12 -1
  item CODE I 4 4 -1
  item SCORE N 8 8 2
  item COUNT B 4 12 -1
  item WEIGHT F 8 24 3
  rec DAY=20240131 NAME="road" CODE=1 SCORE=12.5 COUNT=-3 WEIGHT=0.1
  rec COUNT=-2147483648 WEIGHT=1.7976931348623157e308
  rec DAY=20240300 NAME="x" CODE=-7 SCORE=-1.25 COUNT=7 WEIGHT=2.5
table ws!EMPTY
  item A C 2 2 -1
)";

class MeroRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vmfix::build(kTables, dir_.path(), error)) << error;
    fs::create_directories(dir_ / "db");
  }
  Outcome plexmor(const std::vector<std::string>& words) {
    return run(dir_, "vokrun", [&] {
      std::vector<std::string> w{"plexmor"};
      w.insert(w.end(), words.begin(), words.end());
      return w;
    }());
  }
  testkit::TempDir dir_{"plx-mero-"};
};

TEST_F(MeroRun, ExportAndImportBack) {
  const std::string tab = dir_ / "db/t.tab";
  Outcome r = plexmor({"VPFEXPORT", "MERO", "ws!VOK!T", tab, "", "", "1", "0"});
  EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  // A second export onto the table keeps it, as a coverage export keeps the
  // tables that are there.
  const std::string written = testkit::slurp(tab), extra = testkit::slurp(dir_ / "db/x_itmdef");
  r = plexmor({"VPFEXPORT", "MERO", "ws!VOK!T", tab, "", "", "1", "0"});
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find("VPF table <" + tab + "> already exists"), std::string::npos) << r.out;
  EXPECT_EQ(testkit::slurp(tab), written);
  EXPECT_EQ(testkit::slurp(dir_ / "db/x_itmdef"), extra);
  Outcome d = run(dir_, "vokdev", {"vpf", "dump", tab});
  EXPECT_NE(d.out.find("header string: ;T;-;id=I,1,P,Required Row ID,-,-,-,:day=D,1,N,day,-,-,-,:"
                       "name=T,12,N,name,-,-,-,:code=I,1,N,code,-,-,-,:score=F,1,N,score,-,-,-,:"
                       "count=I,1,N,count,-,-,-,:weight=R,1,N,weight,-,-,-,:;\n"),
            std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find("1: 1 | 20240131000000.00000 | road | 1 | 12.5 | -3 | 0.1\n"
                       "2: 2 | 00000000000000.00000 | N/A | 0 | 0 | -2147483648 | 1.79769313e+308\n"
                       "3: 3 | 20240300000000.00000 | x | -7 | -1.25 | 7 | 2.5\n"),
            std::string::npos)
      << d.out;
  // One set of rows for the table in the extra table.
  d = run(dir_, "vokdev", {"vpf", "dump", "--header", dir_ / "db/x_itmdef"});
  EXPECT_NE(d.out.find("rows: 6\n"), std::string::npos) << d.out;

  r = plexmor({"VPFIMPORT", "MERO", tab, "ws2!VOK!T", "", "1"});
  EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  r = plexmor({"VPFIMPORT", "MERO", tab, "ws2!VOK!U", "", "0"});
  EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  d = run(dir_, "vmdump", {"ws2"});
  EXPECT_NE(d.out.find("table ws2!T\n  item DAY D 8 10 -1\n  item NAME C 12 12 -1\n  item CODE I 4 4 -1\n"
                       "  item SCORE N 8 8 2\n  item COUNT B 4 12 -1\n  item WEIGHT F 8 24 3\n"
                       "  rec DAY=20240131 NAME=\"road\" CODE=1 SCORE=12.5 COUNT=-3 WEIGHT=0.1\n"
                       "  rec DAY=0 NAME=\"N/A\" CODE=0 SCORE=0 COUNT=0 WEIGHT=0\n"
                       "  rec DAY=20240301 NAME=\"x\" CODE=-7 SCORE=-1.25 COUNT=7 WEIGHT=2.5\n"),
            std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find("table ws2!U\n  item ID B 4 12 -1\n  item DAY_DATE D 8 10 -1\n  item DAY_TIME C 8 8 -1\n"
                       "  item NAME C 12 12 -1\n  item CODE B 4 12 -1\n  item SCORE F 4 12 3\n"
                       "  item COUNT B 4 12 -1\n  item WEIGHT F 8 24 3\n"
                       "  rec ID=1 DAY_DATE=20240131 DAY_TIME=\"00:00:00\" NAME=\"road\" CODE=1 SCORE=12.5 "
                       "COUNT=-3 WEIGHT=0.1\n"),
            std::string::npos)
      << d.out;
}

TEST_F(MeroRun, RequestsTheDriversTurnAway) {
  Outcome r = plexmor({"VPFEXPORT", "MERO", "ws!VOK!NOSUCH", dir_ / "x.tab", "", "", "0", "0"});
  EXPECT_NE(r.out.find(" Can't open input MERO file: < ws!VOK!NOSUCH >"), std::string::npos) << r.out;
  EXPECT_EQ(last_line(r.out), "status: FATAL\n") << r.out;
  r = plexmor({"VPFEXPORT", "MERO", "ws!VOK!EMPTY", dir_ / "db/e.tab", "", "", "1", "0"});
  EXPECT_NE(r.out.find(" vxmero: Empty MERO file, not exported"), std::string::npos) << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_TRUE(fs::is_empty(dir_ / "db"));
  // A VPF table into a folder that is not there ends the export in error,
  // with the folder and the reason.
  r = plexmor({"VPFEXPORT", "MERO", "ws!VOK!T", dir_ / "nodir/t.tab", "", "", "0", "0"});
  EXPECT_NE(r.out.find(" Cannot export the table into the VPF directory <" + (dir_ / "nodir") +
                       ">: No such file or directory"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "nodir")) << r.out;
  // Damaged VPF tables give messages and ERROR, never a crash, and no table.
  testkit::spit(dir_ / "db/bad.tab", "garbage");
  // A header length beyond the file.
  static const char kShort[] = "\x40\0\0\0;T;-;id=I,1,P,Row,-,-,-,:;";
  testkit::spit(dir_ / "db/short.tab", std::string(kShort, sizeof kShort - 1));
  for (const char* t : {"db/bad.tab", "db/short.tab", "db/none.tab"}) {
    r = plexmor({"VPFIMPORT", "MERO", dir_ / t, "ws2!VOK!B", "", "0"});
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << t << "\n" << r.out;
    EXPECT_EQ(vmfix::dump(dir_ / "ws2").find("!B\n"), std::string::npos) << t;
  }
}

// A table of more columns than a table holds items, or of a column of more
// elements, is refused at once in one message: no item is made, and no
// table.
TEST_F(MeroRun, ATableOfTooManyColumnsIsRefusedAtOnce) {
  const auto table = [&](const char* file, const std::string& columns) {
    const std::string header = ";T;-;id=I,1,P,Row,-,-,-,:" + columns + ";";
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(header.size() >> (8 * i));
    testkit::spit(dir_ / file, bytes + header);
  };
  std::string columns;
  for (int i = 1; i < 100000; ++i) columns += "c" + std::to_string(i) + "=I,1,N,c,-,-,-,:";
  table("db/wide.tab", columns);
  table("db/long.tab", "fac_id=I,100000,N,fac,-,-,-,:");
  testkit::spit(dir_ / "db/bad.tab", "garbage");
  // The time of the run beyond that of a run whose table is refused as soon
  // as it is opened (what starting the programs costs, much more under the
  // sanitizers).
  const auto timed = [&](const char* file, Outcome& out) {
    const auto t0 = std::chrono::steady_clock::now();
    out = plexmor({"VPFIMPORT", "MERO", dir_ / file, "ws2!VOK!W", "", "0"});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  Outcome base;
  const double start = timed("db/bad.tab", base);
  EXPECT_EQ(last_line(base.out), "status: ERROR\n") << base.out;
  const struct {
    const char* file;
    const char* refusal;
  } cases[] = {{"db/wide.tab", "has 100000 columns, more than the"},
               {"db/long.tab", "Table long.tab gives 100001 items, more than the 4096 items a table holds."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Outcome r;
    // The best of up to three runs: a loaded machine may stall one of them,
    // where a refusal that grew with the columns would take far longer in
    // every one.
    double took = timed(c.file, r);
    for (int again = 0; again < 2 && took - start >= 0.5; ++again) took = std::min(took, timed(c.file, r));
    EXPECT_LT(took - start, 0.5) << took << " s against " << start << " s\n" << r.out.substr(0, 2000);
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out.substr(0, 2000);
    const auto at = r.out.find(c.refusal);
    EXPECT_NE(at, std::string::npos) << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find(c.refusal, at + 1), std::string::npos) << "said twice";
    EXPECT_EQ(r.out.find("already exists"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_LT(r.out.size(), 1000u) << r.out.substr(0, 2000);
    EXPECT_EQ(vmfix::dump(dir_ / "ws2").find("!W\n"), std::string::npos);
  }
}

}  // namespace
