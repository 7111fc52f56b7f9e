// SORT, DELETE and RADANG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "voklib/workspaces.hpp"
#include "zep/choosers.hpp"
#include "functions.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

// The angle constants of RADANG, to the system's 14 significant digits: an
// angle written as 3.1415926535898 lies on the boundary of a quadrant.
constexpr double kPi = 3.1415926535898;
constexpr double kHalfPi = 1.5707963267949;
constexpr double kThreeHalfPi = 4.7123889803847;
constexpr double kTwoPi = 6.2831853071796;
constexpr double kDegrees = 57.2957795130822;
constexpr double kGrads = 63.661977236758;

std::string sort_item(const std::string& v) {
  if (v.empty()) return "' '";
  if (v.find_first_of(" '\t,") != std::string::npos) {
    int st = 0;
    return zep_quote(v, 4096, st);
  }
  return v;
}

// Fixed-width integer fields as the formats "I3.3" (zeros) and "I2.2".
std::string field(long long v, int width, bool zeros) {
  char buf[32];
  std::snprintf(buf, sizeof buf, zeros ? "%0*lld" : "%*lld", width, v);
  std::string s(buf);
  if (static_cast<int>(s.size()) > width) s.assign(static_cast<std::size_t>(width), '*');
  return s;
}

// The number text of the degrees and grads forms: a whole number without a
// fraction, else the fewest digits, after rounding away the last bits of
// the conversion factor.
std::string number_text(double v) {
  v = std::round(v * 1e10) / 1e10;
  if (v == 0) v = 0;
  return vm::base::number_text(v);
}

}  // namespace

void FUNSOR(std::span<const std::string> args, std::string& value, int& status) {
  value.clear();
  status = 0;
  bool numeric = false;
  for (const std::string& a : args)
    if (vm::base::upper(a.substr(0, std::min<std::size_t>(a.size(), 256))) == "-NUMERIC") numeric = true;
  int order = 0;
  bool numeric_taken = false;
  std::vector<std::string> values;
  for (const std::string& a : args) {
    const std::string u = vm::base::upper(a);
    if (order == 0 && u == "-ASCEND") {
      order = 1;
      continue;
    }
    if (order == 0 && u == "-DESCEND") {
      order = 2;
      continue;
    }
    if (numeric && !numeric_taken && u == "-NUMERIC") {
      numeric_taken = true;
      continue;
    }
    values.push_back(a.substr(0, std::min<std::size_t>(a.size(), 256)));
  }
  if (order == 0) order = 1;
  // The values are the entries of the string list, the greatest length in
  // the chooser counters.
  chooser_list_reset();
  int w = 0;
  for (const std::string& v : values) {
    funget.count += 1;
    zep_strlist_put(v, funget.count);
    w = std::max(w, static_cast<int>(v.size()));
  }
  funget.width = w;
  const int n = funget.count;
  int sorted = 0;
  // The output order, as positions of the values.
  std::vector<std::size_t> idx(values.size());
  std::iota(idx.begin(), idx.end(), std::size_t{0});
  if (numeric) {
    std::vector<double> numbers(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      int type = 0;
      const int h = vm::feat::compile_expression(-1, values[k], type);
      bool ok = false;
      if (h <= 0) {
        vm::MESCHR(values[k]);
        vm::NONFTL("ERROR - Illegal expression >> %1% << in sort list");
      } else if (type != 1) {
        vm::MESCHR(values[k]);
        vm::NONFTL("ERROR - Non-Numeric argument >> %1% << in sort list");
      } else {
        int st = 0;
        vm::MEREVL(h, 0, numbers[k], st);
        if (st != 0) {
          vm::MESCHR(values[k]);
          vm::NONFTL("ERROR - Invalid expression >> %1% << in sort list");
        } else {
          ok = true;
        }
      }
      if (h > 0) vm::MERCLE(h);
      if (!ok) {
        status = 98;
        return;
      }
    }
    if (n >= 2) {
      // Records of 8 words, 3,552 a pass: the number, and the value's
      // position, so that every value takes part however many there are.
      std::size_t next = 0;
      idx.clear();
      sorted = sort_in_work_area(
          8,
          [&](const int&, std::int32_t* record, int& end) {
            end = next == numbers.size();
            if (end) return;
            std::memcpy(record, &numbers[next], sizeof(double));
            record[2] = static_cast<std::int32_t>(next++);
          },
          [](const std::int32_t* a, const std::int32_t* b) {
            double x = 0, y = 0;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return x < y ? -1 : x > y ? 1 : 0;
          },
          [&](const int&, const std::int32_t* record) { idx.push_back(static_cast<std::size_t>(record[2])); }, 3552);
    }
  } else if (n >= 2) {
    // Records of w words holding the w characters of a value; the sorted
    // values go back as the entries, duplicates kept.
    sorted = sort_string_list(std::max(w, 1), 256, false);
    values.clear();
    for (int k = 1; k <= funget.count; ++k) values.push_back(chooser_entry(k, 256));
  }
  if (sorted != 0) {
    vm::MESRTN("FUNSOR");
    vm::NONFTL("Sort work file error (FUNSOR)");
    status = 98;
    return;
  }
  if (order == 2) std::reverse(idx.begin(), idx.end());
  std::string out;
  for (std::size_t k = 0; k < idx.size(); ++k) {
    const std::string item = sort_item(values[idx[k]]);
    if (out.size() + (k ? 1 : 0) + item.size() > 4096) break;
    if (k) out += ',';
    out += item;
  }
  if (out.size() > 1024) out.resize(1024);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  value = out;
}

void FUNDEL(std::string_view name_in, int kind, int& status) {
  const std::string name = trim_copy(name_in);
  status = -1;
  switch (kind) {
    case 1: vm::ADELET(name, status); break;
    case 2: vm::DDELET(name, status); break;
    case 3: vok::WRKDEL(name, status); break;
    case 4: {
      char dir[vm::kPathWidth], user[8], table[32];
      int st = 0;
      vm::MERPTH(name, dir, user, table, st);
      if (st == 0)
        vm::MERERS(vm::CFStr(table, 32).trimmed(), vm::CFStr(dir).trimmed(), vm::CFStr(user, 8).trimmed(), st);
      status = st;
      break;
    }
    default: vm::MESRTN("FUNDEL"); vm::FATAL("Invalid TYPE (FUNDEL)");
  }
}

void FUNRAN(std::string_view angle, int unit, int form, std::string& result, int capacity, int& status) {
  result.clear();
  double a = 0;
  int st = 0;
  vm::DECSTR(trim_copy(angle), a, st);
  if (st != 0 || !std::isfinite(a)) {
    status = 1;
    return;
  }
  // Into [0, 2 pi): 2 pi taken off or added one turn at a time, and a far
  // angle first brought near with the remainder, so that no loop runs long.
  if (std::fabs(a) > 1000 * kTwoPi) a = std::fmod(a, kTwoPi);
  while (a >= kTwoPi) a -= kTwoPi;
  while (a < 0) a += kTwoPi;
  int q = 0;
  if (form == 1 || form == 2) {
    if (a <= kHalfPi) a = kHalfPi - a, q = 1;
    else if (a <= kPi) a = a - kHalfPi, q = 2;
    else if (a <= kThreeHalfPi) a = kThreeHalfPi - a, q = 3;
    else a = a - kThreeHalfPi, q = 4;
    if (form == 2 && q >= 3) q -= 2;
  } else if (form == 3) {
    a = kHalfPi - a;
    if (a < 0) a += kTwoPi;
    q = 5;
  } else if (form == 4) {
    a = kThreeHalfPi - a;
    if (a < 0) a += kTwoPi;
    q = 6;
  }
  double v = 0;
  if (unit == 1 || unit == 2) v = a * kDegrees;
  else if (unit == 3 || unit == 4) v = a * kGrads;
  else {
    vm::MESRTN("FUNRAN");
    vm::FATAL("Invalid CODE1 (FUNRAN)");
  }
  std::string text;
  if (unit == 2) {
    const long long s = std::llround(v * 3600);
    text = field(s / 3600, 3, form != 0) + "-" + field(s / 60 % 60, 2, true) + "-" + field(s % 60, 2, true);
    if (form == 0) text = trim_copy(text);
  } else if (unit == 4) {
    const long long c = std::llround(v * 10000);
    text = field(c / 10000, 3, true) + "g" + field(c / 100 % 100, 2, true) + "c" + field(c % 100, 2, true) + "cc";
  } else {
    text = number_text(v);
  }
  if (form != 0) {
    const std::string prefix = (q == 1 || q == 2 || q == 5) ? "N" : "S";
    const std::string suffix = (q == 1 || q == 4) ? "E" : (q == 2 || q == 3) ? "W" : "";
    if (q >= 5) {
      text = prefix + text;
    } else if (unit == 2) {
      text[0] = prefix[0];
      if (text.size() < 9) text.resize(9, ' ');
      text = text.substr(0, 9) + suffix;
    } else {
      text = prefix + trim_copy(text) + suffix;
    }
  }
  text = trim_copy(text);
  if (static_cast<int>(text.size()) > capacity) {
    status = -1;
    return;
  }
  result = text;
  status = 0;
}

}  // namespace zep
