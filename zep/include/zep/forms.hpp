// Form menus: the form record kept in the form store's buffer, the small
// operations on its field slots, the form file reader, the layout for the
// display class, the form's menu bar, and the values of its fields.
//
// A form has at most 100 entries (fields and runs of layout text), numbered
// from 1; every per-entry attribute is a run of 100 words of the record
// buffer (reals take two words each). The five text areas (names, variables,
// list variables, next-field names, the message variable) are kept beside
// the buffer and packed into it when the form is stored or saved.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "zep/menus.hpp"

namespace zep {

// Words of the form record buffer (from 0).
namespace fmw {
inline constexpr int kLo = 66, kHi = 266, kStep = 466;  // reals: element i at word + 2 (i - 1)
inline constexpr int kRow = 666, kCol = 766, kType = 866, kDtype = 966, kWidth = 1066, kOpt = 1166, kSize = 1266,
                     kChg = 1366, kVal = 1466, kInv = 1566, kArg = 1666, kHlp = 1766, kRet = 1866, kQry = 1966,
                     kErr = 2066, kIco = 2166, kCh1 = 2266, kNch = 2366, kLsa = 2466, kLss = 2566, kNrw = 2666,
                     kEna = 2766, kChoTxt = 2866, kChoLen = 2966, kChoVal = 3066, kChoRsv = 3166;
inline constexpr int kNfld = 3266, kNcho = 3267, kNrow = 3268, kNcol = 3269, kStrt = 3270, kNxtm = 3271, kInit = 3272,
                     kNew = 3273, kImmd = 3274, kHasf = 3275, kCurf = 3276, kScr1 = 3277, kScr2 = 3278, kNhdr = 3279,
                     kNmch = 3280, kHasm = 3281, kText = 3282;
inline constexpr int kMbhTxt = 6490, kMbhAct = 6510, kMbhNam = 6530, kMbhLen = 6550, kMbhEna = 6570, kMbhNch = 6590,
                     kMbhFst = 6610, kMbhWid = 6630, kMbcTxt = 6650, kMbcLen = 7050, kMbcAct = 7450, kMbcNam = 7850,
                     kMbcEna = 8250;
inline constexpr int kMaxFields = 100, kMaxChoices = 100, kMaxHeaders = 20, kMaxBarChoices = 400;
inline constexpr int kName = 32;
// The text areas beside the buffer: offsets of the name of entry 1.
inline constexpr int kNames = 0, kVars = 3200, kListVars = 6400, kNexts = 9600, kMsgVar = 12800;
inline constexpr int kTextChars = 12832;

// Entry types.
inline constexpr int kUnused = -99, kReferenced = -100, kInput = 1, kDisplay = 50, kTextEntry = 100, kButton = 101,
                     kSetButton = 102, kSlider = 103, kChoice = 104, kCheckbox = 105;
// Data types of INPUT fields (list types are negative).
inline constexpr int kInteger = 1, kReal = 2, kDate = 3, kCharacter = 4, kLogical = 5, kXY = 6;
inline constexpr int kListChoice = -1, kListSymbolShown = -88;
// Option bits.
inline constexpr int kRequired = 1, kInitial = 2, kQuery = 3, kHelp = 4, kReturn = 5, kKeep = 6, kCancel = 7, kStar = 8,
                     kHash = 9, kNoEcho = 10, kRange = 11, kTypeIn = 12, kScroll = 13, kIcon = 14, kSubstitute = 15,
                     kSymbol = 16, kContinued = 17, kStepGiven = 18, kValueBox = 19;
inline constexpr int kUnsetOptions = -99;
// Start field and next-field mode.
inline constexpr int kNone = -99, kNamed = -2, kAdvance = -1, kSame = 0;
}  // namespace fmw

// ---- the current form record --------------------------------------------

// Word FIELD of entry I (from 1): fm(fmw::kType, 3).
inline int& fm(int field, int i) { return fmstore.rec[field + i - 1]; }
// A form-wide word.
inline int& fm(int index) { return fmstore.rec[index]; }
double fm_real(int field, int i);
void set_fm_real(int field, int i, double value);
// The 32-character name of entry I in a text area (fmw::kNames ...); the
// message variable is fm_text(fmw::kMsgVar, 1).
vm::FStr fm_text(int area, int i);
// The text of a handle ("" for 0 or a code).
std::string fm_string(int handle);
// A new handle holding TEXT (an empty text is a handle too).
int fm_new_string(std::string_view text);

// ---- slots (form record and fields) ---------------------------------------

void FLDCLR(const int& all, const int& first, const int& last);
void FLDINS(const int& after, const int& n);
void FLDCPY(const int& from, const int& to);
void FLDFLG(const int& bit, const int& value, int& option);
int FLDQFL(const int& bit, const int& option);
void STRVAL(vm::FStr text, int& length, const int& handle);
// Gives the current form new handles with the same texts (a copy of a
// stored form owns its strings).
void fm_duplicate_handles();
// The option bit of entry I.
inline int fm_flag(int i, int bit) { return FLDQFL(bit, fm(fmw::kOpt, i)); }
inline void set_fm_flag(int i, int bit, int value) { FLDFLG(bit, value, fm(fmw::kOpt, i)); }

// ---- the form file reader --------------------------------------------------

void FMREAD(const int& unit_code, int& status);
void FMRERR(const int& code);
// The reader's statement parsers, on the state of the last reading (its
// line, tokens, entry and error code): %FORMOPT, %FORMINIT, one per field
// type, the text entries of the line, a layout row and the end check.
void FMROPT();
void FMRINI();
void FMRDSP();
void FMRINP();
void FMRBTN();
void FMRSBT();
void FMRSLD();
void FMRCHO();
void FMRCHK();
void FMRBCK();
void FMRLIN();
void FMRVAL();
// The error code the last reading's parsers left (0 none).
int fm_reader_error();
// The entry that the next FMRERR message names (the layout's errors).
void fm_error_entry(int entry);
void FLDICN(vm::FStr full, int& length, vm::CFStr file, const int& kind);

// ---- layout ----------------------------------------------------------------

// Lays the form out for DCLASS (1 terminal, 2 screen). Status 0 or the
// error code, already reported.
void FMLAY(const int& dclass, int& status);

// ---- the menu bar and enabling by name -------------------------------------

void FMRHDR(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status);
void FMRCHC(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type, int& first_choice,
            int& status);
void FMGHDR(int& n, int& kind, vm::FStr text, int& length, int& state);
void FMGCHC(int& n, int& kind, vm::FStr text, int& length, int& state);
void FMENABLE(const int& window, vm::FStr name, const int& state, int& status);
void PDENABLE(const int& window, vm::FStr name, const int& state, int& status);

// The window side of enabling (bar header, menu item, control of a window):
// nothing happens while no window system is in the program.
struct EnableWindowSide {
  void (*bar)(int window, int number, int value) = nullptr;
  void (*item)(int window, int number, int value) = nullptr;
  void (*control)(int window, int number, int value) = nullptr;
};
void set_enable_window_side(const EnableWindowSide& side);

// ---- field values, substitution and field order ---------------------------

// Checks VALUE (its declared width; USED in and out) for field F. Status 0
// valid, -1 not, -2 no list, -3 out of range, or the number of a field the
// list source needs a value of first. POSITION: the choice found.
void FLDVLD(const int& f, vm::FStr value, int& used, int& status, int& position);
void FLDSUB(const int& f, vm::CFStr text, vm::FStr result, int& length, int& status);
void FLDZEP(const int& direction);
void FLDFUL(const int& f, int& result);
void FLDNXT(const int& from, const int& direction, int& next);

}  // namespace zep
