#include <string>

#include "projectsys/prjcall.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prjsup.hpp"

namespace prj {
namespace {

// Units per meter of a units code for the z factor; 0 for angular, absent
// and named units.
float unit_factor(int code, double per_meter) {
  switch (code) {
    case 1: return 3.2808f;
    case 2: return 1.0f;
    case 7: return static_cast<float>(per_meter);
    default: return 0.0f;
  }
}

void read_error(vm::CFStr name) {
  vm::MESCHR(name);
  vm::INFORM("Error in reading %1% PRJ file.");
}

struct Units {
  int iunit = 0;
  double runit = 0.0;
  int izunit = 0;
  double rzunit = 0.0;
  std::string czunit;
};

int read_units(vm::CFStr name, int kind, Units& u) {
  std::string cz(kCzunitLen, ' ');
  int st = 0;
  PRJUNT(name, kind, u.iunit, u.runit, u.izunit, u.rzunit, vm::FStr(cz, kCzunitLen), st);
  u.czunit = std::string(vm::CFStr(cz).trimmed());
  return st;
}

bool units_differ(int a, double ra, int b, double rb) { return a != b || (a == 7 && ra != rb); }

}  // namespace

void UNIRD(vm::CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit, vm::FStr czunit,
           int& status) {
  PRJUNT(name, kind, iunit, runit, izunit, rzunit, czunit, status);
  if (status != 0) {
    read_error(name);
    vm::NONFTL("Units defaulting to meters.");
    iunit = 2;
    izunit = 2;
  }
}

void UNIZFC(const int& iunit, const double& runit, const int& izunit, const double& rzunit, float& factor) {
  const float xy = unit_factor(iunit, runit);
  const float z = unit_factor(izunit, rzunit);
  factor = xy != 0.0f && z != 0.0f ? xy / z : 1.0f;
}

void UNIPRJ(vm::CFStr name, const int& kind, float& factor, int& status) {
  if (factor != 0.0f) {
    status = 0;
    return;
  }
  if (vm::PRJ_GET_CMPLVL() > 2) {
    Units u;
    if (read_units(name, kind, u) == 0) {
      UNIZFC(u.iunit, u.runit, u.izunit, u.rzunit, factor);
      status = 0;
    } else {
      read_error(name);
      factor = 1.0f;
      status = -1;
    }
    return;
  }
  factor = 1.0f;
  status = 0;
}

void UNICHK(vm::CFStr name, const int& kind, const float& factor) {
  if (factor != 0.0f || vm::PRJ_GET_CMPLVL() > 2) return;
  Units u;
  if (read_units(name, kind, u) != 0) {
    read_error(name);
    return;
  }
  if ((u.iunit != u.izunit && u.izunit != 0) || (u.iunit == 7 && u.rzunit != u.runit)) {
    vm::MESCHR(name);
    vm::INFORM("WARNING: XY and Z units of %1% are incompatible.");
  }
}

void UNISET(vm::CFStr name, const int& kind, const int& iunit, const double& runit, const int& izunit,
            const double& rzunit, vm::CFStr czunit, int& status) {
  ProjectionDefinition d;
  int st = 0;
  CALLPRJGET(name, kind, d, st);
  if (st != 0) {
    read_error(name);
    vm::NONFTL("Setting PRJ values to defaults.");
  }
  if (iunit != -1) {
    d.Iunit = iunit;
    if (iunit == 7) d.Runit = runit;
  }
  if (izunit != -1) {
    d.Izunit = izunit;
    if (izunit == 7) d.Rzunit = rzunit;
    if (izunit == 9) d.Czunit = std::string(czunit.trimmed().substr(0, kCzunitLen));
    std::string zname = izunit == 0 ? "NO" : izunit == 1 ? "FEET" : izunit == 2 ? "METERS" : "";
    if (izunit == 7) zname = std::to_string(rzunit);
    if (izunit == 9) zname = d.Czunit;
    vm::MESCHR(zname);
    vm::INFORM("Z units set to %1%...");
  }
  CALLPRJCRE(name, kind, d, status);
  if (status != 0) {
    vm::MESCHR(name);
    vm::NONFTL("Error in writing %1% PRJ file.");
  }
}

void UNICPY(vm::CFStr source, const int& source_kind, vm::CFStr target, const int& target_kind, float& factor,
            int& status) {
  char path[128];
  vm::PRJPTH(source, source_kind, path, status);
  if (status != 0) {
    vm::NONFTL("Error in PRJPTH.");
    return;
  }
  int exists = 0;
  PRJEXI(source, source_kind, exists);
  if (exists != 0) {
    status = 0;
    if (factor == 0.0f) factor = 1.0f;
    return;
  }
  vm::PRJCPY(source, source_kind, target, target_kind, status);
  if (status != 0) {
    vm::NONFTL("Unable to access PRJ file.");
    return;
  }
  if (factor == 0.0f) {
    if (vm::PRJ_GET_CMPLVL() > 2) {
      int iunit = 0, izunit = 0, st = 0;
      double runit = 0.0, rzunit = 0.0;
      std::string cz(kCzunitLen, ' ');
      UNIRD(source, source_kind, iunit, runit, izunit, rzunit, vm::FStr(cz, kCzunitLen), st);
      UNIZFC(iunit, runit, izunit, rzunit, factor);
      if (factor != 1.0f) UNISET(target, target_kind, iunit, runit, iunit, runit, " ", st);
    } else {
      factor = 1.0f;
    }
  } else if (factor != 1.0f) {
    int st = 0;
    UNISET(target, target_kind, -1, 0.0, 9, 0.0, "UNKNOWN", st);
  }
}

void UNICMP(vm::CFStr name1, const int& kind1, vm::CFStr name2, const int& kind2, int& status) {
  Units a, b;
  if (read_units(name1, kind1, a) != 0 || read_units(name2, kind2, b) != 0) {
    status = -4;
    return;
  }
  status = 0;
  if (units_differ(a.iunit, a.runit, b.iunit, b.runit)) status = -1;
  if (kind1 != 1 && kind2 != 1 && units_differ(a.izunit, a.rzunit, b.izunit, b.rzunit)) status -= 2;
}

}  // namespace prj
