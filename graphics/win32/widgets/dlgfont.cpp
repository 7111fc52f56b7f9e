#include "widgets/dlgfont.hpp"

#include <cstring>

namespace wsys {

HFONT CreateDialogFont(HWND window, const char* face, int point_size) {
  if (!face) return nullptr;
  HDC dc = win32::GetDC(window);
  if (!dc) return nullptr;
  win32::LOGFONTA logical{};
  logical.lfHeight = -win32::MulDiv(point_size, win32::GetDeviceCaps(dc, win32::LOGPIXELSY), 72);
  logical.lfWeight = 700;
  std::strncpy(logical.lfFaceName, face, sizeof logical.lfFaceName - 1);
  logical.lfFaceName[sizeof logical.lfFaceName - 1] = '\0';
  HFONT font = win32::CreateFontIndirect(&logical);
  if (font) {
    HGDIOBJ old = win32::SelectObject(dc, font);
    char got[32] = {};
    const bool same = old && win32::GetTextFace(dc, sizeof got, got) > 0 && std::strcmp(got, logical.lfFaceName) == 0;
    if (old) win32::SelectObject(dc, old);
    if (!same) {
      win32::DeleteObject(font);
      font = nullptr;
    }
  }
  win32::ReleaseDC(window, dc);
  return font;
}

Status GetDlgBaseUnits(HWND window, HFONT font, std::int16_t& base_x, std::int16_t& base_y) {
  HDC dc = win32::GetDC(window);
  if (!dc) return 0;
  HGDIOBJ old = font ? win32::SelectObject(dc, font) : nullptr;
  win32::TEXTMETRICA metrics{};
  Status status = win32::GetTextMetrics(dc, &metrics) ? 1 : 0;
  if (status) {
    if (metrics.tmPitchAndFamily & 1) {
      static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
      win32::SIZE size{};
      win32::GetTextExtentPoint32(dc, kLetters, 52, &size);
      base_x = static_cast<std::int16_t>((size.cx / 26 + 1) / 2);
    } else {
      base_x = static_cast<std::int16_t>(metrics.tmAveCharWidth);
    }
    base_y = static_cast<std::int16_t>(metrics.tmHeight);
  }
  if (old) win32::SelectObject(dc, old);
  win32::ReleaseDC(window, dc);
  return status;
}

}  // namespace wsys
