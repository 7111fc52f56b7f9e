// The layer tool on a SpatiaLite database: connect, list, create, scan,
// search, export and load a coverage, with GDAL reading the results.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../coverage_fixture.hpp"
#include "../layer_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

const std::string kSample = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2/texash";

// Counts occurrences by searching again one character after each hit, so overlapping ones count
// too: "aa" is found twice in "aaa".
int count_of(const std::string& text, const std::string& word) {
  int n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(DatabaseTool, ScriptsConnectListScanSearchExportAndLoad) {
  if (!layertest::have_gdal() || !std::filesystem::exists(kSample)) GTEST_SKIP() << "GDAL or the VMAP sample is absent";
  testkit::TempDir dir("vok-dbtool-");
  const std::string db = dir / "s.sqlite";
  // GDAL, not the tool, makes the database, so the tool has to read a table it did not write.
  ASSERT_EQ(testkit::run_shell("ogr2ogr -f SQLite -dsco SPATIALITE=YES -nln buildp '" + db + "' 'gltp:/vrf" + kSample +
                               "' 'buildp@pop(*)_point' 2>&1")
                .code,
            0);
  // The text is split around the shared well labels. The three records name wells 1 to 3, which is
  // where the 3 in the feature count below comes from.
  vmfix::TempWorkspace w(R"(workspace ws
coverage ws/wells precision=double
  bnd 0 0 100 100
)" + layertest::kWellLabels +
                         R"(  table pat
    item NAME C 12 12 -1
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north"
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre"
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east"
)");
  ASSERT_TRUE(w.ok()) << w.error();
  // The order fixes the counts: bld is scanned before the search is set, giving every building,
  // and again after it, giving those in the box. The export follows the search, so it writes the
  // box's buildings only. The wells table must exist before the layer wl is created on it and
  // loaded.
  const std::string script = "connect spatialite " + db + " - -\n" + "layers " + db + "\n" + "columns buildp\n" +
                             "create bld 1 buildp point\n" + "scan bld nam\n" +
                             "search bld AREA.INTERSECT 0 POLYGON((-97.7 31.1,-97.55 31.1,-97.55 31.25,-97.7 31.25,"
                             "-97.7 31.1))\n" +
                             "scan bld\n" + "export bld " + dir.path() + "/bld.shp nam\n" + "newlayer " + db +
                             " wells " + (w / "ws/wells") + " point 0.001\n" + "create wl 1 wells point\n" +
                             "load wl " + (w / "ws/wells") + " point\n" + "scan wl NAME\n";
  testkit::spit(dir / "s.lyr", script);
  const auto r = testkit::run_shell(testkit::vokdev() + " lyr '" + (dir / "s.lyr") + "' 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.rfind("buildp\n", 0), 0u) << "the layers first: " << r.out;
  EXPECT_NE(r.out.find("nam STRING[64]"), std::string::npos) << r.out;
  // ogrinfo prints one OGRFeature( heading for each feature, so counting that text counts the
  // rows.
  const int all = count_of(testkit::run_shell("ogrinfo -ro -q '" + db + "' buildp 2>&1").out, "OGRFeature(");
  // The -spat values are xmin, ymin, xmax and ymax of the same rectangle as the search polygon in
  // the script.
  const auto inside = testkit::run_shell("ogrinfo -ro -q '" + db + "' buildp -spat -97.7 31.1 -97.55 31.25 2>&1").out;
  // Every building once with its name, then those of the box, then the wells.
  EXPECT_EQ(count_of(r.out, "feature "), all + count_of(inside, "OGRFeature(") + 3) << r.out;
  EXPECT_EQ(static_cast<int>(layertest::ogr_features(dir / "bld.shp").size()), count_of(inside, "OGRFeature("));
  EXPECT_NE(r.out.find("NAME=east"), std::string::npos) << r.out;
  const auto wells = testkit::run_shell("ogrinfo -ro -q '" + db + "' wells 2>&1").out;
  // Exactly one match fails both when the well is missing and when it was loaded twice.
  EXPECT_EQ(count_of(wells, "POINT (90 20)"), 1) << wells;
  EXPECT_EQ(count_of(wells, "NAME (String) = centre"), 1) << wells;
}
