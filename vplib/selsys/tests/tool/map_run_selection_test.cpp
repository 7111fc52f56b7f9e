// "vokdev map run" scripts calling the selection routines, with the cover
// and the selection file named relative to the working directory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "vmfix/vmfix.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

constexpr const char* kCover = R"(
workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  bnd 0 0 10 10
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 2 0 0 0 0
  label 3 poly=0 : 3 3 0 0 0 0
  label 4 poly=0 : 4 4 0 0 0 0
  label 5 poly=0 : 5 5 0 0 0 0
  table pat
    item V I 4 4 -1
    rec V=1
    rec V=2
    rec V=3
    rec V=4
    rec V=5
)";

// The lines of the routines named, in order.
std::vector<std::string> lines_of(const std::string& out, const std::string& names) {
  std::vector<std::string> got;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    const std::string first = l.substr(0, l.find(' '));
    if (names.find(" " + first + " ") != std::string::npos) got.push_back(l);
  }
  return got;
}

}  // namespace

TEST(MapRunSelection, ExpressionBoxFileAndWalk) {
  vmfix::TempWorkspace w(kCover);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::spit(w / "script.txt", R"(SELINI
SELGAG 1
SELSEL "ws/pts" 1 " " 2 "V >= 2"
SELBOX "ws/pts" 1 " " 4 0 0 3 3
SELWTF "saved.sel"
SELCLR
SELGET "ws/pts" 1
SELRDF "saved.sel" 0
SELGET "ws/pts" 1
SELNXT
SELNXT
SELNXT
QSELCT 3
SELMSG "ws/pts" 1 " " 3 5
)");
  const testkit::Outcome r =
      testkit::run_shell("cd " + w.path().string() + " && " + kVokdev + " map run script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<std::string> got = lines_of(r.out, " SELSEL SELBOX SELGET SELNXT QSELCT SELMSG ");
  ASSERT_EQ(got.size(), 9u) << r.out;
  auto ends = [](const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(ends(got[0], " 4 5 0")) << got[0];  // 2 3 4 5 of 5
  EXPECT_TRUE(ends(got[1], " 2 5 0")) << got[1];  // 2 and 3 lie in the box
  EXPECT_TRUE(ends(got[2], " 0 0")) << got[2];    // nothing saved any more
  EXPECT_TRUE(ends(got[3], " 2 5")) << got[3];    // back from the file
  EXPECT_TRUE(ends(got[4], " 4")) << got[4];
  EXPECT_TRUE(ends(got[5], " 5")) << got[5];
  EXPECT_TRUE(ends(got[6], " 0")) << got[6];  // the end of the walk
  EXPECT_TRUE(ends(got[7], " 0")) << got[7];  // label 3 went with the box
  EXPECT_NE(got[8].find("pts points : 3 of 5 selected."), std::string::npos) << got[8];
}

// With drawing units of 3 and a projection pair, the box is given in the
// projected units and taken back to the coverage's geographic coordinates.
TEST(MapRunSelection, BoxThroughTheInverseProjection) {
  vmfix::TempWorkspace w(R"(workspace ws
coverage ws/geo precision=double
  tic 1 -120 30
  bnd -120 30 -110 40
  label 1 poly=0 : -117 34 0 0 0 0
  label 2 poly=0 : -116 34 0 0 0 0
  label 3 poly=0 : -117 35 0 0 0 0
)");
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::spit(w / "geo.prj", "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM NAD27\nPARAMETERS\n");
  testkit::spit(w / "utm.prj", "PROJECTION UTM\nZONE 11\nUNITS METERS\nDATUM NAD27\nPARAMETERS\n");
  // (-117, 34) lies near (500000, 3762000) in zone 11.
  const std::string box = " 490000 3750000 510000 3775000\n";
  testkit::spit(w / "script.txt",
                "SELINI\nSELGAG 1\nMAPLMT 0.5 0.5 9.5 7\nMAPEXT 350000 3600000 650000 3950000\nCUNITS 3\nSELBOX "
                "\"ws/geo\" 1 \" \" 2" +
                    box + "SELNXT\nSELNXT\nCUNITS 2\nSELBOX \"ws/geo\" 1 \" \" 2" + box);
  const testkit::Outcome r = testkit::run_shell("cd " + w.path().string() + " && " + kVokdev +
                                                " map run --prj geo.prj utm.prj script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<std::string> got = lines_of(r.out, " SELBOX SELNXT ");
  ASSERT_EQ(got.size(), 4u) << r.out;
  EXPECT_EQ(got[0], "SELBOX 1 3 0");
  EXPECT_EQ(got[1], "SELNXT 1");
  EXPECT_EQ(got[2], "SELNXT 0");
  EXPECT_EQ(got[3], "SELBOX 0 3 0") << "in map units the box holds none of the labels";
}
