// The query over a VPF spatial index file (esi, fsi, tsi, nsi, csi).
#pragma once

#include <string_view>

#include "vpf/vpf_util.hpp"

namespace plx {

// The ids of the primitives whose boxes overlap the query box (x1, y1) to
// (x2, y2), as a set of (primitives + 1) bits; an empty set (size -1) when
// the file cannot be opened or is damaged. When the whole extent lies in
// the query every bit is on. The file's boxes are its 8-bit cell
// coordinates, so the set may hold a primitive that lies up to one cell
// beside the query, never miss one that meets it.
vpf::vpf_bitset spatial_index_search(std::string_view path, float x1, float y1, float x2, float y2);

}  // namespace plx
