#include "vplib/featdraw/feature_drawing.hpp"

#include "captured_feature.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/hidden.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/feature_counts.hpp"
#include "voklib/item_channels.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symdraw/route_class.hpp"

namespace vp {

namespace {

constexpr int kPlotFileDevice = 1039;
constexpr int kAfterArcSymbol = 1000;

// Numbers met so far: dense below a bound, a hash set above it, so that a
// stray large number read from a file costs no memory.
class NumberSet {
 public:
  // True when N was not in the set; it is then.
  bool insert(int n) {
    if (n >= 0 && n < kDense) {
      const auto i = static_cast<std::size_t>(n);
      if (i >= dense_.size()) dense_.resize(std::max<std::size_t>(i + 1, dense_.size() * 2), false);
      if (dense_[i]) return false;
      dense_[i] = true;
      return true;
    }
    return sparse_.insert(n).second;
  }

 private:
  static constexpr int kDense = 1 << 24;
  std::vector<bool> dense_;
  std::unordered_set<int> sparse_;
};

// The selected set of a class made current: whether it restricts what is
// drawn, and whether anything is left to draw.
struct Selection {
  bool used = false;
  bool empty = false;
};
// Rule A: used when the class has features and not all are selected.
Selection rule_a(vm::CFStr coverage, int cls, vm::CFStr subclass = {}) {
  int nsel = 0, ntot = 0;
  sel::SELMEM(coverage, cls, subclass, nsel, ntot);
  Selection s;
  s.used = ntot > 0 && nsel != ntot;
  s.empty = s.used && nsel <= 0;
  return s;
}
// Rule B: used whenever the class has features.
Selection rule_b(vm::CFStr coverage, int cls) {
  int nsel = 0, ntot = 0;
  sel::SELMEM(coverage, cls, {}, nsel, ntot);
  Selection s;
  s.used = ntot > 0;
  s.empty = s.used && nsel <= 0;
  return s;
}

int point_count(const vm::ArcRecord& a) { return std::clamp(a.n, 0, vm::kArcMaxVertices); }
std::span<const double> arc_points(const vm::ArcRecord& a) {
  return {a.xy, static_cast<std::size_t>(2 * point_count(a))};
}

bool arc_visible(const vm::ArcRecord& a) {
  const int n = point_count(a);
  if (n < 1) return false;
  mc::Box b{a.xy[0], a.xy[1], a.xy[0], a.xy[1]};
  for (int i = 1; i < n; ++i) {
    b[0] = std::min(b[0], a.xy[2 * i]);
    b[1] = std::min(b[1], a.xy[2 * i + 1]);
    b[2] = std::max(b[2], a.xy[2 * i]);
    b[3] = std::max(b[3], a.xy[2 * i + 1]);
  }
  int visible = 0;
  mc::CVIS(b, visible);
  return visible != 0;
}

bool box_visible(const double (&box)[4]) {
  int visible = 0;
  mc::CVIS(mc::Box{box[0], box[1], box[2], box[3]}, visible);
  return visible != 0;
}

// One arc in the drawing mode: its line (hidden arcs with the hidden line
// symbol, backwards when asked), symbol 1000 after it, and its number at
// the midpoint unless it is hidden while the hidden symbol is 0.
void draw_arc(const vm::ArcRecord& a, int mode, bool backwards) {
  CapturedFeature captured(a.id);
  const bool hidden = sel::HIDCHK(a.id);
  if (mode != 2) {
    if (hidden) CLNSYM(sel::HIDINF(2));
    const int n = point_count(a);
    int st = 0;
    mc::CLINE(backwards ? -n : n, arc_points(a), st);
  }
  CLNSYM(kAfterArcSymbol);
  if (mode != 0 && !(hidden && sel::HIDINF(2) == 0)) {
    int st = 0;
    ADWAID(point_count(a), arc_points(a), a.id, 2, st);
  }
}

struct ArcFile {
  int unit = 0;
  explicit ArcFile(vm::CFStr coverage) {
    int st = 0;
    vm::ARCOPN(unit, coverage, 1, 1, st);
    if (st != 0) unit = 0;
  }
  ~ArcFile() {
    if (unit > 0) vm::ARCCLS(unit);
  }
  bool open() const { return unit > 0; }
  ArcFile(const ArcFile&) = delete;
  ArcFile& operator=(const ArcFile&) = delete;
};

struct PalFile {
  int unit = 0;
  PalFile(vm::CFStr coverage, int kind) {
    int st = 0;
    vm::PALOPN(unit, coverage, 1, kind, st);
    if (st != 0) unit = 0;
  }
  PalFile(vm::CFStr coverage, vm::CFStr subclass) {
    int st = 0;
    vm::PALOPN3(unit, coverage, subclass, 1, st);
    if (st != 0) unit = 0;
  }
  ~PalFile() { close(); }
  void close() {
    if (unit > 0) vm::PALCLS(unit);
    unit = 0;
  }
  bool open() const { return unit > 0; }
  PalFile(const PalFile&) = delete;
  PalFile& operator=(const PalFile&) = delete;
};

// Calls FN(arc entry, polygon on the other side) for every entry of the
// polygon record just read, reading its further blocks; false when a block
// read fails or FN asks to stop (FN returns false).
template <class Fn>
bool each_pal_entry(int unit, vm::PalRecord& pal, Fn fn) {
  const int total = pal.n;
  for (int first = 1; first <= total;) {
    const int k = std::min(vm::kPalBlock, total - first + 1);
    for (int i = 0; i < k; ++i)
      if (!fn(pal.e[3 * i], pal.e[3 * i + 2])) return false;
    first += k;
    if (first > total) break;
    int st = 0;
    vm::PALRDM(unit, first, pal, st);
    if (st != 0) return false;
  }
  return true;
}

int absolute_arc(int entry) { return entry == INT_MIN ? 0 : (entry < 0 ? -entry : entry); }

// Adds the arcs of the polygon just read to MARKS; false when a further
// block cannot be read.
bool mark_arcs(int unit, vm::PalRecord& pal, std::vector<int>& marks) {
  return each_pal_entry(unit, pal, [&](int arc, int) {
    if (const int a = absolute_arc(arc); a != 0) marks.push_back(a);
    return true;
  });
}

// Draws each marked arc once, in ascending number.
void draw_marked(const ArcFile& arcs, std::vector<int>& marks, vm::ArcRecord& rec) {
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  for (const int a : marks) {
    if (vm::QBREAK()) return;
    int st = 0;
    vm::ARCRDR(arcs.unit, a, rec, st);
    if (st != 0) return;
    draw_arc(rec, 0, false);
  }
}

// Reads the arcs in file order (or, with a used selection, the selected
// ones by number) and hands each to FN until the end, a read error or the
// interrupt.
template <class Fn>
void each_arc(const ArcFile& arcs, bool by_selection, vm::ArcRecord& rec, Fn fn) {
  for (;;) {
    if (vm::QBREAK()) return;
    int st = 0;
    if (by_selection) {
      int f = 0;
      sel::SELNXT(f);
      if (f <= 0) return;
      vm::ARCRDR(arcs.unit, f, rec, st);
    } else {
      int n = 0;
      vm::ARCRD(arcs.unit, n, rec, st);
    }
    if (st != 0) return;
    fn(rec);
  }
}

// The number written beside a node or label point: in a projected map of
// unit code 2 the point is projected forward and written in map units.
void write_number(double x, double y, int number, bool blank_first) {
  const bool projected = mc::map_value(5) == 2.0 && prj::VALPRJ(1, 1) != -1;
  int st = 0;
  if (projected) {
    std::array<double, 2> p{x, y};
    int parts = 0, pst = 0;
    prj::Pieces pieces{};
    prj::TRNPRJ(p, 1, 2, 1, parts, pieces, pst);
    x = p[0];
    y = p[1];
    mc::CUNITS(3, st);
  }
  mc::CMOVE(x, y);
  if (blank_first) CTEXT(1, " ");
  CNUMBR(number);
  if (projected) mc::CUNITS(2, st);
}

std::string user_number_item(vm::CFStr coverage) {
  std::string_view path = coverage.trimmed();
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return vm::base::upper(path) + "-ID";
}

}  // namespace

const char* errmsg_text(int code) {
  switch (code) {
    case 3090: return "No topology found for coverage";
    case 3011: return "No arcs within ARC file";
    case 2002: return "Error accessing label file";
    case 3110: return "Bad TIC file";
    case 3100: return "Poorly formed coverage file (internal errors)";
    case 3080: return "Cannot open codetable file";
    case 3070: return "Cannot open centroid file";
    case 3060: return "Cannot open PAL file";
    case 3050: return "Cannot open ALT file";
    case 3040: return "Cannot open NCT file";
    case 3030: return "Cannot open label file";
    case 3020: return "Cannot open tic file";
    case 3010: return "Cannot open ARC file";
    case 3000: return "Cannot find coverage";
    case 2101: return "Arcs Cannot Be Plotted/&Invalid Symbol Number";
    case 2020: return "Centroid from wrong polygon";
    case 2010: return "ARC not part of desired polygon";
    case 2001: return "Error accessing ARC file";
    case 1001: return "Invalid number of points in ARC";
    case 1000: return "DAZ Error";
    default: return "";
  }
}

void ERRMSG(const int& code) {
  const std::string_view text = errmsg_text(code);
  if (text.empty()) return;
  vm::NONFTL(text);
}

void ADWAID(const int& n, std::span<const double> points, const int& number, const int& position, int& status) {
  const int count = std::min<int>(n, static_cast<int>(points.size() / 2));
  if (count < 2) {
    status = 1001;
    return;
  }
  double x = 0, y = 0;
  if (position == 1) {
    x = points[static_cast<std::size_t>(2 * count - 2)];
    y = points[static_cast<std::size_t>(2 * count - 1)];
  } else {
    int segment = 0;
    AMIDPT(count, points, segment, x, y);
  }
  mc::CMOVE(x, y);
  CNUMBR(number);
  status = 0;
}

void ADWNOD(const double& x, const double& y, const int& number, const int& mode, int& status) {
  if (mode != 2) mc::CMARK(x, y, 0);
  if (mode != 0) write_number(x, y, number, mode == 1);
  status = 0;
}

void ADWLAB(const int& number, std::span<const double, 2> point, std::span<const double, 4> box, const int& mode,
            int& status) {
  const double x = point[0], y = point[1];
  const bool degenerate = box[0] == x && box[1] == y && box[2] == x && box[3] == y;
  const float angle = degenerate ? 0.0f : static_cast<float>(box[1]);
  if (mode != 2) {
    mc::CMKROT(angle);
    mc::CMARK(x, y, 0);
    mc::CMKROT(0.0f);
  }
  if (mode != 0) write_number(x, y, number, false);
  status = 0;
}

void FDWARC(vm::CFStr coverage, const int& mode, int& status) {
  if (static_cast<int>(VALOF(1)) == kPlotFileDevice) {
    FDWARP(2, coverage, mode, status);
    if (status == 0) return;
  }
  const Selection s = rule_b(coverage, vm::feat::kArcClass);
  if (s.empty) return;
  ArcFile arcs(coverage);
  if (!arcs.open()) {
    status = 3010;
    return;
  }
  auto rec = std::make_unique<vm::ArcRecord>();
  each_arc(arcs, s.used, *rec, [&](const vm::ArcRecord& a) {
    if (arc_visible(a)) draw_arc(a, mode, false);
  });
  status = 0;
}

void FDWPOL(vm::CFStr coverage, int& status) {
  if (static_cast<int>(VALOF(1)) == kPlotFileDevice) {
    FDWARP(3, coverage, 0, status);
    if (status == 0) return;
  }
  const Selection s = rule_a(coverage, vm::feat::kPolyClass);
  if (s.empty) {
    status = 0;
    return;
  }
  auto rec = std::make_unique<vm::ArcRecord>();
  if (!s.used) {
    if (vm::PALEXI(coverage) == 0) {
      status = 3060;
      return;
    }
    ArcFile arcs(coverage);
    if (!arcs.open()) {
      status = 3010;
      return;
    }
    each_arc(arcs, false, *rec, [&](const vm::ArcRecord& a) {
      if (arc_visible(a)) draw_arc(a, 0, false);
    });
    status = 0;
    return;
  }
  PalFile pal(coverage, 1);
  if (!pal.open()) {
    PalFile plain(coverage, 2);
    if (!plain.open()) {
      status = 3060;
      return;
    }
    plain.close();
    ArcFile arcs(coverage);
    if (!arcs.open()) {
      status = 3010;
      return;
    }
    each_arc(arcs, false, *rec, [&](const vm::ArcRecord& a) {
      if (a.lpoly == 0 || a.rpoly == 0 || sel::QSELCT(a.lpoly) != 0 || sel::QSELCT(a.rpoly) != 0) draw_arc(a, 0, false);
    });
    status = 0;
    return;
  }
  auto record = std::make_unique<vm::PalRecord>();
  std::vector<int> marks;
  for (;;) {
    if (vm::QBREAK()) break;
    int p = 0, st = 0;
    sel::SELNXT(p);
    if (p <= 0) break;
    vm::PALRDR(pal.unit, p, *record, st);
    if (st != 0) break;
    if (!box_visible(record->box)) continue;
    if (!mark_arcs(pal.unit, *record, marks)) {
      status = 3060;
      return;
    }
  }
  pal.close();
  ArcFile arcs(coverage);
  if (!arcs.open()) {
    status = 3010;
    return;
  }
  draw_marked(arcs, marks, *rec);
  status = 0;
}

void FDWREG(vm::CFStr coverage, vm::CFStr subclass, int& status) {
  const Selection s = rule_a(coverage, vm::feat::kRegionClass, subclass);
  if (s.empty) {
    status = 0;
    return;
  }
  if (vm::RXPPRL(coverage, subclass) != 2) {
    status = -6;
    return;
  }
  PalFile pal(coverage, subclass);
  if (!pal.open()) {
    status = 3060;
    return;
  }
  auto record = std::make_unique<vm::PalRecord>();
  std::vector<int> marks;
  for (;;) {
    if (vm::QBREAK()) break;
    int st = 0;
    if (s.used) {
      int r = 0;
      sel::SELNXT(r);
      if (r <= 0) break;
      vm::PALRDR(pal.unit, r, *record, st);
    } else {
      int n = 0;
      vm::PALRD(pal.unit, n, *record, st);
    }
    if (st != 0) break;
    if (box_visible(record->box) && !mark_arcs(pal.unit, *record, marks)) break;
  }
  pal.close();
  ArcFile arcs(coverage);
  if (!arcs.open()) {
    status = 3010;
    return;
  }
  auto rec = std::make_unique<vm::ArcRecord>();
  draw_marked(arcs, marks, *rec);
  status = 0;
}

void FDWARP(const int& kind, vm::CFStr coverage, const int& mode, int& status) {
  const Selection s = rule_a(coverage, kind == 3 ? vm::feat::kPolyClass : vm::feat::kArcClass);
  if (s.empty) return;
  const bool restrict_polygons = kind == 3 && s.used;
  const bool restrict_arcs = kind == 2 && s.used;
  ArcFile arcs(coverage);
  if (!arcs.open()) {
    status = 3010;
    return;
  }
  PalFile pal(coverage, 1);
  if (!pal.open()) {
    status = 3060;
    return;
  }
  int count = 0;
  vm::PALREC(pal.unit, count);
  count = std::max(count, 0);
  // Finished polygons by number; the one after the last is finished from
  // the start, and so is any number outside the file.
  std::vector<bool> finished(static_cast<std::size_t>(count) + 2, false);
  finished[static_cast<std::size_t>(count) + 1] = true;
  auto done = [&](int p) { return p < 1 || p > count || finished[static_cast<std::size_t>(p)]; };
  auto excluded = [&](int p) { return restrict_polygons && sel::QSELCT(p) == 0; };
  NumberSet drawn;
  auto record = std::make_unique<vm::PalRecord>();
  auto rec = std::make_unique<vm::ArcRecord>();
  int lowest = 1;  // every polygon below it is finished
  int current = count >= 1 ? 1 : 0;
  status = 0;
  while (current != 0 && !vm::QBREAK()) {
    int neighbour = 999999999;
    int st = 0;
    vm::PALRDR(pal.unit, current, *record, st);
    if (st == 0 && !excluded(current) && box_visible(record->box)) {
      bool failed = false;
      const bool complete = each_pal_entry(pal.unit, *record, [&](int entry, int other) {
        const int a = absolute_arc(entry);
        if (a == 0) return true;
        if (done(other) && !(other >= 1 && other <= count && excluded(other))) return true;
        if (!drawn.insert(a)) return true;
        if (!done(other) && other != current) neighbour = std::min(neighbour, other);
        if (restrict_arcs && sel::QSELCT(a) == 0) return true;
        int rst = 0;
        vm::ARCRDR(arcs.unit, a, *rec, rst);
        if (rst != 0) {
          failed = true;
          return false;
        }
        draw_arc(*rec, mode, entry < 0);
        return true;
      });
      if (failed) {
        status = -1;
        return;
      }
      if (!complete) return;
    }
    finished[static_cast<std::size_t>(current)] = true;
    if (neighbour != 999999999 && !done(neighbour)) {
      current = neighbour;
      continue;
    }
    while (lowest <= count && finished[static_cast<std::size_t>(lowest)]) ++lowest;
    current = lowest <= count ? lowest : 0;
  }
}

void FDWNOD(vm::CFStr coverage, const int& mode, vm::CFStr angle_item, int& status) {
  const Selection s = rule_a(coverage, vm::feat::kNodeClass);
  if (s.empty) {
    status = 0;
    return;
  }
  ArcFile arcs(coverage);
  if (!arcs.open()) {
    status = 3010;
    return;
  }
  int angle_channel = 0, number_channel = 0;
  auto close_items = [&] {
    if (angle_channel > 0) vok::GETCLS(angle_channel);
    if (number_channel > 0) vok::GETCLS(number_channel);
  };
  auto open_item = [&](vm::CFStr item, int& channel) {
    int st = 0;
    vok::GETOPN(channel, coverage, vm::feat::kNodeClass, item, {}, {}, st);
    if (st == 0 && channel > 0) return true;
    channel = 0;
    vm::MESRTN("FDWNOD");
    vm::NONFTL("Unable to open NAT file.");
    return false;
  };
  if (!angle_item.trimmed().empty() && !open_item(angle_item, angle_channel)) {
    status = 0;
    return;
  }
  if (mode >= 0 && vm::MEREAT(coverage, vm::feat::kNodeClass, {}) != 0 &&
      !open_item(user_number_item(coverage), number_channel)) {
    close_items();
    status = 0;
    return;
  }
  NumberSet met;
  auto rec = std::make_unique<vm::ArcRecord>();
  bool bad = false;
  each_arc(arcs, false, *rec, [&](const vm::ArcRecord& a) {
    const int n = point_count(a);
    if (bad || n < 1) return;
    const int ends[2][2] = {{a.fnode, 0}, {a.tnode, n - 1}};
    for (const auto& end : ends) {
      const int node = end[0];
      const double x = a.xy[2 * end[1]], y = a.xy[2 * end[1] + 1];
      int st = 0;
      if (node < 1) {
        if (angle_channel > 0 || number_channel > 0) {
          bad = true;
          return;
        }
        if (!sel::HIDCHK(node)) {
          CapturedFeature captured(node);
          mc::CMKROT(0.0f);
          ADWNOD(x, y, node, mode, st);
        }
        continue;
      }
      if (!met.insert(node)) continue;
      if (s.used && sel::QSELCT(node) == 0) continue;
      int number = node;
      double value = 0;
      if (number_channel > 0 && mode >= 0) {
        int vst = 0;
        vok::GETVAL(number_channel, node, value, vst);
        if (vst == 0) number = static_cast<int>(std::clamp(value, -2147483647.0, 2147483647.0));
      }
      float angle = 0.0f;
      if (angle_channel > 0) {
        int vst = 0;
        vok::GETVAL(angle_channel, node, value, vst);
        if (vst == 0) angle = static_cast<float>(value);
      }
      mc::CMKROT(angle);
      if (!sel::HIDCHK(number)) {
        CapturedFeature captured(node);
        ADWNOD(x, y, number, mode, st);
      }
    }
  });
  close_items();
  mc::CMKROT(0.0f);
  if (bad) {
    vm::MESRTN("FDWNOD");
    vm::NONFTL("Bad ARC-NODE relationship encountered.");
    status = -2;
    return;
  }
  status = 0;
}

void FDWPNT(vm::CFStr coverage, const int& mode, int& status) {
  const Selection s = rule_b(coverage, vm::feat::kPointClass);
  if (s.empty) return;
  int unit = 0, st = 0;
  vm::LABOPN(unit, coverage, 1, 1, st);
  if (st != 0 || unit < 1) {
    status = 3030;
    return;
  }
  vm::LabRecord rec{};
  status = 0;
  for (;;) {
    if (vm::QBREAK()) break;
    if (s.used) {
      int f = 0;
      sel::SELNXT(f);
      if (f <= 0) break;
      vm::LABRDR(unit, f, rec, st);
    } else {
      int n = 0;
      vm::LABRD(unit, n, rec, st);
    }
    if (st != 0) break;
    int visible = 0;
    mc::CVIS(mc::Box{rec.d[0], rec.d[1], rec.d[0], rec.d[1]}, visible);
    if (visible == 0) continue;
    CapturedFeature captured(rec.id);
    int lst = 0;
    ADWLAB(rec.id, std::span<const double, 2>(rec.d, 2), std::span<const double, 4>(rec.d + 2, 4), mode, lst);
    if (lst != 0) {
      status = 3100;
      break;
    }
  }
  vm::LABCLS(unit);
}

}  // namespace vp
