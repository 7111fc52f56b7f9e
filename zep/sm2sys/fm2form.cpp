// A form on a screen: its window and controls made from the current form
// record, its start with the variables' values and the initial values, the
// field that takes the cursor, its synchronisation after variables changed
// elsewhere, its closing, and the prompt forms run in a window of their own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "../src/threads.hpp"
#include "driver/entry.hpp"
#include "fm2internal.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/showbuf.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/host_graphics.hpp"
#include "zep/choosers.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/services.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;

Fl2sys& fl2sys() {
  static Fl2sys s;
  return s;
}
Fm2men& fm2men() {
  static Fm2men s;
  return s;
}

namespace fm2 {

bool tracing() { return debug.men != 0; }
void trace(std::string_view text) {
  if (tracing()) ZEPMSG(kTrace, text);
}
void trace(std::string_view text, int a) {
  if (!tracing()) return;
  vm::MESINT(a);
  ZEPMSG(kTrace, text);
}
void trace(std::string_view text, int a, std::string_view b) {
  if (!tracing()) return;
  vm::MESINT(a);
  vm::MESCHR(b);
  ZEPMSG(kTrace, text);
}
void trace(std::string_view text, int a, std::string_view b, std::string_view c) {
  if (!tracing()) return;
  vm::MESINT(a);
  vm::MESCHR(b);
  vm::MESCHR(c);
  ZEPMSG(kTrace, text);
}
void trace(std::string_view text, std::string_view a) {
  if (!tracing()) return;
  vm::MESCHR(a);
  ZEPMSG(kTrace, text);
}
bool flag(int i, int bit) { return i >= 1 && i <= kMaxFields && fm(kOpt, i) != kUnsetOptions && fm_flag(i, bit) == 1; }
int type(int i) { return i >= 1 && i <= kMaxFields ? fm(kType, i) : kUnused; }
int fields() { return std::clamp(fm(kNfld), 0, kMaxFields); }
std::string name(int i) { return i >= 1 && i <= kMaxFields ? std::string(fm_text(kNames, i).trimmed()) : ""; }
std::string var(int i) { return i >= 1 && i <= kMaxFields ? std::string(fm_text(kVars, i).trimmed()) : ""; }
std::string listvar(int i) { return i >= 1 && i <= kMaxFields ? std::string(fm_text(kListVars, i).trimmed()) : ""; }
std::string next_name(int i) { return i >= 1 && i <= kMaxFields ? std::string(fm_text(kNexts, i).trimmed()) : ""; }
std::string text_of(int word, int i) { return i >= 1 && i <= kMaxFields ? fm_string(fm(word, i)) : ""; }
std::string val(int i) { return text_of(kVal, i); }
void store(int word, int i, std::string_view text) {
  if (i < 1 || i > kMaxFields) return;
  const std::string_view t = text.substr(0, std::min<std::size_t>(text.size(), kValue));
  if (fm(word, i) <= 0) strnew(fm(word, i));
  strput(fm(word, i), t, static_cast<int>(t.size()));
}
bool blank(std::string_view t) { return vm::CFStr(t).trimmed().empty(); }
int window() { return sm2sys.w[kCurrentWindow]; }
int owner() { return fmstore.s.current + kFmOffset; }
bool same_var(int i, int j) {
  const std::string a = var(i);
  return !a.empty() && a == var(j);
}

int choice_of(int i, std::string_view value) {
  const int first = fm(kCh1, i), count = fm(kNch, i);
  for (int c = 0; c < count; ++c) {
    const int k = first + c;
    if (k >= 1 && k <= kMaxChoices && fm_string(fm(kChoVal, k)) == value) return c + 1;
  }
  return 0;
}
std::string choice_value(int i, int c) {
  const int k = fm(kCh1, i) + c - 1;
  return k >= 1 && k <= kMaxChoices && c >= 1 && c <= fm(kNch, i) ? fm_string(fm(kChoVal, k)) : std::string();
}

std::string checkbox(std::string_view v) {
  const std::string u = vm::base::upper(vm::base::trim_end(v));
  return u == ".TRUE." || u == ".FALSE." ? u : std::string(".FALSE.");
}

int validate(int i, std::string& v, int* position) {
  std::string buffer = v;
  buffer.resize(kValue, ' ');
  int used = static_cast<int>(std::min<std::size_t>(v.size(), kValue)), st = 0, pos = 0;
  FLDVLD(i, vm::FStr(buffer.data(), kValue), used, st, pos);
  if (position) *position = pos;
  if (st == 0) v = buffer.substr(0, static_cast<std::size_t>(std::clamp(used, 0, kValue)));
  return st;
}

std::string control_text(int control) {
  std::string buffer(kValue, ' ');
  int n = 0, st = 0;
  ZWCTLGET(vm::FStr(buffer.data(), kValue), n, control, window(), st);
  if (st != 0) return {};
  return buffer.substr(0, static_cast<std::size_t>(std::clamp(n, 0, kValue)));
}

std::string variable_value(std::string_view name) {
  std::string out(kValue, ' ');
  int n = 0;
  ZEPGVR(name, vm::FStr(out.data(), kValue), n);
  return out.substr(0, static_cast<std::size_t>(std::clamp(n, 0, kValue)));
}

void strlist_to_show(int count) {
  vm::SHWFRE();
  for (int k = 1; k <= count; ++k) vm::shwaddC(chooser_entry(k, 256).c_str());
}

bool form_init_pending() { return fm(kNew) != 0 && fm(kInit) > 0 && !fm_string(fm(kInit)).empty(); }

}  // namespace fm2

using namespace fm2;

namespace {

int control_kind(int i) {
  const int t = fm(kType, i);
  const bool display_device = graphics_device() == 9999;
  switch (t) {
    case kTextEntry: return 3;
    case kDisplay:
      if (flag(i, kIcon)) {
        fm(kDtype, i) = 1;
        return 12;
      }
      if (flag(i, kSymbol) && display_device) {
        fm(kDtype, i) = 2;
        return 30;
      }
      fm(kDtype, i) = 0;
      return 2;
    case kButton:
    case kSetButton: return fm(kIco, i) > 0 ? 8 : 4;
    case kSlider: return 6;
    case kChoice: return 7;
    case kCheckbox: return 13;
    case kInput: {
      if (flag(i, kNoEcho)) return 5;
      const int dt = fm(kDtype, i);
      if (dt == -8 || dt == kListSymbolShown) {
        if (!flag(i, kScroll)) {
          fm(kDtype, i) = kListSymbolShown;
          return 1;
        }
        fm(kDtype, i) = display_device ? -8 : kListSymbolShown;
        return display_device ? 20 : 10;
      }
      if (flag(i, kScroll) && flag(i, kTypeIn)) {
        vm::MESRTN("FM2INI");
        vm::FATAL("Invalid SCROLL+TYPEIN");
      }
      return flag(i, kScroll) ? 10 : 1;
    }
    default: return 0;
  }
}

// The size record of the window being made: ZWSHOW writes it back.
WindowSize& window_size() {
  static WindowSize s;
  return s;
}

}  // namespace

void FM2INI(int& status) {
  trace("fm2ini");
  status = 0;
  std::memcpy(fmstore.stripe, sm2sys.stripe, sizeof fmstore.stripe);
  fm2men().rows = fm(kNrow) + 1;
  fm2men().columns = fm(kNcol) + 2;
  const word* w = sm2sys.w;
  Placement place{w[kPlacementWord],     w[kPlacementWord + 1], w[kPlacementWord + 2], w[kPlacementWord + 3],
                  w[kPlacementWord + 4], w[kPlacementWord + 5], w[kPlacementWord + 6]};
  WindowSize& size = window_size();
  size = WindowSize{w[kSizeWord], w[kSizeWord + 1], w[kSizeWord + 2]};
  const int title_length = std::clamp(sm2sys.w[kStripeLengthWord], 0, 128);
  ZWFMOPEN(fm2men().rows, fm2men().columns, window(), vm::CFStr(fmstore.stripe, 128), title_length, place, size, status,
           fm(kHasm));
  if (status != 0) return;
  const int n = fields();
  for (int i = 1; i <= n; ++i) {
    const int kind = control_kind(i);
    if (kind == 0) continue;
    if (fm(kType, i) == kDisplay) {
      if (fm(kDtype, i) == 2) {
        if (fm(kLsa, i) <= 0) {
          fm(kLsa, i) = fm_new_string(" ");
          fm(kLss, i) = 0;
        }
      } else if (fm(kLsa, i) > 0) {
        strrel(fm(kLsa, i));
        fm(kLsa, i) = 0;
      }
    }
    std::string label = val(i);
    if (kind == 8) {
      label = vm::base::lower(text_of(kIco, i));
    }
    if (tracing()) {
      vm::MESINT(i);
      vm::MESINT(fm(kType, i));
      vm::MESCHR(name(i));
      ZEPMSG(kTrace, "field %1%, type %2%, name %3%");
    }
    int st = 0;
    const int width = fm(kWidth, i), size_limit = fm(kSize, i), rows = fm(kNrw, i), row = fm(kRow, i),
              col = fm(kCol, i);
    const float lo = static_cast<float>(fm_real(kLo, i)), hi = static_cast<float>(fm_real(kHi, i)),
                step = static_cast<float>(fm_real(kStep, i));
    const int label_n = static_cast<int>(label.size());
    switch (kind) {
      case 10:
        vm::SHWFRE();
        ZWCTLNEW(window(), label, label_n, "", 0, size_limit, width, 0, static_cast<float>(rows), 0, col, row, kind, 0,
                 i, st);
        break;
      case 20: ZWCTLNEW(window(), " ", 0, "", 0, rows, width, 0, 0, 0, col, row, kind, 1, i, st); break;
      case 30: ZWCTLNEW(window(), " ", 0, "", 0, size_limit, width, 0, 0, 0, col, row, kind, 1, i, st); break;
      case 8:
      case 12:
        ZWCTLNEW(window(), label, label_n, "", 0, size_limit, width, 0, static_cast<float>(rows), 0, col, row, kind, 0,
                 i, st);
        break;
      case 7: {
        chooser_list_reset();
        const int count = std::max(fm(kNch, i), 0);
        for (int c = 0; c < count; ++c) {
          const int k = fm(kCh1, i) + c;
          const std::string t = k >= 1 && k <= kMaxChoices ? fm_string(fm(kChoTxt, k)) : std::string();
          chooser_list_add(std::string_view(t).substr(0, std::min<std::size_t>(t.size(), 80)));
        }
        strlist_to_show(count);
        ZWCTLNEW(window(), label, label_n, "", 0, size_limit, width, static_cast<float>(count),
                 static_cast<float>(rows), 0, col, row, kind, 0, i, st);
        break;
      }
      default:
        ZWCTLNEW(window(), label, label_n, "", 0, size_limit, width, lo, hi, step, col, row, kind, fm(kDtype, i), i,
                 st);
        break;
    }
    if (st != 0) {
      status = st;
      return;
    }
  }
  int st = 0;
  ZWCTLNEW(window(), " ", 0, "", 0, 0, 0, 0, 0, 0, 1, 1, 15, 0, n + 1, st);
  trace("creating message field %1%", n + 1);
  if (st != 0) {
    status = st;
    return;
  }
  fm(kCurf) = 0;
  fm(kScr1) = 0;
  ZWSHOW();
  sm2sys.w[kSizeWord] = size.filled;
  sm2sys.w[kSizeWord + 1] = size.width;
  sm2sys.w[kSizeWord + 2] = size.height;
  ZWDISABLEALL();
  trace("fm2ini - done");
}

void FL2ZEP() {
  trace("fl2zep");
  const int n = fields();
  auto bound = [](int t) { return t == kInput || t == kDisplay || t == kSlider || t == kChoice || t == kCheckbox; };
  for (int i = 1; i <= n; ++i) {
    if (!bound(type(i)) || var(i).empty()) continue;
    bool first = true;
    for (int j = 1; j < i && first; ++j) {
      if (!same_var(i, j)) continue;
      if (bound(type(j))) first = false;
      else if (type(j) == kSetButton) fm(kChg, j) = 0;
    }
    if (!first) continue;
    const std::string value = variable_value(var(i));
    fm(kChg, i) = 1;
    if (vm::base::trim_end(value) == vm::base::trim_end(val(i))) {
      trace("--- field %1%, var %2%, value %3%", i, var(i), value);
      continue;
    }
    for (int j = i; j <= n; ++j) {
      if (j != i && (!same_var(i, j) || type(j) == kSetButton)) continue;
      store(kVal, j, type(j) == kCheckbox ? checkbox(value) : value);
      if (type(j) == kChoice) fm(kChg, j) = 1;
    }
    trace("set field %1%, var %2% to %3%", i, var(i), value);
  }
  trace("fl2zep - done");
}

std::string FL2SNP(int field, double v) {
  const double lo = fm_real(kLo, field), hi = fm_real(kHi, field), step = fm_real(kStep, field);
  if (v != lo && v != hi && step != 0) v = lo + step * std::round((v - lo) / step);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  char text[64];
  int length = 0;
  vm::CHRNUM(v, std::max(fm(kNch, field), 0), vm::FStr(text), length);
  return std::string(vm::CFStr(text, std::clamp(length, 0, 64)).trimmed());
}

void FLDINI(const int& keep) {
  const int n = fields();
  for (int i = 1; i <= n; ++i) {
    const int t = type(i);
    const bool valued = t == kInput || t == kSlider || t == kChoice || t == kCheckbox;
    bool got = false;
    if (valued && flag(i, kInitial) && (keep == 1 || fm(kChg, i) != 1)) {
      store(kVal, i, text_of(kInv, i));
      got = true;
    }
    if (keep == 1) {
      if (t == kChoice && !flag(i, kInitial) && fm(kChg, i) != 1) {
        store(kVal, i, choice_value(i, 1));
        got = true;
      }
      if (t == kSetButton) fm(kChg, i) = flag(i, kInitial) ? 1 : 0;
      else fm(kChg, i) = flag(i, kRequired) ? 0 : 1;
    }
    const bool slider = t == kSlider || (t == kInput && flag(i, kValueBox));
    if (slider && !got) {
      std::string v = val(i);
      if (validate(i, v, nullptr) != 0) store(kVal, i, FL2SNP(i, fm_real(kLo, i)));
    }
    if (got) {
      std::string v = val(i);
      if (!v.empty() && v[0] == ' ') continue;
      if (validate(i, v, nullptr) != 0) {
        if (fm(kVal, i) > 0) strrel(fm(kVal, i));
        fm(kVal, i) = 0;
        continue;
      }
      for (int j = 1; j <= n; ++j) {
        const int tj = type(j);
        if (j != i && same_var(i, j) && (tj == kInput || tj == kDisplay || tj == kSlider || tj == kChoice))
          store(kVal, j, val(i));
      }
    }
  }
}

void FL2NXT(const int& field, const int& direction, int& next) {
  trace("fl2nxt - starting at field %1%, name %2%", field, name(field));
  const int n = fields();
  auto qualifies = [&](int c) { return c >= 1 && c <= n && type(c) == kInput && flag(c, kTypeIn); };
  auto by_name = [&](const std::string& nm) {
    for (int i = 1; i <= n; ++i)
      if (name(i) == nm) return i;
    return 0;
  };
  int candidate = field, first_rejected = 0;
  for (int round = 0;; ++round) {
    int c = 0;
    if (direction == 0) {
      c = fm(kStrt);
    } else {
      if (field == 0) {
        vm::MESRTN("FL2NXT");
        vm::FATAL("Invalid FIELD");
      }
      const std::string nm = next_name(candidate);
      if (first_rejected == 0 && direction != -1 && !nm.empty() && by_name(nm) > 0) {
        trace("using explicit next field");
        c = by_name(nm);
      } else {
        trace("advancing");
        FLDNXT(std::clamp(candidate, 0, n), direction == -1 ? -1 : 1, c);
      }
    }
    if (qualifies(c)) {
      next = c;
      break;
    }
    trace("cannot position to field %1%, name %2%", c, name(c));
    const bool back_round = first_rejected != 0 && c == first_rejected;
    if (first_rejected == 0) first_rejected = c;
    if (back_round || c == candidate || round >= n) {
      trace("cannot find valid field");
      next = 1;
      if (qualifies(fm(kStrt))) {
        next = fm(kStrt);
      } else {
        for (int i = 1; i <= n; ++i)
          if (qualifies(i)) {
            next = i;
            break;
          }
      }
      break;
    }
    candidate = c;
  }
  trace("fl2nxt - next field %1%, name %2%", next, name(next));
}

namespace {

// Step 3 of a start or synchronisation: the fields' values on the screen.
void show_values(bool validate_values, bool display_breaks_sharing) {
  const int n = fields();
  for (int i = 1; i <= n; ++i) {
    const int t = type(i);
    if (t == kTextEntry || t == kButton || t < 1) continue;
    bool shared = false;
    for (int j = 1; j < i && !shared; ++j) {
      if (!same_var(i, j)) continue;
      const int tj = type(j);
      shared = display_breaks_sharing ? (tj != kDisplay && tj != kSetButton) : tj != kDisplay;
    }
    if (shared) continue;
    int st = 0;
    if (t == kChoice) {
      std::string v = val(i);
      if (blank(v)) v = text_of(kInv, i);
      const int c = blank(v) ? 0 : choice_of(i, v);
      FL2SET(i, choice_value(i, c > 0 ? c : 1), st);
    } else if (t == kSetButton) {
      if (fm(kChg, i) == 1) FL2SET(i, text_of(kInv, i), st);
    } else if (validate_values && t == kInput && flag(i, kScroll)) {
      continue;
    } else {
      std::string v = val(i);
      if (v.empty()) v = " ";
      if (validate_values && t != kDisplay && validate(i, v, nullptr) != 0) v = " ";
      FL2SET(i, v, st);
    }
  }
}

void check_and_set_shown(int i) {
  std::string shown = control_text(i);
  int st = 0;
  if (validate(i, shown, nullptr) == 0) FL2SET(i, shown, st);
}

}  // namespace

void FM2BEGIN(const int& id, const int& rebuild, vm::FStr text, int& length, int& status) {
  trace("fm2begin");
  status = 0;
  // The form in the buffer is newer than its stored copy.
  if (fmstore.s.current != id - kFmOffset) FMLOAD(id);
  sm2sys.w[kCurrentWindow] = id;
  if (rebuild) {
    THRMEN(id);
    FL2ZEP();
  }
  FLDINI(fm(kScr1) == 0 ? 1 : 0);
  const int kept = fm(kScr1);
  fm(kScr1) = 1;
  fm2men().update_all = 1;
  trace("updating all variables");
  show_values(true, true);
  fm2men().update_all = 0;
  const int n = fields();
  for (int i = 1; i <= n; ++i) {
    if (type(i) != kInput || !flag(i, kScroll)) continue;
    trace("build and position scroll list %1%", i);
    std::string first;
    int count = 0, st = 0;
    FL2SCR(i, 1, first, count, st);
    if (st != 0) {
      FL2SET(i, first, st);
    } else {
      const std::string v = val(i);
      char unq[kValue];
      int un = 0, ust = 0;
      FUNUNQ(v, static_cast<int>(v.size()), vm::FStr(unq, kValue), un, ust);
      const std::string plain = ust == 0 ? std::string(unq, static_cast<std::size_t>(std::clamp(un, 0, kValue))) : v;
      FL2PSC(0, i, plain, st);
      if (st != 0) check_and_set_shown(i);
      else FL2STD(i, plain, st);
    }
    int number = 0;
    ZWLSTSEL(number, i, window(), st);
    if (st == 0 && number >= 0 && !listvar(i).empty()) {
      zep_choicelist_set_current(number, owner(), i);
      const std::string value_var = GETVALVAR(owner(), i);
      if (!value_var.empty()) ZEPSVR(value_var, zep_choicelist_current_text(owner(), i));
    }
  }
  if (fm(kNew) != 0) {
    fm(kNew) = 0;
    FMSAVE(id);
    const std::string init = fm(kInit) > 0 ? fm_string(fm(kInit)) : std::string();
    if (!init.empty()) {
      text.assign(init);
      length = std::min(static_cast<int>(init.size()), text.n);
      trace("returning %1%, QFIRST is true", init);
      FLDZEP(2);
      trace("fm2begin - give values back to ZEP");
      return;
    }
  }
  const int record = id - kFmOffset;
  const bool other_picked = sm2sys.picked_form != 0 && sm2sys.picked_form != id;
  const bool same_owner =
      record >= 1 && record <= 20 && sm2sys.form_threads[0][record - 1] == sm2sys.form_threads[1][record - 1];
  int& current = fm(kCurf);
  if (!(other_picked && same_owner)) {
    int focus = 0;
    if (current == 0) {
      FL2NXT(0, 0, current);
    } else if (fm(kScr2) != 0) {
      ZWFOCUSGET(id, focus);
      if (focus > 0) current = focus;
      fm(kScr2) = 0;
    } else if (fm(kNxtm) == kAdvance || !next_name(current).empty()) {
      FL2NXT(current, 1, current);
    } else if (fm(kNxtm) > 0) {
      current = fm(kNxtm);
    } else {
      ZWFOCUSGET(id, focus);
      if (focus > 0) current = focus;
    }
  }
  if (tracing()) {
    vm::MESINT(kept);
    vm::MESINT(current);
    ZEPMSG(kTrace, "QKEEP was %1%, set next field to %2% ");
  }
  const std::string message_var(fm_text(kMsgVar, 1).trimmed());
  if (rebuild && !message_var.empty()) FL2MSG(variable_value(message_var));
  FL2DRW(1, current);
  FMSAVE(id);
  trace("fm2begin - done");
}

void FM2END() {
  ZWFMCLOSE(window());
  const int n = fields();
  for (int i = 1; i <= n; ++i) {
    if (fm(kLsa, i) > 0) strput(fm(kLsa, i), " ", 1);
    fm(kLss, i) = 0;
  }
  FMSAVE(window());
}

void SM2SYN(const int& id) {
  if (id <= kFmOffset || id >= kFmOffset + 999999 || !SM2QON(id)) return;
  trace("fm2syn");
  FMLOAD(id);
  sm2sys.w[kCurrentWindow] = id;
  THRMEN(id);
  FL2ZEP();
  FLDINI(0);
  fm2men().update_all = 1;
  show_values(false, false);
  fm2men().update_all = 0;
  const int n = fields();
  for (int i = 1; i <= n; ++i) {
    if (type(i) != kInput || !flag(i, kScroll)) continue;
    trace("build and position scroll list %1%", i);
    std::string first;
    int count = 0, st = 0;
    FL2SCR(i, 1, first, count, st);
    if (st != 0) {
      FL2SET(i, first, st);
      continue;
    }
    FL2PSC(zep_choicelist_current(owner(), i), i, val(i), st);
    if (st != 0) check_and_set_shown(i);
  }
  const std::string message_var(fm_text(kMsgVar, 1).trimmed());
  if (!message_var.empty()) FL2MSG(variable_value(message_var));
  FMSAVE(id);
  ZWFMREFRESH(id);
  trace("fm2syn - done");
}

void SM2FRM(const int& kind, const int& id, vm::FStr text, int& length, int& status) {
  static const char* const kNames[] = {"Response", "Query", "Pause"};
  const char* form_name = kNames[std::clamp(kind, 1, 3) - 1];
  vm::CMCLOS();
  sm2sys.w[kCurrentWindow] = id;
  // A prompt form opens where the symbol chooser opens, sized to fit (not
  // at the size the last window wrote back).
  const int place[7] = {5, 0, 0, 0, 0, 0, 0}, size[3] = {1, 0, 0};
  SM2MNA(place, size, std::string_view(form_name));
  FM2INI(status);
  if (status != 0) return;
  fm(kCurf) = 0;
  sm2sys.picked_form = 0;
  FM2BEGIN(id, 0, text, length, status);
  ZWDISABLEALL();
  ZWENABLE(1, &id);
  // The form starts on a button (the query's default answer, the pause's
  // OK): that button takes the keys, so Space and Enter answer it and Tab
  // moves on to the next one.
  if (const int start = fm(kStrt); type(start) == kButton) zw_focus_control(id, start);
  status = 0;
  for (;;) {
    int control = 0, win = 0, state = 0;
    ZWWAIT(control, win, state);
    // A message loop that cannot wait any longer ends the form as closed.
    if (win == 0) control = -99, win = id;
    if (win != id) continue;
    if (control == -99) {
      text.blank();
      if (kind == 2) {
        const int start = fm(kStrt);
        const std::string v = text_of(kInv, start);
        text.assign(v);
        length = std::min(static_cast<int>(v.size()), text.n);
      } else {
        length = 1;
        status = 1;
      }
      break;
    }
    int st = 0;
    FM2MNG(0, control, state, text, length, st);
    // Enter (or Tab) in the reply's input field answers as OK does.
    const bool typed_in = kind == 1 && state == 1000 && control == 2;
    if (st != 0 && !typed_in) continue;
    if (kind == 1) {
      const std::string v = val(2);
      text.assign(v);
      length = std::min(static_cast<int>(v.size()), text.n);
    }
    break;
  }
  ZWENABLE(std::clamp(sm2sys.w[kEnabledWord], 0, 20), sm2sys.w + kEnabledWord + 1);
  ZWDISABLEALL();
  FM2END();
}

// The form's message line (the control after the last field): the lists,
// the picks and the form's own making all write there.
void FL2MSG(std::string_view text) {
  const std::string t(vm::base::trim_end(text));
  int st = 0;
  ZWCTLSET(t, static_cast<int>(t.size()), fields() + 1, window(), st);
  // The drawing buffer goes to the screen with the message.
  wsys::MAKECURRENT();
  fl2sys().message_shown = t.empty() ? 0 : 1;
}

}  // namespace zep
