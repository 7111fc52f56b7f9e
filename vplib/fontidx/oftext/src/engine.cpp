// The outline text engine: opening and closing, the text state, font sets
// and the font requests handed to the rasterizer, and the metrics and
// positions of the characters of a string.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine_state.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/chars.hpp"

namespace vp {

namespace of_detail {
Engine& engine() {
  static Engine e;
  return e;
}

std::int16_t trunc16(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<std::int16_t>(static_cast<std::int32_t>(v));
}
std::int32_t trunc32(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int cut_count(int count) {
  if (count <= kOfMaxChars) return std::max(count, 0);
  vm::mesintC(count);
  vm::mesintC(kOfMaxChars);
  vm::nonftlC("Text of %1% characters: only the first %2% are drawn");
  return kOfMaxChars;
}
}  // namespace of_detail

using namespace of_detail;

namespace {

constexpr double kPoint = 0.01383;                        // inches per point (1 / 72.3)
constexpr double kDesignFactor = 1.5748121156911865e-06;  // 0.01383 / 8782

// The rasterizer's escapement of a space code, in design units.
int space_escapement(std::int32_t code) {
  switch (code) {
    case 0:
    case 812:
    case 1751: return 2195;
    case 813:
    case 1752: return 4391;
    case 814:
    case 1753:
    case 12288: return 8782;
    default: return -1;
  }
}

// Keeps the output form and puts it back when the scope ends.
struct FormScope {
  int saved;
  explicit FormScope(int form) : saved(engine().form) { engine().form = form; }
  ~FormScope() { engine().form = saved; }
};

// The point size (s) and scale factor of metric requests.
void metric_scale(double hsize, int res, double& s, double& factor) {
  const Engine& e = engine();
  s = hsize / (res * kPoint);
  factor = 1.0;
  if (e.state.point_mode) {
    factor = s / 12.0;
    s = 12.0;
  }
}

fr::OutlineRecord* outline_of(fr::CharImage* image) { return reinterpret_cast<fr::OutlineRecord*>(image); }

}  // namespace

bool of_is_space_code(std::int32_t code) { return code != 0 && space_escapement(code) > 0; }

void of_code_of(std::uint32_t value, std::int32_t& code, int& member) {
  if (engine().state.codeset) {
    code = codeset_font_code(value);
    member = codeset_member(value);
    if (value == 32 && code == 32) code = 1752;
  } else {
    code = static_cast<std::int32_t>(value);
    member = 2;
  }
}

std::string of_replace_text(std::string_view path, std::string_view old_text, std::string_view new_text) {
  std::string out(path);
  if (old_text.empty()) return out;
  const std::size_t at = out.find(old_text);
  if (at != std::string::npos) out.replace(at, old_text.size(), new_text);
  return out;
}

int of_open(int file_limit) {
  Engine& e = engine();
  // The code set ($VMCODESET, else the installation's) and the font index
  // ($VMFONTINDEX, else beside the code set).
  const std::string codeset_path = installed_codeset_path();
  if (codeset_read(codeset_path) != 0) {
    vm::meschrC(codeset_path.c_str());
    vm::nonftlC("Cannot open VMCODESET file %1%");
    return 1;
  }
  const std::string index_path = installed_fontindex_path();
  if (fontidx_read(index_path) != 0) {
    vm::meschrC(index_path.c_str());
    vm::nonftlC("Cannot open VMFONTINDEX file %1%");
    return 2;
  }
  // The typeface table of the INTELLIFONT fonts becomes the rasterizer's
  // directory; a table without entries leaves it to read its own file.
  std::size_t size = 0;
  e.typefaces = fontidx_build_typeface_table(size);
  const bool has_entries = size >= 4 && e.typefaces.size() >= 4 &&
                           (e.typefaces[0] | e.typefaces[1] << 8 | e.typefaces[2] << 16 | e.typefaces[3] << 24) != 0;
  fr::fr_set_preloaded_directory(has_entries ? std::span<const std::uint8_t>(e.typefaces.data(), size)
                                             : std::span<const std::uint8_t>());
  fr::RasterConfig config;
  config.bitmap_unit = 2;
  config.file_limit = static_cast<std::uint16_t>(std::clamp(file_limit, 1, 65535));
  config.directory_dir = ".";
  config.font_dir = ".";
  config.size_threshold = 0;
  if (e.open) {
    fr::fri_exit();
    e.open = false;
  }
  if (fr::fri_init() != 0) return 3;
  if (fr::fri_configure(config) != 0) return 4;
  if (fr::fri_enter() != 0) return 5;
  e.form = 0;
  e.open = true;
  return 0;
}

int of_close() {
  Engine& e = engine();
  if (e.open) fr::fri_exit();
  e.open = false;
  return 0;
}

bool of_is_open() { return engine().open; }

void of_set_resolution(int x, int y) {
  engine().xres = x;
  engine().yres = y;
}
void of_resolution(int& x, int& y) {
  x = engine().xres;
  y = engine().yres;
}
void of_get_state(OutlineTextState& state) { state = engine().state; }
void of_put_state(const OutlineTextState& state) { engine().state = state; }
void of_set_output_form(int form) { engine().form = form; }
int of_output_form() { return engine().form; }
int of_member_kind() { return engine().member_kind; }

int of_select_fontset(std::string_view name) {
  const std::string n(name);
  return fontidx_select_fontset(1, std::span<const std::string>(&n, 1));
}

int of_select_fonts(std::span<const std::string> names) {
  int count = 0;
  while (count < static_cast<int>(std::min<std::size_t>(names.size(), kFontSetMembers)) &&
         !names[static_cast<std::size_t>(count)].empty())
    ++count;
  return fontidx_select_fontset(count, names);
}

int of_name_usable(std::string_view given) {
  // Names are looked up as the index keeps them: upper case, no blanks.
  std::string name;
  for (char c : vm::base::upper(given))
    if (c != ' ') name += c;
  if (fontidx_name_defined(name) != 0) return 1;
  int kind = 0, number = 0;
  std::string file;
  if (fontidx_find_font(name, kind, file, number) == 0 && kind == kDaz) return 1;
  return 0;
}

int of_set_request(int member, bool upright) {
  Engine& e = engine();
  int kind = 0, number = 0;
  std::string file;
  // Without a current font set there is nothing to ask for.
  if (fontidx_fontset_member(member, kind, file, number) != 0) return 2;
  e.member_kind = kind;
  if (kind == kDaz) return 1;
  OutlineTextState& s = e.state;
  if (s.vsize == 0) s.vsize = 1.0f;
  if (s.hsize == 0) s.hsize = 1.0f;
  fr::FontRequest r;
  if (s.point_mode && upright) {
    r.vsize = 96;
    r.hsize = trunc16(static_cast<double>(s.hsize) / s.vsize * 96);
  } else {
    r.vsize = trunc16(s.vsize / (e.yres * kPoint) * 8);
    r.hsize = trunc16(s.hsize / (e.xres * kPoint) * 8);
  }
  r.slant_num = trunc32(std::cos(1.57079 - s.slant) * 65536);
  r.slant_den = trunc32(std::sin(1.57079 - s.slant) * 65536);
  if (upright) {
    r.rot_cos = 65536;
    r.rot_sin = 0;
  } else {
    r.rot_cos = trunc32(std::cos(s.rotation) * 65536);
    r.rot_sin = trunc32(std::sin(s.rotation) * 65536);
  }
  r.xres = static_cast<std::uint32_t>(trunc32(e.xres / 0.0254));
  r.yres = static_cast<std::uint32_t>(trunc32(e.yres / 0.0254));
  r.xweight = r.yweight = 65536;
  r.xthick = r.ythick = 0;
  r.symset = 0;
  const auto form = static_cast<std::uint16_t>(e.form & 0xF);
  if (kind == kIntellifont) {
    r.typeface = number;
    r.source = nullptr;
    r.flags = form;
  } else {
    e.request_name = file;
    r.typeface = 0;
    r.source = e.request_name.c_str();
    r.flags = static_cast<std::uint16_t>(form | (kind == kPostscript ? 0x1000 : 0x2000));
  }
  e.request = r;
  if (fr::fri_set_font(r) != 0) return 2;
  return 0;
}

double of_char_metrics(std::uint32_t value, double& extent, double& minimum) {
  Engine& e = engine();
  extent = minimum = 0;
  std::int32_t code = 0;
  int member = 1;
  of_code_of(value, code, member);
  double escapement = 0;
  bool built = false;
  double ymin = 0, ymax = 0, yunit = 1;
  {
    FormScope scope(1);
    const int rst = of_set_request(member, true);
    const int space = space_escapement(code);
    if (space > 0) {
      escapement = space;
    } else if (rst == 0) {
      fr::CharImage* image = nullptr;
      const int st = fr::fri_get_char(static_cast<std::uint32_t>(code), image, 0);
      if ((st == 0 || st == fr::kBlankChar) && image) {
        const fr::OutlineRecord* o = outline_of(image);
        const double units = o->units_x > 0 ? o->units_x : 8782;
        escapement = o->advance * 8782.0 / units;
        if (st == 0 && o->y_unit != 0) {
          built = true;
          ymin = o->ymin;
          ymax = o->ymax;
          yunit = o->y_unit;
        }
      } else {
        return 0;
      }
    } else {
      return 0;
    }
  }
  double s = 0, factor = 1;
  metric_scale(e.state.hsize, e.xres, s, factor);
  const double advance = factor * s * escapement * e.xres * kDesignFactor;
  if (built) {
    extent = (ymax - ymin + 1) / yunit * factor;
    minimum = ymin / yunit * factor;
  }
  return advance;
}

int of_pair_kerns(int count, std::span<const std::uint32_t> values, std::span<double> kerns) {
  Engine& e = engine();
  const int n = std::min({count, kOfMaxChars, static_cast<int>(values.size()), static_cast<int>(kerns.size())});
  for (int i = 0; i < n; ++i) kerns[static_cast<std::size_t>(i)] = 0;
  if (n < 2) return 0;
  if ((e.state.spacing != 2 && e.state.spacing != 3) || e.member_kind != kIntellifont) return 0;
  const bool rtl = e.state.direction == 1;
  auto value_at = [&](int i) { return values[static_cast<std::size_t>(rtl ? n - 1 - i : i)]; };
  auto code_member = [&](std::uint32_t v, std::int32_t& code, int& member) {
    if (e.state.codeset) {
      of_code_of(v, code, member);
    } else {
      code = static_cast<std::int32_t>(v);
      member = 1;
    }
  };
  double s = 0, factor = 1;
  metric_scale(e.state.hsize, e.yres, s, factor);
  FormScope scope(1);
  int previous = -1;
  for (int i = 0; i + 1 < n; ++i) {
    std::int32_t c1 = 0, c2 = 0;
    int m1 = 0, m2 = 0;
    code_member(value_at(i), c1, m1);
    code_member(value_at(i + 1), c2, m2);
    double value = 0;
    if (m1 == m2) {
      if (m1 != previous) {
        of_set_request(m1, true);
        previous = m1;
      }
      fr::KernPair pair;
      pair.first = static_cast<std::uint16_t>(c1);
      pair.second = static_cast<std::uint16_t>(c2);
      if (fr::fri_pair_kerning(e.state.spacing == 2 ? 0 : 1, 1, &pair) != 0) return 1;
      value = pair.value * static_cast<double>(e.xres) * s * kDesignFactor * factor;
    }
    kerns[static_cast<std::size_t>(rtl ? n - 2 - i : i)] = value;
  }
  return 0;
}

int of_advances(int count, std::span<const std::uint32_t> values, std::span<double> pos, std::span<double> offsets) {
  Engine& e = engine();
  const OutlineTextState& s = e.state;
  const int n = std::min({count, kOfMaxChars, static_cast<int>(values.size()), static_cast<int>(pos.size()) - 1,
                          static_cast<int>(offsets.size()) - 1});
  if (n < 0) return 1;
  std::vector<double> adv(static_cast<std::size_t>(n) + 1, 0), ext(adv), mn(adv), kern(adv);
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (values[u] == 0) continue;
    adv[u] = of_char_metrics(values[u], ext[u], mn[u]);
  }
  if ((s.direction == 0 || s.direction == 1) && s.spacing != 0) {
    if (of_pair_kerns(n, values, kern) != 0) return 1;
  }
  const double p = e.xres * (s.hsize / (e.yres * kPoint)) * kPoint;
  const double g = s.gap * s.vsize;
  for (int i = 0; i <= n; ++i) pos[static_cast<std::size_t>(i)] = offsets[static_cast<std::size_t>(i)] = 0;
  if (n == 0) return 0;
  auto P = [&](int i) -> double& { return pos[static_cast<std::size_t>(i)]; };
  auto O = [&](int i) -> double& { return offsets[static_cast<std::size_t>(i)]; };
  auto A = [&](int i) { return adv[static_cast<std::size_t>(i)]; };
  auto E = [&](int i) { return ext[static_cast<std::size_t>(i)]; };
  auto M = [&](int i) { return mn[static_cast<std::size_t>(i)]; };
  auto K = [&](int i) { return kern[static_cast<std::size_t>(i)]; };
  const bool fixed = s.spacing == 0;
  switch (s.direction) {
    case 1:
      if (fixed) {
        for (int i = 1; i < n; ++i) P(i) = -i * p - (p - A(i)) / 2;
        P(n) = P(n - 1) - A(n - 1);
      } else {
        P(1) = -A(0);
        for (int i = 1; i < n; ++i) P(i + 1) = P(i) - A(i) + K(i - 1);
      }
      break;
    case 2:
      if (fixed) {
        for (int i = 0; i < n; ++i) P(i + 1) = P(i) - s.vsize;
      } else {
        P(1) = -s.vsize;
        for (int i = 1; i < n; ++i) P(i + 1) = P(i) + M(i - 1) - (M(i) + E(i)) - g;
      }
      for (int i = 0; i < n; ++i) O(i + 1) = (p - A(i)) / 2;
      break;
    case 3:
      if (fixed) {
        for (int i = 0; i < n; ++i) P(i + 1) = P(i) + s.vsize;
      } else {
        for (int i = 0; i < n - 1; ++i) P(i + 1) = P(i) + (M(i) + E(i)) - M(i + 1) + g;
        P(n) = P(n - 1) + s.vsize;
      }
      for (int i = 0; i < n; ++i) O(i) = (p - A(i)) / 2;
      break;
    default:
      if (fixed) {
        for (int i = 0; i < n; ++i) P(i) = i * p;
        P(n) = P(n - 1) + A(n - 1);
      } else {
        for (int i = 0; i < n; ++i) P(i + 1) = P(i) + A(i) - K(i);
      }
      break;
  }
  return 0;
}

int of_fit(int count, double width, std::span<double> pos) {
  Engine& e = engine();
  const int n = std::min(count, static_cast<int>(pos.size()) - 1);
  if (n < 0) return 0;
  double factor = 1;
  if (width != 0) {
    // A string whose natural end is at its start cannot be stretched.
    if (pos[static_cast<std::size_t>(n)] == 0) return 0;
    factor = std::fabs(width / pos[static_cast<std::size_t>(n)]);
  } else {
    if (e.state.expansion == 0) e.state.expansion = 1.0f;
    factor = e.state.expansion;
    if (factor == 1.0) return 0;
  }
  for (int i = 0; i <= n; ++i) pos[static_cast<std::size_t>(i)] *= factor;
  return 0;
}

int of_rotate(int count, std::span<double> xs, std::span<double> ys) {
  const double r = engine().state.rotation;
  const double c = std::cos(r), s = std::sin(r);
  const int n = std::min({count, static_cast<int>(xs.size()), static_cast<int>(ys.size())});
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const double x = xs[u], y = ys[u];
    xs[u] = x * c - y * s;
    ys[u] = x * s + y * c;
  }
  return 0;
}

namespace {
// Steps 1 of the positions and the extent: the request for member 1, the
// advances and the fitting.
int positions_along(int n, std::span<const std::uint32_t> values, double width, std::vector<double>& pos,
                    std::vector<double>& off) {
  pos.assign(static_cast<std::size_t>(n) + 1, 0);
  off.assign(static_cast<std::size_t>(n) + 1, 0);
  if (of_set_request(1, true) == 2 && !of_detail::font_set_current()) return 3;
  if (of_advances(n, values, pos, off) != 0) return 1;
  if (of_fit(n, width, pos) != 0) return 2;
  return 0;
}
}  // namespace

namespace of_detail {
bool font_set_current() {
  int kind = 0, number = 0;
  std::string file;
  return fontidx_fontset_member(1, kind, file, number) == 0;
}
}  // namespace of_detail

int of_char_positions(int count, std::span<const std::uint32_t> values, double width, double x0, double y0,
                      std::span<double> xs, std::span<double> ys) {
  const OutlineTextState& s = engine().state;
  const int n = std::min(
      {cut_count(count), static_cast<int>(values.size()), static_cast<int>(xs.size()), static_cast<int>(ys.size())});
  std::vector<double> pos, off;
  if (int st = positions_along(n, values, width, pos, off)) return st;
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    switch (s.direction) {
      case 1:
        xs[u] = pos[u + 1];
        ys[u] = 0;
        break;
      case 2:
        xs[u] = off[u + 1];
        ys[u] = pos[u + 1];
        break;
      case 3:
        xs[u] = off[u];
        ys[u] = pos[u];
        break;
      default:
        xs[u] = pos[u];
        ys[u] = 0;
        break;
    }
  }
  if (s.rotation != 0) of_rotate(n, xs, ys);
  for (int i = 0; i < n; ++i) {
    xs[static_cast<std::size_t>(i)] += x0;
    ys[static_cast<std::size_t>(i)] += y0;
  }
  return 0;
}

int of_text_extent(int count, std::span<const std::uint32_t> values, double width, double& xmin, double& ymin,
                   double& xmax, double& ymax) {
  Engine& e = engine();
  const OutlineTextState& s = e.state;
  const int n = std::min(cut_count(count), static_cast<int>(values.size()));
  std::vector<double> pos, off;
  if (int st = positions_along(n, values, width, pos, off)) return st;
  const auto N = static_cast<std::size_t>(std::max(n, 0));
  const double column = e.xres * (s.vsize / (e.yres * kPoint)) * kPoint;
  switch (s.direction) {
    case 1:
      xmin = pos[N];
      xmax = pos[0];
      ymin = 0;
      ymax = s.vsize;
      break;
    case 2:
      xmin = 0;
      xmax = column;
      ymin = pos[N];
      ymax = pos[0];
      break;
    case 3:
      xmin = 0;
      xmax = column;
      ymin = pos[0];
      ymax = pos[N];
      break;
    default:
      xmin = pos[0];
      xmax = pos[N];
      ymin = 0;
      ymax = s.vsize;
      break;
  }
  return 0;
}

int of_char_exists(std::uint32_t value) {
  std::int32_t code = 0;
  int member = 1;
  of_code_of(value, code, member);
  FormScope scope(1);
  const int rst = of_set_request(member, true);
  if (of_is_space_code(code)) return 0;
  if (rst != 0) return 1;
  fr::CharImage* image = nullptr;
  const int st = fr::fri_get_char(static_cast<std::uint32_t>(code), image, 0);
  return st == 0 ? 0 : 1;
}

// ---- by-reference entries ----

void OFOPEN(int& status) {
  status = of_open(10);
  engine().state = OutlineTextState{};
}

void OFCLOS(int& status) { status = of_close(); }

void OFSRES(const int& x, const int& y, int& status) {
  engine().ref_xres = x;
  engine().ref_yres = y;
  of_set_resolution(x, y);
  status = 0;
}

void OFSSYM(const int& flag) { engine().state.codeset = flag == 0 ? 1 : 0; }

void OFSALN(const int& direction) {
  if (direction >= 0 && direction <= 3) engine().state.direction = direction;
  else if (direction == 4) engine().state.direction = 2;
}

void OFFNTS(const int& n, int& status) { status = of_select_fontset(std::to_string(n)); }

void OFEXIS(const int& n, int& result) { result = of_name_usable(std::to_string(n)); }

void OFLDFN(const int&, vm::CFStr, int& status) { status = 0; }

void OFSYEX(const int& value, int& result) {
  Engine& e = engine();
  const std::int32_t saved = e.state.codeset;
  e.state.codeset = 0;
  result = of_char_exists(static_cast<std::uint32_t>(value));
  e.state.codeset = saved;
}

namespace {
std::vector<std::uint32_t> value_list(std::span<const std::int32_t> values, int count) {
  const auto n = static_cast<std::size_t>(std::clamp<long>(count, 0, static_cast<long>(values.size())));
  std::vector<std::uint32_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint32_t>(values[i]);
  return out;
}
}  // namespace

void OFMEAS(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& slant, const float& rotation, const float& expansion, float& width,
            int& status) {
  Engine& e = engine();
  OutlineTextState& s = e.state;
  s.vsize = size1 * static_cast<float>(e.ref_yres);
  s.hsize = size2 * static_cast<float>(e.ref_xres);
  s.slant = slant;
  s.rotation = rotation;
  s.spacing = kind - 1;
  s.expansion = expansion + 1.0f;
  const auto v = value_list(values, count);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  status = of_text_extent(static_cast<int>(v.size()), v, 0, x0, y0, x1, y1);
  if (status == 0) width = static_cast<float>(x1 / e.ref_xres);
}

void OFCWID(const int& first, const int& second, const int& kind, const float& size1, const float& size2,
            const float& slant, const float& expansion, float& width, int& status) {
  Engine& e = engine();
  OutlineTextState& s = e.state;
  s.vsize = size1;
  s.hsize = size2;
  s.slant = slant;
  s.rotation = 0;
  s.spacing = kind - 1;
  s.expansion = expansion + 1.0f;
  status = 0;
  if (kind == 1) {
    width = std::trunc(s.hsize * (expansion + 1.0f));
    return;
  }
  if (second == 0) {
    const std::uint32_t v = static_cast<std::uint32_t>(first);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    status = of_text_extent(1, std::span<const std::uint32_t>(&v, 1), 0, x0, y0, x1, y1);
    if (status == 0) width = static_cast<float>(std::trunc(x1));
    return;
  }
  const std::uint32_t v[2] = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second)};
  double xs[2] = {0, 0}, ys[2] = {0, 0};
  status = of_char_positions(2, v, 0, 0, 0, xs, ys);
  if (status == 0) width = static_cast<float>(std::trunc(xs[1]));
}

}  // namespace vp
