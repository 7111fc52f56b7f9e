// &SELECT value: opens a selection block; the value is compared as text by
// the &WHEN clauses.
#include "handler_words.hpp"

namespace zep {

void ADSELE(int& status) {
  status = 0;
  words::trace("Executing &SELECT directive");
  if (!words::context_ok(1, words::directive_word())) {
    status = -1;
    return;
  }
  const int from = zepcmn.m.w.scnpos;
  if (words::next().none()) {
    status = words::usage(23);
    return;
  }
  zepcmn.m.w.scnpos = static_cast<word>(from);
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const std::string value = words::rest();
  if (value.size() > 128) {
    status = words::fail("Select expression too long");
    return;
  }
  ZEPDPS();
  blk(kDirtyp) = 23;
  blk(kSelExpr) = strmak(value, static_cast<int>(value.size()));
  blk(kSelLine) = 1;
  blk(kClauseLine) = 0;
  blk(kSelStmt) = 0;
  blk(kClauseSel) = 0;
}

}  // namespace zep
