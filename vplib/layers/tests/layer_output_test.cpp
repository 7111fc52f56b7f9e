// Layers written into shape files (read back by GDAL and shapelib's
// tools), coverage features through the shape-file output, and the layer
// list file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coverage_fixture.hpp"
#include "layer_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "vplib/layers/shpwrite.hpp"

using namespace vp;
using layertest::Manager;
using layertest::have_gdal;
using layertest::numbers;
using layertest::ogr_features;

namespace {

const std::string kCoverages = R"(workspace ws
coverage ws/wells precision=double
  tic 1 0 0
  tic 2 100 0
  tic 3 100 100
  bnd 0 0 100 100
  label 1 poly=0 : 10.125 10.5 0 0 0 0
  label 2 poly=0 : 50 50 0 0 0 0
  label 3 poly=0 : 90 20.000000001 0 0 0 0
  table pat
    item NAME C 12 12 -1
    item DEPTH I 4 5 -1
    item RATE F 8 12 3
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" DEPTH=120 RATE=1.5
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre" DEPTH=40 RATE=-2.25
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" DEPTH=75 RATE=0
coverage ws/parcels precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kParcelRings + layertest::kParcelOwners + R"(  table aat
    item KIND C 6 6 -1
    rec FNODE#=1 TNODE#=2 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=1 PARCELS-ID=1 KIND="west"
    rec FNODE#=2 TNODE#=3 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=2 PARCELS-ID=2 KIND="north"
    rec FNODE#=3 TNODE#=4 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=3 PARCELS-ID=3 KIND="east"
    rec FNODE#=4 TNODE#=1 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=4 PARCELS-ID=4 KIND="south"
    rec FNODE#=5 TNODE#=5 LPOLY#=3 RPOLY#=2 LENGTH=80 PARCELS#=5 PARCELS-ID=5 KIND="hole"
  table nat
    rec ARC#=1 PARCELS#=1 PARCELS-ID=1
    rec ARC#=1 PARCELS#=2 PARCELS-ID=2
    rec ARC#=3 PARCELS#=3 PARCELS-ID=3
    rec ARC#=3 PARCELS#=4 PARCELS-ID=4
    rec ARC#=5 PARCELS#=5 PARCELS-ID=5
coverage ws/long precision=double
  bnd 0 0 10 10
  label 1 poly=0 : 1 1 0 0 0 0
  table pat
    item MEASUREMENT1 I 4 5 -1
    item MEASUREMENT2 I 4 5 -1
    rec AREA=0 PERIMETER=0 LONG#=1 LONG-ID=1 MEASUREMENT1=1 MEASUREMENT2=2
)";

testkit::Outcome vokdev(const testkit::TempDir& d, const std::string& script, const std::string& name = "script") {
  testkit::spit(d / name, script);
  return testkit::run_shell("cd '" + d.path() + "' && " + std::string(VOK_BIN_DIR) + "/vokdev lyr " + name + " 2>&1");
}

// The field lines of `ogrinfo -so`: "name: Type (w.d)".
std::vector<std::string> ogr_fields(const std::string& file) {
  const auto r = testkit::run_shell("ogrinfo -ro -so -al '" + file + "' 2>&1");
  std::vector<std::string> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos || line.find(" (") == std::string::npos || line.back() != ')') continue;
    const std::string head = line.substr(0, colon);
    if (head.find(' ') != std::string::npos || head == "Extent") continue;
    out.push_back(line);
  }
  return out;
}

void expect_same_numbers(const std::string& got, const std::string& want, const std::string& what) {
  const auto a = numbers(got), b = numbers(want);
  ASSERT_EQ(a.size(), b.size()) << what << "\n" << got << "\n" << want;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << what << " number " << i;
}

}  // namespace

TEST(LayerExport, ShapeFileLayersComeBackWithTheSameFeaturesAndColumns) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr, ogrinfo) is not installed";
  testkit::TempDir d;
  Manager m;
  const char* kinds[] = {"", "point", "line", "polygon"};
  for (int kind = 1; kind <= 3; ++kind) {
    const std::string src = std::string("src") + kinds[kind];
    ASSERT_TRUE(layertest::write_shape(d, src, layertest::random_csv(kind, 25, 40u + kind)));
    ASSERT_EQ(lyr_create(src, kShapeSource, d / (src + ".shp"), "", kinds[kind]), 0);
    const std::string out = d / (src + "_out.shp");
    ASSERT_EQ(lyr_write_shapefile(src, out, {}), 0) << kinds[kind];
    const auto want = ogr_features(d / (src + ".shp"));
    const auto got = ogr_features(out);
    ASSERT_EQ(got.size(), want.size()) << kinds[kind];
    for (std::size_t i = 0; i < got.size(); ++i) {
      expect_same_numbers(got[i].wkt, want[i].wkt, std::string(kinds[kind]) + " feature " + std::to_string(i));
      ASSERT_EQ(got[i].values.size(), 3u);
      EXPECT_EQ(got[i].values[0].second, want[i].values[0].second);
      EXPECT_DOUBLE_EQ(std::atof(got[i].values[1].second.c_str()), std::atof(want[i].values[1].second.c_str()));
      EXPECT_NEAR(std::atof(got[i].values[2].second.c_str()), std::atof(want[i].values[2].second.c_str()), 1e-9);
    }
    // The columns: the items' names (10 characters, lower case) with the
    // types and widths of their item types.
    std::vector<ItemDef> items;
    ASSERT_EQ(lyr_items(src, items), 0);
    std::vector<std::string> expected;
    for (const ItemDef& it : items) {
      std::string n = it.name.substr(0, 10);
      for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const char* type[] = {"", "Integer (6.0)", "Integer64 (11.0)", "Real (14.6)", "Real (19.9)"};
      expected.push_back(n + ": " + (it.type == 5 ? "String (" + std::to_string(it.width) + ".0)" : type[it.type]));
    }
    EXPECT_EQ(ogr_fields(out), expected) << kinds[kind];
  }
  // Items by name, in the order given.
  ASSERT_EQ(lyr_write_shapefile("srcpoint", d / "two.shp", {"RATE", "NAME"}), 0);
  const auto fields = ogr_fields(d / "two.shp");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].substr(0, 6), "rate: ");
  EXPECT_EQ(fields[1].substr(0, 6), "name: ");
  // shapelib's own tools read the file too.
  if (testkit::run_shell("command -v shpdump >/dev/null").code == 0) {
    const auto r = testkit::run_shell("shpdump '" + (d / "srcpolygon_out.shp") + "' | grep -c 'Shape:'");
    EXPECT_EQ(std::atoi(r.out.c_str()), 25);
    const auto t = testkit::run_shell("dbfdump '" + (d / "srcpoint_out.dbf") + "' | wc -l");
    EXPECT_EQ(std::atoi(t.out.c_str()), 26);
  } else {
    std::printf("shapelib's shpdump and dbfdump are not installed: their checks are skipped\n");
  }
}

TEST(LayerExport, CoverageLayersAndTheirFailures) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string wells = w / "ws/wells", parcels = w / "ws/parcels";
  const std::string script = "create wells 4 " + wells + " point\ncreate arcs 4 " + parcels +
                             " line\ncreate parcels 4 " + parcels + " polygon\n" +
                             "export wells w.shp\nexport arcs a.shp\nexport parcels p.shp OWNER AREA\n"
                             "shape wells 1\nshape wells 2\nshape wells 3\n"
                             "shape arcs 1\nshape arcs 2\nshape arcs 3\nshape arcs 4\nshape arcs 5\n"
                             "shape parcels 2\nshape parcels 3\n";
  const auto r = vokdev(d, script);
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<std::string> shapes;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (line.find('(') != std::string::npos) shapes.push_back(line);
  ASSERT_EQ(shapes.size(), 10u) << r.out;
  const auto w_out = ogr_features(d / "w.shp"), a_out = ogr_features(d / "a.shp"), p_out = ogr_features(d / "p.shp");
  ASSERT_EQ(w_out.size(), 3u);
  ASSERT_EQ(a_out.size(), 5u);
  ASSERT_EQ(p_out.size(), 2u) << "the outside polygon is not a feature of the layer";
  for (int i = 0; i < 3; ++i) expect_same_numbers(w_out[i].wkt, shapes[i], "well");
  for (int i = 0; i < 5; ++i) expect_same_numbers(a_out[i].wkt, shapes[3 + i], "arc");
  for (int i = 0; i < 2; ++i) expect_same_numbers(p_out[i].wkt, shapes[8 + i], "parcel");
  EXPECT_NE(p_out[0].wkt.find("),("), std::string::npos) << "the hole is a ring of its own: " << p_out[0].wkt;
  EXPECT_EQ(w_out[1].values, (std::vector<std::pair<std::string, std::string>>{
                                 {"area", "0.000000000"}, {"perimeter", "0.000000000"}, {"wells#", "2"}, {"wells-id", "2"},
                                 {"name", "centre"}, {"depth", "40"}, {"rate", "-2.250000000"}}))
      << "item names are cut, lower-cased and keep their characters";
  EXPECT_EQ(p_out[1].values[0], (std::pair<std::string, std::string>{"owner", "jones"}));
  const auto fields = ogr_fields(d / "w.shp");
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[4], "name: String (12.0)");
  EXPECT_EQ(fields[5], "depth: Integer64 (11.0)");

  // Failures: no such layer, names that clash in their first 10
  // characters, no feature at all (no file is left behind).
  Manager m;
  EXPECT_EQ(lyr_write_shapefile("none", d / "x.shp", {}), -1);
  ASSERT_EQ(lyr_create("long", kCoverSource, w / "ws/long", "", "point"), 0);
  EXPECT_EQ(lyr_write_shapefile("long", d / "long.shp", {}), 21);
  EXPECT_FALSE(std::filesystem::exists(d / "long.shp"));
  ASSERT_EQ(lyr_write_shapefile("long", d / "long.shp", {"MEASUREMENT1"}), 0);
  ASSERT_EQ(lyr_create("wells", kCoverSource, wells, "", "point"), 0);
  ASSERT_EQ(lyr_set_query("wells", "DEPTH GT 1000"), 0);
  EXPECT_EQ(lyr_write_shapefile("wells", d / "empty.shp", {}), 1);
  EXPECT_FALSE(std::filesystem::exists(d / "empty.shp"));
  EXPECT_FALSE(std::filesystem::exists(d / "empty.dbf"));
}

TEST(ShapeOutput, CoverFeaturesNodesAndTicsGoThroughTheShapeFileOutput) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string parcels = w / "ws/parcels", wells = w / "ws/wells";
  const auto r = vokdev(d, "cover2shp " + parcels + " node n.shp\ncover2shp " + wells + " tic t.shp\ncover2shp " +
                               parcels + " polygon p.shp\ncover2shp " + parcels + " line a.shp\ncover2shp " + wells +
                               " point w.shp\n");
  ASSERT_EQ(r.code, 0) << r.out;
  // Nodes: the first point of the arc when the node is its from-node,
  // else its last point.
  const auto nodes = ogr_features(d / "n.shp");
  ASSERT_EQ(nodes.size(), 5u);
  const char* const node_points[] = {"POINT (0 0)", "POINT (0 100)", "POINT (100 100)", "POINT (100 0)", "POINT (40 40)"};
  for (int i = 0; i < 5; ++i) expect_same_numbers(nodes[i].wkt, node_points[i], "node " + std::to_string(i + 1));
  EXPECT_EQ(nodes[2].values.front(), (std::pair<std::string, std::string>{"ARC_", "3"}));
  const auto tics = ogr_features(d / "t.shp");
  ASSERT_EQ(tics.size(), 3u);
  expect_same_numbers(tics[1].wkt, "POINT (100 0)", "tic 2");
  expect_same_numbers(tics[2].wkt, "POINT (100 100)", "tic 3");
  const auto polys = ogr_features(d / "p.shp");
  ASSERT_EQ(polys.size(), 2u);
  expect_same_numbers(polys[0].wkt, "POLYGON ((0 0,0 100,100 100,100 0,0 0),(40 40,40 60,60 60,60 40,40 40))",
                      "polygon 2 with its hole");
  EXPECT_EQ(polys[1].values.back(), (std::pair<std::string, std::string>{"OWNER", "jones"}));
  const auto arcs = ogr_features(d / "a.shp");
  ASSERT_EQ(arcs.size(), 5u);
  EXPECT_EQ(arcs[4].values.back(), (std::pair<std::string, std::string>{"KIND", "hole"}));
  const auto points = ogr_features(d / "w.shp");
  ASSERT_EQ(points.size(), 3u);
  expect_same_numbers(points[0].wkt, "POINT (10.125 10.5)", "label 1");
}

TEST(LayerListFile, SaveAndRestoreInAFreshRunGiveTheSameLayers) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string wells = w / "ws/wells", parcels = w / "ws/parcels";
  const std::string layers = "create wells 4 " + wells + " point\ncreate parcels 4 " + parcels + " polygon\n" +
                             "query wells DEPTH GT 50 AND NAME NE 'none at all, a query long enough to be cut into "
                             "pieces when it is described'\n"
                             "search wells AREA.INTERSECT 2.5 POLYGON ((0 0, 60 0, 60 60, 0 60, 0 0))\n"
                             "filter wells CENTROID.IN.POLYGON 0 0 POLYGON ((40 0, 40 100, 100 100, 100 0))\n"
                             "filter parcels CONTAINED.BY 0.125 1 POLYGON ((0 0,0 100,100 100,100 0,0 0),"
                             "(30 30,70 30,70 70,30 70,30 30))\n";
  const std::string look = "list\ndescribe wells\ndescribe parcels\nscan wells NAME\n";
  const auto first = vokdev(d, layers + look + "save layers.lst\n", "one");
  ASSERT_EQ(first.code, 0) << first.out;
  const auto again = vokdev(d, "restore layers.lst\n" + look, "two");
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(again.out, first.out);
  EXPECT_NE(first.out.find("feature 1\nNAME=north"), std::string::npos) << first.out;

  // Cut short, or a text not ended within its field: refused with a
  // message, and the run's status says so.
  const std::string saved = testkit::slurp(d / "layers.lst");
  ASSERT_GT(saved.size(), 2u * kLayerListRecordSize);
  for (const std::size_t cut : {std::size_t{kLayerListRecordSize} - 1, std::size_t{kLayerListRecordSize} + 50,
                                saved.size() - 8}) {
    testkit::spit(d / "cut.lst", saved.substr(0, cut));
    const auto r = vokdev(d, "restore cut.lst\n", "three");
    EXPECT_NE(r.code, 0) << cut;
    EXPECT_NE(r.out.find("damaged or cut short"), std::string::npos) << r.out;
  }
  std::string bad = saved;
  std::fill(bad.begin(), bad.begin() + 128, 'x');  // the name's field without its NUL
  testkit::spit(d / "bad.lst", bad);
  EXPECT_NE(vokdev(d, "restore bad.lst\n", "four").code, 0);
}

TEST(LayerListFile, RecordsShapesAndCountsAgainstTheFile) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  Manager m;
  testkit::spit(d / "empty.lst", "");
  EXPECT_EQ(lyr_restore(d / "empty.lst"), 0);
  EXPECT_EQ(lyr_describe_file(d / "empty.lst"), 0);
  EXPECT_EQ(lyr_restore(d / "missing.lst"), -1);
  EXPECT_EQ(lyr_save(d / "none.lst"), 0);
  EXPECT_EQ(testkit::slurp(d / "none.lst").size(), 0u) << "no layers: an empty file";
  EXPECT_EQ(lyr_save(d / "no/such/dir/x.lst"), -1);

  ASSERT_EQ(lyr_create("wells", kCoverSource, w / "ws/wells", "", "point"), 0);
  const double ring[] = {0.1, 0.2, 10.3, 0.4, 10.5, 10.6, 0.7, 10.8};
  ASSERT_EQ(lyr_set_search_shape("wells", kAreaIntersect, 1.0 / 3, shape_make(3, 4, ring)), 0);
  ASSERT_EQ(lyr_set_filter_feature("wells", kCommonPoint, 2.0 / 7, "wells", 2, 0), 0);
  const LayerShape* before = nullptr;
  {
    int rel = 0, f = 0;
    double dist = 0;
    std::string other;
    lyr_get_search("wells", rel, dist, before, other, f);
  }
  const std::vector<double> points = before->points;
  ASSERT_EQ(lyr_save(d / "one.lst"), 0);
  EXPECT_EQ(lyr_restore(d / "one.lst"), 0) << "every name is taken";
  ASSERT_EQ(lyr_delete("wells"), 0);
  ASSERT_EQ(lyr_restore(d / "one.lst"), 1);
  int rel = 0, f = 0, truth = 1;
  double dist = 0;
  std::string other;
  const LayerShape* s = nullptr;
  ASSERT_EQ(lyr_get_search("wells", rel, dist, s, other, f), 0);
  EXPECT_EQ(dist, 1.0 / 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->points, points) << "bit for bit";
  ASSERT_EQ(lyr_get_filter("wells", rel, dist, s, truth, f, other), 0);
  EXPECT_EQ(truth, 0);
  EXPECT_EQ(dist, 2.0 / 7);
  EXPECT_EQ(f, 2);

  // A search shape whose point count reaches past the file is refused
  // before anything is allocated for it.
  std::string file = testkit::slurp(d / "one.lst");
  ASSERT_GT(file.size(), std::size_t{kLayerListRecordSize} + kLayerListShapeSize);
  std::string huge = file;
  const std::size_t count_at = kLayerListRecordSize + 4;
  huge[count_at] = 0x10;  // about 268 million points
  testkit::spit(d / "huge.lst", huge);
  ASSERT_EQ(lyr_delete("wells"), 0);
  EXPECT_EQ(lyr_restore(d / "huge.lst"), -2);
  std::string negative = file;
  negative[count_at] = static_cast<char>(0x80);
  testkit::spit(d / "negative.lst", negative);
  EXPECT_EQ(lyr_restore(d / "negative.lst"), -2);
  EXPECT_EQ(lyr_describe_file(d / "negative.lst"), -2);
  EXPECT_EQ(lyr_find("wells"), nullptr);

  // A layer whose coverage is gone is not restored.
  testkit::run_shell("rm -rf '" + (w / "ws/wells") + "'");
  EXPECT_EQ(lyr_restore(d / "one.lst"), 0);
}
