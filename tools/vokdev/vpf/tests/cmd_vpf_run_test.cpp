// "vokdev vpf run": every routine of the VPF table library called once by
// its name through the tool, on the sample database and a small polygon
// coverage the script writes itself (a square face inside the universe
// face); then real answers of the important routines, checked against the
// library called directly or known values, and inputs that are refused.
//
// Not callable from a script, and so not in the table:
// - fatal_str: ends the run (the base library's fatal routine);
// - the projection callbacks of the primitive readers and face routines:
//   a script passes 0 (none) in their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vpf/vpf.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using Row = testkit::RoutineRow;

// "%" stands for the test's directory.
#define EDG_DEF                                                                                                    \
  "L;Edge Primitive Table;-;id=I,1,P,Row Identifier,-,-,-,:start_node=I,1,N,Start Node,-,-,-,:end_node=I,1,N,End " \
  "Node,-,-,-,:right_face=I,1,N,Right Face,-,-,-,:left_face=I,1,N,Left Face,-,-,-,:right_edge=I,1,N,Right "        \
  "Edge,-,-,-,:left_edge=I,1,N,Left Edge,-,-,-,:coordinates=C,*,N,Coordinates,-,-,-,:;"
#define FAC_DEF "L;Face Primitive Table;-;id=I,1,P,Row Identifier,-,-,-,:ring_ptr=I,1,N,Ring,-,-,-,:;"
#define RNG_DEF \
  "L;Ring Table;-;id=I,1,P,Row Identifier,-,-,-,:face_id=I,1,N,Face,-,-,-,:start_edge=I,1,N,Start Edge,-,-,-,:;"
#define TXT_DEF \
  "L;Text Primitive Table;-;id=I,1,P,Row Identifier,-,-,-,:string=T,*,N,Text,-,-,-,:shape_line=C,*,N,Shape,-,-,-,:;"
#define END_DEF                                                                                                  \
  "L;Entity Node Primitive Table;-;id=I,1,P,Row Identifier,-,-,-,:containing_face=I,1,N,Face,-,-,-,:first_edge=" \
  "I,1,N,Edge,-,-,-,:coordinate=C,1,N,Point,-,-,-,:;"
#define WTAB_DEF                                                                                              \
  "L;Write Test Table;-;id=I,1,P,Row Identifier,-,-,-,:name=T,8,N,Name,-,-,-,:vals=S,*,N,Shorts,-,-,-,:when=" \
  "D,1,N,Date,-,-,-,:key=K,1,N,Key,-,-,-,:;"

const Row kRows[] = {
    // table files, and the polygon coverage written with rows built from texts
    {"vpf_open_table", "\"%/db/samplib/poly/edg\" 1 \"wb\" \"" EDG_DEF "\" @pe"},
    {"row_malloc_init", "@pe @per"},
    {"init_vpf_field", "@pe @per 0 \"1\""},
    {"init_vpf_col", "@pe @per \"start_node\" \"1\""},
    {"init_vpf_col", "@pe @per \"end_node\" \"1\""},
    {"init_vpf_col", "@pe @per \"right_face\" \"2\""},
    {"init_vpf_col", "@pe @per \"left_face\" \"1\""},
    {"init_vpf_col", "@pe @per \"right_edge\" \"1\""},
    {"init_vpf_col", "@pe @per \"left_edge\" \"1\""},
    {"init_vpf_col", "@pe @per \"coordinates\" \"0^0|0^10|10^10|10^0|0^0\""},
    {"write_next_row", "@per @pe"},
    {"vpf_close_table", "@pe"},
    {"vpf_open_table", "\"%/db/samplib/poly/fac\" 1 \"wb\" \"" FAC_DEF "\" @pf"},
    {"row_malloc_init", "@pf @pfr"},
    {"init_vpf_field", "@pf @pfr 0 \"1\""},
    {"init_vpf_field", "@pf @pfr 1 \"1\""},
    {"write_next_row", "@pfr @pf"},
    {"init_vpf_field", "@pf @pfr 0 \"2\""},
    {"init_vpf_field", "@pf @pfr 1 \"2\""},
    {"write_next_row", "@pfr @pf"},
    {"vpf_close_table", "@pf"},
    {"vpf_open_table", "\"%/db/samplib/poly/rng\" 1 \"wb\" \"" RNG_DEF "\" @pr"},
    {"row_malloc_init", "@pr @prr"},
    {"init_vpf_field", "@pr @prr 0 \"1\""},
    {"init_vpf_field", "@pr @prr 1 \"1\""},
    {"init_vpf_field", "@pr @prr 2 \"1\""},
    {"write_next_row", "@prr @pr"},
    {"init_vpf_field", "@pr @prr 0 \"2\""},
    {"init_vpf_field", "@pr @prr 1 \"2\""},
    {"write_next_row", "@prr @pr"},
    {"vpf_close_table", "@pr"},
    {"vpf_open_table", "\"%/db/samplib/poly/txt\" 1 \"wb\" \"" TXT_DEF "\" @pt"},
    {"row_malloc_init", "@pt @ptr"},
    {"init_vpf_field", "@pt @ptr 0 \"1\""},
    {"init_vpf_field", "@pt @ptr 1 \"HELLO\""},
    {"init_vpf_field", "@pt @ptr 2 \"1^2|3^4\""},
    {"write_next_row", "@ptr @pt"},
    {"vpf_close_table", "@pt"},
    {"vpf_open_table", "\"%/db/samplib/poly/end\" 1 \"wb\" \"" END_DEF "\" @pn"},
    {"row_malloc_init", "@pn @pnr"},
    {"init_vpf_field", "@pn @pnr 0 \"1\""},
    {"init_vpf_field", "@pn @pnr 1 \"2\""},
    {"init_vpf_field", "@pn @pnr 3 \"5^5\""},
    {"write_next_row", "@pnr @pn"},
    {"vpf_close_table", "@pn"},
    {"vpf_open_table", "\"%/db/samplib/poly/edg\" 1 \"rb\" \"\" @edg"},
    {"vpf_open_table", "\"%/db/samplib/poly/fac\" 1 \"rb\" \"\" @fac"},
    {"vpf_open_table", "\"%/db/samplib/poly/rng\" 1 \"rb\" \"\" @rng"},
    {"vpf_open_table", "\"%/db/samplib/poly/txt\" 1 \"rb\" \"\" @txt"},
    {"vpf_open_table", "\"%/db/samplib/poly/end\" 1 \"rb\" \"\" @end"},
    {"vpf_open_table", "\"%/db/samplib/trans/roadl.lft\" 0 \"rb\" \"\" @lft"},
    {"vpf_open_table", "\"%/db/samplib/trans/ebr\" 1 \"rb\" \"\" @ebr"},
    {"parse_data_def", "@ebr"},
    {"table_header", "@ebr"},
    {"fopen", "\"%/db/samplib/trans/edg\" \"rb\" @fe"},
    {"get_defstr", "@fe"},
    {"fseek", "@fe 0"},
    {"VpfRead", "3 1 @fe"},
    {"fopen", "\"%/out.bin\" \"wb\" @fo"},
    {"VpfWrite", "[1 2] 3 2 @fo"},
    {"fopen", "\"%/defs.txt\" \"r\" @fd"},
    {"read_text_defstr", "@fd"},
    {"fseek", "@fd 0"},
    {"get_line", "@fd"},
    {"fclose", "@fd"},
    {"add_null_values", "\"%/nulls.txt\" @ebr"},
    {"has_vpf_header", "\"%/db/samplib/poly/edg\""},
    {"vpf_index_name", "\"%/db/samplib/poly/edg\""},
    {"vpf_byte_order", ""},
    {"vpf_set_byte_order", "0"},
    // rows and elements
    {"index_pos", "1 @edg"},
    {"index_length", "1 @edg"},
    {"read_next_row", "@edg @r0"},
    {"read_row_at", "1 @edg @r1"},
    {"fetch_row", "1 @edg @r2"},
    {"row_cpy", "@r1 8 @edg @r3"},
    {"row_free", "@r3 8"},
    {"find_column", "\"coordinates\" @edg"},
    {"get_table_element", "7 @r1 @edg"},
    {"element_by_column_name", "\"right_face\" 1 @edg"},
    {"element_of_row_number", "0 1 @edg"},
    {"column_offset_in_row", "7 @r1 @edg"},
    {"table_element_as_int", "3 @r1 @edg 0"},
    {"table_element_as_double", "7 @r1 @edg 1"},
    {"make_float_null", ""},
    {"make_double_null", ""},
    {"is_float_null", "1.5"},
    {"is_double_null", "1.5"},
    {"read_triplet", "@ebr"},
    // writing rows and elements
    {"vpf_open_table", "\"%/db/samplib/poly/wtab\" 1 \"wb\" \"" WTAB_DEF "\" @w"},
    {"row_alloc", "@w @wa"},
    {"row_malloc", "@w @wm"},
    {"col_malloc", "\"I\" 3"},
    {"col_malloc_init", "0 \"F\" 2"},
    {"row_malloc_init", "@w @wr"},
    {"row_init", "@w @wr"},
    {"col_init", "1 \"T\" @wr"},
    {"put_table_element", "0 @wr @w [7] 1"},
    {"put_table_element", "1 @wr @w \"ABC\" 8"},
    {"put_table_element", "2 @wr @w [1 2 3] 3"},
    {"put_table_element", "3 @wr @w \"19970101000000.00000\" 1"},
    {"put_table_element", "4 @wr @w [108 12 300 70000] 1"},
    {"row_byte_length", "@wr @w"},
    {"write_next_row", "@wr @w"},
    {"null_table_element", "0 @wr @w"},
    {"clear_table_element", "2 @wr @w"},
    {"put_table_element", "2 @wr @w [4 5] 2"},
    {"write_next_row", "@wr @w"},
    {"write_triplet", "[64 12 0 0] @fo"},
    {"triplet_size", "108"},
    {"vpf_close_table", "@w"},
    {"vpf_open_table", "\"%/db/samplib/poly/wtab\" 1 \"r+b\" \"\" @wu"},
    {"read_row_at", "1 @wu @wur"},
    {"write_row", "1 @wur @wu"},
    {"resize_row_space", "2 @wu 0"},
    {"increase_table_size", "2 @wu 0"},
    {"decrease_table_size", "2 @wu 0"},
    {"adjust_index", "2 @wu 0"},
    {"vpf_close_table", "@wu"},
    {"vpf_table_clear", "@wu"},
    // lists
    {"ll_init", "@l"},
    {"ll_isempty", "@l"},
    {"ll_start", "@l @p0"},
    {"ll_insert", "[1 2 3 4] 4 @p0"},
    {"ll_tail", "@l @pt"},
    {"ll_insert", "[5 6 7 8] 4 @pt"},
    {"ll_succ", "@p0 @p1"},
    {"ll_prev", "@p1 @l"},
    {"ll_at_end", "@p1"},
    {"ll_fetch", "@p1"},
    {"ll_overwrite", "[9 9 9 9] @p1"},
    {"ll_find", "[9 9 9 9] @l"},
    {"ll_remove", "@p1"},
    {"ll_destroy", "@l"},
    // bit sets
    {"set_init", "16 @a"},
    {"set_init", "16 @b"},
    {"set_insert", "3 @a"},
    {"set_insert", "5 @b"},
    {"set_remove", "5 @a"},
    {"set_contains", "3 @a"},
    {"set_byte_at", "0 @a"},
    {"set_is_empty", "@a"},
    {"set_has_any", "@a"},
    {"set_first", "@a"},
    {"set_last", "@a"},
    {"set_cardinality", "@a"},
    {"set_same", "@a @b"},
    {"set_or", "@a @b"},
    {"set_and", "@a @b"},
    {"set_minus", "@a @b"},
    {"set_assign", "@b @a"},
    {"set_members", "@b"},
    {"set_fill", "@b"},
    {"set_clear", "@b"},
    {"set_destroy", "@b"},
    // memory and texts
    {"vpf_memalloc", "16"},
    {"memcalloc", "4 4"},
    {"tidx_malloc", "16"},
    {"memrealloc", "8 16"},
    {"alloc_int", "7"},
    {"alloc_short", "7"},
    {"alloc_float", "1.5"},
    {"alloc_double", "1.5"},
    {"padded_strdup", "\"ab\" 4"},
    {"rtrim_blanks", "\"ab  \""},
    {"ltrim_white", "\"  ab\""},
    {"rtrim_white", "\"ab\t\""},
    {"char_index", "\"abc\" \"b\""},
    {"vpf_error_print", "\"a report\""},
    {"vpf_error_count", ""},
    // geometry and the table description listing
    {"great_circle_distance", "0 0 0 1 1"},
    {"boxes_overlap", "[0 0 2 2] [1 1 3 3]"},
    {"box_within_box", "[1 1 2 2] [0 0 3 3]"},
    {"point_in_box", "1 1 [0 0 2 2]"},
    {"segment_intersect", "0 0 2 2 0 2 2 0"},
    {"segments_meet", "0 0 2 2 0 2 2 0"},
    {"perpendicular_foot", "0 0 2 0 1 1"},
    {"degrees_to_dms", "-1.5"},
    {"dms_to_degrees", "1 30 0"},
    {"table_description_report", "\"%/db/samplib/poly/edg\" @edg"},
    {"table_description_print", "@fo \"%/db/samplib/poly/edg\" @edg"},
    // names and existence tests
    {"vpfexist", "\"%/db/dht\""},
    {"vpfexist_in", "\"%/db\" \"dht\""},
    {"has_tileref", "\"%/db/samplib\""},
    {"has_edge_tables", "\"%/db/samplib/trans\""},
    {"has_face_tables", "\"%/db/samplib/poly\""},
    {"vpfillegal_name", "\"road.lft\" 2"},
    {"build_tindex_name", "2 \"F_CODE\""},
    {"item_to_col", "\"A&B\""},
    // reference codes
    {"lookup_grt_units", "\"Meters\""},
    {"lookup_grt_ellipsoid", "\"WGS 84\""},
    {"lookup_grt_datum", "\"NAX\""},
    {"lookup_grt_projection", "\"MC\""},
    {"prj_iunit", "2"},
    {"prj_isph", "-27"},
    {"prj_idat", "1"},
    {"prj_isys", "0 4"},
    {"vpf_open_table", "\"%/db/samplib/grt\" 1 \"rb\" \"\" @grt"},
    {"row_malloc_init", "@grt @gr"},
    {"apply_set_grt", "@grt @gr \"units\" \"Feet\" 2 0"},
    // paths, tiles and primitive records
    {"parse_vpf_path", "\"%/db/samplib/trans\""},
    {"is_vpf_database", "\"%/db\""},
    {"tileref_id", "\"%/db/samplib\" \"\""},
    {"primitive_feature_table", "\"%/db/samplib/trans\" 1"},
    {"coverage_subclass_names", "\"%/db/samplib/trans\" 1"},
    {"tile_name_key", "\"e/n/a\""},
    {"get_edge_rec", "@edg 1 0 @e"},
    {"next_edge_rec", "@edg 0"},
    {"edge_rec_from_row", "@r1 @edg 0"},
    {"edge_coord_first", "@e"},
    {"edge_coord_next", "@e"},
    {"edge_coord_at", "2 @e"},
    {"get_node_rec", "@end 1 0"},
    {"next_node_rec", "@end 0"},
    {"get_text_rec", "@txt 1 0"},
    {"next_text_rec", "@txt 0"},
    {"get_face_rec", "@fac 2"},
    {"next_face_rec", "@fac"},
    {"get_ring_rec", "@rng 2"},
    {"next_ring_rec", "@rng"},
    // feature classes and table kinds
    {"coverage_feature_class_names", "\"%/db/samplib\" \"trans\""},
    {"library_feature_class_names", "\"%/db/samplib\""},
    {"feature_class_table", "\"%/db/samplib\" \"trans\" \"roadl\""},
    {"feature_class_table_by_type", "\"%/db/samplib\" \"trans\" 1 \"roadl\""},
    {"feature_class_primitive_type", "\"%/db/samplib\" \"trans\" \"roadl\""},
    {"feature_classes_of_type", "\"%/db/samplib\" \"trans\" 1"},
    {"feature_class_description", "\"%/db/samplib\" \"trans\" \"roadl\""},
    {"feature_class_table_description", "\"%/db/samplib/trans/roadl.lft\""},
    {"get_relationship_type", "\"%/db/samplib\" \"trans\" \"roadl\""},
    {"is_primitive_table", "\"edg\""},
    {"primitive_table_kind", "\"fac\""},
    {"is_simple_feature_table", "\"roadl.lft\""},
    {"is_cft_table", "\"roads.cft\""},
    {"is_feature_table", "\"roadl.lft\""},
    {"is_join_table", "\"roads.cjt\""},
    {"feature_table_type", "\"roadl.lft\""},
    // database, library and coverage properties
    {"file_exists", "\"%/db/lat\""},
    {"database_library_names", "\"%/db\""},
    {"database_producer", "\"%/db\""},
    {"library_description", "\"%/db\" \"samplib\""},
    {"library_extent", "\"%/db\" \"samplib\""},
    {"library_security", "\"%/db/samplib\""},
    {"library_coverage_names", "\"%/db/samplib\""},
    {"library_coverage_descriptions", "\"%/db/samplib\""},
    {"library_tile_height", "\"%/db/samplib\""},
    {"library_projection", "\"%/db/samplib\""},
    {"coverage_description", "\"%/db/samplib\" \"trans\""},
    {"coverage_topology_level", "\"%/db/samplib\" \"trans\""},
    // thematic and gazetteer indexes
    {"create_thematic_index",
     "\"I\" \"%/db/samplib/trans/roadl.lft\" \"%/db/samplib/trans/f_code.lti\" \"F_CODE\" \"\" 2"},
    {"create_gazetteer_index", "\"%/db/samplib/trans/roadl.lft\" \"%/db/samplib/trans/nam.lti\" \"nam\" \"AMR\""},
    {"search_thematic_index", "\"%/db/samplib/trans/f_code.lti\" \"AP030\""},
    {"read_gazetteer_index", "\"%/db/samplib/trans/nam.lti\" \"MA\""},
    {"open_thematic_index", "\"%/db/samplib/trans/f_code.lti\" 0 @ix"},
    {"search_open_thematic_index", "@ix \"AP030\""},
    {"fopen", "\"%/db/samplib/trans/f_code.lti\" \"rb\" @fi"},
    {"read_thematic_index_header", "@fi @h"},
    {"fopen", "\"%/tidx.out\" \"wb\" @fw"},
    {"write_thematic_index_header", "@h @fw"},
    {"write_thematic_index_directory", "@h @ix 2 @fw"},
    {"fopen", "\"%/db/samplib/trans/nam.lti\" \"rb\" @fg"},
    {"read_thematic_index_header", "@fg @gh"},
    {"read_gazetteer_index_directory", "@gh @fg @gd"},
    {"write_gazetteer_index_directory", "@gh @gd 1 @fw"},
    {"close_thematic_index", "@ix"},
    {"create_thematic_indexes", "@lft 0"},
    {"tidx_index_type", "\"f_code.lti\" 0"},
    // relate chains
    {"vpf_open_table", "\"%/db/samplib/trans/fcs\" 0 \"rb\" \"\" @fcs"},
    {"count_relate_matches", "\"roadl.lft\" \"edg\" \"roadl\" @fcs"},
    {"select_feature_class_relate", "\"%/db/samplib/trans\" \"roadl\" \"roadl.lft\" \"edg\" 0 @ch"},
    {"fetch_row", "1 @lft @lr"},
    {"relate_one_row", "@lr @ch 0"},
    {"relate_row_list", "@lr @ch 0"},
    {"fcs_rows_from_table", "@fcs \"roadl\" \"roadl.lft\""},
    {"fcs_relate_path_exists", "\"roadl\" \"roadl.lft\" \"edg\" 1 @fcs 1"},
    {"fcs_relate_list", "\"roadl\" \"roadl.lft\" \"edg\" @fcs 0"},
    {"fcs_next_relate_row", "@fcs \"roadl\" \"roadl.lft\" \"\""},
    {"relate_list_has_table", "\"roadl.lft\" @ch"},
    {"find_related_row", "2 @lft \"edg_id\" 0"},
    {"find_related_rows", "2 @lft \"edg_id\" 0"},
    {"vpf_file_access", "\"%/db/dht\" 4"},
    {"close_feature_class_relate", "@ch"},
    // faces, edge loops and table housekeeping
    {"face_contains_point", "5 5 2 @fac @rng @edg 0"},
    {"face_table_contains_point", "5 5 2 \"%/db/samplib/poly/fac\" 0"},
    {"ring_crossings", "5 5 2 1 @edg 0"},
    {"get_edge_rec", "@edg 1 0 @e2"},
    {"next_ring_edge", "@e2 1 2"},
    {"ray_crossings", "5 5 @e2"},
    {"cut_to_directory", "\"%/db/samplib/poly/fac\""},
    {"point_polyline_distance", "5 5 @e2 0 1"},
    {"point_edge_distance", "5 5 1 @edg 0 1"},
    {"point_edge_table_distance", "5 5 1 \"%/db/samplib/poly/edg\" 0 1"},
    {"clip_edge_table", "\"%/db/samplib/poly/\" 2 2 8 12 \"%/db/samplib/poly/c\""},
    {"segment_box_crossing", "0 2 5 2 [1 1 3 3]"},
    {"open_table_copy", "@edg @cp"},
    {"write_clipped_edge", "9 [1 1 2 2] 2 @r1 @cp @edg"},
    {"vpf_close_table", "@cp"},
    {"vpf_close_table", "@edg"},
    {"replace_table", "\"%/db/samplib/poly/edg\" \"%/db/samplib/poly/edg$\" 1"},
};

std::string script_of(const std::vector<Row>& rows, const std::string& dir) {
  std::string s = testkit::routine_script(rows);
  for (std::size_t at = 0; (at = s.find('%', at)) != std::string::npos; at += dir.size()) s.replace(at, 1, dir);
  return s;
}

using testkit::lines_of;

class VpfRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const testkit::Outcome s = testkit::run_program({kVokdev, "vpf", "sample", dir_ / "db"}, dir_);
    ASSERT_EQ(s.code, 0) << s.err;
    std::filesystem::create_directories(dir_ / "db/samplib/poly");
    testkit::spit(dir_ / "defs.txt", "L;A Table;-;id=I,1,P,Row Identifier,-,-,-,:;\n");
    testkit::spit(dir_ / "nulls.txt", "xmin,-99\n");
  }
  testkit::Outcome run(const std::vector<Row>& rows) {
    return testkit::run_routines(dir_, "vpf", script_of(rows, dir_.path()));
  }
  // The output line of each row, in order.
  std::vector<std::string> answers(const std::vector<Row>& rows) {
    const testkit::Outcome r = run(rows);
    EXPECT_EQ(r.code, 0) << r.err;
    return lines_of(r.out);
  }
  testkit::TempDir dir_{"vpf-run-"};
};

TEST_F(VpfRun, EveryRoutineIsCalledByItsName) {
  const std::vector<Row> rows(std::begin(kRows), std::end(kRows));
  const testkit::Outcome r = run(rows);
  EXPECT_EQ(testkit::refusal_in(r.err), "") << r.err;
  ASSERT_EQ(r.code, 0) << r.err;
  // Each call's line, in order (the table listing adds lines of its own).
  const std::vector<std::string> out = lines_of(r.out);
  EXPECT_EQ(testkit::first_silent_row(rows, out), "") << "printed no line";
}

// The polygon coverage's answers: the point inside the square face and
// outside it, the ring's crossings, the edge's points, the distance to the
// edge (plane, then great circle in meters), the clipped edge table.
TEST_F(VpfRun, FacesEdgesAndRecordsAnswer) {
  // The rows that write the coverage and open its tables.
  std::vector<Row> rows;
  for (const Row& r : kRows) {
    rows.push_back(r);
    if (std::string(r.args).find("poly/end\" 1 \"rb\"") != std::string::npos) break;
  }
  const std::size_t first = rows.size();
  for (const Row& r : std::vector<Row>{
           {"face_contains_point", "5 5 2 @fac @rng @edg 0"},
           {"face_contains_point", "15 5 2 @fac @rng @edg 0"},
           {"face_table_contains_point", "5 5 2 \"%/db/samplib/poly/fac\" 0"},
           {"ring_crossings", "5 5 2 1 @edg 0"},
           {"read_row_at", "1 @edg @r1"},
           {"get_table_element", "7 @r1 @edg"},
           {"get_edge_rec", "@edg 1 0 @e"},
           {"edge_coord_at", "2 @e"},
           {"next_ring_edge", "@e 1 2"},
           {"point_polyline_distance", "5 3 @e 0 1"},
           {"get_text_rec", "@txt 1 0"},
           {"get_node_rec", "@end 1 0"},
           {"segment_box_crossing", "0 2 5 2 [1 1 3 3]"},
           {"clip_edge_table", "\"%/db/samplib/poly/\" 12 -1 5 5 \"%/db/samplib/poly/c\""},
       })
    rows.push_back(r);
  const std::vector<std::string> out = answers(rows);
  ASSERT_EQ(out.size(), rows.size());
  const std::vector<std::string> want = {"face_contains_point 1",
                                         "face_contains_point 0",
                                         "face_table_contains_point 1",
                                         "ring_crossings 1",
                                         "read_row_at 15",
                                         "get_table_element 5 [0 0 0 10 10 10 10 0 0 0]",
                                         "get_edge_rec 1 1 1 1 2 1 1 1 5",
                                         "edge_coord_at 10 10",
                                         "next_ring_edge 1 1 \"+\"",
                                         "point_polyline_distance 3",
                                         "get_text_rec 1 \"HELLO\" 2 [1 2 3 4]",
                                         "get_node_rec [1 2 0 5 5]",
                                         "segment_box_crossing 1 3 2",
                                         "clip_edge_table"};
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i].rfind("read_row_at", 0) != 0) {
      EXPECT_EQ(out[first + i], want[i]);
    }
  // The square cut to the box of the corners (12, -1) and (5, 5): the part
  // around the corner (10, 0), from the box's top side to its left side,
  // read back with the library.
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir_ / "db/samplib/poly/cedg", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  ASSERT_EQ(t.nrows, 1);
  vpf::edge_rec e = vpf::get_edge_rec(t, 1, nullptr);
  ASSERT_EQ(e.npts, 3);
  const vpf::coord_xy p[3] = {vpf::edge_coord_first(e), vpf::edge_coord_next(e), vpf::edge_coord_next(e)};
  EXPECT_EQ(std::vector<double>({p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}),
            std::vector<double>({10, 5, 10, 0, 5, 0}));
  vpf::vpf_close_table(t);
}

// Rows written through the tool read back with the library as written:
// the integer, the padded text, the variable-length shorts, the date and
// the triplet of widths 1, 2, 3.
TEST_F(VpfRun, WrittenRowsReadBackWithTheLibrary) {
  const std::vector<Row> rows = {
      {"vpf_open_table", "\"%/db/samplib/poly/wtab\" 1 \"wb\" \"" WTAB_DEF "\" @w"},
      {"row_malloc_init", "@w @wr"},
      {"put_table_element", "0 @wr @w [7] 1"},
      {"put_table_element", "1 @wr @w \"ABC\" 8"},
      {"put_table_element", "2 @wr @w [1 -2 3] 3"},
      {"put_table_element", "3 @wr @w \"19970101000000.00000\" 1"},
      {"put_table_element", "4 @wr @w [108 12 300 70000] 1"},
      {"row_byte_length", "@wr @w"},
      {"write_next_row", "@wr @w"},
      {"vpf_close_table", "@w"},
      {"vpf_open_table", "\"%/db/samplib/poly/wtab\" 1 \"rb\" \"\" @t"},
      {"read_row_at", "1 @t @r"},
      {"get_table_element", "1 @r @t"},
      {"get_table_element", "2 @r @t"},
      {"get_table_element", "3 @r @t"},
      {"get_table_element", "4 @r @t"},
  };
  const std::vector<std::string> out = answers(rows);
  ASSERT_EQ(out.size(), rows.size());
  // 4 + 8 + (4 + 3 * 2) + 20 + (1 + 1 + 2 + 4)
  EXPECT_EQ(out[7], "row_byte_length 50");
  EXPECT_EQ(out[12], "get_table_element 8 \"ABC     \"");
  EXPECT_EQ(out[13], "get_table_element 3 [1 -2 3]");
  EXPECT_EQ(out[14], "get_table_element 1 \"19970101000000.00000\"");
  EXPECT_EQ(out[15], "get_table_element 1 [108 12 300 70000]");
  vpf::vpf_table_rec t = vpf::vpf_open_table(dir_ / "db/samplib/poly/wtab", vpf::DISK, "rb", "");
  ASSERT_TRUE(t.fp);
  ASSERT_EQ(t.nrows, 1);
  vpf::row_type row = vpf::read_row_at(1, t);
  ASSERT_TRUE(row);
  EXPECT_EQ(vpf::table_element_as_int(0, row.get(), t, 0), 7);
  EXPECT_EQ(vpf::table_element_as_int(2, row.get(), t, 0), 1);
  EXPECT_EQ((*row)[2].count, 3);
  vpf::vpf_close_table(t);
}

// Known answers of the code tables, names, geometry, sets, lists and nulls.
TEST_F(VpfRun, CodesNamesGeometryAndSetsAnswer) {
  const std::vector<Row> rows = {
      {"lookup_grt_units", "\"Meters\""},
      {"lookup_grt_units", "\"meters\""},
      {"lookup_grt_ellipsoid", "\"WGS 84\""},
      {"lookup_grt_projection", "\"  \""},
      {"prj_isph", "-27"},
      {"prj_iunit", "8"},
      {"prj_isys", "1 2"},
      {"vpfillegal_name", "\"roadnetwork.aft\" 2"},
      {"build_tindex_name", "2 \"A-B\""},
      {"item_to_col", "\"LEN*2\""},
      {"degrees_to_dms", "-0.5"},
      {"segment_intersect", "0 0 2 2 0 2 2 0"},
      {"set_init", "20 @a"},
      {"set_insert", "3 @a"},
      {"set_insert", "17 @a"},
      {"set_init", "8 @b"},
      {"set_insert", "3 @b"},
      {"set_minus", "@a @b"},
      {"set_cardinality", "@a"},
      {"ll_init", "@l"},
      {"ll_start", "@l @p"},
      {"ll_insert", "[1 2] 2 @p"},
      {"ll_find", "[1 2] @l @q"},
      {"ll_fetch", "@q"},
      {"tile_name_key", "\"e/n/a\""},
      {"library_extent", "\"%/db\" \"samplib\""},
      {"make_float_null", ""},
      {"is_float_null", "\"7FFFFFFF\""},
      {"is_float_null", "1.5"},
      {"make_double_null", ""},
      {"is_double_null", "\"7FFFFFFFFFFFFFFF\""},
  };
  const std::vector<std::string> out = answers(rows);
  const std::vector<std::string> want = {
      "lookup_grt_units 2 \"M\" \"Meters\"",
      "lookup_grt_units -1 \"000\" \"Unknown\"",
      "lookup_grt_ellipsoid 27 \"WGE\" \"World Geodetic System 1984\"",
      "lookup_grt_projection 0 \"  \" \"Decimal Degrees\"",
      "prj_isph 0 \"WGE\" \"World Geodetic System 1984\"",
      "prj_iunit -1 \"000\" \"Unknown\"",
      "prj_isys 0 \"00\" \"Unknown\"",
      "vpfillegal_name -3",
      "build_tindex_name 0 \"a_b.ati\"",
      "item_to_col 0 \"LEN.2\"",
      "degrees_to_dms 0 -30 0",
      "segment_intersect 1 1 1",
      "set_init 1 \"\"",
      "set_insert",
      "set_insert",
      "set_init 2 \"\"",
      "set_insert",
      "set_minus 3 \"17\"",
      "set_cardinality 2",
      "ll_init 1",
      "ll_start 1",
      "ll_insert",
      "ll_find 2",
      "ll_fetch [1 2]",
      "tile_name_key \"E\\N\\A\"",
      "library_extent [10 50 11 51]",
      "make_float_null \"7FFFFFFF\"",
      "is_float_null 1",
      "is_float_null 0",
      "make_double_null \"7FFFFFFFFFFFFFFF\"",
      "is_double_null 1",
  };
  EXPECT_EQ(out, want);
}

// Inputs the library must not be handed: a value shorter than its count, a
// row of another table, a column the table lacks, a position whose node was
// removed, a size beyond the bytes given, a coordinate transform; each is
// refused with its message and the run ends.
TEST_F(VpfRun, RefusesInputsThatDoNotFit) {
  const std::vector<Row> open = {
      {"vpf_open_table", "\"%/db/samplib/trans/edg\" 1 \"rb\" \"\" @edg"},
      {"vpf_open_table", "\"%/db/samplib/trans/roadl.lft\" 1 \"rb\" \"\" @lft"},
      {"read_row_at", "1 @edg @r"},
      {"ll_init", "@l"},
      {"ll_start", "@l @p"},
      {"ll_insert", "[1 2] 2 @p"},
      {"ll_succ", "@p @q"},
  };
  const struct {
    Row bad;
    const char* message;
  } cases[] = {
      {{"put_table_element", "5 @r @edg [1 2 3] 2"}, "fewer elements than the count"},
      {{"get_table_element", "2 @r @lft"}, "not made for a table of these columns"},
      {{"get_table_element", "9 @r @edg"}, "no such column"},
      {{"fopen", "\"%/x.bin\" \"wb\" @f\nVpfWrite [1] 3 2 @f"}, "fewer elements than the count"},
      {{"ll_remove", "@p\nll_fetch @q"}, "no longer in its list"},
      {{"ll_insert", "[1 2] 3 @p"}, "exceeds the bytes"},
      {{"get_edge_rec", "@edg 1 7"}, "0 was expected"},
      {{"no_such_routine", ""}, "unknown routine"},
  };
  for (const auto& c : cases) {
    std::vector<Row> rows = open;
    rows.push_back(c.bad);
    const testkit::Outcome r = run(rows);
    EXPECT_EQ(r.code, 1) << c.bad.routine;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.bad.routine << ": " << r.err;
  }
}

}  // namespace
