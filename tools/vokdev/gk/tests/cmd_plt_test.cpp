#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using testkit::lines_of;

class PlotTool : public ::testing::Test {
 protected:
  testkit::Outcome gk(const std::string& script, const std::vector<std::string>& options) {
    testkit::spit(dir / "script.txt", script);
    std::vector<std::string> argv{kVokdev, "gk", "run"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / "script.txt");
    return testkit::run_program(argv, dir);
  }
  testkit::Outcome dump(const std::string& file) { return testkit::run_program({kVokdev, "plt", "dump", file}, dir); }
  testkit::TempDir dir{"vokdev-plt-"};
};

}  // namespace

TEST_F(PlotTool, ThePlotDeviceWritesInchesThatDumpShows) {
  const std::string plot = dir / "a.plt";
  const auto r = gk("MOVE 1 1\nDRAW 2 1\nDRAW 2 3\n", {"--device", "1039,2", "--plot", plot});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = dump(plot);
  ASSERT_EQ(d.code, 0) << d.err;
  // CODE X Y of each record, within the rounding of inches to device units.
  const std::vector<std::array<double, 3>> want{{6, 0, 0}, {7, 1, 1}, {1, 0, 0}, {1, 1, 1},
                                                {2, 2, 1}, {2, 2, 3}, {1, 0, 0}, {5, 0, 0}};
  const auto lines = lines_of(d.out);
  ASSERT_EQ(lines.size(), want.size() + 1) << d.out;
  double b[4] = {};
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "bounds %lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]), 4);
  EXPECT_NEAR(b[0], 0, 1e-4);
  EXPECT_NEAR(b[2], 2, 1e-4);
  EXPECT_NEAR(b[3], 3, 1e-4);
  for (std::size_t i = 0; i < want.size(); ++i) {
    double c = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(lines[i + 1].c_str(), "%lf %lf %lf", &c, &x, &y), 3) << lines[i + 1];
    EXPECT_EQ(c, want[i][0]) << i;
    EXPECT_NEAR(x, want[i][1], 1e-4) << i;
    EXPECT_NEAR(y, want[i][2], 1e-4) << i;
  }
}

TEST_F(PlotTool, APlotFileBesideTheTestDeviceCopiesItsDrawing) {
  const std::string plot = dir / "copy.plt";
  const auto r = gk("MOVE 0.5 0.5\nDRAW 1.5 0.5\n", {"--plot", plot});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = lines_of(dump(plot).out);
  bool drawn = false;
  for (const std::string& l : lines) {
    double c = 0, x = 0, y = 0;
    if (std::sscanf(l.c_str(), "%lf %lf %lf", &c, &x, &y) == 3 && c == 2)
      drawn = std::fabs(x - 1.5) < 1e-4 && std::fabs(y - 0.5) < 1e-4;
  }
  EXPECT_TRUE(drawn) << dump(plot).out;
}

TEST_F(PlotTool, DevicesByModel) {
  // A terminal without a driver of its own: stored as model 4224 and dropped.
  auto r = gk("NEWDEV 4324 2\n", {});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("NEWDEV 4224\nerror 22346"), std::string::npos) << r.out;
  // The drawing-detection device notices a draw.
  r = gk("PICMCH 0\nMOVE 1 1\nVALPIC 7\nDRAW 2 2\nVALPIC 7\n", {"--device", "1042,1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("VALPIC 0\nDRAW\nVALPIC 1"), std::string::npos) << r.out;
  EXPECT_NE(gk("", {"--device", "10x"}).code, 0);
}

TEST_F(PlotTool, DumpRefusesOtherAndDamagedFiles) {
  testkit::spit(dir / "other", "not a plot file at all");
  const auto other = dump(dir / "other");
  EXPECT_EQ(other.code, 1);
  EXPECT_NE(other.err.find("not a plot file"), std::string::npos);
  std::string bytes = "VOKPLT01";
  bytes += std::string(16, '\0');
  bytes += std::string(27, '\0');  // a record cut short
  testkit::spit(dir / "cut.plt", bytes);
  const auto cut = dump(dir / "cut.plt");
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(lines_of(cut.out), (std::vector<std::string>{"bounds 0 0 0 0"}));
  EXPECT_NE(cut.err.find("damaged record after 0 records"), std::string::npos);
}
