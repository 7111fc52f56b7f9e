// The character and clear-text encodings: their basic formats, element
// names and statuses, and the same host calls as the binary form of one
// plot written by an independent writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/cgm.hpp"
#include "vplib/cgm_dump.hpp"

namespace {

using namespace vp::cgm;

// A context reading the given bytes in one encoding.
struct Reader {
  CgmContext ctx;
  explicit Reader(const std::string& bytes, int encoding, int record_length = 80) {
    ctx.file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), ctx.file);
    std::rewind(ctx.file);
    ctx.encoding = encoding;
    ctx.record_length = record_length;
    int st = 0;
    cgx_rewind(ctx, st);
    if (encoding == 2) char_default_precisions(ctx);
  }
  ~Reader() { std::fclose(ctx.file); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::vector<float> read(int type, int count, int& status) {
    std::vector<float> v(static_cast<std::size_t>(count) + 4, -999.0f);
    status = read_parameters(ctx, type, count, v.data());
    v.resize(status > 0 ? static_cast<std::size_t>(status) : 0);
    return v;
  }
  std::string string(int limit, int& status) {
    std::vector<std::int32_t> cells(static_cast<std::size_t>(limit) + 1);
    int length = 0;
    read_string(ctx, limit, length, cells.data(), status);
    std::string s;
    for (int k = 0; k < length; ++k) s += static_cast<char>(cells[static_cast<std::size_t>(k)]);
    return s;
  }
};

// The first record of a character metafile starts with its substitution
// header, which ends at the first string terminator.
std::string char_file(const std::string& data) { return std::string("\x1b\\") + data; }

struct DumpResult {
  int code;
  std::string out;
};

DumpResult dump_file(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::FILE* out = std::tmpfile();
  DumpResult r{-1, {}};
  if (!in || !out) return r;
  r.code = cgm_dump(in, out, 1);
  std::rewind(out);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) r.out.append(buf, n);
  std::fclose(in);
  std::fclose(out);
  return r;
}

DumpResult dump_text(const std::string& text) {
  testkit::TempDir dir;
  testkit::spit(dir / "m", text);
  return dump_file(dir / "m");
}

TEST(CgmCharacter, Opcodes) {
  struct Case {
    std::string bytes;
    int cls, id, status;
  } cases[] = {
      {"\x31\x2c", 1, 255, 0}, {"\x31\x2d", 1, 13, 0}, {"\x35\x28", 5, 37, 0}, {"\x36\x2d", 5, 45, 0},
      {"\x20", 4, 1, 0},       {"\x2a", 4, 11, 0},     {"\x34\x20", 4, 12, 0}, {"\x35\x30", 5, 9, 0},
      {"\x36\x30", 5, 34, 0},  {"\x37\x21", 7, 1, 0},  {"\x37\x20", 6, 1, 0},  {"\x30\x20", 0, 1, 0},
      {"\x38\x20", 0, 0, -2},  {"\x39\x20", 0, 0, -2}, {"\x37\x25", 0, 0, -2}, {"\x30\x41", 0, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Reader r(char_file(c.bytes + "\x30\x21"), 2);
    int st = 0;
    char_read_opcode(r.ctx, st);
    EXPECT_EQ(st, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.ctx.cdopcl, c.cls);
      EXPECT_EQ(r.ctx.cdopid, c.id);
    }
  }
}

TEST(CgmCharacter, BasicFormats) {
  int st = 0;
  {
    // 0x51 has no extension flag: -1, then 1; 0x61 0x45 is 1 x 32 + 5.
    Reader r(char_file("\x51\x41\x61\x45\x73\x7f\x40 "), 2);
    EXPECT_EQ(r.read(kInteger, 5, st), (std::vector<float>{-1, 1, 37, -(3 * 32 * 32 + 31 * 32 + 0)}));
    EXPECT_EQ(st, 4);
  }
  {
    // A value cut by an opcode is dropped; the opcode ends the list.
    Reader r(char_file("\x42\x61\x21"), 2);
    EXPECT_EQ(r.read(kInteger, 3, st), (std::vector<float>{2}));
  }
  {
    // Default REAL PRECISION: no exponent, mantissa x 2^-10.
    Reader r(char_file("\x4f\x5f"), 2);
    EXPECT_EQ(r.read(kReal, 2, st), (std::vector<float>{15.0f / 1024, -15.0f / 1024}));
  }
  {
    // Exponents allowed: 3 x 2^2, then 5 x 2^-1 with one continuation byte.
    Reader r(char_file("\x4b\x42\x69\x45\x51 "), 2);
    r.ctx.real_exp_flag = 0;
    r.ctx.real_default_exp = 0;
    const auto v = r.read(kReal, 4, st);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0], 12.0f);
    EXPECT_FLOAT_EQ(v[1], 37.0f * 0.5f);
  }
  {
    // An exponent past 1024 is refused.
    Reader r(char_file("\x49\x68\x60\x40"), 2);
    r.ctx.real_exp_flag = 0;
    r.read(kReal, 1, st);
    EXPECT_EQ(st, -25);
  }
  {
    // Colour precision 6: one colour is 18 bits in three data bytes, then
    // the next value starts on the following byte.
    Reader r(char_file("\x7f\x40\x55\x43"), 2);
    const auto v = r.read(kColourComp, 3, st);
    EXPECT_EQ(v, (std::vector<float>{49, 50, 49}));
    EXPECT_EQ(r.read(kInteger, 1, st), (std::vector<float>{3}));
  }
  {
    // A point list: the first pair absolute, the rest displacements.
    Reader r(char_file("\x4a\x44\x41\x51\x42\x42 "), 2);
    r.ctx.first_point_piece = true;
    EXPECT_EQ(r.read(kPointList, 8, st), (std::vector<float>{10, 4, 11, 3, 13, 5}));
  }
}

TEST(CgmCharacter, VdcRealPrecisionOfThePictureDefaults) {
  // VDC REAL PRECISION (10, -10, default exponent, exponent form): given in
  // the defaults replacement it holds for every picture; given in a picture
  // it ends with the picture.
  Reader r(char_file("\x33\x21\x4a\x5a\x43\x40"
                     "\x33\x21\x4a\x5a\x45\x41\x30\x21"),
           2);
  int st = 0;
  r.ctx.in_mdr = true;
  r.ctx.metafile_state = 4;
  char_read_opcode(r.ctx, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(cgx_control_element(r.ctx), 0);
  r.ctx.in_mdr = false;
  cgx_restore_defaults(r.ctx);
  EXPECT_EQ(r.ctx.vdc_default_exp, 3);
  EXPECT_EQ(r.ctx.vdc_exp_flag, 0);

  r.ctx.metafile_state = 32;
  cgx_end_element(r.ctx, false, st);
  char_read_opcode(r.ctx, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(cgx_control_element(r.ctx), 0);
  EXPECT_EQ(r.ctx.vdc_default_exp, 5);
  EXPECT_EQ(r.ctx.vdc_exp_flag, 1);
  cgx_restore_defaults(r.ctx);
  EXPECT_EQ(r.ctx.vdc_default_exp, 3);
  EXPECT_EQ(r.ctx.vdc_exp_flag, 0);
}

// Codes of an incremental point list, six bits a data byte, padded with
// zero bits.
std::string incremental_bytes(std::string bits) {
  bits.append((6 - bits.size() % 6) % 6, '0');
  std::string out;
  for (std::size_t i = 0; i < bits.size(); i += 6)
    out += static_cast<char>(0x40 | std::stoi(bits.substr(i, 6), nullptr, 2));
  return out;
}

TEST(CgmCharacter, IncrementalPointLists) {
  // The codes, written out: 10 +1; 1100 +2; 1111110 0011 0 +20 (the step
  // doubles); 111000 +3; 01 -1; 1111110 0011 1 -20 (it halves again);
  // 1111110 1101 0 +30, a displacement of 25; 00 0; 1111110 0111 1 -24, the
  // end of the list.
  const std::string codes =
      "10"
      "1100"
      "111111000110"
      "111000"
      "01"
      "111111000111"
      "111111011010"
      "00"
      "111111001111";
  struct Case {
    const char* what;
    std::string bytes;
    int level;  // the first DOMAIN RING value
    std::vector<float> points;
    int next;  // the integer after the list
  } cases[] = {
      {"codes with step changes",
       "\x4a\x45\x50" + incremental_bytes(codes) + "\x43",
       0,
       {10, 5, 11, 7, 17, 5, 42, 5},
       3},
      // The list starts at the level of the DOMAIN RING: every step twice.
      {"starting at level 1", "\x4a\x45\x50" + incremental_bytes(codes) + "\x43", 1, {10, 5, 12, 9, 24, 5, 74, 5}, 3},
      // A "P" whose next byte has no code bits: the usual displacements follow.
      {"no codes after P", "\x4a\x45\x50\x40\x41\x21", 0, {10, 5, 10, 6}, -1},
      // Without the end code the list ends where the data bytes end.
      {"no end code",
       "\x4a\x45\x50" +
           incremental_bytes("10"
                             "1100") +
           " ",
       0,
       {10, 5, 11, 7},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r(char_file(c.bytes), 2);
    r.ctx.domain_ring[0] = c.level;
    r.ctx.first_point_piece = true;
    int st = 0;
    EXPECT_EQ(r.read(kPointList, 40, st), c.points);
    if (c.next >= 0) {
      r.ctx.first_point_piece = false;
      EXPECT_EQ(r.read(kInteger, 1, st), (std::vector<float>{static_cast<float>(c.next)}));
    }
  }
  // Read in pieces of two points: the codes go on where the piece ended.
  Reader r(char_file("\x4a\x45\x50" + incremental_bytes(codes) + "\x43"), 2);
  r.ctx.first_point_piece = true;
  int st = 0;
  EXPECT_EQ(r.read(kPointList, 4, st), (std::vector<float>{10, 5, 11, 7}));
  EXPECT_EQ(r.read(kPointList, 4, st), (std::vector<float>{17, 5, 42, 5}));
  EXPECT_EQ(r.read(kPointList, 4, st), (std::vector<float>{}));
}

TEST(CgmCharacter, Strings) {
  int st = 0;
  Reader r(char_file("\x1bXabcde\x1b\\\x1bXa\x1bQb\x1b\\\x42"), 2);
  EXPECT_EQ(r.string(3, st), "abc");
  EXPECT_EQ(st, 2);
  EXPECT_EQ(r.string(3, st), "de");
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r.string(10, st), "a\x1bQb");
  EXPECT_EQ(st, 1);
  // No string here: a data byte.
  EXPECT_EQ(r.string(10, st), "");
  EXPECT_EQ(st, 0);
}

TEST(CgmCharacter, SkipPassesOverStrings) {
  // The skip stops at the next opcode outside a string.
  Reader r(char_file("\x41\x1bX  \x1b\\\x42\x21"), 2);
  int st = 0;
  char_skip_element(r.ctx, st);
  EXPECT_EQ(st, 0);
  char_read_opcode(r.ctx, st);
  EXPECT_EQ(r.ctx.cdopcl, 4);
  EXPECT_EQ(r.ctx.cdopid, 2);
}

TEST(CgmClearText, ElementNames) {
  struct Case {
    const char* text;
    int cls, id, status;
  } cases[] = {
      {"Line_Colr 1;", 5, 4, 0},     {"BEG_PIC_BODY;", 0, 4, 0},           {"begmf 'x';", 0, 1, 0},
      {"ENDMFDEFAULTS;", 1, 255, 0}, {"ALTCHARSETINDEXAB 1;", 5, 20, 0},  // cut to 15 characters
      {";; / LINE 1 2;", 4, 1, 0},   {"% a; comment % RECT 1;", 4, 11, 0}, {"NOSUCHELEMENT;", -1, 0, -2},
      {"DRAWINGPLUS;", -1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reader r(c.text, 3);
    int st = 0;
    text_read_element_name(r.ctx, st);
    EXPECT_EQ(st, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.ctx.cdopcl, c.cls);
      EXPECT_EQ(r.ctx.cdopid, c.id);
    }
  }
}

TEST(CgmClearText, Operands) {
  struct Case {
    const char* text;  // the element's operands
    int type, count;
    std::vector<float> want;
    int status;
  } cases[] = {
      {"16#1F -16#FF 2#101;", kInteger, 3, {31, -255, 5}, 3},
      {"16#ff;", kInteger, 1, {}, -13},
      {"12a;", kInteger, 1, {}, -13},
      {"1 2;", kInteger, 3, {1, 2, 0}, 3},
      {"1.5E-2 -.5 +2.25e+1 7;", kReal, 5, {0.015f, -0.5f, 22.5f, 7}, 4},
      {"1.5x;", kReal, 1, {}, -13},
      {"on Solid notfinal;", kEnum, 3, {1, 1, 0}, 3},
      {"sideways;", kEnum, 1, {}, -16},
      {"(1,2) (3 , 4)5 6;", kPoint, 8, {1, 2, 3, 4, 5, 6}, 6},
      {"(1,2) 'text';", kPoint, 4, {1, 2}, 2},
      {"1 2 % 3 ; % 4;", kInteger, 3, {1, 2, 4}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reader r(std::string("X ") + c.text, 3);
    int st = 0;
    std::int32_t cells[80];
    int len = 0;
    text_read_token(r.ctx, cells, len);  // the element name
    const auto v = r.read(c.type, c.count, st);
    EXPECT_EQ(st, c.status);
    if (st > 0) {
      ASSERT_EQ(v.size(), c.want.size());
      for (std::size_t k = 0; k < v.size(); ++k) EXPECT_FLOAT_EQ(v[k], c.want[k]);
    }
  }
}

TEST(CgmClearText, RightOfTextPathAndAlignment) {
  // TEXT PATH names its rightward path RIGHT (0); alignment RIGHT is 3.
  CgmContext ctx;
  ctx.file = std::tmpfile();
  const std::string text = "TEXTPATH RIGHT; TEXTALIGN RIGHT HALF 0 0;";
  std::fwrite(text.data(), 1, text.size(), ctx.file);
  std::rewind(ctx.file);
  ctx.encoding = 3;
  int st = 0;
  cgx_rewind(ctx, st);
  ctx.metafile_state = 32;
  for (int k = 0; k < 2; ++k) {
    cgx_read_header(ctx, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(cgx_attribute(ctx), 0);
    cgx_skip_element(ctx, st);
  }
  EXPECT_EQ(ctx.attr.text_path, 0);
  EXPECT_EQ(ctx.attr.halign, 3);
  EXPECT_EQ(ctx.attr.valign, 3);
  std::fclose(ctx.file);
}

TEST(CgmBinary, TextAlignmentWithUnreadableContinuousValues) {
  // TEXT ALIGNMENT (horizontal, vertical, then two floating reals that are
  // not numbers): without continuous alignment the reals are not needed;
  // with continuous horizontal alignment they are missing (-35).
  struct Case {
    int halign, status;
  };
  for (const Case& c : {Case{1, 0}, Case{4, -35}}) {
    SCOPED_TRACE(c.halign);
    CgmContext ctx;
    ctx.file = std::tmpfile();
    const unsigned char element[] = {
        0x52, 0x4c, 0x00, static_cast<unsigned char>(c.halign), 0x00, 0x01, 0x7f, 0xc0, 0x00, 0x00, 0x7f,
        0xc0, 0x00, 0x00};
    std::fwrite(element, 1, sizeof element, ctx.file);
    std::rewind(ctx.file);
    ctx.encoding = 1;
    ctx.record_length = 80;
    ctx.prec.real_is_floating = true;
    int st = 0;
    cgx_rewind(ctx, st);
    ctx.metafile_state = 32;
    cgx_read_header(ctx, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(ctx.cdopcl, 5);
    ASSERT_EQ(ctx.cdopid, 18);
    EXPECT_EQ(cgx_attribute(ctx), c.status);
    EXPECT_EQ(ctx.attr.halign, c.halign);
    std::fclose(ctx.file);
  }
}

TEST(CgmClearText, StringsAndRecordBoundaries) {
  int st = 0;
  {
    Reader r("X 'It''s' \"a'b\" 'abcdef';", 3);
    std::int32_t cells[80];
    int len = 0;
    text_read_token(r.ctx, cells, len);
    EXPECT_EQ(r.string(20, st), "It's");
    EXPECT_EQ(st, 1);
    EXPECT_EQ(r.string(20, st), "a'b");
    EXPECT_EQ(r.string(3, st), "abc");  // the rest is dropped
    EXPECT_EQ(st, 1);
    EXPECT_EQ(r.string(3, st), "");
    EXPECT_EQ(st, 0);
  }
  {
    // Records of 7 characters split the tokens and the string.
    Reader r("LINECOLR 123456 'a long string';", 3, 8);
    text_read_element_name(r.ctx, st);
    EXPECT_EQ(r.ctx.cdopid, 4);
    EXPECT_EQ(r.read(kInteger, 1, st), (std::vector<float>{123456}));
    EXPECT_EQ(r.string(40, st), "a long string");
  }
}

TEST(CgmClearText, StatusesWithTheirTexts) {
  struct Case {
    const char* element;
    const char* status;
  } cases[] = {
      {"INTSTYLE sideways;", "status -16: Error in CGM: Invalid enumerative name."},
      {"LINEWIDTH 1.5.x;", "status -13: Error in CGM: Invalid character in a clear text metafile."},
      {"MARKERTYPE 16#1g;", "status -13: Error in CGM: Invalid character in a clear text metafile."},
      {"FROBNICATE 1;", "status -2: Error in CGM: Invalid opcode encountered."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const DumpResult r =
        dump_text(std::string("BEGMF 'm'; MFVERSION 1; BEGPIC 'p'; BEGPICBODY; ") + c.element + " ENDPIC; ENDMF;");
    EXPECT_NE(r.out.find(c.status), std::string::npos) << r.out;
  }
}

TEST(CgmEncodings, DefaultsReplacementInClearTextAndCharacters) {
  const DumpResult t = dump_text(
      "BEGMF 'm'; MFVERSION 1; BEGMFDEFAULTS; LINEWIDTH 3.5; LINE 1 2 3 4; ENDMFDEFAULTS; BEGPIC 'p'; "
      "BEGPICBODY; ENDPIC; ENDMF;");
  EXPECT_EQ(t.code, 0) << t.out;
  EXPECT_EQ(t.out.find("status -2"), std::string::npos) << t.out;
  // The replacement's line width reaches the picture; its LINE is passed over.
  EXPECT_EQ(t.out.find("slot 25"), std::string::npos) << t.out;
  // The same in characters: LINE WIDTH 3.5 (3584 x 2^-10) and END METAFILE
  // DEFAULTS REPLACEMENT (3/1 2/12).
  const DumpResult c = dump_text(std::string("0 \x1b\\\x1bXm\x1b\\1 \x41") + "1+" + "5\x22\x63\x70\x40" +
                                 "\x20\x41\x42\x43\x44" + "1," + "0\"\x1bXp\x1b\\" + "0#" + "0$" + "0!");
  EXPECT_EQ(c.code, 0) << c.out;
  EXPECT_EQ(c.out.find("status -2"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("slot 25"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("cgxtrn: class,opcode,offset 0 3 "), std::string::npos) << c.out;
}

// Damaged clear-text and character files end with a status, never a crash.
TEST(CgmEncodings, DamagedFilesEndWithAStatus) {
  const std::string text =
      "BEGMF 'm'; MFVERSION 1; MFDESC 'd'; VDCTYPE integer; COLRMODE direct; BEGPIC 'p'; VDCEXT 0 0 100 100;"
      "BEGPICBODY; LINECOLR 10 20 30; LINE (0,0) (10,10) (20,5); POLYGON 1 1 50 1 50 50; RECT 1 1 9 9;"
      "CIRCLE 50 50 10; TEXT 5 5 final 'ab''c'; COLRTABLE 2 1 2 3 4 5 6; ENDPIC; ENDMF;";
  std::mt19937 rng(89);
  for (int round = 0; round < 200; ++round) {
    std::string t = text;
    if (round % 2) t.resize(rng() % t.size());
    for (int k = 0; k < 3; ++k) t[rng() % t.size()] = static_cast<char>(rng() % 256);
    const DumpResult r = dump_text(round % 4 < 2 ? t : "0 \x1b\\" + t.substr(2));
    EXPECT_GE(r.code, 0);
  }
}

// ---------------------------------------------------------------------------
// One plot in three encodings.

bool have_plotutils() {
  return testkit::run_shell("command -v graph >/dev/null 2>&1 && command -v plot >/dev/null 2>&1").code == 0;
}

// The host calls of a dump: its slot lines, without the precision notices
// (clear text names ranges where the other encodings name bit widths).
std::vector<std::string> host_calls(const std::string& out) {
  std::vector<std::string> calls;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("slot ", 0) != 0) continue;
    if (line.rfind("slot 68 4 ", 0) == 0 || line.rfind("slot 68 6 ", 0) == 0 || line.rfind("slot 68 7 ", 0) == 0 ||
        line.rfind("slot 68 8 ", 0) == 0)
      continue;
    calls.push_back(line);
  }
  return calls;
}

// Two calls agree word by word, numbers within single precision.
bool same_call(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string p, q;
  for (;;) {
    const bool more_x = static_cast<bool>(x >> p), more_y = static_cast<bool>(y >> q);
    if (more_x != more_y) return false;
    if (!more_x) return true;
    if (p == q) continue;
    std::istringstream pp(p), qq(q);
    std::vector<double> u, v;
    std::string part;
    while (std::getline(pp, part, ',')) u.push_back(std::strtod(part.c_str(), nullptr));
    while (std::getline(qq, part, ',')) v.push_back(std::strtod(part.c_str(), nullptr));
    if (u.size() != v.size()) return false;
    for (std::size_t k = 0; k < u.size(); ++k)
      if (std::fabs(u[k] - v[k]) > 1e-5 * std::max(1.0, std::fabs(u[k]))) return false;
  }
}

void expect_same_calls(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t k = 0; k < want.size(); ++k)
    ASSERT_TRUE(same_call(want[k], got[k])) << "call " << k << ":\n" << want[k] << "\n" << got[k];
}

TEST(CgmEncodings, RandomPlotsGiveTheSameHostCallsInEveryEncoding) {
  if (!have_plotutils()) GTEST_SKIP() << "plotutils (graph, plot) not installed";
  testkit::TempDir dir;
  std::mt19937 rng(2089);
  const char* options[] = {"",
                           "-S 3",
                           "-m 2 -S 4 0.05",
                           "-C -L title",
                           "-C -m 3 -W 0.01",
                           "-g 3",
                           "-x -10 10 -y 0 5",
                           "-m -1 -S 2",
                           "-T cgm -f 0.06 -L label",
                           "-C -m 1 -q 0.5"};
  const std::string writer = std::string("python3 " VOK_SOURCE_DIR "/cgm/tests/cgmchar.py ");
  for (int plot = 0; plot < 20; ++plot) {
    SCOPED_TRACE("plot " + std::to_string(plot));
    std::string data;
    std::uniform_real_distribution<double> u(-9, 9);
    const int n = 3 + static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) data += std::to_string(u(rng)) + " " + std::to_string(u(rng)) + "\n";
    testkit::spit(dir / "data", data);
    std::string opt = options[plot % 10];
    if (opt.rfind("-T cgm ", 0) == 0) opt = opt.substr(7);
    ASSERT_EQ(testkit::run_shell("graph -T meta " + opt + " " + dir / "data" + " > " + dir / "p.meta").code, 0);
    const std::string plotter = "CGM_MAX_VERSION=2 plot -T cgm " + dir / "p.meta";
    ASSERT_EQ(testkit::run_shell(plotter + " > " + dir / "p.cgm").code, 0);
    ASSERT_EQ(testkit::run_shell("CGM_ENCODING=clear_text " + plotter + " > " + dir / "p.txt").code, 0);

    const DumpResult binary = dump_file(dir / "p.cgm");
    const DumpResult text = dump_file(dir / "p.txt");
    ASSERT_EQ(binary.code, 0) << binary.out;
    ASSERT_EQ(text.code, 0) << text.out;
    EXPECT_EQ(text.out.find("status "), std::string::npos) << text.out;
    const auto want = host_calls(binary.out);
    ASSERT_GT(want.size(), 20u);
    expect_same_calls(want, host_calls(text.out));

    if (plot % 2 == 0) {
      ASSERT_EQ(testkit::run_shell(writer + dir / "p.txt" + " " + dir / "p.chr").code, 0);
      const DumpResult chars = dump_file(dir / "p.chr");
      ASSERT_EQ(chars.code, 0) << chars.out;
      EXPECT_EQ(chars.out.find("status "), std::string::npos) << chars.out;
      expect_same_calls(want, host_calls(chars.out));
    }
    // Every point list as incremental codes.
    ASSERT_EQ(testkit::run_shell(writer + "--incremental " + dir / "p.txt" + " " + dir / "p.inc").code, 0);
    const DumpResult incremental = dump_file(dir / "p.inc");
    ASSERT_EQ(incremental.code, 0) << incremental.out;
    EXPECT_EQ(incremental.out.find("status "), std::string::npos) << incremental.out;
    expect_same_calls(want, host_calls(incremental.out));
  }
}

}  // namespace
