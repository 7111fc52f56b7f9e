// The further projections, codes 38 to 55. Unlike codes 1 to 20 each routine
// does both directions:
//
//   ROUTINE(switch word, direction flag, parameters, input pair, output pair, status)
//
// flag 0 is the forward (longitude and latitude in radians to x and y in
// meters), any other value the inverse. The parameter slots hold radians and
// meters (no packed angles), slots 1 to 15 at indexes 0 to 14. Only PRJBON,
// PRJRSO and PRJNZG read or write the switch word; they set it to 1.
//
// Status: 0 success (PRJTIM leaves the caller's value on success); -1 the
// point cannot be transformed (outside the domain, or a result that is no
// number); code x 100 + 1 parameters that define no projection ("Improper
// parameter."); code x 100 + 2 an iteration that reached its step limit. On a
// failure the output pair is not written.
#pragma once

#include <memory>
#include <span>

#include "gctp/gctp.hpp"

namespace vm {

using FurtherRoutine = void(int& sw, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out,
                            int& status);

FurtherRoutine PRJSOM;  // 39 space oblique Mercator
FurtherRoutine PRJTIM;  // 40 Times
FurtherRoutine PRJBON;  // 41 Bonne
FurtherRoutine PRJNZG;  // 42 New Zealand Map Grid
FurtherRoutine PRJASK;  // 44 modified stereographic conformal of Alaska
FurtherRoutine PRJCAS;  // 46 Cassini-Soldner
FurtherRoutine PRJRSO;  // 47 rectified skew orthomorphic
FurtherRoutine PRJAKE;  // 48 fixed conic of Alaska
FurtherRoutine PRJGCN;  // 49 geocentric X, Y, Z
FurtherRoutine PRJLOC;  // 50 local tangent plane
FurtherRoutine PRJVG1;  // 51 Van der Grinten I
FurtherRoutine PRJHA;   // 52 Hammer
FurtherRoutine PRJHOT;  // 53 Hotine oblique Mercator
FurtherRoutine PRJEQC;  // 54, 55 equidistant conic

// The longitude brought into -pi..pi (pi itself stays).
double PRJLON(const double& lon);
// The Cassini-Soldner core: mode 1 forward, 2 inverse, else nothing; figure
// (a, e^2); local slots 1 false easting, 2 false northing, 3 central meridian,
// 6 latitude of origin.
void CASCOR(const int& mode, std::span<const double, 2> figure, std::span<const double, 15> local, gctp::InPair in,
            gctp::OutPair out, int& status);
// Geodetic (height 0) to earth-centred X, Y, Z for flag 0, back otherwise.
void GEOCEN(const int& flag, double& lon, double& lat, double& x, double& y, double& z, const double& a,
            const double& es);
bool NEAREQ(const double& p, const double& q);
// The conformal function t, the conformal latitude and its inverse series.
double PRJTSF(const double& e, const double& phi);
double CNFLAT(const double& es, const double& phi);
double GEOLAT(const double& es, const double& chi);

// The steps of PRJSOM on a record that the caller keeps (PRJSOM builds its
// own for every point): SOMINI sets the record up from the parameters (0, or
// the status PRJSOM gives for parameters that define no orbit), SOMFWD and
// SOMINV run one point through it (0 or -1), SOMSER gives the series terms
// fb, fa2, fa4, fc1 and fc3 at an angle in degrees (false for a record that
// SOMINI did not make).
int SOMINI(gctp::Parms parm, std::unique_ptr<gctp::Core>& record);
int SOMFWD(const gctp::Core& record, gctp::InPair in, gctp::OutPair out);
int SOMINV(const gctp::Core& record, gctp::InPair in, gctp::OutPair out);
bool SOMSER(const gctp::Core& record, double& fb, double& fa2, double& fa4, double& fc1, double& fc3,
            const double& deg);

}  // namespace vm

namespace gctp {

// The routine of a further code 39 to 55, or null (codes 43 and 45 and codes
// outside have none: 43 is code 9 with fixed parameters, 45 is nothing).
vm::FurtherRoutine* further_routine(int code);

// The geocentric pair of code 49: three single-precision values in the 16
// bytes of the pair.
void pack_geocentric(OutPair pair, float x, float y, float z);
void unpack_geocentric(InPair pair, float& x, float& y, float& z);

}  // namespace gctp
