// "vokdev frame run SCRIPT": the program frame's routines by their names,
// one a line, their inputs in order as in "gk run" (numbers, "texts",
// [arrays]); outputs and results are printed after the name: the argument
// file of both sides and the run of sub-programs, start-up and exit, the
// base library's routines on the program's main road, the
// macro language's state in the argument file, the event-source and display
// sections with the start-up initialisers, the inter-application link and
// the sequential text file units. The argument file's own calls (SSETFIL,
// SCREAT, SOPEN, SWRITE, SREAD, SCLOSE, SDELET) are there to make and read
// the files the routines write. The macro language is registered with the
// base library before the first line, as a program's start-up does.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "evtenv.hpp"
#include "gk_script.hpp"
#include "process/argument_file.hpp"
#include "process/dvisys.hpp"
#include "process/iac_link.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "tin_script_bind.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/iacport.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/text.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/zepentry.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/featenv.hpp"
#include "vmfeat/mero.hpp"
#include "vokdev.hpp"
#include "zep/menus.hpp"
#include "zep/registration.hpp"
#include "zep/services.hpp"
#include "zep/state_transfer.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"

namespace vokdev::frame_script {
namespace {

using gkscript::Call;
using tinscript::bound;

// The texts left on the line, for the link's routines that take the words
// of a macro-language function.
std::vector<std::string> rest_of(Call& c) {
  std::vector<std::string> v;
  while (c.next_is_text()) v.push_back(c.text());
  return v;
}

// NAME "WORD"...: CODE, a routine of the link that takes its words.
gkscript::Routine words_code(int (*f)(const std::vector<std::string>&)) {
  return [f](Call& c) { c.out(f(rest_of(c))); };
}
// NAME "WORD"...: "RESULT" CODE.
gkscript::Routine words_result_code(int (*f)(const std::vector<std::string>&, std::string&)) {
  return [f](Call& c) {
    std::string result;
    const int code = f(rest_of(c), result);
    c.out_text(result);
    c.out(code);
  };
}

// The feature and base libraries' routines on the program's main road.
void add_libraries(gkscript::Table& t) {
  // clang-format off
  t.insert({
        // The feature library on the main road: start and end, its call
        // table, its sections of the environment, the existence of
        // workspaces and coverages, and the tables by record number.
        {"FEATINIT", bound(&vm::FEATINIT)},
        {"FEATEND", bound(&vm::FEATEND)},
        {"MIXINT", bound(&vm::MIXINT)},
        // FEAT_Call SLOT: FILLED, 1 when the slot of the feature call table
        // holds a routine.
        {"FEAT_Call", [](Call& c) {
           const int slot = c.integer();
           c.out(vm::FEAT_Call().filled(slot) ? 1 : 0);
         }},
        {"CSND", bound(&vm::CSND)},
        {"CRCV", bound(&vm::CRCV)},
        {"ISPSND", bound(&vm::ISPSND)},
        {"ISPRCV", bound(&vm::ISPRCV)},
        {"RELSND", bound(&vm::RELSND)},
        {"RELRCV", bound(&vm::RELRCV)},
        {"WRKEXI", bound(&vm::WRKEXI)},
        {"CEXIST", bound(&vm::CEXIST)},
        {"CREIFT", bound(&vm::CREIFT)},
        {"MEROPN", bound(&vm::MEROPN)},
        {"MERCLS", bound(&vm::MERCLS)},
        // MERGET CHANNEL RECORD: "RECORD" STATUS (the record's whole length)
        {"MERGET",
         [](Call& c) {
           const int ch = c.integer(), n = c.integer();
           const int length = vm::MERINF(ch, 2);
           if (length < 1) throw std::runtime_error("CHANNEL is no open table");
           std::vector<char> rec(static_cast<std::size_t>(length), ' ');
           int st = 0;
           vm::MERGET(ch, n, rec.data(), st);
           c.out_text(std::string(rec.data(), rec.size()));
           c.out(st);
         }},
        // MERPUT CHANNEL RECORD "RECORD": STATUS (the record's whole length)
        {"MERPUT",
         [](Call& c) {
           const int ch = c.integer(), n = c.integer();
           const std::string rec = c.text();
           const int length = vm::MERINF(ch, 2);
           if (length < 1 || static_cast<int>(rec.size()) > length)
             throw std::runtime_error("RECORD is at most the table's record length");
           std::string whole = rec;
           whole.resize(static_cast<std::size_t>(length), ' ');
           int st = 0;
           vm::MERPUT(ch, n, whole.data(), st);
           c.out(st);
         }},
        // The base library on the main road: start, call table, file names,
        // command line, files, the sections of the library's own records,
        // running a program, messages and the end of the run.
        {"BASEINIT", bound(&vm::BASEINIT)},
        // CALL_SetCall SLOT: empties a slot of the base call table.
        {"CALL_SetCall", [](Call& c) {
           const int slot = c.integer();
           if (slot < 0 || slot > vm::CallTable::kSlots) throw std::runtime_error("SLOT is 0 to 128");
           vm::CALL_SetCall<void()>(vm::BASE_Call(), slot, nullptr);
         }},
        // BASE_Call SLOT: FILLED, 1 when the slot holds a routine.
        {"BASE_Call", [](Call& c) {
           const int slot = c.integer();
           c.out(vm::BASE_Call().filled(slot) ? 1 : 0);
         }},
        {"GENSFN", [](Call& c) {
           const std::string tag = c.text();
           char arg[128], sts[128];
           vm::GENSFN(arg, sts, tag);
           c.out_text(vm::base::trim_end(std::string_view(arg, sizeof arg), " "));
           c.out_text(vm::base::trim_end(std::string_view(sts, sizeof sts), " "));
         }},
        {"OSLINE", bound(&vm::OSLINE)},
        {"AEXIST", bound(&vm::AEXIST)},
        {"ADELET", bound(&vm::ADELET)},
        {"MESSND", bound(&vm::MESSND)},
        {"MESRCV", bound(&vm::MESRCV)},
        {"WRKSND", bound(&vm::WRKSND)},
        {"WRKRCV", bound(&vm::WRKRCV)},
        {"PRJSND", bound(&vm::PRJSND)},
        {"PRJRCV", bound(&vm::PRJRCV)},
        {"LOGSND", bound(&vm::LOGSND)},
        {"LOGRCV", bound(&vm::LOGRCV)},
        {"CPGSND", bound(&vm::CPGSND)},
        {"CPGRCV", bound(&vm::CPGRCV)},
        {"P23SND", bound(&vm::P23SND)},
        {"P23RCV", bound(&vm::P23RCV)},
        {"PRGEXE", bound(&vm::PRGEXE)},
        {"MESCHR", [](Call& c) { vm::MESCHR(c.text()); }},
        {"MESINT", bound(&vm::MESINT)},
        {"MESLOG", bound(&vm::MESLOG)},
        // MESDBL VALUE DECIMALS (-1 as the value comes); MESRL the same.
        {"MESDBL", bound(&vm::MESDBL)},
        {"MESRL", bound(&vm::MESRL)},
        {"MESRTN", [](Call& c) { vm::MESRTN(c.text()); }},
        {"INFORM", [](Call& c) { vm::INFORM(c.text()); }},
        {"WARN", [](Call& c) { vm::WARN(c.text()); }},
        {"NONFTL", [](Call& c) { vm::NONFTL(c.text()); }},
        {"ERROR", [](Call& c) { vm::ERROR(c.text()); }},
        {"FATAL", [](Call& c) { vm::FATAL(c.text()); }},
        {"mesrtnC", [](Call& c) { vm::mesrtnC(c.text().c_str()); }},
        {"informC", [](Call& c) { vm::informC(c.text().c_str()); }},
        {"warnC", [](Call& c) { vm::warnC(c.text().c_str()); }},
        {"nonftlC", [](Call& c) { vm::nonftlC(c.text().c_str()); }},
        {"errorC", [](Call& c) { vm::errorC(c.text().c_str()); }},
        {"fatalC", [](Call& c) { vm::fatalC(c.text().c_str()); }},
        {"AEXEND", bound(&vm::AEXEND)},
        {"EXIT", [](Call& c) {
           const int code = c.integer();
           std::fflush(stdout);
           vm::EXIT(code);
         }},
        {"TRACEBACK", bound(&vm::TRACEBACK)},
        // ANAME "NAME" CODE: "FULL" RESULT.
        {"ANAME", [](Call& c) {
           const std::string name = c.text();
           const int code = c.integer();
           char full[128];
           const int r = vm::ANAME(name, full, code);
           c.out_text(vm::base::trim_end(std::string_view(full, sizeof full), " "));
           c.out(r);
         }},
        {"RDLINE", bound(&vm::RDLINE)},
        {"RDLINE2", bound(&vm::RDLINE2)},
  });
  // clang-format on
}

const gkscript::Table& routines() {
  static const gkscript::Table table = [] {
    gkscript::Table t;
    // clang-format off
    t.insert({
        // The argument file, child side.
        {"ARGRCV", bound(&vok::ARGRCV)},
        {"ARGRML", bound(&vok::ARGRML)},
        {"ARGRIN", bound(&vok::ARGRIN)},
        {"ARGRRL", bound(&vok::ARGRRL)},
        {"ARGRCH", bound(&vok::ARGRCH)},
        {"ARGEND", bound(&vok::ARGEND)},
        // Start-up and exit.
        {"AENTER", [](Call&) { vok::AENTER(); }},
        {"AEXIT", bound(&vok::AEXIT)},
        {"AEXNRM", [](Call&) { vok::AEXNRM(); }},
        {"AEXBLK", bound(&vok::AEXBLK)},
        {"AEXZEP", bound(&vok::AEXZEP)},
        {"DebugEntryCheck", bound(&vok::DebugEntryCheck)},
        {"DebugExitHook", bound(&vok::DebugExitHook)},
        {"inform_str", bound(&vok::inform_str)},
        {"fatal_str", [](Call& c) { vok::fatal_str(c.text().c_str()); }},
        // Running sub-programs.
        {"ARGSND", bound(&vok::ARGSND)},
        {"ARGSIN", bound(&vok::ARGSIN)},
        {"ARGSRL", bound(&vok::ARGSRL)},
        {"ARGSCH", bound(&vok::ARGSCH)},
        {"ARGSRE", bound(&vok::ARGSRE)},
        {"ARGEXE", bound(&vok::ARGEXE)},
        {"OSEXEC", bound(&vok::OSEXEC)},
        {"OSMERO", bound(&vok::OSMERO)},
        {"ADEBUG", bound(&vok::ADEBUG)},
        // The value-passing forms of both sides of the argument file and of
        // the debug editor: argrinC and argrrlC give the value read,
        // argrchC LENGTH the text read in LENGTH characters (0 to 128).
        {"argsinC", bound(&vok::argsinC)},
        {"argsrlC", bound(&vok::argsrlC)},
        {"argschC", bound(&vok::argschC)},
        {"argrinC",
         [](Call& c) {
           int v = 0;
           vok::argrinC(&v);
           c.out(v);
         }},
        {"argrrlC",
         [](Call& c) {
           float v = 0;
           vok::argrrlC(&v);
           c.out(v);
         }},
        {"argrchC",
         [](Call& c) {
           const int n = c.integer();
           if (n < 0 || n > 128) throw std::runtime_error("LENGTH is 0 to 128");
           std::vector<char> b(static_cast<std::size_t>(n) + 1, '\0');
           vok::argrchC(b.data(), n);
           c.out_text(b.data());
         }},
        {"adebugC", bound(&vok::adebugC)},
        // The macro language's state in the argument file.
        {"ZEPSND", bound(&zep::ZEPSND)},
        {"ZEPRCV", bound(&zep::ZEPRCV)},
        {"ZEPSN1", bound(&zep::ZEPSN1)},
        {"ZEPRC1", bound(&zep::ZEPRC1)},
        {"ZEPSN2", bound(&zep::ZEPSN2)},
        {"ZEPRC2", bound(&zep::ZEPRC2)},
        {"ZEPSN3", bound(&zep::ZEPSN3)},
        {"ZEPRC3", bound(&zep::ZEPRC3)},
        {"THRSND", bound(&zep::THRSND)},
        {"THRRCV", bound(&zep::THRRCV)},
        {"SRCSND", bound(&zep::SRCSND)},
        {"SRCRCV", bound(&zep::SRCRCV)},
        {"STKSND", bound(&zep::STKSND)},
        {"STKRCV", bound(&zep::STKRCV)},
        {"RPTSND", bound(&zep::RPTSND)},
        {"RPTRCV", bound(&zep::RPTRCV)},
        {"SMGSND", bound(&zep::SMGSND)},
        {"SMGRCV", bound(&zep::SMGRCV)},
        {"SYMSND", bound(&zep::SYMSND)},
        {"SYMRCV", bound(&zep::SYMRCV)},
        {"strsnd", bound(&zep::strsnd)},
        {"strrcv", bound(&zep::strrcv)},
        {"FMRCV", bound(&zep::FMRCV)},
        {"MEMSND", bound(&zep::MEMSND)},
        {"MEMRCV", bound(&zep::MEMRCV)},
        {"BITSND", bound(&zep::BITSND)},
        {"BITRCV", bound(&zep::BITRCV)},
        {"SRCCAT", bound(&zep::SRCCAT)},
        {"SRCCA", bound(&zep::SRCCA)},
        {"ZEPUCA", bound(&zep::ZEPUCA)},
        {"SRCROP", bound(&zep::SRCROP)},
        {"SMGRFS", bound(&zep::SMGRFS)},
        {"SMGRFC", bound(&zep::SMGRFC)},
        {"SMGRFQ", bound(&zep::SMGRFQ)},
        // The event-source and display sections, the start-up initialisers.
        {"EVSSND", bound(&vok::EVSSND)},
        {"EVSRCV", bound(&vok::EVSRCV)},
        {"DVISND", bound(&vok::DVISND)},
        {"DVIRCV", bound(&vok::DVIRCV)},
        {"DVICLR", bound(&vok::DVICLR)},
        {"DVIBD", bound(&vok::DVIBD)},
        {"SECBD", bound(&vok::SECBD)},
        {"EINBD", bound(&vok::EINBD)},
        {"EPTBD", bound(&vok::EPTBD)},
        {"EVTBD", bound(&vok::EVTBD)},
        {"ECVBD", bound(&vok::ECVBD)},
        {"EVSBD", bound(&vok::EVSBD)},
        {"CPINI", bound(&vok::CPINI)},
        // The inter-application link.
        {"RegisterServer", words_code(&vok::RegisterServer)},
        {"DisconnectServer", bound(&vok::DisconnectServer)},
        {"IsServerLinked", bound(&vok::IsServerLinked)},
        {"IsIacPollOn", bound(&vok::IsIacPollOn)},
        {"IacPollOn", bound(&vok::IacPollOn)},
        {"IacPollOff", bound(&vok::IacPollOff)},
        {"SetIacReply", bound(&vok::SetIacReply)},
        // CheckIacInput: COMMAND FOUND, the command a requester sent.
        {"CheckIacInput",
         [](Call& c) {
           char buffer[1024] = {};
           const bool found = vok::CheckIacInput(buffer);
           c.out_text(buffer);
           c.out(found ? 1 : 0);
         }},
        {"ReplyIac", bound(&vok::ReplyIac)},
        {"CheckIacPort", bound(&vok::CheckIacPort)},
        {"PollIacReply", bound(&vok::PollIacReply)},
        {"IacPollActive", bound(&vok::IacPollActive)},
        {"IacClientOpen", words_result_code(&vok::IacClientOpen)},
        {"IacClientCall", words_result_code(&vok::IacClientCall)},
        {"IacClientClose", words_code(&vok::IacClientClose)},
        {"SetNoTty", bound(&vok::SetNoTty)},
        {"IacLinkSend", bound(&vok::IacLinkSend)},
        {"IacLinkReceive", bound(&vok::IacLinkReceive)},
        {"IacClientsSend", bound(&vok::IacClientsSend)},
        {"IacClientsReceive", bound(&vok::IacClientsReceive)},
        // The base library's side of the link: its polling, the question
        // and the end through slots 73 and 74, and cciacRegister WHICH (1
        // the link's input check and reply routine, 0 none).
        {"cciacOn", bound(&vm::cciacOn)},
        {"cciacOff", bound(&vm::cciacOff)},
        {"cciacRegister",
         [](Call& c) {
           if (c.integer() != 0) vm::cciacRegister(&vok::CheckIacInput, &vok::ReplyIac);
           else vm::cciacRegister(nullptr, nullptr);
         }},
        {"QIACOPEN", bound(&vm::QIACOPEN)},
        {"VMSRVR_DISCONNECT", bound(&vm::VMSRVR_DISCONNECT)},
        // Sequential text file units.
        {"AOPEN", bound(&vm::AOPEN)},
        {"ACREAT", bound(&vm::ACREAT)},
        {"AAPPEN", bound(&vm::AAPPEN)},
        {"ACLOSE", bound(&vm::ACLOSE)},
        // The argument file itself.
        {"SSETFIL", bound(&vm::SSETFIL)},
        {"SCREAT", bound(&vm::SCREAT)},
        {"SOPEN", bound(&vm::SOPEN)},
        {"SCLOSE", bound(&vm::SCLOSE)},
        {"SDELET", bound(&vm::SDELET)},
        // SWRITE [WORDS]
        {"SWRITE",
         [](Call& c) {
           const std::vector<std::int32_t> w = c.ints();
           vm::SWRITE(static_cast<int>(w.size()), w.data());
         }},
        // SREAD COUNT: [WORDS] STATUS
        {"SREAD",
         [](Call& c) {
           const int n = c.integer();
           if (n < 0 || n > 100000) throw std::runtime_error("COUNT is 0 to 100000");
           std::vector<int> w(static_cast<std::size_t>(n));
           int st = 0;
           vm::SREAD(n, w.data(), st);
           c.out_array(w);
           c.out(st);
         }},
    });
    // clang-format on
    add_libraries(t);
    return t;
  }();
  return table;
}

int frame(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "run") {
    std::fprintf(stderr, "usage: vokdev frame run SCRIPT\n");
    return 2;
  }
  int st = 0;
  zep::ZEPREG(st);
  vok::IacInstall();
  const int rc = gkscript::run_file(args[1], "frame run", {&routines()});
  std::fflush(stdout);
  return rc;
}

}  // namespace
}  // namespace vokdev::frame_script

VOKDEV_COMMAND("frame", vokdev::frame_script::frame, "run SCRIPT");
