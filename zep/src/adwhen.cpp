// &WHEN value [, value ...]: a clause of a selection block, taken when one
// of its values equals the selected text.
#include "handler_words.hpp"

namespace zep {
namespace {

std::string selected() {
  const int h = blk(kSelExpr);
  const int n = std::max(strqln(h), 0);
  std::string buf(static_cast<std::size_t>(std::max(n, 1)), ' ');
  int len = 0;
  strget(h, vm::FStr(buf.data(), static_cast<int>(buf.size())), len);
  buf.resize(static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(buf.size()))));
  while (!buf.empty() && buf.back() == ' ') buf.pop_back();
  return buf;
}

}  // namespace

// Closes the &IF records whose statement has been consumed, as &WHEN and
// &OTHERWISE do before they look at the block: false after reporting
// MESSAGE when no selection block is open then.
bool close_if_records_for_clause(const char* message) {
  while (blk(kDirtyp) == 12 && blk(kStmtDone)) ZEPDPP();
  if (blk(kDirtyp) == 23) return true;
  words::fail(message);
  return false;
}

void ADWHEN(int& status) {
  status = 0;
  words::trace("Executing &WHEN directive");
  if (!words::context_ok(1, words::directive_word())) {
    status = -1;
    return;
  }
  if (!close_if_records_for_clause("&WHEN directive occurs outside of a &SELECT block")) {
    status = -1;
    return;
  }
  if (blk(kClauseSel)) {
    words::release_line();
    blk(kClauseLine) = 1;
    blk(kSelStmt) = 0;
    ZEPSKP();
    return;
  }
  const std::string want = selected();
  int pos = zepcmn.m.w.scnpos;
  bool any = false;
  for (;;) {
    char token[1024];
    int len = 0, kind = 0;
    SCNCHR(',', vm::CFStr(zepcmn.m.c.line, 1024), zepcmn.m.w.linlen, pos, token, 1024, len, kind);
    if (kind == 1) break;
    std::string value(token, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
    if (kind == 2) {
      text::restore(value, 0);
      value = words::trimmed(value);
    }
    if (kind != 2 || value.empty()) {
      words::release_line();
      status = words::usage(35);
      return;
    }
    any = true;
    if (value == want) {
      words::release_line();
      blk(kSelStmt) = 1;
      blk(kClauseSel) = 1;
      blk(kClauseLine) = 1;
      return;
    }
  }
  words::release_line();
  if (!any) {
    status = words::usage(35);
    return;
  }
  blk(kClauseLine) = 1;
  blk(kSelStmt) = 0;
  ZEPSKP();
}

}  // namespace zep
