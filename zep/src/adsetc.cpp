// &SETCHAR keyword strings ...: sets the special characters of the language.
#include "handler_words.hpp"
#include "zep/lifecycle.hpp"

namespace zep {
namespace {

constexpr const char* kStored[] = {"&STANDARD",    "&IBM",          "&FUNCTION",  "&EXPANSION",    "&REPETITION",
                                   "&SUPPRESSION", "&CONTINUATION", "&SEPARATOR", "&SUBSTITUTION", "&ALL"};

// Reads and stores the pair of setting CODE (3 to 5): false after the report.
bool pair(int code, const char* keyword, int& status) {
  char a[128], b[128];
  int na = 0, nb = 0, st = 0;
  ZEPGT2(a, na, b, nb, st);
  if (st == -2) {
    status = words::fail("Strings must be different for %1% option", keyword);
    return false;
  }
  if (st != 0) {
    status = words::usage(45);
    return false;
  }
  ZEPENV(code, vm::CFStr(a, na), na, vm::CFStr(b, nb), nb);
  return true;
}

bool single(int code, int& status) {
  char a[128];
  int na = 0, st = 0;
  ZEPGT1(a, na, st);
  if (st != 0) {
    status = words::usage(45);
    return false;
  }
  ZEPENV(code, vm::CFStr(a, na), na, "", 0);
  return true;
}

}  // namespace

void ADSETC(int& status) {
  status = 0;
  bool any = false;
  for (;;) {
    const words::Word w = words::next();
    if (w.none()) break;
    any = true;
    const int k = words::keyword(w.text,
                                 {kStored[0], kStored[1], kStored[2], kStored[3], kStored[4], kStored[5], kStored[6],
                                  kStored[7], kStored[8], kStored[9]},
                                 14);
    bool ok = true;
    if (k <= 0) {
      status = words::usage(45);
      ok = false;
    } else if (k <= 2) {
      ZEPENV(k, "", 0, "", 0);
    } else if (k <= 5) {
      ok = pair(k, kStored[k - 1], status);
    } else if (k <= 9) {
      ok = single(k, status);
    } else {
      for (int c = 3; ok && c <= 5; ++c) ok = pair(c, kStored[c - 1], status);
      for (int c = 6; ok && c <= 9; ++c) ok = single(c, status);
    }
    if (!ok) break;
  }
  words::release_line();
  if (!any) status = words::usage(45);
}

}  // namespace zep
