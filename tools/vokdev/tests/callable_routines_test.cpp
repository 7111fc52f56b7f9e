// Every routine listed in data/callable_routines.txt, alone on a script
// line of the sub-command its section names: the sub-command takes it (no
// "unknown routine NAME" or "unknown call NAME"), and a line without the
// routine's arguments ends the run with a message, not a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kList = std::string(VOK_SOURCE_DIR) + "/tests/data/callable_routines.txt";

struct Name {
  std::vector<std::string> args;  // the sub-command, SCRIPT where the script goes
  std::string part, name;
};

std::vector<Name> listed() {
  std::ifstream in(kList);
  std::vector<Name> out;
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    if (first == ">") {
      args.clear();
      for (std::string w; words >> w;) args.push_back(w);
      continue;
    }
    for (std::string n; words >> n;) out.push_back({args, first, n});
  }
  return out;
}

// What is wrong with the run of NAME alone; empty when it was taken.
std::string fault(const Name& n, const testkit::TempDir& dir) {
  testkit::spit(dir / "script.txt", n.name + "\n");
  std::vector<std::string> argv{testkit::vokdev()};
  for (const std::string& a : n.args) argv.push_back(a == "SCRIPT" ? dir / "script.txt" : a);
  const testkit::Outcome r = testkit::run_program(argv, dir);
  const std::string said = r.out + r.err;
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  if (!r.started || r.code < 0) return "did not run";
  for (const char* refusal : {"unknown routine ", "unknown call "})
    if (said.find(refusal + n.name) != std::string::npos) return "not taken";
  return {};
}

TEST(CallableRoutines, EveryListedNameIsTaken) {
  const std::vector<Name> names = listed();
  ASSERT_GT(names.size(), 100u) << "cannot read " << kList;
  // A few workers, each with its own folder for the runs' output.
  std::mutex m;
  std::vector<std::string> faults;
  std::size_t at = 0;
  auto work = [&] {
    testkit::TempDir dir("callable-");
    for (;;) {
      std::size_t i;
      {
        const std::lock_guard<std::mutex> lock(m);
        if (at >= names.size()) return;
        i = at++;
      }
      const std::string f = fault(names[i], dir);
      if (f.empty()) continue;
      const std::lock_guard<std::mutex> lock(m);
      faults.push_back(names[i].part + " " + names[i].name + " (vokdev " + names[i].args[0] + "): " + f);
    }
  };
  std::vector<std::thread> workers;
  for (int k = 0; k < 4; ++k) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();
  std::sort(faults.begin(), faults.end());
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << names.size() << ":\n" << all;
}

}  // namespace
