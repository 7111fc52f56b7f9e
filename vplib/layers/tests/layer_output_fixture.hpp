// The coverages and the comparisons of the layer output tests, in the
// library's and the tool's.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "coverage_fixture.hpp"
#include "layer_fixture.hpp"
#include "testkit/run_program.hpp"

namespace lyrouttest {

using layertest::numbers;

// Holds the coverages for the layer output tests and the helpers that compare written files with
// what was expected. ogr_fields reads a file's field lines through ogrinfo, and
// expect_same_numbers compares two texts by their numbers alone. In the "long" coverage the two
// item names agree in their first ten characters, MEASUREMEN, which is all that a dBASE field name
// can hold, so cutting them short would make them clash.
inline const std::string kCoverages = R"(workspace ws
coverage ws/wells precision=double
  tic 1 0 0
  tic 2 100 0
  tic 3 100 100
  bnd 0 0 100 100
  label 1 poly=0 : 10.125 10.5 0 0 0 0
  label 2 poly=0 : 50 50 0 0 0 0
  label 3 poly=0 : 90 20.000000001 0 0 0 0
  table pat
    item NAME C 12 12 -1
    item DEPTH I 4 5 -1
    item RATE F 8 12 3
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" DEPTH=120 RATE=1.5
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre" DEPTH=40 RATE=-2.25
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" DEPTH=75 RATE=0
coverage ws/parcels precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kParcelRings + layertest::kParcelOwners +
                                      R"(  table aat
    item KIND C 6 6 -1
    rec FNODE#=1 TNODE#=2 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=1 PARCELS-ID=1 KIND="west"
    rec FNODE#=2 TNODE#=3 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=2 PARCELS-ID=2 KIND="north"
    rec FNODE#=3 TNODE#=4 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=3 PARCELS-ID=3 KIND="east"
    rec FNODE#=4 TNODE#=1 LPOLY#=1 RPOLY#=2 LENGTH=100 PARCELS#=4 PARCELS-ID=4 KIND="south"
    rec FNODE#=5 TNODE#=5 LPOLY#=3 RPOLY#=2 LENGTH=80 PARCELS#=5 PARCELS-ID=5 KIND="hole"
  table nat
    rec ARC#=1 PARCELS#=1 PARCELS-ID=1
    rec ARC#=1 PARCELS#=2 PARCELS-ID=2
    rec ARC#=3 PARCELS#=3 PARCELS-ID=3
    rec ARC#=3 PARCELS#=4 PARCELS-ID=4
    rec ARC#=5 PARCELS#=5 PARCELS-ID=5
coverage ws/long precision=double
  bnd 0 0 10 10
  label 1 poly=0 : 1 1 0 0 0 0
  table pat
    item MEASUREMENT1 I 4 5 -1
    item MEASUREMENT2 I 4 5 -1
    rec AREA=0 PERIMETER=0 LONG#=1 LONG-ID=1 MEASUREMENT1=1 MEASUREMENT2=2
)";

// The field lines of `ogrinfo -so`: "name: Type (w.d)".
inline std::vector<std::string> ogr_fields(const std::string& file) {
  // Error output is merged into the listing; the tests in the loop drop lines that do not look
  // like fields.
  const auto r = testkit::run_shell("ogrinfo -ro -so -al '" + file + "' 2>&1");
  std::vector<std::string> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(": ");
    // The order matters: an empty line fails the first test, so back() is never called on it.
    if (colon == std::string::npos || line.find(" (") == std::string::npos || line.back() != ')') continue;
    const std::string head = line.substr(0, colon);
    // An extent line also has a colon and ends in a parenthesis, so it is excluded by name; other
    // summary lines fall out through a blank in their heading. "NAME: String (12.0)" passes.
    if (head.find(' ') != std::string::npos || head == "Extent") continue;
    out.push_back(line);
  }
  return out;
}

inline void expect_same_numbers(const std::string& got, const std::string& want, const std::string& what) {
  const auto a = numbers(got), b = numbers(want);
  // Equal sizes are needed before the loop indexes b by a's count. A mismatch leaves only this
  // function, and the calling test goes on.
  ASSERT_EQ(a.size(), b.size()) << what << "\n" << got << "\n" << want;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << what << " number " << i;
}

}  // namespace lyrouttest
