// The argument readers of "vokdev hc run" shared by its routine tables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vplib/hardcopy/metafile.hpp"

namespace vokdev::hc_script {

using gkscript::Call;
using gkscript::Table;

// N, then an array of at least 2 N coordinates.
inline std::vector<std::int32_t> vertices(Call& c, int& n) {
  n = c.integer();
  std::vector<std::int32_t> v = c.ints();
  if (n < 0) throw std::runtime_error("a negative vertex count");
  if (v.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("fewer vertices than N");
  v.resize(2 * static_cast<std::size_t>(n));
  return v;
}

// A number as a whole one, kept inside the range of 64-bit integers.
inline long long whole(double v) { return static_cast<long long>(std::clamp(v, -9.2e18, 9.2e18)); }

// The first COUNT values of an array, which must hold as many.
template <class T>
std::vector<T> take(const std::vector<double>& a, long count, const char* what) {
  if (count < 0) throw std::runtime_error(std::string("a negative count of ") + what);
  if (a.size() < static_cast<std::size_t>(count))
    throw std::runtime_error(std::string("fewer ") + what + " than given");
  std::vector<T> out;
  out.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) out.push_back(static_cast<T>(whole(a[static_cast<std::size_t>(i)])));
  return out;
}
// The next input, an array of at least COUNT values, kept to COUNT.
template <class T>
std::vector<T> counted(Call& c, long count, const char* what) {
  return take<T>(c.array(), count, what);
}
// All values of the next array.
template <class T>
std::vector<T> all_of(Call& c, const char* what) {
  const std::vector<double> a = c.array();
  return take<T>(a, static_cast<long>(a.size()), what);
}

// A text and its length, no longer than the text.
inline std::string sized_text(Call& c) {
  std::string t = c.text();
  const int n = c.integer();
  if (n < 0 || static_cast<std::size_t>(n) > t.size()) throw std::runtime_error("a length beyond the text");
  t.resize(static_cast<std::size_t>(n));
  return t;
}

// Bit rows of a W x H tile, rows padded to 4 bytes.
inline std::vector<std::uint8_t> tile_rows(Call& c, int w, int h) {
  const long per = w > 0 ? (w + 31L) / 32 * 4 : 0;
  return counted<std::uint8_t>(c, h > 0 ? per * h : 0, "tile bytes");
}

inline std::vector<std::uint32_t> pixels(Call& c, int columns, int rows) {
  return counted<std::uint32_t>(c, columns > 0 && rows > 0 ? static_cast<long>(columns) * rows : 0, "pixels");
}

template <class F>
gkscript::Routine none(F f) {
  return [f](Call&) { f(); };
}
template <class F>
gkscript::Routine one_int(F f) {
  return [f](Call& c) { f(c.integer()); };
}
template <class F>
gkscript::Routine colour_of(F f) {
  return [f](Call& c) { f(c.colour()); };
}
template <class F>
gkscript::Routine polyline(F f) {
  return [f](Call& c) {
    int n = 0;
    const auto v = vertices(c, n);
    f(n, v);
  };
}
template <class F>
gkscript::Routine tile_load(F f) {
  return [f](Call& c) {
    const int tile = c.integer(), w = c.integer(), h = c.integer();
    f(tile, w, h, tile_rows(c, w, h));
  };
}
template <class F>
gkscript::Routine tile_select(F f) {
  return [f](Call& c) {
    const int tile = c.integer(), w = c.integer(), h = c.integer();
    const vp::Colour line = c.colour(), fill = c.colour();
    f(tile, w, h, line, fill);
  };
}
template <class F>
gkscript::Routine begin(F f) {
  return [f](Call& c) {
    vp::DeviceValues v{};
    f(v);
    c.out_array(std::vector<float>(v.begin(), v.end()));
  };
}
const Table& option_routines();
const Table& driver_routines();
const Table& kit_routines();

}  // namespace vokdev::hc_script
