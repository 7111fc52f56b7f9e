#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "general/arcpal.hpp"
#include "general/measure.hpp"
#include "general/regrep.hpp"
#include "vmbase/file_sort.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"

namespace gen {

namespace {

struct RegionSettings {
  std::string component_subclass;
  bool id_flag = false;
  int mode = 2;
  int in_pat = -1, ov_pat = -1, out_pat = -1;
  int defs[4][4] = {};  // AREA, PERIMETER, SUB#, SUB-ID in the output table
  bool component_mode = false;
  std::string subclass;
} reg;

std::vector<int> g_alias;  // index = component; >0 root, <0 points on

[[noreturn]] void fatal(const char* text) { vm::FATAL(std::string_view(text)); }

// A region polygon record that does not reach its file, when it is written
// or when the file is closed: the regions would be left without their
// boundaries while their attribute records stand.
constexpr const char* kRegionPalWriteError = "Cannot write region PAL record (REGPLT)";

bool same_items(int a, int b) {
  const auto& x = vm::feat::table_items(a);
  const auto& y = vm::feat::table_items(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (vm::base::upper(x[i].name) != vm::base::upper(y[i].name) || x[i].type != y[i].type || x[i].width != y[i].width)
      return false;
  return true;
}

int open_pat(vm::CFStr cov, vm::CFStr sub) {
  int ch = -1, n = 0, L = 0;
  if (!cov.trimmed().empty()) vm::MEROAT(cov, 11, sub, 1, ch, n, L);
  return ch > 0 ? ch : -1;
}

// 0, or -1 when input and overlay items disagree.
int open_region_tables(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, vm::CFStr sub) {
  reg.in_pat = reg.ov_pat = reg.out_pat = -1;
  int st = 0;
  if (reg.mode == 1) {
    reg.in_pat = open_pat(input, sub);
    if (reg.in_pat < 0) {
      vm::MERCAT(input, 11, sub, 0, reg.in_pat, st);
      if (st != 0) fatal("Cannot create input region PAT (CRERPT)");
    }
  } else if (reg.mode == 2) {
    reg.in_pat = open_pat(input, sub);
    if (reg.in_pat < 0) fatal("Cannot open input region PAT (CRERPT)");
  } else {
    reg.in_pat = open_pat(input, sub);
    reg.ov_pat = open_pat(overlay, sub);
    if (reg.in_pat < 0 && reg.ov_pat < 0) fatal("Cannot open input region PAT (CRERPT)");
    if (reg.in_pat > 0 && reg.ov_pat > 0 && !same_items(reg.in_pat, reg.ov_pat)) {
      vm::MERCLS(reg.in_pat);
      vm::MERCLS(reg.ov_pat);
      reg.in_pat = reg.ov_pat = -1;
      return -1;
    }
  }
  const int model = reg.in_pat > 0 ? reg.in_pat : reg.ov_pat;
  vm::MERCAT(output, 11, sub, model, reg.out_pat, st);
  if (st != 0 || reg.out_pat < 1) fatal("Cannot create output region PAT (CRERPT)");
  const std::string s = vm::base::upper(sub.trimmed());
  const std::string names[4] = {"AREA", "PERIMETER", s + "#", s + "-ID"};
  for (int i = 0; i < 4; ++i) {
    int ans = 0;
    vm::MEREXI(reg.out_pat, names[i], reg.defs[i], ans);
    if (ans == 0) fatal("Item definition error for region PAT (CRERPT)");
  }
  return 0;
}

}  // namespace

void CRERPT(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, vm::CFStr subclass, int& status) {
  status = open_region_tables(input, overlay, output, subclass);
}

void WRTRPT(const int& g, const double& area, const double& perimeter, const int& k) {
  int source = reg.in_pat;
  if (source < 0 || g < 0) source = reg.ov_pat;
  if (source < 0) source = reg.in_pat;
  const int number = g < 0 ? -g : g;
  const int reclen = vm::feat::table_reclen(reg.out_pat);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, vm::feat::table_reclen(source))) + 1);
  int st = -1;
  if (source > 0) vm::MERGET(source, number, rec.data(), st);
  const bool found = st == 0;
  if (!found) vm::MERIBF(reg.out_pat, rec.data(), reclen);
  auto enc = [&](int i, double v) {
    int s = 0;
    vm::MERENC(reg.defs[i][0], reg.defs[i][1], reg.defs[i][2], reg.defs[i][3], v, " ", reclen, rec.data(), s);
  };
  if (!found || vm::MERINF(0, 16) != 1) {
    enc(0, area);
    enc(1, perimeter);
  }
  enc(2, k);
  if (!found || reg.id_flag) enc(3, k);
  vm::MERPUT(reg.out_pat, k, rec.data(), st);
  if (st != 0) fatal("Cannot write record to output region PAT (WRTRPT)");
}

void CLSRPT(vm::CFStr, vm::CFStr) {
  for (int* ch : {&reg.in_pat, &reg.ov_pat, &reg.out_pat}) {
    if (*ch > 0) vm::MERCLS(*ch);
    *ch = -1;
  }
}

namespace {

struct RegionArc {
  int component, arc, node_a, node_b, direction, region;
};

// Pairs of words in ascending order of their first word: a quicksort that
// partitions around the key of the middle pair, keeps the ranges still to
// sort on a stack of its own and goes on with the smaller part (so the
// stack never holds more than about log2(n) ranges).
void quicksort_pairs(std::vector<std::array<std::int32_t, 2>>& v) {
  if (v.size() < 2) return;
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> ranges{{0, static_cast<std::ptrdiff_t>(v.size()) - 1}};
  auto key = [&](std::ptrdiff_t i) { return v[static_cast<std::size_t>(i)][0]; };
  while (!ranges.empty()) {
    auto [lo, hi] = ranges.back();
    ranges.pop_back();
    while (lo < hi) {
      const std::int32_t pivot = key(lo + (hi - lo) / 2);
      std::ptrdiff_t i = lo, j = hi;
      while (i <= j) {
        while (key(i) < pivot) ++i;
        while (key(j) > pivot) --j;
        if (i <= j) std::swap(v[static_cast<std::size_t>(i++)], v[static_cast<std::size_t>(j--)]);
      }
      if (j - lo < hi - i) {
        ranges.emplace_back(i, hi);
        hi = j;
      } else {
        ranges.emplace_back(lo, j);
        lo = i;
      }
    }
  }
}

// The base library's file sort in the propagation's work area of 32,000
// words; a sort that cannot keep its runs ends the run.
void sort_records(int length, const vm::SortRead& read, const vm::SortCompare& compare, const vm::SortWrite& write) {
  constexpr int kWork = 32000;
  std::vector<std::int32_t> work(kWork);
  std::int32_t first[6], second[6];
  const int per_pass = kWork / (length + 1);
  int count = 0, status = 0;
  vm::SRTFIL(length, per_pass, work.data(), work.data() + per_pass, first, second, read, compare, write, count, status);
  if (status != 0) fatal("Sort work file error (REGPLT)");
}

RegionArc get_region_arc(int channel, int record) {
  std::int32_t w[6] = {};
  int st = 0;
  vm::MEMGET(channel, record, w, st);
  if (st != 0) fatal("Cannot read region arc record");
  return {w[0], w[1], w[2], w[3], w[4], w[5]};
}
void put_region_arc(int channel, int record, const RegionArc& r) {
  const std::int32_t w[6] = {r.component, r.arc, r.node_a, r.node_b, r.direction, r.region};
  vm::MEMPUT(channel, record, w);
}

}  // namespace

void ADNODE(const int& channel, const int& record, const int& node) {
  std::int32_t w[6] = {};
  int st = 0;
  vm::MEMGET(channel, record, w, st);
  if (st != 0) fatal("Memsys get error (ADNODE)");
  RegionArc r{w[0], w[1], w[2], w[3], w[4], w[5]};
  if (r.arc < 0) {
    r.arc = -r.arc;
    r.node_b = r.node_a;
    r.node_a = node;
    r.direction = -r.direction;
  } else {
    r.node_b = node;
  }
  put_region_arc(channel, record, r);
}

namespace {

// Builds one region's polygon record from its arc records.
class RegionWriter {
 public:
  RegionWriter(int arc_unit, int pal_unit) : arcs_(arc_unit), pal_(pal_unit) {
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    vm::MEMCRE(6, ring_in_, s1);
    vm::MEMCRE(3, ring_out_, s2);
    vm::MEMCRE(1, usage_, s3);
    if (s1 != 0) fatal("Cannot get channel for ARCPAL input");
    if (s2 != 0) fatal("Cannot get channel for ARCPAL output");
    if (s3 != 0) {
      vm::MESRTN("REGPLT");
      fatal("Cannot get channel for ARCPAL usage");
    }
    vm::MEMCRE(2, index_, s4);
    if (s4 != 0) fatal("Cannot get channel for connected component index");
  }
  ~RegionWriter() {
    vm::MEMDEL(ring_in_);
    vm::MEMDEL(ring_out_);
    vm::MEMDEL(usage_);
    vm::MEMDEL(index_);
  }

  // One record of the region in hand, in arc order: a record of the arc
  // before it lies between two polygons of the region, which join.
  void take(const RegionArc& r) {
    if (kept_.empty() || r.arc != prev_arc_) {
      kept_.push_back({r.arc, r.node_a, r.node_b, r.direction});
      pairs_.emplace_back(r.component, static_cast<int>(kept_.size()) - 1);
    } else {
      REG_ALIAS(r.component, pairs_.back().first);
      kept_.pop_back();
      pairs_.pop_back();
    }
    prev_arc_ = r.arc;
  }

  // After the region's last record: its polygon and attribute records.
  void finish(int region_as_read) {
    std::vector<std::pair<int, int>> pairs = std::move(pairs_);
    const std::vector<Kept> kept = std::move(kept_);
    pairs_.clear();
    kept_.clear();
    prev_arc_ = 0;
    double box[4];
    vm::BOXEMP(box);
    double area = 0, perimeter = 0;
    // The component index by root (SRTPAI on its channel).
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::int32_t w[2] = {REG_ALGET(pairs[i].first), pairs[i].second};
      vm::MEMPUT(index_, static_cast<int>(i) + 1, w);
    }
    SRTPAI(index_, static_cast<int>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::int32_t w[2] = {0, 0};
      int g = 0;
      vm::MEMGET(index_, static_cast<int>(i) + 1, w, g);
      if (g != 0) {
        vm::MESRTN("RXAWT");
        fatal("Cannot read component index");
      }
      pairs[i] = {w[0], w[1]};
    }
    entries_.clear();
    auto rec = std::make_unique<vm::ArcRecord>();
    int ring = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const Kept& k = kept[static_cast<std::size_t>(pairs[i].second)];
      int st = 0;
      vm::ARCRDR(arcs_, k.arc, *rec, st);
      if (st != 0) {
        vm::MESRTN("RXAWT");
        fatal("Cannot read arc for region");
      }
      if (rec->lpoly != rec->rpoly && rec->n >= 1) {
        double a = 0, len = 0, sx = 0, sy = 0, b[4];
        MEASUR(rec->n, rec->xy, a, len, sx, sy, b);
        vm::BOXMAX(box, b);
        if (k.direction == 1) a = -a;
        area += a;
        perimeter += len;
        std::int32_t w[6] = {k.arc, k.from, k.to, k.direction, 0, 0};
        std::memcpy(&w[4], &a, sizeof a);
        vm::MEMPUT(ring_in_, ++ring, w);
      }
      const bool last_of_component = i + 1 == pairs.size() || pairs[i + 1].first != pairs[i].first;
      if (!last_of_component) continue;
      if (ring > 0) {
        int count = 0;
        ARCPAL(1, 0, ring, ring_in_, count, ring_out_);
        for (int j = 1; j <= count; ++j) {
          std::int32_t t[3];
          int g = 0;
          vm::MEMGET(ring_out_, j, t, g);
          if (g != 0) {
            vm::MESRTN("RXAWT");
            fatal("Cannot read ARCPAL output");
          }
          entries_.insert(entries_.end(), {t[0], t[1], 0});
        }
      }
      ring = 0;
      if (reg.component_mode) {
        // Each component is a region of its own; the box keeps growing over
        // the components of one input region.
        const int record_no = put_record(box);
        WRTRPT(region_as_read, area, perimeter, record_no);
        component_region[pairs[i].first] = record_no;
        entries_.clear();
        area = perimeter = 0;
      } else if (i + 1 < pairs.size()) {
        entries_.insert(entries_.end(), {0, 0, 0});
      }
    }
    if (!reg.component_mode) {
      const int k = put_record(box);
      WRTRPT(region_as_read, area, perimeter, k);
    }
  }

  // Component mode: the region record of each component root.
  std::map<int, int> component_region;

 private:
  // Blocks of 10,000 entries: the first by PALWT, the others by PALWTM.
  int put_record(const double (&box)[4]) {
    // Each block is written whole before it is handed on: the record is not
    // cleared first.
    auto rec = std::make_unique_for_overwrite<vm::PalRecord>();
    std::copy_n(box, 4, rec->box);
    const int total = static_cast<int>(entries_.size() / 3);
    int done = 0, number = 0, st = 0;
    do {
      const int k = std::min(vm::kPalBlock, total - done);
      std::copy_n(entries_.begin() + 3 * done, 3 * k, rec->e);
      if (done == 0) {
        rec->n = k;
        vm::PALWT(pal_, number, *rec);
        if (number <= 0) fatal(kRegionPalWriteError);
      } else {
        rec->n = done + k;
        vm::PALWTM(pal_, *rec, st);
        if (st != 0) fatal(kRegionPalWriteError);
      }
      done += k;
    } while (done < total);
    return number;
  }

  struct Kept {
    int arc, from, to, direction;
  };
  int arcs_, pal_;
  int ring_in_ = 0, ring_out_ = 0, usage_ = 0, index_ = 0;
  std::vector<std::int32_t> entries_;
  // The region in hand: its kept entries and their (component, entry) pairs.
  std::vector<Kept> kept_;
  std::vector<std::pair<int, int>> pairs_;
  int prev_arc_ = 0;
};

// The region whose arc records RXAWT receives: the writer of REGPLT, the
// region's number as read, its record count and the records taken so far.
struct RegionInHand {
  RegionWriter* writer = nullptr;
  int region = 0, count = 0, taken = 0;
} g_in_hand;

}  // namespace

void RXAWT(const int& size, const int* record) {
  if (g_in_hand.writer == nullptr || size != 6 || record == nullptr) {
    vm::MESRTN("RXAWT");
    fatal("Cannot read region arc entry");
  }
  g_in_hand.writer->take({record[0], record[1], record[2], record[3], record[4], record[5]});
  if (++g_in_hand.taken == g_in_hand.count) {
    g_in_hand.writer->finish(g_in_hand.region);
    g_in_hand.taken = 0;
  }
}

bool rxawt_region_in_hand() { return g_in_hand.writer != nullptr; }

void SRTPAI(const int& channel, const int& n) {
  std::vector<std::array<std::int32_t, 2>> v(static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < v.size(); ++i) {
    int st = 0;
    vm::MEMGET(channel, static_cast<int>(i) + 1, v[i].data(), st);
    if (st != 0) {
      vm::MESRTN("SRTPAI");
      fatal("Memsys read error");
    }
  }
  quicksort_pairs(v);
  for (std::size_t i = 0; i < v.size(); ++i) vm::MEMPUT(channel, static_cast<int>(i) + 1, v[i].data());
}

void REG_ALCRE() { g_alias.assign(1, 0); }
int REG_ALNEW() {
  const int n = static_cast<int>(g_alias.size());
  g_alias.push_back(n);
  return n;
}
int REG_ALGET(int c) {
  int guard = static_cast<int>(g_alias.size());
  while (c > 0 && c < static_cast<int>(g_alias.size()) && g_alias[static_cast<std::size_t>(c)] < 0 && guard-- > 0)
    c = -g_alias[static_cast<std::size_t>(c)];
  if (c <= 0 || c >= static_cast<int>(g_alias.size())) fatal("MEMGET ERROR (REG_ALGET)");
  return c;
}
int REG_ALIAS(int a, int b) {
  const auto known = [](int c) { return c > 0 && c < static_cast<int>(g_alias.size()); };
  if (!known(a) || !known(b)) fatal("ERROR MEMGET (REG_ALIAS)");
  const int r = std::min(REG_ALGET(a), REG_ALGET(b));
  for (int start : {a, b}) {
    int c = start;
    while (c != r) {
      const int next = g_alias[static_cast<std::size_t>(c)] < 0 ? -g_alias[static_cast<std::size_t>(c)] : 0;
      g_alias[static_cast<std::size_t>(c)] = -r;
      if (next == 0) break;
      c = next;
    }
  }
  return r;
}
void REG_ALDEL() { g_alias.clear(); }

void REGCMP(vm::CFStr subclass) { reg.component_subclass = std::string(subclass.trimmed()); }
void REGIDS() { reg.id_flag = true; }

void REGPLT(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, vm::CFStr subclass) {
  reg.subclass = std::string(subclass.trimmed());
  int agree = 0;
  CRERPT(input, overlay, output, subclass, agree);
  if (agree == -1) {
    vm::MESCHR(subclass.trimmed());
    vm::WARN("Region subclass %1% not propagated because item");
    vm::WARN("definitions in input and overlay covers do not agree.");
    int st = 0;
    vm::RXPDEL(output, subclass, st);
    if (st != 0) fatal("Cannot delete temp rxp in out cover (REGPLT)");
    return;
  }
  int rxp = 0, pal = 0, arc = 0, rpal = 0, st = 0;
  vm::RXPOPN(rxp, output, subclass, 1, 1, st);
  if (st != 0) fatal("Unable to open RXP file (REGPLT)");
  vm::PALOPN(pal, output, 1, 1, st);
  if (st != 0) fatal("Unable to open PAL file (REGPLT)");
  vm::ARCOPN(arc, output, 1, 1, st);
  if (st != 0) fatal("Unable to open ARC file (REGPLT)");
  vm::PALCRE3(rpal, output, subclass, st);
  if (st != 0) fatal("Unable to create region PAL file (REGPLT)");
  reg.component_mode =
      !reg.component_subclass.empty() && vm::base::upper(reg.component_subclass) == vm::base::upper(reg.subclass);
  REG_ALCRE();

  std::vector<vm::RxpRecord> rxps;
  for (int n = 1;; ++n) {
    vm::RxpRecord r{};
    vm::RXPRDR(rxp, n, r, st);
    if (st != 0) break;
    rxps.push_back(r);
  }
  vm::RXPCLS(rxp);

  RegionWriter writer(arc, rpal);
  auto pal_rec = std::make_unique<vm::PalRecord>();
  // The region arc records of the region in hand, in a channel of their
  // own (6 words: component, arc, node A, node B, direction, region).
  int region_channel = 0, count = 0;
  vm::MEMCRE(6, region_channel, st);
  if (st != 0) fatal("Cannot create memsys channel for arc region file");
  std::vector<std::pair<int, int>> component_polygons;  // component mode
  std::vector<int> as_read(rxps.size());
  for (std::size_t i = 0; i < rxps.size(); ++i) as_read[i] = rxps[i].region;
  int running = 0;
  for (std::size_t i = 0; i < rxps.size(); ++i) {
    const int number = as_read[i];
    if (i == 0 || as_read[i - 1] != number) ++running;
    if (!reg.component_mode) rxps[i].region = running;
    const int component = REG_ALNEW();
    if (reg.component_mode) component_polygons.emplace_back(component, rxps[i].poly);
    vm::PALRDR(pal, rxps[i].poly, *pal_rec, st);
    if (st != 0) fatal("Cannot read PAL record");
    const int total = pal_rec->n;
    int ring_start = count;
    int first_node = 0;  // where the ring starts, as its first entry gives it
    auto close_ring = [&]() {
      if (count > ring_start) ADNODE(region_channel, count, first_node);
    };
    for (int e = 0; e < total; ++e) {
      if (e > 0 && e % vm::kPalBlock == 0) {
        vm::PALRDM(pal, e + 1, *pal_rec, st);
        if (st != 0) fatal("Cannot read PAL extension record");
      }
      const int* t = &pal_rec->e[3 * (e % vm::kPalBlock)];
      if (t[0] == 0) {
        close_ring();
        ring_start = count;
        continue;
      }
      if (count > ring_start) ADNODE(region_channel, count, t[1]);
      else first_node = t[1];
      put_region_arc(region_channel, ++count, {component, t[0], t[1], 0, -1, number});
    }
    close_ring();
    const bool region_ends = i + 1 == rxps.size() || as_read[i + 1] != number;
    if (region_ends) {
      if (count == 0) {
        writer.finish(number);
      } else {
        // The region is let go however its writing ends.
        struct InHand {
          InHand(RegionWriter& w, int region, int n) { g_in_hand = {&w, region, n, 0}; }
          ~InHand() { g_in_hand = {}; }
        } in_hand(writer, number, count);
        // Its arc records by arc number, to RXAWT.
        int next = 0;
        sort_records(
            6,
            [&](const int&, std::int32_t* w, int& end) {
              end = next == count;
              if (end) return;
              const RegionArc r = get_region_arc(region_channel, ++next);
              const std::int32_t rec[6] = {r.component, r.arc, r.node_a, r.node_b, r.direction, r.region};
              std::copy(rec, rec + 6, w);
            },
            [](const std::int32_t* a, const std::int32_t* b) { return a[1] < b[1]   ? -1
                                                                      : a[1] > b[1] ? 1
                                                                                    : 0; },
            [](const int& size, const std::int32_t* w) { RXAWT(size, w); });
      }
      count = 0;
    }
  }
  if (reg.component_mode) {
    // Each polygon goes with the region record of its component.
    rxps.clear();
    for (const auto& [component, polygon] : component_polygons) {
      const auto it = writer.component_region.find(REG_ALGET(component));
      if (it == writer.component_region.end()) fatal("Cannot read component-region record");
      rxps.push_back({it->second, polygon});
    }
    std::vector<vm::RxpRecord> unsorted;
    unsorted.swap(rxps);
    std::size_t next = 0;
    sort_records(
        2,
        [&](const int&, std::int32_t* w, int& end) {
          end = next == unsorted.size();
          if (end) return;
          w[0] = unsorted[next].region;
          w[1] = unsorted[next++].poly;
        },
        [](const std::int32_t* a, const std::int32_t* b) {
          return a[0] != b[0] ? (a[0] < b[0] ? -1 : 1) : a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : 0;
        },
        [&](const int&, const std::int32_t* w) {
          rxps.push_back({w[0], w[1]});
        });
  }
  // The cross-references renumbered in region order.
  vm::RXPDEL(output, subclass, st);
  vm::RXPCRE(rxp, output, subclass, st);
  if (st != 0) fatal("RXP write error");
  // A record that does not reach the file, when it is written or when the
  // file is closed, would leave the regions without their polygons.
  const char* const write_error = reg.component_mode ? "RXP write error" : "Cannot write RXP record";
  for (const vm::RxpRecord& r : rxps) {
    int n = 0;
    vm::RXPWT(rxp, n, r);
    if (n <= 0) fatal(write_error);
  }
  if (vm::rxpclsC(rxp) != 0) fatal(write_error);
  vm::MEMDEL(region_channel);
  REG_ALDEL();
  vm::PALCLS(pal);
  vm::ARCCLS(arc);
  if (vm::palclsC(rpal) != 0) fatal(kRegionPalWriteError);
  CLSRPT(output, subclass);
}

void REGREP(vm::CFStr input, vm::CFStr overlay, vm::CFStr output, const int& mode) {
  reg.mode = mode;
  int ch = 0, st = 0;
  vm::COPEN(output, 11, ch, st);
  if (st != 0) fatal("Coverage not found (REGREP)");
  std::vector<std::string> subs;
  for (;;) {
    int cls = 0, attr = 0;
    char sub[33];
    vm::CENTRY(ch, cls, sub, attr);
    if (cls != 11) break;
    subs.emplace_back(vm::CFStr(sub).trimmed());
  }
  vm::CCLOSE(ch);
  for (const std::string& s : subs) REGPLT(input, overlay, output, s);
}

void regrepC(const char* input, const char* overlay, const char* output, int mode) {
  auto v = [](const char* s) { return std::string_view(s ? s : ""); };
  REGREP(v(input), v(overlay), v(output), mode);
}

}  // namespace gen
