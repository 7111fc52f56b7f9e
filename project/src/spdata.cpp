#include "gctp/spdata.hpp"

#include <algorithm>

#include "spzone_table.hpp"
#include "vmbase/msg.hpp"

namespace vm {

void SPDATA(int& zone, const int& datum, int& kind, std::span<double, 9> constants, int& status) {
  status = 0;
  const prj::SpZone* found = nullptr;
  if (zone <= 10000) {
    if (zone % 100 == 0) zone += 1;
    for (const prj::SpZone& z : prj::kSpZones)  // the last match counts
      if (z.code == zone) found = &z;
  } else {
    zone -= 10000;
    for (const prj::SpZone& z : prj::kSpZones) {
      const int key = datum == 0 ? z.fips27 : (datum == 1 || datum == 2) ? z.fips83 : -2;
      if (key != -2 && key == zone) {
        found = &z;
        break;
      }
    }
  }
  // Keyless rows (-1) are never found: no zone number is -1 after the
  // adjustments above, except a caller's -1, which the table must refuse.
  if (found != nullptr && zone == -1) found = nullptr;
  if (found == nullptr) {
    MESINT(zone);
    NONFTL("Zone %1% was not found.");
    status = -1;
    return;
  }
  if (datum == 0) {
    kind = found->kind27;
    std::copy(found->c27.begin(), found->c27.end(), constants.begin());
  } else if (datum == 1 || datum == 2) {
    kind = found->kind83;
    std::copy(found->c83.begin(), found->c83.end(), constants.begin());
  } else {
    NONFTL("Bad datum code.");
    status = -2;
  }
}

}  // namespace vm
