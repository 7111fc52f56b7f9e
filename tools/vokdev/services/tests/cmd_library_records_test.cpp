// End-to-end tests of `vokdev access`, `vokdev capture`, `vokdev route`,
// `vokdev sel` and `vokdev lookup`, with python3 writing capture and
// selection files from their layouts and walking routes on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Scratch = testkit::TempDir;

const std::string kScripts = std::string(VOK_SOURCE_DIR) + "/tests/";
// A full path, so that have_python can test for the interpreter as a file.
const std::string kPython = "/usr/bin/python3";

// Each insertion goes to the front, so the pieces are added last to first. With VOKHOME=/h, the
// arguments "access get" become "/usr/bin/env VOKHOME=/h", the vokdev program, then "access get".
// Without variables, env is left out.
testkit::Outcome vokdev(const Scratch& s, std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), testkit::vokdev());
  if (!env.empty()) {
    args.insert(args.begin(), env.begin(), env.end());
    args.insert(args.begin(), "/usr/bin/env");
  }
  return testkit::run_program(args, s);
}

testkit::Outcome python(const Scratch& s, std::vector<std::string> args) {
  args.insert(args.begin(), kPython);
  return testkit::run_program(args, s);
}

bool have_python() { return fs::exists(kPython); }

// The dataset names in a description are relative to the scratch folder, given here as the target:
// "coverage ws/rt" is later found at s / "ws/rt". A failed build ends this helper and marks the
// test as failed, but does not return from the calling test.
void build(const Scratch& s, const std::string& description) {
  testkit::spit(s / "fixture.vmfix", description);
  const testkit::Outcome b = testkit::run_program({testkit::built("vmfix"), "build", s / "fixture.vmfix", s / ""}, s);
  ASSERT_EQ(b.code, 0) << b.err << b.out;
}

// ---------------------------------------------------------------- capture files

TEST(VokdevCapture, FilesFromTheLayoutReadBackRecordByRecord) {
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  Scratch s;
  for (int v = 1; v <= 5; ++v) {
    const std::string file = s / ("v" + std::to_string(v) + ".gra");
    // One run of the script does two jobs: it writes the capture file and prints the dump expected
    // of it, so file and expectation come from the same data.
    const testkit::Outcome want = python(s, {kScripts + "capture_writer.py", file, std::to_string(v)});
    ASSERT_EQ(want.code, 0) << want.err;
    const testkit::Outcome got = vokdev(s, {"capture", "dump", file});
    EXPECT_EQ(got.out, want.out) << "version " << v;
  }
  // The files were written as v2.gra and v5.gra. Names without the extension, and V5 in capitals,
  // must still find them.
  EXPECT_EQ(vokdev(s, {"capture", "bounds", s / "v2"}).out, "extent 1 2 30.5 40.25\nscales 1 1\n");
  EXPECT_EQ(vokdev(s, {"capture", "exists", s / "V5", s / "v5.gra", s / "none"}).out,
            "status 0\nstatus 0\nstatus -1\n");
}

TEST(VokdevCapture, RejectedAndDamagedFiles) {
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  Scratch s;
  // `options` go to the script to spoil one property of a version 5 file. An empty message means
  // that only the status is looked for.
  const struct {
    std::vector<std::string> options;
    std::string status;
    std::string message;
  } cases[] = {
      {{"--digits", "09"}, "status -3", "Unrecognized graphics file version."},
      {{"--magic", "CAPX"}, "status -2", ""},
      {{"--block", "221"}, "status -3", ""},
      {{"--block", "1"}, "status -3", ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string file = s / ("bad" + std::to_string(++i) + ".gra");
    std::vector<std::string> args = {kScripts + "capture_writer.py", file, "5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(python(s, args).code, 0);
    const testkit::Outcome got = vokdev(s, {"capture", "dump", file});
    // A rejected file is reported through the printed status; the command itself still ends with
    // 0.
    EXPECT_EQ(got.code, 0);
    EXPECT_NE(got.out.find(c.status), std::string::npos) << got.out;
    if (!c.message.empty()) {
      EXPECT_NE(got.out.find(c.message), std::string::npos) << got.out;
    }
  }
  // Cut short inside the records: the dump stops with the transfer's status.
  const std::string file = s / "cut.gra";
  ASSERT_EQ(python(s, {kScripts + "capture_writer.py", file, "5"}).code, 0);
  // At 262 bytes the header and some records are still whole, so the dump gets as far as "op 3 0
  // 6" before a read fails with status -1.
  fs::resize_file(file, 262);
  const testkit::Outcome cut = vokdev(s, {"capture", "dump", file});
  EXPECT_EQ(cut.code, 0);
  EXPECT_NE(cut.out.find("op 3 0 6"), std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("status -1"), std::string::npos) << cut.out;
  // A sixth file open at once ends the program.
  const std::string f = s / "bad2.gra";
  ASSERT_EQ(python(s, {kScripts + "capture_writer.py", s / "pic.gra", "2"}).code, 0);
  const std::string pic = s / "pic";
  // The same file may be open on several channels, so one picture is enough to use them all up.
  const testkit::Outcome six = vokdev(s, {"capture", "open", pic, pic, pic, pic, pic, pic});
  EXPECT_NE(six.code, 0);
  // Five lines of 10 characters, line ends included, make the 50 compared; what the sixth open
  // prints comes after them.
  EXPECT_EQ(six.out.substr(0, 50), "channel 1\nchannel 2\nchannel 3\nchannel 4\nchannel 5\n");
  EXPECT_NE(six.out.find("No free channels."), std::string::npos) << six.out;
  // The first delete removes the file, so the second one, of the same name, finds nothing and
  // answers -1.
  EXPECT_EQ(vokdev(s, {"capture", "delete", pic, pic}).out, "status 0\nstatus -1\n");
}

// ---------------------------------------------------------------- routes

// Route 1: three arcs of 300 points along a curve, end to end, then a
// gap and arc 4; route 2 runs arc 4 with decreasing measures and route 3
// arc 5 backwards.
struct RouteFixture {
  std::string vmfix, json;
};

// Both texts are written side by side from the same values: `vmfix` describes the coverage for the
// build, `json` gives the same arcs and sections to the python walk. A change to one must be made
// to the other, or the walks no longer compare like with like.
RouteFixture route_fixture() {
  std::ostringstream d, j;
  // With 17 digits a double survives the way through text, so both sides start from identical
  // coordinates.
  d.precision(17);
  j.precision(17);
  d << "workspace ws\ncoverage ws/rt precision=double\n  tic 1 0 0\n";
  j << "{\"arcs\": {";
  // Adds one arc to both texts. Arc 1 must come first, since the comma in the JSON is written
  // before any id above 1. Nodes run from id to id + 1, so consecutive arcs share a node number.
  auto arc = [&](int id, const std::vector<std::pair<double, double>>& pts) {
    d << "  arc " << id << " from=" << id << " to=" << id + 1 << " left=0 right=0 :";
    j << (id > 1 ? ", " : "") << "\"" << id << "\": [";
    for (std::size_t i = 0; i < pts.size(); ++i) {
      d << (i ? ", " : " ") << pts[i].first << " " << pts[i].second;
      j << (i ? ", " : "") << "[" << pts[i].first << ", " << pts[i].second << "]";
    }
    d << "\n";
    j << "]";
  };
  for (int a = 0; a < 3; ++a) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 300; ++i) {
      // Stepping by 299 for 300 points makes neighbours share their end point: arc 1 ends at a =
      // 0, i = 299 and arc 2 starts at a = 1, i = 0, both with t = 2.99 and x = 29.9.
      const double t = (a * 299 + i) * 0.01;
      pts.emplace_back(t * 10, 5 * std::sin(t));
    }
    arc(a + 1, pts);
  }
  // The legs of 10 and 7 give a length of 17, which is the span of the measures 100 to 117 on
  // route 1. The arc starts at x = 100, while arc 3 ends at x = 89.7, so the route has a gap in
  // space as well as in measure.
  arc(4, {{100, 0}, {110, 0}, {110, 7}});
  // Two legs of length 5 make 10, the span of measures on route 3. That route runs the arc from
  // position 100 to 0, so measure 0 lies at (206, 0) and measure 2.5 at (204.5, 2).
  arc(5, {{200, 0}, {203, 4}, {206, 0}});
  j << "}, \"sections\": [";
  // The columns are route, arc, from and to measure, from and to position in percent of the arc.
  // They are split at blanks below, so the padding has no meaning.
  const char* rows[] = {"1 1 0 30 0 100",    "1 2 30 60 0 100", "1 3 60 90 0 100",
                        "1 4 100 117 0 100", "2 4 50 10 0 100", "3 5 0 10 100 0"};
  d << "  table sec hwy\n";
  for (std::size_t i = 0; i < 6; ++i) {
    std::istringstream r(rows[i]);
    std::string v[6];
    for (auto& x : v) r >> x;
    d << "    rec ROUTELINK#=" << v[0] << " ARCLINK#=" << v[1] << " F-MEAS=" << v[2] << " T-MEAS=" << v[3]
      << " F-POS=" << v[4] << " T-POS=" << v[5] << "\n";
    j << (i ? ", " : "") << "[" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ", " << v[4] << ", " << v[5]
      << "]";
  }
  j << "]}\n";
  return {d.str(), j.str()};
}

// Compares two outputs number by number (within 1e-4).
void expect_numbers(const std::string& got, const std::string& want, const std::string& what) {
  // Extraction stops at the first word that is not a number, so a walk compared here has to print
  // numbers only. Line breaks count as blanks and are not compared.
  std::istringstream g(got), w(want);
  std::vector<double> a, b;
  for (double x; g >> x;) a.push_back(x);
  for (double x; w >> x;) b.push_back(x);
  // The counts must agree before the loop below may index both lists with one index.
  ASSERT_EQ(a.size(), b.size()) << what << "\n" << got << "----\n" << want;
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_NEAR(a[i], b[i], 1e-4 * std::max(1.0, std::abs(b[i]))) << what << " at " << i;
}

TEST(VokdevRoute, WalksAgreeWithAnIndependentOne) {
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  Scratch s;
  const RouteFixture f = route_fixture();
  build(s, f.vmfix);
  testkit::spit(s / "route.json", f.json);
  const std::string cov = s / "ws/rt";
  // Each row is the name of the walk, the route and the walk's own arguments. The interval over 0
  // to 200 is walked with 5 and with 20, one below and one above the gap's width of 10 measures.
  const std::vector<std::vector<std::string>> walks = {
      {"seek", "1"},
      {"seek", "3"},
      {"extent", "1"},
      {"extent", "2"},
      {"interval", "1", "0", "200", "5"},  // the gap between 90 and 100 splits
      {"interval", "1", "0", "200", "20"},
      {"interval", "1", "95", "97", "0"},  // no measure inside
      {"interval", "2", "20", "60", "0"},
      {"points", "1", "0", "120", "1", "0.000001"},  // joined, then split at 500 points
      {"points", "1", "10", "70", "0", "0"},
      {"points", "2", "20", "60", "1", "0"},  // decreasing measures
      {"points", "1", "45", "45", "1", "0"},  // a point location
      {"points", "3", "2.5", "2.5", "0", "0"},
  };
  for (const auto& w : walks) {
    // The coverage and the table name go between the walk's name and its arguments: the row
    // {"seek", "1"} becomes "route seek", the coverage, "HWY", "1". The python walk takes the row
    // unchanged after its data file.
    std::vector<std::string> args = {"route", w[0], cov, "HWY"};
    args.insert(args.end(), w.begin() + 1, w.end());
    const testkit::Outcome got = vokdev(s, args);
    std::vector<std::string> py = {kScripts + "route_oracle.py", s / "route.json"};
    py.insert(py.end(), w.begin(), w.end());
    const testkit::Outcome want = python(s, py);
    ASSERT_EQ(want.code, 0) << want.err;
    // The row is joined into one text so that a failure names the walk it came from.
    std::string what;
    for (const auto& x : w) what += x + " ";
    expect_numbers(got.out, want.out, what);
  }
  // The joined walk: a line of 500 points, then one that starts again with
  // the 500th point.
  const testkit::Outcome joined = vokdev(s, {"route", "points", cov, "HWY", "1", "0", "120", "1", "0.000001"});
  // Only the first output line is looked at: it describes the first line of the walk, which must
  // be cut at 500 points. The three joined arcs have 898 different points, so one line cannot hold
  // them.
  std::istringstream in(joined.out);
  std::string head;
  std::getline(in, head);
  EXPECT_NE(head.find(" 500 "), std::string::npos) << head;
  // The fixture has routes 1 to 3, so route 9 has no sections.
  const testkit::Outcome missing = vokdev(s, {"route", "seek", cov, "HWY", "9"});
  EXPECT_NE(missing.out.find("Unable to find sections for route 9"), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find("status -1"), std::string::npos);
}

// ---------------------------------------------------------------- selection and lookup

// Every route routine by its name through "route run", once each on the
// fixture's route system: no routine unknown or refused, and the extent
// and the first section as the short commands give them.
TEST(VokdevRoute, EveryRouteRoutineByItsName) {
  Scratch s;
  const RouteFixture f = route_fixture();
  build(s, f.vmfix);
  const std::string cov = s / "ws/rt";
  const std::vector<std::string> calls = {
      "SECOPN \"" + cov + "\" \"HWY\" 1 @chan",
      "ARCOPN \"" + cov + "\" 1 1 @arcs",
      "SECREC @chan",
      "SECRDR @chan 1",
      "RTESEK @chan 1",
      "SECRD @chan",
      "EVTSEC 0 100 0 100 10 20",
      "SECPTS @arcs 1 0 100",
      "SECEX2 @chan 1",
      "EVTRST",
      "EVTINT @chan 1 0 200 5 0",
      "RTERST",
      "EVTPTS @chan @arcs 1 10 70 0 0 0",
      "RTERST",
      "RTEPTS @chan @arcs 1 0 0 0",
      "RTEVIS2 @chan @arcs 0 1 0 [-1000 -1000 1000 1000]",
      "EVTVQG",
      "ARCCLS @arcs",
      "SECCLS @chan",
  };
  std::string script;
  for (const std::string& c : calls) script += c + "\n";
  testkit::spit(s / "r.txt", script);
  const testkit::Outcome r = vokdev(s, {"route", "run", s / "r.txt"});
  // Checked before the exit code, whose ASSERT would end the test, so that an unknown routine is
  // reported as such.
  EXPECT_EQ(r.err.find("unknown routine"), std::string::npos) << r.err;
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Each call answers with exactly one line; this is what lets lines[k] be matched with calls[k].
  ASSERT_EQ(lines.size(), calls.size()) << r.out;
  for (std::size_t k = 0; k < calls.size(); ++k)
    EXPECT_EQ(lines[k].substr(0, lines[k].find(' ')), calls[k].substr(0, calls[k].find(' '))) << r.out;
  EXPECT_EQ(lines[0].substr(lines[0].rfind(' ')), " 0") << "SECOPN's status: " << lines[0];
  // SECEX2's measures as "route extent" prints them, with status 0.
  std::istringstream extent(vokdev(s, {"route", "extent", cov, "HWY", "1"}).out);
  double lo = 0, hi = 0;
  extent >> lo >> hi;
  // The answer's name and its blank, "SECEX2 ", take 7 characters; the two measures and the status
  // follow.
  std::istringstream got(lines[8].substr(7));
  double glo = 0, ghi = 0;
  // Starting at -1 makes a line that ends before the status fail the check, since a read at the
  // end of the text leaves the variable as it was.
  int st = -1;
  got >> glo >> ghi >> st;
  EXPECT_EQ(st, 0) << lines[8];
  EXPECT_FLOAT_EQ(glo, lo);
  EXPECT_FLOAT_EQ(ghi, hi);
  // The first section after the seek is the first "route seek" gives.
  const std::string first = vokdev(s, {"route", "seek", cov, "HWY", "1"}).out;
  // rfind with position 0 tests for a prefix: the line has to start with the first line of "route
  // seek", followed by " [1 ".
  EXPECT_EQ(lines[5].rfind("SECRD " + first.substr(0, first.find('\n')) + " [1 ", 0), 0u) << lines[5] << " " << first;
}

TEST(VokdevSelection, QueriesAndSavedSets) {
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  Scratch s;
  build(s,
        "workspace ws\ncoverage ws/rt precision=single\n  tic 1 0 0\n  table sec hwy\n"
        "table ws!CODES\n  item CODE I 4 4 -1\n  item NAME C 12 12 -1\n  rec CODE=3 NAME=\"three\"\n"
        "  rec CODE=7 NAME=\"seven\"\n");
  // Option 10 separates the two routines: valsel refuses it with a message and a failing exit
  // code, while valsel2 answers 0 and ends normally.
  const testkit::Outcome bad = vokdev(s, {"sel", "valsel", "10"});
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.out.find("Illegal option code: 10"), std::string::npos) << bad.out;
  const testkit::Outcome good = vokdev(s, {"sel", "valsel2", "10"});
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(good.out, "0\n");
  EXPECT_EQ(vokdev(s, {"sel", "valsel", "5"}).out, "1\n");

  // The selection file gets the coverage's path in capitals, but the queries pass it as it is, so
  // the match must not depend on case.
  std::string cover = s / "ws/rt";
  for (char& c : cover) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string sel = s / "sel.tmp";
  // An entry's fields are path, feature class number, count, largest record, name and a last
  // number that the query must match too. The "-" takes up a place without an entry: the one after
  // it is found at index 4, not 3.
  ASSERT_EQ(python(s, {kScripts + "selfile_writer.py", sel, cover + "|7|3|10|HWY|0", cover + "|7|4|11|BUS|0", "-",
                       cover + "|5|5|12|X|2"})
                .code,
            0);
  // Queries give class, name and last number. Class 5 is found with "-" although its entry is
  // named X, but not with last number 1 in place of 2. A query without a match answers index 4,
  // the number of saved places.
  const struct {
    std::vector<std::string> query;
    std::string answer;
  } cases[] = {
      {{"7", "bus", "0"}, "found 1 count 4 largest 11 index 2"},
      {{"7", "hwy", "0"}, "found 1 count 3 largest 10 index 1"},
      {{"7", "RAIL", "0"}, "found 0 count 0 largest 0 index 4"},
      {{"5", "-", "2"}, "found 1 count 5 largest 12 index 4"},
      {{"5", "-", "1"}, "found 0 count 0 largest 0 index 4"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"sel", "seek", "--file", sel, "--saved", "4", s / "ws/rt"};
    args.insert(args.end(), c.query.begin(), c.query.end());
    EXPECT_EQ(vokdev(s, args).out, c.answer + "\n") << c.query[0] << " " << c.query[1];
  }
  // Damaged files: an unreadable file, and a header cut short.
  ASSERT_EQ(python(s, {kScripts + "selfile_writer.py", s / "bad.tmp", cover + "|7|3|10|HWY|0", "--damaged"}).code, 0);
  EXPECT_NE(vokdev(s, {"sel", "seek", "--file", s / "bad.tmp", "--saved", "1", s / "ws/rt", "7", "HWY", "0"})
                .out.find("status"),
            std::string::npos);
  // Here the header itself is cut short. Unlike a query without a match, this ends the run with an
  // error, so no "found" line may appear.
  ASSERT_EQ(python(s, {kScripts + "selfile_writer.py", s / "short.tmp", cover + "|7|3|10|HWY|0", "--short", "1"}).code,
            0);
  const testkit::Outcome shortened =
      vokdev(s, {"sel", "seek", "--file", s / "short.tmp", "--saved", "1", s / "ws/rt", "7", "HWY", "0"});
  EXPECT_NE(shortened.out.find("Error in reading selection file. (SELSEK) !"), std::string::npos) << shortened.out;
  EXPECT_EQ(shortened.out.find("found "), std::string::npos) << "a cut header ends the run";

  // The arguments are the table, the item to search, the item to return and the key. The answer is
  // the record number and the value: CODE 7 is in record 2, which holds "seven".
  EXPECT_EQ(vokdev(s, {"lookup", s / "ws!CODES", "CODE", "NAME", "7"}).out, "2 seven\n");
  EXPECT_EQ(vokdev(s, {"lookup", s / "ws!CODES", "NAME", "CODE", "three"}).out, "1 3\n");
  const testkit::Outcome miss = vokdev(s, {"lookup", s / "ws!CODES", "CODE", "NAME", "5"});
  EXPECT_NE(miss.out.find("No match found in search (SEATBL)."), std::string::npos) << miss.out;
  EXPECT_NE(miss.out.find("status -1"), std::string::npos);
}

// ---------------------------------------------------------------- access levels

// Every selection and lookup-table routine by its name through "sel run",
// once each: the answers of the short commands, and the lookup table read
// by record and searched by key.
TEST(VokdevSelection, EveryRoutineByItsName) {
  Scratch s;
  build(s,
        "workspace ws\ncoverage ws/rt precision=single\n  tic 1 0 0\n"
        "table ws!CODES\n  item CODE I 4 4 -1\n  item NAME C 12 12 -1\n  rec CODE=3 NAME=\"three\"\n"
        "  rec CODE=7 NAME=\"seven\"\n");
  const std::string cov = s / "ws/rt", table = s / "ws!CODES";
  // `line` is only the start of the expected answer, so "SELGIB " accepts whatever follows the
  // name. The table calls use channel 1, which OPNTBL must have opened before them and CLSTBL
  // closes after them.
  const struct {
    std::string call, line;
  } rows[] = {
      {"VALSEL 5", "VALSEL 1"},
      {"VALSEL2 10", "VALSEL2 0 \"\""},
      {"SELOPT 2", "SELOPT 2"},
      {"SELSEK \"" + cov + "\" 7 \"HWY\" 0", "SELSEK 0 0 0"},
      {"SELDSC \"" + cov + "\" 7 \"HWY\"", "SELDSC 0 0 0"},
      {"SELGIB \"" + cov + "\" \"\" \"\"", "SELGIB "},
      {"OPNTBL \"" + table + "\" \"CODE\" \"NAME\"", "OPNTBL 1 0"},
      {"GETTBL 1 2", "GETTBL 7 \"   7\" 0 \"seven\" 0"},
      {"SEATBL 1 3 \"\"", "SEATBL 0 \"three\" 1 0"},
      {"MERTBL 1 1", "MERTBL "},
      {"CLSTBL 1", "CLSTBL"},
      {"valselC 5", "valselC 1"},
      {"valsel2C 10", "valsel2C 0 \"\""},
      {"selsetC 3", "selsetC 3"},
      {"selsekC \"" + cov + "\" 7 \"HWY\" 0", "selsekC 0 0 0"},
      {"seldscC \"" + cov + "\" 7 \"HWY\"", "seldscC 0 0 0"},
  };
  std::string script;
  for (const auto& r : rows) script += r.call + "\n";
  testkit::spit(s / "sel.txt", script);
  const testkit::Outcome o = vokdev(s, {"sel", "run", s / "sel.txt"});
  ASSERT_EQ(o.code, 0) << o.err << o.out;
  std::istringstream in(o.out);
  std::vector<std::string> lines;
  // Lines that are empty or start with a blank are dropped; the answers start with a routine's
  // name.
  for (std::string l; std::getline(in, l);)
    if (l.rfind(' ', 0) != 0 && !l.empty()) lines.push_back(l);
  // The position only moves forward, so the answers must come in the order of the calls, though
  // other lines may stand between them. Stepping past each match keeps one line from serving two
  // calls.
  std::size_t at = 0;
  for (const auto& r : rows) {
    while (at < lines.size() && lines[at].rfind(r.line, 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << r.call << " gave no line " << r.line << "\n" << o.out;
    ++at;
  }
}

TEST(VokdevAccess, LevelsGrantsRevokesIdsAndLocks) {
  Scratch s;
  // LIBRARIES leads from the name ROADS to the folder lib. Its location is put together at run
  // time because the scratch folder's path is not known before. The tables under lib/access hold
  // the rights that the steps read and change.
  build(s,
        "workspace home\nworkspace home/maplibs\ntable home/maplibs!LIBRARIES\n"
        "  item NAME C 32 32 -1\n  item LOCATION C 128 128 -1\n  rec NAME=\"ROADS\" LOCATION=\"" +
            (s / "lib") +
            "\"\nworkspace lib\ncoverage lib/streets precision=single\n  tic 1 0 0\nworkspace lib/access\n"
            "table lib/access!LIBRARY.ACCESS\n  item USER C 32 32 -1\n  item TYPE C 16 16 -1\n"
            "  rec USER=\"ALICE\" TYPE=\"Administrator\"\n  rec USER=\"BOB\" TYPE=\"Manager\"\n"
            "  rec USER=\"$REST\" TYPE=\"Browse\"\n  rec USER=\"ALICE\" TYPE=\"Look\"\n"
            "table lib/access!LAYER.ACCESS\n  item USER C 32 32 -1\n  item TYPE C 16 16 -1\n"
            "  item LAYER C 32 32 -1\n  rec USER=\"BOB\" TYPE=\"Look\" LAYER=\"STREETS\"\n"
            "  rec USER=\"ALICE\" TYPE=\"None\" LAYER=\"STREETS\"\n"
            "table lib/access!LIBRARY.IDS\n  item ID C 32 32 -1\n  item LOGIN C 32 32 -1\n");
  // VOKHOME points at the home workspace, whose maplibs table the library name is looked up in.
  const std::vector<std::string> env = {"VOKHOME=" + (s / "home")};
  // The steps share one library, so each depends on those before it. ERIN has no record and gets
  // level 2 through $REST. Revoking ALICE fails with -6 while she is the only administrator and
  // works once BOB is one too; she then drops from level 5 to 2. "CREW" after "crew" is a
  // duplicate, as ids ignore case.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } steps[] = {
      {{"get", "ROADS", "1", "-", "ERIN"}, "level 2 status 0"},
      {{"get", "ROADS", "2", "streets", "BOB"}, "level 1 status 0"},
      {{"get", "ROADS", "2", "streets", "ALICE"}, "level 5 status 0"},
      {{"grant", "ROADS", "1", "-", "Browse", "BOB"}, "status -5"},
      {{"revoke", "ROADS", "1", "-", "ALICE"}, "status -6"},
      {{"get", "ROADS", "1", "-", "ALICE"}, "level 5 status 0"},
      {{"grant", "ROADS", "1", "-", "Administrator", "BOB"}, "status 0"},
      {{"revoke", "ROADS", "1", "-", "ALICE"}, "status 0"},
      {{"get", "ROADS", "1", "-", "ALICE"}, "level 2 status 0"},
      {{"add", s / "lib", "crew"}, "status 0"},
      {{"add", s / "lib", "CREW"}, "status -2"},
      {{"use", s / "lib", "CREW"}, "status 0"},
      {{"lock", s / "lib/streets"}, "channel 1 status 0"},
  };
  for (const auto& st : steps) {
    std::vector<std::string> args = {"access"};
    args.insert(args.end(), st.args.begin(), st.args.end());
    const testkit::Outcome got = vokdev(s, args, env);
    // Refusals such as -5 or -6 still end with exit code 0; only the printed status tells them
    // apart.
    ASSERT_EQ(got.code, 0) << got.err;
    // Finds the start of the last line by searching back from the character before the final line
    // end. In "msg\nstatus -5\n", 14 characters long, the search starts at 12 and finds the line
    // end at 3, so the text from 4 on is compared. With a single line nothing is found and the
    // whole output is taken.
    const auto nl = got.out.rfind('\n', got.out.size() - 2);
    EXPECT_EQ(got.out.substr(nl == std::string::npos ? 0 : nl + 1), st.out + "\n") << st.args[0] << "\n" << got.out;
  }
}

}  // namespace
