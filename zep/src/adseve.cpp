// &SEVERITY &WARNING | &ERROR  &IGNORE | &FAIL | &ROUTINE name: what a
// warning or an error does to the running input source.
#include "handler_words.hpp"
#include "vmbase/text.hpp"

namespace zep {

void ADSEVE(int& status) {
  status = 0;
  static constexpr std::initializer_list<const char*> kWords = {"&WARNING", "&ERROR", "&IGNORE", "&FAIL", "&ROUTINE"};
  const words::Word which = words::next();
  const words::Word what = words::next();
  const int cond = which.none() ? 0 : words::keyword(which.text, kWords, 8);
  const int act = what.none() ? 0 : words::keyword(what.text, kWords, 8);
  words::Word name;
  bool ok = (cond == 1 || cond == 2) && act >= 3;
  if (ok && act == 5) {
    name = words::next(128);
    ok = !name.none();
  } else if (ok) {
    ok = words::next().none();
  }
  if (!ok) {
    words::release_line();
    status = words::usage(43);
    return;
  }
  int action = act == 3 ? 0 : -1;
  if (act == 5) {
    if (source.filtyp != 2) {
      words::release_line();
      status = words::fail("&ROUTINE option invalid except when executing ZEP files");
      return;
    }
    std::string routine = vm::base::upper(words::shown(name.text));
    if (routine.size() > 128) routine.resize(128);
    action = strmak(routine, static_cast<int>(routine.size()));
  }
  words::release_line();
  word& slot = cond == 1 ? source.wrnact : source.erract;
  if (slot > 0) strrel(slot);
  slot = action;
  zepcmn.m.w.modified = 1;
  if (debug.gen) {
    vm::MESINT(action);
    ZEPMSG(kTrace, cond == 1 ? "Setting WRNACT to %1%" : "Setting ERRACT to %1%");
  }
}

}  // namespace zep
