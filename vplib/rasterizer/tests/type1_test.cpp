// Type 1 fonts on small font programs written here in the three stored
// forms (binary segments, hexadecimal and raw eexec sections): loading,
// the reader, lazy charstring fetching, the interpreter's outlines and
// widths, malformed charstrings and damaged files, which end with a status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "vplib/rasterizer/glyph_names.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace {

using namespace vp::fr;
using Bytes = std::string;

std::string encrypt(const std::string& plain, std::uint16_t key) {
  std::string out;
  for (unsigned char p : plain) {
    const auto c = static_cast<unsigned char>(p ^ (key >> 8));
    key = static_cast<std::uint16_t>((c + key) * 52845 + 22719);
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Charstring numbers and operators.
struct CS {
  std::string b;
  CS& n(int v) {
    if (v >= -107 && v <= 107) {
      b.push_back(static_cast<char>(v + 139));
    } else if (v >= 108 && v <= 1131) {
      v -= 108;
      b.push_back(static_cast<char>(247 + v / 256));
      b.push_back(static_cast<char>(v % 256));
    } else if (v <= -108 && v >= -1131) {
      v = -v - 108;
      b.push_back(static_cast<char>(251 + v / 256));
      b.push_back(static_cast<char>(v % 256));
    } else {
      b.push_back(static_cast<char>(255));
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF));
    }
    return *this;
  }
  CS& op(int o) {
    b.push_back(static_cast<char>(o));
    return *this;
  }
  CS& op12(int o) { return op(12).op(o); }
};

struct Glyph {
  std::string name;
  std::string charstring;
};

struct FontSpec {
  std::string private_extra;  // Private dictionary entries before Subrs
  int len_iv = 4;
  std::vector<std::string> subrs;
  std::vector<Glyph> glyphs;
};

std::string plain_body(const FontSpec& f) {
  const auto cs = [&](const std::string& s) {
    return f.len_iv < 0 ? s : encrypt(std::string(static_cast<std::size_t>(f.len_iv), 'x') + s, 4330);
  };
  std::string p =
      "dup /Private 12 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
      "/BlueValues [-10 0 690 700] def\n/OtherBlues [-200 -190] def\n/BlueScale 0.039625 def\n"
      "/StdHW [50] def\n/StdVW [60] def\n/StemSnapH [50 62] def\n";
  p += "/lenIV " + std::to_string(f.len_iv) + " def\n" + f.private_extra;
  p += "/Subrs " + std::to_string(f.subrs.size()) + " array\n";
  for (std::size_t i = 0; i < f.subrs.size(); ++i) {
    const std::string e = cs(f.subrs[i]);
    p += "dup " + std::to_string(i) + " " + std::to_string(e.size()) + " RD " + e + " NP\n";
  }
  p += "ND\n2 index /CharStrings " + std::to_string(f.glyphs.size()) + " dict dup begin\n";
  for (const Glyph& g : f.glyphs) {
    const std::string e = cs(g.charstring);
    p += "/" + g.name + " " + std::to_string(e.size()) + " RD " + e + " ND\n";
  }
  p += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
  return p;
}
std::string body(const FontSpec& f) { return encrypt("abcd" + plain_body(f), 55665); }

const std::string kClear =
    "%!PS-AdobeFont-1.0: Test 001\n/FontInfo 4 dict dup begin\n/Weight (Bold) readonly def\n"
    "/FamilyName (Helvetica) readonly def\n/ItalicAngle -11.5 def\nend readonly def\n/FontName /Test def\n"
    "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {-20 -10 500 700} readonly def\n"
    "currentfile eexec";
const std::string kTrailer = std::string(8, '\n') + "cleartomark\n";

std::string segment(int type, const std::string& data) {
  std::string h = {static_cast<char>(128), static_cast<char>(type)};
  const auto n = static_cast<std::uint32_t>(data.size());
  for (int s = 0; s < 32; s += 8) h.push_back(static_cast<char>((n >> s) & 0xFF));
  return h + data;
}

enum Form { kBinary, kHex, kRaw };

std::string font_file(const std::string& clear, const std::string& encrypted, Form form) {
  if (form == kBinary) return segment(1, clear + "\r") + segment(2, encrypted) + segment(1, kTrailer) + "\x80\x03";
  if (form == kRaw) return clear + "\r" + encrypted + kTrailer;
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < encrypted.size(); ++i) {
    const auto c = static_cast<unsigned char>(encrypted[i]);
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
    if (i % 32 == 31) hex.push_back('\n');
  }
  return clear + "\n" + hex + "\n" + kTrailer;
}

CS square() {
  CS c;
  c.n(0).n(500).op(13).n(100).n(100).op(21).n(300).op(6).n(300).op(7).n(-300).op(6).op(9).op(14);
  return c;
}

// Glyph names are those of character numbers 1 to 13 (t o h n m l r g i p c v e).
FontSpec test_font() {
  FontSpec f;
  f.subrs = {CS{}.op(11).b, CS{}.n(1).op(10).op(11).b};
  CS many;
  many.n(0).n(500).op(13);
  for (int i = 0; i < 60; ++i) many.n(i);
  f.glyphs = {
      {".notdef", CS{}.n(0).n(250).op(13).op(14).b},
      {"o", square().b},
      {"t", CS{}.n(0).n(500).op(13).n(5).op(10).op(14).b},                  // missing subroutine
      {"h", many.b},                                                        // 60 operands
      {"n", CS{}.n(0).n(500).op(13).n(10).n(10).op(21).b},                  // no endchar
      {"m", CS{}.n(0).n(500).op(13).n(7).n(0).op12(12).op(14).b},           // div by 0
      {"l", CS{}.n(0).n(500).op(13).n(0).n(0).n(0).n(65).n(66).op12(6).b},  // seac parts absent
      {"r", CS{}.n(0).n(500).op(13).n(1).op(10).op(14).b},                  // endless recursion
      {"p", CS{}.n(0)
                .n(500)
                .op(13)
                .n(10)
                .n(10)
                .op(21)
                .n(7)
                .n(2)
                .op12(12)
                .n(0)
                .op(5)
                .n(0)
                .n(-7)
                .n(2)
                .op12(12)
                .op(5)
                .op(9)
                .op(14)
                .b},
      {"acute", CS{}.n(20).n(333).op(13).n(0).n(600).op(21).n(100).n(50).op(5).n(-50).op(6).op(9).op(14).b},
      {"i", CS{}.n(100).n(600).op(13).n(20).n(150).n(0).n(111).n(194).op12(6).b},  // o with acute
      {"e", CS{}.n(0).n(600).op(13).n(0).n(0).n(0).n(105).n(194).op12(6).b},       // seac of a seac
      {"c", CS{}.n(0).n(500).op(13).n(10).n(10).op(21).n(10).n(10).op(21).n(100).op(6).n(100).op(7).op(14).b},
  };
  return f;
}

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
      {"more white space after eexec", kClear + "\r\n" + enc + kTrailer, kT1NoEncrypted},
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

}  // namespace
