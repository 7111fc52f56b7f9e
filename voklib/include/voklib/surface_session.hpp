// The surface interpolation session: one surface (a TIN or a lattice) open
// at a time, answering the z at any point.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// Kind 1 TIN, 2 lattice. Status 0 when the surface is open.
void ZINI(vm::CFStr name, const int& kind, const int& method, float& zfactor, int& status);
void ZRESET();
void ZINTR(const double& x, const double& y, float& z);
void ZVALDP(const int& code, double& value);
void ZPRJUN();
void ZEND();
double ZINFO(const int& code);

}  // namespace vok
