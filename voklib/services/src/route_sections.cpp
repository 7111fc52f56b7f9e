#include "voklib/route_sections.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "line_weeding_state.hpp"
#include "voklib/selection_state.hpp"

namespace vok {

namespace {

constexpr const char* kItems[6] = {"ROUTELINK#", "ARCLINK#", "F-MEAS", "T-MEAS", "F-POS", "T-POS"};

// Where the six fields lie in a row of each channel's table.
std::array<std::array<int[4], 6>, kSectionChannels> fields;

std::size_t slot(int chan) { return static_cast<std::size_t>(chan - 1); }
bool open_channel(int chan) { return chan >= 1 && chan <= kSectionChannels && secenv.handle[slot(chan)] != 0; }

// Reads row `rec` of the channel's table: 0, or the feature library's status.
int read_row(int chan, int rec, SecRecord& out) {
  if (!open_channel(chan)) return -3;
  const std::size_t c = slot(chan);
  const int len = secenv.record_length[c];
  if (rec < 1 || rec > secenv.record_count[c]) return -1;
  out.row.assign(static_cast<std::size_t>(len), ' ');
  int st = 0;
  vm::MERGET(secenv.handle[c], rec, out.row.data(), st);
  if (st != 0) return st;
  double v[6] = {};
  char text[320];
  for (int i = 0; i < 6; ++i) {
    const int(&d)[4] = fields[c][static_cast<std::size_t>(i)];
    vm::MERDEC(out.row.data(), len, d[0], d[1], d[2], d[3], v[i], text, st);
    if (st != 0) return -3;
  }
  out.route = static_cast<std::int32_t>(v[0]);
  out.arc = static_cast<std::int32_t>(v[1]);
  out.fmeas = static_cast<float>(v[2]);
  out.tmeas = static_cast<float>(v[3]);
  out.fpos = static_cast<float>(v[4]);
  out.tpos = static_cast<float>(v[5]);
  return 0;
}

bool in_map(int map, int number) { return map == 0 || vm::BITGET(number, map) != 0; }

double polyline_length(const double* xy, int from, int to) {  // points from..to, 1 based
  double s = 0;
  for (int i = from; i < to; ++i) s += std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
  return s;
}

struct ArcBuffer {
  vm::ArcRecord rec;
};
vm::ArcRecord& arc_buffer() {
  static const auto b = std::make_unique<ArcBuffer>();
  return b->rec;
}

}  // namespace

void SECOPN(int& chan, vm::CFStr cover, vm::CFStr rtesys, const int& access, int& status) {
  vok::SECOPN2(chan, cover, rtesys, access, status);
}

void SECOPN2(int& chan, vm::CFStr cover, vm::CFStr rtesys, const int& access, int& status) {
  chan = 0;
  status = -1;
  int c = 0;
  for (int i = 1; i <= kSectionChannels && c == 0; ++i)
    if (secenv.handle[slot(i)] == 0) c = i;
  if (c == 0) {
    vm::NONFTL("Not enough SECSYS channels");
    return;
  }
  int h = 0, nrec = 0, reclen = 0;
  vm::MEROAT(cover, 7, rtesys, access, h, nrec, reclen);
  if (h < 1) return;
  int ans = 0;
  for (int i = 0; i < 6; ++i) {
    int(&d)[4] = fields[slot(c)][static_cast<std::size_t>(i)];
    vm::MEREXI(h, vm::CFStr(std::string_view(kItems[i])), d, ans);
    // A row is read into a buffer of 4096 bytes.
    if (ans == 0 || reclen > kSectionRowBytes) {
      vm::MERCLS(h);
      return;
    }
  }
  secenv.handle[slot(c)] = h;
  secenv.record_length[slot(c)] = reclen;
  secenv.record_count[slot(c)] = nrec;
  secenv.current_record[slot(c)] = 0;
  secenv.route_filter[slot(c)] = 0;
  chan = c;
  status = 0;
}

void SECCLS(const int& chan) { vok::SECCLS2(chan); }

void SECCLS2(const int& chan) {
  if (chan < 1 || chan > kSectionChannels) return;
  if (secenv.handle[slot(chan)] != 0) vm::MERCLS(secenv.handle[slot(chan)]);
  secenv.handle[slot(chan)] = 0;
}

void SECREC(const int& chan, int& n) { n = open_channel(chan) ? secenv.record_count[slot(chan)] : 0; }

void SECRDR(const int& chan, const int& rec, SecRecord& record, int& status) {
  vok::SECRDR2(chan, rec, record, status);
}

void SECRDR2(const int& chan, const int& rec, SecRecord& record, int& status) {
  if (!open_channel(chan) || rec < 1 || rec > secenv.record_count[slot(chan)]) {
    status = -1;
    return;
  }
  if (read_row(chan, rec, record) != 0) vm::FATAL("ERROR READING SECTION FILE (SECRDR2)");
  status = 0;
}

void SECRD(const int& chan, int& rec, SecRecord& record, int& status) { vok::SECRD2(chan, rec, record, status); }

void SECRD2(const int& chan, int& rec, SecRecord& record, int& status) {
  if (!open_channel(chan)) {
    status = -1;
    return;
  }
  const std::size_t c = slot(chan);
  const int next = secenv.current_record[c] + 1;
  SecRecord r;
  status = read_row(chan, next, r);
  if (status != 0) return;
  if (secenv.route_filter[c] == 1 && r.route != secenv.filter_route[c]) {
    secenv.route_filter[c] = 0;
    status = -1;
    return;
  }
  record = std::move(r);
  rec = next;
  secenv.current_record[c] = next;
}

namespace {

// Steps 1 to 3 of the route search: a record of the route, 0 when none, -1
// after a failed read.
int find_route(int chan, int route) {
  const std::size_t c = slot(chan);
  const int count = secenv.record_count[c];
  if (route == 1) secenv.current_record[c] = 1;
  SecRecord r;
  const int cur = secenv.current_record[c];
  if (cur >= 1 && cur <= count) {
    if (read_row(chan, cur, r) != 0) return -1;
    if (r.route == route) return cur;
  }
  int lo = 1, hi = count;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (read_row(chan, mid, r) != 0) return -1;
    if (r.route == route) return mid;
    if (route < r.route) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

}  // namespace

void RTESEK(const int& chan, const int& route, int& first, int& status) {
  first = 0;
  if (!open_channel(chan)) {
    status = -1;
    return;
  }
  const std::size_t c = slot(chan);
  const int hit = find_route(chan, route);
  if (hit < 0) {
    status = -2;
    return;
  }
  if (hit == 0) {
    vm::MESINT(route);
    vm::WARN("Unable to find sections for route %1%");
    status = -1;
    return;
  }
  int before = 0;
  SecRecord r;
  for (int k = hit - 1; k >= 1; --k) {
    if (read_row(chan, k, r) != 0) {
      status = -2;
      return;
    }
    if (r.route != route) {
      before = k;
      break;
    }
  }
  secenv.current_record[c] = before;
  first = before + 1;
  secenv.route_filter[c] = 1;
  secenv.filter_route[c] = route;
  status = 0;
}

void EVTSEC(const float& m1, const float& m2, const float& p1, const float& p2, const float& from, const float& to,
            float& posa, float& posb, float& mlo, float& mhi, int& status) {
  const float lo = std::min(m1, m2), hi = std::max(m1, m2);
  const bool reversed = m2 < m1;
  float qlo = std::min(from, to), qhi = std::max(from, to);
  const bool overlap = qlo != qhi && qlo < hi && qhi > lo;
  const bool point = qlo == qhi && lo <= qlo && qlo <= hi;
  if (!overlap && !point) {
    status = -1;
    return;
  }
  qlo = std::max(qlo, lo);
  qhi = std::min(qhi, hi);
  if (hi == lo) {
    posa = p1;
    posb = p2;
  } else {
    double f = (static_cast<double>(qlo) - lo) / (static_cast<double>(hi) - lo);
    double g = (static_cast<double>(qhi) - lo) / (static_cast<double>(hi) - lo);
    if (reversed) {
      f = 1 - f;
      g = 1 - g;
    }
    posa = static_cast<float>(p1 + (static_cast<double>(p2) - p1) * static_cast<float>(f));
    posb = static_cast<float>(p1 + (static_cast<double>(p2) - p1) * static_cast<float>(g));
  }
  if (reversed) std::swap(posa, posb);
  mlo = qlo;
  mhi = qhi;
  status = 0;
}

void SECPTS(const int& arcchn, const int& arcid, const float& posa, const float& posb, std::span<double> points, int& n,
            double& length, int& status) {
  n = 0;
  length = 0;
  vm::ArcRecord& arc = arc_buffer();
  vm::ARCRDR(arcchn, arcid, arc, status);
  if (status != 0) return;
  int m = std::clamp(arc.n, 0, vm::kArcMaxVertices);
  WEDPTS(std::span<double>(arc.xy, static_cast<std::size_t>(2 * m)), m);
  if (m < 2 || (m == 2 && arc.xy[0] == arc.xy[2] && arc.xy[1] == arc.xy[3])) {
    status = 1;
    return;
  }
  if (points.size() < static_cast<std::size_t>(2 * (m + 2))) {
    status = -3;
    return;
  }
  int k = 0;
  vm::APORTN(arc.xy, m, posa, posb, points.data(), k);
  if (k < 1) {
    status = 1;
    return;
  }
  length = polyline_length(points.data(), 1, k);
  if (length == 0) {
    // A point location: the arc's vertices before and after it give the
    // direction of the arc around the location.
    const double x = points[0], y = points[1];
    const double at =
        std::clamp(static_cast<double>(std::min(posa, posb)), 0.0, 100.0) / 100.0 * polyline_length(arc.xy, 1, m);
    int before = 1, after = m;
    double s = 0;
    for (int i = 1; i <= m; ++i) {
      if (i > 1) s += std::hypot(arc.xy[2 * i - 2] - arc.xy[2 * i - 4], arc.xy[2 * i - 1] - arc.xy[2 * i - 3]);
      if (s < at) before = i;
      if (s > at) {
        after = i;
        break;
      }
    }
    points[0] = arc.xy[2 * before - 2];
    points[1] = arc.xy[2 * before - 1];
    points[2] = x;
    points[3] = y;
    points[4] = arc.xy[2 * after - 2];
    points[5] = arc.xy[2 * after - 1];
    k = 3;
  }
  n = k;
  status = 0;
}

void SECEX2(const int& chan, const int& route, float& mlo, float& mhi, int& status) {
  mlo = 1.0e10f;
  mhi = -1.0e10f;
  int first = 0, st = 0, rec = 0;
  RTESEK(chan, route, first, st);
  SecRecord r;
  if (st == 0) {
    for (SECRD(chan, rec, r, st); st == 0; SECRD(chan, rec, r, st)) {
      mlo = std::min(mlo, r.fmeas);
      mhi = std::max(mhi, r.tmeas);
    }
  }
  status = 0;
}

void EVTRST() { evtint.state = 0; }

namespace {
// A section's lower measure: its from-measure, or its to-measure on a
// section whose measures decrease.
float lower_measure(const SecRecord& r) { return std::min(r.fmeas, r.tmeas); }
}  // namespace

void EVTINT(const int& chan, const int& route, const float& from, const float& to, const float& gap, const int& bitmap,
            float& low, float& high, int& status) {
  low = 1.0e35f;
  high = -1.0e35f;
  if (evtint.state == 4) {
    status = 1;
    evtint.state = 0;
    return;
  }
  if (evtint.state == 0) {
    int first = 0;
    RTESEK(chan, route, first, status);
    if (status != 0) return;
  }
  SecRecord r;
  int rec = 0, st = 0;
  for (;;) {
    if (evtint.state == 0 || evtint.state == 1) {
      bool got = false;
      for (SECRD(chan, rec, r, st); st == 0 && lower_measure(r) <= to; SECRD(chan, rec, r, st)) {
        if (!in_map(bitmap, rec)) continue;
        float pa = 0, pb = 0, lo = 0, hi = 0;
        int es = 0;
        EVTSEC(r.fmeas, r.tmeas, r.fpos, r.tpos, from, to, pa, pb, lo, hi, es);
        if (es != 0) continue;
        evtint.low = lo;
        evtint.high = hi;
        got = true;
        break;
      }
      if (!got) break;
      if (evtint.state == 1 && evtint.low - high > gap) {
        evtint.state = 2;
        status = 0;
        return;
      }
    }
    low = std::min(low, evtint.low);
    high = std::max(high, evtint.high);
    evtint.state = 1;
  }
  evtint.state = 4;
  status = 0;
}

void RTERST() {
  evtpts.state = 0;
  evtpts.next_index = 1;
  evtpts.low = -1.0e35f;
  evtpts.high = 1.0e35f;
  evtpts.count = 0;
  evtpts.length = 0;
}

void EVTPTS(const int& chan, const int& arcchn, const int& route, const float& from, const float& to, const int& join,
            const double& tol, const int& bitmap, float& mlo, float& mhi, std::span<double> points, int& n,
            double& length, int& status) {
  // The piece lives in the shared record.
  if (evtpts.points.size() < static_cast<std::size_t>(2 * kPortionPoints)) evtpts.points.resize(2 * kPortionPoints);
  std::vector<double>& pxy = evtpts.points;
  int& pn = evtpts.count;
  double& plen = evtpts.length;
  auto reset = [&](int st) {
    evtpts.state = 0;
    evtpts.next_index = 1;
    status = st;
  };
  n = 0;
  length = 0;
  if (evtpts.state == 5) {
    status = 1;
    evtpts.state = 0;
    return;
  }
  if (points.size() < static_cast<std::size_t>(2 * kRoutePiecePoints)) return reset(-2);
  if (evtpts.state == 0) {
    int first = 0, st = 0;
    RTESEK(chan, route, first, st);
    if (st != 0) return reset(st);
  }
  mlo = 1.0e9f;
  mhi = -1.0e9f;
  SecRecord r;
  int rec = 0, st = 0;
  for (;;) {
    const int state = evtpts.state;
    if (state == 0 || state == 1 || state == 4) {
      bool got = false;
      for (SECRD(chan, rec, r, st); st == 0 && lower_measure(r) <= to; SECRD(chan, rec, r, st)) {
        if (!in_map(bitmap, rec)) continue;
        float pa = 0, pb = 0, lo = 0, hi = 0;
        int es = 0;
        EVTSEC(r.fmeas, r.tmeas, r.fpos, r.tpos, from, to, pa, pb, lo, hi, es);
        if (es != 0) continue;
        int ps = 0;
        SECPTS(arcchn, r.arc, pa, pb, pxy, pn, plen, ps);
        if (ps == 1) continue;
        if (ps != 0) return reset(-2);
        if (plen == 0 && pn == 3 && r.tpos < r.fpos) {
          // A point location keeps the route's direction.
          std::swap(pxy[0], pxy[4]);
          std::swap(pxy[1], pxy[5]);
        }
        evtpts.low = lo;
        evtpts.high = hi;
        evtpts.next_index = 1;
        got = true;
        break;
      }
      if (!got) break;
    }
    if (n > 0 && (std::abs(pxy[0] - points[static_cast<std::size_t>(2 * n - 2)]) > tol ||
                  std::abs(pxy[1] - points[static_cast<std::size_t>(2 * n - 1)]) > tol)) {
      evtpts.state = 2;
      evtpts.next_index = 1;
      status = 0;
      return;
    }
    if (evtpts.state == 1 && join != 0) evtpts.next_index = 2;
    else evtpts.state = 1;
    length += plen;
    mlo = std::min(mlo, evtpts.low);
    mhi = evtpts.high;
    for (int i = evtpts.next_index; i <= pn; ++i) {
      points[static_cast<std::size_t>(2 * n)] = pxy[static_cast<std::size_t>(2 * i - 2)];
      points[static_cast<std::size_t>(2 * n + 1)] = pxy[static_cast<std::size_t>(2 * i - 1)];
      ++n;
      if (n < kRoutePiecePoints) continue;
      // The line is full: the rest of the piece opens the next line.
      const double remaining = polyline_length(pxy.data(), i, pn);
      const double whole = plen;
      length -= remaining;
      if (whole > 0) {
        mhi = static_cast<float>(evtpts.low +
                                 (static_cast<double>(evtpts.high) - evtpts.low) * (whole - remaining) / whole);
      } else {
        mhi = evtpts.low;
      }
      plen = remaining;
      evtpts.low = mhi;
      if (i == pn) {
        evtpts.state = 4;
        evtpts.next_index = 1;
      } else {
        evtpts.state = 3;
        evtpts.next_index = i;
      }
      status = 0;
      return;
    }
    if (join != 0 && length != 0) continue;
    break;
  }
  if (n < 2) {
    n = 0;
    status = 1;
    evtpts.state = 0;
    evtpts.next_index = 1;
    return;
  }
  if (join != 0) evtpts.state = 5;
  evtpts.next_index = 1;
  status = 0;
}

void RTEPTS(const int& chan, const int& arcchn, const int& route, const int& join, const double& tol, const int& bitmap,
            float& mlo, float& mhi, std::span<double> points, int& n, double& length, int& status) {
  EVTPTS(chan, arcchn, route, -1.0e35f, 1.0e35f, join, tol, bitmap, mlo, mhi, points, n, length, status);
}

void SECVIS(const SecRecord& s, int arcchn, int arcmap, int mode, const double (&box)[4], int& result, int& status) {
  result = 0;
  status = 0;
  if (!in_map(arcmap, s.arc)) return;
  vm::ArcRecord& arc = arc_buffer();
  vm::ARCRDR(arcchn, s.arc, arc, status);
  if (status != 0) return;
  const int m = std::clamp(arc.n, 0, vm::kArcMaxVertices);
  std::vector<double> xy;
  if (std::abs(static_cast<double>(s.tpos) - s.fpos) == 100.0) {
    xy.assign(arc.xy, arc.xy + 2 * m);
  } else {
    xy.resize(static_cast<std::size_t>(2 * (m + 2)));
    int k = 0;
    vm::APORTN(arc.xy, m, s.fpos, s.tpos, xy.data(), k);
    xy.resize(static_cast<std::size_t>(2 * k));
  }
  const int k = static_cast<int>(xy.size() / 2);
  if (k < 1) return;
  double pbox[4];
  vm::BOXFD2(xy.data(), k, pbox);
  int rel = 0;
  vm::BOXCMP(box, pbox, rel);
  if (rel == 0) {
    result = 1;
    return;
  }
  if (rel == 2 || mode != 0) return;
  for (int i = 1; i < k && result == 0; ++i) {
    const double a[2] = {xy[static_cast<std::size_t>(2 * i - 2)], xy[static_cast<std::size_t>(2 * i - 1)]};
    const double b[2] = {xy[static_cast<std::size_t>(2 * i)], xy[static_cast<std::size_t>(2 * i + 1)]};
    SELSEG(a, b, box, result);
  }
}

void RTEVIS2(const int& chan, const int& arcchn, const int& arcmap, const int& route, const int& mode,
             const double (&box)[4], int& result, int& status) {
  result = 0;
  if (!open_channel(chan)) {
    status = -1;
    return;
  }
  const std::size_t c = slot(chan);
  const int hit = find_route(chan, route);
  if (hit <= 0) {
    status = -1;
    return;
  }
  const int count = secenv.record_count[c];
  SecRecord r;
  auto test = [&](int k) {
    SECVIS(r, arcchn, arcmap, mode, box, result, status);
    (void)k;
    return status == 0 && result != mode;
  };
  if (read_row(chan, hit, r) != 0) {
    status = -1;
    return;
  }
  if (test(hit)) return;
  for (int k = hit - 1; k >= 1; --k) {
    if (read_row(chan, k, r) != 0 || r.route != route) break;
    if (test(k)) return;
  }
  int after = count;
  for (int k = hit + 1; k <= count; ++k) {
    if (read_row(chan, k, r) != 0 || r.route != route) {
      after = k;
      break;
    }
    if (test(k)) return;
  }
  // The channel stands after the route, as after reading it through.
  secenv.current_record[c] = after;
  secenv.route_filter[c] = 1;
  secenv.filter_route[c] = route;
  status = 0;
}

}  // namespace vok
