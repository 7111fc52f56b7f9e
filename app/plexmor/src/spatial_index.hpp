// Spatial index files of the primitives of a VPF coverage.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vpf/vpf_table.hpp"

namespace plx {

// A primitive's box, or the extent of several: unset (minima above maxima)
// until a point is added.
struct primitive_box {
  static constexpr double kStart = 3.40282346638528859812e+38;  // FLT_MAX
  double xmin = kStart, ymin = kStart, xmax = -kStart, ymax = -kStart;
  void add(double x, double y) {
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
  void add(const primitive_box& b) {
    if (b.xmin > b.xmax) return;
    add(b.xmin, b.ymin);
    add(b.xmax, b.ymax);
  }
  bool unset() const { return xmin == kStart && ymin == kStart && xmax == -kStart && ymax == -kStart; }
};

// One primitive in the scratch file of an index: its cell, its box in the
// cell units 0 to 255 and its id.
struct bin_record {
  std::int32_t cell;
  unsigned char x1, y1, x2, y2;
  std::int32_t id;
};

// Levels of the cell tree for a number of primitives: 10 up to 8192, one
// more for each doubling, at most 17.
int bin_levels(std::int32_t primitives);

// Boxes binned into the cells of one index file.
class bin_index {
 public:
  bin_index(std::int32_t primitives, double xmin, double ymin, double xmax, double ymax);
  ~bin_index();
  bin_index(const bin_index&) = delete;
  bin_index& operator=(const bin_index&) = delete;
  // The cell the box goes to.
  std::int32_t add(double xmin, double ymin, double xmax, double ymax, std::int32_t id);
  // Writes the index file: the number of directory cells, -1 after a
  // report naming the file and the system's reason when it could not be
  // made or written whole.
  std::int32_t write(const std::string& path);
  int levels() const { return levels_; }

 private:
  int levels_;
  std::vector<std::int32_t> counts_;
  std::FILE* tmp_;
  int tmpfile_errno_;
  float xmin_, ymin_, xscale_ = 255, yscale_ = 255;
  std::array<float, 4> extent_;
  std::int32_t count_ = 0;
};

// The steps of one index. The bins of `primitives` boxes over an extent;
// one box (id from 1) into its cell; the index file of the class (1 esi,
// 2 fsi, 3 tsi, 4 nsi, 5 csi) in the directory: its cells, 0 after the
// report of another class, -1 as bin_index::write; the bins released.
std::unique_ptr<bin_index> init_bin_index(std::int32_t primitives, double xmin, double ymin, double xmax, double ymax);
std::int32_t bin_add(bin_index& bins, double xmin, double ymin, double xmax, double ymax, std::int32_t id);
std::int32_t bin_write(bin_index& bins, int primitive_class, std::string_view directory);
void free_bin_state(std::unique_ptr<bin_index>& bins);
// Folds small subtrees (at most 8 primitives together, nothing below)
// into their parent cell; a cell that cannot hold its children's is -1.
void fold_bins(std::vector<std::int32_t>& counts, int levels);
// The sort key of each cell, handed out in pre-order to the cells with
// primitives (the first gets 2, a cell of more than 100 takes one more for
// each further 100); an empty cell takes the last key handed out above it.
std::vector<std::int32_t> order_bins(const std::vector<std::int32_t>& counts, int levels);
// The rows of a table, or -1 when it is not there or does not open.
std::int32_t table_row_count(const std::string& path);

// Shell's sort with the gaps 1, 4, 13, 40, ... (each three times the last
// and one more).
template <class T, class Less>
void shellsort(std::span<T> a, Less less) {
  const std::size_t n = a.size();
  std::size_t gap = 1;
  while (3 * gap + 1 < n) gap = 3 * gap + 1;
  for (; gap >= 1; gap = (gap - 1) / 3) {
    for (std::size_t i = gap; i < n; ++i) {
      T spare = a[i];
      std::size_t j = i;
      for (; j >= gap && less(spare, a[j - gap]); j -= gap) a[j] = a[j - gap];
      a[j] = spare;
    }
    if (gap == 1) break;
  }
}

// The primitive records of the scratch file, each under its cell's key,
// sorted by key and primitive id and written to OUT as 8-byte records;
// false when the scratch file does not give back COUNT records.
bool recsrt(std::FILE* tmp, const std::vector<std::int32_t>& key, std::int32_t count, std::FILE* out);

// The box of row ROW of a table of boxes: the rectangle columns COLS
// (xmin, ymin, xmax, ymax) for edges and faces (class 1 or 2), else the
// points of the coordinate column COORD.
primitive_box next_primitive_box(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int primitive_class,
                                 const int (&cols)[4], int coord);
// The extent of the primitives in a coverage or tile directory (text,
// entity nodes and edge rectangles), unset when there are none or one
// cannot be read (reported); of a tile, its face box in the library's tile
// reference (the coverage's extent without a tile).
primitive_box coverage_extent(const std::string& dir);
primitive_box tile_extent(const std::string& vpf_coverage, std::string tile);

// 0 on failure, 1 when the file exists already or holds no cell, else the
// cells written.
// Classes: 1 edge, 2 face, 3 text, 4 entity node, 5 connected node.
int create_spatial_index(std::string_view vpf_coverage, std::string_view tile, int primitive_class);

// The box (xmin, ymin, xmax, ymax) of the primitives in a coverage or tile
// directory: its text, entity nodes and edge rectangles; false when it has
// none or one of them cannot be read.
bool primitives_extent(const std::string& dir, std::array<double, 4>& box);

}  // namespace plx
