#include "threads.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text_files.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/kunits.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/sources.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

constexpr int kMaxUid = 9999;
constexpr int kMenuDepthNone = 999999;

void trace(const char* text) {
  if (debug.thr) ZEPMSG(kTrace, std::string_view(text));
}

bool in_use(int slot) { return slot >= 1 && slot <= kThreads && thread.used[slot - 1]; }

std::string name_of(int slot) { return std::string(vm::CFStr(thread.name[slot - 1], 32).trimmed()); }

std::string folded(vm::CFStr name) {
  std::string n(name.trimmed());
  n.erase(0, std::min(n.size(), n.find_first_not_of(' ')));
  if (n.size() > 32) n.resize(32);
  return vm::base::lower(n);
}

bool is_menu_type(int type) {
  return std::find(std::begin(kThreadMenuTypes), std::end(kThreadMenuTypes), type) != std::end(kThreadMenuTypes);
}

int pop(int& stk) {
  int v = 0;
  if (stk != 0) STKPOP(stk, v);
  return v;
}

int slot_of_uid(int uid) {
  for (int t = 1; t <= kThreads; ++t)
    if (thread.used[t - 1] && thread.uid[t - 1] == uid) return t;
  return 0;
}

// The source fields of a thread that has no sources yet. The stacks they
// named belong to a thread that was saved or released before.
void empty_source_state() {
  for (word* w : {&source.srcstk, &source.sevstk, &source.menstk, &source.linstk, &source.lclstk, &source.dsstk,
                  &source.dirstk, &source.blstk, &source.elstk})
    *w = 0;
  source.depth = 0;
  source.filtyp = 0;
  source.filstr = 0;
  source.filnam_len = 0;
  vm::FStr(source.filnam).blank();
  vm::FStr(source.short_name).blank();
  source.encoded = 0;
  source.lineread = 0;
  source.mendep = kMenuDepthNone;
  source.shown_depth = 0;
  SRCDFT();
  source.menuid = 0;
}

// Closes the file of a source record (type, unit, cached) and releases the
// pool string of its name.
void close_record(int type, int unit, int cached, int handle) {
  if ((type == 2 || type == 3) && unit != -1) {
    if (cached) KCLOSE(unit);
    else files::close(unit);
  }
  if (handle > 0) strrel(handle);
}

// Frees every stack of the current thread's source state and its save stack.
void release_stacks(int slot) {
  for (word* w : {&source.linstk, &source.sevstk, &source.menstk, &source.srcstk, &source.dsstk, &source.lclstk,
                  &source.dirstk, &source.blstk, &source.elstk})
    STKFRE(*w);
  STKFRE(thread.save[slot - 1]);
}

void count_out(int slot) {
  thread.menuid[slot - 1] = 0;
  thread.used[slot - 1] = 0;
  thread.focus[slot - 1] = 0;
  thread.inuse = std::max(0, thread.inuse - 1);
}

// Reads the ten words of a thread's save stack back into the source record
// and restores its current source.
void restore(int slot) {
  int pos = 0;
  int w[10] = {};
  if (STKSIZ(thread.save[slot - 1]) >= 10) {
    STKSCN(thread.save[slot - 1], 0, pos);
    for (int& v : w) STKNXT(thread.save[slot - 1], pos, v);
  }
  source.lclstk = w[0];
  source.linstk = w[1];
  source.shown_depth = w[2];
  source.mendep = w[3];
  source.depth = w[4];
  source.menstk = w[5];
  source.sevstk = w[6];
  source.srcstk = w[7];
  source.dirstk = w[8];
  source.dsstk = w[9];
  source.blstk = 0;
  source.elstk = 0;
  SRCSPP();
  SRCRST(1);
  THRTYP(source.filtyp, source.menuid);
}

void set_current_from_scratch(int slot, const std::string& name, bool generated) {
  thread.current = slot;
  thread.used[slot - 1] = 1;
  thread.focus[slot - 1] = 1;
  vm::FStr(thread.name[slot - 1], 32).assign(name);
  thread.generated[slot - 1] = generated ? 1 : 0;
  const int uid = thread.next_id;
  thread.uid[slot - 1] = uid;
  thread.next_id = uid >= kMaxUid ? 1 : uid + 1;
  thread.type[slot - 1] = 0;
  thread.menuid[slot - 1] = 0;
  thread.save[slot - 1] = 0;
  thread.modal[slot - 1] = -1;
  thread.inuse += 1;
}

// A thread whose only source is a terminal or the command cache.
void only_source(int type, const char* name) {
  source.filtyp = type;
  vm::FStr(source.filnam).assign(name);
  source.filnam_len = static_cast<int>(std::strlen(name));
  vm::FStr(source.short_name).assign(name);
  source.filstr = strmak(std::string_view(name), source.filnam_len);
  source.depth = 1;
  thread.type[thread.current - 1] = type;
}

}  // namespace

int THRMAX() { return kThreads; }

void THRINI() {
  for (int i = 0; i < kThreads; ++i) {
    thread.used[i] = 0;
    thread.focus[i] = 0;
    std::memset(thread.name[i], ' ', 32);
    thread.generated[i] = 0;
    thread.uid[i] = 0;
    thread.type[i] = 0;
    thread.menuid[i] = 0;
    thread.save[i] = 0;
    thread.modal[i] = -1;
  }
  thread.current = 0;
  thread.inuse = 0;
  thread.resume = 0;
  thread.next_id = 1;
  thread.focus_count = 0;
  for (word& id : thread.focus_ids) id = 0;
}

void THRNAM(vm::CFStr name, vm::FStr final_name, int& slot, int& status) {
  std::string n = folded(name);
  if (n.empty()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "thread%04d", thread.next_id % 10000);
    n = buf;
  }
  final_name.assign(n);
  slot = 0;
  for (int t = 1; t <= kThreads; ++t)
    if (thread.used[t - 1] && name_of(t) == n) {
      status = -1;
      return;
    }
  for (int t = 1; t <= kThreads && !slot; ++t)
    if (!thread.used[t - 1]) slot = t;
  status = slot ? 0 : -2;
}

void THRNEW(vm::FStr name, int& status) {
  char final_name[32];
  int slot = 0;
  const bool generated = folded(name).empty();
  THRNAM(name, final_name, slot, status);
  if (status != 0) return;
  set_current_from_scratch(slot, vm::CFStr(final_name).str(), generated);
  name.assign(vm::CFStr(final_name).trimmed());
  empty_source_state();
  ZEPCLR();
  if (debug.thr) {
    vm::MESINT(slot);
    vm::MESCHR(name_of(slot));
    ZEPMSG(kTrace, "thrnew - new thread %1% is %2%");
  }
}

void THRCRE(vm::CFStr name, int& status) {
  char final_name[32];
  int slot = 0;
  THRNAM(name, final_name, slot, status);
  if (status != 0) return;
  THRSAV();
  THRPSH();
  std::string n(name.trimmed());
  n.resize(std::max<std::size_t>(n.size(), 32), ' ');
  THRNEW(vm::FStr(n.data(), static_cast<int>(n.size())), status);
}

void THRTTY() {
  THRSAV();
  char name[32];
  std::memset(name, ' ', sizeof name);
  int st = 0;
  THRNEW(name, st);
  if (st != 0) return;
  SYMLOC(0);
  only_source(1, "tty");
}

void THRCSH(vm::CFStr name) {
  THRSAV();
  std::string n(name.trimmed());
  n.resize(std::max<std::size_t>(n.size(), 32), ' ');
  int st = 0;
  THRNEW(vm::FStr(n.data(), static_cast<int>(n.size())), st);
  if (st != 0) return;
  only_source(30, "cache");
}

void THRIAC() {
  THRSAV();
  char name[32];
  std::memset(name, ' ', sizeof name);
  int st = 0;
  THRNEW(name, st);
  if (st != 0) return;
  only_source(30, "cache");
  SYMLOC(0);
  const int t = thread.current;
  std::string renamed = "iac_" + name_of(t);
  if (renamed.size() > 32) renamed.resize(32);
  vm::FStr(thread.name[t - 1], 32).assign(renamed);
  if (debug.iac || debug.thr) {
    vm::MESINT(t);
    vm::MESCHR(renamed);
    ZEPMSG(kTrace, "thriac: created thread: %1%  name: %2%");
  }
}

void THRSAV() {
  const int t = thread.current;
  if (t == 0) {
    if (debug.thr) {
      vm::MESINT(t);
      vm::MESCHR("thrsav");
      ZEPMSG(kTrace, "%2% - not saving thread %1% - curthr is 0");
    }
    return;
  }
  if (!in_use(t)) {
    if (debug.thr) {
      vm::MESINT(t);
      vm::MESCHR("thrsav");
      ZEPMSG(kTrace, "%2% - not saving thread %1% - released");
    }
    return;
  }
  if (debug.thr) {
    vm::MESINT(t);
    vm::MESCHR("thrsav");
    ZEPMSG(kTrace, "%2% - saving thread %1%");
  }
  SRCSPS();
  STKFRE(thread.save[t - 1]);
  for (int v : {source.dsstk, source.dirstk, source.srcstk, source.sevstk, source.menstk, source.depth, source.mendep,
                source.shown_depth, source.linstk, source.lclstk})
    STKPSH(thread.save[t - 1], v);
}

void THRCTX(const int& slot) {
  if (!in_use(slot)) {
    ZEPMSG(kFatal, "Thread not in use (THRCTX)");
    return;
  }
  if (slot == thread.current) {
    trace("thrctx - not changing thread");
    return;
  }
  if (debug.thr) {
    vm::MESCHR(name_of(slot));
    ZEPMSG(kTrace, "thrctx - setting thread to %1%");
  }
  THRSAV();
  thread.current = slot;
  restore(slot);
}

void THRTYP(const int& type, const int& menuid) {
  const int t = thread.current;
  if (!in_use(t)) return;
  thread.type[t - 1] = type;
  const bool menu = is_menu_type(type);
  if (menu) thread.menuid[t - 1] = menuid;
  if (debug.thr) {
    vm::MESCHR(name_of(t));
    vm::MESINT(type);
    vm::MESINT(menuid);
    vm::MESLOG(menu ? 1 : 0);
    ZEPMSG(kTrace, "thrtyp - set thread %1% to type %2%, smgid in %3%, set %4%");
  }
}

void THRPSH() {
  const int t = thread.current;
  if (!in_use(t)) return;
  STKPSH(thread.resume, thread.uid[t - 1]);
  if (debug.thr) {
    vm::MESCHR(name_of(t));
    vm::MESINT(thread.uid[t - 1]);
    ZEPMSG(kTrace, "pushed thread %1%, uid %2%");
  }
}

void THRPOP() {
  if (thread.resume == 0) return;
  const int uid = pop(thread.resume);
  const int t = slot_of_uid(uid);
  if (t) {
    thread.current = t;
    if (debug.thr) {
      vm::MESCHR(name_of(t));
      vm::MESINT(uid);
      ZEPMSG(kTrace, "popped to thread %1%, uid %2%");
    }
  } else if (debug.thr && in_use(thread.current)) {
    vm::MESCHR(name_of(thread.current));
    vm::MESINT(thread.uid[thread.current - 1]);
    ZEPMSG(kTrace, "couldn't find uid, kept thread %1%, uid %2%");
  }
}

void THRFND() {
  if (thread.inuse <= 0) {
    trace("no threads, set to tty");
    THRTTY();
    return;
  }
  trace("looking at resume stack");
  while (thread.resume != 0) {
    const int t = slot_of_uid(pop(thread.resume));
    if (!t || !thread.focus[t - 1]) continue;
    THRCTX(t);
    if (debug.thr) {
      vm::MESCHR(name_of(t));
      ZEPMSG(kTrace, "set thread %1% - on resume stack");
    }
    if (!(source.qalpha && !source.qbrkup)) return;
  }
  struct Step {
    const char* looking;
    const char* found;
    bool (*match)(int type);
  };
  static const Step steps[] = {
      {"looking for the cache", "set thread %1% - internal cache", [](int y) { return y == 30; }},
      {"looking for a file", "set thread %1% - file at head", [](int y) { return y == 2; }},
      {"looking for tty", "set thread %1% - tty at head", [](int y) { return y == 1; }},
      {"looking for key menu", "set thread %1% - key menu at head", [](int y) { return y == 24; }},
      {"looking for digitizer menu", "set thread %1% - digitizer menu at head", [](int y) { return y == 11; }},
      {"looking for menu", "set thread %1% - menu at head", [](int y) { return is_menu_type(y); }},
      {"looking for any active thread", "set thread %1% - next active", [](int) { return true; }},
  };
  for (const Step& s : steps) {
    trace(s.looking);
    for (int t = 1; t <= kThreads; ++t) {
      if (!thread.used[t - 1] || !thread.focus[t - 1] || !s.match(thread.type[t - 1])) continue;
      if (thread.current != t) THRCTX(t);
      if (debug.thr) {
        vm::MESCHR(name_of(t));
        ZEPMSG(kTrace, std::string_view(s.found));
      }
      return;
    }
  }
  THRTTY();
  ZEPMSG(kWarning, "Can't select a thread, creating new one");
}

void THRMEN(const int& menuid) {
  if (zepcmn.m.w.evl[0] || zepcmn.p.evaluator_flag) return;
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1] || thread.type[t - 1] != 30) continue;
    THRCTX(t);
    src_flush_cache_if_empty();
  }
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1]) continue;
    const int y = thread.type[t - 1];
    if ((is_menu_type(y) || y == 30) && thread.menuid[t - 1] == menuid) {
      THRCTX(t);
      return;
    }
  }
  if (debug.thr) {
    vm::MESINT(menuid);
    ZEPMSG(kTrace, "thrmen - can't find thread for id %1%");
  }
}

int THRCUR() { return thread.current; }

void THRLOK(vm::CFStr name, int& slot) {
  const std::string n = folded(name);
  slot = 0;
  for (int t = 1; t <= kThreads && !slot; ++t)
    if (thread.used[t - 1] && name_of(t) == n) slot = t;
}

void THRSMG(vm::CFStr name, int& menuid) {
  int t = 0;
  THRLOK(name, t);
  menuid = t ? thread.menuid[t - 1] : 0;
}

void THRUID(const int& menuid, int& uid) {
  uid = 0;
  for (int t = 1; t <= kThreads && !uid; ++t)
    if (thread.used[t - 1] && thread.menuid[t - 1] == menuid) uid = thread.uid[t - 1];
}

void THRKIL(const int& slot_in) {
  const bool unconditional = slot_in < 0;
  int t = slot_in < 0 ? -slot_in : slot_in;
  if (t == 0) t = thread.current;
  if (!in_use(t)) return;
  int remembered = 0;
  if (t != thread.current) {
    remembered = thread.current;
    THRCTX(t);
  }
  if (debug.thr) {
    // An unconditional end names the slot as given before the thread.
    if (unconditional) vm::MESINT(slot_in);
    vm::MESINT(t);
    vm::MESCHR(name_of(t));
    ZEPMSG(kTrace, std::string_view(unconditional ? "thrkil - %1%, really killing %2% %3%"
                                                  : "thrkil - killing thread %1% %2%"));
  }
  while (source.depth > 1) {
    if (debug.thr) {
      vm::MESCHR(vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)).trimmed());
      ZEPMSG(kTrace, "popping file %1% ");
    }
    SRCRLS(1);
    source.depth -= 1;
    SRCSPP();
    SRCRST(0);
  }
  std::string kept;
  if (source.qbrkup && source.blstk != 0 && !unconditional) {
    SYMLOC(-1);
    int next = 1;
    STKTOP(source.blstk, next);
    const int upto = std::clamp(next - 1, 0, static_cast<int>(sizeof source.inplin));
    std::memset(source.inplin, ' ', static_cast<std::size_t>(upto));
    int len = std::clamp(source.leninp, 0, 1024);
    int st = 0;
    ZEPRRV(source.inplin, 1024, len, 1024, 1, st);
    kept.assign(source.inplin, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
    const auto first = kept.find_first_not_of(' ');
    kept = first == std::string::npos ? std::string() : kept.substr(first);
  }
  // The bottom source goes with the thread.
  SRCRLS(1);
  source.qbrkup = 0;
  release_stacks(t);
  const std::string name = name_of(t);
  count_out(t);
  if (thread.modal[t - 1] != -1) {
    int& m = thread.modal[t - 1];
    const int n = pop(m);
    if (debug.thr) {
      vm::MESINT(n);
      ZEPMSG(kTrace, "thrkil - releasing %1% frozen threads");
    }
    for (int i = 0; i < n && m != 0; ++i) {
      const int o = slot_of_uid(pop(m));
      if (o) {
        thread.focus[o - 1] = 1;
        if (debug.thr) {
          vm::MESCHR(name_of(o));
          ZEPMSG(kTrace, "thrkil - restoring focus for %1%");
        }
      }
    }
    STKFRE(m);
    m = -1;
  }
  thread.current = 0;
  if (!kept.empty()) {
    THRCSH(name);
    int st = 0;
    SRCWRC(kept, static_cast<int>(kept.size()), st);
    if (st != 0) ZEPMSG(kError, "Command cache full");
    THRPSH();
  } else if (remembered && in_use(remembered)) {
    THRCTX(remembered);
  }
}

void THRDEL(vm::CFStr name, int& status) {
  int t = 0;
  THRLOK(name, t);
  if (!t) {
    status = -1;
    return;
  }
  status = 0;
  const bool was_current = t == thread.current;
  THRKIL(t);
  if (was_current) THRFND();
}

void THRREM(const int& code) {
  if (debug.thr) {
    vm::MESINT(code);
    ZEPMSG(kTrace, "thrrem - code is %1%");
  }
  switch (code) {
    case 1: THRKIL(0); return;
    case 2:
      for (int t = 1; t <= kThreads; ++t)
        if (thread.used[t - 1]) THRKIL(-t);
      thread.current = 0;
      return;
    case 3: {
      const int cur = thread.current;
      for (int t = 1; t <= kThreads; ++t)
        if (thread.used[t - 1] && t != cur) THRKIL(t);
      return;
    }
    default: return;
  }
}

void THRABO() {
  const int t = thread.current;
  trace("thrabo - aborting thread");
  if (!in_use(t)) return;
  // The files and names of its sources go with it.
  close_record(source.filtyp, source.fillun, source.qkache, source.filstr);
  source.fillun = -1;
  source.filstr = 0;
  const int n = STKSIZ(source.srcstk) / 9;
  int pos = 0;
  if (n > 0) STKSCN(source.srcstk, 1, pos);
  for (int k = 0; k < n; ++k) {
    int w[9];
    for (int& v : w) STKNXT(source.srcstk, pos, v);
    close_record(w[0], w[1], w[6], w[4]);
  }
  release_stacks(t);
  count_out(t);
  THRPOP();
  if (thread.current == t || !in_use(thread.current)) {
    thread.current = 0;
    THRFND();
    return;
  }
  restore(thread.current);
}

void THRFOK(const int& code, vm::CFStr name, const int& focus) {
  int named = 0;
  if (code == 0) {
    THRLOK(name, named);
    if (!named) {
      ZEPMSG(kFatal, "Cannot find thread (THRFOK)");
      return;
    }
  } else if (code < 0 || code > 3) {
    ZEPMSG(kFatal, "Invalid code (THRFOC)");
    return;
  }
  if (debug.thr) {
    vm::MESCHR(name.trimmed());
    vm::MESLOG(focus);
    ZEPMSG(kTrace, "thrfok - %1,32% %2%");
  }
  const int value = focus ? 1 : 0;
  const int cur = thread.current;
  bool changed = false;
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1]) continue;
    const bool pick = code == 0 ? t == named : code == 1 ? t == cur : code == 2 ? true : t != cur;
    if (!pick) continue;
    if (thread.focus[t - 1] != value) changed = true;
    thread.focus[t - 1] = value;
  }
  if (!changed) {
    trace("thrfok - didn't changed focus");
    return;
  }
  trace("thrfok - changed focus");
  if (in_use(cur) && thread.focus[cur - 1]) {
    const int y = named ? thread.type[named - 1] : 0;
    const bool other_menu = code == 0 && (y == 21 || y == 22 || y == 23 || y == 27 || y == 28 || y == 29);
    if (!value || code == 1 || other_menu) return;
  }
  trace("thrfok - sav/fnd");
  THRSAV();
  thread.current = 0;
  THRFND();
}

void THRMDL(const int& code, const int& slot) {
  if (debug.thr) {
    vm::MESINT(code);
    ZEPMSG(kTrace, "thrmdl - code is %1%");
  }
  if (code != 1 || !in_use(slot)) return;
  if (debug.thr) {
    trace("dump before going modal");
    THRDMP();
  }
  THRCTX(slot);
  int& m = thread.modal[slot - 1];
  if (m != -1) STKFRE(m);
  m = 0;
  int n = 0;
  for (int t = 1; t <= kThreads; ++t) {
    if (t == slot || !thread.used[t - 1] || !thread.focus[t - 1]) continue;
    STKPSH(m, thread.uid[t - 1]);
    ++n;
  }
  STKPSH(m, n);
  THRFOK(3, "", 0);
  if (debug.thr) {
    trace("dump after going modal");
    THRDMP();
  }
}

void THRFCA() {
  thread.focus_count = 0;
  for (int t = 1; t <= kThreads; ++t)
    if (thread.used[t - 1] && thread.focus[t - 1] && thread.menuid[t - 1])
      thread.focus_ids[thread.focus_count++] = thread.menuid[t - 1];
  if (debug.thr) {
    vm::MESINT(thread.focus_count);
    ZEPMSG(kTrace, "thrfca - nfocus %1%");
    for (int i = 0; i < thread.focus_count; ++i) {
      vm::MESINT(i + 1);
      vm::MESINT(thread.focus_ids[i]);
      ZEPMSG(kTrace, "  %1% %2%");
    }
  }
}

void THRSYN(vm::CFStr name, const int& code) {
  const int cur = thread.current;
  switch (code) {
    case 0: {
      int t = 0;
      THRLOK(name, t);
      if (t && thread.menuid[t - 1]) SMGSYN(thread.menuid[t - 1]);
      break;
    }
    case 1:
      if (in_use(cur) && thread.menuid[cur - 1]) SMGSYN(thread.menuid[cur - 1]);
      break;
    case 2:
    case 3:
      for (int t = 1; t <= kThreads; ++t)
        if (thread.used[t - 1] && thread.menuid[t - 1] && (code == 2 || t != cur)) SMGSYN(thread.menuid[t - 1]);
      break;
    default: ZEPMSG(kFatal, "Invalid code (THRSYN)"); return;
  }
  if (in_use(cur) && thread.current != cur) THRCTX(cur);
}

void THRRMN() {
  const int cur = thread.current;
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1] || !thread.menuid[t - 1]) continue;
    THRCTX(t);
    if (source.qalpha && !SMGQON(source.menuid)) {
      int st = 0;
      SMGMNA(source.posary, source.sizary, source.stripe, st);
      if (st == 0) SMGMNI(source.menuid, vm::CFStr(source.filnam).trimmed(), name_of(t), source.filtyp - 20, st);
    }
  }
  if (in_use(cur)) THRCTX(cur);
}

void THRORD(const int& menuid, const int& count, int* ids, char* names, int* uids) {
  if (!ids || count <= 0) return;
  struct Item {
    int id;
    int uid;
    std::string name;
  };
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) {
    Item it{ids[i], 0, {}};
    for (int t = 1; t <= kThreads; ++t)
      if (thread.used[t - 1] && thread.menuid[t - 1] == ids[i]) {
        it.uid = thread.uid[t - 1];
        it.name = name_of(t);
      }
    items.push_back(it);
  }
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if ((a.id == menuid) != (b.id == menuid)) return a.id == menuid;
    return a.uid > b.uid;
  });
  for (int i = 0; i < count; ++i) {
    ids[i] = items[static_cast<std::size_t>(i)].id;
    if (uids) uids[i] = items[static_cast<std::size_t>(i)].uid;
    if (names)
      vm::FStr(names + static_cast<std::ptrdiff_t>(i) * 32, 32).assign(items[static_cast<std::size_t>(i)].name);
  }
}

void THRDMP() {
  ZEPMSG(kTrace, "      n  name------------  ty smgid UID  focus- thrmod foccnt");
  for (int t = 1; t <= kThreads; ++t) {
    if (!thread.used[t - 1]) continue;
    const int m = thread.modal[t - 1];
    int top = 0;
    const bool has_top = m > 0;
    if (has_top) STKTOP(m, top);
    vm::MESCHR(std::string_view(t == thread.current ? "**" : "  "));
    vm::MESINT(t);
    vm::MESCHR(name_of(t));
    vm::MESINT(thread.type[t - 1]);
    vm::MESINT(thread.menuid[t - 1]);
    vm::MESINT(thread.uid[t - 1]);
    vm::MESLOG(thread.focus[t - 1]);
    vm::MESINT(m);
    if (has_top) vm::MESINT(top);
    else vm::MESCHR(" ");
    ZEPMSG(kTrace, "  %1,2% %2,-2%. %3,16% %4,-2% %5,-7% %6,3% %7,7% %8,6% %9%");
    if (m > 0) STKDMP("thrmod", m);
  }
  STKDMP("resume", thread.resume);
}

}  // namespace zep
