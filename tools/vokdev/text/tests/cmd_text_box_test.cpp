// Text boxes of the current text symbol, text location and type-setting
// escapes through vokdev text box, loc, parse and typeset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string run(const std::vector<std::string>& args) {
  std::string line = "'" + kVokdev + "' text";
  for (const std::string& a : args) line += " " + quoted(a);
  const testkit::Outcome r = testkit::run_shell(line + " 2>&1");
  EXPECT_EQ(r.code, 0) << line << "\n" << r.out;
  return r.out;
}

struct Box {
  int lines = -1;
  std::vector<int> bits;
  double w = -1, h = -1;
};

Box box(const std::string& setup, const std::string& text, int mode = 0) {
  std::vector<std::string> args{"box", setup, text};
  if (mode != 0) args.insert(args.end(), {"--mode", std::to_string(mode)});
  std::istringstream in(run(args));
  Box b;
  std::string word;
  double x0 = 0, y0 = 0;
  while (in >> word) {
    if (word == "lines") in >> b.lines;
    else if (word == "bits") {
      std::string rest;
      std::getline(in, rest);
      std::istringstream bits(rest);
      for (int v; bits >> v;) b.bits.push_back(v);
    } else if (word == "box") in >> x0 >> y0 >> b.w >> b.h;
  }
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 0);
  return b;
}

const std::string kConstant = "font=0 width=0.1 height=0.2 gap=1.2,1.5 spacing=0 typeset=0";

TEST(TextBox, WidthsLinesAndLineBreaks) {
  const Box one = box(kConstant, "a");
  ASSERT_GT(one.w, 0);
  EXPECT_EQ(one.lines, 1);
  EXPECT_TRUE(one.bits.empty());
  for (const std::string t : {"ab", "abcde", "abcdefghijklmnopqrst"})
    EXPECT_NEAR(box(kConstant, t).w, one.w * static_cast<double>(t.size()), 1e-5) << t;
  // Without the gap after the last character: narrower by one gap (the
  // symbol's gap factor 1.2 is a gap of 0.2 characters).
  EXPECT_NEAR(box(kConstant, "abcd").w - box(kConstant, "abcd", 1).w, one.w * 0.2 / 1.2, 1e-5);
  // Lines: the wider line's width, the lines times the line pitch (the line
  // gap factor times a line's height), a bit at each line-ending backslash.
  const Box two = box(kConstant, "ab\\cdef");
  EXPECT_EQ(two.lines, 2);
  EXPECT_EQ(two.bits, std::vector<int>{3});
  EXPECT_NEAR(two.w, box(kConstant, "cdef").w, 1e-5);
  EXPECT_NEAR(two.h, 2 * 1.5 * one.h, 1e-5);
  const Box doubled = box(kConstant, "ab\\\\cd");
  EXPECT_EQ(doubled.lines, 1);
  EXPECT_TRUE(doubled.bits.empty());
  EXPECT_NEAR(doubled.w, 5 * one.w, 1e-5);
  EXPECT_NEAR(doubled.h, 1.5 * one.h, 1e-5);
  const Box leading = box(kConstant, "\\ab");
  EXPECT_EQ(leading.lines, 1);
  EXPECT_TRUE(leading.bits.empty());
  // Nothing, and line breaks alone.
  const Box none = box(kConstant, "");
  EXPECT_EQ(none.lines, 0);
  EXPECT_EQ(none.w, 0);
  EXPECT_EQ(none.h, 0);
  const Box breaks = box(kConstant, "\\\\\\");
  EXPECT_EQ(breaks.lines, 1);
  const Box only = box(kConstant, "\\");
  EXPECT_EQ(only.lines, 0);
  EXPECT_EQ(only.w, 0);
  EXPECT_EQ(only.h, 0);
}

// The box is in page units at the symbol's size: three characters without
// gaps are three widths across and one height high, whatever the size.
TEST(TextBox, MeasuredInPageUnitsAtTheSymbolsSize) {
  for (const double size : {0.1, 0.25, 1.0, 3.0}) {
    SCOPED_TRACE(size);
    std::ostringstream setup;
    setup << "font=0 width=" << size << " height=" << 2 * size << " gap=1,1 spacing=0 typeset=0";
    const Box b = box(setup.str(), "abc");
    EXPECT_NEAR(b.w, 3 * size, 1e-5 * size);
    EXPECT_NEAR(b.h, 2 * size, 1e-5 * size);
  }
}

TEST(TextBox, LongLinesAreMeasuredInPieces) {
  // A line longer than the work line is measured whole, in pieces, with a
  // message; a line break past the line map's bits (0 to 1023) is not kept
  // there.
  const std::string long_line(400, 'x');
  const Box b = box(kConstant, long_line + "\\y");
  EXPECT_EQ(b.lines, 2);
  EXPECT_NEAR(b.w, 400 * box(kConstant, "x").w, 1e-3);
  EXPECT_NE(run({"box", kConstant, long_line + "\\y"}).find("measured in pieces"), std::string::npos);
  std::string many;
  for (int i = 0; i < 600; ++i) many += "a\\";
  const Box m = box(kConstant, many);
  EXPECT_EQ(m.lines, 600);
  ASSERT_FALSE(m.bits.empty());
  EXPECT_EQ(m.bits.back(), 1022);
}

TEST(TextBox, TypeSetSymbolsLayOutTheirText) {
  const std::string typeset = "font=0 width=0.1 height=0.2 gap=1.2,1.5 spacing=0 typeset=1";
  const Box t = box(typeset, "a");
  EXPECT_EQ(t.lines, 1);
  // One character and one gap wide, a line pitch high.
  EXPECT_NEAR(t.w, box(kConstant, "a").w, 1e-5);
  EXPECT_NEAR(t.h, 1.5 * box(kConstant, "a").h, 1e-5);
}

TEST(TextLoc, TheNinePositionCodes) {
  const char* expect[] = {"",
                          "box 100 50 110 54",
                          "box 95 50 105 54",
                          "box 90 50 100 54",
                          "box 100 48 110 52",
                          "box 95 48 105 52",
                          "box 90 48 100 52",
                          "box 100 46 110 50",
                          "box 95 46 105 50",
                          "box 90 46 100 50"};
  for (int code = 1; code <= 9; ++code)
    EXPECT_EQ(run({"loc", std::to_string(code), "100", "50", "0", "0", "10", "4"}), std::string(expect[code]) + "\n")
        << code;
}

struct Parsed {
  int key;
  double value;
  int length;
};

std::vector<Parsed> parse(const std::string& text) {
  std::istringstream in(run({"parse", text}));
  std::vector<Parsed> out;
  std::string k, v, l;
  Parsed p{};
  while (in >> k >> p.key >> v >> p.value >> l >> p.length) out.push_back(p);
  return out;
}

TEST(TextParse, KeywordsDefaultsAndIncompleteEscapes) {
  struct Case {
    std::string text;
    int key;
    double value;
    int length;
  } cases[] = {
      {"!LIN;", 2, 1, 5},  {"!lin", 2, 1, 4},       {"!Lin3;", 2, 3, 6}, {"!END;", 1, -9999, 4}, {"!EXP", 22, 0.5, 4},
      {"!ADE", 14, 59, 4}, {"!PAT;", 19, 86, 5},    {"!!", 14, '!', 2},  {"!FN", -1, -9999, 0},  {"!XYZ", 0, -9999, 0},
      {"!FNTx", 4, 0, 4},  {"!sca2.5;", 5, 2.5, 8}, {"!USP;", 20, 1, 5}, {"!usb", 21, 1, 4},
  };
  for (const Case& c : cases) {
    // Escapes cut short are cut at their end; the others are followed by
    // text.
    const std::vector<Parsed> p = parse(c.key == -1 ? c.text : c.text + "x");
    ASSERT_FALSE(p.empty()) << c.text;
    EXPECT_EQ(p[0].key, c.key) << c.text;
    if (c.key != 0 && c.key != -1) {
      EXPECT_NEAR(p[0].value, c.value, 1e-6) << c.text;
    }
    EXPECT_EQ(p[0].length, c.length) << c.text;
  }
}

TEST(TextParse, NumbersAsPythonReadsThem) {
  // Random numbers with signs, blanks, fractions and E or D exponents; the
  // value is checked against Python's reading of the same text.
  std::mt19937 rng(20261228);
  std::uniform_int_distribution<int> digit(0, 9), coin(0, 1), exp(0, 30);
  testkit::TempDir dir;
  std::string script = "vals = [\n";
  std::vector<std::string> numbers;
  for (int i = 0; i < 40; ++i) {
    std::string n;
    if (coin(rng)) n += coin(rng) ? "-" : "+";
    for (int k = 0, m = 1 + digit(rng) % 4; k < m; ++k) n += static_cast<char>('0' + digit(rng));
    if (coin(rng)) {
      n += ".";
      for (int k = 0, m = digit(rng) % 4; k < m; ++k) n += static_cast<char>('0' + digit(rng));
    }
    if (coin(rng)) {
      n += coin(rng) ? "E" : "D";
      if (coin(rng)) n += coin(rng) ? "-" : "+";
      n += std::to_string(exp(rng) % 20);
    }
    numbers.push_back(n);
    std::string py = n;
    for (char& c : py)
      if (c == 'D') c = 'E';
    script += "  float('" + py + "'),\n";
  }
  script += "]\nfor v in vals: print(repr(v))\n";
  std::FILE* f = std::fopen((dir.path() + "/n.py").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  const testkit::Outcome py = testkit::run_shell("python3 '" + dir.path() + "/n.py'");
  ASSERT_EQ(py.code, 0) << py.out;
  std::istringstream expect(py.out);
  for (const std::string& n : numbers) {
    double want = 0;
    expect >> want;
    // With a blank inside the number the escape reads on over it.
    std::string spaced = n;
    if (spaced.size() > 1) spaced.insert(1, " ");
    for (const std::string& text : {n, spaced}) {
      const std::vector<Parsed> p = parse("!SCA" + text + ";x");
      ASSERT_FALSE(p.empty()) << text;
      EXPECT_EQ(p[0].key, 5) << text;
      EXPECT_NEAR(p[0].value, want, std::fabs(want) * 1e-6 + 1e-9) << text;
      EXPECT_EQ(p[0].length, static_cast<int>(text.size()) + 5) << text;
    }
  }
}

TEST(TextTypeset, ErrorsOfTheLayout) {
  std::string sup;
  for (int i = 0; i < 10; ++i) sup += "!SUP";
  EXPECT_NE(run({"typeset", sup + "AB!LIN;"}).find("error 31422"), std::string::npos);
  for (const std::string exp : {"0", "1.5"})
    EXPECT_NE(run({"typeset", "A!EXP" + exp + ";B!LIN;"}).find("error 30977"), std::string::npos) << exp;
  // Two lines are twice as high as one; an END cuts the text there.
  auto height = [](const std::string& out) {
    std::istringstream in(out);
    std::string word;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    in >> word >> x0 >> y0 >> x1 >> y1;
    return y1 - y0;
  };
  const std::string line = run({"typeset", "AB!LIN;"});
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "the result on one line: " << line;
  EXPECT_NE(line.find(" error 0\n"), std::string::npos) << line;
  const double one = height(line);
  EXPECT_GT(one, 0);
  EXPECT_NEAR(height(run({"typeset", "AB!LIN;CD!LIN;"})), 2 * one, 1e-6);
  EXPECT_EQ(height(run({"typeset", "AB!END;CD!LIN;"})), 0);
}

TEST(TextTypeset, RandomTextsEndWithoutACrash) {
  std::mt19937 rng(7);
  const char* pieces[] = {"A",      "bc",      "!LIN;", "!HOM2;", "!SUP",     "!SUB",   "!BAK3",  "!TAB4;",
                          "!SET2;", "!UND-2;", "!CEN;", "!BOT",   "!EXP0.3;", "!SCA2;", "!ADE65", "!PAT;",
                          "!END",   "!",       "!!",    "!USP",   "!usb",     "!X",     "9"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(1, 60);
  for (int i = 0; i < 40; ++i) {
    std::string t;
    for (std::size_t k = 0, n = count(rng); k < n; ++k) t += pieces[pick(rng)];
    EXPECT_NE(run({"typeset", t}).find("error"), std::string::npos) << t;
  }
}

}  // namespace
