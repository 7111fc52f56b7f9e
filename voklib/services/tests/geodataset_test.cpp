/*
 * Checks how datasets are made external, by reading back the log file that gains one fixed-format
 * line for each successful call. The tests build a temporary workspace from a short description,
 * call the service on a coverage, a grid or a whole workspace, and then compare the status, the
 * captured messages and the log. The last test follows a workspace through copy and rename,
 * because its tables must then open from the new place.
 */
#include "geodataset.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/workspaces.hpp"

namespace {

namespace fs = std::filesystem;
using vm::base::testing::MessageCapture;

std::vector<std::string> lines_of(const std::string& path) { return testkit::lines_of(testkit::slurp(path)); }

TEST(GeoLog, FixedFormatLine) {
  // The time is right-justified in four columns and the three zeros take 4, 6 and 6 columns, so
  // the text starts at column 28 counted from 0. Trailing blanks of the text are dropped.
  EXPECT_EQ(vok::geolog_line(20261221, 1705, "external /w/roads   "), "202612211705   0     0     0external /w/roads");
  EXPECT_EQ(vok::geolog_line(19990101, 5, "externalall"), "19990101   5   0     0     0externalall");
  // A number too wide for its columns becomes asterisks: eight for the nine-digit date and four
  // for the five-digit time.
  EXPECT_EQ(vok::geolog_line(123456789, 12345, "x"), "************   0     0     0x");
}

TEST(GeoDataset, ExternalTwiceAppendsTwoDatedLines) {
  vmfix::TempWorkspace t("workspace ws\ncoverage ws/roads\n");
  MessageCapture cap;
  const std::string cov = t / "ws/roads";
  // Starting at 9 shows that the call itself sets the status to 0.
  int st = 9;
  vok::GEOEXT(cov, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vok::geoex2C(cov.c_str(), "second"), 0);
  EXPECT_TRUE(cap.contains("Externalled geo_dataset " + cov));
  const auto log = lines_of(cov + "/log");
  ASSERT_EQ(log.size(), 2u);
  // Date (8 digits), time (4 columns), three zeros, then the text.
  const auto text_of = [](const std::string& l) {
    // A time such as 1705 puts the first non-digit at 12 instead of 8, and an early time has
    // leading blanks, so the date and time columns are tested separately.
    const bool digits = l.size() >= 28 && l.find_first_not_of("0123456789") >= 8 &&
                        l.substr(8, 4).find_first_not_of(" 0123456789") == std::string::npos;
    return digits && l.substr(12, 16) == "   0     0     0" ? l.substr(28) : std::string("(bad) ") + l;
  };
  EXPECT_EQ(text_of(log[0]), "external " + cov);
  EXPECT_EQ(text_of(log[1]), "second");
}

TEST(GeoDataset, MissingTemplatesAreBuiltFirst) {
  vmfix::TempWorkspace t("workspace ws\ncoverage ws/roads\n");
  ASSERT_EQ(vm::feat::table_erase(t / "ws", "VOK", "ROADS.TIC", true), 0);
  // Here 0 from merexfC means that the table is gone, which forces the templates to be generated
  // below.
  ASSERT_EQ(vm::merexfC("ROADS.TIC", (t / "ws").c_str(), "VOK"), 0);
  MessageCapture cap;
  EXPECT_EQ(vok::geoextC((t / "ws/roads").c_str()), 0);
  EXPECT_TRUE(cap.contains("No TIC or BND MERO templates found. Generating them."));
  EXPECT_GT(vm::merexfC("ROADS.TIC", (t / "ws").c_str(), "VOK"), 0);
}

TEST(GeoDataset, RefusalsAndFailures) {
  vmfix::TempWorkspace t("workspace ws\ncoverage ws/roads\n");
  MessageCapture cap;
  EXPECT_EQ(vok::geoextC((t / "ws/none").c_str()), -1);
  EXPECT_TRUE(cap.contains("Geo_dataset " + (t / "ws/none") + " does not exist"));
  // A coverage outside any workspace cannot be re-registered.
  fs::create_directory(t / "loose");
  fs::copy(t / "ws/roads", t / "loose/roads", fs::copy_options::recursive);
  EXPECT_EQ(vok::geoextC((t / "loose/roads").c_str()), -10);
  // A grid is made external too.
  voktest::write_file(t / "ws/dem/hdr.adf", "vmgrid 1\n");
  EXPECT_EQ(vok::geoextC((t / "ws/dem").c_str()), 0);
  EXPECT_EQ(lines_of(t / "ws/dem/log").size(), 1u);
}

TEST(GeoDataset, WorkspaceScanReachesNestedCoveragesAndKeepsTheFirstFailure) {
  vmfix::TempWorkspace t("workspace ws\ncoverage ws/roads\ncoverage ws/rivers\n");
  // Neither sub nor deeper is a workspace, so the scan finds lakes only if it descends through
  // plain directories.
  fs::create_directories(t / "ws/sub/deeper");
  fs::copy(t / "ws/roads", t / "ws/sub/deeper/lakes", fs::copy_options::recursive);
  MessageCapture cap;
  int st = 9;
  vok::WORKSPACE_EXTERNAL_F(t / "ws", st);
  // The nested copy lies in no workspace of its own: it fails, and the
  // coverages after it do not hide that.
  EXPECT_EQ(st, -10);
  EXPECT_EQ(lines_of(t / "ws/roads/log").size(), 1u);
  EXPECT_EQ(lines_of(t / "ws/rivers/log").size(), 1u);
  EXPECT_EQ(lines_of(t / "ws/roads/log")[0].substr(28), "externalall");
  fs::remove_all(t / "ws/sub");
  // The status still holds -10 here, so a clean scan has to reset it.
  vok::WORKSPACE_EXTERNAL_F(t / "ws", st);
  EXPECT_EQ(st, 0);
  vok::WORKSPACE_EXTERNAL_F(t / "empty", st);
  EXPECT_EQ(st, 0);
}

TEST(GeoDataset, CopiedWorkspaceTablesFollowTheCopy) {
  MessageCapture cap;
  vmfix::TempWorkspace t(
      "workspace ws\ncoverage ws/roads\n  label 1 poly=0 : 1 1 0 0 0 0\n  table pat\n"
      "    item NAME C 8 8 -1\n    rec AREA=0 PERIMETER=0 NAME=\"old\"\n");
  int st = 9;
  vok::WRKCPY(t / "ws", t / "copy", st);
  ASSERT_EQ(st, 0);
  vok::WRKREN(t / "copy", t / "moved", st);
  ASSERT_EQ(st, 0);
  // With the source gone, the table can open only if its registration points into the moved
  // workspace.
  fs::remove_all(t / "ws");
  int ch = 0, n = 0, len = 0;
  ASSERT_GT(vm::meropnC("ROADS.PAT", (t / "moved").c_str(), "VOK", 1, &ch, &n, &len), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(vm::feat::table_data_path(ch).parent_path(), fs::path(t / "moved/roads"));
  vm::merclsC(ch);
  // A coverage fresh from the fixture has no log lines, so these two come from the copy and the
  // rename.
  EXPECT_EQ(lines_of(t / "moved/roads/log").size(), 2u);
}

}  // namespace
