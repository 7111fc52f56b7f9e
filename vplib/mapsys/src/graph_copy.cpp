#include "vplib/mapsys/graph_copy.hpp"

#include "mapcomp/mapcomp.hpp"

namespace vp {

void GRACPY() {
  const int c = mc::cancmn.current;
  if (mc::gracmn.current == 0 || c < 1 || c > mc::kWindows) return;
  const int cls = mc::cancmn.cls[static_cast<std::size_t>(c)];
  if (cls == 0 || mc::cancmn.linked == 0) return;
  int status = 0;
  for (int i = 1; i <= mc::kWindows; ++i) {
    if (i == c || mc::cancmn.cls[static_cast<std::size_t>(i)] != cls) continue;
    mc::CANKUR(i, status);
    // The limits, the extent and the three settings; the transformation
    // itself is the window's own, recomputed from them.
    const mc::Graph& from = mc::gracmn.w[static_cast<std::size_t>(c)];
    mc::Graph& to = mc::gracmn.w[static_cast<std::size_t>(i)];
    to.extent = from.extent;
    to.limits = from.limits;
    to.limits_mode = from.limits_mode;
    to.clipping = from.clipping;
    to.messages = from.messages;
    mc::GRASET(status);
    mc::MAPSET(status);
  }
  mc::CANKUR(c, status);
}

}  // namespace vp
