#include "vplib/symbols/leaders.hpp"

#include "vplib/symbols/line_symbols.hpp"

namespace vp {

LdrCmn& ldrcmn() {
  static LdrCmn c;
  return c;
}

void LDRLIN(int count, std::span<const double> xy, int& status) {
  status = 0;
  if (count < 2 || xy.size() < static_cast<std::size_t>(2 * count)) return;
  CLINE(count, xy.first(static_cast<std::size_t>(2 * count)), status);
}

}  // namespace vp
