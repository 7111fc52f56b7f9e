// The listing of what a workspace or directory holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "general/workspace_listing.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/workspaces.hpp"

namespace {

using namespace vok;
using vm::base::testing::MessageCapture;
namespace fs = std::filesystem;

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    int st = 0;
    WRKCRE(vm::CFStr(ws_), st);
    ASSERT_EQ(st, 0);
  }
  void dataset(const std::string& name, const char* file) {
    fs::create_directories(ws_ + "/" + name);
    std::ofstream(ws_ + "/" + name + "/" + file) << "x";
  }
  // The report lines of one listing, and its status.
  std::vector<std::string> list(const std::string& name, int kind, int& status) {
    std::vector<std::string> lines;
    auto previous = vm::base::set_report_sink([&](std::string_view l) {
      lines.emplace_back(l);
      return 0;
    });
    DIRFEA(vm::CFStr(name), kind, status);
    vm::base::set_report_sink(previous);
    return lines;
  }
  // The names of the column lines after the heading, with their columns.
  static std::vector<std::pair<std::string, int>> names(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, int>> out;
    for (std::size_t i = 4; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.empty() || l == " " || l.rfind("WARNING", 0) == 0 || l.find("** NONE **") != std::string::npos) continue;
      for (const int col : {3, 21, 39, 57}) {
        const std::size_t start = static_cast<std::size_t>(col - 1);
        if (start >= l.size()) break;
        const std::size_t end = col == 57 ? l.size() : std::min(l.size(), static_cast<std::size_t>(col + 17));
        std::string n = l.substr(start, end - start);
        n.erase(n.find_last_not_of(' ') + 1);
        if (!n.empty()) out.emplace_back(n, col);
      }
    }
    return out;
  }
  testkit::TempDir tmp_{"dirfea_"};
  std::string ws_ = tmp_ / "ws";
};

std::string name_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "cov%03d", i);
  return b;
}

TEST_F(Listing, LargeWorkspacesListEveryCoverageOnceSortedFirst) {
  struct Case {
    int coverages;
    bool warned;
    int nones;  // a full batch is followed by another, empty at 200
  };
  for (const Case c : {Case{450, true, 0}, Case{200, false, 1}, Case{7, false, 0}}) {
    SCOPED_TRACE(c.coverages);
    fs::remove_all(ws_);
    int st = 0;
    WRKCRE(vm::CFStr(ws_), st);
    for (int i = c.coverages - 1; i >= 0; --i) dataset(name_of(i), "tic.adf");
    const auto lines = list(ws_, 1, st);
    EXPECT_EQ(st, 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Workspace:        " + ws_);
    EXPECT_EQ(lines[1], "") << "the report output drops trailing blanks";
    EXPECT_EQ(lines[2], " Available Coverages");
    EXPECT_EQ(lines[3], " -------------------");
    const auto listed = names(lines);
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(c.coverages));
    for (int i = 0; i < c.coverages; ++i) {
      EXPECT_EQ(listed[static_cast<std::size_t>(i)].first, name_of(i));
      EXPECT_EQ(listed[static_cast<std::size_t>(i)].second, 3 + 18 * (i % 4)) << i;
    }
    const auto warning = std::find(lines.begin(), lines.end(), "WARNING - Too many coverages to sort.");
    EXPECT_EQ(warning != lines.end(), c.warned);
    if (c.warned) {
      // After the 50 full lines of the first 200.
      EXPECT_EQ(warning - lines.begin(), 4 + 50 + 1);
      EXPECT_EQ(*(warning - 1), "");
      EXPECT_EQ(*(warning + 1), "");
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   ** NONE **"), c.nones);
    if (c.nones > 0) {
      EXPECT_EQ(lines.back(), "   ** NONE **");
    }
  }
}

TEST_F(Listing, NamesAreMatchedCutAndShownSafely) {
  dataset("road", "tic.adf");
  dataset("rock", "dbltic.adf");
  dataset("river", "tic.adf");
  dataset("abcdefghijklmnopqrst", "tic.adf");
  dataset(std::string("e\x1b[2J"), "tic.adf");
  dataset("notacoverage", "readme");
  int st = 0;
  auto lines = list(ws_ + "/ro*", 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lines[0], " Workspace:        " + ws_);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "  road              rock");

  lines = list(ws_, 1, st);
  ASSERT_EQ(lines.size(), 6u);
  auto pad = [](std::string t) {
    t.resize(18, ' ');
    return t;
  };
  // The 20-character name is cut by the second column; the escape shows.
  EXPECT_EQ(lines[4], "  abcdefghijklmnopqr" + pad("e\\x1B[2J") + pad("river") + "road");
  EXPECT_EQ(lines[5], "  rock");
}

TEST_F(Listing, EmptyMissingAndUnknownListings) {
  int st = 0;
  auto lines = list(ws_, 1, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "   ** NONE **");

  MessageCapture cap;
  lines = list(tmp_ / "nowhere", 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(cap.contains("Workspace " + (tmp_ / "nowhere") + " does not exist"));
  lines = list(tmp_ / "nowhere", 2, st);
  EXPECT_TRUE(cap.contains("Directory " + (tmp_ / "nowhere") + " does not exist"));
  st = 42;
  lines = list(ws_, 11, st);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(st, 42);
  lines = list(tmp_ / "nowhere", 5, st);
  EXPECT_TRUE(cap.contains("Coverage " + (tmp_ / "nowhere") + " does not exist"));
  EXPECT_TRUE(lines.empty());
}

TEST_F(Listing, TinsGridsAndStacksHaveTheirOwnListers) {
  dataset("surface", "tdh.adf");
  dataset("dem", "hdr.adf");
  dataset("bands", "stk.adf");
  dataset("cov", "tic.adf");
  struct Case {
    int kind;
    const char* title;
    const char* line;
  };
  const Case cases[] = {{3, " Available GRIDs", "  dem"}, {6, " Available STACKs", "  bands"}};
  for (const auto& c : cases) {
    int st = 0;
    const auto lines = list(ws_, c.kind, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(lines.size(), 5u) << c.kind;
    EXPECT_EQ(lines[2], c.title);
    EXPECT_EQ(lines[4], c.line);
  }
  int st = 0;
  const auto tins = list(ws_, 2, st);
  ASSERT_GE(tins.size(), 4u);
  EXPECT_EQ(tins[2], " Available TINs");

  // The grid and stack listers page like the others.
  std::vector<char> buf(2 * 128, ' ');
  int position = 1, count = 0;
  WRKSTK(vm::CFStr(ws_), 1, position, buf.data(), 128, count, st);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(st, 0);
  WRKSTK(vm::CFStr(tmp_ / "nowhere"), 1, position, buf.data(), 128, count, st);
  EXPECT_EQ(st, -1);
}

// Kind 4 lists the tables of a MERO directory by pattern; a failure of the
// add-on's listing ends kinds 8 to 10 silently with its status.
TEST_F(Listing, TablesByPatternAndTheAddOnsFailures) {
  for (const char* table : {"ROADS.PAT", "RIVERS.AAT", "ROADS.AAT"}) {
    vm::feat::ItemDef item;
    item.name = "NAME";
    item.width = 8;
    item.outwidth = 8;
    item.position = 1;
    int ch = 0;
    ASSERT_EQ(vm::feat::table_create(ws_, "VOK", table, {item}, ch), 0) << table;
    vm::feat::table_close(ch);
  }
  int st = 0;
  auto lines = list(ws_ + "/ROADS.*", 4, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "   ROADS.PAT") << "in the order of the MERO directory";
  EXPECT_EQ(lines[2], "   ROADS.AAT");
  lines = list(ws_, 4, st);
  EXPECT_EQ(lines.size(), 4u);

  st = 0;
  lines = list("nosuchdatabase", 9, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
