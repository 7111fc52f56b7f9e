// The kind and extent of input graphic files and the page window of the
// device options.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "vmbase/msg.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/picsys.hpp"

namespace vp {
namespace {

// Reads the %%BoundingBox of an EPS file among its first 200 lines (an
// "(atend)" box is looked for at the end as well). False when none is found.
bool eps_box(std::FILE* f, float box[4]) {
  char line[512];
  bool atend = false;
  for (int n = 0; std::fgets(line, sizeof line, f); ++n) {
    if (!atend && n > 200) break;
    if (std::strncmp(line, "%%BoundingBox:", 14) != 0) continue;
    if (std::strstr(line, "(atend)")) {
      atend = true;
      continue;
    }
    float b[4];
    if (std::sscanf(line + 14, "%f %f %f %f", &b[0], &b[1], &b[2], &b[3]) == 4) {
      std::copy(b, b + 4, box);
      return true;
    }
  }
  return false;
}

bool is_eps(std::FILE* f) {
  char head[4] = {0, 0, 0, 0};
  const std::size_t n = std::fread(head, 1, 2, f);
  std::rewind(f);
  return n == 2 && head[0] == '%' && head[1] == '!';
}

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

void GRAEXI(std::string_view name, int& kind) {
  kind = 0;
  std::FILE* f = std::fopen(std::string(name).c_str(), "rb");
  if (!f) return;
  if (is_eps(f)) kind = 4;
  std::fclose(f);
}

void GRAEXT(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale,
            int& status) {
  xmin = ymin = 9.9e9f;
  xmax = ymax = -9.9e9f;
  scale = {1.0f, 1.0f};
  status = 1;
  const std::string path(name);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  float box[4];
  if (f && is_eps(f) && eps_box(f, box)) {
    xmin = std::min(box[0], box[2]);
    ymin = std::min(box[1], box[3]);
    xmax = std::max(box[0], box[2]);
    ymax = std::max(box[1], box[3]);
    scale = {1.0f, 72.0f};
    status = 0;
  }
  if (f) std::fclose(f);
  if (status != 0) {
    vm::meschrC(path.c_str());
    vm::nonftlC("Cannot open directory/plotfile/CGM/eps %1%");
  }
}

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

}  // namespace vp
