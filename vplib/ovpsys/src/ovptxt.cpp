#include "vplib/ovpsys/ovptxt.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/symbols/overposting.hpp"

namespace vp {

namespace {

constexpr int kMaxText = 5;

void project(double& x, double& y, int direction) {
  std::array<double, 2> p{x, y};
  int parts = 0, st = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(p, 1, 2, direction, parts, pieces, st);
  x = p[0];
  y = p[1];
}

}  // namespace

void OVPTXT(const int& count, double* x, double* y, int& status) {
  status = 0;
  const Ovpcmn& o = ovpcmn;
  if (o.count == 0) return;
  if (count < 1 || count > kMaxText) {
    status = -1;
    return;
  }
  std::array<double, kMaxText> px{}, py{};
  for (int i = 0; i < count; ++i) {
    px[static_cast<std::size_t>(i)] = x[i];
    py[static_cast<std::size_t>(i)] = y[i];
    project(px[static_cast<std::size_t>(i)], py[static_cast<std::size_t>(i)], 1);
  }
  double b[4];
  vm::BOXFND(px.data(), py.data(), count, b);
  double page[4];
  mc::TRNPGE(b[0], b[1], page[0], page[1], 0);
  mc::TRNPGE(b[2], b[3], page[2], page[3], 0);
  const OverpostClass& area = o.classes[0];
  const double abox[4] = {area.box[0], area.box[1], area.box[2], area.box[3]};
  int rel = 2;
  vm::BOXCMP(abox, page, rel);
  const std::string_view name(area.name.data(), area.name.size());
  if (rel == 2 || name.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) return;
  if (area.active == 0) return;
  std::array<float, kMaxText> fx{}, fy{};
  for (int i = 0; i < count; ++i) {
    double gx = 0, gy = 0;
    mc::TRNPGE(px[static_cast<std::size_t>(i)], py[static_cast<std::size_t>(i)], gx, gy, 0);
    fx[static_cast<std::size_t>(i)] = static_cast<float>(gx);
    fy[static_cast<std::size_t>(i)] = static_cast<float>(gy);
  }
  const vm::CFStr grid(area.name.data(), static_cast<int>(area.name.size()));
  const std::span<const float> sx(fx.data(), static_cast<std::size_t>(count)),
      sy(fy.data(), static_cast<std::size_t>(count));
  if (o.text_shift == 0) {
    if (o.text_refuse == 0) {
      mc::OVPGRDMARK(grid, count, sx, sy, status);
    } else {
      mc::OVPGRDTEST(grid, count, sx, sy, 0.0f, 0.0f, status);
      if (status == 0) mc::OVPGRDMARK(grid, count, sx, sy, status);
    }
    return;
  }
  float dx = 0, dy = 0;
  mc::OVPGRDPLACE(grid, o.search[0], o.search[1], count, sx, sy, dx, dy, status);
  if (status == 0) {
    if (dx != 0 || dy != 0) {
      const double mx = mc::TRNDIS(dx), my = mc::TRNDIS(dy);
      for (int i = 0; i < count; ++i) {
        double qx = px[static_cast<std::size_t>(i)] + mx, qy = py[static_cast<std::size_t>(i)] + my;
        project(qx, qy, 2);
        x[i] = qx;
        y[i] = qy;
      }
    }
    status = 0;
  } else if (status == 7 && o.text_refuse == 0) {
    mc::OVPGRDMARK(grid, count, sx, sy, status);
    status = 0;
  }
}

void OVPTX2(const int& count, double* x, double* y, int& status) { OVPTXT(count, x, y, status); }

}  // namespace vp
