// Input modes of cell layers: how a reader of a layer means to take its
// cells. Mode 6 reads cells (rows and rectangles of the window); mode 7
// reads runs of equal cells along the window rows, which only integer
// layers offer. A layer opens in mode 6.
//
// The layers of this library store every cell (no layer is kept by runs),
// so the mode suggested for reading layers in blocks is 6; a reader may
// still ask an integer layer for runs.
#pragma once

namespace vm {

inline constexpr int kIoCells = 6;
inline constexpr int kIoRuns = 7;

// The layer's input mode, or -1 when no layer is open on the handle.
int CellLyrGetIO(int layer);
// Sets mode 6 or 7 (7 only for an integer layer); 1, or -1.
int CellLyrSetIO(int layer, int mode);
// The input mode suggested for reading `count` layers together in blocks
// of block_cols by block_rows cells of the given size: 6, or -1 when a
// layer is not open, the layers' cell sizes differ from `cell`, or a size
// is not positive.
int SuggestIOmode(int count, const int* layers, const double (&cell)[2], int block_cols, int block_rows);

}  // namespace vm
