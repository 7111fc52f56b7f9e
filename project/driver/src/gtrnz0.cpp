// The transformation driver: one point from a source reference system to a
// target reference system, through the source's inverse projection, the
// datum shift and the target's forward projection, with the units of both
// ends; and the dispatch of the further projections.
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "driver/driver.hpp"
#include "pairdrive.hpp"
#include "plan_run.hpp"
#include "gctp/gctp.hpp"
#include "gctp/projection.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"

// The extended projections (21 to 37) and the further ones (39 to 55) join
// the driver when their packages are part of the library.
#if __has_include("egctp/egctp.hpp")
#include "egctp/egctp.hpp"
#define VOK_HAVE_EXTENDED 1
#endif
#if __has_include("gctp/further.hpp")
#include "gctp/further.hpp"
#define VOK_HAVE_FURTHER 1
#endif

namespace prj {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-5;

int working_unit(int sys) { return sys == 0 || sys == 56 ? gctp::kRadians : gctp::kMeters; }

// A unit conversion set up once for both coordinates of a point: a factor,
// or value by value for packed angles.
struct Conversion {
  int from = 0, to = 0;
  double fromfac = 0, tofac = 0;
  double factor = 1.0;
  bool by_value = false;

  // Status of the conversion's set-up (the package's unit statuses).
  int prepare(int f, double ff, int t, double tf) {
    from = f, fromfac = ff, to = t, tofac = tf;
    factor = 1.0;
    by_value = false;
    if (f == t && ff == tf) return 0;
    if (f == gctp::kPackedDms || t == gctp::kPackedDms) {
      by_value = true;
      return 0;
    }
    int st = 0;
    vm::UNTFZ0(f, ff, t, tf, factor, st);
    return st;
  }
  // The converted value; `initial` is what a failed conversion by value
  // leaves.
  double apply(double value, double initial, int& st) const {
    st = 0;
    if (!by_value) return value * factor;
    double out = initial;
    vm::CNVUZ0(value, from, fromfac, out, to, tofac, st);
    return out;
  }
};

// The unit conversions of the driver's two ends, prepared once for the codes
// and factors of a pair and kept while the next points come with the same
// ones. Only successful preparations are kept, so a bad pair reports its
// messages on every point as before.
struct EndConversions {
  bool ready = false;
  int inunit = 0, iounit = 0, inwork = 0, iowork = 0;
  double infac = 0, iofac = 0;
  Conversion source, target;
  bool direct_ready = false;
  Conversion direct;

  bool same(int iu, double inf, int ou, double iof, int iw, int ow) const {
    return ready && inunit == iu && iounit == ou && inwork == iw && iowork == ow &&
           std::memcmp(&infac, &inf, sizeof inf) == 0 && std::memcmp(&iofac, &iof, sizeof iof) == 0;
  }
};

EndConversions& end_conversions() {
  static EndConversions k;
  return k;
}

void illegal(std::string_view text, int code, int status, int& iflg) {
  vm::MESINT(code);
  vm::MESRTN("GTRNZ0");
  vm::NONFTL(text);
  iflg = status;
}

// The extended dispatcher, between code 21 (geographic radians) and one
// extended projection.
void extended(int& sw, CPair in, int insys, int inzone, Parm15 inparm, int inunit, int insph, Pair out, int iosys,
              int iozone, Parm15 ioparm, int iounit, int iosph, int& iflg) {
#if VOK_HAVE_EXTENDED
  vm::EGTRAN(sw, in, insys, inzone, inparm, inunit, insph, out, iosys, iozone, ioparm, iounit, iosph, iflg);
  if (iflg == 50) iflg = 0;
#else
  (void)sw, (void)in, (void)inzone, (void)inparm, (void)inunit, (void)insph, (void)out, (void)iozone, (void)ioparm,
      (void)iounit, (void)iosph;
  if (insys != 21) illegal("Illegal source reference code: %1%.", insys, 1, iflg);
  else illegal("Illegal target reference system code: %1%.", iosys, 2, iflg);
#endif
}

// One further projection in either direction (flag 1 inverse, 0 forward).
void further(int& sw, int flag, CPair in, int sys, int zone, Parm15 parm, Pair out, int& status) {
  status = 0;
  if (sys <= 37) {
    vm::MESRTN(flag == 1 ? "ADDPRI" : "ADDPRF");
    vm::NONFTL("Projection flag out ot range.");
    status = -1;
    return;
  }
  int z = zone;
  const gctp::ProjectionInfo* d = gctp::projection(sys);
  if (d && d->hands_to != 0) {
    const int code = d->hands_to;
    if (flag == 1) gctp::inverse(code, sw, z, parm, in, out, 0, status);
    else gctp::forward(code, sw, z, parm, out, in, 0, status);
    return;
  }
  if (!d || sys == 45) return;  // nothing is written
#if VOK_HAVE_FURTHER
  if (vm::FurtherRoutine* r = gctp::further_routine(sys)) r(sw, flag, parm, in, out, status);
#else
  (void)out;
  status = -1;
#endif
}

}  // namespace

void ADDPRI(int& sw, CPair in, const int& sys, const int& zone, const int& units, const int& spheroid, Parm15 parm,
            Pair out, int& status) {
  (void)units, (void)spheroid;
  further(sw, 1, in, sys, zone, parm, out, status);
}

void ADDPRF(int& sw, CPair in, const int& sys, const int& zone, const int& units, const int& spheroid, Parm15 parm,
            Pair out, int& status) {
  (void)units, (void)spheroid;
  further(sw, 0, in, sys, zone, parm, out, status);
}

void GTRNZ0(CPair CRDIN, const int& INSYS, const int& INZONE, Parm15 TPARIN, const int& INUNIT, const double& INFAC,
            const int& INSPH, Pair CRDIO, const int& IOSYS, const int& IOZONE, Parm15 TPARIO, const int& IOUNIT,
            const double& IOFAC, const int& IOSPH, const int& INDAT, const int& IODAT, int& IFLG) {
  Crschk& crs = crschk;
  const double cm = prjcmn.Cenmer;
  const double W = cm - kPi, E = cm + kPi;
  crs.Crsnow = 0;
  IFLG = 0;
  int insys = INSYS, iosys = IOSYS, inzone = INZONE, iozone = IOZONE;
  int insph = INSPH, iosph = IOSPH;

  vm::SPHDZ0(insph, insys, TPARIN);
  vm::SPHDZ0(iosph, iosys, TPARIO);

  if (insys < 0 || insys > 56) return illegal("Illegal source reference code: %1%.", insys, 1, IFLG);
  if (iosys < 0 || iosys > 56) return illegal("Illegal target reference system code: %1%.", iosys, 2, IFLG);
  if (INUNIT < 0 || INUNIT > 7) return illegal("Illegal source unit code: %1%.", INUNIT, 3, IFLG);
  if (IOUNIT < 0 || IOUNIT > 7) return illegal("Illegal target unit code: %1%.", IOUNIT, 4, IFLG);

  // The source point in the source system's working units; kept in scalars
  // so that it stays in registers.
  double p0 = 0, p1 = 0;
  const int inwork = working_unit(insys), iowork = working_unit(iosys);
  // The conversions of a new set of codes are prepared in the order of their
  // checks: the source's (its values converted) before the target's. The
  // copies keep a point's conversions its own.
  EndConversions& ends = end_conversions();
  const bool known = ends.same(INUNIT, INFAC, IOUNIT, IOFAC, inwork, iowork);
  if (!known) {
    ends.ready = false;
    if ((IFLG = ends.source.prepare(INUNIT, INFAC, inwork, IOFAC)) != 0) return;
  }
  const Conversion source = ends.source;
  p0 = source.apply(CRDIN[0], p0, IFLG);
  if (IFLG != 0) return;
  p1 = source.apply(CRDIN[1], p1, IFLG);
  if (IFLG != 0) return;
  if (!known) {
    if ((IFLG = ends.target.prepare(iowork, INFAC, IOUNIT, IOFAC)) != 0) return;
    ends.inunit = INUNIT, ends.infac = INFAC, ends.iounit = IOUNIT, ends.iofac = IOFAC;
    ends.inwork = inwork, ends.iowork = iowork;
    ends.direct_ready = false;
    ends.ready = true;
  }
  const Conversion target = ends.target;
  // The target units must suit the target system.
  CRDIO[0] = target.apply(0.0, CRDIO[0], IFLG);
  if (IFLG != 0) return;

  // The same system, zone and datum: only the units change.
  if (insys == iosys && inzone == iozone && INDAT == IODAT) {
    const bool same_datum = (INDAT != -8888 && INDAT != -9999) || datum_sides_equal();
    if (same_datum && inzone != 0) {
      double x = 0, y = 0;
      if (!ends.direct_ready) {
        if ((IFLG = ends.direct.prepare(INUNIT, INFAC, IOUNIT, IOFAC)) != 0) return;
        ends.direct_ready = true;
      }
      const Conversion direct = ends.direct;
      x = direct.apply(CRDIN[0], x, IFLG);
      if (IFLG != 0) return;
      y = direct.apply(CRDIN[1], y, IFLG);
      if (IFLG != 0) return;
      CRDIO[0] = x;
      CRDIO[1] = y;
      return;
    }
  }

  // Source side to geographic coordinates.
  if (insys != 0) {
    const std::array<double, 2> P{p0, p1};
    if (inzone < 61 && insys != 1) return illegal("Illegal source zone number: %1%.", inzone, 7, IFLG);
    int w = 0;
    PRJGDY(1, w);
    if (insys <= 20) {
      if (const gctp::Core* r = gctp::ready_record(insys, false, w, inzone))
        IFLG = gctp::transform(*r, false, P, CRDIO);
      else gctp::inverse(insys, w, inzone, TPARIN, P, CRDIO, INDAT, IFLG);
    } else if (insys <= 37) {
      extended(w, P, insys, inzone, TPARIN, INUNIT, insph, CRDIO, 21, iozone, TPARIO, 0, iosph, IFLG);
    } else {
      ADDPRI(w, P, insys, inzone, INUNIT, insph, TPARIN, CRDIO, IFLG);
    }
    if (IFLG != 0) return;
    PRJSDY(1, w);
  } else {
    CRDIO[0] = p0;
    CRDIO[1] = p1;
  }

  int dst = 0;
  DATSHT(INDAT, IODAT, CRDIO, dst);
  if (dst != 0) {
    IFLG = kDatumShiftFailed;
    return;
  }

  detail::seams(CRDIO, p0, p1, W, E, iosys == 0, crs);
  if (iosys != 0) {
    const std::array<double, 2> P{CRDIO[0], CRDIO[1]};
    if (iozone < 61 && iosys != 1) return illegal("Illegal target zone number: %1%.", iozone, 8, IFLG);
    int w = 0;
    PRJGDY(2, w);
    if (iosys <= 20) {
      if (const gctp::Core* r = gctp::ready_record(iosys, true, w, iozone)) IFLG = gctp::transform(*r, true, P, CRDIO);
      else gctp::forward(iosys, w, iozone, TPARIO, CRDIO, P, IODAT, IFLG);
    } else if (iosys <= 37) {
      extended(w, P, 21, inzone, TPARIN, 0, insph, CRDIO, iosys, iozone, TPARIO, IOUNIT, iosph, IFLG);
    } else {
      ADDPRF(w, P, iosys, iozone, IOUNIT, iosph, TPARIO, CRDIO, IFLG);
    }
    PRJSDY(2, w);
    if (IFLG != 0) return;
  }

  double x = 0, y = 0;
  x = target.apply(CRDIO[0], x, IFLG);
  if (IFLG != 0) return;
  y = target.apply(CRDIO[1], y, IFLG);
  CRDIO[0] = x;
  CRDIO[1] = y;
}

void detail::plan_driver(DriverPlan& plan, int insys, int inzone, std::span<const double, 15> inparm, int inunit,
                         double infac, int insph, int iosys, int iozone, std::span<const double, 15> ioparm, int iounit,
                         double iofac, int iosph, int indat, int iodat) {
  plan.valid = false;
  // The spheroid routine does nothing for these (a figure given, a code not
  // negative); the same system, zone and datum take the units-only road.
  if (insph < 0 || iosph < 0 || inparm[0] == 0.0 || ioparm[0] == 0.0) return;
  const auto plain = [](int sys, int zone) { return sys == 0 || sys == 1 || (sys >= 3 && sys <= 20 && zone >= 61); };
  if (!plain(insys, inzone) || !plain(iosys, iozone)) return;
  if (insys == iosys && inzone == iozone && indat == iodat) return;
  if (inunit < 0 || inunit > 7 || iounit < 0 || iounit > 7) return;
  Conversion source, target;
  if (source.prepare(inunit, infac, working_unit(insys), iofac) != 0 || source.by_value) return;
  if (target.prepare(working_unit(iosys), infac, iounit, iofac) != 0 || target.by_value) return;
  int insw = 0, iosw = 0;
  PRJGDY(1, insw);
  PRJGDY(2, iosw);
  const gctp::Core* inverse = insys == 0 ? nullptr : gctp::ready_record(insys, false, insw, inzone);
  const gctp::Core* forward = iosys == 0 ? nullptr : gctp::ready_record(iosys, true, iosw, iozone);
  if ((insys != 0 && !inverse) || (iosys != 0 && !forward)) return;
  plan = DriverPlan{true,          insys,         inzone, inunit,  insph,  indat, iosys, iozone,
                    iounit,        iosph,         iodat,  infac,   iofac,  insw,  iosw,  gctp::record_generation(),
                    source.factor, target.factor, true,   inverse, forward};
  // DATSHT's first tests: code -10 on either side, or two equal codes not
  // both negative, move nothing.
  plan.datum_shift = !(indat == -10 || iodat == -10 || (!(indat < 0 && iodat < 0) && indat == iodat));
}

}  // namespace prj

// The codes that the driver implements itself: the geographic coordinates,
// the two codes it hands to a package routine with fixed parameters and the
// code of an unknown system.
namespace gctp {
namespace {

void prompts_universal_polar(Prompts& r) {
  int pole = 0;
  const int derived = r.slot(6) > 0.0 ? 3114 : 3115;
  if (!r.choice_word("Pole < NORTHPOLE | SOUTHPOLE > ", derived == 3114 ? "NORTHPOLE" : "SOUTHPOLE", derived, pole))
    return;
  if (pole == 3114) r.slot(6) = 810652.3;
  else if (pole == 3115) r.slot(6) = -810652.3;
  else {
    r.error("Illegal Pole.");
    return;
  }
  r.slot(5) = 0.0;
  r.slot(7) = 2000000.0;
  r.slot(8) = 2000000.0;
}

void prompts_great_britain(Prompts& r) {
  r.slot(3) = 0.9996012449264526;
  r.slot(5) = -20000.0;
  r.slot(6) = 490000.0;
  r.slot(7) = 400000.0;
  r.slot(8) = -100000.0;
  r.meridian_mode1(5);
}

}  // namespace

extern const ProjectionInfo kGeographic{.code = 0,
                                        .keyword = "GEOGRAPHIC",
                                        .title = "Geographic",
                                        .slots = 0,
                                        .prompts = &prompts::none,
                                        .keeps_rest = true};
extern const ProjectionInfo kUniversalPolar{.code = 38,
                                            .keyword = "UNIVERSAL_POLAR",
                                            .title = "Universal polar stereographic",
                                            .slots = slot_bits({1, 2, 5, 6, 7, 8}),
                                            .prompts = &prompts_universal_polar,
                                            .hands_to = 6};
extern const ProjectionInfo kGreatBritainGrid{.code = 43,
                                              .keyword = "GREATBRITAIN_GRID",
                                              .title = "National grid of Great Britain",
                                              .slots = slot_bits({1, 2, 3, 5, 6, 7, 8}),
                                              .prompts = &prompts_great_britain,
                                              .keeps_rest = true,
                                              .hands_to = 9};
extern const ProjectionInfo kUnknown{
    .code = 45, .keyword = "UNKNOWN", .title = "Unknown", .slots = 0, .prompts = &prompts::none, .keeps_rest = true};

}  // namespace gctp
