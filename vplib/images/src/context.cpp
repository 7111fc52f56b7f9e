// The image context: initialisation, opening by type code, the closes and
// the buffers the context owns.
#include <cstring>

#include "vmgridio/fax_expand.hpp"
#include "vmgridio/image_headers.hpp"
#include "vplib/cell_layers.hpp"
#include "vplib/images.hpp"
#include "voklib/jfif.hpp"

namespace vp {

ImageContext::~ImageContext() {
  img_free_device(*this);
  if (type == 7) tiff_close();
  if (type == 15) vok::jfif_close_read();
  if (file) std::fclose(file);
}

int img_context_init(ImageContext& ctx) {
  ctx.type = -1;
  ctx.bands = 1;
  ctx.read_row = nullptr;
  ctx.read_runs = nullptr;
  ctx.unpack_row = nullptr;
  ctx.remap_row = ctx.stretch_row = ctx.to_device_row = nullptr;
  ctx.pack_row = nullptr;
  ctx.direct_mode = 0;
  ctx.colour_row = nullptr;
  ctx.has_colour_row = 0;
  ctx.grid_block.reset();
  img_clear_input_rows(ctx);
  img_clear_output_rows(ctx);
  ctx.raw_row_bytes = ctx.second_row_bytes = 0;
  cmap_init(ctx.cmap);
  remap_init(ctx.remap);
  return 1;
}

int img_grid_block_new(ImageContext& ctx) {
  ctx.grid_block = std::make_unique<GridBlock>();
  ctx.grid_block->prepared = 1;
  cell_prepare(ctx);
  cell_clear_tiles(ctx);
  return 1;
}

namespace {

const GridImageReaders* grid_readers = nullptr;

// Grids and ADRG images through the readers handed over, if any. The type
// is set before the open so that every close reaches the reader's close.
int grid_type_open(ImageContext& ctx, const char* path, int type, int band, int red, int green, int blue, int kind,
                   bool bands_open, const char* option1, const char* option2) {
  if (!grid_readers) return -1;
  const auto open = bands_open ? nullptr : grid_readers->open;
  const auto open_bands = bands_open ? grid_readers->open_bands : nullptr;
  if (!open && !open_bands) return -1;
  img_grid_block_new(ctx);
  ctx.type = type;
  return open ? open(ctx, path, type, band, kind, option1, option2)
              : open_bands(ctx, path, type, red, green, blue, kind, option1, option2);
}

void grid_type_close(ImageContext& ctx, bool bands) {
  if (grid_readers && grid_readers->close && ctx.grid_block) grid_readers->close(ctx, bands);
}

// Whole image (`bands_open` false) or three bands; only the readers built so
// far have entries, the others are refused.
int open_by_type(ImageContext& ctx, const char* path, int type, int band, int red, int green, int blue, int kind,
                 bool bands_open, const char* option1, const char* option2) {
  img_context_init(ctx);
  ctx.direct_mode = (kind == 1 || kind == 4) ? 1 : 0;
  int result = -1;
  switch (type) {
    case 7:
      result = bands_open ? tiff_open_rgb(ctx, path, red, green, blue, kind) : tiff_open(ctx, path, band, kind);
      break;
    case 4:
      result = bands_open ? grass_open_bands(ctx, path, red, green, blue, kind) : grass_open_image(ctx, path, kind);
      break;
    case 2: result = bands_open ? -1 : sun_open(ctx, path, kind); break;
    case 1: result = bands_open ? -1 : rlc_open(ctx, path, kind); break;
    case 5: result = bands_open ? -1 : svf_open(ctx, path, kind); break;
    case 6: result = bands_open ? -1 : lattice_open(ctx, path, kind); break;
    case 100: result = bands_open ? -1 : graphic_open(ctx, band, kind); break;
    case 3:
      result = bands_open ? erdas_open_rgb(ctx, path, red, green, blue, kind) : erdas_open(ctx, path, band, kind);
      break;
    case 8:
    case 9:
    case 11:
      result =
          bands_open ? bil_open_rgb(ctx, path, red, green, blue, kind, type) : bil_open(ctx, path, band, kind, type);
      break;
    case 14:
      result = bands_open ? bmp_open_bands(ctx, path, red, green, blue) : bmp_open_image(ctx, path, band, kind);
      break;
    case 15:
      result = bands_open ? jfif_open_bands(ctx, path, red, green, blue) : jfif_open_image(ctx, path, band, kind);
      break;
    case 10:
    case 13:
      result = grid_type_open(ctx, path, type, band, red, green, blue, kind, bands_open, option1, option2);
      break;
    case 12:
      img_grid_block_new(ctx);
      ctx.type = 12;
      result = bands_open ? vok::imagine_stub_open_band(path, band) : vok::imagine_stub_open(path);
      break;
    default:
      if (type >= 1000)
        result = bands_open ? udf_open_bands(ctx, path, red, green, blue, kind, type)
                            : udf_open_image(ctx, path, band, kind, type);
      break;
  }
  cmap_finish(ctx.cmap);
  return result == -1 ? -1 : 1;
}

void close_stream(ImageContext& ctx) {
  if (ctx.file) {
    std::fclose(ctx.file);
    ctx.file = nullptr;
  }
}

}  // namespace

void set_grid_image_readers(const GridImageReaders* readers) { grid_readers = readers; }

const GridImageReaders* grid_image_readers() { return grid_readers; }

int img_open(ImageContext& ctx, const char* path, int type, int band, int kind, const char* option_text1,
             const char* option_text2) {
  return open_by_type(ctx, path, type, band, 0, 0, 0, kind, false, option_text1, option_text2);
}

int img_open_bands(ImageContext& ctx, const char* path, int type, int red_band, int green_band, int blue_band, int kind,
                   const char* option_text1, const char* option_text2) {
  return open_by_type(ctx, path, type, 0, red_band, green_band, blue_band, kind, true, option_text1, option_text2);
}

int img_close_file(ImageContext& ctx) {
  switch (ctx.type) {
    case 7:
      tiff_close();
      close_stream(ctx);
      break;
    case 12: vok::imagine_stub_close(); break;
    case 10:
    case 13:
      grid_type_close(ctx, false);
      close_stream(ctx);
      break;
    case 5:
      if (ctx.handle > 0) vm::gcloseC(ctx.handle);
      ctx.handle = 0;
      break;
    case 6:
      if (ctx.handle > 0) vm::latclsC(ctx.handle);
      ctx.handle = 0;
      break;
    case 100: graphic_close(ctx); break;
    case 4: grass_close_image(ctx); break;
    case 14: bmp_close(ctx); break;
    case 15: jfif_close(ctx); break;
    default:
      if (ctx.type >= 1000) udf_close(ctx);
      close_stream(ctx);
      break;
  }
  ctx.grid_block.reset();
  return 0;
}

int img_close_bands_file(ImageContext& ctx) {
  switch (ctx.type) {
    case 7:
      tiff_close();
      close_stream(ctx);
      break;
    case 12: vok::imagine_stub_close_band(0); break;
    case 10:
    case 13:
      grid_type_close(ctx, true);
      close_stream(ctx);
      break;
    case 4: grass_close_image(ctx); break;
    case 14: bmp_close(ctx); break;
    case 15: jfif_close(ctx); break;
    default:
      if (ctx.type >= 1000) udf_close(ctx);
      close_stream(ctx);
      break;
  }
  ctx.grid_block.reset();
  return 0;
}

int img_close(ImageContext& ctx) {
  img_close_file(ctx);
  img_free_pixel_buffers(ctx);
  img_free_output_row(ctx);
  return 0;
}

int img_close_keep_buffers(ImageContext& ctx) { return img_close_file(ctx); }

int img_close_bands(ImageContext& ctx) {
  img_close_bands_file(ctx);
  img_free_band_buffers(ctx);
  img_free_output_band_rows(ctx);
  return 0;
}

int img_close_bands_keep_buffers(ImageContext& ctx) { return img_close_bands_file(ctx); }

void img_set_direct_mode(ImageContext& ctx) { ctx.direct_mode = 1; }

void img_clear_direct_mode(ImageContext& ctx) {
  ctx.direct_mode = 0;
  if (ctx.bits == 1) {
    // The expanders deliver window rows at image resolution.
    vm::set_g3_globals(ctx.first_col, ctx.win_cols, 0, ctx.raw_row.get(), ctx.cur_pixel8, nullptr, nullptr);
    vm::set_g4_globals(ctx.first_col, ctx.win_cols, 0, ctx.raw_row.get(), ctx.cur_pixel8, nullptr, nullptr);
  }
}

int reset_image_readers() {
  sun_clear_header();
  rlc_clear_header();
  erdas_clear_header();
  svf_clear_header();
  lattice_clear_header();
  tiff_clear_open_flag();
  bil_clear_header_flag();
  const int result = vok::img_stub_reset();
  if (grid_readers && grid_readers->reset) grid_readers->reset();
  bmp_clear_header();
  return result;
}

int img_select_runs(ImageContext& ctx) {
  if (ctx.type == 7) return tiff_use_runs(ctx);
  if (ctx.type == 1) return rlc_use_runs(ctx);
  return -1;
}

int img_has_runs(ImageContext& ctx) {
  if (ctx.type == 7) return tiff_has_runs(ctx);
  if (ctx.type == 1) return rlc_has_runs(ctx);
  return 0;
}

// ---- Buffers ----

int img_element_bits(int bits) {
  if (bits <= 8) return 8;
  if (bits <= 16) return 16;
  if (bits <= 32) return 32;
  return -1;
}

namespace {

std::size_t element_bytes(int bits) { return static_cast<std::size_t>(img_element_bits(bits) / 8); }

std::size_t non_negative(std::int64_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

int img_alloc_pixel_row(ImageContext& ctx) {
  if (ctx.bits > 32) return -1;
  const std::size_t n = non_negative(std::int64_t(ctx.bands) * ctx.cols);
  const std::size_t size = element_bytes(ctx.bits);
  ImgMemory m = vok::img_calloc(n ? n : 1, size);
  if (!m) return -1;
  if (size == 1) {
    ctx.pixel_row8 = std::move(m);
    ctx.cur_pixel8 = ctx.pixel_row8.get();
  } else if (size == 2) {
    ctx.pixel_row16 = std::move(m);
    ctx.cur_pixel16 = reinterpret_cast<std::uint16_t*>(ctx.pixel_row16.get());
  } else {
    ctx.pixel_row32 = std::move(m);
    ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(ctx.pixel_row32.get());
  }
  // Whole rows until a window is set.
  vm::set_g4_globals(0, ctx.cols, 0, ctx.raw_row.get(), ctx.cur_pixel8, nullptr, nullptr);
  vm::set_g3_globals(0, ctx.cols, 0, ctx.raw_row.get(), ctx.cur_pixel8, nullptr, nullptr);
  return 1;
}

int img_alloc_band_rows(ImageContext& ctx) {
  if (ctx.bits > 32) return -1;
  const std::size_t n = non_negative(ctx.cols);
  const std::size_t size = element_bytes(ctx.bits);
  for (int k = 0; k < 3; ++k) {
    ImgMemory m = vok::img_calloc(n ? n : 1, size);
    if (!m) return -1;
    if (size == 1) {
      ctx.band_row8[k] = std::move(m);
      ctx.cur_band8[k] = ctx.band_row8[k].get();
    } else if (size == 2) {
      ctx.band_row16[k] = std::move(m);
      ctx.cur_band16[k] = reinterpret_cast<std::uint16_t*>(ctx.band_row16[k].get());
    } else {
      ctx.band_row32[k] = std::move(m);
      ctx.cur_band32[k] = reinterpret_cast<std::uint32_t*>(ctx.band_row32[k].get());
    }
  }
  return 1;
}

namespace {

int output_size(const ImageContext& ctx, char letter, std::size_t& n) {
  switch (letter) {
    case 's': n = non_negative(ctx.out_cols); return 1;
    case 'p': n = non_negative(ctx.out_cols > ctx.win_cols ? ctx.out_cols : ctx.win_cols); return 1;
    case 'i': n = non_negative(ctx.win_cols); return 1;
    default: return -1;
  }
}

std::uint32_t* words(ImgMemory& m) { return reinterpret_cast<std::uint32_t*>(m.get()); }

}  // namespace

int img_alloc_output_row(ImageContext& ctx, char letter) {
  std::size_t n = 0;
  if (output_size(ctx, letter, n) != 1) return -1;
  ctx.out_row = vok::img_calloc(n ? n : 1, 4);
  if (!ctx.out_row) return -1;
  ctx.cur_out_row = words(ctx.out_row);
  ctx.out_row2 = vok::img_calloc(n ? n : 1, 4);
  if (!ctx.out_row2) return -1;
  ctx.cur_out_row2 = words(ctx.out_row2);
  return 1;
}

int img_alloc_output_band_rows(ImageContext& ctx, char letter) {
  std::size_t n = 0;
  if (output_size(ctx, letter, n) != 1) return -1;
  for (int k = 0; k < 3; ++k) {
    ctx.out_band_row[k] = vok::img_calloc(n ? n : 1, 4);
    if (!ctx.out_band_row[k]) return -1;
    ctx.cur_out_band[k] = words(ctx.out_band_row[k]);
  }
  ctx.out_row2 = vok::img_calloc(n ? n : 1, 4);
  if (!ctx.out_row2) return -1;
  ctx.cur_out_row2 = words(ctx.out_row2);
  return 1;
}

int img_alloc_packed_row(ImageContext& ctx) {
  const std::size_t n = non_negative(ctx.out_cols);
  ctx.packed_row = vok::img_calloc(n ? n : 1, 4);
  return ctx.packed_row ? 1 : -1;
}

int img_set_hardcopy_depth(ImageContext& ctx) {
  ctx.device_depth = ctx.colour_depth = 32;
  return 1;
}

void img_clear_input_rows(ImageContext& ctx) {
  // Owned buffers are released here (the context owns them through RAII).
  ctx.pixel_row8.reset();
  ctx.pixel_row16.reset();
  ctx.pixel_row32.reset();
  ctx.cur_pixel8 = nullptr;
  ctx.cur_pixel16 = nullptr;
  ctx.cur_pixel32 = nullptr;
  for (int k = 0; k < 3; ++k) {
    ctx.band_row8[k].reset();
    ctx.band_row16[k].reset();
    ctx.band_row32[k].reset();
    ctx.cur_band8[k] = nullptr;
    ctx.cur_band16[k] = nullptr;
    ctx.cur_band32[k] = nullptr;
  }
  ctx.raw_row.reset();
  ctx.second_row.reset();
  ctx.lattice_buffer.reset();
  ctx.svf_buffer.reset();
  ctx.row_offsets.reset();
  ctx.cmap.red.reset();
  ctx.cmap.green.reset();
  ctx.cmap.blue.reset();
  ctx.cmap.fixed_colour.reset();
}

void img_clear_maps(ImageContext& ctx) {
  ctx.colour_lut.reset();
  ctx.colour_lut_count = 0;
  ctx.col_map.reset();
}

void img_clear_device(ImageContext& ctx) {
  // The context owns its buffers and block: nothing may be dropped unfreed.
  img_free_device(ctx);
}

void img_clear_output_rows(ImageContext& ctx) {
  ctx.out_row.reset();
  for (auto& r : ctx.out_band_row) r.reset();
  ctx.out_row2.reset();
  ctx.cur_out_row = ctx.cur_out_row2 = nullptr;
  ctx.cur_out_band = {};
  img_clear_maps(ctx);
  img_clear_device(ctx);
}

void img_free_pixel_row(ImageContext& ctx) {
  switch (img_element_bits(ctx.bits)) {
    case 8: ctx.pixel_row8.reset(); break;
    case 16: ctx.pixel_row16.reset(); break;
    case 32: ctx.pixel_row32.reset(); break;
    default: break;
  }
}

void img_free_band_rows(ImageContext& ctx) {
  for (int k = 0; k < 3; ++k) switch (img_element_bits(ctx.bits)) {
      case 8: ctx.band_row8[k].reset(); break;
      case 16: ctx.band_row16[k].reset(); break;
      case 32: ctx.band_row32[k].reset(); break;
      default: break;
    }
}

void img_free_reader_buffers(ImageContext& ctx) {
  ctx.raw_row.reset();
  ctx.second_row.reset();
  ctx.raw_row_bytes = ctx.second_row_bytes = 0;
  ctx.lattice_buffer.reset();
  ctx.svf_buffer.reset();
  ctx.row_offsets.reset();
  cmap_free_maps(ctx.cmap);
  remap_free_tables(ctx.remap);
}

void img_free_pixel_buffers(ImageContext& ctx) {
  img_free_pixel_row(ctx);
  img_free_reader_buffers(ctx);
}

void img_free_band_buffers(ImageContext& ctx) {
  img_free_band_rows(ctx);
  img_free_reader_buffers(ctx);
}

void img_free_device(ImageContext& ctx) {
  ctx.packed_row.reset();
  ctx.packed_block.reset();
  ctx.packed_block_rows = 0;
  if (ctx.device_image && ctx.free_device_image) ctx.free_device_image(ctx.device_image);
  ctx.device_image = nullptr;
}

void img_free_output_maps(ImageContext& ctx) {
  ctx.col_map.reset();
  ctx.colour_lut.reset();
  ctx.colour_lut_count = 0;
  img_free_device(ctx);
}

void img_free_output_row(ImageContext& ctx) {
  ctx.out_row.reset();
  ctx.out_row2.reset();
  img_free_output_maps(ctx);
}

void img_free_output_band_rows(ImageContext& ctx) {
  for (auto& r : ctx.out_band_row) r.reset();
  ctx.out_row2.reset();
  img_free_output_maps(ctx);
}

}  // namespace vp
