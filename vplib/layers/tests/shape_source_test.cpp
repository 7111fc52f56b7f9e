#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coverage_fixture.hpp"
#include "driver/driver.hpp"
#include "projectsys/prjcmn.hpp"
#include "layer_fixture.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "vplib/layers/shpwrite.hpp"
#include "../src/shpsel.hpp"
#include "../src/shpsrc.hpp"

using namespace vp;
using layertest::Feature;
using layertest::Manager;

namespace {

// The features a layer's scan delivers, with the named items, as the
// outside reader lists them.
std::vector<Feature> scan(const std::string& layer, const std::vector<std::string>& items) {
  std::vector<Feature> out;
  int index = 0;
  EXPECT_EQ(lyr_search_open(layer, items, index), 0);
  int f = 0;
  for (int r = lyr_search_first(index, f); r == 0; r = lyr_search_next(index, f)) {
    Feature feat;
    feat.number = f;
    for (const auto& it : items) {
      ItemValue v;
      EXPECT_EQ(lyr_search_get(index, it, v), 0);
      char b[64];
      std::snprintf(b, sizeof b, "%.15g", v.number);
      feat.values.push_back({it, v.type == 5 ? std::string(v.text, v.length) : std::string(b)});
    }
    ShapeRef s;
    EXPECT_EQ(lyr_search_shape(index, s), 0);
    if (s) {
      char b[64];
      for (int i = 0; i < s->count; ++i) {
        std::snprintf(b, sizeof b, "%.15g %.15g,", s->points[2 * i], s->points[2 * i + 1]);
        feat.wkt += b;
      }
    }
    out.push_back(feat);
  }
  lyr_search_close(index);
  return out;
}

// Runs `f` with the standard output sent to the standard error, where a
// death test looks for the fatal report.
template <typename F>
void reporting(F&& f) {
  std::fflush(stdout);
  dup2(2, 1);
  f();
}

std::vector<int> numbers_of(const std::vector<Feature>& f) {
  std::vector<int> out;
  for (const auto& x : f) out.push_back(x.number);
  return out;
}

}  // namespace

// Points, lines and polygons written by an outside writer scan with the
// features, values and coordinates its reader lists, in record order.
TEST(ShapeSource, ScanMatchesTheOutsideReader) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  const char* kinds[] = {"", "point", "line", "poly"};
  for (int kind = 1; kind <= 3; ++kind) {
    SCOPED_TRACE(kinds[kind]);
    const std::string name = std::string(kinds[kind]) + "s";
    ASSERT_TRUE(layertest::write_shape(d, name, layertest::random_csv(kind, 60, 100 + kind)));
    const std::string file = d / (name + ".shp");
    ASSERT_EQ(lyr_create(name, kShapeSource, file, "", kinds[kind] == std::string("poly") ? "polygon" : kinds[kind]),
              0);
    const auto ours = scan(name, {"NAME", "CODE", "RATE"});
    const auto theirs = layertest::ogr_features(file);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].number, theirs[i].number);
      ASSERT_EQ(theirs[i].values.size(), 3u);
      EXPECT_EQ(ours[i].values[0].second, theirs[i].values[0].second);
      EXPECT_EQ(ours[i].values[1].second, theirs[i].values[1].second);
      EXPECT_NEAR(std::stod(ours[i].values[2].second), std::stod(theirs[i].values[2].second), 1e-9);
      const auto a = layertest::numbers(ours[i].wkt), b = layertest::numbers(theirs[i].wkt);
      ASSERT_EQ(a.size(), b.size()) << theirs[i].wkt;
      for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-9);
    }
  }
}

// A window search gives the rows that intersect the box; a keyword query
// the rows of the same condition in the outside reader's syntax.
TEST(ShapeSource, WindowSearchAndQueriesMatchTheOutsideReader) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  const char* kinds[] = {"", "point", "line", "polygon"};
  for (int kind = 1; kind <= 3; ++kind) {
    SCOPED_TRACE(kinds[kind]);
    const std::string name = "k" + std::to_string(kind);
    ASSERT_TRUE(layertest::write_shape(d, name, layertest::random_csv(kind, 200, 200 + kind)));
    const std::string file = d / (name + ".shp");
    ASSERT_EQ(lyr_create(name, kShapeSource, file, "", kinds[kind]), 0);
    const double box[4] = {20, 30, 55, 70};
    const double ring[10] = {box[0], box[1], box[0], box[3], box[2], box[3], box[2], box[1], box[0], box[1]};
    ASSERT_EQ(lyr_set_search_shape(name, kAreaIntersect, 0, shape_make(3, 5, ring)), 0);
    const auto window = layertest::ogr_rows(file, name, "ST_Intersects(geometry, BuildMbr(20, 30, 55, 70))");
    EXPECT_FALSE(window.empty());
    EXPECT_EQ(numbers_of(scan(name, {})), window);
    // The same with the box as a box shape.
    const double corners[4] = {box[0], box[1], box[2], box[3]};
    ASSERT_EQ(lyr_set_search_shape(name, kAreaIntersect, 0, shape_make(4, 2, corners)), 0);
    EXPECT_EQ(numbers_of(scan(name, {})), window);
    ASSERT_EQ(lyr_set_search_shape(name, 0, 0, nullptr), 0);

    struct Query {
      const char* ours;
      const char* where;
    };
    const Query queries[] = {
        {"CODE GT 50 AND NAME NE 'beta'", "CODE > 50 AND NAME <> 'beta'"},
        {"code le 10 or rate > 40", "CODE <= 10 OR RATE > 40"},
        {"NAME IN {'alpha','gamma'}", "NAME IN ('alpha','gamma')"},
        {"CODE IN {1->30, 77}", "(CODE >= 1 AND CODE <= 30) OR CODE = 77"},
        {"NOT ( CODE < 50 ) AND RATE * 2 >= 10", "NOT (CODE < 50) AND RATE * 2 >= 10"},
        {"NAME = 'delta' XOR CODE GE 90", "(NAME = 'delta') <> (CODE >= 90)"},
        {"CODE - 10 / 2 EQ 40", "CODE - 5 = 40"},
    };
    for (const Query& q : queries) {
      SCOPED_TRACE(q.ours);
      ASSERT_EQ(lyr_set_query(name, q.ours), 0);
      EXPECT_EQ(numbers_of(scan(name, {})), numbers_of(layertest::ogr_features(file, q.where)));
    }
    // A query with the window: both hold.
    ASSERT_EQ(lyr_set_query(name, "CODE GT 50"), 0);
    ASSERT_EQ(lyr_set_search_shape(name, kAreaIntersect, 0, shape_make(3, 5, ring)), 0);
    EXPECT_EQ(numbers_of(scan(name, {})),
              layertest::ogr_rows(file, name, "CODE > 50 AND ST_Intersects(geometry, BuildMbr(20, 30, 55, 70))"));
  }
}

TEST(ShapeSource, ChannelOperationsAndTheirAnswers) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  ASSERT_TRUE(layertest::write_shape(d, "pts",
                                     "WKT,NAME,DAY\n\"POINT (1 1)\",a,2024-01-31\n\"POINT (5 5)\",b,2020-02-02\n"
                                     "\"POINT (9 9)\",c,2019-03-03\n"));
  ASSERT_TRUE(layertest::write_shape(d, "multi", "WKT,N\n\"MULTIPOINT ((1 1),(2 2),(3 3))\",1\n"));
  ASSERT_TRUE(layertest::write_shape(
      d, "rings", "WKT,N\n\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(1 1,2 1,2 2,1 1),(5 5,6 5,6 6,5 5))\",1\n"));
  const std::string pts = d / "pts.shp";
  ASSERT_EQ(lyr_create("P", kShapeSource, pts, "", "point"), 0);
  EXPECT_EQ(lyr_create("p", kShapeSource, pts, "", "point"), -1) << "names differ only in case";
  EXPECT_EQ(lyr_create("L", kShapeSource, pts, "", "line"), -2) << "a point file holds no lines";
  EXPECT_EQ(lyr_create("N", kShapeSource, d / "none.shp", "", "point"), -2);

  int ch = 0, f = 0;
  ASSERT_EQ(lyr_search_open("P", {"NAME", "DAY", "nothing"}, ch), 0);
  std::vector<ItemDef> items;
  ASSERT_EQ(lyr_search_items(ch, items), 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].type, 5);
  EXPECT_EQ(items[1].type, 7);
  ItemValue v;
  EXPECT_EQ(lyr_search_get(ch, "NAME", v), -14) << "no feature current";
  EXPECT_EQ(lyr_search_put(ch, "NAME", 0, "x"), -14);
  ASSERT_EQ(lyr_search_first(ch, f), 0);
  EXPECT_EQ(lyr_search_get(ch, "DAY", v), 0);
  EXPECT_EQ(v.type, 7);
  EXPECT_EQ(v.number, 0);
  EXPECT_EQ(lyr_search_get(ch, "NONE", v), 1);
  EXPECT_EQ(lyr_search_put(ch, "NAME", 0, "x"), -14) << "not started for update";
  ASSERT_EQ(lyr_search_first_for_update(ch, f), 0);
  EXPECT_EQ(lyr_search_put(ch, "NAME", 0, "zz"), 0);
  ASSERT_EQ(lyr_search_get(ch, "NAME", v), 0);
  EXPECT_EQ(std::string(v.text, v.length), "zz");
  // Near a point: the query plays no part, and later scans stay near it.
  ASSERT_EQ(lyr_set_query("P", "NAME EQ 'c'"), 0);
  ASSERT_EQ(lyr_search_near(ch, 5.2, 4.9, 0.5, f), 0);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(lyr_search_next(ch, f), 1);
  EXPECT_EQ(lyr_search_next(ch, f), -14);
  ASSERT_EQ(lyr_search_first(ch, f), 0);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(lyr_search_close(ch), 0);
  EXPECT_EQ(lyr_search_first(ch, f), -1) << "a closed index";

  // A query that does not resolve selects nothing, and the scan says so.
  for (const char* q : {"NAME EQ ( 'a'", "NOPE = 3"}) {
    SCOPED_TRACE(q);
    vm::base::testing::MessageCapture cap;
    ASSERT_EQ(lyr_set_query("P", q), 0);
    int index = 0, g = 0;
    ASSERT_EQ(lyr_search_open("P", {}, index), 0);
    EXPECT_EQ(lyr_search_first(index, g), kQueryFailed);
    EXPECT_EQ(lyr_search_next(index, g), -14) << "no feature current";
    EXPECT_EQ(lyr_search_close(index), 0);
    EXPECT_TRUE(cap.contains("** SYNTAX ERROR **") || cap.contains("NOT FOUND")) << cap.text();
    // An export of the layer fails and leaves no file.
    EXPECT_EQ(lyr_write_shapefile("P", d / "out.shp", {}), kQueryFailed);
    EXPECT_FALSE(std::filesystem::exists(d / "out.shp"));
    EXPECT_FALSE(cap.contains("Cannot scan")) << "a failed first feature has no message of its own";
  }
  ASSERT_EQ(lyr_set_query("P", ""), 0);

  // Extents: of the file, then of what passes.
  LayerExtent e{};
  ASSERT_EQ(lyr_extent("P", e), 0);
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(e[3], 9);
  ASSERT_EQ(lyr_set_query("P", "NAME NE 'c'"), 0);
  ASSERT_EQ(lyr_extent("P", e), 0);
  EXPECT_EQ(e[2], 5);
  ASSERT_EQ(lyr_set_query("P", ""), 0);

  // A multipoint record is one point shape holding all its points; three
  // rings become a donut with the first point after the second and third.
  ASSERT_EQ(lyr_create("M", kShapeSource, d / "multi.shp", "", "point"), 0);
  ShapeRef s;
  ASSERT_EQ(lyr_feature_shape("M", 1, s), 0);
  EXPECT_EQ(s->type, 1);
  EXPECT_EQ(s->count, 3);
  ASSERT_EQ(lyr_create("R", kShapeSource, d / "rings.shp", "", "polygon"), 0);
  ASSERT_EQ(lyr_feature_shape("R", 1, s), 0);
  EXPECT_EQ(s->type, 4);
  EXPECT_EQ(s->count, 13 + 2);
  EXPECT_EQ(s->outer_count, 5);
  EXPECT_EQ(s->points[2 * 9], s->points[0]);
  EXPECT_EQ(s->points[2 * 14], s->points[0]);
  EXPECT_EQ(lyr_feature_shape("R", 2, s), -3);

  // The description and item listing.
  std::string text;
  EXPECT_EQ(shpsrc_describe(d / "rings.shp", text), 0);
  EXPECT_EQ(text, "----PD-- 2D");
  EXPECT_EQ(shpsrc_describe(d / "none.shp", text), 1);
  std::vector<std::string> lines;
  auto old = vm::base::set_report_sink([&](std::string_view l) {
    lines.emplace_back(l);
    return 0;
  });
  shpsrc_list_items(pts);
  vm::base::set_report_sink(old);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "NAME                                      TYPE");
  EXPECT_EQ(lines[3], "                                    NAME STRING[80]");
  EXPECT_EQ(lines[4], "                                     DAY DATE");
  EXPECT_EQ(lines[5], "") << "the closing blank line";
}

// Damaged files get the library's error as a message, never a crash.
TEST(ShapeSource, DamagedFilesGiveTheirErrors) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  ASSERT_TRUE(layertest::write_shape(d, "poly", layertest::random_csv(3, 5, 7)));
  const std::string base = d / "poly";
  ASSERT_EQ(lyr_create("G", kShapeSource, base + ".shp", "", "polygon"), 0);
  // Cut the index short after the layer was made: the scan's open fails.
  {
    auto x = testkit::read_bytes(base + ".shx");
    x.resize(x.size() - 3);
    testkit::write_bytes(base + ".shx", x);
    vm::base::testing::MessageCapture cap;
    int ch = 0;
    EXPECT_EQ(lyr_search_open("G", {}, ch), -13);
    lyr_search_close(ch);
    EXPECT_TRUE(cap.contains("SHAPE Error(6) File probably not shape file.")) << cap.text();
  }
  ASSERT_TRUE(layertest::write_shape(d, "poly2", layertest::random_csv(3, 5, 7)));
  const std::string base2 = d / "poly2";
  ASSERT_EQ(lyr_create("G2", kShapeSource, base2 + ".shp", "", "polygon"), 0);
  // A damaged table: the attribute open fails.
  {
    auto b = testkit::read_bytes(base2 + ".dbf");
    b[4] = 0x7f;  // far more rows than the file holds
    testkit::write_bytes(base2 + ".dbf", b);
    vm::base::testing::MessageCapture cap;
    std::vector<ItemDef> items;
    EXPECT_EQ(lyr_items("G2", items), -13);
    EXPECT_TRUE(cap.contains("SHAPE Error(16) dBASE file has bad header.")) << cap.text();
  }
  // A part start past the points of record 1: that record cannot be read.
  ASSERT_TRUE(layertest::write_shape(d, "poly3", layertest::random_csv(3, 5, 7)));
  const std::string base3 = d / "poly3";
  {
    auto b = testkit::read_bytes(base3 + ".shp");
    b[100 + 8 + 44] = 0x55;  // the first part start of record 1
    testkit::write_bytes(base3 + ".shp", b);
    ASSERT_EQ(lyr_create("G3", kShapeSource, base3 + ".shp", "", "polygon"), 0);
    vm::base::testing::MessageCapture cap;
    ShapeRef s;
    EXPECT_EQ(lyr_feature_shape("G3", 1, s), -23);
    EXPECT_TRUE(cap.contains("SHAPE Error(30) A part points beyond end of points.")) << cap.text();
    EXPECT_EQ(lyr_feature_shape("G3", 2, s), 0);
    // A scan ends at the record it cannot read.
    EXPECT_TRUE(numbers_of(scan("G3", {})).empty());
  }
  // A value that is no number, in a numeric column of record 1: the query
  // cannot read it, which ends the run after the library's error.
  ASSERT_TRUE(layertest::write_shape(d, "poly4", layertest::random_csv(3, 5, 7)));
  const std::string base4 = d / "poly4";
  {
    auto b = testkit::read_bytes(base4 + ".dbf");
    const int header = b[8] | (b[9] << 8), name_width = b[32 + 16];
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&b[64]), 4), "CODE");
    b[header + 1 + name_width] = 'z';
    b[header + 2 + name_width] = 'z';
    testkit::write_bytes(base4 + ".dbf", b);
    ASSERT_EQ(lyr_create("G4", kShapeSource, base4 + ".shp", "", "polygon"), 0);
    ASSERT_EQ(lyr_set_query("G4", "CODE GE 0"), 0);
    EXPECT_EXIT(reporting([] { scan("G4", {}); }), ::testing::ExitedWithCode(3),
                "SHAPE Error\\(25\\) Column value could not be converted(.|\n)*Illegal item type\\.");
  }
}

TEST(ShapeSource, SelectionExpressionsCompileAndFail) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  ASSERT_TRUE(layertest::write_shape(d, "t",
                                     "WKT,NAME,CODE,RATE\n\"POINT (0 0)\",A,1,1.5\n\"POINT (1 1)\",B,3,3.5\n"
                                     "\"POINT (2 2)\",F,5,5\n\"POINT (3 3)\",G,6,9\n\"POINT (4 4)\",Z,9,-2\n"));
  const std::string file = d / "t.shp";
  struct Case {
    const char* expr;
    int status;
    std::vector<int> rows;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"CODE IN {1->5, 9}", 0, {1, 2, 3, 5}, nullptr},
      {"RATE IN {1->5, 9}", 0, {1, 2, 3, 4}, nullptr},
      {"RATE IN {1->3, 9}", 0, {1, 4}, nullptr},
      {"NAME IN {'A'->'F'}", 0, {1, 2, 3}, nullptr},
      {".TRUE.", 0, {1, 2, 3, 4, 5}, nullptr},
      {".FALSE.", 0, {}, nullptr},
      {"NOT CODE GT 3", 0, {1, 2}, nullptr},
      {"LN RATE GT 1", 0, {2, 3, 4}, nullptr},  // the log of -2 leaves record 5 out
      {"WD NAME EQ 1", 0, {1, 2, 3, 4, 5}, nullptr},
      {"CODE / ( CODE - 3 ) GT 1", 0, {3, 4, 5}, "** ATTEMPTED DIVIDE BY ZERO **"},
      {"NAME CN 'Z' OR NAME LK 'G*'", 0, {4, 5}, nullptr},
      {"NAME EQ BOGUS", 0, {}, "** ITEM \"BOGUS\" NOT FOUND **"},
      {"NAME EQ 5ABC", 0, {}, "** ITEM \"5ABC\" NOT FOUND **"},
      {"{1->5} IN CODE", -1, {}, "** Bad IN Syntax **"},
      {"CODE IN {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21}",
       -1,
       {},
       "** More than 20 Elements in a List **"},
      {"CODE IN { '1' }", -1, {}, nullptr},
      {"   ", -1, {}, "** NOT AN EXPRESSION **"},
      {"CODE + 1", -2, {}, nullptr},
      {"^CODE EQ 1", -1, {}, nullptr},
      {"NAME EQ 'open", -1, {}, "** Unmatched quote in token **"},
      {"CODE EQ EQ 1", -1, {}, "** SYNTAX ERROR **"},
      {"NAME GT 1", -1, {}, "** ERROR - Wrong Item Type. Cannot perform operation. **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    vm::base::testing::MessageCapture cap;
    FeatureBits bits;
    bits.reset(5);
    int status = 99;
    const std::string e = c.expr;
    SHPSEL(vm::CFStr(file.c_str(), static_cast<int>(file.size())), -1, vm::CFStr(e.c_str(), static_cast<int>(e.size())),
           bits, status);
    EXPECT_EQ(status, c.status);
    std::vector<int> rows;
    for (int n = bits.next(1); n > 0; n = bits.next(n + 1)) rows.push_back(n);
    if (c.status == 0) {
      EXPECT_EQ(rows, c.rows);
    }
    if (c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    }
    if (std::string(c.expr) == "^CODE EQ 1") {
      EXPECT_TRUE(cap.messages().empty()) << "refused without a message: " << cap.text();
    }
  }
  // The constant tables are released after each selection: many
  // selections in a row do not run out of slots.
  for (int i = 0; i < 300; ++i) {
    FeatureBits bits;
    bits.reset(5);
    int status = 0;
    const std::string e = "CODE IN {" + std::to_string(i) + "->" + std::to_string(i + 1000) + "} AND NAME NE 'x" +
                          std::to_string(i) + "'";
    SHPSEL(vm::CFStr(file.c_str(), static_cast<int>(file.size())), -1, vm::CFStr(e.c_str(), static_cast<int>(e.size())),
           bits, status);
    ASSERT_EQ(status, 0) << i;
  }
  // So are those of expressions that fail to compile.
  for (int i = 0; i < 150; ++i) {
    FeatureBits bits;
    bits.reset(5);
    int status = 0;
    const std::string e = "NAME EQ 'v" + std::to_string(i) + "' AND AND";
    SHPSEL(vm::CFStr(file.c_str(), static_cast<int>(file.size())), -1, vm::CFStr(e.c_str(), static_cast<int>(e.size())),
           bits, status);
    ASSERT_EQ(status, -1) << i;
  }
  {
    FeatureBits bits;
    bits.reset(5);
    int status = 0;
    const std::string e = "NAME EQ 'B'";
    SHPSEL(vm::CFStr(file.c_str(), static_cast<int>(file.size())), -1, vm::CFStr(e.c_str(), static_cast<int>(e.size())),
           bits, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(bits.get(2));
  }
  // The fixed-width item listing keeps to its capacity.
  int count = 0, types[2], widths[2], status = 0;
  char n0[16], n1[16];
  vm::FStr names[2] = {vm::FStr(n0), vm::FStr(n1)};
  SHPIDF(vm::CFStr(file.c_str(), static_cast<int>(file.size())), 2, count, types, widths, names, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names[1].str(), "CODE");
}

// A one-element expression is valued on its own: a number, an item's
// value, a logical constant, and for a text constant or a text item the
// number of the string slot that holds the text.
TEST(ShapeSource, OneElementExpressionsGiveTheirValues) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  ASSERT_TRUE(layertest::write_shape(d, "t", "WKT,NAME,CODE\n\"POINT (0 0)\",A,7\n"));
  const std::string file = d / "t.shp";
  int ch = -1, status = 0, record = 0;
  SHPOPN(vm::CFStr(file.c_str(), static_cast<int>(file.size())), ch, status);
  ASSERT_EQ(status, 0);
  SHPFST(ch, record, status);
  ASSERT_EQ(status, 0);
  const auto value_of = [&](const std::string& e, int& type) {
    ElementList el{};
    int st = 0;
    SHPCMP(ch, vm::CFStr(e.c_str(), static_cast<int>(e.size())), el, type, st);
    EXPECT_EQ(st, 0) << e;
    double v = -1;
    SHPEVL(ch, el, v, st);
    EXPECT_EQ(st, 0) << e;
    SHPFRE(el);
    return v;
  };
  int type = 0;
  EXPECT_EQ(value_of("CODE", type), 7);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(value_of("2.5", type), 2.5);
  EXPECT_EQ(value_of(".TRUE.", type), 1);
  EXPECT_EQ(type, 2);
  const double text_slot = value_of("'abc'", type);
  EXPECT_EQ(type, 3);
  EXPECT_GE(text_slot, 1);
  const double name_slot = value_of("NAME", type);
  EXPECT_EQ(type, 3);
  ASSERT_GE(name_slot, 1);
  // The slot holds the record's text: a list of that text contains it.
  int list = 0;
  EXPECT_EQ(SHPLST("{'A'}", list), 0);
  EXPECT_EQ(SHPINL(list, 0, "A"), 1);
  EXPECT_EQ(SHPINL(list, 0, "B"), 0);
  SHPCLS(ch, status);
}

// The output side shares the source's initialised flag: before the source
// is initialised every output operation answers -2, closing included; once
// it is, a writer without an output file answers -3.
TEST(ShapeSource, OutputOperationsAnswerTwoUntilInitialised) {
  shpsrc_term();
  int status = 7;
  EXPECT_EQ(shpsrc_load_close(), -2);
  EXPECT_EQ(shpsrc_load_tic(0, 1, status), -2);
  EXPECT_EQ(shpsrc_load_attributes(0, 1), -2);
  EXPECT_EQ(status, 7);
  ASSERT_EQ(shpsrc_init(), 0);
  EXPECT_EQ(shpsrc_load_close(), 0);
  EXPECT_EQ(shpsrc_load_tic(0, 1, status), -3);
  shpsrc_term();
}

// A buffered search shape is weeded by a hundredth of the map's extent when
// the map has one, else by a tenth of the distance: a small bump of the
// search polygon survives the finer weeding only.
TEST(ShapeSource, BufferedSearchWeedsByTheMapExtent) {
  if (!layertest::have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
  testkit::TempDir d;
  Manager m;
  ASSERT_TRUE(layertest::write_shape(d, "pts", "WKT,N\n\"POINT (50 124)\",1\n\"POINT (50 50)\",2\n"));
  ASSERT_EQ(lyr_create("P", kShapeSource, d / "pts.shp", "", "point"), 0);
  const double bumped[] = {0, 0, 0, 100, 50, 107, 100, 100, 100, 0, 0, 0};
  struct Case {
    double extent[4];
    std::vector<int> found;
  } cases[] = {{{0, 0, 0, 0}, {1, 2}}, {{0, 0, 1000, 500}, {2}}};
  prj::PRJOFF(1);
  prj::PRJOFF(2);  // no projection pair
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k) prj::set_map_setting(9 + k, c.extent[k]);
    ASSERT_EQ(lyr_set_search_shape("P", kAreaIntersect, 20, shape_make(3, 6, bumped)), 0);
    EXPECT_EQ(numbers_of(scan("P", {})), c.found) << c.extent[2];
  }
  for (int k = 0; k < 4; ++k) prj::set_map_setting(9 + k, 0);
}
