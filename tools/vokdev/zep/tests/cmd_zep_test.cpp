// End-to-end tests of `vokdev zep encode|decode|find|cat`: macro files
// found along search paths, encoded and read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using testkit::slurp;
using testkit::TempDir;

// Found names are given in lower case.
std::string lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
  // which a path byte above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Parent directories are made first, so a test can name a nested path such as p2/t.zep in a fresh
// directory; ones that already exist are left alone.
void write_text(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  testkit::spit(path, text);
}

// Runs vokdev with the arguments, its output caught in files of `dir`; its
// standard input is /dev/null, so that nothing waits for a terminal.
Outcome vokdev(const TempDir& dir, std::vector<std::string> args) {
  // The shell takes the program as $0 and the arguments as "$@", so blanks, quotes and % in an
  // argument arrive unchanged. With exec the program replaces the shell, and the exit code is its
  // own.
  args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" </dev/null", testkit::vokdev()});
  return testkit::run_program(args, dir);
}

TEST(VokdevZep, EncodedCopyIsFoundFirstAndReadsBack) {
  TempDir dir;
  write_text(dir.file("p2/t.zep"), "line one /* c\n&routine rtn\nline3\n");
  // Only p2 exists so far, made by write_text; p1 is made here so that the encoder has a directory
  // to write into.
  fs::create_directories(dir.file("p1"));
  Outcome r = vokdev(dir, {"zep", "encode", dir.file("p2/t.zep"), dir.file("p1/t.eaf")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string encoded = slurp(dir.file("p1/t.eaf"));
  EXPECT_EQ(encoded.find("line one"), std::string::npos);
  EXPECT_EQ(encoded.find("routine"), std::string::npos);

  r = vokdev(dir, {"zep", "cat", "--path", dir.file("p1"), "--path", dir.file("p2"), "t"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, lower(dir.file("p1/t.eaf")) + " (kind 3)\nline one\n&routine rtn\nline3\nroutine RTN at line 2\n");

  // With the two paths swapped, the same name leads to the plain file, kind 0.
  r = vokdev(dir, {"zep", "find", "--path", dir.file("p2"), "--path", dir.file("p1"), "t"});
  EXPECT_EQ(r.out, lower(dir.file("p2/t.zep")) + " (kind 0)\n");

  // Unlike cat, decode must give back the source text exactly, its comment included.
  r = vokdev(dir, {"zep", "decode", dir.file("p1/t.eaf")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "line one /* c\n&routine rtn\nline3\n");
}

TEST(VokdevZep, MissingAndDamagedFilesAreReported) {
  TempDir dir;
  Outcome r = vokdev(dir, {"zep", "find", "--path", dir.file(""), "nothing"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE((r.out + r.err).find("Unable to run file nothing"), std::string::npos) << r.out << r.err;
  r = vokdev(dir, {"zep", "cat", "nothing"});
  EXPECT_EQ(r.code, 1);

  write_text(dir.file("plain.eaf"), "no header\nat all\n");
  r = vokdev(dir, {"zep", "decode", dir.file("plain.eaf")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE((r.out + r.err).find("Error reading header from file"), std::string::npos) << r.out << r.err;

  r = vokdev(dir, {"zep", "encode", dir.file("none.zep"), dir.file("x.eaf")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE((r.out + r.err).find("Unable to open file"), std::string::npos);

  // A damaged body is read without harm; its over-long line is reported.
  write_text(dir.file("d.zep"), "text\n");
  vokdev(dir, {"zep", "encode", dir.file("d.zep"), dir.file("d.eaf")});
  std::string body = slurp(dir.file("d.eaf"));
  // The explicit length keeps the NUL inside the literal, where a plain C string would end. The
  // count of 16 also takes in the literal's closing NUL, so the line of 5,000 '#' begins with one.
  body += std::string("\xff\x01\x7f garbage \x00\r\n", 16) + std::string(5000, '#') + "\n";
  write_text(dir.file("d.eaf"), body);
  r = vokdev(dir, {"zep", "cat", dir.file("d.eaf")});
  // The exit code tells of the long line, yet the good line before it must still be listed.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.out.find("\ntext\n"), std::string::npos);
  EXPECT_NE((r.out + r.err).find("Line truncated, too many characters"), std::string::npos) << r.out << r.err;
}

TEST(VokdevZep, RdlineHandsOverTheCommandsAndStopsWhereTheErrorSays) {
  TempDir dir;
  const std::string ctl = dir.file("ctl.zep");
  write_text(ctl,
             "EXPORT %ROADS_VOKDEV%\n"
             "copy (!a b!) x ~\n"
             "  y /* comment\n"
             "pre{!1 2!}post ; STOP\n"
             "~ %NOT% substituted\n"
             "&BOGUS\n"
             "never reached\n");
  ::setenv("ROADS_VOKDEV", "rd", 1);
  // The child inherits ROADS_VOKDEV from this process, so it has to run between setenv and
  // unsetenv.
  const Outcome r = vokdev(dir, {"zep", "rdline", ctl});
  ::unsetenv("ROADS_VOKDEV");
  EXPECT_EQ(r.code, 0) << r.err;
  // The list (!a b!) gives one command per item, while {!1 2!} repeats its word within one
  // command. The three blanks before y are the one before ~ and the two that open the continuation
  // line. The semicolon splits a line in two, and the line starting with ~ keeps %NOT% as typed.
  const std::string want =
      "command: EXPORT rd\n"
      "command: copy a x   y\n"
      "command: copy b x   y\n"
      "command:  pre1post pre2post\n"
      "command:  STOP\n"
      "command:  %NOT% substituted\n";
  EXPECT_EQ(r.out.substr(0, want.size()), want) << r.out;
  EXPECT_NE(r.out.find("ZEP ERROR   - Unrecognized directive :  &BOGUS\\\\              line 6 of file " + lower(ctl)),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ZEP MESSAGE - Stopping execution of ZEP file due to ERROR condition"), std::string::npos);
  EXPECT_EQ(r.out.find("never reached"), std::string::npos);
  // "command: QUIT" and its newline are 14 characters, so this checks that QUIT is the very last
  // output.
  EXPECT_EQ(r.out.substr(r.out.size() - 14), "command: QUIT\n") << r.out;
}

TEST(VokdevZep, ALineLongerThanTheReadersIsReportedAndNeverRunsItsTail) {
  TempDir dir;
  // The file reader's fuzz seed: a mode byte, then "/* ", 1,020 characters,
  // "hidden", and the line "next".
  const std::string seed =
      slurp(std::string(VOK_SOURCE_DIR) + "/../../zep/fuzz/file_seeds/comment_line_over_reader_length");
  // This must hold before substr(1) below, which throws on an empty string.
  ASSERT_FALSE(seed.empty());
  write_text(dir.file("long.zep"), seed.substr(1));
  Outcome r = vokdev(dir, {"zep", "rdline", dir.file("long.zep")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Line truncated, too many characters"), std::string::npos) << r.out;
  // The tail belongs to a comment; if the reader took the rest of the long line as a new line, it
  // would come out as a command.
  EXPECT_EQ(r.out.find("hidden"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("command: next\n"), std::string::npos) << r.out;
  r = vokdev(dir, {"zep", "cat", dir.file("long.zep")});
  EXPECT_EQ(r.code, 1);
  // The whole output is compared: the comment line still shows as an empty line, between the
  // warning and "next".
  EXPECT_EQ(r.out, lower(dir.file("long.zep")) +
                       " (kind 0)\nWarning: ZEP WARNING - Line truncated, too many characters\n\nnext\n")
      << r.out;
}

TEST(VokdevZep, SubstReplacesVariablesAndRefusesRecursion) {
  TempDir dir;
  ::setenv("FOO_VOKDEV", "bar", 1);
  ::setenv("SELF_VOKDEV", "%SELF_VOKDEV%", 1);
  // Text in single quotes is not substituted, so %x% stays and its being undefined raises no
  // error.
  Outcome r = vokdev(dir, {"zep", "subst", "a %FOO_VOKDEV% 'q %x%'"});
  EXPECT_EQ(r.out, "a bar 'q %x%'\n");
  // The value of SELF_VOKDEV is a reference to itself, so replacing it always leaves another; the
  // run must end with a message instead of looping.
  r = vokdev(dir, {"zep", "subst", "a %SELF_VOKDEV%"});
  EXPECT_NE(r.out.find("Line resulting from variable substitution too long."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Check for recursion"), std::string::npos) << r.out;
  r = vokdev(dir, {"zep", "subst", "a %NOPE_VOKDEV%"});
  EXPECT_NE(r.out.find("ZEP ERROR - Undefined variable: NOPE_VOKDEV"), std::string::npos) << r.out;
  ::unsetenv("FOO_VOKDEV");
  ::unsetenv("SELF_VOKDEV");
}

// A terminal that has reached its end ends the run: its end-of-input text
// is handed over once, and nothing after it, whatever the file still holds.
TEST(VokdevZep, RunEndsWhenItsTerminalHasEnded) {
  TempDir dir;
  // &TTY turns to the terminal for input; the &TYPE line behind it would print "after" if the file
  // were read on.
  write_text(dir.file("t.zep"), "&TTY\n&TYPE after\n");
  struct Case {
    const char* typed;
    std::vector<std::string> commands;
  } cases[] = {{"", {"command: QUIT"}}, {"hello\n", {"command: hello", "command: QUIT"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    testkit::spit(dir.file("stdin"), c.typed);
    // The vokdev helper ties standard input to /dev/null, so the shell is called directly here,
    // with $1 the macro file and $2 the file that plays the terminal.
    const Outcome r = testkit::run_program({"/bin/sh", "-c", "exec \"$0\" zep run \"$1\" <\"$2\"", testkit::vokdev(),
                                            dir.file("t.zep"), dir.file("stdin")},
                                           dir);
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> commands;
    for (const std::string& l : testkit::lines_of(r.out))
      if (l.rfind("command: ", 0) == 0) commands.push_back(l);
    // Comparing the full list also catches a QUIT handed over twice. The output shown on failure
    // is cut to 400 characters.
    EXPECT_EQ(commands, c.commands) << r.out.substr(0, 400);
    EXPECT_EQ(r.out.find("after"), std::string::npos) << r.out.substr(0, 400);
  }
}

}  // namespace
