// Grids (type 10), IMAGINE images (12) and ADRG images (13) on the canvas as
// cell layers: tile by tile, one rectangle of cells read and one image call
// (two for a transparent tile) a tile. The entries return 1 on success, also
// when nothing falls into the rectangle, and -1 on failure.
#pragma once

#include "vplib/cell_layers.hpp"
#include "vplib/images.hpp"

namespace vp {

// ---- Tile drawing ----

// Drivers: (context, four unused values, transparency flag, three-band
// flag) -> 1 (also after a user interrupt), or -1 when a tile's cells
// cannot be read or the ADRG scratch planes cannot be had.
int cell_draw_grid(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
int cell_draw_adrg_tiles(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
int cell_draw_imagine_tiles(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
// The grid drivers that cell_draw_grid chooses by depth (above 8 bits or
// not) and transparency (the transparency flag 1 or the no-data colour mode
// 2); their three-band tiles are opaque.
int cell_draw_grid_tiles(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
int cell_draw_grid_tiles_transparent(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
int cell_draw_byte_tiles(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
int cell_draw_byte_tiles_transparent(ImageContext& ctx, double, double, int, int, int transparent, int three_band);
// The tile renderers the drivers call: (context, tile column, tile row,
// first output column, first output row, width, height) -> 1 drawn, -1 a
// three-band tile without the quantised colour mode, or a tile or pixels
// outside the geometry set up, -2 the cells could not be read. The ADRG
// ones read through scratch planes of their own when no driver made them;
// the IMAGINE ones only call the IMAGINE read hooks.
using CellTileRenderer = int(ImageContext& ctx, int tile_col, int tile_row, int first_col, int first_row, int width,
                             int height);
CellTileRenderer cell_draw_tile;
CellTileRenderer cell_draw_runs_tile;
CellTileRenderer cell_draw_rgb_tile;
CellTileRenderer cell_draw_byte_tile;
CellTileRenderer cell_draw_byte_runs_tile;
CellTileRenderer cell_draw_byte_rgb_tile;
CellTileRenderer cell_fill_tile_transparent;
CellTileRenderer cell_fill_runs_tile_transparent;
CellTileRenderer cell_fill_byte_tile_transparent;
CellTileRenderer cell_fill_byte_runs_tile_transparent;
// The transparent put of the value rows a fill left in the tile block (the
// mask of the non-zero entries, then their colours); the byte form is its
// twin for 8-bit grids.
CellTileRenderer cell_put_tile_transparent;
CellTileRenderer cell_put_byte_tile_transparent;
CellTileRenderer cell_draw_adrg_tile;
CellTileRenderer cell_draw_adrg_rgb_tile;
CellTileRenderer cell_draw_imagine_tile;
CellTileRenderer cell_draw_imagine_rgb_tile;
// ADRG rectangles into three scratch planes of `rows_per_band` rows of
// `stride` bytes; the rectangle rows of the grid block point at the plane
// of the band shown (or of red, green and blue). 1 or -1.
int cell_read_adrg_band(ImageContext& ctx, int first_col, int first_row, int cols, int rows, std::uint8_t* planes,
                        int stride, int rows_per_band);
int cell_read_adrg_rgb(ImageContext& ctx, int first_col, int first_row, int cols, int rows, std::uint8_t* planes,
                       int stride, int rows_per_band);
// The packed device block of one tile.
int cell_create_tile_block(ImageContext& ctx, int mode);
// Called after each tile, before the user interrupt is polled (a test hook;
// null for none).
void cell_set_tile_hook(void (*hook)());

// ---- Entries ----

// The mode after the one-bit options: a refused option gives 0; an IMAGINE
// image of one bit in mode 1 or 2 gives 0 after "OPAQUE and TRANSPARENT
// options are not supported on Imagine".
int cell_display_mode(ImageContext& ctx, const char* path, int type, int mode, const char* option_text2);

int cell_display_grid(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                      double y_scale, double start_col, double start_row, int mode, int band, const char* option_text1,
                      const char* option_text2);
int cell_display_grid_bands(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                            double y_scale, double start_col, double start_row, int mode, int red_band, int green_band,
                            int blue_band, const char* option_text1, const char* option_text2);
int cell_display_adrg(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                      double y_scale, double start_col, double start_row, int mode, int band, const char* option_text1,
                      const char* option_text2);
int cell_display_adrg_bands(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                            double y_scale, double start_col, double start_row, int mode, int red_band, int green_band,
                            int blue_band, const char* option_text1, const char* option_text2);
int cell_display_imagine(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                         double y_scale, double start_col, double start_row, int mode, int band,
                         const char* option_text1, const char* option_text2);
int cell_display_imagine_bands(const char* path, int type, int dev_col, int dev_row, int width, int height,
                               double x_scale, double y_scale, double start_col, double start_row, int mode,
                               int red_band, int green_band, int blue_band, const char* option_text1,
                               const char* option_text2);

// The callable forms, as IMG_DISPLAY_IMAGE_F and IMG_DISPLAY_BANDS_F.
using CellDisplayOneForm = void(const char* path, const int& path_length, const int& type, const int& dev_col,
                                const int& dev_row, const int& width, const int& height, const float& x_scale,
                                const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                                const int& band, const char* option1, const int& option1_length, const char* option2,
                                const int& option2_length, int& status);
using CellDisplayBandsForm = void(const char* path, const int& path_length, const int& type, const int& dev_col,
                                  const int& dev_row, const int& width, const int& height, const float& x_scale,
                                  const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                                  const int& red_band, const int& green_band, const int& blue_band, const char* option1,
                                  const int& option1_length, const char* option2, const int& option2_length,
                                  int& status);
CellDisplayOneForm CELL_DISPLAY_GRID_F;
CellDisplayOneForm CELL_DISPLAY_ADRG_F;
CellDisplayOneForm CELL_DISPLAY_IMAGINE_F;
CellDisplayBandsForm CELL_DISPLAY_GRID_BANDS_F;
CellDisplayBandsForm CELL_DISPLAY_ADRG_BANDS_F;
CellDisplayBandsForm CELL_DISPLAY_IMAGINE_BANDS_F;

}  // namespace vp
