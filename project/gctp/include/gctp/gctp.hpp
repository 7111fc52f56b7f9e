// The transformation package: one forward (PFnnZ0) and one inverse (PInnZ0)
// routine per projection code 1 to 20, and the helpers they share.
//
// Geographic coordinates are longitude and latitude in radians, projected
// coordinates x and y in meters; points are pairs of doubles, x (or the
// longitude) first. The parameter array holds the projection's 15 values,
// slots 1 to 15 stored at indexes 0 to 14; angles in it are packed
// degrees-minutes-seconds (sign x (DDD x 10000 + MM x 100 + SS.ss)), except the
// centre of code 10, which is in radians.
//
// Every routine takes a switch word first: 0 asks it to initialise, otherwise
// the word holds the zone of its caller's last initialisation. A routine
// initialises when the word is 0 or differs from the zone and keeps its derived
// constants in a record of its own (one per routine, not per caller); on
// success it sets the word to the zone. Status 0 is success; the outputs are
// not valid otherwise. Nothing is thrown; errors go through the messages.
#pragma once

#include <cstdint>

#include <span>

#include "vmbase/ftext.hpp"

namespace gctp {

using Parms = std::span<const double, 15>;
using OutPair = std::span<double, 2>;
using InPair = std::span<const double, 2>;

// The default figure: taken by codes 1 to 9 (spheroid) when slot 1 is 0 or
// negative and by the spherical codes (radius) likewise. It starts as Clarke
// 1866 with the sphere radius 6370997 m; the driver's spheroid setting
// rewrites it. Routines read it only when they initialise.
struct DefaultFigure {
  double a;               // semi-major axis
  double e;               // eccentricity
  double es;              // eccentricity squared
  double e0, e1, e2, e3;  // meridian-distance coefficients
  double radius;          // sphere radius
};
DefaultFigure& default_figure();
// Puts the record back to Clarke 1866.
void reset_default_figure();

// Unit codes of the package.
inline constexpr int kRadians = 0, kFeet = 1, kMeters = 2, kSeconds = 3, kDegrees = 4, kPackedDms = 5, kFactorUnit = 7;

}  // namespace gctp

namespace vm {

// ---- unit conversion and packed angles
void UNTFZ0(const int& inunit, const double& infac, const int& iounit, const double& iofac, double& factor,
            int& status);
void CNVUZ0(const double& value, const int& inunit, const double& infac, double& out, const int& iounit,
            const double& iofac, int& status);
double PAKSZ0(const double& dms, int& status);
double SPAKZ0(const double& seconds, int& status);
void DMSTZ0(const double& angle, const int& unit, FStr text, int& status);

// ---- shared functions of ellipsoidal projection
double LONRZ0(const double& lon);
double ASNCZ0(const double& value);
double MDC0Z0(const double& es);
double MDC1Z0(const double& es);
double MDC2Z0(const double& es);
double MDC3Z0(const double& es);
double MDISZ0(const double& e0, const double& e1, const double& e2, const double& e3, const double& phi);
double MFNCZ0(const double& e, const double& sinphi, const double& cosphi);
double TFNCZ0(const double& e, const double& phi, const double& sinphi);
double QFNCZ0(const double& e, const double& sinphi, const double& cosphi);
double ECFRZ0(const double& e);
double LATQZ0(const double& e, const double& q, int& status);
double LATTZ0(const double& e, const double& t, int& status);
double LATMZ0(const double& ml, const double& e0, const double& e1, const double& e2, const double& e3, int& status);
double LATPZ0(const double& es, const double& e0, const double& e1, const double& e2, const double& e3, const double& a,
              const double& b, double& c, int& status);

// Completes slots 1 and 2 from the spheroid table (codes 0 to 27; a code
// above 27 is taken as 0) unless the code is positive and slot 1 is set; a
// code of 0 or below also rewrites the default figure. The system code is
// not used.
void SPHDZ0(int& code, const int& system, std::span<double, 15> parm);

// ---- projection routines: switch word, zone, parameters, projected pair,
// geographic pair, status (code 2: the datum code, 1 NAD27, 2 NAD83, 3 HPGN,
// before the status). Code 1 writes a computed zone back into `zone`.
void PF01Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI01Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF03Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI03Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF04Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI04Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF05Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI05Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF06Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI06Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF07Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI07Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF08Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI08Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF09Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI09Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF10Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI10Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF11Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI11Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF12Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI12Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF13Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI13Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF14Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI14Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF15Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI15Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF16Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI16Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF17Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI17Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF18Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI18Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF19Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI19Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF20Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status);
void PI20Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status);
void PF02Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, const int& datum, int& status);
void PI02Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, const int& datum, int& status);

}  // namespace vm

namespace gctp {

// The forward or inverse routine of a code 1 to 20 by number, for the driver
// and the tools (code 2 takes `datum`, the others ignore it). A code outside
// 1 to 20 returns false.
using ForwardRoutine = void (*)(int&, int&, Parms, OutPair, InPair, int&);
using InverseRoutine = void (*)(int&, int&, Parms, InPair, OutPair, int&);
bool forward(int code, int& sw, int& zone, Parms parm, OutPair xy, InPair lonlat, int datum, int& status);
bool inverse(int code, int& sw, int& zone, Parms parm, InPair xy, OutPair lonlat, int datum, int& status);

// The initialised record that the routine of `code` (1 and 3 to 20; code 1
// hands its points to code 9) uses for a call with switch word `sw` and
// `zone` when that call would not initialise it, or null (code 2, other
// codes, or a call that would initialise or fail). transform() then runs one
// point through it as the routine would, without the dispatch: status 0 or
// the routine's. A record stays valid until the next initialisation of any
// routine.
class Core;
const Core* ready_record(int code, bool forward, int sw, int zone);
// Counts the initialisations of the routines: a record kept by a caller is
// the routine's current one while this number stays the same.
namespace detail {
inline std::uint64_t record_generation_count = 0;
}
inline std::uint64_t record_generation() { return detail::record_generation_count; }
int transform(const Core& record, bool forward, InPair in, OutPair out);

}  // namespace gctp
