// "vokdev font index" and "vokdev font map", run as a program.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

TEST(FontTool, TheIndexItsMessagesTheTypefaceTableAndTheCodeSet) {
  testkit::TempDir dir;
  // A library file with one directory entry: typeface 7 at offset 96.
  const std::vector<unsigned char> lib{'S', 0, 2, 0, 20, 0, 0, 0,  0, 0, 0xFF, 0xFF, 0, 0,    0,    0,    0,
                                       0,   0, 0, 7, 0,  0, 0, 96, 0, 0, 0,    5,    0, 0xFF, 0xFF, 0xFF, 0xFF};
  testkit::write_bytes(dir / "lib.fnt", lib);
  testkit::spit(dir / "fontindex", "INTELLIFONT UNI " + dir.path() + "/lib.fnt 7\n" +
                                       "POSTSCRIPT 41 a.t1\nPOSTSCRIPT SANS\nNAME = Sans\nBAD 42 b\n"
                                       "FONTSET S 41\n");
  testkit::spit(dir / "codeset", "41 1 47 65\n42-44 2 10 20\n");
  const auto r = testkit::run_program({kVokdev, "font", "index", dir / "fontindex", dir / "codeset"}, dir);
  // The bad fifth line is reported, but the program still succeeds.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "FONTINDEX: INVALID FONT TYPE\n"
            "      5 : BAD 42 b\n"
            "font POSTSCRIPT 41 file a.t1 names SANS 41\n"
            "var NAME Sans\n"
            "font INTELLIFONT 7 file " +
                dir.path() +
                "/lib.fnt names UNI\n"
                "set S members 41\n"
                "typeface 7 offset 96 word 5 type 4096\n"
                "codeset status 0 entries 4\n");

  // The x has no entry and gets member 1 with both codes 0. C is the second code of the range
  // 42-44, so its codes are 10 + 1 and 20 + 1.
  const auto m = testkit::run_program({kVokdev, "font", "map", dir / "codeset", "AxC"}, dir);
  EXPECT_EQ(m.out,
            "value 65 member 1 code1 47 code2 65\n"
            "value 120 member 1 code1 0 code2 0\n"
            "value 67 member 2 code1 11 code2 21\n");
  // Values may be decimal or hex. 300 has no entry and doesn't fit a byte, so it leaves nothing.
  const auto u = testkit::run_program({kVokdev, "font", "map", dir / "codeset", "--unmap", "65", "0x43", "300"}, dir);
  EXPECT_EQ(u.out, "AC\n");
  testkit::spit(dir / "bad", "41-0141 1 1\n");
  const auto b = testkit::run_program({kVokdev, "font", "map", dir / "bad", "A"}, dir);
  // Unlike a bad font index line, a code set that can't be read makes the program fail.
  EXPECT_EQ(b.code, 1);
  EXPECT_EQ(b.out, "codeset status 8\n");
}

}  // namespace
