// The image kernel of the mapping library: one context per open raster
// image, its row buffers, the colour-map and remap records, the row
// fetchers and converters that readers install, row packing by pixel depth,
// the LZW and PackBits strip decoders and the TIFF reader.
//
// Routines that take addresses return 1 (or a reader's 0) on success and -1
// on failure. Readers report refusals as informational messages and never
// end the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vmbase/unset_allocator.hpp"
#include "voklib/bmp.hpp"
#include "voklib/grass.hpp"
#include "voklib/imginf.hpp"
#include "voklib/raster_products.hpp"
#include "voklib/tiff_tags.hpp"

namespace vp {

using vok::ImgMemory;

// ---- Colour map and remap records ----

struct ColourMap {
  char name[128] = {};
  std::int32_t colour_class = 2;
  std::int32_t reserved_index = 0, outside_index = 0, index_base = 0;
  std::int32_t count = 0, first = 0, last = 0;
  std::int32_t has_fixed_colours = 0;
  ImgMemory red, green, blue;
  std::unique_ptr<std::int32_t[]> fixed_colour;
  // 64-bit: the range of 32-bit values reaches 2^32 - 1.
  std::int64_t stretch_min = 0, stretch_max = 0;
  float stretch_scale = 0;
  std::array<std::int64_t, 3> band_min{}, band_max{};
  std::array<float, 3> band_scale{};
};

struct RemapEntry {
  std::int32_t count = 0, min = 0, max = 0;
  std::unique_ptr<std::int32_t[]> table;
  float real_a = 0, real_b = 0;
};

struct Remap {
  char name[128] = {};
  std::int32_t kind = 1;
  std::array<RemapEntry, 3> entry;
};

int cmap_init(ColourMap& cmap);
void cmap_finish(ColourMap& cmap);
std::unique_ptr<ColourMap> cmap_new(const char* name, int n, int first, int reserved_index, int outside_index,
                                    int index_base);
int cmap_copy(const ColourMap& source, ColourMap& target);
void cmap_free_maps(ColourMap& cmap);
void cmap_delete(std::unique_ptr<ColourMap>& cmap);
void cmap_set_colour(ColourMap& cmap, int v, int r, int g, int b);
void cmap_get_colour(const ColourMap& cmap, int v, int& r, int& g, int& b);
void cmap_set_reserved_colour(ColourMap& cmap, int r, int g, int b);
void cmap_get_reserved_colour(const ColourMap& cmap, int& r, int& g, int& b);
void cmap_set_outside_colour(ColourMap& cmap, int r, int g, int b);
void cmap_get_outside_colour(const ColourMap& cmap, int& r, int& g, int& b);
int cmap_value_count(const ColourMap& cmap);
int cmap_make_default(ColourMap& cmap, int n, int first, int last, int reserved_index, int outside_index,
                      int index_base);
int cmap_is_external(const char* name);
int cmap_resolve_name(const char* name, std::string& name_out);

void remap_init(Remap& remap);
void remap_free_tables(Remap& remap);
std::unique_ptr<Remap> remap_new(const char* name, int count, int min, int max, float real_a, float real_b,
                                 const std::int32_t* table);
std::unique_ptr<Remap> remap_new_rgb(const char* name);
// Entry k (0, 1, 2); the table holds max - min + 1 values and is copied.
int remap_set_entry(Remap& remap, int k, int count, int min, int max, float real_a, float real_b,
                    const std::int32_t* table);
// Takes over `table` as entry k's table; the result is the table kept.
std::int32_t* remap_set_table(Remap& remap, int k, std::unique_ptr<std::int32_t[]> table);
std::int32_t* remap_get_table(Remap& remap, int k);
void remap_delete(std::unique_ptr<Remap>& remap);
int remap_is_external(const char* name);
int remap_resolve_name(const char* name, std::string& name_out);

// ---- The image context ----

struct ImageContext;
using ReadRow = int (*)(ImageContext& ctx, int row);
using UnpackRow = void (*)(ImageContext& ctx);
using RowHook = void (*)(ImageContext& ctx);
using PackRow = void (*)(const std::uint32_t* values, std::uint32_t* out, int count);
using ColourRow = void (*)(ImageContext& ctx, int out_row);
// The run form of a one-bit row: runs (16-bit lengths) and their colours.
using ReadRuns = int (*)(ImageContext& ctx, int row, int& run_count, std::uint16_t* runs, unsigned char* colours);

// The grid being shown: its header, value types, remap settings (one set
// per band for three-band grids) and the rectangle buffers.
struct GridBandRemap {
  double linear_min = 0, linear_max = 0, linear_factor = 1.0;
  std::int32_t remap_handle = -1, remap_access = 0;
  std::int32_t table_first = 0, table_last = -1;
  std::vector<std::int32_t> lookup;
};

// The cell-layer display's cell and tile buffers are made without a pass
// over their memory setting every element: the rectangle reads and the tile
// drawing write each row they hand on before it is read, and a tile uses
// only a part of its buffers.
template <typename T>
using CellBuffer = std::vector<T, vm::base::UnsetAllocator<T>>;

// The cell-layer display's share of the grid block: the cell buffers that
// the rectangle reads fill (row i of a buffer at i x `buf_cols`), the tile
// buffers, the tile geometry and the converter of a tile's value rows.
using CellConverter = void (*)(ImageContext& ctx, int n, const std::int32_t* positions);
struct CellLayer {
  std::int32_t buf_rows = 0, buf_cols = 0;
  CellBuffer<std::int32_t> cell_row_list;  // run counts, one a buffer row
  CellBuffer<std::int32_t> cell_block;     // run lengths (32-bit cells)
  CellBuffer<std::uint16_t> cell_block16;  // run lengths (8-bit cells)
  CellBuffer<std::int32_t> cell_values32;
  CellBuffer<std::uint8_t> cell_values8;
  std::array<CellBuffer<std::int32_t>, 3> band_values32;
  std::array<CellBuffer<std::uint8_t>, 3> band_values8;
  // The rectangle read last: its rows, `rect_stride` elements apart (in the
  // cell buffers, or in the scratch planes of an ADRG read).
  std::int32_t* rect32 = nullptr;
  std::uint8_t* rect8 = nullptr;
  std::array<std::int32_t*, 3> band32{};
  std::array<std::uint8_t*, 3> band8{};
  std::int32_t rect_stride = 0;
  // The scratch planes of the ADRG reads: three of `scratch_rows` rows of
  // `scratch_stride` bytes.
  std::vector<std::uint8_t> scratch;
  std::int32_t scratch_stride = 0, scratch_rows = 0;
  std::int32_t tile_rows = 0, tile_cols = 0;
  CellBuffer<std::uint32_t> tile_values;
  std::array<CellBuffer<std::uint32_t>, 3> tile_band_values;
  CellBuffer<std::uint32_t> tile_colours;
  std::int32_t tile_width = 0, tile_height = 0, tiles_across = 0, tiles_down = 0;
  // tiles_across x tile_width and tiles_down x tile_height entries.
  std::vector<std::int32_t> tile_col_offsets, tile_row_offsets;
  std::int32_t block_width = 0, block_height = 0;
  std::int32_t draw_cols = 0, draw_rows = 0, part_col = 0, part_row = 0;
  CellConverter to_device_row = nullptr;
};

struct GridBlock {
  std::int32_t prepared = 0;
  std::array<unsigned char, 256> header{};
  std::array<std::int32_t, 3> value_type{1, 1, 1};
  std::int32_t remap_kind = 1;
  // The settings the transforms read; per band in `band`.
  double linear_min = 0, linear_max = 0, linear_factor = 1.0;
  std::int32_t remap_handle = -1, remap_access = 0;
  std::int32_t table_first = 0, table_last = -1;
  const std::int32_t* lookup = nullptr;
  std::array<GridBandRemap, 3> band;
  std::int32_t wrap = 0;
  std::int32_t three_band_model = 0;
  std::int32_t direct_bytes = 0;
  std::array<std::int32_t, 3> layer{-1, -1, -1};
  double cell_width = 0, cell_height = 0;
  std::array<double, 4> box{};
  double stat_mean = 0, stat_stddev = 0;
  std::array<double, 3> band_stat_min{}, band_stat_max{}, band_stat_mean{}, band_stat_stddev{};
  std::int32_t external = 0, run_io = 0;
  std::int32_t cells_across = 0, cells_down = 0;
  std::vector<std::int32_t> lookup_storage;
  std::int32_t cell_type = 0, run_word = 0;
  std::int32_t access_bits = 32;
  CellLayer cell;
};

struct ImageContext {
  std::int32_t type = -1;
  std::int32_t rows = 0, cols = 0, bands = 1, bits = 0;
  std::int32_t byte_order = 18761;
  std::int64_t row_bytes = 0;
  std::int64_t data_length = 0;  // image data bytes (Sun raster)
  std::int32_t band_offset = 0;
  std::int64_t band_gap = 0;  // band-sequential: bytes between two bands
  std::int32_t red_offset = 0, blue_offset = 0, green_offset = 0;

  ImgMemory raw_row, second_row, svf_buffer, lattice_buffer, row_offsets;
  std::size_t raw_row_bytes = 0, second_row_bytes = 0;
  ImgMemory pixel_row8, pixel_row16, pixel_row32;
  std::uint8_t* cur_pixel8 = nullptr;
  std::uint16_t* cur_pixel16 = nullptr;
  std::uint32_t* cur_pixel32 = nullptr;
  std::array<ImgMemory, 3> band_row8, band_row16, band_row32;
  std::array<std::uint8_t*, 3> cur_band8{};
  std::array<std::uint16_t*, 3> cur_band16{};
  std::array<std::uint32_t*, 3> cur_band32{};
  ImgMemory out_row, out_row2;
  std::array<ImgMemory, 3> out_band_row;
  std::uint32_t* cur_out_row = nullptr;
  std::array<std::uint32_t*, 3> cur_out_band{};
  std::uint32_t* cur_out_row2 = nullptr;

  ReadRow read_row = nullptr;
  ReadRuns read_runs = nullptr;
  UnpackRow unpack_row = nullptr;
  RowHook remap_row = nullptr, stretch_row = nullptr, to_device_row = nullptr;
  PackRow pack_row = nullptr;
  std::int32_t direct_mode = 0;
  unsigned char has_colour_row = 0;
  ColourRow colour_row = nullptr;

  std::FILE* file = nullptr;
  std::int32_t handle = 0;

  ColourMap cmap;
  Remap remap;

  // Display window (first and last columns and rows of the image shown).
  std::int32_t first_col = 0, first_row = 0, last_col = 0, last_row = 0;
  float col_frac = 0, row_frac = 0;
  std::int32_t win_rows = 0, win_cols = 0;
  std::int32_t first_col_byte = 0, first_col_bit = 0, last_col_byte = 0, last_col_bit = 0;
  std::int32_t win_row_bytes = 0, win_row_words = 0;
  std::int32_t rev_first_col = 0, rev_last_col = 0;
  std::int32_t dev_col0 = 0, dev_row0 = 0, dev_col1 = 0, dev_row1 = 0;
  std::int32_t out_rows = 0, out_cols = 0;

  ImgMemory col_map, row_map, colour_lut;
  std::unique_ptr<GridBlock> grid_block;
  std::int32_t device_depth = 0, colour_depth = 0, pack_depth = 0, pack_device_depth = 0;
  ImgMemory packed_row, packed_block;
  std::int32_t packed_block_rows = 0;
  void* device_image = nullptr;
  // Frees `device_image` (set by whoever made the block).
  void (*free_device_image)(void* block) = nullptr;
  // Entries of `colour_lut`.
  std::int32_t colour_lut_count = 0;

  // Fetch state of the sequential fetchers (kept per context).
  std::int64_t fetch_position = 0;
  unsigned char carry_byte = 0;
  std::int32_t rows_delivered = 0;

  ImageContext() = default;
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;
  ~ImageContext();
};

int img_context_init(ImageContext& ctx);
int img_grid_block_new(ImageContext& ctx);
int img_open(ImageContext& ctx, const char* path, int type, int band, int kind, const char* option_text1,
             const char* option_text2);
int img_open_bands(ImageContext& ctx, const char* path, int type, int red_band, int green_band, int blue_band, int kind,
                   const char* option_text1, const char* option_text2);
int img_close_file(ImageContext& ctx);
int img_close_bands_file(ImageContext& ctx);

// The readers of grids (type 10) and ADRG images (type 13) belong to a
// library above this one, which hands them over here; without them the
// opens of those types are refused. `open` and `open_bands` take the
// arguments of img_open and img_open_bands and install the row readers;
// `set_window` gives the reader the display window img_set_window has just
// set (1, or -1); `close` releases what the open took and may be called
// again after it; `reset` forgets the saved ADRG description when the
// readers are reset.
struct GridImageReaders {
  int (*open)(ImageContext& ctx, const char* path, int type, int band, int kind, const char* option_text1,
              const char* option_text2) = nullptr;
  int (*open_bands)(ImageContext& ctx, const char* path, int type, int red_band, int green_band, int blue_band,
                    int kind, const char* option_text1, const char* option_text2) = nullptr;
  int (*set_window)(ImageContext& ctx) = nullptr;
  void (*close)(ImageContext& ctx, bool bands) = nullptr;
  void (*reset)() = nullptr;
};
// nullptr takes them away again.
void set_grid_image_readers(const GridImageReaders* readers);
const GridImageReaders* grid_image_readers();
int img_close(ImageContext& ctx);
int img_close_keep_buffers(ImageContext& ctx);
int img_close_bands(ImageContext& ctx);
int img_close_bands_keep_buffers(ImageContext& ctx);
void img_set_direct_mode(ImageContext& ctx);
void img_clear_direct_mode(ImageContext& ctx);
int img_select_runs(ImageContext& ctx);
int img_has_runs(ImageContext& ctx);

// ---- Buffers ----

int img_alloc_pixel_row(ImageContext& ctx);
int img_alloc_band_rows(ImageContext& ctx);
int img_alloc_output_row(ImageContext& ctx, char letter);
int img_alloc_output_band_rows(ImageContext& ctx, char letter);
int img_alloc_packed_row(ImageContext& ctx);
int img_set_hardcopy_depth(ImageContext& ctx);
void img_clear_input_rows(ImageContext& ctx);
void img_clear_output_rows(ImageContext& ctx);
void img_clear_maps(ImageContext& ctx);
void img_clear_device(ImageContext& ctx);
void img_free_pixel_row(ImageContext& ctx);
void img_free_band_rows(ImageContext& ctx);
void img_free_reader_buffers(ImageContext& ctx);
void img_free_pixel_buffers(ImageContext& ctx);
void img_free_band_buffers(ImageContext& ctx);
void img_free_output_row(ImageContext& ctx);
void img_free_output_band_rows(ImageContext& ctx);
void img_free_output_maps(ImageContext& ctx);
void img_free_device(ImageContext& ctx);
int img_element_bits(int bits);
int cmap_assign(ImageContext& ctx, const ColourMap& source);
int remap_assign(ImageContext& ctx, const Remap& source);

// ---- Display window ----

// The part of the image shown in a device rectangle and the column map; 1,
// or -1 when nothing of the image falls into it.
int img_set_window(ImageContext& ctx, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                   double y_scale, double start_col, double start_row);

// ---- Row conversion hooks ----

int img_select_remaps(ImageContext& ctx);
int img_select_rgb_remaps(ImageContext& ctx);
int img_select_converters(ImageContext& ctx, int transparent);
int img_select_rgb_converters(ImageContext& ctx);
// The hook that does nothing.
void row_hook_none(ImageContext& ctx);
void remap_row8(ImageContext& ctx);
void remap_row16(ImageContext& ctx);
void remap_row32(ImageContext& ctx);
void remap_out_row(ImageContext& ctx);
void remap_rgb8(ImageContext& ctx);
void remap_rgb16(ImageContext& ctx);
void remap_rgb32(ImageContext& ctx);
void stretch_row8(ImageContext& ctx);
void stretch_row16(ImageContext& ctx);
void stretch_row32(ImageContext& ctx);
void stretch_out_row(ImageContext& ctx);
void column_lookup8(ImageContext& ctx);
void column_lookup16(ImageContext& ctx);
void column_lookup32(ImageContext& ctx);
void lookup_in_place(ImageContext& ctx);
void column_copy8(ImageContext& ctx);
void column_copy16(ImageContext& ctx);
void column_copy32(ImageContext& ctx);
void column_copy_rgb8(ImageContext& ctx);
void column_copy_rgb16(ImageContext& ctx);
void column_copy_rgb32(ImageContext& ctx);
// The hardcopy rows: n contiguous window positions.
void lookup_row8(ImageContext& ctx, std::uint32_t* destination, int n);
void lookup_row16(ImageContext& ctx, std::uint32_t* destination, int n);
void lookup_row32(ImageContext& ctx, std::uint32_t* destination, int n);
void copy_row8(ImageContext& ctx, int n);
void copy_row16(ImageContext& ctx, int n);
void copy_row32(ImageContext& ctx, int n);
void copy_rgb8(ImageContext& ctx, int n);
void copy_rgb16(ImageContext& ctx, int n);
void copy_rgb32(ImageContext& ctx, int n);
// The cell-layer converters (CellConverter): n values from the window
// positions listed.
void list_lookup8(ImageContext& ctx, int n, const std::int32_t* positions);
void list_lookup16(ImageContext& ctx, int n, const std::int32_t* positions);
void list_lookup32(ImageContext& ctx, int n, const std::int32_t* positions);
void list_lookup_in_place(ImageContext& ctx, int n, const std::int32_t* positions);
void list_copy8(ImageContext& ctx, int n, const std::int32_t* positions);
void list_copy16(ImageContext& ctx, int n, const std::int32_t* positions);
void list_copy32(ImageContext& ctx, int n, const std::int32_t* positions);
void list_copy_rgb8(ImageContext& ctx, int n, const std::int32_t* positions);
void list_copy_rgb16(ImageContext& ctx, int n, const std::int32_t* positions);
void list_copy_rgb32(ImageContext& ctx, int n, const std::int32_t* positions);
void list_none(ImageContext& ctx, int n, const std::int32_t* positions);
void masked_lookup(ImageContext& ctx, std::uint32_t* destination, int n);
void masked_constant(ImageContext& ctx, std::uint32_t* destination, int n, std::uint32_t colour);

// ---- One-bit display option texts ----

struct MonoColour {
  int is_shade = 0, shade = 0, r = 0, g = 0, b = 0;
};
struct MonoOption {
  int kind = 0;  // 1 MONO_TRN, 2 MONO_OPQ
  MonoColour first, second;
};
int img_parse_mono_option(const char* text, MonoOption& option);
int img_is_mono_option(const char* text);

// ---- Row fetchers shared by the simple formats ----

void reset_row_fetch(ImageContext& ctx);
void unpack_point8(ImageContext& ctx);
void unpack_bits(ImageContext& ctx);
// The same for a row read from the window's first byte on (the window's
// bytes at the start of raw_row).
void unpack_bits_window(ImageContext& ctx);
void unpack_nibbles_lo(ImageContext& ctx);
// Low-nibble-first unpacking of the window's bytes from `in` into `out`.
void nibbles_low_first(const ImageContext& ctx, const unsigned char* in, unsigned char* out);
void unpack_be16(ImageContext& ctx);
void unpack_be32(ImageContext& ctx);
void unpack_swap16(ImageContext& ctx);
void unpack_swap32(ImageContext& ctx);
void unpack_pack_rgb24(ImageContext& ctx);
void unpack_split_rgb24(ImageContext& ctx);
void unpack_split_rgb32(ImageContext& ctx);
void unpack_rgb8(ImageContext& ctx);
int file_read_row_window(ImageContext& ctx, int row);
int file_read_row_rgb24(ImageContext& ctx, int row);
int file_read_row_rgb32(ImageContext& ctx, int row);
int file_read_row_band(ImageContext& ctx, int row);
int file_read_row_full(ImageContext& ctx, int row);
// Byte-encoded spans: decodes and discards the image's byte stream until the
// fetch position reaches `p`, keeping the last value in the carry byte; -1
// at the end of the file.
int rle_skip_to(ImageContext& ctx, std::int64_t p);
// Decodes [s, s + n) of the image's byte stream into `out`.
int rle_decode_span(ImageContext& ctx, std::int64_t s, std::int64_t n, unsigned char* out);
int rle_read_row(ImageContext& ctx, int row);
int rle_read_row_rgb24(ImageContext& ctx, int row);
int rle_read_row_rgb32(ImageContext& ctx, int row);

// ---- Sun raster reader (type 2) ----

int sun_open(ImageContext& ctx, const char* path, int kind);
// The 32-byte header of the last Sun raster opened, its words in machine
// order; -1 when none was read.
int sun_get_header(const ImageContext& ctx, vok::SunHeader& header_out, ColourMap* cmap_out);
void sun_clear_header();

// ---- RLC reader (type 1) ----

int rlc_open(ImageContext& ctx, const char* path, int kind);
int rlc_read_row(ImageContext& ctx, int row);
// Consumes the rows before `row` (each a pair count and its pairs); -1 for a
// row already passed or a short file.
int rlc_skip_rows(ImageContext& ctx, int row);
// The runs of a row from the left edge (at most cols + 1 of them): 1, or 0
// for a row without set pixels (one run of cols zeros); -1 on failure.
int rlc_read_runs(ImageContext& ctx, int row, int& run_count, std::uint16_t* runs, unsigned char* colours);
int rlc_has_runs(const ImageContext& ctx);
int rlc_use_runs(ImageContext& ctx);
// The 4 header bytes of the last RLC file opened, as one word.
int rlc_get_header(const ImageContext& ctx, std::uint32_t& word_out, ColourMap* cmap_out);
void rlc_clear_header();

// ---- SVF reader (type 5) ----

int svf_open(ImageContext& ctx, const char* path, int kind);
int svf_read_row(ImageContext& ctx, int row);
void unpack_svf16(ImageContext& ctx);
void unpack_svf4(ImageContext& ctx);
// The two header values (rows, columns) of the last SVF grid opened.
int svf_get_header(const ImageContext& ctx, std::uint32_t& word_out, ColourMap* cmap_out);
void svf_clear_header();

// ---- Lattice reader (type 6) ----

int lattice_open(ImageContext& ctx, const char* path, int kind);
int lattice_read_row(ImageContext& ctx, int row);
// Values of the window scaled from the lattice's range: 12 bits (-9999
// outside the range) or 8 bits (0 outside).
void unpack_lattice12(ImageContext& ctx);
void unpack_lattice8(ImageContext& ctx);
// Columns, rows, four values of the grid library, minimum, maximum and the
// scale (the last seven as 32-bit floats) of the last lattice opened.
int lattice_get_header(const ImageContext& ctx, std::array<std::uint32_t, 9>& header_out, ColourMap* cmap_out);
void lattice_clear_header();

// ---- Journal raster (type 100) and the image records of the drawing journal ----

// The image of a record group at the channel's place (after its 931 and
// 932): size, colour and map records are read by the open; rows in order.
int graphic_open(ImageContext& ctx, int channel, int kind);
int graphic_read_row(ImageContext& ctx, int row);
int graphic_read_row_packed(ImageContext& ctx, int row);
// Reads on through the group's end record.
void graphic_close(ImageContext& ctx);

// Record readers: 1, or -1 on a read failure or another record.
// img_read_transform: 2 for the DRAPEIMAGE marker, -2 (channel put back)
// when the record is not a 931.
int img_read_transform(int channel, double* t);
int img_read_box(int channel, double* box);
int img_read_size(int channel, int& rows, int& cols);
int img_read_colour(int channel, int& colour_class, int& count);
int img_read_maps(int channel, int count, unsigned char* red, unsigned char* green, unsigned char* blue);
// A row record longer than the buffer fails.
int img_read_row(int channel, std::span<std::int32_t> buffer, int& count);
// An entry of more pairs than `pairs` holds fails.
int img_read_drape(int channel, int& n, int& count, std::span<float> pairs);
int img_skip_to_end(int channel, std::span<std::int32_t> buffer);
// Record writers into the capture file being written: 1, or -1.
int img_write_transform(const double* t);
int img_write_drape_marker();
int img_write_box(const double* box);
int img_write_size(int rows, int cols);
int img_write_colour(int colour_class, int count);
int img_write_maps(int count, const unsigned char* red, const unsigned char* green, const unsigned char* blue);
int img_write_row(std::span<const std::int32_t> values);
int img_write_drape(int n, int count, std::span<const float> pairs);
int img_write_end();
int img_write_extent(const double* box);
// Copies the group at the channel's place into the capture file being
// written: 1, or -1 (a row longer than 2 x columns + 4 integers or an
// entry of more than 10 pairs fails the copy).
int img_copy_group(int channel);
int img_graphic_size(int channel, int& rows, int& cols);
void IMGTRN(const int& channel, double* t, int& status);
void IMGBOX(const int& channel, double* box, int& status);
void IMGDIM(const int& channel, int& rows, int& cols, int& status);
void IMGSIZ(const int& channel, int& rows, int& cols, int& status);
void IMGSKP(const int& channel, int& status);
void IMGDES(const int& channel, int& status);
void IMGBEG(int& mode);

// Forgets the headers of the last files the readers opened (their header
// queries fail until the next open); the result of the last reset.
int reset_image_readers();

// ---- Row packing and unpacking by depth ----

void pack_row_1(const std::uint32_t* values, std::uint32_t* out, int count);
void pack_row_4(const std::uint32_t* values, std::uint32_t* out, int count);
void pack_row_6(const std::uint32_t* values, std::uint32_t* out, int count);
void pack_row_8(const std::uint32_t* values, std::uint32_t* out, int count);
void pack_row_16(const std::uint32_t* values, std::uint32_t* out, int count);
void pack_row_24(const std::uint32_t* values, std::uint32_t* out, int count);
void pack_row_32(const std::uint32_t* values, std::uint32_t* out, int count);
// The packer of a display depth, or null.
PackRow pack_row_for_depth(int depth);
void unpack_8_to_32(const std::uint8_t* in, std::uint32_t* out, int count);
void unpack_16_to_32(const std::uint16_t* in, std::uint32_t* out, int count);
void unpack_2bit(const std::uint32_t* in, std::uint8_t* out, int count);
void unpack_4bit(const std::uint32_t* in, std::uint8_t* out, int count);
void unpack_6bit(const std::uint32_t* in, std::uint8_t* out, int count);
void unpack_12bit(const std::uint32_t* in, std::uint16_t* out, int count);

// ---- LZW and PackBits strip decoders ----

int lzw_init(std::size_t limit);
void lzw_free();
std::size_t lzw_decode(const unsigned char* input, unsigned char* output, std::size_t n);
// The decoder's steps, on its one program-wide state: lzw_start takes n
// bytes of input (kept by address until the next start; lzw_decode starts
// on its own input and forgets it when it returns) and opens
// a segment; lzw_next_code reads the next code of the current width (257
// after "END-OF-INFORMATION code is missing" when the input ends inside a
// code); lzw_reset_table is the Clear code's reset: width 9 and 258 the
// next code to define.
void lzw_start(const unsigned char* input, std::size_t n);
int lzw_next_code();
void lzw_reset_table();
std::size_t packbits_set_limit(std::size_t limit);
int packbits_decode(const unsigned char* input, unsigned char* output, std::size_t n);
// Writes at most 2 * n bytes (n >= 1) and returns how many.
std::size_t packbits_encode(const unsigned char* input, unsigned char* output, std::size_t n);

// ---- TIFF reader ----

struct TiffDescription {
  std::uint32_t new_subfile_type = 0, subfile_type = 1, width = 0, length = 0, bits_per_sample = 1;
  std::uint32_t compression = 1, photometric = 0, threshholding = 1, cell_width = 0, cell_length = 0;
  std::uint32_t fill_order = 1;
  std::string document_name, image_description, make, model;
  std::uint32_t strip_count = 0;
  std::unique_ptr<std::uint32_t[]> strip_offsets;
  std::uint32_t orientation = 1, samples_per_pixel = 1, rows_per_strip = 1073741823u;
  std::uint32_t byte_count_count = 0;
  std::unique_ptr<std::uint32_t[]> strip_byte_counts;
  std::uint32_t min_sample_value = 0, max_sample_value = 1;
  double x_resolution = 0, y_resolution = 0;
  std::uint32_t planar_configuration = 1;
  std::uint32_t t6_options = 0, resolution_unit = 2, predictor = 1;
  std::string software;
  std::uint32_t colour_map_count = 0;
  std::unique_ptr<std::uint16_t[]> colour_map;
  bool tiled = false;
};

int tiff_open(ImageContext& ctx, const char* path, int band, int kind);
int tiff_open_rgb(ImageContext& ctx, const char* path, int red, int green, int blue, int kind);
int tiff_use_runs(ImageContext& ctx);
int tiff_has_runs(const ImageContext& ctx);
// Copies of the open image's description and colour map record.
int tiff_get_description(const ImageContext& ctx, TiffDescription& description_out, ColourMap& cmap_out);
int tiff_file_byte_order();
int tiff_clear_open_flag();
int tiff_close();
// The steps of the open: the first directory read into a description (its
// defaults stored first; none when an entry cannot be taken), the
// description checked and repaired (0, or -1 after the refusal's message),
// the values of one tag as 32-bit words (false when they cannot be read),
// the single byte count of an uncompressed image raised to the whole
// image, the largest byte count, the defaults, the description's arrays
// and texts freed, and the file's length (its position kept).
const vok::TiffDirectory* tiff_read_directory(vok::TiffRecord* tiff, TiffDescription& description);
int tiff_check_description(vok::TiffRecord* tiff, TiffDescription& description);
bool tiff_tag_array(vok::TiffRecord* tiff, const vok::TiffDirectory* directory, std::uint16_t tag, std::uint16_t type,
                    std::uint32_t count, std::uint32_t value, std::unique_ptr<std::uint32_t[]>& out);
void tiff_raise_byte_count(TiffDescription& description);
std::uint32_t tiff_max_strip_bytes(const TiffDescription& description);
void tiff_default_description(TiffDescription& description);
void tiff_free_description(TiffDescription& description);
std::int64_t tiff_file_size(vok::TiffRecord* tiff);
// Zeroed arrays of n bytes, 16-bit or 32-bit words for the description;
// null when the memory cannot be had.
std::unique_ptr<std::uint8_t[]> tiff_alloc_bytes(std::size_t n);
std::unique_ptr<std::uint16_t[]> tiff_alloc_shorts(std::size_t n);
std::unique_ptr<std::uint32_t[]> tiff_alloc_longs(std::size_t n);
void reverse_bits(std::size_t n, unsigned char* buffer);
// The strip access of the open image: the strip's bytes (of every plane
// read) into raw_row, their count or -1; and the state of a new image
// (SAMPLES planes read together, KIND the strip mode, the three bands of
// an RGB image).
int tiff_read_strip(ImageContext& ctx, std::int64_t s);
void tiff_strip_init(int samples, int kind, bool three_band);
// The row fetchers tiff_open installs as read_row by the compression: 0,
// or -1 for a row out of range, a strip that cannot be read or decoded,
// and (all but plain) a row before the last one read.
int tiff_read_row_plain(ImageContext& ctx, int row);
int tiff_read_row_mh(ImageContext& ctx, int row);
int tiff_read_row_g4(ImageContext& ctx, int row);
int tiff_read_row_lzw(ImageContext& ctx, int row);
int tiff_read_row_packbits(ImageContext& ctx, int row);
int tiff_read_row_refused(ImageContext& ctx, int row);
// The run fetchers of tiff_use_runs (1-bit CCITT images).
int tiff_read_runs_mh(ImageContext& ctx, int row, int& count, std::uint16_t* runs, unsigned char* colours);
int tiff_read_runs_g4(ImageContext& ctx, int row, int& count, std::uint16_t* runs, unsigned char* colours);

// ---- Band-interleaved rows (by line, by pixel, band-sequential) ----

void reset_band_fetch(ImageContext& ctx);
// High-nibble-first unpacking of the window's bytes from `in` into `out`.
void nibbles_high_first(const ImageContext& ctx, const unsigned char* in, unsigned char* out);
int band_read_row_window(ImageContext& ctx, int row);
int band_read_row_full(ImageContext& ctx, int row);
int bsq_read_row_bands(ImageContext& ctx, int row);
void unpack_nibbles_hi(ImageContext& ctx);
void bip_band4(ImageContext& ctx);
void bip_band8(ImageContext& ctx);
void bip_band16(ImageContext& ctx);
void bip_band32(ImageContext& ctx);
void rgb_nibbles_hi(ImageContext& ctx);
void unpack_rgb16(ImageContext& ctx);
void unpack_rgb32(ImageContext& ctx);
void rgb_stretch16(ImageContext& ctx);
void rgb_stretch32(ImageContext& ctx);
void bip_rgb4(ImageContext& ctx);
void bip_rgb8(ImageContext& ctx);
void bip_rgb16(ImageContext& ctx);
void bip_rgb32(ImageContext& ctx);
void bil_planes4(ImageContext& ctx);
void bil_planes8(ImageContext& ctx);
void bil_planes16(ImageContext& ctx);
void bil_planes32(ImageContext& ctx);
void bip_planes4(ImageContext& ctx);
void bip_planes8(ImageContext& ctx);
void bip_planes16(ImageContext& ctx);
void bip_planes32(ImageContext& ctx);

// ---- BIL, BIP and BSQ reader (types 8, 9, 11) ----

// `layout` is the image type; band 0 opens all bands as planes (kind 0).
int bil_open(ImageContext& ctx, const char* path, int band, int kind, int layout);
int bil_open_rgb(ImageContext& ctx, const char* path, int red, int green, int blue, int kind, int layout);
// Three maps of 257 entries: 0, then 0 to 255.
int bil_grey_ramp(ColourMap& cmap);
int bil_get_header(const ImageContext& ctx, vok::StandardHeader& header_out, ColourMap* cmap_out);
void bil_clear_header_flag();
void bil_scale_row16(ImageContext& ctx);
void bil_scale_row32(ImageContext& ctx);
void bil_scale_rgb16(ImageContext& ctx);
void bil_scale_rgb32(ImageContext& ctx);

// ---- ERDAS LAN and GIS reader (type 3) ----

int erdas_open(ImageContext& ctx, const char* path, int band, int kind);
int erdas_open_rgb(ImageContext& ctx, const char* path, int red, int green, int blue, int kind);
// 0 ".gis", 1 ".lan" (either case), 2 any other name.
int erdas_file_kind(const char* path);
// The trailer (kind 0) or statistics file (kind 1) beside the image.
void erdas_side_file_name(int kind, const char* path, std::string& name_out);
int erdas_get_header(const ImageContext& ctx, vok::ErdasHeader& header_out, ColourMap* cmap_out);
void erdas_clear_header();
void unpack_record16(ImageContext& ctx);
void unpack_record32(ImageContext& ctx);
void unpack_rgb_nibbles_lo(ImageContext& ctx);
int erdas_read_row_nibbles(ImageContext& ctx, int row);

// ---- GRASS raster reader (type 4) ----

// `path` is "<database>/<mapset>/cell/<name>"; a non-zero kind delivers
// colour-map entries instead of values. 0 or -1.
int grass_open_image(ImageContext& ctx, const char* path, int kind);
// Three bands of a GRASS map are never shown: -1.
int grass_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue, int kind);
void grass_close_image(ImageContext& ctx);
int grass_get_header(const ImageContext& ctx, vok::GrassCellHead& header_out, ColourMap& cmap_out);
int grass_read_row_plain(ImageContext& ctx, int row);
int grass_read_row_packed_v1(ImageContext& ctx, int row);
int grass_read_row_packed(ImageContext& ctx, int row);
void grass_value_row8(ImageContext& ctx);
void grass_value_row16(ImageContext& ctx);
void grass_value_row24(ImageContext& ctx);
void grass_value_row32(ImageContext& ctx);
void grass_index_row8(ImageContext& ctx);
void grass_index_row16(ImageContext& ctx);
void grass_index_row24(ImageContext& ctx);
void grass_index_row32(ImageContext& ctx);
int grass_read_row_addresses(ImageContext& ctx);
int grass_alloc_packed_row(ImageContext& ctx);
// An n-byte big-endian cell; 4-byte cells carry a sign in their top bit.
std::int32_t grass_cell_value(int n, const unsigned char* bytes);

// ---- Raster product reader (types 1000 and up, through their handlers) ----

int udf_open_image(ImageContext& ctx, const char* path, int band, int kind, int type);
int udf_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue, int kind, int type);
int udf_close(ImageContext& ctx);
int udf_read_row(ImageContext& ctx, int row);
int udf_get_description(const ImageContext& ctx, vok::RasterProductSummary& description_out, ColourMap* cmap_out);
void udf_clear_description();
void udf_unpack_bits(ImageContext& ctx);
void udf_unpack_nibbles(ImageContext& ctx);
void udf_point8(ImageContext& ctx);
void udf_point16(ImageContext& ctx);
void udf_point32(ImageContext& ctx);
void udf_unpack_bits_range(ImageContext& ctx);
void udf_unpack_nibbles_range(ImageContext& ctx);
void udf_point8_range(ImageContext& ctx);
void udf_point16_range(ImageContext& ctx);
void udf_point32_range(ImageContext& ctx);
void udf_point16_stretch(ImageContext& ctx);
void udf_point32_stretch(ImageContext& ctx);

// ---- JFIF reader (type 15) ----

int jfif_open_image(ImageContext& ctx, const char* path, int band, int kind);
int jfif_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue);
int jfif_close(ImageContext& ctx);
int jfif_read_row(ImageContext& ctx, int row);
void jfif_rgb_planes(ImageContext& ctx);
// Width, height, components, precision, 1, 0 of the open image.
int jfif_get_description(const ImageContext& ctx, std::array<std::int32_t, 6>& description_out, ColourMap& cmap_out);
void jfif_clear_description();

// ---- BMP reader (type 14) ----

int bmp_open_image(ImageContext& ctx, const char* path, int band, int kind);
int bmp_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue);
int bmp_close(ImageContext& ctx);
// The window's read length and offsets; called by reset_row_fetch.
void bmp_seek_start(ImageContext& ctx);
int bmp_read_row(ImageContext& ctx, int row);
void bmp_bits(ImageContext& ctx);
void bmp_nibbles(ImageContext& ctx);
void bmp_pick_band(ImageContext& ctx);
void bmp_split_rgb(ImageContext& ctx);
void bmp_rgb(ImageContext& ctx);
int bmp_get_header(const ImageContext& ctx, vok::BmpHeader& header_out, ColourMap& cmap_out);
void bmp_clear_header();

}  // namespace vp
