// &TB: lists the threads and input units with their state.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADTB(int& status) {
  status = 0;
  const bool extra = !words::next().none();
  words::release_line();
  if (extra) {
    status = words::usage(29);
    return;
  }
  SRCTRC();
}

}  // namespace zep
