// The lattice layer of the surface session: a lattice opened through its
// window, and bilinear values in the cell that holds a point, with the rules
// for corners without value.
#include <cmath>

#include "vmbase/msg.hpp"
#include "vmgridio/lattice.hpp"
#include "vmgridio/nodata.hpp"
#include "surface_interp.hpp"
#include "surface_records.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

ZInLat zinlat;

namespace {

constexpr int kMaxColumns = 20000;

// Linear interpolation between P (at 0) and Q (at len) at t, when both have
// a value; otherwise the one with a value when the point is farther than
// `half` from the other, else no value.
double line_value(double p, double q, double t, double len, double half, double nd) {
  if (p != nd && q != nd) return p + (q - p) * (t / len);
  if (p == nd && q == nd) return nd;
  if (p == nd) return t > half ? q : nd;
  return len - t > half ? p : nd;
}

double trunc_d(double v) { return std::trunc(v); }

}  // namespace

void ZLAINI(vm::CFStr name, const int& /*method*/, int& status) {
  status = 0;
  vm::FLTNDT(ZNODAT);
  vm::LATNDF();
  int channel = 0;
  const int length = 128;
  vm::LATOPR(name, length, channel, zinter.ncols, status);
  if (status != 0) {
    vm::MESCHR(name);
    vm::warnC("Unable to open lattice %1% (ZLAINI).");
    status = -1;
    return;
  }
  zinter.channel = channel;
  double x0 = 0, y0 = 0, cx = 0, cy = 0;
  vm::LATHDR(channel, zinter.ncols, zinter.nrows, x0, y0, cx, cy, zinter.zmin, zinter.zmax);
  zinter.xmin = x0;
  zinter.ymin = y0;
  zinter.cellx = cx;
  zinter.celly = cy;
  if (zinter.ncols > kMaxColumns) {
    vm::MESINT(zinter.ncols);
    vm::MESINT(kMaxColumns);
    vm::warnC("Lattice size %1% exceeds workspace of %2% (ZLAINI).");
    status = -2;
    // The load has failed: the lattice is not kept open.
    int st = 0;
    vm::LATCLS(channel, st);
    return;
  }
  zinter.xmax = (zinter.ncols - 1) * cx + x0;
  zinter.ymax = (zinter.nrows - 1) * cy + y0;
  zinlat.halfx = static_cast<float>(cx / 2);
  zinlat.halfy = static_cast<float>(cy / 2);
  zinlat.nodata = ZNODAT;
  zinlat.wxmin = zinter.xmin;
  zinlat.wymin = zinter.ymin;
  zinlat.wxmax = zinter.xmax;
  zinlat.wymax = zinter.ymax;
  zinlat.rows = zinter.nrows;
  zinlat.cols = zinter.ncols;
}

void ZLAWIN(double (&box)[4]) {
  zinlat.nodata = ZNODAT;
  const double lx0 = zinter.xmin, ly0 = zinter.ymin, lx1 = zinter.xmax, ly1 = zinter.ymax;
  const double cx = zinter.cellx, cy = zinter.celly;
  auto whole = [&] {
    box[0] = lx0;
    box[1] = ly0;
    box[2] = lx1;
    box[3] = ly1;
  };
  if (box[0] == zinlat.nodata) {
    whole();
  } else {
    box[0] = std::max(box[0], lx0);
    box[1] = std::max(box[1], ly0);
    box[2] = std::min(box[2], lx1);
    box[3] = std::min(box[3], ly1);
    if (box[0] >= box[2] || box[1] >= box[3]) whole();
    box[0] = cx * trunc_d((box[0] - lx0) / cx) + lx0;
    box[1] = cy * trunc_d((box[1] - ly0) / cy) + ly0;
    box[2] = lx1 - cx * trunc_d((lx1 - box[2]) / cx);
    box[3] = ly1 - cy * trunc_d((ly1 - box[3]) / cy);
  }
  int rows = 0, cols = 0, status = 0;
  double set[4] = {0, 0, 0, 0};
  vm::LATWIN(zinter.channel, box, rows, cols, set, status);
  if (status != 0) {
    vm::nonftlC("Unable to set Window (ZLAWIN)");
    return;
  }
  zinlat.rows = rows;
  zinlat.cols = cols;
  zinlat.wxmin = set[0];
  zinlat.wymin = set[1];
  zinlat.wxmax = set[2];
  zinlat.wymax = set[3];
}

float ZLAINT(const double& x, const double& y) {
  const double nd = zinlat.nodata;
  const double wx0 = zinlat.wxmin, wy0 = zinlat.wymin, wx1 = zinlat.wxmax, wy1 = zinlat.wymax;
  if (!(x >= wx0 && x <= wx1 && y >= wy0 && y <= wy1)) return static_cast<float>(nd);
  const double cx = zinter.cellx, cy = zinter.celly;
  const double hx = zinlat.halfx, hy = zinlat.halfy;
  const int nr = zinlat.rows, nc = zinlat.cols;
  int c = static_cast<int>(trunc_d((x - wx0) / cx + 1));
  int r = static_cast<int>(trunc_d((wy1 - y) / cy + 1));
  // A point on the last column or row line belongs to the cell before it.
  c = std::min(c, nc);
  r = std::min(r, nr);
  auto get = [&](int col, int row) {
    float v = 0;
    vm::LATGET(zinter.channel, col, row, v);
    return static_cast<double>(v);
  };
  const double a = get(c, r);
  const double b = r == nr ? a : get(c, r + 1);
  const double u = c == nc ? a : get(c + 1, r);
  const double d = (r == nr || c == nc) ? b : get(c + 1, r + 1);
  const double xL = wx0 + (c - 1) * cx, xR = xL + cx;
  const double yB = wy1 - r * cy, yT = yB + cy;
  const double p = x - xL, q = y - yB;
  double result = nd;
  if (p == 0) {
    result = q == 0 ? b : q == cy ? a : line_value(b, a, q, cy, hy, nd);
  } else if (p == cx) {
    result = q == 0 ? d : q == cy ? u : line_value(d, u, q, cy, hy, nd);
  } else if (q == 0) {
    result = line_value(b, d, p, cx, hx, nd);
  } else if (q == cy) {
    result = line_value(a, u, p, cx, hx, nd);
  } else {
    // Left and right column lines at Y.
    auto column_value = [&](double upper, double lower, double dxFar) {
      // dxFar: the distance of the point from this column line.
      if (upper != nd && lower != nd)
        return static_cast<double>(static_cast<float>(lower + (upper - lower) * (q / cy)));
      if (upper == nd && lower == nd) return nd;
      if (lower == nd) return (dxFar > hx || q > hy) ? upper : nd;
      return (dxFar > hx || yT - y > hy) ? lower : nd;
    };
    const double left = column_value(a, b, x - xL);
    const double right = column_value(u, d, xR - x);
    if (left != nd && right != nd) {
      result = left + (right - left) * (p / cx);
    } else if (left == nd && right == nd) {
      result = nd;
    } else if (left == nd) {
      result = p > hx ? right : nd;
    } else {
      result = xR - x > hx ? left : nd;
    }
  }
  return static_cast<float>(result);
}

void ZLAEND() {
  int status = 0;
  vm::LATCLS(zinter.channel, status);
}

void SPACNG(const int& n, const double& xmin, const double& ymin, const double& xmax, const double& ymax, int& ncols,
            int& nrows, double& cell) {
  if (n > kMaxColumns) {
    vm::MESINT(n);
    vm::MESINT(kMaxColumns);
    vm::fatalC("Resolution requested %1% exceeds maximum lattice size of %2% (SPACNG).");
  }
  const double w = xmax - xmin, h = ymax - ymin;
  if (h == w) {
    cell = w / (n - 1);
    ncols = nrows = n;
  } else if (h < w) {
    cell = w / (n - 1);
    ncols = n;
    nrows = static_cast<int>(trunc_d(h / cell + 1.5));
  } else {
    cell = h / (n - 1);
    nrows = n;
    ncols = static_cast<int>(trunc_d(w / cell + 1.5));
  }
}

}  // namespace vok
