#include "process/startup.hpp"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "driver/pump.hpp"
#include "process/argument_file.hpp"
#include "process/display_queries.hpp"
#include "process/dvisys.hpp"
#include "evtenv.hpp"
#include "process/iac_link.hpp"
#include "process/subprogram.hpp"
#include "initialisers.hpp"
#include "voklib/addons.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/units.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/featenv.hpp"
#include "vmvokres/vokres.hpp"
#include "zep/reader.hpp"
#include "voklib/cliusage.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/dbms_client.hpp"

namespace vok {

ExitFlags aexit{0, 1, 0, 0, 0};

namespace {

// How deep AEXIT is: an error while it hands the environment back enters it
// once more to report "FATAL"; deeper than that it ends at once.
int g_exit_depth = 0;

SubsystemSlots& subsystem_slots() {
  static SubsystemSlots slots;
  return slots;
}

bool traced() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

void version_check() {
  char found[64];
  vm::ALMINF(12, found);
  const std::string mine = vm::padded(kProgramVersion, 64);
  if (std::string_view(found, 64) == mine) return;
  vm::TTINIT();
  const std::string got(vm::CFStr(found).trimmed());
  std::string l1 = "Program expects libraries for \"" + got + "\" version of VOK,";
  std::string l2 = "The dynamic libraries found are for the \"" + std::string(kProgramVersion) + "\" version of VOK.";
  vm::TTWLIN(vm::padded(l1, 160));
  vm::TTWLIN(vm::padded(l2, 160));
  vm::TTEND();
  std::fputs("Exit!\n", stderr);
  vm::EXIT(0);
}

// The slots of the program's own routines beside the exit handler: the
// command-line copier in the base table, the selection options and the
// selected set of a table or feature class in the feature table.
constexpr int kCommandLineSlot = 79;
constexpr int kSelectionValueSlot = 2, kSelectionOptionSlot = 3, kSelectedSetSlot = 4;
using CommandLineFn = void(vm::FStr);
using SelectionValueFn = int(const int&);
using SelectedSetFn = void(vm::CFStr, vm::CFStr, vm::CFStr, int&);
void selected_set(vm::CFStr name, vm::CFStr dir, vm::CFStr user, int& bitmap) { SELGIB(name, dir, user, bitmap); }

// The window system's pump for the base library's waits; the macro
// language's registration puts the same pump in the same slot.
void window_pump() { wsys::PumpMessages(); }

void hand_back(int code) {
  // Without a valid tag there is no parent to hand anything back to (the
  // start-up has already said why).
  std::string reason;
  if (!vm::base::check_tag(vm::CFStr(argcmn.tag_received).trimmed(), reason)) return;
  // An import batch handed to this program goes back before the status
  // says how it ended: killed in between, it has said nothing, and its
  // parent treats it as killed.
  vm::base::batch::hand_back_now();
  char argfile[128];
  vm::GENSFN(argfile, argcmn.status_file, argcmn.tag_received);
  vm::SSETFIL(argfile);
  int unit = 0, status = 0;
  vm::create_run_file(unit, argcmn.status_file, status);
  if (status == 0) {
    const char* word = code == 2 ? "ERROR" : code == 3 ? "FATAL" : "AOK";
    vm::base::unit_write_line(unit, vm::padded(word, 16));
    vm::ACLOSE(unit);
  }
  vm::SSETFIL(argfile);
  vm::SCREAT();
  if (aexit.zep) {
    vm::ZEPSND(0);
    vm::P23SND();
  }
  if (aexit.display) DVISND();
  if (aexit.relate) vm::RELSND();
  if (aexit.events) EVSSND();
  vm::MESSND();
  vm::WRKSND();
  vm::CSND();
  vm::PRJSND();
  vm::ISPSND();
  vm::LOGSND(1);
  vm::CPGSND();
  vm::SCLOSE();
}

}  // namespace

void AEXBLK() { aexit = ExitFlags{0, 1, 0, 0, 0}; }

void AEXZEP() { aexit.zep = 1; }

void DebugEntryCheck() {
  const char* v = std::getenv("VOK_DEBUG");
  // Only the exact word asks for the debugger; a stop is made only when one
  // is attached, since there is no system error mode to set here.
  if (v && std::string_view(v) == "ON" && traced()) ::raise(SIGTRAP);
}

void DebugExitHook() {}

void AENTER(StartUp kind) {
  // A program of this system is started with the requests to end (SIGTERM,
  // SIGINT) held back, so that one that comes while it loads waits for the
  // handling it sets up before this point; from here on they reach it.
  sigset_t end_requests;
  sigemptyset(&end_requests);
  sigaddset(&end_requests, SIGTERM);
  sigaddset(&end_requests, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &end_requests, nullptr);
  const bool zep = kind == StartUp::kWithMacroLanguage;
  vm::VM_DLL_LINK("vmvokres");
  int status = 0;
  vm::BASEINIT(status);
  g_exit_depth = 0;
  if (zep) {
    ZEPREG(status);
    IacInstall();
    // &SYSTEM and the &DATA blocks run their commands as the frame runs
    // operating-system commands.
    zep::set_system_runner([](const std::string& command, int& st) { OSEXEC(vm::CFStr(command), " ", st); });
    zep::set_data_runner([](const std::string& command, const std::string& file, int& st) {
      OSEXEC(vm::CFStr(command), vm::CFStr(file), st);
    });
  }
  vm::BASE_Call().set<vm::ExitHandler>(vm::kExitSlot, &AEXIT);
  if (!zep) vm::BASE_Call().set<vm::VoidFn>(vm::kPumpSlot, &window_pump);
  vm::BASE_Call().set<CommandLineFn>(kCommandLineSlot, &CLILIN);
  status = 0;
  vm::FEAT_Call().set(vm::kNameParseSlot, &VOKSTORM_NAME_PARSE_F);
  vm::FEAT_Call().set<SelectionValueFn>(kSelectionValueSlot, &VALSEL);
  vm::FEAT_Call().set<SelectionValueFn>(kSelectionOptionSlot, &SELOPT);
  vm::FEAT_Call().set<SelectedSetFn>(kSelectedSetSlot, &selected_set);
  vm::FEAT_Call().set<DbmsSlot63>(vm::kDbmsReserved63Slot, &dbms_slot63);
  vm::FEAT_Call().set<DbmsSlot64>(vm::kDbmsReserved64Slot, &dbms_slot64);
  DbmsCallSlots();
  version_check();
  ARGBLK();
  AEXBLK();
  DVIBD();
  vm::MIXINT();
  SECBD();
  EINBD();
  EPTBD();
  EVTBD();
  ECVBD();
  EVSBD();
  if (zep) zep_record_init();
  DebugEntryCheck();
  CPINI();
  // The graphics kernel's constants and file units, and its view of the
  // saved display size.
  if (subsystem_slots().start) subsystem_slots().start();
  vm::FEATINIT(status);
  if (subsystem_slots().join) subsystem_slots().join(kind);
}

void set_subsystem_slots(const SubsystemSlots& slots) { subsystem_slots() = slots; }

void AEXIT(int code) {
  ++g_exit_depth;
  if (g_exit_depth > 2) vm::EXIT(0);
  if (vm::QIACOPEN() && vm::meswho() == "VOK") vm::VMSRVR_DISCONNECT();
  if (aexit.hand_back) hand_back(code);
  DebugExitHook();
  if (code == 3) vm::TRACEBACK();
  if (subsystem_slots().leave) subsystem_slots().leave();
  int status = 0;
  vm::FEATEND(status);
  if (code != 1) vm::EXIT(0);
  --g_exit_depth;
}

void AEXNRM() {
  vm::AEXEND(1);
  vm::EXIT(0);
}

}  // namespace vok
