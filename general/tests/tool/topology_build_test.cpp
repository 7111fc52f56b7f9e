// Topology building end to end: vokdev runs BUILD, which runs our own
// sub-programs; the polygon files are then read back and compared with
// GEOS polygonize through GDAL's SQLite dialect where it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "general/build.hpp"
#include "process/argument_file.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/featenv.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace {

// One directed arc of the fixture: nodes from and to, and the polygon numbers on its left and
// right as seen walking that way. xy is a flat list, x then y, so its size must be even; the loops
// that read it step by two.
struct Arc {
  int id, from, to, left, right;
  std::vector<double> xy;
};
// A label point, with the number of the polygon it lies in. The universe, polygon 1, has no label
// in kLabels.
struct Label {
  int id, poly;
  double x, y;
};

// Two halves of a square with an island in the left one and a dangle in
// the right one; a second square touches the first at a corner, so the
// universe passes that node twice.
const std::vector<Arc> kArcs = {
    {1, 1, 2, 2, 3, {5, 0, 5, 10}},
    {2, 2, 1, 2, 1, {5, 10, 0, 10, 0, 0, 5, 0}},
    {3, 2, 3, 1, 3, {5, 10, 10, 10}},
    {4, 3, 1, 1, 3, {10, 10, 10, 0, 5, 0}},
    {5, 3, 3, 1, 4, {10, 10, 10, 20, 20, 20, 20, 10, 10, 10}},
    {6, 4, 4, 2, 5, {1, 2, 1, 4, 3, 4, 3, 2, 1, 2}},
    {7, 5, 6, 3, 3, {7, 5, 8, 5}},
};
const std::vector<Label> kLabels = {{20, 2, 0.5, 9}, {30, 3, 7, 2}, {40, 4, 15, 15}, {50, 5, 2, 3}};

// Writes the text vmfix::build turns into a workspace. It starts with the line that names
// workspace ws, 13 characters with its newline, which callers strip from a second description to
// put two coverages in one workspace. The labels of kLabels are written whatever arcs are passed.
std::string description(const std::string& cov, const std::vector<Arc>& arcs, bool with_pat) {
  std::ostringstream d;
  // Seventeen significant digits carry a double through text and back unchanged.
  d.precision(17);
  d << "workspace ws\ncoverage ws/" << cov << " precision=double\n  tic 1 0 0\n  bnd 0 0 20 20\n";
  for (const Arc& a : arcs) {
    d << "  arc " << a.id << " from=" << a.from << " to=" << a.to << " left=" << a.left << " right=" << a.right << " :";
    for (std::size_t i = 0; i < a.xy.size(); i += 2) d << (i ? ", " : " ") << a.xy[i] << " " << a.xy[i + 1];
    d << "\n";
  }
  for (const Label& l : kLabels)
    d << "  label " << l.id << " poly=" << l.poly << " : " << l.x << " " << l.y << " 0 0 0 0\n";
  // The table gets one row for each of polygons 1 to 5, with zero area and perimeter, so other
  // values found later must come from the build. NAME is n1 to n5, which shows whether the rows
  // keep their own items.
  if (with_pat) {
    std::string upper = cov;
    // The item names are made of the coverage's name in capitals: cov gives COV# and COV-ID.
    // toupper needs the cast to unsigned char, since a negative char is outside its domain.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    d << "  table pat\n    item NAME C 8 8 -1\n";
    for (int p = 1; p <= 5; ++p)
      d << "    rec AREA=0 PERIMETER=0 " << upper << "#=" << p << " " << upper << "-ID=" << p << " NAME=\"n" << p
        << "\"\n";
  }
  return d.str();
}

// Runs vokdev as a process of its own with args after the program's path. The tests read its
// status from the printed text, mostly by searching for "status N".
testkit::Outcome vokdev(const testkit::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{testkit::vokdev()};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::run_program(argv, dir);
}

// Maps the relative path of each regular file below dir to its bytes. Comparing two snapshots thus
// shows added, deleted and changed files alike, but not an added empty directory.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = testkit::slurp(e.path());
  return files;
}

// The tables the workspace's table directory holds, each with the bytes of
// its item and data files.
std::map<std::string, std::string> live_tables(const fs::path& ws) {
  std::map<std::string, std::string> tables;
  std::vector<vm::feat::DirEntry> entries;
  if (!vm::feat::read_directory(ws / "mero" / "vok.dir", entries, nullptr)) return tables;
  for (const vm::feat::DirEntry& e : entries) {
    // A freed slot still has an entry in the directory. Skipping it lets a before and after
    // comparison hold when a build took slots and gave them back.
    if (e.free) continue;
    char stem[16];
    // The number is padded to four digits: slot 7 gives vok0007. With the longest int the name is
    // 14 characters and its terminator, which fits the buffer.
    std::snprintf(stem, sizeof stem, "vok%04d", e.number);
    std::string bytes;
    for (const char* ext : {".nit", ".dat"})
      if (fs::exists(ws / "mero" / (stem + std::string(ext))))
        bytes += testkit::slurp(ws / "mero" / (stem + std::string(ext)));
    tables[e.name] = bytes;
  }
  return tables;
}

// One polygon's boundary as triples: the signed arc number, the node where that entry begins, and
// the polygon across the arc. {-2, 1, 1} is arc 2 walked backwards from node 1 with polygon 1
// beyond it. A triple of arc 0 separates rings.
struct Pal {
  std::vector<std::array<int, 3>> e;
};

// Reads the polygon file in record order, so element i belongs to polygon i + 1. A file that
// doesn't open gives an empty list, which the callers' size checks turn into a failure.
std::vector<Pal> read_pal(const std::string& cov) {
  std::vector<Pal> out;
  int unit = 0, st = 0, n = 0;
  vm::PALOPN(unit, cov, 1, 1, st);
  if (st != 0) return out;
  auto rec = std::make_unique<vm::PalRecord>();
  for (;;) {
    vm::PALRD(unit, n, *rec, st);
    // Any nonzero status ends the reading, the end of the file included.
    if (st != 0) break;
    Pal p;
    // The record holds its triples in one flat array: entry 1 is at indexes 3, 4 and 5.
    for (int i = 0; i < rec->n; ++i) p.e.push_back({rec->e[3 * i], rec->e[3 * i + 1], rec->e[3 * i + 2]});
    out.push_back(p);
  }
  vm::PALCLS(unit);
  return out;
}

// One row of the polygon attribute table; number is the value of the item named after the
// coverage, such as COV#.
struct PatRow {
  double area, perimeter;
  int number;
  std::string name;
};

// Reads the whole attribute table of cov. stem is the coverage's name in capitals, from which the
// name of the number item is made. A table that doesn't open gives no rows.
std::vector<PatRow> read_pat(const std::string& cov, const std::string& stem) {
  std::vector<PatRow> rows;
  int ch = -1, n = 0, L = 0;
  vm::MEROAT(cov, 3, " ", 1, ch, n, L);
  if (ch < 1) return rows;
  std::vector<char> rec(static_cast<std::size_t>(L));
  // Decodes one item from whatever record rec holds at the moment, so MERGET must have filled it
  // first. The definition is looked up by name on every call, which frees the test from knowing
  // the item's place in the record.
  auto dec = [&](const char* item, std::string* text) {
    int def[4], ans = 0, st = 0;
    vm::MEREXI(ch, std::string_view(item), def, ans);
    // An item the table lacks gives a value no real area or perimeter here could have, and leaves
    // the text as it was.
    if (ans == 0) return -1e300;
    double v = 0;
    std::string t;
    vm::MERDEC(rec.data(), L, def[0], def[1], def[2], def[3], v, vm::FStr(t, 320), st);
    if (text) *text = std::string(vm::CFStr(t).trimmed());
    return v;
  };
  // Records are numbered from 1, and n is the count the open returned.
  for (int k = 1; k <= n; ++k) {
    int st = 0;
    vm::MERGET(ch, k, rec.data(), st);
    PatRow r{};
    r.area = dec("AREA", nullptr);
    r.perimeter = dec("PERIMETER", nullptr);
    r.number = static_cast<int>(dec((stem + "#").c_str(), nullptr));
    dec("NAME", &r.name);
    rows.push_back(r);
  }
  vm::MERCLS(ch);
  return rows;
}

// Finds an arc by its id, which works because kArcs lists ids 1 to 7 in order without a gap. The
// sign of a boundary entry must be taken off first.
const Arc& arc_of(int a) { return kArcs[static_cast<std::size_t>(a - 1)]; }

// GEOS polygonize of each polygon's arcs (an arc serves both its
// polygons; the universe is left out): polygon -> (area, perimeter). Empty
// when the oracle is missing, with the reason.
std::map<int, std::pair<double, double>> geos_faces(const testkit::TempDir& dir, std::string& why) {
  // The file's base name becomes the layer name under GDAL, so it must stay arcs to match the
  // query's FROM clause.
  std::ofstream g(dir / "arcs.geojson");
  g.precision(17);
  g << "{\"type\":\"FeatureCollection\",\"features\":[";
  bool first = true;
  for (const Arc& a : kArcs) {
    // Arc 1 is written twice, for polygons 2 and 3; arc 2 once, for polygon 2, as its other side
    // is the universe. The seven arcs give nine features.
    for (int poly : {a.left, a.right}) {
      if (poly == 1) continue;
      g << (first ? "" : ",") << "{\"type\":\"Feature\",\"properties\":{\"poly\":" << poly
        << "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
      first = false;
      for (std::size_t i = 0; i < a.xy.size(); i += 2)
        g << (i ? "," : "") << "[" << a.xy[i] << "," << a.xy[i + 1] << "]";
      g << "]}}";
      // The dangle has polygon 3 on both sides; without this stop it would go into that polygon's
      // group twice.
      if (a.left == a.right) break;
    }
  }
  g << "]}\n";
  // Closing flushes the text to disk before ogrinfo, another process, opens the file.
  g.close();
  const std::string sql =
      "SELECT poly, ST_Area(g) AS a, ST_Perimeter(g) AS p FROM "
      "(SELECT poly, ST_Polygonize(geometry) AS g FROM arcs GROUP BY poly)";
  // The query and the path are passed as $1 and $2, so the shell doesn't interpret their quotes or
  // spaces; "sh" fills $0. Exit code 77 marks a missing ogrinfo apart from a failure of ogrinfo
  // itself.
  const testkit::Outcome r = testkit::run_program(
      {"/bin/sh", "-c", "command -v ogrinfo >/dev/null || exit 77; exec ogrinfo -q -dialect sqlite -sql \"$1\" \"$2\"",
       "sh", sql, dir / "arcs.geojson"},
      dir);
  std::map<int, std::pair<double, double>> faces;
  if (r.code == 77) {
    why = "ogrinfo (gdal-bin) is not installed";
    return faces;
  }
  std::istringstream in(r.out);
  std::string line;
  int poly = 0;
  double a = 0;
  // ogrinfo prints a field as name, type in brackets, equals sign, value. poly and a are kept
  // until p arrives and stores the face, so the query must select them in the order poly, a, p.
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string name, type, eq;
    w >> name >> type >> eq;
    if (name == "poly") w >> poly;
    if (name == "a") w >> a;
    if (name == "p") {
      double p = 0;
      w >> p;
      faces[poly] = {a, p};
    }
  }
  if (faces.empty()) why = "GDAL's SQLite dialect lacks ST_Polygonize: " + r.err.substr(0, 200);
  return faces;
}

// Builds a coverage whose polygons are known beforehand, then checks the boundary file against
// kArcs, the attribute table against fixed values, and last the areas and perimeters against GEOS.
TEST(TopologyBuild, PolygonsMatchTheirArcsTest) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(description("cov", kArcs, true), dir.path(), error)) << error;
  const std::string cov = dir / "ws/cov";
  ASSERT_NE(vokdev(dir, {"bincov", cov, "0"}).out.find("status 0"), std::string::npos);
  // Proves that the binary files exist before the build; otherwise finding them gone afterwards
  // would show nothing.
  ASSERT_TRUE(fs::exists(cov + "/abn.adf"));
  // A link in the coverage to a file elsewhere is not read into the build.
  testkit::spit(dir / "outside.txt", "not the coverage's");
  fs::create_symlink(dir / "outside.txt", cov + "/outside.adf");
  const testkit::Outcome r = vokdev(dir, {"build", cov, "POLY"});
  // symlink_status looks at the link itself, so a link left behind would be seen even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(cov + "/outside.adf")));
  ASSERT_NE(r.out.find(" Building polygons..."), std::string::npos) << r.out;
  ASSERT_NE(r.out.find("status 0"), std::string::npos) << r.out << r.err;
  for (const char* f : {"abn.adf", "lbn.adf", "pbn.adf"}) EXPECT_FALSE(fs::exists(cov + "/" + f)) << f;
  for (const auto& e : fs::directory_iterator(dir / "ws")) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "cov" || n == "mero") << "left behind: " << n;
  }

  const std::vector<Pal> pal = read_pal(cov);
  // The universe and the four polygons that have labels.
  ASSERT_EQ(pal.size(), 5u);
  for (std::size_t i = 0; i < pal.size(); ++i) {
    const int poly = static_cast<int>(i) + 1;
    const auto& e = pal[i].e;
    // Each arc of the polygon once, + where it is the right polygon.
    std::multiset<int> want, got;
    // For polygon 3 this gives 1, 3, 4 and -7. The test for both sides must come first, or the
    // dangle, arc 7, would be expected as +7. A multiset is used so that an arc listed twice fails
    // the comparison.
    for (const Arc& a : kArcs) {
      if (a.left == poly && a.right == poly) want.insert(-a.id);
      else if (a.right == poly) want.insert(a.id);
      else if (a.left == poly) want.insert(-a.id);
    }
    for (const auto& t : e)
      if (t[0] != 0) got.insert(t[0]);
    EXPECT_EQ(got, want) << "polygon " << poly;
    // The outer ring first (the universe has none), islands behind separators.
    ASSERT_FALSE(e.empty());
    // The universe has no outer ring, so its list opens with a separator; the others open with an
    // arc.
    EXPECT_EQ(e[0][0] == 0, poly == 1) << "polygon " << poly;
    // Rings close: each arc ends where the next begins.
    std::size_t start = 0;
    // k runs one past the last entry so that the final ring, which has no separator after it, is
    // checked too. The separator at the head of the universe leaves an empty range, which is
    // passed over.
    for (std::size_t k = 0; k <= e.size(); ++k) {
      if (k < e.size() && e[k][0] != 0) continue;
      if (k > start) {
        for (std::size_t j = start; j < k; ++j) {
          const Arc& a = arc_of(std::abs(e[j][0]));
          // Arc 7 runs from node 5 to node 6 and has a single entry, so it can't end where it
          // began.
          if (a.left == a.right) continue;  // a dangle
          // A negative entry is walked from its to node back to its from node. In polygon 2, -2
          // begins at node 1 and ends at 2, where -1 begins; -1 ends at 1, and the wrap to the
          // ring's start finds node 1 again.
          const int end = e[j][0] > 0 ? a.to : a.from;
          const int begin = e[j][0] > 0 ? a.from : a.to;
          EXPECT_EQ(e[j][1], begin) << "polygon " << poly << " entry " << j;
          const std::size_t next = j + 1 < k ? j + 1 : start;
          EXPECT_EQ(e[next][1], end) << "polygon " << poly << " entry " << j;
        }
      }
      start = k + 1;
    }
  }
  // The island of polygon 2 comes behind a separator.
  EXPECT_EQ(pal[1].e, (std::vector<std::array<int, 3>>{{-2, 1, 1}, {-1, 2, 3}, {0, 0, 0}, {-6, 4, 5}}));

  const std::vector<PatRow> pat = read_pat(cov, "COV");
  ASSERT_EQ(pat.size(), 5u);
  for (std::size_t i = 0; i < pat.size(); ++i) {
    EXPECT_EQ(pat[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(pat[i].name, "n" + std::to_string(i + 1)) << "other items are kept";
  }
  // The universe's area is the negative sum of the two 10 by 10 squares, and its perimeter their
  // outlines, 40 + 40. The island and the dangle lie inside and add nothing.
  EXPECT_DOUBLE_EQ(pat[0].area, -(100.0 + 100.0));
  EXPECT_DOUBLE_EQ(pat[0].perimeter, 80.0);

  std::string why;
  const auto faces = geos_faces(dir, why);
  // GTEST_SKIP leaves the test here, so what needs no oracle is checked above it.
  if (faces.empty()) GTEST_SKIP() << "no GEOS oracle: " << why;
  for (int poly = 2; poly <= 5; ++poly) {
    ASSERT_TRUE(faces.count(poly)) << poly;
    const auto [area, perimeter] = faces.at(poly);
    // The tolerance is relative, one part in 1e9, because GEOS sums the areas in its own order and
    // the values come back through printed text.
    EXPECT_NEAR(pat[static_cast<std::size_t>(poly - 1)].area, area, 1e-9 * std::abs(area)) << poly;
    EXPECT_NEAR(pat[static_cast<std::size_t>(poly - 1)].perimeter, perimeter, 1e-9 * perimeter) << poly;
  }
}

TEST(TopologyBuild, RefusalsLeaveTheCoverageAsItWasTest) {
  testkit::TempDir dir;
  std::string error;
  // Arc 2 names its polygons the wrong way round.
  std::vector<Arc> bad = {kArcs[0], kArcs[1], kArcs[2], kArcs[3]};
  // Arc 2 goes round the left half with the inside on its left. After the swap it claims the
  // universe there and polygon 2 outside.
  std::swap(bad[1].left, bad[1].right);
  ASSERT_TRUE(vmfix::build(description("bad", bad, false), dir.path(), error)) << error;
  const std::string cov = dir / "ws/bad";
  const auto before = snapshot(cov);
  const testkit::Outcome r = vokdev(dir, {"build", cov, "POLY"});
  EXPECT_NE(r.out.find("Bailing out of BUILD"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status -10"), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(cov), before);
  for (const auto& e : fs::directory_iterator(dir / "ws")) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "bad" || n == "mero") << "left behind: " << n;
  }

  // Two squares whose arcs and labels carry no polygon numbers: nothing to
  // build polygons from. The build fails, and the coverage, its box and the
  // workspace's tables stay as they were.
  ASSERT_TRUE(
      vmfix::build("workspace wp\ncoverage wp/sq precision=double\n  bnd 0 0 20 10\n  tic 1 0 0\n"
                   "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0, 10 10\n"
                   "  arc 2 from=2 to=1 left=0 right=0 : 10 10, 0 10, 0 0\n"
                   "  arc 3 from=3 to=2 left=0 right=0 : 10 0, 20 0, 20 10, 10 10\n"
                   "  label 1 : 5 5\n  label 2 : 15 5\n  label 3 : 8 8\n",
                   dir.path(), error))
      << error;
  const auto plain_before = snapshot(dir / "wp/sq");
  // The attribute tables live in the workspace's mero directory, outside the coverage, so the
  // snapshot of sq doesn't cover them.
  const auto tables_before = live_tables(dir / "wp");
  const testkit::Outcome plain = vokdev(dir, {"build", dir / "wp/sq", "POLY"});
  EXPECT_NE(
      plain.out.find("No polygons built for coverage " + (dir / "wp/sq") + ": its arcs carry no polygon numbers."),
      std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("status -10"), std::string::npos) << plain.out;
  EXPECT_NE(plain.code, 0) << plain.out;
  EXPECT_EQ(snapshot(dir / "wp/sq"), plain_before);
  // The temporary coverage's tables are gone again; only the directory
  // slots they took stay, freed.
  EXPECT_EQ(live_tables(dir / "wp"), tables_before);
  for (const auto& e : fs::directory_iterator(dir / "wp")) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "sq" || n == "mero") << "left behind: " << n;
  }
  std::string report;
  // The check must pass here and fail after the one change below, which ties its failure to the
  // emptied box file.
  EXPECT_TRUE(vmfix::check(dir / "wp", report)) << report;
  // What the build would have left: a box file emptied, which the check
  // finds.
  fs::resize_file(dir / "wp/sq/bnd.adf", 0);
  EXPECT_FALSE(vmfix::check(dir / "wp", report));
  EXPECT_NE(report.find((dir / "wp/sq/bnd.adf") + ": empty box file"), std::string::npos) << report;

  // A path longer than a path field is refused, not cut: cut to 128
  // characters it would name the coverage beside it, which the build would
  // then delete and replace.
  std::string ws = dir.path() + "/w";
  while (ws.size() + std::string("/c").size() < 128) ws += "w";
  fs::create_directories(ws);
  // Taking 13 characters off the second description removes its workspace line, so c and cut are
  // made side by side in ws.
  ASSERT_TRUE(
      vmfix::build(description("c", kArcs, false) + description("cut", kArcs, false).substr(13), dir.path(), error))
      << error;
  fs::rename(dir / "ws/c", ws + "/c");
  fs::rename(dir / "ws/cut", ws + "/cut");
  const std::string longer = ws + "/cut";
  ASSERT_EQ((ws + "/c").size(), 128u);
  const auto before_ws = snapshot(ws);
  const testkit::Outcome d = vokdev(dir, {"build", longer, "POLY"});
  // The newline is part of the search text because "status -1" alone would also be found in
  // "status -10".
  EXPECT_NE(d.out.find("status -1\n"), std::string::npos) << d.out;
  EXPECT_EQ(snapshot(ws), before_ws);
}

TEST(TopologyBuild, OutcomesTest) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(
      description("lines", kArcs, false) + "coverage ws/noarcs precision=double\n  tic 1 0 0\n  bnd 0 0 1 1\n",
      dir.path(), error))
      << error;
  const std::string lines = dir / "ws/lines";
  // LINE: the arcs' nodes, polygons and lengths in the AAT.
  const testkit::Outcome r = vokdev(dir, {"build", lines, "LINE"});
  EXPECT_NE(r.out.find(" Building lines..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status 0"), std::string::npos) << r.out << r.err;
  const std::string dump = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir).out;
  // Arc 4 goes from node 3 to node 1 with the universe on its left and polygon 3 on its right. Its
  // length is 10 down the side and 5 along the bottom, 15 in all.
  EXPECT_NE(dump.find("rec FNODE#=3 TNODE#=1 LPOLY#=1 RPOLY#=3 LENGTH=15 LINES#=4 LINES-ID=4"), std::string::npos)
      << dump;

  // POLY without arcs.
  const testkit::Outcome p = vokdev(dir, {"build", dir / "ws/noarcs", "POLY"});
  EXPECT_NE(p.out.find("CANNOT OPEN ARC FILE"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("status -10"), std::string::npos) << p.out;
  // The polygon report's scratch files go with its fatal end.
  for (const auto& e : std::filesystem::directory_iterator(dir / "ws/noarcs"))
    EXPECT_NE(e.path().filename().string().rfind("pit", 0), 0U) << e.path();

  struct Case {
    const char* cls;
    const char* message;
    const char* status;
  } cases[] = {
      {"WIDGET", "Illegal feature class WIDGET", "status -5"},
      {"ANNO", "Can only create attributes for subclassed annotation.", "status -5"},
  };
  // Both classes are tried on the coverage that has just built its lines, so the refusal comes
  // from the class and not from the coverage.
  for (const Case& c : cases) {
    const testkit::Outcome o = vokdev(dir, {"build", lines, c.cls});
    EXPECT_NE(o.out.find(c.message), std::string::npos) << c.cls << ": " << o.out;
    EXPECT_NE(o.out.find(c.status), std::string::npos) << c.cls << ": " << o.out;
  }
  // A coverage that doesn't exist ends with -1, not with the -10 of one that is there but has no
  // arcs.
  const testkit::Outcome m = vokdev(dir, {"build", dir / "ws/missing", "POLY"});
  EXPECT_NE(m.out.find("status -1\n"), std::string::npos) << m.out;
}

// The other feature classes, each through its own program, and the region
// check before a polygon build.
TEST(TopologyBuild, OtherClassesTest) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(description("poly", kArcs, false) + R"(coverage ws/pts precision=single
  tic 1 0 0
  label 11 poly=0 : 1 1 0 0 0 0
  label 12 poly=0 : 3 4 0 0 0 0
coverage ws/gaps precision=double
  tic 1 0 0
  arc 1 from=10 to=30 left=1 right=1 : 0 0, 1 0
  arc 2 from=30 to=70 left=1 right=1 : 1 0, 2 0
  anno streets id=5 level=1 symbol=1 gap=0 height=1 offx=0 offy=0 word=0 ppw=1 "Main" : 0 0
  anno streets id=6 level=1 symbol=1 gap=0 height=1 offx=0 offy=0 word=0 ppw=1 "Side" : 1 0
)",
                           dir.path(), error))
      << error;
  const std::string vmdump = testkit::built("vmdump");
  // Runs vmdump anew on every call, since each build changes what the workspace holds.
  auto dump = [&]() { return testkit::run_program({vmdump, dir / "ws"}, dir).out; };

  // POINT on a polygon coverage is refused before anything is done.
  testkit::Outcome o = vokdev(dir, {"build", dir / "ws/poly", "POLY"});
  // The polygon build has to succeed first, so that the POINT request below meets a coverage with
  // built polygons.
  ASSERT_NE(o.out.find("status 0"), std::string::npos) << o.out;
  o = vokdev(dir, {"build", dir / "ws/poly", "POINT"});
  EXPECT_NE(o.out.find("You can not run BUILD w/POINT on a polygon coverage."), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("status -5"), std::string::npos) << o.out;

  o = vokdev(dir, {"build", dir / "ws/pts", "POINT"});
  EXPECT_NE(o.out.find(" Building points..."), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("status 0"), std::string::npos) << o.out << o.err;
  std::string d = dump();
  // The second label, id 12, gets internal number 2. A point has no extent, so its area and
  // perimeter are 0.
  EXPECT_NE(d.find("rec AREA=0 PERIMETER=0 PTS#=2 PTS-ID=12"), std::string::npos) << d;

  o = vokdev(dir, {"build", dir / "ws/gaps", "NODE"});
  EXPECT_NE(o.out.find(" Building nodes..."), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("status 0"), std::string::npos) << o.out << o.err;
  d = dump();
  // Nodes 10, 30 and 70 become 1, 2 and 3, so arc 2, from 30 to 70, now runs from 2 to 3. The
  // space at the end of the search text keeps a number such as 30 from matching.
  EXPECT_NE(d.find("arc 2 from=2 to=3 "), std::string::npos) << d;

  o = vokdev(dir, {"build", dir / "ws/gaps", "ANNO.STREETS"});
  EXPECT_NE(o.out.find(" Building annotation..."), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("status 0"), std::string::npos) << o.out << o.err;
  d = dump();
  EXPECT_NE(d.find("STREETS#=2 STREETS-ID=6"), std::string::npos) << d;

  // A region naming a polygon that does not exist stops the polygon build.
  testkit::TempDir rdir;
  // Region 1 takes polygon 2, which exists, and polygon 9, while the arcs define 1 to 5. The
  // subclass r is reported in capitals.
  ASSERT_TRUE(vmfix::build(description("reg", kArcs, false) + "  rxp r 1 2\n  rxp r 1 9\n", rdir.path(), error))
      << error;
  const auto before = snapshot(rdir / "ws/reg");
  o = vokdev(rdir, {"build", rdir / "ws/reg", "POLY"});
  EXPECT_NE(o.out.find(" Checking regions..."), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Polygon 9 of region 1 in subclass R does not exist"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("status -6"), std::string::npos) << o.out;
  EXPECT_EQ(snapshot(rdir / "ws/reg"), before);
}

// Renumbering the nodes renumbers them wherever the coverage names them:
// the arc table's FNODE# and TNODE#, the node at which each polygon
// boundary entry begins, and the same in a region's polygon file.
TEST(TopologyBuild, NodeBuildRenumbersEveryFileTest) {
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(R"(workspace ws
coverage ws/two precision=double
  tic 1 0 0
  bnd 0 0 20 10
  arc 1 from=5 to=9 left=2 right=3 : 10 0, 10 10
  arc 2 from=9 to=5 left=2 right=1 : 10 10, 0 10, 0 0, 10 0
  arc 3 from=9 to=5 left=1 right=3 : 10 10, 20 10, 20 0, 10 0
  label 10 poly=2 : 5 5 0 0 0 0
  label 20 poly=3 : 15 5 0 0 0 0
  rxp r 1 2
  rxp r 1 3
  table regionpat r
    rec AREA=0 PERIMETER=0 R#=1 R-ID=1
)",
                           dir.path(), error))
      << error;
  const std::string cov = dir / "ws/two";
  // These builds come before NODE so that the polygon file and the arc table exist and carry the
  // old node numbers 5 and 9.
  for (const char* cls : {"POLY", "LINE"}) {
    const testkit::Outcome o = vokdev(dir, {"build", cov, cls});
    ASSERT_NE(o.out.find("status 0"), std::string::npos) << cls << ": " << o.out << o.err;
  }
  // Makes the region's polygon file, again ahead of the node build, so that it too has old numbers
  // to replace.
  ASSERT_NE(vokdev(dir, {"regrep", cov, "-", cov, "2"}).out.find("status 0"), std::string::npos);
  const testkit::Outcome o = vokdev(dir, {"build", cov, "NODE"});
  ASSERT_NE(o.out.find("status 0"), std::string::npos) << o.out << o.err;
  const std::string d = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir).out;
  // Arc 1 is met first and ran from 5 to 9, so 5 becomes 1 and 9 becomes 2. In polygon 2 the entry
  // of arc 2, walked backwards from node 5, turns from -2 5 1 into -2 1 1.
  for (const char* line : {
           "arc 1 from=1 to=2 left=2 right=3 :",
           "arc 3 from=2 to=1 left=1 right=3 :",
           "pal box=0,0,20,10 : 0 0 0, 2 2 2, -3 1 3\n",
           "pal box=0,0,10,10 : -2 1 1, -1 2 3\n",
           "pal box=10,0,20,10 : 1 1 2, 3 2 1\n",
           "rec FNODE#=1 TNODE#=2 LPOLY#=2 RPOLY#=3 LENGTH=10 TWO#=1 TWO-ID=1\n",
           "rec FNODE#=2 TNODE#=1 LPOLY#=1 RPOLY#=3 LENGTH=30 TWO#=3 TWO-ID=3\n",
       })
    EXPECT_NE(d.find(line), std::string::npos) << line << "\n" << d;
  // The polygon entries are searched for with the spaces and ends around them, as a bare 5 or 9
  // could be part of another value. " 9 2," for example would be the universe's entry 2 9 2 left
  // unchanged.
  for (const char* stale : {"FNODE#=5", "FNODE#=9", " 5 1,", " 9 2,", " 9 3\n"})
    EXPECT_EQ(d.find(stale), std::string::npos) << stale << "\n" << d;
  int st = 0, unit = 0, n = 0;
  vm::BASEINIT(st);
  vm::FEATINIT(st);
  vm::PALOPN3(unit, cov, "r", 1, st);
  ASSERT_EQ(st, 0);
  auto rec = std::make_unique<vm::PalRecord>();
  std::set<int> nodes;
  // Separators carry no node and are left out. Comparing the whole set both rules out 5 and 9 and
  // demands that 1 and 2 were seen, so an empty file fails as well.
  for (vm::PALRD(unit, n, *rec, st); st == 0; vm::PALRD(unit, n, *rec, st))
    for (int i = 0; i < rec->n; ++i)
      if (rec->e[3 * i] != 0) nodes.insert(rec->e[3 * i + 1]);
  vm::PALCLS(unit);
  EXPECT_EQ(nodes, (std::set<int>{1, 2}));
}

// The binding for callers in this process: the programs are found in the
// installation's program place.
TEST(TopologyBuild, BindingInProcessTest) {
  int st = 0;
  vm::BASEINIT(st);
  vm::FEATINIT(st);
  vok::ARGBLK();
  vm::MESIAM("GENERAL_TEST");
  testkit::TempDir dir;
  std::string error;
  ASSERT_TRUE(vmfix::build(description("cov", kArcs, false), dir.path(), error)) << error;
  const std::string cov = dir / "ws/cov";
  // Must be in place before buildC runs, so that the messages of a failed build can be shown with
  // the assertion.
  vm::base::testing::MessageCapture cap;
  EXPECT_EQ(gen::buildC(cov.c_str(), "POLY"), 0) << cap.text();
  EXPECT_EQ(read_pal(cov).size(), 5u);
  // The refusal arrives as a return value, the same -5 the command prints for an illegal feature
  // class.
  EXPECT_EQ(gen::buildC(cov.c_str(), "NOTHING"), -5);
}

}  // namespace
