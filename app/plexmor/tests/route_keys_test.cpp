// The primitive key of a route feature table: each route row takes the arc
// of the first section record that names its route; a region feature table
// the polygon of the first cross-reference record of its region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_tables.hpp"
#include "mero_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using Strings = std::vector<std::string>;
using vm::base::testing::MessageCapture;

struct Case {
  const char* name;
  const char* sections;  // the records of the section table (and items, when ROUTELINK# is not binary)
  int rows;              // rows of the feature table
  int start;             // rows of an earlier coverage before this one's
  Strings keys;          // edg_id of each row afterwards
  int result;
  const char* message;  // a message the run must give, or ""
};

const char* const kBinaryItems =
    "    item ROUTELINK# B 4 12 -1\n    item ARCLINK# B 4 12 -1\n    item F-MEAS F 8 24 3\n    item T-MEAS F 8 24 3\n";

TEST(RouteForeignKey, EachRouteTakesTheArcOfItsFirstSection) {
  const Case cases[] = {
      {"in order, one section each",
       "    rec ROUTELINK#=1 ARCLINK#=4\n    rec ROUTELINK#=2 ARCLINK#=9\n    rec ROUTELINK#=3 ARCLINK#=2\n",
       3,
       0,
       {"4", "9", "2"},
       0,
       ""},
      {"out of order, several sections a route: the first record counts",
       "    rec ROUTELINK#=2 ARCLINK#=5\n    rec ROUTELINK#=1 ARCLINK#=3\n    rec ROUTELINK#=1 ARCLINK#=4\n"
       "    rec ROUTELINK#=2 ARCLINK#=6\n    rec ROUTELINK#=3 ARCLINK#=7\n",
       3,
       0,
       {"3", "5", "7"},
       0,
       ""},
      {"a deleted first section gives way to the next",
       "    rec ROUTELINK#=1 ARCLINK#=3\n    rec ROUTELINK#=1 ARCLINK#=4\n    rec ROUTELINK#=2 ARCLINK#=8\n"
       "    deleted 1\n",
       2,
       0,
       {"4", "8"},
       0,
       ""},
      {"after an earlier coverage's rows: route numbers count from this coverage's first row",
       "    rec ROUTELINK#=1 ARCLINK#=6\n    rec ROUTELINK#=2 ARCLINK#=1\n",
       3,
       1,
       {"NULL", "6", "1"},
       0,
       ""},
      {"links to no row of the table are passed over",
       "    rec ROUTELINK#=0 ARCLINK#=1\n    rec ROUTELINK#=7 ARCLINK#=2\n    rec ROUTELINK#=-1 ARCLINK#=3\n"
       "    rec ROUTELINK#=1 ARCLINK#=5\n",
       1,
       0,
       {"5"},
       0,
       ""},
      {"a route without a section fails there; the rows before it keep their keys",
       "    rec ROUTELINK#=1 ARCLINK#=2\n    rec ROUTELINK#=3 ARCLINK#=4\n",
       3,
       0,
       {"2", "NULL", "NULL"},
       -1,
       "No records matching expression <ROUTELINK# = 2>"},
      {"no sections at all", "", 1, 0, {"NULL"}, -1, "No records matching expression <ROUTELINK# = 1>"},
      {"a route number of a fraction names no route",
       "    item ROUTELINK# F 8 24 3\n    item ARCLINK# B 4 12 -1\n    rec ROUTELINK#=1.5 ARCLINK#=2\n"
       "    rec ROUTELINK#=1 ARCLINK#=3\n",
       1,
       0,
       {"3"},
       0,
       ""},
      {"a route number in a character item compares as a number",
       "    item ROUTELINK# C 6 6 -1\n    item ARCLINK# B 4 12 -1\n    rec ROUTELINK#=\" 2.0\" ARCLINK#=6\n"
       "    rec ROUTELINK#=\"1\" ARCLINK#=5\n",
       2,
       0,
       {"5", "6"},
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sections(c.sections);
    const bool own_items = sections.find("item ") != std::string::npos;
    vmfix::TempWorkspace ws(std::string("workspace ws\ncoverage ws/r precision=double\n  table ") +
                            (own_items ? "other secroadl\n" : "sec roadl\n") +
                            (own_items ? std::string() : std::string(kBinaryItems)) + sections);
    ASSERT_TRUE(ws.ok()) << ws.error();
    const std::string table = ws / "roadl.lft";
    std::vector<Strings> rows;
    for (int r = 1; r <= c.rows; ++r) rows.push_back({std::to_string(r), ""});
    merotest::make_table(table, "L;Routes;-;id=I,1,P,Row id,-,-,-,:edg_id=I,1,N,Edge,-,-,-,:;", rows);
    MessageCapture cap;
    EXPECT_EQ(plx::update_route_foreign_key(ws / "ws", "r", table, "roadl", "edg_id", 0, c.start), c.result);
    if (*c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    }
    vpf::vpf_table_rec t = vpf::vpf_open_table(table, vpf::DISK, "rb", "");
    ASSERT_EQ(t.nrows, c.rows);
    Strings keys;
    for (int r = 1; r <= t.nrows; ++r) keys.push_back(merotest::row_texts(t, r)[1].substr(7));
    vpf::vpf_close_table(t);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(RouteForeignKey, TiledTriplesCarryTheTile) {
  vmfix::TempWorkspace ws("workspace ws\ncoverage ws/r precision=double\n  table sec roadl\n" +
                          std::string(kBinaryItems) +
                          "    rec ROUTELINK#=2 ARCLINK#=300\n    rec ROUTELINK#=1 ARCLINK#=7\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string table = ws / "roadl.lft";
  merotest::make_table(table, "L;Routes;-;id=I,1,P,Row id,-,-,-,:edg_id=K,1,N,Edge,-,-,-,:;", {{"1", ""}, {"2", ""}});
  ASSERT_EQ(plx::update_route_foreign_key(ws / "ws", "r", table, "roadl", "edg_id", 5, 0), 0);
  vpf::vpf_table_rec t = vpf::vpf_open_table(table, vpf::DISK, "rb", "");
  ASSERT_EQ(t.nrows, 2);
  const std::int32_t want[] = {7, 300};
  for (int r = 1; r <= 2; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    ASSERT_TRUE(row);
    vpf::vpf_triplet k;
    const auto& v = (*row)[1].value;
    ASSERT_GE(v.size(), sizeof k);
    std::memcpy(&k, v.data(), sizeof k);
    EXPECT_EQ(k.exid, want[r - 1]);
    EXPECT_EQ(k.tile, 5);
  }
  vpf::vpf_close_table(t);
}

}  // namespace

// A region's polygon is that of the first cross-reference record naming the
// region, read from the file's first record whatever was read before; a
// region no record names gives -1.
TEST(RegionForeignKey, ARegionTakesThePolygonOfItsFirstRecord) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/r\n");
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/r";
  const int out = vm::rxpcreC(cov.c_str(), "lakes");
  ASSERT_GT(out, 0);
  for (const auto& [region, poly] : {std::pair{2, 7}, {1, 3}, {2, 9}, {1, 4}})
    ASSERT_EQ(vm::rxpwtC(out, region, poly), 0);
  vm::rxpclsC(out);
  const int rxp = vm::rxpopnC(cov.c_str(), "lakes");
  ASSERT_GT(rxp, 0);
  int region = 0, poly = 0;
  ASSERT_EQ(vm::rxprdC(rxp, &region, &poly), 0);
  ASSERT_EQ(vm::rxprdC(rxp, &region, &poly), 0);
  EXPECT_EQ(plx::region_polygon(rxp, 2), 7);
  EXPECT_EQ(plx::region_polygon(rxp, 1), 3);
  EXPECT_EQ(plx::region_polygon(rxp, 5), -1);
  vm::rxpclsC(rxp);
}
