// The functions whose result the dispatcher computes itself: the string
// functions, the truth tests, value and variable lookups, message-style
// formatting and a few number and date conversions.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "functions.hpp"
#include "zep/symbols.hpp"

namespace zep {
namespace {

// The decimal integer at the start of TEXT (blanks skipped, a sign
// allowed); false when there is none. Values beyond the integer range are
// held at its ends.
bool leading_integer(std::string_view text, long long& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  long long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 40);
  value = std::clamp<long long>(negative ? -v : v, INT_MIN, INT_MAX);
  return true;
}

std::string upper(std::string_view s) {
  std::string r(s);
  if (!r.empty()) vm::CHRCAS(vm::FStr(r.data(), static_cast<int>(r.size())));
  return r;
}

const char* truth(bool v) { return v ? ".TRUE." : ".FALSE."; }

// The base library's distance parser (mode 0): a number.
bool parse_distance(std::string_view text, double& value) {
  int st = 0;
  vm::DECSTR(text, value, st);
  return st == 0 && !std::string_view(text).empty();
}

// The base library's date formatter: the date as yyyymmdd or yyyy-mm-dd
// (a time after it is ignored), written in the message date format
// ("DEFAULT") or in a 6-character format of its own.
bool format_date(std::string_view date, std::string_view format, std::string& out) {
  std::string digits;
  std::size_t i = 0;
  while (i < date.size() && date[i] == ' ') ++i;
  const std::string_view d =
      date.substr(i, date.find(' ', i) == std::string_view::npos ? std::string_view::npos : date.find(' ', i) - i);
  if (d.size() == 8 && d.find_first_not_of("0123456789") == std::string_view::npos) {
    digits = d;
  } else if (d.size() == 10 && d[4] == '-' && d[7] == '-') {
    digits = std::string(d.substr(0, 4)) + std::string(d.substr(5, 2)) + std::string(d.substr(8, 2));
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  } else {
    return false;
  }
  const int y = std::stoi(digits.substr(0, 4)), m = std::stoi(digits.substr(4, 2)), dd = std::stoi(digits.substr(6, 2));
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || dd < 1 || dd > kDays[m - 1]) return false;
  if (m == 2 && dd == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
  char fmt[6];
  if (vm::base::iequal(format, "DEFAULT")) {
    vm::MESRDF(fmt);
  } else {
    const std::string f = upper(format);
    if (f.size() < 3 || f.size() > 6) return false;
    std::string order = f.substr(0, 3);
    std::sort(order.begin(), order.end());
    if (order != "DMY") return false;
    vm::FStr(fmt).assign(f);
  }
  char text[32];
  vm::DTECHR(static_cast<double>(y) * 10000 + m * 100 + dd, vm::CFStr(fmt, 6), 0, text);
  out = vm::CFStr(text).str();
  return !out.empty() && out[0] != '*';
}

std::string user_name() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* u = std::getenv("USER")) return u;
  return "";
}

}  // namespace

int zep_finish_text(std::string& text) {
  if (text.empty()) {
    text = "' '";
    return 0;
  }
  if (!zep_has_blank(text)) return 0;
  int st = 0;
  text = zep_quote(text, 1024, st);
  return st;
}

bool zep_dispatcher_function(int code, std::vector<std::string>& a, std::string& r, int& status) {
  const int n = static_cast<int>(a.size());
  const int t = zep_codeset();
  auto count = [&](int lo, int hi) {
    if (n < lo || n > hi) status = -2;
    return status == 0;
  };
  status = 0;
  switch (code) {
    case 2:  // LENGTH
      if (!count(0, 1)) return true;
      if (n == 0) {
        r = "0";
        return true;
      }
      a[0] = zep_unquote(a[0]);
      r = std::to_string(zep_blank(a[0]) ? 0 : t >= 1 ? zep_mb_length(a[0], t) : static_cast<int>(a[0].size()));
      return true;
    case 3: {  // SUBSTR
      if (!count(2, 3)) return true;
      long long start = 0, num = 0;
      if (!leading_integer(a[1], start) || start < 1) {
        status = 2;
        return true;
      }
      if (n == 3 && (!leading_integer(a[2], num) || num < 0)) {
        status = 3;
        return true;
      }
      a[0] = zep_unquote(a[0]);
      const long long len = t >= 1 ? zep_mb_length(a[0], t) : static_cast<long long>(a[0].size());
      if (start > len) {
        r.clear();
      } else {
        const long long take = (n == 3 && num > 0) ? std::min(num, len - start + 1) : len - start + 1;
        r = t >= 1 ? zep_mb_substr(a[0], static_cast<int>(start - 1), static_cast<int>(take), t)
                   : a[0].substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(take));
      }
      status = zep_finish_text(r);
      return true;
    }
    case 4:    // INDEX
    case 5: {  // SEARCH
      if (!count(2, 2)) return true;
      a[0] = zep_unquote(a[0]);
      a[1] = zep_unquote(a[1]);
      std::size_t at = std::string::npos;
      if (t >= 1) {
        r = std::to_string(code == 4 ? (a[1].empty() ? 0 : zep_mb_index(a[0], a[1], t)) : zep_mb_search(a[0], a[1], t));
        return true;
      }
      if (code == 4) at = a[1].empty() ? std::string::npos : a[0].find(a[1]);
      else at = a[1].empty() ? std::string::npos : a[0].find_first_of(a[1]);
      r = std::to_string(at == std::string::npos ? 0 : at + 1);
      return true;
    }
    case 6: {  // VERIFY
      if (!count(2, 2)) return true;
      a[0] = zep_unquote(a[0]);
      a[1] = zep_unquote(a[1]);
      const std::size_t at = a[0].find_first_not_of(a[1]);
      r = std::to_string(at == std::string::npos ? 0 : at + 1);
      return true;
    }
    case 7:    // BEFORE
    case 8: {  // AFTER
      if (!count(2, 2)) return true;
      a[0] = zep_unquote(a[0]);
      a[1] = zep_unquote(a[1]);
      const std::size_t at = a[1].empty() ? std::string::npos : a[0].find(a[1]);
      if (code == 7) r = at == std::string::npos ? a[0] : a[0].substr(0, at);
      else r = at == std::string::npos ? std::string() : a[0].substr(at + a[1].size());
      status = zep_finish_text(r);
      return true;
    }
    case 9:  // NULL
      if (!count(0, 1)) return true;
      r = truth(n == 0 || zep_blank(zep_unquote(a[0])));
      return true;
    case 10: {  // TRANSLATE
      if (n != 1 && n != 3) {
        status = -2;
        return true;
      }
      a[0] = zep_unquote(a[0]);
      if (n == 1) {
        r = upper(a[0]);
      } else {
        const std::string to = zep_unquote(a[1]), from = zep_unquote(a[2]);
        r = a[0];
        for (char& c : r) {
          const std::size_t k = from.find(c);
          if (k != std::string::npos) c = k < to.size() ? to[k] : ' ';
        }
      }
      status = zep_finish_text(r);
      return true;
    }
    case 13:  // UNQUOTE
      if (!count(1, 1)) return true;
      r = zep_unquote(a[0]);
      return true;
    case 22: {  // SUBST
      if (!count(2, 3)) return true;
      for (std::string& s : a) s = zep_unquote(s);
      const std::string repl = n == 3 ? a[2] : std::string();
      r.clear();
      if (a[1].empty()) {
        r = a[0];
      } else {
        std::size_t from = 0;
        for (std::size_t at; (at = a[0].find(a[1], from)) != std::string::npos; from = at + a[1].size()) {
          r.append(a[0], from, at - from);
          r += repl;
          if (r.size() > 1025) break;
        }
        if (r.size() <= 1025) r.append(a[0], std::min(from, a[0].size()), std::string::npos);
      }
      if (r.size() > 1024) {
        status = -1;
        return true;
      }
      status = zep_finish_text(r);
      return true;
    }
    case 30: {  // VALUE
      if (!count(1, 1)) return true;
      char value[1024];
      int len = 0, found = 0;
      SYMVAL(a[0], value, len, found);
      if (found) {
        r.assign(value, static_cast<std::size_t>(std::clamp(len, 0, 1024)));
      } else if (const char* e = std::getenv(a[0].c_str())) {
        r = std::string(e).substr(0, 1024);
      } else {
        r = " ";
      }
      return true;
    }
    case 31: {  // VARIABLE
      if (!count(1, 1)) return true;
      char value[1024];
      int len = 0, found = 0;
      SYMVAL(a[0], value, len, found);
      r = truth(found != 0);
      return true;
    }
    case 36:  // USERNAME
      if (!count(0, 0)) return true;
      r = user_name().substr(0, 1024);
      return true;
    case 50:    // OKDISTANCE
    case 57: {  // CVTDISTANCE
      if (!count(1, 1)) return true;
      double v = 0;
      const bool ok = parse_distance(a[0], v);
      if (code == 50) {
        r = truth(ok);
      } else if (!ok) {
        status = 1;
      } else {
        r = vm::base::number_text(v);
      }
      return true;
    }
    case 51: {  // OKANGLE
      if (!count(1, 1)) return true;
      double deg = 0;
      int st = 0;
      vm::CHRSAN(a[0], deg, st);
      r = truth(st == 0);
      return true;
    }
    case 61: {  // EXTRACT
      if (!count(1, INT_MAX)) return true;
      long long k = 0;
      if (!leading_integer(a[0], k) || k < 1) {
        status = 1;
        return true;
      }
      r = k < n ? a[static_cast<std::size_t>(k)] : std::string("' '");
      return true;
    }
    case 62:  // DIGNUM: no digitizer is configured in this program
      if (!count(0, 0)) return true;
      status = -3;
      return true;
    case 64: {  // KEYWORD
      if (!count(1, INT_MAX)) return true;
      for (std::string& s : a) s = zep_unquote(s);
      const std::string key = upper(a[0]);
      int exact = 0, exact_at = 0, abbrev = 0, abbrev_at = 0;
      for (int k = 1; k < n; ++k) {
        const std::string word = upper(a[static_cast<std::size_t>(k)]);
        if (word == key) {
          ++exact;
          exact_at = k;
        } else if (!key.empty() && exact == 0 && word.compare(0, key.size(), key) == 0) {
          ++abbrev;
          abbrev_at = k;
        }
      }
      const int v = exact == 1 ? exact_at : exact > 1 ? -1 : abbrev == 1 ? abbrev_at : abbrev > 1 ? -1 : 0;
      r = std::to_string(v);
      return true;
    }
    case 66: {  // FORMAT
      if (!count(1, 11)) return true;
      for (int k = 1; k < n; ++k) {
        const std::string& v = a[static_cast<std::size_t>(k)];
        double d = 0;
        int st = 0;
        vm::DECSTR(v, d, st);
        if (st == 0 && !v.empty() && v.find('.') != std::string::npos) {
          vm::MESDBL(d);
        } else if (st == 0 && !v.empty() && d <= 2147483647.0 && d >= -2147483648.0 && d == static_cast<int>(d)) {
          vm::MESINT(static_cast<int>(d));
        } else {
          vm::MESCHR(zep_unquote(v));
        }
      }
      char out[1025];
      vm::MESSUB(zep_unquote(a[0]), out);
      r = std::string(vm::CFStr(out, 1024).trimmed());
      status = zep_finish_text(r);
      return true;
    }
    case 92: {  // FORMATDATE
      if (!count(1, 2)) return true;
      const std::string format = n == 2 ? zep_unquote(a[1]) : std::string("DEFAULT");
      if (!format_date(a[0], format, r)) {
        status = 1;
        return true;
      }
      if (r.empty()) r = "' '";
      return true;
    }
    default: return false;
  }
}

}  // namespace zep
