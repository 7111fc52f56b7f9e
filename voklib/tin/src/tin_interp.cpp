// Interpolation inside the triangles of the current TIN: the plane of the
// triangle, or the bivariate quintic of Akima (1978; the triangle routine of
// ACM Algorithm 526) built from the vertices' z and partial derivatives,
// with soft breakline sides handled on sub-triangles, checked against the
// plane and bounded by the TIN's z range.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vmbase/msg.hpp"
#include "surface_interp.hpp"
#include "surface_records.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_progress.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

IntEnv intenv;
BccEnv bccenv;
LsTri lstri;
Idpi idpi;

namespace {

constexpr double kHalfPi = 1.57079632679;
constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kTenDegrees = 0.17453293;

// The triangle data of the quintic evaluation, kept while points stay in
// one triangle.
struct TriangleData {
  double x[3] = {}, y[3] = {}, z[3] = {};
  double pd[15] = {};
  int sign[3] = {};
  int anyBreak = 0;
  int flat = 0;
  int order[3] = {1, 2, 3};
};
TriangleData tri;

void fill_bccenv() { GetTinCursorState(bccenv.triangle, bccenv.vertex, bccenv.z1, bccenv.z2, bccenv.z3); }

void proximal_tolerance() {
  vm::MESOFF(1);
  const double zero = 0.0;
  TOLTIN(zero);
  vm::MESON();
}

// Copies vertex data into the order `order` (1-based vertex numbers).
void reorder(const int (&order)[3], const double (&x)[3], const double (&y)[3], const double (&z)[3],
             const double (&pd)[15], double (&xo)[3], double (&yo)[3], double (&zo)[3], double (&pdo)[15]) {
  for (int k = 0; k < 3; ++k) {
    const int v = order[k] - 1;
    xo[k] = x[v];
    yo[k] = y[v];
    zo[k] = z[v];
    for (int c = 0; c < 5; ++c) pdo[5 * k + c] = pd[5 * v + c];
  }
}

double direction(double x1, double y1, double x, double y) {
  const double dx = x - x1, dy = y - y1;
  double a = 0;
  if (dx == 0) {
    a = y < y1 ? -kHalfPi : kHalfPi;
  } else {
    a = std::atan2(dy, dx);
  }
  if (a < 0) a += kTwoPi;
  return a;
}

// An angle difference brought into [0, 2π) and folded to [0, π].
double folded(double d) {
  while (d < 0) d += kTwoPi;
  while (d >= kTwoPi) d -= kTwoPi;
  if (d >= kPi) d = kTwoPi - d;
  return d;
}

}  // namespace

void SetSurfaceZLimits(float zmin, float zmax) {
  const float m = (zmax - zmin) * 0.03f;
  bccenv.zlow = static_cast<double>(zmin - m);
  bccenv.zhigh = static_cast<double>(zmax + m);
}

void LININI(const int& flag) {
  if (flag != 0) proximal_tolerance();
  intenv.nodata = ZNODAT;
  intenv.setUp = 1;
}

float LININT(const double& x, const double& y) {
  float z = 0;
  GetTinZ(x, y, z);
  fill_bccenv();
  bccenv.planar = z;
  return z;
}

void LINEND() { intenv.setUp = 0; }

void BIVINI(const int& flag) {
  const int recordLength = 2;
  ACTWRK(recordLength, partcm.workspace);
  intenv.triangles = TinItemInt(4);
  SetSurfaceZLimits(TinItemFloat(9), TinItemFloat(10));
  if (flag != 0) proximal_tolerance();
  intenv.nodata = ZNODAT;
  intenv.setUp = 1;
  INIBIV();
}

void INIBIV() {
  // Every record of the workspace exists, masked triangles' too.
  if (intenv.triangles > 0) {
    const double zero = 0;
    PUTWRK(&zero, 15 * intenv.triangles, partcm.workspace);
  }
  DERALL();
  lstri.last = -1;
}

void BIVEND() {
  if (intenv.setUp != 1) return;
  RELWRK(partcm.workspace);
  partcm.workspace = 0;
  intenv.setUp = 0;
}

float BIVINT(const double& x, const double& y) {
  float z = 0;
  const int none = 0;
  GetTinZInTriangle(none, x, y, z);
  fill_bccenv();
  bccenv.planar = z;
  double r = z;
  if (bccenv.vertex == 0 && z != ZNODAT) AKZINT(x, y, bccenv.triangle, r);
  return static_cast<float>(r);
}

void AKZINT(const double& x, const double& y, const int& t, double& z) {
  if (t == 0) {
    z = intenv.nodata;
    return;
  }
  lstri.current = t;
  float zt = 0;
  GetTinZInTriangle(t, x, y, zt);
  fill_bccenv();
  bccenv.planar = zt;
  if (bccenv.vertex == 0 && zt != ZNODAT) {
    IDPTIP(x, y, z);
    // A degenerate triangle (no area, or a breakline side parallel to a
    // ray of the sub-triangle) has no quintic: its planar value stands.
    if (!std::isfinite(z)) {
      z = zt;
      return;
    }
    z = ZLIMIT(x, y, z);
  } else {
    z = zt;
  }
}

void OKFLAT(const double (&x)[3], const double (&y)[3], const double (&z)[3], const double (&pd)[15], int& flat) {
  flat = 0;
  const double zx = pd[0], zy = pd[1];
  if (pd[5] != zx || pd[10] != zx || pd[6] != zy || pd[11] != zy) return;
  if (zx * (x[1] - x[0]) + zy * (y[1] - y[0]) != z[1] - z[0]) return;
  if (zx * (x[2] - x[0]) + zy * (y[2] - y[0]) != z[2] - z[0]) return;
  flat = 1;
}

void IDPTIP(const double& x, const double& y, double& z) {
  const int t = lstri.current;
  if (t != lstri.last) {
    std::int32_t adj[3] = {0, 0, 0};
    GetTinRecord2(adj, t);
    tri.anyBreak = 0;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t n = TINNRM(adj[k]);
      tri.sign[k] = n < 0 ? -1 : n == 0 ? 0 : 1;
      if (tri.sign[k] < 0) tri.anyBreak = 1;
    }
    std::int32_t nodes[3] = {0, 0, 0};
    GetTinRecord(nodes, t);
    for (int k = 0; k < 3; ++k) {
      const int node = std::abs(nodes[k]);
      GetTinNodeXY(tri.x[k], tri.y[k], node);
      tri.z[k] = TINNDZ(node);
      tri.order[k] = k + 1;
    }
    SIDIF(t, tri.pd);
    OKFLAT(tri.x, tri.y, tri.z, tri.pd, tri.flat);
    if (tri.anyBreak != 0) {
      const bool s1 = tri.sign[0] < 0, s2 = tri.sign[1] < 0, s3 = tri.sign[2] < 0;
      const int count = s1 + s2 + s3;
      int first = 1;
      if (count == 1) first = s1 ? 2 : s2 ? 3 : 1;
      if (count == 2) first = (s1 && s2) ? 1 : (s2 && s3) ? 2 : 3;
      tri.order[0] = first;
      tri.order[1] = first % 3 + 1;
      tri.order[2] = (first + 1) % 3 + 1;
    }
  }
  bccenv.triangle = t;
  bccenv.z1 = tri.z[0];
  bccenv.z2 = tri.z[1];
  bccenv.z3 = tri.z[2];
  if (tri.flat != 0) {
    z = bccenv.planar;
    lstri.last = t;
    return;
  }
  if (tri.anyBreak == 0) {
    const int force = 0;
    IDTIP(x, y, tri.x, tri.y, tri.z, tri.pd, force, z);
    return;
  }
  const int count = (tri.sign[0] < 0) + (tri.sign[1] < 0) + (tri.sign[2] < 0);
  if (count == 3) {
    z = tri.z[0];
    lstri.last = t;
    return;
  }
  double xs[3], ys[3], zs[3], pds[15];
  if (count == 1) {
    BRKONE(tri.x, tri.y, tri.z, tri.order, tri.pd, x, y, xs, ys, zs, pds);
  } else {
    int found = 0;
    double zv = 0;
    BRKTWO(tri.x, tri.y, tri.z, tri.order, tri.pd, x, y, xs, ys, zs, pds, found, zv);
    if (found != 0) {
      z = zv;
      return;
    }
  }
  const int force = 1;
  IDTIP(x, y, xs, ys, zs, pds, force, z);
}

void BRKONE(const double (&x)[3], const double (&y)[3], const double (&z)[3], const int (&order)[3],
            const double (&pd)[15], const double& px, const double& py, double (&xo)[3], double (&yo)[3],
            double (&zo)[3], double (&pdo)[15]) {
  double xr[3], yr[3], zr[3], pdr[15];
  reorder(order, x, y, z, pd, xr, yr, zr, pdr);
  TROWEL(px, py, xr, yr, zr, pdr, xo, yo, zo, pdo);
}

void BRKTWO(const double (&x)[3], const double (&y)[3], const double (&z)[3], const int (&order)[3],
            const double (&pd)[15], const double& px, const double& py, double (&xo)[3], double (&yo)[3],
            double (&zo)[3], double (&pdo)[15], int& found, double& zv) {
  double xr[3], yr[3], zr[3], pdr[15];
  reorder(order, x, y, z, pd, xr, yr, zr, pdr);
  CUTIN3(px, py, xr, yr, zr, pdr, xo, yo, zo, pdo, found, zv);
}

void TROWEL(const double& x, const double& y, const double (&xv)[3], const double (&yv)[3], const double (&zv)[3],
            const double (&pd)[15], double (&xo)[3], double (&yo)[3], double (&zo)[3], double (&pdo)[15]) {
  const double x1 = xv[0], y1 = yv[0], x2 = xv[1], y2 = yv[1], x3 = xv[2], y3 = yv[2];
  const double len = std::hypot(x3 - x2, y3 - y2);
  const double th3 = direction(x1, y1, x3, y3);
  const double th2 = direction(x1, y1, x2, y2);
  const double thp = direction(x1, y1, x, y);
  double xa = x3, ya = y3, xb = x2, yb = y2;
  const bool copyA = folded(thp - th3) <= kTenDegrees;
  if (!copyA) {
    const double t = std::tan(thp - kTenDegrees);
    if (x2 != x3) {
      const double m = (y2 - y3) / (x2 - x3);
      xa = (y3 - m * x3 - y1 + t * x1) / (t - m);
      ya = (t * m * x1 - m * y1 + t * y3 - t * m * x3) / (t - m);
    } else {
      xa = x3;
      ya = y1 + t * (xa - x1);
    }
  }
  const bool copyB = folded(th2 - thp) <= kTenDegrees;
  if (!copyB) {
    const double t = std::tan(thp + kTenDegrees);
    if (x2 != x3) {
      const double m = (y3 - y2) / (x3 - x2);
      xb = (y2 - m * x2 - y1 + t * x1) / (t - m);
      yb = (t * m * x1 - m * y1 + t * y2 - t * m * x2) / (t - m);
    } else {
      xb = x2;
      yb = y1 + t * (x2 - x1);
    }
  }
  const double da = std::hypot(xa - x3, ya - y3);
  const double db = std::hypot(xb - x2, yb - y2);
  xo[0] = x1;
  yo[0] = y1;
  zo[0] = zv[0];
  xo[1] = xb;
  yo[1] = yb;
  zo[1] = zv[1] + (zv[2] - zv[1]) * db / len;
  xo[2] = xa;
  yo[2] = ya;
  zo[2] = zv[2] + (zv[1] - zv[2]) * da / len;
  for (int c = 0; c < 5; ++c) {
    pdo[c] = pd[c];
    pdo[5 + c] = copyB ? pd[5 + c] : pd[5 + c] + (pd[10 + c] - pd[5 + c]) * db / len;
    pdo[10 + c] = copyA ? pd[10 + c] : pd[10 + c] + (pd[5 + c] - pd[10 + c]) * da / len;
  }
}

void CUTIN3(const double& x, const double& y, const double (&xv)[3], const double (&yv)[3], const double (&zv)[3],
            const double (&pd)[15], double (&xo)[3], double (&yo)[3], double (&zo)[3], double (&pdo)[15], int& found,
            double& zc) {
  const double f = static_cast<double>(0.2f);
  // Points as (x, y, z, five derivatives).
  struct P {
    double x, y, z, d[5];
  };
  auto vertex = [&](int k) {
    P p{xv[k], yv[k], zv[k], {}};
    for (int c = 0; c < 5; ++c) p.d[c] = pd[5 * k + c];
    return p;
  };
  const P p1 = vertex(0), p2 = vertex(1), p3 = vertex(2);
  auto toward = [&](const P& to) {
    P q{p1.x + f * (to.x - p1.x), p1.y + f * (to.y - p1.y), p1.z + f * (to.z - p1.z), {}};
    for (int c = 0; c < 5; ++c) q.d[c] = p1.d[c] + f * (to.d[c] - p1.d[c]);
    return q;
  };
  const P q2 = toward(p2), q3 = toward(p3);
  auto beyond = [&](const P& u, const P& v) {
    const float s = static_cast<float>((x - u.x) * (v.y - u.y) - (y - u.y) * (v.x - u.x));
    return s > 0;
  };
  auto trowel = [&](const P& a, const P& b, const P& c) {
    const double tx[3] = {a.x, b.x, c.x}, ty[3] = {a.y, b.y, c.y}, tz[3] = {a.z, b.z, c.z};
    double tpd[15];
    for (int k = 0; k < 5; ++k) {
      tpd[k] = a.d[k];
      tpd[5 + k] = b.d[k];
      tpd[10 + k] = c.d[k];
    }
    TROWEL(x, y, tx, ty, tz, tpd, xo, yo, zo, pdo);
    found = 0;
  };
  const double l2 = (p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y);
  const double l3 = (p3.x - p1.x) * (p3.x - p1.x) + (p3.y - p1.y) * (p3.y - p1.y);
  if (l3 >= l2) {
    if (beyond(q3, p2)) return trowel(p2, p3, q3);
    if (beyond(q3, q2)) return trowel(q3, q2, p2);
  } else {
    if (beyond(p3, q2)) return trowel(p3, q2, p2);
    if (beyond(q3, q2)) return trowel(q2, p3, q3);
  }
  found = 1;
  zc = LINXYZ(p1.x, p1.y, p1.z, q2.x, q2.y, q2.z, q3.x, q3.y, q3.z, x, y);
}

void IDTIP(const double& x, const double& y, const double (&xv)[3], const double (&yv)[3], const double (&zv)[3],
           const double (&pd)[15], const int& force, double& z) {
  auto& p = idpi.p;
  enum : std::size_t {
    p00,
    p10,
    p20,
    p30,
    p40,
    p50,
    p01,
    p11,
    p21,
    p31,
    p41,
    p02,
    p12,
    p22,
    p32,
    p03,
    p13,
    p23,
    p04,
    p14,
    p05
  };
  if (lstri.current != lstri.last || force != 0) {
    lstri.last = lstri.current;
    idpi.x0 = xv[0];
    idpi.y0 = yv[0];
    const double a = xv[1] - xv[0], b = xv[2] - xv[0], c = yv[1] - yv[0], d = yv[2] - yv[0];
    const double delta = a * d - b * c;
    idpi.ap = d / delta;
    idpi.bp = -b / delta;
    idpi.cp = -c / delta;
    idpi.dp = a / delta;
    double zu[3], zv2[3], zuu[3], zuv[3], zvv[3];
    for (int k = 0; k < 3; ++k) {
      const double zx = pd[5 * k], zy = pd[5 * k + 1], zxx = pd[5 * k + 2], zxy = pd[5 * k + 3], zyy = pd[5 * k + 4];
      zu[k] = a * zx + c * zy;
      zv2[k] = b * zx + d * zy;
      zuu[k] = a * a * zxx + 2 * a * c * zxy + c * c * zyy;
      zuv[k] = a * b * zxx + (a * d + b * c) * zxy + c * d * zyy;
      zvv[k] = b * b * zxx + 2 * b * d * zxy + d * d * zyy;
    }
    p[p00] = zv[0];
    p[p10] = zu[0];
    p[p01] = zv2[0];
    p[p20] = zuu[0] / 2;
    p[p11] = zuv[0];
    p[p02] = zvv[0] / 2;
    double h1 = zv[1] - p[p00] - p[p10] - p[p20];
    double h2 = zu[1] - p[p10] - zuu[0];
    double h3 = zuu[1] - zuu[0];
    p[p30] = 10 * h1 - 4 * h2 + h3 / 2;
    p[p40] = -15 * h1 + 7 * h2 - h3;
    p[p50] = 6 * h1 - 3 * h2 + h3 / 2;
    h1 = zv[2] - p[p00] - p[p01] - p[p02];
    h2 = zv2[2] - p[p01] - zvv[0];
    h3 = zvv[2] - zvv[0];
    p[p03] = 10 * h1 - 4 * h2 + h3 / 2;
    p[p04] = -15 * h1 + 7 * h2 - h3;
    p[p05] = 6 * h1 - 3 * h2 + h3 / 2;
    const double e = a * b + c * d;
    p[p41] = 5 * e / (a * a + c * c) * p[p50];
    p[p14] = 5 * e / (b * b + d * d) * p[p05];
    h1 = zv2[1] - p[p01] - p[p11] - p[p41];
    h2 = zuv[1] - p[p11] - 4 * p[p41];
    p[p21] = 3 * h1 - h2;
    p[p31] = -2 * h1 + h2;
    h1 = zu[2] - p[p10] - p[p11] - p[p14];
    h2 = zuv[2] - p[p11] - 4 * p[p14];
    p[p12] = 3 * h1 - h2;
    p[p13] = -2 * h1 + h2;
    const double al = idpi.bp * (b - a) - idpi.ap * (d - c);
    const double be = idpi.dp * (b - a) - idpi.cp * (d - c);
    const double g1 = 3 * al - 2 * be, g2 = 3 * be - 2 * al;
    h1 = (4 * al - be) * p[p41] + (4 * be - al) * p[p14] - 5 * (p[p50] * al + p[p05] * be);
    h2 = zvv[1] / 2 - p[p02] - p[p12];
    h3 = zuu[2] / 2 - p[p20] - p[p21];
    p[p22] = (g1 * h2 + g2 * h3 - h1) / (g1 + g2);
    p[p32] = h2 - p[p22];
    p[p23] = h3 - p[p22];
  }
  const double dx = x - idpi.x0, dy = y - idpi.y0;
  const double u = idpi.ap * dx + idpi.bp * dy, v = idpi.cp * dx + idpi.dp * dy;
  const double q0 = p[p00] + v * (p[p01] + v * (p[p02] + v * (p[p03] + v * (p[p04] + v * p[p05]))));
  const double q1 = p[p10] + v * (p[p11] + v * (p[p12] + v * (p[p13] + v * p[p14])));
  const double q2 = p[p20] + v * (p[p21] + v * (p[p22] + v * p[p23]));
  const double q3 = p[p30] + v * (p[p31] + v * p[p32]);
  const double q4 = p[p40] + v * p[p41];
  z = q0 + u * (q1 + u * (q2 + u * (q3 + u * (q4 + u * p[p50]))));
}

double ZLIMIT(const double& x, const double& y, const double& q) {
  const double zp = bccenv.planar;
  const double zs[3] = {bccenv.z1, bccenv.z2, bccenv.z3};
  const double h = (std::max({zs[0], zs[1], zs[2]}) - std::min({zs[0], zs[1], zs[2]})) * 0.5;
  if (!(zp - h <= q && q <= zp + h)) {
    std::int32_t nodes[3] = {0, 0, 0};
    GetTinRecord(nodes, bccenv.triangle);
    double xs[3], ys[3];
    for (int k = 0; k < 3; ++k) GetTinNodeXY(xs[k], ys[k], std::abs(nodes[k]));
    const double ux = xs[1] - xs[0], uy = ys[1] - ys[0], uz = zs[1] - zs[0];
    const double vx = xs[2] - xs[0], vy = ys[2] - ys[0], vz = zs[2] - zs[0];
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double ln = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= ln;
    ny /= ln;
    nz /= ln;
    for (int k = 0; k < 3; ++k) {
      const double wx = x - xs[k], wy = y - ys[k], wz = q - zs[k];
      const double lw = std::sqrt(wx * wx + wy * wy + wz * wz);
      if (std::fabs(nx * wx + ny * wy + nz * wz) > 0.45 * lw) return zp;
    }
  }
  if (q < bccenv.zlow) return bccenv.zlow;
  if (q > bccenv.zhigh) return bccenv.zhigh;
  return q;
}

double LINXYZ(const double& x1, const double& y1, const double& z1, const double& x2, const double& y2,
              const double& z2, const double& x3, const double& y3, const double& z3, const double& x,
              const double& y) {
  if (x == x1 && y == y1) return z1;
  if (x == x2 && y == y2) return z2;
  if (x == x3 && y == y3) return z3;
  if (z1 == z2 && z2 == z3) return z3;
  const double d = (x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1);
  if (d == 0) vm::fatalC("Three corners of the triangle are colinear(LINXYZ)");
  const double d2 = (x3 - x1) * (y - y1) - (y3 - y1) * (x - x1);
  const double d3 = (y2 - y1) * (x - x1) - (x2 - x1) * (y - y1);
  auto weight = [&](double di) {
    if (std::fabs(d) < std::fabs(di) && std::fabs(d / di) <= 1.0e-14)
      vm::fatalC("Three corners of the triangle are colinear(LINXYZ)");
    return di / d;
  };
  const double w2 = weight(d2), w3 = weight(d3);
  return z2 * w2 + z3 * w3 + z1 * (1 - w2 - w3);
}

}  // namespace vok
