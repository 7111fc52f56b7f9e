// Texts of the end-to-end tests of the macro language: program output with
// the trailing blanks of its lines removed, and names in lower case as the
// kernel writes them.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

namespace vokdev_test {

inline std::string rtrim_lines(const std::string& text) {
  std::istringstream in(text);
  std::string l, out;
  while (std::getline(in, l)) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\n";
  }
  return out;
}

inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace vokdev_test
