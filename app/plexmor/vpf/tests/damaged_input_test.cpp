// Damaged tables and indexes, one file per defect. The files are the seeds of
// the fuzz targets of the same readers (fuzz/seeds, fuzz/index_seeds), so a
// defect found once stays both a test and a starting point for the fuzzer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using vpftest::TempDir;

std::string seed_path(const char* folder, const char* name) {
  return std::string(VOK_SOURCE_DIR) + "/fuzz/" + folder + "/" + name;
}

// Writes a table seed (a 4-byte little-endian table length, the table, then
// its row index) as the two files the table fuzz target reads.
std::string unpack_table_seed(const TempDir& dir, const char* name) {
  const auto seed = vpftest::read_bytes(seed_path("seeds", name));
  EXPECT_GE(seed.size(), 4u);
  uint32_t n = 0;
  std::memcpy(&n, seed.data(), 4);
  n = std::min<uint32_t>(n, static_cast<uint32_t>(seed.size() - 4));
  const std::vector<unsigned char> table(seed.begin() + 4, seed.begin() + 4 + n);
  const std::vector<unsigned char> index(seed.begin() + 4 + n, seed.end());
  vpftest::write_bytes(dir / "t.tab", table);
  if (!index.empty()) vpftest::write_bytes(dir / "t.tax", index);
  return dir / "t.tab";
}

// Reads every row; false when one fails.
bool read_every_row(const vpf_table_rec& t) {
  for (int32_t r = 1; r <= t.nrows; ++r) {
    row_type row = fetch_row(r, t);
    if (!row) return false;
  }
  return true;
}

TEST(VpfDamagedInput, TablesReportTheirDefect) {
  struct Case {
    const char* seed;
    const char* message;
    bool opens;  // the defect shows only when the damaged row is read
  };
  const Case cases[] = {
      {"header_length_short_by_5", "does not end at the header's terminator", false},
      {"header_length_long_by_7", "does not end at the header's terminator", false},
      {"column_count_negative", "column <level> has no valid element count", false},
      {"column_count_trailing_character", "column <coverage_name> has no valid element count", false},
      {"column_count_control_byte", "column <coverage_name> has no valid element count", false},
      {"fixed_table_cut_inside_row", "ends inside a row", false},
      {"element_count_past_row", "Field 3 truncated or damaged", true},
      {"index_row_length_negative", "row 2 at offset", true},
      {"index_row_length_past_file", "row 2 at offset", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    TempDir dir;
    const std::string path = unpack_table_seed(dir, c.seed);
    bool rows_read = true;
    vpf_table_rec disk;
    const std::string err = vpftest::stderr_of([&] {
      disk = vpf_open_table(path, DISK, "rb", "");
      if (disk.status == 1) rows_read = read_every_row(disk);
    });
    EXPECT_EQ(disk.status == 1, c.opens);
    EXPECT_FALSE(c.opens && rows_read);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    vpf_close_table(disk);
    // Read whole into memory, no damaged table opens at all.
    vpf_table_rec mem;
    vpftest::stderr_of([&] { mem = vpf_open_table(path, RAM, "rb", ""); });
    EXPECT_EQ(mem.status, 0);
    vpf_close_table(mem);
  }
}

TEST(VpfDamagedInput, IndexesReportTheirDefect) {
  struct Case {
    const char* seed;
    const char* message;
  };
  const Case cases[] = {
      {"rows_beyond_file", "error reading index header"},
      {"row_list_cut", "error reading index header"},
      {"gazetteer_rows_without_bins", "error reading index header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string path = seed_path("index_seeds", c.seed);
    const int32_t key = 7;
    vpf_bitset found;
    const std::string err = vpftest::stderr_of([&] { found = search_thematic_index(path, &key); });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(found.size, 1);
    EXPECT_EQ(set_cardinality(found), 0);
    thematic_index_handle h;
    vpftest::stderr_of([&] { h = open_thematic_index(path, false); });
    EXPECT_FALSE(h.fp);
    close_thematic_index(h);
  }
}

}  // namespace
