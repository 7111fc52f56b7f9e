// &MENU file [kind] [options]: makes a menu file the input source of the
// current thread.
#include "handler_words.hpp"
#include "zep/sources.hpp"
#include "threads.hpp"

namespace zep {

void ADMENU(int& status) {
  status = 0;
  const words::Word file = words::next(128);
  words::release_line();
  if (file.none()) {
    status = words::usage(38);
  } else {
    const std::string given = words::shown(file.text);
    char found[128];
    SRCFND(found, given, 2);
    const std::string path(vm::CFStr(found).trimmed());
    // The menu files can be found, but the menus that read them are not in
    // the program yet: no menu file opens.
    if (path.empty()) status = words::fail("Menu file %1% does not exist", given);
    else status = words::fail("Cannot open menu file %1%", path);
  }
  if (source.depth < 1) THRABO();
}

}  // namespace zep
