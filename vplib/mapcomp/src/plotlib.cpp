// The plot-file library: pen-plotter records (moves, draws, text, filled
// polygons and pens, in inches at the plot scale) written through the base
// library's plot-file channels.
#include <algorithm>
#include <cmath>
#include <string>

#include "mapcomp/mapcomp.hpp"
#include "vmbase/path.hpp"
#include "vmbase/plotfile.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

constexpr int kPlotDevice = 1039;

void write(int code, float x, float y, int value = 0, std::string_view text = " ", int length = 1) {
  int status = 0;
  vm::PTWRIT(metafl.channel, code, {x, y}, value, text, length, status);  // the result is not looked at
}

bool held() {
  int flag = 0;
  return vok::PLTQHL(flag) != 0;
}

float scale() { return vp::VALOF(1) == static_cast<float>(kPlotDevice) ? 1.0f : metafl.scale; }

void widen(float x, float y) {
  metafl.xmin = std::min(metafl.xmin, x);
  metafl.xmax = std::max(metafl.xmax, x);
  metafl.ymin = std::min(metafl.ymin, y);
  metafl.ymax = std::max(metafl.ymax, y);
}

}  // namespace

void PLTINI() {
  metafl.scale = 1.0f;
  metafl.channel = -1;
  metafl.name.clear();
}

void PLTOPN(std::string_view name, int& status) {
  if (metafl.channel >= 1) vm::PTCLOS(metafl.channel);
  metafl.channel = -1;
  metafl.drawn = 0;
  plot_release_all();
  std::string full(vm::kPathWidth, ' ');
  const std::string given(name);
  const int code = -17;
  if (vm::ANAME(vm::CFStr(given.data(), static_cast<int>(given.size())), vm::FStr(full, vm::kPathWidth), code) != 0) {
    metafl.name.clear();
    status = -1;
    return;
  }
  full.erase(full.find_last_not_of(' ') + 1);
  metafl.name = full;
  vm::PTCREA(metafl.channel, metafl.name, status);
  if (status != 0) metafl.channel = -1;
}

void PLTCLS() {
  if (metafl.channel < 1) return;
  vm::PTCLOS(metafl.channel);
  metafl.name.clear();
  metafl.channel = -1;
}

void PLTBEG() {
  metafl.last_angle = metafl.last_height = -9.9e-20f;
  metafl.xmin = metafl.ymin = 9.9e20f;
  metafl.xmax = metafl.ymax = -9.9e20f;
  write(6, 0.0f, 0.0f);
  write(7, 1.0f, 1.0f);
}

void PLTPLT(float x, float y, int code) {
  if (code != 999 && held()) return;
  if (code == 999) {
    write(1, 0.0f, 0.0f);
    write(5, 0.0f, 0.0f);
    const std::string name = metafl.name;
    const bool open = metafl.channel >= 1;
    PLTCLS();
    if (open) {
      int status = 0;
      vm::PTBNDW(name, metafl.xmin, metafl.ymin, metafl.xmax, metafl.ymax, status);
    }
    return;
  }
  const float f = scale();
  if (code == 10 || code == 11 || code == 12) {
    metafl.drawn = 1;
    if (code == 10) {
      write(10, x, y);
    } else {
      write(code, x * f, y * f);
      if (code == 11) widen(x * f, y * f);
    }
    return;
  }
  if (code == 3 || code == 2) {
    if (code == 2) metafl.drawn = 1;
    write(code == 3 ? 1 : 2, x * f, y * f);
    widen(x * f, y * f);
  }
}

void PLTPEN(int pen) {
  if (!held()) write(0, 0.0f, 0.0f, pen);
}

void PLTSYM(float x, float y, float height, std::string_view text, float angle, int n) {
  if (held()) return;
  metafl.drawn = 1;
  const float f = scale();
  x *= f;
  y *= f;
  height *= f;
  n = std::clamp(n, 0, 128);
  if (std::fabs(angle - metafl.last_angle) >= 0.0005f || std::fabs(height - metafl.last_height) >= 0.0005f) {
    write(4, height, angle);
    const double a = angle * 0.01745329252;
    metafl.text_cos = static_cast<float>(std::cos(a));
    metafl.text_sin = static_cast<float>(std::sin(a));
    metafl.last_angle = angle;
    metafl.last_height = height;
  }
  widen(x, y);
  widen(x + static_cast<float>(n) * height * metafl.text_cos, y + static_cast<float>(n) * height * metafl.text_sin);
  write(1, x, y);
  // Every chunk fills its 8-character field, the last one blank-padded;
  // the record code tells how many of the 8 belong to the text.
  std::string padded(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(n))));
  padded.resize(static_cast<std::size_t>((n + 7) / 8 * 8), ' ');
  for (int k = 1;; ++k) {
    const int count = std::min(8, n - 8 * (k - 1));
    if (count <= 0) break;
    write(-count, x, y, 0, std::string_view(padded).substr(static_cast<std::size_t>(8 * (k - 1)), 8), 8);
    if (n <= 8 * k) break;
  }
}

}  // namespace mc
