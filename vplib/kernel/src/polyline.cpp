// Polylines: LINE and LINE2 transform a whole point list, clip it segment by
// segment and pass uninterrupted runs to devices that take polylines, or
// fall back to moves and draws; POLY draws its points through DRAW.
#include <algorithm>
#include <array>
#include <vector>

#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kMaxLine = 500;

void send_point(int code, float x, float y) {
  const double p[2] = {x, y};
  DDGRPH(code, 2, p);
}

bool software_dashes() {
  const IglSta& s = iglsta;
  return s.dash_pattern != 0 && (s.dash_pattern < 0 || s.dash_pattern > s.hardware_dashes);
}

void restart_dashes() {
  iglsta.dash_gap = 1;
  iglsta.dash_element = 1;
  iglsta.dash_remaining = 0.0f;
}

// The run buffer: device coordinates, x and y alternating.
struct Run {
  std::array<double, 2 * kMaxLine + 4> v{};
  int level = 0;  // coordinates held; -1 just closed
  void flush() {
    if (level >= 4) DDGRPH(42, level, std::span<const double>(v.data(), static_cast<std::size_t>(level)));
    level = 0;
  }
  void add(float x, float y) {
    if (level < 0) level = 0;
    if (level + 2 > static_cast<int>(v.size())) flush();
    v[static_cast<std::size_t>(level)] = x;
    v[static_cast<std::size_t>(level) + 1] = y;
    level += 2;
  }
};

// Steps 3 to 7 of LINE on the transformed points P (pairs, device units).
void draw_points(int n, const std::array<float, 2 * kMaxLine>& p) {
  IglSta& s = iglsta;
  s.pen_up = 1;
  const bool polylines = s.device_polylines == 1 && s.dash_pattern == 0;
  Run run;
  if (s.clip_on == 0) {
    if (polylines) {
      if (n >= 2) {
        std::vector<double> all(p.begin(), p.begin() + 2 * n);
        DDGRPH(42, 2 * n, all);
      }
      return;
    }
    // A device without polylines, or dashes the kernel must cut: the
    // points as moves and draws, as the clipped path would send them.
    for (int i = 0; i < n; ++i) {
      const float x = p[2 * static_cast<std::size_t>(i)], y = p[2 * static_cast<std::size_t>(i) + 1];
      if (i == 0) {
        send_point(1, x, y);
        restart_dashes();
      } else if (software_dashes()) {
        EMDASH(s.current_x(), s.current_y(), x, y);
      } else {
        send_point(2, x, y);
      }
      s.positions[1] = x;
      s.positions[3] = y;
      s.pen_up = 0;
    }
    if (n > 0) s.polar_valid = 0;
    return;
  }
  for (int i = 0; i < n; ++i) {
    const float px = p[2 * static_cast<std::size_t>(i)], py = p[2 * static_cast<std::size_t>(i) + 1];
    float sx = s.pen_up != 0 ? px : s.current_x(), sy = s.pen_up != 0 ? py : s.current_y();
    float ex = px, ey = py;
    int in1 = 0, in2 = 0, out = 0;
    CLIP2(sx, sy, ex, ey, in1, in2, out);
    if (out != 0) {
      run.flush();
    } else if (polylines) {
      if (s.pen_up != 0) {
        run.flush();
        run.add(sx, sy);
      } else if (in1 != 0) {
        run.flush();
        run.add(sx, sy);
        run.add(ex, ey);
        if (in2 != 0) {
          run.flush();
          run.level = -1;
        }
      } else if (in2 != 0) {
        run.add(ex, ey);
        run.flush();
        run.level = -1;
      } else {
        run.add(px, py);
      }
    } else {
      if (s.pen_up != 0) {
        send_point(1, sx, sy);
        restart_dashes();
      } else {
        if (in1 != 0) {
          send_point(1, sx, sy);
          restart_dashes();
        }
        if (software_dashes()) EMDASH(sx, sy, ex, ey);
        else send_point(2, ex, ey);
      }
    }
    s.positions[1] = px;
    s.positions[3] = py;
    s.polar_valid = 0;
    s.pen_up = 0;
    if (run.level < 0) run.level = 0;
  }
  if (polylines) run.flush();
}

// Step 1 and 2 of LINE and LINE2: the count and the journal record.
int take_count(int& n) {
  if (n > kMaxLine) {
    vm::MESINT(n);
    vm::INFORM("%1% POINT LINE TRUNCATED TO 500 POINTS");
    n = kMaxLine;
  }
  return std::max(n, 0);
}

}  // namespace

void TRAN4(int n, std::span<const float> xy, std::span<float> p) {
  const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), xy.size() / 2, p.size() / 2});
  for (std::size_t i = 0; i < count; ++i) TRAN2(xy[2 * i], xy[2 * i + 1], p[2 * i], p[2 * i + 1]);
}

void LINE(int& n, std::span<const float> x, std::span<const float> y) {
  const int count = std::min<int>(take_count(n), static_cast<int>(std::min(x.size(), y.size())));
  if (iglsta.capture_on != 0) {
    std::vector<float> r(x.begin(), x.begin() + count);
    r.insert(r.end(), y.begin(), y.begin() + count);
    journal(900, {}, r);
  }
  JournalScope scope(900);
  std::array<float, 2 * kMaxLine> p{};
  TRAN3(count, x, y, p);
  draw_points(count, p);
}

void LINE2(int& n, std::span<const float> xy) {
  const int count = std::min<int>(take_count(n), static_cast<int>(xy.size() / 2));
  if (iglsta.capture_on != 0) {
    std::vector<float> r;
    r.reserve(2 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) r.push_back(xy[2 * static_cast<std::size_t>(i)]);
    for (int i = 0; i < count; ++i) r.push_back(xy[2 * static_cast<std::size_t>(i) + 1]);
    journal(900, {}, r);
  }
  JournalScope scope(900);
  std::array<float, 2 * kMaxLine> p{};
  TRAN4(count, xy, p);
  draw_points(count, p);
}

void POLY(int n, std::span<const float> x, std::span<const float> y) {
  IglSta& s = iglsta;
  if (n < 1 || n > 5000 || (n == 1 && s.pen_up == 0) || static_cast<std::size_t>(n) > std::min(x.size(), y.size())) {
    kernel_error(3, 1);
    return;
  }
  const std::size_t count = static_cast<std::size_t>(n);
  if (s.capture_on != 0) {
    std::vector<float> r(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count));
    r.insert(r.end(), y.begin(), y.begin() + static_cast<std::ptrdiff_t>(count));
    journal(3, {}, r);
  }
  JournalScope scope(3);
  const int rel = s.relative_mode;
  s.relative_mode = 0;
  float wx = 0, wy = 0;
  if (rel != 0) WHERE(wx, wy);
  for (std::size_t i = 0; i < count; ++i) {
    if (rel != 0) {
      wx += x[i];
      wy += y[i];
      DRAW(wx, wy);
    } else {
      DRAW(x[i], y[i]);
    }
  }
  s.relative_mode = rel;
}

}  // namespace vp
