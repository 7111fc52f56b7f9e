// The function evaluator, the dispatch of the function table and the
// functions, the string-list store and the QUERY question.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "win32/kernel.hpp"
#include "functions.hpp"
#include "zep/nametab.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/symbols.hpp"
#include "zep/workers.hpp"

namespace zep {
namespace {

using Functions = testing::Kernel;

// Turns each mark @{n:text} into n copies of text and copies everything between the marks as it
// is, so "a@{3:xy}b" becomes "axyxyxyb". The repeated text may be empty but can hold no closing
// brace, because the pattern stops at the first one.
std::string repeat_marks(const std::string& s) {
  static const std::regex rep(R"(@\{(\d+):([^}]*)\})");
  std::string out;
  std::sregex_iterator it(s.begin(), s.end(), rep), end;
  std::size_t last = 0;
  for (; it != end; ++it) {
    out += s.substr(last, static_cast<std::size_t>(it->position()) - last);
    for (int k = 0, n = std::stoi((*it)[1]); k < n; ++k) out += (*it)[2];
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return out + s.substr(last);
}

// The shown lines and the expected ones both pass through here, so the case table cannot tell
// apart results that differ only in what is trimmed at the end.
std::string rtrim(std::string_view s) { return vm::base::trim_end(s); }

// The lines the program shows for the messages captured, as the standard
// output shows them.
std::vector<std::string> shown(const vm::base::testing::MessageCapture& cap) {
  std::vector<std::string> lines;
  for (const vm::base::Message& m : cap.messages()) {
    const char* prefix = m.severity == vm::base::Severity::Warn     ? "Warning: "
                         : m.severity == vm::base::Severity::Inform ? ""
                                                                    : "Error: ";
    // An empty message is an empty line on the screen.
    if (m.text.empty()) lines.push_back(rtrim(prefix));
    std::istringstream in(m.text);
    // The prefix belongs to the first line of a message only: an error "a\nb" is shown as "Error:
    // a" and then "b". For an empty text getline gives no line at all, which is why that case is
    // handled before the loop.
    std::string l;
    while (std::getline(in, l)) lines.push_back(rtrim(prefix + l)), prefix = "";
  }
  return lines;
}

// Answers that there is no line to read, so a function that asks at the terminal gets an end of
// input instead of waiting for the person running the tests.
bool no_terminal(std::string&) { return false; }

// One line to expand and what it must show. A case counts as refused until the reader meets a "= "
// line for it, and at is the line number in the case file, counted from 1, for the failure texts.
struct Case {
  std::string line;
  std::vector<std::string> expected;  // as shown, the expanded line last
  bool refused = true;
  int at = 0;
};

std::vector<Case> read_cases() {
  std::ifstream f(std::string(VOK_SOURCE_DIR) + "/tests/data/expand_cases.txt");
  std::vector<Case> cases;
  std::string l;
  // The count goes up for lines that are skipped too, so it agrees with the line number an editor
  // shows.
  for (int n = 1; std::getline(f, l); ++n) {
    if (l.rfind("> ", 0) == 0) {
      // A "> " line opens a case, and the "! " and "= " lines after it belong to that case. Other
      // lines, and expectations before the first case, are passed over.
      cases.push_back({repeat_marks(l.substr(2)), {}, true, n});
    } else if (!cases.empty() && (l.rfind("! ", 0) == 0 || l.rfind("= ", 0) == 0)) {
      cases.back().expected.push_back(rtrim(repeat_marks(l.substr(2))));
      // Only a "= " line says that the expansion succeeds; a case with nothing but "! " lines
      // expects a refusal.
      if (l[0] == '=') cases.back().refused = false;
    }
  }
  return cases;
}

// The case table runs in a scratch directory holding a copy of the files of
// tests/data/case_files; every line starts from them as they are.
class CaseTable : public testing::FileKernel {
 protected:
  // Empties the directory before copying, so a file that one case writes, changes or deletes
  // cannot alter the result of the next.
  void files() {
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    std::filesystem::copy(std::string(VOK_SOURCE_DIR) + "/tests/data/case_files", dir_,
                          std::filesystem::copy_options::recursive);
  }
};

TEST_F(CaseTable, EveryLineOfTheCaseTableExpandsAsWritten) {
  const std::vector<Case> cases = read_cases();
  // A case file that cannot be opened gives an empty table, and the loop below would then pass
  // without testing anything.
  ASSERT_GT(cases.size(), 200u);
  set_terminal_reader(&no_terminal);
  for (const Case& c : cases) {
    // The fixture has already started the kernel, and each turn of the loop leaves one running, so
    // the release comes before the new start. The last one is released by the fixture's TearDown.
    ZEPRLS(false);
    files();
    zep_record_init();
    ZEPINI();
    // A capture of its own for each case keeps the messages of earlier lines out of the
    // comparison.
    vm::base::testing::MessageCapture cap;
    std::string out;
    const bool ok = text_expand(c.line, out);
    std::vector<std::string> got = shown(cap);
    // The expanded line goes in after the messages, which is why the case file must write its "= "
    // line last.
    if (ok) got.push_back(rtrim(out));
    EXPECT_EQ(ok, !c.refused) << "line " << c.at << ": " << c.line;
    EXPECT_EQ(got, c.expected) << "line " << c.at << ": " << c.line;
  }
  // The reader is shared by the whole program; left in place, it would also answer for the tests
  // that follow.
  set_terminal_reader(nullptr);
}

TEST_F(Functions, EveryFunctionOfTheTableIsInTheCaseTable) {
  std::string all;
  // All the lines are joined into one text, so a single search for the opening bracket and the
  // name covers the whole table. Codes without a name are skipped below.
  for (const Case& c : read_cases()) all += c.line + "\n";
  for (int code = 1; code <= 100; ++code) {
    char name[12];
    FUNNAM(code, name);
    const std::string n = vm::CFStr(name).str();
    if (n.empty()) continue;
    EXPECT_NE(all.find("[" + n), std::string::npos) << n;
  }
}

// The dispatcher's rows of workers name the function the code stands for.
TEST_F(Functions, EveryWorkerRowNamesItsFunction) {
  for (const auto& [code, name] : zep_worker_function_names()) {
    char table[12];
    FUNNAM(code, table);
    EXPECT_EQ(vm::CFStr(table).str(), name) << code;
  }
}

// ---- scratch lists ----------------------------------------------------------

TEST(ScratchLists, BlocksAreFreedTogetherAndAFailureLeavesTheListAsItWas) {
  ScratchList list;
  // A request for no bytes still gives a block of its own, with a readable terminating null, and
  // it counts as one of the two blocks below.
  char* one = scratch_alloc(list, 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one[0], '\0');
  char* copy = scratch_strdup(list, "abc");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "abc");
  EXPECT_EQ(scratch_count(list), 2u);
  ::zep::testing::scratch_fail_after(0);
  // With the failure count at 0 the very next request fails. Both refusals return null and add
  // nothing to the list, so the count stays at 2.
  EXPECT_EQ(scratch_alloc(list, 10), nullptr);
  EXPECT_EQ(scratch_strdup(list, "x"), nullptr);
  ::zep::testing::scratch_fail_after(-1);
  EXPECT_EQ(scratch_count(list), 2u);
  scratch_free(list);
  EXPECT_EQ(scratch_count(list), 0u);
  // Freeing an empty list is allowed, and the list can be filled again afterwards.
  scratch_free(list);
  EXPECT_EQ(scratch_count(list), 0u);
  ASSERT_NE(scratch_strdup(list, "again"), nullptr);
  EXPECT_EQ(scratch_count(list), 1u);
}

// ---- tokenizer --------------------------------------------------------------

TEST(Tokenizer, TokensByKindWithQuotesKeptOrStripped) {
  struct Row {
    const char* text;
    Quotes quotes;
    Extent extent;
    std::vector<std::pair<int, std::string>> tokens;
  };
  // An apostrophe that is never closed starts a word of its own and stays in it, as in "ab'cd".
  // Runs of blanks or of commas are one token each. With strip, the outer quotes go and a doubled
  // apostrophe becomes one, so 'it''s' gives it's; with whole, the rest of the text is one word,
  // blanks included.
  const std::vector<Row> rows = {
      {"ab'cd", Quotes::keep, Extent::single, {{TK_WORD, "ab"}, {TK_WORD, "'cd"}}},
      {"a  ,,'x y' \x01z\x02",
       Quotes::keep,
       Extent::single,
       {{TK_WORD, "a"},
        {TK_BLANK, "  "},
        {TK_COMMA, ",,"},
        {TK_WORD, "'x y'"},
        {TK_BLANK, " "},
        {TK_OPEN, "\x01"},
        {TK_WORD, "z"},
        {TK_CLOSE, "\x02"}}},
      {"'it''s' 'a'", Quotes::strip, Extent::single, {{TK_WORD, "it's"}, {TK_BLANK, " "}, {TK_WORD, "a"}}},
      {"'it''s' 'a'", Quotes::keep, Extent::whole, {{TK_WORD, "'it''s' 'a'"}}},
      {"x 'y z' w", Quotes::strip, Extent::whole, {{TK_WORD, "x y z w"}}},
      {"\t \t", Quotes::keep, Extent::single, {{TK_BLANK, "\t \t"}}},
  };
  for (const Row& r : rows) {
    // The token carries the scan position from one call to the next, so every row needs a fresh
    // one.
    ZepToken t;
    std::vector<std::pair<int, std::string>> got;
    for (;;) {
      ASSERT_TRUE(zep_scan_token(r.text, t, r.quotes, r.extent)) << r.text;
      if (t.kind == TK_END) break;
      got.emplace_back(t.kind, t.text);
      // A whole extent takes the rest of the text in one call, so there is nothing more to scan.
      if (r.extent == Extent::whole) break;
    }
    EXPECT_EQ(got, r.tokens) << r.text;
  }
  ZepToken t;
  t.position = 2;
  EXPECT_FALSE(zep_scan_token("x \x01", t, Quotes::keep, Extent::single));
  EXPECT_EQ(t.error, EVAL_BAD_TOKEN);
}

TEST(Tokenizer, DirectiveWordsSkipBlankAndCommaRuns) {
  const std::string line = "&IF  , %x% ,'a b'";
  // Positions count from 1, and each call moves pos past the word it returned. Kind 2 is a word
  // and kind 1 the end of the line.
  int pos = 1, len = 0, kind = 0;
  char tok[16];
  std::vector<std::string> words;
  for (;;) {
    zep_next_token(line, static_cast<int>(line.size()), pos, tok, len, kind);
    if (kind == 1) break;
    EXPECT_EQ(kind, 2);
    words.emplace_back(tok, static_cast<std::size_t>(len));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"&IF", "%x%", "'a b'"}));
  pos = 1;
  // The three characters of &IF do not fit a field of two: the call fills the field, gives the
  // length 2 and reports the cut as kind 5.
  zep_next_token(line, static_cast<int>(line.size()), pos, vm::FStr(tok, 2), len, kind);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(len, 2);
}

// ---- the evaluator ------------------------------------------------------------

std::string expand_raw(const std::string& line, int& status, int capacity = 1024) {
  std::string buf(static_cast<std::size_t>(capacity), ' ');
  buf.replace(0, std::min(line.size(), buf.size()), line.substr(0, buf.size()));
  int len = static_cast<int>(std::min<std::size_t>(line.size(), buf.size()));
  zep_expand_line(status, vm::FStr(buf.data(), capacity), len, capacity);
  return buf.substr(0, static_cast<std::size_t>(len));
}

TEST_F(Functions, LongerBracketStringsAreMatchedByteAfterByte) {
  zep_set_brackets("<<", 2, ">>", 2);
  int st = 0;
  EXPECT_EQ(expand_raw("a <<LENGTH xyz>> b", st), "a 3 b");
  EXPECT_EQ(st, 0);
  // A single < is ordinary text, both outside the brackets and inside the argument, where a<b
  // counts as three characters.
  EXPECT_EQ(expand_raw("a < b <<LENGTH a<b>> c", st), "a < b 3 c");
  EXPECT_EQ(expand_raw("[LENGTH x]", st), "[LENGTH x]");
  // The other tests write their lines with single square brackets, so these have to be put back.
  zep_set_brackets("[", 1, "]", 1);
}

TEST_F(Functions, ALineWithoutBracketsComesBackAsItCame) {
  // The status starts at a value other than 0 to show that the call sets it even when there is
  // nothing to evaluate.
  int st = 7;
  EXPECT_EQ(expand_raw("abc $$$00001 def", st), "abc $$$00001 def");
  EXPECT_EQ(st, 0);
}

TEST_F(Functions, AnExpansionLongerThanTheLineIsCutWithAWarning) {
  int st = 0;
  // Each of the three a's becomes eight b's, which makes 24, and "x " in front makes 26. The line
  // has room for 24, so 22 b's remain; the cut is a warning, and the status stays 0.
  const std::string out = expand_raw("x [SUBST aaa a bbbbbbbb]", st, 24);
  EXPECT_EQ(out, "x " + std::string(22, 'b'));
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap_.contains("Evaluated line has been truncated."));
}

TEST_F(Functions, AScratchBlockThatCannotBeHadRefusesTheLine) {
  int st = 0;
  ::zep::testing::scratch_fail_after(2);
  // Two scratch requests succeed and a later one fails in the middle of the evaluation. The whole
  // line is given up then, including the plain text after the bracket.
  const std::string out = expand_raw("[LENGTH abc] def", st);
  ::zep::testing::scratch_fail_after(-1);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(cap_.contains("Out of memory at token")) << text();
}

// A function that expands a line of its own while it is evaluated.
std::string nested(std::vector<std::string>& args, int& status) {
  int st = 0;
  std::string r = expand_raw(args[0].empty() ? "[LENGTH abcd]" : "[NULL " + args[0] + "]", st);
  status = st == 0 ? 0 : 99;
  return r;
}

TEST_F(Functions, ANestedExpansionKeepsTheOuterTokenAndLine) {
  set_function_handler(9, &nested);
  int st = 0;
  // The inner line gives 4 for "abcd". The text, the second function and the comma after it still
  // come out right, which they would not if the inner expansion had overwritten the outer line or
  // its current token.
  EXPECT_EQ(expand_raw("[NULL] x [LENGTH ab], y", st), "4 x 2, y");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(zep_level_depth(), 0);
  clear_function_handlers();
}

// Each call expands a line that calls it again, so only the evaluator's limit on nesting ends the
// recursion.
std::string nest_again(std::vector<std::string>&, int& status) {
  int st = 0;
  const std::string r = expand_raw("[NULL]", st);
  status = st == 0 ? 0 : 99;
  return r;
}

TEST_F(Functions, TheTwentyFirstNestedLevelIsRefused) {
  set_function_handler(9, &nest_again);
  int st = 0;
  // The refusal at the deepest level travels up through the handlers as 99, and the outermost line
  // comes back empty with status 2.
  EXPECT_EQ(expand_raw("a [NULL] b", st), "");
  EXPECT_EQ(st, 2);
  EXPECT_EQ(zep_level_depth(), 0);
  EXPECT_TRUE(cap_.contains("Out of memory at token")) << text();
  clear_function_handlers();
  // The levels are usable again afterwards.
  EXPECT_EQ(expand_raw("[LENGTH ab]", st), "2");
}

// Needs no return value, because FATAL does not come back: the fixture's trap turns the end of the
// program into an exception.
std::string end_program(std::vector<std::string>&, int&) { vm::FATAL("Ends here"); }

TEST_F(Functions, AProgramEndInsideAFunctionLeavesNoLevelOpen) {
  set_function_handler(9, &end_program);
  int st = 0;
  EXPECT_THROW(expand_raw("[NULL]", st), vm::base::ProcessExit);
  // The exception passes straight through the evaluator, so its level has to be closed while the
  // stack unwinds and not only on the normal way out.
  EXPECT_EQ(zep_level_depth(), 0);
  clear_function_handlers();
}

// ---- dispatch ---------------------------------------------------------------

int g_status = 0;
// A handler gets nothing but the arguments and the status, so the test hands over the status it
// wants through g_status.
std::string fail_with(std::vector<std::string>&, int& status) {
  status = g_status;
  return "";
}

TEST_F(Functions, EveryFailingStatusHasItsMessage) {
  // A null message means that the failure shows nothing at all; usage says whether further lines
  // follow the error line.
  struct Row {
    int status;
    const char* message;
    bool usage;
  };
  // Where a message names an argument, it is one of the two in the line below: b for status 2 and
  // a for status -10.
  const std::vector<Row> rows = {
      {2, "Argument  >> b <<  invalid, function LENGTH", true},
      {5, "Invalid number of arguments, function LENGTH", true},
      {98, "Error evaluating function LENGTH", true},
      {99, nullptr, false},
      {-3, nullptr, false},
      {-1, "Result too long, function LENGTH", false},
      {-5, "Unknown [READ] error", false},
      {-6, "Numeric overflow occurred during evaluation of function LENGTH", false},
      {-7, "Invalid numeric argument, function LENGTH", true},
      {-8, "Problem in executing TASK function", false},
      {-10, "Error finding program file a in function TASK", false},
      {-104, "Unknown error in function LENGTH", true},
  };
  set_function_handler(2, &fail_with);
  for (const Row& r : rows) {
    g_status = r.status;
    vm::base::testing::MessageCapture cap;
    int st = 0;
    EXPECT_EQ(expand_raw("[LENGTH a b]", st), "");
    // Whatever status the function gives, the caller of the expander sees only 2; the difference
    // is in the messages.
    EXPECT_EQ(st, 2);
    const std::vector<std::string> lines = shown(cap);
    if (!r.message) {
      EXPECT_TRUE(lines.empty()) << r.status;
      continue;
    }
    ASSERT_FALSE(lines.empty()) << r.status;
    EXPECT_EQ(lines[0], std::string("Error: ZEP ERROR - ") + r.message);
    EXPECT_EQ(lines.size() > 1, r.usage) << r.status;
  }
  clear_function_handlers();
}

TEST(Quoting, ApostrophesAreDoubledAndTheRoomIsChecked) {
  int st = 0;
  EXPECT_EQ(zep_quote("it's", 1024, st), "'it''s'");
  EXPECT_EQ(st, 0);
  // The room includes the two enclosing quotes, so 6 leaves four characters of text, and -1
  // reports the cut.
  EXPECT_EQ(zep_quote("abcdef", 6, st), "'abcd'");
  EXPECT_EQ(st, -1);
  // A cut text gives up one character for every apostrophe of the whole
  // text, even one beyond the cut.
  EXPECT_EQ(zep_quote("abcd'", 6, st), "'abc'");
  EXPECT_EQ(st, -1);
  // The room of 6 less the two quotes and one apostrophe leaves three characters, a, ' and b;
  // doubling the apostrophe then fills the room exactly.
  EXPECT_EQ(zep_quote("a'bcdef", 6, st), "'a''b'");
  EXPECT_EQ(st, -1);
  // A room of 2 holds the quotes and nothing between them, which has a status of its own.
  zep_quote("a", 2, st);
  EXPECT_EQ(st, -2);
}

TEST(ArgumentForms, SeparatorsAndEmptyResults) {
  const std::vector<ZepNode> t = {{" ", TK_BLANK}, {"a", TK_WORD}, {",", TK_COMMA}, {"b", TK_WORD},
                                  {" ", TK_BLANK}, {"", TK_WORD},  {" ", TK_BLANK}, {",,", TK_COMMA}};
  // As a list, blanks and commas both separate, a run of them separates once, and an empty word
  // still counts as an argument.
  EXPECT_EQ(zep_split_args(t, ArgForm::list), (std::vector<std::string>{"a", "b", ""}));
  // Here only blanks separate, so a comma is text and joins its neighbours to "a,b".
  EXPECT_EQ(zep_split_args(t, ArgForm::blanks), (std::vector<std::string>{"a,b", "", ",,"}));
  EXPECT_EQ(zep_split_args(t, ArgForm::whole), (std::vector<std::string>{"a,b  ,,"}));
  // Without any tokens the whole form still gives one empty argument, while the list form gives
  // none.
  EXPECT_EQ(zep_split_args({}, ArgForm::whole), (std::vector<std::string>{""}));
  EXPECT_TRUE(zep_split_args({}, ArgForm::list).empty());
}

// ---- functions with outside state --------------------------------------------

TEST_F(Functions, ValueFallsBackOnTheEnvironmentAndVariableDoesNot) {
  ::setenv("ZEP_TEST_ONLY_ENV", "from env", 1);
  std::string out;
  ASSERT_TRUE(text_expand("[VALUE ZEP_TEST_ONLY_ENV]|[VARIABLE ZEP_TEST_ONLY_ENV]", out));
  EXPECT_EQ(out, "from env|.FALSE.");
  // This has to come before the SYMSET below, since it shows the answer for a name that is not
  // set.
  ASSERT_TRUE(text_expand("[VARIABLE .g]", out));
  EXPECT_EQ(out, ".FALSE.");
  SYMSET(".g", "v", 1);
  // The variable is set as .g and read as .G, so the case of a name does not matter.
  ASSERT_TRUE(text_expand("[VARIABLE .g] [VALUE .G]", out));
  EXPECT_EQ(out, ".TRUE. v");
  ::unsetenv("ZEP_TEST_ONLY_ENV");
}

TEST_F(Functions, AccessTakesTheModeWordOnEitherSide) {
  ::testkit::TempDir dir;
  const std::string f = dir.file("f.txt");
  ::testkit::spit(f, "x");
  std::string a, b;
  ASSERT_TRUE(text_expand("[ACCESS -W " + f + "] [ACCESS " + f + " -W] [ACCESS " + f + " -E]", a));
  EXPECT_EQ(a, ".TRUE. .TRUE. .FALSE.");
}

// The system word, the Windows layer's build and version, the processor and
// the computer's name, "Unknown" without one.
TEST_F(Functions, TheOperatingSystemTextHasItsShape) {
  win32::OSVERSIONINFOA v{};
  // GetVersionExA requires the caller to fill in the size of the structure first and fails without
  // it.
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(win32::GetVersionExA(&v));
  const std::string version = "Windows_NT," + std::to_string(v.dwBuildNumber) + "," + std::to_string(v.dwMajorVersion) +
                              "." + std::to_string(v.dwMinorVersion) + ",";
  const char* was = std::getenv("COMPUTERNAME");
  // The value is copied because the pointer from getenv may no longer be good once the variable is
  // changed.
  const std::string saved = was ? was : "";
  char os[1024];
  ::setenv("COMPUTERNAME", "station7", 1);
  zep_show_os(os);
  const std::string named = vm::CFStr(os).str();
  ::unsetenv("COMPUTERNAME");
  zep_show_os(os);
  const std::string unnamed = vm::CFStr(os).str();
  if (was) ::setenv("COMPUTERNAME", saved.c_str(), 1);
  EXPECT_TRUE(std::regex_match(named, std::regex(version + "(Intel|Mips|Alpha|PowerPC|Unknown),station7"))) << named;
  EXPECT_TRUE(std::regex_match(unnamed, std::regex(version + "[A-Za-z]+,Unknown"))) << unnamed;
}

TEST_F(Functions, MultiByteCharactersAreCountedByTheCodeSet) {
  // Code set 11: 0x8E 0xA2 starts a 4-byte character, other high bytes 2.
  const std::string s =
      "a\x8E\xA2\xB1\xB2"
      "b\xC4\xC5"
      "c";
  // The five characters are a, the 4-byte one, b, the 2-byte one and c. Positions count characters
  // from 1, so b is at 3 although it is the sixth byte.
  EXPECT_EQ(zep_mb_length(s, 11), 5);
  EXPECT_EQ(zep_mb_index(s, "b", 11), 3);
  EXPECT_EQ(zep_mb_index(s, "\xC4\xC5", 11), 4);
  // The search looks for any character of the set: b at 3 comes before c at 5.
  EXPECT_EQ(zep_mb_search(s, "cb", 11), 3);
  // Unlike the positions found above, the start here is an offset from 0, so 1 means the second
  // character. The literals are split because b is a hexadecimal digit and would otherwise become
  // part of the escape before it.
  EXPECT_EQ(zep_mb_substr(s, 1, 2, 11),
            "\x8E\xA2\xB1\xB2"
            "b");
  EXPECT_EQ(zep_mb_substr(s, 5, 1, 11), "");
  int n = 0;
  zep_mb_charcount("\xC4\xC5  ", 4, 11, n);
  // The two blanks at the end are not counted.
  EXPECT_EQ(n, 1);
  // The bracket functions have no argument for the code set and take it from this shared setting,
  // which is put back to 0 below.
  vm::base::code_page() = 11;
  std::string out;
  ASSERT_TRUE(text_expand("[LENGTH " + s + "] [SUBSTR " + s + " 2 1] [SUBSTR " + s + " 9]", out));
  // SUBSTR counts its start from 1, so 2 gives the 4-byte character; a start of 9, past the five
  // characters, gives a quoted blank.
  EXPECT_EQ(out, "5 \x8E\xA2\xB1\xB2 ' '");
  vm::base::code_page() = 0;
}

TEST_F(Functions, MenuRefusesAPositionWithoutBothNumbers) {
  zepcmn.m.w.termset = 1;
  std::string out;
  EXPECT_FALSE(text_expand("[MENU m.menu -POSITION 3]", out));
  EXPECT_TRUE(cap_.contains("Invalid number of arguments, function MENU")) << text();
  // Clearing between the calls makes sure that the next check cannot be met by a message of the
  // call before.
  cap_.clear();
  EXPECT_FALSE(text_expand("[MENU -CLEAR]", out));
  EXPECT_TRUE(cap_.contains("Argument  >> -CLEAR <<  invalid, function MENU")) << text();
  cap_.clear();
  EXPECT_FALSE(text_expand("[MENU no_such_menu_file -KEY -FORCE]", out));
  EXPECT_TRUE(cap_.contains("Argument  >> no_such_menu_file <<  invalid, function MENU")) << text();
}

// A menu source's own menu goes down while the function's menu runs and is
// put up again from its file afterwards; a file that is gone says so.
TEST_F(Functions, MenuPutsUpTheMenuOfAMenuSourceAgain) {
  zepcmn.m.w.termset = 1;
  ::testkit::TempDir dir;
  const std::string f = dir.file("f.menu");
  ::testkit::spit(f, "1 tools\nHead open_it\n");
  // The current source is a shared record, so it is kept whole and put back before the checks.
  const auto saved = source;
  source.qalpha = 1;
  source.filtyp = 21;
  source.menuid = 0;
  const std::string gone = dir.file("gone.menu");
  // The file name is a blank-padded field of fixed width with its length kept beside it; without
  // the fill, the rest of an older name would stay behind the new one.
  std::fill(std::begin(source.filnam), std::end(source.filnam), ' ');
  std::copy(gone.begin(), gone.end(), source.filnam);
  source.filnam_len = static_cast<int>(gone.size());
  std::string out;
  // The result is of no interest here, only the message about gone.menu, which is never created,
  // and the flag being down again.
  text_expand("[MENU " + f + "]", out);
  source = saved;
  EXPECT_TRUE(cap_.contains("Unable to re-initialize menu " + gone)) << text();
  EXPECT_EQ(zepcmn.p.evaluator_flag, 0);
}

TEST_F(Functions, RandomGoesOnFromTheStoredState) {
  std::string a, b;
  ASSERT_TRUE(text_expand("[RANDOM 99 0 1000000] [RANDOM 0 1000000]", a));
  ASSERT_TRUE(text_expand("[RANDOM 99 0 1000000]", b));
  // The same seed gives the same first number, so the second text must be the beginning of the
  // first, which goes on with a number drawn without a seed.
  EXPECT_EQ(a.substr(0, b.size()), b);
  EXPECT_NE(zepcmn.m.w.seed, 0);
  EXPECT_EQ(zepcmn.m.w.modified, 1);
}

// ---- the string-list store ----------------------------------------------------

TEST(StringList, EntriesGrowBlankAndReadBackCut) {
  // The store is shared and this test has no fixture to reset it, so the test clears it both
  // before and after.
  zep_strlist_clear();
  // Storing entry 3 in an empty store makes the count 3, with entries 1 and 2 blank. Reading entry
  // 4, past the end, gives blanks as well and is no error.
  zep_strlist_put("third", 3);
  EXPECT_EQ(zep_strlist_count(), 3);
  char e[256];
  zep_strlist_get(e, 1);
  EXPECT_EQ(vm::CFStr(e).view(), std::string(256, ' '));
  zep_strlist_get(e, 4);
  EXPECT_EQ(vm::CFStr(e).view(), std::string(256, ' '));
  // One character more than the 256 that an entry is read back with, so the y is kept and the z is
  // lost.
  const std::string long_text = std::string(255, 'x') + "yz";
  zep_strlist_put(long_text, 2);
  zep_strlist_get(e, 2);
  EXPECT_EQ(vm::CFStr(e).view(), long_text.substr(0, 256));
  char small[10];
  zep_strlist_get(small, 3);
  EXPECT_EQ(vm::CFStr(small).view(), "third     ");
  char c[8];
  // The length goes in as the size of the buffer and comes back as that of the text, without the
  // terminating null.
  int len = 8;
  zep_strlist_getC(c, 3, len);
  EXPECT_STREQ(c, "third");
  EXPECT_EQ(len, 5);
  zep_strlist_clear();
  EXPECT_EQ(zep_strlist_count(), 0);
  int count = 0;
  zep_strlist_drives(count);
  EXPECT_EQ(count, 1);
  len = 8;
  zep_strlist_getC(c, 1, len);
  EXPECT_STREQ(c, "/");
  zep_strlist_clear();
}

TEST_F(Functions, ThePauseMessageIsCutAt83Characters) {
  zep_timed_pause(std::string(100, 'm'), 0);
  ASSERT_EQ(cap_.messages().size(), 1u);
  EXPECT_EQ(cap_.messages()[0].text, std::string(83, 'm'));
}

// ---- QUERY ----------------------------------------------------------------------

std::vector<std::string> g_replies;
std::vector<std::string> g_prompts;
// Notes the prompt of each question and gives the next reply. The prompt is noted before the check
// for replies, so a question that meets the end of input is counted too.
bool scripted(std::string& line) {
  g_prompts.emplace_back(vm::CFStr(zepcmn.p.prompt, zepcmn.p.prompt_len).view());
  if (g_replies.empty()) return false;
  line = g_replies.front();
  g_replies.erase(g_replies.begin());
  return true;
}

TEST_F(Functions, QueryAnswersAndAsksAgain) {
  struct Row {
    std::string line;
    std::vector<std::string> replies;
    std::string result;
    int asked;
  };
  // An empty or blank reply takes the default, put in quotes again if it holds a blank; without a
  // default it means .FALSE., as the end of input does. Words that merely begin like an answer are
  // asked again: maybe, YESSIR and yess are refused and okay is taken, four questions in all. A
  // leading blank is refused, a trailing one is not.
  const std::vector<Row> rows = {
      {"[QUERY 'Continue']", {"y"}, ".TRUE.", 1},
      {"[QUERY 'Continue']", {"Ok"}, ".TRUE.", 1},
      {"[QUERY 'Continue']", {"quit"}, ".FALSE.", 1},
      {"[QUERY 'Continue']", {"n"}, ".FALSE.", 1},
      {"[QUERY 'Continue' yes]", {""}, "yes", 1},
      {"[QUERY 'Continue' 'a b']", {"  "}, "'a b'", 1},
      {"[QUERY 'Continue']", {""}, ".FALSE.", 1},
      {"[QUERY 'Continue']", {"maybe", "YESSIR", "yess", "okay"}, ".TRUE.", 4},
      {"[QUERY 'Continue']", {" y", "y "}, ".TRUE.", 2},
      {"[QUERY 'Continue']", {}, ".FALSE.", 1},
  };
  set_terminal_reader(&scripted);
  for (const Row& r : rows) {
    g_replies = r.replies;
    g_prompts.clear();
    std::string out;
    ASSERT_TRUE(text_expand(r.line, out)) << r.line << text();
    EXPECT_EQ(out, r.result) << r.line;
    // Stops the test on a wrong count, since the next line reads the first prompt without checking
    // that there is one.
    ASSERT_EQ(static_cast<int>(g_prompts.size()), r.asked) << r.line;
    EXPECT_EQ(g_prompts[0], "Continue? ");
    for (std::size_t k = 1; k < g_prompts.size(); ++k) EXPECT_EQ(g_prompts[k], "Enter YES, OKAY, NO, or QUIT: ");
  }
  set_terminal_reader(nullptr);
}

TEST_F(Functions, QueryShowsItsPromptWithMessagesOffAndSwitchesThemBack) {
  set_terminal_reader(&scripted);
  g_replies = {"y"};
  vm::MESOFF(1);
  bool on_while_asked = false;
  // Looks at the message switch at the very moment of the question. The reader is a plain function
  // without access to the test's variables, and a local class can have no static data member, so
  // the result is kept in a static inside probe().
  struct Probe {
    static bool read(std::string& line) {
      line = "y";
      probe() = vm::base::all_enabled();
      return true;
    }
    static bool& probe() {
      static bool p = false;
      return p;
    }
  };
  set_terminal_reader(&Probe::read);
  std::string out;
  ASSERT_TRUE(text_expand("[QUERY 'Continue']", out));
  on_while_asked = Probe::probe();
  EXPECT_TRUE(on_while_asked);
  // The switch must be off again afterwards, as MESOFF left it, and not simply stay on.
  EXPECT_FALSE(vm::base::all_enabled());
  vm::MESON();
  set_terminal_reader(nullptr);
}

// ---- the base library's number text ----------------------------------------------

TEST(NumberText, WholeNumbersWithoutAFractionAndShortestRoundTrip) {
  const std::vector<std::pair<double, std::string>> rows = {
      {2.0, "2"},        {-0.0, "0"},        {1e15, "1000000000000000"},
      {0.1, "0.1"},      {-2.5, "-2.5"},     {1.0 / 3, "0.3333333333333333"},
      {1e300, "1e+300"}, {1.5e-7, "1.5e-07"}};
  for (const auto& [v, t] : rows) {
    EXPECT_EQ(vm::base::number_text(v), t);
    if (std::isfinite(v)) {
      // The text must read back as exactly the same number, which is why one third needs sixteen
      // digits. Minus zero is written "0" and still passes, because the two zeros compare equal.
      EXPECT_EQ(std::stod(vm::base::number_text(v)), v);
    }
  }
  char field[4];
  vm::CHRDBL(12345.0, field);
  // Five digits do not fit a field of four, so the field is filled with asterisks and no
  // shortened, wrong number is shown. The field has no terminating null, hence the explicit
  // length.
  EXPECT_EQ(std::string(field, 4), "****");
}

}  // namespace
}  // namespace zep
