// Resident fonts end to end on small fonts written here: opening, lookup
// with composites, decoding of both stored forms, the character build into
// bitmap and outline records, the cache, blanks, fit values, and damaged
// files, which give a status and never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/hints.hpp"
#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace {

using namespace vp::fr;
using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}
void set16(Bytes& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A plain-form character of axis-aligned rectangles (x0, y0, x1, y1).
Bytes rect_char(const std::vector<std::array<int, 4>>& rects, int advance, int format = 4 | 0x100) {
  Bytes d;
  put16(d, 0);
  put16(d, 10);
  put16(d, -1);
  put16(d, rects.empty() ? 0xFFFF : 26);
  put16(d, 0);
  int box[4] = {16383, 16383, 0, 0};
  for (const auto& r : rects) {
    box[0] = std::min(box[0], r[0]);
    box[1] = std::min(box[1], r[1]);
    box[2] = std::max(box[2], r[2]);
    box[3] = std::max(box[3], r[3]);
  }
  for (int v : box) put16(d, rects.empty() ? 0 : v);
  for (int v : {2980, 5380, 2980 + advance, 5380}) put16(d, v);
  if (rects.empty()) return d;
  put16(d, static_cast<int>(rects.size()));
  put16(d, format);
  const std::size_t table = d.size();
  for (std::size_t i = 0; i < rects.size(); ++i) put32(d, 0);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const auto& r = rects[i];
    set16(d, table + 4 * i, static_cast<int>(d.size()));
    d[table + 4 * i + 3] = 1;
    put16(d, 4);
    put16(d, 0);
    for (int x : {r[0], r[2], r[2], r[0]}) put16(d, x | 0x4000 | 0x8000);
    for (int y : {r[1], r[1], r[3], r[3]}) put16(d, y);
  }
  return d;
}

struct Char {
  int code;
  Bytes data;
  int advance = 4000;
};

struct Composite {
  int code;
  int word;  // orientation and part count
  std::vector<std::array<int, 3>> parts;
};

// Writes the font file "t.fnt" and "if.fnt" (typeface 1000) into dir.
struct TinyFont {
  std::vector<Char> chars;
  std::vector<Composite> composites;
  int space = 2000;
  Bytes fit102;
  std::uint16_t header_size_override = 0;

  Bytes file() const {
    std::vector<std::pair<int, Bytes>> segs;
    Bytes s104(6, 0);
    for (const Char& c : chars) {
      put16(s104, c.advance);
      put16(s104, 0);
    }
    segs.emplace_back(104, s104);
    Bytes s105(66, 0);
    set16(s105, 64, space);
    segs.emplace_back(105, s105);
    Bytes s109(64, 0);
    set16(s109, 6 + 46, 80);
    set16(s109, 6 + 54, 63500);
    set16(s109, 6 + 56, 63500);
    segs.emplace_back(109, s109);
    if (!fit102.empty()) segs.emplace_back(102, fit102);
    if (!composites.empty()) {
      Bytes s(6, 0);
      put16(s, static_cast<int>(composites.size()));
      for (const Composite& c : composites) {
        put16(s, c.code);
        put16(s, 5000);
        put16(s, 0);
        put16(s, c.word);
        for (const auto& p : c.parts)
          for (int v : p) put16(s, v);
      }
      segs.emplace_back(108, s);
    }
    Bytes data(6, 0);
    std::size_t at = 6 + 8 * (segs.size() + 1);
    for (auto& [code, body] : segs) {
      put16(data, code);
      put32(data, static_cast<std::uint32_t>(at));
      put16(data, static_cast<int>(body.size()));
      at += body.size();
    }
    put16(data, -1);
    put32(data, 0);
    put16(data, 0);
    for (auto& [code, body] : segs) data.insert(data.end(), body.begin(), body.end());
    const std::uint32_t hsize = 6 + 8 * static_cast<std::uint32_t>(chars.size() + 1);
    Bytes header;
    put32(header, hsize);
    put16(header, static_cast<int>(data.size()));
    std::uint32_t off = hsize + static_cast<std::uint32_t>(data.size());
    for (const Char& c : chars) {
      put16(header, c.code);
      put32(header, off);
      put16(header, static_cast<int>(std::min<std::size_t>(c.data.size(), 0xFFFF)));
      off += static_cast<std::uint32_t>(c.data.size());
    }
    put16(header, 0xFFFF);
    put32(header, off);
    put16(header, 0);
    Bytes out = header;
    out.insert(out.end(), data.begin(), data.end());
    for (const Char& c : chars) out.insert(out.end(), c.data.begin(), c.data.end());
    return out;
  }
  std::uint16_t header_size() const {
    return header_size_override ? header_size_override : static_cast<std::uint16_t>(6 + 8 * (chars.size() + 1));
  }
};

Bytes directory(std::uint16_t header_size, const std::string& file = "t.fnt", std::int32_t typeface = 1000) {
  Bytes d;
  put16(d, 1);
  put16(d, 0);
  put32(d, static_cast<std::uint32_t>(typeface));
  put32(d, 0);
  put32(d, 0);
  put16(d, header_size);
  put16(d, 0);
  for (char c : file) d.push_back(static_cast<std::uint8_t>(c));
  d.push_back(0);
  return d;
}

void write(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The rasterizer opened on a font written into a temporary folder.
class Raster {
 public:
  explicit Raster(const TinyFont& f, int ppem = 24, int mode = 0) : Raster(f.file(), f.header_size(), ppem, mode) {}
  Raster(const Bytes& file, std::uint16_t header_size, int ppem = 24, int mode = 0) {
    // The front keeps the first folder of directory files it is given:
    // the fonts go there.
    static testkit::TempDir dir("vok-res-");
    path_ = fr_config().directory_dir.size() < 2 ? dir.path() : fr_config().directory_dir;
    write(path_ + "/t.fnt", file);
    write(path_ + "/if.fnt", directory(header_size));
    fr_set_preloaded_directory({});  // the directory is read from the folder
    fri_init();
    RasterConfig c;
    c.directory_dir = path_;
    c.font_dir = path_;
    fri_configure(c);
    enter_ = fri_enter();
    FontRequest r;
    r.typeface = 1000;
    r.vsize = r.hsize = static_cast<std::int16_t>(ppem * 5080000 / (72 * 8782));
    r.xres = r.yres = 72;
    r.flags = static_cast<std::uint16_t>(0x80 | mode);
    request_ = r;
    if (enter_ == 0) set_ = fri_set_font(r);
  }
  ~Raster() { fri_exit(); }
  int ready() const { return enter_ ? enter_ : set_; }
  const std::string& path() const { return path_; }
  int get(std::uint32_t code, CharImage*& img) { return fri_get_char(code, img, 0); }
  const FontRequest& request() const { return request_; }

 private:
  std::string path_;
  int enter_ = -1, set_ = -1;
  FontRequest request_;
};

int ink(BitmapRecord& b) {
  int n = 0;
  for (int i = 0; i < b.head.bpr * b.head.rows; ++i) n += __builtin_popcount(b.bits()[i]);
  return n;
}

TinyFont square_font() {
  TinyFont f;
  f.chars.push_back({47, rect_char({{3000, 5400, 3000 + 3660, 5400 + 3660}}, 4000)});  // 10 x 10 pixels at 24
  f.chars.push_back({48, rect_char({{3000, 5400, 3366, 9000}}, 1000), 1000});
  return f;
}

TEST(ResidentFont, SquareRendersWithItsAdvanceAndOrigin) {
  Raster r(square_font());
  ASSERT_EQ(r.ready(), 0);
  CharImage* img = nullptr;
  ASSERT_EQ(r.get(47, img), 0);
  auto& b = *reinterpret_cast<BitmapRecord*>(img);
  EXPECT_EQ(b.width_minus_1 + 1, 11);  // the frame keeps one column beyond the last
  EXPECT_EQ(b.head.rows, 10);
  EXPECT_EQ(ink(b), 100);
  EXPECT_EQ(b.advance, 4000);
  // The square starts 20 design units (0.05 pixel) right of the origin and
  // as far above the baseline.
  EXPECT_NEAR(b.x_origin / 16.0, 0, 1);
  EXPECT_NEAR(b.y_origin / 16.0, 10, 1);
  EXPECT_EQ(fr_char_width(47), 4000);
  EXPECT_EQ(fr_char_width(48), 1000);
}

// The y-monotonic pieces of a square: up its right side, then down the
// closing line; the count is doubled for the scan converter's runs.
TEST(ResidentFont, PiecesOfAContourCountTheClosingLine) {
  Raster r(square_font());
  ASSERT_EQ(r.ready(), 0);
  CharImage* img = nullptr;
  ASSERT_EQ(r.get(47, img), 0);
  EXPECT_EQ(fs_request.extrema, 2 * 2);
}

TEST(ResidentFont, CharactersAskedTwiceAreBuiltOnce) {
  Raster r(square_font());
  ASSERT_EQ(r.ready(), 0);
  fri_counters = FriCounters{};
  CharImage *a = nullptr, *b = nullptr;
  ASSERT_EQ(r.get(47, a), 0);
  ASSERT_EQ(r.get(48, b), 0);
  CharImage* again = nullptr;
  ASSERT_EQ(r.get(47, again), 0);
  EXPECT_EQ(again, a);
  EXPECT_EQ(fri_counters.builds, 2);
  EXPECT_EQ(fri_counters.hits, 1);
}

TEST(ResidentFont, BlankGivesItsStatusAndWidthEveryTime) {
  TinyFont f = square_font();
  f.space = 2222;
  Raster r(f);
  ASSERT_EQ(r.ready(), 0);
  for (int i = 0; i < 2; ++i) {
    CharImage* img = nullptr;
    EXPECT_EQ(r.get(812, img), kBlankChar);
    ASSERT_NE(img, nullptr);
    auto& b = *reinterpret_cast<BitmapRecord*>(img);
    EXPECT_EQ(b.head.bpr, 0);
    EXPECT_EQ(b.head.rows, 0);
    EXPECT_EQ(b.advance, 2222);
  }
  EXPECT_EQ(fr_char_width(812), 2222);
}

TEST(ResidentFont, OutlineRecordOfASquare) {
  for (int mode : {1, 3}) {
    Raster r(square_font(), 24, mode);
    ASSERT_EQ(r.ready(), 0);
    CharImage* img = nullptr;
    ASSERT_EQ(r.get(47, img), 0) << mode;
    auto& o = *reinterpret_cast<OutlineRecord*>(img);
    ASSERT_EQ(fs_outline_contours(o), 1);
    const OutlineContour c = fs_outline_contour(o, 0);
    EXPECT_EQ(c.steps, 5);  // move and four lines
    EXPECT_EQ(c.points, 5);
    // Shrunk to what it holds.
    EXPECT_EQ(o.body_size, 5 + 8 * 5 + (10 + 3) + 10 - 0) << "body of the used capacity";
    // The corners are 10 pixels apart.
    std::int32_t xmin = INT32_MAX, xmax = INT32_MIN;
    for (int i = 0; i < c.points; ++i) xmin = std::min(xmin, c.xy[2 * i]), xmax = std::max(xmax, c.xy[2 * i]);
    EXPECT_NEAR(static_cast<double>(xmax - xmin) / o.x_unit, 10.0, 0.1);
  }
  Raster r2(square_font(), 24, 2);
  CharImage* img = nullptr;
  EXPECT_EQ(r2.get(47, img), kModeUnsupported);
  Raster r4(square_font(), 24, 4);
  EXPECT_EQ(r4.get(47, img), kModeUnsupported);
}

TEST(ResidentFont, CompositesLookUpTheirParts) {
  TinyFont f = square_font();
  f.composites.push_back({100, 2, {{{47, 0, 0}}, {{48, 5000, 0}}}});
  f.composites.push_back({101, 0x6000 | 3, {{{47, 10, 20}}, {{48, 30, 40}}, {{47, 50, 60}}}});
  Composite big{102, 11, {}};
  for (int i = 0; i < 11; ++i) big.parts.push_back({47, i, 0});
  f.composites.push_back(big);
  f.composites.push_back({103, 2, {{{47, 0, 0}}, {{999, 0, 0}}}});
  Raster r(f);
  ASSERT_EQ(r.ready(), 0);
  OpenFont* font = nullptr;
  ASSERT_EQ(fr_font_changed(r.request()), 0);
  ASSERT_EQ(fr_load_font(0, false, font), 0);
  CharParts parts;
  ASSERT_EQ(fs_res_lookup(*font, 101, parts, 0), 0);
  EXPECT_EQ(fr_transform.orientation_code, 6);
  ASSERT_EQ(parts.count, 3);
  EXPECT_EQ(parts.part[1].dx, -30);
  EXPECT_EQ(parts.part[1].dy, -40);
  EXPECT_EQ(parts.part[2].index, 0);
  EXPECT_EQ(fs_res_lookup(*font, 102, parts, 0), kTooManyParts);
  EXPECT_EQ(fs_res_lookup(*font, 555, parts, 0), 0xFFFF);
  EXPECT_EQ(fs_res_lookup(*font, 103, parts, 0), kCompositeFailed);
  // The two-part composite: both squares, side by side.
  CharImage* img = nullptr;
  ASSERT_EQ(r.get(100, img), 0);
  auto& b = *reinterpret_cast<BitmapRecord*>(img);
  EXPECT_EQ(ink(b), 100 + 10);
  EXPECT_GE(b.width_minus_1 + 1, 5000 / 366 + 1);
  EXPECT_EQ(b.advance, 5000);
}

// Character data in a form the engine does not read is taken from the
// same typeface, negated, in "hq3.fnt"; the font directory is as before
// afterwards.
TEST(ResidentFont, UnsupportedDataComesFromTheHighQualityFonts) {
  TinyFont f = square_font();
  f.chars[0].data = rect_char({{3000, 5400, 3000 + 3660, 5400 + 3660}}, 4000, 2 | 0x100);  // form 2
  const TinyFont good = square_font();
  {
    Raster r(f);
    ASSERT_EQ(r.ready(), 0);
    write(r.path() + "/h.fnt", good.file());
    write(r.path() + "/hq3.fnt", directory(good.header_size(), "h.fnt", -1000));
    CharImage* img = nullptr;
    ASSERT_EQ(r.get(47, img), 0);
    EXPECT_EQ(ink(*reinterpret_cast<BitmapRecord*>(img)), 100);
    // The primary font's own characters still come from it.
    ASSERT_EQ(r.get(48, img), 0);
    EXPECT_EQ(fr_directory_entries(), 1);
    EXPECT_EQ(fr_directory_name(fr_directory_entry(0)), "t.fnt");
    std::remove((r.path() + "/hq3.fnt").c_str());
    std::remove((r.path() + "/h.fnt").c_str());
  }
  Raster r(f);
  CharImage* img = nullptr;
  EXPECT_EQ(r.get(47, img), kUnsupportedData);  // no "hq3.fnt"
}

TEST(ResidentFont, FitValuesOfPairs) {
  TinyFont f = square_font();
  f.fit102 = Bytes(12, 0);  // the segment's header, then six bytes before the first character's
  for (int v : {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0}) f.fit102.push_back(static_cast<std::uint8_t>(v));
  Raster r(f);
  ASSERT_EQ(r.ready(), 0);
  std::uint8_t left[4], right[4];
  ASSERT_EQ(fr_font_changed(r.request()), 0);
  ASSERT_EQ(fr_char_fit(0, 48, left, right), 1);
  EXPECT_EQ(left[0], 15);
  EXPECT_EQ(right[0], 0);
  EXPECT_EQ(fr_pair_fit(0, 47, 48), (8782 * 30 + 27) / 54);
  EXPECT_EQ(fr_pair_fit(0, 48, 47), 0);
  EXPECT_EQ(fr_char_fit(1, 47, left, right), 0);  // no segment 103
  KernPair pairs[1] = {{47, 48, 0}};
  EXPECT_EQ(fri_pair_kerning(2, 1, pairs), kBadSide);
  EXPECT_EQ(fri_pair_kerning(0, 1, pairs), 0);
  EXPECT_EQ(pairs[0].value, (8782 * 30 + 27) / 54);
}

TEST(ResidentFont, WidthsOutsideTheSymbolSetAreZero) {
  Raster r(square_font());
  ASSERT_EQ(r.ready(), 0);
  std::int16_t w[4] = {-1, -1, -1, -1};
  EXPECT_EQ(fri_char_widths(47, 2, 7, w), kWidthBuffer);
  // No symbol set is loaded (its first and last code are 0): codes 47 and
  // 48 lie outside it.
  ASSERT_EQ(fri_char_widths(47, 2, 8, w), 0);
  EXPECT_EQ(std::vector<int>(w, w + 4), std::vector<int>({0, 0, 0, 0}));
}

// Each damaged font gives its status for character 47 (or at opening).
TEST(ResidentFont, DamagedFontsGiveAStatus) {
  struct Case {
    const char* what;
    std::function<void(TinyFont&, Bytes&)> damage;
    int status;
    std::uint32_t code = 47;
  };
  const auto data_of = [](Bytes& file, const TinyFont& f, int index) {
    const std::size_t at = 6 + 8 * static_cast<std::size_t>(index);
    return std::pair<std::uint32_t, std::uint16_t>(
        file[at + 2] | file[at + 3] << 8 | file[at + 4] << 16 | static_cast<std::uint32_t>(file[at + 5]) << 24,
        static_cast<std::uint16_t>(file[at + 6] | file[at + 7] << 8));
    (void)f;
  };
  const std::vector<Case> cases{
      {"header past the file", [](TinyFont& f, Bytes&) { f.header_size_override = 60000; }, kNoHeaderBlock},
      {"data block past the file",
       [](TinyFont&, Bytes& b) {
         b[0] = 0xF0;
         b[1] = 0xFF;
       },
       kNoDataBlock},
      {"character data past the file", [&](TinyFont&, Bytes& b) { b.resize(b.size() - 8); }, kCharUnreadable, 48},
      {"contour table of another form",
       [&](TinyFont& f, Bytes& b) {
         const auto [off, size] = data_of(b, f, 0);
         (void)size;
         b[off + 26 + 2] = 2;  // form 2
       },
       kUnsupportedData},
      {"65 contours",
       [&](TinyFont& f, Bytes& b) {
         const auto [off, size] = data_of(b, f, 0);
         (void)size;
         b[off + 26] = 65;
       },
       kTooManyContours},
      {"huge point count",
       [&](TinyFont& f, Bytes& b) {
         const auto [off, size] = data_of(b, f, 0);
         (void)size;
         const std::size_t c = off + 26 + 4 + 4;  // the first contour's data
         (void)c;
         const std::size_t contour = off + (b[off + 30] | b[off + 31] << 8);
         b[contour] = 0xFF;
         b[contour + 1] = 0x7F;
       },
       kUnsupportedData},
  };
  for (const Case& c : cases) {
    TinyFont f = square_font();
    Bytes file = f.file();
    c.damage(f, file);
    Raster r(file, f.header_size());
    int st = r.ready();
    if (st == 0) {
      CharImage* img = nullptr;
      st = r.get(c.code, img);
    }
    EXPECT_EQ(st, c.status) << c.what;
  }
}

TEST(ResidentFont, CharacterDataLargerThanTheBuffer) {
  for (std::size_t size : {std::size_t{16384}, std::size_t{16385}}) {
    TinyFont f = square_font();
    f.chars[0].data.resize(size, 0);
    Raster r(f);
    ASSERT_EQ(r.ready(), 0);
    CharImage* img = nullptr;
    // 16384 bytes are read but leave no work area for the decoded outline.
    EXPECT_EQ(r.get(47, img), kCharTooLarge) << size;
  }
}

TEST(ResidentFont, EveryByteChangedGivesNoCrash) {
  TinyFont f = square_font();
  f.composites.push_back({100, 2, {{{47, 0, 0}}, {{48, 5000, 0}}}});
  const Bytes clean = f.file();
  for (std::size_t i = 0; i < clean.size(); ++i) {
    for (std::uint8_t v : {std::uint8_t{0xFF}, std::uint8_t{0x00}, std::uint8_t{0x80}}) {
      Bytes b = clean;
      b[i] = v;
      Raster r(b, f.header_size());
      if (r.ready() != 0) continue;
      for (std::uint32_t code : {47u, 48u, 100u, 812u}) {
        CharImage* img = nullptr;
        r.get(code, img);
        fr_char_width(code);
      }
    }
  }
  for (std::size_t cut = 0; cut < clean.size(); cut += 7) {
    Bytes b(clean.begin(), clean.begin() + static_cast<long>(cut));
    Raster r(b, f.header_size());
    if (r.ready() != 0) continue;
    CharImage* img = nullptr;
    r.get(47, img);
  }
}

// A stem 1.37 pixels wide with its two x edges in the hint table, the
// right one placed at a snapped distance from the left: one pixel wide,
// starting on a pixel boundary.
TEST(ResidentHints, SnappedStemWidth) {
  Bytes d;
  put16(d, 0);
  put16(d, 10);  // box
  put16(d, 26);  // hints
  put16(d, 54);  // contours
  put16(d, 0);
  for (int v : {3000, 5400, 3500, 9000, 2980, 5380, 2980 + 1000, 5380}) put16(d, v);
  // The hint block: an empty y table, no zones, no values, the x table.
  for (int v : {0, 0, 0, 0, 0, 0}) d.push_back(static_cast<std::uint8_t>(v));                    // y table, padded
  put16(d, 0);                                                                                   // y first value
  d.push_back(0);                                                                                // j
  d.push_back(0);                                                                                // h
  put16(d, 0);                                                                                   // b
  for (int v : {2, 0, 2, 0, 1, 0x20, 0x08, 0, 0, 0}) d.push_back(static_cast<std::uint8_t>(v));  // x table
  put16(d, 0);                                                                                   // slant
  put16(d, 0);                                                                                   // flag
  d.push_back(0);
  d.push_back(0);
  ASSERT_EQ(d.size(), 54u);
  put16(d, 1);
  put16(d, 4 | 0x100);
  put16(d, 62);
  put16(d, 1 << 8);
  put16(d, 4);
  put16(d, 0);
  for (int x : {3000, 3500, 3500, 3000}) put16(d, x | 0xC000);
  for (int y : {5400 | 0x4000, 5400 | 0x4000, 9000, 9000}) put16(d, y);
  TinyFont f;
  f.chars.push_back({47, d, 1000});
  for (bool hints : {true, false}) {
    fs_hints_enabled = hints;
    Raster r(f);
    ASSERT_EQ(r.ready(), 0);
    CharImage* img = nullptr;
    ASSERT_EQ(r.get(47, img), 0);
    auto& b = *reinterpret_cast<BitmapRecord*>(img);
    if (hints) EXPECT_EQ(ink(b), b.head.rows);
    else EXPECT_GT(ink(b), b.head.rows);  // 1.37 pixels cover two columns here
  }
  fs_hints_enabled = true;
}

// One contour, all on-curve, decoded into WORK: (1000, 1000), (3000, 1000)
// twice (the corner, point 2), (3000, 3000), (1000, 3000).
int decode_corner_square(std::vector<std::uint8_t>& work) {
  Bytes d;
  put16(d, 0);
  put16(d, 8);       // box
  put16(d, 0xFFFF);  // no hints
  put16(d, 24);      // contours
  for (int v : {1000, 1000, 3000, 3000, 0, 0, 4000, 0}) put16(d, v);
  put16(d, 1);
  put16(d, 4);
  put16(d, 32);
  put16(d, 1 << 8);
  put16(d, 5);
  put16(d, 0);
  for (int x : {1000, 3000, 3000, 3000, 1000}) put16(d, x | 0x4000);
  for (int y : {1000, 1000, 1000, 3000, 3000}) put16(d, y);
  fr_transform.quality = 1;
  return fs_res_decode(d, work);
}

// A corner whose y edge at k lies level with both of its y brackets, with
// no x edge at the corner: the y edges give it no fit of their own, so it
// goes to the intersection of the mapped segments; where the y edge at k
// stands apart from a bracket, its own fit is kept.
TEST(ResidentHints, LevelCornerGoesToTheIntersection) {
  std::vector<std::uint8_t> work(2048);
  ASSERT_EQ(decode_corner_square(work), 0);
  ASSERT_EQ(fs_rchar.corner_count, 1);
  const std::uint8_t xn = 2, yn = 2;
  const std::int16_t xpos[2] = {0, 4}, ypos[2] = {0, 2}, other[2] = {1000, 3000};
  const HintContours k{1, &xn, &yn, xpos, ypos, other};
  const auto edge = [](std::int16_t original, std::int16_t fitted) {
    return HintEdge{original, original, fitted, original, 0};
  };
  struct Case {
    std::int16_t third;  // the original of the y edge at k
    std::int16_t want;   // its fitted value afterwards
  };
  // Level: the incoming segment, mapped 64 up, meets the outgoing one at
  // y 1064. Apart: the edge at k keeps its own fit.
  for (const Case c : {Case{1000, 1064}, Case{1200, 1000}}) {
    SCOPED_TRACE(c.third);
    HintEdge x[2] = {edge(1000, 1000), edge(1000, 1000)};
    HintEdge y[2] = {edge(1000, 1064), edge(c.third, 1000)};
    fs_hint_corners(x, y, k);
    EXPECT_EQ(y[1].fitted, c.want);
    EXPECT_EQ(y[0].fitted, 1064);
    EXPECT_EQ(x[0].fitted, 1000);
    EXPECT_EQ(x[1].fitted, 1000);
  }
}

// The segments that meet at a corner are mapped as the grid-fitting stage
// maps points: through the span of the edges that bracket them, the
// quotient rounded to the nearest unit.
TEST(ResidentHints, CornerSegmentsAreMappedWithTheRoundedSpan) {
  // The spans themselves: equal originals move by the start's shift; a
  // quotient of two thirds and more rounds up, either way of the sign.
  const auto edge = [](std::int16_t original, std::int16_t fitted) {
    return HintEdge{original, original, fitted, original, 0};
  };
  EXPECT_EQ(fs_hint_edge_span(edge(1000, 1064), edge(1000, 1000)).map(1200), 1264);
  EXPECT_EQ(fs_hint_edge_span(edge(0, 0), edge(3, 5)).map(1000), 1667);
  EXPECT_EQ(fs_hint_edge_span(edge(0, 0), edge(3, 4)).map(1000), 1333);
  EXPECT_EQ(fs_hint_edge_span(edge(3, 5), edge(0, 0)).map(-1000), -1667);

  // The square, the corner at point 2 (3000, 1000); an x edge at the
  // incoming point, y edges at points 0 and 2 whose span maps y 1000 to
  // 5000 / 3, 1666.67.
  std::vector<std::uint8_t> work(2048);
  ASSERT_EQ(decode_corner_square(work), 0);
  ASSERT_EQ(fs_rchar.corner_count, 1);
  const std::uint8_t xn = 1, yn = 2;
  const std::int16_t xpos[1] = {1}, ypos[2] = {0, 2}, other[1] = {1000};
  const HintContours k{1, &xn, &yn, xpos, ypos, other};
  HintEdge x[1] = {edge(3000, 3000)};
  HintEdge y[2] = {edge(0, 0), edge(3, 5)};
  fs_hint_corners(x, y, k);
  EXPECT_EQ(x[0].fitted, 3000);
  EXPECT_EQ(y[1].fitted, 1667);  // truncated, the segments would meet at 1666
  EXPECT_EQ(y[0].fitted, 0);
}

// Compressed data: a triangle with a short step of -1 (0x3FF), an x
// absolute step and a long step.
TEST(ResidentDecode, CompressedStepsAndClosingPoint) {
  Bytes d;
  put16(d, 0x8000 | 0x2000);
  put16(d, 1234);
  for (int v : {0, 0, 0, 0, 0, 0}) d.push_back(static_cast<std::uint8_t>(v));
  put16(d, 0);
  put16(d, 0x8000 | 4);  // last contour, 4 points
  put16(d, 3000 | 0x4000 | 0x8000);
  put16(d, 6000);
  // Units: flags bit 1 set (line), short step: 0b0010, then dx = 0x3FF, dy = 0x000.
  // Then x absolute 4000: 0b0011, code 0, 14 bits. Then long step dx = -2, dy = 1000: 0b0011, code 2.
  std::string bits = "0010" + std::string("1111111111") + "0000000000";
  const auto bin = [](unsigned v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
  };
  bits += "0011" + bin(0, 2) + bin(4000, 14);
  bits += "0011" + bin(2, 2) + bin(0x7FE, 11) + bin(1000, 11);
  while (bits.size() % 8) bits += '0';
  for (std::size_t i = 0; i < bits.size(); i += 8)
    d.push_back(static_cast<std::uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
  fr_transform.quality = 1;
  std::vector<std::uint8_t> work(2048);
  ASSERT_EQ(fs_res_decode(d, work), 0);
  EXPECT_EQ(fs_rchar.contours, 1);
  EXPECT_EQ(fs_rchar.advance_point[0], 2980 + 1234);
  fs_res_contour_reset();
  ContourView v;
  ASSERT_TRUE(fs_res_contour_next(v));
  ASSERT_EQ(v.walk, 4);
  const std::vector<std::pair<int, int>> want{{3000, 6000}, {2999, 6000}, {4000, 6000}, {3998, 7000}, {3000, 6000}};
  for (int i = 0; i <= v.walk; ++i) {
    EXPECT_EQ(v.points[2 * i], want[static_cast<std::size_t>(i)].first) << i;
    EXPECT_EQ(v.points[2 * i + 1], want[static_cast<std::size_t>(i)].second) << i;
  }
  // An empty character.
  Bytes e;
  put16(e, 0x8000);
  put16(e, 500);
  for (int x : {0, 0, 0, 0x80, 0, 0}) e.push_back(static_cast<std::uint8_t>(x));
  put16(e, 0);
  ASSERT_EQ(fs_res_decode(e, work), 0);
  EXPECT_EQ(fs_rchar.contours, 0);
  EXPECT_EQ(fs_rchar.advance_point[0], 2980 + 500);
  EXPECT_EQ(fs_rchar.box[2], 0);
  // Cut anywhere: a status, never a read past the data.
  for (std::size_t n = 0; n < d.size(); ++n) {
    const Bytes cut(d.begin(), d.begin() + static_cast<long>(n));
    EXPECT_NE(fs_res_decode(cut, work), 0) << n;
  }
}

}  // namespace

namespace {

// A plain-form character of one contour through points that may begin
// arcs: x, y, the arc's correction (cx, cy) when `arc`, and whether a line
// arrives at the point.
struct ArcPoint {
  int x, y;
  bool arc = false;
  int cx = 0, cy = 0;
  bool line_before = false;
};
Bytes arc_char(const std::vector<ArcPoint>& c, int advance) {
  Bytes d;
  put16(d, 0);
  put16(d, 10);
  put16(d, -1);
  put16(d, 26);
  put16(d, 0);
  int box[4] = {16383, 16383, 0, 0};
  for (const ArcPoint& p : c) {
    box[0] = std::min(box[0], p.x - std::abs(p.cx));
    box[1] = std::min(box[1], p.y - std::abs(p.cy));
    box[2] = std::max(box[2], p.x + std::abs(p.cx));
    box[3] = std::max(box[3], p.y + std::abs(p.cy));
  }
  for (int v : box) put16(d, v);
  for (int v : {2980, 5380, 2980 + advance, 5380}) put16(d, v);
  put16(d, 1);
  put16(d, 4 | 0x100);
  const std::size_t table = d.size();
  put32(d, 0);
  set16(d, table, static_cast<int>(d.size()));
  d[table + 3] = 1;
  int k = 0;
  for (const ArcPoint& p : c) k += p.arc;
  put16(d, static_cast<int>(c.size()));
  put16(d, k);
  for (const ArcPoint& p : c) put16(d, p.x | (p.arc ? 0 : 0x4000) | (p.line_before ? 0x8000 : 0));
  for (const ArcPoint& p : c) put16(d, p.y);
  for (const ArcPoint& p : c)
    if (p.arc) d.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.cx)));
  for (const ArcPoint& p : c)
    if (p.arc) d.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.cy)));
  if (d.size() & 1) d.push_back(0);
  return d;
}

// The step codes of a character's first contour in outline mode 3.
std::string cubic_steps(const TinyFont& f, int code, int ppem) {
  Raster r(f, ppem, 3);
  if (r.ready()) return "ready " + std::to_string(r.ready());
  CharImage* img = nullptr;
  if (int st = r.get(static_cast<std::uint32_t>(code), img)) return "status " + std::to_string(st);
  auto& o = *reinterpret_cast<OutlineRecord*>(img);
  if (fs_outline_contours(o) < 1) return "none";
  const OutlineContour c = fs_outline_contour(o, 0);
  std::string steps;
  for (int i = 0; i < c.steps; ++i) steps += "MLQC"[c.codes[i] & 3];
  return steps;
}

// At 160 pixels resident arcs are kept as arcs and runs of them become
// cubics: arcs along one straight line give one line, a smooth run longer
// than 22 points is cut, and a circle takes fewer cubics than it has arcs.
TEST(ResidentFit, RunsOfArcsBecomeLinesAndCubics) {
  TinyFont f;
  // A rectangle whose bottom edge is three arcs without correction.
  f.chars.push_back({47, arc_char({{3000, 5400, true, 0, 0, true},
                                   {3500, 5400, true},
                                   {4000, 5400, true},
                                   {4500, 5400},
                                   {4500, 6400, false, 0, 0, true},
                                   {3000, 6400, false, 0, 0, true}},
                                  2000)});
  // Circles of n arcs around (5000, 7000), radius 1500.
  const auto circle = [](int n) {
    std::vector<ArcPoint> c;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, m = 2 * M_PI * (i + 0.5) / n;
      const double sag = 1500 * (1 - std::cos(M_PI / n));
      ArcPoint p{static_cast<int>(std::lround(5000 + 1500 * std::cos(a))),
                 static_cast<int>(std::lround(7000 + 1500 * std::sin(a))), true,
                 static_cast<int>(std::lround(sag * std::cos(m))), static_cast<int>(std::lround(sag * std::sin(m)))};
      c.push_back(p);
    }
    return c;
  };
  f.chars.push_back({48, arc_char(circle(16), 4000)});
  f.chars.push_back({49, arc_char(circle(8), 4000)});
  const std::string rect = cubic_steps(f, 47, 160);
  EXPECT_EQ(rect, "MLLLL") << rect;
  const std::string many = cubic_steps(f, 48, 160);
  ASSERT_EQ(many[0], 'M') << many;
  EXPECT_EQ(many.find('L'), std::string::npos) << many;
  EXPECT_GE(many.size(), 3u) << many;   // 32 points: cut at least once
  EXPECT_LT(many.size(), 17u) << many;  // fewer cubics than arcs
  const std::string few = cubic_steps(f, 49, 160);
  EXPECT_EQ(few.find('L'), std::string::npos) << few;
  EXPECT_LT(few.size(), 9u) << few;
}

// Angles of the cubic fitting in half-degrees, by the tangent table.
TEST(ResidentFit, AnglesSlopesAndTheExtendedProduct) {
  struct Case {
    std::int32_t u, v;
    int angle;
  };
  const std::vector<Case> cases = {
      {10, 0, 0},       {0, 10, 180}, {-10, 0, 360}, {0, -10, -180}, {10, 10, 90}, {-10, 10, 270},  {10, -10, -90},
      {-10, -10, -270}, {100, 1, 1},  {1, 100, 179}, {3, 4, 105},    {4, 3, 75},   {1, 20000, 180}, {20000, 1, 0},
  };
  // (3, 4) is 105, not 106: the table steps by 1/16 of the tangent.
  for (const Case& c : cases) EXPECT_EQ(fs_res_angle(c.u, c.v), c.angle) << c.u << " " << c.v;
  EXPECT_EQ(fs_res_slope(0), 0);
  EXPECT_EQ(fs_res_slope(90), 65536);
  EXPECT_EQ(fs_res_slope(60), 37837);  // tan 30 degrees
  EXPECT_EQ(fs_res_slope(180), 0x7FFFFFFF);
  // The mantissa keeps the product's highest bits.
  struct Product {
    std::int32_t a;
    std::int16_t b;
    std::int32_t mantissa;
    int shift;
  };
  const std::vector<Product> products = {
      {100, 200, 20000, 0},
      {-100, 200, -20000, 0},
      {0x7FFFFFFF, 32767, static_cast<std::int32_t>((std::int64_t{0x7FFFFFFF} * 32767) >> 15), 15},
      {INT32_MIN, -32768, static_cast<std::int32_t>((std::int64_t{INT32_MIN} * -32768) >> 16), 16},
      {65536, 16384, 0x40000000, 0},
      {65536, 32767, 2147418112, 0},
      {131072, 32767, 2147418112, 1},
  };
  for (const Product& p : products) {
    const MulShift m = fs_mul_shift(p.a, p.b);
    EXPECT_EQ(m.mantissa, p.mantissa) << p.a << " " << p.b;
    EXPECT_EQ(m.shift, p.shift) << p.a << " " << p.b;
  }
}

// The emit-outline operation hands the sink the record of the character
// being built; in output mode 2 a curve is passed over and its end point
// becomes the current point.
struct EmitLog {
  std::int16_t advance = 0;
  std::uint16_t mode = 0;
  int moves = 0, segments = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
};
EmitLog emit_log;

TEST(ResidentEmit, SinkGetsTheCharacterRecordAndModeTwoSkipsArcs) {
  // A square whose first point begins a curve: its x word has bit 14 clear
  // and one pair of correction bytes follows.
  Bytes d = rect_char({{3000, 5400, 4000, 6400}}, 1000);
  set16(d, 36, 1);
  d[39] = static_cast<std::uint8_t>(d[39] & ~0x40);
  d.push_back(0);
  d.push_back(0);
  fr_transform.quality = 3;
  fr_transform.precision = 0;
  std::vector<std::uint8_t> work(2048);
  ASSERT_EQ(fs_res_decode(d, work), 0);
  const OutlineSink saved = fs_state.sink;
  fs_state.sink =
      OutlineSink{[](const CharRequest& r) {
                    emit_log.advance = r.advance;
                    emit_log.mode = r.mode;
                    return 0;
                  },
                  [](int) { return 0; },
                  [](int) {},
                  [] {},
                  [](std::int32_t x, std::int32_t y) {
                    ++emit_log.moves;
                    emit_log.ends.emplace_back(x, y);
                    return 0;
                  },
                  [](std::int32_t x, std::int32_t y) {
                    ++emit_log.segments;
                    emit_log.ends.emplace_back(x, y);
                    return 0;
                  },
                  [](std::int32_t, std::int32_t, std::int32_t x, std::int32_t y) {
                    ++emit_log.segments;
                    emit_log.ends.emplace_back(x, y);
                    return 0;
                  },
                  [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t x, std::int32_t y) {
                    ++emit_log.segments;
                    emit_log.ends.emplace_back(x, y);
                    return 0;
                  }};
  OpenFont font;
  fs_state.x_shift = 11;
  for (std::uint16_t mode : {2, 3}) {
    emit_log = EmitLog{};
    fs_request = CharRequest{};
    fs_request.mode = mode;
    fs_request.advance = 777;
    ASSERT_EQ(fs_res_emit_outline(font, 0, 0), 0) << mode;
    EXPECT_EQ(emit_log.advance, 777) << mode;
    EXPECT_EQ(emit_log.mode, mode);
    EXPECT_EQ(emit_log.moves, 1) << mode;
    EXPECT_EQ(fs_state.x_shift, 11) << "the shift is lowered again";
    if (mode == 2) {
      // Three lines from the curve's end point round to the start.
      const std::vector<std::pair<std::int32_t, std::int32_t>> want{
          {3000 * 8, 5400 * 8}, {4000 * 8, 6400 * 8}, {3000 * 8, 6400 * 8}, {3000 * 8, 5400 * 8}};
      EXPECT_EQ(emit_log.ends, want);
    } else {
      EXPECT_GT(emit_log.segments, 3) << "the curve is drawn";
    }
  }
  fs_state.sink = saved;
  fs_request = CharRequest{};
  fr_transform.quality = 1;
}

}  // namespace
