// PLEXMOR run through vokrun as the command processor runs it: each request
// that the drivers turn away ends with its message and status, and a request
// that reaches a step not in this build ends with an error naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "tool_run.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;

const fs::path kVpf = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2";

// vokrun with the words, run in `dir`, standard input from /dev/null.
Outcome vokrun(const testkit::TempDir& dir, const std::vector<std::string>& words) {
  std::vector<std::string> all{"plexmor"};
  all.insert(all.end(), words.begin(), words.end());
  return tooltest::run(dir, "vokrun", all);
}

using tooltest::last_line;

// A private copy of the sample database, for the cases that change it.
fs::path copy_sample(const testkit::TempDir& dir) {
  const fs::path to = fs::path(dir.path()) / "vm2alv2";
  fs::copy(kVpf, to, fs::copy_options::recursive);
  return to;
}

class PlexmorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kVpf)) GTEST_SKIP() << "no VPF sample at " << kVpf;
    ASSERT_TRUE(vmfix::build("workspace ws\ncoverage ws/have precision=single\n  bnd 0 0 1 1\n", dir_.path(), error_))
        << error_;
  }
  testkit::TempDir dir_{"plx-run-"};
  std::string error_;
  const std::string tile_ = (kVpf / "texash/pop/f/j/hb/1500").string();
};

TEST_F(PlexmorRun, CoverageImportsThatTheDriverTurnsAway) {
  testkit::spit(dir_ / "bad.ccf", "ITEMBECOMES a b\n");
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  const Case cases[] = {
      {{"VPFIMPORT", "COVER", tile_, "ws/new", dir_ / "bad.ccf", "0"}, " Error reading conversion control file: < "},
      {{"VPFIMPORT", "COVER", (kVpf / "texash").string(), "ws/new", "", "0"},
       "Insufficient VPF path name <vpf_database/lib/cover{/tile}>"},
      {{"VPFIMPORT", "COVER", tile_, "ws/have", "", "0"}, " already exist."},
  };
  const std::string before = testkit::slurp(dir_ / "ws/have/bnd.adf");
  for (const Case& c : cases) {
    const Outcome r = vokrun(dir_, c.words);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.words[2] << "\n" << r.out;
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "ws/new")) << r.out;
  }
  EXPECT_EQ(testkit::slurp(dir_ / "ws/have/bnd.adf"), before);  // an existing coverage stays as it was
}

TEST_F(PlexmorRun, AnUnreadableControlFileEndsTheRunWithAnError) {
  const Outcome r = vokrun(dir_, {"VPFIMPORT", "COVER", tile_, "ws/new", dir_ / "none.ccf", "0"});
  EXPECT_NE(r.out.find(" Unable to read from " + (dir_ / "none.ccf") + "."), std::string::npos) << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n");
  EXPECT_FALSE(fs::exists(dir_ / "ws/new"));
}

TEST_F(PlexmorRun, CoverageWithoutFeatureClassesAndTileNotInTheTileReference) {
  const fs::path db = copy_sample(dir_);
  // An fcs that lists no class: its header alone.
  const fs::path fcs = db / "texash/pop/fcs.";
  vpf::vpf_table_rec old = vpf::vpf_open_table(fcs.string(), vpf::DISK, "rb", "");
  ASSERT_TRUE(old.fp);
  const std::string header = vpf::get_defstr(old.fp.get());
  vpf::vpf_close_table(old);
  fs::remove(fcs);
  fs::remove(db / "texash/pop/fcx.");
  vpf::vpf_table_rec empty = vpf::vpf_open_table((db / "texash/pop/fcs").string(), vpf::DISK, "wb", header);
  ASSERT_TRUE(empty.fp);
  vpf::vpf_close_table(empty);
  Outcome r = vokrun(dir_, {"VPFIMPORT", "COVER", (db / "texash/pop/f/j/hb/1500").string(), "ws/new", "", "0"});
  EXPECT_NE(r.out.find(" VPF Coverage " + (db / "texash/pop").string() + " has no feature classes to import."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n");
  EXPECT_FALSE(fs::exists(dir_ / "ws/new"));
  // A tile directory that tileref.aft does not list: no tile id, no import.
  fs::create_directories(db / "texash/hydro/f/j/hb/9999");
  r = vokrun(dir_, {"VPFIMPORT", "COVER", (db / "texash/hydro/f/j/hb/9999").string(), "ws/new", "", "0"});
  EXPECT_NE(r.out.find(" Error retrieving tile id."), std::string::npos) << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n");
  EXPECT_FALSE(fs::exists(dir_ / "ws/new"));
}

TEST_F(PlexmorRun, CoverageExportsThatTheDriverTurnsAway) {
  Outcome r = vokrun(dir_, {"VPFEXPORT", "COVER", "ws/have", "out/db/lib/have", "", "", "0", "0"});
  EXPECT_NE(r.out.find(" Cannot export coverage ws/have.\n  Coverage is missing projection information."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n");
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  testkit::spit(dir_ / "ws/have/msk", "");
  r = vokrun(dir_, {"VPFEXPORT", "COVER", "ws/have", "out/db/lib/have", "", "", "0", "0"});
  EXPECT_NE(r.out.find(" MSK file exists. Cannot export coverage ws/have.\n     Coverage must be CLEAN."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(last_line(r.out), "status: ERROR\n");
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST(CcfTool, DumpsEveryStatementKindAsTheGoldenFileShows) {
  const std::string data = std::string(VOK_SOURCE_DIR) + "/tests/data";
  const Outcome r = testkit::run_shell("cd '" + data + "' && '" + testkit::vokdev() +
                                       "' ccf dump all_statements.ccf </dev/null 2>&1");
  // The file holds faults on purpose: the converters refuse it.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, testkit::slurp(data + "/all_statements.dump"));
}

TEST(CcfTool, SelectAndLevelPrintWhatTheDriversWouldDo) {
  if (!fs::exists(kVpf)) GTEST_SKIP() << "no VPF sample";
  testkit::TempDir tmp("plx-ccf-tool-");
  testkit::spit(tmp / "area.ccf", "IMPORT\nFEATURECLASS AREA IGNORE\nEND\n");
  const std::string tool = "'" + testkit::vokdev() + "' ccf ";
  const std::string tile = (kVpf / "texash/pop/f/j/hb/1500").string();
  Outcome r = testkit::run_shell(tool + "select '" + tile + "' </dev/null 2>&1");
  EXPECT_EQ(r.out,
            "skip_text 0\nskip_entity_nodes 0\nskip_connected_nodes 0\nskip_edges 0\nskip_faces 0\n"
            "skip_text_features 0\nskip_line_features 0\nskip_area_features 0\ntype 3\n");
  r = testkit::run_shell(tool + "select '" + tile + "' '" + (tmp / "area.ccf") + "' </dev/null 2>/dev/null");
  EXPECT_NE(r.out.find("skip_connected_nodes 0\nskip_edges 0\nskip_faces 1\nskip_text_features 0\n"
                       "skip_line_features 0\nskip_area_features 1\ntype 2\n"),
            std::string::npos)
      << r.out;
  std::string error;
  ASSERT_TRUE(
      vmfix::build("workspace ws\ncoverage ws/c precision=single\n  arc 1 from=1 to=2 left=0 right=0 : 0 0, 1 1\n",
                   tmp.path(), error))
      << error;
  testkit::spit(tmp / "arcs.ccf", "EXPORT\nFEATURECLASS arc IGNORE\nEND\n");
  r = testkit::run_shell(tool + "level '" + (tmp / "ws/c") + "' </dev/null 2>&1");
  EXPECT_EQ(r.out, "level 1\n");
  r = testkit::run_shell(tool + "level '" + (tmp / "ws/c") + "' '" + (tmp / "arcs.ccf") + "' </dev/null 2>&1");
  EXPECT_NE(r.out.find("level 0\n"), std::string::npos) << r.out;
}

TEST(CcfTool, AnUnreadableFileEndsTheRunWithAnError) {
  testkit::TempDir tmp("plx-ccf-tool-");
  const Outcome r =
      testkit::run_shell("'" + testkit::vokdev() + "' ccf dump '" + tmp.path() + "/none.ccf' </dev/null 2>&1");
  EXPECT_NE(r.out.find(" Unable to read from " + tmp.path() + "/none.ccf."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("status 0"), std::string::npos) << r.out;
  testkit::spit(tmp / "first.ccf", "\nITEMBECOMES a b\n");
  const Outcome first =
      testkit::run_shell("'" + testkit::vokdev() + "' ccf dump '" + (tmp / "first.ccf") + "' </dev/null 2>&1");
  EXPECT_EQ(first.out,
            " Reading Conversion Control File...\n Expected a EXPORT or IMPORT, got something else.\nstatus -2\n");
  // A failed read is a failed call: never exit 0 (the unreadable file ends
  // the run through its fatal report).
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(first.code, 1);
}

}  // namespace
