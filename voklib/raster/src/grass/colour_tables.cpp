// GRASS colour tables: the rule format (first line "%", colour rules over
// category ranges, a shift, an inversion and a modular rule set) and the
// older list format (one colour per line), lookup through tables built from
// the rules, and writing in either format.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support_files.hpp"
#include "vmbase/baseops.hpp"
#include "voklib/grass.hpp"

namespace vok {

using grass_files::File;
using grass_files::open_support;
using grass_files::read_line;

namespace {

int clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

void grass_colr_free_lookup(GrassColorSet& s) {
  s.red.clear();
  s.green.clear();
  s.blue.clear();
  s.set.clear();
  s.red.shrink_to_fit();
  s.green.shrink_to_fit();
  s.blue.shrink_to_fit();
  s.set.shrink_to_fit();
  s.nalloc = 0;
  s.active = false;
}

void grass_colr_free_rules(GrassColorSet& s) {
  s.rules.clear();
  s.by_low.clear();
}

namespace {

void init_set(GrassColorSet& s) {
  grass_colr_free_lookup(s);
  grass_colr_free_rules(s);
  s.null_set = false;
  s.null_red = s.null_green = s.null_blue = 0;
  s.min = 0;
  s.max = -1;
}

void resize_lookup(GrassColorSet& s, std::size_t n) {
  s.red.resize(n, 255);
  s.green.resize(n, 255);
  s.blue.resize(n, 255);
  s.set.resize(n, 0);
}

// "%ld:%d:%d:%d", or "%ld:%d" for grey; false for any other count.
bool scan_end(const std::string& word, long& cat, int& r, int& g, int& b) {
  const int n = std::sscanf(word.c_str(), "%ld:%d:%d:%d", &cat, &r, &g, &b);
  if (n == 2) g = b = r;
  return n == 2 || n == 4;
}

std::int32_t to_cat(long v) { return static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX)); }

// Brings v into lo..hi by whole periods of hi - lo + 1.
std::int32_t wrap(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  const std::int64_t period = hi - lo + 1;
  std::int64_t r = (v - lo) % period;
  if (r < 0) r += period;
  return static_cast<std::int32_t>(r + lo);
}

}  // namespace

void grass_colr_lookup_pass(std::span<const std::int32_t> values, std::span<unsigned char> red,
                            std::span<unsigned char> green, std::span<unsigned char> blue, std::span<unsigned char> set,
                            const GrassColors& c, const GrassColorSet& s, bool modular, bool rules_only) {
  const std::int64_t period = std::int64_t{s.max} - s.min + 1;
  if (modular && period <= 0) return;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (set[i] == 1) continue;
    std::int64_t v = values[i];
    if (!rules_only) {
      if (c.shift != 0 && v != 0 && v >= c.cmin && v <= c.cmax) v = wrap(v + c.shift, c.cmin, c.cmax);
      if (c.invert && v != 0) v = std::int64_t{c.cmin} + c.cmax - v;
      if (modular && v != 0) v = wrap(v, s.min, s.max);
    }
    int r = 255, g = 255, b = 255;
    bool found = false;
    if (s.active && v != 0 && v >= s.min && v <= s.max) {
      const auto k = static_cast<std::size_t>(v - s.min);
      if (k < s.set.size() && s.set[k]) {
        r = s.red[k];
        g = s.green[k];
        b = s.blue[k];
        found = true;
      }
    } else if (s.active && v == 0 && s.null_set) {
      r = s.null_red;
      g = s.null_green;
      b = s.null_blue;
      found = true;
    }
    if (!found) {
      for (const auto& rule : s.rules) {
        if (rule.low <= v && v <= rule.high) {
          grass_colr_interpolate(rule, static_cast<std::int32_t>(v), r, g, b);
          found = true;
          break;
        }
      }
    }
    red[i] = static_cast<unsigned char>(found ? r : 255);
    green[i] = static_cast<unsigned char>(found ? g : 255);
    blue[i] = static_cast<unsigned char>(found ? b : 255);
    set[i] = found ? 1 : 0;
  }
}

namespace {

void organize_set(GrassColors& c, GrassColorSet& s) {
  const std::int64_t n = std::int64_t{s.max} - s.min + 1;
  if (s.active || n < 1 || n > 2047) return;
  const auto count = static_cast<std::size_t>(n);
  std::vector<std::int32_t> cats(count);
  for (std::size_t i = 0; i < count; ++i) cats[i] = s.min + static_cast<std::int32_t>(i);
  s.nalloc = count;
  s.red.assign(count, 0);
  s.green.assign(count, 0);
  s.blue.assign(count, 0);
  s.set.assign(count, 0);
  grass_colr_lookup_pass(cats, s.red, s.green, s.blue, s.set, c, s, false, true);
  const std::int32_t zero[1] = {0};
  unsigned char r[1], g[1], b[1], f[1] = {0};
  grass_colr_lookup_pass(zero, r, g, b, f, c, s, false, true);
  if (f[0]) {
    s.null_red = r[0];
    s.null_green = g[0];
    s.null_blue = b[0];
    s.null_set = true;
  }
  s.active = true;
}

// Shifts add up in 32 bits, wrapping around as the sum of two words does.
void add_shift(GrassColors& c, int n) {
  c.shift = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.shift) + static_cast<std::uint32_t>(n));
}

}  // namespace

int grass_colr_read_new(std::FILE* f, GrassColors& c) {
  std::string line;
  read_line(f, line, 1024);
  long a = 0, b = 0;
  if (line.size() > 1 && std::sscanf(line.c_str() + 1, "%ld %ld", &a, &b) == 2) {
    c.cmin = to_cat(std::min(a, b));
    c.cmax = to_cat(std::max(a, b));
  }
  GrassColorSet* current = &c.fixed;
  while (read_line(f, line, 1024)) {
    std::string w1(line.size() + 1, '\0'), w2(line.size() + 1, '\0');
    const int words = std::sscanf(line.c_str(), "%s %s", w1.data(), w2.data());
    if (words < 1) continue;
    w1.resize(std::char_traits<char>::length(w1.c_str()));
    w2.resize(words == 2 ? std::char_traits<char>::length(w2.c_str()) : 0);
    int n = 0;
    if (std::sscanf(w1.c_str(), "shift:%d", &n) == 1) {
      add_shift(c, n);
      continue;
    }
    if (w1 == "shift:") {
      if (words == 2 && std::sscanf(w2.c_str(), "%d", &n) == 1) add_shift(c, n);
      continue;
    }
    if (w1 == "invert") {
      c.invert = !c.invert;
      continue;
    }
    if (w1 == "%%") {
      current = current == &c.fixed ? &c.modular : &c.fixed;
      continue;
    }
    long cat1 = 0, cat2 = 0;
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    if (!scan_end(w1, cat1, r1, g1, b1)) continue;
    if (words == 2) {
      if (!scan_end(w2, cat2, r2, g2, b2)) continue;
    } else {
      cat2 = cat1;
      r2 = r1;
      g2 = g1;
      b2 = b1;
    }
    grass_colr_add_rule(to_cat(cat1), r1, g1, b1, to_cat(cat2), r2, g2, b2, *current, 0, c.cmin, c.cmax);
  }
  return 1;
}

int grass_colr_read_old(std::FILE* f, GrassColors& c) {
  std::string line;
  if (!read_line(f, line, 256)) return -1;
  long num = 0;
  const bool numbered = !line.empty() && line[0] == '#';
  if (numbered && std::sscanf(line.c_str() + 1, "%ld", &num) != 1) return -1;
  // Categories are 32-bit: a first category beyond them is a damaged file.
  if (num < INT32_MIN || num > INT32_MAX) return -1;
  bool zero_next = numbered;
  c.cmin = to_cat(num);
  while (read_line(f, line, 256)) {
    int r = 0, g = 0, b = 0;
    if (numbered) {
      const int n = std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b);
      if (n == 1) g = b = r;
      else if (n == 2) b = g;
      else if (n != 3) return -1;
    } else {
      float fr = 0, fg = 0, fb = 0;
      if (std::sscanf(line.c_str(), "%f %f %f", &fr, &fg, &fb) != 3) return -1;
      // A value that is no number at all is a damaged file; the others go in
      // clamped (a value past the integers cannot be converted).
      if (!std::isfinite(fr) || !std::isfinite(fg) || !std::isfinite(fb)) return -1;
      auto scaled = [](float v) { return static_cast<int>(std::clamp(double(v) * 256, -1.0, 256.0)); };
      r = scaled(fr);
      g = scaled(fg);
      b = scaled(fb);
    }
    if (zero_next) {
      grass_colr_insert(c.fixed, 0, r, g, b);
      zero_next = false;
      continue;
    }
    // A category past the 32-bit range or a table past its bound is a
    // damaged file.
    if (num > INT32_MAX || (c.fixed.active && num - c.fixed.min >= static_cast<long>(kGrassMaxLookup))) return -1;
    grass_colr_insert(c.fixed, to_cat(num), r, g, b);
    ++num;
  }
  c.cmax = to_cat(num - 1);
  return 0;
}

namespace {

void write_rule(std::FILE* o, const GrassColorRule& r) {
  std::fprintf(o, "%ld:%d", static_cast<long>(r.low), r.low_red);
  if (r.low_green != r.low_red || r.low_blue != r.low_red) std::fprintf(o, ":%d:%d", r.low_green, r.low_blue);
  if (r.high != r.low) {
    std::fprintf(o, " %ld:%d", static_cast<long>(r.high), r.high_red);
    if (r.high_green != r.high_red || r.high_blue != r.high_red) std::fprintf(o, ":%d:%d", r.high_green, r.high_blue);
  }
  std::fputc('\n', o);
}

}  // namespace

void grass_colr_write_rules(std::FILE* o, const GrassColorSet& s) {
  for (auto it = s.rules.rbegin(); it != s.rules.rend(); ++it) write_rule(o, *it);
}

void grass_colr_write_new(std::FILE* o, const GrassColors& c) {
  std::fprintf(o, "%% %ld %ld\n", static_cast<long>(c.cmin), static_cast<long>(c.cmax));
  if (c.shift != 0) std::fprintf(o, "shift:%d\n", c.shift);
  if (c.invert) std::fprintf(o, "invert\n");
  if (!c.modular.rules.empty()) {
    std::fprintf(o, "%%%%\n");
    grass_colr_write_rules(o, c.modular);
    std::fprintf(o, "%%%%\n");
  }
  grass_colr_write_rules(o, c.fixed);
}

namespace {

void write_colour(std::FILE* o, int r, int g, int b) {
  std::fprintf(o, "%d", r);
  if (g != r || b != r) std::fprintf(o, " %d %d", g, b);
  std::fputc('\n', o);
}

}  // namespace

void grass_colr_write_old(std::FILE* o, GrassColors& c) {
  std::fprintf(o, "#%ld first color\n", static_cast<long>(c.cmin));
  const std::int32_t zero[1] = {0};
  unsigned char r[1], g[1], b[1], f[1];
  grass_colr_build(zero, r, g, b, f, c);
  std::fprintf(o, "%d %d %d\n", r[0], g[0], b[0]);
  // Looked up a block at a time.
  constexpr std::int64_t kBlock = 1024;
  std::vector<std::int32_t> cats;
  std::vector<unsigned char> rr, gg, bb, ff;
  for (std::int64_t from = c.cmin; from <= c.cmax; from += kBlock) {
    const std::int64_t to = std::min<std::int64_t>(c.cmax, from + kBlock - 1);
    const auto n = static_cast<std::size_t>(to - from + 1);
    cats.resize(n);
    rr.resize(n);
    gg.resize(n);
    bb.resize(n);
    ff.resize(n);
    for (std::size_t i = 0; i < n; ++i) cats[i] = static_cast<std::int32_t>(from + static_cast<std::int64_t>(i));
    grass_colr_build(cats, rr, gg, bb, ff, c);
    for (std::size_t i = 0; i < n; ++i) write_colour(o, rr[i], gg[i], bb[i]);
  }
}

void grass_colr_write_old_lookup(std::FILE* o, const GrassColors& c) {
  const GrassColorSet& s = c.fixed;
  std::fprintf(o, "#%ld first color\n", static_cast<long>(s.min));
  std::fprintf(o, "%d %d %d\n", s.null_red, s.null_green, s.null_blue);
  for (std::size_t i = 0; s.active && i < s.red.size() && i < static_cast<std::size_t>(std::int64_t{s.max} - s.min + 1);
       ++i)
    write_colour(o, s.red[i], s.green[i], s.blue[i]);
}

void grass_colr_init(GrassColors& c) {
  c.version = 0;
  c.shift = 0;
  c.invert = false;
  init_set(c.fixed);
  init_set(c.modular);
  c.cmin = 0;
  c.cmax = -1;
  c.organizing = false;
}

void grass_colr_free(GrassColors& c) { grass_colr_init(c); }

void grass_colr_interpolate(const GrassColorRule& rule, std::int32_t category, int& r, int& g, int& b) {
  if (rule.low == rule.high) {
    r = rule.low_red;
    g = rule.low_green;
    b = rule.low_blue;
    return;
  }
  const std::int64_t d = std::int64_t{category} - rule.low, span = std::int64_t{rule.high} - rule.low;
  auto at = [&](int lo, int hi) { return static_cast<int>(d * (hi - lo) / span + lo); };
  r = at(rule.low_red, rule.high_red);
  g = at(rule.low_green, rule.high_green);
  b = at(rule.low_blue, rule.high_blue);
}

void grass_colr_insert(GrassColorSet& s, std::int32_t c, int r, int g, int b) {
  r = clamp255(r);
  g = clamp255(g);
  b = clamp255(b);
  if (c == 0) {
    s.null_red = static_cast<unsigned char>(r);
    s.null_green = static_cast<unsigned char>(g);
    s.null_blue = static_cast<unsigned char>(b);
    s.null_set = true;
    return;
  }
  if (!s.active) {
    s.active = true;
    s.nalloc = 256;
    s.red.assign(256, 255);
    s.green.assign(256, 255);
    s.blue.assign(256, 255);
    s.set.assign(256, 0);
    s.min = s.max = c;
  } else if (c > s.max) {
    const auto need = static_cast<std::size_t>(std::int64_t{c} - s.min + 1);
    if (need > kGrassMaxLookup) return;
    if (need > s.nalloc) s.nalloc = (need + 255) / 256 * 256;
    resize_lookup(s, need);
    s.max = c;
  } else if (c < s.min) {
    const auto move = static_cast<std::size_t>(std::int64_t{s.min} - c);
    const std::size_t used = static_cast<std::size_t>(std::int64_t{s.max} - s.min + 1);
    if (used + move > kGrassMaxLookup) return;
    auto grow = [&](std::vector<unsigned char>& v, unsigned char fill) {
      v.resize(used);
      v.insert(v.begin(), move, fill);
    };
    grow(s.red, 255);
    grow(s.green, 255);
    grow(s.blue, 255);
    grow(s.set, 0);
    s.nalloc = std::max(s.nalloc, (used + move + 255) / 256 * 256);
    s.min = c;
  }
  const auto k = static_cast<std::size_t>(std::int64_t{c} - s.min);
  if (k >= s.set.size()) resize_lookup(s, k + 1);
  s.red[k] = static_cast<unsigned char>(r);
  s.green[k] = static_cast<unsigned char>(g);
  s.blue[k] = static_cast<unsigned char>(b);
  s.set[k] = 1;
}

void grass_colr_add_rule(std::int32_t cat1, int r1, int g1, int b1, std::int32_t cat2, int r2, int g2, int b2,
                         GrassColorSet& s, int version, std::int32_t& cmin, std::int32_t& cmax) {
  r1 = clamp255(r1), g1 = clamp255(g1), b1 = clamp255(b1);
  r2 = clamp255(r2), g2 = clamp255(g2), b2 = clamp255(b2);
  GrassColorRule rule;
  auto put = [](std::int32_t& cat, unsigned char& r, unsigned char& g, unsigned char& b, std::int32_t c, int rr, int gg,
                int bb) {
    cat = c;
    r = static_cast<unsigned char>(rr);
    g = static_cast<unsigned char>(gg);
    b = static_cast<unsigned char>(bb);
  };
  if (cat1 == cat2) {
    put(rule.low, rule.low_red, rule.low_green, rule.low_blue, cat1, (r1 + r2) / 2, (g1 + g2) / 2, (b1 + b2) / 2);
    put(rule.high, rule.high_red, rule.high_green, rule.high_blue, cat1, (r1 + r2) / 2, (g1 + g2) / 2, (b1 + b2) / 2);
  } else if (cat1 < cat2) {
    put(rule.low, rule.low_red, rule.low_green, rule.low_blue, cat1, r1, g1, b1);
    put(rule.high, rule.high_red, rule.high_green, rule.high_blue, cat2, r2, g2, b2);
  } else {
    put(rule.low, rule.low_red, rule.low_green, rule.low_blue, cat2, r2, g2, b2);
    put(rule.high, rule.high_red, rule.high_green, rule.high_blue, cat1, r1, g1, b1);
  }
  const std::int32_t lo = rule.low == 0 ? 1 : rule.low;
  const std::int32_t hi = rule.high == 0 ? -1 : rule.high;
  if (hi >= lo) {
    if (s.max < s.min) {
      s.min = lo;
      s.max = hi;
    } else {
      s.min = std::min(s.min, lo);
      s.max = std::max(s.max, hi);
    }
  }
  if (s.max >= s.min) {
    if (cmax < cmin) {
      cmin = s.min;
      cmax = s.max;
    } else {
      cmin = std::min(cmin, s.min);
      cmax = std::max(cmax, s.max);
    }
  }
  if (version < 0) {
    int r, g, b;
    if (rule.low == 0 || rule.high == 0) {
      grass_colr_interpolate(rule, 0, r, g, b);
      grass_colr_insert(s, 0, r, g, b);
    }
    // A span past the table's bound is not filled.
    if (hi >= lo && static_cast<std::size_t>(std::int64_t{hi} - lo) < kGrassMaxLookup) {
      for (std::int64_t c = lo; c <= hi; ++c) {
        grass_colr_interpolate(rule, static_cast<std::int32_t>(c), r, g, b);
        grass_colr_insert(s, static_cast<std::int32_t>(c), r, g, b);
      }
    }
    return;
  }
  // Older rules lying wholly inside lo..hi give way to the new one.
  for (auto it = s.by_low.lower_bound(lo); it != s.by_low.end() && it->first <= hi;) {
    if (it->second->high <= hi) {
      s.rules.erase(it->second);
      it = s.by_low.erase(it);
    } else {
      ++it;
    }
  }
  s.rules.push_front(rule);
  s.by_low.emplace(rule.low, s.rules.begin());
  grass_colr_free_lookup(s);
}

void grass_colr_organize(GrassColors& c) {
  if (c.organizing) return;
  c.organizing = true;
  organize_set(c, c.fixed);
  organize_set(c, c.modular);
  c.organizing = false;
}

void grass_colr_build(std::span<const std::int32_t> values, std::span<unsigned char> red,
                      std::span<unsigned char> green, std::span<unsigned char> blue, std::span<unsigned char> set,
                      GrassColors& c) {
  const std::size_t n = std::min({values.size(), red.size(), green.size(), blue.size(), set.size()});
  values = values.first(n);
  grass_colr_organize(c);
  std::fill(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(n), 0);
  grass_colr_lookup_pass(values, red, green, blue, set, c, c.fixed, false, false);
  grass_colr_lookup_pass(values, red, green, blue, set, c, c.modular, true, false);
}

int grass_colr_read_file(std::string_view element, std::string_view name, std::string_view mapset, GrassColors& c) {
  File f = open_support(element, name, mapset, "r");
  if (!f) return -2;
  std::string first;
  if (!read_line(f.get(), first, 1024)) return -1;
  std::rewind(f.get());
  grass_strip(first);
  if (!first.empty() && first[0] == '%') {
    c.version = 0;
    return grass_colr_read_new(f.get(), c);
  }
  c.version = -1;
  return grass_colr_read_old(f.get(), c);
}

int grass_read_colr(std::string_view name, std::string_view mapset, GrassColors& c) {
  grass_colr_init(c);
  const std::string element = "colr2/" + std::string(mapset);
  int st = grass_colr_read_file(element, name, mapset, c);
  if (st >= 0) return 1;
  grass_colr_init(c);
  st = grass_colr_read_file("colr", name, mapset, c);
  if (st == -2) return 0;
  return st >= 0 ? 1 : -1;
}

int grass_colr_write(std::string_view name, std::string_view mapset, std::span<const unsigned char> red,
                     std::span<const unsigned char> green, std::span<const unsigned char> blue, std::int32_t min,
                     std::int32_t max) {
  const std::int64_t n = std::int64_t{max} - min + 1;
  const auto need = static_cast<std::size_t>(std::max<std::int64_t>(n, 0) + 1);
  if (n < 1 || red.size() < need || green.size() < need || blue.size() < need) return -1;
  GrassColors c;
  grass_colr_init(c);
  std::int32_t start = min;
  if (min != 0) {
    grass_colr_add_rule(0, 170, 170, 170, 0, 170, 170, 170, c.fixed, 0, c.cmin, c.cmax);
  } else {
    grass_colr_add_rule(0, red[1], green[1], blue[1], 0, red[1], green[1], blue[1], c.fixed, 0, c.cmin, c.cmax);
    start = 1;
  }
  for (std::int64_t cat = start; cat <= max; ++cat) {
    const auto k = static_cast<std::size_t>(cat - min + 1);
    const auto ct = static_cast<std::int32_t>(cat);
    grass_colr_add_rule(ct, red[k], green[k], blue[k], ct, red[k], green[k], blue[k], c.fixed, 0, c.cmin, c.cmax);
  }
  File f = open_support("colr", name, mapset, "w");
  if (!f) return -1;
  if (vm::QORA_getenv("FORCE_GRASS3_COLORS")) grass_colr_write_old(f.get(), c);
  else if (c.version < 0) grass_colr_write_old_lookup(f.get(), c);
  else grass_colr_write_new(f.get(), c);
  return std::ferror(f.get()) ? -1 : 1;
}

}  // namespace vok
