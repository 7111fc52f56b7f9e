// Vocabularies: sorted keyword tables with their codes. Vocabulary 1 holds the
// keywords of conversion control statements, vocabulary 2 those of projection
// files. The token scanner looks every word up in the current vocabulary.
#pragma once

#include <span>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vok {

// Longest stored keyword; longer words are matched on their first 16
// characters.
inline constexpr int kVocWordLen = 16;

struct VocWord {
  std::string_view word;  // upper case, at most 16 characters
  int code;
};

struct Vocabulary {
  std::span<const VocWord> main;   // sorted, blank before every other character
  std::span<const VocWord> exact;  // words that match only when written in full
};

// Vocabulary 1 or 2; an empty vocabulary for any other number.
const Vocabulary& vocabulary(int number);

// The vocabulary selection: current number (1 at start; any value other than
// 1 or 2 selects none) and the saved number of a temporary switch.
struct Vocmn1 {
  int current = 1;
  int saved = 0;
};
extern Vocmn1 vocmn1;

// True for codes of command keywords: below 1000, or from 8000 to 8999.
constexpr bool is_command_code(int code) { return code < 1000 || (code >= 8000 && code <= 8999); }

// Selects the current vocabulary: 0 or more selects it, -1 restores the saved
// one (vocabulary 1 when none was saved), any other negative number saves the
// current one and selects the absolute value.
void LNTVOC(const int& number);
int CURVOC();
// Word count of the current vocabulary (0 when none is selected).
int NVW();
// Code of word n of the current vocabulary; 0 when there is no such word.
int VNUM(const int& n);
// Word n of the current vocabulary, blank-padded; blanks when there is none.
void VOCAB(vm::FStr text, const int& n);
// Looks a word (already in upper case) up in the current vocabulary. A switch
// of 0 lets only command keywords match. Status 0 found (code set), -1 not
// found, -2 ambiguous.
void FNDVOC(vm::CFStr word, const int& any_word, int& code, int& status);
// Lists the command keywords of the current vocabulary on the report output,
// four to a line: all of them for a count of 0, else those whose first count
// characters equal the pattern's or that match the pattern as a wildcard.
void LSTVOC(vm::FStr pattern, const int& count);

// NUL-terminated forms.
int fndvocC(const char* word, int any_word, int* code);
int lntvocC(int number);
void lstvocC(const char* pattern, int count);

}  // namespace vok
