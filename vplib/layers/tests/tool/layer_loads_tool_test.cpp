// The layer tool's loads, search-shape operations and shape-file writer by
// their names, run as a program over the parcels and wells coverages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../coverage_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

namespace {

// Parcels with a node table, and two wells.
const std::string kCoverages = R"(workspace ws
coverage ws/parcels precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kParcelRings + layertest::kParcelOwners +
                               R"(  table nat
    rec ARC#=1 PARCELS#=1 PARCELS-ID=1
coverage ws/wells precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kWellLabels;

struct ToolRun {
  int code = 0;
  std::vector<std::string> lines;  // the routines' lines
  std::string err;
};

ToolRun run(const testkit::TempDir& d, const std::string& script) {
  testkit::spit(d / "script", script);
  const auto r = testkit::run_program({testkit::vokdev(), "lyr", d / "script"}, d);
  ToolRun out{r.code, {}, r.err};
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) out.lines.push_back(l);
  return out;
}

// Every line of `want` begins a line of `got`, in order.
void expect_in_order(const std::vector<std::string>& got, const std::vector<std::string>& want, const ToolRun& r) {
  std::size_t at = 0;
  for (const std::string& w : want) {
    while (at < got.size() && got[at].rfind(w, 0) != 0) ++at;
    ASSERT_LT(at, got.size()) << "no line " << w << "\n" << r.err;
    ++at;
  }
}

// The script's opening: the polygon layer P written into a shape file, the
// shape-file layer S over it, and the coverage channels the loads read.
std::string opening(const vmfix::TempWorkspace& w, const testkit::TempDir& d) {
  const std::string cov = w / "ws/parcels";
  return "lyr_create \"P\" 4 \"" + cov + "\" \"\" \"polygon\"\n" + "lyr_write_shapefile \"P\" \"" + (d / "par") +
         "\" 1 \"OWNER\"\n" + "lyr_create \"S\" 2 \"" + (d / "par") + "\" \"\" \"polygon\"\n" + "meroatC \"" + cov +
         "\" 3 @pat @records\n" + "meroatC \"" + cov + "\" 4 @nat @nodes\n" + "palopnC \"" + cov + "\" @pal\n" +
         "arcopnC \"" + cov + "\" @arc\n" + "ticopnC \"" + cov + "\" @tic\n" + "labopnC \"" + (w / "ws/wells") +
         "\" @lab\n";
}

}  // namespace

// Every load of the source drivers, the search-shape operations and the
// shape-file writer, once each by its name: none unknown, none refused for
// its arguments, each prints its line.
TEST(LayerLoads, EveryRoutineByItsName) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const std::vector<std::string> calls = {
      "load_open \"S\" 1",
      "load_columns @pat 1 \"OWNER\" \"OWNER\"",
      "load_attributes @pat 2",
      "load_polygon @pal @arc 2",
      "load_shape [0 0 0 5 5 5 0 0]",
      "load_line @arc 5",
      "load_ring_list 0 0 @arc",
      "load_node @nat @arc 1",
      "load_tic @tic 1",
      "load_point @lab 1",
      "load_close",
      "shape_alloc_points \"POINT (1 1)\" 3",
      "shape_free \"LINESTRING (0 0, 1 1)\"",
      "shape_bounds \"LINESTRING (0 0, 5 7)\"",
      "shape_make 3 3 [0 0 10 0 10 10]",
      "shape_copy \"POINT (1 2)\"",
      "shape_reverse \"POLYGON ((0 0, 10 0, 10 10, 0 0))\"",
      "shape_reorient_rings \"POLYGON ((0 0, 10 0, 10 10, 0 0))\"",
      "shape_buffer \"POINT (0 0)\" 1 0.001",
      "shape_points \"LINESTRING (0 0, 5 7)\" 2",
      "shape_relate \"POINT (5 5)\" \"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))\" 13 0 1",
      "lyr_write_shapefile \"P\" \"" + (d / "copy") + "\" 0 \"\"",
  };
  std::string script = opening(w, d);
  for (const std::string& c : calls) script += c + "\n";
  const ToolRun r = run(d, script);
  EXPECT_EQ(r.err.find("was expected"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("too "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("unknown call"), std::string::npos) << r.err;
  std::vector<std::string> names;
  for (const std::string& c : calls)
    names.push_back(c.substr(0, c.find(' ')) + (c.find(' ') == std::string::npos ? "" : " "));
  expect_in_order(r.lines, names, r);
}

// The loads write into the shape file: polygon 2 with its hole and smith's
// attributes, then a triangle with jones's, and the ring of arc 5 as a
// polygon; a scan of the file finds them after the two it was written with.
TEST(LayerLoads, LoadsAddFeaturesToTheShapeFile) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  const ToolRun r = run(d, opening(w, d) +
                               "load_open \"S\" 1\nload_columns @pat 1 \"OWNER\" \"OWNER\"\nload_attributes @pat 2\n"
                               "load_polygon @pal @arc 2\nload_attributes @pat 3\nload_shape [0 0 0 5 5 5 0 0]\n"
                               "load_line @arc 5\nload_close\n"
                               "lyr_create \"T\" 2 \"" +
                               (d / "par") +
                               "\" \"\" \"polygon\"\n"
                               "lyr_search_open \"T\" \"OWNER\" @r @ix\nlyr_search_first @ix\nlyr_search_next @ix\n"
                               "lyr_search_next @ix\nlyr_search_get @ix \"OWNER\"\nlyr_search_shape @ix\n"
                               "lyr_search_next @ix\nlyr_search_get @ix \"OWNER\"\nlyr_search_shape @ix\n"
                               "lyr_search_next @ix\nlyr_search_shape @ix\nlyr_search_next @ix\n");
  EXPECT_EQ(r.code, 0) << r.err;
  expect_in_order(
      r.lines,
      {"lyr_write_shapefile 0", "lyr_create 0", "load_open 0", "load_columns 0", "load_attributes 0",
       "load_polygon 0 0", "load_attributes 0", "load_shape 0 0", "load_line 0 0", "load_close 0",
       "lyr_search_next 0 3", "lyr_search_get 0 5 0 \"smith",
       "lyr_search_shape 0 \"POLYGON ((0 0,0 100,100 100,100 0,0 0),(40 40,40 60,60 60,60 40,40 40))\"",
       "lyr_search_next 0 4", "lyr_search_get 0 5 0 \"jones", "lyr_search_shape 0 \"POLYGON ((0 0,0 5,5 5,0 0))\"",
       "lyr_search_next 0 5", "lyr_search_shape 0 \"POLYGON ((40 40,60 40,60 60,40 60,40 40))\"", "lyr_search_next 1"},
      r);
}

// The search-shape operations' answers, and counts beyond their lists
// refused.
TEST(LayerLoads, ShapeOperationsAnswer) {
  testkit::TempDir d;
  const ToolRun r = run(d,
                        "shape_make 3 3 [0 0 10 0 10 10]\nshape_make 4 3 [0 0 1 1 2 2]\n"
                        "shape_bounds \"LINESTRING (0 0, 5 7, -2 3)\"\nshape_points \"LINESTRING (0 0, 5 7)\" 1\n"
                        "shape_points \"LINESTRING (0 0, 5 7)\" 2\n"
                        "shape_relate \"POINT (5 5)\" \"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))\" 13 0 1\n"
                        "shape_relate \"POINT (50 5)\" \"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))\" 13 0 1\n"
                        "shape_relate \"POINT (50 5)\" \"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))\" 13 0 0\n"
                        "shape_reverse \"POLYGON ((0 0, 10 0, 10 10, 0 0))\"\nshape_alloc_points \"POINT (1 1)\" 3\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "shape_make \"POLYGON ((0 0,10 0,10 10,0 0))\"",
                         "shape_make \"\"",
                         "shape_bounds 0 [-2 0 5 7 0 0 0 0]",
                         "shape_points 1 0 0 []",
                         "shape_points 0 2 2 [0 0 5 7]",
                         "shape_relate 1",
                         "shape_relate 0",
                         "shape_relate 1",
                         "shape_reverse 0 \"POLYGON ((0 0,10 10,10 0,0 0))\"",
                         "shape_alloc_points 0 3",
                     }));
  for (const char* bad : {"shape_make 2 3 [0 0 1 1]\n", "lyr_write_shapefile \"P\" \"x\" 2 \"A\"\n",
                          "load_columns 1 2 \"A\" \"B\"\n", "load_shape [0 0 1]\n"}) {
    const ToolRun b = run(d, bad);
    EXPECT_EQ(b.code, 1) << bad;
    EXPECT_NE(b.err.find("vokdev lyr: "), std::string::npos) << bad << b.err;
    EXPECT_EQ(b.err.find("unknown call"), std::string::npos) << bad << b.err;
  }
}
