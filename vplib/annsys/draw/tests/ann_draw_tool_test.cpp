// "vokdev ann draw" of a coverage made with vmfix, read back from the
// PostScript page's text lines: each line's matrix gives its origin and
// angle. The outlines come from "vokdev ann compile".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kSetup = "font=0 width=0.15 height=0.15";
constexpr double kPoint = 1.0 / 72;  // inches

struct TextLine {
  std::string text;
  double x = 0, y = 0, angle = 0;  // inches, degrees
};

// The text lines of a type-2 page: "[a b c d e f ] e N (text) t T".
std::vector<TextLine> text_lines(const std::string& ps) {
  std::vector<TextLine> v;
  static const std::regex line(
      R"(\[\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*\]\s*e\s+\d+\s+\((.*)\)\s+t\s+T)");
  std::istringstream in(ps);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    TextLine t;
    t.text = m[7];
    t.x = std::stod(m[5]) / 72;
    t.y = std::stod(m[6]) / 72;
    t.angle = std::atan2(std::stod(m[2]), std::stod(m[1])) * 180 / 3.14159265358979;
    v.push_back(t);
  }
  return v;
}

struct Piece {
  std::string text;
  int code = 1;
  double ax = 0, ay = 0;  // the anchor
};
struct Record {
  int level = 1;
  double along = 0, perp = 0;
  std::vector<Piece> pieces;
  std::string line;  // as vmfix reads it
};

// Records of two-point pieces with random codes, offsets and levels; every
// text is unique, so each drawn line names its record.
std::vector<Record> random_records(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> x(0.5, 7.5), y(0.5, 9.5), off(-0.3, 0.3);
  std::uniform_int_distribution<int> code(1, 12), level(1, 5), pieces(1, 3);
  std::vector<Record> v;
  for (int i = 0; i < n; ++i) {
    Record r;
    r.level = level(rng);
    r.along = off(rng);
    r.perp = off(rng);
    const int k = pieces(rng);
    std::string text, skip, ppw, pts;
    for (int p = 0; p < k; ++p) {
      Piece pc;
      pc.text = "R" + std::to_string(i) + "p" + std::to_string(p);
      pc.code = code(rng);
      pc.ax = x(rng);
      pc.ay = y(rng);
      r.pieces.push_back(pc);
      text += (p ? " " : "") + pc.text;
      skip += (p ? "," : "") + std::to_string(2 * p + 1);
      ppw += (p ? "," : "") + std::to_string(pc.code);
      pts += (p ? ", " : "") + std::to_string(pc.ax - 0.1) + " " + std::to_string(pc.ay) + ", " +
             std::to_string(pc.ax) + " " + std::to_string(pc.ay);
    }
    std::ostringstream l;
    l.precision(17);
    l << "  anno - level=" << r.level << " height=0.15 offx=" << r.perp << " offy=" << r.along;
    if (k > 1) l << " skip=" << skip;
    l << " ppw=" << ppw;
    if (i % 3 == 0)
      l << " arrows=" << r.pieces[0].ax - 1 << "," << r.pieces[0].ay - 1 << "," << r.pieces[0].ax << ","
        << r.pieces[0].ay;
    l << " \"" << text << "\" : " << pts << "\n";
    r.line = l.str();
    v.push_back(r);
  }
  return v;
}

struct Cov {
  testkit::TempDir dir;
  std::string cov;
  explicit Cov(const std::string& lines) {
    testkit::spit(dir.file("d.txt"), "workspace w\ncoverage w/c precision=double\n  tic 1 0 0\n" + lines);
    const auto o = testkit::run_program({testkit::built("vmfix"), "build", dir.file("d.txt"), dir.path()}, dir);
    EXPECT_EQ(o.code, 0) << o.err;
    cov = dir.file("w/c");
  }
  testkit::Outcome vokdev(std::vector<std::string> args) {
    args.insert(args.begin(), testkit::vokdev());
    return testkit::run_program(args, dir);
  }
  std::array<double, 4> box(int n) {
    const auto o = vokdev({"ann", "compile", cov, "-", std::to_string(n)});
    std::istringstream in(o.out);
    std::string w;
    int count = 0;
    std::array<double, 4> b{};
    in >> w >> count >> w >> b[0] >> b[1] >> b[2] >> b[3];
    return b;
  }
};

TEST(AnnDraw, LevelsTextsOriginsAndOutlines) {
  std::mt19937 rng(70);
  const std::vector<Record> recs = random_records(rng, 40);
  std::string lines;
  for (const Record& r : recs) lines += r.line;
  Cov c(lines);
  const auto o = c.vokdev({"ann", "draw", c.cov, "-", c.dir.file("a.ps"), kSetup, "--levels", "2,5"});
  ASSERT_EQ(o.code, 0) << o.err;
  const std::vector<TextLine> drawn = text_lines(testkit::slurp(c.dir.file("a.ps")));

  std::map<std::string, std::pair<int, int>> want;  // text -> record, piece
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (recs[i].level == 2 || recs[i].level == 5)
      for (std::size_t p = 0; p < recs[i].pieces.size(); ++p)
        want[recs[i].pieces[p].text] = {static_cast<int>(i), static_cast<int>(p)};
  ASSERT_FALSE(want.empty());
  std::map<std::string, int> seen;
  for (const TextLine& t : drawn) ++seen[t.text];
  EXPECT_EQ(seen.size(), want.size());
  for (const auto& [text, where] : want) EXPECT_EQ(seen[text], 1) << text;

  std::map<int, std::array<double, 4>> boxes;
  for (const TextLine& t : drawn) {
    const auto it = want.find(t.text);
    ASSERT_NE(it, want.end()) << t.text;
    const Record& r = recs[static_cast<std::size_t>(it->second.first)];
    const Piece& p = r.pieces[static_cast<std::size_t>(it->second.second)];
    EXPECT_NEAR(t.angle, 0, 0.01) << t.text;
    if (p.code == 1) {
      EXPECT_NEAR(t.x, p.ax + r.along, 0.01 * kPoint) << t.text;
      EXPECT_NEAR(t.y, p.ay + r.perp, 0.01 * kPoint) << t.text;
    }
    const int n = it->second.first + 1;
    if (!boxes.count(n)) boxes[n] = c.box(n);
    const auto& b = boxes[n];
    EXPECT_TRUE(t.x >= b[0] - 0.01 * kPoint && t.x <= b[2] + 0.01 * kPoint && t.y >= b[1] - 0.01 * kPoint &&
                t.y <= b[3] + 0.01 * kPoint)
        << t.text << " at " << t.x << " " << t.y << " box " << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
  }

  // Every level: every text once.
  const auto all = c.vokdev({"ann", "draw", c.cov, "-", c.dir.file("b.ps"), kSetup});
  ASSERT_EQ(all.code, 0) << all.err;
  std::size_t pieces = 0;
  for (const Record& r : recs) pieces += r.pieces.size();
  EXPECT_EQ(text_lines(testkit::slurp(c.dir.file("b.ps"))).size(), pieces);
  // With a reading angle (SANPLT) the same texts, each once.
  const auto read =
      c.vokdev({"ann", "draw", c.cov, "-", c.dir.file("c.ps"), kSetup, "--levels", "2,5", "--reading", "0"});
  ASSERT_EQ(read.code, 0) << read.err;
  std::map<std::string, int> again;
  for (const TextLine& t : text_lines(testkit::slurp(c.dir.file("c.ps")))) ++again[t.text];
  EXPECT_EQ(again, seen);
}

TEST(AnnDraw, DamagedAnnotationGivesAMessage) {
  // The counts of the first record (points, pieces, characters, leader
  // points) lie at bytes 80, 84, 88 and 92 of the file, big-endian.
  for (const int at : {80, 84, 88, 92}) {
    Cov c(
        "  anno - level=2 height=0.2 ppw=1 \"Hello\" : 0 0, 2 3\n"
        "  anno - level=2 height=0.2 ppw=1 \"World\" : 0 0, 3 3\n");
    std::string bytes = testkit::slurp(c.cov + "/txt.adf");
    ASSERT_GT(bytes.size(), 100u);
    bytes.replace(static_cast<std::size_t>(at), 4, std::string("\x00\x00\x02\x58", 4));
    testkit::spit(c.cov + "/txt.adf", bytes);
    const auto o = c.vokdev({"ann", "draw", c.cov, "-", c.dir.file("a.ps"), kSetup});
    EXPECT_TRUE(o.code == 0 || o.code == 1) << at << " " << o.err;
    EXPECT_NE((o.out + o.err).find("cannot be read"), std::string::npos) << at << " " << o.out;
    for (const TextLine& t : text_lines(testkit::slurp(c.dir.file("a.ps")))) EXPECT_NE(t.text, "Hello") << at;
  }
}

}  // namespace
