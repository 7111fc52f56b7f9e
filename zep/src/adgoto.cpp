// &GOTO label: goes on after the &LABEL line of that label, searching to the
// end of the file and then from its top.
#include "handler_words.hpp"

namespace zep {

void ADGOTO(int& status) {
  status = 0;
  words::trace("Executing &GOTO directive");
  if (!words::context_ok(0, words::directive_word())) {
    status = -1;
    return;
  }
  const words::Word w = words::next(128);
  const bool extra = !words::next().none();
  if (w.none() || extra) {
    words::release_line();
    status = words::usage(10);
    return;
  }
  const std::string label = text::upper(words::shown(w.text));
  words::release_line();
  int st = 0;
  ZEPLOC(13, label, st);
  if (st != 0) {
    words::fail("Cannot find label %1%", label);
    status = st;
  }
}

}  // namespace zep
