// Thematic and gazetteer indexes: file layout, searches, row-id widths and
// byte order.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using namespace vpftest;

std::vector<int32_t> members(const vpf_bitset& s) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i <= s.size; ++i)
    if (set_contains(s, i)) out.push_back(i);
  return out;
}

std::string roads(const TempDir& d, char order = 'L') {
  const std::string p = d / "roadl.lft";
  make_table(p,
             header("Roads", {col("f_code", "T,5", "f_code.lti"), col("lanes", "S,1"), col("width", "F,1"),
                              col("len", "R,1"), col("edg_id", "I,1"), col("built", "D,1"), col("c", "T,1")}),
             {{"1", "AP030", "2", "7.5", "100.5", "10", "19990101", "b"},
              {"2", "AP050", "1", "3", "20", "11", "20000101", "a"},
              {"3", "AP030", "4", "7.5", "100.5", "12", "19990101", "b"},
              {"4", "BH140", "2", "-0", "0", "13", "20000101", "c"},
              {"5", "AP030", "2", "0", "5", "14", "19990101", "a"}},
             order);
  return p;
}

int32_t build(const std::string& table, const std::string& index, const std::string& column, int width = TIDX_SHORT) {
  std::string c = column, letters;
  return create_thematic_index('I', table, index, c, letters, width);
}

TEST(VpfThematicIndex, EveryColumnTypeSearchesToItsRows) {
  TempDir d;
  const std::string t = roads(d);
  const int32_t i10 = 10, i99 = 99;
  const int16_t s2 = 2;
  const float f75 = 7.5f, fzero = 0.0f;
  const double r1005 = 100.5;
  struct Case {
    const char* column;
    const void* key;
    int32_t entries;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {
      {"f_code", "AP030", 3, {1, 3, 5}},
      {"f_code", "BH140", 3, {4}},
      {"f_code", "XX999", 3, {}},
      {"lanes", &s2, 3, {1, 4, 5}},
      {"width", &f75, 3, {1, 3}},
      {"width", &fzero, 3, {4, 5}},
      {"len", &r1005, 4, {1, 3}},
      {"edg_id", &i10, 5, {1}},
      {"edg_id", &i99, 5, {}},
      {"built", "19990101000000.00000", 2, {1, 3, 5}},
      {"c", "a", 3, {2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const std::string idx = d / (std::string(c.column) + ".ati");
    EXPECT_EQ(build(t, idx, c.column), c.entries);
    const vpf_bitset found = search_thematic_index(idx, c.key);
    EXPECT_EQ(found.size, 5);
    EXPECT_EQ(members(found), c.rows);
    thematic_index_handle h = open_thematic_index(idx, false);
    EXPECT_EQ(members(search_open_thematic_index(h, c.key)), c.rows);
    close_thematic_index(h);
    thematic_index_handle disk = open_thematic_index(idx, true);
    EXPECT_EQ(members(search_open_thematic_index(disk, c.key)), c.rows);
    close_thematic_index(disk);
  }
}

TEST(VpfThematicIndex, FileLayout) {
  TempDir d;
  const std::string t = roads(d);
  const std::string idx = d / "f_code.lti";
  std::string column = "F_CODE", letters;
  ASSERT_EQ(create_thematic_index('I', t, idx, column, letters, TIDX_SHORT), 3);
  EXPECT_EQ(column, "f_code");
  const auto b = vpftest::read_bytes(idx);
  // 60-byte header, 3 entries of 5 + 8 bytes, one list of 3 two-byte ids.
  ASSERT_EQ(b.size(), 60u + 3 * 13 + 3 * 2);
  EXPECT_EQ(vpftest::first_word(idx, false), 60 + 3 * 13);
  EXPECT_EQ(b[12], 'I');
  EXPECT_EQ(b[13], 'T');
  EXPECT_EQ(b[18], 'S');
  EXPECT_EQ(std::string(b.begin() + 19, b.begin() + 31), "roadl.lft   ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[31])), "f_code");
  EXPECT_EQ(b[56], 'S');
  EXPECT_EQ(b[57] | b[58] | b[59], 0);
  // Sorted: AP030 (list of 3 at offset 99), AP050 (row 2), BH140 (row 4).
  EXPECT_EQ(std::string(b.begin() + 60, b.begin() + 65), "AP030");
  EXPECT_EQ(b[65], 99);
  EXPECT_EQ(b[69], 3);
  EXPECT_EQ(std::string(b.begin() + 73, b.begin() + 78), "AP050");
  EXPECT_EQ(b[78], 2);
  EXPECT_EQ(b[82], 0);
  EXPECT_EQ((std::vector<unsigned char>(b.begin() + 99, b.end())), (std::vector<unsigned char>{1, 0, 3, 0, 5, 0}));
}

TEST(VpfThematicIndex, EmptyTablesAndDistinctValues) {
  TempDir d;
  const std::string empty = d / "empty.lft";
  make_table(empty, header("None", {col("v", "I,1")}), {});
  EXPECT_EQ(build(empty, d / "v.lti", "v"), 0);
  EXPECT_EQ(std::filesystem::file_size(d / "v.lti"), 60u);
  const int32_t k = 1;
  EXPECT_EQ(members(search_thematic_index(d / "v.lti", &k)), std::vector<int32_t>{});
  // All distinct: no list area at all.
  const std::string t = roads(d);
  EXPECT_EQ(build(t, d / "e.lti", "edg_id"), 5);
  EXPECT_EQ(std::filesystem::file_size(d / "e.lti"), 60u + 5 * 12);
}

TEST(VpfThematicIndex, RowIdWidthFollowsRowCountAndRequest) {
  TempDir d;
  for (const int32_t rows : {32767, 32768}) {
    SCOPED_TRACE(rows);
    const std::string p = d / ("t" + std::to_string(rows));
    vpf_table_rec t = vpf_open_table(p, DISK, "wb", "L" + header("Many", {col("v", "S,1")}));
    row_type row = row_malloc_init(t);
    for (int32_t r = 1; r <= rows; ++r) {
      const int16_t v = static_cast<int16_t>(r % 2);
      put_table_element(0, row.get(), t, &r, 1);
      put_table_element(1, row.get(), t, &v, 1);
      ASSERT_GT(write_next_row(row.get(), t), 0);
    }
    vpf_close_table(t);
    EXPECT_EQ(build(p, p + ".s", "v", TIDX_SHORT), 2);
    EXPECT_EQ(build(p, p + ".l", "v", TIDX_LONG), 2);
    EXPECT_EQ(vpftest::read_bytes(p + ".s")[18], rows > 32767 ? 'I' : 'S');
    EXPECT_EQ(vpftest::read_bytes(p + ".l")[18], 'I');
    const int16_t one = 1;
    const vpf_bitset odd = search_thematic_index(p + ".s", &one);
    EXPECT_EQ(set_cardinality(odd), (rows + 1) / 2);
    EXPECT_TRUE(set_contains(odd, rows - (rows % 2 == 0)));
  }
}

TEST(VpfThematicIndex, TypeStatementsChooseTheIdWidth) {
  ConvCtrl ccf;
  ccf.export_flag = 1;
  ccf.export_statements = {{TIDX_TYPE, 1, {"all", "LONG"}},
                           {TIDX_TYPE, 1, {"f_code.lti", "SHORT"}},
                           {TIDX_TYPE, 0, {"edg_id.lti", "SHORT"}},
                           {TIDX_TYPE, 1, {"all", "SHORT"}}};
  EXPECT_EQ(tidx_index_type("f_code.lti", &ccf), TIDX_SHORT);
  EXPECT_EQ(tidx_index_type("F_CODE.LTI", &ccf), TIDX_SHORT);
  EXPECT_EQ(tidx_index_type("edg_id.lti", &ccf), TIDX_LONG);  // the statement is not valid
  EXPECT_EQ(tidx_index_type("other.lti", &ccf), TIDX_LONG);
  EXPECT_EQ(tidx_index_type("other.lti", nullptr), TIDX_SHORT);
  ccf.export_flag = 0;
  EXPECT_EQ(tidx_index_type("other.lti", &ccf), TIDX_SHORT);
}

TEST(VpfThematicIndex, TripletColumnsIndexTheirComponents) {
  TempDir d;
  const std::string p = d / "edg";
  make_table(p, header("Edges", {col("right_face", "K,1")}), {{"1", "7^1^30"}, {"2", "8^1^30"}, {"3", "7^2^31"}});
  struct Case {
    const char* column;
    int32_t key;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {
      {"right_face", 30, {1, 2}}, {"right_face\\e", 31, {3}}, {"RIGHT_FACE\\I", 7, {1, 3}}, {"right_face\\t", 2, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const std::string idx = d / "rf.lti";
    EXPECT_GT(build(p, idx, c.column), 0);
    EXPECT_EQ(vpftest::read_bytes(idx)[13], 'I');
    EXPECT_EQ(members(search_thematic_index(idx, &c.key)), c.rows);
  }
  const std::string err = vpftest::stderr_of([&] { EXPECT_EQ(build(p, d / "x.lti", "right_face\\q"), 0); });
  EXPECT_NE(err.find("vpftidx: < error in key column request >"), std::string::npos);
}

TEST(VpfThematicIndex, RefusedColumnsLeaveNoFile) {
  TempDir d;
  const std::string p = d / "edg";
  make_table(p, header("Edges", {col("coordinates", "C,*"), col("nam", "T,*"), col("nul", "X,1")}),
             {{"1", "1^2|3^4", "x", ""}});
  struct Case {
    const char* column;
    const char* message;
  };
  const Case cases[] = {{"coordinates", "Cannot make index on Coordinate Column"},
                        {"nam", "Cannot make bin index on variable length text column"},
                        {"nul", "Cannot make index on Null Column"},
                        {"missing", "Invalid column name (missing)"}};
  for (const Case& c : cases) {
    const std::string err = vpftest::stderr_of([&] { EXPECT_EQ(build(p, d / "i.lti", c.column), 0); });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 2);  // edg and its index
}

TEST(VpfThematicIndex, IndexesAreReadInTheirOwnTablesByteOrder) {
  TempDir big, little;
  const std::string tb = roads(big, 'M'), tl = roads(little, 'L');
  ASSERT_EQ(build(tb, big / "e.lti", "edg_id"), 5);
  ASSERT_EQ(vpftest::first_word(big / "e.lti", true), 60 + 5 * 12);
  // Touch a table of the other byte order, with the public setting at the
  // other order too, then search.
  vpf_set_byte_order(LEAST_SIGNIFICANT);
  vpf_table_rec t = vpf_open_table(tl, DISK, "rb", "");
  row_type r = read_row_at(1, t);
  vpf_close_table(t);
  ASSERT_EQ(vpf_byte_order(), LEAST_SIGNIFICANT);
  const int32_t k = 12;
  EXPECT_EQ(members(search_thematic_index(big / "e.lti", &k)), std::vector<int32_t>{3});
  // An index whose table is gone is read in the order its header fits.
  std::filesystem::remove(tb);
  vpf_set_byte_order(LEAST_SIGNIFICANT);
  EXPECT_EQ(members(search_thematic_index(big / "e.lti", &k)), std::vector<int32_t>{3});
}

TEST(VpfThematicIndex, UnsortedDirectoriesAreSearchedLinearly) {
  TempDir d;
  const std::string t = roads(d);
  const std::string idx = d / "f.lti";
  ASSERT_EQ(build(t, idx, "f_code"), 3);
  auto b = vpftest::read_bytes(idx);
  // Swap the first and last entries and clear the sort flag.
  std::vector<unsigned char> first(b.begin() + 60, b.begin() + 73);
  std::copy(b.begin() + 86, b.begin() + 99, b.begin() + 60);
  std::copy(first.begin(), first.end(), b.begin() + 86);
  b[56] = ' ';
  vpftest::write_bytes(idx, b);
  EXPECT_EQ(members(search_thematic_index(idx, "AP030")), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(members(search_thematic_index(idx, "BH140")), (std::vector<int32_t>{4}));
  thematic_index_handle h = open_thematic_index(idx, false);
  EXPECT_EQ(members(search_open_thematic_index(h, "AP030")), (std::vector<int32_t>{1, 3, 5}));
  close_thematic_index(h);
}

TEST(VpfThematicIndex, DamagedIndexesAreRefused) {
  TempDir d;
  const std::string t = roads(d);
  const std::string idx = d / "f.lti";
  ASSERT_EQ(build(t, idx, "f_code"), 3);
  const auto good = vpftest::read_bytes(idx);
  struct Case {
    std::size_t at;
    unsigned char value;
  };
  // Type letters, an entry count past the file, a list offset past the file.
  const Case cases[] = {{12, 'Q'}, {13, 'K'}, {18, 'X'}, {56, 'x'}, {5, 9}, {65, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    auto b = good;
    b[c.at] = c.value;
    vpftest::write_bytes(idx, b);
    vpf_bitset r;
    vpftest::stderr_of([&] { r = search_thematic_index(idx, "AP030"); });
    EXPECT_EQ(set_cardinality(r), 0);
  }
  std::filesystem::remove(idx);
  const std::string err = vpftest::stderr_of([&] { search_thematic_index(idx, "AP030"); });
  EXPECT_NE(err.find("vpftidx: < No such index <"), std::string::npos);
}

TEST(VpfThematicIndex, CreationFromTheTableHeaderRefusesNamesOutsideTheDirectory) {
  TempDir d;
  const std::string p = d / "roadl.lft";
  make_table(p, header("Roads", {col("a", "I,1", "a.lti"), col("b", "I,1", "../b.lti")}), {{"1", "5", "6"}});
  vpf_table_rec t = vpf_open_table(p, DISK, "rb", "");
  const std::string err = vpftest::stderr_of([&] { create_thematic_indexes(t, nullptr); });
  vpf_close_table(t);
  EXPECT_TRUE(std::filesystem::exists(d / "a.lti"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(d.path()).parent_path() / "b.lti"));
  EXPECT_NE(err.find("../b.lti"), std::string::npos);
}

TEST(VpfGazetteerIndex, RowsCountFromOne) {
  TempDir d;
  const std::string p = d / "names";
  make_table(p, header("Names", {col("nam", "T,10")}),
             {{"1", "Austin"}, {"2", "Waco"}, {"3", "Temple"}, {"4", "Round Rock"}});
  const std::string idx = d / "nam.gti";
  std::string letters = "AOTW", column = "nam";
  EXPECT_EQ(create_thematic_index('G', p, idx, column, letters, TIDX_SHORT), 0);
  EXPECT_EQ(letters, "aotw");
  const auto b = vpftest::read_bytes(idx);
  EXPECT_EQ(b.size(), 60u + 4 * 9 + 4 * 1);
  EXPECT_EQ(b[12], 'G');
  EXPECT_EQ(b[56], ' ');
  struct Case {
    const char* query;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {{"a", {1, 2}},      {"AA", {1, 2}}, {"ta", {1}}, {"o", {2, 4}},
                        {"", {1, 2, 3, 4}}, {"w", {2}},     {"zw", {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(members(read_gazetteer_index(idx, c.query)), c.rows);
    EXPECT_EQ(members(search_thematic_index(idx, c.query)), c.rows);
    thematic_index_handle h = open_thematic_index(idx, false);
    EXPECT_EQ(members(search_open_thematic_index(h, c.query)), c.rows);
    close_thematic_index(h);
  }
  struct Bad {
    std::string table, index, column, letters;
    int result;
  };
  const Bad bad[] = {{"", idx, "nam", "a", -2},
                     {p, "", "nam", "a", -1},
                     {p, idx, "nam", "", -1},
                     {p, idx, "zzz", "a", -3},
                     {p, idx, "id", "a", -4}};
  for (Bad b2 : bad) EXPECT_EQ(create_gazetteer_index(b2.table, b2.index, b2.column, b2.letters), b2.result);
}

}  // namespace

namespace {

// An index whose file cannot be made says so with the file and the
// system's reason, and tells its caller; the table's indexes together do
// too.
TEST(ThematicIndex, AnIndexFileThatCannotBeMadeIsReportedAsUnwritten) {
  TempDir d;
  const std::string table = roads(d);
  const std::string index = d / "nosuch/f_code.lti";
  std::string column = "f_code", letters;
  bool unwritten = false;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_thematic_index('I', table, index, column, letters, TIDX_SHORT, &unwritten), 0);
  testing::internal::GetCapturedStderr();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(unwritten);
  EXPECT_NE(said.find("Error: cannot write: No such file or directory: " + index + " (thematic index)"),
            std::string::npos)
      << said;
  // A column that cannot be indexed is no failure to write.
  column = "nosuch";
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_thematic_index('I', table, d / "x.lti", column, letters, TIDX_SHORT, &unwritten), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(unwritten);
  // The table's own indexes: written beside it; not where a folder takes
  // the index's name.
  vpf_table_rec t = vpf_open_table(table, DISK, "rb", "");
  ASSERT_EQ(t.status, 1);
  EXPECT_TRUE(create_thematic_indexes(t, nullptr));
  EXPECT_TRUE(std::filesystem::is_regular_file(d / "f_code.lti"));
  std::filesystem::remove(d / "f_code.lti");
  std::filesystem::create_directory(d / "f_code.lti");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(create_thematic_indexes(t, nullptr));
  testing::internal::GetCapturedStderr();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: cannot write: Is a directory: " + (d / "f_code.lti")),
            std::string::npos);
  vpf_close_table(t);
}

}  // namespace
