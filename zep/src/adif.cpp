// &IF expression &THEN [statement]: opens an &IF record whose statement the
// per-line update consumes.
#include "handler_words.hpp"
#include "zep/workers.hpp"

namespace zep {

void ADIF(int& status) {
  status = 0;
  words::trace("Executing &IF directive");
  if (!words::context_ok(1, words::directive_word())) {
    words::take_tail();
    status = -1;
    return;
  }
  // The expression runs from behind "&IF" to the &THEN word, the word the
  // line was split behind.
  const int expr_from = zepcmn.m.w.scnpos;
  int expr_to = 0;
  for (;;) {
    const int before = zepcmn.m.w.scnpos;
    const words::Word w = words::next();
    if (w.none()) {
      words::take_tail();
      status = words::usage(12);
      return;
    }
    if (w.text.size() < 2 || w.text[0] != '&') continue;
    const int hit = words::keyword(
        w.text, {"&THEN", "&TABLET", "&TO", "&TTY", "&TB", "&TERMINAL", "&TEST", "&TYPE", "&THREAD"}, 10);
    const bool last = words::next().none();
    zepcmn.m.w.scnpos = static_cast<word>(before);
    words::next();
    if (hit == 1 || (hit < 0 && last)) {
      expr_to = before;
      break;
    }
  }
  const std::string line = text::current_line();
  const std::size_t b = static_cast<std::size_t>(std::max(expr_from - 1, 0));
  const std::size_t e = std::min(static_cast<std::size_t>(std::max(expr_to - 1, 0)), line.size());
  std::string expr = e > b ? line.substr(b, e - b) : std::string();
  text::restore(expr, 0);
  expr = words::trimmed(expr);
  if (words::release_line() != 0) {
    words::take_tail();
    status = -1;
    return;
  }
  ZEPECX();
  bool condition = false;
  if (expr.size() <= 7 && (expr == ".TRUE." || expr == ".FALSE.")) {
    condition = expr == ".TRUE.";
  } else {
    if (debug.gen) {
      vm::MESCHR(expr);
      ZEPMSG(kTrace, "Expression being evaluated: %1%");
    }
    char result[32];
    int len = 0, st = 0;
    FUNCLC(expr, result, len, st);
    const std::string r(result, static_cast<std::size_t>(std::clamp(len, 0, 32)));
    if (st != 0 || (r != ".TRUE." && r != ".FALSE.")) {
      words::take_tail();
      status = words::fail("Invalid expression on &IF directive");
      return;
    }
    condition = r == ".TRUE.";
  }
  const std::string tail = words::take_tail();
  if (!tail.empty()) words::install_next_line(tail);
  ZEPDPS();
  blk(kDirtyp) = 12;
  blk(kThenPending) = 1;
  blk(kElsePending) = 0;
  blk(kStmtDone) = 0;
  blk(kCondFalse) = condition ? 0 : 1;
}

}  // namespace zep
