// The records vokrun sends, from its command-line words.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace vokrun {

struct Record {
  enum class Kind { Integer, Real, Text };
  Kind kind = Kind::Text;
  int i = 0;
  float r = 0;
  std::string t;

  static Record integer(int v) {
    Record x;
    x.kind = Kind::Integer;
    x.i = v;
    return x;
  }
};

// False for a program that receives and returns no macro-language state
// (QUANDRIL): its argument file holds only its records.
bool takes_macro_state(const std::string& program);

// Turns the words after the program name into records. `i:N` is an integer,
// `r:X` a real, `t:TEXT` a text; a bare integer is an integer and any other
// bare word a text. For plexmor the first two words are the action and the
// option: VPFIMPORT/VPFEXPORT and COVER/MERO stand for their codes, numbers
// are codes as they are, any other bare word is the code 0, which names
// none; the bare words after them are the texts, then the integers, of the
// action's list (process/plexmor_arguments.hpp), as many as are given.
// False, with a message, when a word cannot be a record.
bool parse_records(const std::string& program, const std::vector<std::string>& words, std::vector<Record>& out,
                   std::string& error);

}  // namespace vokrun
