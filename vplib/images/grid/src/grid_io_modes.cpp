// The grid library's input mode for the cell-layer display: cells or runs
// for one band, cells for three.
#include <cstring>

#include "vmgridio/io_modes.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"

namespace vp {

int grid_choose_io(ImageContext& ctx) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return -1;
  if (b->external) {
    b->run_io = vm::CellLyrGetIO(ctx.handle) == vm::kIoRuns ? 1 : 0;
    return 1;
  }
  std::int32_t words[8] = {};
  std::memcpy(words, b->header.data(), sizeof words);
  float runs = 0;
  std::memcpy(&runs, &words[7], sizeof runs);
  const bool by_runs = words[4] == 1 && words[5] == 0 && runs > 1.5f;
  b->run_io = by_runs ? 1 : 0;
  return vm::CellLyrSetIO(ctx.handle, by_runs ? vm::kIoRuns : vm::kIoCells) == 1 ? 1 : -1;
}

int grid_choose_io_bands(ImageContext& ctx) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return -1;
  const double cell[2] = {b->cell_width, b->cell_height};
  const int mode = vm::SuggestIOmode(3, b->layer.data(), cell, b->cells_across, b->cells_down);
  if (mode != vm::kIoCells && mode != vm::kIoRuns) return -1;
  b->run_io = 0;
  for (std::int32_t layer : b->layer)
    if (vm::CellLyrSetIO(layer, vm::kIoCells) != 1) return -1;
  return 1;
}

}  // namespace vp
