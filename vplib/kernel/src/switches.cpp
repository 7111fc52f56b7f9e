// The terminal line's open and output entries, and the arc emulation of the
// line path.
#include <algorithm>
#include <cmath>
#include <string>

#include "vplib/kernel.hpp"

namespace vp {

void ASYOPN(std::string_view /*name*/, int& status) { status = 0; }
void ASYOUT(int /*n*/, std::string_view /*text*/) {}

void EMARC(float a1, float r1, float a2, float r2, float xc, float yc) {
  IglSta& s = iglsta;
  const int relative = s.relative_mode;
  if (relative != 0) {
    float dx = 0, dy = 0;
    TRAN2(xc, yc, dx, dy);
    VECABS();
    REVTRN(dx, dy, xc, yc);
  }
  if (s.transform_changed != 0) NEWTRN();
  const float rmax = std::max(r1, r2);
  const Matrix& m = s.device_matrix;
  const float vx = m[0] * rmax + m[2] * rmax, vy = m[1] * rmax + m[3] * rmax;
  float d = std::pow(vx * vx + vy * vy, 0.166666f);
  const float g = s.grain;
  if (g / 1.0471967f > d) d = g / 1.0471967f;
  if (d > 0.0f && g > 0.0f) {
    const float step = g / d;
    const int n = static_cast<int>(std::fabs(a1 - a2) / step + 0.99f);
    const float dt = n > 2 ? 1.0f / static_cast<float>(n) : 0.5f;
    for (int k = 1;; ++k) {
      const float t = dt * static_cast<float>(k);
      if (t > 1.0f) break;
      const float a = a1 + (a2 - a1) * t, r = r1 + (r2 - r1) * t;
      DRAW(xc + std::cos(a) * r, yc + std::sin(a) * r);
    }
  }
  DRAW(xc + std::cos(a2) * r2, yc + std::sin(a2) * r2);
  if (relative != 0) VECREL();
}

}  // namespace vp
