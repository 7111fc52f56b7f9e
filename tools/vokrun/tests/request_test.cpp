#include <gtest/gtest.h>

#include "request.hpp"

namespace {

using vokrun::Record;
using K = Record::Kind;

struct Case {
  std::string program;
  std::vector<std::string> words;
  std::vector<std::pair<K, std::string>> want;  // kind and value as text
};

std::string value(const Record& r) {
  switch (r.kind) {
    case K::Integer: return std::to_string(r.i);
    case K::Real: return std::to_string(r.r);
    case K::Text: return r.t;
  }
  return {};
}

TEST(VokrunRecords, WordsBecomeRecordsInOrder) {
  const Case cases[] = {
      {"plexmor", {"3", "1"}, {{K::Integer, "3"}, {K::Integer, "1"}}},
      {"quandril", {"2", "in.dfad", "ws"}, {{K::Integer, "2"}, {K::Text, "in.dfad"}, {K::Text, "ws"}}},
      {"x",
       {"i:7", "r:2.5", "t:42", "", "-3"},
       {{K::Integer, "7"}, {K::Real, std::to_string(2.5f)}, {K::Text, "42"}, {K::Text, ""}, {K::Integer, "-3"}}},
      // The plexmor words: the action's texts come first even when they look
      // like numbers, then its integers.
      {"plexmor",
       {"VPFEXPORT", "COVER", "ws/roads", "out/db/lib/roads", "", "ctl.ccf", "0", "1"},
       {{K::Integer, "2"},
        {K::Integer, "1"},
        {K::Text, "ws/roads"},
        {K::Text, "out/db/lib/roads"},
        {K::Text, ""},
        {K::Text, "ctl.ccf"},
        {K::Integer, "0"},
        {K::Integer, "1"}}},
      {"plexmor",
       {"VPFIMPORT", "MERO", "1", "2", "3", "4"},
       {{K::Integer, "1"}, {K::Integer, "2"}, {K::Text, "1"}, {K::Text, "2"}, {K::Text, "3"}, {K::Integer, "4"}}},
      // Either code may be a number; the list is the action's.
      {"plexmor",
       {"VPFIMPORT", "1", "7", "b", "c", "0"},
       {{K::Integer, "1"}, {K::Integer, "1"}, {K::Text, "7"}, {K::Text, "b"}, {K::Text, "c"}, {K::Integer, "0"}}},
      {"/opt/vok/bin/plexmor",
       {"2", "MERO", "t", "v", "", "c", "1", "0"},
       {{K::Integer, "2"},
        {K::Integer, "2"},
        {K::Text, "t"},
        {K::Text, "v"},
        {K::Text, ""},
        {K::Text, "c"},
        {K::Integer, "1"},
        {K::Integer, "0"}}},
      // A word that names no action or option is the code 0, which is none:
      // the action's list still follows a known action.
      {"plexmor", {"VPFIMPORT", "COVERS", "5"}, {{K::Integer, "1"}, {K::Integer, "0"}, {K::Text, "5"}}},
      {"plexmor", {"IMPORT", "COVER", "5"}, {{K::Integer, "0"}, {K::Integer, "1"}, {K::Integer, "5"}}},
      {"plexmor", {"t:VPFIMPORT"}, {{K::Text, "VPFIMPORT"}}},
      // Only plexmor knows the words.
      {"quandril", {"VPFEXPORT", "COVER"}, {{K::Text, "VPFEXPORT"}, {K::Text, "COVER"}}},
  };
  for (const auto& c : cases) {
    std::vector<Record> out;
    std::string err;
    ASSERT_TRUE(vokrun::parse_records(c.program, c.words, out, err)) << err;
    ASSERT_EQ(out.size(), c.want.size()) << c.program;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, c.want[i].first) << c.program << " record " << i;
      EXPECT_EQ(value(out[i]), c.want[i].second) << c.program << " record " << i;
    }
  }
}

TEST(VokrunRecords, BadWordsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {{"i:x"},
                                                     {"r:1.5z"},
                                                     {"i:99999999999"},
                                                     {"VPFIMPORT", "COVER", "a", "b", "c", "notanumber"},
                                                     {"VPFIMPORT", "i:y"}};
  for (const auto& w : bad) {
    std::vector<Record> out;
    std::string err;
    EXPECT_FALSE(vokrun::parse_records("plexmor", w, out, err)) << w.back();
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace

TEST(VokrunRecords, OnlyQuandrilGoesWithoutTheMacroState) {
  const struct {
    const char* program;
    bool macro;
  } cases[] = {{"quandril", false}, {"QUANDRIL", false}, {"/opt/vok/bin/quandril", false},
               {"plexmor", true},   {"vokchild", true},  {"quandrilx", true}};
  for (const auto& c : cases) EXPECT_EQ(vokrun::takes_macro_state(c.program), c.macro) << c.program;
}
