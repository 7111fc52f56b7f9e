// Datum shifts between the two sides of the pair: the seven-parameter
// transformation through earth-centred coordinates and the rules that chain
// the grid sets.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "driver/driver.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"

namespace prj {
namespace detail {
std::string prompt();  // the parser's current prompt
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kArcSecond = 4.84813681109536e-6;  // radians
constexpr double kClamp = 1.4901161193847656e-8;    // 2^-26
constexpr double kToDegrees = 57.29577951308232;
constexpr double kToRadians = 0.017453292519943295;

// Equal within one unit of the last place, of the same sign, or identical.
bool same(double u, double v) {
  if (u == v) return true;
  if ((u < 0) != (v < 0)) return false;
  return std::abs(u - v) <= std::max(std::abs(u), std::abs(v)) * 2.220446049250313e-16;
}

bool same_datums(const Datcmn& d) {
  for (std::size_t k = 0; k < 2; ++k)
    if (!same(d.spheroid[1][k], d.spheroid[2][k])) return false;
  for (std::size_t k = 0; k < 7; ++k)
    if (!same(d.params[1][k], d.params[2][k])) return false;
  return true;
}

}  // namespace

bool datum_sides_equal() { return same_datums(datcmn); }

void DT7ADJ(double& lon, double& lat) {
  if (std::abs(lon - kPi) <= kClamp) lon = 3.141592638688632;
  else if (std::abs(lon + kPi) <= kClamp) lon = -3.141592638688632;
  if (std::abs(lat - kPi / 2) <= kClamp) lat = 1.5707963118937354;
  else if (std::abs(lat + kPi / 2) <= kClamp) lat = -1.5707963118937354;
}

void DT7XYZ(const std::array<double, 2>& spheroid, const std::array<double, 3>& llh, std::array<double, 3>& xyz) {
  const double a = spheroid[0], b = spheroid[1];
  const double e2 = (a + b) * (a - b) / (a * a);
  const double sphi = std::sin(llh[1]), cphi = std::cos(llh[1]);
  const double n = a / std::sqrt(1.0 - e2 * sphi * sphi);
  const double h = llh[2];
  xyz = {(n + h) * cphi * std::cos(llh[0]), (n + h) * cphi * std::sin(llh[0]), (n * (1.0 - e2) + h) * sphi};
}

void DT7TRN(const std::array<double, 7>& p, std::array<double, 3>& xyz) {
  const double rx = p[3] * kArcSecond, ry = p[4] * kArcSecond, rz = p[5] * kArcSecond;
  const double s = 1.0 + p[6] * 1e-6;
  const double x = xyz[0], y = xyz[1], z = xyz[2];
  xyz = {s * (x + rz * y - ry * z) + p[0], s * (y - rz * x + rx * z) + p[1], s * (z + ry * x - rx * y) + p[2]};
}

void DT7LPH(const std::array<double, 2>& spheroid, const std::array<double, 3>& xyz, std::array<double, 3>& llh) {
  const double a = spheroid[0], b = spheroid[1];
  const double f = (a - b) / a;
  const double e2 = (2.0 - f) * f;
  const double x = xyz[0], y = xyz[1], z = xyz[2];
  const double p = std::sqrt(x * x + y * y);
  const double r = std::sqrt(x * x + y * y + z * z);
  const double u = std::atan2(z * ((1.0 - f) + e2 * a / r), p);
  const double lon = 2.0 * std::atan2(y, x + p);
  const double su = std::sin(u), cu = std::cos(u);
  const double lat = std::atan2(z * (1.0 - f) + e2 * a * su * su * su, (1.0 - f) * (p - e2 * a * cu * cu * cu));
  const double sl = std::sin(lat);
  const double h = p * std::cos(lat) + z * sl - a * std::sqrt(1.0 - e2 * sl * sl);
  llh = {lon, lat, h};
}

namespace {

void seven_parameter_shift(std::span<double, 2> point) {
  const Datcmn& d = datcmn;
  const std::size_t src = prjcmn.Flip == 2 ? 2 : 1;
  const std::size_t dst = src == 1 ? 2 : 1;
  double lon = point[0], lat = point[1];
  DT7ADJ(lon, lat);
  std::array<double, 3> xyz{};
  DT7XYZ(d.spheroid[src], {lon, lat, 0.0}, xyz);
  DT7TRN(d.params[src], xyz);
  std::array<double, 7> back{};
  for (std::size_t k = 0; k < 7; ++k) back[k] = -d.params[dst][k];
  DT7TRN(back, xyz);
  std::array<double, 3> llh{};
  DT7LPH(d.spheroid[dst], xyz, llh);
  point[0] = llh[0];
  point[1] = llh[1];
}

using Step = void (*)(std::span<double, 2>, int&);

void fwd1(std::span<double, 2> p, int& st) { DTU(1, p, st); }
void fwd2(std::span<double, 2> p, int& st) { DTU2(1, p, st); }
void fwd3(std::span<double, 2> p, int& st) { DTU3(1, p, st); }
void fwd4(std::span<double, 2> p, int& st) { DTU4(1, p, st); }

struct Rule {
  int source, target;
  Step first, second;
};

constexpr Rule kRules[] = {
    {1, 2, fwd1, nullptr},   {4, 2, fwd1, nullptr},     {2, 1, DTUINV, nullptr}, {2, 4, DTUINV, nullptr},
    {2, 3, fwd2, nullptr},   {3, 2, DTUIN2, nullptr},   {1, 3, fwd1, fwd2},      {3, 1, DTUIN2, DTUINV},
    {11, 12, fwd3, nullptr}, {12, 11, DTUIN3, nullptr}, {5, 2, fwd4, nullptr},   {2, 5, DTUIN4, nullptr},
};

}  // namespace

void DATSHT(const int& source, const int& target, std::span<double, 2> point, int& status) {
  status = 0;
  if (source == -10 || target == -10) return;
  if (source < 0 && target < 0) {
    if (same_datums(datcmn)) return;
    seven_parameter_shift(point);
    return;
  }
  if (source == target) return;
  for (const Rule& r : kRules) {
    if (r.source != source || r.target != target) continue;
    std::array<double, 2> deg{point[0] * kToDegrees, point[1] * kToDegrees};
    int st = 0;
    r.first(deg, st);
    if (st == 0 && r.second) r.second(deg, st);
    if (st != 0) status = 1;
    point[0] = deg[0] * kToRadians;
    point[1] = deg[1] * kToRadians;
    return;
  }
  std::string p = detail::prompt().substr(0, 32);
  for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (p == "PROJECT") vm::ERROR("ERROR: Input and output datums do not share a common transformation method.");
}

}  // namespace prj
