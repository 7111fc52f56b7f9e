// The extended projection package: codes 22 to 37 behind one dispatcher,
// EGTRAN, which transforms between code 21 (longitude and latitude in
// radians) and one extended projection. Parameter slots hold radians and
// metres, slots 1 to 15 at indexes 0 to 14.
//
// Dispatcher status: 0 success; 1 illegal source code; 2 illegal target
// code; 3 illegal source unit; 4 illegal target unit; 11 the forward or
// inverse routine failed (no point, an iteration at its step limit, or a
// result that is no number); 12 the initialisation failed (it reported its
// message); 50 code 25's forward of a point on the far arc of the base great
// circle (a valid result).
#pragma once

#include <memory>
#include <span>

#include "gctp/gctp.hpp"
#include "gctp/projection.hpp"

namespace egctp {

// What every extended projection shares: the figure of the last setup, the
// conformal-latitude coefficients, the cells that decide re-initialisation
// and the scale, false easting and false northing cells.
struct Compro {
  double a = 0, es = 0, e = 0, e_half = 0;
  double c2 = 0, c4 = 0, c6 = 0, c8 = 0;
  int ellipsoid = 0;               // 1 ellipsoid, 0 sphere
  int spheroid = 0;                // the current spheroid code
  int last_code = 0;               // the last projection code initialised
  int last_zone = 0;               // and the zone it was initialised for
  int last_dir = 0;                // 1 forward, 2 inverse: code 23 sets up each differently
  double last_a = 0, last_es = 0;  // and the figure it was initialised on
  double k0 = 0, false_easting = 0, false_northing = 0;
};
extern Compro compro;

// The setup of one extended code; its record in the registry
// (gctp/projection.hpp) points here. The setup builds the constants of one
// initialisation (gctp::Core, answering 0 or a failure) or answers non-zero.
struct Extended {
  gctp::Factory make;
};
// The routines of a code 22 to 37 from the registry, or null.
const Extended* extended(int code);

// The routines of one extended code on a record that the caller keeps (the
// dispatcher keeps its own): the initialisation (source code, target code,
// parameters; a source code of 21 sets the projection up as the target)
// fills `record`, the forward (with the far-arc indication, 1 or 2) and the
// inverse run one point through it. Each answers 1 for success and 0 for
// failure, as the extended routines do; a code outside 22 to 37 fails.
int init_record(int code, const int& incode, const int& iocode, gctp::Parms parm, std::unique_ptr<gctp::Core>& record);
int forward_record(const gctp::Core& record, const double& lon, const double& lat, double& x, double& y, int& arc);
int inverse_record(const gctp::Core& record, const double& x, const double& y, double& lon, double& lat);

}  // namespace egctp

namespace vm {

void EGTRAN(int& sw, gctp::InPair in, const int& incode, const int& inzone, gctp::Parms inparm, const int& inunit,
            const int& insph, gctp::OutPair out, const int& iocode, const int& iozone, gctp::Parms ioparm,
            const int& iounit, const int& iosph, int& status);
int ECHKSU(const int& incode, const int& inunit, const int& iocode, const int& iounit);
int ESPHER(const int& code, gctp::Parms parm);

double REDANG(const double& angle);
double BT0(const double& phi);
double PHIOFT(const double& t);
double QAUTHL(const double& phi);
double COMBET(const double& qp, const double& phi);
double PHIAUT(const double& beta);
double EGCDIS(const double& lon1, const double& lat1, const double& lon2, const double& lat2);
int TRIPLN(const double& s1, const double& s2, const double& s3, const double& tol, double& a1, double& a2, double& a3);
int TRISPH(const double& s1, const double& s2, const double& s3, const double& tol, double& a1, double& a2, double& a3);
double ACOSCL(const double& x);
double ASINCL(const double& x);

}  // namespace vm
