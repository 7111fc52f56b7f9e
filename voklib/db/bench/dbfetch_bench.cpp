// Rows fetched through the database client and our server beside the
// engines' own command lines on the same rows, in one run:
//   dbfetch_bench [ROWS]   (default 1,000,000)
// The table has an integer, a double, a varchar(20) and a date column; the
// client walks it with the fetch and column slots, from its connect to its
// disconnect, against `sqlite3 FILE "select ..."` and, where PostgreSQL is
// installed, a private cluster's `psql -c "select ..."` (outputs to
// /dev/null). Each side runs three times, the shortest counts. Prints rows/s
// of each and "ratio db-fetch ours/anchor X" per engine; sqlite3_step alone
// is shown for reference.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "process/argument_file.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/featenv.hpp"
#include "voklib/dbms_client.hpp"
#include "voklib/dbms_cursors.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr int kRuns = 3;
const char* kSelect = "select i, d, v, dt from t";

// A shell line's wall time, or -1 when it fails.
double shell_seconds(const std::string& line) {
  const auto t0 = Clock::now();
  if (std::system(line.c_str()) != 0) return -1;
  return seconds_since(t0);
}

double best_shell(const std::string& line) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const double s = shell_seconds(line);
    if (s < 0) return -1;
    best = std::min(best, s);
  }
  return best;
}

// Connects through our server (engine kind and its argument), walks the
// select with the fetch and column slots and disconnects: the rows and
// the seconds, rows -1 when the connect fails.
std::pair<long, double> through_client(const std::string& kind, const std::string& argument) {
  auto& f = vm::FEAT_Call();
  int status = 0;
  const auto t0 = Clock::now();
  std::string texts;
  for (const std::string& t : {std::string("bench"), std::string("dbserver"), kind, argument})
    texts += vm::padded(t, vok::kConnectTextWidth);
  f.call<vok::DbiConnectFn>(vm::kDbiConnectSlot, texts.data(), 4, status);
  if (status != 0) {
    std::fprintf(stderr, "dbfetch_bench: cannot connect to %s (%d)\n", kind.c_str(), status);
    return {-1, 0};
  }
  int cursor = -1, count = 0;
  f.call<vok::DbiOpensqlFn>(vm::kDbiOpensqlSlot, cursor, vm::CFStr("bench"), vm::CFStr(std::string_view(kSelect)),
                            count, status);
  long n = 0;
  double sum = 0;
  std::string text;
  vok::DbmsItemDef def;
  for (;;) {
    f.call<vok::DbiCursorStatusFn>(vm::kDbiNextrowSlot, cursor, status);
    if (status != 0) break;
    for (int c = 0; c < 4; ++c) {
      double num = 0;
      def.item_type = c == 3 ? 1 : 4;
      f.call<vok::DbiGetcolFn>(vm::kDbiGetcolSlot, cursor, c, def, num, vm::FStr(text, 40));
      if (c < 2) sum += num;
      else sum += static_cast<double>(vm::LENCHR(vm::CFStr(text)));
    }
    ++n;
  }
  f.call<vok::DbiCursorFn>(vm::kDbiCloseSlot, cursor);
  f.call<vok::DbiNameFn>(vm::kDbiDisconnectSlot, vm::CFStr("bench"));
  return {sum >= 0 ? n : -1, seconds_since(t0)};
}

std::pair<long, double> best_client(const std::string& kind, const std::string& argument) {
  std::pair<long, double> best{-1, 1e30};
  for (int i = 0; i < kRuns; ++i) {
    const auto r = through_client(kind, argument);
    if (r.first < 0) return r;
    best = {r.first, std::min(best.second, r.second)};
  }
  return best;
}

void report(const char* engine, const char* anchor, long rows, long ours_rows, double ours, double theirs) {
  std::printf("%s: ours (client and server) %ld rows in %.3f s, %.0f rows/s\n", engine, ours_rows, ours,
              ours_rows / ours);
  std::printf("%s: %s %ld rows in %.3f s, %.0f rows/s\n", engine, anchor, rows, theirs, rows / theirs);
  std::printf("ratio db-fetch ours/anchor %.2f (%s)\n", ours / theirs, anchor);
}

// A PostgreSQL cluster of the benchmark's own: a Unix socket in a
// temporary directory, no TCP; stopped at the end.
struct PgCluster {
  std::string bin, dir, data, sock, as;
  bool ok = false;
  explicit PgCluster(const std::string& parent) {
    FILE* p = ::popen("ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1", "r");
    char b[512] = {};
    if (p) {
      if (!std::fgets(b, sizeof b, p)) b[0] = 0;
      ::pclose(p);
    }
    bin = b;
    while (!bin.empty() && (bin.back() == '\n' || bin.back() == ' ')) bin.pop_back();
    if (bin.empty() || ::access((bin + "/initdb").c_str(), X_OK) != 0) return;
    dir = parent + "/pg";
    data = dir + "/data";
    sock = dir + "/sock";
    std::filesystem::create_directories(sock);
    ::chmod(parent.c_str(), 0755);
    ::chmod(dir.c_str(), 0755);
    const bool root = ::geteuid() == 0;
    as = root ? "runuser -u postgres -- " : "";
    if (root &&
        std::system(
            ("chown postgres '" + sock + "' && mkdir -p '" + data + "' && chown postgres '" + data + "'").c_str()) != 0)
      return;
    ok = std::system((as + bin + "/initdb -D '" + data + "' -A trust -U postgres >/dev/null 2>&1").c_str()) == 0 &&
         std::system((as + bin + "/pg_ctl -D '" + data + "' -o \"-c listen_addresses='' -k " + sock + "\" -l '" + sock +
                      "/log' -w -t 60 start >/dev/null 2>&1")
                         .c_str()) == 0;
  }
  ~PgCluster() {
    if (!bin.empty() && !data.empty())
      std::system((as + bin + "/pg_ctl -D '" + data + "' -m immediate -w stop >/dev/null 2>&1").c_str());
  }
  std::string psql(const std::string& db) const { return "psql -X -q -A -t -h '" + sock + "' -U postgres -d " + db; }
};

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  char dir[] = "/tmp/dbfetch-XXXXXX";
  if (!::mkdtemp(dir)) return 1;
  const std::string file = std::string(dir) + "/bench.db";
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "create table t(i integer, d double, v varchar(20), dt date); begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "insert into t values(?, ?, ?, ?)", -1, &ins, nullptr);
  for (long r = 0; r < rows; ++r) {
    char v[32], dt[16];
    std::snprintf(v, sizeof v, "name %ld", r);
    std::snprintf(dt, sizeof dt, "20%02ld-%02ld-%02ld", r % 100, r % 12 + 1, r % 28 + 1);
    sqlite3_bind_int64(ins, 1, r);
    sqlite3_bind_double(ins, 2, r * 0.5);
    sqlite3_bind_text(ins, 3, v, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 4, dt, -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  const char* sql = kSelect;

  // The engine alone, for reference.
  auto t0 = Clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  long n1 = 0;
  double sum1 = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum1 += sqlite3_column_int(st, 0) + sqlite3_column_double(st, 1);
    sum1 += sqlite3_column_bytes(st, 2) + sqlite3_column_bytes(st, 3);
    ++n1;
  }
  sqlite3_finalize(st);
  const double s1 = seconds_since(t0);
  sqlite3_close(db);
  std::printf("sqlite3_step alone: %ld rows in %.3f s, %.0f rows/s\n", n1, s1, n1 / s1);

  int status = 0;
  vm::BASEINIT(status);
  vm::MIXINT();
  vok::ARGBLK();
  vm::MESIAM("VOK");
  vok::DbmsCallSlots();
  vm::FEATINIT(status);
  bool same = true;

  const double cli = best_shell("sqlite3 '" + file + "' '" + std::string(sql) + "' > /dev/null");
  const auto ours = best_client("sqlite", file);
  if (cli < 0 || ours.first < 0) {
    std::fprintf(stderr, "dbfetch_bench: the sqlite3 command line or our client failed\n");
    return 1;
  }
  report("sqlite", "sqlite3 CLI", rows, ours.first, ours.second, cli);
  same = same && ours.first == rows;
  std::remove(file.c_str());

  {
    PgCluster pg(dir);
    if (!pg.ok) {
      std::printf("postgresql: not installed or the cluster did not start; skipped\n");
    } else {
      const std::string load =
          "create database bench;\n\\c bench\ncreate table t(i integer, d double precision, v varchar(20), dt date);\n"
          "insert into t select r, r * 0.5, 'name ' || r, make_date(2000 + r % 100, r % 12 + 1, r % 28 + 1)"
          " from generate_series(0, " +
          std::to_string(rows - 1) + ") r;\nvacuum analyze t;\n";
      const std::string script = pg.dir + "/load.sql";
      if (FILE* o = std::fopen(script.c_str(), "w")) {
        std::fputs(load.c_str(), o);
        std::fclose(o);
      }
      ::chmod(script.c_str(), 0644);
      if (std::system((pg.psql("postgres") + " -f '" + script + "' > /dev/null").c_str()) != 0) {
        std::printf("postgresql: the table could not be loaded; skipped\n");
      } else {
        const double psql = best_shell(pg.psql("bench") + " -c '" + std::string(sql) + "' > /dev/null");
        const auto pours = best_client("postgresql", "host=" + pg.sock + " dbname=bench user=postgres");
        if (psql < 0 || pours.first < 0) {
          std::fprintf(stderr, "dbfetch_bench: psql or our client failed on postgresql\n");
          return 1;
        }
        report("postgresql", "psql -c", rows, pours.first, pours.second, psql);
        same = same && pours.first == rows;
      }
    }
  }
  vm::FEATEND(status);
  std::filesystem::remove_all(dir);
  return n1 == rows && same ? 0 : 1;
}
