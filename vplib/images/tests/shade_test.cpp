// The shade symbol table in the process: its start, layer order, full-table
// rules, ramps, queries, shadeset files of the five layouts and the state
// array of the four versions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/dirservices.hpp"
#include "vplib/shade.hpp"

namespace {

using vp::cshcmn;

// Runs `f` with the standard output sent to the standard error, where a
// death test looks for the fatal report.
template <typename F>
void reporting(F&& f) {
  std::fflush(stdout);
  dup2(2, 1);
  f();
}

// The layers of a symbol's run, in table order.
std::vector<int> layers(int symbol) {
  std::vector<int> out;
  const vp::ShadeTable& t = cshcmn;
  for (int i = t.first[symbol]; i >= 1 && i <= t.count && t.entry[i].symbol == symbol; ++i)
    out.push_back(t.entry[i].layer);
  return out;
}

vp::ShadeRecord record(int type, int pattern) {
  vp::ShadeRecord r;
  r.w[vp::kShType] = type;
  r.w[vp::kShPattern] = pattern;
  vp::shade_set_tile(r, "NONE");
  return r;
}

int put(int symbol, int layer, int type = 1, int pattern = 0) {
  int status = 99;
  vp::CSHPUT(symbol, layer, record(type, pattern), status);
  return status;
}

TEST(ShadeTable, StartsWithEighteenEntries) {
  vp::CSHINI();
  const vp::ShadeTable& t = cshcmn;
  EXPECT_EQ(t.count, 18);
  EXPECT_EQ(t.cursym, 1000);
  EXPECT_EQ(t.curlay, 0);
  EXPECT_FLOAT_EQ(t.scale, 1.0f);
  for (int s = 1; s <= 16; ++s) {
    vp::ShadeRecord r;
    int sym = s, lay = 1, status = 9;
    vp::CSHGET(sym, lay, r, status);
    ASSERT_EQ(status, 0) << s;
    EXPECT_EQ(r.w[vp::kShPattern], s - 1);
    EXPECT_EQ(r.w[vp::kShType], 1);
  }
  int a = 1, b = 1000, la = 1, lb = 1, sa = 9, sb = 9;
  vp::ShadeRecord ra, rb;
  vp::CSHGET(a, la, ra, sa);
  vp::CSHGET(b, lb, rb, sb);
  ASSERT_EQ(sa, 0);
  ASSERT_EQ(sb, 0);
  EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0) << "symbol 1000 is a copy of symbol 1";
  EXPECT_EQ(vp::cshexiC(1001), 1);
  EXPECT_EQ(vp::cshexiC(17), 0);
  EXPECT_EQ(vp::VALCSH(18), 6 + 29 * 18);
  vp::CSHNEW();
  EXPECT_EQ(cshcmn.count, 2);
  EXPECT_EQ(vp::cshexiC(1), 0);
  EXPECT_EQ(vp::cshexiC(1000), 1);
}

TEST(ShadeTable, LayersStayInOrderAndReplace) {
  vp::CSHINI();
  for (int l : {3, 1, 2}) ASSERT_EQ(put(50, l), 0);
  EXPECT_EQ(layers(50), (std::vector<int>{1, 2, 3}));
  const int count = cshcmn.count;
  ASSERT_EQ(put(50, 2, 1, 7), 0);
  EXPECT_EQ(cshcmn.count, count) << "an existing layer is replaced";
  // A run that follows another keeps its place when the first grows.
  ASSERT_EQ(put(51, 1), 0);
  ASSERT_EQ(put(50, 9), 0);
  EXPECT_EQ(layers(50), (std::vector<int>{1, 2, 3, 9}));
  EXPECT_EQ(layers(51), (std::vector<int>{1}));
  struct Get {
    int symbol, layer, status;
  } gets[] = {{50, 5, -2}, {50, 10, 1}, {50, 2, 0}, {0, 1, -3}, {50, 0, -4}, {60, 1, -1}, {1061, 1, -3}};
  for (const Get& g : gets) {
    int s = g.symbol, l = g.layer, status = 9;
    vp::ShadeRecord r;
    vp::CSHGET(s, l, r, status);
    EXPECT_EQ(status, g.status) << g.symbol << " " << g.layer;
    if (status == 0) {
      EXPECT_EQ(r.w[vp::kShPattern], 7);
    }
  }
  EXPECT_EQ(put(0, 1), -2);
  EXPECT_EQ(put(1, 1061), -3);
  // Copies: onto itself nothing, from nothing -1.
  int status = 9;
  vp::CSHCPY(50, 50, status);
  EXPECT_EQ(status, 0);
  vp::CSHCPY(70, 71, status);
  EXPECT_EQ(status, -1);
  vp::CSHCPY(50, 52, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(layers(52), (std::vector<int>{1, 2, 3, 9}));
}

TEST(ShadeTable, FullTableCompactsOrRefuses) {
  vp::CSHNEW();
  for (int l = 1; cshcmn.count < vp::kShadeMax; ++l) ASSERT_EQ(put(7, l), 0);
  EXPECT_EQ(put(7, 1), -1) << "full even for an existing layer";
  int status = 9;
  vp::CSHCRE(8, status);
  EXPECT_EQ(status, -1);
  vp::CSHCPY(1000, 9, status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(vp::cshexiC(9), 0) << "a failed copy leaves the target undefined";
  vp::CSHDEL(1000);
  EXPECT_EQ(put(7, 1, 1, 5), 0) << "the deleted layer is compacted away";
  EXPECT_EQ(cshcmn.count, vp::kShadeMax - 1);
  // A free layer added by CSHLAY disappears at the next compaction.
  vp::CSHSYM(1001);
  vp::CSHLAY(4);
  EXPECT_EQ(layers(1001), (std::vector<int>{1, 4}));
  vp::CSHFIX();
  EXPECT_EQ(layers(1001), (std::vector<int>{1}));
  EXPECT_EQ(cshcmn.curlay, 4);
}

TEST(ShadeTable, RampsAndQueries) {
  vp::CSHINI();
  // Values S1..S6 as three words, the first of each pair in the high half.
  const auto words = [](std::array<int, 6> v) {
    vp::Colour c{};
    for (int i = 0; i < 3; ++i)
      c[i] = static_cast<std::int32_t>(std::uint32_t(v[2 * i]) << 16 | (std::uint32_t(v[2 * i + 1]) & 0xffff));
    return c;
  };
  vp::CSHRMP(40, 5, words({-1, 0, 10, 0, 0, 0}), words({-1, 100, 10, 0, 0, 0}));
  EXPECT_EQ(cshcmn.cursym, 1000) << "the current symbol is selected again";
  for (int k = 0; k < 5; ++k) {
    vp::CSHSYM(40 + k);
    vp::Colour c{};
    vp::CSHGCL(c);
    EXPECT_EQ(static_cast<std::int16_t>(c[0] & 0xffff), 25 * k) << k;
    EXPECT_EQ(vp::VALCSH(3), 8.0f) << "a ramp symbol has type 8";
  }
  // Tint mode ramps only the sixth value.
  vp::CSHRMP(60, 3, words({-1, 5, 5, 5, 5, 0}), words({-1, 9, 9, 9, 9, 300}));
  vp::CSHSYM(61);
  vp::Colour c{};
  vp::CSHGCL(c);
  EXPECT_EQ(static_cast<std::int16_t>(c[2] & 0xffff), 150);
  EXPECT_EQ(static_cast<std::int16_t>(c[0] & 0xffff), 5);
  vp::CSHRMP(70, 1, words({}), words({}));
  EXPECT_EQ(vp::cshexiC(70), 0) << "fewer than two symbols: nothing";
  // Queries by code of symbol 3's layer: pattern, scale, codes without a value.
  vp::CSHSYM(3);
  vp::CSHLAY(0);
  EXPECT_EQ(vp::VALCSH(1), 3.0f);
  EXPECT_EQ(vp::VALCSH(4), 2.0f);
  EXPECT_EQ(vp::VALCSH(17), 1.0f);
  EXPECT_EQ(vp::VALCSH(20), 0.0f);
  vp::CSHSYM(2000);
  EXPECT_EQ(vp::VALCSH(1), 0.0f) << "a symbol beyond the table selects none";
  EXPECT_EQ(vp::VALCSH(3), 0.0f);
  EXPECT_EXIT(reporting([] { vp::VALCSH(30); }), ::testing::ExitedWithCode(3), "BAD ITYPE");
  // CPATCH fills a closed rectangle.
  vp::shade_polygons().clear();
  vp::CPATCH(1, 2, 3, 4);
  ASSERT_EQ(vp::shade_polygons().size(), 1u);
  EXPECT_EQ(vp::shade_polygons()[0].x, (std::vector<double>{1, 1, 3, 3, 1}));
  EXPECT_EQ(vp::shade_polygons()[0].y, (std::vector<double>{2, 4, 4, 2, 2}));
}

// ---- shadeset files ----

void be32(std::vector<unsigned char>& b, std::int32_t v) {
  for (int k = 3; k >= 0; --k) b.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * k)));
}
void be_real(std::vector<unsigned char>& b, float f) {
  std::int32_t v;
  std::memcpy(&v, &f, 4);
  be32(b, v);
}

// One record of `len` bytes: symbol, layer, type, pattern, then words
// 5000 + i (colour index 3 in a 52-byte record), REALs where the layout has them.
std::vector<unsigned char> shade_record(int len, int symbol, int layer, const char* tile = "none") {
  std::vector<unsigned char> b;
  be32(b, symbol);
  be32(b, layer);
  be32(b, 2);   // type
  be32(b, 11);  // pattern
  if (len == 52) {
    be32(b, 3);  // colour index
    be32(b, 7);  // int1
    for (int i = 0; i < 7; ++i) be_real(b, 1.5f + i);
    return b;
  }
  // Words outside 1..1060, so that no shorter layout passes for this one.
  while (static_cast<int>(b.size()) < (len == 116 ? 100 : len)) be32(b, 5000 + static_cast<int>(b.size()) / 4);
  if (len == 116) {
    std::string t(tile);
    t.resize(16, ' ');
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

TEST(Shadesets, EveryLayoutLoads) {
  testkit::TempDir dir;
  for (int len : {52, 68, 76, 88, 116}) {
    SCOPED_TRACE(len);
    vp::CSHINI();
    ASSERT_EQ(put(5, 3), 0);
    std::vector<unsigned char> file;
    for (int layer : {1, 2}) {
      const auto r = shade_record(len, 5, layer);
      file.insert(file.end(), r.begin(), r.end());
    }
    const std::string path = dir / ("set" + std::to_string(len));
    testkit::write_bytes(path, file);
    std::string resolved;
    int found = 0, status = 9;
    vp::CSHVER(vm::CFStr(std::string_view(path)), vm::FStr(resolved, 128), found, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(found, len);
    EXPECT_EQ(vp::cshsetC(path.c_str()), 0);
    EXPECT_EQ(layers(5), (std::vector<int>{1, 2})) << "the file's layers replace the symbol";
    EXPECT_EQ(layers(6), (std::vector<int>{1})) << "others stay";
    vp::ShadeRecord r;
    ASSERT_EQ(vp::cshgetC(5, 2, &r), 0);
    EXPECT_EQ(r.w[vp::kShType], 2);
    EXPECT_EQ(r.w[vp::kShPattern], 11);
    EXPECT_EQ(std::string(r.tile.data(), 4), "NONE");
    if (len == 52) {
      EXPECT_EQ(r.w[vp::kShColour], 3 << 16) << "the colour words of pen 3";
      EXPECT_EQ(r.w[vp::kShInt1], 7);
      EXPECT_FLOAT_EQ(vp::shade_real(r, vp::kShReal1), 1.5f);
      EXPECT_FLOAT_EQ(vp::shade_real(r, vp::kShDist1 + 5), 7.5f);
      EXPECT_EQ(r.w[vp::kShPen], 0);
    } else {
      EXPECT_EQ(r.w[vp::kShColour], 5004);
      const int carried = len == 68 ? 15 : len == 76 ? 17 : len == 88 ? 20 : 23;
      for (int w = 2; w < 23; ++w)
        EXPECT_EQ(r.w[static_cast<std::size_t>(w)], w < carried ? 5002 + w : 0) << "word " << w;
    }
  }
}

TEST(Shadesets, DetectionTilesAndFailures) {
  testkit::TempDir dir;
  vp::CSHINI();
  // 116-byte records: "none" becomes "NONE", "None" stays.
  std::vector<unsigned char> file = shade_record(116, 30, 1, "none");
  const auto second = shade_record(116, 31, 1, "None");
  file.insert(file.end(), second.begin(), second.end());
  testkit::write_bytes(dir / "tiles", file);
  ASSERT_EQ(vp::cshsetC((dir / "tiles").c_str()), 0);
  vp::ShadeRecord r;
  ASSERT_EQ(vp::cshgetC(30, 1, &r), 0);
  EXPECT_EQ(std::string(r.tile.data(), 16), "NONE            ");
  ASSERT_EQ(vp::cshgetC(31, 1, &r), 0);
  EXPECT_EQ(std::string(r.tile.data(), 16), "None            ");
  // Shorter layouts are tried first; an empty file is a 52-byte file.
  testkit::write_bytes(dir / "empty", {});
  std::string resolved;
  int len = 0, status = 9;
  vp::CSHVER(vm::CFStr(std::string_view(dir / "empty")), vm::FStr(resolved, 128), len, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(len, 52);
  // No layout whose first words are all symbols: -1, nothing changes.
  std::vector<unsigned char> bad;
  for (int i = 0; i < 300; ++i) be32(bad, 5000);
  testkit::write_bytes(dir / "bad", bad);
  const int count = cshcmn.count;
  EXPECT_EQ(vp::cshsetC((dir / "bad").c_str()), -1);
  EXPECT_EQ(vp::cshsetC((dir / "missing").c_str()), -1);
  EXPECT_EQ(cshcmn.count, count);
  // A full table stops the loading with a message; the status is still 0.
  vp::CSHNEW();
  for (int l = 1; cshcmn.count < vp::kShadeMax; ++l) ASSERT_EQ(put(7, l), 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(vp::cshsetC((dir / "tiles").c_str()), 0);
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Shade symbol table full"), std::string::npos) << said;
}

// ---- the state array ----

TEST(ShadeState, SavesAndRestores) {
  vp::CSHINI();
  ASSERT_EQ(put(70, 2, 4, 9), 0);
  vp::CSHDEL(3);
  vp::CSHSCL(2.5f);
  vp::CSHSYM(70);
  const vp::ShadeTable before = cshcmn;
  const int live = before.count - 1;
  std::vector<std::int32_t> array(static_cast<std::size_t>(6 + 29 * live));
  int used = 0;
  vp::CSHSAV(array.data(), static_cast<int>(array.size()), used);
  EXPECT_EQ(used, 6 + 29 * live);
  EXPECT_EQ(array[1], used);
  EXPECT_EXIT(reporting([&] { vp::CSHSAV(array.data(), used - 1, used); }), ::testing::ExitedWithCode(3),
              "Not enough room to save CSHSYS state.");
  vp::CSHNEW();
  vp::CSHRST(array.data(), used);
  const vp::ShadeTable& after = cshcmn;
  EXPECT_EQ(after.count, live);
  EXPECT_EQ(after.cursym, 70);
  EXPECT_FLOAT_EQ(after.scale, 2.5f);
  for (int i = 1, j = 1; i <= before.count; ++i) {
    if (before.entry[i].rec.w[vp::kShType] <= 0) continue;
    EXPECT_EQ(after.entry[j].symbol, before.entry[i].symbol);
    EXPECT_EQ(after.entry[j].layer, before.entry[i].layer);
    EXPECT_EQ(std::memcmp(&after.entry[j].rec, &before.entry[i].rec, sizeof(vp::ShadeRecord)), 0) << j;
    ++j;
  }
  EXPECT_EQ(vp::cshexiC(3), 0);
  EXPECT_EQ(vp::cshexiC(70), 1);
}

TEST(ShadeState, OlderVersionsKeepWhatTheyLack) {
  vp::CSHINI();
  // Entry positions 1 and 2 hold pen, int3 and int4 of their own.
  vp::ShadeTable& t = cshcmn;
  t.entry[1].rec.w[vp::kShPen] = 77;
  t.entry[2].rec.w[vp::kShInt3] = 88;
  struct Version {
    int mark, size;
  } versions[] = {{99901, 19}, {99902, 21}, {99903, 22}};
  for (const Version& v : versions) {
    SCOPED_TRACE(v.mark);
    std::vector<std::int32_t> a(static_cast<std::size_t>(6 + 2 * v.size), 0);
    a[0] = v.mark;
    a[1] = 6 + 2 * v.size;
    a[2] = 9;
    for (int e = 0; e < 2; ++e) {
      std::int32_t* w = a.data() + 6 + e * v.size;
      w[0] = 9;
      w[1] = e + 1;
      w[2] = 1;                          // type
      w[3] = 12;                         // pattern
      if (v.size > 19) w[19] = 500 + e;  // int3
      if (v.size > 21) w[21] = 600 + e;  // pen
    }
    t.entry[1].rec.w[vp::kShPen] = 77;
    t.entry[2].rec.w[vp::kShInt3] = 88;
    vp::CSHRST(a.data(), static_cast<int>(a.size()));
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.first[9], 1);
    EXPECT_EQ(t.entry[1].rec.w[vp::kShPattern], 12);
    EXPECT_EQ(t.entry[1].rec.w[vp::kShPen], v.size > 21 ? 600 : 77);
    EXPECT_EQ(t.entry[2].rec.w[vp::kShInt3], v.size > 19 ? 501 : 88);
  }
}

// Arrays that would index the table out of its bounds, or that are shorter
// than they say, end the run before anything changes.
TEST(ShadeState, BadArraysAreFatal) {
  std::vector<std::int32_t> good(6 + 29, 0);
  good[0] = 99904;
  good[1] = 35;
  good[6] = 4;
  good[7] = 1;
  good[8] = 1;
  struct Bad {
    const char* name;
    int word, value, size;
  } cases[] = {
      {"unknown mark", 0, 99905, 35},
      {"used not a multiple", 1, 30, 35},
      {"used past the array", 1, 35, 34},
      {"symbol beyond the table", 6, 1061, 35},
      {"symbol below the table", 6, -1, 35},
      {"used below the header", 1, 5, 35},
      {"no header", 1, 35, 5},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> a = good;
    a[static_cast<std::size_t>(c.word)] = c.value;
    EXPECT_EXIT(reporting([&] { vp::CSHRST(a.data(), c.size); }), ::testing::ExitedWithCode(3),
                "Bad CSHSYS State Array");
  }
  // More entries than the table holds.
  std::vector<std::int32_t> many(6 + 19 * 1061, 1);
  many[0] = 99901;
  many[1] = 6 + 19 * 1061;
  EXPECT_EXIT(reporting([&] { vp::CSHRST(many.data(), static_cast<int>(many.size())); }), ::testing::ExitedWithCode(3),
              "Bad CSHSYS State Array");
  vp::CSHRST(good.data(), 35);
  EXPECT_EQ(cshcmn.count, 1);
}

// Entries are restored as they stand: a layer beyond 1..1060 and a symbol 0
// are neither checked nor sorted, and come back as they were.
TEST(ShadeState, EntriesAreTakenAsTheyStand) {
  std::vector<std::int32_t> a(6 + 3 * 29, 0);
  a[0] = 99904;
  a[1] = static_cast<std::int32_t>(a.size());
  const int entries[3][3] = {{9, 5000, 1}, {0, 2, 1}, {9, -4, 0}};  // symbol, layer, type
  for (int e = 0; e < 3; ++e) {
    std::int32_t* w = a.data() + 6 + e * 29;
    w[0] = entries[e][0];
    w[1] = entries[e][1];
    w[2] = entries[e][2];
  }
  vp::CSHRST(a.data(), static_cast<int>(a.size()));
  const vp::ShadeTable& t = cshcmn;
  ASSERT_EQ(t.count, 3);
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(t.entry[e + 1].symbol, entries[e][0]) << e;
    EXPECT_EQ(t.entry[e + 1].layer, entries[e][1]) << e;
    EXPECT_EQ(t.entry[e + 1].rec.w[vp::kShType], entries[e][2]) << e;
  }
  EXPECT_EQ(t.first[9], 1);
  // Saved again, the live entries come back in the same order.
  std::vector<std::int32_t> again(a.size());
  int used = 0;
  vp::CSHSAV(again.data(), static_cast<int>(again.size()), used);
  EXPECT_EQ(used, 6 + 2 * 29);
  EXPECT_EQ(again[7], 5000);
  EXPECT_EQ(again[6 + 29], 0);
}

TEST(BaseLibrary, HalfWordsAndBitFields) {
  int w[2] = {0x12345678, static_cast<int>(0xFFFF0001u)};
  vm::SWPWRD(w, 2);
  EXPECT_EQ(w[0], 0x56781234);
  EXPECT_EQ(static_cast<unsigned>(w[1]), 0x0001FFFFu);
  int map[3] = {-1, -1, -1};
  vm::INIMAP(map, 70);
  EXPECT_EQ(map[0] | map[1] | map[2], 0);
  vm::SETMAP(map, 31, 1, 1);
  vm::SETMAP(map, 62, 4, 0xB);
  EXPECT_EQ(vm::GETMAP(map, 31, 1), 1);
  EXPECT_EQ(vm::GETMAP(map, 30, 1), 0);
  EXPECT_EQ(vm::GETMAP(map, 62, 4), 0xB);
  EXPECT_EQ(map[1], static_cast<int>(0xC0000000u));
  EXPECT_EQ(map[2], 2);
  std::string path;
  int status = 9;
  vm::SYMNAM(3, 2, "shades.shd", vm::FStr(path, 128), status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(path.find("/symbols/shades.shd"), std::string::npos) << path;
  vm::SYMNAM(3, 3, "shades.shd", vm::FStr(path, 128), status);
  EXPECT_EQ(status, -1);
}

}  // namespace
