#include "selsys/logical_selection.hpp"

#include "bits.hpp"
#include "class_counts.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

namespace sel {

namespace {

using vok::selcmn;

bool subclassed(int cls) { return cls == 6 || cls == 7 || cls == 8 || cls == 11; }

// The record count of a class from its feature file: 0, or -1 reported.
int feature_count(vm::CFStr cover, int cls, vm::CFStr subclass, int& count) {
  const int r = detail::class_count(cover, cls, subclass, count);
  if (r == -2) vm::NONFTL("Node numbers not sequential");
  if (r == -1) {
    static const char* files[] = {"", "LAB", "ARC", "PAL", "ARC", "", "ANN"};
    vm::NONFTL(std::string("Unable to open ") + files[cls] + " file.");
  }
  return r == 0 ? 0 : -1;
}

// Opens the table of the set: its channel (0 reported as a failure).
int open_table(vm::CFStr cover, int cls, vm::CFStr subclass, const std::string& key, int& nrec) {
  int ch = 0, reclen = 0;
  nrec = 0;
  if (cls <= 0) {
    char dir[128], user[8], table[32], full[128];
    int st = 0;
    vm::MERPTH(cover, dir, user, table, st);
    if (st == 0 && vm::ANAME(vm::CFStr(dir).trimmed(), full, 0) == 0)
      vm::MEROPN(vm::CFStr(table).trimmed(), vm::CFStr(full).trimmed(), vm::CFStr(user).trimmed(), 1, ch, nrec, reclen);
  } else {
    vm::MEROAT(cover, cls, subclass, 1, ch, nrec, reclen);
    if (ch > 0) nrec = vm::MERINF(ch, 6);
  }
  if (ch <= 0) {
    vm::MESCHR(vm::CFStr(key));
    vm::NONFTL("Cannot open MERO file for %1%.");
    return 0;
  }
  return ch;
}

}  // namespace

void SELSEL(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expr, int& nsel, int& ntot,
            int& status) {
  const std::string key = vok::selection_key(cover, std::abs(cls));
  const bool blank = expr.trimmed().empty();
  int ch = 0, nrec = 0;
  if ((mode == 3 || blank) && cls >= 1 && cls <= 6) {
    if (feature_count(cover, cls, subclass, nrec) != 0) {
      status = -1;
      return;
    }
  } else {
    ch = open_table(cover, cls, subclass, key, nrec);
    if (ch == 0) {
      status = -1;
      return;
    }
  }
  auto close = [&] {
    if (ch > 0) vm::MERCLS(ch);
  };
  int st = 0;
  SELRD2(cover, cls, subclass, nrec, st);
  if (st != 0) {
    close();
    status = st;
    return;
  }
  int map = 0;
  SELBIT(map);
  auto apply = [&](int op) {
    int n = 0, rst = 0;
    vm::MERRES(ch, expr, op, nrec, map, n, rst);
    if (rst != 0) return rst == -2 ? -3 : -2;
    selcmn.selected = n;
    return 0;
  };
  if (mode == 1 || mode == 2 || mode == 4) {
    if (blank) {
      vm::BITCLR(map);
      if (mode == 1) {
        vm::BITNOT(map);
        detail::reach(map, nrec);
      }
      selcmn.selected = mode == 1 ? nrec : 0;
    } else if (const int r = apply(mode == 1 ? 3 : mode); r != 0) {
      close();
      status = r;
      return;
    }
  } else if (mode == 3) {
    if (nrec > 0) {
      vm::BITNOT(map);
      detail::reach(map, nrec);
    }
    selcmn.selected = selcmn.largest - selcmn.selected;
  }
  close();
  SELWRT();
  nsel = selcmn.selected;
  ntot = selcmn.largest;
  status = 0;
  SELOPR(mode);
}

void SELJOIN(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& op, const int& option_a,
             const int& option_b, const int& target, int& status) {
  if (cls < 0 || cls == 5 || cls == 9 || cls == 10 || cls > 11) {
    vm::MESRTN("SELJOIN");
    vm::MESINT(cls);
    vm::FATAL("%1% is not a recognized feature class code");
  }
  if (op < 1 || op > 4) {
    vm::MESRTN("SELJOIN");
    vm::MESINT(op);
    vm::FATAL("%1% is not a recognized opcode");
  }
  const int saved = selcmn.lookup_context;
  int total = 0;
  int maps[2] = {0, 0};  // 0: the set selects every feature
  const int options[2] = {option_a, option_b};
  for (int i = 0; i < 2; ++i) {
    selcmn.lookup_context = options[i];
    int n = 0, t = 0;
    SELMEM(cover, cls, subclass, n, t);
    total = std::max(total, t);
    if (t != 0) {
      int cur = 0;
      SELBIT(cur);
      vm::BITCRE(maps[i]);
      vm::BITCPY(cur, maps[i]);
    }
  }
  auto release = [&] {
    for (int m : maps)
      if (m != 0) vm::BITCLS(m);
    selcmn.lookup_context = saved;
  };
  selcmn.lookup_context = target;
  int n = 0, t = 0;
  SELMEM(cover, cls, subclass, n, t);
  total = std::max(total, t);
  if (total == 0) {
    const std::string c(cover.trimmed()), s(subclass.trimmed());
    total = vm::cfcnrecC(c.c_str(), cls, s.c_str());
    if (total < 0) {
      status = total;
      release();
      return;
    }
  }
  int st = 0;
  SELRD2(cover, cls, subclass, total, st);
  if (st != 0) {
    status = st;
    release();
    return;
  }
  const int a = maps[0], b = maps[1];
  int r = 0;
  auto all = [&](bool on) {
    vm::BITCRE(r);
    if (on) vm::BITNOT(r);
  };
  auto inverted = [&](int m) {
    all(false);
    vm::BITCPY(m, r);
    vm::BITNOT(r);
  };
  switch (op) {
    case 1:
      if (a == 0 && b == 0) all(true);
      else if (a == 0 || b == 0) {
        all(false);
        vm::BITCPY(a == 0 ? b : a, r);
      } else vm::BITAND(a, b, r);
      break;
    case 2:
      if (a != 0 && b != 0) vm::BITOR(a, b, r);
      else all(true);
      break;
    case 3:
      if (a == 0 && b == 0) all(false);
      else if (a == 0 || b == 0) inverted(a == 0 ? b : a);
      else vm::BITXOR(a, b, r);
      break;
    default:
      if (b == 0) all(false);
      else if (a == 0) inverted(b);
      else {
        int nb = 0;
        vm::BITCRE(nb);
        vm::BITCPY(b, nb);
        vm::BITNOT(nb);
        vm::BITAND(a, nb, r);
        vm::BITCLS(nb);
      }
      break;
  }
  detail::reach(r, total);
  int cur = 0;
  SELBIT(cur);
  vm::BITCPY(r, cur);
  vm::BITCLS(r);
  vm::BITCNT(cur, selcmn.largest, selcmn.selected);
  SELWRT();
  release();
  status = 0;
}

void SELMSG(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& nsel, const int& ntot, vm::FStr line) {
  static constexpr const char* kNames =
      "records   points    arcs      polys     nodes               annotationsection   route                 "
      "        region    ";
  const int k = cls >= 0 && cls <= 11 ? cls : 5;
  vm::MESCHR(cover.trimmed());
  vm::MESCHR(vm::CFStr(std::string_view(kNames + 10 * k, 10)));
  const bool sub = subclassed(k);
  if (sub) {
    char folded[128];
    vm::FStr f(folded);
    f.assign(subclass.trimmed());
    vm::CHRFLW(f);
    vm::MESCHR(vm::CFStr(folded).trimmed());
  }
  std::string tmpl = sub ? "%1% %2%.%3% : " : "%1% %2% : ";
  const char* n1 = sub ? "%4%" : "%3%";
  const char* n2 = sub ? "%5%" : "%4%";
  if (ntot < 0 && nsel >= 0) {
    vm::MESINT(nsel);
    tmpl += std::string(n1) + " selected.";
  } else if (ntot < 0) {
    vm::MESINT(-nsel);
    tmpl += std::string("ALL but ") + n1 + " selected.";
  } else if (ntot != 0 || nsel != 0) {
    vm::MESINT(nsel);
    vm::MESINT(ntot);
    tmpl += std::string(n1) + " of " + n2 + " selected.";
  } else {
    tmpl += "ALL selected.";
  }
  vm::MESSUB(vm::CFStr(tmpl), line);
}

void SELRPT(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& nsel, const int& ntot) {
  if (selcmn.flag5 == 0) return;
  char line[80];
  SELMSG(cover, cls, subclass, nsel, ntot, line);
  vm::INFORM(vm::CFStr(line).trimmed(), -1);
}

}  // namespace sel
