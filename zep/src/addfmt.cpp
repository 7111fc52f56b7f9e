// &DFMT format (also &Date_ForMaT): the date format of messages.
#include "handler_words.hpp"
#include "vmbase/datetext.hpp"

namespace zep {

void ADDFMT(int& status) {
  status = 0;
  words::release_line();
  std::string f = words::rest();
  if (f.size() > 128) f.resize(128);
  if (f.empty()) {
    status = words::usage(57);
    return;
  }
  int st = 0;
  vm::DTECHK(f, st);
  if (st == 0) {
    char fmt[6];
    vm::MESRDF(fmt);
    vm::DTEUPD(fmt, f);
    vm::MESSDF(vm::CFStr(fmt, 6), st);
    status = st;
    return;
  }
  if (st == -2) status = words::fail("Date format too long.");
  else if (st == -3) status = words::fail("Invalid Y,M,D order specifier");
  else if (st == -4) status = words::fail("Invalid code for Military option");
  else status = st;
}

}  // namespace zep
