#include "scheme.hpp"

#include <array>
#include <cmath>

#include "vmbase/msg.hpp"

namespace gctp {
namespace {

// One record per routine: [code][0 forward, 1 inverse].
std::array<std::array<std::unique_ptr<Core>, 2>, 21>& records() {
  static std::array<std::array<std::unique_ptr<Core>, 2>, 21> r;
  return r;
}

// Initialises the routine's record when the switch word asks for it. The new
// constants replace the record only when the setup succeeded, so a failed
// setup never leaves a half-made record behind.
int initialise(const ProjectionInfo& info, Dir dir, std::string_view routine, int& sw, int zone, Parms parm) {
  auto& record = records()[static_cast<std::size_t>(info.code)][dir == Dir::Forward ? 0 : 1];
  if (sw == 0 || sw != zone) {
    std::unique_ptr<Core> fresh;
    const Setup setup{parm, dir, routine};
    if (int st = info.make(setup, fresh); st != 0) return st;
    record = std::move(fresh);
    ++detail::record_generation_count;
    sw = zone;
  }
  if (sw == 0 || !record) {
    vm::MESRTN(vm::CFStr(routine));
    const bool period = dir == Dir::Forward ? info.period_forward : info.period_inverse;
    vm::NONFTL(std::string_view(period ? "Uninitialized transformation." : "Uninitialized transformation"));
    return info.code * 100;
  }
  return 0;
}

const Core& record_of(int code, Dir dir) {
  return *records()[static_cast<std::size_t>(code)][dir == Dir::Forward ? 0 : 1];
}

[[gnu::always_inline]] inline int forward_point(const Core& core, InPair lonlat, OutPair xy) {
  return checked_forward(core, lonlat[0], lonlat[1], xy[0], xy[1]);
}

[[gnu::always_inline]] inline int inverse_point(const Core& core, InPair xy, OutPair lonlat) {
  return checked_inverse(core, xy[0], xy[1], lonlat[0], lonlat[1]);
}

}  // namespace

const Core* ready_record(int code, bool forward, int sw, int zone) {
  if (code == 1) code = 9;  // UTM's points go through the transverse Mercator record
  else if (code < 3 || code > 20) return nullptr;
  if (sw == 0 || sw != zone) return nullptr;
  return records()[static_cast<std::size_t>(code)][forward ? 0 : 1].get();
}

int transform(const Core& record, bool forward, InPair in, OutPair out) {
  return forward ? forward_point(record, in, out) : inverse_point(record, in, out);
}

int spheroid(const Setup& s, Figure& f, int bad) {
  const double s1 = s.slot(1), s2 = s.slot(2);
  if (s1 > 0.0) {
    f.a = s1;
    if (s2 <= 0.0) f.es = 0.0;
    else if (s2 <= 1.0) f.es = s2;
    else f.es = 1.0 - (s2 / s1) * (s2 / s1);
    f.e = std::sqrt(f.es);
    f.e0 = vm::MDC0Z0(f.es);
    f.e1 = vm::MDC1Z0(f.es);
    f.e2 = vm::MDC2Z0(f.es);
    f.e3 = vm::MDC3Z0(f.es);
  } else {
    const DefaultFigure& d = default_figure();
    f = Figure{d.a, d.e, d.es, d.e0, d.e1, d.e2, d.e3};
  }
  // An axis that is not finite, a semi-minor axis above the semi-major one
  // or an eccentricity of 1 leave no ellipsoid to project on.
  if (!(std::isfinite(f.a) && f.a > 0.0 && f.es >= 0.0 && f.es < 1.0)) return improper(s, bad);
  return 0;
}

double sphere_radius(const Setup& s) { return s.slot(1) > 0.0 ? s.slot(1) : default_figure().radius; }

int angle(const Setup& s, int n, double& rad) {
  int status = 0;
  vm::CNVUZ0(s.slot(n), kPackedDms, 0.0, rad, kRadians, 0.0, status);
  return status;
}

int conic_parameters(const Setup& s, int bad, ConicParameters& c) {
  if (int st = angle(s, 3, c.lat1)) return st;
  if (int st = angle(s, 4, c.lat2)) return st;
  if (std::fabs(c.lat1 + c.lat2) < kEps) {
    vm::MESRTN(vm::CFStr(s.routine));
    vm::NONFTL("Equal latitudes for standard parallels on oppositesides of the equator");
    return bad;
  }
  if (int st = angle(s, 5, c.lon0)) return st;
  if (int st = angle(s, 6, c.lat0)) return st;
  c.x0 = s.slot(7);
  c.y0 = s.slot(8);
  return 0;
}

int improper(const Setup& s, int status) {
  vm::MESRTN(vm::CFStr(s.routine));
  vm::NONFTL("Improper parameter.");
  return status;
}

void run_forward(int code, std::string_view routine, int& sw, int zone, Parms parm, OutPair xy, InPair lonlat,
                 int& status) {
  const ProjectionInfo& info = *projection_info(code);
  status = initialise(info, Dir::Forward, routine, sw, zone, parm);
  if (status != 0) return;
  status = forward_point(record_of(code, Dir::Forward), lonlat, xy);
}

void run_inverse(int code, std::string_view routine, int& sw, int zone, Parms parm, InPair xy, OutPair lonlat,
                 int& status) {
  const ProjectionInfo& info = *projection_info(code);
  status = initialise(info, Dir::Inverse, routine, sw, zone, parm);
  if (status != 0) return;
  status = inverse_point(record_of(code, Dir::Inverse), xy, lonlat);
}

}  // namespace gctp
