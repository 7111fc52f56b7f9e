// &DALINES n: the number of dialog lines of the screen.
#include "handler_words.hpp"
#include "vmbase/cmdusage.hpp"
#include "zep/encoded.hpp"
#include "zep/smgsys.hpp"

namespace zep {

void ADDALI(int& status) {
  status = 0;
  const words::Word k = words::next();
  const bool extra = !words::next().none();
  words::release_line();
  if (!ZEPOKT(status)) return;
  int n = 0, st = 1;
  if (!k.none() && !extra && k.text.size() <= 10) vm::DECINT(k.text, n, st);
  if (st != 0 || n < 0) {
    status = words::usage(47);
    return;
  }
  SMGDAL(n);
}

}  // namespace zep
