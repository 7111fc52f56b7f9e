#include "voklib/point_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vmbase/msg.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

XyStr xystr;

namespace {

XyStr& g = xystr;

int get1(const vm::MemChannel* ch, int record, const char* message) {
  std::int32_t v = 0;
  if (vm::MEM_Get(ch, record, &v) != 0) vm::fatalC(message);
  return v;
}
void put1(vm::MemChannel* ch, int record, int value) {
  const std::int32_t v = value;
  vm::MEM_Put(ch, record, &v);
}
int cell_number(int c, int r) { return (c - 1) * g.rows + r; }

// Truncation toward zero, as the integer part of a real.
int ipart(double v) {
  if (!(v > -2.0e9)) return -2000000000;
  if (!(v < 2.0e9)) return 2000000000;
  return static_cast<int>(v);
}

void cell_of(double x, double y, int& c, int& r) {
  c = std::clamp(ipart((x - g.X0) * g.inverseX), 1, std::max(1, g.columns));
  r = std::clamp(ipart((y - g.Y0) * g.inverseY), 1, std::max(1, g.rows));
}

void node_xy(int index, double& x, double& y) { GetTinNodeXY(x, y, std::abs(index)); }

}  // namespace

int PointGridSize(int nodes) {
  const int k = static_cast<int>(std::sqrt(static_cast<float>(std::max(nodes, 0))) + 1.0f);
  return std::min(k, 199);
}

void INISTR(const double (&box)[4]) {
  g.SAMGRD = vm::MEM_OpenChannel("", 0, 4);
  if (!g.SAMGRD) vm::fatalC("Unable to init workspace (INISTR).");
  g.PNTGRD = vm::MEM_OpenChannel("", 0, 8);
  if (!g.PNTGRD) vm::fatalC("Unable to init workspace (INISTR).");
  g.GRIDST = vm::MEM_OpenChannel("", 0, 4);
  if (!g.GRIDST) vm::fatalC("Unable to init workspace (INISTR).");
  std::copy(box, box + 4, g.box);
  const int n = TinItemInt(3);
  const int k = PointGridSize(n);
  const double t = TinItemReal(7);
  g.tolerance = t;
  const double s0 = std::max(box[2] - box[0], box[3] - box[1]) / k;
  double X0 = box[0] - s0 - t;
  const double X1 = box[2] + s0 - t;
  double Y0 = box[1] - s0 + t;
  const double Y1 = box[3] + s0 + t;
  const double dX = X1 - X0, dY = Y1 - Y0;
  g.centre[0] = (box[0] + box[2]) * 0.5;
  g.centre[1] = (box[1] + box[3]) * 0.5;
  g.halfDiagonal2 = (dX * dX + dY * dY) * 0.25;
  double s = dX > dY ? dX / k : dY / k;
  // All points at one place with no tolerance: any cell size holds them.
  if (!(s > 0) || !std::isfinite(s)) s = 1.0;
  X0 -= s;
  Y0 -= s;
  g.X0 = X0;
  g.Y0 = Y0;
  g.inverseX = g.inverseY = 1.0 / s;
  g.width = X1 - X0;
  g.height = Y1 - Y0;
  g.columns = std::clamp(ipart(g.width * g.inverseX), 1, 1000);
  g.rows = std::clamp(ipart(g.height * g.inverseY), 1, 1000);
  vm::MEM_ReSizeChannel(g.GRIDST.get(), g.columns * g.rows);
  vm::MEM_ReSizeChannel(g.SAMGRD.get(), std::max(n, 1));
  vm::MEM_ReSizeChannel(g.PNTGRD.get(), std::max(n, 1));
  g.initialised = true;
}

void ENDSTR() {
  vm::MEM_CloseChannel(g.SAMGRD, 3);
  vm::MEM_CloseChannel(g.PNTGRD, 3);
  vm::MEM_CloseChannel(g.GRIDST, 3);
  g.SAMGRD.reset();
  g.PNTGRD.reset();
  g.GRIDST.reset();
  g.initialised = false;
}

bool XYINRG(const double& x, const double& y) {
  const double t = g.tolerance;
  return g.box[0] - t <= x && x <= g.box[2] + t && g.box[1] - t <= y && y <= g.box[3] + t;
}

void CHKPNT(const double& x, const double& y) {
  if (!XYINRG(x, y)) vm::fatalC("Point out of range of search structure (CHKPNT).");
}

void INSPNT(const double& x, const double& y, const int& index) {
  CHKPNT(x, y);
  int c, r;
  cell_of(x, y, c, r);
  const int cell = cell_number(c, r);
  const int h = get1(g.GRIDST.get(), cell, "Unable to access GRIDST (INSPNT).");
  put1(g.SAMGRD.get(), index, h);
  put1(g.GRIDST.get(), cell, index);
  const std::int32_t cr[2] = {c, r};
  vm::MEM_Put(g.PNTGRD.get(), index, cr);
}

void RMVPNT(const int& index) {
  std::int32_t cr[2] = {0, 0};
  if (vm::MEM_Get(g.PNTGRD.get(), index, cr) != 0) vm::fatalC("Unable to access PNTGRD (RMVPNT).");
  if (cr[0] == 0) {
    vm::MESINT(index);
    vm::fatalC("Index [%1%] already removed (RMVPNT).");
  }
  const int cell = cell_number(cr[0], cr[1]);
  const int h = get1(g.GRIDST.get(), cell, "Unable to access GRIDST (RMVPNT).");
  const int next = get1(g.SAMGRD.get(), index, "Unabel to access SAMGRD (RMVPNT).");
  if (h == index) {
    put1(g.GRIDST.get(), cell, next);
  } else {
    int p = h;
    long long guard = vm::MEM_ChannelRecords(g.SAMGRD.get()) + 1LL;
    while (p != 0 && guard-- > 0) {
      const int q = get1(g.SAMGRD.get(), p, "Unabel to access SAMGRD (RMVPNT).");
      if (q == index) break;
      p = q;
    }
    if (p == 0 || guard < 0) vm::fatalC("Corrupted point linkage or bad point index (RMVPNT).");
    put1(g.SAMGRD.get(), p, next);
  }
  put1(g.SAMGRD.get(), index, 0);
  const std::int32_t zero[2] = {0, 0};
  vm::MEM_Put(g.PNTGRD.get(), index, zero);
}

void LODSTR() {
  if (!g.initialised) vm::fatalC("Structure not initialized (LODSTR).");
  const int n = TinItemInt(3);
  for (int i = 1; i <= n; ++i) {
    double x, y;
    GetTinNodeXY(x, y, i);
    INSPNT(x, y, i);
  }
}

void CELRNG(const double& x, const double& y) {
  const double t = g.tolerance;
  g.tolBox[0] = x - t;
  g.tolBox[1] = y - t;
  g.tolBox[2] = x + t;
  g.tolBox[3] = y + t;
  g.query[0] = x;
  g.query[1] = y;
  auto limit = [](int v, int hi) { return std::max(std::min(v, hi), 1); };
  g.cellRange[0] = limit(ipart((g.tolBox[0] - g.X0) * g.inverseX), g.columns);
  g.cellRange[1] = limit(ipart((g.tolBox[2] - g.X0) * g.inverseX), g.columns);
  g.cellRange[2] = limit(ipart((g.tolBox[1] - g.Y0) * g.inverseY), g.rows);
  g.cellRange[3] = limit(ipart((g.tolBox[3] - g.Y0) * g.inverseY), g.rows);
}

void SERDUP(const int& column, const int& row, int& found, int& index, double& x, double& y) {
  found = 0;
  index = 0;
  double best = 0;
  int p = get1(g.GRIDST.get(), cell_number(column, row), "Unable to access GRIDST (SERDUP).");
  while (p != 0) {
    double px, py;
    node_xy(p, px, py);
    if (g.tolBox[0] <= px && px <= g.tolBox[2] && g.tolBox[1] <= py && py <= g.tolBox[3]) {
      const double d = (px - g.query[0]) * (px - g.query[0]) + (py - g.query[1]) * (py - g.query[1]);
      if (found == 0 || d < best) {
        found = 1;
        index = p;
        best = d;
        x = px;
        y = py;
      }
    }
    const int next = get1(g.SAMGRD.get(), p, "Unable to access SAMGRD (SERDUP).");
    if (next == p) vm::fatalC("Corrupted structure (SERDUP).");
    p = next;
  }
}

void SERPNT(const double& x, const double& y, int& found, int& index) {
  CHKPNT(x, y);
  CELRNG(x, y);
  found = 0;
  index = 0;
  for (int r = g.cellRange[2]; r <= g.cellRange[3]; ++r) {
    for (int c = g.cellRange[0]; c <= g.cellRange[1]; ++c) {
      double px, py;
      SERDUP(c, r, found, index, px, py);
      if (found != 0) return;
    }
  }
}

void REMDUP(const int& typed, int& removed, int& count) {
  if (!g.initialised) vm::fatalC("Structure not initialized (REMDUP).");
  float zmin = 9.999E13f, zmax = -9.999E13f;
  int kept = 0;
  bool dropped = false;
  const int n = TinItemInt(3);
  for (int i = 1; i <= n; ++i) {
    std::int32_t aux[2] = {i, 0};
    if (typed == 0) {
      PutTinAuxRecord(aux, i);
    } else {
      GetTinAuxRecord(aux, i);
    }
    const int a = aux[0];
    double x, y;
    GetTinNodeXY(x, y, i);
    CELRNG(x, y);
    bool duplicate = false;
    for (int r = g.cellRange[2]; r <= g.cellRange[3] && !duplicate; ++r) {
      for (int c = g.cellRange[0]; c <= g.cellRange[1]; ++c) {
        int found = 0, p = 0;
        double px = 0, py = 0;
        SERDUP(c, r, found, p, px, py);
        if (found == 0) continue;
        // Break-line vertices near, but not on, a kept node stay.
        if (typed != 0 && (px != x || py != y) && a > 1) continue;
        duplicate = true;
        break;
      }
    }
    if (duplicate) {
      dropped = true;
      continue;
    }
    ++kept;
    const float z = TINNDZ(i);
    if (dropped) {
      SetTinNodeXY(x, y, kept);
      SetTinNodeZ(z, kept);
      PutTinAuxRecord(aux, kept);
    }
    INSPNT(x, y, kept);
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  }
  removed = n - kept;
  if (removed != 0) {
    SetTinItemFloat(9, zmin);
    SetTinItemFloat(10, zmax);
  }
  if (kept != 0) SetTinItemInt(3, kept);
  count = TinItemInt(3);
}

void NEARPT(const double& x, const double& y, int& index) {
  g.query[0] = x;
  g.query[1] = y;
  g.best = g.halfDiagonal2;
  g.bestIndex = 0;
  g.window[0] = ipart((g.box[0] - g.X0) * g.inverseX);
  g.window[1] = ipart((g.box[2] - g.X0) * g.inverseX);
  g.window[2] = ipart((g.box[1] - g.Y0) * g.inverseY);
  g.window[3] = ipart((g.box[3] - g.Y0) * g.inverseY);
  NEARSR(x, y);
  index = g.bestIndex;
}

void NEARSR(const double& x, const double& y) {
  int& cl = g.window[0];
  int& ch = g.window[1];
  int& rl = g.window[2];
  int& rh = g.window[3];
  int c0, r0;
  cell_of(x, y, c0, r0);
  c0 = c0 > ch ? ch : c0 < cl ? cl : c0;
  r0 = r0 > rh ? rh : r0 < rl ? rl : r0;
  CELPNT(c0, r0);
  for (int s = 1;; ++s) {
    bool any = false;
    // Upper row.
    if (r0 + s <= rh) {
      any = true;
      for (int c = std::max(c0 - s + 1, cl); c <= std::min(c0 + s, ch); ++c) CELPNT(c, r0 + s);
    }
    // Right column, downwards.
    if (c0 + s <= ch) {
      any = true;
      for (int r = std::min(r0 + s - 1, rh); r >= std::max(r0 - s, rl); --r) CELPNT(c0 + s, r);
    }
    // Lower row, leftwards.
    if (r0 - s >= rl) {
      any = true;
      for (int c = std::min(c0 + s - 1, ch); c >= std::max(c0 - s, cl); --c) CELPNT(c, r0 - s);
    }
    // Left column, upwards.
    if (c0 - s >= cl) {
      any = true;
      for (int r = std::max(r0 - s + 1, rl); r <= std::min(r0 + s, rh); ++r) CELPNT(c0 - s, r);
    }
    if (!any) break;
  }
}

void CELPNT(const int& column, const int& row) {
  int p = get1(g.GRIDST.get(), cell_number(column, row), "Unable to access GRIDST (CELPNT).");
  while (p != 0) {
    double px, py;
    node_xy(p, px, py);
    const double d = (g.query[1] - py) * (g.query[1] - py) + (g.query[0] - px) * (g.query[0] - px);
    if (d <= g.best) {
      g.best = d;
      g.bestIndex = p;
      const double rho = std::sqrt(d) + g.tolerance;
      g.window[0] = std::max(g.window[0], ipart((g.query[0] - g.X0 - rho) * g.inverseX));
      g.window[1] = std::min(g.window[1], ipart((g.query[0] - g.X0 + rho) * g.inverseX));
      g.window[2] = std::max(g.window[2], ipart((g.query[1] - g.Y0 - rho) * g.inverseY));
      g.window[3] = std::min(g.window[3], ipart((g.query[1] - g.Y0 + rho) * g.inverseY));
    }
    const int next = get1(g.SAMGRD.get(), p, "Unable to access SAMGRD (CELPNT).");
    if (next == p) vm::fatalC("Corrupted structure (SERDUP).");
    p = next;
  }
}

int SAMEGR(const int& index) { return get1(g.SAMGRD.get(), index, "Unable to access SAMGRD (SAMEGR)."); }
int GRFRST(const int& column, const int& row) {
  return get1(g.GRIDST.get(), cell_number(column, row), "Unable to access GRIDST (GRFRST).");
}

void XYSPAR(double& inverseX, double& inverseY, double& X0, double& Y0, double& width, double& height, double& centreX,
            double& centreY, double& halfDiagonal2, int& columns, int& rows) {
  inverseX = g.inverseX;
  inverseY = g.inverseY;
  X0 = g.X0;
  Y0 = g.Y0;
  width = g.width;
  height = g.height;
  centreX = g.centre[0];
  centreY = g.centre[1];
  halfDiagonal2 = g.halfDiagonal2;
  columns = g.columns;
  rows = g.rows;
}

}  // namespace vok
