// &LISTFILES: lists the open user files of OPEN, READ and WRITE.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADLSTF(int& status) {
  status = 0;
  const bool extra = !words::next().none();
  words::release_line();
  if (extra) {
    status = words::usage(44);
    return;
  }
  ZEPULS();
}

}  // namespace zep
