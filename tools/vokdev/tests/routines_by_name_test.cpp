// Every routine of the libraries can be called by its name from a vokdev
// script: each name of tests/data/routines_by_name.txt, alone on a line of
// the sub-command that lists it (or with the arguments the list gives), is
// taken (the run may refuse the missing arguments, never the name, and it
// never crashes).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Listed {
  std::vector<std::string> run;  // the words after "vokdev", the script's path last
  std::string name;
  std::string line;  // the script line: the name alone, or with its arguments
};

std::vector<Listed> listed() {
  std::ifstream in(std::string(VOK_SOURCE_DIR) + "/tests/data/routines_by_name.txt");
  std::vector<Listed> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // "RUN: NAME..." each name alone; "RUN; NAME ARGUMENTS" one call with
    // its arguments, for a run that cannot tell a missing argument from an
    // unknown name.
    const std::size_t colon = line.find_first_of(":;");
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(0, colon)), names(line.substr(colon + 1));
    std::vector<std::string> run;
    for (std::string w; words >> w;) run.push_back(w);
    if (line[colon] == ';') {
      std::string name;
      names >> name;
      const std::size_t at = line.find(name, colon);
      all.push_back({run, name, line.substr(at)});
      continue;
    }
    for (std::string n; names >> n;) all.push_back({run, n, n});
  }
  return all;
}

}  // namespace

TEST(RoutinesByName, EveryListedRoutineIsTakenByItsName) {
  const std::vector<Listed> all = listed();
  ASSERT_FALSE(all.empty()) << "no routine list";
  testkit::TempDir dir("routines-by-name-");
  for (const Listed& l : all) {
    SCOPED_TRACE(l.name);
    testkit::spit(dir / "script.txt", l.line + "\n");
    std::vector<std::string> argv{testkit::vokdev()};
    argv.insert(argv.end(), l.run.begin(), l.run.end());
    argv.push_back(dir / "script.txt");
    const testkit::Outcome r = testkit::run_program(argv, dir, {"VMW32_MSGBOX=yes"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.signal, 0) << r.err;
    const std::string said = lower(r.err + r.out), name = lower(l.name);
    for (const char* refusal : {"unknown routine ", "unknown call ", "unknown call or arguments: "})
      EXPECT_EQ(said.find(refusal + name), std::string::npos) << r.err << r.out;
  }
}
