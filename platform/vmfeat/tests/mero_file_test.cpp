// The converters' table handle: creating, opening, item access by name.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "vmfeat/mero_file.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using namespace vm::feat;

std::array<mero_item_def, 3> items() {
  return {{{"IDENTIFIER", 0, 20, 2, -1, 20}, {"VALUE", 0, 30, 2, -1, 30}, {"COUNT", 0, 4, 5, -1, 8}}};
}

TEST(MeroFile, CreatedTablesPlaceTheirItemsOneAfterAnother) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  const auto defs = items();
  auto t = create_mero_file(w / "ws", "T.DES", 3, defs);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->usable, 1);
  ASSERT_EQ(t->item_count, 3);
  EXPECT_EQ(t->items[0].start_position, 1);
  EXPECT_EQ(t->items[1].start_position, 21);
  EXPECT_EQ(t->items[2].start_position, 51);
  EXPECT_EQ(t->record_size, 54);
  ASSERT_EQ(encode_mero_item("IDENTIFIER", 0, "LEVEL", *t), 1);
  ASSERT_EQ(encode_mero_item("VALUE", 0, "a value", *t), 1);
  ASSERT_EQ(encode_mero_item("COUNT", -12, "", *t), 1);
  ASSERT_EQ(vm::merputC(t->channel, 1, t->record.data()), 0);
  free_mero_file(std::move(t));

  // Read back: the definitions come from the table, texts without blanks.
  auto r = open_mero_file(w / "ws", "T.DES", 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->usable, 1);
  EXPECT_EQ(r->record_count, 1);
  ASSERT_EQ(r->item_count, 3);
  EXPECT_EQ(r->items[1].name, "VALUE");
  EXPECT_EQ(r->items[1].start_position, 21);
  EXPECT_EQ(r->items[2].output_width, 8);
  ASSERT_EQ(vm::mergetC(r->channel, 1, r->record.data()), 0);
  double v = 0;
  std::string text;
  EXPECT_EQ(decode_mero_item("VALUE", v, text, *r), 1);
  EXPECT_EQ(text, "a value");
  EXPECT_EQ(decode_mero_item("COUNT", v, text, *r), 1);
  EXPECT_EQ(v, -12);
}

TEST(MeroFile, FailuresClearTheUsableFlag) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  const auto defs = items();
  auto t = create_mero_file(w / "ws", "T.DES", 3, defs);
  ASSERT_TRUE(t);
  // A name that differs only in case is no item; a later good encode does
  // not make the handle usable again.
  EXPECT_EQ(encode_mero_item("identifier", 0, "x", *t), 0);
  EXPECT_EQ(t->usable, 0);
  EXPECT_EQ(encode_mero_item("IDENTIFIER", 0, "x", *t), 1);
  EXPECT_EQ(t->usable, 0);
  double v = 0;
  std::string text;
  t->usable = 1;
  EXPECT_EQ(decode_mero_item("NOSUCH", v, text, *t), 0);
  EXPECT_EQ(t->usable, 0);
  // A number too large for its item is refused, not stored as something else.
  t->usable = 1;
  EXPECT_EQ(encode_mero_item("COUNT", 1e12, "", *t), 0);
  EXPECT_EQ(t->usable, 0);
  free_mero_file(std::move(t));

  // A table that does not open gives a handle, not usable and without items.
  auto missing = open_mero_file(w / "ws", "NOSUCH.DES", 1);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->usable, 0);
  EXPECT_EQ(missing->item_count, 0);
  EXPECT_TRUE(missing->record.empty());
  // A table that exists already cannot be created.
  vm::base::testing::MessageCapture messages;
  auto again = create_mero_file(w / "ws", "T.DES", 3, defs);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->usable, 0);
  EXPECT_NE(messages.text().find("Error creating " + (w / "ws") + "/T.DES"), std::string::npos) << messages.text();
}

// An item added to a table open for update goes behind the last one; the
// table is reopened with it, and a table cannot be defined twice.
TEST(MeroFile, AddedItemsFollowTheRecord) {
  vmfix::TempWorkspace w("workspace ws\n");
  ASSERT_TRUE(w.ok());
  const std::string ws = w / "ws";
  const mero_item_def defs[] = {{"CODE", 0, 4, 5, -1, 12}, {"NAME", 0, 10, 2, -1, 10}};
  std::unique_ptr<mero_file> h = create_mero_file(ws, "VALS", 2, defs);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->usable, 1);
  EXPECT_EQ(h->items[1].start_position, 5);
  EXPECT_EQ(h->record_size, 14);
  EXPECT_EQ(encode_mero_item("CODE", 42, "", *h), 1);
  EXPECT_EQ(encode_mero_item("NAME", 0, "oak", *h), 1);
  EXPECT_EQ(encode_mero_item("NONE", 1, "", *h), 0);
  EXPECT_EQ(h->usable, 0);  // an unknown item marks the handle
  free_mero_file(std::move(h));
  EXPECT_FALSE(h);

  h = open_mero_file(ws, "VALS", 2);
  ASSERT_TRUE(h && h->usable == 1);
  EXPECT_EQ(h->item_count, 2);
  mero_file_add_item("ZVAL", 8, 6, 3, 12, *h);
  ASSERT_EQ(h->usable, 1);
  ASSERT_EQ(h->items.size(), 3u);
  EXPECT_EQ(h->item_count, 3);
  EXPECT_EQ(h->items[2].name, "ZVAL");
  EXPECT_EQ(h->items[2].start_position, 15);
  EXPECT_EQ(h->items[2].decimals, 3);
  EXPECT_EQ(h->record_size, 22);
  ASSERT_EQ(encode_mero_item("ZVAL", 123.25, "", *h), 1);
  double v = 0;
  std::string text;
  ASSERT_EQ(decode_mero_item("ZVAL", v, text, *h), 1);
  EXPECT_EQ(v, 123.25);
  free_mero_file(std::move(h));

  // An item cannot be added to a handle without a table.
  h = open_mero_file(ws, "NONE", 2);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->usable, 0);
  h->usable = 1;
  mero_file_add_item("ZVAL", 8, 6, 3, 12, *h);
  EXPECT_EQ(h->usable, 0);
  free_mero_file(std::move(h));
}

}  // namespace
