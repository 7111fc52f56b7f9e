#include "class_counts.hpp"

#include <algorithm>
#include <memory>

#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/route_sections.hpp"

namespace sel::detail {

int class_count(vm::CFStr cover, int cls, vm::CFStr subclass, int& count) {
  int unit = 0, st = 0;
  count = 0;
  switch (cls) {
    case 0: {
      char dir[128], user[8], table[32], full[128];
      vm::MERPTH(cover, dir, user, table, st);
      if (st != 0 || vm::ANAME(vm::CFStr(dir).trimmed(), full, 0) != 0) return -1;
      int ch = 0, reclen = 0;
      vm::MEROPN(vm::CFStr(table).trimmed(), vm::CFStr(full).trimmed(), vm::CFStr(user).trimmed(), 1, ch, count,
                 reclen);
      if (ch <= 0) return -1;
      vm::MERCLS(ch);
      return 0;
    }
    case 1:
      vm::LABOPN(unit, cover, 1, 1, st);
      if (unit < 1 || st != 0) return -1;
      vm::LABREC(unit, count);
      vm::LABCLS(unit);
      return 0;
    case 2:
      vm::ARCOPN(unit, cover, 1, 1, st);
      if (unit < 1 || st != 0) return -1;
      vm::ARCREC(unit, count);
      vm::ARCCLS(unit);
      return 0;
    case 3:
      vm::PALOPN(unit, cover, 1, 1, st);
      if (unit < 1 || st != 0) return -1;
      vm::PALREC(unit, count);
      vm::PALCLS(unit);
      return 0;
    case 6:
      vm::ANNOPN(unit, cover, subclass, 1, 1, st);
      if (unit < 1 || st != 0) return -1;
      vm::ANNREC(unit, count);
      vm::ANNCLS(unit);
      return 0;
    case 7:
      vok::SECOPN(unit, cover, subclass, 1, st);
      if (st != 0 || unit < 1) return -1;
      vok::SECREC(unit, count);
      vok::SECCLS(unit);
      return 0;
    case 4:
    case 8:
    case 11: {
      int ch = 0, nrec = 0, reclen = 0;
      vm::MEROAT(cover, cls, cls == 4 ? vm::CFStr(" ") : subclass, 1, ch, nrec, reclen);
      if (ch > 0) {
        count = vm::MERINF(ch, 6);
        vm::MERCLS(ch);
        return 0;
      }
      if (cls != 4) return -1;
      // Without a node attribute table the count is the highest node
      // number that an arc names.
      vm::ARCOPN(unit, cover, 1, 1, st);
      if (unit < 1 || st != 0) return -1;
      auto arc = std::make_unique<vm::ArcRecord>();
      for (;;) {
        int n = 0;
        vm::ARCRD(unit, n, *arc, st);
        if (st != 0) break;
        if (arc->fnode == 0 || arc->tnode == 0) {
          vm::ARCCLS(unit);
          count = 0;
          return -2;
        }
        count = std::max({count, static_cast<int>(arc->fnode), static_cast<int>(arc->tnode)});
      }
      vm::ARCCLS(unit);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace sel::detail
