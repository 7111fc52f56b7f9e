// &POPUP file [p1 [p2 [p3 [p4]]]]: shows a text file in a popup window.
#include "handler_words.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/zepentry.hpp"
#include "zep/encoded.hpp"

namespace zep {

void ADPOPU(int& status) {
  status = 0;
  if (!ZEPOKT(status)) {
    words::release_line();
    return;
  }
  const words::Word file = words::next(128);
  int p[4] = {0, 0, 0, 0};
  bool ok = !file.none();
  for (int i = 0; ok && i < 5; ++i) {
    const words::Word w = words::next();
    if (w.none()) break;
    int st = 0;
    if (i < 4) vm::DECINT(w.text, p[i], st);
    ok = i < 4 && st == 0;
  }
  words::release_line();
  if (!ok) {
    status = words::usage(59);
    return;
  }
  // The message window takes the first positioning value.
  int st = 0;
  vm::SMGFIL(vm::CFStr(file.text), 0, p[0], st);
  if (st == -1) status = words::fail("Cannot open file %1%", words::shown(file.text));
  else if (st == -2) status = words::fail("Invalid positioning parameters");
}

}  // namespace zep
