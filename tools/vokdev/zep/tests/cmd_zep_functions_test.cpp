// End-to-end tests of `vokdev zep expand` and `vokdev zep run`: the case
// table of expanded lines line by line, the python check of RANDOM and the
// math functions, QUERY answered on the standard input, and macro files run
// as &RUN runs them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "output_lines.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::TempDir;
using vokdev_test::lower;
using vokdev_test::rtrim_lines;

const std::string kVokdev = testkit::vokdev();
const std::string kZep = std::string(VOK_SOURCE_DIR) + "/../../zep";

// Runs vokdev with INPUT as its standard input; with IN_DIR, DIR is its
// current directory.
Outcome vokdev(const TempDir& dir, const std::string& input, std::vector<std::string> args, bool in_dir = false) {
  const std::string in = dir.file("stdin.txt");
  testkit::spit(in, input);
  // With sh -c, the first word after the script becomes $0 and the rest become "$@". So kVokdev is
  // the program run and args reach it as separate words, with no second round of shell parsing.
  // The two paths travel in the environment for the same reason: a blank in them needs no
  // escaping. The exec makes vokdev's own exit code the result.
  args.insert(args.begin(), {"/bin/sh", "-c",
                             in_dir ? "cd \"$RUN_DIR\" && exec \"$0\" \"$@\" <\"$STDIN_FILE\""
                                    : "exec \"$0\" \"$@\" <\"$STDIN_FILE\"",
                             kVokdev});
  ::setenv("STDIN_FILE", in.c_str(), 1);
  ::setenv("RUN_DIR", dir.path().c_str(), 1);
  return testkit::run_program(args, dir);
}

// Writes out each mark @{N:TEXT} as N copies of TEXT, so the table can hold very long lines in
// short form. "a@{3:xy}b" gives "axyxyxyb"; a count of 0 drops the mark, and TEXT cannot contain a
// closing brace.
std::string repeat_marks(const std::string& s) {
  static const std::regex rep(R"(@\{(\d+):([^}]*)\})");
  std::string out;
  std::sregex_iterator it(s.begin(), s.end(), rep), end;
  std::size_t last = 0;
  for (; it != end; ++it) {
    out += s.substr(last, static_cast<std::size_t>(it->position()) - last);
    for (int k = 0, n = std::stoi((*it)[1]); k < n; ++k) out += (*it)[2];
    // Index just past the mark, where the next plain stretch starts. In "a@{3:xy}b" the mark
    // starts at 1 and is 7 long, so this is 8, the "b".
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return out + s.substr(last);
}

TEST(VokdevZepFunctions, EveryLineOfTheCaseTableExpandsAsWritten) {
  TempDir dir;
  std::ifstream f(kZep + "/tests/data/expand_cases.txt");
  ASSERT_TRUE(f) << kZep;
  struct Case {
    std::string line, expected;
    // Holds until an "= " line is read, so a case with only "! " lines must exit with 1, and one
    // that has both kinds must exit with 0.
    bool refused = true;
  };
  std::vector<Case> cases;
  std::string l;
  while (std::getline(f, l)) {
    if (l.rfind("> ", 0) == 0) cases.push_back({repeat_marks(l.substr(2)), "", true});
    else if (!cases.empty() && (l.rfind("! ", 0) == 0 || l.rfind("= ", 0) == 0)) {
      // One case may have several answer lines; they add up in table order, whichever of the two
      // marks they carry.
      cases.back().expected += repeat_marks(l.substr(2)) + "\n";
      if (l[0] == '=') cases.back().refused = false;
    }
  }
  // Keeps the test from passing on a table that was cut short or whose marks no longer match.
  ASSERT_GT(cases.size(), 200u);
  for (const Case& c : cases) {
    // Each line starts from a fresh copy of the table's files.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    // A case may write or delete files, so leftovers would change the next one. The wipe also
    // takes stdin.txt, which vokdev() writes again before each run.
    std::filesystem::copy(kZep + "/tests/data/case_files", dir.path(), std::filesystem::copy_options::recursive);
    const Outcome r = vokdev(dir, "", {"zep", "expand", c.line}, true);
    EXPECT_EQ(r.code, c.refused ? 1 : 0) << c.line << "\n" << r.out << r.err;
    EXPECT_EQ(rtrim_lines(r.out), rtrim_lines(c.expected)) << c.line;
  }
}

TEST(VokdevZepFunctions, RandomAndTheMathFunctionsAgreeWithPython) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  const Outcome r =
      testkit::run_program({"/usr/bin/env", "python3", kZep + "/tests/oracle/functions_oracle.py", kVokdev}, dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST(VokdevZepFunctions, QueryReadsItsAnswerFromTheStandardInput) {
  TempDir dir;
  struct Row {
    const char* input;
    const char* line;
    const char* out;
  };
  // An empty answer gives the default word as written, or .FALSE. without one. When the input ends
  // before a valid answer, QUIT is printed and the value is .FALSE., still with exit code 0. Two
  // queries on one line take their answers from left to right.
  const std::vector<Row> rows = {
      {"y\n", "[QUERY 'Continue']", ".TRUE.\n"},
      {"Ok\n", "[QUERY 'Continue']", ".TRUE.\n"},
      {"quit\n", "[QUERY 'Continue']", ".FALSE.\n"},
      {"\n", "[QUERY 'Continue' yes]", "yes\n"},
      {"\n", "[QUERY 'Continue']", ".FALSE.\n"},
      // The question is asked again until the answer is one of the words;
      // the second line answers it.
      {"maybe\nyes\n", "[QUERY 'Continue']", ".TRUE.\n"},
      {"maybe\n", "[QUERY 'Continue']", "QUIT\n.FALSE.\n"},
      {"y\nn\n", "[QUERY 'One'] [QUERY 'Two']", ".TRUE. .FALSE.\n"},
  };
  for (const Row& row : rows) {
    const Outcome r = vokdev(dir, row.input, {"zep", "expand", row.line});
    EXPECT_EQ(r.code, 0) << row.input << r.err;
    EXPECT_EQ(r.out, row.out) << row.input;
  }
}

TEST(VokdevZepFunctions, RunHandsOverTheExpandedCommandsOfAFile) {
  TempDir dir;
  testkit::spit(dir.file("m.zep"), "first [LENGTH abcd]\n[QUERY ok] [QUERY again]\nbad [ line\nlast [IACOPEN]\n");
  Outcome r = vokdev(dir, "maybe\nyes\nn\n", {"zep", "run", dir.file("m.zep"), "a", "b"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "command: first 4\n"
            "command: .TRUE. .FALSE.\n"
            "Error: ZEP ERROR   - Unexpected token  >> <end-of-line> << at or after position 10\\\\"
            "              line 3 of file " +
                lower(dir.file("m.zep")) +
                "\n"
                "ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition\n");
  // A file that cannot be opened, unlike an error inside one, gives exit code 1, and its path is
  // printed without lower-casing.
  r = vokdev(dir, "", {"zep", "run", dir.file("none.zep")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "Error: ZEP ERROR - Unable to run file " + dir.file("none.zep") + "\n");
}

TEST(VokdevZepFunctions, AMacroFileWritesClosesReopensAndReadsThroughUnits) {
  TempDir dir;
  // 1500 characters are more than one READ returns: the first gives 1024 with status 104, the
  // second the remaining 476 with status 0.
  testkit::spit(dir.file("long.txt"), std::string(1500, 'z') + "\n");
  testkit::spit(
      dir.file("units.zep"),
      "open [OPEN out.txt st -WRITE] [VALUE st] [OPEN out.txt st2 -READ] [VALUE st2] [OPEN out.txt st3 -APPEND] [VALUE "
      "st3]\n"
      "write [WRITE 1 'first line'] [WRITE 1 second] [WRITE 2 x]\n"
      "close [CLOSE 1] [CLOSE 1]\n"
      "reopen [OPEN out.txt st -READ] [VALUE st] [OPEN out.txt st -READ] [VALUE st] [OPEN none.txt st -READ] [VALUE "
      "st]\n"
      "read [READ 1 rs] [VALUE rs] [READ 1 rs] [VALUE rs] [READ 1 rs] [VALUE rs] [READ 2 rs] [VALUE rs]\n"
      "long [CLOSE -ALL] [OPEN long.txt st -READ] [LENGTH [READ 1 rs]] [VALUE rs] [LENGTH [READ 1 rs]] [VALUE rs]\n"
      "full [OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ]"
      "[OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ]"
      "[OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ]"
      "[OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ]"
      "[OPEN long.txt a -READ][OPEN long.txt a -READ][OPEN long.txt a -READ] [VALUE a] "
      "[OPEN long.txt a -READ] [VALUE a]\n");
  const Outcome r = vokdev(dir, "", {"zep", "run", dir.file("units.zep")}, true);
  EXPECT_EQ(r.code, 0) << r.err;
  // OPEN returns the unit number, or 0 on failure, with the status in the named variable. A file
  // open for writing cannot be opened again, but two units may read it, each at its own position.
  // In the last line long.txt already holds unit 1, so the 19 opens print 2 to 20 run together,
  // and one more gives 0 with status 100.
  EXPECT_EQ(r.out,
            "command: open 1 0 0 102 0 103\n"
            "command: write 0 0 100\n"
            "command: close 0 102\n"
            "command: reopen 1 0 2 0 0 101\n"
            "command: read 'first line' 0 second 0 ' ' 102 'first line' 0\n"
            "command: long 0 1 1024 104 476 0\n"
            "command: full 234567891011121314151617181920 0 0 100\n")
      << r.out;
  // The write to unit 2, which was not open, left nothing behind, and the later opens for reading
  // did not change the file.
  EXPECT_EQ(testkit::slurp(dir.file("out.txt")), "first line\nsecond\n");
}

}  // namespace
