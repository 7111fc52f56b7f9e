// Line symbols:
//   vokdev sym interval PATTERN INTERVAL TOLERANCE X Y X Y ...
// fits the pattern interval to the line as the line-symbol drawers do and
// prints "interval V" and "periods P" (the line's length in pattern periods).
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/symbols/pattern.hpp"

namespace {

bool real_of(const std::string& s, double& v) {
  try {
    std::size_t used = 0;
    v = std::stod(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

int sym_interval(const std::vector<std::string>& args) {
  if (args.size() < 7 || (args.size() - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: vokdev sym interval PATTERN INTERVAL TOLERANCE X Y X Y ...\n");
    return 1;
  }
  double interval = 0, tolerance = 0;
  std::vector<double> xy(args.size() - 3);
  bool ok = real_of(args[1], interval) && real_of(args[2], tolerance);
  for (std::size_t i = 3; i < args.size() && ok; ++i) ok = real_of(args[i], xy[i - 3]);
  if (!ok) {
    std::fprintf(stderr, "vokdev sym interval: not a number among the arguments\n");
    return 1;
  }
  vp::Dlscmn pattern;
  vp::set_pattern(pattern, args[0]);
  const int n = static_cast<int>(xy.size() / 2);
  vp::INTADJ(interval, pattern.total, tolerance, n, xy);
  double length = 0;
  for (int i = 1; i < n; ++i) length += std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
  std::printf("interval %.6f\n", interval);
  const double period = interval * pattern.total;
  if (period > 0) std::printf("periods %.6f\n", length / period);
  return 0;
}

int sym(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "interval") return sym_interval({args.begin() + 1, args.end()});
  std::fprintf(stderr, "usage: vokdev sym interval PATTERN INTERVAL TOLERANCE X Y X Y ...\n");
  return 1;
}

}  // namespace

VOKDEV_COMMAND("sym", sym, "interval PATTERN INTERVAL TOLERANCE X Y X Y ...");
