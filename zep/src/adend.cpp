// &END: closes the innermost &DO, &SELECT or &DATA block, or sends a loop
// back to the first line of its body.
#include "handler_words.hpp"
#include "vmbase/text.hpp"
#include "zep/sources.hpp"
#include "zep/symbols.hpp"
#include "zep/workers.hpp"

namespace zep {
namespace {

using namespace words;

void assign(std::string_view value) { SYMSET(loop_variable(), value, static_cast<int>(value.size())); }

// The loop condition: 1 true, 0 false, -1 when it could not be evaluated.
int condition() {
  int result = 0, st = 0;
  ADDOEX(vm::CFStr(zepcmn.m.c.dolist, zepcmn.m.w.doloop[kExp1ln]), zepcmn.m.w.doloop[kExp1ln], result, st);
  return st != 0 ? -1 : result;
}

// TEXT substituted and expanded as a line of its own, without blanks at
// either end: false when it cannot be.
bool expanded(const std::string& text_in, std::string& out) {
  if (!text_expand(text_in, out)) return false;
  out = words::trimmed(out);
  return true;
}

// A number as a formatted field "(F20.0)" reads it: digits with an optional
// sign, point and exponent, blanks around.
bool reads_as_number(std::string_view t) {
  std::string s = words::trimmed(t);
  if (s.empty() || s.size() > 20) return false;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  }
  if (!digits) return false;
  if (i < s.size() && std::strchr("EeDd", s[i])) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool exp = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, exp = true;
    if (!exp) return false;
  }
  return i == s.size();
}

void close_block() {
  if (blk(kDirtyp) == 23 && blk(kSelExpr) > 0) {
    strrel(blk(kSelExpr));
    blk(kSelExpr) = 0;
  }
  ZEPDPP();
}

}  // namespace

void ADEND(int& status) {
  status = 0;
  ZepcmnWords& w = zepcmn.m.w;
  words::trace("Executing &END directive");
  // The &IF and &ELSE records still open inside the block end with it.
  while (blk(kDirtyp) == 12 || blk(kDirtyp) == 7) ZEPDPP();
  const int d = blk(kDirtyp);
  if (d != 37) {
    const bool anywhere = (d == 5 && w.doloop[kDotype] == kPlain) || d == 23;
    if (!words::context_ok(anywhere ? 1 : 0, words::directive_word())) {
      status = -1;
      return;
    }
  }
  if (!words::next().none()) {
    words::release_line();
    status = words::usage(8);
    return;
  }
  words::release_line();
  if (d == 23) return close_block();
  if (d == 37) {
    ZEPDTX(1);
    return close_block();
  }
  if (d != 5) {
    status = words::fail("&END matches an unrecognized directive");
    return;
  }
  const int form = w.doloop[kDotype];
  const bool qwhile = w.doloop[kQwhile] != 0, quntil = w.doloop[kQuntil] != 0;
  bool again = false;
  switch (form) {
    case kUntil:
    case kWhile: {
      const int c = condition();
      if (c < 0) {
        status = -1;
        return;
      }
      again = (qwhile && c == 1) || (quntil && c == 0);
      break;
    }
    case kCounted: {
      if (quntil) {
        const int c = condition();
        if (c < 0) {
          status = -1;
          return;
        }
        if (c == 1) break;
      }
      double& beg = w.dovals[0];
      const double end = w.dovals[1], inc = w.dovals[2];
      beg += inc;
      again = (inc >= 0 && beg <= end) || (inc < 0 && beg >= end);
      char text[128];
      vm::CHRDBL(beg, text);
      assign(vm::CFStr(text).trimmed());
      if (again && qwhile) {
        const int c = condition();
        if (c < 0) {
          status = -1;
          return;
        }
        again = c == 1;
      }
      break;
    }
    case kRepeat: {
      if (quntil) {
        const int c = condition();
        if (c < 0) {
          status = -1;
          return;
        }
        if (c == 1) break;
      }
      const std::string exp2(zepcmn.m.c.dolist2, static_cast<std::size_t>(std::clamp<int>(exp2len(), 0, 1024)));
      std::string value;
      char result[128];
      int len = 0, st = 0;
      if (expanded(exp2, value)) FUNCLC(value, result, len, st);
      else st = -1;
      if (st != 0) {
        status = words::fail("Error evaluating &REPEAT expression");
        return;
      }
      const std::string r(result, static_cast<std::size_t>(std::clamp(len, 0, 128)));
      if (!reads_as_number(r)) {
        status = words::fail("&REPEAT expression value is not a number");
        return;
      }
      assign(r);
      again = true;
      if (qwhile) {
        const int c = condition();
        if (c < 0) {
          status = -1;
          return;
        }
        again = c == 1;
      }
      break;
    }
    case kList: {
      if (quntil) {
        const int c = condition();
        if (c < 0) {
          status = -1;
          return;
        }
        if (c == 1) break;
      }
      char token[1024];
      int len = 0, kind = 4;
      int pos = blk(kListPos);
      while (kind == 4) SCNCHR(' ', vm::CFStr(zepcmn.m.c.dolist2, 1024), exp2len(), pos, token, 1024, len, kind);
      blk(kListPos) = pos;
      if (kind != 2) break;
      std::string value;
      if (!expanded(std::string(token, static_cast<std::size_t>(std::clamp(len, 0, 1024))), value)) {
        status = words::fail("Error evaluating &REPEAT expression");
        return;
      }
      assign(value);
      again = true;
      if (qwhile) {
        const int c = condition();
        if (c < 0) {
          status = -1;
          return;
        }
        again = c == 1;
      }
      break;
    }
    default: break;
  }
  if (!again) return close_block();
  int st = 0;
  SRCMOV(blk(kRtnpos), st);
  if (st != 0) status = words::fail("Unable to reposition to beginning of &DO loop");
}

}  // namespace zep
