// Partial derivatives at the vertices of the current TIN, estimated per
// sector: the triangles around a node reached from one another without
// crossing the border, a masked triangle or a soft breakline side. First
// derivatives come from the sector's normals at the node, second derivatives
// from the area-weighted slopes of the first derivatives over its triangles.
#include <cmath>
#include <cstdint>

#include "vmbase/bitmap.hpp"
#include "surface_interp.hpp"
#include "surface_records.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

PartCm partcm;

namespace {

int next_v(int i) { return i % 3 + 1; }
int prev_v(int i) { return (i + 1) % 3 + 1; }
int record_of(int t, int i, int c) { return 15 * (t - 1) + 5 * (i - 1) + c; }

// Flags of the node's fan: still 1 while the node lies strictly below
// (minimum) or above (maximum) every neighbour seen.
int minFlag = 1, maxFlag = 1;

void put(int record, double v) { PUTWRK(&v, record, partcm.workspace); }
double get(int record) {
  double v = 0;
  BUFWRK(record, partcm.workspace, &v);
  return v;
}

void nodes_of(int t, int (&nodes)[3]) {
  std::int32_t buf[3] = {0, 0, 0};
  GetTinRecord(buf, t);
  for (int k = 0; k < 3; ++k) nodes[k] = buf[k];
}

// Appends a slot to the fan list; false when the list is full (the slots not
// taken are estimated later from a fan of their own).
bool add_to_fan(int t, int i) {
  if (partcm.fanCount >= kFanList) return false;
  partcm.fan[static_cast<std::size_t>(partcm.fanCount++)] = TinEdgeCode(t, i);
  return true;
}

}  // namespace

void CALDR1(const double& x1, const double& x2, const double& x3, const double& y1, const double& y2, const double& y3,
            const double& z1, const double& z2, const double& z3, double& nx, double& ny, double& nz) {
  double ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
  double vx = x3 - x1, vy = y3 - y1, vz = z3 - z1;
  const double lu = std::sqrt(ux * ux + uy * uy + uz * uz), lv = std::sqrt(vx * vx + vy * vy + vz * vz);
  ux /= lu;
  uy /= lu;
  uz /= lu;
  vx /= lv;
  vy /= lv;
  vz /= lv;
  nx = uy * vz - uz * vy;
  ny = uz * vx - ux * vz;
  nz = ux * vy - uy * vx;
  if (nz < 0) {
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  if (!(z2 - z1 > 0 && z3 - z1 > 0)) minFlag = 0;
  if (!(z2 - z1 < 0 && z3 - z1 < 0)) maxFlag = 0;
}

void TRIDR1(const int (&nodes)[3], const int& i, double& nx, double& ny, double& nz) {
  const int order[3] = {i, prev_v(i), next_v(i)};
  double x[3], y[3], z[3];
  for (int k = 0; k < 3; ++k) {
    const int node = std::abs(nodes[order[k] - 1]);
    GetTinNodeXY(x[k], y[k], node);
    z[k] = TINNDZ(node);
  }
  CALDR1(x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2], nx, ny, nz);
}

void CALDR2(const double& x1, const double& x2, const double& x3, const double& y1, const double& y2, const double& y3,
            const double& f1, const double& f2, const double& f3, const double& g1, const double& g2, const double& g3,
            double& a, double& b, double& e, double& d) {
  const double dx2 = x2 - x1, dx3 = x3 - x1, dy2 = y2 - y1, dy3 = y3 - y1;
  const double df2 = f2 - f1, df3 = f3 - f1, dg2 = g2 - g1, dg3 = g3 - g1;
  a = df3 * dy2 - dy3 * df2;
  e = dg2 * dx3 - dx2 * dg3;
  b = 0.5 * (dy2 * dg3 - dy3 * dg2 + dx3 * df2 - df3 * dx2);
  d = dx2 * dy3 - dx3 * dy2;
  if (d < 0) {
    a = -a;
    b = -b;
    e = -e;
    d = -d;
  }
}

void TRIDR2(const int (&nodes)[3], const int& i, const double (&di)[2], const double (&db)[2], const double (&dc)[2],
            double& a, double& b, double& e, double& d) {
  const int order[3] = {i, prev_v(i), next_v(i)};
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) GetTinNodeXY(x[k], y[k], std::abs(nodes[order[k] - 1]));
  CALDR2(x[0], x[1], x[2], y[0], y[1], y[2], di[0], db[0], dc[0], di[1], db[1], dc[1], a, b, e, d);
}

void DERIV1(const int& t, const int& i, double& zx, double& zy) {
  if (TinMasked(t)) return;
  minFlag = maxFlag = 1;
  int nodes[3];
  nodes_of(t, nodes);
  int t1 = 0, e1 = 0, t2 = 0, e2 = 0;
  GetTinActiveNeighbor(t, next_v(i), t1, e1);
  GetTinActiveNeighbor(t, i, t2, e2);
  if (t1 <= 0 || t2 <= 0) minFlag = maxFlag = 0;
  double sx = 0, sy = 0, sz = 0;
  TRIDR1(nodes, i, sx, sy, sz);
  partcm.fanCount = 0;
  add_to_fan(t, i);
  bool closed = false;
  while (t1 > 0) {
    if (t1 == t) {
      closed = true;
      break;
    }
    nodes_of(t1, nodes);
    double nx = 0, ny = 0, nz = 0;
    TRIDR1(nodes, e1, nx, ny, nz);
    sx += nx;
    sy += ny;
    sz += nz;
    if (!add_to_fan(t1, e1)) break;
    const int from = t1;
    GetTinActiveNeighbor(from, next_v(e1), t1, e1);
  }
  if (!closed) {
    minFlag = maxFlag = 0;
    while (t2 > 0 && partcm.fanCount < kFanList) {
      nodes_of(t2, nodes);
      const int j = prev_v(e2);
      double nx = 0, ny = 0, nz = 0;
      TRIDR1(nodes, j, nx, ny, nz);
      sx += nx;
      sy += ny;
      sz += nz;
      if (!add_to_fan(t2, j)) break;
      const int from = t2;
      GetTinActiveNeighbor(from, j, t2, e2);
    }
  }
  if (minFlag == 0 && maxFlag == 0) {
    zx = -sx / sz;
    zy = -sy / sz;
  } else {
    zx = zy = 0;
  }
  for (int k = 0; k < partcm.fanCount; ++k) {
    int tt = 0, ii = 0;
    SplitTinEdgeCode(partcm.fan[static_cast<std::size_t>(k)], tt, ii);
    const int r = record_of(tt, ii, 1);
    put(r, zx);
    put(r + 1, zy);
    vm::BITSET(r, 1, intenv.derivMap);
  }
}

void DERIV2(const int& t, const int& i, double (&di)[5], const double (&dn)[2], const double (&dp)[2]) {
  if (TinMasked(t)) return;
  int nodes[3];
  nodes_of(t, nodes);
  int t1 = 0, e1 = 0, t2 = 0, e2 = 0;
  GetTinActiveNeighbor(t, next_v(i), t1, e1);
  GetTinActiveNeighbor(t, i, t2, e2);
  const double d0[2] = {di[0], di[1]};
  double sa = 0, sb = 0, se = 0, sd = 0;
  TRIDR2(nodes, i, d0, dp, dn, sa, sb, se, sd);
  partcm.fanCount = 0;
  add_to_fan(t, i);
  // The sums over triangle tt with the node at vertex j.
  auto add = [&](int tt, int j) {
    int nn[3];
    nodes_of(tt, nn);
    const int kp = prev_v(j), kn = next_v(j);
    const double dpv[2] = {get(record_of(tt, kp, 1)), get(record_of(tt, kp, 2))};
    const double dnv[2] = {get(record_of(tt, kn, 1)), get(record_of(tt, kn, 2))};
    double a = 0, b = 0, e = 0, d = 0;
    TRIDR2(nn, j, d0, dpv, dnv, a, b, e, d);
    sa += a;
    sb += b;
    se += e;
    sd += d;
    return add_to_fan(tt, j);
  };
  bool closed = false;
  while (t1 > 0) {
    if (t1 == t) {
      closed = true;
      break;
    }
    if (!add(t1, e1)) break;
    const int from = t1;
    GetTinActiveNeighbor(from, next_v(e1), t1, e1);
  }
  if (!closed) {
    while (t2 > 0 && partcm.fanCount < kFanList) {
      const int j = prev_v(e2);
      if (!add(t2, j)) break;
      const int from = t2;
      GetTinActiveNeighbor(from, j, t2, e2);
    }
  }
  di[2] = -sa / sd;
  di[3] = -sb / sd;
  di[4] = -se / sd;
  for (int k = 0; k < partcm.fanCount; ++k) {
    int tt = 0, ii = 0;
    SplitTinEdgeCode(partcm.fan[static_cast<std::size_t>(k)], tt, ii);
    const int r = record_of(tt, ii, 3);
    put(r, di[2]);
    put(r + 1, di[3]);
    put(r + 2, di[4]);
    vm::BITSET(r, 1, intenv.derivMap);
  }
}

void DERALL() {
  vm::BITCRE(intenv.derivMap);
  vm::BITCLR(intenv.derivMap);
  const int n = intenv.triangles;
  for (int t = 1; t <= n; ++t) {
    if (TinMasked(t)) continue;
    for (int i = 1; i <= 3; ++i) {
      if (vm::BITGET(record_of(t, i, 1), intenv.derivMap) == 0) {
        double zx = 0, zy = 0;
        DERIV1(t, i, zx, zy);
      }
    }
  }
  vm::BITCLR(intenv.derivMap);
  for (int t = 1; t <= n; ++t) {
    if (TinMasked(t)) continue;
    double first[3][2];
    for (int i = 1; i <= 3; ++i) {
      first[i - 1][0] = get(record_of(t, i, 1));
      first[i - 1][1] = get(record_of(t, i, 2));
    }
    for (int i = 1; i <= 3; ++i) {
      if (vm::BITGET(record_of(t, i, 3), intenv.derivMap) != 0) continue;
      double di[5] = {first[i - 1][0], first[i - 1][1], 0, 0, 0};
      const double dn[2] = {first[next_v(i) - 1][0], first[next_v(i) - 1][1]};
      const double dp[2] = {first[prev_v(i) - 1][0], first[prev_v(i) - 1][1]};
      DERIV2(t, i, di, dn, dp);
    }
  }
  vm::BITCLS(intenv.derivMap);
  intenv.derivMap = 0;
}

void SIDIF(const int& t, double (&pd)[15]) {
  for (int k = 0; k < 15; ++k) pd[k] = get(15 * (t - 1) + k + 1);
}

}  // namespace vok
