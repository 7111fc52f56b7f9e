// The chooser machinery: the option scan and parsers, the typed-choice
// matcher, GETCHOICE's preparation and choice lists, the list sort, symbol
// ranges, SORT, RADANG and the describers of list sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "file_fixture.hpp"
#include "kernel_fixture.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "zep/choosers.hpp"
#include "zep/host_graphics.hpp"
#include "functions.hpp"
#include "zep/records.hpp"

namespace zep {
namespace {

using Choosers = testing::Kernel;
using ChooserFiles = testing::FileKernel;

void fill(const std::vector<std::string>& entries) {
  chooser_list_reset();
  for (const std::string& e : entries) chooser_list_add(e);
}

std::vector<std::string> entries() {
  std::vector<std::string> v;
  for (int k = 1; k <= funget.count; ++k) v.push_back(chooser_entry(k));
  return v;
}

TEST_F(Choosers, TheOptionScanFindsTheFourWordsAnywhereAndTakesAmbiguousOnesAsPositional) {
  struct Row {
    std::vector<std::string> args;
    int flags_in;
    std::vector<int> positions;
    int flags;
  };
  const std::vector<Row> rows = {
      {{"ws", "-POLYGON"}, 4, {1, 2}, 4},
      {{"-NOSORT", "ws"}, 4, {2}, 0},
      {{"ws", "-none", "-OTH"}, 4, {1}, 7},
      {{"-SORT", "x", "-NOSORT"}, 0, {2}, 0},  // the last of the sort words wins
      {{"-NO", "x"}, 4, {1, 2}, 4},            // -NO begins both -NONE and -NOSORT
      {{"-SORT"}, 0, {}, 4},
  };
  for (const Row& r : rows) {
    std::vector<int> pos;
    PopupPosition p{1, 2, 3, 4};
    int flags = r.flags_in, st = 9;
    FUNPOS(r.args, pos, p, flags, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(pos, r.positions) << r.args[0];
    EXPECT_EQ(flags, r.flags) << r.args[0];
    EXPECT_EQ(p, (PopupPosition{0, 0, 0, 0}));
  }
}

TEST_F(Choosers, DatasetAndItemParsersGiveTheKindOrTheFaultyArgument) {
  struct Row {
    std::vector<std::string> args;
    int status, kind, sub;
    std::string subclass;
  };
  const std::vector<Row> cover = {
      {{"ws", "-POLYGON", "'Pick one'"}, 0, 2, 3, ""},
      {{"ws", "-BOGUS"}, 2, 0, 0, ""},
      {{"ws", "-POINT.sub"}, 2, 0, 0, ""},
      {{"ws", "-ROUTE.bus"}, 0, 2, 8, "bus"},
      {{"a", "b", "c", "d"}, -2, 0, 0, ""},
      {{"-NONE", "ws", "#", "-OTHER", "p"}, 0, 1, 1, ""},
  };
  for (const Row& r : cover) {
    DatasetOptions o;
    int st = 0;
    FUNACV(r.args, o, st);
    EXPECT_EQ(st, r.status) << r.args[0] << " " << r.args[1];
    if (st == 0) {
      EXPECT_EQ(o.kind, r.kind);
      EXPECT_EQ(o.sub, r.sub);
      EXPECT_EQ(o.subclass, r.subclass);
    }
  }
  struct ItemRow {
    std::vector<std::string> args;
    int status, item_kind, item_type;
    std::string prompt;
  };
  const std::vector<ItemRow> items = {
      {{"roads", "-POLYGON", "-NUMERIC"}, 0, 1, 4, ""},
      {{"roads", "-POLYGON", "-REDEFINED", "-ALL", "'Item'"}, 0, 2, 0, "'Item'"},
      {{"roads", "-POLYGON", "Item"}, 0, 1, 0, "Item"},
      {{"roads", "-POLYGON", "-ALL", "Item"}, 0, 3, 0, "Item"},
      {{"roads", "-POLYGON", "Item", "x"}, 3, 0, 0, ""},
      {{"roads"}, -2, 0, 0, ""},
      {{"roads", "-NOPE"}, 2, 0, 0, ""},
  };
  for (const ItemRow& r : items) {
    ItemOptions o;
    int st = 0;
    FUNAIT(r.args, o, st);
    EXPECT_EQ(st, r.status) << r.args.back();
    if (st == 0) {
      EXPECT_EQ(o.item_kind, r.item_kind) << r.args.back();
      EXPECT_EQ(o.item_type, r.item_type) << r.args.back();
      EXPECT_EQ(o.prompt, r.prompt) << r.args.back();
    }
  }
}

// LISTFILE takes a file only when exactly one argument is left after the
// kind, class and -FULL words; FILELIST ignores what follows its class word.
TEST_F(Choosers, ListingArgumentsTakeTheOutputFileOnlyWhenOneIsLeft) {
  struct Row {
    bool listfile;
    std::vector<std::string> args;
    int status;
    bool full;
    std::string file;
  };
  const std::vector<Row> rows = {
      {true, {"*.txt", "-FILE", "out.txt"}, 0, false, "out.txt"},
      {true, {"*.txt", "-FILE", "-FULL", "out.txt"}, 0, true, "out.txt"},
      {true, {"*.txt", "-FILE", "a.txt", "b.txt"}, 0, false, ""},
      {true, {"*.txt", "-FILE", "-FULL", "a.txt", "b.txt"}, 0, true, ""},
      {true, {"ws", "-COVERAGE", "-BOGUS", "out.txt"}, 0, false, ""},
      {true, {"*.txt"}, -2, false, ""},
      {false, {"*.txt", "out.txt", "-FILE", "a", "b"}, 0, false, "out.txt"},
  };
  for (const Row& r : rows) {
    ListArgs a;
    int st = 0;
    if (r.listfile) FUNALF(r.args, a, st);
    else FUNAFS(r.args, a, st);
    EXPECT_EQ(st, r.status) << r.args.back();
    if (st != 0) continue;
    EXPECT_EQ(a.full, r.full) << r.args.back();
    EXPECT_EQ(a.file, r.file) << r.args.back();
  }
}

TEST_F(Choosers, TheOtherParsersFollowTheirArgumentOrders) {
  struct Row {
    std::string what;
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Row> rows = {
      {"file", {"-FILE"}, 1},
      {"file", {"*", "-DIR", "-NOEXT", "'Pick'"}, 0},
      {"file", {"*", "-NOEXT"}, 2},
      {"library", {"-TILE"}, -2},
      {"library", {"-LAYER", "lib", "-POLYGON"}, 0},
      {"library", {"-FOO"}, 1},
      {"database", {"-VSDBMSTABLE", "db"}, -2},
      {"database", {"-VSCONNECT", "a", "b"}, 3},
      {"database", {"-LIBRARY"}, -2},
      {"database", {"-FOO"}, 1},
      {"symbol", {"-MARKER", "-RANGE", "1-2000"}, 3},
      {"symbol", {"-FOO"}, 1},
      {"symbol", {"-LINE", "-NUMBER", "'x'", "y"}, 3},
      {"symbol", {"-LINE", "'Pick a line'"}, 0},
      {"unique", {"cov", "-POLYGON.x", "name"}, 2},
      {"unique", {"cov", "-ROUTE.bus", "name"}, 0},
      {"layers", {"-FOO"}, 1},
      {"layers", {"-POL"}, 0},
  };
  for (const Row& r : rows) {
    int st = 99;
    if (r.what == "file") {
      FileOptions o;
      FUNAFL(r.args, o, st);
      if (st == 0 && r.args.size() == 4) {
        EXPECT_EQ(o.sub, 2);
        EXPECT_EQ(o.noext, 1);
      }
    } else if (r.what == "library") {
      LibraryOptions o;
      FUNALB(r.args, o, st);
      if (st == 0) {
        EXPECT_EQ(o.kind, 22);
        EXPECT_EQ(o.sub, 3);
      }
    } else if (r.what == "database") {
      DatabaseOptions o;
      FUNADB(r.args, o, st);
    } else if (r.what == "symbol") {
      SymbolOptions o;
      FUNASY(r.args, o, st);
      if (st == 0) {
        EXPECT_EQ(o.prompt, "Pick a line");
      }
    } else if (r.what == "unique") {
      UniqueOptions o;
      FUNAUN(r.args, o, st);
      if (st == 0) {
        EXPECT_EQ(o.subclass, "bus");
      }
    } else {
      LayerOptions o;
      FUNALAYERS(r.args, o, st);
      if (st == 0) {
        EXPECT_EQ(o.class_text, "-POL");
      }
    }
    EXPECT_EQ(st, r.status) << r.what << " " << r.args[0];
  }
  DatabaseOptions o;
  int st = 0;
  FUNADB(std::vector<std::string>{"-VSLAYER", "lib", "-POLYGON"}, o, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(o.kind, 26);
  EXPECT_EQ(o.sub, 3);
  FUNADB(std::vector<std::string>{"-VSDBMSTABLE", "db", "con"}, o, st);
  EXPECT_EQ(o.name, "db@con");
}

// GETSYMBOL's arguments after the kind stand in the listed orders only; the
// first one that no such order can take gives its place among the
// positional arguments.
TEST_F(Choosers, SymbolArgumentsStandInTheirOrdersOnly) {
  struct Row {
    std::vector<std::string> args;
    int status, mode;
    std::string range, prompt;
  };
  const std::vector<Row> rows = {
      {{"-MARKER", "-RANGE", "1-10,20"}, 0, 2, "1-10,20", ""},
      {{"-LINE", "-NUMBER"}, 0, 1, "1-1035", ""},
      {{"-LINE", "-NUMBER", "'Pick'"}, 0, 1, "1-1035", "Pick"},
      {{"-LINE", "-RANGE", "1-5", "-NUMBER"}, 0, 1, "1-5", ""},
      {{"-LINE", "-RANGE", "1-5", "'Pick'"}, 0, 2, "1-5", "Pick"},
      {{"-LINE", "-NUMBER", "-RANGE", "1-5", "'Pick'"}, 0, 1, "1-5", "Pick"},
      {{"-LINE", "-RANGE", "1-5", "-NONUMBER", "'Pick'"}, 0, 2, "1-5", "Pick"},
      // A prompt that more arguments follow stands nowhere.
      {{"-LINE", "'x'", "y"}, 2, 0, "", ""},
      {{"-LINE", "-NUMBER", "'x'", "y", "z"}, 3, 0, "", ""},
      {{"-LINE", "-RANGE", "1-5", "'x'", "y"}, 4, 0, "", ""},
      // One number mode only.
      {{"-LINE", "-NUMBER", "-NONUMBER"}, 3, 0, "", ""},
      {{"-LINE", "-RANGE"}, 2, 0, "", ""},
      {{"-LINE", "-RANGE", "1-5", "-RANGE", "6"}, 4, 0, "", ""},
      {{"-LINE", "-NUMBER", "-RANGE", "1-2000"}, 4, 0, "", ""},
  };
  for (const Row& r : rows) {
    SymbolOptions o;
    int st = 99;
    FUNASY(r.args, o, st);
    EXPECT_EQ(st, r.status) << r.args[1] << " " << r.args.size();
    if (st != 0 || r.status != 0) continue;
    EXPECT_EQ(o.number_mode, r.mode) << r.args.size();
    EXPECT_EQ(o.range, r.range);
    EXPECT_EQ(o.prompt, r.prompt);
  }
}

TEST_F(Choosers, FormFieldOptionTextsAreSplitAndParsedAsTheFunctionsArguments) {
  DatasetOptions o;
  int st = 0;
  FUNSCV("ws -POLYGON 'Pick' -NONE", o, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(o.kind, 2);
  EXPECT_EQ(o.sub, 3);
  EXPECT_EQ(o.flags, 5);
  EXPECT_EQ(o.prompt, "'Pick'");
  FUNSCV("a b c d", o, st);
  EXPECT_EQ(st, -2);
  SymbolOptions sy;
  FUNSSY("-MARKER -RANGE 1-10,20", sy, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(sy.range, "1-10,20");
  // The symbol fields' tokenizer keeps a quoted prompt whole; the others
  // split it at its blanks.
  FUNSSY("-MARKER 'Pick a marker' -NONE", sy, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(sy.prompt, "Pick a marker");
  EXPECT_EQ(sy.flags, 1);
  FUNSCV("ws -POLYGON 'Pick one' -NONE", o, st);
  EXPECT_EQ(st, -2);
  ItemOptions it;
  FUNSIT("roads -POLYGON -REDEFINED -ALL", it, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(it.item_kind, 2);
  // Too many tokens for the tokenizer: its status, no parse.
  FUNSSY("-LINE a b c d e f g h", sy, st);
  EXPECT_NE(st, 0);
  int count = 0, width = 0, flags = 0;
  PopupPosition pos{};
  std::string prompt;
  zep_form_list_set("-PAIRS one 1 two 2 -VAR v -PROMPT 'Pick'   ", count, width, pos, flags, prompt, 3, 4, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(prompt, "'Pick'");
  EXPECT_EQ(GETVALVAR(3, 4), "v");
  EXPECT_EQ(zep_choicelist_current_text(3, 4), "1");
}

TEST_F(Choosers, ATypedChoiceIsMatchedExactlyThenByPrefixThenWithoutRegardToCase) {
  fill({"Red", "Redwood", "Blue", "green"});
  struct Row {
    std::string typed;
    int found;
  };
  const std::vector<Row> rows = {{"Red", 1},   {"Re", -1}, {"Bl", 3}, {"blue", 3},
                                 {"GREEN", 4}, {"gr", 4},  {"x", 0},  {"Redw", 2}};
  for (const Row& r : rows) EXPECT_EQ(FUNMCH(r.typed, funget.count, 8), r.found) << r.typed;
  std::string typed = "Bl";
  int st = 0, found = 0;
  FUNVCH(typed, funget.count, 7, 0, st, found);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(typed, "Blue");
  typed = "anything";
  FUNVCH(typed, funget.count, 7, 2, st, found);  // -OTHER takes any text
  EXPECT_EQ(st, 0);
  EXPECT_EQ(typed, "anything");
  typed = "Re";
  FUNVCH(typed, funget.count, 7, 1, st, found);
  EXPECT_EQ(st, -1);
}

TEST_F(Choosers, TheListSortKeepsOneOfEachName) {
  fill({"c", "a", "b", "a", "c"});
  int st = 0;
  FUNSORTLIST(st);
  EXPECT_EQ(entries(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(funget.count, 3);
  // Names of 80 characters, more than one pass of the sort's work area
  // (393 such records), each three times: one of each, in order.
  std::vector<std::string> names;
  for (int round = 0; round < 3; ++round)
    for (int k = 999; k >= 0; --k) names.push_back(std::string(76, 'n') + std::to_string(1000 + k));
  fill(names);
  ASSERT_EQ(funget.width, 80);
  FUNSORTLIST(st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(funget.count, 1000);
  const std::vector<std::string> got = entries();
  for (int k = 0; k < 1000; ++k)
    ASSERT_EQ(got[static_cast<std::size_t>(k)], std::string(76, 'n') + std::to_string(1000 + k));
}

TEST_F(Choosers, APopupWithoutAScreenCancelsAndNeverActsOnAnEarlierPick) {
  clear_popup_script();
  fill({"a", "b"});
  funget.pick = 2;  // what an earlier popup left
  SMGPOP(2, 7, 0, {}, "", funget.pick);
  EXPECT_EQ(funget.pick, kPickCancel);
  set_popup_script({"2", "o", "0", "c", "9"});
  int pick = 0;
  SMGPOP(2, 7, 3, {}, "", pick);
  EXPECT_EQ(pick, 2);
  for (int want : {kPickOther, kPickNone, kPickCancel, kPickCancel, kPickCancel}) {
    SMGPOP(2, 7, 3, {}, "", pick);
    EXPECT_EQ(pick, want);  // 9 is no entry; then the script is used up
  }
  clear_popup_script();
}

TEST_F(Choosers, GetchoicePreparationFailsWithItsMessagesAndKeepsValuePairs) {
  struct Row {
    std::vector<std::string> args;
    std::string message;  // empty: success
  };
  const std::vector<Row> rows = {
      {{"-SORT", "a"}, "Argument >> -SORT << invalid, function GETCHOICE"},
      {{"a", "-SORT", "-NOSORT"}, "Argument >> -NOSORT << invalid, function GETCHOICE"},
      {{"-PAIRS", "a", "1", "b", "2"}, "Argument >> <end of arg list> << invalid, function GETCHOICE"},
      {{"a", "-PROMPT"}, "Argument >> -PROMPT << invalid, function GETCHOICE"},
      {{"-FILE", "nofile.txt"}, "Error opening text file in function GETCHOICE"},
      {{"-MERO", "nows!T"}, "Error opening MERO file in function GETCHOICE"},
      {{"a", "-PAIRS"}, "Argument >> -PAIRS << invalid, function GETCHOICE"},
      {{"b", "a", "-SORT", "-NONE"}, ""},
  };
  for (const Row& r : rows) {
    vm::base::testing::MessageCapture cap;
    int count = 5, longest = 0, flags = 0, st = 0;
    PopupPosition pos{};
    std::string prompt;
    getchoice_prepare(r.args, count, longest, pos, flags, prompt, -1, -1, st);
    if (r.message.empty()) {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(entries(), (std::vector<std::string>{"a", "b"}));
      EXPECT_EQ(flags, 1);  // sorted, and the sort flag cleared
    } else {
      EXPECT_EQ(st, 99) << r.args[0];
      EXPECT_EQ(count, 0);
      EXPECT_NE(cap.text().find(r.message), std::string::npos) << cap.text();
    }
  }
  // With the messages off a failure is silent and still 99.
  zep_getchoice_messages(false);
  {
    vm::base::testing::MessageCapture cap;
    int count = 0, longest = 0, flags = 0, st = 0;
    PopupPosition pos{};
    std::string prompt;
    getchoice_prepare(std::vector<std::string>{"-SORT", "a"}, count, longest, pos, flags, prompt, 1, 1, st);
    EXPECT_EQ(st, 99);
    EXPECT_EQ(cap.text(), "");
  }
  zep_getchoice_messages(true);
  int count = 0, longest = 0, flags = 0, st = 0;
  PopupPosition pos{};
  std::string prompt;
  getchoice_prepare(std::vector<std::string>{"-PAIRS", "a", "1", "'b c'", "'2 3'", "-VAR", "x"}, count, longest, pos,
                    flags, prompt, 7, 8, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(zep_choicelist_current(7, 8), 1);
  zep_choicelist_set_current(1, 7, 8);
  EXPECT_EQ(zep_choicelist_current_text(7, 8), "2 3");
  EXPECT_EQ(GETVALVAR(7, 8), "x");
  zep_choicelist_clear(7, 8);
  EXPECT_FALSE(zep_choicelist_has_entries(7, 8));
  EXPECT_EQ(zep_choicelist_current_text(7, 8), "");
  EXPECT_EQ(zep_choicelist_current_text(70, 80), "");
}

TEST_F(ChooserFiles, GetchoiceReadsWordsOfFileLinesAndMeroItems) {
  write("f.txt", {"x y", "'p q' r"});
  int count = 0, longest = 0, flags = 0, st = 0;
  PopupPosition pos{};
  std::string prompt;
  getchoice_prepare(std::vector<std::string>{"-FILE", "f.txt", "-DISPLAY", "2", "-VALUE", "1", "-VAR", "v"}, count,
                    longest, pos, flags, prompt, -1, -1, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"y", "r"}));
  zep_choicelist_set_current(1, -1, -1);
  EXPECT_EQ(zep_choicelist_current_text(-1, -1), "p q");
  {
    vm::base::testing::MessageCapture cap;
    getchoice_prepare(std::vector<std::string>{"-FILE", "f.txt", "-DISPLAY", "0"}, count, longest, pos, flags, prompt,
                      -1, -1, st);
    EXPECT_EQ(st, 99);
    EXPECT_NE(cap.text().find("Bad DISPLAY item/column in function GETCHOICE"), std::string::npos);
    getchoice_prepare(std::vector<std::string>{"-FILE", "f.txt", "-DISPLAY", "3"}, count, longest, pos, flags, prompt,
                      -1, -1, st);
    EXPECT_EQ(st, 99);
  }
  // A display item whose field holds no number cannot be written: the
  // function fails with its message instead of ending the program.
  std::string err;
  ASSERT_TRUE(
      vmfix::build("workspace ws\ntable ws!T\n  item CODE I 4 4 -1\n  item RAW C 4 4 -1 at=1\n"
                   "  rec CODE=7\n  rec RAW=\"ab\"\n",
                   dir_, err))
      << err;
  vm::base::testing::MessageCapture cap;
  getchoice_prepare(std::vector<std::string>{"-MERO", "ws!T", "-DISPLAY", "CODE"}, count, longest, pos, flags, prompt,
                    -1, -1, st);
  EXPECT_EQ(st, 99);
  EXPECT_NE(cap.text().find("Bad DISPLAY item/column in function GETCHOICE"), std::string::npos) << cap.text();
}

TEST_F(Choosers, SymbolRangesAreListedAndTypedNumbersChecked) {
  int count = 0, width = 0, st = 0;
  FUNLSY(2, "1-3,20", count, width, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1", "2", "3", "20"}));
  EXPECT_EQ(width, 2);
  FUNLSY(2, "1->2", count, width, st);
  EXPECT_EQ(entries(), (std::vector<std::string>{"1", "2"}));
  FUNLSY(2, "1-2000", count, width, st);
  EXPECT_EQ(st, -1);
  struct Row {
    std::string typed, range;
    int status;
  };
  for (const Row& r : std::vector<Row>{
           {"15", "1-10,20", -1}, {"20", "1-10,20", 0}, {"1036", "1-2000", -1}, {"x", "1-10", -1}, {"5", "1-10", 0}}) {
    std::string t = r.typed;
    FUNVSY(t, 1, r.range, st);
    EXPECT_EQ(st, r.status) << r.typed;
  }
}

// While a graphics device is open only the symbols it defines are listed and
// accepted (0 always is); without a device every number of the ranges is.
TEST_F(Choosers, SymbolsOfAnOpenDeviceAreOnlyThoseItDefines) {
  struct Device {
    static int open() { return 9999; }
    static bool even_markers(int kind, int n) { return kind == 2 && n % 2 == 0; }
  };
  set_graphics_device_query(&Device::open);
  set_symbol_exists_query(&Device::even_markers);
  int count = 0, width = 0, st = 0;
  FUNLSY(2, "0-5", count, width, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"0", "2", "4"}));
  struct Row {
    std::string typed;
    int kind, status;
  };
  for (const Row& r : std::vector<Row>{{"4", 2, 0}, {"3", 2, -1}, {"4", 1, -1}, {"0", 1, 0}}) {
    std::string t = r.typed;
    FUNVSY(t, r.kind, "0-5", st);
    EXPECT_EQ(st, r.status) << r.typed << " kind " << r.kind;
  }
  set_graphics_device_query(nullptr);
  FUNLSY(2, "0-5", count, width, st);
  EXPECT_EQ(count, 6);
  set_symbol_exists_query(nullptr);
}

TEST_F(Choosers, SortOrdersTextOrNumbersAndQuotesWhatNeedsIt) {
  struct Row {
    std::vector<std::string> args;
    std::string value;
    int status;
  };
  const std::vector<Row> rows = {
      {{"b", "a", "c"}, "a,b,c", 0},
      {{"b", "a", "c", "-DESCEND"}, "c,b,a", 0},
      {{"10", "9", "100"}, "10,100,9", 0},
      {{"10", "9", "100", "-NUMERIC"}, "9,10,100", 0},
      {{"-numeric", "2 * 3", "5", "-1"}, "-1,5,'2 * 3'", 0},
      {{"-ASCEND", "b", "-ASCEND"}, "-ASCEND,b", 0},
      {{"a b", "", "c'd", "x,y"}, "' ','a b','c''d','x,y'", 0},
      {{"b", "b", "a"}, "a,b,b", 0},
      {{"1", "-NUMERIC", "-NUMERIC"}, "", 98},
  };
  for (const Row& r : rows) {
    std::string v;
    int st = 0;
    FUNSOR(r.args, v, st);
    EXPECT_EQ(st, r.status) << r.args[0];
    EXPECT_EQ(v, r.value) << r.args[0];
  }
  // Numbers beyond one sort pass of 3,552 records are all ordered.
  std::vector<std::string> many;
  for (int k = 5000; k >= 1; --k) many.push_back(std::to_string(k));
  many.push_back("-NUMERIC");
  std::string v;
  int st = 0;
  FUNSOR(many, v, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(v.substr(0, 8), "1,2,3,4,");
  std::string expected;
  for (int k = 1; k <= 5000 && expected.size() < 1024; ++k) expected += (k > 1 ? "," : "") + std::to_string(k);
  EXPECT_EQ(v, expected.substr(0, v.size()));
}

TEST_F(Choosers, RadangWritesDegreesMinutesSecondsGradsAndBearings) {
  struct Row {
    std::string angle;
    int unit, form;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"0", 1, 0, "0"},
      {"0", 2, 3, "N090-00-00"},
      {"-1.5707963267949", 2, 0, "270-00-00"},
      {"3.1415926535898", 1, 1, "N90W"},
      {"3.1415926535898", 1, 2, "N90W"},
      {"0", 4, 3, "N100g00c00cc"},
      {"0.7853981633974", 2, 1, "N45-00-00E"},
      {"4", 2, 1, "S40-49-01W"},
      {"4", 2, 2, "N40-49-01E"},
      {"1e300", 1, 0, ""},
  };
  for (const Row& r : rows) {
    std::string t;
    int st = 0;
    FUNRAN(r.angle, r.unit, r.form, t, 1024, st);
    if (r.text.empty()) {
      EXPECT_EQ(st, 0) << r.angle;  // a far angle is brought into range without a long loop
      continue;
    }
    EXPECT_EQ(st, 0) << r.angle;
    EXPECT_EQ(t, r.text) << r.angle << " " << r.unit << " " << r.form;
  }
  std::string t;
  int st = 0;
  FUNRAN("abc", 1, 0, t, 1024, st);
  EXPECT_EQ(st, 1);
  FUNRAN("0", 2, 3, t, 5, st);
  EXPECT_EQ(st, -1);
}

// ---- describers -------------------------------------------------------------

class Describers : public testing::FileKernel {
 protected:
  void SetUp() override {
    FileKernel::SetUp();
    std::string err;
    ASSERT_TRUE(vmfix::build("workspace ws\ntable ws!T\n  item CODE I 4 4 -1\n  rec CODE=1\n", dir_, err)) << err;
  }
  // File times can be coarse: wait until a change is seen as one.
  static void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
};

TEST_F(Describers, ATableAddedChangesTheItemListSourceAndAnItemAddedTheTablesDataFile) {
  ItemOptions items;
  items.name = "ws!T";
  items.kind = 50;
  UniqueOptions unique;
  unique.name = "ws!T";
  unique.item = "CODE";
  unique.kind = 50;
  FileOptions files;
  files.place = "ws!*";
  files.kind = 50;
  long long it1 = 0, ui1 = 0, fl1 = 0, d = 0;
  int st = 0;
  FUNDIT(items, it1, st);
  ASSERT_EQ(st, 0);
  FUNDUI(unique, ui1, st);
  ASSERT_EQ(st, 0);
  FUNDFL(files, fl1, st);
  ASSERT_EQ(st, 0);
  FUNDIT(items, d, st);
  EXPECT_EQ(d, it1);  // the same source gives the same date
  tick();
  int ch = 0;
  ASSERT_EQ(vm::MERDEF("U", "ws", "VOK", 0, ch), 0);
  vm::MERCLS(ch);
  FUNDIT(items, d, st);
  EXPECT_NE(d, it1);
  FUNDFL(files, d, st);
  EXPECT_NE(d, fl1);
  FUNDUI(unique, d, st);
  EXPECT_EQ(d, ui1);
  FUNDIT(items, it1, st);
  tick();
  int nrec = 0, reclen = 0;
  vm::MEROPN("T", "ws", "VOK", 2, ch, nrec, reclen);
  ASSERT_GT(ch, 0);
  ASSERT_EQ(vm::MERADI(ch, 0, "EXTRA", "", "", 3, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0), 0);
  std::vector<char> rec(64, ' ');
  vm::MERPUT(ch, 2, rec.data(), st);
  vm::MERCLS(ch);
  FUNDUI(unique, d, st);
  EXPECT_NE(d, ui1);
}

TEST_F(Describers, MissingSourcesAndChoiceFieldsThatAreNoFileAreAlwaysStale) {
  long long d = 1;
  int st = 0;
  FUNDCH("-PAIRS a 1 -VAR x", d, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(d, 0);
  write("c.txt", {"a"});
  FUNDCH("-FILE c.txt", d, st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(d, 0);
  FUNDCH("-MERO ws!T -DISPLAY CODE", d, st);
  EXPECT_EQ(st, 0);
  DatasetOptions cov;
  cov.place = "nows";
  FUNDCV(cov, d, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(d, 0);
  UniqueOptions route;
  route.name = "ws/a";
  route.item = "X";
  route.kind = 2;
  route.sub = 8;  // a route class needs its subclass
  FUNDUI(route, d, st);
  EXPECT_EQ(st, -1);
}

TEST_F(Describers, WithTheMenuTraceOnTheCoverageDescriberWritesItsLine) {
  DatasetOptions cov;
  cov.place = path("ws");
  debug.men = 1;
  long long d = 0;
  int st = 0;
  FUNDCV(cov, d, st);
  debug.men = 0;
  EXPECT_EQ(st, 0);
  EXPECT_NE(text().find("FUNDCV, status 0, date " + std::to_string(d) + ", workspace " + path("ws")), std::string::npos)
      << text();
}

TEST_F(Describers, ALibraryDescriberThatFailsStillWritesItsTraceLine) {
  LibraryOptions lib;
  lib.kind = 11;
  lib.name = "NOSUCHLIBRARY";
  debug.men = 1;
  long long d = 5;
  int st = 0;
  FUNDLB(lib, d, st);
  debug.men = 0;
  EXPECT_EQ(st, -3);
  EXPECT_EQ(d, 0);
  EXPECT_NE(text().find("Library does not exist"), std::string::npos) << text();
  EXPECT_NE(text().find("FUNDLB, status -3, date 0"), std::string::npos) << text();
}

TEST_F(Describers, ADatabaseDescriberOfAnUnknownKindIsACallerError) {
  DatabaseOptions o;
  o.kind = 15;
  long long d = 5;
  int st = 0;
  FUNDDB(o, d, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(d, 0);
  o.kind = 30;
  EXPECT_THROW(FUNDDB(o, d, st), vm::base::ProcessExit);
}

}  // namespace
}  // namespace zep
