// &LISTCHAR: shows the seven special-character settings.
#include "handler_words.hpp"
#include "zep/lifecycle.hpp"

namespace zep {

void ADLSTC(int& status) {
  status = 0;
  const bool extra = !words::next().none();
  words::release_line();
  if (extra) {
    status = words::usage(49);
    return;
  }
  ZEPENV(0, "", 0, "", 0);
}

}  // namespace zep
