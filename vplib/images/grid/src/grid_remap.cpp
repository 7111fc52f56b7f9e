// Remaps of grid cell values for display: the option words, the transforms
// of rows (identity, linear stretch, the grid library's tables, binary), the
// fold into colour-map entry numbers (with WRAP reflections), the
// hue/saturation/value conversion of three-band grids, the spreading of rows
// over the output columns, and the in-memory value ranges of MEMORYTABLE.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "vmgridio/nodata.hpp"
#include "vmgridio/remap.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/images.hpp"
#include "vplib/symbols/colour.hpp"

namespace vp {
namespace {

// Rows of float grids travel in 32-bit integer buffers, so a word's bits are reinterpreted, not
// converted: 0x3F800000 gives 1.0. Copying the bytes avoids reading an integer through a float
// pointer, which C++ leaves undefined.
float as_real(std::int32_t word) {
  float x = 0;
  std::memcpy(&x, &word, sizeof x);
  return x;
}

// Two markers count as no data: one is matched by its bits, the other by its value as a float.
bool real_is_nodata(std::int32_t word) {
  return static_cast<std::uint32_t>(word) == kGridNoDataBits || as_real(word) == vm::kMissingFloat;
}

// trunc towards zero into a 32-bit integer, the result kept in range.
std::int32_t trunc_int(double x) {
  // NaN is the one value unequal to itself and becomes 0. The limits come before the cast because
  // casting an out-of-range double to an integer is undefined. So -2.9 gives -2, 1e10 gives
  // 2147483647, and the lowest result is -2147483647.
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483647.0) return -2147483647;
  return static_cast<std::int32_t>(x);
}

// Tells the table transforms whether they can index the array directly; otherwise they ask the
// grid library for each cell.
bool has_lookup(const GridBlock& block) { return block.remap_access == 1 && block.lookup != nullptr; }

// Three parallel arrays, allocated at full capacity. The first count elements are in use and are
// kept in ascending order of lower.
struct MemoryRanges {
  int capacity = 0, count = 0;
  std::vector<float> lower, upper;
  std::vector<std::int32_t> value;
};
// One set serves the whole process, so creating a new one discards the ranges added before.
MemoryRanges grid_ranges;  // the MEMORYTABLE ranges

// Matches a prefix written wholly in upper or wholly in lower case: "LINEAR" and "linear" pass,
// "Linear" does not and ends up as kind 4 in grid_remap_kind.
bool starts_with(const char* word, const char* upper, const char* lower) {
  const std::size_t n = std::strlen(upper);
  return std::strncmp(word, upper, n) == 0 || std::strncmp(word, lower, n) == 0;
}

}  // namespace

// ---- Option words ----

int grid_parse_remap(const char* option, char (&word)[128]) {
  // The width 127 leaves room for the terminating zero in the 128-byte buffers. For an empty
  // option sscanf returns EOF, which is negative, so the test below covers it together with null.
  char first[128] = {}, second[128] = {};
  const int n = option ? std::sscanf(option, "%127s %127s", first, second) : 0;
  if (n < 1) {
    // A single blank stands for no remap; grid_remap_kind reads it as identity.
    std::strcpy(word, " ");
    return 0;
  }
  std::strcpy(word, first);
  // A lone word means no wrapping. With a second word, anything that does not begin with NOWRAP
  // turns it on: "LINEAR" and "LINEAR NOWRAP" give 0, "LINEAR WRAP" gives 1.
  if (n < 2) return 0;
  return std::strncmp(second, "NOWRAP", 6) == 0 ? 0 : 1;
}

// Turns the word into the kind number kept in remap_kind. A word matching none of the known
// prefixes gives 4. Kind 10 is special further on: the folds leave its rows alone.
int grid_remap_kind(const char* word) {
  const char* w = word ? word : "";
  if (w[0] == ' ' || w[0] == '\0') return 1;
  if (starts_with(w, "IDENTITY", "identity")) return 1;
  if (starts_with(w, "LINEAR", "linear")) return 2;
  if (starts_with(w, "EQUALAREA", "equalarea")) return 3;
  if (starts_with(w, "MEMORYTABLE", "memorytable")) return 5;
  if (starts_with(w, "BINARY", "binary")) return 10;
  return 4;
}

// Builds the two-word form that grid_parse_remap splits again, such as "LINEAR WRAP". Any wrap
// other than 1 is written as NOWRAP, and snprintf cuts a long word to fit the buffer.
int grid_remap_text(const char* word, int wrap, char (&text)[128]) {
  std::snprintf(text, sizeof text, wrap == 1 ? "%s WRAP" : "%s NOWRAP", word ? word : "");
  return 1;
}

// ---- In-memory ranges ----

int grid_memory_remap_create(int capacity) {
  // A capacity that is not positive is refused before the old ranges are dropped, so they survive
  // such a call.
  if (capacity <= 0) return -1;
  grid_ranges = MemoryRanges{};
  try {
    grid_ranges.lower.assign(static_cast<std::size_t>(capacity), 0.0f);
    grid_ranges.upper.assign(static_cast<std::size_t>(capacity), 0.0f);
    grid_ranges.value.assign(static_cast<std::size_t>(capacity), 0);
  } catch (const std::bad_alloc&) {
    // One of the arrays may already be allocated. Starting over leaves capacity 0, which makes
    // every later add fail until a create succeeds.
    grid_ranges = MemoryRanges{};
    return -1;
  }
  grid_ranges.capacity = capacity;
  return 1;
}

// Adds one range and keeps the set sorted. The index is checked against the capacity but does not
// choose the slot; the position follows from the lower limit.
int grid_memory_remap_add(int index, double low, double high, int value) {
  MemoryRanges& t = grid_ranges;
  if (t.capacity <= 0 || index < 0 || index >= t.capacity || t.count >= t.capacity) return -1;
  if (high < low) {
    const float former_high = static_cast<float>(high);
    high = low;
    low = former_high;
  }
  for (int i = 0; i < t.count; ++i) {
    const double lo = t.lower[i], up = t.upper[i];
    // Refuses a range that begins inside a stored one and also ends inside it, or whose start hits
    // a stored single value. With 10..20 stored, 15..18 is refused, while 20..30 is accepted, so
    // ranges may share a limit.
    if (lo <= low && low <= up && (lo == up || high <= up)) return -1;
  }
  int at = t.count;
  t.lower[at] = static_cast<float>(low);
  t.upper[at] = static_cast<float>(high);
  t.value[at] = value;
  // Moves the new range down from the end past each greater lower limit. Adding 3 to 1, 5, 9 swaps
  // it with 9, then with 5, and gives 1, 3, 5, 9. The strict comparison leaves equal lower limits
  // in the order they were added.
  for (int i = t.count - 1; i >= 0; --i) {
    if (t.lower[i] > t.lower[at]) {
      std::swap(t.lower[i], t.lower[at]);
      std::swap(t.upper[i], t.upper[at]);
      std::swap(t.value[i], t.value[at]);
      at = i;
    }
  }
  ++t.count;
  return 1;
}

// Copies the used part, not the whole capacity, and returns its length. With no ranges it returns
// -1 and leaves the caller's vectors unchanged.
int grid_memory_remap_get(std::vector<float>& lower, std::vector<float>& upper, std::vector<std::int32_t>& values) {
  const MemoryRanges& t = grid_ranges;
  if (t.count <= 0) return -1;
  lower.assign(t.lower.begin(), t.lower.begin() + t.count);
  upper.assign(t.upper.begin(), t.upper.begin() + t.count);
  values.assign(t.value.begin(), t.value.begin() + t.count);
  return t.count;
}

// ---- Row transforms ----

void grid_float_to_int_row(const GridBlock&, std::int32_t* row, int count) {
  // Each word changes from float bits to an integer in place, so a row may pass through here once.
  // Values beyond the 32-bit range become 2147483646 or -2147483646; others lose their fraction
  // towards zero.
  for (int i = 0; i < count; ++i) {
    if (real_is_nodata(row[i])) {
      row[i] = kGridIntNoData;
      continue;
    }
    const double x = as_real(row[i]);
    if (x > 2147483648.0) row[i] = 2147483646;
    else if (x < -2147483648.0) row[i] = -2147483646;
    else row[i] = trunc_int(x);
  }
}

// Limits the value to linear_min..linear_max, then scales its distance from the minimum. With 100,
// 300 and factor 0.5, cell 201 gives 50, 400 is held at 300 and gives 100, and 20 gives 0. No-data
// cells pass unchanged so that the fold can still recognise them.
void grid_linear_int_row(const GridBlock& block, std::int32_t* row, int count) {
  const double lo = block.linear_min, hi = block.linear_max, f = block.linear_factor;
  for (int i = 0; i < count; ++i) {
    if (row[i] == kGridIntNoData) continue;
    double v = row[i];
    if (v < lo) v = std::trunc(lo);
    else if (v > hi) v = std::trunc(hi);
    row[i] = trunc_int((v - lo) * f);
  }
}

void grid_linear_float_row(const GridBlock& block, std::int32_t* row, int count) {
  const double lo = block.linear_min, hi = block.linear_max, f = block.linear_factor;
  for (int i = 0; i < count; ++i) {
    if (real_is_nodata(row[i])) {
      row[i] = kGridIntNoData;
      continue;
    }
    // std::clamp needs a lower bound no greater than the upper one; the max ensures this when
    // linear_max is below linear_min, and every number then maps to 0. With 0.5, 2.5 and factor
    // 100, 1.25 gives 75.
    const double x = std::clamp(static_cast<double>(as_real(row[i])), lo, std::max(lo, hi));
    row[i] = trunc_int((x - lo) * f);
  }
}

void grid_linear_byte_row(const GridBlock& block, std::uint8_t* row, int count) {
  const double lo = block.linear_min, hi = block.linear_max, f = block.linear_factor;
  for (int i = 0; i < count; ++i) {
    // In byte rows 255 marks no data and is left for the fold.
    if (row[i] == 255) continue;
    double v = row[i];
    if (v < lo) v = std::trunc(lo);
    else if (v > hi) v = std::trunc(hi);
    // The clamp comes before the cast, which would otherwise wrap: 300 would be stored as 44.
    row[i] = static_cast<std::uint8_t>(std::clamp(trunc_int((v - lo) * f), 0, 255));
  }
}

void grid_table_int_row(const GridBlock& block, std::int32_t* row, int count) {
  const bool lookup = has_lookup(block);
  for (int i = 0; i < count; ++i) {
    const std::int32_t v = row[i];
    if (v == kGridIntNoData) continue;
    if (lookup) {
      row[i] = (block.table_first <= v && v <= block.table_last)
                   ? block.lookup[static_cast<std::int64_t>(v) - block.table_first]
                   : kGridIntNoData;
    } else {
      std::int32_t out = kGridIntNoData;
      // A lookup that does not succeed gives no data, whatever it may have left in out.
      if (vm::RMPValueGet(block.remap_handle, static_cast<double>(v), out) != 1) out = kGridIntNoData;
      row[i] = out;
    }
  }
}

void grid_table_float_row(const GridBlock& block, std::int32_t* row, int count) {
  const bool lookup = has_lookup(block);
  const double first = static_cast<float>(block.table_first), last = static_cast<float>(block.table_last);
  for (int i = 0; i < count; ++i) {
    if (real_is_nodata(row[i])) {
      row[i] = kGridIntNoData;
      continue;
    }
    const double x = as_real(row[i]);
    if (lookup) {
      // The offset is cut to a whole number: with table_first 10, 12.9 reads element 2. The range
      // test uses the uncut value, so with table_last 20 a cell of 20.5 gives no data.
      row[i] = (first <= x && x <= last) ? block.lookup[static_cast<std::int64_t>(x - first)] : kGridIntNoData;
    } else {
      std::int32_t out = kGridIntNoData;
      if (vm::RMPValueGet(block.remap_handle, x, out) != 1) out = kGridIntNoData;
      row[i] = out;
    }
  }
}

void grid_table_byte_row(const GridBlock& block, std::uint8_t* row, int count) {
  const bool lookup = has_lookup(block);
  for (int i = 0; i < count; ++i) {
    const int v = row[i];
    if (v == 255) continue;
    // Start value for cells outside the table, which therefore come out as no data.
    std::int32_t out = 255;
    if (lookup) {
      if (block.table_first <= v && v <= block.table_last) out = block.lookup[v - block.table_first];
    } else if (vm::RMPValueGet(block.remap_handle, v, out) != 1) {
      out = 255;
    }
    // The byte row keeps just the low eight bits of the table's value.
    row[i] = static_cast<std::uint8_t>(out & 0xff);
  }
}

// The results are final: 1 for a cell with a non-zero value, 0 for zero and no data alike. That is
// why the folds return early for kind 10.
void grid_binary_int_row(const GridBlock&, std::int32_t* row, int count) {
  for (int i = 0; i < count; ++i) row[i] = (row[i] != kGridIntNoData && row[i] != 0) ? 1 : 0;
}

// Zero is tested on the float, not on the word, so negative zero counts as zero although its bits
// are not all clear.
void grid_binary_float_row(const GridBlock&, std::int32_t* row, int count) {
  for (int i = 0; i < count; ++i) row[i] = (!real_is_nodata(row[i]) && as_real(row[i]) != 0.0f) ? 1 : 0;
}

void grid_binary_byte_row(const GridBlock&, std::uint8_t* row, int count) {
  for (int i = 0; i < count; ++i) row[i] = (row[i] != 255 && row[i] != 0) ? 1 : 0;
}

// Takes the place of the fold for bands shown as direct bytes: other values stay and no data
// becomes 0, the number the fold gives it too.
void grid_clear_nodata_row(const GridBlock&, std::int32_t* row, int count) {
  for (int i = 0; i < count; ++i)
    if (row[i] == kGridIntNoData) row[i] = 0;
}

void grid_clear_nodata_byte_row(const GridBlock&, std::uint8_t* row, int count) {
  for (int i = 0; i < count; ++i)
    if (row[i] == 255) row[i] = 0;
}

// ---- Fold into entry numbers ----

namespace {

// Entries count from 1, and 0 means nothing to draw. For a map of 10..19, 10 gives 1 and 25 gives
// 0. With wrapping, 25 becomes 15 and gives entry 6, while 7 is mirrored about the first value to
// 13 and gives entry 4.
std::int64_t fold_value(std::int64_t v, std::int64_t first, std::int64_t last, bool wrap, bool nodata) {
  if (nodata) return 0;
  if (wrap) {
    // At least 1, so the remainders below do not divide by zero when last lies before first.
    const std::int64_t n = std::max<std::int64_t>(last - first + 1, 1);
    if (v > last) v = (v - first) % n + first;
    else if (v < first) v = (first - v) % n + first;
    return v - first + 1;
  }
  if (v < first || v > last) return 0;
  return v - first + 1;
}

}  // namespace

int grid_fold_row(const ImageContext& ctx, std::int32_t* row, int count) {
  const GridBlock* block = ctx.grid_block.get();
  // Without a grid block the row is folded like an identity remap without wrapping.
  const int kind = block ? block->remap_kind : 1;
  if (kind == 10) return 1;
  const bool wrap = block && block->wrap == 1;
  for (int i = 0; i < count; ++i) {
    row[i] =
        static_cast<std::int32_t>(fold_value(row[i], ctx.cmap.first, ctx.cmap.last, wrap, row[i] == kGridIntNoData));
  }
  return 1;
}

int grid_fold_byte_row(const ImageContext& ctx, std::uint8_t* row, int count) {
  const GridBlock* block = ctx.grid_block.get();
  const int kind = block ? block->remap_kind : 1;
  if (kind == 10) return count;
  const bool wrap = block && block->wrap == 1;
  for (int i = 0; i < count; ++i) {
    const std::int64_t e = fold_value(row[i], ctx.cmap.first, ctx.cmap.last, wrap, row[i] == 255);
    // An entry may exceed a byte when the map starts below zero: with first -10 and last 250, cell
    // 250 would be entry 261 and is held at 255.
    row[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(e, 0, 255));
  }
  return count;
}

// ---- Hue, saturation and value ----

void grid_hsv_rows(std::int32_t* band1, std::int32_t* band2, std::int32_t* band3, int count) {
  for (int i = 0; i < count; ++i) {
    // If one band has no data the cell is left unconverted in all three, so the marker is still
    // there for the fold or the clearing that follows.
    if (band1[i] == kGridIntNoData || band2[i] == kGridIntNoData || band3[i] == kGridIntNoData) continue;
    float r = 0, g = 0, b = 0;
    // Saturation and value are held as percentages and divided down to 0..1; hue is passed as it
    // stands. The components come back as fractions, so a grey at value 50 gives 0.5 and is stored
    // as 127.
    HSVRGB(static_cast<float>(band1[i]), static_cast<float>(band2[i]) / 100.0f, static_cast<float>(band3[i]) / 100.0f,
           r, g, b);
    band1[i] = trunc_int(r * 255.0f);
    band2[i] = trunc_int(g * 255.0f);
    band3[i] = trunc_int(b * 255.0f);
  }
}

// Works like the 32-bit form, but since 255 is the marker, a hue in a byte band reaches 254 at
// most.
void grid_hsv_byte_rows(std::uint8_t* band1, std::uint8_t* band2, std::uint8_t* band3, int count) {
  for (int i = 0; i < count; ++i) {
    if (band1[i] == 255 || band2[i] == 255 || band3[i] == 255) continue;
    float r = 0, g = 0, b = 0;
    HSVRGB(static_cast<float>(band1[i]), static_cast<float>(band2[i]) / 100.0f, static_cast<float>(band3[i]) / 100.0f,
           r, g, b);
    band1[i] = static_cast<std::uint8_t>(std::clamp(trunc_int(r * 255.0f), 0, 255));
    band2[i] = static_cast<std::uint8_t>(std::clamp(trunc_int(g * 255.0f), 0, 255));
    band3[i] = static_cast<std::uint8_t>(std::clamp(trunc_int(b * 255.0f), 0, 255));
  }
}

// ---- Spreading over the output columns ----

namespace {

// Walks runs and output columns together in one pass. The run index moves forward only, so the
// column map must not decrease. Lengths {3, 2}, values {7, 9} and map {0, 2, 3, 4, 5} give 7, 7,
// 9, 9, 0.
template <typename L, typename V>
int expand_runs(const ImageContext& ctx, const L* lengths, const V* values, int run_count, std::uint32_t* out) {
  const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
  if (!map || !out) return -1;
  int run = 0;
  std::int64_t passed = 0;  // cells in the runs before `run`, plus that run's
  if (run_count > 0) passed = lengths[0];
  for (int j = 0; j < ctx.out_cols; ++j) {
    const std::int64_t c = map[j];
    // The total is the first cell behind the current run, hence <=. The loop can pass several runs
    // at once when the map skips cells, and it steps over runs of length zero.
    while (run < run_count && passed <= c) {
      ++run;
      if (run < run_count) passed += lengths[run];
    }
    // Columns mapped behind the last run get 0, the same number no data has after the fold.
    out[j] = run < run_count ? static_cast<std::uint32_t>(values[run]) : 0u;
  }
  return 1;
}

}  // namespace

int grid_expand_runs(const ImageContext& ctx, const std::int32_t* lengths, const std::int32_t* values, int run_count,
                     std::uint32_t* out) {
  return expand_runs(ctx, lengths, values, run_count, out);
}

int grid_expand_byte_runs(const ImageContext& ctx, const std::uint16_t* lengths, const std::uint8_t* values,
                          int run_count, std::uint32_t* out) {
  return expand_runs(ctx, lengths, values, run_count, out);
}

// Counterpart for rows holding every cell. Each column is looked up by itself, so the map may be
// in any order, but the row must reach the greatest cell number in it.
int grid_pick_columns(const ImageContext& ctx, const std::int32_t* row, std::uint32_t* out) {
  const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
  if (!map || !row || !out) return -1;
  for (int j = 0; j < ctx.out_cols; ++j) out[j] = static_cast<std::uint32_t>(row[map[j]]);
  return 1;
}

int grid_pick_byte_columns(const ImageContext& ctx, const std::uint8_t* row, std::uint32_t* out) {
  const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
  if (!map || !row || !out) return -1;
  for (int j = 0; j < ctx.out_cols; ++j) out[j] = row[map[j]];
  return 1;
}

}  // namespace vp
