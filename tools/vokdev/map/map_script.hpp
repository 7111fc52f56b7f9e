// What the map scripts' routines share: a feature class named by its cover
// (or layer reference), class code and subclass, read from a script line in
// that order.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"

namespace mapscript {

struct ClassRef {
  std::string name;
  int cls = 0;
  std::string sub;
  explicit ClassRef(gkscript::Call& c) : name(c.text()), cls(c.integer()), sub(c.text()) {}
};

// [X Y ...] as (x, y) pairs, and their number of points.
inline std::vector<double> pairs(gkscript::Call& c) {
  std::vector<double> xy = c.array();
  if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
  return xy;
}
inline int half(const std::vector<double>& xy) { return static_cast<int>(xy.size() / 2); }

}  // namespace mapscript
