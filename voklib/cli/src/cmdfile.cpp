#include "voklib/cmdfile.hpp"

#include <algorithm>
#include <string>

#include "lintrp_internal.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/units.hpp"
#include "voklib/lintrp.hpp"

namespace vok {
namespace {

// The next record of a command file's unit, cut to the line: 1 on a read
// error (or no open unit), -1 at the end of the file, else 0.
int unit_read(int unit, vm::FStr line) {
  if (unit <= 0 || !vm::base::unit_is_open(unit)) return 1;
  std::string record;
  if (!vm::base::unit_read_line(unit, record)) return vm::base::unit_read_failed(unit) ? 1 : -1;
  line.assign(record);
  const std::size_t room = static_cast<std::size_t>(std::max(line.n, 0));
  if (record.size() > room && record.find_first_not_of(" \r", room) != std::string::npos)
    detail::report_long_line(line.n);
  return 0;
}

}  // namespace

constinit Filtrp filtrp;

void LINOPN(vm::CFStr name, int& status) {
  Filtrp& f = filtrp;
  if (f.open) LINCLS();
  const std::string_view full = name.view().substr(0, std::min(name.n, kCmdFileNameLen));
  std::string path(full);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  int unit = 0;
  vm::AOPEN(unit, path, status);
  if (status != 0) {
    vm::NONFTL("Unable to open command file.");
    f.unit = 0;
    return;
  }
  f.unit = unit;
  vm::FStr(f.name).assign(path);
  f.open = 1;
}

void LINRDF(vm::FStr line, int& status) {
  const int r = unit_read(filtrp.unit, line);
  if (r == 1) {
    status = 1;
    return;
  }
  if (r == -1) {
    line.assign("END");
    vm::NONFTL("Unexpected End-Of-File Encountered while reading INPUT file.");
  }
  status = 0;
}

void LINCFQ(int& open, vm::FStr name) {
  Filtrp& f = filtrp;
  open = f.open;
  name.assign(std::string_view(f.name, kCmdFileNameLen));
  f.from_file = f.open;
}

void LINSRC(const int& flag) { filtrp.from_file = flag; }

void LINCLS() {
  Filtrp& f = filtrp;
  if (f.open) vm::ACLOSE(f.unit);
  f.unit = 0;
  f.open = 0;
}

void LINOFF() {
  Filtrp& f = filtrp;
  f.open = 0;
  f.from_file = 0;
}

void LINFGT() {
  Filtrp& f = filtrp;
  f.unit = 0;
  f.open = 0;
}

void cmdfile_close_unit(int unit) { vm::ACLOSE(unit); }

void LINRST(const int& mode, vm::FStr text, int& length, int& status) {
  Lntcmn& c = lntcmn;
  if ((mode == 1 && c.position > kLineLen) || (mode == 2 && c.token_start > kLineLen)) {
    status = 1;
    return;
  }
  int from = 1;
  if (mode != 0 && c.position != 0 && (mode != 2 || c.token_start != 0)) {
    from = mode == 2 ? c.token_start : c.position;
  } else {
    int n = 0;
    if (detail::read_command_line(false, n) != 0) vm::FATAL("END OF COMMAND FILE (LINRST)");
    c.position = 1;
    c.last = n;
    c.given = 0;
  }
  from = std::clamp(from, 1, kLineLen);
  text.assign(std::string_view(c.line + from - 1, static_cast<std::size_t>(kLineLen - from + 1)));
  c.position = kLineLen + 1;
  c.token_start = kLineLen + 1;
  length = vm::LENCHR(text);
  status = 0;
}

}  // namespace vok
