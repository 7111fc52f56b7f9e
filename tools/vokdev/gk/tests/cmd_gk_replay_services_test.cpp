// "vokdev gk run": the base services the capture-file replay relies on,
// called by their names.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

// Each word's four bytes reversed; a journalled text comes back as it is
// (the system runs in one code page), its length counted; a length past the
// text is refused.
TEST(GkReplayServices, ByteOrderAndCodePage) {
  testkit::TempDir dir("gk-replay-services-");
  testkit::spit(dir / "s.txt", "SWI4BN [1 256 -16777216]\nCPGCNVTUN \"abc \" 4\nCPGCNVTUN \"ab\" 3\n");
  const testkit::Outcome r =
      testkit::run_program({testkit::vokdev(), "gk", "run", "--device", "test", dir / "s.txt"}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("SWI4BN [16777216 65536 255]\nCPGCNVTUN \"abc \" 4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("line 3: CPGCNVTUN: a length of 0 to the text's was expected"), std::string::npos) << r.err;
}
