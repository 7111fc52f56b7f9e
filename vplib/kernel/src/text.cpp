// Text output: the two entries for text (a string at the current position,
// and a string fed to the type-setting buffer), the text box, character
// codes of a string, and the measures of a run of codes in the current font.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_internal.hpp"
#include "vmbase/codepage.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kMaxCodes = 320;

constexpr int kGuard = -9999;

// The width of CODE in the current stroke font: the first two points of its
// width record (kind 8) scaled from the font's design width D to the
// character width CW; CW when the character does not load, its first
// record is no width record or the record cannot be read (errors F/31 and
// F/32, as warnings).
float stroke_width(int f, int code, int font, double design, float cw) {
  const int saved = IERRNM(1);
  int ptr = 0;
  TXTPAG(code, font, ptr);
  if (iglsta.error_number != 0 || ptr <= 0) return cw;
  iglsta.error_number = saved;
  const StrokeStore& st = stroke_store();
  const int end = st.get(ptr);
  const int head = st.get(ptr + 1);
  if (head >= 0) {
    kernel_warning(f, 31);
    return cw;
  }
  const long long c = -static_cast<long long>(head);
  if (c % 100 != 8) return cw;
  const long long encoding = c / 100;
  std::vector<long long> xs;
  for (int i = ptr + 2; i < end && xs.size() < 2; ++i) {
    const int w = st.get(i);
    if (w <= 0) break;
    if (encoding == 2) {
      xs.push_back(w / 256 - 50);
    } else if (encoding == 3) {
      const int second = st.get(i + 1);
      if (second < 0) {
        kernel_warning(f, 32);
        return cw;
      }
      xs.push_back(static_cast<long long>(w) - 10000);
      ++i;
    } else if (encoding == 4) {
      xs.push_back(w / 4096 - 256);
    } else {
      xs.push_back(((w / 256) % 256) / 16);
      if (w % 256 < 128 && xs.size() < 2) xs.push_back((w % 256) / 16);
    }
  }
  if (xs.size() < 2 || design == 0) return cw;
  return static_cast<float>(static_cast<double>(xs[1] - xs[0]) * cw / design);
}

// The measure of LINSIZ (GAP_EVERY: the gap after every character) and
// LINSIZ2 (only between characters), with function code F for errors.
void measure(int f, bool gap_every, int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len) {
  const IglSta& s = iglsta;
  n = std::clamp<int>(n, 0, static_cast<int>(codes.size()));
  nfit = 0;
  len = 0.0f;
  const float cw = s.text_size[0];
  const float gap = cw * s.text_gaps[0];
  // An outline font of the font index is measured by the outline text
  // engine, in inches: F inches a GDU.
  if (s.text_spacing != 1) {
    int missing = 1;
    OFEXIS(s.text_font, missing);
    if (missing == 0) {
      int status = 0;
      kof::OFFNTS(s.text_font, status);
      const float scale = s.device_cm / 254.0f;
      float result = 0.0f;
      kof::OFMEAS(codes.first(static_cast<std::size_t>(n)), n, s.text_spacing, s.text_size[1] * scale, cw * scale,
                  s.text_slant, s.text_angle, s.text_gaps[0], result, status);
      if (scale != 0.0f) len = result / scale;
      nfit = n;
      return;
    }
  }
  if (s.text_spacing == 1) {
    nfit = n;
    if (maxlen > 0.0f && cw + gap > 0.0f) {
      // The quotient may pass any int (a room far wider than a character).
      const double fit = std::trunc((static_cast<double>(maxlen) + gap) / (static_cast<double>(cw) + gap));
      nfit = fit >= n ? n : fit <= 0 ? 0 : static_cast<int>(fit);
    }
    nfit = std::max(nfit, 0);
    len = nfit * (cw + gap) - (gap_every || nfit == 0 ? 0.0f : gap);
    return;
  }
  const StrokeStore& st = stroke_store();
  const int font = s.text_font;
  if (st.get(st.get(1)) != kGuard) return kernel_error(f, 30);
  if (font < 0 || font > st.highest) return kernel_error(f, 21);
  const int d = st.get(3 + font);
  if (d <= 0) return kernel_error(f, 22);
  if (st.get(d + 1) != font) return kernel_error(f, 23);
  const double design = static_cast<double>(st.get(d + 4)) - st.get(d + 3);
  for (int i = 0; i < n; ++i) {
    float width = stroke_width(f, codes[static_cast<std::size_t>(i)], font, design, cw);
    if (gap_every || i > 0) width += gap;
    if (maxlen > 0.0f && len + width > maxlen) break;
    len += width;
    ++nfit;
  }
}

}  // namespace

void LINSIZ(int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len) {
  measure(17, true, n, codes, maxlen, nfit, len);
}

void LINSIZ2(int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len) {
  measure(948, false, n, codes, maxlen, nfit, len);
}

void TXTENT(int n, std::string_view string, float& x1, float& y1, float& x2, float& y2) {
  TXTENT2(n, string, 0, x1, y1, x2, y2);
}

void TXTENT2(int n, std::string_view string, int mode, float& x1, float& y1, float& x2, float& y2) {
  IglSta& s = iglsta;
  if (n < 0) return kernel_error(628, 1);
  if (n > kMaxCodes) {
    n = kMaxCodes;
    kernel_warning(628, 21);
  }
  WHERE(x1, y1);
  x2 = x1;
  y2 = y1;
  std::vector<std::int32_t> codes(kMaxCodes);
  int ncodes = 0;
  FIXMAP(n, string, ncodes, codes);
  int nfit = 0;
  float len = 0.0f;
  if (mode == 0) LINSIZ(ncodes, codes, -1.0f, nfit, len);
  else LINSIZ2(ncodes, codes, -1.0f, nfit, len);
  const int rel = s.relative_mode;
  s.relative_mode = 0;
  REVTRN(s.current_x() + len, s.current_y() + s.text_size[1], x2, y2);
  s.relative_mode = rel;
}

void TXTLOC(double x, double y, std::span<double, 4> box) {
  const double w = box[2] - box[0], h = box[3] - box[1];
  int code = static_cast<int>(VALCTX(7));  // the current text symbol's position code
  if (code == 0) code = iglsta.text_cursor_mode;
  if (code < 1 || code > 9) code = 7;
  const int column = (code - 1) % 3, row = (code - 1) / 3;
  const double dx = column == 0 ? x : column == 1 ? x - w / 2 : x - w;
  const double dy = row == 0 ? y : row == 1 ? y - h / 2 : y - h;
  box[0] += dx;
  box[2] += dx;
  box[1] += dy;
  box[3] += dy;
}

void TXBOX(int n, std::string_view string, std::array<float, 4>& box, std::array<float, 4>& xc,
           std::array<float, 4>& yc) {
  const IglSta& s = iglsta;
  float x0 = 0, y0 = 0;
  WHERE(x0, y0);
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  TXTENT(n, string, xmin, ymin, xmax, ymax);
  const float w = xmax - xmin, h = ymax - ymin;
  const int m = s.text_cursor_mode;
  float sx = 0.0f, sy = 0.0f;
  if (m == 2 || m == 5 || m == 8) sx = -w / 2;
  if (m == 3 || m == 6 || m == 9) sx = -w;
  if (m == 4 || m == 5 || m == 6) sy = -h / 2;
  if (m == 7 || m == 8 || m == 9) sy = -h;
  xmin += sx;
  xmax += sx;
  ymin += sy;
  ymax += sy;
  const float ca = std::cos(s.text_angle), sa = std::sin(s.text_angle);
  const float px[4] = {xmin, xmax, xmax, xmin}, py[4] = {ymin, ymin, ymax, ymax};
  box = {9.9e9f, 9.9e9f, -9.9e9f, -9.9e9f};
  for (std::size_t i = 0; i < 4; ++i) {
    xc[i] = x0 + (px[i] - x0) * ca - (py[i] - y0) * sa;
    yc[i] = y0 + (px[i] - x0) * sa + (py[i] - y0) * ca;
    box[0] = std::min(box[0], xc[i]);
    box[1] = std::min(box[1], yc[i]);
    box[2] = std::max(box[2], xc[i]);
    box[3] = std::max(box[3], yc[i]);
  }
}

void TEXT(int n, std::string& string) {
  IglSta& s = iglsta;
  if (n == -1) n = static_cast<int>(std::min<std::size_t>(string.size(), 2147483647u));
  if (n < 0) return kernel_error(20, 1);
  if (n > kMaxCodes) {
    n = kMaxCodes;
    kernel_warning(20, 21);
  }
  // Never past the string itself.
  n = std::min<int>(n, static_cast<int>(std::min<std::size_t>(string.size(), kMaxCodes)));
  std::vector<std::int32_t> codes(kMaxCodes);
  int ncodes = 0;
  FIXMAP(n, string, ncodes, codes);
  const int e0 = IERRNM(1);
  float x = 0, y = 0;
  WHERE(x, y);
  MOVE(x, y);
  std::array<float, 4> box{}, xc{}, yc{};
  TXBOX(n, string, box, xc, yc);
  int count = 0;
  vm::CPGCNVTNU(string, n, count);
  std::vector<std::int32_t> journalled(static_cast<std::size_t>(n));
  UIOSTI(n, string, journalled);
  journal(20, journalled, {});
  JournalScope scope(20);
  journal(-9999, {}, box);
  const double b[4] = {box[0], box[1], box[2], box[3]};
  DDGRPH(57, 4, b);
  ATEXT(ncodes, std::span<const std::int32_t>(codes).first(static_cast<std::size_t>(ncodes)));
  if (s.error_number != 0) ERRCNV(561, 20);
  else s.error_number = e0;
}

void TEXT(int n, std::string_view string) {
  std::string copy(string);
  TEXT(n, copy);
}

void TYPSET(int n, std::string& string) {
  IglSta& s = iglsta;
  if (n == -1) n = static_cast<int>(std::min<std::size_t>(string.size(), 2147483647u));
  // A count below -1 is no length for the buffer or the journal.
  if (n < 0) return kernel_error(37, 1);
  const int room = kMaxCodes - std::clamp(s.typeset_count, 0, kMaxCodes);
  n = std::min({n, room, static_cast<int>(std::min<std::size_t>(string.size(), kMaxCodes))});
  std::vector<std::int32_t> codes(kMaxCodes);
  int ncodes = 0;
  FIXMAP(n, string, ncodes, codes);
  int count = 0;
  vm::CPGCNVTNU(string, n, count);
  const std::size_t at = static_cast<std::size_t>(kMaxCodes - room);
  UIOSTI(n, string, std::span<std::int32_t>(s.typeset_buffer).subspan(at));
  journal(37, std::span<const std::int32_t>(s.typeset_buffer).subspan(at, static_cast<std::size_t>(n)), {});
  JournalScope scope(37);
  const int e0 = IERRNM(1);
  ATYPST(ncodes, std::span<const std::int32_t>(codes).first(static_cast<std::size_t>(ncodes)));
  if (s.error_number != 0) ERRCNV(563, 37);
  else s.error_number = e0;
}

void TYPSET(int n, std::string_view string) {
  std::string copy(string);
  TYPSET(n, copy);
}

namespace {
void justification(int opcode, int mode) {
  journal(opcode, {}, {});
  JournalScope scope(opcode);
  iglsta.text_justification = mode;
  iglsta.text_changed = 1;
}
}  // namespace

void TXLEFT() { justification(125, 1); }
void TXRITE() { justification(126, 2); }
void TXCENT() { justification(127, 3); }
void TXBOTH() { justification(128, 4); }

}  // namespace vp
