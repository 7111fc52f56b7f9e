// The TrueType font file reader: the font image, refusals of damaged
// directories, style flags and the glyph data callback.
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/truetype.hpp"

namespace vp::fr {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1] << 16 | p[2] << 8 | p[3]);
}
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v);
}

struct Table {
  std::string tag;
  Bytes data;
};

// A font file of the tables in the order given, each padded to 4 bytes.
Bytes make_font(const std::vector<Table>& tables) {
  Bytes out(12 + 16 * tables.size(), 0);
  put32(out, 0, 0x00010000);
  put16(out, 4, static_cast<std::uint32_t>(tables.size()));
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::size_t e = 12 + 16 * i;
    std::memcpy(out.data() + e, tables[i].tag.data(), 4);
    put32(out, e + 8, static_cast<std::uint32_t>(out.size()));
    put32(out, e + 12, static_cast<std::uint32_t>(tables[i].data.size()));
    out.insert(out.end(), tables[i].data.begin(), tables[i].data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

Bytes filled(std::size_t n, std::uint8_t first) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// Reads `bytes` as a font file.
struct Read {
  testkit::TempDir dir{"vok-tt-"};
  int fd = -1;
  int status = -1;
  TtFontFile file;
  explicit Read(const Bytes& bytes) {
    testkit::write_bytes(dir / "f.ttf", bytes);
    fd = ::open((dir / "f.ttf").c_str(), O_RDONLY);
    status = fs_tt_read_image(fd, file);
  }
  ~Read() {
    fs_tt_free_image(file);
    if (fd >= 0) ::close(fd);
  }
};

TEST(TtReader, KeepsTheScalersTablesInTheirOrderAndLeavesGlyphDataOnDisk) {
  fr_pool_init();
  const std::vector<Table> tables = {{"post", filled(32, 1)}, {"glyf", filled(40, 2)}, {"kern", filled(9, 3)},
                                     {"cmap", filled(7, 4)},  {"head", filled(54, 5)}, {"hhea", filled(36, 6)},
                                     {"maxp", filled(32, 7)}};
  const Bytes font = make_font(tables);
  Read r(font);
  ASSERT_EQ(r.status, 0);
  const std::uint8_t* img = r.file.image;
  EXPECT_EQ(img[4] << 8 | img[5], 5);
  const char* order[] = {"head", "hhea", "maxp", "cmap", "post"};
  std::uint32_t at = 12 + 16 * 5;
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t* e = img + 12 + 16 * i;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(e), 4), order[i]);
    EXPECT_EQ(be32(e + 8), at) << order[i];
    const Table& t = *std::find_if(tables.begin(), tables.end(), [&](const Table& x) { return x.tag == order[i]; });
    EXPECT_EQ(be32(e + 12), t.data.size());
    EXPECT_EQ(Bytes(img + at, img + at + t.data.size()), t.data) << order[i];
    EXPECT_EQ(fs_tt_image_table(r.file, order[i]).size(), t.data.size());
    at += (static_cast<std::uint32_t>(t.data.size()) + 3) & ~3u;
  }
  EXPECT_EQ(r.file.image_size, at);
  EXPECT_TRUE(fs_tt_image_table(r.file, "kern").empty());
  EXPECT_TRUE(fs_tt_image_table(r.file, "glyf").empty());
  EXPECT_EQ(r.file.glyf_length, 40u);
  EXPECT_EQ(Bytes(font.begin() + r.file.glyf_offset, font.begin() + r.file.glyf_offset + 40), filled(40, 2));
}

TEST(TtReader, ALaterDuplicateEntryIsTheOneCopied) {
  fr_pool_init();
  Read r(make_font({{"head", filled(54, 1)}, {"head", filled(54, 100)}}));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.file.image[5], 1);
  const auto head = fs_tt_image_table(r.file, "head");
  ASSERT_EQ(head.size(), 54u);
  EXPECT_EQ(head[0], 100);
}

TEST(TtReader, RefusesDamagedDirectoriesWithoutKeepingMemory) {
  const Bytes good = make_font({{"head", filled(54, 1)}, {"cmap", filled(20, 2)}});
  struct Case {
    const char* what;
    std::size_t at;  // where the damage goes (a 16-bit or 32-bit value)
    int width;
    std::uint32_t value;
  } cases[] = {
      {"negative table count", 4, 2, 0x8000},
      {"table count past the file", 4, 2, 0x7FFF},
      {"offset past the file", 12 + 16 + 8, 4, 0xFFFFFF00},
      {"length past the file", 12 + 16 + 12, 4, 21},
      {"offset and length wrapping 32 bits", 12 + 8, 4, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    fr_pool_init();
    Bytes bad = good;
    if (c.width == 2) put16(bad, c.at, c.value);
    else put32(bad, c.at, c.value);
    Read r(bad);
    EXPECT_EQ(r.status, kTtReadError) << c.what;
    EXPECT_EQ(r.file.image, nullptr) << c.what;
    EXPECT_EQ(fr_pool_left(kBufferPool), 120000) << c.what;
  }
  // A table that is not kept, or glyph data, past the file is not read: the
  // font opens all the same.
  for (const char* tag : {"kern", "glyf"}) {
    fr_pool_init();
    Bytes other = make_font({{"head", filled(54, 1)}, {tag, filled(8, 2)}});
    put32(other, 12 + 16 + 8, 0xFFFFFF00);
    Read r(other);
    EXPECT_EQ(r.status, 0) << tag;
    EXPECT_EQ(fs_tt_image_table(r.file, "head").size(), 54u) << tag;
  }
  fr_pool_init();
  Read cut(Bytes(good.begin(), good.begin() + 10));
  EXPECT_EQ(cut.status, kTtReadError);
  EXPECT_EQ(fs_tt_read_image(-1, cut.file), kTtReadError);
  // An image past the pool's budget is allocated beside the pool.
  Read big(make_font({{"cmap", Bytes(130000, 1)}}));
  ASSERT_EQ(big.status, 0);
  EXPECT_TRUE(big.file.image_outside_pool);
  EXPECT_EQ(fs_tt_image_table(big.file, "cmap").size(), 130000u);
  EXPECT_EQ(fs_tt_image_table(big.file, "cmap")[129999], 1);
  EXPECT_EQ(fr_pool_left(kBufferPool), 120000);
}

// Tables for the style flags.
Bytes head_of(std::uint16_t upem) {
  Bytes h(54, 0);
  put16(h, 18, upem);
  return h;
}
Bytes pclt_of(std::uint8_t style_low, std::uint8_t weight, std::uint8_t serif) {
  Bytes p(54, 0);
  p[13] = style_low;
  p[50] = weight;
  p[52] = serif;
  return p;
}
Bytes os2_of(std::uint16_t selection, std::uint8_t family) {
  Bytes o(78, 0);
  o[30] = family;
  put16(o, 62, selection);
  return o;
}
Bytes post_fixed(bool fixed) {
  Bytes p(32, 0);
  if (fixed) put32(p, 12, 1);
  return p;
}
Bytes hmtx_of(std::vector<std::uint16_t> advances) {
  Bytes h(4 * advances.size(), 0);
  for (std::size_t i = 0; i < advances.size(); ++i) put16(h, 4 * i, advances[i]);
  return h;
}

TEST(TtReader, StyleFlags) {
  struct Case {
    const char* what;
    std::vector<Table> tables;
    std::uint16_t flags;
  } cases[] = {
      {"no PCLT, OS/2 or post", {{"head", head_of(2048)}}, 0},
      {"PCLT sans serif, bold, italic", {{"PCLT", pclt_of(1, 3, 0x49)}}, kTtSansSerif | kTtBold | kTtItalic},
      {"PCLT serif style 2", {{"PCLT", pclt_of(0, 0, 2)}}, 0},
      {"PCLT wins over OS/2", {{"PCLT", pclt_of(2, 0, 5)}, {"OS/2", os2_of(0x21, 8)}}, kTtItalic},
      {"OS/2 bold italic sans", {{"OS/2", os2_of(0x21, 8)}}, kTtBold | kTtItalic | kTtSansSerif},
      {"OS/2 regular", {{"OS/2", os2_of(0x40, 1)}}, 0},
      {"fixed pitch without hmtx", {{"post", post_fixed(true)}}, kTtFixedPitch},
      {"advance 0.6 em",
       {{"head", head_of(1000)}, {"post", post_fixed(true)}, {"hmtx", hmtx_of({0, 600})}},
       kTtPitch10},
      {"advance 0.5 em", {{"head", head_of(1000)}, {"post", post_fixed(true)}, {"hmtx", hmtx_of({500})}}, 0},
      {"advance 0.52 em", {{"head", head_of(1000)}, {"post", post_fixed(true)}, {"hmtx", hmtx_of({520})}}, kTtPitch12},
      {"no advance among the first eight",
       {{"head", head_of(1000)}, {"post", post_fixed(true)}, {"hmtx", hmtx_of({0, 0, 0, 0, 0, 0, 0, 0, 600})}},
       0},
      {"proportional", {{"head", head_of(1000)}, {"post", post_fixed(false)}, {"hmtx", hmtx_of({600})}}, 0},
      {"tables cut short", {{"PCLT", Bytes(10, 0xFF)}, {"post", Bytes(12, 1)}}, 0},
  };
  for (const Case& c : cases) {
    fr_pool_init();
    Read r(make_font(c.tables));
    ASSERT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(fs_tt_style_flags(r.file), c.flags) << c.what;
  }
}

std::string system_font(const char* name) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/liberation2/"}) {
    std::string p = std::string(dir) + name;
    if (::access(p.c_str(), R_OK) == 0) return p;
  }
  return {};
}

TEST(TtReader, SystemFontsTablesAndGlyphData) {
  for (const char* name : {"LiberationSans-Regular.ttf", "DejaVuSerif.ttf"}) {
    const std::string path = system_font(name);
    if (path.empty()) GTEST_SKIP() << name << " is not installed";
    fr_pool_init();
    const Bytes bytes = testkit::read_bytes(path);
    OpenFont font;
    TtFontFile file;
    font.kind_data = &file;
    font.fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(fs_tt_read_image(font.fd, file), 0) << name;
    // Every kept table of the file is in the image, byte for byte.
    const int tables = bytes[4] << 8 | bytes[5];
    int kept = 0;
    for (int i = 0; i < tables; ++i) {
      const std::uint8_t* e = bytes.data() + 12 + 16 * i;
      const std::string tag(reinterpret_cast<const char*>(e), 4);
      const auto t = fs_tt_image_table(file, tag.c_str());
      bool keep = false;
      for (const char* k : kTtKeptTags) keep |= tag == k;
      if (!keep) {
        EXPECT_TRUE(t.empty()) << tag;
        continue;
      }
      ++kept;
      ASSERT_EQ(t.size(), be32(e + 12)) << tag;
      EXPECT_EQ(std::memcmp(t.data(), bytes.data() + be32(e + 8), t.size()), 0) << tag;
    }
    EXPECT_EQ(file.image[4] << 8 | file.image[5], kept);
    const auto head = fs_tt_image_table(file, "head");
    EXPECT_EQ(fs_tt_table_access(&font, static_cast<std::uint32_t>(head.data() - file.image), 54), head.data());
    EXPECT_EQ(fs_tt_table_access(&font, file.image_size - 3, 4), nullptr);
    // Glyph data: read from the file, refused past glyf or for a second source.
    void* block = reinterpret_cast<void*>(1);
    const std::uint8_t* g = fs_tt_read_glyph_data(&font, 3, 100, 24, &block);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(block, g);
    EXPECT_EQ(std::memcmp(g, bytes.data() + file.glyf_offset + 100, 24), 0);
    fs_tt_release_glyph_data(block);
    // Reads inside the stretch read last, before it, past it, at the end of
    // glyf and longer than a stretch are all the file's bytes.
    const std::uint32_t end = file.glyf_length;
    for (auto [at, length] : {std::pair{130u, 24u}, {90u, 24u}, {40000u, 300u}, {end - 24, 24u}, {8u, 50000u}}) {
      g = fs_tt_read_glyph_data(&font, 3, at, length, &block);
      ASSERT_NE(g, nullptr) << at;
      EXPECT_EQ(std::memcmp(g, bytes.data() + file.glyf_offset + at, length), 0) << at;
      fs_tt_release_glyph_data(block);
    }
    EXPECT_EQ(fs_tt_read_glyph_data(&font, 3, file.glyf_length - 4, 5, &block), nullptr);
    EXPECT_EQ(block, nullptr);
    font.second_source = true;
    EXPECT_EQ(fs_tt_read_glyph_data(&font, 3, 0, 4, &block), nullptr);
    fs_tt_free_image(file);
    ::close(font.fd);
    EXPECT_EQ(fr_pool_left(kBufferPool), 120000);
  }
}

}  // namespace
}  // namespace vp::fr
