// &OTHERWISE: the clause of a selection block taken when no &WHEN was.
#include "handler_words.hpp"

namespace zep {

bool close_if_records_for_clause(const char* message);

void ADOTHE(int& status) {
  status = 0;
  words::trace("Executing &OTHERWISE directive");
  if (!words::context_ok(1, words::directive_word())) {
    status = -1;
    return;
  }
  if (!close_if_records_for_clause("&OTHERWISE directive occurs outside of a &SELECT block")) {
    status = -1;
    return;
  }
  if (!words::next().none()) {
    words::release_line();
    status = words::usage(36);
    return;
  }
  blk(kClauseLine) = 1;
  if (blk(kClauseSel)) {
    blk(kSelStmt) = 0;
    ZEPSKP();
  } else {
    blk(kSelStmt) = 1;
  }
}

}  // namespace zep
