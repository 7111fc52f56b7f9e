// Plane and spherical geometry, degree conversions and the table listing.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <string>

#include "vmbase/cliaids.hpp"
#include "vpf/vpf_geom.hpp"
#include "vpf_internal.hpp"

namespace vpf {

namespace {

constexpr double kPi = 3.141592654;
constexpr double kBig = 3.4028234663852886e38;

bool between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

double great_circle_distance(double lat1, double lon1, double lat2, double lon2, int units) {
  static const double factor[6] = {3958.754, 6370997.0, 1296000.0, 1.0, 1.0, 6370.997};
  if (units < 0 || units > 5) units = 0;
  const double d2r = kPi / 180.0, r2d = 180.0 / kPi;
  if (lat1 > 90) lat1 -= 180;
  if (lat2 > 90) lat2 -= 180;
  const double p1 = lat1 * d2r, p2 = lat2 * d2r, dl = std::fabs(lon1 - lon2) * d2r;
  double c = std::cos(dl) * std::cos(p2) * std::cos(p1) + std::sin(p2) * std::sin(p1);
  c = std::clamp(c, -1.0, 1.0);
  return factor[units] * kPi * (std::acos(c) * r2d) / 180.0;
}

bool boxes_overlap(double a_xmin, double a_ymin, double a_xmax, double a_ymax, double b_xmin, double b_ymin,
                   double b_xmax, double b_ymax) {
  return a_xmin <= b_xmax && b_xmin <= a_xmax && a_ymin <= b_ymax && b_ymin <= a_ymax;
}

bool box_within_box(double a_xmin, double a_ymin, double a_xmax, double a_ymax, double b_xmin, double b_ymin,
                    double b_xmax, double b_ymax) {
  return a_xmin >= b_xmin && a_xmax <= b_xmax && a_ymin >= b_ymin && a_ymax <= b_ymax;
}

bool point_in_box(double x, double y, double xmin, double ymin, double xmax, double ymax) {
  return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
}

bool segment_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& xint, double& yint) {
  const double d = (y3 - y4) * (x2 - x1) - (x3 - x4) * (y2 - y1);
  if (d == 0.0) return false;
  const double s = ((y3 - y4) * (x3 - x1) - (x3 - x4) * (y3 - y1)) / d;
  const double t = ((y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1)) / d;
  if (s < 0 || s > 1 || t < 0 || t > 1) return false;
  xint = x1 + s * (x2 - x1);
  yint = y1 + s * (y2 - y1);
  return true;
}

bool segments_meet(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& xint,
                   double& yint) {
  if (x1 == x2 && y3 == y4) {
    if (!between(x1, x3, x4) || !between(y3, y1, y2)) return false;
    xint = x1;
    yint = y3;
    return true;
  }
  if (x3 == x4 && y1 == y2) {
    if (!between(x3, x1, x2) || !between(y1, y3, y4)) return false;
    xint = x3;
    yint = y1;
    return true;
  }
  auto give = [&](double x, double y) {
    xint = x;
    yint = y;
    return true;
  };
  if (x3 == x1 && y3 == y1) return give(x1, y1);
  if (x4 == x2 && y4 == y2) return give(x2, y2);
  if (x4 == x1 && y4 == y1) return give(x1, y1);
  if (x2 == x3 && y2 == y3) return give(x2, y2);
  const bool v1 = x1 == x2, v2 = x3 == x4;
  const double m1 = v1 ? kBig : (y2 - y1) / (x2 - x1), m2 = v2 ? kBig : (y4 - y3) / (x4 - x3);
  const double b1 = y1 - m1 * x1, b2 = y3 - m2 * x3;
  double x, y;
  if (m1 == m2 && !v1) {
    if (b1 != b2) return false;
    if (between(x1, x3, x4)) return give(x1, y1);
    if (between(x2, x3, x4)) return give(x2, y2);
    if (between(x3, x1, x2)) return give(x3, y3);
    if (between(x4, x1, x2)) return give(x4, y4);
    return false;
  }
  if (v1 && v2) {
    if (x1 != x3) return false;
    x = x1;
    y = std::max(std::min(y1, y2), std::min(y3, y4));
  } else if (v1) {
    if (!between(x1, x3, x4)) return false;
    x = x1;
    y = m2 * x1 + b2;
  } else if (v2) {
    if (!between(x3, x1, x2)) return false;
    x = x3;
    y = m1 * x3 + b1;
  } else {
    x = (b2 - b1) / (m1 - m2);
    y = m1 == 0 ? y1 : m2 == 0 ? y3 : m1 * x + b1;
  }
  if (!between(x, x1, x2) || !between(y, y1, y2) || !between(x, x3, x4) || !between(y, y3, y4)) return false;
  return give(x, y);
}

bool perpendicular_foot(double x1, double y1, double x2, double y2, double px, double py, double& xint, double& yint) {
  if (y1 == y2 && between(px, x1, x2)) {
    xint = px;
    yint = y1;
    return true;
  }
  if (x1 == x2 && between(py, y1, y2)) {
    xint = x1;
    yint = py;
    return true;
  }
  if ((px == x1 && py == y1) || (px == x2 && py == y2)) {
    xint = px;
    yint = py;
    return true;
  }
  const bool vertical = x1 == x2, horizontal = y1 == y2;
  const double m = vertical ? kBig : (y2 - y1) / (x2 - x1);
  const double b = y1 - m * x1;
  const double pm = vertical ? 0.0 : m == 0 ? kBig : -1.0 / m;
  double pb = py - pm * px;
  if (std::fabs(pm) >= 1000000.0) pb = kBig;
  double x, y;
  if (vertical) {
    x = x1;
    y = py;
  } else if (horizontal) {
    x = px;
    y = y1;
  } else {
    x = (pb - b) / (m - pm);
    y = m * x + b;
  }
  const auto f = [](double v) { return static_cast<float>(v); };
  if (!(f(x) >= f(std::min(x1, x2)) && f(x) <= f(std::max(x1, x2)) && f(y) >= f(std::min(y1, y2)) &&
        f(y) <= f(std::max(y1, y2))))
    return false;
  xint = x;
  yint = y;
  return true;
}

void degrees_to_dms(double degrees, int& deg, int& min, float& sec) {
  deg = static_cast<int>(degrees);
  const double rest = (degrees - deg) * 60.0;
  min = std::abs(static_cast<int>(rest));
  sec = static_cast<float>(std::fabs((rest - static_cast<int>(rest)) * 60.0));
  if (sec >= 60.0f) {
    min += 1;
    sec -= 60.0f;
  }
  if (min >= 60) {
    deg += degrees < 0 ? -1 : 1;
    min = 0;
  }
  if (deg == 0 && degrees < 0) min = -min;
}

double dms_to_degrees(int deg, int min, float sec) {
  if (deg < 0) return deg - min / 60.0 - sec / 3600.0;
  return deg + min / 60.0 + sec / 3600.0;
}

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  va_list ap, aq;
  va_start(ap, fmt);
  va_copy(aq, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, aq);
  va_end(aq);
  return s;
}

// The listing's items, headings first.
std::vector<std::string> listing(std::string_view path, const vpf_table_rec& t, bool for_file) {
  std::vector<std::string> lines;
  const std::string file = detail::file_part(path), dir = detail::dir_part(path);
  lines.push_back(" ");
  lines.push_back(format("VPF table name :    %s ", file.c_str()));
  lines.push_back(format("Directory path :    %s ", dir.c_str()));
  lines.push_back(format("Number of records : %d ", t.nrows));
  lines.push_back(format("Table description : %s ", t.description.c_str()));
  if (!t.narrative.empty() && t.narrative != "-")
    lines.push_back(format(for_file ? "Narrative file :    %s " : "Narrative file    : %s ", t.narrative.c_str()));
  lines.push_back("\nColumn Name\t Type/Count/KeyType - Description - (VDT)(Index)(Narrative)");
  std::string sep = "---------------- ";
  for (int i = 0; i < 31; ++i) sep += "--";
  lines.push_back(sep);
  for (const vpf_column_def& c : t.header) {
    std::string line = format("%-16s %c%4ld %c - %.50s ", c.name.c_str(), c.type, static_cast<long>(c.count), c.keytype,
                              c.description.c_str());
    const std::string vdt = c.vdt == "-" ? "" : c.vdt, narr = c.narrative == "-" ? "" : c.narrative;
    if (!vdt.empty() || !c.tdx.empty() || !narr.empty())
      line += format("- (%.12s)(%s)(%s)", vdt.c_str(), c.tdx.c_str(), narr.c_str());
    lines.push_back(line);
  }
  lines.push_back(sep);
  lines.push_back(" ");
  return lines;
}

}  // namespace

int table_description_report(std::string_view path, const vpf_table_rec& table) {
  for (const std::string& line : listing(path, table, false)) {
    int stop = 0;
    const int len = static_cast<int>(line.size());
    vm::P23WRT(line, len, stop);
    if (stop) return 1;
  }
  return 0;
}

int table_description_print(std::FILE* out, std::string_view path, const vpf_table_rec& table) {
  if (!out) return 0;
  for (const std::string& line : listing(path, table, true)) {
    if (line == " ") continue;
    std::fprintf(out, "\n%s", line.c_str());
  }
  std::fputc('\n', out);
  return 0;
}

}  // namespace vpf
