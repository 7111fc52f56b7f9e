// &TTY [command]: the terminal as the input source, or one command handed
// to the terminal's command cache.
#include "handler_words.hpp"
#include "zep/registration.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADTTY(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const std::string command = words::rest();
  if (command.empty()) {
    SRCTTY();
    return;
  }
  ZEPLIN(command);
  if (command[0] != '&') zepcmn.p.tty_push_pending = 1;
}

}  // namespace zep
