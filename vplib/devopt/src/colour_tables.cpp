// Hardcopy colour tables: the calibration curves that bend C, M, Y and K
// before printing, the CGM pen table, colour words to RGB, and the
// by-reference forms of the colour-file routines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vplib/clrsys.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/symbols/colour.hpp"

namespace vp {
namespace {

constexpr std::size_t kMaxPoints = 100;

std::array<std::vector<CurvePoint>, 4>& curves() {
  static std::array<std::vector<CurvePoint>, 4> c;
  return c;
}

struct Pen {
  bool defined = false, sent = false;
  int r = 0, g = 0, b = 0;
};

std::vector<Pen>& pens(int table) {
  static std::vector<Pen> t[2] = {std::vector<Pen>(kPenCount), std::vector<Pen>(kPenCount)};
  return t[table];
}

float clamp100(double v) {
  if (!(v == v)) return 0.0f;
  return static_cast<float>(std::clamp(v, 0.0, 100.0));
}

int trunc_int(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

int define_in(std::vector<Pen>& t, int kind, int pen, float a, float b, float c) {
  if (pen < 0 || pen >= kPenCount) return 1;
  if (a < 0 || b < 0 || c < 0) return 3;
  Pen& p = t[static_cast<std::size_t>(pen)];
  if (kind == 0) {
    if (a >= 256 || b >= 256 || c >= 256) return 3;
    p.r = static_cast<int>(a);
    p.g = static_cast<int>(b);
    p.b = static_cast<int>(c);
  } else {
    if (a > 100 || b > 100 || c > 100) return 3;
    p.r = static_cast<int>(255 - a * 2.55);
    p.g = static_cast<int>(255 - b * 2.55);
    p.b = static_cast<int>(255 - c * 2.55);
  }
  p.defined = true;
  return 0;
}

}  // namespace

// ---- calibration ----

void cal_reset() {
  for (auto& c : curves()) c.clear();
}

int cal_read_file(const char* name) {
  const std::string path = vm::base::aname(name ? name : "", -17);
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
  if (!f) return 1;
  char buf[260];
  int section = -1;
  while (std::fgets(buf, 256, f)) {
    const char first = buf[0];
    if (first == '#' || first == ' ' || first == '\n' || first == '\r' || first == '\0') continue;
    int s = -1;
    switch (first) {
      case 'C':
      case 'c': s = 0; break;
      case 'M':
      case 'm': s = 1; break;
      case 'Y':
      case 'y': s = 2; break;
      case 'K':
      case 'k':
      case 'B':
      case 'b': s = 3; break;
      default: break;
    }
    if (s >= 0) {
      section = s;
      curves()[static_cast<std::size_t>(s)].clear();
      continue;
    }
    if (section < 0) continue;
    double x = 0, y = 0;
    if (std::sscanf(buf, "%lf %lf", &x, &y) != 2) continue;
    auto& curve = curves()[static_cast<std::size_t>(section)];
    if (curve.size() >= kMaxPoints) continue;
    const CurvePoint p{clamp100(x), clamp100(y)};
    if (curve.empty() && p.x != 0.0f) curve.push_back({0.0f, 0.0f});
    if (curve.empty() || (p.x > curve.back().x && p.y > curve.back().y)) {
      if (curve.size() < kMaxPoints) curve.push_back(p);
    }
  }
  std::fclose(f);
  return 0;
}

float cal_curve_value(std::span<const CurvePoint> points, float v) {
  v = clamp100(v);
  if (points.size() <= 1) return v;
  if (v == 0.0f) return points.front().y;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].x >= v) {
      if (i == 0) return points[0].y;
      const CurvePoint a = points[i - 1], b = points[i];
      // Points handed in by a caller need not rise.
      if (b.x <= a.x) return b.y;
      return a.y + (v - a.x) * (b.y - a.y) / (b.x - a.x);
    }
  }
  const CurvePoint a = points.back();
  if (a.x >= 100.0f) return a.y;
  return a.y + (v - a.x) * (100.0f - a.y) / (100.0f - a.x);
}

void cal_apply_cmyk(float c, float m, float y, float k, float& co, float& mo, float& yo, float& ko) {
  co = cal_curve_value(curves()[0], c);
  mo = cal_curve_value(curves()[1], m);
  yo = cal_curve_value(curves()[2], y);
  ko = cal_curve_value(curves()[3], k);
}

void CALRDF(vm::CFStr name, int& status) {
  std::string n = name.str();
  if (n.size() > 127) n.resize(127);
  status = cal_read_file(n.c_str());
}
void CALCMY(float c, float m, float y, float k, float& co, float& mo, float& yo, float& ko) {
  cal_apply_cmyk(c, m, y, k, co, mo, yo, ko);
}
void CALCRV(std::span<const CurvePoint> points, int count, float v, float& result) {
  const std::size_t n = static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(points.size())));
  result = cal_curve_value(points.first(n), v);
}

// ---- pens ----

void pen_read_file(vm::CFStr name) {
  for (int t = 0; t < 2; ++t)
    for (auto& p : pens(t)) p.defined = false;
  const std::string path = vm::base::aname(name.str(), -23);
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
  if (!f) return;
  char buf[260];
  while (std::fgets(buf, 256, f)) {
    char key[260], model[260];
    int pen = 0;
    float v[4] = {0, 0, 0, 0};
    const int items = std::sscanf(buf, "%255s %d %255s %f %f %f %f", key, &pen, model, &v[0], &v[1], &v[2], &v[3]);
    if (items < 6) continue;
    if (vm::base::upper(key) != "PEN" || pen < 0 || pen >= kPenCount) continue;
    std::string mdl = vm::base::upper(model);
    if (mdl == "CMYK") {
      if (items < 7) continue;
      v[0] += v[3];
      v[1] += v[3];
      v[2] += v[3];
      mdl = "CMY";
    }
    if (mdl == "CMY") {
      pen_define(1, pen, static_cast<float>(trunc_int(v[0])), static_cast<float>(trunc_int(v[1])),
                 static_cast<float>(trunc_int(v[2])));
    } else if (mdl == "RGB") {
      pen_define(0, pen, static_cast<float>(trunc_int(v[0])), static_cast<float>(trunc_int(v[1])),
                 static_cast<float>(trunc_int(v[2])));
    } else if (mdl == "HLS") {
      float c = 0, m = 0, y = 0;
      HSVCMY(v[0], v[1] / 100.0f, v[2] / 100.0f, c, m, y);
      pen_define(1, pen, static_cast<float>(trunc_int(c * 100)), static_cast<float>(trunc_int(m * 100)),
                 static_cast<float>(trunc_int(y * 100)));
    }
  }
  std::fclose(f);
}

void pen_read_table(const char* name) {
  const std::string n = name ? name : "";
  pen_read_file(vm::CFStr(n));
}

int pen_define(int kind, int pen, float a, float b, float c) { return define_in(pens(0), kind, pen, a, b, c); }

int pen_define_once(int kind, int pen, float a, float b, float c) {
  if (pen < 0 || pen >= kPenCount) return 1;
  if (pens(1)[static_cast<std::size_t>(pen)].defined) return 2;
  Pen& p = pens(1)[static_cast<std::size_t>(pen)];
  const int status = define_in(pens(1), kind, pen, a, b, c);
  if (status == 0) p.sent = false;
  return status;
}

void pen_send(int pen, PenColourFn colour, PenEntryFn entry, void* data) {
  if (pen < 0 || pen >= kPenCount) return;
  Pen& p = pens(1)[static_cast<std::size_t>(pen)];
  if (p.defined && !p.sent) {
    if (colour) colour(pen, p.r, p.g, p.b, data);
    p.sent = true;
  }
  if (entry) entry(pen, data);
}

void pen_send_list(std::span<const int> list, PenColourFn colour, void* data) {
  for (int pen : list) {
    if (pen < 0 || pen >= kPenCount) continue;
    Pen& p = pens(1)[static_cast<std::size_t>(pen)];
    if (!p.defined || p.sent) continue;
    if (colour) colour(pen, p.r, p.g, p.b, data);
    p.sent = true;
  }
}

bool pen_colour(int pen, int& r, int& g, int& b) {
  if (pen < 0 || pen >= kPenCount) return false;
  const Pen& p = pens(0)[static_cast<std::size_t>(pen)];
  if (!p.defined) return false;
  r = p.r;
  g = p.g;
  b = p.b;
  return true;
}

namespace {

void map_colour(int sign, const Colour& in, Colour& out, bool low_pass) {
  const auto v = colour_word_values(in);
  if (v[0] < 0 || sign < 0 || (low_pass && v[0] <= 7)) {
    out = in;
    return;
  }
  std::array<std::int16_t, 6> o{-1, 0, 0, 0, 32000, 0};
  int r = 0, g = 0, b = 0;
  if (pen_colour(v[0], r, g, b)) {
    const auto c = static_cast<std::int16_t>((255 - r) / 255.0 * 32000);
    const auto m = static_cast<std::int16_t>((255 - g) / 255.0 * 32000);
    const auto y = static_cast<std::int16_t>((255 - b) / 255.0 * 32000);
    if (c == m && m == y) o = {-1, 0, 0, 0, c, 0};
    else o = {-1, c, m, y, 0, 0};
  }
  out = colour_word_pack(o);
}

}  // namespace

void pen_map_colour(int sign, const Colour& in, Colour& out) { map_colour(sign, in, out, false); }
void pen_map_colour_low(int sign, const Colour& in, Colour& out) { map_colour(sign, in, out, true); }

int cgm_rgb_of_colour(const Colour& word, int& r, int& g, int& b) {
  float c = 0, m = 0, y = 0, k = 100, tint = 0;
  int status = 0;
  CLRCMYK(word, c, m, y, k, tint, status);
  if (status != 0) {
    c = m = y = 0;
    k = 100;
  }
  if (c == m && m == y) {
    k += c;
    c = m = y = 0;
  }
  float co, mo, yo, ko;
  cal_apply_cmyk(c, m, y, k, co, mo, yo, ko);
  if (ko != 0.0f) {
    co = std::min(100.0f, co + ko);
    mo = std::min(100.0f, mo + ko);
    yo = std::min(100.0f, yo + ko);
  }
  r = static_cast<int>((100 - co) * 2.5501);
  g = static_cast<int>((100 - mo) * 2.5501);
  b = static_cast<int>((100 - yo) * 2.5501);
  return 0;
}

// ---- colour-file forms ----

void CFLCMY(vm::CFStr name, double tint, Colour& word, int& status) {
  status = clrfile_cmyk_by_name(name.str().substr(0, 255).c_str(), tint, word);
}

void CFLNAM(const Colour& word, vm::FStr name, float& tint, int& status) {
  std::string n;
  status = clrfile_color_name(word, n, tint);
  if (status == 0) name.assign(n.substr(0, 255));
}

void CFLSPC(const Colour& word, vm::FStr text, int& status) {
  std::string t;
  status = clrfile_color_spec(word, t);
  text.assign(t.substr(0, 255));
}

void CFLDSC(const Colour& word, vm::FStr text, int& status) {
  std::string t;
  status = clrfile_color_describe(word, t);
  text.assign(t.substr(0, 255));
}

void CFLNRM(vm::CFStr name, vm::FStr out) {
  std::string n;
  clrfile_normalize_name(name.str().substr(0, 255), n);
  out.assign(n);
}

void CFLCHK(int& status) { status = clrfile_check_env(); }

}  // namespace vp
