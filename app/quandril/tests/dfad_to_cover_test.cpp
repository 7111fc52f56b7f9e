// The projection file of a converted coverage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dfad_to_cover.hpp"
#include "testkit/files.hpp"
#include "vmbase/msg.hpp"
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

}  // namespace
