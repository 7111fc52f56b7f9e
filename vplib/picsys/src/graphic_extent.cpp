// The page area of the device options (PAGX1, PAGY1, PAGX2, PAGY2) at a
// plot scale.
#include <algorithm>

#include "mapcomp/mapcomp.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/picsys.hpp"

namespace vp {
namespace {

struct PageWindow {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

bool page_window(PageWindow& w, float divisor) {
  float v[4];
  const char* keys[4] = {"PAGX1", "PAGY1", "PAGX2", "PAGY2"};
  for (int i = 0; i < 4; ++i)
    if (opt_get_real(keys[i], v[i]) != 0) return false;
  if (divisor == 0.0f) divisor = 1.0f;
  w.x1 = v[0];
  w.y1 = v[1];
  w.x2 = v[0] + (v[2] - v[0]) / divisor;
  w.y2 = v[1] + (v[3] - v[1]) / divisor;
  if (w.x1 > w.x2) std::swap(w.x1, w.x2);
  if (w.y1 > w.y2) std::swap(w.y1, w.y2);
  return true;
}

}  // namespace

void GRAPLM(float scale, float& width, float& height, float divisor) {
  PageWindow w;
  if (!page_window(w, divisor)) {
    width = height = 99999.0f;
    return;
  }
  if (scale != 0.0f) {
    w.x1 *= scale;
    w.y1 *= scale;
    w.x2 *= scale;
    w.y2 *= scale;
  }
  width = w.x2 - w.x1;
  height = w.y2 - w.y1;
}

void GRAPL2(float& xmin, float& ymin, float& xmax, float& ymax, float divisor) {
  PageWindow w;
  if (!page_window(w, divisor)) return;
  const float x1 = std::max(xmin, w.x1), y1 = std::max(ymin, w.y1);
  const float x2 = std::min(xmax, w.x2), y2 = std::min(ymax, w.y2);
  xmin = 0;
  ymin = 0;
  xmax = std::max(0.0f, x2 - x1);
  ymax = std::max(0.0f, y2 - y1);
}

void GRAPL1(float scale, float& x, float& y, float divisor) {
  PageWindow w;
  if (!page_window(w, divisor)) {
    x = y = 0.0f;
    return;
  }
  if (scale != 0.0f) {
    w.x1 *= scale;
    w.y1 *= scale;
    w.x2 *= scale;
    w.y2 *= scale;
  }
  mc::PGELMT(x, y, x + w.x2 - w.x1, y + w.y2 - w.y1);
  x = -w.x1;
  y = -w.y1;
}

}  // namespace vp
