// Projecting points, arcs and boxes through the pair, one driver call per
// point, with the axis transformations of both sides; the six-term affines of
// the map windows; the box selection through spatial bins.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "driver/driver.hpp"
#include "gctp/gctp.hpp"
#include "pairdrive.hpp"
#include "plan_run.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"

namespace prj {
namespace {

constexpr int kGeocentric = 49;

// The driver's status texts: the arc table, and the point table, which
// differs from it in one word.
constexpr std::array<std::string_view, 8> kArcTexts{"Illegal input projection",
                                                    "Illegal output projection",
                                                    "Illegal input units",
                                                    "Illegal output units",
                                                    "The input projection and units are incompatible",
                                                    "The output projection and units are incompatible",
                                                    "Illegal input zone",
                                                    "Illegal output zone"};
constexpr std::array<std::string_view, 8> kPointTexts{"Illegal input projection",
                                                      "Illegal output projection",
                                                      "Illegal input units",
                                                      "Illegal output units",
                                                      "The input projection and units are incompatable",
                                                      "The output projection and units are incompatable",
                                                      "Illegal input zone",
                                                      "Illegal output zone"};

bool table_status(int st) { return st >= 1 && st <= 8; }

[[gnu::always_inline]] inline void apply(const std::array<double, 6>& c, CPair in, Pair out) {
  const double x = in[0], y = in[1];
  out[0] = c[0] * x + c[1] * y + c[2];
  out[1] = c[3] * x + c[4] * y + c[5];
}

}  // namespace

// One point from the source side to the target side through the driver.
// The pair's constants are worked out on the first point and kept while the
// shared record still describes the same pair; any change (including a
// routine initialised elsewhere) sends the next point through GTRNZ0 again.
namespace {
detail::DriverPlan& driver_plan() {
  static detail::DriverPlan plan;
  return plan;
}

// Whether the kept plan describes the pair of the shared record now.
bool plan_current(const Prjcmn& c) {
  const std::size_t s = c.Flip == 2 ? 2 : 1;
  const std::size_t t = s == 1 ? 2 : 1;
  return detail::plan_holds(driver_plan(), c.Sys[s], c.Zone[s], c.Pparm[s], c.Iunit[s], c.Runit[s], c.Sphere[s],
                            c.Sys[t], c.Zone[t], c.Pparm[t], c.Iunit[t], c.Runit[t], c.Sphere[t], c.Idat[s], c.Idat[t],
                            c.Dirty[1], c.Dirty[2], gctp::record_generation());
}

void drive_pair(Prjcmn& c, CPair in, Pair out, int& status) {
  using namespace detail;
  DriverPlan& plan = driver_plan();
  const std::size_t s = c.Flip == 2 ? 2 : 1;
  const std::size_t t = s == 1 ? 2 : 1;
  if (plan_current(c)) {
    run_plan(plan, c.Cenmer, in, out, status);
    return;
  }
  GTRNZ0(in, c.Sys[s], c.Zone[s], c.Pparm[s], c.Iunit[s], c.Runit[s], c.Sphere[s], out, c.Sys[t], c.Zone[t], c.Pparm[t],
         c.Iunit[t], c.Runit[t], c.Sphere[t], c.Idat[s], c.Idat[t], status);
  if (status == 0)
    plan_driver(plan, c.Sys[s], c.Zone[s], c.Pparm[s], c.Iunit[s], c.Runit[s], c.Sphere[s], c.Sys[t], c.Zone[t],
                c.Pparm[t], c.Iunit[t], c.Runit[t], c.Sphere[t], c.Idat[s], c.Idat[t]);
  else plan.valid = false;
}

// The axis transformation of one end (mode 1 into the driver, 2 out of it).
[[gnu::always_inline]] inline void affine(const Prjcmn& c, int mode, CPair in, Pair out) {
  if (c.Flip == 2) apply(mode == 1 ? c.Affinv[2] : c.Affinv[1], in, out);
  else apply(mode == 1 ? c.Affine[1] : c.Affine[2], in, out);
}
}  // namespace

void detail::drive(CPair in, Pair out, int& status) { drive_pair(prjcmn, in, out, status); }

const char* detail::arc_status_text(int status) {
  return table_status(status) ? kArcTexts[static_cast<std::size_t>(status - 1)].data() : "";
}

namespace {
using detail::drive;

// The arc routine, telling also which points were projected.
void project_arc(std::span<double> pts, int n, int& npieces, Pieces& pieces, int& status, std::vector<char>* done) {
  Crschk& crs = crschk;
  int first_error = 0;
  int stop_status = 0;
  crs.Crsnow = 0;
  crs.Crsold = 0;
  if (done) done->assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  // The pieces so far; the current one is pieces[np - 1]. A piece left with
  // fewer than two points gives its entry to the next one, so that the
  // caller's 16 entries hold only pieces that are kept.
  int np = 1;
  int start = 1, count = 0;
  bool skipping = false;
  const auto open_piece = [&](int at) {
    if (count >= 2) {
      if (np == kMaxPieces) return false;
      pieces[static_cast<std::size_t>(np - 1)] = {start, count};
      ++np;
    }
    start = at;
    count = 0;
    return true;
  };
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(2 * (i - 1));
    std::span<double, 2> p(pts.data() + k, 2);
    std::array<double, 2> work{}, result{};
    PRJAFF(1, p, work);
    int st = 0;
    drive(work, result, st);
    if (st == 0) {
      if (crs.Crsnow != crs.Crsold) {
        if (!open_piece(i)) {
          vm::MESINT(np);
          vm::NONFTL("ARC crossing the horizon > %1% times, truncating");
          break;
        }
        skipping = false;
      }
      if (skipping) {
        if (!open_piece(i)) break;  // no entry left for the rest of the arc
        skipping = false;
      }
      PRJAFF(2, result, p);
      if (done) (*done)[static_cast<std::size_t>(i - 1)] = 1;
      ++count;
      crs.Crsold = crs.Crsnow;
    } else if (table_status(st)) {
      vm::NONFTL(kArcTexts[static_cast<std::size_t>(st - 1)]);
      stop_status = st;
      break;
    } else {
      if (first_error == 0) first_error = st;
      skipping = true;
    }
  }
  if (count >= 2) {
    pieces[static_cast<std::size_t>(np - 1)] = {start, count};
  } else {
    --np;
  }
  npieces = np;
  if (np == 0) {
    pieces[0][0] = 0;
    pieces[1][0] = 0;
  }
  // A stopped arc is a failure, whatever points were skipped before.
  status = stop_status != 0 ? stop_status : first_error;
}

double& map_setting(int kinfo) {
  static std::array<double, 43> settings{};
  return settings[static_cast<std::size_t>(kinfo)];
}

Binsl22Fn*& binsl22_routine() {
  static Binsl22Fn* fn = nullptr;
  return fn;
}

}  // namespace

void PRJAFF(const int& mode, CPair in, Pair out) { affine(prjcmn, mode, in, out); }

void PRJPNT(Pair point, int& status) {
  Prjcmn& c = prjcmn;
  // A planned pair has no geocentric side: both axis transformations apply.
  if (plan_current(c)) {
    const std::array<double, 6>& in = c.Flip == 2 ? c.Affinv[2] : c.Affine[1];
    const std::array<double, 6>& out = c.Flip == 2 ? c.Affinv[1] : c.Affine[2];
    const double x = point[0], y = point[1];
    double u = 0, v = 0;
    detail::run_plan(driver_plan(), c.Cenmer, in[0] * x + in[1] * y + in[2], in[3] * x + in[4] * y + in[5], u, v,
                     status);
    if (status == 0) {
      point[0] = out[0] * u + out[1] * v + out[2];
      point[1] = out[3] * u + out[4] * v + out[5];
    } else if (table_status(status)) {
      vm::NONFTL(kPointTexts[static_cast<std::size_t>(status - 1)]);
    }
    return;
  }
  std::array<double, 2> work{point[0], point[1]}, result{};
  if (c.Sys[1] != kGeocentric) affine(c, 1, point, work);
  drive_pair(c, work, result, status);
  if (status == 0) {
    if (c.Sys[2] == kGeocentric) {
      point[0] = result[0];
      point[1] = result[1];
    } else {
      affine(c, 2, result, point);
    }
  } else if (table_status(status)) {
    vm::NONFTL(kPointTexts[static_cast<std::size_t>(status - 1)]);
  }
}

void PRJARC(std::span<double> points, const int& n, int& npieces, Pieces& pieces, int& status) {
  project_arc(points, n, npieces, pieces, status, nullptr);
}

void PRJBOX(std::span<double, 4> box, double& ratio, int& status) {
  const double xmin = box[0], ymin = box[1], xmax = box[2], ymax = box[3];
  const double hx = (xmax - xmin) / 2, hy = (ymax - ymin) / 2, qx = hx / 2, qy = hy / 2;
  std::array<double, 32> o{xmin, ymin, xmin,      ymin + qy, xmin,      ymin + hy, xmin,           ymin + qy + hy,
                           xmin, ymax, xmin + qx, ymax,      xmin + hx, ymax,      xmin + qx + hx, ymax,
                           xmax, ymax, xmax,      ymax - qy, xmax,      ymax - hy, xmax,           ymax - hy - qy,
                           xmax, ymin, xmax - qx, ymin,      xmax - hx, ymin,      xmax - hx - qx, ymin};
  int np = 0;
  Pieces pieces{};
  std::vector<char> done;
  project_arc(o, 16, np, pieces, status, &done);
  // Nothing could be projected: the box and the ratio stay as they were.
  if (np == 0) return;
  // The extent of the points that were projected; a point that failed still
  // holds its input coordinates and has no place in it.
  double lx = 9.999e35, ly = 9.999e35, gx = -9.999e35, gy = -9.999e35;
  for (std::size_t i = 0; i < 16; ++i) {
    if (!done[i]) continue;
    const double x = o[2 * i], y = o[2 * i + 1];
    if (x <= lx) lx = x;
    if (y <= ly) ly = y;
    if (x >= gx) gx = x;
    if (y >= gy) gy = y;
  }
  const double rx = (gx - lx) == 0.0 || (xmax - xmin) == 0.0 ? 1.0 : (gx - lx) / (xmax - xmin);
  const double ry = (gy - ly) == 0.0 || (ymax - ymin) == 0.0 ? 1.0 : (gy - ly) / (ymax - ymin);
  ratio = (rx + ry) / 2;
  box[0] = lx;
  box[1] = ly;
  box[2] = gx;
  box[3] = gy;
}

void PRJSCF(std::span<double, 4> box, float& scale) {
  scale = 1.0f;
  if (VALPRJ(1, 1) == -1) return;
  std::array<double, 4> b{std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
                          std::max(box[1], box[3])};
  PRJDIR(2);
  double ratio = 1.0;
  int st = 0;
  PRJBOX(b, ratio, st);
  scale = static_cast<float>(1.0 / ratio);
  PRJDIR(1);
  std::copy(b.begin(), b.end(), box.begin());
}

void TRNPRJ(std::span<double> coords, const int& n, const int& kind, const int& IDIR, int& npieces, Pieces& pieces,
            int& status) {
  status = 0;
  npieces = 1;
  pieces[0] = {1, n};
  const int type = static_cast<int>(VALMAP(5));
  if (!(type <= 0 || type == 2) || VALPRJ(1, 1) == -1) return;
  if (IDIR != 1 && IDIR != 2) {
    vm::NONFTL("BAD IDIR CODE: TRNPRJ");
    return;
  }
  PRJDIR(IDIR);
  if (kind == 1) {
    PRJARC(coords, n, npieces, pieces, status);
  } else if (kind == 2) {
    PRJPNT(std::span<double, 2>(coords.data(), 2), status);
  } else {
    double ratio = 1.0;
    PRJBOX(std::span<double, 4>(coords.data(), 4), ratio, status);
  }
  if (IDIR == 2) PRJDIR(1);
}

void AFFAPP(const std::array<double, 6>& m, const double& x, const double& y, double& xo, double& yo) {
  const double u = m[0] * x + m[2] * y + m[4];
  const double v = m[1] * x + m[3] * y + m[5];
  xo = u;
  yo = v;
}

void AFFSOL(const std::array<double, 6>& m, const double& xp, const double& yp, double& x, double& y, int& status) {
  if (m[0] == 0.0 || m[3] == 0.0) {
    status = 1;
    return;
  }
  const double a = m[1] / m[0];
  const double b = m[3] - m[2] * a;
  if (b == 0.0) {
    status = 1;
    return;
  }
  y = (yp - a * xp + a * m[4] - m[5]) / b;
  x = (xp - m[2] * y - m[4]) / m[0];
}

void AFFNRM(const std::array<double, 6>& m, std::array<double, 6>& out, int& status) {
  const double big = std::max({std::abs(m[0]), std::abs(m[1]), std::abs(m[2]), std::abs(m[3])});
  if (big == 0.0) {
    status = 1;
    return;
  }
  out = {m[0] / big, m[1] / big, m[2] / big, m[3] / big, 0.0, 0.0};
  status = 0;
}

void BINSL2(const std::string& cover, const std::string& cls, const int& kind, const std::array<double, 4>& box,
            int& bitmap, int& selected, int& features) {
  BINSL22(cover, cls, kind, box, bitmap, selected, features);
}

namespace {
ValmapFn*& valmap_routine() {
  static ValmapFn* fn = nullptr;
  return fn;
}
}  // namespace

void set_valmap(ValmapFn* fn) { valmap_routine() = fn; }

double VALMAP(const int& kinfo) {
  if (ValmapFn* fn = valmap_routine()) return fn(kinfo);
  if (kinfo < 1 || kinfo > 42) {
    vm::MESRTN("VALMAP");
    vm::FATAL("BAD KINFO (VALMAP)");
  }
  return map_setting(kinfo);
}

void set_map_setting(int kinfo, double value) {
  if (kinfo >= 1 && kinfo <= 42) map_setting(kinfo) = value;
}

void set_binsl22(Binsl22Fn* fn) { binsl22_routine() = fn; }

void BINSL22(const std::string& cover, const std::string& cls, const int& kind, const std::array<double, 4>& box,
             int& bitmap, int& selected, int& features) {
  if (Binsl22Fn* fn = binsl22_routine()) return fn(cover, cls, kind, box, bitmap, selected, features);
  vm::BITCRE(bitmap);
  selected = 0;
  features = 0;
}

}  // namespace prj
