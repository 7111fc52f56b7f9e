// A scripted child. Its records: the end wanted (an integer), the count of
// the records that follow, then each record as a kind (1 integer, 2 real,
// 3 text) and its value; texts are read into fields of the width given by
// one more integer before them. It prints every record it read, receives
// the environment and ends:
//   0 normally ("AOK"), 1 through ERROR, 2 through FATAL, 3 killed before
//   any status file, 4 a second error while the exit handler runs,
//   5 enters the directory given by the last text record, then ends normally.
// With VOKCHILD_MACRO set in its environment it takes part in the macro
// state: it receives it first, prints the variable VOKCHILD_SHOW names and
// sets the one VOKCHILD_SET gives as NAME=VALUE before it hands the state back;
// with VOKCHILD_READ=N it reads one line from macro file unit N and prints it
// with the READ code; with VOKCHILD_IAC set it prints the inter-application
// link it took over ("child link L client C host H program P", then "child
// slot S client C" for each connection) and sends the request "from child"
// with procedure 1 on each connection ("child request S CODE [REPLY]").
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "process/argument_file.hpp"
#include "process/iac_link.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "zep/reader.hpp"
#include "zep/registration.hpp"
#include "zep/workers.hpp"

namespace {

void failing_sender(const int&) { vm::ERROR("Second error while ending"); }

}  // namespace

int main() {
  vok::link_subsystems();
  vok::AENTER();
  vm::MESIAM("VOKCHILD");
  vok::ARGRCV();
  if (std::getenv("VOKCHILD_MACRO")) {
    vok::ARGRML();
    if (const char* show = std::getenv("VOKCHILD_SHOW")) {
      char value[1024];
      int len = 0;
      zep::ZEPGVR(std::string_view(show), value, len);
      std::printf("child %s=%.*s\n", show, len, value);
    }
    if (const char* set = std::getenv("VOKCHILD_SET")) {
      const std::string s(set);
      const std::size_t eq = s.find('=');
      if (eq != std::string::npos) zep::ZEPSVR(s.substr(0, eq), s.substr(eq + 1));
    }
    if (std::getenv("VOKCHILD_IAC")) {
      const vok::IacLinkView l = vok::iac_link_view();
      std::printf("child link %d client %d host %s program %lx\n", l.linked ? 1 : 0, l.has_client ? 1 : 0,
                  l.host.c_str(), l.program);
      for (const auto& [slot, client] : vok::iac_client_slots()) {
        std::printf("child slot %d client %d\n", slot, client ? 1 : 0);
        std::string reply;
        const int code = vok::IacClientCall({std::to_string(slot), "1", "from child", "st"}, reply);
        std::printf("child request %d %d [%s]\n", slot, code, reply.c_str());
      }
    }
    if (const char* unit = std::getenv("VOKCHILD_READ")) {
      char line[1025];
      int len = 0, code = 0;
      zep::ZEPURD(std::string_view(unit), line, len, code);
      std::printf("child read %s [%.*s] %d\n", unit, len, line, code);
    }
  }
  int end = 0, count = 0;
  vok::ARGRIN(end);
  vok::ARGRIN(count);
  std::string last_text;
  for (int i = 0; i < count; ++i) {
    int kind = 0;
    vok::ARGRIN(kind);
    if (kind == 1) {
      int v = 0;
      vok::ARGRIN(v);
      std::printf("int %d\n", v);
    } else if (kind == 2) {
      float v = 0;
      vok::ARGRRL(v);
      std::printf("real %g\n", static_cast<double>(v));
    } else {
      int width = 0;
      vok::ARGRIN(width);
      if (width < 0 || width > 1024) width = 128;
      std::string field;
      vok::ARGRCH(vm::FStr(field, width));
      std::printf("text %d [%s]\n", width, field.c_str());
      last_text = std::string(vm::CFStr(field).trimmed());
    }
  }
  std::fflush(stdout);
  vok::ARGEND();
  switch (end) {
    case 1: vm::ERROR("The script asks for an error");
    case 2: vm::FATAL("The script asks for a fatal error");
    case 3: ::raise(SIGKILL); break;
    case 4:
      vm::BASE_Call().set<vm::ZepsndFn>(vm::kZepsndSlot, &failing_sender);
      vok::AEXZEP();
      vm::ERROR("First error");
    case 5:
      if (::chdir(last_text.c_str()) != 0) vm::ERROR("Cannot enter the directory");
      break;
    default: break;
  }
  vok::AEXNRM();
}
