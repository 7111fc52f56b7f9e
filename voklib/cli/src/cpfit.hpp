// Plane transformations fitted by least squares to control points measured in
// two coordinate systems.
//
// A point list holds 2N reals x1, y1, x2, y2, ... The "from" list is carried
// onto the "to" list:
//   affine (6):     X = a*x + c*y + e,  Y = b*x + d*y + f    (a, b, c, d, e, f)
//   similarity (4): X = P*x + Q*y + R,  Y = -Q*x + P*y + S   (P, Q, R, S)
//   projective (8): X = (a*x + c*y + e) / (g*x + h*y + 1),
//                   Y = (b*x + d*y + f) / (g*x + h*y + 1)    (a, ..., h)
// STATUS is 0 on success and -1 when the normal equations are singular (or
// the point count does not fit the lists); coefficients are written only on
// success. The callers' point lists are never changed.
#pragma once

#include <array>
#include <span>

namespace vok {

using OriMat3 = std::array<std::array<double, 3>, 3>;
using OriRhs3 = std::array<std::array<double, 3>, 2>;
using OriMat4 = std::array<std::array<double, 4>, 4>;
using OriMat8 = std::array<std::array<double, 8>, 8>;

void ORIAFF(const int& n, std::span<const double> to, std::span<const double> from, std::span<double, 6> coef,
            int& status);
void ORISIM(const int& n, std::span<const double> to, std::span<const double> from, std::span<double, 4> coef,
            int& status);
void ORIPRJ(const int& n, std::span<const double> to, std::span<const double> from, std::span<double, 8> coef,
            int& status);

// Moves both lists so that their first points lie at the origin; the offsets
// are the first from point (x0, y0) and the first to point (xt0, yt0).
void ORINRM(const int& n, std::span<double> from, std::span<double> to, double& x0, double& y0, double& xt0,
            double& yt0);
// Recognises, on moved lists, the identity and a uniform scale about the
// origin (affine coefficients); STATUS -1 when neither applies.
void ORISPC(const int& n, std::span<const double> from, std::span<const double> to, std::span<double, 6> coef,
            int& status);
// Moves the lists back and turns the translation terms of affine coefficients
// fitted on moved lists into those of the unmoved lists.
void ORIDNM(const int& n, std::span<double> from, std::span<double> to, const double& x0, const double& y0,
            const double& xt0, const double& yt0, std::span<double, 6> coef);

// Linear systems by Gaussian elimination in the given row order. The matrix
// is used up; the right-hand sides are replaced by the solutions. ORISL3
// solves for two right-hand sides at once.
void ORISL3(OriMat3& a, OriRhs3& b, int& status);
void ORISL4(OriMat4& a, std::array<double, 4>& b, int& status);
void ORISL8(OriMat8& a, std::array<double, 8>& b, int& status);

}  // namespace vok
