#include "zep/state_transfer.hpp"
#include "zep/reports.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "sfile_words.hpp"
#include "stack_spill.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"
#include "zep/menus.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/sources.hpp"
#include "threads.hpp"
#include "zep/iaclink.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "screenmenus.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

constexpr int kMaxRecord = 10000;

// What the peer sent as its menu-active word.
int& received_menu_active() {
  static int w = 0;
  return w;
}

bool& forms_refresh() {
  static bool f = false;
  return f;
}

void trace(const char* t) {
  if (debug.gen) ZEPMSG(kTrace, std::string_view(t));
}

[[noreturn]] void short_file(const char* routine) {
  vm::MESCHR(std::string_view(routine));
  vm::FATAL("End of SFILE (%1%)");
}

void need(bool ok, const char* routine) {
  if (!ok) short_file(routine);
}

// The first fields of the fault record that travel: from x on.
constexpr std::size_t kFaultOffset = offsetof(Fault, x);

// The record buffer of a channel's transfer: on the stack for short
// records, taken from the heap only when a long record goes, and zeroed as
// a record the channel never held reads.
class RecordBuffer {
 public:
  RecordBuffer(int records, int reclen) {
    const auto n = static_cast<std::size_t>(std::max(reclen, 1));
    if (n > std::size(small_) && records > 0) big_.assign(n, 0);
  }
  int* data() { return big_.empty() ? small_ : big_.data(); }

 private:
  int small_[64] = {};
  std::vector<int> big_;
};

}  // namespace

void SMGRFS() { forms_refresh() = true; }
void SMGRFC() { forms_refresh() = false; }
int SMGRFQ() { return forms_refresh() ? 1 : 0; }

void MEMSND(const int& channel, const int& records, const int& reclen) {
  if (reclen > kMaxRecord) vm::FATAL("record too long (MEMSND)");
  words::put(records);
  words::put(reclen);
  if (debug.gen) {
    vm::MESINT(channel), vm::MESINT(records), vm::MESINT(reclen);
    ZEPMSG(kTrace, "sending memsys kan=%1%, nrec=%2%, reclen=%3%");
  }
  RecordBuffer buf(records, reclen);
  for (int r = 1; r <= records; ++r) {
    int st = 0;
    spill::MEMGET(channel, r, buf.data(), st);
    words::put(buf.data(), reclen);
  }
}

void MEMRCV(const int& channel, int& records, const int& reclen) {
  trace("reading memsys");
  int n = 0, len = 0;
  need(words::get(n) && words::get(len), "MEMRCV");
  if (len != reclen) vm::FATAL("Inconsistent record length (MEMRCV)");
  // Records the file cannot still hold are a damaged or cut file.
  if (n < 0 || static_cast<long long>(n) * len > vm::base::sfile_words_left()) short_file("MEMRCV");
  if (debug.gen) {
    vm::MESINT(channel), vm::MESINT(n), vm::MESINT(len);
    ZEPMSG(kTrace, "reading memsys kan=%1%, nrec=%2%, reclen=%3%");
  }
  RecordBuffer buf(n, len);
  for (int r = 1; r <= n; ++r) {
    need(words::get(buf.data(), len), "MEMRCV");
    spill::MEMPUT(channel, r, buf.data());
  }
  records = n;
}

namespace {
void trace_bit(int b) {
  if (!debug.gen) return;
  vm::MESINT(b);
  ZEPMSG(kTrace, "  bit %1,-5%");
}
}  // namespace

void BITSND(const int& map) {
  if (debug.gen) {
    vm::MESINT(map);
    ZEPMSG(kTrace, "sending bitmap %1%");
  }
  int b = 0;
  for (int start = 1; vm::BITNXT(start, b, map) == 1; start = b + 1) {
    trace_bit(b);
    words::put(b);
  }
  if (debug.gen) ZEPMSG(kTrace, "  bit    -1");
  words::put(-1);
}

void BITRCV(const int& map) {
  if (debug.gen) {
    vm::MESINT(map);
    ZEPMSG(kTrace, "receiving bitmap %1%");
  }
  vm::BITCLR(map);
  // Every bit takes a word of the file, so the file's end bounds the loop.
  for (;;) {
    int b = 0;
    need(words::get(b), "BITRCV");
    if (b == -1) return;
    if (b < 1 || b > (1 << 28)) short_file("BITRCV");
    trace_bit(b);
    vm::BITSET(b, 1, map);
  }
}

void ZEPSN1(const int& force) {
  const bool write = force == 1 || zepcmn.m.w.modified;
  trace(write ? "Writing ZEP environment" : "NOT writing ZEP environment");
  words::put(write ? 1 : 0);
  if (!write) return;
  words::put(&zepcmn.m.w, 74);
  words::put(&zepcmn.m.c, 2224);
  words::put(&lastpt, 6);
  words::put(reinterpret_cast<const char*>(&fault) + kFaultOffset, 14);
}

void ZEPRC1() {
  int flag = 0;
  need(words::get(flag), "ZEPRC1");
  trace(flag == 1 ? "Reading ZEP environment" : "Unmodified ZEP environment received");
  if (flag != 1) return;
  need(words::get(&zepcmn.m.w, 74) && words::get(&zepcmn.m.c, 2224) && words::get(&lastpt, 6) &&
           words::get(reinterpret_cast<char*>(&fault) + kFaultOffset, 14),
       "ZEPRC1");
  // Lengths that index the buffers are taken only within them.
  ZepcmnWords& w = zepcmn.m.w;
  w.linlen = std::clamp(w.linlen, 0, 1024);
  w.toklen = std::clamp(w.toklen, 0, 1024);
  w.arglen = std::clamp(w.arglen, 0, 1024);
  for (int& n : w.spclen) n = std::clamp(n, 0, 16);
  for (int i = 0; i < 3; ++i) w.rdw[i] = std::clamp(w.rdw[i], 0, 1024);
  w.doloop[kIdxlen] = std::clamp(w.doloop[kIdxlen], 0, 32);
  w.doloop[kExp1ln] = std::clamp(w.doloop[kExp1ln], 0, 1024);
  w.dow59 = std::clamp(w.dow59, 0, 1024);
  fault.raised = 0;
  fault.stack = 0;
  w.datunt = 0;
  w.datdep = 0;
}

void ZEPSN2(const int& force) {
  const bool write = force == 1 || zepcmn.m.w.modified;
  trace(write ? "Writing USER-FILE environment" : "NOT writing USER-FILE environment");
  words::put(write ? 1 : 0);
  if (!write) return;
  words::put(zepufl.mode, 20);
  words::put(zepufl.handle, 20);
  words::put(zepufl.count, 20);
  words::put(zepufl.names, 640);
}

void ZEPRC2() {
  int flag = 0;
  need(words::get(flag), "ZEPRC2");
  trace(flag == 1 ? "Reading USER-FILE environment" : "Unmodified USER-FILE environment received");
  if (flag != 1) return;
  need(words::get(zepufl.mode, 20) && words::get(zepufl.handle, 20) && words::get(zepufl.count, 20) &&
           words::get(zepufl.names, 640),
       "ZEPRC2");
  // No file of the sender is open in this process: every unit opens its file
  // again on first use, whatever channel the sender had.
  for (int i = 0; i < 20; ++i) {
    zepufl.handle[i] = 0;
    if (zepufl.mode[i] < 0 || zepufl.mode[i] > 3) zepufl.mode[i] = 0;
    if (zepufl.count[i] < 0) zepufl.count[i] = 0;
  }
}

void ZEPPTF(const int& code) {
  if (timer.frozen || (code != 1 && code != 2)) return;
  double cpu = 0, io = 0;
  int dec = 0;
  vm::OSCPU(cpu);
  vm::OSDIO(io, dec);
  if (code == 1) {
    timer.saved_cpu = cpu - timer.cpu;
    timer.saved_io = io - timer.io;
  } else {
    timer.cpu = cpu - timer.saved_cpu;
    timer.io = io - timer.saved_io;
  }
}

void ZEPSN3() {
  trace("Writing TIMER environment");
  ZEPPTF(1);
  words::put(&timer, 19);
}

void ZEPRC3() {
  trace("Reading TIMER environment");
  Timer t{};
  need(words::get(&t, 19), "ZEPRC3");
  timer = t;
  ZEPPTF(2);
}

void THRSND() {
  trace("Writing THREAD environment");
  words::put(static_cast<const ThreadWords*>(&thread), 185);
  words::put(thread.name, 160);
}

void THRRCV() {
  trace("Reading THREAD environment");
  ThreadWords t{};
  char names[kThreads][32];
  if (!words::get(&t, 185) || !words::get(names, 160)) short_file("THRRCV");
  // Words that index the thread slots are taken only within them.
  if (t.current < 0 || t.current > kThreads || t.focus_count < 0 || t.focus_count > kThreads) short_file("THRRCV");
  static_cast<ThreadWords&>(thread) = t;
  std::memcpy(thread.name, names, sizeof names);
  if (debug.gen) THRDMP();
}

void SRCSND(const int& force) {
  const bool write = force == 1 || source.lineread;
  trace(write ? "Writing SOURCE environment" : "NOT writing SOURCE environment");
  words::put(write ? 1 : 0);
  if (!write) return;
  words::put(static_cast<const SourceWords*>(&source), 177);
  words::put(static_cast<const SourceChars*>(&source), 352);
  THRSND();
}

void SRCRCV() {
  int flag = 0;
  need(words::get(flag), "SRCRCV");
  trace(flag == 1 ? "Reading SOURCE environment" : "Unmodified SOURCE environment received");
  if (flag != 1) return;
  SourceWords w{};
  SourceChars c{};
  need(words::get(&w, 177) && words::get(&c, 352), "SRCRCV");
  // Words that index the records or the pool are taken only within them.
  if (w.filnam_len < 0 || w.filnam_len > 128 || w.leninp < 0 || w.leninp > 1024 || w.depth < 1) short_file("SRCRCV");
  THRRCV();
  static_cast<SourceWords&>(source) = w;
  static_cast<SourceChars&>(source) = c;
  // The sender closed its files; this program opens its own.
  source.fillun = -1;
  if (thread.current >= 1) THRCTX(thread.current);
  source.lineread = 0;
}

void STKSND() {
  trace("Writing STACK environment");
  words::put(stack.free);
  words::put(stack.cells, kStackCells * 2);
  MEMSND(stack.channel, stack.records, 2);
}

void STKRCV() {
  trace("Reading STACK environment");
  StackCell* cells = stack.cells;
  int head = 0;
  need(words::get(head), "STKRCV");
  need(words::get_changed(cells, kStackCells * 2), "STKRCV");
  // Links outside the pool would send the stacks astray.
  for (int i = 0; i < kStackCells; ++i)
    if (cells[i].link < 0) short_file("STKRCV");
  if (head < 0) short_file("STKRCV");
  stack.free = head;
  if (!zepcmn.p.initialised || stack.channel == 0) STKIN2();
  int n = 0;
  MEMRCV(stack.channel, n, 2);
  stack.records = n;
}

void RPTSND() { rpt_send(); }

void RPTRCV() { rpt_receive(); }

void PRJBSN() { prj_send(); }

void PRJBRC() { prj_receive(); }

void SMGSND() {
  const int c = smgsys.display_class;
  if (c != 1 && c != 2) {
    vm::MESRTN("SMGSND");
    vm::MESINT(c);
    vm::FATAL("Invalid DCLASS %1%");
  }
  words::put(c);
  words::put(smgsys.device, 32);
  PDSND();
  MXSND();
  KYSND();
  FMSND();
  if (c == 2) SM2SND();
}

void SMGRCV() {
  auto eof = [] { vm::FATAL("End-of-file while re-establishing SMGSYS environment"); };
  int c = 0;
  if (!words::get(c)) eof();
  if (c != 1 && c != 2) {
    vm::MESRTN("SMGRCV");
    vm::MESINT(c);
    vm::FATAL("Invalid DCLASS %1%");
  }
  smgsys.display_class = c;
  if (!words::get(smgsys.device, 32)) eof();
  PDRCV();
  MXRCV();
  KYRCV();
  FMRCV();
  if (c == 2) SM2RCV();
}

void ZEPSND(const int& force) {
  if (debug.gen) {
    ZEPMSG(kTraceIn, "zepsnd %%%%%%%%%%%%%%%%%%%%");
    SRCTRC();
  }
  // The link and the client connections; their clients are dropped.
  const IacHooks& iac = iac_hooks();
  if (iac.link_send) iac.link_send();
  else words::put(0);  // not linked to a dispatcher
  if (iac.clients_send) iac.clients_send();
  else words::put(0);  // no client connections
  SRCCAT();
  ZEPUCA();
  // A screen menu that the function evaluator put up goes down.
  if (zepcmn.m.w.evl[0]) {
    SMGMNE(zepcmn.m.w.evl[1], 1);
    zepcmn.m.w.evl[0] = 0;
  }
  int pop = 0;
  putget.menu_active = 0;
  words::put(&debug, 10);
  // Only while the first thread is the only one ever made.
  if (thread.next_id == 2) {
    if (force == 1 && (source.qalpha || source.qmenu)) {
      if (source.qalpha) {
        SMGMNE(source.menuid, 1);
        source.mendep = source.depth + 1;
      }
      putget.menu_active = 1;
      putget.depth = source.depth;
      SRCTTY();
      trace("Pushing TTY onto stack because of being in MENU or TTY");
    } else if (received_menu_active()) {
      pop = 1;
      trace("Telling receiver to pop stack because MENU or TTY pushed it");
    } else if (source.qalpha || source.qmenu) {
      while ((source.qalpha || source.qmenu) && source.depth > 1) {
        SRCRTN();
        trace("Popping stack because this program pushed a menu onto it");
      }
      if (source.filtyp == 2 || source.filtyp == 3) SRCCA();
    }
  }
  words::put(pop);
  ZEPSN1(force);
  ZEPSN2(force);
  ZEPSN3();
  SYMSND(force);
  strsnd();
  SRCSND(force);
  trace("Sending STK, RPT & RPP");
  STKSND();
  RPTSND();
  PRJBSN();
  trace("Sending SMGSYS");
  SMGSND();
  words::put(putget.menu_active);
  words::put(putget.depth);
  trace("Finished sending ZEP environment");
  if (force == 0) {
    trace("Releasing ZEP environment");
    ZEPRLS(false);
  }
  if (debug.gen) ZEPMSG(kTraceOut, "zepsnd %%%%%%%%%%%%%%%%%%%%");
}

void ZEPRCV() {
  // A child receives before anything else has started the macro language.
  if (!zepcmn.p.initialised) ZEPINI();
  const IacHooks& iac = iac_hooks();
  if (iac.link_receive && iac.clients_receive) {
    iac.link_receive();
    iac.clients_receive();
  } else {
    int linked = 0, clients = 0;
    need(words::get(linked), "ZEPRCV");
    // A linked peer would send the link's host and program next; a program
    // without the link cannot take such a state.
    if (linked != 0) short_file("ZEPRCV");
    need(words::get(clients), "ZEPRCV");
    if (clients != 0) short_file("ZEPRCV");
  }
  SMGRFS();
  need(words::get(&debug, 10), "ZEPRCV");
  debug.indent = 0;
  if (debug.gen) ZEPMSG(kTraceIn, "zeprcv %%%%%%%%%%%%%%%%%%%%");
  int pop = 0;
  need(words::get(pop), "ZEPRCV");
  ZEPRC1();
  ZEPRC2();
  ZEPRC3();
  SYMRCV();
  strrcv();
  if (debug.gen) SYMDMP();
  SRCRCV();
  trace("Receiving STK, RPT & RPP");
  STKRCV();
  RPTRCV();
  PRJBRC();
  trace("Receiving SMGSYS");
  SMGRCV();
  ZEPSFD();
  int active = 0, depth = 0;
  need(words::get(active) && words::get(depth), "ZEPRCV");
  if (putget.menu_active && pop == 1) {
    while (source.depth > depth && source.depth > 1) {
      trace("Popping stack because MENU or TTY pushed it");
      SRCRTN();
    }
  }
  received_menu_active() = active;
  if (!putget.menu_active) putget.depth = depth;
  if (source.filtyp == 2 || source.filtyp == 3) SRCROP();
  THRRMN();
  zepcmn.m.w.modified = 0;
  zepcmn.p.initialised = 1;
  trace("Finished receiving ZEP environment");
  if (debug.gen) {
    SRCTRC();
    ZEPMSG(kTraceOut, "zeprcv %%%%%%%%%%%%%%%%%%%%");
  }
}

}  // namespace zep
