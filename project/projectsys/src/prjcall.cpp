#include "projectsys/prjcall.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "projectsys/prjcmn.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/prjsup.hpp"

namespace prj {
namespace {

// Copies a fixed-width text into a NUL-terminated buffer of width+1.
void to_c(char* buffer, const std::string& text, std::size_t width) {
  const std::size_t n = std::min(width, text.size());
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string_view c_text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

}  // namespace

ParserBuild& parser_build() {
  static ParserBuild build;
  return build;
}

void register_dataset_units() {
  vm::CallTable& t = vm::PROJECT_Call();
  vm::CALL_SetCall<vm::DatasetUnitsFn>(t, vm::kDatasetUnitsSlot, UNIRD);
  vm::CALL_SetCall<vm::DatasetZFactorFn>(t, vm::kDatasetZFactorSlot, UNIPRJ);
}

int prjregC() {
  vm::CallTable& t = vm::PROJECT_Call();
  vm::CALL_SetCall<PrjcreFn>(t, kCallPrjcreSlot, PRJCRE);
  vm::CALL_SetCall<PrjgetFn>(t, kCallPrjgetSlot, PRJGET);
  vm::CALL_SetCall<PrjcreFn>(t, kPrjcreCSlot, PRJCRE);
  vm::CALL_SetCall<PrjgetFn>(t, kPrjgetCSlot, PRJGET);
  register_dataset_units();
  return 0;
}

void PRJREG(int& status) { status = prjregC(); }

void CALLPRJGET(vm::CFStr name, const int& kind, ProjectionDefinition& def, int& status) {
  status = 0;
  if (PrjgetFn* f = vm::CALL_GetCall<PrjgetFn>(vm::PROJECT_Call(), kCallPrjgetSlot)) {
    f(name, kind, def, status);
  } else {
    def.Sys = kUnknownSys;
  }
}

void CALLPRJCRE(vm::CFStr name, const int& kind, const ProjectionDefinition& def, int& status) {
  status = 0;
  if (PrjcreFn* f = vm::CALL_GetCall<PrjcreFn>(vm::PROJECT_Call(), kCallPrjcreSlot)) f(name, kind, def, status);
}

ProjectionRead prjget(std::string_view name, int kind) {
  ProjectionRead read;
  if (PrjgetFn* f = vm::CALL_GetCall<PrjgetFn>(vm::PROJECT_Call(), kPrjgetCSlot)) f(name, kind, read.def, read.status);
  return read;
}

int prjgetC(const char* name, int kind, int* flip, double* xshift, double* yshift, int* quadrant, int* sys, int* zone,
            int* iunit, double* runit, int* izunit, double* rzunit, char* czunit, int* sphere, double* pparm,
            char* format, int* ideni, double* densif, int* igener, double* gener, int* idat) {
  if (!vm::CALL_GetCall<PrjgetFn>(vm::PROJECT_Call(), kPrjgetCSlot)) {
    *sys = kUnknownSys;
    return 0;
  }
  const ProjectionRead read = prjget(c_text(name), kind);
  const ProjectionDefinition& d = read.def;
  *flip = d.flip;
  *xshift = d.Xshift;
  *yshift = d.Yshift;
  *quadrant = d.Quadrant;
  *sys = d.Sys;
  *zone = d.Zone;
  *iunit = d.Iunit;
  *runit = d.Runit;
  *izunit = d.Izunit;
  *rzunit = d.Rzunit;
  to_c(czunit, d.Czunit, kCzunitLen);
  *sphere = d.Sphere;
  std::copy(d.Pparm.begin(), d.Pparm.end(), pparm);
  to_c(format, d.Format, kFormatLen);
  *ideni = d.Ideni;
  *densif = d.Densif;
  *igener = d.Igener;
  *gener = d.Gener;
  *idat = d.Idat;
  return read.status;
}

int prjcreC(const char* name, int kind, int flip, double xshift, double yshift, int quadrant, int sys, int zone,
            int iunit, double runit, int izunit, double rzunit, const char* czunit, int sphere, const double* pparm,
            const char* format, int ideni, double densif, int igener, double gener, int idat) {
  PrjcreFn* f = vm::CALL_GetCall<PrjcreFn>(vm::PROJECT_Call(), kPrjcreCSlot);
  if (!f) return 0;
  ProjectionDefinition d;
  d.flip = flip;
  d.Xshift = xshift;
  d.Yshift = yshift;
  d.Quadrant = quadrant;
  d.Sys = sys;
  d.Zone = zone;
  d.Iunit = iunit;
  d.Runit = runit;
  d.Izunit = izunit;
  d.Rzunit = rzunit;
  d.Czunit = std::string(c_text(czunit).substr(0, kCzunitLen));
  d.Sphere = sphere;
  std::copy(pparm, pparm + 15, d.Pparm.begin());
  d.Format = std::string(c_text(format).substr(0, kFormatLen));
  d.Ideni = ideni;
  d.Densif = densif;
  d.Igener = igener;
  d.Gener = gener;
  d.Idat = idat;
  int status = 0;
  f(c_text(name), kind, d, status);
  return status;
}

void prjsetC(int side) { PRJOFF(side); }

int prjscmC(int side, int mode, int itype, const char* name) {
  int status = 0;
  PRJSCM(side, mode, itype, c_text(name), status);
  return status;
}

void prjnamC(char* buffer, int side) {
  std::string name(kNamfilLen, ' ');
  PRJNAM(vm::FStr(name, kNamfilLen), side);
  std::memcpy(buffer, name.data(), kNamfilLen);
  buffer[kNamfilLen] = '\0';
}

int prjcm1C(const char* name, int kind) {
  int status = 0;
  PRJCM1(c_text(name), kind, status);
  return status;
}

int prjcp1C(const char* name, int kind) {
  int status = 0;
  PRJCP1(c_text(name), kind, status);
  return status;
}

int prjin1C() {
  PRJIN1();
  return 0;
}

int prjcmpC(const char* name1, int kind1, const char* name2, int kind2) {
  int status = 0;
  PRJCMP(c_text(name1), kind1, c_text(name2), kind2, status);
  return status;
}

int prjexiC(const char* name, int kind) {
  int status = 0;
  PRJEXI(c_text(name), kind, status);
  return status;
}

int prjcheckC(const char* name, int kind) {
  int status = 0;
  PRJCHECK(c_text(name), kind, status);
  return status;
}

}  // namespace prj
