// &DATA command: opens a block of lines that its &END hands to the command
// as its standard input.
#include "handler_words.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/units.hpp"

namespace zep {
namespace {

// Closes and deletes the scratch file of an open block and ends the block.
void drop_block() {
  ZepcmnWords& w = zepcmn.m.w;
  if (w.datunt > 0) {
    vm::base::unit_close(w.datunt);
    vm::LUNGIV(w.datunt);
  }
  w.datunt = 0;
  int st = 0;
  const std::string file(vm::CFStr(zepcmn.m.c.datafile).trimmed());
  if (!file.empty()) vm::ADELET(file, st);
  if (st != 0) ZEPMSG(kError, "Can't delete temporary &DATA file");
  vm::FStr(zepcmn.m.c.datafile).blank();
  w.datdep = 0;
}

}  // namespace

void ADDATA(int& status) {
  status = 0;
  ZepcmnWords& w = zepcmn.m.w;
  words::trace("Executing &DATA directive");
  if (w.datdep != 0) {
    words::release_line();
    ZEPMSG(kError, "Nesting of data blocks is not allowed");
    drop_block();
    status = -1;
    return;
  }
  if (words::rest().empty()) {
    words::release_line();
    status = words::usage(37);
    return;
  }
  words::release_line();
  const std::string command = words::rest();
  // A command that does not fit its field is refused, never cut and run.
  if (command.size() > sizeof zepcmn.m.c.datacmd) {
    ZEPMSG(kError, "&DATA command line too long");
    status = -1;
    return;
  }
  // The scratch file is made exclusively, under a name no one can guess, in
  // the private run directory; its name never becomes part of the command.
  const std::string file = vm::base::scratch_file();
  int unit = 0;
  if (!file.empty() && file.size() <= sizeof zepcmn.m.c.datafile) {
    vm::LUNGET(unit);
    if (unit > 0 && vm::base::unit_open(unit, file, vm::base::UnitMode::Append) != 0) {
      vm::LUNGIV(unit);
      unit = 0;
    }
  }
  if (unit <= 0) {
    int st = 0;
    if (!file.empty()) vm::ADELET(file, st);
    ZEPMSG(kError, "Unable to create temporary &DATA file");
    w.datdep = 0;
    status = -1;
    return;
  }
  vm::FStr(zepcmn.m.c.datacmd).assign(command);
  vm::FStr(zepcmn.m.c.datafile).assign(file);
  w.datunt = unit;
  ZEPDPS();
  blk(kDirtyp) = 37;
  w.datdep = source.depth;
}

}  // namespace zep
