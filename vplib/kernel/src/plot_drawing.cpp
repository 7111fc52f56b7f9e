// Drawing a plot file through the kernel: pen moves and draws become lines,
// text records kernel text, polygon records panels and pen records colour
// changes, with the caller's graphics environment kept around the drawing.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "kernel_internal.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/plotfile.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr int kEnvironment = 400;
constexpr int kMaxPoints = 5000;
constexpr int kLinePoints = 500;
constexpr std::size_t kMaxText = 320;

struct Reader {
  float factor = 1.0f;
  float s = 1.0f, ox = 0.0f, oy = 0.0f;
  std::vector<float> xs = std::vector<float>(kMaxPoints), ys = std::vector<float>(kMaxPoints);
  int p = 0;
  std::string text;
  bool text_pending = false;

  float px(float x) const { return (x * s + ox) * factor; }
  float py(float y) const { return (y * s + oy) * factor; }

  void draw_list() {
    int n = p;
    LINE(n, std::span<const float>(xs.data(), static_cast<std::size_t>(p)),
         std::span<const float>(ys.data(), static_cast<std::size_t>(p)));
  }
  // Draws a pending polyline of two points or more; the list is emptied.
  void flush_list() {
    if (p > 1) draw_list();
    p = 0;
  }
  void flush_text() {
    TEXT(static_cast<int>(text.size()), std::string_view(text));
    text.clear();
    text_pending = false;
  }
  void colour(int index) {
    Colour c{};
    int st = 0;
    HDWCLR(index, c, st);
    LINCLR(c);
    TXTCLR(c);
    MRKCLR(c);
  }
};

}  // namespace

void FDWPLT(std::string_view name, float scale, float xoff, float yoff, float factor, int& status) {
  const std::string file = vm::base::trim_end(std::string(name));
  std::string open_plot;
  map_plot_file_name(open_plot);
  if (!file.empty() && vm::base::trim_end(open_plot) == file) {
    vm::nonftlC("Unable to plot an open plot file.");
    status = -1;
    return;
  }
  int channel = 0;
  vm::PTOPEN(channel, file, status);
  if (status != 0) {
    vm::meschrC(file.c_str());
    vm::nonftlC("Error openning file %1%...");
    status = -1;
    return;
  }
  std::array<float, kEnvironment> saved{};
  SVEALL(kEnvironment, saved);
  Reader r;
  r.factor = factor;
  TXWORL();
  TRANSL(xoff, yoff);
  SCALE(scale, scale);
  r.colour(1);
  Colour zero{};
  int st = 0;
  HDWCLR(0, zero, st);
  SHDCLR(zero);
  DASHPT(0);

  vm::BRKSET();
  int code = 0, value = 0;
  std::array<float, 2> xy{};
  std::string chunk;
  bool ended = false;
  while (!ended && !vm::QBREAK()) {
    vm::PTREAD(channel, code, xy, value, chunk, st);
    if (st != 0) break;
    const float x = xy[0], y = xy[1];
    if (code < 0) {
      if (r.p > 1) r.draw_list();
      else if (r.p == 1) MOVE(r.xs[0], r.ys[0]);
      r.p = 0;
      r.text_pending = true;
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(-static_cast<long long>(code)), 8);
      std::string part = chunk.substr(0, std::min(n, chunk.size()));
      part.resize(n, ' ');
      // A string longer than the buffer is cut.
      r.text += part.substr(0, kMaxText - std::min(kMaxText, r.text.size()));
      if (n < 8) r.flush_text();
      continue;
    }
    if (r.text_pending) r.flush_text();
    switch (code) {
      case 1:
        if (r.p > 1) r.draw_list();
        r.xs[0] = r.px(x);
        r.ys[0] = r.py(y);
        r.p = 1;
        break;
      case 2:
        if (r.p >= kMaxPoints) break;  // only after a polygon left unended
        r.xs[static_cast<std::size_t>(r.p)] = r.px(x);
        r.ys[static_cast<std::size_t>(r.p)] = r.py(y);
        if (++r.p == kLinePoints) {
          r.draw_list();
          r.xs[0] = r.xs[kLinePoints - 1];
          r.ys[0] = r.ys[kLinePoints - 1];
          r.p = 1;
        }
        break;
      case 3:
        r.flush_list();
        // Markers carry their number in the integer field.
        MARKER(r.px(x), r.py(y), value);
        break;
      case 4:
        r.flush_list();
        TXSIZE(0, 0.0f, x * r.factor * r.s);
        TXANGL(y);
        break;
      case 5: ended = true; break;
      case 6:
        r.flush_list();
        r.ox += x * r.s;
        r.oy += y * r.s;
        break;
      case 7:
        r.flush_list();
        r.s = x * r.s;
        break;
      case 8:
      case 9: break;
      case 10:
        if (r.p > 1) r.draw_list();
        // A pattern number from the file, saturated into the range of an
        // int (a cast of one beyond it is undefined; NaN is no pattern, 0).
        FILPAN(std::isnan(x)         ? 0
               : x >= 2147483647.0f  ? INT_MAX
               : x <= -2147483648.0f ? INT_MIN
                                     : static_cast<int>(std::trunc(x)),
               y == 1.0f ? 1 : 0);
        r.p = 0;
        break;
      case 11:
        if (r.p < kMaxPoints) {
          r.xs[static_cast<std::size_t>(r.p)] = r.px(x);
          r.ys[static_cast<std::size_t>(r.p)] = r.py(y);
        }
        if (r.p <= kMaxPoints) ++r.p;
        break;
      case 12:
        // A polygon of more vertices than the list holds is not drawn.
        if (r.p <= kMaxPoints)
          PANEL(r.p, std::span<const float>(r.xs.data(), static_cast<std::size_t>(r.p)),
                std::span<const float>(r.ys.data(), static_cast<std::size_t>(r.p)));
        r.p = 0;
        break;
      default:
        r.flush_list();
        r.colour(value);
        break;
    }
  }
  if (r.p > 1) r.draw_list();
  vm::BRKCLR();
  vm::CMCLOS();
  vm::CMOPEN();
  status = 0;
  vm::PTCLOS(channel);
  RESTOR(saved);
}

}  // namespace vp
