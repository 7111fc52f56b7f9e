// Break-line and mass-point generate files: types, line pieces, checks,
// code tables and selections, and the writer's records.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "general/tin_break_files.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vmgridio/nodata.hpp"

namespace {

using namespace vok;
using vm::base::testing::MessageCapture;

struct Buffers {
  std::vector<double> xy = std::vector<double>(2 * kBreakPiece + 4);
  std::vector<float> z = std::vector<float>(kBreakPiece + 2);
};

struct Feature {
  int id, npts, status;
  std::vector<double> xy;
  std::vector<float> z;
};

// Every feature BFREAD gives, and the status that ended the reading.
std::vector<Feature> read_all(const std::string& file, int kind, std::string sftype = "", const std::string& expr = "",
                              int* openStatus = nullptr, int* endStatus = nullptr) {
  BFINIT();
  sftype.resize(128, ' ');
  int ch = 0, st = 0;
  BFOPEN(ch, vm::CFStr(file), kind, vm::FStr(sftype, 128), vm::CFStr(expr), st);
  if (openStatus) *openStatus = st;
  std::vector<Feature> out;
  if (st != 0) return out;
  Buffers b;
  for (;;) {
    int id = 0, n = 0;
    BFREAD(ch, id, b.xy, b.z, n, st);
    if (st != 0) break;
    out.push_back({id, n, st, std::vector<double>(b.xy.begin(), b.xy.begin() + 2 * n),
                   std::vector<float>(b.z.begin(), b.z.begin() + n)});
  }
  if (endStatus) *endStatus = st;
  BFCLOS(ch);
  return out;
}

TEST(BreakFiles, TypeKeywordsCodesAndClasses) {
  struct Case {
    const char* text;
    int code;
    const char* after;
  } cases[] = {{"mass", 1, "mass"},
               {"5", 5, "HARDREPLACE"},
               {"10", 10, "BARRIER"},
               {"0", 9999, "0"},
               {"", 9998, ""},
               {"#", 9998, "#"},
               {"SoftErase ", 8, "SoftErase"},
               {"ELEVTYPE", 9999, "ELEVTYPE"},
               {"11", 9999, "11"},
               {" MASS", 9999, " MASS"},
               {" 5", 9999, " 5"},
               {" #", 9999, " #"}};
  for (const Case& c : cases) {
    std::string t(c.text);
    t.resize(20, ' ');
    EXPECT_EQ(BFSFCD(vm::FStr(t, 20)), c.code) << c.text;
    EXPECT_EQ(vm::CFStr(t).str(), c.after) << c.text;
  }
  const std::vector<std::pair<int, std::string>> names = {
      {0, "IGNORE"}, {1, "MASS"}, {-3, "HARDLINE"}, {9, "HARDERASE"}, {10, "BARRIER"}, {-1, "KERROR"}, {11, "KERROR"}};
  for (const auto& [code, name] : names) EXPECT_EQ(BFSFNM(code), name) << code;
  const int classes[][2] = {{0, 0}, {1, 1}, {2, 2}, {8, 2}, {3, 3}, {7, 3}, {10, 10}, {11, 9999}, {-2, 9999}};
  for (const auto& c : classes) EXPECT_EQ(BFLNTY(c[0]), c[1]) << c[0];
}

TEST(BreakFiles, CodeTablesAreNamedFromTheFilesOwnName) {
  struct Case {
    const char *file, *table, *key;
  } cases[] = {{"brk.gen", "brk.code", "brk-ID"},
               {"../d/brk.gen", "../d/brk.code", "brk-ID"},
               {"/a.b/brk.gen", "/a.b/brk.code", "brk-ID"},
               {"x/noext", "x/noext.code", "noext-ID"},
               {"a.b.gen", "a.code", "a-ID"},
               {"/a.b/c.d.gen", "/a.b/c.code", "c-ID"}};
  for (const Case& c : cases) {
    std::string table, key;
    BreakCodeTable(c.file, table, key);
    EXPECT_EQ(table, c.table) << c.file;
    EXPECT_EQ(key, c.key) << c.file;
  }
}

TEST(BreakFiles, LongLinesComeInPiecesJoinedAtAVertex) {
  const testkit::TempDir dir("bf_");
  std::ostringstream s;
  s << "2\n";
  for (int i = 0; i < 45000; ++i) s << i << ' ' << 2 * i << ' ' << 0.5 * i << '\n';
  s << "END\n3\n0 0 1\n1 1 1\nEND\nEND\n";
  testkit::spit(dir / "long.gen", s.str());
  int end = 0;
  const auto f = read_all(dir / "long.gen", 1, "", "", nullptr, &end);
  EXPECT_EQ(end, -1);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].npts, 20000);
  EXPECT_EQ(f[1].npts, 20000);
  EXPECT_EQ(f[2].npts, 5002);
  EXPECT_EQ(f[3].id, 3);
  // Each later piece starts with the last vertex of the one before; every
  // vertex comes once in order.
  std::vector<double> xs;
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(f[static_cast<std::size_t>(p)].id, 2);
    for (int v = 0; v < f[static_cast<std::size_t>(p)].npts; ++v) {
      const double x = f[static_cast<std::size_t>(p)].xy[2 * static_cast<std::size_t>(v)];
      if (p > 0 && v == 0) {
        EXPECT_EQ(x, xs.back());
        continue;
      }
      xs.push_back(x);
      EXPECT_EQ(f[static_cast<std::size_t>(p)].z[static_cast<std::size_t>(v)], static_cast<float>(0.5 * x));
    }
  }
  ASSERT_EQ(xs.size(), 45000u);
  for (int i = 0; i < 45000; ++i) ASSERT_EQ(xs[static_cast<std::size_t>(i)], i);
}

TEST(BreakFiles, LineChecksAndMissingZ) {
  const testkit::TempDir dir("bf_");
  struct Case {
    const char* text;
    const char* sftype;
    int status;  // of the first feature read, 0 when it is returned
    int id;
    const char* message;
  } cases[] = {
      {"1\n0 0 5\n1 0 5\n1 1 5\nEND\nEND\n", "4", -5, 0,
       "Surface feature type 4 is not topologically closed (BFRLIN)."},
      {"1\n0 0\n1 0 5\n0 0\nEND\nEND\n", "5", -7, 0, "Surface feature type 5 replace must have Z"},
      {"1\n0 0 5\n1 0 5\n0 0 6\nEND\nEND\n", "6", -13, 0, "Surface feature type 6has different starting and ending Z"},
      {"2\n0,0\n1 1 5\nEND\nEND\n", "", 0, -2, nullptr},
      {"3\n0 0 -9999\n1 1 5\nEND\nEND\n", "", 0, -3, nullptr},
      {"10\n0 0 3\n1 1 4\nEND\nEND\n", "", 0, 10, nullptr},
      {"2\n0 0 3\nx 1 4\nEND\nEND\n", "", -2, 0, "Syntax error encountered in generate line file."},
      {"200003\n0 0 3\n1 1 4\nEND\nEND\n", "SOFTLINE", 0, 200002, nullptr},
      {"2\n0 0 3\n1 1 4\n", "", -6, 0, "Error while reading generate file (BFRLIN)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testkit::spit(dir / "l.gen", c.text);
    MessageCapture cap;
    int end = 0;
    const auto f = read_all(dir / "l.gen", 1, c.sftype, "", nullptr, &end);
    if (c.status != 0) {
      EXPECT_TRUE(f.empty());
      EXPECT_EQ(end, c.status);
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
      continue;
    }
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].id, c.id);
    const bool noZ = c.id < 0 || c.id == 10;
    EXPECT_EQ(f[0].z[0] == vm::kMissingFloat, noZ);
  }
  // A barrier's vertices all lose their z; a replace polygon takes its first z.
  testkit::spit(dir / "r.gen", "1\n0 0 5\n1 0 6\n0 1 7\n0 0 5\nEND\nEND\n");
  const auto r = read_all(dir / "r.gen", 1, "SOFTREPLACE");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].z, (std::vector<float>{5, 5, 5, 5}));
  testkit::spit(dir / "b.gen", "1\n0 0 5\n1 0 6\nEND\nEND\n");
  const auto b = read_all(dir / "b.gen", 1, "BARRIER");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].id, 10);
  EXPECT_EQ(b[0].z[1], vm::kMissingFloat);
}

TEST(BreakFiles, PointsAndTheirChecks) {
  const testkit::TempDir dir("bf_");
  testkit::spit(dir / "p.gen", "1 1.5 2.5 3\n1,4 5 6\nEND\n");
  const auto p = read_all(dir / "p.gen", 2);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].xy, (std::vector<double>{4, 5}));
  EXPECT_EQ(p[1].z[0], 6.0f);
  struct Case {
    const char* text;
    int status;
    const char* message;
  } cases[] = {{"1 1 1 -9999\nEND\n", -5, "Missing data value encountered in point generate file (BFRPNT)."},
               {"1 1 1\nEND\n", -5, "Missing data value encountered in point generate file (BFRPNT)."},
               {"3 1 1 4\nEND\n", -4, "Invalid surface feature type 3 encountered in point generate file"},
               {"12 1 1 4\nEND\n", -4, "Invalid SFTYPE (12) encountered in generate file (BFSFTY)."},
               {"1\nEND\n", -2, "Syntax error in Point generate file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testkit::spit(dir / "q.gen", c.text);
    MessageCapture cap;
    int end = 0;
    read_all(dir / "q.gen", 2, "", "", nullptr, &end);
    EXPECT_EQ(end, c.status);
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
  }
}

constexpr const char* kCodes = R"(workspace ws
table ws!BRK.CODE
  item BRK-ID I 6 6 -1
  item KIND I 4 4 -1
  rec BRK-ID=1 KIND=2
  rec BRK-ID=2 KIND=3
  rec BRK-ID=3 KIND=2
)";

TEST(BreakFiles, CodeTablesGiveTypesAndSelectFeatures) {
  vmfix::TempWorkspace ws(kCodes);
  ASSERT_TRUE(ws.ok()) << ws.error();
  // Feature 1 has one vertex; feature 3 names a code that the table lacks.
  testkit::spit(ws / "ws/brk.gen", "1\n5 5 1\nEND\n2\n0 0 1\n1 1 2\nEND\n4\n0 0 1\n1 1 1\nEND\nEND\n");
  {
    MessageCapture cap;
    int end = 0;
    const auto f = read_all(ws / "ws/brk.gen", 1, "KIND", "", nullptr, &end);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].id, 2);
    EXPECT_EQ(f[0].npts, 2);
    EXPECT_TRUE(cap.contains("Break line with one point (BFREAD): 5.0000, 5.0000, 1.000")) << cap.text();
    EXPECT_EQ(f[1].id, 3);
    EXPECT_EQ(end, -3);
    EXPECT_TRUE(cap.contains("Failed searching surface feature type forcode 4 (BFSFTY)."));
  }
  {
    // The selection keeps KIND 3 only: the rejected one-vertex line is passed
    // over like any other rejected line, without the warning.
    MessageCapture cap;
    const auto f = read_all(ws / "ws/brk.gen", 1, "KIND", "KIND = 3");
    ASSERT_GE(f.size(), 1u);
    EXPECT_EQ(f[0].id, 3);
    EXPECT_FALSE(cap.contains("Break line with one point")) << cap.text();
  }
  struct Case {
    const char *sftype, *expr;
    int status;
    const char* message;
  } cases[] = {{"KIND", "NOSUCH = 1", -2, "Invalid expression NOSUCH = 1 (BFOPEN)."},
               {"KIND", "KIND + 1", -3, "Expression KIND + 1 is not logical (BFOPEN)."},
               {"NOSUCH", "", -5, "Unable to open table "}};
  for (const Case& c : cases) {
    MessageCapture cap;
    int open = 0;
    read_all(ws / "ws/brk.gen", 1, c.sftype, c.expr, &open);
    EXPECT_EQ(open, c.status) << c.expr;
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
  }
}

// A line that ends in a failure after its first vertex comes back with the
// one-vertex warning and two equal vertices, its status kept.
TEST(BreakFiles, AOneVertexLineThatFailsComesBackDoubled) {
  const testkit::TempDir dir("bf_");
  testkit::spit(dir / "cut.gen", "7\n5 6 1.5\n");
  BFINIT();
  std::string sftype(128, ' ');
  int ch = 0, st = 0;
  BFOPEN(ch, vm::CFStr(dir / "cut.gen"), 1, vm::FStr(sftype, 128), vm::CFStr(""), st);
  ASSERT_EQ(st, 0);
  Buffers b;
  int id = 0, n = 0;
  MessageCapture cap;
  BFREAD(ch, id, b.xy, b.z, n, st);
  EXPECT_EQ(st, -6);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(b.xy[2], 5.0);
  EXPECT_EQ(b.xy[3], 6.0);
  EXPECT_EQ(b.z[1], 1.5f);
  EXPECT_TRUE(cap.contains("Error while reading generate file (BFRLIN).")) << cap.text();
  EXPECT_TRUE(cap.contains("Break line with one point (BFREAD): 5.0000, 6.0000, 1.500")) << cap.text();
  BFCLOS(ch);
}

TEST(BreakFiles, WrittenRecordsReadBackTheSameCoordinates) {
  const testkit::TempDir dir("bf_");
  EXPECT_EQ(FortranInt(7, 7), "      7");
  EXPECT_EQ(FortranInt(12345678, 7), "*******");
  EXPECT_EQ(FortranReal(1234.5, 25, 17, 'D'), "  0.12345000000000000D+04");
  EXPECT_EQ(FortranReal(-0.00125, 25, 17, 'D'), " -0.12500000000000000D-02");
  EXPECT_EQ(FortranReal(0, 15, 7, 'E'), "  0.0000000E+00");
  EXPECT_EQ(FortranReal(-9999, 15, 7, 'E'), " -0.9999000E+04");
  // Exponents past 99 drop the letter.
  EXPECT_EQ(FortranReal(1.5e120, 25, 17, 'D').substr(2, 6), "0.1500");
  EXPECT_TRUE(FortranReal(1.5e120, 25, 17, 'D').ends_with("+121"));
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1e6, 1e6);
  std::vector<double> xy(200);
  for (double& v : xy) v = u(rng);
  std::vector<float> z(100, 2.5f);
  z[3] = vm::kMissingFloat;
  BFINIT();
  int ch = 0, st = 0;
  BFCRE(ch, vm::CFStr(dir / "out.gen"), st);
  ASSERT_EQ(st, 0);
  BFWTYP(ch, 1);
  BFWRIT(ch, -3, xy, z, 100);
  BFCLOS(ch);
  EXPECT_EQ(z[3], -9999.0f);  // the caller's no-data z is replaced
  const std::string text = testkit::slurp(dir / "out.gen");
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "      3");
  std::getline(lines, line);
  EXPECT_EQ(line.size(), 65u);
  EXPECT_EQ(line.substr(50), "  0.2500000E+01");
  EXPECT_TRUE(text.ends_with("END\nEND\n"));
  const auto back = read_all(dir / "out.gen", 1);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].xy, xy);
  EXPECT_EQ(back[0].id, -3);  // a vertex without z
  // Points, and the parts of a line that have z.
  BFCRE(ch, vm::CFStr(dir / "pts.gen"), st);
  BFWTYP(ch, 2);
  float pz = 7;
  BFWPNT(ch, 1, std::span<const double>(xy.data(), 2), pz);
  BFCLOS(ch);
  EXPECT_EQ(testkit::slurp(dir / "pts.gen").size(), 73u + 4u);
  BFCRE(ch, vm::CFStr(dir / "spl.gen"), st);
  BFWTYP(ch, 1);
  std::vector<float> zs = {1, 2, vm::kMissingFloat, 4, vm::kMissingFloat, 6, 7, 8};
  std::vector<double> ls(16);
  for (int i = 0; i < 16; ++i) ls[static_cast<std::size_t>(i)] = i;
  BFWSPL(ch, 2, ls, zs, 8);
  BFCLOS(ch);
  const auto parts = read_all(dir / "spl.gen", 1);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].xy, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(parts[1].z, (std::vector<float>{6, 7, 8}));
}

}  // namespace
