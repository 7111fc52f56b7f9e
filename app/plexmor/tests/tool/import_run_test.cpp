// Coverage imports run through vokrun: the TIN step over the sample library
// and over an export that took its z from a TIN, and imports of damaged
// input, which end with their message and status, without a crash or a
// hang, and leave no coverage behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "tool_run.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/tin.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vok;
using testkit::Outcome;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kTile = "f/j/hb/1500";
const char* const kCoverages[] = {"bnd", "elev",    "hydro", "ind",  "libref", "phys",
                                  "pop", "tileref", "trans", "util", "veg"};

// A program of the build run in `dir` (at most two minutes), standard input
// from /dev/null.
Outcome run(const std::string& dir, const std::string& tool, const std::vector<std::string>& words) {
  std::string line = "cd '" + dir + "' && timeout 120 '" + testkit::built(tool) + "'";
  for (const std::string& w : words) line += " '" + w + "'";
  return testkit::run_shell(line + " </dev/null 2>&1");
}

using tooltest::last_line;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

fs::path primitives_of(const fs::path& coverage) {
  return fs::is_directory(coverage / kTile) ? coverage / kTile : coverage;
}

double plane(double x, double y) { return 0.5 * x - 0.25 * y + 100.0; }

TEST(ImportRun, TheSampleBuildsNoTinAndLeavesNoTemporaryWorkspace) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir("plx-irun-");
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nEND\n");
  int imported = 0;
  for (const char* cov : kCoverages) {
    SCOPED_TRACE(cov);
    const std::string target = std::string("ws/") + cov;
    const Outcome r =
        run(dir.path(), "vokrun",
            {"plexmor", "VPFIMPORT", "COVER", primitives_of(kLibrary / cov), target, dir / "imp.ccf", "0"});
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"imp.ccf", "ws"})) << r.out;
    EXPECT_FALSE(fs::exists(dir / (target + "_TIN"))) << r.out;
    EXPECT_EQ(r.out.find("Generating TIN"), std::string::npos) << r.out;
    // Until every import step is in the build, a coverage that needs a
    // missing one ends at it.
    if (r.out.find("is not available yet") != std::string::npos) continue;
    EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_TRUE(fs::is_directory(dir / target)) << r.out;
    ++imported;
  }
  EXPECT_GE(imported, 1);
}

TEST(ImportRun, AnExportWithZFromATinImportsAsATinWithThoseZ) {
  testkit::TempDir dir("plx-irun-tin-");
  const fs::path data = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
  std::string error;
  ASSERT_TRUE(vmfix::build(testkit::slurp((data / "net.vmfix").string()), dir.path(), error)) << error;
  fs::copy_file(data / "geo.prj", fs::path(dir.path()) / "ws/net/prj.adf");
  // A plane over the coverage and beyond.
  std::string xyz;
  for (const double x : {-50.0, 50.0})
    for (const double y : {-50.0, 50.0})
      xyz += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(plane(x, y)) + "\n";
  testkit::spit(dir / "plane.xyz", xyz);
  Outcome r = run(dir.path(), "vokdev", {"tin", "insert", dir / "plane.xyz", dir / "ws/plane"});
  ASSERT_EQ(r.code, 0) << r.out;

  testkit::spit(dir / "exp.ccf", "EXPORT\nTIN plane\nEND\n");
  r = run(dir.path(), "vokrun",
          {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/net", "", dir / "exp.ccf", "0", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  EXPECT_NE(r.out.find(" Updating Z values for "), std::string::npos) << r.out;
  // The edges' z lie on the plane.
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "db/lib/net/edg", vpf::DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  const int col = vpf::find_column("COORDINATES", t);
  ASSERT_GE(col, 0);
  ASSERT_EQ(t.header[static_cast<std::size_t>(col)].type, 'Y');
  int points = 0;
  for (int32_t j = 1; j <= t.nrows; ++j) {
    vpf::row_type row = vpf::fetch_row(j, t);
    ASSERT_TRUE(row);
    const vpf::row_field& f = (*row)[static_cast<std::size_t>(col)];
    for (int32_t k = 0; k < f.count; ++k) {
      double c[3];
      std::memcpy(c, f.value.data() + 24 * k, sizeof c);
      EXPECT_NEAR(c[2], plane(c[0], c[1]), 1e-4) << c[0] << " " << c[1];
      ++points;
    }
  }
  vpf::vpf_close_table(t);
  EXPECT_EQ(points, 11);

  // Imported again without TIN IGNORE: COV_TIN holds those z.
  r = run(dir.path(), "vokrun", {"plexmor", "VPFIMPORT", "COVER", dir / "db/lib/net", "ws/back", "", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  EXPECT_NE(r.out.find(" Generating TIN "), std::string::npos) << r.out;
  const std::string tin = dir / "ws/back_TIN";
  ASSERT_TRUE(fs::exists(tin)) << r.out;
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"db", "exp.ccf", "plane.xyz", "ws"}));
  TIN_Object* tn = TIN_OpenTin(tin, nullptr, 0);
  ASSERT_NE(tn, nullptr);
  // The distinct vertices of the four arcs.
  EXPECT_EQ(tn->dataNodeCount, 8);
  for (int n = 1; n <= tn->dataNodeCount; ++n) {
    double xy[2];
    float z = 0;
    TIN_GetNodeXY(tn, n, xy);
    TIN_GetNodeZ(tn, n, &z);
    EXPECT_NEAR(z, plane(xy[0], xy[1]), 1e-4) << xy[0] << " " << xy[1];
  }
  TIN_CloseTin(tn);
}

// A VPF coverage of entity nodes alone, or of texts alone, comes back as a
// coverage of label points or of annotation: its topology build is the
// points' (there are no arcs to build lines from), and nothing is lost.
TEST(ImportRun, ACoverageOfPointsOrTextsAloneComesBack) {
  struct Case {
    const char* fixture;
    const char* coverage;
    const char* line;  // a line of the coverage, as vmfix prints it
    int count;         // lines that start like it
  };
  const Case cases[] = {
      {"pts.vmfix", "pts", "  label ", 3},
      {"anno.vmfix", "anno", "  anno - ", 3},
  };
  const fs::path data = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    testkit::TempDir dir("plx-irun-pts-");
    std::string error;
    std::string text = testkit::slurp((data / c.fixture).string());
    // The annotation fixture without its arc: texts alone.
    if (const std::size_t arc = text.find("  arc "); arc != std::string::npos)
      text.erase(arc, text.find('\n', arc) + 1 - arc);
    if (const std::size_t aat = text.find("  table aat"); aat != std::string::npos) text.erase(aat);
    ASSERT_TRUE(vmfix::build(text, dir.path(), error)) << error;
    fs::copy_file(data / "geo.prj", fs::path(dir.path()) / "ws" / c.coverage / "prj.adf");
    Outcome r = run(dir.path(), "vokrun",
                    {"plexmor", "VPFEXPORT", "COVER", std::string("ws/") + c.coverage,
                     dir / (std::string("db/lib/") + c.coverage), "", "", "0", "0"});
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    r = run(dir.path(), "vokrun",
            {"plexmor", "VPFIMPORT", "COVER", dir / (std::string("db/lib/") + c.coverage), "ws/back", "", "0"});
    EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_EQ(r.out.find("ERROR building"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::is_directory(dir / "ws/back")) << r.out;
    const std::string ws = vmfix::dump(dir / "ws");
    const std::size_t from = ws.find("coverage ws/back "), to = ws.find("\ncoverage ", from + 1);
    ASSERT_NE(from, std::string::npos) << ws;
    const std::string back = ws.substr(from, to == std::string::npos ? std::string::npos : to - from);
    int lines = 0;
    for (std::size_t at = back.find(c.line); at != std::string::npos; at = back.find(c.line, at + 1)) ++lines;
    EXPECT_EQ(lines, c.count) << back;
  }
}

// Damaged input on a private copy of the sample: each import ends with the
// message of the reader that meets the damage and the status ERROR, within
// the time limit, and leaves neither the coverages it made nor their tables.
TEST(ImportRun, DamagedInputEndsWithItsMessageAndLeavesNoCoverage) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir("plx-irun-bad-");
  const fs::path db = fs::path(dir.path()) / "vm2alv2";
  fs::copy(kLibrary.parent_path(), db, fs::copy_options::recursive);
  const fs::path tile = db / "texash/bnd" / kTile;
  testkit::spit(dir / "junk.ccf", std::string("\x00\x01\xff\xfeIMPORT\n", 11));
  testkit::spit(dir / "noarg.ccf", "IMPORT\nCOLUMNBECOMES\nEND\n");
  enum class Damage { None, Truncate, HeaderLength, HeaderText, Remove };
  struct Case {
    const char* what;
    const char* ccf;
    const char* table;
    Damage damage;
    const char* message;
  };
  const Case cases[] = {
      {"a control file that is not one", "junk.ccf", "", Damage::None,
       " Expected a EXPORT or IMPORT, got something else."},
      // A statement that does not parse refuses the file before any work.
      {"a statement without its argument", "noarg.ccf", "", Damage::None, " ColumnBecomes, line 2: argument expected."},
      {"an edge table cut short", "", "edg.", Damage::Truncate,
       "/bnd/f/j/hb/1500/edg> is damaged: its row 13 cannot be read."},
      {"an edge table whose header length is past its end", "", "edg.", Damage::HeaderLength,
       "vpf_open_table: bad header in <"},
      {"a face table with a damaged header", "", "fac.", Damage::HeaderText, "vpf_open_table: bad header in <"},
      {"a tile without its ring table", "", "rng.", Damage::Remove, "vpf_open_table: error opening <"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path table = tile / c.table;
    const std::string original = c.damage == Damage::None ? "" : testkit::slurp(table.string());
    std::string bytes = original;
    switch (c.damage) {
      case Damage::None: break;
      case Damage::Truncate: bytes.resize(3000); break;
      case Damage::HeaderLength: bytes[0] = bytes[1] = '\xf0', bytes[2] = '\xff', bytes[3] = '\x7f'; break;
      case Damage::HeaderText:
        for (std::size_t i = 10; i < 30; ++i) bytes[i] = '#';
        break;
      case Damage::Remove: fs::remove(table); break;
    }
    if (c.damage != Damage::None && c.damage != Damage::Remove) testkit::spit(table.string(), bytes);
    fs::remove_all(dir / "ws");
    std::string error;
    ASSERT_TRUE(vmfix::build("workspace ws\n", dir.path(), error)) << error;
    const std::string ccf = *c.ccf ? dir / c.ccf : std::string();
    const Outcome r = run(dir.path(), "vokrun", {"plexmor", "VPFIMPORT", "COVER", tile.string(), "ws/new", ccf, "0"});
    EXPECT_EQ(r.code, 1) << r.out;  // ERROR: neither a crash nor the time limit
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_FALSE(fs::exists(dir / "ws/new")) << r.out;
    EXPECT_FALSE(fs::exists(dir / "ws/newpnt")) << r.out;
    const std::string left = vmfix::dump(dir / "ws");
    EXPECT_EQ(left.find("!NEW."), std::string::npos) << left;
    EXPECT_EQ(left.find("!NEWPNT."), std::string::npos) << left;
    if (c.damage != Damage::None) testkit::spit(table.string(), original);
  }
}

// An area feature table whose face key has 100,000 elements would give its
// coverage's attribute table more items than a table holds: the import
// refuses it at once in one message and leaves no coverage.
TEST(ImportRun, AColumnOfMoreItemsThanATableHoldsIsRefusedAtOnce) {
  testkit::TempDir dir("plx-irun-wide-");
  const fs::path data = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
  std::string error;
  ASSERT_TRUE(vmfix::build(testkit::slurp((data / "isl.vmfix").string()), dir.path(), error)) << error;
  fs::copy_file(data / "geo.prj", fs::path(dir.path()) / "ws/isl/prj.adf");
  Outcome r =
      run(dir.path(), "vokrun", {"plexmor", "VPFEXPORT", "COVER", "ws/isl", dir / "db/lib/isl", "", "", "0", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  // The area feature table again, its face key of 100,000 elements (the
  // first the face, the others 0).
  const fs::path aft = fs::path(dir.path()) / "db/lib/isl/area.aft";
  const std::vector<unsigned char> old = testkit::read_bytes(aft.string());
  ASSERT_GE(old.size(), 4u);
  const std::size_t length = old[0] | old[1] << 8 | old[2] << 16 | static_cast<std::size_t>(old[3]) << 24;
  const std::string header(old.begin() + 4, old.begin() + 4 + static_cast<std::ptrdiff_t>(length));
  ASSERT_NE(header.find("fac_id=I,1,"), std::string::npos) << header;
  std::string wide = header;
  wide.replace(wide.find("fac_id=I,1,"), 11, "fac_id=I,100000,");
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(wide.size() >> (8 * i));
  out += wide;
  const std::string rows(old.begin() + 4 + static_cast<std::ptrdiff_t>(length), old.end());
  constexpr std::size_t kRow = 4 + 4 + 10;  // id, fac_id, name
  for (std::size_t at = 0; at + kRow <= rows.size(); at += kRow)
    out += rows.substr(at, 8) + std::string(4 * 99999, '\0') + rows.substr(at + 8, kRow - 8);
  testkit::spit(aft.string(), out);
  // The time of the run beyond that of a run refused before any work.
  testkit::spit(dir / "junk.ccf", "not a control file\n");
  const auto timed = [&](const std::string& ccf, const char* target, Outcome& got) {
    const auto t0 = std::chrono::steady_clock::now();
    got = run(dir.path(), "vokrun", {"plexmor", "VPFIMPORT", "COVER", dir / "db/lib/isl", target, ccf, "0"});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  Outcome base;
  const double start = timed(dir / "junk.ccf", "ws/junk", base);
  EXPECT_EQ(last_line(base.out), "status: ERROR\n") << base.out;
  const double took = timed("", "ws/back", r);
  EXPECT_LT(took - start, 0.5) << took << " s against " << start << " s\n" << r.out.substr(0, 2000);
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out.substr(0, 2000);
  const std::string refusal = "Table area.aft gives ";
  const auto at = r.out.find(refusal);
  ASSERT_NE(at, std::string::npos) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find(" items, more than the 4096 items a table holds.", at), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(refusal, at + 1), std::string::npos) << "said twice";
  EXPECT_EQ(r.out.find("already exists"), std::string::npos) << r.out.substr(0, 2000);
  EXPECT_LT(r.out.size(), 2000u) << r.out.substr(0, 2000);
  EXPECT_FALSE(fs::exists(dir / "ws/back")) << r.out;
}

}  // namespace
