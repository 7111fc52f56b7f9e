// Feature class relate chains: chains through join tables, tiles, triplet
// keys, thematic indexes on key columns, and schemas that loop.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using namespace vpftest;

// roadl.lft -> roadl.ljt -> edg, and edg -> roadl.lft; the join table's
// edge column is indexed.
struct Coverage {
  TempDir dir;
  std::string cov = dir.path();
  Coverage() {
    make_table(cov + "/fcs", vpftest::fcs_header(),
               {{"1", "roadl", "roadl.lft", "id", "roadl.ljt", "roadl_id"},
                {"2", "roadl", "roadl.ljt", "edg_id", "edg", "id"},
                {"3", "roadl", "edg", "id", "roadl.ljt", "edg_id"},
                {"4", "roadl", "roadl.ljt", "roadl_id", "roadl.lft", "id"},
                {"5", "bridgel", "bridgel.lft", "edg_id", "edg", "id"}});
    make_table(cov + "/roadl.lft", header("Roads", {col("tile_id", "S,1"), col("nam", "T,8")}),
               {{"1", "1", "main"}, {"2", "1", "side"}, {"3", "2", "far"}});
    make_table(cov + "/roadl.ljt", header("Road join", {col("roadl_id", "I,1"), col("edg_id", "I,1", "edg_id.lji")}),
               {{"1", "1", "10"}, {"2", "1", "11"}, {"3", "2", "12"}, {"4", "1", "10"}, {"5", "3", "0"}});
    make_table(cov + "/bridgel.lft", header("Bridges", {col("tile_id", "S,1"), col("edg_id", "K,1")}),
               {{"1", "1", "0^1^7"}, {"2", "1", "0^2^8"}});
    vpf_table_rec j = vpf_open_table(cov + "/roadl.ljt", DISK, "rb", "");
    create_thematic_indexes(j, nullptr);
    vpf_close_table(j);
  }
};

row_type start_row(const fc_relate_chain& c, int32_t n) { return read_row_at(n, c.table[0]); }

TEST(VpfRelate, ChainsThroughAJoinTable) {
  Coverage c;
  ASSERT_TRUE(std::filesystem::exists(c.cov + "/edg_id.lji"));
  std::string cov = c.cov + "  ";
  fc_relate_chain chain = select_feature_class_relate(cov, "roadl", "roadl.lft", "edg", 0);
  EXPECT_EQ(cov, c.cov);
  ASSERT_EQ(chain.nchain, 3);
  EXPECT_EQ(chain.relate_list[1].table2, "edg");
  EXPECT_EQ(chain.table[0].status, 1);
  EXPECT_EQ(chain.table[1].status, 1);
  EXPECT_EQ(chain.table[2].status, 0);  // primitives are not opened
  EXPECT_EQ(relate_one_row(start_row(chain, 1).get(), chain, 0), 10);
  EXPECT_EQ(relate_one_row(start_row(chain, 2).get(), chain, 0), 12);
  // The last table is not open: the list form gives nothing.
  EXPECT_TRUE(relate_row_list(start_row(chain, 1).get(), chain, 0).empty());
  // Another tile: nothing.
  EXPECT_EQ(relate_one_row(start_row(chain, 3).get(), chain, 1), 0);
  close_feature_class_relate(chain);
  EXPECT_EQ(chain.nchain, 0);

  // Backwards, from the edges to the roads, every road of an edge.
  fc_relate_chain back = select_feature_class_relate(cov, "roadl", "edg", "roadl.lft", 0);
  ASSERT_EQ(back.nchain, 3);
  vpf_row edge(1);  // an edge row: only its position matters for an ID key
  edge[0].count = 1;
  const int32_t id10 = 10;
  edge[0].value.assign(reinterpret_cast<const unsigned char*>(&id10),
                       reinterpret_cast<const unsigned char*>(&id10) + 4);
  vpf_table_rec fake;
  fake.nfields = 1;
  fake.header.resize(1);
  fake.header[0].name = "id";
  fake.header[0].type = 'I';
  fake.header[0].count = 1;
  back.table[0] = std::move(fake);
  EXPECT_EQ(relate_row_list(&edge, back, 0), (std::vector<int32_t>{1}));
  const int32_t k10 = 10;
  EXPECT_EQ(find_related_rows(&k10, back.table[1], "edg_id", 0), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(find_related_row(&k10, back.table[1], "edg_id", 0), 1);
  const int32_t k2 = 2;
  EXPECT_EQ(find_related_rows(&k2, back.table[1], "roadl_id", 0), (std::vector<int32_t>{3}));
  EXPECT_EQ(find_related_rows(&k2, back.table[1], "missing", 0), (std::vector<int32_t>{}));
  EXPECT_EQ(find_related_row(&k2, back.table[1], "ID", 0), 2);
  close_feature_class_relate(back);
}

// A table read whole into memory is searched as one on disk: its rows are
// in memory, its file closed.
TEST(VpfRelate, RelatedRowsOfATableInMemory) {
  Coverage c;
  const std::string path = c.cov + "/roadl.ljt";
  for (const int storage : {DISK, RAM}) {
    vpf_table_rec t = vpf_open_table(path, storage, "rb", "");
    ASSERT_EQ(t.status, 1);
    const int32_t k1 = 1, k3 = 3;
    EXPECT_EQ(find_related_rows(&k1, t, "roadl_id", 0), (std::vector<int32_t>{1, 2, 4})) << storage;
    EXPECT_EQ(find_related_row(&k3, t, "roadl_id", 0), 5) << storage;
    vpf_close_table(t);
  }
}

// Two tables that name one index file: it indexes one of them, and finds
// the rows of that one only; the other is searched row by row.
TEST(VpfRelate, AnIndexOfAnotherTableIsNotUsed) {
  Coverage c;
  make_table(c.cov + "/other.ljt", header("Other join", {col("roadl_id", "I,1"), col("edg_id", "I,1", "edg_id.lji")}),
             {{"1", "7", "12"}, {"2", "8", "10"}, {"3", "9", "10"}});
  vpf_table_rec t = vpf_open_table(c.cov + "/other.ljt", DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  const int32_t k10 = 10, k12 = 12;
  EXPECT_EQ(find_related_rows(&k10, t, "edg_id", 0), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(find_related_row(&k12, t, "edg_id", 0), 1);
  vpf_close_table(t);
  // The table the index names still finds its rows through it.
  vpf_table_rec j = vpf_open_table(c.cov + "/roadl.ljt", DISK, "rb", "");
  EXPECT_EQ(find_related_rows(&k10, j, "edg_id", 0), (std::vector<int32_t>{1, 4}));
  vpf_close_table(j);
}

TEST(VpfRelate, TripletKeysAndTiles) {
  Coverage c;
  std::string cov = c.cov;
  fc_relate_chain chain = select_feature_class_relate(cov, "bridgel", "bridgel.lft", "edg", 0);
  ASSERT_EQ(chain.nchain, 2);
  EXPECT_EQ(relate_one_row(start_row(chain, 1).get(), chain, 1), 7);
  // The triplet points into another tile.
  EXPECT_EQ(relate_one_row(start_row(chain, 2).get(), chain, 1), -2);
  close_feature_class_relate(chain);
}

// A chain through a join table whose triplet keys point into tiles: the
// start row's own key is kept whatever it is, but a triplet of another
// tile met further on relates to nothing.
TEST(VpfRelate, TripletsOfAnotherTileInAJoinTableRelateToNothing) {
  TempDir dir;
  const std::string cov = dir.path();
  make_table(cov + "/fcs", vpftest::fcs_header(),
             {{"1", "tunnell", "tunnel.lft", "id", "tunnel.ljt", "tunnel_id"},
              {"2", "tunnell", "tunnel.ljt", "part_id", "part.lft", "id"}});
  make_table(cov + "/tunnel.lft", header("Tunnels", {col("nam", "T,8")}), {{"1", "north"}, {"2", "south"}});
  make_table(cov + "/tunnel.ljt", header("Tunnel join", {col("tunnel_id", "I,1"), col("part_id", "K,1")}),
             {{"1", "1", "0^1^5"}, {"2", "1", "0^2^6"}, {"3", "2", "0^2^7"}});
  make_table(cov + "/part.lft", header("Pieces", {col("nam", "T,8")}),
             {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"}});
  std::string path = cov;
  fc_relate_chain chain = select_feature_class_relate(path, "tunnell", "tunnel.lft", "part.lft", 0);
  ASSERT_EQ(chain.nchain, 3);
  ASSERT_EQ(chain.table[2].status, 1);
  struct Case {
    int32_t row, tile;
    std::vector<int32_t> list;
    int32_t one;
  };
  const Case cases[] = {
      {1, 1, {5}, 5},  // one join row in the tile, one in another
      {2, 1, {}, -2},  // the only join row is in another tile
      {2, 2, {7}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " tile " << c.tile);
    EXPECT_EQ(relate_row_list(start_row(chain, c.row).get(), chain, c.tile), c.list);
    EXPECT_EQ(relate_one_row(start_row(chain, c.row).get(), chain, c.tile), c.one);
  }
  close_feature_class_relate(chain);
}

TEST(VpfRelate, ChainCountsAndLists) {
  Coverage c;
  vpf_table_rec fcs = vpf_open_table(c.cov + "/fcs", RAM, "rb", "");
  EXPECT_EQ(count_relate_matches("roadl.lft", "edg", "roadl", fcs), 1);
  EXPECT_EQ(count_relate_matches("roadl.ljt", "roadl.ljt", "roadl", fcs), 2);
  EXPECT_EQ(count_relate_matches("bridgel.lft", "fac", "bridgel", fcs), 0);
  EXPECT_EQ(set_cardinality(fcs_rows_from_table(fcs, "ROADL", "ROADL.LJT")), 2);
  EXPECT_EQ(fcs_next_relate_row(fcs, "roadl", "roadl.ljt", "roadl.lft"), 2);
  EXPECT_EQ(fcs_next_relate_row(fcs, "roadl", "nothing", "x"), -1);
  const std::vector<fcs_relate> list = fcs_relate_list("roadl", "roadl.lft", "edg", fcs, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(relate_list_has_table("roadl.ljt", list));
  EXPECT_FALSE(relate_list_has_table("ROADL.LJT", list));
  vpf_close_table(fcs);
  EXPECT_EQ(vpf_file_access(c.cov + "/fcs", 4), 0);
  EXPECT_EQ(vpf_file_access(c.cov + "/fcs", 3), -1);
  EXPECT_NE(vpf_file_access(c.cov + "/none", 0), 0);
}

TEST(VpfRelate, LoopingSchemasEnd) {
  TempDir d;
  // b.ljt joins to itself and the tables loop back; nothing reaches edg.
  make_table(d / "fcs", vpftest::fcs_header(),
             {{"1", "loop", "a.lft", "id", "b.ljt", "a_id"},
              {"2", "loop", "b.ljt", "id", "b.ljt", "b_id"},
              {"3", "loop", "b.ljt", "c_id", "c.ljt", "id"},
              {"4", "loop", "c.ljt", "b_id", "b.ljt", "id"},
              {"5", "loop", "c.ljt", "a_id", "a.lft", "id"}});
  vpf_table_rec fcs = vpf_open_table(d / "fcs", RAM, "rb", "");
  EXPECT_EQ(count_relate_matches("a.lft", "edg", "loop", fcs), 0);
  // The list ends where it meets a table again, without the end table.
  const std::vector<fcs_relate> list = fcs_relate_list("loop", "a.lft", "edg", fcs, 0);
  ASSERT_FALSE(list.empty());
  EXPECT_LE(list.size(), 5u);
  EXPECT_NE(list.back().table2, "edg");
  std::string start;
  EXPECT_FALSE(fcs_relate_path_exists("loop", "a.lft", "edg", 1, fcs, true, start));
  EXPECT_EQ(start, "a.lft");
  vpf_close_table(fcs);
}

TEST(VpfRelate, SchemaTableNamesStayInTheCoverage) {
  TempDir d;
  make_table(d / "fcs", vpftest::fcs_header(), {{"1", "evil", "../../etc/x.lft", "edg_id", "edg", "id"}});
  std::string cov = d.path();
  fc_relate_chain chain;
  const std::string err =
      stderr_of([&] { chain = select_feature_class_relate(cov, "evil", "../../etc/x.lft", "edg", 0); });
  EXPECT_NE(err.find("not a plain name"), std::string::npos);
  ASSERT_EQ(chain.nchain, 2);
  EXPECT_EQ(chain.table[0].status, 0);
  EXPECT_EQ(relate_one_row(nullptr, chain, 0), 0);
  close_feature_class_relate(chain);
  const std::string err2 =
      stderr_of([&] { chain = select_feature_class_relate(cov = d / "none", "evil", "a.lft", "edg", 0); });
  EXPECT_NE(err2.find("select_feature_class_relate::Error opening <"), std::string::npos);
  EXPECT_EQ(chain.nchain, 0);
}

}  // namespace
