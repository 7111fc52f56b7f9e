#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vmbase/msg_alias.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/vmbase.h"

namespace {

using vm::base::Severity;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

struct TemplateCase {
  const char* tmpl;
  const char* expected;
};

TEST(Messages, TemplatesExpandValuesInFieldsWithoutCutting) {
  const TemplateCase cases[] = {
      {"plain", "plain"},       {"%1% and %2%", "abc and 42"},   {"[%1,6%]", "[   abc]"}, {"[%1,-6%]|", "[abc   ]|"},
      {"[%2,1%]", "[42]"},                                        // never cut
      {"one/&two", "one\ntwo"}, {"100% sure %3%", "100% sure "},  // stray % kept, missing value empty
      {"%1,%", "%1,%"},         {"[%1, -6%]|", "[abc   ]|"},     {"[%2,  4%]", "[  42]"},  // blanks before the width
      {"%1, %", "%1, %"},
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    vm::MESCHR("abc   ");
    vm::MESINT(42);
    vm::INFORM(std::string_view(c.tmpl));
    ASSERT_EQ(cap.messages().size(), 1u) << c.tmpl;
    EXPECT_EQ(cap.messages()[0].text, c.expected) << c.tmpl;
  }
}

TEST(Messages, SubstitutionIntoANulTerminatedTextTellsWhenItWasCut) {
  MessageCapture cap;
  char out[12];
  vm::MESCHR("abc");
  vm::MESINT(42);
  // "   abc|42  |" is 12 characters: the last does not fit.
  EXPECT_EQ(vm::messubC("%1,6%|%2,-4%|", out, sizeof out), 12);
  EXPECT_STREQ(out, "   abc|42  ");
  vm::MESCHR("name");
  EXPECT_EQ(vm::messubC("%1% %2%", out, sizeof out), 5);  // the values are used up: %2% empty
  EXPECT_STREQ(out, "name ");
  EXPECT_TRUE(cap.messages().empty());  // nothing is reported
}

TEST(Messages, NumbersLogicalsAndCounts) {
  MessageCapture cap;
  vm::MESDBL(2.5, 3);
  vm::MESDBL(0.1);
  vm::MESLOG(1);
  vm::MESLOG(0);
  vm::MESCHR("abcdef", 3);
  vm::INFORM("%1% %2% %3% %4% %5%");
  EXPECT_EQ(cap.messages().at(0).text, "2.500 0.1 .TRUE. .FALSE. abc");
  // A count cuts the template itself; -1 takes it without trailing blanks.
  vm::INFORM("abcdef", 2);
  EXPECT_EQ(cap.messages().at(1).text, "ab");
}

TEST(Messages, RoutineNameIsAppendedOnceAndValuesAreUsedUp) {
  MessageCapture cap;
  vm::MESRTN("GETOPN");
  vm::NONFTL("No free channels");
  vm::MESRTN("ARGRIN");
  vm::NONFTL("Cannot read argument (ARGRIN)");
  vm::MESINT(7);
  vm::INFORM("first %1%");
  vm::INFORM("second %1%");
  ASSERT_EQ(cap.messages().size(), 4u);
  EXPECT_EQ(cap.messages()[0].text, "No free channels (GETOPN)");
  EXPECT_EQ(cap.messages()[1].text, "Cannot read argument (ARGRIN)");
  EXPECT_EQ(cap.messages()[2].text, "first 7");
  EXPECT_EQ(cap.messages()[3].text, "second ");
}

TEST(Messages, ConditionAndSwitches) {
  MessageCapture cap;
  vm::MESSET(0);
  int cond = -1;
  vm::INFORM("i");
  vm::MESSEV(cond);
  EXPECT_EQ(cond, 0);
  vm::WARN("w");
  vm::MESSEV(cond);
  EXPECT_EQ(cond, 1);
  vm::NONFTL("n");
  vm::WARN("w2");
  vm::MESSEV(cond);
  EXPECT_EQ(cond, 2);
  cap.clear();
  vm::MESOFF(0);
  vm::INFORM("hidden");
  vm::WARN("shown");
  vm::MESOFF(1);
  vm::NONFTL("hidden too");
  vm::MESON();
  vm::INFORM("back");
  ASSERT_EQ(cap.messages().size(), 2u);
  EXPECT_EQ(cap.messages()[0].text, "shown");
  EXPECT_EQ(cap.messages()[1].text, "back");
  vm::MESSET(0);
}

namespace {
int g_exit_code = 0;
void record_exit(int code) { g_exit_code = code; }
void erring_exit(int code) {
  g_exit_code = code;
  vm::ERROR("second error while ending");
}
}  // namespace

TEST(Messages, ErrorAndFatalEndThroughTheExitSlot) {
  for (auto [fatal, code] : {std::pair{false, 2}, std::pair{true, 3}}) {
    MessageCapture cap;
    ExitTrap trap;
    vm::BASE_Call().set(vm::kExitSlot, &record_exit);
    g_exit_code = 0;
    try {
      if (fatal) vm::FATAL("boom");
      else vm::ERROR("boom");
      FAIL() << "returned";
    } catch (const vm::base::ProcessExit& e) {
      EXPECT_EQ(e.code, code);  // the handler returned: vmbase ends with the code
    }
    EXPECT_EQ(g_exit_code, code);
    EXPECT_EQ(cap.messages().at(0).severity, fatal ? Severity::Fatal : Severity::Error);
    vm::BASE_Call().clear(vm::kExitSlot);
  }
}

std::vector<std::string>& window_lines() {
  static std::vector<std::string> lines;
  return lines;
}
void window_line(vm::CFStr text, int& status) {
  window_lines().emplace_back(text.view());
  // A report made while the window shows a line goes to the command line.
  if (text.view() == "echo me") vm::INFORM("from the window");
  status = 0;
}

TEST(Messages, PoppedUpIntoTheProgramsMessageWindow) {
  MessageCapture cap;
  window_lines().clear();
  int st = 0, value = -1;
  vm::MESPOP(1, 10, 20, 30, 5, st);
  EXPECT_EQ(st, -1) << "no message window";
  vm::VALMES(3, value);
  EXPECT_EQ(value, 0);

  vm::BASE_Call().set<vm::TextStatusFn>(vm::kSmgtxtSlot, &window_line);
  vm::MESPOP(7, 0, 0, 0, 0, st);
  EXPECT_EQ(st, -1) << "no such code";
  vm::MESPOP(1, 10, 20, 30, 5, st);
  EXPECT_EQ(st, 0);
  vm::VALMES(3, value);
  EXPECT_EQ(value, 1);
  vm::INFORM("one/&two");
  vm::WARN("careful");
  vm::INFORM("echo me");
  EXPECT_EQ(window_lines(), (std::vector<std::string>{"one", "two", "Warning: careful", "echo me"}));
  EXPECT_EQ(cap.text(), "one\ntwo\ncareful\nfrom the window\necho me\n") << "the other outputs see every report";

  // Back to the command line, and up again where the popup was.
  vm::MESPOP(0, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 0);
  vm::VALMES(3, value);
  EXPECT_EQ(value, 0);
  vm::INFORM("on the line");
  EXPECT_EQ(window_lines().size(), 4u);
  vm::MESPOP(1, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::mespop_place(), (std::array<int, 4>{10, 20, 30, 5}));
  vm::INFORM("again");
  EXPECT_EQ(window_lines().back(), "again");

  // A report that ends the program is shown on the command line.
  {
    ExitTrap trap;
    EXPECT_THROW(vm::ERROR("stop"), vm::base::ProcessExit);
  }
  EXPECT_EQ(window_lines().back(), "again");
  vm::MESPOP(0, 0, 0, 0, 0, st);
  vm::BASE_Call().clear(vm::kSmgtxtSlot);
  vm::base::reset_messages();
}

TEST(Messages, SecondErrorWhileEndingDoesNotLoop) {
  MessageCapture cap;
  ExitTrap trap;
  vm::BASE_Call().set(vm::kExitSlot, &erring_exit);
  try {
    vm::ERROR("first");
  } catch (const vm::base::ProcessExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  ASSERT_EQ(cap.messages().size(), 2u);
  EXPECT_EQ(cap.messages()[1].text, "second error while ending");
  vm::BASE_Call().clear(vm::kExitSlot);
}

TEST(CallTable, TypedSlots) {
  vm::CallTable t("test");
  EXPECT_EQ(t.get<int(int)>(5), nullptr);
  t.set<int(int)>(5, [](int x) { return x + 1; });
  EXPECT_EQ(t.call<int(int)>(5, 41), 42);
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(t.get<void(int)>(5), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("test call slot 5 is of another kind"));
  EXPECT_THROW(t.call<int(int)>(6, 1), vm::base::ProcessExit);
  EXPECT_THROW(t.set<int(int)>(129, nullptr), vm::base::ProcessExit);
}

TEST(FixedText, AssignPadsAndCuts) {
  char buf[5];
  vm::FStr f(buf);
  EXPECT_TRUE(f.assign("ab"));
  EXPECT_EQ(std::string(buf, 5), "ab   ");
  EXPECT_FALSE(f.assign("abcdefg"));
  EXPECT_EQ(std::string(buf, 5), "abcde");
  EXPECT_EQ(vm::LENCHR(vm::CFStr("ab  ")), 2);
  std::string s;
  vm::FStr g(s, 8);
  g.assign("x");
  EXPECT_EQ(s, "x       ");
}

}  // namespace

namespace {

// Scopes of exit hooks: what runs when the process ends through EXIT while
// they live, and what is in place after each way they end.
TEST(ExitHooks, ScopesRunInnermostFirstAndPutTheirPredecessorBack) {
  std::string ran;
  ExitTrap trap;  // the hook in place before: EXIT throws ProcessExit
  {
    vm::base::ExitHookScope outer([&] { ran += "outer "; });
    {
      vm::base::ExitHookScope inner([&] { ran += "inner "; });
      EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
      EXPECT_EQ(ran, "inner outer ");
    }
    // Each ran once, for the end it served. A scope let go before an end
    // runs nothing at it.
    ran.clear();
    vm::base::ExitHookScope again([&] { ran += "again "; });
    again.release();
    EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
    EXPECT_EQ(ran, "");
  }
  ran.clear();
  EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
  EXPECT_EQ(ran, "");
}

// An action may end its own scope (a guard that cleans up and lets its
// hook go): the end goes on to the hook before, with nothing freed in use.
TEST(ExitHooks, AnActionThatEndsItsOwnScope) {
  ExitTrap trap;
  int code = 0;
  auto scope = std::make_unique<std::optional<vm::base::ExitHookScope>>();
  scope->emplace([&] { scope->reset(); });
  try {
    vm::EXIT(2);
  } catch (const vm::base::ProcessExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(scope->has_value());
  EXPECT_THROW(vm::EXIT(4), vm::base::ProcessExit);
}

}  // namespace

namespace {

// A run that works in a place of its own names the user's places: an alias
// turns every occurrence of the place into the user's name for it, in each
// severity and in the prompt text, until the alias goes.
TEST(Messages, AnAliasNamesTheUsersPlaceWhileItLives) {
  MessageCapture cap;
  {
    vm::base::PathAlias stage("/.stage-7", "");
    vm::MESCHR("db/.stage-7/lib/cov");
    vm::MESCHR("/abs/db/.stage-7/lib/cov/edg");
    vm::INFORM(" Create VPF Library : %1%, then <%2%>");
    vm::WARN(" in /abs/db/.stage-7 and db/.stage-7");
    {
      vm::base::PathAlias inner("db/lib", "DB/LIB");
      vm::NONFTL(" Unable to open db/.stage-7/lib/cat.");
    }
    vm::NONFTL(" Unable to open db/.stage-7/lib/cat.");
    EXPECT_EQ(vm::base::aliased("x/.stage-7/dht"), "x/dht");
  }
  vm::INFORM(" db/.stage-7/lib");
  EXPECT_EQ(vm::base::aliased("x/.stage-7/dht"), "x/.stage-7/dht");
  ASSERT_EQ(cap.messages().size(), 5u);
  EXPECT_EQ(cap.messages()[0].text, " Create VPF Library : db/lib/cov, then </abs/db/lib/cov/edg>");
  EXPECT_EQ(cap.messages()[1].text, " in /abs/db and db");
  // The inner alias first, then the outer: the stage is gone before the
  // inner one sees "db/lib".
  EXPECT_EQ(cap.messages()[2].text, " Unable to open db/lib/cat.");
  EXPECT_EQ(cap.messages()[3].text, " Unable to open db/lib/cat.");
  EXPECT_EQ(cap.messages()[4].text, " db/.stage-7/lib");
}

}  // namespace
