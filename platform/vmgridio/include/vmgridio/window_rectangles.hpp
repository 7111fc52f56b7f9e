// Rectangles of a cell layer's private window, row by row into the caller's
// rows (`stride` elements apart), as plain cells or as runs of equal cells,
// at the layer's access depth of 32 or 8 bits (Window rows, window_rows.hpp).
#pragma once

#include <cstdint>
#include <span>

namespace vm {

// Each read may be given the rectangle rows wanted (`wanted`: ascending,
// repeats allowed, each in 0 .. rows - 1): only those rows are read and
// written, the others left as they were; with no list every row is read. A
// list out of order or out of range gives -1.
//
// The rectangle of `cols` x `rows` window cells from (column, row); 1, or
// -1 (no layer, a rectangle not inside the window, a stride below `cols`).
int GetWindowRectangle(int layer, int column, int row, int cols, int rows, std::int32_t* out, int stride,
                       std::span<const std::int32_t> wanted = {});
// The same in bytes (255 marks a cell without value); -1 also for a layer
// not at 8-bit depth.
int GetWindowRectangle8(int layer, int column, int row, int cols, int rows, std::uint8_t* out, int stride,
                        std::span<const std::int32_t> wanted = {});
// Runs of equal cells: for rectangle row i, counts[i] runs whose lengths and
// values are at lengths + i x stride and values + i x stride (at most
// `cols` runs a row).
int GetWindowRectangleRuns(int layer, int column, int row, int cols, int rows, std::int32_t* counts,
                           std::int32_t* lengths, std::int32_t* values, int stride,
                           std::span<const std::int32_t> wanted = {});
// The same in bytes with 16-bit run lengths.
int GetWindowRectangleRuns8(int layer, int column, int row, int cols, int rows, std::int32_t* counts,
                            std::uint16_t* lengths, std::uint8_t* values, int stride,
                            std::span<const std::int32_t> wanted = {});
// The window row `row` (from 0 at the top) as runs of equal cells, their
// lengths into `lengths` and their values into `values`, each room for
// `most` runs: the run count, or -1 (no layer, the row outside the window,
// a window wider than `most` cells).
int GetWindowRowRuns(int layer, int row, std::int32_t* lengths, std::int32_t* values, int most);
// The same in bytes with 16-bit run lengths.
int GetWindowRowRuns8(int layer, int row, std::uint16_t* lengths, std::uint8_t* values, int most);
// The mean length of the runs of equal cells along the rows of an integer
// layer, from at most 64 rows spread evenly over it; 0 for a real layer or
// no layer.
double CellLyrMeanRun(int layer);

}  // namespace vm
