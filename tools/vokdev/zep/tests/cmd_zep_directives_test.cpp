// End-to-end tests of the macro language's directives through `vokdev zep
// run`: the table of macro files with their exact output, &SET against the
// values python3 computes, and files that must end (unclosed blocks, missing
// labels and routines, long loops, deep routine calls) without a hang.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();
const std::string kZep = std::string(VOK_SOURCE_DIR) + "/../../zep";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// Runs `vokdev zep run FILE ARGS` in DIR (its current folder), with an empty
// standard input.
Outcome run(const TempDir& dir, const std::string& file, const std::string& args = "") {
  testkit::spit(dir.file("stdin.txt"), "");
  std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$RUN_DIR\" && exec \"$0\" \"$@\" <stdin.txt", kVokdev, "zep",
                                   "run",     file};
  if (!args.empty()) argv.push_back(args);
  ::setenv("RUN_DIR", dir.path().c_str(), 1);
  return testkit::run_program(argv, dir);
}

struct Case {
  std::string name;
  std::string args;
  std::vector<std::pair<std::string, std::string>> files;
  std::string expected;
  std::vector<std::pair<std::string, std::string>> results;  // files the run leaves
};

std::vector<Case> read_cases(const std::string& path) {
  std::ifstream in(path);
  std::vector<Case> cases;
  std::string line;
  std::string* into = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back({line.substr(4), "", {}, "", {}});
      into = nullptr;
    } else if (cases.empty()) {
      continue;
    } else if (line.rfind("args: ", 0) == 0 && !into) {
      cases.back().args = line.substr(6);
    } else if (line.rfind("--- file ", 0) == 0) {
      cases.back().files.emplace_back(line.substr(9), "");
      into = &cases.back().files.back().second;
    } else if (line.rfind("--- result ", 0) == 0) {
      cases.back().results.emplace_back(line.substr(11), "");
      into = &cases.back().results.back().second;
    } else if (line == "--- expect") {
      into = &cases.back().expected;
    } else if (into) {
      *into += line + "\n";
    }
  }
  // The blank lines that part one case from the next are not output.
  for (Case& c : cases) {
    while (c.expected.size() >= 2 && c.expected.compare(c.expected.size() - 2, 2, "\n\n") == 0) c.expected.pop_back();
    for (auto& f : c.results)
      while (f.second.size() >= 2 && f.second.compare(f.second.size() - 2, 2, "\n\n") == 0) f.second.pop_back();
    for (auto& f : c.files)
      while (f.second.size() >= 2 && f.second.compare(f.second.size() - 2, 2, "\n\n") == 0) f.second.pop_back();
  }
  return cases;
}

TEST(VokdevZepDirectives, EveryMacroFileOfTheTableGivesItsOutput) {
  const std::vector<Case> cases = read_cases(kZep + "/tests/data/directive_cases.txt");
  ASSERT_GT(cases.size(), 20u);
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
      testkit::spit(dir.file(name), text);
    }
    const Outcome r = run(dir, "main.zep", c.args);
    const std::string expected = replace_all(replace_all(c.expected, "{dir}", lower(dir.path())), "{DIR}", dir.path());
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, expected) << "case: " << c.name;
    for (const auto& [name, text] : c.results)
      EXPECT_EQ(testkit::slurp(dir.file(name)), replace_all(text, "{dir}", lower(dir.path())))
          << c.name << ": " << name;
  }
}

// The scratch file of a &DATA block lives in the private run directory; a
// path there with a blank and a "|" never reaches the command, and the block
// leaves no file behind.
TEST(VokdevZepDirectives, DataBlockRunsWhateverThePrivateDirectoryIsCalled) {
  TempDir dir;
  const std::string tmp = dir.file("tmp a|b");
  std::filesystem::create_directories(tmp);
  std::filesystem::permissions(tmp, std::filesystem::perms::owner_all);
  testkit::spit(dir.file("main.zep"), "&DATA cat\nline one\nline two\n&END\n&TYPE done\n");
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const Outcome r = run(dir, "main.zep");
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "line one\nline two\ndone\n");
  std::size_t left = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp))
    if (e.is_regular_file()) ++left;
  EXPECT_EQ(left, 0u);
}

// Random arithmetic over + - * / and parentheses, with the value python3
// computes for the same text.
TEST(VokdevZepDirectives, SetStoresTheDoubleThatPythonComputes) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  std::mt19937 gen(20261227);
  std::uniform_int_distribution<int> digit(1, 999), op(0, 3), depth(0, 3), frac(0, 2);
  const char* ops[] = {" + ", " - ", " * ", " / "};
  std::function<std::string(int)> expr = [&](int d) -> std::string {
    if (d <= 0) {
      std::string n = std::to_string(digit(gen));
      if (frac(gen) == 0) n += "." + std::to_string(digit(gen));
      return n;
    }
    std::string l = expr(d - 1), r = expr(d - 1);
    if (depth(gen) == 0) return "( " + l + ops[op(gen)] + r + " )";
    return l + ops[op(gen)] + r;
  };
  TempDir dir;
  std::string zep, py = "import sys\n";
  std::vector<std::string> texts;
  for (int k = 0; k < 60; ++k) {
    const std::string e = expr(1 + k % 3);
    texts.push_back(e);
    zep += "&SET v " + e + "\n&TYPE %v%\n";
    py += "print(repr(float(" + e + ")))\n";
  }
  testkit::spit(dir.file("main.zep"), zep);
  testkit::spit(dir.file("oracle.py"), py);
  const Outcome ours = run(dir, "main.zep");
  const Outcome theirs = testkit::run_program({"/usr/bin/env", "python3", dir.file("oracle.py")}, dir);
  ASSERT_EQ(ours.code, 0) << ours.err;
  ASSERT_EQ(theirs.code, 0) << theirs.err;
  std::istringstream a(ours.out), b(theirs.out);
  std::string x, y;
  for (const std::string& e : texts) {
    ASSERT_TRUE(std::getline(a, x) && std::getline(b, y)) << e;
    // The same double: the stored text reads back exactly as python's value.
    EXPECT_EQ(std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)) << e << ": " << x << " vs " << y;
    EXPECT_EQ(x.find(' '), std::string::npos) << e << ": " << x;
  }
}

// Files that must end with the kernel's message or run to their end within
// the time limit, never hang or crash.
TEST(VokdevZepDirectives, UnclosedBlocksMissingTargetsAndDeepRunsEnd) {
  struct Row {
    const char* name;
    std::string text;
    std::string must_print;
  };
  std::string deep =
      "&SET n 0\n&CALL r\n&TYPE depth %n%\n&RETURN\n&ROUTINE r\n&SET n [CALC %n% + 1]\n"
      "&IF %n% < 10000 &THEN &CALL r\n&RETURN\n";
  const std::vector<Row> rows = {
      // The block ends with its file: the body ran once.
      {"unclosed do", "&DO i = 1 &TO 3\n&TYPE in\n", "in\n"},
      {"unclosed skipped do", "&DO &WHILE .FALSE.\n&TYPE never\n", "Premature end-of-file or unclosed block construct"},
      {"unclosed skipped clause", "&SELECT a\n&WHEN b\n&DO\n&TYPE no\n",
       "Premature end-of-file or unclosed block construct"},
      {"unclosed routine", "&CALL r\n&TYPE no\n&ROUTINE r\n&TYPE in r\n", "in r\n"},
      {"missing label", "&GOTO nowhere\n&TYPE after\n", "Cannot find label NOWHERE"},
      {"missing routine", "&CALL nothing\n&TYPE after\n", "Cannot find routine NOTHING"},
      {"a million passes", "&DO i = 1 &TO 1000000\n&END\n&TYPE i=%i%\n", "i=1000001"},
      {"10000 nested calls", deep, "depth 10000"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    testkit::spit(dir.file("main.zep"), row.text);
    const Outcome r = run(dir, "main.zep");
    EXPECT_EQ(r.code, 0) << row.name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(row.must_print), std::string::npos) << row.name << "\n" << r.out.substr(0, 2000);
  }
}

}  // namespace
