// &TERMINAL type [&CURSOR | &TABLET | &MOUSE | &KEYPAD]: sets the terminal
// type and its graphic input device.
#include "handler_words.hpp"
#include "vmbase/text.hpp"

namespace zep {
namespace {

// The screen-menu device: the only type it knows is 9999, and the window
// system that type needs cannot be started in this program.
int set_device(const std::string& type) { return type == "9999" ? -12 : -1; }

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
  }
}

}  // namespace zep
