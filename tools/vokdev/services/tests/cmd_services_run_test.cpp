// "vokdev services run": the command-line services' routines called by their
// names, their outputs printed after the name and the result last.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

testkit::Outcome services_run(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "services", "run", dir / "s.txt"}, dir);
}

}  // namespace

// The name-pair list: pairs are kept in upper case, a pair equal to one held
// without regard to case is not added twice, kind 0 finds the only pair,
// kind 1 a pair by its library and kind 2 by its database; a missing name
// is refused, and two empty names remove every pair.
TEST(ServicesRun, NamePairsAreAddedFoundAndRemoved) {
  testkit::TempDir dir("services-run-");
  const testkit::Outcome r = services_run(dir,
                                          "name_pair_find 0 \"\"\n"
                                          "name_pair_add \"db1\" \"lib1\"\n"
                                          "name_pair_add \"DB1\" \"Lib1\"\n"
                                          "name_pair_find 0 \"\"\n"
                                          "name_pair_add \"db2\" \"lib2\"\n"
                                          "name_pair_find 0 \"\"\n"
                                          "name_pair_find 1 \"LIB2\"\n"
                                          "name_pair_find 2 \"DB1\"\n"
                                          "name_pair_add \"\" \"lib3\"\n"
                                          "name_pair_remove \"\" \"\"\n"
                                          "name_pair_find 1 \"LIB2\"\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "name_pair_find \"\" \"\" -1\n"
            "name_pair_add 0\nname_pair_add 0\n"
            "name_pair_find \"DB1\" \"LIB1\" 0\n"
            "name_pair_add 0\n"
            "name_pair_find \"\" \"\" -1\n"
            "name_pair_find \"DB2\" \"LIB2\" 0\n"
            "name_pair_find \"DB1\" \"LIB1\" 0\n"
            "name_pair_add -1\n"
            "name_pair_remove 0\n"
            "name_pair_find \"\" \"\" -1\n");
}

// A routine given too few words, or a number for a text, is refused with
// its name and the line; nothing after it runs.
TEST(ServicesRun, AWrongLineIsRefused) {
  testkit::TempDir dir("services-run-");
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {{"name_pair_add \"db\"\nname_pair_find 0 \"\"\n", "line 1: name_pair_add: too few arguments"},
               {"name_pair_add 1 2\n", "line 1: name_pair_add: a text was expected"},
               {"no_such_routine\n", "line 1: unknown routine no_such_routine"}};
  for (const Case& c : cases) {
    const testkit::Outcome r = services_run(dir, c.script);
    EXPECT_EQ(r.code, 1) << c.script;
    EXPECT_EQ(r.out, "") << c.script;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.script << r.err;
  }
}

// The vocabulary selection: -2 switches to vocabulary 2 for a while, -1
// returns to the one before, and -1 with nothing saved selects vocabulary 1.
TEST(ServicesRun, VocabularySwitchesAndReturns) {
  testkit::TempDir dir("services-run-");
  const testkit::Outcome r = services_run(dir, "LNTVOC -2\nCURVOC\nLNTVOC -1\nCURVOC\nLNTVOC 2\nLNTVOC -1\nCURVOC\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "LNTVOC\nCURVOC 2\nLNTVOC\nCURVOC 1\nLNTVOC\nLNTVOC\nCURVOC 1\n");
}

// Control-point fits: three points mapped onto themselves give the identity,
// onto x' = 2x + 1, y' = 2y + 2 its coefficients; a diagonal system of three
// unknowns and two right-hand sides is solved in place; too few coordinates
// for N points are refused.
TEST(ServicesRun, ControlPointFitsAndSolvers) {
  testkit::TempDir dir("services-run-");
  const testkit::Outcome r = services_run(dir,
                                          "ORIAFF 3 [0 0 1 0 0 1] [0 0 1 0 0 1]\n"
                                          "ORIAFF 3 [1 2 3 2 1 4] [0 0 1 0 0 1]\n"
                                          "ORISL3 [2 0 0 0 3 0 0 0 4] [2 3 4 4 6 8]\n"
                                          "ORIAFF 3 [0 0 1 0] [0 0 1 0 0 1]\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "ORIAFF [1 0 0 1 0 0] 0\nORIAFF [2 0 0 2 1 2] 0\nORISL3 [1 1 1 2 2 2] 0\n");
  EXPECT_NE(r.err.find("N points need two arrays of 2N coordinates"), std::string::npos) << r.err;
}

// A capture file the graphics kernel wrote (a move and a draw) reads back
// record by record: the environment block first, then each record's opcode,
// counts and values (reals as numbers), a position between records, and no
// record once the channel is closed.
TEST(ServicesRun, CaptureFilesReadBackRecordByRecord) {
  testkit::TempDir dir("services-run-");
  testkit::spit(dir / "g.txt", "MOVE 1 1\nDRAW 2 2\n");
  ASSERT_EQ(
      testkit::run_program({testkit::vokdev(), "gk", "run", "--device", "test", "--capture", "cap", dir / "g.txt"}, dir)
          .code,
      0);
  const testkit::Outcome r = services_run(
      dir, "CPEXIS \"cap\"\nCPOPEN \"cap\" 1 @state\nCPREAD 1\nCPREAD 1\ncpposC 1\nCPREAD 1\nCPCLOS 1\nCPREAD 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::size_t open = r.out.find("CPOPEN 1 [1 0 0 0 1 0 0 0] [");
  ASSERT_NE(open, std::string::npos) << r.out;
  const std::string after = r.out.substr(r.out.find('\n', open) + 1);
  EXPECT_EQ(after,
            "CPREAD 110 0 0 [] 0\nCPREAD 2 0 2 [1 1] 0\ncpposC 350 0\nCPREAD 2 0 2 [2 2] 0\nCPCLOS\n"
            "CPREAD -1 0 0 [] -2\n");
  EXPECT_EQ(r.out.substr(0, open), "CPEXIS 0\n");
}

// The add-on's library services on what is not there: a coverage that does
// not open gives -38 and no feature class, an archive without its log -40.
TEST(ServicesRun, AddOnServicesReportWhatIsMissing) {
  testkit::TempDir dir("services-run-");
  const testkit::Outcome r = services_run(dir, "vs_get_fclass_list \"nosuch\"\nvs_archive_log_read \"nosuch\"\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "vs_get_fclass_list 0 -38 \"Unable to access coverage nosuch.\"\n"
            "vs_archive_log_read 0 0 \"\" \"\" 0 0 0 0 -40 \"Unable to open nosuch/archive.log\"\n");
}

// The digitizer's serial port by its routines: the specification's options
// and defaults; a line the far end of a pseudo-terminal sent is read without
// the line ends around it, a command goes out with its given length and a
// line feed, a poll with nothing come gives 0, and a read on a closed port -1.
TEST(ServicesRun, SerialPortLinesBothWays) {
  testkit::TempDir dir("services-run-");
  const int far = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(far, 0);
  ASSERT_EQ(::grantpt(far), 0);
  ASSERT_EQ(::unlockpt(far), 0);
  const std::string port = ::ptsname(far);
  const std::string report = "\r\n0002,1300.0,200.0\r\n";
  ASSERT_EQ(::write(far, report.data(), report.size()), static_cast<ssize_t>(report.size()));
  const testkit::Outcome r = services_run(dir,
                                          "dgport_parse_spec \":4800:odd:7bit\"\n"
                                          "dgport_parse_spec \"tablet:2400:none:1200\"\n"
                                          "dgport_open \"" +
                                              port +
                                              ":19200\"\n"
                                              "dgport_readline\n"
                                              "dgport_write \"PROMPT\" 4\n"
                                              "dgport_pollline\n"
                                              "dgport_close\n"
                                              "dgport_readline\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "dgport_parse_spec \"\" 4800 2 7\n"
            "dgport_parse_spec \"tablet\" 1200 0 8\n"
            "dgport_open 0\n"
            "dgport_readline \"0002,1300.0,200.0\" 17\n"
            "dgport_write\n"
            "dgport_pollline \"\" 0\n"
            "dgport_close\n"
            "dgport_readline \"\" -1\n");
  // What came out, after the echo of the report from before the port was
  // made raw.
  std::string sent;
  char buffer[256];
  for (pollfd p{far, POLLIN, 0}; ::poll(&p, 1, 200) > 0;) {
    const ssize_t n = ::read(far, buffer, sizeof buffer);
    if (n <= 0) break;
    sent.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(far);
  EXPECT_EQ(sent.substr(sent.size() >= 5 ? sent.size() - 5 : 0), "PROM\n") << sent;
}

// The engine client's routines before a connection: each refuses with the
// client's status (out of context, no feature), a shape made is a handle
// until it is freed, and a freed shape is no longer taken.
TEST(ServicesRun, EngineClientRefusesWithoutAConnection) {
  testkit::TempDir dir("services-run-");
  const testkit::Outcome r = services_run(dir,
                                          "kivra_connect_check\n"
                                          "kivra_layer_by_number 3\n"
                                          "kivra_shape_create @s\n"
                                          "kivra_stream_next @s\n"
                                          "kivra_shape_get @s\n"
                                          "kivra_shape_free @s\n"
                                          "kivra_shape_get @s\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 7: kivra_shape_get: @s holds nothing"), std::string::npos) << r.err;
  EXPECT_EQ(r.out,
            "kivra_connect_check -14\n"
            "kivra_layer_by_number 0 \"\" -14\n"
            "kivra_shape_create @1 -14\n"
            "kivra_stream_next -3\n"
            "kivra_shape_get 0 0 -14\n"
            "kivra_shape_free\n");
}
