// What a script line passes: real numbers keep their value, and a handle a
// routine hands back is printed @N and taken by a later line as @N.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

// The call of one script line, with what the run keeps.
gkscript::Call line_call(const std::string& line, gkscript::Kept& kept) {
  std::vector<gkscript::Arg> words;
  std::string name, error;
  EXPECT_TRUE(gkscript::tokenise(line, words, name, error)) << error;
  return gkscript::Call(std::move(words), kept);
}

struct Record {
  int value = 0;
};
struct Other {};

}  // namespace

// A node's z set far outside the integer range reads back as the float it
// became (-1e30 is how a TIN marks a node without a height), and one past
// the float range as the largest float.
TEST(ScriptValues, TinNodeHeightsKeepTheirRealValue) {
  testkit::TempDir dir("script-values-");
  struct Case {
    const char* z;
    const char* read;
  } cases[] = {{"-1e30", "-1.00000002e+30"},
               {"12.625", "12.625"},
               {"3000000000", "3000000000"},
               {"1e39", "3.40282347e+38"},
               {"-0.1", "-0.100000001"}};
  std::string script = "OpenScratchTin 100\nTIN_AddPoint 1 [0 0 1]\nTIN_AddPoint 1 [10 0 2]\nTIN_AddPoint 1 [0 10 3]\n";
  for (const Case& c : cases) script += std::string("TIN_PutNodeZ 1 1 ") + c.z + "\nTIN_GetNodeZ 1 1\n";
  testkit::spit(dir / "s.txt", script);
  const testkit::Outcome r = testkit::run_program({kVokdev, "tin", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  std::vector<std::string> read;
  std::istringstream out(r.out);
  for (std::string l; std::getline(out, l);)
    if (l.rfind("TIN_GetNodeZ ", 0) == 0) read.push_back(l);
  ASSERT_EQ(read.size(), std::size(cases)) << r.out;
  for (std::size_t k = 0; k < read.size(); ++k)
    EXPECT_EQ(read[k], std::string("TIN_GetNodeZ ") + cases[k].read + " 0") << cases[k].z;
}

// Integers still round and stay in the 32-bit range; reals as floats.
TEST(ScriptValues, IntegersRoundAndRealsStayReal) {
  gkscript::Kept kept;
  gkscript::Call c = line_call("X 2.5 -7.6 1e12 -1e30 1e30 [1.5 -1e20]", kept);
  EXPECT_EQ(c.integer(), 3);
  EXPECT_EQ(c.integer(), -8);
  EXPECT_EQ(c.integer(), 2147483647);
  EXPECT_FLOAT_EQ(c.real(), -1e30f);
  EXPECT_FLOAT_EQ(c.real(), 1e30f);
  const std::vector<float> v = c.reals();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[1], -1e20f);
}

// Handles are numbered in the order the run first sees them, the same
// handle keeps its number, a trailing @NAME names it too, and a freed one
// can no longer be passed; a handle of another type is refused.
TEST(ScriptValues, HandlesPassFromLineToLine) {
  gkscript::Kept kept;
  Record a, b;
  Other o;
  {
    gkscript::Call c = line_call("Make", kept);
    c.out_handle(&a);
    c.out_handle(&b);
    c.out_handle(static_cast<Record*>(nullptr));
    c.finish();
    EXPECT_EQ(c.shown(), " @1 @2 0");
  }
  {
    gkscript::Call c = line_call("Again @first", kept);
    c.out_handle(&a);
    c.finish();
    EXPECT_EQ(c.shown(), " @1");
  }
  {
    gkscript::Call c = line_call("Use @2 @first 0", kept);
    EXPECT_EQ(c.handle<Record>(), &b);
    EXPECT_EQ(c.handle<Record>(), &a);
    EXPECT_EQ(c.handle<Record>(), nullptr);
  }
  {
    gkscript::Call c = line_call("Wrong @1 5 @9", kept);
    EXPECT_THROW(c.handle<Other>(), std::runtime_error);
    EXPECT_THROW(c.handle<Record>(), std::runtime_error);
    EXPECT_THROW(c.handle<Record>(), std::runtime_error);
  }
  {
    gkscript::Call c = line_call("Free @first", kept);
    EXPECT_EQ(c.release<Record>(), &a);
  }
  for (const char* gone : {"Use @1", "Use @first"}) {
    gkscript::Call c = line_call(gone, kept);
    EXPECT_THROW(c.handle<Record>(), std::runtime_error) << gone;
  }
  {
    gkscript::Call c = line_call("Make", kept);
    c.out_handle(&o);
    EXPECT_EQ(c.shown(), " @3");
  }
}

// "win run" prints a handed-back device context as @N, takes it back on a
// later line, and refuses a number it never handed out.
TEST(ScriptValues, WindowHandlesPrintAsTheirNumbers) {
  testkit::TempDir dir("script-values-");
  testkit::spit(dir / "s.txt",
                "window 200 100\nCheckedGetDC W ?\nCheckedGetDC W ?\nCheckedReleaseDC W @2\nCheckedReleaseDC W "
                "@1\n");
  const std::vector<std::string> env{"VMW32_MSGBOX=yes"};
  testkit::Outcome r = testkit::run_program({kVokdev, "win", "run", dir / "s.txt"}, dir, env);
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  EXPECT_EQ(r.out,
            "window -> W\nCheckedGetDC -> 1 W @1\nCheckedGetDC -> 1 W @2\nCheckedReleaseDC -> 1 W @2\n"
            "CheckedReleaseDC -> 1 W @1\n");
  testkit::spit(dir / "bad.txt", "window 200 100\nCheckedReleaseDC W @3\n");
  r = testkit::run_program({kVokdev, "win", "run", dir / "bad.txt"}, dir, env);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("@3 holds nothing"), std::string::npos) << r.err;
}
