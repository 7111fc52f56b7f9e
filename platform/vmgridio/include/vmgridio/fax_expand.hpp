// One-bit row expanders for facsimile-coded strips: the one-dimensional
// Modified Huffman code (CCITT Rec. T.4 section 4.1, as TIFF compression 2
// uses it: no end-of-line codes, every row begins on a byte boundary) and the
// two-dimensional code of Group 4 (CCITT Rec. T.6 section 2, each strip
// coded on its own from an all-white reference line).
//
// Each expander keeps its own state: the row geometry handed over by its
// set-up, the strip it reads and where it stopped in it. Rows of a strip are
// asked for in increasing order; the same row may be asked for again, an
// earlier one fails. Pixel values: a black-coded pixel gives 1 and a
// white-coded one 0 when `invert` is 1, the other way round when it is 0.
//
// Results: 0 for a row delivered, 1 for a row that cannot be (no geometry, a
// code the tables do not hold, a row longer than `cols`, the strip's bytes
// used up, an earlier row asked for).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vm {

// The row geometry of one expander. Without a column map (or output row) the
// `win_cols` pixels of columns first_col .. first_col + win_cols - 1 go to
// `pixel_row` as bytes; with both, value k of the `out_cols` output values
// is the pixel at column first_col + col_map[k], stored in `out_row` as a
// 32-bit word (columns outside the row leave their word as it was).
// `strip` is where the reader places each compressed strip.
void set_g3_globals(int first_col, int win_cols, int out_cols, const unsigned char* strip, unsigned char* pixel_row,
                    std::uint32_t* out_row, const std::uint32_t* col_map);
void set_g4_globals(int first_col, int win_cols, int out_cols, const unsigned char* strip, unsigned char* pixel_row,
                    std::uint32_t* out_row, const std::uint32_t* col_map);

// How many bytes of the strip buffer the current strip holds; the expanders
// never read beyond them. Set after each strip is read, before its first row.
void set_g3_strip_bytes(std::size_t bytes);
void set_g4_strip_bytes(std::size_t bytes);

// Expands row `row` (counted from the start of the strip) of a row `cols`
// pixels wide. `new_strip` 1 starts the strip over.
int G1DExpand(int invert, int new_strip, int row, int cols);
int G4Expand(int invert, int new_strip, int row, int cols);

// The same rows as runs from the left edge: `count` runs, their lengths in
// `runs` and their pixel values in `colours`. Zero-length runs are left out
// and runs longer than 65,535 are given in pieces, so both arrays need room
// for `cols` entries.
int G1DExpandRuns8(int invert, int new_strip, int row, int cols, int& count, std::uint16_t* runs,
                   unsigned char* colours);
int G4ExpandRuns8(int invert, int new_strip, int row, int cols, int& count, std::uint16_t* runs,
                  unsigned char* colours);

// Release what an expander holds and forget its geometry and strip.
void G3Free();
void G4Free();

}  // namespace vm
