// The VPF directory tree of an export: path components, directory creation,
// the header table definitions and the SET statements of the header tables.
#include "vpf_tree.hpp"

#include <gtest/gtest.h>

#include "header_tables.hpp"

#include "mero_fixture.hpp"

#include <filesystem>

#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_text.hpp"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using vm::base::testing::MessageCapture;

using merotest::stmt;

TEST(VpfTree, PathComponents) {
  struct Case {
    const char* path;
    const char* tile;
    Strings entries;
    int database_index, failed;
  } cases[] = {
      {"/tmp/o/db/lib/cov", "", {"cov", "lib", "db", "o", "tmp", "/"}, 2, 0},
      {"/tmp/o/db/lib/cov", "#", {"cov", "lib", "db", "o", "tmp", "/"}, 2, 0},
      {"/data/db/lib/cov", "f/j/hb", {"hb", "j", "f", "cov", "lib", "db", "data", "/"}, 5, 0},
      {"/tmp_mnt/db/lib/cov", "", {"cov", "lib", "db", "/"}, 2, 0},
      {"db/lib/cov", "", {"cov", "lib", "db"}, 2, 0},
      {"/one", "", {"one", "/"}, 2, -1},
      {"", "", {}, 2, -1},
  };
  for (const Case& c : cases) {
    const plx::vpf_path_split s = plx::split_vpf_path(c.path, c.tile);
    if (*c.path) {
      EXPECT_EQ(s.entries, c.entries) << c.path;
    }
    EXPECT_EQ(s.count, static_cast<int>(c.entries.size())) << c.path;
    if (*c.path) {
      EXPECT_EQ(s.database_index, c.database_index) << c.path;
    }
    EXPECT_EQ(s.failed, c.failed) << c.path;
  }
}

TEST(VpfTree, DirectoriesAreCreatedWithLegalNames) {
  testkit::TempDir dir("plx-tree-");
  MessageCapture cap;
  plx::vpf_path_split s = plx::split_vpf_path(dir / "out/db/lib/cov", "t1");
  ASSERT_EQ(s.failed, 0);
  EXPECT_EQ(plx::create_vpf_dirs(s.entries, s.count, s.database_index), 0);
  EXPECT_TRUE(fs::is_directory(dir / "out/db/lib/cov/t1"));
  for (const char* m : {" Create directory   : ", " Create VPF Database: ", " Create VPF Library : ",
                        " Create VPF Coverage: ", " Create VPF Tile    : "})
    EXPECT_TRUE(cap.contains(m)) << m << "\n" << cap.text();
  // A database name of nine characters: refused when new, taken when there.
  s = plx::split_vpf_path(dir / "out/ninechars/lib/cov", "");
  EXPECT_EQ(plx::create_vpf_dirs(s.entries, s.count, s.database_index), -1);
  EXPECT_TRUE(cap.contains(" Illegal VPF directory name: <ninechars>"));
  EXPECT_FALSE(fs::exists(dir / "out/ninechars"));
  fs::create_directories(dir / "out/ninechars");
  EXPECT_EQ(plx::create_vpf_dirs(s.entries, s.count, s.database_index), 0);
  EXPECT_TRUE(fs::is_directory(dir / "out/ninechars/lib/cov"));
  // A directory that cannot be made: a file is in its way.
  std::FILE* f = std::fopen((dir / "out/file").c_str(), "w");
  std::fclose(f);
  s = plx::split_vpf_path(dir / "out/file/lib/cov", "");
  EXPECT_EQ(plx::create_vpf_dirs(s.entries, s.count, s.database_index), -2);
}

TEST(VpfTree, HeaderDefinitions) {
  int st = 0;
  EXPECT_EQ(plx::header_def_str("VPF_LAT", st),
            "id=I,1,U,Row id,-,-,-,:library_name=T,8,P,Library name,-,-,-,:xmin=F,1,N,Westernmost Longitude,-,-,-,:"
            "ymin=F,1,N,Southernmost Latitude,-,-,-,:xmax=F,1,N,Easternmost Longitude,-,-,-,:"
            "ymax=F,1,N,Northernmost Latitude,-,-,-,:;");
  EXPECT_EQ(st, 0);
  // Every key gives a header the table library parses.
  testkit::TempDir dir("plx-tree-");
  for (const char* key :
       {"VPF_DHT", "VPF_LAT", "VPF_GRT", "VPF_LHT", "VPF_DQT", "FCS", "VPF_NARTBL", "MBR_SINGLE", "MBR_DOUBLE"}) {
    const std::string defs = plx::header_def_str(key, st);
    ASSERT_EQ(st, 0) << key;
    vpf::vpf_table_rec t = vpf::vpf_open_table(dir / "t", vpf::DISK, "w+b", std::string(";x;-;") + defs);
    EXPECT_TRUE(t.fp) << key;
    vpf::vpf_close_table(t);
  }
  const std::string cat = plx::header_def_str("VPF_CAT", st) + plx::header_def_str("VPF_CAT_TOL2", st);
  EXPECT_EQ(cat.back(), ':');
  EXPECT_NE(plx::header_def_str("VPF_CAT_TOL1", st).find("nodematch_stus= S,1,N,Node match status"), std::string::npos);
  EXPECT_NE(plx::header_def_str("VPF_DQT", st).find("attrib_complete=T,*,N,Attribute pompleteness percent"),
            std::string::npos);
  MessageCapture cap;
  EXPECT_EQ(plx::header_def_str("vpf_lat", st), "");
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("  Can not find VPF table definition string <vpf_lat>."));
  EXPECT_EQ(plx::build_def_str({"a=", "b", "", "c"}, st), "a=b");
}

TEST(VpfTree, SetStatementsOfHeaderTables) {
  testkit::TempDir dir("plx-tree-");
  int st = 0;
  vpf::vpf_table_rec lht =
      vpf::vpf_open_table(dir / "lht", vpf::DISK, "w+b", ";LHT;-;" + plx::header_def_str("VPF_LHT", st));
  ASSERT_TRUE(lht.fp);
  plx::ConvCtrl cc;
  cc.export_statements = {stmt(plx::kSet, {"lht", "LIBRARY_NAME", "newlib"}),
                          stmt(plx::kSet, {"LHT", " description ", "A library"}),
                          stmt(plx::kSet, {"LHT", "nosuch", "x"}),
                          stmt(plx::kSet, {"LHT", "ID", "5"}),
                          stmt(plx::kSet, {"DQT", "comments", "lib", "1"}),
                          stmt(plx::kSet, {"LHT", "scale", "x"}, 0)};
  const auto text = [&](const vpf::vpf_row& row, const char* col) {
    const int f = vpf::find_column(col, lht);
    return std::string(reinterpret_cast<const char*>(row[static_cast<std::size_t>(f)].value.data()));
  };
  for (bool existed : {false, true}) {
    MessageCapture cap;
    vpf::row_type row = vpf::row_alloc(lht);
    for (int f = 0; f < lht.nfields; ++f) vpf::null_table_element(f, row.get(), lht);
    EXPECT_EQ(plx::apply_header_sets("LHT", lht, row.get(), &cc, existed, -1), 0);
    EXPECT_EQ(text(*row, "library_name").substr(0, 6), existed ? "N/A   " : "newlib");
    EXPECT_EQ(text(*row, "description").substr(0, 9), "A library");
    EXPECT_TRUE(cap.contains("  SET: Can't find column <nosuch> in <LHT>"));
    EXPECT_TRUE(cap.contains("  SET LHT ID to 5 not allowed."));
    EXPECT_EQ(cap.contains("LHT table exists: discard SET LHT library_name newlib"), existed);
  }
  MessageCapture cap;
  EXPECT_EQ(plx::apply_header_sets("FCS", lht, nullptr, &cc, false, -1), -1);
  EXPECT_TRUE(cap.contains("  Can not use SET command on table <FCS>"));
  EXPECT_EQ(plx::apply_header_sets("FCS", lht, nullptr, nullptr, false, -1), 0);
  vpf::vpf_close_table(lht);

  // A DQT statement reaches the table of its level only.
  vpf::vpf_table_rec dqt =
      vpf::vpf_open_table(dir / "dqt", vpf::DISK, "w+b", ";DQT;-;" + plx::header_def_str("VPF_DQT", st));
  ASSERT_TRUE(dqt.fp);
  for (int level : {1, 3}) {
    vpf::row_type row = vpf::row_alloc(dqt);
    for (int f = 0; f < dqt.nfields; ++f) vpf::null_table_element(f, row.get(), dqt);
    plx::apply_header_sets("DQT", dqt, row.get(), &cc, false, level);
    const int f = vpf::find_column("comments", dqt);
    EXPECT_EQ((*row)[static_cast<std::size_t>(f)].count, level == 1 ? 3 : 0) << level;
  }
  vpf::vpf_close_table(dqt);
}

TEST(VpfTree, TheCatalogueTakesTheLevelACoverageStatesForItsOwnRow) {
  // Coverages exported one after another into one library: a SET CAT LEVEL
  // sets the level of the row the export adds, whether or not the
  // catalogue lists other coverages already; the row of a coverage listed
  // before keeps its level unless the export's own level is higher.
  testkit::TempDir dir("plx-cat-");
  const struct {
    const char* coverage;
    int level;        // the level the export finds
    const char* set;  // the level a SET CAT statement gives, or null
    int stored;       // the coverage's level in the catalogue afterwards
    bool discarded;   // the statement is reported as discarded
  } cases[] = {
      {"libref", 1, "2", 2, false},   // the first row of a new catalogue
      {"elev", 1, "2", 2, false},     // a new row of a catalogue that lists libref
      {"bnd", 3, nullptr, 3, false},  // no statement: the level found
      {"libref", 1, "1", 2, false},   // listed, not raised: the row stays
      {"elev", 3, "2", 3, true},      // listed and raised: the statement is not applied
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.coverage) + " " + std::to_string(c.level));
    plx::ConvCtrl cc;
    if (c.set) cc.export_statements = {stmt(plx::kSet, {"CAT", "level", c.set})};
    MessageCapture cap;
    ASSERT_EQ(plx::export_cat(dir / "nosuch", dir.path(), c.coverage, c.level, &cc, 0), 0);
    EXPECT_EQ(cap.contains("CAT table exist: discard SET CAT level"), c.discarded);
    vpf::vpf_table_rec cat = vpf::vpf_open_table(dir / "cat", vpf::DISK, "rb", "");
    ASSERT_EQ(cat.status, 1);
    const int name = vpf::find_column("coverage_name", cat), level = vpf::find_column("level", cat);
    int found = 0, stored = 0;
    for (int32_t r = 1; r <= cat.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, cat);
      ASSERT_TRUE(row);
      const auto& v = (*row)[static_cast<std::size_t>(name)].value;
      std::string n(v.begin(), v.end());
      while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.pop_back();
      if (n != c.coverage) continue;
      ++found;
      stored = vpf::table_element_as_int(level, row.get(), cat, 0);
    }
    vpf::vpf_close_table(cat);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(stored, c.stored);
  }
}

}  // namespace
