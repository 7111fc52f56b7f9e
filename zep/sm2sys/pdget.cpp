// The current pulldown record read entry by entry, as the window system's
// menu builder walks a new-format menu.
#include <algorithm>

#include "zep/menus.hpp"
#include "zep/strpool.hpp"
#include "zep/winbridge.hpp"

namespace zep {

void PDHGET(int& index, int& kind, vm::FStr text, int& length, int& state) {
  const int i = std::clamp(index, 1, pdw::kMaxHeaders);
  const int text_word = pdmenu.rec[pdw::kHText + i - 1];
  text.blank();
  length = 0;
  kind = text_word;
  if (text_word > 0) {
    strget(text_word, text, length);
    kind = 0;
  }
  state = pdmenu.rec[pdw::kHState + i - 1];
  ++index;
}

void PDCGET(int& index, int& kind, vm::FStr text, int& length, int& state) {
  const int i = std::clamp(index, 1, pdw::kMaxChoices);
  text.blank();
  length = 0;
  if (pdmenu.rec[pdw::kCText + i - 1] > 0) strget(pdmenu.rec[pdw::kCText + i - 1], text, length);
  const int action = pdmenu.rec[pdw::kCAction + i - 1];
  kind = action > 0 ? 0 : action;
  state = pdmenu.rec[pdw::kCState + i - 1];
  ++index;
}

}  // namespace zep
