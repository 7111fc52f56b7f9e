#include "xlib/bitmap.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/xlib/bitmap";
int last_error() { return static_cast<int>(win32::GetLastError()); }

// The largest side a picture file may give; larger sizes are refused
// before anything is allocated.
constexpr long kMaxSide = 32767;
constexpr win32::DWORD kReadOnlyAttribute = 0x1;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_text(const char* name) {
  if (!name || std::strlen(name) > 1023) return File();
  return File(std::fopen(name, "r"));
}

bool read_line(std::FILE* f, char (&line)[1001]) {
  if (!std::fgets(line, sizeof line, f)) return false;
  return true;
}

// The decimal number one character after `word` in `line`; -1 when absent.
long number_after(const char* line, const char* word) {
  const char* at = std::strstr(line, word);
  if (!at) return -1;
  at += std::strlen(word);
  if (*at == '\0') return -1;
  ++at;  // the separating character
  char* end = nullptr;
  const long v = std::strtol(at, &end, 10);
  if (end == at) return -1;
  return v;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A block from MemAlloc that is freed on every way out.
struct Bytes {
  std::uint8_t* p = nullptr;
  ~Bytes() {
    if (p) MemFree(p);
  }
  bool take(std::size_t n) {
    void* block = nullptr;
    if (MemAlloc(&block, n) != 1) return false;
    p = static_cast<std::uint8_t*>(block);
    std::memset(p, 0xFF, n);
    return true;
  }
};

// Rows of a monochrome bitmap are whole 16-bit words.
std::size_t mono_row_bytes(long width) { return static_cast<std::size_t>((width + 15) / 16) * 2; }

}  // namespace

std::uint8_t ReverseBits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>((r << 1) | ((b >> i) & 1));
  return r;
}

Status LoadBitmapTextFile(const char* file, HBITMAP& bitmap, std::int32_t& width, std::int32_t& height) {
  File f = open_text(file);
  if (!f) return 0;
  char line[1001];
  if (!read_line(f.get(), line)) return 0;
  if (line[0] != '#') {
    f.reset();
    return LoadSunIconFile(file, bitmap, width, height);
  }
  const long w = number_after(line, "_width");
  if (!read_line(f.get(), line)) return 0;
  const long h = number_after(line, "_height");
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;

  // The file's rows are whole bytes; the bitmap's rows whole 16-bit words.
  const std::size_t file_row = static_cast<std::size_t>((w + 7) / 8);
  const std::size_t row = mono_row_bytes(w);
  const std::size_t count = file_row * static_cast<std::size_t>(h);
  Bytes bytes;
  if (!bytes.take(row * static_cast<std::size_t>(h))) return 0;

  std::size_t stored = 0;
  bool first_data_line = true;
  while (stored < count && read_line(f.get(), line)) {
    const char* from = line;
    if (first_data_line) {
      // The array declaration; items may follow its brace.
      first_data_line = false;
      const char* brace = std::strchr(line, '{');
      if (!brace) continue;
      from = brace + 1;
      if (!std::strstr(from, "0x")) continue;
    }
    const char* at = std::strstr(from, "0x");
    if (!at) return 0;
    for (; at && stored < count; at = std::strstr(at, "0x")) {
      const int hi = hex_value(at[2]);
      const int lo = hi < 0 ? -1 : hex_value(at[3]);
      if (hi < 0) return 0;
      const int v = lo < 0 ? hi : hi * 16 + lo;
      const std::size_t r = stored / file_row, c = stored % file_row;
      bytes.p[r * row + c] = ReverseBits(static_cast<std::uint8_t>(~v));
      ++stored;
      at += lo < 0 ? 3 : 4;
    }
  }
  if (stored < count) return 0;
  // Every line is read to the end of the file and must carry an item; items
  // beyond the bitmap's bytes are not stored. A closing brace on a line of
  // its own, or a blank line, refuses the file.
  while (read_line(f.get(), line))
    if (!std::strstr(line, "0x")) return 0;
  f.reset();
  bitmap = win32::CreateBitmap(static_cast<int>(w), static_cast<int>(h), 1, 1, bytes.p);
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  return 1;
}

Status LoadSunIconFile(const char* file, HBITMAP& bitmap, std::int32_t& width, std::int32_t& height) {
  File f = open_text(file);
  if (!f) return 0;
  char line[1001];
  if (!read_line(f.get(), line) || line[0] != '/') return 0;
  long w = -1, h = -1;
  {
    const char* at = std::strstr(line, "Width");
    int v = 0;
    char skip[1001];
    if (at && std::sscanf(at, "%1000[^=]=%d", skip, &v) == 2) w = v;
    at = std::strstr(line, "Height");
    if (at && std::sscanf(at, "%1000[^=]=%d", skip, &v) == 2) h = v;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  // Sun icon items are 16-bit words, so its rows are the bitmap's rows.
  const std::size_t count = mono_row_bytes(w) * static_cast<std::size_t>(h);
  Bytes bytes;
  if (!bytes.take(count)) return 0;
  if (!read_line(f.get(), line)) return 0;  // the end of the comment
  std::size_t stored = 0;
  auto half = [](const char* p) -> int {
    const int a = p[0] == ' ' ? 0 : hex_value(p[0]);
    const int b = hex_value(p[1]);
    return a < 0 || b < 0 ? -1 : a * 16 + b;
  };
  while (stored < count && read_line(f.get(), line)) {
    const std::size_t n = std::strlen(line);
    for (const char* at = std::strstr(line, "0x"); at && stored < count;) {
      const std::size_t pos = static_cast<std::size_t>(at - line);
      if (pos + 6 > n) return 0;
      const int hi = half(at + 2), lo = half(at + 4);
      if (hi < 0 || lo < 0) return 0;
      bytes.p[stored++] = static_cast<std::uint8_t>(~hi);
      if (stored < count) bytes.p[stored++] = static_cast<std::uint8_t>(~lo);
      // The next item is looked for from 7 characters on: an item and its
      // separator.
      if (pos + 7 > n) break;
      at = std::strstr(at + 7, "0x");
    }
  }
  if (stored < count) return 0;
  f.reset();
  bitmap = win32::CreateBitmap(static_cast<int>(w), static_cast<int>(h), 1, 1, bytes.p);
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  return 1;
}

Status LoadBmpFile(HDC dc, const char* file, HBITMAP& bitmap, std::int32_t& width, std::int32_t& height) {
  using namespace win32;
  HANDLE h = CreateFile(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kReadOnlyAttribute, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return 0;
  struct Closer {
    HANDLE h;
    ~Closer() {
      if (!CloseHandle(h)) ReportWin32Error(kUnit, __LINE__, "CloseHandle", last_error());
    }
  } closer{h};

  const DWORD file_size = GetFileSize(h, nullptr);
  std::uint8_t fh[14];
  BITMAPINFOHEADER bi;
  DWORD got = 0;
  if (!ReadFile(h, fh, sizeof fh, &got, nullptr)) {
    ReportWin32Error(kUnit, __LINE__ - 1, "ReadFile", last_error());
    return 0;
  }
  if (got != sizeof fh) return 0;
  if (!ReadFile(h, &bi, sizeof bi, &got, nullptr)) {
    ReportWin32Error(kUnit, __LINE__ - 1, "ReadFile", last_error());
    return 0;
  }
  if (got != sizeof bi) return 0;
  auto u32 = [&](int at) {
    return static_cast<DWORD>(fh[at] | fh[at + 1] << 8 | fh[at + 2] << 16 | static_cast<DWORD>(fh[at + 3]) << 24);
  };
  const DWORD bf_size = u32(2), off_bits = u32(10);

  // Every size the headers give is checked against the file before
  // anything is allocated.
  if (fh[0] != 'B' || fh[1] != 'M' || bi.biSize != 40) return 0;
  if (bi.biWidth <= 0 || bi.biWidth > kMaxSide || bi.biHeight == 0 || bi.biHeight < -kMaxSide ||
      bi.biHeight > kMaxSide || bi.biPlanes != 1)
    return 0;
  const DWORD bits = bi.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (bi.biCompression != BI_RGB) return 0;
  std::size_t colours = 0;
  if (bi.biClrUsed != 0) colours = bi.biClrUsed;
  else if (bits <= 8) colours = std::size_t{1} << bits;
  if (bits <= 8 && colours > (std::size_t{1} << bits)) return 0;
  if (colours > 256) return 0;
  const std::size_t table = colours * 4;
  const std::size_t rows = static_cast<std::size_t>(bi.biHeight < 0 ? -bi.biHeight : bi.biHeight);
  const std::size_t row_bytes = (static_cast<std::size_t>(bi.biWidth) * bits + 31) / 32 * 4;
  const std::size_t pixels_needed = row_bytes * rows;
  if (off_bits < 54 + table || off_bits > file_size) return 0;
  std::size_t pixel_bytes = bf_size > off_bits ? bf_size - off_bits : 0;
  if (pixel_bytes > file_size - off_bits) pixel_bytes = file_size - off_bits;
  if (pixel_bytes < pixels_needed) return 0;
  pixel_bytes = pixels_needed;

  HGLOBAL header_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof bi + table);
  if (!header_block) {
    ReportWin32Error(kUnit, __LINE__ - 2, "GlobalAlloc", last_error());
    return 0;
  }
  struct Freer {
    HGLOBAL g;
    ~Freer() { GlobalFree(g); }
  } free_header{header_block};
  auto* info = static_cast<std::uint8_t*>(GlobalLock(header_block));
  if (!info) {
    ReportWin32Error(kUnit, __LINE__ - 2, "GlobalLock", last_error());
    return 0;
  }
  std::memcpy(info, &bi, sizeof bi);
  if (table != 0) {
    if (!ReadFile(h, info + sizeof bi, static_cast<DWORD>(table), &got, nullptr)) {
      ReportWin32Error(kUnit, __LINE__ - 1, "ReadFile", last_error());
      GlobalUnlock(header_block);
      return 0;
    }
    if (got != table) {
      GlobalUnlock(header_block);
      return 0;
    }
  }
  HGLOBAL pixel_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pixel_bytes);
  if (!pixel_block) {
    ReportWin32Error(kUnit, __LINE__ - 2, "GlobalAlloc", last_error());
    GlobalUnlock(header_block);
    return 0;
  }
  Freer free_pixels{pixel_block};
  auto* data = static_cast<std::uint8_t*>(GlobalLock(pixel_block));
  if (!data) {
    ReportWin32Error(kUnit, __LINE__ - 2, "GlobalLock", last_error());
    GlobalUnlock(header_block);
    return 0;
  }
  // The pixels start at bfOffBits.
  std::size_t at = 54 + table;
  Status st = 1;
  while (at < off_bits && st == 1) {
    std::uint8_t skip[256];
    const std::size_t n = std::min<std::size_t>(sizeof skip, off_bits - at);
    if (!ReadFile(h, skip, static_cast<DWORD>(n), &got, nullptr) || got != n) st = 0;
    at += n;
  }
  if (st == 1) {
    if (!ReadFile(h, data, static_cast<DWORD>(pixel_bytes), &got, nullptr)) {
      ReportWin32Error(kUnit, __LINE__ - 1, "ReadFile", last_error());
      st = 0;
    } else if (got != pixel_bytes) {
      st = 0;
    }
  }
  if (st == 1) {
    bitmap = CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(info), CBM_INIT, data,
                            reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS);
    if (!bitmap) st = 0;
  }
  if (!GlobalUnlock(pixel_block) && last_error() != 0)
    ReportWin32Error(kUnit, __LINE__ - 1, "GlobalUnlock", last_error());
  if (!GlobalUnlock(header_block) && last_error() != 0)
    ReportWin32Error(kUnit, __LINE__ - 1, "GlobalUnlock", last_error());
  if (st != 1) return 0;
  width = bi.biWidth;
  height = bi.biHeight;
  return 1;
}

namespace {
// A memory DC compatible with `dc` holding `bitmap` for the time of a copy.
struct MemoryDC {
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  MemoryDC(HDC like, HGDIOBJ bitmap, int line) {
    dc = win32::CreateCompatibleDC(like);
    if (!dc) {
      ReportWin32Error(kUnit, line, "CreateCompatibleDC", last_error());
      return;
    }
    old = win32::SelectObject(dc, bitmap);
    if (!old) ReportWin32Error(kUnit, line, "SelectObject", last_error());
  }
  ~MemoryDC() {
    if (!dc) return;
    if (old) win32::SelectObject(dc, old);
    if (win32::DeleteDC(dc) != 1) ReportWin32Error(kUnit, __LINE__, "DeleteDC", last_error());
  }
};

void blit(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, win32::DWORD rop, int line) {
  if (!win32::BitBlt(dest, x, y, w, h, src, sx, sy, rop)) ReportWin32Error(kUnit, line, "BitBlt", last_error());
}
}  // namespace

Status DrawBitmapAt(HDC dc, HBITMAP bitmap, const RECT& r) {
  MemoryDC m(dc, bitmap, __LINE__);
  if (m.dc) blit(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m.dc, 0, 0, win32::SRCCOPY, __LINE__);
  return 1;
}

Status DrawBitmapPart(HDC dc, HBITMAP bitmap, const RECT& r, POINT source) {
  MemoryDC m(dc, bitmap, __LINE__);
  if (m.dc)
    blit(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m.dc, source.x, source.y, win32::SRCCOPY, __LINE__);
  return 1;
}

Status CopyDCToBitmap(HDC dc, HBITMAP bitmap, const RECT& r) {
  MemoryDC m(dc, bitmap, __LINE__);
  if (m.dc) blit(m.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, dc, 0, 0, win32::SRCCOPY, __LINE__);
  return 1;
}

Status CopyBitmapPart(HDC dc, HBITMAP source, HBITMAP target, const RECT& r) {
  MemoryDC s(dc, source, __LINE__);
  MemoryDC t(dc, target, __LINE__);
  if (s.dc && t.dc) blit(t.dc, 0, 0, r.right - r.left, r.bottom - r.top, s.dc, r.left, r.top, win32::SRCCOPY, __LINE__);
  return 1;
}

Status CopyBitmapInto(HDC dc, HBITMAP source, HBITMAP target, const RECT& r) {
  MemoryDC s(dc, source, __LINE__);
  MemoryDC t(dc, target, __LINE__);
  if (s.dc && t.dc) blit(t.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, s.dc, 0, 0, win32::SRCCOPY, __LINE__);
  return 1;
}

int StretchBitmapCopy(HDC dc, int source_width, int source_height, const RECT& r, HBITMAP source, HBITMAP& copy) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  copy = win32::CreateCompatibleBitmap(dc, w, h);
  if (!copy) return 0;
  MemoryDC s(dc, source, __LINE__);
  MemoryDC t(dc, copy, __LINE__);
  if (!s.dc || !t.dc) return 0;
  const int ok = win32::StretchBlt(t.dc, 0, 0, w, h, s.dc, 0, 0, source_width, source_height, win32::SRCCOPY);
  if (!ok) ReportWin32Error(kUnit, __LINE__ - 1, "StretchBlt", last_error());
  return ok;
}

int FillRectColor(HDC dc, const RECT& r, COLORREF colour) {
  const COLORREF old = win32::SetBkColor(dc, colour);
  const int ok = win32::ExtTextOut(dc, 0, 0, win32::ETO_OPAQUE, &r, "", 0, nullptr);
  if (!ok) ReportWin32Error(kUnit, __LINE__ - 1, "ExtTextOut", last_error());
  win32::SetBkColor(dc, old);
  return ok;
}

int DrawFocusFrame(HDC dc, const RECT& r) {
  const RECT inner{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
  const int ok = win32::DrawFocusRect(dc, &inner);
  if (!ok) ReportWin32Error(kUnit, __LINE__ - 1, "DrawFocusRect", last_error());
  return ok;
}

Status GetBitmapSize(HBITMAP bitmap, std::int16_t& height, std::int16_t& width) {
  if (!bitmap) return 0;
  win32::BITMAP bm;
  if (!win32::GetObject(bitmap, sizeof bm, &bm)) {
    ReportWin32Error(kUnit, __LINE__ - 1, "GetObject", last_error());
    return 0;
  }
  height = static_cast<std::int16_t>(bm.bmHeight);
  width = static_cast<std::int16_t>(bm.bmWidth);
  return 1;
}

Status CheckedCreateMonoBitmap(int width, int height, const void* bits, HBITMAP& bitmap) {
  bitmap = win32::CreateBitmap(width, height, 1, 1, bits);
  if (bitmap) return 1;
  ReportWin32Error(kUnit, __LINE__ - 2, "CreateBitmap", last_error());
  return 0;
}

Status CheckedCreateCompatibleBitmap(int width, int height, HDC dc, HBITMAP& bitmap) {
  bitmap = win32::CreateCompatibleBitmap(dc, width, height);
  if (bitmap) return 1;
  ReportWin32Error(kUnit, __LINE__ - 2, "CreateCompatiableBitmap", last_error());
  return 0;
}

Status DrawBitmapDisabled(HDC dc, HBITMAP bitmap, const RECT& r) {
  using namespace win32;
  if (!bitmap) return 0;
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC mono_dc = CreateCompatibleDC(nullptr);
  if (!mono_dc) {
    ReportWin32Error(kUnit, __LINE__ - 2, "CreateCompatibleDC", last_error());
    return 0;
  }
  HDC picture_dc = CreateCompatibleDC(nullptr);
  if (!picture_dc) {
    ReportWin32Error(kUnit, __LINE__ - 2, "CreateCompatibleDC", last_error());
    DeleteDC(mono_dc);
    return 0;
  }
  HGDIOBJ old_picture = SelectObject(picture_dc, bitmap);
  if (!old_picture) ReportWin32Error(kUnit, __LINE__ - 1, "SelectObject", last_error());
  HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
  if (!mono) {
    ReportWin32Error(kUnit, __LINE__ - 2, "CreateBitmap", last_error());
    if (old_picture) SelectObject(picture_dc, old_picture);
    DeleteDC(picture_dc);
    DeleteDC(mono_dc);
    return 0;
  }
  HGDIOBJ old_mono = SelectObject(mono_dc, mono);
  if (!PatBlt(mono_dc, 0, 0, w, h, WHITENESS)) ReportWin32Error(kUnit, __LINE__, "PatBlt", last_error());
  SetBkColor(picture_dc, RGB(0xC0, 0xC0, 0xC0));
  blit(mono_dc, 0, 0, w, h, picture_dc, 0, 0, SRCCOPY, __LINE__);
  const COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF old_bk = SetBkColor(dc, RGB(255, 255, 255));
  constexpr DWORD kPaintWhereBlack = 0xB8074A;
  struct Pass {
    COLORREF colour;
    int dx, dy, dw, dh;
  } passes[] = {{highlight, 1, 1, -2, -2}, {shadow, 0, 0, 0, 0}};
  for (const Pass& p : passes) {
    HBRUSH brush = CreateSolidBrush(p.colour);
    if (!brush) ReportWin32Error(kUnit, __LINE__ - 1, "CreateSolidBrush", last_error());
    HGDIOBJ old_brush = brush ? SelectObject(dc, brush) : nullptr;
    if (brush && !old_brush) ReportWin32Error(kUnit, __LINE__ - 1, "SelectObject", last_error());
    blit(dc, r.left + p.dx, r.top + p.dy, w + p.dw, h + p.dh, mono_dc, 0, 0, kPaintWhereBlack, __LINE__);
    if (old_brush) SelectObject(dc, old_brush);
    if (brush && !DeleteObject(brush)) ReportWin32Error(kUnit, __LINE__, "DeleteObject", last_error());
  }
  if (old_mono) SelectObject(mono_dc, old_mono);
  if (old_picture) SelectObject(picture_dc, old_picture);
  if (DeleteDC(mono_dc) != 1) ReportWin32Error(kUnit, __LINE__, "DeleteDC", last_error());
  if (DeleteDC(picture_dc) != 1) ReportWin32Error(kUnit, __LINE__, "DeleteDC", last_error());
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_bk);
  DeleteObject(mono);
  return 1;
}

Status DrawButtonFace(HDC dc, const RECT& r, int pressed) {
  using namespace win32;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE),
                 highlight = GetSysColor(COLOR_BTNHIGHLIGHT), frame = GetSysColor(COLOR_WINDOWFRAME);
  HPEN light = CreatePen(PS_SOLID, 1, highlight);
  HPEN dark = CreatePen(PS_SOLID, 1, shadow);
  FillRectColor(dc, r, frame);
  RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  FillRectColor(dc, in, face);
  HGDIOBJ old = SelectObject(dc, dark);
  auto path = [&](HPEN pen, std::initializer_list<POINT> pts) {
    SelectObject(dc, pen);
    auto it = pts.begin();
    MoveToEx(dc, it->x, it->y, nullptr);
    for (++it; it != pts.end(); ++it) LineTo(dc, it->x, it->y);
  };
  if (pressed == 1) {
    path(dark, {{in.left, in.bottom}, {in.left, in.top}, {in.right, in.top}});
  } else {
    in.right -= 1;
    in.bottom -= 1;
    path(light, {{in.left, in.bottom}, {in.left, in.top}, {in.right, in.top}});
    path(light, {{in.left + 1, in.bottom}, {in.left + 1, in.top + 1}, {in.right, in.top + 1}});
    path(dark, {{in.right, in.top}, {in.right, in.bottom}, {in.left, in.bottom}});
    path(dark, {{in.right - 1, in.top + 1}, {in.right - 1, in.bottom - 1}, {in.left + 1, in.bottom - 1}});
  }
  if (old) SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
  return 1;
}

Status ExtractWindowIcon(HWND window, const char* file, HICON& icon) {
  auto instance = reinterpret_cast<win32::HINSTANCE>(win32::GetWindowLong(window, win32::GWL_HINSTANCE));
  icon = win32::ExtractIcon(instance, file, 0);
  const auto value = reinterpret_cast<std::uintptr_t>(icon);
  if (value == 0 || value == 1) {
    icon = nullptr;
    return 0;
  }
  return 1;
}

Status DrawIconAt(HWND window, HICON icon, POINT point) {
  HDC dc = win32::GetDC(window);
  win32::DrawIcon(dc, point.x, point.y, icon);
  win32::ReleaseDC(window, dc);
  return 1;
}

}  // namespace wsys
