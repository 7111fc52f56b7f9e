// The form record's field slots: clearing, opening and copying slots, option
// flags, and the text of a string handle.
#include <algorithm>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "zep/forms.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;

double fm_real(int field, int i) {
  double v = 0;
  std::memcpy(&v, fmstore.rec + field + 2 * (i - 1), sizeof v);
  return v;
}

void set_fm_real(int field, int i, double value) {
  std::memcpy(fmstore.rec + field + 2 * (i - 1), &value, sizeof value);
}

vm::FStr fm_text(int area, int i) { return vm::FStr(fmstore.texts + area + (i - 1) * kName, kName); }

std::string fm_string(int handle) {
  if (handle <= 0) return {};
  std::string t(static_cast<std::size_t>(strqln(handle)), ' ');
  int n = 0;
  if (!t.empty()) strget(handle, vm::FStr(t.data(), static_cast<int>(t.size())), n);
  t.resize(static_cast<std::size_t>(std::max(n, 0)));
  return t;
}

int fm_new_string(std::string_view text) { return strmak(text, static_cast<int>(text.size())); }

namespace {

// The per-entry words moved by FLDINS and copied by FLDCPY besides the
// handles and the reals.
constexpr int kPlainWords[] = {kType, kRow, kCol, kWidth, kOpt, kSize, kNrw, kChg, kDtype, kCh1, kNch, kLss};
constexpr int kHandles[] = {kVal, kInv, kArg, kLsa, kHlp, kRet, kQry, kErr, kIco};
constexpr int kReals[] = {kLo, kHi, kStep};
constexpr int kAreas[] = {kNames, kVars, kListVars, kNexts};

}  // namespace

void FLDCLR(const int& all, const int& first, const int& last) {
  if (all != 0) {
    fm(kNfld) = fm(kNcho) = fm(kNrow) = fm(kNcol) = 0;
    fm(kInit) = 0;
    fm_text(kMsgVar, 1).blank();
    fm(kNxtm) = fm(kStrt) = kNone;
    fm(kImmd) = 0;
    for (int h = 1; h <= kMaxHeaders; ++h) {
      for (int f : {kMbhTxt, kMbhAct, kMbhNam, kMbhLen, kMbhNch, kMbhFst, kMbhWid}) fm(f, h) = 0;
      fm(kMbhEna, h) = 1;
    }
    for (int c = 1; c <= kMaxBarChoices; ++c) {
      for (int f : {kMbcTxt, kMbcLen, kMbcAct, kMbcNam}) fm(f, c) = 0;
      fm(kMbcEna, c) = 1;
    }
  }
  for (int i = std::max(first, 1); i <= std::min(last, kMaxFields); ++i) {
    fm(kRow, i) = fm(kCol, i) = 0;
    fm(kType, i) = fm(kWidth, i) = fm(kOpt, i) = kUnsetOptions;
    fm(kSize, i) = 1024;
    fm(kNrw, i) = 1;
    fm(kChg, i) = 0;
    for (int a : kAreas) fm_text(a, i).blank();
    for (int h : kHandles) fm(h, i) = 0;
    fm(kLss, i) = 0;
    for (int r : kReals) set_fm_real(r, i, 0.0);
    fm(kDtype, i) = 0;
    fm(kEna, i) = 1;
  }
}

void FLDINS(const int& after, const int& n) {
  if (n <= 0) return;
  for (int s = fm(kNfld); s >= after + 1; --s) {
    const int t = s + n;
    if (t > kMaxFields || s < 1) continue;
    for (int w : kPlainWords) fm(w, t) = fm(w, s);
    for (int h : kHandles) fm(h, t) = fm(h, s);
    for (int r : kReals) set_fm_real(r, t, fm_real(r, s));
    for (int a : kAreas) std::memcpy(fm_text(a, t).p, fm_text(a, s).p, kName);
  }
  FLDCLR(0, after + 1, after + n);
}

void FLDCPY(const int& from, const int& to) {
  if (from == to) return;
  // The list stamp is a stamp, copied as it is.
  for (int w : kPlainWords) fm(w, to) = fm(w, from);
  for (int r : kReals) set_fm_real(r, to, fm_real(r, from));
  for (int a : kAreas) std::memcpy(fm_text(a, to).p, fm_text(a, from).p, kName);
  for (int h : kHandles) {
    const int src = fm(h, from);
    if (src > 0) {
      int t = 0;
      strnew(t);
      strcph(src, t);
      fm(h, to) = t;
    } else {
      fm(h, to) = 0;
    }
  }
}

void fm_duplicate_handles() {
  auto dup = [](int& h) {
    if (h <= 0) return;
    int t = 0;
    strnew(t);
    strcph(h, t);
    h = t;
  };
  dup(fm(kInit));
  const int n = std::clamp(fm(kNfld), 0, kMaxFields);
  for (int i = 1; i <= n; ++i)
    for (int h : kHandles) dup(fm(h, i));
  const int nc = std::clamp(fm(kNcho), 0, kMaxChoices);
  for (int c = 1; c <= nc; ++c) dup(fm(kChoTxt, c)), dup(fm(kChoVal, c));
  if (fm(kHasm) != 1) return;
  // An action that is its text's own handle stays so.
  auto pair = [&](int& text, int& action, int& ref) {
    const bool same = action == text;
    dup(text);
    if (same) action = text;
    else dup(action);
    dup(ref);
  };
  for (int h = 1; h <= std::clamp(fm(kNhdr), 0, kMaxHeaders); ++h) pair(fm(kMbhTxt, h), fm(kMbhAct, h), fm(kMbhNam, h));
  for (int c = 1; c <= std::clamp(fm(kNmch), 0, kMaxBarChoices); ++c)
    pair(fm(kMbcTxt, c), fm(kMbcAct, c), fm(kMbcNam, c));
}

void FLDFLG(const int& bit, const int& value, int& option) {
  if (bit == 0) {
    option = 0;
    return;
  }
  if (bit < 1 || bit > 19) vm::FATAL("Invalid OPTFLG (FLDFLG)");
  const unsigned mask = 1u << (bit - 1);
  unsigned w = static_cast<unsigned>(option);
  w = value != 0 ? (w | mask) : (w & ~mask);
  option = static_cast<int>(w);
}

int FLDQFL(const int& bit, const int& option) {
  if (option == kUnsetOptions) vm::FATAL("Uninitialized OPTION(FLDQFL)");
  if (bit < 1 || bit > 19) vm::FATAL("Invalid OPTFLG (FLDQFL)");
  return (static_cast<unsigned>(option) >> (bit - 1)) & 1u;
}

void STRVAL(vm::FStr text, int& length, const int& handle) {
  text.blank();
  length = 0;
  if (handle > 0) strget(handle, text, length);
  if (length == 0) length = 1;  // one blank, never an empty text
}

}  // namespace zep
