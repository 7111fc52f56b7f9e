// Text output and drawing: counts, the text box, placement and the end
// position, device text cut by whole characters, quality and precision, and
// type-setting with escapes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "font_test_aids.hpp"
#include "kernel_fixture.hpp"
#include "vplib/ctxsys/ctxsys.hpp"

namespace {

using TextOutput = KernelTest;
using TypeSetting = KernelTest;

int error() { return vp::IERRNM(1); }

// The device text requests ("DEV O 1|2 n codes") among LINES, as code lists.
std::vector<std::vector<int>> device_text(const std::vector<std::string>& lines, int function) {
  std::vector<std::vector<int>> out;
  const std::string head = "DEV O " + std::to_string(function) + " ";
  for (const std::string& l : lines) {
    if (l.rfind(head, 0) != 0) continue;
    std::istringstream in(l.substr(head.size()));
    int n = 0;
    in >> n;
    std::vector<int> codes;
    for (int c = 0; in >> c;) codes.push_back(c);
    out.push_back(codes);
  }
  return out;
}

std::vector<int> codes_of(const std::string& t) { return std::vector<int>(t.begin(), t.end()); }

// The pen position the device was moved to last before line I.
fonttest::Pt last_move_before(const std::vector<std::string>& lines, std::size_t i) {
  fonttest::Pt p{0, 0, 0};
  for (std::size_t k = 0; k < i && k < lines.size(); ++k) {
    const auto pts = fonttest::pen({lines[k]});
    if (!pts.empty()) p = pts[0];
  }
  return p;
}

std::size_t first_line(const std::vector<std::string>& lines, const std::string& head) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) return i;
  return lines.size();
}

TEST_F(TextOutput, CountsAndTheBoxOfAnEmptyText) {
  open();
  gdu_world();
  vp::TXQUAL(1);
  vp::TEXT(-2, "AB");
  EXPECT_EQ(error(), 2001);
  EXPECT_TRUE(lines.empty());
  const std::string long_text(400, 'x');
  vp::TEXT(-1, long_text);
  EXPECT_EQ(error(), 2021);
  const auto sent = device_text(lines, 2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 320u);
  lines.clear();
  vp::TXSIZE(0, 2.0f, 3.0f);
  vp::MOVE(10, 20);
  lines.clear();
  vp::TEXT(0, "");
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(lines[first_line(lines, "DEV G 57")], "DEV G 57 4 10 20 10 23");
}

TEST_F(TextOutput, BoxFollowsCursorModeAndAngle) {
  open();
  gdu_world();
  vp::TXSIZE(0, 2.0f, 3.0f);
  vp::TXGAP(1.0f, 1.0f);
  vp::MOVE(10, 20);
  struct Case {
    int mode;
    float angle;
    std::array<float, 4> box;
  };
  const Case cases[] = {
      {1, 0.0f, {10, 20, 16, 23}},
      {5, 0.0f, {7, 18.5f, 13, 21.5f}},
      {9, 0.0f, {4, 17, 10, 20}},
      {1, 90.0f, {7, 20, 10, 26}},
  };
  vp::DEGREE();
  for (const Case& c : cases) {
    vp::TXICUR(c.mode);
    vp::TXANGL(c.angle);
    std::array<float, 4> box{}, xc{}, yc{};
    vp::TXBOX(3, "abc", box, xc, yc);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i], c.box[i], 1e-4) << "mode " << c.mode << " word " << i;
    // Lower-left first, then counter-clockwise.
    EXPECT_NEAR(std::hypot(xc[1] - xc[0], yc[1] - yc[0]), 6.0f, 1e-4);
    EXPECT_NEAR(std::hypot(xc[3] - xc[0], yc[3] - yc[0]), 3.0f, 1e-4);
  }
}

TEST_F(TextOutput, EndPositionByFontCursor) {
  open();
  gdu_world();
  vp::TXQUAL(4);
  vp::TXSIZE(0, 6.0f, 11.0f);
  vp::TXGAP(1.5f, 1.2f);  // E = 3, line gap 0.2
  struct Case {
    int cursor_mode, font_cursor;
    float dx, dy;
  };
  // Three characters, placed by their length with the gap after every
  // character: L = 3 * (6 + 3) = 27.
  const Case cases[] = {
      {5, 2, 27.0f / 2 + 3.0f / 2, -5.5f},
      {1, 2, 30.0f, 0.0f},
      {1, 1, 0.0f, -1.2f * 11},
      {9, 1, 0.0f, -1.2f * 11},
      {5, 3, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    vp::TXICUR(c.cursor_mode);
    vp::TXFCUR(c.font_cursor);
    vp::MOVE(40, 50);
    const std::int32_t codes[] = {'A', 'B', 'C'};
    vp::ATEXT(3, codes);
    float x = 0, y = 0;
    vp::WHERE(x, y);
    EXPECT_NEAR(x, 40 + c.dx, 1e-3) << c.cursor_mode << "/" << c.font_cursor;
    EXPECT_NEAR(y, 50 + c.dy, 1e-3) << c.cursor_mode << "/" << c.font_cursor;
  }
  EXPECT_EQ(error(), 0);
}

TEST_F(TextOutput, RotatedTextOnADeviceThatCannotRotate) {
  // Quality 2 places device characters one by one; quality 3 strokes them.
  open("rotates=0,scales=1,cell=6/11/0/0");
  gdu_world();
  vp::DEGREE();
  vp::TXSIZE(0, 6.0f, 11.0f);
  vp::TXGAP(1.0f, 1.0f);
  vp::TXANGL(30.0f);
  vp::TXQUAL(2);
  vp::MOVE(20, 20);
  lines.clear();
  vp::TEXT(3, "ABC");
  EXPECT_EQ(error(), 0);
  const auto one_by_one = device_text(lines, 1);
  ASSERT_EQ(one_by_one.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(one_by_one[i], std::vector<int>{static_cast<int>('A' + i)});
  }
  // Each character starts one advance further along the 30-degree line.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("DEV O 1 ", 0) != 0) continue;
    const fonttest::Pt p = last_move_before(lines, i);
    const double d = 6.0 * static_cast<double>(seen);
    EXPECT_NEAR(p.x, 20 + d * std::cos(M_PI / 6), 1e-3);
    EXPECT_NEAR(p.y, 20 + d * std::sin(M_PI / 6), 1e-3);
    ++seen;
  }
  vp::TXQUAL(3);
  vp::MOVE(20, 20);
  lines.clear();
  vp::TEXT(3, "ABC");
  EXPECT_TRUE(device_text(lines, 1).empty());
  EXPECT_GT(fonttest::pen(lines).size(), 10u);
}

TEST_F(TextOutput, DeviceTextIsCutByWholeCharacters) {
  open("scales=1,cell=10/10/0/0");
  gdu_world();
  vp::TXQUAL(2);
  vp::TXSIZE(0, 10.0f, 10.0f);
  vp::TXGAP(1.0f, 1.0f);
  vp::EDGE(20, 90, 0, 100);
  vp::CLIP();
  // 1.5 characters to the left of the edge: the first two go.
  vp::MOVE(5, 50);
  lines.clear();
  vp::TEXT(5, "ABCDE");
  auto sent = device_text(lines, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], codes_of("CDE"));
  EXPECT_NEAR(last_move_before(lines, first_line(lines, "DEV O 1")).x, 25, 1e-3);
  // Past the right edge as well: the last one goes too.
  vp::MOVE(35, 50);
  lines.clear();
  vp::TEXT(6, "ABCDEF");
  sent = device_text(lines, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], codes_of("ABCDE"));
  // Wholly outside: nothing drawn, the position moves on all the same.
  vp::TXFCUR(2);
  vp::MOVE(95, 50);
  lines.clear();
  vp::TEXT(2, "AB");
  EXPECT_TRUE(device_text(lines, 1).empty());
  float x = 0, y = 0;
  vp::WHERE(x, y);
  EXPECT_NEAR(x, 115, 1e-3);
}

// ---- type-setting ----

TEST_F(TypeSetting, EscapesAreParsed) {
  vp::ATXESC('\\');
  struct Case {
    const char* text;
    int kind;
    float value;
    int len;
  };
  const Case cases[] = {
      {"abc", 0, 0.0f, 0},     {"\\\\x", 14, 92.0f, 2},          {"\\LI", -1, 0.0f, 0},    {"\\LIN", -1, 0.0f, 0},
      {"\\LIN;", 2, 1.0f, 5},  {"\\lin2;", 2, 2.0f, 6},          {"\\LINx", 2, 1.0f, 4},   {"\\END", 1, -9999.0f, 4},
      {"\\XYZ;", 0, 0.0f, 0},  {"\\SCA -1.5e1;", 5, -15.0f, 12}, {"\\SCA 2", -1, 0.0f, 0}, {"\\ADE;", 14, 59.0f, 5},
      {"\\EXP;", 22, 0.5f, 5},
  };
  for (const Case& c : cases) {
    const auto codes = codes_of(c.text);
    const std::vector<std::int32_t> v(codes.begin(), codes.end());
    int kind = 0, len = 0;
    float value = 0;
    vp::TYPPAR(static_cast<int>(v.size()), v, kind, value, len);
    EXPECT_EQ(kind, c.kind) << c.text;
    if (c.kind > 0) {
      EXPECT_FLOAT_EQ(value, c.value) << c.text;
      EXPECT_EQ(len, c.len) << c.text;
    }
  }
}

class Typeset : public KernelTest {
 protected:
  // Device text of 10 by 10 GDU without gaps: each run goes as one request
  // at the place the kernel puts it.
  void start(float margin_width) {
    open("scales=1,cell=10/10/0/0");
    gdu_world();
    vp::ATXESC('\\');
    vp::TXQUAL(2);
    vp::TXSIZE(0, 10.0f, 10.0f);
    vp::TXGAP(1.0f, 1.0f);
    vp::MOVE(10, 80);
    vp::MARGIN(margin_width);
    lines.clear();
  }
  // Each device text request with the pen position it was drawn at.
  struct Piece {
    std::vector<int> codes;
    double x, y;
  };
  std::vector<Piece> pieces() const {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("DEV O 1 ", 0) != 0) continue;
      const fonttest::Pt p = last_move_before(lines, i);
      out.push_back({device_text({lines[i]}, 1)[0], p.x, p.y});
    }
    return out;
  }
};

TEST_F(Typeset, LinesAreDrawnWhenComplete) {
  start(-1.0f);
  vp::TYPSET(-1, "ABC\\LIN;DEF");
  EXPECT_EQ(error(), 0);
  auto got = pieces();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].codes, codes_of("ABC"));
  EXPECT_NEAR(got[0].x, 10, 1e-3);
  EXPECT_NEAR(got[0].y, 70, 1e-3);  // one line step below the margin point
  EXPECT_EQ(vp::iglsta.typeset_count, 3);
  lines.clear();
  vp::TYPSET(-1, "\\XYZ\\\\\\LIN;");
  got = pieces();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].codes, codes_of("DEF\\XYZ"));
  EXPECT_NEAR(got[0].x, 10, 1e-3);
  EXPECT_NEAR(got[0].y, 60, 1e-3);
  EXPECT_EQ(got[1].codes, std::vector<int>{'\\'});
  EXPECT_EQ(vp::iglsta.typeset_count, 0);
  // Text after END in the same call is dropped; END does not stay.
  vp::TYPSET(-1, "AB\\END;CD");
  EXPECT_EQ(vp::iglsta.typeset_count, 2);
  EXPECT_EQ(vp::iglsta.typeset_buffer[1], 'B');
  vp::TYPSET(-2, "AB");
  EXPECT_EQ(error(), 3701);
  EXPECT_EQ(vp::iglsta.typeset_count, 2);
}

TEST_F(Typeset, JustificationWithinTheMargin) {
  struct Case {
    void (*mode)();
    float offset;
  };
  const Case cases[] = {{vp::TXRITE, 20.0f}, {vp::TXCENT, 10.0f}, {vp::TXLEFT, 0.0f}};
  for (const Case& c : cases) {
    SetUp();
    start(50.0f);
    c.mode();
    vp::TYPSET(-1, "ABC\\LIN;");
    const auto got = pieces();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].x, 10 + c.offset, 1e-3);
    TearDown();
  }
  // Both sides: the gap grows so that the line fills the margin width.
  SetUp();
  start(50.0f);
  vp::TXBOTH();
  vp::TYPSET(-1, "ABC\\LIN;");
  // A gap of 10 between three characters of 10 fills 50; the device sets
  // no gaps, so the kernel places each character.
  const auto got = pieces();
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i].x, 10 + 20.0 * static_cast<double>(i), 1e-3);
  EXPECT_FLOAT_EQ(vp::iglsta.text_gaps[0], 0.0f);
}

// A line longer than the margin width ends at the last code that fits; the
// escape that ends the text still gives the kind of break.
TEST_F(Typeset, LinesAreFittedToTheMarginWidth) {
  start(25.0f);
  struct Case {
    const char* text;
    int status, next;
    float len;
    int error;
  };
  const Case cases[] = {
      {"ABCDE\\LIN;", 1, 2, 20.0f, 0},               // full after two codes; LIN ends the text
      {"AB\\LIN;", 1, 7, 20.0f, 0},                  // fits whole
      {"ABCDE", 0, 2, 20.0f, 0},                     // full, nothing ends it
      {"ABCDE\\END;", 0, 2, 20.0f, 0},               // END stops the scan
      {"\\SUP;ABCDEFG\\LIN;", 1, 10, 25.0f, 31424},  // full inside a script level
  };
  for (const Case& c : cases) {
    const auto codes = codes_of(c.text);
    const std::vector<std::int32_t> v(codes.begin(), codes.end());
    int status = -5, next = -5, ntabs = -5;
    float len = -5, stretch = -5, pitch = -5;
    vp::IERRNM(1);
    vp::TYPUTL(static_cast<int>(v.size()), v, status, next, ntabs, len, stretch, pitch);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(next, c.next) << c.text;
    EXPECT_NEAR(len, c.len, 1e-3) << c.text;
    EXPECT_EQ(ntabs, 0) << c.text;
    EXPECT_EQ(error(), c.error) << c.text;
  }
  // Drawn: the long line goes out in pieces of what fits.
  vp::TYPSET(-1, "ABCDE\\LIN;");
  const auto got = pieces();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].codes, codes_of("AB"));
  EXPECT_EQ(got[1].codes, codes_of("CD"));
  EXPECT_EQ(got[2].codes, codes_of("E"));
  EXPECT_NEAR(got[1].y, got[0].y - 10, 1e-3);
}

TEST_F(Typeset, ScriptsRaiseAndReturn) {
  start(-1.0f);
  vp::TYPSET(-1, "A\\SUP;2\\BAK;B\\LIN;");
  const auto got = pieces();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].codes, std::vector<int>{'2'});
  EXPECT_NEAR(got[1].x, 20, 1e-3);
  EXPECT_NEAR(got[1].y, 70 + 0.6 * 10, 1e-3);
  EXPECT_NEAR(got[2].x, 25, 1e-3);
  EXPECT_NEAR(got[2].y, 70, 1e-3);
  EXPECT_EQ(vp::iglsta.script_depth, 0);
  EXPECT_FLOAT_EQ(vp::iglsta.text_size[1], 10.0f);
}

TEST_F(Typeset, WarningsOfTheBuffer) {
  start(-1.0f);
  const auto exp = codes_of("\\EXP2;A\\LIN;");
  vp::ATYPST(static_cast<int>(exp.size()), std::vector<std::int32_t>(exp.begin(), exp.end()));
  EXPECT_EQ(error(), 24377);
  EXPECT_FLOAT_EQ(vp::iglsta.script_ratio, 1.0f);
  // 320 codes without a line end: the last six become one.
  lines.clear();
  const std::vector<std::int32_t> full(320, 'x');
  vp::ATYPST(320, full);
  EXPECT_EQ(error(), 24372);
  const auto got = pieces();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].codes.size(), 315u);
  EXPECT_EQ(got[0].codes.back(), ';');
  EXPECT_EQ(vp::iglsta.typeset_count, 0);
  // Through TYPSET, with 300 waiting, only 20 more are taken.
  vp::iglsta.typeset_buffer.fill('y');
  vp::iglsta.typeset_count = 300;
  lines.clear();
  vp::TYPSET(50, std::string(50, 'z'));
  EXPECT_EQ(error(), 3722);
  ASSERT_EQ(pieces().size(), 1u);
  EXPECT_EQ(pieces()[0].codes[299], 'y');
  EXPECT_EQ(pieces()[0].codes[300], 'z');
}

}  // namespace

namespace {

using TextExtents = KernelTest;

TEST_F(TextExtents, CountsGapsAndTheCharacterHeight) {
  open();
  gdu_world();
  vp::TXSIZE(0, 2.0f, 3.0f);
  vp::iglsta.text_spacing = 1;  // constant spacing: every character 2 wide
  vp::iglsta.text_gaps = {0.5f, 0.0f};
  vp::MOVE(10, 20);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Nothing: the position and the character height.
  vp::TXTENT(0, "", x1, y1, x2, y2);
  EXPECT_EQ(error(), 0);
  EXPECT_FLOAT_EQ(x1, 10);
  EXPECT_FLOAT_EQ(y1, 20);
  EXPECT_FLOAT_EQ(x2, 10);
  EXPECT_FLOAT_EQ(y2, 23);
  // n characters are n times one; mode 1 leaves out the last gap (1 unit).
  for (int n : {1, 2, 5}) {
    vp::TXTENT(n, "ABCDE", x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x2 - x1, n * 3.0f) << n;
    vp::TXTENT2(n, "ABCDE", 1, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x2 - x1, n * 3.0f - 1.0f) << n;
  }
  // 400 characters are measured as 320 with a warning; a negative count is
  // an error and leaves the outputs.
  const std::string many(400, 'x');
  vp::TXTENT(400, many, x1, y1, x2, y2);
  EXPECT_EQ(error(), 30871);  // function 628, warning 21
  EXPECT_FLOAT_EQ(x2 - x1, 320 * 3.0f);
  x1 = y1 = x2 = y2 = -7;
  vp::TXTENT2(-1, "A", 0, x1, y1, x2, y2);
  EXPECT_EQ(error(), 30851);  // function 628, error 1
  EXPECT_EQ(x1, -7);
  EXPECT_EQ(y2, -7);
}

TEST_F(TextExtents, TextLocationByPositionCode) {
  // The box (0, 0, 10, 4) placed at (100, 50) by each position code.
  const double expect[10][4] = {{},
                                {100, 50, 110, 54},
                                {95, 50, 105, 54},
                                {90, 50, 100, 54},
                                {100, 48, 110, 52},
                                {95, 48, 105, 52},
                                {90, 48, 100, 52},
                                {100, 46, 110, 50},
                                {95, 46, 105, 50},
                                {90, 46, 100, 50}};
  for (int code = 1; code <= 9; ++code) {
    vp::ctxcmn.position = code;
    std::array<double, 4> box{0, 0, 10, 4};
    vp::TXTLOC(100, 50, box);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(box[static_cast<std::size_t>(k)], expect[code][k]) << code;
  }
  // Without a position code of the text symbol the kernel's cursor mode
  // counts; any other code is 7.
  vp::ctxcmn.position = 0;
  vp::iglsta.text_cursor_mode = 9;
  std::array<double, 4> box{0, 0, 10, 4};
  vp::TXTLOC(100, 50, box);
  EXPECT_EQ(box, (std::array<double, 4>{90, 46, 100, 50}));
  vp::ctxcmn.position = 12;
  box = {0, 0, 10, 4};
  vp::TXTLOC(100, 50, box);
  EXPECT_EQ(box, (std::array<double, 4>{100, 46, 110, 50}));
  vp::ctxcmn = vp::CtxCmn{};
}

}  // namespace
