// A point strictly inside a polygon given as a PAL arc list: the polygon's
// boundary (outer ring and island rings) from the coverage's arc file, and
// an even-odd ray test over candidate points.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plx {

struct label_point {
  double x = 0, y = 0;
};

// The vertices of one ring, the arcs copied whole in ring order (the node
// shared by two consecutive arcs appears twice).
struct boundary_ring {
  std::vector<label_point> points;
};

struct polygon_boundary {
  boundary_ring outer;
  std::vector<boundary_ring> islands;
};

struct label_box {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct label_segment {
  label_point a, b;
};

// The arcs of the list read from the arc file on `arc_channel`: the entries
// before the first 0 make the outer ring, each 0 starts an island ring. A
// negative arc number is copied from its last vertex to its first.
polygon_boundary create_polygon_boundary(std::span<const std::int32_t> arcs, int count, int arc_channel);
void free_polygon_boundary(polygon_boundary& boundary);

// The crossings of the ray from (x, y) towards larger x with the ring's
// segments. `on_boundary`, when given, is set when a segment passes through
// the point itself.
int ray_crossings(double x, double y, int count, std::span<const label_point> points, bool* on_boundary = nullptr);
// True when (x, y) lies inside: an odd sum of the crossings over all rings.
// A point on the boundary is outside.
bool point_in_boundary(double x, double y, const polygon_boundary& boundary);
// Whether the two segments meet, and one point where they do.
bool intersect_segments(const label_segment& s, const label_segment& t, label_point& at);

label_box boundary_extent(const polygon_boundary& boundary);
label_point box_center(const label_box& box);
// Strictly inside: xmin < x < xmax and ymin < y < ymax.
bool in_box(const label_point& p, const label_box& box);

// The first candidate that point_in_boundary accepts; status 1 when found,
// else the box centre and status 0.
label_point find_label_point(const polygon_boundary& boundary, int& status);
// The boundary of the arc list, its box and a point inside it.
label_point place_label(std::span<const std::int32_t> arcs, int count, int arc_channel, polygon_boundary& boundary,
                        label_box& box, int& status);

}  // namespace plx
