#include "vplib/ntlsys/neatline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"

namespace vp {

NtlCmn ntlcmn;

double NTLNUD(const double& value, const int& direction) {
  int e = -6;
  if (value != 0) {
    float l = static_cast<float>(std::log10(std::abs(value)));
    if (l < 0) l -= 1.0f;
    e = static_cast<int>(l) - 6;
  }
  return value + direction * std::pow(10.0, e);
}

void NTLSET(int& status) {
  NtlCmn& c = ntlcmn;
  status = 0;
  if (c.mode == -1) {
    status = -1;
    return;
  }
  if (c.mode == 0) c.box = {prj::VALMAP(9), prj::VALMAP(10), prj::VALMAP(11), prj::VALMAP(12)};
}

void NTLBLD(const float& offset, int& count, std::span<double> points, std::span<int> sides, int& /*status*/) {
  count = 0;
  std::array<double, 4> b = ntlcmn.box;
  if (offset == 1.0f) {
    b[0] = NTLNUD(b[0], -1);
    b[1] = NTLNUD(b[1], -1);
    b[2] = NTLNUD(b[2], 1);
    b[3] = NTLNUD(b[3], 1);
  } else if (offset < 0) {
    const double o = std::abs(offset);
    b[0] += o;
    b[1] += o;
    b[2] -= o;
    b[3] -= o;
  }
  const double dx = b[2] - b[0], dy = b[3] - b[1];
  const double step = (2 * dx + 2 * dy) / 485;
  int nx = 0, ny = 0;
  if (step > 0 && std::isfinite(step)) {
    nx = std::clamp(static_cast<int>(dx / step), 0, 242);
    ny = std::clamp(static_cast<int>(dy / step), 0, 242);
  }
  const std::size_t room = std::min(points.size() / 2, sides.size());
  auto put = [&](double x, double y, int side) {
    if (static_cast<std::size_t>(count) >= room) return;
    points[2 * static_cast<std::size_t>(count)] = x;
    points[2 * static_cast<std::size_t>(count) + 1] = y;
    sides[static_cast<std::size_t>(count)] = side;
    ++count;
  };
  put(b[0], b[1], 4);
  for (int k = 1; k <= ny; ++k) put(b[0], b[1] + k * step, 1);
  put(b[0], b[3], 1);
  for (int k = 1; k <= nx; ++k) put(b[0] + k * step, b[3], 3);
  put(b[2], b[3], 3);
  for (int k = 1; k <= ny; ++k) put(b[2], b[3] - k * step, 2);
  put(b[2], b[1], 2);
  for (int k = 1; k <= nx; ++k) put(b[2] - k * step, b[1], 4);
  put(b[0], b[1], 4);
}

void NTLPOL(int& count, std::span<float> x, std::span<float> y, int& status) {
  count = 0;
  NTLSET(status);
  if (status != 0) return;
  NtlCmn& c = ntlcmn;
  const int saved = static_cast<int>(std::lround(prj::VALMAP(5)));
  mc::CUNITS(c.mode == 0 || c.mode == 1 ? 3 : 2, status);
  const bool projecting = c.projection.find_first_not_of(' ') != std::string::npos;
  prj::SavedSide slot{};
  if (projecting) {
    std::string input(128, ' ');
    prj::PRJNAM(vm::FStr(input.data(), static_cast<int>(input.size())), 1);
    if (input.substr(0, input.find_last_not_of(' ') + 1) == "OFF") {
      mc::CUNITS(saved, status);
      status = -1;
      return;
    }
    prj::PRJSAV(1, slot);
    int st = 0;
    prj::PRJSCM(1, 1, 0, vm::CFStr(c.projection), st);
    if (st != 0) {
      vm::NONFTL(vm::CFStr("Error loading projection information."));
      prj::PRJRST(1, slot);
      int s2 = 0;
      mc::CUNITS(saved, s2);
      status = st;
      return;
    }
  }
  std::vector<double> pts(2 * 500);
  std::vector<int> sides(500);
  int n = 0, st = 0;
  NTLBLD(0.0f, n, pts, sides, st);
  const int room = static_cast<int>(std::min(x.size(), y.size()));
  for (int i = 0; i < n && i < room; ++i) {
    std::array<double, 2> p{pts[2 * static_cast<std::size_t>(i)], pts[2 * static_cast<std::size_t>(i) + 1]};
    if (projecting) {
      prj::PRJDIR(1);
      int ps = 0;
      prj::PRJPNT(p, ps);
    }
    double gx = 0, gy = 0;
    mc::TRNPGE(p[0], p[1], gx, gy, 2);
    x[static_cast<std::size_t>(i)] = static_cast<float>(gx);
    y[static_cast<std::size_t>(i)] = static_cast<float>(gy);
    count = i + 1;
  }
  if (projecting) prj::PRJRST(1, slot);
  mc::CUNITS(saved, status);
  vm::BRKCLR();
}

void install_neatline_polygon() { mc::set_neatline_polygon(&NTLPOL); }

}  // namespace vp
