// Area fill by hatching: the boundary of a multi-ring list drawn when asked,
// the inside covered with parallel lines at the angle and spacing of the
// fill pattern, anchored to the device origin, by the even-odd rule.
#include <cmath>

#include "vplib/kernel.hpp"

namespace vp {

namespace {

void send(int code, double x, double y) {
  const double p[2] = {x, y};
  DDGRPH(code, 2, p);
}

}  // namespace

void EMPANL(int n, std::span<float> x, std::span<float> y, int maxx, std::span<float> work) {
  IglSta& s = iglsta;
  const int count = std::min<int>(std::max(n, 0), static_cast<int>(std::min(x.size(), y.size())));
  const int room = std::min<int>(std::max(maxx, 0), static_cast<int>(work.size()));
  const int dashes = s.dash_pattern;
  if (dashes != 0) DASHPT(0);
  int k = s.fill_pattern + 1;
  bool outline_only = false;
  if (k < 1 || k > 25) {
    s.error_origin = 0;
    IGLERR(293, 21);
    k = 1;
    outline_only = true;
  }
  const float angle = s.hatch_angle[static_cast<std::size_t>(k - 1)];
  float spacing = s.hatch_spacing[static_cast<std::size_t>(k - 1)];
  if (spacing < 25.0f / s.device_resolution) spacing = 25.0f / s.device_resolution;
  const float sn = std::sin(angle), cs = std::cos(angle);
  const float eps = s.epsilon;

  if (count > 0 && (s.fill_outline != 0 || outline_only)) {
    send(1, x[0], y[0]);
    bool closed = false;
    for (int i = 1; i < count; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      const bool at_first = std::fabs(x[u] - x[0]) < eps && std::fabs(y[u] - y[0]) < eps;
      if (!at_first) {
        send(2, x[u], y[u]);
        continue;
      }
      if (!closed) send(2, x[u], y[u]);
      closed = true;
      if (i + 1 < count) {
        send(1, x[u + 1], y[u + 1]);
        ++i;
      }
    }
  }

  if (!outline_only && count > 0) {
    const float big =
        s.significant_digits >= 38 ? 1.7014117e38f : static_cast<float>(std::pow(10.0, s.significant_digits));
    float ymin = big, ymax = -big;
    for (int i = 0; i < count; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      const float xr = x[u] * cs + y[u] * sn, yr = -x[u] * sn + y[u] * cs;
      x[u] = xr;
      y[u] = yr;
      ymin = std::min(ymin, yr);
      ymax = std::max(ymax, yr);
    }
    float line = std::trunc(ymin / spacing) * spacing;
    while (ymin > line) {
      const float next = line + spacing;
      if (next == line) break;
      line = next;
    }
    int reverse = 0;
    const float tol = 1.0f / s.device_resolution;
    bool overflow = false;
    while ((line - ymax) * spacing <= 0 && !overflow) {
      float lx = -99.0f, ly = -99.0f;
      int found = 0;
      for (int i = 0; i + 1 < count; ++i) {
        const std::size_t a = static_cast<std::size_t>(i), b = a + 1;
        if (!((y[a] < line && line <= y[b]) || (y[b] < line && line <= y[a]))) continue;
        const float cx =
            std::fabs(y[a] - y[b]) < eps ? (x[a] + x[b]) / 2 : x[a] - (x[a] - x[b]) * (y[a] - line) / (y[a] - y[b]);
        if (++found > room) {
          kernel_error(293, 5);
          overflow = true;
          break;
        }
        // Descending order; an equal value goes after those listed.
        int at = found - 1;
        while (at > 0 && work[static_cast<std::size_t>(at - 1)] < cx) {
          work[static_cast<std::size_t>(at)] = work[static_cast<std::size_t>(at - 1)];
          --at;
        }
        work[static_cast<std::size_t>(at)] = cx;
      }
      if (overflow) break;
      for (int j = 1; j <= found; ++j) {
        const float w = work[static_cast<std::size_t>(reverse != 0 ? found - j : j - 1)];
        const float px = w * cs - line * sn, py = w * sn + line * cs;
        if (std::fabs(px - lx) > tol || std::fabs(py - ly) > tol) send(j % 2 == 1 ? 1 : 2, px, py);
        lx = px;
        ly = py;
      }
      reverse = 1 - reverse;
      const float next = line + spacing;
      if (next == line) break;
      line = next;
    }
  }
  if (dashes != 0) DASHPT(dashes);
}

}  // namespace vp
