#include "zep/registration.hpp"

#include "file_channels.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/entry.hpp"
#include "driver/pump.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/showbuf.hpp"
#include "vmbase/text.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/zepentry.hpp"
#include "zep/sources.hpp"
#include "threads.hpp"
#include "functions.hpp"
#include "zep/iaclink.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/choosers.hpp"
#include "zep/strpool.hpp"
#include "zep/reports.hpp"
#include "screen.hpp"
#include "zep/services.hpp"
#include "zep/state_transfer.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

std::string_view field(const char* p, int len, int width) {
  return std::string_view(p, static_cast<std::size_t>(std::clamp(len, 0, width)));
}

// The window system's message pump and its last key (code + 48, 0 when no
// key waits), for the base library's waits.
void message_pump() { wsys::PumpMessages(); }
int key_stroke() {
  int key = 0, flag = 0;
  return wsys::GetXKeyStroke(key, flag) == 1 ? key : 0;
}
int linked() { return iac_linked(); }
void unlink() {
  if (iac_hooks().end_link) iac_hooks().end_link();
}
void smgtxi(const int (&v)[5], int& status) { SMGTXI(v, status); }
int valsmg(const int& code) { return VALSMG(code); }
void smgfil(vm::CFStr file, const int& unit, const int& window, int& status) {
  zep::SMGFIL(file, unit, window, status);
}
void smgtxt(vm::CFStr text, int& status) { SMGTXT(text, status); }
void smgchk(const int& l, const int& w, const int& r, const int& c, int& st) { SMGCHK(l, w, r, c, st); }
void zepsnd(const int& force) { ZEPSND(force); }
void rdline(vm::FStr l, int& s) { zep::RDLINE(l, s); }
void rdline2(vm::FStr l, int& s) { zep::RDLINE2(l, s); }

}  // namespace

void ZEPREG(int& status) {
  vm::CallTable& t = vm::BASE_Call();
  // The fixed order of the slots.
  t.set<vm::RdlineFn>(vm::kRdlineSlot, &rdline);
  t.set<vm::RdlineFn>(vm::kRdline2Slot, &rdline2);
  t.set<vm::ZepprmFn>(vm::kZepprmSlot, &ZEPPRM);
  t.set<vm::TextFn>(vm::kZepstuSlot, &ZEPSTU);
  t.set<vm::TextFn>(vm::kZeplinSlot, &ZEPLIN);
  t.set<vm::ZepatlFn>(vm::kZepatlSlot, &ZEPATL);
  t.set<vm::VoidFn>(vm::kZepchkSlot, &ZEPCHK);
  t.set<vm::VoidFn>(vm::kZepttdSlot, &ZEPTTD);
  t.set<vm::VoidFn>(vm::kZepttxSlot, &ZEPTTX);
  t.set<vm::VoidFn>(vm::kZepnttSlot, &ZEPNTT);
  t.set<vm::VoidFn>(vm::kZepqitSlot, &ZEPQIT);
  t.set<vm::VoidFn>(vm::kZepiniSlot, &ZEPINI);
  t.set<vm::VoidFn>(vm::kZepdprSlot, &ZEPDPR);
  t.set<vm::TextFn>(vm::kZepprgSlot, &ZEPPRG);
  t.set<vm::ZepgprFn>(vm::kZepgprSlot, &ZEPGPR);
  t.set<vm::ZeplatFn>(vm::kZeplatSlot, &ZEPLAT);
  t.set<vm::TextFn>(vm::kZepsprSlot, &ZEPSPR);
  t.set<vm::VoidFn>(vm::kZeprprSlot, &ZEPRPR);
  t.set<vm::ZepeofFn>(vm::kZepeofSlot, &ZEPEOF);
  t.set<vm::SrcfnsFn>(vm::kSrcfnsSlot, &SRCFNS);
  t.set<vm::ThrsmgFn>(vm::kThrsmgSlot, &THRSMG);
  t.set<vm::ZepfilFn>(vm::kZepfilSlot, &ZEPFIL);
  t.set<vm::ZepchsFn>(vm::kZepchsSlot, &ZEPCHS);
  t.set<vm::ZepsndFn>(vm::kZepsndSlot, &zepsnd);
  t.set<vm::ZeprcvFn>(vm::kZeprcvSlot, &ZEPRCV);
  t.set<vm::RppgetFn>(vm::kRppgetSlot, &RPPGET);
  t.set<vm::VoidFn>(vm::kZeprstSlot, &ZEPRST);
  t.set<vm::VoidFn>(vm::kZepmooSlot, &ZEPMOO);
  t.set<vm::LevelFn>(vm::kZepmofSlot, &ZEPMOF);
  t.set<vm::SmgrstFn>(vm::kSmgrstSlot, &SMGRST);
  t.set<vm::SmgfilFn>(vm::kSmgfilSlot, &smgfil);
  t.set<vm::TextStatusFn>(vm::kSmgtxtSlot, &smgtxt);
  t.set<vm::VoidFn>(vm::kSmgtxeSlot, &SMGTXE);
  t.set<vm::VoidFn>(vm::kSmghihSlot, &SMGHIH);
  t.set<vm::VoidFn>(vm::kSmglowSlot, &SMGLOW);
  t.set<vm::SmgweeFn>(vm::kSmgweeSlot, &SMGWEE);
  t.set<vm::SmgbigFn>(vm::kSmgbigSlot, &SMGBIG);
  t.set<vm::SmgtxiFn>(vm::kSmgtxiSlot, &smgtxi);
  t.set<vm::ValsmgFn>(vm::kValsmgSlot, &valsmg);
  t.set<vm::SmgchkFn>(vm::kSmgchkSlot, &smgchk);
  t.set<vm::VoidFn>(vm::kZependSlot, &ZEPEND);
  t.set<vm::VoidFn>(vm::kZepttySlot, &ZEPTTY);
  t.set<vm::ValsmgFn>(vm::kZepintSlot, &ZEPINT);
  t.set<vm::ValsmgFn>(vm::kZeplogSlot, &ZEPLOG);
  t.set<vm::FunqryFn>(vm::kFunqrySlot, &FUNQRY);
  t.set<vm::StrlistFn>(vm::kStrlistSlot, &zep_strlist_getC);
  t.set<vm::VoidFn>(vm::kStrfreeSlot, &zep_strlist_clear);
  t.set<vm::PauseFn>(vm::kPauseSlot, &zep_timed_pause);
  t.set<vm::VoidFn>(vm::kPumpSlot, &message_pump);
  t.set<vm::IntFn>(vm::kKeystrokeSlot, &key_stroke);
  t.set<vm::IntFn>(vm::kLinkedSlot, &linked);
  t.set<vm::VoidFn>(vm::kUnlinkSlot, &unlink);
  t.set<vm::TextFn>(vm::kZepwtxSlot, &ZEPWTX);
  // The file channels that the base library exports to other programs.
  zep_register_file_channels();
  status = 0;
}

void ZEPPRM(vm::CFStr prompt) {
  const int n = vm::LENCHR(prompt);
  if (n > 0) vm::FStr(zepcmn.p.prompt).assign(prompt.trimmed());
  zepcmn.p.prompt_len = std::min(n, 128);
}

void ZEPSPR(vm::CFStr prompt) {
  std::memcpy(zepcmn.p.saved_prompt, zepcmn.p.prompt, sizeof zepcmn.p.prompt);
  zepcmn.p.saved_prompt_len = zepcmn.p.prompt_len;
  zepcmn.m.w.tmpprm = 1;
  zepcmn.p.prompt_len = std::min(prompt.n, 128);
  if (prompt.n > 0) vm::FStr(zepcmn.p.prompt).assign(prompt.view());
}

void ZEPRPR() {
  std::memcpy(zepcmn.p.prompt, zepcmn.p.saved_prompt, sizeof zepcmn.p.prompt);
  zepcmn.p.prompt_len = zepcmn.p.saved_prompt_len;
  zepcmn.m.w.tmpprm = 0;
}

void ZEPDPR() {
  // Long enough for the timing line, the whole prompt and both markers.
  std::string t;
  ZepcmnWords& w = zepcmn.m.w;
  if (w.pton || w.ptonce) {
    char timing[128];
    int len = 0;
    ZEPPTS(timing, len);
    t.assign(timing, static_cast<std::size_t>(std::clamp(len, 0, 128)));
    t += ' ';
  }
  const int p = std::clamp(zepcmn.p.prompt_len, 0, 128);
  t.append(zepcmn.p.prompt, static_cast<std::size_t>(p));
  t += ": ";
  if (w.tmpprm) t.resize(t.size() - 2);
  if (w.datdep != 0) t = "(&DATA) " + t;
  else if (w.test) t = "(&TEST) " + t;
  if (!t.empty()) vm::PRMSTR(t, static_cast<int>(t.size()));
  w.ptonce = 0;
}

void ZEPPRG(vm::CFStr name) { vm::FStr(zepcmn.p.program).assign(name.view()); }
void ZEPGPR(vm::FStr name) { name.assign(vm::CFStr(zepcmn.p.program).view()); }

void ZEPEOF(vm::CFStr text) {
  vm::FStr(zepcmn.p.eof_text).assign(text.view());
  zepcmn.p.eof_len = std::min(vm::LENCHR(text), 128);
}

void ZEPTTD() {
  if (!zepcmn.p.tty_push_pending) return;
  if (debug.gen) ZEPMSG(kTrace, "pushing TTY (ZEPTTD)");
  SRCTTY();
  zepcmn.p.tty_push_depth = source.depth;
}

void ZEPTTX() {
  if (!zepcmn.p.tty_push_pending) return;
  zepcmn.p.tty_push_pending = 0;
  if (source.depth == zepcmn.p.tty_push_depth && source.filtyp == 1) {
    if (debug.gen) ZEPMSG(kTrace, "popping TTY (ZEPTTX)");
    SRCRTN();
    zepcmn.p.tty_push_depth = 0;
  } else if (debug.gen) {
    ZEPMSG(kTrace, "not popping TTY (ZEPTTX)");
  }
}

void ZEPNTT() { source.notty = 1; }
void ZEPTTY() { SRCTTY(); }
void ZEPEND() { SRCRTN(); }

void ZEPFIL(vm::CFStr file, vm::CFStr args, int& status) { SRCFIL(file, args, status); }

void ZEPLIN(vm::CFStr line) {
  SRCCSH();
  int st = 0;
  SRCWRC(line, vm::LENCHR(line), st);
  if (st != 0) ZEPMSG(kError, "Command cache full");
}

void ZEPSTU(vm::CFStr file) {
  char found[128];
  SRCFND(found, file, 4);
  if (vm::CFStr(found).trimmed().empty()) return;
  int st = 0;
  SRCFIL(found, "", st);
  if (st != 0) {
    vm::MESCHR(vm::CFStr(found).trimmed());
    ZEPMSG(kWarning, "Unable to read ZEP startup file %1%");
  }
}

void ZEPATL(vm::CFStr command, int& status) {
  std::string c(command.trimmed());
  const std::size_t lead = c.find_first_not_of(' ');
  c = lead == std::string::npos ? "" : c.substr(lead);
  if (c.size() > 1024) c.resize(1024);
  const std::size_t blank = c.find(' ');
  const std::string w = c.substr(0, blank);
  char dir[128];
  vm::EDIR(w, dir);
  status = -1;
  if (!vm::CFStr(dir).trimmed().empty()) return;
  char found[128];
  SRCFND(found, w, 3);
  const std::string f(vm::CFStr(found).trimmed());
  if (!f.empty()) {
    std::string line = "&RUN " + f;
    if (blank != std::string::npos) line += c.substr(blank);
    if (line.size() <= 1024) {
      vm::FStr(zepcmn.m.c.line).assign(line);
      zepcmn.m.w.linlen = static_cast<word>(line.size());
      zepcmn.m.w.linpnd = 1;
      zepcmn.m.w.qatool = 1;
      status = 0;
    }
  }
  if (debug.gen) {
    if (status == 0) vm::MESCHR(f);
    ZEPMSG(kTrace, std::string_view(status == 0 ? "found in ATOOL: %1%" : "NOT found in ATOOL, or could not be run"));
  }
  // The tool's own commands are recorded as it runs: the command that
  // started it is not kept as well.
  if (status == 0 && zepcmn.m.w.watch && zepcmn.m.w.watchcmd) vm::ECHBAK();
}

void ZEPLAT(vm::CFStr prefix, const int& n) {
  // The patterns: the first N characters of PREFIX, when N is not 0, before
  // "*.ZEP" and "*.EAF", at most 32 characters each.
  const std::string head =
      n != 0 ? std::string(prefix.view().substr(0, static_cast<std::size_t>(std::clamp(n, 0, prefix.n))))
             : std::string();
  std::string patterns[2] = {head + "*.ZEP", head + "*.EAF"};
  for (std::string& p : patterns)
    if (p.size() > 32) p.resize(32);
  const std::string program = vm::base::lower(vm::meswho());
  const word* paths = source.paths[2];  // the tool directories
  for (int i = 1; i <= std::clamp(paths[0], 0, kPathMax); ++i) {
    std::string text(static_cast<std::size_t>(std::max(strqln(paths[i]), 0)), ' ');
    int got = 0;
    if (!text.empty()) strget(paths[i], vm::FStr(text.data(), static_cast<int>(text.size())), got);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    char sub[vm::kPathWidth];
    int st = 0;
    vm::ESUB(text, program, sub, st);
    const std::string dir = vm::base::lower(st == 0 ? vm::CFStr(sub).str() : text);
    chooser_list_reset();
    vm::MESOFF(2);
    int count = 0, width = 0, lst = 0;
    FUNLFI(patterns[0], dir, 1, 0, count, width, lst);
    FUNLFI(patterns[1], dir, 1, 0, count, width, lst);
    vm::MESOFF(zepcmn.m.w.msgall ? 1 : 0);
    bool stopped = false;
    const auto write = [&stopped](std::string_view line) {
      int stop = 0;
      vm::P23WRT(vm::CFStr(line), static_cast<int>(line.size()), stop);
      if (stop != 0) stopped = true;
      return !stopped;
    };
    if (funget.count > 0) {
      int sst = 0;
      FUNSORTLIST(sst);
      if (write(" ") && write("ATOOL directory " + dir)) {
        const int total = funget.count;
        for (int k = 1; k <= total && !stopped; k += 4) {
          for (int j = 0; j < 4; ++j) {
            const std::string name = k + j <= total ? chooser_entry(k + j) : std::string(" ");
            vm::MESCHR(name, static_cast<int>(name.size()));
          }
          char line[80];
          vm::MESSUB("%1,19% %2,19% %3,19% %4,19%", line);
          write(std::string_view(line, sizeof line));
        }
      }
    }
    vm::SHWFRE();
    if (stopped) return;
  }
}

void SRCFNS(vm::CFStr name, const int& kind, vm::FStr result) { SRCFND(result, name, kind); }

void ZEPCHK() { putget.menu_active = (source.qalpha || source.qmenu) ? 1 : 0; }

int SMGRST() { return vm::CFStr(smgsys.device).trimmed().empty() ? 1 : 0; }

void ZEPMOF(const int& level) { vm::MESOFF(level); }
void ZEPMOO() {
  if (zepcmn.m.w.msgall) vm::MESOFF(1);
  else vm::MESON();
}
void ZEPMON() {
  if (zepcmn.m.w.msgall) vm::MESON();
}

namespace {
bool known_number(int n, int& value) {
  const ZepcmnWords& w = zepcmn.m.w;
  switch (n) {
    case 1001: value = source.depth; return true;
    case 1002: value = source.fillin; return true;
    case 1003: value = source.filtyp; return true;
    case 1004: value = source.fillun; return true;
    case 1005: value = source.filnam_len; return true;
    case 1006: value = w.fullsc; return true;
    case 6001: value = 1; return true;
    case 6002: value = 128; return true;
    default: return false;
  }
}
bool known_logical(int n, int& value) {
  const ZepcmnWords& w = zepcmn.m.w;
  switch (n) {
    case 2001: value = debug.gen != 0; return true;
    case 2002: value = w.echo != 1; return true;
    case 2003: value = w.watch != 0; return true;
    case 2004: value = w.meson != 0; return true;
    case 2005: value = w.pton != 0; return true;
    case 2006: value = w.abbrev != 0; return true;
    case 2007: value = w.fullsc != 0; return true;
    case 2008: value = w.tmpprm != 0; return true;
    default: return false;
  }
}
}  // namespace

int ZEPINT(const int& number) {
  int v = 0;
  if (!known_number(number, v)) vm::FATAL("Invalid VARNUM(ZEP_ZEPINT)");
  return v;
}

int ZEPLOG(const int& number) {
  int v = 0;
  if (!known_logical(number, v)) vm::FATAL("Invalid VARNUM (ZEP_ZEPLOG)");
  return v;
}

void ZEPCHR(const int& number, vm::FStr text) {
  switch (number) {
    case 5001: text.assign(field(zepcmn.m.c.spc[kContinue], 16, 16)); return;
    case 5002: text.assign(field(source.filnam, 128, 128)); return;
    case 5003: text.assign(field(zepcmn.p.prompt, zepcmn.p.prompt_len, 128)); return;
    case 5004: text.assign(field(zepcmn.m.c.watchfile, 128, 128)); return;
    case 5005: text.assign(" "); return;  // the macro-file search path is empty
    case 5006: text.assign(field(zepcmn.p.eof_text, 128, 128)); return;
    case 5007: text.assign(field(zepcmn.m.c.spc[kFunOpen], 16, 16)); return;
    case 5008: text.assign(field(zepcmn.m.c.spc[kFunClose], 16, 16)); return;
    case 5009: text.assign(zepcmn.m.w.termset ? "1" : "0"); return;
    default: vm::FATAL("Invalid VARNUM (ZEPCHR)");
  }
}

void ZEPCHS(const int& number, vm::FStr text) {
  char buf[128];
  ZEPCHR(number, buf);
  text.assign(vm::CFStr(buf).view());
}

void ZEPIN2(const int& number, int& value) { value = ZEPINT(number); }
void ZEPLO2(const int& number, int& value) { value = ZEPLOG(number); }

void ZEPINF(const int& number, int& value) {
  if (number == 1) value = source.filtyp;
  else if (number == 2) value = source.depth;
  else if (number == 3) value = 1;
}

void ZEPGRA() { zepcmn.p.graphics = 1; }
void ZEPOFF() { zepcmn.m.w.pass = 1; }

void ZEPSVR(vm::CFStr name, vm::CFStr value) {
  const int n = vm::LENCHR(value);
  SYMSET(name, value, n);
  if (debug.gen) {
    vm::MESCHR(name, 32);
    vm::MESCHR(value.trimmed());
    ZEPMSG(kTrace, "setting variable %1,32% value %2%");
  }
}

void show(vm::FStr answer, vm::CFStr keyword, int& status) {
  std::string k(keyword.trimmed());
  for (char& ch : k)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (k == "PIZZA") {
    answer.assign("'double cheese', with olives, mushrooms, and tomatoes");
    status = 0;
  } else {
    status = 1;
  }
}

void SHOWS(vm::CFStr keyword, vm::FStr answer, int& status) {
  char buf[1024];
  std::memset(buf, ' ', sizeof buf);
  show(buf, keyword, status);
  if (status == 0) answer.assign(vm::CFStr(buf).view());
}

}  // namespace zep
