// Text output: the two entries for text (a string at the current position,
// and a string fed to the type-setting buffer), the text box, character
// codes of a string, and the measures of a run of codes in the current font.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_internal.hpp"
#include "vmbase/codepage.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

// This bounds both a single string and the type-setting buffer. TEXT and TXTENT warn when they cut
// a longer count down to it, while TYPSET cuts silently.
constexpr int kMaxCodes = 320;

// The advance of CODE in font units, as the software text makes it: the
// cell width, or with proportional spacing the width its metrics give.
float advance_units(const StrokeStore& st, int d, int code, float cell) {
  // Fixed spacing, a code outside the font's range, and a character without usable metrics all end
  // in the plain cell width, so the caller gets a width in every case.
  if (iglsta.text_spacing != 2 || d <= 0) return cell;
  const int a = st.get(d + 7), b = st.get(d + 8);
  if (code < a || code > b) return cell;
  int v = st.get(d + 9 + (code - a));
  // A negative entry is a character that is not loaded yet; TXTPAG fetches it and replaces v with
  // its place. An error already pending is put back afterwards, so that measuring does not disturb
  // it.
  if (v < 0) {
    const int aside = IERRNM(1);
    TXTPAG(code, iglsta.text_font, v);
    iglsta.error_number = aside;
    d = st.header(iglsta.text_font);
  }
  if (v <= 0) return cell;
  // A metrics operation (command word of operation 8) gives two points.
  const int end = st.get(v);
  int format = 1;
  bool metrics = false;
  std::vector<long long> xs;
  // The limit of 20000 words ends the scan even if the stored end is nonsense.
  for (int i = v + 1; i < end && i - v < 20000; ++i) {
    const int w = st.get(i);
    if (w < 0) {
      if (metrics) break;
      // Widening before the sign change keeps the smallest int from overflowing. The command -208,
      // for instance, is format 2, operation 8.
      const long long c = -static_cast<long long>(w);
      format = static_cast<int>(c / 100);
      metrics = c % 100 == 8;
      continue;
    }
    if (!metrics) continue;
    // The formats pack x differently: 2 and 4 hold one point to a word with an offset of 50 or
    // 256, and 3 uses two words, of which the second is skipped. Any other format holds up to two
    // points: 4706 is the bytes 18 and 98, giving x values 1 and 6 and an advance of 5. A low byte
    // of 128 or more means there is no second point.
    if (format == 2) xs.push_back(w / 256 - 50);
    else if (format == 3) {
      xs.push_back(w - 10000);
      ++i;
    } else if (format == 4) xs.push_back(w / 4096 - 256);
    else {
      xs.push_back((w / 256) / 16);
      if (w % 256 < 128) xs.push_back((w % 256) / 16);
    }
    if (xs.size() >= 2) break;
  }
  if (xs.size() < 2) return cell;
  return static_cast<float>(xs[1] - xs[0]);
}

}  // namespace

// Adds up the advances and the gaps between characters, and finds how many leading codes fit in
// maxlen. With a width of 2, a gap factor of 0.5 and fixed spacing, the running length is 2, 5, 8,
// so a maxlen of 6 gives nfit = 2 while len still covers the full run. A maxlen that is not
// positive means no limit.
void LINSIZ(int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len) {
  const IglSta& s = iglsta;
  const StrokeStore& st = stroke_store();
  n = std::clamp<int>(n, 0, static_cast<int>(codes.size()));
  int font = s.text_font;
  int d = st.header(font);
  if (d <= 0) d = st.header(0);
  float cell = static_cast<float>(static_cast<double>(st.get(d + 4)) - st.get(d + 3));
  // The width is a divisor below, so an empty or reversed cell is replaced by 6.
  if (!(cell > 0.0f)) cell = 6.0f;
  const float w = s.text_size[0], e = w * s.text_gaps[0];
  len = 0.0f;
  nfit = 0;
  for (int i = 0; i < n; ++i) {
    // The header is looked up again for each code because measuring the one before may have loaded
    // a character.
    const float adv = w / cell * advance_units(st, st.header(font), codes[static_cast<std::size_t>(i)], cell);
    len += (i > 0 ? e : 0.0f) + adv;
    // Comparing nfit with i keeps the count to an unbroken run from the start: once one code fails
    // to fit, a later one cannot be counted even if a negative gap shortens the line.
    if (maxlen > 0.0f && len <= maxlen && nfit == i) nfit = i + 1;
  }
  if (!(maxlen > 0.0f)) nfit = n;
}

void LINSIZ2(int n, std::span<const std::int32_t> codes, float maxlen, int& nfit, float& len) {
  LINSIZ(n, codes, maxlen, nfit, len);
}

// Gives the unrotated box in world units, from the current position to one text length right and
// one character height up. It is empty when n is negative, and that includes -1, which TEXT
// accepts as the whole string.
void TXTENT(int n, std::string_view string, float& x1, float& y1, float& x2, float& y2) {
  IglSta& s = iglsta;
  WHERE(x1, y1);
  x2 = x1;
  y2 = y1;
  if (n < 0) return kernel_error(628, 1);
  if (n > kMaxCodes) {
    n = kMaxCodes;
    kernel_warning(628, 21);
  }
  std::vector<std::int32_t> codes(kMaxCodes);
  int ncodes = 0;
  FIXMAP(n, string, ncodes, codes);
  int nfit = 0;
  float len = 0.0f;
  LINSIZ(ncodes, codes, -1.0f, nfit, len);
  const int rel = s.relative_mode;
  // REVTRN is given an absolute device point here, so relative mode is switched off for the call
  // and then restored.
  s.relative_mode = 0;
  REVTRN(s.current_x() + len, s.current_y() + s.text_size[1], x2, y2);
  s.relative_mode = rel;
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
  // Modes 1 to 9 form a grid: left, centre, right within a row, and bottom, middle, top from row
  // to row. Mode 5 therefore moves the box back by half its width and half its height; other
  // values leave it alone.
  if (m == 2 || m == 5 || m == 8) sx = -w / 2;
  if (m == 3 || m == 6 || m == 9) sx = -w;
  if (m == 4 || m == 5 || m == 6) sy = -h / 2;
  if (m == 7 || m == 8 || m == 9) sy = -h;
  xmin += sx;
  xmax += sx;
  ymin += sy;
  ymax += sy;
  // The corners turn about the current position, not the middle of the box. A centred 4 by 2 text
  // at (10, 10) turned by 90 degrees gives a box from (9, 8) to (11, 12).
  const float ca = std::cos(s.text_angle), sa = std::sin(s.text_angle);
  const float px[4] = {xmin, xmax, xmax, xmin}, py[4] = {ymin, ymin, ymax, ymax};
  // Starting inside out lets the first corner set all four limits. The order is xmin, ymin, xmax,
  // ymax.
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

// Maps the string to font codes, measures its box, journals it, sends the box to the device and
// draws the codes with ATEXT.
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
  // An earlier error or warning, such as the one for a string that was cut, is kept in e0 and put
  // back if drawing adds none of its own.
  const int e0 = IERRNM(1);
  float x = 0, y = 0;
  WHERE(x, y);
  MOVE(x, y);
  std::array<float, 4> box{}, xc{}, yc{};
  TXBOX(n, string, box, xc, yc);
  int count = 0;
  // The mapping and the measuring are done before this conversion. The journal below takes its
  // codes from the string afterwards, while ATEXT gets the mapped codes.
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
  // The other entry needs a string it can alter, so it works on a copy and the caller's text is
  // left alone.
  std::string copy(string);
  TEXT(n, copy);
}

void TYPSET(int n, std::string& string) {
  IglSta& s = iglsta;
  if (n == -1) n = static_cast<int>(std::min<std::size_t>(string.size(), 2147483647u));
  // A count below -1 is no length for the buffer or the journal.
  if (n < 0) return kernel_error(37, 1);
  // Only the free part of the buffer is used: with 300 codes already held, a string of 50 is cut
  // to 20, and a full buffer leaves n at 0.
  const int room = kMaxCodes - std::clamp(s.typeset_count, 0, kMaxCodes);
  n = std::min({n, room, static_cast<int>(std::min<std::size_t>(string.size(), kMaxCodes))});
  std::vector<std::int32_t> codes(kMaxCodes);
  int ncodes = 0;
  FIXMAP(n, string, ncodes, codes);
  int count = 0;
  vm::CPGCNVTNU(string, n, count);
  const std::size_t at = static_cast<std::size_t>(kMaxCodes - room);
  // The new codes go directly behind those already held, and the journal is written from that same
  // stretch of the buffer.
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
// The four entries below differ only in the opcode they journal and the mode they store, 1 to 4.
// The text_changed flag records that a text setting is no longer what it was.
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
