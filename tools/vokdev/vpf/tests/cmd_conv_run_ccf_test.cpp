// "vokdev conv run": the conversion control file reader's section, block and
// statement readers by their names, over the lines of one file.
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

// Statement parsers one line each: ITEMBECOMES keeps nine arguments with
// the warning and stays valid; SET NARRATIVE and GROUPBY; the three block
// headers. Then an EXPORT section read into a record ends at the IMPORT
// line, whose section ends at END; a word that is no keyword in the export
// section is passed over; the dump shows both sections. GROUPBY's implied
// ITEMBECOMES and the argument slots without a file.
TEST(ConvRunCcf, ReadersOfTheControlFileByName) {
  testkit::TempDir dir("conv-ccf-");
  testkit::spit(dir / "b.ccf",
                "ITEMBECOMES item col c 3 N \"Desc x\" vdt TIX Nar extra\n"
                "SET NARRATIVE lht lht.doc\n"
                "GROUPBY ROUTE_ID\n"
                "FEATURECLASS route.bus bus.lft \"Bus\" ONE\n"
                "PRIMITIVECLASS EDG\n"
                "FEATURECLASS LINE\n"
                "EXPORT\n"
                "NOCAT\n"
                "whatever words\n"
                "FEATURECLASS arc roads.lft\n"
                "JOIN roads.ljt RJ\n"
                "IGNORE x\n"
                "SCHEMA roads.lft id roads.ljt road_id\n"
                "IMPORT\n"
                "TIN T1\n"
                "END\n");
  const testkit::Outcome r = conv_run(dir,
                                      "ccf_input \"b.ccf\"\n"
                                      "prs_itembecomes\n"
                                      "prs_set_narrative\n"
                                      "prs_groupby\n"
                                      "prs_featureclass\n"
                                      "prs_primitiveclass\n"
                                      "prs_import_featureclass\n"
                                      "ccf_record @cc\n"
                                      "rd_export @cc\n"
                                      "rd_import @cc\n"
                                      "dump_convctrl @cc\n"
                                      "ccf_input_end\n"
                                      "groupby_itembecomes \"R\"\n"
                                      "add_arg 4 \"abcdef\"\n"
                                      "append_arg 3 9 \"xyz\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out,
                  "Warning:  ItemBecomes, line 1: Too many arguments.\n"
                  "prs_itembecomes -3 1 2 \"ITEM\" \"COL\" \"C\" \"3\" \"N\" \"Desc x\" \"vdt\" \"tix\" \"nar\""))
      << r.out;
  EXPECT_TRUE(has(r.out, "prs_set_narrative 0 1 2301 \"lht\" \"lht.doc\"\nprs_groupby 0 1 211 \"ROUTE_ID\"")) << r.out;
  EXPECT_TRUE(has(r.out, "prs_featureclass 0 1 8 0 1 \"route.bus\" \"bus\" \"bus.lft\" \"Bus\" \"\"")) << r.out;
  EXPECT_TRUE(has(r.out, "prs_primitiveclass 0 1 2 \"EDG\"\nprs_import_featureclass 0 1 2201 0 \"LINE\"")) << r.out;
  EXPECT_TRUE(has(r.out, "rd_export 0 101\nrd_import 0 2401")) << r.out;
  EXPECT_EQ(r.out.find("whatever"), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "       NoCAT ")) << r.out;
  EXPECT_TRUE(has(r.out, "       Join Block roads.ljt RJ")) << r.out;
  EXPECT_TRUE(has(r.out, "       TIN  ** invalid statement ** ")) << r.out;  // the dump knows no TIN
  EXPECT_TRUE(has(r.out, "groupby_itembecomes 1 \"R\" \"ID\" \"I\" \"1\" \"P\" \"Row ID\" \"-\" \"-\" \"-\"")) << r.out;
  EXPECT_TRUE(has(r.out, "add_arg 1 \"abc\"\nappend_arg 3 \"\" \"\" \"xyz\"")) << r.out;
}
