// Projection definitions: the nineteen values of a projection, the parser of
// the keyword language, the keyword texts, the units check, projection files,
// parameter prompts, comparison and description of projections, and the
// units of datasets taken from their projection files.
#pragma once

#include <array>
#include <span>
#include <string>

#include "vmbase/ftext.hpp"

namespace prj {

inline constexpr int kUnknownSys = 45;
inline constexpr int kCzunitLen = 40;
inline constexpr int kFormatLen = 80;

struct ProjectionDefinition {
  int flip = 2;  // 1 YES (x and y exchanged), 2 NO
  double Xshift = 0.0;
  double Yshift = 0.0;
  int Quadrant = 1;
  int Sys = kUnknownSys;
  int Zone = 0;
  int Iunit = 2;
  double Runit = 0.0;
  int Izunit = 0;
  double Rzunit = 0.0;
  std::string Czunit;  // at most 40 characters
  int Sphere = 0;
  std::array<double, 15> Pparm{};  // slot k at index k-1
  std::string Format;              // at most 80 characters
  int Ideni = 0;
  double Densif = 0.0;
  int Igener = 0;
  double Gener = 0.0;
  int Idat = 0;

  bool operator==(const ProjectionDefinition&) const = default;
};

// The definition of projection UNKNOWN that a missing or unreadable
// projection file gives.
ProjectionDefinition unknown_definition();

// Approximate equality of two doubles.
bool DBLEQL(const double& x, const double& y);

// Parser. Mode 1 reads a projection file (reset at entry, the first failing
// statement ends it), 0 interactive from scratch, 2 interactive on the
// definition passed in. Status 0 or -1.
void PRJPRS(ProjectionDefinition& def, const int& mode, int& status);
// Keyword text of a code by kind (1 projection, 2 units, 3 spheroid,
// 4 quadrant, 5 z units, 6 datum, 7 flip). Status 0 or -1.
void PRJKWD(const int& code, vm::FStr text, const int& kind, int& status);
// Units against projection: 0, -1 for a combination that does not fit, -2
// for a units code outside 0 to 7.
void PRJUCK(const int& sys, const int& iunit, const int& unused, int& status);
void PRJSCD(const int& side);
void PRJGCD(int& side);

// Projection files.
void PRJGET(vm::CFStr name, const int& kind, ProjectionDefinition& def, int& status);
void PRJCRE(vm::CFStr name, const int& kind, const ProjectionDefinition& def, int& status);

// Parameter prompts: mode 1 read, 2 list, 3 write to the unit. In this
// library the unit of mode 3 is a line sink that prj_output_unit() opens.
void PRJPRM(int& sys, std::span<double, 15> pparm, const int& zone, const int& mode, const int& unit, int& status);
void DMSRAD(double& value);
void RADDMS(double& value);
void DMSTXT(const int& sys, const double& value, vm::FStr text);
// One prompt on its own, labelled with the macro language's current prompt:
// an angle of code `sys`, a number (5 decimals), a scale (8 decimals) in
// `slot`, and an option line `text` (modes 2 and 3 only). The first-read
// mode is always 0 (the first word from a new line). Status 0 or -1.
void PRMDMS(const int& first_read, const int& sys, double& slot, const int& mode, const int& unit, int& status);
void PRMDBL(const int& first_read, double& slot, const int& mode, const int& unit, int& status);
void PRMSCL(const int& first_read, double& slot, const int& mode, const int& unit, int& status);
void PRMOPT(vm::CFStr text, const int& mode, const int& unit, int& status);

// Comparing, checking and describing.
void PRJCMP(vm::CFStr name1, const int& kind1, vm::CFStr name2, const int& kind2, int& status);
void PRJCM1(vm::CFStr name, const int& kind, int& status);
void PRJCP1(vm::CFStr name, const int& kind, int& status);
void PRJIN1();
void PRJEXI(vm::CFStr name, const int& kind, int& status);
void PRJCHECK(vm::CFStr name, const int& kind, int& status);
void PRJUNT(vm::CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit, vm::FStr czunit,
            int& status);
void PRJSHOW(vm::FStr answer, vm::CFStr keyword, int& status);
void PRJDMP();

// Dataset units.
void UNIRD(vm::CFStr name, const int& kind, int& iunit, double& runit, int& izunit, double& rzunit, vm::FStr czunit,
           int& status);
void UNIZFC(const int& iunit, const double& runit, const int& izunit, const double& rzunit, float& factor);
void UNIPRJ(vm::CFStr name, const int& kind, float& factor, int& status);
void UNICHK(vm::CFStr name, const int& kind, const float& factor);
void UNISET(vm::CFStr name, const int& kind, const int& iunit, const double& runit, const int& izunit,
            const double& rzunit, vm::CFStr czunit, int& status);
void UNICPY(vm::CFStr source, const int& source_kind, vm::CFStr target, const int& target_kind, float& factor,
            int& status);
void UNICMP(vm::CFStr name1, const int& kind1, vm::CFStr name2, const int& kind2, int& status);

}  // namespace prj
