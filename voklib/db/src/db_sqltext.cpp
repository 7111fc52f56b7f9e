#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "vmbase/cforms.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "dbms_sqltext.hpp"

namespace vok {
namespace {

constexpr const char* kMonths[13] = {"xxx", "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool multibyte(int cls) { return cls == 12 || cls == 13 || cls == 22; }

bool letter(unsigned char c) { return std::isupper(c) || std::islower(c) || std::isalpha(c); }

// A byte whose follower belongs to the same character.
bool lead_byte(unsigned char c, int cls) {
  if (cls == 22) return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA);
  if (cls == 12 || cls == 13) return !letter(c);
  return false;
}

}  // namespace

void sql_fold_lower(char* text) { sql_fold_lower(text, vm::ceucchk()); }

void sql_fold_lower(char* text, int cls) {
  if (!text) return;
  bool single = false, dbl = false, inside = false;
  for (std::size_t i = 0; i < std::strlen(text); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'' && !dbl) {
      if (text[i + 1] == '\'') {
        ++i;
        continue;
      }
      single = !single;
      inside = !inside;
    } else if (c == '"' && !single) {
      if (text[i + 1] == '"') {
        ++i;
        continue;
      }
      dbl = !dbl;
      inside = !inside;
    }
    if (inside) continue;
    if (letter(c)) {
      text[i] = static_cast<char>(std::tolower(c));
    } else if (multibyte(cls) && lead_byte(c, cls) && text[i + 1] != '\0') {
      ++i;
    }
  }
}

void sql_upcase(char* text) { sql_upcase(text, vm::ceucchk()); }

void sql_upcase(char* text, int cls) {
  if (!text) return;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (letter(c)) text[i] = static_cast<char>(std::toupper(c));
    else if (multibyte(cls) && lead_byte(c, cls) && text[i + 1] != '\0') ++i;
  }
}

char* sql_skip_blanks(char* text) {
  while (text && (*text == ' ' || *text == '\t')) ++text;
  return text;
}

void sql_trim_right(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
}

int sql_quote(char* text, std::size_t capacity) {
  if (!text) return 0;
  const std::size_t n = std::strlen(text);
  if (text[0] != ' ' && std::memchr(text, '\'', n) == nullptr) return 0;
  std::string q = "'";
  for (std::size_t i = 0; i < n; ++i) {
    q += text[i];
    if (text[i] == '\'') q += '\'';
  }
  q += '\'';
  if (q.size() + 1 > capacity) return -1;
  std::memcpy(text, q.c_str(), q.size() + 1);
  return 0;
}

int sql_quote_fixed(char* field, int length) {
  if (!field || length <= 0) return 0;
  std::size_t n = static_cast<std::size_t>(std::min(length, 1023));
  while (n > 0 && field[n - 1] == ' ') --n;
  std::string t(field, n);
  t.resize(2 * n + 3, '\0');
  if (sql_quote(t.data(), t.size()) != 0) return -1;
  const std::size_t m = std::strlen(t.c_str());
  if (m > static_cast<std::size_t>(length)) return -1;
  std::memcpy(field, t.c_str(), m);
  std::memset(field + m, ' ', static_cast<std::size_t>(length) - m);
  return 0;
}

int sql_date_text(double number, char* text) {
  // A NaN passes every range test below and would index the month names.
  if (!text || !std::isfinite(number)) return -1;
  const double year = std::trunc(number / 10000.0);
  if (year < 0 || year > 99999) return -1;
  const double month = std::trunc((number - year * 10000.0) / 100.0);
  if (month < 1 || month > 12) return -1;
  const double day = std::trunc(number - year * 10000.0 - month * 100.0);
  if (day < 1 || day > 31) return -1;
  std::snprintf(text, 16, "%.2d-%s-%.2d", static_cast<int>(day), kMonths[static_cast<int>(month)],
                static_cast<int>(year) - 1900);
  return 0;
}

int sql_date_number(const char* text, double& number) {
  number = 0;
  if (!text || text[0] == '\0') return -1;
  const std::size_t n = std::strlen(text);
  if (n < 8) return -1;
  int month = 0;
  for (int m = 1; m <= 12; ++m)
    if (std::strncmp(text + 3, kMonths[m], 3) == 0) month = m;
  if (month == 0) return -1;
  auto digits = [](const char* p, std::size_t len, long& v) {
    if (len == 0 || len > 6) return false;
    v = 0;
    for (std::size_t i = 0; i < len; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
      v = v * 10 + (p[i] - '0');
    }
    return true;
  };
  long day = 0, year = 0;
  if (!digits(text, 2, day) || !digits(text + 7, n - 7, year)) return -1;
  number = static_cast<double>(year * 10000 + month * 100 + day + 19000000);
  return 0;
}

const char* sql_date_to_text(double value) {
  static char text[130];
  char format[8];
  vm::mesrdfC(format);
  if (vm::dtechrC(value, format, text, 129) != 0) {
    vm::nonftlC("Date conversion error");
    return nullptr;
  }
  return text;
}

double sql_text_to_date(const char* text) {
  char format[8];
  vm::mesrdfC(format);
  double v = 0;
  if (vm::dtenumC(text, format, &v) != 0) {
    vm::nonftlC("Date conversion error");
    return 0;
  }
  return v;
}

int sql_split_path(const char* file, char* dir, char* name, char* ext) {
  char full[132];
  if (vm::anameC(file, full, -17) != 0) {
    dir[0] = name[0] = ext[0] = '\0';
    return -1;
  }
  vm::edirC(full, dir);
  vm::enameC(full, name);
  return vm::eextsnC(full, ext);
}

}  // namespace vok
