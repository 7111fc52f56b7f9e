// The forms built in memory (query, symbol and reply forms), slider values
// brought to their step, the next field that takes the cursor, a form that
// cannot be shown, the tablet and digitizer cell table and the terminal
// device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/menusy.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/records.hpp"
#include "zep/screenforms.hpp"
#include "zep/smgsys.hpp"

namespace zep {
namespace {

using namespace fmw;

class BuiltIn : public testing::Kernel {
 protected:
  // The table word of entry i holds a handle, not the text itself; fm_string turns it into the
  // string the tests compare.
  static std::string value(int word, int i) { return fm_string(fm(word, i)); }
  testkit::TempDir dir_{"screen-forms-"};
};

// Field 1 holds the question, 2 is YES, 3 is NO and 4 is a third button for a default that is
// neither. The buttons are centred as a group: YES and NO span 7 columns, and (32 - 7) / 2 gives
// margin 12; with "Maybe" at offset 9 the span is 14, and (32 - 14) / 2 gives 9. The 75 character
// default widens the form to 78, where 9 + 69 fills the line from column 1.
TEST_F(BuiltIn, QueryFormWidthsMarginsButtonsAndStartField) {
  const std::string long_default(75, 'd');
  struct Case {
    std::string dflt;
    int fields, width, margin, start, third_width;
  } cases[] = {
      {"", 3, 32, 12, 3, 0},                                       // the cursor on NO
      {".true.", 3, 32, 12, 2, 0},                                 // on YES, no third button
      {".FALSE.", 3, 32, 12, 3, 0},    {"Maybe", 4, 32, 9, 4, 5},  // span 14
      {long_default, 4, 78, 1, 4, 69},                             // cut to 69 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dflt);
    // m goes in as the length of the default and comes back as the width of the third button, or 0
    // when there is none, so it must be set afresh for each case.
    int m = static_cast<int>(c.dflt.size()), id = 0;
    const std::string question(20, 'q');
    FMQRY(question, 20, c.dflt, m, id);
    ASSERT_GT(id, kFmOffset);
    FMLOAD(id);
    EXPECT_EQ(fm(kNfld), c.fields);
    EXPECT_EQ(fm(kNcol), c.width);
    EXPECT_EQ(fm(kStrt), c.start);
    EXPECT_EQ(fm(kNxtm), c.start);
    EXPECT_EQ(fm(kType, 1), kTextEntry);
    EXPECT_EQ(value(kVal, 1), question);
    EXPECT_EQ(fm(kCol, 2), c.margin);
    EXPECT_EQ(value(kVal, 2), "YES");
    EXPECT_EQ(value(kInv, 2), ".TRUE.");
    EXPECT_EQ(fm(kCol, 3), c.margin + 5);
    EXPECT_EQ(value(kInv, 3), ".FALSE.");
    // A third_width of 0 doubles as the mark for a form without a third button.
    if (c.third_width) {
      EXPECT_EQ(m, c.third_width);
      EXPECT_EQ(fm(kCol, 4), c.margin + 9);
      EXPECT_EQ(fm(kWidth, 4), c.third_width);
      EXPECT_EQ(value(kVal, 4), c.dflt.substr(0, static_cast<std::size_t>(c.third_width)));
      EXPECT_EQ(value(kInv, 4), value(kVal, 4));
    } else {
      EXPECT_EQ(m, 0);
    }
    // FMQRY hands out the id with kFmOffset added and FMLOAD takes it that way, but FMFREE wants
    // the bare number, so the offset comes off here.
    FMFREE(id - kFmOffset);
  }
}

TEST_F(BuiltIn, SymbolFormListSourceAndButtons) {
  struct Case {
    // In these rows buttons works as two bits: 1 adds NONE, 2 adds OTHER, 3 adds both and 0
    // neither. An empty range turns into 1-999 in the list source.
    int kind, range_kind, buttons;
    std::string range, title, source;
    // A title takes field 1 and row 1 and moves the list to entry 2. The buttons stand right under
    // the five list rows, so their row is 1 + 5 = 6 without a title and 2 + 5 = 7 with one. A
    // column of 0 means the button is absent.
    int list_entry, button_row, none_col, other_col;
  } cases[] = {
      {2, 1, 3, "", "", "-MARKER -RANGE 1-999 -NUMBER", 1, 6, 8, 18},
      {1, 2, 1, "10-20", "", "-LINE -RANGE 10-20 -NONUMBER", 1, 6, 14, 0},
      {5, 1, 2, "", "Pick a colour", "-COLOR -RANGE 1-999 -NUMBER", 2, 7, 0, 13},
      {3, 1, 0, "", "", "-SHADE -RANGE 1-999 -NUMBER", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    int id = 0;
    FMSYM(c.kind, c.range, c.range_kind, c.buttons, c.title, id);
    FMLOAD(id);
    const int k = c.list_entry;
    EXPECT_EQ(fm(kType, k), kInput);
    EXPECT_EQ(fm(kDtype, k), -8);
    EXPECT_EQ(fm(kRow, k), k);
    EXPECT_EQ(fm(kNrw, k), 5);
    EXPECT_EQ(fm_flag(k, kScroll), 1);
    EXPECT_EQ(fm_flag(k, kReturn), 1);
    EXPECT_EQ(fm_flag(k, kSymbol), 1);
    EXPECT_EQ(value(kArg, k), c.source);
    EXPECT_EQ(fm(kStrt), k);
    // Buttons are numbered without gaps after the list, so OTHER is entry k + 2 behind NONE but k
    // + 1 on its own. What b ends on must equal the field count.
    int b = k;
    if (c.none_col) {
      ++b;
      EXPECT_EQ(value(kInv, b), "NONE");
      EXPECT_EQ(fm(kCol, b), c.none_col);
      EXPECT_EQ(fm(kRow, b), c.button_row);
    }
    if (c.other_col) {
      ++b;
      EXPECT_EQ(value(kInv, b), "OTHER");
      EXPECT_EQ(fm(kCol, b), c.other_col);
      EXPECT_EQ(fm(kRow, b), c.button_row);
    }
    EXPECT_EQ(fm(kNfld), b);
    FMFREE(id - kFmOffset);
  }
}

TEST_F(BuiltIn, ReplyFormWithAndWithoutInput) {
  struct Case {
    std::string prompt, dflt;
    // The width stays between 32 and 78: the 90 character prompt is cut to 78, while "Name?"
    // leaves the form at 32. The default *NOINPUT* drops the input field, so OK moves from field 3
    // to field 2.
    int echo, fields, width, prompt_width;
  } cases[] = {
      {std::string(90, 'p'), std::string(10, 'd'), 1, 3, 78, 78},
      {"Name?", "", 0, 3, 32, 5},
      {"Press on", "*NOINPUT*", 1, 2, 32, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt.size());
    int id = 0;
    FMRSP(c.prompt, static_cast<int>(c.prompt.size()), c.dflt, static_cast<int>(c.dflt.size()), c.echo, id);
    FMLOAD(id);
    EXPECT_EQ(fm(kNfld), c.fields);
    EXPECT_EQ(fm(kNcol), c.width);
    EXPECT_EQ(fm(kWidth, 1), c.prompt_width);
    EXPECT_EQ(fm(kType, c.fields), kButton);
    EXPECT_EQ(value(kVal, c.fields), "OK");
    EXPECT_EQ(fm(kCol, c.fields), c.width / 2);
    if (c.fields == 3) {
      EXPECT_EQ(fm(kType, 2), kInput);
      EXPECT_EQ(value(kVal, 2), c.dflt);
      EXPECT_EQ(fm_flag(2, kTypeIn), 1);
      // The flag has the opposite sense of the argument: echo 0 sets kNoEcho.
      EXPECT_EQ(fm_flag(2, kNoEcho), c.echo == 0 ? 1 : 0);
    }
    FMFREE(id - kFmOffset);
  }
}

TEST_F(BuiltIn, SliderValuesSnapToTheirStepWithinTheRange) {
  int id = 0;
  FMRSP("p", 1, "", 0, 1, id);
  FMLOAD(id);
  // The input field of a reply form is borrowed as a slider by writing its limits and step
  // straight into the table.
  set_fm_real(kLo, 2, 0);
  set_fm_real(kHi, 2, 10);
  set_fm_real(kStep, 2, 3);
  fm(kNch, 2) = 0;
  struct Case {
    double given;
    // With step 3 from 0, 5 is nearer to 6 than to 3, and 4.4 falls back to 3. The upper limit
    // stays reachable although it is off the grid: 10 remains 10 instead of becoming 9. Values
    // outside the range, 11 and -4, end on the nearer limit.
    std::string shown;
  } cases[] = {{5, "6"}, {10, "10"}, {11, "10"}, {-4, "0"}, {4.4, "3"}, {0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(FL2SNP(2, c.given), c.shown) << c.given;
  // kNch gives the number of decimals here, so the same 5 now reads 6.00 instead of 6.
  fm(kNch, 2) = 2;
  EXPECT_EQ(FL2SNP(2, 5), "6.00");
  FMFREE(id - kFmOffset);
}

// Taking the variables into the fields traces the field, the variable and
// the value each in its own place.
TEST_F(BuiltIn, TakingTheVariablesTracesFieldVariableAndValue) {
  int id = 0;
  FMRSP("p", 1, "", 0, 1, id);
  FMLOAD(id);
  fm(kType, 2) = kInput;
  fm_text(kVars, 2).assign("ANSWER");
  ZEPSVR("ANSWER", "maybe");
  debug.men = 1;
  FL2ZEP();
  EXPECT_NE(text().find("set field 2, var ANSWER to maybe"), std::string::npos) << text();
  cap_.clear();
  // The field already holds the value after the first call, so the second one traces it with
  // dashes instead of "set".
  FL2ZEP();
  EXPECT_NE(text().find("--- field 2, var ANSWER, value maybe"), std::string::npos) << text();
  debug.men = 0;
  FMFREE(id - kFmOffset);
}

// A checkbox set to anything but .TRUE. or .FALSE. takes .FALSE., and the
// screen trace says so; .true. is only upper-cased.
TEST_F(BuiltIn, CheckboxValuesOtherThanTrueOrFalseAreTracedAsChanged) {
  int id = 0;
  FMRSP("p", 1, "", 0, 1, id);
  FMLOAD(id);
  fm(kType, 2) = kCheckbox;
  debug.men = 1;
  int status = 0;
  FL2SET(2, "yes", status);
  EXPECT_NE(text().find("changed yes to .FALSE. for checkbox field 2"), std::string::npos) << text();
  // A prefix is compared, so anything stored after the seven characters does not matter.
  EXPECT_EQ(value(kVal, 2).substr(0, 7), ".FALSE.");
  cap_.clear();
  FL2SET(2, ".true.", status);
  EXPECT_EQ(text().find("changed"), std::string::npos) << text();
  EXPECT_EQ(value(kVal, 2).substr(0, 6), ".TRUE.");
  debug.men = 0;
  FMFREE(id - kFmOffset);
}

// On a terminal a key menu is still asked of the screen implementation,
// which traces its answer; other menus are not on the screen.
TEST_F(BuiltIn, KeyMenusAreAskedOfTheScreenOnATerminal) {
  ASSERT_EQ(smgsys.display_class, 1);
  debug.men = 1;
  EXPECT_TRUE(SMGQON(kKyOffset + 1));
  EXPECT_NE(text().find("sm2qon - menuid 4000001 is on the display"), std::string::npos) << text();
  // The next check is for an absent trace, which the line left by the key menu would spoil.
  cap_.clear();
  EXPECT_FALSE(SMGQON(kPdOffset + 1));
  EXPECT_EQ(text().find("sm2qon"), std::string::npos) << text();
  debug.men = 0;
}

TEST_F(BuiltIn, NextFieldTakesTheFirstTypeInFieldWhenTheStartCannotTakeIt) {
  int id = 0;
  FMRSP("Question", 8, "", 0, 1, id);
  FMLOAD(id);
  int next = -1;
  // The arguments are the current field, the step and the result. Field 0 with step 0 asks for the
  // starting field.
  FL2NXT(0, 0, next);
  EXPECT_EQ(next, 2) << "the start field takes typed input";
  fm(kStrt) = 3;
  FL2NXT(0, 0, next);
  EXPECT_EQ(next, 2) << "the button cannot take the cursor";
  // Stepping on from field 2 passes the OK button and the prompt and wraps round to field 2 again.
  FL2NXT(2, 1, next);
  EXPECT_EQ(next, 2) << "the only field that takes it comes round again";
  // A step needs a real field to start from, so field 0 with step 1 ends the program.
  EXPECT_THROW(FL2NXT(0, 1, next), vm::base::ProcessExit);
  EXPECT_NE(text().find("Invalid FIELD"), std::string::npos) << text();
  FMFREE(id - kFmOffset);
}

TEST_F(BuiltIn, AListThatTakesTypedInputCannotBeShown) {
  int id = 0;
  FMRSP("Question", 8, "", 0, 1, id);
  FMLOAD(id);
  // FMRSP has already set kTypeIn on field 2, so adding kScroll makes the forbidden pair.
  set_fm_flag(2, kScroll, 1);
  // FM2INI has no argument for the form; it takes the id from this word.
  sm2sys.w[9] = id;
  int st = 0;
  // The window opens without a display: the check comes before any control.
  EXPECT_THROW(FM2INI(st), vm::base::ProcessExit);
  EXPECT_NE(text().find("Invalid SCROLL+TYPEIN"), std::string::npos) << text();
}

class CellTable : public testing::Kernel {
 protected:
  // Writes a menu file and reads it for the given device. The heading put before the body is
  // record 1 and the size line record 2, so messages about the first cell line name record 3. The
  // status starts at 7, so a result of 0 must have been set by MENURD.
  int read(const std::string& body, int device = 2) {
    const std::string file = dir_ / "cells.menu";
    testkit::spit(file, std::string(device == 2 ? "5" : "6") + " cells\n" + body);
    int st = 7;
    MENURD(file, device, 0, 0, st);
    return st;
  }
  // Cells are numbered from 1, row by row, hence k - 1; column 3 of row 2 in a 40 column table is
  // 40 + 3 = 43.
  static std::string cell(int k) { return std::string(vm::CFStr(tablet_menu.texts[k - 1], 80).trimmed()); }
  testkit::TempDir dir_{"cell-table-"};
};

TEST_F(CellTable, CellsAndRectanglesAreSetAndBadLinesNamed) {
  // The number of figures before the text decides its meaning: two are column and row, three add a
  // code, four are the corners of a rectangle and five add a code to that. Zoom covers columns 1
  // to 4 of rows 1 and 2, including cell 43 where Draw stood, but not cell 45.
  ASSERT_EQ(read("40 40\n3 2 'Draw'\n1 1 4 2 5 'Zoom'\n"), 0) << text();
  EXPECT_EQ(tablet_menu.device, 2);
  EXPECT_EQ(cell(40 + 3), "Zoom") << "the later line overwrites";
  EXPECT_EQ(tablet_menu.types[40 + 3 - 1], 5);
  EXPECT_EQ(cell(4), "Zoom");
  EXPECT_EQ(cell(40 + 4), "Zoom");
  EXPECT_EQ(tablet_menu.types[40 + 5 - 1], 0) << "a cell no line names";
  ASSERT_EQ(read("40 40\n3 2 'Draw'\n"), 0);
  EXPECT_EQ(cell(43), "Draw");
  EXPECT_EQ(tablet_menu.types[42], 3) << "the default code";

  // The size limit is on the product, 41 * 40 = 1640 cells. A rectangle must not end before it
  // starts, as in the last row, where row 2 runs to row 1.
  struct Case {
    std::string body;
    int status;
    std::string message;
  } cases[] = {
      {"41 40\n", -2, "Menu size too large (over 1600 cells)"},
      {"", -3, "Cannot read menu header"},
      {"4\n", -3, "Cannot read menu header"},
      {"four 4\n", -3, "Cannot read menu header"},
      {"4 4\n1 1 9 'x'\n", -9, "Invalid code, record 3"},
      {"4 4\n5 1 'x'\n", -7, "Invalid column, record 3"},
      {"4 4\n0 1 'x'\n", -7, "Invalid column, record 3"},
      {"4 4\n1 5 'x'\n", -8, "Invalid row, record 3"},
      {"4 4\n1 1 2 2 'y'\n1 1 5 2 'x'\n", -10, "Invalid end column, record 4"},
      {"4 4\n2 2 3 1 'x'\n", -11, "Invalid end row, record 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    vm::base::reset_messages();
    EXPECT_EQ(read(c.body), c.status);
    EXPECT_NE(text().find(c.message), std::string::npos) << text();
  }
}

TEST_F(CellTable, ExtentsAndPointsWithoutADevice) {
  // The corners come in any order: x runs from 10 to 2 and is stored as 2 to 10.
  MENUIN(10, 20, 2, 30);
  EXPECT_EQ(tablet_menu.x1, 2);
  EXPECT_EQ(tablet_menu.y1, 20);
  EXPECT_EQ(tablet_menu.x2, 10);
  EXPECT_EQ(tablet_menu.y2, 30);
  EXPECT_EQ(read("2 2\n", 1), -3);
  EXPECT_NE(text().find("Digitizer type has not been specified"), std::string::npos) << text();
  tablet_menu.device = 2;
  int st = 0;
  MENUPO(st);
  EXPECT_EQ(st, -1);
  EXPECT_NE(text().find("Tablet not configured"), std::string::npos) << text();
  tablet_menu.device = 7;
  // Both start at 1, so the 0 found in x afterwards shows that the failing call cleared it.
  float x = 1, y = 1;
  MENUXY(x, y, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(x, 0);
  EXPECT_NE(text().find("Unknown location of menu (MENUXY)"), std::string::npos);
}

TEST_F(CellTable, OnlyTheScreenIsATerminalDevice) {
  int st = 0;
  SMGDEV("vt100", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(smgsys.display_class, 1);
  EXPECT_NE(text().find("Terminal file not found"), std::string::npos);
  // On the terminal the screen services change nothing.
  int device = 5;
  SMGGIN(device, st);
  EXPECT_EQ(device, 5);
  double x = 3, y = 4;
  // A status that no service would be expected to leave by chance shows that SMGLOC did not touch
  // it.
  st = 8;
  SMGLOC(1, x, y, st);
  EXPECT_EQ(st, 8);
}

TEST_F(CellTable, MenuDispatchersRefuseAnUnknownDisplayClass) {
  const int saved = smgsys.display_class;
  smgsys.display_class = 7;
  int st = 0, id = 0, picked = 0, length = 0;
  char action[8];
  const int ids[1] = {1000001};
  const int placement[7] = {}, size[3] = {};
  // SMGMNI gets a real menu file, so a missing file cannot be the reason it stops.
  testkit::spit(dir_ / "m.menu", testkit::slurp(std::string(VOK_SOURCE_DIR) + "/tests/data/menus/side.menu"));
  const std::string file = dir_ / "m.menu";
  struct Case {
    const char* routine;
    std::function<void()> call;
  } cases[] = {
      {"SMGMNG", [&] { SMGMNG(1, ids, picked, vm::FStr(action, 8), length, st); }},
      {"SMGMNE", [&] { SMGMNE(1000001, 1); }},
      {"SMGMNA", [&] { SMGMNA(placement, size, vm::CFStr("stripe"), st); }},
      {"SMGQON", [&] { (void)SMGQON(1000001); }},
      {"SMGSYN", [&] { SMGSYN(7000001); }},
      {"SMGMNI", [&] { SMGMNI(id, vm::CFStr(file), vm::CFStr("T"), 2, st); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    // Each case looks for the same "Invalid DCLASS 7", so text left from the case before would
    // satisfy it.
    cap_.clear();
    EXPECT_THROW(c.call(), vm::base::ProcessExit);
    EXPECT_NE(text().find("Invalid DCLASS 7"), std::string::npos) << text();
    EXPECT_NE(text().find(c.routine), std::string::npos) << text();
  }
  // The display class is shared state, so the saved value goes back once the loop is done.
  smgsys.display_class = saved;
}

}  // namespace
}  // namespace zep
