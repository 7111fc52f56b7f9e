// Menus of the macro language: the four menu stores (pulldown, matrix, key,
// form), menu file access, and the readers of pulldown, sidebar, matrix and
// key menu files.
//
// A store is a memory channel of fixed-length word records with a stored and
// an in-use bit map; a menu is named outside its store by its record number
// plus the kind's offset. The readers fill the record buffer of their kind;
// the caller stores it.
#pragma once

#include <cstdint>
#include <string>

#include "vmbase/ftext.hpp"
#include "zep/records.hpp"

namespace zep {

// Record lengths in words and identifier offsets of the stores.
inline constexpr int kPdRecord = 2228, kMxRecord = 1003, kKyRecord = 677, kFmRecord = 8651;
inline constexpr int kPdOffset = 1000000, kMxOffset = 3000000, kKyOffset = 4000000, kFmOffset = 7000000;

// The fields every store keeps besides its record buffer.
struct MenuStore {
  word channel = 0;  // memory channel, 0 until the kind is initialised
  word highest = 0;  // highest record ever stored
  word stored = 0;   // bit map: record holds a menu
  word inuse = 0;    // bit map: record is shown or run
  word current = 0;  // record in the buffer, 0 none
};

// Words of a pulldown record (from 0); a header or choice i (from 1) is at
// the field's word + i - 1.
namespace pdw {
inline constexpr int kHText = 65, kHAction = 85, kHRef = 105, kHLength = 125, kHState = 145, kHCount = 165,
                     kHFirst = 185, kHWidest = 205, kCText = 225, kCLength = 625, kCAction = 1025, kCRef = 1425,
                     kCState = 1825, kHeaders = 2225, kChoices = 2226, kType = 2227;
inline constexpr int kMaxHeaders = 20, kMaxChoices = 400, kMaxLabel = 32;
// Action codes of new-format entries that are no item, and the text word of
// the end-of-menu header.
inline constexpr int kSubMenu = -2, kSeparator = -3, kEndBlock = -4, kEndMenu = -5;
}  // namespace pdw

// Words of a matrix record.
namespace mxw {
inline constexpr int kAction = 65, kItems = 165, kSide = 166, kWidest = 167, kLayout = 168, kTitleLength = 169,
                     kTexts = 170;
inline constexpr int kMaxItems = 100, kLabel = 32, kTitle = 128, kTextChars = kMaxItems * kLabel + kTitle;
}  // namespace mxw

// Words of a key record.
namespace kyw {
inline constexpr int kHelpLength = 37, kAction = 37, kHelp = 165, kHelpChars = 2048;
}  // namespace kyw

struct Pdmenu {
  MenuStore s;
  word rec[kPdRecord];
  char stripe[128];
};
struct Mxmenu {
  MenuStore s;
  word rec[kMxRecord];
  char stripe[128];
  char texts[mxw::kTextChars];  // 100 labels of 32 characters, then the title
};
struct Kystore {
  MenuStore s;
  word rec[kKyRecord];
  char help[kyw::kHelpChars];
};
// The form store: its buffer is the form record (forms.hpp), and beside it
// the form's 401 texts of 32 characters (names, variables, list variables,
// next fields, the message variable), packed into the buffer on store.
struct Fmstore {
  MenuStore s;
  word rec[kFmRecord];
  char stripe[128];
  char texts[12832];
};

extern Pdmenu pdmenu;
extern Mxmenu mxmenu;
extern Kystore kystore;
extern Fmstore fmstore;

// The 13-character name of a menu kind 1 to 8 in messages (blank otherwise).
vm::CFStr menu_kind_name(int type);

// ---- generic store operations ---------------------------------------------

using MenuFree = void (*)(const int& record);

void MNINI(const int& reclen, int& channel, int& stored, int& inuse, int& current);
void MNSTOR(vm::CFStr file, vm::CFStr name, int& record, const int& channel, const int& stored, int& highest,
            int* buffer, int& current);
void MNLOAD(const int& record, const int& channel, const int& stored, int* buffer, int& current);
void MNSAVE(const int& record, const int& channel, const int* buffer);
void MNCOPY(vm::CFStr file, vm::CFStr name, int& record, const int& channel, const int& stored, int& highest,
            int* buffer, int& current);
void MNUSED(const int& code, const int& record, int& result, const int& inuse);
void MNQLOA(vm::CFStr file, int& record, const int& channel, const int& stored, const int& inuse, const int& highest,
            int* buffer, int& current, MenuFree free_routine);
void MNQ(vm::CFStr file, int& type, int& identifier);
void MNQIT(const int& channel, const int& stored, const int& inuse);
void MNSND(const int& channel, const int& reclen, const int& highest, const int& stored, const int& inuse,
           int& current);
void MNRCV(int& channel, const int& reclen, int& highest, int& stored, int& inuse, int& current);

// ---- per-kind wrappers (identifiers in and out) -----------------------------

void PDINI();
void PDQIT();
void PDSTOR(vm::CFStr file, vm::CFStr name, int& id);
void PDLOAD(const int& id);
void PDSAVE(const int& id);
void PDCOPY(vm::CFStr file, vm::CFStr name, int& id);
void PDUSED(const int& code, const int& id, int& result);
void PDQLOA(vm::CFStr file, int& id);
void PDFREE(const int& record);
void PDNAME(vm::FStr text);
void PDQTYP(const int& id, int& type);
void PDSND();
void PDRCV();

void MXINI();
void MXQIT();
void MXSTOR(vm::CFStr file, vm::CFStr name, int& id);
void MXLOAD(const int& id);
void MXSAVE(const int& id);
void MXCOPY(vm::CFStr file, vm::CFStr name, int& id);
void MXUSED(const int& code, const int& id, int& result);
void MXQLOA(vm::CFStr file, int& id);
void MXFREE(const int& record);
void MXNAME(vm::FStr text);
void MXSND();
void MXRCV();

void KYINI();
void KYQIT();
void KYSTOR(vm::CFStr file, vm::CFStr name, int& id);
void KYLOAD(const int& id);
void KYSAVE(const int& id);
void KYCOPY(vm::CFStr file, vm::CFStr name, int& id);
void KYUSED(const int& code, const int& id, int& result);
void KYQLOA(vm::CFStr file, int& id);
void KYFREE(const int& record);
void KYSND();
void KYRCV();

void FMINI();
void FMQIT();
void FMSTOR(vm::CFStr file, vm::CFStr name, int& id);
void FMLOAD(const int& id);
void FMSAVE(const int& id);
void FMCOPY(vm::CFStr file, vm::CFStr name, int& id);
void FMUSED(const int& code, const int& id, int& result);
void FMQLOA(vm::CFStr file, int& id);
void FMFREE(const int& record);
void FMNAME(vm::FStr text);
void FMSND();
void FMRCV();

// Saves or loads again the menu that is the current input source.
void SMGSAV();
void SMGLOD();

// ---- menu file access ------------------------------------------------------

void MNOPEN(vm::CFStr file, int& unit_code, int& status);
void MNUNIT(const int& unit_code, int& unit, int& decoding);
// The next logical line into LINE (blank-padded to its width).
void MNREAD(const int& unit_code, int& line_counter, int& error, int& end, vm::FStr line);
void MNCLOS(const int& unit_code);
void MNVLID(const int& unit_code, vm::CFStr file, const int& type, int& status);

// ---- readers ---------------------------------------------------------------

void PDREAD(const int& unit_code, const int& type, int& status);
// The new-format parser; store selector 1 fills the pulldown record, 0 the
// menu bar of the current form.
// One logical line of a menu file (MNREAD, 512 characters) without its
// trailing blanks; true when it was read.
bool pd_read_line(const int& unit_code, int& line_counter, int& error, int& end, std::string& line);
// The next logical line holding more than blanks, tabs, backspaces and
// line feeds, its "&" keywords upper-cased (empty at the end of the file);
// false on a read failure.
bool pd_next_line(const int& unit_code, int& line_counter, int& error, int& end, std::string& line);
// The block parser's adders: into the pulldown record (PDHADD, PDCADD) or
// into the current form's menu bar (FMRHDR, FMRCHC).
void pd_add_header(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status);
void pd_add_choice(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type, int& first_choice,
                   int& status);
void pd_add_form_header(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status);
void pd_add_form_choice(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type,
                        int& first_choice, int& status);
void pd_parse_menu(const int& unit_code, int& line_counter, const int& selector, int& error, int& end, int& result);
void PDHADD(vm::CFStr label, vm::CFStr reference, const int& entry_type, int& first_choice, int& status);
void PDCADD(vm::CFStr label, vm::CFStr reference, vm::CFStr action, const int& entry_type, int& first_choice,
            int& status);
void MXREAD(const int& unit_code, int& status);
void KYREAD(const int& unit_code, int& status);

// ---- the key-menu runtime ----------------------------------------------------

// The key-menu help switch of the screen runtime (1 at start).
int& key_menu_help();
void KY2INI(int& status);
void KY2GET(vm::FStr action, int& length, const int& help);
void KY2HLP();
// Code 1 keeps KEY as the last key typed, 0 gives it back.
void SM2MKY(const int& code, char& key);

}  // namespace zep
