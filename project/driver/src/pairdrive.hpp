// One point through the driver from the pair's source side to its target
// side (no axis transformations).
#pragma once

#include <cstdint>
#include <span>

#include "driver/driver.hpp"

namespace prj::detail {

void drive(CPair in, Pair out, int& status);

// The driver's work for one pair, worked out once: what GTRNZ0 checks and
// prepares for every point (codes, zones, unit factors, the projection
// routines' records), kept while the same arguments come again.
struct DriverPlan {
  bool valid = false;
  int insys = 0, inzone = 0, inunit = 0, insph = 0, indat = 0;
  int iosys = 0, iozone = 0, iounit = 0, iosph = 0, iodat = 0;
  double infac = 0, iofac = 0;
  int insw = 0, iosw = 0;  // the driver's switch words of both ends
  std::uint64_t generation = 0;
  double source_factor = 1, target_factor = 1;
  bool datum_shift = true;        // false when DATSHT leaves these datums' points as they are
  const void* inverse = nullptr;  // the source routine's record (none for geographic)
  const void* forward = nullptr;  // the target routine's
};

// Plans the call of GTRNZ0 just made with these arguments, when every point
// of it would take the plain road: systems 0, 1 or 3 to 20 with initialised
// routines, no spheroid to set, units by factor, two different systems.
// Otherwise the plan is left invalid.
void plan_driver(DriverPlan& plan, int insys, int inzone, std::span<const double, 15> inparm, int inunit, double infac,
                 int insph, int iosys, int iozone, std::span<const double, 15> ioparm, int iounit, double iofac,
                 int iosph, int indat, int iodat);
// Whether a plan holds for a call with these arguments.
inline bool plan_holds(const DriverPlan& p, int insys, int inzone, std::span<const double, 15> inparm, int inunit,
                       double infac, int insph, int iosys, int iozone, std::span<const double, 15> ioparm, int iounit,
                       double iofac, int iosph, int indat, int iodat, int insw, int iosw, std::uint64_t generation) {
  return p.valid && p.insys == insys && p.inzone == inzone && p.inunit == inunit && p.insph == insph &&
         p.iosys == iosys && p.iozone == iozone && p.iounit == iounit && p.iosph == iosph && p.indat == indat &&
         p.iodat == iodat && p.infac == infac && p.iofac == iofac && p.insw == insw && p.iosw == iosw &&
         p.generation == generation && inparm[0] != 0.0 && ioparm[0] != 0.0;
}
// One point through a plan (what GTRNZ0 gives for it): run_plan in plan_run.hpp.

// The driver's status texts of the arc routines, statuses 1 to 8.
const char* arc_status_text(int status);

}  // namespace prj::detail
