#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "line_text.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/zepaids.hpp"
#include "vmbase/msg.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "zep/zepmsg.hpp"

namespace zep {

namespace text {

int reserve(std::string& s) {
  char buf[kLine];
  std::memset(buf, ' ', sizeof buf);
  const std::size_t n = std::min(s.size(), kLine);
  std::memcpy(buf, s.data(), n);
  int len = static_cast<int>(n), status = 0;
  ZEPCRV(vm::FStr(buf, static_cast<int>(kLine)), len, 0, status);
  s.assign(buf, static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(kLine))));
  return status;
}

int restore(std::string& s, int mode, std::size_t maximum) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t p = s.find("$$$", pos);
    if (p == std::string::npos) return 0;
    int handle = 0;
    if (p + 8 <= s.size()) RSVHDL(vm::CFStr(s.data() + p, 8), 8, handle);
    // Only a token that reserving made stands for a string: the same
    // characters typed in a line stay as they are.
    if (handle <= 0 || !strqrs(handle)) {
      pos = p + 1;
      continue;
    }
    const std::string token = s.substr(p, 8);
    std::string value;
    {
      const int n = std::max(strqln(handle), 0);
      std::string buf(static_cast<std::size_t>(std::max(n, 1)), ' ');
      int len = 0;
      strget(handle, vm::FStr(buf.data(), static_cast<int>(buf.size())), len);
      value.assign(buf.data(), static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(buf.size()))));
    }
    if (mode == 1 && s.find(token, p + 8) == std::string::npos) {
      strrel(handle);
      if (debug.gen) {
        vm::MESCHR(token);
        ZEPMSG(kTrace, "Reserved symbol destroyed: %1%");
      }
    }
    if (s.size() - 8 + value.size() > maximum) {
      ZEPMSG(kError, "Error restoring quoted string");
      return -1;
    }
    s.replace(p, 8, value);
    pos = value.empty() ? p : p + value.size();
  }
}

std::string_view next_word(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  const std::size_t b = pos;
  while (pos < s.size() && s[pos] != ' ') ++pos;
  return s.substr(b, pos - b);
}

}  // namespace text

namespace {

int fail(const char* message) {
  ZEPMSG(kError, std::string_view(message));
  return -1;
}

int too_long() {
  ZEPMSG(kError, "Line resulting from variable substitution too long.");
  ZEPMSG(kError, "Check for recursion");
  return -1;
}

// The value of a reference: a variable, else the process environment.
// False after "Undefined variable".
bool reference_value(const std::string& name, std::string& value) {
  char buf[kValueMax];
  int len = 0, found = 0;
  SYMVAL(name, buf, len, found);
  if (found) {
    value.assign(buf, static_cast<std::size_t>(std::clamp(len, 0, kValueMax)));
  } else {
    const char* env = std::getenv(name.c_str());
    std::string v = env ? env : "";
    while (!v.empty() && v.back() == ' ') v.pop_back();
    if (v.empty()) {
      vm::MESCHR(name);
      ZEPMSG(kError, "Undefined variable: %1%");
      return false;
    }
    value = v;
  }
  return text::reserve(value) == 0;
}

int substitute(std::string& line) {
  const std::string sym = special_char(kSubstitute);
  const std::size_t n = sym.size();
  if (n == 0) return 0;
  std::size_t pos = 0;
  bool substituted = false;
  int count = 0;
  for (;;) {
    const std::size_t p = line.find(sym, pos);
    if (p == std::string::npos) break;
    if (p + n >= line.size()) return fail("Unmatched variable delimiter at end of line");
    const std::size_t q = line.find(sym, p + n);
    if (q == std::string::npos) return fail("Unmatched variable delimiter");
    if (q == p + n) return fail("Two consecutive variable delimiters invalid");
    std::string name = line.substr(p + n, q - p - n);
    if (name.find(' ') != std::string::npos) return fail("Blanks invalid between variable delimiters");
    if (text::restore(name, 0, kNameMax) != 0) return -1;
    std::string value;
    if (!reference_value(name, value)) return -1;
    if (line.size() - (q + n - p) + value.size() > text::kLine) return too_long();
    // A value that keeps bringing references back without growing would
    // be rescanned for ever.
    if (++count > kMaxSubstitutions) return too_long();
    line.replace(p, q + n - p, value);
    substituted = true;
    pos = p;
  }
  if (substituted) return text::reserve(line);
  return 0;
}

}  // namespace

std::string special_char(int slot) {
  return std::string(zepcmn.m.c.spc[slot], static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.spclen[slot], 0, 16)));
}

void ZEPVAR(int& status) {
  std::string line = text::current_line();
  status = substitute(line);
  if (status == 0) text::set_current_line(line);
}

void ZEPABB(vm::FStr line, int& length, int& status) {
  status = 0;
  std::string s(line.p, static_cast<std::size_t>(std::clamp(length, 0, line.n)));
  std::size_t pos = 0;
  const std::string_view first = text::next_word(s, pos);
  if (first.empty() || first.size() > 32) return;
  const std::size_t start = pos - first.size();
  std::string token = text::upper(first);
  int handle = 0;
  SYMGET(token, handle);
  if (handle == 0 && token[0] != '.') {
    const std::string global = "." + token;
    SYMGET(global, handle);
  }
  if (handle == 0) return;
  const int n = std::max(strqln(handle), 0);
  std::string value(static_cast<std::size_t>(std::max(n, 1)), ' ');
  int len = 0;
  strget(handle, vm::FStr(value.data(), static_cast<int>(value.size())), len);
  value.resize(static_cast<std::size_t>(std::clamp(len, 0, n)));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.empty()) return;
  s.replace(start, first.size(), value);
  if (s.size() > static_cast<std::size_t>(line.n)) {
    status = -1;
    return;
  }
  if (text::reserve(s) != 0) {
    status = -1;
    return;
  }
  line.assign(s);
  length = static_cast<int>(s.size());
}

void ZEPGVR(vm::CFStr name, vm::FStr value, int& length) {
  int found = 0;
  SYMVAL(name, value, length, found);
  if (!found) {
    value.assign(" ");
    length = 1;
  }
  if (debug.gen) {
    vm::MESCHR(name, 32);
    vm::MESCHR(vm::CFStr(value.p, std::clamp(length, 0, value.n)));
    ZEPMSG(kTrace, "returning variable %1,32% value %2%");
  }
}

namespace {

// The next token of the current line from the scan position, unquoted and
// upper-cased; status 0 or -1.
int scan_token(vm::FStr token, int& length) {
  token.blank();
  length = 0;
  const std::string line = text::current_line();
  std::size_t pos = static_cast<std::size_t>(std::max<int>(zepcmn.m.w.scnpos - 1, 0));
  const std::string_view w = text::next_word(line, pos);
  zepcmn.m.w.scnpos = static_cast<word>(pos + 1);
  if (w.empty()) return -1;
  std::string t(w);
  if (text::restore(t, 0) != 0) return -1;
  char out[128];
  int outlen = 0, st = 0;
  FUNUNQ(t, static_cast<int>(t.size()), out, outlen, st);
  if (st != 0 || outlen <= 0) return -1;
  const std::string up = text::upper(std::string_view(out, static_cast<std::size_t>(outlen)));
  token.assign(up);
  length = std::min(outlen, token.n);
  return 0;
}

}  // namespace

void ZEPGT1(vm::FStr token, int& length, int& status) { status = scan_token(token, length); }

void ZEPGT2(vm::FStr token1, int& length1, vm::FStr token2, int& length2, int& status) {
  status = scan_token(token1, length1);
  if (status != 0) return;
  status = scan_token(token2, length2);
  if (status != 0) return;
  if (vm::CFStr(token1.p, length1).view() == vm::CFStr(token2.p, length2).view()) status = -2;
}

void SCNCHR(char delimiter, vm::CFStr line, const int& length, int& position, vm::FStr token, const int& maximum,
            int& token_length, int& kind) {
  const int len = std::clamp(length, 0, line.n);
  token.blank();
  token_length = 0;
  if (position > len || position < 1) {
    token.assign("<end-of-line>");
    token_length = 13;
    kind = 1;
    position = len + 1;
    return;
  }
  int i = position;
  while (i <= len && line.p[i - 1] != delimiter) {
    if (line.p[i - 1] == '\'') {
      int first = 0, last = 0, st = 0;
      vm::LOCQOT(line, len, i, first, last, st);
      if (st != 0 || last < i) {
        ZEPMSG(kWarning, "Invalid quoted string (SCNCHR)");
        ++i;
        continue;
      }
      i = last + 1;
      continue;
    }
    ++i;
  }
  const int field = i - position;
  if (field == 0) {
    kind = 4;
    position += 1;
    return;
  }
  if (field > std::min(maximum, token.n)) {
    kind = 5;
    position = len + 1;
    ZEPMSG(kError, "token too long (SCNCHR)");
    return;
  }
  token.assign(std::string_view(line.p + position - 1, static_cast<std::size_t>(field)));
  token_length = field;
  kind = 2;
  position = i + 1;
}

}  // namespace zep

#include <cstdio>

namespace zep {

void text_subst_print(const std::string& line) {
  std::string s = line.substr(0, std::min<std::size_t>(line.size(), text::kLine));
  if (text::reserve(s) != 0) return;
  text::set_current_line(s);
  int st = 0;
  ZEPVAR(st);
  std::string out = text::current_line();
  text::restore(out, 1);
  if (st == 0) std::printf("%s\n", out.c_str());
}

}  // namespace zep

namespace zep {

bool text_expand(const std::string& line, std::string& out) {
  std::string s = line.substr(0, std::min<std::size_t>(line.size(), text::kLine));
  if (text::reserve(s) != 0) return false;
  text::set_current_line(s);
  int st = 0;
  ZEPVAR(st);
  if (st != 0) return false;
  int len = zepcmn.m.w.linlen;
  zep_expand_line(st, zepcmn.m.c.line, len, 1024);
  zepcmn.m.w.linlen = static_cast<word>(std::clamp(len, 0, 1024));
  if (st != 0) return false;
  out = text::current_line();
  text::restore(out, 1);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return true;
}

}  // namespace zep
