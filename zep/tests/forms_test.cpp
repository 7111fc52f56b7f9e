// Form menus: the record's slots, the form file reader and its messages, the
// layout for both displays, the menu bar, field values, and the form store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "zep/encoded.hpp"
#include "zep/forms.hpp"
#include "zep/registration.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"

namespace zep {
namespace {

using namespace fmw;

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string name_of(int i) { return std::string(fm_text(kNames, i).trimmed()); }
std::string value_of(int i) { return fm_string(fm(kVal, i)); }

// The entry named NAME, 0 when none.
int entry(const std::string& name) {
  for (int i = 1; i <= fm(kNfld); ++i)
    if (name_of(i) == name) return i;
  return 0;
}

class Forms : public testing::Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    if (fmstore.s.channel == 0) FMINI();
    baseline_ = strpool_in_use();
  }

  // Writes TEXT as a form file (encoded when ENCODED), opens and checks it
  // and reads it; laid out for DCLASS when it is not 0. The status of the
  // first step that failed.
  int read(const std::string& text, int dclass = 0, bool encoded = false) {
    const std::string file = testing::menu_file(dir_, "f", text, encoded);
    int unit = 0, st = 0;
    MNOPEN(file, unit, st);
    if (st != 0) return st;
    MNVLID(unit, file, 7, st);
    if (st != 0) return st;
    FMREAD(unit, st);
    if (st != 0 || dclass == 0) return st;
    FMLAY(dclass, st);
    return st;
  }

  testkit::TempDir dir_;
  int baseline_ = 0;
};

TEST_F(Forms, OptionFlagsAndSlots) {
  int word = 0;
  FLDFLG(3, 1, word);
  FLDFLG(19, 1, word);
  EXPECT_EQ(FLDQFL(3, word), 1);
  EXPECT_EQ(FLDQFL(19, word), 1);
  EXPECT_EQ(FLDQFL(4, word), 0);
  FLDFLG(3, 0, word);
  EXPECT_EQ(FLDQFL(3, word), 0);
  // Bit 0 clears the whole word, whatever the value.
  FLDFLG(0, 1, word);
  EXPECT_EQ(word, 0);
  int unset = kUnsetOptions;
  EXPECT_THROW(FLDQFL(1, unset), vm::base::ProcessExit);
  EXPECT_NE(text().find("Uninitialized OPTION(FLDQFL)"), std::string::npos);
  EXPECT_THROW(FLDQFL(20, word), vm::base::ProcessExit);
  EXPECT_THROW(FLDFLG(20, 1, word), vm::base::ProcessExit);
  EXPECT_NE(text().find("Invalid OPTFLG (FLDFLG)"), std::string::npos);

  char buf[8];
  int length = 0;
  STRVAL(vm::FStr(buf), length, 0);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(std::string(buf, 8), std::string(8, ' '));

  FLDCLR(1, 1, kMaxFields);
  fm(kNfld) = 2;
  for (int i = 1; i <= 2; ++i) {
    fm(kType, i) = kInput;
    fm(kOpt, i) = 0;
    fm(kVal, i) = fm_new_string("v" + std::to_string(i));
    fm_text(kNames, i).assign("F" + std::to_string(i));
  }
  // Opening slots after the last entry moves nothing and clears them.
  FLDINS(2, 2);
  EXPECT_EQ(fm(kType, 3), kUnused);
  EXPECT_EQ(value_of(2), "v2");
  // Opening a slot inside moves the later entries with their handles.
  const int h2 = fm(kVal, 2);
  FLDINS(1, 1);
  EXPECT_EQ(fm(kVal, 3), h2);
  EXPECT_EQ(name_of(3), "F2");
  EXPECT_EQ(fm(kVal, 2), 0);
  EXPECT_EQ(fm(kSize, 2), 1024);
  // A copy owns new handles with the same texts.
  FLDCPY(1, 2);
  EXPECT_NE(fm(kVal, 2), fm(kVal, 1));
  EXPECT_EQ(value_of(2), "v1");
  EXPECT_EQ(name_of(2), "F1");
}

// Each error the reader raises, in its exact text, plain and encoded; the
// unit is closed and the strings of the unfinished form are given back.
TEST_F(Forms, ReaderErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string row = "7 form\n Name %a\n";
  const Case cases[] = {
      {"7\n%x INPUT V 5 CHARACTER\n", "Field X has been defined before being referenced (line 2)"},
      {"7\n/* note */\n x %a\n%a\n", "Missing field type (line 4)"},
      {row + "%FORMOPT\n", "Missing field type (line 3)"},
      {row + "%a DISPLAY V 5 VALUE extra\n", "Extra characters on DISPLAY field (line 3)"},
      {row + "%a DISPLAY V 5 SYMBOL 1 2\n", "Extra characters on DISPLAY field (line 3)"},
      {row + "%a INPUT V 5 INTEGER extra\n", "Extra characters on INPUT field (line 3)"},
      {row + "%a INPUT V wide INTEGER\n", "Invalid field width (line 3)"},
      {row + "%a INPUT V 5 REQUIRED\n", "End of line encountered (line 3)"},
      {row + "%a INPUT V 5 HELP\n", "End of line encountered (line 3)"},
      {row + "%a BUTTON KEEP\n", "End of line encountered (line 3)"},
      {row + "%a SETBUTTON Label V\n", "End of line encountered (line 3)"},
      {row + "%a CHOICE V A\n", "End of line encountered (line 3)"},
      {row + "%a CHECKBOX V HELP\n", "End of line encountered (line 3)"},
      {row + "%a INPUT V 5 NUMBER\n", "Invalid input field type (line 3)"},
      {row + "%a INPUT V 5 *#\n", "Invalid input field type (line 3)"},
      {row + "%a INPUT V 5 SCROLL YES REAL\n", "SCROLL is not valid for this input field type (line 3)"},
      {row + "%a INPUT V 5 REAL\n%a INPUT V 5 REAL\n", "Attempt to redefine a field (line 4)"},
      {row + "%a INPUT V 5 SIZE big REAL\n", "Invalid size (line 3)"},
      {row + "%a TEXTBOX V 5\n", "Invalid field type TEXTBOX (line 3)"},
      {"7\n", "Empty menu file"},
      {"7\n\n/* only */\n", "Empty menu file"},
      {row, "Field A has not been defined"},
      {"7\n Name % x\n", "Invalid field reference (line 2)"},
      {"7\n" + repeat("text\n", 101), "Limit of 100 fields exceeded (line 102)"},
      {"7\n" + repeat("%a ", 101) + "\n", "More than 100 tokens on line (line 2)"},
      {"7\n x" + repeat(" %a", 100) + "\n", "More than 100 tokens on line (line 2)"},
      {"7\n" + repeat("a^b^c^", 34) + "\n", "Limit of 100 fields exceeded (line 2)"},
      {row + "%FORMOPT COLOUR red\n", "Invalid FORMOPT option COLOUR (line 3)"},
      {row + "%FORMOPT NEXTFIELD x\n", "Invalid NEXTFIELD option x (line 3)"},
      {row + "%FORMOPT STARTFIELD a\n", "Invalid STARTFIELD field label a (line 3)"},
      {row + "%FORMOPT STARTFIELD\n", "End of line encountered (line 3)"},
      {row + "%FORMOPT NEXTFIELD %b\n%a INPUT V 5 REAL\n", "NEXTFIELD %B has not been defined"},
      {row + "%FORMOPT STARTFIELD %b\n%a INPUT V 5 REAL\n", "STARTFIELD %B has not been defined"},
      {"7\n %a %A\n", "Field A referenced a second time (line 2)"},
      {row + "%a INPUT V 5 TYPEIN maybe CHOICE x\n", "TYPEIN value must be YES or NO (line 3)"},
      {row + "%a SLIDER V 20 TYPEIN maybe INTEGER 1 2\n", "TYPEIN value must be YES or NO (line 3)"},
      {row + "%a INPUT V 5 SCROLL maybe CHOICE x\n", "SCROLL value must be YES or NO (line 3)"},
      {row + "%a INPUT V 5 ROWS 0 CHOICE x\n", "Invalid number of ROWS: 0 (line 3)"},
      {row + "%a DISPLAY V 5 SYMBOL 1 ROWS x\n", "Invalid number of ROWS: x (line 3)"},
      {row + "%a INPUT V 5 NEXT %z REAL\n", "NEXT field Z referenced by field A does not exist"},
      {row + "%a INPUT V 5 NEXT z REAL\n", "Invalid NEXT field name (line 3)"},
      {row + "%a INPUT V 5 RANGE 1 9 CHARACTER\n", "CHARACTER fields cannot have range values (line 3)"},
      {row + "%a INPUT V 5 RANGE 1 9 FILE *\n", "FILE fields cannot have range values (line 3)"},
      {row + "%a INPUT V 5 RANGE x 9 INTEGER\n", "Invalid range value x (line 3)"},
      {row + "%a INPUT V 5 RANGE 1 1.5 INTEGER\n", "Invalid range value 1.5 (line 3)"},
      {row + "%a SLIDER V 30 STEP x REAL 1 2\n", "Invalid step value x (line 3)"},
      {row + "%a SLIDER V 30 INTEGER 1 2 3\n", "Extra characters on SLIDER field (line 3)"},
      {"7\n %a %b\n%a INPUT V 5 RANGE 1 9 INTEGER\n%b SLIDER v 30 INTEGER 1 8\n",
       "Conflicting range checks exist for variable V"},
      {row + "%a SLIDER V 10 INTEGER 1 100\n", "Slider field A width is too small (line 3)"},
      {row + "%a CHOICE V A 1 B\n", "CHOICE field does not have final value (line 3)"},
      {"7\n %a %b\n%a CHOICE V SINGLE " + repeat("x ", 60) + "\n%b CHOICE W SINGLE " + repeat("y ", 41) + "\n",
       "Limit of 100 choices exceeded (line 4)"},
      {row + "%a BUTTON ICON nowhere.bmp Go go\n", "ICON nowhere.bmp cannot be found (line 3)"},
      {"7\n %a %b\n%a CHOICE V A 1\n%b CHOICE v B 2\n", "There is more than one CHOICE field that sets variable V"},
      {row + "%a CHOICE V A 1 B 1\n", "Two or more choices in field A set the same value"},
      {row + "%a DISPLAY V 5 PICTURE\n", "Optional display field argument should be VALUE, ICON, or SYMBOL (line 3)"},
      {row + "%a INPUT V 5 FILE -wild %v%\n", "Field A is based upon the variable (V) which it sets"},
      {row + "%FORMOPT SETVARIABLES LATER\n", "SETVARIABLES not followed by RETURN or IMMEDIATE (line 3)"},
      {row + "%a DISPLAY V 5 SYMBOL\n", "Missing SYMBOL type (line 3)"},
      {row + "%a CHECKBOX V CANCEL\n", "Invalid CHECKBOX option CANCEL (line 3)"},
      {row + "%a CHECKBOX V INITIAL yes\n", "Invalid CHECKBOX initial value yes (line 3)"},
      {row + "%a DISPLAY V 5 SYMBOL 1 COLUMNS 2\n", "Invalid keyword after symbol type (line 3)"},
      {row + "%FORMOPT MENU nowhere.menu\n", "FORMOPT MENU: menu does not exist (line 3)"},
  };
  for (const Case& c : cases) {
    for (bool encoded : {false, true}) {
      cap_.clear();
      EXPECT_EQ(read(c.text, 0, encoded), -1) << c.text;
      EXPECT_NE(text().find(c.message), std::string::npos) << c.text << "\ngot: " << text();
      EXPECT_EQ(vm::base::open_file_count(), 0) << c.text;
      EXPECT_EQ(strpool_in_use(), baseline_) << c.text;
    }
  }
}

TEST_F(Forms, LayoutRowsAndTextEntries) {
  const std::string form =
      "7 form\n"
      "Title^  Second\n"
      "\n"
      "%FORMINIT &type start  now\n"
      " Name:%name%other\n"
      "%name INPUT NAME 10 CHARACTER\n"
      "%other DISPLAY OTHER 4\n";
  for (bool encoded : {false, true}) {
    ASSERT_EQ(read(form, 0, encoded), 0) << text();
    ASSERT_EQ(fm(kNfld), 5);
    EXPECT_EQ(value_of(1), "Title");
    EXPECT_EQ(fm(kCol, 1), 1);
    // The piece after "^" starts in the column of the "^".
    EXPECT_EQ(value_of(2), "Second");
    EXPECT_EQ(fm(kCol, 2), 8);
    EXPECT_EQ(fm(kType, 2), kTextEntry);
    // The blank row counts, the statements do not.
    EXPECT_EQ(fm(kRow, 3), 3);
    EXPECT_EQ(value_of(3), "Name:");
    EXPECT_EQ(fm(kCol, 3), 2);
    EXPECT_EQ(name_of(4), "NAME");
    EXPECT_EQ(fm(kCol, 4), 7);
    EXPECT_EQ(name_of(5), "OTHER");
    EXPECT_EQ(fm(kCol, 5), 12);
    EXPECT_EQ(fm(kNrow), 3);
    EXPECT_EQ(fm_string(fm(kInit)), "&type start  now");
    EXPECT_EQ(fm(kStrt), 4);
    EXPECT_EQ(fm(kNxtm), kAdvance);
    EXPECT_EQ(fm(kHasf), 1);
    EXPECT_EQ(fm(kNew), 1);
  }
}

TEST_F(Forms, FieldDefinitions) {
  const std::string form =
      "7 form\n"
      " %num %list %scr %rows %btn %set %sld %rsl %cho %chk %sym %ico\n"
      "%FORMOPT STARTFIELD %list NEXTFIELD %btn MESSAGEVARIABLE msg SETVARIABLES IMMEDIATE\n"
      "%num INPUT n 5 REQUIRED RANGE 10 1 INITIAL '3 or 4' #INTEGER\n"
      "%list INPUT L 8 TYPEIN NO FILE -wild *.txt\n"
      "%scr INPUT S 8 SCROLL YES CHOICE a %num% c -VAR pick\n"
      "%rows INPUT R 8 ROWS 3 CHARACTER\n"
      "%btn BUTTON KEEP HELP 'some help' INITIAL &run go\n"
      "%set SETBUTTON QUERY 'why?' 'Set it' target the value\n"
      "%sld SLIDER s 30 INTEGER 0 100\n"
      "%rsl SLIDER r 30 STEP 0.25 INITIAL 1 REAL 0.5 2.5\n"
      "%cho CHOICE c INITIAL b A a 'Bee B' b\n"
      "%chk CHECKBOX k INITIAL .true.\n"
      "%sym DISPLAY y 4 SYMBOL line ROWS 2\n"
      "%ico DISPLAY i 4 ICON\n";
  ASSERT_EQ(read(form), 0) << text();
  const int num = entry("NUM"), list = entry("LIST"), scr = entry("SCR"), rows = entry("ROWS"), btn = entry("BTN"),
            set = entry("SET"), sld = entry("SLD"), rsl = entry("RSL"), cho = entry("CHO"), chk = entry("CHK"),
            sym = entry("SYM"), ico = entry("ICO");
  EXPECT_EQ(fm(kStrt), list);
  EXPECT_EQ(fm(kNxtm), btn);
  EXPECT_EQ(fm(kImmd), 1);
  EXPECT_EQ(fm_text(kMsgVar, 1).trimmed(), "MSG");
  // A range written high to low is kept low to high.
  EXPECT_EQ(fm_real(kLo, num), 1.0);
  EXPECT_EQ(fm_real(kHi, num), 10.0);
  EXPECT_EQ(fm(kDtype, num), kInteger);
  EXPECT_EQ(fm_flag(num, kHash), 1);
  EXPECT_EQ(fm_flag(num, kRequired), 1);
  EXPECT_EQ(fm_string(fm(kInv, num)), "3 or 4");
  EXPECT_EQ(fm_text(kVars, num).trimmed(), "N");
  // A list field without SCROLL YES takes typing; its size is capped.
  EXPECT_EQ(fm(kDtype, list), -6);
  EXPECT_EQ(fm_flag(list, kTypeIn), 1);
  EXPECT_EQ(fm(kSize, list), 121);
  EXPECT_EQ(fm_string(fm(kArg, list)), "-wild *.txt");
  EXPECT_EQ(fm(kNrw, list), 1);
  EXPECT_EQ(fm(kNrw, scr), 5);
  EXPECT_EQ(fm_flag(scr, fmw::kSubstitute), 1);
  EXPECT_EQ(fm_flag(scr, kTypeIn), 0);
  EXPECT_EQ(fm_string(fm(kLsa, scr)), " ");
  EXPECT_EQ(fm_text(kListVars, scr).trimmed(), "PICK");
  EXPECT_EQ(fm(kNrw, rows), 1);
  // INITIAL begins a button's label.
  EXPECT_EQ(value_of(btn), "INITIAL");
  EXPECT_EQ(fm_string(fm(kInv, btn)), "&run go");
  EXPECT_EQ(fm_string(fm(kHlp, btn)), "some help");
  EXPECT_EQ(fm_flag(btn, kKeep), 1);
  EXPECT_EQ(value_of(set), "Set it");
  EXPECT_EQ(fm(kWidth, set), 6);
  EXPECT_EQ(fm_text(kVars, set).trimmed(), "TARGET");
  EXPECT_EQ(fm_string(fm(kInv, set)), "the value");
  EXPECT_EQ(value_of(sld), "0");
  EXPECT_EQ(fm_real(kStep, sld), 1.0);
  EXPECT_EQ(fm(kNch, sld), 0);
  EXPECT_EQ(fm(kNch, rsl), 2);
  EXPECT_EQ(fm_flag(rsl, kStepGiven), 1);
  EXPECT_EQ(value_of(rsl), "");
  // Labels and values of a CHOICE; the width covers them with blanks between.
  EXPECT_EQ(fm(kNch, cho), 2);
  EXPECT_EQ(fm(kWidth, cho), 1 + 1 + 5);
  EXPECT_EQ(fm_string(fm(kChoTxt, fm(kCh1, cho) + 1)), "Bee B");
  EXPECT_EQ(fm_string(fm(kChoVal, fm(kCh1, cho) + 1)), "b");
  EXPECT_EQ(fm_string(fm(kInv, chk)), ".TRUE.");
  EXPECT_EQ(fm(kWidth, chk), 3);
  EXPECT_EQ(fm(kDtype, sym), 2);
  EXPECT_EQ(fm(kNrw, sym), 2);
  EXPECT_EQ(fm_string(fm(kArg, sym)), "line");
  EXPECT_EQ(fm_flag(ico, kIcon), 1);
  EXPECT_GT(fm(kIco, ico), 0);
  // The same variable's fields share a range.
  ASSERT_EQ(read("7\n %a %b\n%a INPUT V 5 RANGE 1 9 INTEGER\n%b INPUT v 5 REAL\n"), 0);
  EXPECT_EQ(fm_flag(2, kRange), 1);
  EXPECT_EQ(fm_real(kHi, 2), 9.0);
  // A CHOICE whose line ends after its options has no choices.
  ASSERT_EQ(read("7\n %a\n%a CHOICE V KEEP\n"), 0);
  EXPECT_EQ(fm(kWidth, 1), -1);
  EXPECT_EQ(fm(kNch, 1), 0);
}

// A folder of a mixed-case name: the menu search gives names in lower case,
// and opening them finds the folder without regard to case.
struct MixedCaseDir {
  std::string path;
  MixedCaseDir() {
    path = std::filesystem::temp_directory_path().string() + "/VokFormBar" + std::to_string(::getpid());
    std::filesystem::create_directories(path);
  }
  ~MixedCaseDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

TEST_F(Forms, FormMenuBar) {
  MixedCaseDir low;
  const std::string bar = low.path + "/bar.menu";
  testkit::spit(bar,
                "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\" &REF %file\n&MENUITEM \"Open\" &REF %open do it\n"
                "&MENUITEM \"Same\"\n&END_BLOCK\n&END_MENU\n");
  ASSERT_EQ(read("7\n %a\n%FORMOPT MENU " + bar + "\n%a BUTTON Go go\n"), 0) << text();
  EXPECT_EQ(fm(kHasm), 1);
  ASSERT_EQ(fm(kNhdr), 2);
  ASSERT_EQ(fm(kNmch), 3);
  EXPECT_EQ(fm_string(fm(kMbhTxt, 1)), "File");
  EXPECT_EQ(fm(kMbhAct, 1), fm(kMbhTxt, 1));
  EXPECT_EQ(fm_string(fm(kMbhNam, 1)), "FILE");
  EXPECT_EQ(fm(kMbhTxt, 2), pdw::kEndMenu);
  EXPECT_EQ(fm(kMbhNch, 1), 3);
  EXPECT_EQ(fm(kMbhFst, 1), 1);
  EXPECT_EQ(fm_string(fm(kMbcAct, 1)), "do it");
  EXPECT_EQ(fm(kMbcAct, 2), fm(kMbcTxt, 2));
  EXPECT_EQ(fm(kMbcAct, 3), pdw::kEndBlock);
  int n = 2, kind = 0, length = 0, state = 0;
  char t[8];
  FMGHDR(n, kind, vm::FStr(t), length, state);
  EXPECT_EQ(kind, pdw::kEndMenu);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(n, 3);
  n = 1;
  FMGCHC(n, kind, vm::FStr(t), length, state);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(std::string(t, 4), "Open");
  // Enabling by name reaches a header's or a choice's reference and a field.
  char name[] = "open";
  int st = 0;
  FMENABLE(7000001, vm::FStr(name), 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(fm(kMbcEna, 1), 0);
  char none[] = "nothing";
  FMENABLE(7000001, vm::FStr(none), 0, st);
  EXPECT_EQ(st, -1);
  // Freed, the form gives back every string of its bar once: an action that
  // is its label's own handle is not released twice.
  int id = 0;
  FMSTOR(bar, "BAR", id);
  FMFREE(id - kFmOffset);
  EXPECT_EQ(strpool_in_use(), baseline_);
  EXPECT_EQ(text().find("Attempt to release"), std::string::npos) << text();
  // The menu's own errors.
  struct Case {
    std::string menu;
    std::string message;
  };
  const Case cases[] = {
      {"1\nFile\n", "FORMOPT MENU: Invalid pulldown menu (line 3)"},
      {"8\n&MENUITEM \"x\"\n", "No &BEGIN_MENU statement"},
      {"8\n&BEGIN_MENU\n&MENUITEM \"x\"\n", "At least one &BEGIN_BLOCK statement required"},
      {"8\n&BEGIN_MENU\n&BEGIN_BLOCK F\n", "No quoted string (line 3)"},
      {"8\n&BEGIN_MENU\n&BEGIN_BLOCK \"F\" &REF F\n", "No reference found (line 3)"},
  };
  for (const Case& c : cases) {
    testkit::spit(bar, c.menu);
    cap_.clear();
    EXPECT_EQ(read("7\n %a\n%FORMOPT MENU " + bar + "\n%a BUTTON Go go\n"), -1) << c.menu;
    EXPECT_NE(text().find(c.message), std::string::npos) << c.menu << "\ngot: " << text();
    EXPECT_EQ(vm::base::open_file_count(), 0);
  }
  // A 21st header is refused by the adder; the form keeps 20.
  testkit::spit(bar, "8\n&BEGIN_MENU\n" + repeat("&BEGIN_BLOCK \"F\"\n&END_BLOCK\n", 21) + "&END_MENU\n");
  cap_.clear();
  ASSERT_EQ(read("7\n %a\n%FORMOPT MENU " + bar + "\n%a BUTTON Go go\n"), 0);
  EXPECT_NE(text().find("Maximum limit of 20 menu bar headers reached"), std::string::npos) << text();
  EXPECT_EQ(fm(kNhdr), 20);
}

TEST_F(Forms, TerminalLayout) {
  // A slider becomes its value box, "(low)", the bar and "(high)".
  ASSERT_EQ(read("7\n %s\n%s SLIDER V 30 INTEGER 0 100\n", 1), 0) << text();
  ASSERT_EQ(fm(kNfld), 4);
  EXPECT_EQ(fm(kType, 1), kInput);
  EXPECT_EQ(fm(kWidth, 1), 3);
  EXPECT_EQ(value_of(2), "(0)");
  EXPECT_EQ(fm(kWidth, 2), 4);
  EXPECT_EQ(fm(kType, 3), kSlider);
  EXPECT_EQ(fm(kWidth, 3), 17);
  EXPECT_EQ(value_of(4), "(100)");
  EXPECT_EQ(fm(kWidth, 4), 6);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(fm(kCol, i), fm(kCol, i - 1) + fm(kWidth, i - 1) + 1) << i;
  EXPECT_EQ(fm(kNcol), fm(kCol, 4) + 5);
  ASSERT_EQ(read("7\n %s\n%s SLIDER V 30 REAL 0.5 2.5\n", 1), 0);
  EXPECT_EQ(value_of(2), "(0)");
  EXPECT_EQ(value_of(4), "(2)");
  // A CHOICE becomes set-buttons; what follows on the row moves right.
  ASSERT_EQ(read("7\n %c    %d\n%c CHOICE V INITIAL n HELP h Yes y No n\n%d INPUT W 4 CHARACTER\n", 1), 0);
  ASSERT_EQ(fm(kNfld), 3);
  EXPECT_EQ(fm(kType, 1), kSetButton);
  EXPECT_EQ(fm(kWidth, 1), 3);
  EXPECT_EQ(fm(kWidth, 2), 2);
  EXPECT_EQ(fm(kCol, 2), fm(kCol, 1) + 4);
  EXPECT_EQ(fm_flag(2, kInitial), 1);
  EXPECT_EQ(fm_flag(1, kInitial), 0);
  EXPECT_EQ(fm_string(fm(kHlp, 2)), "h");
  EXPECT_NE(fm(kHlp, 2), fm(kHlp, 1));
  EXPECT_EQ(name_of(2), "C");
  EXPECT_GT(fm(kCol, 3), fm(kCol, 2) + fm(kWidth, 2));
  // A group that grows past a later column moves that column on every row.
  ASSERT_EQ(read("7\n %s      %t\n %u      %w\n%s SLIDER V 30 INTEGER 0 9\n%t INPUT T 2 CHARACTER\n"
                 "%u INPUT U 2 CHARACTER\n%w INPUT W 2 CHARACTER\n",
                 1),
            0);
  const int t = entry("T"), w = entry("W");
  EXPECT_EQ(fm(kCol, t), fm(kCol, w));
  EXPECT_GT(fm(kCol, t), fm(kCol, 4) + fm(kWidth, 4));
  // A text-only form only gets its columns.
  ASSERT_EQ(read("7\nHello there\n", 1), 0);
  EXPECT_EQ(fm(kNcol), 11);
  // A CHOICE without choices stays as it is.
  ASSERT_EQ(read("7\n %c\n%c CHOICE V KEEP\n", 1), 0);
  EXPECT_EQ(fm(kType, 1), kChoice);
  // Limits.
  cap_.clear();
  EXPECT_EQ(read("7\n" + repeat("t\n", 97) + " %s\n%s SLIDER V 30 INTEGER 0 9\n", 1), 9015);
  EXPECT_NE(text().find("Limit of 100 fields exceeded (line 100)"), std::string::npos) << text();
  cap_.clear();
  EXPECT_EQ(read("7\n %s\n%s SLIDER V 13 INTEGER 0 100\n", 1), 9035);
  EXPECT_NE(text().find("Slider field S width is too small (line 3)"), std::string::npos) << text();
}

TEST_F(Forms, WindowLayout) {
  ASSERT_EQ(read("7\n %city %x\n %y\n %z\n%city INPUT C 8 TYPEIN YES SCROLL YES CHOICE a b\n"
                 "%x INPUT X 2 CHARACTER\n%y INPUT Y 2 CHARACTER\n%z INPUT Z 2 CHARACTER\n",
                 2),
            0)
      << text();
  ASSERT_EQ(fm(kNfld), 5);
  EXPECT_EQ(name_of(1), "CITY");
  EXPECT_EQ(name_of(2), "X");
  EXPECT_EQ(name_of(3), "CITY*");
  EXPECT_EQ(fm(kRow, 3), 2);
  EXPECT_EQ(fm_flag(1, kScroll), 0);
  EXPECT_EQ(fm_flag(3, kTypeIn), 0);
  EXPECT_EQ(name_of(4), "Y");
  // The list's rows reach below the last layout row.
  EXPECT_EQ(fm(kNrow), 6);
  ASSERT_EQ(read("7\n %s\n%s SLIDER V 12 INTEGER 1 2\n", 2), 0) << text();
  ASSERT_EQ(fm(kNfld), 2);
  EXPECT_EQ(fm(kType, 1), kInput);
  EXPECT_EQ(fm_flag(1, kValueBox), 1);
  EXPECT_EQ(fm(kWidth, 1), 5);
  EXPECT_EQ(name_of(2), "S*");
  EXPECT_EQ(fm(kWidth, 2), 6);
  EXPECT_EQ(fm(kCol, 2), fm(kCol, 1) + 6);
  // Enabling the box switches the bar too.
  char name[] = "s";
  int st = 0;
  FMENABLE(7000001, vm::FStr(name), 0, st);
  EXPECT_EQ(fm(kEna, 1), 0);
  EXPECT_EQ(fm(kEna, 2), 0);
  // The bar of a slider has 6 columns less than it: 5 is refused.
  cap_.clear();
  fm(kNfld) = 0;
  FLDCLR(1, 1, kMaxFields);
  fm(kNfld) = 1;
  fm(kHasf) = 1;
  fm(kType, 1) = kSlider;
  fm(kOpt, 1) = 0;
  fm(kWidth, 1) = 5;
  fm_text(kNames, 1).assign("BAR");
  FMLAY(2, st);
  EXPECT_EQ(st, 9038);
  EXPECT_NE(text().find("Slider field BAR width is too small"), std::string::npos) << text();
  fm(kNfld) = 1;
  fm(kType, 1) = kSlider;
  fm(kWidth, 1) = 6;
  FLDCLR(0, 2, kMaxFields);
  FMLAY(2, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(fm(kWidth, 2), 0);
  fm(kNfld) = 0;
  // A split that would reach 100 entries is refused.
  cap_.clear();
  EXPECT_EQ(read("7\n" + repeat("t\n", 98) + " %s\n%s SLIDER V 12 INTEGER 1 2\n", 2), 9017);
  EXPECT_NE(text().find("Limit of 100 fields exceeded because SLIDERS take up 2 fields"), std::string::npos);
  cap_.clear();
  EXPECT_EQ(read("7\n" + repeat("t\n", 98) + " %c\n%c INPUT C 8 TYPEIN YES SCROLL YES CHOICE a b\n", 2), 9016);
  EXPECT_NE(text().find("Limit of 100 fields exceeded. Too many TYPEIN YES and SCROLL YES options"), std::string::npos);
}

TEST_F(Forms, FieldValues) {
  ASSERT_EQ(read("7\n %log %int %real %chr %cho %box %sld %lst %one %xy\n"
                 "%log INPUT L 5 LOGICAL\n%int INPUT I 5 RANGE 1 10 INTEGER\n%real INPUT R 5 REAL\n"
                 "%chr INPUT C 5 CHARACTER\n%cho CHOICE H Yes y No n\n%box CHECKBOX B\n"
                 "%sld SLIDER S 30 INTEGER 1 5\n%lst INPUT T 5 FILE -wild %C%\n%one INPUT O 5 CHOICE x %y\n"
                 "%xy INPUT P 9 XY\n"),
            0)
      << text();
  struct Case {
    const char* field;
    std::string value;
    int status;
    std::string after;
  };
  const Case cases[] = {
      {"LOG", "y", 0, ".TRUE."},
      {"LOG", "Yes", 0, ".TRUE."},
      {"LOG", ".t", 0, ".TRUE."},
      {"LOG", "ok", 0, ".TRUE."},
      {"LOG", ".", 0, ".TRUE."},
      {"LOG", "n", 0, ".FALSE."},
      {"LOG", "q", 0, ".FALSE."},
      {"LOG", "yess", -1, ""},
      {"LOG", std::string(21, 'y'), -1, ""},
      {"INT", "1", 0, "1"},
      {"INT", "10", 0, "10"},
      {"INT", "11", -3, ""},
      {"INT", "x", -1, ""},
      {"INT", "", 0, ""},
      {"REAL", "abc", -1, ""},
      {"CHR", "", 0, ""},
      {"CHR", "any", 0, "any"},
      {"CHO", "y", 0, "y"},
      {"CHO", "Yes", -1, ""},
      {"BOX", ".false.", 0, ".FALSE."},
      {"BOX", "no", -1, ""},
      {"SLD", "", -1, ""},
      {"XY", "1 2.5", 0, "1 2.5"},
      {"XY", "1", -1, ""},
      // The list source needs a value of field CHR first.
      {"LST", "x", 4, ""},
      {"ONE", "x", -2, ""},
  };
  for (const Case& c : cases) {
    std::string v = c.value;
    int used = static_cast<int>(v.size()), st = 0, position = 0;
    v.resize(64, ' ');
    FLDVLD(entry(c.field), vm::FStr(v, 64), used, st, position);
    EXPECT_EQ(st, c.status) << c.field << " " << c.value;
    if (st == 0) {
      EXPECT_EQ(v.substr(0, static_cast<std::size_t>(used)), c.after) << c.field << " " << c.value;
    }
  }
  // Variables in and out: a value the field does not take is blanked.
  ZEPSVR("I", "12");
  ZEPSVR("C", "chosen");
  FLDZEP(1);
  EXPECT_EQ(value_of(entry("INT")), " ");
  EXPECT_EQ(value_of(entry("CHR")), "chosen");
  std::string v = "x";
  int used = 1, st = 0, position = 0;
  v.resize(64, ' ');
  FLDVLD(entry("LST"), vm::FStr(v, 64), used, st, position);
  EXPECT_LE(st, 0);
}

TEST_F(Forms, FieldOrderAndEnding) {
  ASSERT_EQ(read("7\nText %d %a %b\n%d DISPLAY D 3\n%a INPUT A 3 REQUIRED CHARACTER\n%b BUTTON Go go\n"), 0);
  struct Case {
    int from, direction, next;
  };
  const Case cases[] = {{0, 1, 3}, {3, 1, 4}, {4, 1, 3}, {0, -1, 4}, {3, -1, 4}};
  for (const Case& c : cases) {
    int next = 0;
    FLDNXT(c.from, c.direction, next);
    EXPECT_EQ(next, c.next) << c.from << " " << c.direction;
  }
  int next = 0;
  EXPECT_THROW(FLDNXT(1, 0, next), vm::base::ProcessExit);
  // The button cannot end the form while the required field is empty.
  int result = 0;
  FLDFUL(4, result);
  EXPECT_EQ(result, 3);
  FLDFUL(3, result);
  EXPECT_EQ(result, -1);
  // Only text and displays: the search gives 1.
  ASSERT_EQ(read("7\nText %d\n%d DISPLAY D 3\n"), 0);
  FLDNXT(2, 1, next);
  EXPECT_EQ(next, 1);
  FLDNXT(2, -1, next);
  EXPECT_EQ(next, 1);
}

TEST_F(Forms, StoreKeepsTextsAndReleasesHandles) {
  const std::string form = "7 form\n %name\n%FORMOPT MESSAGEVARIABLE msg\n%name CHOICE NAME_VAR HELP h A a B b\n";
  ASSERT_EQ(read(form, 2), 0);
  int id = 0;
  FMSTOR(dir_ / "f.menu", "FORM", id);
  EXPECT_EQ(id, kFmOffset + 1);
  FLDCLR(1, 1, kMaxFields);
  FMLOAD(id);
  EXPECT_EQ(name_of(1), "NAME");
  EXPECT_EQ(fm_text(kVars, 1).trimmed(), "NAME_VAR");
  EXPECT_EQ(fm_text(kMsgVar, 1).trimmed(), "MSG");
  // A copy starts afresh; releasing a form clears its change marks.
  int copy = id;
  fm(kNew) = 0;
  FMCOPY(dir_ / "f.menu", "FORM", copy);
  EXPECT_EQ(copy, kFmOffset + 2);
  EXPECT_EQ(fm(kNew), 1);
  fm(kChg, 1) = 1;
  fm(kNew) = 0;
  FMSAVE(copy);
  int used = 0;
  FMUSED(1, copy, used);
  FMUSED(-1, copy, used);
  FMLOAD(copy);
  EXPECT_EQ(fm(kChg, 1), 0);
  EXPECT_EQ(fm(kNew), 1);
  // Releasing a form that is not the one in the buffer marks its own record
  // and leaves the other's alone.
  FMLOAD(id);
  fm(kChg, 1) = 1;
  FMSAVE(id);
  FMLOAD(copy);
  fm(kNrow) = 42;
  FMSAVE(copy);
  FMUSED(1, id, used);
  FMUSED(-1, id, used);
  FMLOAD(id);
  EXPECT_EQ(fm(kChg, 1), 0);
  EXPECT_NE(fm(kNrow), 42);
  FMLOAD(copy);
  EXPECT_EQ(fm(kNrow), 42);
  // The copy's strings are its own: freeing both gives every handle back.
  FMFREE(copy - kFmOffset);
  FMFREE(id - kFmOffset);
  EXPECT_EQ(strpool_in_use(), baseline_);
  // A form laid out for the terminal gives its handles back too.
  ASSERT_EQ(read("7\n %s %c\n%s SLIDER V 30 INITIAL 3 HELP h INTEGER 0 9\n%c CHOICE W RETURN r Yes y No n\n", 1), 0);
  FMSTOR(dir_ / "f.menu", "FORM", id);
  FMFREE(id - kFmOffset);
  EXPECT_EQ(strpool_in_use(), baseline_);
}

TEST_F(Forms, StoredFormsTravelThroughTheArgumentFile) {
  ASSERT_EQ(read("7 form\n %name\n%name INPUT V 8 INITIAL start CHARACTER\n", 2), 0);
  int id = 0;
  FMSTOR(dir_ / "f.menu", "FORM", id);
  const std::string sfile = dir_ / "arg";
  vm::SSETFIL(sfile);
  vm::SCREAT();
  SMGSND();
  vm::SCLOSE();
  FMQIT();
  vm::SSETFIL(sfile);
  int st = 0;
  vm::SOPEN(st);
  ASSERT_EQ(st, 0);
  SMGRCV();
  vm::SCLOSE();
  FMLOAD(id);
  EXPECT_EQ(name_of(1), "NAME");
  EXPECT_EQ(fm_string(fm(kInv, 1)), "start");
}

}  // namespace
}  // namespace zep
