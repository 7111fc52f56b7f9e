// Window, viewport and the modelling transformation; point transformation
// forward and back; the segment and half-plane clippers.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "vplib/kernel.hpp"
#include "kernel_internal.hpp"

namespace vp {

namespace {

constexpr Matrix kIdentity{1, 0, 0, 1, 0, 0};
float g_page_factor = 1.0f;  // the last factor given to IGLPGU

// 10 to the power -(significant_digits / 2), integer division.
double singular_limit() { return std::pow(10.0, -(iglsta.significant_digits / 2)); }

void apply(const Matrix& m, float x, float y, float& ox, float& oy) {
  ox = m[0] * x + m[2] * y + m[4];
  oy = m[1] * x + m[3] * y + m[5];
}

// The pivot point of IGLPGU, ROTATE and SCALE.
void pivot_point(float& px, float& py) {
  px = iglsta.pivot[0];
  py = iglsta.pivot[1];
  if (iglsta.post_multiply == 0) apply(iglsta.ctm, iglsta.pivot[0], iglsta.pivot[1], px, py);
}

}  // namespace

void NEWTRN() {
  IglSta& s = iglsta;
  const double wx1 = s.window_rect[1], wx2 = s.window_rect[0], wy1 = s.window_rect[3], wy2 = s.window_rect[2];
  const double vx1 = s.viewport_rect[1], vx2 = s.viewport_rect[0], vy1 = s.viewport_rect[3], vy2 = s.viewport_rect[2];
  const double sx = (vx2 - vx1) / (wx2 - wx1), sy = (vy2 - vy1) / (wy2 - wy1);
  const double tx = vx1 - sx * wx1, ty = vy1 - sy * wy1;
  const Matrix& k = s.ctm;
  const double d[6] = {sx * k[0], sy * k[1], sx * k[2], sy * k[3], sx * k[4] + tx, sy * k[5] + ty};
  const double det = d[0] * d[3] - d[2] * d[1];
  if (!(std::fabs(det) >= singular_limit())) {
    kernel_error(301, 21);
    return;
  }
  for (int i = 0; i < 6; ++i) s.device_matrix[static_cast<std::size_t>(i)] = static_cast<float>(d[i]);
  s.inverse_matrix = {static_cast<float>(d[3] / det), static_cast<float>(-d[1] / det), static_cast<float>(-d[2] / det),
                      static_cast<float>(d[0] / det)};
  s.transform_changed = 0;
  const Matrix inverse{static_cast<float>(d[3] / det),
                       static_cast<float>(-d[1] / det),
                       static_cast<float>(-d[2] / det),
                       static_cast<float>(d[0] / det),
                       static_cast<float>((d[5] * d[2] - d[3] * d[4]) / det),
                       static_cast<float>((d[1] * d[4] - d[5] * d[0]) / det)};
  map_device_matrices(s.device_matrix, inverse);
}

void WINDOW(float x1, float x2, float y1, float y2) {
  journal(50, {}, std::array<float, 4>{x1, x2, y1, y2});
  JournalScope scope(50);
  IglSta& s = iglsta;
  if (std::fabs(x1 - x2) < s.epsilon || std::fabs(y1 - y2) < s.epsilon) {
    kernel_error(50, 21);
    return;
  }
  s.window_rect = {x2, x1, y2, y1};
  MTRAN(kIdentity, 0);
  s.transform_changed = 1;
}

void VWPORT(float x1, float x2, float y1, float y2) {
  journal(51, {}, std::array<float, 4>{x1, x2, y1, y2});
  JournalScope scope(51);
  IglSta& s = iglsta;
  if (x2 - x1 < s.epsilon || y2 - y1 < s.epsilon) {
    kernel_error(51, 21);
    return;
  }
  const float pu = s.page_units;
  s.viewport_rect = {x2 * pu, x1 * pu, y2 * pu, y1 * pu};
  s.transform_changed = 1;
  EDGE(x1, x2, y1, y2);
}

void MTRAN(const Matrix& a, int mode) {
  journal(73, std::array<std::int32_t, 1>{mode != 0 ? 1 : 0}, a);
  JournalScope scope(73);
  IglSta& s = iglsta;
  const double det = static_cast<double>(a[0]) * a[3] - static_cast<double>(a[2]) * a[1];
  if (!(std::fabs(det) >= singular_limit())) {
    kernel_error(73, 1);
    return;
  }
  if (mode == 0) {
    s.ctm = a;
  } else {
    // Column storage: element (i, j) is at 2 (j - 1) + (i - 1).
    const Matrix k = s.ctm;
    const Matrix& l = s.post_multiply != 0 ? k : a;  // applied last
    const Matrix& r = s.post_multiply != 0 ? a : k;  // applied first
    Matrix m{};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 2; ++i) {
        float v = l[static_cast<std::size_t>(i)] * r[static_cast<std::size_t>(2 * j)] +
                  l[static_cast<std::size_t>(2 + i)] * r[static_cast<std::size_t>(2 * j + 1)];
        if (j == 2) v += l[static_cast<std::size_t>(4 + i)];
        m[static_cast<std::size_t>(2 * j + i)] = v;
      }
    s.ctm = m;
  }
  s.transform_changed = 1;
}

void PIVOT(float x, float y) {
  journal(78, {}, std::array<float, 2>{x, y});
  JournalScope scope(78);
  iglsta.pivot = {x, y};
}

void TRIDNT(int iflag) {
  journal(77, std::array<std::int32_t, 1>{iflag != 0 ? 1 : 0}, {});
  JournalScope scope(77);
  IGLPGU(1.0f);
  PIVOT(0.0f, 0.0f);
  MTRAN(kIdentity, 0);
  if (iflag == 0) return;
  const IglSta& s = iglsta;
  if (s.device_switch != 0) {
    const float w = s.device_width / s.page_units, h = s.device_height / s.page_units;
    WINDOW(0.0f, w, 0.0f, h);
    VWPORT(0.0f, w, 0.0f, h);
  } else {
    WINDOW(0.0f, 100.0f, 0.0f, 100.0f);
    VWPORT(0.0f, 100.0f, 0.0f, 100.0f);
  }
}

void TRANSL(float dx, float dy) { MTRAN(Matrix{1, 0, 0, 1, dx, dy}, 1); }

void ROTATE(float ax, float ay) {
  const float u = iglsta.angle_factor;
  const float ca = std::cos(ax * u), sa = std::sin(ax * u), cb = std::cos(ay * u), sb = std::sin(ay * u);
  float px = 0, py = 0;
  pivot_point(px, py);
  MTRAN(Matrix{ca, sa, -sb, cb, (1 - ca) * px + sb * py, (1 - cb) * py - sa * px}, 1);
}

void SCALE(float sx, float sy) {
  float px = 0, py = 0;
  pivot_point(px, py);
  MTRAN(Matrix{sx, 0, 0, sy, (1 - sx) * px, (1 - sy) * py}, 1);
}

void IGLPGU(float f) {
  journal(940, {}, std::array<float, 1>{f});
  JournalScope scope(940);
  if (f == g_page_factor || f == 0.0f) return;
  g_page_factor = f;
  const float s = 1.0f / f;
  float px = 0, py = 0;
  pivot_point(px, py);
  MTRAN(Matrix{s, 0, 0, s, (1 - s) * px, (1 - s) * py}, 1);
}

void INCHES() {
  journal(93, {}, {});
  JournalScope scope(93);
  IGLPGU(1.0f);
  iglsta.page_units = 100.0f / (iglsta.device_cm / 2.54f);
  iglsta.transform_changed = 1;
}

void MODELT() {
  journal(68, {}, {});
  JournalScope scope(68);
  iglsta.post_multiply = 1;
}

void EDGE(float x1, float x2, float y1, float y2) {
  journal(52, {}, std::array<float, 4>{x1, x2, y1, y2});
  JournalScope scope(52);
  IglSta& s = iglsta;
  const float cx[4] = {x1, x1, x2, x2}, cy[4] = {y1, y2, y2, y1};
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (int i = 0; i < 4; ++i) {
    float dx = 0, dy = 0;
    TRAN2(cx[i], cy[i], dx, dy);
    if (i == 0 || dx < xmin) xmin = dx;
    if (i == 0 || dx > xmax) xmax = dx;
    if (i == 0 || dy < ymin) ymin = dy;
    if (i == 0 || dy > ymax) ymax = dy;
  }
  // The display with dynamic panning on keeps the whole box.
  if (s.device_number != 9999 || map_dynamic_panning() == 0) {
    xmin = std::max(xmin, 0.0f);
    ymin = std::max(ymin, 0.0f);
    xmax = std::min(xmax, s.device_width);
    ymax = std::min(ymax, s.device_height);
  }
  // The window edges themselves must span the tolerance; a box that lies
  // off the device is kept as it is and shows nothing.
  if (!(x2 - x1 >= s.epsilon) || !(y2 - y1 >= s.epsilon)) {
    kernel_error(52, 21);
    return;
  }
  s.clip_rect = {xmax, xmin, ymax, ymin};
  const double box[4] = {xmin, xmax, ymin, ymax};
  DDGRPH(54, 4, box);
}

void TRAN2(float x, float y, float& dx, float& dy) {
  IglSta& s = iglsta;
  if (s.transform_changed != 0) NEWTRN();
  const Matrix& d = s.device_matrix;
  const float u = d[0] * x + d[2] * y, v = d[1] * x + d[3] * y;
  if (s.relative_mode != 0) {
    dx = s.current_x() + u;
    dy = s.current_y() + v;
  } else {
    dx = d[4] + u;
    dy = d[5] + v;
  }
}

void TRAN3(int n, std::span<const float> x, std::span<const float> y, std::span<float> p) {
  const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), x.size(), y.size(), p.size() / 2});
  for (std::size_t i = 0; i < count; ++i) TRAN2(x[i], y[i], p[2 * i], p[2 * i + 1]);
}

void REVTRN(float dx, float dy, float& x, float& y) {
  IglSta& s = iglsta;
  if (s.transform_changed != 0) NEWTRN();
  const Matrix& d = s.device_matrix;
  const float u = s.relative_mode != 0 ? dx - s.current_x() : dx - d[4];
  const float v = s.relative_mode != 0 ? dy - s.current_y() : dy - d[5];
  const auto& m = s.inverse_matrix;
  x = m[0] * u + m[2] * v;
  y = m[1] * u + m[3] * v;
}

void WHERE(float& x, float& y) {
  const int rel = iglsta.relative_mode;
  iglsta.relative_mode = 0;
  REVTRN(iglsta.current_x(), iglsta.current_y(), x, y);
  iglsta.relative_mode = rel;
}

void DS2GDU(float dist, float& g) {
  const Matrix& d = iglsta.device_matrix;
  g = std::sqrt((d[0] * dist) * (d[0] * dist) + (d[1] * dist) * (d[1] * dist));
}

void GETTRR(Matrix& t, int& ih, std::array<int, 4>& irect) {
  const IglSta& s = iglsta;
  NEWTRN();
  const float k = s.device_resolution / 100.0f;
  const float h = k * s.device_height;
  const Matrix& d = s.device_matrix;
  for (int j = 0; j < 3; ++j) {
    t[static_cast<std::size_t>(2 * j)] = k * d[static_cast<std::size_t>(2 * j)];
    t[static_cast<std::size_t>(2 * j + 1)] = -k * d[static_cast<std::size_t>(2 * j + 1)];
  }
  t[4] += 1.0f;
  t[5] += h;
  irect = {static_cast<int>(s.clip_xmin() * k + 0.5f), static_cast<int>(h - s.clip_ymax() * k + 0.5f),
           static_cast<int>(s.clip_xmax() * k + 0.5f), static_cast<int>(h - s.clip_ymin() * k + 0.5f)};
  ih = static_cast<int>(h);
}

void GETTRN(Matrix& t, std::array<int, 4>& irect) {
  int ih = 0;
  GETTRR(t, ih, irect);
}

void CLIP() {
  journal(53, {}, {});
  JournalScope scope(53);
  iglsta.clip_on = 1;
}

void NOCLIP() {
  journal(54, {}, {});
  JournalScope scope(54);
  iglsta.clip_on = 0;
}

void CLIP2(float& x1, float& y1, float& x2, float& y2, int& in1, int& in2, int& out) {
  in1 = in2 = out = 0;
  const IglSta& s = iglsta;
  if (s.clip_on == 0 || s.device_clips != 0) return;
  const float xmin = s.clip_xmin(), xmax = s.clip_xmax(), ymin = s.clip_ymin(), ymax = s.clip_ymax();
  const float dx = x2 - x1, dy = y2 - y1;
  if (x1 < xmin) {
    if (x2 < xmin) out = 1;
    else {
      y1 += (xmin - x1) * dy / dx;
      x1 = xmin;
      in1 = 1;
    }
  } else if (x1 > xmax) {
    if (x2 > xmax) out = 1;
    else {
      y1 += (xmax - x1) * dy / dx;
      x1 = xmax;
      in1 = 1;
    }
  }
  if (out != 0) return;
  if (y1 < ymin) {
    if (y2 < ymin) out = 1;
    else {
      x1 += (ymin - y1) * dx / dy;
      y1 = ymin;
      in1 = 1;
    }
  } else if (y1 > ymax) {
    if (y2 > ymax) out = 1;
    else {
      x1 += (ymax - y1) * dx / dy;
      y1 = ymax;
      in1 = 1;
    }
  }
  if (out != 0 || x1 < xmin || x1 > xmax) {
    out = 1;
    return;
  }
  if (x2 < xmin) {
    y2 += (xmin - x2) * dy / dx;
    x2 = xmin;
    in2 = 1;
  } else if (x2 > xmax) {
    y2 += (xmax - x2) * dy / dx;
    x2 = xmax;
    in2 = 1;
  }
  if (y2 < ymin) {
    x2 += (ymin - y2) * dx / dy;
    y2 = ymin;
    in2 = 1;
  } else if (y2 > ymax) {
    x2 += (ymax - y2) * dx / dy;
    y2 = ymax;
    in2 = 1;
  }
}

void CLIPAN(int& n, std::span<float> x, std::span<float> y, float s, int idir) {
  constexpr std::size_t kMaxVertices = 5000, kMaxRings = 500;
  const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), x.size(), y.size()});
  if (count == 0) {
    n = 0;
    return;
  }
  auto outside = [&](std::size_t i) { return idir != 0 ? y[i] > s : y[i] < s; };
  std::vector<float> ox, oy;
  std::vector<std::size_t> ends;
  bool overflow = false;
  auto put = [&](float px, float py) {
    if (ox.size() >= kMaxVertices) {
      overflow = true;
      return;
    }
    ox.push_back(px);
    oy.push_back(py);
  };
  auto end_ring = [&]() {
    put(ox[0], oy[0]);
    if (ends.size() >= kMaxRings) {
      kernel_error(310, 8);
      overflow = true;
      return;
    }
    ends.push_back(ox.size());
  };
  std::size_t u = count - 1;
  for (std::size_t v = 0; v < count && !overflow; u = v, ++v) {
    const bool uo = outside(u), vo = outside(v);
    if (uo != vo) {
      if (std::fabs(y[v] - y[u]) < 1.0e-5f) put(uo ? x[u] : x[v], uo ? y[u] : y[v]);
      else put(x[u] + (x[v] - x[u]) * (s - y[u]) / (y[v] - y[u]), s);
    }
    if (overflow) break;
    if (v != 0 && ox.size() >= 2 && x[v] == x[0] && y[v] == y[0]) end_ring();
    else if (!vo) put(x[v], y[v]);
  }
  if (!overflow && ox.size() > 1 && (ox.back() != ox[0] || oy.back() != oy[0])) end_ring();
  if (overflow) {
    if (iglsta.error_number != 31008) kernel_error(310, 3);
    return;
  }
  if (ox.size() < 3) {
    n = 0;
    return;
  }
  if (ox.size() > x.size() || ox.size() > y.size()) {
    kernel_error(310, 3);
    return;
  }
  auto store = [&](const std::vector<float>& rx, const std::vector<float>& ry) {
    std::copy(rx.begin(), rx.end(), x.begin());
    std::copy(ry.begin(), ry.end(), y.begin());
    n = static_cast<int>(rx.size());
  };
  store(ox, oy);
  if (ends.size() <= 2) return;
  // Rings after the first: a ring that only touches the cut line at one
  // place loses its two touching vertices.
  std::vector<float> rx(ox.begin(), ox.begin() + static_cast<std::ptrdiff_t>(ends[0]));
  std::vector<float> ry(oy.begin(), oy.begin() + static_cast<std::ptrdiff_t>(ends[0]));
  for (std::size_t r = 1; r < ends.size(); ++r) {
    const std::size_t a = ends[r - 1];
    if (ends[r] < a + 2) continue;
    const std::size_t b = ends[r] - 2;  // before the ring's closing vertex
    std::size_t first = a, last = b;
    if (oy[a] == s && oy[b] == s && std::fabs(ox[a] - ox[b]) < 1.0e-5f) {
      first = a + 1;
      if (b == 0) continue;
      last = b - 1;
    }
    if (first > last) continue;
    for (std::size_t i = first; i <= last; ++i) {
      rx.push_back(ox[i]);
      ry.push_back(oy[i]);
    }
    if (ox[last] != ox[first] || oy[last] != oy[first]) {
      rx.push_back(ox[first]);
      ry.push_back(oy[first]);
    }
    rx.push_back(ox[0]);
    ry.push_back(oy[0]);
    if (rx.size() > kMaxVertices) {
      kernel_error(310, 3);
      return;
    }
  }
  if (rx.size() > x.size() || rx.size() > y.size()) {
    kernel_error(310, 3);
    return;
  }
  store(rx, ry);
}

}  // namespace vp
