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
