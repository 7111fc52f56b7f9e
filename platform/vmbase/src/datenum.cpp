#include "vmbase/datenum.hpp"

#include <cctype>
#include <cstring>
#include <string>

#include "vmbase/datetext.hpp"

namespace vm {
namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

void DTENUM(CFStr text, CFStr format, double& date, int& status) {
  date = 0;
  status = -1;
  const std::string_view t = text.trimmed();
  const std::string_view f = format.view();
  if (f.size() < 3) return;
  long v[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    while (i < t.size() && !std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == t.size()) return;
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      if (++digits > 4) return;
      v[k] = v[k] * 10 + (t[i++] - '0');
    }
  }
  for (; i < t.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(t[i]))) return;
  long y = -1, m = -1, d = -1;
  for (int k = 0; k < 3; ++k) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[static_cast<std::size_t>(k)])));
    if (c == 'Y') y = v[k];
    else if (c == 'M') m = v[k];
    else if (c == 'D') d = v[k];
  }
  if (y < 0 || m < 1 || m > 12 || d < 1) return;
  if (y < 100) y += 1900;
  if (d > days_in(static_cast<int>(y), static_cast<int>(m))) return;
  date = static_cast<double>(y * 10000 + m * 100 + d);
  status = 0;
}

int dtenumC(const char* text, const char* format, double* date) {
  int st = 0;
  double v = 0;
  DTENUM(CFStr(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0),
         CFStr(format ? format : "", format ? static_cast<int>(std::strlen(format)) : 0), v, st);
  if (date) *date = v;
  return st;
}

int dtechrC(double date, const char* format, char* text, int width) {
  if (!text || !format || width <= 0) return -1;
  std::string out;
  DTECHR(date, CFStr(format, static_cast<int>(std::strlen(format))), width, FStr(out, width));
  std::size_t n = out.size();
  while (n > 0 && out[n - 1] == ' ') --n;
  if (out.find('*') != std::string::npos) return -1;
  std::memcpy(text, out.data(), n);
  text[n] = '\0';
  return 0;
}

int mesrdfC(char* format) {
  if (!format) return -1;
  char f[6];
  MESRDF(f);
  std::memcpy(format, f, 6);
  format[6] = '\0';
  return 0;
}

int ceucchk() { return 0; }

}  // namespace vm
