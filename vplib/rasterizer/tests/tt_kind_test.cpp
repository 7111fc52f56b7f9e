// The TrueType font kind's operations on open-font records of their own:
// opening (and its refusals, which leave nothing allocated), sizing,
// character selection, building with the request's statistics, replay
// through the outline sink and advances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "tt_harness.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/truetype.hpp"
#include "tt_emit.hpp"

namespace vp::fr {
namespace {

// A font opened by its file name in `dir`.
struct Kind {
  OpenFont font;
  std::string name;
  int status = -1;
  Kind(const std::string& dir, const std::string& file) : name(file) {
    FrontConfig config;
    config.font_dir = dir;
    fr_configure(config);
    font.by_name = true;
    font.source = name.c_str();
    font.cmap_platform = 3, font.cmap_encoding = 1;
    status = fs_tt_open(font.source, font);
  }
  ~Kind() { fs_tt_close(font); }
};

const std::string kDir = "/usr/share/fonts/truetype/liberation2";
const std::string kFile = "LiberationSans-Regular.ttf";

TEST(TtKind, OpensBuildsAndClosesWithinThePool) {
  if (!std::filesystem::exists(kDir + "/" + kFile)) GTEST_SKIP() << kFile << " absent";
  fr_pool_init();
  const std::int32_t before = fr_pool_left(kBufferPool);
  {
    Kind k(kDir, kFile);
    ASSERT_EQ(k.status, 0);
    EXPECT_EQ(k.font.kind, 0x2000);
    EXPECT_EQ(k.font.entry_flags, kTtSansSerif);  // OS/2 family class 8
    EXPECT_LT(fr_pool_left(kBufferPool), before);
    // Blocks 0 to 4 are taken in the sizes the scaler reports, the third
    // too although the scaler does not use it.
    // (The kind's data holds the file record, then the client record.)
    constexpr std::size_t align = alignof(TtClientRecord);
    const std::size_t at = (sizeof(TtFontFile) + align - 1) / align * align;
    const auto& client = *reinterpret_cast<const TtClientRecord*>(static_cast<const char*>(k.font.kind_data) + at);
    for (int i = 0; i < 5; ++i) EXPECT_NE(client.blocks[i], nullptr) << i;
    for (int i = 5; i < 8; ++i) EXPECT_EQ(client.blocks[i], nullptr) << i;
    EXPECT_EQ(fs_tt_select_char(k.font, 0x4E00), 64);  // no glyph
    EXPECT_EQ(fs_tt_select_char(k.font, 0), 64);
    // Advances ask for no size: 'A' is 1366 of 2048 units.
    ASSERT_EQ(fs_tt_select_char(k.font, 'A'), 0);
    EXPECT_EQ(fs_tt_advance(k.font), (((1024 + 1366 * 8782) / 2048) * 12500 + 6223) / 12447);
    ASSERT_EQ(fs_set_matrix(k.font, 24 << 16, 0, 0, 24 << 16), 0);
    ASSERT_EQ(fs_tt_select_char(k.font, 'o'), 0);
    CharRequest r;
    ASSERT_EQ(fs_tt_build_char(k.font, r), 0);
    EXPECT_EQ(r.contours, 2);
    EXPECT_EQ(r.advance, (1024 + 1139 * 8782) / 2048);
    EXPECT_EQ(r.units_per_em[0], 8782);
    EXPECT_GT(r.frame[1], r.frame[0]);
    EXPECT_GT(r.frame[3], r.frame[2]);
    EXPECT_GT(r.curves, 0);
    // The replay in mode 2 is refused.
    r.mode = 2;
    EXPECT_EQ(fs_tt_emit_outline(k.font, 0, 0), kTtOutlineMode);
  }
  EXPECT_EQ(fr_pool_left(kBufferPool), before);
}

TEST(TtKind, RefusedOpensLeaveNothingAllocated) {
  const auto bytes = testkit::read_bytes(kDir + "/" + kFile);
  if (bytes.empty()) GTEST_SKIP() << kFile << " absent";
  testkit::TempDir dir("vok-tt-kind-");
  auto bad_magic = bytes;
  // head's magic number, found through the directory.
  const std::uint32_t tables = static_cast<std::uint32_t>(bytes[4] << 8 | bytes[5]);
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::uint8_t* e = bytes.data() + 12 + 16 * i;
    if (std::memcmp(e, "head", 4) == 0) {
      const std::uint32_t at = static_cast<std::uint32_t>(e[8] << 24 | e[9] << 16 | e[10] << 8 | e[11]);
      bad_magic[at + 12] ^= 0xFF;
    }
  }
  testkit::write_bytes(dir / "magic.ttf", bad_magic);
  testkit::write_bytes(dir / "cut.ttf", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 200));
  struct Case {
    const char* what;
    const char* file;
    bool in_memory;
    int status;
  } cases[] = {
      {"no such file", "absent.ttf", false, kTtCannotOpen},
      {"a font in memory", "magic.ttf", true, kTtNotFileFont},
      {"a bad head magic", "magic.ttf", false, kTtFontRefused},
      {"a file cut short", "cut.ttf", false, kTtReadError},
  };
  for (const Case& c : cases) {
    fr_pool_init();
    const std::int32_t before = fr_pool_left(kBufferPool);
    FrontConfig config;
    config.font_dir = dir.path();
    fr_configure(config);
    OpenFont font;
    font.by_name = true;
    font.source = c.file;
    font.in_memory = c.in_memory;
    font.cmap_platform = 3, font.cmap_encoding = 1;
    EXPECT_EQ(fs_tt_open(font.source, font), c.status) << c.what;
    EXPECT_EQ(font.kind_data, nullptr) << c.what;
    EXPECT_EQ(font.fd, -1) << c.what;
    EXPECT_EQ(fr_pool_left(kBufferPool), before) << c.what;
  }
}

// The statistics of a built outline: frames over contours of more than one
// point, lines and curves by the previous point, and the extrema the
// thickened scan needs.
TEST(TtKind, OutlineStatistics) {
  // A triangle (3 on-curve points), a one-point contour and a contour of
  // two off-curve points between on-curve ones.
  const std::int32_t x[] = {0, 100, 50, 999, 10, 20, 30, 40};
  const std::int32_t y[] = {0, 0, 80, 999, -10, 40, -20, 30};
  const std::uint8_t on[] = {1, 1, 1, 1, 1, 0, 1, 0};
  const std::uint16_t starts[] = {0, 3, 4}, ends[] = {2, 3, 7};
  TtScalerReport rep;
  rep.outline = 1;
  rep.contours = 3;
  rep.x = x, rep.y = y, rep.on_curve = on, rep.starts = starts, rep.ends = ends;
  CharRequest r;
  fs_tt_outline_stats(rep, r, false);
  EXPECT_EQ(r.contours, 3);
  EXPECT_EQ(r.frame[0], 0);
  EXPECT_EQ(r.frame[1], 100);  // the one-point contour is left out
  EXPECT_EQ(r.frame[2], -20);
  EXPECT_EQ(r.frame[3], 80);
  EXPECT_EQ(r.lines, 3);
  EXPECT_EQ(r.curves, 2);
  EXPECT_EQ(r.extrema, 0);
  fs_tt_outline_stats(rep, r, true);
  // Triangle: up, down: two reversals (closing step included) + 2; the
  // zigzag: up, down, up, down: four reversals + 2.
  EXPECT_EQ(r.extrema, 4 + 6);
  rep.outline = 0;
  fs_tt_outline_stats(rep, r, false);
  EXPECT_EQ(r.contours, 0);
  EXPECT_EQ(r.frame[1], 0);
}

std::uint32_t be16(const std::vector<unsigned char>& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }
std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
void put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}

// The file offset of a table's entry in the directory and of the table (0
// when absent).
std::size_t entry_at(const std::vector<unsigned char>& f, const char* tag) {
  for (std::uint32_t i = 0; i < be16(f, 4); ++i)
    if (std::memcmp(f.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
  return 0;
}
std::size_t table_at(const std::vector<unsigned char>& f, const char* tag) {
  const std::size_t e = entry_at(f, tag);
  return e ? be32(f, e + 8) : 0;
}

// A TrueType file opened through the rasterizer's front by its name in
// `dir`, upright or turned.
class TtFront {
 public:
  TtFront(const std::string& dir, const std::string& file, int ppem, double degrees = 0) : name_(file) {
    fr_set_preloaded_directory({});
    fri_init();
    RasterConfig c;
    c.directory_dir = dir;
    c.font_dir = dir;
    fri_configure(c);
    enter_ = fri_enter();
    FontRequest r;
    r.vsize = r.hsize = static_cast<std::int16_t>(8 * ppem);
    const double rad = degrees * M_PI / 180;
    r.rot_cos = static_cast<std::int32_t>(std::lround(std::cos(rad) * 65536));
    r.rot_sin = static_cast<std::int32_t>(std::lround(std::sin(rad) * 65536));
    r.xres = r.yres = 72;
    r.flags = 0x80 | 0x2000;
    r.source = name_.c_str();
    if (enter_ == 0) set_ = fri_set_font(r);
  }
  ~TtFront() { fri_exit(); }
  TtFront(const TtFront&) = delete;
  TtFront& operator=(const TtFront&) = delete;
  int ready() const { return enter_ ? enter_ : set_; }
  int get(std::uint32_t code, CharImage*& img) { return fri_get_char(code, img, 0); }

 private:
  std::string name_;
  int enter_ = -1, set_ = -1;
};

// Glyph metrics are 16.16 vectors: a size at which the built glyph's
// advance no longer fits them (here a copy whose em is 16 units) refuses
// the metrics instead of wrapping them, and the kind's build says so.
TEST(TtKind, MetricsPastTheFixedRangeAreRefused) {
  auto bytes = testkit::read_bytes(kDir + "/" + kFile);
  if (bytes.empty()) GTEST_SKIP() << kFile << " absent";
  testkit::TempDir dir("vok-tt-metrics-");
  put16(bytes, table_at(bytes, "head") + 18, 16);
  testkit::write_bytes(dir / "small_em.ttf", bytes);
  fr_pool_init();
  const std::int32_t before = fr_pool_left(kBufferPool);
  {
    Kind k(dir.path(), "small_em.ttf");
    ASSERT_EQ(k.status, 0);
    // 'o' (1139 units) at 1000 pixels: 71187 pixels, past 32767.
    ASSERT_EQ(fs_set_matrix(k.font, 1000 << 16, 0, 0, 1000 << 16), 0);
    ASSERT_EQ(fs_tt_select_char(k.font, 'o'), 0);
    CharRequest r;
    EXPECT_EQ(fs_tt_build_char(k.font, r), kTtMetrics);
    // At 100 pixels the advance fits.
    ASSERT_EQ(fs_set_matrix(k.font, 100 << 16, 0, 0, 100 << 16), 0);
    ASSERT_EQ(fs_tt_select_char(k.font, 'o'), 0);
    EXPECT_EQ(fs_tt_build_char(k.font, r), 0);
  }
  EXPECT_EQ(fr_pool_left(kBufferPool), before);
}

// A glyph program that throws a point far past the 32-bit range: the
// coordinates wrap, and the character through the front ends with a
// status or a bitmap.
TEST(TtKind, AProgramThrowingAPointFarAwayEndsWithAStatus) {
  auto bytes = testkit::read_bytes(kDir + "/" + kFile);
  if (bytes.empty()) GTEST_SKIP() << kFile << " absent";
  TtSession probe;
  ASSERT_TRUE(probe.read((kDir + "/" + kFile).c_str()));
  ASSERT_EQ(probe.open(), 0);
  probe.client.code = 'o';
  ASSERT_EQ(fs_tt_map_char(&probe.client, &probe.report), 0);
  const std::uint32_t glyph = probe.report.glyph;
  const std::size_t glyf = table_at(bytes, "glyf"), loca = table_at(bytes, "loca");
  const std::size_t at =
      glyf + (probe.key().loca_format != 0 ? be32(bytes, loca + 4 * glyph) : 2 * be16(bytes, loca + 2 * glyph));
  const std::size_t code = at + 10 + 2 * be16(bytes, at) + 2;
  // SLOOP 2; point 0 twice; 2^30 (0x4000 x 0x4000 / 64 x 0x4000 / 64); SHPIX.
  const std::vector<unsigned char> program = {0xB0, 0x02, 0x17, 0xB1, 0x00, 0x00, 0xB8, 0x40, 0x00,
                                              0xB8, 0x40, 0x00, 0x63, 0xB8, 0x40, 0x00, 0x63, 0x38};
  ASSERT_GE(be16(bytes, code - 2), program.size());
  std::copy(program.begin(), program.end(), bytes.begin() + static_cast<std::ptrdiff_t>(code));
  testkit::TempDir dir("vok-tt-far-");
  testkit::write_bytes(dir / "far.ttf", bytes);
  for (double degrees : {0.0, 30.0}) {
    TtFront front(dir.path(), "far.ttf", 24, degrees);
    ASSERT_EQ(front.ready(), 0);
    CharImage* img = nullptr;
    const int st = front.get('o', img);
    EXPECT_TRUE(st >= 0 && st < 10000) << st;
    EXPECT_EQ(front.get('e', img), 0);
  }
}

// A font asked for by the path of its file: paths of the system's width
// (128 characters, as the font index's files under /usr/share/fonts run
// past 63) are taken and kept whole in the cache and the open fonts; one
// character more is refused.
TEST(TtKind, FontsAskedForByPathsOfTheSystemsWidth) {
  const auto bytes = testkit::read_bytes(kDir + "/" + kFile);
  if (bytes.empty()) GTEST_SKIP() << kFile << " absent";
  testkit::TempDir dir("vok-tt-path-");
  const std::string tail = "/f.ttf";
  if (dir.path().size() + 1 + tail.size() + 2 > 128) GTEST_SKIP() << "the temporary folder's path is too long";
  // Two files whose paths differ only past character 63.
  const std::string folder = dir.path() + "/" + std::string(128 - dir.path().size() - 1 - tail.size(), 'd');
  std::filesystem::create_directories(folder);
  testkit::write_bytes(folder + tail, bytes);
  const std::string other = folder.substr(0, folder.size() - 1) + "e";
  std::filesystem::create_directories(other);
  const auto sans = testkit::read_bytes(kDir + "/LiberationSans-Bold.ttf");
  if (sans.empty()) GTEST_SKIP() << "LiberationSans-Bold.ttf absent";
  testkit::write_bytes(other + tail, sans);
  std::size_t bpr[2] = {0, 0};
  int i = 0;
  for (const std::string& path : {folder + tail, other + tail}) {
    ASSERT_EQ(path.size(), 128u);
    TtFront front(dir.path(), path, 40);
    ASSERT_EQ(front.ready(), 0) << path;
    CharImage* img = nullptr;
    ASSERT_EQ(front.get('W', img), 0) << path;
    ASSERT_NE(img, nullptr);
    bpr[i++] = std::size_t{img->bpr} * img->rows;
  }
  EXPECT_NE(bpr[0], bpr[1]) << "the two files are two fonts, not one cached under a cut name";
  TtFront longer(dir.path(), folder + "/" + tail, 40);
  EXPECT_EQ(longer.ready(), kNameTooLong);
}

// Copies of the three installed fonts with random bytes changed, cut
// short, or with huge counts in their tables, through the front upright
// and turned: every character ends with a status or a bitmap, never a
// fault or a hang (the sanitizer build checks the reads and writes).
TEST(TtKind, DamagedCopiesEndWithAStatus) {
  const char* fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                         "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
  testkit::TempDir dir("vok-tt-damaged-");
  std::uint32_t seed = 2718;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  // Counts and lengths of the tables the reader, the scaler, the character
  // map and the interpreter follow: (table, offset in it, 16-bit value).
  struct Count {
    const char* table;
    std::size_t at;
    std::uint32_t value;
  };
  const Count counts[] = {
      {"", 4, 0x7FFF},      {"", 4, 0x8000},      {"head", 18, 0xFFFF}, {"head", 18, 0},      {"head", 50, 0x7FFF},
      {"hhea", 34, 0xFFFF}, {"maxp", 4, 0xFFFF},  {"maxp", 4, 1},       {"maxp", 6, 0xFFFF},  {"maxp", 8, 0xFFFF},
      {"maxp", 14, 0xFFFF}, {"maxp", 16, 0xFFFF}, {"maxp", 18, 0xFFFF}, {"maxp", 20, 0xFFFF}, {"maxp", 22, 0},
      {"maxp", 24, 0},      {"maxp", 26, 0xFFFF}, {"maxp", 28, 0xFFFF}, {"maxp", 30, 0xFFFF}, {"cmap", 2, 0xFFFF},
      {"loca", 2, 0xFFFF},
  };
  int statuses = 0, built = 0, copies = 0;
  for (const char* font : fonts) {
    const auto original = testkit::read_bytes(font);
    if (original.empty()) continue;
    std::vector<std::vector<unsigned char>> damaged;
    for (const Count& c : counts) {
      auto b = original;
      put16(b, (*c.table ? table_at(b, c.table) : 0) + c.at, c.value);
      damaged.push_back(std::move(b));
    }
    // A table length past the file, and a cmap subtable's segment count.
    for (const char* tag : {"cmap", "hmtx", "fpgm"}) {
      auto b = original;
      put16(b, entry_at(b, tag) + 12, 0xFFFF);
      damaged.push_back(std::move(b));
    }
    for (int n = 0; n < 36; ++n) {
      auto b = original;
      if (n % 4 == 3) {
        b.resize(next() % b.size());
      } else {
        // Half the changes within the tables kept in the image, where the
        // counts and programs are.
        const std::size_t head = table_at(b, "head");
        const int changes = 1 + static_cast<int>(next() % 12);
        for (int c = 0; c < changes; ++c) {
          const std::size_t at = c % 2 ? next() % b.size() : next() % std::min<std::size_t>(b.size(), head + 4096);
          b[at] = static_cast<unsigned char>(next());
        }
      }
      damaged.push_back(std::move(b));
    }
    for (const auto& b : damaged) {
      testkit::write_bytes(dir / "damaged.ttf", b);
      ++copies;
      for (double degrees : {0.0, 30.0}) {
        TtFront front(dir.path(), "damaged.ttf", 24, degrees);
        if (front.ready() != 0) {
          ++statuses;
          continue;
        }
        for (std::uint32_t code : {0x41u, 0x61u, 0x67u, 0xC5u, 0xE9u, 0x2030u}) {
          CharImage* img = nullptr;
          const int st = front.get(code, img);
          EXPECT_TRUE(st >= 0 && st < 10000) << st;
          (st == 0 ? built : statuses) += 1;
        }
      }
    }
  }
  if (copies == 0) GTEST_SKIP() << "no installed TrueType fonts";
  EXPECT_GT(statuses, 0);
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace vp::fr
