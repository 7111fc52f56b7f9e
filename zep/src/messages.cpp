#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/records.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

std::string current_thread_name() {
  const int t = thread.current;
  if (t < 1 || t > kThreads) return {};
  return std::string(vm::CFStr(thread.name[t - 1], 32).trimmed());
}

namespace {

void trace_line(int kind, vm::CFStr text) {
  int& ind = debug.indent;
  if (ind < 4 || ind > 60) ind = 4;
  std::string line = "***";
  if (kind == kTraceIn) {
    ind += 3;
    if (ind < 4 || ind > 60) ind = 4;
    line.append(static_cast<std::size_t>(ind - 3), ' ');
    line += "-> ";
  } else if (kind == kTraceOut) {
    line.append(static_cast<std::size_t>(ind - 3), ' ');
    line += "<- ";
  } else {
    line.append(static_cast<std::size_t>(ind), ' ');
  }
  line += text.trimmed();
  if (kind == kTraceOut) ind -= 3;
  int condition = 0;
  vm::MESSEV(condition);
  vm::WARN(line);
  vm::MESSET(condition);
}

}  // namespace

void ZEPMSG(const int& kind, vm::CFStr text) {
  if (kind == kTraceIn || kind == kTraceOut || kind == kTrace) {
    trace_line(kind, text);
    return;
  }
  char expanded[512];
  vm::MESSUB(text, expanded);
  vm::MESCHR(vm::CFStr(expanded, 512).trimmed());
  switch (kind) {
    case kMessage: vm::INFORM("ZEP MESSAGE - %1%"); return;
    case kWarning: vm::WARN("ZEP WARNING - %1%"); break;
    case kError:
      if (source.filtyp == 2) {
        vm::MESINT(source.fillin);
        vm::MESCHR(vm::CFStr(source.filnam, std::clamp(source.filnam_len, 0, 128)), -1);
        vm::NONFTL("ZEP ERROR   - %1%\\\\              line %2% of file %3%");
      } else {
        vm::NONFTL("ZEP ERROR - %1%");
      }
      break;
    default: vm::NONFTL("ZEP FATAL ERROR - %1%"); break;
  }
  source.err_line = source.fillin;
  std::memcpy(source.err_file, source.filnam, sizeof source.err_file);
  vm::FStr(source.err_thread).assign(current_thread_name());
  source.err_kind = kind;
  if (kind != kWarning && kind != kError) vm::FATAL("ZEP fatal error causing program termination");
}

void ZEPPTV(vm::FStr clock, double& elapsed, double& cpu, double& io, int& iodec) {
  char stamp[16];
  int now[10];
  vm::OSTIME(stamp, std::span<int, 10>(now));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d ", now[3] % 100, now[4] % 100, now[5] % 100);
  clock.assign(buf);
  int diff = now[7] - timer.ostime[7];
  if (diff < 0) diff += 8640000;
  elapsed = diff / 100.0;
  timer.ostime[7] = now[7];
  double c = 0;
  vm::OSCPU(c);
  cpu = c - timer.cpu;
  timer.cpu = c;
  double d = 0;
  int dec = 0;
  vm::OSDIO(d, dec);
  io = d - timer.io;
  timer.io = d;
  iodec = dec;
}

void ZEPPTS(vm::FStr text, int& length) {
  double elapsed = 0, cpu = 0, io = 0;
  int iodec = 0;
  ZEPPTV(text, elapsed, cpu, io, iodec);
  length = 9;
  auto place = [&](double value, int ndec, bool blank_after) {
    if (length >= text.n) return;
    int k = 0;
    vm::CHRNUM(value, ndec, vm::FStr(text.p + length, text.n - length), k);
    length += k + (blank_after ? 1 : 0);
    length = std::min(length, text.n);
  };
  place(elapsed, 2, true);
  place(cpu, 2, true);
  place(io, iodec, false);
}

}  // namespace zep
