// The compiled-in state-plane zone table (generated: spzone_table.cpp).
#pragma once

#include <array>

namespace prj {

struct SpZone {
  int fips27;  // -1: no key
  int fips83;
  int code;            // older numbering; -1: no key
  int kind27, kind83;  // 1 transverse Mercator, 2 Lambert, 3 polyconic, 4 oblique Mercator
  std::array<double, 9> c27, c83;
};

extern const std::array<SpZone, 135> kSpZones;

}  // namespace prj
