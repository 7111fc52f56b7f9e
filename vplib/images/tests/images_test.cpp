// The image context, its buffers, the colour records, row packing and the
// strip decoders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/images.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

// Codes of `width` bits packed from the most significant bit.
Bytes lzw_codes(const std::vector<int>& codes, int width = 9) {
  Bytes out;
  unsigned long acc = 0;
  int have = 0;
  for (int c : codes) {
    acc = (acc << width) | static_cast<unsigned>(c);
    have += width;
    while (have >= 8) {
      out.push_back(static_cast<unsigned char>(acc >> (have - 8)));
      have -= 8;
    }
  }
  if (have) out.push_back(static_cast<unsigned char>(acc << (8 - have)));
  return out;
}

Bytes lzw(const Bytes& in, std::size_t limit) {
  Bytes out(limit, 0xEE);
  vp::lzw_init(limit);
  out.resize(vp::lzw_decode(in.data(), out.data(), in.size()));
  return out;
}

TEST(LzwDecode, Cases) {
  struct Case {
    const char* name;
    Bytes input;
    std::size_t limit;
    Bytes want;
  };
  // Each strip's stream ends on its own byte boundary.
  Bytes two_strips = lzw_codes({256, 65, 66, 258, 67, 257});
  const Bytes second = lzw_codes({256, 70, 71, 257});
  Bytes padded = two_strips;
  padded.resize(20, 0);  // filler after an end code has no Clear code: the strip ends
  two_strips.insert(two_strips.end(), second.begin(), second.end());
  const Case cases[] = {
      {"clear a b end", lzw_codes({256, 65, 66, 257}), 100, {65, 66}},
      {"defined code", lzw_codes({256, 65, 66, 258, 257}), 100, {65, 66, 65, 66}},
      {"code being defined", lzw_codes({256, 65, 258, 257}), 100, {65, 65, 65}},
      {"end code missing", lzw_codes({256, 65, 66}), 100, {65, 66}},
      {"first code not clear", lzw_codes({65, 66, 257}), 100, {}},
      {"code beyond the table", lzw_codes({256, 65, 300, 66, 257}), 100, {65}},
      {"limit inside a string", lzw_codes({256, 65, 66, 258, 257}), 3, {65, 66, 65}},
      {"two strips one after the other", two_strips, 100, {65, 66, 65, 66, 67, 70, 71}},
      {"filler after the end code", padded, 100, {65, 66, 65, 66, 67}},
      {"empty", {}, 100, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lzw(c.input, c.limit), c.want) << c.name;
  // The first byte of the strip buffer is 0 even when nothing is decoded.
  Bytes out(8, 0xEE);
  const Bytes not_clear = lzw_codes({65, 66, 257});
  vp::lzw_init(out.size());
  EXPECT_EQ(vp::lzw_decode(not_clear.data(), out.data(), not_clear.size()), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0xEE);
}

TEST(LzwDecode, CodeWidthGrowsOneCodeEarly) {
  // 253 defining codes take the table to 511: the code after them is 10 bits.
  std::vector<int> codes = {256};
  Bytes want;
  for (int i = 0; i < 254; ++i) {
    codes.push_back(i % 2 ? 66 : 65);
    want.push_back(static_cast<unsigned char>(i % 2 ? 66 : 65));
  }
  Bytes in = lzw_codes(codes);
  // Next free code is now 258 + 253 = 511: the width is 10 from here.
  std::vector<bool> bits;
  for (unsigned char b : in)
    for (int k = 7; k >= 0; --k) bits.push_back((b >> k) & 1);
  bits.resize(9 * codes.size());
  for (int c : {67, 257})
    for (int k = 9; k >= 0; --k) bits.push_back((c >> k) & 1);
  in.assign((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) in[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
  want.push_back(67);
  EXPECT_EQ(lzw(in, 1000), want);
}

TEST(PackBits, DecodeCases) {
  struct Case {
    const char* name;
    Bytes input;
    std::size_t limit;
    int result;
    Bytes want;  // the first bytes written
  };
  const Case cases[] = {
      {"run", {0xFE, 0x41}, 8, 0, {0x41, 0x41, 0x41}},
      {"literal", {0x02, 0x41, 0x42, 0x43}, 8, 0, {0x41, 0x42, 0x43}},
      {"no-op header", {0x80, 0x00, 0x07}, 8, 0, {0x07}},
      {"exactly the limit", {0xFD, 0x09}, 4, 0, {9, 9, 9, 9}},
      {"one past the limit", {0xFC, 0x09}, 4, -1, {}},
      {"literal cut short", {0x05, 0x01, 0x02}, 8, 0, {1, 2}},
      {"run without its value", {0x01, 0x05, 0xFE}, 8, 0, {0x05, 0xFE}},
  };
  for (const Case& c : cases) {
    Bytes out(c.limit + 4, 0);
    vp::packbits_set_limit(c.limit);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vp::packbits_decode(c.input.data(), out.data(), c.input.size()), c.result) << c.name;
    const std::string said = testing::internal::GetCapturedStdout();
    if (c.result == -1) {
      EXPECT_NE(said.find("PackBitsDecode Error: Strip Buffer Overrun"), std::string::npos);
    }
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.want.size())), c.want) << c.name;
  }
}

TEST(PackBits, EncodeDecodesBack) {
  const Bytes runs200(200, 7);
  Bytes out(500);
  const std::size_t n = vp::packbits_encode(runs200.data(), out.data(), runs200.size());
  EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(n)), (Bytes{0x81, 7, 0xB9, 7}));
  // The byte left over after a run of 128 opens a literal that the bytes
  // after it join.
  Bytes run129(129, 7);
  run129.insert(run129.end(), {8, 9});
  const std::size_t n129 = vp::packbits_encode(run129.data(), out.data(), run129.size());
  EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(n129)), (Bytes{0x81, 7, 0x02, 7, 8, 9}));
  // A literal, a run longer than 128 that leaves two, then a literal again:
  // the run of two is no longer next to the first literal.
  Bytes split{1};
  split.insert(split.end(), 130, 4);
  split.insert(split.end(), {5, 6});
  const Bytes inputs[] = {
      {1, 2, 3, 4, 5}, {1, 1, 2, 3, 3, 4}, {9}, {5, 5, 6, 7, 8, 8, 9, 10, 10, 10, 11}, Bytes(300, 3), split, run129};
  for (const Bytes& in : inputs) {
    Bytes packed(2 * in.size() + 2);
    const std::size_t m = vp::packbits_encode(in.data(), packed.data(), in.size());
    Bytes back(in.size());
    vp::packbits_set_limit(in.size());
    ASSERT_EQ(vp::packbits_decode(packed.data(), back.data(), m), 0);
    EXPECT_EQ(back, in);
  }
  // Runs of every length up to 300 between literals of every length.
  for (std::size_t run = 1; run <= 300; ++run)
    for (std::size_t lit = 0; lit <= 3; ++lit) {
      Bytes in;
      for (std::size_t k = 0; k < lit; ++k) in.push_back(static_cast<unsigned char>(10 + k));
      in.insert(in.end(), run, 1);
      for (std::size_t k = 0; k < lit; ++k) in.push_back(static_cast<unsigned char>(20 + k));
      in.insert(in.end(), 2, 2);
      in.push_back(3);
      Bytes packed(2 * in.size() + 2);
      const std::size_t m = vp::packbits_encode(in.data(), packed.data(), in.size());
      Bytes back(in.size());
      vp::packbits_set_limit(in.size());
      ASSERT_EQ(vp::packbits_decode(packed.data(), back.data(), m), 0) << run << " " << lit;
      EXPECT_EQ(back, in) << run << " " << lit;
    }
}

TEST(RowPacking, PackersAtEveryDepth) {
  struct Case {
    int depth;
    std::vector<std::uint32_t> values;
    std::vector<std::uint32_t> words;
  };
  std::vector<std::uint32_t> ones33(33, 1), sixteen63(16, 63), one_to_16, one_to_8;
  for (std::uint32_t i = 1; i <= 16; ++i) one_to_16.push_back(i);
  for (std::uint32_t i = 1; i <= 8; ++i) one_to_8.push_back(i);
  std::vector<std::uint32_t> v1001(32, 0);
  v1001[0] = v1001[3] = 1;
  const Case cases[] = {
      {1, v1001, {9}},
      {1, ones33, {0xFFFFFFFFu, 1}},
      {4, one_to_8, {0x12345678u}},
      {4, {1, 2, 3}, {0x12300000u}},
      {6, sixteen63, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
      {6, {1}, {1u << 26}},
      {8, {0x101, 2, 3, 4}, {0x04030201u}},
      {16, {0x12345, 0xABCD}, {0xABCD2345u}},
      {24, {17u << 16 | 34u << 8 | 51u}, {51u << 16 | 34u << 8 | 17u}},
      {32, {0xDEADBEEFu}, {0xDEADBEEFu}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> out(c.words.size() + 2, 0);
    vp::pack_row_for_depth(c.depth)(c.values.data(), out.data(), static_cast<int>(c.values.size()));
    out.resize(c.words.size());
    if (c.depth == 24) out[0] &= 0xFFFFFFu;
    EXPECT_EQ(out, c.words) << "depth " << c.depth;
  }
  std::vector<std::uint32_t> w(3);
  vp::pack_row_6(one_to_16.data(), w.data(), 16);
  EXPECT_EQ(w[0], 1u << 26 | 2u << 20 | 3u << 14 | 4u << 8 | 5u << 2 | 6u >> 4);
  EXPECT_EQ(vp::pack_row_for_depth(5), nullptr);
}

TEST(RowPacking, UnpackersAtEveryWidth) {
  std::vector<std::uint16_t> s12(8);
  const std::uint32_t w1[3] = {1, 0, 0}, w4096[3] = {4096, 0, 0};
  vp::unpack_12bit(w1, s12.data(), 8);
  EXPECT_EQ(s12, (std::vector<std::uint16_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  vp::unpack_12bit(w4096, s12.data(), 8);
  EXPECT_EQ(s12, (std::vector<std::uint16_t>{0, 1, 0, 0, 0, 0, 0, 0}));
  const std::uint32_t straddle[3] = {0xAB000000u, 0x0000000Cu, 0};
  vp::unpack_12bit(straddle, s12.data(), 3);
  EXPECT_EQ(s12[2], 0xABCu);

  std::vector<std::uint8_t> s(16);
  const std::uint32_t six[3] = {5u | 0xC0000000u, 0x0000000Au | (7u << 4), 0};
  vp::unpack_6bit(six, s.data(), 7);
  EXPECT_EQ(s[0], 5);
  EXPECT_EQ(s[5], (3 << 4) | 0xA);
  EXPECT_EQ(s[6], 7);
  const std::uint32_t two = 0x1B000000u;  // 00 01 10 11
  vp::unpack_2bit(&two, s.data(), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(s.begin(), s.begin() + 4), (std::vector<std::uint8_t>{0, 1, 2, 3}));
  const std::uint32_t four = 0x12345678u;
  vp::unpack_4bit(&four, s.data(), 8);
  EXPECT_EQ(std::vector<std::uint8_t>(s.begin(), s.begin() + 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  const std::uint8_t b[3] = {0, 200, 255};
  std::uint32_t wide[3];
  vp::unpack_8_to_32(b, wide, 3);
  EXPECT_EQ(wide[1], 200u);
}

TEST(ColourRecords, CreationAndEntries) {
  auto a = vp::cmap_new("x", 10, 5, 0, 0, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 10);
  EXPECT_EQ(a->first, 5);
  EXPECT_EQ(a->last, 14);
  vp::cmap_finish(*a);
  EXPECT_EQ(a->last, 14);
  auto b = vp::cmap_new("x", 10, 5, 0, 1, 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->count, 12);
  EXPECT_EQ(vp::cmap_value_count(*b), 10);
  vp::cmap_set_colour(*b, 9, 1, 2, 3);
  int r, g, bl;
  vp::cmap_get_colour(*b, 9, r, g, bl);
  EXPECT_EQ(r + g + bl, 6);
  vp::cmap_get_colour(*b, 10, r, g, bl);  // entry 12: outside the maps
  EXPECT_EQ(r + g + bl, 0);

  vp::ColourMap d;
  ASSERT_EQ(vp::cmap_make_default(d, 16, 0, 9, 0, 0, 1), 1);
  vp::cmap_get_colour(d, 2, r, g, bl);
  EXPECT_EQ(r, 75);
  EXPECT_EQ(g, 240);
  EXPECT_EQ(bl, 60);
  EXPECT_EQ(d.red[11], 0);  // past last - first + index base
  EXPECT_STREQ(d.name, "DEFAULT");

  vp::ColourMap empty;
  vp::cmap_init(empty);
  empty.red = vok::img_calloc(4, 1);
  unsigned char* kept = empty.red.get();
  vp::cmap_free_maps(empty);
  EXPECT_EQ(empty.red.get(), kept);

  std::string out;
  EXPECT_EQ(vp::cmap_resolve_name("EXTERNAL", out), 1);
  EXPECT_EQ(out, " ");
  EXPECT_EQ(vp::cmap_resolve_name(nullptr, out), 0);
  EXPECT_EQ(out, " ");
  EXPECT_EQ(vp::remap_resolve_name("mine", out), 0);
  EXPECT_EQ(out, "mine");
  EXPECT_EQ(vp::cmap_is_external("EXTERNAL"), 1);
  EXPECT_EQ(vp::remap_is_external("external"), 0);
}

TEST(ColourRecords, AssignCopiesAndThreeTablesEmptyTheColourMap) {
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  auto src = vp::cmap_new("mine", 3, 0, 0, 0, 0);
  vp::cmap_set_colour(*src, 1, 10, 20, 30);
  ASSERT_EQ(vp::cmap_assign(ctx, *src), 1);
  vp::cmap_delete(src);
  int r, g, b;
  vp::cmap_get_colour(ctx.cmap, 1, r, g, b);
  EXPECT_EQ(g, 20);

  const std::int32_t table[3] = {7, 8, 9};
  auto rgb = vp::remap_new_rgb("three");
  vp::remap_set_entry(*rgb, 1, 1, 4, 6, 0, 0, table);
  ASSERT_EQ(vp::remap_assign(ctx, *rgb), 1);
  EXPECT_EQ(ctx.cmap.count, 0);
  EXPECT_FALSE(ctx.cmap.red);
  ASSERT_TRUE(vp::remap_get_table(ctx.remap, 1));
  EXPECT_EQ(vp::remap_get_table(ctx.remap, 1)[2], 9);
  EXPECT_EQ(vp::remap_get_table(ctx.remap, 0), nullptr);
  auto one = vp::remap_new("one", 0, 0, 5, 1.5f, 2, table);
  EXPECT_EQ(one->entry[0].table, nullptr);  // count 0 keeps no table
  vp::remap_delete(one);
  vp::img_close(ctx);
}

TEST(ImageContext, OpeningByType) {
  struct Case {
    int type;
    bool bands;
    int result;
  };
  const Case cases[] = {
      {12, false, 1},  {12, true, 1},   {1, true, -1},  {2, true, -1},    {5, true, -1},   {6, true, -1},
      {100, true, -1}, {16, false, -1}, {99, true, -1}, {101, false, -1}, {999, true, -1}, {7, false, -1},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    testing::internal::CaptureStdout();
    const int got = c.bands ? vp::img_open_bands(ctx, "/nonexistent/x", c.type, 1, 2, 3, 1, nullptr, nullptr)
                            : vp::img_open(ctx, "/nonexistent/x", c.type, 0, 1, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.type;
    EXPECT_EQ(got, c.result) << "type " << c.type;
    if (c.type == 12) {
      EXPECT_TRUE(ctx.grid_block);
      EXPECT_EQ(ctx.rows, 0);
      EXPECT_EQ(ctx.direct_mode, 1);
    }
    c.bands ? vp::img_close_bands(ctx) : vp::img_close(ctx);
    EXPECT_FALSE(ctx.grid_block);
  }
}

TEST(ImageContext, Buffers) {
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ctx.bits = 33;
  ctx.cols = 10;
  EXPECT_EQ(vp::img_alloc_pixel_row(ctx), -1);
  EXPECT_EQ(vp::img_alloc_band_rows(ctx), -1);
  EXPECT_FALSE(ctx.pixel_row32);
  ctx.out_cols = 4;
  ctx.win_cols = 9;
  EXPECT_EQ(vp::img_alloc_output_row(ctx, 'x'), -1);
  EXPECT_FALSE(ctx.out_row);
  ASSERT_EQ(vp::img_alloc_output_row(ctx, 'p'), 1);
  ctx.cur_out_row[8] = 1;  // the plot row holds win_cols values
  vp::img_free_output_row(ctx);
  EXPECT_FALSE(ctx.out_row);
  vp::img_free_output_row(ctx);  // twice is harmless
  for (int bits : {1, 12, 24}) {
    ctx.bits = bits;
    ctx.bands = 2;
    ASSERT_EQ(vp::img_alloc_pixel_row(ctx), 1);
    const void* row = bits <= 8    ? static_cast<void*>(ctx.cur_pixel8)
                      : bits <= 16 ? static_cast<void*>(ctx.cur_pixel16)
                                   : static_cast<void*>(ctx.cur_pixel32);
    EXPECT_NE(row, nullptr);
    vp::img_free_pixel_buffers(ctx);
  }
  EXPECT_EQ(vp::img_element_bits(33), -1);
  EXPECT_EQ(vp::img_element_bits(9), 16);
  EXPECT_EQ(vp::img_set_hardcopy_depth(ctx), 1);
  EXPECT_EQ(ctx.device_depth, 32);
}

TEST(RowFetch, ByteEncodedSpansAndBits) {
  testkit::TempDir dir;
  const std::string file = dir / "rle";
  // 0x80 0x00 -> 80; 0x80 0x01 0x80 -> 80 80; 0x80 0x04 0x07 -> five 7s; 0x09.
  testkit::write_bytes(file, {0x80, 0x00, 0x80, 0x01, 0x80, 0x80, 0x04, 0x07, 0x09});
  vp::ImageContext ctx;
  ctx.file = std::fopen(file.c_str(), "rb");
  ASSERT_TRUE(ctx.file);
  vp::reset_row_fetch(ctx);
  unsigned char a[5], b[4];
  ASSERT_EQ(vp::rle_decode_span(ctx, 0, 5, a), 0);
  EXPECT_EQ(Bytes(a, a + 5), (Bytes{0x80, 0x80, 0x80, 7, 7}));
  ASSERT_EQ(vp::rle_decode_span(ctx, 5, 4, b), 0);  // the run goes on into the next span
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{7, 7, 7, 9}));

  ctx.raw_row = vok::img_calloc(4, 1);
  ctx.raw_row[0] = 0x12;  // 0001 0010
  ctx.pixel_row8 = vok::img_calloc(8, 1);
  ctx.cur_pixel8 = ctx.pixel_row8.get();
  ctx.first_col_byte = 0;
  ctx.first_col_bit = 3;
  ctx.win_cols = 4;
  vp::unpack_bits(ctx);
  EXPECT_EQ(Bytes(ctx.cur_pixel8, ctx.cur_pixel8 + 4), (Bytes{1, 0, 0, 1}));
}

// An RLC file: rows and columns, then per row a pair count and its pairs.
std::string rlc_file(const testkit::TempDir& dir, int rows, int cols,
                     const std::vector<std::vector<std::pair<int, int>>>& pairs) {
  Bytes b;
  const auto put = [&](int v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
  };
  put(rows), put(cols);
  for (const auto& row : pairs) {
    put(static_cast<int>(row.size()));
    for (auto [start, end] : row) put(start), put(end);
  }
  const std::string path = dir / "r.rlc";
  testkit::write_bytes(path, b);
  return path;
}

void window(vp::ImageContext& ctx, int first, int cols) {
  ctx.first_col = first;
  ctx.win_cols = ctx.out_cols = cols;
  ASSERT_EQ(vp::img_alloc_pixel_row(ctx), 1);
  vp::reset_row_fetch(ctx);
}

TEST(RlcReader, RowsWindowsAndRuns) {
  testkit::TempDir dir;
  // Row 0: one pair (2, 5) sets x' = 2, 3, 4, columns 7, 6 and 5 of 10.
  // Row 1: nothing. Row 2: (0, 1) and (8, 10): column 9 and columns 1, 0.
  const std::string path = rlc_file(dir, 4, 10, {{{2, 5}}, {}, {{0, 1}, {8, 10}}, {{0, 10}}});
  {
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, path.c_str(), 1, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(ctx.rows, 4);
    EXPECT_EQ(ctx.cols, 10);
    EXPECT_EQ(ctx.bits, 1);
    std::uint32_t word = 0;
    ASSERT_EQ(vp::rlc_get_header(ctx, word, nullptr), 0);
    EXPECT_EQ(Bytes(reinterpret_cast<unsigned char*>(&word), reinterpret_cast<unsigned char*>(&word) + 4),
              (Bytes{0, 4, 0, 10}));
    window(ctx, 0, 10);
    const std::vector<Bytes> want = {{0, 0, 0, 0, 0, 1, 1, 1, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {1, 1, 0, 0, 0, 0, 0, 0, 0, 1},
                                     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    for (int r = 0; r < 4; ++r) {
      ASSERT_NE(ctx.read_row(ctx, r), -1) << r;
      EXPECT_EQ(Bytes(ctx.cur_pixel8, ctx.cur_pixel8 + 10), want[std::size_t(r)]) << r;
    }
    EXPECT_EQ(ctx.read_row(ctx, 2), -1) << "rows cannot be read again";
    vp::img_close(ctx);
  }
  {
    // A window of columns 4 to 8, row 1 skipped.
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, path.c_str(), 1, 0, 0, nullptr, nullptr), 1);
    window(ctx, 4, 5);
    ASSERT_NE(ctx.read_row(ctx, 0), -1);
    EXPECT_EQ(Bytes(ctx.cur_pixel8, ctx.cur_pixel8 + 5), (Bytes{0, 1, 1, 1, 0}));
    ASSERT_NE(ctx.read_row(ctx, 2), -1);
    EXPECT_EQ(Bytes(ctx.cur_pixel8, ctx.cur_pixel8 + 5), (Bytes{0, 0, 0, 0, 0}));
    vp::img_close(ctx);
  }
  {
    // Runs from the left edge, zero-length ones left out.
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, path.c_str(), 1, 0, 0, nullptr, nullptr), 1);
    ASSERT_EQ(vp::img_has_runs(ctx), 1);
    ASSERT_EQ(vp::img_select_runs(ctx), 1);
    std::uint16_t runs[11];
    unsigned char colours[11];
    int n = 0;
    const auto got = [&] {
      std::vector<std::pair<int, int>> v;
      for (int i = 0; i < n; ++i) v.emplace_back(runs[i], colours[i]);
      return v;
    };
    vp::reset_row_fetch(ctx);
    EXPECT_EQ(ctx.read_runs(ctx, 0, n, runs, colours), 1);
    EXPECT_EQ(got(), (std::vector<std::pair<int, int>>{{5, 0}, {3, 1}, {2, 0}}));
    EXPECT_EQ(ctx.read_runs(ctx, 1, n, runs, colours), 0);
    EXPECT_EQ(got(), (std::vector<std::pair<int, int>>{{10, 0}}));
    EXPECT_EQ(ctx.read_runs(ctx, 2, n, runs, colours), 1);
    EXPECT_EQ(got(), (std::vector<std::pair<int, int>>{{2, 1}, {7, 0}, {1, 1}}));
    EXPECT_EQ(ctx.read_runs(ctx, 3, n, runs, colours), 1);
    EXPECT_EQ(got(), (std::vector<std::pair<int, int>>{{10, 1}}));
    vp::img_close(ctx);
  }
  // Too many pairs for the row, a file that ends inside a row, and a short
  // header.
  const std::string crowded = rlc_file(dir, 1, 4, {{{0, 1}, {1, 2}, {2, 3}}});
  for (const std::string& bad : {crowded, std::string()}) {
    vp::ImageContext ctx;
    const std::string file = bad.empty() ? (dir / "cut.rlc") : bad;
    if (bad.empty()) testkit::write_bytes(file, Bytes{0, 2, 0, 8, 0, 1, 0});
    ASSERT_EQ(vp::img_open(ctx, file.c_str(), 1, 0, 0, nullptr, nullptr), 1);
    window(ctx, 0, ctx.cols);
    EXPECT_EQ(ctx.read_row(ctx, 0), -1) << file;
    vp::img_close(ctx);
  }
  testkit::write_bytes(dir / "short.rlc", Bytes{0, 2, 0});
  vp::ImageContext ctx;
  EXPECT_EQ(vp::img_open(ctx, (dir / "short.rlc").c_str(), 1, 0, 0, nullptr, nullptr), -1);
  vp::img_close(ctx);
  EXPECT_EQ(vp::img_open_bands(ctx, path.c_str(), 1, 1, 2, 3, 0, nullptr, nullptr), -1);
  vp::img_close_bands(ctx);
}

TEST(SvfReader, CellsAndTheirDisplayValues) {
  testkit::TempDir dir;
  // 2 rows of 3 cells, big-endian: 7, 23, -1 / 300, 16, 0.
  testkit::write_bytes(dir / "g.svf", Bytes{0, 2, 0, 3, 0, 7, 0, 23, 0xFF, 0xFF, 1, 44, 0, 16, 0, 0});
  const std::string path = dir / "g.svf";
  {
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, path.c_str(), 5, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(ctx.rows, 2);
    EXPECT_EQ(ctx.cols, 3);
    EXPECT_EQ(ctx.bits, 16);
    EXPECT_EQ(ctx.cmap.count, 0);
    window(ctx, 1, 2);
    ASSERT_NE(ctx.read_row(ctx, 1), -1) << "row 0 skipped";
    EXPECT_EQ(std::vector<std::uint16_t>(ctx.cur_pixel16, ctx.cur_pixel16 + 2), (std::vector<std::uint16_t>{16, 0}));
    EXPECT_EQ(ctx.read_row(ctx, 0), -1) << "rows cannot be read again";
    vp::img_close(ctx);
  }
  {
    // For display: values modulo 16 and sixteen colours; 7 and 23 both yellow.
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, path.c_str(), 5, 0, 1, nullptr, nullptr), 1);
    ASSERT_EQ(ctx.cmap.count, 16);
    EXPECT_EQ((Bytes{ctx.cmap.red[7], ctx.cmap.green[7], ctx.cmap.blue[7]}), (Bytes{255, 255, 0}));
    EXPECT_EQ((Bytes{ctx.cmap.red[8], ctx.cmap.green[8], ctx.cmap.blue[8]}), (Bytes{255, 76, 0}));
    std::uint32_t word = 0;
    ASSERT_EQ(vp::svf_get_header(ctx, word, nullptr), 0);
    window(ctx, 0, 3);
    ASSERT_NE(ctx.read_row(ctx, 0), -1);
    EXPECT_EQ(std::vector<std::uint16_t>(ctx.cur_pixel16, ctx.cur_pixel16 + 3), (std::vector<std::uint16_t>{7, 7, 15}));
    EXPECT_EQ(ctx.read_row(ctx, 1), 0);
    EXPECT_EQ(std::vector<std::uint16_t>(ctx.cur_pixel16, ctx.cur_pixel16 + 3), (std::vector<std::uint16_t>{12, 0, 0}));
    vp::img_close(ctx);
  }
  // The readers forget their headers when reset.
  {
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, path.c_str(), 5, 0, 0, nullptr, nullptr), 1);
    std::uint32_t word = 0;
    EXPECT_EQ(vp::svf_get_header(ctx, word, nullptr), 0);
    vp::reset_image_readers();
    EXPECT_EQ(vp::svf_get_header(ctx, word, nullptr), -1);
    vp::img_close(ctx);
  }
  // A grid cut inside its second row, a header of no cells, three bands.
  testkit::write_bytes(dir / "cut.svf", Bytes{0, 2, 0, 3, 0, 7, 0, 23, 0, 1, 0});
  vp::ImageContext ctx;
  ASSERT_EQ(vp::img_open(ctx, (dir / "cut.svf").c_str(), 5, 0, 0, nullptr, nullptr), 1);
  window(ctx, 0, 3);
  EXPECT_NE(ctx.read_row(ctx, 0), -1);
  EXPECT_EQ(ctx.read_row(ctx, 1), -1);
  vp::img_close(ctx);
  testkit::write_bytes(dir / "none.svf", Bytes{0, 0, 0, 3});
  EXPECT_EQ(vp::img_open(ctx, (dir / "none.svf").c_str(), 5, 0, 0, nullptr, nullptr), -1);
  vp::img_close(ctx);
  EXPECT_EQ(vp::img_open_bands(ctx, path.c_str(), 5, 1, 2, 3, 1, nullptr, nullptr), -1);
  vp::img_close_bands(ctx);
}

}  // namespace

// A BMP of 4 x 2 pixels with a 40-byte header and a 256-entry palette.
std::string bmp_file(int bits, int compression) {
  std::string f = "BM";
  const auto le = [&f](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const std::uint32_t data_offset = 14 + 40 + 1024, size = data_offset + 2 * 16;
  le(size, 4);
  le(0, 4);
  le(data_offset, 4);
  for (std::uint32_t v : {40u, 4u, 2u}) le(v, 4);
  le(1, 2);
  le(static_cast<std::uint32_t>(bits), 2);
  for (std::uint32_t v : {static_cast<std::uint32_t>(compression), 0u, 0u, 0u, 0u, 0u}) le(v, 4);
  f.resize(size, '\x10');
  return f;
}

// The BMP reader's refusals, each one message: the band numbers with a line
// end, the compression and depth refusals shown as they are.
TEST(BmpReader, RefusalsAndTheirLineEnds) {
  testkit::TempDir dir;
  struct Case {
    int bits, compression;
    bool bands;  // opened as three bands 1 2 3, else band 2
    const char* message;
  } cases[] = {
      {8, 1, false, "BMP files with an 8-Bit RLE compression is not supported"},
      {8, 3, false, "BMP Unknown compression 3"},
      {16, 0, false, "BMP Depth is not supported 16"},
      {24, 3, true, "Invalied BMP multi-band images with compression 3"},
      {8, 0, true, "Not a BMP multi-band image, @ has 1 band(s)\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "r.bmp";
    testkit::spit(path, bmp_file(c.bits, c.compression));
    vm::base::testing::MessageCapture cap;
    vp::ImageContext ctx;
    const int opened =
        c.bands ? vp::bmp_open_bands(ctx, path.c_str(), 1, 2, 3) : vp::bmp_open_image(ctx, path.c_str(), 1, 1);
    vp::bmp_close(ctx);
    EXPECT_EQ(opened, -1) << c.message;
    std::string want = c.message;
    if (const auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, path);
    ASSERT_EQ(cap.messages().size(), 1u) << c.message;
    EXPECT_EQ(cap.messages()[0].text, want);
  }
  // An image it opens keeps the file's size.
  const std::string path = dir / "g.bmp";
  const std::string file = bmp_file(8, 0);
  testkit::spit(path, file);
  vp::ImageContext ctx;
  ASSERT_EQ(vp::bmp_open_image(ctx, path.c_str(), 1, 1), 0);
  EXPECT_EQ(ctx.data_length, static_cast<std::int64_t>(file.size()));
  EXPECT_EQ(ctx.row_bytes, 4);
  vp::bmp_close(ctx);
}

// Three bands of a band-interleaved image at kind 0: refused without a
// message of the reader's own (kind 0 takes all bands with band 0); kind 1
// opens them.
TEST(BandInterleavedReader, ThreeBandsAtKindZeroAreRefusedSilently) {
  testkit::TempDir dir;
  testkit::spit(dir / "rgb.hdr", "LAYOUT BIL\nNROWS 2\nNCOLS 2\nNBANDS 3\nNBITS 8\n");
  testkit::spit(dir / "rgb.bil", std::string(12, '\x40'));
  const std::string path = dir / "rgb.bil";
  {
    vm::base::testing::MessageCapture cap;
    vp::ImageContext ctx;
    EXPECT_EQ(vp::img_open_bands(ctx, path.c_str(), 8, 1, 2, 3, 0, nullptr, nullptr), -1);
    vp::img_close_bands(ctx);
    EXPECT_TRUE(cap.messages().empty()) << cap.text();
  }
  vp::ImageContext ctx;
  EXPECT_EQ(vp::img_open_bands(ctx, path.c_str(), 8, 1, 2, 3, 1, nullptr, nullptr), 1);
  vp::img_close_bands(ctx);
}
