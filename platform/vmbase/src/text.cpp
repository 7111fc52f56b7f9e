#include "vmbase/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace vm {
namespace base {

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

namespace {

// Whether `c` is one of `chars` (a few characters: compared one by one,
// which is quicker than a search per character of the text).
bool one_of(char c, std::string_view chars) {
  for (const char k : chars)
    if (k == c) return true;
  return false;
}

}  // namespace

std::string_view trim_end_view(std::string_view s, std::string_view chars) {
  std::size_t n = s.size();
  while (n > 0 && one_of(s[n - 1], chars)) --n;
  return s.substr(0, n);
}

std::string_view trim_start_view(std::string_view s, std::string_view chars) {
  std::size_t i = 0;
  while (i < s.size() && one_of(s[i], chars)) ++i;
  return s.substr(i);
}

std::string_view trim_view(std::string_view s, std::string_view chars) {
  return trim_end_view(trim_start_view(s, chars), chars);
}

std::string trim_end(std::string_view s, std::string_view chars) { return std::string(trim_end_view(s, chars)); }

std::string trim_start(std::string_view s, std::string_view chars) { return std::string(trim_start_view(s, chars)); }

std::string trim(std::string_view s, std::string_view chars) { return std::string(trim_view(s, chars)); }

std::string trim_field(std::string_view s) { return trim_start(trim_end(s, kFieldPad)); }

namespace {

// A byte with its ASCII letter folded to lower case; other bytes as they are
// (the C locale's tolower, without its call per byte).
char fold(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; }

}  // namespace

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool wild_match(std::string_view name, std::string_view pat, LetterCase letters) {
  const bool exact = letters == LetterCase::exact;
  const auto same = [exact](char a, char b) { return exact ? a == b : fold(a) == fold(b); };
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] != '*' && (pat[p] == '?' || same(pat[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\0')) ++i;
    const std::size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\0') ++i;
    if (i > b) out.emplace_back(s.substr(b, i - b));
  }
  return out;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

std::string number_text(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  // Whole numbers up to 2^53 are written with all their digits.
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return std::string(buf, r.ptr);
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string single_text(float value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e9f)
    return std::to_string(static_cast<long long>(value));
  char buf[32];
  for (int p = 1; p <= 9; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace base

void CHRCAS(FStr text) {
  for (int i = 0; i < text.n; ++i) text.p[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text.p[i])));
}

void CHRLOW(FStr text) {
  for (int i = 0; i < text.n; ++i) text.p[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text.p[i])));
}

void CHRJST(FStr text, const int& mode) {
  std::string_view v = text.view();
  std::size_t b = 0;
  while (b < v.size() && v[b] == ' ') ++b;
  std::size_t e = v.size();
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  const std::string body(v.substr(b, e - b));
  const std::size_t w = static_cast<std::size_t>(text.n);
  const std::size_t pad = w - body.size();
  std::size_t lead = 0;
  if (mode == 0) lead = pad / 2;
  else if (mode == 2) lead = pad;
  std::string r(lead, ' ');
  r += body;
  text.assign(r);
}

void CHRDBL(const double& value, FStr text) {
  const std::string t = base::number_text(value);
  if (static_cast<int>(t.size()) > text.n) {
    if (text.n > 0) std::memset(text.p, '*', static_cast<std::size_t>(text.n));
    return;
  }
  text.assign(t);
}

int chrdblC(double value, char* text, int size) {
  if (text == nullptr || size < 1) return 0;
  std::vector<char> field(static_cast<std::size_t>(size - 1), ' ');
  CHRDBL(value, FStr(field.data(), size - 1));
  const std::string t = CFStr(field.data(), size - 1).str();
  std::memcpy(text, t.c_str(), t.size() + 1);
  return static_cast<int>(t.size());
}

void CHRREL(const float& value, FStr text) {
  const std::string t = base::single_text(value);
  if (static_cast<int>(t.size()) > text.n) {
    if (text.n > 0) std::memset(text.p, '*', static_cast<std::size_t>(text.n));
    return;
  }
  text.assign(t);
}

void CHRINT(const int& value, FStr text) {
  const std::string t = std::to_string(value);
  if (static_cast<int>(t.size()) > text.n) {
    if (text.n > 0) std::memset(text.p, '*', static_cast<std::size_t>(text.n));
    return;
  }
  text.assign(t);
}

void CHRFCS8(FStr text) { CHRCAS(text); }

void CHRFLW8(FStr text) { CHRLOW(text); }

void CHRPAK(FStr text) {
  std::string r;
  for (const auto& w : base::words(text.view())) {
    if (!r.empty()) r += ' ';
    r += w;
  }
  text.assign(r);
}

void CHRTKN(CFStr text, const int& max, int* starts, int* ends, int& count, int& status) {
  std::string_view s = text.view();
  count = 0;
  status = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    const std::size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (count >= max) {
      status = -1;
      return;
    }
    starts[count] = static_cast<int>(b) + 1;
    ends[count] = static_cast<int>(i);
    ++count;
  }
}

void CHRTKN_NOCOMMA(CFStr text, const int& max, int* starts, int* ends, int& count, int& status) {
  std::string_view s = text.view();
  count = 0;
  status = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    if (count >= max) {
      status = -1;
      return;
    }
    const std::size_t b = i;
    if (s[i] == '\'') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        ++i;
      }
      if (!closed) {
        // Trailing blanks of a field are no part of the string.
        std::size_t e = s.size();
        while (e > b + 1 && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
        starts[count] = static_cast<int>(b) + 1;
        ends[count] = static_cast<int>(e);
        ++count;
        status = -2;
        return;
      }
      // The string goes on to the next blank.
      while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    }
    starts[count] = static_cast<int>(b) + 1;
    ends[count] = static_cast<int>(i);
    ++count;
  }
}

void CHRSTR(CFStr text, int* words, const int& maxwords, int& nchar) {
  std::string_view t = text.trimmed();
  const std::size_t cap = static_cast<std::size_t>(std::max(0, maxwords)) * 4;
  const std::size_t n = std::min(cap, t.size());
  std::vector<char> buf((n / 4 + 1) * 4, ' ');
  if (n) std::memcpy(buf.data(), t.data(), n);
  const std::size_t nw = std::min(static_cast<std::size_t>(std::max(0, maxwords)), buf.size() / 4);
  if (nw) std::memcpy(words, buf.data(), nw * 4);
  nchar = static_cast<int>(n);
}

void STRCH(const int* words, const int& nchar, FStr text) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, nchar));
  std::string s(n, ' ');
  if (n) std::memcpy(s.data(), words, n);
  text.assign(s);
}

namespace {

// The command edited, or nothing when the edit cannot be applied.
std::optional<std::string> apply_edit(std::string_view command, std::string_view edit) {
  if (edit.size() < 2) return std::nullopt;
  const char op = static_cast<char>(std::toupper(static_cast<unsigned char>(edit[0])));
  const std::string_view after_blank = edit.substr(edit[1] == ' ' ? 2 : 1);
  switch (op) {
    case 'A': return std::string(command) + std::string(edit.substr(1));
    case 'R': return std::string(after_blank);
    case 'O': {
      std::string r(command);
      if (r.size() < after_blank.size()) r.resize(after_blank.size(), ' ');
      r.replace(0, after_blank.size(), after_blank);
      return r;
    }
    case 'C':
    case 'M': {
      const char sep = edit[1];
      const std::size_t a = edit.find(sep, 2);
      if (a == std::string_view::npos) return std::nullopt;
      const std::size_t b = edit.find(sep, a + 1);
      const std::string_view from = edit.substr(2, a - 2);
      const std::string_view to = edit.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
      const bool global = b != std::string_view::npos && b + 1 < edit.size() &&
                          std::toupper(static_cast<unsigned char>(edit[b + 1])) == 'G';
      if (from.empty()) return std::nullopt;
      std::string r(command);
      std::size_t p = r.find(from);
      if (p == std::string::npos) return std::nullopt;
      while (p != std::string::npos) {
        r.replace(p, from.size(), to);
        if (!global) break;
        p = r.find(from, p + to.size());
      }
      return r;
    }
    default: return std::nullopt;
  }
}

}  // namespace

void CHREDT(FStr text, int& length, CFStr edit, int& status) {
  status = -1;
  if (text.n < 0 || !text.p) return;
  const std::size_t width = static_cast<std::size_t>(text.n);
  const std::string_view command(text.p, std::min(static_cast<std::size_t>(std::max(length, 0)), width));
  const std::optional<std::string> r = apply_edit(command, edit.view());
  if (!r || r->size() > width) return;
  std::fill(std::copy(r->begin(), r->end(), text.p), text.p + width, ' ');
  length = static_cast<int>(r->size());
  status = 0;
}

}  // namespace vm
