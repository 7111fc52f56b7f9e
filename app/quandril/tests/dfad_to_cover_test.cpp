// The projection file of a converted coverage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dfad_to_cover.hpp"
#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace {

// A projection file that cannot be written is said, not passed over.
TEST(ProjectionFile, WrittenOrReported) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/c precision=double\n");
  ASSERT_TRUE(w.ok()) << w.error();
  vm::base::testing::MessageCapture messages;
  quandril::write_prj_file(w / "ws/c");
  EXPECT_EQ(testkit::slurp(w / "ws/c/prj.adf"), "PROJECTION GEOGRAPHIC\nSPHEROID WGS84\nUNITS DD\nPARAMETERS\n");
  EXPECT_EQ(messages.text(), "");
  fs::remove(w / "ws/c/prj.adf");
  fs::create_directory(w / "ws/c/prj.adf");  // a folder where the file would go
  quandril::write_prj_file(w / "ws/c");
  EXPECT_TRUE(messages.contains("Error creating projection file for " + (w / "ws/c"))) << messages.text();
}

// The tics of a manuscript go to its coverage; a coverage whose tic file
// cannot be opened ends the run with a fatal report.
TEST(Tics, TheCornersOrAFatalEnd) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/c precision=double\n");
  ASSERT_TRUE(w.ok()) << w.error();
  quandril::dsh_record dsh;
  dsh.lat_extent = 36000;
  dsh.lon_extent = 72000;
  const quandril::manuscript_origin origin{10, 45};
  vm::base::testing::MessageCapture messages;
  EXPECT_TRUE(quandril::write_manuscript_tics(w / "ws/c", dsh, origin));
  EXPECT_EQ(messages.text(), "");
  const int ch = vm::ticopnC((w / "ws/c").c_str(), 1, 1);
  ASSERT_GT(ch, 0);
  const vm::TicRecord want[] = {{10, 45, 1}, {10, 46, 2}, {12, 46, 3}, {12, 45, 4}};
  for (int i = 0; i < 4; ++i) {
    vm::TicRecord t{};
    ASSERT_EQ(vm::ticrdrC(ch, i + 1, &t), 0);
    EXPECT_EQ(t.id, want[i].id);
    EXPECT_DOUBLE_EQ(t.x, want[i].x);
    EXPECT_DOUBLE_EQ(t.y, want[i].y);
  }
  vm::ticclsC(ch);
  vm::base::testing::ExitTrap trap;
  try {
    quandril::write_manuscript_tics(w / "ws/none", dsh, origin);
    ADD_FAILURE() << "no fatal end";
  } catch (const vm::base::ProcessExit&) {
  }
  EXPECT_TRUE(messages.contains("Unable to open TIC file in coverage < " + (w / "ws/none") + " >")) << messages.text();
}

}  // namespace
