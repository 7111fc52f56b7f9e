#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "voklib/vslib.hpp"

namespace vok {

namespace {

// 1 normal, 2 suspended, with what the suspension kept.
struct MessageSwitch {
  int state = 1;
  bool info = true;
  bool all = true;
  bool watching = false;
  std::string watch;
};
MessageSwitch& message_switch() {
  static MessageSwitch s;
  return s;
}

}  // namespace

void MESSAG(const int& flag) {
  MessageSwitch& s = message_switch();
  if (flag == 0 && s.state == 1) {
    s.info = vm::base::info_enabled();
    s.all = vm::base::all_enabled();
    s.watching = vm::meswat_open();
    s.watch = s.watching ? vm::meswat_name() : std::string();
    vm::MESOFF(1);
    int st = 0;
    if (s.watching) vm::MESWAT(1, vm::CFStr(""), st);
    s.state = 2;
  } else if (flag != 0 && s.state == 2) {
    vm::MESON();
    if (!s.all) vm::MESOFF(1);
    else if (!s.info) vm::MESOFF(0);
    int st = 0;
    if (s.watching) vm::MESWAT(3, vm::CFStr(s.watch), st);
    s.state = 1;
  }
}

void messagC(int flag) { MESSAG(flag != 0 ? 1 : 0); }

}  // namespace vok
