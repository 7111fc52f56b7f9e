// Value description tables and narrative tables of a coverage export, run
// through the program with a conversion control file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mero_fixture.hpp"
#include "feature_export.hpp"
#include "vdt_hash.hpp"
#include "testkit/files.hpp"
#include "tool_run.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::run;

// Checks how lookup tables become value description tables and how text files become narrative
// tables, partly through the built programs and partly by calling the library functions directly.
// The whole-program tests first have build() make a workspace in a temporary directory, then have
// export_net() write a control file and run the export there. They judge the result by the printed
// status and messages and by reading the written tables back with rows_of(). The remaining tests
// call the hash table and create_narrative without a workspace.
const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

// Renders each row as its cell values joined by "|", so a whole table can be compared with a list
// of strings. A table that does not open gives the same empty list as a table without rows, so an
// expected empty result needs a separate check that the file is there.
std::vector<std::string> rows_of(const std::string& path) {
  std::vector<std::string> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (!t.fp) return out;
  // Row numbers start at 1 and run up to and including nrows.
  for (std::int32_t r = 1; r <= t.nrows; ++r) {
    std::string line;
    // Each cell text is cut after its first "="; a text without one is kept whole, because npos +
    // 1 wraps to 0. The separator depends on the line being non-empty, which works because the
    // first column is the row id. An empty later cell still leaves its bar, as in "4|".
    for (std::string v : merotest::row_texts(t, r)) line += (line.empty() ? "" : "|") + v.substr(v.find('=') + 1);
    out.push_back(line);
  }
  vpf::vpf_close_table(t);
  return out;
}

// The line coverage with lookup tables beside it in its workspace.
void build(const testkit::TempDir& dir, const std::string& lookups) {
  // The lookups are appended to the text of the net fixture, so they have to be complete table
  // blocks in the same format. An empty string builds the coverage alone.
  testkit::spit(dir / "fixture.vmfix", testkit::slurp((kData / "net.vmfix").string()) + lookups);
  const Outcome b = run(dir, "vmfix", {"build", "fixture.vmfix", "."});
  // ASSERT needs a function returning void, and it leaves only build(): the calling test goes on
  // after a failure here.
  ASSERT_EQ(b.code, 0) << b.out;
  fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws/net/prj.adf");
}

// Wraps the statements between EXPORT and END. Each statement must bring its own newline, or END
// would run on to the last one. Only the output text is returned, not the exit code, so callers
// look for the "status:" text in it.
std::string export_net(const testkit::TempDir& dir, const std::string& ccf) {
  testkit::spit(dir / "run.ccf", "EXPORT\n" + ccf + "END\n");
  return run(dir, "vokrun", {"plexmor", "VPFEXPORT", "COVER", "ws/net", dir / "db/lib/net", "", "run.ccf", "0", "0"})
      .out;
}

// The records are chosen for their clashes: "east" and 7 repeat with different descriptions, ab/AB
// and Ba/bA differ only in case, and NODESC has no DESCRIPTION column.
const char* kLookups =
    "table ws!RTYPES\n"
    "  item VALUE C 6 6 -1\n"
    "  item DESCRIPTION C 20 20 -1\n"
    "  rec VALUE=\"east\" DESCRIPTION=\"Eastward\"\n"
    "  rec VALUE=\"ab\" DESCRIPTION=\"Lower\"\n"
    "  rec VALUE=\"east\" DESCRIPTION=\"Sunrise\"\n"
    "  rec VALUE=\"AB\" DESCRIPTION=\"lower\"\n"
    "  rec VALUE=\"Ba\" DESCRIPTION=\"Other\"\n"
    "  rec VALUE=\"bA\" DESCRIPTION=\"OTHER\"\n"
    "table ws!CODES\n"
    "  item VALUE I 4 4 -1\n"
    "  item DESCRIPTION C 10 10 -1\n"
    "  rec VALUE=7 DESCRIPTION=\"seven\"\n"
    "  rec VALUE=-43 DESCRIPTION=\"minus\"\n"
    "  rec VALUE=57 DESCRIPTION=\"fifty\"\n"
    "  rec VALUE=7 DESCRIPTION=\"again\"\n"
    "table ws!NODESC\n"
    "  item VALUE C 4 4 -1\n"
    "  rec VALUE=\"x\"\n";

// Two columns use RTYPES, so its codes are written once for each column, while the row ids run on
// from 4 to 5 in the same char.vdt. Integer codes go to int.vdt, which counts from 1 again. For a
// repeated code the first description is kept: 7 stays "seven".
TEST(ValueDescriptionExport, EachCodeOncePerTableAndColumnInOneSharedTable) {
  testkit::TempDir dir("plx-vdt-");
  build(dir, kLookups);
  const std::string out = export_net(dir,
                                     "SETVDT line.lft name RTYPES\n"
                                     "SETVDT line.lft kind RTYPES\n"
                                     "SETVDT line.lft code CODES\n");
  ASSERT_NE(out.find("status: AOK"), std::string::npos) << out;
  const std::string cov = dir / "db/lib/net";
  // ab and AB fall into different buckets (character sums 195 and 131) and
  // are two codes; Ba and bA share one (163), where they compare equal
  // without regard to case, as their descriptions do: bA is skipped
  // without a warning.
  const std::vector<std::string> chars = {"1|line.lft|name|east|Eastward", "2|line.lft|name|ab|Lower",
                                          "3|line.lft|name|AB|lower",      "4|line.lft|name|Ba|Other",
                                          "5|line.lft|kind|east|Eastward", "6|line.lft|kind|ab|Lower",
                                          "7|line.lft|kind|AB|lower",      "8|line.lft|kind|Ba|Other"};
  EXPECT_EQ(rows_of(cov + "/char.vdt"), chars);
  // -43 and 7 share a bucket; both are written, the second 7 is not.
  EXPECT_EQ(rows_of(cov + "/int.vdt"), (std::vector<std::string>{"1|line.lft|code|7|seven", "2|line.lft|code|-43|minus",
                                                                 "3|line.lft|code|57|fifty"}));
  EXPECT_NE(out.find("WARNING: Value <east> has two descriptions: <Eastward> and <Sunrise> for CHAR.VDT"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Value <bA>"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: Value <7> has two descriptions: <seven> and <again> for INT.VDT"), std::string::npos);
  EXPECT_EQ(run(dir, "vokdev", {"vpf", "dump", cov + "/char.vdt"}).code, 0);
  EXPECT_EQ(run(dir, "vokdev", {"vpf", "dump", cov + "/int.vdt"}).code, 0);

  // A second run over the same table adds nothing for codes it describes.
  EXPECT_EQ(plx::setvdt(cov, "LINE.LFT", "Name", dir / "ws", "RTYPES", nullptr), 0);
  // LINE.LFT and Name match the stored line.lft and name, so the rows and their ids stay as they
  // were.
  EXPECT_EQ(rows_of(cov + "/char.vdt"), chars);
  EXPECT_EQ(plx::setvdt(cov, "other.lft", "name", dir / "ws", "RTYPES", nullptr), 0);
  // Another table name makes the codes new again: east, ab, AB and Ba are added, 8 + 4 = 12 rows.
  EXPECT_EQ(rows_of(cov + "/char.vdt").size(), chars.size() + 4);
  EXPECT_EQ(plx::setvdt(dir / "nowhere", "line.lft", "name", dir / "ws", "RTYPES", nullptr), -1);
}

// A value description table that cannot be made fails the export, which
// leaves nothing.
TEST(ValueDescriptionExport, ALookupTableThatCannotServeFailsTheExport) {
  // RTYPES comes first in both runs and is a usable lookup, so the failure arises at the second
  // statement. Checking that db is absent then covers the output of the first statement too, and
  // lets the next pass start without an earlier export.
  testkit::TempDir dir("plx-vdt-");
  build(dir, kLookups);
  for (const auto& [statement, says] :
       {std::pair{"SETVDT line.lft bad NODESC\n", "setvdt:mer_init: DESCRIPTION not found in mero table"},
        std::pair{"SETVDT line.lft gone MISSING\n", "setvdt:mer_init: Error opening <"}}) {
    const std::string out = export_net(dir, std::string("SETVDT line.lft name RTYPES\n") + statement);
    EXPECT_NE(out.find(says), std::string::npos) << out;
    EXPECT_NE(out.find("status: ERROR"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "db")) << out;
  }
}

// The second argument of hash_table_init selects the key: with 0 the text is used and the number
// passed is 0, with 1 the number is used and the text is empty.
TEST(ValueDescriptionExport, HashComparesTextCodesWithoutRegardToCaseWithinABucket) {
  plx::vdt_hash_table t = plx::hash_table_init(50, 0);
  plx::hash_table_enter(t, 0, "Road", "a road");
  plx::hash_table_enter(t, 0, "Ba", "b then a");
  const struct {
    const char* key;
    const char* found;  // null: not found
  } cases[] = {
      {"Road", "a road"}, {"Ba", "b then a"}, {"bA", "b then a"},  // same character sum, equal without case
      {"ROAD", nullptr},                                           // equal without case, another bucket
      {"road", nullptr},  {"Raod", nullptr},                       // same sum, another code
  };
  for (const auto& c : cases) {
    const std::string* d = plx::hash_table_lookup(t, 0, c.key);
    if (c.found) {
      ASSERT_NE(d, nullptr) << c.key;
      EXPECT_EQ(*d, c.found) << c.key;
    } else {
      EXPECT_EQ(d, nullptr) << c.key;
    }
  }
  // The keys -1, 49 and 99 lie 50 apart, the size given to the table. Each stored number must keep
  // its own description, and 99 must not be taken for either of them.
  plx::vdt_hash_table n = plx::hash_table_init(50, 1);
  plx::hash_table_enter(n, -1, {}, "minus one");
  plx::hash_table_enter(n, 49, {}, "forty-nine");
  EXPECT_EQ(*plx::hash_table_lookup(n, -1, {}), "minus one");
  EXPECT_EQ(*plx::hash_table_lookup(n, 49, {}), "forty-nine");
  EXPECT_EQ(plx::hash_table_lookup(n, 99, {}), nullptr);
}

TEST(NarrativeExport, LinesBecomeRowsAndLongLinesGoOnWithoutLosingACharacter) {
  testkit::TempDir dir("plx-nar-");
  build(dir, "");
  // 100 characters against a width of 80: the row breaks after the last "a", and the next row
  // starts with the digits, so a lost or doubled character at the break would show.
  const std::string line100 = std::string(80, 'a') + "0123456789" + std::string(10, 'b');
  // The text has four lines, one of them empty and the last without a newline. At width 80 they
  // make five rows, since only the long line is split.
  std::string text = "first line\n" + line100 + "\n\nlast line without end";
  testkit::spit(dir / "Notes.TXT", text);  // the statement's path is lower-cased
  const std::string out = export_net(dir,
                                     "CREATE NARRATIVE COVERAGE covnar Notes.TXT 80 Notes\n"
                                     "CREATE NARRATIVE COVERAGE starnar notes.txt * -\n");
  ASSERT_NE(out.find("status: AOK"), std::string::npos) << out;
  const std::string cov = dir / "db/lib/net";
  // Text cells come back without their trailing blanks: the widths are
  // checked on the column.
  EXPECT_EQ(rows_of(cov + "/covnar"),
            (std::vector<std::string>{"1|first line", "2|" + std::string(80, 'a'),
                                      "3|0123456789" + std::string(10, 'b'), "4|", "5|last line without end"}));
  vpf::vpf_table_rec t = vpf::vpf_open_table(cov + "/covnar", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  EXPECT_EQ(t.header.at(1).count, 80);
  EXPECT_EQ(t.description, "Notes");
  vpf::vpf_close_table(t);
  vpf::vpf_table_rec s = vpf::vpf_open_table(cov + "/starnar", vpf::DISK, "rb", "");
  ASSERT_TRUE(s.fp);
  // A width of "*" gives a column of variable length, stored as count -1. No line is split then,
  // hence four rows. The "-" given as description yields the default text checked next.
  EXPECT_EQ(s.header.at(1).count, -1);
  EXPECT_EQ(s.description, "Narrative Table");
  EXPECT_EQ(s.nrows, 4);
  vpf::vpf_close_table(s);
  EXPECT_EQ(run(dir, "vokdev", {"vpf", "dump", cov + "/covnar"}).code, 0);
  // A narrative whose text cannot be read fails the export, which leaves
  // nothing.
  fs::remove_all(dir / "db");
  // The db directory of the successful export was removed first; otherwise the check for its
  // absence below would say nothing about this run.
  const std::string failed = export_net(dir, "CREATE NARRATIVE COVERAGE nonar absent.txt 80 x\n");
  EXPECT_NE(failed.find("create_narrative: Unable to open file <absent.txt>"), std::string::npos) << failed;
  EXPECT_NE(failed.find("status: ERROR"), std::string::npos) << failed;
  EXPECT_FALSE(fs::exists(dir / "db")) << failed;
}

TEST(NarrativeExport, WidthPadsEachRowAndAnEmptyFileGivesNoRows) {
  testkit::TempDir dir("plx-nar-");
  testkit::spit(dir / "one.txt", "short\n" + std::string(5, 'x'));
  testkit::spit(dir / "empty.txt", "");
  // An empty text succeeds and makes a table, while a missing one returns -1.
  ASSERT_EQ(plx::create_narrative(dir / "pad", dir / "one.txt", 8, "d", nullptr, "pad"), 0);
  ASSERT_EQ(plx::create_narrative(dir / "none", dir / "empty.txt", 8, "d", nullptr, "none"), 0);
  EXPECT_EQ(plx::create_narrative(dir / "bad", dir / "nothere.txt", 8, "d", nullptr, "bad"), -1);
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "pad", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  ASSERT_EQ(t.nrows, 2);
  std::int32_t n = 0;
  // The cell is read directly because rows_of() returns texts without their trailing blanks, and
  // the padding is what is tested here.
  const std::vector<unsigned char> v = vpf::get_table_element(1, vpf::read_row_at(1, t).get(), t, nullptr, n);
  std::string cell(v.begin(), v.end());
  // Bytes past the width of 8 are left out of the comparison. The min keeps resize from
  // lengthening a cell that came back too short.
  cell.resize(std::min<std::size_t>(cell.size(), 8));
  EXPECT_EQ(cell, "short   ");
  vpf::vpf_close_table(t);
  EXPECT_TRUE(rows_of(dir / "none").empty());
  EXPECT_TRUE(fs::exists(dir / "none"));
}

}  // namespace
