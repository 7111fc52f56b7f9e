// &WORKSPACE name: makes a workspace the current one.
#include "handler_words.hpp"
#include "voklib/workspaces.hpp"

namespace zep {

void ADWORK(int& status) {
  status = 0;
  const words::Word name = words::next(128);
  const bool extra = !words::next().none();
  words::release_line();
  if (name.none() || extra) {
    status = words::usage(26);
    return;
  }
  const std::string ws = words::shown(name.text);
  int st = 0;
  vok::WRKSET(ws, st);
  if (st == -2) {
    status = words::fail("Workspace %1% does not exist", ws);
    return;
  }
  status = st;
  zepcmn.m.w.modified = 1;
}

}  // namespace zep
