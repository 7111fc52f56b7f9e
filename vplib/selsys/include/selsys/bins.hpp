// Spatial bins: the bin file of a coverage's feature class sorts the
// features into the nodes of a binary tree of cells (256 along each axis)
// over the file's box. A search by box gives the features whose cell boxes
// meet it as a bit map, without reading the features.
#pragma once

#include <array>
#include <vector>

#include "vmbase/ftext.hpp"

namespace sel {

struct BinCommon {
  int channel = -1;  // the open bin file; -1 none
  int features = 0;  // from the header
  double xscale = 0, yscale = 0;
  std::array<double, 4> box{};
};
extern BinCommon bincmn;

// Bin kinds: 1 points, 2 arcs, 3 polygons, 4 an annotation subclass, 5 a
// region subclass. Boxes are xmin, ymin, xmax, ymax. A missing or unusable
// bin file selects every feature with total 0, as does a bin record that
// cannot be read.
void BINSL22(vm::CFStr cover, vm::CFStr subclass, const int& kind, const double (&box)[4], int& bitmap, int& count,
             int& total);
void BINSL2(vm::CFStr cover, vm::CFStr subclass, const int& kind, const double (&box)[4], int& bitmap, int& count,
            int& total);
void BINSEL(vm::CFStr cover, const int& kind, const double (&box)[4], int& bitmap, int& count, int& total);
void BINOPN(vm::CFStr file, int& nodes, int& status);
// The directory: pairs (first item record, item count), one per node.
void BINHDR(std::vector<int>& directory, const int& nodes, int& status);
// Status 0, or -1 when an item names a feature out of range; an item
// record that cannot be read ends the run.
void BINSEA(const std::vector<int>& directory, const int& nodes, const double (&box)[4], const int& bitmap, int& count,
            int& total, int& status);
void BINCLO();

// The bit routines the search sets and inverts bits with: the text
// services' bit-map hooks once they are in use (they install themselves
// here), else the base library's own.
using BinBitSet = void (*)(int map, int bit, int value);
using BinBitNot = void (*)(int map);
void set_bin_bit_routines(BinBitSet set, BinBitNot invert);

// Makes the projection driver's box selection through bins this search
// (done at start-up and by SELINI).
void install_bin_search();

}  // namespace sel
