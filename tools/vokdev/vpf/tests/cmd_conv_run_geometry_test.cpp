// "vokdev conv run": label points in polygon boundaries, MERO records to VPF
// rows, and the entity node and containing face tables, by their names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

#include "conv_run_script.hpp"

namespace {

using convtest::conv_run;
using convtest::has;

}  // namespace

// A square boundary holds its centre and not a point beside it; its
// diagonals meet at the centre; its extent; a label point inside it. Blank
// texts and integer values of column types (one that is none refused). A
// MERO table exported and its records converted back into rows; a VPF
// directory without entity nodes has no containing faces to find.
TEST(ConvRunGeometry, LabelPointsRecordsToRowsAndEntityNodes) {
  testkit::TempDir dir("conv-geometry-");
  testkit::spit(dir / "fixture.txt",
                "workspace ws\ntable ws!T\n  item NAME C 10 10 -1\n  item AREA B 4 12 -1\n"
                "  rec NAME=\"a\" AREA=1\n  rec NAME=\"b\" AREA=2\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  ::mkdir((dir / "vpf").c_str(), 0755);
  const testkit::Outcome r = conv_run(dir,
                                      "label_boundary [0 0 0 10 10 10 10 0 0 0] @b\n"
                                      "point_in_boundary 5 5 @b\n"
                                      "point_in_boundary 15 5 @b\n"
                                      "intersect_segments [0 0 10 10] [0 10 10 0]\n"
                                      "boundary_extent @b\n"
                                      "find_label_point @b @x @y @st\n"
                                      "point_in_boundary @x @y @b\n"
                                      "free_polygon_boundary @b\n"
                                      "all_blanks \"   x\" 3\n"
                                      "all_blanks \"   x\" 4\n"
                                      "int_to_vpf_value \"S\" 1 7\n"
                                      "int_to_vpf_value \"Q\" 1 7\n"
                                      "open_mero \"ws/T\" @m\n"
                                      "export_mero @m \"ws/T\" \"vpf/t\" 0\n"
                                      "vpf_open_table \"vpf/t\" \"rb\" \"\" @t\n"
                                      "mero_record_to_row @m 2 @t\n"
                                      "mero_to_vpf @m 0 1 @t 1\n"
                                      "expendfac \"vpf\" \"\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "point_in_boundary 1\npoint_in_boundary 0\nintersect_segments 1 5 5")) << r.out;
  EXPECT_TRUE(has(r.out, "boundary_extent [0 0 10 10]")) << r.out;
  EXPECT_NE(r.out.find("find_label_point "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 1\npoint_in_boundary 1\nfree_polygon_boundary\n"), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "all_blanks 1\nall_blanks 0\nint_to_vpf_value 0 [7 0]\nint_to_vpf_value -1 []")) << r.out;
  EXPECT_TRUE(has(r.out, "export_mero 0 2\nvpf_open_table @3 0\nmero_record_to_row 1\nmero_to_vpf 1")) << r.out;
  EXPECT_TRUE(has(r.out, "expendfac 1")) << r.out;
}
