// The device option table, printer layout files, calibration curves and the
// pen table.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

// Writes small option, layout, calibration and pen texts into temporary directories, loads them
// and compares what the query functions give. The helper read_options clears the option table
// before its read, because opt_read_file only adds and the table is shared by the whole process.
// Tests that touch other shared state look after it themselves, by unsetting variables before
// checking them, closing the layout or resetting the curves. Several checks preset an output to an
// odd value to show that a failed call leaves it alone.
int read_options(const testkit::TempDir& dir, const std::string& text) {
  vp::opt_clear();
  testkit::spit(dir / "opt.txt", text);
  return vp::opt_read_file((dir / "opt.txt").c_str());
}

// Each case is asked twice: kind -1 reports the value's own kind, then kind 0 returns it as text.
// The second call can reuse occ and val because indices of 0 or more are not changed.
TEST(OptionTable, ValuesAreClassifiedAndConvertedByKind) {
  testkit::TempDir dir;
  ASSERT_EQ(read_options(dir,
                         "SCALE 2\nscale2 2.0\nNEG -2.5\nDOTS 1.2.3\nLEAD .5\nTRAIL 1.\n"
                         "INTS -5 12-3 +5 1e5 1,000 -\nNAME Hello\n"),
            0);
  struct Case {
    const char* key;
    int kind;  // own kind
    std::string text;
  };
  // DOTS 1.2.3 has digits and points only, so it is a real read up to the second point, giving
  // 1.2. NEG holds a minus sign and a point together, which neither number form allows, and stays
  // text.
  const Case cases[] = {{"SCALE", 1, "2"},       {"SCALE2", 2, "2.000000"}, {"NEG", 0, "-2.5"},
                        {"DOTS", 2, "1.200000"}, {"LEAD", 2, "0.500000"},   {"TRAIL", 2, "1.000000"},
                        {"NAME", 0, "Hello"}};
  for (const auto& c : cases) {
    int occ = 0, val = 0, kind = -1, i = 0;
    float r = 0;
    std::string t;
    ASSERT_EQ(vp::opt_get(c.key, occ, val, kind, t, i, r), 0) << c.key;
    EXPECT_EQ(kind, c.kind) << c.key;
    kind = 0;
    ASSERT_EQ(vp::opt_get(c.key, occ, val, kind, t, i, r), 0) << c.key;
    EXPECT_EQ(t, c.text) << c.key;
  }
  // SCALE 2 and 2.0 are both 2.0 as reals; -2.5 is a text.
  float r = 0;
  EXPECT_EQ(vp::opt_get_real("SCALE", r), 0);
  EXPECT_FLOAT_EQ(r, 2.0f);
  EXPECT_EQ(vp::opt_get_real("scale2", r), 0);
  EXPECT_FLOAT_EQ(r, 2.0f);
  r = 7;
  EXPECT_EQ(vp::opt_get_real("NEG", r), 3);
  EXPECT_FLOAT_EQ(r, 7.0f);
  // The integer words: -5, 12 (from 12-3), then texts.
  const std::pair<int, int> ints[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  for (auto [index, kind] : ints) {
    int occ = 0, val = index, k = -1, i = 0;
    std::string t;
    ASSERT_EQ(vp::opt_get("INTS", occ, val, k, t, i, r), 0);
    EXPECT_EQ(k, kind) << index;
    if (index == 0) {
      EXPECT_EQ(i, -5);
    }
    if (index == 1) {
      EXPECT_EQ(i, 12);
    }
  }
  // Kind conversions that fail, and counts.
  int occ = 0, val = 0, kind = 1, i = 0;
  std::string t;
  EXPECT_EQ(vp::opt_get("NAME", occ, val, kind, t, i, r), 4);
  kind = 2;
  EXPECT_EQ(vp::opt_get("NAME", occ, val, kind, t, i, r), 5);
  kind = 1;
  EXPECT_EQ(vp::opt_get("DOTS", occ, val, kind, t, i, r), 0);
  EXPECT_EQ(i, 1);
  occ = -1;
  EXPECT_EQ(vp::opt_get("INTS", occ, val, kind, t, i, r), 0);
  EXPECT_EQ(occ, 1);
  occ = 0;
  val = -1;
  EXPECT_EQ(vp::opt_get("INTS", occ, val, kind, t, i, r), 0);
  EXPECT_EQ(val, 6);
  // INTS has one occurrence, so index 1 is past the end; the pending count question is still
  // answered, with 0.
  occ = 1;
  val = -1;
  EXPECT_EQ(vp::opt_get("INTS", occ, val, kind, t, i, r), 2);
  EXPECT_EQ(val, 0);
  occ = 0;
  val = 9;
  EXPECT_EQ(vp::opt_get("INTS", occ, val, kind, t, i, r), 3);
  occ = -4;
  val = -4;
  EXPECT_EQ(vp::opt_get("ABSENT", occ, val, kind, t, i, r), 1);
  EXPECT_EQ(occ, 0);
  EXPECT_EQ(val, 0);
}

TEST(OptionTable, SwitchesOccurrencesCommentsAndCase) {
  testkit::TempDir dir;
  // The first three lines must store nothing. INPUT stands twice without a value and twice with
  // one, in differing case, and a value such as Mixed.Case must keep its own.
  ASSERT_EQ(read_options(dir,
                         "/* a comment line\n\n   \nLANDSCAPE\nCROP 0\nINPUT\nINPUT\ninput first.gra\n"
                         "Input second.gra\nMODEL Mixed.Case\n"),
            0);
  int v = 5;
  EXPECT_EQ(vp::opt_get_int("LANDSCAPE", v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(vp::opt_get_int("CROP", v), 0);
  EXPECT_EQ(v, 0);
  v = 5;
  EXPECT_EQ(vp::opt_get_int("BAR", v), 1);
  EXPECT_EQ(v, 5);
  std::string t;
  EXPECT_EQ(vp::opt_get_text("INPUT", t), 0);
  EXPECT_EQ(t, "first.gra");
  int occ = -1, val = 0, kind = 0, i = 0;
  float r = 0;
  EXPECT_EQ(vp::opt_get("INPUT", occ, val, kind, t, i, r), 0);
  EXPECT_EQ(occ, 4);
  EXPECT_EQ(vp::opt_get_text("model", t), 0);
  EXPECT_EQ(t, "Mixed.Case");
  EXPECT_EQ(vp::opt_get_text("/*", t), 1);
  // A keyword alone on every line has no value to give.
  ASSERT_EQ(read_options(dir, "EMPTY\nEMPTY\n"), 0);
  EXPECT_EQ(vp::opt_get_text("EMPTY", t), 2);
  EXPECT_EQ(vp::opt_get_real("EMPTY", r), 2);
}

TEST(OptionTable, TableAndPoolLimitsStopTheReadingAndKeepWhatCameBefore) {
  testkit::TempDir dir;
  std::string text;
  // KEY0 to KEY127 fill the 128 places; KEY128 is refused with status 1 and ends the reading, so
  // KEY129 is never tried.
  for (int i = 0; i < 130; ++i) text += "KEY" + std::to_string(i) + " 1\n";
  EXPECT_EQ(read_options(dir, text), 1);
  int v = 0;
  EXPECT_EQ(vp::opt_get_int("KEY127", v), 0);
  EXPECT_EQ(vp::opt_get_int("KEY128", v), 1);
  // Keywords are kept with their first 15 characters and compared in full.
  ASSERT_EQ(read_options(dir, "ABCDEFGHIJKLMNOPQ 3\n"), 0);
  EXPECT_EQ(vp::opt_get_int("ABCDEFGHIJKLMNO", v), 0);
  EXPECT_EQ(v, 3);
  // 100000 bytes: 12 a piece, texts their length plus 1, rounded to 4.
  text.clear();
  for (int i = 0; i < 5000; ++i) text += "WORDS abcdefghij abcdefghij abcdefghij\n";
  EXPECT_EQ(read_options(dir, text), 2);
  EXPECT_LE(vp::opt_pool_used(), 100000);
  int occ = -1, val = 0, kind = 0, i = 0;
  float r = 0;
  std::string t;
  ASSERT_EQ(vp::opt_get("WORDS", occ, val, kind, t, i, r), 0);
  // A full line costs 12 + 3 * 24 = 84 bytes, so 1190 lines take 99960. The 40 left over pay for
  // the next keyword and its first word, 36 bytes, and the second word fails. Its occurrence
  // already exists, hence the + 1.
  EXPECT_EQ(occ, 100000 / (12 + 3 * (12 + 12)) + 1);
}

TEST(OptionTable, DollarLinesSetOnlyPlainNamesAndAtMostSixteen) {
  testkit::TempDir dir;
  // The four lines without a plain name or an "=" must be refused without using a slot; otherwise
  // fewer than fourteen of the numbered lines would get in.
  std::string text = "$VOKHC_A=one two\n$1BAD=x\n$BAD-NAME=x\n$=x\n$NOEQUALS\n$VOKHC_B=b;c\n";
  for (int i = 0; i < 16; ++i) text += "$VOKHC_N" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  ::unsetenv("VOKHC_A");
  ::unsetenv("VOKHC_N14");
  ::unsetenv("VOKHC_N15");
  ASSERT_EQ(read_options(dir, text), 0);
  ASSERT_NE(std::getenv("VOKHC_A"), nullptr);
  EXPECT_STREQ(std::getenv("VOKHC_A"), "one two");
  EXPECT_STREQ(std::getenv("VOKHC_B"), "b;c");
  EXPECT_EQ(std::getenv("1BAD"), nullptr);
  EXPECT_EQ(std::getenv("BAD-NAME"), nullptr);
  EXPECT_EQ(std::getenv("NOEQUALS"), nullptr);
  // Two plain lines came first: slots 15 and 16 take N0..N13, the rest are
  // ignored.
  EXPECT_STREQ(std::getenv("VOKHC_N13"), "13");
  EXPECT_EQ(std::getenv("VOKHC_N14"), nullptr);
  EXPECT_EQ(std::getenv("VOKHC_N15"), nullptr);
}

// An RGB pen takes components of 0 to 255; one outside is refused with the
// status of that component, never turned into a per cent outside 0-100.
TEST(OptionTable, RgbPenComponentsOutsideTheByteAreRefused) {
  testkit::TempDir dir;
  // Each bad pen breaks one component, so statuses 4, 5 and 6 point at the first, second and third
  // in turn. -1 is a valid integer word and is stopped only by the range check.
  ASSERT_EQ(read_options(dir, "PEN 1 RGB 0 128 255\nPEN 2 RGB 300 0 0\nPEN 3 RGB 0 -1 0\nPEN 4 RGB 0 0 256\n"), 0);
  struct Case {
    int pen, status, c, m, y;
  };
  for (const Case t : {Case{1, 0, 100, 49, 0}, Case{2, 4, 0, 0, 0}, Case{3, 5, 0, 0, 0}, Case{4, 6, 0, 0, 0}}) {
    int pen = t.pen, c = -9, m = -9, y = -9, k = -9;
    float tint = 0;
    std::string name;
    EXPECT_EQ(vp::opt_get_pen(pen, c, m, y, k, tint, name), t.status) << t.pen;
    if (t.status != 0) continue;
    EXPECT_EQ(c, t.c) << t.pen;
    EXPECT_EQ(m, t.m) << t.pen;
    EXPECT_EQ(y, t.y) << t.pen;
  }
}

TEST(OptionTable, PensByModelCursorAndErrors) {
  testkit::TempDir dir;
  // Pen 5 writes its tint as -1 so that a name can follow, and its lower-case model must still
  // match. Pens 7, 8 and 9 are meant to fail: an unknown model, a text as the third component and
  // no model at all.
  ASSERT_EQ(read_options(dir,
                         "PEN 3 RGB 255 0 0\nPEN 4 CMYK 10 20 30 40 0.02 Fine\nPEN 5 cmy 1 2 3 -1 Three\n"
                         "PEN 6 HLS 0 50 100\nPEN 7 XYZ 1 2 3\nPEN 8 CMYK 1 2 x 4\nPEN 9\n"),
            0);
  struct Case {
    int pen, status, c, m, y, k;
    float tint;
    const char* name;
  };
  const Case cases[] = {{3, 0, 0, 100, 100, 0, -1.0f, ""},  {4, 0, 10, 20, 30, 40, 0.02f, "Fine"},
                        {5, 0, 1, 2, 3, 0, -1.0f, "Three"}, {7, 4, -9, -9, -9, -9, -9, "-"},
                        {8, 6, -9, -9, -9, -9, -9, "-"},    {9, 3, -9, -9, -9, -9, -9, "-"},
                        {42, 1, -9, -9, -9, -9, -9, "-"}};
  for (const auto& c : cases) {
    int pen = c.pen, cc = -9, m = -9, y = -9, k = -9;
    float tint = -9;
    std::string name = "-";
    EXPECT_EQ(vp::opt_get_pen(pen, cc, m, y, k, tint, name), c.status) << c.pen;
    if (c.status != 0) continue;
    EXPECT_EQ(cc, c.c) << c.pen;
    EXPECT_EQ(m, c.m) << c.pen;
    EXPECT_EQ(y, c.y) << c.pen;
    EXPECT_EQ(k, c.k) << c.pen;
    EXPECT_FLOAT_EQ(tint, c.tint) << c.pen;
    EXPECT_EQ(name, c.name) << c.pen;
  }
  // HLS: a pure red at full saturation is C 0, M 100, Y 100.
  int pen = 6, c = 0, m = 0, y = 0, k = 0;
  float tint = 0;
  std::string name;
  ASSERT_EQ(vp::opt_get_pen(pen, c, m, y, k, tint, name), 0);
  float hc, hm, hy;
  // The expectation comes from the same conversion called directly, with 50 and 100 scaled to 0.5
  // and 1, and is cut to whole numbers as opt_get_pen does.
  vp::HSVCMY(0, 0.5f, 1.0f, hc, hm, hy);
  EXPECT_EQ(c, static_cast<int>(hc * 100));
  EXPECT_EQ(m, static_cast<int>(hm * 100));
  // Count, first and the following lines.
  pen = -3;
  EXPECT_EQ(vp::opt_get_pen(pen, c, m, y, k, tint, name), 0);
  EXPECT_EQ(pen, 7);
  // The query for pen 6 left the cursor on the fourth line; -1 must go back to the first.
  pen = -1;
  ASSERT_EQ(vp::opt_get_pen(pen, c, m, y, k, tint, name), 0);
  EXPECT_EQ(pen, 3);
  // Set again because the last call replaced pen with 3. -2 then steps from the first line to the
  // second, pen 4.
  pen = -2;
  ASSERT_EQ(vp::opt_get_pen(pen, c, m, y, k, tint, name), 0);
  EXPECT_EQ(pen, 4);
}

TEST(OptionTable, PassesAnglesIncludesAndFontKinds) {
  testkit::TempDir dir;
  // The spot name has two blanks that must come back as one. The INCLUDE lines try both ends of
  // the range: 1 and 8 are kept, 9 is outside and "two" is not a number.
  ASSERT_EQ(read_options(dir,
                         "PASS Spot Fire_Red  deep blue\nANGLES 15 75 x 45\nINCLUDE 1 first.ps\n"
                         "INCLUDE 9 nine.ps\nINCLUDE two second.ps\nINCLUDE 8 last.ps\n"
                         "FONT 3 bitmap\nFONT 4 Resident\nFONT 5 other\n"),
            0);
  int pass = 0;
  std::string spot;
  std::array<float, 8> angles{};
  std::array<std::string, 8> inc;
  vp::opt_get_pass(pass, spot, angles, inc);
  EXPECT_EQ(pass, 5);
  EXPECT_EQ(spot, "Fire_Red deep blue");
  EXPECT_FLOAT_EQ(angles[0], 15);
  EXPECT_FLOAT_EQ(angles[1], 75);
  EXPECT_FLOAT_EQ(angles[2], -1);
  EXPECT_FLOAT_EQ(angles[3], 45);
  EXPECT_FLOAT_EQ(angles[7], -1);
  EXPECT_EQ(inc[0], "first.ps");
  EXPECT_EQ(inc[7], "last.ps");
  EXPECT_EQ(inc[1], "");
  // A full word, a single letter and lower case all work because only the first letter is looked
  // at; Q falls to 0.
  const std::pair<const char*, int> passes[] = {{"all", -1}, {"cyan", 1}, {"M", 2}, {"y", 3}, {"Black", 4}, {"Q", 0}};
  for (auto [word, code] : passes) {
    ASSERT_EQ(read_options(dir, std::string("PASS ") + word + "\n"), 0);
    vp::opt_get_pass(pass, spot, angles, inc);
    EXPECT_EQ(pass, code) << word;
  }
  // The FONT lines are read again because each PASS round cleared the table.
  ASSERT_EQ(read_options(dir, "FONT 3 bitmap\nFONT 4 Resident\nFONT 5 other\nFONT 6 CONTOUR\nFONT 7 download\n"), 0);
  EXPECT_EQ(vp::opt_get_font_kind(3), 1);
  EXPECT_EQ(vp::opt_get_font_kind(4), 3);
  EXPECT_EQ(vp::opt_get_font_kind(5), -1);
  EXPECT_EQ(vp::opt_get_font_kind(6), 0);
  EXPECT_EQ(vp::opt_get_font_kind(7), 2);
  EXPECT_EQ(vp::opt_get_font_kind(8), -1);
}

TEST(OptionTable, ByReferenceFormsPadAndLeaveOutputsOnFailure) {
  testkit::TempDir dir;
  ASSERT_EQ(read_options(dir, "MODEL laser.lay\n"), 0);
  char text[20];
  std::fill(text, text + 20, 'x');
  int status = 0;
  // Blanks after the keyword must not hinder the lookup, and the 9 characters of the value are
  // padded with 11 blanks.
  vp::OPTCHR(vm::CFStr("MODEL   "), vm::FStr(text), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(text, 20), "laser.lay           ");
  std::fill(text, text + 20, 'x');
  vp::OPTCHR(vm::CFStr("PAPER"), vm::FStr(text), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::string(text, 20), std::string(20, 'x'));
  int line_status = 0;
  vp::OPTLIN(vm::CFStr("SCALE 0.5     "), line_status);
  EXPECT_EQ(line_status, 0);
  float r = 0;
  vp::OPTREL(vm::CFStr("SCALE"), r, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(r, 0.5f);
}

// ---- layout files ----

const char* kLayout =
    "300 1 LASER 2\n"
    "*PAPER\n"
    "LETTER 0 0 611.9 791.9\n"
    "A4 10 20 595 842\n"
    "*SCREEN\n"
    "300 1\n"
    "60 60 60 60 60\n"
    "15 75 0 45 0\n"
    "600 2\n"
    "85 85 85 85 85\n"
    "15 75 0 45 0\n"
    "*POSITIVE\n"
    "{ } settransfer\n"
    "*DPI 600\n"
    "last line without an end";

TEST(LayoutFile, HeaderPapersScreensAndSections) {
  testkit::TempDir dir;
  testkit::spit(dir / "m.lay", kLayout);
  int res = 0, second = 0, third = 0;
  std::string word;
  ASSERT_EQ(vp::lay_open((dir / "m.lay").c_str(), res, second, word, third), 0);
  EXPECT_EQ(res, 300);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(word, "LASER");
  EXPECT_EQ(third, 2);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(vp::lay_paper("A4", x1, y1, x2, y2), 0);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y2, 842);
  ASSERT_EQ(vp::lay_paper("LETTER", x1, y1, x2, y2), 0);
  // 611.9 is cut, not rounded.
  EXPECT_EQ(x2, 611);
  // Paper names are compared as written, unlike option keywords.
  EXPECT_EQ(vp::lay_paper("letter", x1, y1, x2, y2), 1);
  std::array<float, 5> f{}, a{};
  ASSERT_EQ(vp::lay_screen(600, 2, f, a), 0);
  EXPECT_FLOAT_EQ(f[0], 85);
  EXPECT_FLOAT_EQ(a[1], 75);
  EXPECT_EQ(vp::lay_screen(600, 1, f, a), 1);
  long cursor = 0;
  std::string line;
  ASSERT_EQ(vp::lay_section_line("*POSITIVE", cursor, line), 0);
  EXPECT_EQ(line, "{ } settransfer");
  // The cursor now stands at *DPI 600, whose star ends the section.
  EXPECT_EQ(vp::lay_section_line("*POSITIVE", cursor, line), 2);
  cursor = 0;
  ASSERT_EQ(vp::lay_section_line("*DPI 600", cursor, line), 0);
  EXPECT_EQ(line, "last line without an end");
  EXPECT_EQ(vp::lay_section_line("*DPI 600", cursor, line), 2);
  cursor = 0;
  EXPECT_EQ(vp::lay_section_line("*NEGATIVE", cursor, line), 1);
  vp::lay_close();
  // A paper section that runs to the end of the file.
  testkit::spit(dir / "n.lay", "300 0 X 0\n*PAPER\nA4 0 0 595 842");
  ASSERT_EQ(vp::lay_open((dir / "n.lay").c_str(), res, second, word, third), 0);
  // Must stop with 1 at the end of the text rather than look for the header again.
  EXPECT_EQ(vp::lay_paper("A3", x1, y1, x2, y2), 1);
  vp::lay_close();
  // Nothing stays open after a failed open, so the paper query below also fails.
  EXPECT_EQ(vp::lay_open((dir / "absent.lay").c_str(), res, second, word, third), 1);
  EXPECT_EQ(vp::lay_paper("A4", x1, y1, x2, y2), 1);
}

// ---- calibration curves and pens ----

TEST(Calibration, CurvesStartAtZeroRiseAndInterpolate) {
  testkit::TempDir dir;
  vp::cal_reset();
  // Includes a point before the first curve letter, inputs that go backwards, an input of 200 and
  // a lower-case m. The cyan expectations below hold only if 10 40, 40 70 and 200 -5 have no
  // effect.
  testkit::spit(dir / "cal.txt",
                "# comment\n 10 10\nC\n20 30\n10 40\n50 60\n40 70\n200 -5\nm\n50 25\nB\n0 10\n100 90\n");
  ASSERT_EQ(vp::cal_read_file((dir / "cal.txt").c_str()), 0);
  float c, m, y, k;
  // Cyan: (0,0) (20,30) (50,60); 10 lies halfway to the first point; 100
  // lies between the last point and (100, 100).
  const std::pair<float, float> cyan[] = {{10, 15}, {20, 30}, {35, 45}, {75, 80}, {100, 100}, {-5, 0}, {0, 0}};
  // 35 lies halfway from 20 to 50 and gives 45; 75 lies halfway from 50 to 100 and gives 80; -5
  // gives 0, like 0 itself.
  for (auto [in, out] : cyan) {
    vp::cal_apply_cmyk(in, 0, 0, 0, c, m, y, k);
    EXPECT_NEAR(c, out, 1e-4) << in;
  }
  vp::cal_apply_cmyk(0, 50, 33, 50, c, m, y, k);
  EXPECT_NEAR(m, 25, 1e-4);
  EXPECT_NEAR(y, 33, 1e-4);  // no yellow curve: the identity
  EXPECT_NEAR(k, 50, 1e-4);
  vp::cal_apply_cmyk(0, 0, 0, 0, c, m, y, k);
  EXPECT_NEAR(k, 10, 1e-4);
  EXPECT_EQ(vp::cal_read_file((dir / "absent.txt").c_str()), 1);
  vp::cal_reset();
}

TEST(PenTable, ModelsMappingAndRgbOfColourWords) {
  testkit::TempDir dir;
  vp::cal_reset();
  // The pen file lies in the installation's place.
  const char* home = std::getenv("VOKHOME");
  // Copied into a string because setenv may replace the storage getenv points into.
  const std::string saved_home = home ? home : "";
  ::setenv("VOKHOME", dir.path().c_str(), 1);
  std::filesystem::create_directories(dir / "lib/procset");
  testkit::spit(dir / "lib/procset/pens.clr",
                "PEN 1 CMYK 10 20 30 40\nPEN 2 RGB 255 255 255\npen 3 cmy 50 50 50\nPEN 4 RGB 300 0 0\n"
                "PEN 9000 RGB 1 2 3\nPEN 5 XYZ 1 2 3\nPEN 6 CMY 1 2\n");
  vp::pen_read_file(vm::CFStr("pens.clr"));
  // Put back before the checks, so a failing ASSERT cannot leave the variable changed.
  if (home) ::setenv("VOKHOME", saved_home.c_str(), 1);
  else ::unsetenv("VOKHOME");
  int r = 0, g = 0, b = 0;
  ASSERT_TRUE(vp::pen_colour(1, r, g, b));
  // Black is added to each component: 10 + 40 gives 50, and 255 - 127.5 is cut to 127.
  EXPECT_EQ(r, static_cast<int>(255 - 50 * 2.55));
  EXPECT_EQ(g, static_cast<int>(255 - 60 * 2.55));
  EXPECT_EQ(b, static_cast<int>(255 - 70 * 2.55));
  // Pens with a component of 300, an unknown model or a missing component are left undefined.
  EXPECT_FALSE(vp::pen_colour(4, r, g, b));
  EXPECT_FALSE(vp::pen_colour(5, r, g, b));
  EXPECT_FALSE(vp::pen_colour(6, r, g, b));
  auto mapped = [](int index) {
    vp::Colour out{};
    vp::pen_map_colour(1, vp::colour_word_pack({static_cast<std::int16_t>(index), 0, 0, 0, 0, 0}), out);
    return vp::colour_word_values(out);
  };
  EXPECT_EQ(mapped(2), (std::array<std::int16_t, 6>{-1, 0, 0, 0, 0, 0}));      // white
  EXPECT_EQ(mapped(7), (std::array<std::int16_t, 6>{-1, 0, 0, 0, 32000, 0}));  // undefined: black
  const auto grey = mapped(3);
  // The grey of pen 3 is expected in the value that carries black, with none left at index 1.
  EXPECT_EQ(grey[1], 0);
  EXPECT_GT(grey[4], 0);
  // Index 5 passes the low form unchanged.
  const vp::Colour five = vp::colour_word_pack({5, 0, 0, 0, 0, 0});
  vp::Colour out{};
  vp::pen_map_colour_low(1, five, out);
  EXPECT_EQ(out, five);
  // RGB of colour words: mid grey, and a device index as black.
  vp::cgm_rgb_of_colour(vp::colour_word_pack({-1, 16000, 16000, 16000, 0, 0}), r, g, b);
  EXPECT_EQ(r, 127);
  EXPECT_EQ(g, 127);
  EXPECT_EQ(b, 127);
  vp::cgm_rgb_of_colour(five, r, g, b);
  EXPECT_EQ(r + g + b, 0);
  // Define-once and sending.
  EXPECT_EQ(vp::pen_define_once(0, 10, 1, 2, 3), 0);
  // The statuses tell a repeated pen, 2, from a pen number of 8192, 1, and a component of 101, 3.
  EXPECT_EQ(vp::pen_define_once(0, 10, 1, 2, 3), 2);
  EXPECT_EQ(vp::pen_define_once(0, 8192, 1, 2, 3), 1);
  EXPECT_EQ(vp::pen_define_once(1, 11, 101, 2, 3), 3);
  int sent = 0, entries = 0;
  struct Count {
    int* sent;
    int* entries;
  } counts{&sent, &entries};
  auto colour_cb = [](int, int, int, int, void* d) { ++*static_cast<Count*>(d)->sent; };
  auto entry_cb = [](int, void* d) { ++*static_cast<Count*>(d)->entries; };
  vp::pen_send(10, colour_cb, entry_cb, &counts);
  vp::pen_send(10, colour_cb, entry_cb, &counts);
  // The colour goes out only with the first sending of pen 10, the entry with both.
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(entries, 2);
}

}  // namespace
