#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "general/prjbind.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/prjsup.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepentry.hpp"

namespace gen {

void prjuseC(int direction) { prj::PRJDIR(direction); }

int prjpntC(double* point) {
  int st = 0;
  prj::PRJPNT(std::span<double, 2>(point, 2), st);
  return st;
}

int prjboxC(const double* in, double* out) {
  std::copy_n(in, 4, out);
  double ratio = 0;
  int st = 0;
  prj::PRJBOX(std::span<double, 4>(out, 4), ratio, st);
  return st;
}

namespace {

struct Report {
  bool failed = false;
  void line(const std::string& text) {
    if (failed) return;
    const std::string l = vm::padded(text, 80);
    int stop = 0;
    vm::P23WRT(l, 80, stop);
    if (stop != 0) failed = true;
  }
  void centred(const char* text) {
    std::string l = vm::padded(text, 80);
    vm::CHRJST(vm::FStr(l, 80), 0);
    line(l);
  }
};

std::string fixed(double v, int ndec) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", ndec, v);
  return b;
}

std::string sub(const char* tmpl, std::span<const std::string> values) {
  for (const std::string& v : values) vm::MESCHR(v);
  std::string out;
  vm::MESSUB(std::string_view(tmpl), vm::FStr(out, 80));
  return std::string(vm::CFStr(out).trimmed());
}
std::string sub(const char* tmpl, std::initializer_list<std::string> values) {
  return sub(tmpl, std::span<const std::string>(values.begin(), values.size()));
}

constexpr const char* kOne = "%1,12% %2,-18%";
constexpr const char* kTwo = "%1,12% %2,-18%             %3,12% %4,-18%";
constexpr const char* kTwoShort = "%1,12% %2,-18%             %3,12% %4,-11%";

}  // namespace

void PRJDSC(vm::CFStr name, const int& code, const int& list, int& status) {
  prj::SavedSide saved{};
  prj::PRJSAV(1, saved);
  prj::ProjectionDefinition def;
  int st = 0;
  prj::CALLPRJGET(name, code, def, st);
  if (st != 0) {
    prj::PRJRST(1, saved);
    status = st;
    return;
  }
  // The reader leaves a user datum's seven values with the side it read
  // for, and a datum of the parameter file by its name.
  int side = vm::PRJ_GET_CMD1();
  if (side != 1 && side != 2) side = 1;
  const std::array<double, 7> user_datum = prj::datcmn.params[static_cast<std::size_t>(side)];
  const std::string datum_name = prj::datcmn.name.substr(0, 16);
  int rst = 0;
  vm::RPTPRJ(name, 1, rst);
  prj::PRJRST(1, saved);
  status = 0;
  if (list == 0) return;
  Report r;
  char path[129];
  vm::PRJPTH(name, code, path, st);
  int ex = vm::kNotFound;
  if (st == 0) vm::AEXIST(vm::CFStr(path).trimmed(), ex);
  if (ex != 0) {
    r.line(" ");
    r.centred("NO COORDINATE SYSTEM DEFINED");
    status = r.failed ? 1 : 0;
    return;
  }
  char pname[24], sname[24];
  int k1 = 0, k3 = 0;
  prj::PRJKWD(def.Sys, pname, 1, k1);
  prj::PRJKWD(def.Sphere, sname, 3, k3);
  if (k1 != 0) {
    status = -2;
    return;
  }
  const std::string proj(vm::CFStr(pname).trimmed());
  r.line(" ");
  r.centred("COORDINATE SYSTEM DESCRIPTION");
  r.line(" ");
  r.line(sub(kOne, {"Projection", proj}));
  if (def.Sys == 1)
    r.line(sub(kOne, {"Zone", def.Zone >= 1 && def.Zone <= 9999 ? std::to_string(def.Zone) : "NOT DEFINED"}));
  if (def.Sys == 2) {
    if (def.Zone < 10000) r.line(sub(kOne, {"Zone", std::to_string(def.Zone)}));
    else r.line(sub(kOne, {"Fipszone", std::to_string(def.Zone - 10000)}));
  }
  static const char* const kDatums[] = {"NAD27", "NAD83", "HPGN", "OLD_HAWAIIAN", "ALASKAN_ISLANDS"};
  if (def.Idat >= 1 && def.Idat <= 5) r.line(sub(kOne, {"Datum", kDatums[def.Idat - 1]}));
  else if (def.Idat == -10) r.line(sub(kOne, {"Datum", "NONE"}));
  else if (def.Idat == -8888) r.line(sub(kOne, {"Datum", datum_name}));
  else if (def.Idat == -9999) {
    r.line(sub(kOne, {"Datum", "USER_DEFINED"}));
    std::vector<std::string> values;
    for (std::size_t i = 0; i < user_datum.size(); ++i) values.push_back(fixed(user_datum[i], i < 3 ? 3 : 4));
    r.line(sub("                   %1% %2% %3% %4% %5% %6% %7%", values));
  }
  if (def.Izunit != 0) {
    std::string z;
    if (def.Izunit == 1 || def.Izunit == 2) {
      char zn[40];
      int s = 0;
      prj::PRJKWD(def.Izunit, zn, 5, s);
      z = std::string(vm::CFStr(zn).trimmed());
    } else if (def.Izunit == 7) {
      z = fixed(def.Rzunit, 5);
    } else if (def.Izunit == 9) {
      z = def.Czunit;
    }
    r.line(sub(kOne, {"Zunits", z}));
  }
  std::string units;
  if (def.Iunit == 7) {
    units = fixed(def.Runit, 5);
  } else {
    char un[24];
    int s = 0;
    prj::PRJKWD(def.Iunit, un, 2, s);
    units = std::string(vm::CFStr(un).trimmed());
  }
  const double major = def.Pparm[0];
  const std::string sph = major > 0 ? "DEFINED" : std::string(vm::CFStr(sname).trimmed());
  r.line(sub(kTwo, {"Units", units, "Spheroid", sph}));
  if (def.Xshift != 0 || def.Yshift != 0)
    r.line(sub(kTwoShort, {"Xshift", fixed(def.Xshift, 5), "Yshift", fixed(def.Yshift, 5)}));
  if (def.Ideni != 0 || def.Igener != 0)
    r.line(sub(kTwoShort, {"Densify", def.Ideni != 0 ? fixed(def.Densif, 5) : "         NO", "Generalize",
                           def.Igener != 0 ? fixed(def.Gener, 5) : "         NO"}));
  if (major > 0) r.line(sub(kTwoShort, {"Major Axis", fixed(major, 5), "Minor Axis", fixed(def.Pparm[1], 5)}));
  r.line("Parameters:");
  int sys = def.Sys, ps = 0;
  std::array<double, 15> parm = def.Pparm;
  if (!r.failed) prj::PRJPRM(sys, parm, def.Zone, 2, 0, ps);
  if (r.failed) status = 1;
  else if (ps != 0) status = -2;
}

}  // namespace gen
