// Software text: each character's stroke record interpreted in a local
// character frame (x along the text angle, y turned by the slant, one font
// unit scaled to the text size) and drawn with the kernel's line and area
// routines. A character that cannot be had or whose record is damaged is
// drawn as the missing-character sign.
//
// Stroke words: a word below 0 (other than the end marker -9999) is a
// command c = -word with point format c / 100 and operation c mod 100; a
// word of 0 or more holds points in the current format.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kernel_internal.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kEnd = -9999;
constexpr std::size_t kPoints = 5000;

struct Point {
  float x, y;
  bool flag;
};

// Puts the pending error E0 back unless the colour change left one other
// than a warning numbered 11.
void keep_error(int e0) {
  const int e = iglsta.error_number;
  if (e == 0 || e % 100 == 11) iglsta.error_number = e0;
}

class Stroker {
 public:
  Stroker(float dot, int font) : dot_(dot), font_(font) {}

  // Runs operation OP on POINTS (already filtered by the point flag).
  void run(int op, const std::vector<Point>& points, float cell_height) {
    IglSta& s = iglsta;
    std::vector<float> x, y;
    x.reserve(points.size());
    y.reserve(points.size());
    for (const Point& p : points) {
      x.push_back(p.x);
      y.push_back(p.y);
    }
    const int n = static_cast<int>(x.size());
    switch (op) {
      case 2:
        for (int i = 0; i < n; ++i) {
          MOVE(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
          DRAW(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
        }
        break;
      case 3: {
        // The panel refuses fewer than three points (error 7/1); the
        // boundary is drawn all the same.
        PANEL(n, x, y);
        int m = n;
        LINE(m, x, y);
        break;
      }
      case 4:
        if (s.device_fills == 0) polyline(x, y);
        break;
      case 5:
        if (n >= 2) ARC3PT(x[0], y[0], x[1], y[1]);
        break;
      case 8: break;  // handled by the caller
      case 9:
        if (s.pen_type_value != 0.0f && n >= 2 && dot_ > 0.0f) {
          const float k = std::nearbyint((cell_height / s.pen_type_value) / dot_);
          const int strokes = std::isfinite(k) ? static_cast<int>(std::clamp(k, 0.0f, 1000.0f)) : 0;
          FATLIN(n, x, y, strokes, dot_, s.pen_type);
        }
        break;
      default: polyline(x, y); break;
    }
  }

 private:
  // A pen-up polyline; a list longer than one polyline call takes is drawn
  // in runs, each from the last point of the one before.
  static void polyline(const std::vector<float>& x, const std::vector<float>& y) {
    if (x.empty()) return;
    SKIP();
    std::size_t at = 0;
    while (at < x.size()) {
      const std::size_t k = std::min(kPoints, x.size() - at);
      if (k == 1 && iglsta.pen_up == 0) break;
      POLY(static_cast<int>(k), std::span<const float>(x).subspan(at, k), std::span<const float>(y).subspan(at, k));
      at += k;
    }
  }
  float dot_;
  int font_;
};

void missing_sign(float gx, float gy) {
  MOVE(6 * gx, 11 * gy);
  DRAW(0, 11 * gy);
  DRAW(0, 0);
  DRAW(6 * gx, 0);
  DRAW(6 * gx, 11 * gy);
  MOVE(2 * gx, 8 * gy);
  DRAW(2 * gx, 9 * gy);
  DRAW(4 * gx, 9 * gy);
  DRAW(4 * gx, 6 * gy);
  DRAW(3 * gx, 6 * gy);
  DRAW(3 * gx, 4 * gy);
  MOVE(3 * gx, 2 * gy);
  DRAW(3 * gx, 1 * gy);
}

// Decodes one point word of format T (two points for format 1 when its low
// byte is below 128).
void decode(int format, int v, int second, std::vector<std::array<int, 2>>& out) {
  switch (format) {
    case 2: out.push_back({v / 256 - 50, v % 256 - 50}); break;
    case 3: out.push_back({v - 10000, second - 10000}); break;
    case 4: out.push_back({v / 4096 - 256, v % 4096 - 256}); break;
    default: {
      const int b = v / 256, l = v % 256;
      out.push_back({b / 16, b % 16 - 3});
      if (l < 128) out.push_back({l / 16, l % 16 - 3});
    }
  }
}

// A text in an outline font of the font index, drawn by the outline text
// engine at the current position (GDU): a marker symbol centred there, a
// proportional or kerned text whole, a text of constant width character by
// character, each a character width and gap further along the baseline.
void outline_text(int n, std::span<const std::int32_t> codes) {
  const IglSta& s = iglsta;
  int status = 0;
  kof::OFFNTS(s.text_font, status);
  float x = 0, y = 0;
  WHERE(x, y);
  const float w = s.text_size[0], h = s.text_size[1], a = s.text_angle, sl = s.text_slant;
  const float gap = s.text_gaps[0];
  if (n <= 0) return;
  if (s.marker_drawing != 0) {
    kof::OFTXRT(codes[0], h, w, a, x, y, status);
  } else if (s.text_spacing != 1) {
    kof::OFTEXT(codes, n, s.text_spacing, h, w, a, sl, gap, x, y, s.device_resolution, status);
  } else {
    const float step = w * (1.0f + gap);
    for (int i = 0; i < n; ++i) {
      kof::OFTEXT(codes.subspan(static_cast<std::size_t>(i), 1), 1, 1, h, w, a, sl, gap, x, y, s.device_resolution,
                  status);
      x += step * std::cos(a);
      y += step * std::sin(a);
    }
  }
}

}  // namespace

void EMTEXT(int n, std::span<const std::int32_t> codes) {
  constexpr int f = 294;
  IglSta& s = iglsta;
  n = std::clamp<int>(n, 0, static_cast<int>(codes.size()));
  const int font = s.text_font;
  int outline = 1;
  OFEXIS(font, outline);
  const StrokeStore& st = stroke_store();
  if (outline != 0) {
    if (st.get(st.get(1)) != kEnd) return kernel_error(f, 30);
    if (font < 0 || font > st.highest) return kernel_error(f, 21);
    if (st.get(3 + font) == 0) return kernel_error(f, 22);
    if (st.get(st.get(3 + font) + 1) != font) return kernel_error(f, 23);
  }
  const int relative = s.relative_mode, post = s.post_multiply, dash = s.dash_pattern;
  const int pattern = s.fill_pattern, outline_flag = s.fill_outline;
  const Colour line = s.line_colour, shade = s.shade_colour;
  s.relative_mode = 0;
  s.post_multiply = 1;
  DASHPT(0);
  FILPAN(0, 1);
  SHDCLR(s.text_colour);
  if (s.device_fills == 0) FILPAN(24, 1);
  {
    const int e0 = IERRNM(1);
    LINCLR(s.text_colour);
    keep_error(e0);
  }
  if (outline != 0) {
    float x = 0, y = 0;
    WHERE(x, y);
    TRANSL(x, y);
    const float a = s.text_angle, sl = s.text_slant;
    ROTATE(a / s.angle_factor, (a - sl) / s.angle_factor);
    int d = st.get(3 + font);
    float xmin = static_cast<float>(st.get(d + 3)), xmax = static_cast<float>(st.get(d + 4));
    float ymin = static_cast<float>(st.get(d + 5)), ymax = static_cast<float>(st.get(d + 6));
    float cw = xmax - xmin, ch = ymax - ymin;
    const float gap = s.text_gaps[0] * cw;
    const float sx = cw != 0.0f ? s.text_size[0] / cw : 0.0f;
    const float cs = std::fabs(std::cos(sl)) * ch;
    const float sy = cs != 0.0f ? s.text_size[1] / cs : 0.0f;
    SCALE(sx, sy);
    if (s.error_number == 7301 || sx == 0.0f || sy == 0.0f) {
      kernel_warning(f, 25);
    } else {
      float x1 = 0, y1 = 0, x0 = 0, y0 = 0;
      REVTRN(100.0f / s.device_resolution, 100.0f / s.device_resolution, x1, y1);
      REVTRN(0.0f, 0.0f, x0, y0);
      const float dot = std::hypot(x1 - x0, y1 - y0);
      Stroker stroker(dot, font);
      for (int i = 0; i < n; ++i) {
        const int code = codes[static_cast<std::size_t>(i)];
        d = st.get(3 + font);
        xmin = static_cast<float>(st.get(d + 3));
        xmax = static_cast<float>(st.get(d + 4));
        ymin = static_cast<float>(st.get(d + 5));
        ymax = static_cast<float>(st.get(d + 6));
        cw = xmax - xmin;
        ch = ymax - ymin;
        float ox = xmin, oy = ymin;
        if (s.marker_drawing != 0) {
          ox = std::trunc((xmin + xmax) / 2 + 0.5f);
          oy = std::trunc((ymin + ymax) / 2 + 0.5f);
        }
        const float gx = cw / 6, gy = ch / 11;
        float width = cw;
        const int e0 = IERRNM(1);
        int ptr = 0;
        TXTPAG(code, font, ptr);
        bool missing = s.error_number != 0 || ptr <= 0;
        if (!missing) s.error_number = e0;
        if (!missing) {
          const int end = st.get(ptr);
          // The pending operation; kNoOperation until the first command
          // word (M = 0 is an operation: a polyline, as every M not listed).
          constexpr int kNoOperation = -1;
          int op = kNoOperation;
          bool flag = false;
          std::vector<Point> points;
          bool warned = false;
          auto finish = [&] {
            if (op == kNoOperation) {
              points.clear();  // points before any operation belong to none
              return;
            }
            std::vector<Point> kept;
            kept.reserve(points.size());
            for (std::size_t k = 0; k < points.size(); ++k) {
              const bool keep = k == 0 ? !points[0].flag : points[k].flag == points[k - 1].flag;
              if (keep) kept.push_back(points[k]);
            }
            if (op == 8) {
              if (s.text_spacing == 2 && kept.size() >= 2) {
                // Points are offsets from the origin in use.
                ox += kept[0].x;
                oy += kept[0].y;
                width = kept[1].x - kept[0].x;
              }
            } else {
              stroker.run(op, kept, ch);
            }
            points.clear();
          };
          std::vector<std::array<int, 2>> decoded;
          int format = 1;
          for (int w = ptr + 1; w <= end && !missing; ++w) {
            const int v = st.get(w);
            if (v == kEnd) {
              finish();
              break;
            }
            if (v < 0) {
              const long long c = -static_cast<long long>(v);
              format = static_cast<int>(c / 100);
              const int m = static_cast<int>(c % 100);
              if (m == 6 || m == 7) {
                flag = m == 6;
                continue;
              }
              finish();
              op = m;
              continue;
            }
            if (op == kNoOperation && w == ptr + 1) {
              kernel_warning(f, 32);
              missing = true;
              break;
            }
            int second = 0;
            if (format == 3) {
              second = st.get(w + 1);
              if (second < 0 || w + 1 > end) {
                kernel_warning(f, 33);
                missing = true;
                break;
              }
              ++w;
            }
            decoded.clear();
            decode(format, v, second, decoded);
            for (const auto& pnt : decoded) {
              if (points.size() == kPoints && !warned) {
                kernel_warning(f, 24);
                warned = true;
              }
              points.push_back({static_cast<float>(pnt[0]) - ox, static_cast<float>(pnt[1]) - oy, flag});
            }
          }
        }
        if (missing) {
          missing_sign(gx, gy);
          TRANSL(cw + gap, 0.0f);
          continue;
        }
        TRANSL(gap + width, 0.0f);
      }
    }
  }
  if (outline == 0) outline_text(n, codes);
  MOVE(0.0f, 0.0f);
  DASHPT(dash);
  FILPAN(pattern, outline_flag);
  {
    const int e0 = IERRNM(1);
    LINCLR(line);
    SHDCLR(shade);
    keep_error(e0);
  }
  s.relative_mode = relative;
  s.post_multiply = post;
  TRIDNT(0);
}

}  // namespace vp
