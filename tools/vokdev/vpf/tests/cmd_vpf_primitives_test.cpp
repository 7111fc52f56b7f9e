// End-to-end test of `vokdev vpf primitives`: the set-up and primitive steps
// of the coverage import over coverages of the real VPF library, the result
// printed back with vmdump. Skipped when the library is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;

const std::string kLibrary = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2/texash";

Outcome run(const TempDir& dir, const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), testkit::built(program));
  return testkit::run_program(args, dir);
}

// The row count that `vokdev vpf dump --header` gives for a table.
int rows_of(const TempDir& dir, const std::string& table) {
  const Outcome r = run(dir, "vokdev", {"vpf", "dump", "--header", table});
  const std::size_t at = r.out.find("rows: ");
  return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
}

// Lines of the dump of one coverage that start with `word`.
int count_lines(const std::string& dump, const std::string& coverage, const std::string& word) {
  std::istringstream in(dump);
  std::string line;
  bool in_coverage = false;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.rfind("coverage ", 0) == 0) in_coverage = line.rfind("coverage " + coverage + " ", 0) == 0;
    if (in_coverage && line.rfind("  " + word + " ", 0) == 0) ++n;
  }
  return n;
}

TEST(VokdevVpfPrimitives, ATileBecomesACoverageAndItsPointCompanion) {
  if (!std::filesystem::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  TempDir dir;
  const std::string prim = kLibrary + "/bnd/f/j/hb/1500";
  const Outcome r = run(dir, "vokdev", {"vpf", "primitives", prim, dir / "ws/bnd"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const std::string& line :
       {" Creating POLYGON coverage <" + dir / "ws/bnd" + ">...",
        " Creating POINT coverage <" + dir / "ws/bndpnt" + ">...", std::string(" Creating arc file for bnd..."),
        std::string(" Creating pal file for bnd..."), std::string(" Creating txt file for bnd..."),
        std::string(" Creating lab file for bndpnt..."),
        std::string(" WARNING: No projection code for specified coverage.")})
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
  const Outcome dump = run(dir, "vmdump", {dir / "ws"});
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_EQ(count_lines(dump.out, "ws/bnd", "arc"), rows_of(dir, prim + "/edg"));
  EXPECT_EQ(count_lines(dump.out, "ws/bnd", "pal"), rows_of(dir, prim + "/fac"));
  EXPECT_EQ(count_lines(dump.out, "ws/bnd", "label"), rows_of(dir, prim + "/fac") - 1);
  EXPECT_EQ(count_lines(dump.out, "ws/bnd", "anno"), rows_of(dir, prim + "/txt"));
  EXPECT_EQ(count_lines(dump.out, "ws/bndpnt", "label"), rows_of(dir, prim + "/end"));
  for (const char* cov : {"ws/bnd", "ws/bndpnt"}) {
    EXPECT_EQ(count_lines(dump.out, cov, "tic"), 4) << cov;
    EXPECT_EQ(count_lines(dump.out, cov, "bnd"), 1) << cov;
    EXPECT_EQ(count_lines(dump.out, cov, "tol"), 10) << cov;
    EXPECT_EQ(count_lines(dump.out, cov, "# projection: Projection GEOGRAPHIC Units DD"), 1) << cov;
  }
  // A coverage that exists is never overwritten.
  const Outcome again = run(dir, "vokdev", {"vpf", "primitives", prim, dir / "ws/bnd"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.out.find(" Coverage " + dir / "ws/bnd" + " already exist."), std::string::npos) << again.out;
}

TEST(VokdevVpfPrimitives, AnUntiledCoverageGetsTheLibraryExtent) {
  if (!std::filesystem::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  TempDir dir;
  const Outcome r = run(dir, "vokdev", {"vpf", "primitives", kLibrary + "/libref", dir / "ws/libref"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" Creating LINE coverage <"), std::string::npos) << r.out;
  const Outcome dump = run(dir, "vmdump", {dir / "ws"});
  EXPECT_EQ(count_lines(dump.out, "ws/libref", "arc"), rows_of(dir, kLibrary + "/libref/edg"));
  EXPECT_EQ(count_lines(dump.out, "ws/libref", "pal"), 0);
  EXPECT_NE(dump.out.find("  bnd "), std::string::npos);
  EXPECT_EQ(count_lines(dump.out, "ws/librefpnt", "tic"), 0);
}

}  // namespace
