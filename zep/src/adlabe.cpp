// &LABEL label: the target of &GOTO; reached in the flow it does nothing.
#include "handler_words.hpp"

namespace zep {

void ADLABE(int& status) {
  status = 0;
  words::trace("Executing &LABEL directive");
  if (!words::context_ok(0, words::directive_word())) {
    status = -1;
    return;
  }
  const bool label = !words::next().none();
  const bool extra = !words::next().none();
  words::release_line();
  if (!label || extra) status = words::usage(13);
}

}  // namespace zep
