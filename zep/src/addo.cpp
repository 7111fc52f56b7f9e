// &DO: a block run once, or one of the five loops (&UNTIL, &WHILE, counted,
// &REPEAT, &LIST); the loop words and conditions go into the current
// directive record and &END decides whether the body runs again.
#include <cstdio>

#include "handler_words.hpp"
#include "vmbase/cliaids.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

constexpr const int kExpMax = 1024;

using namespace words;

int do_keyword(const std::string& w) {
  if (w.size() < 2 || w[0] != '&') return 0;
  return words::keyword(w, {"&WHILE", "&UNTIL", "&LIST", "&TO", "&BY", "&REPEAT"}, 7);
}

void set_text(char* field, int width, word& len, std::string_view t) {
  std::memset(field, ' ', static_cast<std::size_t>(width));
  const std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(width));
  if (n) std::memcpy(field, t.data(), n);
  len = static_cast<word>(n);
}

bool number(const std::string& w, double& v) {
  if (w.empty()) return false;
  int st = 0;
  vm::DECSTR(w, v, st);
  return st == 0;
}

// The end of the &DO line's parse: the status of an error, after which the
// record is popped again.
int parse_error(const char* tmpl, std::string_view value, bool with_usage) {
  vm::MESCHR(value);
  ZEPMSG(kError, std::string_view(tmpl));
  if (with_usage) ZEPUSG(5);
  words::release_line();
  ZEPDPP();
  return -1;
}

void trace_record() {
  if (!debug.gen) return;
  const ZepcmnWords& w = zepcmn.m.w;
  vm::MESINT(blk(kDirtyp));
  vm::MESINT(w.doloop[kDotype]);
  vm::MESCHR(loop_variable());
  vm::MESINT(w.doloop[kIdxlen]);
  ZEPMSG(kTrace, "DIRTYP %1%  DOTYPE %2%  IDXVAR %3%  IDXLEN %4%");
  vm::MESDBL(w.dovals[0]);
  vm::MESDBL(w.dovals[1]);
  vm::MESDBL(w.dovals[2]);
  ZEPMSG(kTrace, "BEG %1%  END %2%  INC %3%");
  vm::MESINT(w.doloop[kQuntil]);
  vm::MESINT(w.doloop[kQwhile]);
  ZEPMSG(kTrace, "QUNTIL %1%  QWHILE %2%");
  vm::MESINT(w.doloop[kExp1ln]);
  vm::MESINT(exp2len());
  ZEPMSG(kTrace, "EXP1LN %1%  EXP2LN %2%");
  vm::MESCHR(
      std::string_view(zepcmn.m.c.dolist, static_cast<std::size_t>(std::clamp<int>(w.doloop[kExp1ln], 0, 1024))));
  ZEPMSG(kTrace, "EXP1: %1%");
  vm::MESCHR(std::string_view(zepcmn.m.c.dolist2, static_cast<std::size_t>(std::clamp<int>(exp2len(), 0, 1024))));
  ZEPMSG(kTrace, "EXP2: %1%");
}

// Reads words up to the end of the line or to &WHILE or &UNTIL and appends
// each, quoted strings put back, behind one blank to the second expression.
// Returns the keyword that ended the list (1 &WHILE, 2 &UNTIL, 0 the end),
// or -1 after "Expression string too long".
int collect_words(std::string& exp2) {
  for (;;) {
    const words::Word w = words::next();
    if (w.none()) return 0;
    const int k = do_keyword(w.text);
    if (k == 1 || k == 2) return k;
    exp2 += ' ';
    exp2 += words::shown(w.text);
    if (static_cast<int>(exp2.size()) > kExpMax) return -1;
  }
}

}  // namespace

void ADDO(int& status) {
  status = 0;
  ZepcmnWords& w = zepcmn.m.w;
  words::trace("Executing &DO directive");
  ZEPDPS();
  blk(kDirtyp) = 5;
  std::memset(zepcmn.m.c.dolist, ' ', sizeof zepcmn.m.c.dolist);
  std::memset(zepcmn.m.c.dolist2, ' ', sizeof zepcmn.m.c.dolist2);
  std::memset(zepcmn.m.c.dovar, ' ', sizeof zepcmn.m.c.dovar);
  w.doloop[kExp1ln] = 0;
  exp2len() = 0;
  w.doloop[kQwhile] = 0;
  w.doloop[kQuntil] = 0;
  w.doloop[kIdxlen] = 0;
  w.dovals[0] = w.dovals[1] = w.dovals[2] = 0;
  blk(kRtnpos) = source.fillin + source.filcnu + 1;
  // The conditions and the &REPEAT expression keep their variables and
  // functions: the split cut them off before substitution.
  {
    const std::string tail = words::take_tail();
    if (!tail.empty()) {
      std::string line = text::current_line();
      while (!line.empty() && line.back() == ' ') line.pop_back();
      line += ' ';
      line += tail;
      text::set_current_line(line);
    }
  }
  int& dotype = w.doloop[kDotype];
  int condition = 0;  // 1 &WHILE, 2 &UNTIL ends the form
  bool empty_list = false;
  words::Word first = words::next();
  if (first.none()) {
    dotype = kPlain;
  } else if (const int k = do_keyword(first.text); k != 0) {
    if (k == 1) dotype = kWhile, condition = 1;
    else if (k == 2) dotype = kUntil, condition = 2;
    else {
      words::release_line();
      ZEPDPP();
      status = words::usage(5);
      return;
    }
  } else {
    if (first.kind != 2 || words::is_quoted(first.text) || first.text[0] == '&') {
      status = parse_error("Invalid index variable:  %1%", words::shown(first.text), false);
      return;
    }
    if (first.text.size() > 32) {
      status = parse_error("Index variable name too long:  %1%", first.text, false);
      return;
    }
    set_text(zepcmn.m.c.dovar, 32, w.doloop[kIdxlen], first.text);
    const std::string var = first.text;
    const words::Word second = words::next();
    const int k2 = second.none() ? 0 : do_keyword(second.text);
    if (k2 == 3) {
      dotype = kList;
      std::string exp2 = " ";
      blk(kListPos) = 1;
      const words::Word elem = words::next();
      const int ke = elem.none() ? 0 : do_keyword(elem.text);
      if (elem.none() || ke == 1 || ke == 2) {
        empty_list = true;
        condition = ke == 1 || ke == 2 ? ke : 0;
      } else {
        const std::string v = words::shown(elem.text);
        SYMSET(var, v, static_cast<int>(v.size()));
        condition = collect_words(exp2);
        if (condition < 0) {
          status = parse_error("Expression string too long:  %1%", exp2, false);
          return;
        }
      }
      set_text(zepcmn.m.c.dolist2, 1024, exp2len(), exp2);
    } else if (!second.none() && (second.text == "=" || second.text == ":=")) {
      const words::Word start = words::next();
      double beg = 0;
      if (start.none() || !number(start.text, beg)) {
        status = parse_error("Expecting an integer value, found:  %1%", start.text, true);
        return;
      }
      w.dovals[0] = beg;
      const std::string v = words::trimmed(start.text);
      SYMSET(var, v, static_cast<int>(v.size()));
      const words::Word after = words::next();
      const int ka = after.none() ? 0 : do_keyword(after.text);
      if (after.none()) {
        dotype = kPlain;
      } else if (ka == 4) {
        dotype = kCounted;
        const words::Word end = words::next();
        double endv = 0;
        if (end.none() || !number(end.text, endv)) {
          status = parse_error("Expecting an integer value, found:  %1%", end.text, true);
          return;
        }
        w.dovals[1] = endv;
        w.dovals[2] = 1.0;
        const words::Word by = words::next();
        const int kb = by.none() ? 0 : do_keyword(by.text);
        if (kb == 1 || kb == 2) {
          condition = kb;
        } else if (kb == 5) {
          const words::Word inc = words::next();
          double incv = 0;
          if (inc.none() || !number(inc.text, incv)) {
            status = parse_error("Expecting an integer value, found:  %1%", inc.text, true);
            return;
          }
          if (incv == 0) {
            status = parse_error("Zero increment invalid", "", true);
            return;
          }
          w.dovals[2] = incv;
          const words::Word tail = words::next();
          const int kt = tail.none() ? 0 : do_keyword(tail.text);
          if (kt == 1 || kt == 2) condition = kt;
          else if (!tail.none()) {
            status = parse_error("Invalid token after &BY increment:  %1%", words::shown(tail.text), false);
            return;
          }
        } else if (!by.none()) {
          words::release_line();
          ZEPDPP();
          status = words::usage(5);
          return;
        }
      } else if (ka == 6) {
        dotype = kRepeat;
        std::string exp2;
        condition = collect_words(exp2);
        if (condition < 0) {
          status = parse_error("Expression string too long:  %1%", exp2, false);
          return;
        }
        set_text(zepcmn.m.c.dolist2, 1024, exp2len(), exp2);
      } else {
        status = parse_error("Invalid token after index variable initial value:  %1%", words::shown(after.text), false);
        return;
      }
    } else {
      status = parse_error("Expecting =, := or &LIST, found:  %1%", words::shown(second.text), true);
      return;
    }
  }
  if (condition == 1 || condition == 2) {
    w.doloop[kQwhile] = condition == 1 ? 1 : 0;
    w.doloop[kQuntil] = condition == 2 ? 1 : 0;
    std::string exp1 = words::rest();
    if (exp1.empty()) {
      status = parse_error("End-of-line invalid after &UNTIL and &WHILE", "", false);
      return;
    }
    text::restore(exp1, 0);
    if (static_cast<int>(exp1.size()) > kExpMax) {
      status = parse_error("Expression string too long:  %1%", exp1, false);
      return;
    }
    set_text(zepcmn.m.c.dolist, 1024, w.doloop[kExp1ln], exp1);
  }
  words::release_line();
  // A loop goes back by repositioning its file, which the pieces of a line
  // split at its delimiters cannot follow: loops stand on lines of their own.
  if (dotype != kPlain && source.qbrkup && source.filtyp == 2) {
    words::fail("%1% is valid in ZEP files only", "&DO");
    ZEPDPP();
    status = -1;
    return;
  }
  if (!words::context_ok(dotype == kPlain ? 1 : 0, "&DO")) {
    ZEPDPP();
    status = -1;
    return;
  }
  trace_record();
  bool run = true;
  if (empty_list) {
    run = false;
  } else if (dotype == kCounted) {
    const double beg = w.dovals[0], end = w.dovals[1], inc = w.dovals[2];
    run = (inc >= 0 && beg <= end) || (inc < 0 && beg >= end);
  }
  if (run && w.doloop[kQwhile]) {
    int result = 0, st = 0;
    ADDOEX(vm::CFStr(zepcmn.m.c.dolist, w.doloop[kExp1ln]), w.doloop[kExp1ln], result, st);
    if (st != 0) {
      status = -1;
      return;
    }
    run = result == 1;
  }
  if (run) return;
  // Skipped: the statement skipper passes over the block to its &END.
  ZEPDPP();
  words::install_next_line("&DO");
  ZEPSKP();
}

}  // namespace zep
