// The words of a "vokdev win run" line: numbers, "texts", comma lists, ?
// for an output, W for the script's window and @N for a handle. A handle a
// routine hands back (a window, device context, bitmap, record) prints as
// @N, N counting the run's handles from 1, and a later line passes it on as
// @N; 0 is no handle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "win32/gdi.hpp"
#include "win32/user.hpp"
#include "xlib/units.hpp"

namespace vokdev::winsys::script {

using namespace win32;

struct Arg {
  enum Kind { Int, Real, Text, List, Out, Window, Handle } kind = Int;
  long long i = 0;
  double r = 0;
  std::string text;
  std::vector<double> list;
  bool is_out = false;

  long long as_int() const { return kind == Real ? static_cast<long long>(r) : i; }
  double as_real() const { return kind == Int ? static_cast<double>(i) : r; }
  template <class H>
  H handle() const {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(i));
  }
  // A handle handed back: its number is given when the line is shown.
  template <class H>
  void set_handle(H h) {
    i = static_cast<long long>(reinterpret_cast<std::uintptr_t>(h));
    kind = i == 0 ? Int : Handle;
    text.clear();
  }
  void set_int(long long v) {
    kind = Int;
    i = v;
  }
  void set_real(double v) {
    kind = Real;
    r = v;
  }
  void set_list(std::vector<double> v) {
    kind = List;
    list = std::move(v);
  }
  void set_text(std::string v) {
    kind = Text;
    text = std::move(v);
  }
  RECT rect() const {
    RECT out{};
    if (list.size() >= 4)
      out = RECT{static_cast<LONG>(list[0]), static_cast<LONG>(list[1]), static_cast<LONG>(list[2]),
                 static_cast<LONG>(list[3])};
    return out;
  }
  void set_rect(const RECT& rc) {
    kind = List;
    list = {double(rc.left), double(rc.top), double(rc.right), double(rc.bottom)};
  }
  wsys::PageTransform page() const {
    wsys::PageTransform p;
    if (list.size() >= 6) {
      p.a = float(list[0]), p.b = float(list[1]), p.c = float(list[2]);
      p.d = float(list[3]), p.e = float(list[4]), p.f = float(list[5]);
    }
    return p;
  }
  std::vector<float> floats() const {
    std::vector<float> out;
    for (double v : list) out.push_back(static_cast<float>(v));
    return out;
  }
  // A list of x, y pairs as points; `count` points at least, zero-filled.
  std::vector<POINT> points(std::size_t count) const {
    std::vector<POINT> out(count);
    for (std::size_t k = 0; k < count && 2 * k + 1 < list.size(); ++k)
      out[k] = POINT{static_cast<LONG>(list[2 * k]), static_cast<LONG>(list[2 * k + 1])};
    return out;
  }
  void set_points(const POINT* p, std::size_t count) {
    kind = List;
    list.clear();
    for (std::size_t k = 0; k < count; ++k) {
      list.push_back(p[k].x);
      list.push_back(p[k].y);
    }
  }
  POINT point() const { return points(1)[0]; }
  wsys::WorldTransform world() const {
    wsys::WorldTransform w;
    if (list.size() >= 6) w = wsys::WorldTransform{list[0], list[1], list[2], list[3], list[4], list[5]};
    return w;
  }
};

inline std::string show(const Arg& a) {
  char buf[64];
  switch (a.kind) {
    case Arg::Int: std::snprintf(buf, sizeof buf, "%lld", a.i); return buf;
    case Arg::Real: std::snprintf(buf, sizeof buf, "%g", a.r); return buf;
    case Arg::Text: return "\"" + a.text + "\"";
    case Arg::List: {
      std::string s;
      for (std::size_t k = 0; k < a.list.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%s%g", k ? "," : "", a.list[k]);
        s += buf;
      }
      return s;
    }
    case Arg::Out: return "?";
    case Arg::Window: return "W";
    case Arg::Handle: return "@" + a.text;
  }
  return "";
}

// A handle as a routine's result: a mark the runner turns into @N.
inline constexpr char kHandleMark = '\x01';
template <class P>
std::string handle_result(P p) {
  if (p == nullptr) return "0";
  return kHandleMark + std::to_string(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
}

inline bool parse_number(const std::string& w, Arg& a) {
  char* end = nullptr;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    a.set_int(static_cast<long long>(std::strtoull(w.c_str() + 2, &end, 16)));
    return *end == '\0';
  }
  const long long v = std::strtoll(w.c_str(), &end, 10);
  if (*end == '\0' && end != w.c_str()) {
    a.set_int(v);
    return true;
  }
  const double d = std::strtod(w.c_str(), &end);
  if (*end == '\0' && end != w.c_str()) {
    a.set_real(d);
    return true;
  }
  return false;
}

inline bool split(const std::string& line, std::string& name, std::vector<Arg>& args, std::string& why) {
  std::size_t p = 0;
  auto skip = [&] {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  };
  skip();
  while (p < line.size() && line[p] != ' ' && line[p] != '\t') name += line[p++];
  for (skip(); p < line.size(); skip()) {
    Arg a;
    if (line[p] == '"') {
      const std::size_t close = line.find('"', p + 1);
      if (close == std::string::npos) {
        why = "unclosed text";
        return false;
      }
      a.kind = Arg::Text;
      a.text = line.substr(p + 1, close - p - 1);
      p = close + 1;
    } else {
      std::string w;
      while (p < line.size() && line[p] != ' ' && line[p] != '\t') w += line[p++];
      if (w == "?") {
        a.kind = Arg::Out;
        a.is_out = true;
      } else if (w.size() > 1 && w[0] == '@') {
        a.kind = Arg::Handle;
        a.text = w.substr(1);
        if (a.text.find_first_not_of("0123456789") != std::string::npos) {
          why = "not a handle: " + w;
          return false;
        }
      } else if (w == "W") {
        a.kind = Arg::Window;
      } else if (w.find(',') != std::string::npos) {
        a.kind = Arg::List;
        std::size_t from = 0;
        while (from <= w.size()) {
          const std::size_t comma = std::min(w.find(',', from), w.size());
          Arg item;
          if (!parse_number(w.substr(from, comma - from), item)) {
            why = "not a number list: " + w;
            return false;
          }
          a.list.push_back(item.as_real());
          from = comma + 1;
        }
      } else if (!parse_number(w, a)) {
        why = "not an argument: " + w;
        return false;
      }
    }
    args.push_back(std::move(a));
  }
  return true;
}

}  // namespace vokdev::winsys::script
