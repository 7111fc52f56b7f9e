// The coverages of the coverage source's tests, in the library's and the
// tool's.
#pragma once

#include <string>

#include "coverage_fixture.hpp"

namespace covsrctest {

// Wells: three points. Parcels: polygon 2 is a square with a square hole,
// polygon 3 fills the hole; the hole's arc runs with polygon 3 on its left.
inline const std::string kCoverages = R"(workspace ws
coverage ws/wells precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kWellLabels + R"(  table pat
    item NAME C 12 12 -1
    item DEPTH I 4 5 -1
    rec AREA=0 PERIMETER=0 WELLS#=1 WELLS-ID=1 NAME="north" DEPTH=120
    rec AREA=0 PERIMETER=0 WELLS#=2 WELLS-ID=2 NAME="centre" DEPTH=40
    rec AREA=0 PERIMETER=0 WELLS#=3 WELLS-ID=3 NAME="east" DEPTH=75
coverage ws/parcels precision=double
  tic 1 0 0
  bnd 0 0 100 100
)" + layertest::kParcelRings + layertest::kParcelOwners;

}  // namespace covsrctest
