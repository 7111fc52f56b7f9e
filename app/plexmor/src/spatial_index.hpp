// Spatial index files of the primitives of a VPF coverage.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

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
  void fold();
  int levels_;
  std::vector<std::int32_t> counts_;
  std::FILE* tmp_;
  int tmpfile_errno_;
  float xmin_, ymin_, xscale_ = 255, yscale_ = 255;
  std::array<float, 4> extent_;
  std::int32_t count_ = 0;
};

// 0 on failure, 1 when the file exists already or holds no cell, else the
// cells written.
// Classes: 1 edge, 2 face, 3 text, 4 entity node, 5 connected node.
int create_spatial_index(std::string_view vpf_coverage, std::string_view tile, int primitive_class);

// The box (xmin, ymin, xmax, ymax) of the primitives in a coverage or tile
// directory: its text, entity nodes and edge rectangles; false when it has
// none or one of them cannot be read.
bool primitives_extent(const std::string& dir, std::array<double, 4>& box);

}  // namespace plx
