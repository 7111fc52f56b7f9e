// The digitizer-to-map transformation and its registration from control points.
#include "voklib/dgtransform.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "vmbase/msg.hpp"
#include "cpfit.hpp"
#include "voklib/digitizer.hpp"

namespace vok {

DgtCommon dgtcmn;

namespace {

// Replaces a vanishing scale, which callers divide by.
constexpr double kTinyScale = 1.0e-36;

double distance(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void DGIDEN() {
  auto& c = dgtcmn.coef;
  c[0] = 1.0;
  c[1] = 0.0;
  c[2] = 0.0;
  c[3] = 1.0;
  c[4] = 0.0;
  c[5] = 0.0;
  dgtcmn.type = 1;
}

void DGMATX(const int& code, int& type, std::span<double, 8> matrix) {
  if (code == 1) {
    if (type < 1 || type > 3) vm::FATAL("Invalid TRNTYP (DGMATX)");
    dgtcmn.type = type;
    std::copy(matrix.begin(), matrix.end(), dgtcmn.coef.begin());
  } else if (code == 2) {
    type = dgtcmn.type;
    std::copy(dgtcmn.coef.begin(), dgtcmn.coef.end(), matrix.begin());
  }
}

void DGAPLY(const double& x, const double& y, double& xout, double& yout) {
  const auto& c = dgtcmn.coef;
  double xo = c[0] * x + c[2] * y + c[4];
  double yo = c[1] * x + c[3] * y + c[5];
  if (dgtcmn.type == 2) {
    const double w = c[6] * x + c[7] * y + 1.0;
    xo /= w;
    yo /= w;
  }
  xout = xo;
  yout = yo;
}

void DGCORD(double& x, double& y, int& key) {
  double tx = 0.0, ty = 0.0;
  DGTRAK(tx, ty, key);
  DGAPLY(tx, ty, x, y);
}

void DGTRAN(const int& n, std::span<const double> map, std::span<const double> dig, const int& type, double& scale,
            double& rmsd, double& rms, std::span<double> errd, std::span<double> err, int& status) {
  if (type < 1 || type > 3) vm::FATAL("Invalid TRNTYP (DGTRAN)");
  status = -1;
  const std::size_t np = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (np == 0 || map.size() < 2 * np || dig.size() < 2 * np || err.size() < np || (type != 3 && errd.size() < np))
    return;

  // 1-2. Fit tablet onto map and install the result.
  std::array<double, 8> m{};
  int st = -1;
  if (type == 1) {
    std::array<double, 6> c{};
    ORIAFF(n, map, dig, c, st);
    std::copy(c.begin(), c.end(), m.begin());
  } else if (type == 2) {
    ORIPRJ(n, map, dig, m, st);
  } else {
    std::array<double, 4> s{};
    ORISIM(n, map, dig, s, st);
    m = {s[0], -s[1], s[1], s[0], s[2], s[3], 0.0, 0.0};
  }
  if (st != 0) {
    status = st;
    return;
  }
  dgtcmn.coef = m;
  dgtcmn.type = type;

  // 3. Forward residuals, in map units.
  double sum = 0.0;
  for (std::size_t i = 0; i < np; ++i) {
    double x = 0, y = 0;
    DGAPLY(dig[2 * i], dig[2 * i + 1], x, y);
    err[i] = distance(x, y, map[2 * i], map[2 * i + 1]);
    sum += err[i] * err[i];
  }
  rms = std::sqrt(sum / n);

  // 4. Map units per tablet unit.
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7];
  if (type == 2) {
    // Mean ratio of the points' distances from the first point. A tablet
    // point that repeats the first one gives no ratio and is left out.
    double ratios = 0.0;
    int count = 0;
    for (std::size_t i = 1; i < np; ++i) {
      const double dd = distance(dig[2 * i], dig[2 * i + 1], dig[0], dig[1]);
      if (dd == 0.0) continue;
      ratios += distance(map[2 * i], map[2 * i + 1], map[0], map[1]) / dd;
      ++count;
    }
    scale = count > 0 ? ratios / count : kTinyScale;
  } else {
    scale = type == 1 ? std::sqrt(std::abs(a * d - b * c)) : std::sqrt(a * a + c * c);
    if (scale == 0.0) scale = kTinyScale;
  }

  // 5. The similarity's inverse residuals are the forward ones rescaled.
  if (type == 3) {
    rmsd = rms / scale;
    status = 0;
    return;
  }

  // 6. Residuals of the inverse, in tablet units.
  std::array<double, 8> inv{};
  if (type == 1) {
    std::array<double, 6> ci{};
    ORIAFF(n, dig, map, ci, st);
    if (st != 0) {
      status = -1;
      return;
    }
    std::copy(ci.begin(), ci.end(), inv.begin());
  } else {
    inv = {d - f * h, g * f - b, e * h - c, a - e * g, f * c - d * e, e * b - f * a, h * b - d * g, g * c - h * a};
  }
  sum = 0.0;
  for (std::size_t i = 0; i < np; ++i) {
    const double X = map[2 * i], Y = map[2 * i + 1];
    double x = inv[0] * X + inv[2] * Y + inv[4];
    double y = inv[1] * X + inv[3] * Y + inv[5];
    if (type == 2) {
      const double w = (a * d - b * c) + inv[6] * X + inv[7] * Y;
      x /= w;
      y /= w;
    }
    errd[i] = distance(x, y, dig[2 * i], dig[2 * i + 1]);
    sum += errd[i] * errd[i];
  }
  rmsd = std::sqrt(sum / n);
  status = 0;
}

}  // namespace vok
