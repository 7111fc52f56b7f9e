// &FULLSCREEN &OFF | &ON | &NOPAGING, &FULLSCREEN &POPUP [x y [w h]]: the
// screen mode of the command line's output.
#include <vector>

#include "handler_words.hpp"
#include "vmbase/cmdusage.hpp"
#include "zep/encoded.hpp"
#include "screen.hpp"

namespace zep {

void ADFULL(int& status) {
  status = 0;
  const words::Word k = words::next();
  const int n = k.none() ? 0 : words::keyword(k.text, {"&OFF", "&ON", "&POPUP", "&NOPAGING"}, 10);
  std::vector<std::string> more;
  for (words::Word x = words::next(); !x.none(); x = words::next()) more.push_back(x.text);
  words::release_line();
  const bool counts = n == 3 ? (more.empty() || more.size() == 2 || more.size() == 4) : more.empty();
  if (n < 1 || !counts) {
    status = words::usage(48);
    return;
  }
  if (n == 3) {
    int v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < more.size(); ++i) {
      int st = 0;
      vm::DECINT(more[i], v[i], st);
      if (st != 0) {
        status = words::usage(48);
        return;
      }
    }
    int st = 0;
    SMGCHK(v[3], v[2], v[1], v[0], st);
    if (st != 0) {
      ZEPMSG(kError, "bad positioning values");
      status = words::usage(48);
      return;
    }
  }
  if ((n == 2 || n == 3) && !ZEPOKT(status)) return;
  // Without a screen the report output pages on its own: only the modes that
  // need none (off and no paging) can be set.
  if (n == 2 || n == 3) {
    vm::MESCHR(std::string_view(n == 2 ? "&ON" : "&POPUP"));
    ZEPMSG(kWarning, "cannot set &FULLSCREEN %1%");
    return;
  }
  zepcmn.m.w.fullsc = n - 1;
}

}  // namespace zep
