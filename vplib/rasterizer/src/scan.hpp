// The scan converter: one character's contours, given to the outline sink,
// become a one-bit bitmap. Each crossing of an edge with a scan line marks
// its pixel; the rows are then filled by running exclusive-or across them.
// Even-odd mode marks straight into the bitmap; winding mode collects
// y-monotonic runs of crossings and derives the marks from the non-zero
// winding rule. With dropout on, the pixels along edges are collected in a
// second bitmap that is merged into the result so thin parts stay.
//
// Bitmaps: rows top row first, `bpr` bytes a row, pixel x in byte x >> 3,
// bit 128 >> (x & 7). Scan line k (1 <= k <= rows) lies at y = k * h in
// sub-pixel units (h = 2^s) and belongs to row rows - k. The dropout bitmap
// has rows + 2 rows: a guard row before the first and after the last.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vplib/rasterizer/engine.hpp"

namespace vp::fr {

inline constexpr int kStatusRunsExhausted = 74;

// One y-monotonic run of crossings of the winding mode.
struct ScanRun {
  int next = -1;      // link in the finished or active list
  int cursor = 0;     // index of the run's current column in `columns`
  int dir = 0;        // winding direction, +1 or -1
  int first_row = 0;  // counted from the bottom row (0) upward
  int count = 0;      // rows it covers
};

// The winding mode's storage, handed in by the front: `capacity` runs, each
// with a column array of `rows` entries.
struct ScanRuns {
  std::vector<ScanRun> runs;
  std::vector<std::int32_t> columns;
  std::vector<int> active_scratch;  // the sweep's active runs
  int rows = 0;
  void reserve(int capacity, int rows_per_run) {
    runs.assign(static_cast<std::size_t>(capacity), ScanRun{});
    columns.assign(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(rows_per_run), 0);
    rows = rows_per_run;
    active_scratch.reserve(static_cast<std::size_t>(capacity));
  }
};

struct ScanTarget {
  std::span<std::uint8_t> bitmap;   // rows * bpr bytes, cleared by the caller
  std::span<std::uint8_t> dropout;  // (rows + 2) * bpr bytes, or empty: no dropout
  ScanRuns* runs = nullptr;         // winding mode when given
  int bpr = 0, rows = 0;
  bool mirrored = false;  // the transformation reverses orientation
};

// The emit-outline operation of the current font: called with the x origin
// and the y origin moved up by half a pixel.
using EmitOutline = int (*)(void* context, std::int32_t x_origin, std::int32_t y_origin);

// Installs the scan converter's operations as the engine's outline sink,
// prepares the edge state and the runs, and emits the outline through
// `emit`. Returns the emit operation's status.
int fs_scan_glyph(const ScanTarget& target, EmitOutline emit, void* context, std::int32_t x_origin,
                  std::int32_t y_origin);
// Fills the rows and merges the dropout bitmap into `output` (the bitmap
// itself); returns 0 without dropout, else the number of bytes merged.
int fs_scan_finish(std::span<std::uint8_t> bitmap, std::span<std::uint8_t> output, int bpr, int rows,
                   std::span<std::uint8_t> dropout);

// A character whose scan marked no pixel at all (its parts thinner than a
// pixel between the scan lines): for each column, every inside span of the
// column's centre line that holds no scan line sets the pixel of the scan
// line nearest its middle, so that the character does not vanish. Uses the
// edges of the last fs_scan_glyph; returns whether a pixel was set. WIDTH is
// the character's width in pixels.
bool fs_scan_keep_thin(std::span<std::uint8_t> output, int bpr, int rows, int width);

// A bitmap record's header as composing reads it.
struct BitmapHeader {
  int bpr = 0, rows = 0;
  int x_bit = 0;              // x bit of the image's first column
  int first_row = 0;          // first row of the image
  int width = 0, height = 0;  // image width in bits, height in rows
};
// ORs the component image S into the glyph image D at x bit offset x and
// y offset y (rows counted up from D's bottom).
void fs_bitmap_compose(const BitmapHeader& s, std::span<const std::uint8_t> s_bits, const BitmapHeader& d,
                       std::span<std::uint8_t> d_bits, int x, int y);

}  // namespace vp::fr
