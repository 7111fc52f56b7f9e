// Least-squares fitting of affine, similarity and projective transformations
// to control points.
#include "cpfit.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vok {
namespace {

// Coordinates this close to zero count as zero when special cases are
// recognised; it is also the relative agreement asked of equal coordinates.
constexpr double kSpecialTol = 1.0e-13;

// A pivot that has shrunk below this fraction of its row's original diagonal
// element is rounding noise: the normal equations are singular in all but the
// last bits (collinear or repeated points) and any solution would be garbage.
constexpr double kPivotTol = 1.0e-12;

bool lists_fit(int n, std::span<const double> a, std::span<const double> b) {
  if (n < 1) return false;
  const auto need = static_cast<std::size_t>(n) * 2;
  return a.size() >= need && b.size() >= need;
}

// Gaussian elimination without row exchanges on N equations with R
// right-hand sides. The right-hand sides keep their values when it fails.
template <std::size_t N, std::size_t R>
int solve(std::array<std::array<double, N>, N>& a, std::array<std::array<double, N>, R>& rhs) {
  std::array<std::array<double, N>, R> b = rhs;
  std::array<double, N> diag{};
  for (std::size_t i = 0; i < N; ++i) diag[i] = std::abs(a[i][i]);
  for (std::size_t i = 0; i < N; ++i) {
    const double pivot = a[i][i];
    if (pivot == 0.0 || std::abs(pivot) <= kPivotTol * diag[i]) return -1;
    for (std::size_t j = i + 1; j < N; ++j) {
      if (a[j][i] == 0.0) continue;
      const double m = a[j][i] / pivot;
      for (std::size_t k = i + 1; k < N; ++k) a[j][k] -= m * a[i][k];
      for (std::size_t r = 0; r < R; ++r) b[r][j] -= m * b[r][i];
    }
  }
  for (std::size_t i = N; i-- > 0;) {
    for (std::size_t r = 0; r < R; ++r) {
      double s = b[r][i];
      for (std::size_t k = i + 1; k < N; ++k) s -= a[i][k] * b[r][k];
      b[r][i] = s / a[i][i];
    }
  }
  rhs = b;
  return 0;
}

// The moved copies of a fit's two lists, and the offsets that moved them.
struct MovedLists {
  std::vector<double> from, to;
  double x0 = 0, y0 = 0, xt0 = 0, yt0 = 0;

  MovedLists(int n, std::span<const double> f, std::span<const double> t)
      : from(f.begin(), f.begin() + 2 * n), to(t.begin(), t.begin() + 2 * n) {
    ORINRM(n, from, to, x0, y0, xt0, yt0);
  }
};

}  // namespace

void ORISL3(OriMat3& a, OriRhs3& b, int& status) { status = solve(a, b); }

void ORISL4(OriMat4& a, std::array<double, 4>& b, int& status) {
  std::array<std::array<double, 4>, 1> r{b};
  status = solve(a, r);
  if (status == 0) b = r[0];
}

void ORISL8(OriMat8& a, std::array<double, 8>& b, int& status) {
  std::array<std::array<double, 8>, 1> r{b};
  status = solve(a, r);
  if (status == 0) b = r[0];
}

void ORINRM(const int& n, std::span<double> from, std::span<double> to, double& x0, double& y0, double& xt0,
            double& yt0) {
  x0 = y0 = xt0 = yt0 = 0.0;
  if (!lists_fit(n, from, to)) return;
  x0 = from[0];
  y0 = from[1];
  xt0 = to[0];
  yt0 = to[1];
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    from[2 * i] -= x0;
    from[2 * i + 1] -= y0;
    to[2 * i] -= xt0;
    to[2 * i + 1] -= yt0;
  }
}

void ORIDNM(const int& n, std::span<double> from, std::span<double> to, const double& x0, const double& y0,
            const double& xt0, const double& yt0, std::span<double, 6> coef) {
  if (lists_fit(n, from, to)) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      from[2 * i] += x0;
      from[2 * i + 1] += y0;
      to[2 * i] += xt0;
      to[2 * i + 1] += yt0;
    }
  }
  const double a = coef[0], b = coef[1], c = coef[2], d = coef[3];
  coef[4] = coef[4] - a * x0 - c * y0 + xt0;
  coef[5] = coef[5] - b * x0 - d * y0 + yt0;
}

void ORISPC(const int& n, std::span<const double> from, std::span<const double> to, std::span<double, 6> coef,
            int& status) {
  status = -1;
  if (!lists_fit(n, from, to)) return;
  const std::size_t m = static_cast<std::size_t>(n) * 2;
  const double t = kSpecialTol;

  bool same = true;
  for (std::size_t i = 0; i < m && same; ++i) {
    const double v = from[i], w = to[i];
    same = std::abs(w - v) <= std::abs(std::max(v, w)) * t;
  }
  if (same) {
    const double id[6] = {1, 0, 0, 1, 0, 0};
    std::copy(std::begin(id), std::end(id), coef.begin());
    status = 0;
    return;
  }

  std::size_t at = 0;
  double big = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    if (std::abs(from[i]) > big) {
      big = std::abs(from[i]);
      at = i;
    }
  }
  if (big == 0.0) return;
  const double k = to[at] / from[at];
  for (std::size_t i = 0; i < m; ++i) {
    const double v = from[i], w = to[i];
    if (std::abs(v) <= t) {
      if (std::abs(w) > t) return;
    } else if (std::abs(w) <= t || std::abs(v * k - w) > std::abs(w) * t) {
      return;
    }
  }
  const double scale[6] = {k, 0, 0, k, 0, 0};
  std::copy(std::begin(scale), std::end(scale), coef.begin());
  status = 0;
}

void ORIAFF(const int& n, std::span<const double> to, std::span<const double> from, std::span<double, 6> coef,
            int& status) {
  status = -1;
  if (!lists_fit(n, to, from)) return;
  MovedLists mv(n, from, to);
  std::array<double, 6> c{};
  int st = -1;
  ORISPC(n, mv.from, mv.to, c, st);
  if (st != 0) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    double sX = 0, sY = 0, sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      const double x = mv.from[2 * i], y = mv.from[2 * i + 1];
      const double X = mv.to[2 * i], Y = mv.to[2 * i + 1];
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
      sX += X;
      sY += Y;
      sxX += x * X;
      syX += y * X;
      sxY += x * Y;
      syY += y * Y;
    }
    const double dn = n;
    OriMat3 a = {{{dn, sx, sy}, {sx, sxx, sxy}, {sy, sxy, syy}}};
    OriRhs3 b = {{{sX, sxX, syX}, {sY, sxY, syY}}};
    ORISL3(a, b, st);
    if (st != 0) return;
    c = {b[0][1], b[1][1], b[0][2], b[1][2], b[0][0], b[1][0]};
  }
  ORIDNM(n, mv.from, mv.to, mv.x0, mv.y0, mv.xt0, mv.yt0, c);
  std::copy(c.begin(), c.end(), coef.begin());
  status = 0;
}

void ORISIM(const int& n, std::span<const double> to, std::span<const double> from, std::span<double, 4> coef,
            int& status) {
  status = -1;
  if (!lists_fit(n, to, from)) return;
  MovedLists mv(n, from, to);
  std::array<double, 6> c{};
  int st = -1;
  ORISPC(n, mv.from, mv.to, c, st);
  if (st != 0) {
    double sx = 0, sy = 0, s2 = 0, sX = 0, sY = 0, sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      const double x = mv.from[2 * i], y = mv.from[2 * i + 1];
      const double X = mv.to[2 * i], Y = mv.to[2 * i + 1];
      sx += x;
      sy += y;
      s2 += x * x + y * y;
      sX += X;
      sY += Y;
      sxX += x * X;
      syX += y * X;
      sxY += x * Y;
      syY += y * Y;
    }
    const double dn = n;
    OriMat4 a = {{{s2, 0, sx, sy}, {0, s2, sy, -sx}, {sx, sy, dn, 0}, {sy, -sx, 0, dn}}};
    std::array<double, 4> b = {sxX + syY, syX - sxY, sX, sY};
    ORISL4(a, b, st);
    if (st != 0) return;
    const double p = b[0], q = b[1];
    c = {p, -q, q, p, b[2], b[3]};
  }
  ORIDNM(n, mv.from, mv.to, mv.x0, mv.y0, mv.xt0, mv.yt0, c);
  coef[0] = c[0];
  coef[1] = c[2];
  coef[2] = c[4];
  coef[3] = c[5];
  status = 0;
}

void ORIPRJ(const int& n, std::span<const double> to, std::span<const double> from, std::span<double, 8> coef,
            int& status) {
  status = -1;
  if (!lists_fit(n, to, from)) return;
  // Each point gives two rows of the linearised equations, over the unknowns
  // a, b, c, d, e, f, g, h:
  //   [x 0 y 0 1 0 -xX -yX] -> X   and   [0 x 0 y 0 1 -xY -yY] -> Y
  OriMat8 a{};
  std::array<double, 8> b{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const double x = from[2 * i], y = from[2 * i + 1];
    const double X = to[2 * i], Y = to[2 * i + 1];
    const double rx[8] = {x, 0, y, 0, 1, 0, -x * X, -y * X};
    const double ry[8] = {0, x, 0, y, 0, 1, -x * Y, -y * Y};
    for (std::size_t r = 0; r < 8; ++r) {
      for (std::size_t k = 0; k < 8; ++k) a[r][k] += rx[r] * rx[k] + ry[r] * ry[k];
      b[r] += rx[r] * X + ry[r] * Y;
    }
  }
  int st = -1;
  ORISL8(a, b, st);
  if (st != 0) return;
  std::copy(b.begin(), b.end(), coef.begin());
  status = 0;
}

}  // namespace vok
