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
#include "layer_output_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "vplib/layers/shpwrite.hpp"

using namespace vp;
using layertest::have_gdal;
using layertest::Manager;
using layertest::numbers;
using layertest::ogr_features;
using lyrouttest::expect_same_numbers;
using lyrouttest::kCoverages;
using lyrouttest::ogr_fields;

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
