// The values of a form's fields: checking a value by the field's type, data
// type, list source and range; substituting variables in list sources;
// moving values between fields and variables; whether a pick ends the form;
// the next field that takes the cursor.
#include <algorithm>
#include <cstring>
#include <string>

#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/choosers.hpp"
#include "zep/forms.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/strpool.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

using namespace fmw;

namespace {

constexpr int kValue = 1024;

bool tracing() { return debug.men != 0; }

bool takes_cursor(int i) { return fm(kType, i) != kDisplay && fm(kType, i) != kTextEntry; }

bool flag(int i, int bit) { return fm(kOpt, i) != kUnsetOptions && fm_flag(i, bit) == 1; }

std::string variable(int i) { return std::string(fm_text(kVars, i).trimmed()); }

// Keeps the message switches and collects reports while it lives.
class CollectMessages {
 public:
  CollectMessages() : info_(vm::base::info_enabled()), all_(vm::base::all_enabled()), was_(vm::base::collecting()) {
    vm::MESOFF(2);
  }
  ~CollectMessages() {
    if (was_) return;
    vm::MESON();
    if (!all_) vm::MESOFF(1);
    if (!info_) vm::MESOFF(0);
  }

 private:
  bool info_, all_, was_;
};

bool logical(std::string& v) {
  const std::string u = vm::base::upper(v);
  const std::size_t n = u.size();
  if (n == 0 || n > 20) return false;
  for (const char* w : {"YES", ".TRUE.", "OKAY"})
    if (std::string_view(w).substr(0, n) == u) return v = ".TRUE.", true;
  for (const char* w : {"NO", ".FALSE.", "QUIT"})
    if (std::string_view(w).substr(0, n) == u) return v = ".FALSE.", true;
  return false;
}

bool xy(const std::string& v) {
  int starts[2], ends[2], count = 0, st = 0;
  vm::CHRTKN(v, 2, starts, ends, count, st);
  if (st != 0 || count != 2) return false;
  for (int k = 0; k < 2; ++k) {
    double d = 0;
    vm::DECSTR(std::string_view(v).substr(static_cast<std::size_t>(starts[k] - 1),
                                          static_cast<std::size_t>(ends[k] - starts[k] + 1)),
               d, st);
    if (st != 0) return false;
  }
  return true;
}

bool date(std::string& v, int size) {
  char format[6];
  vm::MESRDF(vm::FStr(format));
  double d = 0;
  int st = 0;
  vm::DTENUM(v, vm::CFStr(format, 6), d, st);
  if (st != 0) return false;
  std::string out(static_cast<std::size_t>(std::clamp(size, 1, kValue)), ' ');
  vm::DTECHR(d, vm::CFStr(format, 6), size, vm::FStr(out, static_cast<int>(out.size())));
  v = std::string(vm::CFStr(out).trimmed());
  return true;
}

// The list types: set-up from the substituted source, then the check, which
// may rewrite V. -2 when the set-up fails, -1 when the check refuses.
int list_check(int f, int dtype, const std::string& source, std::string& v, int& position) {
  int st = 0;
  auto checked = [&](int s) { return s == 0 ? 0 : -1; };
  switch (dtype) {
    case -1: {
      int count = 0, width = 0, flags = 0;
      PopupPosition where{};
      std::string prompt;
      zep_getchoice_messages(false);
      zep_form_list_set(source, count, width, where, flags, prompt, fmstore.s.current + kFmOffset, f, st);
      zep_getchoice_messages(true);
      if (st != 0) return -2;
      int found = 0;
      FUNVCH(v, count, width, flags, st, found);
      position = found;
      return checked(st);
    }
    case -2: {
      ItemOptions o;
      FUNSIT(source, o, st);
      if (st != 0) return -2;
      FUNVIT(v, o, st);
      return checked(st);
    }
    case -3: {
      UniqueOptions o;
      FUNSUN(source, o, st);
      if (st != 0) return -2;
      FUNVUN(v, o, st);
      return checked(st);
    }
    case -4:
    case -5:
    case -9:
    case -10:
    case -11: {
      DatasetOptions o;
      switch (dtype) {
        case -4: FUNSCV(source, o, st); break;
        case -5: FUNSTN(source, o, st); break;
        case -9: FUNSGR(source, o, st); break;
        case -10: FUNSSK(source, o, st); break;
        default: FUNSIM(source, o, st); break;
      }
      if (st != 0) return -2;
      if (dtype == -5) FUNVTN(v, o, st);
      else FUNVCV(v, o, st);
      return checked(st);
    }
    case -6: {
      FileOptions o;
      FUNSFL(source, o, st);
      if (st != 0) return -2;
      FUNVFL(v, o, st);
      return checked(st);
    }
    case -7: {
      LibraryOptions o;
      FUNSLB(source, o, st);
      if (st != 0) return -2;
      FUNVLB(v, o, st);
      return checked(st);
    }
    case -8:
    case kListSymbolShown: {
      SymbolOptions o;
      FUNSSY(source, o, st);
      if (st != 0) return -2;
      FUNVSY(v, o.kind, o.range, st);
      return checked(st);
    }
    case -12: return 0;
    case -13: {
      LayerOptions o;
      FUNSLAYERS(source, o, st);
      if (st != 0) return -2;
      FUNLLS(v, o.class_text, o.source_text, st);
      return checked(st);
    }
    case -14:
    case -15: return FUNTOK(source) == 0 ? 0 : -2;
    default: return -1;
  }
}

}  // namespace

void FLDVLD(const int& f, vm::FStr value, int& used, int& status, int& position) {
  const int n = std::clamp(used, 0, value.n);
  std::string v(value.p, static_cast<std::size_t>(n));
  if (tracing()) {
    vm::MESINT(f);
    vm::MESCHR(v);
    ZEPMSG(kTrace, "fldvld - field %1%, string %2%");
  }
  status = 0;
  const int type = fm(kType, f), dtype = fm(kDtype, f);
  auto done = [&]() {
    if (tracing()) {
      vm::MESINT(status);
      ZEPMSG(kTrace, "fldvld - status is %1%");
    }
  };
  const bool blank = vm::CFStr(v).trimmed().empty();
  if ((blank && type != kSlider && !(type == kInput && dtype == kListChoice)) || (v == "*" && flag(f, kStar)) ||
      (v == "#" && flag(f, kHash)))
    return done();
  if (type == kCheckbox) {
    const std::string u = vm::base::upper(vm::CFStr(v).trimmed());
    if (u == ".TRUE." || u == ".FALSE.") {
      value.assign(u);
      used = static_cast<int>(u.size());
    } else {
      status = -1;
    }
    return done();
  }
  if (type == kChoice) {
    status = -1;
    const std::string want = vm::padded(v, 128);
    for (int c = 0; c < fm(kNch, f); ++c) {
      const int slot = fm(kCh1, f) + c;
      if (slot < 1 || slot > kMaxChoices) break;
      if (vm::padded(fm_string(fm(kChoVal, slot)), 128) == want) {
        status = 0;
        break;
      }
    }
    return done();
  }
  std::string source_text;
  if (dtype < 0) {
    std::string out(kValue, ' ');
    int length = 0, st = 0;
    FLDSUB(f, fm_string(fm(kArg, f)), vm::FStr(out, kValue), length, st);
    if (st != 0) {
      status = st < 0 ? -2 : st;
      return done();
    }
    source_text = out.substr(0, static_cast<std::size_t>(std::clamp(length, 0, kValue)));
  }
  bool ok = true;
  switch (dtype) {
    case kInteger: {
      int i = 0, st = 0;
      vm::DECINT(v, i, st);
      ok = st == 0;
      break;
    }
    case kReal: {
      double d = 0;
      int st = 0;
      vm::DECSTR(v, d, st);
      ok = st == 0;
      break;
    }
    case kDate: ok = date(v, std::min(fm(kSize, f), value.n)); break;
    case kCharacter: break;
    case kLogical: ok = logical(v); break;
    case kXY: ok = xy(v); break;
    default:
      if (dtype < 0) {
        const int st = list_check(f, dtype, source_text, v, position);
        if (st == -2) {
          status = -2;
          return done();
        }
        ok = st == 0;
      }
      break;
  }
  if (!ok) {
    status = -1;
    return done();
  }
  value.assign(v);
  used = vm::LENCHR(value);
  if ((dtype == kInteger || dtype == kReal) && flag(f, kRange)) {
    double d = 0;
    int st = 0;
    vm::DECSTR(vm::CFStr(value.p, used), d, st);
    if (st == 0 && (d < fm_real(kLo, f) || d > fm_real(kHi, f))) status = -3;
  }
  done();
}

void FLDSUB(const int& f, vm::CFStr text, vm::FStr result, int& length, int& status) {
  CollectMessages quiet;
  result.assign(text.view());
  length = std::min(text.n, result.n);
  status = 0;
  int pos = 0;
  for (;;) {
    const std::string_view r(result.p, static_cast<std::size_t>(length));
    const std::size_t a = r.find('%', static_cast<std::size_t>(pos));
    if (a == std::string_view::npos) return;
    const std::size_t b = r.find('%', a + 1);
    if (b == std::string_view::npos) {
      vm::NONFTL("Unmatched variable delimiter");
      status = -3;
      return;
    }
    const std::string name = vm::base::upper(r.substr(a + 1, std::min<std::size_t>(b - a - 1, 128)));
    if (name.find(' ') != std::string::npos) {
      vm::NONFTL("Blanks between variable delimiters");
      status = -2;
      return;
    }
    std::string value;
    bool given = false;
    int holder = 0;
    const int n = std::clamp(fm(kNfld), 0, kMaxFields);
    for (int i = 1; i <= n && !given; ++i) {
      if (variable(i) != name) continue;
      const int type = fm(kType, i);
      if (type == kInput || type == kSlider || type == kChoice || type == kCheckbox) {
        if (holder == 0) holder = i;
        value = fm_string(fm(kVal, i));
        given = true;
      } else if (type == kSetButton) {
        if (holder == 0) holder = i;
        if (fm(kChg, i) == 1) {
          value = fm_string(fm(kInv, i));
          given = true;
        }
      }
    }
    if (!given) {
      std::string out(kValue, ' ');
      int l = 0;
      ZEPGVR(name, vm::FStr(out, kValue), l);
      value = out.substr(0, static_cast<std::size_t>(std::clamp(l, 0, kValue)));
    }
    if (vm::CFStr(value).trimmed().empty()) {
      if (fm(kType, f) == kInput && fm(kDtype, f) == kListChoice) {
        value.clear();
      } else if (holder > 0) {
        status = holder;
        return;
      } else {
        vm::MESCHR(name);
        vm::NONFTL("Variable %1% undefined");
        status = -4;
        return;
      }
    }
    int st = 0;
    vm::RPLSTR(result, length, static_cast<int>(a) + 1, static_cast<int>(b) + 1, value, st);
    if (st != 0) {
      vm::MESCHR(name);
      vm::NONFTL("Variable %1% value too large");
      status = -1;
      return;
    }
    pos = static_cast<int>(a + value.size());
  }
}

void FLDZEP(const int& direction) {
  const int n = std::clamp(fm(kNfld), 0, kMaxFields);
  for (int i = 1; i <= n; ++i) {
    const int type = fm(kType, i);
    const std::string var = variable(i);
    if (direction == 1) {
      if (type != kInput && type != kDisplay && type != kSlider && type != kChoice && type != kCheckbox) continue;
      std::string out(kValue, ' ');
      int l = 0;
      ZEPGVR(var, vm::FStr(out, kValue), l);
      l = std::clamp(l, 0, kValue);
      if (l > 0 && type != kDisplay) {
        int st = 0, position = 0;
        FLDVLD(i, vm::FStr(out, kValue), l, st, position);
        if (st != 0) out = " ", l = 1;
      }
      if (fm(kVal, i) <= 0) strnew(fm(kVal, i));
      strput(fm(kVal, i), out, l);
      continue;
    }
    if (type == kInput || type == kSlider || type == kChoice) {
      ZEPSVR(var, fm_string(fm(kVal, i)));
    } else if (type == kCheckbox) {
      const std::string u = vm::base::upper(fm_string(fm(kVal, i)));
      ZEPSVR(var, u == ".TRUE." || u == ".FALSE." ? u : std::string(".FALSE."));
    } else if (type == kSetButton && fm(kChg, i) == 1) {
      ZEPSVR(var, fm_string(fm(kInv, i)));
    }
  }
  if (direction != 1 && !fm_text(kMsgVar, 1).trimmed().empty()) ZEPSVR(fm_text(kMsgVar, 1).trimmed(), " ");
}

void FLDFUL(const int& f, int& result) {
  const int type = fm(kType, f);
  if (type == kSetButton && !flag(f, kReturn)) {
    result = -1;
    return;
  }
  if (type == kButton || type == kSetButton) {
    result = 0;
    if (flag(f, kCancel) || flag(f, kReturn)) return;
    const int n = std::clamp(fm(kNfld), 0, kMaxFields);
    for (int i = 1; i <= n; ++i) {
      if (fm(kType, i) == kInput && flag(i, kRequired) && vm::CFStr(fm_string(fm(kVal, i))).trimmed().empty()) {
        result = i;
        return;
      }
    }
    return;
  }
  result = flag(f, kReturn) ? 0 : -1;
}

void FLDNXT(const int& from, const int& direction, int& next) {
  if (direction != 1 && direction != -1) vm::FATAL("Invalid DIRECT (FLDNXT)");
  auto name = [](int i) {
    return i >= 1 && i <= kMaxFields ? std::string(fm_text(kNames, i).trimmed()) : std::string(" ");
  };
  if (tracing()) {
    vm::MESINT(from);
    vm::MESCHR(name(from));
    ZEPMSG(kTraceIn, "fldnxt - search from (%1%) %2%");
  }
  const int n = std::clamp(fm(kNfld), 0, kMaxFields);
  next = 1;
  int i = std::clamp(from, 0, n + 1);
  for (int step = 0; step < n; ++step) {
    i += direction;
    if (i > n) i = 1;
    if (i < 1) i = n;
    if (takes_cursor(i)) {
      next = i;
      break;
    }
  }
  if (tracing()) {
    vm::MESINT(next);
    vm::MESCHR(name(next));
    ZEPMSG(kTraceOut, "fldnxt - next field is (%1%) %2%");
  }
}

}  // namespace zep
