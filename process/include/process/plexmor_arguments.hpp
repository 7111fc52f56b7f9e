// PLEXMOR's argument lists. The records of an argument file carry no mark
// of their kind, so the parent that writes them and PLEXMOR that reads them
// keep one list per action: this one. After the action code and the option
// code come the action's texts, then its integers.
#pragma once

#include <string_view>

namespace vok::plexmor {

// Action codes and the words that name them.
inline constexpr int kImport = 1;  // VPFIMPORT: VPF into a new coverage or table
inline constexpr int kExport = 2;  // VPFEXPORT: a coverage or table as VPF
// Option codes and their words.
inline constexpr int kCoverage = 1;  // COVER
inline constexpr int kTable = 2;     // MERO

struct Action {
  int code;
  std::string_view word;
  int texts, integers;  // the records after the two codes, in this order
};
inline constexpr Action kActions[] = {{kImport, "VPFIMPORT", 3, 1}, {kExport, "VPFEXPORT", 4, 2}};
inline constexpr int kMostTexts = 4, kMostIntegers = 2;

struct Option {
  int code;
  std::string_view word;
};
inline constexpr Option kOptions[] = {{kCoverage, "COVER"}, {kTable, "MERO"}};

// The action of a code, or of a word; nullptr for none.
constexpr const Action* action_of(int code) {
  for (const Action& a : kActions)
    if (a.code == code) return &a;
  return nullptr;
}
constexpr const Action* action_named(std::string_view word) {
  for (const Action& a : kActions)
    if (a.word == word) return &a;
  return nullptr;
}
// The option code of a word, 0 for none; whether a code is an option's.
constexpr int option_named(std::string_view word) {
  for (const Option& o : kOptions)
    if (o.word == word) return o.code;
  return 0;
}
constexpr bool is_option(int code) {
  for (const Option& o : kOptions)
    if (o.code == code) return true;
  return false;
}

}  // namespace vok::plexmor
