// The developer tool's drawing of metafiles, run as a program: against
// plotutils' own PNG of the same random plots, measuring, and its usage.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kTool = testkit::vokdev();

using testkit::have;
using testkit::succeeds;

// A python3 that has PIL: the one on the path, else the system's.
std::string python_with_pil() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (succeeds(std::string(p) + " -c 'import PIL'")) return p;
  return {};
}

TEST(CgmDrawTool, RandomPlotsMatchTheWritersOwnImage) {
  if (!have("graph && command -v plot")) GTEST_SKIP() << "plotutils (graph, plot) not installed";
  const std::string python = python_with_pil();
  if (python.empty()) GTEST_SKIP() << "python3 with PIL not installed";
  testkit::TempDir dir;
  std::mt19937 rng(4088);
  // Hershey fonts are stroked by the writer in both outputs. Lines are
  // solid: the host draws every line type solid.
  const char* options[] = {"",           "-S 3",          "-S 4 0.05",       "-C",
                           "-C -W 0.01", "-g 1 -L title", "-x 0 10 -y 0 10", "-S 5 0.04 -m 0",
                           "-l x",       "-N x -N y",     "-g 0 -S 2",       "-W 0.005 -S 1"};
  for (int plot = 0; plot < 20; ++plot) {
    SCOPED_TRACE("plot " + std::to_string(plot));
    std::string data;
    std::uniform_real_distribution<double> u(1, 9);
    const int n = 3 + static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) data += std::to_string(u(rng)) + " " + std::to_string(u(rng)) + "\n";
    testkit::spit(dir / "data", data);
    const std::string meta = dir / "p.meta";
    ASSERT_EQ(testkit::run_shell("graph -T meta -F HersheySerif " + std::string(options[plot % 12]) + " " +
                                 dir / "data" + " > " + meta)
                  .code,
              0);
    ASSERT_EQ(testkit::run_shell("CGM_MAX_VERSION=2 plot -T cgm " + meta + " > " + dir / "p.cgm").code, 0);
    ASSERT_EQ(testkit::run_shell("plot -T png --bitmap-size 400x400 " + meta + " > " + dir / "ref.png").code, 0);
    const auto r =
        testkit::run_program({kTool, "cgm", "draw", dir / "p.cgm", dir / "ours.png", "--size", "400", "400"}, dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const auto cmp = testkit::run_shell(python + " " VOK_SOURCE_DIR "/cgm/tests/compare_ink.py " + dir / "ours.png " +
                                        dir / "ref.png");
    ASSERT_EQ(cmp.code, 0) << cmp.out << cmp.err;
    std::istringstream in(cmp.out);
    double ours = 0, theirs = 0;
    long n_ours = 0, n_theirs = 0;
    in >> ours >> theirs >> n_ours >> n_theirs;
    EXPECT_GT(n_ours, 100);
    EXPECT_GE(ours, 0.98) << cmp.out;
    EXPECT_GE(theirs, 0.98) << cmp.out;
  }
}

TEST(CgmDrawTool, MeasureAndUsage) {
  testkit::TempDir dir;
  // A metric picture: VDC 0..254 at 1 mm a unit, one line.
  const std::vector<unsigned char> bytes = {
      0x00, 0x22, 0x01, 't',                                       // BEGIN METAFILE "t"
      0x10, 0x22, 0x00, 0x01,                                      // VERSION 1
      0x00, 0x62, 0x01, 'p',                                       // BEGIN PICTURE "p"
      0x20, 0x26, 0x00, 0x01, 0x3f, 0x80, 0x00, 0x00,              // SCALING MODE metric 1.0
      0x20, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00, 0xfe,  // VDC EXTENT 0 0 254 254
      0x00, 0x80,                                                  // BEGIN PICTURE BODY
      0x40, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00, 0xfe,  // POLYLINE
      0x00, 0xa0, 0x00, 0x40};                                     // END PICTURE, END METAFILE
  testkit::write_bytes(dir / "m.cgm", bytes);
  const auto m = testkit::run_program(
      {kTool, "cgm", "draw", dir / "m.cgm", dir / "m.png", "--size", "50", "50", "--measure"}, dir);
  EXPECT_EQ(m.code, 0) << m.err;
  EXPECT_EQ(m.out, "0 0.00001 0.00001 10.00001 10.00001\n");
  const auto d = testkit::run_program({kTool, "cgm", "draw", dir / "m.cgm", dir / "m.png", "--size", "50", "50"}, dir);
  EXPECT_EQ(d.code, 0) << d.err;
  EXPECT_TRUE(testkit::read_bytes(dir / "m.png").size() > 8);
  const auto missing =
      testkit::run_program({kTool, "cgm", "draw", dir / "none.cgm", dir / "x.png", "--size", "50", "50"}, dir);
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.out, testing::StartsWith("8 "));
  EXPECT_EQ(testkit::run_program({kTool, "cgm", "draw", dir / "m.cgm", dir / "m.png"}, dir).code, 2);
  EXPECT_EQ(testkit::run_program({kTool, "cgm", "draw", dir / "m.cgm", dir / "m.png", "--size", "0", "5"}, dir).code,
            2);
}

}  // namespace
