#include "vmbase/cliaids.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "vmbase/text.hpp"

namespace vm {
namespace {

struct QuoteState {
  char open = 0;  // the quote character of the open string, 0 when none
};

QuoteState& quote_state() {
  static QuoteState q;
  return q;
}

struct ReportState {
  std::string prompt;
  base::ReportSink sink;
  bool open = false;
};

ReportState& report_state() {
  static ReportState r;
  return r;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Checks the number syntax; on success `out` is the text ready for strtod.
bool number_syntax(std::string_view t, std::string& out) {
  std::size_t i = 0;
  out.clear();
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  std::size_t digits = 0;
  while (i < t.size() && digit(t[i])) out += t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    out += t[i++];
    while (i < t.size() && digit(t[i])) out += t[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    out += 'E';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
    std::size_t exp_digits = 0;
    while (i < t.size() && digit(t[i])) out += t[i++], ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == t.size();
}

bool read_number(std::string_view t, double& v) {
  std::string s;
  if (!number_syntax(t, s)) return false;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
  v = d;
  return true;
}

bool read_unsigned(std::string_view t, double& v) {
  if (t.empty() || t[0] == '+' || t[0] == '-') return false;
  return read_number(t, v);
}

}  // namespace

int AQUOTE(const int& mode, char ch) {
  QuoteState& q = quote_state();
  switch (mode) {
    case 0: q.open = 0; return 0;
    case 1:
      if (q.open) {
        if (ch == q.open) {
          q.open = 0;
          return 2;
        }
        return 1;
      }
      if (ch == '\'' || ch == '"') {
        q.open = ch;
        return 2;
      }
      return 0;
    case 9: return q.open ? 1 : 0;
    default: return 0;
  }
}

void DECSTR(CFStr text, double& value, int& status) {
  double v = 0.0;
  if (read_number(text.trimmed(), v)) {
    value = v;
    status = 0;
  } else {
    status = 1;
  }
}

int WCHK(CFStr text, const int& pos, char ch) {
  if (pos < 1 || pos > text.n) return 0;
  return text.p[pos - 1] == ch ? 1 : 0;
}

void CHRFCS(FStr text) {
  for (int i = 0; i < text.n; ++i) text.p[i] = upper(text.p[i]);
}

void CHRSDI(CFStr text, double& degrees, int& status) {
  status = 1;
  std::string_view t = text.trimmed();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  bool negative = false;
  if (!t.empty() && t.front() == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t c = t.find(':');
    parts.push_back(t.substr(0, c));
    if (c == std::string_view::npos) break;
    t.remove_prefix(c + 1);
  }
  if (parts.size() < 2 || parts.size() > 3) return;
  double v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!read_unsigned(parts[i], v[i])) return;
    if (i > 0 && v[i] >= 60.0) return;
  }
  const double d = v[0] + v[1] / 60.0 + v[2] / 3600.0;
  degrees = negative ? -d : d;
  status = 0;
}

void CHRSAN(CFStr text, double& degrees, int& status) {
  std::string_view t = text.trimmed();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (t.size() >= 2) {
    const char unit = upper(t.back());
    double v = 0.0;
    if ((unit == 'D' || unit == 'R' || unit == 'G') && read_number(t.substr(0, t.size() - 1), v)) {
      if (unit == 'R') v = v * 180.0 / std::numbers::pi;
      if (unit == 'G') v = v * 0.9;
      degrees = v;
      status = 0;
      return;
    }
  }
  CHRSDI(text, degrees, status);
}

int CHRVWD(CFStr text) { return text.view().find_first_of("*?") != std::string_view::npos ? 0 : 1; }

int CHRMWD(CFStr name, CFStr pattern) { return base::wild_match(name.trimmed(), pattern.trimmed()) ? 0 : 1; }

void PRMSTR(CFStr text, const int& count) {
  ReportState& r = report_state();
  const int k = std::max(0, std::min(count, text.n));
  r.prompt.assign(text.p, static_cast<std::size_t>(k));
  if (k > 0 && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::fwrite(r.prompt.data(), 1, r.prompt.size(), stdout);
    std::fflush(stdout);
  }
}

void P23INI() { report_state().open = true; }

void P23WRT(CFStr line, const int& length, int& stop) {
  ReportState& r = report_state();
  const int k = std::max(0, std::min(length, line.n));
  std::string_view text(line.p, static_cast<std::size_t>(k));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (r.sink) {
    stop = r.sink(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  stop = 0;
}

void P23END() {
  ReportState& r = report_state();
  if (r.open && !r.sink) std::fflush(stdout);
  r.open = false;
}

namespace base {

std::string current_prompt() { return report_state().prompt; }

ReportSink set_report_sink(ReportSink sink) {
  ReportSink old = std::move(report_state().sink);
  report_state().sink = std::move(sink);
  return old;
}

}  // namespace base
}  // namespace vm
