// Database client:
//   vokdev db run [--child] FILE|-   runs the call lines of FILE (or of the
//       standard input), one database client call a line; double quotes keep
//       blanks in a word. Each prints "VERB: STATUS TEXT":
//         connect NAME PROGRAM ARG...   disconnect NAME
//         commit NAME   rollback NAME   commitall   rollbackall
//         control NAME VERB OPTION      controlall VERB OPTION
//         statement NAME TEXT           (on a table channel, released after)
//         servers   server NAME   pid NAME   sleep SECONDS
//       and the cursor lines (db_cursor_lines.cpp), the statement and
//       relate lines (db_statement_lines.hpp) and the client's routines by
//       their own names (db_routine_lines.hpp).
//       This program owns the segment (its name is "VOK"). With --child the
//       lines run in the sub-program "vokdbchild", which it starts as the
//       command processor does and whose connects it serves while it waits.
//   vokdev db query [--blobs DIR] sqlite:FILE|postgresql:CONNINFO SQL
//       connects, opens the statement as a cursor and prints its "column:"
//       and "row:" lines and "rows: STATUS COUNT"; BLOB values are written
//       into DIR (without it they are not kept).
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "db_cursor_lines.hpp"
#include "db_lines.hpp"
#include "db_records.hpp"
#include "process/argument_file.hpp"
#include "process/subprogram.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/featenv.hpp"
#include "vmipc/csa_layout.hpp"
#include "vmbase/calltable.hpp"
#include "voklib/dbms_client.hpp"
#include "voklib/dbms_cursors.hpp"
#include "vokdev.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev db run [--child] FILE|-\n"
               "       vokdev db query [--blobs DIR] sqlite:FILE|postgresql:CONNINFO SQL\n");
  return 2;
}

int query(const std::vector<std::string>& a) {
  std::size_t i = 1;
  std::string blobs;
  if (i + 1 < a.size() && a[i] == "--blobs") blobs = a[i + 1], i += 2;
  if (i + 2 != a.size()) return usage();
  const std::string& source = a[i];
  const std::size_t colon = source.find(':');
  if (colon == std::string::npos) return usage();
  const std::string backend = source.substr(0, colon), target = source.substr(colon + 1);
  int st = 0;
  vm::BASEINIT(st);
  vm::MIXINT();
  vok::ARGBLK();
  vm::MESIAM("VOK");
  vok::DbmsCallSlots();
  vm::FEAT_Call();
  vm::FEATINIT(st);
  auto& f = vm::FEAT_Call();
  std::string texts;
  for (const std::string& t : {std::string("query"), std::string("dbserver"), backend, target})
    texts += vm::padded(t, vok::kConnectTextWidth);
  f.call<vok::DbiConnectFn>(vm::kDbiConnectSlot, texts.data(), 4, st);
  if (st != 0) {
    std::printf("rows: %d 0\n", st);
    vm::FEATEND(st);
    return 1;
  }
  int cursor = -1, count = 0;
  f.call<vok::DbiOpensqlFn>(vm::kDbiOpensqlSlot, cursor, vm::CFStr("query"), vm::CFStr(a[i + 1]), count, st);
  int rows = 0;
  if (st == 0) {
    for (int c = 0; c < count; ++c) {
      vok::DbmsColumn col;
      if (!blobs.empty() && vok::cur_column(cursor, c, col) && (col.code == 12 || col.code == 13)) {
        int s2 = 0;
        const int unused = 0;
        // The directory is given as it is; only the file's own name is
        // made from the column (a path ending in "/" would be folded whole).
        std::string name = col.name;
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string path = blobs + "/" + name + (col.code == 12 ? ".txb" : ".byb");
        f.call<vok::DbiColoptFn>(vm::kDbiColoptSlot, cursor, c, unused, vm::CFStr("BLOBLOCATION " + path), s2);
        if (s2 != 0) {
          std::printf("rows: %d 0\n", s2);
          st = s2;
          break;
        }
      }
      std::string line;
      f.call<vok::DbiDesclineFn>(vm::kDbiDesclineSlot, cursor, c, vm::FStr(line, 80));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      std::printf("column: %s\n", line.c_str());
    }
    for (;;) {
      f.call<vok::DbiCursorStatusFn>(vm::kDbiNextrowSlot, cursor, st);
      if (st != 0) break;
      std::printf("row: %s\n", vokdev::db::row_line(cursor).c_str());
      ++rows;
    }
    if (st == csa::kNoMoreRows) st = 0;
    f.call<vok::DbiCursorFn>(vm::kDbiCloseSlot, cursor);
  }
  std::printf("rows: %d %d\n", st, rows);
  std::fflush(stdout);
  f.call<vok::DbiNameFn>(vm::kDbiDisconnectSlot, vm::CFStr("query"));
  vm::FEATEND(st);
  return st == 0 ? 0 : 1;
}

int db(const std::vector<std::string>& a) {
  if (!a.empty() && a[0] == "query") return query(a);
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

VOKDEV_COMMAND("db", db, "db run [--child] FILE|- | db query [--blobs DIR] sqlite:FILE SQL");
