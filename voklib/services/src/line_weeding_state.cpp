#include "line_weeding_state.hpp"

#include <algorithm>
#include <vector>

#include "vmfeat/geometry.hpp"

namespace vok {

WeedState wedcmn;

void WEDPTS(std::span<double> points, int& n) {
  if (wedcmn.on != 1 || n < 3 || static_cast<std::size_t>(n) * 2 > points.size()) return;
  std::vector<int> kept(static_cast<std::size_t>(n));
  vm::REDUCE(points.data(), n, wedcmn.tolerance, kept.data());
}

}  // namespace vok
