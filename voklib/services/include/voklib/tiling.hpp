// Tiling schemes: the division of a tiled map library's extent into tiles,
// a binary partition whose leaves are the tiles. Node 1 is the extent; node
// k has children 2k (the half towards the maximum) and 2k+1; splits
// alternate between the axes, starting with the major one. A scheme file
// is a record file of type 696969: record 1 the bit map of tile nodes,
// record 2 the header (xmin, ymin, xmax, ymax as big-endian doubles, then
// level and node count as big-endian integers), records 3 onwards the
// tiles' locations in tile order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kTilingFileType = 696969;
inline constexpr int kTilingHandles = 100;
inline constexpr int kTilingMaxLevel = 21;
inline constexpr int kTilingMaxDepth = 20;

struct TilingScheme {
  std::string directory;  // of the scheme file
  double extent[4] = {};
  int level = 0;
  int node_count = 0;
  int tile_count = 0;
  int file = 0;                  // the open record file
  std::vector<int> node_record;  // node k's record (3, 4, ...), 0 for a node that is no tile
  std::vector<int> tile_node;    // the node of tile t
  int major_axis = 0;            // 0 x, 1 y
  int divisions[2] = {};
  double cell_size[2] = {};
  TilingScheme() = default;
  TilingScheme(const TilingScheme&) = delete;
  TilingScheme& operator=(const TilingScheme&) = delete;
  ~TilingScheme();
};
using TilingPtr = std::unique_ptr<TilingScheme>;

// Creators. Results as the routines' statuses: Tiling_Default 0, or 1 when
// the file cannot be created; Tiling_Adaptive 0, 1 file not created, 2
// labels not opened, 5 memory exhausted, 9 weight item not opened, 10
// points not read. Bad arguments end the program.
int Tiling_Default(const char* file, const char* location, const double extent[4], int level);
int Tiling_Adaptive(const char* file, const char* location, const char* coverage, const char* item, int limit,
                    const double extent[4]);

// A loaded scheme, or none with `reason`: 2 not opened, 3 wrong file type,
// 4 bit map (or header) not read, 5 memory exhausted.
TilingPtr Tiling_Open(const char* file, int& reason);
void Tiling_Destroy(TilingPtr& scheme);
// 0 no tile; -t the box lies in tile t alone; else a bit-map handle whose
// set bits are the overlapping tiles (the caller closes it with BITCLS).
int Tiling_OverlapBox(const TilingScheme& s, const double box[4]);
int Tiling_TileBox(const TilingScheme& s, int tile, double box[4]);
int tiling_tile_record(const TilingScheme& s, int tile, char* location, int size);
int Tiling_2_Cover(const TilingScheme& s, const char* coverage);
void Tiling_Extent(const TilingScheme& s, double box[4]);
int Tiling_Information(const TilingScheme& s, int code);

// The current scheme.
int tiling_load(const char* file);
int tiling_overlap_box(const double box[4]);
int tiling_tile_box(int tile, double box[4]);
void tiling_extent(double box[4]);
int tiling_2_cover(const char* coverage);
int tiling_tile_location(int tile, char* location, int size);
int tiling_info(int code);
void tiling_unload();

// Numbered handles 0 to 99 for fixed-width callers.
void TILING_OPEN_F(int& handle, vm::CFStr file, int& status);
void TILING_OVERLAPBOX_F(const int& handle, const double (&box)[4], int& result);
void TILING_TILELOCATION_F(const int& handle, const int& tile, vm::FStr location, int& status);
void TILING_TILEBOX_F(const int& handle, const int& tile, double (&box)[4], int& status);
void TILING_EXTENT_F(const int& handle, double (&box)[4]);
int TILING_INFORMATION_F(const int& handle, const int& code);
void TILING_DESTROY_F(const int& handle);
TilingScheme* FHANDLE2TILING(const int& handle);

// Box comparison: 0 the first box contains the second, 2 they are apart,
// 1 any other overlap.
int boxcmpC(const double a[4], const double b[4]);

}  // namespace vok
