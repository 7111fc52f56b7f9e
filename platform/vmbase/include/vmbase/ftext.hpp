// Fixed-width texts: characters with a declared length, blank-padded, whose
// trailing blanks carry no meaning. FStr is a writable field, CFStr a
// read-only one. Both are cheap views; they never own the characters.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vm {

struct FStr {
  char* p = nullptr;
  int n = 0;

  FStr() = default;
  FStr(char* ptr, int len) : p(ptr), n(len) {}
  template <std::size_t N>
  FStr(char (&a)[N]) : p(a), n(static_cast<int>(N)) {}
  // A std::string used as a field of `width` characters: it is resized to the
  // width (blank-filled) so the callee may write all of it.
  FStr(std::string& s, int width) {
    s.resize(static_cast<std::size_t>(width), ' ');
    p = s.data();
    n = width;
  }

  std::string_view view() const { return {p, static_cast<std::size_t>(n)}; }
  // The text without trailing blanks.
  std::string_view trimmed() const {
    std::string_view v = view();
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
    return v;
  }
  std::string str() const { return std::string(trimmed()); }
  // Stores `s` blank-padded to the width; a longer text is cut. Returns false
  // when it had to be cut.
  bool assign(std::string_view s) const {
    const std::size_t w = static_cast<std::size_t>(n);
    const std::size_t k = std::min(w, s.size());
    if (k) std::memmove(p, s.data(), k);
    if (w > k) std::memset(p + k, ' ', w - k);
    return s.size() <= w;
  }
  void blank() const {
    if (n > 0) std::memset(p, ' ', static_cast<std::size_t>(n));
  }
};

struct CFStr {
  const char* p = "";
  int n = 0;

  CFStr() = default;
  CFStr(const char* ptr, int len) : p(ptr), n(len) {}
  // A string literal: its length without the terminating NUL.
  template <std::size_t N>
  CFStr(const char (&a)[N]) : p(a), n(static_cast<int>(N) - 1) {}
  // A writable fixed-width field read as input: its whole declared width.
  template <std::size_t N>
  CFStr(char (&a)[N]) : p(a), n(static_cast<int>(N)) {}
  CFStr(std::string_view s) : p(s.data()), n(static_cast<int>(s.size())) {}
  CFStr(const std::string& s) : p(s.data()), n(static_cast<int>(s.size())) {}
  CFStr(const FStr& f) : p(f.p), n(f.n) {}

  std::string_view view() const { return {p, static_cast<std::size_t>(n)}; }
  std::string_view trimmed() const {
    std::string_view v = view();
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
    return v;
  }
  std::string str() const { return std::string(trimmed()); }
};

// A text's length without trailing blanks.
inline int LENCHR(CFStr t) { return static_cast<int>(t.trimmed().size()); }

// `s` blank-padded (or cut) to exactly `width` characters.
inline std::string padded(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, std::min(width, s.size())));
  r.resize(width, ' ');
  return r;
}

}  // namespace vm
