// Overposting blocks: the page area of a placed symbol is marked occupied in
// the occupancy grid of the overposting class whose extent it meets, so that
// later labels keep clear of it.
#pragma once

#include <array>
#include <span>

namespace vp {

// The overposting classes of the drawing state. The table has room for one
// class; its name (30 characters, blank padded) is also the name of the
// class's occupancy grid.
struct OverpostClass {
  std::array<char, 30> name{};
  std::array<float, 4> box{};  // xmin, ymin, xmax, ymax in page units
  int active = 0;
};
struct Ovpcmn {
  int count = 0;  // 0 = overposting off
  std::array<OverpostClass, 1> classes{};
  float cell_size = 0.0f;         // of the class grid
  std::array<float, 2> search{};  // x and y distances of the search for a free place
  int text_shift = 1, text_refuse = 0;
  int marker_shift = 0, marker_refuse = 0;
};
extern Ovpcmn ovpcmn;
// Clears the table: no classes, a blank name, the inverted extent
// (9.99e9, 9.99e9, -9.99e9, -9.99e9), the class off, cell size and search
// distances 0, labels shifted, markers neither shifted nor refused.
void OVPINI();

// Map units to page units for the blocks; the map composition installs its
// page transformation here. Without one, map units are page units.
using OvpPageFn = void(double x, double y, double& px, double& py);
void set_ovp_page_transform(OvpPageFn* fn);

// Marks the N points' polygon (in page units) in the grid named after the
// class; the grid's status.
void OVPGRDMARK(const OverpostClass& cls, int n, std::span<const float> xs, std::span<const float> ys, int& status);

// Marks the polygon of N points (at most 5, map units) in the grid of the
// active class whose extent meets its page box. Nothing when overposting is
// off or no active class meets it.
void OVPBLK(const int& n, const double* x, const double* y);

}  // namespace vp
