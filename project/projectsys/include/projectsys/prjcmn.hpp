// The projection pair: the one shared record through which every
// transformation runs (side 1 the input projection, side 2 the output), the
// horizon-crossing flags, the datum record, and the routines that switch a
// side off, name it, query it, install a definition into it and save and
// restore it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "projectsys/prjdef.hpp"
#include "vmbase/ftext.hpp"

namespace prj {

// Per-side arrays are indexed by side 1 and 2; element 0 is not used.
template <class T>
using PerSide = std::array<T, 3>;

inline constexpr int kNamfilLen = 128;

struct Prjcmn {
  PerSide<std::array<double, 6>> Affine{};
  PerSide<std::array<double, 6>> Affinv{};
  PerSide<std::array<double, 15>> Pparm{};  // slot k at index k-1
  PerSide<double> Densif{};
  double Cenmer = 0.0;
  PerSide<double> Gener{};
  PerSide<double> Rzunit{};
  PerSide<double> Xshift{};
  PerSide<double> Yshift{};
  PerSide<int> Sys{};
  PerSide<int> Idat{};
  PerSide<int> Zone{};
  PerSide<int> Iunit{};
  PerSide<double> Runit{};
  PerSide<int> Sphere{};
  int Flip = 0;
  PerSide<int> Ideni{};
  PerSide<int> Igener{};
  PerSide<int> Izunit{};
  PerSide<int> Quadrant{};
  PerSide<std::string> Format{};  // at most 80 characters
  PerSide<std::string> Czunit{};  // at most 40 characters
  std::array<int, 3> Dirty{};     // 0 pair switch, 1 and 2 the driver's ends
  PerSide<std::string> Namfil{};  // at most 128 characters
};
extern Prjcmn prjcmn;

struct Crschk {
  int Crsnow = 0;
  int Crsold = 0;
};
extern Crschk crschk;

// Spheroid axes (a, b) and the seven datum values (dx, dy, dz in meters,
// rx, ry, rz in arc seconds, ds in parts per million) of each side, and the
// name of a datum of the datum parameter file.
struct Datcmn {
  std::string name;  // at most 16 characters
  PerSide<std::array<double, 2>> spheroid{};
  PerSide<std::array<double, 7>> params{};
};
extern Datcmn datcmn;

// Zeroes the pair, the crossing flags and the datum record (a fresh run).
void reset_pair();

void PRJOFF(const int& side);
void PRJSET(vm::CFStr name, const int& side);
void PRJNAM(vm::FStr name, const int& side);
int VALPRJ(const int& idir, const int& kinfo);
void PRJDIR(const int& direction);
void PRJSDY(const int& end, const int& value);
void PRJGDY(const int& end, int& value);
void PRJPSW(const int& value);
void PRJGSW(int& value);
void PRJPCM(const double& angle);
void PRJGCM(double& angle);
void PRJHZQ(int& flag);
void PRJHZR();
// Defines one side from the projection file of dataset `name` of kind
// ITYPE 0 to 6, or (ITYPE 2003) from the command input.
void PRJSCM(const int& side, const int& mode, const int& itype, vm::CFStr name, int& status);

// Installs a definition into side `side` (its Format is not part of a side).
void PRJINI(const ProjectionDefinition& def, const int& side, int& status);

// The saved state of one side, 150 words.
using SavedSide = std::array<std::int32_t, 150>;
void PRJSAV(const int& side, SavedSide& record);
void PRJRST(const int& side, const SavedSide& record);
// Stores a definition into side 1 and the direction word, without datum and
// axis transformation.
void PRJST1(const int& direction, const ProjectionDefinition& def, int& status);
void PRJGDR(int& value);

// Inverts a six-term affine in map form (m1..m6 with x' = m1 x + m3 y + m5,
// y' = m2 x + m4 y + m6). Status 1 when the determinant is 0 (out untouched).
void AFFINV(const std::array<double, 6>& m, std::array<double, 6>& out, int& status);

}  // namespace prj
