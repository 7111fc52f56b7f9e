#include "vmbase/codepage.hpp"

#include <langinfo.h>

#include <algorithm>

namespace vm {
namespace {

std::string& target() {
  static std::string t;
  return t;
}

}  // namespace

void SETCPG(CFStr name) {
  std::string_view n = name.view().substr(0, 15);
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
  target() = std::string(n);
}

void CPGCNVTNU(std::string& text, int length, int& count) {
  count = length < 0 ? 0 : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(length), text.size()));
}

void CPGCNVTUN(std::string& text, int length, int& count) { CPGCNVTNU(text, length, count); }

int cpgcnvtnuC(char*, int) { return 0; }
int cpgcnvtunC(char*, int) { return 0; }

namespace base {

std::string native_code_page() {
  const char* c = nl_langinfo(CODESET);
  return c && *c ? c : "ANSI_X3.4-1968";
}

std::string target_code_page() { return target().empty() ? native_code_page() : target(); }

}  // namespace base
}  // namespace vm
