// &RUNWATCH watch-file: replays the commands a watch file recorded.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADRUNW(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  const words::Word file = words::next(128);
  if (file.none() || !words::next().none()) {
    status = words::usage(22);
    return;
  }
  int st = 0;
  SRCWAT(file.text, st);
  if (st != 0) status = words::fail("Unable to run ZEP watch file %1%", file.text);
}

}  // namespace zep
