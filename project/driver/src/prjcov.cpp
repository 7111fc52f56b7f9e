// Projecting a coverage's arcs, with densify and generalize at both ends, and
// the output arc attribute table.
#include "driver/prjcov.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "pairdrive.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/arcden.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace prj {
namespace {

constexpr int kWorkPoints = 5000;
constexpr int kArcPoints = vm::kArcMaxVertices;

int& arc_counter() {
  static int n = 0;
  return n;
}

// Points with their distance along the input arc.
struct Run {
  std::vector<double> xy;
  std::vector<double> along;
  int size() const { return static_cast<int>(along.size()); }
  void clear() {
    xy.clear();
    along.clear();
  }
  void push(double x, double y, double a) {
    xy.push_back(x);
    xy.push_back(y);
    along.push_back(a);
  }
};

// Densifies (when dist > 0) and generalizes (when tol > 0) the points, and
// hands them on in runs of at most 5000 points, each run after the first
// beginning with the last point of the one before. The whole arc is one run
// when it fits; otherwise every segment is densified by itself.
void work_points(const Run& in, bool densify, double dist, bool generalize, double tol,
                 const std::function<void(Run&)>& emit) {
  const int n = in.size();
  if (n == 0) return;
  Run run;
  const auto flush = [&] {
    if (run.size() == 0) return;
    if (generalize && run.size() > 2) {
      int m = run.size();
      std::vector<int> kept(static_cast<std::size_t>(m));
      vm::DWEED(run.xy.data(), m, tol, kept.data());
      std::vector<double> along(static_cast<std::size_t>(m));
      for (int k = 0; k < m; ++k)
        along[static_cast<std::size_t>(k)] = run.along[static_cast<std::size_t>(kept[static_cast<std::size_t>(k)] - 1)];
      run.xy.resize(static_cast<std::size_t>(2 * m));
      run.along = std::move(along);
    }
    emit(run);
    // The next run continues from this one's last point.
    const double x = run.xy[run.xy.size() - 2], y = run.xy.back(), a = run.along.back();
    run.clear();
    run.push(x, y, a);
  };
  const auto add = [&](double x, double y, double a) {
    run.push(x, y, a);
    if (run.size() == kWorkPoints) flush();
  };
  if (!densify || dist <= 0) {
    for (int i = 0; i < n; ++i)
      add(in.xy[static_cast<std::size_t>(2 * i)], in.xy[static_cast<std::size_t>(2 * i + 1)],
          in.along[static_cast<std::size_t>(i)]);
    if (run.size() > 1 || in.size() == 1) flush();
    return;
  }
  // Whole arc at once when it stays within the work buffer.
  std::vector<double> out(static_cast<std::size_t>(2 * kWorkPoints));
  int nout = 0, st = 0;
  vm::ARCDEN(in.xy.data(), n, dist, kWorkPoints, out.data(), nout, st);
  if (st == 0) {
    double a = in.along[0];
    for (int k = 0; k < nout; ++k) {
      const double x = out[static_cast<std::size_t>(2 * k)], y = out[static_cast<std::size_t>(2 * k + 1)];
      if (k > 0) a += std::hypot(x - run.xy[run.xy.size() - 2], y - run.xy.back());
      add(x, y, a);
    }
    if (run.size() > 1 || nout == 1) flush();
    return;
  }
  // One segment at a time, a long segment in runs of the work buffer.
  add(in.xy[0], in.xy[1], in.along[0]);
  for (int i = 1; i < n; ++i) {
    const double x0 = in.xy[static_cast<std::size_t>(2 * i - 2)], y0 = in.xy[static_cast<std::size_t>(2 * i - 1)];
    const double x1 = in.xy[static_cast<std::size_t>(2 * i)], y1 = in.xy[static_cast<std::size_t>(2 * i + 1)];
    const double a0 = in.along[static_cast<std::size_t>(i - 1)], a1 = in.along[static_cast<std::size_t>(i)];
    const double parts = std::max(1.0, std::ceil(std::hypot(x1 - x0, y1 - y0) / dist));
    const auto m = static_cast<long long>(std::min(parts, 1e12));
    for (long long s = 1; s <= m; ++s) {
      const double t = static_cast<double>(s) / static_cast<double>(m);
      add(s == m ? x1 : x0 + t * (x1 - x0), s == m ? y1 : y0 + t * (y1 - y0), a0 + t * (a1 - a0));
    }
    if (run.size() > 1) flush();
  }
}

// The measure of a point: its distance along the input arc in percent.
float measure(double along, double length) {
  if (length == 0.0) return 100.0f;
  return static_cast<float>(100.0 * along / length);
}

struct AatState {
  int in = 0, out = 0;
  int in_reclen = 0, out_reclen = 0;
  std::vector<vm::feat::ItemDef> in_items, out_items;
  int id_def[4]{};  // the cover-ID item of the output table
};

AatState& aat() {
  static AatState s;
  return s;
}

std::string field(const vm::FStr& f) { return std::string(f.trimmed()); }

}  // namespace

void reset_output_arcs() { arc_counter() = 0; }
int output_arcs() { return arc_counter(); }

void PRJWAR(const int& outunit, const int& mu1, const int& mu2, const vm::ArcRecord& header, const int& inarc,
            std::span<const double> xy, std::span<const float> measures) {
  const Prjcmn& c = prjcmn;
  Run in;
  const int n = static_cast<int>(measures.size());
  for (int i = 0; i < n; ++i)
    in.push(xy[static_cast<std::size_t>(2 * i)], xy[static_cast<std::size_t>(2 * i + 1)],
            measures[static_cast<std::size_t>(i)]);
  // Output arcs of at most 500 points, each after the first starting with the
  // last point of the one before, so that no segment is lost between them.
  vm::ArcRecord rec = header;
  std::vector<float> m;
  int count = 0;
  const auto write = [&] {
    const int number = ++arc_counter();
    rec.n = count;
    PRJAAR(inarc, number);
    int st = 0;
    vm::ARCWTR(outunit, number, rec, st);
    if (mu1 != -1 && mu1 > 0) {
      const std::array<std::int32_t, 2> words{inarc, 1};
      vm::VWRITR(mu1, number, words.data(), 2, st);
      if (mu2 > 0) vm::VWRITR(mu2, number, m.data(), count, st);
    }
  };
  const auto add = [&](double x, double y, float v) {
    rec.xy[2 * count] = x;
    rec.xy[2 * count + 1] = y;
    m.push_back(v);
    ++count;
    if (count == kArcPoints) {
      write();
      const double lx = rec.xy[2 * count - 2], ly = rec.xy[2 * count - 1];
      const float lv = m.back();
      count = 0;
      m.clear();
      rec.xy[0] = lx;
      rec.xy[1] = ly;
      m.push_back(lv);
      count = 1;
    }
  };
  bool first_run = true;
  work_points(in, c.Ideni[2] == 1, c.Densif[2], c.Igener[2] == 1, c.Gener[2], [&](Run& r) {
    // Runs after the first begin with the point that ended the one before.
    for (int k = first_run ? 0 : 1; k < r.size(); ++k)
      add(r.xy[static_cast<std::size_t>(2 * k)], r.xy[static_cast<std::size_t>(2 * k + 1)],
          static_cast<float>(r.along[static_cast<std::size_t>(k)]));
    first_run = false;
  });
  if (count > 1) write();
}

void PRJCOV(const int& inunit, const int& outunit, const int& mu1, const int& mu2, std::array<double, 4>& extent,
            int& status) {
  status = 0;
  extent = {9.99e35, 9.99e35, -9.99e35, -9.99e35};
  Crschk& crs = crschk;
  crs.Crsnow = crs.Crsold = 0;
  vm::ArcRecord rec{};
  int inarc = 0, st = 0;
  vm::ARCRD(inunit, inarc, rec, st);
  if (st != 0 || rec.n < 0 || rec.n > kArcPoints) {
    status = -2;
    return;
  }
  const Prjcmn& c = prjcmn;
  // Distances along the input arc, for the measures.
  Run in;
  double length = 0;
  for (int i = 0; i < rec.n; ++i) {
    if (i > 0) length += std::hypot(rec.xy[2 * i] - rec.xy[2 * i - 2], rec.xy[2 * i + 1] - rec.xy[2 * i - 1]);
    in.push(rec.xy[2 * i], rec.xy[2 * i + 1], length);
  }
  const bool measured = mu1 != -1 || mu2 == 0;

  std::vector<double> out;
  std::vector<float> meas;
  bool failed = false;
  int stop = 0;
  const auto write_run = [&] {
    if (meas.size() >= 2) PRJWAR(outunit, mu1, mu2, rec, inarc, out, meas);
    out.clear();
    meas.clear();
  };
  bool first_run = true;
  work_points(in, c.Ideni[1] == 1, c.Densif[1], c.Igener[1] == 1, c.Gener[1], [&](Run& r) {
    for (int k = first_run ? 0 : 1; k < r.size() && stop == 0; ++k) {
      const std::array<double, 2> p{r.xy[static_cast<std::size_t>(2 * k)], r.xy[static_cast<std::size_t>(2 * k + 1)]};
      std::array<double, 2> work{}, result{};
      PRJAFF(1, p, work);
      int ds = 0;
      detail::drive(work, result, ds);
      if (ds == 0) {
        if (crs.Crsnow != crs.Crsold) write_run();
        std::array<double, 2> q{};
        PRJAFF(2, result, q);
        out.push_back(q[0]);
        out.push_back(q[1]);
        meas.push_back(measured ? measure(r.along[static_cast<std::size_t>(k)], length) : -1.0f);
        extent[0] = std::min(extent[0], q[0]);
        extent[1] = std::min(extent[1], q[1]);
        extent[2] = std::max(extent[2], q[0]);
        extent[3] = std::max(extent[3], q[1]);
        crs.Crsold = crs.Crsnow;
        if (static_cast<int>(meas.size()) == kArcPoints) {
          // A full run: written, and the next one starts from its last point.
          const double lx = out[out.size() - 2], ly = out.back();
          const float lm = meas.back();
          write_run();
          out = {lx, ly};
          meas = {lm};
        }
      } else if (ds >= 1 && ds <= 8) {
        vm::NONFTL(vm::CFStr(std::string_view(detail::arc_status_text(ds))));
        stop = ds;
      } else if (ds == -1) {
        failed = true;
        write_run();
      } else {
        stop = ds;
      }
    }
    first_run = false;
  });
  if (stop != 0) {
    status = stop;
    return;
  }
  write_run();
  if (failed) status = -1;
}

void PRJAAT(vm::CFStr incov, vm::CFStr outcov, int& status) {
  PRJAAC();
  AatState& s = aat();
  status = 0;
  char b1[129], b2[9], b3[33], b4[33];
  vm::FStr dir(b1), user(b2), stem(b3), table(b4);
  int st = 0;
  vm::MERARC(incov, dir, user, stem, st);
  if (st == 0) vm::MERNAM(vm::CFStr(field(stem)), 2, table, st);
  int nrec = 0;
  if (st == 0)
    vm::MEROPN(vm::CFStr(field(table)), vm::CFStr(field(dir)), vm::CFStr(field(user)), 1, s.in, nrec, s.in_reclen);
  if (st != 0 || s.in < 1) {
    s.in = 0;
    status = -1;
    return;
  }
  const int precision = vm::CTYPE(outcov);
  const bool single = precision == 1;
  char c1[129], c2[9], c3[33], c4[33];
  vm::FStr odir(c1), ouser(c2), ostem(c3), otable(c4);
  vm::MERARC(outcov, odir, ouser, ostem, st);
  if (st == 0) vm::MERNAM(vm::CFStr(field(ostem)), 2, otable, st);
  const std::string tname = field(otable), tdir = field(odir), tuser = field(ouser);
  if (st == 0) {
    int ers = 0;
    vm::MERERS(vm::CFStr(tname), vm::CFStr(tdir), vm::CFStr(tuser), ers);
    if (vm::MERDEF(vm::CFStr(tname), vm::CFStr(tdir), vm::CFStr(tuser), 0, s.out) != 0 || s.out < 1) st = -1;
  }
  if (st != 0) {
    vm::MERCLS(s.in);
    s.in = s.out = 0;
    status = -2;
    return;
  }
  // The items, LENGTH in the output precision and every later item moved by
  // the difference in width; the redefined items after the ordinary ones.
  int unit = 0, nitems = 0, reclen = 0;
  vm::MERFTI(s.in, unit, nitems, reclen, st);
  int length_at = 0, shift = 0;
  for (int i = 1; i <= nitems; ++i) {
    char raw[vm::feat::kItemRecord];
    vm::IRDITM(s.in, i, raw, st);
    if (st != 0) continue;
    vm::feat::ItemDef d = vm::feat::decode_item(raw);
    s.in_items.push_back(d);
    if (d.name == "LENGTH" && !d.redefined) {
      length_at = d.position;
      shift = (single ? 4 : 8) - d.width;
    }
  }
  const auto moved = [&](const vm::feat::ItemDef& d) {
    vm::feat::ItemDef o = d;
    if (d.name == "LENGTH" && !d.redefined) {
      o.type = vm::feat::kFloat;
      o.width = single ? 4 : 8;
      o.outwidth = single ? 12 : 18;
      o.dec = single ? 3 : 5;
    } else if (length_at > 0 && d.position > length_at) {
      o.position += shift;
    }
    return o;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const vm::feat::ItemDef& d : s.in_items) {
      if (d.redefined != (pass == 1)) continue;
      const vm::feat::ItemDef o = moved(d);
      vm::MERADI(s.out, pass == 1 ? o.position : 0, vm::CFStr(o.name), vm::CFStr(o.altname), vm::CFStr(""), o.type,
                 o.width, o.outwidth, o.dec, o.protect, o.access, o.keylvl, o.keytype, o.index, o.occ, o.position);
      s.out_items.push_back(o);
    }
  }
  s.out_reclen = vm::MERINF(s.out, 2);
  // The table's data beside the output coverage's arcs.
  const std::string data = vm::feat::attribute_data_file(std::string(outcov.trimmed()), 2, "").string();
  vm::MERXTN(s.out, vm::CFStr(data), st);
  // The cover-ID item, copied from the input table: that table's name
  // without its last four characters, then "#".
  const std::string iname = field(table);
  const std::string id = iname.size() > 4 ? iname.substr(0, iname.size() - 4) + "#" : iname + "#";
  int ans = 0;
  vm::MEREXI(s.out, vm::CFStr(id), s.id_def, ans);
  if (ans == 0) {
    status = -2;
    PRJAAC();
  }
}

void PRJAAR(const int& inrec, const int& outrec) {
  AatState& s = aat();
  if (s.in < 1 || s.out < 1) return;
  std::vector<char> in(static_cast<std::size_t>(std::max(s.in_reclen, 1))),
      out(static_cast<std::size_t>(std::max(s.out_reclen, 1)), ' ');
  int st = 0;
  vm::MERGET(s.in, inrec, in.data(), st);
  if (st != 0) return;
  for (std::size_t k = 0; k < s.in_items.size() && k < s.out_items.size(); ++k) {
    const vm::feat::ItemDef& a = s.in_items[k];
    const vm::feat::ItemDef& b = s.out_items[k];
    if (a.redefined) continue;
    if (a.position < 1 || a.position - 1 + a.width > s.in_reclen || b.position < 1 ||
        b.position - 1 + b.width > s.out_reclen)
      continue;
    if (a.width == b.width && a.type == b.type) {
      std::memcpy(&out[static_cast<std::size_t>(b.position - 1)], &in[static_cast<std::size_t>(a.position - 1)],
                  static_cast<std::size_t>(a.width));
      continue;
    }
    // LENGTH between single and double precision.
    double v = 0;
    char txt[321];
    vm::FStr t(txt, 320);
    vm::MERDEC(in.data(), s.in_reclen, a.position, a.width, a.type, a.dec, v, t, st);
    vm::MERENC(b.position, b.width, b.type, b.dec, v, vm::CFStr(""), s.out_reclen, out.data(), st);
  }
  vm::MERENC(s.id_def[0], s.id_def[1], s.id_def[2], s.id_def[3], static_cast<double>(outrec), vm::CFStr(""),
             s.out_reclen, out.data(), st);
  vm::MERPUT(s.out, outrec, out.data(), st);
}

void PRJAAC() {
  AatState& s = aat();
  if (s.in > 0) vm::MERCLS(s.in);
  if (s.out > 0) vm::MERCLS(s.out);
  s = AatState{};
}

void PRJU60() {
  Prjcmn& c = prjcmn;
  if (c.Sys[2] == 0) return;
  for (auto* a : {&c.Affine[2], &c.Affinv[2]}) {
    for (double& v : *a) {
      if (std::abs(v - 60.0) <= 0.01 || std::abs(v - 0.016666666666666666) <= 0.01) v = 1.0;
    }
  }
}

}  // namespace prj
