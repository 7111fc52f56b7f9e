// Reading POLYGON and MULTIPOLYGON text and writing pieces back as text.
#include "polydice/wkt.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "polydice/polydice.hpp"
#include "vmbase/text.hpp"

namespace vp {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}

  void blanks() {
    while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
  }
  bool take(char c) {
    blanks();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::string word() {
    blanks();
    const std::size_t b = i_;
    while (i_ < t_.size() && std::isalpha(static_cast<unsigned char>(t_[i_]))) ++i_;
    return vm::base::upper(std::string(t_.substr(b, i_ - b)));
  }
  bool number(double& v) {
    blanks();
    const std::size_t b = i_;
    while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '+' ||
                              t_[i_] == '.' || t_[i_] == 'e' || t_[i_] == 'E'))
      ++i_;
    if (b == i_) return false;
    const std::string s(t_.substr(b, i_ - b));
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v);
  }
  bool at_end() {
    blanks();
    return i_ >= t_.size();
  }
  // "EMPTY" when it follows.
  bool empty_word() {
    blanks();
    const std::size_t keep = i_;
    if (word() == "EMPTY") return true;
    i_ = keep;
    return false;
  }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
};

bool ring(Reader& r, WktRing& out, std::string& error) {
  if (!r.take('(')) return error = "'(' expected before a ring", false;
  do {
    double x = 0, y = 0;
    if (!r.number(x) || !r.number(y)) return error = "a coordinate pair expected", false;
    double z = 0;
    r.number(z);  // a third coordinate is read and left out
    out.push_back(x);
    out.push_back(y);
  } while (r.take(','));
  if (!r.take(')')) return error = "')' expected after a ring", false;
  if (out.size() < 8) return error = "a ring needs four points", false;
  return true;
}

bool polygon(Reader& r, WktPolygon& out, std::string& error) {
  if (r.empty_word()) return true;
  if (!r.take('(')) return error = "'(' expected before a polygon", false;
  do {
    WktRing g;
    if (!ring(r, g, error)) return false;
    out.push_back(std::move(g));
  } while (r.take(','));
  if (!r.take(')')) return error = "')' expected after a polygon", false;
  return true;
}

}  // namespace

bool wkt_read(std::string_view text, WktPolygons& out, std::string& error) {
  out.clear();
  Reader r(text);
  const std::string kind = r.word();
  if (kind == "POLYGON") {
    WktPolygon p;
    if (!polygon(r, p, error)) return false;
    if (!p.empty()) out.push_back(std::move(p));
  } else if (kind == "MULTIPOLYGON") {
    if (!r.empty_word()) {
      if (!r.take('(')) return error = "'(' expected after MULTIPOLYGON", false;
      do {
        WktPolygon p;
        if (!polygon(r, p, error)) return false;
        if (!p.empty()) out.push_back(std::move(p));
      } while (r.take(','));
      if (!r.take(')')) return error = "')' expected at the end", false;
    }
  } else {
    error = "POLYGON or MULTIPOLYGON expected";
    return false;
  }
  if (!r.at_end()) return error = "text after the polygon", false;
  return true;
}

int wkt_stream(const WktPolygons& polygons) {
  int first = 0;
  int st = 0;
  polydice_begin(st);
  if (st != 0) return st;
  for (const WktPolygon& p : polygons)
    for (const WktRing& g : p) {
      for (std::size_t i = 0; i + 1 < g.size(); i += 2) {
        polydice_addpt(static_cast<float>(g[i]), static_cast<float>(g[i + 1]), st);
        if (st != 0 && first == 0) first = st;
      }
      polydice_close(st);
      if (st != 0 && first == 0) first = st;
    }
  return first;
}

std::string wkt_number(double v) {
  char buf[40];
  const float f = static_cast<float>(v);
  if (static_cast<double>(f) == v) {
    for (int digits = 6; digits <= 9; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, v + 0.0);
      if (std::strtof(buf, nullptr) == f) return buf;
    }
  }
  std::snprintf(buf, sizeof buf, "%.17g", v + 0.0);
  return buf;
}

std::string wkt_from_rings(std::span<const float> x, std::span<const float> y) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return "POLYGON EMPTY";
  auto same = [&](std::size_t i, std::size_t j) { return x[i] == x[j] && y[i] == y[j]; };
  // The first ring ends where the list comes back to its first point; each
  // later ring ends where it comes back to its own first point, and the
  // return to the list's first point after it is the link, not drawn.
  std::vector<std::vector<std::size_t>> rings;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    const bool first = rings.empty();
    std::vector<std::size_t> g{start};
    std::size_t j = start + 1;
    for (; j < n; ++j) {
      g.push_back(j);
      if (j >= start + 3 && same(j, start)) break;
      if (!first && same(j, 0) && !same(start, 0)) break;  // an unclosed ring ended by the link
    }
    const bool linked = !first && same(g.back(), 0) && !same(start, 0);
    rings.push_back(std::move(g));
    i = j + 1;
    if (!first && !linked && i < n && same(i, 0)) ++i;  // the link
  }
  std::string out = "POLYGON (";
  bool any = false;
  for (const auto& g : rings) {
    if (g.size() < 3) continue;
    std::size_t distinct = 1;
    for (std::size_t k = 1; k < g.size(); ++k) distinct += same(g[k], g[k - 1]) ? 0 : 1;
    if (distinct < 3) continue;
    out += any ? ", (" : "(";
    any = true;
    for (std::size_t k = 0; k < g.size(); ++k) out += (k ? ", " : "") + wkt_number(x[g[k]]) + ' ' + wkt_number(y[g[k]]);
    if (x[g.back()] != x[g.front()] || y[g.back()] != y[g.front()])
      out += ", " + wkt_number(x[g.front()]) + ' ' + wkt_number(y[g.front()]);
    out += ')';
  }
  if (!any) return "POLYGON EMPTY";
  out += ')';
  return out;
}

}  // namespace vp
