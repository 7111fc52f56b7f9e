// &PT [&SINGLE | &ON | &OFF]: the timing in the prompt, once or always.
#include "handler_words.hpp"

namespace zep {

void ADPT(int& status) {
  status = 0;
  const words::Word k = words::next();
  const int n = k.none() ? 1 : words::keyword(k.text, {"&SINGLE", "&ON", "&OFF"}, 7);
  const bool extra = !words::next().none();
  words::release_line();
  if (n < 1 || extra) {
    status = words::usage(19);
    return;
  }
  ZepcmnWords& w = zepcmn.m.w;
  if (n == 1) {
    w.ptonce = 1;
  } else if (n == 2) {
    if (!w.pton) w.modified = 1;
    w.pton = 1;
  } else {
    if (w.pton) w.modified = 1;
    w.pton = 0;
    w.ptonce = 0;
  }
}

}  // namespace zep
