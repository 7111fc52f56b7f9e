// The digitizer transformation: tablet coordinates to map coordinates.
//
// X = a*x + c*y + e, Y = b*x + d*y + f; for the projective type both are
// divided by g*x + h*y + 1. Types: 1 affine, 2 projective, 3 similarity (held
// as a = P, b = -Q, c = Q, d = P, e = R, f = S).
#pragma once

#include <array>
#include <span>

namespace vok {

struct DgtCommon {
  std::array<double, 8> coef{};  // the 2 x 4 matrix column by column: a..h
  int type = 0;
};
// The transformation of the run.
extern DgtCommon dgtcmn;

// a..f to the identity and the type to 1; g and h keep their values.
void DGIDEN();
// CODE 1 installs TYPE and MATRIX (a type outside 1..3 is fatal), CODE 2
// returns them; any other code does nothing.
void DGMATX(const int& code, int& type, std::span<double, 8> matrix);
// A point through the transformation.
void DGAPLY(const double& x, const double& y, double& xout, double& yout);
// A tracked digitizer point in map coordinates, with its key.
void DGCORD(double& x, double& y, int& key);
// Fits the transformation carrying the N tablet points DIG onto the map
// points MAP and installs it. SCALE: map units per tablet unit; RMS, ERR:
// forward residuals in map units; RMSD, ERRD: residuals of the inverse in
// tablet units (ERRD is not set for the similarity). STATUS: 0; the fit's
// status when it fails (the transformation is unchanged); -1 when only the
// inverse fit fails (the forward results are valid).
void DGTRAN(const int& n, std::span<const double> map, std::span<const double> dig, const int& type, double& scale,
            double& rmsd, double& rms, std::span<double> errd, std::span<double> err, int& status);

}  // namespace vok
