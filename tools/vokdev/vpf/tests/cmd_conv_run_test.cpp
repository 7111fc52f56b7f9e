// "vokdev conv run": the converters' steps called by their names, their
// outputs printed after the name and the result last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// A MERO table of five items for the column definitions of the export.
constexpr const char* kItemsFixture = R"(workspace ws
table ws!T
  item NAME C 40 40 -1
  item AREA B 4 12 -1
  item CODE B 2 6 -1
  item ELEV F 8 16 3
  item JUNK I 4 4 -1
  rec NAME="a" AREA=1 CODE=2 ELEV=3.5 JUNK=1
)";

}  // namespace

// The column definition string of a MERO table: ITEMBECOMES renames and
// retypes (a count of 0 for a text makes it variable, a count other than 1
// for an integer is refused with a warning and becomes 1, the description
// stays the item's name), IGNORE leaves an item out, ADDCOLUMN columns
// follow the items, "ID" and a repeated name refused with their messages.
// Without a control record a skip list leaves items out; a 2-byte binary
// item is S, a wide character item without an index a variable text.
TEST(ConvRun, ColumnDefinitionsFromItemsAndStatements) {
  testkit::TempDir dir("conv-run-");
  testkit::spit(dir / "fixture.txt", kItemsFixture);
  const testkit::Outcome built =
      testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir);
  ASSERT_EQ(built.code, 0) << built.out << built.err;
  testkit::spit(dir / "a.ccf",
                "EXPORT\n"
                "ITEMBECOMES code kind I 3\n"
                "ITEMBECOMES name name T 0\n"
                "IGNORE junk\n"
                "ADDCOLUMN height F 1\n"
                "ADDCOLUMN id I 1\n"
                "ADDCOLUMN Height F 1\n"
                "END\n"
                "STOP\n");
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "open_mero \"ws/T\" @m\n"
                                      "mero_to_vpf_def_str @m @cc 0 0 @rl\n"
                                      "mero_to_vpf_def_str @m 0 0 0 \"AREA\" \"elev\"\n"
                                      "alloc_rename_list @cc 0 0\n"
                                      "find_itembecomes @cc 0 0 \"Code\"\n"
                                      "is_ignored_item @cc 0 0 \"JUNK\"\n"
                                      "is_ignored_item 0 0 0 \"JUNK\"\n"
                                      "create_mero_file \"ws\" \"NEWT\" \"AREA 4 6 3 12\" \"NAME 10 2 0 10\" @f\n"
                                      "mero_file_put \"NAME\" 0 \"abc\" @f\n"
                                      "mero_file_put \"name\" 0 \"abc\" @f\n"
                                      "mero_file_get \"NAME\" @f\n"
                                      "mero_file_free @f\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string said = r.out + r.err;
  // The MERO data file module finds its items by their exact names.
  EXPECT_TRUE(has(r.out, "create_mero_file @6 1\nmero_file_put 1\nmero_file_put 0\nmero_file_get 0 \"abc\" 1"))
      << r.out;
  EXPECT_TRUE(has(r.out,
                  "mero_to_vpf_def_str \"name=T,*,N,name,-,-,-,:area=I,1,N,area,-,-,-,:kind=I,1,N,code,-,-,-,:"
                  "elev=R,1,N,elev,-,-,-,:height=F,1,N,height,-,-,-,:;\" 1 0 @3"))
      << r.out;
  EXPECT_TRUE(has(r.out,
                  "mero_to_vpf_def_str \"name=T,*,N,name,-,-,-,:code=S,1,N,code,-,-,-,:"
                  "junk=I,1,N,junk,-,-,-,:;\" 0 0 @4"))
      << r.out;
  EXPECT_NE(said.find(" Item type <B> field count must be 1 <3>."), std::string::npos) << said;
  EXPECT_NE(said.find(" Can't add column <ID>."), std::string::npos) << said;
  EXPECT_NE(said.find("Can't add column <HEIGHT>, multiple occurrence in <a.ccf>."), std::string::npos) << said;
  EXPECT_TRUE(has(r.out, "alloc_rename_list @5 7")) << r.out;
  EXPECT_TRUE(has(r.out, "find_itembecomes 1 \"CODE\" \"KIND\" \"I\" \"3\"")) << r.out;
  EXPECT_TRUE(has(r.out, "is_ignored_item 1\nis_ignored_item 0")) << r.out;
}

// The feature index table header by name, tiled and not; a name that is no
// index table; a coverage path outside any library; row counts and the
// spatial index of a class that does not exist.
TEST(ConvRun, FeatureIndexTablesAndSpatialIndexesByName) {
  testkit::TempDir dir("conv-run-");
  const testkit::Outcome r = conv_run(dir,
                                      "create_fit_definition \"edg.fit\" 0 0\n"
                                      "create_fit_definition \"fac.fit\" 0 1\n"
                                      "create_fit_definition \"abc.fit\" 0 0\n"
                                      "make_fits \"" +
                                          (dir / "db/lib/cov") +
                                          "\" \"\" 0 0 \"cov\"\n"
                                          "table_row_count \"" +
                                          (dir / "none") +
                                          "\"\n"
                                          "create_spatial_index \"" +
                                          (dir / "db/lib/cov") + "\" \"\" 9\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string said = r.out + r.err;
  EXPECT_NE(r.out.find("create_fit_definition \";EDG Feature Index Table;-;id=I,1,P,Relation primary key,-,-,-,:"
                       "prim_id=I,1,N,Primitive id (foreign key to primitive table),-,edfitpid.fti,-,:"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("edfittid.fti"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("tile_id=S,1,N,Tile reference id,-,fafittid.fti,-,:"), std::string::npos) << r.out;
  EXPECT_NE(said.find("create_fit_definition():Invalid fit table name <abc.fit>.\ncreate_fit_definition \"\""),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(" get_lib_from_covpath::  init_library() failed for <"), std::string::npos) << said;
  EXPECT_TRUE(has(r.out, "make_fits -6")) << r.out;
  EXPECT_TRUE(has(r.out, "table_row_count -1")) << r.out;
  EXPECT_NE(said.find(" create_spatial_index::Invalid primitive class <9>\ncreate_spatial_index 0"), std::string::npos)
      << said;
}

// Item types by code and letter with their default output widths and
// allowed widths; feature table names by table type and feature class
// keyword (a connected point's default name, a name that is no plain name
// dropped, a table type of four letters refused); a narrative table of
// width 20 pads a short line and goes on with a long one in the next row.
TEST(ConvRun, ItemTypesTableNamesAndNarratives) {
  testkit::TempDir dir("conv-run-");
  testkit::spit(dir / "n.txt", "line one\nline two that is longer than twenty characters\n");
  const testkit::Outcome r = conv_run(
      dir,
      "itemtype_c 5\nitemtype_c 9\nitemtype_i \"F\"\nitemtype_i \"f\"\n"
      "itemdef_default 6 8\nitemdef_default 1 8\nitemdef_default 5 4\nitemdef_default 7 8\n"
      "item_width_ok 1 8\nitem_width_ok 2 321\nitem_width_ok 5 3\nitem_width_ok 9 1\n"
      "default_vpf_type \"B\" 2\ndefault_text_width \"C\" 40\ndefault_text_width \"F\" 4\n"
      "feature_table_name 2203 \"tft\" \"#\" \"\"\n"
      "feature_table_name 2205 \"PFT\" \"\" \"\"\n"
      "feature_table_name 2205 \"pft\" \"../x.pft\" \"\"\n"
      "feature_table_name 2201 \"lftx\" \"\" \"\"\n"
      "create_narrative \"" +
          (dir / "nar.doc") + "\" \"" + (dir / "n.txt") + "\" 20 \"-\" 0 \"nar.doc\"\n" + "create_narrative \"" +
          (dir / "none.doc") + "\" \"" + (dir / "missing.txt") + "\" 20 \"-\" 0 \"none.doc\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string said = r.out + r.err;
  EXPECT_TRUE(has(r.out, "itemtype_c \"B\"")) << r.out;
  EXPECT_TRUE(has(r.out, "itemtype_c \"\"\nitemtype_i 6")) << r.out;
  EXPECT_NE(said.find(" itemtype_c: Invalid item type."), std::string::npos) << said;
  EXPECT_NE(said.find(" itemtype_i: Invalid item type.\nitemtype_i -1"), std::string::npos) << said;
  EXPECT_TRUE(has(r.out, "itemdef_default 24 3 0\nitemdef_default 10 -1 0\nitemdef_default 12 -1 0")) << r.out;
  EXPECT_NE(said.find(" itemdef_default: Invalid item type.\nitemdef_default 16 -1 0"), std::string::npos) << said;
  EXPECT_TRUE(has(r.out, "item_width_ok 1\nitem_width_ok 0\nitem_width_ok 0")) << r.out;
  EXPECT_NE(said.find(" item_width_ok: Invalid item type.\nitem_width_ok 0"), std::string::npos) << said;
  EXPECT_TRUE(has(r.out, "default_vpf_type \"S\"\ndefault_text_width \"*\"\ndefault_text_width \"12\"")) << r.out;
  EXPECT_TRUE(has(r.out, "feature_table_name \"text.tft\" 0\nfeature_table_name \"cpoint.pft\" 0")) << r.out;
  EXPECT_NE(said.find(" Invalid VPF table name <../x.pft>.\nfeature_table_name \"cpoint.pft\" 0"), std::string::npos)
      << said;
  EXPECT_NE(said.find("  Invalid table type <lftx>. Must be 3 chars.\nfeature_table_name \"\" -2"), std::string::npos)
      << said;
  EXPECT_TRUE(has(r.out, "create_narrative 0")) << r.out;
  EXPECT_NE(said.find("create_narrative: Unable to open file <" + (dir / "missing.txt") + ">\ncreate_narrative -1"),
            std::string::npos)
      << said;
  const testkit::Outcome d = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "nar.doc"}, dir);
  EXPECT_NE(d.out.find(";Narrative Table;-;id=I,1,P,Row id,-,-,-,:text=T,20,N,Text information,-,-,-,:;"),
            std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find("1: 1 | line one\n2: 2 | line two that is lon\n3: 3 | ger than twenty char\n4: 4 | acters\n"),
            std::string::npos)
      << d.out;
}

// The export's directory tree and header tables by name: a path split with
// its tile, the missing directories made and named by their level, a name
// of nine characters refused where it must be made; the header definitions
// by key (an unknown key refused) and joined up to the first empty piece;
// the database header table written into the new database.
TEST(ConvRun, DirectoryTreeAndHeaderTables) {
  testkit::TempDir dir("conv-run-");
  const std::string root = dir.path();
  const testkit::Outcome r = conv_run(dir, "split_vpf_path \"" + root +
                                               "/db/lib/cov\" \"a/b\"\n"
                                               "split_vpf_path \"db/lib\" \"#\"\n"
                                               "create_vpf_dirs 4 \"b\" \"a\" \"cov\" \"lib\" \"db\" \"" +
                                               root +
                                               "\"\n"
                                               "create_vpf_dirs 2 \"cov\" \"lib\" \"database1\" \"" +
                                               root +
                                               "\"\n"
                                               "header_def_str \"VPF_NARTBL\"\n"
                                               "header_def_str \"vpf_nartbl\"\n"
                                               "build_def_str \"a=\" \"b\" \"\" \"c\"\n"
                                               "export_dht \"cov\" \"" +
                                               root + "/db\" 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 4 0 \"b\" \"a\" \"cov\" \"lib\" \"db\" \""), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "split_vpf_path 2 2 -1 \"lib\" \"db\"")) << r.out;
  EXPECT_TRUE(has(r.out, " Create VPF Database: " + root + "/db")) << r.out;
  EXPECT_TRUE(has(r.out, " Create VPF Tile    : " + root + "/db/lib/cov/a/b")) << r.out;
  EXPECT_TRUE(has(r.out, "create_vpf_dirs 0")) << r.out;
  EXPECT_NE(r.out.find(" Illegal VPF directory name: <database1>"), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "create_vpf_dirs -1")) << r.out;
  EXPECT_TRUE(has(r.out, "header_def_str 0 \"id=I,1,P,Row id,-,-,-,:text=T,80,N,Text information,-,-,-,:;\"")) << r.out;
  EXPECT_TRUE(has(r.out, "header_def_str -1 \"\"")) << r.out;
  EXPECT_TRUE(has(r.out, "build_def_str 0 \"a=b\"")) << r.out;
  EXPECT_EQ(::access((dir / "db/dht").c_str(), F_OK), 0) << r.out << r.err;
}

// The primitives writers and the export drivers by name: a primitive table
// already there is refused and named, one missing is not; a coverage
// without arcs or labels writes no connected node or extra label table;
// one that is not there is not exported; an item without an
// ITEMBECOMES statement keeps its name.
TEST(ConvRun, PrimitiveWritersAndExportDrivers) {
  testkit::TempDir dir("conv-run-");
  testkit::spit(dir / "edg", "x");
  const std::string root = dir.path();
  const testkit::Outcome r = conv_run(dir, "primitive_table_exists \"" + root +
                                               "\" \"\" \"edg\"\n"
                                               "primitive_table_exists \"" +
                                               root +
                                               "\" \"\" \"cnd\"\n"
                                               "export_cnode \"" +
                                               root + "/nocov\" \"" + root +
                                               "\" \"\" 1 \"\" 0\n"
                                               "export_xlab \"" +
                                               root + "/nocov\" \"" + root +
                                               "\" \"\"\n"
                                               "vxcoveC \"" +
                                               root + "/nocov\" \"" + root +
                                               "/db/lib/cov\" \"\" \"\" 0 0\n"
                                               "setvdt_column 0 \"road.lft\" \"f_code\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "Primitive table <" + root + "/edg> already exists")) << r.out;
  EXPECT_TRUE(has(r.out, "primitive_table_exists 1\nprimitive_table_exists 0")) << r.out;
  EXPECT_TRUE(has(r.out, "  No arc file in coverage " + root + "/nocov.\nexport_cnode 0")) << r.out;
  EXPECT_TRUE(has(r.out, "export_xlab 0")) << r.out;
  EXPECT_TRUE(has(r.out, " Cannot export coverage " + root + "/nocov.")) << r.out;
  EXPECT_TRUE(has(r.out, "vxcoveC -1")) << r.out;
  EXPECT_TRUE(has(r.out, "setvdt_column \"f_code\"")) << r.out;
}

// The feature table steps by name: the items an arc table leaves out, the
// columns an ADDCOLUMN statement adds (even an invalid one), the row id
// definition with the description an ITEMBECOMES statement gives the ID,
// no schema rows without key and back pointer.
TEST(ConvRun, FeatureTableSteps) {
  testkit::TempDir dir("conv-run-");
  testkit::spit(dir / "a.ccf",
                "EXPORT\n"
                "FEATURECLASS ARC roads.lft \"Roads\"\n"
                "ADDCOLUMN height F 1\n"
                "ADDCOLUMN width Q 1\n"
                "ITEMBECOMES ROADS# ID I 1 P \"Road number\"\n"
                "END\n"
                "STOP\n");
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "excluded_item_names 2 \"ws/roads\" \"\" 0 \"\"\n"
                                      "excluded_item_names 6 \"ws/roads\" \"names\" 1 \"NAMES#\"\n"
                                      "has_addcolumn @cc 1 \"HEIGHT\"\n"
                                      "has_addcolumn @cc 1 \"width\"\n"
                                      "has_addcolumn @cc 1 \"depth\"\n"
                                      "has_addcolumn 0 0 \"height\"\n"
                                      "append_id_column_def \";d;-;\" @cc 1\n"
                                      "append_id_column_def \";d;-;\" 0 0\n"
                                      "add_primitive_fcs_rows \"" +
                                          dir.path() + "\" \"roads\" \"roads.lft\" \"\" \"edg\" \"\" 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out,
                  "excluded_item_names \"ROADS#\" \"ROADS-ID\" \"FNODE#\" \"TNODE#\" \"LPOLY#\" \"RPOLY#\" "
                  "\"LENGTH\"\nexcluded_item_names"))
      << r.out;
  EXPECT_TRUE(has(r.out, "has_addcolumn 1\nhas_addcolumn 1\nhas_addcolumn 0\nhas_addcolumn 0")) << r.out;
  EXPECT_TRUE(has(r.out, "append_id_column_def \";d;-;id=I,1,P,Road number,-,-,-,:\"")) << r.out;
  EXPECT_TRUE(has(r.out, "append_id_column_def \";d;-;id=I,1,P,Row ID,-,-,-,:\"")) << r.out;
  EXPECT_TRUE(has(r.out, "add_primitive_fcs_rows 1")) << r.out;
  EXPECT_NE(::access((dir / "fcs").c_str(), F_OK), 0) << r.out;
}

// The SET statements of the header tables by name, on the first row of a
// library header table: a table that takes none is refused, the library
// name of an existing table is kept with the discard message, other columns
// take the value.
TEST(ConvRun, HeaderTableSetStatements) {
  testkit::TempDir dir("conv-run-");
  testkit::spit(dir / "a.ccf", "EXPORT\nSET LHT DESCRIPTION \"Road net\"\nEND\nSTOP\n");
  ::mkdir((dir / "lib").c_str(), 0755);
  const std::string lib = dir / "lib";
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "export_lht \"cov\" \"" +
                                          lib +
                                          "\" \"lib\" 1 0\n"
                                          "vpf_open_table \"" +
                                          lib +
                                          "/lht\" \"r+b\" \"\" @t\n"
                                          "apply_header_sets \"XYZ\" @t @cc 1 -1\n"
                                          "apply_header_sets \"lht\" @t @cc 1 -1\n"
                                          "set_lht_column @t \"library_name\" \"other\" 1\n"
                                          "set_lht_column @t \"source_name\" \"Survey\" 1\n"
                                          "vpf_close_table @t\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "  Can not use SET command on table <XYZ>\napply_header_sets -1\napply_header_sets 0"))
      << r.out;
  EXPECT_TRUE(has(r.out, "LHT table exists: discard SET LHT library_name other\nset_lht_column 0")) << r.out;
  const std::string lht = testkit::slurp(dir / "lib/lht");
  EXPECT_NE(lht.find("Road net"), std::string::npos);
  EXPECT_NE(lht.find("Survey"), std::string::npos);
  EXPECT_EQ(lht.find("other"), std::string::npos);
}

// The text table's row setters: a fixed-width text is cut or blank-padded,
// an empty text is null; a three-part line gets the in-memory null as its
// z; a height goes in by the column's number type and not at all into a
// text column.
TEST(ConvRun, TextTableRowSetters) {
  testkit::TempDir dir("conv-run-");
  const testkit::Outcome r =
      conv_run(dir,
               "vpf_open_table \"txt\" \"w+b\" \";Text;-;ID=I,1,P,Row id,-,-,-,:STRING=T,8,N,Text,-,-,-,:"
               "VAR=T,*,N,Text,-,-,-,:SHAPE_LINE=Z,*,N,Line,-,-,-,:HEIGHT=F,1,N,h,-,-,-,:HI=S,1,N,h,-,-,-,:"
               "HR=R,1,N,h,-,-,-,:HT=T,4,N,h,-,-,-,:;\" @t\n"
               "put_text_column @t \"STRING\" \"ABCDEFGHIJK\"\n"
               "put_text_column @t \"STRING\" \"AB\"\n"
               "put_text_column @t \"VAR\" \"AB\"\n"
               "put_text_column @t \"VAR\" \"\"\n"
               "put_coordinates @t \"SHAPE_LINE\" [1 2 3 4]\n"
               "put_height @t \"HEIGHT\" 12.75\n"
               "put_height @t \"HI\" 12.75\n"
               "put_height @t \"HR\" -12.75\n"
               "put_height @t \"HT\" 12.75\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* line :
       {"put_text_column 8 \"ABCDEFGH\"", "put_text_column 8 \"AB      \"", "put_text_column 2 \"AB\"",
        "put_text_column 0 \"\"", "put_coordinates 2 \"1,2,nan 3,4,nan\"", "put_height 1 \"12.75\"",
        "put_height 1 \"12\"", "put_height 1 \"-12.75\"", "put_height 4 \"N/A \""})
    EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
}

// The spatial index's steps by name: boxes binned into cells, the cells
// folded and keyed, the scratch records sorted by key and id, the file
// written and searched.
TEST(ConvRun, SpatialIndexStepsByName) {
  testkit::TempDir dir("conv-run-");
  const testkit::Outcome r = conv_run(dir,
                                      "shellsort [5 3 9 1 4 1]\n"
                                      "fold_bins 2 [3 2 1]\n"
                                      "order_bins 2 [3 2 1]\n"
                                      "recsrt [1 5 2 3 1 2] [7 4] 3\n"
                                      "recsrt [1 5] [7 4] 2\n"
                                      "init_bin_index 3 [0 0 10 10] @b\n"
                                      "bin_add @b [0 0 1 1] 1\n"
                                      "bin_add @b [6 6 9 9] 2\n"
                                      "bin_add @b [0 0 10 10] 3\n"
                                      "bin_write @b 1 \".\"\n"
                                      "free_bin_state @b\n"
                                      "spatial_index_search \"esi\" [0 0 2 2]\n"
                                      "coverage_extent \".\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* line : {"shellsort [1 1 3 4 5 9]", "fold_bins [6 0 0]", "order_bins [2 3 4]", "recsrt 1 [3 2 5]",
                           "recsrt 0 []", "bin_add 1", "spatial_index_search 2 [1 3]", "coverage_extent \"unset\""})
    EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
}
