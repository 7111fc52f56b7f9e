// "vokdev conv run": the MERO table handle's item list and listing, and the
// extra table of item definitions, by their names.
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

// A table of two items: its listing; its rows in x_itmdef, written twice
// and still one set, read back as extra definitions; a copy of x_itmdef
// without its first row, renumbered; the item list read, grown and edited.
TEST(ConvRunMero, HandleAndExtraTableOfItemDefinitions) {
  testkit::TempDir dir("conv-mero-");
  // NAME fills bytes 1 to 10, so AREA starts at 11 and, being 4 bytes wide, ends at 14. The
  // positions 11 and 15 further down follow from these widths.
  testkit::spit(dir / "fixture.txt",
                "workspace ws\ntable ws!T\n  item NAME C 10 10 -1\n  item AREA B 4 12 -1\n  rec NAME=\"a\" AREA=1\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  ::mkdir((dir / "vpf").c_str(), 0755);
  // One run shares the handles, so order matters. The listing and both x_itmdef writes come before
  // the edits of the item list and so see NAME and AREA. Item indexes count from 0, while the row
  // ids given to deltblrec count from 1.
  const testkit::Outcome r = conv_run(dir,
                                      "open_mero \"ws/T\" @m\n"
                                      "format_mero_item @m 1\n"
                                      "dump_mero_handle @m\n"
                                      "write_x_itmdef @m \"vpf\" 0\n"
                                      "write_x_itmdef @m \"vpf\" 0\n"
                                      "read_x_itmdef \"vpf/t\" \"T\" 1 @x\n"
                                      "format_extra_item @x 1\n"
                                      "dump_extra_items @x\n"
                                      "vpf_open_table \"vpf/x_itmdef\" \"rb\" \"\" @xt\n"
                                      "deltblrec @xt [1] \"vpf/copy\" \"\"\n"
                                      "deltblrec @xt [1] \"vpf/copy2\" \"\"\n"
                                      "vpf_close_table @xt\n"
                                      "read_mero_items @m\n"
                                      "append_mero_item @m \"EXTRA\" [15 4 5 -1 12]\n"
                                      "set_mero_item @m 0 \"NEW\" 1 10 2 -1 10\n"
                                      "format_mero_item @m 0\n"
                                      "format_mero_item @m 2\n"
                                      "ralloc_list @m 5\n"
                                      "store_mero_item @m 1 5 \"S\" [1 2 3 4 5]\n"
                                      "free_mero_items @m\n");
  // An exit code of 0 only shows that the script ran through; a step that fails still prints its
  // own result, so each result is checked below.
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "format_mero_item \"   11  AREA                   4    12     B     - \"")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "    1  NAME                  10    10     C     - \n"
                  "   11  AREA                   4    12     B     - \n"
                  "------ ----------------   ----- ------  ---- -----  \ndump_mero_handle 0"))
      << r.out;
  // The message stands before the first result only: the second write finds the set already there.
  EXPECT_TRUE(has(r.out, " Writing extra table x_itmdef...\nwrite_x_itmdef 0\nwrite_x_itmdef 0\nread_x_itmdef @2 1 0"))
      << r.out;
  EXPECT_TRUE(has(r.out, "AREA              4,0, 11,0,12,-1,B,0,0,0,0,<>,0,0,0,0, 2, 0")) << r.out;
  // Both copies are taken from the same open handle, so the first must leave @xt usable for the
  // second.
  EXPECT_TRUE(has(r.out, "deltblrec 0\ndeltblrec 0")) << r.out;
  // The list grows from the 2 items read to 3 with EXTRA.
  EXPECT_TRUE(has(r.out, "read_mero_items 2 2\nappend_mero_item 0 3 3\nset_mero_item 0")) << r.out;
  EXPECT_TRUE(has(r.out, "format_mero_item \"    1  NEW                   10    10     C     - \"")) << r.out;
  // The appended [15 4 5 -1 12] comes back as position 15, width 4, type 5 shown as B, no decimals
  // shown as a dash, and output width 12.
  EXPECT_TRUE(has(r.out, "format_mero_item \"   15  EXTRA                  4    12     B     - \"")) << r.out;
  EXPECT_TRUE(has(r.out, "ralloc_list 1\nstore_mero_item 6\nfree_mero_items")) << r.out;
  const testkit::Outcome x = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "vpf/x_itmdef"}, dir);
  // Two rows, not four, after two writes; they also show that deltblrec left its source table
  // whole.
  EXPECT_TRUE(has(x.out, "rows: 2")) << x.out;
  const testkit::Outcome copy = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "vpf/copy"}, dir);
  EXPECT_TRUE(has(copy.out, "rows: 1")) << copy.out;
  // AREA was row 2 of x_itmdef; with row 1 dropped it carries id 1 in the copy.
  EXPECT_NE(copy.out.find("\n1: 1 | T |  | N | N |  | AREA | 4 |"), std::string::npos) << copy.out;
}
