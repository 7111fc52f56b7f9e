// The layout of a form for its display: on the character terminal pictures,
// scrolling lists, sliders and choice controls become entries a terminal can
// show and the columns spread so that nothing overlaps; on the window screen
// the fields that need two controls are split.
#include <algorithm>
#include <array>
#include <string>

#include "vmbase/text.hpp"
#include "zep/forms.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;

namespace {

constexpr int kShiftColumns = 128;

void release(int& h) {
  if (h > 0) strrel(h);
  h = 0;
}

// A new handle holding a copy of HANDLE's text, 0 for none.
int copy_of(int handle) {
  if (handle <= 0) return 0;
  int t = 0;
  strnew(t);
  strcph(handle, t);
  return t;
}

int error(int code, int entry) {
  fm_error_entry(entry);
  FMRERR(code);
  return code;
}

std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

int make_text_entry(int i, int row, const std::string& text) {
  FLDCLR(0, i, i);
  fm(kType, i) = kTextEntry;
  fm(kRow, i) = row;
  fm(kWidth, i) = static_cast<int>(text.size()) + 1;
  fm(kOpt, i) = 0;
  set_fm_flag(i, kContinued, 1);
  fm(kVal, i) = fm_new_string(text);
  return i;
}

// A slider becomes its value box, "(low)", the bar and "(high)".
int terminal_slider(int i) {
  if (fm(kNfld) + 3 > kMaxFields) return error(9015, i);
  FLDINS(i, 3);
  fm(kNfld) += 3;
  FLDCPY(i, i + 2);
  const int s = i + 2;
  const std::string lo = whole(fm_real(kLo, s)), hi = whole(fm_real(kHi, s));
  const int m = static_cast<int>(std::max(lo.size(), hi.size()));
  // The value box: the slot's own handles went to the copy.
  for (int h : {kVal, kInv, kArg, kHlp, kRet, kQry, kErr, kIco, kLsa}) release(fm(h, i));
  FLDCLR(0, i, i);
  fm(kOpt, i) = 0;
  if (fm_flag(s, kTypeIn) == 1) {
    fm(kType, i) = kInput;
    fm(kDtype, i) = fm(kDtype, s);
    set_fm_real(kLo, i, fm_real(kLo, s));
    set_fm_real(kHi, i, fm_real(kHi, s));
    set_fm_flag(i, kRange, 1);
    set_fm_flag(i, kValueBox, 1);
  } else {
    fm(kType, i) = kDisplay;
  }
  fm(kVal, i) = fm_new_string("");
  fm(kRow, i) = fm(kRow, s);
  fm(kCol, i) = fm(kCol, s);
  fm(kWidth, i) = m;
  fm_text(kVars, i).assign(fm_text(kVars, s).view());
  fm(kInv, i) = copy_of(fm(kInv, s));
  make_text_entry(i + 1, fm(kRow, s), "(" + lo + ")");
  fm(kWidth, i + 1) = static_cast<int>(lo.size()) + 3;
  make_text_entry(i + 3, fm(kRow, s), "(" + hi + ")");
  fm(kWidth, i + 3) = static_cast<int>(hi.size()) + 3;
  fm(kWidth, s) = fm(kWidth, s) - m - (static_cast<int>(lo.size()) + 3) - (static_cast<int>(hi.size()) + 3);
  set_fm_flag(s, kContinued, 1);
  if (fm(kWidth, s) < 1) return error(9035, s);
  return 0;
}

// A CHOICE of n choices becomes n set-buttons; NEXT gets the entry after them.
int terminal_choice(int i, int& next) {
  const int n = fm(kNch, i);
  next = i + 1;
  if (n < 1) return 0;  // no choices: nothing to show
  const std::string initial = fm_flag(i, kInitial) == 1 ? fm_string(fm(kInv, i)) : std::string();
  const bool has_initial = fm_flag(i, kInitial) == 1;
  if (fm(kNfld) + n - 1 > kMaxFields) return error(9015, i);
  FLDINS(i, n - 1);
  fm(kNfld) += n - 1;
  int group = 0;
  for (int bit : {kQuery, kHelp, kReturn, kKeep})
    if (fm_flag(i, bit) == 1) FLDFLG(bit, 1, group);
  const int first = fm(kCh1, i);
  release(fm(kVal, i));
  release(fm(kInv, i));
  for (int k = 0; k < n; ++k) {
    const int b = i + k, c = std::clamp(first + k, 1, kMaxChoices);
    if (k > 0) {
      fm(kRow, b) = fm(kRow, i);
      fm(kCol, b) = fm(kCol, b - 1) + fm(kWidth, b - 1) + 1;
      for (int a : {kVars, kNexts, kNames}) fm_text(a, b).assign(fm_text(a, i).view());
    }
    fm(kType, b) = kSetButton;
    fm(kDtype, b) = 0;
    fm(kOpt, b) = group;
    fm(kVal, b) = fm(kChoTxt, c);
    fm(kChoTxt, c) = 0;
    fm(kWidth, b) = fm(kChoLen, c);
    fm(kInv, b) = fm(kChoVal, c);
    fm(kChoVal, c) = 0;
    fm(kCh1, b) = fm(kNch, b) = 0;
    if (k > 0) {
      if (FLDQFL(kHelp, group) == 1) fm(kHlp, b) = copy_of(fm(kHlp, i));
      if (FLDQFL(kQuery, group) == 1) fm(kQry, b) = copy_of(fm(kQry, i));
      if (FLDQFL(kReturn, group) == 1) fm(kRet, b) = copy_of(fm(kRet, i));
      set_fm_flag(b, kContinued, 1);
    }
  }
  int chosen = has_initial ? 0 : i;
  if (has_initial) {
    for (int k = 0; k < n && chosen == 0; ++k)
      if (fm_string(fm(kInv, i + k)) == initial) chosen = i + k;
  }
  if (chosen > 0) set_fm_flag(chosen, kInitial, 1);
  const int last = i + n - 1;
  next = last + 1;
  if (next <= fm(kNfld) && fm(kRow, next) == fm(kRow, last)) {
    const int overlap = fm(kCol, last) + fm(kWidth, last) - fm(kCol, next);
    if (overlap > 0) {
      for (int j = next; j <= fm(kNfld); ++j)
        if (fm(kRow, j) == fm(kRow, last)) fm(kCol, j) += overlap;
    }
  }
  return 0;
}

int terminal_conversion() {
  for (int i = 1; i <= fm(kNfld);) {
    switch (fm(kType, i)) {
      case kDisplay:
        if (fm(kDtype, i) != 0) {
          fm(kDtype, i) = 0;
          release(fm(kIco, i));
          release(fm(kLsa, i));
          set_fm_flag(i, kSymbol, 0);
        }
        break;
      case kInput:
        set_fm_flag(i, kTypeIn, 1);
        set_fm_flag(i, kScroll, 0);
        break;
      case kButton:
      case kSetButton:
        set_fm_flag(i, kIcon, 0);
        release(fm(kIco, i));
        break;
      case kSlider:
        if (const int st = terminal_slider(i); st != 0) return st;
        i += 4;
        continue;
      case kChoice: {
        int next = 0;
        if (const int st = terminal_choice(i, next); st != 0) return st;
        i = next;
        continue;
      }
      default: break;
    }
    ++i;
  }
  return 0;
}

int shift_column(int col) { return std::clamp(col, 1, kShiftColumns); }

void terminal_alignment() {
  std::array<int, kShiftColumns + 1> shift{};
  const int n = fm(kNfld);
  for (int r = 1; r <= fm(kNrow); ++r) {
    int prev_col = 0, prev_width = 0;
    bool have_prev = false;
    for (int i = 1; i <= n; ++i) {
      if (fm(kRow, i) != r || fm_flag(i, kContinued) == 1) continue;
      int width = fm(kWidth, i);
      for (int j = i + 1; j <= n && fm_flag(j, kContinued) == 1; ++j) width += fm(kWidth, j) + 1;
      if (have_prev) {
        const int need = prev_col + prev_width + 1 - fm(kCol, i);
        int& s = shift[static_cast<std::size_t>(shift_column(fm(kCol, i)))];
        if (need > 0) s = std::max(s, need);
      }
      have_prev = true;
      prev_col = fm(kCol, i);
      prev_width = width;
    }
  }
  for (int c = 2; c <= kShiftColumns; ++c) shift[static_cast<std::size_t>(c)] += shift[static_cast<std::size_t>(c - 1)];
  for (int i = 1; i <= n; ++i) {
    if (i > 1 && fm_flag(i, kContinued) == 1) fm(kCol, i) = fm(kCol, i - 1) + fm(kWidth, i - 1) + 1;
    else fm(kCol, i) += shift[static_cast<std::size_t>(shift_column(fm(kCol, i)))];
  }
}

int window_conversion() {
  for (int i = 1; i <= fm(kNfld); ++i) {
    const int type = fm(kType, i);
    if (type == kInput && fm_flag(i, kTypeIn) == 1 && fm_flag(i, kScroll) == 1) {
      if (++fm(kNfld) >= kMaxFields) return error(9016, i);
      int j = i + 1;
      for (; j < fm(kNfld); ++j) {
        if (fm(kRow, j) == fm(kRow, i)) continue;
        if (fm(kCol, j) >= fm(kCol, i)) break;
      }
      if (j < fm(kNfld)) {
        --fm(kNfld);
        FLDINS(j - 1, 1);
        ++fm(kNfld);
      }
      FLDCPY(i, j);
      set_fm_flag(i, kScroll, 0);
      set_fm_flag(j, kTypeIn, 0);
      fm_text(kNames, j).assign(std::string(fm_text(kNames, i).trimmed()) + "*");
      fm(kRow, j) = fm(kRow, i) + 1;
    } else if (type == kSlider) {
      if (++fm(kNfld) >= kMaxFields) return error(9017, i);
      --fm(kNfld);
      FLDINS(i, 1);
      ++fm(kNfld);
      FLDCPY(i, i + 1);
      fm(kType, i) = fm_flag(i + 1, kTypeIn) == 1 ? kInput : kDisplay;
      if (fm(kType, i) == kInput) set_fm_flag(i, kValueBox, 1);
      fm(kWidth, i) = 5;
      const int bar = i + 1;
      fm_text(kNames, bar).assign(std::string(fm_text(kNames, i).trimmed()) + "*");
      fm(kWidth, bar) -= 6;
      if (fm(kWidth, bar) < 0) return error(9038, i);
      fm(kCol, bar) += 6;
      ++i;
    }
  }
  return 0;
}

}  // namespace

void FMLAY(const int& dclass, int& status) {
  status = 0;
  if (fm(kHasf) != 0) {
    if (dclass == 1) {
      status = terminal_conversion();
      if (status != 0) return;
      terminal_alignment();
    } else {
      status = window_conversion();
      if (status != 0) return;
    }
  }
  const int n = std::clamp(fm(kNfld), 0, kMaxFields);
  int columns = 0, rows = fm(kNrow);
  for (int i = 1; i <= n; ++i) {
    columns = std::max(columns, fm(kCol, i) + fm(kWidth, i) - 1);
    rows = std::max(rows, fm(kRow, i) + fm(kNrw, i) - 1);
  }
  fm(kNcol) = columns;
  if (dclass == 2) fm(kNrow) = rows;
}

}  // namespace zep
