#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
using vpftest::TempDir;

TEST(VpfNames, IllegalNames) {
  struct Case {
    const char* name;
    int kind;
    int want;
  };
  const Case cases[] = {
      {"road.lft", 2, 0},
      {"road.lfx", 2, -1},
      {"roadnetwork.aft", 2, -3},
      {"roadnetwk.a", 2, -2},
      {"_road.lft", 2, -1},
      {"edg.", 2, 0},
      {"edg", 2, 0},
      {"ro-d.lft", 2, -1},
      {"road.lf1", 2, -1},
      {"road.abcd", 2, -1},
      {"f_code", 3, 0},
      {"f_code.lft_id$#-/", 3, -1},
      {"abcdefghijklmnop", 3, 0},
      {"abcdefghijklmnopq", 3, -1},
      {"a b", 3, -1},
      {"trans", 1, 0},
      {"transport", 1, -1},
      {"tr.ans", 1, -1},
      {"", 1, -1},
      {"9lives", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(vpfillegal_name(c.name, c.kind), c.want) << c.name << " kind " << c.kind;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vpfillegal_name("x", 7), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("vpfillegal_name.c: Check invalid type."), std::string::npos);
}

TEST(VpfNames, ThematicIndexNames) {
  struct Case {
    int kind;
    const char* item;
    const char* want;
  };
  const Case cases[] = {
      {2, "F_CODE", "f_code.ati"},
      {2, "A-B", "a_b.ati"},
      {1, "EDG_ID", "edg_id.lti"},
      {3, "TXT", "txt.tti"},
      {4, "X", "x.pti"},
      {5, "X", "x.pti"},
      {9, "X", "x.ti"},
      {2, "LONGITEMNAME", "longitem.ati"},
      {2, "A/../B", "a____b.ati"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(build_tindex_name(c.kind, c.item, out), 0);
    EXPECT_EQ(out, c.want) << c.item;
  }
}

TEST(VpfNames, ItemsToColumns) {
  struct Case {
    const char* item;
    int status;
    const char* col;
  };
  const Case cases[] = {
      {"F_CODE", 0, "F_CODE"}, {"A&B", 0, "A$B"}, {"LEN*2", 0, "LEN.2"}, {"A+B", 0, "A-B"},
      {"A B", -1, ""},         {"A&B C", -1, ""}, {"", -1, ""},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(item_to_col(c.item, out), c.status) << c.item;
    EXPECT_EQ(out, c.col) << c.item;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("item_to_col: Invalid VPF column name <A$B C> length 5 chars"), std::string::npos);
  EXPECT_NE(err.find("item_to_col: Invalid ITEM name <A B> length 3 chars"), std::string::npos);
}

TEST(VpfNames, ExistenceTests) {
  TempDir dir;
  for (const char* f : {"edg.", "ebr", "fac", "rng."}) std::ofstream(dir / f) << "x";
  EXPECT_TRUE(vpfexist(dir / "edg"));  // only with a trailing "."
  EXPECT_TRUE(vpfexist(dir / "ebr"));
  EXPECT_TRUE(vpfexist(dir.path()));
  EXPECT_FALSE(vpfexist(dir / "fbr"));
  EXPECT_FALSE(vpfexist(""));
  EXPECT_TRUE(vpfexist_in(dir.path(), "edg"));
  EXPECT_TRUE(has_edge_tables(dir.path()));
  EXPECT_FALSE(has_face_tables(dir.path()));
  std::ofstream(dir / "fbr") << "x";
  EXPECT_TRUE(has_face_tables(dir.path()));
}

TEST(VpfNames, NamesFromFilesAreUsedLiterally) {
  TempDir dir;
  std::filesystem::create_directory(dir / "cov");
  std::ofstream(dir / "secret") << "x";
  // A name that leaves its directory is never looked for.
  for (const char* bad : {"../secret", "/etc/passwd", "..", ".", "a/b"})
    EXPECT_FALSE(vpfexist_in(dir / "cov", bad)) << bad;
  // Environment variables are not expanded.
  ::setenv("VPFTEST_DIR", dir.path().c_str(), 1);
  EXPECT_FALSE(vpfexist("$VPFTEST_DIR/secret"));
  EXPECT_FALSE(vpfexist_in("$VPFTEST_DIR", "secret"));
  EXPECT_TRUE(vpfexist_in(dir.path(), "secret"));
  ::unsetenv("VPFTEST_DIR");

  // A table whose path holds a variable is opened under that exact name.
  testing::internal::CaptureStderr();
  vpf_table_rec t = vpf_open_table("$VPFTEST_NONE/edg", DISK, "rb", "");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(t.fp);
  EXPECT_NE(err.find("vpf_open_table: error opening <$VPFTEST_NONE/edg>"), std::string::npos);
}

}  // namespace
