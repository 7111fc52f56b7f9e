// &ELSE [statement]: opens the &ELSE record of an &IF whose statement has
// just been consumed.
#include "handler_words.hpp"

namespace zep {

void ADELSE(int& status) {
  status = 0;
  words::trace("Executing &ELSE directive");
  // The statement behind a refused &ELSE is dropped with it: it must not run
  // when errors are ignored.
  const std::string tail = words::take_tail();
  if (!words::context_ok(1, words::directive_word())) {
    status = -1;
    return;
  }
  if (!blk(kStmtDone)) {
    status = words::fail("&ELSE directive must follow &IF statement block");
    return;
  }
  words::release_line();
  if (!tail.empty()) words::install_next_line(tail);
  ZEPDPS();
  blk(kDirtyp) = 7;
  blk(kElsePending) = 1;
  blk(kThenPending) = 0;
}

}  // namespace zep
