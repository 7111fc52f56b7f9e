// The drawing position in drawing units, changing the drawing units of the
// current window and of its class, the linked-canvas flag and the rgl state.
#include <array>
#include <span>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "neighbours.hpp"
#include "vmbase/memchan.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

struct RglCmn {
  std::array<int, 4> channels{};
  int count = 0;
  std::array<int, 3> words{};
};
RglCmn rglcmn;
std::array<int, 5> rgllin{};

void project_point(double& x, double& y, int direction) {
  std::array<double, 2> p{x, y};
  int parts = 0, status = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(p, 1, 2, direction, parts, pieces, status);
  x = p[0];
  y = p[1];
}

// Steps a to f of a unit change for the current window; false when its
// set-up failed.
bool set_up(int units, int& status) {
  Map& m = mapcmn.w[mapcmn.current];
  if (m.image != 0) MAPIMG(m.image);
  vp::TRIDNT(1);
  vp::MODELT();
  if (units == -1) {
    m.clip = {m.limits[0], m.limits[1], m.limits[2], m.limits[3]};
    const Page& p = pgecmn.w[pgecmn.current];
    vp::IGLPGU(p.units_factor);
    vp::TRANSL(p.origin[0], p.origin[1]);
    vp::SCALE(p.scale, p.scale);
    vp::EDGE(static_cast<float>(m.clip[0]), static_cast<float>(m.clip[2]), static_cast<float>(m.clip[1]),
             static_cast<float>(m.clip[3]));
  }
  const int u = units == 0 ? m.previous_units : units;
  if (m.drawing_units != m.previous_units) m.previous_units = m.drawing_units;
  m.drawing_units = u;
  status = 0;
  if (u == 1) PGECHK(status);
  else if (u == 4) GRASET(status);
  else if (u == 2 || u == 3) MAPSET(status);
  if (status != 0) return false;
  if (units == -1) CMAP();
  return true;
}

}  // namespace

void CMOVE(double x, double y) {
  double px = x, py = y;
  project_point(px, py, 1);
  double gx = 0, gy = 0;
  TRNPGE(px, py, gx, gy, 0);
  vp::MOVE(static_cast<float>(gx), static_cast<float>(gy));
  movdrw = {x, y};
}

void CWHERE(double& x, double& y) {
  float wx = 0, wy = 0;
  vp::WHERE(wx, wy);
  x = wx;
  y = wy;
  const int u = static_cast<int>(map_value(5));
  if (u == 1 || u == -1) return;
  if (u == 4) {
    TRNGPH(wx, wy, x, y, 1);
    return;
  }
  TRNMAP(wx, wy, x, y, 1);
  project_point(x, y, 2);
}

void CUNITS(int units, int& status) {
  const int first = cancmn.current;
  auto fail = [&] {
    vp::TRIDNT(1);
    Map& m = mapcmn.w[mapcmn.current];
    m.drawing_units = m.previous_units;
    status = -1;
  };
  if (mapcmn.w[mapcmn.current].drawing_units == -9999 || !set_up(units, status)) return fail();
  const int self = pgecmn.current;
  const int cls = cancmn.cls[self >= 1 && self <= kWindows ? self : 1];
  for (int i = 1; i <= kWindows; ++i) {
    if (i == self || cancmn.cls[i] != cls) continue;
    int st = 0;
    CANKUR(i, st);
    if (!set_up(units, st)) vp::TRIDNT(1);
  }
  int st = 0;
  CANKUR(first, st);
  status = 0;
}

void CANDRW(int flag) {
  if (flag == 0 || flag == 1) cancmn.linked = flag;
}

void RGLINI() {
  rglcmn = RglCmn{};
  rgllin = {};
}

void rgl_end() {
  if (rglcmn.count > 0) {
    for (std::size_t i : {0u, 1u, 3u, 2u}) vm::MEMDEL(rglcmn.channels[i]);
  }
  RGLINI();
}

}  // namespace mc
