/*
 * Turns the loaded nodes of the current TIN into triangles and offers a C interface to the surface
 * session. BLDTIN runs the sequence: remove duplicates, triangulate through TINTRI, apply the z
 * factor last. TINTRI gets its first triangles from TINGEN, inserts the nodes and, if a frame was
 * used, masks the triangles that touch it. The steps pass data through the numbered items and
 * parameters of the current TIN, so these must be up to date before each step.
 */
#include "general/tin_build_driver.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vmgridio/nodata.hpp"
#include "voklib/point_grid.hpp"
#include "voklib/surface_session.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_progress.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

TbiWrk tbiwrk;

// Starts the ranges inside out: minimum z at -ZNODAT, maximum at ZNODAT, and the box likewise, so
// that min and max updates take over the first node's values. The node count, item 3, returns to
// 0.
void TINRNG() {
  vm::FLTNDT(ZNODAT);
  vm::LATNDF();
  SetTinItemFloat(9, -ZNODAT);
  SetTinItemFloat(10, ZNODAT);
  SetTinItemInt(3, 0);
  const double box[4] = {-static_cast<double>(ZNODAT), -static_cast<double>(ZNODAT), static_cast<double>(ZNODAT),
                         static_cast<double>(ZNODAT)};
  SetTinParam(box, 6);
}

void TBIACT() {
  for (int& w : tbiwrk.workspace) ACTWRK(1, w);
}

// Clears the handles through the reference as it releases them, so tbiwrk keeps no released
// handle.
void TBIEND() {
  for (int& w : tbiwrk.workspace) {
    RELWRK(w);
    w = 0;
  }
}

// Gives each number from 1 to n once. Unless numberOrder is set, coarse steps come first: the
// multiples of s, then the odd multiples of each halved step. For n = 10, s falls to 8 and the
// order is 8, 4, 2, 6, 10, 1, 3, 5, 7, 9. An n below 1 gives an empty list.
std::vector<int> TinInsertionOrder(int n, bool numberOrder) {
  std::vector<int> order;
  if (n < 1) return order;
  order.reserve(static_cast<std::size_t>(n));
  if (numberOrder) {
    for (int i = 1; i <= n; ++i) order.push_back(i);
    return order;
  }
  int s = 2048;
  while (s > n) s /= 2;
  for (int i = s; i <= n; i += s) order.push_back(i);
  for (int h = s / 2; h >= 1; h /= 2) {
    for (int i = h; i <= n; i += 2 * h) order.push_back(i);
  }
  return order;
}

int TinBuildIndexDensity(int n) {
  // One cell for every twenty nodes, at most 5000. The index only picks the
  // start of a walk: the triangles made are the same for any density.
  return std::min(n / 20, 5000);
}

// On entry start says whether a frame is wanted; on return it is 0 without one, or the number of
// the first of four frame nodes.
void TINGEN(const int& n, int& start) {
  TIN_Object* tin = CurrentTin();
  if (start != kFrameRequest) {
    start = 0;
    TIN_ThreeNodeStart(tin, n);
    return;
  }
  const int f = n + 1;
  start = f;
  double box[4];
  GetTinParam(6, box);
  const float z0 = ZNODAT;
  const double mx = (box[0] + box[2]) * 0.5, my = (box[1] + box[3]) * 0.5;
  // The offsets are 2000 times the box sides and cross over: the height moves the left and right
  // nodes, the width the top and bottom ones. A flat box borrows its other side, so the frame
  // keeps an area.
  double dY = (box[3] - box[1]) * 2000, dX = (box[2] - box[0]) * 2000;
  if (dY == 0) {
    if (dX == 0) {
      vm::mesrtnC("TINGEN");
      vm::fatalC("Cannot create Tin: Single point.");
    }
    dY = dX;
  }
  if (dX == 0) dX = dY;
  const double xy[4][2] = {{box[0] - dY, my}, {mx, box[3] + dX}, {box[2] + dY, my}, {mx, box[1] - dX}};
  for (int i = 0; i < 4; ++i) {
    SetTinNodeXY(xy[i][0], xy[i][1], f + i);
    SetTinNodeZ(z0, f + i);
  }
  // The two triangles share the edge from f to f + 2. The links fit 3 * (triangle - 1) + slot: 5
  // is slot 2 of triangle 2, and 1 is slot 1 of triangle 1; 0 means no neighbour.
  const std::int32_t t1[3] = {f, f + 1, f + 2}, a1[3] = {5, 0, 0};
  const std::int32_t t2[3] = {f, f + 2, f + 3}, a2[3] = {0, 1, 0};
  PutTinRecord(t1, 1);
  PutTinRecord2(a1, 1);
  PutTinRecord(t2, 2);
  PutTinRecord2(a2, 2);
  SetTinItemInt(3, n + 4);
  SetTinItemInt(4, 2);
}

void TINTRI(const int& order, const int& typed, int& start) {
  // Read before TINGEN, which may raise item 3 by the four frame nodes; those must not enter the
  // insertion sequence.
  const int n = TinItemInt(3);
  TINGEN(n, start);
  if (typed != 0) PRGINI(n, 1250);
  TIN_Object* tin = CurrentTin();
  // Room for the nodes' triangles up front, so the records do not grow
  // one by one.
  TIN_ResizeTriangles(tin, std::max(tin->triangleCount, 2 * n + 8));
  const int b = TinBuildIndexDensity(n);
  const std::vector<int> sequence = TinInsertionOrder(n, order != 0);
  int inserted = 0;
  for (int node : sequence) {
    InsertTinNode(node);
    ++inserted;
    // Built once, at the 2000th node, so the density passed here is at least 100; smaller sets do
    // without this call.
    if (inserted == 2000) TinBuildIndex(b);
    if (typed != 0) PRGRPT(inserted);
  }
  if (typed != 0) PRGEND();
  TIN_ResizeTriangles(tin, tin->triangleCount);
  if (start > 0) {
    const int f = start;
    const int triangles = TinItemInt(4);
    int masked = 0;
    for (int t = 1; t <= triangles; ++t) {
      std::int32_t v[3];
      GetTinRecord(v, t);
      bool frame = false;
      // With 100 loaded nodes the frame is 101 to 104. The sign of a vertex number is ignored in
      // the comparison.
      for (std::int32_t x : v) frame = frame || (std::abs(x) >= f && std::abs(x) <= f + 3);
      if (frame) {
        SetTinMask(t);
        ++masked;
      }
    }
    SetTinItemInt(13, triangles - masked);
    SetTinItemInt(14, TinItemInt(3) - 4);
  }
}

void BLDTIN(vm::CFStr /*name*/, const double& tolerance, const float& zfactor, const int& frame, const int& /*unused1*/,
            const int& /*unused2*/, const int& typed, const int& order) {
  // Nothing loaded: no start could be made (and the reset box is empty).
  if (TinItemInt(3) < 1) {
    vm::mesrtnC("BLDTIN");
    vm::fatalC("Cannot create Tin: No points were loaded.");
  }
  TOLTIN(tolerance);
  double box[4];
  GetTinParam(6, box);
  INISTR(box);
  vm::informC("Removing duplicate points within tolerance...");
  int removed = 0, remaining = 0;
  REMDUP(typed, removed, remaining);
  ENDSTR();
  vm::MESINT(removed);
  vm::MESINT(remaining);
  vm::informC("Within tolerance %1%. Remaining %2%...");
  vm::MESOFF(1);
  // The tolerance served the duplicate pass; triangulation runs with zero.
  TOLTIN(0.0);
  vm::MESON();
  int start = frame != 0 ? kFrameRequest : 0;
  TINTRI(order, typed, start);
  ApplyTinZFactor(zfactor);
}

// A null name is passed on as an empty string.
int ziniC(const char* name, int kind, int method, double zfactor) {
  float f = static_cast<float>(zfactor);
  int status = 0;
  const std::string n = name == nullptr ? std::string() : std::string(name);
  ZINI(vm::CFStr(n), kind, method, f, status);
  return status;
}
void zresetC() { ZRESET(); }
float zvalueC(double x, double y) {
  float z = 0;
  ZINTR(x, y, z);
  return z;
}
void zintrC(double x, double y, float* z) {
  float v = 0;
  ZINTR(x, y, v);
  if (z != nullptr) *z = v;
}
void zvaldpC(int code, double* value) {
  double v = 0;
  ZVALDP(code, v);
  if (value != nullptr) *value = v;
}
void zprjunC() { ZPRJUN(); }
void zendC() { ZEND(); }
double zqueryC(int code) { return ZINFO(code); }

}  // namespace vok
