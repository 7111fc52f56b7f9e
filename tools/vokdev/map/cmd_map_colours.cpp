// The colour routines of map composition that "vokdev map run" scripts
// call: colour words and colour models, the named-colour file, the device
// colour switch and the colour module of device 1041. A colour word is an
// [array] of three integers (or three numbers) and prints as one; colour
// arrays of the image-colour routines are [arrays] too.
#include <cstdint>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/device_colours.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

using gkscript::Call;

void out_word(Call& c, const vp::Colour& w) { c.out_array(std::vector<std::int32_t>(w.begin(), w.end())); }

// Four reals given as one array or four numbers.
void four_reals(Call& c, float (&v)[4]) {
  const std::vector<double> d = c.numbers(4);
  for (int i = 0; i < 4; ++i) v[i] = static_cast<float>(d[static_cast<std::size_t>(i)]);
}

std::vector<std::uint8_t> bytes(Call& c, std::size_t n) {
  std::vector<std::uint8_t> out;
  for (double v : c.array()) out.push_back(static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))));
  if (out.size() < n) throw std::runtime_error("too few colour values");
  return out;
}

// A count and an array of at least that many 32-bit values.
std::vector<std::int32_t> counted(Call& c, int& n) {
  n = c.integer();
  std::vector<std::int32_t> v = c.ints();
  if (n < 0 || v.size() < static_cast<std::size_t>(n)) throw std::runtime_error("too few values for the count");
  return v;
}

}  // namespace

const gkscript::Table& colour_routines() {
  // clang-format off
  static const gkscript::Table table = {
      // colour words
      {"HDWCLR", [](Call& c) {
         vp::Colour w{};
         int st = 0;
         vp::HDWCLR(c.integer(), w, st);
         out_word(c, w);
         c.out(st);
       }},
      {"CLRHDW", [](Call& c) {
         int index = 0, st = 0;
         vp::CLRHDW(c.colour(), index, st);
         c.out(index);
         c.out(st);
       }},
      {"RGBCLR", [](Call& c) {
         const float r = c.real(), g = c.real(), b = c.real(), t = c.real();
         vp::Colour w{};
         int st = 0;
         vp::RGBCLR(r, g, b, t, w, st);
         out_word(c, w);
         c.out(st);
       }},
      {"CMYKCLR", [](Call& c) {
         const float cy = c.real(), m = c.real(), y = c.real(), k = c.real(), t = c.real();
         vp::Colour w{};
         int st = 0;
         vp::CMYKCLR(cy, m, y, k, t, w, st);
         out_word(c, w);
         c.out(st);
       }},
      {"CLRCMYK", [](Call& c) {
         float cy = 0, m = 0, y = 0, k = 0, t = 0;
         int st = 0;
         vp::CLRCMYK(c.colour(), cy, m, y, k, t, st);
         for (float v : {cy, m, y, k, t}) c.out(v);
         c.out(st);
       }},
      {"hlsrgbC", [](Call& c) {
         const double h = c.num(), l = c.num(), s = c.num();
         float r = 0, g = 0, b = 0;
         vp::hlsrgbC(h, l, s, &r, &g, &b);
         for (float v : {r, g, b}) c.out(v);
       }},
      {"rgbhlsC", [](Call& c) {
         const double r = c.num(), g = c.num(), b = c.num();
         float h = 0, l = 0, s = 0;
         vp::rgbhlsC(r, g, b, &h, &l, &s);
         for (float v : {h, l, s}) c.out(v);
       }},
      {"hsvrgbC", [](Call& c) {
         const double h = c.num(), s = c.num(), v = c.num();
         float r = 0, g = 0, b = 0;
         vp::hsvrgbC(h, s, v, &r, &g, &b);
         for (float x : {r, g, b}) c.out(x);
       }},
      {"hsvcmyC", [](Call& c) {
         const double h = c.num(), s = c.num(), v = c.num();
         float cy = 0, m = 0, y = 0;
         vp::hsvcmyC(h, s, v, &cy, &m, &y);
         for (float x : {cy, m, y}) c.out(x);
       }},
      {"rgbhsvC", [](Call& c) {
         const double r = c.num(), g = c.num(), b = c.num();
         float h = 0, s = 0, v = 0;
         vp::rgbhsvC(r, g, b, &h, &s, &v);
         for (float x : {h, s, v}) c.out(x);
       }},
      {"rgbclrC", [](Call& c) {
         const double r = c.num(), g = c.num(), b = c.num();
         const float t = c.real();
         vp::Colour w{};
         int err = 0;
         vp::rgbclrC(r, g, b, t, &w, &err);
         out_word(c, w);
         c.out(err);
       }},
      {"cmyclrC", [](Call& c) {
         const double cy = c.num(), m = c.num(), y = c.num();
         const float t = c.real();
         vp::Colour w{};
         int err = 0;
         vp::cmyclrC(cy, m, y, t, &w, &err);
         out_word(c, w);
         c.out(err);
       }},
      {"clrcmyC", [](Call& c) {
         const vp::Colour w = c.colour();
         float cy = 0, m = 0, y = 0, t = 0;
         int err = 0;
         vp::clrcmyC(&w, &cy, &m, &y, &t, &err);
         for (float v : {cy, m, y, t}) c.out(v);
         c.out(err);
       }},
      {"clrcmykC", [](Call& c) {
         const vp::Colour w = c.colour();
         float cy = 0, m = 0, y = 0, k = 0, t = 0;
         int err = 0;
         vp::clrcmykC(&w, &cy, &m, &y, &k, &t, &err);
         for (float v : {cy, m, y, k, t}) c.out(v);
         c.out(err);
       }},
      {"clrrgbC", [](Call& c) {
         const vp::Colour w = c.colour();
         float r = 0, g = 0, b = 0, t = 0;
         int err = 0;
         vp::clrrgbC(&w, &r, &g, &b, &t, &err);
         for (float v : {r, g, b, t}) c.out(v);
         c.out(err);
       }},
      {"hdwclrC", [](Call& c) {
         vp::Colour w{};
         int err = 0;
         vp::hdwclrC(c.integer(), &w, &err);
         out_word(c, w);
         c.out(err);
       }},
      // the named-colour file
      {"clrfile_cmyk_by_name", [](Call& c) {
         const std::string name = c.text();
         const double tint = c.num();
         vp::Colour w{};
         const int r = vp::clrfile_cmyk_by_name(name.c_str(), tint, w);
         out_word(c, w);
         c.out(r);
       }},
      {"clrfile_color_name", [](Call& c) {
         std::string name;
         float tint = 0;
         const int r = vp::clrfile_color_name(c.colour(), name, tint);
         c.out_text(name);
         c.out(tint);
         c.out(r);
       }},
      {"clrfile_color_spec", [](Call& c) {
         std::string text;
         const int r = vp::clrfile_color_spec(c.colour(), text);
         c.out_text(text);
         c.out(r);
       }},
      {"clrfile_color_describe", [](Call& c) {
         std::string text;
         const int r = vp::clrfile_color_describe(c.colour(), text);
         c.out_text(text);
         c.out(r);
       }},
      {"clrfile_check_env", [](Call& c) { c.out(vp::clrfile_check_env()); }},
      {"clrfile_open", [](Call& c) { c.out(vp::clrfile_open() ? 1 : 0); }},
      {"clrfile_parse_line", [](Call& c) {
         float v[4] = {};
         std::string name;
         const int r = vp::clrfile_parse_line(c.text(), v, name);
         c.out_array(std::vector<float>(v, v + 4));
         c.out_text(name);
         c.out(r);
       }},
      {"clrfile_names_equal", [](Call& c) { const std::string a = c.text(); c.out(vp::clrfile_names_equal(a, c.text())); }},
      {"clrfile_normalize_name", [](Call& c) {
         std::string out;
         const int r = vp::clrfile_normalize_name(c.text(), out);
         c.out_text(out);
         c.out(r);
       }},
      {"clrfile_name_by_cmyk", [](Call& c) {
         float v[4];
         four_reals(c, v);
         std::string name;
         const int r = vp::clrfile_name_by_cmyk(v, name);
         c.out_text(name);
         c.out(r);
       }},
      // the device colour switch
      {"device_colors_ready", [](Call& c) { c.out(mc::device_colors_ready()); }},
      {"set_color_device", [](Call& c) { c.out(mc::set_color_device(c.integer())); }},
      {"get_device_color_model", [](Call& c) {
         int kind = 0, levels = 0, cube = 0, count = 0;
         const int r = mc::get_device_color_model(kind, levels, cube, count);
         for (int v : {kind, levels, cube, count}) c.out(v);
         c.out(r);
       }},
      {"set_image_color_factor", [](Call& c) { const float f = c.real(); c.out(mc::set_image_color_factor(&f)); }},
      {"get_image_color_factor", [](Call& c) {
         float f = 0;
         const int r = mc::get_image_color_factor(&f);
         c.out(f);
         c.out(r);
       }},
      {"allocate_device_image_colors", [](Call& c) {
         const int n = c.integer();
         if (n < 0) throw std::runtime_error("a count of 0 or more was expected");
         const std::size_t k = static_cast<std::size_t>(n);
         const std::vector<std::uint8_t> r = bytes(c, k), g = bytes(c, k), b = bytes(c, k);
         std::vector<std::int32_t> values(k);
         const int rc = mc::allocate_device_image_colors(n, values.data(), r.data(), g.data(), b.data(), c.integer());
         c.out_array(values);
         c.out(rc);
       }},
      {"color1041_model", [](Call& c) {
         int kind = 0, cube = 0, count = 0;
         mc::color1041_model(kind, cube, count);
         for (int v : {kind, cube, count}) c.out(v);
       }},
      {"color1041_image_colors", [](Call& c) {
         const int n = c.integer();
         if (n < 0) throw std::runtime_error("a count of 0 or more was expected");
         const std::size_t k = static_cast<std::size_t>(n);
         const std::vector<std::uint8_t> r = bytes(c, k), g = bytes(c, k), b = bytes(c, k);
         std::vector<std::int32_t> values(k);
         mc::color1041_image_colors(n, values.data(), r.data(), g.data(), b.data());
         c.out_array(values);
       }},
      {"map_device_palette_indices", [](Call& c) {
         int n = 0;
         std::vector<std::int32_t> v = counted(c, n);
         const int rc = mc::map_device_palette_indices(n, v.data());
         c.out_array(v);
         c.out(rc);
       }},
      {"strip_device_color_flags", [](Call& c) {
         int n = 0;
         std::vector<std::int32_t> v = counted(c, n);
         const int rc = mc::strip_device_color_flags(n, v.data());
         c.out_array(v);
         c.out(rc);
       }},
      // the colour module of device 1041
      {"COLOR1041OPEN", [](Call& c) {
         const int mode = c.integer(), colours = c.integer(), cube = c.integer(), free = c.integer();
         int st = 0;
         const int r = mc::COLOR1041OPEN(mode, colours, cube, free, st);
         c.out(st);
         c.out(r);
       }},
      {"COLOR1041DEFINE", [](Call& c) {
         const int n = c.integer();
         c.out(mc::COLOR1041DEFINE(n, c.colour()));
       }},
      {"COLOR1041FIND", [](Call& c) {
         int value = 0;
         const int r = mc::COLOR1041FIND(c.colour(), value);
         c.out(value);
         c.out(r);
       }},
      {"COLOR1041RGB", [](Call& c) {
         float cy = 0, m = 0, y = 0, k = 0;
         const int r = mc::COLOR1041RGB(c.integer(), cy, m, y, k);
         for (float v : {cy, m, y, k}) c.out(v);
         c.out(r);
       }},
      {"COLOR1041DISABLE", [](Call& c) {
         int st = 0;
         const int r = mc::COLOR1041DISABLE(st);
         c.out(st);
         c.out(r);
       }},
  };
  // clang-format on
  return table;
}
