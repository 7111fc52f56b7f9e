// Row conversion between reading an image row and drawing it: value remaps,
// the range move into an external colour map, and the column converters that
// pick, for each output column, the window column shown and turn it into a
// device colour (direct colour) or copy it for the quantiser.
//
// Device tables are read through `lut_at`: a pixel value past the table (a
// file whose values exceed its own colour map) shows device colour 0.
#include <cstdint>
#include <cstring>

#include "vmgridio/fax_expand.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

bool is_external(const char* name) { return std::strncmp(name, "EXTERNAL", 128) == 0; }

const std::uint32_t* col_map_of(const ImageContext& ctx) {
  return reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
}

std::uint32_t lut_at(const ImageContext& ctx, std::uint32_t v) {
  if (v >= static_cast<std::uint32_t>(ctx.colour_lut_count)) return 0;
  return reinterpret_cast<const std::uint32_t*>(ctx.colour_lut.get())[v];
}

template <typename T>
T* pixel_row(ImageContext& ctx) {
  if constexpr (sizeof(T) == 1) return ctx.cur_pixel8;
  else if constexpr (sizeof(T) == 2) return ctx.cur_pixel16;
  else return ctx.cur_pixel32;
}

template <typename T>
T* band_row(ImageContext& ctx, int b) {
  if constexpr (sizeof(T) == 1) return ctx.cur_band8[static_cast<std::size_t>(b)];
  else if constexpr (sizeof(T) == 2) return ctx.cur_band16[static_cast<std::size_t>(b)];
  else return ctx.cur_band32[static_cast<std::size_t>(b)];
}

// ---- remaps ----

// Values of 32-bit rows are compared unsigned and the no-data value
// -2147483647 passes unchanged; narrower rows compare their values as they
// are and keep the low bytes of the table value.
template <typename T, bool kPassNoData>
void remap_values(T* row, int n, const RemapEntry& e) {
  if (!row || !e.table || e.max < e.min) return;
  const std::int32_t* table = e.table.get();
  if constexpr (sizeof(T) == 4) {
    const auto lo = static_cast<std::uint32_t>(e.min), hi = static_cast<std::uint32_t>(e.max);
    for (int k = 0; k < n; ++k) {
      std::uint32_t v = static_cast<std::uint32_t>(row[k]);
      if (kPassNoData && v == 0x80000001u) continue;
      if (v < lo) v = lo;
      if (v > hi) v = hi;
      row[k] = static_cast<T>(table[v - lo]);
    }
  } else {
    for (int k = 0; k < n; ++k) {
      std::int64_t v = row[k];
      if (v < e.min) v = e.min;
      if (v > e.max) v = e.max;
      row[k] = static_cast<T>(table[v - e.min]);
    }
  }
}

template <typename T>
void remap_one(ImageContext& ctx) {
  remap_values<T, sizeof(T) == 4>(pixel_row<T>(ctx), ctx.win_cols, ctx.remap.entry[0]);
}

template <typename T>
void remap_three(ImageContext& ctx) {
  for (int b = 0; b < 3; ++b)
    remap_values<T, false>(band_row<T>(ctx, b), ctx.win_cols, ctx.remap.entry[static_cast<std::size_t>(b)]);
}

// ---- the range move ----

// Values of 32-bit rows are compared with the map's range as unsigned
// numbers; narrower rows compare their values as they are.
template <typename T>
void stretch_values(T* row, int n, const ColourMap& m) {
  if (!row || m.count == 0) return;
  const auto base = static_cast<std::uint32_t>(m.index_base), outside = static_cast<std::uint32_t>(m.outside_index);
  if constexpr (sizeof(T) == 4) {
    const auto first = static_cast<std::uint32_t>(m.first), last = static_cast<std::uint32_t>(m.last);
    for (int k = 0; k < n; ++k) {
      const auto v = static_cast<std::uint32_t>(row[k]);
      row[k] = static_cast<T>(v < first || v > last ? outside : v + base - first);
    }
  } else {
    for (int k = 0; k < n; ++k) {
      const std::int64_t v = row[k];
      row[k] = static_cast<T>(v < m.first || v > m.last ? outside : static_cast<std::uint32_t>(v + base - m.first));
    }
  }
}

template <typename T>
void stretch_one(ImageContext& ctx) {
  stretch_values(pixel_row<T>(ctx), ctx.win_cols, ctx.cmap);
}

// ---- column converters ----

template <typename T>
void column_lookup(ImageContext& ctx) {
  const T* source = pixel_row<T>(ctx);
  const std::uint32_t* map = col_map_of(ctx);
  if (!source || !map || !ctx.cur_out_row) return;
  for (int k = 0; k < ctx.out_cols; ++k) ctx.cur_out_row[k] = lut_at(ctx, source[map[k]]);
}

template <typename T>
void column_copy(ImageContext& ctx) {
  const T* source = pixel_row<T>(ctx);
  const std::uint32_t* map = col_map_of(ctx);
  if (!source || !map || !ctx.cur_out_row) return;
  for (int k = 0; k < ctx.out_cols; ++k) ctx.cur_out_row[k] = source[map[k]];
}

template <typename T>
void column_copy_rgb(ImageContext& ctx) {
  const std::uint32_t* map = col_map_of(ctx);
  if (!map) return;
  for (int b = 0; b < 3; ++b) {
    const T* source = band_row<T>(ctx, b);
    std::uint32_t* out = ctx.cur_out_band[static_cast<std::size_t>(b)];
    if (!source || !out) continue;
    for (int k = 0; k < ctx.out_cols; ++k) out[k] = source[map[k]];
  }
}

// ---- hardcopy rows ----

template <typename T>
void lookup_row(ImageContext& ctx, std::uint32_t* destination, int n) {
  const T* source = pixel_row<T>(ctx);
  if (!source || !destination) return;
  for (int k = 0; k < n; ++k) destination[k] = lut_at(ctx, source[k]);
}

template <typename T>
void copy_row(ImageContext& ctx, int n) {
  const T* source = pixel_row<T>(ctx);
  if (!source || !ctx.cur_out_row) return;
  for (int k = 0; k < n; ++k) ctx.cur_out_row[k] = source[k];
}

template <typename T>
void copy_rgb(ImageContext& ctx, int n) {
  for (int b = 0; b < 3; ++b) {
    const T* source = band_row<T>(ctx, b);
    std::uint32_t* out = ctx.cur_out_band[static_cast<std::size_t>(b)];
    if (!source || !out) continue;
    for (int k = 0; k < n; ++k) out[k] = source[k];
  }
}

// ---- cell-layer converters ----

template <typename T>
void list_lookup(ImageContext& ctx, int n, const std::int32_t* p) {
  const T* source = pixel_row<T>(ctx);
  if (!source || !p || !ctx.cur_out_row) return;
  for (int k = 0; k < n; ++k) ctx.cur_out_row[k] = lut_at(ctx, source[p[k]]);
}

template <typename T>
void list_copy(ImageContext& ctx, int n, const std::int32_t* p) {
  const T* source = pixel_row<T>(ctx);
  if (!source || !p || !ctx.cur_out_row) return;
  for (int k = 0; k < n; ++k) ctx.cur_out_row[k] = source[p[k]];
}

template <typename T>
void list_copy_rgb(ImageContext& ctx, int n, const std::int32_t* p) {
  if (!p) return;
  for (int b = 0; b < 3; ++b) {
    const T* source = band_row<T>(ctx, b);
    std::uint32_t* out = ctx.cur_out_band[static_cast<std::size_t>(b)];
    if (!source || !out) continue;
    for (int k = 0; k < n; ++k) out[k] = source[p[k]];
  }
}

// The member of a family for the pixel width, or null above 32 bits.
template <typename F>
F by_width(int bits, F f8, F f16, F f32) {
  if (bits <= 8) return f8;
  if (bits <= 16) return f16;
  if (bits <= 32) return f32;
  return nullptr;
}

template <typename F>
void install(F& slot, F f) {
  if (f) slot = f;
}

}  // namespace

void row_hook_none(ImageContext&) {}

void remap_row8(ImageContext& ctx) { remap_one<std::uint8_t>(ctx); }
void remap_row16(ImageContext& ctx) { remap_one<std::uint16_t>(ctx); }
void remap_row32(ImageContext& ctx) { remap_one<std::uint32_t>(ctx); }
void remap_out_row(ImageContext& ctx) {
  remap_values<std::uint32_t, true>(ctx.cur_out_row, ctx.out_cols, ctx.remap.entry[0]);
}
void remap_rgb8(ImageContext& ctx) { remap_three<std::uint8_t>(ctx); }
void remap_rgb16(ImageContext& ctx) { remap_three<std::uint16_t>(ctx); }
void remap_rgb32(ImageContext& ctx) { remap_three<std::uint32_t>(ctx); }
void stretch_row8(ImageContext& ctx) { stretch_one<std::uint8_t>(ctx); }
void stretch_row16(ImageContext& ctx) { stretch_one<std::uint16_t>(ctx); }
void stretch_row32(ImageContext& ctx) { stretch_one<std::uint32_t>(ctx); }
void stretch_out_row(ImageContext& ctx) { stretch_values(ctx.cur_out_row, ctx.out_cols, ctx.cmap); }
void column_lookup8(ImageContext& ctx) { column_lookup<std::uint8_t>(ctx); }
void column_lookup16(ImageContext& ctx) { column_lookup<std::uint16_t>(ctx); }
void column_lookup32(ImageContext& ctx) { column_lookup<std::uint32_t>(ctx); }
void lookup_in_place(ImageContext& ctx) {
  if (!ctx.cur_out_row) return;
  for (int k = 0; k < ctx.out_cols; ++k) ctx.cur_out_row[k] = lut_at(ctx, ctx.cur_out_row[k]);
}
void column_copy8(ImageContext& ctx) { column_copy<std::uint8_t>(ctx); }
void column_copy16(ImageContext& ctx) { column_copy<std::uint16_t>(ctx); }
void column_copy32(ImageContext& ctx) { column_copy<std::uint32_t>(ctx); }
void column_copy_rgb8(ImageContext& ctx) { column_copy_rgb<std::uint8_t>(ctx); }
void column_copy_rgb16(ImageContext& ctx) { column_copy_rgb<std::uint16_t>(ctx); }
void column_copy_rgb32(ImageContext& ctx) { column_copy_rgb<std::uint32_t>(ctx); }

void lookup_row8(ImageContext& ctx, std::uint32_t* d, int n) { lookup_row<std::uint8_t>(ctx, d, n); }
void lookup_row16(ImageContext& ctx, std::uint32_t* d, int n) { lookup_row<std::uint16_t>(ctx, d, n); }
void lookup_row32(ImageContext& ctx, std::uint32_t* d, int n) { lookup_row<std::uint32_t>(ctx, d, n); }
void copy_row8(ImageContext& ctx, int n) { copy_row<std::uint8_t>(ctx, n); }
void copy_row16(ImageContext& ctx, int n) { copy_row<std::uint16_t>(ctx, n); }
void copy_row32(ImageContext& ctx, int n) { copy_row<std::uint32_t>(ctx, n); }
void copy_rgb8(ImageContext& ctx, int n) { copy_rgb<std::uint8_t>(ctx, n); }
void copy_rgb16(ImageContext& ctx, int n) { copy_rgb<std::uint16_t>(ctx, n); }
void copy_rgb32(ImageContext& ctx, int n) { copy_rgb<std::uint32_t>(ctx, n); }

void list_lookup8(ImageContext& ctx, int n, const std::int32_t* p) { list_lookup<std::uint8_t>(ctx, n, p); }
void list_lookup16(ImageContext& ctx, int n, const std::int32_t* p) { list_lookup<std::uint16_t>(ctx, n, p); }
void list_lookup32(ImageContext& ctx, int n, const std::int32_t* p) { list_lookup<std::uint32_t>(ctx, n, p); }
void list_lookup_in_place(ImageContext& ctx, int n, const std::int32_t*) {
  if (!ctx.cur_out_row) return;
  for (int k = 0; k < n; ++k) ctx.cur_out_row[k] = lut_at(ctx, ctx.cur_out_row[k]);
}
void list_copy8(ImageContext& ctx, int n, const std::int32_t* p) { list_copy<std::uint8_t>(ctx, n, p); }
void list_copy16(ImageContext& ctx, int n, const std::int32_t* p) { list_copy<std::uint16_t>(ctx, n, p); }
void list_copy32(ImageContext& ctx, int n, const std::int32_t* p) { list_copy<std::uint32_t>(ctx, n, p); }
void list_copy_rgb8(ImageContext& ctx, int n, const std::int32_t* p) { list_copy_rgb<std::uint8_t>(ctx, n, p); }
void list_copy_rgb16(ImageContext& ctx, int n, const std::int32_t* p) { list_copy_rgb<std::uint16_t>(ctx, n, p); }
void list_copy_rgb32(ImageContext& ctx, int n, const std::int32_t* p) { list_copy_rgb<std::uint32_t>(ctx, n, p); }
void list_none(ImageContext&, int, const std::int32_t*) {}
void masked_lookup(ImageContext& ctx, std::uint32_t* destination, int n) {
  if (!ctx.cur_out_row || !destination) return;
  for (int k = 0; k < n; ++k) destination[k] = ctx.cur_out_row[k] == 0 ? 0 : lut_at(ctx, ctx.cur_out_row[k]);
}
void masked_constant(ImageContext& ctx, std::uint32_t* destination, int n, std::uint32_t colour) {
  if (!ctx.cur_out_row || !destination) return;
  for (int k = 0; k < n; ++k) destination[k] = ctx.cur_out_row[k] == 0 ? 0 : colour;
}

// ---- selection ----

int img_select_remaps(ImageContext& ctx) {
  if (is_external(ctx.remap.name) && ctx.remap.entry[0].count != 0)
    install(ctx.remap_row, by_width<RowHook>(ctx.bits, remap_row8, remap_row16, remap_row32));
  else if (!ctx.remap_row) ctx.remap_row = row_hook_none;
  if (is_external(ctx.cmap.name))
    install(ctx.stretch_row, by_width<RowHook>(ctx.bits, stretch_row8, stretch_row16, stretch_row32));
  else if (!ctx.stretch_row) ctx.stretch_row = row_hook_none;
  // A width above 32 bits leaves the slots as they were; they are never empty.
  if (!ctx.remap_row) ctx.remap_row = row_hook_none;
  if (!ctx.stretch_row) ctx.stretch_row = row_hook_none;
  return 1;
}

int img_select_rgb_remaps(ImageContext& ctx) {
  const auto& e = ctx.remap.entry;
  if (is_external(ctx.remap.name) && (e[0].count != 0 || e[1].count != 0 || e[2].count != 0))
    install(ctx.remap_row, by_width<RowHook>(ctx.bits, remap_rgb8, remap_rgb16, remap_rgb32));
  else if (!ctx.remap_row) ctx.remap_row = row_hook_none;
  if (!ctx.remap_row) ctx.remap_row = row_hook_none;
  ctx.stretch_row = row_hook_none;
  return 1;
}

int img_select_converters(ImageContext& ctx, int transparent) {
  img_select_remaps(ctx);
  RowHook h = row_hook_none;
  if (ctx.bits == 1 && transparent) {
    ctx.to_device_row = column_copy8;
  } else if (ctx.has_colour_row == 1) {
    install(ctx.to_device_row, by_width<RowHook>(ctx.bits, column_copy8, column_copy16, column_copy32));
  } else {
    install(ctx.to_device_row, by_width<RowHook>(ctx.bits, column_lookup8, column_lookup16, column_lookup32));
    h = lookup_in_place;
  }
  if (ctx.direct_mode && (ctx.type == 1 || ctx.type == 7 || ctx.type == 10)) {
    // These readers place the values in the output columns themselves.
    ctx.to_device_row = h;
    if (ctx.type == 10) {
      ctx.remap_row = ctx.stretch_row = row_hook_none;
    } else {
      if (is_external(ctx.remap.name)) ctx.remap_row = remap_out_row;
      if (is_external(ctx.cmap.name)) ctx.stretch_row = stretch_out_row;
    }
  }
  if (!ctx.to_device_row) ctx.to_device_row = row_hook_none;
  if (ctx.bits == 1) {
    const std::uint32_t* map = col_map_of(ctx);
    vm::set_g3_globals(ctx.first_col, ctx.win_cols, ctx.out_cols, ctx.raw_row.get(), ctx.cur_pixel8, ctx.cur_out_row,
                       map);
    vm::set_g4_globals(ctx.first_col, ctx.win_cols, ctx.out_cols, ctx.raw_row.get(), ctx.cur_pixel8, ctx.cur_out_row,
                       map);
  }
  return 1;
}

int img_select_rgb_converters(ImageContext& ctx) {
  img_select_rgb_remaps(ctx);
  install(ctx.to_device_row, by_width<RowHook>(ctx.bits, column_copy_rgb8, column_copy_rgb16, column_copy_rgb32));
  if (ctx.direct_mode && ctx.type == 7) ctx.to_device_row = row_hook_none;
  if (!ctx.to_device_row) ctx.to_device_row = row_hook_none;
  return 1;
}

}  // namespace vp
