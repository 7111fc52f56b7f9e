// Routines of "vokdev tin run" (and of the other script runners that take
// routines of these forms) bound from their C++ declarations: each
// parameter's type says how its word of the script line is read and
// whether it is printed back.
//   int, float, double, bool (by value or const&)   a number
//   T& (not const)                                   an output, printed
//   vm::CFStr, std::string_view, const char*,
//   const std::string&                               a "text"
//   vm::FStr, std::string&                           an output text (FStr 256 characters)
//   std::vector<std::string>&                        output texts, each printed
//   std::span<const T>                               an [array] of any length
//   std::span<T, N>                                  an output array of N
//   const T (&)[N]                                   an [array] of exactly N numbers (or N loose numbers)
//   T (&)[N]                                         an output array of N
//   std::vector<T>&                                  an output array
//   TIN_Object*                                      a TIN: a handle of the handle layer or a
//                                                    TIN the script opened with TIN_OpenTin
// A parameter that the routine both reads and writes is marked 'b' in the
// mode text given with the routine (one letter a parameter: 'i' input,
// 'o' output, 'b' both, '.' as its type says); it is then read from the
// line and printed back. Outputs are printed in argument order, the
// routine's result after them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/ftext.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"

namespace tinscript {

using gkscript::Call;

// The current TIN of the handle layer; a routine of the TIN library run
// with none open is an argument error, not a crash.
inline vok::TIN_Object* current_tin() {
  vok::TIN_Object* t = vok::CurrentTin();
  if (t == nullptr) throw std::runtime_error("no current TIN (open one first)");
  return t;
}

// A routine that works on the current TIN of the handle layer.
inline gkscript::Routine on_current(gkscript::Routine r) {
  return [r](Call& c) {
    current_tin();
    r(c);
  };
}

// The record length in words of a memory channel the script made (MEMCRE,
// MEMXOPENCHANNEL); any other channel is an argument error.
int script_channel_words(int channel);

// The TIN a script word names: a handle of the handle layer, or a number
// TIN_OpenTin gave the script; 0 (none) only where NONE_ALLOWED.
vok::TIN_Object* tin_word(int word, bool none_allowed = false);
// Closes the TINs TIN_OpenTin gave the script (at the script's end).
void close_script_tins();

namespace detail {

template <class T>
T number_as(Call& c) {
  if constexpr (std::is_same_v<T, bool>) return c.integer() != 0;
  else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(c.num());
  else return static_cast<T>(c.integer());
}

template <class T>
void show(Call& c, const T& v) {
  if constexpr (std::is_same_v<T, bool>) c.out(v ? 1 : 0);
  else if constexpr (std::is_same_v<T, vok::TinSide>) {
    c.out(v.triangle);
    c.out(v.side);
  } else if constexpr (std::is_same_v<T, vok::Vec2>) c.out_array(std::vector<double>{v.x, v.y});
  else if constexpr (std::is_same_v<T, vok::Vec3>) c.out_array(std::vector<double>{v.x, v.y, v.z});
  else if constexpr (std::is_same_v<T, std::string>) c.out_text(v);
  else c.out(static_cast<double>(v));
}

template <class T, std::size_t N>
struct Fixed {
  T v[N] = {};
};

// One parameter: what is held during the call, how it is passed, and what
// is printed back.
template <class P, class = void>
struct Par;

template <class P>
struct Par<P, std::enable_if_t<std::is_arithmetic_v<std::remove_cvref_t<P>>>> {
  using T = std::remove_cvref_t<P>;
  static constexpr bool writable = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  using Hold = T;
  static Hold in(Call& c, char mode) {
    if (mode == 'i' || mode == 'b' || (mode == '.' && !writable)) return number_as<T>(c);
    return T{};
  }
  static P pass(Hold& h) { return static_cast<P>(h); }
  static void back(const Hold& h, Call& c, char mode) {
    if constexpr (writable)
      if (mode != 'i') show(c, h);
  }
};

template <class T, std::size_t N>
struct Par<const T (&)[N], std::enable_if_t<std::is_arithmetic_v<T>>> {
  using Hold = Fixed<T, N>;
  static Hold in(Call& c, char) {
    Hold h;
    const std::vector<double> v = c.numbers(N);
    for (std::size_t i = 0; i < N; ++i) h.v[i] = static_cast<T>(v[i]);
    return h;
  }
  static const T (&pass(Hold& h))[N] { return h.v; }
  static void back(const Hold&, Call&, char) {}
};

template <class T, std::size_t N>
struct Par<T (&)[N], std::enable_if_t<std::is_arithmetic_v<T> && !std::is_const_v<T>>> {
  using Hold = Fixed<T, N>;
  static Hold in(Call& c, char mode) {
    Hold h;
    if (mode == 'b' || mode == 'i') h = Par<const T(&)[N]>::in(c, mode);
    return h;
  }
  static T (&pass(Hold& h))[N] { return h.v; }
  static void back(const Hold& h, Call& c, char mode) {
    if (mode != 'i') c.out_array(std::vector<T>(h.v, h.v + N));
  }
};

template <class T>
struct Par<std::vector<T>&> {
  using Hold = std::vector<T>;
  static Hold in(Call&, char) { return {}; }
  static std::vector<T>& pass(Hold& h) { return h; }
  static void back(const Hold& h, Call& c, char) { c.out_array(h); }
};

// An [array] read (any length), and an output array of a fixed length
// (marked 'b', read first).
template <class T>
struct Par<std::span<const T>, std::enable_if_t<std::is_arithmetic_v<T>>> {
  using Hold = std::vector<T>;
  static Hold in(Call& c, char) {
    Hold h;
    for (double v : c.array()) h.push_back(static_cast<T>(v));
    return h;
  }
  static std::span<const T> pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};
template <class T, std::size_t N>
struct Par<std::span<T, N>,
           std::enable_if_t<std::is_arithmetic_v<T> && !std::is_const_v<T> && N != std::dynamic_extent>> {
  using Hold = std::array<T, N>;
  static Hold in(Call& c, char mode) {
    Hold h{};
    if (mode == 'b' || mode == 'i') {
      const std::vector<double> v = c.numbers(N);
      for (std::size_t i = 0; i < N; ++i) h[i] = static_cast<T>(v[i]);
    }
    return h;
  }
  static std::span<T, N> pass(Hold& h) { return h; }
  static void back(const Hold& h, Call& c, char mode) {
    if (mode != 'i') c.out_array(std::vector<T>(h.begin(), h.end()));
  }
};
// Texts the routine hands back as a list: each printed as a "text".
template <>
struct Par<std::vector<std::string>&> {
  using Hold = std::vector<std::string>;
  static Hold in(Call&, char) { return {}; }
  static std::vector<std::string>& pass(Hold& h) { return h; }
  static void back(const Hold& h, Call& c, char) {
    for (const std::string& t : h) c.out_text(t);
  }
};

template <>
struct Par<vm::CFStr> {
  using Hold = std::string;
  static Hold in(Call& c, char) { return c.text(); }
  static vm::CFStr pass(Hold& h) { return vm::CFStr(h); }
  static void back(const Hold&, Call&, char) {}
};
template <>
struct Par<std::string_view> {
  using Hold = std::string;
  static Hold in(Call& c, char) { return c.text(); }
  static std::string_view pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};
template <>
struct Par<const char*> {
  using Hold = std::string;
  static Hold in(Call& c, char) { return c.text(); }
  static const char* pass(Hold& h) { return h.c_str(); }
  static void back(const Hold&, Call&, char) {}
};
// A text the routine writes (and, marked 'b', reads first): 256
// characters, shown without its trailing blanks.
template <>
struct Par<vm::FStr> {
  static constexpr std::size_t kWidth = 256;
  using Hold = std::string;
  static Hold in(Call& c, char mode) {
    std::string h = mode == 'b' || mode == 'i' ? c.text() : std::string();
    if (h.size() > kWidth) throw std::runtime_error("a text of at most 256 characters was expected");
    h.resize(kWidth, ' ');
    return h;
  }
  static vm::FStr pass(Hold& h) { return vm::FStr(h.data(), static_cast<int>(kWidth)); }
  static void back(const Hold& h, Call& c, char mode) {
    if (mode != 'i') c.out_text(std::string(vm::CFStr(h).trimmed()));
  }
};
// A text the routine writes as a string (and, marked 'b', reads first).
template <>
struct Par<std::string&> {
  using Hold = std::string;
  static Hold in(Call& c, char mode) { return mode == 'b' || mode == 'i' ? c.text() : std::string(); }
  static std::string& pass(Hold& h) { return h; }
  static void back(const Hold& h, Call& c, char mode) {
    if (mode != 'i') c.out_text(h);
  }
};
template <>
struct Par<const std::string&> {
  using Hold = std::string;
  static Hold in(Call& c, char) { return c.text(); }
  static const std::string& pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};
template <>
struct Par<vok::TIN_Object*> {
  using Hold = vok::TIN_Object*;
  static Hold in(Call& c, char) { return tin_word(c.integer()); }
  static vok::TIN_Object* pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};

// Points and vectors: [X Y Z], [X Y].
template <>
struct Par<const vok::TinPoint&> {
  using Hold = vok::TinPoint;
  static Hold in(Call& c, char) {
    const std::vector<double> v = c.numbers(3);
    return {v[0], v[1], static_cast<float>(v[2])};
  }
  static const vok::TinPoint& pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};
template <>
struct Par<vok::Vec2> {
  using Hold = vok::Vec2;
  static Hold in(Call& c, char) {
    const std::vector<double> v = c.numbers(2);
    return {v[0], v[1]};
  }
  static vok::Vec2 pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};
template <>
struct Par<vok::Vec3> {
  using Hold = vok::Vec3;
  static Hold in(Call& c, char) {
    const std::vector<double> v = c.numbers(3);
    return {v[0], v[1], v[2]};
  }
  static vok::Vec3 pass(Hold& h) { return h; }
  static void back(const Hold&, Call&, char) {}
};
// A point of two 8-byte reals passed by its address.
template <>
struct Par<const double*> {
  using Hold = std::array<double, 2>;
  static Hold in(Call& c, char) {
    const std::vector<double> v = c.numbers(2);
    return {v[0], v[1]};
  }
  static const double* pass(Hold& h) { return h.data(); }
  static void back(const Hold&, Call&, char) {}
};

template <class R, class... P, std::size_t... I>
void call(R (*f)(P...), std::string_view modes, Call& c, std::index_sequence<I...>) {
  const auto mode = [&](std::size_t i) { return i < modes.size() ? modes[i] : '.'; };
  // Braced initialisation reads the words left to right.
  std::tuple<typename Par<P>::Hold...> held{Par<P>::in(c, mode(I))...};
  if constexpr (std::is_void_v<R>) {
    f(Par<P>::pass(std::get<I>(held))...);
    (Par<P>::back(std::get<I>(held), c, mode(I)), ...);
  } else {
    const R r = f(Par<P>::pass(std::get<I>(held))...);
    (Par<P>::back(std::get<I>(held), c, mode(I)), ...);
    show(c, r);
  }
}

}  // namespace detail

// The script routine of F; MODES marks the parameters read and written.
template <class R, class... P>
gkscript::Routine bound(R (*f)(P...), std::string_view modes = {}) {
  if (modes.size() > sizeof...(P)) throw std::logic_error("more modes than parameters");
  return [f, modes](Call& c) { detail::call(f, modes, c, std::index_sequence_for<P...>{}); };
}

// A caller's array of at least N numbers (a short one is an argument
// error, never a read past its end).
inline std::vector<double> at_least(Call& c, std::size_t n, const char* what) {
  std::vector<double> v = c.array();
  if (v.size() < n)
    throw std::runtime_error(std::string(what) + ": an array of at least " + std::to_string(n) +
                             " numbers was expected");
  return v;
}

}  // namespace tinscript
