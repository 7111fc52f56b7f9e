// TINs built on the import's road (reset, load, build, hull, write) from
// generate files of points with planted duplicates, against the outside
// Delaunay triangulation of the points that the duplicate removal keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "oracle.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

struct Pt {
  double x, y;
  float z;
};

const std::string kVokdev = testkit::vokdev();

// Random points with exact copies and near copies (inside half the
// tolerance) of earlier points planted among them.
std::vector<Pt> planted_points(int n, double tolerance, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Pt> p;
  while (static_cast<int>(p.size()) < n) {
    const double r = u(rng);
    if (p.size() > 10 && r < 0.05) {
      p.push_back(p[static_cast<std::size_t>(u(rng) * static_cast<double>(p.size()))]);
    } else if (p.size() > 10 && r < 0.10) {
      Pt q = p[static_cast<std::size_t>(u(rng) * static_cast<double>(p.size()))];
      q.x += (u(rng) - 0.5) * tolerance;
      q.y += (u(rng) - 0.5) * tolerance;
      q.z = static_cast<float>(u(rng) * 50);
      p.push_back(q);
    } else {
      p.push_back({1000 + 100 * u(rng), 2000 + 80 * u(rng), static_cast<float>(u(rng) * 50)});
    }
  }
  return p;
}

// The points kept when each point inside the square tolerance box of a kept
// one is dropped, in their order.
std::vector<Pt> kept_points(const std::vector<Pt>& p, double t) {
  std::vector<Pt> kept;
  for (const Pt& q : p) {
    bool dup = false;
    for (const Pt& k : kept) {
      if (std::fabs(k.x - q.x) <= t && std::fabs(k.y - q.y) <= t) {
        dup = true;
        break;
      }
    }
    if (!dup) kept.push_back(q);
  }
  return kept;
}

void write_gen(const std::string& path, const std::vector<Pt>& p) {
  std::ofstream out(path);
  out.precision(17);
  for (const Pt& q : p) out << "1 " << q.x << ' ' << q.y << ' ' << q.z << '\n';
  out << "END\n";
}

std::vector<std::array<int, 3>> oracle_of(const std::vector<std::pair<double, double>>& xy, int dataNodes) {
  oracle::DT dt;
  oracle::build(dt, xy);
  std::vector<std::array<int, 3>> out;
  for (const auto& t : oracle::triangles(dt)) {
    if (t[2] <= dataNodes) out.push_back(t);
  }
  return out;
}

std::vector<std::array<int, 3>> listed(const std::string& text) {
  std::vector<std::array<int, 3>> out;
  std::istringstream in(text);
  std::array<int, 3> t;
  while (in >> t[0] >> t[1] >> t[2]) out.push_back(t);
  return out;
}

struct ToolRun {
  int rc;
  std::string out;
};
ToolRun run(const testkit::TempDir& dir, const std::string& args) {
  const std::string file = dir / "out.txt";
  const int rc = std::system((kVokdev + " " + args + " > '" + file + "' 2>&1").c_str());
  return {rc, testkit::slurp(file)};
}

TEST(TinRoad, DuplicatesWithinTheToleranceGoAndTheTrianglesAreTheOracles) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir dir("tin_road_");
  const double tolerance = 0.02;
  const auto pts = planted_points(3000, tolerance, 5);
  write_gen(dir / "p.gen", pts);
  // The tolerance is kept as a 4-byte real.
  const auto kept = kept_points(pts, static_cast<double>(static_cast<float>(tolerance)));
  const int removed = static_cast<int>(pts.size() - kept.size());
  ASSERT_GT(removed, 200);
  std::vector<std::pair<double, double>> xy;
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  for (const Pt& q : kept) {
    xy.emplace_back(q.x, q.y);
    box[0] = std::min(box[0], q.x);
    box[1] = std::min(box[1], q.y);
    box[2] = std::max(box[2], q.x);
    box[3] = std::max(box[3], q.y);
  }
  const std::string expected =
      "Within tolerance " + std::to_string(removed) + ". Remaining " + std::to_string(kept.size()) + "...";
  const int m = static_cast<int>(kept.size());

  // The frame start: four nodes far around the data, their triangles masked.
  ToolRun r = run(dir, "tin build '" + (dir / "f") + "' --points '" + (dir / "p.gen") + "' --tolerance 0.02");
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Writing TIN data structures..."), std::string::npos);
  auto framed = xy;
  const double mx = (box[0] + box[2]) * 0.5, my = (box[1] + box[3]) * 0.5;
  const double dY = (box[3] - box[1]) * 2000, dX = (box[2] - box[0]) * 2000;
  framed.emplace_back(box[0] - dY, my);
  framed.emplace_back(mx, box[3] + dX);
  framed.emplace_back(box[2] + dY, my);
  framed.emplace_back(mx, box[1] - dX);
  r = run(dir, "tin triangles '" + (dir / "f") + "'");
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(listed(r.out), oracle_of(framed, m));
  r = run(dir, "tin describe '" + (dir / "f") + "'");
  EXPECT_NE(r.out.find("version 7.01\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("data nodes " + std::to_string(m) + "\n"), std::string::npos) << r.out;

  // The three-node start.
  r = run(dir, "tin build '" + (dir / "t") + "' --points '" + (dir / "p.gen") + "' --tolerance 0.02 --three-node");
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find(expected), std::string::npos);
  r = run(dir, "tin triangles '" + (dir / "t") + "'");
  EXPECT_EQ(listed(r.out), oracle_of(xy, m));
  r = run(dir, "tin describe '" + (dir / "t") + "'");
  EXPECT_NE(r.out.find("data nodes " + std::to_string(m) + "\n"), std::string::npos) << r.out;

  // The search from the nearest node finds the located triangle.
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 0; i < 25; ++i) {
    const double x = box[0] + (box[2] - box[0]) * (0.2 + 0.6 * u(rng));
    const double y = box[1] + (box[3] - box[1]) * (0.2 + 0.6 * u(rng));
    std::ostringstream p;
    p.precision(17);
    p << x << ' ' << y;
    const ToolRun f = run(dir, "tin find '" + (dir / "t") + "' " + p.str());
    const ToolRun l = run(dir, "tin locate '" + (dir / "t") + "' " + p.str());
    int ft = -1, lt = -2;
    std::sscanf(f.out.c_str(), "triangle %d", &ft);
    std::sscanf(l.out.c_str(), "triangle %d", &lt);
    EXPECT_EQ(ft, lt) << f.out << l.out;
  }
  for (const char* outside : {"0 0", "1050 5000", "900 2040"}) {
    const ToolRun f = run(dir, "tin find '" + (dir / "t") + "' " + outside);
    EXPECT_EQ(f.out.rfind("triangle 0 ", 0), 0u) << outside << ": " << f.out;
  }
}

constexpr const char* kHills = R"(workspace ws
coverage ws/hills precision=double
  tic 1 0 0
  bnd 0 0 100 100
  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 20 80 0 0 0 0
  label 3 poly=0 : 50 50 0 0 0 0
  label 4 poly=0 : 90 20 0 0 0 0
  label 5 poly=0 : 70 70 0 0 0 0
  table pat
    item ELEV F 8 12 3
    item CLASS I 4 4 -1
    rec ELEV=12.5 CLASS=1
    rec ELEV=30 CLASS=2
    rec ELEV=-9998.9 CLASS=1
    rec ELEV=44 CLASS=1
    rec ELEV=7.25 CLASS=2
)";

TEST(TinRoad, TheSelectedLabelsOfACoverageAreTheTinsNodes) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev is not built";
  vmfix::TempWorkspace ws(kHills);
  ASSERT_TRUE(ws.ok()) << ws.error();
  const testkit::TempDir dir("tin_road_cov_");
  ToolRun r =
      run(dir, "tin build '" + (ws / "ws/h") + "' --cover '" + (ws / "ws/hills") + "' 3 ELEV --select 'CLASS = 1'");
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("Loading points from coverage "), std::string::npos) << r.out;
  r = run(dir, "tin describe '" + (ws / "ws/h") + "'");
  EXPECT_NE(r.out.find("data nodes 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("z -9998.90039 44\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box 10 10 90 50\n"), std::string::npos) << r.out;
  r = run(dir, "tin build '" + (ws / "ws/h2") + "' --cover '" + (ws / "ws/hills") + "' 3 ELEV --select 'nosuch.sel'");
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.out.find("Bad selection file name nosuch.sel (LODXYZ)."), std::string::npos) << r.out;
}

TEST(TinRoad, ABuildThatCannotBeMadeOrSavedFails) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir dir("tin_road_fail_");
  // Nothing loaded: stopped before the start is made.
  ToolRun r = run(dir, "tin build '" + (dir / "empty") + "'");
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.out.find("Cannot create Tin: No points were loaded."), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "empty"));
  // Points on one line: no three-node start.
  write_gen(dir / "line.gen", {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}});
  r = run(dir, "tin build '" + (dir / "l") + "' --points '" + (dir / "line.gen") + "' --three-node");
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.out.find("Cannot create Tin: All points are colinear."), std::string::npos) << r.out;
  // A TIN that cannot be written: the write's failure is the answer.
  write_gen(dir / "ok.gen", {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}});
  testkit::spit(dir / "file", "x");
  r = run(dir, "tin build '" + (dir / "file") + "/t" + "' --points '" + (dir / "ok.gen") + "'");
  EXPECT_NE(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("Unable to create directory"), std::string::npos) << r.out;
}

}  // namespace
