#include "process/subprogram.hpp"

#include <cstring>
#include <vector>

#include "process/argument_file.hpp"
#include "evtenv.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/featenv.hpp"

namespace vok {

DebugAssignments adebug;

namespace {

std::string g_last_status;

void clear_receive_flags() {
  argcmn.receive_zep = argcmn.receive_display = argcmn.receive_relate = argcmn.receive_events = 0;
}

// Reads the status file: 0, -1 or -2; deletes it when it could be opened.
int read_status_file() {
  g_last_status.clear();
  int unit = 0, st = 0;
  vm::open_run_file(unit, argcmn.status_file, st);
  if (st != 0) return -2;
  std::string line;
  int status = -2;
  if (vm::base::unit_read_line(unit, line)) {
    line = vm::padded(line, 16);
    if (line.compare(0, 3, "AOK") == 0) {
      status = 0;
      g_last_status = "AOK";
    } else if (line.compare(0, 5, "ERROR") == 0 || line.compare(0, 5, "FATAL") == 0) {
      status = -1;
      g_last_status = line.substr(0, 5);
    }
  }
  vm::ACLOSE(unit);
  vm::delete_run_file(argcmn.status_file);
  return status;
}

void receive_environment() {
  int st = 0;
  vm::SOPEN(st);
  if (st != 0) vm::FATAL("Error receiving environment from sub-process (ARGEXE)");
  if (argcmn.receive_zep) {
    vm::ZEPRCV();
    vm::P23RCV();
  }
  if (argcmn.receive_display) DVIRCV();
  if (argcmn.receive_relate) vm::RELRCV();
  if (argcmn.receive_events) EVSRCV();
  vm::MESRCV();
  vm::WRKRCV();
  vm::CRCV();
  vm::PRJRCV();
  vm::ISPRCV();
  vm::LOGRCV(2);
  vm::CPGRCV();
  vm::SCLOSE();
  clear_receive_flags();
}

void delete_argument_file() {
  int st = 0;
  vm::SDELET(st);
  if (st != 0) vm::FATAL("Cannot delete argument file (ARGEXE)");
}

// Creates the debug hand-over file with the tag as its one line.
void write_hand_over() {
  int unit = 0, st = 0;
  vm::ACREAT(unit, kDebugHandOver, st);
  if (st != 0) vm::FATAL("Could not create IPC file for DEBUG");
  vm::base::unit_write_line(unit, std::string_view(argcmn.tag_sent, sizeof argcmn.tag_sent));
  vm::ACLOSE(unit);
}

}  // namespace

std::string last_child_status() { return g_last_status; }

void ARGSND() {
  int pid = 0;
  vm::CHRPNO(pid);
  vm::MESINT(pid);
  vm::MESSUB("%1%", argcmn.tag_sent);
  char argfile[128];
  vm::GENSFN(argfile, argcmn.status_file, argcmn.tag_sent);
  vm::delete_run_file(argcmn.status_file);
  vm::SSETFIL(argfile);
  vm::SCREAT();
  clear_receive_flags();
}

void ARGSIN(const int& value) { vm::SWRITE(1, &value); }

void ARGSRL(const float& value) {
  int w = 0;
  std::memcpy(&w, &value, sizeof w);
  vm::SWRITE(1, &w);
}

void ARGSCH(vm::CFStr text) {
  // The text is cut to its first 128 characters.
  const std::string_view t = text.view().substr(0, std::min<std::size_t>(text.view().size(), kMaxRecordText));
  int words[kMaxRecordText / 4 + 1];
  int n = 0;
  vm::CHRSTR(t, words, kMaxRecordText / 4 + 1, n);
  vm::SWRITE(1, &n);
  vm::SWRITE(n / 4 + 1, words);
}

void ARGSRE() {
  vm::RELSND();
  argcmn.receive_relate = 1;
}

void ARGEXE(vm::CFStr program, int& status) {
  g_last_status.clear();
  vm::MESSND();
  vm::WRKSND();
  vm::CSND();
  vm::PRJSND();
  vm::ISPSND();
  vm::LOGSND(2);
  vm::CPGSND();
  vm::SCLOSE();

  const std::string name(program.trimmed());
  if (vm::base::sfile_write_failed()) {
    // The file's failure has been named: a child would find its arguments
    // cut short, so none is started.
    status = -2;
    vm::MESCHR(name);
    vm::NONFTL("Bailing out of %1%");
    vm::MESBEL();
    delete_argument_file();
    return;
  }
  const std::string key = vm::padded(vm::base::upper(name), 32);
  std::vector<std::string> argv;
  bool debug = false;
  for (int i = 0; i < adebug.count; ++i) {
    if (vm::padded(adebug.entries[static_cast<std::size_t>(i)].program, 32) == key) {
      argv = vm::base::split_command(adebug.entries[static_cast<std::size_t>(i)].line);
      debug = true;
      write_hand_over();
      break;
    }
  }
  if (!debug) {
    char dir[128];
    vm::EDIR(name, dir);
    std::string path;
    if (vm::CFStr(dir).trimmed().empty()) {
      const std::string lname = vm::base::lower(name);
      for (int code : {-26, -27}) {
        path = vm::base::aname(lname, code);
        int ex = vm::kNotFound;
        if (!path.empty()) vm::MEXIST(path, ex);
        status = ex;
        if (ex == 0) break;
      }
      if (status != 0) {
        vm::MESCHR(name);
        vm::INFORM("/&%1% is not installed at this time./&");
        delete_argument_file();
        return;
      }
    } else {
      path = name;
      vm::MEXIST(path, status);
      if (status != 0) {
        vm::MESCHR(name);
        vm::INFORM("/&%1% does not exist./&");
        delete_argument_file();
        return;
      }
    }
    // The program and the tag, as an argument vector: no shell, and blanks
    // in the path stay part of it.
    argv = {vm::base::lower(path), vm::base::lower(vm::CFStr(argcmn.tag_sent).trimmed())};
  }

  const bool vok = vm::meswho() == "VOK" || vm::AM_I_ZUB() == 1;
  const int mode = vok ? (debug ? 5 : 4) : (debug ? 2 : 1);
  vm::BRKOFF();
  const int started = argv.empty() ? -1 : vm::base::run_batch_program(argv, mode, "", "");
  vm::BRKON();
  if (started == -1 && !argv.empty()) {
    vm::MESCHR(argv[0]);
    vm::MESRTN("PRGEXE");
    vm::NONFTL("Cannot start %1%");
  }

  status = read_status_file();
  // A child that a signal ended may have written its status before it went
  // down: it was killed all the same.
  if (started == -2) {
    status = -2;
    g_last_status.clear();
  }
  if (status != 0) {
    vm::MESCHR(name);
    vm::NONFTL("Bailing out of %1%");
    vm::MESBEL();
  }
  if (status == -2) {
    vm::INFORM(" ");
    vm::INFORM("Program failed to start or was killed");
    vm::INFORM(" ");
  } else {
    receive_environment();
  }
  delete_argument_file();
}

void OSMERO(vm::CFStr dir_in, vm::CFStr infile, vm::CFStr outfile, int& status) {
  const std::string arg(dir_in.trimmed());
  std::string dir;
  if (arg == "*") dir = vm::base::aname("", -8);
  else if (arg.find_first_not_of(' ') == std::string::npos) dir = vm::base::aname("mero", 0);
  else dir = arg;
  int st = 0;
  vm::DPUSH(dir, st);
  if (st != 0) {
    vm::INFORM("MERO directory cannot be accessed.");
    status = -10;
    return;
  }
  vm::STALOG("MERO");
  const std::string prog = vm::base::aname("mero", -26);
  vm::BRKOFF();
  if (vm::base::run_program({prog}, 1, std::string(infile.trimmed()), std::string(outfile.trimmed())) == -1) {
    vm::MESCHR(prog);
    vm::MESRTN("PRGEXE");
    vm::NONFTL("Cannot start %1%");
  }
  vm::BRKON();
  vm::DPOP(st);
  vm::ENDLOG("#", "MERO");
  if (vm::BASE_Call().filled(vm::kSmgrstSlot)) vm::SMGRST();
  status = 0;
}

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

void OSEXEC(vm::CFStr command, vm::CFStr infile_in, int& status) {
  status = 0;
  std::string infile(infile_in.trimmed());
  if (infile.find_first_not_of(' ') == std::string::npos) {
    infile.clear();
  } else {
    int ex = 0;
    vm::AEXIST(infile, ex);
    if (ex != 0) {
      status = ex;
      return;
    }
    infile = vm::base::lower(vm::base::aname(infile, -17));
  }
  // The command as typed, left-justified; the tests below look at its
  // blank-compressed, upper-cased copy.
  std::string typed(command.view().substr(0, std::min<std::size_t>(command.view().size(), 1024)));
  typed.erase(0, std::min(typed.size(), typed.find_first_not_of(' ')));
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\0')) typed.pop_back();
  std::string packed;
  for (const auto& w : vm::base::words(typed)) packed += (packed.empty() ? "" : " ") + w;
  const std::string up = vm::base::upper(packed) + " ";

  if (up.find('<') == std::string::npos) {
    static constexpr const char* kMero[] = {"MERO ",
                                            "VOK MERO ",
                                            "$VOKHOME/BIN/MERO ",
                                            "VOK $VOKHOME/BIN/MERO ",
                                            "$VOKHOME/BIN/VOK MERO ",
                                            "$VOKHOME/BIN/VOK $VOKHOME/BIN/MERO ",
                                            "%VOKHOME%/BIN/MERO ",
                                            "VOK %VOKHOME%/BIN/MERO ",
                                            "%VOKHOME%/BIN/VOK %VOKHOME%/BIN/MERO ",
                                            "%VOKHOME%/BIN/VOK MERO "};
    for (const char* p : kMero) {
      if (!starts_with(up, p)) continue;
      // The rest as typed after the first "MERO" and one more character. The
      // search runs over the upper-cased typed text itself, so runs of blanks
      // cannot shift the cut.
      const std::string typed_up = vm::base::upper(typed) + " ";
      const std::size_t at = typed_up.find("MERO");
      std::string rest = at + 5 <= typed.size() ? typed.substr(at + 5) : std::string();
      std::string dirarg, outfile;
      const std::size_t gt = rest.find('>');
      if (gt != std::string::npos && gt > 0) {
        std::string out = rest.substr(gt + 1);
        out.erase(0, std::min(out.size(), out.find_first_not_of(' ')));
        outfile = vm::base::lower(vm::base::aname(out, -17));
        dirarg = rest.substr(0, gt);
      } else {
        dirarg = rest;
        if (rest.find_first_not_of(' ') == std::string::npos) {
          const bool star = starts_with(up, "MERO ") || starts_with(up, "$VOKHOME/BIN/MERO ") ||
                            starts_with(up, "%VOKHOME%/BIN/MERO ");
          dirarg = star ? "*" : "";
        }
      }
      while (!dirarg.empty() && dirarg.back() == ' ') dirarg.pop_back();
      dirarg.erase(0, std::min(dirarg.size(), dirarg.find_first_not_of(' ')));
      OSMERO(dirarg, infile, outfile, status);
      return;
    }
    if (up.find('>') == std::string::npos) {
      for (const char* p : {"VOK ", "$VOKHOME/BIN/VOK ", "%VOKHOME%/BIN/VOK "}) {
        if (!starts_with(up, p)) continue;
        std::vector<std::string> argv{vm::base::aname("vok", -26)};
        auto args = vm::base::split_command(typed.substr(std::strlen(p)));
        int mode = 1;
        if (!args.empty() && args.back().size() && args.back().back() == '&') {
          // A trailing "&" leaves the command processor running; without a
          // shell it is the run mode that says so.
          args.back().pop_back();
          if (args.back().empty()) args.pop_back();
          mode = 3;
        }
        argv.insert(argv.end(), args.begin(), args.end());
        if (vm::base::run_program(argv, mode, infile, "") == -1) {
          vm::MESCHR(argv[0]);
          vm::MESRTN("PRGEXE");
          vm::NONFTL("Cannot start %1%");
        }
        return;
      }
    }
  }
  // Any other command goes to the shell as written; the input file is opened
  // here and given as its standard input, never spliced into the text.
  vm::base::run_shell(typed, infile, "");
}

}  // namespace vok
