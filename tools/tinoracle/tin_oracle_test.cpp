// Our TINs against the outside Delaunay triangulation on random points in
// general position: the triangle sets must be equal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "oracle.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"

namespace {

using namespace vok;

std::vector<TinPoint> random_points(int n, unsigned seed, double scale, double offset) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<TinPoint> p(static_cast<std::size_t>(n));
  for (auto& q : p) {
    q.x = offset + scale * u(rng);
    q.y = offset + scale * u(rng);
    q.z = static_cast<float>(u(rng) * 100);
  }
  return p;
}

std::vector<std::array<int, 3>> oracle_of(const std::vector<TinPoint>& p) {
  std::vector<std::pair<double, double>> xy;
  for (const auto& q : p) xy.emplace_back(q.x, q.y);
  oracle::DT dt;
  oracle::build(dt, xy);
  return oracle::triangles(dt);
}

struct Case {
  int n;
  unsigned seed;
  double scale, offset;
};

TEST(TinOracle, RandomPointsGiveTheSameTrianglesAsTheOracle) {
  const Case cases[] = {{10, 1, 1, 0}, {1000, 2, 1, 0}, {1000, 3, 1e5, 4e6}, {20000, 4, 1000, -500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const auto pts = random_points(c.n, c.seed, c.scale, c.offset);
    const auto expected = oracle_of(pts);
    for (const TinBuildOrder order : {TinBuildOrder::Spatial, TinBuildOrder::File}) {
      SCOPED_TRACE(order == TinBuildOrder::File ? "file order" : "spatial order");
      TinBuildSettings settings;
      settings.order = order;
      TIN_Object* tin = TIN_BuildFromPoints(pts, settings);
      ASSERT_NE(tin, nullptr);
      EXPECT_EQ(TIN_TriangleSet(tin), expected);
      EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
      TIN_CloseTin(tin);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kLargeCase = 30000;  // the sanitizer build runs several times slower
#else
constexpr int kLargeCase = 100000;
#endif

TEST(TinOracle, HundredThousandPointsSavedAndReopenedMatchTheOracle) {
  const auto pts = random_points(kLargeCase, 7, 1, 0);
  const testkit::TempDir tmp("tin_oracle_");
  const std::string dir = tmp / "t";
  TIN_Object* tin = TIN_BuildFromPoints(pts);
  ASSERT_NE(tin, nullptr);
  ASSERT_GE(TIN_SaveTin(tin, dir, nullptr, 0), 0);
  TIN_CloseTin(tin);
  tin = TIN_OpenTin(dir, nullptr, 0);
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(TIN_TriangleSet(tin), oracle_of(pts));
  const TinCheck check = TIN_CheckTriangulation(tin);
  EXPECT_TRUE(check.ok());
  TIN_CloseTin(tin);
}

// The developer tool end to end: insert, list, check, locate and info.
TEST(TinOracle, ToolTrianglesEqualTheOracleAndTheCheckHolds) {
  const std::string vokdev = testkit::vokdev();
  if (!std::filesystem::exists(vokdev)) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir tmp("tin_tool_");
  const std::string& dir = tmp.path();
  const auto pts = random_points(1000, 11, 10, 0);
  {
    std::ofstream out(dir + "/p.xyz");
    out.precision(17);
    for (const auto& q : pts) out << q.x << ' ' << q.y << ' ' << q.z << '\n';
  }
  auto run = [&](const std::string& args, const std::string& out) {
    return std::system((vokdev + " tin " + args + " > '" + dir + "/" + out + "' 2>&1").c_str());
  };
  // Either order of insertion gives the oracle's triangles.
  for (const std::string& order : {std::string(), std::string(" --order file"), std::string(" --order spatial")}) {
    SCOPED_TRACE(order);
    ASSERT_EQ(run("insert '" + dir + "/p.xyz' '" + dir + "/t'" + order, "insert.txt"), 0);
    ASSERT_EQ(run("triangles '" + dir + "/t'", "tri.txt"), 0);
    EXPECT_EQ(run("check '" + dir + "/t'", "check.txt"), 0);
    std::vector<std::array<int, 3>> listed;
    std::ifstream in(dir + "/tri.txt");
    std::array<int, 3> t;
    while (in >> t[0] >> t[1] >> t[2]) listed.push_back(t);
    EXPECT_EQ(listed, oracle_of(pts));
  }
  EXPECT_NE(run("insert '" + dir + "/p.xyz' '" + dir + "/u' --order sideways", "badorder.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/u"));
  ASSERT_EQ(run("locate '" + dir + "/t' 1e9 1e9", "outside.txt"), 0);
  ASSERT_EQ(run("info '" + dir + "/t'", "info.txt"), 0);
  auto text = [&](const std::string& f) { return testkit::slurp(dir + "/" + f); };
  EXPECT_NE(text("outside.txt").find("outside 1"), std::string::npos) << text("outside.txt");
  EXPECT_NE(text("info.txt").find("nodes 1000\n"), std::string::npos) << text("info.txt");
  EXPECT_NE(text("info.txt").find("version 70001\n"), std::string::npos);
  // A damaged TIN is refused; a save that fails is reported.
  std::filesystem::resize_file(dir + "/t/edges.tin", 100);
  EXPECT_NE(run("check '" + dir + "/t'", "damaged.txt"), 0);
  std::ofstream(dir + "/file") << "x";
  EXPECT_NE(run("insert '" + dir + "/p.xyz' '" + dir + "/file/t'", "nosave.txt"), 0);
  EXPECT_NE(text("nosave.txt").find("Unable to create directory"), std::string::npos) << text("nosave.txt");
}

}  // namespace
