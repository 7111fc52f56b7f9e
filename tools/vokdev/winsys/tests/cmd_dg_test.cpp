// End-to-end tests of `vokdev dg`: a tablet played by python3 at the far end
// of a pseudo-terminal (which also reads back the line's speed, raw mode and
// exclusive flag), and strace recording the parity and data bits asked for,
// which a pseudo-terminal does not keep.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::TempDir;

const std::string kFarEnd = std::string(VOK_SOURCE_DIR) + "/tests/tablet_far_end.py";
const std::string kVokdev = testkit::vokdev();

using testkit::found;
using testkit::have;

std::string quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += c;
    } else if (u < 0x20 || u >= 0x7f) {
      // Bytes beyond ASCII travel as the code points the far end writes back
      // as single bytes.
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      r += esc;
    } else {
      r += c;
    }
  }
  return r + "\"";
}

std::string list(const std::vector<std::string>& v) {
  std::string r = "[";
  for (std::size_t i = 0; i < v.size(); ++i) r += (i ? ", " : "") + quoted(v[i]);
  return r + "]";
}

// The JSON result of the far end, kept as text: tests look for its fields.
struct FarEnd {
  std::string json;
  bool has(const std::string& field, const std::string& value) const {
    return json.find("\"" + field + "\": " + value) != std::string::npos;
  }
};

FarEnd play(const TempDir& dir, const std::vector<std::string>& program, const std::string& port,
            const std::vector<std::string>& config, const std::vector<std::string>& reports, int deadline = 8) {
  const std::string scenario = dir / "scenario.json";
  testkit::spit(scenario, "{\"program\": " + list(program) + ", \"port\": " + quoted(port) +
                              ", \"config\": " + list(config) + ", \"reports\": " + list(reports) +
                              ", \"deadline\": " + std::to_string(deadline) + "}");
  const testkit::Outcome r = testkit::run_program({found("python3"), kFarEnd, scenario}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  return {r.out};
}

const std::vector<std::string> kTablet = {"format (A4,1X,F10.0,F10.0)",
                                          "scale 1000 0 20 1000 0 20",
                                          "command init I",
                                          "command point M",
                                          "command prompt P",
                                          "key 0001 1",
                                          "key 0002 2",
                                          "key 0003 3",
                                          "key 0004 4",
                                          "key 0005 5",
                                          "key 0006 6",
                                          "key 0007 7",
                                          "key 0008 8",
                                          "key 0009 9",
                                          "key 000C 11",
                                          "key 000E 10",
                                          "key 0099 99"};

std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

class VokdevDg : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed; the tablet far end needs it";
  }
};

TEST_F(VokdevDg, LineSettingsAsAskedAndByDefault) {
  struct Case {
    std::string port;
    std::string speed;                        // the termios constant's name in the result
    std::vector<std::string> asked, refused;  // c_cflag bits strace shows or must not show
  };
  // clang-format off
  const Case cases[] = {
      {":4800:odd:7bit", "b4800", {"B4800", "CS7", "PARENB", "PARODD", "CREAD"}, {"CS8", "CSTOPB", "CRTSCTS"}},
      {"", "b9600", {"B9600", "CS8", "CREAD"}, {"PARENB", "CS7", "CSTOPB", "CRTSCTS"}},
      {":7bit:even:19200:8bit", "b19200", {"B19200", "CS8", "PARENB"}, {"PARODD", "CS7"}},
  };
  // clang-format on
  const bool strace = have("strace");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    TempDir dir;
    // A key request keeps the line open until the far end has looked at it.
    const FarEnd line = play(dir, {kVokdev, "dg", "key"}, c.port, kTablet, {"0001,1.0,1.0"});
    EXPECT_TRUE(line.has("raw", "true")) << line.json;
    EXPECT_TRUE(line.has("excl", "1")) << line.json;
    EXPECT_TRUE(line.has("code", "0")) << line.json;
    EXPECT_TRUE(line.has("stdout", "\"key 1\\n\"")) << line.json;
    // The speed read back from the line equals the constant for the baud rate.
    const std::size_t at = line.json.find("\"" + c.speed + "\": ");
    if (c.speed != "b19200") {
      ASSERT_NE(at, std::string::npos);
      const std::string value =
          line.json.substr(at + c.speed.size() + 4, line.json.find_first_of(",}", at) - at - c.speed.size() - 4);
      EXPECT_TRUE(line.has("ispeed", value)) << line.json;
      EXPECT_TRUE(line.has("ospeed", value)) << line.json;
    }
    if (!strace) continue;
    const std::string log = dir / "ioctl.log";
    // The leak checker of a sanitizer build cannot run under ptrace.
    const FarEnd traced = play(dir,
                               {"strace", "-f", "-qq", "-v", "-e", "trace=ioctl", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                "-o", log, kVokdev, "dg", "key"},
                               c.port, kTablet, {"0001,1.0,1.0"});
    EXPECT_TRUE(traced.has("code", "0")) << traced.json;
    const std::string text = testkit::slurp(log);
    const std::size_t set = text.find("TCSETS, {");
    ASSERT_NE(set, std::string::npos) << text;
    const std::size_t from = text.find("c_cflag=", set);
    const std::string cflag = text.substr(from, text.find(',', from) - from) + "|";
    for (const std::string& bit : c.asked)
      EXPECT_NE(cflag.find(bit + "|"), std::string::npos) << bit << " in " << cflag;
    for (const std::string& bit : c.refused)
      EXPECT_EQ(cflag.find(bit + "|"), std::string::npos) << bit << " in " << cflag;
  }
  if (!strace) GTEST_SKIP() << "strace is not installed; parity and data bits were not checked";
}

TEST_F(VokdevDg, RequestsAgainstTheTablet) {
  struct Case {
    std::string name, request;
    std::vector<std::string> config, reports;
    std::string out;  // the program's last output line
    int prompts;      // prompts the program sent
  };
  // clang-format off
  const Case cases[] = {
      // Out of range, malformed and binary reports are passed over.
      {"scaled point", "point", kTablet,
       {"0001,99999.0,1.0", "junk", std::string("\x01\x7f\x1b,", 4) + "\xe9", "0002,1300.0,200.0"},
       "key 2 x 1.3 y 0.2", 4},
      {"menu strip 1.3", "key", with(kTablet, {"menu"}), {"0001,1300.0,200.0"}, "key 5", 1},
      {"menu strip 2.8", "key", with(kTablet, {"menu"}), {"0001,2800.0,100.0"}, "key 12", 1},
      {"menu picks ignored by point", "point", with(kTablet, {"menu", "ignore"}),
       {"0001,1300.0,200.0", "0003,5000.0,6000.0"}, "key 3 x 5 y 6", 2},
      {"keypad with a correction", "number", kTablet,
       {"0001,5000.0,5000.0", "0002,5000.0,5000.0", "000C,5000.0,5000.0", "0003,5000.0,5000.0",
        "000E,5000.0,5000.0"},
       "number 13", 5},
      {"nine digits end the entry", "number", kTablet,
       {"0001,1.0,1.0", "0002,1.0,1.0", "0003,1.0,1.0", "0004,1.0,1.0", "0005,1.0,1.0", "0006,1.0,1.0",
        "0007,1.0,1.0", "0008,1.0,1.0", "0009,1.0,1.0", "0001,1.0,1.0"},
       "number 123456789", 9},
      {"held key comes back once", "track", with(kTablet, {"command stream S", "release"}),
       {"0002,2000.0,3000.0", "0002,2000.0,3000.0", "0002,2000.0,3000.0", "0099,2500.0,3000.0"},
       "key 2 x 2 y 3", 4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const FarEnd r = play(dir, {kVokdev, "dg", c.request}, "", c.config, c.reports);
    EXPECT_TRUE(r.has("timed_out", "false")) << r.json;
    EXPECT_TRUE(r.has("code", "0")) << r.json;
    EXPECT_TRUE(r.has("prompts", std::to_string(c.prompts))) << r.json;
    const std::string tail = c.out + "\\n\"";
    EXPECT_NE(r.json.find(tail), std::string::npos) << r.json;
  }
}

TEST_F(VokdevDg, AHungUpLineEndsTheRequest) {
  TempDir dir;
  // No report ever comes; the far end hangs up at its deadline.
  const FarEnd r = play(dir, {kVokdev, "dg", "point"}, "", kTablet, {}, 2);
  EXPECT_TRUE(r.has("timed_out", "true")) << r.json;
  EXPECT_TRUE(r.has("code", "1")) << r.json;
  EXPECT_TRUE(r.has("stdout", "\"status -1\\n\"")) << r.json;
}

// The transformation's routines by their names: the identity at the start,
// a registration from control points with its scale and residuals, points
// carried through it, and a matrix set and read back.
TEST(VokdevDgRun, TheTransformationRoutinesByTheirNames) {
  TempDir dir;
  struct Case {
    const char* script;
    const char* output;
  } cases[] = {
      {"DGAPLY 3 4\n", "DGAPLY 3 4\n"},
      // Three points moved by (10, 20): no residual, scale 1.
      {"DGTRAN 1 3 10 20 11 20 10 21 0 0 1 0 0 1\nDGAPLY 0.5 0.5\n",
       "DGTRAN status 0 scale 1 rms 0 rmsd 0\n  err 0 0 0\n  errd 0 0 0\nDGAPLY 10.5 20.5\n"},
      // Tablet points twice as far apart as the map's: scale 0.5.
      {"DGTRAN 3 3 0 0 1 0 0 1 0 0 2 0 0 2\nDGAPLY 2 2\n",
       "DGTRAN status 0 scale 0.5 rms 0 rmsd 0\n  err 0 0 0\n  errd 0 0 0\nDGAPLY 1 1\n"},
      // A projective registration from exactly four points fits them.
      {"DGTRAN 2 4 0 0 1 0 1 1 0 1 0 0 2 0 2 2 0 2\n",
       "DGTRAN status 0 scale 0.5 rms 0 rmsd 0\n  err 0 0 0 0\n  errd 0 0 0 0\n"},
      {"DGMATX 1 2 1 2 3 4 5 6 0.5 0.25\nDGMATX 2\n", "DGMATX 1\nDGMATX 2 type 2 1 2 3 4 5 6 0.5 0.25\n"},
      {"DGMATX 1 1 2 0 0 2 1 1 0 0\nDGIDEN\nDGAPLY 3 4\n", "DGMATX 1\nDGIDEN\nDGAPLY 3 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testkit::spit(dir.file("dg.txt"), c.script);
    const testkit::Outcome r = testkit::run_program({kVokdev, "dg", "run", dir.file("dg.txt")}, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.output) << r.err;
  }
  // A type outside 1 to 3 ends the program; a line that names no routine of
  // the transformation is refused.
  testkit::spit(dir.file("bad.txt"), "DGTRAN 7 0\n");
  testkit::Outcome r = testkit::run_program({kVokdev, "dg", "run", dir.file("bad.txt")}, dir);
  EXPECT_NE(r.code, 0);
  EXPECT_NE((r.out + r.err).find("Invalid TRNTYP (DGTRAN)"), std::string::npos) << r.out << r.err;
  testkit::spit(dir.file("bad.txt"), "DGNONE 1\n");
  r = testkit::run_program({kVokdev, "dg", "run", dir.file("bad.txt")}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("unknown routine"), std::string::npos) << r.err;
}

}  // namespace
