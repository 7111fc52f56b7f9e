// The point-in-polygon test and the neatline rectangle:
//   vokdev pntply PX PY X Y...      "result R" (PNTPLY: 1 inside, 2 outside,
//                                   3 on a vertex, 4 on an edge, 99 not
//                                   decidable)
//   vokdev ntl X1 Y1 X2 Y2 [--offset O]
//                                   "count N" and "x y side" per point of
//                                   the densified rectangle (NTLBLD)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/ntlsys/neatline.hpp"
#include "vplib/ovpsys/ovptxt.hpp"

namespace {

bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

int pntply(const std::vector<std::string>& a) {
  double px = 0, py = 0;
  if (a.size() < 2 || a.size() % 2 != 0 || !number(a[0], px) || !number(a[1], py)) {
    std::fprintf(stderr, "usage: vokdev pntply PX PY X Y...\n");
    return 2;
  }
  std::vector<float> x, y;
  for (std::size_t i = 2; i < a.size(); i += 2) {
    double u = 0, v = 0;
    if (!number(a[i], u) || !number(a[i + 1], v)) {
      std::fprintf(stderr, "usage: vokdev pntply PX PY X Y...\n");
      return 2;
    }
    x.push_back(static_cast<float>(u));
    y.push_back(static_cast<float>(v));
  }
  int result = 0;
  vp::PNTPLY(x.data(), y.data(), static_cast<int>(x.size()), static_cast<float>(px), static_cast<float>(py), result);
  std::printf("result %d\n", result);
  return 0;
}

int ntl(const std::vector<std::string>& a) {
  double b[4] = {}, offset = 0;
  bool ok = a.size() == 4 || (a.size() == 6 && a[4] == "--offset" && number(a[5], offset));
  for (int i = 0; ok && i < 4; ++i) ok = number(a[static_cast<std::size_t>(i)], b[i]);
  if (!ok) {
    std::fprintf(stderr, "usage: vokdev ntl X1 Y1 X2 Y2 [--offset O]\n");
    return 2;
  }
  vp::NtlCmn& c = vp::ntlcmn;
  c.box = {b[0], b[1], b[2], b[3]};
  c.mode = 1;
  std::vector<double> pts(2 * 500);
  std::vector<int> sides(500);
  int count = 0, status = 0;
  vp::NTLBLD(static_cast<float>(offset), count, pts, sides, status);
  std::printf("count %d\n", count);
  for (int i = 0; i < count; ++i)
    std::printf("%.17g %.17g %d\n", pts[2 * static_cast<std::size_t>(i)], pts[2 * static_cast<std::size_t>(i) + 1],
                sides[static_cast<std::size_t>(i)]);
  return 0;
}

}  // namespace

VOKDEV_COMMAND("pntply", pntply, "point in polygon: PX PY X Y...");
VOKDEV_COMMAND("ntl", ntl, "neatline rectangle: X1 Y1 X2 Y2 [--offset O]");
