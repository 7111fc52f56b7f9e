// A small tiled library's source, for the tests that export tiles: its
// workspace description for vmfix.
#pragma once

namespace tiletest {

// A tiled library of its own: a tile reference of two tiles side by side
// (named with the standard's "\"), and a coverage of roads and wells for
// each tile.
inline constexpr const char* kTwoTiles = R"(workspace ws
coverage ws/tref precision=double
  bnd 0 0 20 10
  tic 1 0 0
  tic 2 20 10
  arc 1 from=1 to=2 left=2 right=3 : 10 0, 10 10
  arc 2 from=2 to=1 left=2 right=1 : 10 10, 0 10, 0 0, 10 0
  arc 3 from=1 to=2 left=3 right=1 : 10 0, 20 0, 20 10, 10 10
  label 1 poly=2 : 5 5 0 0 0 0
  label 2 poly=3 : 15 5 0 0 0 0
  pal box=0,0,20,10 : 2 2 2, 3 1 3
  pal box=0,0,10,10 : -1 2 3, -2 1 1
  pal box=10,0,20,10 : 1 1 2, -3 2 1
  table pat
    item TILE_NAME C 12 12 -1
    rec AREA=-200 PERIMETER=60 TREF#=1 TREF-ID=0
    rec AREA=100 PERIMETER=40 TREF#=2 TREF-ID=1 TILE_NAME="W\\T1"
    rec AREA=100 PERIMETER=40 TREF#=3 TREF-ID=2 TILE_NAME="E\\T2"
coverage ws/tw precision=double
  bnd 0 0 10 10
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 1 1, 5 5, 9 9
  arc 2 from=3 to=4 left=0 right=0 : 1 5, 4 5
  label 1 poly=0 : 2 8 0 0 0 0
  label 2 poly=0 : 8 2 0 0 0 0
  anno - id=1 level=1 symbol=1 gap=-100 height=0.5 offx=0 offy=0 word=0 ppw=1 "West" : 3 3, 6 3
  table aat
    item NAME C 12 12 -1
    rec FNODE#=1 TNODE#=2 LENGTH=11.3137084989848 TW#=1 TW-ID=1 NAME="diagonal"
    rec FNODE#=3 TNODE#=4 LENGTH=3 TW#=2 TW-ID=2 NAME="short"
  table pat
    item NAME C 12 12 -1
    rec AREA=0 PERIMETER=0 TW#=1 TW-ID=1 NAME="north well"
    rec AREA=0 PERIMETER=0 TW#=2 TW-ID=2 NAME="south well"
coverage ws/te precision=double
  bnd 10 0 20 10
  tic 1 10 0
  arc 1 from=1 to=2 left=0 right=0 : 11 1, 19 9
  label 1 poly=0 : 15 8 0 0 0 0
  anno - id=1 level=1 symbol=1 gap=-100 height=0.5 offx=0 offy=0 word=0 ppw=1 "East" : 12 3, 16 3
  table aat
    item NAME C 12 12 -1
    rec FNODE#=1 TNODE#=2 LENGTH=11.3137084989848 TE#=1 TE-ID=1 NAME="east road"
  table pat
    item NAME C 12 12 -1
    rec AREA=0 PERIMETER=0 TE#=1 TE-ID=1 NAME="east well"
)";

}  // namespace tiletest
