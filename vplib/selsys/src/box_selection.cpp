#include "selsys/box_selection.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "driver/driver.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/bins.hpp"
#include "selsys/hidden.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bebytes.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/route_sections.hpp"
#include "voklib/selection_state.hpp"
#include "vplib/kernel.hpp"

namespace sel {

namespace {

using vok::selcmn;

bool point_in(double x, double y, const double (&b)[4]) { return x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]; }

bool segments_meet(const double* xy, int n, const double (&box)[4]) {
  for (int i = 0; i + 1 < n; ++i) {
    const double p1[2] = {xy[2 * i], xy[2 * i + 1]}, p2[2] = {xy[2 * i + 2], xy[2 * i + 3]};
    int hit = 0;
    vok::SELSEG(p1, p2, box, hit);
    if (hit == 1) return true;
  }
  return n == 1 && point_in(xy[0], xy[1], box);
}

// The inside test of a line's points: its box decides when it lies in the
// box or misses it; otherwise a crossing line is inside unless the whole
// line must lie within.
bool line_in(const double* xy, int n, const double (&box)[4], bool within) {
  if (n < 1) return false;
  double b[4];
  vm::BOXFD2(xy, n, b);
  int rel = 0;
  vm::BOXCMP(box, b, rel);
  if (rel == 0) return true;
  if (rel == 2 || within) return false;
  return segments_meet(xy, n, box);
}

// Crossings of the ray from (x, y) towards -x with one line; a point exactly
// at the ray's height is nudged above it first.
int crossings(const double* xy, int n, double x, double y) {
  constexpr double kNudge = 1.0000000000000002;
  int count = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = xy[2 * i], x2 = xy[2 * i + 2];
    double y1 = xy[2 * i + 1], y2 = xy[2 * i + 3];
    if (y1 == y) y1 *= kNudge;
    if (y2 == y) y2 *= kNudge;
    if (std::min(y1, y2) > y || std::max(y1, y2) < y) continue;
    if (y1 != y2) {
      if (x >= x1 + (x2 - x1) * (y - y1) / (y2 - y1)) ++count;
    } else {
      count += (x1 <= x) + (x2 <= x);
    }
  }
  return count;
}

// What a class routine has open: its record count, the inside test of one
// feature, whether the bin candidates go per feature or only inside the test
// (the arcs of nodes, sections and routes), and what closes its files.
struct ClassScan {
  int count = 0;
  int kind = 0;             // bin kind
  std::string bin_sub;      // subclass of the bin file (annotation, regions)
  bool per_feature = true;  // candidates per feature
  bool outside_polygon = false;
  int arc_map = 0;  // candidate arcs for the tests that use them (0 every arc)
  int pal = 0;      // the polygon file of polygons and regions
  std::function<bool(int)> inside;
  std::function<bool(int)> hidden = [](int) { return false; };
  std::vector<std::function<void()>> closers;
  void close() {
    for (auto it = closers.rbegin(); it != closers.rend(); ++it) (*it)();
    closers.clear();
  }
  ~ClassScan() { close(); }
};

// The name of a coverage's identifier item.
std::string identifier_item(const std::string& cover) {
  const std::string name = vm::base::upper(std::filesystem::path(cover).filename().string());
  return name + "-ID";
}

// An item channel on the identifier item of class 2 or 4; 0 when it does
// not open. Identifiers are the item's values, else the record numbers.
std::function<int(int)> identifiers(const std::string& cover, int cls, ClassScan& scan) {
  int channel = 0, st = 0;
  const std::string blank(16, ' ');
  if (cls == 4 || vm::CFCEXI(vm::CFStr(cover), 2, vm::CFStr(" ")) == 2)
    vok::GETOPN(channel, vm::CFStr(cover), cls, vm::CFStr(identifier_item(cover)), vm::CFStr(blank), vm::CFStr(blank),
                st);
  if (st != 0) channel = 0;
  if (channel == 0) return [](int f) { return f; };
  scan.closers.push_back([channel] { vok::GETCLS(channel); });
  return [channel](int f) {
    double v = 0;
    int rs = 0;
    vok::GETVAL(channel, f, v, rs);
    return rs == 0 ? static_cast<int>(v) : f;
  };
}

bool open_arcs(const std::string& cover, int& unit) {
  int st = 0;
  vm::ARCOPN(unit, vm::CFStr(cover), 1, 1, st);
  return unit >= 1 && st == 0;
}

bool fail(const char* message, int value, int& status) {
  vm::NONFTL(vm::CFStr(std::string_view(message)));
  status = value;
  return false;
}

// Opens the files of a class and sets up its inside test. False with the
// status (the message given) when a file does not open. For regions and
// polygons, the arc file is opened later (open_polygon_arcs).
struct Request {
  std::string cover;
  int cls = 0;
  std::string sub;
  int op = 0;
  bool within = false;
  bool for_restriction = false;  // SELBX2: no item channel, no hiding
  const double (*box)[4] = nullptr;
};

[[noreturn]] void not_a_class(int cls) {
  vm::MESINT(cls);
  vm::MESRTN("SELBOX");
  vm::FATAL("%1% is not a recognized feature class code");
}

bool open_class(const Request& q, ClassScan& scan, int& status) {
  const double(&box)[4] = *q.box;
  const vm::CFStr cov(q.cover);
  const bool hiding = !q.for_restriction && q.op != 4;
  int st = 0;
  switch (q.cls) {
    case 1: {
      int unit = 0;
      vm::LABOPN(unit, cov, 1, 1, st);
      if (unit < 1 || st != 0) return fail("Cannot open LAB file", -1, status);
      scan.closers.push_back([unit] { vm::LABCLS(unit); });
      vm::LABREC(unit, scan.count);
      scan.kind = 1;
      auto lab = std::make_shared<vm::LabRecord>();
      scan.inside = [unit, lab, &box](int f) {
        int rs = 0;
        vm::LABRDR(unit, f, *lab, rs);
        return rs == 0 && point_in(lab->d[0], lab->d[1], box);
      };
      return true;
    }
    case 2: {
      int unit = 0;
      if (!open_arcs(q.cover, unit)) return fail("Cannot open ARC file.", -1, status);
      scan.closers.push_back([unit] { vm::ARCCLS(unit); });
      vm::ARCREC(unit, scan.count);
      scan.kind = 2;
      auto arc = std::make_shared<vm::ArcRecord>();
      const bool within = q.within;
      scan.inside = [unit, arc, &box, within](int f) {
        int rs = 0;
        vm::ARCRDR(unit, f, *arc, rs);
        return rs == 0 && line_in(arc->xy, std::clamp(arc->n, 0, vm::kArcMaxVertices), box, within);
      };
      if (!q.for_restriction) {
        auto id = identifiers(q.cover, 2, scan);
        if (hiding) scan.hidden = [id](int f) { return HIDCHK(id(f)) && HIDINF(2) == 0; };
      }
      return true;
    }
    case 3:
    case 11: {
      int unit = 0;
      if (q.cls == 11) {
        vm::PALOPN3(unit, cov, vm::CFStr(q.sub), 1, st);
        if (unit < 1 || st != 0) {
          // A region without its polygon file cannot be selected from at
          // all: the program ends.
          vm::MESRTN(vm::CFStr(std::string_view(q.for_restriction ? "SLPBX22" : "SELBOX")));
          vm::FATAL(vm::CFStr(
              std::string_view(q.for_restriction ? "Could not open region PAL file" : "Could not open RPL file")));
          status = -1;
          return false;
        }
        scan.kind = 5;
        scan.bin_sub = q.sub;
      } else {
        vm::PALOPN(unit, cov, 1, 1, st);
        if (unit < 1 || st != 0) return fail("Cannot open PAL file.", -2, status);
        scan.kind = 3;
        scan.outside_polygon = true;
      }
      scan.closers.push_back([unit] { vm::PALCLS(unit); });
      scan.pal = unit;
      vm::PALREC(unit, scan.count);
      return true;
    }
    case 4: {
      int arcs = 0, ch = 0, nrec = 0, reclen = 0;
      if (!open_arcs(q.cover, arcs)) return fail("Cannot open Node file", -1, status);
      scan.closers.push_back([arcs] { vm::ARCCLS(arcs); });
      vm::MEROAT(cov, 4, vm::CFStr(" "), 1, ch, nrec, reclen);
      if (ch < 1) return fail("Cannot open Node file", -1, status);
      scan.closers.push_back([ch] { vm::MERCLS(ch); });
      scan.count = vm::MERINF(ch, 6);
      scan.kind = 2;
      scan.per_feature = false;
      auto arc = std::make_shared<vm::ArcRecord>();
      auto row = std::make_shared<std::vector<char>>(static_cast<std::size_t>(std::max(reclen, 4)));
      scan.inside = [arcs, ch, arc, row, &box, &scan](int f) {
        int rs = 0;
        vm::MERGET(ch, f, row->data(), rs);
        if (rs != 0) return false;
        const int a = vm::base::get_be32(reinterpret_cast<const unsigned char*>(row->data()));
        if (a < 1 || (scan.arc_map != 0 && vm::BITGET(a, scan.arc_map) == 0)) return false;
        vm::ARCRDR(arcs, a, *arc, rs);
        const int n = std::clamp(arc->n, 0, vm::kArcMaxVertices);
        if (rs != 0 || n < 1) return false;
        const int at = f == arc->fnode ? 0 : n - 1;
        return point_in(arc->xy[2 * at], arc->xy[2 * at + 1], box);
      };
      if (!q.for_restriction) {
        auto id = identifiers(q.cover, 4, scan);
        if (hiding) scan.hidden = [id](int f) { return HIDCHK(id(f)); };
      }
      return true;
    }
    case 6: {
      int unit = 0;
      vm::ANNOPN(unit, cov, vm::CFStr(q.sub), 1, 1, st);
      if (unit < 1 || st != 0) return fail("Cannot open Annotation file", -1, status);
      scan.closers.push_back([unit] { vm::ANNCLS(unit); });
      vm::ANNREC(unit, scan.count);
      scan.kind = 4;
      scan.bin_sub = q.sub;
      auto rec = std::make_shared<vm::AnnoRecord>();
      auto outline = std::make_shared<std::vector<double>>();
      const bool within = q.within;
      scan.inside = [unit, rec, outline, &box, within](int f) {
        int rs = 0;
        vm::ANNRDR(unit, f, *rec, rs);
        if (rs != 0) return false;
        int n = 0;
        double b[4];
        vp::PLTHLD(1);
        ANNCPL(*rec, 0.0, 0, n, *outline, b);
        vp::PLTHLD(0);
        if (n < 1) return false;
        int rel = 0;
        vm::BOXCMP(box, b, rel);
        if (rel == 0) return true;
        if (rel == 2 || within) return false;
        return segments_meet(outline->data(), n, box);
      };
      return true;
    }
    case 7:
    case 8: {
      const char* message = q.cls == 7 ? "Cannot open Section file" : "Cannot open Route file";
      int arcs = 0, chan = 0;
      if (!open_arcs(q.cover, arcs)) return fail(message, -1, status);
      scan.closers.push_back([arcs] { vm::ARCCLS(arcs); });
      vok::SECOPN(chan, cov, vm::CFStr(q.sub), 1, st);
      if (chan < 1 || st != 0) return fail(message, -1, status);
      scan.closers.push_back([chan] { vok::SECCLS(chan); });
      scan.kind = 2;
      scan.per_feature = false;
      const int mode = q.within ? 1 : 0;
      if (q.cls == 7) {
        vok::SECREC(chan, scan.count);
        auto rec = std::make_shared<vok::SecRecord>();
        scan.inside = [chan, arcs, rec, mode, &box, &scan](int f) {
          int rs = 0, result = 0;
          vok::SECRDR(chan, f, *rec, rs);
          if (rs != 0) return false;
          vok::SECVIS(*rec, arcs, scan.arc_map, mode, box, result, rs);
          return rs == 0 && result == 1;
        };
      } else {
        int ch = 0, nrec = 0, reclen = 0;
        vm::MEROAT(cov, 8, vm::CFStr(q.sub), 1, ch, nrec, reclen);
        if (ch < 1) return fail(message, -1, status);
        scan.closers.push_back([ch] { vm::MERCLS(ch); });
        scan.count = vm::MERINF(ch, 6);
        scan.inside = [chan, arcs, mode, &box, &scan](int f) {
          int rs = 0, result = 0;
          vok::RTEVIS2(chan, arcs, scan.arc_map, f, mode, box, result, rs);
          return rs == 0 && result == 1;
        };
      }
      return true;
    }
    default: not_a_class(q.cls);
  }
}

// The inside test of a polygon (class 3) or region (class 11): its box, then
// its arcs against the box, then the box's lower-left corner against the
// polygon by counting crossings.
bool polygon_in(int pal, int arcs, int cls, int f, const double (&box)[4], bool within, vm::PalRecord& rec,
                vm::ArcRecord& arc) {
  int st = 0;
  vm::PALRDR(pal, f, rec, st);
  if (st != 0) return false;
  int rel = 0;
  vm::BOXCMP(box, rec.box, rel);
  if (rel == 0) return true;
  if (rel == 2 || within) return false;
  const int n = std::max(rec.n, 0);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && i % vm::kPalBlock == 0) {
      vm::PALRDM(pal, i + 1, rec, st);
      if (st != 0) break;
    }
    const int j = i % vm::kPalBlock;
    const int a = std::abs(rec.e[3 * j]);
    if (a == 0 || (cls == 3 && rec.e[3 * j + 2] == f)) continue;
    vm::ARCRDR(arcs, a, arc, st);
    if (st != 0) continue;
    const int m = std::clamp(arc.n, 0, vm::kArcMaxVertices);
    if (segments_meet(arc.xy, m, box)) return true;
    count += crossings(arc.xy, m, box[0], box[1]);
  }
  const bool odd = count % 2 == 1;
  return cls == 3 && f == 1 ? !odd : odd;
}

// Polygons and regions: the extent check, then the arc file and the test.
enum class PolygonStart { tested, extent_missed, failed };

PolygonStart start_polygons(const Request& q, ClassScan& scan, int& status) {
  double extent[4];
  int st = 0, rel = 0;
  vm::BOXGET(vm::CFStr(q.cover), extent, st);
  if (st != 0) {
    fail("Cannot read BND file.", -1, status);
    return PolygonStart::failed;
  }
  vm::BOXCMP(extent, *q.box, rel);
  if (rel == 2) return PolygonStart::extent_missed;
  int arcs = 0;
  if (!open_arcs(q.cover, arcs)) {
    fail("Cannot open ARC file.", -1, status);
    return PolygonStart::failed;
  }
  scan.closers.push_back([arcs] { vm::ARCCLS(arcs); });
  const int pal = scan.pal;
  auto rec = std::make_shared<vm::PalRecord>();
  auto arc = std::make_shared<vm::ArcRecord>();
  const int cls = q.cls;
  const bool within = q.within;
  const double(&box)[4] = *q.box;
  scan.inside = [pal, arcs, cls, rec, arc, &box, within](int f) {
    return polygon_in(pal, arcs, cls, f, box, within, *rec, *arc);
  };
  return PolygonStart::tested;
}

// The candidates of the class from its bins: the map, d found and e the
// class's total (0: no bin index).
void candidates(const Request& q, const ClassScan& scan, int& map, int& d, int& e) {
  const vm::CFStr cov(q.cover);
  if (scan.bin_sub.empty()) BINSEL(cov, scan.kind, *q.box, map, d, e);
  else BINSL2(cov, vm::CFStr(scan.bin_sub), scan.kind, *q.box, map, d, e);
}

void walk(int map, int t, const std::function<void(int)>& visit) {
  for (int f = 0; vm::BITNXT(f + 1, f, map) != 0 && f <= t;) visit(f);
}

// Applies the mode to the current set with the bin candidates (found d of
// e; e = 0: no index). IN is the inside test as the mode sees it.
void apply_mode(int op, const std::function<bool(int)>& in, int cand, int d, int e) {
  int s = 0;
  SELBIT(s);
  const int t = selcmn.largest;
  if (e == 0) {
    if (op == 1) {
      // The features outside the set: walked over its inverse.
      vm::BITNOT(s);
      // Tells the inverted map how far it reaches.
      vm::BITSET(t, vm::BITGET(t, s), s);
      walk(s, t, [&](int f) {
        if (in(f)) {
          vm::BITSET(f, 0, s);
          ++selcmn.selected;
        }
      });
      vm::BITNOT(s);
    } else {
      walk(s, t, [&](int f) {
        const bool inside = in(f);
        if ((op == 2 && !inside) || (op == 4 && inside)) {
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
    walk(cand, t, [&](int f) {
      if (!in(f)) vm::BITSET(f, 0, cand);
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
    walk(s, t, [&](int f) {
      if (!in(f)) vm::BITSET(f, 0, s);
    });
  } else {
    int w = 0;
    vm::BITAND(s, cand, w);
    walk(w, t, [&](int f) {
      if (!in(f)) vm::BITSET(f, 0, w);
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

std::string subclass_of(int cls, vm::CFStr subclass) {
  return cls == 6 || cls == 7 || cls == 8 || cls == 11 ? std::string(subclass.trimmed()) : std::string();
}

}  // namespace

namespace {
AnnotationOutline g_outline = nullptr;
// Room for the outline of 20 pieces of smoothed lines and their top edges.
constexpr std::size_t kOutlineRoom = 2 * 40000;
}  // namespace

void set_annotation_outline(AnnotationOutline routine) { g_outline = routine; }
AnnotationOutline annotation_outline() { return g_outline; }

void ANNCPL(const vm::AnnoRecord& rec, const double& value, const int& mode, int& n, std::vector<double>& points,
            double (&box)[4]) {
  if (g_outline != nullptr) {
    if (points.size() < kOutlineRoom) points.resize(kOutlineRoom);
    g_outline(rec, value, mode, n, points, std::span<double, 4>(box, 4));
    return;
  }
  n = std::clamp(rec.npts, 0, vm::kAnnoMaxPoints);
  points.assign(rec.pts, rec.pts + 2 * n);
  if (n > 0) vm::BOXFD2(points.data(), n, box);
  else box[0] = box[1] = box[2] = box[3] = 0;
}

namespace {

// Box selection of one class on an expanded cover name: the work of the
// class routines below.
Request box_request(vm::CFStr cover, int cls, vm::CFStr subclass, int mode, const double (&box)[4]) {
  Request q;
  q.cover = std::string(cover.trimmed());
  q.cls = cls;
  q.sub = subclass_of(cls, subclass);
  q.op = std::abs(mode);
  q.within = mode < 0 && cls != 1 && cls != 4;
  q.box = &box;
  return q;
}

void select_in_box(const Request& q, int& nsel, int& ntot, int& status) {
  const int cls = q.cls;
  ClassScan scan;
  if (!open_class(q, scan, status)) return;
  const vm::CFStr cov(q.cover);
  int st = 0;
  SELRD2(cov, cls, vm::CFStr(q.sub.empty() ? " " : q.sub), scan.count, st);
  if (st != 0) {
    status = st;
    return;
  }
  std::array<float, 400> environment{};
  if (cls == 6) vp::SVEALL(static_cast<int>(environment.size()), environment);
  const bool polygons = cls == 3 || cls == 11;
  bool tested = true;
  if (polygons) {
    const PolygonStart start = start_polygons(q, scan, status);
    if (start == PolygonStart::failed) return;
    tested = start == PolygonStart::tested;
    if (!tested) {
      int s = 0;
      SELBIT(s);
      if (q.op == 2) vm::BITCLR(s);
      vm::BITCNT(s, selcmn.largest, selcmn.selected);
    }
  }
  if (tested && (q.op == 1 || q.op == 2 || q.op == 4)) {
    int cand = 0, d = 0, e = 0;
    candidates(q, scan, cand, d, e);
    const int op = q.op;
    const bool outside = scan.outside_polygon;
    auto in = [&](int f) {
      if (outside && f == 1) return op == 4 && (e == 0 || scan.inside(f));
      if (op != 4 && scan.hidden(f)) return false;
      return scan.inside(f);
    };
    if (scan.per_feature) {
      apply_mode(op, in, cand, d, e);
    } else {
      scan.arc_map = e == 0 ? 0 : cand;
      apply_mode(op, in, 0, 0, 0);
    }
    vm::BITCLS(cand);
  }
  scan.close();
  SELWRT();
  if (cls == 6) vp::RESTOR(environment);
  nsel = selcmn.selected;
  ntot = selcmn.largest;
  status = 0;
}

void restrict_to_box(const Request& q, const int& bitmap, int& nin, int& ntot, int& status) {
  const int cls = q.cls;
  ClassScan scan;
  if (!open_class(q, scan, status)) return;
  int st = 0;
  SELRD2(vm::CFStr(q.cover), cls, vm::CFStr(q.sub.empty() ? " " : q.sub), scan.count, st);
  if (st != 0) {
    status = st;
    return;
  }
  const int t = selcmn.largest;
  bool tested = true;
  if (cls == 3 || cls == 11) {
    const PolygonStart start = start_polygons(q, scan, status);
    if (start == PolygonStart::failed) return;
    tested = start == PolygonStart::tested;
  }
  if (tested) {
    int cand = 0, d = 0, e = 0;
    candidates(q, scan, cand, d, e);
    int s = 0;
    SELBIT(s);
    auto& in = scan.inside;
    if (!scan.per_feature) {
      scan.arc_map = e == 0 ? 0 : cand;
      walk(s, t, [&](int f) {
        if (in(f)) vm::BITSET(f, 1, bitmap);
      });
    } else if (e == 0) {
      walk(s, t, [&](int f) {
        if (in(f)) vm::BITSET(f, 1, bitmap);
      });
    } else if (d != 0) {
      int w = 0;
      vm::BITAND(s, cand, w);
      walk(w, t, [&](int f) {
        if (in(f)) vm::BITSET(f, 1, bitmap);
      });
      vm::BITCLS(w);
    }
    vm::BITCLS(cand);
  }
  scan.close();
  vm::BITCNT(bitmap, t, nin);
  ntot = t;
  status = 0;
}

}  // namespace

void SELBOX(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, const double (&box)[4], int& nsel,
            int& ntot, int& status) {
  double b[4] = {box[0], box[1], box[2], box[3]};
  if (prj::VALMAP(5) == 3) {
    std::array<double, 4> p{b[0], b[1], b[2], b[3]};
    double ratio = 0;
    int st = 0;
    prj::PRJDIR(2);
    prj::PRJBOX(p, ratio, st);
    prj::PRJDIR(1);
    std::copy(p.begin(), p.end(), b);
  }
  const std::string full = vm::base::aname(cover.trimmed(), 0);
  const vm::CFStr cov(full);
  switch (cls) {
    case 1: return SLLBOX(cov, mode, b, nsel, ntot, status);
    case 2: return SLABOX(cov, mode, b, nsel, ntot, status);
    case 3: return SLPBOX(cov, mode, b, nsel, ntot, status);
    case 4: return SLNBOX(cov, mode, b, nsel, ntot, status);
    case 6: return SLTBOX(cov, mode, subclass, b, nsel, ntot, status);
    case 7: return SLSBOX(cov, mode, subclass, b, nsel, ntot, status);
    case 8: return SLRBOX(cov, mode, subclass, b, nsel, ntot, status);
    case 11: return SLPBOX2(cov, 11, mode, subclass, b, nsel, ntot, status);
    default: not_a_class(cls);
  }
}

void SLLBOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status) {
  select_in_box(box_request(cover, 1, vm::CFStr(" "), mode, box), nsel, ntot, status);
}
void SLABOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status) {
  select_in_box(box_request(cover, 2, vm::CFStr(" "), mode, box), nsel, ntot, status);
}
void SLPBOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status) {
  SLPBOX2(cover, 3, mode, vm::CFStr(" "), box, nsel, ntot, status);
}
void SLPBOX2(vm::CFStr cover, const int& cls, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel,
             int& ntot, int& status) {
  select_in_box(box_request(cover, cls, subclass, mode, box), nsel, ntot, status);
}
void SLNBOX(vm::CFStr cover, const int& mode, const double (&box)[4], int& nsel, int& ntot, int& status) {
  select_in_box(box_request(cover, 4, vm::CFStr(" "), mode, box), nsel, ntot, status);
}
void SLTBOX(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel, int& ntot,
            int& status) {
  select_in_box(box_request(cover, 6, subclass, mode, box), nsel, ntot, status);
}
void SLSBOX(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel, int& ntot,
            int& status) {
  select_in_box(box_request(cover, 7, subclass, mode, box), nsel, ntot, status);
}
void SLRBOX(vm::CFStr cover, const int& mode, vm::CFStr subclass, const double (&box)[4], int& nsel, int& ntot,
            int& status) {
  select_in_box(box_request(cover, 8, subclass, mode, box), nsel, ntot, status);
}

void SELBX2(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, const double (&box)[4],
            const int& bitmap, int& nin, int& ntot, int& status) {
  const std::string full = vm::base::aname(cover.trimmed(), 0);
  const vm::CFStr cov(full);
  switch (cls) {
    case 1: return SLLBX2(cov, mode, box, bitmap, nin, ntot, status);
    case 2: return SLABX2(cov, mode, box, bitmap, nin, ntot, status);
    case 3: return SLPBX2(cov, mode, box, bitmap, nin, ntot, status);
    case 4: return SLNBX2(cov, mode, box, bitmap, nin, ntot, status);
    case 6: return SLTBX2(cov, mode, subclass, box, bitmap, nin, ntot, status);
    case 7: return SLSBX2(cov, mode, subclass, box, bitmap, nin, ntot, status);
    case 8: return SLRBX2(cov, mode, subclass, box, bitmap, nin, ntot, status);
    case 11: return SLPBX22(cov, 11, mode, subclass, box, bitmap, nin, ntot, status);
    default: not_a_class(cls);
  }
}

namespace {
// The restriction works in mode 2 whatever mode it is handed.
Request restriction_request(vm::CFStr cover, int cls, vm::CFStr subclass, const double (&box)[4]) {
  Request q = box_request(cover, cls, subclass, 2, box);
  q.for_restriction = true;
  return q;
}
}  // namespace

void SLLBX2(vm::CFStr cover, const int& /*mode*/, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status) {
  restrict_to_box(restriction_request(cover, 1, vm::CFStr(" "), box), bitmap, nin, ntot, status);
}
void SLABX2(vm::CFStr cover, const int& /*mode*/, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status) {
  restrict_to_box(restriction_request(cover, 2, vm::CFStr(" "), box), bitmap, nin, ntot, status);
}
void SLPBX2(vm::CFStr cover, const int& mode, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status) {
  SLPBX22(cover, 3, mode, vm::CFStr(" "), box, bitmap, nin, ntot, status);
}
void SLPBX22(vm::CFStr cover, const int& cls, const int& /*mode*/, vm::CFStr subclass, const double (&box)[4],
             const int& bitmap, int& nin, int& ntot, int& status) {
  restrict_to_box(restriction_request(cover, cls, subclass, box), bitmap, nin, ntot, status);
}
void SLNBX2(vm::CFStr cover, const int& /*mode*/, const double (&box)[4], const int& bitmap, int& nin, int& ntot,
            int& status) {
  restrict_to_box(restriction_request(cover, 4, vm::CFStr(" "), box), bitmap, nin, ntot, status);
}
void SLTBX2(vm::CFStr cover, const int& /*mode*/, vm::CFStr subclass, const double (&box)[4], const int& bitmap,
            int& nin, int& ntot, int& status) {
  restrict_to_box(restriction_request(cover, 6, subclass, box), bitmap, nin, ntot, status);
}
void SLSBX2(vm::CFStr cover, const int& /*mode*/, vm::CFStr subclass, const double (&box)[4], const int& bitmap,
            int& nin, int& ntot, int& status) {
  restrict_to_box(restriction_request(cover, 7, subclass, box), bitmap, nin, ntot, status);
}
void SLRBX2(vm::CFStr cover, const int& /*mode*/, vm::CFStr subclass, const double (&box)[4], const int& bitmap,
            int& nin, int& ntot, int& status) {
  restrict_to_box(restriction_request(cover, 8, subclass, box), bitmap, nin, ntot, status);
}

}  // namespace sel
