#include "vmfeat/arcden.hpp"

#include <cmath>

#include "vmfeat/geometry.hpp"

namespace vm {

void ARCDEN(const double* xy, const int& n, const double& dist, const int& limit, double* out, int& nout, int& status) {
  status = 0;
  nout = 0;
  if (n <= 0) return;
  const auto put = [&](double x, double y) {
    if (nout >= limit) {
      status = 1;
      return false;
    }
    out[2 * nout] = x;
    out[2 * nout + 1] = y;
    ++nout;
    return true;
  };
  if (!put(xy[0], xy[1])) return;
  for (int i = 1; i < n; ++i) {
    const double x0 = xy[2 * i - 2], y0 = xy[2 * i - 1], x1 = xy[2 * i], y1 = xy[2 * i + 1];
    const double len = std::hypot(x1 - x0, y1 - y0);
    double parts = dist > 0 ? std::ceil(len / dist) : 1.0;
    if (!(parts >= 1.0)) parts = 1.0;
    if (parts > limit) {
      status = 1;
      return;
    }
    const int m = static_cast<int>(parts);
    for (int s = 1; s < m; ++s) {
      const double t = static_cast<double>(s) / m;
      if (!put(x0 + t * (x1 - x0), y0 + t * (y1 - y0))) return;
    }
    if (!put(x1, y1)) return;
  }
}

void DWEED(double* xy, int& n, const double& tol, int* kept) { REDUCE(xy, n, tol, kept); }

}  // namespace vm
