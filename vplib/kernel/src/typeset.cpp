// Type-setting: text with escapes gathered in the type-setting buffer and
// drawn line by line from the margin, justified within the margin width,
// with tabs, underlines, scripts and font, size, slant and colour changes.
//
// An escape is the escape character, a keyword of three letters, an
// optional number and an optional ";".
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel_internal.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kMaxCodes = 320;

enum Kind {
  kEnd = 1,
  kLin,
  kHom,
  kFnt,
  kSca,
  kSlt,
  kClr,
  kSet,
  kTab,
  kUnd,
  kSup,
  kSub,
  kBak,
  kAde,
  kRit,
  kLef,
  kCen,
  kBot,
  kPat,
  kUsp,
  kUsb,
  kExp
};

constexpr std::array<const char*, 22> kKeywords = {"END", "LIN", "HOM", "FNT", "SCA", "SLT", "CLR", "SET",
                                                   "TAB", "UND", "SUP", "SUB", "BAK", "ADE", "RIT", "LEF",
                                                   "CEN", "BOT", "PAT", "USP", "USB", "EXP"};
constexpr std::array<float, 22> kDefaults = {-9999.0f, 1, 1,  0, 0, 0, 0, 1,  1, 1, 1,
                                             1,        1, 59, 0, 0, 0, 0, 86, 1, 1, 0.5f};

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

struct Escape {
  int kind = 0;
  float value = 0.0f;
  int len = 0;
};

Escape parse(std::span<const std::int32_t> codes) {
  Escape e;
  int kind = 0, len = 0;
  TYPPAR(static_cast<int>(codes.size()), codes, kind, e.value, len);
  e.kind = kind;
  e.len = len;
  return e;
}

int rounded(float v) {
  if (!std::isfinite(v)) return 0;
  // In double: 2147483647 as a float is 2^31, one past what an int holds.
  return static_cast<int>(std::clamp(std::nearbyint(static_cast<double>(v)), -2147483647.0, 2147483647.0));
}

bool stroke_file_font() {
  int r = 1;
  OFEXIS(iglsta.text_font, r);
  return r != 0 && iglsta.text_font != 0;
}

float run_length(std::span<const std::int32_t> codes) {
  int nfit = 0;
  float len = 0.0f;
  LINSIZ(static_cast<int>(codes.size()), codes, -1.0f, nfit, len);
  return len;
}

}  // namespace

namespace {

// The number reader of CVA2R on at most 25 codes: its error (0, 1 a count
// outside 1..25, 21 a code that does not fit, 22 an exponent past 75, 23 no
// digit before the stop), VALUE and USED (the 1-based index of the code it
// stopped at, COUNT + 1 when the codes ran out).
int read_number(int count, std::span<const std::int32_t> codes, float& value, int& used) {
  value = 0.0f;
  used = 0;
  count = std::min<int>(count, static_cast<int>(codes.size()));
  if (count < 1 || count > 25) return 1;
  enum Stage { kSign, kMantissa, kFraction, kExpSign, kExponent } stage = kSign;
  double mantissa = 0.0, scale = 1.0;
  int sign = 1, exp_sign = 1, exponent = 0, digits = 0;
  int error = 0;
  int i = 0;
  for (; i < count; ++i) {
    const int c = codes[static_cast<std::size_t>(i)];
    if (c == ' ') continue;
    const bool digit = c >= '0' && c <= '9';
    if (stage == kSign && (c == '+' || c == '-')) {
      sign = c == '-' ? -1 : 1;
      stage = kMantissa;
    } else if ((stage == kSign || stage == kMantissa) && digit) {
      stage = kMantissa;
      mantissa = mantissa * 10.0 + (c - '0');
      ++digits;
    } else if ((stage == kSign || stage == kMantissa) && c == '.') {
      stage = kFraction;
    } else if (stage == kFraction && digit) {
      scale /= 10.0;
      mantissa += (c - '0') * scale;
      ++digits;
    } else if ((stage == kMantissa || stage == kFraction) && digits > 0 && (upper(c) == 'E' || upper(c) == 'D')) {
      stage = kExpSign;
    } else if (stage == kExpSign && (c == '+' || c == '-')) {
      exp_sign = c == '-' ? -1 : 1;
      stage = kExponent;
    } else if ((stage == kExpSign || stage == kExponent) && digit) {
      stage = kExponent;
      exponent = exponent * 10 + (c - '0');
      if (exponent > 75) {
        used = i + 1;
        return 22;
      }
    } else {
      error = 21;
      break;
    }
  }
  used = i + 1;
  if (error == 21 && digits == 0) error = 23;
  value = static_cast<float>(sign * mantissa * std::pow(10.0, exp_sign * exponent));
  return error;
}

}  // namespace

void CVA2R(int count, std::span<const std::int32_t> codes, float& value, int& used) {
  const int error = read_number(count, codes, value, used);
  if (error == 1 || error == 22) kernel_error(554, error);
  else if (error != 0) kernel_warning(554, error);
}

void TYPPAR(int n, std::span<const std::int32_t> codes, int& kind, float& value, int& len) {
  const IglSta& s = iglsta;
  n = std::clamp<int>(n, 0, static_cast<int>(codes.size()));
  kind = 0;
  len = 0;
  value = -9999.0f;
  if (n < 1) {
    kind = -1;
    return;
  }
  const int esc = s.text_escape;
  if (codes[0] != esc) return;
  if (n >= 2 && codes[1] == esc) {
    kind = kAde;
    len = 2;
    value = static_cast<float>(esc);
    return;
  }
  if (n < 4) {
    kind = -1;
    return;
  }
  int k = 0;
  for (std::size_t i = 0; i < kKeywords.size() && k == 0; ++i) {
    const char* w = kKeywords[i];
    if (upper(codes[1]) == w[0] && upper(codes[2]) == w[1] && upper(codes[3]) == w[2]) k = static_cast<int>(i) + 1;
  }
  if (k == 0) return;
  if (k == kEnd) {
    kind = kEnd;
    len = 4;
    return;
  }
  const auto rest = codes.subspan(4, static_cast<std::size_t>(n - 4));
  float v = 0.0f;
  int used = 0;
  const int error = read_number(std::min(n - 4, 25), rest, v, used);
  // The number ran to the end of the codes, or nothing follows the keyword:
  // the escape is not complete.
  if (error == 0 || error == 1) {
    kind = -1;
    return;
  }
  if (error == 22 || error == 23) v = kDefaults[static_cast<std::size_t>(k - 1)];
  kind = k;
  value = v;
  const std::size_t stop = static_cast<std::size_t>(used - 1);
  len = stop < rest.size() && rest[stop] == ';' ? used + 4 : used + 3;
}

void TYPUTL(int n, std::span<const std::int32_t> codes, int& status, int& next, int& ntabs, float& len, float& stretch,
            float& pitch) {
  status = 0;
  next = 0;
  ntabs = 0;
  len = 0.0f;
  stretch = 0.0f;
  pitch = 0.0f;
  if (n < 0) return kernel_error(314, 1);
  n = std::min<int>(n, static_cast<int>(codes.size()));
  IglSta& s = iglsta;
  if (s.transform_changed != 0) NEWTRN();
  if (s.text_changed != 0) TXENVT();
  // Measured on a copy of the state: the escapes change it for the line only.
  const IglSta saved = iglsta;
  s.text_transformed = 0;
  s.page_units = 1.0f;
  s.journal_owner = s.journal_owner != 0 ? s.journal_owner : 314;
  const float limit = s.text_margin_width;
  std::array<float, 20> tabs = s.tab_stops;
  bool line_break = s.typeset_line_break != 0;
  // Position along the line, the sum of the character widths, the change of
  // width that script levels left for the next run, and the tabs met.
  float x = 0.0f, widths = 0.0f, adjust = 0.0f;
  int tab_count = 0;
  bool full = false, done = false;

  // Measures RUN (starting at the 0-based index FIRST) against the room left
  // and adds what fits; false when not all of it fitted.
  auto add_run = [&](std::span<const std::int32_t> run, int first) {
    const float cw = s.text_size[0], gap = s.text_gaps[0];
    int nfit = 0;
    float width = 0.0f;
    LINSIZ(static_cast<int>(run.size()), run, limit >= 0.0f ? limit - x : -1.0f, nfit, width);
    nfit = std::clamp<int>(nfit, 0, static_cast<int>(run.size()));
    if (line_break) {
      line_break = false;
    } else {
      x += adjust * gap;
      widths += adjust;
    }
    adjust = 0.0f;
    x += width + gap * cw;
    pitch = std::max(pitch, (s.text_gaps[1] + 1.0f) * s.text_size[1]);
    widths += static_cast<float>(nfit) * cw;
    next = first + nfit;
    if (s.text_justification == 4 || tab_count == 0) {
      const float candidate = x - gap * cw, base = widths - cw;
      if (candidate > len || (candidate == len && base > stretch)) {
        len = candidate;
        stretch = base;
        ntabs = tab_count;
      }
    }
    if (nfit < static_cast<int>(run.size())) {
      if (s.script_depth > 0) kernel_warning(314, 24);
      return false;
    }
    return true;
  };
  auto resize = [&](float factor_w, float factor_h) {
    const float w0 = s.text_size[0];
    TXSIZE(0, s.text_size[0] * factor_w, s.text_size[1] * factor_h);
    adjust += s.text_size[0] - w0;
  };

  const int esc = s.text_escape;
  int i = 0, run_start = 0;
  while (!done && !full) {
    if (i < n && codes[static_cast<std::size_t>(i)] != esc) {
      ++i;
      continue;
    }
    // At an escape character or at the end: the pending run first.
    if (i > run_start &&
        !add_run(codes.subspan(static_cast<std::size_t>(run_start), static_cast<std::size_t>(i - run_start)),
                 run_start)) {
      full = true;
      break;
    }
    run_start = i;
    if (i >= n) break;
    const Escape e = parse(codes.subspan(static_cast<std::size_t>(i), static_cast<std::size_t>(n - i)));
    if (e.kind == 0) {
      // An ordinary code that starts the next run.
      ++i;
      continue;
    }
    if (e.kind < 0) {
      kernel_warning(314, 21);
      break;
    }
    const int v = rounded(e.value);
    switch (e.kind) {
      case kEnd:
        status = -1;
        done = true;
        break;
      case kLin:
      case kHom:
      case kRit:
      case kLef:
      case kCen:
      case kBot:
        line_break = true;
        status = e.kind - 1;
        done = true;
        break;
      case kFnt: {
        int f = v;
        FNTGET(f, 0);
        s.text_font = f;
        break;
      }
      case kSca: TXSIZE(0, s.text_size[0] * e.value, s.text_size[1] * e.value); break;
      case kSet:
        if (v >= 1 && v <= 20) tabs[static_cast<std::size_t>(v - 1)] = x;
        else kernel_warning(314, 25);
        break;
      case kTab:
        if (v >= 1 && v <= 20) {
          float t = std::max(tabs[static_cast<std::size_t>(v - 1)], 0.0f);
          if (limit >= 0.0f) t = std::min(t, limit);
          x = t;
          ++tab_count;
        } else {
          kernel_warning(314, 26);
        }
        break;
      case kSup:
      case kSub:
      case kUsp:
      case kUsb:
        if (s.script_depth <= 0 && line_break) s.base_line_step = (1.0f + s.text_gaps[1]) * s.text_size[1];
        s.script_depth = std::max(s.script_depth, 0) + 1;
        if (s.script_depth > 9) kernel_warning(314, 22);
        else resize(s.script_ratio, s.script_ratio);
        break;
      case kBak: {
        if (v > s.script_depth) kernel_warning(314, 23);
        const float w0 = s.text_size[0];
        for (int k = 0; k < v && s.script_depth > 0; ++k) {
          const float r = s.script_ratio;
          if (s.script_depth <= 9 && r > 0.0f) TXSIZE(0, s.text_size[0] / r, s.text_size[1] / r);
          --s.script_depth;
        }
        if (s.script_depth == 0 && line_break) s.base_line_step = 0.0f;
        adjust += s.text_size[0] - w0;
        break;
      }
      case kAde:
      case kPat: {
        const std::int32_t c[1] = {v};
        if (e.kind == kPat) kof::OFSSYM(1);
        const bool fitted = add_run(c, i);
        if (e.kind == kPat) kof::OFSSYM(0);
        if (!fitted) full = true;
        break;
      }
      case kExp:
        if (e.value > 0.0f && e.value <= 1.0f) {
          s.script_ratio = e.value;
        } else {
          kernel_warning(314, 27);
          s.script_ratio = 1.0f;
        }
        break;
      default: break;
    }
    if (full) break;
    i += e.len;
    run_start = i;
    next = i;
  }
  if (full) {
    // What ends the full line: the scan leaves NEXT at the last code fitted.
    int j = next;
    while (j < n) {
      const Escape e = parse(codes.subspan(static_cast<std::size_t>(j), static_cast<std::size_t>(n - j)));
      if (e.kind == kEnd) break;
      if (e.kind == kLin || e.kind == kHom || (e.kind >= kRit && e.kind <= kBot)) {
        status = e.kind - 1;
        break;
      }
      j += e.kind <= 0 ? 1 : e.len;
    }
  }
  const int err = s.error_number, origin = s.error_origin;
  iglsta = saved;
  iglsta.error_number = err;
  iglsta.error_origin = origin;
}

namespace {

// The drawing of one line of the buffer.
class LineSetter {
 public:
  LineSetter(float ax, float ay, float ux, float uy, int ntabs, float len, float stretch, float pitch)
      : ax_(ax), ay_(ay), ux_(ux), uy_(uy), ntabs_(ntabs), len_(len), stretch_(stretch), pitch_(pitch) {}

  // Lays the line out without drawing: every run, inserted character and
  // underline widens BOX (device units) instead. SCALED_WIDTH is the
  // character width that the last "SCA" of the call set (0 before one).
  struct Measure {
    std::array<float, 4> box{9.999e35f, 9.999e35f, -9.999e35f, -9.999e35f};
    float scaled_width = 0.0f;
    bool empty() const { return box[0] > box[2]; }
    void add(float x, float y) {
      box[0] = std::min(box[0], x);
      box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x);
      box[3] = std::max(box[3], y);
    }
  };
  void measure_into(Measure* m) { measure_ = m; }

  void set_up() {
    IglSta& s = iglsta;
    if (s.transform_changed != 0) NEWTRN();
    if (s.text_changed != 0) TXENVT();
    transformed_ = s.text_transformed;
    s.text_transformed = 0;
    SVETRN(20, transformation_);
    page_units_ = s.page_units;
    s.page_units = 1.0f;
    window_ = s.window_rect;
    geometry();
    relative_ = s.relative_mode;
    s.relative_mode = 1;
    fractions_ = s.text_cursor_fractions;
    s.text_cursor_fractions = {0.0f, 0.0f};
    gap_ = s.text_gaps[0];
    font_cursor_ = s.text_font_cursor;
    s.text_font_cursor = 2;
  }

  void tear_down() {
    IglSta& s = iglsta;
    s.relative_mode = relative_;
    s.text_cursor_fractions = fractions_;
    s.text_font_cursor = font_cursor_;
    if (s.text_gaps[0] != gap_) s.text_changed = 1;
    s.text_gaps[0] = gap_;
    s.page_units = page_units_;
    WINDOW(window_[1], window_[0], window_[3], window_[2]);
    RESTOR(transformation_);
    s.text_transformed = transformed_;
    NEWTRN();
  }

  // The line's start: line feed and the return to the margin.
  void start() {
    IglSta& s = iglsta;
    float down = 0.0f;
    if (s.line_feed_count != 0.0f) {
      const float step = pitch_ != 0.0f ? pitch_ : (1.0f + s.text_gaps[1]) * s.text_size[1];
      down = -std::max(s.base_line_step, step) * s.line_feed_count;
    }
    const float d = distance();
    const float j = ntabs_ == 0 ? justification() : 0.0f;
    const float ca = std::cos(s.text_angle), sa = std::sin(s.text_angle);
    MOVE((j - d) * ca + down * ux_, (j - d) * sa + down * uy_);
  }

  // Runs the line's codes; CODES ends with its line-ending escape.
  void draw(std::span<const std::int32_t> codes) {
    int i = 0, run_start = 0;
    const int n = static_cast<int>(codes.size());
    while (i < n) {
      const Escape e = parse(codes.subspan(static_cast<std::size_t>(i)));
      if (e.kind <= 0) {
        ++i;
        continue;
      }
      draw_run(codes.subspan(static_cast<std::size_t>(run_start), static_cast<std::size_t>(i - run_start)));
      act(e);
      i += std::max(e.len, 1);
      run_start = i;
    }
    draw_run(codes.subspan(static_cast<std::size_t>(run_start), static_cast<std::size_t>(n - run_start)));
  }

 private:
  // The current position's distance from the margin along the line.
  float distance() {
    const IglSta& s = iglsta;
    float x = 0, y = 0;
    WHERE(x, y);
    return (x - s.text_margin[0]) * ax_ + (y - s.text_margin[1]) * ay_;
  }

  float justification() {
    IglSta& s = iglsta;
    const float m = s.text_margin_width;
    if (m < 0.0f) return 0.0f;
    switch (s.text_justification) {
      case 2: return m - len_;
      case 3: return (m - len_) / 2;
      case 4:
        if (std::fabs(stretch_) > s.epsilon) {
          s.text_gaps[0] += (m - len_) / stretch_;
          s.text_changed = 1;
        }
        return 0.0f;
      default: return 0.0f;
    }
  }

  void text(std::span<const std::int32_t> codes) {
    IglSta& s = iglsta;
    if (measure_ != nullptr) return measure_run(codes);
    const bool file_font = stroke_file_font();
    if (!file_font) s.page_units = page_units_;
    ATEXT(static_cast<int>(codes.size()), codes);
    s.page_units = 1.0f;
  }

  // A run measured without a limit: its rectangle joins the box and the
  // position moves on by its width and one character gap.
  void measure_run(std::span<const std::int32_t> codes) {
    IglSta& s = iglsta;
    const float width = run_length(codes);
    const float x = s.current_x(), y = s.current_y();
    float top = (1.0f + s.text_gaps[1]) * s.text_size[1];
    if (measure_->empty() && s.text_size[0] < measure_->scaled_width) top = s.text_size[1];
    measure_->add(x, y);
    measure_->add(x + width, y + top);
    move_along(width + s.text_gaps[0] * s.text_size[0]);
  }

  void draw_run(std::span<const std::int32_t> run) {
    if (run.empty()) return;
    IglSta& s = iglsta;
    const float ca = std::cos(s.text_angle), sa = std::sin(s.text_angle);
    if (!first_run_) MOVE(correction_ * ca, correction_ * sa);
    correction_ = 0.0f;
    first_run_ = false;
    g1_ = s.text_size[0] * s.text_gaps[0];
    text(run);
  }

  void move_along(float t) {
    const IglSta& s = iglsta;
    MOVE(t * std::cos(s.text_angle), t * std::sin(s.text_angle));
  }

  void script(int kind) {
    IglSta& s = iglsta;
    if (s.script_depth <= 0) s.base_line_step = (1.0f + s.text_gaps[1]) * s.text_size[1];
    s.script_depth = std::max(s.script_depth, 0) + 1;
    if (s.script_depth > 9) return;
    const int code = kind == kSub ? 1 : kind == kSup ? 2 : kind == kUsb ? 3 : 4;
    s.script_stack[static_cast<std::size_t>(s.script_depth - 1)] = code;
    const float r = s.script_ratio, h = s.text_size[1], w = s.text_size[0];
    const float k = entering(code, r);
    MOVE(k * h * ux_, k * h * uy_);
    TXSIZE(0, w * r, h * r);
    correction_ += (s.text_size[0] - w) * s.text_gaps[0];
  }

  float entering(int code, float r) const {
    switch (code) {
      case 1: return -(1.0f - r) / 3.0f;
      case 2: return 1.2f * (1.0f - r);
      case 3: return 0.0f;
      default: return stroke_file_font() ? r : 0.75f * (1.0f - r);
    }
  }

  void back(int n) {
    IglSta& s = iglsta;
    const float w0 = s.text_size[0];
    float vx = 0.0f, vy = 0.0f;
    for (int k = 0; k < n && s.script_depth > 0; ++k) {
      if (s.script_depth <= 9) {
        const float r = s.script_ratio;
        const int code = s.script_stack[static_cast<std::size_t>(s.script_depth - 1)];
        if (r > 0.0f) TXSIZE(0, s.text_size[0] / r, s.text_size[1] / r);
        const float k_back = -entering(code, r) * s.text_size[1];
        vx += k_back * ux_;
        vy += k_back * uy_;
      }
      --s.script_depth;
      if (s.script_depth == 0) s.base_line_step = 0.0f;
    }
    correction_ += (s.text_size[0] - w0) * s.text_gaps[0];
    MOVE(vx, vy);
  }

  void underline(int n) {
    IglSta& s = iglsta;
    const int t_index = std::abs(n);
    if (t_index < 1 || t_index > 20) return;
    const float m = s.text_margin_width;
    float t = s.tab_stops[static_cast<std::size_t>(t_index - 1)];
    float d = distance();
    if (n > 0) {
      if (t > d) t = d + g1_ >= t ? d : t - g1_;
      else if (t < d) d = t + g1_ >= d ? t : d - g1_;
    }
    auto hold = [&](float v) {
      v = std::max(v, 0.0f);
      return m >= 0.0f ? std::min(v, m) : v;
    };
    t = hold(t);
    d = hold(d);
    const float keep_x = s.current_x(), keep_y = s.current_y();
    const float ca = std::cos(s.text_angle), sa = std::sin(s.text_angle);
    const float drop = 0.1f * pitch_;
    if (measure_ != nullptr) {
      if (std::fabs(d - t) > s.epsilon) {
        const float here = distance();
        const float bx = keep_x - here * ca - drop * ux_, by = keep_y - here * sa - drop * uy_;
        measure_->add(bx + t * ca, by + t * sa);
        measure_->add(bx + d * ca, by + d * sa);
      }
      return;
    }
    MOVE((t - distance()) * ca - drop * ux_, (t - distance()) * sa - drop * uy_);
    if (std::fabs(d - t) > s.epsilon) {
      const Colour line = s.line_colour;
      int e0 = IERRNM(1);
      LINCLR(s.text_colour);
      if (s.error_number == 0 || s.error_number % 100 == 11) s.error_number = e0;
      DRAW((d - t) * ca, (d - t) * sa);
      e0 = IERRNM(1);
      LINCLR(line);
      if (s.error_number == 0 || s.error_number % 100 == 11) s.error_number = e0;
    }
    s.relative_mode = 0;
    float wx = 0, wy = 0;
    REVTRN(keep_x, keep_y, wx, wy);
    MOVE(wx, wy);
    s.relative_mode = 1;
  }

  void act(const Escape& e) {
    IglSta& s = iglsta;
    const int n = rounded(e.value);
    switch (e.kind) {
      case kTab: {
        if (n < 1 || n > 20) break;
        const float m = s.text_margin_width;
        float t = std::max(s.tab_stops[static_cast<std::size_t>(n - 1)], 0.0f);
        if (m >= 0.0f && t > m) t = m;
        ++tabs_seen_;
        float j = 0.0f;
        if (tabs_seen_ == ntabs_) {
          j = justification();
        } else if (tabs_seen_ == ntabs_ + 1) {
          if (s.text_justification == 4) {
            s.text_gaps[0] = gap_;
            s.text_changed = 1;
          }
        }
        move_along(t - distance() + j);
        break;
      }
      case kUnd: underline(n); break;
      case kSet:
        if (n >= 1 && n <= 20) s.tab_stops[static_cast<std::size_t>(n - 1)] = distance();
        break;
      case kSup:
      case kSub:
      case kUsp:
      case kUsb: script(e.kind); break;
      case kBak: back(n); break;
      case kHom: {
        s.line_feed_count = e.value;
        s.typeset_line_break = 1;
        s.relative_mode = 0;
        float wx = 0, wy = 0;
        REVTRN(s.text_margin[0], s.text_margin[1], wx, wy);
        MOVE(wx, wy);
        s.relative_mode = 1;
        break;
      }
      case kLin:
        s.line_feed_count = e.value;
        s.typeset_line_break = 1;
        break;
      case kRit:
      case kLef:
      case kCen:
      case kBot:
        if (e.kind == kRit) TXRITE();
        else if (e.kind == kLef) TXLEFT();
        else if (e.kind == kCen) TXCENT();
        else TXBOTH();
        s.line_feed_count = 0.0f;
        s.typeset_line_break = 1;
        break;
      case kSlt:
        if (transformed_ != 0) {
          s.page_units = page_units_;
          WINDOW(window_[1], window_[0], window_[3], window_[2]);
          RESTOR(transformation_);
          s.text_transformed = transformed_;
          TXSLNT(e.value);
          s.text_transformed = 0;
          SVETRN(20, transformation_);
          s.page_units = 1.0f;
          geometry();
        } else {
          TXSLNT(e.value);
        }
        break;
      case kAde: {
        const std::int32_t c[1] = {n};
        text(c);
        break;
      }
      case kPat: {
        const int quality = s.text_quality;
        s.text_quality = 4;
        s.text_changed = 1;
        const std::int32_t c[1] = {n};
        text(c);
        s.text_quality = quality;
        s.text_changed = 1;
        break;
      }
      case kFnt:
        if (measure_ == nullptr) TXFONT(n);
        break;
      case kSca:
        TXSIZE(0, s.text_size[0] * e.value, s.text_size[1] * e.value);
        if (measure_ != nullptr) measure_->scaled_width = s.text_size[0];
        break;
      case kClr: {
        if (measure_ != nullptr) break;
        Colour words{};
        int status = 0;
        HDWCLR(n, words, status);
        TXTCLR(words);
        break;
      }
      case kExp:
        if (e.value > 0.0f && e.value <= 1.0f) {
          s.script_ratio = e.value;
        } else {
          kernel_warning(measure_ != nullptr ? 629 : 563, 27);
          s.script_ratio = 1.0f;
        }
        break;
      default: break;
    }
  }

  void geometry() {
    TRIDNT(0);
    const auto& v = iglsta.viewport_rect;
    WINDOW(v[1], v[0], v[3], v[2]);
  }

  float ax_, ay_, ux_, uy_;
  int ntabs_;
  float len_, stretch_, pitch_;
  int transformed_ = 0, relative_ = 0, font_cursor_ = 0, tabs_seen_ = 0;
  std::array<float, 20> transformation_{};
  float page_units_ = 1.0f, gap_ = 0.0f, correction_ = 0.0f, g1_ = 0.0f;
  std::array<float, 4> window_{};
  std::array<float, 2> fractions_{};
  bool first_run_ = true;
  Measure* measure_ = nullptr;
};

}  // namespace

namespace {

// The number of CODES that the type-setting buffer has room for.
int room_for(int n, std::span<const std::int32_t> codes) {
  IglSta& s = iglsta;
  s.typeset_count = std::clamp(s.typeset_count, 0, kMaxCodes);
  n = std::clamp<int>(n, 0, static_cast<int>(std::min<std::size_t>(codes.size(), kMaxCodes)));
  return std::min(n, kMaxCodes - s.typeset_count);
}

// Appends the first N of CODES (N from room_for) to the type-setting
// buffer: the new codes are taken up to an END escape, which goes with them;
// a full buffer ends its last line (warning 22 of FUNCTION). The kernel
// error that stood before.
int fill_buffer(int function, int n, std::span<const std::int32_t> codes) {
  IglSta& s = iglsta;
  auto& buf = s.typeset_buffer;
  const int start = s.typeset_count;
  std::copy(codes.begin(), codes.begin() + n, buf.begin() + start);
  int p = start;
  const int end = start + n;
  while (p < end) {
    const Escape e = parse(
        std::span<const std::int32_t>(buf).subspan(static_cast<std::size_t>(p), static_cast<std::size_t>(end - p)));
    if (e.kind == kEnd) {
      p += e.len;
      break;
    }
    p += e.kind <= 0 ? 1 : e.len;
  }
  s.typeset_count = std::min(p, end);
  int e0 = IERRNM(1);
  if (s.typeset_count >= kMaxCodes) {
    kernel_warning(function, 22);
    e0 = IERRNM(1);
    const int forced[6] = {';', s.text_escape, 'L', 'I', 'N', ';'};
    std::copy(std::begin(forced), std::end(forced), buf.begin() + (kMaxCodes - 6));
  }
  return e0;
}

// Sets the buffer's complete lines, drawing them or, with MEASURE, only
// widening its box; the codes set leave the buffer. With MEASURE an END
// ends the layout and leaves the buffer with everything up to it (the line
// that holds it is not set); when drawing, the text before the END waits
// for the next call.
void set_lines(int function, LineSetter::Measure* measure) {
  IglSta& s = iglsta;
  auto& buf = s.typeset_buffer;
  int at = 0;
  while (at < s.typeset_count) {
    const auto rest = std::span<const std::int32_t>(buf).subspan(static_cast<std::size_t>(at),
                                                                 static_cast<std::size_t>(s.typeset_count - at));
    int status = 0, next = 0, ntabs = 0;
    float len = 0, stretch = 0, pitch = 0;
    TYPUTL(static_cast<int>(rest.size()), rest, status, next, ntabs, len, stretch, pitch);
    if (status < 0) {
      if (measure != nullptr) {
        at = s.typeset_count;
      } else {
        // The text before END waits for the next call; END itself goes.
        s.typeset_count = at + std::max(next - 4, 0);
      }
      break;
    }
    if (status == 0 || next <= 0) break;
    // Directions along and up the line.
    const float a = s.text_angle, ca = std::cos(a), sa = std::sin(a);
    float ax = ca, ay = sa, ux = -sa, uy = ca;
    if (s.text_transformed != 0) {
      const auto keep = s.positions;
      const int relative = s.relative_mode;
      s.positions[1] = s.positions[3] = 0.0f;
      s.relative_mode = 1;
      float wx = 0, wy = 0, gx = 0, gy = 0;
      REVTRN(ca, sa, wx, wy);
      TRAN2(-wy, wx, gx, gy);
      s.positions = keep;
      s.relative_mode = relative;
      const float c = gy * ca - gx * sa, g = std::hypot(gx, gy);
      if (std::fabs(c) <= s.epsilon || g <= s.epsilon) {
        kernel_error(function, 21);
        break;
      }
      ax = gy / c;
      ay = -gx / c;
      ux = gx / g;
      uy = gy / g;
    }
    LineSetter line(ax, ay, ux, uy, ntabs, len, stretch, pitch);
    line.measure_into(measure);
    line.set_up();
    line.start();
    line.draw(rest.first(static_cast<std::size_t>(std::min<int>(next, static_cast<int>(rest.size())))));
    line.tear_down();
    at += next;
  }
  // The codes set leave the buffer.
  at = std::min(at, s.typeset_count);
  std::copy(buf.begin() + at, buf.begin() + s.typeset_count, buf.begin());
  s.typeset_count -= at;
}

constexpr int kEnvironmentReals = 400;

}  // namespace

void ATYPST(int n, std::span<const std::int32_t> codes) {
  IglSta& s = iglsta;
  n = room_for(n, codes);
  journal(563, codes.first(static_cast<std::size_t>(n)), {});
  JournalScope scope(563);
  const int e0 = fill_buffer(563, n, codes);
  set_lines(563, nullptr);
  if (s.error_number == 0) s.error_number = e0;
}

void TYPENT(int n, std::string_view text, float& xmin, float& ymin, float& xmax, float& ymax) {
  IglSta& s = iglsta;
  n = std::clamp<int>(n, 0, static_cast<int>(std::min<std::size_t>(text.size(), kMaxCodes)));
  std::vector<std::int32_t> codes(static_cast<std::size_t>(std::max(n, 1)));
  UIOSTI(n, text, codes);
  const std::span<const std::int32_t> given = std::span<const std::int32_t>(codes).first(static_cast<std::size_t>(n));
  n = room_for(n, given);
  journal(629, given.first(static_cast<std::size_t>(n)), {});
  JournalScope scope(629);
  std::array<float, kEnvironmentReals> saved{};
  SVEALL(kEnvironmentReals, saved);
  const float keep_x = s.current_x(), keep_y = s.current_y();
  const int e0 = fill_buffer(629, n, given);
  LineSetter::Measure m;
  set_lines(629, &m);
  const int err = s.error_number, origin = s.error_origin;
  const int count = s.typeset_count;
  const auto buffer = s.typeset_buffer;
  RESTOR(saved);
  s.typeset_count = count;
  s.typeset_buffer = buffer;
  s.error_number = err;
  s.error_origin = origin;
  const int relative = s.relative_mode;
  s.relative_mode = 0;
  float wx = 0, wy = 0;
  REVTRN(keep_x, keep_y, wx, wy);
  MOVE(wx, wy);
  if (m.empty()) {
    xmin = xmax = wx;
    ymin = ymax = wy;
  } else {
    REVTRN(m.box[0], m.box[1], xmin, ymin);
    REVTRN(m.box[2], m.box[3], xmax, ymax);
  }
  s.relative_mode = relative;
  if (s.error_number == 0) s.error_number = e0;
}

}  // namespace vp
