// "vokdev conv run": the converters' steps called by their names, their
// outputs printed after the name and the result last.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

testkit::Outcome conv_run(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "conv", "run", dir / "s.txt"}, dir);
}

bool has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

}  // namespace

// The feature-class lookup by subclass: a route without a subclass finds
// nothing, one with a subclass finds its blocks in any case, an annotation
// without one only the blocks without one; the import side does not look
// at subclasses; a NOCAT statement suppresses the CAT even when refused.
TEST(ConvRun, ControlRecordQueries) {
  testkit::TempDir dir("conv-run-");
  testkit::spit(dir / "a.ccf",
                "EXPORT\n"
                "NOCAT BADARG\n"
                "FEATURECLASS route.bus busr.lft \"Bus routes\"\n"
                "FEATURECLASS route.train trainr.lft \"Train\"\n"
                "FEATURECLASS annotation.x txt1.tft \"T1\"\n"
                "FEATURECLASS annotation txt.tft \"T\"\n"
                "END\n"
                "IMPORT\n"
                "FEATURECLASS LINE\n"
                "FEATURECLASS AREA\n"
                "FEATURECLASS LINE\n"
                "END\n"
                "STOP\n");
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "get_feacls 0 8 \"\" @cc\n"
                                      "get_feacls 0 8 \"BUS\" @cc\n"
                                      "get_feacls 0 6 \"\" @cc\n"
                                      "get_feacls 1 2201 \"x\" @cc\n"
                                      "get_feacls 2 2201 \"\" @cc\n"
                                      "want_cat @cc\n"
                                      "want_cat 0\n"
                                      "feacls_ignored 0 8 \"bus\" @cc\n"
                                      "vpf_feature_type_code \"poly.lakes\"\n"
                                      "vpf_feature_type_code \"river\"\n"
                                      "vpf_type_to_primclass 2204\n"
                                      "free_convctrl @cc\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "ConvCtrl @1 0")) << r.out;
  EXPECT_TRUE(has(r.out, "get_feacls 0\nget_feacls 1 \"route.bus.bus\"\nget_feacls 1 \"annotation\"")) << r.out;
  EXPECT_TRUE(has(r.out, "get_feacls 2 \"LINE\" \"LINE\"\nget_feacls 0")) << r.out;
  EXPECT_TRUE(has(r.out, "want_cat 0\nwant_cat 1")) << r.out;
  EXPECT_TRUE(has(r.out, "feacls_ignored 0")) << r.out;
  EXPECT_TRUE(has(r.out, "vpf_feature_type_code 2202 \"lakes\" 0\nvpf_feature_type_code -2 \"\" 0")) << r.out;
  EXPECT_TRUE(has(r.out, "vpf_type_to_primclass 1\nfree_convctrl 0")) << r.out;
}

// The code table of the value description tables: codes that differ in
// case only land in different buckets (sums 195 and 131) unless their sums
// meet (Ba and bA), where they are compared without regard to case. Dates:
// a day "00" counts as the first, a blank date as 0 with a blank time. A
// dangle entered at its end node walks on along its left edge. A ring
// cleaning without its tables is not ready and cleans nothing.
TEST(ConvRun, CodeTableDatesAndRingSteps) {
  testkit::TempDir dir("conv-run-");
  const testkit::Outcome r = conv_run(dir,
                                      "hash_table_init 50 0 @h\n"
                                      "hash_table_enter @h 0 \"ab\" \"one\"\n"
                                      "hash_table_lookup @h 0 \"AB\"\n"
                                      "hash_table_lookup @h 0 \"ab\"\n"
                                      "hash_table_enter @h 0 \"Ba\" \"two\"\n"
                                      "hash_table_lookup @h 0 \"bA\"\n"
                                      "hash_table_init 50 1 @i\n"
                                      "hash_table_enter @i -3 \"\" \"minus three\"\n"
                                      "hash_table_lookup @i 47 \"\"\n"
                                      "hash_table_lookup @i -3 \"\"\n"
                                      "vpf_date_parts \"19990100123000\"\n"
                                      "vpf_date_parts \"      \"\n"
                                      "ring_walk_step [1 10 11 3 3 5 6] 3 11\n"
                                      "ring_walk_step [1 10 11 3 3 5 6] 3 12\n"
                                      "is_dangle_edge [1 10 11 3 4 5 6]\n"
                                      "ring_cleaning_open \"" +
                                          (dir / "none") +
                                          "\" @r\n"
                                          "clean_face_rings @r 1\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "hash_table_lookup \"\" 0\nhash_table_lookup \"one\" 1")) << r.out;
  EXPECT_TRUE(has(r.out, "hash_table_lookup \"two\" 1")) << r.out;
  EXPECT_TRUE(has(r.out, "hash_table_lookup \"\" 0\nhash_table_lookup \"minus three\" 1")) << r.out;
  EXPECT_TRUE(has(r.out, "vpf_date_parts 19990101 \"12:30:00\" 0\nvpf_date_parts 0 \"        \" 0")) << r.out;
  EXPECT_TRUE(has(r.out, "ring_walk_step 10 6\nring_walk_step 12 -1\nis_dangle_edge 0")) << r.out;
  EXPECT_TRUE(has(r.out, "ring_cleaning_open @3 0\nclean_face_rings -1")) << r.out;
}
