// The numeric functions: CALC, MOD, ROUND, TRUNCATE, ATAN2, MIN, MAX,
// ANGRAD, INVDISTANCE, INVANGLE and TYPE.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>
#include <numbers>
#include <string>
#include <string_view>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mexpr.hpp"
#include "zep/workers.hpp"

namespace zep {
namespace {

constexpr double kIntRange = 2147483647.0;

// TEXT cut to a field of WIDTH characters and read as a formatted field
// would be: blanks around the number do not count.
std::string_view field(vm::CFStr text, int width) {
  std::string_view v = text.view();
  if (static_cast<int>(v.size()) > width) v = v.substr(0, static_cast<std::size_t>(width));
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

// An integer field: an optional sign and digits, within the integer range.
bool read_int(std::string_view v, int& out) {
  std::size_t i = 0;
  bool negative = false;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    negative = v[0] == '-';
    i = 1;
  }
  if (i == v.size()) return false;
  long long n = 0;
  for (; i < v.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    n = n * 10 + (v[i] - '0');
    if (n > INT_MAX) return false;
  }
  out = static_cast<int>(negative ? -n : n);
  return true;
}

// A real field: sign, digits with an optional point, an optional exponent
// (E or D). A value too large for a double reads as an infinity.
bool read_real(std::string_view v, double& out) {
  std::string s;
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) s += v[i++];
  bool digits = false;
  while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) s += v[i++], digits = true;
  if (i < v.size() && v[i] == '.') {
    s += v[i++];
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) s += v[i++], digits = true;
  }
  if (!digits) return false;
  if (i < v.size() && std::strchr("EeDd", v[i])) {
    s += 'E';
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) s += v[i++];
    bool exp = false;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) s += v[i++], exp = true;
    if (!exp) return false;
  }
  if (i != v.size()) return false;
  out = std::strtod(s.c_str(), nullptr);
  return true;
}

int put(std::string_view text, vm::FStr result, int& length) {
  if (static_cast<int>(text.size()) > result.n) return -1;
  result.assign(text);
  length = static_cast<int>(text.size());
  return 0;
}

// A real written as CHRDBL writes it into a field of WIDTH characters.
int put_real(double value, int width, vm::FStr result, int& length) {
  std::string field_text(static_cast<std::size_t>(width), ' ');
  vm::CHRDBL(value, vm::FStr(field_text.data(), width));
  return put(vm::CFStr(field_text).trimmed(), result, length);
}

// ROUND and TRUNCATE: the whole number within the integer range.
int put_whole(double whole, vm::FStr result, int& length) {
  if (!std::isfinite(whole) || std::fabs(whole) > kIntRange) return 2;
  return put(std::to_string(static_cast<long long>(whole)), result, length);
}

bool has_blank_or_comma(std::string_view v) { return v.find_first_of(" ,\t") != std::string_view::npos; }

}  // namespace

void FUNCLC(vm::CFStr expr, vm::FStr result, int& length, int& status) {
  length = 0;
  int type = 0, h = 0;
  vm::MERTRN(-1, expr, type, h);
  if (h <= 0) {
    status = 1;
    return;
  }
  if (type == 3) {
    vm::MERCLE(h);
    vm::MESRTN("FUNCLC");
    vm::NONFTL("Character expressions are not supported");
    status = 1;
    return;
  }
  double value = 0;
  int st = 0;
  vm::MEREVL(h, 0, value, st);
  vm::MERCLE(h);
  if (st != 0) {
    status = 1;
    return;
  }
  if (type == 1) {
    char text[128];
    vm::CHRDBL(value, text);
    if (text[0] == '*') {
      vm::MESRTN("FUNCLC");
      vm::NONFTL("Error converting floating point value");
      status = 1;
      return;
    }
    status = put(vm::CFStr(text).trimmed(), result, length);
    return;
  }
  status = put(value == 1 ? ".TRUE." : ".FALSE.", result, length);
}

void FUNMOD(vm::CFStr a, vm::CFStr b, vm::FStr result, int& length, int& status) {
  length = 0;
  int x = 0, y = 0;
  if (!read_int(field(a, 10), x)) {
    status = 1;
    return;
  }
  if (!read_int(field(b, 10), y) || y == 0) {
    status = 2;
    return;
  }
  // The remainder takes the sign of the first number.
  status = put(std::to_string(x % y), result, length);
}

void FUNRND(vm::CFStr a, vm::FStr result, int& length, int& status) {
  length = 0;
  double x = 0;
  if (!read_real(field(a, 20), x)) {
    status = 1;
    return;
  }
  status = put_whole(std::trunc(x >= 0 ? x + 0.5 : x - 0.5), result, length);
}

void FUNTRU(vm::CFStr a, vm::FStr result, int& length, int& status) {
  length = 0;
  double x = 0;
  int st = 0;
  vm::DECSTR(a, x, st);
  if (st != 0) {
    status = 1;
    return;
  }
  status = put_whole(std::trunc(x), result, length);
}

void FUNMT2(const int& code, vm::CFStr a, vm::CFStr b, vm::FStr result, int& length, int& status) {
  length = 0;
  double x = 0, y = 0;
  if (!read_real(field(a, 32), x)) {
    status = 1;
    return;
  }
  if (!read_real(field(b, 32), y)) {
    status = 2;
    return;
  }
  double v = 0;
  if (code == 1) v = (x == 0 && y == 0) ? 0.0 : std::atan2(x, y);
  else if (code == 2) v = x <= y ? x : y;
  else v = x >= y ? x : y;
  status = put_real(v, 32, result, length);
}

void FUNANR(vm::CFStr a, vm::FStr result, int& length, int& status) {
  length = 0;
  double degrees = 0;
  int st = 0;
  vm::CHRSAN(a, degrees, st);
  // A plain number is an angle in degrees.
  if (st != 0) vm::DECSTR(a, degrees, st);
  if (st != 0) {
    status = 1;
    return;
  }
  status = put_real(degrees * std::numbers::pi / 180.0, 32, result, length);
}

void FUNXY2(const int& code, std::span<const std::string> args, vm::FStr result, int& length, int& status) {
  length = 0;
  std::string c[4];
  const std::size_t n = args.size();
  if (n == 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::string_view v = vm::CFStr(args[k]).trimmed();
      if (v.empty() || has_blank_or_comma(v)) {
        status = static_cast<int>(k) + 1;
        return;
      }
      c[k] = std::string(v);
    }
  } else if (n == 1 || n == 2) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::vector<std::string> w = vm::base::words(args[k]);
      if (w.size() != 4 / n) {
        status = static_cast<int>(k) + 1;
        return;
      }
      for (const std::string& s : w) c[at++] = s;
    }
  } else {
    status = 5;
    return;
  }
  double v[4];
  for (int k = 0; k < 4; ++k) {
    int st = 0;
    const std::string cut = c[k].substr(0, 21);
    vm::DECSTR(cut, v[k], st);
    if (st != 0) {
      status = k + 1;
      return;
    }
  }
  const double dx = v[2] - v[0], dy = v[3] - v[1];
  double r = 0;
  if (code == 1) r = std::sqrt(dx * dx + dy * dy);
  else if (code == 2) r = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
  else vm::fatalC("Invalid CODE (FUNXY2)");
  status = put_real(r, 32, result, length);
}

void FUNTYP(vm::CFStr a, vm::FStr result, int& length, int& status) {
  std::string_view v = a.view().substr(0, std::min<std::size_t>(24, a.view().size()));
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  const std::string u = vm::base::upper(v);
  const char* type = "1";
  int i = 0;
  double d = 0;
  int st = 1;
  if (u == ".TRUE." || u == ".FALSE.") type = "2";
  else if (read_int(u, i)) type = "-1";
  else if ((vm::DECSTR(u, d, st), st == 0)) type = "-2";
  length = 0;
  status = put(type, result, length);
}

}  // namespace zep
