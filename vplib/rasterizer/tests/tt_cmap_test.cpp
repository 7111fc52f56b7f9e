// TrueType character maps: the subtable choice, the four lookup formats,
// reads that would leave the table, and two subtables of real fonts that
// must agree on ASCII.
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vplib/rasterizer/truetype.hpp"
#include "vplib/rasterizer/tt_cmap.hpp"

namespace vp::fr {
namespace {

using Bytes = std::vector<std::uint8_t>;

void add16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void add32(Bytes& b, std::uint32_t v) {
  add16(b, v >> 16);
  add16(b, v);
}

struct Sub {
  std::uint16_t platform, encoding;
  Bytes body;  // from the format field on
};

Bytes make_cmap(const std::vector<Sub>& subs, std::uint16_t version = 0) {
  Bytes out;
  add16(out, version);
  add16(out, static_cast<std::uint32_t>(subs.size()));
  std::uint32_t at = 4 + 8 * static_cast<std::uint32_t>(subs.size());
  for (const Sub& s : subs) {
    add16(out, s.platform);
    add16(out, s.encoding);
    add32(out, at);
    at += static_cast<std::uint32_t>(s.body.size());
  }
  for (const Sub& s : subs) out.insert(out.end(), s.body.begin(), s.body.end());
  return out;
}

Bytes header(std::uint16_t format) {
  Bytes b;
  add16(b, format);
  add16(b, 0);  // length
  add16(b, 0);  // language
  return b;
}

Bytes format0(std::uint8_t shift) {
  Bytes b = header(0);
  for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i + shift));
  return b;
}

Bytes format6(std::uint16_t first, std::uint16_t count) {
  Bytes b = header(6);
  add16(b, first);
  add16(b, count);
  for (std::uint16_t i = 0; i < count; ++i) add16(b, 1000u + i);
  return b;
}

struct Segment {
  std::uint16_t start, end, delta, range;
};
// Segments and the glyph array that follows the range offsets.
Bytes format4(const std::vector<Segment>& segs, const std::vector<std::uint16_t>& glyphs = {}) {
  Bytes b = header(4);
  const auto n = static_cast<std::uint32_t>(segs.size());
  std::uint32_t pow = 1, sel = 0;
  while (pow * 2 <= n) pow *= 2, ++sel;
  add16(b, 2 * n);
  add16(b, 2 * pow);
  add16(b, sel);
  add16(b, 2 * n - 2 * pow);
  for (const Segment& s : segs) add16(b, s.end);
  add16(b, 0);
  for (const Segment& s : segs) add16(b, s.start);
  for (const Segment& s : segs) add16(b, s.delta);
  for (const Segment& s : segs) add16(b, s.range);
  for (std::uint16_t g : glyphs) add16(b, g);
  return b;
}

// Format 2: key 0 for every byte but 0x81 (subheader 1); subheader 0 maps
// single bytes 0x20..0x7F to 1.., subheader 1 maps 0x40..0x4F to 500...
Bytes format2() {
  Bytes b = header(2);
  for (int i = 0; i < 256; ++i) add16(b, i == 0x81 ? 8 : 0);
  // Range offsets count from their own field; the glyphs follow the two
  // subheaders (16 bytes).
  add16(b, 0x20);
  add16(b, 96);
  add16(b, 0);
  add16(b, 16 - 6);
  add16(b, 0x40);
  add16(b, 16);
  add16(b, 100);
  add16(b, 16 + 2 * 96 - 14);
  for (int i = 0; i < 96; ++i) add16(b, i == 5 ? 0 : 1u + i);
  for (int i = 0; i < 16; ++i) add16(b, 400u + i);
  return b;
}

TEST(TtCmap, ChoosesTheSubtableByPlatformAndEncoding) {
  const Bytes cmap = make_cmap({{1, 0, format0(1)}, {3, 1, format0(2)}, {3, 1, format0(3)}});
  struct Case {
    int platform, encoding, status;
    std::uint16_t glyph_of_10;
  } cases[] = {{1, 0, 0, 11}, {3, 1, 0, 12}, {3, 0, kTtNoCmap, 0}, {0xFFFF, 0, 0, 0}, {-1, 5, 0, 0}};
  for (const Case& c : cases) {
    TtCmap m;
    EXPECT_EQ(fs_tt_select_cmap(m, cmap, c.platform, c.encoding), c.status) << c.platform << "," << c.encoding;
    EXPECT_EQ(fs_tt_cmap_lookup(m, 10), c.glyph_of_10) << c.platform << "," << c.encoding;
    EXPECT_EQ(m.value, 2);
  }
  TtCmap m;
  EXPECT_EQ(fs_tt_select_cmap(m, make_cmap({{3, 1, format0(1)}}, 1), 3, 1), kTtNoCmap);
  const Bytes format8 = make_cmap({{3, 1, header(8)}});
  EXPECT_EQ(fs_tt_select_cmap(m, format8, 3, 1), kTtCmapFormat);
  EXPECT_EQ(fs_tt_cmap_lookup(m, 10), 0);
  EXPECT_EQ(fs_tt_select_cmap(m, Bytes{0, 0}, 3, 1), kTtNoCmap);
  Bytes past = make_cmap({{3, 1, format0(1)}});
  past[8] = 0x7F;  // the subtable's offset past the table
  EXPECT_EQ(fs_tt_select_cmap(m, past, 3, 1), kTtCmapFormat);
}

TEST(TtCmap, LookupFormats) {
  std::vector<Segment> many;
  for (std::uint16_t i = 0; i < 20; ++i)
    many.push_back({static_cast<std::uint16_t>(100 * i + 10), static_cast<std::uint16_t>(100 * i + 50),
                    static_cast<std::uint16_t>(i), 0});
  many.push_back({0xFFFF, 0xFFFF, 1, 0});
  // Segment 0 maps through the glyph array (its range offset: past the
  // two range offsets), segment 1 by delta.
  const Bytes indexed = format4({{0x30, 0x33, 5, 6}, {0x41, 0x5A, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {7, 0, 9, 0xFFFF});
  struct Case {
    const char* what;
    Bytes sub;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> codes;
  } cases[] = {
      {"format 0", format0(3), {{0, 3}, {255, 2}, {256, 0}, {0x141, 0}}},
      {"format 6", format6(0x20, 95), {{0x1F, 0}, {0x20, 1000}, {0x7E, 1094}, {0x7F, 0}, {0x10, 0}}},
      {"format 4 by delta",
       format4({{0x41, 0x5A, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}),
       {{0x41, 0x42}, {0x40, 0}, {0x5B, 0}}},
      {"format 4 delta wraps", format4({{0x10, 0x20, 0xFFF0, 0}}), {{0x10, 0}, {0x11, 1}, {0x21, 0}}},
      {"format 4 through the glyph array", indexed, {{0x30, 12}, {0x31, 0}, {0x32, 14}, {0x33, 4}, {0x41, 0x42}}},
      {"format 4 with twenty segments",
       format4(many),
       {{10, 10}, {50, 50}, {51, 0}, {1010, 1020}, {1950, 1969}, {1960, 0}, {5, 0}, {0xFFFF, 0}}},
      {"format 2", format2(), {{0x0020, 0}, {0x8140, 500}, {0x814F, 515}, {0x8150, 0}, {0x813F, 0}}},
  };
  for (const Case& c : cases) {
    TtCmap m;
    const Bytes table = make_cmap({{3, 1, c.sub}});
    ASSERT_EQ(fs_tt_select_cmap(m, table, 3, 1), 0) << c.what;
    for (auto [code, glyph] : c.codes) EXPECT_EQ(fs_tt_cmap_lookup(m, code), glyph) << c.what << " " << code;
  }
  // Format 2 counts the characters it decoded.
  TtCmap m;
  const Bytes table = make_cmap({{3, 1, format2()}});
  fs_tt_select_cmap(m, table, 3, 1);
  fs_tt_cmap_lookup(m, 0x8140);
  EXPECT_EQ(m.value, 1);
}

TEST(TtCmap, ReadsPastTheTableMapToZero) {
  // Each subtable is cut inside the data its lookup reads.
  Bytes f4 = format4({{0x30, 0x33, 5, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {7, 8, 9, 10});
  Bytes f6 = format6(0x20, 95);
  Bytes f2 = format2();
  Bytes f0 = format0(1);
  struct Case {
    const char* what;
    Bytes sub;
    std::size_t keep;
    std::uint32_t code;
  } cases[] = {
      {"format 4 glyph array", f4, f4.size() - 4, 0x33},
      {"format 4 range offsets", f4, 6 + 8 + 4 + 2 + 4 + 4 + 2, 0x30},
      {"format 4 end codes", f4, 6 + 8 + 1, 0x30},
      {"format 6 glyph array", f6, 6 + 4 + 20, 0x7E},
      {"format 2 glyph array", f2, f2.size() - 2, 0x814F},
      {"format 2 subheaders", f2, 6 + 512 + 12, 0x8140},
      {"format 0 array", f0, 6 + 100, 200},
  };
  for (const Case& c : cases) {
    TtCmap m;
    const Bytes table = make_cmap({{3, 1, Bytes(c.sub.begin(), c.sub.begin() + c.keep)}});
    ASSERT_EQ(fs_tt_select_cmap(m, table, 3, 1), 0) << c.what;
    EXPECT_EQ(fs_tt_cmap_lookup(m, c.code), 0) << c.what;
  }
  // A huge range offset or segment count stays inside the table.
  Bytes huge = format4({{0x30, 0x33, 5, 0xFFF0}, {0xFFFF, 0xFFFF, 1, 0}});
  TtCmap m;
  const Bytes far = make_cmap({{3, 1, huge}});
  ASSERT_EQ(fs_tt_select_cmap(m, far, 3, 1), 0);
  EXPECT_EQ(fs_tt_cmap_lookup(m, 0x33), 0);
  huge[6] = huge[7] = 0xFF;  // segCountX2
  const Bytes many = make_cmap({{3, 1, huge}});
  ASSERT_EQ(fs_tt_select_cmap(m, many, 3, 1), 0);
  for (std::uint32_t code : {0u, 0x30u, 0x8000u, 0xFFFEu}) EXPECT_EQ(fs_tt_cmap_lookup(m, code), 0) << code;
}

TEST(TtCmap, WindowsAndMacintoshSubtablesOfRealFontsAgreeOnAscii) {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) GTEST_SKIP() << path << " is not installed";
    fr_pool_init();
    TtFontFile file;
    ASSERT_EQ(fs_tt_read_image(fd, file), 0);
    const auto table = fs_tt_image_table(file, "cmap");
    TtCmap win, mac;
    ASSERT_EQ(fs_tt_select_cmap(win, table, 3, 1), 0) << path;
    ASSERT_EQ(fs_tt_select_cmap(mac, table, 1, 0), 0) << path;
    EXPECT_EQ(win.format, 4);
    EXPECT_EQ(mac.format, 6);
    for (std::uint32_t code = 0x20; code < 0x7F; ++code) {
      const std::uint16_t g = fs_tt_cmap_lookup(win, code);
      EXPECT_NE(g, 0) << code;
      EXPECT_EQ(g, fs_tt_cmap_lookup(mac, code)) << path << " " << code;
    }
    EXPECT_EQ(fs_tt_cmap_lookup(win, 0xFFFF), 0);
    fs_tt_free_image(file);
    ::close(fd);
  }
}

}  // namespace
}  // namespace vp::fr
