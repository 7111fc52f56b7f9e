// A table opened for reading is read whole into memory and its rows are
// decoded from there: every read must give what the reads of the table's
// stream give, the same rows, the same reports, and the stream left where
// those reads leave it (position and end of file), for whole, damaged and
// cut tables alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using vpftest::TempDir;

// Everything one pass of reads shows: rows, reports and stream states.
std::string trace_reads(vpf_table_rec& t) {
  std::string out;
  auto note_row = [&](const char* what, bool read, const vpf_row& row) {
    out += what;
    out += read ? " row" : " none";
    if (read)
      for (const row_field& f : row) {
        out += " " + std::to_string(f.count) + ":";
        for (unsigned char c : f.value) out += std::to_string(c) + ",";
      }
    out += " at " + std::to_string(std::ftell(t.fp.get())) + (std::feof(t.fp.get()) ? " eof" : "") + "\n";
  };
  out += vpftest::stderr_of([&] {
    vpf_row row;
    // In order from the first row, past the last.
    std::fseek(t.fp.get(), t.ddlen + 4, SEEK_SET);
    for (int32_t r = 0; r <= t.nrows + 1; ++r) note_row("next", read_next_row_into(t, row), row);
    // By number, and in order again from where each left the stream.
    for (int32_t r = 1; r <= t.nrows; ++r) {
      note_row("fetch", fetch_row_into(r, t, row), row);
      note_row("then", read_next_row_into(t, row), row);
    }
    // The row values of the allocating reads too.
    for (int32_t r = 1; r <= t.nrows; ++r) {
      const row_type one = read_row_at(r, t);
      note_row("at", one != nullptr, one ? *one : vpf_row{});
    }
  });
  return out;
}

// The same table read from its file through a stream: the image dropped.
// A fuzz seed's table and index: its first word gives the table's length.
bool split_seed(const std::vector<unsigned char>& seed, std::vector<unsigned char>& table,
                std::vector<unsigned char>& index) {
  if (seed.size() < 4) return false;
  uint32_t n = 0;
  std::memcpy(&n, seed.data(), 4);
  n = std::min<uint32_t>(n, static_cast<uint32_t>(seed.size() - 4));
  table.assign(seed.begin() + 4, seed.begin() + 4 + n);
  index.assign(seed.begin() + 4 + n, seed.end());
  return true;
}

void read_from_stream(vpf_table_rec& t, const std::string& path) {
  const long at = std::ftell(t.fp.get());
  t.fp.reset();
  t.image.clear();
  t.fp.reset(std::fopen(path.c_str(), "rb"));
  ASSERT_TRUE(t.fp);
  std::fseek(t.fp.get(), at, SEEK_SET);
}

// Each seed table whole and cut short at every length (its index kept).
TEST(VpfMemoryRows, ReadAsTheStreamReadsThem) {
  const std::filesystem::path seeds = std::filesystem::path(VOK_SOURCE_DIR) / "fuzz/seeds";
  int compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(seeds)) {
    std::vector<unsigned char> table, index;
    if (!split_seed(vpftest::read_bytes(e.path().string()), table, index)) continue;
    for (std::size_t len = table.size(); len + 64 >= table.size() && len > 0; --len) {
      SCOPED_TRACE(e.path().filename().string() + " cut to " + std::to_string(len));
      TempDir dir;
      const std::string path = dir / "t.tab";
      vpftest::write_bytes(path, std::vector<unsigned char>(table.begin(), table.begin() + static_cast<long>(len)));
      if (!index.empty()) vpftest::write_bytes(dir / "t.tax", index);
      vpf_table_rec mem, disk;
      vpftest::stderr_of([&] {
        mem = vpf_open_table(path, DISK, "rb", "");
        disk = vpf_open_table(path, DISK, "rb", "");
      });
      ASSERT_EQ(mem.status, disk.status);
      if (mem.status == 1) {
        ASSERT_FALSE(mem.image.empty());
        read_from_stream(disk, path);
        EXPECT_EQ(trace_reads(mem), trace_reads(disk));
        ++compared;
      }
      vpf_close_table(mem);
      vpf_close_table(disk);
    }
  }
  EXPECT_GT(compared, 20);
}

// The check that lets the polygon import take an edge as the edge import
// read it: only where the index places that row, and the row fits the
// length the index gives it.
TEST(VpfMemoryRows, RowAtIsTheRowReadInOrder) {
  for (const char* name : {"edge_lsb", "edge_msb", "index_row_length_past_file"}) {
    SCOPED_TRACE(name);
    const auto seed = vpftest::read_bytes(std::string(VOK_SOURCE_DIR) + "/fuzz/seeds/" + name);
    ASSERT_GE(seed.size(), 4u);
    uint32_t n = 0;
    std::memcpy(&n, seed.data(), 4);
    n = std::min<uint32_t>(n, static_cast<uint32_t>(seed.size() - 4));
    TempDir dir;
    vpftest::write_bytes(dir / "t.tab", std::vector<unsigned char>(seed.begin() + 4, seed.begin() + 4 + n));
    vpftest::write_bytes(dir / "t.tax", std::vector<unsigned char>(seed.begin() + 4 + n, seed.end()));
    vpf_table_rec t;
    vpftest::stderr_of([&] { t = vpf_open_table(dir / "t.tab", DISK, "rb", ""); });
    ASSERT_EQ(t.status, 1);
    ASSERT_GE(t.nrows, 2);
    std::vector<std::pair<int64_t, int64_t>> read;  // where each row read in order lay
    vpf_row row;
    vpftest::stderr_of([&] {
      for (int32_t r = 1; r <= t.nrows; ++r) {
        const int64_t pos = std::ftell(t.fp.get());
        if (!read_next_row_into(t, row)) break;
        read.emplace_back(pos, std::ftell(t.fp.get()));
      }
    });
    for (std::size_t k = 0; k < read.size(); ++k) {
      const auto r = static_cast<int32_t>(k + 1);
      const auto [pos, end] = read[k];
      // The row the index gives the number, when it fits its length and
      // the length lies in the file: read by number it reads without a
      // report.
      const int64_t length = index_length(r, t);
      const bool fits = index_pos(r, t) == pos && end <= pos + length && pos + length <= t.size;
      EXPECT_EQ(row_at_is(r, t, pos, end), fits) << r;
      if (fits) {
        const std::string err = vpftest::stderr_of([&] { EXPECT_TRUE(read_row_at_into(r, t, row)); });
        EXPECT_EQ(err, "");
      }
      // Another number, a row running past its length, a row not read.
      EXPECT_FALSE(row_at_is(r == 1 ? 2 : 1, t, pos, end)) << r;
      EXPECT_FALSE(row_at_is(r, t, pos, pos + index_length(r, t) + 1)) << r;
      EXPECT_FALSE(row_at_is(r, t, -1, end)) << r;
      EXPECT_FALSE(row_at_is(t.nrows + 1, t, pos, end)) << r;
    }
    if (std::string(name) != "index_row_length_past_file") {
      EXPECT_EQ(read.size(), static_cast<std::size_t>(t.nrows));
    }
    vpf_close_table(t);
  }
}

}  // namespace

// Reads every row of `t` into one buffer, backwards and then forwards so
// that each row lands on another's bytes (scribbled over first), and
// compares it with the row read into a new buffer, and the element views
// of its columns with get_table_element's copies. The rows compared.
int compare_reused_rows(const vpf_table_rec& t) {
  int compared = 0;
  vpf_row reused;
  std::vector<int32_t> order;
  for (int32_t r = t.nrows; r >= 1; --r) order.push_back(r);
  for (int32_t r = 1; r <= t.nrows; ++r) order.push_back(r);
  vpftest::stderr_of([&] {
    for (const int32_t r : order) {
      for (row_field& f : reused) std::fill(f.value.begin(), f.value.end(), 0xA5);
      const row_type fresh = read_row_at(r, t);
      const bool read = read_row_at_into(r, t, reused);
      ASSERT_EQ(read, fresh != nullptr) << r;
      if (!read) continue;
      ASSERT_EQ(reused.size(), fresh->size());
      for (std::size_t i = 0; i < reused.size(); ++i) {
        EXPECT_EQ(reused[i].count, (*fresh)[i].count) << r << "/" << i;
        EXPECT_EQ(reused[i].value, (*fresh)[i].value) << r << "/" << i;
        int32_t copied = -7, viewed = -7;
        unsigned char one[32] = {};
        const std::vector<unsigned char> copy = get_table_element(static_cast<int>(i), &reused, t, one, copied);
        std::vector<unsigned char> scratch(3, 0xA5);
        const std::span<const unsigned char> view = table_elements(static_cast<int>(i), &reused, t, scratch, viewed);
        EXPECT_EQ(viewed, copied) << r << "/" << i;
        EXPECT_EQ(std::vector<unsigned char>(view.begin(), view.end()), copy) << r << "/" << i;
      }
      ++compared;
    }
  });
  return compared;
}

// A row read into a buffer that held another row is the row read into a
// new one, and the element views of its columns are get_table_element's
// copies: for the seed tables and for a table of every kind of column,
// its lengths varying from row to row and with nulls.
TEST(VpfMemoryRows, AReusedRowAndItsElementViewsAreTheRowReadAnew) {
  const std::filesystem::path seeds = std::filesystem::path(VOK_SOURCE_DIR) / "fuzz/seeds";
  int compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(seeds)) {
    std::vector<unsigned char> table, index;
    if (!split_seed(vpftest::read_bytes(e.path().string()), table, index)) continue;
    SCOPED_TRACE(e.path().filename().string());
    TempDir dir;
    const std::string path = dir / "t.tab";
    vpftest::write_bytes(path, table);
    if (!index.empty()) vpftest::write_bytes(dir / "t.tax", index);
    vpf_table_rec t;
    vpftest::stderr_of([&] { t = vpf_open_table(path, DISK, "rb", ""); });
    if (t.status == 1) compared += compare_reused_rows(t);
    vpf_close_table(t);
  }
  EXPECT_GT(compared, 20);

  TempDir dir;
  const std::string path = dir / "every.tab";
  vpftest::make_table(path,
                      vpftest::header("Every column", {vpftest::col("name", "T,*"), vpftest::col("code", "T,1"),
                                                       vpftest::col("fixed", "T,6"), vpftest::col("vals", "F,*"),
                                                       vpftest::col("pair", "R,2"), vpftest::col("pts", "C,*"),
                                                       vpftest::col("dpts", "B,*"), vpftest::col("when", "D,*"),
                                                       vpftest::col("keys", "K,*"), vpftest::col("shorts", "S,*")}),
                      {{"1", "a long name of a feature", "x", "abc", "1.5||2.5", "|3", "1^2|^4|5^6", "1^2", "20240131",
                        "1^2^3|70000", "1|2|3"},
                       {"2", "b", "y", "abcdef", "", "4|", "", "^|7^8", "19991231|20000101", "5", "-4"},
                       {"3", "", "z", "", "9", "1|2", "1^2|3^4|5^6|7^8", "", "", "", ""}});
  vpf_table_rec t;
  vpftest::stderr_of([&] { t = vpf_open_table(path, DISK, "rb", ""); });
  ASSERT_EQ(t.status, 1);
  EXPECT_EQ(compare_reused_rows(t), 6);
  vpf_close_table(t);
}
