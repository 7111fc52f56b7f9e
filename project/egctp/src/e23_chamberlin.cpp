// Chamberlin trimetric on the sphere: a point's map position is the mean of
// the three positions that keep its true distances from two of the three
// base points. As the target of a transformation the base points are placed
// from a stereographic view of their centre, as the source they are taken
// from the parameters; the inverse iterates on the forward.
// Formulas: An Album of Map Projections (1989), the Chamberlin trimetric projection.
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "extended.hpp"

namespace egctp {
namespace {

constexpr double kTooClose = 1.0e-7;  // radians: base points this near are one point
constexpr double kTriangleTol = 1.0e-10;
constexpr int kMaxCorrections = 100;

struct Base {
  double lon = 0, lat = 0, cos_lat = 0, sin_lat = 0, x = 0, y = 0;
  double side = 0;       // sphere side opposite this point (radians)
  double map_side = 0;   // map side opposite it (metres)
  double map_az = 0;     // map azimuth of the side from it to the next point
  double sphere_az = 0;  // sphere azimuth of that side
};

struct Cchamb {
  std::array<Base, 3> p{};
  bool far = false;
};

double positive_turn(double v) { return v < 0.0 ? v + 2.0 * kPi : v; }

}  // namespace
}  // namespace egctp

namespace vm {

int ICHAMB(const gctp::Setup& setup, egctp::Cchamb& rec) {
  const gctp::Parms parm = setup.parm;
  // As the target of a transformation the source is code 21.
  const int source = setup.dir == gctp::Dir::Forward ? 21 : 0;
  using namespace egctp;
  const double a = compro.a;
  Cchamb r;
  const std::array<std::pair<std::size_t, std::size_t>, 3> slots{{{2, 3}, {4, 5}, {7, 8}}};
  r.far = true;
  for (const auto& [lo, la] : slots)
    if (parm[lo] > -kHalfPi && parm[lo] < kHalfPi) r.far = false;
  double clon = 0, clat = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    Base& b = r.p[i];
    b.lon = parm[slots[i].first];
    b.lat = parm[slots[i].second];
    if (r.far && b.lon < 0.0) b.lon += 2.0 * kPi;
    b.cos_lat = std::cos(b.lat);
    b.sin_lat = std::sin(b.lat);
    clon += b.lon / 3.0;
    clat += b.lat / 3.0;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const Base& i = r.p[(k + 1) % 3];
    const Base& j = r.p[(k + 2) % 3];
    r.p[k].side = EGCDIS(i.lon, i.lat, j.lon, j.lat);
    if (r.p[k].side < kTooClose) {
      MESRTN("ICHAMB");
      NONFTL("Base points too close.");
    }
  }
  double ang1 = 0, ang2 = 0, ang3 = 0;
  if (TRIPLN(a * r.p[0].side, a * r.p[1].side, a * r.p[2].side, 0.0, ang1, ang2, ang3) != 1)
    return fail_init("ICHAMB", "Point configuration cannot be handled");
  if (source == 21) {
    std::array<std::pair<double, double>, 3> st{};
    for (std::size_t i = 0; i < 3; ++i) {
      const Base& b = r.p[i];
      const double dl = b.lon - clon;
      const double div = 1.0 + b.cos_lat * std::cos(dl) * std::cos(clat) + b.sin_lat * std::sin(clat);
      st[i] = {2.0 * a * b.cos_lat * std::sin(dl) / div,
               2.0 * a * (b.sin_lat * std::cos(clat) - b.cos_lat * std::cos(dl) * std::sin(clat)) / div};
    }
    Base& p1 = r.p[0];
    Base& p2 = r.p[1];
    Base& p3 = r.p[2];
    p1.x = st[0].first;
    p1.y = st[0].second;
    const double az12 = std::atan2(st[1].first - p1.x, st[1].second - p1.y);
    p2.x = p1.x + a * p3.side * std::sin(az12);
    p2.y = p1.y + a * p3.side * std::cos(az12);
    const auto at = [&](double az) {
      return std::pair{p1.x + a * p2.side * std::sin(az), p1.y + a * p2.side * std::cos(az)};
    };
    const auto dist2 = [&](std::pair<double, double> q) {
      return (q.first - st[2].first) * (q.first - st[2].first) + (q.second - st[2].second) * (q.second - st[2].second);
    };
    const auto plus = at(az12 + ang1), minus = at(az12 - ang1);
    const auto pick = dist2(plus) < dist2(minus) ? plus : minus;
    p3.x = pick.first;
    p3.y = pick.second;
  } else {
    for (std::size_t i = 0; i < 3; ++i) {
      r.p[i].x = parm[9 + 2 * i];
      r.p[i].y = parm[10 + 2 * i];
    }
  }
  {
    const Base &p1 = r.p[0], &p2 = r.p[1], &p3 = r.p[2];
    const double s = (p2.x - p1.x) * (p1.y + p2.y) + (p1.x - p3.x) * (p1.y + p3.y) + (p3.x - p2.x) * (p2.y + p3.y);
    if (s < 0.0) std::swap(r.p[1], r.p[2]);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const Base& i = r.p[(k + 1) % 3];
    const Base& j = r.p[(k + 2) % 3];
    r.p[k].map_side = std::hypot(i.x - j.x, i.y - j.y);
    const Base& n = r.p[(k + 1) % 3];
    r.p[k].map_az = positive_turn(std::atan2(n.x - r.p[k].x, n.y - r.p[k].y));
  }
  if (source != 21) {
    std::printf(" .ICHAMB.Discrepancies between map and points on sphere in metres:\n");
    for (std::size_t k = 0; k < 3; ++k)
      std::printf(" Point #%1zu : %10.1f\n", k + 1, r.p[k].map_side - a * r.p[k].side);
    std::fflush(stdout);
  }
  if (TRISPH(r.p[0].side, r.p[1].side, r.p[2].side, kTriangleTol, ang1, ang2, ang3) != 1)
    return fail_init("ICHAMB", "Point configuration cannot be handled");
  for (std::size_t i = 0; i < 3; ++i) {
    Base& b = r.p[i];
    const Base& n = r.p[(i + 1) % 3];
    const double d = r.p[(i + 2) % 3].side;
    b.sphere_az = positive_turn(std::atan2(n.cos_lat * std::sin(n.lon - b.lon) / std::sin(d),
                                           (n.sin_lat - std::cos(d) * b.sin_lat) / (std::sin(d) * b.cos_lat)));
  }
  rec = r;
  return 1;
}

int FCHAMB(const egctp::Cchamb& rec, const double& lonin, const double& phi, double& x, double& y) {
  using namespace egctp;
  const Cchamb& r = rec;
  const double a = compro.a;
  const double lon = r.far && lonin < 0.0 ? lonin + 2.0 * kPi : lonin;
  std::array<double, 3> dist{}, alpha{};
  std::array<bool, 3> at_base{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Base& b = r.p[i];
    const double c = EGCDIS(lon, phi, b.lon, b.lat);
    at_base[i] = c < 2.0e-7;
    dist[i] = a * c;
    if (!at_base[i])
      alpha[i] = positive_turn(std::atan2(std::sin(lon - b.lon) * std::cos(phi) / std::sin(c),
                                          (std::sin(phi) - std::cos(c) * b.sin_lat) / (b.cos_lat * std::sin(c))));
  }
  double sx = 0, sy = 0;
  int kept = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t n = (i + 1) % 3;
    if (at_base[i] || at_base[n]) continue;
    const Base& b = r.p[i];
    const double side = a * r.p[(i + 2) % 3].side;
    double ang1 = 0, ang2 = 0, ang3 = 0, px = 0, py = 0;
    if (TRIPLN(dist[n], dist[i], side, 0.0, ang1, ang2, ang3) != 1) {
      const double along = dist[i] + (side - dist[n] - dist[i]) / 2.0;
      px = b.x + along * std::sin(b.map_az);
      py = b.y + along * std::cos(b.map_az);
    } else {
      const double dir = std::sin(alpha[i] - b.sphere_az) < 0.0 ? b.map_az - ang1 : b.map_az + ang1;
      px = b.x + dist[i] * std::sin(dir);
      py = b.y + dist[i] * std::cos(dir);
    }
    sx += px;
    sy += py;
    ++kept;
  }
  if (kept == 0) return 0;
  x = sx / kept;
  y = sy / kept;
  return 1;
}

int RCHAMB(const egctp::Cchamb& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const Cchamb& r = rec;
  const double a = compro.a;
  double slon = 0, slat = 0;
  for (const Base& b : r.p) {
    const double d = std::hypot(x - b.x, y - b.y) / a;
    const double psi = std::atan2(x - b.x, y - b.y) - b.map_az;
    const double az = b.sphere_az + psi;
    const double la =
        std::asin(std::clamp(b.sin_lat * std::cos(d) + b.cos_lat * std::sin(d) * std::cos(az), -1.0, 1.0));
    double lo = b.lon + std::atan2(std::sin(az) * std::sin(d) * b.cos_lat, std::cos(d) - b.sin_lat * std::sin(la));
    if (lo > 2.0 * kPi) lo -= 2.0 * kPi;
    if (lo < -2.0 * kPi) lo += 2.0 * kPi;
    slon += lo / 3.0;
    slat += la / 3.0;
  }
  double elon = slon, elat = slat;
  for (int count = 0;; ++count) {
    double fx = 0, fy = 0;
    if (FCHAMB(rec, elon, elat, fx, fy) != 1) return fail_init("RCHAMB", "Error detected in call to FCHAMB");
    const double dx = (fx - x) / a, dy = (fy - y) / a;
    if (std::fabs(dx) <= 3.0e-6 && std::fabs(dy) <= 3.0e-6) break;
    if (count >= kMaxCorrections) return fail_init("RCHAMB", "Too many iterations.");
    elon -= dx;
    elat -= dy;
  }
  lon = elon;
  lat = elat;
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {

void prompts_chamberlin(gctp::Prompts& r) {
  r.PRMDMS("Longitude of point A", 3);
  r.PRMDMS("Latitude of point A", 4);
  r.PRMDMS("Longitude of point B", 5);
  r.PRMDMS("Latitude of point B", 6);
  r.PRMDMS("Longitude of point C", 8);
  r.PRMDMS("Latitude of point C", 9);
  if (r.command_side() == 1) {
    r.PRMDBL("X coordinate of point A", 10);
    r.PRMDBL("Y coordiante of point A", 11);
    r.PRMDBL("X coordinate of point B", 12);
    r.PRMDBL("Y coordinate of point B", 13);
    r.PRMDBL("X coordinate of point C", 14);
    r.PRMDBL("Y coordinate of point C", 15);
  }
}

const Extended kRoutines{&Record<Cchamb, &vm::ICHAMB, &vm::FCHAMB, &vm::RCHAMB>::make};
}  // namespace

extern const gctp::ProjectionInfo kChamberlin{
    .code = 23,
    .keyword = "CHAMBERLIN",
    .title = "Chamberlin trimetric",
    .slots = gctp::slot_bits({1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}),
    .prompts = &prompts_chamberlin,
    .extended = &kRoutines};
}  // namespace egctp
