#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coverage_fixture.hpp"
#include "coverage_source_fixture.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "../src/covsrc.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"

using namespace vp;
using covsrctest::kCoverages;
using layertest::Manager;
using layertest::scan;

TEST(CoverageSource, ScansWithItemsQueriesAndSearches) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  Manager m;
  const std::string wells = w / "ws/wells", parcels = w / "ws/parcels";
  ASSERT_EQ(lyr_create("wells", kCoverSource, wells, "", "point"), 0);
  ASSERT_EQ(lyr_create("parcels", kCoverSource, parcels, "", "polygon"), 0);
  EXPECT_EQ(lyr_create("lines", kCoverSource, wells, "", "line"), -2);
  EXPECT_EQ(lyr_create("none", kCoverSource, w / "ws/none", "", "point"), -2);

  int index = 0, f = 0;
  ASSERT_EQ(lyr_search_open("wells", {"name", "DEPTH", "missing"}, index), 0);
  std::vector<ItemDef> items;
  ASSERT_EQ(lyr_search_items(index, items), 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].type, 5);
  EXPECT_EQ(items[1].type, 2);
  std::vector<std::string> seen;
  for (int r = lyr_search_first(index, f); r == 0; r = lyr_search_next(index, f)) {
    ItemValue v;
    ASSERT_EQ(lyr_search_get(index, "NAME", v), 0);
    std::string s(v.text, v.length);
    ASSERT_EQ(lyr_search_get(index, "depth", v), 0);
    seen.push_back(std::to_string(f) + " " + s + " " + std::to_string(static_cast<int>(v.number)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 north 120", "2 centre 40", "3 east 75"}));
  EXPECT_EQ(lyr_search_next(index, f), -14);
  ItemValue v;
  EXPECT_EQ(lyr_search_get(index, "missing", v), -14);
  ASSERT_EQ(lyr_search_first(index, f), 0);
  EXPECT_EQ(lyr_search_get(index, "missing", v), 1);
  EXPECT_EQ(lyr_search_put(index, "DEPTH", 5, ""), -14) << "not started for update";
  ASSERT_EQ(lyr_search_first_for_update(index, f), 0);
  EXPECT_EQ(lyr_search_put(index, "DEPTH", 130, ""), 0);
  ASSERT_EQ(lyr_search_get(index, "DEPTH", v), 0);
  EXPECT_EQ(v.number, 130);
  ASSERT_EQ(lyr_search_near(index, 49, 51, 2, f), 0);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(lyr_search_next(index, f), 1);
  lyr_search_close(index);

  // Queries in the table's syntax, searches and filters.
  ASSERT_EQ(lyr_set_query("wells", "DEPTH GT 60"), 0);
  EXPECT_EQ(scan("wells"), (std::vector<int>{1, 3}));
  const double box[4] = {0, 0, 60, 60};
  ASSERT_EQ(lyr_set_search_shape("wells", kAreaIntersect, 0, shape_make(4, 2, box)), 0);
  EXPECT_EQ(scan("wells"), (std::vector<int>{1}));
  ASSERT_EQ(lyr_set_query("wells", "NAME EQ 'nobody'"), 0);
  EXPECT_TRUE(scan("wells").empty()) << "a query that selects nothing and a search";
  {
    // A query that does not resolve selects nothing: the scan fails.
    vm::base::testing::MessageCapture cap;
    ASSERT_EQ(lyr_set_query("wells", "NOPE EQ 3"), 0);
    int ix = 0, g = 0;
    ASSERT_EQ(lyr_search_open("wells", {}, ix), 0);
    EXPECT_EQ(lyr_search_first(ix, g), kQueryFailed);
    lyr_search_close(ix);
  }
  ASSERT_EQ(lyr_set_query("wells", ""), 0);
  EXPECT_EQ(scan("wells"), (std::vector<int>{1, 2}));
  const double ring[] = {40, 0, 40, 100, 100, 100, 100, 0};
  ASSERT_EQ(lyr_set_filter_shape("wells", kCentroidInPolygon, 0, shape_make(3, 4, ring), 0), 0);
  EXPECT_EQ(scan("wells"), (std::vector<int>{1})) << "not in the east half";

  // Polygons start at 2; a polygon with a hole is a donut shape.
  EXPECT_EQ(scan("parcels"), (std::vector<int>{2, 3}));
  ShapeRef s;
  ASSERT_EQ(lyr_feature_shape("parcels", 2, s), 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, 4);
  EXPECT_EQ(s->outer_count, 5);
  ASSERT_EQ(s->count, 11);
  EXPECT_EQ(s->points[2 * 10], s->points[0]) << "the first point follows the second ring";
  // The hole's arc, taken backwards (-5): 40 40, 40 60, 60 60, 60 40, 40 40.
  EXPECT_EQ(s->points[2 * 6], 40);
  EXPECT_EQ(s->points[2 * 6 + 1], 60);
  EXPECT_EQ(lyr_feature_shape("parcels", 1, s), -3) << "the outside polygon is no feature";
  ASSERT_EQ(lyr_feature_shape("parcels", 3, s), 0);
  EXPECT_EQ(s->type, 3);
  // Parcels holding a well, by a search on another layer's feature.
  ASSERT_EQ(lyr_set_query("parcels", "OWNER EQ 'jones'"), 0);
  EXPECT_EQ(scan("parcels"), (std::vector<int>{3}));
  ASSERT_EQ(lyr_set_query("parcels", ""), 0);
  ASSERT_EQ(lyr_set_search_feature("parcels", kContainedBy, 0, "wells", 1), 0);
  EXPECT_EQ(scan("parcels"), std::vector<int>{}) << "polygons lie not inside a point";
  ASSERT_EQ(lyr_set_search_feature("parcels", kPointInPolygon, 0, "wells", 2), 0);
  EXPECT_EQ(scan("parcels"), (std::vector<int>{3})) << "well 2 lies in the hole";
  ASSERT_EQ(lyr_set_search_feature("parcels", kPointInPolygon, 0, "wells", 9), 0);
  int ch = 0;
  ASSERT_EQ(lyr_search_open("parcels", {}, ch), 0);
  EXPECT_EQ(lyr_search_first(ch, f), -28) << "the other feature cannot be read";
  lyr_search_close(ch);
  EXPECT_EQ(lyr_set_search_feature("parcels", kPointInPolygon, 0, "nowhere", 2), -2);

  LayerExtent e{};
  ASSERT_EQ(lyr_set_search_shape("parcels", 0, 0, nullptr), 0);
  ASSERT_EQ(lyr_extent("parcels", e), 0);
  EXPECT_EQ(e[2], 100);
  ASSERT_EQ(lyr_set_query("parcels", "OWNER EQ 'jones'"), 0);
  ASSERT_EQ(lyr_extent("parcels", e), 0);
  EXPECT_EQ(e[0], 40);
  EXPECT_EQ(e[3], 60);

  std::string text;
  EXPECT_EQ(covsrc_describe(parcels, text), 0);
  EXPECT_EQ(text, "-slrPD-- 2D");
}

// A polygon's arc list longer than one block of 10000 entries is read on
// into its further blocks.
TEST(CoverageSource, LongArcListsReadTheirFurtherBlocks) {
  std::string pal = "  pal box=40,40,60,60 :";
  for (int i = 0; i < 10003; ++i) pal += " 0 0 0,";
  pal += " 1 1 2\n";
  const std::string text = std::string(R"(workspace ws
coverage ws/big precision=double
  tic 1 0 0
  bnd 0 0 100 100
  arc 1 from=1 to=1 left=2 right=1 : 40 40, 60 40, 60 60, 40 60, 40 40
  pal box=0,0,100,100 : -1 1 2
)") + pal;
  vmfix::TempWorkspace w(text);
  ASSERT_TRUE(w.ok()) << w.error();
  Manager m;
  ASSERT_EQ(lyr_create("big", kCoverSource, w / "ws/big", "", "polygon"), 0);
  ShapeRef s;
  ASSERT_EQ(lyr_feature_shape("big", 2, s), 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, 3);
  ASSERT_EQ(s->count, 5);
  EXPECT_EQ(s->points[2], 60);
  EXPECT_EQ(s->points[3], 40);
}

// A region subclass is read from its own polygon file, which has no universe
// polygon: its features start at 1, and it gives no geometry.
TEST(CoverageSource, RegionsStartAtOneAndHaveNoShape) {
  vmfix::TempWorkspace w(R"(workspace ws
coverage ws/zoned precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kParcelRings +
                         "  rxp zone 1 2\n");
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/zoned";
  std::filesystem::copy_file(cov + "/pal.adf", cov + "/zone.pal");
  Manager m;
  ASSERT_EQ(lyr_create("zones", kCoverSource, cov, "", "region.zone"), 0);
  EXPECT_EQ(scan("zones"), (std::vector<int>{1, 2, 3}));
  int index = 0, f = 0;
  ASSERT_EQ(lyr_search_open("zones", {}, index), 0);
  ASSERT_EQ(lyr_search_first(index, f), 0);
  EXPECT_EQ(f, 1);
  ShapeRef s;
  EXPECT_EQ(lyr_search_shape(index, s), -22);
  lyr_search_close(index);
  EXPECT_EQ(lyr_feature_shape("zones", 1, s), 0);
  EXPECT_FALSE(s);
}
