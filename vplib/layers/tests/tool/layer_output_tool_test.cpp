// Coverage layers written into shape files, coverage features through the
// shape-file output and the layer list file in a fresh run, through the
// layer tool run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../layer_fixture.hpp"
#include "../layer_output_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shpwrite.hpp"

using namespace vp;
using layertest::have_gdal;
using layertest::Manager;
using layertest::ogr_features;
using lyrouttest::expect_same_numbers;
using lyrouttest::kCoverages;
using lyrouttest::ogr_fields;

namespace {

// Runs layer scripts through the tool and checks what they leave on disk: shape files read back
// with ogrinfo, and layer list files restored by a second run. The helper writes the script into
// the temporary directory and runs the tool from there, so bare file names such as w.shp land
// where the tests look for them. Error output is merged into the normal output, so one string
// serves for both results and messages. A test that runs the tool more than once can give each
// script its own name. Layers live only as long as the process that made them, which is why the
// list file is needed to carry them from one run to the next.
testkit::Outcome vokdev(const testkit::TempDir& d, const std::string& script, const std::string& name = "script") {
  testkit::spit(d / name, script);
  return testkit::run_shell("cd '" + d.path() + "' && " + testkit::vokdev() + " lyr " + name + " 2>&1");
}

}  // namespace

// The tool prints each feature's shape and also exports the layers; both must give the same
// numbers, so the export is checked against the layer's own reading of the coverage. The failure
// cases then call the library directly, where the status codes can be seen.
TEST(LayerExport, CoverageLayersAndTheirFailures) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string wells = w / "ws/wells", parcels = w / "ws/parcels";
  // The order of the shape lines fixes the indexes used below: wells at 0 to 2, arcs at 3 to 7,
  // parcels at 8 and 9. Parcels are asked for as 2 and 3 because polygon 1 is the outside one.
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
  // The counts are asserted, not just expected, because the loops below index these vectors
  // without a check of their own.
  ASSERT_EQ(shapes.size(), 10u) << r.out;
  const auto w_out = ogr_features(d / "w.shp"), a_out = ogr_features(d / "a.shp"), p_out = ogr_features(d / "p.shp");
  ASSERT_EQ(w_out.size(), 3u);
  ASSERT_EQ(a_out.size(), 5u);
  ASSERT_EQ(p_out.size(), 2u) << "the outside polygon is not a feature of the layer";
  for (int i = 0; i < 3; ++i) expect_same_numbers(w_out[i].wkt, shapes[i], "well");
  for (int i = 0; i < 5; ++i) expect_same_numbers(a_out[i].wkt, shapes[3 + i], "arc");
  for (int i = 0; i < 2; ++i) expect_same_numbers(p_out[i].wkt, shapes[8 + i], "parcel");
  EXPECT_NE(p_out[0].wkt.find("),("), std::string::npos) << "the hole is a ring of its own: " << p_out[0].wkt;
  EXPECT_EQ(w_out[1].values, (std::vector<std::pair<std::string, std::string>>{{"area", "0.000000000"},
                                                                               {"perimeter", "0.000000000"},
                                                                               {"wells#", "2"},
                                                                               {"wells-id", "2"},
                                                                               {"name", "centre"},
                                                                               {"depth", "40"},
                                                                               {"rate", "-2.250000000"}}))
      << "item names are cut, lower-cased and keep their characters";
  EXPECT_EQ(p_out[1].values[0], (std::pair<std::string, std::string>{"owner", "jones"}));
  const auto fields = ogr_fields(d / "w.shp");
  ASSERT_EQ(fields.size(), 7u);
  // Counting from 0, field 4 follows area, perimeter, wells# and wells-id.
  EXPECT_EQ(fields[4], "name: String (12.0)");
  EXPECT_EQ(fields[5], "depth: Integer64 (11.0)");

  // Failures: no such layer, names that clash in their first 10
  // characters, no feature at all (no file is left behind).
  Manager m;
  EXPECT_EQ(lyr_write_shapefile("none", d / "x.shp", {}), -1);
  ASSERT_EQ(lyr_create("long", kCoverSource, w / "ws/long", "", "point"), 0);
  // With an empty item list the clash of names gives 21. Naming the single item MEASUREMENT1
  // further down succeeds on the same layer, since one name has nothing to clash with.
  EXPECT_EQ(lyr_write_shapefile("long", d / "long.shp", {}), 21);
  EXPECT_FALSE(std::filesystem::exists(d / "long.shp"));
  ASSERT_EQ(lyr_write_shapefile("long", d / "long.shp", {"MEASUREMENT1"}), 0);
  // The tool's layer of this name ended with its process, so it has to be created again here.
  ASSERT_EQ(lyr_create("wells", kCoverSource, wells, "", "point"), 0);
  // The query is valid but no well is that deep, so the export finds no feature and answers 1,
  // leaving neither the .shp nor the .dbf.
  ASSERT_EQ(lyr_set_query("wells", "DEPTH GT 1000"), 0);
  EXPECT_EQ(lyr_write_shapefile("wells", d / "empty.shp", {}), 1);
  EXPECT_FALSE(std::filesystem::exists(d / "empty.shp"));
  EXPECT_FALSE(std::filesystem::exists(d / "empty.dbf"));
}

// Takes the coverage straight to a shape file with cover2shp, without defining a layer, and covers
// nodes and tics as well as the three feature classes. Field names come out in upper case here
// (OWNER), while the layer export above gives them in lower case (owner).
TEST(ShapeOutput, CoverFeaturesNodesAndTicsGoThroughTheShapeFileOutput) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string parcels = w / "ws/parcels", wells = w / "ws/wells";
  const auto r =
      vokdev(d, "cover2shp " + parcels + " node n.shp\ncover2shp " + wells + " tic t.shp\ncover2shp " + parcels +
                    " polygon p.shp\ncover2shp " + parcels + " line a.shp\ncover2shp " + wells + " point w.shp\n");
  ASSERT_EQ(r.code, 0) << r.out;
  // Nodes: the first point of the arc when the node is its from-node,
  // else its last point.
  const auto nodes = ogr_features(d / "n.shp");
  ASSERT_EQ(nodes.size(), 5u);
  const char* const node_points[] = {"POINT (0 0)", "POINT (0 100)", "POINT (100 100)", "POINT (100 0)",
                                     "POINT (40 40)"};
  for (int i = 0; i < 5; ++i) expect_same_numbers(nodes[i].wkt, node_points[i], "node " + std::to_string(i + 1));
  EXPECT_EQ(nodes[2].values.front(), (std::pair<std::string, std::string>{"ARC_", "3"}));
  const auto tics = ogr_features(d / "t.shp");
  ASSERT_EQ(tics.size(), 3u);
  expect_same_numbers(tics[1].wkt, "POINT (100 0)", "tic 2");
  expect_same_numbers(tics[2].wkt, "POINT (100 100)", "tic 3");
  const auto polys = ogr_features(d / "p.shp");
  // Polygon 1, the outside, is left out, so index 0 is polygon 2 and index 1 is polygon 3.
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

// The first run defines the layers, prints them and saves the list; the second only restores the
// list and prints the same things. Queries, searches and filters must therefore all survive the
// file.
TEST(LayerListFile, SaveAndRestoreInAFreshRunGiveTheSameLayers) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string wells = w / "ws/wells", parcels = w / "ws/parcels";
  // The definitions are chosen to strain the file: a query long enough to be cut into pieces, a
  // search with a fractional distance, and a filter polygon with a hole. The wells filter ends its
  // numbers with 0, which turns the relation round: north lies outside the polygon from x 40 to
  // 100 and is still listed.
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
  // Whole outputs are compared, so a line printed by create, save or restore in only one of the
  // runs would fail the test too.
  EXPECT_EQ(again.out, first.out);
  EXPECT_NE(first.out.find("feature 1\nNAME=north"), std::string::npos) << first.out;

  // Cut short, or a text not ended within its field: refused with a
  // message, and the run's status says so.
  const std::string saved = testkit::slurp(d / "layers.lst");
  // The second cut below, 50 bytes into the second record, is a real cut only if the file is
  // longer than that.
  ASSERT_GT(saved.size(), 2u * kLayerListRecordSize);
  // The cuts fall one byte before the end of the first record, inside the second record, and 8
  // bytes before the end of the file.
  for (const std::size_t cut :
       {std::size_t{kLayerListRecordSize} - 1, std::size_t{kLayerListRecordSize} + 50, saved.size() - 8}) {
    testkit::spit(d / "cut.lst", saved.substr(0, cut));
    const auto r = vokdev(d, "restore cut.lst\n", "three");
    EXPECT_NE(r.code, 0) << cut;
    EXPECT_NE(r.out.find("damaged or cut short"), std::string::npos) << r.out;
  }
  std::string bad = saved;
  // The length stays as it was, so the refusal has to come from the unended name and not from a
  // short read.
  std::fill(bad.begin(), bad.begin() + 128, 'x');  // the name's field without its NUL
  testkit::spit(d / "bad.lst", bad);
  EXPECT_NE(vokdev(d, "restore bad.lst\n", "four").code, 0);
}

// A relation word that is no relation fails the line with a message, and
// the layer keeps no search or filter of it.
TEST(LayerSearch, AnUnknownRelationWordFailsTheLine) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::string create = "create wells 4 " + (w / "ws/wells") + " point\n";
  // One line fails in a search and one in a filter, as each takes its own relation word.
  for (const char* line : {"search wells AREA.INTERSEKT 0 POLYGON ((0 0, 60 0, 60 60, 0 60, 0 0))\n",
                           "filter wells NEAR 0 1 POLYGON ((0 0, 60 0, 60 60, 0 60, 0 0))\n"}) {
    const auto r = vokdev(d, create + line + "describe wells\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("vokdev lyr: unknown relation"), std::string::npos) << r.out;
  }
  // The same word spelt rightly but in lower case is accepted, so the failures above come from the
  // word itself and not from its case.
  const auto known = vokdev(d, create + "search wells area.intersect 0 POLYGON ((0 0, 60 0, 60 60, 0 60, 0 0))\n");
  EXPECT_EQ(known.code, 0) << known.out;
  // The relate command refuses an unknown relation as well; echo gives it a blank line on standard
  // input in place of a file.
  const auto relate = testkit::run_shell("echo | " + testkit::vokdev() + " lyr relate NOSUCH 0 1 2>&1");
  EXPECT_EQ(relate.code, 1) << relate.out;
}
