// The input mode suggested for reading layers in blocks (the modes
// themselves are kept with each open layer, cell_layer.cpp).
#include "vmgridio/io_modes.hpp"

#include <cmath>

#include "vmgridio/cell_layer.hpp"

namespace vm {

int SuggestIOmode(int count, const int* layers, const double (&cell)[2], int block_cols, int block_rows) {
  if (count < 1 || layers == nullptr || block_cols < 1 || block_rows < 1) return -1;
  if (!(cell[0] > 0) || !(cell[1] > 0)) return -1;
  for (int i = 0; i < count; ++i) {
    if (!CellLayerIsOpen(layers[i])) return -1;
    double cx = 0, cy = 0;
    CellLyrCellSize(layers[i], cx, cy);
    if (std::fabs(cx - cell[0]) > 1e-9 * cell[0] || std::fabs(cy - cell[1]) > 1e-9 * cell[1]) return -1;
  }
  return kIoCells;
}

}  // namespace vm
