// Menu files: opening (plain or encoded), logical lines with comments and
// continuations, the header check, closing.
#include <cstring>
#include <string>

#include "../src/text_files.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/units.hpp"
#include "zep/encoded.hpp"
#include "zep/menus.hpp"

namespace zep {

namespace {

// The width of the buffer an encoded line is read into.
constexpr int kEncodedLine = 1024;

void report(vm::CFStr tmpl, vm::CFStr file) {
  vm::MESCHR(file.trimmed());
  vm::NONFTL(tmpl);
}

}  // namespace

void MNOPEN(vm::CFStr file, int& unit_code, int& status) {
  int unit = 0;
  status = files::open_read(file, unit);
  if (status != 0) {
    report("Cannot open menu file %1%", file);
    return;
  }
  int code = 0, st = 0;
  ENCOPN(file, 2, unit, code, st);
  if (st != 0) {
    // The unit would otherwise stay taken with nobody to close it.
    files::close(unit);
    report("Cannot read encoded menu file %1%", file);
    status = st;
    return;
  }
  unit_code = code != 0 ? -(1000 * code + unit) : unit;
}

void MNUNIT(const int& unit_code, int& unit, int& decoding) {
  if (unit_code < 0) {
    unit = -unit_code % 1000;
    decoding = -unit_code / 1000;
  } else {
    unit = unit_code;
    decoding = 0;
  }
}

void MNREAD(const int& unit_code, int& line_counter, int& error, int& end, vm::FStr line) {
  int unit = 0, code = 0;
  MNUNIT(unit_code, unit, code);
  line.blank();
  const int width = line.n;
  int pos = 1;
  bool removed = false;
  std::string phys;
  for (;;) {
    bool ended = false;
    if (!files::read_line(unit, phys, &ended)) {
      // A read that fails is counted and flagged; the end of the file
      // leaves the error flag as the caller set it.
      if (vm::base::unit_read_failed(unit)) {
        error = 1;
        ++line_counter;
      } else {
        end = 1;
      }
      return;
    }
    ++line_counter;
    if (code != 0) {
      std::string buf(static_cast<std::size_t>(kEncodedLine), ' ');
      std::memcpy(buf.data(), phys.data(), std::min(phys.size(), buf.size()));
      int len = vm::LENCHR(buf);
      ENCDEC(code, vm::FStr(buf.data(), kEncodedLine), len);
      phys.assign(buf.data(), static_cast<std::size_t>(std::clamp(len, 0, kEncodedLine)));
    }
    // The physical line goes in from the read position on; the rest of the
    // buffer past it is blank.
    if (pos <= width) {
      const std::size_t room = static_cast<std::size_t>(width - pos + 1);
      std::memset(line.p + pos - 1, ' ', room);
      std::memcpy(line.p + pos - 1, phys.data(), std::min(room, phys.size()));
    }
    int n = vm::LENCHR(line);
    if (n == 0) break;
    if (line.p[n - 1] == '\r') {
      line.p[n - 1] = ' ';
      n = vm::LENCHR(line);
      if (n == 0) break;
    }
    const std::string_view v = line.view();
    const std::size_t c = v.find("/*");
    if (c == 0) continue;  // a whole comment line; the same position again
    if (c != std::string_view::npos) {
      vm::AQUOTE(0);
      for (std::size_t i = 0; i < c; ++i) vm::AQUOTE(1, v[i]);
      if (vm::AQUOTE(9) == 0) {
        std::memset(line.p + c, ' ', static_cast<std::size_t>(width) - c);
        removed = true;
      }
    }
    if (vm::WCHK(line, n, '~') == 1) {
      pos = n;
      continue;
    }
    error = 0;
    end = 0;
    if (removed && vm::LENCHR(line) == 0) {
      removed = false;
      continue;
    }
    return;
  }
  error = 0;
  end = 0;
}

void MNCLOS(const int& unit_code) {
  int unit = 0, code = 0;
  MNUNIT(unit_code, unit, code);
  if (unit > 0) files::close(unit);
}

void MNVLID(const int& unit_code, vm::CFStr file, const int& type, int& status) {
  char head[128];
  int counter = 0, error = 0, end = 0;
  MNREAD(unit_code, counter, error, end, vm::FStr(head));
  auto fail = [&](vm::CFStr tmpl, int st) {
    report(tmpl, file);
    MNCLOS(unit_code);
    status = st;
  };
  if (end != 0) return fail("Menu file %1% is empty", -10);
  if (error != 0) return fail("Invalid menu header in file %1%", -10);
  int starts[2], ends[2], count = 0, st = 0;
  vm::CHRTKN(vm::CFStr(head), 2, starts, ends, count, st);
  int found = 0;
  if (count < 1) return fail("Invalid menu header in file %1%", -10);
  vm::DECINT(vm::CFStr(head + starts[0] - 1, ends[0] - starts[0] + 1), found, st);
  if (st != 0) return fail("Invalid menu header in file %1%", -10);
  if (found < 1 || found > 8) {
    vm::MESINT(found);
    vm::MESCHR(file.trimmed());
    vm::NONFTL("Menu header type code %1% is not a valid menu type (menu %2%)");
    MNCLOS(unit_code);
    status = -10;
    return;
  }
  if (type == 0) {
    status = found;
    return;
  }
  auto pair = [](int a, int b) { return (a == 1 && b == 2) || (a == 5 && b == 6); };
  if (found == type || pair(found, type) || pair(type, found)) {
    status = 0;
    return;
  }
  vm::MESCHR(file.trimmed());
  vm::MESCHR(menu_kind_name(found).trimmed());
  vm::MESCHR(menu_kind_name(type).trimmed());
  vm::NONFTL("Menu file %1% contains a %2% menu./&It does not contain a %3% menu.");
  MNCLOS(unit_code);
  status = -3;
}

}  // namespace zep
