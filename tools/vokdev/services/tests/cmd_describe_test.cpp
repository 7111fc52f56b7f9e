// &DESCRIBE and its reserved variables through `vokdev zep run`, the
// description reports through `vokdev describe`, over one workspace that
// vmfix, `vokdev prj write` and `vokdev tin insert` make; random datasets
// beside python3; damaged datasets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::run_shell;
using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();
const std::string kData = std::string(VOK_SOURCE_DIR) + "/tests/data/describe";

// Quotes a path for the shell. The text itself must hold no single quote, because none is escaped.
std::string q(const std::string& s) { return "'" + s + "'"; }

// The workspace of the fixture description in DIR.
class DescribeWorkspace : public ::testing::Test {
 protected:
  // The order matters: vmfix makes the workspace ws, and the two vokdev commands then write into
  // it. A skip or a fatal failure in here keeps googletest from running the test body.
  void SetUp() override {
    if (::access(kVokdev.c_str(), X_OK) != 0 || ::access(testkit::built("vmfix").c_str(), X_OK) != 0)
      GTEST_SKIP() << "vokdev or vmfix is not built";
    must(testkit::built("vmfix") + " build " + q(kData + "/workspace.fix") + " " + q(dir_.path()));
    // The doubled backslashes reach the shell as \n, which its printf turns into line ends. The
    // status of the pipe is that of its last command, so `must` checks the `prj write`.
    must("printf 'PROJECTION UTM\\nZONE 17\\nUNITS METERS\\nSPHEROID CLARKE1866\\nPARAMETERS\\n' | " + kVokdev +
         " prj write --kind 1 " + q(dir_ / "ws/parcels"));
    must(kVokdev + " tin insert " + q(kData + "/surface.xyz") + " " + q(dir_ / "ws/surface"));
  }
  // ASSERT_EQ returns from this helper only; the caller's next statement still runs, with the
  // failure recorded.
  void must(const std::string& line) {
    const Outcome o = run_shell(line);
    ASSERT_EQ(o.code, 0) << line << "\n" << o.out << o.err;
  }
  // Runs a macro file of the test data in the workspace's directory.
  Outcome zep(const std::string& file) {
    // The macro is copied beside ws and run from that folder, so its relative dataset names
    // resolve there. Input from /dev/null keeps it from waiting for a terminal, and 2>&1 puts the
    // messages into the compared text.
    testkit::spit(dir_ / "m.zep", testkit::slurp(kData + "/" + file));
    Outcome o = run_shell("cd " + q(dir_.path()) + " && " + kVokdev + " zep run m.zep </dev/null 2>&1");
    // The messages name the temporary folder, also in lower case.
    std::string low = dir_.path();
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each occurrence becomes "DIR", so the expected files do not depend on the folder's name. The
    // search resumes at the replacement, which cannot contain the path, so the loop ends.
    for (const std::string& d : {dir_.path(), low})
      for (std::size_t p = o.out.find(d); p != std::string::npos; p = o.out.find(d, p))
        o.out.replace(p, d.size(), "DIR");
    return o;
  }
  TempDir dir_{"describe-"};
};

TEST_F(DescribeWorkspace, ReservedVariablesOfEveryKind) {
  const Outcome o = zep("variables.zep");
  EXPECT_EQ(o.out, testkit::slurp(kData + "/variables.out"));
}

TEST_F(DescribeWorkspace, RefusalsAndDamage) {
  // Damage is done to this test's own workspace; SetUp builds a new one for each test of the
  // fixture.
  must("sh " + q(kData + "/damage.sh") + " " + q(dir_ / "ws"));
  const Outcome o = zep("failures.zep");
  EXPECT_EQ(o.out, testkit::slurp(kData + "/failures.out"));
}

TEST_F(DescribeWorkspace, DescriptionReports) {
  for (const char* name : {"parcels", "bare", "wells", "network", "both", "surface", "elev"}) {
    const Outcome o = run_shell("cd " + q(dir_.path()) + " && " + kVokdev + " describe ws/" + name);
    EXPECT_EQ(o.code, 0) << name << o.err;
    EXPECT_EQ(o.out, testkit::slurp(kData + "/" + name + ".report")) << name;
  }
  // Not describable: the reason and a failure.
  const Outcome apart = run_shell("cd " + q(dir_.path()) + " && " + kVokdev + " describe ws/apart 2>&1");
  EXPECT_EQ(apart.code, 1);
  EXPECT_NE(apart.out.find("have no common area."), std::string::npos) << apart.out;
  EXPECT_NE(apart.out.find("Unable to describe stack ws/apart"), std::string::npos) << apart.out;
}

// python3 answers, as text, what a script prints.
std::string python(const std::string& script, const TempDir& dir) {
  testkit::spit(dir / "oracle.py", script);
  const Outcome o = run_shell("python3 " + q(dir / "oracle.py"));
  // A failed script answers an empty string, so the caller's extraction of numbers fails and its
  // ASSERT_TRUE stops the test.
  return o.code == 0 ? o.out : std::string();
}

bool have_python() { return run_shell("python3 -c 'import statistics'").code == 0; }

// Pairs "NAME value" of the lines a macro file typed.
double typed(const std::string& out, const std::string& name) {
  // For "ARCS 12" the number starts after the name and one blank. A name that was not typed gives
  // NAN, which equals nothing, so the comparison fails instead of passing on a zero.
  const std::size_t p = out.find(name + " ");
  return p == std::string::npos ? NAN : std::strtod(out.c_str() + p + name.size() + 1, nullptr);
}

TEST(DescribeOracle, RandomCoveragesTinsAndGridsAgreeWithPython) {
  if (::access(kVokdev.c_str(), X_OK) != 0 || ::access(testkit::built("vmfix").c_str(), X_OK) != 0)
    GTEST_SKIP() << "vokdev or vmfix is not built";
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  // A fixed seed repeats the same datasets on each run with the same standard library, so a
  // failure can be reproduced. One generator serves all rounds, which therefore differ.
  std::mt19937 rng(20261227);
  for (int round = 0; round < 3; ++round) {
    TempDir dir("describe-oracle-");
    std::ostringstream fix, arcs_py, grid_py, pts;
    pts.precision(12);
    fix << "workspace ws\ncoverage ws/random precision=double\n  bnd 0 0 1000 1000\n";
    std::uniform_int_distribution<int> narcs(1, 40), nverts(2, 30), node(1, 500), cell(-50, 50), pick(0, 9);
    const int n = narcs(rng);
    arcs_py << "arcs = [";
    for (int a = 1; a <= n; ++a) {
      const int f = node(rng), t = node(rng), v = nverts(rng);
      fix << "  arc " << a << " from=" << f << " to=" << t << " left=0 right=0 :";
      // Arc number a runs along the line y = a through x = 0, 1, 2 and so on, so no two arcs
      // touch. The node numbers are drawn separately and have no tie to these coordinates.
      for (int i = 0; i < v; ++i) fix << (i ? ", " : " ") << i << ' ' << a;
      fix << '\n';
      arcs_py << "(" << f << "," << t << "," << v << "),";
    }
    // An arc of v vertices has v - 1 segments: two arcs of 5 and 3 vertices count 4 + 2 = 6.
    arcs_py << "]\nprint(len(arcs), sum(v - 1 for _, _, v in arcs), max(max(f, t) for f, t, _ in arcs))\n";
    // A grid of integers with cells without value, and its values for python.
    const int cols = 1 + static_cast<int>(rng() % 12), rows = 1 + static_cast<int>(rng() % 9);
    fix << "grid ws/g cell=2.5 origin=-10,40 type=int\n";
    grid_py << "import statistics\nv = [";
    bool any = false;
    for (int r = 0; r < rows; ++r) {
      fix << "  row";
      for (int c = 0; c < cols; ++c) {
        // About one cell in ten gets no value. The second condition keeps the last cell filled
        // when no earlier one was, as python's min, max and mean fail on an empty list; a grid of
        // one cell thus always has a value.
        if (pick(rng) == 0 && (any || c + 1 < cols || r + 1 < rows)) {
          fix << " *";
          continue;
        }
        const int x = cell(rng);
        fix << ' ' << x;
        grid_py << x << ",";
        any = true;
      }
      fix << '\n';
    }
    // repr prints enough digits to give back the same double. pstdev divides by the number of
    // values, not by one less, and the size of the set is the number of distinct values expected
    // as NCLASS.
    grid_py << "]\nprint(min(v), max(v), repr(statistics.fmean(v)), repr(statistics.pstdev(v)), len(set(v)))\n";
    // Random points for a TIN, and their convex hull by python's own walk.
    std::uniform_real_distribution<double> coord(0, 1000);
    const int np = 10 + static_cast<int>(rng() % 60);
    std::ostringstream hull_py;
    hull_py.precision(12);
    hull_py << "p = [";
    for (int i = 0; i < np; ++i) {
      // Three decimals keep each coordinate within the 12 digits both streams print, so the TIN
      // and python read the same points.
      const double x = std::round(coord(rng) * 1000) / 1000, y = std::round(coord(rng) * 1000) / 1000;
      pts << x << ' ' << y << ' ' << i % 7 << '\n';
      hull_py << "(" << x << "," << y << "),";
    }
    // A triangulation of n points with h on the hull has 2n - h - 2 triangles: 10 points with 4 on
    // the hull give 14. The set drops duplicate points, and popping at a cross product of zero
    // leaves only the corners in the hull.
    hull_py << "]\n"
               "p = sorted(set(p))\n"
               "def cross(o, a, b): return (a[0]-o[0])*(b[1]-o[1]) - (a[1]-o[1])*(b[0]-o[0])\n"
               "def half(pts):\n"
               "    h = []\n"
               "    for q in pts:\n"
               "        while len(h) >= 2 and cross(h[-2], h[-1], q) <= 0: h.pop()\n"
               "        h.append(q)\n"
               "    return h[:-1]\n"
               "hull = half(p) + half(p[::-1])\n"
               "print(len(p), 2 * len(p) - len(hull) - 2)\n";
    testkit::spit(dir / "ws.fix", fix.str());
    testkit::spit(dir / "pts.xyz", pts.str());
    ASSERT_EQ(run_shell(testkit::built("vmfix") + " build " + q(dir / "ws.fix") + " " + q(dir.path())).code, 0)
        << fix.str();
    ASSERT_EQ(run_shell(kVokdev + " tin insert " + q(dir / "pts.xyz") + " " + q(dir / "ws/t")).code, 0);
    // Each &describe must come before the variables read from it. The &type lines print the "NAME
    // value" pairs that `typed` looks up.
    testkit::spit(dir / "m.zep",
                  "&describe ws/random\n&type ARCS %DSC$ARCS%\n&type SEGMENTS %DSC$SEGMENTS%\n"
                  "&describe ws/g\n&type ZMIN %GRD$ZMIN%\n&type ZMAX %GRD$ZMAX%\n&type MEAN %GRD$MEAN%\n"
                  "&type STDV %GRD$STDV%\n&type NCLASS %GRD$NCLASS%\n"
                  "&describe ws/t\n&type NODES %TIN$NNODES%\n&type TRIS %TIN$NTRIS%\n");
    const Outcome run = run_shell("cd " + q(dir.path()) + " && " + kVokdev + " zep run m.zep </dev/null");
    ASSERT_EQ(run.code, 0) << run.err;
    const Outcome report = run_shell("cd " + q(dir.path()) + " && " + kVokdev + " describe ws/random");

    std::istringstream ca(python(arcs_py.str(), dir));
    double arcs = 0, segments = 0, max_node = 0;
    ASSERT_TRUE(ca >> arcs >> segments >> max_node);
    EXPECT_EQ(typed(run.out, "ARCS"), arcs);
    EXPECT_EQ(typed(run.out, "SEGMENTS"), segments);
    // The report counts the nodes by the highest node number.
    std::ostringstream nodes_row;
    nodes_row << "NODES                              " << static_cast<int>(max_node);
    EXPECT_NE(report.out.find(nodes_row.str()), std::string::npos) << report.out;

    std::istringstream cg(python(grid_py.str(), dir));
    double zmin = 0, zmax = 0, mean = 0, stdv = 0, classes = 0;
    ASSERT_TRUE(cg >> zmin >> zmax >> mean >> stdv >> classes);
    EXPECT_EQ(typed(run.out, "ZMIN"), zmin);
    EXPECT_EQ(typed(run.out, "ZMAX"), zmax);
    // The tolerance is relative for means beyond 1 and 1e-9 below that, so a mean near zero does
    // not demand an exact match. For a mean of 40 it is 4e-8.
    EXPECT_NEAR(typed(run.out, "MEAN"), mean, 1e-9 * std::max(1.0, std::fabs(mean)));
    EXPECT_NEAR(typed(run.out, "STDV"), stdv, 1e-9 * std::max(1.0, stdv));
    EXPECT_EQ(typed(run.out, "NCLASS"), classes);

    std::istringstream ct(python(hull_py.str(), dir));
    double nodes = 0, triangles = 0;
    ASSERT_TRUE(ct >> nodes >> triangles);
    EXPECT_EQ(typed(run.out, "NODES"), nodes) << run.out;
    EXPECT_EQ(typed(run.out, "TRIS"), triangles) << run.out;
  }
}

}  // namespace
