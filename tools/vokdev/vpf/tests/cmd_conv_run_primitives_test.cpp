// "vokdev conv run": the primitives of a VPF coverage to the files of an
// imported coverage, and the annotation from text primitives, by their
// names.
#include <gtest/gtest.h>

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

// The sample's transport coverage has edges and no faces, entity nodes or
// texts: its edges become arcs; the others report and fail; a coverage
// without polygons gets no labels; an annotation record from a text.
TEST(ConvRunPrimitives, PrimitivesAndAnnotationOfAnImport) {
  testkit::TempDir dir("conv-prims-");
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir).code, 0);
  testkit::spit(dir / "fixture.txt", "workspace ws\ncoverage ws/net precision=double\n  bnd 0 0 1 1\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  const testkit::Outcome r = conv_run(dir,
                                      "textrec_2_annorec 3 2.5 \"Main Road\" [1 2 3 4]\n"
                                      "import_primitives \"db/samplib/trans\" \"ws/net\" 0 1\n"
                                      "import_end \"db/samplib/trans\" \"ws/net\"\n"
                                      "import_fac \"db/samplib/trans\" \"ws/net\"\n"
                                      "create_lab \"ws/net\"\n"
                                      "import_txt \"db/samplib/trans\" \"ws/net\"\n"
                                      "pal_read 0 1\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\"Main Road\"\n"), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, " Creating arc file for net...\nimport_primitives 0")) << r.out;
  EXPECT_TRUE(has(r.out, "import_end -2\nimport_fac -1")) << r.out;
  EXPECT_TRUE(has(r.out, "  No records in pal file. Labels not created for net.\ncreate_lab 0\nimport_txt -1"))
      << r.out;
  EXPECT_TRUE(has(r.out, "  Error reading pal file.")) << r.out;
  const testkit::Outcome dumped = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir);
  EXPECT_NE(dumped.out.find("  arc "), std::string::npos) << dumped.out;
}
