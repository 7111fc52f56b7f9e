// &TYPE [text]: writes one line of output, unquoted, also while messages are
// switched off.
#include "handler_words.hpp"

namespace zep {

void ADTYPE(int& status) {
  status = 0;
  const int st = words::release_line();
  if (st != 0) {
    status = st;
    return;
  }
  ZEPECX();
  const bool info = vm::base::info_enabled(), all = vm::base::all_enabled();
  if (!info || !all) vm::MESON();
  const std::string text = words::rest();
  if (text.empty()) {
    vm::INFORM(" ");
  } else {
    char out[1024];
    int len = 0, ust = 0;
    FUNUNQ(text, static_cast<int>(text.size()), out, len, ust);
    vm::MESCHR(ust == 0 ? std::string_view(out, static_cast<std::size_t>(std::clamp(len, 0, 1024)))
                        : std::string_view(text));
    vm::INFORM("%1%");
  }
  if (!all) vm::MESOFF(1);
  else if (!info) vm::MESOFF(0);
  reader.noflush = 1;
}

}  // namespace zep
