// SVF images read by handle, and the NUL-terminated lattice calls.
#include "vmgridio/image_headers.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/packed_rows.hpp"
#include <algorithm>
#include <vector>

namespace {

TEST(SvfHandles, ReadAndClose) {
  testkit::TempDir dir("svf-");
  testkit::write_bytes(dir / "a.svf", {0, 3, 0, 5, 9});
  const int g = vm::gopenC((dir / "a.svf").c_str());
  ASSERT_GT(g, 0);
  unsigned char b[8] = {};
  EXPECT_EQ(vm::greadC(g, b, 4), 4);
  EXPECT_EQ(b[3], 5);
  EXPECT_EQ(vm::greadC(g, b, 8), 1);
  EXPECT_EQ(vm::gcloseC(g), 0);
  EXPECT_EQ(vm::gcloseC(g), -1);
  EXPECT_EQ(vm::greadC(g, b, 4), -1);
  EXPECT_EQ(vm::gopenC((dir / "none.svf").c_str()), -1);
}

TEST(LatticeCalls, HeaderOfACreatedLattice) {
  testkit::TempDir dir("lat-");
  const std::string name = dir / "elev";
  int ch = 0, st = -1;
  vm::LATCRE(vm::CFStr(name), 4, 3, 100.0, 200.0, 10.0, 20.0, ch, st);
  ASSERT_EQ(st, 0);
  vm::LATCLS(ch, st);
  int c2 = 0;
  ASSERT_EQ(vm::latopnC(name.c_str(), &c2), 0);
  double v[8] = {};
  EXPECT_EQ(vm::lathdrC(c2, v), 0);
  EXPECT_EQ(v[0], 4);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 100.0);
  EXPECT_EQ(v[5], 20.0);
  EXPECT_EQ(vm::latclsC(c2), 0);
  EXPECT_EQ(vm::latopnC((dir / "none").c_str(), &c2), -1);
}

}  // namespace

TEST(PackedRows, RoundTripsAndRefusals) {
  vm::UpdateCompBuffer(2 * 1000 + 4);
  std::vector<std::vector<std::uint32_t>> rows = {{}, {7}, {1, 2}, {5, 5}, std::vector<std::uint32_t>(1000, 0xDEADBEEF),
                                                  {}, {}};
  for (std::uint32_t i = 0; i < 1000; ++i) rows[5].push_back(i * 2654435761u);
  for (std::uint32_t i = 0; i < 1000; ++i) rows[6].push_back(i % 7 < 3 ? 9 : i);
  for (const auto& row : rows) {
    const auto words = vm::CompressRow(row);
    EXPECT_LE(words.size(), 2 * row.size() + 4);
    std::vector<unsigned char> bytes;
    for (auto w : words)
      for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<unsigned char>(w >> s));
    std::vector<std::uint32_t> out(row.size() + 1, 0);
    ASSERT_EQ(vm::DecompressRow(bytes.data(), int(words.size()), int(row.size()), 1, out.data()), 0);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), out.begin()));
    EXPECT_EQ(out.back(), 0u);  // nothing written past the row
    if (!row.empty()) {
      // Too few columns wanted, too many wanted, a cut stream.
      EXPECT_EQ(vm::DecompressRow(bytes.data(), int(words.size()), int(row.size()) - 1, 1, out.data()), -1);
      EXPECT_EQ(vm::DecompressRow(bytes.data(), int(words.size()), int(row.size()) + 1, 1, out.data()), -1);
      EXPECT_EQ(vm::DecompressRow(bytes.data(), int(words.size()) - 1, int(row.size()), 1, out.data()), -1);
    }
  }
  // A row longer than the buffer the reader announced.
  vm::UpdateCompBuffer(1);
  const auto words = vm::CompressRow(std::vector<std::uint32_t>{1, 2, 3});
  std::vector<unsigned char> bytes(words.size() * 4);
  std::uint32_t out[3];
  EXPECT_EQ(vm::DecompressRow(bytes.data(), int(words.size()), 3, 1, out), -1);
}
