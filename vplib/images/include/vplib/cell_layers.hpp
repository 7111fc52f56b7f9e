// The cell-layer display's buffers and tile geometry: grids, ADRG and
// IMAGINE images are drawn in tiles of device pixels, each tile one
// rectangle of cells read from the grid library. The buffers and the
// geometry hang off the grid block of the image context (GridBlock::cell).
#pragma once

#include "vplib/images.hpp"

namespace vp {

// ---- Buffers ----

// Forgets the cell buffers, then the reader's buffers and the colour maps.
void cell_prepare(ImageContext& ctx);
// Forgets the tile buffers and offset tables, the colour table and column map.
int cell_clear_tiles(ImageContext& ctx);
// Size letter 's' (one tile of device pixels) or 'i' (one block of cells);
// 1, or -1 (another letter, no grid block, no memory).
int cell_alloc_tiles(ImageContext& ctx, char letter);
int cell_alloc_band_tiles(ImageContext& ctx, char letter);
int cell_free_tiles(ImageContext& ctx);
int cell_free_band_tiles(ImageContext& ctx);
// Room for two blocks of cells around a tile in each direction; 1 or -1.
int cell_alloc_buffers(ImageContext& ctx, int type, double x_scale, double y_scale);
int cell_alloc_band_buffers(ImageContext& ctx, int type, double x_scale, double y_scale);
void cell_free_buffers(ImageContext& ctx);
void cell_free_band_buffers(ImageContext& ctx);
int cell_set_tile_size(ImageContext& ctx, int width, int height);

// ---- Tile geometry and converter choice ----

// The tiles over the whole output (zooms in output pixels per cell); 1, or
// -1 for a zoom of 0 or nothing to draw.
int cell_tiles_setup(ImageContext& ctx, double x_zoom, double y_zoom);
// The tiles over a device rectangle clipped to the output; 1 or -1.
int cell_tiles_setup_part(ImageContext& ctx, double x_zoom, double y_zoom, int first_col, int first_row, int cols,
                          int rows);
// The converter of a tile's value rows into device values (GridBlock::cell).
int cell_select_converter(ImageContext& ctx, int one_bit);
int cell_select_rgb_converter(ImageContext& ctx);

}  // namespace vp
