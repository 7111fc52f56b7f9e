#include "zep/sources.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "text_files.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "zep/encoded.hpp"
#include "zep/kunits.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "threads.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

bool is_file_source(int type) { return type == 2 || type == 3; }
bool is_screen_menu(int type) { return (type >= 21 && type <= 24) || (type >= 27 && type <= 29); }
bool is_tablet_menu(int type) { return type == 11 || type == 12; }

void trace(int kind, const char* text) {
  if (debug.src) ZEPMSG(kind, std::string_view(text));
}

std::string pool_text(int handle) {
  const int n = strqln(handle);
  std::string s(static_cast<std::size_t>(std::max(n, 0)), ' ');
  int got = 0;
  if (n > 0) strget(handle, vm::FStr(s.data(), n), got);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

int pool_new(std::string_view text) { return strmak(text, static_cast<int>(text.size())); }

std::string filnam() { return std::string(vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)).trimmed()); }

void set_names(std::string_view name) {
  vm::FStr(source.filnam).assign(name);
  source.filnam_len = std::min(128, static_cast<int>(name.size()));
  vm::EFILE(vm::CFStr(source.filnam, source.filnam_len), source.short_name);
}

int pop(int& stk) {
  int v = 0;
  if (stk != 0) STKPOP(stk, v);
  return v;
}

word float_word(float f) { return std::bit_cast<word>(f); }
float word_float(word w) { return std::bit_cast<float>(w); }

// Closes the unit of the current macro or watch file.
void close_unit() {
  if (source.fillun == -1) return;
  if (source.qkache) KCLOSE(source.fillun);
  else files::close(source.fillun);
  source.fillun = -1;
}

// Reads a line of an ordinary unit; false at the end.
bool skip_line(int unit) {
  std::string line;
  return files::read_line(unit, line);
}

void reset_to_terminal(const char* tmpl) {
  vm::MESCHR(filnam());
  vm::MESCHR(std::string_view(source.filtyp == 2 ? "ZEP" : "watch"));
  ZEPMSG(kError, std::string_view(tmpl));
  ZEPMSG(kWarning, "Resetting ZEP input source to &TTY");
  SRCSTP();
}

int cache_count() {
  if (source.cache_low == 0) return 0;
  const int n = source.cache_high - source.cache_low + 1;
  return n > 0 ? n : n + kCacheLines;
}

}  // namespace

// ---- start and end ----------------------------------------------------------

void SRCDFT() {
  source.qalpha = 0;
  source.qmenu = 0;
  source.menuid = 0;
  source.fillin = 0;
  source.filcnu = 0;
  source.fillun = -1;
  source.qkache = 0;
  source.qhndlr = 0;
  source.wrnact = 0;
  source.erract = -1;
  source.qbrkup = 0;
  source.numlin = 0;
  STKFRE(source.blstk);
  STKFRE(source.elstk);
}

void SRCINI() {
  source.history[0] = source.history[1] = 0;
  source.cache_low = source.cache_high = 0;
  for (auto& p : source.paths) p[0] = 0;
  int st = 0;
  SRCPTH(3, "", st);
  SRCPTH(4, "", st);
  SRCDFT();
  THRINI();
  THRTTY();
  source.pendstk[0] = source.pendstk[1] = 0;
  source.pendflag = 0;
}

void SRCQIT() {
  STKFRE(source.srcstk);
  STKFRE(source.lclstk);
  STKFRE(source.pendstk[0]);
  STKFRE(source.pendstk[1]);
}

// ---- push and pop -----------------------------------------------------------

void SRCPSH() {
  trace(kTraceIn, "srcpsh");
  source.depth += 1;
  if (source.depth == 1) {
    trace(kTraceOut, "srcpsh - nothing to push");
    return;
  }
  SRCSPS();
  source.dirstk = 0;
  zepcmn.m.w.block[0] = 0;
  zepcmn.m.w.rtncal = 0;
  SRCDFT();
  source.lineread = 1;
  trace(kTraceOut, "srcpsh");
}

void SRCSPS() {
  if (debug.src) {
    ZEPMSG(kTraceIn, "srcsps");
    SRCDMP("saving");
  }
  if (!source.keepopen && source.fillun != -1 && !source.qkache && is_file_source(source.filtyp)) {
    if (debug.src) {
      vm::MESCHR(filnam());
      ZEPMSG(kTrace, "closing %1%");
    }
    SRCCA();
  }
  for (int v : {source.filtyp, source.fillun, source.fillin, source.filcnu, source.filstr, source.encoded,
                source.qkache, source.menuid, source.mendep})
    STKPSH(source.srcstk, v);
  for (int v : {source.erract, source.wrnact, source.qhndlr}) STKPSH(source.sevstk, v);
  if (source.qalpha) {
    STKPSH(source.menstk, source.mentyp);
    for (int v : source.posary) STKPSH(source.menstk, v);
    for (int v : source.sizary) STKPSH(source.menstk, v);
    STKPSH(source.menstk, pool_new(vm::CFStr(source.mnothr).trimmed()));
    STKPSH(source.menstk, pool_new(vm::CFStr(source.stripe).trimmed()));
    STKPSH(source.menstk, pool_new(vm::CFStr(source.pinact).trimmed()));
  } else if (source.qmenu) {
    for (float f : source.dmenxy) STKPSH(source.menstk, float_word(f));
  }
  if (source.qbrkup && source.blstk == 0) {
    source.qbrkup = 0;
    source.fillin += source.filcnu;
    source.filcnu = 0;
  }
  if (source.qbrkup) {
    STKPSH(source.linstk, pool_new(vm::CFStr(source.begin_name).trimmed()));
    int next = 1;
    STKTOP(source.blstk, next);
    const int upto = std::clamp(next - 1, 0, static_cast<int>(sizeof source.inplin));
    std::memset(source.inplin, ' ', static_cast<std::size_t>(upto));
    int st = 0;
    ZEPRRV(source.inplin, 1024, source.leninp, 1024, 0, st);
    STKPSH(source.linstk, strmak(vm::CFStr(source.inplin, 1024), std::clamp(source.leninp, 0, 1024)));
  }
  for (int v : {source.qbrkup, source.blstk, source.elstk, source.numlin}) STKPSH(source.linstk, v);
  source.blstk = 0;
  source.elstk = 0;
  int ctx = 0;
  SYMCTX(ctx);
  STKPSH(source.lclstk, ctx);
  ZEPDPS();
  STKPSH(source.dsstk, source.dirstk);
  if (source.filtyp == 2) STKPSH(source.dsstk, zepcmn.m.w.qatool);
  source.filstr = 0;
  source.fillun = -1;
  source.encoded = 0;
  trace(kTraceOut, "srcsps");
}

void SRCPOP(const int&) {
  trace(kTraceIn, "srcpop");
  if (source.depth <= 1) {
    // The terminal is the thread's last source: the thread ends.
    THRKIL(0);
    if (thread.current == 0) THRFND();
    trace(kTraceOut, "srcpop");
    return;
  }
  SRCRLS(1);
  source.depth -= 1;
  SRCSPP();
  SRCRST(1);
  THRTYP(source.filtyp, source.menuid);
  trace(kTraceOut, "srcpop");
}

void SRCRLS(const int& flag) {
  if (debug.src) {
    ZEPMSG(kTraceIn, "srcrls");
    SRCDMP("releasing");
  }
  if (debug.gen) {
    vm::MESCHR(std::string_view(source_type_name(source.filtyp)));
    vm::MESCHR(filnam());
    ZEPMSG(kTrace, "Exiting from %1% %2%");
  }
  const bool owns = source.depth >= source.mendep && source.shown_depth <= source.mendep;
  if (source.filstr > 0) strrel(source.filstr);
  source.filstr = 0;
  if (is_file_source(source.filtyp) && source.fillun != -1) {
    close_unit();
  } else if (source.qalpha && owns && source.menuid) {
    SMGMNE(source.menuid, flag);
    source.menuid = 0;
  }
  STKFRE(source.dirstk);
  if (source.filtyp == 30) SRCCLC();
  SYMLOC(-2);
  if (source.wrnact > 0) strrel(source.wrnact);
  if (source.erract > 0) strrel(source.erract);
  source.wrnact = 0;
  source.erract = -1;
  if (debug.src) ZEPMSG(kTraceOut, "srcrls");
}

void SRCSPP() {
  if (debug.src) {
    ZEPMSG(kTraceIn, "srcspp");
    SRCDMP("before");
  }
  source.mendep = pop(source.srcstk);
  source.menuid = pop(source.srcstk);
  source.qkache = pop(source.srcstk);
  source.encoded = pop(source.srcstk);
  source.filstr = pop(source.srcstk);
  source.filcnu = pop(source.srcstk);
  source.fillin = pop(source.srcstk);
  source.fillun = pop(source.srcstk);
  source.filtyp = pop(source.srcstk);
  source.qmenu = is_tablet_menu(source.filtyp) ? 1 : 0;
  source.qalpha = is_screen_menu(source.filtyp) ? 1 : 0;
  source.qhndlr = pop(source.sevstk);
  source.wrnact = pop(source.sevstk);
  source.erract = pop(source.sevstk);
  if (source.qalpha) {
    for (char* f : {source.pinact, source.stripe, source.mnothr}) {
      const int h = pop(source.menstk);
      const std::string t = pool_text(h);
      vm::FStr(f, f == source.pinact ? 1024 : 128).assign(t);
      strrel(h);
    }
    for (int i = 2; i >= 0; --i) source.sizary[i] = pop(source.menstk);
    for (int i = 6; i >= 0; --i) source.posary[i] = pop(source.menstk);
    source.mentyp = pop(source.menstk);
  } else if (source.qmenu) {
    for (int i = 3; i >= 0; --i) source.dmenxy[i] = word_float(pop(source.menstk));
  }
  if (source.blstk != 0) {
    // The source left still hands out pieces of its line: they stay, and
    // the line that was saved is dropped.
    pop(source.linstk);
    int saved_el = pop(source.linstk);
    if (saved_el != 0) ZEPMSG(kWarning, "skipping extra commands between separators");
    STKFRE(saved_el);
    int saved_bl = pop(source.linstk);
    STKFRE(saved_bl);
    if (pop(source.linstk)) {
      strrel(pop(source.linstk));
      strrel(pop(source.linstk));
    }
  } else {
    STKFRE(source.blstk);
    STKFRE(source.elstk);
    source.numlin = pop(source.linstk);
    source.elstk = pop(source.linstk);
    source.blstk = pop(source.linstk);
    source.qbrkup = pop(source.linstk);
    if (source.qbrkup) {
      int h = pop(source.linstk);
      std::memset(source.inplin, ' ', sizeof source.inplin);
      strget(h, source.inplin, source.leninp);
      strrel(h);
      int st = 0;
      ZEPCRV(source.inplin, source.leninp, 1, st);
      h = pop(source.linstk);
      vm::FStr(source.begin_name).assign(pool_text(h));
      strrel(h);
    }
  }
  SYMLOC(pop(source.lclstk));
  if (source.filtyp == 2) zepcmn.m.w.qatool = pop(source.dsstk);
  source.dirstk = pop(source.dsstk);
  ZEPDPP();
  if (debug.src) {
    SRCDMP("after");
    ZEPMSG(kTraceOut, "srcspp");
  }
}

void SRCRST(const int& reopen) {
  trace(kTrace, "srcrst");
  set_names(pool_text(source.filstr));
  if (!source.qalpha) {
    if (reopen && is_file_source(source.filtyp)) {
      if (debug.src) {
        vm::MESCHR(filnam());
        ZEPMSG(kTrace, "reopening %1%");
      }
      SRCROP();
    }
  } else if (source.depth < source.shown_depth) {
    ZepcmnWords& w = zepcmn.m.w;
    if (w.evl[0]) {
      SMGMNE(w.evl[1], 1);
      w.evl[0] = 0;
    }
    if (reopen) {
      int st = 0;
      SMGMNA(source.posary, source.sizary, source.stripe, st);
      if (st == 0) SMGMNI(source.menuid, filnam(), current_thread_name(), source.filtyp - 20, st);
      if (st != 0) {
        vm::MESCHR(filnam());
        ZEPMSG(kError, "Unable to re-initialize menu %1%");
      }
      source.shown_depth = source.depth;
    }
  }
  source.lineread = 1;
  trace(kTrace, "srcrst ------");
}

// ---- sources started here ---------------------------------------------------

void src_set_names(std::string_view name) { set_names(name); }

void SRCFIL(vm::CFStr name, vm::CFStr args, int& status) {
  status = -1;
  trace(kTraceIn, "srcfil");
  char found[128];
  SRCFND(found, name, 1);
  const std::string path(vm::CFStr(found).trimmed());
  if (path.empty()) {
    trace(kTraceOut, "srcfil can't find file");
    return;
  }
  const int parent = (source.qkache && source.fillun > 0 && source.fillun <= kKUnits) ? source.fillun : 0;
  int unit = 0, kind = 0, st = 0;
  KOPEN(unit, parent, path, kind, st);
  bool cached = st == 0;
  if (st == -2) {
    // Read through an ordinary unit. A file that runs itself gives up its
    // own unit first and gets it back when the new one cannot be read.
    bool closed_self = false;
    if (vm::base::lower(path) == filnam() && source.fillun != -1 && is_file_source(source.filtyp)) {
      SRCCA();
      closed_self = true;
    }
    const auto restore = [&] {
      if (closed_self) SRCROP();
    };
    if (files::open_read(path, unit) != 0) {
      restore();
      trace(kTraceOut, "srcfil");
      return;
    }
    int est = 0;
    ENCOPN(path, 1, unit, kind, est);
    if (est != 0) {
      if (vm::base::unit_is_open(unit)) files::close(unit);
      else vm::LUNGIV(unit);
      vm::MESCHR(path);
      ZEPMSG(kError, "Cannot read encoded ZEP file %1%");
      restore();
      status = -1;
      return;
    }
    cached = false;
  } else if (st != 0) {
    status = st;
    trace(kTraceOut, "srcfil");
    return;
  }
  SRCPSH();
  SYMLOC(0);
  source.fillun = unit;
  source.filtyp = 2;
  source.qkache = cached ? 1 : 0;
  set_names(vm::base::lower(path));
  source.encoded = kind;
  source.filstr = pool_new(filnam());
  THRTYP(2, 0);
  vm::FStr(zepcmn.m.c.args).assign(args.trimmed());
  zepcmn.m.w.arglen = vm::LENCHR(vm::CFStr(zepcmn.m.c.args));
  zepcmn.m.w.argpnd = 1;
  if (debug.src) {
    SRCDMP("srcfil");
    ZEPMSG(kTraceOut, "srcfil");
  }
  status = 0;
}

void SRCTTY() {
  trace(kTraceIn, "srctty");
  SRCPSH();
  SYMLOC(-1);
  source.filtyp = 1;
  set_names("tty");
  source.encoded = 0;
  source.filstr = pool_new("tty");
  THRTYP(1, 0);
  if (debug.src) {
    SRCDMP("srctty");
    ZEPMSG(kTraceOut, "srctty");
  }
}

void SRCCSH() {
  if (source.filtyp == 30) {
    trace(kTraceOut, "srccsh - already using cache");
    return;
  }
  SRCPSH();
  SYMLOC(-1);
  source.filtyp = 30;
  set_names("cache");
  source.encoded = 0;
  source.filstr = pool_new("cache");
  if (debug.src) {
    SRCDMP("srccsh");
    ZEPMSG(kTraceOut, "srccsh");
  }
}

// ---- the command cache ------------------------------------------------------

void SRCWRC(vm::CFStr line, const int& length, int& status) {
  const bool tr = debug.src || debug.thr;
  if (cache_count() >= kCacheLines) {
    if (tr) ZEPMSG(kTraceOut, "srcwrc: cache full!");
    status = -1;
    return;
  }
  source.cache_high = source.cache_high >= kCacheLines ? 1 : source.cache_high + 1;
  if (source.cache_low == 0) source.cache_low = 1;
  const int n = std::clamp(length, 0, line.n);
  source.cache[source.cache_high - 1] = strmak(line, n);
  if (tr) {
    vm::MESINT(source.cache_low);
    vm::MESINT(source.cache_high);
    ZEPMSG(kTrace, "low: %1% high: %2%");
    vm::MESCHR(vm::CFStr(line.p, n));
    ZEPMSG(kTrace, "srcwrc: cached: %1%");
  }
  status = 0;
}

void SRCRDC(vm::FStr line, int& length, int& status) {
  const bool tr = debug.src || debug.thr;
  if (source.cache_high == 0) {
    if (tr) ZEPMSG(kTrace, "srcrdc: empty cache");
    status = -1;
    return;
  }
  int& slot = source.cache[source.cache_low - 1];
  strget(slot, line, length);
  strrel(slot);
  slot = 0;
  if (source.cache_low == source.cache_high) {
    source.cache_low = source.cache_high = 0;
    if (tr) ZEPMSG(kTrace, "emptied out cache");
  } else {
    source.cache_low = source.cache_low >= kCacheLines ? 1 : source.cache_low + 1;
    if (tr) ZEPMSG(kTrace, "still got stuff in cache");
  }
  if (tr) {
    vm::MESCHR(vm::CFStr(line.p, std::clamp(length, 0, line.n)));
    ZEPMSG(kTrace, "srcrdc: from cache: %1%");
  }
  status = 0;
}

void src_flush_cache_if_empty() {
  if (source.cache_high != 0) return;
  if (debug.src || debug.thr) ZEPMSG(kTrace, "popping cache");
  SRCPOP(0);
}

void SRCCLC() {
  if (source.cache_high != 0 && source.cache_low != 0) {
    int i = source.cache_high;
    for (;;) {
      strrel(source.cache[i - 1]);
      source.cache[i - 1] = 0;
      if (i == source.cache_low) break;
      i = i == 1 ? kCacheLines : i - 1;
    }
  }
  source.cache_low = source.cache_high = 0;
}

// ---- returning, stopping, repositioning -------------------------------------

void SRCRTN() {
  trace(kTrace, "srcrtn");
  const int left = source.filtyp;
  SRCPOP(0);
  if (left != 30 && zepcmn.m.w.datdep > source.depth) ZEPDTX(0);
  trace(kTrace, "srcrtn ------");
}

void SRCSTP() {
  source.qbrkup = 0;
  source.numlin = 0;
  STKFRE(source.blstk);
  STKFRE(source.elstk);
  THRREM(2);
  ZEPCLR();
  THRTTY();
}

void SRCMOV(const int& line, int& status) {
  if (source.fillin + 1 == line) {
    status = 0;
    return;
  }
  status = -1;
  if (source.filtyp != 2 || line < 1 || source.fillun == -1) return;
  if (source.qkache) {
    KREWND(source.fillun);
    int st = 0;
    KSKIP(source.fillun, line - 1, st);
    if (st != 0) return;
  } else {
    int first = 1;
    if (line > source.fillin) {
      first = source.fillin + 1;
    } else if (source.encoded) {
      ENCRWD(source.fillun);
    } else if (!files::rewind(source.fillun)) {
      return;
    }
    for (int n = first; n <= line - 1; ++n)
      if (!skip_line(source.fillun)) return;
  }
  source.lineread = 1;
  source.fillin = line - 1;
  source.filcnu = 0;
  if (debug.gen) {
    vm::MESINT(line);
    ZEPMSG(kTrace, "Repositioned file to line %1%");
  }
  status = 0;
}

// ---- closing and reopening files --------------------------------------------

void SRCCA() {
  if (source.fillun == -1 || !is_file_source(source.filtyp)) return;
  close_unit();
  if (debug.gen) {
    vm::MESCHR(filnam());
    ZEPMSG(kTrace, "Closing file %1%");
  }
}

namespace {

// Closes the file of every source saved on the current thread's source
// stack: the records go one by one onto a scratch stack, each is closed as
// the current source would be (SRCCA), and they come back in their order,
// so that the stack is as it was, with no unit left open.
void close_saved_sources() {
  constexpr int kRecordWords = 9;  // filtyp fillun fillin filcnu filstr encoded qkache menuid mendep
  const int type = source.filtyp, unit = source.fillun, cached = source.qkache, name_len = source.filnam_len;
  char name[sizeof source.filnam];
  std::memcpy(name, source.filnam, sizeof name);
  int scratch = 0;
  const int records = STKSIZ(source.srcstk) / kRecordWords;
  for (int k = 0; k < records; ++k) {
    int w[kRecordWords];
    for (int i = kRecordWords - 1; i >= 0; --i) w[i] = pop(source.srcstk);
    source.filtyp = w[0];
    source.fillun = w[1];
    source.qkache = w[6];
    const std::string saved_name = w[4] > 0 ? pool_text(w[4]) : std::string();
    vm::FStr(source.filnam).assign(saved_name);
    source.filnam_len = std::min(128, static_cast<int>(saved_name.size()));
    SRCCA();
    w[1] = source.fillun;
    for (int v : w) STKPSH(scratch, v);
  }
  for (int k = 0; k < records; ++k) {
    int w[kRecordWords];
    for (int i = kRecordWords - 1; i >= 0; --i) w[i] = pop(scratch);
    for (int v : w) STKPSH(source.srcstk, v);
  }
  STKFRE(scratch);
  source.filtyp = type;
  source.fillun = unit;
  source.qkache = cached;
  std::memcpy(source.filnam, name, sizeof name);
  source.filnam_len = name_len;
}

}  // namespace

void SRCCAT() {
  // Every thread in use, its sources from the current one down to the first;
  // each becomes current again with its files closed, and reopens its
  // current one when it is next current.
  const int entry = thread.current;
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1]) continue;
    THRCTX(t);
    SRCCA();
    close_saved_sources();
  }
  if (entry >= 1 && entry <= kThreads && thread.used[entry - 1]) THRCTX(entry);
  SRCCA();
}

void SRCROP() {
  if (source.fillun != -1) return;
  const std::string name = filnam();
  bool open = false;
  if (source.filtyp == 2) {
    int unit = 0, kind = 0, st = 0;
    KOPEN(unit, 0, name, kind, st);
    if (st == 0) {
      source.fillun = unit;
      source.qkache = 1;
      open = true;
    }
  }
  if (!open) {
    int unit = 0;
    if (files::open_read(name, unit) == 0) {
      source.fillun = unit;
      source.qkache = 0;
      open = true;
    }
  }
  if (!open) {
    reset_to_terminal("Unable to reopen %2% file %1%");
    return;
  }
  const long long skip = static_cast<long long>(source.fillin) + source.filcnu;
  bool ok = true;
  if (source.qkache) {
    int st = 0;
    KSKIP(source.fillun, static_cast<int>(std::clamp<long long>(skip, 0, 1 << 30)), st);
    ok = st == 0;
  } else if (source.filtyp == 3) {
    // A watch file counts the commands replayed, not its records.
    char command[1024];
    for (long long i = 0; ok && i < skip; ++i) {
      int length = 0, st = 0;
      SRCRDW(source.fillun, 0, vm::FStr(command, sizeof command), length, st);
      ok = st == 0;
    }
  } else {
    if (source.encoded) ok = skip_line(source.fillun);
    for (long long i = 0; ok && i < skip; ++i) ok = skip_line(source.fillun);
  }
  if (!ok) {
    reset_to_terminal("End of file while repositioning %2% file %1%");
    return;
  }
  if (debug.gen) {
    vm::MESCHR(name);
    ZEPMSG(kTrace, "File %1% reopened");
  }
}

namespace {
int& cut_line_counter() {
  static int n = 0;
  return n;
}
}  // namespace

int cut_lines() { return cut_line_counter(); }
void count_cut_line() { ++cut_line_counter(); }

void src_read_file_line(std::string& line, int& status) {
  line.clear();
  bool cut = false;
  if (!is_file_source(source.filtyp) || source.fillun == -1) {
    status = -1;
    return;
  }
  if (source.qkache) {
    char buf[1024];
    int len = 0, st = 0;
    KREAD(source.fillun, buf, len, st);
    if (st == 1) {
      status = 1;
      return;
    }
    line.assign(buf, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
    cut = st == -1;
    if (cut) count_cut_line();
  } else {
    std::string rec;
    if (!files::read_line(source.fillun, rec)) {
      status = 1;
      return;
    }
    if (source.encoded) {
      if (rec.size() > 1031) rec.resize(1031);
      std::string buf = rec;
      buf.resize(1031, ' ');
      int len = vm::LENCHR(vm::CFStr(buf));
      ENCDEC(source.encoded, vm::FStr(buf.data(), 1031), len);
      rec = buf.substr(0, static_cast<std::size_t>(std::clamp(len, 0, 1031)));
    }
    // A line longer than the reader's is cut and the rest dropped.
    cut = rec.size() > 1024;
    if (cut && rec.find_first_not_of(" \t\r", 1024) != std::string::npos) count_cut_line();
    if (cut) rec.resize(1024);
    line = rec;
  }
  if (cut) ZEPMSG(kWarning, "Line truncated, too many characters");
  source.fillin += 1;
  source.lineread = 1;
  status = 0;
}

// ---- listings ---------------------------------------------------------------

void SRCDMP(vm::CFStr title) {
  auto line = [](const char* t) { ZEPMSG(kTrace, std::string_view(t)); };
  vm::MESCHR(title.trimmed());
  ZEPMSG(kTraceIn, "source state - %1%");
  vm::MESCHR(filnam());
  line("filnam: %1%");
  vm::MESCHR(source.filstr > 0 ? pool_text(source.filstr) : std::string("** none **"));
  line("xxname: %1%");
  vm::MESINT(source.menstk);
  vm::MESINT(source.menuid);
  line("menstk: %1,-3% menuid: %2%");
  vm::MESINT(source.qkache);
  line("qkache: %1%");
  for (int v : {source.filstr, source.filcnu, source.fillin, source.fillun, source.filtyp}) vm::MESINT(v);
  line("filstr: %1,-3% filcnu: %2,-3% fillin: %3,-3% fillun: %4,-3% filtyp: %5,-3%");
  for (int v : {source.wrnact, source.erract, source.qhndlr}) vm::MESINT(v);
  line("wrnact: %1,-3% erract: %2,-3% qhndlr: %3%");
  vm::MESLOG(source.qmenu);
  vm::MESLOG(source.qalpha);
  line("qmenu:  %1% qalpha: %2%");
  if (source.qmenu) {
    for (float f : source.dmenxy) vm::MESRL(f);
    line("dmenxy: %1% %2% %3% %4%");
  }
  if (source.qalpha) {
    vm::MESCHR(vm::CFStr(source.pinact).trimmed());
    line("pinact: %1%");
    vm::MESCHR(vm::CFStr(source.stripe).trimmed());
    line("stripe: %1%");
    vm::MESCHR(vm::CFStr(source.mnothr).trimmed());
    line("mnothr: %1%");
    vm::MESINT(source.mentyp);
    line("mentyp: %1%");
    for (int v : source.posary) vm::MESINT(v);
    line("posary: %1% %2% %3% %4% %5% %6% %7%");
    for (int v : source.sizary) vm::MESINT(v);
    line("sizary: %1% %2% %3%");
  }
  for (int v : {source.numlin, source.elstk, source.blstk}) vm::MESINT(v);
  vm::MESLOG(source.qbrkup);
  line("numlin: %1,-3% elstk:  %2,-3% blstk: %3,-3% qbrkup: %4%");
  if (source.qbrkup) {
    vm::MESINT(source.leninp);
    vm::MESCHR(vm::CFStr(source.inplin, std::clamp(source.leninp, 0, 1024)));
    line("leninp: %1,-3% inplin: %2%");
  }
  vm::MESINT(source.lclstk);
  vm::MESINT(source.dirstk);
  vm::MESLOG(zepcmn.m.w.qatool);
  line("lclstk: %1,-3% dirstk: %2,-3% qatool: %3%");
  ZEPMSG(kTraceOut, "------");
}

void SRCTRC() {
  const int thr = debug.thr, src = debug.src, stk = debug.stk;
  debug.thr = debug.src = debug.stk = 0;
  const int entry = thread.current;
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1]) continue;
    THRCTX(t);
    vm::MESCHR(vm::CFStr(thread.name[t - 1], 32).trimmed());
    vm::MESCHR(std::string_view(thread.modal[t - 1] != -1 ? "(modal)" : " "));
    const bool focus = thread.focus[t - 1] != 0;
    if (t == entry) vm::INFORM(std::string_view(focus ? "/&* Thread %1% %2%" : "/&* Thread %1% (unfocused) %2%"));
    else vm::INFORM(std::string_view(focus ? "/&Thread %1% %2%" : "/&Thread %1% (unfocused) %2%"));
    // The current source joins the saved ones for the walk.
    for (int v : {source.filtyp, source.fillun, source.fillin, source.filcnu, source.filstr, source.encoded,
                  source.qkache, source.menuid, source.mendep})
      STKPSH(source.srcstk, v);
    int ctx = 0;
    SYMCTX(ctx);
    STKPSH(source.lclstk, ctx);
    const int n = STKSIZ(source.srcstk) / 9;
    int pos = 0;
    STKSCN(source.srcstk, 1, pos);
    for (int k = 0; k < n; ++k) {
      int w[9];
      for (int& v : w) STKNXT(source.srcstk, pos, v);
      const int type = w[0], unit = w[1], line = w[2], handle = w[4], cached = w[6];
      if (type == 30 && !debug.gen) continue;
      vm::MESINT(unit);
      vm::MESINT(line);
      vm::MESCHR(std::string_view(source_type_name(type)));
      vm::MESCHR(handle > 0 ? pool_text(handle) : std::string(" "));
      vm::MESCHR(std::string_view(cached ? "*" : " "));
      vm::INFORM("Unit %1,5%   Line %2,5%   %3%  %5,1%%4%");
    }
    pop(source.lclstk);
    for (int k = 0; k < 9; ++k) pop(source.srcstk);
    if (src) {
      debug.src = src;
      SRCDMP(std::string("thread ") + std::string(vm::CFStr(thread.name[t - 1], 32).trimmed()));
      debug.src = 0;
    }
  }
  if (entry && thread.used[entry - 1]) THRCTX(entry);
  debug.thr = thr;
  debug.src = src;
  debug.stk = stk;
}

void ZEPULS() {
  bool any = false;
  for (int i = 0; i < 20; ++i) {
    const int mode = zepufl.mode[i];
    if (mode == 0 || zepufl.handle[i] <= 0) continue;
    any = true;
    const char* access = mode == 1 ? "R" : mode == 2 ? "W" : "A";
    vm::MESINT(i + 1);
    vm::MESINT(zepufl.count[i]);
    vm::MESCHR(std::string_view(access));
    vm::MESCHR(std::string_view(mode == 3 ? "+" : " "));
    vm::MESCHR(vm::CFStr(zepufl.names[i]).trimmed());
    vm::INFORM("Unit %1,5% Record %4%%2,5% Access %3,5% File %5%");
  }
  if (!any) vm::INFORM("No user-files open");
}

}  // namespace zep
