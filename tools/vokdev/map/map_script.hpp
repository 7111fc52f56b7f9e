// What the map scripts' routines share: a feature class named by its cover
// (or layer reference), class code and subclass, read from a script line in
// that order.
#pragma once

#include <string>

#include "gk_script.hpp"

namespace mapscript {

struct ClassRef {
  std::string name;
  int cls = 0;
  std::string sub;
  explicit ClassRef(gkscript::Call& c) : name(c.text()), cls(c.integer()), sub(c.text()) {}
};

}  // namespace mapscript
