// Coverage pieces and helpers that several layer tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vplib/layers/manager.hpp"

namespace layertest {

// The layer manager, started for a test's life.
struct Manager {
  Manager() { vp::lyr_init(); }
  ~Manager() { vp::lyr_term(); }
};

// The feature numbers a search over the whole layer finds, in order.
inline std::vector<int> scan(const std::string& layer) {
  std::vector<int> out;
  int index = 0, f = 0;
  EXPECT_EQ(vp::lyr_search_open(layer, {}, index), 0);
  for (int r = vp::lyr_search_first(index, f); r == 0; r = vp::lyr_search_next(index, f)) out.push_back(f);
  vp::lyr_search_close(index);
  return out;
}

// Three wells as labels: north at 10 10, centre at 50 50, east at 90 20.
inline const std::string kWellLabels = R"(  label 1 poly=0 : 10 10 0 0 0 0
  label 2 poly=0 : 50 50 0 0 0 0
  label 3 poly=0 : 90 20 0 0 0 0
)";

// The parcels' arcs and polygons: polygon 2 is a square with a square hole,
// polygon 3 fills the hole; the hole's arc runs with polygon 3 on its left.
inline const std::string kParcelRings = R"(  arc 1 from=1 to=2 left=1 right=2 : 0 0, 0 100
  arc 2 from=2 to=3 left=1 right=2 : 0 100, 100 100
  arc 3 from=3 to=4 left=1 right=2 : 100 100, 100 0
  arc 4 from=4 to=1 left=1 right=2 : 100 0, 0 0
  arc 5 from=5 to=5 left=3 right=2 : 40 40, 60 40, 60 60, 40 60, 40 40
  pal box=0,0,100,100 : -4 1 2, -3 4 2, -2 3 2, -1 2 2
  pal box=0,0,100,100 : 1 1 1, 2 2 1, 3 3 1, 4 4 1, 0 0 0, -5 5 3
  pal box=40,40,60,60 : 5 5 2
)";

// The parcels' attribute rows: the outside polygon, smith's and jones's.
inline const std::string kParcelOwners = R"(  table pat
    item OWNER C 10 10 -1
    rec AREA=0 PERIMETER=0 PARCELS#=1 PARCELS-ID=0 OWNER=""
    rec AREA=9600 PERIMETER=480 PARCELS#=2 PARCELS-ID=2 OWNER="smith"
    rec AREA=400 PERIMETER=80 PARCELS#=3 PARCELS-ID=3 OWNER="jones"
)";

// The parcels with their node table, and the streets' one annotation.
inline const std::string kParcelsAndStreets = R"(coverage ws/parcels precision=double
  bnd 0 0 100 100
)" + kParcelRings + R"(  table nat
    rec ARC#=1 PARCELS#=1 PARCELS-ID=1
    rec ARC#=1 PARCELS#=2 PARCELS-ID=2
coverage ws/streets precision=double
  bnd 0 0 100 100
  anno - id=1 level=1 symbol=1 gap=-100 height=2.5 offx=0 offy=0 word=0 ppw=1 "Main St" : 10 10, 20 10
)";

}  // namespace layertest
