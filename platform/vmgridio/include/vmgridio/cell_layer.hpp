// Cell layers: grids of 4-byte cells (integers or single-precision reals)
// covering areas, each a directory with a text header and big-endian cells,
// rows from the top. A layer is read and written by handle through its
// private window; cells are kept in a cache of strips (one row of one tile)
// with least-recently-used replacement and write-back of changed strips.
#pragma once

#include <cstdint>
#include <string_view>

namespace vm {

inline constexpr std::int32_t kMissingInt = -2147483647;  // 0x80000001
inline constexpr int kTileSide = 256;                     // cells along a tile's side (a strip's width)
inline constexpr int kStripCache = 64;                    // strips kept per layer
// The most bytes of rows' spans across the window kept per layer for
// rectangle reads (least recently used rows go first).
inline constexpr std::int64_t kRowSpanCacheBytes = 32 << 20;

// Evaluation types.
inline constexpr int kCellInt = 1;
inline constexpr int kCellFloat = 2;

// Opens a layer (`update` for writing too); a handle of 1 up, or -1.
int CellLayerOpen(std::string_view name, bool update);
// Creates a layer whose cells are all missing; (xmin, ymin) is the lower-left
// corner of the lower-left cell. A handle, or -1 (the name exists, or bad
// sizes).
int CellLayerCreate(std::string_view name, int type, int ncols, int nrows, double xmin, double ymin, double cx,
                    double cy);
// Writes back the changed strips and closes the layer; false on a write failure.
bool CellLayerClose(int layer);

int CellLyrEvalType(int layer);
// True when `layer` is the handle of an open layer.
bool CellLayerIsOpen(int layer);
void CellLyrCellSize(int layer, double& cx, double& cy);
// The layer's own extent: columns, rows and box (xmin, ymin, xmax, ymax).
void CellLyrBox(int layer, double (&box)[4]);

// The private window: a box of whole cells aligned with the layer's cells;
// it may reach beyond the layer, whose missing cells it then shows. At
// opening it is the whole layer.
bool SetPrivateWindow(int layer, const double (&box)[4]);
void PrivateWindowBox(int layer, double (&box)[4]);
int PrivateWindowCols(int layer);
int PrivateWindowRows(int layer);

// The cell (column, row) of the window, both from 0, rows downward from the
// window's top, as a 4-byte word (std::int32_t or float); a cell outside the
// layer gives the layer type's missing value.
void GetWindowCell(int layer, int column, int row, void* value);
// `count` cells of window row `row` from window column `column` on into
// `out`, as GetWindowCell gives them, a strip at a time; false for no layer.
bool GetWindowCells(int layer, int column, int row, int count, std::uint32_t* out);
// Changes a cell of the window; cells outside the layer are not written.
void PutWindowCell(int layer, int column, int row, const void* value);

// The bytes the layer's cached row spans take, and a bound to set in their
// place (for checking the cache).
std::int64_t CellLayerRowSpanBytes(int layer);
void CellLayerSetRowSpanBound(int layer, std::int64_t bytes);

// How many strips of a layer were read from its file and written back
// (for checking the cache).
void CellLayerStripCounts(int layer, long& reads, long& writes);

}  // namespace vm
