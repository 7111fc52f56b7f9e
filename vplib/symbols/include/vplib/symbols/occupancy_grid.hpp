// Occupancy grids for overposting: named rasters of one bit a cell in which
// placed polygons are marked and against which candidates are tested. The
// grid named "TEMPLATE1" is consulted by every test while the template flag
// is on.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/symbols/point_in_polygon.hpp"

namespace vp {

struct OccupancyGrid {
  std::string name;
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  float cell_width = 0, cell_height = 0;
  int columns = 0, rows = 0;
  // Per row a bit string of columns/8 + 1 bytes, empty while the row is free.
  std::vector<std::vector<std::uint8_t>> row_bits;
  bool occupied(int row, int column) const;
};

// The grids in order of creation.
std::vector<std::unique_ptr<OccupancyGrid>>& ovpgrid_list();
bool ovpgrid_template_flag();

// Names are matched on their first `length` characters.
void ovpgrid_init();
void ovpgrid_create(std::string_view name, float xmin, float ymin, float xmax, float ymax, float cell, int& status,
                    int length);
void ovpgrid_delete(std::string_view name, int& status, int length);
void ovpgrid_delete_all(int& status);
void ovpgrid_clear(std::string_view name, int& status, int length);
void ovpgrid_clear_all(int& status);
void ovpgrid_mark(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, int& status,
                  int length);
void ovpgrid_unmark(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, int& status,
                    int length);
void ovpgrid_test(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, float dx,
                  float dy, int& status, int length);
void ovpgrid_test_box(std::string_view name, float max_distance, float step, int n, std::span<const float> xs,
                      std::span<const float> ys, float& found_dx, float& found_dy, int& status, int length);
void ovpgrid_place_box(std::string_view name, float max_distance, float step, int n, std::span<const float> xs,
                       std::span<const float> ys, float& found_dx, float& found_dy, int& status, int length);
void ovpgrid_set_flag(int on);

}  // namespace vp
