#include "vmbase/zepaids.hpp"

#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

namespace vm {
namespace {

TEST(Fndlst, ExactEntryFirstThenUniqueBeginning) {
  // Entries of 8 characters.
  const std::string list = "&R      &RUN    &RETURN &S      &SET    ABC     ";
  struct Case {
    const char* word;
    int pos;
  };
  const Case cases[] = {
      {"&R", 1}, {"&r", 1}, {"&RU", 2},  {"&RUN", 2}, {"&RE", 3}, {"&S", 4}, {"&SE", 5},
      {"&", -1}, {"AB", 6}, {"ABCD", 0}, {"X", 0},    {"", 0},    {"  ", 0}, {"&RUN  ", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FNDLST(std::string_view(c.word), list, 8, 6), c.pos) << c.word;
  // The count limits the search; a short list is not read past its end.
  EXPECT_EQ(FNDLST("ABC", list, 8, 5), 0);
  EXPECT_EQ(FNDLST("ABC", std::string_view(list).substr(0, 40), 8, 6), 0);
  EXPECT_EQ(FNDLST("&R", list, 0, 6), 0);
}

TEST(Locqot, QuotedStrings) {
  struct Case {
    const char* line;
    int start;
    int first;
    int last;
    int status;
  };
  const Case cases[] = {
      {"a 'b c' d", 1, 3, 7, 0}, {"'it''s' x", 1, 1, 7, 0}, {"''", 1, 1, 2, 0},      {"x 'open", 1, 3, 7, -1},
      {"no quote", 1, 0, 0, 1},  {"'a' 'b'", 2, 3, 5, 0},   {"'a' 'b'", 4, 5, 7, 0}, {"'''", 1, 1, 3, -1},
  };
  for (const Case& c : cases) {
    int first = -1, last = -1, status = -9;
    const std::string s = c.line;
    LOCQOT(s, static_cast<int>(s.size()), c.start, first, last, status);
    EXPECT_EQ(status, c.status) << c.line;
    if (c.status != 1) {
      EXPECT_EQ(first, c.first) << c.line;
      EXPECT_EQ(last, c.last) << c.line;
    }
  }
}

TEST(Rplstr, ReplacesWithinTheField) {
  char line[12];
  FStr(line).assign("ab'cd'ef");
  int len = 8, status = -9;
  RPLSTR(line, len, 3, 6, "$$$00001", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(len, 12);
  EXPECT_EQ(std::string(line, 12), "ab$$$00001ef");
  // Would not fit: nothing changes.
  RPLSTR(line, len, 1, 1, "xyz", status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(len, 12);
  EXPECT_EQ(std::string(line, 12), "ab$$$00001ef");
  // A shorter text blank-pads behind the new end; a range outside the text fails.
  RPLSTR(line, len, 3, 10, "-", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(line, 12), "ab-ef       ");
  EXPECT_EQ(len, 5);
  for (auto [f, l] : {std::pair{0, 2}, std::pair{2, 9}, std::pair{4, 2}}) {
    RPLSTR(line, len, f, l, "z", status);
    EXPECT_EQ(status, -1) << f << "," << l;
  }
}

TEST(Wildcards, PatternsAndMatching) {
  EXPECT_EQ(chrvwdC("ABC"), 0);
  EXPECT_EQ(chrvwdC("A*"), 1);
  EXPECT_EQ(chrvwdC("?"), 1);
  struct Case {
    const char* name;
    const char* pattern;
    int result;
  };
  const Case cases[] = {
      {"ABC", "ABC", 0},
      {"ABC", "abc", 0},
      {"ABC", "A*", 0},
      {"ABC", "*C", 0},
      {"ABC", "A?C", 0},
      {"ABC", "*", 0},
      {"ABC", "A?", 1},
      {"ABC", "B*", 1},
      {"", "*", 0},
      {"", "?", 1},
      {"AXBXC", "A*B*C", 0},
      {"AB", "A*B*C", 1},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(chrmwdC(c.name, c.pattern), c.result) << c.name << " " << c.pattern;
}

TEST(Chrnum, Decimals) {
  struct Case {
    double v;
    int ndec;
    const char* text;
  };
  const Case cases[] = {{1.5, 2, "1.50"}, {0.004, 2, "0.00"}, {12345, 0, "12345"}, {-2.25, 1, "-2.2"}, {7, -3, "7"}};
  for (const Case& c : cases) {
    char out[16];
    int len = 0;
    CHRNUM(c.v, c.ndec, out, len);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(len)), c.text);
  }
  char small[3];
  int len = 0;
  CHRNUM(123456.0, 2, small, len);
  EXPECT_EQ(len, 3);
}

TEST(Usage, CommandAndContinuationLines) {
  base::testing::MessageCapture cap;
  MESCMD("&ECHO");
  USAGE("<&OFF | &ON>");
  USAGEC(" more");
  EXPECT_EQ(cap.text(), "Usage: &ECHO <&OFF | &ON>\n              more\n");
}

TEST(Echo, LinesGoToTheWatchFileAsTheyAre) {
  testkit::TempDir dir;
  const std::string watch = dir.path() + "/w.watch";
  base::testing::MessageCapture cap;
  int st = 1;
  MESWAT(2, CFStr(watch), st);
  ASSERT_EQ(st, 0);
  const std::string rec = "|> show %1% /& 100% <|";
  ECHLIN(rec, static_cast<int>(rec.size()));  // no template expansion
  ECHLIN("|>><<|   ", 0);                     // the text without trailing blanks
  ECHLIN("|>> abc <<|", 6);                   // only the first characters
  MESWAT(1, CFStr(""), st);
  EXPECT_EQ(testkit::slurp(watch), "|> show %1% /& 100% <|\n|>><<|\n|>> ab\n");
}

TEST(Echo, TimedWaitShowsItsTextUnlessBlank) {
  base::testing::MessageCapture cap;
  CMDTIM(" ", 0);
  cmdtimC("Please wait 50%", 15, 0);
  cmdtimC("abcdef", 3, -1);
  EXPECT_EQ(cap.text(), "Please wait 50%\nabc\n");
}

TEST(Echo, TakingBackTheLastRecordKeepsWhatFollowsIt) {
  testkit::TempDir dir;
  const std::string watch = dir.path() + "/w.watch";
  base::testing::MessageCapture cap;
  int st = 1;
  MESWAT(2, CFStr(watch), st);
  ASSERT_EQ(st, 0);
  ECHBAK();  // nothing recorded yet
  ECHLIN("|> first <|", 0);
  ECHLIN("|> mytool a b <|", 0);
  INFORM("found in ATOOL");
  ECHBAK();
  ECHLIN("|>* 1.5 2 *<|", 0);
  ECHBAK();
  ECHBAK();  // once per record: "first" stays
  EXPECT_EQ(testkit::slurp(watch), "|> first <|\nfound in ATOOL\n");
  ECHLIN("|> next <|", 0);
  EXPECT_EQ(testkit::slurp(watch), "|> first <|\nfound in ATOOL\n|> next <|\n");
  // Reopened for appending: a record of before the reopening is not taken.
  MESWAT(3, CFStr(watch), st);
  ASSERT_EQ(st, 0);
  ECHBAK();
  ECHLIN("|> more <|", 0);
  ECHBAK();
  INFORM("after");
  MESWAT(1, CFStr(""), st);
  EXPECT_EQ(testkit::slurp(watch), "|> first <|\nfound in ATOOL\n|> next <|\nafter\n");
  ECHBAK();  // no watch file open
  EXPECT_EQ(cap.text(), "|> first <|\n|> mytool a b <|\nfound in ATOOL\n|>* 1.5 2 *<|\n|> next <|\n|> more <|\nafter\n")
      << "the command line keeps every line";
}

TEST(Echo, MacroLanguageOutputLinesAreTakenAsTheyAre) {
  base::testing::MessageCapture cap;
  MERZEP("100% of %1% /& more   ", 0);
  MERZEP("abcdef", 3);
  MERZEP("", 0);
  EXPECT_EQ(cap.text(), "100% of %1% /& more\nabc\n\n");
}

TEST(CommandChannel, ClosedAndOpened) {
  CMOPEN();
  EXPECT_TRUE(command_channel_open());
  CMCLOS();
  EXPECT_FALSE(command_channel_open());
  CMCLOS();
  EXPECT_FALSE(command_channel_open());
  CMOPEN();
  EXPECT_TRUE(command_channel_open());
}

}  // namespace
}  // namespace vm
