#include "vplib/symdraw/graph_limits.hpp"

#include <algorithm>

#include "mapcomp/mapcomp.hpp"
#include "vmbase/msg.hpp"
#include "vplib/mapsys/graph_copy.hpp"

namespace vp {
namespace {

mc::Graph& graph() { return mc::gracmn.w[static_cast<std::size_t>(mc::gracmn.current)]; }

void set_up() {
  int status = 0;
  mc::GRASET(status);
  GRACPY();
}

}  // namespace

void GRALMT(float x1, float y1, float x2, float y2) {
  mc::Graph& g = graph();
  g.limits_mode = 2;
  if (x1 + y1 + x2 + y2 == 0.0f) {
    g.limits_mode = 1;
  } else if (x2 - x1 == 0.0f && y2 - y1 == 0.0f) {
    vm::NONFTL(" Zero area for GRAPHLIMITS");
    return;
  }
  g.limits = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  set_up();
}

void GRACLP(int flag) {
  graph().clipping = flag;
  set_up();
}

void GRAXTN(double x1, double y1, double x2, double y2) {
  mc::Graph& g = graph();
  g.extent = {x1, y1, x2, y2};
  g.messages = 0;
  set_up();
}

double VALGRA(int code) {
  const mc::Graph& g = graph();
  if (code == 1) return g.x_scale;
  if (code == 2) return g.y_scale;
  if (code >= 3 && code <= 6) return g.extent[static_cast<std::size_t>(code - 3)];
  if (code >= 7 && code <= 10) return g.limits[static_cast<std::size_t>(code - 7)];
  if (code == 11) return g.clipping != 0 ? 1.0 : 0.0;
  vm::FATAL("BAD KINFO (VALGRA)");
}

}  // namespace vp
