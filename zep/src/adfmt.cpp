// &FORMAT decimals: the number of decimal places of numbers in messages.
#include "handler_words.hpp"
#include "vmbase/cmdusage.hpp"

namespace zep {

void ADFMT(int& status) {
  status = 0;
  const words::Word k = words::next();
  words::release_line();
  int n = 0, st = 1;
  if (!k.none() && k.text.size() <= 10) vm::DECINT(k.text, n, st);
  if (st != 0) {
    status = words::usage(51);
    return;
  }
  vm::MESNDC(n);
}

}  // namespace zep
