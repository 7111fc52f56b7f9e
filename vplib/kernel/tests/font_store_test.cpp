// The stroke-font store: the resident font, the font commands, the pager,
// compaction, and font files written, read back and drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "../src/kernel_internal.hpp"
#include "font_test_aids.hpp"
#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using FontStore = KernelTest;
using fonttest::Pt;

int error() { return vp::IERRNM(1); }

// STROKES made the one character "A" of a new font 6, the text font at
// quality 4 and size 6 by 11; false when the font could not be made.
bool defined_as_font_6(const std::vector<std::int32_t>& strokes) {
  vp::ADDFNT(6, 0, 0, 6, 0, 11, 65, 65);
  vp::AADDCH(6, 65, static_cast<int>(strokes.size()), strokes);
  if (error() != 0) return false;
  vp::TXFONT(6);
  vp::TXQUAL(4);
  vp::TXSIZE(0, 6, 11);
  return true;
}

// VOKHOME names another installation while it lives: one without the
// installed stroke fonts, so that only the test's font files are found.
class HomeAt {
 public:
  explicit HomeAt(const std::string& home) {
    if (const char* h = std::getenv("VOKHOME")) old_ = h;
    had_ = std::getenv("VOKHOME") != nullptr;
    ::setenv("VOKHOME", home.c_str(), 1);
  }
  ~HomeAt() {
    if (had_) ::setenv("VOKHOME", old_.c_str(), 1);
    else ::unsetenv("VOKHOME");
  }
  HomeAt(const HomeAt&) = delete;
  HomeAt& operator=(const HomeAt&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};
int word(int i) { return vp::stroke_store_word(i); }

// File word W (from 1) of a font file of 20 big-endian reals a record.
float file_word(const std::vector<unsigned char>& bytes, int w) {
  const std::size_t at = static_cast<std::size_t>(w - 1) * 4;
  if (at + 4 > bytes.size()) return -1.0e30f;
  const std::uint32_t u = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                          (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  float f = 0;
  std::memcpy(&f, &u, 4);
  return f;
}

TEST_F(FontStore, ResidentFontLayout) {
  EXPECT_EQ(word(1), 45);
  EXPECT_EQ(word(3), 46);
  for (int i = 4; i <= 44; ++i) EXPECT_EQ(word(i), 0) << i;
  EXPECT_EQ(word(45), -9999);
  const int head[] = {183, 0, 0, 0, 6, 0, 11, 0, 127};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(word(46 + i), head[i]) << i;
  EXPECT_EQ(word(183), -9999);
  // Records follow one another from 184 in code order; each starts with the
  // polyline command and its points lie in the cell (descenders to -3).
  int expected = 184, glyphs = 0, stroke_words = 0;
  for (int code = 0; code <= 127; ++code) {
    const int t = word(55 + code);
    if ((code >= 16 && code <= 31) || code == 127) {
      EXPECT_EQ(t, 0) << code;
      continue;
    }
    ASSERT_EQ(t, expected) << code;
    const int end = word(t);
    ASSERT_GT(end, t + 1) << code;
    EXPECT_EQ(word(end), -9999) << code;
    EXPECT_EQ(word(t + 1), -101) << code;
    for (int w = t + 1; w < end; ++w) {
      const int v = word(w);
      if (v < 0) continue;
      const int b = v / 256, l = v % 256;
      EXPECT_LE(b / 16, 6) << code;
      if (l < 128) {
        EXPECT_LE(l / 16, 6) << code;
      }
    }
    stroke_words += end - t - 1;
    expected = end + 1;
    ++glyphs;
  }
  EXPECT_EQ(glyphs, 111);
  EXPECT_EQ(stroke_words, 535);
  EXPECT_EQ(word(2), 941);
  EXPECT_EQ(expected, 941);
  EXPECT_EQ(word(941), 946);
  for (int i = 942; i <= 945; ++i) EXPECT_EQ(word(i), -1);
  EXPECT_EQ(word(946), -9999);
  EXPECT_EQ(vp::stroke_store_next_free(), 947);
}

TEST_F(FontStore, SoftwareTextWorksBeforeAnyFontCommand) {
  // The store exists from the start; a fresh run has drawn nothing yet.
  open();
  gdu_world();
  vp::TXQUAL(4);
  vp::TXSIZE(0, 6.0f, 11.0f);
  vp::MOVE(10, 10);
  lines.clear();
  const std::int32_t codes[] = {'I'};
  vp::ATEXT(1, codes);
  EXPECT_EQ(error(), 0);
  EXPECT_GT(fonttest::pen(lines).size(), 3u);
}

TEST_F(FontStore, CommandsAndTheirErrors) {
  const std::int32_t stroke[] = {-101, 773};
  struct Case {
    const char* what;
    void (*call)();
    int error;
  };
  const Case cases[] = {
      {"ADDFNT font 42", [] { vp::ADDFNT(42, 0, 0, 6, 0, 11, 32, 126); }, 1901},
      {"ADDFNT font 0 is defined", [] { vp::ADDFNT(0, 0, 0, 6, 0, 11, 32, 126); }, 1911},
      {"ADDFNT last code below the first", [] { vp::ADDFNT(5, 0, 0, 6, 0, 11, 40, 39); }, 1902},
      {"ADDFNT too big for the store", [] { vp::ADDFNT(5, 0, 0, 6, 0, 11, 0, 9000); }, 1921},
      {"AADDCH undefined font",
       [] {
         vp::AADDCH(7, 65, 2, std::array<std::int32_t, 2>{-101, 773});
       },
       23171},
      {"AADDCH code outside",
       [] {
         vp::AADDCH(0, 200, 2, std::array<std::int32_t, 2>{-101, 773});
       },
       23152},
      {"AADDCH defined",
       [] {
         vp::AADDCH(0, 65, 2, std::array<std::int32_t, 2>{-101, 773});
       },
       23174},
      {"ADDCHR reports as 26",
       [] {
         vp::ADDCHR(0, "A", 2, std::array<std::int32_t, 2>{-101, 773});
       },
       2624},
      {"ADELCH undefined font", [] { vp::ADELCH(7, 65); }, 23761},
      {"ADELCH undefined character", [] { vp::ADELCH(0, 20); }, 23762},
      {"DELCHR reports as 29", [] { vp::DELCHR(0, "\x14"); }, 2912},
      {"DELFNT undefined", [] { vp::DELFNT(9); }, 2811},
      {"DELFNT range", [] { vp::DELFNT(-1); }, 2801},
      {"DEVFNT above the device's fonts", [] { vp::DEVFNT(3, 5); }, 3902},
  };
  (void)stroke;
  open("fonts=2");
  for (const Case& c : cases) {
    const int next = vp::stroke_store_next_free();
    const auto map = vp::iglsta.device_font_map;
    c.call();
    EXPECT_EQ(error(), c.error) << c.what;
    EXPECT_EQ(vp::stroke_store_next_free(), next) << c.what;
    EXPECT_EQ(vp::iglsta.device_font_map, map) << c.what;
  }
}

TEST_F(FontStore, FontsAndCharactersComeAndGo) {
  open("fonts=2");
  vp::ADDFNT(5, 0, 0, 6, 0, 11, 32, 126);
  ASSERT_EQ(error(), 0);
  const int d = word(3 + 5);
  EXPECT_EQ(d, 947);
  EXPECT_EQ(vp::stroke_store_next_free(), 947 + 105);
  for (int c = 32; c <= 126; ++c) EXPECT_EQ(word(d + 9 + c - 32), 0);
  const std::int32_t strokes[] = {-101, 773};
  vp::AADDCH(5, 65, 2, strokes);
  ASSERT_EQ(error(), 0);
  const int r = word(d + 9 + 65 - 32);
  EXPECT_EQ(r, 947 + 105);
  EXPECT_EQ(word(r), r + 3);
  EXPECT_EQ(word(r + 1), -101);
  EXPECT_EQ(word(r + 2), 773);
  EXPECT_EQ(word(r + 3), -9999);
  // DELCHR of an existing character keeps the error pending before it.
  vp::IGLERR(12, 3);
  vp::DELCHR(5, "A");
  EXPECT_EQ(error(), 1203);
  EXPECT_EQ(word(d + 9 + 65 - 32), 0);
  vp::DEVFNT(5, 2);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(vp::iglsta.device_font_map[5], 2);
  vp::DELFNT(5);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(word(3 + 5), 0);
  // A second INIFNT forgets every font but the resident one.
  vp::ADDFNT(6, 0, 0, 6, 0, 11, 32, 33);
  vp::INIFNT();
  EXPECT_EQ(word(3 + 6), 0);
  EXPECT_EQ(vp::stroke_store_next_free(), 947);
}

TEST_F(FontStore, CompactionReclaimsGarbageAndKeepsLiveRecords) {
  open();
  // Fill the store with fonts, then delete them: only garbage is left.
  std::vector<std::int32_t> strokes(400, 773);
  strokes[0] = -101;
  for (int f = 1; f <= 4; ++f) {
    vp::ADDFNT(f, 0, 0, 6, 0, 11, 65, 66);
    vp::AADDCH(f, 65, 400, strokes);
    vp::AADDCH(f, 66, 400, strokes);
    ASSERT_EQ(error(), 0) << f;
  }
  std::vector<int> resident;
  for (int i = 46; i < 941; ++i) resident.push_back(word(i));
  for (int f = 1; f <= 3; ++f) vp::DELFNT(f);
  // 2,500 words cannot be had at the end; compaction makes them.
  int ok = 0;
  vp::TXTCOR(2500, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_LE(vp::stroke_store_next_free() + 2500, 6001);
  // The resident font did not move; font 4 moved down whole.
  for (int i = 46; i < 941; ++i) ASSERT_EQ(word(i), resident[static_cast<std::size_t>(i - 46)]) << i;
  const int d = word(3 + 4);
  ASSERT_GT(d, 0);
  EXPECT_EQ(word(d + 1), 4);
  const int r = word(d + 9);
  EXPECT_EQ(word(r), r + 401);
  EXPECT_EQ(word(r + 1), -101);
  EXPECT_EQ(word(r + 401), -9999);
  // More than the store holds cannot be made.
  vp::TXTCOR(6000, ok);
  EXPECT_EQ(ok, 0);
}

TEST_F(FontStore, OperationsOfMoreThan5000PointsAreDrawnWhole) {
  open();
  gdu_world();
  // 2,600 words of two points each: 5,200 points in one polyline.
  std::vector<std::int32_t> strokes{-101};
  for (int i = 0; i < 2600; ++i)
    strokes.push_back(i % 2 == 0 ? (1 * 16 + 4) * 256 + 2 * 16 + 4 : (3 * 16 + 4) * 256 + 4 * 16 + 4);
  ASSERT_TRUE(defined_as_font_6(strokes));
  vp::MOVE(10, 10);
  lines.clear();
  const std::int32_t codes[] = {'A'};
  vp::ATEXT(1, codes);
  EXPECT_EQ(error(), 29424);
  const auto got = fonttest::pen(lines);
  // The placement move, 5,200 points, the closing move and the line feed.
  ASSERT_EQ(got.size(), 5203u);
  EXPECT_EQ(got[1].code, 1);
  for (std::size_t i = 2; i <= 5200; ++i) ASSERT_EQ(got[i].code, 2) << i;
  EXPECT_NEAR(got[5200].x, 14, 1e-3);
  EXPECT_NEAR(got[5200].y, 11, 1e-3);
}

// A filled area of two points cannot be a panel (error 7/1), but its
// boundary is drawn all the same: the area operation is the panel and then
// the line through the same points.
TEST_F(FontStore, AnAreaOfTwoPointsStillDrawsItsBoundary) {
  open();
  gdu_world();
  // Word 773: font points (0, 0) and (0, 2).
  const std::vector<std::int32_t> strokes{-103, 773};
  ASSERT_TRUE(defined_as_font_6(strokes));
  vp::MOVE(10, 10);
  lines.clear();
  const std::int32_t codes[] = {'A'};
  vp::ATEXT(1, codes);
  EXPECT_EQ(error(), 701);
  const auto got = fonttest::pen(lines);
  // The placement move, the boundary, the closing move and the line feed.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[1].code, 1);
  EXPECT_NEAR(got[1].x, 10, 1e-3);
  EXPECT_NEAR(got[1].y, 10, 1e-3);
  EXPECT_EQ(got[2].code, 2);
  EXPECT_NEAR(got[2].x, 10, 1e-3);
  EXPECT_NEAR(got[2].y, 12, 1e-3);
}

TEST_F(FontStore, FontsLookedForInVainLeaveNoUnitOpen) {
  testkit::TempDir dir;
  fonttest::write_fonts(dir, "write('fnt001', 10, [(2, (0, 6, 0, 11), 65, 65, {65: [-101, 773]})])");
  fonttest::InDir in(dir.path());
  testkit::TempDir empty;
  HomeAt home(empty.path());
  open();
  for (int font = 1; font <= 20; ++font) {
    int f = font;
    vp::FNTGET(f, 0);
    EXPECT_EQ(f, 0) << font;
  }
  for (int u = 1; u <= 16; ++u) {
    std::array<std::int32_t, 12> v{};
    vp::HFENQ(u, v);
    EXPECT_EQ(v[0], 0) << u;
  }
  vp::INIFIL("spare", 10, 3);
  EXPECT_EQ(error(), 0);
}

// A font read whole holds all its characters in the store: its file's unit
// is closed and the font keeps no unit, so that any number of fonts can be
// read whole; an error pending before the reading is still there after it.
int kernel_number(int f, int e);

TEST_F(FontStore, AFontReadWholeGivesItsUnitBack) {
  testkit::TempDir dir;
  std::string call;
  for (int n = 1; n <= 17; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "whl%03d", n);
    call +=
        "write('" + std::string(name) + "', 10, [(0, (0, 6, 0, 11), 65, 66, {65: [-101, 773], 66: [-101, 774]})])\n";
  }
  fonttest::write_fonts(dir, call);
  fonttest::InDir in(dir.path());
  open();
  for (int n = 1; n <= 17; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "whl%03d", n);
    vp::RDFONT(name, 100, 0, n, 0);
    ASSERT_EQ(error(), 0) << n;
    const int d = word(3 + n);
    ASSERT_GT(d, 0) << n;
    EXPECT_EQ(word(d + 2), 0) << n;
    for (int e = d + 9; e <= d + 10; ++e) EXPECT_GT(word(e), 0) << n;
  }
  for (int u = 1; u <= 16; ++u) {
    std::array<std::int32_t, 12> v{};
    vp::HFENQ(u, v);
    EXPECT_EQ(v[0], 0) << u;
  }
  const int pending = kernel_number(318, 11);
  vp::iglsta.error_number = pending;
  vp::RDFONT("whl001", 100, 0, 30, 1);
  EXPECT_EQ(error(), pending);
}

// The file font 8 used by the drawing tests: a cell from (2, 1) to (12, 11),
// one character in each point format, one with the point flag, an undefined
// one and one with a dot.
const char* kFormats = R"(
def p2(x, y): return (x + 50) * 256 + (y + 50)
def p1(x1, y1, x2=None, y2=None):
    lo = 128 if x2 is None else x2 * 16 + y2 + 3
    return (x1 * 16 + y1 + 3) * 256 + lo
chars = {
  65: [-101, p1(2, 1, 7, 11), p1(12, 1)],
  66: [-201, p2(2, 1), p2(12, 11)],
  67: [-301, 10002, 10011, 10012, 10001],
  68: [-401, (2 + 256) * 4096 + (6 + 256), (12 + 256) * 4096 + (6 + 256)],
  69: [-201, p2(2, 1), p2(4, 1), -206, p2(6, 1), p2(8, 1), -207, p2(10, 1), p2(12, 1)],
  71: [-101, -102, p1(7, 6)],
}
write('fnt008', 10, [(8, (2, 12, 1, 11), 65, 71, chars)])
)";

// What font 8 draws for "ABCDEFG" at (20, 30) with size W x H and gap 0.5.
std::vector<Pt> formats_expected(double w, double h) {
  const double sx = w / 10, sy = h / 10, adv = w * 1.5;
  std::vector<Pt> out{{1, 20, 30}};
  auto at = [&](int k, int code, double x, double y) { out.push_back({code, 20 + k * adv + x * sx, 30 + y * sy}); };
  at(0, 1, 0, 0), at(0, 2, 5, 10), at(0, 2, 10, 0);
  at(1, 1, 0, 0), at(1, 2, 10, 10);
  at(2, 1, 0, 10), at(2, 2, 10, 0);
  at(3, 1, 0, 5), at(3, 2, 10, 5);
  at(4, 1, 0, 0), at(4, 2, 2, 0), at(4, 2, 6, 0), at(4, 2, 10, 0);
  // The missing-character sign in units of a sixth and an eleventh.
  const double gx = 10.0 / 6, gy = 10.0 / 11;
  const int sign[][3] = {{1, 6, 11}, {2, 0, 11}, {2, 0, 0}, {2, 6, 0}, {2, 6, 11}, {1, 2, 8}, {2, 2, 9},
                         {2, 4, 9},  {2, 4, 6},  {2, 3, 6}, {2, 3, 4}, {1, 3, 2},  {2, 3, 1}};
  for (const auto& s : sign) at(5, s[0], s[1] * gx, s[2] * gy);
  at(6, 1, 5, 5), at(6, 2, 5, 5);
  at(7, 1, 0, 0);
  out.push_back({1, 20, 30 - h});
  return out;
}

TEST_F(FontStore, FileFontDrawsTheStrokesItsWordsEncode) {
  testkit::TempDir dir;
  fonttest::write_fonts(dir, kFormats);
  fonttest::InDir in(dir.path());
  for (const int flag : {1, 0}) {
    for (const auto& size : {std::array<float, 2>{10, 10}, std::array<float, 2>{20, 5}}) {
      const std::string what = "flag " + std::to_string(flag) + " size " + std::to_string(size[0]);
      SetUp();
      open();
      gdu_world();
      vp::RDFONT("fnt008", 100, 8, 8, flag);
      ASSERT_EQ(error(), 0) << what;
      vp::TXFONT(8);
      vp::TXQUAL(4);
      vp::TXSIZE(0, size[0], size[1]);
      vp::TXGAP(1.5f, 1.0f);
      vp::MOVE(20, 30);
      lines.clear();
      const std::int32_t codes[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G'};
      vp::ATEXT(7, codes);
      EXPECT_EQ(error(), 31811) << what;
      fonttest::expect_pen(fonttest::pen(lines), formats_expected(size[0], size[1]), what);
      TearDown();
    }
  }
}

// Operation 0 of a command word (-100, -300, ...) is a polyline like every
// operation without a meaning of its own, and its points stay its own.
TEST_F(FontStore, OperationZeroDrawsAPolylineOfItsOwnPoints) {
  testkit::TempDir dir;
  std::string call = kFormats;
  call += R"(
zero = {65: [-200, p2(2, 1), p2(12, 1), -202, p2(7, 6)],
        66: [-300, 10002, 10001, 10012, 10001],
        67: [-400, (2 + 256) * 4096 + (6 + 256), (12 + 256) * 4096 + (6 + 256), -700, p1(2, 11, 7, 11)]}
write('fnt006', 10, [(6, (2, 12, 1, 11), 65, 67, zero)])
)";
  fonttest::write_fonts(dir, call);
  fonttest::InDir in(dir.path());
  open();
  gdu_world();
  vp::RDFONT("fnt006", 100, 6, 6, 1);
  ASSERT_EQ(error(), 0);
  vp::TXFONT(6);
  vp::TXQUAL(4);
  vp::TXSIZE(0, 10, 10);
  vp::TXGAP(1.0f, 1.0f);
  vp::MOVE(20, 30);
  lines.clear();
  const std::int32_t codes[] = {'A', 'B', 'C'};
  vp::ATEXT(3, codes);
  EXPECT_EQ(error(), 0);
  std::vector<Pt> want{{1, 20, 30}};
  auto at = [&](int k, int code, double x, double y) { want.push_back({code, 20 + k * 10 + x, 30 + y}); };
  at(0, 1, 0, 0), at(0, 2, 10, 0);  // the polyline of operation 0
  at(0, 1, 5, 5), at(0, 2, 5, 5);   // and the one dot of operation 2
  at(1, 1, 0, 0), at(1, 2, 10, 0);  // format 3, operation 0
  at(2, 1, 0, 5), at(2, 2, 10, 5);  // format 4, operation 0, then format 7 (as 1), operation 0
  at(2, 1, 0, 10), at(2, 2, 5, 10);
  at(3, 1, 0, 0);
  want.push_back({1, 20, 20});
  fonttest::expect_pen(fonttest::pen(lines), want, "operation 0");
}

TEST_F(FontStore, FontsReadOnFirstUseFromTheirFile) {
  testkit::TempDir dir;
  // A font's own file holds it as its font 0.
  fonttest::write_fonts(dir, std::string(kFormats) + "write('fnt008', 10, [(0, (2, 12, 1, 11), 65, 71, chars)])\n");
  fonttest::InDir in(dir.path());
  testkit::TempDir empty;
  HomeAt home(empty.path());
  open();
  vp::TXFONT(8);
  EXPECT_EQ(vp::iglsta.text_font, 8);
  EXPECT_NE(word(3 + 8), 0);
  // Font 9 has no file: it becomes font 0.
  vp::TXFONT(9);
  EXPECT_EQ(vp::iglsta.text_font, 0);
}

TEST_F(FontStore, PagerReadsOnceAndGrowsItsList) {
  testkit::TempDir dir;
  // Character 65 starts at file word 45 (record 3, its fifth real) and is 30
  // words long, so it runs on into record 4.
  std::string call = kFormats;
  call += R"(
long = [-101] + [p1(2, 1, 3, 2)] * 27
write('fnt002', 28, [(2, (0, 6, 0, 11), 65, 66, {65: long, 66: [-101, p1(1, 1, 2, 2)]})])
)";
  fonttest::write_fonts(dir, call);
  fonttest::InDir in(dir.path());
  open();
  vp::RDFONT("FNT002", 100, 2, 2, 1);
  ASSERT_EQ(error(), 0);
  const int d = word(3 + 2);
  EXPECT_EQ(word(d + 9), -45);
  int ptr = 0;
  vp::TXTPAG(65, 2, ptr);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(ptr, 947 + 12);
  EXPECT_EQ(word(ptr), ptr + 29);
  EXPECT_EQ(word(ptr + 1), -101);
  EXPECT_EQ(word(ptr + 28), (2 * 16 + 4) * 256 + 3 * 16 + 5);
  EXPECT_EQ(word(ptr + 29), -9999);
  EXPECT_EQ(word(d + 9), ptr);
  // The single free entry of the list took it.
  EXPECT_EQ(word(941), 946);
  EXPECT_EQ(word(942), 0);
  EXPECT_EQ(word(943), -45);
  EXPECT_EQ(word(944), 2);
  EXPECT_EQ(word(945), 65);
  // Again: nothing read, only the ages change.
  const int next = vp::stroke_store_next_free();
  vp::TXTPAG(65, 2, ptr);
  EXPECT_EQ(vp::stroke_store_next_free(), next);
  EXPECT_EQ(word(942), 0);
  // The second character grows the list to 11 entries.
  vp::TXTPAG(66, 2, ptr);
  ASSERT_EQ(error(), 0);
  const int p = word(2);
  EXPECT_EQ(p, ptr + word(ptr) - ptr + 1);
  EXPECT_EQ(word(p), p + 45);
  EXPECT_EQ(word(p + 45), -9999);
  EXPECT_EQ(word(p + 1), 1);  // the first entry, aged
  EXPECT_EQ(word(p + 3), 2);
  EXPECT_EQ(word(p + 4), 65);
  EXPECT_EQ(word(p + 5), 0);
  EXPECT_EQ(word(p + 8), 66);
  EXPECT_EQ(word(p + 11), -1);
  // A code outside the font and an undefined font.
  vp::TXTPAG(70, 2, ptr);
  EXPECT_EQ(error(), 31801);
  vp::TXTPAG(65, 30, ptr);
  EXPECT_EQ(error(), 31802);
  EXPECT_EQ(ptr, 0);
}

TEST_F(FontStore, DamagedFontFilesDrawTheMissingSign) {
  testkit::TempDir dir;
  std::string call = kFormats;
  call += R"(
write('fnt003', 10, [(3, (2, 12, 1, 11), 65, 67, {65: chars[65], 66: chars[66], 67: chars[67]})],
      ends={65: 'before', 66: 'past'})
write('fnt004', 10, [(4, (2, 12, 1, 11), 65, 67, {65: [p2(2, 1), -201], 67: chars[67]})])
write('fnt005', 10, [(5, (2, 12, 1, 11), 65, 67, {65: [-301, 10002], 67: chars[67]})])
)";
  fonttest::write_fonts(dir, call);
  fonttest::InDir in(dir.path());
  struct Case {
    const char* file;
    int font;
    int code;
    int error;
  };
  const Case cases[] = {
      {"FNT003", 3, 'A', 31821},  // end word before the start
      {"FNT003", 3, 'B', 31821},  // end word past the file
      {"FNT004", 4, 'A', 29432},  // a point word first
      {"FNT005", 5, 'A', 29433},  // a format-3 point cut short
  };
  for (const Case& c : cases) {
    SetUp();
    open();
    gdu_world();
    vp::RDFONT(c.file, 100, c.font, c.font, 1);
    ASSERT_EQ(error(), 0) << c.file;
    vp::TXFONT(c.font);
    vp::TXQUAL(4);
    vp::TXSIZE(0, 10, 10);
    vp::TXGAP(1.0f, 1.0f);
    vp::MOVE(20, 30);
    lines.clear();
    const std::int32_t codes[] = {c.code, 'C'};
    vp::ATEXT(2, codes);
    const int e = error();
    // The sign, then the next character all the same.
    const auto got = fonttest::pen(lines);
    ASSERT_GE(got.size(), 14u) << c.file << ' ' << c.code;
    EXPECT_NEAR(got[1].x, 30, 1e-3) << c.file;
    EXPECT_NEAR(got[1].y, 40, 1e-3) << c.file;
    EXPECT_EQ(e, c.error) << c.file << ' ' << c.code;
    EXPECT_NEAR(got[14].x, 30, 1e-3) << "C follows the sign";
    EXPECT_NEAR(got[14].y, 40, 1e-3) << "C follows the sign";
    TearDown();
  }
}

TEST_F(FontStore, FontFilesWrittenAndReadBack) {
  testkit::TempDir dir;
  fonttest::InDir in(dir.path());
  open();
  vp::INIFIL("fonts", 60, 10);
  ASSERT_EQ(error(), 0);
  vp::UIOCLS(1, 0);
  auto bytes = testkit::read_bytes(dir / "fonts");
  ASSERT_EQ(bytes.size(), 60u * 80u);
  EXPECT_EQ(file_word(bytes, 1), 14);
  EXPECT_EQ(file_word(bytes, 2), 14);
  for (int w = 3; w <= 13; ++w) EXPECT_EQ(file_word(bytes, w), 0) << w;
  EXPECT_EQ(file_word(bytes, 14), -9999);
  // The resident font as file font 3.
  vp::WTFONT("FONTS", 60, 0, 3);
  EXPECT_EQ(error(), 31811);
  vp::WTFONT("FONTS", 60, 0, 11);
  EXPECT_EQ(error(), 3004);
  vp::UIOCLS(1, 0);
  bytes = testkit::read_bytes(dir / "fonts");
  EXPECT_EQ(file_word(bytes, 6), 15);
  EXPECT_EQ(file_word(bytes, 15), 152);
  EXPECT_EQ(file_word(bytes, 16), 3);
  EXPECT_EQ(file_word(bytes, 152), -9999);
  int records = 0, w = 153;
  for (int c = 0; c <= 127; ++c) {
    const int t = static_cast<int>(file_word(bytes, 15 + 9 + c));
    if (t == 0) continue;
    EXPECT_EQ(t, w) << c;
    w = static_cast<int>(file_word(bytes, t)) + 1;
    EXPECT_EQ(file_word(bytes, w - 1), -9999) << c;
    ++records;
  }
  EXPECT_EQ(records, 111);
  EXPECT_EQ(file_word(bytes, 2), w - 1);
  // Read back as font 8, paged and whole: it draws as font 0 does.
  auto draw = [&](int font) {
    gdu_world();
    vp::TXFONT(font);
    vp::TXQUAL(4);
    vp::TXSIZE(0, 6, 11);
    vp::MOVE(5, 50);
    lines.clear();
    std::vector<std::int32_t> codes;
    for (int c = 32; c <= 126; ++c) codes.push_back(c);
    vp::ATEXT(static_cast<int>(codes.size()), codes);
    return fonttest::pen(lines);
  };
  for (const int flag : {1, 0}) {
    SetUp();
    open();
    const auto want = draw(0);
    vp::RDFONT("FONTS", 60, 3, 8, flag);
    ASSERT_EQ(error(), 0) << flag;
    fonttest::expect_pen(draw(8), want, "font 8, flag " + std::to_string(flag));
    // Code 7 is a blank in a file font and the resident glyph in font 0.
    vp::TXFONT(8);
    vp::MOVE(5, 50);
    lines.clear();
    const std::int32_t seven[] = {7}, blank[] = {32};
    vp::ATEXT(1, seven);
    const auto as_seven = fonttest::pen(lines);
    vp::MOVE(5, 50);
    lines.clear();
    vp::ATEXT(1, blank);
    fonttest::expect_pen(as_seven, fonttest::pen(lines), "code 7 in font 8");
    vp::TXFONT(0);
    vp::MOVE(5, 50);
    lines.clear();
    vp::ATEXT(1, seven);
    EXPECT_GT(fonttest::pen(lines).size(), as_seven.size());
    TearDown();
  }
}

// The error number the kernel records for error E of function F.
int kernel_number(int f, int e) {
  const int pending = vp::iglsta.error_number;
  vp::IGLERR(f, e);
  const int n = vp::iglsta.error_number;
  vp::iglsta.error_number = pending;
  return n;
}

// Characters of font 7 (design width 6) with width records of encoding 2:
// A from 0 to 3, B from 0 to 6, C from 1 to 4; D begins with a stroke
// record, E with a data word.
class TextLength : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    vp::ADDFNT(7, 0, 0, 6, 0, 11, 65, 69);
    auto point = [](int x, int y) { return (x + 50) * 256 + (y + 50); };
    const std::vector<std::int32_t> a{-208, point(0, 0), point(3, 0), -101, 0x1020};
    const std::vector<std::int32_t> b{-208, point(0, 0), point(6, 0)};
    const std::vector<std::int32_t> c{-208, point(1, 0), point(4, 0)};
    const std::vector<std::int32_t> d{-101, 0x1020, -208, point(0, 0), point(6, 0)};
    const std::vector<std::int32_t> e{5, 6};
    vp::AADDCH(7, 'A', 5, a);
    vp::AADDCH(7, 'B', 3, b);
    vp::AADDCH(7, 'C', 3, c);
    vp::AADDCH(7, 'D', 5, d);
    vp::AADDCH(7, 'E', 2, e);
    ASSERT_EQ(error(), 0);
    vp::TXFONT(7);
    vp::TXPROP();
    vp::TXSIZE(0, 12, 12);
    vp::TXGAP(1.5f, 1.0f);  // a gap of half the character width
    cw = vp::iglsta.text_size[0];
    gap = cw * vp::iglsta.text_gaps[0];
    ASSERT_GT(cw, 0);
    ASSERT_FLOAT_EQ(gap, cw / 2);
  }
  struct Measure {
    int nfit;
    float len;
  };
  static Measure linsiz(std::string_view text, float maxlen, bool between) {
    std::vector<std::int32_t> codes(text.begin(), text.end());
    Measure m{-1, -1};
    if (between) vp::LINSIZ2(static_cast<int>(codes.size()), codes, maxlen, m.nfit, m.len);
    else vp::LINSIZ(static_cast<int>(codes.size()), codes, maxlen, m.nfit, m.len);
    return m;
  }
  float cw = 0, gap = 0;
};

TEST_F(TextLength, WidthsComeFromTheWidthRecordsAndGapsByRoutine) {
  const float a = cw / 2, b = cw, c = cw / 2;
  struct Case {
    const char* text;
    float maxlen;
    bool between;
    int nfit;
    float len;
  };
  const Case cases[] = {
      {"ABC", 0, false, 3, a + b + c + 3 * gap},
      {"ABC", 0, true, 3, a + b + c + 2 * gap},
      {"ABC", a + gap + b, false, 1, a + gap},  // B and its gap pass the limit by one gap
      {"ABC", a + gap + b, true, 2, a + gap + b},
  };
  for (const Case& k : cases) {
    const Measure m = linsiz(k.text, k.maxlen, k.between);
    EXPECT_EQ(m.nfit, k.nfit) << k.text << " " << k.maxlen << " " << k.between;
    EXPECT_NEAR(m.len, k.len, 1e-4) << k.text << " " << k.maxlen << " " << k.between;
  }
  EXPECT_EQ(error(), 0);
  // No width record first (D), a data word first (E, error 31): the cell
  // width.
  const Measure m = linsiz("DE", 0, true);
  EXPECT_EQ(m.nfit, 2);
  EXPECT_NEAR(m.len, cw + gap + cw, 1e-4);
  EXPECT_EQ(error(), kernel_number(948, 31));
}

TEST_F(TextLength, ConstantWidthAndErrors) {
  vp::TXCONS();
  vp::TXGAP(1, 1);
  for (const bool between : {false, true}) {
    const Measure m = linsiz("ABC", 2.5f * cw, between);
    EXPECT_EQ(m.nfit, 2);
    EXPECT_NEAR(m.len, 2 * cw, 1e-4);
  }
  vp::TXPROP();
  // An error pending before the measure survives it.
  vp::IGLERR(55, 5);
  linsiz("AB", 0, false);
  EXPECT_EQ(error(), 5505);
  // A font that is not in the store ends the measure.
  vp::iglsta.text_font = 9;
  EXPECT_EQ(linsiz("AB", 0, false).nfit, 0);
  EXPECT_EQ(error(), kernel_number(17, 22));
  EXPECT_EQ(linsiz("AB", 0, true).nfit, 0);
  EXPECT_EQ(error(), kernel_number(948, 22));
}

TEST_F(FontStore, CompactionSlidesLiveBlocksDownInOrder) {
  open();
  std::vector<std::int32_t> strokes(50, 773);
  strokes[0] = -101;
  for (int f = 1; f <= 3; ++f) {
    vp::ADDFNT(f, 0, 0, 6, 0, 11, 65, 65);
    strokes[1] = f;
    vp::AADDCH(f, 65, 50, strokes);
  }
  ASSERT_EQ(error(), 0);
  const int d1 = word(3 + 1), d3 = word(3 + 3);
  const int next = vp::stroke_store_next_free();
  // Enough room: nothing moves.
  int ok = 0;
  vp::DELFNT(2);
  vp::TXTCOR(10, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(vp::stroke_store_next_free(), next);
  EXPECT_EQ(word(3 + 3), d3);
  // Compacted: font 3 and its character move down into font 2's room and
  // stay after font 1.
  vp::GARBC();
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(word(3 + 1), d1);
  const int moved = word(3 + 3);
  EXPECT_LT(moved, d3);
  EXPECT_GT(moved, d1);
  EXPECT_EQ(word(moved + 1), 3);
  const int r = word(moved + 9);
  EXPECT_EQ(word(r + 1), -101);
  EXPECT_EQ(word(r + 2), 3);
  EXPECT_EQ(word(word(r)), -9999);
  EXPECT_LT(vp::stroke_store_next_free(), next);
  // A block that lost its guard stops the compaction with error 313/21.
  vp::DELFNT(1);
  vp::stroke_store().set(word(word(3 + 3)), 0);
  vp::GARBC();
  EXPECT_EQ(error(), kernel_number(313, 21));
}

}  // namespace
