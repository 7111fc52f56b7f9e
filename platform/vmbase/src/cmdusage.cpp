#include "vmbase/cmdusage.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"

namespace vm {

namespace {
bool spread(char c) {
  switch (c) {
    case '[':
    case ']':
    case '<':
    case '>':
    case '{':
    case '}':
    case '(':
    case ')':
    case '|':
    case '/':
    case '&': return true;
    default: return false;
  }
}
}  // namespace

void CHREXP(FStr text, int& length, int& status) {
  const int n = std::clamp(length, 0, text.n);
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    const char c = text.p[i];
    if (spread(c)) {
      out += ' ';
      out += c;
      out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  status = static_cast<int>(out.size()) > text.n ? -1 : 0;
  text.assign(out);
  length = std::min(static_cast<int>(out.size()), text.n);
}

void CHRUNQ(CFStr text, FStr result, int& length) {
  std::string_view v = text.trimmed();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  std::string out;
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) {
    const char q = v.front();
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
      out += v[i];
      if (v[i] == q && i + 2 < v.size() && v[i + 1] == q) ++i;
    }
  } else {
    out.assign(v);
  }
  result.assign(out);
  length = std::min(static_cast<int>(out.size()), result.n);
}

void CHRUPO(CFStr name, FStr reduced) {
  const std::string_view v = name.trimmed();
  bool upper = false, lower = false;
  std::string caps;
  for (const char c : v) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isupper(u)) {
      upper = true;
      caps += c;
    } else if (std::islower(u)) {
      lower = true;
    }
  }
  reduced.assign(upper && lower ? caps : std::string());
}

void DECINT(CFStr text, int& value, int& status) {
  std::string_view v = text.trimmed();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  std::size_t i = 0;
  bool neg = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
  if (i >= v.size()) {
    status = 1;
    return;
  }
  long long acc = 0;
  bool over = false;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') {
      status = 1;
      return;
    }
    if (!over) {
      acc = acc * 10 + (v[i] - '0');
      if (acc > 2147483648LL) over = true;
    }
  }
  if (neg) acc = -acc;
  if (over || acc > INT_MAX || acc < INT_MIN) {
    status = 2;
    return;
  }
  value = static_cast<int>(acc);
  status = 0;
}

void UPDDISP() {}

void ZEPCOP(int& unit, CFStr name, int& status) {
  if (auto* fn = BASE_Call().get<ZepcopFn>(kZepcopSlot)) {
    fn(unit, name, status);
    return;
  }
  status = -1;
}

void ZEPCRD(const int& unit, FStr text, int& length, int& status) {
  if (auto* fn = BASE_Call().get<ZepcrdFn>(kZepcrdSlot)) {
    fn(unit, text, length, status);
    return;
  }
  fatalC("zepcrd: tried to read from an unopened unit");
}

void ZEPCCL(const int& unit) {
  if (auto* fn = BASE_Call().get<ZepcclFn>(kZepcclSlot)) {
    fn(unit);
    return;
  }
  fatalC("zepccl: tried to close an unopened unit");
}

}  // namespace vm
