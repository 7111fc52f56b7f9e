#include "vmbase/datetext.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vm {
namespace {

struct DateFormat {
  char text[6] = {'M', 'D', 'Y', '/', '/', ' '};
};
DateFormat& message_format() {
  static DateFormat f;
  return f;
}

bool order_ok(std::string_view f) {
  if (f.size() < 3) return false;
  std::string o(f.substr(0, 3));
  for (char& c : o) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::sort(o.begin(), o.end());
  return o == "DMY";
}

bool valid_date(long long v, int& y, int& m, int& d) {
  y = static_cast<int>(v / 10000);
  m = static_cast<int>(v / 100 % 100);
  d = static_cast<int>(v % 100);
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= (m == 2 && !leap ? 28 : kDays[m - 1]);
}

std::string written(std::string_view f, int y, int m, int d, bool long_year) {
  std::string r;
  char buf[16];
  for (int i = 0; i < 3; ++i) {
    const char c = static_cast<char>(f[static_cast<std::size_t>(i)] & ~0x20);
    if (c == 'Y') std::snprintf(buf, sizeof buf, long_year ? "%04d" : "%02d", long_year ? y : y % 100);
    else std::snprintf(buf, sizeof buf, "%02d", c == 'M' ? m : d);
    r += buf;
    if (i < 2 && f.size() > static_cast<std::size_t>(3 + i) && f[static_cast<std::size_t>(3 + i)] != ' ')
      r += f[static_cast<std::size_t>(3 + i)];
  }
  return r;
}

}  // namespace

void MESRDF(FStr format) { format.assign(std::string_view(message_format().text, 6)); }

void MESSDF(CFStr format, int& status) {
  const std::string_view f = format.view();
  status = order_ok(f) ? 0 : -3;
  if (status != 0) return;
  DateFormat& m = message_format();
  std::fill(std::begin(m.text), std::end(m.text), ' ');
  std::copy_n(f.data(), std::min<std::size_t>(6, f.size()), m.text);
}

void DTECHK(CFStr format, int& status) {
  const std::string_view f = format.trimmed();
  if (f.size() > 6) status = -2;
  else if (!order_ok(f)) status = -3;
  else if (f.size() == 6 && f[5] != 'Y' && f[5] != 'N' && f[5] != 'y' && f[5] != 'n') status = -4;
  else status = 0;
}

void DTEUPD(FStr format, CFStr change) {
  const std::string_view c = change.trimmed();
  for (std::size_t i = 0; i < c.size() && i < 6 && static_cast<int>(i) < format.n; ++i) {
    char ch = c[i];
    if (i < 3 || i == 5) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    format.p[i] = ch;
  }
}

void DTECHR(const double& date, CFStr format, const int& width, FStr text) {
  text.blank();
  const int w = width > 0 ? std::min(width, text.n) : text.n;
  if (!std::isfinite(date) || date == 0 || w <= 0) return;
  const std::string_view f = format.view();
  int y = 0, m = 0, d = 0;
  const double r = std::round(date);
  if (r != date || r < 0 || r > 99991231 || !order_ok(f) || !valid_date(static_cast<long long>(r), y, m, d)) {
    text.assign(std::string(static_cast<std::size_t>(w), '*'));
    return;
  }
  std::string s = written(f, y, m, d, true);
  if (static_cast<int>(s.size()) > w) s = written(f, y, m, d, false);
  if (static_cast<int>(s.size()) > w) s.assign(static_cast<std::size_t>(w), '*');
  text.assign(s);
}

}  // namespace vm
