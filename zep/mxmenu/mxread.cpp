// Matrix menu files into the matrix record.
#include <algorithm>
#include <cstring>
#include <string>

#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "zep/menus.hpp"
#include "zep/strpool.hpp"

namespace zep {

void MXREAD(const int& unit_code, int& status) {
  using namespace mxw;
  int* r = mxmenu.rec;
  int counter = 1, error = 0, end = 0;
  char buf[512];
  auto done = [&](int st) {
    MNCLOS(unit_code);
    status = st;
  };
  auto line_message = [&](vm::CFStr tmpl) {
    vm::MESINT(counter);
    vm::NONFTL(tmpl);
  };
  r[kItems] = 0;
  r[kWidest] = 0;
  MNREAD(unit_code, counter, error, end, vm::FStr(buf));
  if (error != 0 || end != 0) return vm::NONFTL("Error reading header record (record 1)"), done(-3);
  int starts[2], ends[2], count = 0, st = 0;
  vm::CHRTKN(vm::CFStr(buf), 2, starts, ends, count, st);
  if (st != 0 || count != 2) return line_message("Error reading menu file at line %1%"), done(-2);
  int layout = 0, side = 0, s1 = 0, s2 = 0;
  vm::DECINT(vm::CFStr(buf + starts[0] - 1, ends[0] - starts[0] + 1), layout, s1);
  vm::DECINT(vm::CFStr(buf + starts[1] - 1, ends[1] - starts[1] + 1), side, s2);
  if (s1 != 0 || s2 != 0) return vm::NONFTL("Error reading header record (record 1)"), done(-3);
  if (layout != 0 && layout != 1)
    return vm::NONFTL("Invalid layout value (record 2), must be/&   0 (single column) or/&   1 (multicolumn)"),
           done(-3);
  if (side < -1 || side > 1)
    return vm::NONFTL("Invalid terminal side value, must be/&  -1 (left),/&   0 (centered), or/&   1 (right)"),
           done(-3);
  r[kLayout] = layout;
  r[kSide] = side;
  char title[kTitle];
  MNREAD(unit_code, counter, error, end, vm::FStr(title));
  if (error != 0 || end != 0) return vm::NONFTL("Unable to read menu title (record 3)"), done(-3);
  std::memset(mxmenu.texts, ' ', sizeof mxmenu.texts);
  std::memcpy(mxmenu.texts + kMaxItems * kLabel, title, kTitle);
  r[kTitleLength] = std::min(vm::LENCHR(vm::CFStr(title)), 80);
  for (;;) {
    MNREAD(unit_code, counter, error, end, vm::FStr(buf));
    if (end != 0) break;
    if (error != 0) return line_message("Error reading menu file at line %1%"), done(-2);
    vm::CHRTKN_NOCOMMA(vm::CFStr(buf), 2, starts, ends, count, st);
    if (st != 0 && count != 2) return line_message("Invalid menu line at line %1%"), done(-3);
    if (count == 0) continue;
    if (r[kItems] >= kMaxItems) {
      vm::MESINT(kMaxItems);
      vm::NONFTL("Too many menu items, must be <= %1%");
      return done(-3);
    }
    std::string label(buf + starts[0] - 1, static_cast<std::size_t>(ends[0] - starts[0] + 1));
    if (label[0] == '\'') {
      std::string out(label.size(), ' ');
      int n = 0;
      vm::CHRUNQ(label, vm::FStr(out, static_cast<int>(out.size())), n);
      label = out.substr(0, static_cast<std::size_t>(std::max(n, 0)));
    }
    const int i = r[kItems]++;
    vm::FStr(mxmenu.texts + i * kLabel, kLabel).assign(label);
    r[kWidest] = std::max(r[kWidest], std::min(static_cast<int>(vm::CFStr(label).trimmed().size()), kLabel));
    const std::string action =
        count == 2 ? std::string(buf + starts[1] - 1, static_cast<std::size_t>(ends[1] - starts[1] + 1)) : label;
    r[kAction + i] = strmak(action, static_cast<int>(action.size()));
  }
  done(0);
}

}  // namespace zep
