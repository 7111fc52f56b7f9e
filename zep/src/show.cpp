// ZEPSHO: the answers of SHOW and &SHOW, the current value of a setting of
// the macro language or a fact about the program, as text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/baseinit.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/i18n.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/text.hpp"
#include "voklib/workspaces.hpp"
#include "functions.hpp"
#include "zep/smgsys.hpp"
#include "zep/winbridge.hpp"
#include "zep/nametab.hpp"
#include "zep/records.hpp"
#include "zep/screen.hpp"
#include "show.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

std::string pool_text(int handle) {
  const int n = strqln(handle);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n), ' ');
  int got = 0;
  strget(handle, vm::FStr(s.data(), n), got);
  s.resize(static_cast<std::size_t>(std::clamp(got, 0, n)));
  return s;
}

std::string joined(const std::vector<std::string>& values) {
  std::string r;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) r += ',';
    std::string v = values[i];
    while (!v.empty() && v.back() == ' ') v.pop_back();
    r += v;
  }
  return r;
}

std::string on_off(bool on) { return on ? "&ON" : "&OFF"; }
std::string logical(bool v) { return v ? ".TRUE." : ".FALSE."; }
std::string or_blank(std::string v) { return v.empty() ? std::string("' '") : v; }

std::string quoted_if_blank(const std::string& name) {
  if (!zep_has_blank(name)) return name;
  int st = 0;
  return zep_quote(name, 1024, st);
}

std::string action_text(int action) {
  if (action == 0) return "&IGNORE";
  if (action == -1) return "&FAIL";
  return pool_text(action);
}

std::string special(int k) {
  const int n = std::clamp<int>(zepcmn.m.w.spclen[k], 0, 16);
  int st = 0;
  return zep_quote(std::string_view(zepcmn.m.c.spc[k], static_cast<std::size_t>(n)), 1024, st);
}

std::string thread_name(int slot) { return std::string(vm::CFStr(thread.name[slot - 1], 32).trimmed()); }

// The slot of the thread NAME (quotes removed, case ignored), 0 none.
int thread_slot(const std::string& given) {
  const std::string name = vm::base::upper(zep_unquote(given));
  for (int t = 1; t <= kThreads; ++t)
    if (thread.used[t - 1] && vm::base::upper(thread_name(t)) == name) return t;
  return 0;
}

// &POSITION (left, top) or &SIZE (width, height) of the window of the menu
// or form of thread slot T; "0,0" when no window belongs to it.
std::string window_answer(int t, bool position) {
  if (t < 1 || smgsys.display_class != 2) return "0,0";
  const int id = thread.menuid[t - 1];
  if (id == 0) return "0,0";
  int x = 0, y = 0, height = 0, width = 0, st = 0;
  ZWRECT(id, x, y, height, width, st);
  if (st != 0) return "0,0";
  return position ? std::to_string(x) + "," + std::to_string(y) : std::to_string(width) + "," + std::to_string(height);
}

// The answer of the &THREAD keyword for the further words W (from the second).
int thread_answer(const std::vector<std::string>& w, std::string& r) {
  const std::size_t n = w.size();
  if (n == 1) {
    r = std::to_string(thread.inuse);
    return 0;
  }
  static constexpr std::initializer_list<const char*> kWords = {"&SELF", "&EXISTS", "&LIST",  "&FOCUS", "&POSITION",
                                                                "&SIZE", "&MODAL",  "&DEPTH", "&STACK"};
  std::string packed;
  for (const char* k : kWords) {
    std::string e = k;
    e.resize(10, ' ');
    packed += e;
  }
  const int k = vm::FNDLST(w[1], packed, 10, static_cast<int>(kWords.size()));
  if (k < 1) return 2;
  if (k == 1) {
    if (n > 2) return 3;
    r = thread.current >= 1 && thread.current <= kThreads ? quoted_if_blank(thread_name(thread.current)) : "";
    return 0;
  }
  if (k == 2 || k == 4 || k == 5 || k == 6) {
    if (n < 3) return 3;
    if (n > 3) return 4;
    const int t = thread_slot(w[2]);
    if (k == 2) r = logical(t > 0);
    else if (k == 4) r = logical(t > 0 && thread.focus[t - 1] != 0);
    else r = window_answer(t, k == 5);
    return 0;
  }
  if (k == 3) {
    if (n > 3) return 4;
    int which = 1;
    if (n == 3) {
      which = vm::FNDLST(w[2], "&ALL      &OTHERS   ", 10, 2);
      if (which < 1) return 3;
    }
    std::vector<std::string> names;
    for (int t = 1; t <= kThreads; ++t)
      if (thread.used[t - 1] && (which == 1 || t != thread.current)) names.push_back(quoted_if_blank(thread_name(t)));
    r = joined(names);
    return 0;
  }
  if (k == 7) {
    if (n != 3) return 3;
    const int t = thread_slot(w[2]);
    r = logical(t > 0 && thread.modal[t - 1] != -1 && thread.modal[t - 1] != 0);
    return 0;
  }
  if (n > 2) return 3;
  // &DEPTH and &STACK: the resume stack with the current thread on top.
  std::vector<int> uids;
  if (thread.current >= 1 && thread.current <= kThreads && thread.used[thread.current - 1])
    uids.push_back(thread.uid[thread.current - 1]);
  int pos = 0;
  if (thread.resume != 0) STKSCN(thread.resume, 2, pos);
  for (int guard = 0; pos != 0 && guard < 100000; ++guard) {
    int v = 0;
    STKNXT(thread.resume, pos, v);
    uids.push_back(v);
  }
  if (k == 8) {
    r = std::to_string(uids.size());
    return 0;
  }
  std::vector<std::string> names;
  std::size_t len = 0;
  for (int uid : uids) {
    std::string nm;
    for (int t = 1; t <= kThreads; ++t)
      if (thread.used[t - 1] && thread.uid[t - 1] == uid) nm = quoted_if_blank(thread_name(t));
    if (len + nm.size() + 1 > 1024) break;
    len += nm.size() + 1;
    names.push_back(nm);
  }
  r = joined(names);
  return 0;
}

// The answer of a search path (KIND 1 to 3) for the further words.
int path_answer(int kind, const std::vector<std::string>& w, std::string& r) {
  if (w.size() > 2) return 3;
  const word* list = source.paths[kind - 1];
  int count = std::clamp<int>(list[0], 0, kPathMax);
  if (kind == 3) count = std::max(count - 2, 0);
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(pool_text(list[i]));
  if (w.size() == 1 || vm::base::upper(w[1]) == "ALL") {
    r = entries.empty() ? "' '" : joined(entries);
    return 0;
  }
  if (vm::base::upper(w[1]) == "NPATH") {
    r = std::to_string(count);
    return 0;
  }
  int at = 0, st = 0;
  vm::DECINT(w[1], at, st);
  if (st != 0 || at < 1 || at > kPathMax) return 2;
  r = at <= count ? entries[static_cast<std::size_t>(at - 1)] : "' '";
  return 0;
}

std::string workspace() {
  char ws[1024];
  vok::WRKGET(ws);
  return or_blank(vm::base::lower(std::string(vm::CFStr(ws).trimmed())));
}

// The terminal type that &TERMINAL set, blank when none is set.
std::string terminal_type() {
  if (zepcmn.m.w.termset == 0) return {};
  char type[128];
  VALSMC(vm::FStr(type, 128), 1);
  return std::string(vm::CFStr(type, 128).trimmed());
}

// &TERMINAL: the terminal type and the graphic input device, or two quoted
// blanks when no terminal type is set.
std::string terminal_answer() {
  const std::string type = terminal_type();
  if (type.empty()) return "' ',' '";
  static const char* const kDevices[] = {"&CURSOR", "&TABLET", "&MOUSE", "&KEYPAD"};
  const int device = VALSMG(5);
  return joined({type, device >= 1 && device <= 4 ? kDevices[device - 1] : "' '"});
}

// SCREENSIZE: the screen's two sizes, "0,0" when no terminal type is set.
std::string screen_size_answer() {
  const std::string type = terminal_type();
  if (type.empty()) return "0,0";
  const bool screen = type.starts_with("9999");
  return joined({std::to_string(VALSMG(screen ? 12 : 3)), std::to_string(VALSMG(screen ? 13 : 4))});
}

// The answer of directive CODE for the words W; status as ZEPSHO's.
int directive_answer(int code, const std::vector<std::string>& w, std::string& r) {
  const ZepcmnWords& z = zepcmn.m.w;
  const std::size_t n = w.size();
  auto none = [&](const std::string& answer) {
    if (n > 1) return 2;
    r = answer;
    return 0;
  };
  switch (code) {
    case 1: return none(on_off(z.abbrev != 0));
    case 4: return none(on_off(z.test != 0));
    case 6: return none(z.echo == 2 ? "&ON" : z.echo == 3 ? "&BRIEF" : "&OFF");
    case 17: {
      int popup = 0;
      vm::VALMES(3, popup);
      return none(z.msgall ? "&OFF,&ALL" : z.meson ? (popup == 1 ? "&POPUP" : "&ON") : "&OFF,&INFO");
    }
    case 19: {
      if (n == 1) {
        r = on_off(z.pton != 0);
        return 0;
      }
      if (n > 2) return 3;
      char clock[16];
      double elapsed = 0, cpu = 0, io = 0;
      int iodec = 0;
      const std::string k = vm::base::upper(w[1]);
      if (k == "ALL") {
        char line[128];
        int len = 0;
        ZEPPTS(line, len);
        std::string t(line, static_cast<std::size_t>(std::clamp(len, 0, 128)));
        while (!t.empty() && t.back() == ' ') t.pop_back();
        std::replace(t.begin(), t.end(), ' ', ',');
        r = t;
        return 0;
      }
      if (k != "TIME" && k != "CPU" && k != "DIO") return 2;
      ZEPPTV(clock, elapsed, cpu, io, iodec);
      char buf[64];
      if (k == "DIO") std::snprintf(buf, sizeof buf, "%.*f", std::clamp(iodec, 0, 10), io);
      else std::snprintf(buf, sizeof buf, "%.2f", k == "TIME" ? elapsed : cpu);
      r = buf;
      return 0;
    }
    case 26: return none(workspace());
    case 31: return none(z.watch ? std::string(vm::CFStr(zepcmn.m.c.watchfile).trimmed()) : "&OFF");
    case 37: return none(z.datdep > 0 ? std::string(vm::CFStr(zepcmn.m.c.datacmd).trimmed()) : ".FALSE.");
    case 38: {
      if (n > 1) return 2;
      float v[4] = {0, 0, 0, 0};
      zep_menu_extremes(v[0], v[1], v[2], v[3]);
      std::vector<std::string> t;
      for (float f : v) {
        char buf[40];
        vm::CHRDBL(static_cast<double>(f), buf);
        t.emplace_back(vm::CFStr(buf).trimmed());
      }
      r = joined(t);
      return 0;
    }
    case 39: return none(terminal_answer());
    case 41: {
      char x[40], y[40];
      vm::CHRDBL(lastpt.x, x);
      vm::CHRDBL(lastpt.y, y);
      const std::string key = std::to_string(lastpt.key);
      if (n == 1) {
        r = joined({key, std::string(vm::CFStr(x).trimmed()), std::string(vm::CFStr(y).trimmed())});
        return 0;
      }
      if (n > 2) return 3;
      const std::string k = vm::base::upper(w[1]);
      if (k == "X") r = vm::CFStr(x).trimmed();
      else if (k == "Y") r = vm::CFStr(y).trimmed();
      else if (k == "KEY") r = key;
      else return 2;
      return 0;
    }
    case 43: {
      if (n == 1) {
        r = joined({action_text(source.wrnact), action_text(source.erract)});
        return 0;
      }
      if (n > 2) return 3;
      const int k = vm::FNDLST(w[1], "&WARNING&ERROR  ", 8, 2);
      if (k < 1) return 2;
      r = action_text(k == 1 ? source.wrnact : source.erract);
      return 0;
    }
    case 45: {
      if (n > 2) return 3;
      int k = 1;
      if (n == 2) {
        k = vm::FNDLST(w[1],
                       "&ALL          &FUNCTION     &EXPANSION    &REPETITION   &SUPPRESSION  &CONTINUATION "
                       "&SEPARATOR    &SUBSTITUTION ",
                       14, 8);
        if (k < 1) return 2;
      }
      std::vector<std::string> v;
      if (k == 1)
        for (int c = 0; c < 10; ++c) v.push_back(special(c));
      else if (k <= 4) v = {special((k - 2) * 2), special((k - 2) * 2 + 1)};
      else v = {special(k + 1)};
      r = joined(v);
      return 0;
    }
    case 34: return path_answer(1, w, r);
    case 46: return path_answer(2, w, r);
    case 54: return path_answer(3, w, r);
    case 47: {
      if (n > 2) return 3;
      if (n == 2 && vm::base::upper(w[1]) != "MAXIMUM") return 2;
      r = std::to_string(VALSMG(n == 1 ? 1 : 3));
      return 0;
    }
    case 48: {
      static constexpr const char* kModes[] = {"&OFF", "&ON", "&POPUP", "&NOPAGING"};
      return none(kModes[std::clamp<int>(z.fullsc, 0, 3)]);
    }
    case 51: return none(std::to_string(std::max(vm::mesndc(), 0)));
    case 52: return none(or_blank(std::string(vm::CFStr(zepcmn.m.c.station).trimmed())));
    case 57: {
      char f[6];
      vm::MESRDF(f);
      return none(std::string(vm::CFStr(f, 6).trimmed()));
    }
    case 61: return thread_answer(w, r);
    case 65: {
      char os[1024];
      zep_show_os(os);
      return none(std::string(vm::CFStr(os).trimmed()));
    }
    case 63: {
      if (n != 2) return 2;
      static constexpr std::initializer_list<const char*> kWords = {"&VOK", "&ZEP", "&DOMAIN", "&BINDDOMAIN"};
      std::string packed;
      for (const char* k : kWords) {
        std::string e = k;
        e.resize(11, ' ');
        packed += e;
      }
      const int k = vm::FNDLST(w[1], packed, 11, 4);
      if (k < 1) return 2;
      const auto bound = vm::base::i18n_bound();
      if (k == 1) r = on_off(vm::base::i18n_vok_on());
      else if (k == 2) r = on_off(vm::base::i18n_zep_on());
      else if (k == 3) {
        r = "' '";
        for (const auto& [name, place] : bound)
          if (name == vm::base::i18n_domain()) {
            r = vm::base::lower(place + "/" + name);
            break;
          }
      } else {
        std::vector<std::string> v = {std::to_string(bound.size())};
        for (const auto& [name, place] : bound) v.push_back(vm::base::lower(place + "/" + name));
        r = joined(v);
      }
      return 0;
    }
    default: return 1;
  }
}

// The usage lines of SHOW, in their order, for &USAGE and &HELP.
constexpr const char* kUsages[][2] = {
    {"&ABBREVIATIONS", "&ABBREVIATIONS"},
    {"&ZEPPATH", "&ZEPPATH {ALL | NPATH | 1...20}"},
    {"&ATOOL", "&ATOOL {ALL | NPATH | 1...20}"},
    {"&CODEPAGE", "&CODEPAGE"},
    {"&DALINES", "&DALINES {MAXIMUM}"},
    {"&DATA", "&DATA"},
    {"&Date_ForMaT", "&DATE_FORMAT"},
    {"&DFMT", "&DFMT"},
    {"&ECHO", "&ECHO"},
    {"&ENABLE", "&ENABLE"},
    {"&FORMAT", "&FORMAT"},
    {"&FULLSCREEN", "&FULLSCREEN"},
    {"&GETPOINT", "&GETPOINT {KEY | X | Y}"},
    {"&HELP", "&HELP {template}"},
    {"&M", "&M"},
    {"&Menu", "&MENU"},
    {"&MENUPATH", "&MENUPATH {ALL | NPATH | 1...20}"},
    {"&MESSAGES", "&MESSAGES"},
    {"&PT", "&PT {TIME | CPU | DIO | ALL}"},
    {"&SC",
     "&SC {&ALL | &FUNCTION | &EXPANSION | &REPETITION | &SUPPRESSION | &CONTINUATION | &SEPARATOR | "
     "&SUBSTITUTION}"},
    {"&SetChar",
     "&SETCHAR {&ALL | &FUNCTION | &EXPANSION | &REPETITION | &SUPPRESSION | &CONTINUATION | "
     "&SEPARATOR | &SUBSTITUTION}"},
    {"&SEVERITY", "&SEVERITY {&WARN | &ERROR}"},
    {"&STATION", "&STATION"},
    {"&TERMINAL", "&TERMINAL"},
    {"&TEST", "&TEST"},
    {"&THREAD",
     "&THREAD {&SELF | &EXISTS <thread> | &LIST {&ALL | &OTHERS} | &FOCUS <thread> | &POSITION <thread> | "
     "&SIZE <thread> | &MODAL <thread> | &DEPTH | &STACK}"},
    {"&TRANSLATE", "&TRANSLATE <&VOK | &ZEP | &DOMAIN | &BINDDOMAIN>"},
    {"&USAGE", "&USAGE {template}"},
    {"&W", "&W"},
    {"&Watch", "&WATCH"},
    {"&WORKSPACE", "&WORKSPACE"},
    {"PROGRAM", "PROGRAM"},
    {"GRAPHIC", "GRAPHIC"},
    {"PRECISION", "PRECISION"},
    {"VARIABLES", "VARIABLES < LOCAL | GLOBAL | FREE >"},
    {"VERSION", "VERSION"},
    {"PORTINFO", "PORTINFO < NUMBER | port_handle >"},
    {"SCREENSIZE", "SCREENSIZE"},
};

int usage_answer(const std::vector<std::string>& w, std::string& r) {
  if (w.size() > 2) return 3;
  const std::string pattern = w.size() == 2 ? w[1] : std::string("*");
  vm::P23INI();
  for (const auto& u : kUsages) {
    if (vm::CHRMWD(std::string_view(u[0]), pattern) != 0) continue;
    int stop = 0;
    vm::P23WRT(std::string_view(u[1]), static_cast<int>(std::strlen(u[1])), stop);
    if (stop != 0) break;
  }
  vm::P23END();
  r = " ";
  return 0;
}

}  // namespace

void ZEPSHO(vm::CFStr argument, vm::FStr result, const int& capacity, int& length, int& status) {
  length = 0;
  int starts[11], ends[11], count = 0, st = 0;
  vm::CHRTKN(argument, 11, starts, ends, count, st);
  if (st != 0 || count > 10) {
    status = 11;
    return;
  }
  if (count == 0) {
    status = 1;
    return;
  }
  std::vector<std::string> w;
  for (int i = 0; i < count; ++i)
    w.emplace_back(argument.p + starts[i] - 1, static_cast<std::size_t>(ends[i] - starts[i] + 1));
  std::string r;
  const int d = dirpos(w[0]);
  if (d > 0) {
    const int code = zepdir.codes[d - 1];
    if (code == 11 || code == 55) status = usage_answer(w, r);
    else if (code == 66) status = w.size() > 1 ? 2 : (r = zep_code_page_text(), 0);
    else status = directive_answer(code, w, r);
  } else {
    const std::string k = vm::base::upper(w[0]);
    auto none = [&](const std::string& answer) {
      if (w.size() > 1) return 2;
      r = answer;
      return 0;
    };
    if (k == "PROGRAM") {
      status = none(std::string(vm::CFStr(zepcmn.p.program, 32).trimmed()));
    } else if (k == "GRAPHIC") {
      status = none(logical(zepcmn.p.graphics != 0));
    } else if (k == "VARIABLES") {
      if (w.size() < 2) {
        status = 2;
      } else if (w.size() > 2) {
        status = 3;
      } else {
        const std::string which = vm::base::upper(w[1]);
        int c = 0;
        status = 0;
        if (which == "LOCAL") SYMNLC(c);
        else if (which == "GLOBAL") SYMNGL(c);
        else if (which != "FREE") status = 2;
        r = std::to_string(c);
      }
    } else if (k == "VERSION") {
      int major = 0, minor = 0, patch = 0;
      vm::MESREV(major, minor, patch);
      status = none(std::to_string(major) + "," + std::to_string(minor) + "," + std::to_string(patch));
    } else if (k == "SCREENSIZE") {
      status = none(screen_size_answer());
    } else {
      status = 1;
    }
  }
  if (status != 0) return;
  while (!r.empty() && r.back() == ' ') r.pop_back();
  if (static_cast<int>(r.size()) > std::min(capacity, result.n)) {
    status = -1;
    return;
  }
  result.assign(r);
  length = static_cast<int>(r.size());
}

}  // namespace zep
