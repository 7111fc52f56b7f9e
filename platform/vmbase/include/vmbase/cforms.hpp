// NUL-terminated forms of the path, file, text and bit map routines, as the
// converters call them, and the feature-class and item-name tests.
//
// Path results are NUL-terminated in an output of at least 129 bytes; the
// routines give 0, or -1 when a result would not fit 128 characters or an
// argument is missing. The existence tests give 1 when the thing exists.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// The directory part (empty when there is none), the last component and its
// extension with the dot (empty when there is none).
int edirC(const char* path, char* dir);
int efileC(const char* path, char* file);
int eextsnC(const char* path, char* ext);
// A name made of the prefix, a random part and the suffix that no file or
// directory of the current directory holds yet. The kind is accepted as the
// callers pass it. 0, or -1 when no free name was found.
void GENNAM(CFStr prefix, CFStr suffix, const int& kind, FStr name, int& status);
int gennamC(const char* prefix, const char* suffix, int kind, char* name);

// 1 for an ordinary file (VexistC, mexistC), anything that exists (aexistC)
// or a directory (dexistC); 0 otherwise.
int VexistC(const char* path);
int aexistC(const char* path);
int mexistC(const char* path);
int dexistC(const char* path);
// 0, or -1.
int dcreatC(const char* path);
int adeletC(const char* path);
int acopyC(const char* from, const char* to);

// Name tests by kind; kind 6 is an item name: 1 to 16 characters, a letter
// first, then letters, digits, "_", "#" and "-". 1 when valid, else 0.
int QNAMOK(CFStr name, const int& kind);
int qnamokC(const char* name, int kind);

// A feature class text to its class code and subclass: POINT 1, LINE or ARC
// 2, POLY or POLYGON 3, NODE 4, TIC 5, ANNO or ANNOTATION 6, SECTION 7,
// ROUTE 8, LINK 9, REGION 11, each without regard to case and optionally
// followed by "." and a subclass; -1 for anything else.
void FC2COD(CFStr text, int& code, FStr subclass);
int fc2codC(const char* text, int* code, char* subclass);

// Case in place: chrcasC and chrfcsC fold to upper case, chrflwC and
// chrlowC to lower case.
void chrcasC(char* text);
void chrflwC(char* text);
void chrlowC(char* text);
void chrfcsC(char* text);
// A field of `length` characters to a NUL-terminated text without trailing
// blanks, in `out` of `size` bytes (cut to size - 1 characters).
void f772c(const char* field, int length, char* out, int size);
void strchC(const char* field, int length, char* out, int size);
// An array of `count` fields of `width` characters laid end to end to the
// caller's array of NUL-terminated names: names[i] gets field i without
// trailing blanks and must hold width + 1 bytes.
void f772ceearr(const char* fields, int width, int count, char* const* names);

// NUL-terminated texts laid out for a routine that takes an array of
// fixed-width texts: `count` fields of `width` characters end to end,
// blank-padded, with the length of each text. A text longer than the width
// asked for widens every field to it, so that no text is cut. A missing text
// (a null pointer) is an empty one.
struct FStrings {
  std::vector<char> fields;
  std::vector<int> lengths;
  int width = 0;
  int count = 0;
  // Field i (from 0), all its width.
  CFStr field(int i) const { return CFStr(fields.data() + static_cast<std::size_t>(i) * width, width); }
  // Text i as it was given.
  std::string_view text(int i) const {
    return {fields.data() + static_cast<std::size_t>(i) * width, static_cast<std::size_t>(lengths[i])};
  }
};
FStrings make_fstrings(std::span<const char* const> texts, int width);
// Releases what make_fstrings took (also done when the FStrings goes).
void free_fstrings(FStrings& strings);
std::string VM_StrDup(std::string_view text);

// Bit maps by handle: a new map, the first member at or after `start`
// (below 1 when none is left), and the release.
int bitcreC();
int bitnxtC(int map, int start);
void bitsetC(int map, int number, int value);
void bitclsC(int map);

}  // namespace vm
