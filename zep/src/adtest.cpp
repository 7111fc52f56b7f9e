// &TEST &ON | &OFF: test mode shows each resulting command instead of
// running it.
#include "handler_words.hpp"

namespace zep {

void ADTEST(int& status) {
  status = 0;
  const words::Word w = words::next();
  const bool extra = !words::next().none();
  words::release_line();
  const int k = w.none() ? 0 : words::keyword(w.text, {"&ON", "&OFF"}, 4);
  if (k <= 0 || extra) {
    status = words::usage(4);
    return;
  }
  const int value = k == 1 ? 1 : 0;
  if (zepcmn.m.w.test != value) {
    zepcmn.m.w.test = value;
    zepcmn.m.w.modified = 1;
  }
}

}  // namespace zep
