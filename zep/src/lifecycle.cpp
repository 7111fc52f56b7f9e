#include "zep/lifecycle.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "stack_spill.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/sources.hpp"
#include "threads.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

void set_special(int slot, vm::CFStr text, int n) {
  const int len = std::clamp(n, 0, std::min(16, text.n));
  vm::FStr(zepcmn.m.c.spc[slot], 16).assign(std::string_view(text.p, static_cast<std::size_t>(len)));
  zepcmn.m.w.spclen[slot] = len;
}

std::string special(int slot) {
  return std::string(zepcmn.m.c.spc[slot], static_cast<std::size_t>(std::clamp(zepcmn.m.w.spclen[slot], 0, 16)));
}

void standard_set(bool second) {
  set_special(kFunOpen, std::string_view(second ? "(+" : "["), second ? 2 : 1);
  set_special(kFunClose, std::string_view(second ? "+)" : "]"), second ? 2 : 1);
  set_special(kExpOpen, "{!", 2);
  set_special(kExpClose, "!}", 2);
  set_special(kRepOpen, "(!", 2);
  set_special(kRepClose, "!)", 2);
  set_special(kSuppress, "~", 1);
  set_special(kContinue, "~", 1);
  set_special(kSeparate, ";", 1);
  set_special(kSubstitute, "%", 1);
  zepcmn.m.w.brackets = second ? 0 : 1;
}

void show_pair(const char* tmpl, int a, int b) {
  vm::MESCHR(special(a), std::max(zepcmn.m.w.spclen[a], 0) > 0 ? zepcmn.m.w.spclen[a] : -1);
  if (b >= 0) vm::MESCHR(special(b), std::max(zepcmn.m.w.spclen[b], 0) > 0 ? zepcmn.m.w.spclen[b] : -1);
  vm::INFORM(std::string_view(tmpl));
}

}  // namespace

void ZEPENV(const int& code, vm::CFStr t1, const int& n1, vm::CFStr t2, const int& n2) {
  switch (code) {
    case 0:
      show_pair("Function delimiters    %1% %2%", kFunOpen, kFunClose);
      show_pair("Inline expansion       %1% %2%", kExpOpen, kExpClose);
      show_pair("Command repetition     %1% %2%", kRepOpen, kRepClose);
      show_pair("ZEP suppression        %1%", kSuppress, -1);
      show_pair("Line continuation      %1%", kContinue, -1);
      show_pair("Line separation        %1%", kSeparate, -1);
      show_pair("Variable substitution  %1%", kSubstitute, -1);
      return;
    case 1:
    case 2:
      standard_set(code == 2);
      ZEPSFD();
      return;
    case 3: {
      set_special(kFunOpen, t1, n1);
      set_special(kFunClose, t2, n2);
      const std::string a = special(kFunOpen), b = special(kFunClose);
      zepcmn.m.w.brackets = (a == "[" || a == "]" || b == "[" || b == "]") ? 1 : 0;
      ZEPSFD();
      return;
    }
    case 4:
    case 5: {
      const int slot = code == 4 ? kExpOpen : kRepOpen;
      set_special(slot, t1, n1);
      set_special(slot + 1, t2, n2);
      return;
    }
    case 6:
    case 7:
    case 8:
    case 9: set_special(kSuppress + (code - 6), t1, n1); return;
    default: ZEPMSG(kFatal, "Invalid CODE (ZEPENV)");
  }
}

void ZEPSFD() {
  zep_set_brackets(vm::CFStr(zepcmn.m.c.spc[kFunOpen], 16), zepcmn.m.w.spclen[kFunOpen],
                   vm::CFStr(zepcmn.m.c.spc[kFunClose], 16), zepcmn.m.w.spclen[kFunClose]);
}

void SCNINI() {}

void SMGINI() {
  smgsys.display_class = 1;
  SM2INI();
  PDINI();
  MXINI();
  KYINI();
  FMINI();
}

void SMGEND() {
  SM2END(smgsys.display_class);
  PDQIT();
  MXQIT();
  KYQIT();
  FMQIT();
}

void SRCCLR() {
  std::memset(zepcmn.m.c.line, ' ', sizeof zepcmn.m.c.line);
  zepcmn.m.w.linlen = 0;
}

void ZEPSDR() {
  ZEPENV(1, "", 0, "", 0);
  timer.frozen = 0;
  source.keepopen = 0;
  zepcmn.m.w.rsv56 = 0;
}

void ZEPINI() {
  ZepcmnWords& w = zepcmn.m.w;
  zepcmn.p.initialised = 1;
  char stamp[16];
  vm::OSTIME(stamp, std::span<int, 10>(timer.ostime));
  vm::OSCPU(timer.cpu);
  int dec = 0;
  vm::OSDIO(timer.io, dec);
  spill::MEMINI();
  STKINI();
  strini();
  SYMINI();
  SRCINI();
  SCNINI();
  ZEPDBG(-100);
  w.watch = 0;
  w.watchcmd = 0;
  w.watchxy = 0;
  w.echo = 1;
  w.meson = 1;
  w.msgall = 0;
  w.pton = 0;
  w.ptonce = 0;
  w.abbrev = 0;
  w.fullsc = 0;
  w.pass = 0;
  w.linpnd = 0;
  w.datdep = 0;
  w.termset = 0;
  w.tmpprm = 0;
  w.test = 0;
  w.rtncal = 0;
  w.qatool = 0;
  w.kcache = 1;
  fault.raised = 0;
  fault.stack = 0;
  w.blkdep = 0;
  w.modified = 0;
  w.rdw[2] = 0;
  w.argpnd = 0;
  w.arglen = 0;
  std::memset(zepcmn.m.c.args, ' ', sizeof zepcmn.m.c.args);
  zepcmn.p.tty_push_pending = 0;
  zepcmn.p.tty_push_depth = 0;
  w.seed = 0;
  SMGINI();
  ZEPSDR();
}

void ZEPRLS(const bool& closewatch) {
  SRCSTP();
  SRCQIT();
  SYMFRE();
  strfre();
  source.filstr = 0;
  STKQIT();
  ZEPUCA();
  if (closewatch && zepcmn.m.w.watch) {
    int st = 0;
    vm::MESWAT(1, "", st);
  }
  SMGEND();
}

void ZEPQIT() {
  ZEPRLS(true);
  vm::MESQIT();
  vm::P23QIT();
}

void ZEPRST() {
  vm::MESINI();
  SRCSTP();
  vm::INFORM("/&");
  ZEPMSG(kMessage, "Reinitializing input source and message environment");
  vm::INFORM("/&");
  zepcmn.m.w.watch = 0;
  zepcmn.m.w.watchcmd = 0;
  zepcmn.m.w.watchxy = 0;
  zepcmn.m.w.meson = 1;
  zepcmn.m.w.msgall = 0;
}

void ZEPCLR() {
  zepcmn.m.w.linpnd = 0;
  zepcmn.m.w.rdw[2] = 0;
  source.pending[0] = source.pending[1] = 0;
  STKFRE(source.pendstk[0]);
  STKFRE(source.pendstk[1]);
  if (debug.gen) ZEPMSG(kTrace, "Cleared buffers");
}

void ZEPDBG(const int& code) {
  int module = 0;
  int on = 0;
  if (code == 0) {
    module = kGen;
    on = debug.gen ? 0 : 1;
  } else if (code > 0) {
    module = code;
    on = 1;
  } else {
    module = -code;
    on = 0;
  }
  if (module > 1000) {
    switch (module - 1000) {
      case kStr: strlst(); break;
      case kSrc: SRCDMP("dump"); break;
      case kSym: SYMDMP(); break;
      case kThr: THRDMP(); break;
      default: vm::INFORM("can't dump module");
    }
    return;
  }
  if (word* sw = debug_switch(module)) {
    *sw = on;
    return;
  }
  if (module == 100) {
    for (int m = kGen; m <= kIac; ++m) *debug_switch(m) = on;
    return;
  }
  if (module == 101) {
    static constexpr const char* kNames[] = {"gen %1%", "str %1%", "src %1%", "sym %1%", "stk %1%",
                                             "fun %1%", "thr %1%", "men %1%", "iac %1%"};
    for (int m = kGen; m <= kIac; ++m) {
      vm::MESLOG(*debug_switch(m));
      ZEPMSG(kTrace, std::string_view(kNames[m - 1]));
    }
  }
}

}  // namespace zep
