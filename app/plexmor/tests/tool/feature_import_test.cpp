// Feature tables of the real VPF library among the shared test data imported
// through vokrun: every feature class alone on its primitive lands in the
// attribute table of its kind, one record per arc, polygon, label or text,
// and its features count as many as the rows of the feature table that
// reach a primitive. Skipped when the data is absent.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "coverage_import.hpp"
#include "feature_import.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_relate.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const std::string kTile = "f/j/hb/1500";

using importtest::last_line;
using importtest::Table;
using importtest::vokrun;

// The primitive rows that relate to a row of the feature table (the outside
// face never does).
int related_rows(const std::string& cov_dir, const std::string& prim_dir, const char* prim,
                 const std::string& feature_class, const std::string& table, int tile_id) {
  std::string cov = cov_dir;
  vpf::fc_relate_chain chain = vpf::select_feature_class_relate(cov, feature_class, prim, table, 0);
  if (chain.nchain < 2) return -1;
  chain.table[0] = vpf::vpf_open_table(prim_dir + "/" + prim, vpf::DISK, "rb", "");
  int n = 0;
  for (int32_t j = 1; j <= chain.table[0].nrows; ++j) {
    if (std::string(prim) == "fac" && j == 1) continue;
    vpf::row_type row = vpf::fetch_row(j, chain.table[0]);
    if (row && vpf::relate_one_row(row.get(), chain, tile_id) > 0) ++n;
  }
  vpf::close_feature_class_relate(chain);
  return n;
}

class FeatureImport : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
    testkit::spit(dir_ / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    fs::create_directories(dir_ / "ws");
  }
  testkit::TempDir dir_{"plx-feat-"};
};

TEST_P(FeatureImport, AClassAloneOnItsPrimitiveFillsTheAttributeTableOfItsKind) {
  const std::string name = GetParam();
  const bool tiled = fs::exists(kLibrary / name / kTile);
  const std::string cov_dir = (kLibrary / name).string();
  const std::string prim_dir = tiled ? cov_dir + "/" + kTile : cov_dir;
  const std::string out = vokrun(dir_, {"VPFIMPORT", "COVER", prim_dir, "ws/" + name, dir_ / "imp.ccf", "0"});
  ASSERT_EQ(last_line(out), "status: AOK\n") << out;
  const std::string cov = dir_ / ("ws/" + name);
  ASSERT_TRUE(fs::is_directory(cov)) << out;
  int32_t tile_id = 0;
  vpf::extent_type extent{};
  if (tiled) vpf::tileref_id(kLibrary.string(), kTile, tile_id, extent);

  struct Kind {
    int type;
    const char* prim;
    int table_kind;
  };
  const bool points = vpf::vpfexist_in(prim_dir, "fac") && vpf::vpfexist_in(prim_dir, "end");
  int checked = 0;
  for (const Kind k : {Kind{1, "edg", 2}, Kind{2, "fac", 3}, Kind{3, "txt", 6}, Kind{4, "end", 1}}) {
    int32_t count = 0;
    const auto classes = vpf::feature_classes_of_type(kLibrary.string(), name, k.type, count);
    if (classes.size() != 1 || vpf::get_relationship_type(kLibrary.string(), name, classes[0]) != 1) continue;
    std::string table = vpf::feature_class_table(kLibrary.string(), name, classes[0]);
    table = fs::path(table).filename().string();
    const int want = related_rows(cov_dir, prim_dir, k.prim, classes[0], table, tile_id);
    ASSERT_GE(want, 0) << table;
    const std::string target = k.type == 4 && points ? cov + "pnt" : cov;
    const std::string sub = k.type == 3 ? fs::path(table).stem().string() : "";
    Table t(target, k.table_kind, sub);
    ASSERT_GT(t.ch, 0) << name << " kind " << k.table_kind << "\n" << out;
    std::string key_item = std::string(k.prim) + "_ID";
    for (char& c : key_item) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int features = 0;
    for (int r = 1; r <= t.nrec; ++r) {
      ASSERT_TRUE(t.get(r));
      // A feature reaches the record through its key to the primitive.
      const std::string key = t.text(key_item.c_str());
      ASSERT_NE(key, "<no item>") << table;
      if (std::stoll(key) > 0) ++features;
      // Arcs, polygons and points: cover number and cover id are the
      // record's own number.
      if (k.table_kind != 6) {
        const int id = plx::cover_id_item(k.table_kind);
        EXPECT_EQ(t.number(id), r) << table << " record " << r;
        EXPECT_EQ(t.number(id - 1), r) << table << " record " << r;
      }
    }
    EXPECT_EQ(features, want) << table;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // Each arc's user id is its AAT record's cover id.
  const int arcs = vm::arcopnC(cov.c_str(), 1, 1);
  if (arcs > 0) {
    auto a = std::make_unique<vm::ArcRecord>();
    for (int n = 1; n <= vm::arcrecC(arcs); ++n) {
      ASSERT_EQ(vm::arcrdrC(arcs, n, a.get()), 0);
      EXPECT_EQ(a->id, n);
    }
    vm::arcclsC(arcs);
  }
}

INSTANTIATE_TEST_SUITE_P(Coverages, FeatureImport, ::testing::Values("bnd", "elev", "phys", "libref", "tileref"));

TEST(FeatureImportNames, PlainNamesAndTheCoverIdItemOfEachKind) {
  struct Case {
    const char* name;
    bool plain;
  };
  for (const Case c : {Case{"roadl", true}, Case{"Road_2", true}, Case{"", false}, Case{"a.b", false},
                       Case{"a/b", false}, Case{"a b", false}, Case{"x'y", false}})
    EXPECT_EQ(plx::plain_table_name(c.name), c.plain) << c.name;
  const int items[][2] = {{1, 4}, {2, 7}, {3, 4}, {4, 3}, {6, 2}, {8, 2}, {11, 4}, {0, 0}, {7, 0}};
  for (const auto& k : items) EXPECT_EQ(plx::cover_id_item(k[0]), k[1]) << k[0];
  EXPECT_TRUE(plx::is_primitive_column("start_node", 2));
  EXPECT_TRUE(plx::is_primitive_column("RING_PTR", 11));
  EXPECT_FALSE(plx::is_primitive_column("RING_PTR", 2));
  EXPECT_FALSE(plx::is_primitive_column("F_CODE", 1));
}

// The connected nodes of a tile alone, without a feature class: the NAT has
// one record per node, up to the last node the edges hand out, and each
// record names its node and an arc that starts or ends there.
TEST(ConnectedNodes, TheNodeTableRunsToTheLastNodeWithAnArcAtEachNode) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-nat-"};
  fs::create_directories(dir / "ws");
  const std::string cov = dir / "ws/elev";
  const std::string cov_dir = (kLibrary / "elev").string();
  const std::string prim = cov_dir + "/" + kTile;
  int32_t tile_id = 0;
  vpf::extent_type extent{};
  ASSERT_EQ(vpf::tileref_id(kLibrary.string(), kTile, tile_id, extent), 0);
  vm::base::testing::MessageCapture cap;
  ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
  plx::edge_arc_map map;
  ASSERT_EQ(plx::import_primitives(prim.c_str(), cov.c_str(), tile_id, 1, map), 0);
  ASSERT_EQ(plx::import_primitives(prim.c_str(), cov.c_str(), tile_id, 5, map), 0);
  vpf::vpf_table_rec cnd = vpf::vpf_open_table(prim + "/cnd", vpf::DISK, "rb", "");
  ASSERT_EQ(cnd.status, 1);
  const int rows = cnd.nrows;
  vpf::vpf_close_table(cnd);
  // A driver count short of the nodes the edges made must not cut the table.
  ASSERT_EQ(plx::import_one2one_ftrtbl(cov_dir, kTile, nullptr, cov, nullptr, 5, 0, 1, map, tile_id, nullptr), 0)
      << cap.text();
  Table nat(cov, 4, "");
  ASSERT_GT(nat.ch, 0);
  EXPECT_EQ(nat.nrec, std::max(rows, map.last_node));
  const int arcs = vm::arcopnC(cov.c_str(), 1, 1);
  ASSERT_GT(arcs, 0);
  auto a = std::make_unique<vm::ArcRecord>();
  int with_arc = 0;
  for (int r = 1; r <= nat.nrec; ++r) {
    ASSERT_TRUE(nat.get(r));
    EXPECT_EQ(nat.number(2), r);
    const int arc = static_cast<int>(nat.number(1));
    if (arc == 0) continue;
    ++with_arc;
    ASSERT_EQ(vm::arcrdrC(arcs, arc, a.get()), 0) << arc;
    EXPECT_TRUE(a->fnode == r || a->tnode == r) << "node " << r << " arc " << arc;
  }
  vm::arcclsC(arcs);
  EXPECT_GT(with_arc, 0);
}

}  // namespace
