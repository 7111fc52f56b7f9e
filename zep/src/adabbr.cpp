// &ABBREVIATIONS &ON | &OFF: abbreviation substitution of the line reader.
#include "handler_words.hpp"

namespace zep {

void ADABBR(int& status) {
  status = 0;
  const words::Word k = words::next();
  const int n = k.none() ? 0 : words::keyword(k.text, {"&ON", "&OFF"}, 4);
  const bool extra = !words::next().none();
  words::release_line();
  if (n < 1 || extra) {
    status = words::usage(1);
    return;
  }
  const word on = n == 1 ? 1 : 0;
  if (zepcmn.m.w.abbrev != on) zepcmn.m.w.modified = 1;
  zepcmn.m.w.abbrev = on;
}

}  // namespace zep
