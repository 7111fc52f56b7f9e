// Line patterns: reading a dash pattern, fitting its interval to a line,
// placing the pattern breaks and the common polyline output.
#include <algorithm>
#include <cmath>
#include <string>

#include "vmbase/text.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/pattern.hpp"

namespace vp {

Dlscmn dlscmn;

// Turns each character into a count by subtracting '0', so "52" gives 5 and 2. Entries past the
// trimmed text keep their old values, so the caller must zero counts first; a character below '0'
// gives a negative count.
void BRKUP(std::string_view text, std::span<int, 16> counts) {
  const std::string kept = vm::base::trim_end(text);
  const std::size_t len = std::min<std::size_t>(kept.size(), 16);
  for (std::size_t i = 0; i < len; ++i) counts[i] = static_cast<unsigned char>(kept[i]) - '0';
}

void set_pattern(Dlscmn& state, std::string_view text) {
  std::array<int, 16> counts{};
  BRKUP(text, counts);
  // Counts pair up as on and off runs: "5212" gives on 5, off 2, on 1, off 2 and a total of 10
  // units.
  state.total = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    state.on[i] = counts[2 * i];
    state.off[i] = counts[2 * i + 1];
    state.total += counts[2 * i] + counts[2 * i + 1];
  }
}

namespace {

double point_x(std::span<const double> xy, int i) { return xy[2 * static_cast<std::size_t>(i)]; }
double point_y(std::span<const double> xy, int i) { return xy[2 * static_cast<std::size_t>(i) + 1]; }

}  // namespace

// Adjusts the interval so that a whole number of pattern periods fills the line, if the change per
// period stays within tolerance percent. With total 10, interval 0.1, length 10.4 and tolerance 5,
// ten periods must each stretch by 0.04, which is within 0.05, so the interval becomes 0.104.
void INTADJ(double& interval, int total, double tolerance, int n, std::span<const double> xy) {
  if (tolerance <= 0.0 || interval <= 0.0) return;
  const int count = std::min<int>(n, static_cast<int>(xy.size() / 2));
  double length = 0.0;
  for (int i = 1; i < count; ++i)
    length += std::hypot(point_x(xy, i) - point_x(xy, i - 1), point_y(xy, i) - point_y(xy, i - 1));
  const double period = total * interval;
  if (!(period > 0.0)) return;
  const double k = std::trunc(length / period);
  // With no whole period on the line there is nothing to stretch, so the full period stands in and
  // shrinking wins for any length above zero.
  const double stretch = k == 0.0 ? period : (length - k * period) / k;
  const double shrink = ((k + 1) * period - length) / (k + 1);
  const double room = tolerance * period / 100.0;
  if (shrink < stretch) {
    if (room >= shrink) interval = (period - shrink) / total;
  } else if (room >= stretch) {
    interval = (stretch + period) / total;
  }
}

void WRKOUT(int n, std::span<const double> xy) {
  const int count = std::min<int>(std::abs(n), static_cast<int>(xy.size() / 2));
  if (count < 2) return;
  std::array<float, 500> xs{}, ys{};
  int held = 0;
  for (int i = 0; i < count; ++i) {
    xs[static_cast<std::size_t>(held)] = static_cast<float>(point_x(xy, i));
    ys[static_cast<std::size_t>(held)] = static_cast<float>(point_y(xy, i));
    ++held;
    if (held == 500) {
      int sent = 500;
      LINE(sent, xs, ys);
      // The last point sent opens the next batch, so the polyline has no gap between batches; a
      // lone carried point at the end is not sent.
      xs[0] = xs[499];
      ys[0] = ys[499];
      held = 1;
    }
  }
  if (held >= 2) {
    int sent = held;
    LINE(sent, std::span<const float>(xs.data(), static_cast<std::size_t>(held)),
         std::span<const float>(ys.data(), static_cast<std::size_t>(held)));
  }
}

namespace {

// The buffers of one GENLIN call: points (x, y pairs) and 1-based breaks.
struct Chunk {
  std::vector<double> xy;
  std::vector<int> breaks;
  int points() const { return static_cast<int>(xy.size() / 2); }
  void add(double x, double y) {
    xy.push_back(x);
    xy.push_back(y);
  }
  void add_break(double x, double y) {
    add(x, y);
    breaks.push_back(points());
  }
};

constexpr int kFlushAt = 499;

// Draws the whole pattern periods buffered and keeps the rest.
void flush(Chunk& c, int period, int drop_last) {
  const int b = static_cast<int>(c.breaks.size());
  if (b == 0) return;
  // With 498 breaks and a period of 10, K is 491, the last break that starts a period, so the rest
  // begins in phase.
  const int k = b <= period ? b : ((b - 1) / period) * period + 1;
  if (k <= 1) return;  // one break: nothing to draw or cut yet
  // Break K also opens the remaining buffer, so with drop_last it is withheld here and reaches
  // GENOUT only once.
  const int given = k - drop_last;
  if (given >= 1) {
    std::vector<int> ib(c.breaks.begin(), c.breaks.begin() + given);
    const auto npt = static_cast<std::size_t>(ib.back());
    GENOUT(given, ib, std::span<const double>(c.xy.data(), 2 * npt));
  }
  const int first = c.breaks[static_cast<std::size_t>(k - 1)];  // point index of break K
  c.xy.erase(c.xy.begin(), c.xy.begin() + 2 * (first - 1));
  std::vector<int> rest(c.breaks.begin() + (k - 1), c.breaks.end());
  for (int& v : rest) v -= first - 1;
  c.breaks = std::move(rest);
}

}  // namespace

// Reads dlscmn, which the drawer must fill first. An interval below the pen width makes every
// vertex a break; otherwise breaks fall one interval apart, measured along the line across its
// vertices.
void GENLIN(int n, std::span<const double> xy) {
  const Dlscmn& st = dlscmn;
  const int count = std::min<int>(n, static_cast<int>(xy.size() / 2));
  if (count < 1) return;
  const double eps = st.pen / 100.0;
  Chunk c;
  c.xy.reserve(2 * 512);
  c.breaks.reserve(1024);
  c.add_break(point_x(xy, 0), point_y(xy, 0));
  const auto last_far = [&](double x, double y) {
    const int p = c.points() - 1;
    return std::hypot(x - c.xy[2 * static_cast<std::size_t>(p)], y - c.xy[2 * static_cast<std::size_t>(p) + 1]) > eps;
  };
  int period = st.total, drop_last = 0;
  if (st.interval < st.pen || st.interval <= 0.0) {
    for (int i = 1; i < count; ++i) c.add_break(point_x(xy, i), point_y(xy, i));
  } else {
    if (st.kind == 6 || st.kind == 7 || st.kind == 8 || (st.kind == 5 && st.total == 1)) period *= 2;
    period = std::max(period, 1);
    // These kinds keep the input vertices as plain points between breaks, so corners survive; the
    // others get only the breaks.
    const bool keep_vertices = (st.kind >= 1 && st.kind <= 4) || st.kind >= 12;
    drop_last = (st.kind < 1 || st.kind > 8) ? 1 : 0;
    const double interval = st.interval;
    // Distance covered since the last break when a segment starts.
    double carried = 0.0;
    for (int i = 1; i < count; ++i) {
      const double x0 = point_x(xy, i - 1), y0 = point_y(xy, i - 1);
      const double x1 = point_x(xy, i), y1 = point_y(xy, i);
      if (x0 == x1 && y0 == y1) continue;
      const double s = std::hypot(x1 - x0, y1 - y0);
      if (carried + s > interval) {
        double d = interval - carried;
        // Counts the breaks on this segment. With interval 1, carried 0.4 and length 2.5, the
        // first lies 0.6 along and q is 2, giving breaks at 0.6 and 1.6 and leaving 0.9 carried.
        const long q = static_cast<long>((s - d + interval) / interval);
        for (long j = 0; j < q; ++j) {
          const double f = d / s;
          c.add_break(x0 + f * (x1 - x0), y0 + f * (y1 - y0));
          if (c.points() >= kFlushAt) flush(c, period, drop_last);
          carried = d;
          d += interval;
        }
        carried = s - carried;
      } else {
        carried += s;
      }
      if (keep_vertices && last_far(x1, y1)) {
        c.add(x1, y1);
        if (c.points() >= kFlushAt) flush(c, period, drop_last);
      }
    }
  }
  const double xe = point_x(xy, count - 1), ye = point_y(xy, count - 1);
  if (last_far(xe, ye)) c.add(xe, ye);
  // A negative number closes the list when the line ends between breaks.
  if (c.breaks.back() != c.points()) c.breaks.push_back(-c.points());
  if (c.points() >= 2) GENOUT(static_cast<int>(c.breaks.size()), c.breaks, c.xy);
}

}  // namespace vp
