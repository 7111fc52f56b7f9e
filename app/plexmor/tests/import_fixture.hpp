// Helpers of the coverage import tests over the real VPF library: the
// converter run through vokrun, runs ended by a signal, and MERO tables read
// back item by item.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mero_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace importtest {

inline std::string vokrun(const testkit::TempDir& dir, const std::vector<std::string>& words) {
  std::vector<std::string> all{"plexmor"};
  all.insert(all.end(), words.begin(), words.end());
  return tooltest::run(dir, "vokrun", all).out;
}

using tooltest::last_line;

// Whether process `p` has ended: gone, or a zombie (an ended program whose
// parent is gone stays one until it is reaped).
inline bool ended(pid_t p) {
  const char st = testkit::state_of(p);
  return st == 'Z' || st == 'X';
}

// Sends `signal` to `to` (vokrun `p` or a program of its `run`), reaps
// vokrun, then gives each program of the run up to a minute to end: each
// must have ended.
inline void signal_run(pid_t p, pid_t to, int signal, const std::vector<pid_t>& run) {
  ::kill(to, signal);
  int st = 0;
  ::waitpid(p, &st, 0);
  for (const pid_t c : run)
    for (int i = 0; i < 60000 && !ended(c); ++i) ::usleep(1000);
  for (const pid_t c : run) EXPECT_TRUE(ended(c)) << "a program of the run goes on: " << c;
}

// A workspace `ws` in `dir` that holds one coverage already: `library`'s
// libref imported by the plain control file `imp.ccf` (left in `dir` for the
// test's own imports). Returns what the import printed.
inline std::string workspace_with_libref(const testkit::TempDir& dir, const std::filesystem::path& library) {
  std::filesystem::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  return vokrun(dir, {"VPFIMPORT", "COVER", (library / "libref").string(), "ws/libref", dir / "imp.ccf", "0"});
}

// A MERO table open for reading: an attribute table of a coverage by kind
// and subclass, or any table of the coverage's workspace by name.
struct Table {
  int ch = 0, nrec = 0, reclen = 0;
  std::vector<char> rec;
  Table(const std::string& cov, int kind, const std::string& sub) {
    vm::meroatC(cov.c_str(), kind, sub.c_str(), 1, &ch, &nrec, &reclen);
    rec.resize(static_cast<std::size_t>(std::max(reclen, 0)) + 8);
  }
  Table(const std::string& cov, const std::string& name) {
    char dir[130] = {}, user[10] = {}, stem[40] = {};
    if (vm::merarcC(cov.c_str(), dir, user, stem) == 0) vm::meropnC(name.c_str(), dir, user, 1, &ch, &nrec, &reclen);
    rec.resize(static_cast<std::size_t>(std::max(reclen, 0)) + 8);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() {
    if (ch > 0) vm::merclsC(ch);
  }
  bool get(int r) { return vm::mergetC(ch, r, rec.data()) == 0; }
  bool has(const char* item) {
    int def[5] = {};
    return vm::merexiC(ch, item, def) > 0;
  }
  std::string text(const char* item) {
    int def[5] = {};
    if (vm::merexiC(ch, item, def) <= 0) return "<no item>";
    double v = 0;
    char t[330] = {};
    vm::merdecC(rec.data(), reclen, def[0], def[1], def[2], def[3], &v, t);
    std::string s(t);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return def[2] == 2 ? s : std::to_string(static_cast<long long>(v));
  }
  double value(const char* item) {
    int def[5] = {};
    if (vm::merexiC(ch, item, def) <= 0) return -1e30;
    double v = 0;
    char t[330] = {};
    vm::merdecC(rec.data(), reclen, def[0], def[1], def[2], def[3], &v, t);
    return v;
  }
  // The value of the item-th item (from 1).
  double number(int item) {
    char rec144[160] = {};
    if (vm::irditmC(ch, item, rec144) != 0) return -1e30;
    std::string n(rec144, 16);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return value(n.c_str());
  }
};

// A VPF coverage vdb/lib/pts in `dir` with the feature class schema of
// `fcs_rows` (id, class, table1, its key, table2, its key) and an entity
// node table of `nodes` rows, and the empty coverage ws/pts that receives
// it.
struct node_library {
  std::string library, vpf_cov, cov;
  node_library(const testkit::TempDir& dir, const std::vector<std::vector<std::string>>& fcs_rows, int nodes)
      : library(dir / "vdb/lib"), vpf_cov(library + "/pts"), cov(dir / "ws/pts") {
    std::filesystem::create_directories(vpf_cov);
    std::filesystem::create_directories(dir / "ws");
    merotest::make_table(vpf_cov + "/fcs",
                         "L;fcs;-;id=I,1,P,a,-,-,-,:feature_class=T,8,N,b,-,-,-,:table1=T,12,N,c,-,-,-,:"
                         "table1_key=T,16,N,d,-,-,-,:table2=T,12,N,e,-,-,-,:table2_key=T,9,N,f,-,-,-,:;",
                         fcs_rows);
    std::vector<std::vector<std::string>> ids;
    for (int r = 1; r <= nodes; ++r) ids.push_back({std::to_string(r)});
    merotest::make_table(vpf_cov + "/end", "L;end;-;id=I,1,P,a,-,-,-,:;", ids);
    EXPECT_EQ(vm::ccreatC(cov.c_str()), 0);
  }
};

}  // namespace importtest
