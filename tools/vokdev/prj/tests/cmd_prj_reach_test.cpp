// Every routine of the projection library called once by its name through
// "vokdev prj run": the pair, points, arcs and boxes, the driver, datum
// shifts, the zone table, comparing and describing, coverage arcs,
// projection files, the parser, the call table and its entries, sides,
// prompts, dataset units, the package's helpers, the routines of every
// projection code and the extended dispatcher's. None is unknown to the
// tool, none is refused for its arguments, every call prints its line. And
// a few answers checked against known values and against the library's
// dispatcher.
//
// Not in the table, because they are no routines of these libraries: the
// shared records prjcmn, crschk, datcmn and compro (read through the
// routines that keep them), and the operations of the base, feature and
// command-line libraries that the projection routines call (messages,
// files, table access, the token readers), which belong to their own tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Row = testkit::RoutineRow;

// %T the test's directory, %P fifteen parameters of 0; %D a definition's values flip .. Gener (geographic,
// decimal degrees) with its Format, %I the same without it.
const Row kRows[] = {
    // The pair.
    {"PRJREG", ""},
    {"prjregC", ""},
    {"PRJOFF", "1"},
    {"PRJOFF", "2"},
    {"PRJSET", "\"a.prj\" 1"},
    {"PRJNAM", "1"},
    {"VALPRJ", "1 1"},
    {"PRJDIR", "1"},
    {"PRJSDY", "1 0"},
    {"PRJGDY", "1"},
    {"PRJPSW", "0"},
    {"PRJGSW", ""},
    {"PRJPCM", "0"},
    {"PRJGCM", ""},
    {"PRJHZQ", ""},
    {"PRJHZR", ""},
    // Sides, then points, arcs and boxes through the pair.
    {"PRJINI", "%I 1 0"},
    {"PRJINI", "2 0 0 1 1 18 2 0 0 0 \"\" 0 %P 0 0 0 0 2 0"},
    {"PRJGDR", ""},
    {"PRJAFF", "1 [1 1]"},
    {"PRJPNT", "[-73.5 40.5]"},
    {"PRJARC", "[-75 40 -74 41] 2"},
    {"PRJBOX", "[-75 40 -74 41]"},
    {"PRJSCF", "[500000 4400000 510000 4410000]"},
    {"TRNPRJ", "[-75 40] 1 2 1"},
    {"BINSL2", "\"cov\" \"\" 1 [0 0 1 1] 0"},
    {"AFFAPP", "[1 0 0 1 0 0] 1 1"},
    {"AFFINV", "[1 0 0 1 0 0]"},
    {"AFFSOL", "[1 0 0 1 0 0] 1 1"},
    {"AFFNRM", "[2 0 0 2 0 0]"},
    // The driver and the datum shifts.
    {"GTRNZ0", "[-75 40] 0 0 %P 4 0 0 1 18 %P 2 0 0 0 0"},
    {"ADDPRF", "0 [0.1 0.1] 46 62 2 0 %P"},
    {"ADDPRI", "0 [1000 1000] 46 62 2 0 %P"},
    {"DATSHT", "1 2 [-1.3 0.7]"},
    {"DTU", "0 [-75 40]"},
    {"DTU2", "0 [-75 40]"},
    {"DTU3", "0 [-75 40]"},
    {"DTU4", "0 [-75 40]"},
    {"DTUINV", "[-75 40]"},
    {"DTUIN2", "[-75 40]"},
    {"DTUIN3", "[-75 40]"},
    {"DTUIN4", "[-75 40]"},
    {"DTUOPN", "\"nadcon\""},
    {"DTUDEF", "0"},
    {"DTUDAT", "1 1 [1 0 0 10 10 11 11 1 1]"},
    {"DTUSWP", "1.5 1.5 [1 0 0 10 10 11 11 1 1]"},
    {"DTURDD", "0 [1 0 0 10 10 11 11 1 1] 1 1"},
    {"DTUINT", "[1 2 3 4] 0.5 0.5"},
    {"DT7ADJ", "-1 0.7"},
    {"DT7XYZ", "[6378137 6356752.314] [0 0 0]"},
    {"DT7TRN", "[0 0 0 0 0 0 0] [1 2 3]"},
    {"DT7LPH", "[6378137 6356752.314] [6378137 0 0]"},
    {"SPDATA", "101 0"},
    // Coverage arcs.
    {"PRJCOV", "0 0 -1 -1"},
    {"PRJWAR", "0 -1 -1 [1 1 2 0 0 2 0 0 1 1] 1 [0 1]"},
    {"PRJAAT", "\"in\" \"out\""},
    {"PRJAAR", "1 1"},
    {"PRJAAC", ""},
    {"PRJU60", ""},
    // Projection files, the call table and its entries.
    {"PRJCRE", "\"%T/ds\" 6 %D 0"},
    {"PRJGET", "\"%T/ds\" 6"},
    {"CALLPRJCRE", "\"%T/ds2\" 6 %D 0"},
    {"CALLPRJGET", "\"%T/ds2\" 6"},
    {"prjcreC", "\"%T/ds3\" 6 %D 0"},
    {"prjgetC", "\"%T/ds3\" 6"},
    {"prjsetC", "1"},
    {"prjscmC", "1 0 6 \"%T/ds\""},
    {"prjnamC", "1"},
    {"prjcm1C", "\"%T/ds\" 6"},
    {"prjcp1C", "\"%T/ds4\" 6"},
    {"prjin1C", ""},
    {"prjcmpC", "\"%T/ds\" 6 \"%T/ds2\" 6"},
    {"prjexiC", "\"%T/ds\" 6"},
    {"prjcheckC", "\"%T/ds\" 6"},
    // The parser (from the input lines) and the sides' saved state.
    {"PRJPRS", "%D 0 0"},
    {"PRJKWD", "1 \"                \" 1"},
    {"PRJUCK", "0 4 0"},
    {"DBLEQL", "1 1"},
    {"PRJSCD", "1"},
    {"PRJGCD", ""},
    {"PRJSCM", "1 0 6 \"%T/ds\""},
    {"PRJSCM", "2 0 2003 \"x\""},
    {"PRJSAV", "1 @side"},
    {"PRJRST", "1 @side"},
    {"PRJST1", "1 0 0 1 0 0 4 0 0 0 \"\" 0 %P \"\" 0 0 0 0"},
    // Prompts.
    {"PRJPRM", "1 %P 18 2 0"},
    {"DMSRAD", "123000"},
    {"RADDMS", "0.5"},
    {"ZEPPRM", "\"Longitude\""},
    {"PRMDMS", "0 1 0 2 0"},
    {"PRMDBL", "0 0 2 0"},
    {"PRMSCL", "0 0 2 0"},
    {"PRMOPT", "\"x\" 2 0"},
    {"DMSTXT", "1 123000"},
    // Comparing, checking, describing; dataset units.
    {"PRJCMP", "\"%T/ds\" 6 \"%T/ds2\" 6"},
    {"PRJCM1", "\"%T/ds\" 6"},
    {"PRJCP1", "\"%T/ds5\" 6"},
    {"PRJIN1", ""},
    {"PRJEXI", "\"%T/ds\" 6"},
    {"PRJCHECK", "\"%T/ds\" 6"},
    {"PRJUNT", "\"%T/ds\" 6"},
    {"PRJSHOW", "\"PROJECTION\""},
    {"PRJDMP", ""},
    {"UNIRD", "\"%T/ds\" 6"},
    {"UNIZFC", "2 0 2 0"},
    {"UNIPRJ", "\"%T/ds\" 6 0"},
    {"UNICHK", "\"%T/ds\" 6 0"},
    {"UNISET", "\"%T/ds\" 6 -1 0 -1 0 \"\""},
    {"UNICPY", "\"%T/ds\" 6 \"%T/ds6\" 6 0"},
    {"UNICMP", "\"%T/ds\" 6 \"%T/ds2\" 6"},
    // The package's helpers.
    {"UNTFZ0", "2 0 1 0"},
    {"CNVUZ0", "1 2 0 1 0"},
    {"PAKSZ0", "123000"},
    {"SPAKZ0", "45000"},
    {"DMSTZ0", "0.5 0"},
    {"LONRZ0", "4"},
    {"ASNCZ0", "2"},
    {"MDC0Z0", "0.0067"},
    {"MDC1Z0", "0.0067"},
    {"MDC2Z0", "0.0067"},
    {"MDC3Z0", "0.0067"},
    {"MDISZ0", "1 0 0 0 0.5"},
    {"MFNCZ0", "0.08 0.5 0.8"},
    {"TFNCZ0", "0.08 0.5 0.48"},
    {"QFNCZ0", "0.08 0.5 0.8"},
    {"ECFRZ0", "0.08"},
    {"LATQZ0", "0.08 1"},
    {"LATTZ0", "0.08 0.5"},
    {"LATMZ0", "0.5 1 0 0 0"},
    {"LATPZ0", "0.0067 1 0 0 0 0.5 0.5"},
    {"SPHDZ0", "0 1 %P"},
    // Codes 1 to 20.
    {"PF01Z0", "0 0 %P [-1.3 0.7]"},
    {"PI01Z0", "0 18 %P [500000 4400000]"},
    {"PF02Z0", "0 101 %P [-1.5 0.55] 1"},
    {"PI02Z0", "0 101 %P [100000 100000] 1"},
    {"PF03Z0", "0 62 %P [0.1 0.7]"},
    {"PI03Z0", "0 62 %P [1000 1000]"},
    {"PF04Z0", "0 62 %P [0.1 0.7]"},
    {"PI04Z0", "0 62 %P [1000 1000]"},
    {"PF05Z0", "0 62 %P [0.1 0.7]"},
    {"PI05Z0", "0 62 %P [1000 1000]"},
    {"PF06Z0", "0 62 %P [0.1 0.7]"},
    {"PI06Z0", "0 62 %P [1000 1000]"},
    {"PF07Z0", "0 62 %P [0.1 0.7]"},
    {"PI07Z0", "0 62 %P [1000 1000]"},
    {"PF08Z0", "0 62 %P [0.1 0.7]"},
    {"PI08Z0", "0 62 %P [1000 1000]"},
    {"PF09Z0", "0 62 %P [0.1 0.7]"},
    {"PI09Z0", "0 62 %P [1000 1000]"},
    {"PF10Z0", "0 62 %P [0.1 0.7]"},
    {"PI10Z0", "0 62 %P [1000 1000]"},
    {"PF11Z0", "0 62 %P [0.1 0.7]"},
    {"PI11Z0", "0 62 %P [1000 1000]"},
    {"PF12Z0", "0 62 %P [0.1 0.7]"},
    {"PI12Z0", "0 62 %P [1000 1000]"},
    {"PF13Z0", "0 62 %P [0.1 0.7]"},
    {"PI13Z0", "0 62 %P [1000 1000]"},
    {"PF14Z0", "0 62 %P [0.1 0.7]"},
    {"PI14Z0", "0 62 %P [1000 1000]"},
    {"PF15Z0", "0 62 %P [0.1 0.7]"},
    {"PI15Z0", "0 62 %P [1000 1000]"},
    {"PF16Z0", "0 62 %P [0.1 0.7]"},
    {"PI16Z0", "0 62 %P [1000 1000]"},
    {"PF17Z0", "0 62 %P [0.1 0.7]"},
    {"PI17Z0", "0 62 %P [1000 1000]"},
    {"PF18Z0", "0 62 %P [0.1 0.7]"},
    {"PI18Z0", "0 62 %P [1000 1000]"},
    {"PF19Z0", "0 62 %P [0.1 0.7]"},
    {"PI19Z0", "0 62 %P [1000 1000]"},
    {"PF20Z0", "0 62 %P [0.1 0.7]"},
    {"PI20Z0", "0 62 %P [1000 1000]"},
    // The further codes and their helpers.
    {"PRJEQC", "0 0 %P [0.1 0.1]"},
    {"PRJBON", "0 0 %P [0.1 0.1]"},
    {"PRJCAS", "0 0 %P [0.1 0.1]"},
    {"PRJAKE", "0 0 %P [0.1 0.1]"},
    {"PRJHA", "0 0 %P [0.1 0.1]"},
    {"PRJVG1", "0 0 %P [0.1 0.1]"},
    {"PRJTIM", "0 0 %P [0.1 0.1]"},
    {"PRJGCN", "0 0 %P [0.1 0.1]"},
    {"PRJLOC", "0 0 %P [0.1 0.1]"},
    {"PRJHOT", "0 0 %P [0.1 0.1]"},
    {"PRJRSO", "0 0 [0 0 0 0 0 0 0 0 0 0 0 0 0 0 1] [0.1 0.1]"},
    {"PRJNZG", "0 0 %P [0.1 0.1]"},
    {"PRJASK", "0 0 %P [0.1 0.1]"},
    {"PRJSOM", "0 0 %P [0.1 0.1]"},
    {"PRJLON", "4"},
    {"CASCOR", "1 [6378206.4 0.0067] %P [0.1 0.1]"},
    {"GEOCEN", "0 0.1 0.1 0 0 0 6378137 0.0067"},
    {"NEAREQ", "1 1"},
    {"PRJTSF", "0.08 0.5"},
    {"CNFLAT", "0.0067 0.5"},
    {"GEOLAT", "0.0067 0.5"},
    {"SOMINI", "[6378206.4 0.00676866 1 1 0 0 0 0 0 0 0 0 0 0 0]"},
    {"SOMFWD", "[0.1 0.1]"},
    {"SOMINV", "[1000 1000]"},
    {"SOMSER", "10"},
    // The extended dispatcher, its helpers and its codes 22 to 37.
    {"EGTRAN", "0 [0.1 0.1] 21 0 %P 0 0 26 62 %P 2 19"},
    {"ECHKSU", "21 0 26 2"},
    {"ESPHER", "19 %P"},
    {"REDANG", "4"},
    {"BT0", "0.5"},
    {"PHIOFT", "0.5"},
    {"QAUTHL", "0.5"},
    {"COMBET", "2 0.5"},
    {"PHIAUT", "0.5"},
    {"EGCDIS", "0 0 0.1 0.1"},
    {"TRIPLN", "3 4 5 0"},
    {"TRISPH", "0.5 0.6 0.7 0.001"},
    {"ACOSCL", "2"},
    {"ASINCL", "2"},
    {"IOBLME", "21 22 %P"},
    {"FOBLME", "0.1 0.1"},
    {"ROBLME", "1000 1000"},
    {"ICHAMB", "21 23 %P"},
    {"FCHAMB", "0.1 0.1"},
    {"RCHAMB", "1000 1000"},
    {"IBIPOL", "%P"},
    {"FBIPOL", "0.1 0.1"},
    {"RBIPOL", "1000 1000"},
    {"I2POIN", "21 25 [0 0 -0.2 0.5 0.2 0.6 0 0 0 0 0 0 0 0 0]"},
    {"F2POIN", "0.1 0.1"},
    {"R2POIN", "1000 1000"},
    {"IECKE4", "21 26 %P"},
    {"FECKE4", "0.1 0.1"},
    {"RECKE4", "1000 1000"},
    {"IGNOMO", "21 27 %P"},
    {"FGNOMO", "0.1 0.1"},
    {"RGNOMO", "1000 1000"},
    {"IMOLLW", "21 28 %P"},
    {"FMOLLW", "0.1 0.1"},
    {"RMOLLW", "1000 1000"},
    {"IROBIN", "21 29 %P"},
    {"FROBIN", "0.1 0.1"},
    {"RROBIN", "1000 1000"},
    {"ICYLIN", "21 30 [0 0 0 0 0 0 1 0 0 0 0 0 0 0 0]"},
    {"FCYLIN", "0.1 0.1"},
    {"RCYLIN", "1000 1000"},
    {"IECKE6", "21 31 %P"},
    {"FECKE6", "0.1 0.1"},
    {"RECKE6", "1000 1000"},
    {"ISTERO", "21 32 [0 0 0 0.5 0 0 1 0 0 0 0 0 0 0 0]"},
    {"FSTERO", "0.1 0.1"},
    {"RSTERO", "1000 1000"},
    {"ICRAST", "21 33 %P"},
    {"FCRAST", "0.1 0.1"},
    {"RCRAST", "1000 1000"},
    {"IHAMME", "21 34 %P"},
    {"FHAMME", "0.1 0.1"},
    {"RHAMME", "1000 1000"},
    {"IGALLS", "21 35 %P"},
    {"FGALLS", "0.1 0.1"},
    {"RGALLS", "1000 1000"},
    {"ISCONI", "21 36 [0 0 0 0.7 0 0 0 0 0 0 0 0 0 0 1]"},
    {"FSCONI", "0.1 0.1"},
    {"RSCONI", "1000 1000"},
    {"IFPQUA", "21 37 %P"},
    {"FFPQUA", "0.1 0.1"},
    {"RFPQUA", "1000 1000"},
};

std::string expand(std::string s, const std::string& dir = "") {
  const std::pair<std::string, std::string> subs[] = {
      {"%T", dir},
      {"%D", "2 0 0 1 0 0 4 0 0 0 \"\" 0 %P \"\" 0 0 0 0"},
      {"%I", "2 0 0 1 0 0 4 0 0 0 \"\" 0 %P 0 0 0 0"},
      {"%P", "[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]"},
  };
  for (const auto& [from, to] : subs)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  return s;
}

using testkit::lines_of;

testkit::Outcome run_script(const testkit::TempDir& dir, const std::string& script, const std::string& input = "") {
  testkit::spit(dir / "input.txt", input);
  return testkit::run_routines(dir, "prj", script, {"--input", dir / "input.txt"});
}

// The output line of the first call of `routine` (its name and a blank).
std::string line_of(const std::vector<std::string>& lines, const std::string& routine) {
  for (const std::string& l : lines)
    if (l == routine || l.rfind(routine + " ", 0) == 0) return l;
  return "";
}

}  // namespace

TEST(PrjRunReach, EveryRoutineIsCalledByItsName) {
  testkit::TempDir dir("prj-reach-");
  std::string script;
  for (const Row& r : kRows)
    script += std::string(r.routine) + (*r.args ? " " : "") + expand(r.args, dir.path()) + "\n";
  const std::string definition = "PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n";
  const testkit::Outcome r = run_script(dir, script, definition + definition);
  EXPECT_EQ(testkit::refusal_in(r.err), "") << r.err;
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = lines_of(r.out);
  EXPECT_EQ(testkit::first_silent_row(kRows, out), "") << "printed no line";
  // The projection files were written where the script named them.
  for (const char* written : {"ds.prj", "ds2.prj", "ds3.prj", "ds6.prj"})
    EXPECT_TRUE(std::filesystem::exists(dir / written)) << written;
}

namespace {

// The numbers a routine printed after its name ("texts" left out, [arrays]
// flattened).
std::vector<double> numbers_of(const std::string& line) {
  std::string s;
  bool quoted = false;
  for (char ch : line) {
    if (ch == '"') quoted = !quoted;
    else if (!quoted) s += ch == '[' || ch == ']' ? ' ' : ch;
  }
  std::istringstream in(s);
  std::string name;
  in >> name;
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

}  // namespace

// Known answers: the transverse Mercator example of Snyder's "Map
// Projections: A Working Manual" (Clarke 1866, 40 30 N 73 30 W, zone 18:
// 627106.5 E 4484124.4 N) through the UTM routines and through the pair;
// an extended projection's own routines against the dispatcher; the space
// oblique Mercator's steps against the routine they make up.
TEST(PrjRunReach, RoutinesGiveKnownAnswers) {
  testkit::TempDir dir("prj-reach-");
  const std::string lonlat = "[-1.282817000215832 0.7068583470577035]";
  const std::string script = expand("PF01Z0 0 18 %P " + lonlat +
                                    "\nPI01Z0 0 18 %P [627106.5 4484124.4]\n"
                                    "PRJOFF 1\nPRJOFF 2\nPRJINI %I 1 0\nPRJINI 2 0 0 1 1 18 2 0 0 0 \"\" 0 %P 0 0 0 0 "
                                    "2 0\nPRJSET \"geo\" 1\nPRJSET \"utm\" 2\nPRJDIR 1\n"
                                    "VALPRJ 1 1\nPRJPNT [-73.5 40.5]\n"
                                    "ESPHER 19 %P\nIECKE4 21 26 %P\nFECKE4 0.3 0.6 @ok @x @y\nRECKE4 @x @y\n"
                                    "EGTRAN 0 [0.3 0.6] 21 0 %P 0 19 26 62 %P 2 19\n"
                                    "SOMINI [6378206.4 0.00676866 1 1 0 0 0 0 0 0 0 0 0 0 0]\nSOMFWD [0.1 0.1]\n"
                                    "PRJSOM 0 0 [6378206.4 0.00676866 1 1 0 0 0 0 0 0 0 0 0 0 0] [0.1 0.1]\n");
  const testkit::Outcome r = run_script(dir, script);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = lines_of(r.out);

  const std::vector<double> utm = numbers_of(line_of(out, "PF01Z0"));
  ASSERT_EQ(utm.size(), 5u) << line_of(out, "PF01Z0");
  EXPECT_NEAR(utm[2], 627106.5, 0.15);
  EXPECT_NEAR(utm[3], 4484124.4, 0.15);
  EXPECT_EQ(utm[4], 0);
  const std::vector<double> back = numbers_of(line_of(out, "PI01Z0"));
  ASSERT_EQ(back.size(), 5u);
  EXPECT_NEAR(back[2], -1.282817000215832, 1e-7);
  EXPECT_NEAR(back[3], 0.7068583470577035, 1e-7);

  EXPECT_EQ(line_of(out, "VALPRJ"), "VALPRJ 0");
  const std::vector<double> pnt = numbers_of(line_of(out, "PRJPNT"));
  ASSERT_EQ(pnt.size(), 3u);
  EXPECT_NEAR(pnt[0], 627106.5, 0.15);
  EXPECT_NEAR(pnt[1], 4484124.4, 0.15);

  const std::vector<double> own = numbers_of(line_of(out, "FECKE4"));
  const std::vector<double> dispatched = numbers_of(line_of(out, "EGTRAN"));
  ASSERT_EQ(own.size(), 3u);
  ASSERT_EQ(dispatched.size(), 4u);
  EXPECT_EQ(own[0], 1);
  EXPECT_EQ(dispatched[3], 0);
  EXPECT_NEAR(own[1], dispatched[1], 1e-3);
  EXPECT_NEAR(own[2], dispatched[2], 1e-3);
  // FECKE4's x and y, kept by name, come back through RECKE4.
  const std::vector<double> inverse = numbers_of(line_of(out, "RECKE4"));
  ASSERT_EQ(inverse.size(), 3u);
  EXPECT_NEAR(inverse[1], 0.3, 1e-9);
  EXPECT_NEAR(inverse[2], 0.6, 1e-9);

  const std::vector<double> som = numbers_of(line_of(out, "SOMFWD"));
  const std::vector<double> whole = numbers_of(line_of(out, "PRJSOM"));
  ASSERT_EQ(som.size(), 3u);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(som[2], 0);
  EXPECT_NEAR(som[0], whole[1], 1e-3);
  EXPECT_NEAR(som[1], whole[2], 1e-3);
}

// The prompts read their answers from the input lines: degrees, minutes and
// seconds, decimal degrees, a negative angle below one degree, an empty
// line that keeps the value, minutes out of range; a number; and a whole
// definition typed in for side 1.
TEST(PrjRunReach, PromptsReadTheirAnswers) {
  testkit::TempDir dir("prj-reach-");
  const testkit::Outcome r =
      run_script(dir,
                 "ZEPPRM \"Central meridian\"\nPRMDMS 0 1 0 1 0\nPRMDMS 0 1 0 1 0\nPRMDMS 0 1 0 1 0\n"
                 "PRMDMS 0 1 101010 1 0\nPRMDMS 0 1 5 1 0\nPRMDBL 0 7 1 0\n"
                 "PRJSCM 1 0 2003 \"typed\"\nVALPRJ 1 5\nVALPRJ 1 2\nVALPRJ 1 3\n",
                 "12 30 0\n45.5\n-0 30 0\n\n10 61 0\n500000.25\n"
                 "PROJECTION UTM\nZONE 17\nUNITS METERS\nPARAMETERS\n");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> out;
  for (const std::string& l : lines_of(r.out))
    if (l.rfind("PRM", 0) == 0 || l.rfind("VALPRJ", 0) == 0 || l.rfind("PRJSCM", 0) == 0) out.push_back(l);
  EXPECT_EQ(out, (std::vector<std::string>{"PRMDMS 123000 0", "PRMDMS 453000 0", "PRMDMS -3000 0", "PRMDMS 101010 0",
                                           "PRMDMS 5 -1", "PRMDBL 500000.25 0", "PRJSCM 0", "VALPRJ 1", "VALPRJ 17",
                                           "VALPRJ 2"}));
  EXPECT_NE(r.out.find("Error parsing minutes of degree"), std::string::npos) << r.out;
}

// Arrays shorter than the routine reads and records that describe nothing
// are refused with a message, never read beyond.
TEST(PrjRunReach, ShortArraysAreRefused) {
  testkit::TempDir dir("prj-reach-");
  for (const char* bad : {"PRJPNT [1]\n", "PF01Z0 0 18 [0 0] [1 1]\n", "PRJARC [1 2 3 4] 3\n", "PRJRST 1 [1 2]\n",
                          "TRNPRJ [1 2] 2 1 1\n", "GTRNZ0 [1 1] 0 0 [0] 4 0 0 1 18 [0] 2 0 0 0 0\n",
                          "DTUSWP 50 50 [1 0 0 10 10 11 11 1 1]\n", "DTUSWP 1 1 [1 0 0 10 10 11 11 0 1]\n",
                          "DTUDAT 1 1 [1 0 0 10]\n", "PRJWAR 0 -1 -1 [1 1 2 0 0 3 0 0 1 1] 1 [0 1 2]\n",
                          "PRJWAR 0 -1 -1 [1 1 2 0 0 2 0 0 1 1] 1 [0]\n", "SOMSER 10\n"}) {
    const testkit::Outcome r = run_script(dir, bad);
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 1: "), std::string::npos) << bad << r.err;
  }
}
