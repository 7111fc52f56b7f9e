// Routines of "vokdev win run" bound from their C++ declarations: each
// parameter's type says how its word is read and whether it is an output.
//   numbers                 a number
//   handles, records        @N (W for the script's window, 0 for none)
//   const char*             a "text"
//   RECT, POINT, transforms a comma list (left,top,right,bottom; x,y; a..f)
//   placements, sizes       a comma list of 7 or 3 integers
//   T& (not const)          an output (?), or a value given that is updated
// The result is printed first, the arguments after it, as the other
// routines of the tool do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "driver/placement.hpp"
#include "vmbase/ftext.hpp"
#include "win32/user.hpp"
#include "winsys_script_args.hpp"
#include "xlib/units.hpp"

namespace vokdev::winsys::script {

// One routine of the table: its argument count and its body, given the
// script's window.
struct Entry {
  std::size_t count;
  std::function<std::string(HWND window, std::vector<Arg>& args)> fn;
};
using Table = std::map<std::string, Entry>;

// The groups bound in their own files.
void add_checked_calls(Table& t);    // checked Windows calls, menus, cursors, lists, bitmaps
void add_canvas_records(Table& t);   // canvas records, surfaces, input, lines, shapes, colours
void add_widget_records(Table& t);   // dialogs, controls, fitting, menus, status lines, sliders
void add_bridge_routines(Table& t);  // the window bridge of the menus and forms
void add_menu_routines(Table& t);    // the menu system, the forms and their fields
void add_entry_routines(Table& t);   // callbacks, numberings, options, capture, batch, input handlers
void add_step_routines(Table& t);    // the steps of keyed lists and image blocks, choice-button ids

namespace bind_detail {

template <class T>
inline constexpr bool is_handle_v =
    std::is_same_v<T, HWND> || std::is_same_v<T, HDC> || std::is_same_v<T, HPEN> || std::is_same_v<T, HBRUSH> ||
    std::is_same_v<T, HBITMAP> || std::is_same_v<T, HPALETTE> || std::is_same_v<T, HRGN> || std::is_same_v<T, HFONT> ||
    std::is_same_v<T, HMENU> || std::is_same_v<T, HICON> || std::is_same_v<T, HGDIOBJ>;

inline long long to_long(double v) { return static_cast<long long>(v); }

// Reading a value from its word (get) and writing one back (put).
template <class T, class = void>
struct Val;

template <class T>
struct Val<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static T get(HWND, const Arg& a) {
    if constexpr (std::is_floating_point_v<T>) return static_cast<T>(a.as_real());
    else return static_cast<T>(a.as_int());
  }
  static void put(Arg& a, T v) {
    if constexpr (std::is_floating_point_v<T>) a.set_real(static_cast<double>(v));
    else a.set_int(static_cast<long long>(v));
  }
};

// Handles are looked up in the layer's table, so any number is safe.
template <class T>
struct Val<T, std::enable_if_t<is_handle_v<T>>> {
  static T get(HWND window, const Arg& a) {
    if constexpr (std::is_same_v<T, HWND>)
      if (a.kind == Arg::Window) return window;
    return a.handle<T>();
  }
  static void put(Arg& a, T v) { a.set_handle(v); }
};

// A record found by a lookup: only ever an output (its address, 0 for none).
template <class T>
struct Val<T*, std::enable_if_t<!is_handle_v<T*> && std::is_class_v<T>>> {
  static void put(Arg& a, T* v) { a.set_handle(v); }
};

template <>
struct Val<RECT> {
  static RECT get(HWND, const Arg& a) { return a.rect(); }
  static void put(Arg& a, const RECT& r) { a.set_rect(r); }
};
template <>
struct Val<POINT> {
  static POINT get(HWND, const Arg& a) { return a.point(); }
  static void put(Arg& a, const POINT& p) { a.set_points(&p, 1); }
};
template <>
struct Val<wsys::PageTransform> {
  static wsys::PageTransform get(HWND, const Arg& a) { return a.page(); }
};
template <>
struct Val<wsys::WorldTransform> {
  static wsys::WorldTransform get(HWND, const Arg& a) { return a.world(); }
};
template <>
struct Val<wsys::WindowPlacement> {
  static wsys::WindowPlacement get(HWND, const Arg& a) {
    wsys::WindowPlacement p;
    if (a.list.size() == 7)
      p = wsys::WindowPlacement{int(a.list[0]), int(a.list[1]), int(a.list[2]), int(a.list[3]),
                                int(a.list[4]), int(a.list[5]), int(a.list[6])};
    return p;
  }
};
template <>
struct Val<wsys::WindowSize> {
  static wsys::WindowSize get(HWND, const Arg& a) {
    wsys::WindowSize s;
    if (a.list.size() == 3) s = wsys::WindowSize{int(a.list[0]), int(a.list[1]), int(a.list[2])};
    return s;
  }
  static void put(Arg& a, const wsys::WindowSize& s) {
    a.set_list({double(s.kind), double(s.width), double(s.height)});
  }
};

// One parameter: what is held during the call, how it is passed, and what
// is written back.
template <class P>
struct Par {
  using T = std::remove_cv_t<std::remove_reference_t<P>>;
  static constexpr bool out = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  using Hold = T;
  static Hold in(HWND w, const Arg& a) {
    if constexpr (out) {
      if constexpr (requires { Val<T>::get(w, a); }) {
        if (a.kind != Arg::Out) return Val<T>::get(w, a);
      } else {
        (void)w, (void)a;
      }
      return T{};
    } else {
      return Val<T>::get(w, a);
    }
  }
  static P pass(Hold& h) { return static_cast<P>(h); }
  static void back(const Hold& h, Arg& a) {
    if constexpr (out) Val<T>::put(a, h);
  }
};

template <>
struct Par<const char*> {
  using Hold = std::string;
  static Hold in(HWND, const Arg& a) { return a.text; }
  static const char* pass(Hold& h) { return h.c_str(); }
  static void back(const Hold&, Arg&) {}
};

// Fixed-width texts: given as a "text" (its own length kept with it), or
// written by the routine into 256 characters and shown without trailing
// blanks; texts as views and strings written back.
template <>
struct Par<vm::CFStr> {
  using Hold = std::string;
  static Hold in(HWND, const Arg& a) { return a.text; }
  static vm::CFStr pass(Hold& h) { return vm::CFStr(h.data(), static_cast<int>(h.size())); }
  static void back(const Hold&, Arg&) {}
};
template <>
struct Par<vm::FStr> {
  static constexpr int kWidth = 256;
  using Hold = std::string;
  static Hold in(HWND, const Arg&) { return Hold(kWidth, ' '); }
  static vm::FStr pass(Hold& h) { return vm::FStr(h.data(), kWidth); }
  static void back(const Hold& h, Arg& a) { a.set_text(std::string(vm::CFStr(h).trimmed())); }
};
template <>
struct Par<std::string_view> {
  using Hold = std::string;
  static Hold in(HWND, const Arg& a) { return a.text; }
  static std::string_view pass(Hold& h) { return h; }
  static void back(const Hold&, Arg&) {}
};
template <>
struct Val<std::string> {
  static std::string get(HWND, const Arg& a) { return a.text; }
  static void put(Arg& a, const std::string& s) { a.set_text(s); }
};

template <class R>
std::string result(const R& v) {
  if constexpr (std::is_pointer_v<R>) return handle_result(v);
  else if constexpr (std::is_same_v<R, std::string>) return "\"" + v + "\"";
  else if constexpr (std::is_same_v<R, RECT> || std::is_same_v<R, POINT>) {
    Arg a;
    Val<R>::put(a, v);
    return show(a);
  } else return std::to_string(static_cast<long long>(v));
}

template <class R, class... P, std::size_t... I>
std::string call(R (*f)(P...), [[maybe_unused]] HWND w, [[maybe_unused]] std::vector<Arg>& a,
                 std::index_sequence<I...>) {
  std::tuple<typename Par<P>::Hold...> held{Par<P>::in(w, a[I])...};
  std::string text = "0";
  if constexpr (std::is_void_v<R>) f(Par<P>::pass(std::get<I>(held))...);
  else text = result(f(Par<P>::pass(std::get<I>(held))...));
  (Par<P>::back(std::get<I>(held), a[I]), ...);
  return text;
}

}  // namespace bind_detail

// The entry of a routine whose parameters all have a word form.
template <class R, class... P>
Entry bound(R (*f)(P...)) {
  return Entry{sizeof...(P), [f](HWND w, std::vector<Arg>& a) {
                 return bind_detail::call(f, w, a, std::index_sequence_for<P...>{});
               }};
}

// The first N numbers of a comma list, zero-filled.
template <class T>
std::vector<T> numbers(const Arg& a, std::size_t n) {
  std::vector<T> out(n);
  for (std::size_t k = 0; k < n && k < a.list.size(); ++k) out[k] = static_cast<T>(a.list[k]);
  return out;
}

// A text read back through a buffer of the script's SIZE (at least one
// character, at most 32766 so that it fits a 16-bit length), NUL-terminated.
inline std::vector<char> text_buffer(const Arg& size) {
  const long long n = size.as_int();
  return std::vector<char>(static_cast<std::size_t>(n < 1 ? 1 : n > 32766 ? 32766 : n) + 1, '\0');
}
inline std::string buffer_text(const std::vector<char>& b) {
  std::size_t n = 0;
  while (n < b.size() && b[n]) ++n;
  return std::string(b.data(), n);
}

}  // namespace vokdev::winsys::script
