// Forms built in memory instead of read from a file: the QUERY prompt's
// question with YES, NO and an optional third button, the symbol-choosing
// form, and the reply form of a RESPONSE prompt.
#include <algorithm>
#include <string>

#include "vmbase/text.hpp"
#include "zep/forms.hpp"
#include "zep/menus.hpp"
#include "zep/screenforms.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;

namespace {

void put(int word, int i, std::string_view text) {
  if (fm(word, i) <= 0) strnew(fm(word, i));
  strput(fm(word, i), text, static_cast<int>(text.size()));
}

void entry(int i, int type, int row, int col, int width) {
  fm(kType, i) = type;
  fm(kRow, i) = row;
  fm(kCol, i) = col;
  fm(kWidth, i) = width;
}

std::string trimmed(vm::CFStr t, int n) {
  const int used = std::clamp(n, 0, t.n);
  return std::string(vm::base::trim_end(std::string_view(t.p, static_cast<std::size_t>(used))));
}

}  // namespace

void FMQRY(vm::CFStr question, const int& n, vm::CFStr dflt, int& m, int& id) {
  FLDCLR(1, 1, kMaxFields);
  for (int i = 1; i <= 4; ++i) fm(kOpt, i) = 0;
  const int qn = std::clamp(n, 0, question.n);
  const int w0 = std::clamp(qn, 32, 78);
  m = std::clamp(m, 0, dflt.n);
  const std::string upper = vm::base::upper(vm::base::trim_end(dflt.view().substr(0, 32)));
  int start = 4;
  if (m == 0) start = 3;
  else if (upper == ".FALSE.") start = 3, m = 0;
  else if (upper == ".TRUE.") start = 2, m = 0;
  const bool third = start == 4;
  constexpr int kYes = 3, kNo = 2, kGap = 2;
  int span = third ? m + kGap * 2 + kNo + kYes : kGap + kNo + kYes;
  if (span > 77) {
    m = 78 - 4 - 2 - 3;
    span = 78;
  }
  const int w = std::max(w0, span);
  const int margin = span == w ? 1 : std::max((w - span) / 2, 1);
  entry(1, kTextEntry, 1, 1, qn);
  put(kVal, 1, question.view().substr(0, static_cast<std::size_t>(qn)));
  entry(2, kButton, 2, margin, kYes);
  put(kVal, 2, "YES");
  put(kInv, 2, ".TRUE.");
  entry(3, kButton, 2, margin + kGap + kYes, kNo);
  put(kVal, 3, "NO");
  put(kInv, 3, ".FALSE.");
  if (third) {
    entry(4, kButton, 2, margin + kGap * 2 + kNo + kYes, m);
    const std::string_view label = dflt.view().substr(0, static_cast<std::size_t>(m));
    put(kVal, 4, label);
    put(kInv, 4, label);
  }
  fm(kNfld) = third ? 4 : 3;
  fm(kStrt) = fm(kNxtm) = start;
  fm(kNrow) = 2;
  fm(kNcol) = w;
  fm(kHasf) = 1;
  FMSTOR(" ", "query", id);
}

void FMSYM(const int& kind, vm::CFStr range, const int& range_kind, const int& buttons, vm::CFStr title, int& id) {
  static const char* const kKinds[] = {"-LINE", "-MARKER", "-SHADE", "-TEXT", "-COLOR"};
  static const char* const kRanges[] = {"-NUMBER", "-NONUMBER"};
  fm(kCurf) = 0;
  FLDCLR(1, 1, kMaxFields);
  for (int i = 1; i <= kMaxFields; ++i) fm(kOpt, i) = 0;
  const std::string t = trimmed(title, title.n);
  const int tl = static_cast<int>(t.size());
  const int w = std::max(32, tl);
  const bool none = buttons == 1 || buttons == 3, other = buttons == 2 || buttons == 3;
  const int none_col = none && other ? w / 3 - 2 : w / 2 - 2;
  const int other_col = none && other ? 2 * w / 3 - 3 : w / 2 - 3;
  fm(kNrow) = 0;
  int k = 1;
  if (!t.empty()) {
    entry(1, kTextEntry, 1, 1, std::min(tl, 78));
    put(kVal, 1, t);
    fm(kNrow) = 1;
    k = 2;
  }
  entry(k, kInput, k, 1, w);
  fm(kDtype, k) = -8;
  fm(kNrw, k) = 5;
  for (int bit : {kReturn, kSymbol, kScroll}) set_fm_flag(k, bit, 1);
  std::string r = trimmed(range, range.n);
  if (r.empty()) r = "1-999";
  std::string source_text = std::string(kKinds[std::clamp(kind, 1, 5) - 1]) + " -RANGE " + r + " " +
                            kRanges[std::clamp(range_kind, 1, 2) - 1];
  put(kArg, k, vm::base::trim_end(source_text));
  put(kLsa, k, " ");
  fm(kLss, k) = 0;
  put(kVal, k, " ");
  fm(kHlp, k) = 0;
  fm(kSize, k) = w;
  fm(kNrow) += 5;
  int n = k;
  if (none || other) {
    fm(kNrow) += 1;
    const int row = fm(kNrow);
    if (none) {
      ++n;
      entry(n, kButton, row, none_col, 4);
      put(kVal, n, "none");
      put(kInv, n, "NONE");
    }
    if (other) {
      ++n;
      entry(n, kButton, row, other_col, 5);
      put(kVal, n, "other");
      put(kInv, n, "OTHER");
    }
  }
  fm(kStrt) = fm(kNxtm) = k;
  fm(kNcol) = w;
  fm(kNfld) = n;
  fm(kHasf) = 1;
  FMSTOR(" ", "symbol", id);
}

void FMRSP(vm::CFStr prompt, const int& prompt_length, vm::CFStr dflt, const int& default_length, const int& echo,
           int& id) {
  FLDCLR(1, 1, kMaxFields);
  for (int i = 1; i <= 3; ++i) fm(kOpt, i) = 0;
  const int pl = std::clamp(prompt_length, 0, prompt.n), dl = std::clamp(default_length, 0, dflt.n);
  const std::string_view d = dflt.view().substr(0, static_cast<std::size_t>(dl));
  const bool input = vm::base::trim_end(d) != "*NOINPUT*";
  int w = std::max(pl, input ? dl : 0);
  if (w > 77) w = 78;
  w = std::max(w, 32);
  const int n = input ? 3 : 2;
  fm(kNfld) = n;
  entry(1, kTextEntry, 1, 1, std::min(pl, 78));
  put(kVal, 1, prompt.view().substr(0, static_cast<std::size_t>(pl)));
  if (input) {
    entry(2, kInput, 2, 1, w);
    fm(kDtype, 2) = kCharacter;
    put(kVal, 2, vm::base::trim_end(d).empty() ? std::string_view() : d);
    fm(kHlp, 2) = 0;
    fm(kSize, 2) = 128;
    set_fm_flag(2, kTypeIn, 1);
    if (echo == 0) set_fm_flag(2, kNoEcho, 1);
  }
  entry(n, kButton, n, w / 2, 2);
  put(kVal, n, "OK");
  fm(kNrow) = n;
  fm(kNcol) = w;
  fm(kStrt) = 2;
  fm(kNxtm) = 2;
  fm(kHasf) = 1;
  FMSTOR(" ", "response", id);
}

}  // namespace zep
