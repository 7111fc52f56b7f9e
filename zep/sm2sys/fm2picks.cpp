// Picks in a form window and the values of its fields: which field was
// picked and how, what the user entered and whether it is valid, whether the
// form is complete and what it hands back; values put into a field and every
// field of the same variable, shown in their controls, and the status line.
#include <algorithm>
#include <cstdio>
#include <string>

#include "../src/threads.hpp"
#include "fm2internal.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/choosers.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;
using namespace fm2;

namespace {

// The result a field hands back: a button's return text, a RETURN text (or
// the value when it is empty), else "&SET name value".
std::string result_of(int f) {
  if (type(f) == kButton) return text_of(kInv, f);
  if (flag(f, kReturn)) {
    const std::string r = text_of(kRet, f);
    return r.empty() ? val(f) : r;
  }
  const std::string v = type(f) == kSetButton ? text_of(kInv, f) : val(f);
  return "&SET " + var(f) + " " + v;
}

void hand_back(vm::FStr text, int& n, std::string_view result) {
  text.blank();
  const std::string_view r = result.substr(0, std::min<std::size_t>(result.size(), static_cast<std::size_t>(text.n)));
  text.assign(r);
  n = static_cast<int>(r.size());
}

// Stores TEXT into every other field of variable NAME.
void store_bound(int f, const std::string& name, std::string_view text) {
  if (name.empty()) return;
  for (int i = 1; i <= fields(); ++i) {
    if (i != f && var(i) == name && type(i) != kSetButton) {
      store(kVal, i, text);
      FL2DRW(0, i);
    }
  }
}

void set_and_follow(int f, std::string_view text, int& status) {
  int st = 0;
  FL2SET(f, text, st);
  if (st == 0) FL2SSC(f);
  status = 0;
}

}  // namespace

void FM2MNG(const int& flag_word, const int& control, const int& action_in, vm::FStr text, int& n, int& status) {
  trace("fm2mng");
  const int win = window();
  if (flag_word) THRMEN(win);
  if (fl2sys().message_shown) FL2MSG(" ");
  if (action_in == 0) {
    int handle = 0;
    if (control < 0 && -control <= kMaxHeaders) handle = fm(kMbhAct - control - 1);
    else if (control > 0 && control <= kMaxBarChoices) handle = fm(kMbcAct + control - 1);
    hand_back(text, n, handle > 0 ? fm_string(handle) : std::string());
    status = 0;
    return;
  }
  int& current = fm(kCurf);
  const int current_at_pick = current;
  int action = action_in;
  int selected = control;
  int remembered = 0, remembered_action = 0;
  bool must_fill = false, query_help = false;
  std::string result;
  trace("fm2mng - analyze the pick");
  int st = 0;
  FL2ANA(selected, action, st);
  enum class Next { kGet, kDraw, kComplete, kResult, kGiveBack } next = Next::kGet;
  if (st == -1) {
    trace("fm2mng - other field has input");
    remembered = selected;
    remembered_action = action;
    selected = current;
  } else if (st == -2) {
    next = Next::kDraw;
  }
  for (;;) {
    if (next == Next::kGet) {
      trace("fm2mng - selected field");
      current = std::abs(selected);
      int got = 0;
      FL2GET(selected, got);
      next = Next::kComplete;
      if (got == 1) {
        trace("fm2mng - return to caller to get help from a query field");
        result = text_of(kQry, current);
        trace("fm2mng - user asked for help and this is a query field");
        fm(kScr1) = 1;
        query_help = true;
        next = Next::kGiveBack;
      } else if (got == 97) {
        trace("fm2mng - help message given, so stay where we are");
        next = Next::kDraw;
      } else if (got == 98) {
        trace("fm2mng - bad data entered, so stay where we are");
        if (remembered != 0) {
          FL2DRW(1, std::abs(remembered));
          remembered = 0;
        }
        next = Next::kDraw;
      } else if (got == 99 && !flag(current, kScroll)) {
        trace("fm2mng - no data entered, so move to another field");
        st = -1;
        next = Next::kResult;  // step 7 with status -1
      } else if (got == 99) {
        trace("fm2mng - reselected a selected choice");
      } else if (got < 0) {
        trace("fm2mng - have to fill a different field before filling in this one");
        FL2DRW(0, current);
        FL2MSG("This field must be filled in first");
        current = -got;
        must_fill = true;
        next = Next::kDraw;
      }
      if (next == Next::kComplete) {
        if (fm(kImmd) == 0 || type(current) == kButton || remembered != 0) {
          trace("fm2mng - see if all the fields are full, if this field ends the form, etc");
          FLDFUL(remembered != 0 ? std::abs(remembered) : current, st);
        } else {
          st = 0;
        }
        next = st == 0 ? Next::kGiveBack : Next::kResult;
        if (st == 0) result = result_of(current);
      }
      if (next == Next::kResult) {
        // Not complete yet (step 7).
        trace("fm2mng - not quite done yet");
        if (st != -1) {
          trace("fm2mng - haven't filled in a field");
          FL2DRW(0, current);
          FL2MSG("This field must be filled in first");
          current = st;
          must_fill = true;
        } else if (remembered == 0 && action != 1001) {
          if (fl2sys().picked != current && fl2sys().picked > 0) current = fl2sys().picked;
          else if (fm(kNxtm) != kSame || !next_name(current).empty()) FL2NXT(current, 1, current);
        }
        next = Next::kDraw;
      }
    }
    if (next == Next::kDraw) {
      FL2DRW(1, current);
      if (remembered < 0) {
        selected = remembered;
        remembered = 0;
        next = Next::kGet;
        continue;
      }
      if (remembered > 0) {
        remembered = 0;
        current = current_at_pick;
        if (must_fill) fm(kScr2) = 1;
        result = result_of(current);
        next = Next::kGiveBack;
      } else {
        status = 1;
        trace("fm2mng - done, status is 1");
        return;
      }
    }
    break;
  }
  // The form is done (steps 9 to 13).
  if (!query_help) {
    trace("fm2mng - all done");
    if (tracing()) {
      vm::MESLOG(flag(current, kKeep) ? 1 : 0);
      ZEPMSG(kTrace, "fm2mng - does the field have KEEP on it? -> %1%");
      vm::MESLOG(flag(current, kKeep) || fm(kImmd) != 0 ? 1 : 0);
      ZEPMSG(kTrace, "fm2mng - QKEEP .OR. QIMMED? -> %1%");
    }
    if (flag(current, kKeep) || fm(kImmd) != 0) fm(kScr1) = 1;
    else fm(kScr1) = flag(current, kReturn) ? 0 : 1;
  }
  if (!flag(current, kCancel)) {
    trace("fm2mng - give values back to ZEP");
    if (flag_word) FLDZEP(2);
  }
  FL2DRW(0, current);
  if (remembered != 0) {
    current = std::abs(remembered);
    if (type(current) == kInput) fm(kScr2) = 1;
    if (remembered_action == 1000 || remembered_action == 1001) {
      int got = 0;
      FL2GET(current, got);
      if (got == 0) {
        if (flag_word) FLDZEP(2);
        const std::string second = result_of(current);
        if (!second.empty()) {
          trace("fm2mng - returning data from 2 fields");
          result = result.empty() ? second : result + "; " + second;
        }
      }
    }
  }
  hand_back(text, n, result);
  status = 0;
  trace("fm2mng - done, status is 0");
}

void FL2ANA(int& field, const int& action, int& status) {
  const int current = fm(kCurf);
  if (tracing()) {
    vm::MESINT(current);
    vm::MESINT(field);
    vm::MESINT(action);
    ZEPMSG(kTrace, "fl2ana - curfld %1%, selfld %2%, action %3%");
  }
  status = 0;
  if (current > 0 && field != current && type(current) == kInput && flag(current, kTypeIn)) {
    // Texts compare as blank-padded texts do: "" equals " ".
    if (vm::base::trim_end(control_text(current)) != vm::base::trim_end(val(current))) status = -1;
  }
  switch (action) {
    case 1000:
    case 1001: fl2sys().picked = field; break;
    case 1002:
    case 4000:
      fl2sys().picked = field;
      field = -field;
      break;
    case 9:
    case 92:
      if (fm(kNxtm) != kSame || !next_name(field).empty()) FL2NXT(field, action == 9 ? 1 : -1, fl2sys().picked);
      break;
    case 27:
      fl2sys().picked = current;
      status = -2;
      break;
    default:
      vm::MESINT(action);
      vm::MESRTN("FL2ANA");
      vm::FATAL("Invalid action %1%");
  }
  if (tracing()) {
    vm::MESINT(field);
    vm::MESINT(action);
    vm::MESINT(status);
    ZEPMSG(kTrace, "fl2ana - done, selfld %1%, act %2%, status %3%");
  }
}

void FL2GET(const int& field, int& status) {
  trace("fl2get - field %1%", field);
  status = 0;
  const int f = std::abs(field);
  if (f < 1 || f > fields()) return;
  const int t = type(f);
  if (field < 0) {
    trace("help key");
    if (flag(f, kQuery)) {
      status = 1;
    } else if (fm(kDtype, f) < 0) {
      std::string chosen;
      int st = 0;
      FL2POP(f, chosen, st);
      if (st != 0) status = 98;
      else if (blank(chosen)) status = 99;
      else {
        trace("set with input from popup");
        set_and_follow(f, chosen, status);
      }
    } else {
      FL2HLP(0, f);
      status = 97;
    }
  } else if (t == kButton) {
    trace("pushed button, no action");
  } else if (t == kSetButton) {
    trace("pushed setbutton");
    set_and_follow(f, text_of(kInv, f), status);
  } else if (t == kCheckbox) {
    trace("pushed checkbox");
    set_and_follow(f, checkbox(val(f)) == ".FALSE." ? ".TRUE." : ".FALSE.", status);
  } else if (t == kChoice) {
    trace("pushed choice");
    char unused[8];
    int number = 0, st = 0;
    ZWCTLGET(vm::FStr(unused), number, f, window(), st);
    set_and_follow(f, choice_value(f, number), status);
  } else if (t == kInput || t == kSlider) {
    trace("input or slider");
    const int dtype = fm(kDtype, f);
    if (dtype == kListChoice) {
      int number = 0, st = 0;
      ZWLSTSEL(number, f, window(), st);
      if (st == 0 && number >= 0) {
        zep_choicelist_set_current(number, owner(), f);
        const std::string value_var = GETVALVAR(owner(), f);
        if (!value_var.empty()) {
          const std::string entry = zep_choicelist_current_text(owner(), f);
          ZEPSVR(value_var, entry);
          store_bound(f, listvar(f), entry);
        }
      }
    }
    std::string typed = control_text(f);
    if (vm::base::trim_end(typed) == vm::base::trim_end(val(f))) {
      trace("field value has not changed");
      status = 99;
    } else {
      if (dtype < -2) FL2MSG("Validating input...");
      int position = 0;
      const int vst = validate(f, typed, &position);
      if (position > 0 && !listvar(f).empty()) {
        zep_choicelist_set_current(position - 1, owner(), f);
        const std::string entry = zep_choicelist_current_text(owner(), f);
        ZEPSVR(listvar(f), entry);
        store_bound(f, listvar(f), entry);
      }
      if (vst < 0) FL2DRW(0, f);
      else FL2MSG(" ");
      if (vst > 0) {
        trace("fill in another field first");
        status = -vst;
      } else if (vst == -3) {
        trace("failed range check");
        if (fm(kErr, f) > 0) FL2HLP(-1, f);
        else FL2RNG(f);
        status = 98;
      } else if (vst != 0) {
        FL2HLP(-1, f);
        status = 98;
      } else {
        trace("valid value");
        set_and_follow(f, typed, status);
      }
    }
  }
  trace("fl2get - done, status is %1%", status);
}

void FL2SSC(const int& field) {
  trace("fl2ssc - field %1%", field);
  const std::string key = "%" + vm::base::upper(var(field)) + "%";
  if (key.size() <= 2) return;
  for (int i = 1; i <= fields(); ++i) {
    if (type(i) != kInput || !flag(i, kScroll)) continue;
    const std::string source_text = vm::base::upper(text_of(kArg, i));
    if (source_text.find('%') == std::string::npos || source_text.find(key) == std::string::npos) continue;
    std::string first;
    int count = 0, st = 0;
    FL2SCR(i, 1, first, count, st);
    if (st != 0) {
      FL2SET(i, " ", st);
      continue;
    }
    FL2PSC(0, i, val(i), st);
    if (st != 0 && validate(i, first, nullptr) == 0) FL2SET(i, first, st);
  }
  trace("fl2ssc - done");
}

void FL2SET(const int& field, std::string_view text, int& status) {
  trace("fl2set - field %1%", field);
  status = 0;
  if (field < 1 || field > fields() || type(field) == kButton) return;
  std::string value(text.substr(0, std::min<std::size_t>(text.size(), kValue)));
  if (tracing()) {
    vm::MESCHR(value);
    ZEPMSG(kTrace, "set value %1%");
  }
  if (type(field) == kCheckbox) {
    const std::string c = checkbox(value);
    if (tracing() && c != vm::base::upper(vm::base::trim_end(value))) {
      vm::MESCHR(value);
      vm::MESCHR(c);
      vm::MESINT(field);
      ZEPMSG(kTrace, "changed %1% to %2% for checkbox field %3%");
    }
    value = c;
  }
  const std::string own_listvar = listvar(field);
  auto pass = [&](const std::string& v, bool first) {
    for (int i = 1; i <= fields(); ++i) {
      if (i != field && !same_var(i, field)) continue;
      const int t = type(i);
      if (t == kSetButton) {
        trace("updating setbut %1%", i);
        fm(kChg, i) = 0;
        continue;
      }
      if (t == kDisplay) {
        trace("updating display %1%", i);
        if (flag(i, kIcon)) {
          char full[128];
          int length = 0;
          FLDICN(vm::FStr(full), length, v, 5);
          store(kIco, i, std::string_view(full, static_cast<std::size_t>(std::clamp(length, 0, 128))));
        } else {
          store(kVal, i, v);
        }
      } else if (t == kInput || t == kSlider || t == kChoice) {
        std::string w = v;
        if (first && i != field && validate(i, w, nullptr) != 0) return i;
        if (t == kInput && flag(i, kValueBox) && flag(i, kStepGiven)) {
          double number = 0;
          int st = 0;
          vm::DECSTR(w, number, st);
          if (st == 0) w = FL2SNP(i, number);
        }
        store(kVal, i, w);
        if (t == kInput && flag(i, kScroll) && fm2men().update_all == 0) {
          int st = 0;
          FL2PSC(zep_choicelist_current(owner(), i), i, w, st);
          if (st != 0) return i;
        }
      } else if (t == kCheckbox) {
        trace("updating checkbox field %1%", i);
        const std::string c = checkbox(v);
        if (tracing() && c != vm::base::upper(vm::base::trim_end(v))) {
          vm::MESCHR(v);
          vm::MESINT(i);
          ZEPMSG(kTrace, "changed %1% to .FALSE. for checkbox field %2%");
        }
        store(kVal, i, c);
      }
      FL2DRW(0, i);
    }
    if (!own_listvar.empty()) {
      for (int i = 1; i <= fields(); ++i) {
        if (i == field || type(i) != kInput || fm(kDtype, i) == kInteger || var(i) != own_listvar) continue;
        const std::string lv = variable_value(own_listvar);
        int st = 0;
        FL2PSC(0, i, lv, st);
        store(kVal, i, lv);
      }
    }
    return 0;
  };
  int stopped = pass(value, true);
  if (stopped != 0) {
    trace("error setting field, resetting");
    status = -1;
    if (type(field) != kSlider) FL2MSG("Can't set new choice");
    const std::string old = type(stopped) == kSetButton ? text_of(kInv, stopped) : val(stopped);
    if (pass(old, false) != 0) {
      trace("error setting field, resetting");
      return;
    }
  }
  fm(kChg, field) = 1;
  trace("fl2set - status is %1%", status);
}

void FL2PSC(const int& position, const int& field, std::string_view text, int& status) {
  trace("fl2psc - field %1%", field);
  if (tracing()) {
    vm::MESCHR(text);
    ZEPMSG(kTrace, "setting value to %1%");
  }
  status = 0;
  if (position <= 0) {
    const std::string shown = FL2DVL(field, text);
    (void)control_text(field);
    if (!form_init_pending()) {
      int st = 0;
      ZWCTLSET(shown, static_cast<int>(shown.size()), field, window(), st);
      if (st != 0) status = -1;
    }
  } else {
    int p = position, st = 0;
    ZWPSC(p, field, window(), st);
    status = st;
  }
  trace("fl2psc - status is %1%", status);
}

std::string FL2DVL(const int& field, std::string_view text) {
  const int dtype = fm(kDtype, field);
  std::string shown(vm::base::trim_end(text));
  if (dtype == -4 || dtype == -5 || dtype == -9 || dtype == -10 || dtype == -11 || dtype == -6) {
    bool names_only = false, mero = false;
    if (dtype == -6) {
      const std::string source_text = text_of(kArg, field);
      char sub[kValue];
      int length = 0, st = 0;
      FLDSUB(field, source_text, vm::FStr(sub, kValue), length, st);
      FileOptions o;
      if (st == 0) FUNSFL(std::string_view(sub, static_cast<std::size_t>(std::clamp(length, 0, kValue))), o, st);
      if (st == 0) {
        mero = o.kind == 50;
        names_only = o.noext != 0;
      }
    }
    char out[kValue];
    vm::FStr o(out, kValue);
    if (mero) {
      shown = vm::base::upper(shown);
    } else if (names_only) {
      vm::ENAME(shown, o);
      shown = vm::base::lower(std::string(o.trimmed()));
    } else {
      vm::EFILE(shown, o);
      shown = vm::base::lower(std::string(o.trimmed()));
    }
  }
  if (tracing()) {
    vm::MESCHR(text);
    vm::MESCHR(shown);
    ZEPMSG(kTrace, "fl2dvl - changing \"%1%\" to \"%2%\"");
  }
  return shown;
}

void FL2STD(const int& field, std::string_view text, int& status) {
  trace("fl2std - field %1%", field);
  status = 0;
  std::string value(text);
  if (type(field) == kCheckbox) value = checkbox(value);
  for (int i = 1; i <= fields(); ++i) {
    if (type(i) != kDisplay || !same_var(i, field)) continue;
    if (flag(i, kIcon)) {
      char full[128];
      int length = 0;
      FLDICN(vm::FStr(full), length, value, 5);
      store(kIco, i, std::string_view(full, static_cast<std::size_t>(std::clamp(length, 0, 128))));
    } else {
      store(kVal, i, value);
    }
    FL2DRW(0, i);
  }
  fm(kChg, field) = 1;
}

void FL2DRW(const int& mode, const int& field) {
  trace("fl2drw - field %1%", field);
  if (field < 1 || field > fields()) return;
  const int t = type(field), win = window();
  int st = 0;
  if (t == kChoice) {
    const int c = choice_of(field, val(field));
    if (c > 0) ZWCTLSET("", c, field, win, st);
  } else if (t == kDisplay && fm(kDtype, field) == 1) {
    const std::string icon = text_of(kIco, field);
    ZWCTLSET(icon, static_cast<int>(icon.size()), field, win, st);
  } else if (t == kDisplay && fm(kDtype, field) == 2) {
    int kind = 0, further = 0;
    std::string source_text;
    FL2GSY(field, kind, source_text, further, st);
    if (st == 0) {
      const std::string v = val(field);
      ZWSYMSET(win, v, static_cast<int>(v.size()), kind, further, 30, field, st);
    }
  } else if (t == kCheckbox) {
    ZWCTLSET("", checkbox(val(field)) == ".TRUE." ? 1 : 0, field, win, st);
  } else {
    std::string v = val(field);
    if (blank(v)) v.clear();
    const int current = zep_choicelist_current(owner(), field);
    if (t == kInput && flag(field, kScroll) && current > 0) {
      int p = current;
      ZWPSC(p, field, win, st);
    } else {
      ZWCTLSET(v, static_cast<int>(v.size()), field, win, st);
    }
  }
  const int focus = mode == 1 ? 2 : mode == 2 ? 1 : mode < 0 ? mode : 0;
  ZWFOCUS(field, win, focus);
}

void FL2RNG(const int& field) {
  char a[64], b[64];
  if (fm(kDtype, field) == kInteger) {
    std::snprintf(a, sizeof a, "%d", static_cast<int>(fm_real(kLo, field)));
    std::snprintf(b, sizeof b, "%d", static_cast<int>(fm_real(kHi, field)));
  } else {
    std::snprintf(a, sizeof a, "%g", fm_real(kLo, field));
    std::snprintf(b, sizeof b, "%g", fm_real(kHi, field));
  }
  std::string m = std::string("Value must be between ") + a + " and " + b;
  FL2MSG(m.substr(0, std::min<std::size_t>(m.size(), 128)));
}

namespace {

std::string invalid_object(int field) {
  const int dtype = fm(kDtype, field);
  static const char* const kLayers[] = {"layer",       "point layer", "line layer",       "polygon layer",
                                        "node layer",  "tic layer",   "annotation layer", "section layer",
                                        "route layer", "link layer",  "network layer",    "linked layer"};
  static const char* const kCoverages[] = {"coverage",
                                           "point coverage",
                                           "line coverage",
                                           "polygon coverage",
                                           "node coverage",
                                           "tic coverage",
                                           "annotation coverage",
                                           "section coverage",
                                           "route coverage",
                                           "link coverage",
                                           "network coverage",
                                           "linked coverage",
                                           "tin",
                                           "real value grid",
                                           "integer grid"};
  char sub[kValue];
  int length = 0, st = 0;
  FLDSUB(field, text_of(kArg, field), vm::FStr(sub, kValue), length, st);
  if (st != 0) return {};
  const std::string_view source(sub, static_cast<std::size_t>(std::clamp(length, 0, kValue)));
  auto pick = [](const auto& table, int k) -> std::string {
    const int n = static_cast<int>(std::size(table));
    return k >= 0 && k < n ? table[k] : "";
  };
  std::string word;
  if (dtype == -6) {
    FileOptions o;
    FUNSFL(source, o, st);
    if (st != 0) return {};
    static const char* const kFiles[] = {"file", "directory", "workspace", "mero file"};
    word = pick(kFiles, o.kind == 50 ? 3 : std::clamp(o.sub - 1, 0, 2));
  } else if (dtype == -7) {
    LibraryOptions o;
    FUNSLB(source, o, st);
    if (st != 0) return {};
    const int k = o.kind - 10;
    word = k == 0 ? "library" : k == 1 ? "tile" : k >= 2 && k <= 13 ? pick(kLayers, k - 2) : "library object";
  } else if (dtype == -12) {
    DatabaseOptions o;
    FUNSDB(source, o, st);
    if (st != 0) return {};
    const int k = o.kind - 12;
    word = k == 0 ? "database" : k >= 1 && k <= 12 ? pick(kLayers, k - 1) : "database object";
  } else if (dtype == -4) {
    DatasetOptions o;
    FUNSCV(source, o, st);
    if (st != 0) return {};
    word = pick(kCoverages, o.kind - 1);
  }
  return word.empty() ? std::string() : "Invalid " + word;
}

}  // namespace

void FL2HLP(const int& mode, const int& field) {
  int handle = mode != 0 && fm(kErr, field) > 0 ? fm(kErr, field) : fm(kHlp, field);
  std::string text = handle > 0 ? fm_string(handle) : std::string();
  if (!text.empty()) {
    FL2MSG(text.substr(0, std::min<std::size_t>(text.size(), 128)));
    return;
  }
  const int t = type(field);
  if (t == kSlider) text = "Slider";
  else if (t == kChoice) text = "Choice";
  else if (t == kCheckbox) text = "Check box";
  else if (t != kInput) text = "Button";
  else {
    const int dtype = fm(kDtype, field);
    if (dtype == -6 || dtype == -7 || dtype == -12 || dtype == -4) text = invalid_object(field);
    if (text.empty()) {
      switch (dtype) {
        case -11: text = "Invalid image"; break;
        case -10: text = "Invalid database"; break;
        case -9: text = "Invalid grid"; break;
        case -8:
        case kListSymbolShown: text = "Invalid symbol number"; break;
        case -7: text = "Invalid library object"; break;
        case -6: text = "Invalid file name"; break;
        case -5: text = "Invalid tin name"; break;
        case -4: text = "Invalid coverage name"; break;
        case -3: text = "Invalid item value"; break;
        case -2: text = "Invalid item name"; break;
        case -1: text = "Invalid choice"; break;
        case 1: text = "Integer field"; break;
        case 2: text = "Real number field"; break;
        case 3: text = "Date field"; break;
        case 4: text = "Character string field"; break;
        case 5: text = "YES, NO, OKAY or QUIT"; break;
        case 6: text = "XY field"; break;
        default: break;
      }
    }
  }
  FL2MSG(text);
}

}  // namespace zep
