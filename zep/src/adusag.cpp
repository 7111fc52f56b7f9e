// &USAGE name: the usage of a directive or a function.
#include "handler_words.hpp"
#include "zep/nametab.hpp"

namespace zep {

void ADUSAG(int& status) {
  status = 0;
  const words::Word k = words::next(128);
  const bool extra = !words::next().none();
  words::release_line();
  if (k.none() || extra) {
    status = words::usage(55);
    return;
  }
  const std::string name = words::shown(k.text);
  const int d = dirpos(name);
  if (d < 0) {
    status = words::fail("Ambiguous directive: %1%", name);
    return;
  }
  if (d > 0) {
    ZEPUSG(zepdir.codes[d - 1]);
    vm::MESSET(0);
    return;
  }
  const int f = FUNFND(name);
  if (f < 0) {
    status = words::fail("Ambiguous function  %1%", name);
    return;
  }
  if (f == 0) {
    status = words::fail("%1% does not exist", name);
    return;
  }
  ZEPUSG(f + 100);
  vm::MESSET(0);
}

}  // namespace zep
