// The road of a command line: substitution, raw lines, blocks, dispatch and
// the line reader, and the macro state through the argument file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/zepentry.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/cliaids.hpp"
#include "zep/functions.hpp"
#include "zep/services.hpp"
#include "zep/bindings.hpp"
#include "zep/sources.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "screen.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"
#include "line_text.hpp"

namespace zep {
namespace {

std::string text_word(const std::string& s, std::size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  const std::size_t b = pos;
  while (pos < s.size() && s[pos] != ' ') ++pos;
  return s.substr(b, pos - b);
}

class Reading : public testing::Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    scratch_.emplace("zepread");
    dir_ = scratch_->path();
    set_terminal_reader([](std::string&) { return false; });
  }
  void TearDown() override {
    set_terminal_reader(nullptr);
    clear_directive_handlers();
    Kernel::TearDown();
    scratch_.reset();
  }
  std::string file(const std::string& name, const std::string& body) {
    const std::string p = dir_ + "/" + name;
    std::ofstream(p) << body;
    return p;
  }
  // Every command line handed over until the terminal's end-of-input text.
  std::vector<std::string> run_file(const std::string& path) {
    int st = 0;
    ZEPFIL(path, "", st);
    EXPECT_EQ(st, 0);
    std::vector<std::string> out;
    for (int k = 0; k < 100; ++k) {
      char line[1024];
      RDLINE(line, st);
      out.emplace_back(vm::CFStr(line).trimmed());
      if (source.depth == 1 && out.back() == "QUIT") break;
    }
    return out;
  }
  std::string subst(const std::string& line, int& status) {
    std::string s = line;
    ZEPCRV_line(s);
    ZEPVAR(status);
    char buf[1024];
    int len = zepcmn.m.w.linlen;
    std::memcpy(buf, zepcmn.m.c.line, 1024);
    int st = 0;
    ZEPRRV(buf, 1024, len, 1024, 1, st);
    return std::string(buf, static_cast<std::size_t>(len));
  }
  void ZEPCRV_line(const std::string& s) {
    char buf[1024];
    vm::FStr f(buf);
    f.assign(s);
    int len = static_cast<int>(s.size()), st = 0;
    ZEPCRV(f, len, 0, st);
    std::memcpy(zepcmn.m.c.line, buf, 1024);
    zepcmn.m.w.linlen = len;
  }
  std::optional<testkit::TempDir> scratch_;
  std::string dir_;
};

TEST_F(Reading, SubstitutionOfVariablesEnvironmentAndErrors) {
  SYMSET("A", "%B%", 3);
  SYMSET("B", "two", 3);
  SYMSET("E", "", 0);
  ::setenv("ZEPTEST_ENV", "from env", 1);
  struct Case {
    const char* line;
    const char* result;  // nullptr: an error with this message
    const char* message;
  };
  const Case cases[] = {
      {"x %A% y", "x two y", nullptr},
      {"%ZEPTEST_ENV%!", "from env!", nullptr},
      {"a%E%b", "ab", nullptr},
      {"q '%A%' r", "q '%A%' r", nullptr},
      {"a %NOPE_ZEP%", nullptr, "Undefined variable: NOPE_ZEP"},
      {"a %%", nullptr, "Two consecutive variable delimiters invalid"},
      {"a %b c%", nullptr, "Blanks invalid between variable delimiters"},
      {"a %", nullptr, "Unmatched variable delimiter at end of line"},
      {"a %b", nullptr, "Unmatched variable delimiter"},
  };
  for (const Case& c : cases) {
    cap_.clear();
    int st = 0;
    const std::string r = subst(c.line, st);
    if (c.result) {
      EXPECT_EQ(st, 0) << c.line << text();
      EXPECT_EQ(r, c.result) << c.line;
    } else {
      EXPECT_EQ(st, -1) << c.line;
      EXPECT_NE(text().find(c.message), std::string::npos) << c.line << "\n" << text();
    }
  }
  ::unsetenv("ZEPTEST_ENV");
}

TEST_F(Reading, SelfReferenceStopsAfterBoundedRescans) {
  // A value that brings its own reference back never grows: without a bound
  // the rescan would not end.
  SYMSET("SELF", "%SELF%", 6);
  SYMSET("P", "%Q%", 3);
  SYMSET("Q", "%P%", 3);
  for (const char* line : {"%SELF%", "go %P% now"}) {
    cap_.clear();
    int st = 0;
    subst(line, st);
    EXPECT_EQ(st, -1) << line;
    EXPECT_NE(text().find("Line resulting from variable substitution too long."), std::string::npos) << text();
    EXPECT_NE(text().find("Check for recursion"), std::string::npos) << text();
  }
  // A growing one ends at the line length.
  SYMSET("G", "xx%G%", 5);
  cap_.clear();
  int st = 0;
  subst("%G%", st);
  EXPECT_EQ(st, -1);
  EXPECT_NE(text().find("Check for recursion"), std::string::npos);
}

TEST_F(Reading, AControlFileGivesItsCommandsAndStopsOnError) {
  // From the process environment: the file's local variables start empty.
  ::setenv("ROADS", "rd", 1);
  const std::string p = file("ctl.zep",
                             "EXPORT %ROADS%\n"
                             "copy (!a b!) x\n"
                             "pre{!1 2!}post;STOP\n"
                             "~ %NOT% substituted\n"
                             "/* only a comment\n"
                             "joined ~\n"
                             "  line /* c\n"
                             "'a;b' ; c\n"
                             "&BOGUS\n"
                             "never reached\n");
  const std::vector<std::string> got = run_file(p);
  const std::vector<std::string> want = {
      "EXPORT rd", "copy a x", "copy b x", " pre1post pre2post", "STOP", " %NOT% substituted", "joined   line",
      "'a;b'",     " c",       "QUIT"};
  EXPECT_EQ(got, want);
  EXPECT_NE(text().find("Unrecognized directive :  &BOGUS"), std::string::npos) << text();
  // The name as the sources keep it: lower case.
  std::string lower = p;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_NE(text().find("line 9 of file " + lower), std::string::npos) << text();
  EXPECT_NE(text().find("ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition"), std::string::npos);
  ::unsetenv("ROADS");
}

TEST_F(Reading, ExpansionErrorsGiveAnEmptyCommand) {
  const std::string p = file("e.zep", "a {!x y\nb !}x{!\nc (!x!) (!y!)\nlast\n");
  const std::vector<std::string> got = run_file(p);
  // Warnings are ignored by default, errors stop the file: only the first
  // line's error is seen.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "");
  EXPECT_NE(text().find("In-line expansion symbol \"!}\" missing"), std::string::npos) << text();
}

int g_if_calls = 0;

TEST_F(Reading, BlockRulesSkipTheStatementOfAFalseIf) {
  // A test &IF whose condition is false: the statement after it is skipped,
  // a whole block with it.
  set_directive_handler(12, [](int& st) {
    ++g_if_calls;
    ZEPDPS();
    blk(kDirtyp) = 12;
    blk(kCondFalse) = 1;
    st = 0;
  });
  set_directive_handler(5, [](int& st) { st = 0; });
  set_directive_handler(8, [](int& st) { st = 0; });
  const std::string p = file("if.zep",
                             "&IF x &THEN\n"
                             "&DO\n"
                             "inside\n"
                             "&DO\n"
                             "deeper\n"
                             "&END\n"
                             "&END\n"
                             "after\n");
  const std::vector<std::string> got = run_file(p);
  EXPECT_EQ(g_if_calls, 1);
  EXPECT_EQ(got, (std::vector<std::string>{"after", "QUIT"})) << text();
  EXPECT_EQ(blk(kDirtyp), 0);
}

TEST_F(Reading, DirectiveContextsNestOnTheDirectiveStack) {
  blk(kDirtyp) = 5;
  blk(kRtnpos) = 7;
  zepcmn.m.w.dovals[0] = 1.5;
  zepcmn.m.w.dovals[2] = -2.25;
  vm::FStr(zepcmn.m.c.dovar).assign("I");
  zepcmn.m.w.doloop[kIdxlen] = 1;
  vm::FStr(zepcmn.m.c.dolist).assign("a b c");
  zepcmn.m.w.doloop[kExp1ln] = 5;
  ZEPDPS();
  blk(kDirtyp) = 3;
  blk(kRtnpos) = 42;
  ZEPDPS();
  blk(kDirtyp) = 12;
  ZEPDPP();
  EXPECT_EQ(blk(kDirtyp), 3);
  EXPECT_EQ(blk(kRtnpos), 42);
  ZEPDPP();
  EXPECT_EQ(blk(kDirtyp), 5);
  EXPECT_EQ(blk(kRtnpos), 7);
  EXPECT_EQ(zepcmn.m.w.dovals[0], 1.5);
  EXPECT_EQ(zepcmn.m.w.dovals[2], -2.25);
  EXPECT_EQ(std::string(zepcmn.m.c.dolist, 5), "a b c");
  EXPECT_EQ(zepcmn.m.c.dovar[0], 'I');
  ZEPDPP();
  EXPECT_EQ(blk(kDirtyp), 0);
  EXPECT_EQ(source.dirstk, 0);
}

TEST_F(Reading, LabelsAreFoundAfterWrappingAndMissingOnesAfterOnePass) {
  const std::string p = file("lab.zep", "&LABEL top\nline2\nline3\n&LABEL down\nline5\n");
  int st = 0;
  ZEPFIL(p, "", st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 3; ++i) SRCGET(st);
  ZEPLOC(13, "TOP", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(source.fillin, 1);
  ZEPLOC(13, "DOWN", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(source.fillin, 4);
  ZEPLOC(13, "NOWHERE", st);
  EXPECT_EQ(st, -1);
}

TEST_F(Reading, RoutinesOfACachedFileAreFoundWithoutAScan) {
  // A scan past the bad directive would report it; the macro file unit
  // knows the routine's line.
  const std::string p = file("rtn.zep", "first\n&BOGUS x\n&ROUTINE sub\nbody\n");
  for (const int caching : {1, 0}) {
    SCOPED_TRACE(caching);
    KSET(caching);
    int st = 0;
    ZEPFIL(p, "", st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(source.qkache, caching);
    SRCGET(st);
    cap_.clear();
    ZEPLOC(20, "SUB", st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(source.fillin, 3);
    EXPECT_EQ(cap_.contains("Unrecognized directive"), caching == 0) << cap_.text();
    SRCGET(st);
    EXPECT_EQ(text::current_line().substr(0, 4), "body");
    SRCRTN();
  }
  KSET(1);
}

TEST_F(Reading, TheCommandCacheFollowsTheFile) {
  ZEPLIN("END");
  ZEPLIN("STOP");
  const std::vector<std::string> got = run_file(file("c.zep", "one\ntwo\n"));
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "END", "STOP", "QUIT"}));
}

TEST_F(Reading, PromptsAndNumberedValues) {
  ZEPPRM("Copy");
  EXPECT_EQ(ZEPINT(6002), 128);
  EXPECT_EQ(ZEPINT(1001), source.depth);
  char t[128];
  ZEPCHS(5009, t);
  EXPECT_EQ(t[0], '0');
  // On a terminal the dialog lines are left alone.
  int lines = 2;
  const int dialog = VALSM2(1);
  SMGWEE(0, lines);
  SMGHIH();
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(VALSM2(1), dialog);
  int s = 0;
  smgsys.display_class = 2;
  SMGWEE(0, lines);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(VALSM2(1), 5);
  int big = 0;
  SMGBIG(big);
  EXPECT_EQ(big, 5);
  SMGHIH();
  EXPECT_EQ(VALSM2(1), 0);
  set_screen_size(40, 80);
  SMGCHK(0, 0, 0, 0, s);
  EXPECT_EQ(s, 0);
  SMGCHK(10, 12, 0, 0, s);
  EXPECT_EQ(s, -8);
  SMGCHK(10, 81, 0, 0, s);
  EXPECT_EQ(s, -9);
  SMGCHK(10, 82, 0, 0, s);  // the column 0 counts in the width test
  EXPECT_EQ(s, -7);
  smgsys.display_class = 1;
  EXPECT_THROW(ZEPINT(7), vm::base::ProcessExit);
  EXPECT_NE(text().find("Invalid VARNUM(ZEP_ZEPINT)"), std::string::npos);
}

TEST_F(Reading, RegistrationFillsEveryMacroSlot) {
  int st = -1;
  ZEPREG(st);
  EXPECT_EQ(st, 0);
  const int slots[] = {16, 77, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 56, 27, 28, 29, 30, 31,
                       32, 33, 34, 59, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 57, 58, 46,
                       47, 48, 49, 50, 51, 52, 53, 54, 55, 60, 61, 62, 66, 75, 73, 74, 64};
  EXPECT_EQ(sizeof slots / sizeof slots[0], 53u);
  for (int s : slots) EXPECT_TRUE(vm::BASE_Call().filled(s)) << s;
}

TEST_F(Reading, TheStateComesBackWholeAndAShortFileIsRefused) {
  const std::string arg = dir_ + "/state.arg";
  SYMSET(".G", "global value", 12);
  SYMSET("L", "local", 5);
  zepcmn.m.w.echo = 3;
  // A fresh kernel takes it in.
  testing::hand_over(arg);
  char v[1024];
  int len = 0, found = 0;
  SYMVAL(".G", v, len, found);
  EXPECT_EQ(std::string(v, static_cast<std::size_t>(len)), "global value");
  SYMVAL("L", v, len, found);
  EXPECT_EQ(std::string(v, static_cast<std::size_t>(len)), "local");
  EXPECT_EQ(zepcmn.m.w.echo, 3);
  // Cut short anywhere: refused, never read past the end.
  const std::string whole = testkit::slurp(arg);
  int st = 0;
  for (std::size_t cut : {std::size_t{4}, std::size_t{60}, whole.size() / 2, whole.size() - 4}) {
    std::ofstream(arg, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    vm::SSETFIL(arg);
    vm::SOPEN(st);
    ASSERT_EQ(st, 0);
    cap_.clear();
    EXPECT_THROW(ZEPRCV(), vm::base::ProcessExit) << cut;
    EXPECT_NE(text().find("End of SFILE"), std::string::npos) << cut << text();
    vm::SCLOSE();
  }
}

TEST_F(Reading, ThePromptShowsItsMarkers) {
  struct Case {
    const char* prompt;
    bool temporary;
    int data, test;
    const char* shown;
  };
  const Case cases[] = {
      {"", false, 0, 0, ": "},
      {"", false, 0, 1, "(&TEST) : "},
      {"Arc", false, 0, 0, "Arc: "},
      {"Arc", false, 1, 1, "(&DATA) Arc: "},
      {"Temporary:", true, 0, 0, "Temporary:"},
  };
  for (const Case& c : cases) {
    ZEPRPR();
    ZEPPRM(std::string_view(c.prompt));
    if (c.temporary) ZEPSPR(std::string_view(c.prompt));
    zepcmn.m.w.datdep = c.data;
    zepcmn.m.w.test = c.test;
    ZEPDPR();
    EXPECT_EQ(vm::base::current_prompt(), c.shown) << c.prompt;
  }
  zepcmn.m.w.datdep = 0;
  zepcmn.m.w.test = 0;
  // The whole prompt and both markers fit, however long the prompt.
  const std::string longp(128, 'p');
  ZEPRPR();
  ZEPPRM(longp);
  zepcmn.m.w.test = 1;
  zepcmn.m.w.pton = 1;
  ZEPDPR();
  EXPECT_NE(vm::base::current_prompt().find(longp + ": "), std::string::npos);
  zepcmn.m.w.test = 0;
  zepcmn.m.w.pton = 0;
}

TEST_F(Reading, BindingsQueueLinesBehindTheFileTheyOpen) {
  int st = 0;
  ZEPREG(st);
  EXPECT_NE(zepfilC((dir_ + "/missing").c_str(), ""), 0);
  EXPECT_EQ(source.depth, 1);
  zeplinC("END");
  zeplinC("STOP");
  ASSERT_EQ(zepfilC(file("ccf.txt", "EXPORT ROADS\nLINE 1\n").c_str(), ""), 0);
  std::vector<std::string> got;
  char buf[16];
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rdlineC(buf, sizeof buf), 1);
    got.emplace_back(buf);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"EXPORT ROADS", "LINE 1", "END", "STOP"}));
  char t[129];
  EXPECT_STREQ(zepchsC(5009, t), "0");
  EXPECT_EQ(zepintC(6002), 128);
  char answer[8];
  EXPECT_EQ(showC("pizza", answer, sizeof answer), 0);
  EXPECT_STREQ(answer, "'double");
  int pos = 1, len = 0, kind = 0;
  char tok[4];
  EXPECT_EQ(zeptokC("abcdef gh", 9, &pos, tok, &len, &kind, 9, sizeof tok), 5);
  EXPECT_EQ(zeptokC("abcdef gh", 9, &pos, tok, &len, &kind, 9, sizeof tok), 2);
  EXPECT_STREQ(tok, "gh");
}

// The bindings of the file units, SHOW, the second-stage functions and the
// base library's line source, each with an answer that must be cut to the
// caller's buffer.
TEST_F(Reading, UnitSettingAndFunctionBindingsAnswerNulTerminated) {
  int st = 0;
  ZEPREG(st);
  const std::string path = dir_ + "/units.txt";
  auto open_unit = [&](int mode) {
    char unit[16];
    int len = 0, ost = 0;
    ZEPUOP(path, mode, vm::FStr(unit, 16), len, ost);
    EXPECT_EQ(ost, 0);
    return std::string(unit, static_cast<std::size_t>(std::max(len, 0)));
  };
  std::string u = open_unit(2);
  char buf[8];
  int len = sizeof buf;
  EXPECT_EQ(zepuwrC(u.c_str(), "first record", buf, &len), 0);
  EXPECT_STREQ(buf, "0");
  len = sizeof buf;
  EXPECT_EQ(zepuclC(u.c_str(), buf, &len), 0);
  EXPECT_STREQ(buf, "0");
  u = open_unit(1);
  len = sizeof buf;
  EXPECT_EQ(zepredC(u.c_str(), buf, &len), 104);  // cut to the buffer
  EXPECT_EQ(std::string(buf), "first r");         // seven characters and the NUL
  EXPECT_EQ(len, 7);
  // ZEPUFL leaves every unit closed: reading the unit again is refused.
  EXPECT_EQ(zepuflC(), 0);
  len = sizeof buf;
  EXPECT_EQ(zepredC(u.c_str(), buf, &len), 100);
  EXPECT_EQ(zepufl.mode[0], 0);
  char big[64];
  len = sizeof big;
  EXPECT_EQ(zepshoC("&OS", big, &len), 0);
  char os[1024];
  zep_show_os(os);
  const std::string expected = vm::CFStr(os).str();
  EXPECT_TRUE(expected.starts_with("Windows_NT,")) << expected;
  EXPECT_EQ(std::string(big), expected);
  EXPECT_EQ(len, static_cast<int>(expected.size()));
  char small[4];
  len = sizeof small;
  EXPECT_EQ(zepshoC("&OS", small, &len), -1);  // does not fit: nothing
  EXPECT_STREQ(small, "");
  len = sizeof big;
  EXPECT_EQ(zepshoC("pizza", big, &len), 1);  // the program's own setting
  const char* args[] = {"  padded  "};
  len = sizeof big;
  EXPECT_EQ(evlhlpC(11, args, 1, big, &len), 0);  // TRIM
  EXPECT_STREQ(big, "padded");
  // The line source of the command-line parsers.
  EXPECT_EQ(rdfileC(file("src.txt", "FROM FILE\n").c_str(), &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rdlineC(big, sizeof big), 1);
  EXPECT_STREQ(big, "FROM FILE");
  EXPECT_EQ(rdfileC((dir_ + "/missing").c_str(), &st), 0);
  EXPECT_NE(st, 0);
}

// ZEPLNX reads on to the next directive line and stops at the file's end.
TEST_F(Reading, TheNextDirectiveLineIsFoundOrTheEnd) {
  int st = 0;
  ZEPFIL(file("lnx.zep", "plain one\n\n  &TYPE here; &TYPE there\nplain two\n&RETURN\n"), "", st);
  ASSERT_EQ(st, 0);
  ZEPLNX(st);
  EXPECT_EQ(st, 0);
  // The line stays one piece.
  EXPECT_EQ(text::current_line().substr(0, 25), "  &TYPE here; &TYPE there");
  EXPECT_EQ(source.blstk, 0);
  EXPECT_EQ(source.fillin, 3);
  ZEPLNX(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(source.fillin, 5);
  ZEPLNX(st);
  EXPECT_EQ(st, -2);
}

TEST_F(Reading, ToolCommandsWithADirectoryAreLeftToTheProgram) {
  int st = 0;
  ZEPATL("/bin/tool a b", st);
  EXPECT_EQ(st, -1);
  ZEPATL("notatool a b", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(zepcmn.m.w.linpnd, 0);
}

TEST_F(Reading, TheLineHistoryRedoesAndRefuses) {
  char line[1024];
  for (int i = 1; i <= 60; ++i) {
    const std::string c = "cmd" + std::to_string(i);
    vm::FStr(line).assign(c);
    int n = static_cast<int>(c.size());
    EXPECT_EQ(SRCHIS(line, n), 0);
  }
  cap_.clear();
  vm::FStr(line).assign("^5");
  int n = 2;
  EXPECT_EQ(SRCHIS(line, n), 0);
  EXPECT_NE(text().find("5 Not within valid range 11,60"), std::string::npos) << text();
  vm::FStr(line).assign("^^ x");
  n = 4;
  SRCHIS(line, n);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(n)), "^5 x");
  vm::FStr(line).assign("^cmd59:c/59/9/");
  n = 14;
  SRCHIS(line, n);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(n)), "cmd9");
  // An edit that cannot be applied redoes the command unchanged.
  vm::FStr(line).assign("^^:C/zzz/y/");
  n = 11;
  SRCHIS(line, n);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(n)), "cmd9");
  // Lines longer than any old limit are kept whole.
  const std::string longc(900, 'L');
  vm::FStr(line).assign(longc);
  n = 900;
  SRCHIS(line, n);
  vm::FStr(line).assign("^^");
  n = 2;
  SRCHIS(line, n);
  EXPECT_EQ(n, 900);
}

// Test handlers in the manner of the directives: &SET NAME VALUE sets a
// variable, &SEVERITY &ERROR &IGNORE ignores errors, &TEST toggles test mode.
void test_set(int& st) {
  const std::string line(zepcmn.m.c.line, static_cast<std::size_t>(zepcmn.m.w.linlen));
  std::size_t pos = 0;
  text_word(line, pos);
  const std::string name = text_word(line, pos), value = text_word(line, pos);
  st = SYMSET(name, value, static_cast<int>(value.size()));
}
void test_severity(int& st) {
  source.erract = 0;
  st = 0;
}
void test_mode(int& st) {
  zepcmn.m.w.test = zepcmn.m.w.test ? 0 : 1;
  st = 0;
}
int g_resumed = 0;
// &GETPOINT: asks the program for a point from the digitizer and sees the answer.
void test_getpoint(int& st) {
  st = 0;
  if (!fault.raised) {
    fault.raised = 1;
    fault.code = 2;
    fault.state = 108;
    fault.substate = 1;
    fault.device = -12;
    return;
  }
  fault.raised = 0;
  g_resumed = fault.status;
}

TEST_F(Reading, TestHandlersSetVariablesSeveritiesAndTestMode) {
  set_directive_handler(25, test_set);
  set_directive_handler(43, test_severity);
  set_directive_handler(4, test_mode);
  const std::string p = file("h.zep",
                             "&SET WHO world\n"
                             "hello %WHO%\n"
                             "&SEVERITY &ERROR &IGNORE\n"
                             "&BOGUS\n"
                             "&TEST\n"
                             "only shown\n"
                             "&TEST\n"
                             "still read %UNDEFINED_ZEPVAR%\n"
                             "last\n");
  const std::vector<std::string> got = run_file(p);
  EXPECT_EQ(got, (std::vector<std::string>{"hello world", "last", "QUIT"})) << text();
  EXPECT_NE(text().find("Unrecognized directive :  &BOGUS"), std::string::npos);
  EXPECT_NE(text().find("Undefined variable: UNDEFINED_ZEPVAR"), std::string::npos);
  EXPECT_EQ(text().find("Stopping execution"), std::string::npos) << text();
}

TEST_F(Reading, AFaultIsServedByTheReaderAndTheDirectiveResumes) {
  set_directive_handler(41, test_getpoint);
  g_resumed = 0;
  const std::vector<std::string> got = run_file(file("p.zep", "&GETPOINT &DIGITIZER\nafter\n"));
  // No digitizer: the directive sees -27 and the file goes on.
  EXPECT_EQ(g_resumed, -27);
  EXPECT_EQ(got, (std::vector<std::string>{"after", "QUIT"})) << text();
  EXPECT_EQ(fault.stack, 0);
}

TEST_F(Reading, ATokenTypedAsTextIsNotAQuotedString) {
  SYMSET("SECRET", "hidden", 6);
  int handle = 0;
  SYMGET("SECRET", handle);
  ASSERT_GT(handle, 0);
  char tok[16];
  std::snprintf(tok, sizeof tok, "$$$%05d", handle);
  int st = 0;
  const std::string r = subst(std::string("show ") + tok + " 'q'", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r, std::string("show ") + tok + " 'q'");
}

TEST_F(Reading, IfAndDoLinesKeepTheirTailUnsubstituted) {
  struct Case {
    const char* line;
    int status;
    const char* head;
    const char* tail;
  };
  const Case cases[] = {
      {"&IF %A% = 1 &THEN go %B%", 0, "&IF %A% = 1 &THEN", "go %B%"},
      {"&IF x &TH go", 0, "&IF x &TH", "go"},  // &TH abbreviates &THEN and &THREAD
      {"&IF x &THEN", 0, "&IF x &THEN", ""},
      {"&ELSE say %X%", 0, "&ELSE", "say %X%"},
      {"&DO i = 1 &TO 3 &WHILE %I% < 2", 0, "&DO i = 1 &TO 3 &WHILE", "%I% < 2"},
      {"&IF x go", -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    cap_.clear();
    vm::FStr(zepcmn.m.c.line).assign(c.line);
    zepcmn.m.w.linlen = static_cast<int>(std::strlen(c.line));
    int st = 0;
    ZEPTCN(st);
    EXPECT_EQ(st, c.status) << c.line;
    if (c.status != 0) {
      EXPECT_NE(text().find("&IF directive lacking &THEN keyword"), std::string::npos) << text();
      continue;
    }
    EXPECT_EQ(std::string(zepcmn.m.c.line, static_cast<std::size_t>(zepcmn.m.w.linlen)), c.head) << c.line;
    EXPECT_EQ(std::string(reader.tail, static_cast<std::size_t>(reader.tail_len)), c.tail) << c.line;
  }
}

TEST_F(Reading, EchoShowsThreadFileAndLine) {
  const std::string p = file("echo.zep", "one\ntwo\n");
  int st = 0;
  ZEPFIL(p, "", st);
  zepcmn.m.w.echo = 2;
  char line[64];
  RDLINE(line, st);
  EXPECT_NE(text().find("(" + current_thread_name() + ", echo.zep/1) one"), std::string::npos) << text();
  zepcmn.m.w.echo = 3;
  cap_.clear();
  RDLINE(line, st);
  EXPECT_NE(text().find("(" + current_thread_name() + ", echo.zep)"), std::string::npos) << text();
  EXPECT_NE(text().find("2   : two"), std::string::npos) << text();
  // With timing on, the brief echo shows the timing line and one blank
  // through the prompt (PRMSTR); the messages hold only the echo.
  const std::string p3 = file("timed.zep", "three\n");
  ZEPFIL(p3, "", st);
  zepcmn.m.w.ptonce = 1;
  cap_.clear();
  RDLINE(line, st);
  EXPECT_EQ(zepcmn.m.w.ptonce, 0);
  const std::string prompt = vm::base::current_prompt();
  ASSERT_GE(prompt.size(), 9u) << prompt;
  EXPECT_EQ(prompt.substr(2, 1) + prompt.substr(5, 1) + prompt.substr(8, 1), ":: ") << prompt;
  EXPECT_EQ(prompt.back(), ' ') << prompt;
  EXPECT_EQ(text().find(prompt.substr(0, 9)), std::string::npos) << text();
  EXPECT_NE(text().find("1   : three"), std::string::npos) << text();
}

std::vector<std::string>& popup_lines() {
  static std::vector<std::string> lines;
  return lines;
}
void popup_line(vm::CFStr text, int& status) {
  popup_lines().emplace_back(text.view());
  status = 0;
}

// While messages are popped up, the echo of a line still goes to the
// command line; the popup takes the messages again after it.
TEST_F(Reading, EchoGoesToTheCommandLineWhileMessagesArePoppedUp) {
  const std::string p = file("echo.zep", "one\n");
  int st = 0;
  ZEPFIL(p, "", st);
  auto* const before = vm::BASE_Call().get<vm::TextStatusFn>(vm::kSmgtxtSlot);
  vm::BASE_Call().set<vm::TextStatusFn>(vm::kSmgtxtSlot, &popup_line);
  popup_lines().clear();
  vm::MESPOP(1, 5, 5, 40, 10, st);
  ASSERT_EQ(st, 0);
  zepcmn.m.w.echo = 2;
  char line[64];
  RDLINE(line, st);
  vm::INFORM("after the echo");
  int window = 0;
  vm::VALMES(3, window);
  vm::MESPOP(0, 0, 0, 0, 0, st);
  if (before) vm::BASE_Call().set<vm::TextStatusFn>(vm::kSmgtxtSlot, before);
  else vm::BASE_Call().clear(vm::kSmgtxtSlot);
  EXPECT_EQ(window, 1);
  EXPECT_NE(text().find("echo.zep/1) one"), std::string::npos) << text();
  EXPECT_EQ(popup_lines(), std::vector<std::string>{"after the echo"});
}

TEST_F(Reading, FieldsEndAtTheirDelimiterOutsideQuotes) {
  const std::string line = "a,'b,c',,dd";
  struct Step {
    int kind;
    const char* token;
  };
  const Step steps[] = {{2, "a"}, {2, "'b,c'"}, {4, ""}, {2, "dd"}, {1, "<end-of-line>"}};
  int pos = 1;
  for (const Step& s : steps) {
    char tok[16];
    int len = 0, kind = 0;
    SCNCHR(',', line, static_cast<int>(line.size()), pos, tok, 16, len, kind);
    EXPECT_EQ(kind, s.kind);
    EXPECT_EQ(std::string(tok, static_cast<std::size_t>(len)), s.token);
  }
  char tok[2];
  int len = 0, kind = 0;
  pos = 1;
  SCNCHR(',', "abc", 3, pos, tok, 2, len, kind);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(pos, 4);
}

TEST_F(Reading, ADegenerateTabletMenuGivesNoPick) {
  // One extent zero and the other not: still no division.
  tablet_menu = TabletMenu{};
  tablet_menu.columns = 2;
  tablet_menu.rows = 2;
  tablet_menu.x1 = 1;
  tablet_menu.x2 = 1;
  tablet_menu.y1 = 0;
  tablet_menu.y2 = 10;
  set_menu_point_reader([](float& x, float& y, int& st) {
    x = 1;
    y = 7;
    st = 0;
  });
  char line[64];
  MENUGT(line);
  EXPECT_EQ(vm::CFStr(line).trimmed(), "&RETURN");
  // A proper area picks its cells: type 3 ends the line.
  tablet_menu.x2 = 3;
  tablet_menu.types[2] = 3;
  vm::FStr(tablet_menu.texts[2], 80).assign("PICKED");
  MENUGT(line);
  EXPECT_EQ(vm::CFStr(line).trimmed(), "PICKED");
  set_menu_point_reader(nullptr);
}

// A tablet that fails to give a point, or five invalid picks in a row, hand
// control back: the message and "&RETURN", never an empty command. Four
// invalid picks and a valid one give the pick, and the count starts again.
TEST_F(Reading, TheTabletMenuReturnsControlAfterAFailedReadOrFiveInvalidPicks) {
  tablet_menu = TabletMenu{};
  tablet_menu.columns = 2;
  tablet_menu.rows = 1;
  tablet_menu.x2 = 2;
  tablet_menu.y2 = 1;
  tablet_menu.types[0] = 3;
  vm::FStr(tablet_menu.texts[0], 80).assign("PICKED");
  // Points given in turn; x 1.5 is the second cell, whose type 0 is invalid.
  static std::vector<float> xs;
  static bool fail = false;
  set_menu_point_reader([](float& x, float& y, int& st) {
    st = fail || xs.empty() ? -1 : 0;
    if (st != 0) return;
    x = xs.front();
    y = 0.5f;
    xs.erase(xs.begin());
  });
  const char* kReturned = "Control of this program is now being returned...";
  struct Case {
    const char* what;
    bool fail;
    std::vector<float> points;
    const char* line;
    bool returned;
  } cases[] = {
      {"a failed read", true, {}, "&RETURN", true},
      {"five invalid picks", false, {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 0.5f}, "&RETURN", true},
      {"four invalid picks and a valid one", false, {1.5f, 1.5f, 1.5f, 1.5f, 0.5f}, "PICKED", false},
      {"outside the area", false, {-1.f, 9.f, -1.f, 9.f, 9.f}, "&RETURN", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap_.clear();
    fail = c.fail;
    xs = c.points;
    char line[64];
    MENUGT(line);
    EXPECT_EQ(vm::CFStr(line).trimmed(), c.line);
    EXPECT_EQ(text().find(kReturned) != std::string::npos, c.returned) << text();
    EXPECT_EQ(tablet_menu.invalid, 0);
  }
  // The count is reset by the return: four more invalid picks do not return.
  xs = {1.5f, 1.5f, 1.5f, 1.5f, 0.5f};
  char line[64];
  MENUGT(line);
  EXPECT_EQ(vm::CFStr(line).trimmed(), "PICKED");
  set_menu_point_reader(nullptr);
  // Without a reader of its own the point comes from the tablet's reader,
  // which knows no device here.
  tablet_menu.device = 0;
  cap_.clear();
  MENUGT(line);
  EXPECT_EQ(vm::CFStr(line).trimmed(), "&RETURN");
  EXPECT_TRUE(cap_.contains("Unknown location of menu (MENUXY)")) << text();
  EXPECT_TRUE(cap_.contains(kReturned)) << text();
}

// An unclosed quoted string is reported on the line it is on: the first
// line, a later one, and the continuation line of a joined line.
TEST_F(Reading, AnUnclosedQuoteIsReportedOnItsOwnLine) {
  struct Case {
    const char* body;
    const char* where;
  } cases[] = {
      {"go 'abc\n", "line 1 of file"},
      {"one\ntwo\ngo 'abc\n", "line 3 of file"},
      {"one\n\n\ngo 'abc\n", "line 4 of file"},
      {"one\ngo a ~\n 'abc\n", "line 3 of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    cap_.clear();
    run_file(file("quote.zep", c.body));
    const std::string t = text();
    ASSERT_NE(t.find("Unclosed quoted string"), std::string::npos) << t;
    EXPECT_NE(t.find(c.where), std::string::npos) << t;
  }
}

int g_else_if_calls = 0;

TEST_F(Reading, AFalseIfRunsItsElse) {
  set_directive_handler(12, [](int& st) {
    ++g_else_if_calls;
    ZEPDPS();
    blk(kDirtyp) = 12;
    blk(kCondFalse) = 1;
    st = 0;
  });
  set_directive_handler(7, [](int& st) {
    // &ELSE after a false &IF: its statement runs.
    const int cond = blk(kCondFalse);
    ZEPDPS();
    blk(kDirtyp) = 7;
    blk(kCondFalse) = cond;
    blk(kElsePending) = 1;
    st = 0;
  });
  const std::vector<std::string> got = run_file(file("else.zep", "&IF x &THEN\nskipped\n&ELSE\nrun\nafter\n"));
  EXPECT_EQ(got, (std::vector<std::string>{"run", "after", "QUIT"})) << text();
  EXPECT_EQ(blk(kDirtyp), 0);
}

}  // namespace
}  // namespace zep
