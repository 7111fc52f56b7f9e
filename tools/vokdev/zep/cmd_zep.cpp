// vokdev zep: drives the macro language kernel from the shell. The words
// after "zep" are actions, carried out in order on one running kernel:
//
//   program NAME             name the program (the value of :PROGRAM)
//   set NAME VALUE           set a variable (".x" global, ":x" program, else local)
//   get NAME                 print NAME=value, or NAME undefined
//   del NAME|PATTERN         delete variables
//   list 1|2|3               list the local, global or program variables
//   show PATTERN             show variables as &LISTVAR does
//   save SCOPE PATTERN TEMPLATE FILE   write variables (use - for a blank pattern or no file)
//   local                    start a new local context
//   endlocal                 leave the current local context
//   value TEXT               a value for the next message
//   msg KIND TEXT            a message of KIND (0 message, 1 warning, 2 error, 3 fatal,
//                            -1/-2 trace in/out, 4 trace)
//   usage CODE               the usage of directive CODE or function CODE - 100
//   dir WORD                 look a directive up
//   fun NAME                 look a function up
//   debug CODE               trace switches and dumps
//   pool-grow N              take N more strings and report the pool
//   spill N                  push N values on one stack and pop them back
//   rdline FILE              run FILE through the line reader as a program would,
//                            printing each command line handed over; the terminal
//                            (standard input) follows when the file has ended, up to
//                            its end-of-input text
//   subst LINE               print LINE after variable substitution
//   expand LINE              print LINE after substitution and function expansion,
//                            as the line reader hands it over (exit 1 when refused)
//   run FILE [ARG...]        run FILE as &RUN FILE ARG... does, printing each command
//                            line handed over, until FILE and the files it ran end
//   run --notty FILE [ARG...]  the same as a program without a terminal: after
//                            FILE it waits for commands of the inter-application
//                            link (IACOPEN) until the link closes
//   run --picks P,P,... FILE [ARG...]   the same with a scripted popup: each chooser
//                            popup prints "popup: " and its entries and takes the next
//                            pick (k entry k, 0 none, o other, c cancel)
//   run [--picks P,P,...] --routines SCRIPT   run the script SCRIPT ("-" the standard
//                            input): a routine of the macro language a line, by its
//                            name, with its arguments (cmd_zep_run.cpp)
//   encode IN OUT            write the encoded copy OUT of the macro or menu file IN
//   decode IN                print the lines of the encoded file IN
//   find [--path DIR]... NAME   print the macro file found for NAME and its kind
//   cat [--path DIR]... NAME    run NAME as a macro file and print its lines as
//                            the source stack delivers them, then its routines
//   device, menu, popup, response, query, timed, message: the screen menus
//                            (cmd_zep_screen.cpp)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "process/iac_link.hpp"
#include "process/subprogram.hpp"
#include "projectsys/prjcall.hpp"
#include "vokdev.hpp"
#include "zep_run.hpp"
#include "zep_screen.hpp"
#include "zep/choosers.hpp"
#include "zep/encoded.hpp"
#include "zep/kunits.hpp"
#include "zep/lifecycle.hpp"
#include "zep/nametab.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/sources.hpp"
#include "zep/stacks.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace {

bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  const long l = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || l < -2147483647L || l > 2147483647L) return false;
  v = static_cast<int>(l);
  return true;
}

std::string zep_resolved(const std::string& name) { return vm::base::resolve(vm::base::aname(name, -17)); }

// Watches the reports while a macro file is read: a line longer than the
// reader's is damage the reader reports, and the command then fails.
struct CutLines {
  bool seen = false;
  int sink;
  CutLines()
      : sink(vm::base::add_sink([this](const vm::base::Message& m) {
          if (m.text.find("Line truncated, too many characters") != std::string::npos) seen = true;
        })) {}
  ~CutLines() { vm::base::remove_sink(sink); }
  CutLines(const CutLines&) = delete;
  CutLines& operator=(const CutLines&) = delete;
};

int usage_error(const std::string& what) {
  std::fprintf(stderr, "vokdev zep: %s\n", what.c_str());
  return 2;
}

// The encoding kind of a found macro file, as the readers judge it: 0 plain.
int kind_of(const std::string& path) {
  int kind = 0, st = 0;
  zep::ENCOPN(path, 1, 0, kind, st);
  return st == 0 ? kind : 0;
}

// Takes "--path DIR" options from args[i...] into the macro file search path;
// i is left on the name. False when no name follows.
bool take_paths(const std::vector<std::string>& args, std::size_t& i) {
  std::string dirs;
  while (i + 1 < args.size() && args[i] == "--path") {
    dirs += (dirs.empty() ? "" : " ") + args[i + 1];
    i += 2;
  }
  if (!dirs.empty()) {
    int st = 0;
    zep::SRCPTH(1, dirs, st);
  }
  return i < args.size() && args[i] != "--path";
}

int encode(const std::string& in, const std::string& out) {
  int st = 0;
  zep::ENCFIL(in, out, "", st);
  if (st == 0) return 0;
  vm::MESCHR(st == -2 ? out : in);
  zep::ZEPMSG(zep::kError, std::string_view(st == -1   ? "Unable to open file %1%"
                                            : st == -2 ? "Unable to create file %1%"
                                                       : "Error reading file %1%"));
  return 1;
}

int decode(const std::string& in) {
  int kind = 0, st = 0;
  zep::ENCOPN(in, 0, 0, kind, st);
  if (st != 0) {
    vm::MESCHR(in);
    zep::ZEPMSG(zep::kError,
                std::string_view(st == -1 ? "Unable to open file %1%" : "Error reading header from file %1%"));
    return 1;
  }
  if (kind == 0) {
    vm::MESCHR(in);
    zep::ZEPMSG(zep::kError, "Error reading header from file %1%");
    return 1;
  }
  std::ifstream f(zep_resolved(in), std::ios::binary);
  std::string rec;
  std::getline(f, rec);
  while (std::getline(f, rec)) {
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    std::string buf = rec.substr(0, 1031);
    buf.resize(1031, ' ');
    int len = vm::LENCHR(vm::CFStr(buf));
    zep::ENCDEC(kind, vm::FStr(buf.data(), 1031), len);
    std::printf("%.*s\n", len, buf.c_str());
  }
  return 0;
}

int find(const std::string& name) {
  char found[128];
  zep::SRCFND(found, name, 1);
  const std::string path = vm::CFStr(found).str();
  if (path.empty()) {
    vm::MESCHR(name);
    zep::ZEPMSG(zep::kError, "Unable to run file %1%");
    return 1;
  }
  std::printf("%s (kind %d)\n", path.c_str(), kind_of(path));
  return 0;
}

int cat(const std::string& name) {
  int st = 0;
  zep::SRCFIL(name, "", st);
  if (st != 0) {
    vm::MESCHR(name);
    zep::ZEPMSG(zep::kError, "Unable to run file %1%");
    return 1;
  }
  const std::string path(vm::CFStr(zep::source.filnam, zep::source.filnam_len).trimmed());
  std::printf("%s (kind %d)\n", path.c_str(), zep::source.encoded);
  std::string line;
  CutLines cut;
  for (;;) {
    zep::src_read_file_line(line, st);
    if (st != 0) break;
    std::printf("%s\n", line.c_str());
  }
  if (zep::source.qkache) {
    const zep::KSlot& k = zep::kfile.slots[zep::kfile.slot[zep::source.fillun - 1] - 1];
    for (int r = 0; r < k.routines; ++r)
      std::printf("routine %s at line %d\n", vm::CFStr(k.routine[r], zep::kKRoutineChars).str().c_str(),
                  k.routine_line[r]);
  }
  zep::SRCRTN();
  return cut.seen ? 1 : 0;
}

// While a file runs, the terminal is the standard input; once the reader
// comes back to the terminal itself, the run has ended.
bool& run_ended() {
  static bool ended = false;
  return ended;
}

bool& terminal_ended() {
  static bool ended = false;
  return ended;
}

bool run_terminal(std::string& line) {
  if (zep::source.depth <= 1 && zep::source.filtyp == 1) {
    run_ended() = true;
    // The end-of-input text the reader shows then belongs to no file.
    vm::base::set_stdout_enabled(false);
    return false;
  }
  zep::set_terminal_reader(nullptr);
  const bool ok = zep::terminal_read(line);
  zep::set_terminal_reader(&run_terminal);
  // A terminal that has reached its end gives nothing more: when it is the
  // source of commands, the command the reader hands over for it (its
  // end-of-input text) is the run's last. A prompt that finds it ended (a
  // chooser's typed answer) answers blank and the file goes on.
  if (!ok && zep::source.filtyp == 1) terminal_ended() = true;
  return ok;
}

// &SYSTEM runs its command as the program frame runs commands.
void run_system(const std::string& command, int& status) { vok::OSEXEC(command, " ", status); }
void run_data(const std::string& command, const std::string& file, int& status) { vok::OSEXEC(command, file, status); }

int run_file(const std::string& file, const std::string& arguments, bool notty) {
  int st = 0;
  zep::ZEPREG(st);
  vok::IacInstall();
  // Without a terminal the bottom of the input is the inter-application
  // link: the program waits for its commands until the link closes.
  if (notty) vok::SetNoTty();
  // &DESCRIBE reads projection files, as a program that registers the reader.
  prj::PRJREG(st);
  zep::set_system_runner(&run_system);
  zep::set_data_runner(&run_data);
  zep::SRCFIL(file, arguments, st);
  if (st != 0) {
    vm::MESCHR(file);
    zep::ZEPMSG(zep::kError, "Unable to run file %1%");
    return 1;
  }
  run_ended() = false;
  terminal_ended() = false;
  zep::set_terminal_reader(&run_terminal);
  for (int k = 0; k < 1000000; ++k) {
    char line[1024];
    zep::RDLINE(line, st);
    if (run_ended()) break;
    const std::string got(vm::CFStr(line).trimmed());
    std::printf("command: %s\n", got.c_str());
    std::fflush(stdout);
    if (notty && got == "QUIT" && zep::source.depth <= 1) break;
    if (terminal_ended()) break;
  }
  vm::base::set_stdout_enabled(true);
  zep::set_terminal_reader(nullptr);
  return 0;
}

int run_zep(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("no action given");
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  zep::zep_record_init();
  zep::ZEPINI();
  std::size_t i = 0;
  auto need = [&](std::size_t n) { return i + n < args.size(); };
  int rc = 0;
  while (i < args.size() && rc == 0) {
    const std::string& a = args[i];
    int n = 0;
    if (a == "program" && need(1)) {
      vm::MESIAM(args[i + 1]);
      i += 2;
    } else if (a == "set" && need(2)) {
      const std::string& v = args[i + 2];
      zep::SYMSET(args[i + 1], v, static_cast<int>(v.size()));
      i += 3;
    } else if (a == "get" && need(1)) {
      char buf[1024];
      int len = 0, found = 0;
      zep::SYMVAL(args[i + 1], buf, len, found);
      if (found) std::printf("%s=%.*s\n", args[i + 1].c_str(), len, buf);
      else std::printf("%s undefined\n", args[i + 1].c_str());
      i += 2;
    } else if (a == "del" && need(1)) {
      int st = 0;
      zep::SYMDEL(args[i + 1], st);
      i += 2;
    } else if (a == "list" && need(1) && to_int(args[i + 1], n)) {
      zep::SYMLST(n);
      i += 2;
    } else if (a == "show" && need(1)) {
      zep::SYMSHW(args[i + 1]);
      i += 2;
    } else if (a == "save" && need(4) && to_int(args[i + 1], n)) {
      const std::string pattern = args[i + 2] == "-" ? "" : args[i + 2];
      const std::string file = args[i + 4] == "-" ? "" : args[i + 4];
      zep::SYMSAV(n, pattern, args[i + 3], file);
      i += 5;
    } else if (a == "local") {
      zep::SYMLOC(0);
      i += 1;
    } else if (a == "endlocal") {
      zep::SYMLOC(-2);
      i += 1;
    } else if (a == "value" && need(1)) {
      vm::MESCHR(args[i + 1]);
      i += 2;
    } else if (a == "msg" && need(2) && to_int(args[i + 1], n)) {
      zep::ZEPMSG(n, args[i + 2]);
      i += 3;
    } else if (a == "usage" && need(1) && to_int(args[i + 1], n)) {
      zep::ZEPUSG(n);
      i += 2;
    } else if (a == "dir" && need(1)) {
      const int code = zep::dircod(args[i + 1]);
      if (code > 0) {
        std::printf("%s: directive %d %s\n", args[i + 1].c_str(), code, zep::dirnam(code));
      } else {
        vm::MESCHR(args[i + 1]);
        zep::ZEPMSG(zep::kError,
                    std::string_view(code < 0 ? "Ambiguous directive: %1%" : "Unrecognized directive :  %1%"));
      }
      i += 2;
    } else if (a == "fun" && need(1)) {
      const int code = zep::FUNFND(args[i + 1]);
      char name[zep::kFunWidth];
      zep::FUNNAM(code, name);
      if (code > 0) std::printf("%s: function %d %s\n", args[i + 1].c_str(), code, vm::CFStr(name).str().c_str());
      else std::printf("%s: %s\n", args[i + 1].c_str(), code < 0 ? "ambiguous" : "unknown");
      i += 2;
    } else if (a == "debug" && need(1) && to_int(args[i + 1], n)) {
      zep::ZEPDBG(n);
      i += 2;
    } else if (a == "pool-grow" && need(1) && to_int(args[i + 1], n) && n >= 0) {
      int h = 0;
      for (int k = 0; k < n; ++k) zep::strnew(h);
      const char* dump = zep::strpool_dump_path();
      std::printf("pool size %d, last handle %d, strings in use %d, dump file %s\n", zep::strpool_size(), h,
                  zep::strpool_in_use(), *dump ? dump : "none");
      i += 2;
    } else if (a == "spill" && need(1) && to_int(args[i + 1], n) && n >= 0) {
      int s = 0;
      for (int k = 1; k <= n; ++k) zep::STKPSH(s, k);
      const int records = zep::stack.records;
      bool intact = true;
      for (int k = n; k >= 1; --k) {
        int v = 0;
        zep::STKPOP(s, v);
        intact = intact && v == k;
      }
      std::printf("pushed %d, channel records %d, popped back %s\n", n, records, intact ? "intact" : "DAMAGED");
      i += 2;
    } else if (a == "rdline" && need(1)) {
      int st = 0;
      zep::ZEPREG(st);
      zep::ZEPFIL(args[i + 1], "", st);
      if (st != 0) {
        std::printf("cannot read %s\n", args[i + 1].c_str());
        rc = 1;
      }
      const std::string eof(vm::CFStr(zep::zepcmn.p.eof_text, zep::zepcmn.p.eof_len).trimmed());
      CutLines cut;
      for (int k = 0; rc == 0 && k < 100000; ++k) {
        char line[1024];
        zep::RDLINE(line, st);
        const std::string got(vm::CFStr(line).trimmed());
        std::printf("command: %s\n", got.c_str());
        std::fflush(stdout);
        if (zep::source.filtyp == 1 && zep::source.depth == 1 && got == eof) break;
      }
      if (cut.seen) rc = 1;
      i += 2;
    } else if (a == "expand" && need(1)) {
      std::string out;
      if (zep::text_expand(args[i + 1], out)) std::printf("%s\n", out.c_str());
      else rc = 1;
      i += 2;
    } else if (a == "run" && need(1)) {
      bool notty = false;
      if (args[i + 1] == "--notty" && need(2)) {
        notty = true;
        ++i;
      }
      if (args[i + 1] == "--picks" && need(3)) {
        // A scripted popup in place of the screen: the run counts as having
        // a terminal type set.
        std::vector<std::string> picks;
        std::string p;
        for (char c : args[i + 2] + ",") {
          if (c != ',') p += c;
          else if (!p.empty()) picks.push_back(p), p.clear();
        }
        zep::set_popup_script(std::move(picks));
        zep::zepcmn.m.w.termset = 1;
        i += 2;
      }
      if (args[i + 1] == "--routines") {
        rc = need(2) ? vokdev::zep_script::run(args[i + 2]) : usage_error("run --routines needs a script");
        break;
      }
      std::string arguments;
      for (std::size_t k = i + 2; k < args.size(); ++k) arguments += (k > i + 2 ? " " : "") + args[k];
      rc = run_file(args[i + 1], arguments, notty);
      i = args.size();
    } else if (a == "subst" && need(1)) {
      zep::text_subst_print(args[i + 1]);
      i += 2;
    } else if (a == "encode" && need(2)) {
      rc = encode(args[i + 1], args[i + 2]);
      i += 3;
    } else if (a == "decode" && need(1)) {
      rc = decode(args[i + 1]);
      i += 2;
    } else if ((a == "find" || a == "cat") && need(1)) {
      ++i;
      if (!take_paths(args, i)) {
        rc = usage_error(a + " needs a name");
        break;
      }
      rc = a == "find" ? find(args[i]) : cat(args[i]);
      i += 1;
    } else if (!zep_screen_action(args, i, rc)) {
      rc = usage_error("bad action at '" + a + "'");
    }
  }
  zep::ZEPQIT();
  return rc;
}

}  // namespace

VOKDEV_COMMAND("zep", run_zep,
               "ACTION... (program NAME | set NAME VALUE | get NAME | del NAME | list 1|2|3 | show PATTERN | "
               "save SCOPE PATTERN TEMPLATE FILE | local | endlocal | value TEXT | msg KIND TEXT | usage CODE | "
               "dir WORD | fun NAME | debug CODE | pool-grow N | spill N | encode IN OUT | decode IN | "
               "find [--path DIR]... NAME | cat [--path DIR]... NAME | rdline FILE | subst LINE | expand LINE | "
               "run [--notty] [--picks P,P,...] FILE [ARG...] | run [--picks P,P,...] --routines SCRIPT | device NAME "
               "| menu FILE KIND [COUNT] | "
               "popup OPTIONS TITLE ENTRY... | response PROMPT DEFAULT | query QUESTION DEFAULT | "
               "timed TEXT SECONDS MODE | message FILE)");
