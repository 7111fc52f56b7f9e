// The faces that hold a coverage's entity nodes: each node gets the first
// face (from face 2 up) whose rectangle and rings hold it, else the universe
// face; missing tables and columns end the step with their report.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "prim_fixture.hpp"
#include "primitive_tables.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using primfix::column;
using primfix::coverage_spec;
using primfix::header;

std::vector<std::int32_t> containing_faces(const std::string& dir) {
  std::vector<std::int32_t> faces;
  vpf::table_handle t = vpf::vpf_open_table(dir + "/end", vpf::DISK, "rb", "");
  const int c = vpf::find_column("CONTAINING_FACE", t);
  for (std::int32_t r = 1; c >= 0 && r <= t.nrows; ++r)
    if (vpf::row_type row = vpf::read_row_at(r, t)) faces.push_back(vpf::table_element_as_int(c, row.get(), t, 0));
  return faces;
}

TEST(ContainingFaces, EachNodeTakesTheFirstFaceHoldingIt) {
  testkit::TempDir dir{"plx-endfac-"};
  coverage_spec spec = primfix::island_coverage();
  // Nodes in face 2, in the island (face 3, inside face 2's rectangle), on
  // nothing, and in face 4.
  spec.find("end")->rows = {
      {"1", "0", "0", "0.5^3.5"}, {"2", "0", "0", "2^2"}, {"3", "0", "0", "20^20"}, {"4", "0", "0", "11^11.5"}};
  ASSERT_TRUE(spec.write(dir.path()));
  vm::base::testing::MessageCapture cap;
  EXPECT_EQ(plx::expendfac(dir.path(), ""), 0) << cap.text();
  EXPECT_EQ(containing_faces(dir.path()), (std::vector<std::int32_t>{2, 3, 1, 4}));
}

TEST(ContainingFaces, MissingTablesAndColumnsEndTheStep) {
  const std::string fbr_without_xmin =
      header("Face Bounding Rectangle Table", {column("ymin", "F,1"), column("xmax", "F,1"), column("ymax", "F,1")});
  const std::string end_of_texts =
      header("Entity Node Primitive Table",
             {column("containing_face", "I,1"), column("first_edge", "I,1"), column("coordinate", "T,8")});
  struct Case {
    const char* what;
    std::function<void(coverage_spec&)> change;
    const char* remove;  // a table left out, or ""
    int result;
    const char* message;  // the report, with %s for the directory; "" for none
  } cases[] = {
      {"no entity nodes", nullptr, "end", 1, ""},
      {"no faces", nullptr, "fac", 1, ""},
      {"no edges beside faces other than the universe", nullptr, "edg", -1,
       "expendfac:open_vpf_tables: <%s/edg> not found"},
      {"no rings", nullptr, "rng", -1, "expendfac:open_vpf_tables: <%s/rng> not found"},
      {"no face rectangles", nullptr, "fbr", -1, "expendfac:open_vpf_tables: <%s/fbr> not found"},
      {"a rectangle table without XMIN", [&](coverage_spec& c) { c.find("fbr")->header = fbr_without_xmin; }, "", -1,
       "expendfac:get_column_positions: XMIN not found in fbr table"},
      {"nodes whose coordinate is a text",
       [&](coverage_spec& c) {
         c.find("end")->header = end_of_texts;
         c.find("end")->rows = {{"1", "0", "0", "abc"}};
       },
       "", -1, "expendfac:get_end_coords: illegal coordinate type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir{"plx-endfac-"};
    coverage_spec spec = primfix::island_coverage();
    if (c.change) c.change(spec);
    ASSERT_TRUE(spec.write(dir.path()));
    if (*c.remove) fs::remove(fs::path(dir.path()) / c.remove);
    vm::base::testing::MessageCapture cap;
    EXPECT_EQ(plx::expendfac(dir.path(), ""), c.result);
    std::string message = c.message;
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, dir.path());
    if (message.empty()) EXPECT_EQ(cap.text(), "");
    else EXPECT_TRUE(cap.contains(message)) << cap.text();
  }
}

}  // namespace
