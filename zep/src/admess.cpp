// &MESSAGES &ON, &MESSAGES &OFF [&INFO | &ALL], &MESSAGES &POPUP [x y [w h]]:
// which messages appear and where.
#include <vector>

#include "handler_words.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "zep/encoded.hpp"
#include "screen.hpp"

namespace zep {
namespace {

// Messages back on the command line (the base library's MESPOP code 0).
void messages_to_command_line() {
  int st = 0;
  vm::MESPOP(0, 0, 0, 0, 0, st);
}

// Messages on again; ROUTE puts them back on the command line.
void messages_on(bool route) {
  ZepcmnWords& w = zepcmn.m.w;
  if (route) messages_to_command_line();
  if (!w.meson) {
    w.meson = 1;
    w.modified = 1;
    words::pass_message_flags();
  }
  if (w.msgall) {
    vm::MESON();
    w.msgall = 0;
    w.modified = 1;
  }
}

}  // namespace

void ADMESS(int& status) {
  status = 0;
  ZepcmnWords& w = zepcmn.m.w;
  const words::Word k = words::next();
  const int n = k.none() ? 0 : words::keyword(k.text, {"&ON", "&OFF", "&INFO", "&ALL", "&POPUP"}, 6);
  std::vector<std::string> more;
  for (words::Word x = words::next(); !x.none(); x = words::next()) more.push_back(x.text);
  words::release_line();
  if (n == 1 && more.empty()) {
    messages_on(true);
    return;
  }
  if (n == 2 && more.size() <= 1) {
    const int what = more.empty() ? 3 : words::keyword(more[0], {"&ON", "&OFF", "&INFO", "&ALL", "&POPUP"}, 6);
    if (what == 3) {
      if (w.meson || w.msgall) {
        w.meson = 0;
        w.msgall = 0;
        w.modified = 1;
        vm::MESON();
        words::pass_message_flags();
      }
      messages_to_command_line();
      return;
    }
    if (what == 4) {
      if (!w.msgall) {
        vm::MESOFF(1);
        w.msgall = 1;
        w.modified = 1;
      }
      messages_to_command_line();
      return;
    }
  }
  if (n == 5 && (more.empty() || more.size() == 2 || more.size() == 4)) {
    int v[4] = {0, 0, 0, 0};
    bool ok = true;
    for (std::size_t i = 0; i < more.size(); ++i) {
      int st = 0;
      vm::DECINT(more[i], v[i], st);
      ok = ok && st == 0;
    }
    if (ok) {
      int st = 0;
      SMGCHK(v[3], v[2], v[1], v[0], st);
      if (st != 0) {
        ZEPMSG(kError, "bad positioning values");
        status = words::usage(17);
        return;
      }
      if (v[0] == 0 && v[1] == 0) {
        v[0] = VALSMG(3) - 2;
        v[1] = std::min(VALSMG(4) - 2, 78);
      }
      if (!ZEPOKT(status)) return;
      int popped = 0;
      vm::MESPOP(1, v[0], v[1], v[2], v[3], popped);
      if (popped != 0) ZEPMSG(kWarning, "cannot set &MESSAGES &POPUP");
      messages_on(false);
      return;
    }
  }
  status = words::usage(17);
}

}  // namespace zep
