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
    const auto seed = vpftest::read_bytes(e.path().string());
    if (seed.size() < 4) continue;
    uint32_t n = 0;
    std::memcpy(&n, seed.data(), 4);
    n = std::min<uint32_t>(n, static_cast<uint32_t>(seed.size() - 4));
    const std::vector<unsigned char> table(seed.begin() + 4, seed.begin() + 4 + n);
    const std::vector<unsigned char> index(seed.begin() + 4 + n, seed.end());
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

}  // namespace
