// Grids opened through the image context (type 10): one band of a grid or
// grid stack, three bands of a stack as red, green and blue or as hue,
// saturation and value, or the grid held in memory ("__grdmem__"); and the
// row readers installed as the context's `read_row`.
#pragma once

#include <string>

namespace vp {

struct ImageContext;
struct GridBlock;

// Hands these readers and the ADRG reader to img_open, img_open_bands,
// img_set_window and the closes for types 10 and 13.
void install_grid_images();

// May rewrite `colour_text` to "GRAY" or "NOMINAL". 1, or -1.
int grid_open_image(ImageContext& ctx, const char* name, int band, int kind, const char* remap_text,
                    std::string& colour_text);
int grid_open_memory(ImageContext& ctx, const char* name, int kind, const char* remap_text,
                     const std::string& colour_text);
void grid_close(ImageContext& ctx);
// Three grids of a stack (bands from 1) as red, green and blue, or with a
// model text beginning "HSV" as hue, saturation and value. 1, or -1.
int grid_open_bands(ImageContext& ctx, const char* stack, int red, int green, int blue, int kind,
                    const char* remap_text, const char* model_text);
void grid_close_bands(ImageContext& ctx);
// The grid library's window for the display window of `cols` by `rows`
// cells from (first_col, first_row); 1, or -1.
int grid_set_window(ImageContext& ctx, int first_col, int first_row, int cols, int rows);
// The box asked of the grid library: the cells' rectangle shrunk by a
// fiftieth of a cell on each side.
void grid_window_box_for(const GridBlock& block, int first_col, int first_row, int cols, int rows, double (&box)[4]);

// The grid library's input mode for the cell-layer display: for one band
// runs (mode 7) when the header gives integer cells kept by runs of more
// than 1.5 cells on average, else cells (mode 6), `run_io` telling which;
// for three bands cells, once the library suggests a mode. 1, or -1.
int grid_choose_io(ImageContext& ctx);
int grid_choose_io_bands(ImageContext& ctx);

int grid_read_row(ImageContext& ctx, int row);
int grid_read_byte_row(ImageContext& ctx, int row);
int grid_read_rgb_row(ImageContext& ctx, int row);
int grid_read_rgb_byte_row(ImageContext& ctx, int row);
int grid_read_memory_row(ImageContext& ctx, int row);

}  // namespace vp
