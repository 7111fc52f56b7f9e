// The surface interpolation session: one surface, a TIN or a lattice, open
// at a time, answering its z at any point. Every argument is passed by
// reference; texts carry their length.
//
// The usual road: ZRESET once, ZINI, any number of ZINTR (or ZINT, ZNEAR,
// ZINFO), then ZEND. A point without value gets the no-data value, which
// equals vm::GetMissingFloat().
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

// Surface kinds and methods: kind 1 a TIN (method 1 linear, 2 quintic;
// -1 and -2 set the interpolator up on demand), kind 2 a lattice (methods 3
// and 4, bilinear; -3 and -4 alike). Status 0 when the session is ready.
void ZRESET();
void ZINI(vm::CFStr surface, const int& kind, const int& method, float& zfactor, int& status);
bool ZCHANG(vm::CFStr surface, const int& kind, const int& method, float& zfactor);
void ZEND();

float ZINT(const double& x, const double& y);
float ZINTNB(const double& x, const double& y);
void ZINTR(const double& x, const double& y, float& z);
float ZNEAR(const double& x, const double& y);

// Items 1 to 29 of the surface description (0.0 for every item while no
// session is open).
double ZINFO(const int& item);
void ZVALDP(const int& item, double& value);
std::string ZSURF();
std::string ZINTMP();

// The window (xmin, ymin, xmax, ymax); a first value equal to the no-data
// value clears it.
void ZEXTNT(const double (&box)[4]);
void ZFULEX();
void ZNBRON(const double& distance);
void ZNBROF();
void ZSETIN(const int& method, int& status);
void ZPRJUN();

// The virtual surface: the surface resampled over the window into a
// temporary lattice of the given cell size (0: the surface's own), from
// which values are then taken.
void ZGEINI(const double& cellsize, int& status);
void ZGEEND();
void ZGEDEL();

// Loading (called by ZINI).
void ZRDTIN(vm::CFStr surface, const int& method, int& status);
void ZOPTIN(vm::CFStr surface, int& status);
void ZRDLAT(vm::CFStr surface, const int& method, int& status);

}  // namespace vok
