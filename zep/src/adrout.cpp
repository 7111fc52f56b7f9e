// &ROUTINE reached in the flow: routines run only through &CALL.
#include "handler_words.hpp"

namespace zep {

void ADROUT(int& status) {
  status = 0;
  if (!words::context_ok(0, words::directive_word())) {
    status = -1;
    return;
  }
  words::release_line();
  status = words::fail("&ROUTINE directive encountered.  &ROUTINEs may only be executed by being &CALLed");
}

}  // namespace zep
