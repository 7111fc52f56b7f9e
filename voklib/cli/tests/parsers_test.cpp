#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "line_source.hpp"
#include "vmbase/cliaids.hpp"

namespace {

using voktest::CliTest;
using voktest::LineSource;

constexpr int kEnd = vok::kEndOfInputStatus;

// The one message a call gave, or "" for none.
std::string only_message(const vm::base::testing::MessageCapture& m) {
  if (m.messages().empty()) return "";
  EXPECT_EQ(m.messages().size(), 1u) << m.text();
  EXPECT_EQ(m.messages().back().severity, vm::base::Severity::Nonftl);
  return m.messages().back().text;
}

struct IntCase {
  const char* line;
  int mode;
  int value;
  int status;
  const char* message;
};

TEST_F(CliTest, PrsintValuesDefaultsAndMessages) {
  const IntCase cases[] = {
      {"42", 0, 42, 0, ""},
      {"-7", 1, -7, 0, ""},
      {"2.7", 0, 2, 0, "Integer value expected -- truncating"},
      {"-2.5", 0, -2, 0, "Integer value expected -- truncating"},
      {"5.e9", 0, 0, 0, "Integer value expected -- truncating"},
      {"2147483648", 0, -99, -1, "Integer overflow."},
      {"-2147483649", 0, -99, -1, "Integer overflow."},
      {"abc", 0, -99, -1, "Integer value expected."},
      {"'12'", 0, -99, -1, "Integer value expected."},
      {",", 0, -99, -1, "Integer value expected."},
      {",", 2, 0, 0, ""},
      {"", 0, -99, -1, "Integer value expected."},
      {"", 2, -99, -1, "Integer value expected."},
  };
  for (const IntCase& c : cases) {
    SetUp();
    messages.clear();
    LineSource src({c.line});
    int value = -99, status = 99;
    vok::PRSINT(c.mode, value, status);
    EXPECT_EQ(value, c.value) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(only_message(messages), c.message) << c.line;
  }
}

TEST_F(CliTest, DefaultsOnEmptyTokensOfOneLine) {
  LineSource src({",5", ",5"});
  int v = -1, st = -1;
  vok::PRSINT(3, v, st);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(st, 0);
  vok::PRSINT(3, v, st);
  EXPECT_EQ(v, 5);
  vok::PRSINT(0, v, st);  // same line again, without defaults
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(messages.contains("Integer value expected."));
  vok::PRSINT(1, v, st);
  EXPECT_EQ(v, 5);
}

TEST_F(CliTest, EndOfInputIsSilent) {
  LineSource src;
  int iv = 0, st = 0, code = 0, len = 0;
  double dv = 0;
  char text[8];
  vok::PRSINT(0, iv, st);
  EXPECT_EQ(st, kEnd);
  vok::PRSDBL(1, dv, st);
  EXPECT_EQ(st, kEnd);
  vok::PRSSTR(0, text, 8, len, st);
  EXPECT_EQ(st, kEnd);
  vok::PRSTOK(0, code, st);
  EXPECT_EQ(st, kEnd);
  EXPECT_EQ(code, vok::tok::kEndOfInput);
  vok::PRSEOL(st);
  EXPECT_EQ(st, kEnd);
  vok::PRSPEK(0, code, st);
  EXPECT_EQ(st, kEnd);
  EXPECT_EQ(code, vok::tok::kEndOfInput);
  vok::PRSLOK(0, code, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(code, vok::tok::kEndOfInput);
  EXPECT_TRUE(messages.messages().empty()) << messages.text();
}

TEST_F(CliTest, RealParsers) {
  LineSource src({"2.5 7 x,,1e300 1e300"});
  double d = -1;
  float f = -1;
  int st = -1;
  vok::PRSDBL(0, d, st);
  EXPECT_EQ(d, 2.5);
  vok::PRSRL(1, f, st);
  EXPECT_EQ(f, 7.0f);
  vok::PRSRL(1, f, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(only_message(messages), "Real value expected.");
  messages.clear();
  vok::PRSDBL(3, d, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, 0.0);
  vok::PRSRL(1, f, st);  // beyond single precision: converted as it is
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::isinf(f) && f > 0);
  EXPECT_TRUE(messages.messages().empty()) << messages.text();
  vok::PRSDBL(1, d, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, 1e300);
}

TEST_F(CliTest, HeldTokenIsDroppedByANewCommand) {
  LineSource src({"5 6", "7"});
  double d = 0;
  float f = 0;
  int st = 0, kind = 0;
  vok::PRSDBL(0, d, st);
  vok::PRSPEK(1, kind, st);
  EXPECT_EQ(kind, vok::tok::kInteger);
  vok::PRSRL(2, f, st);  // mode 2: new command, the held 6 is dropped
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(src.left(), 0u);
}

TEST_F(CliTest, PrsstrReturnsTextsAsWritten) {
  LineSource src({"featureclass 'Road lines' 5. # abcdefgh , ,"});
  char text[16];
  int len = 0, st = 0;
  auto next = [&](int mode) {
    vok::PRSSTR(mode, text, 16, len, st);
    return std::string(text, static_cast<std::size_t>(std::max(len, 0)));
  };
  EXPECT_EQ(next(0), "featureclass");
  EXPECT_EQ(next(1), "Road lines");
  EXPECT_EQ(next(1), "5.");
  EXPECT_EQ(next(1), "#");
  char small[4];
  vok::PRSSTR(1, small, 4, len, st);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(std::string(small, 4), "abcd");
  EXPECT_EQ(next(3), " ");
  EXPECT_EQ(len, 1);
  EXPECT_EQ(next(1), "");
  EXPECT_EQ(st, -1);
  EXPECT_EQ(only_message(messages), "Character string expected.");
  EXPECT_EQ(std::string(text, 16), std::string(16, ' '));
}

TEST_F(CliTest, PrstokCodes) {
  LineSource src({"FEAT 5 fa 'x' #,,q", "EXPORT"});
  int code = 0, st = 0;
  struct Want {
    int code;
    int status;
    const char* message;
  };
  const Want want[] = {{201, 0, ""},
                       {0, -1, "Literal token expected."},
                       {0, 0, "fa is ambiguous"},
                       {1000, 0, ""},
                       {1003, 0, ""},
                       {-1, 0, ""},
                       {0, 0, ""},
                       {9999, 0, ""}};
  int mode = 0;
  for (const Want& w : want) {
    messages.clear();
    vok::PRSTOK(mode, code, st);
    mode = 1;
    EXPECT_EQ(code, w.code);
    EXPECT_EQ(st, w.status);
    EXPECT_EQ(only_message(messages), w.message);
  }
  vok::PRSTOK(10, code, st);
  EXPECT_EQ(code, 1);
}

TEST_F(CliTest, PeeksHoldTheToken) {
  LineSource src({"FEAT roads", "w"});
  int kind = 0, st = 0, code = 0;
  vok::PRSPEK(0, kind, st);
  EXPECT_EQ(kind, 201);
  vok::PRSPEK(1, kind, st);
  EXPECT_EQ(kind, 201);
  vok::PRSTOK(1, code, st);
  EXPECT_EQ(code, 201);
  vok::PRSLKT(1, kind, vm::FStr(), code, st);
  EXPECT_EQ(code, 5);  // the length is not limited by the caller's text
  char text[8];
  int len = 0;
  vok::PRSSTR(1, text, 8, len, st);
  EXPECT_EQ(std::string(text, 5), "roads");
  // At the end of line the peek holds 9999: PRSEOL succeeds and a value
  // parser complains, neither reading a new line.
  vok::PRSPEK(1, kind, st);
  EXPECT_EQ(kind, vok::tok::kEndOfLine);
  vok::PRSEOL(st);
  EXPECT_EQ(st, 0);
  vok::PRSPEK(1, kind, st);
  EXPECT_EQ(kind, vok::tok::kEndOfLine);
  int v = 0;
  vok::PRSINT(1, v, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(src.left(), 1u);
  vok::PRSLKT(1, kind, text, len, st);
  EXPECT_EQ(kind, vok::tok::kEndOfLine);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(std::string(text, 8), std::string(8, ' '));
  // A new command reads on.
  vok::PRSPEK(0, kind, st);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(src.left(), 0u);
}

TEST_F(CliTest, PrsbakAndPrsskp) {
  LineSource src({"5 6"});
  int v = 0, st = 0;
  vok::PRSINT(0, v, st);
  vok::PRSBAK();
  vok::PRSINT(1, v, st);
  EXPECT_EQ(v, 5);
  int kind = 0;
  vok::PRSPEK(1, kind, st);
  vok::PRSSKP();
  vok::PRSEOL(st);
  EXPECT_EQ(st, 0);
}

TEST_F(CliTest, PrslokClassifiesUnknownWords) {
  struct Case {
    const char* word;
    int kind;
  };
  const Case cases[] = {{"x:", 1006},   {"L:", 1006}, {"45:30", 1004}, {"45d", 1005},
                        {"1.5R", 1005}, {"q", 0},     {"FEAT", 201},   {"5", 1001}};
  for (const Case& c : cases) {
    SetUp();
    LineSource src({c.word});
    int kind = -5, st = -5;
    vok::PRSLOK(0, kind, st);
    EXPECT_EQ(kind, c.kind) << c.word;
    EXPECT_EQ(st, 0);
    EXPECT_EQ(vok::prscmn.kind, c.kind) << c.word;
  }
}

TEST_F(CliTest, PrseolAndRestOfLine) {
  LineSource src({"q r x  y", "more text \\", "and more"});
  int code = 0, st = 0, len = 0, kind = 0;
  char rest[32];
  vok::PRSTOK(0, code, st);
  vok::PRSEOL(st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(only_message(messages), "End of line expected.");
  // r was consumed by PRSEOL; peek x and take the rest from it.
  vok::PRSPEK(1, kind, st);
  vok::PRSRST(1, rest, 32, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(len)), "x  y");
  EXPECT_EQ(vok::prscmn.kind, vok::tok::kEndOfLine);
  messages.clear();
  vok::PRSRST(1, rest, 32, len, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(only_message(messages), "End of line encountered.");
  // The line is used up: a scan in continue mode reports end of line.
  vok::PRSEOL(st);
  EXPECT_EQ(st, 0);
  // Mode 0 reads a whole new line, joining continuations.
  vok::PRSRST(0, rest, 32, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(len)), "more text and more");
  EXPECT_EQ(vm::base::current_prompt(), "/");
}

TEST_F(CliTest, RestOfLineFromTheCurrentPosition) {
  LineSource src({"q w x y", "z"});
  int code = 0, st = 0, len = 0;
  char rest[8];
  vok::PRSTOK(0, code, st);
  vok::PRSTOK(1, code, st);
  vok::PRSRST(1, rest, 8, len, st);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(len)), "x y");
  // After an end of line (position 0) the rest in mode 1 is a new line.
  vok::PRSTOK(1, code, st);
  EXPECT_EQ(code, vok::tok::kEndOfLine);
  vok::PRSRST(1, rest, 8, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(len)), "z");
}

// The macro language's prompt and end-of-input entries, recorded.
struct PromptLog {
  std::vector<std::string> prompts;
  std::vector<std::string> eof_texts;
  static PromptLog*& self() {
    static PromptLog* p = nullptr;
    return p;
  }
};

class PromptedListTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    PromptLog::self() = &log_;
    vm::BASE_Call().set<vm::ZepprmFn>(vm::kZepprmSlot,
                                      [](vm::CFStr p) { PromptLog::self()->prompts.emplace_back(p.trimmed()); });
    vm::BASE_Call().set<vm::ZepeofFn>(vm::kZepeofSlot,
                                      [](vm::CFStr t) { PromptLog::self()->eof_texts.emplace_back(t.trimmed()); });
    vm::BASE_Call().set<vm::ZepchsFn>(vm::kZepchsSlot,
                                      [](const int& n, vm::FStr t) { t.assign(n == 5006 ? "<eof>" : "?"); });
  }
  void TearDown() override {
    for (int slot : {vm::kZepprmSlot, vm::kZepeofSlot, vm::kZepchsSlot}) vm::BASE_Call().clear(slot);
    PromptLog::self() = nullptr;
    CliTest::TearDown();
  }
  PromptLog log_;
};

TEST_F(PromptedListTest, PromptsAgainForAMissingValue) {
  LineSource src({"1 2", "3"});
  const int kinds[] = {1, 1, 1};
  std::int32_t values[3] = {9, 9, 9};
  int st = -5;
  vok::PRSSET(3, "First SecondThird ", 6, kinds, values, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], 3);
  EXPECT_EQ(log_.prompts, (std::vector<std::string>{"First", "Third", ""}));
  EXPECT_EQ(log_.eof_texts, (std::vector<std::string>{"\x01", "<eof>"}));
}

TEST_F(PromptedListTest, RealsWordsAndTheEnd) {
  LineSource src({"4 2.5"});
  const int kinds[] = {1, 2};
  std::int32_t values[2] = {};
  int st = -5;
  vok::PRSSET(2, "AB", 1, kinds, values, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(std::bit_cast<float>(values[1]), 2.5f);

  // An empty first line reads nothing.
  LineSource empty({""});
  vok::PRSSET(2, "AB", 1, kinds, values, st);
  EXPECT_EQ(st, -1);

  // A word is prompted again; input ending after a value still succeeds.
  LineSource words({"q", "6"});
  vok::PRSSET(2, "AB", 1, kinds, values, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(values[0], 6);
  EXPECT_EQ(values[1], 0);

  // The macro language's end-of-input text ends the list.
  LineSource ended({"\x01"});
  vok::PRSSET(2, "AB", 1, kinds, values, st);
  EXPECT_EQ(st, -1);
}

TEST_F(PromptedListTest, TextItems) {
  LineSource src({"5 'two words' 7"});
  const int kinds[] = {3, 3, 1};
  std::int32_t values[3] = {};
  char strings[3 * 12];
  std::memset(strings, '*', sizeof strings);
  int st = -5;
  vok::PRSSET2(3, "abc", 1, kinds, values, vm::FStr(strings, sizeof strings), 12, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(strings, 12), "5           ");
  EXPECT_EQ(std::string(strings + 12, 12), "two words   ");
  EXPECT_EQ(values[2], 7);
}

TEST_F(CliTest, ParserBindings) {
  LineSource src({"abcdef 12 FEAT " + std::string(100, 'z'), "x y"});
  char buf[4];
  int len = 0, v = 0, code = 0, kind = 0;
  EXPECT_EQ(vok::prsstrC(0, buf, 4, &len), 0);
  EXPECT_EQ(len, 3);
  EXPECT_STREQ(buf, "abc");  // the NUL fits inside the buffer
  EXPECT_EQ(vok::prsintC(1, &v), 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(vok::peekkindC(1, &kind), 0);
  EXPECT_EQ(kind, 201);
  EXPECT_EQ(vok::prstokC(1, &code), 0);
  EXPECT_EQ(code, 201);
  char peek[81];
  EXPECT_EQ(vok::peektokC(1, &kind, peek, &len), 0);
  EXPECT_EQ(std::string(peek), std::string(80, 'z'));
  EXPECT_EQ(len, 80);
  vok::prsskpC();
  EXPECT_EQ(vok::prseolC(), 0);
  char rest[16];
  EXPECT_EQ(vok::prsrstC(0, rest, 16, &len), 0);
  EXPECT_STREQ(rest, "x y");
  EXPECT_EQ(vok::prspshC(1, 2, 3), 9997);
  double d = 0;
  EXPECT_EQ(vok::prsdblC(0, &d), kEnd);
}

}  // namespace
