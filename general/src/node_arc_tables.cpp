#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "general/nat.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/units.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace gen {

NatCommon natcmn;
NatCommon2 natcmn2;

namespace {

[[noreturn]] void fail(const char* routine, const char* text) {
  vm::MESRTN(std::string_view(routine));
  vm::FATAL(std::string_view(text));
}

// Writes zero records from the high mark + 1 up to `upto` and moves the mark
// (writing the last one is enough: a channel fills what lies before a record
// with zero records).
void extend(int channel, int& mark, int upto, int /*words*/) {
  const std::int32_t zero[4] = {0, 0, 0, 0};
  if (upto > mark) {
    vm::MEMPUT(channel, upto, zero);
    mark = upto;
  }
}

void read_record(int channel, int& mark, int n, void* buf, int words, const char* routine, const char* text) {
  if (n > mark) extend(channel, mark, n, words);
  int st = 0;
  vm::MEMGET(channel, n, buf, st);
  if (st != 0 || n < 1) fail(routine, text);
}

void link_labels(vm::CFStr labels, int& status, const std::vector<int>* order);

}  // namespace

void NATINT() {
  int st = 0;
  vm::MEMCRE(1, natcmn.node_arc, st);
  if (st != 0) fail("NATINT", "Cannot make node arc table");
  vm::MEMCRE(2, natcmn.next_arc, st);
  if (st != 0) fail("NATINT", "Cannot make next arc table");
  vm::MEMCRE(4, natcmn.node_xy, st);
  if (st != 0) fail("NATINT", "Cannot make node coordinate table");
  natcmn.JNEXT = natcmn.NNODES = natcmn.MAXNOD = 0;
  natcmn.NDAHGH = natcmn.NXAHGH = natcmn.PTNHGH = 0;
}

void NDAGET(const int& node, int& value) {
  std::int32_t v = 0;
  read_record(natcmn.node_arc, natcmn.NDAHGH, node, &v, 1, "NDAGET", "Cannot read node arc data structure");
  value = v;
}

void NDAPUT(const int& node, const int& value) {
  if (node < 1) fail("NDAPUT", "Cannot read node arc data structure");
  if (node > natcmn.NDAHGH) {
    extend(natcmn.node_arc, natcmn.NDAHGH, node - 1, 1);
    natcmn.NDAHGH = node;
  }
  const std::int32_t v = value;
  vm::MEMPUT(natcmn.node_arc, node, &v);
}

void NXAGET(const int& end, const int& arc, int& value) {
  std::int32_t r[2] = {0, 0};
  read_record(natcmn.next_arc, natcmn.NXAHGH, arc, r, 2, "NXAGET", "Cannot read next arc data structure");
  value = r[end == 2 ? 1 : 0];
}

void NXAPUT(const int& end, const int& arc, const int& value) {
  std::int32_t r[2] = {0, 0};
  read_record(natcmn.next_arc, natcmn.NXAHGH, arc, r, 2, "NXAPUT", "Cannot write next arc data structure");
  r[end == 2 ? 1 : 0] = value;
  vm::MEMPUT(natcmn.next_arc, arc, r);
}

void PTNGET(const int& which, const int& node, double& value) {
  double r[2] = {0, 0};
  read_record(natcmn.node_xy, natcmn.PTNHGH, node, r, 4, "PTNGET", "Cannot read point node data structure");
  value = r[which == 2 ? 1 : 0];
}

void PTNPUT(const int& which, const int& node, const double& value) {
  double r[2] = {0, 0};
  read_record(natcmn.node_xy, natcmn.PTNHGH, node, r, 4, "PTNPUT", "Cannot write point node data structure");
  r[which == 2 ? 1 : 0] = value;
  vm::MEMPUT(natcmn.node_xy, node, r);
}

int NATVAL(const int& kind) {
  if (kind == 1) return natcmn.NNODES;
  if (kind == 2) return natcmn.MAXNOD;
  fail("NATVAL", " BAD KINFO");
}

void NATADD(const int& arc, const int& from, const int& to, int& status) {
  if (arc < 1) {
    status = -1;
    return;
  }
  if (from < 1 || to < 1) {
    status = -2;
    return;
  }
  int ef = 0, et = 0;
  NDAGET(from, ef);
  if (ef == 0) ++natcmn.NNODES;
  NDAGET(to, et);
  if (to != from && et == 0) ++natcmn.NNODES;
  natcmn.MAXNOD = std::max({natcmn.MAXNOD, from, to});
  NXAPUT(1, arc, ef);
  NDAPUT(from, -arc);
  NDAGET(to, et);
  NXAPUT(2, arc, et);
  NDAPUT(to, arc);
  status = 0;
}

void NATNXT(const int& node, int& arc, int& status) {
  status = 0;
  if (node != 0) {
    NDAGET(node, natcmn.JNEXT);
  } else if (natcmn.JNEXT < 0) {
    NXAGET(1, -natcmn.JNEXT, natcmn.JNEXT);
  } else if (natcmn.JNEXT > 0) {
    NXAGET(2, natcmn.JNEXT, natcmn.JNEXT);
  }
  arc = natcmn.JNEXT;
}

void NATDEL() {
  for (int* ch : {&natcmn.node_arc, &natcmn.next_arc, &natcmn.node_xy}) {
    if (*ch != 0) vm::MEMDEL(*ch);
    *ch = 0;
  }
}

namespace {

int g_last_arc = 0;

// Links the arcs of the coverage's ARC file; false after a rejected arc.
bool link_arcs(vm::CFStr arcs) {
  g_last_arc = 0;
  int unit = 0, st = 0;
  vm::ARCOPN(unit, arcs, 1, 1, st);
  if (st != 0 || unit < 1) return true;
  auto rec = std::make_unique<vm::ArcRecord>();
  int n = 0;
  for (;;) {
    vm::ARCRD(unit, n, *rec, st);
    if (st != 0) break;
    g_last_arc = n;
    int add = 0;
    NATADD(n, rec->fnode, rec->tnode, add);
    if (add != 0) {
      vm::ARCCLS(unit);
      return false;
    }
    const int last = rec->n - 1;
    if (rec->n >= 1) {
      for (int which = 1; which <= 2; ++which) {
        PTNPUT(which, rec->fnode, rec->xy[which - 1]);
        PTNPUT(which, rec->tnode, rec->xy[2 * last + which - 1]);
      }
    }
  }
  vm::ARCCLS(unit);
  return true;
}

bool link_label(int k, const vm::LabRecord& lab, int base_node, int base_arc) {
  int add = 0;
  const int node = base_node + k;
  NATADD(base_arc + k, node, node, add);
  if (add != 0) return false;
  PTNPUT(1, node, lab.d[0]);
  PTNPUT(2, node, lab.d[1]);
  return true;
}

void link_labels(vm::CFStr labels, int& status, const std::vector<int>* order) {
  int unit = 0, st = 0;
  vm::LABOPN(unit, labels, 1, 1, st);
  if (st != 0 || unit < 1) {
    status = -1;
    return;
  }
  const int m = natcmn.MAXNOD, a0 = g_last_arc;
  vm::LabRecord lab{};
  if (order) {
    for (std::size_t i = 1; i < order->size(); ++i) {
      vm::LABRDR(unit, (*order)[i], lab, st);
      if (st != 0) break;
      if (!link_label(static_cast<int>(i), lab, m, a0)) {
        vm::LABCLS(unit);
        status = -2;
        return;
      }
    }
  } else {
    int k = 0;
    for (;;) {
      vm::LABRD(unit, k, lab, st);
      if (st != 0) break;
      if (!link_label(k, lab, m, a0)) {
        vm::LABCLS(unit);
        status = -2;
        return;
      }
    }
  }
  vm::LABCLS(unit);
  status = 0;
}

}  // namespace

void NATBLD(vm::CFStr arcs, vm::CFStr labels, int& status) {
  NATINT();
  if (!link_arcs(arcs)) {
    status = -2;
    return;
  }
  status = 0;
  if (!labels.trimmed().empty()) link_labels(labels, status, nullptr);
}

void NATBLS(vm::CFStr arcs, vm::CFStr labels, const int& order_flag, int& status) {
  natcmn2.capacity = 1000000;
  if (labels.trimmed().empty()) {
    NATBLD(arcs, labels, status);
    return;
  }
  int unit = 0, st = 0, count = 0;
  vm::LABOPN(unit, labels, 1, 1, st);
  if (unit > 0) {
    vm::LABREC(unit, count);
    vm::LABCLS(unit);
  }
  const std::string order_file = vm::base::aname(labels.trimmed(), 12);
  int ou = 0;
  if (!order_file.empty()) vm::IOPEN(ou, order_file, 24, 1, st);
  if (order_flag != 1 || ou < 1 || st != 0) {
    if (ou > 0) vm::ICLOSE(ou);
    NATBLD(arcs, labels, status);
    return;
  }
  // The arcs are linked as NATBLD links them; only the labels differ.
  NATINT();
  if (!link_arcs(arcs)) {
    vm::ICLOSE(ou);
    status = -2;
    return;
  }
  status = 0;
  if (count > natcmn2.capacity) {
    vm::WARN(" Sort point feature array index out of range.");
    vm::ICLOSE(ou);
    return;
  }
  // order[k] = the order record that names label k; the labels are then
  // taken as the order records list them.
  std::vector<int> order(static_cast<std::size_t>(count) + 1, 0);
  std::int32_t rec[6];
  for (int j = 1;; ++j) {
    vm::IREAD(ou, rec, 24, j, st);
    if (st != 0) break;
    int k = rec[4];
    vm::SWI4BN(&k, 1);
    if (k >= 1 && k <= count) order[static_cast<std::size_t>(k)] = j;
  }
  vm::ICLOSE(ou);
  link_labels(labels, status, &order);
}

void NATDLG(const int& unit, vm::CFStr coverage, const double (&t)[3], const double& dx, const double& dy,
            int& status) {
  status = 0;
  int ch = -1, nrec = 0, reclen = 0;
  vm::MEROAT(coverage, 4, " ", 1, ch, nrec, reclen);
  std::vector<std::array<int, 4>> major, minor;
  if (ch < 1) {
    vm::WARN("Node attribute file does not exist or cannot be opened.");
    vm::WARN("Node attributes cannot be written.");
  } else {
    for (int k = 1;; ++k) {
      int dm[4], dn[4], am = 0, an = 0;
      vm::MEREXI(ch, "MAJOR" + std::to_string(k), dm, am);
      vm::MEREXI(ch, "MINOR" + std::to_string(k), dn, an);
      if (am == 0 || an == 0) break;
      major.push_back({dm[0], dm[1], dm[2], dm[3]});
      minor.push_back({dn[0], dn[1], dn[2], dn[3]});
    }
    if (major.empty()) {
      vm::WARN("NAT file for in_cover lacks proper MAJOR/MINOR pairs.");
      vm::WARN("Node attributes cannot be written.");
      vm::MERCLS(ch);
      ch = -1;
    }
  }
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)));
  char line[160];
  for (int n = 1; n <= natcmn.MAXNOD; ++n) {
    int first = 0;
    NDAGET(n, first);
    if (first == 0) continue;
    std::vector<int> arcs;
    for (int a = 0, st = 0, node = n;; node = 0) {
      NATNXT(node, a, st);
      if (a == 0) break;
      if (-a < -99999) {
        if (ch > 0) vm::MERCLS(ch);
        vm::ERROR("Write error Node attribute value overflow.");
      }
      arcs.push_back(-a);
    }
    std::vector<std::pair<int, int>> pairs;
    int st = 0;
    if (ch > 0) vm::MERGET(ch, n, buf.data(), st);
    if (ch > 0 && st == 0) {
      for (std::size_t k = 0; k < major.size(); ++k) {
        double v = 0, w = 0;
        std::string txt;
        int ds = 0;
        vm::MERDEC(buf.data(), reclen, major[k][0], major[k][1], major[k][2], major[k][3], v, vm::FStr(txt, 320), ds);
        if (static_cast<int>(v) == -99999) continue;
        vm::MERDEC(buf.data(), reclen, minor[k][0], minor[k][1], minor[k][2], minor[k][3], w, vm::FStr(txt, 320), ds);
        pairs.emplace_back(static_cast<int>(v), static_cast<int>(w));
      }
    }
    double x = 0, y = 0;
    PTNGET(1, n, x);
    PTNGET(2, n, y);
    x = t[0] * (x + dx) + t[1];
    y = t[0] * (y + dy) + t[2];
    // ('N',I5,2F12.2,6X,I6,6X,2I6), then (12I6) and (6(2I6)).
    std::snprintf(line, sizeof line, "N%5d%12.2f%12.2f      %6d      %6d%6d", n, x, y, static_cast<int>(arcs.size()),
                  static_cast<int>(pairs.size()), 0);
    if (!vm::base::unit_write_line(unit, line)) continue;
    std::string row;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      std::snprintf(line, sizeof line, "%6d", arcs[i]);
      row += line;
      if (i % 12 == 11 || i + 1 == arcs.size()) {
        vm::base::unit_write_line(unit, row);
        row.clear();
      }
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::snprintf(line, sizeof line, "%6d%6d", pairs[i].first, pairs[i].second);
      row += line;
      if (i % 6 == 5 || i + 1 == pairs.size()) {
        vm::base::unit_write_line(unit, row);
        row.clear();
      }
    }
  }
  if (ch > 0) vm::MERCLS(ch);
}

int build_node_arc_tables(const char* arcs, const char* labels) {
  int st = 0;
  NATBLD(vm::CFStr(std::string_view(arcs ? arcs : "")), vm::CFStr(std::string_view(labels ? labels : "")), st);
  return st;
}
void ndagetC(int node, int* value) { NDAGET(node, *value); }
void ptngetC(int which, int node, double* value) { PTNGET(which, node, *value); }
void natdelC() { NATDEL(); }

}  // namespace gen
