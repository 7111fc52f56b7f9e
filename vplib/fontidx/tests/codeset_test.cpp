/*
 * Checks the code set through its public calls: reading it from a file, adding entries directly,
 * searching, and mapping strings to values and back. The code set is shared by the whole process,
 * so what a test reads or adds is what its later searches see. Each test therefore starts with a
 * reading or with codeset_clear, and a reading starts from an empty set. Failures show as status
 * numbers, which the tests pin one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/fontidx/fontidx.hpp"

namespace {

int read_codeset(const testkit::TempDir& dir, const std::string& text) {
  testkit::spit(dir / "codeset", text);
  return vp::codeset_read(dir / "codeset");
}

TEST(CodeSet, ErrorsStopTheReadingWithTheirCodes) {
  testkit::TempDir dir;
  std::string full;
  // Each line is a range of 256 two-byte codes, so the 63 lines ask for 16128 entries, more than
  // the 15872 that fit.
  for (int i = 0; i < 63; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%02X00-%02XFF 1 1\n", i, i);
    full += line;
  }
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"41 x 1\n", 3},      {"41 1 y\n", 4},   {"'ABCDE' 1 1\n", 5},
      {"4 1 1\n", 6},       {"414 1 1\n", 6},  {"4142434445 1 1\n", 6},
      {"4G 1 1\n", 6},      {"-41 1 1\n", 6},  {"42-41 1 1\n", 7},
      {"41-0141 1 1\n", 8},  // 0x141 - 0x41 + 1 = 257 entries
      {"41 1 1 z\n", 9},    {full, 101},       {"'' 1 1\n", 102},
      {"41 9 1\n", 103},    {"41 0 1\n", 103},
  };
  // The case stands between two good lines: the status must be that of the bad line, neither
  // hidden by the entry before it nor replaced by the line after it. The case after the overfull
  // one also needs the reading to start empty, or its first line would already fail with 101.
  for (const auto& c : cases) EXPECT_EQ(read_codeset(dir, "20 1 812 32\n" + c.text + "42 1 22\n"), c.code) << c.text;
  EXPECT_EQ(vp::codeset_read(dir / "missing"), 2);
  // The entries read before the error stay.
  EXPECT_EQ(read_codeset(dir, "20 1 812 32\n41 1 y\n"), 4);
  EXPECT_EQ(vp::codeset_size(), 1u);
  // A line has 14 characters, so half of the 882 is 31 whole lines and the fragment "1F00-1F".
  // That one word is too short to be an entry and is passed over without an error.
  EXPECT_EQ(read_codeset(dir, full.substr(0, full.size() / 2)), 0);
}

TEST(CodeSet, EntriesRangesLiteralsAndMapping) {
  testkit::TempDir dir;
  ASSERT_EQ(read_codeset(dir,
                         "/* a comment line */\n"
                         "short line\n"
                         "00A1-00A3 2 100 5 ignored\n"
                         "a4a2 3 900\n"
                         "\"xy\" 4 901 7\n"
                         "41 1 21 65\n"
                         "FE-0101 1 50 0\n"),
            0);
  // The range gives three entries with their codes counted up.
  for (std::uint32_t v = 0xA1; v <= 0xA3; ++v) {
    const long i = vp::codeset_search_value(v);
    ASSERT_GE(i, 0) << v;
    const vp::CodeSetEntry* e = vp::codeset_entry_by_value(static_cast<std::size_t>(i));
    EXPECT_EQ(e->length, 2);
    EXPECT_EQ(e->member, 2);
    EXPECT_EQ(e->code1, static_cast<int>(100 + v - 0xA1));
    EXPECT_EQ(e->code2, static_cast<int>(5 + v - 0xA1));
  }
  // A one-byte run carries past 0xFF into the byte before it: there is none,
  // so it wraps to 0x00 and 0x01.
  EXPECT_GE(vp::codeset_search_value(0xFE), 0);
  // FE-0101 is 0x101 - 0xFE + 1 = 4 entries, and their length of one byte comes from the left
  // code.
  EXPECT_GE(vp::codeset_search_value(0x00), 0);
  EXPECT_GE(vp::codeset_search_value(0x01), 0);

  // The first literal is split because a hex escape takes every hex digit that follows, and the A
  // would become part of it. The cases rely on the entries read above: a two-byte entry wins over
  // its single bytes, and a byte without an entry stands for itself.
  const struct {
    std::string text;
    std::vector<std::uint32_t> values;
  } maps[] = {
      {"\xA4\xA2"
       "A",
       {0xA4A2, 0x41}},
      {"x\xA4\xA2y", {'x', 0xA4A2, 'y'}},
      {"xy", {0x7879}},
      {"\xA4", {0xA4}},
      {"", {}},
  };
  for (const auto& m : maps) {
    std::vector<std::uint32_t> values;
    EXPECT_EQ(vp::fontidx_map_string(m.text, values), static_cast<int>(m.values.size()));
    EXPECT_EQ(values, m.values) << m.text;
    std::string back;
    EXPECT_EQ(vp::fontidx_unmap_string(values, back), static_cast<int>(m.text.size()));
    EXPECT_EQ(back, m.text);
  }
  // A value without an entry above 255 is dropped.
  std::string back;
  const std::vector<std::uint32_t> odd{0x4142, 'Z'};
  EXPECT_EQ(vp::fontidx_unmap_string(odd, back), 1);
  EXPECT_EQ(back, "Z");

  // The by-reference forms.
  std::int32_t codes[8] = {};
  int count = 0;
  // Only the first three bytes are mapped, so the "zz" leaves no values.
  EXPECT_EQ(vp::FIXMAP(3, "A\xA4\xA2zz", count, codes), 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(codes[0], 0x41);
  EXPECT_EQ(codes[1], 0xA4A2);
  char text[6];
  int length = 0;
  vp::FIXUNM(2, codes, length, text);
  EXPECT_EQ(length, 3);
  // The text is filled up with blanks to its six characters and has no closing zero, hence the
  // explicit length.
  EXPECT_EQ(std::string(text, 6), "A\xA4\xA2   ");
}

// A miss gives the complement of the place where the entry would go, which is negative even for
// place 0. By bytes the order is A, A, AB, B; by value it is 0x41, 0x41, 0x42, 0x4142, so AB is at
// 2 in one and at 3 in the other.
TEST(CodeSet, SearchOrderAndDuplicates) {
  vp::codeset_clear();
  const std::uint8_t ab[] = {'A', 'B'}, a[] = {'A'}, b[] = {'B'};
  ASSERT_EQ(vp::codeset_add(ab, 1, 1, 0, 1), 0);
  ASSERT_EQ(vp::codeset_add(b, 1, 2, 0, 1), 0);
  ASSERT_EQ(vp::codeset_add(a, 1, 3, 0, 0), 0);  // a count of 0 counts as 1
  ASSERT_EQ(vp::codeset_add(a, 1, 4, 0, 1), 0);  // a duplicate is kept
  EXPECT_EQ(vp::codeset_size(), 4u);
  // By bytes: the shorter of a common prefix first.
  EXPECT_GE(vp::codeset_search_bytes(a), 0);
  // Either of the two equal entries may be found, so the test allows both places.
  EXPECT_LE(vp::codeset_search_bytes(a), 1);
  EXPECT_EQ(vp::codeset_search_bytes(ab), 2);
  EXPECT_EQ(vp::codeset_search_bytes(b), 3);
  const std::uint8_t aa[] = {'A', 'A'}, c[] = {'C'};
  EXPECT_EQ(vp::codeset_search_bytes(aa), ~2L);
  EXPECT_EQ(vp::codeset_search_bytes(c), ~4L);
  EXPECT_EQ(vp::codeset_search_value(0x4142), 3);
  EXPECT_EQ(vp::codeset_search_value(0x43), ~3L);

  EXPECT_EQ(vp::codeset_add({}, 1, 1, 0, 1), 2);
  const std::uint8_t five[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(vp::codeset_add(five, 1, 1, 0, 1), 2);
  EXPECT_EQ(vp::codeset_add(a, 9, 1, 0, 1), 3);
  EXPECT_EQ(vp::codeset_add(a, 1, 1, 0, -1), 4);
  vp::codeset_clear();
  const std::uint8_t zero[] = {0, 0};
  // 62 times 256 is 15872, exactly the capacity. The entries run over the same values, and
  // duplicates take up room like others.
  for (int i = 0; i < 62; ++i) ASSERT_EQ(vp::codeset_add(zero, 1, 0, 0, 256), 0);
  EXPECT_EQ(vp::codeset_add(zero, 1, 0, 0, 256), 1);
  EXPECT_EQ(vp::codeset_size(), vp::kCodeSetCapacity);
}

}  // namespace
