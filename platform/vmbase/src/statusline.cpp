#include "vmbase/statusline.hpp"

#include <array>
#include <cstdio>
#include <string>

namespace vm {

namespace {
std::array<int, 17> values{};
}

void VALMES(const int& code, int& value) {
  value = code >= 1 && code <= 16 ? values[static_cast<std::size_t>(code)] : 0;
}

void SETMES(const int& code, const int& value) {
  if (code >= 1 && code <= 16) values[static_cast<std::size_t>(code)] = value;
}

void MESSTR(CFStr text, const int& length) {
  const int n = length < 0 ? 0 : length > text.n ? text.n : length;
  std::fwrite(text.p, 1, static_cast<std::size_t>(n), stdout);
  std::fflush(stdout);
}

void MESBAK(const int& length) {
  if (length <= 0) return;
  const std::string back(static_cast<std::size_t>(length), '\b');
  const std::string blank(static_cast<std::size_t>(length), ' ');
  std::fputs((back + blank + back).c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace vm
