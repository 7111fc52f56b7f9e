#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/fontidx/fontidx.hpp"

namespace {

using vm::base::testing::MessageCapture;
using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

struct Typeface {
  std::uint32_t number, offset;
  std::uint16_t word;
};

// A font library file: format word, a header record of key 1, the record of
// key 2 with the directory's offset, the end record, padding, the directory.
Bytes library(std::uint16_t format, const std::vector<Typeface>& directory, std::uint32_t pad = 6) {
  Bytes b;
  put16(b, format);
  put16(b, 1);
  put32(b, 77);
  put16(b, 0);
  const std::uint32_t at = 2 + 8 + 8 + 6 + pad;
  put16(b, 2);
  put32(b, at);
  put16(b, 0);
  put16(b, 0xFFFF);
  put32(b, 0);
  b.resize(at, 0xEE);
  for (const Typeface& t : directory) {
    put32(b, t.number);
    put32(b, t.offset);
    put16(b, t.word);
  }
  put32(b, 0xFFFFFFFF);
  return b;
}

std::uint32_t get32(const std::vector<std::uint8_t>& t, std::size_t at) {
  return t[at] | (t[at + 1] << 8) | (t[at + 2] << 16) | (static_cast<std::uint32_t>(t[at + 3]) << 24);
}
std::uint16_t get16(const std::vector<std::uint8_t>& t, std::size_t at) {
  return static_cast<std::uint16_t>(t[at] | (t[at + 1] << 8));
}

TEST(TypefaceTable, RecordsFromTheLibraryDirectories) {
  testkit::TempDir dir;
  testkit::write_bytes(dir / "lib.fnt", library(83, {{5001, 0x1234, 7}, {5002, 0x2000, 9}}));
  testkit::write_bytes(dir / "u.fnt", library(85, {{6001, 0x40, 3}}));
  testkit::spit(dir / "fontindex", "INTELLIFONT A " + dir.path() + "/lib.fnt 5001\n" +      //
                                       "INTELLIFONT B " + dir.path() + "/LIB.FNT 5009\n" +  //
                                       "POSTSCRIPT P p.t1\n" +                              //
                                       "INTELLIFONT C " + dir.path() + "/u.fnt 6001\n");
  MessageCapture cap;
  ASSERT_EQ(vp::fontidx_read(dir / "fontindex"), 0);
  std::size_t size = 0;
  const std::vector<std::uint8_t> t = vp::fontidx_build_typeface_table(size);
  // LIB.FNT is no file of its own here, but the pool holds lib.fnt once for
  // both names: B's record points at it and finds no 5009 in its directory.
  const std::string lib = dir.path() + "/lib.fnt", u = dir.path() + "/u.fnt";
  ASSERT_EQ(size, 4 + 16 * 3 + u.size() + 1 + lib.size() + 1);
  ASSERT_EQ(t.size(), size);
  EXPECT_EQ(get32(t, 0), 3u);
  // Newest first: C, B, A.
  EXPECT_EQ(get32(t, 4), 6001u);
  EXPECT_EQ(get16(t, 8), 0);
  EXPECT_EQ(get16(t, 10), 0);
  EXPECT_EQ(get32(t, 12), 0x40u);
  EXPECT_EQ(get16(t, 16), 3);
  EXPECT_EQ(get16(t, 18), 0x2000);
  EXPECT_EQ(get32(t, 20), 5009u);
  EXPECT_EQ(get16(t, 24), u.size() + 1);
  EXPECT_EQ(get32(t, 28), 0u);
  EXPECT_EQ(get16(t, 32), 0);
  EXPECT_EQ(get32(t, 36), 5001u);
  EXPECT_EQ(get16(t, 40), u.size() + 1);
  EXPECT_EQ(get32(t, 44), 0x1234u);
  EXPECT_EQ(get16(t, 48), 7);
  EXPECT_EQ(get16(t, 50), 0x1000);
  const std::string pool(t.begin() + 52, t.end());
  EXPECT_EQ(pool, u + std::string(1, '\0') + dir.path() + "/LIB.FNT" + std::string(1, '\0'));
  EXPECT_TRUE(cap.messages().empty()) << cap.text();
  EXPECT_EQ(vp::fontidx_typeface_table().size(), size);
}

TEST(TypefaceTable, DamagedLibraryFilesAreReportedAndTheirFontsKept) {
  testkit::TempDir dir;
  Bytes cut = library(68, {{1, 2, 3}});
  cut.resize(cut.size() - 7);
  Bytes header_cut = library(68, {});
  header_cut.resize(9);
  Bytes past_end = library(68, {{1, 2, 3}});
  past_end[12] = 0xFF;  // the directory's offset
  std::vector<Typeface> many;
  for (std::uint32_t i = 1; i <= 70; ++i) many.push_back({i, i * 16, static_cast<std::uint16_t>(i)});
  const struct {
    std::string name;
    Bytes bytes;
    std::string message;  // empty: read
    std::uint32_t typeface, offset;
  } cases[] = {
      {"cut.fnt", cut, "FONTINDEX: INVALID FONT FILE ", 1, 0},
      {"header.fnt", header_cut, "FONTINDEX: INVALID FONT FILE ", 1, 0},
      {"format.fnt", library(84, {{1, 2, 3}}), "FONTINDEX: INVALID FONT FILE ", 1, 0},
      {"past.fnt", past_end, "FONTINDEX: INVALID FONT FILE ", 1, 0},
      {"empty.fnt", {}, "FONTINDEX: INVALID FONT FILE ", 1, 0},
      {"missing.fnt", {}, "FONTINDEX: UNABLE TO OPEN ", 1, 0},
      // A directory is read to 64 entries.
      {"many.fnt", library(68, many), "", 64, 64 * 16},
      {"many65.fnt", library(68, many), "", 65, 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    if (c.name != "missing.fnt") testkit::write_bytes(path, c.bytes);
    testkit::spit(dir / "fontindex", "INTELLIFONT F " + path + " " + std::to_string(c.typeface) + "\n");
    MessageCapture cap;
    ASSERT_EQ(vp::fontidx_read(dir / "fontindex"), 0);
    std::size_t size = 0;
    const auto t = vp::fontidx_build_typeface_table(size);
    ASSERT_EQ(size, 4 + 16 + path.size() + 1) << c.name;
    EXPECT_EQ(get32(t, 12), c.offset) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(cap.messages().empty()) << c.name << cap.text();
    } else {
      ASSERT_EQ(cap.messages().size(), 1u) << c.name;
      EXPECT_EQ(cap.messages()[0].text, c.message + path);
    }
    int kind = -1, number = 0;
    std::string file;
    EXPECT_EQ(vp::fontidx_find_font("F", kind, file, number), 0);
  }
}

TEST(TypefaceTable, ALibraryThatIsNoRegularFileIsInvalid) {
  // A device would feed the header without end.
  testkit::TempDir dir;
  testkit::spit(dir / "fontindex", "INTELLIFONT Z /dev/zero 1\n");
  MessageCapture cap;
  ASSERT_EQ(vp::fontidx_read(dir / "fontindex"), 0);
  std::size_t size = 0;
  EXPECT_FALSE(vp::fontidx_build_typeface_table(size).empty());
  ASSERT_EQ(cap.messages().size(), 1u);
  EXPECT_EQ(cap.messages()[0].text, "FONTINDEX: INVALID FONT FILE /dev/zero");
}

TEST(TypefaceTable, APoolPastItsSizeGivesNoTable) {
  testkit::TempDir dir;
  std::string index;
  for (int i = 0; i < 40; ++i)
    index += "INTELLIFONT F" + std::to_string(i) + " /" + std::string(100, 'd') + "/" + std::to_string(i) + " 1\n";
  testkit::spit(dir / "fontindex", index);
  MessageCapture cap;
  ASSERT_EQ(vp::fontidx_read(dir / "fontindex"), 0);
  std::size_t size = 7;
  EXPECT_TRUE(vp::fontidx_build_typeface_table(size).empty());
  EXPECT_EQ(size, 0u);
}

}  // namespace
