// The state-plane zones of 1927 and 1983: 135 zones, each with a projection
// kind (1 transverse Mercator, 2 Lambert conformal conic, 3 polyconic,
// 4 oblique Mercator) and nine constants per datum: semi-major axis,
// eccentricity squared, central meridian, then by kind (angles packed
// degrees-minutes-seconds, lengths in meters).
#pragma once

#include <span>

namespace vm {

// Looks a zone up: a zone up to 10000 in the older numbering (a multiple of
// 100 reads as the next number), above it 10000 + the FIPS number of the
// datum's column. Datum index 0 = 1927, 1 or 2 = 1983. The zone argument may
// be changed; callers pass a copy. Status 0, -1 zone not found (reported),
// -2 bad datum index (reported).
void SPDATA(int& zone, const int& datum, int& kind, std::span<double, 9> constants, int& status);

}  // namespace vm
