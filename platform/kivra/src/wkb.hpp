// Features of the spatial client to and from well-known binary geometry
// (OGC Simple Features, ISO 19125-1 section 8.2): client points are
// integers, map coordinates their multiples of 1 / factor.
#pragma once

#include <cstdint>
#include <vector>

#include "kivra/kivra.hpp"

namespace kivra::wkb {

// The rings of an area feature (each closed: its last point repeats its
// first); false when a ring is not closed or has fewer than four points.
bool split_rings(const std::vector<Point>& points, std::vector<std::vector<Point>>& rings);

// The feature's geometry: a point or several, a line string, a polygon or
// several (a ring inside an earlier outer ring is its hole). Empty when the
// feature cannot be written.
std::vector<unsigned char> encode(const Feature& f, double factor);

// The geometry as a feature (entity, points, envelope, label); false for
// damaged data or a coordinate outside the client's integer range.
bool decode(const unsigned char* data, std::size_t size, double factor, Feature& f);

// The envelope of the points.
Box envelope_of(const std::vector<Point>& points);

}  // namespace kivra::wkb
