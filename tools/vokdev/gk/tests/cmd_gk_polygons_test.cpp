/*
 * Runs the tool's polygon commands on small shapes with known answers and compares what they
 * print: clipping to a rectangle, separating rings, cutting into trapezoids and dicing to a point
 * limit. The fixture writes the input to a file in its own temporary folder and runs the tool on
 * it. Most checks compare whole lines, so the order of pieces, the direction of a ring and its
 * starting point are all pinned. The last test instead feeds a drawing script to `gk run`, then
 * dumps the capture it wrote, checking the printed output and the recorded operations of the same
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using testkit::lines_of;

class GkPolygons : public ::testing::Test {
 protected:
  // ARGS is a copy because the program and `gk` go in front of it and the input file goes last,
  // after all options.
  testkit::Outcome run(std::vector<std::string> args, const std::string& input) {
    testkit::spit(dir / "in.txt", input);
    args.insert(args.begin(), {kVokdev, "gk"});
    args.push_back(dir / "in.txt");
    return testkit::run_program(args, dir);
  }
  testkit::TempDir dir{"vokdev-gk-poly-"};
};

// A 10 by 10 square with a 6 by 6 hole: the outer ring runs clockwise, the hole counterclockwise.
// The closing newline lets tests join it with other input lines.
const char* kHoled = "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (2 2, 8 2, 8 8, 2 8, 2 2))\n";

}  // namespace

TEST_F(GkPolygons, ToolsPrintPolygonsAndTheirPieces) {
  // The rectclip arguments are left, bottom, right and top. With 5 -1 12 11 the cut at x = 5 opens
  // the hole, so one C-shaped ring is left. The four trapezoids have areas 20, 12, 12 and 20,
  // together 64, which is the square's 100 less the hole's 36.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> want;
  } cases[] = {
      {{"rectclip", "5", "-1", "12", "11"},
       {"polygon 1", "POLYGON ((5 2, 8 2, 8 8, 5 8, 5 10, 10 10, 10 0, 5 0, 5 2))"}},
      {{"rectclip", "20", "20", "30", "30"}, {"polygon 1", "POLYGON EMPTY"}},
      {{"rectclip", "3", "-1", "5", "1.5"}, {"polygon 1", "POLYGON ((5 0, 3 0, 3 1.5, 5 1.5, 5 0))"}},
      {{"ringclean"},
       {"polygon 1", "ring 5 POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))", "ring 5 POLYGON ((2 2, 8 2, 8 8, 2 8, 2 2))"}},
      {{"trapezoids"},
       {"polygon 1", "piece 4 POLYGON ((0 0, 2 0, 2 10, 0 10, 0 0))", "piece 4 POLYGON ((2 0, 8 0, 8 2, 2 2, 2 0))",
        "piece 4 POLYGON ((2 8, 8 8, 8 10, 2 10, 2 8))", "piece 4 POLYGON ((8 0, 10 0, 10 10, 8 10, 8 0))"}},
      // Few enough points: one piece, the polygon as streamed.
      {{"dice", "--limit", "20"},
       {"polygon 1", "piece 11 POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (2 2, 8 2, 8 8, 2 8, 2 2))"}},
      {{"dice", "--limit", "5", "--trapezoids"},
       {"polygon 1", "piece 4 POLYGON ((0 0, 2 0, 2 10, 0 10, 0 0))", "piece 4 POLYGON ((2 0, 8 0, 8 2, 2 2, 2 0))",
        "piece 4 POLYGON ((2 8, 8 8, 8 10, 2 10, 2 8))", "piece 4 POLYGON ((8 0, 10 0, 10 10, 8 10, 8 0))"}},
  };
  for (const Case& c : cases) {
    const testkit::Outcome r = run(c.args, kHoled);
    EXPECT_EQ(r.code, 0) << c.args[0] << r.err;
    EXPECT_EQ(lines_of(r.out), c.want) << c.args[0];
  }
  // Halving: every piece within the limit.
  const testkit::Outcome h = run({"dice", "--limit", "8"}, kHoled);
  ASSERT_EQ(h.code, 0) << h.err;
  int pieces = 0;
  for (const std::string& l : lines_of(h.out)) {
    if (l.rfind("piece ", 0) != 0) continue;
    ++pieces;
    // The count follows "piece ", and stoi stops at the blank after it: "piece 4 POLYGON ..."
    // gives 4.
    EXPECT_LE(std::stoi(l.substr(6)), 8) << l;
  }
  // Without this the loop above would pass on output that holds no pieces at all.
  EXPECT_GT(pieces, 1);
}

// Rings in a row that share their closing point each give that point again:
// three triangles round one corner are three rings, none left out for room.
TEST_F(GkPolygons, RingsInARowAreAllKept) {
  const testkit::Outcome r = run({"ringclean"}, "POLYGON ((0 0, 0 4, 4 0, 0 0, 0 -4, -4 0, 0 0, -4 1, -1 4, 0 0))\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // All three triangles run clockwise in the input. The first keeps that direction, the later two
  // come out reversed, the way holes run.
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"polygon 1", "ring 4 POLYGON ((0 0, 0 4, 4 0, 0 0))",
                                                       "ring 4 POLYGON ((0 0, -4 0, 0 -4, 0 0))",
                                                       "ring 4 POLYGON ((0 0, -1 4, -4 1, 0 0))"}));
}

TEST_F(GkPolygons, BadLinesAndArguments) {
  // A bad line is reported and the next one is still read, but the exit code becomes 1.
  const testkit::Outcome r = run({"dice"}, std::string("POLYGON ((0 0, 1 1))\n") + kHoled + "LINESTRING (0 0, 1 1)\n");
  EXPECT_EQ(r.code, 1);
  const auto out = lines_of(r.out);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], "polygon 1");
  EXPECT_EQ(out[1], "error a ring needs four points");
  EXPECT_EQ(out[2], "polygon 2");
  EXPECT_EQ(out.back(), "error POLYGON or MULTIPOLYGON expected");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"rectclip", "1", "2", "x", "4"}, {"dice", "--limit"}, {"dice", "--bogus"}}) {
    // Built without the fixture's run, which would append the input file and so give the bare
    // --limit a value.
    std::vector<std::string> argv{kVokdev, "gk"};
    argv.insert(argv.end(), bad.begin(), bad.end());
    EXPECT_EQ(testkit::run_program(argv, dir).code, 2) << bad[1];
  }
}

TEST_F(GkPolygons, RunKnowsThePolylineAndPolygonRoutines) {
  // 501 points, one more than the 500 a line may have, with x from 0 to 9 and y from 0 to 5, well
  // within the window.
  std::string xs = "[", ys = "[";
  for (int i = 0; i < 501; ++i) {
    xs += std::to_string(i % 10) + " ";
    ys += std::to_string(i / 100) + " ";
  }
  xs += "]";
  ys += "]";
  testkit::spit(dir / "script.txt", "WINDOW 0 100 0 100\nLINE 501 " + xs + " " + ys +
                                        "\nLINE2 2 [0 0 10 10]\nPOLY 1 [5] [5]\n"
                                        "FILPAN 25 1\nPANEL 3 [10 20 10] [10 10 20]\n"
                                        "POLSTR\nPOLEDG 1 1\nPOLEDG 1 2\nPOLEDG 2 2\nPOLCHK\nPOLEND\n");
  const testkit::Outcome r =
      testkit::run_program({kVokdev, "gk", "run", "--device", "test,polylines=1,fills=1,limit=-1", "--capture",
                            dir / "pic", dir / "script.txt"},
                           dir);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto out = lines_of(r.out);
  auto has = [&](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
  EXPECT_TRUE(has("LINE 500"));
  EXPECT_TRUE(has("501 POINT LINE TRUNCATED TO 500 POINTS")) << r.out.substr(0, 400);
  EXPECT_TRUE(has("LINE2 2"));
  // Unclipped on a polyline device the line leaves the pen up: POLY 1 moves.
  EXPECT_FALSE(has("error 301"));
  EXPECT_TRUE(has("POLY"));
  EXPECT_TRUE(has("DEV G 46 0"));
  EXPECT_TRUE(has("DEV G 47 2 1 2"));
  EXPECT_TRUE(has("DEV G 48 0"));
  const testkit::Outcome d = testkit::run_program({kVokdev, "capture", "dump", dir / "pic"}, dir);
  ASSERT_EQ(d.code, 0) << d.err;
  int line_records = 0;
  for (const std::string& l : lines_of(d.out)) {
    // The 500 points kept make 1000 numbers, as the two points of LINE2 make 4.
    if (l.rfind("op 900 0 1000 ", 0) == 0) ++line_records;
    if (l.rfind("op 900 0 4 0 10 0 10", 0) == 0) ++line_records;  // LINE2 journals x values, then y values
  }
  EXPECT_EQ(line_records, 2) << d.out.substr(0, 300);
  EXPECT_NE(d.out.find("op 921 0 2 1 2"), std::string::npos);
  EXPECT_NE(d.out.find("op 173 1 1 25 1"), std::string::npos);
}
