// "vokdev prj run": the transformation package's helpers and the routines of
// every projection code. Codes 1 to 20 take switch word, zone, parameters
// and the input pair and print switch word, zone, output pair and status;
// the further codes switch word, direction flag, parameters and input pair;
// the extended codes' initialisation, forward and inverse keep the record
// of the last initialisation of their code for the next calls.
#include <map>
#include <memory>
#include <string>

#include "egctp/egctp.hpp"
#include "gctp/further.hpp"
#include "gctp/gctp.hpp"
#include "gctp/projection.hpp"
#include "prj_script.hpp"

namespace vokdev::prj_script {
namespace {

using gkscript::Call;
using gkscript::Table;

using Parm15 = std::array<double, 15>;

// The records the script's initialisations set up, by code (39 the space
// oblique Mercator's steps).
std::map<int, std::unique_ptr<gctp::Core>>& records() {
  static std::map<int, std::unique_ptr<gctp::Core>> r;
  return r;
}
const gctp::Core* record_of(int code) {
  const auto it = records().find(code);
  return it == records().end() ? nullptr : it->second.get();
}

// PFnnZ0 SW ZONE [PARM] [LON LAT]: SW ZONE [X Y] STATUS, and PInnZ0 SW
// ZONE [PARM] [X Y]: SW ZONE [LON LAT] STATUS (the inverse routines take
// the projected pair first); code 2 takes the datum after the pair.
template <auto F, bool Inverse, bool Datum = false>
gkscript::Routine package_routine() {
  return [](Call& c) {
    int sw = c.integer(), zone = c.integer();
    const Parm15 parm = fixed<15>(c);
    const std::array<double, 2> in = fixed<2>(c);
    std::array<double, 2> out{};
    int st = 0;
    const int datum = Datum ? c.integer() : 0;
    if constexpr (Inverse && Datum) F(sw, zone, parm, in, out, datum, st);
    else if constexpr (Inverse) F(sw, zone, parm, in, out, st);
    else if constexpr (Datum) F(sw, zone, parm, out, in, datum, st);
    else F(sw, zone, parm, out, in, st);
    c.out(sw);
    c.out(zone);
    c.out_array(out);
    c.out(st);
  };
}
template <auto F>
gkscript::Routine package_inverse() {
  return package_routine<F, true>();
}
template <auto F>
gkscript::Routine package_forward() {
  return package_routine<F, false>();
}

// A further code's routine: SW FLAG [PARM] [IN]: SW [OUT] STATUS
gkscript::Routine further(vm::FurtherRoutine* f) {
  return [f](Call& c) {
    int sw = c.integer();
    const int flag = c.integer();
    const Parm15 parm = fixed<15>(c);
    const std::array<double, 2> in = fixed<2>(c);
    std::array<double, 2> out{};
    int st = 0;
    f(sw, flag, parm, in, out, st);
    c.out(sw);
    c.out_array(out);
    c.out(st);
  };
}

// A function of one to five values.
template <auto F>
gkscript::Routine value1() {
  return [](Call& c) { c.out(F(c.num())); };
}
template <auto F>
gkscript::Routine value2() {
  return [](Call& c) {
    const double a = c.num(), b = c.num();
    c.out(F(a, b));
  };
}
template <auto F>
gkscript::Routine value3() {
  return [](Call& c) {
    const double a = c.num(), b = c.num(), d = c.num();
    c.out(F(a, b, d));
  };
}
// A function of values and a status: NAME VALUES: RESULT STATUS
template <auto F>
gkscript::Routine value2_status() {
  return [](Call& c) {
    const double a = c.num(), b = c.num();
    int st = 0;
    const double r = F(a, b, st);
    c.out(r);
    c.out(st);
  };
}
template <auto F>
gkscript::Routine packed() {
  return [](Call& c) {
    int st = 0;
    const double r = F(c.num(), st);
    c.out(r);
    c.out(st);
  };
}
// TRIPLN and TRISPH: S1 S2 S3 TOL: RESULT A1 A2 A3
template <auto F>
gkscript::Routine triangle() {
  return [](Call& c) {
    const double s1 = c.num(), s2 = c.num(), s3 = c.num(), tol = c.num();
    double a1 = 0, a2 = 0, a3 = 0;
    c.out(F(s1, s2, s3, tol, a1, a2, a3));
    c.out(a1);
    c.out(a2);
    c.out(a3);
  };
}

// The routines of an extended code by their names: I<name> SOURCE TARGET
// [PARM] (code 24 [PARM] alone): RESULT; F<name> LON LAT: RESULT X Y (code
// 25 also the arc); R<name> X Y: RESULT LON LAT. A forward or inverse before
// any initialisation of its code fails (result 0).
void add_extended(Table& t, const char* name, int code) {
  const std::string n(name);
  t["I" + n] = [code](Call& c) {
    int incode = 21, iocode = code;
    if (code != 24) {
      incode = c.integer();
      iocode = c.integer();
    }
    const Parm15 parm = fixed<15>(c);
    std::unique_ptr<gctp::Core> r;
    const int ok = egctp::init_record(code, incode, iocode, parm, r);
    if (ok == 1) records()[code] = std::move(r);
    c.out(ok);
  };
  t["F" + n] = [code](Call& c) {
    const double lon = c.num(), lat = c.num();
    double x = 0, y = 0;
    int arc = 1;
    const gctp::Core* r = record_of(code);
    const int ok = r ? egctp::forward_record(*r, lon, lat, x, y, arc) : 0;
    c.out(ok);
    c.out(x);
    c.out(y);
    if (code == 25) c.out(arc);
  };
  t["R" + n] = [code](Call& c) {
    const double x = c.num(), y = c.num();
    double lon = 0, lat = 0;
    const gctp::Core* r = record_of(code);
    const int ok = r ? egctp::inverse_record(*r, x, y, lon, lat) : 0;
    c.out(ok);
    c.out(lon);
    c.out(lat);
  };
}

constexpr int kSomCode = 39;

// SOMFWD and SOMINV [IN]: [OUT] STATUS, on the record of the last SOMINI.
template <auto F>
gkscript::Routine som_point() {
  return [](Call& c) {
    const std::array<double, 2> in = fixed<2>(c);
    std::array<double, 2> out{};
    const gctp::Core* r = record_of(kSomCode);
    const int st = r ? F(*r, in, out) : -1;
    c.out_array(out);
    c.out(st);
  };
}

Table make_table() {
  // clang-format off
  Table t{
      // ---- the package's helpers
      {"UNTFZ0", [](Call& c) {
         const int inunit = c.integer();
         const double infac = c.num();
         const int iounit = c.integer();
         const double iofac = c.num();
         double factor = 0;
         int st = 0;
         vm::UNTFZ0(inunit, infac, iounit, iofac, factor, st);
         c.out(factor);
         c.out(st);
       }},
      // CNVUZ0 VALUE INUNIT INFAC IOUNIT IOFAC: VALUE STATUS
      {"CNVUZ0", [](Call& c) {
         const double v = c.num();
         const int inunit = c.integer();
         const double infac = c.num();
         const int iounit = c.integer();
         const double iofac = c.num();
         double out = 0;
         int st = 0;
         vm::CNVUZ0(v, inunit, infac, out, iounit, iofac, st);
         c.out(out);
         c.out(st);
       }},
      {"PAKSZ0", packed<vm::PAKSZ0>()},
      {"SPAKZ0", packed<vm::SPAKZ0>()},
      {"DMSTZ0", [](Call& c) {
         const double angle = c.num();
         const int unit = c.integer();
         std::string text = field(16);
         int st = 0;
         vm::DMSTZ0(angle, unit, vm::FStr(text, 16), st);
         c.out_text(trimmed(text));
         c.out(st);
       }},
      {"LONRZ0", value1<vm::LONRZ0>()},
      {"ASNCZ0", value1<vm::ASNCZ0>()},
      {"MDC0Z0", value1<vm::MDC0Z0>()},
      {"MDC1Z0", value1<vm::MDC1Z0>()},
      {"MDC2Z0", value1<vm::MDC2Z0>()},
      {"MDC3Z0", value1<vm::MDC3Z0>()},
      {"MDISZ0", [](Call& c) {
         const std::array<double, 5> v = fixed<5>(c);
         c.out(vm::MDISZ0(v[0], v[1], v[2], v[3], v[4]));
       }},
      {"MFNCZ0", value3<vm::MFNCZ0>()},
      {"TFNCZ0", value3<vm::TFNCZ0>()},
      {"QFNCZ0", value3<vm::QFNCZ0>()},
      {"ECFRZ0", value1<vm::ECFRZ0>()},
      {"LATQZ0", value2_status<vm::LATQZ0>()},
      {"LATTZ0", value2_status<vm::LATTZ0>()},
      // LATMZ0 ML E0 E1 E2 E3: LATITUDE STATUS
      {"LATMZ0", [](Call& c) {
         const std::array<double, 5> v = fixed<5>(c);
         int st = 0;
         const double r = vm::LATMZ0(v[0], v[1], v[2], v[3], v[4], st);
         c.out(r);
         c.out(st);
       }},
      // LATPZ0 ES E0 E1 E2 E3 A B: LATITUDE C STATUS
      {"LATPZ0", [](Call& c) {
         const std::array<double, 7> v = fixed<7>(c);
         double third = 0;
         int st = 0;
         const double r = vm::LATPZ0(v[0], v[1], v[2], v[3], v[4], v[5], v[6], third, st);
         c.out(r);
         c.out(third);
         c.out(st);
       }},
      // SPHDZ0 CODE SYSTEM [PARM]: CODE [PARM]
      {"SPHDZ0", [](Call& c) {
         int code = c.integer();
         const int sys = c.integer();
         Parm15 parm = fixed<15>(c);
         vm::SPHDZ0(code, sys, parm);
         c.out(code);
         c.out_array(parm);
       }},
      // ---- codes 1 to 20
      {"PF01Z0", package_forward<vm::PF01Z0>()}, {"PI01Z0", package_inverse<vm::PI01Z0>()},
      {"PF02Z0", package_routine<vm::PF02Z0, false, true>()}, {"PI02Z0", package_routine<vm::PI02Z0, true, true>()},
      {"PF03Z0", package_forward<vm::PF03Z0>()}, {"PI03Z0", package_inverse<vm::PI03Z0>()},
      {"PF04Z0", package_forward<vm::PF04Z0>()}, {"PI04Z0", package_inverse<vm::PI04Z0>()},
      {"PF05Z0", package_forward<vm::PF05Z0>()}, {"PI05Z0", package_inverse<vm::PI05Z0>()},
      {"PF06Z0", package_forward<vm::PF06Z0>()}, {"PI06Z0", package_inverse<vm::PI06Z0>()},
      {"PF07Z0", package_forward<vm::PF07Z0>()}, {"PI07Z0", package_inverse<vm::PI07Z0>()},
      {"PF08Z0", package_forward<vm::PF08Z0>()}, {"PI08Z0", package_inverse<vm::PI08Z0>()},
      {"PF09Z0", package_forward<vm::PF09Z0>()}, {"PI09Z0", package_inverse<vm::PI09Z0>()},
      {"PF10Z0", package_forward<vm::PF10Z0>()}, {"PI10Z0", package_inverse<vm::PI10Z0>()},
      {"PF11Z0", package_forward<vm::PF11Z0>()}, {"PI11Z0", package_inverse<vm::PI11Z0>()},
      {"PF12Z0", package_forward<vm::PF12Z0>()}, {"PI12Z0", package_inverse<vm::PI12Z0>()},
      {"PF13Z0", package_forward<vm::PF13Z0>()}, {"PI13Z0", package_inverse<vm::PI13Z0>()},
      {"PF14Z0", package_forward<vm::PF14Z0>()}, {"PI14Z0", package_inverse<vm::PI14Z0>()},
      {"PF15Z0", package_forward<vm::PF15Z0>()}, {"PI15Z0", package_inverse<vm::PI15Z0>()},
      {"PF16Z0", package_forward<vm::PF16Z0>()}, {"PI16Z0", package_inverse<vm::PI16Z0>()},
      {"PF17Z0", package_forward<vm::PF17Z0>()}, {"PI17Z0", package_inverse<vm::PI17Z0>()},
      {"PF18Z0", package_forward<vm::PF18Z0>()}, {"PI18Z0", package_inverse<vm::PI18Z0>()},
      {"PF19Z0", package_forward<vm::PF19Z0>()}, {"PI19Z0", package_inverse<vm::PI19Z0>()},
      {"PF20Z0", package_forward<vm::PF20Z0>()}, {"PI20Z0", package_inverse<vm::PI20Z0>()},
      // ---- the further codes and their helpers
      {"PRJSOM", further(vm::PRJSOM)}, {"PRJTIM", further(vm::PRJTIM)}, {"PRJBON", further(vm::PRJBON)},
      {"PRJNZG", further(vm::PRJNZG)}, {"PRJASK", further(vm::PRJASK)}, {"PRJCAS", further(vm::PRJCAS)},
      {"PRJRSO", further(vm::PRJRSO)}, {"PRJAKE", further(vm::PRJAKE)}, {"PRJGCN", further(vm::PRJGCN)},
      {"PRJLOC", further(vm::PRJLOC)}, {"PRJVG1", further(vm::PRJVG1)}, {"PRJHA", further(vm::PRJHA)},
      {"PRJHOT", further(vm::PRJHOT)}, {"PRJEQC", further(vm::PRJEQC)},
      {"PRJLON", value1<vm::PRJLON>()},
      // CASCOR MODE [A ES] [LOCAL] [IN]: [OUT] STATUS
      {"CASCOR", [](Call& c) {
         const int mode = c.integer();
         const std::array<double, 2> figure = fixed<2>(c);
         const Parm15 local = fixed<15>(c);
         const std::array<double, 2> in = fixed<2>(c);
         std::array<double, 2> out{};
         int st = 0;
         vm::CASCOR(mode, figure, local, in, out, st);
         c.out_array(out);
         c.out(st);
       }},
      // GEOCEN FLAG LON LAT X Y Z A ES: LON LAT X Y Z
      {"GEOCEN", [](Call& c) {
         const int flag = c.integer();
         double lon = c.num(), lat = c.num(), x = c.num(), y = c.num(), z = c.num();
         const double a = c.num(), es = c.num();
         vm::GEOCEN(flag, lon, lat, x, y, z, a, es);
         for (double v : {lon, lat, x, y, z}) c.out(v);
       }},
      {"NEAREQ", [](Call& c) {
         const double p = c.num(), q = c.num();
         c.out(vm::NEAREQ(p, q) ? 1 : 0);
       }},
      {"PRJTSF", value2<vm::PRJTSF>()},
      {"CNFLAT", value2<vm::CNFLAT>()},
      {"GEOLAT", value2<vm::GEOLAT>()},
      // SOMINI [PARM]: STATUS (the record is kept for SOMFWD, SOMINV, SOMSER)
      {"SOMINI", [](Call& c) {
         const Parm15 parm = fixed<15>(c);
         std::unique_ptr<gctp::Core> r;
         const int st = vm::SOMINI(parm, r);
         if (st == 0) records()[kSomCode] = std::move(r);
         c.out(st);
       }},
      {"SOMFWD", som_point<vm::SOMFWD>()},
      {"SOMINV", som_point<vm::SOMINV>()},
      // SOMSER DEGREES: FB FA2 FA4 FC1 FC3
      {"SOMSER", [](Call& c) {
         const double deg = c.num();
         const gctp::Core* r = record_of(kSomCode);
         double fb = 0, fa2 = 0, fa4 = 0, fc1 = 0, fc3 = 0;
         if (!r || !vm::SOMSER(*r, fb, fa2, fa4, fc1, fc3, deg))
           throw std::runtime_error("SOMINI has set up no record");
         for (double v : {fb, fa2, fa4, fc1, fc3}) c.out(v);
       }},
      // ---- the extended dispatcher and its helpers
      // EGTRAN SW [IN] INCODE INZONE [INPARM] INUNIT INSPH IOCODE IOZONE
      //   [IOPARM] IOUNIT IOSPH: SW [OUT] STATUS
      {"EGTRAN", [](Call& c) {
         int sw = c.integer();
         const std::array<double, 2> in = fixed<2>(c);
         const int incode = c.integer(), inzone = c.integer();
         const Parm15 inparm = fixed<15>(c);
         const int inunit = c.integer(), insph = c.integer(), iocode = c.integer(), iozone = c.integer();
         const Parm15 ioparm = fixed<15>(c);
         const int iounit = c.integer(), iosph = c.integer();
         std::array<double, 2> out{};
         int st = 0;
         vm::EGTRAN(sw, in, incode, inzone, inparm, inunit, insph, out, iocode, iozone, ioparm, iounit, iosph, st);
         c.out(sw);
         c.out_array(out);
         c.out(st);
       }},
      {"ECHKSU", [](Call& c) {
         const int a = c.integer(), b = c.integer(), d = c.integer(), e = c.integer();
         c.out(vm::ECHKSU(a, b, d, e));
       }},
      {"ESPHER", [](Call& c) {
         const int code = c.integer();
         const Parm15 parm = fixed<15>(c);
         c.out(vm::ESPHER(code, parm));
       }},
      {"REDANG", value1<vm::REDANG>()},
      {"BT0", value1<vm::BT0>()},
      {"PHIOFT", value1<vm::PHIOFT>()},
      {"QAUTHL", value1<vm::QAUTHL>()},
      {"COMBET", value2<vm::COMBET>()},
      {"PHIAUT", value1<vm::PHIAUT>()},
      {"EGCDIS", [](Call& c) {
         const std::array<double, 4> v = fixed<4>(c);
         c.out(vm::EGCDIS(v[0], v[1], v[2], v[3]));
       }},
      {"TRIPLN", triangle<vm::TRIPLN>()},
      {"TRISPH", triangle<vm::TRISPH>()},
      {"ACOSCL", value1<vm::ACOSCL>()},
      {"ASINCL", value1<vm::ASINCL>()},
  };
  // clang-format on
  const std::pair<const char*, int> extended[] = {{"OBLME", 22}, {"CHAMB", 23}, {"BIPOL", 24}, {"2POIN", 25},
                                                  {"ECKE4", 26}, {"GNOMO", 27}, {"MOLLW", 28}, {"ROBIN", 29},
                                                  {"CYLIN", 30}, {"ECKE6", 31}, {"STERO", 32}, {"CRAST", 33},
                                                  {"HAMME", 34}, {"GALLS", 35}, {"SCONI", 36}, {"FPQUA", 37}};
  for (const auto& [name, code] : extended) add_extended(t, name, code);
  return t;
}

}  // namespace

const Table& package_routines() {
  static const Table table = make_table();
  return table;
}

}  // namespace vokdev::prj_script
