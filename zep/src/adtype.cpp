// &TYPE [text]: writes one line of output, unquoted, also while messages are
// switched off.
#include "handler_words.hpp"
#include "vmbase/zepaids.hpp"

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
    vm::MERZEP("", 0);
  } else {
    char out[1024];
    int len = 0, ust = 0;
    FUNUNQ(text, static_cast<int>(text.size()), out, len, ust);
    if (ust == 0) vm::MERZEP(vm::CFStr(out, std::clamp(len, 0, 1024)), 0);
    else vm::MERZEP(text, 0);
  }
  if (!all) vm::MESOFF(1);
  else if (!info) vm::MESOFF(0);
  reader.noflush = 1;
}

}  // namespace zep
