// The band-row steps the grid readers share: the remap transforms of
// integer, real and byte rows, a row finished as the one-band reader
// treats it, and a band's remap settings made current.
#pragma once

#include <cstdint>

#include "vplib/grid_images.hpp"
#include "vplib/images.hpp"

namespace vp::grid_rows {

inline void transform_int(const GridBlock& b, std::int32_t* row, int n) {
  switch (b.remap_kind) {
    case 2: grid_linear_int_row(b, row, n); break;
    case 3:
    case 4:
    case 5: grid_table_int_row(b, row, n); break;
    case 10: grid_binary_int_row(b, row, n); break;
    default: break;
  }
}

inline void transform_float(const GridBlock& b, std::int32_t* row, int n) {
  switch (b.remap_kind) {
    case 2: grid_linear_float_row(b, row, n); break;
    case 3:
    case 4:
    case 5: grid_table_float_row(b, row, n); break;
    case 10: grid_binary_float_row(b, row, n); break;
    default: grid_float_to_int_row(b, row, n); break;
  }
}

inline void transform_byte(const GridBlock& b, std::uint8_t* row, int n) {
  switch (b.remap_kind) {
    case 2: grid_linear_byte_row(b, row, n); break;
    case 3:
    case 4:
    case 5: grid_table_byte_row(b, row, n); break;
    case 10: grid_binary_byte_row(b, row, n); break;
    default: break;
  }
}

// One band row of 32-bit values as the one-band row reader treats it.
inline void finish_row(const ImageContext& ctx, const GridBlock& b, std::int32_t* row, int n) {
  if (b.value_type[0] == 2) {
    transform_float(b, row, n);
    grid_fold_row(ctx, row, n);
  } else if (b.direct_bytes) {
    grid_clear_nodata_row(b, row, n);
  } else {
    transform_int(b, row, n);
    grid_fold_row(ctx, row, n);
  }
}

inline void finish_byte_row(const ImageContext& ctx, const GridBlock& b, std::uint8_t* row, int n) {
  if (b.direct_bytes) {
    grid_clear_nodata_byte_row(b, row, n);
  } else {
    transform_byte(b, row, n);
    grid_fold_byte_row(ctx, row, n);
  }
}

// The band's own settings into the block's fields the transforms read.
inline void use_band(GridBlock& b, int slot) {
  const GridBandRemap& s = b.band[static_cast<std::size_t>(slot)];
  if (b.remap_kind == 2) {
    b.linear_min = s.linear_min;
    b.linear_max = s.linear_max;
    b.linear_factor = s.linear_factor;
  } else if (b.remap_kind >= 3 && b.remap_kind <= 5) {
    b.remap_handle = s.remap_handle;
    b.remap_access = s.remap_access;
    b.table_first = s.table_first;
    b.table_last = s.table_last;
    b.lookup = s.lookup.empty() ? nullptr : s.lookup.data();
  }
}

}  // namespace vp::grid_rows
