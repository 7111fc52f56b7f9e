// "vokdev frame run": the program frame's routines called by their names,
// their outputs printed after the name and the result last.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

testkit::Outcome frame_run(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "frame", "run", dir / "s.txt"}, dir);
}

}  // namespace

// Records written by the parent's routines read back by the child's: a text
// of 4 characters takes its length word and two words, an empty one its
// length word and one word, a text over 128 characters arrives cut to 128,
// and the reads stay in step to the integer and the real after them; past
// the last record the file is at its end.
TEST(FrameRun, RecordsTravelInTheirWordCounts) {
  testkit::TempDir dir("frame-run-");
  const std::string long_text(130, 'x');
  const testkit::Outcome r = frame_run(dir, "SSETFIL \"" + (dir / "a.sfile") +
                                                "\"\n"
                                                "SCREAT\n"
                                                "ARGSCH \"abcd\"\n"
                                                "ARGSCH \"\"\n"
                                                "ARGSCH \"" +
                                                long_text +
                                                "\"\n"
                                                "ARGSIN 7\n"
                                                "ARGSRL 2.5\n"
                                                "SCLOSE\n"
                                                "SOPEN\n"
                                                "SREAD 1\n"
                                                "SREAD 2\n"
                                                "ARGRCH\n"
                                                "ARGRCH\n"
                                                "ARGRIN\n"
                                                "ARGRRL\n"
                                                "SREAD 1\n"
                                                "SCLOSE\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The padding word after "abcd" carries no meaning.
  std::string out = r.out;
  const std::string text_words = "SREAD [1684234849 ";
  const std::size_t at = out.find(text_words);
  ASSERT_NE(at, std::string::npos) << out;
  out.erase(at + text_words.size(), out.find(']', at) - at - text_words.size());
  EXPECT_EQ(out,
            "SSETFIL\nSCREAT\nARGSCH\nARGSCH\nARGSCH\nARGSIN\nARGSRL\nSCLOSE\n"
            "SOPEN 0\n"
            "SREAD [4] 0\n"
            "SREAD [1684234849 ] 0\n"
            "ARGRCH \"\"\n"
            "ARGRCH \"" +
                std::string(128, 'x') +
                "\"\n"
                "ARGRIN 7\n"
                "ARGRRL 2.5\n"
                "SREAD [0] -1\n"
                "SCLOSE\n");
}

// The text file units: a file appended to after a last line without its
// line end keeps that line whole, and a name in upper case opens the
// lower-cased file; a directory is not opened.
TEST(FrameRun, TextUnitsAppendAfterTheLastLine) {
  testkit::TempDir dir("frame-run-");
  testkit::spit(dir / "log.txt", "one\ntwo");
  const testkit::Outcome r = frame_run(dir, "AAPPEN \"LOG.TXT\"\nAOPEN \"" + dir.path() + "\"\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testkit::slurp(dir / "log.txt"), "one\ntwo\n");
  EXPECT_NE(r.out.find("AAPPEN 10 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" -1\n"), std::string::npos) << r.out;
}

// The base library's routines by their names: one tag gives both file
// names side by side, a placeholder value reaches the next report with the
// routine named after it, a file that is not there has a non-zero
// existence status, an emptied call-table slot reads as empty, and FATAL
// ends the run with the fatal end code.
TEST(FrameRun, BaseLibraryRoutinesOnTheMainRoad) {
  testkit::TempDir dir("frame-run-");
  const testkit::Outcome r = frame_run(dir,
                                       "GENSFN \"tag1\"\n"
                                       "MESINT 42\n"
                                       "MESRTN \"TESTR\"\n"
                                       "INFORM \"value %1%\"\n"
                                       "AEXIST \"" +
                                           (dir / "absent") +
                                           "\"\n"
                                           "CALL_SetCall 99\n"
                                           "BASE_Call 99\n"
                                           "FATAL \"stop here\"\n"
                                           "INFORM \"not reached\"\n");
  EXPECT_EQ(r.code, 3) << r.err;
  const std::string& out = r.out;
  const std::size_t g = out.find("GENSFN \"");
  ASSERT_NE(g, std::string::npos) << out;
  const std::string line = out.substr(g, out.find('\n', g) - g);
  const std::size_t a = line.find("tag1.arg\""), s = line.find("tag1.sts\"");
  ASSERT_NE(a, std::string::npos) << line;
  ASSERT_NE(s, std::string::npos) << line;
  // The same folder for both.
  EXPECT_EQ(line.substr(8, a - 8), line.substr(a + 11, s - a - 11)) << line;
  EXPECT_NE(out.find("value 42 (TESTR)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("AEXIST 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("BASE_Call 0\n"), std::string::npos) << out;
  EXPECT_NE((out + r.err).find("stop here"), std::string::npos) << out << r.err;
  EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
}

// The value-passing forms of both sides travel as the records of the
// by-reference routines: a text read into fewer characters than it has is
// cut, and one read into more ends after its last character.
TEST(FrameRun, ValuePassingFormsWriteAndReadTheSameRecords) {
  testkit::TempDir dir("frame-run-");
  const testkit::Outcome r = frame_run(dir, "SSETFIL \"" + (dir / "a.sfile") +
                                                "\"\n"
                                                "SCREAT\n"
                                                "argsinC -12\n"
                                                "argsrlC 0.75\n"
                                                "argschC \"north  \"\n"
                                                "argschC \"pole\"\n"
                                                "SCLOSE\n"
                                                "SOPEN\n"
                                                "argrinC\n"
                                                "ARGRRL\n"
                                                "argrchC 10\n"
                                                "argrchC 2\n"
                                                "SCLOSE\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "SSETFIL\nSCREAT\nargsinC\nargsrlC\nargschC\nargschC\nSCLOSE\n"
            "SOPEN 0\n"
            "argrinC -12\n"
            "ARGRRL 0.75\n"
            "argrchC \"north\"\n"
            "argrchC \"po\"\n"
            "SCLOSE\n");
}
