// Database client:
//   vokdev db run [--child] FILE|-   runs the call lines of FILE (or of the
//       standard input), one database client call a line; double quotes keep
//       blanks in a word. Each prints "VERB: STATUS TEXT":
//         connect NAME PROGRAM ARG...   disconnect NAME
//         commit NAME   rollback NAME   commitall   rollbackall
//         control NAME VERB OPTION      controlall VERB OPTION
//         statement NAME TEXT           (on a table channel, released after)
//         servers   server NAME   pid NAME   sleep SECONDS
//       This program owns the segment (its name is "VOK"). With --child the
//       lines run in the sub-program "vokdbchild", which it starts as the
//       command processor does and whose connects it serves while it waits.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "db_lines.hpp"
#include "db_records.hpp"
#include "process/argument_file.hpp"
#include "process/subprogram.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/featenv.hpp"
#include "voklib/dbms_client.hpp"
#include "vokdev.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: vokdev db run [--child] FILE|-\n");
  return 2;
}

int db(const std::vector<std::string>& a) {
  if (a.empty() || a[0] != "run") return usage();
  bool child = false;
  std::size_t i = 1;
  if (i < a.size() && a[i] == "--child") child = true, ++i;
  if (i + 1 != a.size()) return usage();
  std::vector<std::string> lines;
  std::string line;
  if (a[i] == "-") {
    while (std::getline(std::cin, line)) lines.push_back(line);
  } else {
    std::ifstream in(a[i]);
    if (!in) {
      std::fprintf(stderr, "vokdev db: cannot read %s\n", a[i].c_str());
      return 1;
    }
    while (std::getline(in, line)) lines.push_back(line);
  }

  int st = 0;
  vm::BASEINIT(st);
  vm::MIXINT();
  vok::ARGBLK();
  vm::MESIAM("VOK");
  vok::DbmsCallSlots();
  vm::FEATINIT(st);
  int rc = 0;
  if (child) {
    vok::ARGSND();
    vokdev::db::send_lines(lines);
    std::fflush(stdout);
    vok::ARGEXE("vokdbchild", st);
    const std::string word = vok::last_child_status();
    std::printf("child: %d %s\n", st, word.c_str());
    std::fflush(stdout);
    rc = st == 0 ? 0 : 1;
  } else {
    rc = vokdev::db::run_lines(lines) == 0 ? 0 : 1;
  }
  vm::FEATEND(st);
  return rc;
}

}  // namespace

VOKDEV_COMMAND("db", db, "db run [--child] FILE|-");
