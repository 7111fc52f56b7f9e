// Relate lists: adding, saving and reading back.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/relate_lists.hpp"

namespace {

TEST(RelateLists, SavedListsReadBackAndClearing) {
  testkit::TempDir dir{"relates"};
  const std::string file = dir.path() + "/ds01l.relate";
  vm::reliniC();
  ASSERT_EQ(vm::reladdC("ACODE1", "/w/ds01l.acode", "MERO", "DS01L-ID", "FACODE", "ORDERED", "RW"), 0);
  ASSERT_EQ(vm::reladdC("XCODE1", "/w/ds01l.xcode", "MERO", "DS01L-ID", "FACODE", "ORDERED", "RW"), 0);
  ASSERT_EQ(vm::relsavC(file.c_str()), 0);
  EXPECT_EQ(testkit::slurp(file),
            "RELATES 1\nACODE1\n/w/ds01l.acode\nMERO\nDS01L-ID\nFACODE\nORDERED\nRW\n"
            "XCODE1\n/w/ds01l.xcode\nMERO\nDS01L-ID\nFACODE\nORDERED\nRW\n");
  const auto saved = vm::relate_list();
  vm::reliniC();
  EXPECT_TRUE(vm::relate_list().empty());
  ASSERT_EQ(vm::relrstC(file.c_str()), 0);
  EXPECT_EQ(vm::relate_list(), saved);
}

TEST(RelateLists, BadFieldsAndDamagedFilesAreRefused) {
  testkit::TempDir dir{"relates"};
  vm::reliniC();
  ASSERT_EQ(vm::reladdC("R", "t", "MERO", "A", "B", "LINEAR", "RO"), 0);
  EXPECT_EQ(vm::reladdC("R", "t2", "MERO", "A", "B", "LINEAR", "RO"), -1) << "the name is taken";
  EXPECT_EQ(vm::reladdC("S", "", "MERO", "A", "B", "LINEAR", "RO"), -1) << "no table";
  EXPECT_EQ(vm::reladdC("S", "t", "MERO", "AN_ITEM_NAME_TOO_LONG", "B", "LINEAR", "RO"), -1);
  EXPECT_EQ(vm::reladdC("S", "t\nX", "MERO", "A", "B", "LINEAR", "RO"), -1) << "a line break";
  EXPECT_EQ(vm::reladdC("S", "t", nullptr, "A", "B", "LINEAR", "RO"), -1);
  EXPECT_EQ(vm::relate_list().size(), 1u);
  const std::string bad[] = {"", "RELATES 2\n", "RELATES 1\nR\nt\nMERO\n",
                             "RELATES 1\nR\nt\nMERO\nA\nB\nL\nRO\nR\nt\nMERO\nA\nB\nL\nRO\n"};
  for (const std::string& text : bad) {
    const std::string f = dir.path() + "/bad.relate";
    testkit::spit(f, text);
    EXPECT_EQ(vm::relrstC(f.c_str()), -1) << text;
    EXPECT_EQ(vm::relate_list().size(), 1u) << "the list stays";
  }
  EXPECT_EQ(vm::relrstC((dir.path() + "/missing").c_str()), -1);
  EXPECT_EQ(vm::relsavC((dir.path() + "/no/such/dir/x.relate").c_str()), -1);
}

}  // namespace
