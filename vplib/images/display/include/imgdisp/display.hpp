// Image display: colour assignment for the output device, the ordered-dither
// quantisers, the canvas drawing loop, the hardcopy row output, the one-bit
// display options and the display and plot entries.
//
// The entries return 1 on success and -1 on failure; routines called from
// the drawing routines take every argument by reference and end with a
// status word (0 success, -1 failure).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "vplib/iglsta.hpp"
#include "vplib/images.hpp"
#include "voklib/imginf.hpp"

namespace vp {

// ---- Colour assignment ----

// The colour class: 0 packed true-colour pixels, 1 grey, 2 colour-mapped.
int img_setup_colours(ImageContext& ctx, int keep_colours);
int img_setup_rgb_colours(ImageContext& ctx, int keep_colours);
int img_allocate_colours(ImageContext& ctx, int three_band, int colour_class, int keep_colours);
int cmap_is_grey(const ColourMap& cmap);
int cmap_is_black_white(const ColourMap& cmap);
int bits_for_count(int n);

// ---- Ordered-dither quantisers ----

// Where a quantiser finds the colour of an output column.
enum class QuantSource { kMapped, kBands, kPacked, kPackedMapped };
// The offset of the dither matrix for a channel of `bits` bits at output
// column k and row r (0 for channels of 0 or 8 bits).
int dither_offset(int bits, int k, int r);
// The grey quantiser for 2, 4, 8, 16 or 256 levels (any other: 256).
ColourRow grey_quantiser(int levels);
// The colour quantiser for a number of index bits (1 black and white, 2 to
// 12 a split of red, green and blue bits, 24 the packer of true colour).
ColourRow colour_quantiser(QuantSource source, int index_bits);
// The red, green and blue bits of a quantised colour index.
void quantisation_split(int index_bits, int& red, int& green, int& blue);

// ---- Device rows and the drawing loop ----

int img_setup_display_depth(ImageContext& ctx, int mode);
int img_create_device_row(ImageContext& ctx, int mode);
int img_create_device_block(ImageContext& ctx, int mode, int width, int rows);
int img_draw(ImageContext& ctx, double x_scale, double y_scale, int mode);
int img_draw_begin(ImageContext& ctx, double x_scale, double y_scale, int mode);
int img_draw_loop(ImageContext& ctx);
int img_fill_area(ImageContext& ctx);
// How the displays and plots in progress place their output: the image of a
// transformation that turns it upside down (or right to left), its window
// computed for the upright image (IMGWIN), goes mirrored about the middle of
// the output rectangle's rows top..bottom (device row r to row_sum - r,
// row_sum = top + bottom) or columns left..right (column c to col_sum - c).
struct OutputMirror {
  bool rows = false, cols = false;
  int row_sum = 0, col_sum = 0;
};
// Sets the mirror of the next displays and plots (a default record: none).
void img_set_output_mirror(const OutputMirror& mirror);
const OutputMirror& img_output_mirror();
// A device box (left and top inside, right and bottom just outside) where the
// mirror puts it.
void img_mirror_box(int& left, int& top, int& right, int& bottom);
// Packs `count` device values with the context's packer, right to left when
// the columns are mirrored.
void img_pack_values(const ImageContext& ctx, const std::uint32_t* values, std::uint32_t* out, int count);
void draw_pass_hook(int mode, int one_bit, std::uint32_t foreground);
int transparent_rop();
std::uint32_t background_colour();
std::uint32_t fill_colour();

// ---- Hardcopy rows ----

int img_plot_rows(ImageContext& ctx, double x_scale, double y_scale, int base_row, int colour_class, int band_flag);
// Where the hardcopy rows go: the update drivers' UPDIMB and UPDIMG unless a
// recorder is set (nullptr functions bring the drivers back).
using ImageBegin = std::function<void(int kind, int columns, int rows, int width, int height, int x, int y)>;
using ImageRows = std::function<void(int x, int y, int width, int height, int columns, int rows,
                                     std::span<const std::uint32_t> values)>;
void img_set_hardcopy_output(ImageBegin begin, ImageRows rows);

// ---- One-bit display options ----

int img_apply_mono_option(ImageContext& ctx, const char* path, int type, int mode, const char* option_text);
int img_mono_colour_map(const char* text, vok::ColourTable& maps, int& first, int& last, int& count);
int img_mono_option_text(int kind, int fg_is_shade, int fg_shade, const Colour& fg_colour, int bg_is_shade,
                         int bg_shade, const Colour& bg_colour, std::string& text_out);

// ---- Display and plot entries ----

int img_plot_image(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                   double y_scale, double start_col, double start_row, int base_row, int mode, int band,
                   const char* option_text1, const char* option_text2);
int img_plot_bands(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                   double y_scale, double start_col, double start_row, int base_row, int mode, int red_band,
                   int green_band, int blue_band, const char* option_text1, const char* option_text2);
int img_display_image(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                      double y_scale, double start_col, double start_row, int mode, int band, const char* option_text1,
                      const char* option_text2);
int img_display_bands(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                      double y_scale, double start_col, double start_row, int mode, int red_band, int green_band,
                      int blue_band, const char* option_text1, const char* option_text2);

// The callable forms: blank-padded texts with their significant lengths,
// 32-bit reals, a status word (0, or -1 when a length exceeds 128 or the
// entry failed).
void IMG_PLOT_IMAGE_F(const char* path, const int& path_length, const int& type, const int& dev_col, const int& dev_row,
                      const int& width, const int& height, const float& x_scale, const float& y_scale,
                      const float& start_col, const float& start_row, const int& base_row, const int& mode,
                      const int& band, const char* option1, const int& option1_length, const char* option2,
                      const int& option2_length, int& status);
void IMG_PLOT_BANDS_F(const char* path, const int& path_length, const int& type, const int& dev_col, const int& dev_row,
                      const int& width, const int& height, const float& x_scale, const float& y_scale,
                      const float& start_col, const float& start_row, const int& base_row, const int& mode,
                      const int& red_band, const int& green_band, const int& blue_band, const char* option1,
                      const int& option1_length, const char* option2, const int& option2_length, int& status);
void IMG_DISPLAY_IMAGE_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                         const int& dev_row, const int& width, const int& height, const float& x_scale,
                         const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                         const int& band, const char* option1, const int& option1_length, const char* option2,
                         const int& option2_length, int& status);
void IMG_DISPLAY_BANDS_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                         const int& dev_row, const int& width, const int& height, const float& x_scale,
                         const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                         const int& red_band, const int& green_band, const int& blue_band, const char* option1,
                         const int& option1_length, const char* option2, const int& option2_length, int& status);

}  // namespace vp
