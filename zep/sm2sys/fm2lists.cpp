// The lists of a form on screen: a scrolling list built from its field's
// list source and rebuilt when the source or its date stamp changed, the
// graphical symbol lists, and the pop-up chooser a field without SCROLL
// offers when help is asked for on it.
#include <algorithm>
#include <string>

#include "fm2internal.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/showbuf.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "zep/choosers.hpp"
#include "zep/menus.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"

namespace zep {

using namespace fmw;
using namespace fm2;

namespace {

constexpr int kMaxEntries = 400;

// Messages collected instead of shown while a list is built.
class QuietMessages {
 public:
  QuietMessages() {
    vm::VALMES(4, level_);
    vm::MESOFF(2);
  }
  ~QuietMessages() {
    vm::MESON();
    if (level_ >= 1 && level_ <= 2) vm::MESOFF(level_ - 1);
  }

 private:
  int level_ = 0;
};

// A date stamp kept in one word: 0 stays "unknown".
int stamp_word(long long date) {
  if (date == 0) return 0;
  const int folded =
      static_cast<int>(static_cast<unsigned long long>(date) ^ (static_cast<unsigned long long>(date) >> 32));
  return folded == 0 ? 1 : folded;
}

bool substitute(int f, std::string& out, int& status) {
  char sub[kValue];
  int length = 0;
  FLDSUB(f, text_of(kArg, f), vm::FStr(sub, kValue), length, status);
  out.assign(sub, static_cast<std::size_t>(std::clamp(length, 0, kValue)));
  return status == 0;
}

// The last message collected, shown on the form's message line.
void show_last_message() {
  char last[256];
  int length = 0;
  vm::MESLST(vm::FStr(last), length);
  FL2MSG(std::string_view(last, static_cast<std::size_t>(std::clamp(length, 0, 256))));
}

void must_define(int holder) {
  vm::MESCHR(var(holder));
  vm::NONFTL("Variable %1% must be defined first");
}

// Parses SOURCE with the kind's option parser and runs its list builder and
// describer. Status 0, -11 (cut at 400) or another failure.
struct Built {
  int count = 0, width = 0, flags = 0, status = 0;
  long long date = 0;
  bool parsed = false;
  bool dated = true;  // false when the date-stamp routine failed
};
Built build(int f, const std::string& source, bool describe_only = false) {
  Built b;
  int& st = b.status;
  const int dtype = fm(kDtype, f);
  auto described = [&](auto&& describe) {
    if (st == 0 || st == -11) {
      int ds = 0;
      describe(ds);
      if (ds != 0) {
        b.date = 0;
        b.dated = false;
      }
    }
  };
  switch (dtype) {
    case -1: {
      PopupPosition where{};
      std::string prompt;
      // Its parser builds the list: only its describer when asking.
      if (!describe_only) zep_form_list_set(source, b.count, b.width, where, b.flags, prompt, owner(), f, st);
      b.parsed = st == 0;
      described([&](int& ds) { FUNDCH(source, b.date, ds); });
      break;
    }
    case -2: {
      ItemOptions o;
      FUNSIT(source, o, st);
      if (!(b.parsed = st == 0)) break;
      int ordinary = 0;
      if (!describe_only) FUNLIT(o, b.count, ordinary, b.width, st);
      b.flags = o.flags;
      described([&](int& ds) { FUNDIT(o, b.date, ds); });
      break;
    }
    case -3: {
      UniqueOptions o;
      FUNSUN(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (!describe_only) FUNLUI(o.name, o.subclass, o.kind, o.sub, o.item, b.count, b.width, st);
      described([&](int& ds) { FUNDUI(o, b.date, ds); });
      break;
    }
    case -4:
    case -5:
    case -9:
    case -10:
    case -11: {
      DatasetOptions o;
      if (dtype == -4) FUNSCV(source, o, st);
      else if (dtype == -5) FUNSTN(source, o, st);
      else if (dtype == -9) FUNSGR(source, o, st);
      else if (dtype == -10) FUNSSK(source, o, st);
      else FUNSIM(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (!describe_only) FUNLCV(o.place, o.pattern, o.subclass, o.kind, o.sub, b.count, b.width, st);
      b.flags = o.flags;
      described([&](int& ds) { FUNDCV(o, b.date, ds); });
      break;
    }
    case -6: {
      FileOptions o;
      FUNSFL(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (!describe_only) FUNLFL(o.place, o.kind, o.sub, o.noext, b.count, b.width, st);
      b.flags = o.flags;
      described([&](int& ds) { FUNDFL(o, b.date, ds); });
      break;
    }
    case -7: {
      LibraryOptions o;
      FUNSLB(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (describe_only) {
      } else if (o.kind == 10 || o.kind == 11) {
        FUNLLB(o.name, o.kind, b.count, b.width, st);
      } else {
        FUNLLY(o.name, o.subclass, o.kind, o.sub, b.count, b.width, st);
      }
      b.flags = o.flags;
      described([&](int& ds) { FUNDLB(o, b.date, ds); });
      break;
    }
    case kListSymbolShown: {
      SymbolOptions o;
      FUNSSY(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (!describe_only) FUNLSY(o.kind, o.range, b.count, b.width, st);
      break;
    }
    case -12: {
      DatabaseOptions o;
      FUNSDB(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (describe_only) {
      } else if (o.kind > 20) {
        FUNLAL(o.name, o.subclass, o.kind, o.sub, b.count, b.width, st);
      } else {
        FUNLDB(o.name, o.second, o.kind, o.sub, b.count, b.width, st);
      }
      b.flags = o.flags;
      described([&](int& ds) { FUNDDB(o, b.date, ds); });
      break;
    }
    case -13: {
      LayerOptions o;
      FUNSLAYERS(source, o, st);
      if (!(b.parsed = st == 0)) break;
      if (!describe_only) FUNVLS(o.class_text, o.source_text, st);
      b.count = funget.count;
      b.width = funget.width;
      b.flags = o.flags;
      int time = 0;
      FUNALY(time);
      b.date = time;
      break;
    }
    case -14:
    case -15:
      b.parsed = FUNTOK(source) == 0;
      if (!b.parsed) {
        st = -1;
        break;
      }
      if (describe_only) break;
      if (dtype == -14) FUNVDL(source, st);
      else FUNVLC(source, st);
      b.count = funget.count;
      b.width = funget.width;
      break;
    default: vm::MESRTN("FL2GSL"); vm::FATAL("Bad FLDTY2");
  }
  b.count = std::clamp(b.count, 0, kMaxEntries);
  return b;
}

}  // namespace

bool FL2QCH(const int& f) {
  bool update = true;
  const std::string written = text_of(kArg, f);
  std::string source_text;
  if (blank(written)) {
    if (fm(kLss, f) != 0) update = false;
  } else {
    int st = 0;
    if (substitute(f, source_text, st)) update = source_text != text_of(kLsa, f);
  }
  if (tracing()) {
    vm::MESINT(f);
    vm::MESCHR(var(f));
    ZEPMSG(kTrace, "fl2qch - field %1%, var %2%");
  }
  if (!update && fm(kLss, f) != 0) {
    const int old = fm(kLss, f);
    QuietMessages quiet;
    const Built b = build(f, source_text, true);
    // A source that no longer parses, or whose date cannot be had, leaves
    // the list as it is.
    if (b.parsed && (b.status == 0 || b.status == -11) && b.dated) {
      int object_kind = 0;
      if (fm(kDtype, f) == -12) {
        DatabaseOptions o;
        int st = 0;
        FUNSDB(source_text, o, st);
        object_kind = o.kind;
      }
      if ((object_kind == 17 || object_kind == 18) && b.date == 0) update = true;
      else update = stamp_word(b.date) != old;
    }
    if (tracing()) {
      vm::MESINT(old);
      vm::MESCHR(text_of(kLsa, f));
      ZEPMSG(kTrace, "old date %1%, line %2%");
      vm::MESINT(stamp_word(b.date));
      vm::MESCHR(source_text);
      ZEPMSG(kTrace, "new date %1%, line %2%");
    }
  }
  if (tracing()) {
    vm::MESLOG(update ? 1 : 0);
    ZEPMSG(kTrace, "fl2qch - update? %1% ");
  }
  return update;
}

void FL2GSL(const int& f, int& status) {
  trace("fl2gsl - field %1%", f);
  status = -1;
  Built b;
  std::string source_text;
  {
    QuietMessages quiet;
    int st = 0;
    substitute(f, source_text, st);
    if (st > 0) {
      must_define(st);
    } else if (st == 0) {
      b = build(f, source_text);
      if (!b.parsed) {
        vm::MESCHR(name(f));
        vm::NONFTL("Field %1% is incorrectly defined ");
      } else if (b.status == 0 || b.status == -11) {
        status = b.status;
        if (b.flags >= 4 && fm(kDtype, f) != -3 && b.count > 1) {
          int sst = 0;
          FUNSORTLIST(sst);
          b.count = funget.count;
        }
      }
    }
  }
  if (status == 0 || status == -11) {
    store(kLsa, f, source_text);
    fm(kLss, f) = stamp_word(b.date);
    funget.count = b.count;
  } else {
    store(kLsa, f, " ");
    fm(kLss, f) = 0;
  }
  trace("stored date %1%", fm(kLss, f));
  trace("complex string %1%", 0, source_text);
  trace("fl2gsl - status is %1%", status);
}

void FL2GSY(const int& f, int& symbol_kind, std::string& text, int& further, int& status) {
  trace("fl2gsy - field %1%", f);
  status = -1;
  std::string source_text;
  {
    QuietMessages quiet;
    int st = 0;
    substitute(f, source_text, st);
    if (st > 0) {
      must_define(st);
    } else if (st < 0) {
      vm::NONFTL("Invalid symbol specification");
    } else if (fm(kDtype, f) != -8 && fm(kDtype, f) != 2) {
      vm::MESRTN("FL2GSY");
      vm::FATAL("Bad FLDTY2");
    } else {
      SymbolOptions o;
      FUNSSY(source_text, o, st);
      if (st != 0) {
        vm::MESCHR(name(f));
        vm::NONFTL("Field %1% is incorrectly defined");
      } else {
        symbol_kind = o.kind;
        text = o.range.substr(0, std::min<std::size_t>(o.range.size(), 128));
        further = o.number_mode;
        status = 0;
      }
    }
  }
  if (status == 0) {
    store(kLsa, f, source_text);
    fm(kLss, f) = 0;
    trace("stored date 0");
    trace("complex string %1%", 0, source_text);
  }
  trace("fl2gsy - status is %1%", status);
}

void FL2SCR(const int& f, const int& update, std::string& text, int& n, int& status) {
  trace("fl2scr - field %1%", f);
  status = 0;
  if (!(SMGRFQ() || FL2QCH(f))) {
    text = control_text(f);
    n = static_cast<int>(text.size());
    trace("fl2scr - no need to update");
    return;
  }
  if (update) FL2MSG("Updating scrolling list " + name(f) + "...");
  int st = 0, kind = 0, further = 0, count = 0;
  bool cut = false;
  std::string symbols;
  const bool graphical = fm(kDtype, f) == -8;
  if (graphical) {
    FL2GSY(f, kind, symbols, further, st);
  } else {
    vm::SHWFRE();
    FL2GSL(f, st);
    if (st == -11) cut = true, st = 0;
  }
  const int win = window();
  const bool built = st == 0;
  if (st != 0) {
    trace("error updating");
    if (update) show_last_message();
    vm::SHWFRE();
    vm::shwaddC(" ");
    ZWLSTFILL(win, f, "", 0, 1, st);
    zep_choicelist_set_current(0, owner(), f);
  } else if (graphical) {
    trace("updating symbols");
    ZWSYMSET(win, symbols, static_cast<int>(symbols.size()), kind, further, 20, f, st);
    count = st == 0 ? 1 : 0;
  } else {
    trace("updating list");
    count = funget.count;
    text = chooser_entry(1, 256);
    strlist_to_show(count);
    ZWLSTFILL(win, f, "", 0, count, st);
    zep_choicelist_set_current(0, owner(), f);
  }
  if (update && built) FL2MSG(cut ? "Only 400 choices are shown" : " ");
  if (count == 0) {
    text.clear();
    status = -1;
  }
  n = static_cast<int>(text.size());
  trace("fl2scr - done, status is %1%", status);
}

void FL2POP(const int& f, std::string& text, int& status) {
  trace("fl2pop - field %1%", f);
  status = -1;
  text.clear();
  const int win = window(), current = fm(kCurf), dtype = fm(kDtype, f);
  QuietMessages quiet;
  std::string source_text;
  int st = 0;
  substitute(f, source_text, st);
  if (st < 0) {
    show_last_message();
    trace("fl2pop - done, status is %1%", status);
    return;
  }
  ZWFOCUS(f, win, 1);
  int x = 0, y = 0;
  ZWCTLPOS(f, win, x, y);
  PopupPosition at{y, x, 0, 0};
  auto mode_of = [](int code) { return code % 2 + (code > 3 ? 4 : 0); };
  auto run = [&](const char* message, auto&& chooser) {
    if (message) FL2MSG(message);
    chooser();
    if (message) FL2MSG(" ");
  };
  int chooser_status = 0;
  bool parsed = true;
  // Most kinds: parse the options, put the chooser at the field, run it.
  auto offer = [&]<class Options>(void (*parse)(std::string_view, Options&, int&), const char* message,
                                  void (*chooser)(const Options&, std::string&, int&)) {
    Options o;
    parse(source_text, o, st);
    if (!(parsed = st == 0)) return;
    o.position = at;
    run(message, [&] { chooser(o, text, chooser_status); });
  };
  switch (dtype) {
    case -1: {
      int count = 0, width = 0, flags = 0;
      PopupPosition where{};
      std::string prompt;
      zep_form_list_set(source_text, count, width, where, flags, prompt, owner(), f, st);
      if (!(parsed = st == 0)) break;
      run(nullptr, [&] { FUNCHC(count, width, at, mode_of(flags), prompt, text, chooser_status); });
      const std::string value_var = GETVALVAR(owner(), f);
      if (!value_var.empty()) ZEPSVR(value_var, zep_choicelist_current_text(owner(), f));
      zep_choicelist_clear(owner(), f);
      break;
    }
    case -2: offer(FUNSIT, "Retrieving item names... ", FUNITM); break;
    case -3: offer(FUNSUN, "Retrieving item values...", FUNUNI); break;
    case -4:
    case -5:
    case -9:
    case -10:
    case -11: {
      auto parse = FUNSCV;
      const char* message = "Retrieving coverages...";
      if (dtype == -5) parse = FUNSTN, message = "Retrieving tins...";
      else if (dtype == -9) parse = FUNSGR, message = "Retrieving grids...";
      else if (dtype == -10) parse = FUNSSK, message = "Retrieving grids...";
      else if (dtype == -11) parse = FUNSIM, message = "Retrieving images...";
      offer(parse, message, FUNCOV);
      break;
    }
    case -6: offer(FUNSFL, "Retrieving files...", FUNFIL); break;
    case -7: offer(FUNSLB, "Retrieving library data...", FUNLIB); break;
    case -8:
    case kListSymbolShown: {
      SymbolOptions o;
      FUNSSY(source_text, o, st);
      if (!(parsed = st == 0)) break;
      o.position = at;
      FMSAVE(win);
      run("Retrieving symbols...", [&] { FUNSYM(o, text, chooser_status); });
      sm2sys.w[kCurrentWindow] = win;
      FMLOAD(win);
      fm(kCurf) = current;
      break;
    }
    case -12: offer(FUNSDB, "Retrieving VokStorm database data... ", FUNDBE); break;
    case -13: {
      LayerOptions o;
      FUNSLAYERS(source_text, o, st);
      if (!(parsed = st == 0)) break;
      o.position = at;
      o.flags = mode_of(o.flags);
      run("Retrieving defined layers... ", [&] { FUNLAYERS(o, text, chooser_status); });
      break;
    }
    case -14:
    case -15: {
      std::string typed = source_text;
      if (dtype == -14) FUNLDL(typed, at, st);
      else FUNLLC(typed, at, st);
      if (!(parsed = st == 0)) break;
      if (dtype == -14) run("Retrieving data layers...", [&] { FUNDATALAYERS(typed, text, chooser_status); });
      else run("Retrieving layer columns...", [&] { FUNLAYERCOLS(typed, text, chooser_status); });
      break;
    }
    default: vm::MESRTN("FL2POP"); vm::FATAL("Bad FLDTY2");
  }
  if (!parsed) {
    show_last_message();
  } else if (chooser_status < 1 && chooser_status != 0) {
    FL2MSG("Error activating popup");
  } else if (chooser_status >= 1) {
    show_last_message();
  } else {
    status = 0;
  }
  trace("fl2pop - done, status is %1%", status);
}

}  // namespace zep
