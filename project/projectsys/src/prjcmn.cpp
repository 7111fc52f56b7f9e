#include "projectsys/prjcmn.hpp"

#include <cstring>

#include "prjio.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prjsup.hpp"

namespace prj {

Prjcmn prjcmn;

constinit Crschk crschk;

Datcmn datcmn;

void reset_pair() {
  prjcmn = Prjcmn{};
  crschk = Crschk{};
  datcmn = Datcmn{};
}

void PRJOFF(const int& side) {
  Prjcmn& c = prjcmn;
  if (side < 1 || side > 2) return;  // only sides 1 and 2 exist
  const auto s = static_cast<std::size_t>(side);
  c.Sys[s] = -1;
  c.Namfil[s] = "OFF";
  c.Flip = 1;
  c.Dirty[0] = 0;
  c.Dirty[s] = 0;
  c.Cenmer = 0.0;
  c.Idat[s] = c.Zone[s] = c.Quadrant[s] = c.Iunit[s] = c.Sphere[s] = 0;
  c.Ideni[s] = c.Igener[s] = c.Izunit[s] = 0;
  c.Densif[s] = c.Gener[s] = c.Runit[s] = c.Rzunit[s] = c.Xshift[s] = c.Yshift[s] = 0.0;
  c.Czunit[s].clear();
  c.Format[s].clear();
  c.Affine[s].fill(0.0);
  c.Pparm[s].fill(0.0);
  c.Pparm[s][2] = 1.0;
}

void PRJSET(vm::CFStr name, const int& side) {
  if (side != 1 && side != 2) {
    vm::MESRTN("PRJSET");
    vm::FATAL("Must be 1 or 2 (PRJSET)");
  }
  std::string n(name.trimmed().substr(0, kNamfilLen));
  prjcmn.Namfil[static_cast<std::size_t>(side)] = n;
}

void PRJNAM(vm::FStr name, const int& side) {
  if (side != 1 && side != 2) {
    vm::MESRTN("PRJNAM");
    vm::FATAL("Must be 1 or 2 (PRJNAM)");
  }
  name.assign(prjcmn.Namfil[static_cast<std::size_t>(side)]);
}

namespace {

bool side_active(const Prjcmn& c, std::size_t s) {
  return c.Sys[s] != -1 && c.Sys[s] != kUnknownSys && c.Namfil[s] != "OFF";
}

}  // namespace

int VALPRJ(const int& idir, const int& kinfo) {
  if (idir < 1 || idir > 2) {
    vm::MESRTN("VALPRJ");
    vm::FATAL("BAD IDIR (VALPRJ)");
  }
  if (kinfo < 1 || kinfo > 5) {
    vm::MESRTN("VALPRJ");
    vm::FATAL("BAD KINFO (VALPRJ)");
  }
  const Prjcmn& c = prjcmn;
  const auto s = static_cast<std::size_t>(idir);
  switch (kinfo) {
    case 1: return side_active(c, 1) && side_active(c, 2) ? c.Sys[s] : -1;
    case 2: return c.Zone[s];
    case 3: return c.Iunit[s];
    case 4: return c.Sphere[s];
    default: return c.Sys[s];
  }
}

void PRJDIR(const int& direction) {
  Prjcmn& c = prjcmn;
  if (direction != c.Flip) {
    c.Flip = direction;
    c.Dirty[1] = 0;
    c.Dirty[2] = 0;
  }
}

void PRJSDY(const int& end, const int& value) {
  if (end >= 0 && end <= 2) prjcmn.Dirty[static_cast<std::size_t>(end)] = value;
}
void PRJGDY(const int& end, int& value) {
  value = end >= 0 && end <= 2 ? prjcmn.Dirty[static_cast<std::size_t>(end)] : 0;
}
void PRJPSW(const int& value) { prjcmn.Dirty[0] = value; }
void PRJGSW(int& value) { value = prjcmn.Dirty[0]; }
void PRJPCM(const double& angle) { prjcmn.Cenmer = angle; }
void PRJGCM(double& angle) { angle = prjcmn.Cenmer; }

void PRJHZQ(int& flag) { flag = crschk.Crsnow != crschk.Crsold ? 1 : 0; }
void PRJHZR() { crschk = Crschk{}; }

void PRJSCM(const int& side, const int& mode, const int& itype, vm::CFStr name, int& status) {
  status = 0;
  int sw = 0;
  PRJGSW(sw);
  if (mode == 1 && sw == 0) return;
  if (side != 1 && side != 2) {
    vm::MESRTN("PRJSCM");
    vm::FATAL("Bad IOPT code. Must be 1 OR 2.");
  }
  // The reader and the parser install into the side as they read; what they
  // installed before a failure stays (a caller that must keep the side saves
  // and restores it itself).
  PRJDIR(side);
  vm::PRJ_SET_CMD1(side);
  // A bad code ends the run with the side already named as the one being
  // defined, as the projection section hands it back.
  if (!(itype >= 0 && itype <= 6) && itype != 2003) {
    vm::MESRTN("PRJSCM");
    vm::FATAL("Bad ITYPE code.");
  }
  ProjectionDefinition def;
  int st = 0;
  if (itype == 2003) {
    detail::set_prompt("Project");
    PRJPRS(def, 0, st);
  } else {
    CALLPRJGET(name, itype, def, st);
  }
  if (st != 0) {
    vm::MESRTN("PRJSCM");
    vm::NONFTL("Error defining the Projection");
    status = -1;
  } else if (def.Sys == kUnknownSys) {
    vm::MESRTN("PRJSCM");
    vm::NONFTL("Projection is UNKNOWN");
    status = -1;
  } else {
    int ist = 0;
    PRJINI(def, side, ist);
    if (ist != 0) status = -1;
  }
  PRJDIR(1);
  vm::PRJ_SET_CMD1(1);
}

void AFFINV(const std::array<double, 6>& m, std::array<double, 6>& out, int& status) {
  const double det = m[3] * m[0] - m[2] * m[1];
  if (det == 0.0) {
    status = 1;
    return;
  }
  out = {m[3] / det,
         -m[1] / det,
         -m[2] / det,
         m[0] / det,
         (m[5] * m[2] - m[4] * m[3]) / det,
         (m[4] * m[1] - m[5] * m[0]) / det};
  status = 0;
}

void PRJINI(const ProjectionDefinition& def, const int& side, int& status) {
  if (side != 1 && side != 2) {
    vm::MESRTN("PRJINI");
    vm::FATAL("Bad IOPT code. Must be 1 OR 2.");
  }
  Prjcmn& c = prjcmn;
  const auto s = static_cast<std::size_t>(side);
  status = 0;
  c.Flip = side;
  c.Dirty[s] = 0;
  c.Idat[s] = def.Idat;
  c.Quadrant[s] = def.Quadrant;
  c.Sys[s] = def.Sys;
  c.Sphere[s] = def.Sphere;
  int zone = def.Zone;
  if (zone == 0 && def.Sys != 1 && def.Sys != 2) zone = def.Sys == 0 ? 61 : 60 + side;
  c.Zone[s] = zone;
  c.Iunit[s] = def.Iunit;
  c.Runit[s] = def.Runit;
  c.Izunit[s] = def.Izunit;
  c.Rzunit[s] = def.Rzunit;
  c.Czunit[s] = def.Czunit.substr(0, kCzunitLen);
  c.Ideni[s] = def.Ideni;
  c.Densif[s] = def.Densif;
  c.Igener[s] = def.Igener;
  c.Gener[s] = def.Gener;
  c.Pparm[s] = def.Pparm;

  std::array<double, 6>& a = c.Affine[s];
  if (def.flip == 1) {
    a = {0.0, 1.0, def.Xshift, 1.0, 0.0, def.Yshift};
  } else {
    a = {1.0, 0.0, def.Xshift, 0.0, 1.0, def.Yshift};
  }
  const double sx = def.Quadrant == 3 || def.Quadrant == 4 ? -1.0 : 1.0;
  const double sy = def.Quadrant == 2 || def.Quadrant == 3 ? -1.0 : 1.0;
  double u = 1.0;
  if (c.Iunit[s] == 5) {
    u = side == 1 ? 60.0 : 0.01666666;
    c.Iunit[s] = 3;
  }
  for (int k = 0; k < 3; ++k) {
    a[static_cast<std::size_t>(k)] *= sx * u;
    a[static_cast<std::size_t>(k + 3)] *= sy * u;
  }
  // AFFINV takes the column order a1, a4, a2, a5, a3, a6.
  const std::array<double, 6> m{a[0], a[3], a[1], a[4], a[2], a[5]};
  std::array<double, 6> mi{};
  int ist = 0;
  AFFINV(m, mi, ist);
  if (ist != 0) {
    vm::MESRTN("PRJINI");
    vm::INFORM("No Reverse project");
    return;
  }
  c.Affinv[s] = {mi[0], mi[2], mi[4], mi[1], mi[3], mi[5]};
}

namespace {

// Doubles and texts in 32-bit words, in the machine's order.
void put_double(SavedSide& r, int word, double v) { std::memcpy(&r[static_cast<std::size_t>(word - 1)], &v, sizeof v); }
double get_double(const SavedSide& r, int word) {
  double v = 0.0;
  std::memcpy(&v, &r[static_cast<std::size_t>(word - 1)], sizeof v);
  return v;
}
void put_text(SavedSide& r, int word, const std::string& t, int len) {
  std::string p = vm::padded(t, static_cast<std::size_t>(len));
  std::memcpy(&r[static_cast<std::size_t>(word - 1)], p.data(), static_cast<std::size_t>(len));
}
std::string get_text(const SavedSide& r, int word, int len) {
  std::string t(static_cast<std::size_t>(len), ' ');
  std::memcpy(t.data(), &r[static_cast<std::size_t>(word - 1)], static_cast<std::size_t>(len));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

void PRJSAV(const int& side, SavedSide& record) {
  const Prjcmn& c = prjcmn;
  const auto s = static_cast<std::size_t>(side == 2 ? 2 : 1);
  SavedSide r{};
  for (int k = 0; k < 6; ++k) {
    put_double(r, 1 + 2 * k, c.Affine[s][static_cast<std::size_t>(k)]);
    put_double(r, 13 + 2 * k, c.Affinv[s][static_cast<std::size_t>(k)]);
  }
  for (int k = 0; k < 15; ++k) put_double(r, 25 + 2 * k, c.Pparm[s][static_cast<std::size_t>(k)]);
  put_double(r, 55, c.Densif[s]);
  put_double(r, 57, c.Gener[s]);
  put_double(r, 59, c.Runit[s]);
  put_double(r, 61, c.Rzunit[s]);
  put_double(r, 63, c.Xshift[s]);
  put_double(r, 65, c.Yshift[s]);
  r[66] = c.Sys[s];
  r[67] = c.Zone[s];
  r[68] = c.Iunit[s];
  r[69] = c.Sphere[s];
  r[70] = c.Ideni[s];
  r[71] = c.Igener[s];
  r[72] = c.Dirty[s];
  r[73] = c.Idat[s];
  r[74] = c.Izunit[s];
  r[75] = c.Quadrant[s];
  put_text(r, 77, c.Format[s], kFormatLen);
  put_text(r, 97, c.Czunit[s], kCzunitLen);
  put_text(r, 107, c.Namfil[s], kNamfilLen);
  record = r;
}

void PRJRST(const int& side, const SavedSide& record) {
  Prjcmn& c = prjcmn;
  const auto s = static_cast<std::size_t>(side == 2 ? 2 : 1);
  const SavedSide& r = record;
  for (int k = 0; k < 6; ++k) {
    c.Affine[s][static_cast<std::size_t>(k)] = get_double(r, 1 + 2 * k);
    c.Affinv[s][static_cast<std::size_t>(k)] = get_double(r, 13 + 2 * k);
  }
  for (int k = 0; k < 15; ++k) c.Pparm[s][static_cast<std::size_t>(k)] = get_double(r, 25 + 2 * k);
  c.Densif[s] = get_double(r, 55);
  c.Gener[s] = get_double(r, 57);
  c.Runit[s] = get_double(r, 59);
  c.Rzunit[s] = get_double(r, 61);
  c.Xshift[s] = get_double(r, 63);
  c.Yshift[s] = get_double(r, 65);
  c.Sys[s] = r[66];
  c.Zone[s] = r[67];
  c.Iunit[s] = r[68];
  c.Sphere[s] = r[69];
  c.Ideni[s] = r[70];
  c.Igener[s] = r[71];
  c.Dirty[s] = r[72];
  c.Idat[s] = r[73];
  c.Izunit[s] = r[74];
  c.Quadrant[s] = r[75];
  c.Format[s] = get_text(r, 77, kFormatLen);
  c.Czunit[s] = get_text(r, 97, kCzunitLen);
  c.Namfil[s] = get_text(r, 107, kNamfilLen);
  PRJSDY(side == 2 ? 2 : 1, 0);
}

void PRJST1(const int& direction, const ProjectionDefinition& def, int& status) {
  Prjcmn& c = prjcmn;
  c.Flip = direction;
  c.Xshift[1] = def.Xshift;
  c.Yshift[1] = def.Yshift;
  c.Quadrant[1] = def.Quadrant;
  c.Sys[1] = def.Sys;
  c.Zone[1] = def.Zone;
  c.Iunit[1] = def.Iunit;
  c.Runit[1] = def.Runit;
  c.Izunit[1] = def.Izunit;
  c.Rzunit[1] = def.Rzunit;
  c.Czunit[1] = def.Czunit.substr(0, kCzunitLen);
  c.Sphere[1] = def.Sphere;
  c.Pparm[1] = def.Pparm;
  c.Format[1] = def.Format.substr(0, kFormatLen);
  c.Ideni[1] = def.Ideni;
  c.Densif[1] = def.Densif;
  c.Igener[1] = def.Igener;
  c.Gener[1] = def.Gener;
  status = 0;
}

void PRJGDR(int& value) { value = prjcmn.Flip; }

}  // namespace prj
