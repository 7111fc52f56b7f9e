// &CODEPAGE name: the code page text is converted to.
#include <cstdio>

#include "handler_words.hpp"
#include "vmbase/codepage.hpp"
#include "show.hpp"

namespace zep {

std::string zep_code_page_text() {
  char buf[128];
  std::snprintf(buf, sizeof buf, "Native code page: %-9.9s,Target code page: %s", vm::base::native_code_page().c_str(),
                vm::base::target_code_page().c_str());
  return buf;
}

void ADSETCPG(int& status) {
  status = 0;
  const int st = words::release_line();
  if (st != 0) {
    status = st;
    return;
  }
  ZEPECX();
  // The 15 characters behind the directive word and its separator.
  const std::string line = text::current_line();
  std::size_t p = static_cast<std::size_t>(std::max<int>(zepcmn.m.w.scnpos - 1, 0));
  if (p < line.size() && line[p] == ' ') ++p;
  std::string name = p < line.size() ? line.substr(p, 15) : std::string();
  name.resize(15, ' ');
  vm::SETCPG(name);
}

}  // namespace zep
