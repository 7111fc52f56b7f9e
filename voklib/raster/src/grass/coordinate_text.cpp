// Coordinate texts of GRASS cell headers: plain reals, and degrees, minutes
// and seconds with a hemisphere letter for latitude-longitude maps (proj 3).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "voklib/grass.hpp"

namespace vok {

namespace {

constexpr char kSentinel = '\001';

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The digits right after the n-th ':' (1-based): 1 when exactly two, or when
// there is no such ':'.
int check_after_colon(std::string_view text, int nth) {
  std::size_t p = std::string_view::npos, from = 0;
  for (int i = 0; i < nth; ++i) {
    p = text.find(':', from);
    if (p == std::string_view::npos) return 1;
    from = p + 1;
  }
  std::size_t digits = 0;
  while (p + 1 + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[p + 1 + digits]))) ++digits;
  return digits == 2 ? 1 : 0;
}

}  // namespace

void grass_strip(std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  text = text.substr(b, e - b);
}

void grass_trim_decimal(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

int grass_scan_real(std::string_view text, double& value) {
  value = 0;
  // One number and only blanks after it ("%lf%1s"); strtod, because the
  // C library's scanf swallows a dangling exponent letter ("181E").
  const std::string t(text.substr(0, text.find('\0')));
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str()) return 0;
  value = v;
  for (; *end; ++end)
    if (!std::isspace(static_cast<unsigned char>(*end))) return 0;
  return 1;
}

int grass_check_minutes(std::string_view text) { return check_after_colon(text, 1); }
int grass_check_seconds(std::string_view text) { return check_after_colon(text, 2); }

int grass_scan_dms(std::string_view text, std::string_view letters, double& value, int maximum) {
  std::string t(text.substr(0, text.find('\0')));
  t += kSentinel;
  std::string frac(t.size() + 1, '\0'), rest(t.size() + 1, '\0');
  int d = 0, m = 0, s = 0;
  double fraction = 0;
  if (std::sscanf(t.c_str(), "%d:%d:%d.%[0123456789]%[^\n]", &d, &m, &s, frac.data(), rest.data()) == 5) {
    double scale = 0.1;
    for (const char* c = frac.c_str(); *c; ++c, scale /= 10) fraction += (*c - '0') * scale;
  } else if (std::sscanf(t.c_str(), "%d:%d:%d%[^\n]", &d, &m, &s, rest.data()) == 4) {
  } else if ((s = 0, std::sscanf(t.c_str(), "%d:%d%[^\n]", &d, &m, rest.data()) == 3)) {
  } else if ((m = 0, std::sscanf(t.c_str(), "%d%[^\n]", &d, rest.data()) == 2)) {
  } else {
    return 0;
  }
  if (d < 0 || m < 0 || m > 59 || s < 0 || s > 59) return 0;
  if (maximum > 0) {
    if (d > maximum) return 0;
    if (d == maximum && (m != 0 || s != 0 || fraction != 0)) return 0;
  }
  if (m != 0 && !grass_check_minutes(text)) return 0;
  if (s != 0 && !grass_check_seconds(text)) return 0;
  double v = d + m / 60.0 + (s + fraction) / 3600.0;
  std::string r(rest.c_str());
  grass_strip(r);
  if (r.size() == 1 && r[0] == kSentinel && v == 0) {
    value = 0;
    return 1;
  }
  if (r.size() != 2 || r[1] != kSentinel || letters.size() < 2) return 0;
  const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(r[0])));
  if (h == letters[0]) v = -v;
  else if (h != letters[1]) return 0;
  value = v;
  return 1;
}

int grass_scan_lat(std::string_view text, double& value) { return grass_scan_dms(text, "sn", value, 90); }
int grass_scan_lon(std::string_view text, double& value) { return grass_scan_dms(text, "we", value, 180); }
int grass_scan_llres(std::string_view text, double& value) {
  std::string t(text.substr(0, text.find('\0')));
  t += 'e';
  return grass_scan_dms(t, "we", value, 0);
}

int grass_scan_northing(std::string_view text, double& value, int proj) {
  if (proj != 3) return grass_scan_real(text, value);
  if (grass_scan_lat(text, value)) return 1;
  if (!grass_scan_real(text, value)) return 0;
  return (value >= -90 && value <= 90) ? 1 : 0;
}

int grass_scan_easting(std::string_view text, double& value, int proj) {
  if (proj != 3) return grass_scan_real(text, value);
  if (grass_scan_lon(text, value)) return 1;
  if (!grass_scan_real(text, value) || !std::isfinite(value)) return 0;
  // Brought into -180..180; fmod keeps a huge value from looping.
  if (std::fabs(value) > 1e6) value = std::fmod(value, 360.0);
  while (value > 180) value -= 360;
  while (value < -180) value += 360;
  return 1;
}

int grass_scan_resolution(std::string_view text, double& value, int proj) {
  if (proj == 3 && grass_scan_llres(text, value)) return 1;
  if (!grass_scan_real(text, value)) return 0;
  return value > 0 ? 1 : 0;
}

void grass_dms_parts(double value, int& degrees, int& minutes, double& seconds) {
  if (value == 0 || !std::isfinite(value)) {
    degrees = minutes = 0;
    seconds = 0;
    return;
  }
  degrees = static_cast<int>(value);
  const double fraction = (value - degrees) * 60;
  minutes = static_cast<int>(fraction);
  if (minutes < 0) minutes = 0;
  seconds = (fraction - minutes) * 60;
  if (seconds < 0) seconds = 0;
}

void grass_lat_parts(double value, int& degrees, int& minutes, double& seconds, char& hemisphere) {
  hemisphere = value >= 0 ? 'N' : 'S';
  grass_dms_parts(std::fabs(value), degrees, minutes, seconds);
}

void grass_lon_parts(double value, int& degrees, int& minutes, double& seconds, char& hemisphere) {
  if (std::isfinite(value)) {
    if (std::fabs(value) > 1e6) value = std::fmod(value, 360.0);
    while (value > 180) value -= 360;
    while (value < -180) value += 360;
  }
  hemisphere = value >= 0 ? 'E' : 'W';
  grass_dms_parts(std::fabs(value), degrees, minutes, seconds);
}

void grass_format_dms(std::string& text, int degrees, int minutes, double seconds, char hemisphere) {
  // Seconds rounded as they will be printed, carried into minutes and degrees.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lf", seconds);
  std::sscanf(buf, "%lf", &seconds);
  if (seconds >= 60) {
    seconds = 0;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes = 0;
    ++degrees;
  }
  std::snprintf(buf, sizeof buf, seconds < 10 ? "0%lf" : "%lf", seconds);
  std::string sec(buf);
  grass_trim_decimal(sec);
  std::string h = hemisphere ? std::string(1, hemisphere) : std::string();
  char out[128];
  if (sec != "00" && sec != "0")
    std::snprintf(out, sizeof out, "%d:%02d:%s%s", degrees, minutes, sec.c_str(), h.c_str());
  else if (minutes > 0) std::snprintf(out, sizeof out, "%d:%02d%s", degrees, minutes, h.c_str());
  else if (degrees > 0) std::snprintf(out, sizeof out, "%d%s", degrees, h.c_str());
  else std::snprintf(out, sizeof out, "0");
  text = out;
}

void grass_format_lat(double value, std::string& text) {
  int d, m;
  double s;
  char h;
  grass_lat_parts(value, d, m, s, h);
  grass_format_dms(text, d, m, s, h);
}

void grass_format_lon(double value, std::string& text) {
  int d, m;
  double s;
  char h;
  grass_lon_parts(value, d, m, s, h);
  grass_format_dms(text, d, m, s, h);
}

void grass_format_res(double value, std::string& text) {
  int d, m;
  double s;
  char h;
  grass_lat_parts(value, d, m, s, h);
  grass_format_dms(text, d, m, s, '\0');
}

const char* grass_lat_format_text() { return "dd:mm:ss{N|S}"; }
const char* grass_lon_format_text() { return "ddd:mm:ss{E|W}"; }
const char* grass_res_format_text() { return "dd:mm:ss"; }

void grass_format_real(double value, std::string& text) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.8lf", value);
  text = buf;
  grass_trim_decimal(text);
}

}  // namespace vok
