// One record per projection code 0 to 55: its keyword, title, parameter
// slots, the prompts that ask for its parameters and its routines. Each
// record is defined in the file of the projection it describes; the registry
// gathers them by code, and the package, the extended package, the
// definition parser and the parameter prompts all read them from there.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string_view>

#include "gctp/further.hpp"
#include "gctp/gctp.hpp"

namespace egctp {
struct Extended;
}

namespace gctp {

enum class Dir { Forward, Inverse };

// The derived constants of one initialisation and the point formulas. A
// formula returns 0 or its failure status and writes its outputs only then.
class Core {
 public:
  virtual ~Core() = default;
  virtual int forward(double lon, double lat, double& x, double& y) const = 0;
  virtual int inverse(double x, double y, double& lon, double& lat) const = 0;
};

// One point through an initialised record, with the domain checks that keep
// a non-finite value from passing as a result: a latitude beyond a pole
// (by more than 1e-10) or a coordinate that is no number is outside every
// projection's domain. The outputs are written only on success.
inline int checked_forward(const Core& core, double lon, double lat, double& x, double& y) {
  if (!(std::isfinite(lon) && std::fabs(lat) <= std::numbers::pi / 2.0 + 1.0e-10)) return -1;
  double u = 0.0, v = 0.0;
  if (int st = core.forward(lon, lat, u, v); st != 0) return st;
  if (!(std::isfinite(u) && std::isfinite(v))) return -1;
  x = u;
  y = v;
  return 0;
}
inline int checked_inverse(const Core& core, double x, double y, double& lon, double& lat) {
  if (!(std::isfinite(x) && std::isfinite(y))) return -1;
  double u = 0.0, v = 0.0;
  if (int st = core.inverse(x, y, u, v); st != 0) return st;
  if (!(std::isfinite(u) && std::isfinite(v))) return -1;
  lon = u;
  lat = v;
  return 0;
}

// What a setup sees: the caller's parameters, the direction of the routine
// being initialised and its name (for its messages).
struct Setup {
  Parms parm;
  Dir dir;
  std::string_view routine;

  double slot(int n) const { return parm[static_cast<std::size_t>(n - 1)]; }
};

class Prompts;

// Builds the derived constants of a code (the scheme of codes 3 to 20 and
// the extended codes): 0 or a failure status.
using Factory = int (*)(const Setup&, std::unique_ptr<Core>&);
// Asks for (mode 1) or lists (modes 2 and 3) the parameters of a code.
using PromptSet = void (*)(Prompts&);
// The routines of code 2, which take the datum before the status.
using DatumForwardRoutine = void (*)(int&, int&, Parms, OutPair, InPair, const int&, int&);
using DatumInverseRoutine = void (*)(int&, int&, Parms, InPair, OutPair, const int&, int&);

struct ProjectionInfo {
  int code;
  const char* keyword;  // the projection keyword of the definitions; "" for none
  const char* title;
  // The parameter slots: bit n-1 set when the routine reads slot n or the
  // prompts ask for it.
  unsigned slots;

  // Codes 3 to 20: the setup of the scheme's record (null for codes 1 and 2,
  // which hand points on) and whether "Uninitialized transformation" ends
  // with a period in the forward and in the inverse routine's message.
  Factory make = nullptr;
  bool period_forward = false;
  bool period_inverse = false;

  // The parameter prompts; null when the parameter routine knows no
  // parameters for the code. Words after the last value of the last line
  // are dropped unless `keeps_rest`.
  PromptSet prompts = nullptr;
  bool keeps_rest = false;

  // The routines, at most one family of them: codes 1 to 20, code 2,
  // the further codes 39 to 55 and the extended codes 22 to 37.
  ForwardRoutine forward = nullptr;
  InverseRoutine inverse = nullptr;
  DatumForwardRoutine datum_forward = nullptr;
  DatumInverseRoutine datum_inverse = nullptr;
  vm::FurtherRoutine* further = nullptr;
  const egctp::Extended* extended = nullptr;
  // Codes handed to a package routine with fixed parameters (38 to 6, 43 to 9).
  int hands_to = 0;
};

constexpr unsigned slot_bits(std::initializer_list<int> slots) {
  unsigned bits = 0;
  for (int s : slots) bits |= 1u << (s - 1);
  return bits;
}

// The record of a code 0 to 55, or null.
const ProjectionInfo* projection(int code);
// The records of codes 0 to 55 by code.
std::span<const ProjectionInfo* const> registry();
// The package's codes 1 to 20; projection_info() is null outside them.
const ProjectionInfo* projection_info(int code);
std::span<const ProjectionInfo* const> projections();

// What a prompt set sees: the code (a set may change it, as the
// stereographic pair does), the parameter slots, the zone and the mode (1
// ask, 2 list, 3 write to a unit). The parameter routine supplies the
// asking and listing; a failed step leaves status -1 and the later steps do
// nothing.
class Prompts {
 public:
  Prompts(int& sys_, std::span<double, 15> p_, int zone_, int mode_) : sys(sys_), p(p_), zone(zone_), mode(mode_) {}
  virtual ~Prompts() = default;
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;

  int& sys;
  std::span<double, 15> p;
  int zone;
  int mode;
  int status = 0;

  double& slot(int k) { return p[static_cast<std::size_t>(k - 1)]; }
  bool failed() const { return status != 0; }
  void fail() { status = -1; }

  // An angle (packed degrees-minutes-seconds, radians for the codes that
  // keep radians) and a number with `decimals` decimals.
  virtual void PRMDMS(const char* label, int k) = 0;
  virtual void PRMDBL(const char* label, int k, int decimals) = 0;
  void PRMDBL(const char* label, int k) { PRMDBL(label, k, 5); }
  void PRMSCL(const char* label, int k) { PRMDBL(label, k, 8); }
  void radius(const char* label, int k, double fallback = 6370997.0) {
    PRMDBL(label, k);
    if (!failed() && slot(k) <= 0.0) slot(k) = fallback;
  }
  void fe(int k = 7) { PRMDBL("false easting (meters)", k); }
  void fn(int k = 8) { PRMDBL("false northing (meters)", k); }

  // A choice read as an integer from a new line (mode 1), or derived from
  // the slots (`derived`, -1 when no choice fits) and listed; a choice read
  // as a word (its code).
  virtual bool choice_int(const char* label, int derived, int& value) = 0;
  virtual bool choice_word(const char* label, const char* derived_text, int derived, int& code) = 0;

  // The central meridian of the side: from slot k in mode 1 only (packed
  // unless `in_radians`), from slot k as it stands, or a given angle.
  virtual void meridian_mode1(int k, bool in_radians = false) = 0;
  virtual void meridian(int k) = 0;
  virtual void central_meridian(double radians) = 0;
  // The command side being defined (1 or 2).
  virtual int command_side() const = 0;

  // Reports `text` (as information or a non-fatal error) and fails.
  void error(const char* text, bool inform = false);
};

// The choice whose slot value is `v` in the table, or -1.
int derive(double v, std::initializer_list<std::pair<double, int>> table);

// Prompt sets shared by several codes.
namespace prompts {
void none(Prompts&);
// The two standard parallels, the central meridian and the origin of codes 3 and 4.
void two_parallel_conic(Prompts&);
// The sphere, the centre and the false origin of the azimuthal codes 11 to 15.
void azimuthal(Prompts&);
// The sphere, the central meridian and the false origin of codes 16 to 19.
void world(Prompts&);
// The centre's longitude of the extended world projections.
void extended_world(Prompts&);
// The centre and the false origin in slots 10 and 11 of codes 41 and 46.
void further_centre(Prompts&);
// The central meridian, the latitude of true scale and the false origin of codes 5 and 6.
void true_scale(Prompts&);
// The stereographic pair, codes 10 and 32, by projection type (p10_stereographic.cpp).
void stereographic(Prompts&);
}  // namespace prompts

}  // namespace gctp
