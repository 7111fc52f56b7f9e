#include "vplib/symdraw/route_class.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmfeat/geometry.hpp"

namespace vp {

StripMapState sgcmn;

ClassBreaks clacmn;

void SEGCLP(float from, float to, float& cfrom, float& cto) {
  cfrom = static_cast<float>(std::max(sgcmn.low, static_cast<double>(from)));
  cto = static_cast<float>(std::min(sgcmn.high, static_cast<double>(to)));
}

void WEDPTS(std::span<double> xy, int& n) {
  const StripMapState& s = sgcmn;
  if (!s.weed || n < 3 || xy.size() < 2 * static_cast<std::size_t>(n)) return;
  std::vector<int> kept(static_cast<std::size_t>(n));
  int count = n;
  vm::REDUCE(xy.data(), count, s.tolerance, kept.data());
  n = count;
}

void CLAGET(double value, int& cls) {
  const ClassBreaks& c = clacmn;
  if (c.count <= 0) {
    if (value > 2147483647.0) cls = 2147483647;
    else if (value < -2147483647.0) cls = -2147483647;
    else cls = static_cast<int>(value);
    return;
  }
  const int count = std::min(c.count, ClassBreaks::kMax);
  for (int i = 1; i < count; ++i)
    if (c.breaks[i - 1] > value) {
      cls = i;
      return;
    }
  cls = count;
}

void AMIDPT(int n, std::span<const double> xy, int& segment, double& x, double& y) {
  n = std::clamp(n, 0, std::min(500, static_cast<int>(xy.size() / 2)));
  segment = 0;
  if (n == 0) return;
  std::vector<double> length(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i < n; ++i)
    length[i] = length[i - 1] + std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
  const double half = length[n - 1] / 2;
  for (int i = 1; i < n; ++i)
    if (length[i] > half) {
      const double t = (half - length[i - 1]) / (length[i] - length[i - 1]);
      segment = i;
      x = xy[2 * i - 2] + t * (xy[2 * i] - xy[2 * i - 2]);
      y = xy[2 * i - 1] + t * (xy[2 * i + 1] - xy[2 * i - 1]);
      return;
    }
  x = xy[2 * n - 2];
  y = xy[2 * n - 1];
}

double TRNDIS2(double distance, double x, double y) {
  // The map type is the map's drawing units (VALMAP code 5), not the unit
  // code its distances are measured in.
  const mc::Map& m = mc::mapcmn.w[static_cast<std::size_t>(mc::mapcmn.current)];
  const double scale = m.scale_factor != 0 ? m.scale_factor : 1.0;
  if (m.drawing_units == 3) return distance / scale;
  if (m.drawing_units != 2) return distance;
  const double d = distance / scale;
  std::array<double, 2> p{x, y};
  int parts = 0, st = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(p, 1, 2, 1, parts, pieces, st);
  std::array<double, 4> box{p[0] - d / 2, p[1] - d / 2, p[0] + d / 2, p[1] + d / 2};
  float factor = 1.0f;
  prj::PRJSCF(box, factor);
  return factor != 0.0f ? d / factor : d;
}

}  // namespace vp
