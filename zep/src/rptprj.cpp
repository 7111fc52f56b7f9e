// The projection block: the projection of the last dataset &DESCRIBE found,
// read through the projection-file reader, and the PRJ$ texts made from it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"
#include "zep/reports.hpp"

namespace zep {
namespace {

constexpr int kUnknown = 45;

std::string keyword(int code, int kind) {
  char buf[32];
  int st = 0;
  prj::PRJKWD(code, vm::FStr(buf, sizeof buf), kind, st);
  return st == 0 ? vm::FStr(buf, sizeof buf).str() : std::string();
}

std::string real_text(double v) {
  char buf[15];
  vm::MESDBL(v, 0);
  vm::MESSUB("%1%", vm::FStr(buf, sizeof buf));
  return vm::FStr(buf, sizeof buf).str();
}

std::string dms_text(double v) {
  char buf[15];
  RPPDMS(vm::FStr(buf, sizeof buf), v);
  return vm::FStr(buf, sizeof buf).str();
}

std::string rad_text(double v) {
  char buf[15];
  RPPRAD(vm::FStr(buf, sizeof buf), v);
  return vm::FStr(buf, sizeof buf).str();
}

// The 21 parameter texts of codes 101 to 121 for the block's projection.
void parameter_texts(std::string (&t)[21]) {
  enum {
    SP1,
    SP2,
    CM,
    FE,
    FN,
    LATORIG,
    LONGORIG,
    TRUELAT,
    SCALE,
    RADIUS,
    HEIGHT,
    LONG1,
    LAT1,
    LONG2,
    LAT2,
    AZIMUTH,
    LONG3,
    LAT3,
    VEHICLE,
    PATH,
    TYPE
  };
  const double* p = rptprj.p - 1;  // p[1] .. p[15]
  auto D = [&](int i) { return dms_text(p[i]); };
  auto A = [&](int i) { return rad_text(p[i]); };
  auto R = [&](int i) { return real_text(p[i]); };
  auto fe_fn = [&](int e, int n) {
    t[FE] = R(e);
    t[FN] = R(n);
  };
  switch (rptprj.sys) {
    case 3:
    case 4:
      t[SP1] = D(3);
      t[SP2] = D(4);
      t[CM] = D(5);
      t[LATORIG] = D(6);
      fe_fn(7, 8);
      break;
    case 5:
    case 6:
      t[CM] = D(5);
      t[TRUELAT] = D(6);
      fe_fn(7, 8);
      break;
    case 7:
      t[CM] = D(5);
      t[LATORIG] = D(6);
      fe_fn(7, 8);
      break;
    case 8:
      t[SP1] = D(3);
      if (p[9] != 0) t[SP2] = D(4);
      t[CM] = D(5);
      t[LATORIG] = D(6);
      fe_fn(7, 8);
      break;
    case 9:
      t[SCALE] = R(3);
      t[CM] = D(5);
      t[LATORIG] = D(6);
      fe_fn(7, 8);
      break;
    case 10:
      t[TYPE] = "1";
      t[RADIUS] = R(1);
      t[LONGORIG] = A(5);
      t[LATORIG] = A(6);
      fe_fn(7, 8);
      break;
    case 11:
    case 12:
    case 13:
    case 14:
      t[RADIUS] = R(1);
      t[LONGORIG] = D(5);
      t[LATORIG] = D(6);
      fe_fn(7, 8);
      break;
    case 15:
      t[RADIUS] = R(1);
      t[HEIGHT] = R(3);
      t[LONGORIG] = D(5);
      t[LATORIG] = D(6);
      fe_fn(7, 8);
      break;
    case 16:
    case 18:
      t[RADIUS] = R(1);
      t[CM] = D(5);
      fe_fn(7, 8);
      break;
    case 17:
      t[RADIUS] = R(1);
      t[CM] = D(5);
      t[SP1] = D(6);
      fe_fn(7, 8);
      break;
    case 23:
      t[LONG1] = A(3);
      t[LAT1] = A(4);
      t[LONG2] = A(5);
      t[LAT2] = A(6);
      t[LONG3] = A(8);
      t[LAT3] = A(9);
      break;
    case 25:
      t[LONG1] = A(3);
      t[LAT1] = A(4);
      t[LONG2] = A(5);
      t[LAT2] = A(6);
      break;
    case 26:
    case 28:
    case 31:
    case 33:
    case 35:
    case 37: t[LONGORIG] = A(3); break;
    case 29:
      t[CM] = A(3);
      fe_fn(10, 11);
      break;
    case 30:
      if (p[15] == 0) {
        t[TYPE] = "1";
        t[CM] = A(3);
        t[SP1] = A(4);
      } else if (p[15] == 1) {
        t[TYPE] = "2";
        t[LONG1] = A(3);
        t[LAT1] = A(4);
        t[LONG2] = A(5);
        t[LAT2] = A(6);
        t[SCALE] = R(7);
      } else {
        t[TYPE] = "3";
        t[LONGORIG] = A(8);
        t[LATORIG] = A(9);
        t[AZIMUTH] = R(12);
        t[SCALE] = R(7);
      }
      break;
    case 32:
      t[TYPE] = "2";
      t[CM] = A(3);
      t[LATORIG] = A(4);
      if (p[5] == 0) t[SCALE] = R(7);
      else t[SP1] = A(6);
      break;
    case 39:
      t[VEHICLE] = R(3);
      t[PATH] = R(4);
      break;
    case 40:
      t[RADIUS] = R(1);
      t[LONGORIG] = A(3);
      fe_fn(10, 11);
      break;
    case 41:
    case 46:
      t[LONGORIG] = A(3);
      t[LATORIG] = A(4);
      fe_fn(10, 11);
      break;
    case 50:
      t[LONGORIG] = A(8);
      t[LATORIG] = A(9);
      break;
    case 51:
      t[RADIUS] = R(1);
      t[CM] = A(5);
      fe_fn(10, 11);
      break;
    case 52: t[CM] = A(5); break;
    case 53:
      if (p[13] == 0) {
        t[TYPE] = "1";
        t[LONG1] = A(9);
        t[LAT1] = A(10);
        t[LONG2] = A(11);
        t[LAT2] = A(12);
      } else {
        t[TYPE] = "2";
        t[LONGORIG] = A(5);
        t[AZIMUTH] = A(4);
      }
      t[SCALE] = R(3);
      t[LATORIG] = A(6);
      fe_fn(7, 8);
      break;
    case 54:
    case 55:
      t[CM] = A(3);
      t[LATORIG] = A(4);
      t[SP1] = A(5);
      if (p[15] != 0) t[SP2] = A(6);
      if (rptprj.sys == 55) fe_fn(7, 8);
      break;
    default: break;
  }
}

std::string datum_text() {
  const int d = rptprj.datum;
  if (rptprj.sys == kUnknown || d == 0) return {};
  if (d == -8888) return prj::datcmn.name.substr(0, 16);
  if (d == -9999) {
    const auto& v = prj::datcmn.params[2];
    for (double x : v) vm::MESDBL(x, 0);
    char buf[256];
    vm::MESSUB("USER_DEFINED %1% %2% %3% %4% %5% %6% %7%", vm::FStr(buf, sizeof buf));
    return vm::FStr(buf, sizeof buf).str();
  }
  if (d == 11) return "NAD27 CNT";
  if (d == 12) return "NAD83 CNT";
  return keyword(d, 6);
}

}  // namespace

void RPPGET(vm::CFStr name, const int& kind, int& status) {
  prj::ProjectionDefinition def;
  prj::CALLPRJGET(name, kind, def, status);
  rptprj.flip = def.flip;
  rptprj.xshift = def.Xshift;
  rptprj.yshift = def.Yshift;
  rptprj.quadrant = def.Quadrant;
  rptprj.sys = def.Sys;
  rptprj.zone = def.Zone;
  rptprj.units = def.Iunit;
  rptprj.runit = def.Runit;
  rptprj.zunits = def.Izunit;
  rptprj.rzunit = def.Rzunit;
  vm::FStr(rptprj.czunit, sizeof rptprj.czunit).assign(def.Czunit);
  rptprj.spheroid = def.Sphere;
  for (int i = 0; i < 15; ++i) rptprj.p[i] = def.Pparm[static_cast<std::size_t>(i)];
  vm::FStr(rptprj.format, sizeof rptprj.format).assign(def.Format);
  rptprj.densify_set = def.Ideni;
  rptprj.densify = def.Densif;
  rptprj.generalize_set = def.Igener;
  rptprj.generalize = def.Gener;
  rptprj.datum = def.Idat;
}

int RPPDSC() { return rptprj.sys != -1 ? 1 : 0; }

void RPPDBL(vm::FStr text, const double& value) { text.assign(real_text(value)); }

void RPPDMS(vm::FStr text, const double& value) {
  const double a = std::fabs(value);
  // A block received from another program may hold any bits: an angle
  // whose degrees are no integer of ours has no text.
  if (!(a < 2.0e13)) {
    text.blank();
    return;
  }
  int degrees = static_cast<int>(a / 10000);
  int minutes = static_cast<int>((a - degrees * 10000.0) / 100);
  double seconds = a - degrees * 10000.0 - minutes * 100.0;
  if (seconds - std::floor(seconds) > 0.9999) seconds = std::floor(seconds) + 1;
  if (seconds >= 60) {
    seconds -= 60;
    ++minutes;
  }
  if (minutes == 60) {
    minutes = 0;
    ++degrees;
  }
  const int whole = static_cast<int>(seconds);
  char frac[16];
  std::snprintf(frac, sizeof frac, "%.4f", seconds - whole);  // "0.xxxx"
  char part[24];
  std::snprintf(part, sizeof part, " %02d %02d%5s", minutes, whole, frac + 1);
  vm::MESCHR(std::string(value < 0 ? "-" : "") + std::to_string(degrees));
  vm::MESCHR(std::string_view(part));
  vm::MESSUB("%1%%2%", text);
}

void RPPRAD(vm::FStr text, const double& value) {
  double v = value;
  prj::RADDMS(v);
  RPPDMS(text, v);
}

void RPPCHR(vm::FStr text, const int& code) {
  text.blank();
  const int sys = rptprj.sys;
  const bool unknown = sys == kUnknown;
  std::string r;
  switch (code) {
    case 1:
      if (!unknown) r = keyword(sys, 1);
      break;
    case 2: r = datum_text(); break;
    case 3:
      if (!unknown) r = keyword(rptprj.units, 2);
      break;
    case 4:
      if (!unknown && rptprj.densify_set == 1) r = real_text(rptprj.densify);
      break;
    case 5:
      if (sys == 2 && rptprj.zone > 10000) r = std::to_string(rptprj.zone - 10000);
      break;
    case 6:
    case 7: break;
    case 8:
      if (!unknown && rptprj.generalize_set == 1) r = real_text(rptprj.generalize);
      break;
    case 9:
      if (sys == 0) r = keyword(rptprj.quadrant, 4);
      break;
    case 10:
      if (!unknown) r = keyword(rptprj.spheroid, 3);
      break;
    case 11:
      if (!unknown) r = real_text(rptprj.xshift);
      break;
    case 12:
      if (!unknown) r = real_text(rptprj.yshift);
      break;
    case 13:
      if ((sys == 1 || sys == 2) && rptprj.zone <= 9999) r = std::to_string(rptprj.zone);
      break;
    case 14:
      if (!unknown) r = keyword(rptprj.zunits, 5);
      break;
    default:
      if (code >= 101 && code <= 121) {
        std::string t[21];
        parameter_texts(t);
        r = t[code - 101];
      }
      break;
  }
  text.assign(r);
}

}  // namespace zep
