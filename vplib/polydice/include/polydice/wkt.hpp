// Polygons as well-known text: the reader of the polygon tools and the
// writer of their pieces.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

using WktRing = std::vector<double>;      // x, y alternating
using WktPolygon = std::vector<WktRing>;  // outer ring first
using WktPolygons = std::vector<WktPolygon>;

// One POLYGON or MULTIPOLYGON (EMPTY allowed). False with a message in
// ERROR when the text is not one.
bool wkt_read(std::string_view text, WktPolygons& out, std::string& error);

// Streams the polygons into the dicer buffer: every ring's points, then
// polydice_close. The first non-zero status is returned.
int wkt_stream(const WktPolygons& polygons);

// A multi-ring point list (x values and y values) as POLYGON text: the
// first ring ends where the list returns to its first point, each later ring
// where it returns to its own first point (the return to the list's first
// point after it is left out); a ring that does not end where it began is
// closed.
std::string wkt_from_rings(std::span<const float> x, std::span<const float> y);

// A number as the tools print it (shortest text that reads back as the
// same single-precision value when it is one).
std::string wkt_number(double v);

}  // namespace vp
