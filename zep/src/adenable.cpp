// &ENABLE &ON | &OFF thread control: switches a control of a thread's
// pulldown or form menu on or off.
#include "handler_words.hpp"
#include "vmbase/text.hpp"

namespace zep {

void ADENABLE(int& status) {
  status = 0;
  const words::Word k = words::next();
  const words::Word name = words::next(128);
  const words::Word control = words::next(128);
  words::release_line();
  const int on = k.none() ? 0 : words::keyword(k.text, {"&ON", "&OFF"}, 4);
  if (k.none() || on < 0 || name.none() || control.none()) {
    ZEPUSG(67);
    return;
  }
  const std::string thr = words::shown(name.text);
  int slot = 0;
  for (int t = 1; t <= kThreads; ++t)
    if (thread.used[t - 1] &&
        vm::base::upper(std::string(vm::CFStr(thread.name[t - 1], 32).trimmed())) == vm::base::upper(thr))
      slot = t;
  if (slot == 0) {
    words::fail("Thread %1% does not exist", thr);
    return;
  }
  // Pulldown and form menus hold the controls; no thread has one until the
  // menus are in the program.
  words::fail("Thread %1% does not contain enablable controls", thr);
}

}  // namespace zep
