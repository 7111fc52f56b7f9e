// The placeholders of the add-ons these programs do not have: the answers
// their callers rely on, and the outputs they leave alone or refuse.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "voklib/addons.hpp"

namespace {

TEST(Addons, TheDatasetServerFindsAndNamesNothing) {
  // The entry name is 1 with or without an output.
  char out[8] = "xyz";
  EXPECT_EQ(vok::dsrv_entry_name(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(vok::dsrv_entry_name(nullptr, nullptr, out), 1);
  EXPECT_STREQ(out, "");
  // The split hands back the integer it was given and empty parts.
  char a[4] = "a", b[4] = "b", c[4] = "c";
  int back = 0;
  EXPECT_EQ(vok::dsrv_split_name("db.lib.layer", 42, a, b, c, &back), 0);
  EXPECT_EQ(back, 42);
  EXPECT_STREQ(a, "");
  EXPECT_STREQ(b, "");
  EXPECT_STREQ(c, "");
  EXPECT_EQ(vok::dsrv_split_name(nullptr, 1, a, b, c, &back), -17);
  EXPECT_EQ(vok::dsrv_split_name("n", 1, a, b, c, nullptr), -17);
  // A missing output is refused; else the outputs are cleared.
  int words[2] = {5, 6};
  char text[4] = "abc";
  EXPECT_EQ(vok::dsrv_dataset_describe("n", nullptr, nullptr, nullptr, text, nullptr), -17);
  EXPECT_EQ(vok::dsrv_dataset_describe("n", nullptr, nullptr, words, text, nullptr), 0);
  EXPECT_EQ(words[0] + words[1], 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(vok::dsrv_join_name("a", "b", nullptr, nullptr, text), -17);
  EXPECT_EQ(vok::dsrv_name_query("n", nullptr, "", "", nullptr, nullptr), -17);
  EXPECT_EQ(vok::dsrv_database_find("db", nullptr), nullptr);
  EXPECT_EQ(vok::dsrv_open("db", nullptr, nullptr), nullptr);
  EXPECT_EQ(vok::dsrv_count(), 0);
}

TEST(Addons, HostAndImageProcessorKnowNothing) {
  // No program variable exists, and none has a value.
  int found = 1;
  vok::zep_progvar_find(":ANYTHING", &found);
  EXPECT_EQ(found, 0);
  char value[4] = "abc";
  vok::zep_progvar_value(":ANYTHING", value);
  EXPECT_STREQ(value, "");
  // The image processor's queries write nothing.
  int status = -1;
  std::array<int, 3> geo{7, 8, 9};
  vok::IMPGEO(status, geo);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(geo, (std::array<int, 3>{7, 8, 9}));
  float box[4] = {1, 2, 3, 4};
  vok::IMPBOX(box[0], box[1], box[2], box[3]);
  EXPECT_EQ(box[3], 4.0f);
  // The database client's disconnect hook leaves the name as it was.
  char name[32];
  std::memset(name, ' ', sizeof name);
  vok::dsrv_db_disconnect(name, 3);
  for (char ch : name) EXPECT_EQ(ch, ' ');
}

}  // namespace
