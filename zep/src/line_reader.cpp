#include <algorithm>
#include <cstring>
#include <string>

#include "fault_stack.hpp"
#include "line_text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/units.hpp"
#include "zep/sources.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

Reader reader;

namespace {

FaultHooks& hooks() {
  static FaultHooks h;
  return h;
}

// The expansion buffer and the repetition list live in the second and third
// line buffers of zepcmn, their lengths in the reader words.
std::string expansion() {
  return std::string(zepcmn.m.c.line2, static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.rdw[0], 0, 1024)));
}
void set_expansion(const std::string& s) {
  vm::FStr(zepcmn.m.c.line2).assign(s);
  zepcmn.m.w.rdw[0] = static_cast<word>(std::min<std::size_t>(s.size(), 1024));
}
std::string replist() {
  return std::string(zepcmn.m.c.line3, static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.rdw[1], 0, 1024)));
}
void set_replist(const std::string& s) {
  vm::FStr(zepcmn.m.c.line3).assign(s);
  zepcmn.m.w.rdw[1] = static_cast<word>(std::min<std::size_t>(s.size(), 1024));
}
word& reppos() { return zepcmn.m.w.rdw[2]; }

std::string short_name() {
  std::string_view n = vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)).trimmed();
  const std::size_t slash = n.rfind('/');
  if (slash != std::string_view::npos) n.remove_prefix(slash + 1);
  return std::string(n);
}

void kind2(const char* tmpl) { ZEPMSG(kError, std::string_view(tmpl)); }

// The symbols of a pair of special-character slots in S: 0 nothing to do,
// 1 both present (P and Q set), -1 an error was reported.
int find_pair(const std::string& s, int open_slot, int close_slot, const char* missing, const char* precedes,
              const char* too_many, std::size_t& p, std::size_t& q) {
  const std::string o = special_char(open_slot), c = special_char(close_slot);
  if (o.empty() || c.empty()) return 0;
  p = s.find(o);
  q = s.find(c);
  if (p == std::string::npos && q == std::string::npos) return 0;
  if (p == std::string::npos || q == std::string::npos) {
    vm::MESCHR(p == std::string::npos ? o : c);
    kind2(missing);
    return -1;
  }
  if (q < p) {
    vm::MESCHR(c);
    vm::MESCHR(o);
    kind2(precedes);
    return -1;
  }
  if (s.find(o, p + o.size()) != std::string::npos) {
    vm::MESCHR(o);
    kind2(too_many);
    return -1;
  }
  if (s.find(c, q + c.size()) != std::string::npos) {
    vm::MESCHR(c);
    kind2(too_many);
    return -1;
  }
  return 1;
}

// Inline expansion of S in place: 0, or -1 after an error.
int inline_expansion(std::string& s) {
  std::size_t p = 0, q = 0;
  const int r = find_pair(s, kExpOpen, kExpClose, "In-line expansion symbol \"%1%\" missing",
                          "In-line expansion symbol \"%1%\" precedes \"%2%\"",
                          "Too many in-line expansion symbols \"%1%\" found", p, q);
  if (r <= 0) return r;
  const std::size_t ol = special_char(kExpOpen).size(), cl = special_char(kExpClose).size();
  std::string list = s.substr(p + ol, q - p - ol);
  if (list.size() > 128) list.resize(128);
  std::size_t from = p;
  std::string prefix, suffix;
  if (p > 0 && s[p - 1] != ' ') {
    std::size_t b = p;
    while (b > 0 && s[b - 1] != ' ') --b;
    prefix = s.substr(b, p - b);
    from = b;
    if (p + ol < s.size() && s[p + ol] == ' ') prefix += ' ';
  }
  std::size_t to = q + cl;  // one past the removed text
  if (to < s.size() && s[to] != ' ') {
    std::size_t e = to;
    while (e < s.size() && s[e] != ' ') ++e;
    suffix = s.substr(to, e - to);
    if (q > 0 && s[q - 1] == ' ') suffix = " " + suffix;
    to = e;
  }
  std::string items;
  std::size_t pos = 0;
  bool first = true;
  for (;;) {
    const std::string_view w = text::next_word(list, pos);
    if (w.empty()) break;
    if (prefix.empty()) items += first ? std::string(w) : " " + std::string(w);
    else items += " " + prefix + std::string(w);
    items += suffix;
    first = false;
  }
  s.replace(from, to - from, items);
  if (s.size() > 1024) {
    kind2("Quoted string too long");
    return -1;
  }
  return 0;
}

// Command repetition: 1 when a repetition starts, 0 nothing, -1 an error.
int command_repetition(std::string& s) {
  std::size_t p = 0, q = 0;
  const int r = find_pair(s, kRepOpen, kRepClose, "Command repetition character \"%1%\" missing",
                          "Command repetition character \"%1%\" precedes \"%2%\"",
                          "Too many command repetition characters \"%1%\" found", p, q);
  if (r <= 0) return r;
  const std::size_t ol = special_char(kRepOpen).size(), cl = special_char(kRepClose).size();
  set_replist(s.substr(p + ol, q - p - ol));
  s.erase(p, q + cl - p);
  set_expansion(s);
  reppos() = static_cast<word>(p + 1);
  reader.rep_scan = 1;
  return 1;
}

// With the commands option the watch file records the commands delivered,
// in place of the lines typed or picked.
void watch_command(const std::string& r) {
  if (!zepcmn.m.w.watch || !zepcmn.m.w.watchcmd || source.encoded) return;
  const std::string rec = r.empty() ? std::string("|><|") : "|> " + r + " <|";
  vm::ECHLIN(rec, static_cast<int>(rec.size()));
}

// Echo and deliver: true when the command went to the caller.
bool deliver(std::string r, vm::FStr out, int& code) {
  code = 0;
  while (!r.empty() && r.back() == ' ') r.pop_back();
  ZEPECO(r.empty() ? std::string(" ") : r);
  if (zepcmn.m.w.datdep != 0) {
    if (zepcmn.m.w.datunt > 0) vm::base::unit_write_line(zepcmn.m.w.datunt, r);
    return false;
  }
  if (zepcmn.m.w.test) {
    ZEPTST(r);
    return false;
  }
  watch_command(r);
  out.assign(r);
  return true;
}

}  // namespace

void set_fault_hooks(const FaultHooks& h) { hooks() = h; }
const FaultHooks& fault_hooks() { return hooks(); }

void FLTTXT(const int& mode, vm::FStr t, int& status) {
  if (mode == 1) {
    t.assign(vm::CFStr(fault.query).view());
    status = 0;
  } else {
    vm::FStr(fault.query).assign(vm::CFStr(t).view());
    fault.status = status;
  }
}

void FLTPNT(const int& mode, int& space, int& device, double& x, double& y, int& key, int& status) {
  if (mode == 1) {
    space = fault.space, device = fault.device, x = fault.x, y = fault.y, key = fault.key, status = fault.status;
  } else {
    fault.space = space, fault.device = device, fault.x = x, fault.y = y, fault.key = key, fault.status = status;
  }
}

void FLTKEY(const int& mode, int& keypad, int& status) {
  if (mode == 1) {
    keypad = fault.keypad;
    status = 0;
  } else {
    fault.keypad = keypad;
    fault.status = status;
  }
}

void RDLINE(vm::FStr line, int& status) {
  int code = 0;
  vm::CMCLOS();
  vm::CMOPEN();
  for (;;) {
    vm::TTDISP();
    switch (code) {
      case 1: {
        char q[1024], a[1024];
        int st = 0;
        FLTTXT(1, q, st);
        std::memset(a, ' ', sizeof a);
        show(a, q, st);
        FLTTXT(2, a, st);
        break;
      }
      case 2: {
        int sp = 0, dev = 0, key = 0, st = 0;
        double x = 0, y = 0;
        FLTPNT(1, sp, dev, x, y, key, st);
        const int graphics = hooks().graphics_input ? hooks().graphics_input() : 0;
        const int digitizer = hooks().digitizer ? hooks().digitizer() : 0;
        if (dev == -12 && digitizer == 0) st = -27;  // no digitizer is configured
        else if (dev == -109 && !graphics) st = -55;
        else if (hooks().locate) hooks().locate(sp, dev, x, y, key, st);
        else st = -55;
        FLTPNT(2, sp, dev, x, y, key, st);
        break;
      }
      case 3: {
        int sp = 0, dev = 0, key = 0, st = 0;
        double x = 0, y = 0;
        FLTPNT(1, sp, dev, x, y, key, st);
        st = 9997;
        if (hooks().push) hooks().push(x, y, key, st);
        FLTPNT(2, sp, dev, x, y, key, st);
        break;
      }
      case 4:
        if (hooks().clear) hooks().clear();
        break;
      case 5: {
        int sp = 0, dev = 0, key = 0, st = 0;
        double x = 0, y = 0;
        FLTPNT(1, sp, dev, x, y, key, st);
        if (hooks().last) hooks().last(x, y, key);
        FLTPNT(2, sp, dev, x, y, key, st);
        break;
      }
      case 6: {
        int keypad = 0, st = -1;  // no digitizer
        if (hooks().digitizer && hooks().digitizer() != 0 && hooks().keypad) {
          hooks().keypad(keypad);
          st = 0;
        }
        FLTKEY(2, keypad, st);
        break;
      }
      default: break;
    }
    ZEPRDX(line, code);
    vm::CMCLOS();
    vm::CMOPEN();
    if (code == 0) break;
  }
  status = 0;
}

void RDLINE2(vm::FStr line, int& status) { RDLINE(line, status); }

void ZEPRDX(vm::FStr line, int& code) {
  bool resume = false;
  if (code != 0) {
    if (fault.state != 101) ZEPMSG(kFatal, "bad fault return");
    if (debug.gen) ZEPMSG(kTrace, "back from a fault (ZEPRDX)");
    faults::take();
    if (fault.state != 102) ZEPMSG(kFatal, "Can't return into fault");
    resume = true;
  } else {
    if (vm::CFStr(zepcmn.p.program).trimmed().empty()) {
      vm::MESWHO(zepcmn.p.program);
      if (vm::CFStr(zepcmn.p.program).trimmed().empty()) vm::FATAL("Uninitialized program name (RDLINE)");
    }
    ZEPSEV();
  }
  ZepcmnWords& w = zepcmn.m.w;
  for (;;) {
    if (reppos() == 0 || resume) {
      ZEPRDL();
      resume = false;
      if (fault.raised) {
        faults::save(101);
        code = fault.code;
        if (debug.gen) {
          ZEPMSG(kTrace, "fault trace:");
          static constexpr const char* kNames[] = {"ZEPRDX", "ZEPRDL", "ZEPFUN", "ZEPDFN", "ZEPDIR", "ADDOEX",
                                                   "ADEND",  "ADGETP", "ADPUSH", "ADFLUS", "ADGETL", "ADDO"};
          // The saved pairs from the top down: each state, then its sub-state.
          const int pairs = STKSIZ(fault.stack) / 2;
          int pos = 0;
          STKSCN(fault.stack, 2, pos);
          for (int k = 0; k < pairs; ++k) {
            int state = 0, substate = 0;
            STKNXT(fault.stack, pos, state);
            STKNXT(fault.stack, pos, substate);
            vm::MESCHR(std::string_view(state >= 101 && state <= 112 ? kNames[state - 101] : ""), 12);
            vm::INFORM("      %1%");
          }
        }
        return;
      }
      std::string cur = text::current_line();
      std::string result;
      if (cur.find_first_not_of(' ') == std::string::npos) {
        w.pass = 0;
      } else if (w.pass) {
        w.pass = 0;
        const std::string sup = special_char(kSuppress);
        const std::size_t at = cur.find(sup);
        result = at == std::string::npos ? cur : cur.substr(at + sup.size());
      } else {
        reppos() = 0;
        if (text::reserve(cur) != 0) cur.clear();
        text::set_current_line(cur);
        std::string exp = cur;
        int r = inline_expansion(exp);
        if (r == 0) r = command_repetition(exp);
        if (r == 1) continue;  // the repetition step below
        if (r == 0) {
          result = exp;
          text::restore(result, 1);
        } else {
          std::string c = cur;
          text::restore(c, 1);
          text::set_current_line(c);
        }
      }
      if (deliver(result, line, code)) return;
      continue;
    }
    // A repetition is running: the next word makes the next command.
    w.modified = 1;
    const std::string list = replist();
    std::size_t pos = static_cast<std::size_t>(std::max<int>(reader.rep_scan - 1, 0));
    const std::string_view next = text::next_word(list, pos);
    reader.rep_scan = static_cast<zep::word>(pos + 1);
    if (!next.empty()) {
      std::string r = expansion();
      const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(reppos() - 1), r.size());
      if (r.empty()) r = std::string(next);
      else r.insert(at, next);
      text::restore(r, 0);
      if (deliver(r, line, code)) return;
      continue;
    }
    reppos() = 0;
    std::string cur = text::current_line();
    text::restore(cur, 1);
    text::set_current_line(cur);
  }
}

void ZEPRDL() {
  int resume_at = 0;
  if (fault.raised) {
    if (fault.state != 102) ZEPMSG(kFatal, "bad fault return");
    if (debug.gen) ZEPMSG(kTrace, "back from a fault (ZEPRDL)");
    faults::take();
    if (fault.state == 103) resume_at = 9;
    else if (fault.state == 105) resume_at = 11;
    else ZEPMSG(kFatal, "Can't return into fault");
  } else {
    reader.noflush = 0;
  }
  ZepcmnWords& w = zepcmn.m.w;
  for (;;) {
    int status = 0;
    bool directive = false;
    bool to_end = false;
    if (resume_at == 0) {
      reader.dirline = 0;
      int st = 0;
      SRCGET(st);
      if (st == -1) {
        status = -1;
        to_end = true;
        std::memcpy(reader.saved, zepcmn.m.c.line, sizeof reader.saved);
        reader.saved_len = w.linlen;
      } else if (st == -2) {
        SRCRTN();
        w.linlen = 0;
        reader.dirline = 1;
        to_end = true;
      } else {
        if (w.linlen == 0) return;
        std::memcpy(reader.saved, zepcmn.m.c.line, sizeof reader.saved);
        reader.saved_len = w.linlen;
        if (debug.gen) {
          std::string shown = text::current_line();
          text::restore(shown, 0);
          vm::MESCHR(shown);
          ZEPMSG(kTrace, std::string_view(shown.empty() ? "Input line    :" : "Input line    : %1%"));
        }
        reader.pass_pos = 0;
        if (w.pass) return;
        std::string cur = text::current_line();
        std::size_t pos = 0;
        const std::string_view first = text::next_word(cur, pos);
        const std::string sup = special_char(kSuppress);
        if (!sup.empty() && first.compare(0, sup.size(), sup) == 0) {
          const std::size_t at = cur.find(sup);
          std::string rest = cur;
          while (!rest.empty() && rest.back() == ' ') rest.pop_back();
          if (at + sup.size() >= rest.size()) {
            text::set_current_line("");
          } else {
            text::restore(cur, 1);
            text::set_current_line(cur);
          }
          reader.pass_pos = static_cast<word>(at + 1);
          w.pass = 1;
          return;
        }
        if (text::reserve(cur) != 0) status = -1;
        text::set_current_line(cur);
        if (status == 0) ZEPTCN(status);
        if (status == 0 && w.abbrev && source.qbrkup) {
          int len = w.linlen;
          ZEPABB(zepcmn.m.c.line, len, status);
          w.linlen = static_cast<word>(len);
        }
        if (status == 0) ZEPVAR(status);
        if (status != 0) to_end = true;
      }
    }
    if (!to_end && resume_at != 11) {
      int st = 0;
      int len = w.linlen;
      zep_expand_line(st, zepcmn.m.c.line, len, 1024);
      w.linlen = static_cast<word>(std::clamp(len, 0, 1024));
      if (fault.raised) {
        faults::save(102);
        return;
      }
      if (st != 0) status = -1;
      if (status == 0) {
        const std::string cur = text::current_line();
        std::size_t pos = 0;
        const std::string_view first = text::next_word(cur, pos);
        directive = !first.empty() && first[0] == '&';
      }
    }
    if (!to_end) {
      reader.noflush = 0;
      if (directive || resume_at == 11) {
        reader.dirline = 1;
        int st = 0;
        ZEPDIR(st);
        if (fault.raised) {
          faults::save(102);
          return;
        }
        status = st;
      } else if (status == 0) {
        std::string cur = text::current_line();
        text::restore(cur, 1);
        text::set_current_line(cur);
      }
    }
    resume_at = 0;
    if (!w.qatool) {
      ZEPIFU();
      ZEPSLU();
    } else {
      w.qatool = 0;
    }
    if (status == -1) {
      if (w.echo != 1 && !source.encoded) {
        std::string shown(reader.saved, static_cast<std::size_t>(std::clamp<int>(reader.saved_len, 0, 1024)));
        text::restore(shown, 0);
        vm::MESCHR(shown);
        vm::INFORM("Line causing error : %1%");
      }
      std::string cur = text::current_line();
      text::restore(cur, 1);
      text::set_current_line(cur);
    } else if (!reader.dirline) {
      if (debug.gen) {
        vm::MESCHR(text::current_line());
        ZEPMSG(kTrace, "Resultant line: %1%");
      }
      return;
    } else if (debug.gen) {
      ZEPECX();
    }
    ZEPSEV();
  }
}

void ZEPSEV() {
  int condition = 0;
  vm::MESSEV(condition);
  const int wa = source.wrnact, ea = source.erract;
  if (debug.gen) {
    ZEPMSG(kTraceIn, "zepsev");
    vm::MESINT(condition);
    vm::MESINT(wa);
    vm::MESINT(ea);
    ZEPMSG(kTrace, "Current severity %1%, Warning(1) action is %2%, Error(2) action is %3%");
  }
  if (condition == 1 || condition == 2) {
    const int action = condition == 1 ? wa : ea;
    const char* name = condition == 1 ? "WARNING" : "ERROR";
    source.err_line = source.fillin;
    std::memcpy(source.err_file, source.filnam, sizeof source.err_file);
    vm::FStr(source.err_thread).assign(current_thread_name());
    source.err_kind = condition;
    if (action == 0) {
      if (debug.gen) {
        vm::MESCHR(std::string_view(name));
        ZEPMSG(kTrace, "Ignoring %1% condition");
      }
      vm::MESSET(0);
    } else if (action == -1) {
      vm::MESSET(0);
      ZEPCLR();
      if (source.filtyp == 2 || source.filtyp == 3) {
        vm::MESCHR(std::string_view(name));
        ZEPMSG(kMessage,
               std::string_view(source.filtyp == 2 ? "Stopping execution of ZEP file due to %1% condition"
                                                   : "Stopping execution of ZEP watch file due to %1% condition"));
        SRCRTN();
        ZEPIFU();
        ZEPSLU();
      }
    } else if (action < -1) {
      ZEPMSG(kFatal, "Invalid ACTION code (ZEPSEV)");
    } else {
      char routine[128];
      int len = 0;
      if (strqln(action) < 0)
        ZEPMSG(kFatal, "Internal error finding &ROUTINE name when error/warning condition raised");
      strget(action, routine, len);
      const std::string rname(routine, static_cast<std::size_t>(std::clamp(len, 0, 128)));
      const int curlno = source.fillin;
      const int filcnu = source.filcnu;
      int st = 0;
      ZEPLOC(20, rname, st);
      if (st != 0) {
        vm::MESCHR(rname);
        vm::MESCHR(std::string_view(name));
        ZEPMSG(kError, "Cannot find routine %1% when executing &SEVERITY handler for condition %2%");
        vm::MESSET(0);
        SRCRTN();
      } else {
        if (debug.gen) {
          vm::MESCHR(rname);
          vm::MESCHR(std::string_view(name));
          ZEPMSG(kTrace, "Transferring control to routine %1% due to %2% condition");
        }
        ZEPDPS();
        blk(kDirtyp) = 3;
        blk(kRtnpos) = filcnu + curlno + 1;
        zepcmn.m.w.rtncal = 1;
        source.qhndlr = 1;
        vm::MESSET(0);
      }
      ZEPCLR();
    }
  }
  if (debug.gen) {
    vm::MESINT(source.fillin);
    vm::MESINT(source.filcnu);
    vm::MESINT(source.fillin + source.filcnu);
    ZEPMSG(kTrace, "fillin: %1%  filcnu: %2%  curlno: %3%");
    ZEPMSG(kTraceOut, "zepsev");
  }
}

namespace {

// The echo goes to the command line while messages are popped up: the
// popup is put back when the echo is done.
class EchoOnCommandLine {
 public:
  EchoOnCommandLine() {
    int window = 0;
    vm::VALMES(3, window);
    if (window != 1) return;
    int st = 0;
    vm::MESPOP(0, 0, 0, 0, 0, st);
    popped_ = true;
  }
  ~EchoOnCommandLine() {
    int st = 0;
    if (popped_) vm::MESPOP(1, 0, 0, 0, 0, st);
  }
  EchoOnCommandLine(const EchoOnCommandLine&) = delete;
  EchoOnCommandLine& operator=(const EchoOnCommandLine&) = delete;

 private:
  bool popped_ = false;
};

}  // namespace

void ZEPECO(vm::CFStr t) {
  const int echo = zepcmn.m.w.echo;
  if (echo == 1 || source.encoded) return;
  const EchoOnCommandLine on_command_line;
  const std::string shown = t.trimmed().empty() ? std::string(" ") : std::string(t.view());
  std::string file = short_name();
  if (source.qbrkup && vm::LENCHR(source.begin_name) > 0) {
    const std::string begin(source.begin_name,
                            static_cast<std::size_t>(static_cast<int>(vm::LENCHR(source.begin_name))));
    if (begin != file) file = begin + "/" + file;
  }
  const std::string thr = current_thread_name();
  if (echo == 2) {
    ZEPDPR();
    vm::MESCHR(thr);
    vm::MESCHR(file);
    vm::MESINT(source.fillin);
    vm::MESCHR(shown);
    vm::INFORM("(%1%, %2%/%3%) %4%");
    return;
  }
  ZepcmnWords& w = zepcmn.m.w;
  if (w.pton || w.ptonce) {
    char timing[128];
    int len = 0;
    ZEPPTS(timing, len);
    vm::PRMSTR(vm::CFStr(timing), std::clamp(len + 1, 0, 128));
    w.ptonce = 0;
  }
  const int uid = thread.current >= 1 && thread.current <= kThreads ? thread.uid[thread.current - 1] : 0;
  if (reader.echo_slot != thread.current || reader.echo_uid != uid || vm::CFStr(reader.echo_file).trimmed() != file) {
    reader.echo_slot = thread.current;
    reader.echo_uid = uid;
    vm::FStr(reader.echo_file).assign(file);
    vm::MESCHR(thr);
    vm::MESCHR(file);
    vm::INFORM("/&(%1%, %2%)/&");
  }
  vm::MESINT(source.fillin);
  vm::MESCHR(shown);
  vm::INFORM("%1,-4%: %2%");
}

void ZEPTST(vm::CFStr t) {
  if (zepcmn.m.w.echo != 1 || source.encoded) return;
  ZEPDPR();
  vm::MESCHR(t.trimmed().empty() ? std::string_view(" ") : t.trimmed());
  vm::INFORM("%1%");
}

void ZEPECX() {
  std::string shown = text::current_line();
  text::restore(shown, 0);
  ZEPECO(shown);
}

void IACLIN(vm::CFStr t, const int& length) {
  const int n = std::clamp(length, 0, std::min(t.n, 1024));
  vm::FStr(reader.iac_line).assign(std::string_view(t.p, static_cast<std::size_t>(n)));
  reader.iac_len = n;
  reader.iac_flag = 1;
}

void ZEPWXY(const double& x, const double& y, const int& key, const int& withkey) {
  if (!zepcmn.m.w.watch || !zepcmn.m.w.watchxy || source.encoded) return;
  vm::MESDBL(x);
  vm::MESDBL(y);
  if (withkey != 0) vm::MESINT(key);
  char record[256];
  int length = 0;
  vm::MESFUL(std::string_view(withkey != 0 ? "|>* %3% %1% %2% *<|" : "|>* %1% %2% *<|"), record, length);
  vm::ECHLIN(record, std::clamp(length, 1, static_cast<int>(sizeof record)));
}

void ZEPWTX(vm::CFStr t) {
  if (!zepcmn.m.w.watch || !zepcmn.m.w.watchxy || source.encoded) return;
  vm::ECHBAK();
  const std::string rec = "|>* " + std::string(t.trimmed()) + " *<|";
  vm::ECHLIN(rec, static_cast<int>(rec.size()));
}

}  // namespace zep
