#include "coverage_fixture.hpp"
#include "vplib/layers/manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/relate_lists.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/shapes.hpp"

using namespace vp;

namespace {

const std::string kCoverage = R"(workspace ws
coverage ws/wells precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kWellLabels + R"(  table pat
    item NAME C 12 12 -1
    item SITE I 4 5 -1
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" SITE=7
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre" SITE=8
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" SITE=99
table ws!SITES.DAT
  item SITE I 4 5 -1
  item DEPTH I 4 5 -1
  rec SITE=7 DEPTH=120
  rec SITE=8 DEPTH=40
table ws!OWNERS.DAT
  item NAME C 12 12 -1
  item OWNER C 10 10 -1
  rec NAME="east" OWNER="smith"
  rec NAME="north" OWNER="jones"
)";

// Report lines while it lives.
struct Report {
  std::vector<std::string> lines;
  vm::base::ReportSink old;
  Report() {
    old = vm::base::set_report_sink([this](std::string_view l) {
      lines.emplace_back(l);
      return 0;
    });
  }
  ~Report() { vm::base::set_report_sink(old); }
};

struct LayerManager : ::testing::Test {
  vmfix::TempWorkspace w{kCoverage};
  std::string cov = w / "ws/wells";
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.error();
    lyr_init();
  }
  void TearDown() override { lyr_term(); }
};

}  // namespace

TEST_F(LayerManager, LayersAreMadeFoundListedAndDeleted) {
  {
    Report r;
    lyr_list();
    EXPECT_EQ(r.lines, std::vector<std::string>{"No layers to list"});
  }
  const int s0 = lyr_stamp();
  ASSERT_EQ(lyr_create("Wells", kCoverSource, cov, "", "point"), 0);
  const int s1 = lyr_stamp();
  EXPECT_NE(s1, s0);
  {
    // A new record is zero-filled: no filter, and a truth value of 0.
    int rel = -1, truth = -1, f = -1;
    double dist = -1;
    const LayerShape* s = nullptr;
    std::string other = "x";
    ASSERT_EQ(lyr_get_filter("Wells", rel, dist, s, truth, f, other), 0);
    EXPECT_EQ(rel, 0);
    EXPECT_EQ(truth, 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(dist, 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(other, "");
  }
  EXPECT_EQ(lyr_create("WELLS", kCoverSource, cov, "", "point"), -1);
  EXPECT_EQ(lyr_create("k1", kKivraSource, "x", "", "point"), -2) << "no driver for kind 1 yet";
  EXPECT_EQ(lyr_create("k5", kStormSource, cov, "", "point"), -2);
  EXPECT_EQ(lyr_create("k3", 3, cov, "", "point"), -2);
  EXPECT_EQ(lyr_create("../up", kCoverSource, cov, "", "point"), -2) << "a name reaching out of its base";
  ASSERT_EQ(lyr_set_query("wells", "SITE GT 7"), 0);
  EXPECT_EQ(lyr_stamp(), s1) << "a query changes no stamp";
  ASSERT_NE(lyr_find("wElLs"), nullptr);

  // The table grows by five and reuses a freed slot.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(lyr_create("L" + std::to_string(i), kCoverSource, cov, "", "point"), 0);
  EXPECT_EQ(lyr_table_size(), 10);
  ASSERT_EQ(lyr_delete("L1"), 0);
  EXPECT_NE(lyr_stamp(), s1);
  EXPECT_EQ(lyr_delete("L1"), -1);
  ASSERT_EQ(lyr_create("again", kCoverSource, cov, "", "point"), 0);
  EXPECT_EQ(lyr_all()[2]->name, "again");
  EXPECT_EQ(lyr_table_size(), 10);
  {
    Report r;
    lyr_list();
    ASSERT_EQ(r.lines.size(), 6u);
    EXPECT_EQ(r.lines[0], "Layer: Wells, Source VOK/MERO Coverage: " + cov + ", Feature Point");
  }
  int kind = 0, exists = 0;
  std::string source, server, cls;
  ASSERT_EQ(lyr_summary("wells", kind, source, server, cls, exists), 0);
  EXPECT_EQ(kind, kCoverSource);
  EXPECT_EQ(cls, "POINT");
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(lyr_summary("none", kind, source, server, cls, exists), -1);

  // Kinds without the operation.
  EXPECT_EQ(lyr_load_open("wells", 1), -10);
  EXPECT_EQ(lyr_lock("wells"), -10);
  EXPECT_EQ(lyr_lock("none"), -1);
}

TEST_F(LayerManager, DescriptionsSplitQueriesAndNameRelations) {
  ASSERT_EQ(lyr_create("wells", kCoverSource, cov, "", "point"), 0);
  auto describe = [] {
    Report r;
    lyr_describe("wells");
    return r.lines;
  };
  auto d = describe();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0], "Layer:                            wells Type: point");
  EXPECT_EQ(d[1], "  Datasource: COVER   '" + cov + "'");
  EXPECT_EQ(d[2], "  Query: NONE");
  EXPECT_EQ(d[3], "  Search: NONE");
  EXPECT_EQ(d[4], "  Filter: NONE");

  const std::string q71(71, 'x');
  ASSERT_EQ(lyr_set_query("wells", q71), 0);
  d = describe();
  EXPECT_EQ(d[2], "  Query: " + q71);
  std::string q72 = std::string(29, 'a') + " " + std::string(42, 'b');
  ASSERT_EQ(lyr_set_query("wells", q72), 0);
  d = describe();
  EXPECT_EQ(d[2], "  Query: " + std::string(29, 'a'));
  EXPECT_EQ(d[3], "         " + std::string(42, 'b'));
  ASSERT_EQ(lyr_set_query("wells", std::string(200, 'z')), 0);
  d = describe();
  EXPECT_EQ(d.size(), 2u + 3 + 2) << "a query without blanks is cut, never written again";

  ASSERT_EQ(lyr_set_query("wells", ""), 0);
  const double b[4] = {1, 2, 3, 4};
  ASSERT_EQ(lyr_set_search_shape("wells", kAreaIntersect, 2.5, shape_make(4, 2, b)), 0);
  ASSERT_EQ(lyr_set_filter_feature("wells", kCommonPoint, 0, "wells", 3, 0), 0);
  d = describe();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[3], "  Search: AREA.INTERSECT within 2.500");
  EXPECT_EQ(d[4], "          Box minimums: 1.000,2.000");
  EXPECT_EQ(d[5], "              maximums: 3.000,4.000");
  // The report output drops trailing blanks.
  EXPECT_EQ(d[6], "  Filter: COMMON.POINT NOT");
  EXPECT_EQ(d[7], "          Feature 3 from layer 'wells'");
  EXPECT_EQ(lyr_describe("none"), -1);

  EXPECT_EQ(relation_code("area.intersect"), 7);
  EXPECT_EQ(relation_code("13"), 13);
  EXPECT_EQ(relation_code("AREA"), 0);
  EXPECT_EQ(relation_keyword(16), "Unknown");
}

TEST_F(LayerManager, SelectionFilesHoldWhatPassesAndStayInsideTheirBase) {
  ASSERT_EQ(lyr_create("wells", kCoverSource, cov, "", "point"), 0);
  ASSERT_EQ(lyr_set_query("wells", "SITE GE 8"), 0);
  testkit::TempDir d;
  const std::string file = d / "sel";
  ASSERT_EQ(lyr_selection_write("wells", file), 0);
  int count = 0, f = 0;
  ASSERT_EQ(lyr_selection_count("wells", file, count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(lyr_selection_read("wells", file, 2, f), 0);
  EXPECT_EQ(f, 3);
  EXPECT_EQ(lyr_selection_read("wells", file, 0, f), 0);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(lyr_selection_read("wells", file, 9, f), -19);
  EXPECT_EQ(lyr_selection_read("wells", d / "none", 1, f), -7);
  EXPECT_EQ(lyr_selection_count("none", file, count), -1);

  // Names that climb out of their folder are refused.
  std::filesystem::create_directories(d / "sub");
  const std::string out = d / "sub/../escape";
  EXPECT_EQ(lyr_selection_write("wells", out), -1);
  EXPECT_FALSE(std::filesystem::exists(d / "escape"));
  EXPECT_EQ(lyr_selection_count("wells", d / "sub/../sel", count), -7);
  EXPECT_EQ(lyr_selection_read("wells", d / "sub/../sel", 1, f), -7);
  EXPECT_EQ(lyr_selection_delete("wells", d / "sub/../sel"), 0);
  EXPECT_TRUE(std::filesystem::exists(file)) << "nothing outside was deleted";
  EXPECT_EQ(lyr_selection_delete("wells", file), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LayerManager, RelatedItemsReadThroughTheirRelate) {
  ASSERT_EQ(lyr_create("wells", kCoverSource, cov, "", "point"), 0);
  vm::reliniC();
  ASSERT_EQ(vm::reladdC("DEP", (w / "ws!SITES.DAT").c_str(), "MERO", "SITE", "SITE", "LINEAR", "RO"), 0);
  ASSERT_EQ(vm::reladdC("BY", (w / "ws!OWNERS.DAT").c_str(), "MERO", "NAME", "NAME", "LINEAR", "RO"), 0);
  ASSERT_EQ(vm::reladdC("ODD", (w / "ws!NONE.DAT").c_str(), "MERO", "NAME", "NAME", "LINEAR", "RO"), 0);
  int index = 0, f = 0;
  vm::base::testing::MessageCapture cap;
  ASSERT_EQ(lyr_search_open("wells", {"NAME", "DEP//DEPTH", "BY//OWNER", "NOREL//X", "ODD//Y"}, index), 0);
  EXPECT_TRUE(cap.contains("Relate ODD Failed Test -")) << cap.text();
  EXPECT_TRUE(cap.contains("not found.")) << cap.text();
  std::vector<ItemDef> items;
  ASSERT_EQ(lyr_search_items(index, items), 0);
  // Relates that do not open are handed on as unknown items.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].name, "DEP//DEPTH");
  EXPECT_EQ(items[2].name, "BY//OWNER");
  std::vector<std::string> seen;
  for (int r = lyr_search_first(index, f); r == 0; r = lyr_search_next(index, f)) {
    ItemValue v;
    ASSERT_EQ(lyr_search_get(index, "DEP//DEPTH", v), 0);
    std::string row = std::to_string(static_cast<int>(v.number));
    ASSERT_EQ(lyr_search_get(index, "BY//OWNER", v), 0);
    EXPECT_EQ(v.type, 5);
    row += " " + std::string(v.text, v.length);
    seen.push_back(row);
    EXPECT_EQ(lyr_search_get(index, "NOREL//X", v), 1);
  }
  // A key the related table does not hold gives an empty value.
  EXPECT_EQ(seen, (std::vector<std::string>{"120 jones", "40 ", "0 smith"}));
  lyr_search_close(index);
  vm::reliniC();
}
