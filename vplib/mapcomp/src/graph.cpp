// The graph transformation of the current window, a map tied to the
// georeferenced image of the image processor.
#include <algorithm>
#include <cmath>

#include "mapcomp/mapcomp.hpp"
#include "neighbours.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "voklib/addons.hpp"

namespace mc {

void GRASET(int& status) {
  if (static_cast<int>(vp::VALOF(1)) < 3) {
    status = -1;
    return;
  }
  PGECHK(status);
  if (status != 0) {
    vm::NONFTL("The Page transformation is in error");
    return;
  }
  Graph& g = gracmn.w[gracmn.current];
  Box& e = g.extent;
  if (e[0] >= kUndefined && e[1] >= kUndefined && e[2] <= -kUndefined && e[3] <= -kUndefined) {
    if (g.messages == 0) vm::WARN("WARNING the Graph extent is not defined");
    g.messages = 1;
    status = -1;
    return;
  }
  const float pw = page_value(2), ph = page_value(3);
  if (g.limits_mode == 1) g.limits = {0.0f, 0.0f, pw, ph};
  if (e[2] - e[0] == 0.0) {
    const double d = std::max(0.05 * e[0], 1.0);
    e[0] -= d;
    e[2] += d;
  }
  if (e[3] - e[1] == 0.0) {
    const double d = std::max(0.05 * e[1], 1.0);
    e[1] -= d;
    e[3] += d;
  }
  BoxF& l = g.limits;
  if (l[0] < 0.0f || l[2] > pw || l[1] < 0.0f || l[3] > ph) {
    vm::WARN("WARNING graph limits exceeds pagesize, clipping graph limits to pagesize");
    l = {std::max(l[0], 0.0f), std::max(l[1], 0.0f), std::min(l[2], pw), std::min(l[3], ph)};
  }
  const double w = e[2] - e[0], h = e[3] - e[1];
  const double lw = static_cast<double>(l[2]) - l[0], lh = static_cast<double>(l[3]) - l[1];
  if (std::fabs(lw) == 0.0 || std::fabs(lh) == 0.0) {
    vm::NONFTL(" Error in GRAPHLIMITS (zero area) ");
  } else {
    g.x_scale = 1.0 / (w / lw);
    g.y_scale = 1.0 / (h / lh);
  }
  g.offset = {l[0] - g.x_scale * e[0], l[1] - g.y_scale * e[1]};
  CMAP();
  status = 0;
}

void TRNGPH(double x, double y, double& gx, double& gy, int mode) {
  gx = x;
  gy = y;
  const int u = static_cast<int>(map_value(5));
  const Graph& g = gracmn.w[gracmn.current];
  double px = x, py = y;
  if (mode == 2 || (mode == 0 && (u == 2 || u == 3))) {
    const Matrix& f = trncmn.forward[trncmn.current];
    px = f[0] * x + f[2] * y + f[4];
    py = f[1] * x + f[3] * y + f[5];
  } else if (!(mode == 1 || (mode == 0 && u == 1))) {
    return;
  }
  gx = (px - g.offset[0]) / g.x_scale;
  gy = (py - g.offset[1]) / g.y_scale;
}

void MAPIMG(int flag) {
  Map& m = mapcmn.w[mapcmn.current];
  m.image = flag;
  if (flag == 0) return MAPCPY();
  if (static_cast<int>(vp::VALOF(1)) != 400) {
    vm::NONFTL("Display is not set to image processor");
    m.image = 0;
    return MAPCPY();
  }
  // An image processor that answers nothing has no image.
  int geo = -1;
  std::array<int, 3> words{};
  vok::IMPGEO(geo, words);
  if (geo <= 0) {
    vm::WARN(geo == -1 ? "No image on image processor" : "Image is not geo-referenced");
    return MAPCPY();
  }
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  vok::IMPBOX(x1, y1, x2, y2);
  int status = 0;
  PGECHK(status);
  if (status != 0) {
    vm::NONFTL("The page transformation is in error.");
    return;
  }
  m.extent = {x1, y1, x2, y2};
  m.given_anchor = {x1, y1};
  m.given_page_anchor = {0.0f, 0.0f};
  m.anchor_code = 0;
  m.page_anchor_code = 0;
  switch (m.units_code) {
    case 1: m.units_factor = 1.0f; break;
    case 2: m.units_factor = 2.54f; break;
    case 3: m.units_factor = 0.083333f; break;
    case 4: m.units_factor = 0.0254f; break;
    default: break;
  }
  if (!(m.units_factor > 0.0)) {
    vm::NONFTL("The map units factor must be greater than 0.0.");
    return;
  }
  m.scale_factor = 1.0 / std::max((x2 - x1) / page_value(2), (y2 - y1) / page_value(3));
  m.scale = page_value(4) / m.units_factor / m.scale_factor;
  m.scale_mode = 2;
  MAPCPY();
}

}  // namespace mc
