// Shape relations of random pairs through "vokdev lyr relate", beside an
// outside geometry engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// Generates random pairs of shapes, asks ogrinfo's SQLite dialect for the expected answer to each,
// and compares the tool's relate command with it. Pairs keep their index throughout: it is the row
// in the CSV file, the position in the oracle's answers and the key for finding the tool's answers
// again. The helpers all draw from this one generator, whose fixed seed makes a failure repeatable
// with the same build. Adding or moving a draw changes all the shapes that come after it.
std::mt19937 rng(20241227);
double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }

std::string wkt_point(double x, double y) {
  std::ostringstream o;
  // 17 significant digits are enough for a double to be read back exactly, so both engines work on
  // the same coordinates.
  o.precision(17);
  o << "POINT (" << x << " " << y << ")";
  return o.str();
}
// Takes x and y in turn, so the list must have an even length: 0, 0, 5, 7 becomes "0 0,5 7".
std::string coords(const std::vector<double>& xy) {
  std::ostringstream o;
  o.precision(17);
  for (std::size_t i = 0; i < xy.size(); i += 2) o << (i ? "," : "") << xy[i] << " " << xy[i + 1];
  return o.str();
}
std::string random_point(double cx, double cy, double r) { return wkt_point(cx + uni(-r, r), cy + uni(-r, r)); }
std::string random_line(double cx, double cy, double r) {
  // The cast cuts off the fraction, giving 2 to 4 points.
  const int n = 2 + static_cast<int>(uni(0, 3));
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) xy.insert(xy.end(), {cx + uni(-r, r), cy + uni(-r, r)});
  return "LINESTRING (" + coords(xy) + ")";
}
// A star-shaped (so simple) polygon around the centre.
std::string random_polygon(double cx, double cy, double r) {
  const int n = 3 + static_cast<int>(uni(0, 6));
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(uni(0, 6.283185307179586));
  std::sort(angles.begin(), angles.end());
  std::vector<double> xy;
  for (double a : angles) {
    const double rr = uni(0.3, 1.0) * r;
    xy.insert(xy.end(), {cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  // Repeats the first vertex at the end, as a WKT ring must be closed.
  xy.insert(xy.end(), {xy[0], xy[1]});
  return "POLYGON ((" + coords(xy) + "))";
}

bool have_oracle() { return testkit::run_shell("ogrinfo --version >/dev/null 2>&1").code == 0; }

}  // namespace

// Random pairs in general position against GEOS through the SQLite dialect.
TEST(Shapes, RelationsAgreeWithAnOutsideGeometryEngine) {
  if (!have_oracle()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  // The oracle text is used as a map key later, so it must match an entry of predicates letter for
  // letter.
  struct Pair {
    std::string relation, oracle, a, b;
  };
  std::vector<Pair> pairs;
  auto centre = [] { return uni(0, 10); };
  for (int i = 0; i < 350; ++i) {
    const double x = centre(), y = centre(), x2 = x + uni(-4, 4), y2 = y + uni(-4, 4);
    const int k = i % 3;
    const std::string b = k == 0   ? random_polygon(x2, y2, 3)
                          : k == 1 ? random_line(x2, y2, 3)
                                   : random_point(x2, y2, 2);
    pairs.push_back({"AREA.INTERSECT", "ST_Intersects(A, B)", random_polygon(x, y, 3), b});
  }
  // The small shape reaches about as far as the polygon's edge, so some pairs are contained and
  // others are not. The relation names describe B's place: CONTAINED.BY holds when A contains B,
  // and CONTAINING when A is within B.
  for (int i = 0; i < 350; ++i) {
    const double x = centre(), y = centre(), x2 = x + uni(-1.5, 1.5), y2 = y + uni(-1.5, 1.5);
    const int k = i % 3;
    const std::string small = k == 0   ? random_polygon(x2, y2, 0.8)
                              : k == 1 ? random_line(x2, y2, 0.8)
                                       : random_point(x2, y2, 0.8);
    pairs.push_back({"CONTAINED.BY", "ST_Contains(A, B)", random_polygon(x, y, 3), small});
    pairs.push_back({"CONTAINING", "ST_Within(A, B)", small, random_polygon(x, y, 3)});
  }
  for (int i = 0; i < 300; ++i) {
    const double x = centre(), y = centre();
    pairs.push_back({"POINT.IN.POLYGON", "ST_Within(A, B)", random_point(x, y, 2.5), random_polygon(x, y, 3)});
  }
  for (int i = 0; i < 350; ++i) {
    const double x = centre(), y = centre();
    pairs.push_back({"LINE.CROSS", "ST_Crosses(A, B)", random_line(x, y, 3), random_line(x + uni(-2, 2), y, 3)});
  }
  for (int i = 0; i < 300; ++i) {
    const double x = centre(), y = centre(), x2 = x + uni(-5, 5), y2 = y + uni(-5, 5);
    pairs.push_back({"ENVELOPE", "MbrIntersects(A, B)", random_line(x, y, 2), random_polygon(x2, y2, 2)});
  }
  // The loops give 350 + 700 + 300 + 350 + 300 = 2000 pairs, so shortening one of them fails here.
  ASSERT_GE(pairs.size(), 2000u);

  testkit::TempDir d;
  std::ostringstream csv;
  csv << "id,a,b\n";
  // The shapes are quoted because WKT has commas of its own.
  for (std::size_t i = 0; i < pairs.size(); ++i) csv << i << ",\"" << pairs[i].a << "\",\"" << pairs[i].b << "\"\n";
  testkit::spit(d / "pairs.csv", csv.str());
  // One query: each predicate for every pair.
  const std::vector<std::string> predicates = {"ST_Intersects(A, B)", "ST_Contains(A, B)", "ST_Within(A, B)",
                                               "ST_Crosses(A, B)", "MbrIntersects(A, B)"};
  std::string sql = "SELECT id";
  for (std::size_t k = 0; k < predicates.size(); ++k) {
    std::string p = predicates[k];
    const auto sub = [&](const std::string& from, const std::string& to) {
      // The search starts again from the beginning after each replacement, so it ends only because
      // the new text does not contain the old one.
      for (std::size_t at; (at = p.find(from)) != std::string::npos;) p.replace(at, from.size(), to);
    };
    sub("(A, B)", "(GeomFromText(a), GeomFromText(b))");
    sql += ", " + p + " AS r" + std::to_string(k);
  }
  // OGR names the table after the file, so this must stay in step with pairs.csv. The SQL goes to
  // the shell in single quotes and may hold none itself.
  sql += " FROM pairs";
  const auto o =
      testkit::run_shell("ogrinfo -ro -q -dialect sqlite -sql '" + sql + "' '" + (d / "pairs.csv") + "' 2>&1");
  ASSERT_EQ(o.code, 0) << o.out;
  std::map<std::string, std::vector<int>> oracle;  // predicate -> value per pair
  {
    std::istringstream in(o.out);
    std::string line;
    while (std::getline(in, line)) {
      // A value line reads like "r3 (Integer) = 1": the key's digit picks predicates[3], and the
      // value starts 13 characters on, the length of the text searched for. The other lines are
      // skipped.
      const auto at = line.find(" (Integer) = ");
      if (at == std::string::npos) continue;
      const std::string key = line.substr(line.find_first_not_of(' '), at - line.find_first_not_of(' '));
      const int k = std::stoi(key.substr(1));
      oracle[predicates[k]].push_back(std::stoi(line.substr(at + 13)));
    }
  }
  // Values are stored by position alone, so a missing one would shift all the later pairs.
  for (const auto& p : predicates) ASSERT_EQ(oracle[p].size(), pairs.size()) << p;

  // Our answers through the tool, relation by relation, with truth 1 and 0.
  std::map<std::string, std::vector<std::size_t>> by_relation;
  for (std::size_t i = 0; i < pairs.size(); ++i) by_relation[pairs[i].relation].push_back(i);
  int positives = 0;
  for (const auto& [relation, idx] : by_relation) {
    std::string text;
    for (std::size_t i : idx) text += pairs[i].a + "\n" + pairs[i].b + "\n";
    testkit::spit(d / "in.txt", text);
    // Truth 0 asks for the opposite, so the expected answer becomes 1 - want.
    for (int truth = 1; truth >= 0; --truth) {
      const auto r = testkit::run_shell(testkit::vokdev() + " lyr relate " + relation + " 0 " + std::to_string(truth) +
                                        " '" + (d / "in.txt") + "'");
      ASSERT_EQ(r.code, 0);
      std::istringstream in(r.out);
      int mismatches = 0;
      for (std::size_t j = 0; j < idx.size(); ++j) {
        // Stays -1 if the output ends early, which matches neither answer and counts as a
        // mismatch.
        int ours = -1;
        in >> ours;
        const int want = oracle[pairs[idx[j]].oracle][idx[j]];
        // Counted in the truth 1 run only, so each pair counts once.
        if (truth == 1) positives += want;
        if (ours != (truth ? want : 1 - want)) {
          if (++mismatches <= 3)
            ADD_FAILURE() << relation << " truth " << truth << ": ours " << ours << ", oracle " << want << "\n  A "
                          << pairs[idx[j]].a << "\n  B " << pairs[idx[j]].b;
        }
      }
      EXPECT_EQ(mismatches, 0) << relation << " truth " << truth;
    }
  }
  // The pairs are not all of one answer.
  EXPECT_GT(positives, 300);
  // With 2000 pairs, the positives must lie between 301 and 1699, so a tool giving one constant
  // answer could not pass.
  EXPECT_LT(positives, static_cast<int>(pairs.size()) - 300);
}
