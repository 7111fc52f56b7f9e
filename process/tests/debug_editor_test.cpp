#include <gtest/gtest.h>

#include <deque>

#include "bindings.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "vmbase/vmbase.h"

namespace {

using vm::base::testing::MessageCapture;

std::deque<std::string> g_lines;
std::string g_typed;
std::vector<std::string> g_prompts;

void script_rdline(vm::FStr line, int& status) {
  if (g_lines.empty()) {
    status = -1;
    line.blank();
    return;
  }
  line.assign(g_lines.front());
  g_lines.pop_front();
  status = 0;
}
void record_prompt(vm::CFStr p) { g_prompts.push_back(p.str()); }
bool typed_word(std::string& s) {
  s = g_typed;
  return true;
}

class DebugEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, &script_rdline);
    vm::BASE_Call().set<vm::ZepprmFn>(vm::kZepprmSlot, &record_prompt);
    vm::base::set_secret_source_for_testing(&typed_word);
    ::setenv(vok::kDebugWordSetting, "s3cret", 1);
    g_typed = "s3cret";
    g_lines.clear();
    g_prompts.clear();
    vok::adebug = vok::DebugAssignments{};
  }
  void TearDown() override {
    vm::base::set_secret_source_for_testing(nullptr);
    ::unsetenv(vok::kDebugWordSetting);
    vm::BASE_Call().clear(vm::kRdlineSlot);
    vm::BASE_Call().clear(vm::kZepprmSlot);
  }
};

TEST_F(DebugEditor, OpensOnlyForTheRightWordAndNeverShowsIt) {
  struct Case {
    const char* setting;  // nullptr: none set
    const char* typed;
    const char* argument;
    bool opens;
  };
  const Case cases[] = {
      {"s3cret", "s3cret", "ADEBUG", true},
      {"s3cret", "s3cre", "ADEBUG", false},
      {"s3cret", "s3cretx", "ADEBUG", false},
      {nullptr, "", "ADEBUG", false},
      {"", "", "ADEBUG", false},
      // The word on the command line would be seen and logged: refused.
      {"s3cret", "s3cret", "ADEBUG s3cret", false},
  };
  for (const auto& c : cases) {
    if (c.setting) ::setenv(vok::kDebugWordSetting, c.setting, 1);
    else ::unsetenv(vok::kDebugWordSetting);
    g_typed = c.typed;
    g_lines = {"QUIT"};
    MessageCapture cap;
    vok::ADEBUG(std::string_view(c.argument));
    EXPECT_EQ(cap.contains("PASSWORD NOT ACCEPTED"), !c.opens) << c.typed;
    EXPECT_EQ(cap.contains("assignment(s) currently set"), c.opens) << c.typed;
    EXPECT_FALSE(cap.contains("s3cre")) << cap.text();
  }
}

TEST_F(DebugEditor, CommandsSetListClearAndAbbreviate) {
  g_lines = {"SET build gdb --args /opt/build",
             "set Build  valgrind  /opt/build",
             "SET arf x",
             "L",
             "LIST build",
             "lista",
             "CLEAR ar",
             "y",
             "frob",
             "co",
             "QUIT"};
  MessageCapture cap;
  EXPECT_EQ(vok::adebugC("adebug"), 0);
  const std::string t = cap.text();
  EXPECT_NE(t.find("Program BUILD will now be activated by\n  >gdb --args /opt/build<"), std::string::npos) << t;
  // The same name replaces its assignment; the line keeps its case and inner
  // blanks from the third word on.
  ASSERT_EQ(vok::adebug.count, 1);
  EXPECT_EQ(vok::adebug.entries[0].line, "valgrind  /opt/build");
  EXPECT_NE(t.find("Command not unique.  Possible matches are:\nLIST LISTALL LST LSTA"), std::string::npos) << t;
  EXPECT_NE(t.find("Program BUILD is activiated by\n  >valgrind  /opt/build<"), std::string::npos) << t;
  EXPECT_NE(t.find("     ***** DELETED *****"), std::string::npos) << t;
  EXPECT_NE(t.find("Unknown command."), std::string::npos) << t;
  EXPECT_NE(t.find("Current debug commands:\nQUIT SET LIST LISTALL CLEAR CLEARALL LST LSTA CLR CLRA COMMANDS"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("  1 assignment(s) currently set"), std::string::npos) << t;
  EXPECT_EQ(g_prompts, (std::vector<std::string>{"Debug", "Delete <Y/N>", "Debug"}));
}

// A line of more than ten words does not split and is passed over whole.
TEST_F(DebugEditor, ALineOfMoreThanTenWordsIsSkipped) {
  g_lines = {"SET long a b c d e f g h i", "SET short a b c d e f g h", "QUIT"};
  MessageCapture cap;
  vok::ADEBUG("");
  ASSERT_EQ(vok::adebug.count, 1) << cap.text();
  EXPECT_EQ(vok::adebug.entries[0].program, "SHORT");
  EXPECT_FALSE(cap.contains("LONG")) << cap.text();
}

TEST_F(DebugEditor, UsageAndLimits) {
  g_lines = {"SET onlyname", "LIST", "LISTALL x", "CLEAR", "CLEARALL x", "LIST a", "CLEARALL"};
  for (int i = 0; i < 21; ++i) g_lines.push_back("SET P" + std::to_string(i) + " run");
  g_lines.push_back("QUIT");
  MessageCapture cap;
  vok::ADEBUG("");
  for (const char* u :
       {"Usage: SET <program> <activation line>", "Usage: LiST <program>", "Usage: LiSTAll", "Usage: CLeaR <program>",
        "Usage: CLeaRAll", "Sorry, but no current debug assignments", "No debug assignments currently active",
        "Sorry, but limit of  20 has be reached", " 20 assignment(s) currently set"})
    EXPECT_TRUE(cap.contains(u)) << u << "\n" << cap.text();
}

}  // namespace
