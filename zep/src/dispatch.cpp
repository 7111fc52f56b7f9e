#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "fault_stack.hpp"
#include "line_text.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/process.hpp"
#include "vmbase/path.hpp"
#include "vmbase/units.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/sources.hpp"
#include "zep/lifecycle.hpp"
#include "zep/nametab.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/stacks.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

std::array<void (*)(int&), 68>& overrides() {
  static std::array<void (*)(int&), 68> table{};
  return table;
}

// Runs the handler of directive CODE; false for a number without a row.
bool run_handler(int code, int& status) {
  status = 0;
  if (code >= 1 && code <= 67 && overrides()[static_cast<std::size_t>(code)]) {
    overrides()[static_cast<std::size_t>(code)](status);
    return true;
  }
  switch (code) {
    case 11: vm::INFORM("&HELP not available anymore.  Type HELP to start VokDoc instead."); return true;
    case 65: return true;
    case 14: ADLSTV(3, status); return true;
    case 15: ADLSTV(1, status); return true;
    case 16: ADLSTV(2, status); return true;
    case 60: ADLSTV(4, status); return true;
    case 34: ADPATH(1, status); return true;
    case 46: ADPATH(2, status); return true;
    case 54: ADPATH(3, status); return true;
    default: break;
  }
  if (DirectiveHandler h = directive_handler(code)) {
    h(status);
    return true;
  }
  return false;
}

// The directive a fault state names.
int code_of_state(int state) {
  switch (state) {
    case 112: return 5;
    case 107: return 8;
    case 108: return 41;
    case 109: return 42;
    case 110: return 53;
    case 111: return 24;
    default: return 0;
  }
}

// Sets the scan token to the next word of the current line.
int next_scan_token() {
  const std::string line = text::current_line();
  std::size_t pos = static_cast<std::size_t>(std::max<int>(zepcmn.m.w.scnpos - 1, 0));
  const std::string_view w = text::next_word(line, pos);
  zepcmn.m.w.scnpos = static_cast<word>(pos + 1);
  vm::FStr(zepcmn.m.c.token).assign(w);
  zepcmn.m.w.toklen = static_cast<word>(std::min<std::size_t>(w.size(), 1024));
  zepcmn.m.w.tokknd = w.empty() ? 1 : 2;
  return zepcmn.m.w.tokknd;
}

std::string scan_token() { return std::string(zepcmn.m.c.token, static_cast<std::size_t>(zepcmn.m.w.toklen)); }

}  // namespace

void set_directive_handler(int code, void (*handler)(int& status)) {
  if (code >= 1 && code <= 67) overrides()[static_cast<std::size_t>(code)] = handler;
}

void clear_directive_handlers() { overrides().fill(nullptr); }

void ZEPDIR(int& status) {
  status = 0;
  int code = 0;
  bool thread_changed = false;
  if (fault.raised) {
    if (fault.state != 105) ZEPMSG(kFatal, "bad fault return");
    if (debug.gen) ZEPMSG(kTrace, "back from a fault (ZEPDIR)");
    faults::take();
    code = code_of_state(fault.state);
    if (code == 0) ZEPMSG(kFatal, "Can't return into fault");
    int st = 0;
    run_handler(code, st);
  } else {
    if (debug.gen) {
      vm::MESCHR(text::current_line());
      ZEPMSG(kTrace, "ZEP directive %1%");
    }
    zepcmn.m.w.scnpos = 1;
    next_scan_token();
    const std::string token = scan_token();
    code = dircod(token);
    if (code <= 0) {
      if (token == "&TRACE&" || token == "&trace&") {
        DIRTRC();
        return;
      }
      if (token == "&KFILE&" || token == "&kfile&") {
        zepcmn.m.w.kcache = zepcmn.m.w.kcache ? 0 : 1;
        zepcmn.m.w.modified = 1;
        KSET(zepcmn.m.w.kcache);
        return;
      }
      vm::MESCHR(token);
      ZEPMSG(kError, std::string_view(code == 0 ? "Unrecognized directive :  %1%" : "Ambiguous directive: %1%"));
      status = -1;
      return;
    }
    if (code != 12 && code != 21 && code != 25 && code != 33 && code != 6 && code != 50) ZEPECX();
    const int thread_before = thread.current;
    int st = 0;
    if (!run_handler(code, st)) {
      ZEPMSG(kFatal, "Error decoding directive (ZEPDIR)");
      status = -1;
      return;
    }
    thread_changed = code == 61 && thread.current != thread_before;
    if (thread_changed && debug.thr) ZEPMSG(kTrace, "thread changed (ZEPDIR)");
  }
  if (fault.raised) {
    faults::save(105);
    return;
  }
  // &ARGS must be a file's first directive; &SEVERITY, &STATION, &RUN and
  // &ECHO may stand before it, and a thread just made current starts anew.
  if (code != 43 && code != 52 && code != 21 && code != 6) zepcmn.m.w.argpnd = 0;
  if (thread_changed) zepcmn.m.w.argpnd = 1;
}

void DIRTRC() {
  static constexpr const char* kModules[] = {"GEN", "STR", "SRC", "SYM", "STK", "FUN", "THR", "MENU", "IAC", "ALL"};
  auto usage = [] {
    vm::MESCMD("&TRACE&");
    vm::USAGE("gen str src sym stk fun thr menu iac all on|off|dump");
  };
  auto module_code = [](const std::string& w) {
    char list[10 * 4];
    std::memset(list, ' ', sizeof list);
    for (int i = 0; i < 10; ++i) std::memcpy(list + i * 4, kModules[i], std::strlen(kModules[i]));
    const int pos = vm::FNDLST(w, vm::CFStr(list, 40), 4, 10);
    return pos == 10 ? 100 : pos;
  };
  int counted = 0;
  bool last_dump = false;
  int pending = 0;
  for (;;) {
    if (pending == 0) {
      if (next_scan_token() == 1) break;
      const std::string w = scan_token();
      if (w.size() > 32) return usage();
      pending = module_code(w);
      if (pending <= 0) return usage();
    }
    if (next_scan_token() == 1) {
      ZEPDBG(pending);
      ++counted;
      break;
    }
    const std::string w = text::upper(scan_token());
    last_dump = false;
    if (w == "ON" || w == "OFF" || w == "DUMP") {
      ZEPDBG(w == "ON" ? pending : w == "OFF" ? -pending : pending + 1000);
      last_dump = w == "DUMP";
      ++counted;
      pending = 0;
      continue;
    }
    const int other = module_code(w);
    if (other > 0) {
      ZEPDBG(pending);
      ++counted;
      pending = other;
      continue;
    }
    break;
  }
  if (counted == 0) ZEPDBG(0);
  if (!last_dump) ZEPDBG(101);
}

namespace {

// Position (from 0) just after the keyword of LIST that WANT accepts, or
// npos. A keyword that is ambiguous in the list is taken as a candidate
// when AMBIGUOUS_OK.
std::size_t find_keyword(const std::string& line, std::size_t from, const char* const* list, int count, int width,
                         bool (*want)(int), bool ambiguous_ok) {
  std::string packed(static_cast<std::size_t>(count * width), ' ');
  for (int i = 0; i < count; ++i) std::memcpy(packed.data() + i * width, list[i], std::strlen(list[i]));
  std::size_t pos = from;
  std::size_t candidate = std::string::npos;
  for (;;) {
    const std::string_view w = text::next_word(line, pos);
    if (w.empty()) return candidate;
    if (w[0] != '&' || w.size() == 1) continue;
    const int hit = vm::FNDLST(w, packed, width, count);
    if (hit > 0 && want(hit)) return pos;
    if (hit < 0 && ambiguous_ok) candidate = pos;
  }
}

void cut_tail(std::string& line, std::size_t at) {
  std::size_t p = at;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size()) {
    std::memset(reader.tail, ' ', sizeof reader.tail);
    reader.tail_len = 0;
  } else {
    vm::FStr(reader.tail).assign(std::string_view(line).substr(p));
    reader.tail_len = static_cast<word>(std::min<std::size_t>(line.size() - p, 1024));
  }
  line.resize(at);
  text::set_current_line(line);
}

}  // namespace

void ZEPTCN(int& status) {
  status = 0;
  std::string line = text::current_line();
  std::size_t pos = 0;
  const std::string_view first = text::next_word(line, pos);
  if (first.empty() || first[0] != '&') return;
  const int code = dircod(first);
  if (code == 12) {
    static constexpr const char* kIf[] = {"&THEN",     "&TABLET", "&TO",   "&TTY",   "&TB",
                                          "&TERMINAL", "&TEST",   "&TYPE", "&THREAD"};
    const std::size_t at = find_keyword(
        line, pos, kIf, 9, 10, [](int hit) { return hit == 1; }, true);
    if (at == std::string::npos) {
      ZEPMSG(kError, "&IF directive lacking &THEN keyword");
      status = -1;
      return;
    }
    cut_tail(line, at);
  } else if (code == 7) {
    cut_tail(line, pos);
  } else if (code == 5) {
    static constexpr const char* kDo[] = {"&WHILE", "&UNTIL", "&LIST", "&TO", "&BY", "&REPEAT"};
    const std::size_t at = find_keyword(
        line, pos, kDo, 6, 7, [](int hit) { return hit == 1 || hit == 2 || hit == 6; }, false);
    if (at == std::string::npos) {
      std::memset(reader.tail, ' ', sizeof reader.tail);
      reader.tail_len = 0;
    } else {
      cut_tail(line, at);
    }
  }
}

int ZEPOKD(const int& mode, int& status) {
  status = 0;
  if (source.filtyp == 2) return 1;
  if (mode == 1 && source.qbrkup) return 1;
  vm::MESCHR(text::upper(scan_token()));
  ZEPMSG(kError, std::string_view(mode == 0 ? "%1% is valid in ZEP files only"
                                            : "%1% is valid in ZEP files or between line delimiters only"));
  status = -1;
  return 0;
}

void ADDOEX(vm::CFStr expression, const int& length, int& result, int& status) {
  result = 0;
  status = 0;
  auto failure = [&] {
    ZEPMSG(kError, "Error occured while evaluating &WHILE or &UNTIL expression");
    result = 0;
    status = -1;
  };
  bool resumed = false;
  if (fault.raised) {
    if (fault.state != 106) ZEPMSG(kFatal, "bad fault return");
    if (debug.gen) ZEPMSG(kTrace, "back from a fault (ADDOEX)");
    faults::take();
    if (fault.state == 103) resumed = true;
    else ZEPMSG(kFatal, "Can't return into fault");
  }
  if (!resumed) {
    text::set_current_line(
        std::string_view(expression.p, static_cast<std::size_t>(std::clamp(length, 0, expression.n))));
    int st = 0;
    ZEPVAR(st);
    if (st != 0) return failure();
  }
  int st = 0;
  int len = zepcmn.m.w.linlen;
  zep_expand_line(st, zepcmn.m.c.line, len, 1024);
  if (fault.raised) {
    faults::save(106);
    return;
  }
  zepcmn.m.w.linlen = static_cast<word>(len);
  std::string r = text::current_line();
  const std::size_t b = r.find_first_not_of(' ');
  if (st != 0 || b == std::string::npos) return failure();
  r.erase(0, b);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  const std::string up = text::upper(r);
  if (up == ".TRUE.") result = 1;
  else if (up == ".FALSE.") result = 0;
  else {
    if (text::restore(r, 1) != 0) return failure();
    if (debug.gen) {
      vm::MESCHR(r);
      ZEPMSG(kTrace, "Evaluating expression %1% (ADDOEX)");
    }
    char value[32];
    int n = 0, cst = 0;
    FUNCLC(r, value, n, cst);
    const std::string v(value, static_cast<std::size_t>(std::clamp(n, 0, 32)));
    if (cst != 0 || (v != ".TRUE." && v != ".FALSE.")) return failure();
    result = v == ".TRUE." ? 1 : 0;
  }
}

namespace {
DataRunnerFn& data_runner() {
  static DataRunnerFn fn = nullptr;
  return fn;
}
}  // namespace

void set_data_runner(DataRunnerFn fn) { data_runner() = fn; }

void ZEPDTX(const int& run) {
  const std::string file(vm::CFStr(zepcmn.m.c.datafile).trimmed());
  const std::string command(vm::CFStr(zepcmn.m.c.datacmd).trimmed());
  if (zepcmn.m.w.datunt > 0) {
    vm::base::unit_close(zepcmn.m.w.datunt);
    vm::LUNGIV(zepcmn.m.w.datunt);
  }
  zepcmn.m.w.datunt = 0;
  if (run == 0) {
    ZEPMSG(kError, "Aborting &DATA block");
  } else {
    int st = -1;
    // Without the host's runner the command goes to the command interpreter
    // with the block's file as its standard input (the name never becomes
    // part of the command).
    if (data_runner()) data_runner()(command, file, st);
    else st = vm::base::run_shell(command, file, "") == -1 ? -1 : 0;
    if (st != 0) {
      ZEPMSG(kError, "Unable to execute &DATA block");
      // Lines after the failed block must not go on into a closed file.
      zepcmn.m.w.datdep = 0;
      return;
    }
  }
  int st = 0;
  vm::ADELET(file, st);
  if (st != 0) ZEPMSG(kError, "Unable to delete &DATA file");
  zepcmn.m.w.datdep = 0;
}

}  // namespace zep
