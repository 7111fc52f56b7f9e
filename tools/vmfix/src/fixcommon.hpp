// Helpers shared by the description reader and printer.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vmfix {

struct Token {
  std::string key;   // before '=', empty when none
  std::string text;  // the value, quotes removed
  bool quoted = false;
};

// Splits a line into tokens; '#' outside quotes starts a comment. False on
// an unterminated quote.
inline bool tokenize(std::string_view line, std::vector<Token>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    Token t;
    std::string cur;
    bool key_done = false;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      const char c = line[i];
      if (c == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '\\' && i + 1 < line.size()) {
            cur += line[i + 1];
            i += 2;
          } else if (line[i] == '"') {
            ++i;
            closed = true;
            break;
          } else {
            cur += line[i++];
          }
        }
        if (!closed) return false;
        t.quoted = true;
        continue;
      }
      if (c == '=' && !key_done && !t.quoted && !cur.empty()) {
        t.key = cur;
        cur.clear();
        key_done = true;
        ++i;
        continue;
      }
      cur += c;
      ++i;
    }
    t.text = cur;
    out.push_back(std::move(t));
  }
  return true;
}

inline bool parse_number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

// The shortest text that reads back as the same value (as a float when
// `single`).
inline std::string format_number(double v, bool single = false) {
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return std::string(buf) == "-0" ? "0" : buf;
  }
  // The shortest round-trip digits (std::to_chars) say where the search
  // can start: no shorter "%g" text reads back as the value (for a float,
  // read back through a double, two digits fewer are tried as well).
  char shortest[64];
  const auto r = single ? std::to_chars(shortest, shortest + sizeof shortest, static_cast<float>(v))
                        : std::to_chars(shortest, shortest + sizeof shortest, v);
  int digits = 0;
  if (r.ec == std::errc()) {
    std::string_view m(shortest, static_cast<std::size_t>(r.ptr - shortest));
    m = m.substr(0, m.find_first_of("eE"));
    std::string d;
    for (char c : m)
      if (c >= '0' && c <= '9') d += c;
    const std::size_t first = d.find_first_not_of('0'), last = d.find_last_not_of('0');
    if (first != std::string::npos) digits = static_cast<int>(last - first + 1);
  }
  for (int p = std::max(1, single ? digits - 2 : digits); p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    const double back = std::strtod(buf, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(v) : back == v) break;
  }
  return buf;
}

inline std::string quote(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

}  // namespace vmfix
