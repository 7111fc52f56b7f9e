// vokrun PROGRAM [ARG...]: writes an argument file with the records, runs the
// program through the parent side of the argument file, prints what it
// printed and a last line with its status. Exit code 0 AOK, 1 ERROR,
// 2 FATAL, 3 no status. A SIGTERM is passed on to the program (which ends
// as it does when asked to end); vokrun shows its status, then ends as
// asked.
#include <signal.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "process/argument_file.hpp"
#include "process/subprogram.hpp"
#include "vmbase/text_units.hpp"
#include "request.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/path.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/zepentry.hpp"
#include "zep/menus.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/smgsys.hpp"
#include "zep/winbridge.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "vmfeat/featenv.hpp"

namespace {

// The status line and the exit code for the child's status word.
int report(const std::string& word) {
  int code = 3;
  std::string shown = "NONE";
  if (word == "AOK") code = 0, shown = word;
  else if (word == "ERROR") code = 1, shown = word;
  else if (word == "FATAL") code = 2, shown = word;
  std::fflush(stdout);
  std::printf("status: %s\n", shown.c_str());
  std::fflush(stdout);
  return code;
}

// An error of vokrun's own (the child's environment could not be taken
// back, say): the files of the run go, and the child's status is still shown.
void on_error(int /*code*/) {
  int st = 0;
  vm::SDELET(st);
  vm::delete_run_file(vok::argcmn.status_file);
  vm::EXIT(report(vok::last_child_status()));
}

// Prints every shown screen menu: its identifier, stripe and rectangle.
void print_shown() {
  struct Kind {
    const std::vector<bool>& map;
    int offset;
  } kinds[] = {{zep::sm2sys.pd_shown, zep::kPdOffset},
               {zep::sm2sys.mx_shown, zep::kMxOffset},
               {zep::sm2sys.fm_shown, zep::kFmOffset}};
  for (const Kind& k : kinds) {
    for (std::size_t r = 1; r < k.map.size(); ++r) {
      if (!k.map[r]) continue;
      const int id = k.offset + static_cast<int>(r);
      char stripe[128];
      if (k.offset == zep::kPdOffset) zep::PDLOAD(id), zep::PDNAME(vm::FStr(stripe));
      else if (k.offset == zep::kMxOffset) zep::MXLOAD(id), zep::MXNAME(vm::FStr(stripe));
      else zep::FMLOAD(id), zep::FMNAME(vm::FStr(stripe));
      int x = 0, y = 0, h = 0, w = 0, st = 0;
      zep::ZWRECT(id, x, y, h, w, st);
      std::printf("shown %d \"%s\" %d %d %d %d\n", id, std::string(vm::CFStr(stripe).trimmed()).c_str(), x, y, h, w);
    }
  }
  std::fflush(stdout);
}

// Shows FILE:KIND at (100, 100), sized to fit; false when it cannot.
bool show_menu(const std::string& spec) {
  const std::size_t colon = spec.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string file = spec.substr(0, colon);
  int kind = 0;
  try {
    kind = std::stoi(spec.substr(colon + 1));
  } catch (...) {
    return false;
  }
  const int place[7] = {0, 100, 100, 0, 0, 0, 0}, size[3] = {1, 0, 0};
  int st = 0, id = 0;
  zep::SMGMNA(place, size, " ", st);
  zep::SMGMNI(id, file, "VOKRUN", kind, st);
  if (st != 0) std::fprintf(stderr, "vokrun: menu %s not shown (status %d)\n", spec.c_str(), st);
  return st == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Held back until the program's status is shown: the wait for the
  // program takes it and passes it on (one that came before the program
  // started included).
  sigset_t end_request;
  sigemptyset(&end_request);
  sigaddset(&end_request, SIGTERM);
  sigprocmask(SIG_BLOCK, &end_request, nullptr);
  if (argc < 2) {
    std::fputs("usage: vokrun PROGRAM [ARG...]\n", stderr);
    return 3;
  }
  // Leading --set NAME=VALUE and --show NAME: macro variables set before the
  // state is sent, and shown after it came back.
  std::vector<std::pair<std::string, std::string>> set_variables;
  // --device NAME, --menu FILE:KIND and --menus: the screen menus shown
  // before the state is sent and listed before and after the child.
  std::vector<std::string> show_variables, menus;
  std::string device;
  bool list_menus = false;
  int first = 1;
  while (first < argc && std::string(argv[first]) == "--menus") list_menus = true, ++first;
  while (first + 1 < argc && (std::string(argv[first]) == "--set" || std::string(argv[first]) == "--show" ||
                              std::string(argv[first]) == "--device" || std::string(argv[first]) == "--menu")) {
    const std::string opt = argv[first], val = argv[first + 1];
    if (opt == "--device") {
      device = val;
    } else if (opt == "--menu") {
      menus.push_back(val);
    } else if (opt == "--show") {
      show_variables.push_back(val);
    } else {
      const std::size_t eq = val.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "vokrun: --set wants NAME=VALUE\n");
        return 3;
      }
      set_variables.emplace_back(val.substr(0, eq), val.substr(eq + 1));
    }
    first += 2;
    while (first < argc && std::string(argv[first]) == "--menus") list_menus = true, ++first;
  }
  if (first >= argc) {
    std::fputs(
        "usage: vokrun [--set NAME=VALUE] [--show NAME] [--device NAME] [--menu FILE:KIND] [--menus] PROGRAM "
        "[ARG...]\n",
        stderr);
    return 3;
  }
  const std::string program = argv[first];
  std::vector<std::string> words(argv + first + 1, argv + argc);
  std::vector<vokrun::Record> records;
  std::string error;
  if (!vokrun::parse_records(program, words, records, error)) {
    std::fprintf(stderr, "vokrun: %s\n", error.c_str());
    return 3;
  }
  int status = 0;
  vm::BASEINIT(status);
  vm::MIXINT();
  vm::FEATINIT(status);
  vok::ARGBLK();
  vm::MESIAM("VOKRUN");
  vm::BASE_Call().set<vm::ExitHandler>(vm::kExitSlot, &on_error);

  int zst = 0;
  zep::zep_record_init();
  zep::ZEPREG(zst);
  vm::ZEPINI();
  for (const auto& v : set_variables) zep::ZEPSVR(v.first, v.second);
  if (!device.empty()) {
    int dst = 0;
    zep::SMGDEV(device, dst);
    if (dst != 0) {
      std::fprintf(stderr, "vokrun: device %s refused (status %d)\n", device.c_str(), dst);
      return 3;
    }
  }
  for (const std::string& m : menus) {
    if (!show_menu(m)) return 3;
  }
  if (list_menus) print_shown();

  // The macro state goes first and comes back first, as from the command
  // processor; a program that takes and returns none gets only its records.
  vok::ARGSND();
  if (vokrun::takes_macro_state(program)) {
    vm::ZEPSND(1);
    vm::P23SND();
    vok::argcmn.receive_zep = 1;
  }
  for (const auto& r : records) {
    switch (r.kind) {
      case vokrun::Record::Kind::Integer: vok::ARGSIN(r.i); break;
      case vokrun::Record::Kind::Real: vok::ARGSRL(r.r); break;
      case vokrun::Record::Kind::Text: vok::ARGSCH(r.t); break;
    }
  }
  vok::ARGEXE(program, status);
  if (list_menus) {
    std::printf("--\n");
    print_shown();
  }
  for (const auto& v : show_variables) {
    char value[1024];
    int len = 0;
    zep::ZEPGVR(v, value, len);
    std::printf("%s=%.*s\n", v.c_str(), len, value);
  }
  const int code = report(vok::last_child_status());
  // A request to end that came meanwhile ends vokrun now.
  sigprocmask(SIG_UNBLOCK, &end_request, nullptr);
  return code;
}
