// What the end-to-end tests of `vokdev db` share: runs of the tool, the
// sqlite3 oracle and the lines of an output.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace dbtest {

inline const std::string kVokdev = testkit::vokdev();

inline bool have_sqlite3() { return testkit::run_shell("command -v sqlite3 >/dev/null 2>&1").code == 0; }

inline std::string sqlite3(const std::string& db, const std::string& sql) {
  testkit::spit(db + ".sql", sql);
  return testkit::run_shell("sqlite3 '" + db + "' < '" + db + ".sql' 2>&1").out;
}

// Runs the call lines in `dir` (bounded by `timeout`); `env` is put before
// the command.
inline std::string run(const testkit::TempDir& dir, const std::string& lines, const std::string& env = "") {
  testkit::spit(dir / "calls.txt", lines);
  const auto r =
      testkit::run_shell("cd '" + dir.path() + "' && " + env + " timeout 60 '" + kVokdev + "' db run calls.txt 2>&1");
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out;
}

// The lines of `out` that begin with `prefix`.
inline std::string lines_of(const std::string& out, const std::string& prefix) {
  std::string r;
  std::size_t i = 0;
  while (i < out.size()) {
    std::size_t e = out.find('\n', i);
    if (e == std::string::npos) e = out.size();
    const std::string l = out.substr(i, e - i);
    if (l.rfind(prefix, 0) == 0) r += l + "\n";
    i = e + 1;
  }
  return r;
}

// A PostgreSQL cluster of the tests' own, shared by every case.
class PgCluster {
 public:
  static PgCluster* get() {
    static std::unique_ptr<PgCluster> c = [] {
      auto p = std::unique_ptr<PgCluster>(new PgCluster());
      return p->ok_ ? std::move(p) : nullptr;
    }();
    return c.get();
  }
  ~PgCluster() { sh(as_ + bin_ + "/pg_ctl -D '" + data_ + "' -m immediate -w stop >/dev/null 2>&1"); }
  const std::string& socket() const { return sock_; }
  std::string conninfo(const std::string& db) const { return "host=" + sock_ + " dbname=" + db + " user=postgres"; }
  // psql on a database: unaligned rows, no headers.
  std::string psql(const std::string& db, const std::string& sql) const {
    testkit::spit(dir_.path() + "/q.sql", sql);
    return testkit::run_shell("psql -X -q -At -h '" + sock_ + "' -U postgres -d " + db + " -f '" + dir_.path() +
                              "/q.sql' 2>&1")
        .out;
  }
  // A new empty database.
  std::string database() {
    const std::string name = "t" + std::to_string(++count_);
    psql("postgres", "create database " + name + ";");
    return name;
  }

 private:
  PgCluster() {
    const auto r = testkit::run_shell("ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1");
    bin_ = r.out.substr(0, r.out.find('\n'));
    if (bin_.empty() || ::access((bin_ + "/initdb").c_str(), X_OK) != 0) return;
    ::chmod(dir_.path().c_str(), 0755);
    data_ = dir_.path() + "/data";
    sock_ = dir_.path() + "/sock";
    std::filesystem::create_directories(sock_);
    const bool root = ::geteuid() == 0;
    if (root) sh("chown postgres '" + sock_ + "'");
    as_ = root ? "runuser -u postgres -- " : "";
    if (root) sh("mkdir -p '" + data_ + "' && chown postgres '" + data_ + "'");
    ok_ = sh(as_ + bin_ + "/initdb -D '" + data_ + "' -A trust -U postgres >/dev/null 2>&1") &&
          sh(as_ + bin_ + "/pg_ctl -D '" + data_ + "' -o \"-c listen_addresses='' -k " + sock_ + "\" -l '" + sock_ +
             "/log' -w -t 60 start >/dev/null 2>&1");
  }
  static bool sh(const std::string& line) { return testkit::run_shell("timeout 120 " + line).code == 0; }

  testkit::TempDir dir_{"vok-pg-"};
  std::string bin_, data_, sock_, as_;
  bool ok_ = false;
  int count_ = 0;
};

}  // namespace dbtest
