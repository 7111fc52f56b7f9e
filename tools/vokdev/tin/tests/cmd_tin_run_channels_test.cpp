// "vokdev tin run": the base library's memory channels passed from line to
// line as handles, the lattice routines, and the TIN library's step hooks
// called by their names.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

testkit::Outcome tin_run(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "tin", "run", dir / "s.txt"}, dir);
}

}  // namespace

// A channel of two-word records: a record written reads back, one never
// written reads as zeros, a saved channel opens again with its records, a
// resized one loses those beyond its count; records of three bytes are
// given as bytes. A closed channel's handle is gone.
TEST(TinRunChannels, ChannelsAreHandlesFromOpenToClose) {
  testkit::TempDir dir("tin-channels-");
  const testkit::Outcome r = tin_run(dir,
                                     "MEM_OpenChannel \"\" 0 8\n"
                                     "MEM_Put @1 3 [7 -9]\n"
                                     "MEM_Get @1 3\n"
                                     "MEM_Get @1 2\n"
                                     "MEM_SaveChannel @1 \"ch.bin\" 1\n"
                                     "MEM_CloseChannel @1 3\n"
                                     "MEM_OpenChannel \"ch.bin\" 2 8\n"
                                     "MEM_Get @2 3\n"
                                     "MEM_ReSizeChannel @2 1\n"
                                     "MEM_Get @2 3\n"
                                     "MEM_OpenChannel \"\" 0 4\n"
                                     "MEM_SetBit @3 33\n"
                                     "MEM_GetBit @3 33\n"
                                     "MEM_GetBit @3 32\n"
                                     "MEM_Get @3 2\n"
                                     "MEM_OpenChannel \"\" 0 3\n"
                                     "MEM_Put @4 1 [1 2 255]\n"
                                     "MEM_Get @4 1\n"
                                     "MEM_OpenChannel \"missing.bin\" 2 8\n"
                                     "MEM_Get @1 1\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "MEM_OpenChannel @1\nMEM_Put 0\nMEM_Get [7 -9] 0\nMEM_Get [0 0] 0\nMEM_SaveChannel 0\n"
            "MEM_CloseChannel 0\nMEM_OpenChannel @2\nMEM_Get [7 -9] 0\nMEM_ReSizeChannel 0\nMEM_Get [0 0] 0\n"
            "MEM_OpenChannel @3\nMEM_SetBit 0\nMEM_GetBit 1\nMEM_GetBit 0\nMEM_Get [1] 0\n"
            "MEM_OpenChannel @4\nMEM_Put 0\nMEM_Get [1 2 255] 0\nMEM_OpenChannel 0\n");
  EXPECT_NE(r.err.find("line 20: MEM_Get: @1 holds nothing"), std::string::npos) << r.err;
}

// A channel saved into a record file from a given record opens again over
// that file from the same record, the records before it left as zeros.
TEST(TinRunChannels, ARecordFileChannelSavesFromItsFirstRecord) {
  testkit::TempDir dir("tin-channels-");
  const testkit::Outcome r = tin_run(dir,
                                     "MEM_OpenChannel \"\" 0 4\n"
                                     "MEM_Put @1 1 [5]\n"
                                     "MEM_Put @1 2 [6]\n"
                                     "MEM_SaveVrecord @1 \"m.bin\" 2\n"
                                     "MEM_OpenVrecord \"m.bin\" 2 2 4\n"
                                     "MEM_Get @2 2\n"
                                     "MEM_OpenVrecord \"m.bin\" 1 2 4\n"
                                     "MEM_Get @3 1\n"
                                     "MEM_Get @3 3\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "MEM_OpenChannel @1\nMEM_Put 0\nMEM_Put 0\nMEM_SaveVrecord 0\nMEM_OpenVrecord @2\nMEM_Get [6] 0\n"
            "MEM_OpenVrecord @3\nMEM_Get [0] 0\nMEM_Get [6] 0\n");
}

// A record of the wrong length and a byte out of range are refused.
TEST(TinRunChannels, RecordsOfTheWrongShapeAreRefused) {
  testkit::TempDir dir("tin-channels-");
  struct Case {
    const char* put;
    const char* error;
  } cases[] = {{"MEM_OpenChannel \"\" 0 8\nMEM_Put @1 1 [1 2 3]\n", "the channel's records are 2 words"},
               {"MEM_OpenChannel \"\" 0 2\nMEM_Put @1 1 [1 256]\n", "a byte is 0 to 255"},
               {"MEM_OpenChannel \"\" 0 0\n", "a record size is 1 byte or more"},
               {"MEM_Get 5 1\n", "a handle (@N) was expected"}};
  for (const Case& c : cases) {
    const testkit::Outcome r = tin_run(dir, c.put);
    EXPECT_EQ(r.code, 1) << c.put;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.put << r.err;
  }
}

// A lattice of 3 x 2 nodes: its header, a window over all of it, node values
// (column, row from the window's top-left) and the no-data value outside.
TEST(TinRunChannels, LatticeRoutinesReadTheNodes) {
  testkit::TempDir dir("tin-lattice-");
  testkit::spit(dir / "p.xyz", "0 10 1\n10 10 2\n20 10 3\n0 0 4\n10 0 5\n20 0 6\n");
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "lattice", "from-xyz", dir / "p.xyz", dir / "lat"}, dir).code, 0);
  const testkit::Outcome r = tin_run(dir,
                                     "LATOPR \"lat\" 3 0\nLATHDR 1\nLATWIN 1 [0 0 20 10]\nLATGET 1 3 1\n"
                                     "LATGET 1 1 2\nLATGET 1 9 9\nLATCLS 1\nFLTNDT\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "LATOPR 1 0 0\nLATHDR 3 2 0 0 10 10 1 6\nLATWIN 2 3 [0 0 20 10] 0\nLATGET 3\nLATGET 4\n"
            "LATGET -3.40282347e+38\nLATCLS 0\nFLTNDT -3.40282347e+38\n");
}

// The stop hooks of a walk along a line end it: whatever the status they are
// given, they leave 0.
TEST(TinRunChannels, StopHooksEndTheWalk) {
  testkit::TempDir dir("tin-hooks-");
  const testkit::Outcome r = tin_run(dir,
                                     "OpenScratchTin 100\nTIN_AddPoint 1 [0 0 1]\nTIN_AddPoint 1 [10 0 2]\n"
                                     "TIN_AddPoint 1 [0 10 3]\nTIN_NewCursor 1\n"
                                     "TinStepStop 1 5 0.5 1 0.7 1 2\nTIN_StopAfterStep 1 -3 0 0 0 0 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("TinStepStop 0\nTIN_StopAfterStep 0\n"), std::string::npos) << r.out;
}

// A region arc record completed with the node that follows it: a negative
// arc turns positive with node A moved to node B, the new node in A and the
// direction negated; a positive arc only takes the node as its node B. A
// channel of other records is refused.
TEST(TinRunChannels, RegionArcRecordsAreCompleted) {
  testkit::TempDir dir("tin-adnode-");
  const testkit::Outcome r = tin_run(dir,
                                     "MEMCRE 6\nMEMPUT 1 1 [3 -5 7 0 -1 2]\nMEMPUT 1 2 [3 5 7 0 -1 2]\n"
                                     "ADNODE 1 1 9\nADNODE 1 2 9\nMEMGET 1 1\nMEMGET 1 2\nMEMCRE 2\nADNODE 2 1 9\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("MEMGET [3 5 9 7 1 2] 0\nMEMGET [3 5 7 9 -1 2] 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("ADNODE completes a channel of 6-word records"), std::string::npos) << r.err;
}

// The output routine of a region's sort is taken by name; outside the
// region propagation that holds its files it is refused.
TEST(TinRunChannels, RegionSortOutputOutsideRegionPropagationIsRefused) {
  testkit::TempDir dir("tin-rxawt-");
  const testkit::Outcome r = tin_run(dir, "RXAWT 1 5 7 9 -1 2\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("RXAWT takes the arc records of a region that REGPLT is writing"), std::string::npos) << r.err;
}
