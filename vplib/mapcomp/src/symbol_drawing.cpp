// The polygon, marker and line entries, the draping hooks, the marker back
// end and the line back end with its fast path and batching.
#include "mapcomp/symbol_drawing.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "driver/driver.hpp"
#include "drawing_passes.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "projectsys/prjcmn.hpp"
#include "vplib/symbols/overposting.hpp"
#include "vplib/symbols/pattern.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"

namespace mc {
namespace {

bool recording = false;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

template <class... T>
void note(std::string_view name, T... values) {
  if (!recording) return;
  std::string line(name);
  ((line += ' ', line += number(static_cast<double>(values))), ...);
  recorded_calls().push_back(std::move(line));
}

void note_generator(std::string_view name, std::span<const float> p, int n) {
  if (!recording) return;
  std::string line(name);
  for (const float v : p) line += ' ' + number(v);
  line += " n=" + std::to_string(n);
  recorded_calls().push_back(std::move(line));
}

void plot_hold_call(int flag) {
  note("PLTHLD", flag);
  vp::PLTHLD(flag);
}

void group_begin() {
  note("GRPBEG");
  vp::GRPBEG();
}

void group_end() {
  note("GRPEND");
  vp::GRPEND();
}

// The draping set-up of a kind whose draping flag is set.
void drape_setup(int& pending, std::string_view entry) {
  if (pending == 0) return;
  int status = 0;
  DRPSET(1, status);
  if (status != 0) {
    std::string message = "Unable to set for draping. (" + std::string(entry) + ")";
    message.resize(34, ' ');
    vm::FATAL(message);
  }
  pending = 0;
}

void line_entry(int n, std::span<const double> xy, int& status) { CLINE(n, xy, status); }
void polygon_entry(int n, const double* x, const double* y) { CPOLY(n, x, y); }

}  // namespace

LineDrawing& line_drawing() {
  static LineDrawing d;
  return d;
}

void record_calls(bool on) {
  recording = on;
  recorded_calls().clear();
}

void record_call(std::string line) {
  if (recording) recorded_calls().push_back(std::move(line));
}

std::vector<std::string>& recorded_calls() {
  static std::vector<std::string> calls;
  return calls;
}

void install_symbol_drawing() {
  vp::set_line_entry(&line_entry);
  vp::set_polygon_entry(&polygon_entry);
  vp::set_generator_tap(&note_generator);
  vp::set_marker_rotation([] { return VALCMK(5); });
  // The blocks of placed symbols reach the occupancy grid in page units.
  vp::set_ovp_page_transform([](double x, double y, double& px, double& py) { TRNPGE(x, y, px, py, 0); });
}

// ---- draping hooks ----

void DRPLIN(std::span<const double>, int, int, int) {}
void DRPMRK(const double (&)[3]) {}
void DRPPLY(int, const double*, const double*) {}

// ---- entries ----

void CPOLY(int n, const double* x, const double* y) {
  vp::ShadeTable& t = vp::cshcmn;
  if (t.drape != 0) {
    drape_setup(t.drapesetup, "CPOLY");
    DRPPLY(n, x, y);
    return;
  }
  CPOLY2(n, x, y);
}

void CMARK(double x, double y, int k) {
  CmkCmn& m = cmkcmn;
  if (m.drape != 0) {
    drape_setup(m.drape_pending, "CMARK");
    vm::MESOFF(1);
    const double point[3] = {x, y, -9999.0};
    DRPMRK(point);
    return;
  }
  CMARK2(x, y, k);
}

void CLINE(int n, std::span<const double> xy, int& status) {
  LineDrawing& d = line_drawing();
  if (d.drape != 0) {
    drape_setup(d.drape_pending, "CLINE");
    status = n >= 2 ? 0 : -1;
    DRPLIN(xy, n, 1, 0);
    return;
  }
  CLINE2(n, xy, status);
}

// ---- markers ----

void CMARK2(double x, double y, int k) {
  CmkCmn& m = cmkcmn;
  double p[2] = {x, y};
  int parts = 0, status = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(p, 1, 2, 1, parts, pieces, status);
  if (m.current < 1 || m.current > kSymbolSlots) return;
  const int first = m.first[static_cast<std::size_t>(m.current)];
  if (first <= 0 || first > m.row_count) return;
  const auto rows_of = [&](auto each) {
    for (int r = first; r <= m.row_count && m.owner[static_cast<std::size_t>(r)] == m.current; ++r)
      each(m.rows[static_cast<std::size_t>(r)]);
  };
  // The overposting box: the largest sizes, at the angle of the last row
  // that holds one.
  float sx = -9.9E9f, sy = -9.9E9f, angle = 0.0f;
  rows_of([&](const MarkerRow& row) {
    sx = std::max(sx, row.size[0]);
    sy = std::max(sy, row.size[1]);
    if (row.size[0] == sx || row.size[1] == sy) angle = row.angle;
  });
  const double x0 = p[0], y0 = p[1];
  double mx = p[0] + TRNDIS(m.offset_x), my = p[1] + TRNDIS(m.offset_y);
  sx *= SYMSCL(m.scale_x);
  sy *= SYMSCL(m.scale_y);
  OVPMRK(mx, my, sx, sy, angle, status);
  if (status != 0) return;

  const int linked = vp::VALCAN(3);
  const bool loop = !(vp::VALCAN(4) == 1 || linked == 0);
  if (loop) CANDRW(0);
  // A group opens before the first pass so that the one closed below is
  // always matched.
  group_begin();
  const int last = each_canvas(loop, [&](int pass) {
    double px = 0.0, py = 0.0;
    TRNPGE(mx, my, px, py, 0);
    if (pass > 1 && m.plot_hold == 1) {
      plot_hold_call(1);
      m.plot_hold = 0;
    }
    rows_of([&](const MarkerRow& row) {
      MarkerRecord rec;
      rec.font = row.font;
      rec.character = k > 0 ? k : row.character;
      rec.colour = row.colour;
      rec.size_x = row.size[0];
      rec.size_y = row.size[1];
      rec.angle = row.angle;
      rec.offset_x = row.offset[0];
      rec.offset_y = row.offset[1];
      rec.pen = SYMSCL(m.scale_x) * row.pen;
      if (rec.pen <= 0.0f) rec.pen = vp::PENGET();
      rec.cap = row.cap;
      rec.join = row.join;
      rec.mask_type = row.mask_type;
      rec.mask_size = row.mask_size;
      rec.mask_colour = row.mask_colour;
      int s = 0;
      CMKDRW(px, py, rec, s);
    });
    LDRPNT(x0, y0, mx, my);
    return true;
  });
  if (loop) CANDRW(linked);
  group_end();
  if (last > 1 && m.plot_hold == 0) {
    plot_hold_call(0);
    m.plot_hold = 1;
  }
}

void CMKDRW(double x, double y, const MarkerRecord& rec, int&) {
  const CmkCmn& m = cmkcmn;
  if (rec.font < 0) return;
  int font = rec.font;
  vp::FNTGET(font, 1);  // a font that cannot be had becomes 0
  vp::MRKFNT(font);
  vp::MRKCLR(rec.colour);
  const float fx = SYMSCL(m.scale_x), fy = SYMSCL(m.scale_y);
  vp::MRKSIZ(fx * rec.size_x, fy * rec.size_y);
  vp::MRKANG(m.rotation + rec.angle);
  vp::PENSIZ(rec.pen, rec.pen);
  vp::PENCAP(rec.cap);
  vp::PENLJN(rec.join);
  const float units = page_value(4);
  vp::MRKMSK(rec.mask_type, units != 0.0f ? rec.mask_size / units : rec.mask_size, rec.mask_colour);
  const float grain = vp::VALOF(34);
  vp::GRAIN(0.0f);
  const float px = static_cast<float>(x + fx * rec.offset_x), py = static_cast<float>(y + fy * rec.offset_y);
  note("MARKER", px, py, rec.character, fx * rec.size_x, fy * rec.size_y, m.rotation + rec.angle, rec.pen);
  vp::MARKER(px, py, rec.character);
  vp::GRAIN(grain);
}

// ---- lines ----

void CLNBAT(int on) {
  LineDrawing& d = line_drawing();
  d.batching = on;
  d.attributes_cached = 0;
  d.cached_symbol = 0;
  if (on != 0) {
    d.cached_units = static_cast<int>(map_value(5));
    d.project = prj::VALPRJ(1, 1) != -1 && (d.cached_units == 2 || d.cached_units <= 0) ? 1 : 0;
    d.multi_canvas = vp::VALCAN(3) != 0 && vp::VALCAN(4) > 1 ? 1 : 0;
    d.grouping = vp::VALOF(121) == 1.0f ? 1 : 0;
  } else {
    d.project = d.multi_canvas = d.grouping = 1;
  }
}

void BATDRW(int on) {
  CLNBAT(on);
  note("DRAWBATCHING", on != 0 ? 1 : 0);
}

namespace {

// One drawing pass of an M-point part; false when the symbol is undefined
// (STATUS -1, the caller stops).
bool line_pass(int pass, int m, const std::vector<double>& pts, int& status) {
  LineDrawing& d = line_drawing();
  const vp::Clncmn& t = vp::clncmn;
  if (pass > 1 && d.plot_hold == 1) {
    plot_hold_call(1);
    d.plot_hold = 0;
  }
  const int units = d.batching != 0 ? d.cached_units : static_cast<int>(map_value(5));
  const int sym = t.current;
  const int first = t.first_row[static_cast<std::size_t>(sym - 1)];
  if (first <= 0) {
    status = -1;
    return false;
  }
  const float s = SYMSCL(t.scale);
  const vp::LineSymbolRow& row1 = t.row(first);
  const bool one_row = first == t.row_count || t.row(first + 1).symbol != sym;
  if (one_row && row1.record.type == 8 && row1.record.offset == 0.0f && row1.record.interval == 0.0f) {
    const vp::LayerRecord& r = row1.record;
    std::vector<float> page(2 * static_cast<std::size_t>(m));
    if (units == 1) std::copy_n(pts.begin(), page.size(), page.begin());
    else TRNPG2(m, pts.data(), page.data(), 0);
    const float p = r.pen, w = r.width;
    if (p <= 0.0f) {
      const float pen = s * std::max(vp::PENGET(), w);
      vp::PENSIZ(pen, pen);
    }
    if (d.batching == 0 || d.attributes_cached == 0 || d.cached_symbol != sym) {
      note("DASHPT", r.parameter);
      vp::DASHPT(r.parameter);
      if (p > 0.0f) vp::PENSIZ(s * std::max(p, w), s * std::max(p, w));
      vp::PENCAP(r.cap);
      vp::PENLJN(r.join);
      d.attributes_cached = 1;
      d.cached_symbol = sym;
    }
    vp::LINCLR(r.colour);
    const float want = s * std::max(p, w);
    if (p > 0.0f && (vp::VALOF(116) != want || vp::VALOF(117) != want)) vp::PENSIZ(want, want);
    note("LINE2", m, page[0], page[1], page[page.size() - 2], page[page.size() - 1]);
    vp::LINE2(m, page);
    return true;
  }
  std::vector<double> page(2 * static_cast<std::size_t>(m));
  if (units == 1) std::copy_n(pts.begin(), page.size(), page.begin());
  else TRNPGS(m, pts.data(), page.data(), 0);
  if (m == 2) {
    vp::DASHPT(0);
    if (page[0] == page[2] && page[1] == page[3]) {
      const float two[4] = {static_cast<float>(page[0]), static_cast<float>(page[1]), static_cast<float>(page[2]),
                            static_cast<float>(page[3])};
      int n2 = 2;
      note("LINE2", 2, two[0], two[1], two[2], two[3]);
      vp::LINE2(n2, two);
      return true;
    }
  }
  d.attributes_cached = 0;
  const float current_pen = vp::PENGET();
  for (int r = first; r <= t.row_count && t.row(r).symbol == sym; ++r) {
    vp::LayerRecord rec = t.row(r).record;
    rec.offset *= s;
    rec.width *= s;
    rec.inner *= s;
    rec.interval *= s;
    rec.marker_offset[0] *= s;
    rec.marker_offset[1] *= s;
    if (rec.pen <= 0.0f) rec.pen = current_pen;
    note("CLNDRW", rec.type, m, page[0], page[1]);
    vp::CLNDRW(rec, m, page);
  }
  status = 0;
  return true;
}

}  // namespace

void CLINE2(int n, std::span<const double> xy, int& status) {
  LineDrawing& d = line_drawing();
  const vp::Clncmn& t = vp::clncmn;
  status = 0;
  if (t.current < 1 || t.current > vp::kLineSymbols) return;
  int m = std::min<int>(std::abs(n), static_cast<int>(xy.size() / 2));
  std::vector<double> work(xy.begin(), xy.begin() + 2 * static_cast<std::ptrdiff_t>(m));
  if (n < 0)
    for (int i = 0, j = m - 1; i < j; ++i, --j) {
      std::swap(work[2 * static_cast<std::size_t>(i)], work[2 * static_cast<std::size_t>(j)]);
      std::swap(work[2 * static_cast<std::size_t>(i) + 1], work[2 * static_cast<std::size_t>(j) + 1]);
    }
  int parts = 1;
  prj::Pieces pieces{};
  pieces[0] = {1, m};
  if (d.project != 0 && m > 0) {
    int st = 0;
    prj::TRNPRJ(work, m, 1, 1, parts, pieces, st);
  }
  const int whole = m;
  for (int part = 0; part < parts; ++part) {
    std::vector<double> pts = work;
    int count = whole;
    if (parts > 1 || pieces[0][1] < whole) {
      const auto from = 2 * static_cast<std::size_t>(std::max(pieces[static_cast<std::size_t>(part)][0], 1) - 1);
      count = pieces[static_cast<std::size_t>(part)][1];
      if (count > 0 && from + 2 * static_cast<std::size_t>(count) <= work.size())
        pts.assign(work.begin() + static_cast<std::ptrdiff_t>(from),
                   work.begin() + static_cast<std::ptrdiff_t>(from + 2 * static_cast<std::size_t>(count)));
      else count = 0;
    }
    if (count < 2) {
      status = -1;
      return;
    }
    if (d.grouping != 0) group_begin();
    const bool loop = (d.batching == 0 || d.multi_canvas != 0) && vp::VALCAN(3) != 0 && vp::VALCAN(4) != 1;
    bool defined = true;
    const int last = each_canvas(loop, [&](int pass) { return defined = line_pass(pass, count, pts, status); });
    if (d.grouping != 0) group_end();
    if (last > 1 && d.plot_hold == 0) {
      plot_hold_call(0);
      d.plot_hold = 1;
    }
    if (!defined) {
      status = -1;
      return;
    }
  }
  status = 0;
}

}  // namespace mc
