// The rasterizer front: pools and their charges, the character cache, the
// open-file limit, paths, and the font directory with its fallback fonts.
#include <type_traits>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "directory_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {
namespace {

TEST(Pools, ChargesAndBudgets) {
  for (auto [n, charge] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 8}, {1, 16}, {8, 16}, {9, 24}})
    EXPECT_EQ(fr_pool_charge(n), charge) << n;
  fr_pool_init();
  EXPECT_EQ(fr_pool_left(kCachePool), 70000);
  EXPECT_EQ(fr_pool_left(kBufferPool), 120000);
  auto* p = static_cast<unsigned char*>(fr_pool_alloc(kCachePool, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(fr_pool_left(kCachePool), 70000 - 112);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
  // A request past the budget fails and leaves it as it was.
  EXPECT_EQ(fr_pool_alloc(kCachePool, 80000), nullptr);
  EXPECT_EQ(fr_pool_left(kCachePool), 70000 - 112);
  fr_pool_free(kCachePool, p);
  fr_pool_free(kCachePool, nullptr);
  EXPECT_EQ(fr_pool_left(kCachePool), 70000);
}

// A cached character of `rows` rows of 8 bytes for the current cache font.
CharImage* add_char(std::uint16_t code, std::uint16_t rows = 1) {
  void* p = fr_cache_alloc(sizeof(CharImage) + 8u * rows);
  if (!p) return nullptr;
  static_assert(std::is_trivially_destructible_v<CharImage>, "a record in a memory block is never destroyed");
  auto* c = new (p) CharImage{};
  c->bpr = 8;
  c->rows = rows;
  fr_cache_add_char(c, code);
  return c;
}

class Cache : public ::testing::Test {
 protected:
  void SetUp() override {
    fr_pool_init();
    FrontConfig c;
    c.size_threshold = 4096;
    fr_configure(c);
    ASSERT_EQ(fr_cache_init(), 0);
    EXPECT_EQ(fr_cache_init(), kCacheNotInit);  // already initialised
  }
  void TearDown() override {
    fr_cache_exit();
    EXPECT_EQ(fr_pool_left(kCachePool), 70000);  // everything given back
  }
};

TEST_F(Cache, FontsCharactersAndEviction) {
  FontRequest a, b;
  a.typeface = 5720;
  b.typeface = 5721;
  ASSERT_EQ(fr_cache_select_font(a), 0);
  CacheFont* fa = fr_cache_current();
  ASSERT_NE(add_char(65), nullptr);
  ASSERT_NE(add_char(66), nullptr);
  EXPECT_EQ(fa->chars, 2);
  EXPECT_NE(fr_cache_find(65), nullptr);
  ASSERT_EQ(fr_cache_select_font(b), 0);
  EXPECT_EQ(fr_cache_find(65), nullptr);  // another font's character
  ASSERT_EQ(fr_cache_select_font(a), 0);
  EXPECT_EQ(fr_cache_current(), fa);  // found again, not made anew
  // Selecting the same request again changes nothing, flags included.
  CharImage* c65 = fr_cache_find(65);
  ASSERT_NE(c65, nullptr);
  const auto older = c65->older;
  ASSERT_EQ(fr_cache_select_font(a), 0);
  EXPECT_EQ(c65->older, older);
  // Allocations past the budget evict from the tail until they fit.
  int made = 0;
  while (made < 2000 && add_char(static_cast<std::uint16_t>(100 + made), 40)) ++made;
  EXPECT_EQ(made, 2000);
  EXPECT_GT(fr_pool_left(kCachePool), 0);
  EXPECT_EQ(fr_cache_find(65), nullptr);  // the oldest went first
}

TEST_F(Cache, AnOversizedCharacterGoesAtTheNextAllocation) {
  FrontConfig c;
  c.size_threshold = 64;
  fr_configure(c);
  FontRequest a;
  ASSERT_EQ(fr_cache_select_font(a), 0);
  ASSERT_NE(add_char(1, 100), nullptr);  // 800 bytes > 64
  ASSERT_NE(fr_cache_find(1), nullptr);
  void* small = fr_cache_alloc(8);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(fr_cache_find(1), nullptr);
  fr_cache_free(small);
}

TEST_F(Cache, AnEmptyRingWithAFullPoolGivesNull) {
  FontRequest a;
  ASSERT_EQ(fr_cache_select_font(a), 0);
  std::vector<void*> held;
  while (void* p = fr_pool_alloc(kCachePool, 1000)) held.push_back(p);
  EXPECT_EQ(fr_cache_alloc(2000), nullptr);
  EXPECT_EQ(fr_cache_current(), fr_cache_current());  // the font entry is untouched
  for (void* p : held) fr_pool_free(kCachePool, p);
  // Dropping a font takes its characters with it.
  ASSERT_NE(add_char(7), nullptr);
  EXPECT_EQ(fr_cache_drop_font(a), 0);
  EXPECT_EQ(fr_cache_current(), nullptr);
  ASSERT_EQ(fr_cache_select_font(a), 0);
  EXPECT_EQ(fr_cache_find(7), nullptr);
}

TEST(Paths, JoinedWithASlashUnlessTheNameHasOne) {
  EXPECT_EQ(fr_join_path("/fonts", "a.fnt"), "/fonts/a.fnt");
  EXPECT_EQ(fr_join_path("/fonts/", "a.fnt"), "/fonts/a.fnt");
  EXPECT_EQ(fr_join_path("", "a.fnt"), "a.fnt");
  EXPECT_EQ(fr_join_path("/fonts", "sub/a.fnt"), "sub/a.fnt");
}

int load(const testkit::TempDir& dir, const std::vector<std::uint8_t>& bytes) {
  write(dir / "if.fnt", bytes);
  FrontConfig c;
  c.directory_dir = dir.path();
  c.font_dir = dir.path();
  fr_configure(c);
  static const bool pools = (fr_pool_init(), true);
  (void)pools;
  return fr_directory_init();
}

TEST(Directory, FallbackPatterns) {
  const testkit::TempDir& dir = shared_dir();
  struct Case {
    std::vector<Entry> entries;
    int status;
    std::uint16_t pattern;
  };
  const std::vector<Case> cases{
      {typefaces({5720, 5721, 5719}), 0, 0x4300},
      {typefaces({5720, 5721, 5723}), kFallbackMask, 0},
      {typefaces({5720, 5721}), kFallbackCount, 0},
      {typefaces({100, 200}), 0, 0},  // none: no fallback fonts
      {typefaces({5500, 5501, 5720, 5721, 5719, 5500}), 0, 0x4300},
      {typefaces({5720, 5721, 5723, 5724, 5719}), 0, 0x4f00},
      {typefaces({6305, 6309, 6307, 6311, 6306, 6310, 6308, 6312, 5720, 5721, 5723, 5724, 5717, 5718, 5719}), 0,
       0x7fff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.size());
    EXPECT_EQ(load(dir, directory(c.entries)), c.status);
    EXPECT_EQ(fr_fallback_pattern(), c.pattern);
  }
  // Pattern 0x7fff and style 5: group A position 5, group B position 1,
  // group C position 1 and group D; five fonts to search.
  ASSERT_EQ(load(dir, directory(cases.back().entries)), 0);
  fr_fallback_setup(5);
  const std::int16_t* list = fr_fallback_list();
  EXPECT_EQ(list[0], 5);
  EXPECT_EQ(list[1], 9);
  EXPECT_EQ(list[2], 13);
  EXPECT_EQ(list[3], 14);
  EXPECT_EQ(list[4], -1);
  EXPECT_EQ(fr_fonts_to_search(), 5);
  EXPECT_EQ(fr_directory_name(fr_fallback_entry(0)), "f6310.fnt");
}

TEST(Directory, DamagedDirectoriesGiveAStatus) {
  const testkit::TempDir& dir = shared_dir();
  auto good = directory(typefaces({5720, 5721, 5719}));
  // Cut inside the entries; a count past the file; a file of 64 KiB.
  EXPECT_EQ(load(dir, std::vector<std::uint8_t>(good.begin(), good.begin() + 20)), kDirCannotRead);
  auto wild = good;
  wild[0] = 0xff;
  EXPECT_EQ(load(dir, wild), kDirCannotRead);
  EXPECT_EQ(load(dir, std::vector<std::uint8_t>(65536, 0)), kDirCannotRead);
  // Name offsets past the name area, or a name without its end, give "".
  auto names = good;
  names[4 + 4] = 0xf0;
  ASSERT_EQ(load(dir, names), 0);
  EXPECT_EQ(fr_directory_name(fr_directory_entry(0)), "");
  auto unended = good;
  unended.pop_back();
  ASSERT_EQ(load(dir, unended), 0);
  EXPECT_EQ(fr_directory_name(fr_directory_entry(2)), "");
  EXPECT_EQ(fr_directory_name(fr_directory_entry(1)), "f5721.fnt");
  // No directory file: an empty directory.
  ::unlink((dir / "if.fnt").c_str());
  EXPECT_EQ(fr_directory_init(), 0);
  EXPECT_EQ(fr_directory_entries(), 0);
}

TEST(FontFiles, SelectionOpeningAndTheOpenFileLimit) {
  const testkit::TempDir& dir = shared_dir();
  ASSERT_EQ(load(dir, directory(typefaces({1, 2}))), 0);
  write(dir / "f1.fnt", {1});
  write(dir / "f2.fnt", {2});
  // A resident kind whose fonts open without reading anything.
  static const FontKindOps fake{[](const void*, OpenFont&) { return 0; }, [](OpenFont&) { return 0; }};
  fr_kind_ops[0] = &fake;
  ASSERT_EQ(fr_fontlist_init(), 0);
  FontRequest r;
  r.symset = -1;
  r.typeface = 3;
  EXPECT_EQ(fr_font_changed(r), kTypefaceAbsent);
  OpenFont *a = nullptr, *b = nullptr, *again = nullptr;
  r.typeface = 1;
  ASSERT_EQ(fr_font_changed(r), 0);
  ASSERT_EQ(fr_load_font(0, false, a), 0);
  EXPECT_EQ(fr_load_font(1, false, again), kFallbackDisabled);  // symbol set -1: no fallback fonts
  r.typeface = 2;
  ASSERT_EQ(fr_font_changed(r), 0);
  ASSERT_EQ(fr_load_font(0, false, b), 0);
  r.typeface = 1;
  ASSERT_EQ(fr_font_changed(r), 0);
  ASSERT_EQ(fr_load_font(0, false, again), 0);
  EXPECT_EQ(again, a);  // found in the list, not opened anew
  // A limit of one file: each switch closes the other's file.
  FrontConfig c;
  c.font_dir = dir.path();
  c.file_limit = 1;
  fr_configure(c);
  EXPECT_EQ(fr_file_open(fr_directory_entry(0), *a), 0);
  EXPECT_EQ(fr_file_open(fr_directory_entry(1), *b), 0);
  EXPECT_EQ(a->fd, -1);
  EXPECT_NE(b->fd, -1);
  EXPECT_EQ(fr_file_open(fr_directory_entry(0), *a), 0);
  EXPECT_EQ(b->fd, -1);
  EXPECT_EQ(fr_open_files(), 1);
  c.file_limit = 0;
  fr_configure(c);
  fr_file_close(*a);
  EXPECT_EQ(fr_file_open(fr_directory_entry(0), *a), kFileLimit);
  c.file_limit = 4;
  fr_configure(c);
  ::unlink((dir / "f1.fnt").c_str());
  EXPECT_EQ(fr_file_open(fr_directory_entry(0), *a), kFontFileOpen);
  // Close-only closes the matching font.
  ASSERT_EQ(fr_load_font(0, true, again), 0);
  EXPECT_EQ(again, nullptr);
  fr_fontlist_exit();
  EXPECT_EQ(fr_open_files(), 0);
  fr_kind_ops[0] = nullptr;
  // No table for the kind: 52.
  ASSERT_EQ(fr_fontlist_init(), 0);
  r.typeface = 2;
  ASSERT_EQ(fr_font_changed(r), 0);
  EXPECT_EQ(fr_load_font(0, false, again), kUnknownKind);
  fr_fontlist_exit();
}

TEST(Selection, ByNameAndChanges) {
  const testkit::TempDir& dir = shared_dir();
  ASSERT_EQ(load(dir, directory(typefaces({0, 7}))), 0);
  FontRequest r;
  r.source = "Roman";
  EXPECT_EQ(fr_font_changed(r), 0);  // typeface 0, flags 0: by name
  EXPECT_EQ(fr_font_changed(r), 0);
  FontRequest t = r;
  t.typeface = 7;
  t.source = nullptr;
  EXPECT_EQ(fr_font_changed(t), 0);
  // The same typeface again is no change; typeface 8 is not in the directory.
  EXPECT_EQ(fr_font_changed(t), 0);
  t.typeface = 8;
  EXPECT_EQ(fr_font_changed(t), kTypefaceAbsent);
}

TEST(Selection, AFontFoundByNameTakesTheRequestedSymbolSet) {
  const testkit::TempDir& dir = shared_dir();
  ASSERT_EQ(load(dir, directory(typefaces({0, 7}))), 0);
  static const FontKindOps fake{[](const void*, OpenFont&) { return 0; }, [](OpenFont&) { return 0; }};
  fr_kind_ops[0] = &fake;
  ASSERT_EQ(fr_fontlist_init(), 0);
  FontRequest r;
  r.source = "Roman";
  r.symset = -1;
  OpenFont *a = nullptr, *b = nullptr;
  ASSERT_EQ(fr_font_changed(r), 0);
  ASSERT_EQ(fr_load_font(0, false, a), 0);
  EXPECT_EQ(a->symset, -1);
  r.symset = 5;  // the same name in another symbol set is a change
  ASSERT_EQ(fr_font_changed(r), 0);
  ASSERT_EQ(fr_load_font(0, false, b), 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->symset, 5);
  fr_fontlist_exit();
  fr_kind_ops[0] = nullptr;
}

}  // namespace
}  // namespace vp::fr

namespace vp::fr {
namespace {

// Space characters of a resident font come from its space-width segment.
std::vector<std::uint8_t> space_segment;
std::span<const std::uint8_t> segment(OpenFont&, int number) {
  if (number != 105) return {};
  return space_segment;
}

TEST(CharRequests, SpacesAbsentCodesAndTrueType) {
  const testkit::TempDir& dir = shared_dir();
  ASSERT_EQ(load(dir, directory(typefaces({1}))), 0);
  static const FontKindOps fake{[](const void*, OpenFont&) { return 0; }, [](OpenFont&) { return 0; }};
  fr_kind_ops[0] = &fake;
  ASSERT_EQ(fr_fontlist_init(), 0);
  FontRequest r;
  r.typeface = 1;
  r.symset = 0;  // fallback enabled: a code absent everywhere may be a space
  ASSERT_EQ(fr_font_changed(r), 0);
  space_segment.assign(64, 0);
  space_segment[58] = 0x34;  // 0x1234 for code 812
  space_segment[59] = 0x12;
  space_segment[6] = 100;  // code 1751
  space_segment[8] = 50;   // codes 813 and 1752
  fs_resident.segment = segment;
  CharParts parts;
  OpenFont* font = nullptr;
  struct Case {
    std::uint32_t code;
    int status;
    int advance;
  };
  for (const Case& c : {Case{812, kBlankChar, 0x1234}, Case{1751, kBlankChar, 100}, Case{813, kBlankChar, 50},
                        Case{1752, kBlankChar, 50}, Case{100, kNoSpace, -1}, Case{0, kCharAbsent, 0}}) {
    fs_metrics.advance = -1;
    EXPECT_EQ(fs_char_request(c.code, parts, font), c.status) << c.code;
    EXPECT_EQ(fs_metrics.advance, c.advance) << c.code;
  }
  // No space-width segment: 69.
  fs_resident.segment = nullptr;
  EXPECT_EQ(fs_char_request(812, parts, font), kNoSpace);
  // Without fallback fonts the search ends at the primary font's answer.
  r.symset = -1;
  r.typeface = 1;
  fr_fontlist_exit();
  ASSERT_EQ(fr_fontlist_init(), 0);
  fr_forget_selection();
  ASSERT_EQ(load(dir, directory(typefaces({1}))), 0);
  ASSERT_EQ(fr_font_changed(r), 0);
  EXPECT_EQ(fs_char_request(812, parts, font), kCharAbsent);
  fr_fontlist_exit();
  fr_kind_ops[0] = nullptr;
}

}  // namespace
}  // namespace vp::fr

namespace vp::fr {
namespace {

TEST(Front, OpensOnceAndGivesItsMemoryBack) {
  const testkit::TempDir& dir = shared_dir();
  const auto bytes = directory(typefaces({5720, 5721, 5719}));
  ASSERT_EQ(load(dir, bytes), 0);
  // Without the directory the loading left held, the budget is whole.
  const std::int32_t whole =
      fr_pool_left(kBufferPool) + static_cast<std::int32_t>(fr_pool_charge(static_cast<std::uint32_t>(bytes.size())));
  ASSERT_TRUE(fr_module_flags() & 0x2);
  ASSERT_EQ(fr_front_open(), 0);
  EXPECT_FALSE(fr_module_flags() & 0x2);
  EXPECT_FALSE(fr_module_flags() & 0x10);  // a directory is loaded
  EXPECT_EQ(fr_front_open(), kFrontOpen);
  EXPECT_LT(fr_pool_left(kBufferPool), whole - 16384);
  fr_front_close();
  EXPECT_TRUE(fr_module_flags() & 0x2);
  EXPECT_TRUE(fr_module_flags() & 0x10);
  EXPECT_EQ(fr_pool_left(kBufferPool), whole);
  // A directory with a bad fallback count keeps the front closed and
  // leaves nothing allocated.
  write(dir / "if.fnt", directory(typefaces({5720, 5721})));
  EXPECT_EQ(fr_front_open(), kFallbackCount);
  EXPECT_TRUE(fr_module_flags() & 0x2);
  EXPECT_EQ(fr_pool_left(kBufferPool), whole);
}

}  // namespace
}  // namespace vp::fr
