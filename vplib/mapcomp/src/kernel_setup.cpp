// A window's map transformation, and the kernel set-up for drawing in page,
// map or graph units.
#include <algorithm>
#include <cmath>

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "neighbours.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

// Holds plot recording for its lifetime when `hold` is true.
class Hold {
 public:
  explicit Hold(bool hold) : on_(hold) {
    if (on_) plot_hold(1);
  }
  ~Hold() {
    if (on_) plot_hold(0);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  bool on_;
};

constexpr double kDegree = 57.29578;
constexpr double kFlat = 5e-8;

// The kernel's page units, origin and scale; the translation and scale
// never reach the plot file or the journal.
void page_to_kernel(const Page& p) {
  vp::IGLPGU(p.units_factor);
  Hold hold(true);
  vp::TRANSL(p.origin[0], p.origin[1]);
  vp::SCALE(p.scale, p.scale);
}

Box widened(const BoxF& b) { return {b[0], b[1], b[2], b[3]}; }

void edge(const Box& b) {
  vp::EDGE(static_cast<float>(b[0]), static_cast<float>(b[2]), static_cast<float>(b[1]), static_cast<float>(b[3]));
}

// Page- or graph-unit set-up; `graph` intersects the clip box with the
// graph limits when the graph clips.
void page_setup(bool graph) {
  const Page& p = pgecmn.w[pgecmn.current];
  Map& m = mapcmn.w[mapcmn.current];
  Hold hold(pgecmn.current != cancmn.recorded);
  // Drawing units -1 are page units clipped to the map limits.
  m.clip = m.drawing_units == -1 ? widened(m.limits) : widened(p.limits);
  if (graph) {
    const Graph& g = gracmn.w[gracmn.current];
    if (g.clipping != 0) {
      m.clip[0] = std::max(m.clip[0], static_cast<double>(g.limits[0]));
      m.clip[1] = std::max(m.clip[1], static_cast<double>(g.limits[1]));
      m.clip[2] = std::min(m.clip[2], static_cast<double>(g.limits[2]));
      m.clip[3] = std::min(m.clip[3], static_cast<double>(g.limits[3]));
    }
  }
  page_to_kernel(p);
  edge(m.clip);
  m.visible = m.clip;
}

}  // namespace

void MMULT(const Matrix& a, const Matrix& b, Matrix& r) {
  // Element (i, j) of a column-ordered matrix is at 2 (j - 1) + (i - 1).
  auto at = [](const Matrix& m, int i, int j) { return m[static_cast<std::size_t>(2 * (j - 1) + (i - 1))]; };
  Matrix out{};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      double v = at(b, i, 1) * at(a, 1, j) + at(b, i, 2) * at(a, 2, j);
      if (j == 3) v += at(b, i, 3);
      out[static_cast<std::size_t>(2 * (j - 1) + (i - 1))] = v;
    }
  r = out;
}

void CMAP() {
  const int mw = mapcmn.current, t = trncmn.current;
  if (cancmn.cls[mw] == 0) return;
  Hold hold(mw != cancmn.recorded);
  const Map& m = mapcmn.w[mw];
  const double s = m.scale_factor, dx = m.anchor[0], dy = m.anchor[1];
  const double px = m.page_anchor[0], py = m.page_anchor[1];
  const double th = m.angle / kDegree;
  const double c = std::cos(th), sn = std::sin(th);
  // page = R(angle) s (map - map anchor) + page anchor, column order.
  Matrix forward{c * s, sn * s, -sn * s, c * s, -c * s * dx + sn * s * dy + px, -sn * s * dx - c * s * dy + py};
  Matrix inverse{};
  if (m.warp_flag != 0) {
    Matrix warped{};
    MMULT(m.warp, forward, warped);
    forward = warped;
    // The inverse of a singular warp is left as it was.
    inverse = trncmn.inverse[t];
    int status = 0;
    prj::AFFINV(forward, inverse, status);
  } else {
    const double si = 1.0 / s, ci = std::cos(-th), ni = std::sin(-th);
    inverse = {
        ci * si, ni * si, -ni * si, ci * si, -ci * si * px + ni * si * py + dx, -ni * si * px - ci * si * py + dy};
  }
  trncmn.forward[t] = forward;
  trncmn.inverse[t] = inverse;
  const Matrix& f = forward;
  const Matrix& i = inverse;
  MAPTRANS({f[0], f[2], f[4], f[1], f[3], f[5], i[0], i[2], i[4], i[1], i[3], i[5]});
  vp::TRIDNT(1);
  vp::MODELT();
  const int units = mapcmn.w[t].drawing_units;
  if (units <= 1) CMAPPG();
  else if (units == 4) CMAPGR();
  else CMAPMP();
  vp::NEWTRN();
}

void CMAPPG() { page_setup(false); }

void CMAPGR() { page_setup(true); }

void CMAPMP() {
  int dynamic = 0;
  GETDYNPAN(dynamic);
  Map& m = mapcmn.w[mapcmn.current];
  const Page& p = pgecmn.w[pgecmn.current];
  Hold hold(mapcmn.current != cancmn.recorded);
  const double s = m.scale_factor;
  Box clip = m.clip_override_flag != 0 ? m.clip_override
                                       : Box{(m.limits[0] - m.offset[0]) / s, (m.limits[1] - m.offset[1]) / s,
                                             (m.limits[2] - m.offset[0]) / s, (m.limits[3] - m.offset[1]) / s};
  if (dynamic != 0) {
    const double w = clip[2] - clip[0], h = clip[3] - clip[1];
    clip = {clip[0] - w, clip[1] - h, clip[2] + w, clip[3] + h};
  }
  if (m.clipping != 0 && std::fabs(m.angle) < kFlat && m.warp_flag == 0) {
    clip[0] = std::max(clip[0], m.extent[0]);
    clip[1] = std::max(clip[1], m.extent[1]);
    clip[2] = std::min(clip[2], m.extent[2]);
    clip[3] = std::min(clip[3], m.extent[3]);
  }
  m.clip = clip;
  page_to_kernel(p);
  float x1 = static_cast<float>(clip[0] * s + m.offset[0]), x2 = static_cast<float>(clip[2] * s + m.offset[0]);
  float y1 = static_cast<float>(clip[1] * s + m.offset[1]), y2 = static_cast<float>(clip[3] * s + m.offset[1]);
  if (dynamic == 0) {
    x1 = std::max(x1, p.limits[0]);
    y1 = std::max(y1, p.limits[1]);
    x2 = std::min(x2, p.limits[2]);
    y2 = std::min(y2, p.limits[3]);
  }
  vp::EDGE(x1, x2, y1, y2);
  if (std::fabs(m.angle) >= kFlat) {
    Box v{9.9e39, 9.9e39, -9.9e39, -9.9e39};
    const std::array<std::array<double, 2>, 4> corners{{{m.limits[0], m.limits[1]},
                                                        {m.limits[2], m.limits[1]},
                                                        {m.limits[2], m.limits[3]},
                                                        {m.limits[0], m.limits[3]}}};
    for (const auto& c : corners) {
      double x = 0, y = 0;
      TRNMAP(c[0], c[1], x, y, 1);
      v = {std::min(v[0], x), std::min(v[1], y), std::max(v[2], x), std::max(v[3], y)};
    }
    m.visible = v;
  } else {
    m.visible = clip;
  }
}

}  // namespace mc
