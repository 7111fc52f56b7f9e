// &RETURN [&INFORM | &WARNING | &ERROR] [message]: back from a routine to
// the line after its &CALL, or out of the current input source.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADRETU(int& status) {
  status = 0;
  const int from = zepcmn.m.w.scnpos;
  const words::Word first = words::next();
  if (zepcmn.m.w.rtncal && first.none()) {
    while (blk(kDirtyp) != 3) {
      if (blk(kDirtyp) == 0 && source.dirstk == 0) ZEPMSG(kFatal, "Unable to return from a &ROUTINE");
      words::trace("Popping an intervening directive");
      ZEPDPP();
    }
    if (debug.gen) {
      vm::MESINT(blk(kRtnpos));
      ZEPMSG(kTrace, "Returning from a &CALL to line %1%");
    }
    int st = 0;
    SRCMOV(blk(kRtnpos), st);
    if (st != 0) ZEPMSG(kFatal, "Unable to return from a &ROUTINE");
    source.qhndlr = 0;
    ZEPDPP();
    source.filcnu = 0;
    return;
  }
  const int kw = first.none() ? 0 : words::keyword(first.text, {"&INFORM", "&WARNING", "&ERROR"}, 8);
  if (kw <= 0) zepcmn.m.w.scnpos = static_cast<word>(from);
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const std::string text = words::rest();
  switch (kw) {
    case 2:
      if (text.empty()) vm::MESSET(1);
      else vm::MESCHR(text), vm::WARN("%1%");
      break;
    case 3:
      if (text.empty()) vm::MESSET(2);
      else vm::MESCHR(text), vm::NONFTL("%1%");
      break;
    default:
      if (!text.empty()) vm::MESCHR(text), vm::INFORM("%1%");
      break;
  }
  SRCRTN();
}

}  // namespace zep
