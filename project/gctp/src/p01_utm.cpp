// Universal Transverse Mercator: a zone (given, or computed from a
// longitude) turned into the parameters of the transverse Mercator routine
// of code 9, which holds the constants and transforms the points.
// Formulas: Map Projections: A Working Manual (1987), chapter 8 (the zone scheme of its universal form).
#include <array>
#include <cmath>

#include "scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

// The zone of a longitude in degrees.
int zone_of(double lon_deg) {
  const int z = static_cast<int>(std::trunc(lon_deg / 6.0));
  const int adjust = z < 0 ? 0 : z > 0 ? 1 : (lon_deg >= 0.0 ? 1 : 0);
  int zone = adjust + (z + 30) % 60;
  if (zone < 0) zone += 60;
  if (zone == 0) zone = 1;
  return zone;
}

// Initialises the code 9 routine for the zone. Returns its status.
template <class Call>
int initialise(int& sw, int& zone, Parms parm, std::string_view routine, Call&& call) {
  if (zone == 0) {
    double deg = 0.0;
    int st = 0;
    vm::CNVUZ0(parm[2], kPackedDms, 0.0, deg, kDegrees, 0.0, st);
    if (st != 0) return st;
    // A longitude that is no number has no zone.
    if (!std::isfinite(deg)) {
      vm::MESINT(zone);
      vm::MESRTN(vm::CFStr(routine));
      vm::NONFTL("%1% is an illegal zone number.");
      return 101;
    }
    zone = zone_of(deg);
  }
  if (zone < 1 || zone > 60) {
    vm::MESINT(zone);
    vm::MESRTN(vm::CFStr(routine));
    vm::NONFTL("%1% is an illegal zone number.");
    return 101;
  }
  std::array<double, 15> tm{};
  tm[0] = parm[0];
  tm[1] = parm[1];
  tm[2] = 0.9996;
  tm[3] = 0.0;
  tm[4] = (zone * 6.0 - 183.0) * 10000.0;  // the central meridian, packed
  tm[5] = 0.0;
  tm[6] = 500000.0;
  tm[7] = parm[3] < 0.0 ? 10000000.0 : 0.0;
  int inner = 0;
  int status = 0;
  call(inner, zone, Parms(tm), status);
  if (status != 0) return status;
  sw = zone;
  return 0;
}

}  // namespace

namespace {

void prompts_utm(Prompts& r) {
  if (r.zone <= 0) {
    r.PRMDMS("longitude", 3);
    r.PRMDMS("latitude", 4);
  }
}

}  // namespace

extern const ProjectionInfo kUtm{.code = 1,
                                 .keyword = "UTM",
                                 .title = "Universal Transverse Mercator",
                                 .slots = slot_bits({1, 2, 3, 4}),
                                 .prompts = &prompts_utm,
                                 .keeps_rest = true,
                                 .forward = &vm::PF01Z0,
                                 .inverse = &vm::PI01Z0};

}  // namespace gctp

void vm::PF01Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  if (sw == 0 || sw != zone) {
    status = gctp::initialise(sw, zone, parm, "PF01Z0",
                              [&](int& w, int& z, gctp::Parms p, int& st) { PF09Z0(w, z, p, xy, lonlat, st); });
    if (status != 0) return;
  }
  // The code 9 record now holds the zone's constants; its parameters are
  // not read again while the word equals the zone.
  PF09Z0(sw, zone, parm, xy, lonlat, status);
}

void vm::PI01Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  if (sw == 0 || sw != zone) {
    status = gctp::initialise(sw, zone, parm, "PI01Z0",
                              [&](int& w, int& z, gctp::Parms p, int& st) { PI09Z0(w, z, p, xy, lonlat, st); });
    if (status != 0) return;
  }
  PI09Z0(sw, zone, parm, xy, lonlat, status);
}
