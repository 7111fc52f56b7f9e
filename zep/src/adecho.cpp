// &ECHO &OFF | &ON | &BRIEF [variable]: sets the echo of executed lines; the
// variable receives the previous state's keyword.
#include "handler_words.hpp"
#include "zep/symbols.hpp"

namespace zep {

void ADECHO(int& status) {
  status = 0;
  static constexpr const char* kStates[] = {"&OFF", "&ON", "&BRIEF"};
  const words::Word k = words::next();
  const int n = k.none() ? 0 : words::keyword(k.text, {"&OFF", "&ON", "&BRIEF"}, 6);
  if (n < 1) {
    words::release_line();
    status = words::usage(6);
    return;
  }
  const words::Word var = words::next(kNameMax);
  ZepcmnWords& w = zepcmn.m.w;
  if (!var.none()) {
    if (words::is_quoted(var.text)) {
      const std::string shown = words::shown(var.text);
      words::release_line();
      status = words::fail("Invalid variable name:  %1%", shown);
      return;
    }
    const int old = std::clamp<int>(w.echo, 1, 3);
    const std::string_view prev = kStates[old - 1];
    if (SYMSET(var.text, prev, static_cast<int>(prev.size())) != 0) {
      words::release_line();
      status = -1;
      return;
    }
  }
  words::release_line();
  if (w.echo != n) {
    w.echo = n;
    w.modified = 1;
  }
  ZEPECX();
}

}  // namespace zep
