// &ZEPPATH, &MENUPATH and &ATOOL directory ...: the search paths of macro
// files, menus and tools.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADPATH(const int& mode, int& status) {
  status = 0;
  const int code = mode == 2 ? 46 : mode == 3 ? 54 : 34;
  if (words::rest().empty()) {
    words::release_line();
    status = words::usage(code);
    return;
  }
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const std::string list = words::rest();
  int st = 0;
  SRCPTH(mode, list, st);
  if (st == -2) status = words::usage(code);
  else if (st != 0) status = words::fail("Invalid pathname detected");
}

}  // namespace zep
