// &TERMINAL type [&CURSOR | &TABLET | &MOUSE | &KEYPAD]: sets the terminal
// type and its graphic input device.
#include <algorithm>

#include "handler_words.hpp"
#include "vmbase/text.hpp"
#include "zep/smgsys.hpp"

namespace zep {
namespace {

// The screen-menu device: the only type it knows is 9999, the screen.
int set_device(const std::string& type) {
  int st = 0;
  SMGDEV(type, st);
  return st;
}

// The graphic input device: the one asked for, else the first of the four
// that the screen takes.
void choose_input_device(int asked) {
  static const char* const kDevices[] = {"&CURSOR", "&TABLET", "&MOUSE", "&KEYPAD"};
  int device = asked, st = 0;
  if (asked > 0) {
    SMGGIN(device, st);
    if (st == 0) return;
    words::fail("Terminal does not support device %1%", kDevices[asked - 1], kWarning);
  }
  for (int d = 1; d <= 4; ++d) {
    device = d;
    st = 0;
    SMGGIN(device, st);
    if (st != 0) continue;
    if (asked > 0) words::fail("Using device %1% instead", kDevices[std::clamp(device, 1, 4) - 1], kWarning);
    return;
  }
}

}  // namespace

void ADTERM(int& status) {
  status = 0;
  const words::Word type = words::next(128);
  const words::Word device = words::next();
  const bool extra = !words::next().none();
  words::release_line();
  const int dev = device.none() ? 0 : words::keyword(device.text, {"&CURSOR", "&TABLET", "&MOUSE", "&KEYPAD"}, 9);
  if (type.none() || dev < 0 || (!device.none() && dev == 0) || extra) {
    status = words::usage(39);
    return;
  }
  const std::string name = vm::base::upper(words::shown(type.text));
  const int st = set_device(name);
  if (st != 0) {
    zepcmn.m.w.termset = 0;
    if (st == -1) status = words::fail("Unknown terminal type %1%", name);
    else if (st == -2) status = words::fail("Error reading terminal configuration file for terminal %1%", name);
    else if (st == -12) status = words::fail("Unable to initialize workstation %1%", name);
    else status = words::fail("Error initializing terminal");
    return;
  }
  choose_input_device(dev);
  zepcmn.m.w.termset = 1;
  zepcmn.m.w.modified = 1;
}

}  // namespace zep
