// &DELVAR name ...: deletes variables; a pattern deletes every match.
#include "handler_words.hpp"
#include "zep/symbols.hpp"

namespace zep {

void ADDELV(int& status) {
  status = 0;
  if (words::release_line() != 0) {
    status = -1;
    return;
  }
  words::Word w = words::next();
  if (w.none()) {
    status = words::usage(58);
    return;
  }
  for (; !w.none(); w = words::next()) {
    std::string name = w.text;
    if (name.size() > 32) name.resize(32);
    int st = 0;
    SYMDEL(name, st);
  }
}

}  // namespace zep
