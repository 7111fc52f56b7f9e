// End-to-end tests of `vokdev lattice`, `grid`, `surface` and `resample`,
// with GDAL as the oracle where it is installed: gdal_grid's linear
// interpolation for a TIN made into a lattice, gdalwarp's nearest and
// bilinear resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kVokdev = testkit::vokdev();
// The z that the xyz listings show for a node without value. The tests compare with == and !=, so
// the printed text has to parse to exactly this double.
constexpr double kMissing = -3.4028235e38;

// Takes the arguments by value, so putting the program's path in front changes only this copy.
testkit::Outcome vokdev(const testkit::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kVokdev);
  return testkit::run_program(args, dir);
}

using testkit::have;

struct Node {
  double x, y, z;
};

// Reading stops at the first text that is not a number, and an incomplete last triple is dropped.
// Callers therefore check the node count before they index.
std::vector<Node> parse_xyz(const std::string& text) {
  std::vector<Node> nodes;
  std::istringstream in(text);
  Node n{};
  while (in >> n.x >> n.y >> n.z) nodes.push_back(n);
  return nodes;
}

// A word that is not a number ends its row, and a row left without numbers is not stored. A line
// saying NODATA thus vanishes, so row indexes count only the lines that start with a number.
std::vector<std::vector<double>> parse_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::vector<double> row;
    double v;
    while (ls >> v) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Random points with z from a smooth surface.
void write_points(const std::string& path, int n, unsigned seed, double size) {
  // A fixed seed gives the same points on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, size);
  std::ofstream out(path);
  // 17 significant digits bring a double back unchanged from text, so both programs start from the
  // same coordinates.
  out.precision(17);
  for (int i = 0; i < n; ++i) {
    // The declarators are evaluated from left to right, so x always takes the first draw and y the
    // second.
    const double x = u(rng), y = u(rng);
    out << x << ' ' << y << ' ' << 50 + 20 * std::sin(x / size * 6) * std::cos(y / size * 4) + 0.3 * x << '\n';
  }
}

// An OGR virtual layer over "x,y,z" text, for gdal_grid.
void write_vrt(const testkit::TempDir& dir, const std::string& points) {
  std::ifstream in(points);
  // The stream is flushed and closed when the function returns, so gdal_grid may run only after
  // that.
  std::ofstream csv(dir / "p.csv");
  csv << "x,y,z\n";
  double x, y, z;
  csv.precision(17);
  while (in >> x >> y >> z) csv << x << ',' << y << ',' << z << '\n';
  testkit::spit(dir / "p.vrt",
                "<OGRVRTDataSource><OGRVRTLayer name=\"p\"><SrcDataSource>" + (dir / "p.csv") +
                    "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
                    "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer>"
                    "</OGRVRTDataSource>\n");
}

struct Header {
  long ncols = 0, nrows = 0;
  double x0 = 0, y0 = 0, cx = 0;
};

// Reads the text file hdr inside the lattice directory as pairs of key and number. A field whose
// key is absent stays 0, which the caller's check on ncols catches for an unreadable header.
Header read_header(const std::string& lattice) {
  Header h;
  std::istringstream in(testkit::slurp(lattice + "/hdr"));
  std::string key;
  double v;
  std::string first;
  // The first line is not a pair and is read away.
  std::getline(in, first);
  while (in >> key) {
    // The value of type is read as a word: reading it into the double v would fail the stream and
    // end the loop before the later keys.
    if (key == "type") {
      in >> key;
      continue;
    }
    in >> v;
    if (key == "ncols") h.ncols = static_cast<long>(v);
    if (key == "nrows") h.nrows = static_cast<long>(v);
    if (key == "x0") h.x0 = v;
    if (key == "y0") h.y0 = v;
    if (key == "cx") h.cx = v;
  }
  return h;
}

// Both programs interpolate the same 3000 points at the same nodes. The lattice is made first,
// because its header decides the extent and size that gdal_grid is asked for.
TEST(VokdevSurface, TinToLatticeAgreesWithGdalGridLinear) {
  if (!have("gdal_grid") || !have("gdal_translate")) GTEST_SKIP() << "gdal_grid is not installed";
  testkit::TempDir dir;
  write_points(dir / "p.xyz", 3000, 7, 1000);
  ASSERT_EQ(vokdev(dir, {"tin", "insert", dir / "p.xyz", dir / "t"}).code, 0);
  const testkit::Outcome g = vokdev(dir, {"surface", "grid", dir / "t", "tin", "1", "7", dir / "lat"});
  ASSERT_EQ(g.code, 0) << g.err;
  const Header h = read_header(dir / "lat");
  ASSERT_GT(h.ncols, 100);
  // The header gives the lower left node, and n nodes span n - 1 steps: 4 nodes 10 apart from 0
  // end at 30. The one step cx serves both directions.
  const double c = h.cx, x1 = h.x0 + (h.ncols - 1) * c, ytop = h.y0 + (h.nrows - 1) * c;
  write_vrt(dir, dir / "p.xyz");
  char cmd[2048];
  // gdal_grid computes at cell centres, so the extent reaches half a step beyond the outer nodes:
  // nodes from 0 to 30 by 10 need -5 to 35. The y range runs from top to bottom to get the top row
  // first, as in our listing. A radius of 0 gives points outside the triangulation the nodata
  // value instead of a neighbour's.
  std::snprintf(cmd, sizeof cmd,
                "cd %s && gdal_grid -q -a linear:radius=0:nodata=-9999 -zfield z -txe %.17g %.17g -tye %.17g %.17g "
                "-outsize %ld %ld -ot Float32 p.vrt g.tif && gdal_translate -q -of XYZ g.tif g.xyz",
                dir.path().c_str(), h.x0 - c / 2, x1 + c / 2, ytop + c / 2, h.y0 - c / 2, h.ncols, h.nrows);
  ASSERT_EQ(testkit::run_shell(cmd).code, 0) << cmd;
  const std::vector<Node> theirs = parse_xyz(testkit::slurp(dir / "g.xyz"));
  const std::vector<Node> ours = parse_xyz(vokdev(dir, {"lattice", "xyz", dir / "lat"}).out);
  ASSERT_EQ(ours.size(), theirs.size());
  double zmin = 1e300, zmax = -1e300;
  // Nodes without value are left out, since one of them would stretch the range to about 3e38 and
  // make the tolerance below meaningless.
  for (const Node& n : ours)
    if (n.z != kMissing) zmin = std::min(zmin, n.z), zmax = std::max(zmax, n.z);
  long agree = 0, both = 0, far = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // The positions are checked first, so that equal indexes are known to mean the same node
    // before the values are compared.
    ASSERT_NEAR(ours[i].x, theirs[i].x, 1e-6 * c);
    ASSERT_NEAR(ours[i].y, theirs[i].y, 1e-6 * c);
    const bool a = ours[i].z != kMissing, b = theirs[i].z != -9999;
    // Counts the nodes where both programs have a value or both have none.
    agree += a == b;
    if (a && b) {
      ++both;
      // The tolerance follows the height range: a range of 300 allows a difference of 0.03.
      if (std::fabs(ours[i].z - theirs[i].z) > 1e-4 * (zmax - zmin)) ++far;
    }
  }
  // Leaves room for a few nodes on the hull that only one program counts as inside: of 10000 nodes
  // at most 9 may differ.
  EXPECT_GT(static_cast<double>(agree), 0.999 * static_cast<double>(ours.size()));
  // Keeps the test from passing on two mostly empty results, where far would be 0 for want of
  // anything to compare.
  EXPECT_GT(both, static_cast<long>(ours.size() / 2));
  EXPECT_EQ(far, 0);
}

TEST(VokdevSurface, ValuesItemsAndTheirRefusals) {
  testkit::TempDir dir;
  // A plane: both TIN methods give its value everywhere inside.
  {
    std::ofstream p(dir / "plane.xyz");
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0, 100);
    p.precision(17);
    for (int i = 0; i < 200; ++i) {
      const double x = u(rng), y = u(rng);
      p << x << ' ' << y << ' ' << 2 * x - y + 7 << '\n';
    }
    // The four corners lie on the same plane, 2 * 100 - 0 + 7 = 207 for example, and make the hull
    // the whole square, so that every query inside it has a value.
    p << "0 0 7\n100 0 207\n0 100 -93\n100 100 107\n";
  }
  ASSERT_EQ(vokdev(dir, {"tin", "insert", dir / "plane.xyz", dir / "t"}).code, 0);
  // The plane gives 100 - 50 + 7 = 57 at the first point and 21 - 80.25 + 7 = -52.25 at the
  // second. The third lies left of the hull.
  testkit::spit(dir / "q", "50 50\n10.5 80.25\n-1 5\n");
  for (const char* method : {"1", "2"}) {
    const auto r = testkit::run_shell(kVokdev + " surface value " + (dir / "t") + " tin " + method + " < " +
                                      (dir / "q") + " 2>/dev/null");
    const auto rows = parse_rows(r.out);
    // Three queries leave two rows, because parse_rows drops the NODATA line. That line is looked
    // for in the raw output instead.
    ASSERT_EQ(rows.size(), 2u) << method << ": " << r.out;
    EXPECT_NEAR(rows[0][0], 57, 1e-4) << method;
    EXPECT_NEAR(rows[1][0], 7 + 21 - 80.25, 1e-4) << method;
    EXPECT_NE(r.out.find("NODATA"), std::string::npos) << method;
  }
  // A method set up on demand has no values until it is made ready.
  const auto lazy =
      testkit::run_shell(kVokdev + " surface value " + (dir / "t") + " tin -1 < " + (dir / "q") + " 2>&1");
  EXPECT_NE(lazy.code, 0);
  EXPECT_NE(lazy.out.find("Invalid interpolation method (ZINT)."), std::string::npos) << lazy.out;
  // The z factor scales a TIN's values.
  const auto z2 = testkit::run_shell(kVokdev + " surface value " + (dir / "t") + " tin 1 --zfactor 2 < " + (dir / "q") +
                                     " 2>/dev/null");
  // Twice the 57 found at 50 50 without the factor.
  EXPECT_EQ(parse_rows(z2.out)[0][0], 114);
  const auto info = vokdev(dir, {"surface", "info", dir / "t", "tin", "2"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("item 11 1\n"), std::string::npos);
  EXPECT_NE(info.out.find("item 12 2\n"), std::string::npos);
  EXPECT_NE(info.out.find("item 1 100\n"), std::string::npos);
  EXPECT_NE(info.out.find("item 29 100\n"), std::string::npos);
  // Methods outside a kind's contract are refused with a status.
  struct Refusal {
    const char* surface;
    const char* kind;
    const char* method;
  } refusals[] = {{"t", "tin", "-4"}, {"missing_tin", "tin", "1"}};
  // The first case is an existing TIN with a method it does not take, the second a good method on
  // a TIN that does not exist. Both end with status 1 and the same message.
  for (const Refusal& c : refusals) {
    const auto r = vokdev(dir, {"surface", "value", dir / c.surface, c.kind, c.method});
    EXPECT_EQ(r.code, 1) << c.method << r.err;
    EXPECT_NE(r.err.find("cannot be opened"), std::string::npos) << c.method;
  }
  // A TIN loaded with a lattice method ends the run.
  const auto lattice_method = vokdev(dir, {"surface", "value", dir / "t", "tin", "3"});
  EXPECT_EQ(lattice_method.code, 3) << lattice_method.err;
  EXPECT_NE(lattice_method.err.find("Bad interpolation parameter set (ZRDTIN)."), std::string::npos);
  // The exit status tells the failures apart: 1 for a surface that cannot be opened, 3 for the
  // lattice method 3 on a TIN, 2 for method 9.
  EXPECT_EQ(vokdev(dir, {"surface", "value", dir / "t", "tin", "9"}).code, 2);
}

// Three rows of four nodes, top row first; one node without value: the
// lattice "lat" in DIR.
void write_small_lattice(const testkit::TempDir& dir) {
  // Rows run from y 20 down to 0 and x from 0 to 30, both by 10. The node at 10 10 holds -9999,
  // which --nodata turns into a missing value.
  testkit::spit(dir / "l.xyz",
                "0 20 1\n10 20 2\n20 20 3\n30 20 4\n"
                "0 10 5\n10 10 -9999\n20 10 7\n30 10 8\n"
                "0 0 9\n10 0 10\n20 0 11\n30 0 12\n");
  // ASSERT_EQ needs a function returning void, and its failure leaves this helper, not the calling
  // test.
  ASSERT_EQ(vokdev(dir, {"lattice", "from-xyz", dir / "l.xyz", dir / "lat", "--nodata", "-9999"}).code, 0);
}

TEST(VokdevSurface, LatticeFromXyzRoundTripAndBilinearValues) {
  testkit::TempDir dir;
  write_small_lattice(dir);
  const auto back = vokdev(dir, {"lattice", "xyz", dir / "lat"});
  const auto nodes = parse_xyz(back.out);
  ASSERT_EQ(nodes.size(), 12u);
  // Index 5 is the second node of the second row, at 10 10: the -9999 given comes back as the
  // lattice's own missing value.
  EXPECT_EQ(nodes[5].z, kMissing);
  EXPECT_EQ(nodes[11].z, 12);
  // 25 5 is the mean of 11, 12, 7 and 8. At 22.5 2.5 the lower edge gives 11.25 and the upper
  // 7.25, so 0.75 * 11.25 + 0.25 * 7.25 = 10.25. At 5 17.5 the missing node takes the 2 above it:
  // 0.75 * 1.5 + 0.25 * 3.5 = 2. The next two points lie nearest the missing node, and 40 0 is
  // beyond the last column.
  testkit::spit(dir / "q", "25 5\n22.5 2.5\n5 17.5\n7 13\n12 8\n40 0\n");
  const auto r =
      testkit::run_shell(kVokdev + " surface value " + (dir / "lat") + " lattice 3 < " + (dir / "q") + " 2>/dev/null");
  // A full cell is bilinear; near the missing node the quarter of the cell
  // nearest it has no value, elsewhere its partner on the column line stands in.
  EXPECT_EQ(r.out, "9.5\n10.25\n2\nNODATA\nNODATA\nNODATA\n");
  // A damaged file is refused.
  testkit::spit(dir / "bad.xyz", "0 0 1\n10 0\n");
  EXPECT_EQ(vokdev(dir, {"lattice", "from-xyz", dir / "bad.xyz", dir / "bad"}).code, 1);
  // The lower row has its second node at x 11 where the upper has 10, so the nodes form no regular
  // lattice. The refusal must also leave no output behind.
  testkit::spit(dir / "skew.xyz", "0 10 1\n10 10 2\n0 0 3\n11 0 4\n");
  EXPECT_EQ(vokdev(dir, {"lattice", "from-xyz", dir / "skew.xyz", dir / "skew"}).code, 1);
  EXPECT_FALSE(fs::exists(dir / "skew"));
}

// Every surface-session routine by its name through "surface run", once
// each in the calling order, on the lattice of the test above (and the TIN
// loaders on a plane's TIN): the value
// of a full cell as "surface value" gives it (9.5 at 25 5), by ZINT, ZINTNB
// and ZINTR alike.
TEST(VokdevSurface, EverySessionRoutineByItsName) {
  testkit::TempDir dir;
  write_small_lattice(dir);
  const std::string lat = "\"" + (dir / "lat") + "\"", tin = "\"" + (dir / "t") + "\"";
  testkit::spit(dir / "p.xyz", "0 0 7\n100 0 207\n0 100 -93\n100 100 107\n50 50 57\n");
  ASSERT_EQ(vokdev(dir, {"tin", "insert", dir / "p.xyz", dir / "t"}).code, 0);
  // Each pair is a script line and a text its answer must contain. The order is part of the test,
  // as the calls share one session: ZINTNB stands between ZNBRON and ZNBROF, and ZEND comes before
  // the TIN loaders. Where the text is just a name and a space, the value behind it is not
  // checked.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"ZRESET", "ZRESET"},
      {"ZCHANG " + lat + " 2 3 1", "ZCHANG 1"},
      {"ZINI " + lat + " 2 3 1", "ZINI 1 0"},
      {"ZRDLAT " + lat + " 3", "ZRDLAT "},
      {"ZINI " + lat + " 2 3 1", "ZINI 1 0"},
      {"ZPRJUN", "ZPRJUN"},
      {"ZSETIN 3", "ZSETIN 0"},
      {"ZINT 25 5", "ZINT 9.5"},
      {"ZNBRON 1", "ZNBRON"},
      {"ZINTNB 25 5", "ZINTNB 9.5"},
      {"ZNBROF", "ZNBROF"},
      {"ZINTR 25 5", "ZINTR 9.5"},
      {"ZNEAR 25 5", "ZNEAR "},
      {"ZINFO 1", "ZINFO "},
      {"ZVALDP 1", "ZVALDP "},
      {"ZSURF", "ZSURF \""},
      {"ZEXTNT [0 0 30 20]", "ZEXTNT"},
      {"ZFULEX", "ZFULEX"},
      {"ZGEINI 5", "ZGEINI "},
      {"ZINTMP", "ZINTMP \""},
      {"ZGEEND", "ZGEEND"},
      {"ZGEDEL", "ZGEDEL"},
      {"ZEND", "ZEND"},
      {"ZRDTIN " + tin + " 1", "ZRDTIN 0"},
      {"ZOPTIN " + tin, "ZOPTIN 0"},
      {"ZEND", "ZEND"},
  };
  std::string script;
  for (const auto& [call, line] : rows) script += call + "\n";
  testkit::spit(dir / "z.txt", script);
  const auto r = vokdev(dir, {"surface", "run", dir / "z.txt"});
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The position only moves forward and steps past each match, so answers must come in calling
  // order and a repeated one, such as ZINI 1 0, needs a line of its own for each call.
  std::size_t at = 0;
  for (const auto& [call, line] : rows) {
    // (progress texts may stand before a line)
    while (at < lines.size() && lines[at].find(line) == std::string::npos) ++at;
    ASSERT_LT(at, lines.size()) << call << " gave no line " << line << "\n" << r.out;
    ++at;
  }
}

// Cells of a smooth float grid, as "x y z" of cell centres.
void write_grid_xyz(const std::string& path, int ncols, int nrows, double cell, bool integers) {
  std::ofstream out(path);
  // Nine significant digits are enough to bring any float back unchanged.
  out.precision(9);
  for (int r = 0; r < nrows; ++r) {
    for (int c = 0; c < ncols; ++c) {
      // Rows are written from the top: with 30 rows of cell 10 the first centre has y 295 and the
      // last 5, while x starts at 5.
      const double x = (c + 0.5) * cell, y = (nrows - r - 0.5) * cell;
      const double v = 100 + 30 * std::sin(x / 70) + 20 * std::cos(y / 45) + 0.01 * x * y / cell;
      out << x << ' ' << y << ' ';
      if (integers) {
        out << static_cast<long>(std::lround(v));
      } else {
        out << static_cast<float>(v);
      }
      out << '\n';
    }
  }
}

TEST(VokdevResample, NearestAndBilinearAgreeWithGdalwarp) {
  if (!have("gdalwarp") || !have("gdal_translate")) GTEST_SKIP() << "gdalwarp is not installed";
  testkit::TempDir dir;
  const int nc = 40, nr = 30;
  const double cell = 10, out = 4;
  write_grid_xyz(dir / "g.xyz", nc, nr, cell, false);
  ASSERT_EQ(vokdev(dir, {"grid", "from-xyz", dir / "g.xyz", dir / "g"}).code, 0);
  const auto back = parse_xyz(vokdev(dir, {"grid", "xyz", dir / "g"}).out);
  const auto given = parse_xyz(testkit::slurp(dir / "g.xyz"));
  ASSERT_EQ(back.size(), given.size());
  // The grid must first hold exactly the floats it was given, so that a later difference can come
  // only from the resampling.
  for (std::size_t i = 0; i < back.size(); ++i) ASSERT_FLOAT_EQ(back[i].z, given[i].z);
  // 400 by 300 units in cells of 4 make 100 columns and 75 rows.
  const int onc = static_cast<int>(nc * cell / out), onr = static_cast<int>(nr * cell / out);
  ASSERT_EQ(testkit::run_shell("cd " + dir.path() + " && gdal_translate -q -of GTiff g.xyz g.tif").code, 0);
  struct Method {
    const char* ours;
    const char* gdal;
  } methods[] = {{"1", "near"}, {"2", "bilinear"}};
  for (const Method& m : methods) {
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd,
                  "cd %s && gdalwarp -q -overwrite -r %s -te 0 0 %g %g -ts %d %d g.tif w.tif && "
                  "gdal_translate -q -of XYZ w.tif w.xyz",
                  dir.path().c_str(), m.gdal, nc * cell, nr * cell, onc, onr);
    ASSERT_EQ(testkit::run_shell(cmd).code, 0) << cmd;
    const auto theirs = parse_xyz(testkit::slurp(dir / "w.xyz"));
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(onc * onr));
    // The resampler takes the centre of the first output cell where gdalwarp takes the outer
    // extent: x 2 and y 300 - 2 = 298. The literals 4 and 2 are out and out / 2 and have to change
    // along with it.
    const auto r = vokdev(dir, {"resample", dir / "g", m.ours, "4", "2", std::to_string(nr * cell - out / 2),
                                std::to_string(onc), std::to_string(onr)});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = parse_rows(r.out);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(onr));
    int compared = 0;
    // The interior: away from the border, where the methods treat the
    // edge differently.
    for (int i = 3; i < onr - 3; ++i) {
      for (int j = 3; j < onc - 3; ++j) {
        // GDAL's listing is flat with the top row first, so row i starts at i * onc. Skipping 3
        // cells puts the first centre 14 units inside the edge, past the outermost input centres
        // at 5, so bilinear has all four neighbours.
        ASSERT_NEAR(rows[i][j], theirs[i * onc + j].z, 1e-3) << m.gdal << " row " << i << " col " << j;
        ++compared;
      }
    }
    // The margins leave 69 rows of 94 cells, 6486 in all. The check fails if changed sizes leave
    // the loops little to compare.
    EXPECT_GT(compared, 1000);
  }
}

TEST(VokdevResample, IntegerGridsRoundHalvesUp) {
  testkit::TempDir dir;
  // Two cells 2 and 3, and -3 and -2: the point halfway between rounds up.
  testkit::spit(dir / "i.xyz", "5 15 2\n15 15 3\n5 5 -3\n15 5 -2\n");
  ASSERT_EQ(vokdev(dir, {"grid", "from-xyz", dir / "i.xyz", dir / "i", "--int"}).code, 0);
  // One column of two points, 10 15 and 10 5, each midway between two cell centres. 2.5 becomes 3
  // and -2.5 becomes -2, so halves go towards the larger number, not away from zero.
  const auto r = vokdev(dir, {"resample", dir / "i", "2", "10", "10", "15", "1", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "3\n-2\n");
  // x -5 is left of the grid, whose edge is at 0. An integer grid answers with this number there,
  // not with the word NODATA.
  const auto n = vokdev(dir, {"resample", dir / "i", "1", "10", "-5", "15", "1", "1"});
  EXPECT_EQ(n.out, "-2147483647\n");
  // A spacing of 0 is refused with status 2, as the unknown method 9 is for a surface.
  EXPECT_EQ(vokdev(dir, {"resample", dir / "i", "2", "0", "0", "0", "1", "1"}).code, 2);
}

}  // namespace
