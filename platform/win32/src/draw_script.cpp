// The drawing script interpreter.
#include "win32/draw_script.hpp"

#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

#include "win32/gdi.hpp"

namespace win32 {
namespace {

constexpr long kCoordLimit = 1L << 24;
constexpr long kSizeLimit = 16384;

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

bool number(std::string_view s, long lo, long hi, long& v, int base = 10) {
  if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return ec == std::errc() && p == s.data() + s.size() && v >= lo && v <= hi;
}

class Script {
 public:
  ~Script() {
    if (dc_) {
      SelectObject(dc_, GetStockObject(BLACK_PEN));
      SelectObject(dc_, GetStockObject(WHITE_BRUSH));
      if (old_bitmap_) SelectObject(dc_, old_bitmap_);
      DeleteDC(dc_);
    }
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
    if (bitmap_) DeleteObject(bitmap_);
  }

  HDC dc() const { return dc_; }

  // One line; false with `why` set.
  bool line(const std::vector<std::string_view>& w, std::string& why) {
    const std::string_view cmd = w[0];
    if (!dc_ && cmd != "size") return bad(why, "the first call must be size W H");
    if (cmd == "size") return size(w, why);
    if (cmd == "rop2") {
      long n;
      if (w.size() != 2 || !number(w[1], 1, 16, n)) return bad(why, "rop2 takes a mode from 1 to 16");
      SetROP2(dc_, static_cast<int>(n));
      return true;
    }
    if (cmd == "pen") return pen(w, why);
    if (cmd == "brush") return brush(w, why);
    if (cmd == "textcolor" || cmd == "bkcolor") {
      COLORREF c;
      if (w.size() != 4 || !colour(w, 1, c)) return bad(why, std::string(cmd) + " takes R G B from 0 to 255");
      if (cmd == "textcolor") SetTextColor(dc_, c);
      else SetBkColor(dc_, c);
      return true;
    }
    if (cmd == "fillmode") {
      long n;
      if (w.size() != 2 || !number(w[1], 1, 2, n)) return bad(why, "fillmode takes 1 (alternate) or 2 (winding)");
      SetPolyFillMode(dc_, static_cast<int>(n));
      return true;
    }
    if (cmd == "polyline" || cmd == "polygon") {
      std::vector<POINT> pts;
      if (w.size() < 5 || (w.size() - 1) % 2 != 0) return bad(why, std::string(cmd) + " takes two or more points X Y");
      for (std::size_t i = 1; i < w.size(); i += 2) {
        long x, y;
        if (!number(w[i], -kCoordLimit, kCoordLimit, x) || !number(w[i + 1], -kCoordLimit, kCoordLimit, y))
          return bad(why, "a coordinate is not a whole number in range");
        pts.push_back({static_cast<LONG>(x), static_cast<LONG>(y)});
      }
      const BOOL ok = cmd == "polyline" ? Polyline(dc_, pts.data(), static_cast<int>(pts.size()))
                                        : Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
      return ok || bad(why, std::string(cmd) + " failed");
    }
    if (cmd == "rectangle" || cmd == "ellipse") {
      long v[4];
      if (w.size() != 5) return bad(why, std::string(cmd) + " takes L T R B");
      for (int i = 0; i < 4; ++i)
        if (!number(w[static_cast<std::size_t>(i) + 1], -kCoordLimit, kCoordLimit, v[i]))
          return bad(why, "a coordinate is not a whole number in range");
      const int l = static_cast<int>(v[0]), t = static_cast<int>(v[1]), r = static_cast<int>(v[2]),
                b = static_cast<int>(v[3]);
      const BOOL ok = cmd == "rectangle" ? Rectangle(dc_, l, t, r, b) : Ellipse(dc_, l, t, r, b);
      return ok || bad(why, std::string(cmd) + " failed");
    }
    if (cmd == "patblt") {
      long v[4], rop;
      if (w.size() != 6) return bad(why, "patblt takes X Y W H ROP");
      for (int i = 0; i < 4; ++i)
        if (!number(w[static_cast<std::size_t>(i) + 1], -kCoordLimit, kCoordLimit, v[i]))
          return bad(why, "a coordinate is not a whole number in range");
      if (!number(w[5], 0, 0xFFFFFF, rop, 16)) return bad(why, "the raster operation is not a hex number");
      return PatBlt(dc_, static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                    static_cast<DWORD>(rop)) ||
             bad(why, "patblt takes an operation without source");
    }
    if (cmd == "mono") return mono(w, why);
    return bad(why, "unknown call \"" + std::string(cmd) + "\"");
  }

 private:
  static bool bad(std::string& why, std::string text) {
    why = std::move(text);
    return false;
  }

  static bool colour(const std::vector<std::string_view>& w, std::size_t at, COLORREF& c) {
    long r, g, b;
    if (!number(w[at], 0, 255, r) || !number(w[at + 1], 0, 255, g) || !number(w[at + 2], 0, 255, b)) return false;
    c = RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    return true;
  }

  bool size(const std::vector<std::string_view>& w, std::string& why) {
    long width, height;
    if (dc_) return bad(why, "size comes once, first");
    if (w.size() != 3 || !number(w[1], 1, kSizeLimit, width) || !number(w[2], 1, kSizeLimit, height))
      return bad(why, "size takes W H from 1 to 16384");
    HDC screen = GetDC(nullptr);
    if (!screen) return bad(why, "no screen");
    bitmap_ = CreateCompatibleBitmap(screen, static_cast<int>(width), static_cast<int>(height));
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bitmap_ || !dc_) return bad(why, "cannot make the bitmap");
    old_bitmap_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, static_cast<int>(width), static_cast<int>(height), BLACKNESS);
    return true;
  }

  void use_pen(HPEN p) {
    SelectObject(dc_, p ? static_cast<HGDIOBJ>(p) : GetStockObject(NULL_PEN));
    if (pen_) DeleteObject(pen_);
    pen_ = p;
  }

  void use_brush(HBRUSH b) {
    SelectObject(dc_, b ? static_cast<HGDIOBJ>(b) : GetStockObject(NULL_BRUSH));
    if (brush_) DeleteObject(brush_);
    brush_ = b;
  }

  bool pen(const std::vector<std::string_view>& w, std::string& why) {
    if (w.size() == 2 && w[1] == "null") {
      use_pen(nullptr);
      return true;
    }
    COLORREF c;
    if ((w.size() != 4 && w.size() != 5 && w.size() != 7) || !colour(w, 1, c))
      return bad(why, "pen takes null or R G B [WIDTH CAP JOIN]");
    long width = 0;
    if (w.size() >= 5 && !number(w[4], 0, 1000, width)) return bad(why, "the pen width is not from 0 to 1000");
    int cap = PS_ENDCAP_ROUND, join = PS_JOIN_ROUND;
    if (w.size() == 7) {
      if (w[5] == "round") cap = PS_ENDCAP_ROUND;
      else if (w[5] == "square") cap = PS_ENDCAP_SQUARE;
      else if (w[5] == "flat") cap = PS_ENDCAP_FLAT;
      else return bad(why, "the pen's cap is round, square or flat");
      if (w[6] == "round") join = PS_JOIN_ROUND;
      else if (w[6] == "bevel") join = PS_JOIN_BEVEL;
      else if (w[6] == "miter") join = PS_JOIN_MITER;
      else return bad(why, "the pen's join is round, bevel or miter");
    }
    HPEN p;
    if (width <= 1) {
      p = CreatePen(PS_SOLID, 0, c);
    } else {
      LOGBRUSH lb;
      lb.lbStyle = BS_SOLID;
      lb.lbColor = c;
      p = ExtCreatePen(static_cast<DWORD>(PS_GEOMETRIC | cap | join | PS_SOLID), static_cast<DWORD>(width), &lb, 0,
                       nullptr);
    }
    if (!p) return bad(why, "cannot make the pen");
    use_pen(p);
    return true;
  }

  bool brush(const std::vector<std::string_view>& w, std::string& why) {
    if (w.size() == 2 && w[1] == "null") {
      use_brush(nullptr);
      return true;
    }
    if (w.size() >= 2 && w[1] == "pattern") {
      if (w.size() != 10) return bad(why, "brush pattern takes eight hex rows");
      unsigned char rows[16] = {};
      for (int i = 0; i < 8; ++i) {
        long v;
        if (!number(w[static_cast<std::size_t>(i) + 2], 0, 255, v, 16))
          return bad(why, "a pattern row is not a hex byte");
        rows[i * 2] = static_cast<unsigned char>(v);
      }
      HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
      HBRUSH b = bm ? CreatePatternBrush(bm) : nullptr;
      if (bm) DeleteObject(bm);
      if (!b) return bad(why, "cannot make the brush");
      use_brush(b);
      return true;
    }
    COLORREF c;
    if (w.size() != 4 || !colour(w, 1, c)) return bad(why, "brush takes R G B, null or pattern B0 ... B7");
    HBRUSH b = CreateSolidBrush(c);
    if (!b) return bad(why, "cannot make the brush");
    use_brush(b);
    return true;
  }

  bool mono(const std::vector<std::string_view>& w, std::string& why) {
    long width, height, x, y, rop;
    if (w.size() < 6 || !number(w[1], 1, kSizeLimit, width) || !number(w[2], 1, kSizeLimit, height) ||
        !number(w[3], -kCoordLimit, kCoordLimit, x) || !number(w[4], -kCoordLimit, kCoordLimit, y))
      return bad(why, "mono takes W H X Y ROP BYTES...");
    if (!number(w[5], 0, 0xFFFFFF, rop, 16)) return bad(why, "the raster operation is not a hex number");
    const std::size_t stride = static_cast<std::size_t>((width + 15) / 16) * 2;
    const std::size_t need = stride * static_cast<std::size_t>(height);
    if (w.size() - 6 != need)
      return bad(why, "mono needs " + std::to_string(need) + " bytes (rows of whole 16-bit words), not " +
                          std::to_string(w.size() - 6));
    std::vector<unsigned char> bytes(need);
    for (std::size_t i = 0; i < need; ++i) {
      long v;
      if (!number(w[6 + i], 0, 255, v, 16)) return bad(why, "a byte is not hex");
      bytes[i] = static_cast<unsigned char>(v);
    }
    HBITMAP bm = CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 1, bytes.data());
    HDC src = bm ? CreateCompatibleDC(dc_) : nullptr;
    if (!src) {
      if (bm) DeleteObject(bm);
      return bad(why, "cannot make the monochrome bitmap");
    }
    HGDIOBJ old = SelectObject(src, bm);
    const BOOL ok = BitBlt(dc_, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                           static_cast<int>(height), src, 0, 0, static_cast<DWORD>(rop));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bm);
    return ok || bad(why, "the copy failed");
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
};

}  // namespace

bool run_draw_script(std::istream& in, const std::function<bool(HDC, std::string&)>& done, std::string& error) {
  Script script;
  std::string text;
  long number_of_line = 0;
  while (std::getline(in, text)) {
    ++number_of_line;
    const auto w = words_of(text);
    if (w.empty() || w[0][0] == '#') continue;
    std::string why;
    if (!script.line(w, why)) {
      error = "line " + std::to_string(number_of_line) + ": " + why;
      return false;
    }
  }
  if (!script.dc()) {
    error = "line " + std::to_string(number_of_line + 1) + ": the script has no size line";
    return false;
  }
  return done(script.dc(), error);
}

}  // namespace win32
