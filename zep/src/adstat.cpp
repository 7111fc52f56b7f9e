// &STATION name [argument ...]: runs a station file and remembers its name.
#include "handler_words.hpp"
#include "zep/sources.hpp"

namespace zep {

void ADSTAT(int& status) {
  status = 0;
  const words::Word name = words::next(128);
  if (name.none()) {
    words::release_line();
    status = words::usage(52);
    return;
  }
  words::release_line();
  std::string args = words::rest();
  if (args.empty()) args = " ";
  const std::string station = words::shown(name.text);
  int st = 0;
  SRCSTA(station, args, st);
  if (st != 0) {
    status = words::fail("Station %1% does not exist", station);
    return;
  }
  vm::FStr(zepcmn.m.c.station).assign(station);
}

}  // namespace zep
