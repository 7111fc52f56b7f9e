// The real VPF database among the shared test data: every table opens and
// reads whole, with the row counts its index gives. Skipped when absent.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;

const std::string kDatabase = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2";

using vpftest::first_word;

TEST(VpfRealDatabase, EveryTableOpensAndReadsWhole) {
  if (!std::filesystem::is_directory(kDatabase)) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  int tables = 0, variable = 0;
  int64_t rows = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(kDatabase)) {
    if (!e.is_regular_file()) continue;
    const std::string path = e.path().string();
    if (!vpftest::is_table_file(e.path().filename().string())) continue;
    SCOPED_TRACE(path);
    ++tables;
    EXPECT_TRUE(has_vpf_header(path));
    testing::internal::CaptureStderr();
    vpf_table_rec t = vpf_open_table(path, DISK, "rb", "");
    ASSERT_EQ(t.status, 1) << testing::internal::GetCapturedStderr();
    ASSERT_GT(t.nfields, 0);
    const int64_t file = static_cast<int64_t>(std::filesystem::file_size(path));
    if (t.reclen > 0) {
      EXPECT_EQ(t.nrows, (file - t.ddlen - 4) / t.reclen);
    } else {
      ++variable;
      EXPECT_EQ(t.nrows, first_word(vpf_index_name(path), t.byte_order == 1));
    }
    int64_t end = t.ddlen + 4;
    for (int32_t r = 1; r <= t.nrows; ++r) {
      row_type row = fetch_row(r, t);
      ASSERT_TRUE(row) << "row " << r;
      // Rows follow one another and fill the file.
      EXPECT_EQ(index_pos(r, t), end) << "row " << r;
      end = static_cast<int64_t>(index_pos(r, t)) + index_length(r, t);
      for (int f = 0; f < t.nfields; ++f) {
        int32_t n = 0;
        unsigned char one[32];
        get_table_element(f, row.get(), t, one, n);
      }
      ++rows;
    }
    // A fixed-length table may carry a stray byte or so after its last row.
    if (t.reclen > 0) {
      EXPECT_LT(file - end, t.reclen);
    } else {
      EXPECT_EQ(end, file);
    }
    vpf_close_table(t);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
  }
  EXPECT_GT(tables, 150);
  EXPECT_GT(variable, 30);
  EXPECT_GT(rows, 10000);
}

TEST(VpfRealDatabase, TablesReadIntoMemoryMatchTablesReadFromDisk) {
  if (!std::filesystem::is_directory(kDatabase)) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  const std::string edg = kDatabase + "/texash/trans/f/j/hb/1500/edg";
  vpf_table_rec disk = vpf_open_table(edg, DISK, "rb", "");
  vpf_table_rec mem = vpf_open_table(edg, RAM, "rb", "");
  ASSERT_EQ(disk.status, 1);
  ASSERT_EQ(mem.status, 1);
  EXPECT_EQ(mem.storage, RAM);
  EXPECT_FALSE(mem.fp);
  ASSERT_EQ(disk.nrows, mem.nrows);
  for (int32_t r = 1; r <= disk.nrows; r += 97) {
    row_type a = fetch_row(r, disk), b = fetch_row(r, mem);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), b->size());
    for (std::size_t f = 0; f < a->size(); ++f) {
      EXPECT_EQ((*a)[f].count, (*b)[f].count);
      EXPECT_EQ((*a)[f].value, (*b)[f].value);
    }
  }
  const int coords = find_column("coordinates", disk);
  ASSERT_GE(coords, 0);
  row_type r1 = fetch_row(1, disk);
  int32_t n = 0;
  std::vector<unsigned char> xyz = get_table_element(coords, r1.get(), disk, nullptr, n);
  ASSERT_GE(n, 2);
  tri_coordinate_type p;
  std::memcpy(&p, xyz.data(), sizeof p);
  // The library lies within -97.75..-97.5 by 31.0..31.25.
  EXPECT_GE(p.x, -97.76f);
  EXPECT_LE(p.x, -97.49f);
  EXPECT_GE(p.y, 30.99f);
  EXPECT_LE(p.y, 31.26f);
  vpf_close_table(disk);
  vpf_close_table(mem);
}

// A coverage's feature class schema, asked about again and again by an
// import, is what the file its name opens holds at each call: the same
// file gives the same answers, and the name opening another (here a link
// to a coverage moved to another one) gives the other's.
TEST(VpfRealDatabase, FeatureClassesFollowTheFileTheNameOpens) {
  const std::string lib = kDatabase + "/texash";
  if (!std::filesystem::is_directory(lib)) GTEST_SKIP() << "no VPF test library at " << lib;
  vpftest::TempDir dir;
  const std::filesystem::path link = dir / "cov";
  int32_t n = 0;
  struct Answers {
    std::vector<std::string> names;
    std::string table;
    int relation = 0;
    feature_class_prims prims;
  };
  const auto ask = [&](const std::string& library, const std::string& coverage, const std::string& cls) {
    Answers a;
    a.names = coverage_feature_class_names(library, coverage, n);
    a.table = feature_class_table(library, coverage, cls);
    a.relation = get_relationship_type(library, coverage, cls);
    a.prims = feature_class_primitive_type(library, coverage, cls);
    const std::string at = library + "/" + coverage + "/";
    if (a.table.rfind(at, 0) == 0) a.table.erase(0, at.size());
    return a;
  };
  const auto same = [](const Answers& a, const Answers& b) {
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.table, b.table);
    EXPECT_EQ(a.relation, b.relation);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(a.prims.flag(k), b.prims.flag(k)) << "kind " << k;
  };
  struct Step {
    const char* coverage;
    const char* feature_class;
  };
  for (const Step& s : {Step{"trans", "roadl"}, Step{"trans", "roadl"}, Step{"hydro", "coastl"},
                        Step{"hydro", "coastl"}, Step{"trans", "roadl"}}) {
    SCOPED_TRACE(std::string(s.coverage) + " " + s.feature_class);
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(lib + "/" + s.coverage, link);
    const Answers want = ask(lib, s.coverage, s.feature_class);
    ASSERT_FALSE(want.names.empty());
    ASSERT_FALSE(want.table.empty());
    same(ask(dir.path(), "cov", s.feature_class), want);
  }
}

}  // namespace
