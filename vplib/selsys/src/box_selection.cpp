#include "selsys/box_selection.hpp"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "selsys/bins.hpp"
#include "selsys/hidden.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "voklib/selection_state.hpp"

namespace sel {

namespace {

using vok::selcmn;

bool segments_meet(const double* xy, int n, const double (&box)[4]) {
  for (int i = 0; i + 1 < n; ++i) {
    const double p1[2] = {xy[2 * i], xy[2 * i + 1]}, p2[2] = {xy[2 * i + 2], xy[2 * i + 3]};
    int hit = 0;
    vok::SELSEG(p1, p2, box, hit);
    if (hit == 1) return true;
  }
  return n == 1 && xy[0] >= box[0] && xy[0] <= box[2] && xy[1] >= box[1] && xy[1] <= box[3];
}

// Applies the mode to the current set with the inside test and the bin
// candidates (found d of e; e = 0: no index).
void apply_mode(int op, const std::function<bool(int)>& inside, const std::function<bool(int)>& hidden, int cand, int d,
                int e) {
  int s = 0;
  SELBIT(s);
  const int t = selcmn.largest;
  auto walk = [&](int map, const std::function<void(int)>& visit) {
    for (int f = 0; vm::BITNXT(f + 1, f, map) != 0 && f <= t;) visit(f);
  };
  if (e == 0) {
    if (op == 1) {
      // The features outside the set: walked over its inverse.
      vm::BITNOT(s);
      vm::BITSET(t, vm::BITGET(t, s), s);
      walk(s, [&](int f) {
        if (!hidden(f) && inside(f)) {
          vm::BITSET(f, 0, s);
          ++selcmn.selected;
        }
      });
      vm::BITNOT(s);
    } else {
      walk(s, [&](int f) {
        const bool in = inside(f) && !(op == 2 && hidden(f));
        if ((op == 2 && !in) || (op == 4 && in)) {
          vm::BITSET(f, 0, s);
          --selcmn.selected;
        }
      });
    }
    return;
  }
  if (d == 0) {
    if (op == 2) {
      vm::BITCLR(s);
      selcmn.selected = 0;
    }
    return;
  }
  if (op == 1) {
    walk(cand, [&](int f) {
      if (hidden(f) || !inside(f)) vm::BITSET(f, 0, cand);
    });
    int r = 0;
    vm::BITOR(s, cand, r);
    vm::BITCPY(r, s);
    vm::BITCLS(r);
  } else if (op == 2) {
    int r = 0;
    vm::BITAND(s, cand, r);
    vm::BITCPY(r, s);
    vm::BITCLS(r);
    walk(s, [&](int f) {
      if (hidden(f) || !inside(f)) vm::BITSET(f, 0, s);
    });
  } else {
    int w = 0;
    vm::BITAND(s, cand, w);
    walk(w, [&](int f) {
      if (!inside(f)) vm::BITSET(f, 0, w);
    });
    vm::BITNOT(w);
    int r = 0;
    vm::BITAND(s, w, r);
    vm::BITCPY(r, s);
    vm::BITCLS(r);
    vm::BITCLS(w);
  }
  vm::BITCNT(s, t, selcmn.selected);
}

}  // namespace

void SELBOX(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, const double (&box)[4], int& nsel,
            int& ntot, int& status) {
  const int op = std::abs(mode);
  const bool within = mode < 0;
  const std::string full = vm::base::aname(cover.trimmed(), 0);
  const vm::CFStr cov(full);
  int unit = 0, st = 0, count = 0;
  std::function<bool(int)> inside;
  std::function<bool(int)> hidden = [](int) { return false; };
  auto lab = std::make_unique<vm::LabRecord>();
  auto arc = std::make_unique<vm::ArcRecord>();
  std::function<void()> close;
  if (cls == 1) {
    vm::LABOPN(unit, cov, 1, 1, st);
    if (unit < 1 || st != 0) {
      vm::NONFTL("Cannot open LAB file");
      status = -1;
      return;
    }
    vm::LABREC(unit, count);
    close = [&] { vm::LABCLS(unit); };
    inside = [&](int f) {
      int rs = 0;
      vm::LABRDR(unit, f, *lab, rs);
      return rs == 0 && lab->d[0] >= box[0] && lab->d[0] <= box[2] && lab->d[1] >= box[1] && lab->d[1] <= box[3];
    };
  } else if (cls == 2) {
    vm::ARCOPN(unit, cov, 1, 1, st);
    if (unit < 1 || st != 0) {
      vm::NONFTL("Cannot open ARC file.");
      status = -1;
      return;
    }
    vm::ARCREC(unit, count);
    close = [&] { vm::ARCCLS(unit); };
    inside = [&](int f) {
      int rs = 0;
      vm::ARCRDR(unit, f, *arc, rs);
      if (rs != 0 || arc->n < 1) return false;
      double b[4];
      vm::BOXFD2(arc->xy, arc->n, b);
      int rel = 0;
      vm::BOXCMP(box, b, rel);
      if (rel == 0) return true;
      if (rel == 2 || within) return false;
      return segments_meet(arc->xy, arc->n, box);
    };
    // Arcs carry their record number as identifier here.
    hidden = [&](int f) { return op != 4 && HIDCHK(f) && HIDINF(2) == 0; };
  } else {
    status = -3;
    return;
  }
  SELRD2(cov, cls, subclass, count, st);
  if (st != 0) {
    close();
    status = st;
    return;
  }
  int cand = 0, d = 0, e = 0;
  BINSEL(cov, cls, box, cand, d, e);
  if (op == 1 || op == 2 || op == 4) apply_mode(op, inside, hidden, cand, d, e);
  vm::BITCLS(cand);
  close();
  SELWRT();
  nsel = selcmn.selected;
  ntot = selcmn.largest;
  status = 0;
}

}  // namespace sel
