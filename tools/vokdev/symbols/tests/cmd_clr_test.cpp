// vokdev clr: colour conversions against python3's colorsys, the colour-word
// routines, and the colour map layout with its matching requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// Both the clr and the sym tests start the tool through this one path.
const std::string kVokdev = testkit::vokdev();

// Quotes a path for the shell command lines below. Nothing is escaped, so s must not contain a
// single quote itself.
std::string q(const std::string& s) { return "'" + s + "'"; }

using testkit::lines_of;

// gtest builds a new fixture for each test, so no two clr tests share a directory or an input
// file.
class ClrTool : public ::testing::Test {
 protected:
  // Feeds input to the tool by writing it to in.txt and redirecting stdin from there. Each call
  // overwrites the file, so one test can call this repeatedly.
  testkit::Outcome run(const std::string& args, const std::string& input) {
    testkit::spit(dir / "in.txt", input);
    return testkit::run_shell(kVokdev + " clr " + args + " < " + q(dir / "in.txt"));
  }
  testkit::TempDir dir{"vokdev-clr-"};
};

// Components are scaled so that 100 percent is 32000: 12.5 percent is 4000, and the first word
// -61536 is -65536 + 4000. Reading back, K is cut to 12000 because C is already 20000, then added
// to each component: 32000, 22000 and 12000 give 100, 68.75 and 37.5 percent. The rgb row is the
// complement on 0..255, for example 255 * (1 - 0.6875) = 79.6875.
TEST_F(ClrTool, ColourWordRoutinesPrintTheirStatus) {
  struct Case {
    const char* args;
    const char* input;
    std::vector<std::string> want;
  } cases[] = {
      {"conv cmy word", "50 120 0 -5\n", {"status -10"}},
      {"conv cmy word", "12.5 0 100 50\n", {"-61536 32000 16000", "status 0"}},
      // C 20000, M 10000, Y 0, K 15000 (reduced to 12000 on reading).
      {"conv word cmy", "-45536 655360000 983040000\n", {"100.000000 68.750000 37.500000 0.000000", "status 0"}},
      {"conv word rgb", "-45536 655360000 983040000\n", {"0.000000 79.687500 159.375000 0.000000", "status 0"}},
      {"conv word cmy", "65536 0 0\n", {"0.000000 0.000000 0.000000 0.000000", "status -1"}},
      {"conv rgb cmy", "0.25 0.5 1\n", {"0.750000 0.500000 0.000000"}},
      {"conv rgb hls", "0.5 0.5 0.5\n", {"-1.000000 0.500000 0.000000"}},
      {"conv hsv rgb", "400 1 1\n360 1 1\n", {"0.000000 0.000000 0.000000", "1.000000 0.000000 0.000000"}},
  };
  for (const Case& c : cases) {
    const testkit::Outcome r = run(c.args, c.input);
    // The exit code stays 0 even for the rows with a negative status; a refused colour shows up
    // only in the printed lines.
    EXPECT_EQ(r.code, 0) << c.args << r.err;
    EXPECT_EQ(lines_of(r.out), c.want) << c.args << " " << c.input;
  }
  // An unknown colour model has to fail even with no input to convert.
  EXPECT_NE(run("conv rgb lab", "").code, 0);
  const testkit::Outcome bad = run("conv rgb hls", "0.1 x\n");
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(lines_of(bad.out), std::vector<std::string>{"bad colour: 0.1 x"});
}

// The free range gets what is left: 256 - 16 - 216 = 24 slots, 16 to 39. The empty grey range
// prints its last slot one below its first. For 128 0 0 the nearest cube red is 3 * 51 = 153, so
// the slot is 40 + 3 * 36 = 148 and the squared distance is 25 * 25 = 625. Once slot 16 is
// defined, alloc takes 17, while define 40 is refused because that slot belongs to the cube.
TEST_F(ClrTool, LayoutPrintsItsRangesAndAnswersRequests) {
  const testkit::Outcome r = run("layout 16 0 216 256 0 256",
                                 "match 255 255 255\nspace 2\nmatch 128 0 0\n"
                                 "define 16 120 0 0\nmatch 121 0 0\nnear 120 0 0\n"
                                 "alloc 1 2 3\ndefine 40 1 1 1\nfrobnicate\n");
  EXPECT_EQ(r.code, 1);
  // There is one line fewer than a reply per request would give, since "space 2" prints nothing.
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                 "fixed 16 free 24 grey 0 cube 216 side 6 total 256 reserved 0",
                                 "range fixed 0 15",
                                 "range free 16 39",
                                 "range grey 40 39",
                                 "range cube 40 255",
                                 "range match 16 39",
                                 "slot 255 distance 0.000000",
                                 "slot 148 distance 625.000000",
                                 "define 1",
                                 "slot 16 distance 1.000000",
                                 "slot 16 distance 0.000000",
                                 "slot 17",
                                 "define -1",
                                 "bad request: frobnicate",
                             }));
}

// 10,000 random colours through rgb to hls and hsv and back, beside colorsys.
TEST_F(ClrTool, HlsAndHsvAgreeWithPythonColorsys) {
  if (testkit::run_shell("python3 -c 'import colorsys'").code != 0) GTEST_SKIP() << "python3 with colorsys absent";
  // The tool gives hue in degrees and -1 for greys, whereas colorsys uses 0..1 and 0, so the
  // script rescales hue and checks greys apart. Hue differences are taken around the circle, so
  // 0.999999 and 0 count as close. The way back is fed the tool's own output, hue -1 included. The
  // fixed seed repeats the same colours on every run.
  testkit::spit(dir / "oracle.py", R"PY(
import colorsys, random, subprocess, sys
vokdev = sys.argv[1]
rng = random.Random(20261227)
cols = [(rng.random(), rng.random(), rng.random()) for _ in range(10000)]
cols += [(0.5, 0.5, 0.5), (0, 0, 0), (1, 1, 1), (1, 0, 0), (0, 1, 1), (0.2, 0.2, 0.9)]
text = "".join("%.9f %.9f %.9f\n" % c for c in cols)
def run(a, b, inp):
    out = subprocess.run([vokdev, "clr", "conv", a, b], input=inp, capture_output=True, text=True, check=True).stdout
    return [tuple(float(x) for x in l.split()) for l in out.splitlines()]
bad = []
for model, fwd in (("hls", colorsys.rgb_to_hls), ("hsv", colorsys.rgb_to_hsv)):
    ours = run("rgb", model, text)
    assert len(ours) == len(cols), (model, len(ours))
    for c, o in zip(cols, ours):
        want = list(fwd(*c))
        grey = max(c) == min(c)
        hue = -1.0 if grey else o[0] / 360.0
        if grey and o[0] != -1.0:
            bad.append((model, c, o))
        if not grey and min(abs(hue - want[0]), 1 - abs(hue - want[0])) > 1e-5:
            bad.append((model, c, o, want))
        rest = (o[1], o[2])
        if any(abs(x - y) > 1e-5 for x, y in zip(rest, want[1:])):
            bad.append((model, c, o, want))
    back = run(model, "rgb", "".join("%.9f %.9f %.9f\n" % o for o in ours))
    for c, b in zip(cols, back):
        if any(abs(x - y) > 1e-5 for x, y in zip(b, c)):
            bad.append((model + " back", c, b))
    cmy = run("rgb", "cmy", text)
    for c, m in zip(cols, cmy):
        if any(abs(x - (1 - y)) > 1e-6 for x, y in zip(m, c)):
            bad.append(("cmy", c, m))
print("ok" if not bad else "%d disagree, first %r" % (len(bad), bad[:3]))
)PY");
  const testkit::Outcome o = testkit::run_shell("python3 " + q(dir / "oracle.py") + " " + q(kVokdev));
  // A crash or failed tool call ends the script with a nonzero code; mere disagreements exit with
  // 0 and are caught by the output check below.
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "ok\n");
}

}  // namespace

namespace {

// Pattern 4222 totals 10 units, so at interval 1.0 a length of 25 holds 2.5 periods. Fitting 3
// whole periods needs 25 / 30 = 0.833333, a change of about 16.7 percent: tolerance 20 allows it
// and 10 does not. A tolerance of -1 leaves the interval alone.
TEST(SymTool, IntervalIsFittedToTheLine) {
  const testkit::TempDir dir{"vokdev-sym-"};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> want;
  } cases[] = {
      {{"4222", "1.0", "20", "0", "0", "25", "0"}, {"interval 0.833333", "periods 3.000000"}},
      {{"4222", "1.0", "10", "0", "0", "25", "0"}, {"interval 1.000000", "periods 2.500000"}},
      // A bent line of the same length.
      {{"4222", "1.0", "20", "0", "0", "15", "0", "15", "10"}, {"interval 0.833333", "periods 3.000000"}},
      {{"4222", "1.0", "-1", "0", "0", "25", "0"}, {"interval 1.000000", "periods 2.500000"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{kVokdev, "sym", "interval"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const testkit::Outcome r = testkit::run_program(argv, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), c.want);
  }
  // The first call has a coordinate that is not a number; the second has an x without its y.
  EXPECT_EQ(testkit::run_program({kVokdev, "sym", "interval", "4222", "1", "20", "0", "0", "x", "0"}, dir).code, 1);
  EXPECT_EQ(testkit::run_program({kVokdev, "sym", "interval", "4222", "1", "20", "0", "0", "5"}, dir).code, 1);
}

}  // namespace
