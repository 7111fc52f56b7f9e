#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "line_source.hpp"

namespace {

using voktest::CliTest;
using voktest::LineSource;

struct Tok {
  int kind;
  std::string text;
  int ivalue = 0;
  double rvalue = 0.0;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << t.kind << " '" << t.text << "' " << t.ivalue << " " << t.rvalue;
}

// Scans one command: the first token in `mode`, the rest on the same line,
// up to and including the end of line (or the end of input).
std::vector<Tok> scan_command(int mode = 0) {
  std::vector<Tok> out;
  for (int m = mode;; m = mode >= 10 ? 11 : 1) {
    char text[vok::kLineLen];
    Tok t{0, ""};
    int length = 0;
    vok::LINTRP(m, t.kind, text, length, t.ivalue, t.rvalue);
    t.text.assign(text, static_cast<std::size_t>(length));
    out.push_back(t);
    if (t.kind == vok::tok::kEndOfLine || t.kind == vok::tok::kEndOfInput) return out;
  }
}

void expect_tokens(const std::vector<Tok>& got, const std::vector<Tok>& want, const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << where << " token " << i << ": " << got[i];
    EXPECT_EQ(got[i].text, want[i].text) << where << " token " << i;
    EXPECT_EQ(got[i].ivalue, want[i].ivalue) << where << " token " << i;
    EXPECT_DOUBLE_EQ(got[i].rvalue, want[i].rvalue) << where << " token " << i;
  }
}

constexpr int EOL = vok::tok::kEndOfLine;

struct ScanCase {
  const char* name;
  int voc;
  std::vector<std::string> lines;
  std::vector<Tok> tokens;
  std::size_t lines_left = 0;
};

TEST_F(CliTest, ScannerTokenKinds) {
  const ScanCase cases[] = {
      {"statement",
       1,
       {"FEAT roads, 5. -5 'ab''cd'"},
       {{201, "FEAT"}, {0, "roads"}, {1002, "5.", 5, 5.0}, {1001, "-5", -5, -5.0}, {1000, "abcd"}, {EOL, ""}}},
      {"numbers and words",
       1,
       {"3000000000 .5 - 1A ... # ## +5 1.5E3 1D2 1e999"},
       {{1001, "3000000000", 0, 3e9},
        {1002, ".5", 0, 0.5},
        {0, "-"},
        {0, "1A"},
        {0, "..."},
        {1003, "#"},
        {0, "##"},
        {0, "+5"},
        {1002, "1.5E3", 1500, 1500.0},
        {1001, "1D2", 100, 100.0},
        {0, "1e999"},
        {EOL, ""}}},
      {"integer range",
       1,
       {"-2147483648 2147483647 2147483648 -2147483649"},
       {{1001, "-2147483648", std::numeric_limits<int>::min(), -2147483648.0},
        {1001, "2147483647", 2147483647, 2147483647.0},
        {1001, "2147483648", 0, 2147483648.0},
        {1001, "-2147483649", 0, -2147483649.0},
        {EOL, ""}}},
      {"commas", 1, {",,"}, {{-1, ""}, {-1, ""}, {EOL, ""}}},
      {"empty between words", 1, {"q,,q"}, {{0, "q"}, {-1, ""}, {0, "q"}, {EOL, ""}}},
      {"blank before comma", 1, {"q ,q  ,  q  "}, {{0, "q"}, {0, "q"}, {0, "q"}, {EOL, ""}}},
      {"unterminated string", 1, {"'ab"}, {{0, "ab"}, {EOL, ""}}},
      {"separator after string is lost", 1, {"'abc'x q"}, {{1000, "abc"}, {0, "q"}, {EOL, ""}}},
      {"string then comma",
       1,
       {"'ab' , q 'c',,q"},
       {{1000, "ab"}, {0, "q"}, {1000, "c"}, {-1, ""}, {0, "q"}, {EOL, ""}}},
      {"double quotes and blanks", 1, {"\"x y\" 'it''s'"}, {{1000, "x y"}, {1000, "its"}, {EOL, ""}}},
      {"keywords keep their case",
       1,
       {"featureclass F fa EOF"},
       {{201, "featureclass"}, {2006, "F"}, {-2, "fa"}, {1000, "EOF"}, {EOL, ""}}},
      {"continuation", 1, {"ABC \\", "DEF"}, {{0, "ABC"}, {0, "DEF"}, {EOL, ""}}},
      {"empty continuation ends joining", 1, {"q\\", "", "q"}, {{0, "q"}, {EOL, ""}}, 1},
      {"carriage return", 1, {"q\r"}, {{0, "q"}, {EOL, ""}}},
      {"carriage return after backslash", 1, {"q \\\r", "w\r"}, {{0, "q"}, {0, "w"}, {EOL, ""}}},
      {"empty line", 1, {""}, {{EOL, ""}}},
      {"end of input", 1, {}, {{vok::tok::kEndOfInput, ""}}},
      {"first sixteen characters",
       2,
       {"LAMBERT_AZIMUTHAL lambert UTMX"},
       {{3231, "LAMBERT_AZIMUTHAL"}, {3224, "lambert"}, {0, "UTMX"}, {EOL, ""}}},
  };
  for (const ScanCase& c : cases) {
    SetUp();
    vok::LNTVOC(c.voc);
    LineSource src(c.lines);
    expect_tokens(scan_command(), c.tokens, c.name);
    EXPECT_EQ(src.left(), c.lines_left) << c.name;
  }
}

TEST_F(CliTest, LongNumbersKeepTheirMagnitude) {
  // More digits than a short conversion field holds: the value must not
  // shrink by the digits left out.
  const std::string digits = "1234567890123456789012345678901234567890123456789012345";
  const std::string real = "0.1234567890123456789012345678901234567890123456789012345";
  LineSource src({digits + " " + real});
  expect_tokens(scan_command(), {{1001, digits, 0, std::stod(digits)}, {1002, real, 0, std::stod(real)}, {EOL, ""}},
                "long numbers");
}

TEST_F(CliTest, EndStatesOfTheLine) {
  LineSource src({"q", "w"});
  scan_command();
  EXPECT_EQ(vok::lntcmn.position, 0);
  EXPECT_EQ(vok::prslok.end_of_line, 1);
  // After the end of line a scan in continue mode reads the next line.
  expect_tokens(scan_command(1), {{0, "w"}, {EOL, ""}}, "continue");
  expect_tokens(scan_command(1), {{vok::tok::kEndOfInput, ""}}, "input ends");
  EXPECT_EQ(vok::lntcmn.position, 0);
  EXPECT_EQ(vok::prslok.end_of_line, 1);
}

TEST_F(CliTest, SecondVocabularyReadsThroughTheSecondReader) {
  LineSource src({"UTM", "EXPORT"});
  vok::LNTVOC(2);
  expect_tokens(scan_command(), {{3221, "UTM"}, {EOL, ""}}, "vocabulary 2");
  vok::LNTVOC(1);
  expect_tokens(scan_command(), {{1, "EXPORT"}, {EOL, ""}}, "vocabulary 1");
  EXPECT_EQ(src.slots_used(), (std::vector<int>{77, 16}));
}

TEST_F(CliTest, CommandOnlyModes) {
  LineSource src({"F E F"});
  char text[16];
  int kind = 0, len = 0, iv = 0;
  double rv = 0;
  vok::LINTRP(10, kind, text, len, iv, rv);
  EXPECT_EQ(kind, 201);
  vok::LINTRP(11, kind, text, len, iv, rv);
  EXPECT_EQ(kind, 1);
  vok::LINTRP(1, kind, text, len, iv, rv);
  EXPECT_EQ(kind, 2006);
}

TEST_F(CliTest, ShortTextKeepsTheWholeWordForLookup) {
  LineSource src({"FEATURECLASS ABCDEFGH"});
  char text[4];
  int kind = 0, len = 0, iv = 0;
  double rv = 0;
  vok::LINTRP(0, kind, text, len, iv, rv);
  EXPECT_EQ(kind, 201);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(std::string(text, 4), "FEAT");
  vok::LINTRP(1, kind, text, len, iv, rv);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(std::string(text, 4), "ABCD");
}

TEST_F(CliTest, GivenLinesAreScannedWithoutReading) {
  LineSource src({"w"});
  vok::LINPUT(std::string_view("q \\"));
  // The given line keeps its backslash: no continuation.
  expect_tokens(scan_command(), {{0, "q"}, {0, "\\"}, {EOL, ""}}, "given");
  EXPECT_TRUE(src.slots_used().empty());
  EXPECT_EQ(vok::linputC("q"), 0);
  expect_tokens(scan_command(1), {{0, "q"}, {EOL, ""}}, "given in continue mode");
  EXPECT_TRUE(src.slots_used().empty());
}

TEST_F(CliTest, LinlstMarksTheLineUsedUp) {
  LineSource src({"w"});
  EXPECT_EQ(vok::linlstC("q r"), 0);
  EXPECT_EQ(vok::prslok.end_of_line, 1);
  EXPECT_EQ(vok::lntcmn.position, 0);
  expect_tokens(scan_command(1), {{0, "w"}, {EOL, ""}}, "after LINLST");
}

TEST_F(CliTest, OverlongLinesAreCutWithAMessage) {
  const std::string word(1500, 'x');
  vok::LINPUT(word);
  EXPECT_TRUE(messages.contains("Command line longer than 1024 characters"));
  const auto toks = scan_command();
  ASSERT_EQ(toks.size(), 2u);
  EXPECT_EQ(toks[0].text.size(), 1024u);

  // A full line that asks for continuation leaves room for one character.
  LineSource src({std::string(1023, 'y') + "\\", "zzz"});
  const auto joined = scan_command();
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].text, std::string(1023, 'y') + "z");
  EXPECT_EQ(src.widths(), (std::vector<int>{1024, 1}));
}

struct DinCase {
  const char* text;
  std::vector<Tok> tokens;
};

TEST_F(CliTest, StringScanner) {
  const DinCase cases[] = {
      {"'it''s' q", {{1000, "it's"}, {0, "q"}, {EOL, ""}}},
      {"'ab' , 'c'x", {{1000, "ab"}, {1000, "c"}, {2011, "x"}, {EOL, ""}}},
      // The last character closes the string, whatever it is.
      {"'abc", {{1000, "ab"}, {EOL, ""}}},
      {"'abc x", {{1000, "abc "}, {EOL, ""}}},
      {"'ab''", {{1000, "ab'"}, {EOL, ""}}},
      {"'", {{1000, ""}, {EOL, ""}}},
      {"\"q\"", {{0, "\"q\""}, {EOL, ""}}},
      {"FEAT f,,#", {{201, "FEAT"}, {2006, "f"}, {-1, ""}, {1003, "#"}, {EOL, ""}}},
      {"-3000000000 2147483647 2147483646.5",
       {{1001, "-3000000000", std::numeric_limits<int>::min(), -3e9},
        {1001, "2147483647", 0, 2147483647.0},
        {1002, "2147483646.5", 2147483646, 2147483646.5},
        {EOL, ""}}},
  };
  for (const DinCase& c : cases) {
    vok::DINSTR(std::string_view(c.text));
    std::vector<Tok> got;
    for (;;) {
      char text[64];
      Tok t{0, ""};
      int length = 0;
      vok::DINTOK(t.kind, text, length, t.ivalue, t.rvalue);
      t.text.assign(text, static_cast<std::size_t>(length));
      got.push_back(t);
      if (t.kind == EOL || got.size() > 20) break;
    }
    expect_tokens(got, c.tokens, c.text);
  }
}

TEST_F(CliTest, StringScannerRest) {
  EXPECT_EQ(vok::DINSTR(std::string_view("A  B C  ")), 6);
  char text[32];
  int kind = 0, len = 0, iv = 0, st = -1;
  double rv = 0;
  vok::DINTOK(kind, text, len, iv, rv);
  vok::DINRST(text, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(std::string(text, 3), "B C");
  vok::DINRST(text, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(vok::dntcmn.position, 0);
}

}  // namespace
