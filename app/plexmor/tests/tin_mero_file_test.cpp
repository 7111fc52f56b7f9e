// The MERO data file routines of the TIN import: values put into and got
// from a record at an item of the exact name, the item table of a channel,
// and the release of the handle.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "tin_coupling.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

TEST(TinMeroFile, ValuesGoInAndOutByItemNameAndTheHandleIsFreed) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok()) << w.error();
  const std::array<vm::feat::mero_item_def, 2> defs{
      {{"ZVAL", 0, 8, vm::feat::kFloat, 3, 12}, {"NAME", 0, 10, vm::feat::kChar, -1, 10}}};
  std::unique_ptr<plx::mero_file> t = vm::feat::create_mero_file(w / "ws", "P.PAT", 2, defs);
  ASSERT_TRUE(t && t->usable == 1);
  EXPECT_EQ(plx::mero_file_put("ZVAL", -9998.0, "", *t), 1);
  EXPECT_EQ(plx::mero_file_put("NAME", 0, "peak", *t), 1);
  ASSERT_EQ(vm::merputC(t->channel, 1, t->record.data()), 0);
  // Names are exact: another case is another item.
  EXPECT_EQ(plx::mero_file_put("zval", 1.0, "", *t), 0);
  EXPECT_EQ(t->usable, 0);
  EXPECT_EQ(plx::mero_file_free(std::move(t)), 0);
  EXPECT_EQ(plx::mero_file_free(nullptr), 0);

  std::unique_ptr<plx::mero_file> r = vm::feat::open_mero_file(w / "ws", "P.PAT", 2);
  ASSERT_TRUE(r && r->usable == 1);
  int count = 0;
  const std::vector<vm::feat::mero_item_def> items = plx::mero_file_items(r->channel, count);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "ZVAL");
  EXPECT_EQ(items[1].name, "NAME");
  EXPECT_EQ(items[1].start_position, 9);
  EXPECT_EQ(items[1].width, 10);
  ASSERT_EQ(vm::mergetC(r->channel, 1, r->record.data()), 0);
  double v = 0;
  std::string text;
  EXPECT_EQ(plx::mero_file_get("ZVAL", v, text, *r), 1);
  EXPECT_EQ(v, -9998.0);
  EXPECT_EQ(plx::mero_file_get("NAME", v, text, *r), 1);
  EXPECT_EQ(text, "peak");
  EXPECT_EQ(plx::mero_file_get("NONE", v, text, *r), 0);
  EXPECT_EQ(r->usable, 0);
  EXPECT_EQ(plx::mero_file_free(std::move(r)), 0);

  int none = 5;
  EXPECT_TRUE(plx::mero_file_items(0, none).empty());
  EXPECT_EQ(none, 0);
}

}  // namespace
