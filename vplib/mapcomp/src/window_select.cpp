// Selecting a window, and converting points between map, page and graph
// units with its matrices and graph scales.
#include "mapcomp/mapcomp.hpp"
#include "neighbours.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

bool valid(int n) { return n >= 1 && n <= kWindows; }

int units() { return static_cast<int>(map_value(5)); }

void apply(const Matrix& m, double x, double y, double& xo, double& yo) {
  xo = m[0] * x + m[2] * y + m[4];
  yo = m[1] * x + m[3] * y + m[5];
}

bool page_canvas() {
  const int c = cancmn.current;
  return valid(c) && cancmn.cls[c] >= 1 && cancmn.cls[c] <= kClasses && cancmn.interface_type[cancmn.cls[c]] == 1;
}

}  // namespace

void TRNKUR(int n) {
  if (!valid(n)) return;
  trncmn.current = n;
  MAPKUR(n);
  GRAKUR(n);
  PGEKUR(n);
  const bool hold = n != 1;
  if (hold) plot_hold(1);
  vp::TRIDNT(1);
  vp::MODELT();
  if (hold) plot_hold(0);
  const int u = units();
  if (u <= 1) CMAPPG();
  else if (u == 4) CMAPGR();
  else CMAPMP();
}

void CANCUR(int window_id, int& status) {
  for (int i = 1; i <= kWindows; ++i) {
    if (cancmn.cls[i] > 0 && cancmn.window_id[i] == window_id) {
      TRNKUR(i);
      cancmn.current = i;
      status = 0;
      return;
    }
  }
  status = -1;
}

void CANKUR(int n, int& status) {
  if (n == cancmn.current) {
    status = 0;
    return;
  }
  if (!valid(n)) {
    status = -1;
    return;
  }
  if (cancmn.cls[n] == 0) {
    status = -2;
    return;
  }
  plot_hold(1);
  double x = 0, y = 0;
  CWHERE(x, y);
  SELECTCANVAS(cancmn.window_id[n], status);
  CMOVE(x, y);
  plot_hold(0);
}

void PGEKUR(int n) {
  if (valid(n)) pgecmn.current = n;
}

void GRAKUR(int n) {
  if (valid(n)) gracmn.current = n;
}

void TRNMAP(double x, double y, double& xo, double& yo, int mode) {
  xo = x;
  yo = y;
  const int u = units();
  if (mode == 4 || (mode == 0 && u == 4)) {
    const Graph& g = gracmn.w[gracmn.current];
    const double px = g.x_scale * x + g.offset[0], py = g.y_scale * y + g.offset[1];
    apply(trncmn.inverse[trncmn.current], px, py, xo, yo);
  } else if (mode == 1 || (mode == 0 && u <= 1)) {
    apply(trncmn.inverse[trncmn.current], x, y, xo, yo);
  }
}

void TRNPGE(double x, double y, double& xo, double& yo, int mode) {
  xo = x;
  yo = y;
  const int u = units();
  if (mode == 2 || (mode == 0 && (u == 2 || u == 3))) {
    apply(trncmn.forward[trncmn.current], x, y, xo, yo);
  } else if (mode == 4 || (mode == 0 && u == 4)) {
    const Graph& g = gracmn.w[gracmn.current];
    xo = g.x_scale * x + g.offset[0];
    yo = g.y_scale * y + g.offset[1];
  }
}

void TRNPGS(int n, const double* in, double* out, int mode) {
  for (int i = 0; i < n; ++i) TRNPGE(in[2 * i], in[2 * i + 1], out[2 * i], out[2 * i + 1], mode);
}

void TRNPG2(int n, const double* in, float* out, int mode) {
  for (int i = 0; i < n; ++i) {
    double x = 0, y = 0;
    TRNPGE(in[2 * i], in[2 * i + 1], x, y, mode);
    out[2 * i] = static_cast<float>(x);
    out[2 * i + 1] = static_cast<float>(y);
  }
}

double TRNDIS(double d) {
  const int u = units();
  return u == 2 || u == 3 ? d / mapcmn.w[mapcmn.current].scale_factor : d;
}

void CANSBX(const Box& box, int&) {
  if (page_canvas()) {
    PGEEXT(static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
           static_cast<float>(box[3]));
  } else {
    MAPEXT(box[0], box[1], box[2], box[3]);
  }
}

void CANRBX(Box& box) {
  for (int i = 0; i < 4; ++i)
    box[static_cast<std::size_t>(i)] = page_canvas() ? static_cast<double>(page_value(9 + i)) : map_value(9 + i);
}

void CANGBX(Box& box) {
  if (cancmn.current <= 0) return;
  Box page{};
  for (int i = 0; i < 4; ++i) page[static_cast<std::size_t>(i)] = page_value(9 + i);
  if (page_canvas()) {
    box = page;
    return;
  }
  const double s = map_value(1), ox = map_value(2), oy = map_value(3);
  box = {(page[0] - ox) / s, (page[1] - oy) / s, (page[2] - ox) / s, (page[3] - oy) / s};
}

}  // namespace mc
