// &RUN file [argument ...]: starts a macro file as the current input source
// with its arguments.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADRUN(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  ZEPECX();
  const words::Word file = words::next(128);
  if (file.none()) {
    status = words::usage(21);
    return;
  }
  std::string args = words::rest();
  if (args.empty()) args = " ";
  int st = 0;
  SRCFIL(file.text, args, st);
  if (st != 0) status = words::fail("Unable to run file %1%", file.text);
}

}  // namespace zep
