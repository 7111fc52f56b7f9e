// VPF paths, tiles and primitive records.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using namespace vpftest;
namespace fs = std::filesystem;

void make_db(const std::string& db) {
  fs::create_directories(db + "/lib/cov/n/a");
  make_table(db + "/dht", header("DHT", {}), {{"1"}});
  make_table(db + "/lat.", header("LAT", {}), {{"1"}});
}

TEST(VpfPaths, SplitIntoCoverageAndTile) {
  TempDir d;
  const std::string db = d / "db";
  make_db(db);
  struct Case {
    std::string path;
    int rc;
    std::string coverage, tile, message;
  };
  const Case cases[] = {
      {db + "/lib/cov", 0, db + "/lib/cov", "", ""},
      {db + "/lib/cov/", 0, db + "/lib/cov", "", ""},
      {db + "/lib/cov/n", 0, db + "/lib/cov", "n", ""},
      {db + "/lib/cov/n/a", 0, db + "/lib/cov", "n/a", ""},
      {db + "/lib", -2, "", "", "Insufficient VPF path name <vpf_database/lib/cover{/tile}>\n\t " + db + "/lib\n"},
      {db + "/lib/nothing", -1, "", "", " File or directory nothing doesn't exist.\n"},
      {d.path(), -3, "", "", "Failed to locate VPF database: " + d.path() + "\n"},
      {"", -1, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string cov = "x", tile = "y";
    int rc = 0;
    const std::string err = stderr_of([&] { rc = parse_vpf_path(c.path, cov, tile); });
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(cov, c.coverage);
    EXPECT_EQ(tile, c.tile);
    EXPECT_EQ(err, c.message);
  }
  EXPECT_TRUE(is_vpf_database(db));
  EXPECT_FALSE(is_vpf_database(db + "/lib"));
}

// A library with a tile reference coverage of two tiles.
struct TiledLibrary {
  TempDir dir;
  std::string lib = dir / "lib", tileref = dir / "lib/tileref";
  explicit TiledLibrary(const std::string& xmin_type = "R,1") {
    fs::create_directories(tileref);
    make_table(tileref + "/fcs", vpftest::fcs_header(), {{"1", "tileref", "tileref.aft", "fac_id", "fac", "id"}});
    make_table(tileref + "/tileref.aft", header("Tiles", {col("tile_name", "T,12"), col("fac_id", "I,1")}),
               {{"1", "E\\N\\A", "2"}, {"2", "w/s", "3"}});
    make_table(tileref + "/fbr",
               header("FBR", {col("xmin", xmin_type), col("ymin", "F,1"), col("xmax", "F,1"), col("ymax", "F,1")}),
               {{"1", "0", "0", "1", "1"}, {"2", "10.123456789", "20", "11", "21"}});
  }
};

TEST(VpfTiles, TileNamesMatchWithEitherSeparator) {
  TiledLibrary t;
  EXPECT_TRUE(has_tileref(t.lib));
  EXPECT_EQ(tile_name_key("e/n/a"), "E\\N\\A");
  struct Case {
    const char* name;
    int32_t tile;
    bool message;
  };
  // A name stored with the wrong separator is said at every look-up that
  // finds it, not only the first.
  const Case cases[] = {{"e/n/a", 1, false}, {"E/N/A", 1, false}, {"w/s", 2, true},
                        {"W/S", 2, true},    {"x/y", 0, false},   {"", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vm::base::testing::MessageCapture messages;
    int32_t tile = -1;
    extent_type e{9, 9, 9, 9};
    EXPECT_EQ(tileref_id(t.lib, c.name, tile, e), 0);
    EXPECT_EQ(tile, c.tile);
    EXPECT_EQ(messages.contains("Incorrect separator in tileref.aft, eg w/s, backslash should be used."), c.message);
    if (c.tile == 2) {
      EXPECT_DOUBLE_EQ(e[0], 10.123456789);
      EXPECT_DOUBLE_EQ(e[3], 21);
    }
    if (c.tile == 0) {
      EXPECT_EQ(e, (extent_type{0, 0, 0, 0}));
    }
  }
}

TEST(VpfTiles, BoundsOfAnotherTypeAreNotRead) {
  TiledLibrary t("I,1");
  int32_t tile = 0;
  extent_type e{};
  const std::string err = stderr_of([&] { EXPECT_EQ(tileref_id(t.lib, "w/s", tile, e), 0); });
  EXPECT_EQ(tile, 2);
  EXPECT_EQ(e, (extent_type{0, 0, 0, 0}));
  EXPECT_NE(err.find("tileref_id: XMIN, YMIN, XMAX, YMAX must be field type F or R"), std::string::npos);
  TempDir bare;
  EXPECT_EQ(stderr_of([&] { EXPECT_EQ(tileref_id(bare.path(), "w/s", tile, e), -1); }),
            "tileref_id: TILEREF coverage don't exist.\n");
  EXPECT_FALSE(has_tileref(bare.path()));
}

TEST(VpfTiles, FeatureTableOfAPrimitiveKind) {
  TempDir d;
  const std::string cov = d / "lib/cov";
  fs::create_directories(cov);
  make_table(cov + "/fcs", vpftest::fcs_header(),
             {{"1", "lakea", "lakea.aft", "fac_id", "fac", "id"},
              {"2", "roadl", "roadl.lft", "edg_id", "edg", "id"},
              {"3", "swampa", "swampa.aft", "fac_id", "fac", "id"}});
  std::string err = stderr_of([&] { EXPECT_EQ(primitive_feature_table(cov, FACE), cov + "/lakea.aft"); });
  EXPECT_EQ(err, "More than one feature class in coverage related to FAC.\n");
  stderr_of([&] { EXPECT_EQ(primitive_feature_table(cov, 2202), cov + "/lakea.aft"); });
  EXPECT_EQ(primitive_feature_table(cov, EDGE), cov + "/roadl.lft");
  err = stderr_of([&] { EXPECT_EQ(primitive_feature_table(cov, 7), ""); });
  EXPECT_EQ(err,
            "Feature class <7> not supported.\nFeature class <lakea> not supported.\n"
            "Feature class <roadl> not supported.\nFeature class <swampa> not supported.\n");
  int32_t n = 0;
  EXPECT_EQ(coverage_subclass_names(cov, FACE, n), (std::vector<std::string>{"lakea", "swampa"}));
  EXPECT_EQ(n, 2);
}

TEST(VpfPrimitives, EdgesInEitherByteOrder) {
  for (const char order : {'L', 'M'}) {
    SCOPED_TRACE(order);
    TempDir d;
    make_table(d / "edg",
               header("Edges", {col("start_node", "I,1"), col("end_node", "I,1"), col("right_face", "K,1"),
                                col("left_face", "I,1"), col("right_edge", "K,1"), col("left_edge", "S,1"),
                                col("coordinates", "Z,*")}),
               {{"1", "3", "4", "5^1^0", "6", "7^1^0", "8", "1^2^3|4^5^6|7^8^9"}}, order);
    vpf_table_rec t = vpf_open_table(d / "edg", DISK, "rb", "");
    edge_rec e = get_edge_rec(t, 1, [](double* x, double* y) {
      *x += 100;
      *y *= 2;
    });
    EXPECT_EQ(e.id, 1);
    EXPECT_EQ(e.start, 3);
    EXPECT_EQ(e.end, 4);
    EXPECT_EQ(e.right, 5);
    EXPECT_EQ(e.left, 6);
    EXPECT_EQ(e.rightfwd, 7);
    EXPECT_EQ(e.leftfwd, 0);  // a short column is no edge pointer
    EXPECT_EQ(e.dir, ' ');
    EXPECT_EQ(e.coord_type, 'Z');
    ASSERT_EQ(e.npts, 3);
    EXPECT_DOUBLE_EQ(edge_coord_first(e).x, 101);
    EXPECT_DOUBLE_EQ(edge_coord_next(e).y, 10);
    EXPECT_DOUBLE_EQ(edge_coord_next(e).x, 107);
    EXPECT_DOUBLE_EQ(edge_coord_next(e).x, 107);  // stays at the last point
    EXPECT_EQ(e.current_coordinate, 2);
    EXPECT_DOUBLE_EQ(edge_coord_at(-5, e).x, 101);
    EXPECT_DOUBLE_EQ(edge_coord_at(99, e).y, 16);
    vpf_close_table(t);
  }
}

TEST(VpfPrimitives, MissingAndOddColumns) {
  TempDir d;
  make_table(d / "edg", header("Edges", {col("end_node", "I,1"), col("coordinates", "T,*")}), {{"1", "4", "abc"}});
  vpf_table_rec t = vpf_open_table(d / "edg", DISK, "rb", "");
  edge_rec e;
  const std::string err = stderr_of([&] { e = get_edge_rec(t, 1, nullptr); });
  EXPECT_EQ(err, "Invalid coordinate type: T\n");
  EXPECT_EQ(e.start, 0);
  EXPECT_EQ(e.end, 4);
  EXPECT_EQ(e.right, 1);
  EXPECT_EQ(e.left, 1);
  EXPECT_EQ(e.rightfwd, 0);
  EXPECT_EQ(e.npts, 0);
  vpf_close_table(t);

  make_table(d / "end",
             header("Nodes", {col("containing_face", "X,1"), col("first_edge", "I,1"), col("coordinate", "B,1")}),
             {{"1", "", "9", "1.5^2.5"}});
  t = vpf_open_table(d / "end", DISK, "rb", "");
  const node_rec n = get_node_rec(t, 1, nullptr);
  EXPECT_EQ(n.id, 1);
  EXPECT_EQ(n.face, 0);
  EXPECT_EQ(n.first_edge, 9);
  EXPECT_DOUBLE_EQ(n.x, 1.5);
  EXPECT_DOUBLE_EQ(n.y, 2.5);
  vpf_close_table(t);

  make_table(d / "txt", header("Texts", {col("string", "T,*"), col("shape_line", "T,*")}), {{"1", "Austin", "x"}});
  t = vpf_open_table(d / "txt", DISK, "rb", "");
  const text_rec tx = get_text_rec(t, 1, nullptr);
  EXPECT_EQ(tx.string, "Austin");
  ASSERT_EQ(tx.npts, 1);
  EXPECT_DOUBLE_EQ(tx.coord[0].x, 1.7014117331926443e+38);
  EXPECT_DOUBLE_EQ(tx.coord[0].y, kFallbackCoordinate);
  vpf_close_table(t);

  make_table(d / "rng", header("Rings", {col("face_id", "I,1")}), {{"1", "2"}});
  t = vpf_open_table(d / "rng", DISK, "rb", "");
  ring_rec r;
  stderr_of([&] { r = get_ring_rec(t, 1); });
  EXPECT_EQ(r.id, 1);
  EXPECT_EQ(r.face, 2);
  EXPECT_EQ(r.edge, 0);  // the missing column is reported and reads as 0
  vpf_close_table(t);
}

TEST(VpfPrimitives, NextRecordsFollowTheFilePosition) {
  TempDir d;
  make_table(d / "fac", header("Faces", {col("ring_ptr", "I,1")}), {{"1", "1"}, {"2", "5"}});
  vpf_table_rec t = vpf_open_table(d / "fac", DISK, "rb", "");
  get_face_rec(t, 1);
  const face_rec f = next_face_rec(t);
  EXPECT_EQ(f.id, 2);
  EXPECT_EQ(f.ring, 5);
  EXPECT_EQ(next_face_rec(t).id, 0);  // past the end
  vpf_close_table(t);
}

}  // namespace
