// &STOP [message]: ends every running file, watch file and routine; input
// returns to the terminal thread.
#include "handler_words.hpp"
#include "zep/lifecycle.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADSTOP(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const std::string text = words::rest();
  if (!text.empty()) {
    char out[1024];
    int len = 0, st = 0;
    FUNUNQ(text, static_cast<int>(text.size()), out, len, st);
    vm::MESCHR(st == 0 ? std::string_view(out, static_cast<std::size_t>(std::clamp(len, 0, 1024)))
                       : std::string_view(text));
    vm::INFORM("%1%");
  }
  SRCSTP();
}

}  // namespace zep
