// &CALL routine: enters the &ROUTINE of that name in the current file; its
// &RETURN comes back to the line after the call.
#include "handler_words.hpp"

namespace zep {

void ADCALL(int& status) {
  status = 0;
  if (!words::context_ok(0, words::directive_word())) {
    status = -1;
    return;
  }
  const words::Word w = words::next(128);
  const bool extra = !words::next().none();
  if (w.none() || extra) {
    words::release_line();
    status = words::usage(3);
    return;
  }
  const std::string name = text::upper(words::shown(w.text));
  words::release_line();
  const int curlno = source.fillin + source.filcnu;
  if (debug.gen) {
    vm::MESINT(curlno);
    vm::MESCHR(name);
    ZEPMSG(kTrace, "curlno: %1% calling routine: %2%");
  }
  int st = 0;
  ZEPLOC(20, name, st);
  if (st != 0) {
    status = words::fail("Cannot find routine %1%", name);
    return;
  }
  ZEPDPS();
  blk(kDirtyp) = 3;
  blk(kRtnpos) = curlno + 1;
  zepcmn.m.w.rtncal = 1;
  source.qhndlr = 0;
}

}  // namespace zep
