// Search shapes and the spatial relations between a search or filter shape
// and a feature's shape.
#pragma once

#include <string_view>

#include "vplib/layers/records.hpp"

namespace vp {

enum Relation {
  kEnvelope = 1,
  kCommonPoint,
  kLineCross,
  kCommonLine,
  kCommonPointOrLineCross,
  kEdgeTouchOrAreaIntersect,
  kAreaIntersect,
  kAreaIntersectNoEdgeTouch,
  kContainedBy,
  kContaining,
  kContainedByNoEdgeTouch,
  kContainedByEdgeTouch,
  kPointInPolygon,
  kCentroidInPolygon,
  kIdentical
};
// The keyword of a relation ("Unknown" outside 1 to 15), and the code of a
// keyword or of a number given as text (0 when it is neither).
std::string_view relation_keyword(int code);
int relation_code(std::string_view text);

// 0, or -1 when memory is short.
int shape_alloc_points(LayerShape& shape, int count);
int shape_free(LayerShape& shape);
int shape_bounds(LayerShape& shape);
// kind 1 point, 2 line, 3 polygon (closed when it is not), 4 box (two
// points); null for anything else.
ShapeRef shape_make(int kind, int count, const double* xy);
ShapeRef shape_copy(const LayerShape* shape);
int shape_reverse(LayerShape& shape);
int shape_reorient_rings(LayerShape& shape);
// A polygon around the shape at the distance; null for none, type 4 or 5.
ShapeRef shape_buffer(const LayerShape* shape, double distance, double weed_tolerance);
// 0 after copying the points (room for `capacity` pairs), 1 when they do
// not fit.
int shape_points(const LayerShape& shape, int capacity, int& type, int& count, double* xy);
// 1 when feature B passes relation R with search shape A at distance d,
// with truth 0 inverting the answer.
int shape_relate(const LayerShape* a, const LayerShape* b, int relation, double distance, int truth);

// The closed five-point polygon of a box shape's corners: (x0 y0), (x0 y1),
// (x1 y1), (x1 y0), (x0 y0).
ShapeRef box_polygon(const LayerShape& box);

namespace geom {
// Segment (p0, p1) against (q0, q1) with tolerance tol: 0 no contact, 1 one
// meeting point i, -1 a shared stretch from i to i2.
int segment_cross(const double* p0, const double* p1, const double* q0, const double* q1, double tol, double* i,
                  double* i2);
// Point in the polygon of n points (odd crossings: inside): 1 or 0.
int point_in_polygon(double x, double y, const double* xy, int n);
}  // namespace geom

}  // namespace vp
