// Type 1 fonts on small font programs written here in the three stored
// forms (binary segments, hexadecimal and raw eexec sections): loading,
// the reader, lazy charstring fetching, the interpreter's outlines and
// widths, malformed charstrings and damaged files, which end with a status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "vplib/rasterizer/glyph_names.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/chars.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/type1.hpp"
#include "type1_fonts.hpp"

namespace {

using namespace vp::fr;
using Bytes = std::string;
using namespace t1_fixture;

struct Loaded {
  OpenFont* font = nullptr;
  int status = 0;
  explicit Loaded(const std::string& path) {
    fr_pool_init();
    font = new (fr_buffer_alloc(kOpenFontBytes)) OpenFont{};
    font->kind = 0x1000;
    font->by_name = true;
    status = fs_t1_load(path.c_str(), *font);
  }
  ~Loaded() {
    fs_t1_unload(*font);
    fr_buffer_free(font);
  }
  T1Font& t() const { return *fs_t1_font(*font); }
};

// The outline in font units as text: "M x y", "L x y", "C ..." lines.
std::string outline_text;
int rec_begin(const CharRequest&) { return 0; }
int rec_end(int) { return 0; }
void rec_contour(int) {}
void rec_contour_end() { outline_text += "Z\n"; }
int rec_move(std::int32_t x, std::int32_t y) {
  outline_text += "M " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return 0;
}
int rec_line(std::int32_t x, std::int32_t y) {
  outline_text += "L " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return 0;
}
int rec_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  outline_text += "C " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                  std::to_string(y2) + " " + std::to_string(x3) + " " + std::to_string(y3) + "\n";
  return 0;
}

int outline(OpenFont& font, std::uint32_t number, std::string& text, std::int32_t& advance) {
  outline_text.clear();
  fs_state.sink = OutlineSink{rec_begin, rec_end, rec_contour, rec_contour_end, rec_move, rec_line, nullptr, rec_cubic};
  const int st = fs_t1_font_units_outline(font, number, advance);
  text = outline_text;
  return st;
}

class Type1Test : public ::testing::Test {
 protected:
  testkit::TempDir dir{"t1-test-"};
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string write_form(const std::string& name, Form form, const FontSpec& f = test_font()) {
    return write(name, font_file(kClear, body(f), form));
  }
};

TEST_F(Type1Test, ThreeFormsLoadToTheSameStateAndOutlines) {
  std::string first;
  for (Form form : {kBinary, kHex, kRaw}) {
    SCOPED_TRACE(form);
    Loaded f(write_form("f" + std::to_string(form), form));
    ASSERT_EQ(f.status, 0);
    const T1Font& t = f.t();
    EXPECT_EQ(t.hex, form == kHex ? 1 : 0);
    EXPECT_EQ(f.font->entry_flags & 7, 7);  // bold, sans family, italic
    EXPECT_DOUBLE_EQ(t.matrix[0], 0.001);
    EXPECT_EQ(t.bbox[0], -20);
    EXPECT_EQ(t.bbox[3], 700);
    // Zones widened by the blue fuzz; the other blues follow the bottom zone.
    EXPECT_EQ(t.bottom_zones, 2);
    EXPECT_EQ(t.top_zones, 1);
    EXPECT_EQ(t.zones[0], -11);
    EXPECT_EQ(t.zones[1], 1);
    EXPECT_EQ(t.zones[2], -201);
    EXPECT_EQ(t.zones[12], 689);
    EXPECT_EQ(t.zones[13], 701);
    EXPECT_EQ(t.blue_scale, 1298);
    EXPECT_EQ(t.std_hw, 50);
    EXPECT_EQ(t.std_vw, 60);
    EXPECT_EQ(t.snap_h_count, 2);
    EXPECT_EQ(t.subr_count, 2);
    EXPECT_EQ(t.declared, 13);
    EXPECT_EQ(t.loaded, 0);
    std::string text;
    std::int32_t adv = 0;
    ASSERT_EQ(outline(*f.font, 2, text, adv), 0);
    EXPECT_EQ(adv, 500);
    if (first.empty()) first = text;
    EXPECT_EQ(text, first);
  }
  EXPECT_EQ(first, "M 100 100\nL 400 100\nL 400 400\nL 100 400\nL 100 100\nZ\n");
}

TEST_F(Type1Test, ReaderTokens) {
  const std::string p =
      write("tokens", "8#17 -12 +3 1.5 -.5 2e3 e5 1-2 Name /lit (a\\(b\\)\\101\\\nc) <41 4> [ ] { } 36#Z");
  const int fd = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  fs_t1_reader_start(fd, false, 0, false, 0xFFFFFFFFu);
  struct Want {
    int kind;
    std::string text;
    double value;
  };
  const std::vector<Want> want = {{kTokInteger, "8#17", 15}, {kTokInteger, "-12", -12}, {kTokInteger, "+3", 3},
                                  {kTokReal, "1.5", 1.5},    {kTokReal, "-.5", -0.5},   {kTokReal, "2e3", 2000},
                                  {kTokName, "e5", 0},       {kTokName, "1-2", 0},      {kTokName, "Name", 0},
                                  {kTokName, "lit", 0},      {kTokString, "a(b)Ac", 0}, {kTokString, "A@", 0},
                                  {kTokString, "[", 0},      {kTokString, "]", 0},      {kTokBrace, "{", 0},
                                  {kTokBrace, "}", 0},       {kTokInteger, "36#Z", 35}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.text);
    ASSERT_EQ(fs_t1_next_token(), 1);
    const T1Token& t = fs_t1_token();
    EXPECT_EQ(t.kind, w.kind);
    EXPECT_EQ(std::string(t.view()), w.text) << t.view();
    if (w.kind == kTokInteger) {
      EXPECT_EQ(t.integer, w.value);
    }
    if (w.kind == kTokReal) {
      EXPECT_DOUBLE_EQ(t.real, w.value);
    }
  }
  EXPECT_EQ(fs_t1_next_token(), -1);
  ::close(fd);
}

TEST_F(Type1Test, DamagedFilesGiveTheirStatus) {
  const std::string enc = body(test_font());
  FontSpec blues15 = test_font();
  blues15.private_extra = "/BlueValues [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15] def\n";
  FontSpec blues14 = test_font();
  blues14.private_extra = "/BlueValues [1 2 3 4 5 6 7 8 9 10 11 12 13 14] def\n";
  FontSpec snap13 = test_font();
  snap13.private_extra = "/StemSnapH [1 2 3 4 5 6 7 8 9 10 11 12 13] def\n";
  FontSpec snap12 = test_font();
  snap12.private_extra = "/StemSnapH [1 2 3 4 5 6 7 8 9 10 11 12] def\n";
  FontSpec bad_len_iv = test_font();
  bad_len_iv.private_extra = "/lenIV /x def\n";
  const std::string binary = font_file(kClear, enc, kBinary);
  const std::size_t subr_at = plain_body(test_font()).find("dup 1 ");
  // The encrypted section split over two binary segments.
  const std::string split = segment(1, kClear + "\r") + segment(2, enc.substr(0, 100)) + segment(2, enc.substr(100)) +
                            segment(1, kTrailer) + "\x80\x03";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"four bytes", "%!PS", kT1CannotRead},
      {"no eexec", "%!PS-AdobeFont-1.0: Test\n/FontMatrix [0.001 0 0 0.001 0 0] def\n", kT1NoEncrypted},
      {"split section", split, kT1NoEncrypted},
      // The section is read from the second white-space character on.
      {"more white space after eexec", kClear + "\r\n" + enc + kTrailer, kT1NoPrivate},
      // A raw section whose first encrypted byte is a blank.
      {"raw section opening with a blank",
       font_file(
           kClear,
           encrypt(std::string(1, static_cast<char>(' ' ^ (55665 >> 8))) + "bcd" + plain_body(test_font()), 55665),
           kRaw),
       0},
      {"short matrix", "/FontMatrix [0.001 0 0] def currentfile eexec\r" + enc, kT1BadMatrix},
      {"no Private", kClear + "\r" + encrypt("abcd/CharStrings 1 dict", 55665), kT1NoPrivate},
      {"15 blue values", font_file(kClear, body(blues15), kRaw), kT1BadBlueValues},
      {"14 blue values", font_file(kClear, body(blues14), kRaw), 0},
      {"13 stem snaps", font_file(kClear, body(snap13), kRaw), kT1BadStemSnapH},
      {"12 stem snaps", font_file(kClear, body(snap12), kRaw), 0},
      {"lenIV not an integer", font_file(kClear, body(bad_len_iv), kRaw), kT1BadLenIV},
      {"cut in the subroutines", binary.substr(0, binary.find("\x80\x02") + 6 + 4 + subr_at + 8), kT1BadSubrs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded f(write("damaged", c.bytes));
    EXPECT_EQ(f.status, c.status);
    if (c.status) {
      EXPECT_EQ(f.font->kind_data, nullptr);
    }
  }
  Loaded missing(dir / "absent.pfb");
  EXPECT_EQ(missing.status, kT1CannotOpen);
}

TEST_F(Type1Test, GlyphsAreFetchedInFileOrderAndKept) {
  Loaded f(write_form("lazy.pfb", kBinary));
  ASSERT_EQ(f.status, 0);
  // "p" is the ninth charstring: all before it are read on the way.
  ASSERT_EQ(fs_t1_select_char(*f.font, 10), 0);
  EXPECT_EQ(f.t().loaded, 9);
  EXPECT_STREQ(f.t().current->name, "p");
  // Found again without the file.
  std::filesystem::remove(f.t().path);
  ASSERT_EQ(fs_t1_select_char(*f.font, 2), 0);
  EXPECT_STREQ(f.t().current->name, "o");
  ASSERT_EQ(fs_t1_select_char(*f.font, 10), 0);
  EXPECT_EQ(f.t().loaded, 9);
  // A glyph beyond needs the file: it cannot be reopened.
  EXPECT_EQ(fs_t1_select_char(*f.font, 12), kT1CannotOpen);
  EXPECT_EQ(fs_t1_select_char(*f.font, 0), kT1GlyphAbsent);
  EXPECT_EQ(fs_t1_select_char(*f.font, 54), kT1NotInTable);
}

TEST_F(Type1Test, CharstringOutcomes) {
  struct Case {
    std::uint32_t number;
    int status;
    const char* outline;
  };
  const std::vector<Case> cases = {
      {10, 0, "M 10 10\nL 14 10\nL 14 7\nL 10 10\nZ\n"},  // div 7 2 is 4, div -7 2 is -3
      {1, kT1SubrIndex, nullptr},
      {3, kT1StackOverflow, nullptr},
      {4, kT1PastEnd, nullptr},
      {5, kT1DivideByZero, nullptr},
      {6, kT1NoComponent, nullptr},
      {7, kT1CallOverflow, nullptr},
      {13, kT1NestedSeac, nullptr},
      // Two moves in a row make no empty contour; the open contour is
      // closed at endchar.
      {11, 0, "M 20 20\nL 120 20\nL 120 120\nL 20 20\nZ\n"},
      // The accented glyph: the base at its own side bearing, the accent
      // moved by (adx - asb) from the composite's side bearing.
      {9, 0,
       "M 100 100\nL 400 100\nL 400 400\nL 100 400\nL 100 100\nZ\nM 250 600\nL 350 650\nL 300 650\nL 250 600\nZ\n"},
  };
  for (Form form : {kBinary, kHex}) {
    Loaded f(write_form("cs" + std::to_string(form), form));
    ASSERT_EQ(f.status, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.number);
      std::string text;
      std::int32_t adv = 0;
      EXPECT_EQ(outline(*f.font, c.number, text, adv), c.status);
      if (c.outline) {
        EXPECT_EQ(text, c.outline);
      }
    }
  }
}

TEST_F(Type1Test, WidthsInOutputUnits) {
  Loaded f(write_form("w.t1", kRaw));
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(fs_t1_select_char(*f.font, 2), 0);
  CharRequest r;
  ASSERT_EQ(fs_t1_build_outline(*f.font, r), 0);
  EXPECT_EQ(r.advance, 4391);
  EXPECT_EQ(r.contours, 1);
  EXPECT_EQ(r.lines, 4);
  EXPECT_EQ(fs_t1_advance(*f.font), 4410);
  // The accented glyph keeps the composite's own width.
  ASSERT_EQ(fs_t1_select_char(*f.font, 9), 0);
  ASSERT_EQ(fs_t1_build_outline(*f.font, r), 0);
  EXPECT_EQ(r.contours, 2);
  EXPECT_EQ(r.advance, (500 + 600 * 8782) / 1000);
}

TEST_F(Type1Test, NegativeLenIVMeansPlainCharstrings) {
  FontSpec plain = test_font();
  plain.len_iv = -1;
  Loaded f(write_form("plain.pfb", kBinary, plain));
  ASSERT_EQ(f.status, 0);
  std::string text;
  std::int32_t adv = 0;
  ASSERT_EQ(outline(*f.font, 2, text, adv), 0);
  EXPECT_EQ(text, "M 100 100\nL 400 100\nL 400 400\nL 100 400\nL 100 100\nZ\n");
}

// The installed fonts in their raw form, rewritten in the two other forms:
// every glyph of the character-number table gives one outline.
TEST_F(Type1Test, InstalledFontsGiveOneOutlineInEveryForm) {
  const std::string where = "/usr/share/fonts/type1/urw-base35/";
  for (const char* name : {"NimbusSans-Regular", "NimbusSans-Bold", "NimbusRoman-Regular", "NimbusMonoPS-Regular"}) {
    SCOPED_TRACE(name);
    const std::string raw_path = where + name + ".t1";
    if (!std::filesystem::exists(raw_path)) GTEST_SKIP() << "fonts-urw-base35 not installed";
    const std::string raw = testkit::slurp(raw_path);
    const std::size_t e = raw.find("eexec");
    ASSERT_NE(e, std::string::npos);
    std::size_t tail = raw.rfind("cleartomark");
    while (tail > e && (raw[tail - 1] == '0' || raw[tail - 1] == '\n' || raw[tail - 1] == '\r')) --tail;
    const std::string clear = raw.substr(0, e + 5), encrypted = raw.substr(e + 6, tail - e - 6);
    const std::string paths[3] = {raw_path, write("b.pfb", font_file(clear, encrypted, kBinary)),
                                  write("h.pfa", font_file(clear, encrypted, kHex))};
    std::vector<std::string> outlines[3];
    for (int form = 0; form < 3; ++form) {
      Loaded f(paths[form]);
      ASSERT_EQ(f.status, 0);
      for (std::size_t i = 0; i < fs_glyph_table_size(); ++i) {
        std::string text;
        std::int32_t adv = 0;
        const int st = outline(*f.font, fs_glyph_table_number(i), text, adv);
        outlines[form].push_back(std::to_string(st) + " " + std::to_string(adv) + "\n" + text);
      }
    }
    EXPECT_EQ(outlines[1], outlines[0]);
    EXPECT_EQ(outlines[2], outlines[0]);
    // The letters are all there.
    const std::size_t a = 20;  // "a", character number 21
    EXPECT_EQ(outlines[0][a].substr(0, 2), "0 ");
  }
}

// The rasterizer opened on a Type 1 font file: a request by name at PPEM
// pixels (72 dpi), turned by DEG degrees.
class Type1Front {
 public:
  Type1Front(const std::string& dir, const std::string& file, int ppem, int mode = 0, double degrees = 0) {
    fr_set_preloaded_directory({});
    fri_init();
    RasterConfig c;
    c.directory_dir = dir;
    c.font_dir = dir;
    fri_configure(c);
    enter_ = fri_enter();
    name_ = file;
    FontRequest r;
    r.vsize = r.hsize = static_cast<std::int16_t>(8 * ppem);
    const double rad = degrees * M_PI / 180;
    r.rot_cos = static_cast<std::int32_t>(std::lround(std::cos(rad) * 65536));
    r.rot_sin = static_cast<std::int32_t>(std::lround(std::sin(rad) * 65536));
    r.xres = r.yres = 72;
    r.flags = static_cast<std::uint16_t>(0x80 | 0x1000 | mode);
    r.source = name_.c_str();
    if (enter_ == 0) set_ = fri_set_font(r);
  }
  ~Type1Front() { fri_exit(); }
  int ready() const { return enter_ ? enter_ : set_; }
  int get(std::uint32_t number, CharImage*& img) { return fri_get_char(number, img, 0); }

 private:
  std::string name_;
  int enter_ = -1, set_ = -1;
};

std::vector<std::string> rows_of(BitmapRecord& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.head.rows; ++y) {
    std::string row;
    for (int x = 0; x <= b.width_minus_1; ++x)
      row += (b.bits()[y * b.head.bpr + (x >> 3)] & (0x80 >> (x & 7))) ? '1' : '0';
    rows.push_back(row);
  }
  return rows;
}

int ink_of(BitmapRecord& b) {
  int n = 0;
  for (int i = 0; i < b.head.bpr * b.head.rows; ++i) n += __builtin_popcount(b.bits()[i]);
  return n;
}

// Through the front: the square of 300 font units at 40 pixels is 12 by 12
// pixels whose corner lies 4 pixels right of and above the origin, in
// every stored form; the outline record holds its four edges.
TEST_F(Type1Test, FrontRendersTheSquareInEveryForm) {
  for (Form form : {kBinary, kHex, kRaw}) {
    SCOPED_TRACE(form);
    const std::string name = "sq" + std::to_string(form) + ".pfb";
    write_form(name, form);
    Type1Front front(dir.path(), name, 40);
    ASSERT_EQ(front.ready(), 0);
    CharImage* img = nullptr;
    ASSERT_EQ(front.get(2, img), 0);
    auto& b = *reinterpret_cast<BitmapRecord*>(img);
    EXPECT_EQ(ink_of(b), 144);
    const std::vector<std::string> rows = rows_of(b);
    ASSERT_EQ(rows.size(), 12u);
    for (const std::string& r : rows) EXPECT_EQ(r.substr(0, 12), std::string(12, '1')) << r;
    EXPECT_EQ(b.x_origin / 16, 4);   // the first column lies 4 pixels right of the origin
    EXPECT_EQ(b.y_origin / 16, 16);  // the top row 16 pixels above the baseline
    EXPECT_EQ(b.advance, 4410);
    EXPECT_EQ(fr_char_width(2), 4410);
    // Asked again: from the cache.
    CharImage* again = nullptr;
    ASSERT_EQ(front.get(2, again), 0);
    EXPECT_EQ(again, img);
  }
  CharImage* img = nullptr;
  {
    Type1Front cubic(dir.path(), "sq0.pfb", 40, 3);
    ASSERT_EQ(cubic.ready(), 0);
    ASSERT_EQ(cubic.get(2, img), 0);
    auto& o = *reinterpret_cast<OutlineRecord*>(img);
    ASSERT_EQ(fs_outline_contours(o), 1);
    const OutlineContour c = fs_outline_contour(o, 0);
    EXPECT_EQ(c.steps, 5);
    EXPECT_EQ(c.codes[0], 0);
    for (int k = 1; k < c.steps; ++k) EXPECT_EQ(c.codes[k], 1);
    // Sixteenths of a pixel: the corner at 4 pixels, the far one at 16
    // (within the rounding of the hint maps' covering stems).
    EXPECT_NEAR(c.xy[0], 4 * 16, 1);
    EXPECT_NEAR(c.xy[1], 4 * 16, 1);
    EXPECT_NEAR(o.xmax, 16 * 16, 1);
    EXPECT_EQ(o.x_unit, 16);
  }
  Type1Front quadratic(dir.path(), "sq0.pfb", 40, 2);
  ASSERT_EQ(quadratic.ready(), 0);
  EXPECT_EQ(quadratic.get(2, img), 950);  // no quadratic outlines of Type 1 fonts
}

// A glyph turned by 90 degrees: its rows become columns.
TEST_F(Type1Test, FrontTurnsCharacters) {
  FontSpec f = test_font();
  // A bar 300 units wide and 100 high.
  f.glyphs[1].charstring =
      CS{}.n(0).n(500).op(13).n(100).n(100).op(21).n(300).op(6).n(100).op(7).n(-300).op(6).op(9).op(14).b;
  write_form("bar.pfb", kBinary, f);
  for (double deg : {0.0, 90.0}) {
    SCOPED_TRACE(deg);
    Type1Front front(dir.path(), "bar.pfb", 40, 0, deg);
    ASSERT_EQ(front.ready(), 0);
    CharImage* img = nullptr;
    ASSERT_EQ(front.get(2, img), 0);
    auto& b = *reinterpret_cast<BitmapRecord*>(img);
    EXPECT_EQ(ink_of(b), 48);
    EXPECT_EQ(b.head.rows, deg == 0 ? 4 : 12);
  }
}

// Damaged glyphs and files end with a status through the front too, and
// the glyphs around them still render.
TEST_F(Type1Test, FrontStatusesOfDamagedGlyphsAndFiles) {
  write_form("bad.t1", kRaw);
  {
    Type1Front front(dir.path(), "bad.t1", 24);
    ASSERT_EQ(front.ready(), 0);
    const std::vector<std::pair<std::uint32_t, int>> cases = {
        {1, kT1SubrIndex},   {3, kT1StackOverflow}, {4, kT1PastEnd},     {5, kT1DivideByZero},
        {6, kT1NoComponent}, {7, kT1CallOverflow},  {13, kT1NestedSeac}, {2, 0},
    };
    for (auto [number, status] : cases) {
      SCOPED_TRACE(number);
      CharImage* img = nullptr;
      EXPECT_EQ(front.get(number, img), status);
      EXPECT_EQ(img != nullptr, status == 0);
    }
  }
  // A glyph that needs the file after it has gone: the font's failure, not
  // an absent character.
  {
    write_form("gone.pfb", kBinary);
    Type1Front front(dir.path(), "gone.pfb", 24);
    ASSERT_EQ(front.ready(), 0);
    CharImage* img = nullptr;
    ASSERT_EQ(front.get(2, img), 0);
    std::filesystem::remove(dir / "gone.pfb");
    EXPECT_EQ(front.get(12, img), kT1CannotOpen);
    EXPECT_EQ(front.get(54, img), 69);  // a number without a glyph name: absent, no space
  }
  write("four.pfb", "%!PS");
  write("noeexec.pfa", "%!PS-AdobeFont-1.0: Test\n/FontMatrix [0.001 0 0 0.001 0 0] def\n");
  for (auto [file, status] :
       {std::pair{"four.pfb", int{kT1CannotRead}}, std::pair{"noeexec.pfa", int{kT1NoEncrypted}}}) {
    Type1Front damaged(dir.path(), file, 24);
    ASSERT_EQ(damaged.ready(), 0);
    CharImage* img = nullptr;
    EXPECT_EQ(damaged.get(2, img), status) << file;
  }
}

// Copies of the test font in its three forms and of an installed font with
// random bytes changed or cut short: every load and character through the
// front ends with a status or a character, never a fault or a hang (the
// sanitizer build checks the reads and writes).
TEST_F(Type1Test, RandomlyDamagedCopiesEndWithAStatus) {
  std::vector<std::string> originals;
  for (Form form : {kBinary, kHex, kRaw}) originals.push_back(font_file(kClear, body(test_font()), form));
  const std::string installed = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  if (std::filesystem::exists(installed)) originals.push_back(testkit::slurp(installed));
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  int statuses = 0, built = 0;
  for (std::size_t o = 0; o < originals.size(); ++o) {
    const int copies = o < 3 ? 120 : 25;
    for (int n = 0; n < copies; ++n) {
      std::string bytes = originals[o];
      if (n % 4 == 3) {
        bytes.resize(next() % bytes.size());
      } else {
        const int changes = 1 + static_cast<int>(next() % 8);
        for (int c = 0; c < changes; ++c) bytes[next() % bytes.size()] = static_cast<char>(next());
      }
      write("damaged.pfb", bytes);
      for (double degrees : {0.0, 30.0}) {
        Type1Front front(dir.path(), "damaged.pfb", 24, 0, degrees);
        ASSERT_EQ(front.ready(), 0);
        for (std::uint32_t number : {2u, 9u, 10u, 11u, 21u, 232u}) {
          CharImage* img = nullptr;
          const int st = front.get(number, img);
          EXPECT_TRUE(st >= 0 && st < 10000) << st;
          (st == 0 ? built : statuses) += 1;
        }
      }
    }
  }
  EXPECT_GT(statuses, 0);
  EXPECT_GT(built, 0);
}

}  // namespace
