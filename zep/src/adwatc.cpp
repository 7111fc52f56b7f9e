// &WATCH file [&APPEND] [&COMMANDS] [&COORDINATES], &WATCH &OFF and
// &WATCH &DISPLAY: records messages, commands and points in a watch file.
#include "handler_words.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"

namespace zep {

void ADWATC(int& status) {
  status = 0;
  ZepcmnWords& w = zepcmn.m.w;
  const words::Word first = words::next(128);
  if (first.none()) {
    words::release_line();
    status = words::usage(31);
    return;
  }
  const int kw = first.text[0] == '&' ? words::keyword(first.text, {"&OFF", "&DISPLAY"}, 8) : 0;
  if (kw < 0) {
    words::release_line();
    return;
  }
  if (kw > 0) {
    const bool extra = !words::next().none();
    words::release_line();
    if (extra) {
      status = words::usage(31);
      return;
    }
    if (kw == 2) {
      if (w.watch) {
        vm::MESCHR(vm::CFStr(zepcmn.m.c.watchfile).trimmed());
        ZEPMSG(kMessage, "Watch file is %1%");
      } else {
        ZEPMSG(kMessage, "No watch file is present");
      }
      return;
    }
    int st = 0;
    vm::MESWAT(1, "", st);
    w.watch = 0;
    w.watchcmd = 0;
    w.watchxy = 0;
    w.modified = 1;
    return;
  }
  std::string name = vm::base::lower(vm::base::aname(words::shown(first.text), -17));
  bool append = false, commands = false, coordinates = false;
  for (;;) {
    const words::Word opt = words::next();
    if (opt.none()) break;
    const int k = words::keyword(opt.text, {"&APPEND", "&COMMANDS", "&COORDINATES"}, 12);
    if (k <= 0) {
      words::release_line();
      status = words::usage(31);
      return;
    }
    (k == 1 ? append : k == 2 ? commands : coordinates) = true;
  }
  words::release_line();
  // The name is kept in lower case; the file is the one that exists under
  // it, whatever the case of its folders.
  const std::string path = vm::base::resolve(name);
  int st = 1;
  if (append) vm::MESWAT(3, path, st);
  if (st != 0) vm::MESWAT(2, path, st);
  if (st != 0) {
    w.watch = 0;
    std::memset(zepcmn.m.c.watchfile, ' ', sizeof zepcmn.m.c.watchfile);
    status = words::fail(append ? "Unable to append to watch file %1%" : "Unable to create watch file %1%", name);
    return;
  }
  w.watch = 1;
  vm::FStr(zepcmn.m.c.watchfile).assign(name);
  w.watchcmd = commands ? 1 : 0;
  w.watchxy = coordinates ? 1 : 0;
  w.modified = 1;
}

}  // namespace zep
