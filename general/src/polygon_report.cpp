#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "general/arcpal.hpp"
#include "general/measure.hpp"
#include "polrtn.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/workspaces.hpp"

namespace gen {

void COVPAL(vm::CFStr coverage, int* work, const int& size) {
  // A fatal or error report ends the program through EXIT, past the steps
  // that delete the scratch files: they go then, before it ends.
  const vm::base::ExitHookScope scratch_gone([cov = std::string(coverage.trimmed())] {
    remove_pit_files(cov);
    vok::ALIDEL(cov);
  });
  POLCRE(coverage);
  bool any = false;
  int unit = 0, st = 0, n = 0;
  vm::LABOPN(unit, coverage, 1, 1, st);
  if (st == 0 && unit > 0) {
    vm::LabRecord lab{};
    for (;;) {
      vm::LABRD(unit, n, lab, st);
      if (st != 0) break;
      any = true;
      POLLAB(lab.poly, n);
      POLXRF(lab.poly, lab.id, lab.id, 0.0);
    }
    vm::LABCLS(unit);
  }
  vm::ARCOPN(unit, coverage, 1, 1, st);
  if (st != 0 || unit < 1) {
    vm::MESRTN("COVPAL");
    vm::FATAL("CANNOT OPEN ARC FILE");
  }
  auto arc = std::make_unique<vm::ArcRecord>();
  for (;;) {
    vm::ARCRD(unit, n, *arc, st);
    if (st != 0) break;
    any = true;
    double area = 0, perimeter = 0, sx = 0, sy = 0, box[4];
    MEASUR(arc->n, arc->xy, area, perimeter, sx, sy, box);
    if (arc->lpoly == arc->rpoly) {
      POLARC(arc->lpoly, n, arc->fnode, arc->tnode, arc->rpoly, 0.0, 0.0, 0.0, 0.0, box);
    } else {
      POLARC(arc->lpoly, n, arc->fnode, arc->tnode, arc->rpoly, -area, perimeter, -sx, -sy, box);
      POLARC(arc->rpoly, n, arc->fnode, arc->tnode, -arc->lpoly, area, perimeter, sx, sy, box);
    }
  }
  vm::ARCCLS(unit);
  if (!any) {
    int count = 0;
    POLNUM(count);
    POLXRF(count, 0, 0, 0.0);
  }
  POLCLS();
  POLREP(coverage, " ", coverage, 0, 2, 1, 1, 1, work, size);
  POLDEL(coverage);
}

int covpalC(const char* coverage, int* work, int size) {
  COVPAL(vm::CFStr(std::string_view(coverage ? coverage : "")), work, size);
  return 0;
}

void POLREP(vm::CFStr first, vm::CFStr second, vm::CFStr output, const int& label_mode, const int& kxref,
            const int& sort_option, const int& id_rule, const int& label_rule, int* work, const int& size) {
  int unsorted = 0, sorted = 0, st = 0;
  PITOPN(unsorted, output, 1, st);
  if (st != 0) vm::FATAL("ERROR IN OPENING UNSORTED SCRATCH FILE (POLREP)");
  vok::ALIOPN(output, st);
  if (st != 0) vm::FATAL("CANNOT OPEN ALIAS FILE (POLREP)");
  PITCRE(sorted, output, 2, st);
  if (st != 0) vm::FATAL("ERROR IN CREATING SCRATCH FILE (POLREP)");
  PITSRT(sort_option, unsorted, sorted, output, work, size);
  POLSCN(first, second, output, label_mode, kxref, id_rule, label_rule, sorted, work, size);
  PITCLS(sorted);
  PITDEL(output, 2, st);
  if (st != 0) vm::FATAL("ERROR IN DELETING SORTED FILE (POLREP)");
}

namespace {

struct Gathered {
  int polygon = -1;
  int entries = 0;  // cross-reference entries, 4 words each from work[0]
  int labels = 0;   // label numbers after the entries' room
  int last_a = -32760, last_b = -32760;
  int arcs = 0;
  double area = 0;
  double label_box[4];
};

}  // namespace

void POLSCN(vm::CFStr first, vm::CFStr second, vm::CFStr output, const int& label_mode, const int& kxref,
            const int& id_rule, const int& label_rule, const int& pit, int* work, const int& size) {
  PITREW(pit);
  RECINI(first, second, output, label_mode, kxref, id_rule, label_rule);
  double out_box[4];
  vm::BOXEMP(out_box);
  int arc_channel = 0, st = 0, s1 = 0, s2 = 0;
  vm::MEMCRE(6, arc_channel, st);
  vm::MEMCRE(3, kanals.pal_work, s1);
  vm::MEMCRE(1, kanals.node_translation, s2);
  if (st != 0 || s1 != 0 || s2 != 0) vm::ERROR("Error in creating channel (POLSCN)");
  bool abs_pairs = false;
  kanals.region_pairs = 0;
  if (kxref == 1 && vm::REGEXI(first, "*") == 1) {
    abs_pairs = vm::MERINF(0, 16) == 1;
    vm::MEMCRE(2, kanals.region_pairs, st);
    kanals.region_pair_count = 0;
  }
  // The work array: cross-reference entries from its start, the first 100
  // labels of the polygon from its end backwards.
  constexpr int kLabelRoom = 100;
  const int entry_room = size - kLabelRoom;
  Gathered g;
  vm::BOXEMP(g.label_box);

  // Polygon numbers below 1 (the alias count of an empty coverage, or the
  // pass over a PIT without records) have no records to write.
  auto finish = [&]() {
    if (g.polygon < 1) return;
    double perimeter = 0, sx = 0, sy = 0, box[4];
    vm::BOXEMP(box);
    PITACC(pit, g.polygon, perimeter, sx, sy, box);
    const double cx = g.area != 0.0 ? sx / (g.area * 6.0) : 0.0;
    const double cy = g.area != 0.0 ? sy / (g.area * 6.0) : 0.0;
    int key_a = 0, key_b = 0, user_id = 0, source = 0;
    RECKEY(g.polygon, work, g.entries, key_a, key_b);
    std::vector<int> labels(work + size - g.labels, work + size);
    std::reverse(labels.begin(), labels.end());
    RECLAB(g.polygon, cx, cy, labels.data(), g.labels, key_a, key_b, user_id, source, g.label_box);
    RECPAL(g.polygon, box, arc_channel, g.arcs);
    if (kanals.region_pairs != 0) {
      const std::int32_t pair[2] = {abs_pairs && source < 0 ? -source : source, g.polygon};
      vm::MEMPUT(kanals.region_pairs, ++kanals.region_pair_count, pair);
    }
    if (source < 0) source = -source;
    RECREP(g.polygon, key_a, key_b, g.area, perimeter, user_id, source);
    if (g.polygon == 1) {
      vm::BOXMAX(box, g.label_box);
      int bs = 0;
      vm::BOXSET(output, box, bs);
    }
  };

  PITBGN(pit);
  vm::MemChannel* arcs = vm::MEMCHN(arc_channel);
  bool first_record = true;
  for (;;) {
    int kind = 0, rec[7] = {}, done = 0;
    PITNXT(pit, kind, rec, done);
    if (done) {
      finish();
      break;
    }
    if (!first_record && rec[0] != g.polygon) {
      finish();
      g = Gathered{};
      vm::BOXEMP(g.label_box);
    }
    first_record = false;
    g.polygon = rec[0];
    if (kind == 1) {
      double v;
      std::memcpy(&v, &rec[3], sizeof v);
      double* target = nullptr;
      if (g.entries > 0 && ((rec[1] == g.last_a && rec[2] == g.last_b) || (kxref == 6 && g.last_a != -32760))) {
        target = reinterpret_cast<double*>(work + 4 * (g.entries - 1) + 2);
      } else {
        if (4 * (g.entries + 1) >= entry_room) vm::ERROR("Statistics array limit (POLSCN)");
        int* e = work + 4 * g.entries;
        e[0] = rec[1];
        e[1] = rec[2];
        const double zero = 0.0;
        std::memcpy(e + 2, &zero, sizeof zero);
        ++g.entries;
        g.last_a = rec[1];
        g.last_b = rec[2];
        target = reinterpret_cast<double*>(e + 2);
      }
      double cur;
      std::memcpy(&cur, target, sizeof cur);
      cur += v;
      std::memcpy(target, &cur, sizeof cur);
    } else if (kind == 2) {
      if (g.labels < kLabelRoom) {
        // A work array too small for the labels' room ends the run as a
        // full one does, before a word outside it is touched.
        if (size - 1 - g.labels < 4 * g.entries) vm::ERROR("Statistics array limit (POLSCN)");
        work[size - 1 - g.labels] = rec[1];
        ++g.labels;
      } else {
        RECLABX(g.polygon, rec[1], g.last_a, g.last_b, g.label_box);
      }
    } else {
      double a;
      std::memcpy(&a, &rec[5], sizeof a);
      g.area += a;
      std::int32_t r[6] = {rec[1], rec[2], rec[3], rec[4], rec[5], rec[6]};
      vm::MEM_Put(arcs, ++g.arcs, r);
    }
  }
  RECEND();
  vm::MEMDEL(arc_channel);
  vm::MEMDEL(kanals.pal_work);
  vm::MEMDEL(kanals.node_translation);
  kanals.pal_work = kanals.node_translation = 0;
}

}  // namespace gen
