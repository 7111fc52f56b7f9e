#include "voklib/cmdfile.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "lintrp_internal.hpp"
#include "vmbase/msg.hpp"
#include "voklib/lintrp.hpp"

namespace vok {
namespace {

// The command file's units: text files opened for reading, by unit number.
// They stand in for the base layer's sequential text units.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct Units {
  std::map<int, FilePtr> files;
  int next = 100;
};

Units& units() {
  static Units u;
  return u;
}

// Opens an existing file that is not a directory; 0 and the unit on success.
int unit_open(const std::string& name, int& unit) {
  struct stat sb {};
  if (name.empty() || ::stat(name.c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) return -1;
  FilePtr f(std::fopen(name.c_str(), "r"));
  if (!f) return -1;
  Units& u = units();
  unit = u.next++;
  u.files.emplace(unit, std::move(f));
  return 0;
}

void unit_close(int unit) { units().files.erase(unit); }

// Reads one record into the line, blank-padded. 0 success, 1 read error,
// -1 end of file. A record longer than the line is cut and reported.
int unit_read(int unit, vm::FStr line) {
  auto it = units().files.find(unit);
  if (it == units().files.end()) return 1;
  std::FILE* f = it->second.get();
  line.blank();
  int k = 0;
  bool any = false;
  bool too_long = false;
  for (;;) {
    const int ch = std::getc(f);
    if (ch == EOF) {
      if (std::ferror(f)) return 1;
      if (!any) return -1;
      break;
    }
    any = true;
    if (ch == '\n') break;
    if (k < line.n) {
      line.p[k++] = static_cast<char>(ch);
    } else if (ch != '\r' && ch != ' ') {
      too_long = true;
    }
  }
  if (too_long) detail::report_long_line(line.n);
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
  status = unit_open(path, unit);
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
  if (f.open) unit_close(f.unit);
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

void cmdfile_close_unit(int unit) { unit_close(unit); }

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
