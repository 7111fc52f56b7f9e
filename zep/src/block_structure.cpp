#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "line_text.hpp"
#include "vmbase/msg.hpp"
#include "zep/sources.hpp"
#include "zep/kunits.hpp"
#include "zep/lifecycle.hpp"
#include "zep/nametab.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

constexpr int kCall = 3, kDo = 5, kElse = 7, kEnd = 8, kIf = 12, kSelect = 23, kData = 37;

const char* short_name(int d, bool upper) {
  switch (d) {
    case kDo: return "DO";
    case kIf:
    case kElse: return "IF";
    case kSelect: return "SELECT";
    case kCall: return "CALL";
    default: return upper ? "NOTHING" : "nothing";
  }
}

void push(int v) { STKPSH(source.dirstk, v); }
int pop() {
  int v = 0;
  STKPOP(source.dirstk, v);
  return v;
}

// A text of the loop as a new pool string, pushed after its handle when it
// is not empty.
void push_text(const char* p, int len) {
  if (len > 0) push(strmak(vm::CFStr(p, len), len));
  push(len);
}
void pop_text(char* p, int width, word& len) {
  len = static_cast<word>(std::clamp(pop(), 0, width));
  std::memset(p, ' ', static_cast<std::size_t>(width));
  if (len > 0) {
    const int h = pop();
    int got = 0;
    strget(h, vm::FStr(p, width), got);
    strrel(h);
  }
}

// The directive number of the first word of LINE: 0 for a line that is not
// a directive or whose word is not in the table.
int directive_of(const std::string& line) {
  std::size_t pos = 0;
  const std::string_view w = text::next_word(line, pos);
  if (w.empty() || w[0] != '&') return 0;
  return std::max(dircod(w), 0);
}

void trace_skip(const std::string& line) {
  if (!debug.gen) return;
  vm::MESCHR(line);
  ZEPMSG(kTrace, "skipping -- %1%");
}

void release(std::string line) { text::restore(line, 1, 1u << 20); }

}  // namespace

void STKPSD(int& stack_id, const double& value) {
  word w[2];
  std::memcpy(w, &value, sizeof value);
  STKPSH(stack_id, w[0]);
  STKPSH(stack_id, w[1]);
}

void STKPPD(int& stack_id, double& value) {
  int w[2];
  STKPOP(stack_id, w[1]);
  STKPOP(stack_id, w[0]);
  std::memcpy(&value, w, sizeof value);
}

void ZEPDPS() {
  ZepcmnWords& w = zepcmn.m.w;
  const int d = blk(kDirtyp);
  switch (d) {
    case kDo:
      push(blk(kRtnpos));
      for (double v : w.dovals) STKPSD(source.dirstk, v);
      push(w.doloop[kQwhile]);
      push(w.doloop[kQuntil]);
      push_text(zepcmn.m.c.dolist, w.doloop[kExp1ln]);
      push_text(zepcmn.m.c.dolist2, exp2len());
      push_text(zepcmn.m.c.dovar, w.doloop[kIdxlen]);
      push(blk(kListPos));
      push(w.doloop[kDotype]);
      break;
    case kIf:
    case kElse:
      push(blk(kThenPending));
      push(blk(kElsePending));
      push(blk(kStmtDone));
      push(blk(kCondFalse));
      break;
    case kSelect:
      push(blk(kSelLine));
      push(blk(kSelExpr));
      push(blk(kClauseLine));
      push(blk(kSelStmt));
      push(blk(kClauseSel));
      break;
    case kCall:
      push(blk(kRtnpos));
      push(source.qhndlr);
      break;
    default: break;
  }
  push(blk(kStmtDone));
  push(w.rtncal);
  push(d);
  blk(kStmtDone) = 0;
  w.modified = 1;
  if (debug.gen) {
    vm::MESCHR(std::string_view(short_name(d, false)));
    ZEPMSG(kTrace, "Pushed directive %1%");
    if (d == kCall) {
      vm::MESINT(blk(kRtnpos));
      vm::MESINT(source.qhndlr);
      ZEPMSG(kTrace, "pushed rtnpos: %1% handler: %2%");
    }
  }
}

void ZEPDPP() {
  ZepcmnWords& w = zepcmn.m.w;
  if (source.dirstk == 0) {
    blk(kDirtyp) = 0;
    blk(kStmtDone) = 0;
    return;
  }
  const int d = pop();
  blk(kDirtyp) = d;
  w.rtncal = pop();
  blk(kStmtDone) = pop();
  switch (d) {
    case kDo: {
      w.doloop[kDotype] = pop();
      blk(kListPos) = pop();
      pop_text(zepcmn.m.c.dovar, 32, w.doloop[kIdxlen]);
      pop_text(zepcmn.m.c.dolist2, 1024, exp2len());
      pop_text(zepcmn.m.c.dolist, 1024, w.doloop[kExp1ln]);
      w.doloop[kQuntil] = pop();
      w.doloop[kQwhile] = pop();
      for (int i = 2; i >= 0; --i) STKPPD(source.dirstk, w.dovals[i]);
      blk(kRtnpos) = pop();
      break;
    }
    case kIf:
    case kElse:
      blk(kCondFalse) = pop();
      blk(kStmtDone) = pop();
      blk(kElsePending) = pop();
      blk(kThenPending) = pop();
      break;
    case kSelect:
      blk(kClauseSel) = pop();
      blk(kSelStmt) = pop();
      blk(kClauseLine) = pop();
      blk(kSelExpr) = pop();
      blk(kSelLine) = pop();
      break;
    case kCall:
      source.qhndlr = pop();
      blk(kRtnpos) = pop();
      break;
    default: break;
  }
  if (debug.gen) {
    vm::MESCHR(std::string_view(short_name(d, true)));
    ZEPMSG(kTrace, "Popped to current directive %1%");
  }
  w.modified = 1;
}

void ZEPIFU() {
  for (;;) {
    const int d = blk(kDirtyp);
    if (d == kIf) {
      zepcmn.m.w.modified = 1;
      if (!blk(kCondFalse)) {
        if (blk(kThenPending)) blk(kThenPending) = 0;
        else if (!blk(kStmtDone)) blk(kStmtDone) = 1;
        else ZEPDPP();
      } else if (!blk(kStmtDone)) {
        ZEPSKP();
        blk(kStmtDone) = 1;
      } else {
        ZEPDPP();
      }
      return;
    }
    if (d != kElse) return;
    zepcmn.m.w.modified = 1;
    if (!blk(kCondFalse)) {
      ZEPSKP();
    } else if (blk(kElsePending)) {
      blk(kElsePending) = 0;
      return;
    }
    ZEPDPP();
    ZEPDPP();
  }
}

void ZEPSLU() {
  if (blk(kDirtyp) != kSelect) return;
  zepcmn.m.w.modified = 1;
  for (BlockWord f : {kSelLine, kClauseLine, kSelStmt}) {
    if (blk(f)) {
      blk(f) = 0;
      return;
    }
  }
  ZEPMSG(kError, "Statement position invalid in &SELECT block");
  ZEPDPP();
}

void ZEPSKP() {
  std::vector<int> open;
  bool complete = false;  // a whole &IF statement was just skipped
  const int started_for = blk(kDirtyp);
  if (zepcmn.m.w.linpnd) {
    std::string line = text::current_line();
    text::restore(line, 1);
    text::set_current_line(line);
  }
  std::string line;
  bool have = false;  // LINE came from the rest of an &IF or &ELSE line
  for (;;) {
    if (!have) {
      int st = 0;
      SRCGET(st);
      if (st == -2) {
        ZEPMSG(kError, "Premature end-of-file or unclosed block construct");
        return;
      }
      line = text::current_line();
      if (line.find_first_not_of(' ') == std::string::npos) continue;
    }
    have = false;
    const int d = directive_of(line);
    bool tail = false;
    if (open.empty() && complete && d != kElse) {
      // The skipped statement has ended; this line is the next one.
    } else if (d == kDo || d == kSelect || d == kData) {
      open.push_back(d);
    } else if (d == kEnd) {
      while (!open.empty()) {
        const int top = open.back();
        open.pop_back();
        if (top != kIf && top != kElse) break;
      }
      complete = false;
    } else if (d == kElse || d == kIf) {
      if (d == kElse) complete = false;
      open.push_back(d);
      trace_skip(line);
      std::size_t cut = 0;
      if (d == kElse) {
        std::size_t pos = 0;
        text::next_word(line, pos);
        cut = pos;
      } else {
        const std::size_t at = text::upper(line).find(" &THEN");
        cut = at == std::string::npos ? line.size() : at + 6;
      }
      release(line.substr(0, cut));
      std::string rest = line.substr(std::min(cut, line.size()));
      if (rest.find_first_not_of(' ') != std::string::npos) {
        line = rest.substr(rest.find_first_not_of(' '));
        text::set_current_line(line);
        have = true;
      }
      continue;
    } else {
      tail = true;
    }
    (void)tail;
    if (open.empty()) {
      zepcmn.m.w.linpnd = complete ? 1 : 0;
      if (!complete) {
        release(line);
        trace_skip(line);
      }
      return;
    }
    for (;;) {
      const int top = open.back();
      if (top == kIf) {
        open.pop_back();
        complete = true;
      } else if (top == kElse) {
        open.pop_back();
        if ((started_for == kIf || started_for == kElse) && !open.empty()) continue;
        complete = false;
      }
      break;
    }
    release(line);
    trace_skip(line);
    if (open.empty() && !complete) return;
  }
}

void ZEPLOC(const int& kind, vm::CFStr name, int& status) {
  status = -1;
  const int start = source.fillin + source.filcnu;
  const std::string wanted = text::upper(name.trimmed());
  if (debug.gen) {
    vm::MESCHR(std::string_view(kind == 20 ? "&ROUTINE" : "&LABEL"));
    vm::MESCHR(wanted);
    vm::MESINT(start);
    ZEPMSG(kTrace, "Looking for %1% %2% from line %3%");
  }
  ZEPCLR();
  // A routine of a file read through a macro file unit: the unit knows its
  // line.
  if (kind == 20 && source.filtyp == 2 && source.qkache && source.fillun != -1) {
    int at = -1;
    KLOC(source.fillun, wanted, at);
    if (at > 0) {
      int mv = 0;
      SRCMOV(at + 1, mv);
      if (mv == 0) {
        status = 0;
        return;
      }
    }
  }
  bool wrapped = false;
  for (;;) {
    int st = 0;
    SRCGET(st);
    if (st == -2) {
      if (wrapped) return;  // nothing read since the top: an empty file
      int mv = 0;
      SRCMOV(1, mv);
      if (mv != 0) return;
      wrapped = true;
      continue;
    }
    // Back at the line the search started from: not in the file.
    if (wrapped && source.fillin + source.filcnu >= start) {
      release(text::current_line());
      return;
    }
    std::string line = text::current_line();
    std::size_t pos = 0;
    const std::string_view w = text::next_word(line, pos);
    if (!w.empty() && w[0] == '&') {
      const int code = dircod(w);
      if (code == 0 || code < 0) {
        vm::MESCHR(w);
        ZEPMSG(kError, std::string_view(code == 0 ? "Unrecognized directive:  %1%" : "Ambiguous directive: %1%"));
      } else if (code == kind) {
        std::string label(text::next_word(line, pos));
        text::restore(label, 0);
        if (text::upper(label) == wanted) {
          if (debug.gen) {
            vm::MESINT(source.fillin);
            ZEPMSG(kTrace, "Found on line %1%");
          }
          release(line);
          status = 0;
          return;
        }
      }
    }
    release(line);
  }
}

void ZEPLNX(int& status) {
  for (;;) {
    int st = 0;
    // The line is taken whole, never cut at its separation symbols.
    word& pass = zepcmn.m.w.pass;
    const word passing = pass;
    pass = 1;
    SRCGET(st);
    pass = passing;
    if (st == -2) {
      status = -2;
      return;
    }
    const std::string line = text::current_line();
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] == '&') {
      status = 0;
      return;
    }
    release(line);
  }
}

}  // namespace zep
